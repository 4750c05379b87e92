# Decodes a mail file with Python's own email package and prints it as JSON:
# subject, from, to, the body's charset and text, and each attachment's name and bytes.
import base64
import email
import email.header
import email.policy
import json
import sys


def text(value):
    return str(email.header.make_header(email.header.decode_header(value))) if value else ""


with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.compat32)
out = {"subject": text(msg["Subject"]), "from": text(msg["From"]), "to": text(msg["To"]),
       "charset": "", "body": "", "attachments": []}
for part in msg.walk():
    if part.is_multipart():
        continue
    name = part.get_filename()
    if name:
        out["attachments"].append({"name": text(name),
                                   "data": base64.b64encode(part.get_payload(decode=True)).decode()})
    elif part.get_content_type() == "text/plain":
        out["charset"] = part.get_content_charset() or ""
        raw = part.get_payload(decode=True)
        out["body"] = raw.decode(out["charset"] or "ascii")
        out["body_raw_is_7bit"] = all(b < 0x80 for b in raw)
print(json.dumps(out, ensure_ascii=False))
