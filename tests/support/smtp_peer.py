# A loopback SMTP server for the tests: python3 smtp_peer.py OUTDIR USER PASSWORD [OPTION...]
# Requires AUTH (LOGIN or PLAIN). Each message is written to OUTDIR as NNN.eml with its
# envelope recipients in NNN.rcpt and the mechanism used in NNN.auth; OUTDIR/sessions holds
# the number of client sessions that greeted the server (EHLO or HELO), OUTDIR/quits the
# number of QUIT commands. Prints its port.
# Options:
#   tls=CERT,KEY    TLS from the first byte (SMTPS) with that certificate and key (PEM)
#   refuse=A[,B..]  RCPT TO of these addresses gets "550 5.1.1 User unknown"
#   drop_after=N    answers the Nth message (of all sessions), then ends the connection and
#                   every later one at its greeting
#   drop_answer=N   keeps the Nth message and ends the connection before answering it
#   stall=N         keeps the Nth message and never answers it
#   stall_rcpt=A    never answers RCPT TO of address A
import asyncio
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

outdir, user, password = sys.argv[1:4]
options = dict(arg.split("=", 1) for arg in sys.argv[4:])
refused = set(a.lower() for a in options.get("refuse", "").split(",") if a)
mechanisms = {}
sessions = set()
quits = 0
messages = 0
dropped = False


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        if dropped:
            server.transport.abort()
        session.host_name = hostname
        self.greeted(session)
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        if dropped:
            server.transport.abort()
        session.host_name = hostname
        self.greeted(session)
        return "250 {}".format(server.hostname)

    def greeted(self, session):
        if dropped:
            return
        sessions.add(id(session))
        with open(os.path.join(outdir, "sessions"), "w") as f:
            f.write(str(len(sessions)))

    async def handle_QUIT(self, server, session, envelope):
        global quits
        quits += 1
        with open(os.path.join(outdir, "quits"), "w") as f:
            f.write(str(quits))
        return "221 Bye"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() == options.get("stall_rcpt", "").lower():
            await asyncio.sleep(3600)
        if address.lower() in refused:
            return "550 5.1.1 User unknown"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        global messages, dropped
        messages += 1
        n = len([f for f in os.listdir(outdir) if f.endswith(".eml")])
        base = os.path.join(outdir, "%03d" % n)
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
        with open(base + ".auth", "w") as f:
            f.write(mechanisms.get(id(session), ""))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        if str(messages) == options.get("drop_answer"):
            dropped = True
            server.transport.abort()
        elif str(messages) == options.get("stall"):
            await asyncio.sleep(3600)
        elif str(messages) == options.get("drop_after"):
            dropped = True
            asyncio.get_event_loop().call_soon(server.transport.close)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    if ok:
        mechanisms[id(session)] = mechanism
    # handled=False: the server itself answers a refused login (535), as a real one does.
    return AuthResult(success=ok, handled=False)


context = None
if "tls" in options:
    cert, key = options["tls"].split(",", 1)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

class SocketController(Controller):
    """Serves on a socket bound before: the port is the one the system gave, never one
    chosen and freed again, which another program could take in between."""

    def __init__(self, sock, *args, **kwargs):
        self._sock = sock
        super().__init__(*args, port=sock.getsockname()[1], **kwargs)

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=self._sock, ssl=self.ssl_context)


listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
controller = SocketController(listener, Handler(), hostname="127.0.0.1", authenticator=authenticate,
                              auth_required=True, auth_require_tls=False, ssl_context=context)
controller.start()
print(controller.port, flush=True)
while True:
    time.sleep(1)
