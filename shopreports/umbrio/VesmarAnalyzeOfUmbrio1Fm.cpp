#include "shopreports/umbrio/VesmarAnalyzeOfUmbrio1Fm.h"

#include "analyses/base/VesmarAnalyzeBaseTools.h"
#include "analyses/base/VesmarCustomTermAnalyzeFm.h"
#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "shopreports/common/VesmarOriginalSheet.h"
#include "shopreports/umbrio/VesmarAnalyzeForUmbrioDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace {

constexpr int kUmbrioRows = 31;

const char* const kUmbrioCaptions[kUmbrioRows] = {
    "技術売上目標", "技術売上",   "達成率",     "",           "商品売上目標",   "商品売上",       "達成率",
    "",             "総合前年対比", "店販比率",   "総客数",     "メンズ売上",     "レディース売上", "新規客数",
    "再来客数",     "固定客数",   "新規再来率", "再来固定率", "固定再来率",     "総再来率",       "客単価",
    "カット数",     "カット率",   "カラー数",   "カラー率",   "パーマ数",       "パーマ率",       "カラー＆パーマ数",
    "カラー＆パーマ率", "トリートメント数", "トリートメント率"};

struct TUmbrioMonth {
  int Cnt = 0, TechCnt = 0;
  Currency TechSales, ItemSales, TotalSales, MaleSales, FemaleSales;
  int NewCnt = 0, RetCnt = 0, FixCnt = 0;
  int CutCnt = 0, ColorCnt = 0, PermCnt = 0, PandCCnt = 0, TreatmentCnt = 0;
};

int UmbrioMonthKey(int year, int month) { return year * 100 + month; }
QString UmbrioYen(double value) { return FormatFloat(QStringLiteral(",0"), value); }
// part / whole × 100 as "0.0%", or "-" when whole is 0 or less.
QString UmbrioShare(double part, double whole) {
  return whole > 0 ? FormatFloat(QStringLiteral("0.0%"), part / whole * 100) : QStringLiteral("-");
}
int UmbrioInt(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsInteger(); }
Currency UmbrioCurrency(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsCurrency(); }

void UmbrioReadRows(TQuery& q, const QString& sql, const std::function<void(TQuery&)>& bind,
                    const std::function<void(TQuery&)>& take) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  if (bind) bind(q);
  q.Open();
  for (; !q.Eof(); q.Next()) take(q);
}

}  // namespace

TFormAnalyzeOfUmbrio1::TFormAnalyzeOfUmbrio1(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormAnalyzeOfUmbrio1"));
  SetCaption(QStringLiteral("年間集計表"));
  GridData = MakeSheetGrid(TransitionArea, "GridData");
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  GridData->setFont(font);
  GridData->SetRowCount(kUmbrioRows + 1);
  GridData->SetColCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) {
    GridDataSelectCell(col, row, canSelect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormAnalyzeOfUmbrio1::InitControls() {
  TFormCustomTransition::InitControls();
  ShowTransitionSheetOnly();
}

void TFormAnalyzeOfUmbrio1::UpdateTitle() {
  SetTitle(QStringLiteral("店舗成績 ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
           AnalyzeMonthText(TransitionEndMonth) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")));
}

// "~UmbrioPre_1.db" holds every shop: a shop change reloads (the return-rate tables are
// rebuilt by every fill).
void TFormAnalyzeOfUmbrio1::ShopChanged() { TFormCustomTransition::ShopChanged(); }

void TFormAnalyzeOfUmbrio1::TransitionTermChanged() {
  FNeedsPreTable = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormAnalyzeOfUmbrio1::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  for (int c = 0; c < GridData->ColCount(); ++c)
    for (int r = 0; r < GridData->RowCount(); ++r) {
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  for (int r = 1; r <= kUmbrioRows; ++r) GridData->SetCells(0, r, QString::fromUtf8(kUmbrioCaptions[r - 1]));
  GridData->SetRowCount(kUmbrioRows + 1);
  // A range whose first month lies after its last: the row captions alone.
  if (StartOfTheMonth(TransitionStartMonth) > StartOfTheMonth(TransitionEndMonth)) return;
  FillMonths();
}

void TFormAnalyzeOfUmbrio1::FillMonths() {
  TDModuleUmbrio* dm = GetDModuleUmbrio();
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  if (FNeedsPreTable) {
    dm->MakePreTable(first, last);
    FNeedsPreTable = false;
  }
  const bool rates = VisitTypeList && !VisitTypeList->IsEmpty();
  if (rates)
    GetDModuleReturnRate()->MakeNextVisitTables(
        StartShopID, EndShopID, IncMonth(first, -Environment->Salary.DecMonthsForReturnRate),
        EndOfTheDay(EndOfTheMonth(last)), nullptr, VisitTypeList->GetItem(0));

  std::map<int, TUmbrioMonth> totals;
  UmbrioReadRows(
      dm->QueryTotal,
      QStringLiteral("SELECT Y, M, COUNT(SlipID) AS CNT, SUM(Tech) AS TechCnt, SUM(TechSalesWithoutTax) AS TechSales, "
                     "SUM(ItemSalesWithoutTax) AS ItemSales, SUM(TotalSalesWithoutTax) AS TotalSales, "
                     "SUM(Male*TotalSalesWithoutTax) AS MaleSales, SUM(Female*TotalSalesWithoutTax) AS FemaleSales, "
                     "SUM(New*NotShopCustomer) AS NewCnt, SUM(Ret*NotShopCustomer) AS RetCnt, "
                     "SUM(Fix*NotShopCustomer) AS FixCnt, SUM(Cut) AS CutCnt, SUM(Color) AS ColorCnt, "
                     "SUM(Perm) AS PermCnt, SUM(PandC) AS PandCCnt, SUM(Treatment) AS TreatmentCnt "
                     "FROM \"~UmbrioPre_1.db\" WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID GROUP BY Y, M"),
      [&](TQuery& q) {
        q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
        q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
      },
      [&](TQuery& q) {
        TUmbrioMonth& m = totals[UmbrioMonthKey(UmbrioInt(q, "Y"), UmbrioInt(q, "M"))];
        m.Cnt = UmbrioInt(q, "CNT");
        m.TechCnt = UmbrioInt(q, "TechCnt");
        m.TechSales = UmbrioCurrency(q, "TechSales");
        m.ItemSales = UmbrioCurrency(q, "ItemSales");
        m.TotalSales = UmbrioCurrency(q, "TotalSales");
        m.MaleSales = UmbrioCurrency(q, "MaleSales");
        m.FemaleSales = UmbrioCurrency(q, "FemaleSales");
        m.NewCnt = UmbrioInt(q, "NewCnt");
        m.RetCnt = UmbrioInt(q, "RetCnt");
        m.FixCnt = UmbrioInt(q, "FixCnt");
        m.CutCnt = UmbrioInt(q, "CutCnt");
        m.ColorCnt = UmbrioInt(q, "ColorCnt");
        m.PermCnt = UmbrioInt(q, "PermCnt");
        m.PandCCnt = UmbrioInt(q, "PandCCnt");
        m.TreatmentCnt = UmbrioInt(q, "TreatmentCnt");
      });
  std::map<std::tuple<int, int, int>, int> visits, returns;
  if (rates) {
    UmbrioReadRows(dm->QueryReturn,
                   QStringLiteral("SELECT R1.Y, R1.M, R1.CustomerTypeID, COUNT(R1.CustomerID) AS CNT "
                                  "FROM \"~Ret_01.db\" R1, \"~Ret_02.db\" R2, \"Cycle.db\" C "
                                  "WHERE R1.ShopID=R2.ShopID AND R1.SlipID=R2.SlipID AND R1.VisitTypeID=R2.VisitTypeID "
                                  "AND C.CycleID=:CYCLEID AND (R2.D-R1.\"Date\") BETWEEN 0 AND C.MaxDays "
                                  "GROUP BY R1.Y, R1.M, R1.CustomerTypeID"),
                   [](TQuery& q) { q.ParamByName(QStringLiteral("CYCLEID")).SetAsInteger(Environment->Umbrio.ReturnCycleID); },
                   [&](TQuery& q) {
                     returns[{UmbrioInt(q, "Y"), UmbrioInt(q, "M"), UmbrioInt(q, "CustomerTypeID")}] = UmbrioInt(q, "CNT");
                   });
    UmbrioReadRows(dm->QueryCustomerTypeCount,
                   QStringLiteral("SELECT Y, M, CustomerTypeID, COUNT(SlipID) AS CNT FROM \"~Ret_01.db\" "
                                  "GROUP BY Y, M, CustomerTypeID"),
                   {}, [&](TQuery& q) {
                     visits[{UmbrioInt(q, "Y"), UmbrioInt(q, "M"), UmbrioInt(q, "CustomerTypeID")}] = UmbrioInt(q, "CNT");
                   });
  }

  // The shops whose targets a column shows: the selected one, or every shop.
  QList<int> targetShops;
  if (Shop)
    targetShops << Shop->ID();
  else if (ShopList)
    for (int i = 0; i < ShopList->Count(); ++i) targetShops << ShopList->GetItem(i)->ID();
  std::unique_ptr<TVesmarScore> score = TVesmarScore::NewForOwner(sotShop);
  TDModuleMonthly* monthly = GetDModuleMonthly();

  TStringGrid* g = GridData;
  g->SetCells(0, 0, QString::number(YearOf(first)) + QStringLiteral("年"));
  int c = 1;
  for (TDateTime month = first; month <= last; month = IncMonth(month, 1), ++c) {
    const int y = YearOf(month), m = MonthOf(month);
    if (g->ColCount() <= c) g->SetColCount(c + 1);
    const auto set = [&](int row, const QString& text) { g->SetCells(c, row, text); };
    set(0, QString::number(m) + QStringLiteral("月"));

    // The tax the month's slips were entered in (a month without slips: the settings' type
    // and the legal rate of its first day); the targets are amounts without tax.
    uint8_t taxType = 0;
    double taxRate = 0;
    LookUpPeriodTax(StartShopID, EndShopID, month, EndOfTheDay(EndOfTheMonth(month)), 0, taxType, taxRate);
    Currency techTarget, itemTarget;
    for (int shopID : targetShops) {
      monthly->LoadTarget(shopID, y, m, score.get());
      techTarget += score->GetCurrency(QStringLiteral("技術売上"));
      itemTarget += score->GetCurrency(QStringLiteral("店販売上"));
    }
    set(1, UmbrioYen(PriceForTaxMode(1, TaxType, techTarget, taxRate).ToDouble()));
    set(5, UmbrioYen(PriceForTaxMode(1, TaxType, itemTarget, taxRate).ToDouble()));

    const auto found = totals.find(UmbrioMonthKey(y, m));
    if (found == totals.end()) continue;
    const TUmbrioMonth& t = found->second;
    const auto convert = [&](Currency amount) { return PriceForTaxMode(taxType, TaxType, amount, taxRate).ToDouble(); };
    const double techSales = convert(t.TechSales);
    set(2, UmbrioYen(techSales));
    set(3, UmbrioShare(t.TechSales.ToDouble(), techTarget.ToDouble()));
    set(6, UmbrioYen(convert(t.ItemSales)));
    set(7, UmbrioShare(t.ItemSales.ToDouble(), itemTarget.ToDouble()));
    set(9, QStringLiteral("-"));
    set(10, UmbrioShare(t.ItemSales.ToDouble(), t.TotalSales.ToDouble()));
    set(11, UmbrioYen(t.Cnt));
    set(12, UmbrioYen(convert(t.MaleSales)));
    set(13, UmbrioYen(convert(t.FemaleSales)));
    set(14, UmbrioYen(t.NewCnt));
    set(15, UmbrioYen(t.RetCnt));
    set(16, UmbrioYen(t.FixCnt));

    int sy = 0, sm = 0;
    ShiftMonthForReturnRate(y, m, sy, sm);
    int allVisits = 0, allReturns = 0;
    for (int type = 1; type <= 3; ++type) {
      const auto v = visits.find({sy, sm, type});
      const auto r = returns.find({sy, sm, type});
      const int vc = v != visits.end() ? v->second : 0;
      const int rc = r != returns.end() ? r->second : 0;
      allVisits += vc;
      allReturns += rc;
      set(16 + type, UmbrioShare(rc, vc));
    }
    set(20, UmbrioShare(allReturns, allVisits));

    set(21, t.TechCnt > 0 ? UmbrioYen(techSales / t.TechCnt) : QStringLiteral("-"));
    const int counts[] = {t.CutCnt, t.ColorCnt, t.PermCnt, t.PandCCnt, t.TreatmentCnt};
    for (int i = 0; i < 5; ++i) {
      set(22 + 2 * i, UmbrioYen(counts[i]));
      set(23 + 2 * i, UmbrioShare(counts[i], t.TechCnt));
    }
  }
  g->SetColCount(std::max(c, 2));
  g->SetDefaultColWidth(72);
  g->SetColWidths(0, 100);
}

void TFormAnalyzeOfUmbrio1::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintTransitionSheetCell(GridData, canvas, col, row, rect);
}

void TFormAnalyzeOfUmbrio1::GridDataSelectCell(int, int, bool&) { GridData->InvalidateGrid(); }

void TFormAnalyzeOfUmbrio1::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTransition::PrintReport(Sender, Param);
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, GetPrintCellParam);
}

void TFormAnalyzeOfUmbrio1::GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row,
                                              TCellParam& param) {
  TransitionSheetPrintColor(grid, canvas, col, row, param);
}

void TFormAnalyzeOfUmbrio1::ExportCSV(const QString& fileName) {
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

TFormAnalyzeOfUmbrio1* GetFormAnalyzeOfUmbrio1() {
  static QPointer<TFormAnalyzeOfUmbrio1> page;
  if (!page) page = CreateChildPage<TFormAnalyzeOfUmbrio1>();
  return page;
}
