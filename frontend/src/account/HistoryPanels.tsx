import { memo, useMemo } from "react";
import type { CreditsSummary, LedgerEntry, PurchaseRecord } from "../app/session";
import { ledgerLabel, ledgerTime, rowKeys } from "../wording";

const purchaseKey = (purchase: PurchaseRecord) => String(purchase.id);
// The entries are the service's own values: an id that is not text still makes a key.
const entryKey = (entry: LedgerEntry) => String(entry.id);

export function PurchasesPanel({ purchases }: { purchases: readonly PurchaseRecord[] }) {
  const keys = useMemo(() => rowKeys(purchases, purchaseKey), [purchases]);
  return (
    <div className="panel">
      <h3>Purchases</h3>
      {purchases.length === 0 && <p className="muted">No purchases on this account yet.</p>}
      <div className="list">
        {purchases.map((purchase) => (
          <div className="history-row" key={keys.get(purchase)}>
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

// Every balance change brings the whole history again, newest first: a row draws again only when
// what it shows changed, so a long session's history costs one new row per change, not all of them.
const LedgerRow = memo(function LedgerRow({
  reason,
  createdAt,
  delta,
  balanceAfter,
}: Pick<LedgerEntry, "reason" | "createdAt" | "delta" | "balanceAfter">) {
  return (
    <div className="history-row">
      <div>
        <strong>{ledgerLabel(reason)}</strong>
        <div className="muted">{ledgerTime(new Date(createdAt))}</div>
      </div>
      <span>
        {delta > 0 ? "+" : ""}
        {delta} → {balanceAfter}
      </span>
    </div>
  );
});

export function CreditHistoryPanel({ credits }: { credits?: CreditsSummary }) {
  const history = useMemo(() => credits?.history ?? [], [credits]);
  const keys = useMemo(() => rowKeys(history, entryKey), [history]);
  return (
    <div className="panel">
      <h3>Credit history</h3>
      {history.length === 0 && <p className="muted">No credit movements yet.</p>}
      <div className="list">
        {history.map((entry) => (
          <LedgerRow
            key={keys.get(entry)}
            reason={entry.reason}
            createdAt={entry.createdAt}
            delta={entry.delta}
            balanceAfter={entry.balanceAfter}
          />
        ))}
      </div>
    </div>
  );
}
