import { useEffect, useState, type ComponentProps } from "react";
import { Banner } from "./components";

// The side bar and the six screens are a chunk of their own: the page parses and runs only the
// sign-in page before its load event, and the chunk comes in while sign-in shows.
type FrameModule = typeof import("./frame");
type FrameProps = ComponentProps<FrameModule["Frame"]>;

let loaded: FrameModule | undefined;
let loading: Promise<FrameModule> | undefined;

/** Loads the frame's chunk once; after a failed load the next call tries again. */
export function loadFrame(): Promise<FrameModule> {
  loading ??= import("./frame").then(
    (module) => (loaded = module),
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}

/**
 * Starts loading the frame once the page has loaded and drawn, so the chunk never holds up the page's
 * load event or the sign-in page's first picture.
 */
export function preloadFrame(): void {
  const start = () => requestAnimationFrame(() => setTimeout(() => void loadFrame().catch(() => {}), 0));
  if (document.readyState === "complete") start();
  else window.addEventListener("load", start, { once: true });
}

const FrameNotLoaded = "The screens could not be loaded.";

export type FrameChunk = { state: "loading" } | { state: "failed"; retry(): void } | { state: "ready"; module: FrameModule };

/**
 * The frame's chunk while `wanted`: loading, failed (with a way to try again) or ready. A failed
 * load is never waited on for ever: it says so, and the user chooses when to try again.
 */
export function useFrameChunk(wanted: boolean): FrameChunk {
  const [module, setModule] = useState(loaded);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    if (!wanted || module) return;
    let mounted = true;
    loadFrame().then(
      (loadedModule) => mounted && setModule(loadedModule),
      () => mounted && setFailed(true),
    );
    return () => {
      mounted = false;
    };
  }, [wanted, module, attempt]);
  if (module) return { state: "ready", module };
  if (failed)
    return {
      state: "failed",
      retry: () => {
        setFailed(false);
        setAttempt((count) => count + 1);
      },
    };
  return { state: "loading" };
}

/** The frame once its chunk is in; until then the same empty busy page as at start. */
export function LoadedFrame({ chunk, ...props }: FrameProps & { chunk: FrameChunk }) {
  if (chunk.state === "loading") return <div className="login" aria-busy="true" />;
  if (chunk.state === "failed") {
    return (
      <div className="login">
        <Banner kind="error">
          {FrameNotLoaded}
          <button type="button" className="ghost banner-action" onClick={chunk.retry}>
            Try again
          </button>
        </Banner>
      </div>
    );
  }
  return <chunk.module.Frame {...props} />;
}
