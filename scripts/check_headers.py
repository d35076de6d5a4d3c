#!/usr/bin/env python3
"""Compiles every header under src/ on its own (-fsyntax-only), with the flags
of its library from the build's compile_commands.json and without any forced
or precompiled header, so that a header that leans on what its includers
included before it fails here. Prints each failure; exits 1 if any.

    scripts/check_headers.py [--build DIR] [--jobs N] [HEADER...]
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Options that take the next argument and are dropped with it: outputs,
# dependency files and the forced (or precompiled) headers.
DROP_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ", "-include", "-include-pch", "-imacros"}
DROP = {"-c", "-MD", "-MMD", "-Winvalid-pch", "-fpch-preprocess"}


def flags_of(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    if os.path.basename(args[0]).startswith("ccache"):
        args = args[1:]
    compiler, out, rest = args[0], [], iter(args[1:])
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    for a in rest:
        if a in DROP_WITH_VALUE:
            next(rest, None)
        elif a == "-Xclang":
            # -Xclang -include-pch -Xclang file, and the like
            value = next(rest, "")
            if value in ("-include-pch", "-include"):
                next(rest, None)
                next(rest, None)
            else:
                out += [a, value]
        elif a in DROP or a.startswith(("-include", "-MF", "-O", "-g")):
            # optimisation and debug information change nothing a syntax
            # check sees, and cost a fifth of its time
            pass
        elif os.path.normpath(os.path.join(entry["directory"], a)) == source:
            pass
        else:
            out.append(a)
    return compiler, out


def commands_by_folder(build):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    src = os.path.join(ROOT, "src")
    folders = {}
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if path.startswith(src + os.sep) and path.endswith(".cpp") and "_autogen" not in path:
            folders.setdefault(os.path.dirname(path), (e["directory"], flags_of(e)))
    return folders


def command_for(header, folders):
    """The flags of a source in the header's folder, else in the nearest
    folder above it, else below it (a folder of headers only)."""
    folder = os.path.dirname(header)
    while len(folder) > len(ROOT):
        if folder in folders:
            return folders[folder]
        folder = os.path.dirname(folder)
    below = sorted(f for f in folders if f.startswith(os.path.dirname(header) + os.sep))
    return folders[below[0]] if below else None


def check(header, found):
    if found is None:
        return header, "no compile command of its library in compile_commands.json"
    directory, (compiler, flags) = found
    run = subprocess.run(
        [compiler] + flags + ["-fsyntax-only", "-x", "c++", "-"],
        input=f'#include "{header}"\n', cwd=directory, capture_output=True, text=True)
    return header, (run.stdout + run.stderr if run.returncode else None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.environ.get("TSG_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("TSG_JOBS", os.cpu_count() or 2)))
    parser.add_argument("headers", nargs="*")
    o = parser.parse_args()
    folders = commands_by_folder(o.build)
    headers = [os.path.abspath(h) for h in o.headers] or sorted(
        os.path.join(d, n) for d, _, names in os.walk(os.path.join(ROOT, "src"))
        for n in names if n.endswith((".h", ".hpp")))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, o.jobs)) as pool:
        for header, error in pool.map(lambda h: check(h, command_for(h, folders)), headers):
            if error:
                failed += 1
                print(f"{os.path.relpath(header, ROOT)} does not compile on its own:\n{error}", flush=True)
    print(f"{len(headers) - failed} of {len(headers)} headers compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
