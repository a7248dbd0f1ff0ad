#!/usr/bin/env python3
"""scripts/check-layers run against small trees made for each case."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

MAP = """\
platform -> (nothing)
language -> platform
engine   -> platform
forms    -> language
tests    -> *
"""


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="drelm-layers-")
        self.root = self.folder.name
        self.write_map(MAP)
        self.write("platform/clock.h", "#pragma once\n#include <chrono>\n")
        self.write("language/res_loader.h", '#pragma once\n#include "platform/clock.h"\n')
        self.write("engine/ftp_job.h", '#pragma once\n#include "platform/clock.h"\n#include "engine/x.h"\n')
        self.write("forms/form.cpp", '#include "forms/form.h"\n#include "language/res_loader.h"\n')
        self.write("tests/forms/form_test.cpp", '#include "engine/ftp_job.h"\n#include "forms/form.h"\n')
        self.write("docs/notes.md", '#include "engine/ftp_job.h"\n')

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def write_map(self, lines):
        self.write("CONTRIBUTING.md", "# Working here\n\n```layers\n" + lines + "```\n\nMore text.\n")

    def run_check(self):
        done = subprocess.run([sys.executable, SCRIPT, "--root", self.root], capture_output=True,
                              text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr

    def test_a_tree_that_follows_the_map_passes(self):
        code, output = self.run_check()
        self.assertEqual(code, 0, output)
        self.assertIn("5 files in 5 folders follow the layer map", output)

    def test_forms_including_the_engine_fails(self):
        self.write("forms/form.h", '#pragma once\n#include <string>\n\n#include "engine/ftp_job.h"\n')
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn("forms/form.h:4: forms/ may not include engine/ftp_job.h (forms -> language)", output)
        self.assertEqual(output.count("may not include"), 1, output)

    def test_angle_brackets_and_subfolders_are_checked_too(self):
        self.write("language/deep/part.cpp", "#include <engine/ftp_job.h>\n")
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn(os.path.join("language", "deep", "part.cpp") + ":1: language/ may not include", output)

    def test_the_lowest_layer_may_include_no_folder(self):
        self.write("platform/event.cpp", '#include "platform/event.h"\n  #  include "language/res_loader.h"\n')
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn("platform/event.cpp:2: platform/ may not include language/res_loader.h "
                      "(platform -> (nothing))", output)

    def test_an_include_that_climbs_out_of_its_folder_fails(self):
        self.write("forms/view.cpp", '#include "../engine/ftp_job.h"\n')
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn("forms/view.cpp:1: \"../engine/ftp_job.h\" climbs out of its folder", output)

    def test_a_folder_with_sources_missing_from_the_map_fails(self):
        self.write("widgets/button.cpp", '#include "platform/clock.h"\n')
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn("widgets/ holds C++ files but is not on the layer map", output)

    def test_build_folders_are_passed_over(self):
        self.write("build/CMakeCache.txt", "")
        self.write("build/engine/generated.cpp", '#include "forms/form.h"\n')
        self.write("engine/build-asan/CMakeCache.txt", "")
        self.write("engine/build-asan/generated.cpp", '#include "forms/form.h"\n')
        code, output = self.run_check()
        self.assertEqual(code, 0, output)

    def test_a_map_that_goes_round_in_a_circle_is_refused(self):
        self.write_map(MAP.replace("platform -> (nothing)", "platform -> forms"))
        code, output = self.run_check()
        self.assertEqual(code, 2, output)
        self.assertIn("circle: platform -> forms -> language -> platform", output)

    def test_a_map_naming_an_unknown_folder_is_refused(self):
        self.write_map(MAP.replace("forms    -> language", "forms    -> language services"))
        code, output = self.run_check()
        self.assertEqual(code, 2, output)
        self.assertIn("forms -> services, but services is not on the map", output)

    def test_without_exactly_one_map_block_nothing_is_checked(self):
        self.write("CONTRIBUTING.md", "# Working here\n\nNo map.\n")
        code, output = self.run_check()
        self.assertEqual(code, 2, output)
        self.assertIn("found 0", output)
        self.write("CONTRIBUTING.md", textwrap.dedent("""\
            ```layers
            platform -> (nothing)
            ```
            ```layers
            engine -> platform
            ```
            """))
        code, output = self.run_check()
        self.assertEqual(code, 2, output)
        self.assertIn("found 2", output)


if __name__ == "__main__":
    unittest.main()
