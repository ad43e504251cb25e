#!/usr/bin/env python3
"""Checks that the libraries under src/ are layered as src/CMakeLists.txt declares.

The rule in one sentence: a core library never links Qt Widgets or a desktop library,
and every library links only those declared before it.

Reads the pvx_library(<name> <half>/<name> [PROGRAM] [SUBFOLDERS ...] LINKS ...) calls
and fails when
- a library does not lie in src/core/<name> or src/desktop/<name>;
- a core library links Qt Widgets (or a Qt module built on it) or a desktop library;
- a library links one of ours declared after it (links go only downward);
- a folder under src/ is neither a library, nor a subfolder declared as part of one,
  nor one of the two halves;
- a file includes a header of a library that its own library does not link.

Includes are written relative to a half ("db/DbSqlite.h" is src/core/db/DbSqlite.h).

Usage: check_layers.py [ROOT]   (ROOT holds src/; default: this checkout)
Exit 0 when the tree holds the rule, 1 with one line per violation otherwise.
"""
import os
import re
import sys

HALVES = ('core', 'desktop')
# Qt modules that are Qt Widgets or built on it: never in the collection service.
WIDGET_MODULES = re.compile(r'^Qt6::(\w*Widgets|PrintSupport)$')


def parse_libraries(cmake_text):
    libs = []  # (name, folders, links) in declaration order
    for m in re.finditer(r'pvx_library\(([^)]*)\)', re.sub(r'#[^\n]*', '', cmake_text)):
        words = m.group(1).split()
        name, folder, rest = words[0], words[1], words[2:]
        folders, links, mode = [folder], [], None
        for w in rest:
            if w in ('SUBFOLDERS', 'LINKS'):
                mode = w
            elif w == 'PROGRAM':
                continue
            elif mode == 'SUBFOLDERS':
                folders.append(folder + '/' + w)
            elif mode == 'LINKS':
                links.append(w)
        libs.append((name, folders, links))
    return libs


def half_of(folder):
    return folder.split('/')[0]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..'))
    src = os.path.join(root, 'src')
    with open(os.path.join(src, 'CMakeLists.txt'), encoding='utf-8') as f:
        libs = parse_libraries(f.read())
    problems = []
    order = {name: i for i, (name, _, _) in enumerate(libs)}
    half = {name: half_of(folders[0]) for name, folders, _ in libs}
    owner = {}
    for name, folders, _ in libs:
        if folders[0] not in (f'{h}/{name}' for h in HALVES):
            problems.append(f'library {name} lies in src/{folders[0]}: a library lies in '
                            f'src/core/{name} or src/desktop/{name}')
        for folder in folders:
            owner[folder] = name

    # Links: only to libraries declared earlier; the closure is what a library may use.
    reach = {}
    for name, _, links in libs:
        allowed = {name}
        for link in links:
            if half[name] == 'core' and WIDGET_MODULES.match(link):
                problems.append(f'core library {name} links {link}')
            if link not in order:
                continue  # a system or Qt target
            if half[name] == 'core' and half[link] != 'core':
                problems.append(f'core library {name} links desktop library {link}')
            if order[link] >= order[name]:
                problems.append(f'upward link: {name} links {link}, declared after it')
                continue
            allowed |= reach.get(link, {link})
        reach[name] = allowed

    # Folders: each one a half, a library or a declared part of one.
    for dirpath, dirnames, _ in os.walk(src):
        dirnames.sort()
        rel_dir = os.path.relpath(dirpath, src).replace(os.sep, '/')
        if rel_dir == '.' or rel_dir in HALVES:
            continue
        if rel_dir not in owner:
            problems.append(f'folder src/{rel_dir} is not a library or part of one')
            dirnames[:] = []  # its subfolders are no better

    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for dirpath, _, files in os.walk(src):
        rel_dir = os.path.relpath(dirpath, src).replace(os.sep, '/')
        lib = owner.get(rel_dir)
        if lib is None:
            continue  # reported above
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp')):
                continue
            rel = f'{rel_dir}/{file}'
            with open(os.path.join(dirpath, file), encoding='utf-8', errors='replace') as f:
                text = f.read()
            for header in include.findall(text):
                if os.path.isfile(os.path.join(dirpath, header)) and '/' not in header:
                    continue  # a header beside the file
                found = [h for h in HALVES if os.path.isfile(os.path.join(src, h, header))]
                if not found:
                    continue  # a generated file or a header of a dependency
                target_lib = owner.get(f'{found[0]}/{os.path.dirname(header)}')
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
