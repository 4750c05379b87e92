/*
 * Keeps a shop's mailbox in database tables and fills it from a POP3 server. A receive first reads
 * each message's header and works out a key, drops the messages whose key is already recorded,
 * then downloads, parses and stores the rest one by one. A key is recorded on this PC only once
 * its mail has been dealt with, so a failed mail comes round again. The received list and the
 * customer address map are loaded in DataModuleCreate, which has to run before a receive can
 * recognise known mails or senders. The remaining methods read and change the stored rows of the
 * current shop.
 */
#include "mail/transport/VesmarMailDm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "mail/transport/VesmarMailUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/net/MimeMessage.h"
#include "platform/net/Pop3Client.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <curl/curl.h>

namespace {

// Limits are counted in bytes of code page 932, where a kanji takes two, so a 100-byte column
// holds 50 of them and not 100.
QString MailDmCut(const QString& text, int bytes) { return Cp932LeftBytes(text, bytes); }

// The selected shop goes before the environment's, and 0 stands for neither. The mail and folder
// statements below filter or store by this number, so switching shops switches the mailbox.
int MailDmShopID() {
  if (CurrentShop) return CurrentShop->ID();
  return Environment ? Environment->ShopID : 0;
}

// IDs below 1 mean "no link" and become an empty QVariant, so the column holds no number that
// looks like a real ID.
QVariant MailDmIdOrNull(int id) { return id >= 1 ? QVariant(id) : QVariant(); }

QVariant MailDmTextOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// A received mail's key: what tells it apart from every other mail of the mailbox.
QString MailDmKey(const QString& uidl, const QString& messageID, const QByteArray& head, qint64 size) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  // Both parts are needed for the short form. With either one missing, the header and size have to
  // tell the mails apart.
  if (!uidl.isEmpty() && !messageID.isEmpty()) {
    // The line break keeps the two parts apart: "a" with "bc" and "ab" with "c" would otherwise
    // hash alike. The leading U or D does the same for the two forms of key.
    hash.addData("U\n" + uidl.toUtf8() + '\n' + messageID.toUtf8());
  } else {
    // A size LIST did not give goes in as -1. The key depends on this number, so it comes out the
    // same at the next receive only if the listed size is the same.
    hash.addData("D\n" + uidl.toUtf8() + '\n' + QByteArray::number(size) + '\n');
    hash.addData(head);
  }
  // A SHA-1 is 20 bytes, so 40 hex digits; with "key:" in front a key has 44 characters, the
  // length MailDmIsKey tests for.
  return QStringLiteral("key:") + QString::fromLatin1(hash.result().toHex());
}

// Tells the keys in the received list from earlier IDs. Upper-case hex is refused, which is why
// LoadReceivedList lowers each line before it asks.
bool MailDmIsKey(const QString& id) {
  if (id.size() != 44 || !id.startsWith(QLatin1String("key:"))) return false;
  for (int i = 4; i < id.size(); ++i)
    if (!QChar(id[i]).isDigit() && (id[i] < u'a' || id[i] > u'f')) return false;
  return true;
}

// The order here is the order in which StoreReceivedMail and AddSentMail bind their 19 values. A
// column added, removed or moved here needs the same change in both value lists, or values land in
// the wrong columns.
const char* const MailDmColumns[] = {"ShopID",      "MessageID",   "From",     "To",        "CustomerShopID",
                                     "CustomerID",  "CustomerName", "CustomerKey", "Status", "ReplyStatus",
                                     "Priority",    "FolderID",    "ReceiveTime", "ContentType", "Subject",
                                     "Body",        "Header",      "AttachFiles", "ReferenceID"};

QString MailDmInsert(TDbSession& session) {
  QStringList names, marks;
  for (const char* c : MailDmColumns) {
    // Quoting is required, not cosmetic: From is a reserved word in SQL.
    names << TDbSession::QuoteIdent(QString::fromLatin1(c));
    marks << QStringLiteral("?");
  }
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(session.TableIdent(QStringLiteral("Mail_Box")), names.join(u','), marks.join(u','));
}

}  // namespace

// The customer object exists from the start, so code that fills in a link can use it without
// creating one. ID 0 marks it as unlinked.
TMail::TMail() : Customer(TCustomer::New()) { Customer->SetID(0); }

// Defined here and not in the header, because the unique_ptr needs the complete TCustomer to
// delete it and the header only declares that class.
TMail::~TMail() = default;

// The list takes ownership. The returned pointer survives later additions, since the vector moves
// the unique_ptrs and not the mails, but it dies with Delete or Clear.
TMail* TMailList::Add(std::unique_ptr<TMail> mail) {
  FItems.push_back(std::move(mail));
  return FItems.back().get();
}

// Compares addresses, not contents: a second TMail with the same MessageID is not found and gives
// -1.
int TMailList::IndexOf(const TMail* mail) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == mail) return static_cast<int>(i);
  return -1;
}

void TMailList::Sort(const std::function<int(const TMail*, const TMail*)>& compare) {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [&compare](const std::unique_ptr<TMail>& a, const std::unique_ptr<TMail>& b) {
                     // Only a negative result puts a before b. compare must change its sign when
                     // its arguments are swapped, since an inconsistent order is undefined
                     // behaviour in std::stable_sort.
                     return compare(a.get(), b.get()) < 0;
                   });
}

void TMailFolderList::Remove(const TMailFolder* folder) {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [folder](const auto& f) { return f.get() == folder; });
  // Erasing frees the folder, so the pointer passed in must not be used afterwards.
  if (it != FItems.end()) FItems.erase(it);
}

// Stores a copy; later changes have to go through the returned pointer to reach the list.
TMailFolder* TMailFolderList::Add(const TMailFolder& folder) {
  FItems.push_back(std::make_unique<TMailFolder>(folder));
  return FItems.back().get();
}

// An exact, case-sensitive match, and the first one wins. The result is still owned by the list.
TMailFolder* TMailFolderList::FindByID(const QString& folderID) const {
  for (const auto& f : FItems)
    if (f->FolderID == folderID) return f.get();
  return nullptr;
}

// Gives null until the list has been filled, for example by LoadFolders, which adds the dust
// folder itself.
TMailFolder* TMailFolderList::FindDust() const { return FindByID(TDModuleMail::GetDustFolderID()); }

TDModuleMail* GetDModuleMail() { return GetDataModuleInstance<TDModuleMail>(); }

TDModuleMail::TDModuleMail() = default;

// Rewrites the list in sorted order at shutdown. Everything is caught because an exception that
// leaves a destructor ends the program.
TDModuleMail::~TDModuleMail() {
  try {
    SaveReceivedList();
  } catch (...) {
  }
}

// The address map is built only here, so a customer address changed later is matched from the next
// creation of the module on.
void TDModuleMail::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  LoadReceivedList();
  LoadCustomerMails();
}

void TDModuleMail::LogMailError(const QString& operation, const std::exception& error) const {
  AddErrorLogLine(QStringLiteral(" [Mail] ") + operation + QStringLiteral(": ") + ErrorLogText(error));
}

// ---------------------------------------------------------------- the received list

QString TDModuleMail::ReceivedListFile() const {
  // The installation's list, beside its main INI file (never beside the program).
  return (Environment ? IncludeTrailingPathDelimiter(Environment->InstallationDir) : QString()) +
         QStringLiteral("mail_received.log");
}

void TDModuleMail::LoadReceivedList() {
  FReceived.clear();
  FLegacy.clear();
  QFile f(ReceivedListFile());
  // No file yet means nothing received so far: both sets stay empty and that is no error.
  if (!f.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    // Trimming removes the carriage return that the split at the line feed leaves behind. Lower
    // case is what MailDmIsKey expects and what IsReceived looks up.
    const QString id = QString::fromUtf8(raw).trimmed().toLower();
    if (id.isEmpty()) continue;
    (MailDmIsKey(id) ? FReceived : FLegacy).insert(id);
  }
}

void TDModuleMail::SaveReceivedList() const {
  const QStringList ids = ReceivedIDs();
  QFile f(ReceivedListFile());
  // Truncating also drops the earlier IDs that mails have taken over since loading; AddReceived
  // only appends and leaves their lines in the file.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  for (const QString& id : ids) f.write(id.toUtf8() + "\r\n");
}

void TDModuleMail::AddReceived(const QString& key) {
  // A key already known is not appended again, so the file does not grow with repeated calls.
  if (FReceived.contains(key)) return;
  // Remembered before the file is written: if the file cannot be opened, the key still counts in
  // this run and SaveReceivedList tries to write it at the end.
  FReceived.insert(key);
  // At once, so that a program that ends badly keeps what it stored.
  QFile f(ReceivedListFile());
  if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(key.toUtf8() + "\r\n");
}

// Not a pure test, as it may use up an earlier ID, append a key and update a row. If two mails on
// the server both fit one earlier ID, the first removes it from FLegacy and counts as received;
// the second finds it gone and is new.
bool TDModuleMail::IsReceived(const TNewMail& mail) {
  if (FReceived.contains(mail.Key)) return true;
  // An earlier version's ID stands for the first mail of the server it fits: that mail takes
  // it over, and a later mail of the same ID is a mail of its own.
  if (!FLegacy.remove(mail.LegacyID.toLower())) return false;
  AddReceived(mail.Key);
  ClaimEarlierRow(mail);  // the row that version stored is this mail's
  return true;
}

// The empty ReferenceID in the condition is what makes a row claimable once only: after the update
// it holds a key and no longer matches. The MessageID is compared with its case kept, unlike the
// lower-case IDs in FLegacy.
bool TDModuleMail::ClaimEarlierRow(const TNewMail& mail) {
  try {
    auto session = Session();
    return session->ExecNative(QStringLiteral("UPDATE %1 SET \"ReferenceID\" = ? WHERE \"ShopID\" = ? AND \"MessageID\" = ? "
                                              "AND (\"ReferenceID\" IS NULL OR \"ReferenceID\" = '')")
                                   .arg(session->TableIdent(QStringLiteral("Mail_Box"))),
                               {mail.Key, MailDmShopID(), mail.LegacyID}) > 0;
  } catch (const std::exception& e) {
    LogMailError(QStringLiteral("受信済みのメールの確認"), e);
    return false;
  }
}

// Looks for a row under the key first and only then tries to claim one stored under the old ID, so
// a mail that already has its row never takes a second.
bool TDModuleMail::StoredForTheShop(const TNewMail& mail) {
  try {
    auto session = Session();
    if (session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"ShopID\" = ? AND \"ReferenceID\" = ?")
                                 .arg(session->TableIdent(QStringLiteral("Mail_Box"))),
                             {MailDmShopID(), mail.Key})
            .toInt() > 0)
      return true;
  } catch (const std::exception& e) {
    LogMailError(QStringLiteral("受信済みのメールの確認"), e);
    // With the database failing, the mail counts as not stored and goes on to the download.
    // StoreReceivedMail repeats the checks, and if it fails as well the key stays unrecorded.
    return false;
  }
  return ClaimEarlierRow(mail);
}

QStringList TDModuleMail::ReceivedIDs() const {
  QStringList ids(FReceived.begin(), FReceived.end());
  ids += QStringList(FLegacy.begin(), FLegacy.end());
  // QSet has no defined order; sorting gives the same file for the same contents.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// ---------------------------------------------------------------- the customer map

void TDModuleMail::LoadCustomerMails() {
  FCustomerMails.clear();
  try {
    auto session = Session();
    // Without a customer table the map stays empty and nothing is logged; mails are then stored
    // without a customer.
    if (!session->TableExists(QStringLiteral("Customer"))) return;
    const auto rows = session->SelectRows(
        QStringLiteral("SELECT \"ShopID\", \"CustomerID\", \"FamilyName\", \"FirstName\", \"Email1\", \"Email2\" FROM %1")
            .arg(session->TableIdent(QStringLiteral("Customer"))));
    for (const auto& row : rows) {
      const TCustomerEntry entry{row[0].toInt(), row[1].toInt(), row[2].toString() + u' ' + row[3].toString()};
      // Columns 4 and 5 are Email1 and Email2. If row one has an address as its Email2 and row two
      // has it as its Email1, the customer of row one keeps it.
      for (int column : {4, 5}) {
        const QString address = row[static_cast<size_t>(column)].toString().trimmed().toLower();
        if (!address.isEmpty() && !FCustomerMails.contains(address)) FCustomerMails.insert(address, entry);
      }
    }
  } catch (const std::exception& e) {
    // A half-read map is thrown away, so senders are matched against the full set of customers or
    // none.
    FCustomerMails.clear();
    LogMailError(QStringLiteral("顧客のメールアドレスの読み込み"), e);
  }
}

// The three outputs are written only when the result is true. The address is trimmed and lowered
// just as the map's keys were.
bool TDModuleMail::FindCustomerByMail(const QString& address, int& shopID, QString& name, int& customerID) const {
  const auto it = FCustomerMails.constFind(address.trimmed().toLower());
  // An entry with a shop or customer number below 1 can be in the map, but it counts as not found.
  if (it == FCustomerMails.constEnd() || it->ShopID < 1 || it->CustomerID < 1) return false;
  shopID = it->ShopID;
  customerID = it->CustomerID;
  name = it->Name;
  return true;
}

// Changes the mail in memory only; UpdateMailCustomer writes the link to the row. Shop may end up
// null when ShopList does not know the number, and the result is still true.
bool TDModuleMail::MatchCustomer(TMail* mail) const {
  int shopID = 0, customerID = 0;
  QString name;
  if (!mail || !FindCustomerByMail(mail->From, shopID, name, customerID)) return false;
  mail->Customer->Shop = ShopList ? ShopList->FindByID(shopID) : nullptr;
  mail->Customer->SetID(customerID);
  mail->Customer->SetFullName(name);
  return true;
}

// ---------------------------------------------------------------- receiving

void TDModuleMail::ReceiveMails() {
  // Reset before connecting, so that after a failed connection the counts read 0 and not those of
  // the receive before.
  FLastStored = 0;
  FLastIncomplete = 0;
  FLastTooLarge = 0;
  TPop3Client client;
  client.Account = MailPop3Account(Environment ? Environment->SendMail : TSendMailEnv());
  client.Timeouts = MailTimeouts();
  // Every reply (a listing of a large mailbox too) stops at a bound, a mail at its own below.
  client.MaxReplyBytes = std::max(MaxMailBytes, TPop3Client::kPop3DefaultMaxReplyBytes);
  try {
    client.Connect();  // raises: nothing stored
  } catch (const ENetError& e) {
    RaiseMailServerError(e, TMailServerKind::Pop3, client.Account.Host);
  }
  // Fired only after a successful login, so a refused connection shows no start and no end. Once
  // the work below has begun, OnReceiveEnd runs whether it succeeds or raises.
  if (OnReceiveStart) OnReceiveStart();
  try {
    // Message numbers hold for one POP3 session only; an entry left from the last receive could
    // fetch a different mail.
    FNewMails.clear();
    CheckNewMails(client);
    if (!FNewMails.empty()) DownloadNewMails(client);
  } catch (const ENetError& e) {
    // The list or a header did not come (the connection ended, the server stopped answering):
    // what was stored stays, and the staff are told the cause.
    if (OnReceiveEnd) OnReceiveEnd();
    client.Quit();
    // Raised inside a handler, this does not reach the catch-all below, so OnReceiveEnd and Quit
    // are not run a second time.
    RaiseMailServerError(e, TMailServerKind::Pop3, client.Account.Host);
  } catch (...) {
    if (OnReceiveEnd) OnReceiveEnd();
    client.Quit();
    throw;
  }
  if (OnReceiveEnd) OnReceiveEnd();
  client.Quit();
  // The session is closed by now and the good mails are stored, so the exception below is a report
  // and not an abort. A mail whose row could not be written is not part of it; that one is only
  // logged.
  QStringList told;
  if (FLastIncomplete > 0)
    told << QStringLiteral("%1 通のメールは受信の途中で接続が切れたため、保存しませんでした。\r\n"
                           "メールはサーバーに残っています。次の受信でもう一度受け取ります。")
                .arg(FLastIncomplete);
  if (FLastTooLarge > 0)
    told << QStringLiteral("%1 通のメールは大きすぎる（%2 MB を超える）ため、受信しませんでした。\r\n"
                           "メールはサーバーに残っています。パソコンのメールソフトか Web メールで読んでください。")
                .arg(FLastTooLarge)
                .arg(MaxMailBytes / (1024 * 1024));
  if (!told.isEmpty()) throw EMailIncomplete(told.join(QStringLiteral("\r\n")), FLastIncomplete, FLastTooLarge);
}

// Runs over every message on the server at each receive, since a key cannot be formed without the
// header. What is left in FNewMails is the work list of DownloadNewMails.
void TDModuleMail::CheckNewMails(TPop3Client& client) {
  int count = 0;
  qint64 size = 0;
  client.Stat(count, size);
  // The sizes the mails must arrive with.
  QHash<int, qint64> sizes;
  for (const TPop3MessageInfo& info : client.List()) sizes.insert(info.Number, info.Size);
  QHash<int, QString> uids;
  try {
    for (const TPop3UniqueID& u : client.UniqueIDs()) uids.insert(u.Number, u.UID);
  } catch (const ENetError& e) {  // a server without UIDL
    // The receive goes on without unique IDs, and mails for which none was read get the digest
    // form of key. A failing STAT or LIST, in contrast, ends the receive.
    LogMailError(QStringLiteral("メールの識別子の取得"), e);
  }
  // A UIDL the server gives to more than one message tells none of them apart.
  QHash<QString, int> uidUses;
  for (const QString& uid : std::as_const(uids)) ++uidUses[uid];
  for (int number = 1; number <= count; ++number) {
    // TOP with 0 lines brings the header and no body, so known mails cost little.
    const QByteArray head = client.Top(number, 0);
    const TMimeMessage m = TMimeMessage::Parse(head);
    const QString uidl = uids.value(number);
    // With the list 1: a, 2: a, 3: b, the uses are a = 2 and b = 1. Mails 1 and 2 get an empty ID
    // here and so the digest form of key, while mail 3 keeps b.
    const QString distinctUidl = uidUses.value(uidl) == 1 ? uidl : QString();
    const qint64 size = sizes.value(number, -1);
    TNewMail mail;
    mail.Number = number;
    mail.Size = size;
    mail.MessageID = m.MessageID;
    mail.Key = MailDmKey(distinctUidl, m.MessageID, head, size);
    // As earlier versions knew it: the Message-ID cut to its column, else the server's unique
    // ID, else a digest of the header.
    QString legacy = m.MessageID;
    if (legacy.isEmpty())
      legacy = !uidl.isEmpty() ? QStringLiteral("UIDL_") + uidl
                               : QStringLiteral("HDR_") +
                                     QString::fromLatin1(QCryptographicHash::hash(m.RawHeader, QCryptographicHash::Sha1).toHex());
    // Cut the same way as the stored column, or a long ID would not equal its own row in
    // ClaimEarlierRow. It is built from the UIDL as the server gave it, shared or not.
    mail.LegacyID = MailDmCut(legacy, 100);
    if (!IsReceived(mail)) FNewMails.push_back(mail);
  }
}

void TDModuleMail::DownloadNewMails(TPop3Client& client) {
  // A mail stops at the bound as it arrives, whatever size the list gave for it (a server
  // may list a size below what it sends).
  client.MaxReplyBytes = MaxMailBytes;
  const int total = static_cast<int>(FNewMails.size());
  for (int i = 0; i < total; ++i) {
    const TNewMail& entry = FNewMails[static_cast<size_t>(i)];
    // Called before the mail is handled, counting from 1. Mails skipped further down count too, so
    // the last call has current equal to total.
    if (OnReceiveProgress) OnReceiveProgress(total, i + 1);
    // Lets windows repaint during a long receive while clicks and keys wait. A second receive
    // started from here would clear FNewMails, and entry refers into it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Stored by another PC of the shop (or by an earlier version): not fetched again.
    if (StoredForTheShop(entry)) {
      // Recorded on this PC too, so that the next receive drops the mail in CheckNewMails without
      // asking the database.
      AddReceived(entry.Key);
      continue;
    }
    // The default bound is 52,428,800 bytes, and a mail of exactly that size is still fetched. An
    // unlisted size of -1 passes as well; then only the bound on the arriving bytes applies.
    if (entry.Size > MaxMailBytes) {
      // Too large by its listed size: skipped, and recorded so that it is told this once.
      AddErrorLogLine(QStringLiteral(" [Mail] メール %1 は %2 バイトで、受信できる大きさ（%3 バイト）を超えています。")
                          .arg(entry.Number)
                          .arg(entry.Size)
                          .arg(MaxMailBytes));
      ++FLastTooLarge;
      // The key is recorded although no row exists: this PC will not fetch the mail again, even if
      // MaxMailBytes is raised later.
      AddReceived(entry.Key);
      continue;
    }
    QByteArray raw;
    try {
      raw = client.Retrieve(entry.Number, entry.Size);
    } catch (const ENetError& e) {
      LogMailError(QStringLiteral("メールの受信"), e);
      // Separates a mail that will be too large every time from a passing failure. Only the first
      // kind is recorded; recording the second would lose the mail for this PC.
      if (e.CurlCode == CURLE_FILESIZE_EXCEEDED) {
        // More came than a reply may bring: skipped, and recorded so that it is told this once.
        ++FLastTooLarge;
        AddReceived(entry.Key);
      } else {
        ++FLastIncomplete;  // not recorded: fetched again at the next receive
      }
      continue;
    }
    TMimeMessage message = TMimeMessage::Parse(raw, 0);
    // Lets go of the raw bytes before storing, so a large mail is not held both raw and parsed
    // during the database work.
    raw = QByteArray();
    // The order matters: with the key recorded first, a failed insert would leave a mail that is
    // neither stored nor fetched again.
    if (StoreReceivedMail(message, entry)) AddReceived(entry.Key);
  }
}

// True means that the shop has a row for the mail, whether inserted now, claimed or already there.
// False leaves the caller to try again at the next receive.
bool TDModuleMail::StoreReceivedMail(const TMimeMessage& m, const TNewMail& mail) {
  const int shopID = MailDmShopID();
  int customerShopID = 0, customerID = 0;
  QString customerName;
  const bool customer = FindCustomerByMail(m.FromAddress, customerShopID, customerName, customerID);
  QString body;
  QStringList attachments;
  // Text parts are joined in their order in the mail. Attachments leave only their names, and a
  // part that is neither is dropped.
  for (const TMimePart& part : m.Parts) {
    if (part.Attachment) attachments << part.FileName;
    else if (part.IsText()) body += part.Text();
  }
  // Gives the trailer a line of its own: a body "Hi" becomes "Hi", then "------", then the three
  // msg. lines. An empty body is stored as the trailer alone.
  if (!body.isEmpty() && !body.endsWith(u'\n')) body += QStringLiteral("\r\n");
  body += QStringLiteral("------\r\nmsg.CharSet = ") + QString::fromLatin1(m.Charset) +
          QStringLiteral("\r\nmsg.ContentTransferEncoding = ") + QString::fromLatin1(m.TransferEncoding) +
          QStringLiteral("\r\nmsg.ContentType = ") + QString::fromLatin1(m.ContentType) + QStringLiteral("\r\n");
  // Taken from the mail's Date header in local time, not from its arrival, so LoadMails sorts by
  // the sender's clock. The current time stands in when the header has no valid date.
  const TDateTime received = m.Date.isValid() ? FromQDateTime(m.Date.toLocalTime()) : Now();
  try {
    auto session = Session();
    // The checks, the claim and the insert share one transaction. StoredForTheShop asked the same
    // before the download, but another PC may have stored the mail in the meantime.
    TDbTransaction transaction(*session);
    const QString table = session->TableIdent(QStringLiteral("Mail_Box"));
    // A row another PC of the shop stored stays as the staff left it.
    if (session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"ShopID\" = ? AND \"ReferenceID\" = ?").arg(table),
                             {shopID, mail.Key})
            .toInt() > 0)
      return true;
    // So does a row an earlier version stored under the mail's old ID (the first mail of that
    // ID it met): this mail takes it over, and the next one of that ID is a mail of its own.
    if (session->ExecNative(QStringLiteral("UPDATE %1 SET \"ReferenceID\" = ? WHERE \"ShopID\" = ? AND \"MessageID\" = ? "
                                           "AND (\"ReferenceID\" IS NULL OR \"ReferenceID\" = '')")
                                .arg(table),
                            {mail.Key, shopID, mail.LegacyID}) > 0) {
      // A claimed row is complete, so nothing is inserted and FLastStored does not rise.
      transaction.Commit();
      return true;
    }
    // The row's ID: the Message-ID when it fits and no other mail holds it, else the key's.
    const QString keyID = QStringLiteral("MID_") + mail.Key.mid(4);
    QString messageID = keyID;
    // A Message-ID unchanged by the cut fits the column. Of two different mails with the same
    // Message-ID, the first stored holds it and the second goes in under its MID_ name.
    if (!mail.MessageID.isEmpty() && MailDmCut(mail.MessageID, 100) == mail.MessageID &&
        session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"ShopID\" = ? AND \"MessageID\" = ?").arg(table),
                             {shopID, mail.MessageID})
                .toInt() == 0)
      messageID = mail.MessageID;
    // The values follow MailDmColumns position by position. The three zeros are Status,
    // ReplyStatus and Priority, so a new mail starts as unread.
    session->ExecNative(MailDmInsert(*session),
                        {shopID, messageID, MailDmCut(m.FromAddress, 200), MailDmCut(m.ToAddresses.join(QStringLiteral(", ")), 200),
                         customer ? QVariant(customerShopID) : QVariant(), customer ? QVariant(customerID) : QVariant(),
                         customer ? QVariant(MailDmCut(customerName, 50)) : QVariant(),
                         customer ? QVariant(QStringLiteral("%1-%2").arg(customerShopID).arg(customerID)) : QVariant(), 0, 0,
                         0, GetReceiveFolderID(), received, MailDmCut(QString::fromLatin1(m.ContentType), 100),
                         MailDmCut(m.Subject, 200), body, DecodeMailText(m.RawHeader, {}),
                         MailDmTextOrNull(attachments.join(QStringLiteral("\r\n"))), mail.Key});
    transaction.Commit();
    ++FLastStored;
    return true;
  } catch (const std::exception& e) {
    LogMailError(QStringLiteral("受信したメールの保存"), e);
    return false;
  }
}

// ---------------------------------------------------------------- reading and updating

int TDModuleMail::LoadMails(const QString& folderID, TMailList* list) {
  if (!list) return 0;
  // Emptied before the query, whose exceptions are passed on to the caller; a failed load
  // therefore leaves an empty list and not the previous folder's mails.
  list->Clear();
  auto session = Session();
  // The row indexes below follow the order of this column list, so a new column belongs at its
  // end.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT \"MessageID\", \"From\", \"To\", \"Status\", \"FolderID\", \"ReceiveTime\", \"Subject\", "
                     "\"Body\", \"Header\", \"Priority\", \"ReplyStatus\", \"CustomerShopID\", \"CustomerID\", "
                     "\"CustomerName\" FROM %1 WHERE \"ShopID\" = ? AND \"FolderID\" = ? ORDER BY \"ReceiveTime\" DESC")
          .arg(session->TableIdent(QStringLiteral("Mail_Box"))),
      {MailDmShopID(), folderID});
  int unread = 0;
  for (const auto& row : rows) {
    auto mail = std::make_unique<TMail>();
    mail->MessageID = row[0].toString();
    mail->From = row[1].toString();
    mail->To = row[2].toString();
    mail->Status = row[3].toInt();
    mail->FolderID = row[4].toString();
    mail->ReceiveTime = row[5].toDouble();
    mail->Subject = row[6].toString();
    mail->Body = MailTextLines(row[7].toString());
    mail->Header = MailTextLines(row[8].toString());
    mail->Priority = row[9].toInt();
    mail->ReplyStatus = row[10].toInt();
    // Both numbers are needed for a link; otherwise the customer keeps the ID 0 that the
    // constructor gave it.
    if (row[11].toInt() >= 1 && row[12].toInt() >= 1) {
      mail->Customer->Shop = ShopList ? ShopList->FindByID(row[11].toInt()) : nullptr;
      mail->Customer->SetID(row[12].toInt());
      mail->Customer->SetFullName(row[13].toString());
    }
    if (mail->Status == 0) ++unread;
    list->Add(std::move(mail));
  }
  return unread;
}

void TDModuleMail::LoadFolders(TMailFolderList* list) {
  if (!list) return;
  list->Clear();
  // The fixed folders come from code and not from Mail_Folder, so they are in the list even when
  // the shop has no folder rows or the query raises.
  list->Add({QString(), QStringLiteral("受信トレイ"), GetReceiveFolderID(), true, 0});
  list->Add({QString(), QStringLiteral("削除済み"), GetDustFolderID(), true, 0});
  list->Add({QString(), QStringLiteral("送信済み"), GetSendedFolderID(), true, 0});
  auto session = Session();
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT \"FolderID\", \"Caption\", \"ParentID\", \"Level\" FROM %1 WHERE \"ShopID\" = ? ORDER BY \"Level\"")
          .arg(session->TableIdent(QStringLiteral("Mail_Folder"))),
      {MailDmShopID()});
  // The columns are reordered to the fields of TMailFolder: parent, caption, ID. Rows come by
  // level, so a folder of level 1 is in the list before one of level 2.
  for (const auto& row : rows) list->Add({row[2].toString(), row[1].toString(), row[0].toString(), false, row[3].toInt()});
}

int TDModuleMail::SaveFolder(const TMailFolder* folder) {
  if (!folder || folder->FolderID.isEmpty()) return -1;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    const QString table = session->TableIdent(QStringLiteral("Mail_Folder"));
    // Key and values are kept apart because the two statements want them in opposite order. For
    // shop 3 and folder F1, the UPDATE binds caption, parent, level, 3, F1 and the INSERT binds 3,
    // F1, caption, parent, level.
    const QVariantList key{MailDmShopID(), MailDmCut(folder->FolderID, 100)};
    const QVariantList values{MailDmCut(folder->Caption, 100), MailDmTextOrNull(MailDmCut(folder->ParentID, 100)), folder->Level};
    // Zero changed rows means that the folder is not stored yet, and only then is it inserted.
    if (session->ExecNative(QStringLiteral("UPDATE %1 SET \"Caption\" = ?, \"ParentID\" = ?, \"Level\" = ? "
                                           "WHERE \"ShopID\" = ? AND \"FolderID\" = ?")
                                .arg(table),
                            values + key) == 0)
      session->ExecNative(QStringLiteral("INSERT INTO %1 (\"ShopID\", \"FolderID\", \"Caption\", \"ParentID\", \"Level\") "
                                         "VALUES (?, ?, ?, ?, ?)")
                              .arg(table),
                          key + values);
    transaction.Commit();
    return 0;
  } catch (const std::exception& e) {
    LogMailError(QStringLiteral("フォルダの保存"), e);
    return -1;
  }
}

// Unlike SaveFolder, this lets database errors through to the caller.
void TDModuleMail::DeleteFolder(const TMailFolder* folder) {
  if (!folder) return;
  auto session = Session();
  // One transaction for both steps, so the folder's row does not go while its mails still point to
  // it.
  TDbTransaction transaction(*session);
  session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"FolderID\" = ?")
                          .arg(session->TableIdent(QStringLiteral("Mail_Folder"))),
                      {MailDmShopID(), folder->FolderID});
  session->ExecNative(QStringLiteral("UPDATE %1 SET \"FolderID\" = ? WHERE \"ShopID\" = ? AND \"FolderID\" = ?")
                          .arg(session->TableIdent(QStringLiteral("Mail_Box"))),
                      {GetDustFolderID(), MailDmShopID(), folder->FolderID});
  transaction.Commit();
}

namespace {

// Shared by the three single-mail updates. The placeholders in set must match values in order,
// since the shop and the MessageID are appended behind them. True means that the statement ran;
// the number of rows it matched is not looked at.
bool MailDmUpdate(TDModuleMail& module, const QString& operation, const QString& set, QVariantList values,
                  const QString& messageID) {
  try {
    auto session = module.Session();
    values << MailDmShopID() << messageID;
    session->ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE \"ShopID\" = ? AND \"MessageID\" = ?")
                            .arg(session->TableIdent(QStringLiteral("Mail_Box")), set),
                        values);
    return true;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [Mail] ") + operation + QStringLiteral(": ") + ErrorLogText(e));
    return false;
  }
}

}  // namespace

// Writes the folder already set in the mail, so the caller assigns FolderID first.
bool TDModuleMail::MoveMail(const TMail* mail) {
  return mail && MailDmUpdate(*this, QStringLiteral("メールの移動"), QStringLiteral("\"FolderID\" = ?"),
                              {MailDmCut(mail->FolderID, 100)}, mail->MessageID);
}

bool TDModuleMail::UpdateMailStatus(const TMail* mail) {
  return mail && MailDmUpdate(*this, QStringLiteral("メールの状態の保存"),
                              QStringLiteral("\"Status\" = ?, \"ReplyStatus\" = ?"), {mail->Status, mail->ReplyStatus},
                              mail->MessageID);
}

bool TDModuleMail::UpdateMailCustomer(const TMail* mail) {
  if (!mail) return false;
  const TCustomer* c = mail->Customer.get();
  const int shopID = c && c->Shop ? c->Shop->ID() : 0;
  const int id = c ? c->ID() : 0;
  // The four columns are written together or emptied together. Shop 2 with customer 15 gives the
  // key "2-15"; a customer without a shop clears the link.
  const bool linked = shopID >= 1 && id >= 1;
  return MailDmUpdate(*this, QStringLiteral("メールの顧客の保存"),
                      QStringLiteral("\"CustomerShopID\" = ?, \"CustomerID\" = ?, \"CustomerName\" = ?, \"CustomerKey\" = ?"),
                      {MailDmIdOrNull(linked ? shopID : 0), MailDmIdOrNull(linked ? id : 0),
                       linked ? QVariant(MailDmCut(c->GetFullName(), 50)) : QVariant(),
                       linked ? QVariant(QStringLiteral("%1-%2").arg(shopID).arg(id)) : QVariant()},
                      mail->MessageID);
}

// Removes the rows for good, and only those in the current shop's dust folder.
bool TDModuleMail::EmptyDust() {
  try {
    auto session = Session();
    session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"FolderID\" = ?")
                            .arg(session->TableIdent(QStringLiteral("Mail_Box"))),
                        {MailDmShopID(), GetDustFolderID()});
    return true;
  } catch (const std::exception& e) {
    LogMailError(QStringLiteral("削除済みメールの削除"), e);
    return false;
  }
}

// Only looks for a free ID and reserves nothing; the ID is taken once AddSentMail has stored the
// row.
QString TDModuleMail::NewSentMailID(TDateTime time) {
  const QString base = QStringLiteral("SEND_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnsszzz"), time);
  QSet<QString> taken;
  try {
    auto session = Session();
    const QString table = session->TableIdent(QStringLiteral("Mail_Box"));
    // Compares the first 23 characters of each ID with the base, which finds the base and its
    // numbered forms. In a LIKE pattern the underscores would match any character.
    for (const auto& row : session->SelectRows(
             QStringLiteral("SELECT \"MessageID\" FROM %1 WHERE \"ShopID\" = ? AND substr(\"MessageID\", 1, ?) = ?").arg(table),
             {MailDmShopID(), int(base.size()), base}))
      taken.insert(row[0].toString());
  } catch (const std::exception& e) {
    LogMailError(QStringLiteral("送信したメールの識別子"), e);  // the store reports its own failure
  }
  if (!taken.contains(base)) return base;
  // Takes the lowest free number: with the base and "_1" taken the result ends in "_2". The set is
  // finite, so the loop ends.
  for (int n = 1;; ++n) {
    const QString id = base + QStringLiteral("_%1").arg(n);
    if (!taken.contains(id)) return id;
  }
}

bool TDModuleMail::AddSentMail(const TMail* mail) {
  if (!mail || mail->MessageID.isEmpty()) return false;
  int customerShopID = 0, customerID = 0;
  QString customerName;
  bool customer = false;
  // A customer already linked to the mail goes before the address lookup, which takes the whole To
  // text as one address.
  if (mail->Customer && mail->Customer->ID() >= 1 && mail->Customer->Shop) {
    customerShopID = mail->Customer->Shop->ID();
    customerID = mail->Customer->ID();
    customerName = mail->Customer->GetFullName();
    customer = customerShopID >= 1;
  } else {
    customer = FindCustomerByMail(mail->To, customerShopID, customerName, customerID);
  }
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    const QString table = session->TableIdent(QStringLiteral("Mail_Box"));
    // Cut once and used for both statements, so the delete hits exactly the ID that the insert
    // writes.
    const QString id = MailDmCut(mail->MessageID, 100);
    // Filing the same ID again replaces the earlier copy, which is why a new copy needs an ID from
    // NewSentMailID. In one transaction with the insert, the old row goes only together with the
    // new one's arrival.
    session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"MessageID\" = ?").arg(table),
                        {MailDmShopID(), id});
    // The last two values leave AttachFiles and ReferenceID empty: a sent copy has no key, so the
    // lookups by key for received mails do not find it.
    session->ExecNative(MailDmInsert(*session),
                        {MailDmShopID(), id, MailDmCut(mail->From, 200), MailDmCut(mail->To, 200),
                         customer ? QVariant(customerShopID) : QVariant(), customer ? QVariant(customerID) : QVariant(),
                         customer ? QVariant(MailDmCut(customerName, 50)) : QVariant(),
                         customer ? QVariant(QStringLiteral("%1-%2").arg(customerShopID).arg(customerID)) : QVariant(), 0, 0,
                         0, GetSendedFolderID(), mail->ReceiveTime, QStringLiteral("text/plain"), MailDmCut(mail->Subject, 200),
                         mail->Body.join(QStringLiteral("\r\n")), mail->Header.join(QStringLiteral("\r\n")), QVariant(),
                         QVariant()});
    transaction.Commit();
    return true;
  } catch (const std::exception& e) {
    LogMailError(QStringLiteral("送信したメールの保存"), e);
    return false;
  }
}
