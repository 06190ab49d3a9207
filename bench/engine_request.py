#!/usr/bin/env python3
"""Sends one text to vexlora-engine over its wire protocol and reports, on one
line: seconds until the request ended, milliseconds to the first audio, the
audio's length in seconds, how it ended, and the engine's peak memory (max RSS,
measured by /usr/bin/time around the engine alone).

usage: engine_request.py ENGINE VOICE_ID TEXTFILE [STOP_AFTER_SECONDS]
VOICE_ID is an id of the engine's catalog ("flite:slt", "mandarin", "gmw/en").
With STOP_AFTER_SECONDS the request is cancelled once that much time has
passed (for long texts, where the memory at the start is what counts)."""
import os
import struct
import subprocess
import sys
import tempfile
import time

SPEAK, CANCEL, CREDIT = 1, 2, 3
HELLO, BEGIN, AUDIO, WORD, DONE, FAILED, LOADING, VOICES = 100, 101, 102, 103, 104, 105, 106, 107


def frame(kind, payload):
    return struct.pack("<IB", len(payload) + 1, kind) + payload


def read_exact(pipe, n):
    data = b""
    while len(data) < n:
        chunk = pipe.read(n - len(data))
        if not chunk:
            raise EOFError("the engine ended")
        data += chunk
    return data


def read_frame(pipe):
    size, kind = struct.unpack("<IB", read_exact(pipe, 5))
    return kind, read_exact(pipe, size - 1)


def voices(payload):
    _version, count = struct.unpack_from("<II", payload)
    pos, ids = 8, []
    for _ in range(count):
        fields = []
        for _ in range(2):
            (n,) = struct.unpack_from("<I", payload, pos)
            fields.append(payload[pos + 4 : pos + 4 + n].decode())
            pos += 4 + n
        (rate,) = struct.unpack_from("<I", payload, pos)
        pos += 4
        ids.append((fields[0], rate))
    return ids


def main():
    engine, voice_id, text_file = sys.argv[1:4]
    stop_after = float(sys.argv[4]) if len(sys.argv) > 4 else None
    text = open(text_file, encoding="utf-8").read().encode("utf-16-le")
    rss_file = tempfile.NamedTemporaryFile(delete=False)
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_file.name, engine],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    kind, payload = read_frame(proc.stdout)
    assert kind == HELLO
    # The whole list, which a request's voice index refers to, follows.
    kind, payload = read_frame(proc.stdout)
    assert kind == VOICES
    catalog = voices(payload)
    index = [i for i, (vid, _) in enumerate(catalog) if vid == voice_id][0]
    rate = catalog[index][1]
    start = time.monotonic()
    proc.stdin.write(frame(CREDIT, struct.pack("<I", 1 << 31)))
    proc.stdin.write(frame(SPEAK, struct.pack("<IIiI", 1, index, 0, len(text) // 2) + text))
    proc.stdin.flush()
    first_audio, samples, ending = None, 0, "?"
    cancelled = False
    while True:
        if stop_after is not None and not cancelled and time.monotonic() - start > stop_after:
            proc.stdin.write(frame(CANCEL, struct.pack("<I", 1)))
            proc.stdin.flush()
            cancelled = True
        kind, payload = read_frame(proc.stdout)
        if kind == AUDIO:
            if first_audio is None:
                first_audio = time.monotonic() - start
            samples += (len(payload) - 4) // 2
        elif kind == DONE:
            ending = "cancelled" if payload[4] else "done"
            break
        elif kind == FAILED:
            ending = "failed: " + payload[8:].decode(errors="replace")
            break
    elapsed = time.monotonic() - start
    proc.stdin.close()
    proc.wait()
    rss = open(rss_file.name).read().strip().splitlines()[-1]
    os.unlink(rss_file.name)
    print("%.2f s, first audio %s ms, %.0f s of audio, %s, engine max RSS %s KB" % (
        elapsed, "-" if first_audio is None else "%.0f" % (first_audio * 1000), samples / rate, ending, rss))


if __name__ == "__main__":
    main()
