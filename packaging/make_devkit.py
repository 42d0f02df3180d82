"""Writes the developer kit, a zip of what packaging/devkit/contents.txt lists,
under one top folder named after the zip:
  make_devkit.py <source tree> <i686 build> <x86_64 build> <out.zip>
Refuses when any listed source is missing, naming each, and leaves no kit
behind (not even an older one). The entries carry
one fixed time, so the same inputs make the same zip."""
import os
import sys
import zipfile

sys.dont_write_bytecode = True
CONTENTS = os.path.join("packaging", "devkit", "contents.txt")
FIXED_TIME = (2000, 1, 1, 0, 0, 0)


class Refused(Exception):
    pass


def entries(listing):
    """(kit path, source) pairs in the order of the list."""
    out = []
    with open(listing, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 2 or fields[0].endswith("/") != fields[1].endswith("/"):
                raise Refused("%s line %d: not '<kit path> <source>' (both folders or both files)" % (listing, number))
            out.append((fields[0], fields[1]))
    return out


def source_path(source, tree, builds):
    build, sep, rest = source.partition(":")
    if sep:
        if build not in builds:
            raise Refused("%s names the build %s; there are %s" % (source, build, ", ".join(sorted(builds))))
        return os.path.join(builds[build], rest)
    return os.path.join(tree, source)


def files_of(kit_path, source, tree, builds):
    """(kit path, file) for one entry: the file itself, or every file of the folder."""
    path = source_path(source, tree, builds)
    if not source.endswith("/"):
        if not os.path.isfile(path):
            raise Refused("%s is missing (for %s in the kit)" % (path, kit_path))
        return [(kit_path, path)]
    if not os.path.isdir(path):
        raise Refused("%s is missing (for %s in the kit)" % (path, kit_path))
    found = []
    for folder, subfolders, names in os.walk(path):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith("."))
        for name in sorted(n for n in names if not n.startswith(".")):
            full = os.path.join(folder, name)
            found.append((kit_path + os.path.relpath(full, path).replace(os.sep, "/"), full))
    if not found:
        raise Refused("%s holds no file (for %s in the kit)" % (path, kit_path))
    return found


def kit_files(tree, builds):
    """Every (kit path, file) the list names, each source checked."""
    files, missing = [], []
    for kit_path, source in entries(os.path.join(tree, CONTENTS)):
        try:
            files += files_of(kit_path, source, tree, builds)
        except Refused as e:
            missing.append(str(e))
    if missing:
        raise Refused("the kit is not made:\n  " + "\n  ".join(missing))
    return files


def write(out, files):
    top = os.path.splitext(os.path.basename(out))[0]
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as kit:
        for kit_path, path in files:
            info = zipfile.ZipInfo(top + "/" + kit_path, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as f:
                kit.writestr(info, f.read())
    os.replace(partial, out)


def main(argv):
    if len(argv) != 5:
        print("usage: make_devkit.py <source tree> <i686 build> <x86_64 build> <out.zip>", file=sys.stderr)
        return 2
    tree, build32, build64, out = argv[1:]
    try:
        files = kit_files(tree, {"i686": build32, "x86_64": build64})
    except Refused as e:
        print("make_devkit.py: %s" % e, file=sys.stderr)
        if os.path.exists(out):
            os.remove(out)  # an older kit must not pass for this one
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    write(out, files)
    print("%s: %d files" % (out, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
