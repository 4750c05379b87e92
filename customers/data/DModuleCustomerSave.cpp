// Loading, searching, saving, archiving and deleting whole customers.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "core/support/XvUtils.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/data/CustomerLookup.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/CustomerRelation.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

using vesmar::customers::F;
using vesmar::customers::OpenCustomerTable;
using vesmar::customers::SetIDOrNull;
using vesmar::customers::TCustomerCloseGuard;

namespace {

// Customers that a full list refused (another entry had the number): kept until the end of
// the run like the holding list, so the pointer handed out stays valid.
std::vector<std::unique_ptr<TCustomer>>& CustomerSaveRefused() {
  static std::vector<std::unique_ptr<TCustomer>> refused;
  return refused;
}

bool CustomerSaveShared() { return Environment && Environment->DataShared && SharedLockFile; }

// The bound of the free-number search for a number: 99,999, or the end of its kana block.
// A last-visit date below 30 is not set.
bool CustomerSaveDateSet(TDateTime date) { return date > 30; }

int CustomerSaveSearchBound(int id) { return id < 100000 ? 99999 : (id / 10000 + 1) * 10000 - 1; }

// Why an existing customer may not be written now; empty when it may. [Customer] ReadOnly
// forbids changing stored customers on this PC; a record lock of another PC ([Customer] of
// Locks.ini, taken by its customer editor) forbids it while that PC has the record open.
QString CustomerSaveRefusal(const TCustomer* customer, int shopID, bool isNew, bool toBackup) {
  if (isNew || toBackup || !Environment) return QString();
  if (Environment->Customer.ReadOnly) return QStringLiteral("顧客情報の変更は設定で禁止されています");
  if (CustomerSaveShared() && CurrentShop && shopID == CurrentShop->ID()) {
    const QString holder = SharedLockFile->CustomerLockValue(customer->ID());
    if (!holder.isEmpty() && !TSharedLockFile::IsOwnValue(holder) && !TSharedLockFile::IsLeftOverValue(holder))
      return QStringLiteral("他のPCで編集中の顧客です (%1)").arg(holder);
  }
  return QString();
}

}  // namespace

bool TDModuleCustomer::CustomerRowExists(int shopID, int customerID) {
  return Session()
      ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE ShopID = ? AND CustomerID = ?"),
                    {shopID, customerID})
      .toInt() > 0;
}

// ---- reading ---------------------------------------------------------------------------------

TCustomer* TDModuleCustomer::GetCustomer(int shopID, int customerID, TNumberedList* list, bool addToList) {
  QueryCheckFindCustomer.Close();
  QueryCheckFindCustomer.SetSQLText(
      QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.ShopID=%1 AND C.CustomerID=%2")
          .arg(shopID)
          .arg(customerID));
  TCustomer* customer = nullptr;
  {
    TCustomerCloseGuard close(QueryCheckFindCustomer);
    QueryCheckFindCustomer.Open();
    if (!QueryCheckFindCustomer.IsEmpty()) customer = ReadCustomer(QueryCheckFindCustomer, 1);
  }
  if (customer && addToList) {
    TNumberedList* target = list ? list : ExtractedCustomers;
    if (!target || target->Add(customer) < 0) CustomerSaveRefused().emplace_back(customer);
  }
  return customer;
}

bool TDModuleCustomer::LoadCustomer(int shopID, int customerID, TCustomer* customer) {
  TTable& t = TableCustomerSearch;
  OpenCustomerTable(t, QStringLiteral("Customer.db"));
  TCustomerCloseGuard close(t);
  if (!t.FindKey({customerID, shopID})) return false;
  ReadCustomerFields(t, customer, 0);
  LoadCustomerCategory(customer, Date());
  LoadCustomerTechs(customer);
  LoadNextMemos(customer, customer->NextMemos());
  customer->BuildBirthdayNotices(Date());
  LoadDeadAddresses(customer);
  LoadCustomerPrepaids(customer);
  customer->BuildMailNotices();
  customer->BuildContactNotices();
  return true;
}

int TDModuleCustomer::GetIntroducedCustomers(int shopID, int customerID, TCustomerList* list) {
  list->Clear();
  TQuery& q = QueryGetIntroduceCustomerList;
  q.Close();
  q.ParamByName(F("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(F("CUSTOMERID")).SetAsInteger(customerID);
  TCustomerCloseGuard close(q);
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    if (TCustomer* c = ReadCustomer(q, 0))
      if (list->Add(c) < 0) CustomerSaveRefused().emplace_back(c);
  return list->Count();
}

int TDModuleCustomer::SearchCustomers(const QStringList& sql, TCustomerList* list, const QVariantMap& params) {
  struct LightReadScope {
    LightReadScope() { TDModuleCustomer::LightRead = TDModuleCustomer::DeferNextMemos = true; }
    ~LightReadScope() { TDModuleCustomer::LightRead = TDModuleCustomer::DeferNextMemos = false; }
  } light;
  TQuery& q = QueryCustomerList;
  q.Close();
  q.SetSQLText(sql.join(QStringLiteral("\n")));
  for (auto it = params.cbegin(); it != params.cend(); ++it) {
    if (it.value().typeId() == QMetaType::QString)
      q.ParamByName(it.key()).SetAsString(it.value().toString());
    else
      q.ParamByName(it.key()).SetValue(it.value());
  }
  TCustomerCloseGuard close(q);
  q.Open();
  list->Clear();
  TField* key = q.FindField(F("CustomerKey"));
  // Keys already listed, upper-cased as FindByKey compares them: a set instead of a walk of
  // the list per row, so a search of many thousand customers stays linear.
  QSet<QString> listed;
  QList<TCustomer*> read;
  for (q.First(); !q.Eof(); q.Next()) {
    const QString k = (key && !key->IsNull()) ? Trim(key->AsString()) : QString();
    if (!k.isEmpty() && listed.contains(k.toUpper())) continue;
    // One entry per customer key: customers of two shops with the same number are both
    // listed (an all-shops search), so the list is not kept unique by number.
    if (TCustomer* c = ReadCustomer(q, 0)) {
      list->AddItem(c, false);
      listed.insert(c->GetCustomerKey().toUpper());
      read.append(c);
    }
  }
  // Each customer found carries the last visit (date, staff, shop) the pages list beside it
  // (the search results, the campaigns' recipients).
  if (!Environment || Environment->SearchCustomer.EnabledLastVisit) {
    try {
      if (TCustomerVisitController* visits = GetCustomerVisitController()) visits->FillLastVisits(read);
    } catch (const std::exception& e) {
      // The customers are listed all the same, without their last visit.
      AddErrorLogLine(QStringLiteral(" [SearchCustomers.FillLastVisit] ") + QString::fromUtf8(e.what()));
    }
  }
  // The memos after the last visits: the first search of a run builds the last-visit tables,
  // among them the approaches the memos' notices come from, so that its customers carry those
  // notices as every later search's do.
  LoadNextMemosOfCustomers(read);
  return list->Count();
}

// ---- saving ----------------------------------------------------------------------------------

int TDModuleCustomer::SaveCustomer(TCustomer* customer, bool toBackup, bool isNew) {
  const int oldID = customer->ID();
  const int shopID = CustomerShopID(customer);
  if (const QString refusal = CustomerSaveRefusal(customer, shopID, isNew, toBackup); !refusal.isEmpty()) {
    vesmar::customers::LogCustomerError(QStringLiteral("顧客の保存 (%1-%2)").arg(shopID).arg(oldID),
                                        Exception(refusal));
    return -1;
  }
  int result = -1;
  try {
    TDbTransaction transaction(TableCustomer.Session());
    if (toBackup) {
      result = WriteCustomerRow(customer, true, false);
    } else {
      QStringList unused;
      result = SaveCustomerRows(customer, isNew, unused);
    }
    transaction.Commit();
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(
        QStringLiteral("顧客の保存 (%1-%2)").arg(shopID).arg(customer->ID()), e);
    result = -1;
  }
  try {
    TableCustomer.Close();
  } catch (...) {
  }
  TableCustomer.SetTableName(QStringLiteral("Customer.db"));
  if (result < 0) {
    // Rolled back: no row holds a number taken by this save.
    if (customer->ID() != oldID) {
      if (CustomerSaveShared()) SharedLockFile->UnlockNewCustomer(customer->ID());
      customer->SetID(oldID);
    }
    return -1;
  }
  if (!toBackup) NoteMaxCustomerID(result);
  if (CustomerSaveShared()) {
    SharedLockFile->UnlockNewCustomer(result);
    if (oldID != result && oldID > 0) SharedLockFile->UnlockNewCustomer(oldID);
    // The customer editor's record lock of this PC ends with the save it was held for.
    if (!toBackup && CurrentShop && shopID == CurrentShop->ID() &&
        TSharedLockFile::IsOwnValue(SharedLockFile->CustomerLockValue(result)))
      SharedLockFile->UnlockCustomer(result);
  }
  return result;
}

int TDModuleCustomer::SaveCustomerRows(TCustomer* customer, bool isNew, QStringList& photoFiles) {
  (void)photoFiles;
  const int shopID = CustomerShopID(customer);
  if (isNew && CustomerRowExists(shopID, customer->ID())) {
    // The number was stored meanwhile (another PC, a gap filled): take the next free one
    // rather than write over that customer. The walk-in customer has no other number. The
    // search starts at the number itself, so it keeps to that number's range: the last number
    // of a kana row's block never moves the customer into the next row's block.
    if (customer->ID() == 0) throw Exception(QStringLiteral("店舗客は既に登録されています"));
    const int number = TakeFreeNumber(shopID, customer->ID());
    if (number <= 0) throw Exception(QStringLiteral("空いている顧客番号がありません"));
    customer->SetID(number);
  }
  const int result = WriteCustomerRow(customer, false, isNew);
  if (customer->IntroducedType == 2 && customer->IntroducedCustomer) SaveIntroducerLinks(customer);
  UpdateNewCustomerSlips(customer);
  if (SaveCustomerTechs(customer) < customer->RegularTechs()->Count())
    throw Exception(QStringLiteral("定期技術を保存できませんでした"));
  if (SaveCustomerCategory(customer) < 0) throw Exception(QStringLiteral("評価区分を保存できませんでした"));
  return result;
}

int TDModuleCustomer::TakeFreeNumber(int shopID, int startID) {
  return GetFreeCustomerID(shopID, startID, CustomerSaveSearchBound(startID));
}

int TDModuleCustomer::WriteCustomerRow(TCustomer* customer, bool toBackup, bool isNew) {
  const int shopID = CustomerShopID(customer);
  TTable& t = TableCustomer;
  OpenCustomerTable(t, toBackup ? QStringLiteral("Customer_Backup.db") : QStringLiteral("Customer.db"));
  TCustomerCloseGuard close(t);
  bool newRow = true;
  int backupNo = 0;
  if (toBackup) {
    backupNo = GetNextBackupNo(customer);
    t.Append();
  } else if (!isNew && t.FindKey({customer->ID(), shopID})) {
    newRow = false;
    t.Edit();
  } else {
    t.Append();
  }
  auto field = [&](const char* name) -> TField& { return t.FieldByName(F(name)); };
  auto optional = [&](const char* name) { return t.FindField(F(name)); };
  field("CustomerID").SetAsInteger(customer->ID());
  field("ShopID").SetAsInteger(shopID);
  if (toBackup) field("No").SetAsInteger(backupNo);
  const TAddress* a = customer->Address();
  field("FamilyName").SetAsString(customer->FamilyName);
  field("FirstName").SetAsString(customer->FirstName);
  field("KanaFamilyName").SetAsString(customer->KanaFamilyName);
  field("KanaFirstName").SetAsString(customer->KanaFirstName);
  field("Sexuality").SetAsInteger(customer->Sexuality);
  field("PostNo1").SetAsString(a->PostNo1());
  field("PostNo2").SetAsString(a->PostNo2());
  field("Address1").SetAsString(a->Address1());
  field("Address2").SetAsString(a->Address2());
  field("Tel1").SetAsString(a->Tel1);
  field("Tel2").SetAsString(a->Tel2);
  field("Fax").SetAsString(a->Fax);
  field("Email1").SetAsString(a->Email1);
  field("Email2").SetAsString(a->Email2);
  field("Birthday").SetAsDateTime(customer->Birthday);
  field("BloodType").SetAsInteger(customer->BloodType);
  field("Married").SetAsBoolean(customer->Married);
  SetIDOrNull(field("AreaID"), customer->Area);
  SetIDOrNull(field("JobID"), customer->Job);
  SetIDOrNull(field("ReasonID"), customer->Reason);
  SetIDOrNull(field("HairStyleID"), customer->HairStyle);
  SetIDOrNull(field("PermaStyleID"), customer->PermaStyle);
  SetIDOrNull(field("ColorStyleID"), customer->ColorStyle);

  field("IntroducedType").SetAsInteger(customer->IntroducedType);
  field("IntroducedShopID").Clear();
  field("IntroducedCustomerID").Clear();
  field("IntroducedStaffID").Clear();
  if (TField* relation = optional("IntroducedRelationID")) relation->Clear();
  if (customer->IntroducedType == 1 && customer->IntroducedStaff) {
    SetIDOrNull(field("IntroducedShopID"), customer->IntroducedStaff->Shop());
    field("IntroducedStaffID").SetAsInteger(customer->IntroducedStaff->ID());
  } else if (customer->IntroducedType == 2 && customer->IntroducedCustomer) {
    field("IntroducedShopID").SetAsInteger(CustomerShopID(customer->IntroducedCustomer));
    field("IntroducedCustomerID").SetAsInteger(customer->IntroducedCustomer->ID());
    if (customer->IntroducedStaff) field("IntroducedStaffID").SetAsInteger(customer->IntroducedStaff->ID());
    if (TField* relation = optional("IntroducedRelationID")) relation->SetAsInteger(customer->IntroducedRelationID);
  }
  if (TField* generation = optional("GenerationID")) SetIDOrNull(*generation, customer->Generation);
  field("Memo").SetAsString(customer->Memo);
  // The last visit's date and shop move together: a copy held since before a later visit (or
  // the copy on an older slip) never moves the stored last visit back, neither its date nor
  // its shop; the settled saves keep both (NoteCustomerVisit). A table without the date
  // takes the shop as the copy has it.
  bool lastVisitWritten = true;
  if (TField* registerDate = optional("RegisterDate")) {
    TField& last = field("LastDate");
    lastVisitWritten = newRow || last.IsNull();
    if (CustomerSaveDateSet(customer->LastDate)) {
      if (newRow) registerDate->SetAsDateTime(customer->LastDate);
      if (lastVisitWritten || std::floor(last.AsDateTime()) < std::floor(customer->LastDate)) {
        last.SetAsDateTime(customer->LastDate);
        lastVisitWritten = true;
      }
    } else if (newRow && !toBackup) {
      // Registered before any visit: today is the day of registration.
      registerDate->SetAsDateTime(Date());
    }
  }
  if (lastVisitWritten) SetIDOrNull(field("LastShopID"), customer->LastShop);
  if (TField* code = optional("AddressBarcode")) {
    if (a->AddressBarcode.isEmpty()) customer->Address()->AddressBarcode = CustomerAddressCode(*a);
    code->SetAsString(a->AddressBarcode);
  }
  if (TField* email = optional("DisabledEmailDM")) {
    email->SetAsBoolean(customer->DisabledEmailDM);
    field("DisabledLetterDM").SetAsBoolean(customer->DisabledLetterDM);
  }
  if (TField* lastUpdate = optional("LastUpdate")) lastUpdate->SetAsDateTime(Date());
  if (TField* key = optional("CustomerKey")) {
    key->SetAsString(QStringLiteral("%1-%2").arg(shopID).arg(customer->ID()));
    field("Tel1ID").SetAsString(ExtractDigits(a->Tel1));
    field("Tel2ID").SetAsString(ExtractDigits(a->Tel2));
    field("DefaultPhotoID").SetAsInteger(customer->DefaultPhotoID);
    field("FrontPhotoID").SetAsInteger(customer->FrontPhotoID);
    field("SidePhotoID").SetAsInteger(customer->SidePhotoID);
    field("BackPhotoID").SetAsInteger(customer->BackPhotoID);
  }
  if (TField* rank = optional("RankID")) SetIDOrNull(*rank, customer->Rank);
  if (TField* abc = optional("ABCGenerationID")) SetIDOrNull(*abc, customer->ABCGeneration);
  t.Post();
  return customer->ID();
}

void TDModuleCustomer::SaveIntroducerLinks(TCustomer* customer) {
  TCustomer* introducer = customer->IntroducedCustomer;
  auto relation = TCustomerRelation::NewFor(customer, customer->IntroducedRelationID, introducer);
  relation->Memo = QStringLiteral("紹介された");
  if (!SaveRelation(relation.get())) throw Exception(QStringLiteral("紹介者との関係を保存できませんでした"));
  auto reverse = relation->CreateReverse();
  reverse->Memo = QStringLiteral("紹介した");
  if (!SaveRelation(reverse.get())) throw Exception(QStringLiteral("紹介者との関係を保存できませんでした"));
  auto memo = TCustomerNextMemo::New();
  memo->SpecialKey = MakeIntroMemoKey(CustomerShopID(customer), customer->ID());
  memo->SetCaption(customer->FamilyName + QStringLiteral(" ") + customer->FirstName + QStringLiteral(" 様を紹介"));
  memo->ImageIndex = 7;
  if (SaveNextMemoOfCustomer(CustomerShopID(introducer), introducer->ID(), memo.get(), nullptr) < 0)
    throw Exception(QStringLiteral("紹介のメモを保存できませんでした"));
}

int TDModuleCustomer::GetNextBackupNo(TCustomer* customer) {
  TQuery& q = QueryBackupTool;
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT MAX(B.\"No\") AS MaxNo FROM \"Customer_Backup.db\" B "
                              "WHERE B.CustomerID=:CUSTOMERID AND B.ShopID=:SHOPID"));
  q.ParamByName(F("SHOPID")).SetAsInteger(CustomerShopID(customer));
  q.ParamByName(F("CUSTOMERID")).SetAsInteger(customer->ID());
  TCustomerCloseGuard close(q);
  q.Open();
  TField& maxNo = q.FieldByName(F("MaxNo"));
  return (q.IsEmpty() || maxNo.IsNull()) ? 1 : maxNo.AsInteger() + 1;
}

void TDModuleCustomer::UpdateNewCustomerSlips(TCustomer* customer) {
  // The first-visit slip carries the customer's attributes as last saved, for the
  // analyses over the slip tables. A missing table or column leaves that table alone.
  auto session = Session();
  const int shopID = CustomerShopID(customer);
  for (const QString& table : {QStringLiteral("Slip"), QStringLiteral("Slip_R")}) {
    try {
      const QString real = session->ResolveTableName(table);
      if (real.isEmpty()) continue;
      QStringList columns;
      for (const TDbColumnInfo& c : session->Columns(real)) columns << c.Name.toUpper();
      if (!columns.contains(QStringLiteral("ISNEWCUSTOMER"))) continue;
      QStringList sets;
      QVariantList params;
      auto set = [&](const char* name, const QVariant& value) {
        if (!columns.contains(QString::fromLatin1(name).toUpper())) return;
        sets << QString::fromLatin1(name) + QStringLiteral(" = ?");
        params << value;
      };
      auto idOrZero = [](const TNumberedObject* o) { return o ? o->ID() : 0; };
      set("GenerationID", idOrZero(customer->Generation));
      set("JobID", idOrZero(customer->Job));
      set("AreaID", idOrZero(customer->Area));
      set("ReasonID", idOrZero(customer->Reason));
      set("IntroducedType", customer->IntroducedType);
      QVariant introShop, introCustomer, introStaff, introRelation;
      if (customer->IntroducedType == 1 && customer->IntroducedStaff) {
        if (customer->IntroducedStaff->Shop()) introShop = customer->IntroducedStaff->Shop()->ID();
        introStaff = customer->IntroducedStaff->ID();
      } else if (customer->IntroducedType == 2 && customer->IntroducedCustomer) {
        introShop = CustomerShopID(customer->IntroducedCustomer);
        introCustomer = customer->IntroducedCustomer->ID();
        if (customer->IntroducedStaff) introStaff = customer->IntroducedStaff->ID();
        introRelation = customer->IntroducedRelationID;
      }
      set("IntroducedShopID", introShop);
      set("IntroducedCustomerID", introCustomer);
      set("IntroducedStaffID", introStaff);
      set("IntroducedRelationID", introRelation);
      params << shopID << customer->ID();
      session->ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE ShopID = ? AND CustomerID = ? AND IsNewCustomer = 1")
                              .arg(TDbSession::QuoteIdent(real), sets.join(QStringLiteral(", "))),
                          params);
    } catch (const std::exception& e) {
      vesmar::customers::LogCustomerError(QStringLiteral("新規来店伝票の更新"), e);
      return;
    }
  }
}

// ---- deleting --------------------------------------------------------------------------------

bool TDModuleCustomer::DeleteCustomerPoints(TCustomer* customer) {
  try {
    if (!Session()->TableExists(QStringLiteral("Cust_Pt"))) return true;
    TQuery& q = QueryDeleteCustomerPoint;
    q.Close();
    q.ParamByName(F("SHOPID")).SetAsInteger(CustomerShopID(customer));
    q.ParamByName(F("CUSTOMERID")).SetAsInteger(customer->ID());
    q.ExecSQL();
    return true;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("顧客ポイントの削除"), e);
    return false;
  }
}

void TDModuleCustomer::DeleteCustomerRows(TCustomer* customer, QStringList& photoFiles) {
  auto session = Session();
  const int shopID = CustomerShopID(customer);
  const int id = customer->ID();
  const QVariantList key{shopID, id};
  if (session->TableExists(QStringLiteral("Cust_Pt")))
    session->ExecNative(QStringLiteral("DELETE FROM Cust_Pt WHERE ShopID = ? AND CustomerID = ?"), key);
  session->ExecNative(QStringLiteral("DELETE FROM Customer_Relation WHERE (ShopID = ? AND CustomerID = ?) OR "
                                     "(DestCustomerShopID = ? AND DestCustomerID = ?)"),
                      {shopID, id, shopID, id});
  session->ExecNative(QStringLiteral("DELETE FROM Customer_Tech WHERE ShopID = ? AND CustomerID = ?"), key);
  session->ExecNative(QStringLiteral("DELETE FROM Customer_Next WHERE ShopID = ? AND CustomerID = ?"), key);
  if (session->TableExists(QStringLiteral("Customer_Photo"))) {
    for (const auto& row : session->SelectRows(
             QStringLiteral("SELECT FolderName, FileName FROM Customer_Photo WHERE ShopID = ? AND CustomerID = ?"), key))
      photoFiles << row[0].toString() + u'/' + row[1].toString();
    session->ExecNative(QStringLiteral("DELETE FROM Customer_Photo WHERE ShopID = ? AND CustomerID = ?"), key);
  }
}

bool TDModuleCustomer::DeleteCustomer(TCustomer* customer) {
  QStringList photoFiles;
  bool found = false;
  try {
    found = DeleteCustomer(customer, &photoFiles);
  } catch (const std::exception&) {
    return false;  // logged, nothing changed
  }
  RemoveCustomerPhotoFiles(photoFiles);
  return found;
}

bool TDModuleCustomer::DeleteCustomer(TCustomer* customer, QStringList* photoFiles) {
  bool found = false;
  try {
    // The archive copy, the side rows and the row go together or not at all.
    TDbTransaction transaction(TableCustomer.Session());
    WriteCustomerRow(customer, true, false);
    DeleteCustomerRows(customer, *photoFiles);
    found = Session()->ExecNative(QStringLiteral("DELETE FROM Customer WHERE ShopID = ? AND CustomerID = ?"),
                                  {CustomerShopID(customer), customer->ID()}) > 0;
    transaction.Commit();
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(
        QStringLiteral("顧客の削除 (%1-%2)").arg(CustomerShopID(customer)).arg(customer->ID()), e);
    TableCustomer.SetTableName(QStringLiteral("Customer.db"));
    photoFiles->clear();
    throw;
  }
  TableCustomer.SetTableName(QStringLiteral("Customer.db"));
  return found;
}

void TDModuleCustomer::RemoveCustomerPhotoFiles(const QStringList& photoFiles) {
  // Picture files go only once the rows are gone for good, and only inside the photo folder.
  const QString photoDir = Environment ? Environment->PhotoDir : QString();
  if (photoDir.isEmpty()) return;
  const QString root = QFileInfo(photoDir).canonicalFilePath();
  for (QString relative : photoFiles) {
    // FolderName is relative to the photo folder (empty for a file directly in it).
    relative = NormalizePath(relative);
    while (relative.startsWith(u'/')) relative.remove(0, 1);
    const QString file = QFileInfo(QDir(photoDir).filePath(relative)).canonicalFilePath();
    if (!root.isEmpty() && !file.isEmpty() && IsPathInside(file, root)) QFile::remove(file);
  }
}

// ---- the visit dates of the customer row ---------------------------------------------------

namespace {

// LastDate and LastShopID where the table has them (older tables get them at the start's
// maintenance); the session caches the columns.
struct TCustomerVisitColumns {
  bool LastDate = false;
  bool LastShop = false;
};

TCustomerVisitColumns CustomerVisitColumnsOf(TDbSession& session) {
  TCustomerVisitColumns c;
  for (const TDbColumnInfo& column : session.Columns(QStringLiteral("Customer"))) {
    if (column.Name.compare(QLatin1String("LastDate"), Qt::CaseInsensitive) == 0) c.LastDate = true;
    if (column.Name.compare(QLatin1String("LastShopID"), Qt::CaseInsensitive) == 0) c.LastShop = true;
  }
  return c;
}

}  // namespace

int TDModuleCustomer::NoteCustomerVisit(int customerShopID, int customerID, TDateTime date, int visitShopID) {
  if (customerID < 1 || !CustomerSaveDateSet(date)) return 0;
  auto session = Session();
  const TCustomerVisitColumns columns = CustomerVisitColumnsOf(*session);
  if (!columns.LastDate) return 0;
  const double day = std::floor(date);
  const QString shop = columns.LastShop ? QStringLiteral(", LastShopID = ?") : QString();
  QVariantList params{day};
  if (columns.LastShop) params << (visitShopID > 0 ? QVariant(visitShopID) : QVariant());
  params << customerShopID << customerID << day;
  return session->ExecNative(QStringLiteral("UPDATE %1 SET LastDate = ?%2 WHERE ShopID = ? AND CustomerID = ? AND "
                                            "(LastDate IS NULL OR LastDate < ?)")
                                 .arg(session->TableIdent(QStringLiteral("Customer")), shop),
                             params);
}

int TDModuleCustomer::ForgetCustomerVisit(int customerShopID, int customerID, TDateTime date) {
  if (customerID < 1 || !CustomerSaveDateSet(date)) return 0;
  auto session = Session();
  const TCustomerVisitColumns columns = CustomerVisitColumnsOf(*session);
  if (!columns.LastDate || !session->TableExists(QStringLiteral("Slip_R"))) return 0;
  const double day = std::floor(date);
  const QString slips = session->TableIdent(QStringLiteral("Slip_R"));
  // The latest settled slip left; of two that day the one of the highest shop number.
  const QString latest = QStringLiteral("(SELECT %3 FROM %1 r WHERE r.CustomerShopID = %2.ShopID AND "
                                        "r.CustomerID = %2.CustomerID ORDER BY r.\"Date\" DESC, r.ShopID DESC LIMIT 1)");
  const QString customers = session->TableIdent(QStringLiteral("Customer"));
  QString set = QStringLiteral("LastDate = ") + latest.arg(slips, customers, QStringLiteral("r.\"Date\""));
  if (columns.LastShop) set += QStringLiteral(", LastShopID = ") + latest.arg(slips, customers, QStringLiteral("r.ShopID"));
  return session->ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE ShopID = ? AND CustomerID = ? AND LastDate >= ? AND "
                                            "LastDate < ?")
                                 .arg(customers, set),
                             {customerShopID, customerID, day, day + 1});
}
