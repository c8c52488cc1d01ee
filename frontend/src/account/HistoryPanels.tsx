import type { CreditsSummary, PurchaseRecord } from "../app/session";
import { ledgerLabel, ledgerTime } from "../wording";

export function PurchasesPanel({ purchases }: { purchases: readonly PurchaseRecord[] }) {
  return (
    <div className="panel">
      <h3>Purchases</h3>
      {purchases.length === 0 && <p className="muted">No purchases on this account yet.</p>}
      <div className="list">
        {purchases.map((purchase, index) => (
          <div className="history-row" key={`${purchase.id}-${index}`}>
            <div>
              <strong>{purchase.plan}</strong>
              <div className="muted">
                {purchase.statusLabel}
                {purchase.provider ? ` · ${purchase.provider}` : ""}
              </div>
            </div>
            <span>
              {purchase.credits} credits
              {typeof purchase.amountUsd === "number" ? ` · $${purchase.amountUsd}` : ""}
            </span>
          </div>
        ))}
      </div>
    </div>
  );
}

export function CreditHistoryPanel({ credits }: { credits?: CreditsSummary }) {
  const history = credits?.history ?? [];
  return (
    <div className="panel">
      <h3>Credit history</h3>
      {history.length === 0 && <p className="muted">No credit movements yet.</p>}
      <div className="list">
        {history.map((entry, index) => (
          <div className="history-row" key={`${entry.id}-${index}`}>
            <div>
              <strong>{ledgerLabel(entry.reason)}</strong>
              <div className="muted">{ledgerTime(new Date(entry.createdAt))}</div>
            </div>
            <span>
              {entry.delta > 0 ? "+" : ""}
              {entry.delta} → {entry.balanceAfter}
            </span>
          </div>
        ))}
      </div>
    </div>
  );
}
