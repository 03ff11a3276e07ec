#!/usr/bin/env python3
"""Checks that every include between the source folders follows an arrow of ARCHITECTURE.md.

Usage: include_check.py SOURCE_ROOT. Prints each include that breaks the arrows, each folder
with sources that the table does not name, and each cycle in the table; exits 1 if there is any.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.MULTILINE)


def read_arrows(architecture_text):
    """The table of the fenced block marked `arrows`: folder -> the folders it may include."""
    block = re.search(r"^```arrows\n(.*?)^```", architecture_text, re.MULTILINE | re.DOTALL)
    if not block:
        raise ValueError("ARCHITECTURE.md has no ```arrows block")
    arrows = {}
    for line in block.group(1).splitlines():
        if not line.strip():
            continue
        folder, _, targets = line.partition(":")
        arrows[folder.strip()] = targets.split()
    return arrows


def reachable(arrows, folder):
    """Every folder that folder may include: its arrows, and theirs in turn."""
    seen, todo = set(), list(arrows.get(folder, []))
    while todo:
        target = todo.pop()
        if target not in seen:
            seen.add(target)
            todo.extend(arrows.get(target, []))
    return seen


def cycles(arrows):
    return sorted(folder for folder in arrows if folder in reachable(arrows, folder))


def source_files(root):
    """(top folder, path) of every source file below a folder of root, skipping builds."""
    for top in sorted(os.listdir(root)):
        top_path = os.path.join(root, top)
        if top.startswith(".") or top.startswith("build") or not os.path.isdir(top_path):
            continue
        for folder, subfolders, files in os.walk(top_path):
            subfolders[:] = [name for name in subfolders if not name.startswith(".")]
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield top, os.path.join(folder, name)


def problems(root):
    with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as architecture:
        arrows = read_arrows(architecture.read())
    found = [f"the arrows run in a circle through {folder}/" for folder in cycles(arrows)]
    folders = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}
    undeclared = set()
    for top, path in source_files(root):
        if top not in arrows:
            undeclared.add(top)
            continue
        allowed = {top} | reachable(arrows, top)
        if "*" in allowed:
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        for target in INCLUDE.findall(text):
            if target in folders and target not in allowed:
                relative = os.path.relpath(path, root)
                found.append(f"{relative} includes {target}/, which {top}/ may not reach")
    found += [f"{top}/ holds sources but has no line in the arrows of ARCHITECTURE.md"
              for top in sorted(undeclared)]
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: include_check.py SOURCE_ROOT")
    found = problems(sys.argv[1])
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
