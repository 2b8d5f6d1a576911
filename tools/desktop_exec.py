#!/usr/bin/env python3
"""Reads the Exec= value of a desktop entry by the desktop entry rules and
checks that it runs PROGRAM, alone, with no arguments.

    python3 tools/desktop_exec.py ENTRY PROGRAM

First the string rules (\\s \\n \\t \\r \\\\, no other escape), then the
Exec rules (words; double quotes with \\" \\` \\$ \\\\ inside; %% for a per
cent sign, no field code). Exit status 1 with the reason otherwise.
"""
import sys


def check(condition, problem):
    if not condition:
        sys.exit(problem)


def main():
    entry, want = sys.argv[1:]
    value = next(l[5:] for l in open(entry, encoding='utf-8').read().split('\n') if l.startswith('Exec='))
    # The string rules first: \s \n \t \r \\ and no other escape.
    text, i = '', 0
    escapes = {'s': ' ', 'n': '\n', 't': '\t', 'r': '\r', '\\': '\\'}
    while i < len(value):
        if value[i] == '\\':
            check(value[i + 1:i + 2] in escapes, 'an invalid escape in Exec=' + value)
            text += escapes[value[i + 1]]
            i += 2
        else:
            text += value[i]
            i += 1
    # Then the Exec rules: words, double quotes with \" \` \$ \\ inside, %% for %.
    words, word, quoted, i, in_word = [], '', False, 0, False
    while i < len(text):
        c = text[i]
        if quoted:
            if c == '\\' and i + 1 < len(text) and text[i + 1] in '"`$\\':
                word += text[i + 1]; i += 1
            elif c == '"':
                quoted = False
            else:
                word += c
        elif c == '"':
            quoted = in_word = True
        elif c == ' ':
            if in_word: words.append(word)
            word, in_word = '', False
        else:
            word += c; in_word = True
        i += 1
    check(not quoted, 'an open quote in ' + value)
    if in_word: words.append(word)
    # %% is a per cent sign; any other % is a field code, which this entry has none of.
    def per_cent(word):
        check('%' not in word.replace('%%', ''), 'a field code in Exec=' + value)
        return word.replace('%%', '%')
    words = [per_cent(w) for w in words]
    check(words == [want], 'Exec=%s reads as %r, not [%r]' % (value, words, want))


if __name__ == "__main__":
    main()
