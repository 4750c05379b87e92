// The bounce reader: the report lines, the recognition of each form, the list without
// repeats, and a real mailbox on dovecot that it reads without deleting anything.
#include "mail/transport/VesmarMailUtils.h"

#include "core/settings/EnvironmentRecords.h"
#include "support/NetPeers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using vesmar::test::Pop3Peer;

namespace {

QByteArray MuDsn(const QByteArray& sender, const QByteArray& finalRecipient, const QByteArray& diagnostic,
                 const QByteArray& body = "This is the mail system at host mx.example.\r\n") {
  return "From: " + sender + "\r\nTo: shop@salon.example\r\nSubject: Undelivered Mail Returned to Sender\r\n"
         "Message-ID: <dsn." + QByteArray::number(qHash(finalRecipient + diagnostic)) + "@mx.example>\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
         "--B\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" + body +
         "\r\n--B\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example\r\n\r\n"
         "Final-Recipient: " + finalRecipient + "\r\nAction: failed\r\nStatus: 5.1.1\r\n"
         "Diagnostic-Code: " + diagnostic + "\r\n\r\n"
         "--B\r\nContent-Type: text/rfc822-headers\r\n\r\nFrom: shop@salon.example\r\n--B--\r\n";
}

// Builds a mail without MIME headers, so everything after the blank line is one plain text. With
// an empty body the message ends right at that blank line, which is the empty mail case below.
QByteArray MuPlain(const QByteArray& sender, const QByteArray& body) {
  return "From: " + sender + "\r\nTo: shop@salon.example\r\nSubject: failure notice\r\n\r\n" + body;
}

// Gives the recognised address, or (none) where Recognise refuses the mail. The marker keeps a
// refusal apart from a mail that was recognised with an empty address.
QString MuAddressOf(const QByteArray& raw) {
  auto p = MailParamOfMessage(raw);
  return p->Recognise() ? p->ErrorAddress : QStringLiteral("(none)");
}

}  // namespace

// Runs each set of report lines through a new report object. The recipient comes out in lower
// case, without the rfc822 type and the angle brackets, and a word without an @, such as nobody,
// leaves it empty. The status is the first whole number of the diagnostic, so 5.1.1 551 x gives
// 551. Without a number it is 500 when a recipient was found, and -1 when none was.
TEST(MailUtilsReport, FinalRecipientAndDiagnosticLines) {
  struct Row {
    const char* name;
    QStringList lines;
    int status;
    QString recipient;
  } rows[] = {
      {"550 with an enhanced code, angle brackets, capitals",
       {QStringLiteral("Final-Recipient: rfc822; <Hanako.Yamada@Mail.Example>"),
        QStringLiteral("Diagnostic-Code: smtp; 550 5.1.1 <Hanako.Yamada@Mail.Example>: Recipient address rejected")},
       550, QStringLiteral("hanako.yamada@mail.example")},
      {"no number: 500", {QStringLiteral("Final-Recipient: rfc822; a@b.example"), QStringLiteral("Diagnostic-Code: smtp; user unknown")}, 500,
       QStringLiteral("a@b.example")},
      {"no diagnostic at all: 500", {QStringLiteral("  final-recipient: RFC822; A@B.example  ")}, 500, QStringLiteral("a@b.example")},
      {"450 kept", {QStringLiteral("Final-Recipient: rfc822; a@b.example"), QStringLiteral("Diagnostic-Code: smtp; 450 4.2.2 mailbox full")}, 450,
       QStringLiteral("a@b.example")},
      {"the first whole number counts", {QStringLiteral("Final-Recipient: rfc822;a@b.example"), QStringLiteral("Diagnostic-Code: smtp; 5.1.1 551 x")},
       551, QStringLiteral("a@b.example")},
      {"address before the semicolon", {QStringLiteral("Final-Recipient: x@y.example; rfc822")}, 500, QStringLiteral("x@y.example")},
      {"no semicolon", {QStringLiteral("Final-Recipient: <x@y.example>")}, 500, QStringLiteral("x@y.example")},
      {"a later line wins", {QStringLiteral("Final-Recipient: rfc822; a@b.example"), QStringLiteral("Final-Recipient: rfc822; c@d.example")},
       500, QStringLiteral("c@d.example")},
      {"x-postfix takes the next line", {QStringLiteral("Final-Recipient: rfc822; a@b.example"), QStringLiteral("Diagnostic-Code: X-Postfix;"),
                                          QStringLiteral("   552 too big")},
       552, QStringLiteral("a@b.example")},
      {"a diagnostic without semicolon is skipped",
       {QStringLiteral("Final-Recipient: rfc822; a@b.example"), QStringLiteral("Diagnostic-Code: 550 bad")}, 500, QStringLiteral("a@b.example")},
      {"no recipient: no status", {QStringLiteral("Final-Recipient: rfc822; nobody"), QStringLiteral("Diagnostic-Code: smtp; user unknown")}, -1,
       QString()},
      {"a number but no recipient", {QStringLiteral("Diagnostic-Code: smtp; 550 x")}, 550, QString()},
  };
  for (const Row& r : rows) {
    TErrorMailReport report;
    report.ReadLines(r.lines);
    EXPECT_EQ(report.StatusCode, r.status) << r.name;
    EXPECT_EQ(report.FinalRecipient, r.recipient) << r.name;
  }
  // A report file as a mail program saves it.
  vesmar::test::TempFolder tmp;
  vesmar::test::WriteBytes(tmp.File(QStringLiteral("ATT00001.dat")),
                           "Reporting-MTA: dns; mx\r\n\r\nFinal-Recipient: rfc822; <X@Y.example>\r\nDiagnostic-Code: smtp; 553 no\r\n");
  TErrorMailReport file;
  file.LoadFromFile(tmp.File(QStringLiteral("ATT00001.dat")));
  EXPECT_EQ(file.FinalRecipient, QStringLiteral("x@y.example"));
  EXPECT_EQ(file.StatusCode, 553);
  EXPECT_THROW(file.LoadFromFile(tmp.File(QStringLiteral("missing.dat"))), Exception);
  TErrorMailReport postfix;
  // The x-postfix form runs on to the next line. Both pieces are trimmed and joined without a
  // blank, host said: and 550 No Such User, and the text keeps its capitals, unlike the recipient.
  postfix.ReadLines({QStringLiteral("Diagnostic-Code: x-postfix; host said:"), QStringLiteral("  550 No Such User")});
  EXPECT_EQ(postfix.DiagnosticCode, QStringLiteral("host said:550 No Such User"));
}

TEST(MailUtilsRecognise, EachFormOfReport) {
  const QByteArray daemon = "Mail Delivery System <MAILER-DAEMON@mx.example>";
  // A bounce as plain text, with the copy of the returned mail below the marker line. The field
  // names of the copy are in small letters here and another row writes To:, so the search has to
  // ignore case. The address is taken out of the angle brackets after the display name and keeps
  // its capitals.
  const QByteArray qmail =
      "Hi. This is the qmail-send program at mx.example.\r\nI'm afraid I wasn't able to deliver your message.\r\n\r\n"
      "<Taro@Mail.Example>:\r\nSorry, no mailbox here by that name.\r\n\r\n--- Below this line is a copy of the message.\r\n\r\n"
      "Return-Path: <shop@salon.example>\r\nfrom: shop@salon.example\r\nto: Taro Yamada <Taro@Mail.Example>\r\nsubject: x\r\n";
  struct Row {
    const char* name;
    QByteArray message;
    QString address;
  } rows[] = {
      {"dsn 550", MuDsn(daemon, "rfc822; <Capital@Host.Example>", "smtp; 550 5.1.1 user unknown"),
       QStringLiteral("capital@host.example")},
      {"dsn without a number", MuDsn(daemon, "rfc822; a@b.example", "smtp; user unknown"), QStringLiteral("a@b.example")},
      {"dsn 450: the body's reason form", MuDsn(daemon, "rfc822; a@b.example", "smtp; 450 4.2.2 full", "<Full@B.Example>\r\nReason: mailbox full\r\n"),
       QStringLiteral("Full@B.Example")},
      {"dsn 450 without a body form", MuDsn(daemon, "rfc822; a@b.example", "smtp; 450 4.2.2 full"), QStringLiteral("(none)")},
      {"dsn without recipient: the body", MuDsn(daemon, "rfc822; nobody", "smtp; 550 x", "x@y.example\r\nReason: 550\r\n"),
       QStringLiteral("x@y.example")},
      {"mailer in any case", MuDsn("mailer-daemon@mx.example", "rfc822; a@b.example", "smtp; 550 x"), QStringLiteral("a@b.example")},
      {"postmaster", MuDsn("PostMaster@mx.example", "rfc822; a@b.example", "smtp; 550 x"), QStringLiteral("a@b.example")},
      {"an ordinary sender", MuDsn("friend@mail.example", "rfc822; a@b.example", "smtp; 550 x"), QStringLiteral("(none)")},
      {"qmail: to: after the marker", MuPlain("MAILER-DAEMON@mx.example", qmail), QStringLiteral("Taro@Mail.Example")},
      {"qmail without a to line: the reason form", MuPlain("MAILER-DAEMON@mx.example", "qmail-send\r\nBelow this line is a copy\r\nx\r\n"),
       QStringLiteral("(none)")},
      {"reason line first", MuPlain("MAILER-DAEMON@mx.example", "Reason: 550 <a@b.example> unknown\r\nx@y.example\r\nReason: again\r\n"),
       QStringLiteral("(none)")},
      {"a mailer's empty mail", MuPlain("MAILER-DAEMON@mx.example", ""), QStringLiteral("(none)")},
      {"qmail: a To: line before the marker is not the copy",
       MuPlain("MAILER-DAEMON@mx.example", "qmail-send\r\nTo: early@x.example\r\n--- Below this line is a copy\r\nTo: right@x.example\r\n"),
       QStringLiteral("right@x.example")},
      {"reason: the line before", MuPlain("MAILER-DAEMON@mx.example", "failed:\r\n  <a@b.example>\r\n  Reason: unknown\r\n"),
       QStringLiteral("a@b.example")},
      {"reason: in the line itself", MuPlain("MAILER-DAEMON@mx.example", "failed:\r\nReason: <a@b.example> unknown\r\n"),
       QStringLiteral("a@b.example")},
      {"reason without any address", MuPlain("MAILER-DAEMON@mx.example", "failed:\r\nReason: user unknown\r\n"), QStringLiteral("(none)")},
      {"a .dat attachment stands for the report",
       "From: MAILER-DAEMON@mx.example\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nsee file\r\n"
       "--b\r\nContent-Type: application/octet-stream; name=\"ATT00001.dat\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           QByteArray("Final-Recipient: rfc822; d@e.example\r\nDiagnostic-Code: smtp; 554 denied\r\n").toBase64() + "\r\n--b--\r\n",
       QStringLiteral("d@e.example")},
  };
  // In the reason form the address stands in the line before the first Reason: line or in that
  // line itself. A Reason: in the very first line has no line before it and ends the search: the
  // row "reason line first" gives (none) although a second Reason: follows an address.
  for (const Row& r : rows) EXPECT_EQ(MuAddressOf(r.message), r.address) << r.name;
  auto p = MailParamOfMessage(MuDsn(daemon, "rfc822; a@b.example", "smtp; 550 x"));
  EXPECT_EQ(p->Sender, QStringLiteral("MAILER-DAEMON@mx.example"));
  EXPECT_EQ(p->Subject, QStringLiteral("Undelivered Mail Returned to Sender"));
  // Parsing only fills in the sender, the subject and the text lines. The kind is still 0 at this
  // point and becomes 2 when Recognise accepts the report, so Recognise has to run before the kind
  // is used.
  EXPECT_EQ(p->ErrorKind, 0);
  ASSERT_TRUE(p->Recognise());
  EXPECT_EQ(p->ErrorKind, 2);
  EXPECT_EQ(p->Lines.first(), QStringLiteral("This is the mail system at host mx.example."));
}

TEST(MailUtilsList, OneEntryPerAddressWhateverItsCase) {
  TMailParamList list;
  const QByteArray daemon = "MAILER-DAEMON@mx.example";
  // AddIfReport answers true only when the mail was added. The false answers below have two
  // causes: an address already listed, even with another diagnostic or in other capitals, and a
  // mail that is no report at all.
  EXPECT_TRUE(list.AddIfReport(MailParamOfMessage(MuDsn(daemon, "rfc822; Hanako@Mail.Example", "smtp; 550 x"))));
  EXPECT_FALSE(list.AddIfReport(MailParamOfMessage(MuDsn(daemon, "rfc822; hanako@mail.example", "smtp; 551 y"))));
  EXPECT_FALSE(list.AddIfReport(MailParamOfMessage(MuPlain("friend@mail.example", "hello"))));
  // The qmail form keeps the case it found; the list still finds it without regard to case.
  EXPECT_TRUE(list.AddIfReport(MailParamOfMessage(
      MuPlain(daemon, "qmail-send\r\n--- Below this line is a copy of the message.\r\nTo: Taro@Mail.Example\r\n"))));
  EXPECT_FALSE(list.AddIfReport(MailParamOfMessage(MuDsn(daemon, "rfc822; taro@mail.example", "smtp; 550 x"))));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindByAddress(QStringLiteral("TARO@mail.example")), list.GetItem(1));
  EXPECT_EQ(list.FindByAddress(QStringLiteral("someone@else.example")), nullptr);
}

// Five mails give two entries. Mail 1 is taken, mail 2 has an ordinary sender although its text
// holds a Final-Recipient line, mail 3 repeats the first address in other capitals, mail 4 has the
// temporary status 421 and no reason form in its text, and mail 5 comes from postmaster, which
// counts as a mail server's sender.
TEST(MailUtilsMailbox, ReadsEveryReportOfTheMailboxAndDeletesNothing) {
  Pop3Peer peer(QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-5"));
  ASSERT_GT(peer.Port(), 0) << peer.Log().toStdString();
  peer.AddMessage(MuDsn("MAILER-DAEMON@mx.example", "rfc822; <Gone@Mail.Example>", "smtp; 550 5.1.1 unknown"));
  peer.AddMessage(MuPlain("friend@mail.example", "Final-Recipient: rfc822; keep@mail.example\r\n"));
  peer.AddMessage(MuDsn("MAILER-DAEMON@mx.example", "rfc822; gone@mail.example", "smtp; 550 again"));
  peer.AddMessage(MuDsn("MAILER-DAEMON@mx.example", "rfc822; later@mail.example", "smtp; 421 try later"));
  peer.AddMessage(MuDsn("postmaster@mx.example", "rfc822; other@mail.example", "smtp; 553 x"));
  TPop3Account account;
  account.Host = QStringLiteral("127.0.0.1");
  account.Port = peer.Port();
  account.UserName = QStringLiteral("shop@salon.example");
  account.Password = QStringLiteral("pop-pw-5");
  TMailParamList list;
  EXPECT_EQ(list.ReadErrorMails(account), 2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0)->ErrorAddress, QStringLiteral("gone@mail.example"));
  EXPECT_EQ(list.GetItem(1)->ErrorAddress, QStringLiteral("other@mail.example"));
  // All five are still on the server, the two reports taken included: reading leaves the mailbox
  // as it was.
  EXPECT_EQ(peer.MessageCount(), 5);
  // A second read starts afresh.
  EXPECT_EQ(list.ReadErrorMails(account), 2);
  EXPECT_EQ(list.Count(), 2);
  // A refused login is an error, never "no reports".
  account.Password = QStringLiteral("wrong");
  EXPECT_THROW(list.ReadErrorMails(account), ENetError);
}

TEST(MailUtilsSettings, TheMailboxOfTheSendMailSection) {
  struct Row {
    const char* name;
    // The stored port. 0 stands for not set and takes the usual port, 110 plain or 995 with TLS. A
    // stored 110 together with TLS also becomes 995, while a port such as 1995 or 2110 is kept.
    int port;
    bool ssl;
    int expectedPort;
  } rows[] = {
      {"plain default", 110, false, 110},
      {"tls on the stored plain port", 110, true, 995},
      {"tls on a port of its own", 1995, true, 1995},
      {"no port", 0, false, 110},
      {"no port, tls", 0, true, 995},
      {"plain on another port", 2110, false, 2110},
  };
  for (const Row& r : rows) {
    TSendMailEnv env;
    env.PopServer = QStringLiteral(" pop.salon.example ");
    env.PopUserName = QStringLiteral("shop");
    env.PopPassword = QStringLiteral("pw");
    env.PopPortNo = r.port;
    env.PopUseSSL = r.ssl;
    const TPop3Account a = MailPop3Account(env);
    EXPECT_EQ(a.Port, r.expectedPort) << r.name;
    // PopUseSSL means TLS from the first byte, so it sets ImplicitTls. UseTls stays false even in
    // the rows with TLS.
    EXPECT_EQ(a.ImplicitTls, r.ssl) << r.name;
    EXPECT_FALSE(a.UseTls) << r.name;
    EXPECT_EQ(a.Host, QStringLiteral("pop.salon.example")) << r.name;
    EXPECT_EQ(a.Password, QStringLiteral("pw")) << r.name;
  }
  EXPECT_FALSE(MapiAvailable);
  MapiLogonLogoff();  // does nothing, raises nothing
}
