#pragma once
// TFormTransitionOfTotal "売上推移": month by month over a range of months, the customers (distinct
// slips), the customers who named a staff member (visit-type lines with a named staff member),
// technique, goods and total sales and the average spend, as a table and as stacked sales bars
// with the customer counts on a second axis. It reads the transition module's "~Tran_10",
// which holds every shop, staff member and visit type of the month range and is rebuilt only
// when that range changes; a change of shop, staff, visit type or tax display reads it again.

#include "analyses/pages/VesmarTransitionSheet.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <functional>

class QChart;
class QChartView;
class QSplitter;
class TStringGrid;

class TFormTransitionOfTotal : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormTransitionOfTotal(QWidget* parent = nullptr);
  ~TFormTransitionOfTotal() override;

  TStringGrid* GridData = nullptr;
  QSplitter* Splitter1 = nullptr;
  QChartView* ChartTransition = nullptr;

  void InitControls() override;
  void TransitionTermChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  // The months' figures are those of the visit-type lines that are no claims.
  QString CountsNote() const override { return QStringLiteral("クレーム除く"); }

  QChart* Chart() const;
  double LeftAxisMax() const { return FLeftMax; }
  double RightAxisMax() const { return FRightMax; }
  // The work table's build: the transition module's, replaceable by tests.
  std::function<void(TDateTime firstMonth, TDateTime lastMonth)> BuildWorkTable;

 private:
  TTransitionSheet FSheet;
  bool FNeedsBuild = true;
  double FLeftMax = 0;
  double FRightMax = 0;
};

TFormTransitionOfTotal* GetFormTransitionOfTotal();
