#!/usr/bin/env python3
"""Checks that each folder of the program includes only the folders below it, that only the
benchmark and the tests include a module's folder, and that only platform/ includes the system's
implementations of its interfaces.

usage: check_includes.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Each folder and the folders it may include besides itself, lowest first.
MAY_INCLUDE = {
    "platform": set(),
    "core": set(),
    "store": {"core"},
    "gui": {"core"},
    "widgets": set(),
    "print": {"core"},
    "exitcheck": {"core", "store"},
    "receipts": {"core", "store", "print"},
    "desk": {"core", "store", "exitcheck", "gui", "widgets", "print", "receipts"},
    "stats": {"core", "store", "exitcheck", "gui", "widgets", "print", "receipts"},
    "gate": {"core", "store", "exitcheck", "gui", "widgets"},
    "program": {"core", "store", "exitcheck", "gui", "widgets", "print", "receipts", "desk", "stats"},
    "gateprogram": {"core", "store", "exitcheck", "gui", "widgets", "gate"},
    "admin": {"core", "store", "exitcheck"},
    "testprint": {"core", "gui", "print", "receipts"},
    "bench": {"core", "store", "exitcheck", "gui", "widgets", "print", "receipts", "desk", "stats", "gate"},
}
# The modules, loaded at run time: each may include its own folder and what its parent may.
MODULES = {"store/sqlcipher", "store/postgres", "print/cups", "print/spooler"}
# Folders that may include a module's folder: they link the modules to measure or test them.
MODULE_USERS = {"bench", "tests"}
# The system's calls behind small interfaces, which every folder may include.
BASE = "platform"
# The system's implementations of those interfaces: platform/ alone includes them, so that no caller
# depends on one system.
IMPLEMENTATIONS = {"platform/posix", "platform/windows"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_/]+)/[^/"]+"', re.MULTILINE)


def faults_of(root: pathlib.Path, source: pathlib.Path) -> list[str]:
    folder = source.parent.relative_to(root).as_posix()
    top = folder.split("/")[0]
    faults = []
    for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
        name = f"{source.relative_to(root)} includes {included}/"
        if included in MODULES and included != folder and top not in MODULE_USERS:
            faults.append(f"{name}, a module's folder")
        elif included in IMPLEMENTATIONS and top != BASE:
            faults.append(f"{name}, a system's implementation")
        elif top in MAY_INCLUDE and included.split("/")[0] not in MAY_INCLUDE[top] | {top, BASE}:
            faults.append(name)
    return faults


def main(root: pathlib.Path) -> int:
    faults = []
    folders = set()
    for top in sorted(MAY_INCLUDE.keys() | MODULE_USERS):
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in {".h", ".cpp"}:
                continue
            folder = source.parent.relative_to(root).as_posix()
            folders.add(folder)
            if top in MAY_INCLUDE and folder != top and folder not in MODULES | IMPLEMENTATIONS:
                faults.append(f"{folder}/ is neither a folder of the layering, a module nor a system's "
                              "implementation")
            faults.extend(faults_of(root, source))
    for fault in sorted(set(faults)):
        print(fault)
    print(f"{len(folders)} folders checked, {len(set(faults))} includes against the layering")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
