#!/usr/bin/env python3
"""End-to-end test of the whole-screen paint: the first screen (and the one
after a resize) is drawn by the terminal backend itself, in fewer bytes than
the screen library would send. The same keys go to two copies of qln in
tmux, one painting, one leaving every screen to the library
(QLN_CURSES_PAINT=1), under several terminal descriptions, in colour and in
monochrome: after every step both must show the same cells and the same
cursor, so the paint draws what the library draws and the library's later
updates on top of it stay right.

    paint_e2e.py --qln PATH

Exits 0 when every check passed, 1 on a failure, 77 when tmux is missing.
"""
import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_e2e as e2e  # noqa: E402

# Back-colour erase or not, a repeat capability or not, the line-drawing set
# trusted or not (the Linux console), SO/SI for it (vt100) or ESC ( 0, and
# sets that show the lines by code-page bytes, switched on (ansi) or always
# (cons25): there the library sends those bytes, never the Unicode lines.
TERMS = tuple(os.environ.get("PAINT_TERMS",
                             "xterm-256color tmux-256color screen-256color linux vt100 ansi cons25").split())

GPL = "/usr/share/common-licenses/GPL-3"

# (what to do, what the screen shows once it is done): each step ends on a
# screen that differs from the one before, so a step is over when it shows.
STEPS = (
    ("first screen", None),
    ("typing", lambda t: t.literal("Painted once. ")),
    ("page down", lambda t: t.keys("PageDown")),
    ("menu", lambda t: t.keys("Escape")),
    ("too small", lambda t: t.resize(60, 20)),
    # The paint draws the menu's highlighted and bright cells.
    ("whole screen again", lambda t: t.resize(80, 25)),
    ("back to the text", lambda t: t.keys("Escape")),
    ("larger terminal", lambda t: t.resize(90, 28)),
    # The library's next update starts from the cursor and attributes the
    # paint told it of.
    ("typing after the whole screen again", lambda t: t.literal("Again. ")),
    ("rows moved up", lambda t: t.keys("C-Home")),
)


def visible(rows):
    """The cells as the eye sees them: reverse video resolved, and for a
    space only its background and underline (its colour and boldness show
    nothing), so that a cleared cell and a written space are alike."""
    shown = []
    for row in e2e.styled_screen(rows):
        cells = []
        for ch, s in row:
            fg, bg = (s["bg"], s["fg"]) if s["reverse"] else (s["fg"], s["bg"])
            fg = 7 if fg is None else fg
            bg = 0 if bg is None else bg
            cells.append((ch, bg, s["underline"]) if ch == " " else (ch, fg, bg, s["underline"], s["bold"]))
        while cells and cells[-1] == (" ", 0, False):
            cells.pop()
        shown.append(cells)
    return shown


def picture(tmux):
    return visible(tmux.lines(colours=True)), tmux.cursor()


def print_differences(painted, library):
    print("cursor: painted %s, library %s" % (painted[1], library[1]))
    for row, (a, b) in enumerate(zip(painted[0], library[0])):
        for column in range(max(len(a), len(b))):
            p = a[column] if column < len(a) else None
            q = b[column] if column < len(b) else None
            if p != q:
                print("row %d column %d: painted %r, library %r" % (row, column, p, q))


def start(workdir, term, env):
    tmux = e2e.Tmux(os.path.join(workdir, "tmux-%d" % len(e2e.Tmux.started)), term=term)
    tmux.start("cd %s && %s letter.txt; echo qln ended with status $?; sleep 60"
               % (e2e.shell_quote(os.path.join(workdir, "docs")), e2e.shell_quote(start.qln)),
               env=dict({"QLN_HOME": os.path.join(workdir, "home")}, **env))
    return tmux


def settled(tmux, before):
    """The picture once it differs from before and holds still for a moment."""
    def changed_and_still():
        first = picture(tmux)
        if first == before:
            return None
        time.sleep(0.15)
        return first if picture(tmux) == first else None
    return e2e.wait_for(changed_and_still, 5.0)


def compare(workdir, failures, term, env, label):
    painted = start(workdir, term, env)
    library = start(workdir, term, dict(env, QLN_CURSES_PAINT="1"))
    shown = {painted: None, library: None}
    try:
        for step, action in STEPS:
            for tmux in (painted, library):
                if action:
                    action(tmux)
            for tmux in (painted, library):
                shown[tmux] = settled(tmux, shown[tmux]) or picture(tmux)
            if step == "first screen" and not failures.check(
                    any("GNU GENERAL PUBLIC LICENSE" in "".join(c[0] for c in row) for row in shown[library][0]),
                    "%s: qln shows the letter" % label):
                return
            if not failures.check(shown[painted] == shown[library], "%s, %s: the same cells and cursor" % (label, step)):
                print_differences(shown[painted], shown[library])
                return
    finally:
        e2e.stop_qln(painted)
        e2e.stop_qln(library)


def test_paint(workdir, failures):
    docs = os.path.join(workdir, "docs")
    os.makedirs(docs, exist_ok=True)
    with open(GPL, "rb") as f:
        letter = f.read(4000)
    with open(os.path.join(docs, "letter.txt"), "wb") as f:
        f.write(letter)
    for term in TERMS:
        if not e2e.terminfo_exists(term):
            print("no terminfo for %s: left out" % term)
            continue
        compare(workdir, failures, term, {}, "%s in colour" % term)
        compare(workdir, failures, term, {"NO_COLOR": "1"}, "%s in monochrome" % term)
    # Without UTF-8 every line goes through the line-drawing set, and glyphs
    # the locale cannot encode have their stand-ins.
    compare(workdir, failures, TERMS[0], {"LC_ALL": "C"}, "%s in the C locale" % TERMS[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qln", required=True)
    args = parser.parse_args()
    start.qln = os.path.abspath(args.qln)
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return e2e.SKIP
    if not os.path.exists(GPL):
        print("%s is missing: skipped" % GPL)
        return e2e.SKIP
    failures = e2e.Failures()
    return e2e.run_checks([lambda workdir: test_paint(workdir, failures)], failures)


if __name__ == "__main__":
    sys.exit(main())
