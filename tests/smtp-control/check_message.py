"""Reads one received message and reports it as JSON for the tests.

The raw bytes are checked against the transport rules (CR LF line ends only, no line
over 998 octets, 7-bit headers); the message is parsed with the email package (policy
default) and each leaf part is described with the SHA-256 of its decoded content.
"""
import email
import email.policy
import hashlib
import json
import re
import sys

raw = open(sys.argv[1], "rb").read()
head, _, _ = raw.partition(b"\r\n\r\n")
lines = raw.split(b"\r\n")
report = {
    "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
    "bare_cr": b"\r" in raw.replace(b"\r\n", b""),
    "max_line": max(len(l) for l in lines),
    "headers_7bit": all(b < 128 for b in head),
}
msg = email.message_from_bytes(raw, policy=email.policy.default)
report["defects"] = [str(d) for part in msg.walk() for d in part.defects]
report["headers"] = {k: str(msg[k]) for k in ("From", "To", "Subject", "Date", "Message-ID", "Reply-To",
                                              "X-Priority", "X-MSMail-Priority", "X-Mailer")
                     if msg[k] is not None}
report["content_type"] = msg.get_content_type()
report["related_type"] = None
parts = []
for part in msg.walk():
    if part.get_content_type() == "multipart/related":
        report["related_type"] = part.get_param("type")
    if part.is_multipart():
        continue
    content = part.get_payload(decode=True) or b""
    entry = {
        "type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "filename": part.get_filename(),
        "cid": (part["Content-ID"] or "").strip("<>") or None,
        "disposition": part.get_content_disposition(),
        "sha256": hashlib.sha256(content).hexdigest(),
        "size": len(content),
    }
    if part.get_content_maintype() == "text":
        entry["text"] = part.get_content()
    parts.append(entry)
report["parts"] = parts
html = [p["text"] for p in parts if p["type"] == "text/html"]
report["cid_refs"] = re.findall(r'cid:([^"\'\s>]+)', html[0]) if html else []
json.dump(report, sys.stdout)
