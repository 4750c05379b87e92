/*
 * Shows one month's scores of the salary staff in a sortable grid whose columns the user can
 * choose. LoadData sets the score month in the salary project, has the scores collected into it
 * and calls FillGrid, which rebuilds the grid and the column chooser from the project, the item
 * catalogue and the stored column list. Sorting reorders the project's own staff list and refills,
 * so the order lasts across loads. A change of tax display also just refills, without collecting
 * again. Grid columns and chooser rows share one numbering, on which column fitting and saving
 * both depend.
 */
#include "shopreports/druvan/VesmarAnalyzeForDruvanFm.h"

#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "scores/model/QaScoreClasses.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSet>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDruvanFieldPanelWidth = 160;
// Score items start after ID, name, shop and rank, so catalogue item i of those shown stands in
// column 4 + i.
constexpr int kDruvanFirstScoreCol = 4;
constexpr TColor kDruvanSortHeading = 0x800000;  // navy

// The allowance items of the chain add-on: pay of the staff member, shown only to a PC with
// the salary role.
constexpr const char16_t* kDruvanPayItems[] = {u"基本給",   u"スタイリスト本給",   u"スタイリスト補助給",
                                               u"アシスタント手当", u"店長手当", u"店長手当(複数)",
                                               u"副店長手当", u"幹部手当", u"マネージャ手当"};

// Matches the exact caption, so the table above has to be spelled as the catalogue spells its
// items.
bool DruvanPayItem(const TQaScoreItem* item) {
  for (const char16_t* caption : kDruvanPayItems)
    if (item->Caption == QString::fromUtf16(caption)) return true;
  return false;
}

// Passes the grid viewport's mouse moves to the page (the grid has no move notice of its own).
class TDruvanMoveFilter : public QObject {
 public:
  TDruvanMoveFilter(QObject* parent, std::function<void(int, int)> onMove)
      : QObject(parent), FOnMove(std::move(onMove)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
      FOnMove(p.x(), p.y());
    }
    // The move is only observed: the base result lets the event go on to the grid, which still
    // needs it for its own mouse handling.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int, int)> FOnMove;
};

// The cast is unchecked: the list must hold TSalaryStaff objects and index must lie between 0 and
// Count() - 1.
TSalaryStaff* DruvanStaffAt(const TSalaryStaffList* list, int index) {
  return static_cast<TSalaryStaff*>(list->GetItem(index));
}

}  // namespace

TFormAnalyzeForDruvan1::TFormAnalyzeForDruvan1(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FProject(std::make_unique<TVesmarSalaryProject>()) {
  setObjectName(QStringLiteral("FormAnalyzeForDruvan1"));
  SetCaption(QStringLiteral("スタッフ集計表"));
  auto* body = new QHBoxLayout(ClientArea);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  body->addWidget(PageMain, 1);
  SheetStaffTotal = AddSheetTab(PageMain, "SheetStaffTotal", QStringLiteral("スタッフ集計表"));
  GridScore = MakeSheetGrid(SheetStaffTotal, "GridScore");
  GridScore->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                        goThumbTracking);
  GridScore->viewport()->unsetCursor();
  // Without tracking, Qt reports moves only while a button is held, and the hand cursor over the
  // headings would not appear.
  GridScore->viewport()->setMouseTracking(true);
  // The grid is the filter's parent and deletes it, so the filter needs no member of its own here.
  GridScore->viewport()->installEventFilter(
      new TDruvanMoveFilter(GridScore, [this](int x, int y) { GridScoreMouseMove(x, y); }));
  GridScore->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridScoreDrawCell(canvas, col, row, rect);
  };
  GridScore->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridScoreMouseDown(x, y);
  };
  GridScore->OnTopLeftChanged = [this](QObject*) { GridScore->InvalidateGrid(); };

  PanelField = new QWidget(ClientArea);
  PanelField->setObjectName(QStringLiteral("PanelField"));
  PanelField->setFixedWidth(kDruvanFieldPanelWidth);
  // The chooser starts closed; ButtonSelectFieldsClick opens it.
  PanelField->hide();
  auto* fields = new QVBoxLayout(PanelField);
  fields->setContentsMargins(2, 2, 2, 2);
  Panel2 = new QWidget(PanelField);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* top = new QVBoxLayout(Panel2);
  top->setContentsMargins(0, 0, 0, 0);
  ButtonCloseFields1 = new TXvButton(Panel2);
  ButtonCloseFields1->setObjectName(QStringLiteral("ButtonCloseFields1"));
  ButtonCloseFields1->SetCaption(QStringLiteral("閉じる >>"));
  SetControlHint(ButtonCloseFields1, QStringLiteral("ツールを閉じます"));
  ButtonCloseFields1->setFixedHeight(26);
  ButtonCloseFields1->OnClick = [this](QObject*) { ButtonCloseFields1Click(); };
  top->addWidget(ButtonCloseFields1);
  Label5 = new QLabel(QStringLiteral("表示する項目"), Panel2);
  Label5->setObjectName(QStringLiteral("Label5"));
  top->addWidget(Label5);
  fields->addWidget(Panel2);
  CLBoxField = new QListWidget(PanelField);
  CLBoxField->setObjectName(QStringLiteral("CLBoxField"));
  fields->addWidget(CLBoxField, 1);
  body->addWidget(PanelField);

  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"),
                                             QStringLiteral("表示する項目を選択します"), 100);
  ButtonSelectFields->OnClick = [this](QObject*) { ButtonSelectFieldsClick(); };

  LabelScoreMonth = new QLabel(PanelAnalyzeOption);
  LabelScoreMonth->setObjectName(QStringLiteral("LabelScoreMonth"));
  // insertWidget exists only on box layouts, so the band's layout has to be a QBoxLayout for this
  // cast to hold. Position 0 puts the label in front of the selectors.
  static_cast<QBoxLayout*>(PanelAnalyzeOption->layout())->insertWidget(0, LabelScoreMonth);
}

// Defined here because the header only forward-declares TVesmarSalaryProject, and unique_ptr needs
// the complete type to delete it.
TFormAnalyzeForDruvan1::~TFormAnalyzeForDruvan1() = default;

void TFormAnalyzeForDruvan1::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // Keeps TaxTypeChanged from filling the grid when the setters below run: the project has no
  // staff at that point.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  PanelOffice->hide();
  SetTaxType(static_cast<uint8_t>(Environment->TaxType));
  SetTermMode(1);
  TDModuleSalary* dm = GetDModuleSalary();
  dm->LoadStaffDefs(SalaryStaffs);
  // The project gets its staff list here and not in LoadData, so later loads keep both the members
  // and the order the user has sorted them into.
  FProject->Staffs()->AssignItems(SalaryStaffs);
  PanelField->hide();
  SortCol = 0;
}

void TFormAnalyzeForDruvan1::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TVesmarSalaryProject* p = FProject.get();
  // Year and month have to be set before CalcScoreTerm, which derives the first and last score day
  // that the label shows further down.
  p->Year = p->ScoreYear = YearOf(StartDate);
  p->Month = p->ScoreMonth = MonthOf(StartDate);
  // A closing day the month has no next day for keeps the calendar month.
  p->CalcScoreTerm();
  {
    TAnalyzeWaitCursor cursor;
    // Has to finish before FillGrid, which reads the scores through FindStaffScore. The inner
    // block ends the wait cursor once they are collected.
    GetDModuleSalary()->CollectStaffScores(p, true);
  }
  FillGrid();
  LabelScoreMonth->setText(p->GetMonthText() + QStringLiteral("( ") +
                           FormatDateTime(QStringLiteral("yyyy/mm/dd"), p->ScoreStartDate) + QStringLiteral("～") +
                           FormatDateTime(QStringLiteral("yyyy/mm/dd"), p->ScoreEndDate) + QStringLiteral(")の成績"));
  // The label stays in sight when no selector is shown on the band.
  PanelAnalyzeOption->show();
}

void TFormAnalyzeForDruvan1::TaxTypeChanged() {
  // A call during InitControls would come before the staff list is there; LoadData fills the grid
  // later.
  if (Initializing) return;
  UpdateTitle();
  FillGrid();
}

void TFormAnalyzeForDruvan1::UpdateTitle() {
  QString title = QStringLiteral("  ") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), StartDate) +
                  QStringLiteral("のスタッフ集計");
  // Tax type 0 adds nothing to the title; other types append their name in brackets.
  if (TaxType != 0) title += u'[' + GetTaxTypeName(TaxType, 0) + u']';
  SetTitle(title);
}

// The pointers belong to the catalogue and are only borrowed. Without a catalogue the result is
// empty and the grid shows just its four staff columns.
std::vector<TQaScoreItem*> TFormAnalyzeForDruvan1::ShownScoreItems() {
  std::vector<TQaScoreItem*> items;
  if (!SalaryScoreItems) return items;
  // Without an environment the role counts as missing, so the pay items are left out in case of
  // doubt.
  const bool pay = Environment && Environment->HasRole(akSalary);
  for (TQaScoreItem* item : *SalaryScoreItems)
    if (pay || !DruvanPayItem(item)) items.push_back(item);
  return items;
}

// Rebuilds everything from the project and the settings; nothing in the grid or the chooser is
// kept. Ticks not yet stored in DisplayCols are therefore replaced by the stored choice, which is
// why closing the chooser saves first.
void TFormAnalyzeForDruvan1::FillGrid() {
  TStringGrid* g = GridScore;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  const std::vector<TQaScoreItem*> items = ShownScoreItems();
  const TSalaryStaffList* staffs = FProject->Staffs();
  g->SetColCount(kDruvanFirstScoreCol + static_cast<int>(items.size()));
  // One heading row plus the staff, and at least 2 so that a body row remains below the fixed row
  // when the list is empty.
  g->SetRowCount(std::max(staffs->Count() + 1, 2));

  // The stored numbers are grid column positions. A blank setting means that no choice was made
  // and shows every column.
  const QString displayCols = Environment->Original_21.DisplayCols;
  const bool all = displayCols.trimmed().isEmpty();
  QSet<int> shown;
  for (const int index : SheetIDList(displayCols)) shown.insert(index);
  CLBoxField->clear();
  // Creating the item with the list as parent appends it, so the calls must come in column order
  // for row n of the chooser to stand for column n.
  const auto addChoice = [&](int col, const QString& caption) {
    auto* choice = new QListWidgetItem(caption, CLBoxField);
    // ID and name are always ticked and cannot be changed, since their flags leave out the
    // checkable one.
    const bool fixed = col < 2;
    choice->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    choice->setData(Qt::UserRole, col);
    choice->setCheckState(fixed || all || shown.contains(col) ? Qt::Checked : Qt::Unchecked);
  };
  const char* headings[kDruvanFirstScoreCol] = {"ID", "スタッフ名", "店舗", "ランク"};
  for (int c = 0; c < kDruvanFirstScoreCol; ++c) {
    g->SetCells(c, 0, QString::fromUtf8(headings[c]));
    addChoice(c, g->Cells(c, 0));
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const int c = kDruvanFirstScoreCol + static_cast<int>(i);
    g->SetCells(c, 0, items[i]->Caption);
    // The heading carries its item, from which GridScoreMouseDown learns what to sort by.
    g->SetObjects(c, 0, items[i]);
    addChoice(c, items[i]->Caption);
  }

  const TVesmarSalaryProject* p = FProject.get();
  for (int i = 0; i < staffs->Count(); ++i) {
    const int r = i + 1;
    TSalaryStaff* staff = DruvanStaffAt(staffs, i);
    g->SetObjects(0, r, staff);
    g->SetCells(0, r, QString::number(staff->ID()));
    g->SetCells(1, r, staff->GetCaption());
    if (staff->Shop()) g->SetCells(2, r, staff->Shop()->GetCaption());
    if (staff->Rank) g->SetCells(3, r, staff->Rank->GetCaption());
    const TQaScore* score = p->FindStaffScore(staff);
    // A member without a score keeps the row with name, shop and rank, and the score cells stay
    // empty.
    if (!score) continue;
    for (size_t k = 0; k < items.size(); ++k) {
      const TQaScoreItem* item = items[k];
      long double value = score->Items()->GetValue(item->Caption, false, 0);
      if (item->Kind == qskMoney) {
        // Goes through Currency, which counts in ten-thousandths: 1234.5 becomes 12,345,000, is
        // converted between the tax types and divided by 10000 again. llround keeps a value such
        // as 12,344,999.9999 from losing a unit. The project's own value stays unchanged, so
        // repeated switching adds up no rounding.
        const Currency amount = Currency::FromRaw(static_cast<int64_t>(std::llround(value * 10000)));
        value = static_cast<long double>(PriceForTaxMode(p->TaxType, TaxType, amount, p->TaxRate).Raw()) / 10000;
      }
      g->SetCells(kDruvanFirstScoreCol + static_cast<int>(k), r, FormatFloat(item->GetFormat(), value));
    }
  }
  // The fixed row and columns are set after the counts, when the grid is large enough to hold
  // them.
  g->SetFixedRows(1);
  g->SetFixedCols(2);
  g->SetColWidths(0, 48);
  g->SetColWidths(1, 120);
  // Needs the finished texts for the widths and the finished chooser for the ticks, so it comes
  // after both.
  FitColumns();
  g->InvalidateGrid();
}

// Starts at column 2, because ID and name keep the widths set by FillGrid and cannot be hidden.
void TFormAnalyzeForDruvan1::FitColumns() {
  TStringGrid* g = GridScore;
  const QFontMetrics metrics(g->font());
  for (int col = 2; col < g->ColCount(); ++col) {
    const QListWidgetItem* choice = col < CLBoxField->count() ? CLBoxField->item(col) : nullptr;
    if (!choice || choice->checkState() != Qt::Checked) {
      // A negative width hides the column. One without a chooser row is hidden as well.
      g->SetColWidths(col, -1);
      continue;
    }
    // 64 is the smallest width; the widest text, heading included and with two blanks added,
    // decides above that. A text of 90 pixels with its blanks gives 90, one of 40 gives 64.
    int width = 64;
    for (int row = 0; row < g->RowCount(); ++row)
      width = std::max(width, metrics.horizontalAdvance(g->Cells(col, row) + QStringLiteral("  ")));
    g->SetColWidths(col, width);
  }
}

void TFormAnalyzeForDruvan1::SaveDisplayCols() {
  QStringList indexes;
  for (int i = 0; i < CLBoxField->count(); ++i) {
    const QListWidgetItem* choice = CLBoxField->item(i);
    // The fixed columns are always written, so the list never becomes empty, which would mean
    // every column. With all other ticks off "0,1" is stored; with only the shop hidden and one
    // score item, "0,1,3,4".
    if (!(choice->flags() & Qt::ItemIsUserCheckable) || choice->checkState() == Qt::Checked)
      indexes << QString::number(i);
  }
  Environment->Original_21.DisplayCols = indexes.join(u',');
  SaveOriginal21Env(Environment->Original_21);
}

// isHidden tells only whether the panel itself was hidden. isVisible would also be false while the
// page around it is not on screen.
bool TFormAnalyzeForDruvan1::FieldPanelOpen() const { return !PanelField->isHidden(); }

void TFormAnalyzeForDruvan1::ButtonSelectFieldsClick() {
  if (!FieldPanelOpen()) {
    PanelField->show();
    return;
  }
  // A second press closes the panel in the same way as its own button, so the choice is saved on
  // both paths.
  ButtonCloseFields1Click();
}

void TFormAnalyzeForDruvan1::ButtonCloseFields1Click() {
  PanelField->hide();
  // Save first: FillGrid rebuilds the chooser from DisplayCols, and the new ticks would be lost
  // the other way round.
  SaveDisplayCols();
  FillGrid();
}

int CompareStaffNames(const TSalaryStaff* a, const TSalaryStaff* b) {
  const QByteArray x = ToCp932(a->GetCaption());
  const QByteArray y = ToCp932(b->GetCaption());
  const int n = std::min(x.size(), y.size());
  for (int i = 0; i < n; ++i) {
    // Compared as unsigned, since CP932 lead bytes lie above 0x7F and as signed chars would sort
    // before the ASCII letters.
    const auto cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  // With an equal beginning the shorter caption comes first: "AB" before "ABC".
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

int CompareStaffScores(const TVesmarSalaryProject* project, const TQaScoreItem* item, const TSalaryStaff* a,
                       const TSalaryStaff* b) {
  const TQaScore* x = project->FindStaffScore(a);
  const TQaScore* y = project->FindStaffScore(b);
  // A member with a score precedes one without; two without are equal.
  if (!x || !y) return x ? -1 : (y ? 1 : 0);
  // std::round takes halves away from zero, so a difference of exactly 0.5 already decides: 80.5
  // goes before 80.0, while 80.4 and 80.0 are equal.
  const long double d = std::round(x->Items()->GetValue(item->Caption, false, 0) -
                                   y->Items()->GetValue(item->Caption, false, 0));
  return d > 0 ? -1 : (d < 0 ? 1 : 0);
}

// Sorts the project's list in place and refills the grid from it. SortCol has to be set by the
// caller beforehand.
void TFormAnalyzeForDruvan1::SortStaff(const TQaScoreItem* item) {
  TSalaryStaffList* list = FProject->Staffs();
  const auto staff = [](const TNumberedObject* o) { return static_cast<const TSalaryStaff*>(o); };
  switch (SortCol) {
    case 0:
      list->SortByID();
      break;
    case 1:
      list->Sort([&](const TNumberedObject* a, const TNumberedObject* b) { return CompareStaffNames(staff(a), staff(b)); });
      break;
    case 2:
      SortSalaryStaffs(list, false);
      break;
    case 3:
      list->Sort([&](const TNumberedObject* a, const TNumberedObject* b) {
        // Members without a rank get the smallest value and come first.
        const int64_t x = staff(a)->Rank ? staff(a)->Rank->ID() : INT64_MIN;
        const int64_t y = staff(b)->Rank ? staff(b)->Rank->ID() : INT64_MIN;
        // Compared rather than subtracted, because a difference with INT64_MIN would overflow.
        return x < y ? -1 : (x > y ? 1 : 0);
      });
      break;
    default:
      // Without an item there is nothing to compare by, so the list and the grid stay as they are.
      if (!item) return;
      // Differences below one half count as equal, and that "equal" is not transitive (35.2 =
      // 35.6 = 35.8, yet 35.8 before 35.2): no sort can keep to it as an order, and the list's
      // quick sort may even run past the list's ends without a consistent one. Members the
      // comparison calls equal are therefore ordered by their exact values, which keeps every
      // decision it makes (a decisive difference always has the larger value first).
      list->Sort([&](const TNumberedObject* a, const TNumberedObject* b) {
        const int decided = CompareStaffScores(FProject.get(), item, staff(a), staff(b));
        if (decided != 0) return decided;
        const TQaScore* x = FProject->FindStaffScore(staff(a));
        const TQaScore* y = FProject->FindStaffScore(staff(b));
        // Here both scores are missing, as a single missing one has been decided above.
        if (!x || !y) return 0;
        const long double vx = x->Items()->GetValue(item->Caption, false, 0);
        const long double vy = y->Items()->GetValue(item->Caption, false, 0);
        return vx > vy ? -1 : (vx < vy ? 1 : 0);
      });
      break;
  }
  // The rows follow the list's order, so the grid has to be filled anew to show the sort.
  FillGrid();
}

void TFormAnalyzeForDruvan1::GridScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridScore->Cells(col, row);
  if (row == 0) {
    // The heading of the sort column is painted directly, white on navy, and marks the column
    // clicked last.
    if (col == SortCol) {
      canvas.fillRect(rect, ToQColor(kDruvanSortHeading));
      canvas.setPen(ToQColor(clWhite));
      canvas.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
      DrawSheetCell(canvas, rect, text, clSheetTitle, 1);
    }
    return;
  }
  TColor background = col <= 1 ? clSheetNameCol : clWhite;
  // The current row's colour also replaces the one of the ID and name columns.
  if (row == GridScore->Row()) background = clSheetSelected;
  DrawSheetCell(canvas, rect, text, background, col == 1 ? 0 : 2);
}

void TFormAnalyzeForDruvan1::GridScoreMouseDown(int x, int y) {
  int col = -1, row = -1;
  // Outside every cell (below the last row, right of the last column) nothing happens.
  if (!GridScore->MouseToCell(x, y, col, row)) return;
  // A press on a body row only moves the highlight; the code below is reached for the heading row
  // alone.
  if (row >= 1) {
    GridScore->SetRow(row);
    GridScore->InvalidateGrid();
    return;
  }
  SortCol = col;
  // The item is read from the heading before SortStaff refills the grid, which clears the cell
  // objects. The first four columns carry no item and are sorted by the project's staff data.
  SortStaff(col >= kDruvanFirstScoreCol ? static_cast<const TQaScoreItem*>(GridScore->Objects(col, 0)) : nullptr);
}

void TFormAnalyzeForDruvan1::GridScoreMouseMove(int x, int y) {
  int col = -1, row = -1;
  // The hand marks the headings as clickable; over body rows and outside the cells the normal
  // cursor returns.
  if (GridScore->MouseToCell(x, y, col, row) && row == 0)
    GridScore->viewport()->setCursor(Qt::PointingHandCursor);
  else
    GridScore->viewport()->unsetCursor();
}

// Paper gets the plain colours: neither the sort column nor the current row is marked as on the
// screen.
void TFormAnalyzeForDruvan1::GetPrintCellParam(int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clSheetTitle;
    param.HorzAlign = 1;
  } else if (col <= 1) {
    param.Color = clSheetNameCol;
    param.HorzAlign = col == 0 ? 2 : 0;
  } else {
    param.Color = clWhite;
    param.HorzAlign = 2;
  }
}

void TFormAnalyzeForDruvan1::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTermAnalyze::PrintReport(Sender, Param);
  // Prints from the grid as it stands, with its current sort order and tax display; each cell's
  // colour and alignment come from GetPrintCellParam.
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridScore,
                  [this](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
                    GetPrintCellParam(col, row, param);
                  });
}

void TFormAnalyzeForDruvan1::ExportCSV(const QString& fileName) { ExportGridFile(GridScore, fileName); }

TFormAnalyzeForDruvan1* GetFormAnalyzeForDruvan1() {
  // The pointer clears itself when the page is destroyed, and the next call then makes a fresh
  // one.
  static QPointer<TFormAnalyzeForDruvan1> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForDruvan1>();
  return page;
}
