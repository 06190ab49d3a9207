#!/usr/bin/env python3
"""Finds the characters that make espeak-ng 1.51 read or write memory it does
not own, by running the espeak-ng command under valgrind over every assigned
code point, a block at a time, and halving every block that shows an error
until single characters remain.

Writes one line per character found: the code point in hex, the voices that
showed the error, and the character's Unicode name. The engine keeps these
characters away from espeak-ng (the list is compiled in), so the scan is run
again only when the espeak-ng package changes:

    scripts/scan-espeak-memory-errors.py > speech/engine/data/espeak-unsafe-characters.txt

Takes a few hours of one core; --jobs runs voices in parallel.
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unicodedata

VOICES = ["cmn-Latn-pinyin", "en", "yue"]
BLOCK = 1500


def candidates(first):
    for cp in range(first, 0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        category = unicodedata.category(chr(cp))
        # Unassigned, private use and control characters never reach espeak-ng:
        # the engine turns them into spaces first.
        if category in ("Cn", "Co", "Cc", "Cs"):
            continue
        yield cp


def has_memory_error(voice, cps):
    # Characters separated by spaces, so each is read on its own.
    text = " ".join(chr(cp) for cp in cps) + "\n"
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        result = subprocess.run(
            ["valgrind", "-q", "--error-exitcode=97", "espeak-ng", "-v", voice, "-q", "-x", "-f", path],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3600)
        # Any abnormal end (valgrind's error code, a crash) counts.
        return result.returncode != 0
    except subprocess.TimeoutExpired:
        return True
    finally:
        os.unlink(path)


def scan_voice(voice, progress, first):
    found = []
    all_cps = list(candidates(first))
    pending = [all_cps[i:i + BLOCK] for i in range(0, len(all_cps), BLOCK)]
    done = 0
    while pending:
        block = pending.pop(0)
        if not has_memory_error(voice, block):
            done += len(block)
            if progress:
                print(f"{voice}: clean up to U+{block[-1]:04X} ({done}/{len(all_cps)})", file=sys.stderr, flush=True)
            continue
        if len(block) == 1:
            found.append(block[0])
            done += 1
            if progress:
                print(f"{voice}: found U+{block[0]:04X}", file=sys.stderr, flush=True)
            continue
        half = len(block) // 2
        pending[0:0] = [block[:half], block[half:]]
        if progress:
            print(f"{voice}: {done}/{len(all_cps)} scanned, {len(found)} found", file=sys.stderr, flush=True)
    return voice, found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--voices", default=",".join(VOICES))
    parser.add_argument("--progress", action="store_true")
    parser.add_argument("--from", dest="first", type=lambda v: int(v, 16), default=0x20,
                        help="first code point (hex), to go on with a scan that was stopped")
    args = parser.parse_args()
    voices = args.voices.split(",")
    by_cp = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for voice, found in pool.map(lambda v: scan_voice(v, args.progress, args.first), voices):
            for cp in found:
                by_cp.setdefault(cp, []).append(voice)
    version = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True).stdout.strip()
    print(f"# Characters that make espeak-ng read or write freed or foreign memory, found by")
    print(f"# scripts/scan-espeak-memory-errors.py with {version}")
    print(f"# over every assigned code point, voices: {', '.join(voices)}.")
    print("# code point<TAB>voices<TAB>name")
    for cp in sorted(by_cp):
        print(f"{cp:04X}\t{','.join(by_cp[cp])}\t{unicodedata.name(chr(cp), '')}")


if __name__ == "__main__":
    main()
