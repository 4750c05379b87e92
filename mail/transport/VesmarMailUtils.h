#pragma once
// The bounce reader: picks the delivery-failure reports out of the shop's mailbox and finds
// the address whose delivery failed in each, for the mail-address check of the customer
// administration (TMailAddressCheckWizard::OnCollectBounces, filled at start).
//
// There is no Simple MAPI here and no default mail program to ask: MapiAvailable is false
// and MapiLogonLogoff does nothing. ReadErrorMails reads the POP3 mailbox of [SendMail]
// (PopServer, PopPortNo, PopUserName, PopPassword; PopUseSSL for TLS from the first byte on
// port 995) and deletes nothing. A delivery-status part (message/delivery-status, RFC 3464)
// or an attachment named "*.dat" of a message stands for the report file a mail program
// saves.
//
// Recognition: the sender must be a mailer (MAILER-DAEMON, POSTMASTER, MAIL ADMINISTRATOR
// in any case); then the reports (Final-Recipient with a status of 500 or more, or no
// number at all), then the qmail body form (the "To:" line of the copied header) and the
// "Reason:" form (the address on the line before, or in the reason line itself). Only a
// text that holds "@" is taken as an address, and of the qmail form only the address part,
// so that every entry is an address a customer's can be compared with. An address is
// listed once, whatever its letter case.

#include "platform/net/Pop3Client.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TSendMailEnv;

// The POP3 account of the shop's mailbox as [SendMail] gives it.
TPop3Account MailPop3Account(const TSendMailEnv& env);

// The time-outs of every mail connection: 10 s to connect, 30 s for each answer of the
// server (and for a transfer that has stalled), no limit on a whole transfer, so a large
// mail on a slow line still gets through while a server that stops answering is given up
// after one wait. The tests shorten them.
TNetTimeouts MailTimeouts();
void SetMailTimeouts(const TNetTimeouts& timeouts);

// What the staff are told when a mail server cannot be used: the cause in Japanese (server
// not reached, user name or password refused, certificate refused, connection cut, no
// answer) and what to do, naming the tab of the mail settings where the value is set.
// libcurl's own text never
// reaches the staff: RaiseMailServerError writes it to the error log and raises ENetError
// with the staff's text (the same libcurl code).
enum class TMailServerKind { Smtp, Pop3 };
QString MailServerErrorText(int curlCode, TMailServerKind kind, const QString& host);
[[noreturn]] void RaiseMailServerError(const ENetError& error, TMailServerKind kind, const QString& host);

struct TMailParam {
  QString Subject;
  QString Sender;        // the sender's address
  QString ReceivedDate;  // the Date header as written
  QStringList Lines;     // the text of the body, one entry per line
  QString MessageID;
  int ErrorKind = 0;     // 2 when recognised as a delivery-failure report
  QString ErrorAddress;  // the failed address; empty until recognised
  QStringList Attachments;          // names of the attached files
  std::vector<QStringList> Reports;  // the lines of each delivery-status part, in order

  // Fills ErrorKind and ErrorAddress when the message is a report; true when it is.
  bool Recognise();
};

// The machine-readable part of a report.
struct TErrorMailReport {
  int StatusCode = -1;
  QString DiagnosticCode;
  QString FinalRecipient;

  void ReadLines(const QStringList& lines);
  // Raises Exception when the file cannot be read.
  void LoadFromFile(const QString& path);
};

class TMailParamList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TMailParam* GetItem(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  // The first entry whose ErrorAddress is the address (case-insensitive), or null.
  TMailParam* FindByAddress(const QString& address) const;
  void Clear() { FItems.clear(); }
  // Adds the message when it is a report for an address not listed yet; true when added.
  bool AddIfReport(std::unique_ptr<TMailParam> message);

  // Empties the list and reads the mailbox of the settings' [SendMail] (nothing deleted);
  // the number of reports added. Raises ENetError when the mailbox cannot be read. A message
  // that does not arrive whole (cut or failed transfer) is not read and is counted in
  // IncompleteCount; the next reading takes it again.
  int ReadErrorMails();
  // The same on a given account (what ReadErrorMails does with the settings' one).
  int ReadErrorMails(const TPop3Account& account);
  int IncompleteCount() const { return FIncomplete; }

 private:
  std::vector<std::unique_ptr<TMailParam>> FItems;
  int FIncomplete = 0;
};

// A message of the mailbox as the reader sees it.
std::unique_ptr<TMailParam> MailParamOfMessage(const QByteArray& raw);

// The failed addresses of the reports in the shop's mailbox, in lower case (the hook of the
// mail-address check). Messages that did not arrive whole are told to the staff once, in
// one warning that says what to do; the reports read are given all the same.
QStringList CollectBouncedAddresses();

// No Simple MAPI on this platform.
extern const bool MapiAvailable;
void MapiLogonLogoff();
