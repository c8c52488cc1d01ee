import { useState, type FormEvent } from "react";
import { answerFailed, requestJson } from "../bridge/backend";
import { useRunGuard } from "../bridge/hooks";
import { Banner, BrandBlock } from "../app/components";
import { serviceErrorMessage, thrownMessage } from "../wording";
import { dialCodeFor } from "./dialCountries";
import { WhatsAppFields, type WhatsAppPhase } from "./WhatsAppFields";
import "./SignInScreen.css";

type Method = "password" | "whatsapp";

const Unreachable = "Could not reach ZOLT Quarn. Check your connection and retry.";
const LoginRefused = "That sign-in did not work. Check the email or username and password.";
const SendRefused = "Could not send the WhatsApp code.";
const CodeRefused = "That code was not accepted.";
const CodeSent = "If this number is on a verified account, we sent a WhatsApp code.";

export interface SignInScreenProps {
  /** Loads the account for a successful sign-in answer; finishes when it is loaded or failed to load. */
  onSignedIn(body: Record<string, unknown>): Promise<void>;
}

export function SignInScreen({ onSignedIn }: SignInScreenProps) {
  const [method, setMethod] = useState<Method>("password");
  const [identifier, setIdentifier] = useState("");
  const [password, setPassword] = useState("");
  const [country, setCountry] = useState("PK");
  const [nationalNumber, setNationalNumber] = useState("");
  const [code, setCode] = useState("");
  const [phase, setPhase] = useState<WhatsAppPhase>("collect");
  const [notice, setNotice] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  // One guard for all three actions: a verify and a resend never overlap.
  const guard = useRunGuard();

  async function signInWithPassword() {
    setError("");
    setBusy(true);
    try {
      const answer = await requestJson("POST", "/api/auth/login", { body: { identifier, password } });
      if (answerFailed(answer)) setError(serviceErrorMessage(answer.body, LoginRefused));
      else await onSignedIn(answer.body);
    } catch (reason) {
      setError(thrownMessage(reason, Unreachable));
    } finally {
      setBusy(false);
      guard.release();
    }
  }

  async function sendCode() {
    setError("");
    setNotice("");
    setPhase("sending");
    // The code field cannot change while sending, so this is its value at the failure too.
    const phaseAfterFailure: WhatsAppPhase = code !== "" ? "code" : "collect";
    try {
      const answer = await requestJson("POST", "/api/auth/whatsapp/send", {
        body: { purpose: "login", countryCode: dialCodeFor(country), nationalNumber },
      });
      if (answerFailed(answer)) {
        setPhase(phaseAfterFailure);
        setError(serviceErrorMessage(answer.body, SendRefused));
      } else {
        const message = answer.body.message;
        setCode("");
        setNotice(typeof message === "string" && message.trim() !== "" ? message : CodeSent);
        setPhase("code");
      }
    } catch (reason) {
      setPhase(phaseAfterFailure);
      setError(thrownMessage(reason, Unreachable));
    } finally {
      guard.release();
    }
  }

  async function verifyCode() {
    setError("");
    setPhase("verifying");
    try {
      const answer = await requestJson("POST", "/api/auth/whatsapp/verify", {
        body: { purpose: "login", code, countryCode: dialCodeFor(country), nationalNumber },
      });
      if (answerFailed(answer)) {
        setPhase("code");
        setError(serviceErrorMessage(answer.body, CodeRefused));
        return;
      }
      await onSignedIn(answer.body);
      // Still here means the account did not load: let the user try the code again.
      setPhase("code");
    } catch (reason) {
      setPhase("code");
      setError(thrownMessage(reason, Unreachable));
    } finally {
      guard.release();
    }
  }

  function runAction(action: () => Promise<void>) {
    if (guard.claim()) void action();
  }

  function onSubmit(event: FormEvent) {
    event.preventDefault();
    if (method === "password") runAction(signInWithPassword);
    else runAction(phase === "code" || phase === "verifying" ? verifyCode : sendCode);
  }

  function chooseMethod(next: Method) {
    setMethod(next);
    setError("");
  }

  return (
    <div className="login">
      <form className="card login-card stack" onSubmit={onSubmit}>
        <BrandBlock />
        <h1>Sign in</h1>
        <p className="lede">
          Use the same account as the website. Searches and downloads spend those credits. Buying more credits stays in the Play
          app.
        </p>
        <div className="auth-switch" role="tablist" aria-label="Sign-in method">
          {(["password", "whatsapp"] as const).map((option) => (
            <button key={option} type="button" role="tab" aria-selected={method === option} onClick={() => chooseMethod(option)}>
              {option === "password" ? "Password" : "WhatsApp"}
            </button>
          ))}
        </div>
        {error && <Banner kind="error">{error}</Banner>}
        {method === "whatsapp" ? (
          <WhatsAppFields
            phase={phase}
            notice={notice}
            country={country}
            nationalNumber={nationalNumber}
            code={code}
            onCountry={setCountry}
            onNationalNumber={setNationalNumber}
            onCode={(typed) => setCode(typed.replace(/\D/g, "").slice(0, 6))}
            onSendAgain={() => runAction(sendCode)}
          />
        ) : (
          <>
            <label>
              Email or username
              {/* The first field has the focus, so that typing right after start signs in. */}
              <input
                aria-label="Email or username"
                type="text"
                autoFocus
                autoComplete="username"
                required
                value={identifier}
                onChange={(event) => setIdentifier(event.target.value)}
              />
            </label>
            <label>
              Password
              <input
                aria-label="Password"
                type="password"
                autoComplete="current-password"
                required
                value={password}
                onChange={(event) => setPassword(event.target.value)}
              />
            </label>
            <button type="submit" className="primary" disabled={busy}>
              {busy ? "Signing in…" : "Enter the desk"}
            </button>
          </>
        )}
      </form>
    </div>
  );
}
