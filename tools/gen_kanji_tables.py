#!/usr/bin/env python3
"""Writes the character mapping tables of the code converter.

Sources, all from Debian's own packages:
  - glibc's iconv converters CP932 (JIS X 0208 in its Windows form, the NEC
    special characters, the NEC-selected IBM and the IBM extensions) and
    ISO-8859-2 .. ISO-8859-10 (the upper halves),
  - Perl's Encode::JP table jis0212-raw (JIS X 0212).

Output: toolkit/image/zv_code_tables_data.h and zv_code_tables_data.cpp.
The output is committed, so a build never runs this script. Run it again
from the project root (python3 tools/gen_kanji_tables.py) after a change here.
"""

import ctypes
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "toolkit", "image")

# ---------------------------------------------------------------- glibc iconv

_libc = ctypes.CDLL("libc.so.6", use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [
    ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
    ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
]
_FAIL = ctypes.c_size_t(-1).value


class Decoder:
    """Decodes whole byte strings to code points with glibc's iconv."""

    def __init__(self, charset):
        self.cd = _libc.iconv_open(b"UCS-4LE", charset.encode())
        if self.cd == ctypes.c_void_p(-1).value or self.cd is None:
            sys.exit("iconv has no converter for " + charset)

    def one(self, data):
        """The single code point that data decodes to, or None."""
        _libc.iconv(self.cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(bytes(data), len(data))
        outbuf = ctypes.create_string_buffer(64)
        ip = ctypes.cast(inbuf, ctypes.c_char_p)
        il = ctypes.c_size_t(len(data))
        op = ctypes.cast(outbuf, ctypes.c_char_p)
        ol = ctypes.c_size_t(64)
        r = _libc.iconv(self.cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
        if r == _FAIL or il.value != 0:
            return None
        n = 64 - ol.value
        if n != 4:
            return None
        return int.from_bytes(outbuf.raw[0:4], "little")


# ------------------------------------------------------------ JIS arithmetic


def jis_to_sjis(jis):
    row, cell = jis >> 8, jis & 0xFF
    lead = (row + 1) // 2 + (0x70 if row <= 0x5E else 0xB0)
    if row & 1:
        trail = cell + (0x1F if cell < 0x60 else 0x20)
    else:
        trail = cell + 0x7E
    return lead << 8 | trail


def assigned_jis0208(jis):
    """The assigned set of JIS X 0208-1990, by row and cell ranges."""
    row, cell = jis >> 8, jis & 0xFF
    ranges = {
        0x21: [(0x21, 0x7E)],
        0x22: [(0x21, 0x2E), (0x3A, 0x41), (0x4A, 0x50), (0x5C, 0x6A), (0x72, 0x79), (0x7E, 0x7E)],
        0x23: [(0x30, 0x39), (0x41, 0x5A), (0x61, 0x7A)],
        0x24: [(0x21, 0x73)],
        0x25: [(0x21, 0x76)],
        0x26: [(0x21, 0x38), (0x41, 0x58)],
        0x27: [(0x21, 0x41), (0x51, 0x71)],
        0x28: [(0x21, 0x40)],
        0x4F: [(0x21, 0x53)],
        0x74: [(0x21, 0x26)],
    }
    if 0x30 <= row <= 0x73 and row != 0x4F:
        return 0x21 <= cell <= 0x7E
    return any(lo <= cell <= hi for lo, hi in ranges.get(row, []))


# Cells each row of the JIS X 0208 table accepts.
JIS0208_ROW_CELLS = {0x21: (0x21, 0x7E), 0x22: (0x21, 0x7E), 0x23: (0x30, 0x7A), 0x24: (0x21, 0x73),
                     0x25: (0x21, 0x76), 0x26: (0x21, 0x58), 0x27: (0x21, 0x71), 0x28: (0x21, 0x40),
                     0x4F: (0x21, 0x53), 0x74: (0x21, 0x26)}
for _r in list(range(0x30, 0x4F)) + list(range(0x50, 0x74)):
    JIS0208_ROW_CELLS[_r] = (0x21, 0x7E)

# Cells each row of the JIS X 0212 table accepts.
JIS0212_ROW_CELLS = {0x22: (0x2F, 0x71), 0x26: (0x61, 0x7C), 0x27: (0x42, 0x7E), 0x29: (0x21, 0x50),
                     0x2A: (0x21, 0x77), 0x2B: (0x21, 0x77), 0x6D: (0x21, 0x63)}
for _r in range(0x30, 0x6D):
    JIS0212_ROW_CELLS[_r] = (0x21, 0x7E)

# Code pages of the Unicode to JIS X 0208 table.
UCS_PAGES = [0x00, 0x03, 0x04, 0x20, 0x21, 0x22, 0x23, 0x25, 0x26, 0x30] + list(range(0x4E, 0xA0)) + [0xFF]

# Unicode forms of the JIS standard that map to the same code as the Windows form.
JIS_FORMS = {0x005C: 0x2140, 0x301C: 0x2141, 0x2016: 0x2142, 0x2014: 0x213D,
             0x2212: 0x215D, 0x00A2: 0x2171, 0x00A3: 0x2172, 0x00AC: 0x224C}


def build():
    cp932 = Decoder("CP932")

    # JIS X 0208 (Windows form) to Unicode.
    jis2ucs = {}
    for row, (lo, hi) in JIS0208_ROW_CELLS.items():
        for cell in range(lo, hi + 1):
            jis = row << 8 | cell
            u = cp932.one(jis_to_sjis(jis).to_bytes(2, "big"))
            if u is not None:
                jis2ucs[jis] = u
    mapped = set(jis2ucs)
    assigned = {r << 8 | c for r in range(0x21, 0x7F) for c in range(0x21, 0x7F) if assigned_jis0208(r << 8 | c)}
    if mapped != assigned:
        sys.exit("CP932 does not cover exactly the assigned JIS X 0208 codes: %s" %
                 sorted(hex(x) for x in mapped ^ assigned)[:20])

    # Unicode to JIS X 0208.
    ucs2jis = {}
    for jis, u in sorted(jis2ucs.items()):
        if u in ucs2jis:
            sys.exit("two JIS codes for U+%04X" % u)
        ucs2jis[u] = jis
    for u, jis in JIS_FORMS.items():
        if u in ucs2jis and ucs2jis[u] != jis:
            sys.exit("U+%04X maps elsewhere" % u)
        ucs2jis[u] = jis
    for u in ucs2jis:
        if u >> 8 not in UCS_PAGES:
            sys.exit("U+%04X lies outside the table's pages" % u)
    for u in list(ucs2jis):
        if u >> 8 == 0 and u not in (0x5C, 0xA2, 0xA3, 0xA7, 0xA8, 0xAC, 0xB0, 0xB1, 0xB4, 0xB6, 0xD7, 0xF7):
            sys.exit("unexpected Latin-1 sign U+%04X" % u)

    def vendor(first, last):
        return [cp932.one(c.to_bytes(2, "big")) if 0x40 <= (c & 0xFF) <= 0xFC else None
                for c in range(first, last + 1)]

    nec = vendor(0x8740, 0x879C)
    necibm = [vendor(0xED40, 0xEDFC), vendor(0xEE40, 0xEEFC)]
    ibm = [vendor(0xFA40, 0xFAFC), vendor(0xFB40, 0xFBFC), vendor(0xFC40, 0xFC4B)]

    # JIS X 0212 from Perl's Encode.
    perl = r'''
use Encode;
while (my $line = <STDIN>) {
    chomp $line;
    my $s = Encode::decode("jis0212-raw", pack("n", hex $line), Encode::FB_DEFAULT);
    my @c = map { ord } split //, $s;
    print $line, " ", (@c == 1 && $c[0] != 0xFFFD ? sprintf("%X", $c[0]) : "-"), "\n";
}
'''
    codes = ["%04X" % (r << 8 | c) for r, (lo, hi) in sorted(JIS0212_ROW_CELLS.items()) for c in range(lo, hi + 1)]
    res = subprocess.run(["perl", "-e", perl], input="\n".join(codes) + "\n", capture_output=True, text=True, check=True)
    jis0212 = {}
    for line in res.stdout.split("\n"):
        if not line:
            continue
        jis, u = line.split()
        if u != "-":
            jis0212[int(jis, 16)] = int(u, 16)
    if len(jis0212) < 6000:
        sys.exit("Encode::JP gave only %d JIS X 0212 codes" % len(jis0212))

    # ISO 8859-2 .. -10 upper halves.
    iso = []
    for part in range(2, 11):
        d = Decoder("ISO-8859-%d" % part)
        iso.append([d.one(bytes([b])) for b in range(0xA0, 0x100)])

    return jis2ucs, ucs2jis, nec, necibm, ibm, jis0212, iso


# -------------------------------------------------------------------- output


def fmt_values(values, indent="    ", per_line=12):
    out = []
    for i in range(0, len(values), per_line):
        chunk = values[i:i + per_line]
        out.append(indent + ", ".join("-1" if v is None else "0x%04X" % v for v in chunk) + ",")
    return "\n".join(out)


def write(jis2ucs, ucs2jis, nec, necibm, ibm, jis0212, iso):
    rows0208 = list(range(0x21, 0x75))
    rows0212 = list(range(0x22, 0x6E))
    page_slot = [-1] * 256
    for i, p in enumerate(UCS_PAGES):
        page_slot[p] = i

    header = """// Generated by tools/gen_kanji_tables.py from glibc's iconv (CP932, ISO-8859-N)
// and Perl's Encode::JP (JIS X 0212). Do not edit by hand.
#pragma once

#include <cstdint>

// JIS X 0208 in its Windows form: rows 0x21..0x74, 94 cells from 0x21, -1 unassigned.
extern const int32_t OqaTbl_JIS0208toUCS[%d][94];
// Unicode to JIS X 0208: page number -> slot (-1 for a page without entries).
extern const int16_t OqaTbl_UCSPageSlot[256];
// Unicode to JIS X 0208 by slot and low byte, -1 unmapped.
extern const int32_t OqaTbl_UCStoJIS0208[%d][256];
// NEC special characters, Shift-JIS 0x8740..0x879C.
extern const int32_t OqaTbl_NECtoUCS[93];
// NEC-selected IBM extensions, Shift-JIS 0xED40..0xEDFC and 0xEE40..0xEEFC.
extern const int32_t OqaTbl_NECIBMtoUCS[2][189];
// IBM extensions, Shift-JIS 0xFA40..0xFAFC, 0xFB40..0xFBFC and 0xFC40..0xFC4B.
extern const int32_t OqaTbl_IBMtoUCS_FA[189];
extern const int32_t OqaTbl_IBMtoUCS_FB[189];
extern const int32_t OqaTbl_IBMtoUCS_FC[12];
// JIS X 0212: rows 0x22..0x6D, 94 cells from 0x21, -1 unassigned.
extern const int32_t OqaTbl_JIS0212toUCS[%d][94];
// ISO 8859-2 .. -10 upper halves, indexed by byte - 0xA0.
extern const int32_t OqaTbl_ISO8859toUCS[9][96];
""" % (len(rows0208), len(UCS_PAGES), len(rows0212))

    body = ["// Generated by tools/gen_kanji_tables.py. Do not edit by hand.",
            '#include "zv_code_tables_data.h"', ""]

    body.append("const int32_t OqaTbl_JIS0208toUCS[%d][94] = {" % len(rows0208))
    for r in rows0208:
        body.append("  { // row 0x%02X" % r)
        body.append(fmt_values([jis2ucs.get(r << 8 | c) for c in range(0x21, 0x7F)]))
        body.append("  },")
    body.append("};\n")

    body.append("const int16_t OqaTbl_UCSPageSlot[256] = {")
    for i in range(0, 256, 16):
        body.append("    " + ", ".join("%d" % s for s in page_slot[i:i + 16]) + ",")
    body.append("};\n")

    body.append("const int32_t OqaTbl_UCStoJIS0208[%d][256] = {" % len(UCS_PAGES))
    for p in UCS_PAGES:
        body.append("  { // U+%02X00" % p)
        body.append(fmt_values([ucs2jis.get(p << 8 | lo) for lo in range(256)], per_line=16))
        body.append("  },")
    body.append("};\n")

    body.append("const int32_t OqaTbl_NECtoUCS[93] = {")
    body.append(fmt_values(nec))
    body.append("};\n")
    body.append("const int32_t OqaTbl_NECIBMtoUCS[2][189] = {")
    for half in necibm:
        body.append("  {")
        body.append(fmt_values(half))
        body.append("  },")
    body.append("};\n")
    for name, arr in (("FA", ibm[0]), ("FB", ibm[1]), ("FC", ibm[2])):
        body.append("const int32_t OqaTbl_IBMtoUCS_%s[%d] = {" % (name, len(arr)))
        body.append(fmt_values(arr))
        body.append("};\n")

    body.append("const int32_t OqaTbl_JIS0212toUCS[%d][94] = {" % len(rows0212))
    for r in rows0212:
        body.append("  { // row 0x%02X" % r)
        body.append(fmt_values([jis0212.get(r << 8 | c) for c in range(0x21, 0x7F)]))
        body.append("  },")
    body.append("};\n")

    body.append("const int32_t OqaTbl_ISO8859toUCS[9][96] = {")
    for part, arr in enumerate(iso, start=2):
        body.append("  { // ISO 8859-%d" % part)
        body.append(fmt_values(arr))
        body.append("  },")
    body.append("};")

    with open(os.path.join(OUT_DIR, "zv_code_tables_data.h"), "w") as f:
        f.write(header)
    with open(os.path.join(OUT_DIR, "zv_code_tables_data.cpp"), "w") as f:
        f.write("\n".join(body) + "\n")


if __name__ == "__main__":
    write(*build())
