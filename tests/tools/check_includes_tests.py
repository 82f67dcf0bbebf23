#!/usr/bin/env python3
"""tools/check_includes.py on small trees: what it lets through and what it stops."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_includes  # noqa: E402
from small_trees import write_tree  # noqa: E402

RULES = """# Rules

Text around the block is not read: platform/Foundation -> app

```include-rules
platform ->
frameworks -> platform
app -> frameworks platform

platform/UIKit -> platform/QuartzCore     # and through it platform/Foundation
platform/QuartzCore -> platform/Foundation
platform/QuartzCore/CATextLayer.cpp -> platform/UIKit

app/network -> app/common
app/shell -> app/network                  # and through it app/common
app/common ->
app/common/tools/Tool.cpp -> app/shell
```
"""

# A tree that keeps every rule: each file includes what it may.
TREE = {
    "platform/Foundation/NSObject.h": '#include <string>\n#include "Detail.h"\n',
    "platform/Foundation/Detail.h": "",
    "platform/QuartzCore/CALayer.h": '#include "Foundation/NSObject.h"\n',
    "platform/QuartzCore/CATextLayer.h": '#include "QuartzCore/CALayer.h"\n',
    "platform/QuartzCore/CATextLayer.cpp": '#include "UIKit/UIFont.h"\n',
    "platform/UIKit/UIFont.h": '#include <Foundation/NSObject.h>\n#include "QuartzCore/CALayer.h"\n',
    "frameworks/PLXKit/Kit.h": '#include "UIKit/UIFont.h"\n#include <openssl/evp.h>\n',
    "app/common/tools/Tool.h": '#include "PLXKit/Kit.h"\n#include "../categories/Cat.h"\n',
    "app/common/tools/Tool.cpp": '#include "common/tools/Tool.h"\n#include "shell/Shell.h"\n',
    "app/common/categories/Cat.h": '#include "Foundation/NSObject.h"\n',
    "app/network/Request.h": '#include "common/tools/Tool.h"\n',
    "app/shell/Shell.h": '#include "network/Request.h"\n#include "common/categories/Cat.h"\n',
    "tools/service/devices/Frames.h": '#include "common/tools/Tool.h"\n',
}


def run(files, rules=RULES, extra=None):
    """Exit status and output of the check on TREE changed by `files` (None removes a file)."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, TREE, files)
        os.makedirs(os.path.join(root, "docs"), exist_ok=True)
        with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w", encoding="utf-8") as out:
            out.write(rules)
        output, errors = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(output), contextlib.redirect_stderr(errors):
            status = check_includes.main(["--root", root] + (extra or []))
        return status, output.getvalue() + errors.getvalue()


class CheckIncludesTests(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(run({}), (0, ""))

    def test_forbidden_includes_fail_and_name_the_line(self):
        cases = [
            # (what, file, text, the line the check prints)
            ("platform reaches a framework", "platform/Foundation/NSObject.h",
             '#include <string>\n#include "PLXKit/Kit.h"\n',
             'platform/Foundation/NSObject.h:2: "PLXKit/Kit.h" is in frameworks/PLXKit'),
            ("platform reaches the application", "platform/UIKit/UIFont.h", '#include "common/tools/Tool.h"\n',
             "platform/UIKit/UIFont.h:1: \"common/tools/Tool.h\" is in app/common"),
            ("a framework reaches the application", "frameworks/PLXKit/Kit.h", "#include <shell/Shell.h>\n",
             "frameworks/PLXKit/Kit.h:1: <shell/Shell.h> is in app/shell"),
            ("a stand-in below reaches one above", "platform/QuartzCore/CALayer.h", '#include "UIKit/UIFont.h"\n',
             "platform/QuartzCore/CALayer.h:1: \"UIKit/UIFont.h\" is in platform/UIKit; docs/ARCHITECTURE.md "
             "does not let platform/QuartzCore include platform/UIKit"),
            ("a stand-in not listed reaches another", "platform/Foundation/Detail.h",
             '#include "QuartzCore/CALayer.h"\n', "platform/Foundation/Detail.h:1:"),
            ("an earlier subsystem reaches a later one", "app/network/Request.h", '#include "shell/Shell.h"\n',
             "app/network/Request.h:1: \"shell/Shell.h\" is in app/shell"),
            ("a file exception does not carry over to its header", "app/common/tools/Tool.h",
             '#include "shell/Shell.h"\n', "app/common/tools/Tool.h:1:"),
            ("a missing header of a tree folder still counts", "app/common/categories/Cat.h",
             '#include "network/Gone.h"\n', "app/common/categories/Cat.h:1: \"network/Gone.h\" is in app/network"),
            ("a relative path into another folder", "app/network/Request.h", '#include "../shell/Shell.h"\n',
             "app/network/Request.h:1: \"../shell/Shell.h\" is in app/shell"),
            ("spaces around the hash", "app/common/categories/Cat.h", '  #  include "shell/Shell.h"\n',
             "app/common/categories/Cat.h:1:"),
            ("a stand-in reaches tools by a name an include directory finds", "platform/UIKit/UIFont.h",
             '#include "Frames.h"\n', 'platform/UIKit/UIFont.h:1: "Frames.h" is in tools/; no layer includes tools/'),
            ("the application reaches tools by a path", "app/network/Request.h",
             '#include "../../tools/service/devices/Frames.h"\n', "app/network/Request.h:1:"),
            ("a path below an include directory of tools", "frameworks/PLXKit/Kit.h", "#include <devices/Frames.h>\n",
             "frameworks/PLXKit/Kit.h:1:"),
        ]
        for what, path, text, expected in cases:
            with self.subTest(what):
                status, output = run({path: text})
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)
                self.assertEqual(len(output.splitlines()), 1, output)

    def test_allowed_reaches_pass(self):
        cases = [
            ("through a folder that may", "app/shell/Shell.h", '#include "common/tools/Tool.h"\n'),
            ("two steps down a folder chain", "platform/UIKit/UIFont.h", '#include "Foundation/Detail.h"\n'),
            ("a header outside the tree", "app/network/Request.h", "#include <nlohmann/json.hpp>\n"),
            ("a block comment", "platform/Foundation/Detail.h", '/* old:\n#include "UIKit/UIFont.h"\n*/\n'),
            ("a line comment", "platform/Foundation/Detail.h", '// #include "UIKit/UIFont.h"\n'),
            ("a file that is not source", "platform/Foundation/notes.txt", '#include "UIKit/UIFont.h"\n'),
        ]
        for what, path, text in cases:
            with self.subTest(what):
                self.assertEqual(run({path: text}), (0, ""))

    def test_an_exception_that_outlived_its_include_fails(self):
        status, output = run({"app/common/tools/Tool.cpp": '#include "common/tools/Tool.h"\n'})
        self.assertEqual(status, 1)
        self.assertIn("docs/ARCHITECTURE.md:17: app/common/tools/Tool.cpp no longer includes app/shell", output)

    def test_unreadable_rules_stop_the_check(self):
        block = "```include-rules\n{}\n```\n"
        cases = [
            ("no arrow", block.format("app/shell app/common"), "line 2: expected 'FROM -> TO ...'"),
            ("outside the layers", block.format("tools -> app"), "'tools' is not under platform"),
            ("a file as a target", block.format("app/shell -> app/common/tools/Tool.h"), "not a file"),
            ("a rule given twice", block.format("app ->\napp -> platform"), "'app' already has a rule (line 2)"),
            ("an exception for a missing file", block.format("app/common/Gone.cpp -> app/shell"), "does not exist"),
            ("an open block", "```include-rules\napp ->\n", "not closed"),
        ]
        for what, rules, expected in cases:
            with self.subTest(what):
                status, output = run({}, rules=rules)
                self.assertEqual(status, 2, output)
                self.assertIn(expected, output)

    def test_rules_from_another_file(self):
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as rules:
            rules.write("```include-rules\nplatform ->\nframeworks ->\napp ->\n```\n")
        try:
            status, output = run({}, extra=["--rules", rules.name])
        finally:
            os.unlink(rules.name)
        self.assertEqual(status, 1)
        self.assertIn("frameworks/PLXKit/Kit.h:1: \"UIKit/UIFont.h\" is in platform/UIKit; " + rules.name, output)


if __name__ == "__main__":
    unittest.main()
