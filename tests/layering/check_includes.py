#!/usr/bin/env python3
"""Checks that each folder of the program includes only the folders below it.

usage: check_includes.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Each folder and the folders it may include besides itself, lowest first.
MAY_INCLUDE = {
    "app": set(),
    "store": {"app"},
    "gui": {"app"},
    "widgets": set(),
    "print": {"app"},
    "receipts": {"app", "store", "print"},
    "desk": {"app", "store", "gui", "widgets", "print", "receipts"},
    "stats": {"app", "store", "gui", "widgets", "print", "receipts"},
    "program": {"app", "store", "gui", "widgets", "print", "receipts", "desk", "stats"},
    "admin": {"app", "store"},
    "testprint": {"app", "gui", "print", "receipts"},
    "bench": {"app", "store", "gui", "widgets", "print", "receipts", "desk", "stats"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/', re.MULTILINE)


def main(root: pathlib.Path) -> int:
    faults = []
    for folder, allowed in MAY_INCLUDE.items():
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in {".h", ".cpp"}:
                continue
            for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
                if included != folder and included not in allowed:
                    faults.append(f"{source.relative_to(root)} includes {included}/")
    for fault in faults:
        print(fault)
    print(f"{len(MAY_INCLUDE)} folders checked, {len(faults)} includes against the layering")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
