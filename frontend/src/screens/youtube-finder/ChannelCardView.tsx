import { CardActions } from "../work-run/CardActions";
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
      <CardActions handle={card.handle} url={card.url} openLabel="Open channel" />
    </article>
  );
}
