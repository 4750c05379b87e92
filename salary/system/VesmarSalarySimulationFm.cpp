/*
 * Builds a page for trying out salary slips without touching the shared staff list, working on
 * copies held in its own project, FSimProject. The score tab fills that project, either from saved
 * scores or by collecting them over a date range, and shows them per staff member. Choosing a
 * staff member on the simulation tab then builds one trial slip per active template from the
 * scores found for that person. Edited score cells go back into the project's score, then into the
 * slip on the current tab, which is recalculated and redrawn. FormCreate has to run before any
 * handler, since it creates the project and the slip editor that they use.
 */
#include "salary/system/VesmarSalarySimulationFm.h"

#include "salary/editors/QaSalarySlipEditorFm.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "salary/storage/VesmarSalaryForNelva.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr TColor kSimPanelColor = 0xFFB9B9;
constexpr TColor kSimHeaderColor = 0xFF9A9A;
constexpr TColor kSimCurrentColor = 0x3EBBFF;
constexpr TColor kSimLabelColor = 0x80F5F9;

// The name goes through QLatin1String, so it must be plain Latin-1 text. Auto-fill has to be on
// because a child QWidget does not paint its palette's Window colour by default.
QWidget* ColouredPanel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, ToQColor(kSimPanelColor));
  panel->setPalette(pal);
  return panel;
}

// The tag tells apart buttons that share one handler: the three month buttons pass 0, 1 and 2,
// which ButtonPrevMonthClick switches on. Buttons with a handler of their own leave it at 0.
TXvButton* PanelButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int tag = 0) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QLatin1String(name));
  b->SetCaption(caption);
  b->setMinimumSize(72, 26);
  b->Tag = tag;
  SetControlHint(b, hint);
  return b;
}

int TextWidthOf(const TStringGrid* grid, const QString& text) { return grid->fontMetrics().horizontalAdvance(text); }

}  // namespace

// Creates the widgets and wires them up, but loads no data. The handlers connected here read
// FSimProject and FSlipEditor, which exist only once FormCreate has run.
TFormSalarySimulation::TFormSalarySimulation(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormSalarySimulation"));
  SetCaption(QStringLiteral("給与シミュレーション"));

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  layout->addWidget(PageMain);

  // The trial slips.
  SheetSalary = new QWidget(PageMain);
  SheetSalary->setObjectName(QStringLiteral("SheetSalary"));
  auto* salaryLayout = new QVBoxLayout(SheetSalary);
  salaryLayout->setContentsMargins(2, 2, 2, 2);
  Panel1 = ColouredPanel(SheetSalary, "Panel1");
  auto* p1 = new QHBoxLayout(Panel1);
  p1->setContentsMargins(4, 4, 4, 4);
  p1->addWidget(new QLabel(QStringLiteral("スタッフ名："), Panel1));
  ComboStaff = new QComboBox(Panel1);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMinimumWidth(180);
  p1->addWidget(ComboStaff);
  ButtonReCalc = PanelButton(Panel1, "ButtonReCalc", QStringLiteral("再計算"), QStringLiteral("成績を変更した場合再計算します"));
  p1->addWidget(ButtonReCalc);
  p1->addStretch(1);
  salaryLayout->addWidget(Panel1);
  TabsTemplates = new QTabBar(SheetSalary);
  TabsTemplates->setObjectName(QStringLiteral("TabsTemplates"));
  TabsTemplates->setExpanding(false);
  salaryLayout->addWidget(TabsTemplates);
  LabelNoScore = new QLabel(QStringLiteral("　成績が読み込まれていません。「成績表」のタブで、保存された成績を「成績を開く」で"
                                           "開くか、期間を指定して「集計実行」を押してください。"),
                            SheetSalary);
  LabelNoScore->setWordWrap(true);
  LabelNoScore->setObjectName(QStringLiteral("LabelNoScore"));
  LabelNoScore->setStyleSheet(QStringLiteral("color: red;"));
  salaryLayout->addWidget(LabelNoScore);
  Splitter1 = new QSplitter(Qt::Horizontal, SheetSalary);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  salaryLayout->addWidget(Splitter1, 1);
  GridSalary = new TStringGrid(Splitter1);
  GridSalary->setObjectName(QStringLiteral("GridSalary"));
  // With default drawing off, the OnDrawCell handler has to paint the whole cell, background
  // included. The same holds for the other two grids.
  GridSalary->SetDefaultDrawing(false);
  GridSalary->SetDefaultRowHeight(18);
  GridSalary->SetOptions(GridSalary->Options() | goRowSelect);
  Splitter1->addWidget(GridSalary);
  GridStaffScore = new TStringGrid(Splitter1);
  GridStaffScore->setObjectName(QStringLiteral("GridStaffScore"));
  GridStaffScore->SetDefaultDrawing(false);
  GridStaffScore->SetDefaultRowHeight(18);
  // Editing is on because this grid is also the input for a recalculation: ApplyEditedScores reads
  // the cell texts back into the score.
  GridStaffScore->SetOptions(GridStaffScore->Options() | goEditing);
  Splitter1->addWidget(GridStaffScore);
  Splitter1->setStretchFactor(0, 3);
  Splitter1->setStretchFactor(1, 1);
  PageMain->addTab(SheetSalary, QStringLiteral("  シミュレーション "));

  // The score table.
  SheetScore = new QWidget(PageMain);
  SheetScore->setObjectName(QStringLiteral("SheetScore"));
  auto* scoreLayout = new QVBoxLayout(SheetScore);
  scoreLayout->setContentsMargins(2, 2, 2, 2);
  Panel2 = ColouredPanel(SheetScore, "Panel2");
  auto* p2 = new QHBoxLayout(Panel2);
  p2->setContentsMargins(4, 4, 4, 4);
  // The two radio buttons exclude each other because they share the parent Panel2; moving one to
  // another parent would break that.
  RadioOpenScore = new QRadioButton(QStringLiteral("保存された成績を開く"), Panel2);
  RadioOpenScore->setObjectName(QStringLiteral("RadioOpenScore"));
  RadioReLoad = new QRadioButton(QStringLiteral("期間を指定して集計する"), Panel2);
  RadioReLoad->setObjectName(QStringLiteral("RadioReLoad"));
  ButtonOpenScore =
      PanelButton(Panel2, "ButtonOpenScore", QStringLiteral("成績を開く"), QStringLiteral("保存されている成績を開きます"));
  p2->addWidget(RadioOpenScore);
  p2->addWidget(RadioReLoad);
  p2->addWidget(ButtonOpenScore);
  p2->addStretch(1);
  scoreLayout->addWidget(Panel2);
  PanelTerm = ColouredPanel(SheetScore, "PanelTerm");
  auto* pt = new QHBoxLayout(PanelTerm);
  pt->setContentsMargins(4, 4, 4, 4);
  pt->addWidget(new QLabel(QStringLiteral("集計期間　開始日"), PanelTerm));
  DBoxStartDate = new TDateTimePicker(PanelTerm);
  DBoxStartDate->setObjectName(QStringLiteral("DBoxStartDate"));
  // DBoxStartDateCloseUp reads this property to know which end of the term changed: 0 for the
  // start, 1 for the end.
  DBoxStartDate->setProperty("Tag", 0);
  pt->addWidget(DBoxStartDate);
  pt->addWidget(new QLabel(QStringLiteral("～　終了日"), PanelTerm));
  DBoxEndDate = new TDateTimePicker(PanelTerm);
  DBoxEndDate->setObjectName(QStringLiteral("DBoxEndDate"));
  DBoxEndDate->setProperty("Tag", 1);
  pt->addWidget(DBoxEndDate);
  ButtonPrevMonth =
      PanelButton(PanelTerm, "ButtonPrevMonth", QStringLiteral("先月"), QStringLiteral("集計期間を1ヶ月分戻します"), 0);
  ButtonNextMonth =
      PanelButton(PanelTerm, "ButtonNextMonth", QStringLiteral("来月"), QStringLiteral("集計期間を1ヶ月分進めます"), 1);
  ButtonThisMonth =
      PanelButton(PanelTerm, "ButtonThisMonth", QStringLiteral("今月"), QStringLiteral("集計期間を今月にする"), 2);
  ButtonReloadScore =
      PanelButton(PanelTerm, "ButtonReloadScore", QStringLiteral("集計実行"), QStringLiteral("集計を再実行します"));
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonPrevMonth, ButtonNextMonth, ButtonThisMonth, ButtonReloadScore})
    pt->addWidget(w);
  pt->addStretch(1);
  scoreLayout->addWidget(PanelTerm);
  GridScore = new TStringGrid(SheetScore);
  GridScore->setObjectName(QStringLiteral("GridScore"));
  GridScore->SetDefaultDrawing(false);
  GridScore->SetDefaultRowHeight(18);
  scoreLayout->addWidget(GridScore, 1);
  LabelStatus = new QLabel(SheetScore);
  LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
  scoreLayout->addWidget(LabelStatus);
  PageMain->addTab(SheetScore, QStringLiteral("   成績表   "));

  // Wiring.
  connect(ComboStaff, &QComboBox::activated, this, [this] { ComboStaffChange(); });
  // Removing and adding tabs also emits currentChanged. FBuilding holds those signals back while
  // BuildStaffSlips has tabs and FTabSlips out of step.
  connect(TabsTemplates, &QTabBar::currentChanged, this, [this] {
    if (!FBuilding) TabsTemplatesChange();
  });
  ButtonReCalc->OnClick = [this](QObject*) { ButtonReCalcClick(); };
  // The clicked signal is not emitted by setChecked, which is why FormCreate calls
  // RadioOpenScoreClick itself after setting the initial choice.
  for (QRadioButton* radio : {RadioOpenScore, RadioReLoad})
    connect(radio, &QRadioButton::clicked, this, [this] { RadioOpenScoreClick(); });
  ButtonOpenScore->OnClick = [this](QObject*) { ButtonOpenScoreClick(); };
  for (TDateTimePicker* picker : {DBoxStartDate, DBoxEndDate})
    picker->OnChange = [this, picker](QObject*) { DBoxStartDateCloseUp(picker); };
  for (TXvButton* b : {ButtonPrevMonth, ButtonNextMonth, ButtonThisMonth})
    b->OnClick = [this, b](QObject*) { ButtonPrevMonthClick(b->Tag); };
  ButtonReloadScore->OnClick = [this](QObject*) { ButtonReloadScoreClick(); };
  // Slip cells are painted by the slip editor, so this grid must not paint before FormCreate has
  // created it.
  GridSalary->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    FSlipEditor->DrawSlipCell(GridSalary, p, col, row, r);
  };
  GridStaffScore->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    GridStaffScoreDrawCell(p, col, row, r);
  };
  GridScore->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    GridScoreDrawCell(p, col, row, r);
  };
  // A click on a data row makes it the current row; the heading in row 0 is skipped.
  // GridScoreDrawCell colours the whole current row, so the full grid is repainted to clear the
  // old highlight as well as draw the new one.
  GridScore->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridScore->MouseToCell(x, y, col, row) && row >= 1) GridScore->SetRow(row);
    GridScore->InvalidateGrid();
  };
  for (TStringGrid* grid : {GridSalary, GridStaffScore, GridScore})
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
}

TFormSalarySimulation::~TFormSalarySimulation() = default;

// The order matters: the project must exist before SetScoreTerm sets its dates, the pickers then
// copy those dates, and InitSimulation fills the project's lists.
void TFormSalarySimulation::FormCreate() {
  TFormCustomChild::FormCreate();
  FSimProject = std::make_unique<TVesmarSalaryProject>();
  FSlipEditor = TCustomSmallDlg::Create<TQaSalarySlipEditor>(this);
  RadioOpenScore->setChecked(true);
  RadioOpenScoreClick();
  FSimProject->SetScoreTerm();
  DBoxStartDate->SetDate(FSimProject->ScoreStartDate);
  DBoxEndDate->SetDate(FSimProject->ScoreEndDate);
  InitSimulation();
}

// FTabSlips runs parallel to the tabs, so a tab index is also a slip index. An index of -1, which
// QTabBar gives when it has no tabs, yields nullptr, and callers must check for that. The slips
// belong to FSimProject, not to this list.
TQaSalarySlip* TFormSalarySimulation::SlipOfTab(int index) const {
  return index >= 0 && index < FTabSlips.size() ? FTabSlips[index] : nullptr;
}

// Reloads the shared staff list, empties the project and fills it with copies of the staff, so the
// simulation has staff objects of its own. Scores are emptied too, so they must be opened or
// collected afterwards.
void TFormSalarySimulation::InitSimulation() {
  TDModuleSalary* dm = GetDModuleSalary();
  dm->LoadStaffDefs(SalaryStaffs);
  FSimProject->Slips()->Clear();
  FSimProject->Scores()->Clear();
  FSimProject->Staffs()->Clear();
  for (TSalaryStaff* staff : *SalaryStaffs) {
    auto copy = TSalaryStaff::CreateFrom(staff);
    // release() ends the unique_ptr's hold on the copy, so from here on the project's staff list
    // has to keep track of it.
    copy->Assign(staff);
    FSimProject->Staffs()->AddItem(copy.release(), false);
  }
  // On the first run the combo box is still empty, so this call refreshes FSimTemplates and
  // returns before building a slip.
  BuildStaffSlips();
  FillScoreGrid();
  ComboStaff->clear();
  for (TSalaryStaff* staff : *FSimProject->Staffs())
    ComboStaff->addItem(staff->GetFullName(), QVariant::fromValue<void*>(staff));
  // Adding the first item to an empty QComboBox selects it, so the selection is taken back here.
  // The slip grid stays hidden until a staff member is chosen.
  ComboStaff->setCurrentIndex(-1);
  GridSalary->hide();
}

void TFormSalarySimulation::ComboStaffChange() { BuildStaffSlips(); }

// Makes a fresh set of trial slips and tabs for the chosen staff member, one for each template
// whose Status is 0. With nobody chosen it refreshes the template list and leaves tabs and slips
// as they are.
void TFormSalarySimulation::BuildStaffSlips() {
  FSimTemplates.clear();
  for (int i = 0; i < SalaryTemplates->Count(); ++i)
    if (SalaryTemplates->GetItem(i)->Status == 0) FSimTemplates << SalaryTemplates->GetItem(i);
  auto* staff = ComboStaff->currentIndex() >= 0 ? static_cast<TSalaryStaff*>(ComboStaff->currentData().value<void*>())
                                                : nullptr;
  if (!staff) return;
  FBuilding = true;
  while (TabsTemplates->count() > 0) TabsTemplates->removeTab(0);
  // These pointers refer to slips owned by the project, so they are dropped before the project's
  // slip list is cleared below.
  FTabSlips.clear();
  // The trial slips of a member chosen before are no longer shown.
  FSimProject->Slips()->Clear();
  // This is null when the project holds no score for the staff member. The slips are still built,
  // and FillStaffScoreGrid shows the red notice instead of values.
  TQaScore* score = FSimProject->FindStaffScore(staff);
  for (TQaSalarySlip* templ : FSimTemplates) {
    auto slip = std::make_unique<TQaSalarySlip>();
    // The template comes first, then the score, then the calculation, because Recalculate needs
    // both in place. Without a score it works with what the template left in the slip.
    slip->ApplyTemplate(templ);
    if (score) slip->Score()->Assign(score);
    slip->Recalculate();
    // The raw pointer is taken before the move, since slip is empty afterwards. It is appended in
    // the same pass as its tab so that both keep the same index.
    TQaSalarySlip* kept = slip.get();
    FSimProject->Slips()->Add(std::move(slip));
    FTabSlips << kept;
    TabsTemplates->addTab(templ->Caption);
  }
  FBuilding = false;
  // A tab bar that is not on screen leaves its new height to its layout only when told.
  TabsTemplates->updateGeometry();
  GridSalary->setVisible(TabsTemplates->count() > 0);
  FillStaffScoreGrid(score);
  if (TabsTemplates->count() > 0) {
    TabsTemplates->setCurrentIndex(0);
    // Called directly because the first added tab already became current while FBuilding was set.
    // Selecting index 0 again emits no signal, so the grid would otherwise stay unfilled.
    TabsTemplatesChange();
  }
}

// Recalculates the slip of the newly selected tab before showing it. With no tab selected nothing
// happens.
void TFormSalarySimulation::TabsTemplatesChange() {
  TQaSalarySlip* slip = SlipOfTab(TabsTemplates->currentIndex());
  if (!slip) return;
  slip->Recalculate();
  ShowSelectedSlip();
}

// Displays the current slip as it stands without calculating, so callers run Recalculate first.
void TFormSalarySimulation::ShowSelectedSlip() {
  TQaSalarySlip* slip = SlipOfTab(TabsTemplates->currentIndex());
  if (!slip) return;
  SalaryGrid::FillSlipGrid(slip, GridSalary, false, false);
  GridSalary->InvalidateGrid();
}

// Shows one score item per row below the heading; a null score gives an empty table and turns on
// LabelNoScore.
void TFormSalarySimulation::FillStaffScoreGrid(TQaScore* score) {
  const int items = score ? score->Items()->Count() : 0;
  GridStaffScore->SetColCount(2);
  // At least one row is kept below the fixed heading: 0 items give 2 rows, 5 items give 6.
  GridStaffScore->SetRowCount(std::max(2, items + 1));
  // The grid is reused between staff members, so texts and item pointers from the previous score
  // are wiped first.
  for (int r = 0; r < GridStaffScore->RowCount(); ++r)
    for (int c = 0; c < 2; ++c) {
      GridStaffScore->SetCells(c, r, QString());
      GridStaffScore->SetObjects(c, r, nullptr);
    }
  GridStaffScore->SetFixedCols(0);
  GridStaffScore->SetFixedRows(1);
  GridStaffScore->SetCells(0, 0, QStringLiteral("項目名"));
  GridStaffScore->SetCells(1, 0, QStringLiteral("成績"));
  GridStaffScore->SetColWidths(1, 100);
  LabelNoScore->setVisible(!score);
  if (!score) {
    GridStaffScore->SetColWidths(0, GridStaffScore->DefaultColWidth());
    GridStaffScore->InvalidateGrid();
    return;
  }
  int widest = 0;
  for (int i = 0; i < items; ++i) {
    TQaScoreItem* item = score->Items()->GetItem(i);
    GridStaffScore->SetCells(0, i + 1, item->Caption);
    GridStaffScore->SetCells(1, i + 1, FormatFloat(QStringLiteral(",0.#"), item->Value));
    GridStaffScore->SetObjects(0, i + 1, item);
    widest = std::max(widest, TextWidthOf(GridStaffScore, item->Caption));
  }
  // The name column fits the longest caption plus 32 pixels of margin, but never gets narrower
  // than the default: a widest caption of 150 gives 182 if the default is smaller.
  GridStaffScore->SetColWidths(0, std::max(GridStaffScore->DefaultColWidth(), widest + 32));
  GridStaffScore->InvalidateGrid();
}

// Writes the grid's texts back into the given score, changing it in place. Items are found by the
// name in column 0, not by row position, so that text must match the item's caption.
void TFormSalarySimulation::ApplyEditedScores(TQaScore* score) {
  for (int r = 1; r < GridStaffScore->RowCount(); ++r) {
    const QString name = GridStaffScore->Cells(0, r);
    // The blank filler row of an empty table has no name and is skipped.
    if (name.isEmpty()) continue;
    // The text may carry the grouping that FillStaffScoreGrid wrote, such as 1,200 for 1200.
    score->Items()->SetValue(name, false, StrToFloatLoose(GridStaffScore->Cells(1, r)));
  }
  if (Environment && Environment->Salary.ForNelva) {
    // This runs after the loop so that it sees the complete set of edited values. The grid is then
    // refilled to show whatever it changed in the score.
    ComputeNelvaDerivedItems(score);
    FillStaffScoreGrid(score);
  }
}

// Needs a chosen staff member, a score for that person and a current slip; if one is missing,
// nothing changes. The edits go into the project's score first, so slips built later for the same
// person start from the edited values.
void TFormSalarySimulation::ButtonReCalcClick() {
  auto* staff = ComboStaff->currentIndex() >= 0 ? static_cast<TSalaryStaff*>(ComboStaff->currentData().value<void*>())
                                                : nullptr;
  if (!staff) return;
  TQaScore* score = FSimProject->FindStaffScore(staff);
  TQaSalarySlip* slip = SlipOfTab(TabsTemplates->currentIndex());
  if (!score || !slip) return;
  ApplyEditedScores(score);
  // The slip has a Score object of its own, so the edited score must be assigned to it before
  // recalculating.
  slip->Score()->Assign(score);
  slip->Recalculate();
  ShowSelectedSlip();
}

// ---- the score table ------------------------------------------------------------------

void TFormSalarySimulation::RadioOpenScoreClick() {
  ButtonOpenScore->setEnabled(RadioOpenScore->isChecked());
  PanelTerm->setVisible(!RadioOpenScore->isChecked());
}

// The table is refilled only when SelectFixedScores reports success; otherwise it keeps what it
// showed.
void TFormSalarySimulation::ButtonOpenScoreClick() {
  if (GetDModuleSalary()->SelectFixedScores(FSimProject.get())) FillScoreGrid();
}

void TFormSalarySimulation::DBoxStartDateCloseUp(TDateTimePicker* sender) {
  if (sender->property("Tag").toInt() == 1)
    FSimProject->ScoreEndDate = sender->Date();
  else
    FSimProject->ScoreStartDate = sender->Date();
}

// Moves both ends of the term by one month for tags 0 and 1, or sets it to the current month for
// other tags, then copies the result to the pickers.
void TFormSalarySimulation::ButtonPrevMonthClick(int tag) {
  TVesmarSalaryProject* p = FSimProject.get();
  // Tested before the shift, since IncMonth keeps the day number: 30 April plus one month is 30
  // May. Because 30 April ended its month, the end is later pulled to 31 May, while an end on 20
  // April stays at 20 May. SameDate is used because EndOfTheMonth also carries a time of day.
  const bool endAtMonthEnd = SameDate(p->ScoreEndDate, EndOfTheMonth(p->ScoreEndDate));
  switch (tag) {
    case 0:
      p->ScoreStartDate = IncMonth(p->ScoreStartDate, -1);
      p->ScoreEndDate = IncMonth(p->ScoreEndDate, -1);
      break;
    case 1:
      p->ScoreStartDate = IncMonth(p->ScoreStartDate, 1);
      p->ScoreEndDate = IncMonth(p->ScoreEndDate, 1);
      break;
    default:
      p->ScoreStartDate = StartOfTheMonth(::Date());
      p->ScoreEndDate = EndOfTheMonth(::Date());
      break;
  }
  if (endAtMonthEnd) p->ScoreEndDate = EndOfTheMonth(p->ScoreEndDate);
  DBoxStartDate->SetDate(p->ScoreStartDate);
  DBoxEndDate->SetDate(p->ScoreEndDate);
}

void TFormSalarySimulation::ButtonReloadScoreClick() { CollectScores(); }

void TFormSalarySimulation::CollectScores() {
  GetDModuleSalary()->CollectStaffScores(FSimProject.get(), true);
  FillScoreGrid();
}

// Rebuilds the whole table from the project: staff in rows, score items in columns. It must be
// called again after staff or scores change, as the cells hold plain text.
void TFormSalarySimulation::FillScoreGrid() {
  TVesmarSalaryProject* p = FSimProject.get();
  // A LastUpdate of 10 or less, zero included, counts as not collected and leaves the label blank.
  // In the format, quoted parts are literal text, and minutes are nn because mm means months.
  LabelStatus->setText(
      p->LastUpdate > 10
          ? QStringLiteral("集計日時：") +
                FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\" hh\"時\"nn\"分\"ss\"秒\""), p->LastUpdate)
          : QString());
  const int items = SalaryScoreItems->Count();
  // Four columns describe the staff member and the items follow, so 6 items give 10 columns and
  // item i sits in column 4 + i. As in the other grid, one row stays below the heading even with
  // no staff.
  const int cols = std::max(3, 4 + items);
  const int rows = std::max(2, p->Staffs()->Count() + 1);
  GridScore->SetColCount(cols);
  GridScore->SetRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      GridScore->SetCells(c, r, QString());
      GridScore->SetObjects(c, r, nullptr);
    }
  GridScore->SetFixedRows(1);
  GridScore->SetFixedCols(2);
  GridScore->SetCells(0, 0, QStringLiteral("ID"));
  GridScore->SetCells(1, 0, QStringLiteral("スタッフ名"));
  GridScore->SetCells(2, 0, QStringLiteral("店舗"));
  GridScore->SetCells(3, 0, QStringLiteral("ランク"));
  for (int i = 0; i < items; ++i) {
    TQaScoreItem* item = SalaryScoreItems->GetItem(i);
    GridScore->SetCells(4 + i, 0, item->Caption);
    GridScore->SetObjects(4 + i, 0, item);
  }
  for (int s = 0; s < p->Staffs()->Count(); ++s) {
    TSalaryStaff* staff = p->Staffs()->GetItem(s);
    const int r = s + 1;
    GridScore->SetCells(0, r, IntToStr(staff->ID()));
    GridScore->SetCells(1, r, staff->GetFullName());
    // Shop and rank may both be null; the cell then stays blank.
    if (staff->Shop()) GridScore->SetCells(2, r, staff->Shop()->GetCaption());
    if (staff->Rank) GridScore->SetCells(3, r, staff->Rank->GetCaption());
    TQaScore* score = p->FindStaffScore(staff);
    // Staff without a score keep blank item cells but still get a row.
    if (!score) continue;
    for (int i = 0; i < items; ++i) {
      // Values are looked up by caption, so they follow the column order of SalaryScoreItems
      // whatever the order inside the score.
      const long double v = score->Items()->GetValue(SalaryScoreItems->GetItem(i)->Caption, false, 0);
      GridScore->SetCells(4 + i, r, FormatFloat(QStringLiteral(",0.#"), v));
    }
  }
  GridScore->SetColWidths(0, 48);
  GridScore->SetColWidths(1, 120);
  for (int c = 2; c < cols; ++c) {
    int widest = 0;
    // The heading row is measured too. The two extra spaces leave room for the space and the
    // 2-pixel inset that GridScoreDrawCell adds.
    for (int r = 0; r < rows; ++r) widest = std::max(widest, TextWidthOf(GridScore, GridScore->Cells(c, r) + QStringLiteral("  ")));
    GridScore->SetColWidths(c, std::max(GridScore->DefaultColWidth(), widest));
  }
  GridScore->InvalidateGrid();
}

// ---- painting -------------------------------------------------------------------------

void TFormSalarySimulation::GridScoreDrawCell(QPainter& p, int col, int row, const QRect& rect) {
  QFont font = p.font();
  // Sets bold for the heading and also clears it for other rows, in case the painter still carries
  // the font of an earlier cell.
  font.setBold(row == 0);
  p.setFont(font);
  const QString text = GridScore->Cells(col, row);
  p.setPen(Qt::black);
  if (row == 0) {
    p.fillRect(rect, ToQColor(kSimHeaderColor));
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  TColor fill = clWhite;
  // The current row takes precedence over the label colour: with row 3 current, column 0 is
  // highlighted in row 3 but has the label colour in row 4, where column 4 is white.
  if (row == GridScore->Row())
    fill = kSimCurrentColor;
  else if (col <= 1)
    fill = kSimLabelColor;
  p.fillRect(rect, ToQColor(fill));
  if (col == 1)
    p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
  else
    p.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + u' ');
}

// Unlike the score table, this grid marks no current row: names get the label colour on the left,
// values are white and right-aligned.
void TFormSalarySimulation::GridStaffScoreDrawCell(QPainter& p, int col, int row, const QRect& rect) {
  QFont font = p.font();
  font.setBold(row == 0);
  p.setFont(font);
  const QString text = GridStaffScore->Cells(col, row);
  p.setPen(Qt::black);
  if (row == 0) {
    p.fillRect(rect, ToQColor(kSimHeaderColor));
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  if (col == 0) {
    p.fillRect(rect, ToQColor(kSimLabelColor));
    p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
  } else {
    p.fillRect(rect, ToQColor(clWhite));
    p.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + u' ');
  }
}

// Returns the single page, creating it on first use. QPointer becomes null when the page is
// destroyed, so the next call creates a new one instead of returning a dangling pointer.
TFormSalarySimulation* GetFormSalarySimulation() {
  static QPointer<TFormSalarySimulation> page;
  if (!page) page = CreateChildPage<TFormSalarySimulation>();
  return page;
}
