#!/usr/bin/env python3
"""The tavlayer.ocx that ships, as built and as the other tests load it: no
larger than its limit, importing only the system DLLs it always imported,
without debug information or symbols, without the parts of GCC's runtime the
build replaces, without the tests' fault seam (whose symbols the seamed test
program, given to show that the check sees them, has), and naming the debug
file beside it, in which addr2line finds the source line of an exported address.

    shipped_file_test.py <triple> <tavlayer.ocx> <largest size in bytes> <seamed test program>
"""
import os
import re
import subprocess
import sys
import tempfile
import zlib

SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
               "ole32.dll", "oleaut32.dll", "user32.dll"}

# Text that only the replaced runtime parts bring: the default terminate
# handler's message, the demangler's operator table, and the type names of the
# standard exception classes that libstdc++'s throw helpers link.
RUNTIME_LEFTOVERS = [b"terminate called after throwing", b"(anonymous namespace)",
                     b"St11logic_error", b"St12length_error", b"St12out_of_range",
                     b"St13runtime_error", b"St12system_error"]

triple, ocx, limit, seamed = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
debug_file = ocx + ".debug"
failures = []


def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)


def tool(name, *args, check_status=True):
    result = subprocess.run([f"{triple}-{name}", *args], capture_output=True, text=True)
    if check_status and result.returncode != 0:
        sys.exit(f"{triple}-{name} {' '.join(args)} failed: {result.stderr}")
    return result


size = os.path.getsize(ocx)
check(size <= limit, f"{os.path.basename(ocx)} is {size:,} bytes, at most {limit:,}")

headers = tool("objdump", "-p", ocx).stdout
imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
check(imported == SYSTEM_DLLS,
      f"imports {', '.join(sorted(imported))}; expected {', '.join(sorted(SYSTEM_DLLS))}")

sections = tool("objdump", "-h", ocx).stdout
check(not re.search(r"\s\.debug_", sections), "carries no debug sections")
symbols = tool("nm", ocx, check_status=False)
check(not symbols.stdout.strip() and "no symbols" in symbols.stderr, "carries no symbol table")

with open(ocx, "rb") as f:
    image = f.read()
left = [text.decode() for text in RUNTIME_LEFTOVERS if text in image]
check(not left, "holds none of the replaced runtime's text" + (f"; found {', '.join(left)}" if left else ""))

# .gnu_debuglink: the file name, NUL-padded to 4 bytes, then the file's CRC-32.
with tempfile.TemporaryDirectory() as folder:
    dumped = os.path.join(folder, "link")
    tool("objcopy", f"--dump-section=.gnu_debuglink={dumped}", ocx, os.path.join(folder, "copy"),
         check_status=False)
    link = open(dumped, "rb").read() if os.path.isfile(dumped) else b""
name = link.split(b"\0", 1)[0].decode()
check(name == os.path.basename(debug_file), f"its debug link names {name or 'nothing'}")
check(os.path.isfile(debug_file), f"{os.path.basename(debug_file)} lies beside it")
if os.path.isfile(debug_file):
    with open(debug_file, "rb") as f:
        crc = zlib.crc32(f.read())
    check(int.from_bytes(link[-4:], "little") == crc, "the debug link's checksum is the debug file's")

    # The seam's code and data are named tav::seam::... wherever they are linked.
    seam = re.compile(r"\btav::seam::")
    check(seam.search(tool("nm", "-C", seamed).stdout) is not None,
          f"{os.path.basename(seamed)} has the fault seam's symbols, as the check expects")
    check(seam.search(tool("nm", "-C", debug_file).stdout) is None,
          "the library's symbols (in its debug file) hold no fault seam")

    # An address as a crash report gives it: image base plus the export's RVA.
    base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1), 16)
    rvas = dict(re.findall(r"^\s*\[\s*(\d+)\] \+base\[\s*\d+\] ([0-9a-f]+) Export RVA", headers, re.M))
    names = {name: index for index, name in re.findall(r"^\s*\[\s*(\d+)\] (Dll\w+)$", headers, re.M)}
    rva = rvas.get(names.get("DllGetClassObject"))
    check(rva is not None, "exports DllGetClassObject")
    if rva is not None:
        where = tool("addr2line", "-e", debug_file, hex(base + int(rva, 16))).stdout.strip()
        check(re.search(r"library/exports\.cpp:\d+$", where) is not None,
              f"addr2line finds DllGetClassObject at {where}")

print(f"{len(failures)} failed")
sys.exit(1 if failures else 0)
