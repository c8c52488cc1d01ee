import { useState } from "react";

/**
 * An error about what a form holds, given `now`, the error the form gives as it is ("" when it
 * is fine): once raised it shows while the form still gives that same error, and goes as soon as
 * the input that caused it is fixed, without waiting for the next try.
 */
export function useInputError(now: string) {
  const [raised, setRaised] = useState("");
  return {
    shown: raised !== "" && raised === now ? raised : "",
    raise: setRaised,
    clear: () => setRaised(""),
  };
}
