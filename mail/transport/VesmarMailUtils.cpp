#include "mail/transport/VesmarMailUtils.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/net/MimeMessage.h"
#include "ui/controls/VesmarDialogs.h"

#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>

const bool MapiAvailable = false;

void MapiLogonLogoff() {}

namespace {

const char* const MailUtilsMailers[] = {"MAILER-DAEMON", "MAILERDAEMON", "POSTMASTER", "MAIL ADMINISTRATOR",
                                        "MAILADMINISTRATOR"};

QString MailUtilsStripBrackets(QString text) {
  if (text.startsWith(u'<')) text.remove(0, 1);
  if (text.endsWith(u'>')) text.chop(1);
  return text;
}

bool MailUtilsPositiveNumber(const QString& piece, int& value) {
  static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
  if (!digits.match(piece).hasMatch()) return false;
  bool ok = false;
  value = piece.toInt(&ok);
  return ok && value > 0;
}

}  // namespace

namespace {

TNetTimeouts& MailUtilsTimeouts() {
  static TNetTimeouts timeouts{10000, 0, 30};
  return timeouts;
}

}  // namespace

TNetTimeouts MailTimeouts() { return MailUtilsTimeouts(); }

void SetMailTimeouts(const TNetTimeouts& timeouts) { MailUtilsTimeouts() = timeouts; }

QString MailServerErrorText(int curlCode, TMailServerKind kind, const QString& host) {
  const bool smtp = kind == TMailServerKind::Smtp;
  const QString server = (smtp ? QStringLiteral("送信メールサーバ") : QStringLiteral("受信メールサーバ")) +
                         (host.isEmpty() ? QString() : QStringLiteral("（%1）").arg(host));
  const QString tab = QStringLiteral("「メール環境設定」の「接続」タブ");
  switch (curlCode) {
    case CURLE_LOGIN_DENIED:
      return QStringLiteral("%1にユーザー名またはパスワードを拒否されました。\r\n%2で、%3のユーザー名とパスワードを確かめてください。")
          .arg(server, tab, smtp ? QStringLiteral("送信メールサーバ") : QStringLiteral("受信メールサーバ"));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_USE_SSL_FAILED:
      return QStringLiteral("%1の証明書を確認できなかったため、接続しませんでした。\r\n%2で、サーバ名（証明書の名前と同じもの）、"
                            "ポート番号と「SSL接続」を確かめてください。")
          .arg(server, tab);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return QStringLiteral("%1との接続が途中で切れました。\r\nしばらくしてから、もう一度やり直してください。続くときはネットワークの接続と%2の設定を確かめてください。")
          .arg(server, tab);
    case CURLE_OPERATION_TIMEDOUT:
      return QStringLiteral("%1が応答しません。\r\nしばらくしてから、もう一度やり直してください。続くときは%2でサーバ名とポート番号を確かめてください。")
          .arg(server, tab);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT:
      return QStringLiteral("%1に接続できませんでした。\r\n%2で、サーバ名とポート番号を確かめてください。ネットワークにつながっているかも確かめてください。")
          .arg(server, tab);
    default:
      return QStringLiteral("%1との通信に失敗しました。\r\n%2の設定を確かめて、もう一度やり直してください。").arg(server, tab);
  }
}

void RaiseMailServerError(const ENetError& error, TMailServerKind kind, const QString& host) {
  AddErrorLogLine(QStringLiteral(" [Mail] ") +
                  (kind == TMailServerKind::Smtp ? QStringLiteral("送信メールサーバ") : QStringLiteral("受信メールサーバ")) +
                  QStringLiteral(" (curl %1): ").arg(error.CurlCode) + error.Message());
  throw ENetError(MailServerErrorText(error.CurlCode, kind, host), error.CurlCode);
}

TPop3Account MailPop3Account(const TSendMailEnv& env) {
  TPop3Account account;
  account.Host = env.PopServer.trimmed();
  account.UserName = env.PopUserName;
  account.Password = env.PopPassword;
  account.ImplicitTls = env.PopUseSSL;
  // The stored port is the plain one (110) until the settings give another: with TLS the
  // mailbox is reached on POP3S's own port.
  int port = env.PopPortNo;
  if (port <= 0 || (env.PopUseSSL && port == 110)) port = env.PopUseSSL ? 995 : 110;
  account.Port = port;
  return account;
}

void TErrorMailReport::ReadLines(const QStringList& lines) {
  FinalRecipient.clear();
  DiagnosticCode.clear();
  StatusCode = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed().toLower();
    if (line.startsWith(QStringLiteral("final-recipient:"))) {
      const QString rest = line.mid(16).trimmed();
      const qsizetype semi = rest.indexOf(u';');
      if (semi >= 0) {
        const QString after = rest.mid(semi + 1).trimmed(), before = rest.left(semi).trimmed();
        if (after.contains(u'@')) FinalRecipient = after;
        else if (before.contains(u'@')) FinalRecipient = before;
      } else if (rest.contains(u'@')) {
        FinalRecipient = rest;
      }
      if (FinalRecipient.size() > 3) FinalRecipient = MailUtilsStripBrackets(FinalRecipient);
    } else if (line.startsWith(QStringLiteral("diagnostic-code:"))) {
      const QString rest = line.mid(16).trimmed();
      const qsizetype semi = rest.indexOf(u';');
      if (semi < 0) continue;
      const QString type = rest.left(semi).trimmed();
      QString text = rest.mid(semi + 1).trimmed();
      if (type.compare(QStringLiteral("x-postfix"), Qt::CaseInsensitive) == 0 && i + 1 < lines.size())
        text += lines[i + 1].trimmed();
      for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts)) {
        int value = 0;
        if (MailUtilsPositiveNumber(piece, value)) {
          StatusCode = value;
          break;
        }
      }
      DiagnosticCode = text;
    }
  }
  if (!FinalRecipient.isEmpty() && StatusCode <= 0) StatusCode = 500;
}

void TErrorMailReport::LoadFromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("エラーメールの報告 %1 を読み込めませんでした。").arg(path));
  ReadLines(MailTextLines(DecodeMailText(f.readAll(), {})));
}

bool TMailParam::Recognise() {
  const QString sender = Sender.toUpper();
  bool mailer = false;
  for (const char* name : MailUtilsMailers) mailer = mailer || sender.contains(QString::fromLatin1(name));
  if (!mailer) return false;
  auto found = [this](const QString& address) {
    ErrorKind = 2;
    ErrorAddress = address;
    return true;
  };
  // The reports first; one without a recipient names nobody, so the next one (or the body)
  // is read.
  for (const QStringList& lines : Reports) {
    TErrorMailReport report;
    report.ReadLines(lines);
    if (report.StatusCode >= 500 && report.FinalRecipient.contains(u'@')) return found(report.FinalRecipient);
  }
  if (Lines.isEmpty()) return false;
  if (Lines.first().contains(QStringLiteral("qmail"))) {
    qsizetype marker = -1;
    for (qsizetype i = 0; i < Lines.size() && marker < 0; ++i)
      if (Lines[i].trimmed().toUpper().contains(QStringLiteral("BELOW THIS LINE IS A COPY"))) marker = i;
    if (marker >= 0)
      for (qsizetype i = marker + 1; i < Lines.size(); ++i) {
        const QString t = Lines[i].trimmed();
        if (t.size() > 3 && t.startsWith(QStringLiteral("To:"), Qt::CaseInsensitive)) {
          // The address part: a display name or angle brackets around it would never match
          // a customer's address.
          const QStringList addresses = MailAddressesOf(t.mid(3).trimmed());
          if (!addresses.isEmpty() && addresses.first().contains(u'@')) return found(addresses.first());
          break;
        }
      }
  }
  // The reason form.
  qsizetype reason = -1;
  for (qsizetype i = 0; i < Lines.size() && reason < 0; ++i)
    if (Lines[i].trimmed().toUpper().contains(QStringLiteral("REASON:"))) reason = i;
  if (reason <= 0) return false;  // none, or the first line: nothing before it to read
  const QString before = Lines[reason - 1].trimmed();
  if (before.size() > 2 && before.contains(u'@')) return found(MailUtilsStripBrackets(before));
  for (const QString& piece : Lines[reason].trimmed().split(u' ', Qt::SkipEmptyParts))
    if (piece.contains(u'@')) {
      const QString address = MailUtilsStripBrackets(piece);
      if (!address.isEmpty()) return found(address);
    }
  return false;
}

TMailParam* TMailParamList::FindByAddress(const QString& address) const {
  for (const auto& item : FItems)
    if (item->ErrorAddress.compare(address, Qt::CaseInsensitive) == 0) return item.get();
  return nullptr;
}

bool TMailParamList::AddIfReport(std::unique_ptr<TMailParam> message) {
  if (!message || !message->Recognise() || FindByAddress(message->ErrorAddress)) return false;
  FItems.push_back(std::move(message));
  return true;
}

std::unique_ptr<TMailParam> MailParamOfMessage(const QByteArray& raw) {
  // A report file is small; larger attachments are read for their names only.
  const TMimeMessage m = TMimeMessage::Parse(raw, 1 << 20);
  auto p = std::make_unique<TMailParam>();
  p->Subject = m.Subject;
  p->Sender = m.FromAddress;
  p->ReceivedDate = QString::fromLatin1(m.Header("Date"));
  p->MessageID = m.MessageID;
  QString body;
  for (const TMimePart& part : m.Parts) {
    const bool dat = part.FileName.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive);
    if (part.ContentType == "message/delivery-status" || dat) p->Reports.push_back(MailTextLines(part.Text()));
    if (part.Attachment) p->Attachments << part.FileName;
    else if (part.IsText()) body += part.Text() + (part.Text().endsWith(u'\n') ? QString() : QStringLiteral("\n"));
  }
  p->Lines = MailTextLines(body);
  return p;
}

int TMailParamList::ReadErrorMails(const TPop3Account& account) {
  Clear();
  FIncomplete = 0;
  TPop3Client client;
  client.Account = account;
  client.Timeouts = MailTimeouts();
  try {
    client.Connect();
  } catch (const ENetError& e) {
    RaiseMailServerError(e, TMailServerKind::Pop3, account.Host);
  }
  int count = 0;
  try {
    for (const TPop3MessageInfo& info : client.List()) {
      QByteArray raw;
      try {
        // Only a whole message is read: a cut report may lack its status and be taken for
        // a failure it is not.
        raw = client.Retrieve(info.Number, info.Size);
      } catch (const ENetError& e) {
        AddErrorLogLine(QStringLiteral(" [Mail] エラーメールの読み取り: ") + e.Message());
        ++FIncomplete;
        continue;
      }
      if (AddIfReport(MailParamOfMessage(raw))) ++count;
    }
  } catch (...) {
    client.Quit();
    throw;
  }
  client.Quit();
  return count;
}

int TMailParamList::ReadErrorMails() {
  if (!Environment) return 0;
  return ReadErrorMails(MailPop3Account(Environment->SendMail));
}

QStringList CollectBouncedAddresses() {
  TMailParamList list;
  list.ReadErrorMails();
  if (list.IncompleteCount() > 0)
    ShowWarning(QStringLiteral("エラーメールのうち %1 通は途中までしか届かなかったため、読み取りませんでした。\r\n"
                               "しばらくしてから、もう一度確認してください。")
                    .arg(list.IncompleteCount()));
  QStringList addresses;
  for (int i = 0; i < list.Count(); ++i) addresses << list.GetItem(i)->ErrorAddress.toLower();
  return addresses;
}
