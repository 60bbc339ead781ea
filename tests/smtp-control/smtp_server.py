"""A real SMTP server for the tests: aiosmtpd on 127.0.0.1.

Prints "READY <port>" once it listens, then serves until it is terminated. Each message
it accepts is written to --out as <n>.eml (the bytes received, dot-unstuffed) and
<n>.json (envelope sender, recipients, login used); with --late-answer it is written
first and its end answered that many seconds later, as by a server that checks a message
before it answers; every AUTH command it receives,
accepted or not, adds its arguments as one line to auth.log there.
"""
import argparse
import asyncio
import json
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import MISSING, AuthResult, LoginPassword


class Handler:
    def __init__(self, out, refused, delay=0.0, late_answer=0.0):
        self.out = out
        self.refused = set(refused)
        self.delay = delay
        self.late_answer = late_answer
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_AUTH(self, server, session, envelope, args):
        if self.out:
            with self.lock, open(os.path.join(self.out, "auth.log"), "a") as f:
                f.write(" ".join(args) + "\n")
        return MISSING

    async def handle_DATA(self, server, session, envelope):
        if self.delay:
            await asyncio.sleep(self.delay)
        with self.lock:
            self.count += 1
            n = self.count
        if self.out:
            base = os.path.join(self.out, str(n))
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None
            with open(base + ".json", "w") as f:
                json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                           "login": login,
                           "tls": server.transport.get_extra_info("ssl_object") is not None}, f)
        if self.late_answer:
            # The message is kept whatever comes next, as a server that checks it before
            # it answers has it: a client that gives up meanwhile does not take it back.
            await asyncio.sleep(self.late_answer)
        return "250 2.0.0 Message accepted for delivery"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--out", default="")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--implicit-tls", action="store_true")
    p.add_argument("--auth", help="USER:PASSWORD accepted by AUTH")
    p.add_argument("--refuse", action="append", default=[], help="a recipient refused with 550")
    p.add_argument("--delay", type=float, default=0.0, help="seconds before each message is accepted")
    p.add_argument("--late-answer", type=float, default=0.0,
                   help="seconds between keeping each message and answering its end")
    a = p.parse_args()

    context = None
    if a.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        if not a.auth or not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        user, password = a.auth.split(":", 1)
        ok = auth_data.login.decode() == user and auth_data.password.decode() == password
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    kwargs = dict(hostname="127.0.0.1", port=a.port or free_port(), ready_timeout=10,
                  auth_require_tls=True, authenticator=authenticator if a.auth else None,
                  data_size_limit=None)
    if context is not None and a.implicit_tls:
        kwargs["ssl_context"] = context
        kwargs["server_hostname"] = "localhost"
    elif context is not None:
        kwargs["tls_context"] = context
    if a.auth and context is None:
        kwargs["auth_require_tls"] = False
    controller = Controller(Handler(a.out, a.refuse, a.delay, a.late_answer), **kwargs)
    controller.start()
    print("READY", controller.port, flush=True)
    try:
        threading.Event().wait()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
