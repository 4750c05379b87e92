#!/usr/bin/env python3
"""scripts/check-layers.py on a small tree of its own: passes on the clean tree, and fails,
naming file and line, on each kind of include that breaks the layers; the list of known
violations is accepted while true and fails once a line of it is no longer true."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get('VESMAR_SOURCE_DIR') or os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
CHECK = os.path.join(SOURCE_DIR, 'scripts', 'check-layers.py')

TABLE = """# Fixture

<!-- layers -->
| folder | what it holds | layer |
| --- | --- | --- |
| `app/` | main | programs |
| `shell/` | start and hooks | shell |
| `sales/` | sales | business |
| `people/` | people | business |
| `ui/` | controls and the page base | ui |
| `core/` | records | core |
<!-- /layers -->
"""

# The clean tree: a business folder reads another's data module and a dialog of ui/; the shell
# includes the pages of both; every folder's README names what it includes.
CLEAN = {
    'README.md': TABLE,
    'CMakeLists.txt': 'set(VESMAR_CODE_FOLDERS\n  core ui people sales shell app)\n',
    'app/README.md': 'May include: `shell/`.\n',
    'app/main.cpp': '#include "shell/Hooks.h"\n',
    'shell/README.md': 'May include: `sales/`, `people/`, `ui/`, `core/`.\n',
    'shell/Hooks.h': '#pragma once\n',
    'shell/Hooks.cpp': '#include "shell/Hooks.h"\n#include "people/pages/PeopleFm.h"\n'
                       '#include "sales/pages/SalesFm.h"\n',
    'sales/README.md': 'May include: `ui/`, `core/` and the people (`people/`).\n',
    'sales/data/SalesDm.h': '#pragma once\n#include "core/Rec.h"\n#include "people/data/PeopleDm.h"\n',
    'sales/pages/SalesFm.h': '#pragma once\n#include "ui/pages/PageBase.h"\n'
                             'class TSalesFm : public TFormCustomChild {\n};\n',
    'sales/pages/SalesFm.cpp': '#include "sales/pages/SalesFm.h"\n#include "sales/data/SalesDm.h"\n'
                               '#include "ui/controls/AskDlg.h"\n',
    'people/README.md': 'May include: `ui/`, `core/`; never a page of sales.\n',
    'people/data/PeopleDm.h': '#pragma once\n#include "core/Rec.h"\nstruct TPeopleDm {};\n',
    'people/data/PeopleDm.cpp': '#include "PeopleDm.h"\n',
    'people/pages/PeopleFm.h': '#pragma once\n#include "ui/pages/PageBase.h"\n#include "people/data/PeopleDm.h"\n'
                               'class TPeopleFm : public TFormCustomChild {\n};\n',
    'people/pages/PeopleFindFm.h': '#pragma once\n#include "people/pages/PeopleFm.h"\n'
                                   'class TPeopleFindFm final : public TPeopleFm {\n};\n',
    'ui/README.md': 'May include: `core/`; never a business folder.\n',
    'ui/pages/PageBase.h': '#pragma once\nclass TFormCustomChild : public QWidget {\n};\n',
    'ui/controls/AskDlg.h': '#pragma once\nclass TAskDlg : public QDialog {\n};\n',
    'core/README.md': 'May include: Qt Core; never ui/.\n',
    'core/Rec.h': '#pragma once\nstruct TRec {};\n',
    'core/Rec.cpp': '#include "core/Rec.h"\n',
    'tests/README.md': 'May include: anything.\n',
    'tests/core/RecTest.cpp': '#include "core/Rec.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='layers-')
        self.addCleanup(shutil.rmtree, self.root)
        for path, text in CLEAN.items():
            self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)

    def append(self, path, text):
        with open(os.path.join(self.root, path), 'a', encoding='utf-8') as f:
            f.write(text)

    def run_check(self, known=None):
        known_path = os.path.join(self.root, 'known.txt')
        if known is not None:
            with open(known_path, 'w', encoding='utf-8') as f:
                f.write(known)
        done = subprocess.run([sys.executable, CHECK, '--root', self.root, '--known', known_path],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr

    def assert_fails_with(self, *parts):
        rc, out = self.run_check()
        self.assertEqual(rc, 1, out)
        for part in parts:
            self.assertIn(part, out)
        return out

    def test_clean_tree_passes(self):
        rc, out = self.run_check()
        self.assertEqual(rc, 0, out)
        self.assertIn('keep the layers', out)

    def test_upward_include_fails_naming_file_and_line(self):
        self.write('core/Rec.cpp', '#include "core/Rec.h"\n#include "ui/pages/PageBase.h"\n')
        self.assert_fails_with('core/Rec.cpp:2: includes ui/pages/PageBase.h: ui/ (ui) lies above core/ (core)')

    def test_include_of_a_folder_outside_the_table_fails(self):
        self.write('core/Rec.cpp', '#include "core/Rec.h"\n#include "tests/core/RecTest.cpp"\n')
        self.assert_fails_with('core/Rec.cpp:2: includes tests/core/RecTest.cpp, outside the folders')

    def test_page_of_another_folder_of_the_layer_fails(self):
        # TPeopleFindFm is a page through TPeopleFm; the include hides after a blank line.
        self.write('sales/pages/SalesFm.cpp', '#include "sales/pages/SalesFm.h"\n\n  #  include "people/pages/PeopleFindFm.h"\n')
        out = self.assert_fails_with('sales/pages/SalesFm.cpp:3: includes the page people/pages/PeopleFindFm.h of people/')
        self.assertNotIn('May include', out)  # people/ is named: only the page rule speaks

    def test_pages_of_a_lower_layer_and_from_the_shell_pass(self):
        # Both are in the clean tree (the ui/ dialog from sales/, the pages from shell/); a
        # data module of the same layer passes too, and a page of the folder itself.
        self.append('sales/pages/SalesFm.cpp', '#include "sales/pages/SalesFm.h"\n')
        rc, out = self.run_check()
        self.assertEqual(rc, 0, out)

    def test_loop_between_folders_fails_naming_each_step(self):
        self.write('people/README.md', 'May include: `ui/`, `core/`, `sales/data`.\n')
        self.write('people/data/PeopleDm.cpp', '#include "PeopleDm.h"\n#include "sales/data/SalesDm.h"\n')
        out = self.assert_fails_with(
            'people/data/PeopleDm.cpp:2: includes sales/data/SalesDm.h, a step of the loop people -> sales -> people',
            'sales/data/SalesDm.h:3 includes people/data/PeopleDm.h',
            'sales/data/SalesDm.h:3: includes people/data/PeopleDm.h, a step of the loop sales -> people -> sales')
        self.assertNotIn('May include', out)

    def test_loop_round_three_folders_fails(self):
        # sales -> people is in the clean tree; a third business folder closes the loop.
        self.write('README.md', TABLE.replace('| `people/` | people | business |',
                                              '| `people/` | people | business |\n| `goods/` | goods | business |'))
        self.write('goods/README.md', 'May include: `sales/`.\n')
        self.write('goods/Items.h', '#pragma once\n#include "sales/data/SalesDm.h"\n')
        self.write('people/README.md', 'May include: `ui/`, `core/`, `goods/`.\n')
        self.write('people/data/PeopleDm.cpp', '#include "PeopleDm.h"\n#include "goods/Items.h"\n')
        self.assert_fails_with('a step of the loop people -> goods -> sales -> people',
                               'people/data/PeopleDm.cpp:2 includes goods/Items.h',
                               'goods/Items.h:2 includes sales/data/SalesDm.h',
                               'sales/data/SalesDm.h:3 includes people/data/PeopleDm.h')

    def test_loop_between_subfolders_fails(self):
        # pages -> data is in the clean tree; the files at a folder's top are a subfolder too.
        self.write('people/data/PeopleDm.cpp', '#include "PeopleDm.h"\n#include "people/Shared.h"\n')
        self.write('people/Shared.h', '#pragma once\n#include "people/pages/PeopleFm.h"\n')
        self.assert_fails_with('people/data/PeopleDm.cpp:2: includes people/Shared.h, a step of the loop '
                               'people/data -> people/. -> people/pages -> people/data')

    def test_include_that_the_readme_does_not_name_fails(self):
        self.write('people/pages/PeopleFm.cpp', '#include "people/pages/PeopleFm.h"\n#include "sales/data/SalesDm.h"\n')
        self.assert_fails_with('people/pages/PeopleFm.cpp:2: includes sales/data/SalesDm.h, which the "May include" '
                               'line of people/README.md does not name')

    def test_readme_named_paths_grant_folders_and_single_files(self):
        # `core/Rec.h` grants that header only, `ui/` the whole folder; a name after "never"
        # or "nothing of" grants nothing up to the end of its clause, and the next clause
        # grants again.
        self.write('core/Other.h', '#pragma once\n')
        self.write('core/More.h', '#pragma once\n')
        cases = [
            ('a single header', 'May include: `ui/`, `core/Rec.h`.', 'core/Other.h', False),
            ('a whole folder', 'May include: `ui/`, `core/`.', 'core/Other.h', True),
            ('after never', 'May include: `ui/`, `core/Rec.h`; never `core/Other.h` or `core/More.h`.',
             'core/More.h', False),
            ('after nothing of', 'May include: `ui/`, `core/Rec.h`, nothing of `core/Other.h`.',
             'core/Other.h', False),
            ('the clause after never', 'May include: `ui/`, `core/Rec.h`; never `sales/`; also `core/Other.h`.',
             'core/Other.h', True),
            ('the sentence after never', 'May include: `ui/`, `core/Rec.h`, never `sales/`. Also `core/Other.h`.',
             'core/Other.h', True),
        ]
        page = CLEAN['people/pages/PeopleFm.h']
        for name, line, header, allowed in cases:
            with self.subTest(name):
                self.write('people/README.md', line + '\n')
                self.write('people/pages/PeopleFm.h', page + f'#include "{header}"\n')
                rc, out = self.run_check()
                if allowed:
                    self.assertEqual(rc, 0, out)
                else:
                    self.assertEqual(rc, 1, out)
                    self.assertIn(f'people/pages/PeopleFm.h:6: includes {header}, which the "May include" '
                                  'line of people/README.md does not name', out)

    def test_known_violation_is_accepted_and_fails_once_gone(self):
        self.write('core/Rec.cpp', '#include "core/Rec.h"\n#include "ui/pages/PageBase.h"\n')
        self.write('core/README.md', 'May include: `ui/pages/PageBase.h` (listed in known.txt).\n')
        self.write('people/README.md', 'May include: `ui/`, `core/`, `sales/data`.\n')
        self.write('people/data/PeopleDm.cpp', '#include "PeopleDm.h"\n#include "sales/data/SalesDm.h"\n')
        known = ('# to be mended\n'
                 'up    core/Rec.cpp -> ui/pages/PageBase.h   # records print themselves for now\n'
                 'loop  people -> sales                      # the data modules share a record\n')
        rc, out = self.run_check(known)
        self.assertEqual(rc, 1, out)  # the other step of the loop is not listed
        self.assertIn('sales/data/SalesDm.h:3: includes people/data/PeopleDm.h, a step of the loop', out)
        self.assertNotIn('core/Rec.cpp:2', out)
        known += 'loop  sales -> people   # the data modules share a record\n'
        rc, out = self.run_check(known)
        self.assertEqual(rc, 0, out)
        # Mended: the list names what is no longer there, by its line.
        self.write('people/data/PeopleDm.cpp', '#include "PeopleDm.h"\n')
        rc, out = self.run_check(known)
        self.assertEqual(rc, 1, out)
        self.assertIn('known.txt:3: "loop people -> sales" is no longer there', out)
        self.assertIn('known.txt:4: "loop sales -> people" is no longer there', out)
        self.assertNotIn('known.txt:2', out)

    def test_bad_list_line_and_missing_readme_line_are_refused(self):
        cases = [
            ('known line without a reason', 'up core/Rec.cpp -> ui/pages/PageBase.h\n', None,
             'known.txt:1: gives no reason'),
            ('known line of an unknown kind', 'side core/Rec.cpp -> ui/pages/PageBase.h  # why\n', None,
             'known.txt:1: not "up|page|loop'),
            ('README without its line', '', ('ui/README.md', '# ui\n'), 'ui/README.md: has no paragraph "May include'),
            ('table without its marks', '', ('README.md', TABLE.replace('<!-- layers -->', '')),
             'the layer table is not marked'),
            ('code folder without a row', '', ('CMakeLists.txt', 'set(VESMAR_CODE_FOLDERS core goods ui)\n'),
             'CMakeLists.txt: the code folder goods/ has no row in the layer table'),
            ('row without its layer', '', ('README.md', TABLE.replace('| `core/` | records | core |', '| `core/` | records |')),
             'README.md:11: the row of core/ names no layer'),
        ]
        for name, known, plant, message in cases:
            with self.subTest(name):
                self.setUp()
                if plant:
                    self.write(*plant)
                rc, out = self.run_check(known)
                self.assertEqual(rc, 2, out)
                self.assertIn(message, out)

    def test_counts_name_the_sideways_includes_the_pages_and_the_loops(self):
        # The clean tree has one sideways include (sales -> people); plant a page include and a
        # loop between the two, and a loop between the subfolders of people/.
        self.write('people/README.md', 'May include: `ui/`, `core/`, `sales/`.\n')
        self.write('people/data/PeopleDm.cpp', '#include "PeopleDm.h"\n#include "sales/pages/SalesFm.h"\n'
                   '#include "people/pages/PeopleFm.h"\n')
        done = subprocess.run([sys.executable, CHECK, '--root', self.root, '--counts'],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout
        for line in ['sideways includes between folders of one layer: 2',
                     '     1  people -> sales', '     1  sales -> people',
                     'page includes from another folder: 1 includes of 1 page headers',
                     '  people/data/PeopleDm.cpp:2 -> sales/pages/SalesFm.h',
                     'upward includes: 0',
                     'loops between top folders: 1 tangles, 2 steps on a loop, 1 pairs that include each other both ways',
                     '  tangle of 2: people, sales',
                     'loops between subfolders: 1 tangles, 2 steps on a loop, 1 pairs that include each other both ways',
                     '  tangle of 2: people/data, people/pages']:
            self.assertIn(line + '\n', out)

    def test_tests_and_benchmarks_are_not_checked(self):
        self.write('tests/core/RecTest.cpp', '#include "core/Rec.h"\n#include "shell/Hooks.h"\n')
        rc, out = self.run_check()
        self.assertEqual(rc, 0, out)


if __name__ == '__main__':
    unittest.main(verbosity=2)
