import { isDesktopShell, openExternalUrl } from "../bridge/backend";
import { BuyCreditsUrl } from "../config";
import { CreditPacks } from "./creditPacks";

function openStore() {
  if (isDesktopShell()) {
    // The store opening or not is visible to the user; nothing to add here.
    openExternalUrl(BuyCreditsUrl).catch(() => undefined);
  } else {
    window.open(BuyCreditsUrl, "_blank", "noopener,noreferrer");
  }
}

export function BuyPanel() {
  return (
    <div className="panel stack">
      <h3>Buy credits in Play</h3>
      <p className="muted">
        This desktop app cannot charge a card. Boost, Pro, and Business are bought in the ZOLT Quarn Play app. The balance shows
        up here after Play grants the credits.
      </p>
      <div className="packs">
        {CreditPacks.map((pack) => (
          <div className="pack" key={pack.id}>
            <strong>{pack.name}</strong>
            <div className="price">{pack.price}</div>
            <p className="muted">{pack.credits}</p>
            <button type="button" className="primary" onClick={openStore}>
              Open Play
            </button>
          </div>
        ))}
      </div>
    </div>
  );
}
