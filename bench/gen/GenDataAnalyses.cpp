/*
 * Fills in the reference lists, visit reasons, claims, staff works, approaches and day records
 * that the salon analyses read. The masters come first, because customers pick from ReasonList,
 * and customers come before their slips, because a slip copies the reason its customer holds at
 * that moment. The choices for customers, slips and days come from RecordHash over the seed and
 * the record's identity, so they don't depend on the order in which records are handled. A save
 * that reports failure throws, which leaves the step before its commit.
 */
#include "bench/gen/GenDataAnalyses.h"
#include "bench/gen/GenDataHash.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/ValueTables.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

using vesmar::gen::RecordHash;
using vesmar::gen::ValueBits;

[[noreturn]] void GenAnalysesFail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Position decides the ID: 紹介 is saved as 1 and その他 as 7. The weights in GenDataAnalysisCustomer
// follow the same order, so a reason added here needs a weight at the same place.
const char16_t* const GenAnalysesReasons[] = {u"紹介", u"ホームページ", u"チラシ", u"通りがかり", u"雑誌", u"SNS", u"その他"};
// GenDataWriteAnalysisDays picks by position, 0 for 晴れ up to 3 for 雪, so reordering these changes
// which weather a day gets.
const char16_t* const GenAnalysesWeathers[] = {u"晴れ", u"曇り", u"雨", u"雪"};
const char16_t* const GenAnalysesClaims[] = {u"仕上がり", u"カラーの色味", u"パーマの持ち", u"接客"};

struct TGenAnalysesCycle {
  int ID;
  const char16_t* Caption;
  int MinDays, MaxDays;
};
// The ranges include both ends and join without gap or overlap: 62 days falls in the second row,
// 63 in the third. Moving one bound means moving its neighbour's too. 0 days and more than 365
// fall in no row.
const TGenAnalysesCycle GenAnalysesCycles[] = {{1, u"1ヶ月", 1, 31},    {2, u"2ヶ月", 32, 62}, {3, u"3ヶ月", 63, 93},
                                              {4, u"4ヶ月", 94, 124}, {5, u"6ヶ月", 125, 186}, {6, u"1年", 187, 365}};

// Hair works: caption, category (technique large category ID of the generator), point,
// price, minutes.
struct TGenAnalysesWork {
  const char16_t* Caption;
  int Category;
  float Point;
  int Price, Minutes;
};
const TGenAnalysesWork GenAnalysesWorks[] = {{u"シャンプー", 1, 1.0f, 300, 10},   {u"カット", 1, 3.0f, 1500, 30},
                                            {u"ブロー", 1, 1.0f, 300, 10},       {u"カラー塗布", 2, 2.0f, 1000, 20},
                                            {u"パーマ巻き", 3, 3.0f, 1500, 40},  {u"トリートメント", 4, 1.0f, 500, 15}};

// Numbers the names from 1 in array order, with the sort index equal to the ID. Only a negative
// result counts as a failed save.
void GenAnalysesSaveList(TDModuleMaster* m, const char16_t* const* names, size_t count, const char* table, const char* field) {
  for (size_t i = 0; i < count; ++i) {
    auto record = TNumberedObject::NewWithID(static_cast<int>(i) + 1, QString::fromUtf16(names[i]));
    record->SetSortIndex(static_cast<int>(i) + 1);
    if (m->SaveNumberedListItem(record.get(), QString::fromLatin1(table), QString::fromLatin1(field)) < 0)
      GenAnalysesFail(QStringLiteral("%1 を保存できません。").arg(QString::fromLatin1(table)));
  }
}

// The rows of a table that no module of the program writes yet, through the table dataset.
void GenAnalysesAppendRows(const QString& tableName, const std::vector<QVariantList>& rows, const QStringList& fields) {
  TTable t;
  t.SetDatabaseName(Environment->DatabaseDir);
  t.SetTableName(tableName);
  t.Open();
  for (const QVariantList& row : rows) {
    t.Append();
    // The field list decides how many values are read, so a row needs at least as many, in the
    // same order; a shorter one would be read past its end.
    for (int i = 0; i < fields.size(); ++i) t.FieldByName(fields[i]).SetValue(row[i]);
    t.Post();
  }
  t.Close();
}

}  // namespace

void GenDataWriteAnalysisMasters(uint64_t seed) {
  (void)seed;
  TDModuleMaster* m = GetDModuleMaster();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  TDbTransaction transaction(*session);
  GenAnalysesSaveList(m, GenAnalysesReasons, std::size(GenAnalysesReasons), "Reason.db", "ReasonID");
  GenAnalysesSaveList(m, GenAnalysesWeathers, std::size(GenAnalysesWeathers), "Weather.db", "WeatherID");
  GenAnalysesSaveList(m, GenAnalysesClaims, std::size(GenAnalysesClaims), "Claim.db", "ClaimID");

  // Works of hair (visit type 1) by category; the records only carry the IDs the saver writes.
  auto hair = TVisitType::NewWithID(1, QStringLiteral("ヘア"));
  for (const TGenAnalysesWork& w : GenAnalysesWorks) {
    auto category = TVesmarCategory::NewWithVisitType(hair.get());
    category->SetID(w.Category);
    auto work = TVesmarWork::NewWithID(0, QString::fromUtf16(w.Caption));
    // The work gets plain pointers to the visit type and category, so both owners must live until
    // SaveWork returns. The category is made anew on each pass and lasts just long enough.
    work->VisitType = hair.get();
    work->Category = category.get();
    work->Point = w.Point;
    work->Price = Currency(w.Price);
    work->Minutes = w.Minutes;
    if (!m->SaveWork(work.get())) GenAnalysesFail(QStringLiteral("作業を保存できません。"));
  }

  // Values stand in the order of the field list passed below; the constant 0 goes to Status.
  std::vector<QVariantList> cycles;
  for (const TGenAnalysesCycle& c : GenAnalysesCycles)
    cycles.push_back({c.ID, QString::fromUtf16(c.Caption), 0, c.MinDays, c.MaxDays});
  GenAnalysesAppendRows(QStringLiteral("Cycle.db"), cycles,
                        {QStringLiteral("CycleID"), QStringLiteral("Caption"), QStringLiteral("Status"),
                         QStringLiteral("MinDays"), QStringLiteral("MaxDays")});
  // Item 1: cut and colour on one slip; item 2: colour without a perm (large categories 1
  // カット, 2 カラー, 3 パーマ of the generator). One row per target category.
  GenAnalysesAppendRows(QStringLiteral("Ana_LC.db"),
                        {{1, 1, QStringLiteral("カット＆カラー"), false, false, QString(), true, 1},
                         {1, 2, QStringLiteral("カット＆カラー"), false, false, QString(), true, 1},
                         {2, 2, QStringLiteral("カラー（パーマなし）"), false, false, QStringLiteral("3"), true, 2}},
                        {QStringLiteral("ID"), QStringLiteral("LargeCategoryID"), QStringLiteral("Caption"),
                         QStringLiteral("IsDouble"), QStringLiteral("IsOr"), QStringLiteral("OmitCategories"),
                         QStringLiteral("AddTotal"), QStringLiteral("SortNo")});
  // Reached only when no save above threw, so the masters are committed together.
  transaction.Commit();
}

void GenDataAnalysisCustomer(TCustomer* customer, uint64_t seed) {
  // With no reasons loaded the customer keeps the reason it had, unlike the one in ten below,
  // whose reason is cleared.
  if (!customer || !ReasonList || ReasonList->IsEmpty()) return;
  const uint64_t shop = customer->Shop ? static_cast<uint64_t>(customer->Shop->ID()) : 0;
  // Most customers came by a friend's word or the web page; about one in ten gave none.
  const uint64_t h = RecordHash(seed, 0x52454153ULL, shop, static_cast<uint64_t>(customer->ID()));
  if (h % 10 == 0) {
    customer->Reason = nullptr;
    return;
  }
  // Percentages that add up to 100, one for each entry of GenAnalysesReasons.
  const int weights[] = {30, 25, 10, 15, 5, 10, 5};
  // Walks the weights by subtraction. With r = 60, taking off 30 and 25 leaves 5, which is below
  // 10, so pick is 2, チラシ. The shift keeps this draw from just repeating the h % 10 test.
  int r = static_cast<int>((h >> 8) % 100);
  size_t pick = 0;
  while (pick + 1 < std::size(weights) && r >= weights[pick]) r -= weights[pick++];
  // The remainder keeps the index valid if ReasonList is shorter than the weights; pick 6 in a
  // list of five gives entry 1.
  customer->Reason = ReasonList->GetItem(static_cast<int>(pick % static_cast<size_t>(ReasonList->Count())));
}

// Needs the customer, InTime, visit types and lines in place beforehand, as it reads them all. An
// unsettled slip gets only the reason.
void GenDataAnalysisSlip(TVesmarSlip* slip, uint64_t seed, bool settled) {
  if (!slip) return;
  const TCustomer* customer = slip->Customer();
  slip->Reason = customer ? customer->Reason : nullptr;
  if (!settled) return;
  // Customer and visit time identify the slip, so changing InTime afterwards would give other
  // choices on a new run. Slips without a customer differ by time alone.
  const uint64_t h = RecordHash(seed, customer && customer->Shop ? customer->Shop->ID() : 0,
                                customer ? static_cast<uint64_t>(customer->ID()) : 0, ValueBits(slip->InTime));
  TVesmarSlipVisitType* visit = nullptr;
  // Only the first enabled visit type is used for the claim, works and approach; a slip with none
  // stops here.
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes())
    if (vt->GetEnabled()) {
      visit = vt;
      break;
    }
  if (!visit) return;
  if (h % 60 == 0 && ClaimList && !ClaimList->IsEmpty()) {
    visit->IsClaim = true;
    visit->Claims()->AddItem(ClaimList->GetItem(static_cast<int>((h >> 16) % static_cast<uint64_t>(ClaimList->Count()))),
                             true);
  }
  // The staff member's works for the categories of the slip's technique lines.
  if (visit->Staff)
    for (TVesmarStaffWork* work : *slip->Works()) {
      if (!work->Category || !work->VisitType || work->VisitType->ID() != visit->ID()) continue;
      for (TVesmarSlipItem* line : *slip->Techs()) {
        const TVesmarCategory* category = line->Category();
        // Compared by ID, since the line and the work may hold different objects for one category.
        // One matching line is enough, hence the break.
        if (category && category->ID() == work->Category->ID()) {
          work->Staff = visit->Staff;
          break;
        }
      }
    }
  // An approach: one of the slip's lines (a retail one where there is one) proposed by the
  // staff member. Approaches belong to lines, one per line in line order, as a loaded slip
  // has them.
  if ((h >> 24) % 8 == 0 && visit->Staff && slip->Techs()->Count() + slip->Items()->Count() > 0) {
    // Approaches already there are kept. Otherwise technique lines are added first and retail
    // lines after them, one approach per line.
    if (slip->Approaches()->IsEmpty())
      for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
        for (TVesmarSlipItem* line : *lines) slip->Approaches()->AddMenuItem(line);
    // The check above found at least one line, so whichever list is chosen here isn't empty and
    // the remainder below never divides by zero.
    TVesmarSlipItemList* lines = slip->Items()->IsEmpty() ? slip->Techs() : slip->Items();
    TVesmarSlipItem* line = lines->GetItem(static_cast<int>((h >> 32) % static_cast<uint64_t>(lines->Count())));
    if (TVesmarApproachItem* ap = slip->Approaches()->FindByMenuItem(line)) ap->Staff = visit->Staff;
  }
}

// Both end days are included and their times of day dropped. The result counts the saved days over
// all shops, so 2 shops and 90 days give 180.
int GenDataWriteAnalysisDays(TDateTime first, TDateTime last, uint64_t seed) {
  TDModuleToday* today = GetDModuleToday();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  int saved = 0;
  for (TShop* shop : *ShopList) {
    // One transaction per shop: if a later shop fails, those already committed stay.
    TDbTransaction transaction(*session);
    for (TDateTime date = std::floor(first); date <= std::floor(last); date += 1) {
      // The date is a whole number here, so the cast loses nothing and a day gets the same hash
      // whatever period it is generated in.
      const uint64_t h = RecordHash(seed, 0x44415953ULL, static_cast<uint64_t>(shop->ID()), static_cast<uint64_t>(date));
      auto day = TShopDailyData::NewForShop(shop, date);
      day->SetEnabled(true);
      if (WeatherList && !WeatherList->IsEmpty()) {
        // Fine most days, rain one in four, snow now and then in winter.
        const int r = static_cast<int>(h % 100);
        const int month = MonthOf(date);
        // For r = 97, January gives snow (3) and July gives rain (2). Snow takes its four in a
        // hundred from the rain share.
        const int kind = r < 55 ? 0 : r < 75 ? 1 : (month <= 2 || month == 12) && r >= 96 ? 3 : 2;
        // A shorter weather list falls back to its last entry.
        day->Weather = WeatherList->GetItem(std::min(kind, WeatherList->Count() - 1));
      }
      // One or two of a visit type's staff away on some days.
      int k = 0;
      for (TNumberedObject* visitType : *shop->VisitTypes()) {
        // Each visit type reads three bits of its own, from shift 8 up to 52; the thirteenth would
        // reuse those of the first.
        const int away = static_cast<int>((h >> (8 + 4 * (k++ % 12))) % 8);
        const double count = day->StaffCounts()->GetValue(visitType);
        // Of the eight values, 0 takes two staff away, 1 and 2 take one, and the rest none. The
        // floor matters for small teams: 1 with two away gives 0, not -1.
        day->StaffCounts()->SetValue(visitType, std::max(0.0, count - (away == 0 ? 2 : away < 3 ? 1 : 0)));
      }
      if (!today->SaveShopDay(day.get())) GenAnalysesFail(QStringLiteral("日々の記録を保存できません。"));
      ++saved;
    }
    transaction.Commit();
  }
  return saved;
}
