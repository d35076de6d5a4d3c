#!/usr/bin/env python3
"""The libraries a built program names in its NEEDED entries (readelf -d): each soname given
after --needed must be there, and no library whose name starts with one given after --absent
(those only its modules may load). Prints each fault; exits 1 if any.

    needed.py PROGRAM --needed SONAME... [--absent PREFIX...]
"""
import argparse
import re
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--needed", nargs="*", default=[])
    parser.add_argument("--absent", nargs="*", default=[])
    args = parser.parse_args()
    dump = subprocess.run(["readelf", "-d", args.program], capture_output=True, text=True)
    if dump.returncode != 0:
        print(dump.stderr.strip() or f"readelf failed on {args.program}")
        return 1
    names = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dump.stdout)
    faults = [f"{args.program} does not name {so} among its NEEDED entries" for so in args.needed if so not in names]
    faults += [f"{args.program} names {so}, which only a module may load" for so in names
               if any(so.startswith(prefix) for prefix in args.absent)]
    for f in faults:
        print(f)
    print(f"NEEDED: {', '.join(names)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
