#!/usr/bin/env python3
"""Checks the version resource of a Windows executable, as Explorer's
Properties show it, without running it.

    python3 tools/pe_version.py EXE VERSION

FixedFileVersion must be VERSION.0, FileVersion and ProductVersion
VERSION, ProductName Tolvane, OriginalFilename tolvane.exe. Exit status 1
with the fields that differ.
"""
import struct
import sys


def check(condition, problem):
    if not condition:
        sys.exit(problem)


def version_strings(path):
    """The StringFileInfo values and the fixed file version of a PE's RT_VERSION resource."""
    data = open(path, 'rb').read()
    pe, = struct.unpack_from('<I', data, 0x3C)
    check(data[pe:pe + 4] == b'PE\0\0', 'not a PE file')
    nsections, = struct.unpack_from('<H', data, pe + 6)
    optsize, = struct.unpack_from('<H', data, pe + 20)
    opt = pe + 24
    ddir = opt + (112 if struct.unpack_from('<H', data, opt)[0] == 0x20B else 96)
    rsrc_rva, = struct.unpack_from('<I', data, ddir + 2 * 8)
    sections = [struct.unpack_from('<IIII', data, opt + optsize + 40 * i + 8) for i in range(nsections)]

    def offset(rva):
        for vsize, va, rawsize, rawptr in sections:
            if va <= rva < va + max(vsize, rawsize):
                return rva - va + rawptr
        raise ValueError('address outside the sections')

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from('<HH', data, base + directory + 12)
        return [struct.unpack_from('<II', data, base + directory + 16 + 8 * i) for i in range(named + ids)]

    target = dict(entries(0))[16]                     # RT_VERSION
    while target & 0x80000000:                        # first name, first language
        target = entries(target & 0x7FFFFFFF)[0][1]
    rva, size = struct.unpack_from('<II', data, base + target)
    block = data[offset(rva):offset(rva) + size]

    def nodes(pos, end):
        """(key, value bytes, children start, node end) of each node in [pos, end)."""
        while pos + 6 <= end:
            length, vlen, vtype = struct.unpack_from('<HHH', block, pos)
            if length == 0:
                return
            key_end = pos + 6
            while block[key_end:key_end + 2] != b'\0\0':
                key_end += 2
            value = (key_end + 2 + 3) & ~3
            vbytes = vlen * 2 if vtype == 1 else vlen
            yield (block[pos + 6:key_end].decode('utf-16-le'), block[value:value + vbytes],
                   (value + vbytes + 3) & ~3, pos + length)
            pos = (pos + length + 3) & ~3

    (key, fixed, children, end), = nodes(0, len(block))
    check(key == 'VS_VERSION_INFO', key)
    signature, _, ms, ls = struct.unpack_from('<4I', fixed)
    check(signature == 0xFEEF04BD, 'no fixed file information')
    found = {'FixedFileVersion': '%d.%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)}
    for key, _, tables, tables_end in nodes(children, end):
        if key == 'StringFileInfo':
            for _, _, strings, strings_end in nodes(tables, tables_end):
                for name, value, _, _ in nodes(strings, strings_end):
                    found[name] = value.decode('utf-16-le').rstrip('\0')
    return found


def main():
    path, version = sys.argv[1:]
    found = version_strings(path)
    want = {'FixedFileVersion': version + '.0', 'FileVersion': version, 'ProductVersion': version,
            'ProductName': 'Tolvane', 'OriginalFilename': 'tolvane.exe'}
    wrong = {k: found.get(k) for k, v in want.items() if found.get(k) != v}
    check(not wrong, 'wrong version fields %s in %s' % (wrong, found))


if __name__ == "__main__":
    main()
