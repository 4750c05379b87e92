/*
 * Builds the monthly report page: a summary grid above four team tabs, filled from one month's
 * figures for a range of shops. LoadData first has LoadTeamData read scores, targets and totals
 * into lists the page holds, then calls the Show methods, which turn those lists into grid cells;
 * ShowEducation also runs the return rate query itself. Editing the target changes the held target
 * and repeats the Show methods without a new read. Printing takes the finished grids, the summary
 * first and then those of the current tab, so it shows what was last drawn. Pages for trends and
 * return rates are reached through hooks that may be unset.
 */
#include "scores/team/VesmarGVXMonthlyReportFm.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarValueItems.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "scores/team/VesmarGVXTargetEditorFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The static QPointer does not own the page; it turns null when the page is destroyed, which is
// how GetFormMonthlyReportForGVX knows to build another one.
QPointer<TFormMonthlyReportForGVX>& MonthlyReportPageInstance() {
  static QPointer<TFormMonthlyReportForGVX> page;
  return page;
}

// Takes long double so that int counts, long long sums and score values go through one format:
// 12345 becomes "12,345", without decimals.
QString MrCount(long double n) { return FormatFloat(QStringLiteral(",0"), n); }
QString MrAmount(Currency c) { return FormatFloat(QStringLiteral(",0"), c.ToExtended()); }
// A rate held as a percentage.
QString MrRate(long double percent) { return FormatFloat(QStringLiteral("0.0%"), percent); }
// part ÷ whole × 100; "-" when the whole is not above 0.
QString MrShare(long double part, long double whole) {
  // The factor 100 belongs here because MrRate expects a value that is already a percentage: 30 of
  // 120 becomes 25 and is shown as "25.0%". The test comes before the division, so a target of 0
  // or an empty month never divides by zero.
  return whole > 0 ? MrRate(part / whole * 100) : QStringLiteral("-");
}

// The marker object of a technique-category row without slips: the row is an item row, not
// the total row, though it holds no total.
int gTechCategoryMarker = 0;

// The parent widget owns the label. The object name is plain Latin-1 text, while the caption may
// be Japanese and arrives as a QString.
QLabel* MrLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// A table grid of a tab, drawn in the table style unless the page draws it itself.
TStringGrid* MrGrid(QWidget* parent, const char* name) {
  TStringGrid* grid = MakeAnalyzeGrid(parent, name, false);
  // The handler keeps a raw pointer to the grid it is stored in, so the pointer stays valid for as
  // long as the handler can be called.
  grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintGVXTableCell(canvas, grid, col, row, rect);
  };
  return grid;
}

// Empties the grid and gives it its size, fixed rows and columns and header.
void MrPrepare(TStringGrid* g, int cols, int rows, std::initializer_list<const char16_t*> header) {
  // Clearing comes first, so cells of a longer earlier month do not show up again when the grid is
  // given its new size. The callers pass at least two rows and two columns, which leaves a body
  // beside the fixed row and column.
  ClearAnalyzeGrid(g);
  g->SetColCount(cols);
  g->SetRowCount(rows);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  int c = 0;
  // The texts fill row 0 from the left in the order given, so the list may not be longer than
  // cols.
  for (const char16_t* text : header) g->SetCells(c++, 0, QString::fromUtf16(text));
}

// A caption above its grid; the grid takes the room left.
void MrColumn(QBoxLayout* parent, QLabel* caption, QWidget* grid, int stretch) {
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  column->addWidget(caption);
  column->addWidget(grid, 1);
  // addLayout hands the new column over to the parent layout. A stretch of 0 suits a grid with a
  // fixed width, as GridItem has; the space left then goes to its neighbours.
  parent->addLayout(column, stretch);
}

// Carries the colour and alignment chosen by the CellLook methods into a print cell, so screen and
// paper share one set of rules. The alignment codes are small enough for the unsigned char of
// TCellParam.
void MrPrintStyle(TColor back, int align, TCellParam& param) {
  param.Color = back;
  param.HorzAlign = static_cast<unsigned char>(align);
}

}  // namespace

// Creates and arranges the controls without touching any figures: the lists and the target do not
// exist until FormCreate. Cell texts, most column widths and the row counts of the tab grids are
// set later by the Show methods.
TFormMonthlyReportForGVX::TFormMonthlyReportForGVX(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormMonthlyReportForGVX"));
  SetCaption(QStringLiteral("月報"));
  ButtonTarget = MakeAnalyzeToolButton(ToolBar, "ButtonTarget", QStringLiteral("目標入力"), QStringLiteral("店舗目標を入力します"), 1);
  ButtonTarget->OnClick = [this](QObject*) { ButtonTargetClick(); };
  ButtonByReason = MakeAnalyzeToolButton(ToolBar, "ButtonByReason", QStringLiteral("来店動機別"),
                                         QStringLiteral("来店動機別の推移を表示します"), 2);
  // The tag is what ButtonByReasonClick passes to the transition hook, so it chooses the kind of
  // trend that is opened. It is independent of the button's place in the tool bar, which is the
  // last argument above.
  ButtonByReason->Tag = 2;
  ButtonItemCategory = MakeAnalyzeToolButton(ToolBar, "ButtonItemCategory", QStringLiteral("商品分類別"),
                                             QStringLiteral("商品分類別の推移を表示します"), 3);
  ButtonItemCategory->Tag = 5;
  ButtonTechCategory = MakeAnalyzeToolButton(ToolBar, "ButtonTechCategory", QStringLiteral("技術分類別"),
                                             QStringLiteral("技術分類別の推移を表示します"), 4);
  ButtonTechCategory->Tag = 4;
  for (TXvButton* b : {ButtonByReason, ButtonItemCategory, ButtonTechCategory})
    b->OnClick = [this](QObject* sender) { ButtonByReasonClick(sender); };
  ButtonReturnRate = MakeAnalyzeToolButton(ToolBar, "ButtonReturnRate", QStringLiteral("再来率集計"),
                                           QStringLiteral("再来率を集計します"), 5);
  ButtonReturnRate->OnClick = [this](QObject*) { ButtonReturnRateClick(); };

  GridGeneral = MakeAnalyzeGrid(ClientArea, "GridGeneral", false);
  GridGeneral->SetColCount(8);
  GridGeneral->SetRowCount(3);
  GridGeneral->SetFixedCols(0);
  GridGeneral->SetFixedRows(1);
  GridGeneral->SetDefaultColWidth(64);
  GridGeneral->SetScrollBars(ssNone);
  // The grid has no scroll bars, so its height has to hold all three rows: each needs its height
  // plus one pixel for the line, and 4 pixels are added for the edge. A row height of 20 gives 3 ×
  // 21 + 4 = 67. Another row needs a larger factor here.
  GridGeneral->setFixedHeight(3 * (GridGeneral->DefaultRowHeight() + 1) + 4);
  GridGeneral->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    TColor back = clWhite;
    int align = 2;
    // GeneralCellLook overwrites both values in each of its branches; PrintReport calls the same
    // method, so a change of look there reaches the paper too.
    GeneralCellLook(col, row, back, align);
    PaintAnalyzeCell(canvas, rect, GridGeneral->Cells(col, row), back, align);
  };

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));

  // 動員班: the daily values on the left, the visit reasons on the right.
  SheetGathering = new QWidget;
  SheetGathering->setObjectName(QStringLiteral("SheetGathering"));
  {
    auto* row = new QHBoxLayout(SheetGathering);
    row->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(MrLabel(SheetGathering, "LabelLeaf", QStringLiteral("リーフ配布")));
    head->addSpacing(16);
    head->addWidget(MrLabel(SheetGathering, "LabelLeafTarget", QStringLiteral("目標：")));
    LabelTarget_Leaf = MrLabel(SheetGathering, "LabelTarget_Leaf", QString());
    head->addWidget(LabelTarget_Leaf);
    head->addSpacing(16);
    head->addWidget(MrLabel(SheetGathering, "LabelLeafTotal", QStringLiteral("実績：")));
    LabelTotalLeaf = MrLabel(SheetGathering, "LabelTotalLeaf", QString());
    head->addWidget(LabelTotalLeaf);
    head->addStretch();
    left->addLayout(head);
    GridLeaf = MrGrid(SheetGathering, "GridLeaf");
    left->addWidget(GridLeaf, 1);
    // The daily values and the reasons share the width 3 to 2. ShowGathering also limits GridLeaf
    // to the width of its columns.
    row->addLayout(left, 3);

    PanelReason = new QWidget(SheetGathering);
    PanelReason->setObjectName(QStringLiteral("PanelReason"));
    auto* right = new QVBoxLayout(PanelReason);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    auto* reasonHead = new QHBoxLayout;
    reasonHead->addWidget(MrLabel(PanelReason, "LabelReason", QStringLiteral("新規来店動機")));
    LabelTarget_NewCustomer = MrLabel(PanelReason, "LabelTarget_NewCustomer", QString());
    reasonHead->addWidget(LabelTarget_NewCustomer);
    reasonHead->addStretch();
    right->addLayout(reasonHead);
    GridReason = MrGrid(PanelReason, "GridReason");
    // Added without a stretch because eventFilter gives this grid a fixed height; GridRetReason
    // below has the stretch and takes what is left of the panel.
    right->addWidget(GridReason);
    right->addWidget(MrLabel(PanelReason, "LabelRetReason", QStringLiteral("再来・固定客来店動機")));
    GridRetReason = MrGrid(PanelReason, "GridRetReason");
    right->addWidget(GridRetReason, 1);
    row->addWidget(PanelReason, 2);
    // Installed once both reason grids exist, since eventFilter uses GridReason without a null
    // check.
    PanelReason->installEventFilter(this);
  }

  // フロント班: the introductions beside the approaches.
  SheetFront = new QWidget;
  SheetFront->setObjectName(QStringLiteral("SheetFront"));
  {
    auto* layout = new QVBoxLayout(SheetFront);
    layout->setContentsMargins(4, 4, 4, 4);
    SplitterFront = new QSplitter(Qt::Horizontal, SheetFront);
    SplitterFront->setObjectName(QStringLiteral("SplitterFront"));
    auto* introduce = new QWidget(SplitterFront);
    auto* column = new QVBoxLayout(introduce);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(MrLabel(introduce, "LabelIntroduce", QStringLiteral("紹介客数")));
    head->addSpacing(16);
    head->addWidget(MrLabel(introduce, "LabelIntroduceTarget", QStringLiteral("目標：")));
    LabelTarget_Introduce = MrLabel(introduce, "LabelTarget_Introduce", QString());
    head->addWidget(LabelTarget_Introduce);
    head->addStretch();
    column->addLayout(head);
    GridIntroduce = MrGrid(introduce, "GridIntroduce");
    column->addWidget(GridIntroduce, 1);
    // The approaches: the label stands 8 pixels right of the grid's left edge, in the same
    // pane, so it follows the grid when the splitter moves.
    auto* approach = new QWidget(SplitterFront);
    LabelFrontAp = MrLabel(approach, "LabelFrontAp", QStringLiteral("アプローチ"));
    LabelFrontAp->setIndent(8);
    GridFrontAp = MrGrid(approach, "GridFrontAp");
    auto* apColumn = new QVBoxLayout(approach);
    apColumn->setContentsMargins(0, 0, 0, 0);
    apColumn->setSpacing(2);
    apColumn->addWidget(LabelFrontAp);
    apColumn->addWidget(GridFrontAp, 1);
    // The order of these two calls puts the introductions on the left and the approaches on the
    // right.
    SplitterFront->addWidget(introduce);
    SplitterFront->addWidget(approach);
    layout->addWidget(SplitterFront, 1);
  }

  // 材料班.
  SheetMaterial = new QWidget;
  SheetMaterial->setObjectName(QStringLiteral("SheetMaterial"));
  {
    auto* row = new QHBoxLayout(SheetMaterial);
    row->setContentsMargins(4, 4, 4, 4);
    GridItem = MrGrid(SheetMaterial, "GridItem");
    // The fixed width goes with the stretch of 0 in the next call, so a wider window benefits the
    // middle column only.
    GridItem->setFixedWidth(280);
    MrColumn(row, MrLabel(SheetMaterial, "LabelItem", QStringLiteral("店販個数と売上")), GridItem, 0);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(MrLabel(SheetMaterial, "LabelItem2", QStringLiteral("目標と売上")));
    GridItem2 = MrGrid(SheetMaterial, "GridItem2");
    // Room for the header and the two rows that ShowMaterial fills; the factor 3 has to follow the
    // row count given there.
    GridItem2->setFixedHeight(3 * (GridItem2->DefaultRowHeight() + 1) + 4);
    middle->addWidget(GridItem2);
    middle->addWidget(MrLabel(SheetMaterial, "LabelItemStaff", QStringLiteral("スタッフ別")));
    GridItemStaff = MrGrid(SheetMaterial, "GridItemStaff");
    middle->addWidget(GridItemStaff, 1);
    row->addLayout(middle, 1);
  }

  // 教育班.
  SheetEducation = new QWidget;
  SheetEducation->setObjectName(QStringLiteral("SheetEducation"));
  {
    auto* column = new QVBoxLayout(SheetEducation);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    column->addWidget(MrLabel(SheetEducation, "LabelReturnRate", QStringLiteral("顧客再来率")));
    GridReturnRate = MrGrid(SheetEducation, "GridReturnRate");
    // Five rows: the header and the four return rates of ShowEducation. The two counts have to be
    // changed together.
    GridReturnRate->setFixedHeight(5 * (GridReturnRate->DefaultRowHeight() + 1) + 4);
    column->addWidget(GridReturnRate);
    column->addWidget(MrLabel(SheetEducation, "LabelTechRate", QStringLiteral("技術構成比")));
    // Made without MrGrid because this grid needs its own drawing: the label colour depends on
    // whether a row carries an object, which TechRateCellLook decides.
    GridTechRate = MakeAnalyzeGrid(SheetEducation, "GridTechRate", false);
    GridTechRate->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      TColor back = clWhite;
      int align = 2;
      TechRateCellLook(col, row, back, align);
      PaintAnalyzeCell(canvas, rect, GridTechRate->Cells(col, row), back, align);
    };
    column->addWidget(GridTechRate, 1);
    column->addWidget(MrLabel(SheetEducation, "LabelTechRateNote", QStringLiteral("※他の技術分類の客数・売上とは重複があります")));
  }

  // The sheets were created without a parent; addTab gives them to PageMain, which owns them from
  // here on. PrintedGrids later compares the current widget with these same pointers.
  PageMain->addTab(SheetGathering, QStringLiteral("動員班"));
  PageMain->addTab(SheetFront, QStringLiteral("フロント班"));
  PageMain->addTab(SheetMaterial, QStringLiteral("材料班"));
  PageMain->addTab(SheetEducation, QStringLiteral("教育班"));
  PageMain->setCurrentWidget(SheetGathering);

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(GridGeneral);
  client->addWidget(PageMain, 1);
}

// Defined here, where the headers of the held classes are included, because a unique_ptr needs the
// complete type to delete its object.
TFormMonthlyReportForGVX::~TFormMonthlyReportForGVX() = default;

// The lists, the scores and the target are created before the base method runs, so whatever it
// calls on this page finds them in place. The load and Show methods use these pointers without
// null checks.
void TFormMonthlyReportForGVX::FormCreate() {
  ActualScore = std::make_unique<TQaScore>();
  MonthTarget = std::make_unique<TGVXTarget>();
  StaffValues = std::make_unique<TStaffDailyValueList>(true);
  NewReasons = std::make_unique<TNumberedList>(true);
  ReturnReasons = std::make_unique<TNumberedList>(true);
  CustomerTypes = std::make_unique<TNumberedList>(true);
  for (auto* list : {&Introducers, &ItemTotals, &ItemStaff, &TechTypes, &ApproachStaff, &TechCategories})
    *list = std::make_unique<TGVXTotalList>(true);
  TFormCustomTermAnalyze::FormCreate();
}

void TFormMonthlyReportForGVX::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // The figures are the stored amounts without tax whatever a display would say, so the page
  // has no tax display; it writes no file either.
  ButtonExport->hide();
  SetTaxType(0);
  SetTermMode(1);
  PrintOrientation = 0;
  // Sets the first state of the buttons; RefreshPage repeats it.
  UpdateHookButtons();
}

void TFormMonthlyReportForGVX::RefreshPage() {
  // The hooks are looked up again on each refresh, so a page registered after this one was built
  // makes its button usable without building this page anew.
  TFormCustomTermAnalyze::RefreshPage();
  UpdateHookButtons();
}

void TFormMonthlyReportForGVX::UpdateHookButtons() {
  // A hook counts as present when its function object is not empty. Three buttons depend on the
  // same transition hook and differ only in their texts, so they change state together; the return
  // rate button has a hook of its own.
  const TGVXPageHooks& hooks = GVXPageHooks();
  const bool transition = static_cast<bool>(hooks.ShowTransitionOfCustomer);
  ApplyHookState(ButtonByReason, transition, QStringLiteral("来店動機別の推移を表示します"), QStringLiteral("推移の画面"));
  ApplyHookState(ButtonItemCategory, transition, QStringLiteral("商品分類別の推移を表示します"), QStringLiteral("推移の画面"));
  ApplyHookState(ButtonTechCategory, transition, QStringLiteral("技術分類別の推移を表示します"), QStringLiteral("推移の画面"));
  ApplyHookState(ButtonReturnRate, static_cast<bool>(hooks.ShowReturnRate), QStringLiteral("再来率を集計します"),
                 QStringLiteral("再来率集計の画面"));
}

void TFormMonthlyReportForGVX::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // Shop changes made while the page is still being set up do not start a read; later ones reload
  // the whole page.
  if (!Initializing) RunLoadData();
}

void TFormMonthlyReportForGVX::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  // The wait cursor lasts until the end of this method, so it covers the reading and the drawing,
  // and it is also released when a read throws.
  TAnalyzeWaitCursor cursor;
  // Reading has to come before the five Show calls. It also has to be followed by them: GridLeaf
  // and GridTechRate keep raw pointers to records in StaffValues, TechTypes and TechCategories,
  // and these lists are refilled here.
  LoadTeamData();
  ShowGeneral();
  ShowGathering();
  ShowFront();
  ShowMaterial();
  ShowEducation();
}

// ---- reading -----------------------------------------------------------------------------------

void TFormMonthlyReportForGVX::LoadTeamData() {
  TDModuleGVX* gvx = GetDModuleGVX();
  // Scores and targets are stored by year and month, taken from StartDate, while the other reads
  // below use the dates themselves.
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  // Moved to the end of the day, so that entries with a time on the last day still fall inside the
  // term.
  const TDateTime end = EndOfTheDay(EndDate);
  // Emptied before the read, so no value of the month shown before can remain under a caption that
  // the new month lacks.
  ActualScore->Items()->Clear();
  gvx->LoadMonthlyScore(year, month, StartShopID, EndShopID, ActualScore.get());
  // The target belongs to one shop, so it is read for StartShopID alone, whereas the scores cover
  // StartShopID to EndShopID. ButtonTargetClick saves it under the same key.
  gvx->LoadTarget(year, month, StartShopID, MonthTarget.get());

  // By item, then by staff member, so the rows of the daily values come in a fixed order.
  GetDModuleDaily()->SumStaffValues(StartShopID, EndShopID, StartDate, end, StaffValues.get());
  // The order decides the rows of GridLeaf, because ShowGathering adds a row when it first meets a
  // staff member. If the first item has values for staff 3 and 5 and the second for staff 2, the
  // rows come out as 3, 5, 2. A value without staff sorts as ID 0, and ShowGathering skips it.
  StaffValues->Sort([](const TNumberedObject* a, const TNumberedObject* b) {
    if (a->ID() != b->ID()) return a->ID() < b->ID() ? -1 : 1;
    const auto* va = static_cast<const TStaffDailyValue*>(a);
    const auto* vb = static_cast<const TStaffDailyValue*>(b);
    const int sa = va->Staff ? va->Staff->ID() : 0, sb = vb->Staff ? vb->Staff->ID() : 0;
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
  });

  // Refills a page list from a master list; a null master leaves it empty. ReasonList goes into
  // two lists, and each needs records of its own because the counts are kept in Tag: with shared
  // records the second count would replace the first.
  const auto copyOf = [](TNumberedList* list, const TNumberedList* master) {
    list->Clear();
    if (master)
      for (TNumberedObject* record : *master) list->AddItem(record, true);
  };
  copyOf(NewReasons.get(), ReasonList);
  copyOf(CustomerTypes.get(), CustomerTypeList);
  // Fills Tag of the listed reasons; customers without a listed reason are counted in
  // NewReasonUnknown, which gets its own row so that they are not lost from the table.
  gvx->LoadNewCustomerReasonCounts(StartShopID, EndShopID, StartDate, end, NewReasons.get(), NewReasonUnknown);
  gvx->LoadCustomerTypeCounts(StartShopID, EndShopID, StartDate, end, CustomerTypes.get());
  copyOf(ReturnReasons.get(), ReasonList);
  // The same count for customers other than new ones, with a separate list and a separate
  // remainder.
  gvx->LoadReasonCounts(StartShopID, EndShopID, StartDate, end, gcmOtherCustomers, ReturnReasons.get(),
                        ReturnReasonUnknown);

  gvx->LoadIntroducerTotals(StartShopID, EndShopID, StartDate, end, Introducers.get());
  gvx->LoadItemTotals(StartShopID, EndShopID, StartDate, end, ItemTotals.get());
  // Highest count first; goods of one count by ID, so the ten shown do not depend on the read.
  ItemTotals->Sort([](const TNumberedObject* a, const TNumberedObject* b) {
    const auto* ta = static_cast<const TGVXTotal*>(a);
    const auto* tb = static_cast<const TGVXTotal*>(b);
    if (ta->CustomerCount != tb->CustomerCount) return ta->CustomerCount > tb->CustomerCount ? -1 : 1;
    return a->ID() < b->ID() ? -1 : (a->ID() > b->ID() ? 1 : 0);
  });
  gvx->LoadItemStaffTotals(StartShopID, EndShopID, StartDate, end, ItemStaff.get());
  gvx->LoadApproachStaffTotals(StartShopID, EndShopID, StartDate, end, ApproachStaff.get());
  gvx->LoadTechCategoryTotals(StartShopID, EndShopID, StartDate, end, TechCategories.get());
  gvx->LoadTechTypeTotals(StartShopID, EndShopID, StartDate, end, TechTypes.get(), false);
}

// ---- the summary -------------------------------------------------------------------------------

void TFormMonthlyReportForGVX::GeneralCellLook(int col, int row, TColor& back, int& align) const {
  // The grid is two blocks of four columns, and columns 0 and 4 hold their captions. They are
  // tested before the header row, so the two corner cells in row 0 take the label look, not the
  // header look.
  if (col == 0 || col == 4) {
    back = clGridRowLabel;
    align = 0;
  } else if (row == 0) {
    back = clGridHeaderLight;
    align = 1;
  } else {
    back = clWhite;
    align = 2;
  }
}

void TFormMonthlyReportForGVX::ShowGeneral() {
  TStringGrid* g = GridGeneral;
  ClearAnalyzeGrid(g);
  // One header per block: starting at 1 it fills columns 1 to 3, starting at 5 columns 5 to 7.
  for (int c : {1, 5}) {
    g->SetCells(c, 0, QStringLiteral("目標"));
    g->SetCells(c + 1, 0, QStringLiteral("実数"));
    g->SetCells(c + 2, 0, QStringLiteral("達成率"));
  }
  TQaScoreItemList* actual = ActualScore->Items();
  // Each entry places one figure; Col is the caption column of its block. The caption is also the
  // key under which the score is looked up below, so rewording it for display would lose the
  // actual value.
  const struct {
    int Col, Row;
    const char16_t* Caption;
    long double Target;
  } cells[] = {
      {0, 1, u"総客数", static_cast<long double>(MonthTarget->CustomerCount)},
      {0, 2, u"客単価", MonthTarget->SalesPerCustomer.ToExtended()},
      {4, 1, u"技術売上", MonthTarget->TechSales.ToExtended()},
      {4, 2, u"店販売上", MonthTarget->ItemSales.ToExtended()},
  };
  for (const auto& c : cells) {
    const QString caption = QString::fromUtf16(c.Caption);
    const long double value = actual->GetValue(caption, false, 0);
    // Caption, target, actual and share go into four neighbouring columns. For 技術売上 at column 4
    // these are 4, 5, 6 and 7. An actual of 180 against a target of 200 shows 90.0%, and a target
    // of 0 shows "-".
    g->SetCells(c.Col, c.Row, caption);
    g->SetCells(c.Col + 1, c.Row, MrCount(c.Target));
    g->SetCells(c.Col + 2, c.Row, MrCount(value));
    g->SetCells(c.Col + 3, c.Row, MrShare(value, c.Target));
  }
  g->InvalidateGrid();
}

// ---- 動員班 -------------------------------------------------------------------------------------

void TFormMonthlyReportForGVX::ShowGathering() {
  LabelTarget_Leaf->setText(MrCount(MonthTarget->Gathering()->LeafCount) + QStringLiteral("枚"));

  TStringGrid* g = GridLeaf;
  TVesmarValueItemList* items = DailyValueItems();
  // Without an item list the grid still gets its staff column and two blank columns, and the total
  // row has no figures.
  const int itemCount = items ? items->Count() : 0;
  ClearAnalyzeGrid(g);
  g->SetColCount(std::max(3, itemCount + 1));
  g->SetRowCount(2);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetCells(0, 0, QStringLiteral("スタッフ名"));
  for (int i = 0; i < itemCount; ++i) {
    g->SetCells(i + 1, 0, items->GetItem(i)->GetCaption());
    // The item itself is kept in the header cell; colOf finds the column of a value through it.
    g->SetObjects(i + 1, 0, items->GetItem(i));
  }
  // The rows of the staff members met, the header row only at first.
  int rows = 1;
  // Finds the row of a staff member by ID, not by pointer, so different objects of one person
  // share a row. An unknown person gets a new row at the end: the first one goes to row 1, which
  // is returned while rows moves on to 2.
  const auto rowOf = [&](TStaff* staff) {
    for (int r = 1; r < rows; ++r)
      if (auto* s = static_cast<TStaff*>(g->Objects(0, r)); s && s->ID() == staff->ID()) return r;
    g->SetRowCount(rows + 1);
    g->SetCells(0, rows, staff->GetFullName());
    g->SetObjects(0, rows, staff);
    return rows++;
  };
  // Columns 1 to itemCount were all given an item above, so the object is used without a null
  // check. Blank filler columns lie beyond itemCount and are not searched.
  const auto colOf = [&](int itemID) {
    for (int c = 1; c <= itemCount; ++c)
      if (static_cast<TVesmarValueItem*>(g->Objects(c, 0))->ID() == itemID) return c;
    return -1;
  };
  for (TStaffDailyValue* value : *StaffValues) {
    // A value needs both a person and an item to have a place in the table; one that lacks either
    // is left out of the cells and of the totals.
    if (!value->Staff || !value->Item) continue;
    const int col = colOf(value->Item->ID());
    if (col < 0) continue;  // an item the list does not hold
    const int row = rowOf(value->Staff);
    g->SetCells(col, row, value->GetValueText());
    // The record stays attached to its cell because the total row adds up these objects, not the
    // formatted text. A second value for the same person and item would replace the first, not add
    // to it.
    g->SetObjects(col, row, value);
  }
  // The total goes below the last staff row. When nobody has a value, rows is still 1 and the
  // total stands directly under the header.
  const int total = rows;
  g->SetRowCount(total + 1);
  g->SetCells(0, total, QStringLiteral("合計"));
  for (int c = 1; c < g->ColCount(); ++c) {
    // Cells without a record count as nothing. The sum is long long, so adding many int values
    // does not overflow.
    long long sum = 0;
    for (int r = 1; r < total; ++r)
      if (const auto* value = static_cast<const TStaffDailyValue*>(g->Objects(c, r))) sum += value->IntegerValue;
    if (c <= itemCount) g->SetCells(c, total, MrCount(sum));
    // The label above the grid repeats the total of the first item column, whichever item the list
    // puts first. Without items the sum is 0 and the label says so, which also replaces the figure
    // of an earlier load.
    if (c == 1) LabelTotalLeaf->setText(MrCount(sum) + QStringLiteral("枚"));
  }
  // Widths: the captions fit, at least the default.
  g->SetDefaultColWidth(60);
  g->SetColWidths(0, 100);
  const QFontMetrics metrics(g->font());
  int width = g->ColWidths(0) + 1;
  for (int c = 1; c < g->ColCount(); ++c) {
    // The two extra letters add some space around the caption. A caption measuring 45 pixels with
    // them gets 60, one measuring 92 keeps 92. The line width of one pixel per column is added to
    // the running total below.
    g->SetColWidths(c, std::max(60, metrics.horizontalAdvance(g->Cells(c, 0) + QStringLiteral("Wg"))));
    width += g->ColWidths(c) + 1;
  }
  // As wide as its columns, narrower (with a scroll bar) where the page has no room for it.
  g->setMaximumWidth(width + 32);
  g->InvalidateGrid();

  TStringGrid* reasons = GridReason;
  const int newCount = NewReasons->Count();
  // A row per reason, then the slips without a listed reason, then the total they add up to.
  MrPrepare(reasons, 2, newCount + 3, {u"項目名", u"実績"});
  for (int i = 0; i < newCount; ++i) {
    const TNumberedObject* reason = NewReasons->GetItem(i);
    reasons->SetCells(0, i + 1, reason->GetCaption());
    reasons->SetCells(1, i + 1, MrCount(reason->Tag) + QStringLiteral("人"));
  }
  // With 4 reasons, rows 1 to 4 hold them, row 5 the customers without a listed reason and row 6
  // the total.
  reasons->SetCells(0, newCount + 1, QStringLiteral("（未入力）"));
  reasons->SetCells(1, newCount + 1, MrCount(NewReasonUnknown) + QStringLiteral("人"));
  reasons->SetCells(0, newCount + 2, QStringLiteral("新規客数合計"));
  // The total comes from the separate count by customer type, where ID 1 stands for new customers,
  // and is not added up from the rows above. If the list has no such type, the cell stays empty.
  if (const TNumberedObject* type = CustomerTypes->FindByID(1))
    reasons->SetCells(1, newCount + 2, MrCount(type->Tag) + QStringLiteral("人"));
  reasons->InvalidateGrid();
  LabelTarget_NewCustomer->clear();

  TStringGrid* others = GridRetReason;
  const int retCount = ReturnReasons->Count();
  MrPrepare(others, 2, retCount + 3, {u"項目名", u"実績"});
  for (int i = 0; i < retCount; ++i) {
    const TNumberedObject* reason = ReturnReasons->GetItem(i);
    others->SetCells(0, i + 1, reason->GetCaption());
    others->SetCells(1, i + 1, MrCount(reason->Tag) + QStringLiteral("人"));
  }
  // Customer types other than ID 1 belong to this table, so a type added to the master list is
  // included without a change here.
  long long returning = 0;
  for (const TNumberedObject* type : *CustomerTypes)
    if (type->ID() != 1) returning += type->Tag;
  others->SetCells(0, retCount + 1, QStringLiteral("（未入力）"));
  others->SetCells(1, retCount + 1, MrCount(ReturnReasonUnknown) + QStringLiteral("人"));
  others->SetCells(0, retCount + 2, QStringLiteral("再来・固定客数合計"));
  others->SetCells(1, retCount + 2, MrCount(returning) + QStringLiteral("人"));
  others->InvalidateGrid();
  for (TStringGrid* grid : {reasons, others}) grid->SetColWidths(0, 140);
}

bool TFormMonthlyReportForGVX::eventFilter(QObject* watched, QEvent* event) {
  // Gives the upper reason grid half of the panel, less 16 pixels, but at least two row heights. A
  // panel of 500 pixels gives 234; one of 60 would give 14, so with rows of 20 pixels the grid
  // gets 40. The event still goes on to the base class.
  if (watched == PanelReason && event->type() == QEvent::Resize)
    GridReason->setFixedHeight(std::max(GridReason->DefaultRowHeight() * 2, PanelReason->height() / 2 - 16));
  return TFormCustomTermAnalyze::eventFilter(watched, event);
}

// ---- フロント班 ---------------------------------------------------------------------------------

void TFormMonthlyReportForGVX::ShowFront() {
  // The shop's whole sales for the month, the base of each introducer's share. When it is 0 the
  // shares show "-".
  const long double allSales = ActualScore->Items()->GetValue(QStringLiteral("総売上"), false, 0);
  TStringGrid* g = GridIntroduce;
  const int n = Introducers->Count();
  // One row per introducer between the header and the total; with no introducers the total row
  // shows zeros directly under the header.
  MrPrepare(g, 4, n + 2, {u"スタッフ名", u"人数", u"売上", u"売上比率"});
  g->SetColWidths(0, 100);
  long long count = 0;
  Currency sales;
  for (int i = 0; i < n; ++i) {
    const TGVXTotal* t = Introducers->GetItem(i);
    g->SetCells(0, i + 1, t->GetCaption());
    g->SetCells(1, i + 1, MrCount(t->CustomerCount) + QStringLiteral("人"));
    g->SetCells(2, i + 1, MrAmount(t->TotalSales));
    g->SetCells(3, i + 1, MrShare(t->TotalSales.ToExtended(), allSales));
    count += t->CustomerCount;
    sales += t->TotalSales;
  }
  g->SetCells(0, n + 1, QStringLiteral("紹介客数合計"));
  g->SetCells(1, n + 1, MrCount(count) + QStringLiteral("人"));
  g->SetCells(2, n + 1, MrAmount(sales));
  g->InvalidateGrid();
  LabelTarget_Introduce->setText(MrCount(MonthTarget->Front()->IntroduceCount) + QStringLiteral("人"));

  TStringGrid* ap = GridFrontAp;
  const int m = ApproachStaff->Count();
  MrPrepare(ap, 5, m + 2, {u"スタッフ名", u"技術AP件数", u"技術AP金額", u"店販AP件数", u"店販AP金額"});
  ap->SetColWidths(0, 100);
  for (int c = 1; c < 5; ++c) ap->SetColWidths(c, 80);
  // A separate record that only gathers the sums; it is not added to ApproachStaff, so drawing
  // again does not count it as a staff member.
  auto sum = TGVXTotal::New();
  for (int i = 0; i < m; ++i) {
    const TGVXTotal* t = ApproachStaff->GetItem(i);
    ap->SetCells(0, i + 1, t->GetCaption());
    ap->SetCells(1, i + 1, MrCount(t->TechApCount));
    ap->SetCells(2, i + 1, MrAmount(t->TechApSales));
    ap->SetCells(3, i + 1, MrCount(t->ItemApCount));
    ap->SetCells(4, i + 1, MrAmount(t->ItemApSales));
    sum->TechApCount += t->TechApCount;
    sum->TechApSales += t->TechApSales;
    sum->ItemApCount += t->ItemApCount;
    sum->ItemApSales += t->ItemApSales;
  }
  ap->SetCells(0, m + 1, QStringLiteral("合計"));
  ap->SetCells(1, m + 1, MrCount(sum->TechApCount));
  ap->SetCells(2, m + 1, MrAmount(sum->TechApSales));
  ap->SetCells(3, m + 1, MrCount(sum->ItemApCount));
  ap->SetCells(4, m + 1, MrAmount(sum->ItemApSales));
  ap->InvalidateGrid();
}

// ---- 材料班 -------------------------------------------------------------------------------------

void TFormMonthlyReportForGVX::ShowMaterial() {
  constexpr int kShownItems = 10;
  TStringGrid* g = GridItem;
  const int n = ItemTotals->Count();
  // Fewer than ten goods give a shorter table. With 14 goods, rows 1 to 10 list them, row 11 holds
  // the sum of the last four and row 12 the sum of all 14.
  const int shown = std::min(n, kShownItems);
  MrPrepare(g, 3, shown + 3, {u"商品名", u"個数", u"売上"});
  g->SetColWidths(0, 120);
  long long otherCount = 0, allCount = 0;
  Currency otherSales, allSales;
  for (int i = 0; i < n; ++i) {
    const TGVXTotal* t = ItemTotals->GetItem(i);
    // Takes the first records of a list already sorted by count, so these are the best sellers;
    // the rest go into the その他 sums.
    if (i < shown) {
      g->SetCells(0, i + 1, t->GetCaption());
      g->SetCells(1, i + 1, MrCount(t->CustomerCount));
      g->SetCells(2, i + 1, MrAmount(t->TotalSales));
    } else {
      otherCount += t->CustomerCount;
      otherSales += t->TotalSales;
    }
    // Runs for listed and unlisted goods alike, so the total equals the rows shown plus その他.
    allCount += t->CustomerCount;
    allSales += t->TotalSales;
  }
  // This row is written even when nothing was left over and then shows 0, so the total has the
  // same place relative to the last item.
  g->SetCells(0, shown + 1, QStringLiteral("その他"));
  g->SetCells(1, shown + 1, MrCount(otherCount));
  g->SetCells(2, shown + 1, MrAmount(otherSales));
  g->SetCells(0, shown + 2, QStringLiteral("合計"));
  g->SetCells(1, shown + 2, MrCount(allCount));
  g->SetCells(2, shown + 2, MrAmount(allSales));
  g->InvalidateGrid();

  TStringGrid* t2 = GridItem2;
  MrPrepare(t2, 3, 3, {u"", u"目標", u"実績"});
  t2->SetColWidths(0, 120);
  t2->SetCells(0, 1, QStringLiteral("店販売上"));
  t2->SetCells(1, 1, MrAmount(MonthTarget->ItemSales));
  // The score is a long double, not a Currency, hence MrCount; both formats give the same grouped
  // whole number.
  t2->SetCells(2, 1, MrCount(ActualScore->Items()->GetValue(QStringLiteral("店販売上"), false, 0)));
  t2->SetCells(0, 2, QStringLiteral("材料費比率"));
  t2->SetCells(1, 2, MrRate(MonthTarget->Material()->MaterialRate));
  t2->InvalidateGrid();

  TStringGrid* s = GridItemStaff;
  const int m = ItemStaff->Count();
  MrPrepare(s, 5, m + 2, {u"スタッフ名", u"個数", u"売上", u"AP個数", u"AP売上"});
  s->SetColWidths(0, 120);
  auto sum = TGVXTotal::New();
  for (int i = 0; i < m; ++i) {
    const TGVXTotal* t = ItemStaff->GetItem(i);
    // The staff member's approaches; one without any shows 0 (and the approach list stays as
    // read, so the front tab drawn again after a target edit shows the same rows).
    const TGVXTotal* ap = ApproachStaff->FindOrAdd(t->ID(), false);
    // CustomerCount holds the number of pieces in the item lists, whereas the approaches have
    // counts of their own, which come from the other list.
    const int apCount = ap ? ap->ItemApCount : 0;
    const Currency apSales = ap ? ap->ItemApSales : Currency();
    s->SetCells(0, i + 1, t->GetCaption());
    s->SetCells(1, i + 1, MrCount(t->CustomerCount));
    s->SetCells(2, i + 1, MrAmount(t->TotalSales));
    s->SetCells(3, i + 1, MrCount(apCount));
    s->SetCells(4, i + 1, MrAmount(apSales));
    sum->CustomerCount += t->CustomerCount;
    sum->TotalSales += t->TotalSales;
    // Adds the approaches of the staff listed here. Someone with approaches but no entry in
    // ItemStaff has no row, so these totals can differ from those on the front tab.
    sum->ItemApCount += apCount;
    sum->ItemApSales += apSales;
  }
  s->SetCells(0, m + 1, QStringLiteral("合計"));
  s->SetCells(1, m + 1, MrCount(sum->CustomerCount));
  s->SetCells(2, m + 1, MrAmount(sum->TotalSales));
  s->SetCells(3, m + 1, MrCount(sum->ItemApCount));
  s->SetCells(4, m + 1, MrAmount(sum->ItemApSales));
  s->InvalidateGrid();
}

// ---- 教育班 -------------------------------------------------------------------------------------

void TFormMonthlyReportForGVX::TechRateCellLook(int col, int row, TColor& back, int& align) const {
  // Here the header row is tested before the label column, so the top left cell looks like the
  // header, unlike in the summary grid.
  if (row == 0) {
    back = clGridHeaderLight;
    align = 1;
  } else if (col == 0) {
    // An object in column 0 marks an item row and gives it the normal label colour; a row without
    // one is the 総客 row and turns green. ShowEducation and AddTechCategoryRow therefore have to
    // attach an object to each item row, even one without figures.
    back = GridTechRate->Objects(0, row) ? clGridRowLabel : clGridFixedGreen;
    align = 0;
  } else {
    back = clWhite;
    align = 2;
  }
}

void TFormMonthlyReportForGVX::ShowEducation() {
  const TGVXTargetOfEducation* target = MonthTarget->Education();
  const TGVXEnv& env = Environment->GVX;

  TStringGrid* r = GridReturnRate;
  MrPrepare(r, 3, 5, {u"", u"目標", u"実績"});
  r->SetColWidths(0, 120);
  const struct {
    const char16_t* Caption;
    double Target;
  } rows[] = {{u"新規再来率", target->NewReturnRate},
              {u"再来固定率", target->RetReturnRate},
              {u"固定再来率", target->FixReturnRate},
              {u"総再来率", target->AllReturnRate}};
  // Table entry i goes to row i + 1, and this order is fixed: the query loop below uses the
  // customer type ID directly as the row number.
  for (int i = 0; i < 4; ++i) {
    r->SetCells(0, i + 1, QString::fromUtf16(rows[i].Caption));
    r->SetCells(1, i + 1, MrRate(rows[i].Target));
  }
  // The month [GVX] ReturnMonths before the report month, over every shop of the folder.
  const TDateTime month = IncMonth(StartOfTheMonth(EndDate), -env.ReturnMonths);
  {
    TQuery& q = GetDModuleReturnRate()->GetReturnRateByCustomerType(static_cast<uint16_t>(YearOf(month)),
                                                                    static_cast<uint16_t>(MonthOf(month)),
                                                                    env.ReturnRateSpan, 0, 0);
    // The query belongs to the data module and is only borrowed here. The closer is declared
    // before Open, so the query is closed at the end of the block and also when reading throws.
    TDataSetCloser closer(q);
    q.Open();
    long long customers = 0, returns = 0;
    for (; !q.Eof(); q.Next()) {
      const int type = q.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger();
      // Rows without a valid customer type count neither in a line of their own nor in the overall
      // rate.
      if (type <= 0) continue;
      const int count = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
      const int back = q.FieldByName(QStringLiteral("ReturnCount")).AsInteger();
      // Types 1 to 3 have a row each; a higher type adds only to the overall rate. A type missing
      // from the result leaves its actual cell empty.
      if (type <= 3) r->SetCells(2, type, MrShare(back, count));
      customers += count;
      returns += back;
    }
    // The overall rate comes from the summed counts, not from the mean of the rates: 10 of 20 and
    // 30 of 80 make 40 of 100, so 40.0%, where the mean of 50.0% and 37.5% would be 43.75%.
    r->SetCells(2, 4, MrShare(returns, customers));
  }
  r->InvalidateGrid();

  // The month's customers and technique sales are the bases of the two share columns. The rows
  // overlap, so their shares need not add up to 100%.
  const long double customers = ActualScore->Items()->GetValue(QStringLiteral("総客数"), false, 0);
  const long double techSales = ActualScore->Items()->GetValue(QStringLiteral("技術売上"), false, 0);
  TStringGrid* t = GridTechRate;
  // The grid needs n + 4 rows: the header, n technique types, the 総客 row and the two category
  // rows, which are written at n + 2 and n + 3.
  const int n = TechTypes->Count();
  MrPrepare(t, 5, n + 4, {u"", u"人数", u"売上", u"人数比率", u"売上比率"});
  t->SetColWidths(0, 120);
  for (int i = 0; i < n; ++i) {
    TGVXTotal* total = TechTypes->GetItem(i);
    t->SetCells(0, i + 1, total->GetCaption());
    // Marks the row as an item row for TechRateCellLook; the pointer belongs to TechTypes.
    t->SetObjects(0, i + 1, total);
    t->SetCells(1, i + 1, MrCount(total->CustomerCount));
    t->SetCells(2, i + 1, MrAmount(total->TechSales));
    t->SetCells(3, i + 1, MrShare(total->CustomerCount, customers));
    t->SetCells(4, i + 1, MrShare(total->TechSales.ToExtended(), techSales));
  }
  // Shows the two bases themselves. No object is set, and that is what gives this row its total
  // colour.
  t->SetCells(0, n + 1, QStringLiteral("総客"));
  t->SetCells(1, n + 1, MrCount(customers));
  t->SetCells(2, n + 1, MrCount(techSales));
  // The two categories come from the settings by ID; the text passed here is used when the month
  // has no entry for that ID.
  AddTechCategoryRow(n + 2, env.TechCategoryOfTreatment, QStringLiteral("トリートメント"));
  AddTechCategoryRow(n + 3, env.TechCategoryOfStraight, QStringLiteral("縮毛矯正"));
  t->InvalidateGrid();
}

void TFormMonthlyReportForGVX::AddTechCategoryRow(int row, int categoryID, const QString& missingCaption) {
  TStringGrid* t = GridTechRate;
  // Looks up without adding, so a missing category does not leave an empty record in
  // TechCategories.
  TGVXTotal* total = TechCategories->FindOrAdd(categoryID, false);
  if (!total) {
    t->SetCells(0, row, missingCaption + QStringLiteral("※"));
    // The marker is a file-level variable, so its address stays valid for as long as the grid
    // holds it. Only its being non-null matters; the figure cells of the row stay blank.
    t->SetObjects(0, row, &gTechCategoryMarker);
    return;
  }
  const long double customers = ActualScore->Items()->GetValue(QStringLiteral("総客数"), false, 0);
  const long double techSales = ActualScore->Items()->GetValue(QStringLiteral("技術売上"), false, 0);
  // The mark refers to the note under the grid, which says that these rows overlap with other
  // technique categories.
  t->SetCells(0, row, total->GetCaption() + QStringLiteral("※"));
  t->SetObjects(0, row, total);
  t->SetCells(1, row, MrCount(total->CustomerCount));
  t->SetCells(2, row, MrAmount(total->TechSales));
  t->SetCells(3, row, MrShare(total->CustomerCount, customers));
  t->SetCells(4, row, MrShare(total->TechSales.ToExtended(), techSales));
}

// ---- the target --------------------------------------------------------------------------------

void TFormMonthlyReportForGVX::ButtonTargetClick() {
  TGVXTargetEditor* editor = GetGVXTargetEditor();
  // Cancelling the editor ends here, before the held target or the stored one has changed.
  if (!editor->Execute(MonthTarget.get())) return;
  // The entered values become the page's target before they are saved, which is why giving up
  // below has to read the stored target back.
  MonthTarget->Assign(editor->Target.get());
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  // Repeats until the target is stored or the user gives up. Year, month and shop are the same in
  // each try, and the entered values stay in MonthTarget between them.
  for (;;) {
    bool saved = false;
    try {
      saved = GetDModuleGVX()->SaveTarget(year, month, StartShopID, MonthTarget.get());
    } catch (const std::exception& e) {
      // An exception is logged and then treated like a result of false: saved is still false, so
      // the user gets the same choice to retry.
      AddErrorLogLine(QStringLiteral(" [TFormMonthlyReportForGVX.ButtonTargetClick] ") + ErrorLogText(e));
    }
    if (saved) break;
    if (!WarningRetryCancel(QStringLiteral("「") + MonthTarget->Caption + QStringLiteral("」を保存できませんでした。\r\n") +
                            QStringLiteral("他のパソコンで目標を保存している途中の可能性があります。\r\n") +
                            QStringLiteral("再試行を押すともう一度保存します。キャンセルを押すと入力した内容は保存されません。"))) {
      // Given up: the page shows the stored target, not the one that was not saved.
      try {
        GetDModuleGVX()->LoadTarget(year, month, StartShopID, MonthTarget.get());
      } catch (const std::exception& e) {
        AddErrorLogLine(QStringLiteral(" [TFormMonthlyReportForGVX.ButtonTargetClick] ") + ErrorLogText(e));
        // If even the stored target cannot be read, empty targets are shown, so values that were
        // not saved never look like stored ones.
        MonthTarget->Clear();
      }
      break;
    }
  }
  // Redraws from the lists already read, after a successful save and after giving up alike. Only
  // the target can have changed, but ShowEducation also runs its return rate query again.
  ShowGeneral();
  ShowGathering();
  ShowFront();
  ShowMaterial();
  ShowEducation();
}

// ---- the other pages ---------------------------------------------------------------------------

void TFormMonthlyReportForGVX::ButtonByReasonClick(QObject* Sender) {
  // The cast gives null for a sender that is not a tool button, and the click then does nothing.
  // The hook is checked again at the moment of the click, because calling an empty function object
  // would throw.
  const auto* button = qobject_cast<TXvButton*>(Sender);
  if (const auto& show = GVXPageHooks().ShowTransitionOfCustomer; show && button) show(this, button->Tag);
}

void TFormMonthlyReportForGVX::ButtonReturnRateClick() {
  // Without a registered page the click has no effect.
  if (const auto& show = GVXPageHooks().ShowReturnRate) show(this);
}

// ---- print -------------------------------------------------------------------------------------

QList<QPair<QString, TStringGrid*>> TFormMonthlyReportForGVX::PrintedGrids(const QWidget* sheet) const {
  using P = QPair<QString, TStringGrid*>;
  // The order of the pairs is the order on paper. The captions are texts of their own, separate
  // from the labels on the sheets, so a changed label has to be changed here as well.
  if (sheet == SheetGathering)
    return {P(QStringLiteral("リーフ配布"), GridLeaf), P(QStringLiteral("新規来店動機"), GridReason),
            P(QStringLiteral("再来・固定来店動機"), GridRetReason)};
  if (sheet == SheetFront) return {P(QStringLiteral("紹介客数"), GridIntroduce), P(QStringLiteral("アプローチ"), GridFrontAp)};
  if (sheet == SheetMaterial)
    return {P(QStringLiteral("店販個数と売上"), GridItem), P(QStringLiteral("目標と売上"), GridItem2),
            P(QStringLiteral("スタッフ別"), GridItemStaff)};
  if (sheet == SheetEducation)
    return {P(QStringLiteral("顧客再来率"), GridReturnRate), P(QStringLiteral("技術構成比"), GridTechRate)};
  // An unknown sheet gives no grids, so PrintReport prints the summary alone.
  return {};
}

void TFormMonthlyReportForGVX::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  // Param may be null: the page's own orientation is then used, and the report goes to the printer
  // without a preview.
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  printer.Title = Title();
  // The summary is added first and without a caption, so it heads the report whichever tab is
  // open.
  printer.AddGrid(QString(), GridGeneral, [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
    canvas.setPen(Qt::black);
    TColor back = clWhite;
    int align = 2;
    GeneralCellLook(col, row, back, align);
    MrPrintStyle(back, align, param);
  });
  for (const auto& [caption, grid] : PrintedGrids(PageMain->currentWidget())) {
    // This grid cannot use the common table style, since its label colours depend on the row
    // objects; the others take the print form of the style used by MrGrid.
    if (grid == GridTechRate)
      printer.AddGrid(caption, grid, [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
        canvas.setPen(Qt::black);
        TColor back = clWhite;
        int align = 2;
        TechRateCellLook(col, row, back, align);
        MrPrintStyle(back, align, param);
      });
    else
      printer.AddGrid(caption, grid, [](TStringGrid* g, QPainter& canvas, int col, int row, TCellParam& param) {
        canvas.setPen(Qt::black);
        StyleGVXTablePrintCell(g, col, row, param);
      });
  }
  // Called after the last grid has been added, so that the sizing covers all of them.
  printer.AutoSize();
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

TFormMonthlyReportForGVX* GetFormMonthlyReportForGVX() {
  QPointer<TFormMonthlyReportForGVX>& page = MonthlyReportPageInstance();
  // Builds the page on the first call, and again after an earlier one was destroyed; otherwise the
  // existing page is returned with its month and figures. The caller gets a plain pointer and does
  // not own the page.
  if (!page) page = CreateChildPage<TFormMonthlyReportForGVX>();
  return page;
}
