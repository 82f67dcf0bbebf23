#!/usr/bin/env python3
"""Fails on a text key or picture name that the code uses and resources/ does not hold.

The code is every source file under app/ and frameworks/. A use is a call of NSLocalizedString (a text
key) or UIImage::imageNamed (a picture name), or of one of the project's helpers that take one (HELPERS),
whose argument holds a string literal: each literal of the argument counts (`a ? "x" : "y"` uses both).
A literal followed by `+` starts a composed name; its family must be listed in FAMILIES with every
member the code can form, and each member is checked. An argument without a literal is read elsewhere
(a table, a caller) and is not looked at here.

A text key must have a text in every string table (resources/<lang>.lproj/Localizable.strings, LANGUAGES);
the tables must hold the same keys, each once, written "key" = "text"; with a text that is not empty.
A picture name resolves as UIImage::imageNamed finds it:
`name.png`, `name@2x.png`, `name@3x.png` (or .jpg, .jpeg) at the top of resources/ or in images/;
a name with a scale or a type in it names that file.

Exit status: 0 clean, 1 missing or unequal (one line each), 2 a table cannot be read.
"""

import argparse
import os
import re
import sys

SOURCE_FOLDERS = ("app", "frameworks")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm")
LANGUAGES = ("en", "zh-Hans")
PICTURE_TYPES = ("png", "jpg", "jpeg")

# Call name -> (kind, indices of the arguments that hold a name).
HELPERS = {
    "NSLocalizedString": ("text", (0,)),
    "imageNamed": ("picture", (0,)),
    "lvImageNamed": ("picture", (0,)),
    "lvImageNamedAndRenderingMode": ("picture", (0,)),
    "lv_imageViewWithImageNamed": ("picture", (0,)),
    "lv_imageViewWithStretchableImage": ("picture", (0,)),
    "lv_setImageWithStretchableImage": ("picture", (1,)),
    "hb_imageViewWithImageName": ("picture", (0,)),
    "hb_imageViewWithFrame": ("picture", (1,)),
    "hb_barButtonItemImageWithFrame": ("picture", (1,)),
    "hb_buttonSystemButtonWithFrame": ("picture", (1,)),
    "hb_buttonSystemButtonImageNamed": ("picture", (0,)),
    "creatImageViewWithFrame": ("picture", (1,)),
    "imageViewWithFrame": ("picture", (1,)),
    "showNoDataImageViewName": ("picture", (0,)),
    "sa_imageUrl": ("picture", (2,)),
    "imageHeight": ("picture", (0,)),
    "imageSize": ("picture", (0,)),
    "showSettingsAlert": ("text", (1, 2)),
}

# Names the code composes from a literal start: every member it can form.
FAMILIES = {
    ("text", "message_code_"): ["500", "1001", "1002", "1003", "1004", "1005", "1006", "2009", "3003", "3004",
                                "3007", "3008", "3009", "3022", "3024", "3026", "3029", "3036", "3061", "6001"],
    ("text", "scan_help_tip_"): ["1", "2", "3"],
    ("picture", "demohome_alarm_bg_pic_cloud_icon_"): ["zh-Hans", "zh-Hant", "de", "en"],
    ("text", "msg_name_"): [str(n) for n in range(1, 8)],
    ("text", "msg_alarm_type_"): [str(n) for n in range(1, 56)],
    ("text", "msg_simple_name_"): [str(n) for n in range(1, 6)],
    ("text", "HomeTimeZone_"): [str(n) for n in range(1, 26)],
}

CALL = re.compile(r"\b(" + "|".join(sorted(HELPERS, key=len, reverse=True)) + r")\s*\(")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


class TableError(Exception):
    pass


def strip_comments(text):
    """The source with comments blanked (line breaks kept), string and character literals untouched."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(text, start):
    """The top-level arguments of the call whose "(" is at `start`, as texts."""
    depth, i, n, args, begin = 0, start, len(text), [], start + 1
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[begin:i])
                return args
        elif c == "," and depth == 1:
            args.append(text[begin:i])
            begin = i + 1
        i += 1
    return args


def depth_at(text):
    """How many brackets are open at the end of `text` (string literals skipped)."""
    depth = 0
    for c in LITERAL.sub('""', text):
        depth += 1 if c in "([{" else -1 if c in ")]}" else 0
    return depth


def unescape(literal):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), literal)


def uses_in(text):
    """(kind, name, composed) for every use in one source text, with the line of each."""
    text = strip_comments(text)
    for match in CALL.finditer(text):
        kind, indices = HELPERS[match.group(1)]
        args = arguments(text, match.end() - 1)
        line = text.count("\n", 0, match.start()) + 1
        for argument in (args[index] for index in indices if index < len(args)):
            yield from literals_in(kind, argument, line)


def literals_in(kind, argument, line):
    for literal in LITERAL.finditer(argument):
            # A literal inside a nested call is that call's argument; one after "+" ends a composed name.
        before = argument[:literal.start()]
        if depth_at(before) or re.search(r"\+\s*$", before):
            continue
        composed = re.match(r"\s*\+", argument[literal.end():]) is not None
        yield kind, unescape(literal.group(1)), composed, line


def source_uses(root):
    found = []
    for folder in SOURCE_FOLDERS:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for kind, value, composed, line in uses_in(source.read()):
                        found.append((kind, value, composed, os.path.relpath(path, root), line))
    return found


def parse_strings(text):
    """The entries of a strings table; TableError at the first fault."""
    entries, i, n = {}, 0, len(text)

    def skip(i):
        while i < n:
            if text[i].isspace():
                i += 1
            elif text.startswith("/*", i):
                j = text.find("*/", i + 2)
                if j < 0:
                    raise TableError("a comment that never ends at line %d" % (text.count("\n", 0, i) + 1))
                i = j + 2
            elif text.startswith("//", i):
                j = text.find("\n", i)
                i = n if j < 0 else j + 1
            else:
                break
        return i

    def quoted(i):
        if i >= n or text[i] != '"':
            raise TableError("a quoted text expected at line %d" % (text.count("\n", 0, i) + 1))
        j, out = i + 1, []
        while j < n and text[j] != '"':
            if text[j] == "\\" and j + 1 < n:
                out.append({"n": "\n", "t": "\t", "r": "\r"}.get(text[j + 1], text[j + 1]))
                j += 2
            else:
                out.append(text[j])
                j += 1
        if j >= n:
            raise TableError("a quoted text that never ends at line %d" % (text.count("\n", 0, i) + 1))
        return "".join(out), j + 1

    while True:
        i = skip(i)
        if i >= n:
            return entries
        line = text.count("\n", 0, i) + 1
        key, i = quoted(i)
        i = skip(i)
        if i >= n or text[i] != "=":
            raise TableError('"=" expected after "%s" at line %d' % (key, line))
        value, i = quoted(skip(i + 1))
        i = skip(i)
        if i >= n or text[i] != ";":
            raise TableError('";" expected after the text of "%s" at line %d' % (key, line))
        if key in entries:
            raise TableError('"%s" twice (line %d)' % (key, line))
        if not value:  # a blank separator (" ") is a text of its own
            raise TableError('"%s" has an empty text (line %d)' % (key, line))
        entries[key] = value
        i += 1


def read_tables(resources):
    tables = {}
    for language in LANGUAGES:
        path = os.path.join(resources, language + ".lproj", "Localizable.strings")
        try:
            with open(path, encoding="utf-8") as table:
                tables[language] = parse_strings(table.read())
        except OSError as error:
            raise TableError("%s: %s" % (path, error.strerror))
        except TableError as error:
            raise TableError("%s: %s" % (path, error))
    return tables


def picture_files(resources):
    files = set()
    for folder in (resources, os.path.join(resources, "images")):
        if os.path.isdir(folder):
            files.update(name for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name)))
    return files


def picture_found(name, files):
    stem, dot, kind = name.rpartition(".")
    if dot and kind.lower() in PICTURE_TYPES + ("gif",):
        if re.search(r"@[23]x$", stem):
            return name in files
        return any(stem + scale + "." + kind in files for scale in ("", "@2x", "@3x"))
    return any(name + scale + "." + kind in files for scale in ("", "@2x", "@3x") for kind in PICTURE_TYPES)


def check(root):
    """The faults, one text each."""
    resources = os.path.join(root, "resources")
    tables = read_tables(resources)
    files = picture_files(resources)
    faults = []
    every = set().union(*(set(table) for table in tables.values()))
    for language, table in tables.items():
        for key in sorted(every - set(table)):
            faults.append('text "%s" has no %s text' % (key, language))
    wanted = {}  # (kind, name) -> first place
    for kind, value, composed, path, line in source_uses(root):
        place = "%s:%d" % (path, line)
        if composed:
            members = FAMILIES.get((kind, value))
            if members is None:
                faults.append('%s: composed %s name "%s..." is not a family of check_resources.FAMILIES'
                              % (place, kind, value))
                continue
            for member in members:
                wanted.setdefault((kind, value + member), place)
        elif value:
            wanted.setdefault((kind, value), place)
    for (kind, name), place in sorted(wanted.items(), key=lambda item: item[1]):
        if kind == "text":
            for language, table in tables.items():
                if name not in table:
                    faults.append('%s: text "%s" is missing from %s.lproj' % (place, name, language))
        elif not picture_found(name, files):
            faults.append('%s: picture "%s" is missing from resources/' % (place, name))
    return faults


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args(argv)
    try:
        faults = check(args.root)
    except TableError as error:
        print("check_resources: %s" % error)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
