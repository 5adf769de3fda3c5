#!/usr/bin/env python3
"""End-to-end tests of the rescue file: the real qln in tmux, ended by a
hang-up, SIGTERM, a crash signal or a terminal that goes away while it
holds unsaved text.

Each time the text must be in a new file of the documents folder, in the
document file format (soft breaks as spaces), readable by the owner only,
named after the document (NAME.SAV, numbered when taken) or RESCUE.SAV,
without touching any file that was there; the terminal must be back in its
normal mode, and a line on it must say where the text went. With nothing
unsaved no file is written.

    rescue_e2e.py --qln PATH

Exits 0 when every check passed, 1 on a failure, 77 when tmux is missing.
"""
import argparse
import os
import shutil
import signal
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_e2e import (SKIP, Failures, Tmux, child_pid, process_gone, read_lines, run_checks,  # noqa: E402
                      shell_quote, terminal_is_sane, wait_for)

# Typed as one paragraph, it wraps at the screen's edge: in the file the
# soft break must be a space again.
LONG_LINE = ("Rescue me please, this line is long enough to wrap at the right edge of the text window "
             "and go on below")


class Qln:
    """qln in tmux, started in its own documents folder; when it ends the
    shell records its status and the terminal's mode."""

    def __init__(self, args, workdir, files=None, argument="", prefix=""):
        self.docs = os.path.join(workdir, "docs")
        os.makedirs(self.docs)
        for name, data in (files or {}).items():
            with open(os.path.join(self.docs, name), "wb") as f:
                f.write(data)
        self.status = os.path.join(workdir, "status")
        self.stty = os.path.join(workdir, "stty")
        self.tmux = Tmux(os.path.join(workdir, "tmux"))
        command = "%scd %s && %s %s; s=$?; stty -a > %s; echo $s > %s; sleep 60" % (
            prefix, shell_quote(self.docs), shell_quote(args.qln), argument, shell_quote(self.stty),
            shell_quote(self.status))
        self.tmux.start(command, env={"QLN_HOME": os.path.join(workdir, "home")})
        self.up = bool(wait_for(lambda: self.tmux.lines()[3].startswith("\u250c"), 10.0))
        self.pid = child_pid(self.tmux.pane_pid()) if self.up else None

    def shows(self, text):
        return bool(wait_for(lambda: text in "".join(self.tmux.lines())))

    def type(self, text, last_shown):
        self.tmux.literal(text)
        return self.shows(last_shown)

    def ended_with(self):
        got = wait_for(lambda: read_lines(self.status), 5.0)
        return got[0] if got else None

    def terminal_restored(self):
        return os.path.exists(self.stty) and terminal_is_sane(open(self.stty).read())

    def files(self):
        return sorted(os.listdir(self.docs))

    def read(self, name):
        with open(os.path.join(self.docs, name), "rb") as f:
            return f.read()

    def owner_only(self, name):
        return stat.S_IMODE(os.stat(os.path.join(self.docs, name)).st_mode) == 0o600


def test_signals(args, workdir, failures):
    """A signal with unsaved text: the status of the signal, the rescue
    file, the terminal restored."""
    cases = [
        # label, signal, files there before, argument, typed, the rescue file, what it holds
        ("hang-up", signal.SIGHUP, {}, "", LONG_LINE, "rescue.sav", LONG_LINE.encode()),
        ("sigterm, the name taken", signal.SIGTERM, {"letter.txt": b"Dear Ann,\r\n", "letter.sav": b"older"},
         "letter.txt", "Hi ", "letter1.sav", b"Hi Dear Ann,\r"),
        ("crash signal", signal.SIGSEGV, {}, "", "Crash text", "rescue.sav", b"Crash text"),
    ]
    for n, (label, sig, files, argument, typed, rescue, holds) in enumerate(cases):
        qln = Qln(args, os.path.join(workdir, "signal%d" % n), files, argument)
        if not failures.check(qln.up and qln.pid, "%s: qln started" % label):
            qln.tmux.kill()
            continue
        if argument:
            qln.shows("Dear Ann,")
        failures.check(qln.type(typed, typed[-8:]), "%s: the typed text is shown" % label)
        os.kill(qln.pid, sig)
        status = qln.ended_with()
        failures.check(status == str(128 + sig), "%s: status %s, expected %d" % (label, status, 128 + sig))
        failures.check(qln.files() == sorted(list(files) + [rescue]), "%s: files %s" % (label, qln.files()))
        if rescue in qln.files():
            failures.check(qln.read(rescue) == holds, "%s: %s holds %r" % (label, rescue, qln.read(rescue)))
            failures.check(qln.owner_only(rescue), "%s: %s is the owner's only" % (label, rescue))
        for name, data in files.items():
            failures.check(qln.read(name) == data, "%s: %s untouched" % (label, name))
        failures.check(qln.terminal_restored(), "%s: terminal restored" % label)
        # Told on the restored terminal, where the shell's screen is back.
        failures.check(qln.shows("Quillon: unsaved text written to") and qln.shows(rescue),
                       "%s: where the text went is told: %r" % (label, qln.tmux.lines()))
        qln.tmux.kill()


def test_closed_terminal(args, workdir, failures):
    """The terminal goes away: as a hang-up, and (with the hang-up ignored,
    as under nohup) as reads that give end of file."""
    for n, (label, prefix) in enumerate((("closed terminal", ""), ("lost terminal", "trap '' HUP; "))):
        qln = Qln(args, os.path.join(workdir, "closed%d" % n), prefix=prefix)
        if not failures.check(qln.up and qln.pid, "%s: qln started" % label):
            qln.tmux.kill()
            continue
        failures.check(qln.type("Gone away", "Gone away"), "%s: the typed text is shown" % label)
        qln.tmux.kill()
        failures.check(wait_for(lambda: process_gone(qln.pid), 5.0), "%s: qln ended" % label)
        failures.check(qln.files() == ["rescue.sav"], "%s: files %s" % (label, qln.files()))
        if "rescue.sav" in qln.files():
            failures.check(qln.read("rescue.sav") == b"Gone away", "%s: rescue.sav holds %r" % (label, qln.read("rescue.sav")))


def test_nothing_unsaved(args, workdir, failures):
    """No text, or the text just saved: SIGTERM ends qln and writes nothing."""
    cases = [
        ("empty", "", None),
        ("saved", "Kept text", "FSYNSAVED.DOC\r"),
    ]
    for n, (label, typed, save_keys) in enumerate(cases):
        qln = Qln(args, os.path.join(workdir, "nothing%d" % n))
        if not failures.check(qln.up and qln.pid, "%s: qln started" % label):
            qln.tmux.kill()
            continue
        expected = []
        if typed:
            qln.type(typed, typed)
            # Esc on its own, so that it does not make an Alt key of the next one.
            qln.tmux.keys("Escape")
            # The bar's own instructions: the status line says FILES too.
            failures.check(qln.shows("TYPE THE FIRST LETTER"), "%s: the menu is shown" % label)
            qln.tmux.literal(save_keys)
            expected = ["saved.doc"]
            failures.check(bool(wait_for(lambda: qln.files() == expected)), "%s: saved first" % label)
            failures.check(qln.shows("WRITE"), "%s: back in Write mode" % label)
        os.kill(qln.pid, signal.SIGTERM)
        status = qln.ended_with()
        failures.check(status == str(128 + signal.SIGTERM), "%s: status %s" % (label, status))
        failures.check(qln.files() == expected, "%s: files %s" % (label, qln.files()))
        failures.check(qln.terminal_restored(), "%s: terminal restored" % label)
        qln.tmux.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qln", required=True)
    args = parser.parse_args()
    args.qln = os.path.abspath(args.qln)
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return SKIP
    failures = Failures()
    checks = (test_signals, test_closed_terminal, test_nothing_unsaved)
    return run_checks([lambda workdir, check=check: check(args, workdir, failures) for check in checks], failures)


if __name__ == "__main__":
    sys.exit(main())
