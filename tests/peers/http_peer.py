#!/usr/bin/env python3
"""Loopback HTTP peer for the download, update and request tests.

Prints "PORT <n>" on its first output line once it listens, then serves until killed.

  GET/HEAD /size/<n>[/<name>]  n bytes of a fixed pattern (honours "Range: bytes=a-[b]")
  GET /status/<code>           that status with the body "status <code>"
  GET /short/<announced>/<sent> announces a length, sends fewer bytes, closes
  GET /slow/<n>/<ms>           n bytes in 1024-byte pieces with a pause between them
  GET /sleep/<ms>              answers "slept" after a pause
  GET /static/<path>           a file under --root
  POST /form                   echoes "query=<query>;ctype=<content type>;body=<len>"
  POST /status/<code>          that status
  POST /upload                 keeps the raw body and headers; GET /last-upload returns the body
  GET /last-upload-headers     the headers of the last upload as JSON
  GET /ranges                  JSON list of the Range headers seen so far
"""
import argparse
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


_BASE = bytes(((i * 31 + 7) % 251) for i in range(251))


def pattern(n, offset=0):
    # Byte i of every /size file is (i * 31 + 7) % 251: not periodic at 256, and it repeats
    # every 251 bytes, so any slice is a slice of a repeated base block.
    start = offset % 251
    reps = (start + n) // 251 + 1
    return (_BASE * reps)[start:start + n]


class State:
    lock = threading.Lock()
    last_upload = b""
    last_upload_headers = {}
    ranges = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def log_message(self, fmt, *args):  # quiet
        pass

    def _send(self, code, body, ctype="application/octet-stream", extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        parts = [p for p in url.path.split("/") if p]
        rng = self.headers.get("Range")
        if rng:
            with State.lock:
                State.ranges.append(rng)
        try:
            if parts[:1] == ["size"]:
                n = int(parts[1])
                start, end = 0, n - 1
                code, extra = 200, {}
                if rng and rng.startswith("bytes="):
                    a, _, b = rng[6:].partition("-")
                    start = int(a) if a else 0
                    end = int(b) if b else n - 1
                    if n == 0:
                        return self._send(416, b"", extra={"Content-Range": "bytes */0"})
                    code = 206
                    extra = {"Content-Range": "bytes %d-%d/%d" % (start, end, n)}
                return self._send(code, pattern(end - start + 1, start) if n else b"", extra=extra)
            if parts[:1] == ["status"]:
                code = int(parts[1])
                return self._send(code, ("status %d" % code).encode(), "text/plain")
            if parts[:1] == ["short"]:
                announced, sent = int(parts[1]), int(parts[2])
                self.send_response(200)
                self.send_header("Content-Length", str(announced))
                self.end_headers()
                self.wfile.write(pattern(sent))
                self.wfile.flush()
                self.close_connection = True
                return
            if parts[:1] == ["slow"]:
                n, ms = int(parts[1]), int(parts[2])
                self.send_response(200)
                self.send_header("Content-Length", str(n))
                self.end_headers()
                data = pattern(n)
                for i in range(0, n, 1024):
                    self.wfile.write(data[i:i + 1024])
                    self.wfile.flush()
                    time.sleep(ms / 1000.0)
                return
            if parts[:1] == ["sleep"]:
                time.sleep(int(parts[1]) / 1000.0)
                return self._send(200, b"slept", "text/plain")
            if parts[:1] == ["static"]:
                rel = urllib.parse.unquote("/".join(parts[1:]))
                full = os.path.realpath(os.path.join(self.root, rel))
                if not full.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(full):
                    return self._send(404, b"no such file", "text/plain")
                with open(full, "rb") as f:
                    return self._send(200, f.read())
            if parts[:1] == ["last-upload"]:
                with State.lock:
                    return self._send(200, State.last_upload)
            if parts[:1] == ["last-upload-headers"]:
                with State.lock:
                    return self._send(200, json.dumps(State.last_upload_headers).encode(), "application/json")
            if parts[:1] == ["ranges"]:
                with State.lock:
                    return self._send(200, json.dumps(State.ranges).encode(), "application/json")
        except (ValueError, IndexError):
            return self._send(400, b"bad request", "text/plain")
        except (BrokenPipeError, ConnectionResetError):
            return
        return self._send(404, b"no such path", "text/plain")

    def _body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        parts = [p for p in url.path.split("/") if p]
        body = self._body()
        if parts[:1] == ["form"]:
            text = "query=%s;ctype=%s;body=%d" % (url.query, self.headers.get("Content-Type"), len(body))
            return self._send(200, text.encode("utf-8"), "text/plain; charset=utf-8")
        if parts[:1] == ["status"]:
            code = int(parts[1])
            return self._send(code, ("status %d" % code).encode(), "text/plain")
        if parts[:1] == ["sleep"]:
            time.sleep(int(parts[1]) / 1000.0)
            return self._send(200, b"slept", "text/plain")
        if parts[:1] == ["upload"]:
            with State.lock:
                State.last_upload = body
                State.last_upload_headers = {k: v for k, v in self.headers.items()}
            return self._send(200, b"stored", "text/plain")
        return self._send(404, b"no such path", "text/plain")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--root", default=".")
    args = ap.parse_args()
    Handler.root = args.root
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
