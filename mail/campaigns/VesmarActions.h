#pragma once
// The records of direct mail ("DM", shown to the staff as an event, イベント): a campaign
// with its recipients, its e-mail text, its design picture and its result values; the mail
// templates; the result row of one recipient; the entries of the mail address book; the
// caption tables; the placeholders of mail texts; the fixed phrases of mail texts; and the
// program-wide lists the mail parts share. No table access here: TDModuleAction
// (VesmarActionDM.h) reads and writes these records.
//
// Recipients
// ----------
// A campaign's recipients are copies of the customer records (TDMAction::Customers, an
// owning list that may hold customers of two shops with one number). The values a campaign
// keeps per recipient live on the recipient's copy:
//   GetEnabled()  selected for this campaign (チェック)
//   Tag           status: 0 not done yet, 1 sent (e-mail) or printed, 2 send or print error,
//                 3 not known (the whole mail went out and the connection ended before the
//                 server's answer: it may have been delivered)
//   ListValue     the per-recipient text: the value a source list hands on with each
//                 customer (the ranking's figure, titled by ValueCaption), and after an
//                 e-mail send the record of the mail sent to that customer; stored in
//                 DM_List's Contents for e-mail campaigns.
// The copy's Memo stays the customer's own memo: a recipient copy may be opened in the
// customer editor, so the campaign's text never takes the memo's place.
//
// Program-wide lists (made when the program starts, freed when it ends):
//   DMActionCache  the campaigns seen in this run: filled by the past-campaign loader on a
//                  worker thread and updated by every campaign save on the main thread, so
//                  every change and walk of it holds its lock (DMActionCache->Lock()).
//   MailTemplates  the user mail templates, loaded with the data module.
//   MailAddresses  the mail address book, loaded with the data module and again by the
//                  send dialog.
// The content types of campaigns are the master list DMTypeList (core/model/
// CustomerMasters.h), filled by the master-data load.

#include "core/model/CustomerClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class TShop;
class TStaff;

// Media of a campaign.
enum : uint8_t { dmPostCard = 0, dmLetter = 1, dmEmail = 2, dmTelephone = 3 };
// Recipient status (the copy's Tag).
enum : int { dmNotDone = 0, dmDone = 1, dmFailed = 2, dmUnknown = 3 };

// The base of a campaign: ID = the campaign's ActionID (numbered per shop), Caption = the
// event name.
class TVesmarActionItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarActionItem)
 public:
  // Start, end and campaign date today, CreateTime and UpdateTime now, the current shop.
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  // Date := date; a start date that is not set (below 30) takes the date, an end date that
  // is not set the date plus one calendar month.
  void SetDate(TDateTime date);

  bool Marked = false;      // mark in the past-campaign picker ("Enabled" of Act_DM)
  uint8_t Result = 0;       // the staff's evaluation, 0-5 (GetActionResultName)
  TDateTime StartDate = 0;  // the result check period
  TDateTime EndDate = 0;
  TShop* Shop = nullptr;        // not owned
  TStaff* MainStaff = nullptr;  // 担当責任者; not owned
  TDateTime Date = 0;           // the campaign date
  uint8_t Status = 0;           // 0-2 (GetActionStatusName)
  QString Memo;
  QString ResultMemo;
  QString Purpose;  // 使用目的
  TDateTime CreateTime = 0;
  TDateTime UpdateTime = 0;
};

class TMailContent;

// A campaign. The constructor's caption is "DM".
class TDMAction : public TVesmarActionItem {
  VESMAR_NUMBERED_CLASS(TDMAction)
 public:
  ~TDMAction() override;
  void Create() override;
  // From another campaign: medium, type, value title and kind, mail content, picture,
  // design file, output time, edit password, counts and the recipients (copies), then the
  // base fields.
  void Assign(const TNumberedObject* source) override;
  // Customers := a copy of every customer of the list, in its order; gives their number.
  int AssignCustomers(const TCustomerList* list);

  TCustomerList* Customers() const { return FCustomers.get(); }     // owning, never nil
  TMailContent* MailContent() const { return FMailContent.get(); }  // owned, never nil

  uint8_t MediaType = dmPostCard;
  TNumberedObject* DMType = nullptr;  // an entry of DMTypeList; not owned
  QString ValueCaption;               // title of the recipients' ListValue ("備考")
  uint8_t ValueKind = 2;              // 2: the values sort as text, otherwise as numbers
  QString DesignFileName;             // the campaign's post-card design (.dpd)
  QImage Picture;                     // the design's image, stored with the campaign
  TDateTime OutputTime = 0;           // the last send or print run
  QString EditPassword;               // reserved: loaded, copied and stored unchanged
  int OutputCount = 0;                // selected recipients (対象人数)
  int ListCount = 0;                  // recipients on the list

 private:
  std::unique_ptr<TCustomerList> FCustomers;
  std::unique_ptr<TMailContent> FMailContent;
};

// Subject (Caption) and body of an e-mail campaign or of a mail template; ID = the
// template's ContentID, -1 for a campaign's own text that is no template. ShopID is the shop
// whose row a stored template is (0 until it is stored).
class TMailContent : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TMailContent)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  // Both flags on, empty subject and body.
  void Clear();

  TStringList* Body() const { return FBody.get(); }  // owned, never nil
  TNumberedObject* DMType = nullptr;                 // an entry of DMTypeList; not owned
  bool PlainText = true;
  bool ForHandyTel = true;
  int ShopID = 0;

 private:
  std::unique_ptr<TStringList> FBody;
};

// One recipient's result: ID = the customer's ID, Caption = the full name.
class TDMActionResult : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDMActionResult)
 public:
  static std::unique_ptr<TDMActionResult> New(TCustomer* customer);
  void Assign(const TNumberedObject* source) override;
  void SetCustomer(TCustomer* customer);
  void SetVisitDate(TDateTime date) { VisitDate = date; }
  bool IsVisited() const { return VisitDate >= 30; }

  TCustomer* Customer = nullptr;  // not owned
  TDateTime VisitDate = 0;        // the first visit in the check period; 0 without one
};

// One entry of the mail address book: ID = AddressID, Caption = the entry's name. ShopID
// is the shop whose row a stored entry is (0 until it is stored).
class TMailAddressItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TMailAddressItem)
 public:
  void Assign(const TNumberedObject* source) override;

  bool IsMobile = true;
  QString MailAddress;
  QString Memo;
  int ShopID = 0;
};

class TVesmarActionList : public TTypedNumberedList<TVesmarActionItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

class TDMActionList : public TTypedNumberedList<TDMAction> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // By the calendar day of Date, ties by ID ascending; descending reverses the whole order.
  void SortByDate(bool descending);
  // The campaign of the shop (by its ID) and number; nil when none.
  TDMAction* FindCampaign(int shopID, int id) const;
  // The lock to hold while the list is changed or walked; an ordinary list has none (an
  // empty lock), the program-wide cache its own.
  virtual std::unique_lock<std::recursive_mutex> Lock() const { return {}; }
};

// The program-wide campaign cache: a campaign list with its lock. It keeps the campaigns'
// headers and mail; their recipients are read from the tables when a cached campaign is
// used (TDModuleAction::LoadDMCustomers), so a large campaign is not held twice.
class TDMActionCacheList : public TDMActionList {
 public:
  TDMActionCacheList() : TDMActionList(true) {}
  std::unique_lock<std::recursive_mutex> Lock() const override { return std::unique_lock(FMutex); }
  // The cached campaign of the same shop and number takes the campaign's values, or a copy
  // of it is added; either way without the recipients.
  void StoreCampaign(const TDMAction* campaign);
  // Removes (and frees) the cached campaign of the shop and number.
  void DropCampaign(int shopID, int id);

 private:
  mutable std::recursive_mutex FMutex;
};

class TMailContentList : public TTypedNumberedList<TMailContent> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

class TDMActionResultList : public TTypedNumberedList<TDMActionResult> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  int VisitedCount() const;
};

class TMailAddressList : public TTypedNumberedList<TMailAddressItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// The shop ID a campaign is stored under: its shop's, 0 without one.
int DMActionShopID(const TVesmarActionItem* campaign);

// ---- caption tables ----
// 0 "ハガキ", 1 "封書", 2 "電子メール", 3 "電話"; other values empty.
QString GetMediaTypeName(int value);
// 0 "実施前", 1 "実施中", 2 "済"; other values empty.
QString GetActionStatusName(int value);
// 0 "未評価", 1 "大失敗", 2 "少し失敗", 3 "普通", 4 "少し成功", 5 "大成功"; other values empty.
QString GetActionResultName(int value);
// E-mail: "未送信", "送信済み", "送信エラー"; every other medium "未処理", "印刷済み",
// "印刷エラー"; other statuses empty.
QString GetRecipientStatusName(int mediaType, int status);
// Clears the strings, then the four media captions with their numbers as objects.
void FillMediaTypeNames(TStringList* strings);

// ---- mail texts ----
// Replaces, in this order and each on the result of the step before, every "#顧客名#" by
// the customer's full name, "#日付#" by the campaign date as m"月"d"日", "#担当責任者#" by
// the responsible staff member's full name, "#店舗名#" by the campaign shop's name,
// "#店舗電話#" by the shop's telephone (Tel1, else Tel2) and "#顧客姓#" by the customer's
// family name; a value whose source is missing is empty.
QString ExpandMailText(const QString& text, const TDMAction* campaign, const TCustomer* customer);

// The fixed phrases of mail texts: section [MailContent] of "FixedWord.ini" in the folder
// of the main INI file. Load replaces the strings by the phrases (gives their number);
// Save replaces the section by the strings (raises as TFixedWordGallery::SaveWords does).
int LoadMailContentWords(TStringList* strings);
void SaveMailContentWords(const TStringList* strings);
QString MailContentWordsFileName();

// ---- program-wide lists ----
extern TDMActionCacheList* DMActionCache;
extern TMailContentList* MailTemplates;  // owning
extern TMailAddressList* MailAddresses;  // owning
