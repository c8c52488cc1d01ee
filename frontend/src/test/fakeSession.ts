// Test support: the session record a screen receives from the frame.
import type { AppSession, CreditsSummary, UserRecord } from "../app/session";

export function fakeSession(verified: boolean, credits?: Partial<CreditsSummary>): AppSession {
  const user = { id: "u1", username: "maya", credits: 50, accountVerified: verified } as UserRecord;
  return {
    user,
    credits: credits && { balance: 50, history: [], ...credits },
    purchases: [],
    refresh: vi.fn(async () => {}),
    noteBalance: vi.fn(),
  };
}
