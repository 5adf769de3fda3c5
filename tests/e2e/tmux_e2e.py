#!/usr/bin/env python3
"""End-to-end tests of the terminal backend: the real binaries in tmux.

Keys go in as tmux sends them for real keys (send-keys), or as raw bytes;
the screen comes back with capture-pane (-e for colours). The key decoder
is checked through qln_keyshow, which logs every keystroke it reads. What
tmux does not show (the cursor's style, the modes put back on the way out)
is read from the program's own bytes on a pseudo-terminal.

    tmux_e2e.py GROUP --keyshow PATH --qln PATH      (GROUP: keys, screen,
                                                      signals, program, paste)

Exits 0 when every check passed, 1 on a failure, 77 when tmux is missing.
"""
import argparse
import os
import pty
import re
import select
import signal
import struct
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import fcntl

SKIP = 77

# Code page 437 as the screen must show it, control range included.
CP437_LOW = ("\u0020\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
             "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")


def cp437_glyph(byte):
    if byte < 0x20:
        return CP437_LOW[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
            print("FAIL: " + message, flush=True)
        return condition


def terminfo_exists(name):
    if not shutil.which("infocmp"):
        return True
    return subprocess.run(["infocmp", name], capture_output=True).returncode == 0


def default_term():
    """A 256-colour description the machine has (tmux's own when installed)."""
    for name in ("tmux-256color", "screen-256color", "xterm-256color"):
        if terminfo_exists(name):
            return name
    return "xterm-256color"


# The VT100 line-drawing set, as the terminal shows it.
LINE_DRAWING = dict(zip("jklmnqtuvwx`afg~a0", "\u2518\u2510\u250c\u2514\u253c\u2500\u251c\u2524\u2534\u252c\u2502\u25c6\u2592\u00b0\u00b1\u00b7\u2592\u2588"))
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[ -/]*[@-~]|[()][0-9A-B]|[=>])")


class Tmux:
    """One private tmux server with one session, in its own directory."""

    started = []  # every server, so that none outlives the run

    def __init__(self, workdir, term=None):
        os.makedirs(workdir, exist_ok=True)
        Tmux.started.append(self)
        self.workdir = workdir
        self.socket = "qln-e2e-%d" % os.getpid()
        self.config = os.path.join(workdir, "tmux.conf")
        with open(self.config, "w") as f:
            f.write("set -g default-terminal %s\n" % (term or default_term()))
            f.write("set -g status off\n")
            f.write("set -g remain-on-exit off\n")
        self.env = dict(os.environ)
        self.env.pop("TMUX", None)
        self.env["TMUX_TMPDIR"] = workdir

    def run(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", self.config] + list(args),
                                env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def start(self, command, env=None, width=80, height=25):
        exports = "".join("export %s=%s; " % (k, shell_quote(v)) for k, v in (env or {}).items())
        self.run("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height),
                 "sh -c %s" % shell_quote(exports + command))

    def keys(self, *names):
        self.run("send-keys", "-t", "t", *names)

    def literal(self, text):
        self.run("send-keys", "-t", "t", "-l", text)

    def raw(self, data):
        self.run("send-keys", "-t", "t", "-H", *["%02x" % b for b in data])

    def resize(self, width, height):
        self.run("resize-window", "-t", "t", "-x", str(width), "-y", str(height))

    def lines(self, colours=False):
        """The screen as the user sees it: cells drawn with the terminal's
        line-drawing set come back as the glyphs they show. With colours,
        the SGR sequences stay in (see styled_screen)."""
        captured = self.run("capture-pane", "-t", "t", "-p", "-N", "-e").split("\n")
        shown = []
        drawing = False  # tmux marks line-drawing cells with SO ... SI, across lines too
        for line in captured:
            out = []
            i = 0
            while i < len(line):
                ch = line[i]
                escape = ESCAPE.match(line, i)
                if escape:  # an attribute change inside a line-drawing run stays as it is
                    out.append(escape.group())
                    i = escape.end()
                    continue
                if ch == "\x0e":
                    drawing = True
                elif ch == "\x0f":
                    drawing = False
                else:
                    out.append(LINE_DRAWING.get(ch, ch) if drawing else ch)
                i += 1
            text = "".join(out)
            shown.append(text if colours else ESCAPE.sub("", text))
        return shown

    def cursor(self):
        x, y, shown = self.run("display-message", "-t", "t", "-p",
                               "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x), int(y), shown == "1"

    def pane_pid(self):
        return int(self.run("display-message", "-t", "t", "-p", "#{pane_pid}").strip())

    def alive(self):
        return subprocess.run(["tmux", "-L", self.socket, "-f", self.config, "has-session", "-t", "t"],
                              env=self.env, capture_output=True).returncode == 0

    def kill(self):
        self.run("kill-server", check=False)


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def wait_for(condition, seconds=5.0):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    return condition()


def read_lines(path):
    try:
        with open(path) as f:
            return f.read().split("\n")[:-1]
    except FileNotFoundError:
        return []


def child_pid(parent):
    """The first child of a process, from /proc (no ps needed)."""
    for entry in sorted(os.listdir("/proc"), key=lambda e: int(e) if e.isdigit() else 0):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == parent:
            return int(entry)
    return None


def process_gone(pid):
    return not os.path.exists("/proc/%d" % pid)




def pty_session(argv, env, keys=b"", then=None, seconds=1.0, cwd=None, at_once=False):
    """Runs argv on a pseudo-terminal of 80 x 25 (no tmux in between, so the
    bytes are the program's own), types keys (one by one, or at_once as one
    write: an Alt key is Esc and its letter together), then signals it (then)
    unless it ended; returns everything it wrote and its wait status."""
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        if cwd:
            os.chdir(cwd)
        os.execve(argv[0], argv, dict(os.environ, **env))
    out = bytearray()

    def pump(t):
        deadline = time.time() + t
        while time.time() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    return
                if not data:
                    return
                out.extend(data)

    pump(seconds)
    for chunk in [keys] if at_once else [bytes([k]) for k in keys]:
        os.write(fd, chunk)
        pump(0.2)
    if then is not None:
        try:
            os.kill(pid, then)
        except ProcessLookupError:
            pass
    pump(1.0)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return bytes(out), status


# DECSCUSR as xterm's description has it: 1 blinking block, 3 blinking
# underline; its Se, steady block, puts the user's cursor back.
CURSOR_BLOCK, CURSOR_UNDERLINE, CURSOR_RESET = b"\x1b[1 q", b"\x1b[3 q", b"\x1b[2 q"


# What xterm's description says puts the rest back: the cursor shown, the
# cursor keys and keypad in normal mode, the normal screen.
CURSOR_SHOWN, CURSOR_HIDDEN = b"\x1b[?25h", b"\x1b[?25l"
KEYPAD_NORMAL, SCREEN_NORMAL = b"\x1b[?1l\x1b>", b"\x1b[?1049l"


def check_cursor_style(failures, out, wanted, label):
    paste_on = out.find(b"\x1b[?2004h")
    failures.check(paste_on >= 0, "%s: bracketed paste requested" % label)
    failures.check(out.rfind(b"\x1b[?2004l") > out.rfind(b"\x1b[?2004h"), "%s: bracketed paste reset at the end" % label)
    shown = out.rfind(wanted)
    failures.check(shown >= 0, "%s: cursor style %r sent" % (label, wanted))
    failures.check(out.rfind(CURSOR_RESET) > shown, "%s: the user's cursor style is put back at the end" % label)
    failures.check(out.rfind(CURSOR_SHOWN) > out.rfind(CURSOR_HIDDEN), "%s: the cursor is shown at the end" % label)
    failures.check(out.rfind(KEYPAD_NORMAL) > out.rfind(b"\x1b[?1h"), "%s: keypad back in normal mode" % label)
    failures.check(out.rfind(SCREEN_NORMAL) > out.rfind(b"\x1b[?1049h"), "%s: back on the normal screen" % label)


def styled_screen(lines):
    """The cells of captured lines (capture-pane -e) as rows of (character,
    style) pairs, where style is a dict of fg, bg (colour numbers or None),
    bold, underline, reverse. tmux only writes changes, so a line goes on
    in the style the one before it ended in."""
    style = {"fg": None, "bg": None, "bold": False, "underline": False, "reverse": False}
    return [styled_cells(line, style) for line in lines]


def styled_cells(line, style):
    cells = []
    i = 0
    while i < len(line):
        m = SGR.match(line, i)
        if m:
            apply_sgr(style, m.group(1))
            i = m.end()
            continue
        if line[i] == "\x1b":  # some other sequence: skip to its final byte
            j = i + 1
            while j < len(line) and not line[j].isalpha():
                j += 1
            i = j + 1
            continue
        cells.append((line[i], dict(style)))
        i += 1
    return cells


def apply_sgr(style, params):
    codes = [int(p) if p else 0 for p in params.replace(":", ";").split(";")] if params else [0]
    k = 0
    while k < len(codes):
        c = codes[k]
        if c == 0:
            style.update(fg=None, bg=None, bold=False, underline=False, reverse=False)
        elif c == 1:
            style["bold"] = True
        elif c == 4:
            style["underline"] = True
        elif c == 7:
            style["reverse"] = True
        elif c == 22:
            style["bold"] = False
        elif c == 24:
            style["underline"] = False
        elif c == 27:
            style["reverse"] = False
        elif 30 <= c <= 37:
            style["fg"] = c - 30
        elif c == 39:
            style["fg"] = None
        elif 40 <= c <= 47:
            style["bg"] = c - 40
        elif c == 49:
            style["bg"] = None
        elif 90 <= c <= 97:
            style["fg"] = c - 90 + 8
        elif 100 <= c <= 107:
            style["bg"] = c - 100 + 8
        elif c in (38, 48) and k + 2 < len(codes) and codes[k + 1] == 5:
            style["fg" if c == 38 else "bg"] = codes[k + 2]
            k += 2
        k += 1


class KeyShow:
    """qln_keyshow running in tmux, logging keys to a file."""

    def __init__(self, args, workdir, term=None, extra="", env=None, prefix=""):
        self.log = os.path.join(workdir, "keys.log")
        self.status = os.path.join(workdir, "status")
        self.stty = os.path.join(workdir, "stty")
        self.tmux = Tmux(workdir, term)
        # The status file is written last, so once it is there so is the rest.
        command = "%s%s %s %s; s=$?; stty -a > %s; echo $s > %s; sleep 60" % (
            prefix, shell_quote(args.keyshow), shell_quote(self.log), extra, shell_quote(self.stty),
            shell_quote(self.status))
        self.tmux.start(command, env=env)
        self.ready = wait_for(lambda: any(l.startswith("mode ") for l in read_lines(self.log)))
        # The first draw is done once the card's frame is on the screen.
        wait_for(lambda: self.tmux.lines()[3].startswith("\u250c"))

    def keys_logged(self):
        return [l for l in read_lines(self.log) if re.fullmatch(r"[0-9A-F]{2} [0-9A-F]{2}", l)]

    def mode(self):
        for l in read_lines(self.log):
            if l.startswith("mode "):
                return int(l.split()[1])
        return None

    def pid(self):
        return child_pid(self.tmux.pane_pid())


def terminal_is_sane(stty_text):
    words = set(stty_text.split())
    return all(w in words for w in ("icanon", "isig", "ixon", "echo", "icrnl")) and "-icanon" not in words


# ---------------------------------------------------------------- keys

def key_table():
    """(what to send, the keystrokes expected) for every key family."""
    table = [
        (("a",), ["61 1E"]), (("A",), ["41 1E"]), (("Space",), ["20 39"]),
        (("C-c",), ["03 2E"]), (("C-z",), ["1A 2C"]), (("C-s",), ["13 1F"]), (("C-q",), ["11 10"]),
        (("Enter",), ["0D 1C"]), (("Tab",), ["09 0F"]), (("BTab",), ["00 0F"]), (("BSpace",), ["08 0E"]),
        (("Home",), ["00 47"]), (("Up",), ["00 48"]), (("PPage",), ["00 49"]), (("Left",), ["00 4B"]),
        (("Right",), ["00 4D"]), (("End",), ["00 4F"]), (("Down",), ["00 50"]), (("NPage",), ["00 51"]),
        (("IC",), ["00 52"]), (("DC",), ["00 53"]),
        (("C-Left",), ["00 73"]), (("C-Right",), ["00 74"]), (("C-End",), ["00 75"]),
        (("C-NPage",), ["00 76"]), (("C-Home",), ["00 77"]), (("C-PPage",), ["00 84"]),
        (("S-Up",), ["00 48"]),
    ]
    for n in range(1, 11):
        table.append((("F%d" % n,), ["00 %02X" % (0x3B + n - 1)]))
        table.append((("S-F%d" % n,), ["00 %02X" % (0x54 + n - 1)]))
        table.append((("C-F%d" % n,), ["00 %02X" % (0x5E + n - 1)]))
        table.append((("M-F%d" % n,), ["00 %02X" % (0x68 + n - 1)]))
    alt_scans = {"q": 0x10, "w": 0x11, "e": 0x12, "r": 0x13, "t": 0x14, "u": 0x16, "i": 0x17, "p": 0x19,
                 "a": 0x1E, "s": 0x1F, "d": 0x20, "f": 0x21, "h": 0x23, "l": 0x26, "c": 0x2E, "b": 0x30,
                 "m": 0x32}
    for letter, code in alt_scans.items():
        table.append((("M-" + letter,), ["00 %02X" % code]))
    table.append((("M-3",), ["00 7A"]))
    return table


RAW_TABLE = [
    # (bytes, expected keystrokes); "z" after each proves nothing else came.
    (b"\x1b[127;5u", ["7F 0E"]),            # Ctrl+Backspace where the terminal reports it
    (b"\x1b[7^", ["00 77"]),                # rxvt Ctrl+Home
    (b"\x1b[[A", ["00 3B"]),                # Linux console F1
    (b"\x1bOH", ["00 47"]),                 # Home in application mode
    (b"\x1b[H", ["00 47"]),
    (b"\x1b[F", ["00 4F"]),
    (b"\x7f", ["08 0E"]),
    (b"\x08", ["08 0E"]),
    (b"\x1b[99~", []),                      # unknown
    (b"\x1b[1;5A", []),                     # Ctrl+Up: no PC code
    ("\u20ac".encode(), ["45 12", "55 16", "52 13"]),   # not in code page 437: typed as EUR
    ("\u00b0".encode(), ["64 20", "65 12", "67 22"]),   # in it, but Write mode cannot type it: deg
    (b"\x1b[200~a\x1bq\r\x1b[201~", ["00 FF"]),        # a paste: one keystroke, nothing in it a key
    ("\u00e9".encode(), ["82 00"]),
    ("\u00f1".encode(), ["A4 00"]),
]


def test_keys(args, workdir, failures):
    ks = KeyShow(args, workdir)
    if not failures.check(ks.ready, "qln_keyshow did not start"):
        return

    def expect(send, expected, label):
        before = len(ks.keys_logged())
        send()
        wanted = before + len(expected)
        wait_for(lambda: len(ks.keys_logged()) >= wanted, 3.0)
        got = ks.keys_logged()[before:]
        failures.check(got == expected, "%s: expected %s, got %s" % (label, expected, got))

    for names, expected in key_table():
        expect(lambda: ks.tmux.keys(*names), expected, "key " + " ".join(names))
    for data, expected in RAW_TABLE:
        expect(lambda: (ks.tmux.raw(data), ks.tmux.keys("z")), expected + ["7A 2C"], "bytes %r" % data)
    # A lone Esc counts as Esc once the delay has passed.
    expect(lambda: ks.tmux.keys("Escape"), ["1B 01"], "lone Esc")
    # A sequence split over two writes is put back together (one tmux command
    # line, so that a busy machine does not stretch the gap past the Esc delay).
    expect(lambda: ks.tmux.run("send-keys", "-t", "t", "-H", "1b", "5b", "31", "3b", ";",
                               "send-keys", "-t", "t", "-H", "35", "44"), ["00 73"], "split Ctrl+Left")
    ks.tmux.kill()

    # A C locale: the eighth bit is Meta, but the terminal still sends UTF-8,
    # and a typed character must not turn into Alt keys.
    ks = KeyShow(args, os.path.join(workdir, "c-locale"), env={"LC_ALL": "C", "LANG": "C"})
    if not failures.check(ks.ready, "qln_keyshow did not start in a C locale"):
        return
    for text, expected in (("\u00e9", ["82 00"]), ("\u20ac", ["45 12", "55 16", "52 13"]), ("\u00f1", ["A4 00"])):
        expect(lambda: (ks.tmux.literal(text), ks.tmux.keys("z")), expected + ["7A 2C"], "C locale: %r" % text)
    expect(lambda: ks.tmux.keys("M-a"), ["00 1E"], "C locale: Alt+A by Esc prefix")
    expect(lambda: (ks.tmux.raw(b"\xe1"), time.sleep(0.2), ks.tmux.keys("z")), ["00 1E", "7A 2C"],
           "C locale: Alt+A by the eighth bit")
    ks.tmux.kill()


# ---------------------------------------------------------------- screen

def check_frame(failures, lines, label):
    failures.check(len(lines) > 23, "%s: screen too short" % label)
    if len(lines) <= 23:
        return
    top, bottom = lines[3], lines[23]
    failures.check(top[:1] == "\u250c" and top[79:80] == "\u2510", "%s: top frame corners %r" % (label, top[:80]))
    failures.check(bottom[:1] == "\u2514" and bottom[79:80] == "\u2518", "%s: bottom frame corners" % label)
    failures.check(top[1:79] == "\u2500" * 78 and bottom[1:79] == "\u2500" * 78, "%s: frame lines" % label)
    failures.check(all(lines[r][:1] == "\u2502" and lines[r][79:80] == "\u2502" for r in range(4, 23)),
                   "%s: frame sides" % label)


def test_screen(args, workdir, failures):
    ks = KeyShow(args, workdir)
    if not failures.check(ks.ready, "qln_keyshow did not start"):
        return
    failures.check(ks.mode() == 3, "a colour terminal reports mode 3, got %s" % ks.mode())
    lines = ks.tmux.lines()
    check_frame(failures, lines, "test card")
    for row in range(8):
        expected = "".join(cp437_glyph(row * 32 + c) for c in range(32))
        got = lines[5 + row][2:34]
        failures.check(got == expected, "glyph row %d: expected %r, got %r" % (row, expected, got))

    # Colours: white on blue; the sample row holds 17 71 13 1F 1B 07 70 0F 01 09 9F 00 at even columns.
    screen = styled_screen(ks.tmux.lines(colours=True))
    samples = [screen[14][2 + 2 * i][1] for i in range(12)]
    title = screen[0][0][1]
    failures.check((title["fg"], title["bg"]) == (7, 4), "title is white on blue: %s" % title)
    expected = [(7, 4), (4, 7), (6, 4), (15, 4), (14, 4), (7, 0), (0, 7), (15, 0), (4, 0), (12, 0), (15, 4), (0, 0)]
    got = [(s["fg"] if s["fg"] is not None else 7, s["bg"] if s["bg"] is not None else 0) for s in samples]
    failures.check(got == expected, "16-colour attributes: expected %s, got %s" % (expected, got))
    # Bright is bold as well, so that it shows where the bright colours are
    # hardly brighter: 1Fh, 1Bh, 0Fh, 09h and 9Fh of the samples.
    bold = [s["bold"] for s in samples]
    failures.check(bold == [False, False, False, True, True, False, False, True, False, True, True, False],
                   "16-colour bright cells bold: %s" % bold)
    failures.check(ks.tmux.cursor() == (2, 21, True), "cursor at row 21 column 2, got %s" % (ks.tmux.cursor(),))

    # Smaller than 80 x 25: a notice; back to size: the same screen again.
    ks.tmux.keys("x")
    wait_for(lambda: "last key 78 2D" in ks.tmux.lines()[20])
    ks.tmux.resize(60, 20)
    small = wait_for(lambda: "80 x 25" in ks.tmux.lines()[0] and ks.tmux.lines())
    failures.check(bool(small) and "60 x 20" in small[0], "a 60 x 20 terminal shows the notice with its size")
    if small:
        failures.check(all(l.strip() == "" for l in small[1:20]), "only the notice while too small")
    ks.tmux.resize(80, 25)
    wait_for(lambda: ks.tmux.lines()[3].startswith("\u250c"))
    lines = ks.tmux.lines()
    check_frame(failures, lines, "after resize")
    failures.check("last key 78 2D" in lines[20], "the screen kept its state over the resize")
    ks.tmux.resize(100, 30)
    wait_for(lambda: len(ks.tmux.lines()) >= 30)
    lines = ks.tmux.lines()
    check_frame(failures, lines, "larger terminal")
    failures.check(all(l[80:].strip() == "" for l in lines), "a larger terminal is drawn at the top left")
    ks.tmux.kill()

    # Eight colours: bright is bold.
    ks = KeyShow(args, os.path.join(workdir, "eight"), term="screen")
    samples = [styled_screen(ks.tmux.lines(colours=True))[14][2 + 2 * i][1] for i in (0, 3)]
    failures.check(not samples[0]["bold"] and samples[1]["bold"] and samples[1]["fg"] in (7, 15),
                   "8-colour bright is bold: %s" % samples)
    ks.tmux.kill()

    # An xterm description: the extra keyboard modes sent for it leave the screen intact.
    ks = KeyShow(args, os.path.join(workdir, "xterm"), term="xterm-256color")
    check_frame(failures, ks.tmux.lines(), "xterm")
    ks.tmux.keys("M-u")
    failures.check(wait_for(lambda: ks.keys_logged() == ["00 16"]), "xterm: Alt+U, got %s" % ks.keys_logged())
    ks.tmux.kill()

    # Monochrome: 01h is a real underline, 09h bright underline, 70h inverse, 00h invisible.
    ks = KeyShow(args, os.path.join(workdir, "mono"), extra="--mono")
    cells = styled_screen(ks.tmux.lines(colours=True))[14]
    look = {a: cells[2 + 2 * i] for i, a in enumerate([0x17, 0x71, 0x13, 0x1F, 0x1B, 0x07, 0x70, 0x0F, 0x01, 0x09,
                                                         0x9F, 0x00])}
    failures.check(look[0x01][1]["underline"] and not look[0x01][1]["bold"], "mono 01h underline: %s" % (look[0x01],))
    failures.check(look[0x09][1]["underline"] and look[0x09][1]["bold"], "mono 09h bright underline")
    failures.check(look[0x70][1]["reverse"], "mono 70h inverse")
    failures.check(look[0x07][1]["underline"] is False and not look[0x07][1]["reverse"], "mono 07h plain")
    failures.check(look[0x00][0] == " ", "mono 00h is invisible")
    ks.tmux.kill()

    # No colours: the adapter is monochrome.
    for label, term, env in (("NO_COLOR", None, {"NO_COLOR": "1"}), ("vt100", "vt100", None)):
        ks = KeyShow(args, os.path.join(workdir, label), term=term, env=env)
        failures.check(ks.mode() == 7, "%s reports mode 7, got %s" % (label, ks.mode()))
        ks.tmux.kill()

    # Not a terminal: a clear message and status 1.
    result = subprocess.run([args.keyshow, os.path.join(workdir, "x.log")], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True)
    failures.check(result.returncode == 1 and "terminal" in result.stderr,
                   "not a terminal: status %d, %r" % (result.returncode, result.stderr))

    # The underline cursor shape (0607h) as the terminal's underline cursor.
    # Every way out puts the terminal's modes back: quit, crash, SIGTERM.
    for label, keys, then in (("quit", b"\x1d", None), ("crash", b"\x1c", None), ("sigterm", b"", signal.SIGTERM)):
        out, _ = pty_session([args.keyshow, os.path.join(workdir, "pty.log")], {"TERM": "xterm-256color"},
                             keys=keys, then=then, cwd=workdir)  # a crash's core, if any, goes there
        check_cursor_style(failures, out, CURSOR_UNDERLINE, "keyshow " + label)
        failures.check(CURSOR_BLOCK not in out, "keyshow %s: no block cursor" % label)

    # A terminal that cannot place the cursor would show nothing: refused too.
    sub = os.path.join(workdir, "dumb")
    tmux = Tmux(sub)
    status, err = os.path.join(sub, "status"), os.path.join(sub, "stderr")
    tmux.start("%s %s 2>%s; echo $? > %s; sleep 60" % (shell_quote(args.keyshow), shell_quote(os.path.join(sub, "k.log")),
                                                      shell_quote(err), shell_quote(status)), env={"TERM": "dumb"})
    wait_for(lambda: read_lines(status))
    message = open(err).read() if os.path.exists(err) else ""
    failures.check(read_lines(status) == ["1"] and "cannot place the cursor" in message,
                   "TERM=dumb: status %s, %r" % (read_lines(status), message))
    tmux.kill()


# ---------------------------------------------------------------- signals

def test_signals(args, workdir, failures):
    def ending(label, act, status, rescued, **kw):
        sub = os.path.join(workdir, label)
        ks = KeyShow(args, sub, **kw)
        if not failures.check(ks.ready, "%s: qln_keyshow did not start" % label):
            return None
        pid = ks.pid()
        act(ks, pid)
        wait_for(lambda: read_lines(ks.status))
        got = read_lines(ks.status)
        failures.check(got == [str(status)], "%s: status %s, expected %d" % (label, got, status))
        failures.check(("rescued" in read_lines(ks.log)) == rescued, "%s: rescue %s" % (label, rescued))
        failures.check(terminal_is_sane(open(ks.stty).read() if os.path.exists(ks.stty) else ""),
                       "%s: terminal restored" % label)
        return ks

    def quit_key(ks, pid):
        ks.tmux.keys("C-]")

    def term_signal(ks, pid):
        os.kill(pid, 15)

    def crash_key(ks, pid):
        ks.tmux.keys("C-\\")

    for label, act, status, rescued in (("quit", quit_key, 0, False), ("sigterm", term_signal, 143, True),
                                        ("crash", crash_key, 139, True)):
        ks = ending(label, act, status, rescued)
        if ks:
            ks.tmux.kill()

    # Hang-up: the terminal closes under the program.
    for label, prefix in (("hangup", ""), ("lost-terminal", "trap '' HUP; ")):
        sub = os.path.join(workdir, label)
        ks = KeyShow(args, sub, prefix=prefix)
        pid = ks.pid()
        ks.tmux.kill()
        failures.check(wait_for(lambda: "rescued" in read_lines(ks.log)), "%s: rescue ran" % label)
        failures.check(pid is not None and wait_for(lambda: process_gone(pid), 3.0), "%s: the program ended" % label)

    # The shell exit: normal mode for the shell, raw again and redrawn after.
    sub = os.path.join(workdir, "shell")
    os.makedirs(sub)
    inside = os.path.join(sub, "inside")
    ks = KeyShow(args, sub, extra="--shell %s" % shell_quote("stty -a > %s" % shell_quote(inside)))
    ks.tmux.keys("C-^")
    wait_for(lambda: "shell 0" in read_lines(ks.log))
    failures.check(terminal_is_sane(open(inside).read() if os.path.exists(inside) else ""),
                   "the shell gets the terminal in normal mode")
    wait_for(lambda: ks.tmux.lines()[3].startswith("\u250c"))
    check_frame(failures, ks.tmux.lines(), "after the shell")
    ks.tmux.keys("C-c")
    failures.check(wait_for(lambda: "03 2E" in ks.keys_logged()), "raw again after the shell: Ctrl-C is a key")
    ks.tmux.kill()


# ---------------------------------------------------------------- program

SETTINGS_MONITOR_OFFSET = 177   # monitorType in SETTINGS.QLN
MONITOR_COLOUR = 0x37


def start_qln(args, workdir, env=None):
    """qln in tmux, started from a documents folder; returns the session and
    the screen once the frame is up (None if it never came)."""
    docs = os.path.join(workdir, "docs")
    os.makedirs(docs, exist_ok=True)
    tmux = Tmux(os.path.join(workdir, "tmux-%d" % len(Tmux.started)))
    tmux.start("cd %s && %s; echo qln ended with status $?; sleep 60" % (shell_quote(docs), shell_quote(args.qln)),
               env=dict({"QLN_HOME": os.path.join(workdir, "home")}, **(env or {})))
    shown = wait_for(lambda: (tmux.lines()[3].startswith("\u250c") or "qln ended" in "".join(tmux.lines()))
                     and tmux.lines())
    if shown and shown[3].startswith("\u250c"):
        return tmux, shown
    print("\n".join(l.rstrip() for l in tmux.lines()).rstrip())
    return tmux, None


def run_checks(checks, failures):
    """Runs each check (a function of a work folder) in one temporary folder,
    ends every tmux server afterwards and gives the exit status: 0 when
    every check passed, 1 on a failure."""
    with tempfile.TemporaryDirectory(prefix="qln-e2e-") as workdir:
        try:
            for check in checks:
                check(workdir)
        finally:
            for tmux in Tmux.started:
                tmux.kill()
    failed = len(failures.messages)
    print("%d check(s) failed" % failed if failed else "all checks passed")
    return 1 if failed else 0


def stop_qln(tmux):
    pid = child_pid(tmux.pane_pid())
    tmux.kill()
    if pid:
        wait_for(lambda: process_gone(pid), 3.0)


def frame_colours(tmux):
    cell = styled_screen(tmux.lines(colours=True))[3][0][1]
    return (cell["fg"] if cell["fg"] is not None else 7, cell["bg"] if cell["bg"] is not None else 0)


IDLE_SECONDS = 5
PASTE_STALL_SECONDS = 2.0  # the key decoder's PASTE_STALL_MS
IDLE_WAKE_UPS_MAX = 10


def context_switches(pid):
    """How often the process has given up the processor, all threads."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def test_program(args, workdir, failures):
    # The built-in settings say black and white.
    tmux, lines = start_qln(args, workdir)
    if not failures.check(bool(lines), "qln shows the text frame"):
        stop_qln(tmux)
        return
    check_frame(failures, lines, "qln start-up")
    failures.check(frame_colours(tmux) == (7, 0), "black and white frame: %s" % (frame_colours(tmux),))
    before = tmux.lines()
    tmux.resize(60, 20)
    failures.check(bool(wait_for(lambda: "80 x 25" in tmux.lines()[0])), "qln: notice when too small")
    tmux.resize(80, 25)
    failures.check(bool(wait_for(lambda: tmux.lines()[:25] == before[:25])), "qln: redrawn the same after resize")
    stop_qln(tmux)

    # The colour setting: white on blue.
    home = os.path.join(workdir, "home")
    names = [n for n in os.listdir(home) if n.lower() == "settings.qln"] if os.path.isdir(home) else []
    if failures.check(len(names) == 1, "qln seeded its home folder with settings: %s" % names):
        path = os.path.join(home, names[0])
        data = bytearray(open(path, "rb").read())
        data[SETTINGS_MONITOR_OFFSET] = MONITOR_COLOUR
        open(path, "wb").write(bytes(data))
        tmux, lines = start_qln(args, workdir)
        if failures.check(bool(lines), "qln starts in colour"):
            failures.check(frame_colours(tmux) == (7, 4), "colour frame: %s" % (frame_colours(tmux),))
        stop_qln(tmux)
        # Without colours the adapter is monochrome whatever the settings say.
        tmux, lines = start_qln(args, workdir, env={"NO_COLOR": "1"})
        if failures.check(bool(lines), "qln starts with NO_COLOR"):
            failures.check(frame_colours(tmux) == (7, 0), "NO_COLOR frame: %s" % (frame_colours(tmux),))
            # Choosing COLOR in the settings there keeps the monochrome look:
            # the header inverse, underlined text underlined (they came out
            # underlined and plain).
            tmux.keys("Escape")
            wait_for(lambda: "DISK        QUIT" in "".join(tmux.lines()))
            tmux.literal("OC")
            wait_for(lambda: "Monitor:" in "".join(tmux.lines()))
            tmux.keys("PageDown", "Down", "Down", "Down", "Down", "Down", "Right", "Right", "Escape")
            wait_for(lambda: "SAVE THESE SETTINGS" in "".join(tmux.lines()))
            tmux.literal("N")
            wait_for(lambda: "WRITE" in tmux.lines()[0])
            tmux.keys("M-u")
            tmux.literal("ab")
            tmux.keys("M-u")
            shown = wait_for(lambda: "ab" in tmux.lines()[4] and styled_screen(tmux.lines(colours=True)))
            if failures.check(bool(shown), "NO_COLOR, COLOR chosen: the text is typed"):
                header = shown[0][1][1]
                failures.check(header["reverse"] and not header["underline"],
                               "NO_COLOR, COLOR chosen: the header stays inverse: %s" % header)
                row = shown[4]
                at = next((i for i, (c, _) in enumerate(row) if c == "a" and i + 1 < len(row) and row[i + 1][0] == "b"), None)
                failures.check(at is not None and row[at][1]["underline"] and not row[at][1]["reverse"],
                               "NO_COLOR, COLOR chosen: underlined text keeps its underline: %s" %
                               (row[at][1] if at is not None else row,))
        stop_qln(tmux)

    # Write mode with the built-in settings waits with a block cursor; a
    # SIGTERM with nothing to rescue ends it with the terminal put back.
    docs = os.path.join(workdir, "docs")
    out, status = pty_session([args.qln], {"TERM": "xterm-256color", "QLN_HOME": os.path.join(workdir, "home-pty")},
                              then=signal.SIGTERM, seconds=2.0, cwd=docs)
    check_cursor_style(failures, out, CURSOR_BLOCK, "qln")
    failures.check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM, "qln SIGTERM status %r" % status)

    # A refusal at start-up: its message stays on the terminal after the end.
    tmux, lines = start_qln(args, workdir, env={"QLN_DOS_VERSION": "1"})
    ended = wait_for(lambda: "qln ended with status 1" in "".join(tmux.lines()) and tmux.lines())
    failures.check(bool(ended) and any("REQUIRES DOS 2.0" in l for l in ended),
                   "a refusal's message stays on the screen: %r" % ([l.rstrip() for l in ended or [] if l.strip()],))
    stop_qln(tmux)

    # At rest the program sleeps until a key comes: a few seconds idle in
    # Write mode and at the menu bar cost (nearly) no wake-ups. Before, it
    # woke 40 times a second.
    tmux, lines = start_qln(args, workdir)
    if failures.check(bool(lines), "qln starts for the idle check"):
        pid = child_pid(tmux.pane_pid())
        for label, keys in (("Write mode", ()), ("the menu bar", ("Escape",))):
            if keys:
                tmux.keys(*keys)
                wait_for(lambda: "FILE" in tmux.lines()[2])
            time.sleep(1.0)
            before = context_switches(pid)
            time.sleep(IDLE_SECONDS)
            woke = context_switches(pid) - before
            failures.check(woke <= IDLE_WAKE_UPS_MAX, "idle in %s for %d s: %d wake-ups (at most %d)"
                           % (label, IDLE_SECONDS, woke, IDLE_WAKE_UPS_MAX))
        # Still awake to keys: Esc alone after its delay, and Alt-H.
        tmux.keys("Escape")
        failures.check(bool(wait_for(lambda: tmux.lines()[0].startswith(" WRITE"))), "Esc alone: back to Write mode")
        tmux.keys("M-h")
        failures.check(bool(wait_for(lambda: "ESC TO LEAVE" in tmux.lines()[0])), "Alt-H: help, %r" % tmux.lines()[:3])
    stop_qln(tmux)

    result = subprocess.run([args.qln], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            env=dict(os.environ, QLN_HOME=home))
    failures.check(result.returncode == 1 and "terminal" in result.stderr,
                   "qln without a terminal: status %d, %r" % (result.returncode, result.stderr))


def test_readme(args, workdir, failures):
    """The README's command that starts Quillon, as a user types it: ./run with
    a file name, from a folder holding that file. It sets up and builds what
    it needs first, which may take minutes on a fresh checkout."""
    if not args.run:
        failures.check(False, "readme: no --run given")
        return
    docs = os.path.join(workdir, "docs")
    os.makedirs(docs, exist_ok=True)
    with open(os.path.join(docs, "letter.txt"), "wb") as f:
        f.write(b"Dear Ann,\r\nthe run command opened me.\r\n")
    tmux = Tmux(os.path.join(workdir, "tmux-readme"))
    tmux.start("cd %s && %s letter.txt; echo run ended with status $?; sleep 60"
               % (shell_quote(docs), shell_quote(args.run)),
               env={"QLN_HOME": os.path.join(workdir, "home")})
    shown = wait_for(lambda: "the run command opened me." in "".join(tmux.lines()) and tmux.lines(),
                     float(os.environ.get("QLN_RUN_WAIT", "900")))
    if not failures.check(bool(shown), "./run letter.txt shows the letter"):
        print("\n".join(l.rstrip() for l in tmux.lines()).rstrip())
        return
    check_frame(failures, shown, "./run")
    failures.check(shown[4].startswith("\u2502Dear Ann,"), "the letter's first line: %r" % shown[4])
    tmux.keys("Escape")
    time.sleep(0.2)
    tmux.literal("q")
    failures.check(bool(wait_for(lambda: "QUIT (Y/N)?" in tmux.lines()[1])), "Quit asks: %r" % tmux.lines()[1])
    tmux.literal("y")
    failures.check(bool(wait_for(lambda: "run ended with status 0" in "".join(tmux.lines()))),
                   "Quillon ended with status 0 after Quit: %r" % tmux.lines()[:3])


# ---------------------------------------------------------------- paste

# What Write mode types for the characters of the paste below that it cannot
# type as themselves.
PASTE_TRANSLITERATION = {"\u00b0": "deg", "\u2019": "'", "\u2014": "--", "\u20ac": "EUR"}


def paste_text():
    """About 20 KB of text as a user copies it: paragraphs with the
    characters Write mode cannot type, tabs, blank lines, an Esc byte (alone
    and starting an Alt sequence and a colour sequence) and, in the middle,
    the Esc Q Y that would quit if read as keys. Returns the text and the
    bytes of the document Write mode must make of it."""
    lines, typed = [], []
    n = 0
    while sum(len(l.encode()) + 1 for l in lines) < 20 * 1024:
        n += 1
        if n % 7 == 0:
            lines.append("")
            typed.append("")
        elif n % 5 == 0:
            lines.append("\tIndented %d: it was 21\u00b0C \u2014 don\u2019t pay \u20ac5." % n)
            typed.append("    Indented %d: it was 21degC -- don't pay EUR5." % n)
        elif n == 101:
            lines.append("Esc\x1b alone, \x1b[31mred\x1b[0m, \x1bq\x1by as Alt; line %d." % n)
            typed.append("Esc alone, red,  as Alt; line %d." % n)
        else:
            lines.append("Line %d of the pasted text, plain words and digits." % n)
            typed.append(lines[-1])
    lines.append("THE END")
    typed.append("THE END")
    return "\n".join(lines), "\r".join(typed).encode("cp437")


def save_document(tmux, name):
    tmux.keys("Escape")
    time.sleep(0.3)  # not Alt: the menu comes first
    tmux.literal("fsyn")
    time.sleep(0.3)
    tmux.literal(name)
    tmux.keys("Enter")


def paste(tmux, workdir, text):
    path = os.path.join(workdir, "paste.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    tmux.run("load-buffer", "-b", "p", path)
    tmux.run("paste-buffer", "-p", "-b", "p", "-t", "t")


def test_paste(args, workdir, failures):
    text, typed = paste_text()
    docs = os.path.join(workdir, "docs")

    # A 20 KB paste arrives whole, transliterated, and nothing in it is a key.
    tmux, lines = start_qln(args, workdir)
    if failures.check(bool(lines), "qln shows the text frame"):
        paste(tmux, workdir, text)
        shown = wait_for(lambda: any("THE END" in l for l in tmux.lines()) and tmux.lines(), 60.0)
        failures.check(bool(shown), "the end of the paste is shown: %r" % tmux.lines()[:5])
        failures.check(bool(shown) and shown[0].startswith(" WRITE"), "no menu opened: %r" % (shown or [""])[0])
        save_document(tmux, "whole.doc")
        saved = os.path.join(docs, "whole.doc")
        failures.check(bool(wait_for(lambda: os.path.exists(saved) and os.path.getsize(saved) == len(typed), 10.0)),
                       "the document is saved whole")
        got = open(saved, "rb").read() if os.path.exists(saved) else b""
        if not failures.check(got == typed, "the paste typed as text, %d bytes of %d" % (len(got), len(typed))):
            at = next((i for i in range(min(len(got), len(typed))) if got[i] != typed[i]), min(len(got), len(typed)))
            print("first difference at %d: got %r, wanted %r" % (at, got[at - 20:at + 40], typed[at - 20:at + 40]))
    stop_qln(tmux)

    # A paste whose end never comes (a terminal that lost its line) ends
    # with what it has after a stall: the keys after it are keys again, and
    # the program goes back to sleep.
    tmux, lines = start_qln(args, workdir)
    if failures.check(bool(lines), "qln starts for the broken paste"):
        pid = child_pid(tmux.pane_pid())
        tmux.raw(b"\x1b[200~half")
        time.sleep(PASTE_STALL_SECONDS + 1.0)
        before = context_switches(pid)
        time.sleep(2.0)
        woke = context_switches(pid) - before
        failures.check(woke <= IDLE_WAKE_UPS_MAX, "asleep after a broken paste: %d wake-ups" % woke)
        tmux.literal("xyz")
        failures.check(bool(wait_for(lambda: any("halfxyz" in l for l in tmux.lines()))),
                       "a broken paste ends and typing goes on: %r" % tmux.lines()[3:6])
        tmux.keys("M-h")
        failures.check(bool(wait_for(lambda: "ESC TO LEAVE" in tmux.lines()[0])),
                       "Alt-H after a broken paste: help, %r" % tmux.lines()[:3])
    stop_qln(tmux)

    # Larger than the memory left: it stops at the memory-full message with
    # what fitted, and the rest is not typed after the message is answered.
    tmux, lines = start_qln(args, workdir, env={"QLN_MEMORY_KB": "128"})
    if failures.check(bool(lines), "qln starts with 128 KB"):
        paste(tmux, workdir, text)
        full = wait_for(lambda: "MEMORY IS FULL" in tmux.lines()[2], 60.0)
        failures.check(bool(full), "memory full: %r" % tmux.lines()[2])
        tmux.keys("Enter")
        time.sleep(0.5)
        failures.check("MEMORY IS FULL" not in tmux.lines()[2], "the rest of the paste is not typed on")
        save_document(tmux, "part.doc")
        saved = os.path.join(docs, "part.doc")
        wait_for(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 10.0)
        time.sleep(0.3)
        got = open(saved, "rb").read() if os.path.exists(saved) else b""
        failures.check(len(got) > 15000 and typed.startswith(got),
                       "what fitted is kept as pasted: %d bytes, a prefix: %s" % (len(got), typed.startswith(got)))
    stop_qln(tmux)


GROUPS = {"keys": test_keys, "screen": test_screen, "signals": test_signals, "program": test_program,
          "readme": test_readme, "paste": test_paste}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--keyshow", required=True)
    parser.add_argument("--qln", required=True)
    parser.add_argument("--run", help="the README's ./run command (group readme)")
    args = parser.parse_args()
    args.keyshow = os.path.abspath(args.keyshow)
    args.qln = os.path.abspath(args.qln)
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return SKIP
    failures = Failures()
    return run_checks([lambda workdir: GROUPS[args.group](args, workdir, failures)], failures)


if __name__ == "__main__":
    sys.exit(main())
