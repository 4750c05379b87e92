#pragma once
// TFormAnalyzeForCobalto "来店動機分析": the Cobalto return rates of one visit reason, "来店ホット"
// of panel 19. The reason is [Original_Cobalto] ReasonID (an entry of the reason list, else
// none: the title says 不明, the grid shows headings and labels without figures and the CSV is
// "不明な来店動機の再来率.csv"). For the seven months that end with the chosen month (the span),
// of one shop or all shops: per customer type (in the list's order) a visits row "客数" and one
// row per visit cycle with the cumulative count of the visits whose customer came back within
// that band or an earlier one (in any shop, no claim, by the span's last day) and its rate of
// the visits; then the same in total ("合計"). Two columns per month (count, rate).
//
// Every cell carries a key in its object: a month heading year x 100 + month; column 0 the
// customer type (99 the total block), column 1 the cycle (99 the visits row); a figure 1 when
// it is settled, i.e. the month's end plus the band's MaxDays lies before the span's last day
// (visits rows always). Settled figures are drawn in [ReturnRate] FixedFontColor, the others in
// UnFixedFontColor; on paper the others are grey.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QTabWidget;
class TStringGrid;

class TFormAnalyzeForCobalto : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForCobalto(QWidget* parent = nullptr);

  QTabWidget* PageControl1 = nullptr;
  QWidget* SheetReturnRate = nullptr;
  TStringGrid* GridReturnRate = nullptr;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;

  void GridReturnRateDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // The analysed reason's caption (empty: none) and the span of the last load.
  bool HasReason() const { return FHasReason; }
  QString ReasonCaption() const { return FReasonCaption; }
  TDateTime SpanStart() const { return FSpanStart; }
  TDateTime SpanEnd() const { return FSpanEnd; }

 private:
  void InitReturnGrid();
  void FillReturnGrid();

  bool FHasReason = false;
  int FReasonID = 0;
  QString FReasonCaption;
  TDateTime FSpanStart = 0;
  TDateTime FSpanEnd = 0;
};

// The one page, made on first use.
TFormAnalyzeForCobalto* GetFormAnalyzeForCobalto();
