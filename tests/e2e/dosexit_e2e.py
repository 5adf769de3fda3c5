#!/usr/bin/env python3
"""End-to-end test of the temporary exit to the shell: the real qln in tmux
goes to the user's shell (here /bin/sh), a command runs there with the
terminal in its normal mode, the shell sees only the variables it is meant
to, and after exit the screen is rebuilt with the document as it was and
typing goes on where it stopped.

    dosexit_e2e.py --qln PATH

Exits 0 when every check passed, 1 on a failure, 77 when tmux is missing.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_e2e import (SKIP, Failures, child_pid, process_gone, read_lines, run_checks,  # noqa: E402
                      shell_quote, start_qln, stop_qln, terminal_is_sane, wait_for)

REMINDER = "Type exit and press ENTER to return to the Quillon"
# What a shell adds to its environment by itself.
SHELL_OWN = {"PWD", "OLDPWD", "SHLVL", "_"}
PASSED_ON = {"PATH", "PS1", "TERM", "HOME", "USER", "LANG"}


def screen(tmux):
    return "\n".join(line.rstrip() for line in tmux.lines())


def go_to_shell(tmux, failures, label):
    # The menu bar first: Esc and a letter at once would be an Alt key.
    tmux.keys("Escape")
    failures.check(wait_for(lambda: "DISK        QUIT" in screen(tmux)), "%s: the menu bar is shown" % label)
    tmux.literal("DU")
    failures.check(wait_for(lambda: "DO YOU WANT TO EXIT TO DOS (Y/N)?" in screen(tmux)),
                   "%s: the question is asked" % label)
    tmux.literal("Y")
    return failures.check(wait_for(lambda: REMINDER in screen(tmux)), "%s: the shell shows the reminder" % label)


def test_exit_and_return(args, workdir, failures):
    out = os.path.join(workdir, "out")
    os.makedirs(out)
    home = os.path.join(workdir, "home")
    tmux, shown = start_qln(args, workdir, env={"SHELL": "/bin/sh", "NOT_FOR_THE_SHELL": "secret",
                                                "LANG": "C.UTF-8", "USER": "ann"})
    if not failures.check(shown, "qln started"):
        return
    tmux.literal("Dear Ann, this text must survive the shell.")
    failures.check(wait_for(lambda: "survive the shell." in screen(tmux)), "the typed text is shown")

    if not go_to_shell(tmux, failures, "exit"):
        print(screen(tmux))
        return
    failures.check(wait_for(lambda: "\nA>" in screen(tmux)), "the drive prompt follows on its own line")

    commands = "stty -a > {0}/stty; env > {0}/env; pwd > {0}/pwd; echo shell-$((6*7))".format(shell_quote(out))
    tmux.literal(commands)
    tmux.keys("Enter")
    failures.check(wait_for(lambda: "shell-42" in screen(tmux)), "a command runs in the shell")
    stty = wait_for(lambda: read_lines(os.path.join(out, "stty")))
    failures.check(stty and terminal_is_sane(" ".join(stty)), "the terminal is in its normal mode for the shell")
    names = {line.split("=", 1)[0] for line in read_lines(os.path.join(out, "env")) if "=" in line}
    failures.check({"PATH", "PS1", "TERM", "HOME", "USER", "LANG"} <= names, "the shell has %s" % sorted(names))
    failures.check(names <= PASSED_ON | SHELL_OWN, "nothing else is passed on: %s" % sorted(names - PASSED_ON - SHELL_OWN))
    pwd = read_lines(os.path.join(out, "pwd"))
    docs = os.path.join(workdir, "docs")
    failures.check(pwd and os.path.realpath(pwd[0]) == os.path.realpath(docs),
                   "the shell starts in the documents folder (drive A), not the home folder %s: %s" % (home, pwd))

    tmux.literal("exit")
    tmux.keys("Enter")
    back = wait_for(lambda: "WRITE" in tmux.lines()[0] and tmux.lines()[3].startswith("\u250c") and tmux.lines())
    failures.check(back, "back in Write mode with the frame drawn:\n" + screen(tmux))
    if back:
        failures.check(back[4].startswith("\u2502Dear Ann, this text must survive the shell."),
                       "the document is shown as it was: %r" % back[4])
        failures.check("FILES ON DRIVE A:" in back[24], "the status line is back: %r" % back[24])
        failures.check(REMINDER not in screen(tmux), "nothing of the shell is left on the screen")
    tmux.literal(" Yes")
    failures.check(wait_for(lambda: "survive the shell. Yes" in screen(tmux)), "typing goes on at the cursor")
    stop_qln(tmux)


def test_second_visit_starts_on_a_clear_screen(args, workdir, failures):
    """The screen is cleared before the shell starts: a second visit does not
    show what the first one left on the terminal."""
    workdir = os.path.join(workdir, "clear")
    tmux, shown = start_qln(args, workdir, env={"SHELL": "/bin/sh"})
    if not failures.check(shown, "clear: qln started"):
        return
    if not go_to_shell(tmux, failures, "clear, first visit"):
        return
    tmux.literal("echo first-visit-$((6*7))")
    tmux.keys("Enter")
    failures.check(wait_for(lambda: "first-visit-42" in screen(tmux)), "clear: the first visit's command ran")
    tmux.literal("exit")
    tmux.keys("Enter")
    failures.check(wait_for(lambda: "WRITE" in tmux.lines()[0]), "clear: back in Write mode")
    if go_to_shell(tmux, failures, "clear, second visit"):
        failures.check("first-visit" not in screen(tmux),
                       "clear: nothing of the first visit on the second one's screen:\n" + screen(tmux))
    stop_qln(tmux)


def test_reminder_after_the_shells_own_start_up(args, workdir, failures):
    """bash and zsh read their start-up files, which commonly set the prompt:
    the reminder is set after them, so it shows, and the files did run."""
    for shell, rc in (("bash", ".bashrc"), ("zsh", ".zshrc")):
        program = shutil.which(shell)
        if not program:
            print("%s is not installed: its check is skipped" % shell)
            continue
        where = os.path.join(workdir, shell)
        user_home = os.path.join(where, "user")
        os.makedirs(user_home)
        with open(os.path.join(user_home, rc), "w") as f:
            f.write("PS1='mine> '\necho started > \"$HOME/rc-ran\"\n")
        tmux, shown = start_qln(args, where, env={"SHELL": program, "HOME": user_home})
        if not failures.check(shown, "%s: qln started" % shell):
            continue
        if go_to_shell(tmux, failures, shell):
            failures.check(wait_for(lambda: "\nA>" in screen(tmux)), "%s: the drive prompt on its own line" % shell)
            failures.check("mine>" not in screen(tmux), "%s: the start-up file's prompt is replaced" % shell)
            failures.check(wait_for(lambda: read_lines(os.path.join(user_home, "rc-ran"))),
                           "%s: the user's %s ran" % (shell, rc))
            tmux.literal("exit")
            tmux.keys("Enter")
            failures.check(wait_for(lambda: "WRITE" in tmux.lines()[0]), "%s: back in Write mode" % shell)
        stop_qln(tmux)


def test_hang_up_in_the_shell(args, workdir, failures):
    """The terminal closed while the shell runs: the shell is hung up with
    it, and qln, back from it, writes the unsaved text to a rescue file."""
    workdir = os.path.join(workdir, "hang-up")
    tmux, shown = start_qln(args, workdir, env={"SHELL": "/bin/sh"})
    if not failures.check(shown, "hang-up: qln started"):
        return
    pid = child_pid(tmux.pane_pid())
    tmux.literal("Unsaved words")
    failures.check(wait_for(lambda: "Unsaved words" in screen(tmux)), "hang-up: the typed text is shown")
    if not go_to_shell(tmux, failures, "hang-up"):
        return
    tmux.kill()
    failures.check(pid and wait_for(lambda: process_gone(pid), 5.0), "hang-up: qln ended")
    rescue = os.path.join(workdir, "docs", "rescue.sav")
    failures.check(os.path.exists(rescue) and open(rescue, "rb").read() == b"Unsaved words",
                   "hang-up: the text is in rescue.sav: %s" % os.listdir(os.path.join(workdir, "docs")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qln", required=True)
    args = parser.parse_args()
    args.qln = os.path.abspath(args.qln)
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return SKIP
    failures = Failures()
    checks = (test_exit_and_return, test_second_visit_starts_on_a_clear_screen,
              test_reminder_after_the_shells_own_start_up, test_hang_up_in_the_shell)
    return run_checks([lambda workdir, check=check: check(args, workdir, failures) for check in checks], failures)


if __name__ == "__main__":
    sys.exit(main())
