import { useMemo, useState } from "react";
import { Banner, EmptyPanel, VerifyNotice } from "../../app/components";
import type { AppSession } from "../../app/session";
import { onEnter } from "../work-run/enterKey";
import { CountryField, FinderResults, SearchControls, StoppedNote, useSearchStop } from "../work-run/FinderParts";
import { noteBalanceWhile } from "../work-run/credits";
import { useInputError } from "../work-run/inputError";
import { ResultCards } from "../work-run/ResultCards";
import { useResultList } from "../work-run/useResultList";
import { useWorkRun, whileRunning } from "../work-run/useWorkRun";
import { CreatorCard } from "./CreatorCard";
import { CreatorSortChoices, creatorTable, creatorTexts } from "./creatorExport";
import { itemKeyOf, type CreatorRow } from "./liveRows";
import { checkSearch, LookingThroughCreators } from "./searchInput";
import { runCreatorSearch, type FinderView } from "./searchRun";
import "./TikTokFinderScreen.css";

const creatorCard = (row: CreatorRow) => <CreatorCard row={row} />;
const NoCreatorsMatched = "No creators matched";

export function TikTokFinderScreen({ session }: { session: AppSession }) {
  const [phrase, setPhrase] = useState("");
  const [country, setCountry] = useState("");
  const [minFollowers, setMinFollowers] = useState("");
  const [maxFollowers, setMaxFollowers] = useState("");
  const { rows, latest, show } = useResultList<CreatorRow>();
  const [stage, setStage] = useState("");
  const [error, setError] = useState("");
  const [searched, setSearched] = useState(false);
  const { busy, start, cancel } = useWorkRun(session.noteBalance);
  const stop = useSearchStop(cancel);
  const verified = session.user.accountVerified === true;

  const view = useMemo<FinderView>(() => ({ showRows: show, setStage, setError }), [show]);
  const checked = checkSearch({ phrase, country, minFollowers, maxFollowers });
  const inputError = useInputError(checked.ok ? "" : checked.message);
  const shownError = error || inputError.shown;

  function search() {
    if (!checked.ok) {
      setError("");
      inputError.raise(checked.message);
      return;
    }
    void start(
      () => {
        setError("");
        inputError.clear();
        setSearched(true);
        setStage(LookingThroughCreators);
        stop.reset();
      },
      (signal) =>
        runCreatorSearch(
          checked.body,
          latest.current,
          whileRunning(view, signal),
          noteBalanceWhile(session.noteBalance, signal),
          signal,
        ),
    );
  }

  const followerFields = [
    ["Min followers", minFollowers, setMinFollowers],
    ["Max followers", maxFollowers, setMaxFollowers],
  ] as const;
  const quiet = rows.length === 0 && !shownError;
  return (
    <section className="stack" aria-busy={busy}>
      <VerifyNotice verified={verified} />
      {/* Enter in any of the finder's fields starts the search, as in any form. */}
      <div className="panel stack">
        <label>
          Who are you looking for?
          <input
            aria-label="Who are you looking for?"
            value={phrase}
            placeholder="cooking creators in Pakistan, or a username"
            onChange={(event) => setPhrase(event.target.value)}
            onKeyDown={onEnter(search)}
          />
        </label>
        <div className="row filters">
          <CountryField value={country} onChange={setCountry} onSearch={search} />
          {followerFields.map(([label, value, setValue]) => (
            <label key={label}>
              {label}
              <input
                aria-label={label}
                value={value}
                placeholder="Optional"
                inputMode="numeric"
                onChange={(e) => setValue(e.target.value)}
                onKeyDown={onEnter(search)}
              />
            </label>
          ))}
        </div>
        <SearchControls
          busy={busy}
          verified={verified}
          label="Search TikTok"
          cost={session.credits?.costResearch}
          onStop={stop.stop}
          onSearch={search}
          progress={stage || LookingThroughCreators}
        />
      </div>
      <FinderResults busy={busy} stopped={stop.stopped} failed={error !== ""} empty={NoCreatorsMatched}>
        {shownError && <Banner kind="error">{shownError}</Banner>}
        <StoppedNote stopped={stop.stopped} busy={busy} />
        {quiet && !busy && !searched && (
          <EmptyPanel
            title="No search yet"
            body="Results show up here as the finder ranks them, and they stay on screen while the search is still running."
          />
        )}
        {quiet && !busy && searched && !stop.stopped && (
          <EmptyPanel title={NoCreatorsMatched} body="Nothing ranked for that search. Try a broader niche, or a username." />
        )}
        {quiet && busy && (
          <EmptyPanel
            title="Looking through creators"
            body="Matches will show up here as they are ranked. You can switch screens while this runs."
          />
        )}
        <ResultCards
          rows={rows}
          choices={CreatorSortChoices}
          textsOf={creatorTexts}
          exportPrefix="tiktok-creators"
          table={creatorTable}
          keyOf={itemKeyOf}
          card={creatorCard}
        />
      </FinderResults>
    </section>
  );
}
