#!/usr/bin/env python3
"""The README shows each host's example exactly as its file in examples/ holds it.

  readme_examples_test.py REPOSITORY

Under each host's heading of the README's section "Using the controls", the
first fenced code block must be that host's example file, character for
character (line ends aside: the VB6 files keep CR LF for Visual Basic).
"""
import pathlib
import re
import sys

SECTION = "## Using the controls"
EXAMPLES = {
    "### VB6": "examples/vb6/EnrolVerify.frm",
    "### Free Pascal and Lazarus": "examples/enrol_verify.lpr",
    "### VBScript": "examples/enrol_verify.vbs",
    "### JScript": "examples/enrol_verify.js",
    "### C++": "examples/enrol_verify.cpp",
}


def subsections(readme):
    """Heading -> text of each ### subsection of SECTION."""
    start = readme.find("\n" + SECTION + "\n")
    if start < 0:
        raise SystemExit(f"README.md has no section '{SECTION}'")
    body = readme[start + len(SECTION) + 2:]
    following = re.search(r"^## ", body, re.M)
    body = body[:following.start()] if following else body
    parts = re.split(r"^(### .*)$", body, flags=re.M)
    return {parts[i].strip(): parts[i + 1] for i in range(1, len(parts) - 1, 2)}


def first_code_block(text):
    found = re.search(r"^```[^\n]*\n(.*?)^```$", text, re.M | re.S)
    return found.group(1) if found else None


def main():
    root = pathlib.Path(sys.argv[1])
    readme = (root / "README.md").read_text(encoding="utf-8").replace("\r\n", "\n")
    sections = subsections(readme)
    failures = 0
    for heading, path in EXAMPLES.items():
        matching = [text for name, text in sections.items() if name.startswith(heading)]
        example = (root / path).read_text(encoding="utf-8").replace("\r\n", "\n")
        if not matching:
            print(f"FAILED: README.md has no heading '{heading}' in '{SECTION}'")
            failures += 1
            continue
        block = first_code_block(matching[0])
        if block is None:
            print(f"FAILED: '{heading}' has no code block")
            failures += 1
        elif block != example:
            shown, held = block.splitlines(), example.splitlines()
            line = next((i for i, (a, b) in enumerate(zip(shown, held)) if a != b), min(len(shown), len(held)))
            print(f"FAILED: the code block under '{heading}' differs from {path} at line {line + 1}")
            failures += 1
    print(f"{len(EXAMPLES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
