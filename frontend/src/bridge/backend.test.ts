// @vitest-environment jsdom
// The browser path saves through a download link.
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  invokeCommand,
  isDesktopShell,
  onSessionEnded,
  openExternalUrl,
  requestJson,
  saveServiceFile,
  signOut,
  submitReactionMerge,
  type MergeInput,
} from "./backend";
import { installBridge } from "../test/fakeBridge";
import { installFetch, jsonResponse } from "../test/fakeFetch";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function mergeInput(size: number, onProgress?: (p: number) => void): MergeInput {
  const webcam = new Uint8Array(size).map((_, i) => i % 251);
  return { jobId: "job-1", layout: "pip", commentary: "Nice", webcam, webcamName: "reaction.webm", onProgress };
}

describe("inside the desktop shell", () => {
  it("detects the bridge at every call", () => {
    expect(isDesktopShell()).toBe(false);
    installBridge({});
    expect(isDesktopShell()).toBe(true);
  });

  it("relays a request with exactly the five relay arguments", async () => {
    const calls = installBridge({ http_json: () => ({ status: 201, body: { ok: true } }) });
    const answer = await requestJson("POST", "/api/archive/download", {
      body: { url: "u" },
      headers: { "X-Accepted-Terms": "1" },
      timeoutMs: 30000,
    });
    expect(answer).toEqual({ status: 201, body: { ok: true } });
    await requestJson("GET", "/api/auth/me");
    expect(calls.map((c) => c.args)).toEqual([
      {
        method: "POST",
        path: "/api/archive/download",
        body: { url: "u" },
        headers: { "X-Accepted-Terms": "1" },
        timeoutMs: 30000,
      },
      { method: "GET", path: "/api/auth/me", body: null, headers: null, timeoutMs: null },
    ]);
  });

  it.each<[string, unknown, unknown]>([
    ["a null body becomes an empty object", null, {}],
    ["an absent body becomes an empty object", undefined, {}],
    ["an array passes through", [1, 2], [1, 2]],
    ["text passes through", "busy", "busy"],
  ])("%s", async (_name, body, expected) => {
    installBridge({ http_json: () => ({ status: 200, body }) });
    expect((await requestJson("GET", "/x")).body).toEqual(expected);
  });

  it("passes a command's rejection sentence on unchanged", async () => {
    installBridge({
      http_json: () => {
        throw "The service did not answer in time.";
      },
    });
    await expect(requestJson("GET", "/api/credits")).rejects.toBe("The service did not answer in time.");
  });

  it("saves through the saver and resolves to the written path", async () => {
    const calls = installBridge({ save_download: () => ({ path: "/home/u/Downloads/a.mp4" }) });
    expect(await saveServiceFile("/api/archive/result/7", "a.mp4")).toBe("/home/u/Downloads/a.mp4");
    expect(calls[0]).toEqual({ command: "save_download", args: { path: "/api/archive/result/7", filename: "a.mp4" } });
  });

  it("names a cancellable save and cancels that save when its signal aborts", async () => {
    let finish!: (reason: unknown) => void;
    const calls = installBridge({
      save_download: () => new Promise((_resolve, reject) => (finish = reject)),
      cancel_save: () => {
        finish("The download was cancelled.");
        return null;
      },
    });
    const controller = new AbortController();
    const saving = saveServiceFile("/api/archive/result/7", "a.mp4", controller.signal);
    await Promise.resolve();
    const { saveId } = calls[0].args as { saveId: string };
    expect(saveId).toMatch(/^[A-Za-z0-9-]{1,64}$/);
    controller.abort();
    await expect(saving).rejects.toBe("The download was cancelled.");
    expect(calls.map((call) => call.command)).toEqual(["save_download", "cancel_save"]);
    expect(calls[1].args).toEqual({ saveId });

    // A save whose run already ended is not started at all.
    await expect(saveServiceFile("/api/archive/result/8", "b.mp4", controller.signal)).rejects.toBe(
      "The download was cancelled.",
    );
    expect(calls).toHaveLength(2);
  });

  it.each<[number, number[], number[]]>([
    [0, [], []],
    [32768, [32768], [99]],
    [32769, [32768, 1], [99, 99]],
    [100000, [32768, 32768, 32768, 1696], [33, 66, 98, 99]],
  ])("uploads a %i-byte reaction in chunks before merging", async (size, chunkSizes, percents) => {
    const received: number[] = [];
    const calls = installBridge({
      studio_upload_begin: () => "up-9",
      studio_upload_chunk: (args) => {
        received.push(...(args.chunk as Uint8Array));
        return null;
      },
      studio_merge: () => ({ status: 200, body: { ok: true, jobId: "job-1" } }),
    });
    const progress: number[] = [];
    const input = mergeInput(size, (p) => progress.push(p));
    const answer = await submitReactionMerge(input);

    expect(answer).toEqual({ status: 200, body: { ok: true, jobId: "job-1" } });
    const chunks = calls.filter((c) => c.command === "studio_upload_chunk");
    expect(chunks.map((c) => (c.args.chunk as Uint8Array).length)).toEqual(chunkSizes);
    // Views into the reaction's own bytes, never copies.
    expect(chunks.every((c) => (c.args.chunk as Uint8Array).buffer === input.webcam.buffer)).toBe(true);
    expect(chunks.every((c) => c.args.id === "up-9")).toBe(true);
    expect(received).toEqual(Array.from(input.webcam));
    expect(progress).toEqual(percents);
    expect(calls.at(-1)).toEqual({
      command: "studio_merge",
      args: { jobId: "job-1", layout: "pip", commentary: "Nice", uploadId: "up-9", webcamName: "reaction.webm" },
    });
  });

  it("sends each chunk only after the previous one was taken", async () => {
    let inFlight = 0;
    let most = 0;
    installBridge({
      studio_upload_begin: () => "up-1",
      studio_upload_chunk: async () => {
        most = Math.max(most, ++inFlight);
        await new Promise((r) => setTimeout(r, 1));
        inFlight--;
        return null;
      },
      studio_merge: () => ({ status: 200, body: null }),
    });
    expect((await submitReactionMerge(mergeInput(100000))).body).toEqual({});
    expect(most).toBe(1);
  });

  it("stops at a refused chunk and never asks for the merge", async () => {
    let chunkCount = 0;
    const calls = installBridge({
      studio_upload_begin: () => "up-1",
      studio_upload_chunk: () => {
        if (++chunkCount === 2) throw "The reaction is too large.";
        return null;
      },
      studio_merge: () => ({ status: 200, body: {} }),
    });
    await expect(submitReactionMerge(mergeInput(100000))).rejects.toBe("The reaction is too large.");
    expect(calls.map((c) => c.command)).toEqual(["studio_upload_begin", "studio_upload_chunk", "studio_upload_chunk"]);
  });

  it("signs out at the service, ignoring its failure, then drops the backend session", async () => {
    const calls = installBridge({
      http_json: () => {
        throw "The service could not be reached.";
      },
      logout: () => null,
    });
    await signOut();
    expect(calls.map((c) => c.command)).toEqual(["http_json", "logout"]);
    expect(calls[0].args).toMatchObject({ method: "POST", path: "/api/auth/logout" });
  });

  it("passes a failed logout on to the caller", async () => {
    installBridge({
      http_json: () => ({ status: 200, body: {} }),
      logout: () => {
        throw "Could not sign out.";
      },
    });
    await expect(signOut()).rejects.toBe("Could not sign out.");
  });

  it("opens an outside address through the shell's opener", async () => {
    const calls = installBridge({ open_url: () => null });
    await openExternalUrl("https://example.com/store");
    expect(calls.map((c) => c.args)).toEqual([{ url: "https://example.com/store" }]);
  });
});

describe("a session the service ended", () => {
  it.each<[string, string, number, number]>([
    ["a work request answered 401", "/api/v1/discovery/search", 401, 1],
    ["the credits re-read answered 401", "/api/credits", 401, 1],
    ["a work request answered 403", "/api/v1/discovery/search", 403, 0],
    ["a sign-in refused with 401", "/api/auth/login", 401, 0],
    ["the start-up check finding nobody", "/api/auth/me", 401, 0],
    ["a WhatsApp code refused", "/api/auth/whatsapp/verify", 401, 0],
  ])("is reported for %s as expected", async (_case, path, status, reports) => {
    installBridge({ http_json: () => ({ status, body: { error: "Sign in to continue." } }) });
    const listener = vi.fn();
    const stop = onSessionEnded(listener);
    await requestJson("POST", path);
    stop();
    await requestJson("POST", path);
    expect(listener).toHaveBeenCalledTimes(reports);
  });
});

describe("in a browser", () => {
  it.each<[string, string, unknown]>([
    ["an object", '{"ok":false,"error":"No."}', { ok: false, error: "No." }],
    ["an array", "[]", { raw: "[]" }],
    ["only blanks", "   ", {}],
    ["empty", "", {}],
    ["null", "null", { raw: "null" }],
    ["a number", "42", { raw: "42" }],
    ["not JSON", " <html>oops</html> ", { raw: " <html>oops</html> " }],
  ])("turns %s into a body", async (_name, text, expected) => {
    installFetch({ "GET /api/x": () => new Response(text, { status: 200 }) });
    expect((await requestJson("GET", "/api/x")).body).toEqual(expected);
  });

  it("resolves on a 500 answer", async () => {
    installFetch({ "GET /api/credits": () => jsonResponse({ error: "Boom." }, 500) });
    expect(await requestJson("GET", "/api/credits")).toEqual({ status: 500, body: { error: "Boom." } });
  });

  it("sends JSON with its content type only when a body is given, even a null one", async () => {
    const calls = installFetch({ "POST /api/y": () => jsonResponse({}) });
    await requestJson("POST", "/api/y", {
      body: { a: 1 },
      headers: { "content-type": "text/plain", "X-Accepted-Terms": "1" },
      timeoutMs: 5,
    });
    await requestJson("POST", "/api/y", { body: null });
    await requestJson("POST", "/api/y", { headers: { "X-Other": "2" } });

    const sent = calls.map(({ init }) => ({
      body: init.body,
      type: new Headers(init.headers).get("content-type"),
      credentials: init.credentials,
    }));
    expect(sent).toEqual([
      { body: '{"a":1}', type: "application/json", credentials: "include" },
      { body: "null", type: "application/json", credentials: "include" },
      { body: undefined, type: null, credentials: "include" },
    ]);
    expect(new Headers(calls[0].init.headers).get("X-Accepted-Terms")).toBe("1");
    expect(new Headers(calls[2].init.headers).get("X-Other")).toBe("2");
  });

  it("rejects when the request cannot be made", async () => {
    installFetch({});
    await expect(requestJson("GET", "/api/auth/me")).rejects.toThrow("Failed to fetch");
  });

  it.each<[string, Response, string]>([
    ["the service's own sentence", jsonResponse({ error: "Job expired." }, 410), "Job expired."],
    ["the generic sentence for a JSON body without one", jsonResponse({ ok: false }, 404), "The file is not ready yet. Retry."],
    [
      "the generic sentence for a non-JSON body",
      new Response("<h1>502</h1>", { status: 502 }),
      "The file is not ready yet. Retry.",
    ],
  ])("rejects a failed file fetch with %s", async (_name, response, sentence) => {
    installFetch({ "GET /api/archive/result/1": () => response });
    await expect(saveServiceFile("/api/archive/result/1", "a.mp4")).rejects.toThrow(sentence);
  });

  it("hands a fetched file to the browser's download under the given name", async () => {
    installFetch({ "GET /api/archive/result/1": () => new Response(new Uint8Array([1, 2, 3])) });
    const created = vi.fn(() => "blob:test/1");
    const revoked = vi.fn();
    vi.stubGlobal("URL", Object.assign(URL, { createObjectURL: created, revokeObjectURL: revoked }));
    const clicks: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this);
    });

    expect(await saveServiceFile("/api/archive/result/1", "clip.mp4")).toBe("clip.mp4");
    expect(clicks).toHaveLength(1);
    expect(clicks[0].download).toBe("clip.mp4");
    expect(clicks[0].href).toBe("blob:test/1");
    expect(revoked).toHaveBeenCalledWith("blob:test/1");
  });

  it("posts a merge as one form with the reaction as a WebM file part", async () => {
    const calls = installFetch({ "POST /tfs/api/transform/merge": () => jsonResponse({ ok: true }) });
    const progress = vi.fn();
    const input = { ...mergeInput(5, progress), webcamName: "take.mp4" };
    expect(await submitReactionMerge(input)).toEqual({ status: 200, body: { ok: true } });

    const form = calls[0].init.body as FormData;
    expect([...form.keys()]).toEqual(["jobId", "layout", "commentary", "webcam"]);
    expect([form.get("jobId"), form.get("layout"), form.get("commentary")]).toEqual(["job-1", "pip", "Nice"]);
    const file = form.get("webcam") as File;
    expect([file.name, file.type]).toEqual(["take.mp4", "video/webm"]);
    expect(new Uint8Array(await file.arrayBuffer())).toEqual(input.webcam);
    expect(calls[0].init.credentials).toBe("include");
    expect(progress).not.toHaveBeenCalled();
  });

  it("rejects a merge answer that is not JSON", async () => {
    installFetch({ "POST /tfs/api/transform/merge": () => new Response("Bad gateway", { status: 502 }) });
    await expect(submitReactionMerge(mergeInput(3))).rejects.toThrow();
  });

  it("signs out at the service only", async () => {
    const calls = installFetch({ "POST /api/auth/logout": () => jsonResponse({ ok: true }) });
    await signOut();
    expect(calls.map((c) => c.url)).toEqual(["/api/auth/logout"]);
  });
});

describe("the calls of the command list", () => {
  it("hands the bridge the command's name and argument object, an empty one when it is left out", async () => {
    const calls = installBridge({ logout: () => null, saved_file_exists: () => true });
    await invokeCommand("logout");
    const exists: boolean = await invokeCommand("saved_file_exists", { path: "/home/u/Downloads/a.mp4" });
    expect(exists).toBe(true);
    expect(calls).toEqual([
      { command: "logout", args: {} },
      { command: "saved_file_exists", args: { path: "/home/u/Downloads/a.mp4" } },
    ]);
  });

  it("makes a wrong name or argument a type error", () => {
    // Never called: the build's type check reads these calls, and fails as soon as one of them is
    // no longer an error.
    const wrongCalls = () => [
      // @ts-expect-error: no command has this name
      invokeCommand("no_such_command", {}),
      // @ts-expect-error: an argument is missing
      invokeCommand("save_download", { path: "/api/files/1" }),
      // @ts-expect-error: an argument has the wrong type
      invokeCommand("save_text_file", { filename: "table.csv", text: 5 }),
      // @ts-expect-error: the command takes no such argument
      invokeCommand("reveal_item", { path: "/tmp/a.mp4", selected: true }),
      // @ts-expect-error: the argument object is left out where an argument is required
      invokeCommand("cancel_save"),
      // @ts-expect-error: the page never names the program that opens an address
      invokeCommand("open_url", { url: "https://example.com/", with: "firefox" }),
    ];
    expect(wrongCalls).toBeTypeOf("function");
  });
});
