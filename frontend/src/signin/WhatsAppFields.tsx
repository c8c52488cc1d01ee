import { Banner } from "../app/components";
import { DialCountries } from "./dialCountries";

export type WhatsAppPhase = "collect" | "sending" | "code" | "verifying";

const submitLabels: Record<WhatsAppPhase, string> = {
  collect: "Send WhatsApp code",
  sending: "Sending…",
  code: "Enter the desk",
  verifying: "Checking…",
};

interface WhatsAppFieldsProps {
  phase: WhatsAppPhase;
  notice: string;
  country: string;
  nationalNumber: string;
  code: string;
  onCountry(iso: string): void;
  onNationalNumber(text: string): void;
  onCode(text: string): void;
  onSendAgain(): void;
}

/** The WhatsApp method: number, then the code sent to it. */
export function WhatsAppFields(props: WhatsAppFieldsProps) {
  const { phase, notice } = props;
  const codePhase = phase === "code" || phase === "verifying";
  const waiting = phase === "sending" || phase === "verifying";
  return (
    <>
      {phase === "sending" && (
        <p className="status-line" role="status">
          Sending the WhatsApp code…
        </p>
      )}
      {codePhase && notice && <Banner kind="ok">{notice}</Banner>}
      {codePhase && (
        <p className="status-line" role="status">
          Waiting for the code. Enter the digits from WhatsApp.
        </p>
      )}
      {phase === "verifying" && (
        <p className="status-line" role="status">
          Checking the code…
        </p>
      )}
      <label>
        WhatsApp number
        <div className="phone-row">
          <select
            id="login-wa-country"
            aria-label="Country code"
            value={props.country}
            disabled={waiting}
            onChange={(event) => props.onCountry(event.target.value)}
          >
            {DialCountries.map((country) => (
              <option key={country.iso} value={country.iso}>
                {`${country.name} +${country.dial}`}
              </option>
            ))}
          </select>
          <input
            id="login-wa-national"
            inputMode="tel"
            autoComplete="tel-national"
            placeholder="300 1234567"
            aria-label="WhatsApp number"
            value={props.nationalNumber}
            disabled={waiting}
            onChange={(event) => props.onNationalNumber(event.target.value)}
          />
        </div>
      </label>
      {codePhase && (
        <label>
          Code
          {/* Shown once a code was sent: the next thing to type goes here. */}
          <input
            aria-label="Code"
            id="login-wa-code"
            autoFocus
            inputMode="numeric"
            autoComplete="one-time-code"
            value={props.code}
            disabled={phase === "verifying"}
            onChange={(event) => props.onCode(event.target.value)}
          />
        </label>
      )}
      <button type="submit" className="primary" disabled={waiting}>
        {submitLabels[phase]}
      </button>
      {codePhase && (
        <button type="button" className="linkish" disabled={phase === "verifying"} onClick={props.onSendAgain}>
          Send a new code
        </button>
      )}
    </>
  );
}
