#!/usr/bin/env python3
"""Writes the character mapping tables of the code converter.

Sources, all from Debian's own packages:
  - glibc's iconv converters CP932 (JIS X 0208 in its Windows form, the NEC
    special characters, the NEC-selected IBM and the IBM extensions) and
    ISO-8859-2 .. ISO-8859-10, -13, -14 and -15 (the upper halves),
  - Perl's Encode tables jis0212-raw (JIS X 0212) and MacJapanese (the Apple
    extensions of Shift-JIS),
  - Python's unicodedata (the full-width forms of the half-width katakana and
    which of them take a voiced or semi-voiced sound mark).

Output: toolkit/image/zv_code_tables_data.h and zv_code_tables_data.cpp.
The output is committed, so a build never runs this script. Run it again
from the project root (python3 tools/gen_kanji_tables.py) after a change here.
"""

import ctypes
import os
import subprocess
import sys
import unicodedata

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

# ISO 8859 parts with a table, in table order.
ISO_PARTS = list(range(2, 11)) + [13, 14, 15]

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

    # ISO 8859-2 .. -10, -13 .. -15 upper halves.
    iso = []
    for part in ISO_PARTS:
        d = Decoder("ISO-8859-%d" % part)
        iso.append([d.one(bytes([b])) for b in range(0xA0, 0x100)])

    # Unicode to JIS X 0212: the first code of each value.
    ucs2jis0212 = {}
    for jis, u in sorted(jis0212.items()):
        if u > 0xFFFF:
            sys.exit("JIS X 0212 0x%04X lies beyond the BMP" % jis)
        ucs2jis0212.setdefault(u, jis)

    # Standard Shift-JIS codes of the duplicate Windows codes: the JIS X 0208
    # code of the same Unicode value.
    duplicates = [c for c in list(range(0x8790, 0x8793)) + list(range(0x8795, 0x8798)) +
                  list(range(0x879A, 0x879D)) + [0xEEF9] + list(range(0xFA40, 0xFAFD)) +
                  list(range(0xFB40, 0xFBFD)) + list(range(0xFC40, 0xFC4C)) if c & 0xFF != 0x7F]
    standard = []
    for c in duplicates:
        u = cp932.one(c.to_bytes(2, "big"))
        if u is not None and u in ucs2jis:
            standard.append((c, jis_to_sjis(ucs2jis[u])))
    expected = [(0x8790, 0x81E0), (0x8791, 0x81DF), (0x8792, 0x81E7), (0x8795, 0x81E3), (0x8796, 0x81DB),
                (0x8797, 0x81DA), (0x879A, 0x81E6), (0x879B, 0x81BF), (0x879C, 0x81BE), (0xEEF9, 0x81CA),
                (0xFA54, 0x81CA), (0xFA5B, 0x81E6)]
    if standard != expected:
        sys.exit("unexpected standard equivalents: %s" % [(hex(a), hex(b)) for a, b in standard])

    apple = build_apple(jis2ucs)
    kana = build_kana()
    return jis2ucs, ucs2jis, nec, necibm, ibm, jis0212, iso, ucs2jis0212, standard, apple, kana


# Apple rows of Shift-JIS, in table order.
APPLE_LEADS = [0x85, 0x86, 0x87, 0x88, 0xEB, 0xEC, 0xED]
SEVERAL = -3


def build_apple(jis2ucs):
    """Perl's MacJapanese for the Apple rows: one code point, or SEVERAL for a
    code that Apple maps to a sequence of Unicode characters."""
    perl = r'''
use Encode;
while (my $line = <STDIN>) {
    chomp $line;
    my $b = $line =~ /^..$/ ? chr(hex $line) : pack("n", hex $line);
    my $s = eval { Encode::decode("MacJapanese", $b, Encode::FB_CROAK) };
    print $line, " ", (defined $s ? join(",", map { sprintf "%X", ord } split //, $s) : "-"), "\n";
}
'''
    codes = ["%04X" % (lead << 8 | t) for lead in APPLE_LEADS for t in range(0x40, 0xFD) if t != 0x7F]
    res = subprocess.run(["perl", "-e", perl], input="\n".join(codes + ["FD", "FE", "FF"]) + "\n",
                         capture_output=True, text=True, check=True)
    table = {}
    singles = {}
    for line in res.stdout.split("\n"):
        if not line:
            continue
        code, value = line.split()
        if value == "-":
            continue
        values = [int(v, 16) for v in value.split(",")]
        c = int(code, 16)
        if c < 0x100:
            singles[c] = values
            continue
        jis = sjis_to_jis(c)
        if jis in jis2ucs:
            continue  # a standard JIS X 0208 code
        table[c] = values[0] if len(values) == 1 else SEVERAL
    # The single bytes: Perl adds a variant tag to 0xFF; the base characters are taken.
    wanted = {0xFD: 0x00A9, 0xFE: 0x2122, 0xFF: 0x2026}
    for c, u in wanted.items():
        if singles.get(c, [None])[0] != u:
            sys.exit("MacJapanese 0x%02X is not U+%04X" % (c, u))
    several = sum(1 for v in table.values() if v == SEVERAL)
    if len(table) < 300 or several < 40:
        sys.exit("MacJapanese gave only %d codes (%d several)" % (len(table), several))
    return table


def sjis_to_jis(c):
    lead, trail = c >> 8, c & 0xFF
    if lead >= 0xE0:
        lead -= 0x40
    row = (lead - 0x81) * 2 + 0x21
    if trail >= 0x9F:
        return (row + 1) << 8 | (trail - 0x7E)
    return row << 8 | (trail - (0x20 if trail > 0x7F else 0x1F))


def build_kana():
    """Full-width katakana and hiragana for U+FF60..U+FF9F, and the voiced and
    semi-voiced flag strings."""
    kata, hira, voiced, semi = [], [], [], []
    letters = {0x30F4: "V", 0x30F7: "W", 0x30FA: "O"}
    for c in range(0xFF60, 0xFFA0):
        if c == 0xFF60:
            kata.append(None)
            hira.append(None)
            voiced.append(" ")
            semi.append(" ")
            continue
        if c in (0xFF9E, 0xFF9F):
            full = 0x309B if c == 0xFF9E else 0x309C  # the spacing marks
        else:
            full = ord(unicodedata.normalize("NFKC", chr(c)))
        kata.append(full)
        hira.append(full - 0x60 if 0x30A1 <= full <= 0x30F6 else full)
        v = unicodedata.normalize("NFC", chr(full) + "\u3099")
        if len(v) == 1 and ord(v) == full + 1:
            voiced.append("Y")
        elif len(v) == 1:
            voiced.append(letters[ord(v)])
        else:
            voiced.append(" ")
        p = unicodedata.normalize("NFC", chr(full) + "\u309A")
        semi.append("Y" if len(p) == 1 and ord(p) == full + 2 else " ")
    voiced, semi = "".join(voiced), "".join(semi)
    if voiced.count("Y") != 20 or semi.count("Y") != 5 or sorted(voiced.replace(" ", "").replace("Y", "")) != ["O", "V", "W"]:
        sys.exit("unexpected sound-mark flags: %r %r" % (voiced, semi))
    return kata, hira, voiced, semi


# -------------------------------------------------------------------- output


def fmt_values(values, indent="    ", per_line=12):
    out = []
    for i in range(0, len(values), per_line):
        chunk = values[i:i + per_line]
        out.append(indent + ", ".join("-1" if v is None else "%d" % v if v < 0 else "0x%04X" % v for v in chunk) + ",")
    return "\n".join(out)


def write(jis2ucs, ucs2jis, nec, necibm, ibm, jis0212, iso, ucs2jis0212, standard, apple, kana):
    rows0208 = list(range(0x21, 0x75))
    rows0212 = list(range(0x22, 0x6E))
    page_slot = [-1] * 256
    for i, p in enumerate(UCS_PAGES):
        page_slot[p] = i
    pairs0212 = sorted(ucs2jis0212.items())
    kata, hira, voiced, semi = kana

    header = """// Generated by tools/gen_kanji_tables.py from glibc's iconv (CP932, ISO-8859-N),
// Perl's Encode (JIS X 0212, MacJapanese) and Python's unicodedata. Do not edit by hand.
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
// Duplicate Windows codes and their standard Shift-JIS equivalents, by vendor code.
extern const uint16_t OqaTbl_WindowsStandard[%d][2];
// JIS X 0212: rows 0x22..0x6D, 94 cells from 0x21, -1 unassigned.
extern const int32_t OqaTbl_JIS0212toUCS[%d][94];
// Unicode to JIS X 0212: the Unicode values in ascending order and their JIS codes.
constexpr int OqaTbl_UCStoJIS0212Size = %d;
extern const uint16_t OqaTbl_UCStoJIS0212Key[OqaTbl_UCStoJIS0212Size];
extern const uint16_t OqaTbl_UCStoJIS0212Value[OqaTbl_UCStoJIS0212Size];
// ISO 8859-2 .. -10, -13, -14 and -15 upper halves, indexed by byte - 0xA0.
extern const int32_t OqaTbl_ISO8859toUCS[12][96];
// Apple (MacJapanese) rows 0x85..0x88 and 0xEB..0xED of Shift-JIS, by row and
// trail - 0x40: a Unicode value, -1 no character, -3 several Unicode characters.
// Codes of JIS X 0208 (row 0x88 from 0x889F) are left to the standard table.
extern const int32_t OqaTbl_AppleToUCS[7][189];
// Full-width katakana and hiragana of U+FF60..U+FF9F (-1 for U+FF60).
extern const int32_t OqaTbl_HanToZenKata[64];
extern const int32_t OqaTbl_HanToZenHira[64];
// Per half-width code U+FF60..U+FF9F: Y when the voiced (semi-voiced) mark
// combines into the full-width value + 1 (+ 2); V, W and O for the voiced
// forms U+30F4, U+30F7 and U+30FA; a blank when no mark combines.
extern const char OqaStr_HanVoiced[65];
extern const char OqaStr_HanSemiVoiced[65];
""" % (len(rows0208), len(UCS_PAGES), len(standard), len(rows0212), len(pairs0212))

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

    body.append("const uint16_t OqaTbl_WindowsStandard[%d][2] = {" % len(standard))
    body.append("    " + ", ".join("{0x%04X, 0x%04X}" % p for p in standard) + ",")
    body.append("};\n")

    body.append("const int32_t OqaTbl_JIS0212toUCS[%d][94] = {" % len(rows0212))
    for r in rows0212:
        body.append("  { // row 0x%02X" % r)
        body.append(fmt_values([jis0212.get(r << 8 | c) for c in range(0x21, 0x7F)]))
        body.append("  },")
    body.append("};\n")

    body.append("const uint16_t OqaTbl_UCStoJIS0212Key[OqaTbl_UCStoJIS0212Size] = {")
    body.append(fmt_values([u for u, _ in pairs0212], per_line=16))
    body.append("};\n")
    body.append("const uint16_t OqaTbl_UCStoJIS0212Value[OqaTbl_UCStoJIS0212Size] = {")
    body.append(fmt_values([j for _, j in pairs0212], per_line=16))
    body.append("};\n")

    body.append("const int32_t OqaTbl_ISO8859toUCS[12][96] = {")
    for part, arr in zip(ISO_PARTS, iso):
        body.append("  { // ISO 8859-%d" % part)
        body.append(fmt_values(arr))
        body.append("  },")
    body.append("};\n")

    body.append("const int32_t OqaTbl_AppleToUCS[7][189] = {")
    for lead in APPLE_LEADS:
        body.append("  { // lead 0x%02X" % lead)
        body.append(fmt_values([apple.get(lead << 8 | t) for t in range(0x40, 0xFD)]))
        body.append("  },")
    body.append("};\n")

    body.append("const int32_t OqaTbl_HanToZenKata[64] = {")
    body.append(fmt_values(kata, per_line=16))
    body.append("};\n")
    body.append("const int32_t OqaTbl_HanToZenHira[64] = {")
    body.append(fmt_values(hira, per_line=16))
    body.append("};\n")
    body.append('const char OqaStr_HanVoiced[65] = "%s";' % voiced)
    body.append('const char OqaStr_HanSemiVoiced[65] = "%s";' % semi)

    with open(os.path.join(OUT_DIR, "zv_code_tables_data.h"), "w") as f:
        f.write(header)
    with open(os.path.join(OUT_DIR, "zv_code_tables_data.cpp"), "w") as f:
        f.write("\n".join(body) + "\n")


if __name__ == "__main__":
    write(*build())
