import { useEffect, useRef, useState, type ReactNode } from "react";
import { onEnter } from "./enterKey";
import { CounterWords } from "./ResultTools";
import { OutcomeNote, ProgressLine } from "../../app/components";
import { useElapsedSeconds } from "../../bridge/hooks";

const SearchStopped = "Search stopped.";

interface SearchControlsProps {
  busy: boolean;
  verified: boolean;
  /** The button's label while idle, for example "Search TikTok". */
  label: string;
  cost: number | undefined;
  onSearch(): void;
  /** Stops the running search, keeping what it found so far. */
  onStop(): void;
  /** The progress line's sentence while a search runs. */
  progress: string;
}

/** The search button with the price of a search beside it, and the progress line while one runs. */
export function SearchControls({ busy, verified, label, cost, onSearch, onStop, progress }: SearchControlsProps) {
  return (
    <>
      <div className="row">
        <button type="button" className="primary" disabled={busy || !verified} onClick={onSearch}>
          {busy ? "Searching…" : label}
        </button>
        {cost !== undefined && <span className="pill">{cost} credits a search</span>}
        {/* Last in the row, so that nothing else moves while it shows. */}
        {busy && (
          <button type="button" className="ghost" onClick={onStop}>
            Stop
          </button>
        )}
      </div>
      {busy && <SearchProgress progress={progress} />}
    </>
  );
}

/**
 * The progress line of a running search with its seconds. The counter lives here, so its tick redraws
 * this line alone and not the screen with its cards.
 */
function SearchProgress({ progress }: { progress: string }) {
  const elapsed = useElapsedSeconds(true);
  return <ProgressLine stage={progress} elapsed={elapsed} />;
}

/**
 * A finder's stop: the search ends at once as far as the screen is concerned, keeps the results
 * shown so far, and says so until the next search starts.
 */
export function useSearchStop(cancel: () => void) {
  const [stopped, setStopped] = useState(false);
  return {
    stopped,
    stop() {
      cancel();
      setStopped(true);
    },
    /** Called as a new search begins. */
    reset: () => setStopped(false),
  };
}

/** Says that the last search was stopped, once it has ended. */
export function StoppedNote({ stopped, busy }: { stopped: boolean; busy: boolean }) {
  return stopped && !busy ? <OutcomeNote>{SearchStopped}</OutcomeNote> : null;
}

interface FinderResultsProps {
  busy: boolean;
  stopped: boolean;
  /** The search ended in an error banner, which is an alert of its own. */
  failed: boolean;
  /** What the screen shows when a search found nothing, for example its empty panel's title. */
  empty: string;
  children: ReactNode;
}

/**
 * A finder's results. As a search finishes, a screen reader is told once, politely, what the
 * screen then shows: the result counter's words, or `empty` when there are no results. A stopped
 * search has its note and a failed one its alert, so neither is told here. The words are taken as
 * the search ends and kept, so that a later filter or sort says nothing; WebKitGTK reads a live
 * region added with its text, so the sentence is a new one at each end and none while a search
 * runs, when the progress line tells its stages.
 */
export function FinderResults({ busy, stopped, failed, empty, children }: FinderResultsProps) {
  const counter = useRef("");
  const wasBusy = useRef(busy);
  const [told, setTold] = useState("");
  // React runs the counter's effect, a child's, before this one: its words are those of the list
  // on screen as the search ends.
  useEffect(() => {
    const finished = wasBusy.current && !busy && !stopped && !failed;
    wasBusy.current = busy;
    if (busy) setTold("");
    else if (finished) setTold(counter.current || empty);
  }, [busy, stopped, failed, empty]);
  return (
    <div className="results">
      <CounterWords.Provider value={counter}>{children}</CounterWords.Provider>
      {told && (
        <p className="visually-hidden" aria-live="polite">
          {told}
        </p>
      )}
    </div>
  );
}

/**
 * The optional country of a search. Like every field, its name is its label alone: a wrapping
 * label alone would also give the field's text or placeholder as part of its name in the window.
 */
export function CountryField({ value, onChange, onSearch }: { value: string; onChange(text: string): void; onSearch(): void }) {
  return (
    <label>
      Country
      <input
        aria-label="Country"
        value={value}
        placeholder="Optional, PK"
        maxLength={8}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={onEnter(onSearch)}
      />
    </label>
  );
}
