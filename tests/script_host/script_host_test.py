#!/usr/bin/env python3
"""The test script host: what its scripts print and the status it exits with.

  script_host_test.py LAUNCHER SCRIPT_HOST CHECKS_FOLDER
"""
import os
import re
import subprocess
import sys

# script and its arguments, exit status, what standard output must match,
# what standard error must match.
CASES = [
    (["wscript_object.vbs", "first", "second argument"], 0,
     r"^echo: a 1 True\r?\n(.*\n)*\d+ passed, 0 failed\r?\n$", r"^$"),
    (["wscript_object.js", "first"], 0, r"^\d+ passed, 0 failed\r?\n$", r"^$"),
    (["quit_in_handler.vbs"], 3, r"^$", r"^$"),
    (["runtime_error.vbs"], 1, r"^$", r"runtime_error\.vbs\(2, \d+\) .*\(0x[0-9A-F]{8}\)"),
]


def main():
    launcher, host, folder = sys.argv[1:4]
    failures = 0
    for arguments, status, output, errors in CASES:
        script = [os.path.join(folder, arguments[0])] + arguments[1:]
        ran = subprocess.run([launcher, host, "//nologo"] + script, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=60)
        what = " ".join(arguments)
        problems = []
        if ran.returncode != status:
            problems.append(f"exit status {ran.returncode}, expected {status}")
        if not re.search(output, ran.stdout):
            problems.append(f"standard output {ran.stdout!r}")
        if not re.search(errors, ran.stderr):
            problems.append(f"standard error {ran.stderr!r}")
        for problem in problems:
            print(f"FAILED: {what}: {problem}")
        failures += 1 if problems else 0
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
