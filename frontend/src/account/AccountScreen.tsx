import type { AppSession } from "../app/session";
import { compactCount } from "../wording";
import { BuyPanel } from "./BuyPanel";
import { CreditHistoryPanel, PurchasesPanel } from "./HistoryPanels";
import { PasswordForm } from "./PasswordForm";
import "./AccountScreen.css";

function CostLine({ label, cost }: { label: string; cost?: number }) {
  return typeof cost === "number" ? <p>{`${label} ${cost}`}</p> : null;
}

export function AccountScreen({ session }: { session: AppSession }) {
  const { user, credits, purchases } = session;
  return (
    <div className="stack">
      <div className="grid cards">
        <div className="card">
          <h3>{user.name || user.username}</h3>
          <p className="muted">@{user.username}</p>
          <p>{user.email}</p>
          <div className="meta">
            <span className="pill">{user.plan}</span>
            <span className="pill">{user.accountVerified === true ? "Verified" : "Needs verification"}</span>
            {user.whatsappMasked && <span className="pill">{user.whatsappMasked}</span>}
          </div>
        </div>
        <div className="card">
          <h3>{compactCount(credits ? credits.balance : user.credits)}</h3>
          <p className="muted">Credits on this account</p>
          <CostLine label="Download" cost={credits?.costPerVideo} />
          <CostLine label="TikTok search" cost={credits?.costResearch} />
          <CostLine label="YouTube search" cost={credits?.costYoutubeResearch} />
        </div>
      </div>
      <BuyPanel />
      <PurchasesPanel purchases={purchases} />
      <CreditHistoryPanel credits={credits} />
      <PasswordForm />
    </div>
  );
}
