import type { AppSession } from "../../app/session";
import { VerifyNotice } from "../../app/components";

export function YouTubeDownloaderScreen({ session }: { session: AppSession }) {
  return (
    <div className="stack">
      <VerifyNotice verified={session.user.accountVerified} />
    </div>
  );
}
