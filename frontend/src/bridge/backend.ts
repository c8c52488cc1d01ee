import { serviceErrorMessage } from "../wording";
import type { CommandList } from "./commandList";
import { sleep } from "./timing";

/** The command bridge the desktop shell puts on the page's window. */
export interface CommandBridge {
  invoke(command: string, args: object): Promise<unknown>;
}

declare global {
  interface Window {
    __ZOLT_QUARN__?: CommandBridge;
  }
}

/**
 * A service answer. `body` is normally the answer's JSON object; inside the
 * shell any other JSON value the service sent passes through unchanged, so
 * field reads on it simply find nothing.
 */
export interface ServiceResponse {
  status: number;
  body: Record<string, unknown>;
}

export interface RequestOptions {
  body?: unknown;
  headers?: Record<string, string>;
  timeoutMs?: number;
}

export interface MergeInput {
  jobId: string;
  layout: "split" | "pip";
  commentary: string;
  webcam: Uint8Array;
  webcamName: string;
  onProgress?: (percent: number) => void;
}

export const ReactionChunkBytes = 32 * 1024;
const FileNotReady = "The file is not ready yet. Retry.";

/** Checked at every call: the bridge may be injected after this module loads. */
export function isDesktopShell(): boolean {
  return typeof window !== "undefined" && window.__ZOLT_QUARN__ != null;
}

type CommandName = keyof CommandList;
type CommandArgs<Name extends CommandName> = CommandList[Name]["args"];
type CommandAnswer<Name extends CommandName> = CommandList[Name]["result"];
/** The argument object may be left out when every argument may be. */
type ArgsParameter<Name extends CommandName> =
  Record<never, never> extends CommandArgs<Name> ? [args?: CommandArgs<Name>] : [args: CommandArgs<Name>];

/** Calls a command of the list (commandList.ts) with its argument object; resolves to its answer. */
export function invokeCommand<Name extends CommandName>(
  name: Name,
  ...[args]: ArgsParameter<Name>
): Promise<CommandAnswer<Name>> {
  const bridge = window.__ZOLT_QUARN__;
  if (!bridge) return Promise.reject("The desktop bridge is not available.");
  return bridge.invoke(name, args ?? {}) as Promise<CommandAnswer<Name>>;
}

function asBody(value: unknown): Record<string, unknown> {
  return value == null ? {} : (value as Record<string, unknown>);
}

function asServiceResponse(result: unknown): ServiceResponse {
  const record = asBody(result);
  return { status: Number(record.status), body: asBody(record.body) };
}

/** Browser path: only a JSON object is a body; anything else is kept as `raw` text. */
export function bodyFromText(text: string): Record<string, unknown> {
  if (text.trim() === "") return {};
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed !== null && typeof parsed === "object" && !Array.isArray(parsed)) {
      return parsed as Record<string, unknown>;
    }
  } catch {
    // Not JSON: fall through to the raw form.
  }
  return { raw: text };
}

const sessionEndedListeners = new Set<() => void>();

/**
 * Calls `listener` whenever the service answers 401 to a request made with a session (any path
 * but the sign-in ones, where 401 means wrong details or nobody signed in). Returns the unsubscribe.
 */
export function onSessionEnded(listener: () => void): () => void {
  sessionEndedListeners.add(listener);
  return () => sessionEndedListeners.delete(listener);
}

const SignInPaths = /^\/api\/auth\/(login|me|logout|whatsapp)(\/|$|\?)/;

function noteSessionAnswer(path: string, answer: ServiceResponse): ServiceResponse {
  if (answer.status === 401 && !SignInPaths.test(path)) {
    for (const listener of [...sessionEndedListeners]) listener();
  }
  return answer;
}

/** Never rejects on an HTTP status; the caller judges `status` and `body.ok`. */
export async function requestJson(method: "GET" | "POST", path: string, options: RequestOptions = {}): Promise<ServiceResponse> {
  return noteSessionAnswer(path, await sendJson(method, path, options));
}

async function sendJson(method: "GET" | "POST", path: string, options: RequestOptions): Promise<ServiceResponse> {
  if (isDesktopShell()) {
    const result = await invokeCommand("http_json", {
      method,
      path,
      body: options.body === undefined ? null : options.body,
      headers: options.headers ?? null,
      timeoutMs: options.timeoutMs ?? null,
    });
    return asServiceResponse(result);
  }
  const headers = new Headers(options.headers);
  const init: RequestInit = { method, headers, credentials: "include" };
  if (options.body !== undefined) {
    headers.set("Content-Type", "application/json");
    init.body = JSON.stringify(options.body);
  }
  const response = await fetch(path, init);
  return { status: response.status, body: bodyFromText(await response.text()) };
}

/** The common rule for a failed service answer: an error status or `ok` exactly false. */
export function answerFailed(answer: ServiceResponse): boolean {
  return answer.status >= 400 || answer.body.ok === false;
}

export const DownloadCancelled = "The download was cancelled.";

/**
 * Resolves to the saved file's full path (shell) or its download name (browser). A `signal` makes
 * the save cancellable: once it aborts the save ends, leaves nothing behind and rejects with
 * DownloadCancelled.
 */
export async function saveServiceFile(path: string, filename: string, signal?: AbortSignal): Promise<string> {
  if (signal?.aborted) throw DownloadCancelled;
  if (isDesktopShell()) return String(asBody(await saveInShell(path, filename, signal)).path);
  const response = await fetch(path, signal ? { credentials: "include", signal } : { credentials: "include" });
  if (!response.ok) {
    const text = await response.text();
    let message = FileNotReady;
    try {
      message = serviceErrorMessage(JSON.parse(text), FileNotReady);
    } catch {
      // A non-JSON error page keeps the generic sentence.
    }
    throw new Error(message);
  }
  offerDownload(await response.blob(), filename);
  return filename;
}

/** The shell's save, named so that an abort of `signal` can cancel it while it streams. */
async function saveInShell(path: string, filename: string, signal?: AbortSignal): Promise<unknown> {
  if (!signal) return invokeCommand("save_download", { path, filename });
  const saveId = crypto.randomUUID();
  const cancel = () => {
    invokeCommand("cancel_save", { saveId }).catch(() => {
      // The save answers for itself; a cancel that cannot be sent leaves it to finish.
    });
  };
  signal.addEventListener("abort", cancel, { once: true });
  try {
    return await invokeCommand("save_download", { path, filename, saveId });
  } finally {
    signal.removeEventListener("abort", cancel);
  }
}

/** Browser path: hands the bytes to the browser's own download under `filename`. */
function offerDownload(blob: Blob, filename: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = filename;
  link.click();
  URL.revokeObjectURL(url);
}

/**
 * Writes `text` as UTF-8 into Downloads under `fileName` (the shell may adjust the name to avoid a
 * clash). Resolves to the saved file's full path (shell) or its download name (browser).
 */
export async function saveTextFile(fileName: string, text: string, type = "text/plain"): Promise<string> {
  if (isDesktopShell()) {
    const result = asBody(await invokeCommand("save_text_file", { filename: fileName, text }));
    return String(result.path);
  }
  offerDownload(new Blob([text], { type: `${type};charset=utf-8` }), fileName);
  return fileName;
}

async function uploadReaction(uploadId: string, bytes: Uint8Array, onProgress?: (percent: number) => void) {
  const total = Math.max(bytes.length, 1);
  for (let offset = 0; offset < bytes.length; offset += ReactionChunkBytes) {
    const chunk = bytes.subarray(offset, Math.min(bytes.length, offset + ReactionChunkBytes));
    // A view, not a copy: the shell's bridge posts a Uint8Array's bytes as they are.
    await invokeCommand("studio_upload_chunk", { id: uploadId, chunk });
    // 100 is kept for the merge itself finishing.
    onProgress?.(Math.min(99, Math.round(((offset + chunk.length) / total) * 100)));
    await sleep(0);
  }
}

export async function submitReactionMerge(input: MergeInput): Promise<ServiceResponse> {
  if (isDesktopShell()) {
    const uploadId = String(await invokeCommand("studio_upload_begin"));
    await uploadReaction(uploadId, input.webcam, input.onProgress);
    const result = await invokeCommand("studio_merge", {
      jobId: input.jobId,
      layout: input.layout,
      commentary: input.commentary,
      uploadId,
      webcamName: input.webcamName,
    });
    return asServiceResponse(result);
  }
  const form = new FormData();
  form.append("jobId", input.jobId);
  form.append("layout", input.layout);
  form.append("commentary", input.commentary);
  // The service takes every reaction as WebM, whatever its real container.
  form.append("webcam", new Blob([input.webcam as BlobPart], { type: "video/webm" }), input.webcamName);
  const response = await fetch("/tfs/api/transform/merge", {
    method: "POST",
    body: form,
    credentials: "include",
  });
  const body: unknown = await response.json();
  return { status: response.status, body: asBody(body) };
}

/** Tells the service first (best effort), then drops the backend session. */
export async function signOut(): Promise<void> {
  try {
    await requestJson("POST", "/api/auth/logout");
  } catch {
    // The local session is dropped whatever the service says.
  }
  await dropBackendSession();
}

/** Forgets the backend's session cookie and open reaction uploads (the desktop program's `logout`). */
export async function dropBackendSession(): Promise<void> {
  if (isDesktopShell()) await invokeCommand("logout");
}

/** Opens `url` through the shell's opener, with the system's default handler. */
export function openExternalUrl(url: string): Promise<unknown> {
  return invokeCommand("open_url", { url });
}

/** Shows a saved file in the desktop's file manager, selected (its folder when the manager cannot select). */
export function revealSavedFile(path: string): Promise<unknown> {
  return invokeCommand("reveal_item", { path });
}

/** Opens a file that `save_download` saved in this session with the system's default application. */
export function openSavedFile(path: string): Promise<unknown> {
  return invokeCommand("open_saved_file", { path });
}

/**
 * Whether a file that `save_download` saved in this session is still where it was saved. Only a
 * plain "no" from the shell counts as gone.
 */
export async function savedFileExists(path: string): Promise<boolean> {
  return (await invokeCommand("saved_file_exists", { path })) !== false;
}

/** Asks the shell for the desktop notification that `screen`'s work `title` ended with `body`. */
export function notifyWorkFinished(screen: string, title: string, body: string): Promise<unknown> {
  return invokeCommand("notify_finished", { screen, title, body });
}
