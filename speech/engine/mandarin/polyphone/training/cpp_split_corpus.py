#!/usr/bin/python3
"""Writes a split of the CPP polyphone benchmark (its .sent and .lb files) as a
reading corpus: one sentence per line, a tab, then the marked character with
its label (char=pinyin with the tone number). Sentences where the character
also comes earlier are left out, since the corpus format scores its first
occurrence. With --no-latin, sentences holding Latin letters or digits are
left out too (the front end reads those as words and numbers, not as the
benchmark labels them).
Usage: cpp_split_corpus.py [--no-latin] SPLIT.sent SPLIT.lb > corpus.txt"""
import re
import sys

args = sys.argv[1:]
no_latin = "--no-latin" in args
args = [a for a in args if a != "--no-latin"]
mark = "\u2581"
sentences = open(args[0], encoding="utf-8").read().splitlines()
labels = open(args[1], encoding="utf-8").read().splitlines()
for sentence, label in zip(sentences, labels):
    at = sentence.index(mark)
    char, text = sentence[at + 1], sentence.replace(mark, "")
    if char in text[:at] or "\t" in text or text.startswith("#"):
        continue
    if no_latin and re.search(r"[A-Za-z0-9\uff10-\uff19\uff21-\uff3a\uff41-\uff5a]", text):
        continue
    print(f"{text}\t{char}={label.replace('u:', 'v')}")
