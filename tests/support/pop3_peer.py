# A loopback POP3 server for the tests: python3 pop3_peer.py DIR USER PASSWORD [OPTION...]
# The mailbox is the files of DIR in name order (read at each login, line ends sent as CR LF,
# dot-stuffed); USER/PASS only, no deletion kept. Prints its port.
# Options:
#   cut=N[,M..][:TIMES]  the first TIMES (default 1) RETR of message N (and M ...) send the
#                  status line and the first half of the message, then close the connection
#                  without the end line
#   cutline=N      the same, cut at the start of a line (the bytes sent end with CR LF)
#   size=N:BYTES[,M:BYTES..]  LIST gives BYTES as the size of message N (whatever it holds)
#   uidl=N:UID[,M:UID..]      UIDL gives UID for message N (default: its file name)
#   nouidl         UIDL is not known to the server (-ERR)
#   cuttop=N       TOP N closes the connection without an answer
#   bloat=N:BYTES  RETR N sends BYTES more body lines of "x" before the end line
#   retrsql=N:DB   before it answers RETR N, the statements of DIR/retr.sql (when that file is
#                  there) run on the SQLite file DB and the file goes: another PC storing the
#                  mail while this one fetches it
# DIR/retr counts the RETR commands answered in full, one line per message number.
import os
import socketserver
import sqlite3
import sys
import threading

folder, user, password = sys.argv[1:4]
options = dict(arg.split("=", 1) for arg in sys.argv[4:])
cuts = {}
for key in ("cut", "cutline"):
    if key in options:
        numbers, _, times = options[key].partition(":")
        for number in numbers.split(","):
            cuts[int(number)] = [key, int(times or "1")]
def pairs(key):
    out = {}
    for item in options.get(key, "").split(","):
        if ":" in item:
            number, _, value = item.partition(":")
            out[int(number)] = value
    return out


sizes = {n: int(v) for n, v in pairs("size").items()}
uidls = pairs("uidl")
bloats = {n: int(v) for n, v in pairs("bloat").items()}
retrsql = pairs("retrsql")
lock = threading.Lock()


def mailbox():
    names = sorted(n for n in os.listdir(folder) if n.endswith(".eml"))
    out = []
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        out.append((name, data))
    return out


def stuffed(data):
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return b"".join((b"." + l if l.startswith(b".") else l) + b"\r\n" for l in lines)


def cp932_order(a, b):
    # the program's collation of text columns: the byte order of the texts in CP932
    x, y = a.encode("cp932", "replace"), b.encode("cp932", "replace")
    return (x > y) - (x < y)


def count_retr(number):
    with lock:
        path = os.path.join(folder, "retr")
        done = open(path).read().split() if os.path.exists(path) else []
        done.append(str(number))
        with open(path, "w") as f:
            f.write("\n".join(done))


class Handler(socketserver.StreamRequestHandler):
    def send(self, text):
        self.wfile.write(text if isinstance(text, bytes) else text.encode() + b"\r\n")
        self.wfile.flush()

    def handle(self):
        self.send("+OK test POP3 ready")
        name = None
        box = None
        while True:
            raw = self.rfile.readline()
            if not raw:
                return
            parts = raw.decode("latin-1").strip().split(" ")
            cmd, args = parts[0].upper(), parts[1:]
            if cmd == "CAPA":
                self.send(b"+OK\r\nUSER\r\nUIDL\r\nTOP\r\n.\r\n")
            elif cmd == "USER":
                name = args[0] if args else ""
                self.send("+OK")
            elif cmd == "PASS":
                if name == user and " ".join(args) == password:
                    box = mailbox()
                    self.send("+OK logged in")
                else:
                    self.send("-ERR [AUTH] Authentication failed.")
            elif cmd == "QUIT":
                self.send("+OK bye")
                return
            elif box is None:
                self.send("-ERR log in first")
            elif cmd == "NOOP":
                self.send("+OK")
            elif cmd == "STAT":
                self.send("+OK %d %d" % (len(box), sum(len(d) for _, d in box)))
            elif cmd == "UIDL" and "nouidl" in options:
                self.send("-ERR UIDL not supported")
            elif cmd in ("LIST", "UIDL"):
                def value(i, n, d):
                    if cmd == "LIST":
                        return str(sizes.get(i + 1, len(d))).encode()
                    return uidls.get(i + 1, n).encode()
                body = b"".join(b"%d %s\r\n" % (i + 1, value(i, n, d)) for i, (n, d) in enumerate(box))
                self.send(b"+OK\r\n" + body + b".\r\n")
            elif cmd in ("RETR", "TOP") and args and args[0].isdigit() and 1 <= int(args[0]) <= len(box):
                number = int(args[0])
                data = box[number - 1][1]
                script = os.path.join(folder, "retr.sql")
                if cmd == "RETR" and number in retrsql and os.path.exists(script):
                    with lock:
                        db = sqlite3.connect(retrsql[number], timeout=10)
                        db.create_collation("CP932", cp932_order)
                        db.executescript(open(script, encoding="utf-8").read())
                        db.commit()
                        db.close()
                        os.remove(script)
                if cmd == "TOP" and options.get("cuttop") == str(number):
                    return
                if cmd == "TOP":
                    head = data.split(b"\r\n\r\n", 1)[0] + b"\r\n\r\n"
                    self.send(b"+OK\r\n" + stuffed(head) + b".\r\n")
                    continue
                with lock:
                    cut = cuts.get(number)
                    cutting = cut is not None and cut[1] > 0
                    if cutting:
                        cut[1] -= 1
                if cutting:
                    half = data[: len(data) // 2]
                    if cut[0] == "cutline":
                        half = half[: half.rfind(b"\r\n") + 2]
                    self.send(b"+OK %d octets\r\n" % len(data) + stuffed(half)[: len(half)])
                    return  # the connection ends without the end line
                if number in bloats:
                    line = b"x" * 998 + b"\r\n"
                    try:
                        self.send(b"+OK %d octets\r\n" % len(data) + stuffed(data))
                        for _ in range(bloats[number] // len(line) + 1):
                            self.wfile.write(line)
                        self.send(b".\r\n")
                    except OSError:
                        return  # the client stopped reading
                    continue
                self.send(b"+OK %d octets\r\n" % len(data) + stuffed(data) + b".\r\n")
                count_retr(number)
            else:
                self.send("-ERR unknown command")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
