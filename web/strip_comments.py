#!/usr/bin/env python3
"""Copies the page's own scripts into the page folder without their
whole-line comments (a line whose first characters are //), blank lines
and indentation, which are for the reader of the sources, not for the
browser. Lines inside a template literal that runs over several lines are
kept as they are.

    strip_comments.py FOLDER SCRIPT...
"""
import pathlib
import sys


def stripped(text):
    kept, in_template = [], False
    for line in text.splitlines(keepends=True):
        if not in_template:
            line = line.lstrip(" ")
            if line.startswith("//") or not line.strip():
                continue
        kept.append(line)
        # A backtick in a comment or a string would mislead this count; the
        # page's scripts have none, and a wrong count only keeps comments.
        if line.count("`") % 2:
            in_template = not in_template
    return "".join(kept)


def main():
    folder = pathlib.Path(sys.argv[1])
    for name in sys.argv[2:]:
        source = pathlib.Path(name)
        (folder / source.name).write_text(stripped(source.read_text(encoding="utf-8")), encoding="utf-8")


if __name__ == "__main__":
    main()
