#!/usr/bin/env python3
"""HTTPS server for the update check tests.

usage: https_test_server.py FOLDER CERT KEY

Listens on 127.0.0.1 (a free port, printed on the first line of stdout) with the given
certificate. Every request is stored byte for byte as FOLDER/request-NNNN.bin. The first
path segment chooses the answer:

  hang      read the request, then never answer
  trickle   200 with a 1000-byte body sent one byte every 0.3 s
  redirect  302 to the same path over plain http
  huge      200 with a 200000-byte body
  anything  FOLDER/<segment>/<app_key>.reply or FOLDER/<segment>/default.reply, whose first
            line is the status code and the rest the body (404 when neither exists)
"""

import http.server
import os
import ssl
import sys
import threading
import time


class RecordingReader:
    """Keeps every byte the handler reads from the connection."""

    def __init__(self, stream):
        self.stream = stream
        self.data = bytearray()

    def readline(self, *args):
        line = self.stream.readline(*args)
        self.data += line
        return line

    def read(self, *args):
        chunk = self.stream.read(*args)
        self.data += chunk
        return chunk

    def __getattr__(self, name):
        return getattr(self.stream, name)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    counter = 0
    counter_lock = threading.Lock()

    def setup(self):
        super().setup()
        self.rfile = RecordingReader(self.rfile)

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def record(self):
        with Handler.counter_lock:
            Handler.counter += 1
            number = Handler.counter
        name = os.path.join(self.server.folder, "request-%04d.bin" % number)
        with open(name + ".tmp", "wb") as out:
            out.write(bytes(self.rfile.data))
        os.replace(name + ".tmp", name)
        self.rfile.data = bytearray()

    def send(self, status, body, extra=()):
        self.send_response(status)
        for key, value in extra:
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        self.record()
        mode = self.path.strip("/").split("/")[0]
        if mode == "hang":
            time.sleep(120)
            return
        if mode == "trickle":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            for _ in range(1000):
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.3)
            return
        if mode == "redirect":
            port = self.server.server_address[1]
            self.send(302, b"", [("Location", "http://127.0.0.1:%d%s" % (port, self.path))])
            return
        if mode == "huge":
            self.send(200, b"{" + b" " * 199998 + b"}")
            return
        key = body.split(b"&")[0].rstrip(b"\0")
        key = key[len(b"app_key="):].decode("latin-1") if key.startswith(b"app_key=") else ""
        folder = os.path.join(self.server.folder, mode)
        for name in (key + ".reply", "default.reply"):
            path = os.path.join(folder, name)
            if key != "" and os.path.isfile(path) or name == "default.reply" and os.path.isfile(path):
                with open(path, "rb") as source:
                    status, _, reply = source.read().partition(b"\n")
                self.send(int(status), reply)
                return
        self.send(404, b"no reply prepared")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up (refused certificates, stopped transfers) are expected


def main():
    folder, cert, key = sys.argv[1:4]
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = folder
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
