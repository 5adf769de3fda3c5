#!/usr/bin/env python3
"""The Debian package: built by scripts/build-package.sh, it holds the
program, its data, the manual page and the README under /usr and names the
libraries it needs; unpacked with dpkg -x into a temporary folder, its
program starts, finds its data (spelling is checked with its dictionary) and
carries the hardening of the release build.

    package_e2e.py --script scripts/build-package.sh

Exits 0 when every check passed, 1 on a failure, 77 without dpkg-deb.
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
from install_e2e import INSTALLED, check_installed_program  # noqa: E402
from tmux_e2e import SKIP, Failures, run_checks  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    args = parser.parse_args()
    if not shutil.which("dpkg-deb"):
        print("dpkg-deb is not installed: skipped")
        return SKIP
    failures = Failures()

    def build_and_unpack(workdir):
        built = subprocess.run([args.script], capture_output=True, text=True, timeout=1800)
        lines = built.stdout.strip().split("\n")
        deb = lines[-1] if lines else ""
        if not failures.check(built.returncode == 0 and deb.endswith(".deb") and os.path.isfile(deb),
                              "the script builds the package: %d %s\n%s" % (built.returncode, deb, built.stderr[-2000:])):
            return
        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
        for path in INSTALLED:
            failures.check(" ./usr/%s" % path in listing, "the package holds /usr/%s:\n%s" % (path, listing))
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True).stdout
        root = os.path.join(workdir, "unpacked")
        subprocess.run(["dpkg", "-x", deb, root], check=True)
        # Every shared library the program loads is a dependency; the C++
        # runtime and ncurses may be linked in (QLN_STATIC_RUNTIME).
        dynamic = subprocess.run(["readelf", "-d", os.path.join(root, "usr", "bin", "qln")],
                                 capture_output=True, text=True).stdout
        for soname, library in (("libc.so", "libc6"), ("libncursesw.so", "libncursesw6"),
                                ("libstdc++.so", "libstdc++6")):
            if soname in dynamic or library == "libc6":
                failures.check(library in depends, "the package depends on %s: %s" % (library, depends.strip()))
        check_installed_program(os.path.join(root, "usr"), workdir, failures, "package")
        hardened = subprocess.run([sys.executable, os.path.join(HERE, "hardening_check.py"),
                                   os.path.join(root, "usr", "bin", "qln")], capture_output=True, text=True)
        failures.check(hardened.returncode == 0, "the packaged program is hardened:\n" + hardened.stdout)

    return run_checks([build_and_unpack], failures)


if __name__ == "__main__":
    sys.exit(main())
