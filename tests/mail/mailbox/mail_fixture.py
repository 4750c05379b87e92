# Writes one mail made by Python's own email package to stdout, from a JSON description:
# from, to, subject, body, charset ("utf-8", "iso-2022-jp", "shift_jis"), optional id
# (Message-ID; none when missing), date, and attachment (a file name; the mail then is
# multipart/mixed with that file).
import email.charset
import email.header
import email.mime.application
import email.mime.multipart
import email.mime.text
import json
import sys

# Shift_JIS mail as Japanese Windows programs send it (Python would turn it into JIS).
email.charset.add_charset("shift_jis", email.charset.BASE64, email.charset.BASE64, "shift_jis")
d = json.loads(sys.argv[1])
text = email.mime.text.MIMEText(d["body"], "plain", d["charset"])
if d.get("attachment"):
    msg = email.mime.multipart.MIMEMultipart()
    msg.attach(text)
    part = email.mime.application.MIMEApplication(b"%PDF-1.4 test", "pdf")
    part.add_header("Content-Disposition", "attachment", filename=("utf-8", "", d["attachment"]))
    msg.attach(part)
else:
    msg = text
msg["From"] = d["from"]
msg["To"] = d["to"]
msg["Subject"] = email.header.Header(d["subject"], d["charset"])
msg["Date"] = d.get("date", "Tue, 15 Dec 2026 10:30:00 +0900")
if d.get("id"):
    msg["Message-ID"] = d["id"]
sys.stdout.buffer.write(msg.as_bytes())
