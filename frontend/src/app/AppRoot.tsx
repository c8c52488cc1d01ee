import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from "react";
import { dropBackendSession, onSessionEnded, signOut } from "../bridge/backend";
import { SignInScreen } from "../signin/SignInScreen";
import { normaliseUser } from "../signin/normaliseUser";
import { Banner } from "./components";
import type { ScreenId } from "./frame";
import { LoadedFrame, preloadFrame, useFrameChunk } from "./frameChunk";
import {
  noteBalance,
  refresh,
  type AppSession,
  type CreditsSummary,
  type PurchaseRecord,
  type SessionStore,
  type UserRecord,
} from "./session";

const StartUnreachable = "Could not reach ZOLT Quarn. Check your connection and reopen the app.";
const AccountNotLoaded = "Signed in, but the account could not be loaded. Retry.";
const SessionEnded = "Your session ended. Sign in again.";
const FirstScreen: ScreenId = "tiktok-finder";

export function AppRoot() {
  const [loading, setLoading] = useState(true);
  const [startupMessage, setStartupMessage] = useState("");
  const [user, setUser] = useState<UserRecord>();
  const [credits, setCredits] = useState<CreditsSummary>();
  const [purchases, setPurchases] = useState<PurchaseRecord[]>([]);
  const [current, setCurrent] = useState<ScreenId>(FirstScreen);
  const [retrying, setRetrying] = useState(false);

  const store = useMemo<SessionStore>(() => ({ setUser, setCredits, setPurchases }), []);
  const refreshSession = useCallback(async () => {
    await refresh(store);
  }, [store]);
  const noteSessionBalance = useCallback((value?: number) => noteBalance(store, value), [store]);

  useEffect(() => {
    refresh(store)
      .catch(() => setStartupMessage(StartUnreachable))
      .finally(() => setLoading(false));
  }, [store]);

  const retryStart = useCallback(() => {
    setRetrying(true);
    refresh(store)
      .then(
        () => setStartupMessage(""),
        () => setStartupMessage(StartUnreachable),
      )
      .finally(() => setRetrying(false));
  }, [store]);

  const forgetSession = useCallback(() => {
    setUser(undefined);
    setCredits(undefined);
    setPurchases([]);
    setCurrent(FirstScreen);
  }, []);

  // The service ended the session (a 401 to a work request): back to sign-in, saying why, instead
  // of every screen answering "Sign in to continue.". Listening starts in the commit that draws the
  // frame (a layout effect): an effect would start only after the browser's next turn, and a 401 to
  // a request sent in between would go unheard, leaving the frame on an ended session.
  const signedIn = user !== undefined;
  useLayoutEffect(() => {
    if (!signedIn) return;
    return onSessionEnded(() => {
      forgetSession();
      setStartupMessage(SessionEnded);
      dropBackendSession().catch(() => {
        // The next sign-in replaces the backend's session anyway.
      });
    });
  }, [signedIn, forgetSession]);

  const onSignedIn = useCallback(
    async (body: Record<string, unknown>) => {
      setStartupMessage("");
      // Show the frame at once from the sign-in answer; the reload then fills in the rest.
      const record = normaliseUser(body.user);
      if (record) setUser(record);
      try {
        await refresh(store);
      } catch {
        if (!record) setStartupMessage(AccountNotLoaded);
      }
    },
    [store],
  );

  const onSignOut = useCallback(async () => {
    try {
      await signOut();
    } catch {
      return; // The backend still holds the session, so the frame stays.
    }
    forgetSession();
  }, [forgetSession]);

  const session = useMemo<AppSession | undefined>(
    () => user && { user, credits, purchases, refresh: refreshSession, noteBalance: noteSessionBalance },
    [user, credits, purchases, refreshSession, noteSessionBalance],
  );

  const signInShown = !session && !loading;
  const [signInSeen, setSignInSeen] = useState(false);
  useEffect(() => {
    if (!signInShown) return;
    setSignInSeen(true);
    preloadFrame();
  }, [signInShown]);
  const chunk = useFrameChunk(session !== undefined);
  // Signed in from the sign-in page before the frame's chunk is in (it normally is long before):
  // that page stays, still saying it signs in, rather than an empty busy page.
  const keepSignIn = session !== undefined && signInSeen && chunk.state === "loading";

  if (!session || keepSignIn) {
    if (loading) return <div className="login" aria-busy="true" />;
    return (
      <main className="signed-out">
        {startupMessage && (
          <div style={{ padding: 16 }}>
            <Banner kind="error">
              {startupMessage}
              {startupMessage === StartUnreachable && (
                <button type="button" className="ghost banner-action" disabled={retrying} onClick={retryStart}>
                  Retry
                </button>
              )}
            </Banner>
          </div>
        )}
        <SignInScreen onSignedIn={onSignedIn} />
      </main>
    );
  }
  return (
    <LoadedFrame chunk={chunk} session={session} current={current} onNavigate={setCurrent} onSignOut={() => void onSignOut()} />
  );
}
