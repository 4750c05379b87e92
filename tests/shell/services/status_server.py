# A loopback stand-in for the support server's check script. Prints its port, then serves
# until killed; every request's path and query is appended to the file named by argv[1].
# The first path part chooses the reply:
#   /found/...   200 "confirm=found" and "newVersion=2.3.4", one per line
#   /none/...    200 "confirm=none"
#   /error/...   500
#   /slow/...    200 "confirm=none" after 3 seconds
#   /pause/...   200 "confirm=none" after 1 second
# Beside it, <argv[1]>.events gets "arrived <path>" and "answered <path>" for each request,
# so that a test can tell whether a request went out before the one made before it was answered.
import http.server
import sys
import time

log_name = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def event(self, what):
        with open(log_name + ".events", "a", encoding="ascii") as events:
            events.write(what + " " + self.path + "\n")

    def do_GET(self):
        with open(log_name, "a", encoding="ascii") as log:
            log.write(self.path + "\n")
        self.event("arrived")
        kind = self.path.split("/")[1] if self.path.count("/") > 1 else ""
        code, body = 200, b"confirm=none\r\n"
        if kind == "found":
            body = b"confirm=found\r\nnewVersion=2.3.4\r\n"
        elif kind == "error":
            code, body = 500, b"broken"
        elif kind == "slow":
            time.sleep(3)
        elif kind == "pause":
            time.sleep(1)
        # Written before the reply goes out: a request the reply lets go is logged after it
        # (written after the reply, a loaded machine could log the next request first).
        self.event("answered")
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
