/*
 * Runs the chosen slip repairs one after another over a single date period and reports progress as
 * finished steps out of a total. The caller passes a bit mask of kinds; the table below gives each
 * kind its caption and its share of the total, and the run tests the same mask to decide which
 * repairs to call. An exception from a repair is not caught here, so it ends the run and the later
 * repairs are not started.
 */
#include "database/utility/DModuleUtility.h"

#include "platform/rtl/SysUtils.h"

#include <QStringList>

namespace {

struct TSlipMaintenanceKindDef {
  const char* Name;
  int Steps;
};

// A row's index is both the kind's number and its bit in the mask, so rows must stay in the order
// of the enum.
const TSlipMaintenanceKindDef SlipMaintenanceKindDefs[] = {
    {"メニューカテゴリの整合性", 3}, {"新規・再来・固定の再設定", 1}, {"伝票明細日付の整合性", 7},
    {"商品在庫の再保存", 1},         {"伝票顧客情報の整合性", 1},     {"作業データの整合性", 1},
    {"担当者の整合性", 1},           {"消費税入力方式の変更", 5},     {"次回予定日の自動設定", 1},
    {"消費税率の変更", 1},
};
constexpr int SlipMaintenanceKindCount = 10;

bool RunChosen(TSlipMaintenanceKinds kinds, TSlipMaintenanceKind kind) {
  return (kinds & SlipMaintenanceBit(kind)) != 0;
}

}  // namespace

// A number out of range leaves the name as the caller set it; the overload below then returns an
// empty string.
void GetSlipMaintenanceName(int kind, QString& name) {
  if (kind < 0 || kind >= SlipMaintenanceKindCount) return;
  name = QString::fromUtf8(SlipMaintenanceKindDefs[kind].Name);
}

QString GetSlipMaintenanceName(TSlipMaintenanceKind kind) {
  QString name;
  GetSlipMaintenanceName(static_cast<int>(kind), name);
  return name;
}

// Mask 5 has bits 0 and 2 set, which gives 3 + 7 = 10 steps.
int TDModuleUtility::SlipMaintenanceStepCount(TSlipMaintenanceKinds kinds) {
  int steps = 0;
  for (int kind = 0; kind < SlipMaintenanceKindCount; ++kind)
    if (kinds & (1u << kind)) steps += SlipMaintenanceKindDefs[kind].Steps;
  return steps;
}

void TDModuleUtility::RunSlipMaintenance(TSlipMaintenanceKinds kinds, const TSlipMaintenanceOptions& options,
                                         TDateTime startDate, TDateTime endDate) {
  using K = TSlipMaintenanceKind;
  const int steps = SlipMaintenanceStepCount(kinds);
  int position = 0;
  // UpdateDetailDates only adds to this count, so it is cleared once here and ends as the sum over
  // the seven child tables.
  OrphanDetailRows = 0;
  const auto step = [&](const char* caption, const std::function<void()>& work) {
    DoStepProgress(position, steps, QString::fromUtf8(caption));
    work();
    ++position;
  };

  if (RunChosen(kinds, K::smMenuCategory)) {
    step("技術メニューカテゴリの調整中...", [&] { UpdateTechCategories(startDate, endDate); });
    step("店販メニューカテゴリの調整中...", [&] { UpdateItemCategories(startDate, endDate); });
    step("カテゴリ参照の調整中...", [&] { UpdateSummaryCategories(startDate, endDate); });
  }
  if (RunChosen(kinds, K::smCustomerType))
    step("顧客種別の調整中...", [&] { ResetCustomerTypes(startDate, endDate); });
  // The dates come before stock, work and staff because those repairs pick their rows by the child
  // rows' own date; run earlier, they would miss rows whose date is still wrong.
  if (RunChosen(kinds, K::smDetailDate)) {
    const struct {
      const char* Caption;
      const char* Table;
    } detailSteps[] = {
        {"参照テーブルの日付を調整中...", "Slip_R.db"},     {"来店種別テーブルの日付を調整中...", "Slip_V.db"},
        {"技術明細テーブルの日付を調整中...", "Slip_T.db"}, {"店販明細テーブルの日付を調整中...", "Slip_I.db"},
        {"作業テーブルの日付を調整中...", "Slip_W.db"},     {"アプローチテーブルの日付を調整中...", "Slip_AP.db"},
        {"クレームテーブルの日付を調整中...", "Slip_C.db"},
    };
    for (const auto& detail : detailSteps)
      step(detail.Caption, [&] {
        UpdateDetailDates(QString::fromUtf8(detail.Table), QStringLiteral("Date"), startDate, endDate);
      });
  }
  if (RunChosen(kinds, K::smStock)) step("商品在庫の再設定中...", [&] { ResaveSlipStock(startDate, endDate); });
  if (RunChosen(kinds, K::smCustomerInfo))
    step("伝票顧客情報の再設定中...", [&] { UpdateSlipCustomerInfo(startDate, endDate); });
  if (RunChosen(kinds, K::smWork)) step("作業データの再設定中...", [&] { UpdateWorkData(startDate, endDate); });
  if (RunChosen(kinds, K::smStaff)) step("伝票担当者情報の再設定中...", [&] { UpdateStaff(startDate, endDate); });
  // The rate changes before the input method, so that a change of both converts with the new rate.
  if (RunChosen(kinds, K::smTaxRate) && options.TaxRate >= 0)
    step("消費税率の再設定中...", [&] { ChangeTaxRate(options.TaxRate, startDate, endDate); });
  if (RunChosen(kinds, K::smTaxType) && options.TaxType != 0)
    step("消費税設定の再設定中...", [&] { ChangeTaxType(options.TaxType, true, startDate, endDate); });
  if (RunChosen(kinds, K::smNextDate))
    step("次回予定日の自動設定中...", [&] {
      BuildVisitCycles(startDate);
      for (const char* table : {"Slip.db", "Slip_R.db", "Slip_V.db"})
        UpdateNextDates(QString::fromUtf8(table), startDate, endDate);
    });
}
