#!/usr/bin/env python3
"""Checks that every class with signals (Q_OBJECT) declared in a shared library's
headers carries the library's CTPRINT_<NAME>_API mark: on Windows a program that connects to a
signal of an unmarked class finds no such signal, and the connection silently does nothing.

usage: check_signal_exports.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Each library's folders (their own files, not their modules' subfolders) and its mark.
LIBRARIES = {
    "CTPRINT_CORE_API": ["platform", "core", "exitcheck", "store"],
    "CTPRINT_DESK_API": ["gui", "widgets", "print", "receipts", "desk", "stats", "gate"],
}
CLASS = re.compile(r"^(?:class|struct)\s+(\w+\s+)?(\w+)\b[^;{]*\{", re.MULTILINE)
META = re.compile(r"^\s*Q_OBJECT\b", re.MULTILINE)


def faults_of(header: pathlib.Path, mark: str) -> list[str]:
    text = header.read_text(encoding="utf-8")
    starts = list(CLASS.finditer(text))
    faults = []
    for index, match in enumerate(starts):
        end = starts[index + 1].start() if index + 1 < len(starts) else len(text)
        if META.search(text, match.end(), end) and (match.group(1) or "").strip() != mark:
            faults.append(f"{header}: class {match.group(2)} has signals but not {mark}")
    return faults


def main(root: str) -> int:
    faults = []
    for mark, folders in LIBRARIES.items():
        for folder in folders:
            for header in sorted((pathlib.Path(root) / folder).glob("*.h")):
                faults += faults_of(header, mark)
    print("\n".join(faults) if faults else "every class with signals carries its library's mark")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
