#pragma once
// TFormVesmarTodayOffice ("本日"): the today page of the head office. For one day (today at
// first): per shop when its data last arrived, the day's sales and register figures, and
// the month's sales.
//
// Each shop's figures are converted with that shop's own tax type and rate (the month grid
// and the day grid alike), so a shop with inclusive tax is not shown as if it were
// exclusive. "受信" starts the receiver through OnStartReceiver and ends the program through
// OnQuitProgram only when the receiver started; both are the main window's.
//
// The panel heights ([TodayOfOffice] RecvInfoHeight, ThisMonthHeight in the main INI file)
// and the display mode ([TotalTaxType] FormVesmarTodayOffice) are read when the page is made
// and written when the staff change them.

#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"
#include "platform/rtl/DateUtils.h"

#include <QComboBox>
#include <QLabel>

#include <functional>
#include <memory>

class TTotalDetailList;
class QSplitter;

class TFormVesmarTodayOffice : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormVesmarTodayOffice(QWidget* parent = nullptr);
  ~TFormVesmarTodayOffice() override;

  std::function<bool()> OnStartReceiver;  // true when the receiver started
  std::function<void()> OnQuitProgram;    // ends the program without its closing steps
  std::function<void()> OnShowSendDialog;

  QLabel* LabelDate = nullptr;
  TXvButton* ButtonPrevDay = nullptr;  // Tag -1
  TXvButton* ButtonToday = nullptr;    // Tag 0
  TXvButton* ButtonNextDay = nullptr;  // Tag 1
  QComboBox* ComboTaxType = nullptr;
  QWidget* PanelRecv = nullptr;
  TStringGrid* GridRecv = nullptr;
  QLabel* LabelRecvWarning = nullptr;
  TXvButton* ButtonRecv = nullptr;
  TXvButton* ButtonSend = nullptr;
  QWidget* PanelToday = nullptr;
  TStringGrid* GridToday = nullptr;
  QWidget* PanelThisMonth = nullptr;
  QLabel* LabelThisMonth = nullptr;
  TStringGrid* GridTotal = nullptr;
  QSplitter* Splitter = nullptr;

  TDateTime ShownDate() const { return FDate; }
  int TaxMode() const { return FTaxMode; }
  void SetTaxMode(int mode);

  void FormCreate() override;
  void RefreshPage() override;
  void RefreshAll();
  void ButtonTodayClick(int tag);
  void ComboTaxTypeChange();
  void ButtonRecvClick();
  void ButtonSendClick();

  void FillRecvGrid();
  void FillTodayGrid();
  void FillTotalGrid();
  // The total row under the data rows: signed sums of the cells read as integers.
  static void AddTotalRow(TStringGrid* grid, bool monthGrid);
  // A cell read as an integer: separators, yen signs and "%" removed; "-", "±" and other
  // non-numbers count 0; a leading "+" or "-" gives the sign.
  static int64_t CellNumber(const QString& text);
  // The whole days between today and the last date are 7 or fewer.
  static bool IsUpToDate(TDateTime lastDate);
  bool ShopUpToDate(int row) const;

 private:
  void WritePanelHeights() const;
  TDateTime FDate = 0;
  int FTaxMode = 0;
  std::unique_ptr<TTotalDetailList> FTotals;
  std::vector<bool> FUpToDate;  // per receive-grid data row
};

TFormVesmarTodayOffice* GetFormVesmarTodayOffice();
