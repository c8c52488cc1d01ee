import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";

/**
 * The element that scrolls the screens: the main area when it scrolls on its own (the side bar
 * then stays in view), else the page, as in the one-column layout of a narrow window.
 */
function scrollerOf(main: HTMLElement): Element {
  const overflow = getComputedStyle(main).overflowY;
  return overflow === "auto" || overflow === "scroll" ? main : (document.scrollingElement ?? document.documentElement);
}

/**
 * Where each screen was left: a screen shown again opens where it was scrolled, one shown for the
 * first time at its top, and on every switch the keyboard focus goes to the shown screen's heading
 * (also when the frame first shows), so that the next Tab leads into that screen and a screen
 * reader says which one is open. `leave` must be called before the current screen changes: once
 * the next screen is laid out, the old position may already have been cut to the new height.
 */
export function useScreenPlace<Id extends string>(
  main: RefObject<HTMLElement | null>,
  heading: RefObject<HTMLElement | null>,
  current: Id,
) {
  const positions = useRef(new Map<Id, number>());
  const leave = useCallback(() => {
    if (main.current) positions.current.set(current, scrollerOf(main.current).scrollTop);
  }, [main, current]);

  useLayoutEffect(() => {
    if (!main.current) return;
    const scroller = scrollerOf(main.current);
    const kept = positions.current.get(current);
    if (scroller === main.current) scroller.scrollTop = kept ?? 0;
    else {
      // The page scrolls: a new screen starts with the main area's top in view, never above it.
      const mainTop = main.current.getBoundingClientRect().top + scroller.scrollTop;
      scroller.scrollTop = kept ?? Math.min(scroller.scrollTop, mainTop);
    }
  }, [main, current]);

  useEffect(() => {
    heading.current?.focus({ preventScroll: true });
  }, [heading, current]);

  return leave;
}
