#!/usr/bin/env python3
"""End-to-end tests of undo and redo: the real qln in tmux, keys as a
terminal sends them (Alt as Esc and the letter), the screen read back.

    undo_e2e.py --qln PATH

Exits 0 when every check passed, 1 on a failure, 77 when tmux is missing.
"""
import argparse
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_e2e as e2e  # noqa: E402

TWO_SENTENCES = "The quick brown fox jumps over the lazy dog. Then the cat sat on the mat."
FIVE_WORDS = " cat sat on the mat."


def text_row(tmux, row=4):
    return tmux.lines()[row][1:79].rstrip()


def typed(tmux, text):
    tmux.literal(text)
    return e2e.wait_for(lambda: text_row(tmux).endswith(text[-10:]))


def test_typing_and_replace(args, workdir, failures):
    tmux, lines = e2e.start_qln(args, workdir)
    if not failures.check(bool(lines), "qln shows the text frame"):
        return e2e.stop_qln(tmux)
    typed(tmux, TWO_SENTENCES)
    kept = TWO_SENTENCES[: -len(FIVE_WORDS)]
    for _ in FIVE_WORDS:
        tmux.keys("BSpace")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == kept)), "Backspace over five words: %r" % text_row(tmux))
    tmux.keys("M-z")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == TWO_SENTENCES)),
                   "Alt-Z brings the five words back: %r" % text_row(tmux))

    # Replace everywhere "the" by "a": taken back by one Alt-Z, made again by Alt-Y.
    replaced = TWO_SENTENCES.replace(" the ", " a ")
    tmux.keys("Escape")
    time.sleep(0.3)  # not Alt: the menu comes first
    tmux.literal("ef")
    # A line input throws away keys typed before it: each answer waits for its question.
    for wanted, answer in (("TEXT TO FIND", "the"), ("REPLACEMENT", "a"), ("TYPE Y OR N", ""), ("TYPE Y OR N", ""),
                           ("TYPE Y OR N", "y")):
        e2e.wait_for(lambda: any(wanted in line for line in tmux.lines()[1:3]))
        time.sleep(0.3)
        if answer:
            tmux.literal(answer)
        tmux.keys("Enter")
    reported = e2e.wait_for(lambda: any("OCCURRENCE" in line for line in tmux.lines()[1:3]))
    failures.check(bool(reported), "Replace everywhere reports: %r" % tmux.lines()[1:3])
    tmux.keys("Enter")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == replaced and tmux.lines()[0].startswith(" WRITE"))),
                   "every the replaced: %r" % text_row(tmux))
    tmux.keys("M-z")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == TWO_SENTENCES)),
                   "one Alt-Z takes the whole Replace back: %r" % text_row(tmux))
    tmux.keys("M-y")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == replaced)),
                   "Alt-Y makes it again: %r" % text_row(tmux))
    e2e.stop_qln(tmux)


def test_erase_keeps_bold(args, workdir, failures):
    tmux, lines = e2e.start_qln(args, workdir)
    if not failures.check(bool(lines), "qln shows the text frame"):
        return e2e.stop_qln(tmux)
    tmux.literal("one ")
    tmux.keys("M-b")
    tmux.literal("two")
    tmux.keys("M-b")
    tmux.literal(" three")
    e2e.wait_for(lambda: text_row(tmux).endswith("three"))
    before = text_row(tmux)
    tmux.keys("C-Home")
    time.sleep(0.2)
    tmux.keys("Escape")
    time.sleep(0.3)
    tmux.literal("ee")
    e2e.wait_for(lambda: "ERASE" in tmux.lines()[0])
    for key in ("C-Right", "Enter", "C-Right", "Enter"):
        tmux.keys(key)
        time.sleep(0.2)
    tmux.literal("y")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == "one three")), "Erase: %r" % text_row(tmux))
    tmux.keys("M-z")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == before)),
                   "Alt-Z restores the erased stretch: %r, was %r" % (text_row(tmux), before))
    # The word between the marks is bold again: drawn unlike the plain words.
    cells = e2e.styled_screen(tmux.lines(colours=True))[4]
    row = "".join(c for c, _ in cells)
    at_two, at_one = row.find("two"), row.find("one")
    failures.check(at_two > 0 and cells[at_two][1] != cells[at_one][1],
                   "the restored word is bold: %r against %r" % (cells[at_two][1] if at_two > 0 else None,
                                                                cells[at_one][1]))
    e2e.stop_qln(tmux)


def test_nothing_to_undo(args, workdir, failures):
    tmux, lines = e2e.start_qln(args, workdir)
    if not failures.check(bool(lines), "qln shows the text frame"):
        return e2e.stop_qln(tmux)
    before = tmux.lines()
    tmux.keys("M-z")
    time.sleep(0.5)
    failures.check(tmux.lines() == before, "Alt-Z with nothing to undo changes nothing")
    e2e.stop_qln(tmux)
    # The beep is the terminal bell among the bytes the program sends.
    out, _ = e2e.pty_session([args.qln], {"TERM": "xterm-256color", "QLN_HOME": os.path.join(workdir, "home")},
                             keys=b"\x1bz", then=signal.SIGTERM, seconds=1.5, cwd=os.path.join(workdir, "docs"),
                             at_once=True)
    failures.check(out.count(b"\x07") == 1, "Alt-Z with nothing to undo beeps once: %d bells" % out.count(b"\x07"))


def test_undo_to_saved(args, workdir, failures):
    tmux, lines = e2e.start_qln(args, workdir)
    if not failures.check(bool(lines), "qln shows the text frame"):
        return e2e.stop_qln(tmux)
    typed(tmux, "saved text")
    e2e.save_document(tmux, "undone.doc")
    saved = os.path.join(workdir, "docs", "undone.doc")
    failures.check(bool(e2e.wait_for(lambda: os.path.exists(saved) and tmux.lines()[0].startswith(" WRITE"), 10.0)),
                   "the document is saved")
    typed(tmux, " more")
    tmux.keys("M-z")
    failures.check(bool(e2e.wait_for(lambda: text_row(tmux) == "saved text")), "Alt-Z: %r" % text_row(tmux))
    tmux.keys("Escape")
    time.sleep(0.3)
    tmux.literal("q")
    asked = e2e.wait_for(lambda: "QUIT (Y/N)" in tmux.lines()[1] and tmux.lines()[1])
    failures.check(bool(asked) and "NOT SAVED" not in asked, "Quit asks nothing about unsaved text: %r" % asked)
    e2e.stop_qln(tmux)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qln", required=True)
    args = parser.parse_args()
    args.qln = os.path.abspath(args.qln)
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return e2e.SKIP
    failures = e2e.Failures()
    checks = (test_typing_and_replace, test_erase_keeps_bold, test_nothing_to_undo, test_undo_to_saved)
    return e2e.run_checks([lambda workdir, check=check: check(args, workdir, failures) for check in checks], failures)


if __name__ == "__main__":
    sys.exit(main())
