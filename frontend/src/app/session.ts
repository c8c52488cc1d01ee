import { requestJson } from "../bridge/backend";
import { finiteNumber, isObject } from "../wording";

export interface UserRecord {
  id: string;
  username: string;
  email: string;
  name: string;
  role: string;
  credits: number;
  plan: string;
  status: string;
  emailVerified: boolean;
  accountVerified: boolean;
  whatsappVerified: boolean;
  whatsappMasked?: string;
}

export interface LedgerEntry {
  id: string;
  reason: string;
  delta: number;
  balanceAfter: number;
  createdAt: string;
}

export interface CreditsSummary {
  balance: number;
  costPerVideo?: number;
  costResearch?: number;
  costYoutubeResearch?: number;
  accountVerified?: boolean;
  history: LedgerEntry[];
}

export interface PurchaseRecord {
  id: string;
  plan: string;
  statusLabel: string;
  provider: string;
  credits: number;
  amountUsd?: number;
}

/** What every screen receives. The operations stay valid while the frame exists. */
export interface AppSession {
  user: UserRecord;
  credits?: CreditsSummary;
  purchases: PurchaseRecord[];
  refresh(): Promise<void>;
  noteBalance(value?: number): void;
}

/**
 * Where the session figures live. Every change is an update function applied
 * to the record current at that moment, so concurrent updates never drop a field.
 */
export interface SessionStore {
  setUser(update: (user: UserRecord | undefined) => UserRecord | undefined): void;
  setCredits(update: (credits: CreditsSummary | undefined) => CreditsSummary | undefined): void;
  setPurchases(purchases: PurchaseRecord[]): void;
}

const BalanceRereadMs = 20000;

/** The balance of a usable credits answer; a refused one or one without a numeric balance has none. */
function usableBalance(body: unknown): number | undefined {
  if (!isObject(body) || body.ok === false || typeof body.balance !== "number") return undefined;
  return body.balance;
}

/** The credits record a credits answer leads to, or `previous` when the answer is unusable. */
export function nextCredits(previous: CreditsSummary | undefined, body: unknown): CreditsSummary | undefined {
  const balance = usableBalance(body);
  if (balance === undefined || !isObject(body)) return previous;
  return {
    balance,
    costPerVideo: finiteNumber(body.costPerVideo) ?? previous?.costPerVideo,
    costResearch: finiteNumber(body.costResearch) ?? previous?.costResearch,
    costYoutubeResearch: finiteNumber(body.costYoutubeResearch) ?? previous?.costYoutubeResearch,
    accountVerified: typeof body.accountVerified === "boolean" ? body.accountVerified : previous?.accountVerified,
    history: Array.isArray(body.history) ? (body.history as LedgerEntry[]) : (previous?.history ?? []),
  };
}

/** Applies a credits answer's body to the credits record and the user's own figure. */
export function applyCreditsBody(store: SessionStore, body: unknown): void {
  const balance = usableBalance(body);
  if (balance === undefined) return;
  store.setCredits((previous) => nextCredits(previous, body));
  store.setUser((user) => (user ? { ...user, credits: balance } : user));
}

/**
 * Reloads who is signed in and, for a user, the credits and purchases.
 * Resolves to the user found (none for a 401); rejects when a request cannot be made.
 */
export async function refresh(store: SessionStore): Promise<UserRecord | undefined> {
  const me = await requestJson("GET", "/api/auth/me");
  // The service's own user record is kept as sent.
  const user = isObject(me.body.user) ? (me.body.user as unknown as UserRecord) : undefined;
  store.setUser(() => user);
  if (!user) {
    store.setCredits(() => undefined);
    store.setPurchases([]);
    return undefined;
  }
  const [credits, purchases] = await Promise.all([
    requestJson("GET", "/api/credits"),
    requestJson("GET", "/api/billing/purchases"),
  ]);
  if (credits.status < 400) applyCreditsBody(store, credits.body);
  store.setPurchases(Array.isArray(purchases.body.purchases) ? (purchases.body.purchases as PurchaseRecord[]) : []);
  return user;
}

/**
 * Takes a remaining-credits figure from a work answer at once, or, without one,
 * re-reads the balance so the figures settle on the service's own numbers.
 */
export function noteBalance(store: SessionStore, value?: number): void {
  if (typeof value === "number" && Number.isFinite(value)) {
    store.setCredits((credits) => (credits && credits.balance !== value ? { ...credits, balance: value } : credits));
    store.setUser((user) => (user && user.credits !== value ? { ...user, credits: value } : user));
    return;
  }
  requestJson("GET", "/api/credits", { timeoutMs: BalanceRereadMs }).then(
    (answer) => {
      if (answer.status < 400) applyCreditsBody(store, answer.body);
    },
    () => {
      // A failed re-read keeps the figures already shown.
    },
  );
}
