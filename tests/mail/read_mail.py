#!/usr/bin/python3
"""Reads a message as a mail program would (Python's email package) and
prints what the mail tests check, as JSON; writes the attachment's bytes to
ATTACHMENT_OUT.

  read_mail.py MESSAGE ATTACHMENT_OUT
"""
import email
import email.header
import email.policy
import email.utils
import json
import re
import sys
import urllib.parse

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
raw = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.compat32)


def mailbox(header):
    # Python's newer parser puts a space between the encoded words of a
    # display name, which RFC 2047 (section 6.2) says to drop: the older
    # decoder, which drops it, reads the name.
    name, address = email.utils.parseaddr(raw[header])
    return [str(email.header.make_header(email.header.decode_header(name))), address]


attachments = [part for part in message.iter_attachments()]
body = message.get_body(preferencelist=("plain",))
out = {
    "from": mailbox("From"),
    "to": mailbox("To"),
    "subject": str(message["Subject"]),
    "date": email.utils.parsedate_to_datetime(str(message["Date"])).timestamp(),
    "message_id": str(message["Message-ID"]),
    "mime_version": str(message["MIME-Version"]),
    "body": body.get_content() if body is not None else None,
    "body_charset": body.get_content_charset() if body is not None else None,
    "attachments": len(attachments),
    "defects": [type(d).__name__ for part in message.walk() for d in part.defects],
}
if attachments:
    out["filename"] = attachments[0].get_filename()
    out["content_type"] = attachments[0].get_content_type()
    with open(sys.argv[2], "wb") as f:
        f.write(attachments[0].get_payload(decode=True))
    # Some readers decode each RFC 2231 section of the name alone: none may
    # hold part of a character.
    disposition = [p for p in raw.walk() if p.get("Content-Disposition")][0]["Content-Disposition"]
    sections = re.findall(r"filename\*\d+\*=(?:UTF-8'')?([^;\s]*)", disposition)
    out["sections_whole"] = True
    for section in sections:
        try:
            urllib.parse.unquote_to_bytes(section).decode("utf-8")
        except UnicodeDecodeError:
            out["sections_whole"] = False
print(json.dumps(out))
