#pragma once
// The printed ranking.
//
// TCustomerRankingPrintDlg "顧客ランキング印刷": the customer print dialog with the choice
// of what to print: the address list ("住所を印刷する") or the figures ("集計項目を印刷する")
// of the columns checked in "印刷する項目", the first columns (rank, ID, name) always
// printed, and whether a total row follows. At most 8 figure columns can be printed: with
// 9 or more checked the print refuses with "印刷する項目は8個以上選択できません".
//
// TFormCustomerRankingPrint "顧客ランキング印刷": the figures report: rank, customer ID,
// name and up to 8 value columns taken from a print grid (row 0 its titles), 40 lines a
// page, "- n -" at the foot from two pages on. Printing (not the preview) writes a log of
// the lines printed; while [CustomerListPrint] EnabledLog is on it is saved as
// "CustomerRankingListPrint_yyyymmdd_hhnnss.log" in the log folder. It names customers, so
// the file is readable by its owner and group only.

#include "ui/printing/LRPreview.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QRadioButton;
class TStringGrid;

class TCustomerRankingPrintParam : public TVesmarPrintParam {
 public:
  int PrintType = 0;  // 0 address list, 1 figures
  bool ShowTotal = false;
  QString PrintCols;  // comma list of the checked column indexes
};

class TCustomerRankingPrintDlg : public TCustomerPrintDlg {
  Q_OBJECT
 public:
  static constexpr int MaxPrintFields = 8;

  explicit TCustomerRankingPrintDlg(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  TVesmarPrintParam* CreatePrintParam() override { return new TCustomerRankingPrintParam(); }
  TCustomerRankingPrintParam* RankingParam() const { return static_cast<TCustomerRankingPrintParam*>(Param); }

  void SetFieldItems(const QStringList& titles);
  // The first n items are checked and cannot be unchecked; the others can.
  void SetFixedCount(int n);
  void SetTotalEnabled(bool value);
  void SetPrintType(int value);
  int PrintType() const { return FPrintType; }
  void SetShowTotal(bool value);
  bool GetShowTotal() const;
  void SetPrintCols(const QString& cols);
  // The indexes of every checked item, the fixed ones included.
  QString GetPrintCols() const;

  void ApplyParam() override;
  // Refuses 9 or more checked figure columns in figures mode.
  void StoreParam() override;
  void RadioPrintAddressClick();

  QGroupBox* GroupOption = nullptr;
  QRadioButton* RadioPrintAddress = nullptr;
  QRadioButton* RadioPrintData = nullptr;
  QGroupBox* GroupData = nullptr;
  QListWidget* CLBoxFields = nullptr;
  QCheckBox* CBoxPrintTotal = nullptr;

 protected:
  void FormCreate() override;

 private:
  int EnabledCheckedCount() const;
  int FPrintType = 0;
  int FFixedCount = 0;
  bool FTotalEnabled = false;
};

class TFormCustomerRankingPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 40;
  static constexpr int MaxValueColumns = 8;

  explicit TFormCustomerRankingPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  void SetGrid(TStringGrid* grid);
  void SetPrintCols(const QString& cols);
  void SetShowRankNo(bool value) { FShowRankNo = value; }
  int CustomerListCount() const { return FCustomerListCount; }
  int CountPages() const;
  // The grid columns printed as value columns, in column order (8 at most).
  const QList<int>& ValueColumns() const { return FValueColumns; }

  void Preview() override;
  void Print() override;
  void MakePages() override;

  // The 11 headings and the 11 cells of one line (line 0 is the first grid row after the
  // titles; empty past the last row).
  QStringList HeadTexts() const;
  QStringList LineTexts(int line) const;
  const QStringList& PrintLog() const { return FLog; }

  QString FTitle;
  QString FSubTitle;

 private:
  void DrawPage(QPainter& canvas, int pageNo, int pageCount, bool logging);
  TStringGrid* FGrid = nullptr;
  int FCustomerListCount = 0;
  int FCurrentIndex = 1;
  bool FShowRankNo = false;
  QList<int> FValueColumns;
  QStringList FLog;
};

TCustomerRankingPrintDlg* GetCustomerRankingPrintDlg();
TFormCustomerRankingPrint* GetFormCustomerRankingPrint();
