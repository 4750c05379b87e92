# A loopback FTP server for the tests:
#   python3 ftp_peer.py HOME USER PASSWORD [PERMISSIONS] [OPTIONS...]
# Prints the port it listens on, then serves until it is killed. Options:
#   cut=N   the first upload that has received N bytes ends there: the data and the control
#           connection are dropped without an answer (a line that went down mid-transfer);
#           the file keeps the bytes received, as a server's does.
#   refuse=N  an upload that has received N bytes is refused there: the data connection is
#           closed and the server answers 552 (its storage is full), the connection kept.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password = sys.argv[1:4]
perm = sys.argv[4] if len(sys.argv) > 4 else "elradfmwMT"
options = dict(o.split("=", 1) for o in sys.argv[5:] if "=" in o)
logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm=perm)
FTPHandler.authorizer = authorizer

if "cut" in options:
    cut_after = int(options["cut"])
    state = {"done": False}

    class CuttingDTPHandler(DTPHandler):
        def handle_read(self):
            super().handle_read()
            if not state["done"] and self.receive and self.tot_bytes_received >= cut_after:
                state["done"] = True
                cmd = self.cmd_channel
                cmd.close()  # the data channel with it, no answer sent
                if not self._closed:
                    self.close()

        handle_read_event = handle_read

    FTPHandler.dtp_handler = CuttingDTPHandler

if "refuse" in options:
    refuse_after = int(options["refuse"])

    class RefusingDTPHandler(DTPHandler):
        def handle_read(self):
            super().handle_read()
            if self.receive and not self._closed and self.tot_bytes_received >= refuse_after:
                self._resp = ("552 Exceeded storage allocation.", logging.debug)
                self.close()

        handle_read_event = handle_read

    FTPHandler.dtp_handler = RefusingDTPHandler

server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
