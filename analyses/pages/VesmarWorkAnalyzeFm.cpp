/*
 * Shows the work done by each staff member of the chosen shop and period on three tabs: by work
 * within a visit type, by work group, and as a share of the slips' technique sales. LoadData sets
 * the order the rest relies on: options stored, staff rows gathered, the value table built over
 * them and loaded, then the grids filled. FStaffRows gives the first two grids their rows and the
 * third its lookup by ID; FValueTable refers to those rows and is dropped before they change. A
 * visit-type tab refills one grid from memory, a sales basis or sort reads the sales again, and a
 * new quantity goes through TermChanged.
 */
#include "analyses/pages/VesmarWorkAnalyzeFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

// The value columns' default widths by quantity (points, amount, minutes).
constexpr int kWorkColWidths[] = {40, 64, 48};
// Indexed like kWorkColWidths by the quantity, capped at 2 where it is read; a new quantity needs
// a width in both tables.
constexpr int kGroupColWidths[] = {64, 100, 72};

// FillWorkGrid joins a work's caption and its group's with this, FitWorkColumns splits by it and
// the print cuts at its carriage return, so the three have to change together.
const QString kLineBreak = QStringLiteral("\r\n");

// Each column widened (never narrowed) to the widest line of its texts with a blank each
// side, so that no caption or figure is cut; row 0 high enough for its lines.
void FitWorkColumns(TStringGrid* grid) {
  const QFontMetrics metrics(grid->font());
  int lines = 1;
  for (int c = 0; c < grid->ColCount(); ++c) {
    // The present width is the lower bound, so the caller resets the columns to their defaults
    // first; otherwise the widths of an earlier, wider load would stay.
    int width = grid->ColWidths(c);
    for (int r = 0; r < grid->RowCount(); ++r) {
      const QStringList parts = grid->Cells(c, r).split(kLineBreak);
      if (r == 0) lines = std::max(lines, static_cast<int>(parts.size()));
      for (const QString& part : parts)
        if (!part.isEmpty()) width = std::max(width, metrics.horizontalAdvance(part + QStringLiteral("  ")) + 4);
    }
    grid->SetColWidths(c, width);
  }
  // With a line spacing of 15, a two-line caption gives 2 * 15 + 6 = 36, while a single line gives
  // 21 and is raised to 24.
  grid->SetRowHeights(0, std::max(24, lines * metrics.lineSpacing() + 6));
}

// The tab data is the plain pointer InitControls stored there, so the tabs have to be rebuilt when
// the visit types are. Without tabs the index is -1 and the result null.
TVisitType* WorkTabVisitType(const QTabBar* tabs) {
  const int index = tabs->currentIndex();
  return index >= 0 ? static_cast<TVisitType*>(tabs->tabData(index).value<void*>()) : nullptr;
}

}  // namespace

// The kinds are the indexes of ComboParam: one decimal, a whole number with thousands separators,
// and hours with minutes. Any other kind gives an empty text.
QString FormatWorkValue(int kind, double value) {
  switch (kind) {
    case 0: return FormatFloat(QStringLiteral("0.0"), value);
    case 1: return FormatFloat(QStringLiteral(",0"), value);
    case 2: {
      // The sign is taken off before the split, since / and % would each carry it into their own
      // part. 135.5 becomes 136 and reads 02:16, 134.5 becomes 134 and reads 02:14, -90 reads
      // -01:30, and 6000 simply widens to 100:00.
      const auto minutes = static_cast<long long>(std::nearbyint(value));  // halves to even
      const long long whole = minutes < 0 ? -minutes : minutes;
      return (minutes < 0 ? QStringLiteral("-") : QString()) +
             QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
    }
    default: return QString();
  }
}

// Builds the widgets and their connections but loads nothing: the saved options arrive in
// FormCreate, the tabs and the quantities in InitControls. The grid sizes set here are
// placeholders until the first fill.
TFormWorkAnalyze::TFormWorkAnalyze(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FStaffRows(std::make_unique<TStaffList>(false)) {
  setObjectName(QStringLiteral("FormWorkAnalyze"));
  SetCaption(QStringLiteral("作業量集計"));
  PanelParam = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelParam", "LabelParam", QStringLiteral("集計項目"),
                                   "ComboParam", 100, LabelParam, ComboParam);
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(1, PanelParam);
  // activated reports a user's choice and not setCurrentIndex, so setting the combo from code
  // starts no load.
  connect(ComboParam, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboParamChange(); });

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));

  SheetWork = new QWidget;
  SheetWork->setObjectName(QStringLiteral("SheetWork"));
  auto* work = new QVBoxLayout(SheetWork);
  TabsWork = new QTabBar(SheetWork);
  TabsWork->setObjectName(QStringLiteral("TabsWork"));
  TabsWork->setExpanding(false);
  work->addWidget(TabsWork);
  GridWork = MakeAnalyzeGrid(SheetWork, "GridWork", false);
  work->addWidget(GridWork, 1);
  LabelNoWork = MakeAnalyzeLabel(SheetWork, "LabelNoWork", QStringLiteral("作業は登録されていません"));
  LabelNoWork->setAlignment(Qt::AlignCenter);
  LabelNoWork->hide();
  // The label shares the grid's place in the layout; FillWorkGrid shows one of the two and hides
  // the other.
  work->addWidget(LabelNoWork, 1);
  PageMain->addTab(SheetWork, QStringLiteral("作業量集計"));
  connect(TabsWork, &QTabBar::currentChanged, this, [this](int) { TabsWorkChange(); });

  SheetGroup = new QWidget;
  SheetGroup->setObjectName(QStringLiteral("SheetGroup"));
  auto* group = new QVBoxLayout(SheetGroup);
  GridGroup = MakeAnalyzeGrid(SheetGroup, "GridGroup", false);
  group->addWidget(GridGroup, 1);
  LabelNoGroup = MakeAnalyzeLabel(SheetGroup, "LabelNoGroup", QStringLiteral("作業量グループは登録されていません"));
  LabelNoGroup->setAlignment(Qt::AlignCenter);
  LabelNoGroup->hide();
  group->addWidget(LabelNoGroup, 1);
  PageMain->addTab(SheetGroup, QStringLiteral("作業量グループ別集計"));

  SheetWorkSales = new QWidget;
  SheetWorkSales->setObjectName(QStringLiteral("SheetWorkSales"));
  auto* sales = new QVBoxLayout(SheetWorkSales);
  PanelWorkSalesTool = new QWidget(SheetWorkSales);
  PanelWorkSalesTool->setObjectName(QStringLiteral("PanelWorkSalesTool"));
  auto* tool = new QHBoxLayout(PanelWorkSalesTool);
  tool->setContentsMargins(0, 0, 0, 0);
  CBoxRefMaster = new QCheckBox(QStringLiteral("マスターを参照する"), PanelWorkSalesTool);
  CBoxRefMaster->setObjectName(QStringLiteral("CBoxRefMaster"));
  RadioRefWorkPoint = new QRadioButton(QStringLiteral("作業ポイントから計算"), PanelWorkSalesTool);
  RadioRefWorkPoint->setObjectName(QStringLiteral("RadioRefWorkPoint"));
  RadioRefWorkSales = new QRadioButton(QStringLiteral("作業金額から計算"), PanelWorkSalesTool);
  RadioRefWorkSales->setObjectName(QStringLiteral("RadioRefWorkSales"));
  tool->addWidget(CBoxRefMaster);
  tool->addWidget(RadioRefWorkPoint);
  tool->addWidget(RadioRefWorkSales);
  tool->addStretch();
  sales->addWidget(PanelWorkSalesTool);
  GridWorkSales = MakeAnalyzeGrid(SheetWorkSales, "GridWorkSales", false);
  sales->addWidget(GridWorkSales, 1);
  PageMain->addTab(SheetWorkSales, QStringLiteral("作業比率売上"));
  // The three controls share one handler because it reads all their states anew. clicked stays
  // silent on setChecked, so restoring the options does not run it.
  connect(CBoxRefMaster, &QCheckBox::clicked, this, [this] { RadioRefWorkPointClick(); });
  connect(RadioRefWorkPoint, &QRadioButton::clicked, this, [this] { RadioRefWorkPointClick(); });
  connect(RadioRefWorkSales, &QRadioButton::clicked, this, [this] { RadioRefWorkPointClick(); });

  for (TStringGrid* g : {GridWork, GridGroup}) {
    g->OnDrawCell = [this, g](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      PaintWorkCell(g, canvas, col, row, rect);
    };
    g->SetColCount(3);
    g->SetRowCount(2);
    g->SetFixedCols(2);
    g->SetFixedRows(1);
  }
  GridWorkSales->SetColCount(2);
  GridWorkSales->SetRowCount(2);
  GridWorkSales->SetDefaultColWidth(120);
  GridWorkSales->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    const TAnalyzeCellStyle s = WorkSalesCellStyle(col, row, true);
    // The sorted heading has a navy background from WorkSalesCellStyle, so its text turns white to
    // stay legible.
    const bool navy = row == 0 && col == SortColumn;
    PaintAnalyzeCell(canvas, rect, GridWorkSales->Cells(col, row), s.Color, s.Align, false, navy ? clWhite : clBlack);
  };
  GridWorkSales->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridWorkSalesMouseDown(x, y);
  };
  // Without tracking, Qt reports mouse moves just while a button is held, and the hand cursor over
  // the headings would not appear on a plain hover.
  GridWorkSales->viewport()->setMouseTracking(true);
  GridWorkSales->viewport()->installEventFilter(this);
  for (TStringGrid* g : {GridWork, GridGroup, GridWorkSales}) g->OnTopLeftChanged = [g](QObject*) { g->InvalidateGrid(); };

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PageMain, 1);
}

TFormWorkAnalyze::~TFormWorkAnalyze() {
  // Makes LoadData return at once should anything during the teardown still call it.
  FDestroying = true;
  // The value table refers to the staff rows: it goes first.
  FValueTable.reset();
}

TFormWorkAnalyze* GetFormWorkAnalyze() {
  // The QPointer turns null when the page is destroyed, so the next call creates a new page
  // instead of returning a dangling pointer.
  static QPointer<TFormWorkAnalyze> page;
  if (!page) page = CreateChildPage<TFormWorkAnalyze>();
  return page;
}

// ---- set-up -------------------------------------------------------------------------------

void TFormWorkAnalyze::FormCreate() {
  // The saved options go into the controls before the base class runs, because a load reads them
  // back from the controls through StoreOptions. Set later, they could be overwritten by the
  // controls' initial states.
  if (Environment) {
    const QSignalBlocker a(RadioRefWorkPoint), b(RadioRefWorkSales), c(CBoxRefMaster);
    RadioRefWorkPoint->setChecked(Environment->WorkAnalyze.RateType == 0);
    RadioRefWorkSales->setChecked(Environment->WorkAnalyze.RateType != 0);
    CBoxRefMaster->setChecked(Environment->WorkAnalyze.TotalByMaster);
  }
  TFormCustomTermAnalyze::FormCreate();
}

void TFormWorkAnalyze::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  {
    // Removing and adding tabs moves the current index, and each move would fire currentChanged
    // and fill the grid from a half-built tab row.
    const QSignalBlocker block(TabsWork);
    while (TabsWork->count() > 0) TabsWork->removeTab(0);
    // A disabled visit type gets no tab, so its works have no column in the work grid; the group
    // grid does not look at visit types and still counts them.
    if (VisitTypeList)
      for (TVisitType* type : *VisitTypeList)
        if (type->GetEnabled())
          TabsWork->setTabData(TabsWork->addTab(type->GetCaption()), QVariant::fromValue(static_cast<void*>(type)));
    TabsWork->setCurrentIndex(TabsWork->count() > 0 ? 0 : -1);
  }
  {
    const QSignalBlocker block(ComboParam);
    ComboParam->clear();
    // The item index becomes ParamKind, so this order has to match FormatWorkValue and the two
    // width tables.
    for (int kind = 0; kind < 3; ++kind) ComboParam->addItem(GetWorkUnitName(kind));
    ComboParam->setCurrentIndex(0);
  }
  // Assigned directly, since SetParamKind would call TermChanged in the middle of the set-up.
  ParamKind = 0;
  FormUtility()->AttachHandCursor(GridWork);
  FormUtility()->AttachHandCursor(GridGroup);
  {
    const QSignalBlocker block(PageMain);
    PageMain->setCurrentWidget(SheetWork);
  }
  PanelWorkSalesTool->hide();
  SortColumn = 0;
}

// ---- loads ------------------------------------------------------------------------------

void TFormWorkAnalyze::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) RunLoadData();
}

void TFormWorkAnalyze::SetParamKind(uint8_t kind) {
  // activated also fires when the entry already shown is picked again; this keeps that from
  // causing a reload.
  if (kind == ParamKind) return;
  ParamKind = kind;
  TermChanged();
}

// Carries the controls' states into Environment and the saved settings. WorkSalesColumn reads
// Environment and not the controls, so this has to run before LoadWorkSales, as it does in
// LoadData and in the click handler.
void TFormWorkAnalyze::StoreOptions() {
  const bool byMaster = CBoxRefMaster->isChecked();
  const int rateType = RadioRefWorkPoint->isChecked() ? 0 : 1;
  if (Environment) Environment->WorkAnalyze = TWorkAnalyzeEnv{byMaster, rateType};
  SaveWorkAnalyzeEnv(byMaster, rateType);
}

void TFormWorkAnalyze::LoadStaffRows() {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  FStaffRows->Clear();
  // The shop's own staff come first, or the full list when no shop is chosen. The query below then
  // names whoever has a work line in the period, including people outside that list.
  if (const TStaffList* staff = Shop ? Shop->StaffList() : AllStaffList) FStaffRows->AddRefsFrom(staff);
  // The shop is not among the arguments of AddStaffFromQuery, though its statement is bounded by
  // shop, so the module is given it first.
  dm->SetShop(Shop);
  dm->AddStaffFromQuery(FStaffRows.get(),
                        QStringLiteral("SELECT W.StaffID FROM \"Slip_W.db\" W WHERE W.ShopID BETWEEN :STARTSHOPID AND "
                                       ":ENDSHOPID AND W.\"Date\" BETWEEN :START AND :END"),
                        StartDate, EndDate);
  // Sorted once both sources are in; this is the row order of the work and group grids.
  FStaffRows->SortByID();
}

void TFormWorkAnalyze::LoadData() {
  if (FDestroying) return;
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  StoreOptions();
  FValueTable.reset();
  LoadStaffRows();
  FValueTable = std::make_unique<TValueTable>(FStaffRows.get(), WorkList);
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(Shop);
  // The table holds one quantity at a time, chosen here by ParamKind, which is why another
  // quantity needs a new load and not just another format.
  dm->LoadStaffWork(FValueTable.get(), ParamKind, StartDate, EndDate);
  FillWorkGrid();
  FillGroupGrid();
  LoadWorkSales();
}

// Runs after a load and on each change of tab, and so takes its figures from FValueTable without a
// query. The null checks cover a tab change before the first load.
void TFormWorkAnalyze::FillWorkGrid() {
  TStringGrid* g = GridWork;
  const TVisitType* visitType = WorkTabVisitType(TabsWork);
  ClearAnalyzeGrid(g);
  QList<TVesmarWork*> works;
  if (visitType && WorkList)
    for (TVesmarWork* w : *WorkList)
      if (w->VisitType && w->VisitType->ID() == visitType->ID()) works << w;
  const bool any = !works.isEmpty();
  // Two fixed columns, name and total, precede the works: five works make seven columns. Without
  // works a third, empty column remains in the hidden grid, so that one column follows the fixed
  // ones.
  g->SetColCount(any ? 2 + static_cast<int>(works.size()) : 3);
  g->setVisible(any);
  LabelNoWork->setVisible(!any);
  g->SetFixedCols(2);
  // At least one row stays below the heading even when there are no staff.
  g->SetRowCount(std::max(2, 1 + (FStaffRows ? FStaffRows->Count() : 0)));
  g->SetFixedRows(1);
  for (int k = 0; k < works.size(); ++k) {
    QString caption = works[k]->GetCaption();
    // The group's caption becomes a second line in the heading; a work in no group keeps a single
    // line.
    if (const TVesmarWorkGroup* group = WorkGroupList ? WorkGroupList->FindGroupOfWork(works[k]->ID()) : nullptr)
      caption += kLineBreak + group->GetCaption();
    g->SetCells(2 + k, 0, caption);
    g->SetObjects(2 + k, 0, works[k]);
  }
  g->SetCells(1, 0, QStringLiteral("合計"));
  for (int i = 0; FStaffRows && i < FStaffRows->Count(); ++i) {
    TStaff* staff = FStaffRows->GetItem(i);
    const int row = 1 + i;
    g->SetCells(0, row, staff->GetFullName());
    g->SetObjects(0, row, staff);
    double sum = 0;
    for (int k = 0; k < works.size(); ++k) {
      const TValueTableElement* cell = FValueTable ? FValueTable->GetCell(staff, works[k]) : nullptr;
      // Every pair has an element; one the load left at 0 holds no work of the member.
      if (!cell || cell->Value == 0) continue;
      g->SetCells(2 + k, row, FormatWorkValue(ParamKind, cell->Value));
      // The unrounded values are added, so the total can differ from the sum of the texts: two
      // works of 30.4 minutes each read 00:30, their total of 60.8 reads 01:01.
      sum += cell->Value;
    }
    // The total covers the works of the current tab, not those of other visit types. It is written
    // even at zero, while the works' own cells are then left blank.
    g->SetCells(1, row, FormatWorkValue(ParamKind, sum));
  }
  g->SetDefaultColWidth(kWorkColWidths[std::min<int>(ParamKind, 2)]);
  g->SetColWidths(0, 100);
  g->SetColWidths(1, 64);
  // Back to the default before the fit, which can only widen. PrintReport also derives its
  // narrower widths from this default.
  for (int c = 2; c < g->ColCount(); ++c) g->SetColWidths(c, g->DefaultColWidth());
  FitWorkColumns(g);
  g->InvalidateGrid();
}

void TFormWorkAnalyze::FillGroupGrid() {
  TStringGrid* g = GridGroup;
  ClearAnalyzeGrid(g);
  const int groups = WorkGroupList ? WorkGroupList->Count() : 0;
  g->SetColCount(std::max(3, 2 + groups));
  g->SetFixedCols(2);
  g->SetRowCount(std::max(2, 1 + (FStaffRows ? FStaffRows->Count() : 0)));
  g->SetFixedRows(1);
  for (int k = 0; k < groups; ++k) {
    g->SetCells(2 + k, 0, WorkGroupList->GetItem(k)->GetCaption());
    g->SetObjects(2 + k, 0, WorkGroupList->GetItem(k));
  }
  g->SetCells(1, 0, QStringLiteral("合計"));
  for (int i = 0; FStaffRows && i < FStaffRows->Count(); ++i) {
    TStaff* staff = FStaffRows->GetItem(i);
    g->SetCells(0, 1 + i, staff->GetFullName());
    g->SetObjects(0, 1 + i, staff);
  }
  for (int row = 1; row < g->RowCount(); ++row) {
    const auto* staff = static_cast<const TStaff*>(g->Objects(0, row));
    // The filler row kept for an empty staff list has no staff object and stays blank.
    if (!staff) continue;
    double sum = 0;
    for (int k = 0; k < groups; ++k) {
      double value = 0;
      // A group adds up its works whatever their visit type, so its figure does not depend on the
      // tab chosen in the work sheet.
      for (const TVesmarWork* work : *WorkGroupList->GetItem(k)->Works())
        if (const TValueTableElement* cell = FValueTable ? FValueTable->GetCell(staff, work) : nullptr) value += cell->Value;
      g->SetCells(2 + k, row, FormatWorkValue(ParamKind, value));
      // The total is that of the groups: a work that belongs to none is missing from it, and it
      // need not equal the totals of the work grid. Zeros are written out here, unlike in the work
      // grid.
      sum += value;
    }
    g->SetCells(1, row, FormatWorkValue(ParamKind, sum));
  }
  g->setVisible(groups > 0);
  LabelNoGroup->setVisible(groups == 0);
  g->SetDefaultColWidth(kGroupColWidths[std::min<int>(ParamKind, 2)]);
  g->SetColWidths(0, 100);
  g->SetColWidths(1, 64);
  for (int c = 2; c < g->ColCount(); ++c) g->SetColWidths(c, g->DefaultColWidth());
  FitWorkColumns(g);
  g->InvalidateGrid();
}

// The result is both the name of the result column and the switch for WorkSalesSQL, which looks
// for "Master" in it and "Price" at its end, so a renamed column can change the calculation.
// Without Environment the basis is the master's points.
QString TFormWorkAnalyze::WorkSalesColumn() {
  const bool byMaster = !Environment || Environment->WorkAnalyze.TotalByMaster;
  const bool byPoint = !Environment || Environment->WorkAnalyze.RateType == 0;
  if (byMaster) return byPoint ? QStringLiteral("WorkSalesByMasterPoint") : QStringLiteral("WorkSalesByMasterPrice");
  return byPoint ? QStringLiteral("WorkSalesBySlipPoint") : QStringLiteral("WorkSalesBySlipPrice");
}

// One statement over the slips' own rows: each work line's share of its slip's technique
// sales, by the one basis the page shows (the line's price or points against the sum of its
// slip's lines, or the master's against the master's sum), summed per staff member. The
// slips with their sums are the rows the work-sales tables hold; the statement reads them as
// a whole first (they are not merged into the lines' join), and joins the master only for a
// master basis.
QString TFormWorkAnalyze::WorkSalesSQL(const QString& column, bool byValue) {
  // WorkSalesByMasterPrice gives the field Price, the sum MasterWorkPrice and the part M.Price;
  // WorkSalesBySlipPoint gives Point, SlipWorkPoint and W.Point.
  const bool master = column.contains(QLatin1String("Master"));
  const QString field = column.endsWith(QLatin1String("Price")) ? QStringLiteral("Price") : QStringLiteral("Point");
  const QString sum = (master ? QStringLiteral("MasterWork") : QStringLiteral("SlipWork")) + field;
  const QString part = (master ? QStringLiteral("M.") : QStringLiteral("W.")) + field;
  // The master is joined outer: a work no longer in the master still shares by its lines.
  const QString work = QStringLiteral(" LEFT OUTER JOIN \"Work.db\" %1 ON (%2.WorkID=%1.WorkID)");
  // The same shop and date bounds are put on the summed lines (X), the slips (R) and the shared
  // lines (W). They have to stay alike, or a line could be set against a sum it is not part of.
  const QString lines = QStringLiteral("%1.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND %1.\"Date\" BETWEEN :START AND :END");
  // A slip with technique sales of 10000 and lines of 3000 and 1000 gives 10000 * 3000 / 4000 =
  // 7500 and 2500. The multiplication comes first because in whole numbers 3000 / 4000 would
  // already be 0. LIMIT -1 sets no bound on the rows; it is there to keep the inner select apart
  // from the outer join, so it is not idle.
  return QStringLiteral(
             "SELECT W.StaffID, SUM(S.TechSalesWithoutTax*%1/S.%2) AS %3\r\n"
             "FROM \"Slip_W.db\" W INNER JOIN (SELECT R.ShopID, R.SlipID, R.TechSalesWithoutTax, A.%2 FROM \"Slip_R.db\" R "
             "LEFT OUTER JOIN (SELECT X.ShopID, X.SlipID, SUM(%4) AS %2 FROM \"Slip_W.db\" X%5 WHERE %6 GROUP BY X.ShopID, "
             "X.SlipID) A ON (R.ShopID=A.ShopID AND R.SlipID=A.SlipID) WHERE %7 LIMIT -1) S ON (W.ShopID=S.ShopID AND "
             "W.SlipID=S.SlipID)%8\r\n"
             "WHERE %9\r\n"
             "GROUP BY W.StaffID\r\n")
             .arg(part, sum, column, (master ? QStringLiteral("XM.") : QStringLiteral("X.")) + field,
                  master ? work.arg(QStringLiteral("XM"), QStringLiteral("X")) : QString(), lines.arg(QStringLiteral("X")),
                  lines.arg(QStringLiteral("R")), master ? work.arg(QStringLiteral("M"), QStringLiteral("W")) : QString(),
                  lines.arg(QStringLiteral("W"))) +
         (byValue ? QStringLiteral("ORDER BY ") + column + QStringLiteral(" DESC") : QStringLiteral("ORDER BY W.StaffID"));
}

// Called by LoadData and again for each change of basis or sort. It looks staff up in FStaffRows,
// so it relies on the rows of the last load.
void TFormWorkAnalyze::LoadWorkSales() {
  TStringGrid* g = GridWorkSales;
  ClearAnalyzeGrid(g);
  g->SetCells(0, 0, QStringLiteral("スタッフ名"));
  g->SetCells(1, 0, QStringLiteral("作業比率売上"));
  const QString column = WorkSalesColumn();
  int row = 1;
  {
    TQuery& q = GetDModuleAnalyze()->QueryWorkSales;
    TDataSetCloser closer(q);
    q.Close();
    // Sorting is left to the statement: column 1 orders by sales, highest first, while 0 and -1
    // both order by staff ID.
    q.SetSQLText(WorkSalesSQL(column, SortColumn == 1));
    q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
    q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(StartDate);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndDate);
    q.Open();
    const TField& staffID = q.FieldByName(QStringLiteral("StaffID"));
    const TField& value = q.FieldByName(column);
    for (; !q.Eof(); q.Next()) {
      TStaff* staff = staffID.IsNull() ? nullptr : FStaffRows->FindByID(staffID.AsInteger());
      // Lines without a staff member, or with one not among the rows, are left out, and so are
      // missing from the total too.
      if (!staff) continue;
      if (g->RowCount() <= row) g->SetRowCount(row + 1);
      g->SetCells(0, row, staff->GetFullName());
      g->SetObjects(0, row, staff);
      g->SetCells(1, row, FormatFloat(QStringLiteral(",0"), value.AsCurrency().ToExtended()));
      ++row;
    }
  }
  // Cuts off rows left from a longer load: after ten staff the grid has 12 rows with heading and
  // total, and four staff now bring it to 5 before the new total makes 6. An empty result keeps
  // one blank row between heading and total.
  g->SetRowCount(std::max(2, row));
  g->SetColCount(2);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetDefaultColWidth(120);
  for (int c = 0; c < 2; ++c) g->SetColWidths(c, 120);
  // The totals row: the sum of the figures shown above it.
  const int total = g->RowCount();
  g->SetRowCount(total + 1);
  g->SetCells(0, total, QStringLiteral("合計"));
  for (int c = 1; c < g->ColCount(); ++c) {
    long long sum = 0;
    // Added from the rounded texts, so that the column adds up as shown: two shares of 100.4 read
    // 100 each and total 200, not 201.
    for (int r = 1; r < total; ++r) sum += StrToIntLoose(g->Cells(c, r));
    g->SetCells(c, total, FormatFloat(QStringLiteral(",0"), static_cast<double>(sum)));
  }
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
}

// ---- handlers ---------------------------------------------------------------------------

void TFormWorkAnalyze::ComboParamChange() {
  const int index = ComboParam->currentIndex();
  if (index >= 0) SetParamKind(static_cast<uint8_t>(index));
}

void TFormWorkAnalyze::TabsWorkChange() { FillWorkGrid(); }

void TFormWorkAnalyze::RadioRefWorkPointClick() {
  if (Creating()) return;
  StoreOptions();
  LoadWorkSales();
}

void TFormWorkAnalyze::GridWorkSalesMouseDown(int x, int y) {
  TStringGrid* g = GridWorkSales;
  int col = -1, row = -1;
  const bool inside = g->MouseToCell(x, y, col, row);
  // A heading click sorts by that column, and a click outside the cells sets -1, which marks no
  // heading and returns to the order by staff ID. Either way the rows are read again.
  if (!inside || row == 0) {
    SortColumn = inside ? col : -1;
    LoadWorkSales();
  } else if (row >= g->FixedRows() && row < g->RowCount()) {
    g->SetRow(row);
    g->InvalidateGrid();
  }
}

void TFormWorkAnalyze::GridWorkSalesMouseMove(int x, int y) {
  int col = -1, row = -1;
  if (GridWorkSales->MouseToCell(x, y, col, row) && row == 0)
    GridWorkSales->viewport()->setCursor(Qt::PointingHandCursor);
  else
    GridWorkSales->viewport()->unsetCursor();
}

bool TFormWorkAnalyze::eventFilter(QObject* watched, QEvent* event) {
  // In a scroll area the mouse moves arrive at the viewport and not at the grid, hence the filter
  // there. The event is just observed and still goes on to the base class.
  if (event->type() == QEvent::MouseMove && watched == GridWorkSales->viewport()) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    GridWorkSalesMouseMove(p.x(), p.y());
  }
  return TFormCustomTermAnalyze::eventFilter(watched, event);
}

// Print and export both ask here, so they put out the tab on show.
TStringGrid* TFormWorkAnalyze::ActiveGrid() const {
  if (PageMain->currentWidget() == SheetWork) return GridWork;
  if (PageMain->currentWidget() == SheetWorkSales) return GridWorkSales;
  return GridGroup;
}

// ---- painting, print and export ------------------------------------------------------------

TAnalyzeCellStyle TFormWorkAnalyze::WorkCellStyle(const TStringGrid* grid, int col, int row, bool screen) const {
  if (row == 0) return {screen && col == grid->Col() ? clGridFixed : clGridHeader, 1};
  if (col == 0) return {screen && row == grid->Row() ? clGridHighlight : clGridRowLabel, 0};
  if (!screen) return {clWhite, 2};
  if (col == grid->Col() && row == grid->Row()) return {clGridCurrentRow, 2};
  if (col == grid->Col()) return {clGridFixed, 2};
  if (row == grid->Row()) return {clGridHighlight, 2};
  return {clWhite, 2};
}

TAnalyzeCellStyle TFormWorkAnalyze::WorkSalesCellStyle(int col, int row, bool screen) const {
  // A SortColumn of -1 matches no heading, so none is marked, and on paper the mark is left out
  // altogether.
  if (row == 0) return {screen && col == SortColumn ? clNavy : clGridHeader, 1};
  const bool current = screen && row == GridWorkSales->Row();
  if (col == 0) return {current ? clGridHighlight : clGridRowLabel, 0};
  return {current ? clGridCurrentRow : clWhite, 2};
}

void TFormWorkAnalyze::PaintWorkCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const TAnalyzeCellStyle s = WorkCellStyle(grid, col, row, true);
  // Drawn by hand because the corner cell holds no text of its own and PaintAnalyzeCell takes a
  // single one.
  if (col == 0 && row == 0) {
    // The corner: "スタッフ名" on the bottom line at the left, "作業" on the top line at the
    // right, a diagonal between them.
    canvas.save();
    canvas.fillRect(rect, ToQColor(s.Color));
    canvas.setPen(Qt::black);
    const QFontMetrics metrics(canvas.font());
    const QRect inner = rect.adjusted(2, 1, -2, -1);
    canvas.drawText(QRect(inner.left(), inner.bottom() - metrics.height(), inner.width(), metrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("スタッフ名"));
    canvas.drawText(QRect(inner.left(), inner.top(), inner.width(), metrics.height()),
                    Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("作業"));
    canvas.drawLine(rect.topLeft(), rect.bottomRight());
    canvas.restore();
    return;
  }
  PaintAnalyzeCell(canvas, rect, grid->Cells(col, row), s.Color, s.Align, false, clBlack, row == 0);
}

void TFormWorkAnalyze::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTermAnalyze::PrintReport(Sender, Param);
  const QString title = PageMain->tabText(PageMain->currentIndex()) + u' ' + Title().trimmed();
  TStringGrid* grid = ActiveGrid();
  // On paper the work columns are two thirds of their default width (never narrower than
  // their printed texts), put back afterwards.
  QList<int> widths;
  for (int c = 0; c < GridWork->ColCount(); ++c) widths << GridWork->ColWidths(c);
  // Default widths of 40, 64 and 48 come to 27, 43 and 32.
  const int narrow = static_cast<int>(std::nearbyint(GridWork->DefaultColWidth() / 3.0 * 2.0));
  const QFontMetrics metrics(GridWork->font());
  for (int c = 2; c < GridWork->ColCount(); ++c) {
    int need = narrow;
    for (int r = 0; r < GridWork->RowCount(); ++r) {
      // Just the first caption line is measured, since the print drops the group's line below it.
      const QString text = GridWork->Cells(c, r).section(u'\r', 0, 0);
      if (!text.isEmpty()) need = std::max(need, metrics.horizontalAdvance(text + QStringLiteral("  ")) + 4);
    }
    GridWork->SetColWidths(c, need);
  }
  // Restoring in a destructor puts the screen widths back however the function is left, an
  // exception included. It stands before the print call so that its scope covers it.
  struct TRestore {
    TStringGrid* Grid;
    const QList<int>& Widths;
    ~TRestore() {
      for (int c = 0; c < Widths.size() && c < Grid->ColCount(); ++c) Grid->SetColWidths(c, Widths[c]);
    }
  } restore{GridWork, widths};
  // The heading keeps its text up to the carriage return, centred and bold. The other rows take
  // the screen's styles with screen false, so that a selected row does not show on paper.
  PrintGridReport(nullptr, Param, title, grid, [this, grid](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    if (row == 0) {
      cell.Text = cell.Text.section(u'\r', 0, 0);
      cell.Color = clGridHeader;
      cell.HorzAlign = 1;
      cell.Font.setBold(true);
      return;
    }
    StyleAnalyzePrintCell(grid == GridWorkSales ? WorkSalesCellStyle(col, row, false) : WorkCellStyle(grid, col, row, false),
                          cell);
  });
}

QString TFormWorkAnalyze::GetExportFileName() {
  return PageMain->tabText(PageMain->currentIndex()) + u' ' + Title().trimmed() + QStringLiteral(".csv");
}

void TFormWorkAnalyze::ExportCSV(const QString& fileName) { ExportGridFile(ActiveGrid(), fileName); }
