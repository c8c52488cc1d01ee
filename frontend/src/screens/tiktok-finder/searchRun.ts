import { answerFailed, requestJson } from "../../bridge/backend";
import { serviceErrorMessage, thrownMessage } from "../../wording";
import { noteCreditsIn, type NoteBalance } from "../work-run/credits";
import { followJob, type FollowRule } from "../work-run/followJob";
import { startRequest } from "../work-run/startRequest";
import { applyRunBody, fieldOf, searchRunIdOf, type CreatorRow } from "./liveRows";
import { finderStageLine, type SearchStartBody } from "./searchInput";
import { jobSegment } from "../work-run/jobSegment";

// The start's report is shown first; polls slow down once the search has run for 10 s, and any
// failed one ends the search.
const Follow: FollowRule = {
  paceMs: (elapsedMs) => (elapsedMs < 10_000 ? 1200 : 2500),
  limit: { ms: 90_000 },
  order: "sleep-then-poll",
  failedPolls: { ending: 1, counted: "in a row" },
};
const PollTimeoutMs = 15_000;
const StartTimeoutMs = 30_000;

const CouldNotStart = "TikTok Finder could not start that search.";
const CouldNotFinish = "TikTok Finder could not finish that search.";
const Expired = "That search expired before it finished.";
const NoRunId = "TikTok Finder started without a search id.";
const StillSearching = "TikTok Finder is still searching. It did not finish in time.";
const CouldNotReach = "Could not reach TikTok Finder. Retry.";

/** Where a running search shows what it found; the screen backs it with its state. */
export interface FinderView {
  showRows(rows: CreatorRow[]): void;
  setStage(line: string): void;
  setError(message: string): void;
}

function isPending(record: unknown): boolean {
  return fieldOf(record, "pending") === true;
}

function firstWarning(record: unknown): string | undefined {
  const warnings = fieldOf(record, "warnings");
  return Array.isArray(warnings) ? warnings.find((entry): entry is string => typeof entry === "string") : undefined;
}

/**
 * One creator search from the start request to the last report. `shown` is the
 * list on screen when the search starts; it stays until the first report with
 * rows. Never throws: every failure ends as one sentence in the error banner.
 */
export async function runCreatorSearch(
  body: SearchStartBody,
  shown: CreatorRow[],
  view: FinderView,
  noteBalance: NoteBalance,
  signal?: AbortSignal,
): Promise<void> {
  let rows = shown;
  let opened = false;
  const merge = (record: unknown) => {
    const applied = applyRunBody(rows, opened, record, !isPending(record));
    rows = applied.rows;
    opened = applied.opened;
    if (applied.changed) view.showRows(rows);
  };

  try {
    const start = await startRequest("/api/v1/discovery/search", { body, timeoutMs: StartTimeoutMs }, noteBalance);
    if (answerFailed(start)) {
      view.setError(serviceErrorMessage(start.body, CouldNotStart));
      view.setStage("");
      return;
    }

    // The latest report, shown or not: the end below judges it whichever way the follow ended.
    let record: unknown = start.body;
    let runId = "";
    const followed = await followJob<unknown, undefined>(
      Follow,
      {
        poll: async () => {
          let poll;
          try {
            poll = await requestJson("GET", `/api/v1/discovery/runs/${jobSegment(runId)}?sort=fit`, {
              timeoutMs: PollTimeoutMs,
            });
          } catch (error) {
            return { ok: false, error: thrownMessage(error, CouldNotFinish) };
          }
          noteCreditsIn(poll.body, noteBalance);
          if (poll.status === 404) return { ok: false, error: serviceErrorMessage(poll.body, Expired) };
          if (poll.status >= 400) return { ok: false, error: serviceErrorMessage(poll.body, CouldNotFinish) };
          record = poll.body;
          return { ok: true, value: record };
        },
        show: (shown) => {
          merge(shown);
          view.setStage(finderStageLine(fieldOf(shown, "stage"), rows.length, isPending(shown)));
          if (fieldOf(shown, "ok") === false) return { ok: false, error: serviceErrorMessage(shown, CouldNotFinish) };
          if (!isPending(shown)) return { ok: true, value: undefined };
          runId = searchRunIdOf(shown);
          return runId === "" ? { ok: false, error: NoRunId } : undefined;
        },
        // A search still pending at the limit is named below, from its last report.
        givenUp: () => ({ ok: true, value: undefined }),
      },
      record,
      signal,
    );
    // A stopped search keeps what it showed; its last report is not judged.
    if (signal?.aborted) return;
    const endError = followed.ok ? "" : followed.error;

    merge(record);
    view.setStage("");
    const warning = rows.length === 0 ? firstWarning(record) : undefined;
    if (endError) view.setError(endError);
    else if (isPending(record)) view.setError(StillSearching);
    else if (warning !== undefined) view.setError(warning);
    else if (fieldOf(record, "ok") === false) view.setError(serviceErrorMessage(record, CouldNotFinish));
  } catch (error) {
    view.setError(thrownMessage(error, CouldNotReach));
    view.setStage("");
  }
}
