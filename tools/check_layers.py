#!/usr/bin/env python3
"""Checks that the libraries under src/ are layered as src/CMakeLists.txt declares.

Reads the pvx_library(<name> <folder> [SUBFOLDERS ...] LINKS ...) calls and fails when
- a library links one of ours declared after it (links go only downward);
- a folder inside another library's folder is neither part of that library nor a
  library that builds on it;
- a source file lies in a folder that belongs to no library;
- a file includes a header of a library that its own library does not link.

Usage: check_layers.py [ROOT]   (ROOT holds src/; default: this checkout)
Exit 0 when the tree holds the rule, 1 with one line per violation otherwise.
"""
import os
import re
import sys


def parse_libraries(cmake_text):
    libs = []  # (name, folders, links) in declaration order
    for m in re.finditer(r'pvx_library\(([^)]*)\)', re.sub(r'#[^\n]*', '', cmake_text)):
        words = m.group(1).split()
        name, folder, rest = words[0], words[1], words[2:]
        folders, links, mode = [folder], [], None
        for w in rest:
            if w in ('SUBFOLDERS', 'LINKS'):
                mode = w
            elif mode == 'SUBFOLDERS':
                folders.append(folder + '/' + w)
            elif mode == 'LINKS':
                links.append(w)
        libs.append((name, folders, links))
    return libs


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..'))
    src = os.path.join(root, 'src')
    with open(os.path.join(src, 'CMakeLists.txt'), encoding='utf-8') as f:
        libs = parse_libraries(f.read())
    problems = []
    order = {name: i for i, (name, _, _) in enumerate(libs)}
    owner = {}
    for name, folders, _ in libs:
        for folder in folders:
            owner[folder] = name

    # Links: only to libraries declared earlier; the closure is what a library may use.
    reach = {}
    for name, _, links in libs:
        allowed = {name}
        for link in links:
            if link not in order:
                continue  # a system or Qt target
            if order[link] >= order[name]:
                problems.append(f'upward link: {name} links {link}, declared after it')
                continue
            allowed |= reach.get(link, {link})
        reach[name] = allowed

    # Nesting: a library folder inside another's belongs to it or builds on it.
    for folder, name in owner.items():
        parent = os.path.dirname(folder)
        while parent and parent not in owner:
            parent = os.path.dirname(parent)
        if parent and owner[parent] != name and owner[parent] not in reach[name]:
            problems.append(f'folder src/{folder} ({name}) does not build on its parent '
                            f'src/{parent} ({owner[parent]})')

    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for dirpath, _, files in os.walk(src):
        rel_dir = os.path.relpath(dirpath, src).replace(os.sep, '/')
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp')):
                continue
            rel = f'{rel_dir}/{file}'
            lib = owner.get(rel_dir)
            if lib is None:
                problems.append(f'src/{rel} lies in a folder of no library')
                continue
            with open(os.path.join(dirpath, file), encoding='utf-8', errors='replace') as f:
                text = f.read()
            for header in include.findall(text):
                target = os.path.join(src, header)
                if not os.path.isfile(target):
                    continue  # a header of the folder itself or of a dependency
                target_lib = owner.get(os.path.dirname(header))
                if target_lib is None:
                    problems.append(f'src/{rel} includes {header} of no library')
                elif target_lib not in reach[lib]:
                    problems.append(f'upward include: src/{rel} ({lib}) includes {header} '
                                    f'({target_lib}), which {lib} does not link')
    for p in problems:
        print(p)
    if problems:
        print(f'layering check: {len(problems)} violation(s)')
        return 1
    print(f'layering check: {len(libs)} libraries hold the rule')
    return 0


if __name__ == '__main__':
    sys.exit(main())
