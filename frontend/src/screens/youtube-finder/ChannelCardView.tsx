import { shortDetail, type ChannelCard } from "./channelCards";

export function ChannelCardView({ card }: { card: ChannelCard }) {
  return (
    <article className="card">
      <h3>{card.title}</h3>
      <div className="meta">
        {card.handle && <span className="pill">{card.handle}</span>}
        <span className="pill">{card.subscribers} subscribers</span>
        {card.country && <span className="pill">{card.country}</span>}
      </div>
      {card.detail && <p className="muted">{shortDetail(card.detail)}</p>}
      {card.url && (
        // The shell hands new-window links to the system browser; the page never navigates away.
        <a href={card.url} target="_blank" rel="noreferrer">
          Open channel
        </a>
      )}
    </article>
  );
}
