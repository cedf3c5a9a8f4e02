"""The peer of bench run-1000: posts the same 1,000 articles on one connection
with Python's nntplib (STARTTLS and AUTHINFO as our client does) and prints the
seconds from connecting to the end of QUIT."""
import email.utils
import nntplib
import secrets
import ssl
import sys
import time

host, port, user, password, ca, group, count = sys.argv[1:8]
context = ssl.create_default_context(cafile=ca)
start = time.perf_counter()
server = nntplib.NNTP(host, int(port), readermode=False, usenetrc=False)
server.starttls(context)
server.login(user, password, usenetrc=False)
for i in range(1, int(count) + 1):
    stamp = time.strftime("%d%m%y%H%M%S")
    lines = [
        "From: Bench <bench@poster.example>",
        "Newsgroups: " + group,
        "Subject: Bench article %d" % i,
        "Message-ID: <%s.%s@poster.example>" % (stamp, secrets.token_hex(8)),
        "Date: " + email.utils.formatdate(localtime=True),
        "Organization: Bench Org",
        "",
        "Body of bench article %d" % i,
        "second line",
    ]
    server.post([line.encode() + b"\r\n" for line in lines])
server.quit()
print("%.6f" % (time.perf_counter() - start))
