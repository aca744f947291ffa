#!/usr/bin/env python3
"""Lists the includes that run up a floor in src/app, and checks that the
editing library stays free of Qt and of the platform.

    python3 scripts/app_floors.py [SOURCE_ROOT]

The folders of src/app stand on one another in this order, lowest first; a
folder includes from its own floor and the floors below only. Folders on one
floor (panels and inspectors) do not include each other. The tools/ folders
hold programs that make pictures from the whole program and are left out.

Exit status 1 when an include runs up a floor, when two folders include each
other, or when src/editing includes Qt, the platform or the app.
"""

import pathlib
import re
import sys

FLOORS = [
    ["kit"],
    ["session"],
    ["output"],
    ["panels", "inspectors"],
    ["editor"],
    ["guidance"],
    ["shell"],
]
FLOOR_OF = {folder: level for level, folder_list in enumerate(FLOORS) for folder in folder_list}
INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^">]+)[">]', re.MULTILINE)


def sources(folder):
    for path in sorted(folder.rglob("*")):
        if path.suffix in (".h", ".cpp") and "tools" not in path.relative_to(folder).parts:
            yield path


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    app = root / "src" / "app"
    faults = []
    pairs = set()
    for path in sources(app):
        own = path.relative_to(app).parts[0]
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            parts = target.split("/")
            if len(parts) < 3 or parts[0] != "app" or parts[1] == own:
                continue
            other = parts[1]
            pairs.add((own, other))
            if own not in FLOOR_OF or other not in FLOOR_OF:
                faults.append(f"{path.relative_to(root)}: {target} (a folder outside the floor order)")
            elif FLOOR_OF[other] >= FLOOR_OF[own]:
                faults.append(f"{path.relative_to(root)}: {target} (up from {own} to {other})")
    for own, other in sorted(pairs):
        if own < other and (other, own) in pairs:
            faults.append(f"src/app/{own} and src/app/{other} include each other")
    for path in sources(root / "src" / "editing"):
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if target.startswith(("Q", "app/", "platform/")):
                faults.append(f"{path.relative_to(root)}: {target} (the editing library holds core and std only)")
    print("floors, lowest first: " + " < ".join(", ".join(floor) for floor in FLOORS))
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the floor order")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
