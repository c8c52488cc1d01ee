import { describe, expect, it } from "vitest";
import { shortcutScreen } from "./frameInput";

const ids = ["a", "b", "c", "d", "e", "f"];
const key = (key: string, mods: Partial<Record<"ctrlKey" | "altKey" | "shiftKey" | "metaKey", boolean>> = {}) => ({
  key,
  ctrlKey: true,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe("shortcutScreen", () => {
  it.each<[string, ReturnType<typeof key>, string | undefined]>([
    ["Ctrl+1 is the first screen", key("1"), "a"],
    ["Ctrl+6 is the sixth", key("6"), "f"],
    ["Ctrl+7 names no screen", key("7"), undefined],
    ["Ctrl+0 is zoom, not a screen", key("0"), undefined],
    ["a plain 2 is typing", key("2", { ctrlKey: false }), undefined],
    ["Ctrl+Alt+2 is not the shortcut", key("2", { altKey: true }), undefined],
    ["Ctrl+Shift+2 is not the shortcut", key("2", { shiftKey: true }), undefined],
    ["Ctrl+A is select-all", key("a"), undefined],
  ])("%s", (_case, event, screen) => {
    expect(shortcutScreen(event, ids)).toBe(screen);
  });
});
