import type { KeyboardEvent } from "react";

/** Enter in a field runs the screen's action; an Enter that confirms an input-method word does not. */
export function onEnter(action: () => void) {
  return (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    action();
  };
}
