import type { UserRecord } from "../app/session";
import { finiteNumber, isBlank, isObject } from "../wording/values";

const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);

/** A full user record from a sign-in answer's `user`, or none without an id and e-mail. */
export function normaliseUser(value: unknown): UserRecord | undefined {
  if (!isObject(value) || isBlank(value.id) || isBlank(value.email)) return undefined;
  return {
    id: value.id as string,
    email: value.email as string,
    username: textOr(value.username, ""),
    name: textOr(value.name, ""),
    plan: textOr(value.plan, ""),
    status: textOr(value.status, ""),
    role: textOr(value.role, "user"),
    credits: finiteNumber(value.credits) ?? 0,
    emailVerified: value.emailVerified === true,
    accountVerified: value.accountVerified === true,
    whatsappVerified: value.whatsappVerified === true,
    whatsappMasked: typeof value.whatsappMasked === "string" ? value.whatsappMasked : undefined,
  };
}
