#!/usr/bin/env python3
"""The manual page passes a lint: mandoc -T lint where mandoc is installed,
otherwise groff with every warning on; any complaint fails.

    manpage_lint.py PAGE
"""
import shutil
import subprocess
import sys


def main():
    page = sys.argv[1]
    if shutil.which("mandoc"):
        command = ["mandoc", "-T", "lint", "-W", "style", page]
    elif shutil.which("groff"):
        command = ["groff", "-ww", "-z", "-man", page]
    else:
        print("neither mandoc nor groff is installed: skipped")
        return 77
    done = subprocess.run(command, capture_output=True, text=True)
    complaints = (done.stdout + done.stderr).strip()
    print("%s: %s" % (" ".join(command), complaints or "clean"))
    return 0 if done.returncode == 0 and not complaints else 1


if __name__ == "__main__":
    sys.exit(main())
