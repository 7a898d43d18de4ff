"""Checks that every include of the project's own code points down the layers, never up.

The build already refuses an include of a target that is not linked; this names the rule itself,
so that linking a higher layer to make an include compile fails here with the file and line.
Usage: layers.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Each folder of code, by the prefix its headers are included with, and what it may include
# besides itself, the public headers (pelmora/...) and system headers.
GENERATOR_CORE = ["base", "numbers", "laws", "settings", "files", "formats", "run", "queries"]
ALLOWED = {
    "base": [],
    "numbers": ["base"],
    "laws": ["numbers", "base"],
    "settings": ["laws", "numbers", "base"],
    "files": ["base"],
    "formats": ["settings", "laws", "numbers", "files", "base"],
    "run": ["formats", "settings", "laws", "numbers", "files", "base"],
    "queries": ["laws", "numbers", "files", "base"],
    "window_run": GENERATOR_CORE,
    "signal_cleanup": ["files", "base"],
    "library": GENERATOR_CORE,
    "drawing": GENERATOR_CORE + ["window_run"],
    "raster": GENERATOR_CORE + ["window_run", "drawing"],
    "cli": GENERATOR_CORE + ["window_run", "drawing", "signal_cleanup"],
    "python": GENERATOR_CORE,
    "ui": GENERATOR_CORE + ["window_run", "drawing", "raster", "signal_cleanup"],
}
# Where each prefix's code lies, below the source root.
FOLDERS = {name: f"generator/{name}" for name in GENERATOR_CORE + ["window_run", "signal_cleanup"]}
FOLDERS.update({name: name for name in ["library", "drawing", "raster", "cli", "python", "ui"]})

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def check(root: pathlib.Path) -> list[str]:
    faults = []
    for layer, folder in FOLDERS.items():
        allowed = set(ALLOWED[layer]) | {layer, "pelmora"}
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                prefix = match.group(1).split("/")[0]
                if prefix in FOLDERS and prefix not in allowed:
                    faults.append(f"{path.relative_to(root)}:{number}: {layer} includes "
                                  f"{match.group(1)}, of the layer {prefix} above it")
                elif prefix in ("generator", "tests"):
                    faults.append(f"{path.relative_to(root)}:{number}: includes {match.group(1)}, "
                                  "which is no layer's header")
    return faults


def main() -> int:
    faults = check(pathlib.Path(sys.argv[1]))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
