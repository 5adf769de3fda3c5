#!/usr/bin/env python3
"""The release program carries every hardening Debian asks for, read from
the binary itself with readelf (hardening-check does the same when devscripts
is installed): a position-independent executable, read-only relocations
bound at start (RELRO, BIND_NOW), the stack protector and fortified calls;
stack-clash protection leaves no mark in the binary, so it is read from the
compile commands the build used for the program's sources.

    hardening_check.py BINARY [--compile-commands FILE]
"""
import argparse
import json
import shutil
import subprocess
import sys


def readelf(*args):
    return subprocess.run(["readelf", "--wide"] + list(args), capture_output=True, text=True, check=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--compile-commands")
    args = parser.parse_args()
    if not shutil.which("readelf"):
        print("readelf is not installed: skipped")
        return 77
    header = readelf("-h", args.binary)
    dynamic = readelf("-d", args.binary)
    segments = readelf("-l", args.binary)
    symbols = readelf("--dyn-syms", args.binary)
    found = {
        "PIE (a position-independent executable)": "DYN (" in header and "PIE" in dynamic,
        "RELRO (relocations read-only)": "GNU_RELRO" in segments,
        "BIND_NOW (bound at start)": "BIND_NOW" in dynamic or " NOW" in dynamic,
        "stack protector (__stack_chk_fail)": "__stack_chk_fail" in symbols,
        "fortified calls (__*_chk)": any(word.startswith("__") and word.split("@")[0].endswith("_chk")
                                         and word.split("@")[0] != "__stack_chk_fail"
                                         for word in symbols.split()),
    }
    if args.compile_commands:
        with open(args.compile_commands) as f:
            commands = [c for c in json.load(f) if "/src/" in c["file"]]
        flags = [c.get("command", " ".join(c.get("arguments", []))) for c in commands]
        found["stack-clash protection (every source of the program)"] = bool(flags) and all(
            "-fstack-clash-protection" in f for f in flags)
        found["_FORTIFY_SOURCE (every source of the program)"] = bool(flags) and all(
            "-D_FORTIFY_SOURCE=2" in f for f in flags)
    for name, ok in found.items():
        print("%s %s" % ("yes " if ok else "MISSING", name))
    return 0 if all(found.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
