#pragma once
// TFormMonthlyDataList "目標入力": the monthly targets of one shop over a range of months. One
// row per month, one column for the shop's own target ("店舗目標") and one per staff member
// of the shop; each cell shows the input status of that target as stored in Target.db
// ("未入力", "入力中", "入力済み"; empty where nothing is stored). A double click or
// "目標入力" opens the target editor for the cell's month and owner; on OK the target is
// saved and the table read again. A failed save says so (and may be tried again), and the
// table then shows what is stored. "項目設定" opens the score item settings for shop or
// staff targets. Below the table the [TargetNote] text is shown as a note.
//
// The period starts as January to December of this year; the month buttons choose the first
// and the last month, "1年戻る"/"1年進む" move both by a year. The shop is this PC's own shop
// on a PC with the shop role, else the first shop; only a PC with the all-shops role
// ("全店舗表示") may choose another. "全店合計" has no targets of its own: its table lists the
// months with nothing to open.
//
// Reached from the data-administration hub, the score chart and the target analysis, all
// through GetFormMonthlyDataList and ShowPage.

#include "ui/pages/FormCustomChild.h"

#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class TShop;
class TStaff;
class TStringGrid;

class TFormMonthlyDataList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormMonthlyDataList(QWidget* parent = nullptr);
  ~TFormMonthlyDataList() override;

  TShop* Shop() const { return FShop; }
  int StartYear() const { return FStartYear; }
  int StartMonth() const { return FStartMonth; }
  int EndYear() const { return FEndYear; }
  int EndMonth() const { return FEndMonth; }
  // How often the table was built (each build reads Target.db once per cell).
  int BuildCount() const { return FBuildCount; }
  // The year-month key of a row (0 for the header and rows without a month), the staff
  // member of a column (nil for 月 and 店舗目標).
  int RowKey(int row) const;
  TStaff* ColumnStaff(int col) const;

  QWidget* PanelTerm = nullptr;
  QLabel* LabelTerm = nullptr;
  TXvButton* ButtonStartMonth = nullptr;
  TXvButton* ButtonEndMonth = nullptr;
  TXvButton* ButtonPrevYear = nullptr;
  TXvButton* ButtonNextYear = nullptr;
  QMenu* PopupMonth = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  TXvButton* ButtonTarget = nullptr;
  TXvButton* ButtonScoreSetting = nullptr;
  QMenu* PopupOwnerType = nullptr;
  QAction* popShopTargetSetting = nullptr;
  QAction* popStaffTargetSetting = nullptr;
  QSplitter* Splitter1 = nullptr;
  TStringGrid* GridTotal = nullptr;
  QWidget* PanelNote = nullptr;  // holds MemoNote; hidden when there is no note
  QPlainTextEdit* MemoNote = nullptr;

  void FormCreate() override;
  void ButtonStartMonthClick(TXvButton* sender);
  void ButtonPrevYearClick(TXvButton* sender);
  void ComboShopChange();
  void ButtonTargetClick();
  void popShopTargetSettingClick(QAction* sender);
  void MonthMenuClick(QAction* item);
  // Sets the first (button with Tag 1) or the last month; with build the table is built
  // again when the month changed.
  void SetMonth(int year, int month, bool build, TXvButton* button);
  void SetShop(TShop* shop);
  void RefreshList();

 private:
  void InitControls();
  void BuildMonthMenu(int year);
  void BuildStatusGrid();
  void UpdateNote();
  void GridTotalDrawCell(class QPainter& canvas, int col, int row, const QRect& rect);

  TShop* FShop = nullptr;
  int FStartYear = 0, FStartMonth = 0, FEndYear = 0, FEndMonth = 0;
  bool FLoaded = false;
  int FBuildCount = 0;
  TXvButton* FMenuCaller = nullptr;
};

TFormMonthlyDataList* GetFormMonthlyDataList();
