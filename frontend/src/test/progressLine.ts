import { screen } from "@testing-library/react";

/**
 * The screen's progress line as drawn, with its seconds and figure: the one holding the polite
 * status that tells its stage (a queue row's line is only seen).
 */
export function progressLine(): HTMLElement {
  return screen.getByRole("status").closest<HTMLElement>(".progress")!;
}
