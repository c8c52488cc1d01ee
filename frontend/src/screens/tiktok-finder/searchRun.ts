import { answerFailed, requestJson } from "../../bridge/backend";
import { sleep } from "../../bridge/timing";
import { serviceErrorMessage, thrownMessage } from "../../wording";
import { noteCreditsIn, type NoteBalance } from "../work-run/credits";
import { startRequest } from "../work-run/startRequest";
import { applyRunBody, fieldOf, searchRunIdOf, type CreatorRow } from "./liveRows";
import { finderStageLine, type SearchStartBody } from "./searchInput";

// The search is followed by polls `PollPaceMs` apart, `SlowPollPaceMs` apart once
// `SlowPollsAfterMs` have passed; a search still running after `PollLimitMs` is given up.
export const PollPaceMs = 1200;
export const SlowPollPaceMs = 2500;
export const SlowPollsAfterMs = 10_000;
export const PollLimitMs = 90_000;
export const PollTimeoutMs = 15_000;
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

    let record: unknown = start.body;
    let endError = "";
    const startedAt = Date.now();
    while (Date.now() - startedAt < PollLimitMs) {
      merge(record);
      view.setStage(finderStageLine(fieldOf(record, "stage"), rows.length, isPending(record)));
      if (fieldOf(record, "ok") === false) {
        endError = serviceErrorMessage(record, CouldNotFinish);
        break;
      }
      if (!isPending(record)) break;
      const runId = searchRunIdOf(record);
      if (runId === "") {
        endError = NoRunId;
        break;
      }
      await sleep(Date.now() - startedAt < SlowPollsAfterMs ? PollPaceMs : SlowPollPaceMs);
      let poll;
      try {
        poll = await requestJson("GET", `/api/v1/discovery/runs/${encodeURIComponent(runId)}?sort=fit`, {
          timeoutMs: PollTimeoutMs,
        });
      } catch (error) {
        endError = thrownMessage(error, CouldNotFinish);
        break;
      }
      noteCreditsIn(poll.body, noteBalance);
      if (poll.status === 404) {
        endError = serviceErrorMessage(poll.body, Expired);
        break;
      }
      if (poll.status >= 400) {
        endError = serviceErrorMessage(poll.body, CouldNotFinish);
        break;
      }
      record = poll.body;
    }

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
