# A loopback FTP server for the tests: python3 ftp_peer.py HOME USER PASSWORD [PERMISSIONS]
# Prints the port it listens on, then serves until it is killed.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password = sys.argv[1:4]
perm = sys.argv[4] if len(sys.argv) > 4 else "elradfmwMT"
logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm=perm)
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
