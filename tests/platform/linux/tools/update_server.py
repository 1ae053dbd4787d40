#!/usr/bin/env python3
"""A loopback web server for the software-update tests.

usage: update_server.py FOLDER FD

Listens on 127.0.0.1 on a free port, writes the port and a line feed to the descriptor FD,
then serves GET requests from FOLDER/routes.json, read again at each request:

    {"/feed.xml": {"file": "feed.xml"},
     "/moved": {"redirect": "http://192.0.2.1/feed.xml"},
     "/quiet": {"silent": true},
     "/big.bin": {"file": "big.bin", "length": null, "extra": 3},
     "/lying": {"file": "a.bin", "length": 99},
     "/slow.bin": {"file": "slow.bin", "drip": [20, 0.2]}}

"length" is the Content-Length header sent (the file's size when absent; none, with the
connection closed after the body, when null); "extra" appends that many bytes to the body;
"status" sets the status code; "drip": [BYTES, SECONDS] sends the body BYTES at a time with a
pause of SECONDS before each. Other paths get 404. Each request path is appended to
FOLDER/requests.log.
"""
import http.server
import json
import os
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        folder = self.server.folder
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        try:
            with open(os.path.join(folder, "routes.json")) as routes_file:
                routes = json.load(routes_file)
        except FileNotFoundError:
            routes = {}
        route = routes.get(self.path)
        if route is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if route.get("silent"):
            # Never answers; the client gives up first.
            self.server.stopping.wait(120)
            return
        if "redirect" in route:
            self.send_response(302)
            self.send_header("Location", route["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b""
        if "file" in route:
            with open(os.path.join(folder, route["file"]), "rb") as served:
                body = served.read()
        body += b"x" * route.get("extra", 0)
        self.send_response(route.get("status", 200))
        length = route.get("length", len(body))
        if length is None:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        chunk, pause = route.get("drip", [len(body) or 1, 0])
        try:
            for start in range(0, len(body), chunk):
                if pause and self.server.stopping.wait(pause):
                    return
                self.wfile.write(body[start:start + chunk])
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    folder, fd = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.folder = folder
    server.stopping = threading.Event()
    with os.fdopen(fd, "w") as report:
        report.write("%d\n" % server.server_address[1])
    try:
        server.serve_forever()
    finally:
        server.stopping.set()


if __name__ == "__main__":
    main()
