#include "bench/gen/VesmarGenData.h"

#include "bench/gen/GenDataAnalyses.h"
#include "bench/gen/GenDataNames.h"
#include "bench/gen/GenDataReports.h"
#include "bench/gen/GenDataSalary.h"
#include "bench/gen/GenDataScores.h"
#include "bench/gen/GenDataSheets.h"
#include "bench/gen/GenDataToday.h"
#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/model/VesmarDiscounts.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "database/DModuleMaintenance.h"
#include "database/DatabaseStatistics.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "database/goods/VesmarItemsDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Currency.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// splitmix64: small, fast and the same on every platform (the standard distributions are
// not), so a seed gives the same folder everywhere.
class TGenDataRandom {
 public:
  explicit TGenDataRandom(uint64_t seed) : FState(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) {}
  uint64_t Next() {
    uint64_t z = (FState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  double Real() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double p) { return Real() < p; }
  // An index drawn by the weights.
  template <class T, class W>
  int Weighted(const std::vector<T>& items, W weight) {
    int total = 0;
    for (const T& item : items) total += weight(item);
    if (total <= 0) return Below(static_cast<int>(items.size()));
    int r = Below(total);
    for (size_t i = 0; i < items.size(); ++i) {
      r -= weight(items[i]);
      if (r < 0) return static_cast<int>(i);
    }
    return static_cast<int>(items.size()) - 1;
  }

 private:
  uint64_t FState;
};

[[noreturn]] void GenDataFail(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString GenDataText(const char16_t* text) { return QString::fromUtf16(text); }

void GenDataWriteText(const QString& fileName, QString text) {
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(ToCp932(text)) < 0)
    GenDataFail(QStringLiteral("%1 を書き込めません。").arg(fileName));
}

// One generated customer, kept small: the slips carry a customer record made from it.
struct TGenDataCustomer {
  int ShopIndex = 0;
  int ID = 0;
  int Family = 0;
  int Given = 0;
  bool Female = true;
  int StaffIndex = 0;  // favourite member among the shop's hair staff
  int Cycle = 42;      // days
  double Loyalty = 0.8;
  bool Regular = false;  // first visit before the generated period
  bool Nail = false;     // also comes for nails (shops with the nail visit type)
  int Area = -1;  // index into the area and job lists, -1 none
  int Job = -1;
  TDateTime Birthday = TCustomer::NoBirthday;
  TDateTime First = 0;
  TDateTime LastDate = 0;  // the visit before the one being saved
  int Visits = 0;
  int CourseID = 0;    // the prepaid course bought (its number at the shop), 0 none
  int CourseLeft = 0;  // uses left on it
};

struct TGenDataVisit {
  TDateTime Time;  // date and time of arrival
  int Customer;
};

// The state of one run: the masters as the program loaded them, the customers and the visits.
class TGenDataRun {
 public:
  TGenDataRun(const TGenDataOptions& options, const std::function<void(const QString&)>& progress)
      : O(options), R(options.Seed), Progress(progress) {}

  void WriteMasters(TGenDataReport& report);
  void LoadMasters();
  void WriteCustomers(TGenDataReport& report);
  void PlanVisits(TGenDataReport& report);
  void WriteSlips(TGenDataReport& report);
  void WriteInShopSlips(TGenDataReport& report);
  void WriteStockIns(TGenDataReport& report);
  void WriteReserveColumns();
  int WriteReservations();
  int WriteAttendance();

 private:
  std::unique_ptr<TCustomer> MakeCustomer(const TGenDataCustomer& c) const;
  void FillSlip(TVesmarSlip* slip, TGenDataCustomer& c, TDateTime time, bool settled);
  void Say(const QString& text) const {
    if (Progress) Progress(text);
  }
  std::shared_ptr<TDbSession> Session() const { return TDbSession::ForFolder(Environment->DatabaseDir); }

  const TGenDataOptions& O;
  TGenDataRandom R;
  std::function<void(const QString&)> Progress;
  TDateTime Today = 0;
  std::vector<TGenDataCustomer> Customers;
  std::vector<TGenDataVisit> Visits;
  // Loaded masters (owned by the global lists).
  std::vector<TShop*> Shops;
  std::vector<std::vector<TStaff*>> HairStaff;  // per shop
  std::vector<std::vector<TStaff*>> NailStaff;  // per shop (empty: no nail visit type)
  std::vector<TVisitType*> VisitTypes;          // by GenDataVisitTypes index
  std::vector<TCustomerType*> CustomerTypes;    // 新規, 再来, 固定
  std::vector<TVesmarMenuItem*> TechMenus;      // by GenDataTechMenus index (repeats included)
  std::vector<int> TechMenuSource;              // index into GenDataTechMenus
  std::vector<TVesmarMenuItem*> Items;
  std::vector<int> ItemSource;
  TVesmarMenuItem* CourseMenu = nullptr;  // a course of head spas, and one use of it
  TVesmarMenuItem* DoseMenu = nullptr;
  TVesmarSlipItem* SoldCourse = nullptr;  // the course line of the slip being filled
  bool UsesCourse = false;
  std::vector<TNumberedObject*> Areas;
  std::vector<TNumberedObject*> Jobs;
  TVesmarDiscount* FirstVisitDiscount = nullptr;  // of shop 1; other shops use their own
  std::vector<TVesmarDiscount*> ShopDiscounts;
};

// ---- masters --------------------------------------------------------------------------------

void TGenDataRun::WriteMasters(TGenDataReport& report) {
  TDModuleMaster* m = GetDModuleMaster();
  // Records are built here, saved and dropped; the program's load then reads them back.
  std::vector<std::unique_ptr<TVisitType>> visitTypes;
  for (size_t i = 0; i < GenDataVisitTypeCount; ++i) {
    visitTypes.push_back(TVisitType::NewWithID(static_cast<int>(i) + 1, GenDataText(GenDataVisitTypes[i])));
    if (m->SaveVisitType(visitTypes.back().get()) < 0) GenDataFail(QStringLiteral("来店種別を保存できません。"));
  }
  for (size_t i = 0; i < GenDataCustomerTypeCount; ++i) {
    auto type = TCustomerType::NewWithID(static_cast<int>(i) + 1, GenDataText(GenDataCustomerTypes[i]));
    if (m->SaveNumberedListItem(type.get(), QStringLiteral("c_type.db"), QStringLiteral("CustomerTypeID")) < 0)
      GenDataFail(QStringLiteral("客種別を保存できません。"));
  }
  auto saveList = [m](const char16_t* const* names, size_t count, const char* table, const char* field) {
    for (size_t i = 0; i < count; ++i) {
      auto record = TNumberedObject::NewWithID(static_cast<int>(i) + 1, GenDataText(names[i]));
      if (m->SaveNumberedListItem(record.get(), QString::fromLatin1(table), QString::fromLatin1(field)) < 0)
        GenDataFail(QStringLiteral("%1 を保存できません。").arg(QString::fromLatin1(table)));
    }
  };
  saveList(GenDataRanks, GenDataRankCount, "Rank.db", "RankID");
  saveList(GenDataAreas, GenDataAreaCount, "Area.db", "AreaID");
  saveList(GenDataJobs, GenDataJobCount, "Job.db", "JobID");

  // Shops: the first one offers every visit type, the others hair and (every third) nails.
  std::vector<std::unique_ptr<TShop>> shops;
  for (int s = 0; s < O.Shops; ++s) {
    QString name = GenDataText(GenDataShopNames[static_cast<size_t>(s) % GenDataShopNameCount]);
    if (static_cast<size_t>(s) >= GenDataShopNameCount) name += QString::number(s + 1);
    auto shop = TShop::NewWithID(s + 1, name);
    shop->ShopType = 0;
    shop->VisitTypes()->AddItem(visitTypes[0].get(), false);
    if (s == 0 || s % 3 == 1) shop->VisitTypes()->AddItem(visitTypes[1].get(), false);
    if (s == 0) shop->VisitTypes()->AddItem(visitTypes[2].get(), false);
    shop->PrimaryVisitTypeID = 1;
    TAddress* a = shop->Address();
    a->SetPostNo1(QStringLiteral("%1").arg(R.Between(100, 359), 3, 10, QLatin1Char('0')));
    a->SetPostNo2(QStringLiteral("%1").arg(R.Between(0, 9999), 4, 10, QLatin1Char('0')));
    a->SetAddress1(GenDataText(GenDataCities[static_cast<size_t>(s) % GenDataCityCount]) +
                   GenDataText(GenDataTowns[static_cast<size_t>(R.Below(static_cast<int>(GenDataTownCount)))]) +
                   QStringLiteral("%1丁目%2番%3号").arg(R.Between(1, 5)).arg(R.Between(1, 20)).arg(R.Between(1, 15)));
    a->SetAddress2(GenDataText(GenDataBuildings[static_cast<size_t>(s) % GenDataBuildingCount]) +
                   QStringLiteral(" 1F"));
    a->Tel1 = QStringLiteral("03-%1-%2").arg(R.Between(1000, 9999)).arg(R.Between(0, 9999), 4, 10, QLatin1Char('0'));
    shop->CutChairs = R.Between(4, 10);
    shop->ShampooChairs = R.Between(2, 4);
    shop->FloorSpace = R.Between(15, 40) * 3.3;
    shop->Parking = R.Between(0, 4);
    shop->EnabledPrepaid = true;
    GenDataShopOpeningHours(shop.get());
    if (m->SaveShop(shop.get()) < 0) GenDataFail(QStringLiteral("店舗を保存できません。"));
    shops.push_back(std::move(shop));
  }
  report.Shops = O.Shops;

  // Staff: per shop, a manager and stylists for hair, and a nailist where the shop has nails.
  std::vector<std::unique_ptr<TNumberedObject>> ranks;
  for (size_t i = 0; i < GenDataRankCount; ++i)
    ranks.push_back(TNumberedObject::NewWithID(static_cast<int>(i) + 1, GenDataText(GenDataRanks[i])));
  std::vector<std::unique_ptr<TStaff>> staff;
  for (int s = 0; s < O.Shops; ++s) {
    TShop* shop = shops[static_cast<size_t>(s)].get();
    const bool nails = shop->VisitTypes()->Count() > 1;
    for (int k = 0; k < O.StaffPerShop; ++k) {
      auto member = TStaff::New();
      const bool female = R.Chance(0.6);
      const TGenDataName& family = GenDataFamilyNames[R.Below(static_cast<int>(GenDataFamilyNameCount))];
      const TGenDataName& given = female ? GenDataFemaleNames[R.Below(static_cast<int>(GenDataFemaleNameCount))]
                                         : GenDataMaleNames[R.Below(static_cast<int>(GenDataMaleNameCount))];
      member->FamilyName = GenDataText(family.Text);
      member->FirstName = GenDataText(given.Text);
      member->KanaFamilyName = GenDataText(family.Kana);
      member->KanaFirstName = GenDataText(given.Kana);
      member->Sexuality = female ? 1 : 0;
      member->Rank = ranks[static_cast<size_t>(k == 0 ? 0 : k < 3 ? 1 : k < O.StaffPerShop - 1 ? 2 : 3)].get();
      member->SetShop(shop);
      // The last member of a shop with nails does nails (and the treatments at shop 1).
      const bool nailist = nails && k == O.StaffPerShop - 1 && O.StaffPerShop > 1;
      if (nailist) {
        member->VisitTypes()->AddItem(visitTypes[1].get(), false);
        if (s == 0) member->VisitTypes()->AddItem(visitTypes[2].get(), false);
      } else {
        member->VisitTypes()->AddItem(visitTypes[0].get(), false);
      }
      member->Birthday = EncodeDate(R.Between(1970, 2004), R.Between(1, 12), R.Between(1, 28));
      member->EnteredDate = EncodeDate(R.Between(2008, 2024), 4, 1);
      member->Address()->Tel1 = QStringLiteral("090-%1-%2").arg(R.Between(1000, 9999)).arg(R.Between(1000, 9999));
      if (m->SaveStaff(member.get(), true) < 0) GenDataFail(QStringLiteral("スタッフを保存できません。"));
      staff.push_back(std::move(member));
    }
  }
  report.Staff = static_cast<int>(staff.size());

  // Categories and menus.
  std::vector<std::unique_ptr<TVesmarLargeCategory>> techLarge;
  std::vector<std::unique_ptr<TVesmarCategory>> techCategories;
  for (size_t i = 0; i < GenDataTechLargeCategoryCount; ++i) {
    TVisitType* vt = visitTypes[static_cast<size_t>(GenDataTechLargeCategoryVisitType[i])].get();
    auto large = TVesmarLargeCategory::NewWithID(static_cast<int>(i) + 1, GenDataText(GenDataTechLargeCategories[i]));
    large->VisitType = vt;
    if (m->SaveTechLargeCategory(large.get()) < 0) GenDataFail(QStringLiteral("技術大分類を保存できません。"));
    auto category = TVesmarCategory::NewWithVisitType(vt);
    category->SetID(static_cast<int>(i) + 1);
    category->SetCaption(GenDataText(GenDataTechLargeCategories[i]));
    category->LargeCategory = large.get();
    if (m->SaveCategory(category.get(), false) < 0) GenDataFail(QStringLiteral("技術分類を保存できません。"));
    techLarge.push_back(std::move(large));
    techCategories.push_back(std::move(category));
  }
  std::vector<std::unique_ptr<TVesmarLargeCategory>> itemLarge;
  std::vector<std::unique_ptr<TVesmarCategory>> itemCategories;
  for (size_t i = 0; i < GenDataItemCategoryCount; ++i) {
    auto large = TVesmarLargeCategory::NewWithID(static_cast<int>(i) + 1, GenDataText(GenDataItemCategories[i]));
    large->VisitType = visitTypes[0].get();
    large->ItemType = 1;
    if (m->SaveItemLargeCategory(large.get()) < 0) GenDataFail(QStringLiteral("商品大分類を保存できません。"));
    auto category = TVesmarCategory::NewWithVisitType(visitTypes[0].get());
    category->SetID(static_cast<int>(i) + 1);
    category->SetCaption(GenDataText(GenDataItemCategories[i]));
    category->LargeCategory = large.get();
    category->ItemType = 1;
    if (m->SaveCategory(category.get(), true) < 0) GenDataFail(QStringLiteral("商品分類を保存できません。"));
    itemLarge.push_back(std::move(large));
    itemCategories.push_back(std::move(category));
  }
  std::vector<std::unique_ptr<TVesmarMenuItem>> menus;
  for (int i = 0; i < O.TechMenus; ++i) {
    const TGenDataMenu& d = GenDataTechMenus[static_cast<size_t>(i) % GenDataTechMenuCount];
    auto menu = TVesmarMenuItem::NewWithKind(0);
    QString caption = GenDataText(d.Caption);
    if (static_cast<size_t>(i) >= GenDataTechMenuCount) caption += QStringLiteral("（%1）").arg(i / GenDataTechMenuCount + 1);
    menu->SetCaption(caption);
    menu->Price = Currency(d.Price);
    menu->Minutes = d.Minutes;
    menu->SetCategory(techCategories[static_cast<size_t>(d.Kind)].get());
    if (!m->SaveTechMenu(menu.get(), true)) GenDataFail(QStringLiteral("技術メニューを保存できません。"));
    menus.push_back(std::move(menu));
  }
  // A prepaid course: five head spas for the price of about four, each use a line of its own.
  {
    auto dose = TVesmarMenuItem::NewWithKind(0);
    dose->SetCaption(QStringLiteral("ヘッドスパ（回数券）"));
    dose->Price = Currency(0);
    dose->Minutes = 30;
    dose->PrepaidItemType = 2;
    dose->SetCategory(techCategories[4].get());
    if (!m->SaveTechMenu(dose.get(), true)) GenDataFail(QStringLiteral("回数券のメニューを保存できません。"));
    auto course = TVesmarMenuItem::NewWithKind(0);
    course->SetCaption(QStringLiteral("ヘッドスパ回数券 5回"));
    course->Price = Currency(16500);
    course->PrepaidItemType = 1;
    course->PrepaidMax = 5;
    course->PrepaidDose = dose.get();
    course->SetCategory(techCategories[4].get());
    if (!m->SaveTechMenu(course.get(), true)) GenDataFail(QStringLiteral("回数券を保存できません。"));
    menus.push_back(std::move(course));
    menus.push_back(std::move(dose));
  }
  for (int i = 0; i < O.Items; ++i) {
    const TGenDataMenu& d = GenDataItems[static_cast<size_t>(i) % GenDataItemCount];
    auto item = TVesmarMenuItem::NewWithKind(1);
    QString caption = GenDataText(d.Caption);
    if (static_cast<size_t>(i) >= GenDataItemCount) caption += QStringLiteral("（%1）").arg(i / GenDataItemCount + 1);
    item->SetCaption(caption);
    item->Price = Currency(d.Price);
    item->Cost = Currency(d.Price * 45 / 100);
    item->SetCategory(itemCategories[static_cast<size_t>(d.Kind)].get());
    if (!m->SaveItemMenu(item.get(), true)) GenDataFail(QStringLiteral("商品を保存できません。"));
    menus.push_back(std::move(item));
  }
  report.TechMenus = O.TechMenus + 2;
  report.Items = O.Items;
  GenDataWriteAnalysisMasters(O.Seed);
  // Records that refer to others go first.
  menus.clear();
  staff.clear();
}

// The masters as the program reads them: the records the slips and customers point into.
void TGenDataRun::LoadMasters() {
  ResetDataModules();
  TDModuleMaster* m = GetDModuleMaster();
  for (int s = 0; s < O.Shops; ++s) {
    TShop* shop = ShopList->FindByID(s + 1);
    if (!shop) GenDataFail(QStringLiteral("保存した店舗を読み込めません。"));
    Shops.push_back(shop);
  }
  for (size_t i = 0; i < GenDataVisitTypeCount; ++i) VisitTypes.push_back(VisitTypeList->FindByID(static_cast<int>(i) + 1));
  for (size_t i = 0; i < GenDataCustomerTypeCount; ++i)
    CustomerTypes.push_back(CustomerTypeList->FindByID(static_cast<int>(i) + 1));
  HairStaff.resize(Shops.size());
  NailStaff.resize(Shops.size());
  for (TStaff* member : *AllStaffList) {
    const auto it = std::find(Shops.begin(), Shops.end(), member->Shop());
    if (it == Shops.end()) continue;
    const size_t s = static_cast<size_t>(it - Shops.begin());
    (member->HasVisitType(VisitTypes[0]) ? HairStaff[s] : NailStaff[s]).push_back(member);
  }
  for (size_t s = 0; s < Shops.size(); ++s)
    if (HairStaff[s].empty()) GenDataFail(QStringLiteral("店舗にヘアのスタッフがいません。"));
  // Menus in ID order are the order they were saved in.
  for (int i = 0; i < AllTechMenuList->Count(); ++i) {
    TVesmarMenuItem* menu = AllTechMenuList->GetItem(i);
    if (menu->PrepaidItemType == 1) {
      CourseMenu = menu;
    } else if (menu->PrepaidItemType == 2) {
      DoseMenu = menu;
    } else {
      TechMenuSource.push_back(static_cast<int>(TechMenus.size() % GenDataTechMenuCount));
      TechMenus.push_back(menu);
    }
  }
  for (int i = 0; i < ItemMenuList->Count(); ++i) {
    Items.push_back(ItemMenuList->GetItem(i));
    ItemSource.push_back(i % static_cast<int>(GenDataItemCount));
  }
  for (int i = 0; i < AreaList->Count(); ++i) Areas.push_back(AreaList->GetItem(i));
  for (int i = 0; i < JobList->Count(); ++i) Jobs.push_back(JobList->GetItem(i));
  (void)m;
}

// ---- customers ------------------------------------------------------------------------------

std::unique_ptr<TCustomer> TGenDataRun::MakeCustomer(const TGenDataCustomer& c) const {
  auto customer = TCustomer::New();
  customer->SetID(c.ID);
  customer->Shop = Shops[static_cast<size_t>(c.ShopIndex)];
  const TGenDataName& family = GenDataFamilyNames[static_cast<size_t>(c.Family)];
  const TGenDataName& given = c.Female ? GenDataFemaleNames[static_cast<size_t>(c.Given)]
                                       : GenDataMaleNames[static_cast<size_t>(c.Given)];
  customer->FamilyName = GenDataText(family.Text);
  customer->FirstName = GenDataText(given.Text);
  customer->KanaFamilyName = GenDataText(family.Kana);
  customer->KanaFirstName = GenDataText(given.Kana);
  customer->Sexuality = c.Female ? 1 : 0;
  if (c.Birthday != TCustomer::NoBirthday) customer->SetBirthday(c.Birthday);
  if (c.Area >= 0) customer->Area = Areas[static_cast<size_t>(c.Area)];
  if (c.Job >= 0) customer->Job = Jobs[static_cast<size_t>(c.Job)];
  customer->LastDate = c.LastDate;
  GenDataAnalysisCustomer(customer.get(), O.Seed);
  GenDataSheetCustomer(customer.get(), !c.Regular, O.Seed);
  return customer;
}

void TGenDataRun::WriteCustomers(TGenDataReport& report) {
  Today = Date();
  const TDateTime start = Today - (O.Days - 1);
  std::vector<int> nextID(Shops.size(), 1);
  Customers.resize(static_cast<size_t>(std::max(0, O.Customers)));
  TDModuleCustomer* dm = GetDModuleCustomer();
  GetDModuleLastVisit();
  GetDModuleSlip();
  std::shared_ptr<TDbSession> session = Session();
  size_t done = 0;
  while (done < Customers.size()) {
    TDbTransaction transaction(*session);
    const size_t end = std::min(Customers.size(), done + static_cast<size_t>(std::max(1, O.BatchSize)));
    for (; done < end; ++done) {
      TGenDataCustomer& c = Customers[done];
      // The first shop is the largest.
      c.ShopIndex = Shops.size() > 1 && R.Chance(0.45) ? 0 : R.Below(static_cast<int>(Shops.size()));
      c.ID = nextID[static_cast<size_t>(c.ShopIndex)]++;
      c.Female = R.Chance(0.72);
      c.Family = R.Below(static_cast<int>(GenDataFamilyNameCount));
      c.Given = R.Below(static_cast<int>(c.Female ? GenDataFemaleNameCount : GenDataMaleNameCount));
      c.StaffIndex = R.Below(static_cast<int>(HairStaff[static_cast<size_t>(c.ShopIndex)].size()));
      c.Cycle = c.Female ? R.Between(28, 84) : R.Between(21, 49);
      c.Loyalty = 0.55 + 0.43 * R.Real();
      c.Regular = R.Chance(0.3);
      c.Nail = c.Female && !NailStaff[static_cast<size_t>(c.ShopIndex)].empty() && R.Chance(0.2);
      // Regular customers came before the period; the others come first within it.
      c.First = c.Regular ? start - R.Between(30, 1500) : start + R.Below(std::max(1, O.Days));

      if (R.Chance(0.88)) {
        const int age = c.Female ? R.Between(16, 72) : R.Between(15, 68);
        int y = 0, mo = 0, d = 0;
        DecodeDate(Today, y, mo, d);
        c.Birthday = EncodeDate(y - age, R.Between(1, 12), R.Between(1, 28));
      }
      if (!Areas.empty()) c.Area = R.Weighted(Areas, [](TNumberedObject* x) { return x->ID() == 1 ? 6 : x->ID() == 2 ? 3 : 1; });
      if (!Jobs.empty() && R.Chance(0.7)) c.Job = R.Below(static_cast<int>(Jobs.size()));
      c.LastDate = c.Regular ? c.First : 0;  // regulars were registered at a visit before the period
      std::unique_ptr<TCustomer> customer = MakeCustomer(c);
      customer->UpdateGeneration(Today);
      TAddress* a = customer->Address();
      const size_t city = static_cast<size_t>(c.ShopIndex) % GenDataCityCount;
      a->SetPostNo1(QStringLiteral("%1").arg(R.Between(100, 359), 3, 10, QLatin1Char('0')));
      a->SetPostNo2(QStringLiteral("%1").arg(R.Between(0, 9999), 4, 10, QLatin1Char('0')));
      a->SetAddress1((R.Chance(0.8) ? GenDataText(GenDataCities[city])
                                    : GenDataText(GenDataCities[static_cast<size_t>(R.Below(static_cast<int>(GenDataCityCount)))])) +
                     GenDataText(GenDataTowns[static_cast<size_t>(R.Below(static_cast<int>(GenDataTownCount)))]) +
                     QStringLiteral("%1丁目%2番%3号").arg(R.Between(1, 6)).arg(R.Between(1, 30)).arg(R.Between(1, 20)));
      if (R.Chance(0.35))
        a->SetAddress2(GenDataText(GenDataBuildings[static_cast<size_t>(R.Below(static_cast<int>(GenDataBuildingCount)))]) +
                       QStringLiteral(" %1%2").arg(R.Between(1, 8)).arg(R.Between(1, 12), 2, 10, QLatin1Char('0')));
      static const char* const mobile[] = {"090", "080", "070"};
      a->Tel1 = QStringLiteral("%1-%2-%3")
                    .arg(QString::fromLatin1(mobile[R.Below(3)]))
                    .arg(R.Between(1000, 9999))
                    .arg(R.Between(0, 9999), 4, 10, QLatin1Char('0'));
      if (R.Chance(0.25))
        a->Tel2 = QStringLiteral("03-%1-%2").arg(R.Between(1000, 9999)).arg(R.Between(0, 9999), 4, 10, QLatin1Char('0'));
      if (R.Chance(0.45)) a->Email1 = QStringLiteral("guest%1.%2@example.jp").arg(c.ShopIndex + 1).arg(c.ID);
      customer->Staff = HairStaff[static_cast<size_t>(c.ShopIndex)][static_cast<size_t>(c.StaffIndex)];
      customer->BloodType = static_cast<uint8_t>(R.Below(5));
      if (dm->SaveCustomer(customer.get(), false, true) != c.ID)
        GenDataFail(QStringLiteral("顧客 %1-%2 を保存できません。").arg(c.ShopIndex + 1).arg(c.ID));
    }
    transaction.Commit();
    Say(QStringLiteral("顧客 %1 / %2").arg(done).arg(Customers.size()));
  }
  report.Customers = static_cast<int>(Customers.size());
}

// ---- visits ---------------------------------------------------------------------------------

void TGenDataRun::PlanVisits(TGenDataReport& report) {
  const TDateTime start = Today - (O.Days - 1);
  const TDateTime now = Now();
  // Lines per visit average about 2.1; a target of lines scales every cycle (two passes),
  // then visits beyond the target are dropped from the end of the period.
  auto plan = [&](double scale) {
    Visits.clear();
    TGenDataRandom r(O.Seed ^ 0x5EED5EEDULL);
    for (size_t i = 0; i < Customers.size(); ++i) {
      const TGenDataCustomer& c = Customers[i];
      const double cycle = std::max(7.0, c.Cycle * scale);
      double day = c.Regular ? c.First + cycle * (0.8 + 0.5 * r.Real()) : c.First;
      if (c.Regular)
        while (day < start) day += cycle * (0.8 + 0.5 * r.Real());
      bool first = true;
      while (day <= Today) {
        day = GenDataOpenDay(Shops[static_cast<size_t>(c.ShopIndex)], day);
        const TDateTime time = std::floor(day) + (10 * 60 + 15 * r.Below(36)) / 1440.0;
        // Today's visits are over by now: settled an hour after they came at the latest.
        if (time + 60.0 / 1440.0 <= now) Visits.push_back({time, static_cast<int>(i)});
        if (!first && !r.Chance(c.Loyalty)) break;
        first = false;
        day += cycle * (0.8 + 0.5 * r.Real());
      }
    }
  };
  // About 2.5 lines a visit (2.1 techniques, 0.36 goods): a target of lines scales every
  // cycle, three passes close in on it, and visits over it are then dropped at random.
  const double linesPerVisit = 2.47;
  double scale = 1.0;
  plan(scale);
  if (O.SlipLines > 0 && !Visits.empty()) {
    for (int pass = 0; pass < 3; ++pass) {
      scale = std::clamp(scale * Visits.size() * linesPerVisit / O.SlipLines, 0.02, 50.0);
      plan(scale);
    }
    const double wanted = O.SlipLines / linesPerVisit;
    if (Visits.size() > wanted) {
      TGenDataRandom r(O.Seed ^ 0xD20DD20DULL);
      const double keep = wanted / Visits.size();
      std::vector<TGenDataVisit> kept;
      kept.reserve(static_cast<size_t>(wanted) + 16);
      for (const TGenDataVisit& v : Visits)
        if (r.Chance(keep)) kept.push_back(v);
      Visits.swap(kept);
    }
  }
  std::stable_sort(Visits.begin(), Visits.end(), [](const TGenDataVisit& a, const TGenDataVisit& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.Customer < b.Customer;
  });
  (void)report;
}

// A slip of the customer's visit: visit types, staff, lines, discounts and payment.
void TGenDataRun::FillSlip(TVesmarSlip* slip, TGenDataCustomer& c, TDateTime time, bool settled) {
  const size_t s = static_cast<size_t>(c.ShopIndex);
  slip->Shop = Shops[s];
  {
    std::unique_ptr<TCustomer> customer = MakeCustomer(c);
    customer->UpdateGeneration(std::floor(time));
    slip->SetCustomer(std::move(customer));
  }
  slip->SetDate(std::floor(time));
  slip->InTime = time;
  const bool firstVisit = !c.Regular && c.Visits == 0;
  TCustomerType* type = CustomerTypes[firstVisit ? 0 : c.Visits + (c.Regular ? 3 : 0) >= 3 ? 2 : 1];

  // Nail customers come for nails one visit in three; the rest is hair.
  const bool nails = c.Nail && R.Below(3) == 0;
  TVisitType* visitType = nails ? VisitTypes[1] : VisitTypes[0];
  TStaff* staff = nails ? NailStaff[s][static_cast<size_t>(R.Below(static_cast<int>(NailStaff[s].size())))]
                        : HairStaff[s][static_cast<size_t>(c.StaffIndex)];
  const bool nominated = !firstVisit && !nails && R.Chance(0.65);
  if (!nails && !nominated && R.Chance(0.3))
    staff = HairStaff[s][static_cast<size_t>(R.Below(static_cast<int>(HairStaff[s].size())))];
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) {
    if (vt->ID() != visitType->ID()) continue;
    vt->SetEnabled(true);
    vt->CustomerType = type;
    vt->SetStaff(staff);
    if (nominated) vt->SetNominatedStaff(staff);
    // A next reservation is booked at the counter by some customers only, regulars more often.
    if (settled && R.Chance(c.Regular || c.Visits >= 2 ? 0.45 : 0.2)) vt->NextDate = std::floor(time) + c.Cycle;
  }
  slip->SlipStaff = staff;

  // Technique lines of the visit type (one to three), goods now and then.
  std::vector<int> offered;
  for (size_t i = 0; i < TechMenus.size(); ++i) {
    const int large = GenDataTechMenus[static_cast<size_t>(TechMenuSource[i])].Kind;
    if (GenDataTechLargeCategoryVisitType[static_cast<size_t>(large)] == (nails ? 1 : 0)) offered.push_back(static_cast<int>(i));
  }
  int minutes = 0;
  // Now and then a customer only buys goods between two visits: a slip without techniques.
  const bool goodsOnly = settled && !firstVisit && !nails && !Items.empty() && R.Chance(0.05);
  const int lineCount = offered.empty() || goodsOnly ? 0 : R.Chance(0.3) ? 1 : R.Chance(0.55) ? 2 : R.Chance(0.7) ? 3 : 4;
  std::vector<int> taken;
  for (int n = 0; n < lineCount; ++n) {
    const bool male = !c.Female;
    const int pick = offered[static_cast<size_t>(R.Weighted(offered, [&](int i) {
      const int source = TechMenuSource[static_cast<size_t>(i)];
      if (std::find(taken.begin(), taken.end(), i) != taken.end()) return 0;
      if (n == 0 && !nails && source != 0 && source != 1) return 0;  // a hair visit starts with a cut
      if (source == 0) return male ? 0 : GenDataTechMenus[0].Weight;
      if (source == 1) return male ? 60 : 0;
      return GenDataTechMenus[static_cast<size_t>(source)].Weight;
    }))];
    taken.push_back(pick);
    TVesmarMenuItem* menu = TechMenus[static_cast<size_t>(pick)];
    TVesmarSlipItem* line = slip->Techs()->GetItem(slip->Techs()->AddMenu(menu));
    if (!line->Staffs.empty()) line->Staffs[0] = staff;
    minutes += menu->Minutes;
  }
  // Head-spa courses: now and then a regular buys one (and has the first spa), and uses it on
  // most later hair visits until it is used up.
  SoldCourse = nullptr;
  UsesCourse = false;
  if (settled && !nails && !goodsOnly && CourseMenu && DoseMenu) {
    auto addLine = [&](TVesmarMenuItem* menu) {
      TVesmarSlipItem* line = slip->Techs()->GetItem(slip->Techs()->AddMenu(menu));
      if (!line->Staffs.empty()) line->Staffs[0] = staff;
      return line;
    };
    if (c.CourseLeft > 0 && R.Chance(0.7)) {
      addLine(DoseMenu)->PrepaidRefID = c.CourseID;
      UsesCourse = true;
    } else if (c.CourseID == 0 && !firstVisit && R.Chance(0.03)) {
      SoldCourse = addLine(CourseMenu);
      addLine(DoseMenu);
    }
  }
  if (!Items.empty() && (goodsOnly || R.Chance(0.3))) {
    const int count = R.Chance(0.8) ? 1 : 2;
    for (int n = 0; n < count; ++n) {
      const int pick = R.Weighted(ItemSource, [](int source) { return GenDataItems[static_cast<size_t>(source)].Weight; });
      // One line per item (two of one item would be one line of count 2).
      if (slip->Items()->Count() > 0 && slip->Items()->GetItem(0)->ID() == Items[static_cast<size_t>(pick)]->ID()) continue;
      TVesmarSlipItem* line = slip->Items()->GetItem(slip->Items()->AddMenu(Items[static_cast<size_t>(pick)]));
      if (!line->Staffs.empty()) line->Staffs[0] = staff;
    }
  }
  // First visits: 20 % off the techniques; now and then 500 yen off a visit.
  if (firstVisit && slip->Techs()->Count() > 0)
    slip->Techs()->ApplyDiscountRate(20);
  else if (slip->Techs()->Count() > 0 && slip->Techs()->GetAmountTotal() > Currency(3000) && R.Chance(0.06))
    slip->Techs()->DistributeDiscount(true, Currency(500));
  slip->IsNewCustomer = firstVisit;
  slip->TakeCustomerAttributes();  // the age band and rank of the visit, as the slip editor takes them
  if (settled) {
    slip->OutTime = std::min(time + std::max(goodsOnly ? 10 : 20, minutes) / 1440.0, std::max(time, Now()));
    const Currency total = slip->GetSales(3);
    if (R.Chance(0.35)) {
      slip->SetPayMethod(1);
      slip->SetCardSales(total);
      slip->ReceivedMoney = Currency();
    } else {
      slip->SetPayMethod(0);
      slip->SetCashSales(total);
      const int64_t yen = static_cast<int64_t>(std::ceil(total.ToDouble() / 1000.0)) * 1000;
      slip->ReceivedMoney = Currency(yen);
    }
    slip->CheckPayment(true);
  }
  GenDataAnalysisSlip(slip, O.Seed, settled);
  GenDataSheetSlip(slip, settled, O.Seed);
}

// The change counters of Locks.ini, raised once per batch instead of once per slip: the
// module raises [Done] (a settled save) or [InShop] (an in-shop save) by one after each
// save, and each raise rewrites Locks.ini and syncs it to disk, which costs more than the
// save itself. While a batch runs the module sees no lock file and raises nothing; after
// the batch's commit the counter goes up by the number of saves, so it ends where the
// module's own raises would have left it (no PC is waiting for the save lock here, which is
// the only case in which the module raises both counters).
class TGenDataCounterBatch {
 public:
  explicit TGenDataCounterBatch(bool inShop) : FLocks(SharedLockFile), FInShop(inShop) { SharedLockFile = nullptr; }
  ~TGenDataCounterBatch() { SharedLockFile = FLocks; }
  TGenDataCounterBatch(const TGenDataCounterBatch&) = delete;
  TGenDataCounterBatch& operator=(const TGenDataCounterBatch&) = delete;
  void Saved() { ++FSaves; }
  void Commit() {
    if (!FLocks || FSaves == 0) return;
    if (FInShop)
      FLocks->SetInShopSerial(FLocks->GetInShopSerial() + FSaves);
    else
      FLocks->SetDoneSerial(FLocks->GetDoneSerial() + FSaves);
    FSaves = 0;
  }

 private:
  TSharedLockFile* FLocks;
  bool FInShop;
  int FSaves = 0;
};

void TGenDataRun::WriteSlips(TGenDataReport& report) {
  TDModuleSlip* dm = GetDModuleSlip();
  std::shared_ptr<TDbSession> session = Session();
  size_t done = 0;
  int lines = 0;
  QElapsedTimer t;
  t.start();
  while (done < Visits.size()) {
    TGenDataCounterBatch counters(false);
    TDbTransaction transaction(*session);
    const size_t end = std::min(Visits.size(), done + static_cast<size_t>(std::max(1, O.BatchSize)));
    for (; done < end; ++done) {
      const TGenDataVisit& v = Visits[done];
      TGenDataCustomer& c = Customers[static_cast<size_t>(v.Customer)];
      auto slip = TVesmarSlip::New();
      FillSlip(slip.get(), c, v.Time, true);
      const int slipLines = slip->Techs()->Count() + slip->Items()->Count();
      if (dm->SaveSlip(slip.get(), false) < 0)
        GenDataFail(QStringLiteral("伝票を保存できません: %1").arg(dm->LastSaveError));
      GenDataSheetSlipSaved(slip.get());
      counters.Saved();
      if (SoldCourse && SoldCourse->PrepaidRefID > 0) {
        c.CourseID = SoldCourse->PrepaidRefID;
        c.CourseLeft = CourseMenu->PrepaidMax - 1;
        ++report.Courses;
      } else if (UsesCourse) {
        --c.CourseLeft;
      }
      lines += slipLines;
      ++report.Slips;
      c.LastDate = std::floor(v.Time);
      ++c.Visits;
    }
    transaction.Commit();
    counters.Commit();
    // The check list keeps every slip saved in this run; a long history would fill memory.
    // Every generated slip is new, so its change-log row never needs an earlier snapshot.
    dm->CheckList()->Clear();
    Say(QStringLiteral("伝票 %1 / %2 (%3 件/秒)")
            .arg(report.Slips)
            .arg(Visits.size())
            .arg(static_cast<int>(report.Slips / std::max(0.001, t.elapsed() / 1000.0))));
  }
  report.SlipLines = lines;
}

void TGenDataRun::WriteStockIns(TGenDataReport& report) { report.StockIns = WriteGenDataStockIns(Today - (O.Days - 1), Today); }

// Customers who are in the shop now: checked in over the last hours, not yet settled.
void TGenDataRun::WriteInShopSlips(TGenDataReport& report) {
  TDModuleSlip* dm = GetDModuleSlip();
  std::shared_ptr<TDbSession> session = Session();
  TGenDataCounterBatch counters(true);
  TDbTransaction transaction(*session);
  const TDateTime now = Now();
  for (size_t s = 0; s < Shops.size(); ++s) {
    std::vector<size_t> candidates;
    for (size_t i = 0; i < Customers.size(); ++i)
      if (static_cast<size_t>(Customers[i].ShopIndex) == s && std::floor(Customers[i].LastDate) < Today)
        candidates.push_back(i);
    for (int k = 0; k < O.InShopSlips && !candidates.empty(); ++k) {
      // Checked in over the last hours of the open salon; none before it opens.
      const TDateTime checkIn = GenDataTodayCheckInTime(Today, now, (k + 1) * 20);
      if (checkIn <= 0) break;
      const size_t pick = static_cast<size_t>(R.Below(static_cast<int>(candidates.size())));
      TGenDataCustomer& c = Customers[candidates[pick]];
      candidates.erase(candidates.begin() + static_cast<long>(pick));
      auto slip = TVesmarSlip::New();
      FillSlip(slip.get(), c, checkIn, false);
      slip->SetStatus(k % 2 == 0 ? 1 : 2);
      // A new in-shop number is the shop's highest plus a random offset below 300, which the
      // module draws from the system's generator; the seed's generator draws it here, and
      // the slip is saved under it as the module saves a slip that has its number (which
      // counts as its second save: UpdateCount 1).
      const int highest = session->SelectValue(QStringLiteral("SELECT MAX(SlipID) FROM \"_Slip\" WHERE ShopID=?"),
                                               {Shops[s]->ID()})
                              .toInt();
      slip->SetID(highest + 1 + R.Below(300));
      if (dm->SaveSlip(slip.get(), true) < 0)
        GenDataFail(QStringLiteral("来店中の伝票を保存できません: %1").arg(dm->LastSaveError));
      counters.Saved();
      ++report.InShopSlips;
    }
  }
  transaction.Commit();
  counters.Commit();
}

// The reservation columns of the staff book (予約設定): the manager of a shop takes one
// customer at a time, the stylists two, a nailist one.
void TGenDataRun::WriteReserveColumns() {
  TDModuleReserve* dm = GetDModuleReserve();
  TReservePermissionList order;
  for (size_t s = 0; s < Shops.size(); ++s) {
    int k = 0;
    for (std::vector<TStaff*>* group : {&HairStaff[s], &NailStaff[s]})
      for (TStaff* member : *group) {
        auto p = TReservePermission::New();
        p->SetID(member->ID());
        p->Staff = member;
        p->MaxCount = group == &NailStaff[s] || k == 0 ? 1 : 2;
        ++k;
        if (dm->SavePermission(p.get()) < 0) GenDataFail(QStringLiteral("予約枠を保存できません: %1").arg(dm->LastError));
        order.Add(p.release());
      }
  }
  dm->SavePermissionOrder(&order);
}

// Reservations of the coming two weeks (today's from now on), through the reservation data
// module: per staff member with columns, a day of appointments one after the other with gaps,
// mostly of the shop's customers (their favourite staff member nominated now and then), now
// and then a new caller known by name and telephone only. A staff member's appointments never
// overlap, so each fits the first of the member's columns.
int TGenDataRun::WriteReservations() {
  if (O.Reservations <= 0) return 0;
  TDModuleReserve* dm = GetDModuleReserve();
  std::shared_ptr<TDbSession> session = Session();
  TShop* const shopBefore = CurrentShop;
  struct TRestoreShop {
    TShop* Shop;
    ~TRestoreShop() { CurrentShop = Shop; }
  } restore{shopBefore};
  TGenDataRandom r(O.Seed ^ 0x52455345ULL);
  const TDateTime now = Now();
  const int open = 10 * 60, close = 19 * 60;  // minutes of the day
  int saved = 0;
  TDbTransaction transaction(*session);
  for (size_t s = 0; s < Shops.size(); ++s) {
    CurrentShop = Shops[s];
    std::vector<size_t> regulars;
    for (size_t i = 0; i < Customers.size(); ++i)
      if (static_cast<size_t>(Customers[i].ShopIndex) == s && Customers[i].Visits > 0) regulars.push_back(i);
    for (int day = 0; day < 14; ++day) {
      const TDateTime date = Today + day;
      if (GenDataShopClosed(Shops[s], date)) continue;
      for (std::vector<TStaff*>* group : {&HairStaff[s], &NailStaff[s]}) {
        const bool nails = group == &NailStaff[s];
        TVisitType* visitType = VisitTypes[nails ? 1 : 0];
        std::vector<TVesmarMenuItem*> menus;
        for (size_t i = 0; i < TechMenus.size(); ++i) {
          const int large = GenDataTechMenus[static_cast<size_t>(TechMenuSource[i])].Kind;
          if (GenDataTechLargeCategoryVisitType[static_cast<size_t>(large)] == (nails ? 1 : 0)) menus.push_back(TechMenus[i]);
        }
        if (menus.empty()) continue;
        for (TStaff* member : *group) {
          // Fuller books in the first days; the manager's is lighter.
          const double fill = (day < 3 ? 0.55 : 0.35) * (member == group->front() && !nails ? 0.6 : 1.0) *
                              std::min(1.0, O.Reservations / 6.0);
          int minute = open + 30 * r.Below(3);
          while (minute < close) {
            const int length = 30 * r.Between(2, 4);
            const TDateTime time = date + minute / 1440.0;
            if (minute + length <= close + 60 && time > now && r.Chance(fill)) {
              auto reserve = TReserveItem::New();
              reserve->Date = date;
              reserve->SetTime(time);
              reserve->AcceptDate = Today - r.Below(20);
              if (regulars.empty() || r.Chance(0.1)) {
                const TGenDataName& family = GenDataFamilyNames[r.Below(static_cast<int>(GenDataFamilyNameCount))];
                TCustomer* c = reserve->Customer();
                c->SetID(-1);
                c->FamilyName = GenDataText(family.Text);
                c->KanaFamilyName = GenDataText(family.Kana);
                c->Sexuality = r.Chance(0.7) ? 1 : 0;
                c->Address()->Tel1 = QStringLiteral("090-%1-%2").arg(r.Between(1000, 9999)).arg(r.Between(1000, 9999));
              } else {
                const TGenDataCustomer& c = Customers[regulars[static_cast<size_t>(r.Below(static_cast<int>(regulars.size())))]];
                reserve->AssignCustomer(MakeCustomer(c).get());
              }
              int menuMinutes = 0;
              const int count = r.Chance(0.6) ? 1 : 2;
              for (int n = 0; n < count; ++n) {
                TVesmarMenuItem* menu = menus[static_cast<size_t>(r.Below(static_cast<int>(menus.size())))];
                if (reserve->Menus()->FindByID(menu->ID())) continue;
                reserve->Menus()->AddItem(menu, false);
                menuMinutes += menu->Minutes;
              }
              const int minutes = std::max(30, (menuMinutes + 29) / 30 * 30);
              for (TVesmarSlipVisitType* vt : *reserve->VisitTypes()) {
                if (vt->ID() != visitType->ID()) continue;
                vt->SetEnabled(true);
                vt->SetStaff(member);
                if (reserve->Customer()->ID() > 0 && r.Chance(0.4)) vt->SetNominatedStaff(member);
                vt->Minutes = minutes;
              }
              reserve->CalcMinutes();
              reserve->AcceptStaff = group->front();
              if (dm->SaveReserve(reserve.get()) < 0)
                GenDataFail(QStringLiteral("予約を保存できません: %1").arg(dm->LastError));
              ++saved;
              minute += minutes;
            }
            minute += 30 * r.Between(1, 3);
          }
        }
      }
    }
  }
  transaction.Commit();
  return saved;
}

// Today's attendance (GenDataToday.h): the staff of today's slips and reservations, clocked
// in before now.
int TGenDataRun::WriteAttendance() { return GenDataWriteTodayAttendance(Today, Now()); }

// The demo PC: front desk, master administration, salary and the team reports
// ([ApplicationKind], GenDataScores.h); no status server is asked
// ([Communicate] CheckURL empty); the shop-report sheets built so far are on the shop-report
// menu ([OriginalMenus]: 2 日入力成績, 11 the Frellin sheet, 18 昨年対比, 24 the Orvanto table,
// 25 ランキング).
// The folders are named relative to the INI file's folder, so the salon can be moved whole.
QString GenDataIni(const QString&, bool goodsRegister = false) {
  return QStringLiteral(
             "[General]\nCompanyID=1\nCompanyName=デモサロン\nShopID=1\nApplicationType=3\nTaxType=2\nTaxRate=0.1\n"
             "[Database]\nDatabaseDir=Database\nLockFileDir=Database/Locks\nTempDir=Temp\n"
             "LabelDir=Labels\nLogDir=Logs\nPhotoDir=Photo\n"
             "[Communicate]\nCheckURL=\n"
             "[OriginalMenus]\n2=1\n11=1\n18=1\n24=1\n25=1\n") +
         GenDataRoles(goodsRegister);
}

// The same PC with the goods register (レジ) as well.
QString GenDataRegisterIni(const QString& folder) { return GenDataIni(folder, true); }

}  // namespace

int WriteGenDataStockIns(TDateTime first, TDateTime last) {
  TDModuleItems* items = GetDModuleItems();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  TDbTransaction transaction(*session);
  int stockIns = 0;
  first = std::floor(first);
  for (TDateTime month = StartOfTheMonth(first); month <= last; month = IncMonth(month, 1)) {
    const TDateTime day = std::max(month, first);
    for (const TShop* shop : *ShopList) {
      // What the shop sells of each item in the month, from the sale rows of its slips.
      std::map<int, int> sold;
      for (const auto& row :
           session->SelectRows(QStringLiteral("SELECT ItemID, SUM(OutCount) FROM Stock WHERE ShopID=? AND \"Date\">=? AND "
                                              "\"Date\"<? AND SlipID>0 GROUP BY ItemID"),
                               {shop->ID(), day, IncMonth(month, 1)}))
        sold[row[0].toInt()] = row[1].toInt();
      TVesmarStockHistoryList list;
      for (TVesmarMenuItem* item : *ItemMenuList) {
        auto movement = TVesmarStockHistory::New();
        movement->SetID(item->ID());
        movement->SetItem(item);
        movement->Date = day;
        // The month's sales and a few more, by the box of six.
        movement->InCount = (sold[item->ID()] + 6 + 5) / 6 * 6;
        movement->InKind = 0;
        list.AddItem(movement.release(), false);
        ++stockIns;
      }
      items->SaveStockMovements(&list, shop->ID());
    }
  }
  transaction.Commit();
  return stockIns;
}

TGenDataOptions SmallDemoOptions() {
  TGenDataOptions o;
  o.Shops = 2;
  o.StaffPerShop = 6;
  o.Customers = 2000;
  o.Days = 90;
  return o;
}

TGenDataOptions LargeFolderOptions() {
  TGenDataOptions o;
  o.Shops = 4;
  o.StaffPerShop = 8;
  o.Customers = 100000;
  o.Days = 3 * 365;
  o.SlipLines = 1000000;
  return o;
}

void WriteGenDataInstallation(const QString& folder) {
  for (const char* sub : {"Database/Locks", "Logs", "Temp", "Labels", "Photo"})
    if (!QDir(folder).mkpath(QString::fromLatin1(sub))) GenDataFail(QStringLiteral("%1 にフォルダを作れません。").arg(folder));
  const QString ini = folder + QStringLiteral("/Vesmar_J.ini");
  if (!QFile::exists(ini)) {
    GenDataWriteText(ini, GenDataIni(QDir(folder).absolutePath()));
    const QString registerIni = folder + QStringLiteral("/") + QLatin1String(GenDataRegisterIniName);
    if (!QFile::exists(registerIni)) GenDataWriteText(registerIni, GenDataRegisterIni(QDir(folder).absolutePath()));
  }
}

namespace {

// The process's CPU time, every thread's.
double GenDataCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A generated folder is thrown away when its run fails, so the run's commits need not wait
// for the disk, its rollback journal stays in memory, and a page cache of 1 GB keeps the
// growing slip indexes in memory. For the same reason a save inside a batch joins the
// batch's transaction instead of keeping a savepoint of its own (a failed save fails the
// run, and with it the batch): a savepoint copies every page its save changes before the
// change, a fifth of the slips' time. The copies the engine still makes (a statement's own)
// stay in memory too (temp_store), instead of going to a temporary file. All of them are
// settings of this run's connection only: the program opens the folder with its own.
//
// The new file is checked for damage here, while it holds only its empty tables: the check
// that opening the file starts in the background waits for a moment without a writer, which
// the run's long transactions seldom leave, and until it has run every write of the
// connection asks after it again (a file's path made and looked up on disk per statement).
void GenDataWriteWithoutWaiting() {
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  session->SetInnerTransactionsJoin(true);
  session->ExecNative(QStringLiteral("PRAGMA synchronous=OFF"));
  // A run cut off in the middle of a commit may leave a damaged file: it goes with the
  // failed run's folder.
  if (session->SelectValue(QStringLiteral("PRAGMA main.journal_mode=MEMORY")).toString().compare(
          QLatin1String("memory"), Qt::CaseInsensitive) != 0)
    GenDataFail(QStringLiteral("データベースの記録方式を設定できません。"));
  session->ExecNative(QStringLiteral("PRAGMA main.cache_size=-1048576"));
  // A change of temp_store drops the work tables made so far: the catalogue is read again.
  session->ExecNative(QStringLiteral("PRAGMA temp_store=MEMORY"));
  session->SchemaChanged();
  session->CheckForDamage();
}

// The slip tables' indexes that the settled saves never read (by staff member, customer,
// item) are made once the slips are in, each in one sorted pass over its table: kept up
// while the slips went in, each save added its lines to them one by one at pages all over
// the indexes, half of the engine's work on the large salon. What a save reads by stays:
// the slip's own rows (ShopID and SlipID first, the look and the delete of a number) and
// the prepaid lines (ShopID and PrepaidID first); so do the indexes by date, which the
// slips, saved in the order of their dates, only lengthen at their end. The same
// statements make them again.
class TGenDataLaterIndexes {
 public:
  explicit TGenDataLaterIndexes(TDbSession& session) : FSession(session) {
    for (const QString& table : session.TableNames(false)) {
      if (!table.startsWith(QLatin1String("Slip"), Qt::CaseInsensitive)) continue;
      for (const TDbIndexInfo& index : session.Indexes(table)) {
        const auto field = [&index](int i, const char* name) {
          return index.Fields.size() > i && index.Fields[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (index.Unique || index.Primary || field(0, "Date") ||
            (field(0, "ShopID") && (field(1, "SlipID") || field(1, "PrepaidID"))))
          continue;
        const QString sql =
            session.SelectValue(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type='index' AND name=?"),
                                {index.Name})
                .toString();
        if (sql.isEmpty()) continue;
        FStatements << sql;
        session.ExecNative(QStringLiteral("DROP INDEX main.%1").arg(TDbSession::QuoteIdent(index.Name)));
      }
    }
    session.SchemaChanged();
  }
  ~TGenDataLaterIndexes() {
    try {
      Make();
    } catch (...) {
    }
  }
  TGenDataLaterIndexes(const TGenDataLaterIndexes&) = delete;
  TGenDataLaterIndexes& operator=(const TGenDataLaterIndexes&) = delete;
  int Count() const { return static_cast<int>(FStatements.size()); }
  void Make() {
    if (FStatements.isEmpty()) return;
    TDbTransaction transaction(FSession);
    for (const QString& sql : std::as_const(FStatements)) FSession.ExecNative(sql);
    transaction.Commit();
    FStatements.clear();
    FSession.SchemaChanged();
  }

 private:
  TDbSession& FSession;
  QStringList FStatements;
};

}  // namespace

TGenDataReport GenerateSalonFolder(const QString& folder, const TGenDataOptions& options,
                                   const std::function<void(const QString&)>& progress) {
  TGenDataReport report;
  QElapsedTimer total;
  total.start();
  const double cpuAtStart = GenDataCpuSeconds();
  if (options.Shops < 1 || options.StaffPerShop < 1 || options.TechMenus < 1 || options.Days < 1)
    GenDataFail(QStringLiteral("店舗・スタッフ・メニュー・日数は1以上にしてください。"));
  WriteGenDataInstallation(folder);
  const bool fixedClock = options.Now > 0;
  if (fixedClock) TVesmarClock::SetFixedNow(options.Now);
  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({}, QDir(folder).absolutePath());
  // The XML texts the run stores (the salary slips and templates) list an element's
  // attributes in the order of Qt's hash tables, whose seed is random for each process: the
  // run's tables are made with the fixed seed, so that the same seed and clock store the
  // same texts in every process. A random seed of the caller comes back at the end.
  const bool randomHashSeed = QHashSeed::globalSeed() != 0;
  QHashSeed::setDeterministicGlobalSeed();
  struct TEnd {
    bool Fixed;
    bool RandomHashSeed;
    ~TEnd() {
      ResetDataModules();
      TDbSession::ReleaseThreadSessions();
      TDModuleCustom::SetDataFolderSettingsProvider({});
      FinalizeEnvironments();
      SetRemoteSessionProbe(nullptr);
      if (Fixed) TVesmarClock::ClearFixedNow();
      if (RandomHashSeed) QHashSeed::resetRandomGlobalSeed();
    }
  } end{fixedClock, randomHashSeed};
  report.DataFolder = Environment->DatabaseDir;
  if (QFile::exists(QDir(Environment->DatabaseDir).filePath(QStringLiteral("Vesmar.sqlite"))))
    GenDataFail(QStringLiteral("%1 にはすでにデータがあります。空のフォルダを指定してください。").arg(Environment->DatabaseDir));
  InstallDataFolderSettings();
  InitShopCustomer();
  Environment->Slip.EnabledUpdateLog = options.SlipLog;
  if (options.Stock) {
    Environment->DecStockBySlip = true;
    Environment->WriteString(QStringLiteral("Stock"), QStringLiteral("DecStockBySlip"), QStringLiteral("1"));
  }

  TGenDataRun run(options, progress);
  QElapsedTimer t;
  t.start();
  RunDatabaseMaintenance(nullptr, {});  // the tables of a first start
  GenDataWriteWithoutWaiting();
  run.WriteMasters(report);
  GenDataWriteSheetMasters(options.Seed);
  run.LoadMasters();
  GenDataPrepareSheetShops(options.Seed, Date());
  GenDataWriteDistributionRates();
  report.MasterSeconds = t.elapsed() / 1000.0;
  t.start();
  run.WriteCustomers(report);
  report.CustomerSeconds = t.elapsed() / 1000.0;
  t.start();
  const double cpuAtSlips = GenDataCpuSeconds();
  run.PlanVisits(report);
  {
    TGenDataLaterIndexes later(*TDbSession::ForFolder(Environment->DatabaseDir));
    run.WriteSlips(report);
    if (progress) progress(QStringLiteral("伝票の索引 %1 件を作成しています").arg(later.Count()));
    later.Make();
  }
  run.WriteInShopSlips(report);
  if (options.Stock) run.WriteStockIns(report);
  GenDataWriteAnalysisDays(Date() - (options.Days - 1), Date(), options.Seed);
  run.WriteReserveColumns();
  report.Reservations = run.WriteReservations();
  GenDataWriteStaffPlans(Date(), Date() + 13);
  report.Attendance = run.WriteAttendance();
  GenDataWritePastAttendance(Date() - (options.Days - 1), Date() - 1);
  GenDataWriteSalary(Date());
  GenDataWriteEvaluations(Date());
  report.SlipSeconds = t.elapsed() / 1000.0;
  report.SlipCpuSeconds = GenDataCpuSeconds() - cpuAtSlips;
  t.start();
  report.SheetRows = GenDataWriteSheetFigures(Date() - (options.Days - 1), Date(), options.Seed);
  report.SheetSeconds = t.elapsed() / 1000.0;

  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  // The planner's statistics over every row, as a folder in use keeps them.
  UpdateDatabaseStatistics(*session, 0);
  for (const QString& table : session->TableNames(false))
    report.Rows += session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
  report.TotalSeconds = total.elapsed() / 1000.0;
  report.TotalCpuSeconds = GenDataCpuSeconds() - cpuAtStart;
  return report;
}

bool GenerateSalonFolderIfMissing(const QString& folder, const TGenDataOptions& options, const char* program) {
  if (QFile::exists(folder + QStringLiteral("/Database/") + QString::fromLatin1(TDbSession::DatabaseFileName)))
    return true;
  try {
    const TGenDataReport r = GenerateSalonFolder(folder, options);
    std::printf("generated %d customers, %d slips with %d lines and %d stock-ins in %.1f s\n", r.Customers, r.Slips,
                r.SlipLines, r.StockIns, r.TotalSeconds);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return false;
  }
}
