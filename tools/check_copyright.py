#!/usr/bin/env python3
"""Checks the .deb's copyright file against the project's license.

    python3 tools/check_copyright.py COPYRIGHT LICENSE

COPYRIGHT is in Debian's machine-readable format; its "Files: *" stanza
names the holder of LICENSE's copyright line, and its license, whose
stand-alone stanza holds LICENSE's text from "Permission" on, word for
word. Exit status 1 with the first difference.
"""
import re
import sys


def stanzas(text):
    """The paragraphs as lists of (field, value) in order; a value's
    continuation lines lose their leading space, and "." stands for an
    empty line."""
    result = []
    for paragraph in re.split(r'\n\s*\n', text.strip('\n')):
        fields = []
        for line in paragraph.split('\n'):
            if line.startswith((' ', '\t')):
                rest = line[1:]
                fields[-1][1].append('' if rest.strip() == '.' else rest)
            else:
                name, _, value = line.partition(':')
                fields.append((name, [value.strip()]))
        result.append({name: lines for name, lines in fields})
    return result


def main():
    copyright_path, license_path = sys.argv[1:]
    paragraphs = stanzas(open(copyright_path, encoding='utf-8').read())
    header, files = paragraphs[0], paragraphs[1]
    license_text = open(license_path, encoding='utf-8').read()
    holder = re.search(r'^Copyright \(c\) (.+)$', license_text, re.M).group(1)
    terms = license_text[license_text.index('Permission'):].strip('\n').split('\n')

    def check(condition, problem):
        if not condition:
            sys.exit('%s: %s' % (copyright_path, problem))

    check(header.get('Format', [''])[0].endswith('/copyright-format/1.0/'), 'no Format: line of the 1.0 format')
    check(files.get('Files') == ['*'], 'the second stanza is not "Files: *"')
    check(files.get('Copyright') == [holder], 'Copyright: %s, LICENSE has %s' % (files.get('Copyright'), holder))
    name = files.get('License', [''])[0]
    named = [p for p in paragraphs if p.get('License', [''])[0] == name and 'Files' not in p]
    check(name and len(named) == 1, 'no stand-alone stanza for the license %s' % name)
    check(named[0]['License'][1:] == terms, 'the text of %s is not LICENSE\'s' % name)


if __name__ == "__main__":
    main()
