#pragma once
// TFormItemTotalForVivelo "スタッフ給与成績表" ("店販集計表" of panel 22): for the active staff
// of one shop over four months (April to July, August to November, December to March) the
// retail shares of every shop, split into general items and the special items of
// [SalaryForVivelo] SpecialItems (sold at list price or discounted, by the retail line's
// discount), and the retail pay at the section's three rates.
//
// Month-range mode; "4ヶ月戻る" / "4ヶ月進む" move the chosen term by four months. The chosen
// term stays as chosen (title, buttons); the days read are shifted to the salary closing day
// ([Salary] EndOfScoreTerm), so reloading a term reads the same days. SpecialItems entries
// that are no whole number are dropped; an empty list means the one menu ID 9999.
//
// Without the salary role the retail-pay column is hidden and left empty. Painting,
// printing with the period line and the CSV export as on the pay score table. The statements
// run on the salary data module's QueryScore.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QList>

class QLabel;
class QPainter;
class TStringGrid;

class TFormItemTotalForVivelo : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormItemTotalForVivelo(QWidget* parent = nullptr);

  TStringGrid* GridScore = nullptr;
  QLabel* LabelMemo = nullptr;
  QString MemoText;          // the period line
  QList<int> SpecialItemIDs;  // of the last load

  enum : int { colID = 0, colName, colItemSales, colGeneral, colSpecial, colSpecialOff, colRetailPay, colCount };

  void InitControls() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void LoadData() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // "4ヶ月戻る" (Tag -1) and "4ヶ月進む" (Tag 1).
  void ButtonFourMonthsClick(QObject* Sender);
  void GridScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

  // The days the last load read.
  TDateTime ReadStart = 0, ReadEnd = 0;
};

TFormItemTotalForVivelo* GetFormItemTotalForVivelo();
