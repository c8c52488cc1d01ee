import { useMemo, useRef, useState } from "react";
import { Banner, EmptyPanel, ProgressLine, VerifyNotice } from "../../app/components";
import type { AppSession } from "../../app/session";
import { onEnter } from "../work-run/enterKey";
import { ResultTools, useResultOrder } from "../work-run/ResultTools";
import { useWorkRun } from "../work-run/useWorkRun";
import { CreatorCard } from "./CreatorCard";
import { CreatorSortChoices, creatorTable, creatorTexts } from "./creatorExport";
import { itemKeyOf, type CreatorRow } from "./liveRows";
import { checkSearch, LookingThroughCreators } from "./searchInput";
import { runCreatorSearch, type FinderView } from "./searchRun";

export function TikTokFinderScreen({ session }: { session: AppSession }) {
  const [phrase, setPhrase] = useState("");
  const [country, setCountry] = useState("");
  const [minFollowers, setMinFollowers] = useState("");
  const [maxFollowers, setMaxFollowers] = useState("");
  const [rows, setRows] = useState<CreatorRow[]>([]);
  // The list a new search merges into is the one on screen when it starts.
  const shownRows = useRef(rows);
  const [stage, setStage] = useState("");
  const [error, setError] = useState("");
  const [searched, setSearched] = useState(false);
  // Sorting and filtering only change what is shown; the search keeps merging into `rows`.
  const order = useResultOrder(rows, CreatorSortChoices, creatorTexts);
  const { busy, elapsed, start } = useWorkRun(session.noteBalance);
  const verified = session.user.accountVerified === true;
  const cost = session.credits?.costResearch;

  const view = useMemo<FinderView>(
    () => ({
      showRows(next) {
        shownRows.current = next;
        setRows(next);
      },
      setStage,
      setError,
    }),
    [],
  );

  function search() {
    const checked = checkSearch({ phrase, country, minFollowers, maxFollowers });
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    void start(
      () => {
        setError("");
        setSearched(true);
        setStage(LookingThroughCreators);
      },
      () => runCreatorSearch(checked.body, shownRows.current, view, session.noteBalance),
    );
  }

  const quiet = rows.length === 0 && !error;
  return (
    <section className="stack" aria-busy={busy}>
      <VerifyNotice verified={verified} />
      <div className="panel stack">
        <label>
          Who are you looking for?
          <input
            value={phrase}
            placeholder="cooking creators in Pakistan, or a username"
            onChange={(event) => setPhrase(event.target.value)}
            onKeyDown={onEnter(search)}
          />
        </label>
        <div className="row filters">
          <label>
            Country
            <input value={country} placeholder="Optional, PK" maxLength={8} onChange={(e) => setCountry(e.target.value)} />
          </label>
          <label>
            Min followers
            <input
              value={minFollowers}
              placeholder="Optional"
              inputMode="numeric"
              onChange={(e) => setMinFollowers(e.target.value)}
            />
          </label>
          <label>
            Max followers
            <input
              value={maxFollowers}
              placeholder="Optional"
              inputMode="numeric"
              onChange={(e) => setMaxFollowers(e.target.value)}
            />
          </label>
        </div>
        <div className="row">
          <button type="button" className="primary" disabled={busy || !verified} onClick={search}>
            {busy ? "Searching…" : "Search TikTok"}
          </button>
          {cost !== undefined && <span className="pill">{cost} credits a search</span>}
        </div>
        {busy && <ProgressLine label={`${stage || LookingThroughCreators} ${elapsed}s`} />}
      </div>
      <div className="results">
        {error && <Banner kind="error">{error}</Banner>}
        {quiet && !busy && !searched && (
          <EmptyPanel
            title="No search yet"
            body="Results show up here as the finder ranks them, and they stay on screen while the search is still running."
          />
        )}
        {quiet && !busy && searched && (
          <EmptyPanel title="No creators matched" body="Nothing ranked for that search. Try a broader niche, or a username." />
        )}
        {quiet && busy && (
          <EmptyPanel
            title="Looking through creators"
            body="Matches will show up here as they are ranked. You can switch screens while this runs."
          />
        )}
        {rows.length > 0 && (
          <ResultTools
            choices={CreatorSortChoices}
            order={order}
            totalCount={rows.length}
            exportPrefix="tiktok-creators"
            table={creatorTable}
          />
        )}
        {order.shown.length > 0 && (
          <div className="grid cards">
            {order.shown.map((row, index) => (
              <CreatorCard key={`${index}:${itemKeyOf(row)}`} row={row} />
            ))}
          </div>
        )}
      </div>
    </section>
  );
}
