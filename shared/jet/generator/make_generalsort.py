#!/usr/bin/env python3
"""Turns the output of GeneralSortDump.java into ../generalsort.inc.

    python3 make_generalsort.py dump.txt > ../generalsort.inc

A unit of the legacy order that sorts as two or more Latin letters without accents (the
ligatures and sharp s: ß as "ss", æ as "ae", ﬃ as "ffi") takes one position in the accent
and unprintable sections of a key, in Jackcess and in files Access 2003 and later wrote
(jackcess-testUnicodeCompV2003.mdb); an older Jet gave it one per letter, as for "ss"
itself (Access's Northwind sample: "Nuß-Nougat-Creme" records its hyphen at position 11,
"Lebensmittelgroßmärkte" the accent of its ä at position 26). The table keeps that letter
count as the unit's width, so that such older entries can be recognised; keys are written
the newer way.

Each order's 65,536 code units are cut into runs. Within a run of period P, unit k has the
fields of unit k - P with its inline code advanced by a fixed step: either as one big-endian
number, or with the last byte counting only 0x02..0xFF (the inline codes of the newer order
never hold 0x00 or 0x01, so there a step can carry into the byte before). Before writing,
the composition of the fields (the same rules as indexkey.cpp) is checked against the key
Jackcess built for every one-unit text, and the decoded runs against every unit's fields.
"""
import sys

ORDERS = ("legacy", "general")


def parse(path):
    tables = {name: [None] * 0x10000 for name in ORDERS}
    for line in open(path):
        order, unit, inline, extra, unprintable, modifier, crazy, key = line.split()
        b = lambda field: b"" if field == "-" else bytes.fromhex(field)
        tables[order][int(unit, 16)] = (b(inline), b(extra), b(unprintable), int(modifier, 16),
                                        int(crazy, 16), b(key))
    for name in ORDERS:
        missing = [u for u, f in enumerate(tables[name]) if f is None]
        if missing:
            sys.exit("%s: no line for U+%04X" % (name, missing[0]))
    return tables


def with_widths(table):
    """The table's fields plus each unit's width (see the module comment)."""
    letters = {table[u][0] for u in range(ord("a"), ord("z") + 1)}
    size = len(table[ord("a")][0])
    assert all(len(code) == size for code in letters)
    out = []
    for ins, ext, unp, mod, cra in table:
        width = 1
        pieces = [ins[i:i + size] for i in range(0, len(ins), size)]
        if (len(pieces) > 1 and not (ext or unp or mod or cra)
                and all(piece in letters for piece in pieces)):
            width = len(pieces)
        out.append((ins, ext, unp, mod, cra, width))
    return out


def compose(text, table):
    """The key (without its 0x7F flag) of `text` (a list of code units) under `table`."""
    text = text[:255]
    while text and text[-1] == 0x20:
        text = text[:-1]
    fields = [table[unit] for unit in text]
    inline, extra, prefix, positions, unprintables, crazy = bytearray(), None, 0, 0, [], None
    coded = 0
    for ins, ext, unp, mod, cra, width in fields:
        at = coded
        if ins:
            inline += ins
            coded += 1
        if ext or mod:
            if extra is None:
                extra = bytearray()
            while positions < at:
                extra.append(2)
                positions += 1
            if ext:
                extra += ext
                positions += 1
            if mod:
                if extra:
                    extra[-1] = (extra[-1] + mod) & 0xFF
                else:
                    extra.append(mod)
                    prefix += 1
        if unp:
            pos = at + (len(extra) - prefix - positions if extra is not None else 0)
            where = 0x8000 | (7 + 4 * pos)
            unprintables.append(bytes([where >> 8, where & 0xFF, 6]) + unp)
        if cra:
            crazy = (crazy or []) + [cra]
    out = inline + b"\x01"
    if extra is not None:
        while extra and extra[-1] <= 2:
            extra.pop()
        out += extra
    if crazy is not None or unprintables:
        out += b"\x01\x01"
        if crazy is not None:
            while crazy and crazy[-1] == 3:
                crazy.pop()
            for i in range(0, len(crazy), 3):
                g = crazy[i:i + 3] + [0, 0]
                out.append(0x80 | (g[0] << 4) | (g[1] << 2) | g[2])
            out += b"\xff\x02\x80\xff\x80"
            if unprintables:
                out.append(0xFF)
        if unprintables:
            out.append(1)
            for u in unprintables:
                out += u
    out.append(0)
    return bytes(out)


def advance(code, step, base254):
    """`code` advanced by `step`, or None when it does not fit its length."""
    if not code:
        return code if step == 0 else None
    if not base254:
        v = int.from_bytes(code, "big") + step
        return v.to_bytes(len(code), "big") if v < 256 ** len(code) else None
    if code[-1] < 2:
        return None
    high = int.from_bytes(code[:-1], "big") if len(code) > 1 else 0
    high, low = divmod(high * 254 + code[-1] - 2 + step, 254)
    if high >= 256 ** (len(code) - 1):
        return None
    return (high.to_bytes(len(code) - 1, "big") if len(code) > 1 else b"") + bytes([low + 2])


def step_between(a, b, base254):
    for step in range(0, 256):
        if advance(a, step, base254) == b:
            return step
    return None


def runs_of(table):
    same = lambda x, y: x[1:] == y[1:] and len(x[0]) == len(y[0])
    runs, i, n = [], 0, len(table)
    while i < n:
        best = (1, 1, 0, False)  # units covered, period, step, base254
        for period in (1, 2, 3, 4):
            j = i + period
            if j >= n:
                break
            for base254 in (False, True):
                if not same(table[j], table[i]):
                    continue
                step = step_between(table[i][0], table[j][0], base254)
                if step is None:
                    continue
                k = j
                while (k < n and same(table[k], table[k - period])
                       and advance(table[k - period][0], step, base254) == table[k][0]):
                    k += 1
                if (k - i) * best[1] > best[0] * period:
                    best = (k - i, period, step, base254)
        runs.append((i,) + best)
        i += best[0]
    return runs


def varint(v):
    out = bytearray()
    while True:
        out.append((v & 0x7F) | (0x80 if v > 0x7F else 0))
        v >>= 7
        if not v:
            return out


def encode(table):
    out = bytearray()
    for start, count, period, step, base254 in runs_of(table):
        out.append((period - 1) | (4 if base254 else 0))
        out += varint(count)
        out += varint(step)
        for unit in range(start, start + min(period, count)):
            ins, ext, unp, mod, cra, width = table[unit]
            assert len(ins) < 32 and len(ext) < 8 and len(unp) < 4 and cra in (0, 2, 3)
            assert 1 <= width <= 4
            out.append(len(ins) | (len(ext) << 5))
            out.append(len(unp) | (cra << 2) | (0x10 if mod else 0) | ((width - 1) << 5))
            out += ins + ext + unp + (bytes([mod]) if mod else b"")
    return out


def decode(data):
    """The fields of every unit, read back from `encode`'s bytes."""
    units, p = [], 0
    while p < len(data):
        period, base254 = (data[p] & 3) + 1, bool(data[p] & 4)
        p += 1
        values = []
        for _ in range(2):
            v, shift = 0, 0
            while True:
                v |= (data[p] & 0x7F) << shift
                shift += 7
                p += 1
                if not data[p - 1] & 0x80:
                    break
            values.append(v)
        count, step = values
        literals = []
        for _ in range(min(period, count)):
            a, b = data[p], data[p + 1]
            p += 2
            li, le, lu = a & 31, a >> 5, b & 3
            ins = data[p:p + li]
            ext = data[p + li:p + li + le]
            unp = data[p + li + le:p + li + le + lu]
            p += li + le + lu
            mod = 0
            if b & 0x10:
                mod = data[p]
                p += 1
            literals.append((bytes(ins), bytes(ext), bytes(unp), mod, (b >> 2) & 3,
                             (b >> 5) + 1))
        for k in range(count):
            ins, ext, unp, mod, cra, width = literals[k % period]
            units.append((advance(ins, step * (k // period), base254), ext, unp, mod, cra,
                          width))
    return units


def emit(name, data, out):
    out.write("inline constexpr std::uint8_t %s[] = {\n" % name)
    for i in range(0, len(data), 16):
        out.write("    " + " ".join("0x%02X," % b for b in data[i:i + 16]) + "\n")
    out.write("};\n")


def main():
    tables = parse(sys.argv[1])
    out = sys.stdout
    out.write("""\
// Generated by shared/jet/generator/make_generalsort.py from the output of
// GeneralSortDump.java; do not edit. Regenerate both with Jackcess on the class path
// (see GeneralSortDump.java) when either changes.
//
// Where the facts come from: every field of every UTF-16 code unit was printed by Jackcess
// 4.0.11-SNAPSHOT (commit 7a3433dc34cfb8d68b2530215b1027b4dec4bdde), the character objects
// its text index key writer uses for LCID 1033 sort-order version 0 (Jet 4's General order
// of Access 2000 to 2007) and version 1 (Access 2010's General order). The generator checked
// that the rules of indexkey.cpp, applied to those fields, give for each unit alone the key
// Jackcess computes; textkey_test compares longer texts. The width of a legacy unit that
// sorts as several Latin letters (ß, æ, œ, þ, ĳ, the ligatures) is the number of positions
// an older Jet gave it in the later sections of a key (Access's Northwind sample:
// "Nuß-Nougat-Creme", "Lebensmittelgroßmärkte"); Jackcess and Access 2003 and later give
// it one, and so do the keys the engine writes.
//
// Layout: runs covering U+0000..U+FFFF in order. A run is one byte (bits 0-1: period - 1;
// bit 2: the inline code's last byte counts 0x02..0xFF only), the number of units and the
// step (each LEB128), then one entry per unit of the period: a byte (bits 0-4: inline
// length, 5-7: extra length), a byte (bits 0-1: unprintable length, 2-3: kana flag, bit 4:
// a modifier byte follows, 5-6: width - 1), the inline, extra and unprintable bytes, the
// modifier. Unit k of a run is entry k % period with its inline code advanced by
// step * (k / period).
#pragma once

#include <cstdint>

namespace jet::generalsort {

""")
    for name, array in (("legacy", "kLegacyRuns"), ("general", "kGeneralRuns")):
        table = [f[:5] for f in tables[name]]
        # Access's own keys show the letter count only for the legacy order; the newer one
        # follows Jackcess throughout.
        table = with_widths(table) if name == "legacy" else [f + (1,) for f in table]
        for unit, f in enumerate(tables[name]):
            if compose([unit], table) != f[5]:
                sys.exit("%s U+%04X: composed %s, Jackcess %s" %
                         (name, unit, compose([unit], table).hex(), f[5].hex()))
        data = encode(table)
        if decode(data) != table:
            sys.exit("%s: the runs do not decode to the table" % name)
        out.write("// %s order: %d bytes.\n" % (name, len(data)))
        emit(array, data, out)
        out.write("\n")
    out.write("}  // namespace jet::generalsort\n")


if __name__ == "__main__":
    main()
