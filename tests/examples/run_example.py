#!/usr/bin/env python3
"""Runs one example, unmodified, against the virtual reader told from outside.

  run_example.py --launcher L --tavsim T --play-file F --enrol 7 --verify 3
                 [--no-score] -- program [argument...]

Tells the virtual reader (tavsim play, with TAVSIM_PLAY naming this test's own
file) to play an enrollment of finger --enrol and a verification of finger
--verify, runs the program through the launcher, and checks what it printed:
the template's length, then the verdict (1 for the same finger, 0 for
another) and, unless --no-score, the score.

The expected values are computed here on their own from the simulated SDK's
rules (simulator/template_bytes.cpp, simulator/matcher_object.cpp), never
taken from an example's output: a template of finger F is 300 + (37 F mod 150)
bytes, two characters a byte as TemplateText, and the matcher scores
similarity / (1 + e^((level - 6) / 2.5)), rounded to two decimals, with
similarity 97 for the same finger and 6 for another. The examples pass level
5. Afterwards `tavsim status` must say that both operations were played.
"""
import argparse
import math
import os
import re
import subprocess
import sys

LEVEL = 5


def template_characters(finger):
    return 2 * (300 + (finger * 37) % 150)


def score(same_finger, level=LEVEL):
    similarity = 97.0 if same_finger else 6.0
    return round(similarity / (1.0 + math.exp((level - 6.0) / 2.5)), 2)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--tavsim", required=True)
    parser.add_argument("--play-file", required=True)
    parser.add_argument("--enrol", type=int, required=True)
    parser.add_argument("--verify", type=int, required=True)
    parser.add_argument("--no-score", action="store_true")
    parser.add_argument("--timeout", type=int, default=90)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program = args.program[1:] if args.program[:1] == ["--"] else args.program

    play_file = os.path.abspath(args.play_file)
    os.makedirs(os.path.dirname(play_file), exist_ok=True)
    if os.path.exists(play_file):
        os.remove(play_file)
    env = dict(os.environ, TAVSIM_PLAY=windows_path(play_file))
    description = f"pause 20; q3 q0 q0 q0 q0 done:{args.enrol}; q0 done:{args.verify}"
    told = subprocess.run([args.launcher, args.tavsim, "play", description], env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    if told.returncode != 0:
        print(f"tavsim play failed ({told.returncode}): {told.stdout}{told.stderr}")
        return 1

    try:
        ran = subprocess.run([args.launcher] + program, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=args.timeout)
    except subprocess.TimeoutExpired as timeout:
        print(f"the example did not finish within {args.timeout} s; it printed:\n{timeout.stdout or ''}")
        return 1
    output = ran.stdout.replace("\r\n", "\n")
    print(output, end="")
    if ran.stderr:
        print(ran.stderr, end="", file=sys.stderr)

    same = args.enrol == args.verify
    failures = []
    if ran.returncode != 0:
        failures.append(f"exit status {ran.returncode}, expected 0")
    length = re.search(r"^Template: (\d+) characters$", output, re.M)
    if not length or int(length.group(1)) != template_characters(args.enrol):
        failures.append(f"expected the line 'Template: {template_characters(args.enrol)} characters'")
    verdict = re.search(r"^Verdict: (-?\d+)(?:, score (\S+))?$", output, re.M)
    if not verdict or int(verdict.group(1)) != (1 if same else 0):
        failures.append(f"expected the verdict {1 if same else 0}")
    elif args.no_score:
        if verdict.group(2) is not None:
            failures.append("expected no score")
    elif verdict.group(2) != f"{score(same):.15g}":
        failures.append(f"expected the score {score(same):.15g}, as a person would write it")
    status = subprocess.run([args.launcher, args.tavsim, "status"], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=60)
    if status.returncode != 0 or "every operation has played" not in status.stdout:
        failures.append(f"the reader did not play both operations; tavsim status said:\n{status.stdout}")
    for failure in failures:
        print(f"FAILED: {failure}")
    print(f"{4 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
