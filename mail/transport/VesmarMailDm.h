#pragma once
// The program's own mailbox of the current shop (Mail_Box.db, Mail_Folder.db).
//
// Receiving: the POP3 mailbox of [SendMail] (PopUseSSL: TLS from the first byte, port 995)
// is read with STAT, LIST, UIDL and TOP n 0; messages stay on the server. A mail is known by
// its key, what tells it apart from every other: its UIDL together with its whole Message-ID,
// or, where either is missing (a UIDL the server gives to several messages counts as
// missing), a digest of its header, its size and its UIDL when it has one of its own ("key:"
// and the SHA-1 of that). Two mails of one Message-ID, Message-IDs that agree only in their first
// 100 characters and mails without an ID under one UIDL are each stored once.
//
// Each PC keeps the keys of the mails it has stored in mail_received.log of its program
// folder, every key appended the moment its row is stored (a program that ends badly forgets
// nothing). The IDs earlier versions wrote there (the Message-ID cut at 100 characters,
// "UIDL_" + UIDL, "HDR_" + a digest of the header) still count: each stands for the first
// mail of the server that it fits (the one that version stored), which takes the ID over.
//
// Rows: MessageID is the Message-ID when it fits its 100 bytes and no other mail of the shop
// holds it, else "MID_" + the key's digest; ReferenceID holds the key. A row that already
// exists for the shop and the key (another PC of the shop stored it), or a row an earlier
// version stored under the mail's old ID, is never written again: its folder, status and
// customer stay as the staff left them.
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
// the next receive fetches the mail again. A mail larger than MaxMailBytes (50 MB; by the
// size LIST gives, or by what arrives) is not received: logged, skipped, recorded so that it
// is told once, and the rest are received. Once the others are stored (and OnReceiveEnd has
// run), the receive raises EMailIncomplete, one message naming each cause (cut, too large).
// A connection that ends while the list or a header is read raises the cause as well.
//
// Memory: a mail is held once as received (its buffer taken at the size LIST gave, never
// above MaxMailBytes) and once more at most while it is read; attachments are read for their
// names only.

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
// next receive; TooLarge mails were larger than the receive takes (they stay on the server,
// told this once).
class EMailIncomplete : public Exception {
 public:
  EMailIncomplete(QString message, int count, int tooLarge = 0)
      : Exception(std::move(message)), Count(count), TooLarge(tooLarge) {}
  int Count = 0;
  int TooLarge = 0;
};

// The largest mail the mailbox receives.
constexpr qint64 kMailMaxBytes = 50LL * 1024 * 1024;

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
  // Mails of the last receive larger than MaxMailBytes.
  int LastTooLargeCount() const { return FLastTooLarge; }
  qint64 MaxMailBytes = kMailMaxBytes;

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

  // The keys of the mails this PC has stored, and the IDs of earlier versions not yet taken
  // over (lower case, sorted).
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
    QString Key;        // "key:" + hex digest, see above
    QString MessageID;  // the whole Message-ID; empty when none
    QString LegacyID;   // the ID an earlier version knew the mail by (case kept)
    int Number = 0;
    qint64 Size = -1;  // as LIST gave it; -1 when LIST did not name the message
  };
  void LoadCustomerMails();
  void LoadReceivedList();
  void SaveReceivedList() const;
  void AddReceived(const QString& key);
  // Known by its key, or by an earlier version's ID not yet taken over (which it takes).
  bool IsReceived(const TNewMail& mail);
  // The row an earlier version stored under the mail's old ID, not yet taken by another mail,
  // becomes this mail's; true when there was one.
  bool ClaimEarlierRow(const TNewMail& mail);
  // The shop's mailbox holds the mail already (another PC stored it, or an earlier version).
  bool StoredForTheShop(const TNewMail& mail);
  void CheckNewMails(TPop3Client& client);
  void DownloadNewMails(TPop3Client& client);
  bool StoreReceivedMail(const TMimeMessage& message, const TNewMail& mail);
  QString ReceivedListFile() const;
  void LogMailError(const QString& operation, const std::exception& error) const;

  QSet<QString> FReceived;  // keys
  QSet<QString> FLegacy;    // earlier versions' IDs, lower case
  std::vector<TNewMail> FNewMails;
  QHash<QString, TCustomerEntry> FCustomerMails;  // lower-case address -> first customer
  int FLastStored = 0;
  int FLastIncomplete = 0;
  int FLastTooLarge = 0;
};

TDModuleMail* GetDModuleMail();
