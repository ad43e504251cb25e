#!/usr/bin/env python3
"""Writes route_image.bin and route_image.txt (estimate) for the route the
route-image test builds: written from the collector's page rules alone."""
import struct, pathlib

# (name, db key, branch id, [(point id, name, [(setup byte, bits, group), ...])])
ROUTE_NAME = "Line 1/Pumps"
MACHINES = [
    ("\u010cerpadlo/motor \u017e", 0x1234ABCD, 10, [
        (100 + i, f"Bod {i}", [(0, 1, 0), (0, 2, 0)] if i % 2 == 0 else [(3, 1, 4), (4, 2, 3)])
        for i in range(7)]),
    ("Ventil\u00e1tor", 0x1234ABCD, 20, [
        (200, "Lo\u017eisko", [(2, 1, 2), (2, 2, 2), (5, 1, 3), (6, 4, 5)]),
        (201, "Teplota", [(7, 1, 7)]),
    ]),
]
PLAIN = dict(zip("ÁÉĚÍÚŮÝáéěíúůýČčŘřŠšŽž", "AEEIUUYaeeiuuyCcRrSszz"))
GROUP_BYTES = {0: 160, 1: 160, 2: 4224, 3: 4288, 4: 4224, 5: 96}


def text(s, size):
    out = bytearray()
    for ch in s:
        c = ord(ch)
        if 32 <= c <= 46 or 48 <= c <= 128:
            out.append(c)
        elif ch == "/":
            out += b" / "
        else:
            out += PLAIN.get(ch, "_").encode()
    return bytes(out[: size - 1]).ljust(size, b"\0")


entries = []
def add(kind, obj):
    if len(entries) % 16 == 0:
        entries.append((0, None))
    entries.append((kind, obj))

add(1, None)
for m in MACHINES:
    add(2, m); add(3, m)
    for p in sorted(m[3]):
        add(4, (m, p)); add(5, (m, p))

n = len(entries)
image = bytearray(((n - 1) // 16 + 1) * 512)
types = {1: 0x78, 2: 0x88, 3: 0xC8, 4: 0x89, 5: 0xC9}
def s16(v): return struct.pack(">h", v)
estimate = 0
page = 0
for i, (kind, obj) in enumerate(entries):
    r = bytearray(32)
    if kind == 0:
        r[0:4] = struct.pack(">I", page); page += 1
        slots = min(n - i, 16)
        r[6] = slots
        for s in range(1, slots):
            r[6 + s] = types[entries[i + s][0]]
        r[24:32] = b"VODARIDI"
    elif kind == 1:
        r[0] = 1
        r[2:32] = text(ROUTE_NAME, 30)
    elif kind in (2, 3):
        mi = [j for j, e in enumerate(entries) if e == (2, obj)][0]
        if kind == 2:
            machines = [j for j, e in enumerate(entries) if e[0] == 2]
            k = machines.index(i)
            r[4:6] = s16(machines[k - 1] - i if k > 0 else 0)
            r[6:8] = s16(machines[k + 1] - i if k + 1 < len(machines) else 0)
            r[8:12] = struct.pack(">I", obj[1])
            r[12:16] = struct.pack(">I", obj[2])
            r[16:32] = text(obj[0], 48)[:16]
        else:
            r[0:32] = text(obj[0], 48)[16:48]
    elif kind == 4:
        m, p = obj
        mi = [j for j, e in enumerate(entries) if e == (2, m)][0]
        pts = [j for j, e in enumerate(entries) if e[0] == 4 and e[1][0] is m]
        k = pts.index(i)
        r[0] = 1
        r[2:4] = s16(mi - i)
        r[4:6] = s16(pts[k - 1] - i if k > 0 else 0)
        r[6:8] = s16(pts[k + 1] - i if k + 1 < len(pts) else 0)
        r[8:12] = struct.pack(">I", p[0])
        r[16:32] = text(p[1], 16)
    elif kind == 5:
        groups = set()
        for byte, bits, group in obj[1][2]:
            r[byte] |= bits
            groups.add(group)
        estimate += sum(GROUP_BYTES.get(g, 0) for g in groups)
    image[32 * i: 32 * i + 32] = r
estimate += 32 * ((estimate // 32) // 15)

here = pathlib.Path(__file__).parent
(here / "route_image.bin").write_bytes(bytes(image))
(here / "route_image.txt").write_text(f"{estimate}\n")
