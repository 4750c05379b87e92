#include "bench/gen/GenDataToday.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/db/DbSession.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

[[noreturn]] void GenDataTodayFail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// The staff member's clock-in: half an hour before the opening.
constexpr int GenDataClockInMinute = GenDataOpenMinute - 30;
// Clocked out half an hour after closing.
constexpr int GenDataClockOutMinute = GenDataCloseMinute + 30;

TDateTime GenDataMinuteOf(TDateTime today, int minute) { return std::floor(today) + minute / 1440.0; }

// CurrentShop is the shop a module writes for; each write names its own.
struct TGenDataShopScope {
  TShop* Before = CurrentShop;
  ~TGenDataShopScope() { CurrentShop = Before; }
};

// The staff member's card of the day on his own shop: in at the half hour before opening,
// out at the half hour after closing when clockedOut.
void GenDataSaveWorkCard(TDModuleToday* days, TStaff* staff, TDateTime day, bool clockedOut) {
  CurrentShop = staff->Shop();
  auto card = TTimeCard::NewCard(staff, day);
  card->Shop = staff->Shop();
  card->SetShift(0);
  card->SetInTime(GenDataMinuteOf(day, GenDataClockInMinute));
  if (clockedOut) card->SetOutTime(GenDataMinuteOf(day, GenDataClockOutMinute));
  if (!days->SaveTimeCard(card.get())) GenDataTodayFail(QStringLiteral("出勤を保存できません。"));
}

}  // namespace

TDateTime GenDataTodayCheckInTime(TDateTime today, TDateTime now, int minutesAgo) {
  const TDateTime open = GenDataMinuteOf(today, GenDataOpenMinute);
  const TDateTime base = std::min(now, GenDataMinuteOf(today, GenDataCloseMinute));
  const TDateTime time = base - minutesAgo / 1440.0;
  return time < open ? 0 : time;
}

int GenDataWriteTodayAttendance(TDateTime today, TDateTime now) {
  today = std::floor(today);
  if (now < GenDataMinuteOf(today, GenDataOpenMinute)) return 0;  // nobody is in yet
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  // Who works today: the staff of today's slips, settled or in the shop, and of today's
  // reservations.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT DISTINCT StaffID FROM (SELECT StaffID FROM Slip_V WHERE \"Date\" = ? UNION ALL "
                     "SELECT StaffID FROM \"_Slip_V\" WHERE \"Date\" = ? UNION ALL SELECT StaffID FROM Resev_V "
                     "WHERE \"Date\" = ?) WHERE StaffID > 0 ORDER BY StaffID"),
      {today, today, today});
  TDModuleToday* days = GetDModuleToday();
  TGenDataShopScope scope;
  const bool closed = now >= GenDataMinuteOf(today, GenDataClockOutMinute);
  int saved = 0;
  TDbTransaction transaction(*session);
  for (const auto& row : rows) {
    TStaff* staff = AllStaffList->FindByID(row[0].toInt());
    if (!staff || !staff->Shop()) continue;
    GenDataSaveWorkCard(days, staff, today, closed);
    ++saved;
  }
  transaction.Commit();
  return saved;
}

int GenDataWritePastAttendance(TDateTime first, TDateTime last) {
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  // Who worked each day: the staff of the day's settled slips, on the card of their own shop.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT DISTINCT \"Date\", StaffID FROM Slip_V WHERE \"Date\" BETWEEN ? AND ? AND StaffID > 0 "
                     "ORDER BY \"Date\", StaffID"),
      {std::floor(first), std::floor(last)});
  TDModuleToday* days = GetDModuleToday();
  TGenDataShopScope scope;
  int saved = 0;
  TDbTransaction transaction(*session);
  for (const auto& row : rows) {
    TStaff* staff = AllStaffList->FindByID(row[1].toInt());
    if (!staff || !staff->Shop()) continue;
    GenDataSaveWorkCard(days, staff, row[0].toDouble(), true);
    ++saved;
  }
  transaction.Commit();
  return saved;
}

int GenDataWriteStaffPlans(TDateTime first, TDateTime last) {
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT DISTINCT ShopID, StaffID, \"Date\" FROM Resev_V WHERE \"Date\" BETWEEN ? AND ? AND "
                     "StaffID > 0 ORDER BY \"Date\", ShopID, StaffID"),
      {std::floor(first), std::floor(last)});
  TDModuleSchedule* plans = GetDModuleSchedule();
  TGenDataShopScope scope;
  int saved = 0;
  TDbTransaction transaction(*session);
  for (const auto& row : rows) {
    TShop* shop = ShopList->FindByID(row[0].toInt());
    TStaff* staff = AllStaffList->FindByID(row[1].toInt());
    if (!shop || !staff) continue;
    CurrentShop = shop;
    auto plan = TStaffSchedule::NewSchedule(staff, row[2].toDouble());
    plan->Shop = shop;
    plan->SetShift(0);
    if (plans->SaveSchedule(plan.get()) < 0)
      GenDataTodayFail(QStringLiteral("スタッフの予定を保存できません: %1").arg(plans->LastError));
    ++saved;
  }
  transaction.Commit();
  return saved;
}
