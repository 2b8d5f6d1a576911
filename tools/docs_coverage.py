#!/usr/bin/env python3
"""Lists what an earlier README.md said that README.md and docs/ no longer say.

    python3 tools/docs_coverage.py REVISION [--allow FILE]

Each non-empty line of README.md at REVISION (a git revision), with its
spaces collapsed, must stand in the text of today's README.md or of a page
in docs/, collapsed the same way, so text that moved and was wrapped anew
is found; list marks and emphasis do not count. A table row is looked for
cell by cell. Lines that only frame
the text (headings, code fences, a table's rule) are left out. A line
listed in the --allow file (one a line, as it stood) is one that was
reworded on purpose. Prints each line not found and fails when there is one.
"""
import pathlib
import re
import subprocess
import sys


def collapse(text):
    """The words of text, without list marks and emphasis, one space apart."""
    text = re.sub(r'(?m)^\s*(-|\d+\.)\s+', '', text).replace('*', '')
    return ' '.join(text.split())


def pieces(line):
    """What of an old line must be found: the line, or a table row's cells."""
    stripped = line.strip()
    if stripped.startswith('|') and stripped.endswith('|'):
        return [collapse(cell) for cell in stripped.strip('|').split('|') if cell.strip()]
    return [collapse(stripped)]


def framing(line):
    stripped = line.strip()
    return (not stripped or stripped.startswith('#') or stripped.startswith('```')
            or re.fullmatch(r'[|\-: ]+', stripped) is not None)


def main():
    args = sys.argv[1:]
    allowed = set()
    if '--allow' in args:
        at = args.index('--allow')
        allowed = {line.rstrip('\n') for line in open(args[at + 1], encoding='utf-8')}
        del args[at:at + 2]
    if len(args) != 1:
        sys.exit(__doc__)
    old = subprocess.run(['git', 'show', args[0] + ':README.md'], check=True,
                         capture_output=True, text=True).stdout
    root = pathlib.Path(__file__).resolve().parent.parent
    pages = [root / 'README.md'] + sorted((root / 'docs').glob('**/*.md'))
    new = collapse(' '.join(page.read_text(encoding='utf-8') for page in pages))
    missing = [line for line in old.splitlines()
               if not framing(line) and line not in allowed
               and not all(piece in new for piece in pieces(line))]
    for line in missing:
        print('not found:', line)
    print('%d lines of the old README not found in README.md and docs/' % len(missing))
    sys.exit(1 if missing else 0)


if __name__ == '__main__':
    main()
