#!/usr/bin/python3
"""A model host for the catalogue tests: serves the files of one folder on
127.0.0.1 with HTTP Range support, and misbehaves on request, the way real
hosts do. The first line on stdout is the port.

usage: catalogue_server.py FOLDER

Paths (NAME is a file in FOLDER):
  /files/NAME             the file (Range honoured: 206 with Content-Range)
  /missing/NAME           404
  /flaky/N/NAME           500 for the first N requests of this path, then the file
  /drop/NAME              the first request gets half the file, then the
                          connection closes; later ones are served normally
  /redirect/NAME          302 to /files/NAME
  /redirect-file/NAME     302 to file:///etc/passwd
  /slow/NAME              4 KB every 25 ms
  /log                    JSON: every request so far, [path, Range header or null]
"""
import http.server
import json
import os
import re
import sys
import threading
import time

ROOT = sys.argv[1]
LOG = []
COUNTS = {}
LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == "/log":
            with LOCK:
                body = json.dumps(LOG).encode()
            return self.reply(200, body, "application/json")
        with LOCK:
            LOG.append([self.path, self.headers.get("Range")])
            COUNTS[self.path] = COUNTS.get(self.path, 0) + 1
            count = COUNTS[self.path]
        parts = self.path.strip("/").split("/")
        kind, name = parts[0], parts[-1]
        path = os.path.join(ROOT, os.path.basename(name))
        if kind == "missing" or not os.path.isfile(path):
            return self.reply(404, b"not found")
        if kind == "redirect":
            return self.redirect("/files/" + name)
        if kind == "redirect-file":
            return self.redirect("file:///etc/passwd")
        if kind == "flaky" and count <= int(parts[1]):
            return self.reply(500, b"try again")
        size = os.path.getsize(path)
        start = 0
        m = re.match(r"bytes=(\d+)-$", self.headers.get("Range") or "")
        if m:
            start = int(m.group(1))
            if start >= size:
                return self.reply(416, b"", extra={"Content-Range": "bytes */%d" % size})
        length = size - start
        self.send_response(206 if m else 200)
        self.send_header("Content-Length", str(length))
        self.send_header("Accept-Ranges", "bytes")
        if m:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        self.end_headers()
        # Streamed from the file: a benchmark serves hundreds of MB.
        block, pause, limit = 1 << 20, 0, length
        if kind == "drop" and count == 1:
            limit = length // 2
        if kind == "slow":
            block, pause = 4096, 0.025
        with open(path, "rb") as f:
            f.seek(start)
            sent = 0
            while sent < limit:
                chunk = f.read(min(block, limit - sent))
                if not chunk:
                    break
                try:
                    self.wfile.write(chunk)
                    self.wfile.flush()
                except OSError:
                    return
                sent += len(chunk)
                if pause:
                    time.sleep(pause)
        if limit < length:
            self.close_connection = True
            self.connection.shutdown(2)

    def reply(self, status, body, kind="text/plain", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
