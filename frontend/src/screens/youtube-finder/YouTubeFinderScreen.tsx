import { useMemo, useRef, useState } from "react";
import { Banner, EmptyPanel, ProgressLine, VerifyNotice } from "../../app/components";
import type { AppSession } from "../../app/session";
import { onEnter } from "../work-run/enterKey";
import { ResultTools, useResultOrder } from "../work-run/ResultTools";
import { useWorkRun } from "../work-run/useWorkRun";
import { ChannelCardView } from "./ChannelCardView";
import type { ChannelCard } from "./channelCards";
import { ChannelSortChoices, channelTable, channelTexts } from "./channelExport";
import { discoverBody, EmptyQuery, runChannelSearch, type ChannelView } from "./channelSearch";

export function YouTubeFinderScreen({ session }: { session: AppSession }) {
  const [query, setQuery] = useState("");
  const [country, setCountry] = useState("");
  const [cards, setCards] = useState<ChannelCard[]>([]);
  const shownCards = useRef(cards);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const order = useResultOrder(cards, ChannelSortChoices, channelTexts);
  const { busy, elapsed, start } = useWorkRun(session.noteBalance);
  const verified = session.user.accountVerified === true;
  const cost = session.credits?.costYoutubeResearch;

  const view = useMemo<ChannelView>(
    () => ({
      showCards(next) {
        shownCards.current = next;
        setCards(next);
      },
      setError,
      setNotice,
    }),
    [],
  );

  function search() {
    const body = discoverBody(query, country);
    if (!body) {
      setError(EmptyQuery);
      return;
    }
    void start(
      () => {
        setError("");
        setNotice("");
      },
      () => runChannelSearch(body, shownCards.current, view, session.noteBalance),
    );
  }

  const noCards = cards.length === 0 && !error;
  return (
    <section className="stack" aria-busy={busy}>
      <VerifyNotice verified={verified} />
      <div className="panel stack">
        <div className="row">
          <label className="grow">
            Topic or channel
            <input
              value={query}
              placeholder="home cooks, or a channel name"
              onChange={(event) => setQuery(event.target.value)}
              onKeyDown={onEnter(search)}
            />
          </label>
          <label>
            Country
            <input value={country} placeholder="Optional, PK" maxLength={8} onChange={(e) => setCountry(e.target.value)} />
          </label>
        </div>
        <div className="row">
          <button type="button" className="primary" disabled={busy || !verified} onClick={search}>
            {busy ? "Searching…" : "Search YouTube"}
          </button>
          {cost !== undefined && <span className="pill">{cost} credits a search</span>}
        </div>
        {busy && <ProgressLine label={`Asking YouTube for channels. ${elapsed}s`} />}
      </div>
      <div className="results">
        {error && <Banner kind="error">{error}</Banner>}
        {notice && <Banner>{notice}</Banner>}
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
        {cards.length > 0 && (
          <ResultTools
            choices={ChannelSortChoices}
            order={order}
            totalCount={cards.length}
            exportPrefix="youtube-channels"
            table={channelTable}
          />
        )}
        {order.shown.length > 0 && (
          <div className="grid cards">
            {order.shown.map((card, index) => (
              <ChannelCardView key={`${index}:${card.id}`} card={card} />
            ))}
          </div>
        )}
      </div>
    </section>
  );
}
