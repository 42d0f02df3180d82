"""Installs, upgrades and removes the tavlayer packages with Wine's msiexec in
private copies of the clean prefix and judges each case by the state it
leaves and by the verbose log's return value.
  package_test.py <case> --arch x86|x64 --packages DIR --work DIR
                  --library32 OCX [--library64 OCX] --check32 EXE [--check64 EXE]
                  --simulator DLL --host EXE --launcher test_bench/wine_launch.sh
Each case is one ctest test; it prints what differs and exits 1 on a fault."""
import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing of a test run lands in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winestate as ws  # noqa: E402

# Where the package puts the library ([CommonFilesFolder] and
# [CommonFiles64Folder] in a 64-bit prefix), and for one user.
FOLDER32 = "Program Files (x86)/Common Files/tavlayer"
FOLDER64 = "Program Files/Common Files/tavlayer"
USER_FOLDER = "users/{user}/AppData/Local/Programs/tavlayer"

# An action's return value in the log: 1 for success; a failure is 3 under
# Windows, 0 under Wine.
SUCCESS = 1
DOWNGRADE_MESSAGE = "A newer version of tavlayer is already installed."

# What Wine or the installer keep up to date on their own, whoever runs.
WINE_OWN_KEYS = (
    "HKEY_CURRENT_USER\\Software\\Wine",
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders",
    "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders",
)
INSTALLER_KEYS = (
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer",
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
    "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Installer",
)
WINE_OWN_FILES = ("windows/Installer", "windows/temp", "users/{user}/Temp", "users/{user}/AppData/Local/Temp")


class Failed(Exception):
    pass


def check(condition, what, details=()):
    if not condition:
        raise Failed(what + "".join("\n    %s" % (d,) for d in list(details)[:40]))


def starts(key, prefixes):
    return any(key.lower().startswith(p.lower()) for p in prefixes)


def is_installer_class(entry):
    key = entry[0].split(":", 1)[1].lower()
    return key == "installer" or key.startswith("installer\\")


class Machine:
    """A private copy of the clean prefix with a server of its own."""

    def __init__(self, work, name):
        self.work = os.path.join(work, name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        clean = os.environ.get("TAV_CLEAN_PREFIX")
        check(clean and os.path.isdir(clean), "no clean prefix: run the tests through ./tav")
        self.prefix = os.path.join(self.work, "prefix")
        subprocess.run(["cp", "-a", clean, self.prefix], check=True)
        os.environ["WINEPREFIX"] = self.prefix
        subprocess.run(["wineserver", "-p"], check=True)
        # The first process starts Wine's services, which keep whatever output
        # it had: plain wine with none, not the launcher and its pipes.
        subprocess.run(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.user = next(u for u in os.listdir(os.path.join(self.prefix, "drive_c", "users"))
                         if u.lower() not in ("public", "default"))
        self.logs = 0

    def close(self):
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.prefix, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, "drive_c", relative.format(user=self.user))

    def registry(self):
        return ws.Registry(self.work, whole=True)

    def files(self):
        return ws.file_tree(skip=[s.format(user=self.user) for s in WINE_OWN_FILES])

    def msiexec(self, action, package, *properties):
        """The log's return value of the INSTALL action, and the log's text."""
        self.logs += 1
        log = os.path.join(self.work, "%02d-%s-%s.log" % (self.logs, action.strip("/"), os.path.basename(package)))
        _, verdict = ws.msiexec(action, package, log, *properties)
        return verdict, ws.log_text(log) if os.path.exists(log) else ""

    def install(self, package, *properties):
        verdict, log = self.msiexec("/i", package, *properties)
        check(verdict == SUCCESS, "installing %s: return value %s, not %d" % (os.path.basename(package), verdict, SUCCESS))
        return log

    def remove(self, package, *properties):
        verdict, _ = self.msiexec("/x", package, *properties)
        check(verdict == SUCCESS, "removing %s: return value %s, not %d" % (os.path.basename(package), verdict, SUCCESS))

    def regsvr32(self, library, *flags):
        status = ws.run("regsvr32", "/s", *flags, ws.windows_path(library), like=library)
        check(status == 0, "regsvr32 %s %s failed (%d)" % (" ".join(flags), library, status))

    def regsvr32_installed(self, relative, *flags):
        """regsvr32 of a file on drive C:, named as the installer names it."""
        status = ws.run("regsvr32", "/s", *flags, "C:\\" + relative.format(user=self.user).replace("/", "\\"),
                        like=self.path(relative))
        check(status == 0, "regsvr32 %s %s failed (%d)" % (" ".join(flags), relative, status))

    def run_host(self, host):
        """The registered-host checks: both controls by ProgID in the container."""
        out = subprocess.run([ws.LAUNCHER, host, "--gtest_brief=1"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=os.path.dirname(host))
        return out.returncode, out.stdout.decode("utf-8", "replace")


class State:
    """The class registry, the rest of the registry and the file tree."""

    def __init__(self, machine):
        registry = machine.registry()
        # The installer makes its own trees on first use and keeps them, empty,
        # as on every machine where it ever ran: their bare keys are no trace.
        self.classes = {e for e in registry.classes if not (is_installer_class(e) and e[1] is None)}
        self.rest = {e for e in registry.rest
                     if not starts(e[0], WINE_OWN_KEYS) and not (starts(e[0], INSTALLER_KEYS) and e[1] is None)}
        self.files = machine.files()

    def registration(self):
        """The class registry without the installer's own product keys."""
        return {e for e in self.classes if not is_installer_class(e)}


def same(before, after, what):
    added, removed = ws.difference(before, after)
    check(not added and not removed, what, ["+ %s" % (e,) for e in added] + ["- %s" % (e,) for e in removed])


def same_state(before, after, what):
    same(before.classes, after.classes, what + ": the class registry differs")
    same(before.rest, after.rest, what + ": the registry outside the classes differs")
    same(before.files, after.files, what + ": the file tree differs")


def table(package, name):
    return subprocess.run(["msiinfo", "export", package, name], check=True, stdout=subprocess.PIPE).stdout.decode()


def product_code(package):
    for line in table(package, "Property").splitlines():
        name, _, value = line.partition("\t")
        if name == "ProductCode":
            return value.strip()
    raise Failed("%s has no ProductCode" % package)


def installed_products(state):
    """The product codes with an uninstall key."""
    codes = set()
    for key, _, _ in state.rest:
        for root in INSTALLER_KEYS[1:3]:
            if key.lower().startswith(root.lower()):
                codes.add(key[len(root):].split("\\")[0].upper())
    return codes


class Case:
    def __init__(self, args):
        self.args = args
        self.machines = []
        self.packages = args.packages
        self.libraries = [(args.library32, FOLDER32)] + ([(args.library64, FOLDER64)] if args.arch == "x64" else [])
        self.check_tools = [(args.check32, FOLDER32)] + ([(args.check64, FOLDER64)] if args.arch == "x64" else [])

    def package(self, name):
        return os.path.join(self.packages, name)

    def machine(self, name):
        m = Machine(self.args.work, name)
        self.machines.append(m)
        m.regsvr32(self.args.simulator)  # the SDK the controls need, there before any package
        return m

    def close(self):
        for m in self.machines:
            m.close()

    def check_files(self, machine, folders, name="tavlayer.ocx"):
        for built, folder in folders:
            installed = os.path.join(machine.path(folder), name)
            check(os.path.isfile(installed), "%s is not installed" % installed)
            check(filecmp.cmp(installed, built, shallow=False), "%s is not the built %s" % (installed, name))

    def check_tools_installed(self, machine, folders):
        self.check_files(machine, folders, "tavlayer-check.exe")

    def run_check_tool(self, machine, folder):
        """The installed check tool of this build's bitness: its exit status and report."""
        tool = os.path.join(machine.path(folder), "tavlayer-check.exe")
        out = subprocess.run([ws.LAUNCHER, tool], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        return out.returncode, out.stdout.decode("utf-8", "replace")

    def check_hosted(self, machine, when):
        status, out = machine.run_host(self.args.host)
        check(status == 0, "%s: the container does not make both controls by ProgID" % when, out.splitlines()[-20:])

    def reference(self, m):
        """What regsvr32 writes for the libraries in the package's folders, on
        machine m, which it leaves as it found it: the case installs there next."""
        before = State(m)
        made = []
        for library, folder in self.libraries:
            path = m.path(folder)
            while not os.path.isdir(path):
                made.append(path)
                path = os.path.dirname(path)
            os.makedirs(m.path(folder), exist_ok=True)
            shutil.copy(library, m.path(folder))
            m.regsvr32_installed(folder + "/tavlayer.ocx")
        added, removed = ws.difference(before.classes, State(m).classes)
        check(not removed, "regsvr32 removed keys", removed)
        for _, folder in reversed(self.libraries):
            m.regsvr32_installed(folder + "/tavlayer.ocx", "/u")
            os.remove(os.path.join(m.path(folder), "tavlayer.ocx"))
        for path in sorted(made, key=len, reverse=True):
            os.rmdir(path)
        same(before.classes, State(m).classes, "regsvr32 /u leaves another class registry than before regsvr32")
        return set(added)


# The only class keys that have a 32-bit view of their own; Windows shares
# the rest of the class registry between the views. Wine's installer writes a
# 32-bit component's ProgID keys under Wow6432Node where its regsvr32 writes
# the shared key, and shows TypeLib in both views: one key either way.
REDIRECTED_CLASSES = ("clsid", "interface")


def views_as_windows_keeps_them(entries):
    out = set()
    for key, name, value in entries:
        view, _, rest = key.partition(":")
        if view in ("32", "64") and rest.split("\\", 1)[0].lower() not in REDIRECTED_CLASSES:
            key = "shared:" + rest
        out.add((key, name, value))
    return out


def without_help_folder(entries):
    return {e for e in entries if not e[0].upper().endswith("\\HELPDIR")}


def help_folders(entries):
    return {(e[0], e[2].strip('"').rstrip("\\")) for e in entries if e[0].upper().endswith("\\HELPDIR") and e[1] is not None}


def case_install_and_remove(c):
    """Installing writes what regsvr32 writes, key by key, and the installer's
    own keys; after a per-machine install both controls are made by ProgID and
    hosted; removing leaves the machine as it was. One machine serves it all:
    regsvr32's picture first, taken back, then the package."""
    package = c.package("tavlayer.msi")
    tables = subprocess.run(["msiinfo", "tables", package], check=True, stdout=subprocess.PIPE).stdout.decode().split()
    check("SelfReg" not in tables, "the package self-registers the library")
    check("Registry" in tables and "TypeLib" not in tables, "the registration is not authored in the Registry table")
    for sequence in ("InstallExecuteSequence", "AdminExecuteSequence"):
        if sequence in tables:
            actions = {line.split("\t")[0] for line in table(package, sequence).splitlines()}
            check(not actions & {"SelfRegModules", "RegisterTypeLibraries", "RegisterClassInfo", "RegisterProgIdInfo"},
                  "%s registers by an action" % sequence, sorted(actions))
    m = c.machine("install")
    expected = views_as_windows_keeps_them(c.reference(m))
    if c.args.arch == "x86":
        # A 32-bit RegisterTypeLib copies the interface keys into the 64-bit
        # view too; a 32-bit package writes only its own view, and no 64-bit
        # client can load the 32-bit library they name.
        expected = {e for e in expected if not e[0].lower().startswith("64:interface\\")}
    # The check tool is a component of its own, apart from the library's that host products share.
    components = {f.split("\t")[0]: f.split("\t")[1] for f in table(package, "File").splitlines()[3:] if f}
    for file_id in ["TavlayerCheck32"] + (["TavlayerCheck64"] if c.args.arch == "x64" else []):
        check(file_id in components, "the package has no %s" % file_id, sorted(components))
        component = components[file_id]
        check([f for f, owner in components.items() if owner == component] == [file_id],
              "%s shares its component %s with other files" % (file_id, component), sorted(components.items()))
        check(component not in ("Tavlayer32", "Tavlayer64"), "%s is inside the library's component" % file_id)
    before = State(m)
    m.install(c.package("tavlayer.msi"))
    after = State(m)
    c.check_files(m, c.libraries)
    c.check_tools_installed(m, c.check_tools)
    added, removed = ws.difference(before.registration(), after.registration())
    check(not removed, "installing removed class keys", removed)
    added = views_as_windows_keeps_them(added)
    only_package = without_help_folder(added) - without_help_folder(expected)
    only_regsvr32 = without_help_folder(expected) - without_help_folder(added)
    check(not only_package and not only_regsvr32, "the package and regsvr32 write different classes",
          ["package: %s" % (e,) for e in sorted(only_package, key=str)] +
          ["regsvr32: %s" % (e,) for e in sorted(only_regsvr32, key=str)])
    # HELPDIR names a library's folder; the installer's folder ends in a
    # backslash. The TypeLib key is one for both views: which of the x64
    # package's two folders it names is the last writer's.
    folders = {("C:\\" + folder.replace("/", "\\")).replace("\\", "\\\\") for _, folder in c.libraries}
    check({k for k, _ in help_folders(added)} == {k for k, _ in help_folders(expected)},
          "the package writes HELPDIR to other keys than regsvr32",
          sorted(help_folders(added) ^ help_folders(expected), key=str))
    check(all(f in folders for _, f in help_folders(added)), "HELPDIR names another folder than the library's",
          sorted(help_folders(added), key=str) + sorted(folders))
    check(all(e[2].endswith('\\\\"') for e in added if e[0].upper().endswith("\\HELPDIR") and e[1] is not None),
          "HELPDIR does not end in the installer folder's backslash")
    added_rest, removed_rest = ws.difference(before.rest, after.rest)
    check(not removed_rest, "installing removed keys", removed_rest)
    foreign = [e for e in added_rest if not starts(e[0], INSTALLER_KEYS)]
    check(not foreign, "installing wrote keys outside the classes that are not the installer's", foreign)
    check(installed_products(after) == {product_code(c.package("tavlayer.msi"))}, "not one product installed",
          sorted(installed_products(after)))
    c.check_hosted(m, "installed")
    # The installed check tool of the build's bitness finds all well.
    folder = c.check_tools[-1][1]
    status, report = c.run_check_tool(m, folder)
    installed = "C:\\" + (folder + "/tavlayer.ocx").replace("/", "\\")
    check(status == 0, "the installed check tool exits %d, not 0" % status, report.splitlines())
    check(installed.lower() in report.lower(), "the installed check tool does not name %s" % installed,
          report.splitlines())
    m.remove(c.package("tavlayer.msi"))
    same_state(before, State(m), "after removal")


def case_upgrades(c):
    """Newer replaces older in place; the same version again is the same
    product; an older one over a newer one is refused."""
    m = c.machine("upgrades")
    before = State(m)
    m.install(c.package("tavlayer.msi"))
    current = State(m)
    m.remove(c.package("tavlayer.msi"))

    m.install(c.package("tavlayer-older.msi"))
    m.install(c.package("tavlayer.msi"))
    upgraded = State(m)
    same(current.registration(), upgraded.registration(), "the upgrade leaves another registration than an install")
    check(installed_products(upgraded) == {product_code(c.package("tavlayer.msi"))},
          "the upgrade leaves other products than the new one", sorted(installed_products(upgraded)))
    c.check_files(m, c.libraries)
    c.check_tools_installed(m, c.check_tools)

    check(product_code(c.package("tavlayer-rebuild.msi")) == product_code(c.package("tavlayer.msi")),
          "a rebuild of the same version is another product")
    for again in ("tavlayer.msi", "tavlayer-rebuild.msi"):
        m.install(c.package(again))
        state = State(m)
        same(upgraded.registration(), state.registration(), "installing %s again changes the registration" % again)
        check(installed_products(state) == installed_products(upgraded), "installing %s again adds a product" % again)

    m.install(c.package("tavlayer-newer.msi"))
    newer = State(m)
    check(installed_products(newer) == {product_code(c.package("tavlayer-newer.msi"))},
          "the newer version leaves other products", sorted(installed_products(newer)))
    verdict, log = m.msiexec("/i", c.package("tavlayer.msi"))
    check(verdict is not None and verdict != SUCCESS,
          "the older version over the newer one: return value %s, not a failure" % verdict)
    # Wine's quiet log leaves out the message box's text: the refusing action
    # is named there, and its message is the package's.
    refusal = re.search(r"Action ended [^\r\n]*?: RefuseDowngrade\. Return value (\d+)\.", log)
    check(refusal and int(refusal.group(1)) != SUCCESS, "the log shows no refused downgrade")
    check(DOWNGRADE_MESSAGE in table(c.package("tavlayer.msi"), "CustomAction"),
          "the refusal does not say '%s'" % DOWNGRADE_MESSAGE)
    same_state(newer, State(m), "after the refused downgrade")
    m.remove(c.package("tavlayer-newer.msi"))
    same_state(before, State(m), "after removing the newer version")


def case_shared(c):
    """Two host products with the same components: the library stays for the
    second when the first goes, and nothing is left when both are gone."""
    m = c.machine("shared")
    before = State(m)
    m.install(c.package("host-a.msi"))
    m.install(c.package("host-b.msi"))
    both = State(m)
    m.remove(c.package("host-a.msi"))
    one = State(m)
    same(both.registration(), one.registration(), "removing one host product changes the registration")
    c.check_files(m, c.libraries)
    for _, folder in c.check_tools:
        check(not os.path.exists(os.path.join(m.path(folder), "tavlayer-check.exe")),
              "a host product installs the check tool in %s" % folder)
    c.check_hosted(m, "one host product removed")
    m.remove(c.package("host-b.msi"))
    same_state(before, State(m), "after removing both host products")


def case_over_regsvr32(c):
    """Registered by regsvr32 from another folder first: the package's keys
    take over, and removing the package removes them."""
    m = c.machine("over-regsvr32")
    before = State(m)
    other = m.path("tools/tavlayer")
    os.makedirs(other)
    for library, _ in c.libraries[-1:]:
        shutil.copy(library, other)
        m.regsvr32(os.path.join(other, "tavlayer.ocx"))
    m.install(c.package("tavlayer.msi"))
    installed = State(m)
    stale = [e for e in installed.registration() if e[2] and "tools\\\\tavlayer" in e[2].lower()]
    check(not stale, "keys still name the other folder after the install", stale)
    c.check_hosted(m, "installed over regsvr32")
    m.remove(c.package("tavlayer.msi"))
    after = State(m)
    check(os.path.isfile(os.path.join(other, "tavlayer.ocx")), "removal took the other folder's file")
    left = set(ws.difference(before.registration(), after.registration())[0])
    if c.args.arch == "x86":
        # regsvr32's copies of the interface keys in the 64-bit view are not
        # the package's (a 32-bit package writes its own view only): they stay.
        # So do its ProgID keys under Wine, whose installer writes a 32-bit
        # component's ProgID keys under Wow6432Node (Windows shares them, and
        # the package's rows replace and remove them).
        left = {e for e in left if not e[0].lower().startswith(("64:interface\\", "64:tavlayer."))}
    check(not left, "removal leaves class keys", sorted(left, key=str))
    gone = ws.difference(before.registration(), after.registration())[1]
    check(not gone, "removal took class keys that were there before regsvr32", gone)


def case_per_user(c):
    """ALLUSERS="": the library in the user's programs folder, the classes in
    the user's class registry, nothing under the machine's."""
    m = c.machine("per-user")
    before = State(m)
    m.install(c.package("tavlayer.msi"), "ALLUSERS=")
    after = State(m)
    folder = USER_FOLDER
    library = c.libraries[-1][0]
    c.check_files(m, [(library, folder)])
    c.check_tools_installed(m, [(c.check_tools[-1][0], folder)])
    if c.args.arch == "x64":
        c.check_files(m, [(c.args.library32, folder + "/x86")])
        c.check_tools_installed(m, [(c.args.check32, folder + "/x86")])
    for root in (FOLDER32, FOLDER64):
        check(not os.path.exists(m.path(root)), "the per-user install wrote %s" % root)
    added, removed = ws.difference(before.registration(), after.registration())
    machine = [e for e in added if not e[0].startswith("user:")]
    check(not machine, "the per-user install wrote machine classes", machine)
    user = {e for e in added if e[0].startswith("user:")}
    # One view of the user's classes: the 64-bit rows of the x64 package, written last, are the ones seen.
    expected_path = "C:\\" + (folder.format(user=m.user) + "/tavlayer.ocx").replace("/", "\\")
    servers = [e for e in user if e[0].upper().endswith("\\INPROCSERVER32") and e[1] == ""]
    check(len(servers) == 2, "not two class servers for the user", sorted(user, key=str))
    for e in servers:
        check(e[2].strip('"').replace("\\\\", "\\").lower() == expected_path.lower(),
              "a class names %s, not %s" % (e[2], expected_path))
    m.remove(c.package("tavlayer.msi"), "ALLUSERS=")
    # The user's programs folder, made for the first per-user install, stays
    # for the next (it is every per-user program's, not the package's).
    programs = os.path.dirname(m.path(USER_FOLDER))
    check(os.path.isdir(programs) and not os.listdir(programs), "the user's programs folder is not left empty")
    os.rmdir(programs)
    same_state(before, State(m), "after removing the per-user install")


CASES = {
    "install_and_remove": case_install_and_remove,
    "upgrades": case_upgrades,
    "shared": case_shared,
    "over_regsvr32": case_over_regsvr32,
    "per_user": case_per_user,
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--arch", choices=["x86", "x64"], required=True)
    p.add_argument("--packages", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--library32", required=True)
    p.add_argument("--library64")
    p.add_argument("--check32", required=True)
    p.add_argument("--check64")
    p.add_argument("--simulator", required=True)
    p.add_argument("--host", required=True)
    p.add_argument("--launcher", required=True)
    args = p.parse_args()
    ws.LAUNCHER = args.launcher
    c = Case(args)
    try:
        CASES[args.case](c)
    except Failed as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        c.close()
    print("passed: %s (%s)" % (args.case, args.arch))
    return 0


if __name__ == "__main__":
    sys.exit(main())
