#!/usr/bin/env python3
"""Checks that an HTML file's elements are all closed and properly nested,
and prints the text of each <p> on a line of its own.

    html_balance.py FILE      exit status 0 when balanced
"""
import sys
from html.parser import HTMLParser

VOID = {"meta", "br", "hr", "img", "link", "input"}


class Balance(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.paragraphs = []
        self.in_p = False

    def handle_starttag(self, tag, attrs):
        if tag in VOID:
            return
        self.stack.append(tag)
        if tag == "p":
            self.in_p = True
            self.paragraphs.append("")

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("</%s> closes %s" % (tag, self.stack[-1] if self.stack else "nothing"))
            return
        self.stack.pop()
        if tag == "p":
            self.in_p = False

    def handle_data(self, data):
        if self.in_p:
            self.paragraphs[-1] += data


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    b = Balance()
    b.feed(text)
    b.close()
    if b.stack:
        b.errors.append("left open: " + " ".join(b.stack))
    for p in b.paragraphs:
        print(p)
    for e in b.errors:
        print("error:", e, file=sys.stderr)
    return 1 if b.errors else 0


sys.exit(main())
