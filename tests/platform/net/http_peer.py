# A loopback HTTP peer for the client tests: prints its port, then serves until killed.
#   GET  /text      200 with a two-line body
#   GET  /missing   404
#   GET  /slow      answers after 5 seconds
#   GET  /big       200 with 64 KiB
#   POST /echo      200 echoing the body, with the content type as the first line
import http.server
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def reply(self, code, body, reason=None):
        self.send_response(code, reason)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/text":
            self.reply(200, b"line one\nline two\n")
        elif self.path == "/missing":
            self.reply(404, b"nothing here", "Not Found")
        elif self.path == "/slow":
            time.sleep(5)
            self.reply(200, b"late")
        elif self.path == "/big":
            self.reply(200, b"x" * 65536)
        else:
            self.reply(400, b"?")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.reply(200, self.headers.get("Content-Type", "").encode() + b"\n" + body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
