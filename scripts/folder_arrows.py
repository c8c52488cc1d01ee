#!/usr/bin/env python3
"""Prints which code folders include which, from the `#include "folder/..."` lines, and lists every
include the layers forbid. Exits 1 when there is one.

The layers, lowest first: text, then service, then files, then commands, then what sits on top
(shell, tools); a folder includes only folders of its own layer or below. The stand-in service
stands beside the program: it uses only the text rules, and nothing of the program includes it.
Tests and benchmarks may include anything and are left out.

    python3 scripts/folder_arrows.py [--quiet] [TREE]

TREE is the source tree to read, this one unless given.
"""
import pathlib
import re
import sys
from collections import Counter

LAYER = {"text": 0, "service": 1, "files": 2, "commands": 3, "shell": 4, "tools": 4}
# Folders outside the layers, each with the only folders it may include.
APART = {"devservice": {"text"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative_path: str) -> str | None:
    parts = relative_path.split("/")
    known = parts[0] in LAYER or parts[0] in APART
    return parts[0] if known and len(parts) > 1 else None


def allowed(origin: str, target: str) -> bool:
    if origin in APART:
        return target in APART[origin]
    if target in APART:
        return False
    return LAYER[target] <= LAYER[origin]


def main(args: list[str]) -> int:
    trees = [arg for arg in args if not arg.startswith("--")]
    root = pathlib.Path(trees[0]) if trees else pathlib.Path(__file__).resolve().parent.parent
    arrows: Counter[tuple[str, str]] = Counter()
    forbidden: list[str] = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in {".h", ".hpp", ".cpp", ".cc"} or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        origin = folder_of(relative)
        if origin is None:
            continue
        for number, line in enumerate(source.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(line)
            target = folder_of(match.group(1)) if match else None
            if target is None or target == origin:
                continue
            arrows[(origin, target)] += 1
            if not allowed(origin, target):
                forbidden.append(f"{relative}:{number}: {origin} -> {target} ({match.group(1)})")

    if "--quiet" not in args:
        for (origin, target), count in sorted(arrows.items()):
            print(f"{origin} -> {target}: {count}")
    print(f"includes the layers forbid: {len(forbidden)}")
    for entry in forbidden:
        print(f"  {entry}")
    return 1 if forbidden else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
