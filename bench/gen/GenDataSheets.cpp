#include "bench/gen/GenDataSheets.h"
#include "bench/gen/GenDataHash.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/dates/DateUtilsFromCalEx.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/VesmarValueItems.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

using vesmar::gen::RecordHash;
using vesmar::gen::ValueBits;

[[noreturn]] void GenSheetsFail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// A factor between low and high from the hash's upper bits.
double GenSheetsFactor(uint64_t h, double low, double high) {
  return low + (high - low) * static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

const char16_t* const GenSheetsLocations[] = {u"駅前・繁華街", u"郊外・住宅地"};

// A customer's last settled visit of one visit type, as the reception would load it.
struct TGenSheetsVisit {
  int SlipID = 0;
  TDateTime Date = 0;
  int StaffID = 0;
  int NamedStaffID = 0;
};

// What the run keeps between its steps: the shops' rules as text (read for every planned
// visit), the customers' last visits, and the introducers named by the customers.
struct TGenSheetsState {
  std::map<const TShop*, QString> Rules;
  // Each shop's answer by day: the visits' plan asks for every visit of every pass.
  std::unordered_map<uint64_t, bool> Closed;
  std::unordered_map<uint64_t, std::array<TGenSheetsVisit, 4>> LastVisits;  // by visit type 0-3
  std::map<uint64_t, std::unique_ptr<TCustomer>> Introducers;
};

std::unique_ptr<TGenSheetsState>& GenSheets() {
  static std::unique_ptr<TGenSheetsState> state;
  return state;
}

TGenSheetsState& GenSheetsState() {
  std::unique_ptr<TGenSheetsState>& state = GenSheets();
  if (!state) state = std::make_unique<TGenSheetsState>();
  return *state;
}

uint64_t GenSheetsCustomerKey(const TCustomer* c) {
  const uint64_t shop = c && c->Shop ? static_cast<uint64_t>(c->Shop->ID()) : 0;
  return shop << 32 | static_cast<uint32_t>(c ? c->ID() : 0);
}

// The staff members of the slip's shop who take the visit type, in ID order.
std::vector<TStaff*> GenSheetsStaffOf(const TShop* shop, const TVisitType* visitType) {
  std::vector<TStaff*> staff;
  if (!shop || !visitType) return staff;
  for (TStaff* member : *shop->StaffList())
    if (member->HasVisitType(visitType)) staff.push_back(member);
  return staff;
}

// Every line, work and approach of the slip that names one staff member names another.
void GenSheetsReplaceStaff(TVesmarSlip* slip, const TStaff* from, TStaff* to) {
  for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
    for (TVesmarSlipItem* line : *lines)
      if (!line->Staffs.empty() && line->Staffs[0] == from) line->Staffs[0] = to;
  for (TVesmarStaffWork* work : *slip->Works())
    if (work->Staff == from) work->Staff = to;
  for (TVesmarApproachItem* approach : *slip->Approaches())
    if (approach->Staff == from) approach->Staff = to;
  if (slip->SlipStaff == from) slip->SlipStaff = to;
}

void GenSheetsAppendRows(const QString& tableName, const std::vector<QVariantList>& rows, const QStringList& fields) {
  TTable t;
  t.SetDatabaseName(Environment->DatabaseDir);
  t.SetTableName(tableName);
  t.Open();
  for (const QVariantList& row : rows) {
    t.Append();
    for (int i = 0; i < fields.size(); ++i) t.FieldByName(fields[i]).SetValue(row[i]);
    t.Post();
  }
  t.Close();
}

// Each hair staff member's daily items on every open day of the shop: leaflets handed out,
// and the new and all customers who came back with one.
int GenSheetsWriteDayValues(TDateTime first, TDateTime last, uint64_t seed) {
  TVesmarValueItemList* items = DailyValueItems();
  if (!items || items->IsEmpty() || !ShopList) return 0;
  TDModuleDaily* daily = GetDModuleDaily();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  TShop* const shopBefore = CurrentShop;
  struct TRestoreShop {
    TShop* Shop;
    ~TRestoreShop() { CurrentShop = Shop; }
  } restore{shopBefore};
  int written = 0;
  for (TShop* shop : *ShopList) {
    CurrentShop = shop;
    const std::vector<TStaff*> staff = GenSheetsStaffOf(shop, VisitTypeList ? VisitTypeList->FindByID(1) : nullptr);
    TDbTransaction transaction(*session);
    for (TDateTime date = std::floor(first); date <= std::floor(last); date += 1) {
      if (GenDataShopClosed(shop, date)) continue;
      TStaffDailyValueList values(true);
      for (TStaff* member : staff) {
        const uint64_t h = RecordHash(seed, 0x4456414CULL, static_cast<uint64_t>(member->ID()), ValueBits(date));
        if (h % 7 == 0) continue;  // the member's day off
        const int handedOut = static_cast<int>((h >> 8) % 21);
        const int newBack = static_cast<int>((h >> 16) % 3);
        const int allBack = newBack + static_cast<int>((h >> 24) % 4);
        for (int i = 0; i < items->Count(); ++i) {
          TVesmarValueItem* item = items->GetItem(i);
          auto value = TStaffDailyValue::NewValue(member, item);
          const int n = i == 0 ? handedOut : i == 1 ? newBack : i == 2 ? allBack : static_cast<int>((h >> (32 + 4 * i)) % 10);
          value->IntegerValue = n;
          value->FloatValue = n;
          values.AddItem(value.release(), false);
        }
      }
      if (values.IsEmpty()) continue;
      if (!daily->SaveStaffValues(&values, date))
        GenSheetsFail(QStringLiteral("スタッフの日々の値を保存できません: %1").arg(daily->LastError));
      written += values.Count();
    }
    transaction.Commit();
  }
  return written;
}

// The partner organisation's averages of every month of the period: the average shop of the
// salon's own month, each figure moved by a few per cent up or down, for the whole country
// and (moved again) for each location.
int GenSheetsWriteAverages(TDateTime first, TDateTime last, uint64_t seed) {
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  if (!session->TableExists(QStringLiteral("Avg_National"))) return 0;
  const int shops = std::max(1, ShopList ? ShopList->Count() : 1);
  std::vector<QVariantList> rows;
  for (TDateTime month = StartOfTheMonth(first); month <= last; month = IncMonth(month, 1)) {
    const TDateTime end = EndOfTheMonth(month) + (86399999.0 / 86400000.0);
    const auto slips = session->SelectRows(
        QStringLiteral("SELECT COUNT(*), SUM(CustomerTypeID=1), SUM(CustomerTypeID=2), SUM(CustomerTypeID=3), "
                       "SUM(TechSalesWithoutTax), SUM(ItemSalesWithoutTax), SUM(TotalSalesWithoutTax), "
                       "SUM(LargeTechCategory_01>0), SUM(LargeTechCategory_02>0 AND LargeTechCategory_03<=0), "
                       "SUM(LargeTechCategory_02<=0 AND LargeTechCategory_03>0), "
                       "SUM(LargeTechCategory_02>0 AND LargeTechCategory_03>0), SUM(LargeTechCategory_04>0) "
                       "FROM Slip_R WHERE \"Date\" BETWEEN ? AND ?"),
        {month, end});
    const double staff = session
                             ->SelectValue(QStringLiteral("SELECT AVG(Count_Staff) FROM D_Visit WHERE VisitTypeID=1 AND "
                                                          "\"Date\" BETWEEN ? AND ?"),
                                           {month, end})
                             .toDouble();
    const double approaches =
        session->SelectValue(QStringLiteral("SELECT COUNT(DISTINCT ShopID*10000000000+SlipID) FROM Slip_Ap WHERE "
                                            "\"Date\" BETWEEN ? AND ?"),
                             {month, end})
            .toDouble();
    if (slips.empty() || slips[0][0].toDouble() < 1) continue;
    const auto v = [&](int i) { return slips[0][i].toDouble() / shops; };
    const double n = v(0), tech = v(4), item = v(5), total = v(6);
    const int year = YearOf(month), m = MonthOf(month);
    const int locations = LocationList ? LocationList->Count() : 0;
    for (int location = 0; location <= locations; ++location) {
      const int locationID = location == 0 ? 0 : LocationList->GetItem(location - 1)->ID();
      int k = 0;
      // Each figure its own factor, the same for the month and location on every run.
      const auto f = [&](double value) {
        const uint64_t h = RecordHash(seed, 0x41564753ULL, static_cast<uint64_t>(year * 100 + m),
                                    static_cast<uint64_t>(locationID * 64 + k++));
        return value * GenSheetsFactor(h, 0.82, 1.22);
      };
      const auto rate = [&](double part, double whole) {
        return whole > 0 ? std::min(100.0, f(part / whole * 100)) : 0.0;
      };
      const double perHeadCount = staff > 0 ? n / staff : 0;
      rows.push_back({year, m, locationID, EncodeDateTime(year, m, 1, 9, 0, 0, 0), 0,
                      static_cast<int>(std::lround(f(v(1)))), static_cast<int>(std::lround(f(v(2)))),
                      static_cast<int>(std::lround(f(v(3)))), static_cast<int>(std::lround(f(n))), f(tech), f(item),
                      f(total), n > 0 ? f(tech / n) : 0.0, staff > 0 ? f(tech / staff) : 0.0,
                      staff > 0 ? f(total / staff) : 0.0, f(perHeadCount), f(48), f(66), f(82), f(68),
                      rate(v(7), n), rate(v(8), n), rate(v(9), n), rate(v(10), n), rate(v(11), n), f(4),
                      rate(v(1), n), rate(item, total), rate(approaches / shops, n), f(12)});
    }
  }
  GenSheetsAppendRows(QStringLiteral("Avg_National.db"), rows,
                      {QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("LocationID"),
                       QStringLiteral("LastUpdate"), QStringLiteral("Status"), QStringLiteral("CustomerCount_New"),
                       QStringLiteral("CustomerCount_Ret"), QStringLiteral("CustomerCount_Fix"),
                       QStringLiteral("CustomerCount_All"), QStringLiteral("TechSales"), QStringLiteral("ItemSales"),
                       QStringLiteral("TotalSales"), QStringLiteral("SalesPerCustomer"),
                       QStringLiteral("PerHead_TechSales"), QStringLiteral("PerHead_TotalSales"),
                       QStringLiteral("PerHead_Count"), QStringLiteral("ReturnRate_New"),
                       QStringLiteral("ReturnRate_Ret"), QStringLiteral("ReturnRate_Fix"),
                       QStringLiteral("ReturnRate_ALL"), QStringLiteral("TechRate_Cut"),
                       QStringLiteral("TechRate_Color"), QStringLiteral("TechRate_Perm"),
                       QStringLiteral("TechRate_PandC"), QStringLiteral("TechRate_Treatment"),
                       QStringLiteral("TechRate_Straight"), QStringLiteral("Rate_NewCustomer"),
                       QStringLiteral("Rate_ItemSales"), QStringLiteral("Rate_Approach"), QStringLiteral("Rate_Profit")});
  return static_cast<int>(rows.size());
}

}  // namespace

void GenDataWriteSheetMasters(uint64_t seed) {
  (void)seed;
  TDModuleMaster* m = GetDModuleMaster();
  TDbTransaction transaction(*TDbSession::ForFolder(Environment->DatabaseDir));
  for (size_t i = 0; i < std::size(GenSheetsLocations); ++i) {
    auto record = TNumberedObject::NewWithID(static_cast<int>(i) + 1, QString::fromUtf16(GenSheetsLocations[i]));
    if (m->SaveNumberedListItem(record.get(), QStringLiteral("Location.db"), QStringLiteral("LocationID")) < 0)
      GenSheetsFail(QStringLiteral("立地を保存できません。"));
  }
  transaction.Commit();
}

void GenDataPrepareSheetShops(uint64_t seed, TDateTime today) {
  (void)seed;
  TDModuleMaster* m = GetDModuleMaster();
  TGenSheetsState& state = GenSheetsState();
  TDbTransaction transaction(*TDbSession::ForFolder(Environment->DatabaseDir));
  const int todayWeekday = DayOfWeek(today);
  const bool newYearToday = MonthOf(today) == 1 && DayOf(today) == 1;
  for (int s = 0; s < ShopList->Count(); ++s) {
    TShop* shop = ShopList->GetItem(s);
    if (LocationList && !LocationList->IsEmpty()) shop->Location = LocationList->GetItem(s % LocationList->Count());
    shop->Holidays()->Clear();
    // A weekday of its own for each shop, never today's.
    auto weekly = TShopHolidayItem::New();
    weekly->Kind = 0;
    weekly->Weekday = (todayWeekday - 1 + 1 + s % 6) % 7 + 1;
    weekly->SetCaption(QStringLiteral("定休日"));
    shop->Holidays()->AddItem(weekly.release(), false);
    if (!newYearToday) {
      auto newYear = TShopHolidayItem::New();
      newYear->Kind = 3;
      newYear->Month = 1;
      newYear->Day = 1;
      newYear->SetCaption(QStringLiteral("年始休業"));
      shop->Holidays()->AddItem(newYear.release(), false);
    }
    if (m->SaveShop(shop) < 0) GenSheetsFail(QStringLiteral("店舗の定休日を保存できません。"));
    state.Rules[shop] = shop->Holidays()->GetRulesText();
    state.Closed.clear();
  }
  // The customer-category bands the start-up gave the PC's shop, for every shop without any.
  TDModuleAnalyze* analyze = GetDModuleAnalyze();
  const int bandShop = Environment ? Environment->ShopID : 1;
  TNumberedList counts(true), sales(true);
  analyze->LoadCustomerCategoryRanges(bandShop, &counts, &sales, 0);
  if (counts.IsEmpty() || sales.IsEmpty()) {
    transaction.Commit();
    return;
  }
  for (TShop* shop : *ShopList) {
    if (shop->ID() == bandShop) continue;
    TNumberedList own(true), ownSales(true);
    analyze->LoadCustomerCategoryRanges(shop->ID(), &own, &ownSales, 0);
    if (own.IsEmpty() && analyze->SaveCustomerCategoryRanges(QStringLiteral("Cate_Count.db"), shop->ID(), &counts) <= 0)
      GenSheetsFail(QStringLiteral("来店回数の区分を保存できません。"));
    if (ownSales.IsEmpty() && analyze->SaveCustomerCategoryRanges(QStringLiteral("Cate_Sales.db"), shop->ID(), &sales) <= 0)
      GenSheetsFail(QStringLiteral("売上の区分を保存できません。"));
  }
  transaction.Commit();
}

bool GenDataShopClosed(const TShop* shop, TDateTime date) {
  if (!shop) return false;
  TGenSheetsState& state = GenSheetsState();
  const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(shop->ID())) << 32 |
                       static_cast<uint32_t>(static_cast<int32_t>(std::floor(date)));
  if (const auto known = state.Closed.find(key); known != state.Closed.end()) return known->second;
  auto it = state.Rules.find(shop);
  if (it == state.Rules.end()) it = state.Rules.emplace(shop, shop->Holidays()->GetRulesText()).first;
  const bool closed = !it->second.isEmpty() && IsListedHolidayText(it->second, std::floor(date));
  state.Closed.emplace(key, closed);
  return closed;
}

double GenDataOpenDay(const TShop* shop, double day) {
  for (int n = 0; n < 7 && GenDataShopClosed(shop, day); ++n) day += 1;
  return day;
}

void GenDataSheetCustomer(TCustomer* customer, bool newInPeriod, uint64_t seed) {
  if (!customer || !newInPeriod || !customer->Shop || customer->ID() < 2) return;
  const uint64_t h = RecordHash(seed, 0x494E5452ULL, static_cast<uint64_t>(customer->Shop->ID()),
                              static_cast<uint64_t>(customer->ID()));
  if (h % 6 != 0) return;
  std::vector<TStaff*> staff = GenSheetsStaffOf(customer->Shop, VisitTypeList ? VisitTypeList->FindByID(1) : nullptr);
  if (staff.empty()) return;
  TStaff* member = staff[static_cast<size_t>((h >> 8) % staff.size())];
  if ((h >> 16) % 3 == 0) {
    // A staff member brought the customer in.
    customer->IntroducedType = 1;
    customer->IntroducedStaff = member;
    return;
  }
  // A customer of the shop registered before (a lower number) brought a friend or family.
  const int introducerID = std::max(1, customer->ID() - 1 - static_cast<int>((h >> 24) % 40));
  const uint64_t key = static_cast<uint64_t>(customer->Shop->ID()) << 32 | static_cast<uint32_t>(introducerID);
  std::unique_ptr<TCustomer>& introducer = GenSheetsState().Introducers[key];
  if (!introducer) {
    introducer = TCustomer::New();
    introducer->SetID(introducerID);
    introducer->Shop = customer->Shop;
  }
  customer->IntroducedType = 2;
  customer->IntroducedCustomer = introducer.get();
  customer->IntroducedStaff = member;
  customer->IntroducedRelationID = static_cast<uint8_t>(1 + (h >> 32) % 5);
}

void GenDataSheetSlip(TVesmarSlip* slip, bool settled, uint64_t seed) {
  if (!slip || !slip->Shop) return;
  TVesmarSlipVisitType* vt = slip->GetFirstEnabledVisitType();
  if (!vt) return;
  const TCustomer* customer = slip->Customer();
  const uint64_t h = RecordHash(seed, 0x534C4950ULL, GenSheetsCustomerKey(customer), ValueBits(slip->InTime));
  const std::vector<TStaff*> staff = GenSheetsStaffOf(slip->Shop, vt);

  // The customer's previous visit of the visit type, as the reception loads it with the
  // customer (only its reference: the visit's own staff and type stay as they are).
  if (customer && customer->ID() > 0) {
    const TGenSheetsState& state = GenSheetsState();
    const auto found = state.LastVisits.find(GenSheetsCustomerKey(customer));
    if (found != state.LastVisits.end() && vt->ID() >= 0 && vt->ID() < 4) {
      const TGenSheetsVisit& last = found->second[static_cast<size_t>(vt->ID())];
      if (last.SlipID > 0 && last.Date < std::floor(slip->InTime)) {
        auto previous = TVesmarSlip::New();
        previous->SetID(last.SlipID);
        previous->Shop = slip->Shop;
        previous->Date = last.Date;
        if (TVesmarSlipVisitType* pv = previous->VisitTypes()->FindByID(vt->ID())) {
          pv->SetEnabled(true);
          pv->Staff = AllStaffList ? AllStaffList->FindByID(last.StaffID) : nullptr;
          pv->NamedStaff = last.NamedStaffID > 0 && AllStaffList ? AllStaffList->FindByID(last.NamedStaffID) : nullptr;
          pv->Nominated = pv->NamedStaff != nullptr;
        }
        const bool takeOver = TakeOverPreviousVisit;
        TakeOverPreviousVisit = false;
        vt->SetPreviousSlip(std::move(previous));
        TakeOverPreviousVisit = takeOver;
      }
    }
  }
  if (!settled) return;

  // A nominated member busy with another customer: a colleague serves the visit, the
  // nomination stays.
  if (vt->ID() == 1 && vt->Nominated && vt->NamedStaff && staff.size() > 1 && (h >> 8) % 10 == 0) {
    TStaff* named = vt->NamedStaff;
    TStaff* other = staff[static_cast<size_t>((h >> 16) % staff.size())];
    if (other == named) other = staff[(static_cast<size_t>((h >> 16) % staff.size()) + 1) % staff.size()];
    GenSheetsReplaceStaff(slip, vt->Staff, other);
    vt->Staff = other;
  }
  // An assistant beside the main staff member on some hair technique lines.
  if (vt->ID() == 1 && staff.size() > 1) {
    int n = 0;
    for (TVesmarSlipItem* line : *slip->Techs()) {
      ++n;
      if (line->Staffs.size() < 2 || !line->Staffs[0]) continue;
      const uint64_t l = RecordHash(h, static_cast<uint64_t>(n));
      if (l % 5 != 0) continue;
      TStaff* assistant = staff[static_cast<size_t>((l >> 8) % staff.size())];
      if (assistant == line->Staffs[0]) continue;
      line->Staffs[1] = assistant;
    }
  }
}

void GenDataSheetSlipSaved(const TVesmarSlip* slip) {
  if (!slip || slip->ID() <= 0) return;
  const TCustomer* customer = slip->Customer();
  if (!customer || customer->ID() <= 0) return;
  std::array<TGenSheetsVisit, 4>& visits = GenSheetsState().LastVisits[GenSheetsCustomerKey(customer)];
  for (const TVesmarSlipVisitType* vt : *slip->VisitTypes()) {
    if (!vt->GetEnabled() || vt->ID() < 0 || vt->ID() >= 4) continue;
    TGenSheetsVisit& last = visits[static_cast<size_t>(vt->ID())];
    last.SlipID = slip->ID();
    last.Date = std::floor(slip->Date);
    last.StaffID = vt->Staff ? vt->Staff->ID() : 0;
    last.NamedStaffID = vt->NamedStaff ? vt->NamedStaff->ID() : 0;
  }
}

int GenDataWriteSheetFigures(TDateTime first, TDateTime last, uint64_t seed) {
  int rows = GenSheetsWriteDayValues(first, last, seed);
  rows += GenSheetsWriteAverages(first, last, seed);
  // The customers' evaluations by the bands of their shop, from the last whole month, as
  // the evaluation page's "評価を保存" stores them.
  const TDateTime month = IncMonth(StartOfTheMonth(last), -1);
  if (month >= StartOfTheMonth(first)) {
    GetDModuleAnalyze()->MakeCustomerCategoryTables(QStringLiteral("cur"), 0, 9999, YearOf(month), MonthOf(month));
    TDbTransaction transaction(*TDbSession::ForFolder(Environment->DatabaseDir));
    rows += GetDModuleCustomer()->UpdateAllCustomerCategories();
    transaction.Commit();
  }
  GenSheets().reset();
  return rows;
}
