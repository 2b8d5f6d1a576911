#!/usr/bin/env python3
"""Writes src/text/case_table.inc: the letters whose caption key is another
letter, as runs. A letter's key is its upper case when the lower case of
that upper case is the letter again (so case pairs meet, and letters that
are no case pair, such as the dotless i, the final sigma, a title-case
digraph or the Kelvin sign, stay apart).
Simple one-to-one mappings only: a letter whose upper case is several
letters keeps itself.

    tools/make_case_table.py > src/text/case_table.inc
"""
import unicodedata


def single(mapped, letter):
    return mapped if len(mapped) == 1 else letter


def key(letter):
    upper = single(letter.upper(), letter)
    return upper if single(upper.lower(), upper) == letter else letter


def runs():
    pairs = [(cp, ord(key(chr(cp)))) for cp in range(0x110000)
             if not 0xD800 <= cp <= 0xDFFF and key(chr(cp)) != chr(cp)]
    out = []  # [first, count, stride, delta]
    for cp, k in pairs:
        delta = k - cp
        if out:
            first, count, stride, last_delta = out[-1]
            last = first + (count - 1) * stride
            if last_delta == delta and (count == 1 and cp - last <= 2 or cp - last == stride):
                out[-1] = [first, count + 1, cp - last, delta]
                continue
        out.append([cp, 1, 1, delta])
    return out


def main():
    table = runs()
    print(f"// Made by tools/make_case_table.py from Unicode {unicodedata.unidata_version}; do not edit.")
    print("// {first letter, letters, step between them, key minus letter}")
    for first, count, stride, delta in table:
        print(f"{{0x{first:04X}, {count}, {stride}, {delta}}},")


main()
