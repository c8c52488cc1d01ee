import { memo } from "react";
import { CardActions } from "../work-run/CardActions";
import { shortDetail, type ChannelCard } from "./channelCards";

/** Drawn again only when its row changes: a filter, a sort or a screen's redraw leave it be. */
export const ChannelCardView = memo(function ChannelCardView({ card }: { card: ChannelCard }) {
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
});
