#pragma once
// The program's own mailbox of the current shop (Mail_Box.db, Mail_Folder.db).
//
// Receiving: the POP3 mailbox of [SendMail] (PopUseSSL: TLS from the first byte, port 995)
// is read with STAT, TOP n 0 and UIDL; messages stay on the server. Each PC keeps the IDs
// it has stored in mail_received.log of its program folder, every ID appended the moment
// its row is stored (a program that ends badly forgets nothing). A message without a
// Message-ID is known by its server's unique ID ("UIDL_" + UIDL, or "HDR_" + a digest of
// its header where the server has no UIDL), so each such message is stored once and none
// is taken for another.
//
// A row that already exists for the shop and ID (another PC of the shop stored it) is
// never written again: its folder, status and customer stay as the staff left them.
//
// Text: the subject's encoded words and every text part are decoded by their declared
// charset (UTF-8, ISO-2022-JP, Shift_JIS ...); only undeclared text goes through the
// Japanese code detection (MimeMessage.h).
//
// The sender is matched to a customer by mail address (case-insensitive) through a map
// made at creation from Customer.db (Email1, Email2 of every customer); the map is kept in
// memory only, never written to a file.
//
// Failures: a connection or login failure raises (ENetError, the cause in Japanese: server
// not reached, login refused, certificate refused, no answer) and stores nothing; a header
// fetch failure ends the receive with its exception, mails already stored stay; a message
// that cannot be stored is skipped and tried again at the next receive. The engine's text
// goes to the error log.
//
// A mail is stored only when it arrived whole: at least the size LIST gave for it, ending
// with the line break of its end line (libcurl takes a connection cut in the middle of a
// mail for the mail's end). A cut or failed transfer stores nothing and records nothing, so
// the next receive fetches the mail again; once the others are stored (and OnReceiveEnd has
// run), the receive raises EMailIncomplete, one message for all such mails of the receive.
//
// Memory: a mail is held once as received (its buffer taken at the size LIST gave) and once
// more at most while it is read; attachments are read for their names only.

#include "core/support/DModuleCustom.h"
#include "platform/rtl/DateUtils.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TCustomer;
class TPop3Client;
class TMimeMessage;

// The receive stored what arrived whole; Count mails did not and stay on the server for the
// next receive.
class EMailIncomplete : public Exception {
 public:
  EMailIncomplete(QString message, int count) : Exception(std::move(message)), Count(count) {}
  int Count = 0;
};

class TMail {
 public:
  TMail();
  ~TMail();
  QString FolderID, MessageID, To, Subject, From;
  TDateTime ReceiveTime = 0;
  int Status = 0;  // 0 unread, 1 read, 2 answered
  QStringList Body, Header;
  std::unique_ptr<TCustomer> Customer;  // ID 0: no customer linked
  int Priority = 0;
  int ReplyStatus = 0;
};

class TMailList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TMail* GetItem(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  TMail* Add(std::unique_ptr<TMail> mail);
  void Clear() { FItems.clear(); }
  // Removes (and frees) the mail at the index.
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  int IndexOf(const TMail* mail) const;
  // Orders the mails by compare (negative: a before b); equal mails keep their order.
  void Sort(const std::function<int(const TMail* a, const TMail* b)>& compare);

 private:
  std::vector<std::unique_ptr<TMail>> FItems;
};

struct TMailFolder {
  QString ParentID, Caption, FolderID;
  bool Fixed = false;
  int Level = 0;
};

class TMailFolderList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TMailFolder* GetItem(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  TMailFolder* Add(const TMailFolder& folder);
  TMailFolder* FindByID(const QString& folderID) const;
  TMailFolder* FindDust() const;
  // Removes (and frees) the folder; nothing when it is not in the list.
  void Remove(const TMailFolder* folder);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TMailFolder>> FItems;
};

class TDModuleMail : public TDModuleCustom {
 public:
  TDModuleMail();
  ~TDModuleMail() override;
  // The received list from mail_received.log and the customer map.
  void DataModuleCreate() override;

  static QString GetReceiveFolderID() { return QStringLiteral("RECEIVE"); }
  static QString GetDustFolderID() { return QStringLiteral("DUST"); }
  static QString GetSendedFolderID() { return QStringLiteral("SENDED"); }

  // Receives the new mail of the mailbox; raises when the connection or login fails, and
  // EMailIncomplete at the end when some mails did not arrive whole.
  void ReceiveMails();
  // Mails stored by the last receive (new rows only).
  int LastStoredCount() const { return FLastStored; }
  // Mails of the last receive that did not arrive whole.
  int LastIncompleteCount() const { return FLastIncomplete; }

  // The shop's mails of the folder, newest first; gives the number of unread ones.
  int LoadMails(const QString& folderID, TMailList* list);
  // The three fixed folders, then the shop's own by level.
  void LoadFolders(TMailFolderList* list);
  // 0 stored, -1 failed.
  int SaveFolder(const TMailFolder* folder);
  // Deletes the folder's row and moves its mails to the dust folder (child folders stay).
  void DeleteFolder(const TMailFolder* folder);
  // Each true when the row was written, false (logged) when it could not be.
  bool MoveMail(const TMail* mail);
  bool UpdateMailStatus(const TMail* mail);
  bool UpdateMailCustomer(const TMail* mail);
  bool EmptyDust();
  // Files a copy of a sent mail in "SENDED"; false when it could not be stored.
  bool AddSentMail(const TMail* mail);
  // The ID of a sent copy filed at the time: "SEND_" + yyyymmdd_hhnnsszzz, or with "_1",
  // "_2" ... when the shop's mailbox holds that ID already (another dialog or PC of the
  // same millisecond), so that no copy replaces another's row.
  QString NewSentMailID(TDateTime time);

  // Sets the mail's customer from the customer map by its sender; true when found.
  bool MatchCustomer(TMail* mail) const;
  bool FindCustomerByMail(const QString& address, int& shopID, QString& name, int& customerID) const;

  // The IDs this PC has stored (lower case, sorted).
  QStringList ReceivedIDs() const;

  std::function<void()> OnReceiveStart;
  std::function<void(int total, int current)> OnReceiveProgress;
  std::function<void()> OnReceiveEnd;

 private:
  struct TCustomerEntry {
    int ShopID = 0;
    int CustomerID = 0;
    QString Name;
  };
  struct TNewMail {
    QString MessageID;
    int Number = 0;
    qint64 Size = -1;  // as LIST gave it; -1 when LIST did not name the message
  };
  void LoadCustomerMails();
  void LoadReceivedList();
  void SaveReceivedList() const;
  void AddReceived(const QString& messageID);
  bool IsReceived(const QString& messageID) const;
  void CheckNewMails(TPop3Client& client);
  void DownloadNewMails(TPop3Client& client);
  bool StoreReceivedMail(const TMimeMessage& message, const QString& messageID);
  QString ReceivedListFile() const;
  void LogMailError(const QString& operation, const std::exception& error) const;

  QSet<QString> FReceived;  // lower case
  std::vector<TNewMail> FNewMails;
  QHash<QString, TCustomerEntry> FCustomerMails;  // lower-case address -> first customer
  int FLastStored = 0;
  int FLastIncomplete = 0;
};

TDModuleMail* GetDModuleMail();
