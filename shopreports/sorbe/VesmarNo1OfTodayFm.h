#pragma once
// TFormNo1OfToday "本日のNO.1": the bulletin of one day over every enabled shop, side by side
// (the shop selector stays hidden). Three tabs:
//   "動員集計結果"   customers of the month to date (累計) and of the day (本日) per shop, with
//                    the day's share of the customer target;
//   "技術・店販売上結果" the day's technique and retail sales against the day's share of the
//                    monthly targets, and the two No.1 shops (highest sales above 0; a tie
//                    goes to the shop further left, none is "該当なし");
//   "売上累計結果"   business days, days with slips, targets and sales of the month to date,
//                    and the sums of all shops.
// The day's share is the day's sales weight over the weights of the month's open days (a
// closed day, or a month without weight, gives 0). The day table, the day records and the
// targets are read afresh by every load, so a slip saved after the first look shows on
// the next. The tax display changes no figure.
//
// Printed: the three grids stacked under a header of a quarter of the page: the banner
// "本日のNO.1 !" across its top strip, the date below it, then three boxes side by side: the
// technique No.1, the picture of [No1OfToday] GraphicFileName (fitted to its box by smooth
// scaling when StretchGraphic is on, else at its own size), and the retail No.1. Exported:
// the grid of the active tab, under the title and the tab's name.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QLabel;
class QTabWidget;
class TCellParam;
class TShop;
class TShopDailyDataList;
class TStringGrid;
class TVesmarPrinter;
class TVesmarScore;

class TFormNo1OfToday : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormNo1OfToday(QWidget* parent = nullptr);
  ~TFormNo1OfToday() override;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetCustomerCount = nullptr;
  QWidget* SheetSales = nullptr;
  QWidget* SheetTotal = nullptr;
  TStringGrid* GridCustomerCount = nullptr;
  TStringGrid* GridSales = nullptr;
  TStringGrid* GridTotal = nullptr;
  QLabel* LabelTopOfTechSales = nullptr;
  QLabel* LabelTopOfItemSales = nullptr;
  TXvButton* ButtonConfig = nullptr;

  int LoadedMonth = 0;
  TShop* TopTechShop = nullptr;
  TShop* TopItemShop = nullptr;

  void InitControls() override;
  void LoadData() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;

  void MonthChanged();
  void PrepareShopColumns(TStringGrid* grid, bool twoColumns);
  void FillCustomerCountGrid();
  void FillSalesGrid();
  void FillTotalGrid();
  TVesmarScore* FindShopTarget(int shopID) const;
  double GetDayWeightRatio(const TShop* shop, TDateTime day) const;
  int CountOpenDays(const TShop* shop, TDateTime date) const;

  void ButtonConfigClick();
  // The print header (the page's DrawPage hook) and its parts.
  void DrawPrintHeader(TVesmarPrinter* printer, QPainter& canvas);
  void DrawNo1Box(QPainter& canvas, const QString& caption, const TShop* shop, const QRect& rect);
  void DrawPicture(QPainter& canvas, const QRect& rect);
  static void DrawFitText(QPainter& canvas, const QString& text, const QRect& rect);
  static void DrawBandText(QPainter& canvas, const QString& text, const QRect& band);
  // A printed cell of a grid (kind 0 the customer counts, 1 the sales, 2 the running totals)
  // takes the colour and alignment of the screen; a spanning cell is widened 2 units to the left.
  static void PrintCellStyle(TStringGrid* grid, int kind, int col, int row, TCellParam& param);
  // The size a picture of the given size is drawn at in a box: fitted keeping its
  // proportions with stretch (smaller pictures grow), its own size without.
  static QSize FittedPictureSize(QSize picture, QSize box, bool stretch);

 private:
  const TShopDailyDataList* DayList(const TShop* shop) const;
  void PaintCell(TStringGrid* grid, int kind, QPainter& canvas, int col, int row, const QRect& rect);
  struct TLists;
  std::unique_ptr<TLists> FLists;
};

TFormNo1OfToday* GetFormNo1OfToday();
