"""tavlayer-check in each state a host developer meets, one after another in
one private prefix (run_in_clean_prefix.sh checks that every state was
undone): nothing registered; only the other bitness; the library without the
SDK; per machine (and the virtual reader's play description, good and spoilt);
the other build's file registered in this build's view; the file moved after
registration; per user only; all well.
  check_states.py --launcher test_bench/wine_launch.sh --tool tavlayer-check.exe
                  --library OCX --simulator DLL --tavsim EXE --other-library OCX --other-simulator DLL
                  --work DIR
Expectations are the controls' published identity (class identifiers,
ProgIDs, version 7.0.0.14) and COM's own codes; prints what it saw and exits 1
on a fault."""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys

CONTROLS = {
    "RegTav": ("tavlayer.RegTav", "{26552831-4D05-4ED3-B9F4-5D28FD32A0FD}"),
    "VerTav": ("tavlayer.VerTav", "{B4BE6D2B-581F-4845-AB27-7CA3849F7DED}"),
}
SDK_CLASSES = {
    "ReaderList": "{DE38EC82-24E3-11D3-8B95-00104BB056F7}",
    "EnrollmentOp": "{D5F445DE-AEB2-4209-80F9-CF52DFEEB3AC}",
    "VerifyCaptureOp": "{12F2133A-4FAC-4AE6-97FB-CE45A16F8C49}",
    "SdkTemplate": "{530E3D92-1E9B-11D3-8B44-0090270750C4}",
    "Matcher": "{C41F2360-0CE3-11D4-87D7-0050DA196853}",
}
LIBID = "{C22B258F-27E2-4A79-AA9D-D13F44A29AF3}"
VERSION = "7.0.0.14"
S_OK = r"0x00000000 S_OK"
CLASS_NOT_REGISTERED = r"0x80040154 REGDB_E_CLASSNOTREG"
PROGID_NOT_REGISTERED = r"0x800401F3 CO_E_CLASSSTRING"
# A registered file that is gone: Windows's loader answers the first, Wine's the second.
FILE_GONE = r"(0x8007007E ERROR_MOD_NOT_FOUND|0x80070005 E_ACCESSDENIED)"


class Checker:
    def __init__(self, args):
        self.args = args
        self.failures = 0
        self.passes = 0

    def windows(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def regsvr32(self, library, *flags):
        status = subprocess.run([self.args.launcher, "--bits-of", library, "regsvr32", "/s", *flags,
                                 self.windows(library)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        if status != 0:
            raise SystemExit("regsvr32 %s %s answered %d" % (" ".join(flags), library, status))

    def reg(self, *args):
        status = subprocess.run([self.args.launcher, "--bits", "64", "reg", *args], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if status != 0:
            raise SystemExit("reg %s answered %d" % (" ".join(args), status))

    def play_file(self):
        return os.path.join(self.args.work, "play.txt")

    def environment(self):
        return dict(os.environ, TAVSIM_PLAY=self.windows(self.play_file()))

    def tavsim(self, *args):
        status = subprocess.run([self.args.launcher, self.args.tavsim, *args], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.environment()).returncode
        if status != 0:
            raise SystemExit("tavsim %s answered %d" % (" ".join(args), status))

    def run_tool(self):
        out = subprocess.run([self.args.launcher, self.args.tool], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, env=self.environment())
        return out.returncode, out.stdout.decode("utf-8", "replace").replace("\r\n", "\n")

    def state(self, name, exit_status, expectations, absent=()):
        """expectations: (what, regular expression one line of the report matches);
        absent: the same for lines no line may match."""
        status, report = self.run_tool()
        lines = report.splitlines()
        faults = []
        if status != exit_status:
            faults.append("exit status %d, not %d" % (status, exit_status))
        for what, pattern in expectations:
            if not any(re.search(pattern, line) for line in lines):
                faults.append("%s: no line matches %s" % (what, pattern))
        for what, pattern in absent:
            if any(re.search(pattern, line) for line in lines):
                faults.append("%s: a line matches %s" % (what, pattern))
        print("=== %s: exit %d" % (name, status))
        print(report)
        if faults:
            self.failures += 1
            print("FAILED: %s\n  %s" % (name, "\n  ".join(faults)))
        else:
            self.passes += 1


def module_bits(path):
    """32 or 64, from the PE header's machine field."""
    with open(path, "rb") as f:
        data = f.read(4096)
    offset = struct.unpack_from("<I", data, 60)[0]
    return {0x14C: 32, 0x8664: 64}[struct.unpack_from("<H", data, offset + 4)[0]]


def place(scope, bits):
    return r"^  %s, %s-bit view: " % (scope, bits)


def file_line(scope, bits, path, module_bits):
    return ("%s %s-bit view names %s" % (scope, bits, path),
            place(scope, bits) + re.escape(path) + r": present, version %s, a %d-bit module" % (
                re.escape(VERSION), module_bits))


def every_place_empty(own, other):
    return [("%s %s-bit view empty" % (scope, bits), place(scope, bits) + "not registered$")
            for scope in ("machine", "user") for bits in (own, other)]


def created(results):
    """results: the creation by class identifier and by ProgID, as patterns."""
    out = []
    for name, (prog_id, _) in CONTROLS.items():
        by_class, by_prog_id = results
        out.append(("%s by class identifier" % name, r"^  %s by class identifier: %s" % (name, by_class)))
        out.append(("%s by ProgID" % name, r"^  %s by ProgID %s: %s" % (name, re.escape(prog_id), by_prog_id)))
    return out


def headings():
    out = [("%s heading" % name, r"^%s: %s %s$" % (name, re.escape(prog_id), re.escape(clsid)))
           for name, (prog_id, clsid) in CONTROLS.items()]
    out.append(("type library heading", r"^Type library: tavlayer %s 10\.0$" % re.escape(LIBID)))
    return out


def sdk_lines(pattern):
    return [("SDK class %s" % name, r"^  %s %s: %s" % (name, re.escape(clsid), pattern))
            for name, clsid in SDK_CLASSES.items()]


def main():
    p = argparse.ArgumentParser()
    for option in ("--launcher", "--tool", "--library", "--simulator", "--tavsim", "--other-library", "--other-simulator",
                   "--work"):
        p.add_argument(option, required=True)
    args = p.parse_args()
    c = Checker(args)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    own = module_bits(args.library)
    other = 32 if own == 64 else 64
    library, simulator = c.windows(args.library), c.windows(args.simulator)
    other_library = c.windows(args.other_library)
    process_line = [("process", r"^This program: %d-bit, on 64-bit Windows; elevated$" % own),
                    ("elevation caveat", r"^  An elevated program ignores classes registered for the user alone\.$"),
                    ("own version", r"^tavlayer-check %s$" % re.escape(VERSION))]

    c.state("nothing registered", 1, process_line + headings() + every_place_empty(own, other) +
            [("ProgID", r"^  ProgID tavlayer\.RegTav: not registered$"),
             ("type library", r"^  machine, win%d: not registered$" % own)] +
            sdk_lines("not registered$") +
            created((CLASS_NOT_REGISTERED, PROGID_NOT_REGISTERED)) +
            [("advice", r"^    Advice: tavlayer is not registered for %d-bit programs: install" % own),
             ("SDK advice", r"^  Advice: The fingerprint SDK is not registered for %d-bit programs" % own),
             ("result", r"^Result: RegTav cannot be created; VerTav cannot be created; the fingerprint SDK is not "
                        r"registered for %d-bit programs\.$" % own)],
            absent=[("play description without the virtual reader", r"^Virtual reader's play description")])

    c.regsvr32(args.other_library)
    c.regsvr32(args.other_simulator)
    c.state("only the other bitness registered", 1,
            [file_line("machine", other, other_library, other)] +
            [("own view empty", place("machine", own) + "not registered$")] +
            created((CLASS_NOT_REGISTERED, CLASS_NOT_REGISTERED)) +
            sdk_lines(r"not registered \(only in the machine, %d-bit view\)$" % other) +
            [("advice", r"^    Advice: tavlayer is registered for %d-bit programs only, and this is a %d-bit program"
                        % (other, own)),
             ("SDK advice", r"^  Advice: The fingerprint SDK is registered for %d-bit programs only" % other)])
    c.regsvr32(args.other_library, "/u")
    c.regsvr32(args.other_simulator, "/u")

    c.regsvr32(args.library)
    c.state("SDK missing", 1,
            [file_line("machine", own, library, own)] + created((S_OK, S_OK)) + sdk_lines("not registered$") +
            [("SDK advice", r"^  Advice: The fingerprint SDK is not registered for %d-bit programs: .*Create fails\.$"
              % own),
             ("result", r"^Result: the fingerprint SDK is not registered for %d-bit programs\.$" % own)])

    c.regsvr32(args.simulator)
    c.state("per machine", 0,
            [file_line("machine", own, library, own),
             ("type library", r"^  machine, win%d: %s: present, version %s" % (own, re.escape(library), re.escape(VERSION))),
             ("ProgID", r"^  ProgID tavlayer\.VerTav, machine: names %s$" % re.escape(CONTROLS["VerTav"][1])),
             ("other view empty", place("machine", other) + "not registered$")] +
            created((S_OK, S_OK)) +
            sdk_lines(r"machine, %d-bit view: %s: present, .*a %d-bit module \(the virtual reader\)$"
                      % (own, re.escape(simulator), own)) +
            [("advice", r"^    Advice: It can be created\.$"),
             ("SDK advice", r"^  Advice: Registered, by the virtual reader \(tavsim\.dll\)"),
             ("result", r"^Result: a %d-bit host can create both controls, and the fingerprint SDK is registered for "
                        r"it\.$" % own),
             ("play description", r"^Virtual reader's play description: %s$" % re.escape(c.windows(c.play_file()))),
             ("no play", r"^  none: a new reader list is empty")])

    # What the virtual reader will play: a description tavsim wrote, then one
    # spoilt by hand, which plays nothing and does not change the verdict.
    c.tavsim("play", "readers A100-0001; pause 50; q3 q0 q0 q0 q0 done:7; q0 done:7; q0 done:3")
    c.state("virtual reader told what to play", 0,
            [("next play", r"^  next operation start plays 1 of 3: q3 q0 q0 q0 q0 done:7$")])
    with open(c.play_file(), "w") as f:
        f.write("readers A100-0001; q0 done:seven\n")
    c.state("virtual reader's description spoilt by hand", 0,
            [("problem", r"^  problem: position [0-9]+: .*\(the reader plays nothing from it\)$")])
    c.tavsim("stop")

    # The other build's file written into this build's registration, as a
    # copied .reg file or a mistaken installer leaves it.
    for clsid in (prog_clsid for _, prog_clsid in CONTROLS.values()):
        c.reg("add", "HKLM\\Software\\Classes\\CLSID\\%s\\InprocServer32" % clsid, "/ve", "/d", other_library, "/f",
              "/reg:%d" % own)
    c.state("the other bitness's file in this view", 1,
            [("other file", place("machine", own) + re.escape(other_library) + r": present, version .*a %d-bit module$"
              % other)] +
            [("%s not created" % name, r"^  %s by class identifier: 0x8007" % name) for name in CONTROLS] +
            [("advice", r"^    Advice: The file registered for %d-bit programs, %s, is not a %d-bit module"
              % (own, re.escape(other_library), own))])
    c.regsvr32(args.library, "/u")

    # Registered from one folder, then moved to another.
    first, moved = os.path.join(args.work, "first"), os.path.join(args.work, "moved")
    for folder in (first, moved):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    copy = os.path.join(first, "tavlayer.ocx")
    shutil.copy(args.library, copy)
    c.regsvr32(copy)
    shutil.move(copy, os.path.join(moved, "tavlayer.ocx"))
    c.state("file moved after registration", 1,
            [("missing file", place("machine", own) + re.escape(c.windows(copy)) + ": missing$")] +
            created((FILE_GONE, FILE_GONE)) +
            [("advice", r"^    Advice: The registered file %s is missing \(moved or deleted after registration\)"
              % re.escape(c.windows(copy)))])
    shutil.move(os.path.join(moved, "tavlayer.ocx"), copy)
    c.regsvr32(copy, "/u")

    # Wine's COM reads no user classes (not even the ProgID), and every Wine
    # process is elevated: on Windows, a host that is not elevated creates
    # both controls from here, and an elevated one fails as here.
    c.regsvr32(args.library, "/n", "/i:user")
    c.state("per user only", 1,
            [file_line("user", own, library, own),
             ("machine empty", place("machine", own) + "not registered$"),
             ("type library", r"^  user, win%d: %s: present" % (own, re.escape(library))),
             ("ProgID", r"^  ProgID tavlayer\.RegTav, user: names %s$" % re.escape(CONTROLS["RegTav"][1]))] +
            created((CLASS_NOT_REGISTERED, PROGID_NOT_REGISTERED)) +
            [("advice", r"^    Advice: tavlayer is registered for this user alone, which an elevated program ignores")])
    c.regsvr32(args.library, "/u", "/n", "/i:user")

    c.regsvr32(args.library)
    c.regsvr32(args.other_library)
    c.regsvr32(args.other_simulator)
    c.state("all well", 0,
            [file_line("machine", own, library, own), file_line("machine", other, other_library, other),
             ("type library", r"^  machine, win%d: %s: present" % (other, re.escape(other_library)))] +
            created((S_OK, S_OK)) +
            [("result", r"^Result: a %d-bit host can create both controls" % own)])
    for registered in (args.library, args.other_library, args.simulator, args.other_simulator):
        c.regsvr32(registered, "/u")

    print("%d passed, %d failed" % (c.passes, c.failures))
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
