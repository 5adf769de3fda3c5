#!/usr/bin/env python3
"""The installed program: `cmake --install` into a fresh prefix puts every
file in its place, and the program started from there finds its data (it
checks spelling in tmux and through qln -l) and has a manual page that
man -l shows.

    install_e2e.py --build BUILD_DIR

Exits 0 when every check passed, 1 on a failure (without tmux the terminal
check is left out).
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from tmux_e2e import Failures, Tmux, run_checks, shell_quote, wait_for  # noqa: E402

INSTALLED = ["bin/qln", "share/quillon/DICT.QLN", "share/quillon/THES.QLN", "share/man/man1/qln.1.gz",
             "share/doc/quillon/README.md"]


def screen(tmux):
    return "\n".join(line.rstrip() for line in tmux.lines())


def check_installed_program(prefix, workdir, failures, label):
    """The program under prefix, started with a new home folder from a
    documents folder, as a user of the installed copy would."""
    for path in INSTALLED:
        failures.check(os.path.isfile(os.path.join(prefix, path)), "%s: %s is installed" % (label, path))
    qln = os.path.join(prefix, "bin", "qln")
    home = os.path.join(workdir, "home-" + label)
    env = dict(os.environ, QLN_HOME=home)
    env.pop("QLN_DRIVE_A", None)
    done = subprocess.run([qln, "-l"], input=b"I recieve teh letter\n", capture_output=True, env=env, timeout=60)
    failures.check(done.returncode == 0 and done.stdout == b"recieve\nteh\n",
                   "%s: qln -l checks spelling with the installed dictionary: %d %r %r"
                   % (label, done.returncode, done.stdout, done.stderr))
    failures.check(os.path.isfile(os.path.join(home, "dict.qln")) or os.path.isfile(os.path.join(home, "DICT.QLN")),
                   "%s: the home folder got the installed dictionary: %s"
                   % (label, os.listdir(home) if os.path.isdir(home) else "no home"))

    manual = subprocess.run(["man", "-l", os.path.join(prefix, "share/man/man1/qln.1.gz")], capture_output=True,
                            env=dict(env, MANPAGER="cat", PAGER="cat", MANWIDTH="80"), timeout=60)
    text = manual.stdout.decode("utf-8", "replace")
    failures.check(manual.returncode == 0 and "SYNOPSIS" in text and "QLN_HOME" in text and "EXIT STATUS" in text,
                   "%s: man -l shows the manual page: %d %r" % (label, manual.returncode, text[:200]))

    if not shutil.which("tmux"):
        print("tmux is not installed: the terminal check is skipped")
        return
    docs = os.path.join(workdir, "docs-" + label)
    os.makedirs(docs)
    tmux = Tmux(os.path.join(workdir, "tmux-" + label))
    tmux.start("cd %s && %s; echo qln ended with status $?; sleep 60" % (shell_quote(docs), shell_quote(qln)),
               env={"QLN_HOME": os.path.join(workdir, "home-tmux-" + label)})
    started = wait_for(lambda: tmux.lines()[3].startswith("\u250c"))
    if failures.check(started, "%s: the installed qln starts in tmux:\n%s" % (label, screen(tmux))):
        tmux.literal("recieve")
        wait_for(lambda: "recieve" in screen(tmux))
        tmux.keys("M-s")
        failures.check(wait_for(lambda: "SPELLING CHECK" in screen(tmux) and "receive" in screen(tmux)),
                       "%s: Alt-S finds the word misspelled and suggests receive:\n%s" % (label, screen(tmux)))
    tmux.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    failures = Failures()

    def install_and_run(workdir):
        prefix = os.path.join(workdir, "prefix")
        done = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], capture_output=True, text=True)
        if failures.check(done.returncode == 0, "cmake --install: %s %s" % (done.stdout, done.stderr)):
            check_installed_program(prefix, workdir, failures, "installed")

    return run_checks([install_and_run], failures)

if __name__ == "__main__":
    sys.exit(main())
