import { ProgressLine } from "../../app/components";

interface SearchControlsProps {
  busy: boolean;
  verified: boolean;
  /** The button's label while idle, for example "Search TikTok". */
  label: string;
  cost: number | undefined;
  onSearch(): void;
  /** The progress line's sentence while a search runs. */
  progress: string;
  elapsed: number;
}

/** The search button with the price of a search beside it, and the progress line while one runs. */
export function SearchControls({ busy, verified, label, cost, onSearch, progress, elapsed }: SearchControlsProps) {
  return (
    <>
      <div className="row">
        <button type="button" className="primary" disabled={busy || !verified} onClick={onSearch}>
          {busy ? "Searching…" : label}
        </button>
        {cost !== undefined && <span className="pill">{cost} credits a search</span>}
      </div>
      {busy && <ProgressLine label={`${progress} ${elapsed}s`} />}
    </>
  );
}

/** The optional country of a search. */
export function CountryField({ value, onChange }: { value: string; onChange(text: string): void }) {
  return (
    <label>
      Country
      <input value={value} placeholder="Optional, PK" maxLength={8} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}
