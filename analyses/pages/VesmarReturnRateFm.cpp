/*
 * Shows how often customers come back as a set of tabbed grids plus one histogram, and lets a
 * chosen cell be opened as a customer list, printed or exported. Control runs in one direction: a
 * selector handler calls RefreshData, which copies the widgets into fields and into FSheets
 * through ReadSelectors, has FSheets build its work tables and then fill the grid of the visible
 * tab. Handlers that change the period, visit type, shop or staff call InvalidateWorkTables first;
 * those for sex, named type and cycle do not. Cell objects carry block numbers, row kinds and a
 * filled-or-empty mark, which drive the colours on screen and on paper. The list buttons work from
 * the current cell together with the selector values stored by the last ReadSelectors.
 */
#include "analyses/pages/VesmarReturnRateFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "reports/VesmarReturnRateDm.h"
#include "analyses/pages/VesmarReturnRateConfigDlg.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/CustomerSearchResultEntry.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/XvMonthEdit.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/ChartNumbers.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Red goes in the low byte and blue in the third, the order TColor uses, so RrfRGB(185, 185, 255)
// gives 0xFFB9B9 and not 0xB9B9FF.
constexpr TColor RrfRGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

constexpr TColor RrfHeader = RrfRGB(185, 185, 255);
constexpr TColor RrfOddBlock = RrfRGB(222, 252, 188);
constexpr TColor RrfEvenBlock = RrfRGB(208, 208, 255);
constexpr TColor RrfCountRow = RrfRGB(154, 154, 255);
constexpr TColor RrfSelected = RrfRGB(255, 187, 62);
constexpr TColor RrfPrintCountRow = RrfRGB(216, 177, 248);
constexpr TColor RrfPrintGrey = RrfRGB(128, 128, 128);

constexpr std::intptr_t RrfCountKind = 99;  // the "客数" row of the customer-type and technique grids

// A cell outside the grid reads as 0, the same as a cell without an object. Callers can therefore
// look at neighbouring cells without their own bounds test, but cannot tell the two cases apart.
std::intptr_t RrfObject(const TStringGrid* grid, int col, int row) {
  if (col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount()) return 0;
  return ObjectInt(grid->Objects(col, row));
}

// The block of a row for its colour: the staff sheet keeps the staff member there.
std::intptr_t RrfGroup(const TStringGrid* grid, int row, bool staffGrid) {
  // The flag must match the grid. On the staff sheet column 0 holds TStaff pointers, elsewhere
  // plain integers in the same slot, so a wrong flag would dereference a number. A staff row
  // without an object gives 0, which the painters do not treat as a shared block.
  if (staffGrid) {
    const auto* staff = static_cast<const TStaff*>(grid->Objects(0, row));
    return staff ? staff->ID() : 0;
  }
  return RrfObject(grid, 0, row);
}

// Read at every paint, so a changed colour setting shows after a mere repaint. Without an
// Environment it falls back to black for fixed values and grey for unfixed ones.
TColor RrfFontColor(bool fixed) {
  if (!Environment) return fixed ? clBlack : clGray;
  return fixed ? Environment->ReturnRate.FixedFontColor : Environment->ReturnRate.UnFixedFontColor;
}

QLabel* RrfLabel(QWidget* parent, const QString& caption) { return new QLabel(caption, parent); }

QComboBox* RrfCombo(QWidget* parent, const char* name, int width) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setMinimumWidth(width);
  combo->setMaxVisibleItems(20);
  return combo;
}

QCheckBox* RrfCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// A staff member belongs to a shop either as the home shop or through the list of work shops.
// Shops are compared by ID, so two objects for the same shop still match. Both arguments must be
// non-null.
bool RrfStaffBelongs(const TStaff* staff, const TShop* shop) {
  if (staff->Shop() && staff->Shop()->ID() == shop->ID()) return true;
  return staff->WorkShops() && staff->WorkShops()->FindByID(shop->ID());
}

// The year is padded to four digits and the month is not: March 2024 becomes 2024年3月.
QString RrfMonthText(TDateTime date) {
  return QStringLiteral("%1年%2月").arg(YearOf(date), 4, 10, QLatin1Char('0')).arg(MonthOf(date));
}

}  // namespace

// Only builds and wires the widgets; FormCreate fills them with data. The sheets must exist before
// their grids and panels, because MakeGrid casts the sheet's layout, and the signals are connected
// last so that adding tabs or setting check boxes here starts no count.
TFormReturnRate::TFormReturnRate(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormReturnRate"));
  SetCaption(QStringLiteral("再来率集計"));

  ButtonReturnCustomers = MakeAnalyzeToolButton(ToolBar, "ButtonReturnCustomers", QStringLiteral("顧客一覧"),
                                                QStringLiteral("選択した種別・サイクルでの顧客一覧を表示します"), 1);
  ButtonLostCustomers = MakeAnalyzeToolButton(ToolBar, "ButtonLostCustomers", QStringLiteral("失客一覧"),
                                              QStringLiteral("選択した種別・サイクルでの失客一覧を表示します"), 2);
  ButtonPreview = MakeAnalyzeToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                        QStringLiteral("印刷イメージを表示します"), 3);
  // The preview button stays hidden, and the print button runs the same handler; whether a preview
  // appears is decided by the parameters the print dialog returns.
  ButtonPreview->hide();
  ButtonPrint = MakeAnalyzeToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷"),
                                      QStringLiteral("集計表の印刷を行います"), 4);
  ButtonReturnRateConfig = MakeAnalyzeToolButton(ToolBar, "ButtonReturnRateConfig", QStringLiteral("設定"),
                                                 QStringLiteral("再来率表に関する設定を変更します"), 5);
  ButtonExport = MakeAnalyzeToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                       QStringLiteral("表示している情報を別形式のファイルとして保存します"), 6);
  ButtonReturnCustomers->OnClick = [this](QObject*) { ShowReturnCustomers(); };
  ButtonLostCustomers->OnClick = [this](QObject*) { ShowLostCustomers(); };
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonReturnRateConfig->OnClick = [this](QObject*) { ButtonReturnRateConfigClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };

  // ---- the selectors: the period and visit type, then the shop (all-shops role), staff and sex ----
  PanelTerm = new QWidget(ClientArea);
  PanelTerm->setObjectName(QStringLiteral("PanelTerm"));
  auto* rows = new QVBoxLayout(PanelTerm);
  rows->setContentsMargins(8, 3, 8, 3);
  rows->setSpacing(2);
  auto* term = new QHBoxLayout;
  auto* people = new QHBoxLayout;
  rows->addLayout(term);
  rows->addLayout(people);
  MBoxStart = new TXvMonthEditor(PanelTerm);
  MBoxStart->setObjectName(QStringLiteral("MBoxStart"));
  MBoxEnd = new TXvMonthEditor(PanelTerm);
  MBoxEnd->setObjectName(QStringLiteral("MBoxEnd"));
  ComboVisitType = RrfCombo(PanelTerm, "ComboVisitType", 100);
  ComboStaff = RrfCombo(PanelTerm, "ComboStaff", 130);
  CBoxShowAllStaff = RrfCheck(PanelTerm, "CBoxShowAllStaff", QStringLiteral("他店舗のスタッフも表示"));
  ComboSexuality = RrfCombo(PanelTerm, "ComboSexuality", 80);
  // The order of these entries is part of the interface: the index goes to FSheets.SexChoice as it
  // is, so 0 is men, 1 is women and 2 is both. Reordering the captions would change what is
  // counted.
  ComboSexuality->addItems({QStringLiteral("男性のみ"), QStringLiteral("女性のみ"), QStringLiteral("両方")});
  term->addWidget(RrfLabel(PanelTerm, QStringLiteral("期間")));
  term->addWidget(MBoxStart);
  term->addWidget(RrfLabel(PanelTerm, QStringLiteral("～")));
  term->addWidget(MBoxEnd);
  term->addSpacing(12);
  term->addWidget(RrfLabel(PanelTerm, QStringLiteral("来店種別")));
  term->addWidget(ComboVisitType);
  term->addStretch();

  PanelOffice = new QWidget(PanelTerm);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(0, 0, 12, 0);
  ComboShop = RrfCombo(PanelOffice, "ComboShop", 160);
  office->addWidget(RrfLabel(PanelOffice, QStringLiteral("店舗")));
  office->addWidget(ComboShop);
  people->addWidget(PanelOffice);
  people->addWidget(RrfLabel(PanelTerm, QStringLiteral("スタッフ")));
  people->addWidget(ComboStaff);
  people->addWidget(CBoxShowAllStaff);
  people->addSpacing(12);
  people->addWidget(RrfLabel(PanelTerm, QStringLiteral("性別")));
  people->addWidget(ComboSexuality);
  people->addStretch();

  // ---- the sheets ----
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetCustomerType = MakeSheet("SheetCustomerType", QStringLiteral("顧客種別"));
  SheetTech = MakeSheet("SheetTech", QStringLiteral("技術分類別"));
  SheetStaff = MakeSheet("SheetStaff", QStringLiteral("スタッフ別"));
  SheetAge = MakeSheet("SheetAge", QStringLiteral("年代別"));
  SheetJob = MakeSheet("SheetJob", QStringLiteral("職業別"));
  SheetReason = MakeSheet("SheetReason", QStringLiteral("来店動機"));
  SheetBlood = MakeSheet("SheetBlood", QStringLiteral("血液型別"));
  SheetNamed = MakeSheet("SheetNamed", QStringLiteral("指名詳細"));
  SheetCycleGraph = MakeSheet("SheetCycleGraph", QStringLiteral("再来日数の分布"));

  PanelParamDef = new QWidget(SheetCustomerType);
  PanelParamDef->setObjectName(QStringLiteral("PanelParamDef"));
  auto* def = new QHBoxLayout(PanelParamDef);
  def->setContentsMargins(4, 2, 4, 2);
  ComboNamedType = RrfCombo(PanelParamDef, "ComboNamedType", 140);
  // As with the sex selector, the index itself is passed on, here as FSheets.NamedChoice: 0 for
  // both, 1 for named, 2 for free.
  ComboNamedType->addItems(
      {QStringLiteral("フリーと指名両方"), QStringLiteral("指名のみ"), QStringLiteral("フリーのみ")});
  CBoxShowTotal = RrfCheck(PanelParamDef, "CBoxShowTotal", QStringLiteral("合計を表示"));
  CBoxShowTotal->setChecked(true);
  def->addWidget(RrfLabel(PanelParamDef, QStringLiteral("担当種別")));
  def->addWidget(ComboNamedType);
  def->addWidget(CBoxShowTotal);
  def->addStretch();
  // Added before MakeGrid puts the grid into the same layout, which is what places the panel above
  // the grid.
  static_cast<QVBoxLayout*>(SheetCustomerType->layout())->addWidget(PanelParamDef);
  GridCustomerType = MakeGrid(SheetCustomerType, "GridCustomerType", true);
  GridTech = MakeGrid(SheetTech, "GridTech", true);
  GridStaff = MakeGrid(SheetStaff, "GridStaff", false);
  GridAge = MakeGrid(SheetAge, "GridAge", false);
  GridJob = MakeGrid(SheetJob, "GridJob", false);
  GridReason = MakeGrid(SheetReason, "GridReason", false);
  GridBlood = MakeGrid(SheetBlood, "GridBlood", false);
  GridNamed = MakeGrid(SheetNamed, "GridNamed", false);

  // There is one cycle panel for several sheets. It starts on the age sheet and MoveParamPanel
  // carries it to whichever sheet is opened, so the cycle choice is shared between them.
  PanelParam = new QWidget(SheetAge);
  PanelParam->setObjectName(QStringLiteral("PanelParam"));
  auto* param = new QHBoxLayout(PanelParam);
  param->setContentsMargins(4, 2, 4, 2);
  ComboCycle = RrfCombo(PanelParam, "ComboCycle", 100);
  CBoxNewOnly = RrfCheck(PanelParam, "CBoxNewOnly", QStringLiteral("新規のみ"));
  param->addWidget(RrfLabel(PanelParam, QStringLiteral("サイクル")));
  param->addWidget(ComboCycle);
  param->addWidget(CBoxNewOnly);
  param->addStretch();
  MoveParamPanel(SheetAge);

  PanelCycleGraph = new QWidget(SheetCycleGraph);
  PanelCycleGraph->setObjectName(QStringLiteral("PanelCycleGraph"));
  auto* graphPanel = new QHBoxLayout(PanelCycleGraph);
  graphPanel->setContentsMargins(4, 2, 4, 2);
  CLBoxCustomerType = new QListWidget(PanelCycleGraph);
  CLBoxCustomerType->setObjectName(QStringLiteral("CLBoxCustomerType"));
  CLBoxCustomerType->setFlow(QListView::LeftToRight);
  CLBoxCustomerType->setWrapping(true);
  CLBoxCustomerType->setFixedHeight(28);
  graphPanel->addWidget(RrfLabel(PanelCycleGraph, QStringLiteral("顧客種別")));
  graphPanel->addWidget(CLBoxCustomerType, 1);
  FChart = new QChart;
  LocalizeChartNumbers(FChart);
  FChart->legend()->hide();
  FChart->setAnimationOptions(QChart::NoAnimation);
  ChartCycle = new QChartView(FChart, SheetCycleGraph);
  ChartCycle->setObjectName(QStringLiteral("ChartCycle"));
  ChartCycle->setRubberBand(QChartView::NoRubberBand);
  auto* graphLayout = static_cast<QVBoxLayout*>(SheetCycleGraph->layout());
  graphLayout->addWidget(PanelCycleGraph);
  graphLayout->addWidget(ChartCycle, 1);

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PanelTerm);
  layout->addWidget(PageMain, 1);
  // Every sheet counts the visits of the period without claims and shop customers; a visit
  // that comes back may be a claim.
  LabelBasis = MakeBasisLine(ClientArea);
  SetBasisLine(LabelBasis, QStringLiteral("再来率は、期間中のクレーム来店と店舗客を除く来店から数えています（その後の再来には"
                                          "クレーム来店も含みます）。"));
  layout->addWidget(LabelBasis);

  // ---- events ----
  const auto activated = [this](QComboBox* combo, void (TFormReturnRate::*handler)()) {
    // The activated signal comes from a choice by the user and not from setCurrentIndex. Code that
    // changes a combo itself must therefore call the handler where the follow-up work is wanted,
    // as FormCreate does for the visit type.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, handler](int) { (this->*handler)(); });
  };
  activated(ComboVisitType, &TFormReturnRate::ComboVisitTypeChange);
  activated(ComboStaff, &TFormReturnRate::ComboStaffChange);
  activated(ComboShop, &TFormReturnRate::ComboShopChange);
  activated(ComboSexuality, &TFormReturnRate::ComboSexualityChange);
  // Shares the handler of the sex selector because both need the same thing: a new count without
  // invalidating the work tables.
  activated(ComboNamedType, &TFormReturnRate::ComboSexualityChange);
  activated(ComboCycle, &TFormReturnRate::ComboCycleChange);
  MBoxStart->OnMonthChange = [this](QObject*) { MBoxStartMonthChange(); };
  MBoxEnd->OnMonthChange = [this](QObject*) { MBoxStartMonthChange(); };
  connect(CBoxShowAllStaff, &QCheckBox::clicked, this, [this] { CBoxShowAllStaffClick(); });
  connect(CBoxShowTotal, &QCheckBox::clicked, this, [this] { RefreshData(); });
  connect(CBoxNewOnly, &QCheckBox::clicked, this, [this] { CBoxNewOnlyClick(); });
  // Unlike the combos' signal, itemChanged also fires when code alters an item, so filling the
  // list has to be kept from starting counts.
  connect(CLBoxCustomerType, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
    if (!FLoading) RefreshData();
  });
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) { PageMainChange(); });
}

TFormReturnRate::~TFormReturnRate() = default;

// PageMain must already exist. Each sheet gets a QVBoxLayout, and MakeGrid, MoveParamPanel and the
// constructor cast to that type without a check, so another layout class here would break them.
QWidget* TFormReturnRate::MakeSheet(const char* name, const QString& caption) {
  auto* sheet = new QWidget(PageMain);
  sheet->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  PageMain->addTab(sheet, caption);
  return sheet;
}

// Every grid has one fixed header row and two fixed columns: column 0 names the block and column 1
// the kind of row. firstRules selects the painter, true for the customer-type and technique grids,
// whose count rows are marked 99, and false for the others, which mark them 1.
TStringGrid* TFormReturnRate::MakeGrid(QWidget* sheet, const char* name, bool firstRules) {
  auto* grid = new TStringGrid(sheet);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDefaultRowHeight(18);
  // With default drawing off, the OnDrawCell handler below paints the whole cell, background
  // included.
  grid->SetDefaultDrawing(false);
  grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  grid->SetColCount(3);
  grid->SetRowCount(2);
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  static_cast<QVBoxLayout*>(sheet->layout())->addWidget(grid, 1);
  grid->OnDrawCell = [this, grid, firstRules](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                              TGridDrawState) {
    if (firstRules)
      GridCustomerTypeDrawCell(grid, canvas, col, row, rect);
    else
      GridAgeDrawCell(grid, canvas, col, row, rect);
  };
  // Header and block cells paint two pixels into their neighbour to hide the line between them, so
  // a cell's drawing reaches past its own rectangle. Scrolling therefore repaints the whole grid.
  grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  // The buttons are judged by the column and row passed in, not by the grid's current cell. A grid
  // on a hidden tab must not change them, hence the test against ActiveGrid.
  grid->OnSelectCell = [this, grid](QObject*, int col, int row, bool&) {
    if (grid == ActiveGrid()) UpdateListButtons(col, row);
    grid->InvalidateGrid();
  };
  return grid;
}

void TFormReturnRate::MoveParamPanel(QWidget* sheet) {
  auto* layout = static_cast<QVBoxLayout*>(sheet->layout());
  // Both tests are needed. In the constructor the panel already has the age sheet as its parent
  // but is not in the layout, so indexOf gives -1 and the panel is still inserted.
  if (PanelParam->parentWidget() == sheet && layout->indexOf(PanelParam) == 0) return;
  if (QWidget* old = PanelParam->parentWidget())
    if (old->layout()) old->layout()->removeWidget(PanelParam);
  PanelParam->setParent(sheet);
  layout->insertWidget(0, PanelParam);
  // Qt hides a widget when its parent changes, so without this call the panel would vanish on each
  // move.
  PanelParam->show();
}

// ---- creation --------------------------------------------------------------------------------

void TFormReturnRate::FormCreate() {
  // While this flag is set, RefreshData returns at once. The handlers called below then only
  // adjust selectors and panels, and no count runs on half-filled selectors. The first count comes
  // from RefreshPage or from a later choice by the user.
  FLoading = true;
  GetDModuleAnalyze();
  TFormCustomChild::FormCreate();
  // Has to come before the visit types are handled: ComboVisitTypeChange fills the staff list from
  // FShop, which is set up in here.
  SetupSelectors();
  InstallAnalyzeTabPainter(this);

  {
    const QSignalBlocker block(ComboVisitType);
    ComboVisitType->clear();
    if (VisitTypeList)
      for (TVisitType* type : *VisitTypeList) AddItemObject(ComboVisitType, type->GetCaption(), type);
    // The entry without an object stands for every visit type. It is added last, so index 0
    // selects the first real type whenever the list has one.
    AddItemObject(ComboVisitType, QStringLiteral("全て"), nullptr);
    ComboVisitType->setCurrentIndex(0);
  }
  const TDateTime today = Date();
  MBoxEnd->SetFromDate(today);
  // The default period is six calendar months including the current one: on 20 August the start is
  // 1 March and the end month is August.
  MBoxStart->SetFromDate(IncMonth(StartOfTheMonth(today), -5));
  ComboVisitTypeChange();
  {
    // The signal is blocked and PageMainChange called by hand, because currentChanged would not
    // fire at all if this sheet were already the current one. This way it runs exactly once.
    const QSignalBlocker block(PageMain);
    PageMain->setCurrentWidget(SheetCustomerType);
  }
  PageMainChange();

  {
    const QSignalBlocker block(CLBoxCustomerType);
    CLBoxCustomerType->clear();
    for (const TCustomerType* type : *CustomerTypeList) {
      auto* item = new QListWidgetItem(type->GetCaption(), CLBoxCustomerType);
      // The ID stored here is what ReadSelectors collects from the checked items; the caption is
      // for display.
      item->setData(Qt::UserRole, type->ID());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
    }
  }
  FSheets.InvalidateWorkTables();
  UpdateListButtons(-1, -1);
  FLoading = false;
}

// Fills the selectors that do not depend on the visit type and sets the starting shop. FormCreate
// calls it while FLoading is set.
void TFormReturnRate::SetupSelectors() {
  GetDModuleMaster()->LoadCycleList(CycleList);
  {
    const QSignalBlocker block(ComboCycle);
    ComboCycle->clear();
    for (TCycle* cycle : *CycleList) AddItemObject(ComboCycle, cycle->GetCaption(), cycle);
    const int wanted = Environment ? Environment->ReturnRate.DefaultCycleID : -1;
    // The last cycle is the fallback when the saved ID is not in the list: with IDs 1, 2, 3 and a
    // wanted 9, index 2 stays selected. An empty list gives -1, which leaves the combo without a
    // selection and FCycle null.
    int index = ComboCycle->count() - 1;
    for (int i = 0; i < ComboCycle->count(); ++i)
      if (static_cast<TCycle*>(ItemObject(ComboCycle, i))->ID() == wanted) index = i;
    ComboCycle->setCurrentIndex(index);
  }
  {
    const QSignalBlocker block(ComboSexuality);
    ComboSexuality->setCurrentIndex(2);
  }
  // The shop selector is for the office role. Others keep the shop set at the start, and
  // ComboShopChange repeats the role test.
  const bool office = Environment && Environment->HasRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  {
    TStringList shops;
    if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  TakeAnalyzeStartShop(ComboShop, [this](TShop* shop) { SetShop(shop); });
  FNamedType = 0;
  const QSignalBlocker block(ComboNamedType);
  ComboNamedType->setCurrentIndex(0);
}

// The shop is turned into an ID range so that one shop and all shops run through the same code:
// shop 7 gives 7 to 7, and null gives 0 to 9999. The all-shops case counts on shop IDs not going
// above 9999.
void TFormReturnRate::SetShop(TShop* shop) {
  FShop = shop;
  FStartShopID = shop ? shop->ID() : 0;
  FEndShopID = shop ? shop->ID() : 9999;
}

// Rebuilds the staff list for the current shop and visit type. The previous staff member is
// selected again whenever still listed, whatever keepSelection says; the flag only decides whether
// ComboStaffChange may be skipped afterwards.
void TFormReturnRate::FillStaffSelector(bool keepSelection) {
  const int current = ComboStaff->currentIndex();
  // Taken before the combo is cleared, since the selection is recognised later by this object
  // pointer and not by its index, which may shift.
  void* kept = current >= 0 ? ItemObject(ComboStaff, current) : nullptr;
  const bool showAll = CBoxShowAllStaff->isChecked();
  // Without a shop the full staff list is used anyway, so the check box has nothing to change
  // then.
  CBoxShowAllStaff->setEnabled(FShop != nullptr);
  const int typeIndex = ComboVisitType->currentIndex();
  const auto* visitType =
      typeIndex >= 0 ? static_cast<const TVisitType*>(ItemObject(ComboVisitType, typeIndex)) : nullptr;
  const TStaffList* source = showAll || !FShop ? AllStaffList : FShop->StaffList();
  bool found = false;
  {
    const QSignalBlocker block(ComboStaff);
    ComboStaff->clear();
    // The entry without an object means no staff filter. It is always at index 0 and is the
    // fallback when the previous staff member is gone.
    AddItemObject(ComboStaff, QStringLiteral("店舗全体"), nullptr);
    if (source)
      for (TStaff* staff : *source) {
        if (visitType && !staff->HasVisitType(visitType)) continue;
        if (!showAll && FShop && !RrfStaffBelongs(staff, FShop)) continue;
        AddItemObject(ComboStaff, staff->GetFullName(), staff);
        if (staff == kept) found = true;
      }
    int index = 0;
    if (found)
      for (int i = 0; i < ComboStaff->count(); ++i)
        if (ItemObject(ComboStaff, i) == kept) index = i;
    ComboStaff->setCurrentIndex(index);
  }
  // A kept staff member needs no new count. The whole-shop entry has a null object, which never
  // equals a listed staff member, so found stays false for it and the handler runs even with
  // keepSelection set.
  if (!(keepSelection && found)) ComboStaffChange();
}

// ---- loading --------------------------------------------------------------------------------

void TFormReturnRate::RefreshPage() {
  TFormCustomChild::RefreshPage();
  RefreshData();
}

// The customer-type sheet is also the answer when no tab matches, so callers always get a valid
// value.
TReturnRateSheet TFormReturnRate::ActiveSheet() const {
  const QWidget* sheet = PageMain->currentWidget();
  if (sheet == SheetTech) return TReturnRateSheet::Tech;
  if (sheet == SheetStaff) return TReturnRateSheet::Staff;
  if (sheet == SheetAge) return TReturnRateSheet::Age;
  if (sheet == SheetJob) return TReturnRateSheet::Job;
  if (sheet == SheetReason) return TReturnRateSheet::Reason;
  if (sheet == SheetBlood) return TReturnRateSheet::Blood;
  if (sheet == SheetNamed) return TReturnRateSheet::Named;
  if (sheet == SheetCycleGraph) return TReturnRateSheet::CycleGraph;
  return TReturnRateSheet::CustomerType;
}

// Gives null for the histogram, the one sheet without a grid. Callers have to test for it unless
// they have ruled that sheet out.
TStringGrid* TFormReturnRate::ActiveGrid() const {
  switch (ActiveSheet()) {
    case TReturnRateSheet::CustomerType: return GridCustomerType;
    case TReturnRateSheet::Tech: return GridTech;
    case TReturnRateSheet::Staff: return GridStaff;
    case TReturnRateSheet::Age: return GridAge;
    case TReturnRateSheet::Job: return GridJob;
    case TReturnRateSheet::Reason: return GridReason;
    case TReturnRateSheet::Blood: return GridBlood;
    case TReturnRateSheet::Named: return GridNamed;
    case TReturnRateSheet::CycleGraph: break;
  }
  return nullptr;
}

// Copies every selector into the fields and into FSheets. It must run before any count, and the
// drill-down lists later rely on the fields it stored, so a list matches the numbers on screen.
void TFormReturnRate::ReadSelectors() {
  const int type = ComboVisitType->currentIndex();
  FVisitType = type >= 0 ? static_cast<TVisitType*>(ItemObject(ComboVisitType, type)) : nullptr;
  const int staff = ComboStaff->currentIndex();
  // The staff sheet compares the staff members with each other, so the staff choice is ignored
  // there; PageMainChange disables the combo on that sheet to match.
  FStaff = staff >= 0 && ActiveSheet() != TReturnRateSheet::Staff
               ? static_cast<TStaff*>(ItemObject(ComboStaff, staff))
               : nullptr;
  FStartDate = MBoxStart->FirstDate();
  FEndDate = MBoxEnd->EndDate();
  const int cycle = ComboCycle->currentIndex();
  FCycle = cycle >= 0 ? static_cast<const TCycle*>(ItemObject(ComboCycle, cycle)) : nullptr;
  // A combo without a selection reports -1, which is read here as 0, the first entry.
  FSexuality = std::max(0, ComboSexuality->currentIndex());
  FNamedType = std::max(0, ComboNamedType->currentIndex());

  FSheets.StartDate = FStartDate;
  FSheets.EndDate = FEndDate;
  FSheets.StartShopID = FStartShopID;
  FSheets.EndShopID = FEndShopID;
  FSheets.VisitType = FVisitType;
  FSheets.SexChoice = FSexuality;
  FSheets.NamedChoice = FNamedType;
  FSheets.Cycle = FCycle;
  FSheets.ShowTotal = CBoxShowTotal->isChecked();
  FSheets.NewOnly = CBoxNewOnly->isChecked();
  FSheets.CheckedCustomerTypes.clear();
  for (int i = 0; i < CLBoxCustomerType->count(); ++i)
    if (CLBoxCustomerType->item(i)->checkState() == Qt::Checked)
      FSheets.CheckedCustomerTypes.push_back(CLBoxCustomerType->item(i)->data(Qt::UserRole).toInt());
  FSheets.StaffEntries.clear();
  // Takes the staff members currently offered in the combo, so the shop, visit-type and all-staff
  // filters apply to this list too. The whole-shop entry has a null object and is skipped.
  for (int i = 0; i < ComboStaff->count(); ++i)
    if (auto* s = static_cast<TStaff*>(ItemObject(ComboStaff, i))) FSheets.StaffEntries.push_back(s);
}

// The central reload: read the selectors, build the work tables, then fill the visible sheet.
// Other sheets keep their old contents until their tab is opened, when PageMainChange comes
// through here.
void TFormReturnRate::RefreshData() {
  if (FLoading) return;
  TAnalyzeWaitCursor cursor;
  ReadSelectors();
  const TReturnRateSheet sheet = ActiveSheet();
  // The technique sheet has its own work tables, so it is handled apart from the rest; its case in
  // the switch below is there for completeness.
  if (sheet == TReturnRateSheet::Tech) {
    FSheets.BuildTechWorkTables(FStaff);
    FSheets.CountByTechCategory(GridTech);
  } else {
    FSheets.BuildWorkTables(FStaff);
    switch (sheet) {
      case TReturnRateSheet::CustomerType: FSheets.CountByCustomerType(GridCustomerType); break;
      case TReturnRateSheet::Age: FSheets.CountByAge(GridAge); break;
      case TReturnRateSheet::Job: FSheets.CountByJob(GridJob); break;
      case TReturnRateSheet::Blood: FSheets.CountByBloodType(GridBlood); break;
      case TReturnRateSheet::Named: FSheets.CountByNamed(GridNamed); break;
      case TReturnRateSheet::Staff: FSheets.CountByStaff(GridStaff); break;
      case TReturnRateSheet::CycleGraph: DrawCycleGraph(); break;
      case TReturnRateSheet::Reason: FSheets.CountByReason(GridReason); break;
      case TReturnRateSheet::Tech: break;
    }
  }
  // The same cell may hold something else after a refill, so the list buttons are judged again for
  // the current cell. The histogram has no cells and passes -1, which skips that test.
  if (TStringGrid* grid = ActiveGrid()) {
    TReturnRateSheets::FitValueColumns(grid);
    UpdateListButtons(grid->Col(), grid->Row());
    grid->InvalidateGrid();
  } else {
    UpdateListButtons(-1, -1);
  }
}

void TFormReturnRate::DrawCycleGraph() {
  FGraph = FSheets.DrawCycleGraph();
  // Series and axes are built anew on each draw. The chart deletes its series here, but removeAxis
  // hands the axis back to the caller, so each one must be deleted by hand or it would leak.
  FChart->removeAllSeries();
  for (QAbstractAxis* axis : FChart->axes()) {
    FChart->removeAxis(axis);
    delete axis;
  }
  auto* upper = new QLineSeries;
  for (const TCycleGraphPoint& p : FGraph.Points) upper->append(p.X, p.Y);
  auto* area = new QAreaSeries(upper);
  upper->setParent(area);  // the area does not own its line; it goes with the area
  area->setColor(Qt::red);
  area->setBorderColor(Qt::red);
  FChart->addSeries(area);
  auto* bottom = new QCategoryAxis;
  bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Each label sits at its point's X value. QCategoryAxis accepts a label only if it is new and
  // its value is above the previous one, so the points need rising X values and distinct labels to
  // all be marked.
  for (const TCycleGraphPoint& p : FGraph.Points) bottom->append(p.Label, p.X);
  // The last point sets the right edge, which again needs points sorted by X. With no points, or a
  // last X of 0, the range becomes 0 to 1 so that it never collapses.
  bottom->setRange(0, FGraph.Points.empty() ? 1 : std::max(1, FGraph.Points.back().X));
  bottom->setTitleText(QStringLiteral("日数"));
  auto* left = new QValueAxis;
  // An empty histogram has no height: the axis keeps a range of one.
  left->setRange(0, FGraph.AxisMaximum > 0 ? FGraph.AxisMaximum : 1);
  left->setLabelFormat(QStringLiteral("%.0f"));  // "%d" shows nothing with localised numbers
  FChart->addAxis(bottom, Qt::AlignBottom);
  FChart->addAxis(left, Qt::AlignLeft);
  // Attaching works only once the series and both axes belong to the chart, so these two calls
  // have to stay last.
  area->attachAxis(bottom);
  area->attachAxis(left);
}

// ---- selector handlers -------------------------------------------------------------------------

void TFormReturnRate::ComboVisitTypeChange() { FillStaffSelector(false); }

// Also the final step of most staff list rebuilds, so a change of visit type or shop reaches the
// recount through here.
void TFormReturnRate::ComboStaffChange() {
  FSheets.InvalidateWorkTables();
  RefreshData();
}

void TFormReturnRate::MBoxStartMonthChange() {
  FSheets.InvalidateWorkTables();
  RefreshData();
}

void TFormReturnRate::ComboShopChange() {
  if (!Environment || !Environment->HasRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  // An entry without a shop object, like no selection at all, means all shops.
  SetShop(index >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, index)) : nullptr);
  FSheets.InvalidateWorkTables();
  // No RefreshData call is needed after this: with false, FillStaffSelector always ends in
  // ComboStaffChange, which recounts.
  FillStaffSelector(false);
}

void TFormReturnRate::CBoxShowAllStaffClick() { FillStaffSelector(true); }

void TFormReturnRate::ComboSexualityChange() { RefreshData(); }

void TFormReturnRate::ComboCycleChange() {
  // Must come first, as it sets FCycle through ReadSelectors. Saving before it would store the
  // previously chosen cycle as the default.
  RefreshData();
  if (!FCycle || !Environment) return;
  Environment->ReturnRate.DefaultCycleID = FCycle->ID();
  // The two colours are passed along unchanged because the settings are saved together; only the
  // cycle is new.
  SaveReturnRateEnv(Environment->ReturnRate.DefaultCycleID, Environment->ReturnRate.FixedFontColor,
                    Environment->ReturnRate.UnFixedFontColor);
}

void TFormReturnRate::CBoxNewOnlyClick() {
  // The new-customers box is shown on the visit-reason sheet alone, so a click means nothing
  // elsewhere.
  if (FLoading || ActiveSheet() != TReturnRateSheet::Reason) return;
  TAnalyzeWaitCursor cursor;
  ReadSelectors();
  // Counts again without building the work tables, relying on those from the last RefreshData.
  // That holds because the other selectors recount as soon as they change.
  FSheets.CountByReason(GridReason);
  TReturnRateSheets::FitValueColumns(GridReason);
  UpdateListButtons(GridReason->Col(), GridReason->Row());
}

void TFormReturnRate::PageMainChange() {
  QWidget* sheet = PageMain->currentWidget();
  // The cycle panel goes to the sheets that use one cycle at a time. The customer-type, technique
  // and histogram sheets do not take it, and it stays where it was.
  if (sheet != SheetCustomerType && sheet != SheetCycleGraph && sheet != SheetTech) MoveParamPanel(sheet);
  ComboStaff->setEnabled(sheet != SheetStaff);
  CBoxNewOnly->setVisible(sheet == SheetReason);
  // Runs on every tab change, because a sheet left in the background may still show counts for
  // older selector values.
  RefreshData();
}

// ---- cells -----------------------------------------------------------------------------------

void TFormReturnRate::UpdateListButtons(int col, int row) {
  // The default value stands when there is no grid or the position is negative, so the histogram
  // and the call with -1, -1 from FormCreate depend on it.
  TReturnRateButtons b;
  TStringGrid* grid = ActiveGrid();
  if (grid && col >= 0 && row >= 0) {
    switch (ActiveSheet()) {
      case TReturnRateSheet::CustomerType:
        // The total rows exist only while the check box is set, so the cell rules need to know its
        // state; the technique grid has no such option and passes false.
        b = CustomerTypeCellButtons(grid, col, row, CBoxShowTotal->isChecked());
        break;
      case TReturnRateSheet::Tech:
        b = CustomerTypeCellButtons(grid, col, row, false);
        break;
      case TReturnRateSheet::Named:
        b = AttributeCellButtons(grid, col, row, true);
        break;
      default:
        b = AttributeCellButtons(grid, col, row, false);
        break;
    }
  }
  ButtonReturnCustomers->setEnabled(b.Returns);
  ButtonLostCustomers->setEnabled(b.Lost);
}

void TFormReturnRate::GridCustomerTypeDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row,
                                               const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    // A header cell without an object continues the one to its left. Moving its left edge by two
    // pixels covers the line between them, so the two look like one cell.
    const QRect r = RrfObject(grid, col, 0) == 0 ? rect.adjusted(-2, 0, 0, 0) : rect;
    PaintAnalyzeCell(canvas, r, text, RrfHeader, 1, true, clBlack, true);
    return;
  }
  std::intptr_t g = RrfObject(grid, 0, row);
  const std::intptr_t kind = RrfObject(grid, 1, row);
  // Shifts the parity for block numbers from 99 up: 99 becomes 100 and takes the even colour,
  // where it would otherwise take the odd one.
  if (g >= 99) ++g;
  const TColor block = g % 2 != 0 ? RrfOddBlock : RrfEvenBlock;
  if (col == 0) {
    const std::intptr_t above = RrfObject(grid, 0, row - 1);
    // Compares the raw objects, not g, which may just have been raised by one. Row 1 never joins,
    // since the row above it is the header.
    const bool joined = row > 1 && above != 0 && above == RrfObject(grid, 0, row);
    PaintAnalyzeCell(canvas, joined ? rect.adjusted(0, -2, 0, 0) : rect, text, block, 0, true, clBlack, false);
    return;
  }
  if (col == 1) {
    PaintAnalyzeCell(canvas, rect, text, kind == RrfCountKind ? RrfCountRow : block, 0, false, clBlack, false);
    return;
  }
  const bool selected = col == grid->Col() && row == grid->Row();
  // The selection colour wins over the count row colour, so the current cell stays visible on
  // those rows.
  const TColor background = selected ? RrfSelected : kind == RrfCountKind ? RrfCountRow : clWhite;
  // A value cell with an object uses the fixed colour, one without it the unfixed colour.
  PaintAnalyzeCell(canvas, rect, text, background, 2, false, RrfFontColor(RrfObject(grid, col, row) != 0), false);
}

void TFormReturnRate::GridAgeDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    const QRect r = RrfObject(grid, col, 0) == 0 ? rect.adjusted(-2, 0, 0, 0) : rect;
    PaintAnalyzeCell(canvas, r, text, RrfHeader, 1, true, clBlack, true);
    return;
  }
  const bool staffGrid = grid == GridStaff;
  const std::intptr_t kind = RrfObject(grid, 1, row);
  if (col == 0) {
    std::intptr_t g = RrfGroup(grid, row, staffGrid);
    const std::intptr_t above = row > 1 ? RrfGroup(grid, row - 1, staffGrid) : 0;
    // Equal non-zero groups join as usual. Group 0 fails that test, so the block numbered 0 is
    // joined by position: rows 2 to 4 attach to row 1, making a block of four rows.
    const bool joined = (row > 1 && above != 0 && above == g) || (g == 0 && row >= 2 && row <= 4);
    // Done after the joining test, which needs the unchanged group. With a BlockCount of 5, group
    // 99 becomes 100 and turns even; with 4 it stays 99 and odd. On the staff sheet the group is a
    // staff ID, so IDs from 99 up shift in the same way.
    if (g >= 99 && FSheets.BlockCount % 2 != 0) ++g;
    PaintAnalyzeCell(canvas, joined ? rect.adjusted(0, -2, 0, 0) : rect, text, g % 2 != 0 ? RrfOddBlock : RrfEvenBlock, 0,
                true, clBlack, false);
    return;
  }
  if (col == 1) {
    // In these grids a count row is marked 1 in column 1, not RrfCountKind.
    PaintAnalyzeCell(canvas, rect, text, kind == 1 ? RrfCountRow : RrfOddBlock, 0, false, clBlack, false);
    return;
  }
  const bool selected = col == grid->Col() && row == grid->Row();
  PaintAnalyzeCell(canvas, rect, text, selected ? RrfSelected : clWhite, 2, false,
              RrfFontColor(RrfObject(grid, col, row) != 0), false);
}

void TFormReturnRate::PrintCustomerTypeCell(TStringGrid* grid, QPainter& canvas, int col, int row,
                                            TCellParam& param) {
  // The pen stays set on the painter from cell to cell, so it is reset here; otherwise the grey
  // set for an unfixed value would carry over to the next cell.
  canvas.setPen(Qt::black);
  if (row == 0) {
    param.HorzAlign = 1;
    param.MarginX = param.MarginY = 0;
    param.Color = RrfHeader;
    param.Font.setBold(true);
    if (col != 0 && RrfObject(grid, col, 0) == 0) param.ExpandRect(4, 0, 0, 0);
    return;
  }
  std::intptr_t g = RrfObject(grid, 0, row);
  const std::intptr_t kind = RrfObject(grid, 1, row);
  if (g >= 99) ++g;
  const TColor block = g % 2 != 0 ? RrfOddBlock : RrfEvenBlock;
  if (col == 0) {
    const std::intptr_t above = RrfObject(grid, 0, row - 1);
    // Does on paper what the shifted rectangle does on screen: the cell grows upward over the line
    // to the row above when both belong to the same block.
    if (row > 1 && above != 0 && above == RrfObject(grid, 0, row)) param.ExpandRect(0, 2, 0, 0);
    param.Color = block;
    param.Font.setBold(true);
    return;
  }
  if (col == 1) {
    param.Color = kind == RrfCountKind ? RrfPrintCountRow : block;
    return;
  }
  param.Color = kind == RrfCountKind ? RrfPrintCountRow : clWhite;
  param.HorzAlign = 2;
  // Paper uses a constant grey for unfixed values and ignores the colours from the settings. There
  // is no selection colour either.
  if (RrfObject(grid, col, row) == 0) canvas.setPen(ToQColor(RrfPrintGrey));
}

void TFormReturnRate::PrintSheetCell(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
  canvas.setPen(Qt::black);
  if (row == 0) {
    param.HorzAlign = 1;
    param.MarginX = param.MarginY = 0;
    param.Color = RrfHeader;
    param.Font.setBold(true);
    if (col != 0 && RrfObject(grid, col, 0) == 0) param.ExpandRect(2, 0, 0, 0);
    return;
  }
  const bool staffGrid = grid == GridStaff;
  if (col == 0) {
    std::intptr_t g = RrfGroup(grid, row, staffGrid);
    const std::intptr_t above = row > 1 ? RrfGroup(grid, row - 1, staffGrid) : 0;
    // The same joining rule as GridAgeDrawCell, with rows 2 to 4 of group 0 joined by position.
    // The two must be changed together, or screen and paper will group rows differently.
    if ((row > 1 && above != 0 && above == g) || (g == 0 && row >= 2 && row <= 4)) param.ExpandRect(0, 2, 0, 0);
    if (g >= 99 && FSheets.BlockCount % 2 != 0) ++g;
    param.Color = g % 2 != 0 ? RrfOddBlock : RrfEvenBlock;
    param.Font.setBold(true);
    return;
  }
  if (col == 1) {
    param.Color = RrfObject(grid, 1, row) == 1 ? RrfPrintCountRow : RrfEvenBlock;
    return;
  }
  param.Color = clWhite;
  param.HorzAlign = 2;
  if (RrfObject(grid, col, row) == 0) canvas.setPen(ToQColor(RrfPrintGrey));
}

// ---- print, export, settings -------------------------------------------------------------------

QString TFormReturnRate::PrintTitle() const {
  const TReturnRateSheet sheet = ActiveSheet();
  QString title = QStringLiteral("再来率一覧 ") + PageMain->tabText(PageMain->currentIndex()) + QStringLiteral("（") +
                  (FShop ? FShop->GetCaption() : QStringLiteral("全店合計")) + u' ' + ComboVisitType->currentText() +
                  u' ' + ComboStaff->currentText();
  // The cycle and sex are added for the sheets other than customer type and histogram. FCycle can
  // be null when no cycle is selected, and then adds nothing.
  if (sheet != TReturnRateSheet::CustomerType && sheet != TReturnRateSheet::CycleGraph)
    title += u' ' + (FCycle ? FCycle->GetCaption() : QString()) + QStringLiteral(" 性別:") +
             ComboSexuality->currentText();
  // The title has two lines, the second being the period, such as 2024年3月～2024年8月. FirstDate
  // serves for the end as well, because only its year and month are printed.
  title += QStringLiteral("）\r\n") + RrfMonthText(MBoxStart->FirstDate()) + QStringLiteral("～") +
           RrfMonthText(MBoxEnd->FirstDate());
  if (Environment && Environment->Print.IgnoreWrap) title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return title;
}

QString TFormReturnRate::ExportFileName() const {
  QString name = QStringLiteral("再来率 ") + PageMain->tabText(PageMain->currentIndex()) + QStringLiteral("（") +
                 (FShop ? FShop->GetCaption() : QStringLiteral("全店")) + u' ' + ComboVisitType->currentText();
  const int staff = ComboStaff->currentIndex();
  // The whole-shop entry has no object and adds nothing to the name; a chosen staff member is
  // added by name.
  if (staff >= 0 && ItemObject(ComboStaff, staff)) name += u' ' + ComboStaff->currentText();
  return name + QStringLiteral(").csv");
}

void TFormReturnRate::ButtonPreviewClick() {
  // The dialog calls back with the chosen parameters, and PrintSheet then reads the sheet and
  // selectors as they are at that moment.
  ExecuteAnalyzePrint(1, Title(), [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintSheet(sender, param);
  });
}

void TFormReturnRate::PrintSheet(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&Sender->Printer().Printer());
  printer.SetOrientation(Param->Orientation);
  printer.Title = PrintTitle();
  const TReturnRateSheet sheet = ActiveSheet();
  if (sheet == TReturnRateSheet::CycleGraph) {
    // The page content is the chart's screen size, at least 640 by 400, plus title and margins. A
    // chart 500 wide is given 640, so the area drawn below is still 640 wide once both margins are
    // taken off.
    printer.SetContentSize(std::max(ChartCycle->width(), 640) + printer.MarginLeft + printer.MarginRight,
                           printer.TitleHeight + std::max(ChartCycle->height(), 400) + printer.MarginTop +
                               printer.MarginBottom);
    printer.OnDrawPage = [this](TVesmarPrinter* p, QPainter& canvas) {
      PrintCycleChart(canvas, MakeRect(p->MarginLeft, p->MarginTop + p->TitleHeight, p->ContentWidth - p->MarginRight,
                                       p->ContentHeight - p->MarginBottom));
    };
  } else {
    TStringGrid* grid = ActiveGrid();
    if (sheet == TReturnRateSheet::CustomerType)
      printer.OnDrawCell = [this](TStringGrid* g, QPainter& canvas, int col, int row, TCellParam& param) {
        PrintCustomerTypeCell(g, canvas, col, row, param);
      };
    else
      printer.OnDrawCell = [this](TStringGrid* g, QPainter& canvas, int col, int row, TCellParam& param) {
        PrintSheetCell(g, canvas, col, row, param);
      };
    printer.SetGrid(grid);
  }
  // One print path serves both outcomes; everything above is set up alike, so the preview matches
  // the paper.
  if (Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

void TFormReturnRate::PrintCycleChart(QPainter& canvas, const QRect& area) {
  // The view is scaled into the area with its proportions kept, Qt's default, so a different page
  // shape leaves empty space and does not distort the chart.
  ChartCycle->render(&canvas, QRectF(area), ChartCycle->viewport()->rect());
  ChartCycle->viewport()->update();
}

void TFormReturnRate::ButtonExportClick() {
  // The histogram has no grid to write; returning here also guarantees that ActiveGrid is not null
  // further down.
  if (ActiveSheet() == TReturnRateSheet::CycleGraph) {
    ShowMessage(QStringLiteral("この機能は使用できません"));
    return;
  }
  QString fileName = ExportFileName();
  // Shop, visit type and staff names can contain slashes, which would be read as folders in a
  // path. They become their full-width forms while this is still a bare file name.
  fileName.replace(u'/', u'／').replace(u'\\', u'＼');
  if (!AskCsvFileName(fileName)) return;
  if (const int error = ExportGridToCsv(ActiveGrid(), fileName); error != 0)
    ShowError(QStringLiteral("ファイルを書き込めませんでした。保存先を確かめてください。\n") + fileName);
}

void TFormReturnRate::ButtonReturnRateConfigClick() {
  // Remembered before the dialog opens, so that a changed default cycle can be told from a mere
  // change of colours.
  const int before = ComboCycle->currentIndex();
  if (!GetReturnRateConfigDlg()->Execute()) return;
  {
    const QSignalBlocker block(ComboCycle);
    const int wanted = Environment ? Environment->ReturnRate.DefaultCycleID : -1;
    // Follows the same rule as SetupSelectors: the last cycle is taken if the saved ID is not
    // found.
    int index = ComboCycle->count() - 1;
    for (int i = 0; i < ComboCycle->count(); ++i)
      if (static_cast<TCycle*>(ItemObject(ComboCycle, i))->ID() == wanted) index = i;
    ComboCycle->setCurrentIndex(index);
  }
  TStringGrid* grid = ActiveGrid();
  // A new cycle calls for a recount except on the customer-type sheet. In the other cases a
  // repaint is enough, because the font colours are read while painting.
  if (ActiveSheet() != TReturnRateSheet::CustomerType && ComboCycle->currentIndex() != before)
    RefreshData();
  else if (grid)
    grid->InvalidateGrid();
}

// ---- the lists -------------------------------------------------------------------------------

std::unique_ptr<TCustomerSearchResult> TFormReturnRate::BuildDrillDownList(bool lost) {
  TStringGrid* grid = ActiveGrid();
  if (!grid) return nullptr;
  TReturnRateListInput in;
  in.Sheet = ActiveSheet();
  // The list is made for the grid's current cell, so the meaning of its row and column comes from
  // the objects stored when the grid was filled.
  in.Cell = ReturnRateCellOf(grid, grid->Col(), grid->Row());
  in.Sexuality = FSexuality;
  in.NamedType = FNamedType;
  in.Cycle = FCycle;
  in.VisitTypeText = ComboVisitType->currentText();
  in.StaffText = ComboStaff->currentText();
  TReturnRateListText text;
  // A cell that stands for no list gives a null result, and ShowList then ends without a message.
  if (!BuildReturnRateList(in, lost, text)) return nullptr;
  auto result = TCustomerSearchResult::New();
  result->SetCaption(text.Caption);
  result->Memo = text.Description;
  result->Option()->HasOwnSQL = true;
  result->SetKeepList(true);
  const auto setLines = [&](const QStringList& lines) {
    result->Option()->SQL.Clear();
    for (const QString& line : lines) result->Option()->SQL.Add(line);
  };
  setLines(text.SQL);
  if (lost) {
    TDModuleReturnRate* dm = GetDModuleReturnRate();
    TDataSetCloser closer(dm->QueryLostPre);
    dm->QueryLostPre.Close();
    // A lost-customer list takes two steps. The first statement runs as a preparatory query whose
    // rows BMLostPre1 moves on, and only then does LostSQL replace the statement held by the
    // result. The query and the table are closed before the move, so the order of these lines
    // matters.
    dm->QueryLostPre.SetSQLText(text.SQL.join(QStringLiteral("\r\n")));
    dm->TableLostPre.Close();
    dm->BMLostPre1.Execute();
    setLines(text.LostSQL);
  }
  return result;
}

void TFormReturnRate::ShowList(bool lost) {
  TAnalyzeWaitCursor cursor;
  std::unique_ptr<TCustomerSearchResult> result = BuildDrillDownList(lost);
  if (!result) return;
  // Runs whichever statement BuildDrillDownList left in the option: text.SQL for returning
  // customers, text.LostSQL for lost ones.
  GetDModuleCustomer()->SearchCustomers(result->Option()->GetSQL()->ToQStringList(), result->Customers());
  if (lost) result->Loaded = true;
  // release gives up ownership of the result, so it must not be used here after this call.
  ShowCustomerSearchResult(result.release(), this);
}

void TFormReturnRate::ShowReturnCustomers() { ShowList(false); }

void TFormReturnRate::ShowLostCustomers() { ShowList(true); }

TFormReturnRate* GetFormReturnRate() {
  // Keeps one page for the whole program. QPointer turns null when the page is destroyed, so the
  // next call creates a new one and never returns a dangling pointer.
  static QPointer<TFormReturnRate> page;
  if (!page) page = CreateChildPage<TFormReturnRate>();
  return page;
}
