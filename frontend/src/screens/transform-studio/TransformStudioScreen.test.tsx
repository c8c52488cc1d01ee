// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TransformStudioScreen } from "./TransformStudioScreen";
import { FakeMediaStream, FakeRecorder, installMedia, removeMedia, type FakeDevices } from "../../test/fakeMedia";
import { fakeService, response } from "../../test/fakeService";
import { fakeSession } from "../../test/fakeSession";
import { progressLine } from "../../test/progressLine";

const NoCamera = "No camera found on this computer. Choose a reaction video instead.";
const AllowAccess = "Allow the camera and microphone, then try again.";
const withCamera = ["audioinput", "videoinput", "audiooutput"];

/**
 * A stand-in backend whose prepare answers with `jobIds` in turn and whose merge finishes at once;
 * `onChunk` sees each piece of the reaction as it is sent, counted from 1.
 */
function studioBackend(jobIds: unknown[], onChunk: (count: number) => void = () => undefined) {
  let chunks = 0;
  const service = fakeService(
    (_body, { path }) =>
      path === "/tfs/api/transform/prepare"
        ? response(200, { ok: true, jobId: jobIds.shift() })
        : response(200, { status: "merged", filename: "reaction merge.mp4" }),
    {
      studio_upload_begin: () => "up-1",
      studio_upload_chunk: () => {
        chunks += 1;
        onChunk(chunks);
        return null;
      },
      studio_merge: () => response(202, { ok: true }),
    },
  );
  service.saveInto("/home/demo/Downloads");
  return service;
}

function devicesWith(changes: Partial<FakeDevices>): FakeDevices {
  return { kinds: withCamera, open: async () => new FakeMediaStream(), ...changes };
}

/**
 * Renders the screen; `devices` stays live, so a test may change it afterwards. Timers are fake but
 * keep pace with real time, so a test can also jump over the countdown.
 */
function setup(devices: FakeDevices = devicesWith({}), verified = true) {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  const urls = installMedia(devices);
  const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
  const studioSession = fakeSession(verified);
  const view = render(<TransformStudioScreen session={studioSession} />);
  return { user, urls, session: studioSession, ...view };
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const fileField = () => screen.getByLabelText("Or choose a reaction video");

async function openCamera(user: ReturnType<typeof userEvent.setup>) {
  await user.click(button("Open camera and mic"));
  await screen.findByRole("button", { name: "Camera on" });
}

/** Presses Record reaction and lets the countdown run out, so the recorder starts. */
async function recordTake(user: ReturnType<typeof userEvent.setup>) {
  await user.click(button("Record reaction"));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(3000); // the countdown: 3, 2, 1
  });
}

async function prepare(user: ReturnType<typeof userEvent.setup>, link = "https://youtu.be/abc123") {
  await user.clear(screen.getByLabelText("Source video"));
  await user.type(screen.getByLabelText("Source video"), link);
  await user.click(button("Prepare source"));
  await waitFor(() => expect(button("Prepare source")).toBeEnabled());
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeMedia();
});

describe("TransformStudioScreen camera", () => {
  it("shows the camera button off for good when the computer lists no camera", async () => {
    setup(devicesWith({ kinds: ["audioinput"] }));
    expect(await screen.findByRole("button", { name: "No camera on this computer" })).toBeDisabled();
    expect(screen.queryByText(NoCamera)).toBeNull();
    expect(fileField()).toBeEnabled();
  });

  it.each([
    ["a refused permission", new DOMException("denied", "NotAllowedError"), withCamera, AllowAccess, false],
    ["a missing camera", new DOMException("none", "NotFoundError"), withCamera, NoCamera, true],
    ["another failure with no camera listed", new DOMException("busy", "AbortError"), ["audioinput"], NoCamera, true],
    ["another failure with a camera listed", new DOMException("busy", "NotReadableError"), withCamera, AllowAccess, false],
    ["a failure that is no media error", new TypeError("odd"), withCamera, AllowAccess, false],
  ])("explains %s", async (_case, failure, kindsAfter, sentence, gone) => {
    const devices: FakeDevices = { kinds: withCamera, open: () => Promise.reject(failure) };
    const { user } = setup(devices);
    devices.open = () => {
      devices.kinds = kindsAfter;
      return Promise.reject(failure);
    };
    await user.click(button("Open camera and mic"));
    expect(await screen.findByText(sentence)).toBeInTheDocument();
    if (gone) expect(button("No camera on this computer")).toBeDisabled();
    else expect(button("Open camera and mic")).toBeEnabled();
  });

  it("counts a device list that cannot be read after a failure as no camera", async () => {
    const devices: FakeDevices = { kinds: withCamera, open: () => Promise.reject(new DOMException("x", "AbortError")) };
    const { user } = setup(devices);
    await screen.findByRole("button", { name: "Open camera and mic" });
    devices.listingFails = true;
    await user.click(button("Open camera and mic"));
    expect(await screen.findByText(NoCamera)).toBeInTheDocument();
  });

  it("stops the camera and a running recording when the screen goes away", async () => {
    const stream = new FakeMediaStream();
    const { user, unmount } = setup(devicesWith({ open: async () => stream }));
    await openCamera(user);
    await recordTake(user);
    const recorder = FakeRecorder.made[0];
    const stopped = vi.spyOn(recorder, "stop");
    unmount();
    expect(stream.tracks.every((track) => track.stopped)).toBe(true);
    expect(stopped).toHaveBeenCalled();
  });
});

describe("TransformStudioScreen recording and picking", () => {
  it("records with the preferred WebM type and offers the take for preview", async () => {
    const { user, urls } = setup();
    await openCamera(user);
    await recordTake(user);
    expect(button("Recording…")).toBeDisabled();
    expect(progressLine()).toHaveTextContent(/Recording the reaction\. \d+s/);
    expect(progressLine()).toHaveTextContent("In progress");
    expect(FakeRecorder.made[0].options).toEqual({ mimeType: "video/webm;codecs=vp9,opus" });

    await user.click(button("Stop"));
    expect(screen.getByText("Reaction recorded. Merge when it looks right.")).toBeInTheDocument();
    const recorded = urls.createObjectURL.mock.calls[0][0];
    expect(recorded.type).toBe("video/webm;codecs=vp9,opus");
    expect(screen.getByLabelText("Reaction preview")).toHaveAttribute("src", "blob:preview-1");
    expect(button("Camera on")).toBeDisabled();
    expect(button("Record reaction")).toBeEnabled();
  });

  it("lets a recorder without WebM use its own default and takes the type it reports", async () => {
    const { user, urls } = setup();
    FakeRecorder.supported = ["video/mp4"];
    FakeRecorder.reportedType = "video/mp4";
    await openCamera(user);
    await recordTake(user);
    expect(FakeRecorder.made[0].options).toBeUndefined();
    await user.click(button("Stop"));
    expect(urls.createObjectURL.mock.calls[0][0].type).toBe("video/mp4");
  });

  it("never offers an empty recording for a merge, and the file picker stays open", async () => {
    studioBackend(["job-1"]);
    const { user, urls } = setup();
    await prepare(user);
    await openCamera(user);
    FakeRecorder.output = [];
    await recordTake(user);
    await user.click(button("Stop"));
    expect(
      screen.getByText("The recording came out empty on this computer. Choose a reaction video instead."),
    ).toBeInTheDocument();
    expect(urls.createObjectURL).not.toHaveBeenCalled();
    expect(button("Merge and save")).toBeDisabled();
    expect(fileField()).toBeEnabled();
  });

  it("replaces a recording with a chosen file and revokes the old preview", async () => {
    const { user, urls } = setup();
    await openCamera(user);
    await recordTake(user);
    await user.click(button("Stop"));
    await user.upload(fileField(), new File(["clip"], "clip.MP4", { type: "video/mp4" }));
    expect(urls.revokeObjectURL).toHaveBeenCalledWith("blob:preview-1");
    expect(screen.getByLabelText("Reaction preview")).toHaveAttribute("src", "blob:preview-2");
    expect(screen.getByText("Reaction video ready. Merge when it looks right.")).toBeInTheDocument();
  });
});

describe("TransformStudioScreen preparation and merge", () => {
  it("refuses a link that is neither TikTok nor YouTube without sending anything", async () => {
    const { calls } = studioBackend([]);
    const { user } = setup();
    await prepare(user, "https://vimeo.com/123");
    expect(screen.getByText("Paste a TikTok or YouTube link to use as the source video.")).toBeInTheDocument();
    expect(calls).toHaveLength(0);
  });

  it("shows the prepared job in the Ready pill and keeps it when a later preparation brings no job", async () => {
    const { calls } = studioBackend(["abcdef123456", undefined]);
    const { user } = setup();
    await prepare(user, "  https://youtu.be/abc123  ");
    expect(calls[0].args.body).toMatchObject({ videoUrl: "https://youtu.be/abc123", platform: "youtube" });
    expect(screen.getByText("Ready abcdef12")).toBeInTheDocument();
    expect(screen.getByText("The source video is ready. Record the reaction.")).toBeInTheDocument();

    await prepare(user);
    expect(screen.getByText("Prepare finished without a job. Retry.")).toBeInTheDocument();
    expect(screen.getByText("Ready abcdef12")).toBeInTheDocument();
    expect(screen.queryByText("The source video is ready. Record the reaction.")).toBeNull();
  });

  it("merges a chosen file with the trimmed commentary and shows where the file went", async () => {
    const { calls } = studioBackend(["job-77"]);
    const { user, session: studioSession } = setup();
    await prepare(user);
    await user.upload(fileField(), new File(["clip"], "clip.MP4", { type: "video/mp4" }));
    await user.selectOptions(screen.getByLabelText("Layout"), "Picture in picture");
    await user.type(screen.getByLabelText("Commentary, optional"), "   ");
    await user.click(button("Merge and save"));

    const saved = await screen.findByText("Saved on this computer. File: /home/demo/Downloads/reactionmerge.mp4");
    expect(saved).toHaveClass("banner", "ok");
    expect(calls.find((call) => call.command === "studio_merge")!.args).toMatchObject({
      jobId: "job-77",
      layout: "pip",
      commentary: "",
      webcamName: "reaction.mp4",
    });
    expect(button("Merge and save")).toBeEnabled();
    // Every run ends by re-reading the balance from the service.
    expect(studioSession.noteBalance).toHaveBeenLastCalledWith();

    // Picking another file moves the stage line on; the saved banner keeps its sentence.
    await user.upload(fileField(), new File(["next"], "next.mp4", { type: "video/mp4" }));
    expect(screen.getByText("Saved on this computer. File: /home/demo/Downloads/reactionmerge.mp4")).toHaveClass("banner", "ok");
  });

  it("keeps the prepare and merge buttons off for an unverified account", async () => {
    setup(devicesWith({}), false);
    expect(screen.getByText(/Verify the email or WhatsApp number/)).toBeInTheDocument();
    expect(button("Prepare source")).toBeDisabled();
    expect(button("Merge and save")).toBeDisabled();
  });

  it("stops the commentary at 500 characters", async () => {
    const { user } = setup();
    const field = screen.getByLabelText("Commentary, optional");
    await act(async () => {
      await user.click(field);
      await user.paste("x".repeat(600));
    });
    expect((field as HTMLTextAreaElement).value).toHaveLength(500);
  });
});

describe("TransformStudioScreen upload progress", () => {
  const Chunks = 5;

  it("changes only the progress line while the reaction's pieces go out", async () => {
    const seen: MutationRecord[] = [];
    const observer = new MutationObserver((records) => seen.push(...records));
    // From the second piece to the last, the figure moves three times (40%, 60%, 80%).
    let during: MutationRecord[] = [];
    studioBackend(["job-5"], (count) => {
      seen.push(...observer.takeRecords());
      if (count === 2) seen.length = 0;
      if (count === Chunks) during = [...seen];
    });
    const { user, container } = setup();
    await prepare(user);
    await user.upload(fileField(), new File([new Uint8Array(Chunks * 32 * 1024)], "take.webm", { type: "video/webm" }));
    observer.observe(container, { subtree: true, attributes: true, characterData: true, childList: true });
    await user.click(button("Merge and save"));
    await screen.findByText("Saved on this computer. File: /home/demo/Downloads/reactionmerge.mp4");
    observer.disconnect();

    const where = (record: MutationRecord) => (record.target instanceof Element ? record.target : record.target.parentElement);
    expect(during.filter((record) => where(record)?.closest(".progress"))).not.toHaveLength(0);
    const outside = during.filter((record) => !where(record)?.closest(".progress"));
    expect(outside.map((record) => `${record.type} ${record.attributeName ?? ""} on ${where(record)?.tagName}`)).toEqual([]);
  });
});

describe("TransformStudioScreen countdown, take and retake", () => {
  it("counts down over the live picture, then records in one-second pieces", async () => {
    const { user } = setup();
    await openCamera(user);
    await user.click(button("Record reaction"));
    expect(screen.getByRole("timer", { name: "Recording starts in" })).toHaveTextContent("3");
    expect(button("Stop")).toBeEnabled();
    expect(button("Record reaction")).toBeDisabled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(screen.getByRole("timer", { name: "Recording starts in" })).toHaveTextContent("1");
    expect(FakeRecorder.made).toHaveLength(0);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(FakeRecorder.made[0].timeslice).toBe(1000);
    expect(screen.queryByRole("timer", { name: "Recording starts in" })).toBeNull();
    expect(screen.getByRole("timer", { name: "Recording time" })).toHaveTextContent("0:00 · estimating time left");
    expect(progressLine()).toHaveTextContent("Recording the reaction.");
  });

  it.each([
    ["Stop", (user: ReturnType<typeof userEvent.setup>) => user.click(button("Stop"))],
    ["Escape", (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
  ])("cancels the countdown with %s and records nothing", async (_key, cancel) => {
    const { user } = setup();
    await openCamera(user);
    await user.click(button("Record reaction"));
    await cancel(user);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(5000);
    });
    expect(FakeRecorder.made).toHaveLength(0);
    expect(screen.queryByRole("timer")).toBeNull();
    expect(button("Record reaction")).toBeEnabled();
    expect(button("Stop")).toBeDisabled();
  });

  it("stops by itself at the size limit and keeps the take", async () => {
    const { user } = setup();
    await openCamera(user);
    await recordTake(user);
    FakeRecorder.recordedBytes = 79_691_776; // 95 % of the largest reaction the service takes
    await act(async () => {
      await vi.advanceTimersByTimeAsync(600);
    });
    expect(FakeRecorder.made[0].state).toBe("inactive");
    expect(screen.getByText("The recording stopped at the size limit. Merge it or record a shorter one.")).toBeInTheDocument();
    expect(screen.getByLabelText("Reaction preview")).toHaveAttribute("src", "blob:preview-1");
  });

  it("records again after a take: drops its preview address and counts down with the camera still on", async () => {
    const { user, urls } = setup();
    await openCamera(user);
    await recordTake(user);
    await user.click(button("Stop"));
    expect(screen.getByLabelText("Reaction preview")).toHaveAttribute("src", "blob:preview-1");
    await user.click(button("Record again"));
    expect(urls.revokeObjectURL).toHaveBeenCalledWith("blob:preview-1");
    expect(screen.queryByLabelText("Reaction preview")).toBeNull();
    expect(screen.getByRole("timer", { name: "Recording starts in" })).toHaveTextContent("3");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });
    expect(FakeRecorder.made).toHaveLength(2);
    expect(navigator.mediaDevices.getUserMedia).toHaveBeenCalledTimes(1);
  });

  it("offers no retake for a chosen file", async () => {
    const { user } = setup();
    await openCamera(user);
    await user.upload(fileField(), new File(["x"], "mine.webm", { type: "video/webm" }));
    expect(screen.queryByRole("button", { name: "Record again" })).toBeNull();
  });
});

describe("TransformStudioScreen devices, level and mirror", () => {
  const named = [
    { kind: "videoinput", deviceId: "cam-1", label: "Built-in camera" },
    { kind: "videoinput", deviceId: "cam-2", label: "USB camera" },
    { kind: "audioinput", deviceId: "mic-1", label: "Headset microphone" },
  ];

  it("opens any camera and microphone first, then the chosen devices at once", async () => {
    const { user } = setup(devicesWith({ named }));
    await openCamera(user);
    const getUserMedia = vi.mocked(navigator.mediaDevices.getUserMedia);
    expect(getUserMedia).toHaveBeenLastCalledWith({ video: true, audio: true });
    await user.selectOptions(await screen.findByLabelText("Camera"), "USB camera");
    await waitFor(() => expect(getUserMedia).toHaveBeenLastCalledWith({ video: { deviceId: { exact: "cam-2" } }, audio: true }));
    await user.selectOptions(screen.getByLabelText("Microphone"), "Headset microphone");
    await waitFor(() =>
      expect(getUserMedia).toHaveBeenLastCalledWith({
        video: { deviceId: { exact: "cam-2" } },
        audio: { deviceId: { exact: "mic-1" } },
      }),
    );
    expect(button("Camera on")).toBeDisabled();
  });

  it("shows the microphone level beside the picture once the camera is on", async () => {
    const { user } = setup();
    expect(screen.queryByRole("meter", { name: "Microphone level" })).toBeNull();
    await openCamera(user);
    expect(screen.getByRole("meter", { name: "Microphone level" })).toHaveAttribute("aria-valuenow", "0");
  });

  it("mirrors only the live picture, on by default", async () => {
    const { user, container } = setup();
    await openCamera(user);
    const live = container.querySelector("video")!;
    expect(screen.getByLabelText("Mirror preview")).toBeChecked();
    expect(live).toHaveClass("mirrored");
    await user.click(screen.getByLabelText("Mirror preview"));
    expect(live).not.toHaveClass("mirrored");
  });
});
