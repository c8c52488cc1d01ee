import { useEffect, useState, type ComponentProps } from "react";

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

/** The frame once its chunk is in; until then the same empty busy page as at start. */
export function LoadedFrame(props: FrameProps) {
  const [module, setModule] = useState(loaded);
  useEffect(() => {
    if (module) return;
    let mounted = true;
    void loadFrame().then((loadedModule) => mounted && setModule(loadedModule));
    return () => {
      mounted = false;
    };
  }, [module]);
  if (!module) return <div className="login" aria-busy="true" />;
  return <module.Frame {...props} />;
}
