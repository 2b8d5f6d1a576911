#!/usr/bin/env python3
"""Checks the Windows package and unpacks it.

    python3 tools/check_zip.py ZIP DEST VERSION

The zip holds exactly Tolvane/ with README.txt, tolvane.exe and
tolvane.ini; both texts are CR LF throughout; tolvane.ini is
examples/windows/tolvane.ini (run from the source tree); README.txt names
the version and what a user needs. Then it unpacks the zip into DEST.
Exit status 1 with the first difference.
"""
import sys
import zipfile


def check(condition, problem):
    if not condition:
        sys.exit(problem)


def main():
    path, dest, version = sys.argv[1:]
    z = zipfile.ZipFile(path)
    names = sorted(z.namelist())
    want = ['Tolvane/', 'Tolvane/README.txt', 'Tolvane/tolvane.exe', 'Tolvane/tolvane.ini']
    check(names == want, 'the zip holds %s, not %s' % (names, want))
    for text in ('Tolvane/README.txt', 'Tolvane/tolvane.ini'):
        data = z.read(text)
        check(data.replace(b'\r\n', b'').count(b'\n') == 0 and data.endswith(b'\r\n'), text + ': not CR LF throughout')
    check(z.read('Tolvane/tolvane.ini') == open('examples/windows/tolvane.ini', 'rb').read(), 'tolvane.ini is not the example')
    readme = z.read('Tolvane/README.txt').decode('ascii')
    for words in ('Tolvane ' + version, 'shell:startup', 'tolvane.ini', 'Tolvane.log'):
        check(words in readme, 'README.txt does not mention ' + words)
    z.extractall(dest)


if __name__ == "__main__":
    main()
