#pragma once
// TFormReturnRate "再来率集計": for every month of a period, how many customers visited and
// how many of them came back within each visit cycle of the cycle master, on nine sheets
// (customer type, technique category, staff, age, job, visit reason, blood type,
// named/free staff, and the histogram of the days to the next visit); the customers behind
// a figure on the customer search-result page; print and CSV of the active sheet.
//
// The counting lives in TReturnRateSheets (analyses/data); the page copies its selectors
// into it and calls it in the load order of RefreshData. The period work tables are the
// expensive step: they are built again only after a change of period, shop, staff or visit
// type (and for the other staff filter when the staff sheet is entered or left while a staff
// member is selected); sex, cycle, named type, 合計を表示, the customer-type checks, 新規のみ
// and the choice of sheet count again from the kept tables. The technique sheet builds its
// own tables at every load.
//
// Cell colours: the screen and the print tell a fixed figure (its whole return window lies
// inside the period) from one that may still grow by [ReturnRate] FixedFontColor and
// UnFixedFontColor, read at every paint.
//
// Creation loads nothing; the figures load when the page is shown (RefreshPage).

#include "analyses/data/VesmarReturnRateSheets.h"
#include "analyses/pages/VesmarReturnRateLists.h"
#include "ui/pages/FormCustomChild.h"

#include <QString>

#include <memory>

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QListWidget;
class QPainter;
class QLabel;
class QTabWidget;
class TCellParam;
class TCustomerSearchResult;
class TShop;
class TStaff;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TVisitType;
class TXvMonthEditor;

class TFormReturnRate : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormReturnRate(QWidget* parent = nullptr);
  ~TFormReturnRate() override;

  void RefreshPage() override;

  // ---- controls ----
  TXvButton* ButtonReturnCustomers = nullptr;
  TXvButton* ButtonLostCustomers = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonReturnRateConfig = nullptr;
  TXvButton* ButtonExport = nullptr;
  QWidget* PanelTerm = nullptr;
  TXvMonthEditor* MBoxStart = nullptr;
  TXvMonthEditor* MBoxEnd = nullptr;
  QComboBox* ComboVisitType = nullptr;
  QComboBox* ComboStaff = nullptr;
  QCheckBox* CBoxShowAllStaff = nullptr;
  QComboBox* ComboSexuality = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabWidget* PageMain = nullptr;
  QLabel* LabelBasis = nullptr;  // under the sheets: which visits the rates count
  QWidget* SheetCustomerType = nullptr;
  QWidget* SheetTech = nullptr;
  QWidget* SheetStaff = nullptr;
  QWidget* SheetAge = nullptr;
  QWidget* SheetJob = nullptr;
  QWidget* SheetReason = nullptr;
  QWidget* SheetBlood = nullptr;
  QWidget* SheetNamed = nullptr;
  QWidget* SheetCycleGraph = nullptr;
  TStringGrid* GridCustomerType = nullptr;
  TStringGrid* GridTech = nullptr;
  TStringGrid* GridStaff = nullptr;
  TStringGrid* GridAge = nullptr;
  TStringGrid* GridJob = nullptr;
  TStringGrid* GridReason = nullptr;
  TStringGrid* GridBlood = nullptr;
  TStringGrid* GridNamed = nullptr;
  QWidget* PanelParamDef = nullptr;
  QComboBox* ComboNamedType = nullptr;
  QCheckBox* CBoxShowTotal = nullptr;
  QWidget* PanelParam = nullptr;  // moves onto the active attribute sheet
  QComboBox* ComboCycle = nullptr;
  QCheckBox* CBoxNewOnly = nullptr;
  QChartView* ChartCycle = nullptr;
  QWidget* PanelCycleGraph = nullptr;
  QListWidget* CLBoxCustomerType = nullptr;

  // ---- state ----
  bool Loading() const { return FLoading; }
  bool TablesReady() const { return FSheets.WorkTablesCurrent(); }
  TVisitType* VisitType() const { return FVisitType; }
  TStaff* Staff() const { return FStaff; }
  TShop* Shop() const { return FShop; }
  int StartShopID() const { return FStartShopID; }
  int EndShopID() const { return FEndShopID; }
  TDateTime StartDate() const { return FStartDate; }
  TDateTime EndDate() const { return FEndDate; }
  const TCycle* Cycle() const { return FCycle; }
  int BlockCount() const { return FSheets.BlockCount; }
  // The sheet in front and its grid (none on the histogram sheet).
  TReturnRateSheet ActiveSheet() const;
  TStringGrid* ActiveGrid() const;
  // The histogram's points as last drawn.
  const TCycleGraph& CycleGraph() const { return FGraph; }

  // ---- operations ----
  void SetupSelectors();
  void SetShop(TShop* shop);
  void FillStaffSelector(bool keepSelection);
  void RefreshData();
  // The title of the print (line breaks by [Print] IgnoreWrap) and the proposed CSV name.
  QString PrintTitle() const;
  QString ExportFileName() const;
  // The list of the active sheet's current cell; none when it has no list.
  std::unique_ptr<TCustomerSearchResult> BuildDrillDownList(bool lost);
  void ShowReturnCustomers();
  void ShowLostCustomers();
  void PrintSheet(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param);
  // The enabling of the two list buttons for a cell of the active grid.
  void UpdateListButtons(int col, int row);

  // ---- handlers ----
  void FormCreate() override;
  void ComboVisitTypeChange();
  void ComboStaffChange();
  void MBoxStartMonthChange();
  void ComboShopChange();
  void CBoxShowAllStaffClick();
  void ComboSexualityChange();
  void ComboCycleChange();
  void CBoxNewOnlyClick();
  void PageMainChange();
  void ButtonPreviewClick();
  void ButtonExportClick();
  void ButtonReturnRateConfigClick();

  // Cell painting and the print cell hooks (public for the print and its tests).
  void GridCustomerTypeDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  void GridAgeDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  void PrintCustomerTypeCell(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);
  void PrintSheetCell(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

 private:
  void ReadSelectors();
  void ShowList(bool lost);
  void DrawCycleGraph();
  void PrintCycleChart(QPainter& canvas, const QRect& area);
  TStringGrid* MakeGrid(QWidget* sheet, const char* name, bool firstRules);
  QWidget* MakeSheet(const char* name, const QString& caption);
  void MoveParamPanel(QWidget* sheet);

  bool FLoading = false;
  TVisitType* FVisitType = nullptr;
  TStaff* FStaff = nullptr;
  TShop* FShop = nullptr;
  int FStartShopID = 0;
  int FEndShopID = 9999;
  TDateTime FStartDate = 0;
  TDateTime FEndDate = 0;
  const TCycle* FCycle = nullptr;
  int FSexuality = 2;
  int FNamedType = 0;
  TReturnRateSheets FSheets;
  TCycleGraph FGraph;
  QChart* FChart = nullptr;
};

TFormReturnRate* GetFormReturnRate();
