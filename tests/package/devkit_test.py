"""The developer kit, made from this tree and both builds, opened as a host
developer opens it:
  devkit_test.py <source tree> <i686 build> <x86_64 build> <work folder>
It holds what a host developer needs (the header, the manifests, each build's
library, virtual reader and check tool, the guide, the virtual reader's and
the check tool's documents, the examples) under one top folder, every entry
the file it was made from, the 32-bit builds' files 32-bit and the 64-bit
ones 64-bit. A tree without examples/ makes no kit, says why, and leaves no
older kit behind."""
import os
import struct
import subprocess
import sys
import zipfile

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
TOP = "tavlayer-7.0.14-devkit/"
REQUIRED = [
    "GUIDE.md", "include/tavlayer.h", "deploy/tavlayer.manifest", "deploy/host.exe.manifest",
    "docs/virtual-reader.md", "docs/check-tool.md",
] + ["%s/%s" % (build, name) for build in ("x86", "x64")
     for name in ("tavlayer.ocx", "tavsim.dll", "tavsim.exe", "tavlayer-check.exe")]
MACHINE = {"x86": 0x14C, "x64": 0x8664}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def make(tree, build32, build64, out):
    script = os.path.join(tree, "packaging", "make_devkit.py")
    return subprocess.run([sys.executable, script, tree, build32, build64, out], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def pe_machine(data):
    if data[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", data, 60)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


def refusal_without_examples(tree, build32, build64, work):
    """The same tree without examples/: no kit, a message naming it, no older kit left."""
    partial = os.path.join(work, "tree-without-examples")
    os.makedirs(partial)
    for name in os.listdir(tree):
        if name not in ("examples", "build"):
            os.symlink(os.path.join(tree, name), os.path.join(partial, name))
    out = os.path.join(work, "refused", "tavlayer-7.0.14-devkit.zip")
    os.makedirs(os.path.dirname(out))
    with open(out, "wb") as f:
        f.write(b"an older kit")
    result = make(partial, build32, build64, out)
    check(result.returncode != 0, "a tree without examples/ made a kit")
    check("examples" in result.stdout and "missing" in result.stdout,
          "the refusal does not say that examples/ is missing: %r" % result.stdout)
    check(not os.path.exists(out), "a refused kit left an older zip behind")


def kit_contents(tree, build32, build64, work):
    out = os.path.join(work, "kit", "tavlayer-7.0.14-devkit.zip")
    result = make(tree, build32, build64, out)
    check(result.returncode == 0, "the kit is not made:\n" + result.stdout)
    if result.returncode != 0:
        return
    sys.path.insert(0, os.path.join(tree, "packaging"))
    import make_devkit  # noqa: E402  the list's own reading, for where each entry came from
    sources = dict(make_devkit.kit_files(tree, {"i686": build32, "x86_64": build64}))
    with zipfile.ZipFile(out) as kit:
        names = kit.namelist()
        check(len(names) == len(set(names)), "the kit holds an entry twice")
        check(all(n.startswith(TOP) for n in names), "entries outside %s: %s" % (TOP, [n for n in names if not n.startswith(TOP)]))
        inside = {n[len(TOP):]: n for n in names if n.startswith(TOP)}
        for name in REQUIRED:
            check(name in inside, "the kit has no %s" % name)
        check(any(n.startswith("examples/") for n in inside), "the kit has no examples")
        check(set(inside) == set(sources), "the kit's entries are not the list's: only in the kit %s, only in the list %s"
              % (sorted(set(inside) - set(sources)), sorted(set(sources) - set(inside))))
        for name, full in inside.items():
            data = kit.read(full)
            if name in sources:
                with open(sources[name], "rb") as f:
                    check(data == f.read(), "%s is not %s" % (name, sources[name]))
            folder = name.split("/")[0]
            if folder in MACHINE:
                check(pe_machine(data) == MACHINE[folder], "%s is not a %s module" % (name, folder))


def main(argv):
    tree, build32, build64, work = argv[1:5]
    subprocess.run(["rm", "-rf", work], check=True)
    os.makedirs(work)
    refusal_without_examples(tree, build32, build64, work)
    kit_contents(tree, build32, build64, work)
    for f in failures:
        print("FAILED: %s" % f)
    if failures:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
