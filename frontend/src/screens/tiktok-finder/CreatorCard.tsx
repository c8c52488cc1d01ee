import { memo } from "react";
import { trimmedText } from "../../wording";
import { CardActions } from "../work-run/CardActions";
import { creatorFigures, creatorNiche, creatorTitle } from "./creatorText";
import { creatorProfileUrl } from "./creatorExport";
import { creatorCountry, type CreatorRow } from "./liveRows";

/** Drawn again only when its row changes: a filter, a sort or a screen's redraw leave it be. */
export const CreatorCard = memo(function CreatorCard({ row }: { row: CreatorRow }) {
  const username = trimmedText(row.username);
  const country = creatorCountry(row);
  const niche = creatorNiche(row);
  return (
    <article className="card">
      <h3>{creatorTitle(row)}</h3>
      <div className="meta">
        {username && <span className="pill">@{username}</span>}
        {Boolean(row.verified) && <span className="pill">Verified</span>}
        {country && <span className="pill">{country}</span>}
      </div>
      <p className="muted">{creatorFigures(row)}</p>
      {niche && <p>{niche}</p>}
      <CardActions handle={username && `@${username}`} url={creatorProfileUrl(row)} openLabel="Open profile" />
    </article>
  );
});
