"""The state of a Wine prefix that installing can change: the registry as
sets of entries and the file tree of drive C:, and the programs that change
it (msiexec, regsvr32), run with all their output kept away from pipes."""
import os
import re
import subprocess
import time

# test_bench/wine_launch.sh, set by the caller: every Windows program starts
# through it, with the loader of its bitness.
LAUNCHER = None


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def launch(program, *args, bits="64", like=None):
    """The command line for one of Wine's programs of the given bitness, or of
    the bitness of the file like (a PE file, such as the DLL regsvr32 takes)."""
    return [LAUNCHER, *(["--bits-of", like] if like else ["--bits", bits]), program, *args]


def run(program, *args, bits="64", like=None):
    return subprocess.run(launch(program, *args, bits=bits, like=like), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def drive_c():
    return os.path.join(os.environ["WINEPREFIX"], "drive_c")


# --- registry ------------------------------------------------------------

# Both views of the machine's classes, the user's classes; the rest apart.
VIEWS = [
    ("HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node", "32:"),
    ("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes", None),  # the same keys again
    ("HKEY_LOCAL_MACHINE\\Software\\Classes", "64:"),
    ("HKEY_CURRENT_USER\\Software\\Classes", "user:"),
]


def label(key):
    for prefix, name in VIEWS:
        if key.lower() == prefix.lower() or key.lower().startswith(prefix.lower() + "\\"):
            if name is None:
                return None
            return name + key[len(prefix) + 1:]
    return key


def parse_export(path):
    """Entries of a .reg file: ("key", None, None) per key, (key, name, value) per value."""
    with open(path, "rb") as f:
        data = f.read()
    if not data:
        return set()
    text = data.decode("utf-16")
    entries = set()
    key = None
    pending = ""
    for raw in text.splitlines():
        line = pending + raw.strip() if pending else raw.rstrip()
        if line.endswith("\\") and not line.startswith("["):
            pending = line[:-1]
            continue
        pending = ""
        if line.startswith("[") and line.endswith("]"):
            key = label(line[1:-1])
            if key is not None:
                entries.add((key, None, None))
            continue
        if key is None or not line or line.startswith("Windows Registry Editor"):
            continue
        if line.startswith("@="):
            name, value = "", line[2:]
        else:
            m = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)', line)
            if not m:
                continue
            name, value = m.group(1), m.group(2)
        entries.add((key, name, value))
    return entries


def export(key, file, view="/reg:64"):
    args = ["reg", "export", key, file, "/y"] + ([view] if view else [])
    if run(*args) != 0:
        open(file, "wb").close()  # no such key
    return parse_export(file)


class Registry:
    """One picture of the registry: the class registry (both machine views and
    the user's) and, when taken whole, everything else under HKLM\\Software
    and HKCU."""

    def __init__(self, work, whole=False):
        self.classes = export("HKLM\\Software\\Classes", os.path.join(work, "classes.reg"))
        self.classes |= export("HKCU\\Software\\Classes", os.path.join(work, "user-classes.reg"), None)
        self.rest = None
        if whole:
            rest = export("HKLM\\Software", os.path.join(work, "software.reg"))
            rest |= export("HKCU", os.path.join(work, "user.reg"), None)
            self.rest = {e for e in rest if not e[0].startswith(("32:", "64:", "user:"))}


def difference(before, after):
    """(added, removed), each sorted."""
    return sorted(after - before, key=str), sorted(before - after, key=str)


# --- files ---------------------------------------------------------------

def file_tree(skip=()):
    """Every file and folder under drive C: with the size of each file."""
    root = drive_c()
    tree = set()
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if any(rel.lower().startswith(s.lower()) for s in skip):
            dirs[:] = []
            continue
        tree.add((rel, None))
        for f in files:
            p = os.path.join(folder, f)
            tree.add((os.path.join(rel, f), os.path.getsize(p) if not os.path.islink(p) else -1))
    return tree


# --- installer -----------------------------------------------------------

def install_verdict(log):
    """The log's last return value of the INSTALL action, or None."""
    verdict = None
    if os.path.exists(log):
        with open(log, "rb") as f:
            text = f.read().decode("utf-8", "replace").replace("\0", "")
        for m in re.finditer(r"Action ended [^\r\n]*?: INSTALL\. Return value (\d+)\.", text):
            verdict = int(m.group(1))
    return verdict


def msiexec(action, package, log, *properties):
    """Runs msiexec /qn with a verbose log; returns (exit status, the log's
    final return value or None). Wine keeps only the low 8 bits of the exit
    status, so the log decides. Under load Wine's msiexec can return before
    its log holds the last lines: the verdict is awaited for a while."""
    status = run("msiexec", action, windows_path(package), "/qn", "/l*v", windows_path(log), *properties)
    verdict = install_verdict(log)
    deadline = time.monotonic() + 30
    while verdict is None and time.monotonic() < deadline:
        time.sleep(0.5)
        verdict = install_verdict(log)
    return status, verdict


def log_text(log):
    with open(log, "rb") as f:
        return f.read().decode("utf-8", "replace").replace("\0", "")
