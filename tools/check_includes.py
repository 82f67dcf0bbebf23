#!/usr/bin/env python3
"""Fails on an #include that crosses folders in a way the include rules do not allow.

The rules are the fenced block marked `include-rules` in docs/ARCHITECTURE.md (or --rules FILE), one
rule a line, `FROM -> TO ...`:
  - FROM a layer (`app`): every folder of the layer may include every folder of the TO layers;
  - FROM a folder (`app/home`): it may include the TO folders and, through them, what their folder
    rules allow, and so on;
  - FROM a file (`app/common/tools/SAVideoTool.cpp`): that one file may also include the TO folders.
A folder is the first level below a layer (`platform/UIKit`, `app/settings`); a file may always include
its own folder. No layer includes `tools/` (the local cloud service and its devices stand for the peers the
program talks to), whether by a path or by a name an include directory finds there. Includes that name nothing in the tree (the standard library, Debian's headers) are not
looked at. A file rule must name a file that exists and a folder it does include, so the exceptions
cannot outlive their reason.

Exit status: 0 clean, 1 forbidden includes (one line each), 2 the rules cannot be read.
"""

import argparse
import os
import re
import sys

LAYERS = ("platform", "frameworks", "app")
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx", ".m", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FENCE = "```"


class RulesError(Exception):
    pass


class Rules:
    def __init__(self):
        self.layers = {}   # layer -> set of layers
        self.folders = {}  # folder -> set of folders or layers
        self.files = {}    # file -> set of folders or layers
        self.lines = {}    # FROM -> line number in the rules file, for messages

    def folder_reach(self, folder):
        """The folders and layers a folder may include through folder rules, itself excluded."""
        seen, todo = set(), [folder]
        while todo:
            for target in self.folders.get(todo.pop(), ()):
                if target not in seen:
                    seen.add(target)
                    todo.append(target)
        seen.discard(folder)
        return seen


def rule_lines(text):
    """(line number, text) of the include-rules block; the whole text when it has no such block."""
    lines = text.splitlines()
    block, inside, found = [], False, False
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if not inside and stripped.startswith(FENCE) and stripped[len(FENCE):].strip() == "include-rules":
            inside = found = True
        elif inside and stripped.startswith(FENCE):
            inside = False
        elif inside:
            block.append((number, line))
    if inside:
        raise RulesError("the include-rules block is not closed")
    return block if found else list(enumerate(lines, 1))


def parse_rules(text, root):
    rules = Rules()
    for number, line in rule_lines(text):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if "->" not in line:
            raise RulesError(f"line {number}: expected 'FROM -> TO ...', got '{line}'")
        left, right = (part.strip() for part in line.split("->", 1))
        source, targets = left.strip("/"), [t.strip("/") for t in right.split()]
        if len(source.split()) != 1 or not source:
            raise RulesError(f"line {number}: one FROM a line, got '{left}'")
        for name in [source] + targets:
            if name.split("/")[0] not in LAYERS:
                raise RulesError(f"line {number}: '{name}' is not under {', '.join(LAYERS)}")
        for target in targets:
            if len(target.split("/")) > 2:
                raise RulesError(f"line {number}: '{target}': a rule allows a layer or a folder, not a file")
        if source in rules.lines:
            raise RulesError(f"line {number}: '{source}' already has a rule (line {rules.lines[source]})")
        rules.lines[source] = number
        depth = len(source.split("/"))
        if depth == 1:
            if any("/" in target for target in targets):
                raise RulesError(f"line {number}: a layer rule names layers only")
            rules.layers[source] = set(targets)
        elif depth == 2:
            rules.folders[source] = set(targets)
        else:
            if not os.path.isfile(os.path.join(root, source)):
                raise RulesError(f"line {number}: '{source}' does not exist")
            rules.files[source] = set(targets)
    return rules


def folder_of(path):
    """The layer folder of a tree path ('app/common/tools/X.h' -> 'app/common'), or None."""
    parts = path.split("/")
    return parts[0] + "/" + parts[1] if len(parts) > 2 and parts[0] in LAYERS else None


TOOLS = "tools"


def tools_files(root):
    """The source files under tools/, as tree paths."""
    found = []
    for folder, dirs, files in os.walk(os.path.join(root, TOOLS)):
        dirs.sort()
        found += [os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                  for name in sorted(files) if name.endswith(SOURCE_SUFFIXES)]
    return found


def resolve(root, including, bracket, name, tools=()):
    """The tree folder an include reaches, TOOLS for a file under tools/, or None for a header from outside
    the tree."""
    candidates = []
    if bracket == '"':
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(including), name)))
    candidates += [os.path.normpath(os.path.join(layer, name)) for layer in LAYERS]
    for candidate in candidates:
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            candidate = candidate.replace(os.sep, "/")
            return TOOLS if candidate.startswith(TOOLS + "/") else folder_of(candidate)
    first = name.split("/")[0]
    if "/" in name:
        for layer in LAYERS:
            if os.path.isdir(os.path.join(root, layer, first)):
                return layer + "/" + first
    # A name that only an include directory below tools/ finds.
    suffix = "/" + os.path.normpath(name).replace(os.sep, "/")
    if any(tool.endswith(suffix) for tool in tools):
        return TOOLS
    return None


def includes_of(path):
    """(line number, bracket, name) of every #include outside comments."""
    found, in_comment = [], False
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            code, rest = "", line
            while rest:
                if in_comment:
                    end = rest.find("*/")
                    if end < 0:
                        rest = ""
                    else:
                        in_comment, rest = False, rest[end + 2:]
                else:
                    start = rest.find("/*")
                    if start < 0:
                        code, rest = code + rest, ""
                    else:
                        code, rest, in_comment = code + rest[:start] + " ", rest[start + 2:], True
            match = INCLUDE.match(code)
            if match:
                found.append((number, match.group(1), match.group(2)))
    return found


def allowed(rules, path, source, target):
    if target == source:
        return True
    layer, target_layer = source.split("/")[0], target.split("/")[0]
    if target_layer in rules.layers.get(layer, ()):
        return True
    grants = rules.folder_reach(source) | rules.files.get(path, set())
    return target in grants or target_layer in grants


def source_files(root):
    for layer in LAYERS:
        for folder, dirs, files in os.walk(os.path.join(root, layer)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root, rules, rules_name):
    problems, used = [], {path: set() for path in rules.files}
    tools = tools_files(root)
    for path in source_files(root):
        source = folder_of(path)
        if source is None:
            continue
        for number, bracket, name in includes_of(os.path.join(root, path)):
            target = resolve(root, path, bracket, name, tools)
            if target is None:
                continue
            if target == TOOLS:
                spelled = f"<{name}>" if bracket == "<" else f'"{name}"'
                problems.append(f"{path}:{number}: {spelled} is in tools/; no layer includes tools/")
                continue
            if path in used and target != source:
                used[path].update({target, target.split("/")[0]})
            if not allowed(rules, path, source, target):
                spelled = f"<{name}>" if bracket == "<" else f'"{name}"'
                problems.append(f"{path}:{number}: {spelled} is in {target}; "
                                f"{rules_name} does not let {source} include {target}")
    for path, targets in rules.files.items():
        for target in sorted(targets - used[path]):
            problems.append(f"{rules_name}:{rules.lines[path]}: {path} no longer includes {target}; "
                            f"remove it from the rule")
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the source tree (default: the one this script is in)")
    parser.add_argument("--rules", help="the rules file (default: ROOT/docs/ARCHITECTURE.md)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    rules_path = args.rules or os.path.join(root, "docs", "ARCHITECTURE.md")
    rules_name = os.path.relpath(rules_path, root) if not args.rules else args.rules
    try:
        with open(rules_path, encoding="utf-8") as rules_file:
            rules = parse_rules(rules_file.read(), root)
    except (OSError, RulesError) as error:
        print(f"{rules_name}: {error}", file=sys.stderr)
        return 2
    problems = check(root, rules, rules_name)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
