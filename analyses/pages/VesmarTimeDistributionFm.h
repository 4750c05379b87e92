#pragma once
// TFormTimeDistribution "曜日・時間帯別集計": for a period and a shop, how the visits spread
// over the weekdays (days, slips and technique sales with the average per day, and a pie of
// the slips) and over the slots of the business day (the average number of customers
// present per slot, as a figure and as a bar in the grid).
//
// On the period base. Both sheets load at every LoadData; the sheet switch only changes the
// title. A change of interval or weekdays counts the time sheet again. BarScaleMax, the top
// of the bars' scale, is reset only by a change of period: while interval, weekdays, staff
// or shop are varied the bars keep one scale. Print goes straight to the current printer.
//
// The staff filter counts the slips of the staff member on the weekday sheet and the slips
// on which he served visit type 1 on the time sheet.

#include "core/model/ValueTables.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QSet>

#include <memory>

class QCheckBox;
class QComboBox;
class QPainter;
class QSplitter;
class QTabWidget;
class TAnalyzePie;
class TCellParam;
class TStringGrid;

class TFormTimeDistribution : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormTimeDistribution(QWidget* parent = nullptr);
  ~TFormTimeDistribution() override;

  // ---- hooks ----
  void InitControls() override;
  void TermChanged() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void ButtonPrintClick() override;

  // ---- operations ----
  void LoadWeekData();
  void LoadTimeData();
  void FillStaffCombo();
  int GetInterval() const;
  int StaffFilter() const;  // -1 for none
  QSet<int> CheckedWeekdays() const;
  // The page printed on the printer (the current one when nil), without a dialog.
  void PrintPage(QPrinter* printer = nullptr);

  // ---- controls ----
  QWidget* PanelOption = nullptr;
  QComboBox* ComboStaff = nullptr;
  QComboBox* ComboInterval = nullptr;
  QCheckBox* CBoxWeek[7] = {};  // CBoxWeek_1 "日" to CBoxWeek_7 "土"
  QTabWidget* PageMain = nullptr;
  QWidget* SheetWeek = nullptr;
  QWidget* SheetTime = nullptr;
  QSplitter* SplitterWeek = nullptr;
  TStringGrid* GridWeek = nullptr;
  QWidget* PanelChart = nullptr;
  TXvButton* ButtonGraphDisplay = nullptr;
  TXvButton* ButtonGraphShow = nullptr;
  std::unique_ptr<TAnalyzePie> Pie;
  TStringGrid* GridTime = nullptr;

  // ---- state ----
  double BarScaleMax = 0;
  TValueLine* WeekLine() const { return FWeekLine.get(); }
  TValueLine* TimeLine() const { return FTimeLine.get(); }

  // ---- handlers ----
  void ButtonGraphShowClick();
  void GridWeekDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridTimeDrawCell(QPainter& canvas, int col, int row, const QRect& rect, bool current);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PrintWeekCell(QPainter& canvas, int col, int row, TCellParam& param);
  void PrintTimeCell(QPainter& canvas, int col, int row, TCellParam& param);
  void SizeBarRow();
  int BarArea(int rowHeight) const;

  std::unique_ptr<TValueLine> FWeekLine;
  std::unique_ptr<TValueLine> FTimeLine;
};

TFormTimeDistribution* GetFormTimeDistribution();
