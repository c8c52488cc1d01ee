"""The command list's generator refuses a list it cannot make sound code from, naming the entry,
so that a mistake in the list stops the build rather than reaching the program.

    python3 make_command_list_test.py path/to/make_command_list.py
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

MAKER = None

GOOD = '''
[[command]]
name = "good"
runs = "worker"
args = [{ name = "path", type = "text" }]
result = "null"
'''

# (list text after GOOD, words the refusal must hold)
REFUSED = [
    ('[[command]]\nname = "good"\nruns = "worker"\nresult = "null"\n', "good is in the list twice"),
    ('[[command]]\nname = "Bad-Name"\nruns = "worker"\nresult = "null"\n', "'Bad-Name'"),
    ('[[command]]\nname = "where"\nruns = "elsewhere"\nresult = "null"\n', "where: runs must be one of"),
    ('[[command]]\nname = "answerless"\nruns = "inline"\n', "answerless: result"),
    ('[[command]]\nname = "typo"\nruns = "worker"\nresult = "null"\nargs = [{ name = "path", type = "txt" }]\n',
     "typo.path: the reader has no txt"),
    ('[[command]]\nname = "needs"\nruns = "worker"\nresult = "null"\nargs = [{ name = "body", type = "any" }]\n',
     "needs.body: the reader has no any"),
    ('[[command]]\nname = "twice"\nruns = "worker"\nresult = "null"\n'
     'args = [{ name = "path", type = "text" }, { name = "path", type = "text" }]\n', "twice: argument names"),
    ('[[command]]\nname = "ruled"\nruns = "worker"\nresult = "null"\n'
     'args = [{ name = "id", type = "text", rule = "nowhere" }]\n', "ruled.id: a rule is a [rules] entry"),
    ('[[command]]\nname = "shelled"\nruns = "shell"\nresult = "null"\nwork_takes = { type = "T", header = "t.h" }\n',
     "shelled: work_takes"),
    ('[[command]]\nname = "broken"\nruns = "worker\n', "command_list.toml"),
]


class MakeCommandList(unittest.TestCase):
    def make(self, text, mode="commands"):
        with tempfile.TemporaryDirectory() as folder:
            listing = Path(folder) / "command_list.toml"
            listing.write_text(text, encoding="utf-8")
            out = Path(folder) / ("list.ts" if mode == "ts" else "made")
            run = subprocess.run([sys.executable, MAKER, mode, str(listing), str(out)], capture_output=True, text=True)
            return run, out

    def test_a_sound_list_is_made(self):
        for mode in ("commands", "shell", "ts"):
            with self.subTest(mode=mode):
                run, _ = self.make(GOOD, mode)
                self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_list_it_cannot_make_is_refused_with_the_entry(self):
        for text, words in REFUSED:
            with self.subTest(words=words):
                run, out = self.make(GOOD + text)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(words, run.stderr)
                self.assertFalse(out.exists(), "nothing is written from a refused list")


if __name__ == "__main__":
    MAKER = sys.argv.pop(1)
    unittest.main()
