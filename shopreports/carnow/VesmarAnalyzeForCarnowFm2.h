#pragma once
// TFormAnalyzeForCarnow2 "スタッフ別作業量集計": the Carnow staff workload for a period
// (normally a month) in two tables, each with a total row: "売上と客数" (fields 1 to 25 of
// the workload set) and "アプローチその他" (the name, then fields 26 on with one column per
// staff daily-value group). The staff choose the columns shown in a panel beside each table;
// the choice is kept in [Original_2] Grid1Cols and Grid2Cols (0-based column indexes) and
// applied again on every load. The name column is always shown. Print and export take the
// shown table; hidden columns are not exported.
//
// The total row adds up the figures of the rows; work time, work share and the ratio columns
// stay empty there (a sum of rates means nothing), and the two unit prices are worked out
// from the totals. The figures are those of the chosen shop's slips (all shops: every
// shop's); a line under the tables says how 技術売上 is shared and that the customer figures
// leave the claim visits out, that 稼働率 needs the shop's opening hours when they are
// missing, and of which month's customers 再来率 is (none that month: 0.0 % on every row).

#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/DateUtils.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabWidget;
class TCellParam;
class TDateTimePicker;
class TShop;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;

class TFormAnalyzeForCarnow2 : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForCarnow2(QWidget* parent = nullptr);
  ~TFormAnalyzeForCarnow2() override;

  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonSelectFields = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;  // Tag 0
  TDateTimePicker* DBoxEndDate = nullptr;    // Tag 1
  TXvButton* ButtonPrevMonth = nullptr;      // Tag 0
  TXvButton* ButtonNextMonth = nullptr;      // Tag 1
  TXvButton* ButtonMonthDirect = nullptr;
  QMenu* PopupMonth = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* Sheet1 = nullptr;
  QWidget* Sheet2 = nullptr;
  TStringGrid* Grid1 = nullptr;
  TStringGrid* Grid2 = nullptr;
  QLabel* LabelBasis = nullptr;  // under the tabs: what the figures count
  QWidget* PanelFields1 = nullptr;
  QWidget* PanelFields2 = nullptr;
  QListWidget* CLBox1 = nullptr;  // Tag 1
  QListWidget* CLBox2 = nullptr;  // Tag 2

  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  TShop* Shop = nullptr;
  int StartShopID = 0;
  int EndShopID = 9999;

  void InitControls();
  void LoadData();
  void SetShop(TShop* shop);
  QString PeriodText() const;
  void AppendTotalRow(TStringGrid* grid, bool first);
  void FillColumnLists();
  void RestoreColumnChoice();
  void StoreColumnChoice();
  // Opens (width 160) or closes (0) the column panel of the active tab.
  void ShowFieldsPanel(bool open);

  void DBoxDateCloseUp(int tag);
  void ButtonPrevMonthClick(int tag);
  void BuildMonthPopup(int year);
  void ButtonPrintClick();
  void ButtonExportClick();
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  // A printed cell: the header row centred on $FFB9B9, the name column on $80F5F9 to the
  // left, the others to the right.
  static void PrintCellStyle(int col, int row, TCellParam& param);
  TStringGrid* ActiveGrid() const;
  QString GetExportFileName() const;

 protected:
  void FormCreate() override;
  // A slip saved or deleted since the last load (watched from the creation): loaded again.
  void StoresChanged() override;

 private:
  void FillGrid(TStringGrid* grid, bool first);
  void CLBoxClickCheck(QListWidget* list, TStringGrid* grid, QListWidgetItem* item);
  void PaintCell(TStringGrid* grid, class QPainter& canvas, int col, int row, const class QRect& rect);
  bool FFilling = false;
};

TFormAnalyzeForCarnow2* GetFormAnalyzeForCarnow2();
