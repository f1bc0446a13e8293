#!/usr/bin/python3
"""A real SMTP server on a loopback port for the mail tests (aiosmtpd).

  smtp_server.py MODE CERT KEY USER PASSWORD SPOOL

MODE: "starttls" (STARTTLS required before anything else), "tls" (TLS from
the first byte) or "plain" (no encryption offered, AUTH advertised all the
same: a client that authenticates there sends its password in the clear).
Every message accepted is written to SPOOL/N.eml as received, with its
envelope in SPOOL/N.envelope; every AUTH attempt appends a line to
SPOOL/auth.log saying whether the link was encrypted. A recipient whose
address starts with "refuse" is refused with 550, a sender's with 553, and
a message to a recipient whose address starts with "rejet" is refused after
its content with 554. Prints "PORT n" once
listening and stops when its standard input closes.
"""
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, spool):
        self.spool = spool
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address.startswith("refuse"):
            return "553 5.7.1 Expediteur refuse"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refuse"):
            return "550 5.1.1 Destinataire inconnu"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(r.startswith("rejet") for r in envelope.rcpt_tos):
            return "554 5.7.1 Message refuse"
        self.count += 1
        base = os.path.join(self.spool, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".envelope", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        return "250 Message accepted"


def main():
    mode, cert, key, user, password, spool = sys.argv[1:7]
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    def authenticate(server, session, envelope, mechanism, data):
        with open(os.path.join(spool, "auth.log"), "a") as f:
            encrypted = server.transport.get_extra_info("ssl_object") is not None
            f.write(("tls" if encrypted else "clear") + "\n")
        ok = (isinstance(data, LoginPassword) and data.login == user.encode()
              and data.password == password.encode())
        # Not handled here: the server answers 235 or 535 itself.
        return AuthResult(success=ok, handled=False)

    # aiosmtpd counts only STARTTLS as encryption: over implicit TLS, as over
    # no encryption at all, it must be told to offer AUTH.
    options = dict(authenticator=authenticate, auth_require_tls=(mode == "starttls"))
    if mode == "starttls":
        options.update(tls_context=context, require_starttls=True)
    port = free_port()
    controller = Controller(Handler(spool), hostname="127.0.0.1", port=port,
                            ssl_context=context if mode == "tls" else None,
                            server_hostname="localhost", **options)
    controller.start()
    print("PORT", port, flush=True)
    sys.stdin.read()
    controller.stop()


main()
