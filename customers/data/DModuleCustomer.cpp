// The customer data module: components, creation, the record reader and the walk-in
// customer.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/data/CustomerLookup.h"
#include "customers/postal/PostNoDm.h"
#include "platform/rtl/DateUtils.h"

using vesmar::customers::F;

namespace {

TTable& CustomerDmTable(TDModuleCustomer& m, const char* name, const char* table) {
  TTable& t = m.AddComponent<TTable>(F(name));
  t.SetTableName(QString::fromUtf8(table));
  return t;
}

TQuery& CustomerDmQuery(TDModuleCustomer& m, const char* name, const char* sql) {
  TQuery& q = m.AddComponent<TQuery>(F(name));
  // Without sql the query has no statement yet, as with QueryTool, and needs one before it is
  // opened.
  if (sql) q.SetSQLText(QString::fromUtf8(sql));
  return q;
}

// Trimmed text of a field; empty when the field is missing or null. The name is a string
// literal: a search reads it for every customer it lists.
QString CustomerDmText(TDataSet& ds, const char* name) {
  TField* f = ds.FindFieldByLiteral(name);
  return (!f || f->IsNull()) ? QString() : Trim(f->AsString());
}

}  // namespace

// Static, so it applies to every instance: while true, ReadCustomerFields returns before the
// styles, the last shop, the introducer and the computed address code.
bool TDModuleCustomer::LightRead = false;
// While true, ReadCustomer leaves the next-visit memos unread, and code that needs them has to
// load them itself.
bool TDModuleCustomer::DeferNextMemos = false;

namespace vesmar::customers {
void LogCustomerError(const QString& operation, const std::exception& error) {
  AddErrorLogLine(QStringLiteral(" ") + operation + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}
}  // namespace vesmar::customers

QString CustomerAddressCode(const TAddress& address) {
  try {
    return GetDModulePostNo()->MakeAddressCode(address.GetPostNo(), address.GetFullAddress());
  } catch (const std::exception&) {
    return {};  // an invalid postal code has no address code
  }
}

// The shop number under which a customer's rows are looked up and written: the customer's own
// shop, else the current one, else 0. A customer without a shop is therefore treated as one of the
// current shop.
int CustomerShopID(const TCustomer* customer) {
  if (customer && customer->Shop) return customer->Shop->ID();
  if (CurrentShop) return CurrentShop->ID();
  return 0;
}

// The components are bound to members here, in the initialiser list. Both number queries take the
// highest CustomerID within one shop; the kana one looks only between STARTID and ENDID, both ends
// included. MAX gives NULL, not 0, when no row matches, so a reader of MaxID has to allow for
// that.
TDModuleCustomer::TDModuleCustomer()
    : QueryCustomerList(CustomerDmQuery(*this, "QueryCustomerList", nullptr)),
      QueryCheckFindCustomer(CustomerDmQuery(*this, "QueryCheckFindCustomer", nullptr)),
      TableCustomer(CustomerDmTable(*this, "TableCustomer", "Customer.db")),
      QueryGetNewCustomerID(CustomerDmQuery(*this, "QueryGetNewCustomerID",
                                            "SELECT MAX(C.CustomerID) AS MaxID\n"
                                            "FROM \"Customer.db\" C\n"
                                            "WHERE C.ShopID=:SHOPID")),
      QueryGetNewCustomerID_Kana(
          CustomerDmQuery(*this, "QueryGetNewCustomerID_Kana",
                          "SELECT MAX(C.CustomerID) AS MaxID\n"
                          "FROM \"Customer.db\" C\n"
                          "WHERE C.ShopID=:SHOPID AND C.CustomerID BETWEEN :STARTID AND :ENDID")),
      TableCustomerSearch(CustomerDmTable(*this, "TableCustomerSearch", "Customer.db")),
      QueryGetIntroduceCustomerList(CustomerDmQuery(*this, "QueryGetIntroduceCustomerList",
                                                    "SELECT *\n"
                                                    "FROM \"Customer.db\" C\n"
                                                    "WHERE C.ShopID=:SHOPID AND C.IntroducedCustomerID=:CUSTOMERID")),
      QueryDeleteCustomerPoint(CustomerDmQuery(*this, "QueryDeleteCustomerPoint",
                                               "DELETE FROM \"Cust_Pt.db\" C\n"
                                               "WHERE C.ShopID=:SHOPID AND C.CustomerID=:CUSTOMERID")),
      QueryBackupTool(CustomerDmQuery(*this, "QueryBackupTool", nullptr)),
      TableSlip(CustomerDmTable(*this, "TableSlip", "Slip.db")),
      QueryTool(CustomerDmQuery(*this, "QueryTool", nullptr)),
      TableCustomer_Relation(CustomerDmTable(*this, "TableCustomer_Relation", "Customer_Relation.db")),
      TableCustomer_Tech(CustomerDmTable(*this, "TableCustomer_Tech", "Customer_Tech.db")),
      TableCustomer_Category(CustomerDmTable(*this, "TableCustomer_Category", "Customer_Category.db")),
      TableCustomer_Next(CustomerDmTable(*this, "TableCustomer_Next", "Customer_Next.db")),
      TableCustomer_DeadAddress(CustomerDmTable(*this, "TableCustomer_DeadAddress", "Customer_DeadAddress.db")),
      QueryCategory(CustomerDmQuery(*this, "QueryCategory", nullptr)) {}

TDModuleCustomer::~TDModuleCustomer() = default;

void TDModuleCustomer::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  // CustomerAddressCode works through the postal module, so that module gets this data folder
  // before any customer is read or saved below.
  GetDModulePostNo()->SetDatabaseName(DataFolder);
  // The two steps have a try block each, so a failure with the walk-in row does not keep the
  // highest number from being read.
  try {
    EnsureShopCustomer();
  } catch (const std::exception& e) {
    // The module is made all the same; the walk-in row is tried again at the next start.
    vesmar::customers::LogCustomerError(QStringLiteral("店舗客の確認"), e);
  }
  // The shop's highest number is the mark that typed numbers are checked against; without
  // it every number above the margin, the proposed one too, would be questioned.
  try {
    // 0 stands for the current shop.
    InitMaxCustomerID(0);
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("顧客番号の最大値の取得"), e);
  }
}

TDModuleCustomer* GetDModuleCustomer() { return GetDataModuleInstance<TDModuleCustomer>(); }

// ---- record reader ---------------------------------------------------------------------------

TCustomer* TDModuleCustomer::ReadCustomer(TDataSet& dataSet, int depth) {
  TField* id = dataSet.FindFieldByLiteral("CustomerID");
  // Only a missing or null number means that there is no customer; number 0 is valid, as the
  // walk-in customer has it.
  if (!id || id->IsNull()) return nullptr;
  auto customer = TCustomer::New();
  ReadCustomerFields(dataSet, customer.get(), depth);
  // Memos are an extra: if loading them raises, the error is logged and the customer is still
  // returned.
  if (!DeferNextMemos) {
    try {
      LoadNextMemos(customer.get(), customer->NextMemos());
    } catch (const std::exception& e) {
      vesmar::customers::LogCustomerError(QStringLiteral("次回来店メモの読み込み"), e);
    }
  }
  // Needs the birthday, so it runs after ReadCustomerFields; the notices are built relative to
  // today.
  customer->BuildBirthdayNotices(Date());
  // The caller owns the returned customer.
  return customer.release();
}

// Fills the given customer from the current row and returns false, with the customer untouched,
// when the row has no number. Fields are looked up by name, so a query may select only some
// columns. Most missing columns give an empty or default value, but the groups tested for presence
// keep what the customer held before, which matters when an object is filled a second time.
bool TDModuleCustomer::ReadCustomerFields(TDataSet& ds, TCustomer* c, int depth) {
  using vesmar::customers::FieldIntOr;
  using vesmar::customers::FindMaster;
  TField* id = ds.FindFieldByLiteral("CustomerID");
  if (!id || id->IsNull()) return false;

  TField* shop = ds.FindFieldByLiteral("ShopID");
  // With no ShopID or no shop list the shop is null, and CustomerShopID then falls back to the
  // current shop.
  c->Shop = (shop && !shop->IsNull() && ShopList) ? ShopList->FindByID(shop->AsInteger()) : nullptr;
  c->SetID(id->AsInteger());
  c->FamilyName = CustomerDmText(ds, "FamilyName");
  c->FirstName = CustomerDmText(ds, "FirstName");
  c->KanaFamilyName = CustomerDmText(ds, "KanaFamilyName");
  c->KanaFirstName = CustomerDmText(ds, "KanaFirstName");
  c->Sexuality = static_cast<uint8_t>(FieldIntOr(ds, "Sexuality", 0));
  TAddress* a = c->Address();
  TField* postNo1 = ds.FindFieldByLiteral("PostNo1");
  TField* postNo2 = ds.FindFieldByLiteral("PostNo2");
  // The postal code parts are taken as stored, while the address texts below are trimmed.
  a->SetPostNo1(postNo1 && !postNo1->IsNull() ? postNo1->AsString() : QString());
  a->SetPostNo2(postNo2 && !postNo2->IsNull() ? postNo2->AsString() : QString());
  a->SetAddress1(CustomerDmText(ds, "Address1"));
  a->SetAddress2(CustomerDmText(ds, "Address2"));
  a->Tel1 = CustomerDmText(ds, "Tel1");
  a->Tel2 = CustomerDmText(ds, "Tel2");
  a->Fax = CustomerDmText(ds, "Fax");
  a->Email1 = CustomerDmText(ds, "Email1");
  a->Email2 = CustomerDmText(ds, "Email2");
  // A null code clears the old one; a missing column leaves it, and the full read below computes a
  // code only if it is empty.
  if (TField* code = ds.FindFieldByLiteral("AddressBarcode"))
    a->AddressBarcode = code->IsNull() ? QString() : code->AsString();

  TField* birthday = ds.FindFieldByLiteral("Birthday");
  c->SetBirthday((birthday && !birthday->IsNull()) ? birthday->AsDateTime() : TCustomer::NoBirthday);
  c->Area = FindMaster(AreaList, ds, "AreaID");
  c->Job = FindMaster(JobList, ds, "JobID");
  c->BloodType = static_cast<uint8_t>(FieldIntOr(ds, "BloodType", 0));
  TField* married = ds.FindFieldByLiteral("Married");
  c->Married = married && !married->IsNull() && married->AsBoolean();
  TField* memo = ds.FindFieldByLiteral("Memo");
  // The memo is not trimmed, so its leading and trailing blanks and line breaks survive.
  c->Memo = (memo && !memo->IsNull()) ? memo->AsString() : QString();
  c->Reason = FindMaster(ReasonList, ds, "ReasonID");
  // The e-mail column decides for both flags: without it the letter flag is not read either.
  if (TField* email = ds.FindFieldByLiteral("DisabledEmailDM")) {
    c->DisabledEmailDM = !email->IsNull() && email->AsBoolean();
    TField* letter = ds.FindFieldByLiteral("DisabledLetterDM");
    c->DisabledLetterDM = letter && !letter->IsNull() && letter->AsBoolean();
  }
  // A null generation leaves the customer's value as it was; the same holds for the rank below.
  if (TField* generation = ds.FindFieldByLiteral("GenerationID"); generation && !generation->IsNull())
    c->Generation = GenerationList->FindByIDOrUnknown(generation->AsInteger(), true);
  // The presence of CustomerKey decides whether the four photo numbers are read; -1 is the
  // fallback for each.
  if (ds.FindFieldByLiteral("CustomerKey")) {
    c->DefaultPhotoID = FieldIntOr(ds, "DefaultPhotoID", -1);
    c->FrontPhotoID = FieldIntOr(ds, "FrontPhotoID", -1);
    c->SidePhotoID = FieldIntOr(ds, "SidePhotoID", -1);
    c->BackPhotoID = FieldIntOr(ds, "BackPhotoID", -1);
  }
  if (TField* rank = ds.FindFieldByLiteral("RankID"); rank && !rank->IsNull())
    c->Rank = CustomerRankList->FindByID(rank->AsInteger());
  if (ds.FindFieldByLiteral("ABCGenerationID")) {
    c->ABCGeneration = FindMaster(ABCGenerationList, ds, "ABCGenerationID");
    c->AvgCycle = FieldIntOr(ds, "AvgCycle", 0);
  }
  // What follows needs more lookups, among them the address code and possibly a second customer. A
  // light read still counts as success, and the fields below keep the values they had.
  if (LightRead) return true;

  // Computed only when the row brought no code, and only now, since it needs the postal code and
  // address set above. It is put into the object; nothing is written to the table here.
  if (a->AddressBarcode.isEmpty()) a->AddressBarcode = CustomerAddressCode(*a);
  c->HairStyle = FindMaster(HairStyleList, ds, "HairStyleID");
  c->PermaStyle = FindMaster(PermaStyleList, ds, "PermaStyleID");
  c->ColorStyle = FindMaster(ColorStyleList, ds, "ColorStyleID");
  TField* lastShop = ds.FindFieldByLiteral("LastShopID");
  c->LastShop = (lastShop && !lastShop->IsNull() && ShopList) ? ShopList->FindByID(lastShop->AsInteger()) : nullptr;

  c->IntroducedType = static_cast<uint8_t>(FieldIntOr(ds, "IntroducedType", 0));
  auto introducedStaff = [&]() -> TStaff* {
    TField* s = ds.FindFieldByLiteral("IntroducedStaffID");
    return (s && !s->IsNull() && AllStaffList) ? AllStaffList->FindByID(s->AsInteger()) : nullptr;
  };
  // Type 1 reads a staff member, type 2 a staff member and a customer. For another type the
  // introducer fields are not touched.
  if (c->IntroducedType == 1) {
    c->IntroducedStaff = introducedStaff();
  } else if (c->IntroducedType == 2) {
    c->IntroducedStaff = introducedStaff();
    // Reading an introducer is itself a customer read. A read with a depth above 0 stops here, so
    // it does not go on to the introducer's own introducer, which could otherwise run along a
    // chain or round a circle.
    if (depth <= 0) {
      const int introducerID = FieldIntOr(ds, "IntroducedCustomerID", 0);
      // Number 0 is the walk-in customer, so introducers start at 1; a lower number gives none.
      c->IntroducedCustomer =
          introducerID >= 1 ? GetCustomer(FieldIntOr(ds, "IntroducedShopID", 0), introducerID, nullptr, true) : nullptr;
      c->IntroducedRelationID = static_cast<uint8_t>(FieldIntOr(ds, "IntroducedRelationID", 0));
    }
  }
  return true;
}

bool TDModuleCustomer::EnsureShopCustomer() {
  // The walk-in customer belongs to each shop: look for (current shop, 0), not any shop's.
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  // Without a current shop there is no shop to store the row under, so nothing is created.
  if (shopID <= 0) return false;
  if (CustomerRowExists(shopID, 0)) return true;
  // ShopCustomer is prepared first and then saved; a SaveCustomer result of 0 counts as success.
  InitShopCustomer();
  return SaveCustomer(ShopCustomer, false, true) == 0;
}
