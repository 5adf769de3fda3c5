#!/usr/bin/env python3
"""End-to-end test of the command line of the real qln: the options that
run without a terminal (--help, --version, an unknown option, the speller's
-l and -a modes), the start-up refusal of a file in a missing folder, and
"--" in a real terminal opening a file that is named like an option.

    commandline_e2e.py --qln PATH

Exits 0 when every check passed, 1 on a failure (without tmux the terminal
check is left out).
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_e2e import Failures, Tmux, run_checks, shell_quote, wait_for  # noqa: E402


def run(args, workdir, arguments, stdin=b"", env=None):
    """qln with its standard streams on pipes, never a terminal."""
    environment = dict(os.environ, QLN_HOME=os.path.join(workdir, "home"), **(env or {}))
    environment.pop("QLN_DRIVE_A", None)
    return subprocess.run([args.qln] + arguments, input=stdin, capture_output=True, cwd=workdir,
                          env=environment, timeout=60)


def test_options(args, workdir, failures):
    # -vv is ispell's version query, which Emacs makes before it starts "qln -a".
    for option, wanted in (("--help", b"Usage: qln"), ("--version", b"qln (Quillon) "),
                           ("-vv", b"@(#) International Ispell Version 3.")):
        done = subprocess.run([args.qln, option], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        failures.check(done.returncode == 0 and done.stdout.startswith(wanted),
                       "%s prints and exits 0 without a terminal: %d %r" % (option, done.returncode, done.stdout[:60]))
        failures.check(done.stderr == b"", "%s writes nothing to standard error: %r" % (option, done.stderr))
    done = run(args, workdir, ["--frobnicate"])
    failures.check(done.returncode == 2, "an unknown option exits 2: %d" % done.returncode)
    failures.check(done.stdout == b"" and done.stderr.count(b"\n") == 1 and b"--frobnicate" in done.stderr,
                   "an unknown option is named in one line on standard error: %r" % done.stderr)
    failures.check(not os.path.exists(os.path.join(workdir, "home")), "nothing is set up for an unknown option")


def test_missing_folder(args, workdir, failures):
    missing = os.path.join(workdir, "no-such-folder")
    done = run(args, workdir, [os.path.join(missing, "x.txt")])
    failures.check(done.returncode == 1, "a file in a missing folder exits 1: %d" % done.returncode)
    failures.check(missing.encode() in done.stderr, "the message names the folder: %r" % done.stderr)
    failures.check(not os.path.exists(missing), "the folder is not made")


def test_speller(args, workdir, failures):
    done = run(args, workdir, ["-l"], b"I recieve teh letter\n")
    failures.check(done.returncode == 0 and done.stdout == b"recieve\nteh\n",
                   "qln -l lists the misspelled words: %d %r %r" % (done.returncode, done.stdout, done.stderr))
    done = run(args, workdir, ["-a"], b"recieve\n")
    answer = done.stdout.decode("utf-8", "replace").split("\n")
    failures.check(done.returncode == 0 and answer[0].startswith("@(#) ") and len(answer) > 1
                   and answer[1].startswith("& recieve ") and answer[1].split(": ", 1)[-1].startswith("receive,"),
                   "qln -a answers with receive first: %r" % answer[:2])
    done = run(args, workdir, ["-a"], b"*blorf\n#\n")
    update = os.path.join(workdir, "home", "update.qln")
    saved = open(update, "rb").read() if os.path.exists(update) else b""
    failures.check(done.returncode == 0 and b"BLORF" in saved, "*blorf then # writes BLORF into UPDATE.QLN: %r" % saved)
    done = run(args, workdir, ["-l"], b"blorf\n")
    failures.check(done.returncode == 0 and done.stdout == b"", "a later qln -l accepts it: %r" % done.stdout)


def test_double_dash_opens_a_file_named_like_an_option(args, workdir, failures):
    docs = os.path.join(workdir, "docs")
    os.makedirs(docs)
    with open(os.path.join(docs, "--help"), "w") as f:
        f.write("The file named --help.")
    tmux = Tmux(os.path.join(workdir, "tmux"))
    tmux.start("cd %s && %s -- --help; echo qln ended with status $?; sleep 60" % (shell_quote(docs), shell_quote(args.qln)),
               env={"QLN_HOME": os.path.join(workdir, "home")})
    shown = wait_for(lambda: "The file named --help." in "\n".join(tmux.lines()) and tmux.lines())
    failures.check(bool(shown), "qln -- --help opens the file:\n" + "\n".join(l.rstrip() for l in tmux.lines()))
    tmux.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qln", required=True)
    args = parser.parse_args()
    args.qln = os.path.abspath(args.qln)
    failures = Failures()

    def options(workdir):
        os.makedirs(os.path.join(workdir, "options"))
        test_options(args, os.path.join(workdir, "options"), failures)

    def terminal(workdir):
        if shutil.which("tmux"):
            test_double_dash_opens_a_file_named_like_an_option(args, workdir, failures)
        else:
            print("tmux is not installed: the terminal check is skipped")

    return run_checks([options, lambda w: test_missing_folder(args, w, failures),
                       lambda w: test_speller(args, w, failures), terminal], failures)

if __name__ == "__main__":
    sys.exit(main())
