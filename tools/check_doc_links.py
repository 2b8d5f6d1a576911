#!/usr/bin/env python3
"""Checks that every link between README.md and the pages of docs/ leads somewhere.

    python3 tools/check_doc_links.py [ROOT]

A relative link (or picture) must name a file that exists, and a link
with #anchor a heading of that page, as the page's heading would be
linked on a rendered page (lower case, punctuation dropped, spaces as
hyphens). Links to web addresses and links inside code are not checked.
Prints each broken link with its file and line, and fails when there is one.
"""
import pathlib
import re
import sys

LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')


def anchor_of(heading, seen):
    slug = re.sub(r'[^\w\- ]', '', heading.strip().lower()).replace(' ', '-')
    count = seen.get(slug, 0)
    seen[slug] = count + 1
    return slug if count == 0 else '%s-%d' % (slug, count)


def prose_lines(page):
    """The page's lines outside code fences, as they stand."""
    fenced = False
    for number, line in enumerate(page.read_text(encoding='utf-8').splitlines(), 1):
        if line.lstrip().startswith('```'):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(page):
    seen = {}
    return {anchor_of(line.lstrip('#'), seen) for _, line in prose_lines(page) if line.startswith('#')}


def broken_links(root):
    pages = [root / 'README.md'] + sorted((root / 'docs').glob('**/*.md'))
    for page in pages:
        for number, line in prose_lines(page):
            for target in LINK.findall(re.sub(r'`[^`]*`', '', line)):
                if re.match(r'[a-z]+:', target):
                    continue
                path, _, anchor = target.partition('#')
                linked = (page.parent / path).resolve() if path else page
                if not linked.exists():
                    yield page, number, target, 'no such file'
                elif anchor and linked.suffix == '.md' and anchor not in anchors(linked):
                    yield page, number, target, 'no such heading'


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    broken = list(broken_links(root))
    for page, number, target, why in broken:
        print('%s:%d: %s: %s' % (page.relative_to(root), number, target, why))
    sys.exit(1 if broken else 0)


if __name__ == '__main__':
    main()
