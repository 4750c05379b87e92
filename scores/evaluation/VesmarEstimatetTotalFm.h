#pragma once
// TFormEstimateTotal "評価表集計": the evaluation sheets of one month summed. "各評価表の合計
// 点数": per staff member and template the points received, the number of writers and the
// average per writer (the member's own sheet counted). "スタッフ別詳細": for one member and one
// template, item by item, the total, writers and average, the member's own rating and the
// others' average. Totals count every shop's sheets; the shop only chooses the staff listed.
// Deleted templates keep their tab and columns. Sheets and templates stored on the other
// evaluation pages are read when the page is shown again. Prints the shown sheet and exports
// it as CSV.
// A period page in one-month mode without the all-shops entry; reached from the
// data-administration hub (ButtonEstimateTotal).

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QComboBox;
class QLabel;
class QTabBar;
class QTabWidget;
class TCellParam;
class TEstimateDocument;
class TEstimateDocumentList;
class TEstimationCategoryList;
class TStaff;
class TStaffList;
class TStringGrid;
class TValueTable;

class TFormEstimateTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormEstimateTotal(QWidget* parent = nullptr);
  ~TFormEstimateTotal() override;

  TEstimateDocumentList* Templates() const { return FTemplates.get(); }
  TStaff* CurrentStaff() const;
  TEstimateDocument* CurrentTemplate() const;
  bool OnStaffSheet() const;

  void InitControls() override;
  void StoresChanged() override;
  void UpdateTitle() override;
  void ShopChanged() override;
  void LoadData() override;
  void FillTotalGrid();
  void FillStaffGrid();
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  // A printed cell's look: on the total sheet row 0 the header colour, centred (an empty cell
  // grown 2 pixels to the left), row 1 the first-column colour, centred, the first column the
  // writer colour, the rest right-aligned; on the staff sheet row 0 the header colour, centred
  // and bold, the category column the first-column colour (an empty cell grown 2 pixels up),
  // the number columns right-aligned.
  static void PrintCellStyle(bool staffSheet, const TStringGrid* grid, int col, int row, TCellParam& p);
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;
  // The title of the shown sheet's print.
  QString PrintTitle() const;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetTotal = nullptr;
  QWidget* SheetStaff = nullptr;
  TStringGrid* GridTotal = nullptr;
  QComboBox* ComboStaff = nullptr;
  QTabBar* TabsTemplate = nullptr;
  TStringGrid* GridEstimation = nullptr;
  QLabel* LabelNoData = nullptr;

 private:
  void DrawTotalCell(class QPainter& canvas, int col, int row, const QRect& rect);
  // The catalogue and every template, a tab each (the shown one kept).
  void LoadTemplates();
  void DrawStaffCell(class QPainter& canvas, int col, int row, const QRect& rect);
  TStringGrid* ShownGrid() const;
  std::unique_ptr<TEstimationCategoryList> FCategories;
  std::unique_ptr<TEstimateDocumentList> FTemplates;
  std::unique_ptr<TStaffList> FListed;
  std::unique_ptr<TValueTable> FTable;
  QList<int> FKinds;  // per column of GridTotal: 0 staff, 1 total, 2 writers, 3 average
  bool FFilling = false;
};

TFormEstimateTotal* GetFormEstimateTotal();
