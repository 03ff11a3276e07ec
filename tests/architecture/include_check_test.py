#!/usr/bin/env python3
"""The include check on small trees of its own: what it lets pass and what it refuses."""

import os
import tempfile
import unittest

import include_check

ARROWS = """```arrows
low:
mid: low
high: mid
tests: *
```
"""


def tree(files, arrows=ARROWS):
    root = tempfile.mkdtemp()
    with open(os.path.join(root, "ARCHITECTURE.md"), "w", encoding="utf-8") as page:
        page.write(arrows)
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as source:
            source.write(text)
    return root


class IncludeCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("an arrow", {"mid/a.cpp": '#include "low/b.h"\n'}, 0),
            ("two arrows in a row", {"high/a.cpp": '#include "low/b.h"\n'}, 0),
            ("its own folder", {"low/a.cpp": '#include "low/b.h"\n'}, 0),
            ("a library's header", {"low/a.cpp": '#include <mid/b.h>\n#include "stb/x.h"\n'}, 0),
            ("tests reach everything", {"tests/low/a.cpp": '#include "high/b.h"\n'}, 0),
            ("upwards", {"low/a.cpp": '#include "mid/b.h"\n'}, 1),
            ("upwards from deep inside", {"mid/x/y/a.h": '  #  include "high/b.h"\n'}, 1),
            ("a folder without a line", {"new/a.cpp": '#include "low/b.h"\n'}, 1),
            ("a build folder is no source", {"build/a.cpp": '#include "high/b.h"\n'}, 0),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                root = tree(dict(files, **{"high/b.h": "", "mid/b.h": "", "low/b.h": ""}))
                self.assertEqual(len(include_check.problems(root)), expected)

    def test_a_circle_in_the_table_is_refused(self):
        circle = "```arrows\na: b\nb: a\n```\n"
        self.assertEqual(include_check.problems(tree({}, circle)),
                         ["the arrows run in a circle through a/",
                          "the arrows run in a circle through b/"])

    def test_the_problem_names_the_file_and_the_folder(self):
        root = tree({"low/a.cpp": '#include "mid/b.h"\n', "mid/b.h": ""})
        self.assertEqual(include_check.problems(root),
                         [os.path.join("low", "a.cpp") + " includes mid/, which low/ may not reach"])


if __name__ == "__main__":
    unittest.main()
