#!/usr/bin/env python3
"""Checks the Windows package and unpacks it.

    python3 tools/check_zip.py ZIP DEST VERSION

The zip holds exactly Tolvane/ with LICENSE.txt, NOTICES.txt, README.txt,
tolvane.exe and tolvane.ini; the texts are CR LF throughout; tolvane.ini,
LICENSE.txt and NOTICES.txt are examples/windows/tolvane.ini, LICENSE and
packaging/windows/NOTICES.txt (run from the source tree); README.txt names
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
    texts = ['Tolvane/LICENSE.txt', 'Tolvane/NOTICES.txt', 'Tolvane/README.txt', 'Tolvane/tolvane.ini']
    want = sorted(['Tolvane/', 'Tolvane/tolvane.exe'] + texts)
    check(names == want, 'the zip holds %s, not %s' % (names, want))
    for text in texts:
        data = z.read(text)
        check(data.replace(b'\r\n', b'').count(b'\n') == 0 and data.endswith(b'\r\n'), text + ': not CR LF throughout')
    check(z.read('Tolvane/tolvane.ini') == open('examples/windows/tolvane.ini', 'rb').read(), 'tolvane.ini is not the example')
    for text, source in (('Tolvane/LICENSE.txt', 'LICENSE'), ('Tolvane/NOTICES.txt', 'packaging/windows/NOTICES.txt')):
        same = z.read(text).replace(b'\r\n', b'\n') == open(source, 'rb').read()
        check(same, '%s is not %s' % (text, source))
    readme = z.read('Tolvane/README.txt').decode('ascii')
    for words in ('Tolvane ' + version, 'shell:startup', 'tolvane.ini', 'Tolvane.log', 'LICENSE.txt', 'NOTICES.txt'):
        check(words in readme, 'README.txt does not mention ' + words)
    z.extractall(dest)


if __name__ == "__main__":
    main()
