# A loopback SMTP server for the tests: python3 smtp_peer.py OUTDIR USER PASSWORD
# Requires AUTH (LOGIN or PLAIN, no TLS). Each message is written to OUTDIR as NNN.eml with
# its envelope recipients in NNN.rcpt and the mechanism used in NNN.auth. Prints its port.
import os
import socket
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

outdir, user, password = sys.argv[1:4]
mechanisms = {}


class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(outdir) if f.endswith(".eml")])
        base = os.path.join(outdir, "%03d" % n)
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
        with open(base + ".auth", "w") as f:
            f.write(mechanisms.get(id(session), ""))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    if ok:
        mechanisms[id(session)] = mechanism
    return AuthResult(success=ok)


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticate,
                        auth_required=True, auth_require_tls=False)
controller.start()
print(port, flush=True)
while True:
    time.sleep(1)
