#pragma once
// TFormTransitionOfTechRate "技術客比率": for each month of a month range and each analysis
// item, the technique customers that had the item and their share of the month's technique
// customers (slips and visit types with technique lines in the large categories), as a table
// and as stacked bars per month. The counting runs over the technique-category module's work
// table, which is rebuilt when the month range or the shop changes; a change of staff or of
// the customer filter counts it again.
//
// When the work table cannot be built the page says so once and shows no figures until a
// later build succeeds (never the counts of a table left from an earlier range).

#include "analyses/pages/VesmarTransitionSheet.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <functional>
#include <memory>
#include <vector>

class QChart;
class QChartView;
class QSplitter;
class TLargeCategoryAnalyzeItem;
class TStringGrid;

// One month column: its year and month and the technique customers of the month (with the
// staff filter, without the customer filter).
class TMonthParam : public TObject {
 public:
  TMonthParam(int year, int month) : Year(year), Month(month) {}
  int Year = 0;
  int Month = 0;
  int TechCount = 0;
};

class TFormTransitionOfTechRate : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormTransitionOfTechRate(QWidget* parent = nullptr);
  ~TFormTransitionOfTechRate() override;

  TXvButton* ButtonSelectFields = nullptr;
  QWidget* PanelCustomer = nullptr;
  QLabel* Label6 = nullptr;
  QComboBox* ComboCustomer = nullptr;  // 全て, 男性, 女性
  TStringGrid* GridData = nullptr;
  QSplitter* Splitter1 = nullptr;
  QChartView* ChartTransition = nullptr;

  void FormCreate() override;
  void InitControls() override;
  void ShopChanged() override;
  void TransitionTermChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  // The slips by large category hold the visit types that are no claims.
  QString CountsNote() const override { return QStringLiteral("クレーム除く"); }

  void ButtonSelectFieldsClick();
  void ComboCustomerChange();
  void GridDataMouseDown(int x, int y);

  QChart* Chart() const;
  const std::vector<std::unique_ptr<TMonthParam>>& MonthParams() const { return FMonthParams; }
  // Whether the last build of the work table failed (no figures are shown then).
  bool WorkTableFailed() const { return FBuildFailed; }
  // The work table's build: the module's routine, replaceable by tests.
  std::function<int(int startShopID, int endShopID, TDateTime start, TDateTime end)> BuildWorkTable;
  // The monthly count statement of an item (Y, M, CNT): the module's, replaceable by tests.
  std::function<QString(const TLargeCategoryAnalyzeItem* item, int staffID, int sex)> ItemCountSql;

 private:
  void RebuildWorkTable();
  void CountItem(const TLargeCategoryAnalyzeItem* item, int row, int staffID, TColor color);
  TTransitionSheet FSheet;
  std::vector<std::unique_ptr<TMonthParam>> FMonthParams;
  bool FNeedsBuild = true;
  bool FBuildFailed = false;
};

TFormTransitionOfTechRate* GetFormTransitionOfTechRate();
