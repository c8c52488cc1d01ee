export const NoCameraSentence = "No camera found on this computer. Choose a reaction video instead.";

const missingCameraErrors = new Set(["NotFoundError", "DevicesNotFoundError", "OverconstrainedError"]);
// A refused permission is not a missing camera.
const refusedErrors = new Set(["NotAllowedError", "SecurityError"]);

/** The no-camera sentence when a media error (or the device list) shows there is no camera. */
export function cameraProblem(errorName: unknown, deviceKinds?: readonly string[] | null): string | undefined {
  const name = typeof errorName === "string" ? errorName : "";
  if (missingCameraErrors.has(name)) return NoCameraSentence;
  if (refusedErrors.has(name)) return undefined;
  if (deviceKinds && !deviceKinds.includes("videoinput")) return NoCameraSentence;
  return undefined;
}
