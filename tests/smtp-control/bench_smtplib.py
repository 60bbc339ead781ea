"""Python's smtplib as the yardstick of the control's benchmark.

bench_smtplib.py PORT COUNT SIZE   sends COUNT messages of about SIZE bytes, one connection
                                   per message (EHLO, MAIL, RCPT, DATA, QUIT)
Prints the seconds it took, building the messages included."""
import email.policy
import smtplib
import sys
import time
from email.message import EmailMessage

port, count, size = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
line = "Gentile cliente, questa e' una riga del messaggio di prova per la misura.\n"
start = time.perf_counter()
for _ in range(count):
    msg = EmailMessage()
    msg["From"] = "Mittente <mittente@example.org>"
    msg["To"] = "Destinatario <dest@example.org>"
    msg["Subject"] = "Misura"
    msg.set_content((line * (size // len(line) + 1))[:size])
    with smtplib.SMTP("127.0.0.1", port) as s:
        s.sendmail("mittente@example.org", ["dest@example.org"], msg.as_bytes(policy=email.policy.SMTP))
print(f"{time.perf_counter() - start:.3f}")
