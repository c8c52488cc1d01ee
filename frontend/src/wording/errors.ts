import { finiteNumber, isBlank, isObject } from "./values";

/** The sentence to show for a failed service answer. */
export function serviceErrorMessage(body: unknown, fallback: string): string {
  if (typeof body === "string" && !isBlank(body)) return body.trim();
  if (!isObject(body)) return fallback;
  const { error, message, detail, ok } = body;
  if (typeof error === "string" && !isBlank(error)) return error.trim();
  if (isObject(error) && typeof error.message === "string" && !isBlank(error.message)) {
    return error.message.trim();
  }
  // A successful answer's message is news, not an error.
  if (typeof message === "string" && !isBlank(message) && ok !== true) return message.trim();
  if (typeof detail === "string" && !isBlank(detail)) return detail.trim();
  return fallback;
}

/** The sentence to show for a rejection; backend commands reject with their sentence. */
export function thrownMessage(reason: unknown, fallback: string): string {
  if (typeof reason === "string" && !isBlank(reason)) return reason.trim();
  if (isObject(reason) && typeof reason.message === "string" && !isBlank(reason.message)) {
    return reason.message.trim();
  }
  return fallback;
}

/** The remaining-credits figure in any of the places the service puts it. */
export function creditsRemainingFrom(body: unknown): number | undefined {
  if (!isObject(body)) return undefined;
  const direct = finiteNumber(body.creditsRemaining);
  if (direct !== undefined) return direct;
  if (isObject(body.job)) {
    const fromJob = finiteNumber(body.job.creditsRemaining);
    if (fromJob !== undefined) return fromJob;
  }
  if (isObject(body.quota)) return finiteNumber(body.quota.remaining);
  return undefined;
}
