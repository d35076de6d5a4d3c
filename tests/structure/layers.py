#!/usr/bin/env python3
"""The layers of src/ point one way:

    platform <- core <- catalogue <- circulation <- sources <- reports <- shell <- modules <- app

A file includes headers of its own folder and of earlier layers only. A target links only
libraries of earlier layers, and exactly those its code includes; a module (src/modules) links
none of ours, whose state would be a second copy inside it. Every outside library a target links
(a Qt module, a C library) is one its code includes, and every one its code includes it links
itself rather than through another target. The tools under tools/ are programs like app.

Reads the sources and the link lists of src/*/CMakeLists.txt and tools/*/CMakeLists.txt. Prints
each fault; exits 1 if any.

    layers.py [--qt-headers DIR] [ROOT]

DIR is Qt's header folder (the one holding QtCore/, QtWidgets/, ...): a <QClass> include belongs
to the module whose folder holds that name. Without it Qt's links are not checked.
"""
import argparse
import os
import re
import sys

LAYERS = ["platform", "core", "catalogue", "circulation", "sources", "reports", "shell", "modules", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
OURS = {"tsg_" + name: name for name in LAYERS}

# Outside C libraries: the link item and the includes that need it.
C_LIBRARIES = {
    "SQLite::SQLite3": re.compile(r"^sqlite3\.h$"),
    "PkgConfig::SODIUM": re.compile(r"^sodium(\.h|/)"),
    "Zint::Zint": re.compile(r"^zint\.h$"),
    "PkgConfig::GCRYPT": re.compile(r"^gcrypt\.h$"),
    "PkgConfig::FONTCONFIG": re.compile(r"^fontconfig/"),
    "PkgConfig::YAZ": re.compile(r"^yaz/"),
    "PkgConfig::FREEXL": re.compile(r"^freexl\.h$"),
    "PkgConfig::ORCUS": re.compile(r"^orcus/"),
    "${CMAKE_DL_LIBS}": re.compile(r"^dlfcn\.h$"),
}
# Words of a link list that are not libraries.
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "DEPENDS", "SOURCES"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def cmake_commands(text):
    """The commands of a CMake file as (name, [arguments]); comments and quotes understood."""
    commands, i, n = [], 0, len(text)
    name_re = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
    while i < n:
        c = text[i]
        if c == "#":
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        m = name_re.match(text, i)
        if not m:
            i += 1
            continue
        j = m.end()
        while j < n and text[j] in " \t":
            j += 1
        if j >= n or text[j] != "(":
            i = m.end()
            continue
        args, word, depth, j = [], "", 0, j + 1
        while j < n:
            c = text[j]
            if c == '"':
                end = j + 1
                while end < n and text[end] != '"':
                    end += 2 if text[end] == "\\" else 1
                word += text[j + 1:end]
                j = end + 1
                continue
            if c == "#" and not word:
                j = text.find("\n", j)
                j = n if j < 0 else j
                continue
            if c == "(":
                depth += 1
            elif c == ")":
                if depth == 0:
                    break
                depth -= 1
            if c.isspace():
                if word:
                    args.append(word)
                word = ""
            else:
                word += c
            j += 1
        if word:
            args.append(word)
        commands.append((m.group(0).lower(), args))
        i = j + 1
    return commands


class Target:
    def __init__(self, name, layer, files, cmake):
        self.name, self.layer, self.files, self.cmake = name, layer, files, cmake
        self.links = []


def sources_under(folder):
    out = []
    for d, _, fs in os.walk(folder):
        out += [os.path.join(d, f) for f in fs if f.endswith((".h", ".cpp", ".c", ".hpp"))]
    return sorted(out)


def targets_of(root):
    """The targets of src/ and tools/ with their layer, source files and link items."""
    targets = {}
    folders = [(os.path.join(root, "src", layer), layer) for layer in LAYERS]
    tools = os.path.join(root, "tools")
    if os.path.isdir(tools):
        folders += [(os.path.join(tools, d), "app") for d in sorted(os.listdir(tools))]
    for folder, layer in folders:
        cmake = os.path.join(folder, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            commands = cmake_commands(f.read())
        inside = 0  # a function's body declares nothing until it is called
        for name, args in commands:
            if name in ("function", "macro"):
                inside += 1
            elif name in ("endfunction", "endmacro"):
                inside -= 1
            elif inside:
                continue
            elif name == "tsg_subsystem" and args:
                t = Target("tsg_" + args[0], layer, sources_under(folder), cmake)
                if "DEPENDS" in args:
                    t.links += args[args.index("DEPENDS") + 1:]
                targets[t.name] = t
            elif name == "tsg_module" and args:
                part = None
                t = Target("tsg_" + args[0], layer, [], cmake)
                for a in args[1:]:
                    if a in ("SOURCES", "DEPENDS"):
                        part = a
                    elif part == "SOURCES":
                        t.files.append(os.path.join(folder, a))
                    elif part == "DEPENDS":
                        t.links.append(a)
                targets[t.name] = t
            elif name in ("add_executable", "add_library") and args and args[0] not in targets:
                if name == "add_library" and len(args) > 1 and args[1] in ("INTERFACE", "OBJECT"):
                    continue
                # A program: its sources are the folder's.
                targets[args[0]] = Target(args[0], layer, sources_under(folder), cmake)
            elif name == "target_link_libraries" and args and args[0] in targets:
                targets[args[0]].links += args[1:]
    return targets


def includes_of(files):
    """(file, line, quoted?, name) of every include of the files."""
    out = []
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            out.append((path, line, m.group(1) == '"', m.group(2)))
    return out


def qt_module_of(name, qt_headers, cache={}):
    """The Qt module (Qt6::X) whose header folder holds the include name, if any."""
    if name in cache:
        return cache[name]
    found = None
    if qt_headers and re.match(r"^Q[A-Za-z]+$", name):
        for folder in sorted(os.listdir(qt_headers)):
            if folder.startswith("Qt") and os.path.isfile(os.path.join(qt_headers, folder, name)):
                found = "Qt6::" + folder[2:]
                break
    cache[name] = found
    return found


def outside_of(includes, qt_headers):
    """The outside libraries whose headers the includes name."""
    needed = set()
    for _, _, quoted, name in includes:
        if quoted:
            continue
        for item, pattern in C_LIBRARIES.items():
            if pattern.search(name):
                needed.add(item)
        module = qt_module_of(name, qt_headers)
        if module:
            needed.add(module)
    return needed


def resolve(root, including, name):
    """Our file that a quoted include names, if any."""
    for base in (os.path.dirname(including), os.path.join(root, "src")):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return path
    return None


def reach(root, header, qt_headers, memo={}, busy=set()):
    """The outside libraries a header of ours includes, itself or through others of ours."""
    if header in memo:
        return memo[header]
    if header in busy:  # a circle; include_circles.py reports it
        return set()
    busy.add(header)
    includes = includes_of([header])
    out = outside_of(includes, qt_headers)
    for path, _, quoted, name in includes:
        other = resolve(root, path, name) if quoted else None
        if other:
            out |= reach(root, other, qt_headers)
    busy.discard(header)
    memo[header] = out
    return out


def check(root, qt_headers):
    faults = []
    rel = lambda p: os.path.relpath(p, root)

    # Includes point down the layers.
    for layer in LAYERS:
        for path, line, quoted, name in includes_of(sources_under(os.path.join(root, "src", layer))):
            top = name.split("/", 1)[0]
            if quoted and "/" in name and top in RANK and RANK[top] > RANK[layer]:
                faults.append(f"{rel(path)}:{line}: {layer} includes {name}, of the later layer {top}")

    for t in targets_of(root).values():
        where = rel(t.cmake)
        links = [l for l in t.links if l not in KEYWORDS]
        includes = includes_of(t.files)
        used_layers = {n.split("/", 1)[0] for _, _, q, n in includes if q and "/" in n}
        used_layers = {l for l in used_layers if l in RANK and l != t.layer}
        linked_layers = {OURS[l] for l in links if l in OURS}

        # Our libraries: only earlier layers, none at all from a module, and
        # exactly those the code includes.
        for l in sorted(linked_layers):
            if t.layer == "modules":
                faults.append(f"{where}: the module {t.name} links tsg_{l}; a module links none of ours")
            elif RANK[l] >= RANK[t.layer]:
                faults.append(f"{where}: {t.name} ({t.layer}) links tsg_{l}, which its layer may not")
        if t.layer != "modules":
            for l in sorted(used_layers - linked_layers):
                if RANK[l] < RANK[t.layer]:
                    faults.append(f"{where}: {t.name} includes {l}/ but does not link tsg_{l}")
            for l in sorted(linked_layers - used_layers):
                faults.append(f"{where}: {t.name} links tsg_{l}, which its code does not include")

        # Outside libraries: linked where the target's own code includes
        # them; linked only where its code, or a header of ours that it
        # includes, does.
        needed = outside_of(includes, qt_headers)
        reached = set()
        for path, _, quoted, name in includes:
            header = resolve(root, path, name) if quoted else None
            if header:
                reached |= reach(root, header, qt_headers)
        checked = set(C_LIBRARIES)
        if qt_headers:
            checked |= {"Qt6::" + d[2:] for d in os.listdir(qt_headers) if d.startswith("Qt")}
        linked = {l for l in links if l in checked}
        for item in sorted(needed - linked):
            faults.append(f"{where}: {t.name} includes headers of {item} but does not link it")
        for item in sorted(linked - needed - reached):
            faults.append(f"{where}: {t.name} links {item}, which its code does not include")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qt-headers")
    parser.add_argument("root", nargs="?", default=os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))))
    args = parser.parse_args()
    faults = check(args.root, args.qt_headers)
    for f in faults:
        print(f)
    print(f"{len(faults)} faults in the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
