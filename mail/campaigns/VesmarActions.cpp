/*
 * Holds the in-memory side of direct mail: campaign, mail text, result and address records that
 * can be reset and copied, plus the texts made from their codes and placeholders. Create puts a
 * record in its starting state; Assign then copies another record into it, giving the target its
 * own recipients and mail body while shops, staff and content types stay shared pointers.
 * Campaigns are matched by shop ID and number together, since each shop numbers its own. The
 * campaign cache is shared between threads: sorting, finding, storing and dropping take its
 * recursive lock, and code that walks it must hold that lock too.
 */
#include "mail/campaigns/VesmarActions.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/VesmarUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

#include <cmath>

// ---------------------------------------------------------------- campaign base

void TVesmarActionItem::Create() {
  TNumberedObject::Create();
  Marked = false;
  Result = 0;
  const TDateTime today = ::Date();
  StartDate = today;
  EndDate = today;
  Date = today;
  Shop = CurrentShop;
  MainStaff = nullptr;
  Status = 0;
  Memo.clear();
  ResultMemo.clear();
  Purpose.clear();
  CreateTime = Now();
  UpdateTime = CreateTime;
}

// The type check and the self check guard the campaign fields alone: with a null, foreign or
// identical source they stay as they are. The base Assign runs last in either case and receives
// the source unchecked.
void TVesmarActionItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarActionItem*>(source); s && s != this) {
    Marked = s->Marked;
    Result = s->Result;
    StartDate = s->StartDate;
    EndDate = s->EndDate;
    Shop = s->Shop;
    MainStaff = s->MainStaff;
    Date = s->Date;
    Status = s->Status;
    Memo = s->Memo;
    ResultMemo = s->ResultMemo;
    Purpose = s->Purpose;
    CreateTime = s->CreateTime;
    UpdateTime = s->UpdateTime;
  }
  TNumberedObject::Assign(source);
}

// TDateTime counts days, so a value below 30 can only mean "not set". After Create both period
// dates are today, and SetDate then moves nothing but Date; the period follows only in a record
// whose start or end was left at 0.
void TVesmarActionItem::SetDate(TDateTime date) {
  Date = date;
  if (StartDate < 30) StartDate = date;
  if (EndDate < 30) EndDate = IncMonth(date, 1);
}

int DMActionShopID(const TVesmarActionItem* campaign) {
  return campaign && campaign->Shop ? campaign->Shop->ID() : 0;
}

// ---------------------------------------------------------------- campaign

TDMAction::~TDMAction() = default;

void TDMAction::Create() {
  TVesmarActionItem::Create();
  FCustomers = std::make_unique<TCustomerList>(true);
  FMailContent = TMailContent::New();
  FMailContent->SetID(-1);
  MediaType = dmPostCard;
  DMType = nullptr;
  ValueCaption = QStringLiteral("備考");
  ValueKind = 2;
  DesignFileName.clear();
  Picture = QImage();
  OutputTime = 0;
  EditPassword.clear();
  OutputCount = 0;
  ListCount = 0;
  SetCaption(QStringLiteral("DM"));
}

void TDMAction::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TDMAction*>(source); s && s != this) {
    MediaType = s->MediaType;
    DMType = s->DMType;
    ValueCaption = s->ValueCaption;
    ValueKind = s->ValueKind;
    // The content is copied into the object this campaign already owns, so editing the body of one
    // campaign later leaves the other's text alone.
    FMailContent->Assign(s->FMailContent.get());
    Picture = s->Picture;
    DesignFileName = s->DesignFileName;
    OutputTime = s->OutputTime;
    EditPassword = s->EditPassword;
    ListCount = s->ListCount;
    OutputCount = s->OutputCount;
    AssignCustomers(s->FCustomers.get());
  }
  TVesmarActionItem::Assign(source);
}

int TDMAction::AssignCustomers(const TCustomerList* list) {
  // The recipients are emptied before the source is read, so the list passed in must not be this
  // campaign's own; Assign keeps to that by skipping a copy from itself. A null list leaves the
  // campaign without recipients and gives 0.
  FCustomers->Clear();
  if (list)
    for (TCustomer* c : *list) FCustomers->AddItem(c, true);  // two shops' customers may share a number
  return FCustomers->Count();
}

// ---------------------------------------------------------------- mail content

void TMailContent::Create() {
  TNumberedObject::Create();
  FBody = std::make_unique<TStringList>();
  DMType = nullptr;
  PlainText = true;
  ForHandyTel = true;
  ShopID = 0;
}

void TMailContent::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TMailContent*>(source); s && s != this) {
    DMType = s->DMType;
    PlainText = s->PlainText;
    ForHandyTel = s->ForHandyTel;
    ShopID = s->ShopID;
    FBody->Assign(*s->FBody);
  }
  TNumberedObject::Assign(source);
}

// ID, ShopID and DMType are left as they are, so a cleared template still stands for the same
// stored row.
void TMailContent::Clear() {
  PlainText = true;
  ForHandyTel = true;
  SetCaption(QString());
  FBody->Clear();
}

// ---------------------------------------------------------------- result and address book

std::unique_ptr<TDMActionResult> TDMActionResult::New(TCustomer* customer) {
  auto result = New();
  result->SetCustomer(customer);
  return result;
}

void TDMActionResult::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TDMActionResult*>(source); s && s != this) {
    Customer = s->Customer;
    VisitDate = s->VisitDate;
  }
  TNumberedObject::Assign(source);
}

// ID and caption are taken at this moment; a later change of the customer's name does not reach
// the result row until SetCustomer is called again. Null gives ID 0 and an empty caption.
void TDMActionResult::SetCustomer(TCustomer* customer) {
  Customer = customer;
  SetID(customer ? customer->ID() : 0);
  SetCaption(customer ? customer->GetFullName() : QString());
}

int TDMActionResultList::VisitedCount() const {
  int n = 0;
  for (TDMActionResult* r : *this)
    if (r->IsVisited()) ++n;
  return n;
}

void TMailAddressItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TMailAddressItem*>(source); s && s != this) {
    MailAddress = s->MailAddress;
    IsMobile = s->IsMobile;
    Memo = s->Memo;
    ShopID = s->ShopID;
  }
  TNumberedObject::Assign(source);
}

// ---------------------------------------------------------------- lists

void TDMActionList::SortByDate(bool descending) {
  auto lock = Lock();
  Sort([descending](const TNumberedObject* a, const TNumberedObject* b) {
    // The time of day is cut off before comparing: 45000.4 and 45000.9 are both 45000, so the
    // number decides. Negating the finished comparison reverses days and numbers alike, and
    // campaigns 3 and 5 of one day are listed 5, 3 when descending.
    const double da = std::floor(static_cast<const TDMAction*>(a)->Date);
    const double db = std::floor(static_cast<const TDMAction*>(b)->Date);
    int c = (da > db) - (da < db);
    if (c == 0) c = (a->ID() > b->ID()) - (a->ID() < b->ID());
    return descending ? -c : c;
  });
}

// The lock taken here ends with the return. A caller that goes on using a campaign found in the
// cache needs its own lock around both steps, as StoreCampaign and DropCampaign have; the mutex is
// recursive, so locking twice on one thread does not block.
TDMAction* TDMActionList::FindCampaign(int shopID, int id) const {
  auto lock = Lock();
  for (TDMAction* a : *this)
    if (a->ID() == id && DMActionShopID(a) == shopID) return a;
  return nullptr;
}

void TDMActionCacheList::StoreCampaign(const TDMAction* campaign) {
  if (!campaign) return;
  auto lock = Lock();
  TDMAction* cached = FindCampaign(DMActionShopID(campaign), campaign->ID());
  if (cached)
    cached->Assign(campaign);
  else
    cached = static_cast<TDMAction*>(AddItem(const_cast<TDMAction*>(campaign), true));
  // Both branches bring the recipients along, so they are dropped here, still under the lock,
  // before another thread that takes it can see them.
  cached->Customers()->Clear();
}

void TDMActionCacheList::DropCampaign(int shopID, int id) {
  auto lock = Lock();
  if (TDMAction* cached = FindCampaign(shopID, id)) Remove(cached);
}

// ---------------------------------------------------------------- caption tables

namespace {

QString ActionsCaption(int value, std::initializer_list<const char16_t*> captions) {
  if (value < 0 || value >= static_cast<int>(captions.size())) return {};
  return QString::fromUtf16(captions.begin()[value]);
}

}  // namespace

QString GetMediaTypeName(int value) {
  return ActionsCaption(value, {u"ハガキ", u"封書", u"電子メール", u"電話"});
}

QString GetActionStatusName(int value) { return ActionsCaption(value, {u"実施前", u"実施中", u"済"}); }

QString GetActionResultName(int value) {
  return ActionsCaption(value, {u"未評価", u"大失敗", u"少し失敗", u"普通", u"少し成功", u"大成功"});
}

QString GetRecipientStatusName(int mediaType, int status) {
  if (mediaType == dmEmail) return ActionsCaption(status, {u"未送信", u"送信済み", u"送信エラー"});
  return ActionsCaption(status, {u"未処理", u"印刷済み", u"印刷エラー"});
}

void FillMediaTypeNames(TStringList* strings) {
  strings->Clear();
  for (int i = dmPostCard; i <= dmTelephone; ++i)
    strings->AddObject(GetMediaTypeName(i), ListNumberObject(i));
}

// ---------------------------------------------------------------- mail texts

QString ExpandMailText(const QString& text, const TDMAction* campaign, const TCustomer* customer) {
  const TShop* shop = campaign ? campaign->Shop : nullptr;
  const TStaff* staff = campaign ? campaign->MainStaff : nullptr;
  // All values are worked out before the first replacement, each with its own null check. A
  // campaign date of 5 March gives "3月5日", without leading zeros.
  const std::pair<const char16_t*, QString> values[] = {
      {u"#顧客名#", customer ? customer->GetFullName() : QString()},
      {u"#日付#", campaign ? FormatDateTime(QStringLiteral("m\"月\"d\"日\""), campaign->Date) : QString()},
      {u"#担当責任者#", staff ? staff->GetFullName() : QString()},
      {u"#店舗名#", shop ? shop->GetCaption() : QString()},
      {u"#店舗電話#", shop ? shop->Address()->GetTel() : QString()},
      {u"#顧客姓#", customer ? customer->FamilyName : QString()},
  };
  QString result = text;
  // Array order matters: a shop name that contains "#顧客姓#" has it replaced by the later step,
  // while one that contains "#顧客名#" keeps it, because that step is already over.
  for (const auto& [placeholder, value] : values)
    result.replace(QString::fromUtf16(placeholder), value, Qt::CaseSensitive);
  return result;
}

QString MailContentWordsFileName() {
  // Without a main INI file there is no folder to derive, so the name comes from the shared phrase
  // gallery. Load and Save both ask here and therefore work on the same file.
  if (EnvironmentFileName.isEmpty()) return FixedWordGallery().FileName();
  return IncludeTrailingPathDelimiter(QFileInfo(EnvironmentFileName).absolutePath()) +
         QStringLiteral("FixedWord.ini");
}

int LoadMailContentWords(TStringList* strings) {
  return TFixedWordGallery(MailContentWordsFileName()).LoadWords(QStringLiteral("MailContent"), *strings);
}

void SaveMailContentWords(const TStringList* strings) {
  TFixedWordGallery(MailContentWordsFileName()).SaveWords(QStringLiteral("MailContent"), *strings);
}

// ---------------------------------------------------------------- program-wide lists

TDMActionCacheList* DMActionCache = nullptr;
TMailContentList* MailTemplates = nullptr;
TMailAddressList* MailAddresses = nullptr;

namespace {

struct ActionsProgramLists {
  ActionsProgramLists() {
    DMActionCache = new TDMActionCacheList();
    MailTemplates = new TMailContentList(true);
    MailAddresses = new TMailAddressList(true);
  }
  // The pointers go back to null after the delete, so code that runs later during shutdown can
  // test them, as the editor does with DMActionCache.
  ~ActionsProgramLists() {
    delete DMActionCache;
    DMActionCache = nullptr;
    delete MailTemplates;
    MailTemplates = nullptr;
    delete MailAddresses;
    MailAddresses = nullptr;
  }
};

// Constructed during static initialization, whose order between source files the language leaves
// open: initializers of other static objects cannot count on the three lists being there.
ActionsProgramLists gActionsProgramLists;

}  // namespace
