#!/usr/bin/env python3
"""Writes core/ZVCharsetTables.cpp: the 256-entry code point tables of the
single-byte character sets 2 to 25 of the typed value.

Published code pages come from Python's codec tables; the sets that Python
does not carry, and every byte that differs from the published page, are
written out below. 0 marks a byte without a character (except at byte 0).

Usage: scripts/gen-charset-tables.py > core/ZVCharsetTables.cpp
"""

import codecs
import sys


def published(codec):
    table = []
    for b in range(256):
        try:
            table.append(ord(bytes([b]).decode(codec)))
        except UnicodeDecodeError:
            table.append(0)
    return table


def identity_low():
    return list(range(128)) + [0] * 128


def with_changes(table, changes):
    table = list(table)
    for byte, cp in changes.items():
        table[byte] = cp
    return table


def unmapped(*bytes_):
    return {b: 0 for b in bytes_}


def armscii8():
    t = identity_low()
    for b in range(0x80, 0xa1):
        t[b] = b
    t[0xa1] = 0x2741
    punct = [0x00a7, 0x0589, 0x0029, 0x0028, 0x00bb, 0x00ab, 0x2014, 0x002e,
             0x055d, 0x002c, 0x002d, 0x055f, 0x2026, 0x055c, 0x055b, 0x055e]
    for i, cp in enumerate(punct):
        t[0xa2 + i] = cp
    for k in range(38):
        t[0xb2 + 2 * k] = 0x0531 + k
        t[0xb3 + 2 * k] = 0x0561 + k
    t[0xfe] = 0x2019
    t[0xff] = 0x0027
    return t


def us_ascii():
    return list(range(127)) + [0] * 129


def dec_mcs():
    t = published('latin_1')
    for b in (0xa4, 0xa6, 0xac, 0xad, 0xae, 0xaf, 0xb4, 0xb8, 0xbe, 0xd0, 0xde, 0xf0,
              0xfe, 0xff):
        t[b] = 0
    return with_changes(t, {0xa8: 0x00a4, 0xd7: 0x0152, 0xdd: 0x0178, 0xf7: 0x0153,
                            0xfd: 0x00ff})


def geostd8():
    t = identity_low()
    for b, cp in {0x80: 0x20ac, 0x82: 0x201a, 0x84: 0x201e, 0x85: 0x2026, 0x86: 0x2020,
                  0x87: 0x2021, 0x89: 0x2030, 0x8b: 0x2039, 0x91: 0x2018, 0x92: 0x2019,
                  0x93: 0x201c, 0x94: 0x201d, 0x95: 0x2022, 0x96: 0x2013, 0x97: 0x2014,
                  0x9b: 0x203a}.items():
        t[b] = cp
    for b in range(0xa0, 0xc0):
        t[b] = b
    letters = (list(range(0x10d0, 0x10d7)) + [0x10f1] + list(range(0x10d7, 0x10dd)) +
               [0x10f2] + list(range(0x10dd, 0x10e3)) + [0x10f3] +
               list(range(0x10e3, 0x10ef)) + [0x10f4, 0x10ef, 0x10f0, 0x10f5])
    assert len(letters) == 0xe6 - 0xc0
    for i, cp in enumerate(letters):
        t[0xc0 + i] = cp
    t[0xfd] = 0x2116
    return t


def kamenicky():
    return with_changes(published('cp437'), {
        0x80: 0x010c, 0x83: 0x010f, 0x85: 0x010e, 0x86: 0x0164, 0x87: 0x010d, 0x88: 0x011b,
        0x89: 0x011a, 0x8a: 0x0139, 0x8b: 0x00cd, 0x8c: 0x013e, 0x8d: 0x013a, 0x8f: 0x00c1,
        0x91: 0x017e, 0x92: 0x017d, 0x95: 0x00d3, 0x96: 0x016f, 0x97: 0x00da, 0x98: 0x00fd,
        0x9b: 0x0160, 0x9c: 0x013d, 0x9d: 0x00dd, 0x9e: 0x0158, 0x9f: 0x0165, 0xa4: 0x0148,
        0xa5: 0x0147, 0xa6: 0x016e, 0xa7: 0x00d4, 0xa8: 0x0161, 0xa9: 0x0159, 0xaa: 0x0155,
        0xab: 0x0154})


def swedish7():
    return with_changes(us_ascii(), {
        0x40: 0x00c9, 0x5b: 0x00c4, 0x5c: 0x00d6, 0x5d: 0x00c5, 0x5e: 0x00dc, 0x60: 0x00e9,
        0x7b: 0x00e4, 0x7c: 0x00f6, 0x7d: 0x00e5, 0x7e: 0x00fc})


SETS = [
    (2, 'ISO 8859-1', published('latin_1')),
    (3, 'ISO 8859-2', published('iso8859_2')),
    (4, 'ISO 8859-9', published('iso8859_9')),
    (5, 'ISO 8859-13', published('iso8859_13')),
    (6, 'ARMSCII-8', armscii8()),
    (7, 'US-ASCII', us_ascii()),
    (8, 'Windows-1250', published('cp1250')),
    (9, 'Windows-1251 without the euro sign', with_changes(published('cp1251'), unmapped(0x88))),
    (10, 'Windows-1256', with_changes(published('cp1256'),
                                      unmapped(0x8a, 0x8f, 0x98, 0x9a, 0x9f, 0xaa, 0xc0, 0xff))),
    (11, 'Windows-1257', published('cp1257')),
    (12, 'IBM 850', published('cp850')),
    (13, 'IBM 852', published('cp852')),
    (14, 'IBM 866', with_changes(published('cp866'), {0xfc: 0x207f, 0xfd: 0x00b2})),
    (15, 'DEC Multinational', dec_mcs()),
    (16, 'Georgian GEOSTD8', geostd8()),
    (17, 'ISO 8859-7', with_changes(published('iso8859_7'),
                                    {0xa1: 0x02bd, 0xa2: 0x02bc, 0xa4: 0, 0xa5: 0, 0xaa: 0})),
    (18, 'ISO 8859-8', with_changes(published('iso8859_8'), {0xaf: 0x203e, 0xfd: 0, 0xfe: 0})),
    (19, 'HP Roman-8', with_changes(published('hp_roman8'), unmapped(0xff))),
    (20, 'Kamenicky (KEYBCS2)', kamenicky()),
    (21, 'KOI8-R', published('koi8_r')),
    (22, 'KOI8-R', published('koi8_r')),
    (23, 'Mac OS Central European', published('mac_latin2')),
    (24, 'Mac OS Roman', published('mac_roman')),
    (25, 'Swedish 7-bit (ISO 646 SE)', swedish7()),
]


def main():
    out = sys.stdout
    out.write('// Code point tables of the single-byte character sets 2 to 25, one row of\n'
              '// 256 per set; 0 marks a byte without a character. Written by\n'
              '// scripts/gen-charset-tables.py; change the script, not this file.\n'
              '#include "core/ZVCharsetTables.h"\n\n'
              'namespace zv {\n\n'
              '// clang-format off\n'
              'const char16_t kCharsetTables[kSingleByteCharsetCount][256] = {\n')
    for code, name, table in SETS:
        assert len(table) == 256 and table[0] == 0
        assert all(0 <= cp <= 0xffff for cp in table)
        out.write('    // %d: %s\n    {\n' % (code, name))
        for row in range(0, 256, 8):
            cells = ', '.join('0x%04x' % cp for cp in table[row:row + 8])
            out.write('        /* %02x */ %s,\n' % (row, cells))
        out.write('    },\n')
    out.write('};\n'
              '// clang-format on\n\n'
              '}  // namespace zv\n')


if __name__ == '__main__':
    main()
