"""The peer of bench post-file-50mb: posts the articles in a folder (one file each,
CR LF lines, not dot-stuffed, in name order) on one connection with Python's nntplib
(STARTTLS and AUTHINFO as our client does), each read from its file as it goes."""
import nntplib
import os
import ssl
import sys

host, port, user, password, ca, folder = sys.argv[1:7]
context = ssl.create_default_context(cafile=ca)
server = nntplib.NNTP(host, int(port), readermode=False, usenetrc=False)
server.starttls(context)
server.login(user, password, usenetrc=False)
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), "rb") as article:
        server.post(article)
server.quit()
