#!/usr/bin/env python3
"""Prints which code folders include which, from the `#include "folder/..."` lines, and lists every
include that runs back up the layers (a lower folder reaching into a higher one). Exits 1 when
there is one.

The layers, lowest first: text, then service (and the stand-in service, which shares nothing but
the text rules), then files, then commands, then what sits on top (shell, tools). Tests and
benchmarks may include anything and are left out.

    python3 scripts/folder_arrows.py [--quiet]
"""
import pathlib
import re
import sys
from collections import Counter

ROOT = pathlib.Path(__file__).resolve().parent.parent
LAYER = {"text": 0, "service": 1, "devservice": 1, "files": 2, "commands": 3, "shell": 4, "tools": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative_path: str) -> str | None:
    parts = relative_path.split("/")
    # The text rules lived under service/ before they became a folder of their own.
    if parts[:2] == ["service", "text"]:
        return "text"
    return parts[0] if parts[0] in LAYER and len(parts) > 1 else None


def main() -> int:
    arrows: Counter[tuple[str, str]] = Counter()
    back_up: list[str] = []
    for source in sorted(ROOT.rglob("*")):
        if source.suffix not in {".h", ".hpp", ".cpp", ".cc"} or not source.is_file():
            continue
        relative = source.relative_to(ROOT).as_posix()
        origin = folder_of(relative)
        if origin is None:
            continue
        for number, line in enumerate(source.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(line)
            target = folder_of(match.group(1)) if match else None
            if target is None or target == origin:
                continue
            arrows[(origin, target)] += 1
            if LAYER[target] > LAYER[origin]:
                back_up.append(f"{relative}:{number}: {origin} -> {target} ({match.group(1)})")

    if "--quiet" not in sys.argv:
        for (origin, target), count in sorted(arrows.items()):
            print(f"{origin} -> {target}: {count}")
    print(f"includes running back up: {len(back_up)}")
    for entry in back_up:
        print(f"  {entry}")
    return 1 if back_up else 0


if __name__ == "__main__":
    sys.exit(main())
