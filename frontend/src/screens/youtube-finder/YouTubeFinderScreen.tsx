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
import { ChannelCardView } from "./ChannelCardView";
import type { ChannelCard } from "./channelCards";
import { ChannelSortChoices, channelTable, channelTexts } from "./channelExport";
import { discoverBody, EmptyQuery, runChannelSearch, type ChannelView } from "./channelSearch";

const cardKey = (card: ChannelCard) => card.id;
const channelCard = (card: ChannelCard) => <ChannelCardView card={card} />;

export function YouTubeFinderScreen({ session }: { session: AppSession }) {
  const [query, setQuery] = useState("");
  const [country, setCountry] = useState("");
  const { rows: cards, latest, show } = useResultList<ChannelCard>();
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const { busy, start, cancel } = useWorkRun(session.noteBalance);
  const stop = useSearchStop(cancel);
  const verified = session.user.accountVerified === true;

  const view = useMemo<ChannelView>(() => ({ showCards: show, setError, setNotice }), [show]);

  const body = discoverBody(query, country);
  const inputError = useInputError(body ? "" : EmptyQuery);
  const shownError = error || inputError.shown;

  function search() {
    if (!body) {
      setError("");
      inputError.raise(EmptyQuery);
      return;
    }
    void start(
      () => {
        setError("");
        inputError.clear();
        setNotice("");
        stop.reset();
      },
      // The one request cannot be called back; a stopped search only stops waiting for it.
      (signal) =>
        runChannelSearch(body, latest.current, whileRunning(view, signal), noteBalanceWhile(session.noteBalance, signal)),
    );
  }

  const noCards = cards.length === 0 && !shownError;
  return (
    <section className="stack" aria-busy={busy}>
      <VerifyNotice verified={verified} />
      {/* Enter in any of the finder's fields starts the search, as in any form. */}
      <div className="panel stack">
        <div className="row">
          <label className="grow">
            Topic or channel
            <input
              aria-label="Topic or channel"
              value={query}
              placeholder="home cooks, or a channel name"
              onChange={(event) => setQuery(event.target.value)}
              onKeyDown={onEnter(search)}
            />
          </label>
          <CountryField value={country} onChange={setCountry} onSearch={search} />
        </div>
        <SearchControls
          busy={busy}
          verified={verified}
          label="Search YouTube"
          cost={session.credits?.costYoutubeResearch}
          onStop={stop.stop}
          onSearch={search}
          progress="Asking YouTube for channels."
        />
      </div>
      <FinderResults busy={busy} stopped={stop.stopped} failed={error !== ""} empty={notice}>
        {shownError && <Banner kind="error">{shownError}</Banner>}
        {notice && <Banner>{notice}</Banner>}
        <StoppedNote stopped={stop.stopped} busy={busy} />
        {noCards && !busy && !notice && (
          <EmptyPanel
            title="Channels land here"
            body="A search returns channel cards with subscribers and country when YouTube provides them."
          />
        )}
        {noCards && busy && (
          <EmptyPanel
            title="Asking YouTube"
            body="This can take a minute. The window stays usable, and the timer above keeps moving."
          />
        )}
        <ResultCards
          rows={cards}
          choices={ChannelSortChoices}
          textsOf={channelTexts}
          exportPrefix="youtube-channels"
          table={channelTable}
          keyOf={cardKey}
          card={channelCard}
        />
      </FinderResults>
    </section>
  );
}
