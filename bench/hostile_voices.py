#!/usr/bin/python3
"""The engine's first message with a voices folder full of hostile models.

Builds a voices folder holding the tiny test voice and COUNT (default 1,000)
model folders that are broken on purpose, the way an attacker or a damaged
download leaves them: a model of megabytes of empty protocol buffer fields,
metadata with a language of a million characters or two thousand speakers,
thousands of metadata entries, random bytes, a cut-off copy, a FIFO in place
of the model, a folder flooded with files. Starts the engine several times
against it and prints the time to its first message (Hello) and to the whole
voice list, then speaks with the good voice and with every listed voice of
another kind of folder.

usage: hostile_voices.py ENGINE [COUNT]
Goal: the first message under 100 ms, every good voice speaking.
"""
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_request import AUDIO, CREDIT, DONE, FAILED, HELLO, SPEAK, VOICES, frame, read_frame, voices  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUNS = 7


def varint(v):
    out = b""
    while True:
        byte = v & 0x7F
        v >>= 7
        out += bytes([byte | (0x80 if v else 0)])
        if not v:
            return out


def field(number, payload):
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def entry(key, value):
    return field(14, field(1, key) + field(2, value))


def hostile_models(tiny_model, work):
    """One file per kind of hostile model; the folders link to them."""
    good = open(tiny_model, "rb").read()
    rng = random.Random(31)
    kinds = {
        "empty-fields-2mb": b"\x08\x00" * (1 << 20),
        "empty-fields-10mb": b"\x08\x00" * (5 << 20),
        "long-language": good + entry(b"language", b"x" * 1000000) + entry(b"n_speakers", b"9"),
        "many-speakers": good + entry(b"language", b"y" * 4200) + entry(b"n_speakers", b"2000"),
        "many-entries": good + b"".join(entry(b"k%d" % i, b"v") for i in range(100000)),
        "random": bytes(rng.getrandbits(8) for _ in range(1 << 20)),
        "cut-off": good[: len(good) // 2],
    }
    paths = {}
    for name, data in kinds.items():
        paths[name] = os.path.join(work, name + ".onnx")
        with open(paths[name], "wb") as f:
            f.write(data)
    return paths


def build_folder(work, count):
    voices_dir = os.path.join(work, "data", "vexlora", "voices")
    tiny = os.path.join(voices_dir, "tiny-zh")
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tests", "neural", "make_tiny_voice.py"), tiny], check=True)
    models = hostile_models(os.path.join(tiny, "model.onnx"), work)
    kinds = sorted(models) + ["fifo", "flooded"]
    for i in range(count):
        kind = kinds[i % len(kinds)]
        folder = os.path.join(voices_dir, "hostile-%04d-%s" % (i, kind))
        os.makedirs(folder)
        for name in ("tokens.txt", "lexicon.txt"):
            os.link(os.path.join(tiny, name), os.path.join(folder, name))
        target = os.path.join(folder, "model.onnx")
        if kind == "fifo":
            os.mkfifo(target)
        elif kind == "flooded":
            os.link(os.path.join(tiny, "model.onnx"), target)
            if i < len(kinds):  # one such folder: it costs disk entries, not bytes
                for n in range(20000):
                    open(os.path.join(folder, "f%05d.txt" % n), "w").close()
        else:
            os.link(models[kind], target)
    return voices_dir


def start(engine, env):
    began = time.monotonic()
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    kind, _ = read_frame(proc.stdout)
    assert kind == HELLO, kind
    hello = time.monotonic() - began
    kind, payload = read_frame(proc.stdout)
    assert kind == VOICES, kind
    listed = time.monotonic() - began
    return proc, hello, listed, voices(payload)


def speak(proc, index, text):
    data = text.encode("utf-16-le")
    proc.stdin.write(frame(CREDIT, struct.pack("<I", 1 << 31)))
    proc.stdin.write(frame(SPEAK, struct.pack("<IIiI", 1, index, 0, len(data) // 2) + data))
    proc.stdin.flush()
    samples = 0
    while True:
        kind, payload = read_frame(proc.stdout)
        if kind == AUDIO:
            samples += (len(payload) - 4) // 2
        elif kind == DONE:
            return samples, None
        elif kind == FAILED:
            return samples, payload[8:].decode(errors="replace")


def main():
    engine = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    work = tempfile.mkdtemp()
    try:
        empty_env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "empty"), XDG_DATA_DIRS=os.path.join(work, "none"))
        build_folder(work, count)
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"), XDG_DATA_DIRS=os.path.join(work, "none"))
        for label, environment in (("no voices folder", empty_env), ("%d hostile model folders" % count, env)):
            hellos, lists = [], []
            for _ in range(RUNS):
                proc, hello, listed, catalog = start(engine, environment)
                proc.stdin.close()
                proc.wait()
                hellos.append(hello * 1000)
                lists.append(listed * 1000)
            print("%-28s first message %.1f ms (median of %d; max %.1f), whole voice list %.1f ms, %d voices" % (
                label, statistics.median(hellos), RUNS, max(hellos), statistics.median(lists), len(catalog)))
        proc, _, _, catalog = start(engine, env)
        ids = [vid for vid, _ in catalog]
        good = ids.index("neural:tiny-zh:0")
        samples, failure = speak(proc, good, "你好世界。")
        print("good voice tiny-zh: %d samples%s" % (samples, "" if failure is None else ", failed: " + failure))
        mandarin, failure_m = speak(proc, ids.index("mandarin"), "你好世界。")
        print("Mandarin (eSpeak NG) in the same engine: %d samples%s" % (mandarin, "" if failure_m is None else ", failed"))
        proc.stdin.close()
        proc.wait()
        ok = samples > 0 and failure is None and mandarin > 0
        print("goal: first message under 100 ms with %d hostile model folders, every good voice speaking: %s" % (
            count, "met" if ok and statistics.median(hellos) < 100 else "NOT met"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
