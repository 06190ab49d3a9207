#!/usr/bin/env python3
"""Finds the characters that make espeak-ng read or write memory it does not
own, by giving every assigned code point to espeak-ng alone under valgrind
(scripts/espeak-memory-probe.c, one process a voice, errors counted through
valgrind's client request after each character).

Writes one line per character found: the code point in hex, what the engine
gives espeak-ng instead (the digit's value for a decimal digit of another
script, a space otherwise), the voices that showed the error, and the
character's Unicode name. The engine compiles the table in
(scripts/generate-espeak-unsafe-table.py), so the scan is run again only when
the espeak-ng package changes:

    scripts/scan-espeak-memory-errors.py --jobs 2 > speech/engine/data/espeak-unsafe-characters.txt
    scripts/generate-espeak-unsafe-table.py

Needs valgrind, a C compiler and libespeak-ng-dev; takes about five minutes
of one core a voice. The audio pass (about fifteen minutes of one core a
voice) is run a voice at a time, each into a file of its own, which the
table takes in too:

    scripts/scan-espeak-memory-errors.py --synth --voices cmn-Latn-pinyin \
        > speech/engine/data/espeak-unsafe-characters-audio-cmn-Latn-pinyin.txt

For espeak-ng 1.51 the audio passes found nothing the phoneme pass had not
(cmn-Latn-pinyin and yue 1,294 characters, en 262, all in the table
already).
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unicodedata

VOICES = ["cmn-Latn-pinyin", "en", "yue"]
HERE = os.path.dirname(os.path.abspath(__file__))


def is_han_or_hangul(cp):
    name = unicodedata.name(chr(cp), "")
    return name.startswith("CJK UNIFIED IDEOGRAPH") or name.startswith("HANGUL SYLLABLE")


def candidates(first, synth):
    for cp in range(first, 0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        # With audio the pass costs ten times as much: it leaves out the
        # 100,000 Han characters and Hangul syllables, which the phoneme
        # pass finds clean and espeak-ng reads through its dictionaries.
        if synth and is_han_or_hangul(cp):
            continue
        category = unicodedata.category(chr(cp))
        # Unassigned, private use and control characters never reach espeak-ng:
        # the engine turns them into spaces first.
        if category in ("Cn", "Co", "Cc", "Cs"):
            continue
        yield cp


def build_probe(directory):
    probe = os.path.join(directory, "espeak-memory-probe")
    subprocess.run(["cc", "-O1", "-g", os.path.join(HERE, "espeak-memory-probe.c"), "-o", probe, "-lespeak-ng"],
                   check=True)
    return probe


def scan_voice(probe, voice, cps, synth, progress):
    command = ["valgrind", "-q", "--error-limit=no", probe, voice] + (["synth"] if synth else [])
    text = "".join(f"{cp:X}\n" for cp in cps)
    result = subprocess.run(command, input=text, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{voice}: the probe ended with {result.returncode}: {result.stderr[-2000:]}")
    found = [int(line, 16) for line in result.stdout.split()]
    if progress:
        print(f"{voice}: {len(found)} of {len(cps)} characters", file=sys.stderr, flush=True)
    return voice, found


def replacement(cp):
    digit = unicodedata.decimal(chr(cp), None)
    return ord(str(digit)) if digit is not None else 0x20


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--voices", default=",".join(VOICES))
    parser.add_argument("--synth", action="store_true", help="make audio too, not only phonemes")
    parser.add_argument("--progress", action="store_true")
    parser.add_argument("--from", dest="first", type=lambda v: int(v, 16), default=0x20,
                        help="first code point (hex)")
    args = parser.parse_args()
    voices = args.voices.split(",")
    cps = list(candidates(args.first, args.synth))
    by_cp = {}
    with tempfile.TemporaryDirectory() as directory:
        probe = build_probe(directory)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for voice, found in pool.map(lambda v: scan_voice(probe, v, cps, args.synth, args.progress), voices):
                for cp in found:
                    by_cp.setdefault(cp, []).append(voice)
    version = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True).stdout.strip()
    print("# Characters that make espeak-ng read or write memory it does not own, found by")
    print(f"# scripts/scan-espeak-memory-errors.py with {version}")
    print(f"# over every assigned code point from U+{args.first:04X} ({'audio' if args.synth else 'phonemes'}),"
          f" voices: {', '.join(voices)}.")
    print("# code point<TAB>replacement<TAB>voices<TAB>name")
    for cp in sorted(by_cp):
        print(f"{cp:04X}\t{replacement(cp):04X}\t{','.join(by_cp[cp])}\t{unicodedata.name(chr(cp), '')}")


if __name__ == "__main__":
    main()
