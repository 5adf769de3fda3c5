#!/usr/bin/env python3
"""A key storm on the program as it is shipped (the optimised build, not
only the sanitizer build): the real qln in tmux gets thousands of random
keys, as terminals send them (printable and accented characters, control
characters, cursor and function keys with their modifiers, Alt letters,
Esc, truncated and unknown sequences, pastes), with the window resized now
and then, smaller than 80 x 25 too.

It must never crash or hang: after the storm (and after each time the storm
itself quits the program, which then starts again) it still answers, Quit
ends it with status 0, the terminal is back in its normal mode, and no
rescue file says that it died. The shell exit runs /bin/true, printing goes
to /dev/null, files are saved in a folder of their own.

    keystorm_e2e.py --qln PATH [--keys N] [--seed S]

QLN_STORM_KEYS sets N (20000 by default), QLN_TEST_SEED the seed.
Exits 0 when every check passed, 1 on a failure, 77 when tmux is missing.
"""
import argparse
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_e2e import SKIP, Failures, Tmux, read_lines, shell_quote, terminal_is_sane, wait_for  # noqa: E402

SEQUENCES = [
    b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D", b"\x1b[H", b"\x1b[F", b"\x1b[2~", b"\x1b[3~", b"\x1b[5~",
    b"\x1b[6~", b"\x1b[1;5C", b"\x1b[1;5D", b"\x1b[1;2A", b"\x1b[1;3B", b"\x1b[1;5H", b"\x1b[1;5F",
    b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS", b"\x1b[15~", b"\x1b[17~", b"\x1b[18~", b"\x1b[19~",
    b"\x1b[20~", b"\x1b[21~", b"\x1b[1;2P", b"\x1b[1;5Q", b"\x1b[1;3R", b"\x1b[15;2~", b"\x1b[Z",
    b"\x1b[", b"\x1bO", b"\x1b[9999;9999~", b"\x1b[1;", b"\x1b[200~pasted text\r\nline two\x1b[201~",
    b"\x1b[200~\xc3\xa9t\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d\x1b[201~",
]


def storm_bytes(rng):
    """One burst of keys."""
    kind = rng.random()
    if kind < 0.45:
        return bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz ABCXYZ.,;'0123456789") for _ in range(rng.randint(1, 12)))
    if kind < 0.55:
        return b"\x1b" + bytes([rng.choice(b"abcdefghijklmnopqrstuvwxyz3")])  # Alt letters
    if kind < 0.65:
        return b"\x1b"  # Esc: menus
    if kind < 0.75:
        return bytes([rng.choice(b"FEPQDOHYNSR\r\t")])  # menu letters and answers
    if kind < 0.80:
        return bytes([rng.randint(0, 31)])  # control characters
    if kind < 0.85:
        return rng.choice([b"\xc3\xa9", b"\xc3\x9f", b"\xe2\x82\xac", b"\xf0\x9f\x98\x80", b"\xff", b"\xc3"])
    return rng.choice(SEQUENCES)


class Qln:
    def __init__(self, args, workdir):
        self.workdir = workdir
        self.docs = os.path.join(workdir, "docs")
        os.makedirs(self.docs, exist_ok=True)
        self.tmux = Tmux(os.path.join(workdir, "tmux"))
        self.status = os.path.join(workdir, "status")
        self.stty = os.path.join(workdir, "stty")
        self.qln = os.path.abspath(args.qln)
        self.runs = 0
        # Random keys may well set the documents folder to C:\\ (the root)
        # and save there: as root that would write anywhere, so the storm
        # runs as the user nobody, who may write only in its folder and /tmp.
        self.as_user = ""
        if os.geteuid() == 0 and shutil.which("setpriv"):
            self.as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups "
            for path in (workdir, self.docs):
                os.chown(path, 65534, 65534)

    def start(self):
        """qln in a loop: when the storm quits it, it is started again; each
        status is recorded."""
        self.runs += 1
        # A crash or a refusal (any status but 0) ends the loop.
        command = ("cd %s; while :; do %s%s; s=$?; stty -a > %s; echo $s >> %s; [ $s = 0 ] || break; done; sleep 60" % (
            shell_quote(self.docs), self.as_user, shell_quote(self.qln), shell_quote(self.stty),
            shell_quote(self.status)))
        self.tmux.start(command, env={"QLN_HOME": os.path.join(self.workdir, "home"), "SHELL": "/bin/true",
                                      "QLN_LPT1": "/dev/null", "QLN_LPT2": "/dev/null"})

    def ended(self):
        return read_lines(self.status)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qln", required=True)
    parser.add_argument("--keys", type=int, default=int(os.environ.get("QLN_STORM_KEYS", "20000")))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("QLN_TEST_SEED", "0")) or None)
    args = parser.parse_args()
    if shutil.which("tmux") is None:
        print("no tmux: skipped")
        return SKIP
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print("key storm: %d keys, seed %d (QLN_TEST_SEED=%d replays it)" % (args.keys, seed, seed))
    rng = random.Random(seed)
    failures = Failures()
    workdir = tempfile.mkdtemp(prefix="qln-storm-")
    qln = Qln(args, workdir)
    try:
        qln.start()
        failures.check(bool(wait_for(lambda: qln.tmux.lines()[3].startswith("\u250c"), 10.0)), "qln started")
        sent = 0
        resizes = 0
        started = time.monotonic()
        while sent < args.keys:
            burst = b"".join(storm_bytes(rng) for _ in range(rng.randint(1, 8)))
            qln.tmux.raw(burst)
            sent += len(burst)
            if rng.random() < 0.03:
                width, height = rng.choice([(80, 25), (100, 40), (79, 25), (80, 24), (40, 10), (132, 50)])
                qln.tmux.resize(width, height)
                resizes += 1
            if rng.random() < 0.06:
                # An Esc on its own now and then, so the menus and their
                # functions get the keys that follow, not Alt.
                qln.tmux.raw(b"\x1b")
                time.sleep(0.05)
        qln.tmux.resize(80, 25)
        print("sent %d bytes with %d resizes in %.1f s; qln started %d times" % (
            sent, resizes, time.monotonic() - started, len(qln.ended()) + 1))
        # Until it has worked through what was sent: the screen stands still.
        previous = None
        for _ in range(100):
            now = qln.tmux.lines()
            if now == previous:
                break
            previous = now
            time.sleep(0.3)
        # Whatever state the storm left: out of every prompt and menu, then
        # Quit (an Esc on its own, so that Q is no Alt-Q). Esc can itself
        # bring up a question of the function the storm left open (whether
        # to save the key texts or the settings): Y is for Quit's question
        # alone, any other is answered No, which changes nothing, and Quit
        # is tried again.
        answered = False
        before = len(qln.ended())

        def question():
            return next((line for line in qln.tmux.lines()[:3] if "(Y/N)" in line), None)

        for _ in range(15):
            qln.tmux.raw(b"\x1b")
            time.sleep(0.15)
            qln.tmux.raw(b"Q")
            asked = wait_for(question, 1.0)
            if asked and "QUIT (Y/N)?" in asked:
                qln.tmux.raw(b"Y")
                answered = True
                break
            if asked:
                qln.tmux.raw(b"N")
                time.sleep(0.15)
        failures.check(answered, "Quit asks after the storm: %r" % qln.tmux.lines())
        failures.check(bool(wait_for(lambda: len(qln.ended()) > before, 10.0)), "Quit ends qln after the storm")
        statuses = qln.ended()
        failures.check(all(s == "0" for s in statuses), "every end was a clean one: statuses %s" % statuses)
        failures.check(os.path.exists(qln.stty) and terminal_is_sane(open(qln.stty).read()),
                       "the terminal is back in its normal mode")
        rescues = [n for n in os.listdir(qln.docs) if n.lower().endswith(".sav")]
        home = os.path.join(workdir, "home")
        rescues += [n for n in (os.listdir(home) if os.path.isdir(home) else []) if n.lower().endswith(".sav")]
        failures.check(not rescues, "no rescue file, so no crash: %s" % rescues)
    finally:
        qln.tmux.run("kill-server", check=False)
        shutil.rmtree(workdir, ignore_errors=True)
    return 1 if failures.messages else 0


if __name__ == "__main__":
    sys.exit(main())
