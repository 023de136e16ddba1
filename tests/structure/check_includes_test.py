#!/usr/bin/env python3
"""The include guard itself: it must pass a clean tree and fail on a cycle
(direct, or through a third module) and on an include against the layers."""
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


def run(files):
    done = subprocess.run([sys.executable, CHECKER, tree(files)], capture_output=True, text=True)
    return done.returncode, done.stdout


CASES = [
    ("clean layers", 0, "0 problems", {
        "platform/winpath.h": "",
        "batch/rules/counters.h": '#include "platform/winpath.h"\n',
        "batch/plan/plan.h": '#include "batch/rules/counters.h"\n',
        "batch/plan/plan.cpp": '#include "batch/plan/plan.h"\n',
        "batch/run/execute.h": '#include "batch/plan/plan.h"\n',
    }),
    ("cycle through a source file", 1, "include cycle", {
        "app/a.h": "", "app/a.cpp": '#include "app/b.h"\n',
        "app/b.h": '#include "app/a.h"\n',
    }),
    ("cycle through a third module", 1, "include cycle", {
        "app/a.h": '#include "app/b.h"\n', "app/b.h": '#include "app/c.h"\n',
        "app/c.cpp": '#include "app/a.h"\n', "app/c.h": "",
    }),
    ("a rule reaching into the plan", 1, "batch/rules may not depend", {
        "batch/plan/plan.h": "",
        "batch/rules/counters.cpp": '#include "batch/plan/plan.h"\n',
    }),
    ("a rule reaching into the file system", 1, "batch/rules may not depend", {
        "platform/filesystem.h": "",
        "batch/rules/counters.cpp": '#include "platform/filesystem.h"\n',
    }),
    ("the plan reaching into the run", 1, "batch/plan may not depend", {
        "batch/run/execute.h": "",
        "batch/plan/plan.cpp": '#include "batch/run/execute.h"\n',
    }),
]

failed = 0
for name, code, text, files in CASES:
    got_code, out = run(files)
    ok = got_code == code and text in out
    failed += not ok
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": exit {got_code}, {out!r}"))
print(f"{len(CASES) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
