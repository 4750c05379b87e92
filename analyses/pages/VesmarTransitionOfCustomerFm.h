#pragma once
// TFormTransitionOfCustomer "顧客集計と推移": for one customer attribute (the kind the page is
// opened with: area, job, visit reason, age band, technique or goods category, postal code,
// weather, visit reason of new customers, sex, spend band) the totals of a period per value
// (count, sales, unit price, share) with a pie of the counts, and month by month the count,
// sales and share per value with a 100 % bar per month drawn in the grid. From a totals row
// the customers behind it go to the customer search-result page and the visits behind it to
// the visit-data list page.
//
// Derived from the transition base (terms, shop, staff, visit type, tax display, title,
// print and export). The value records of the last loads stay in TotalLine and
// TransitionTable; the lists and the item selection read the last totals load.
//
// The lists repeat the totals' filters: the customer list edits the totals' statement (kept
// in TotalSQL, four lines); the visit list is built from the totals' filter itself, so a
// visit type chosen lists the slips of that visit type. The visit list names customers:
// its print and export ask the function password as the customer pages' do.
//
// Settings: [PostNoTotal] PostNoMinCount, OmitAddress, OmitDuplicates (postal codes, kind
// 6); [TransitionOfCustomer_ListItems] <kind> the values chosen for display (comma text,
// empty for all).

#include "analyses/data/VesmarTransitionDm.h"
#include "analyses/pages/VesmarAnalyzePie.h"
#include "core/support/VesmarUtils.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPieSeries;
class QSplitter;
class QStackedWidget;
class TCellParam;
class TStringGrid;
class TTiltedPieView;
class TXvSpinEdit;

class TFormTransitionOfCustomer : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormTransitionOfCustomer(QWidget* parent = nullptr);
  ~TFormTransitionOfCustomer() override;

  // The page opened for one attribute kind with the caller as the page to return to.
  void ShowWithType(TFormCustomChild* backPage, uint8_t kind);
  void SetBreakdownType(uint8_t kind);
  void SetTypeSelectable(bool flag);
  uint8_t BreakdownKind() const { return FBreakdownKind; }

  // ---- hooks of the base ----
  void InitControls() override;
  void UpdateTitle() override;
  // The category lines (techniques, goods) take claim slips in, on both sheets, and so do the
  // spend bands of the period; every other breakdown leaves them out.
  QString CountsNote() const override;
  void LoadTotalData() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- the options and their bits ----
  int TotalOptions() const;
  int TransitionOptions() const;

  // ---- controls ----
  TXvButton* ButtonSelectFields = nullptr;
  TXvButton* ButtonCustomerList = nullptr;
  TXvButton* ButtonSlipList = nullptr;
  TStringGrid* GridTotal = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* Panel4 = nullptr;
  TXvButton* ButtonGraphDisplay = nullptr;
  TXvButton* ButtonGraphShow = nullptr;
  QCheckBox* CBoxShowUnknown = nullptr;
  QCheckBox* CBoxShowElseInGraph = nullptr;
  std::unique_ptr<TAnalyzePie> Pie;
  QStackedWidget* ChartStack = nullptr;  // the parts of Pie
  QChartView* ChartTotal = nullptr;
  QPieSeries* Series1 = nullptr;
  TTiltedPieView* ChartTotal3D = nullptr;
  QMenu* PopupGraph = nullptr;
  QAction* popMark = nullptr;
  QAction* popLegend = nullptr;
  QAction* pop3D = nullptr;
  TXvButton* Button1 = nullptr;
  QCheckBox* CBoxMax100Per = nullptr;
  TStringGrid* GridTransition = nullptr;
  QWidget* PanelType = nullptr;
  QComboBox* ComboType = nullptr;
  QWidget* PanelOptionPostNo = nullptr;
  TXvSpinEdit* SBoxPostNoMinCount = nullptr;
  QLineEdit* EBoxOmitAddress = nullptr;
  TXvButton* ButtonApplyPostNoSetting = nullptr;
  QCheckBox* CBoxOmitDuplicates = nullptr;
  QWidget* PanelListItems = nullptr;
  QListWidget* CLBoxListItems = nullptr;
  TXvButton* ButtonCloseFields1 = nullptr;
  TXvButton* ButtonSelectAllItems = nullptr;
  QWidget* PanelTool2 = nullptr;
  QWidget* PanelTech = nullptr;
  QCheckBox* CBoxTech = nullptr;
  QCheckBox* CBoxNew = nullptr;
  QWidget* PanelOptionCategory = nullptr;
  QComboBox* ComboCategoryTotalType = nullptr;
  QWidget* PanelSexuality = nullptr;
  QComboBox* ComboSexuality = nullptr;
  QWidget* PanelRateType = nullptr;
  QComboBox* ComboRateType = nullptr;

  // ---- state ----
  TValueLine* TotalLine() const { return FTotalLine.get(); }
  TValueTable* TransitionTable() const { return FTransitionTable.get(); }
  const TDateItemList& Months() const { return FMonths; }
  const QStringList& SelectedIDs() const { return FSelectedIDs; }
  const QStringList& TotalSQL() const { return FTotalSQL; }
  const QString& SlipListTitle() const { return FSlipListTitle; }
  const std::vector<std::unique_ptr<TGraphData>>& Bars() const { return FBars; }

  // ---- operations ----
  bool IsItemSelected(int id) const;
  void LoadSelectedIDs();
  void LoadPostNoSettings();
  void BuildPie();
  void FillListItems();
  // The item list beside the sheets: 160 pixels wide when open, hidden when closed.
  void SetListItemsOpen(bool open);
  // The customer list's statement of a totals row (empty without one) and its values.
  QStringList CustomerListSQL(int row, QVariantMap& params) const;
  QString VisitListSQL(int row) const;

  // ---- handlers ----
  void ComboTypeChange();
  void ComboSexualityChange();
  void CBoxMax100PerClick();
  void ButtonApplyPostNoSettingClick();
  void ButtonSelectFieldsClick();
  void ButtonCloseFields1Click();
  void ButtonSelectAllItemsClick();
  void ButtonCustomerListClick();
  void ButtonSlipListClick();
  void ButtonGraphShowClick();
  void ButtonGraphDisplayClick();
  void PopupGraphPopup();
  void popMarkClick(QAction* item);
  void PageMainChangeOwn();
  void GridTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridTransitionDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

 private:
  void PrintTotalCell(int col, int row, TCellParam& param);
  void PrintTransitionCell(QPainter& canvas, int col, int row, TCellParam& param);
  int SelectedTotalRow() const;
  const TNumberedObject* RowKey(int row) const;

  uint8_t FBreakdownKind = 0;
  bool FTypeSelectable = false;
  std::unique_ptr<TValueLine> FTotalLine;
  std::unique_ptr<TValueTable> FTransitionTable;
  TDateItemList FMonths{true};
  TVesmarColorList FRowColors{cgAll};
  std::vector<std::unique_ptr<TGraphData>> FBars;
  QStringList FSelectedIDs;
  QStringList FTotalSQL;
  QString FSlipListTitle;
  TTransitionFilter FTotalFilter;  // the filter of the last totals load
  std::vector<TColor> FPieColors;  // per totals row its slice's colour (clNone: not in the pie)
  bool FShowing = false;           // ShowWithType: the showing loads
};

TFormTransitionOfCustomer* GetFormTransitionOfCustomer();
