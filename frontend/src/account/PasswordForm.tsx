import { useState, type FormEvent } from "react";
import { answerFailed, requestJson } from "../bridge/backend";
import { useRunGuard } from "../bridge/hooks";
import { Banner } from "../app/components";
import { serviceErrorMessage } from "../wording";

const NotChanged = "The password was not changed.";
const Unreachable = "Could not reach the account service. Retry.";

export function PasswordForm() {
  const [currentPassword, setCurrentPassword] = useState("");
  const [newPassword, setNewPassword] = useState("");
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");
  const [saving, setSaving] = useState(false);
  const guard = useRunGuard();

  async function onSubmit(event: FormEvent) {
    event.preventDefault();
    if (!guard.claim()) return;
    setSaving(true);
    setError("");
    setSuccess("");
    try {
      const answer = await requestJson("POST", "/api/auth/password", { body: { currentPassword, newPassword } });
      if (answerFailed(answer)) {
        setError(serviceErrorMessage(answer.body, NotChanged));
      } else {
        setCurrentPassword("");
        setNewPassword("");
        setSuccess("Password updated.");
      }
    } catch {
      setError(Unreachable);
    } finally {
      guard.release();
      setSaving(false);
    }
  }

  return (
    <form className="panel stack" onSubmit={onSubmit}>
      <h3>Password</h3>
      {error && <Banner kind="error">{error}</Banner>}
      {success && <Banner kind="ok">{success}</Banner>}
      <label>
        Current password
        <input
          aria-label="Current password"
          type="password"
          autoComplete="current-password"
          required
          value={currentPassword}
          onChange={(event) => setCurrentPassword(event.target.value)}
        />
      </label>
      <label>
        New password
        <input
          aria-label="New password"
          type="password"
          autoComplete="new-password"
          required
          minLength={8}
          value={newPassword}
          onChange={(event) => setNewPassword(event.target.value)}
        />
      </label>
      <button type="submit" className="primary" disabled={saving}>
        {saving ? "Saving…" : "Update password"}
      </button>
    </form>
  );
}
