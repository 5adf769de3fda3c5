#!/usr/bin/env python3
"""End-to-end test of printing through CUPS: a scheduler of the test's own
(its configuration, spool and socket in a temporary folder, stopped at the
end) with a cups-pdf queue as the default; the real qln in tmux prints a
two-page letter with no QLN_LPT1, as a new user would, and the PDF is
read back: every word and "café" there, two pages, each page's footer on
its own page, the job done before the question whether to print again is
answered; then, with the scheduler stopped, printing shows the printer
error.

    cups_e2e.py --qln PATH

Exits 0 when every check passed, 1 on a failure, 77 (with a line saying
why) where CUPS, cups-pdf, poppler or tmux is not installed or the test
does not run as root (cups-pdf writes its PDF as root).
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_e2e import SKIP, Failures, Tmux, child_pid, process_gone, run_checks, shell_quote, wait_for  # noqa: E402

QUEUE = "qlntest%d" % os.getpid()
CUPS_PDF_BACKEND = "/usr/lib/cups/backend/cups-pdf"
CUPS_PDF_PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
# cups-pdf reads a queue's own settings from here (its path is built in).
CUPS_PDF_CONF = "/etc/cups/cups-pdf-%s.conf" % QUEUE

# The letter as a Quillon document: code page 437, paragraphs ended by CR,
# a centred title, a bold and an underlined word, and a new-page code.
CENTER, PAGE = b"\xf4", b"\xf3"
BOLD_ON, BOLD_OFF, UNDERLINE_ON, UNDERLINE_OFF = b"\xf8", b"\xfa", b"\xf7", b"\xf9"
LETTER = (CENTER + b"A LETTER FROM QUILLON\r\r"
          b"Dear Ann,\r\r"
          b"Thank you for the " + BOLD_ON + b"splendid" + BOLD_OFF + b" dinner at the caf\x82 on " +
          UNDERLINE_ON + b"Friday" + UNDERLINE_OFF + b" evening.\r\r" +
          PAGE + b"The second page begins with these words.\r\r"
          b"Yours sincerely, Bob\r")
# The text filter's fonts give pdftotext no way to read punctuation and
# digits back (see glyph_decoders): the words are looked for without it, and
# the footer is made of letters.
FOOTER = "Quillon letter"
WORDS = ["LETTER", "FROM", "QUILLON", "Dear", "Ann", "Thank", "you", "for", "the", "splendid", "dinner", "at",
         "café", "on", "Friday", "evening", "second", "page", "begins", "with", "these", "words", "Yours",
         "sincerely", "Bob"]


def screen(tmux):
    return "\n".join(line.rstrip() for line in tmux.lines())


def run(*argv, env=None, timeout=30):
    return subprocess.run(list(argv), env=env, capture_output=True, text=True, timeout=timeout)


class Scheduler:
    """cupsd on a socket of its own, with everything it writes in `folder`."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "cups.sock")
        self.env = dict(os.environ, CUPS_SERVER=self.socket)
        self.process = None
        root = os.path.join(folder, "etc")
        for sub in ("etc", "spool", "spool/tmp", "cache", "state", "log", "pdf"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
        # The filters run as CUPS's own user: they must reach the spool.
        os.chmod(os.path.dirname(folder), 0o755)
        os.chmod(folder, 0o755)
        os.chmod(os.path.join(folder, "pdf"), 0o777)
        with open(os.path.join(root, "cupsd.conf"), "w") as f:
            f.write("Listen %s\nLogLevel debug\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n"
                    % self.socket)
        with open(os.path.join(root, "cups-files.conf"), "w") as f:
            f.write("ServerRoot {0}/etc\nRequestRoot {0}/spool\nTempDir {0}/spool/tmp\nCacheDir {0}/cache\n"
                    "StateDir {0}/state\nErrorLog {0}/log/error_log\nAccessLog {0}/log/access_log\n"
                    "PageLog {0}/log/page_log\n".format(folder))
        self.conf = os.path.join(root, "cupsd.conf")
        self.files = os.path.join(root, "cups-files.conf")

    def start(self):
        # timeout(1) passes our stop on to cupsd, and ends it by itself
        # should this test be killed before it can: no scheduler of ours
        # outlives the run by more than that.
        self.process = subprocess.Popen(["timeout", "300", "cupsd", "-f", "-c", self.conf, "-s", self.files],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return wait_for(lambda: self.process.poll() is None and
                        run("lpstat", "-r", env=self.env).stdout.strip() == "scheduler is running", 15.0)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)

    def log(self):
        try:
            with open(os.path.join(self.folder, "log", "error_log")) as f:
                return f.read()[-3000:]
        except OSError:
            return ""


def missing():
    """Why the test cannot run here, or None."""
    if not shutil.which("tmux"):
        return "tmux is not installed"
    for tool in ("cupsd", "lp", "lpstat", "lpadmin", "pdftotext", "pdfinfo", "pdffonts", "fc-match"):
        if not shutil.which(tool):
            return "%s is not installed (Debian: cups, cups-client, poppler-utils)" % tool
    if not os.path.exists(CUPS_PDF_BACKEND) or not os.path.exists(CUPS_PDF_PPD):
        return "cups-pdf is not installed (Debian: printer-driver-cups-pdf)"
    if os.geteuid() != 0:
        return "not root: cups-pdf writes its PDF only under a scheduler run by root"
    return None


def glyph_decoders():
    """CUPS's text filter embeds its monospaced fonts without a table from
    glyphs back to characters, so pdftotext gives the glyph numbers as
    characters (and drops those that fall among the control characters:
    punctuation and digits). Each decoder turns them back through the
    font's own character map (regular and bold may number their glyphs
    apart)."""
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        # Debian's python3-fonttools, for a Python found before Debian's.
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            from fontTools.ttLib import TTFont
        except ImportError:
            return []
    decoders = []
    for pattern in ("monospace", "monospace:bold"):
        path = run("fc-match", "-f", "%{file}", pattern).stdout.strip()
        try:
            font = TTFont(path, fontNumber=0)
        except Exception:  # noqa: BLE001 - a font fontTools cannot read decodes nothing
            continue
        by_glyph = {}
        for code, name in sorted(font.getBestCmap().items()):
            by_glyph.setdefault(font.getGlyphID(name), chr(code))

        def decode(text, by_glyph=by_glyph):
            out = []
            for ch in text:
                try:
                    number = ch.encode("cp1252")[0] if ord(ch) > 0x7F else ord(ch)
                except UnicodeEncodeError:
                    number = ord(ch)
                out.append(ch if ch in "\n\f " else by_glyph.get(number, "?"))
            return "".join(out)
        decoders.append(decode)
    return decoders


def page_texts(pdf):
    """Each page's text as pdftotext gives it, and as the font decoders do."""
    pages = int(next(line.split()[1] for line in run("pdfinfo", pdf).stdout.splitlines()
                     if line.startswith("Pages:")))
    raw = [run("pdftotext", "-layout", "-f", str(p), "-l", str(p), pdf, "-").stdout for p in range(1, pages + 1)]
    readings = [raw] + [[decode(t) for t in raw] for decode in glyph_decoders()]
    return pages, readings


def last_line(text):
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else ""


def print_letter(tmux, failures, label, footer=""):
    """Esc F P through the dialog with its defaults, to the printer."""
    tmux.keys("Escape")
    failures.check(wait_for(lambda: "DISK        QUIT" in screen(tmux)), "%s: the menu bar is shown" % label)
    tmux.literal("FP")
    failures.check(wait_for(lambda: "CHANGE THE PAGE FORMAT" in screen(tmux)), "%s: the print dialog" % label)
    # Layout, continue, eject, first page, line numbers, header: the
    # defaults; the footer; whole document, review: the defaults; then P
    # and one copy.
    for _ in range(6):
        tmux.keys("Enter")
        time.sleep(0.05)
    failures.check(wait_for(lambda: "FOOTER" in screen(tmux)), "%s: the footer is asked" % label)
    if footer:
        tmux.literal(footer)
    for _ in range(3):
        tmux.keys("Enter")
        time.sleep(0.05)
    tmux.literal("P")
    tmux.keys("Enter")
    failures.check(wait_for(lambda: "HOW MANY COPIES" in screen(tmux)), "%s: the copies are asked" % label)
    tmux.keys("Enter")
    failures.check(wait_for(lambda: "READY THE PRINTER" in screen(tmux)), "%s: the ready prompt" % label)
    tmux.keys("Enter")


def test(args, workdir, failures):
    scheduler = Scheduler(os.path.join(workdir, "cups"))
    pdf_folder = os.path.join(scheduler.folder, "pdf")
    try:
        with open(CUPS_PDF_CONF, "w") as f:
            f.write("Out %s\nAnonDirName %s\nUserUMask 0000\n" % (pdf_folder, pdf_folder))
        if not failures.check(scheduler.start(), "cupsd starts on its own socket"):
            print(scheduler.log())
            return
        added = run("lpadmin", "-p", QUEUE, "-v", "cups-pdf:/" + QUEUE, "-P", CUPS_PDF_PPD, "-E",
                    # poppler's PostScript keeps the text filter's fonts as
                    # TrueType, whose glyph numbers can be read back.
                    "-o", "pdftops-renderer-default=pdftops", env=scheduler.env)
        default = run("lpadmin", "-d", QUEUE, env=scheduler.env)
        if not failures.check(added.returncode == 0 and default.returncode == 0,
                              "the cups-pdf queue is the default: %s %s" % (added.stderr, default.stderr)):
            return

        docs = os.path.join(workdir, "docs")
        os.makedirs(docs)
        with open(os.path.join(docs, "letter.qln"), "wb") as f:
            f.write(LETTER)
        # A fresh home, seeded for this printer; HOME keeps the user's own
        # lpoptions out of it; no QLN_LPT1: the default printer.
        env = {"QLN_HOME": os.path.join(workdir, "home"), "HOME": workdir, "CUPS_SERVER": scheduler.socket,
               "LANG": "C.UTF-8"}
        tmux = Tmux(os.path.join(workdir, "tmux"))
        tmux.start("unset QLN_LPT1 PRINTER LPDEST; cd %s && %s letter.qln; echo qln ended with status $?; sleep 60"
                   % (shell_quote(docs), shell_quote(args.qln)), env=env)
        if not failures.check(wait_for(lambda: "A LETTER FROM QUILLON" in screen(tmux), 10.0),
                              "qln shows the letter"):
            print(screen(tmux))
            return

        print_letter(tmux, failures, "CUPS running", FOOTER)
        asked = wait_for(lambda: "PRINT AGAIN" in screen(tmux), 60.0)
        if not failures.check(asked, "the print ends at the question whether to print again"):
            print(screen(tmux))
            print(scheduler.log())
            return
        failures.check("PRINTER ERROR" not in screen(tmux), "no printer error with CUPS running")
        # The job is done while the question waits for its answer.
        pdfs = wait_for(lambda: [n for n in os.listdir(pdf_folder) if n.endswith(".pdf")], 5.0)
        failures.check(pdfs and "PRINT AGAIN" in screen(tmux),
                       "the PDF is written before PRINT AGAIN is answered")
        if pdfs:
            pdf = os.path.join(pdf_folder, pdfs[0])
            pages, readings = page_texts(pdf)
            failures.check(pages == 2, "the letter fills two pages, not %d" % pages)
            whole = ["\n".join(r) for r in readings]
            for word in WORDS:
                failures.check(any(word in w.split() for w in whole), "the PDF holds %r" % word)
            if pages == 2:
                failures.check(any(last_line(r[0]) == FOOTER and last_line(r[1]) == FOOTER for r in readings),
                               "each page ends with its own footer: %r" % [[last_line(t) for t in r]
                                                                          for r in readings])
                failures.check(any("Dear" in r[0] and "second" in r[1] for r in readings),
                               "the new-page code begins the second page")
            fonts = [line for line in run("pdffonts", pdf).stdout.splitlines()[2:] if line.strip()]
            failures.check(len(fonts) >= 2, "the bold word is set in a font of its own: %r" % fonts)
            if failures.messages:
                for r in readings:
                    print("\f".join(r))
                print(scheduler.log())
        tmux.literal("N")
        tmux.keys("Enter")

        # With the scheduler gone, lp cannot queue the job.
        scheduler.stop()
        failures.check(wait_for(lambda: "WRITE" in screen(tmux).split("\n")[0], 5.0), "back in Write mode")
        print_letter(tmux, failures, "CUPS stopped")
        failures.check(wait_for(lambda: "PRINTER ERROR" in screen(tmux), 40.0),
                       "with CUPS stopped printing shows the printer error")
        pid = child_pid(tmux.pane_pid())
        tmux.kill()
        if pid:
            wait_for(lambda: process_gone(pid), 3.0)
    finally:
        scheduler.stop()
        try:
            os.remove(CUPS_PDF_CONF)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qln", required=True)
    args = parser.parse_args()
    args.qln = os.path.abspath(args.qln)
    why = missing()
    if why:
        print("CUPS printing test skipped: %s" % why)
        return SKIP
    failures = Failures()
    return run_checks([lambda workdir: test(args, workdir, failures)], failures)

if __name__ == "__main__":
    sys.exit(main())
