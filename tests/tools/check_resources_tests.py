#!/usr/bin/env python3
"""tools/check_resources.py on small trees: which uses it finds, what it lets through and what it stops."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_resources  # noqa: E402
from small_trees import write_tree  # noqa: E402

EN = '/* English */\n"ok" = "OK";\n"cancel" = "Cancel";\n// a line comment\n"quote" = "Say \\"hi\\"";\n'
ZH = '"ok" = "确定";\n"cancel" = "取消";\n"quote" = "说\\"你好\\"";\n'

# A tree whose every use resolves.
TREE = {
    "resources/en.lproj/Localizable.strings": EN,
    "resources/zh-Hans.lproj/Localizable.strings": ZH,
    "resources/images/back@2x.png": "",
    "resources/images/back@3x.png": "",
    "resources/logo.jpg": "",
    "resources/images/hud@2x.png": "",
    "app/shell/Page.cpp": 'void f() {\n'
                          '    title(NSLocalizedString("ok", ""));\n'
                          '    UIImage::imageNamed("back");\n'
                          '    lvImageNamed("logo");\n'
                          '    UIImage::imageNamed("hud@2x.png");\n'
                          '    NSLocalizedString(key, "");  // read from a table: not looked at\n'
                          '}\n',
    "frameworks/Kit/Kit.cpp": 'auto t = NSLocalizedString(flag ? "ok" : "cancel", "");\n',
}


def run(files):
    """Exit status and output lines of the check on TREE changed by `files` (None removes a file)."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, TREE, files)
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            status = check_resources.main(["--root", root])
    return status, output.getvalue().splitlines()


class FindsUses(unittest.TestCase):
    def uses(self, source):
        return [(kind, name, composed) for kind, name, composed, _ in check_resources.uses_in(source)]

    def test_cases(self):
        cases = [
            ('NSLocalizedString("a", "")', [("text", "a", False)]),
            ('NSLocalizedString(x < 30 ? "a" : "b", "")', [("text", "a", False), ("text", "b", False)]),
            ('NSLocalizedString("tip_" + std::to_string(i), "")', [("text", "tip_", True)]),
            ('imageNamed("icon_" + lang.value_or("en"))', [("picture", "icon_", True)]),
            ('imageNamed(lookUp("image"))', []),
            ('imageNamed(name + ".png")', []),
            ('NSLocalizedString(key, "")', []),
            ('// NSLocalizedString("in_a_comment", "")', []),
            ('/* imageNamed("in_a_block")\n */', []),
            ('auto s = "NSLocalizedString(\\"in_a_text\\")";', []),
            ('hb_imageViewWithFrame(CGRectMake(0, 0, 1, 1), "pic")', [("picture", "pic", False)]),
            ('showSettingsAlert(*this, "title_key", "message_key")',
             [("text", "title_key", False), ("text", "message_key", False)]),
            ('UIImage::imageNamed(\n    "two_lines")', [("picture", "two_lines", False)]),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(self.uses(source), expected)

    def test_line_numbers(self):
        found = list(check_resources.uses_in('/* one\ntwo */\nx;\nimageNamed("p");\n'))
        self.assertEqual(found[0][3], 4)


class Checks(unittest.TestCase):
    def test_a_tree_whose_uses_resolve_passes(self):
        self.assertEqual(run({}), (0, []))

    def test_missing_text_names_the_use_and_the_table(self):
        status, lines = run({"app/shell/More.cpp": 'x(NSLocalizedString("gone", ""));\n'})
        self.assertEqual(status, 1)
        self.assertEqual(lines, ['app/shell/More.cpp:1: text "gone" is missing from en.lproj',
                                 'app/shell/More.cpp:1: text "gone" is missing from zh-Hans.lproj'])

    def test_missing_picture(self):
        status, lines = run({"app/shell/More.cpp": '\nUIImage::imageNamed("nowhere");\n'})
        self.assertEqual((status, lines), (1, ['app/shell/More.cpp:2: picture "nowhere" is missing from resources/']))

    def test_picture_names_resolve_as_the_platform_finds_them(self):
        cases = [("back", True), ("logo", True), ("hud", True), ("hud@2x.png", True), ("hud@3x.png", False),
                 ("back.png", True), ("logo.png", False), ("images", False)]
        for name, found in cases:
            with self.subTest(name=name):
                status, _ = run({"app/shell/More.cpp": 'UIImage::imageNamed("%s");\n' % name})
                self.assertEqual(status, 0 if found else 1)

    def test_a_text_in_one_table_only(self):
        status, lines = run({"resources/zh-Hans.lproj/Localizable.strings": ZH + '"extra" = "多余";\n'})
        self.assertEqual((status, lines), (1, ['text "extra" has no en text']))

    def test_composed_names_check_every_member_of_their_family(self):
        source = 'NSLocalizedString("scan_help_tip_" + std::to_string(i), "");\n'
        status, lines = run({"app/adddevice/Help.cpp": source,
                             "resources/en.lproj/Localizable.strings": EN + '"scan_help_tip_1" = "a";\n'
                             '"scan_help_tip_2" = "b";\n"scan_help_tip_3" = "c";\n',
                             "resources/zh-Hans.lproj/Localizable.strings": ZH + '"scan_help_tip_1" = "甲";\n'
                             '"scan_help_tip_2" = "乙";\n'})
        self.assertEqual(status, 1)
        self.assertEqual(lines, ['text "scan_help_tip_3" has no zh-Hans text',
                                 'app/adddevice/Help.cpp:1: text "scan_help_tip_3" is missing from zh-Hans.lproj'])

    def test_a_composed_name_outside_the_families_fails(self):
        status, lines = run({"app/shell/More.cpp": 'UIImage::imageNamed("tab_" + name);\n'})
        self.assertEqual(status, 1)
        self.assertIn('composed picture name "tab_..."', lines[0])

    def test_malformed_tables_stop_the_check(self):
        cases = [('"a" = "b"\n', '";" expected'), ('"a" "b";\n', '"=" expected'), ('"a" = "b;\n', "never ends"),
                 ('/* open\n"a" = "b";\n', "never ends"), ('"a" = "b";\n"a" = "c";\n', "twice"),
                 ('"a" = "";\n', "empty text"), ('a = "b";\n', "quoted text expected")]
        for text, message in cases:
            with self.subTest(text=text):
                status, lines = run({"resources/en.lproj/Localizable.strings": text})
                self.assertEqual(status, 2)
                self.assertIn(message, lines[0])

    def test_a_missing_table_stops_the_check(self):
        status, lines = run({"resources/zh-Hans.lproj/Localizable.strings": None})
        self.assertEqual(status, 2)
        self.assertIn("zh-Hans.lproj", lines[0])

    def test_escaped_quotes_are_read_as_texts(self):
        table = check_resources.parse_strings('"quote" = "Say \\"hi\\"";\n"line" = "a\\nb";\n')
        self.assertEqual(table, {"quote": 'Say "hi"', "line": "a\nb"})


if __name__ == "__main__":
    unittest.main()
