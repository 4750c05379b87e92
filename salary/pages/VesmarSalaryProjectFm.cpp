/*
 * Runs the monthly salary page, which lists one month's slips and scores in two grids and creates,
 * edits, deletes, imports, exports and prints them. OpenMonth loads the month and the one before
 * it, collects the scores and fills both grids; the handlers then work on Project through the
 * member pointer each grid keeps in column 0 of a row. A changed slip reaches the project only
 * after the data module has stored it, while score changes are made in place and put back when
 * storing fails. Scores derive from slips, so FScoreSlipsMark records the slip store's state at
 * collection and KeepScoresWithSlips collects again when it has moved.
 */
#include "salary/pages/VesmarSalaryProjectFm.h"

#include "core/support/StoreChanges.h"
#include "salary/editors/QaSalarySlipEditorFm.h"
#include "salary/model/QaSalaryXML.h"
#include "salary/model/QaScoreXML.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/pages/VesmarSalaryPrintDlgFm.h"
#include "salary/storage/VesmarSalaryDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"
#include "ui/pages/PageToolButton.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The year is padded to four digits and the month is not: 2024 and 3 give "2024年3月".
QString SalaryProjectMonthText(int year, int month) { return QStringLiteral("%1年%2月").arg(year, 4, 10, QLatin1Char('0')).arg(month); }

// A copy of every score set of the list.
void SalaryProjectCopyScores(const TQaScoreList* from, TQaScoreList* to) {
  // The target is emptied before the copying starts, so the two lists must be different objects.
  // The score operations rely on the copies being separate from the project's sets, because they
  // put them back when storing fails.
  to->Clear();
  for (const TQaScore* score : *from) {
    auto* copy = new TQaScore();
    copy->Assign(score);
    to->Add(copy);
  }
}

// Gives null for the header row, for a row out of range and for the blank row that stands in for
// an empty staff list, so callers test the result instead of the row. The cast holds because the
// fill methods put only TSalaryStaff pointers into column 0 below the header.
TSalaryStaff* SalaryProjectMember(const TStringGrid* grid, int row) {
  if (row < 1 || row >= grid->RowCount()) return nullptr;
  return static_cast<TSalaryStaff*>(grid->Objects(0, row));
}

// The argument is the noun in front of "を保存できませんでした", for example "給与明細".
QString SalaryProjectNotStored(const QString& what) {
  return what + QStringLiteral("を保存できませんでした。\r\n") +
         QStringLiteral("データフォルダに書き込めるか確かめてから、もう一度操作してください。");
}

// Another PC changed the member's slip after this page read it: nothing was written.
QString SalaryProjectChangedElsewhere(const QString& what) {
  // The argument is a clause without its full stop, such as "保存しませんでした", because the text that
  // follows supplies it.
  return QStringLiteral("この給与明細は、読み込んだ後に他のパソコンで変更されています。") + what +
         QStringLiteral("。\r\n月を選び直して最新の給与明細を読み込んでから、もう一度操作してください。");
}

// Alignment 0 is left, 1 centred and 2 right; a blank is added on the side the text leans to, on
// top of the 2 pixel inset. The painter is shared between cells, so its state is saved and
// restored to keep the bold font and pen from leaking into the next one.
void SalaryProjectPaintCell(QPainter& canvas, const QRect& rect, const QString& text, TColor back, bool bold,
                            int align) {
  canvas.save();
  canvas.fillRect(rect, ToQColor(back));
  QFont f = canvas.font();
  f.setBold(bold);
  canvas.setFont(f);
  canvas.setPen(Qt::black);
  QString shown = text;
  if (align == 0) shown = u' ' + shown;
  if (align == 2) shown += u' ';
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter |
                    (align == 0 ? Qt::AlignLeft : align == 1 ? Qt::AlignHCenter : Qt::AlignRight);
  canvas.drawText(rect.adjusted(2, 0, -2, 0), flags, shown);
  canvas.restore();
}

}  // namespace

// Only builds the controls and their connections. Project and the dialogs are still null when this
// ends; FormCreate makes them, so nothing here may run a handler that reads the month.
TFormSalaryProject::TFormSalaryProject(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormSalaryProject"));
  SetCaption(QStringLiteral("給与計算"));
  ButtonEditSalarySlip = MakePageToolButton(ToolBar, "ButtonEditSalarySlip", QStringLiteral("給与明細"), 1);
  ButtonDelSalarySlip = MakePageToolButton(ToolBar, "ButtonDelSalarySlip", QStringLiteral("取り消し"), 2);
  ButtonTool = MakePageToolButton(ToolBar, "ButtonTool", QStringLiteral("操作"), 3);
  ButtonPrint = MakePageToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷"), 4);
  ButtonSelectFields = MakePageToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"), 5);
  SetControlHint(ButtonEditSalarySlip, QStringLiteral("給与明細を作成または修正します"));
  SetControlHint(ButtonDelSalarySlip, QStringLiteral("給与明細を取り消します"));
  SetControlHint(ButtonTool, QStringLiteral("給与明細に対して特殊な操作を行います"));
  SetControlHint(ButtonPrint, QStringLiteral("表示している情報を印刷します"));
  SetControlHint(ButtonSelectFields, QStringLiteral("表示する項目を選択します"));
  ButtonEditSalarySlip->OnClick = [this](QObject*) { ButtonEditSalarySlipClick(); };
  ButtonDelSalarySlip->OnClick = [this](QObject*) { ButtonDelSalarySlipClick(); };
  ButtonTool->OnClick = [this](QObject*) { ButtonToolClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonSelectFields->OnClick = [this](QObject*) { ButtonSelectFieldsClick(); };

  PopupTool = new QMenu(this);
  PopupTool->setObjectName(QStringLiteral("PopupTool"));
  popReCreate = PopupTool->addAction(QStringLiteral("給与明細を作り直す"));
  // The number decides where popReCreateClick takes the template from: 0 is the member's own, 1
  // asks for one. UpdateRecreateMenu rewrites it for this item with each selected member, while
  // the next item keeps 1.
  popReCreate->setData(0);
  popReCreateByOtherTemplate = PopupTool->addAction(QStringLiteral("給与システムを指定して給与明細を作成する"));
  popReCreateByOtherTemplate->setData(1);
  PopupTool->addSeparator();
  popExportSalarySlip = PopupTool->addAction(QStringLiteral("エクスポート"));
  // These numbers belong to popExportSalarySlipClick, 0 for export and 1 for import, and have
  // nothing to do with the 0 and 1 of the two items above.
  popExportSalarySlip->setData(0);
  popImportSalarySlip = PopupTool->addAction(QStringLiteral("インポート"));
  popImportSalarySlip->setData(1);
  for (QAction* a : {popReCreate, popReCreateByOtherTemplate})
    connect(a, &QAction::triggered, this, [this, a] { popReCreateClick(a); });
  for (QAction* a : {popExportSalarySlip, popImportSalarySlip})
    connect(a, &QAction::triggered, this, [this, a] { popExportSalarySlipClick(a); });
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* panel1 = new QHBoxLayout;
  ButtonMonthSelect = new TXvButton(ClientArea);
  ButtonMonthSelect->setObjectName(QStringLiteral("ButtonMonthSelect"));
  ButtonMonthSelect->SetCaption(QStringLiteral("直接指定"));
  ButtonMonthSelect->setFixedSize(140, 28);
  SetControlHint(ButtonMonthSelect, QStringLiteral("表示する月を直接指定します"));
  ButtonMonthSelect->OnClick = [this](QObject*) { ButtonMonthSelectClick(); };
  panel1->addWidget(ButtonMonthSelect);
  panel1->addStretch(1);
  layout->addLayout(panel1);

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetSalary = new QWidget(PageMain);
  SheetSalary->setObjectName(QStringLiteral("SheetSalary"));
  SheetScore = new QWidget(PageMain);
  SheetScore->setObjectName(QStringLiteral("SheetScore"));
  PageMain->addTab(SheetSalary, QStringLiteral("  給与明細一覧  "));
  PageMain->addTab(SheetScore, QStringLiteral("   成績表   "));
  layout->addWidget(PageMain, 1);

  auto* salary = new QVBoxLayout(SheetSalary);
  salary->setContentsMargins(2, 2, 2, 2);
  Splitter1 = new QSplitter(Qt::Vertical, SheetSalary);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  GridSalary = new TStringGrid(Splitter1);
  GridSalary->setObjectName(QStringLiteral("GridSalary"));
  GridSalary->SetOptions(GridSalary->Options() | goRowSelect | goColSizing);
  GridSalary->SetDefaultRowHeight(18);
  // With default drawing off, the cells get their look from GridSalaryDrawCell, which is connected
  // to both grids at the end of the constructor.
  GridSalary->SetDefaultDrawing(false);
  MBoxMemo = new QPlainTextEdit(Splitter1);
  MBoxMemo->setObjectName(QStringLiteral("MBoxMemo"));
  // The memo is shown; the page has no way to store an edited one.
  MBoxMemo->setReadOnly(true);
  Splitter1->addWidget(GridSalary);
  Splitter1->addWidget(MBoxMemo);
  Splitter1->setStretchFactor(0, 4);
  Splitter1->setStretchFactor(1, 1);
  salary->addWidget(Splitter1);
  LabelNoSystem = new QLabel(SheetSalary);
  LabelNoSystem->setObjectName(QStringLiteral("LabelNoSystem"));
  LabelNoSystem->setWordWrap(true);
  LabelNoSystem->setStyleSheet(QStringLiteral("color: red;"));
  LabelNoSystem->hide();
  salary->addWidget(LabelNoSystem);

  auto* score = new QHBoxLayout(SheetScore);
  score->setContentsMargins(2, 2, 2, 2);
  auto* scoreMain = new QVBoxLayout;
  auto* panel2 = new QHBoxLayout;
  LabelScoreMonth = new QLabel(SheetScore);
  LabelScoreMonth->setObjectName(QStringLiteral("LabelScoreMonth"));
  ButtonReloadScore = new TXvButton(SheetScore);
  ButtonReloadScore->setObjectName(QStringLiteral("ButtonReloadScore"));
  ButtonReloadScore->SetCaption(QStringLiteral("集計実行"));
  SetControlHint(ButtonReloadScore, QStringLiteral("集計を再実行します"));
  ButtonImportScore = new TXvButton(SheetScore);
  ButtonImportScore->setObjectName(QStringLiteral("ButtonImportScore"));
  ButtonImportScore->SetCaption(QStringLiteral("インポート"));
  SetControlHint(ButtonImportScore, QStringLiteral("ファイルから成績表をインポートします"));
  ButtonExportScore = new TXvButton(SheetScore);
  ButtonExportScore->setObjectName(QStringLiteral("ButtonExportScore"));
  ButtonExportScore->SetCaption(QStringLiteral("エクスポート"));
  SetControlHint(ButtonExportScore, QStringLiteral("成績表をファイルにエクスポートします"));
  for (TXvButton* b : {ButtonReloadScore, ButtonImportScore, ButtonExportScore}) b->setFixedSize(84, 26);
  ButtonReloadScore->OnClick = [this](QObject*) { ButtonReloadScoreClick(); };
  ButtonImportScore->OnClick = [this](QObject*) { ButtonImportScoreClick(); };
  ButtonExportScore->OnClick = [this](QObject*) { ButtonExportScoreClick(); };
  CBoxScoreFixed = new QCheckBox(QStringLiteral("成績を固定"), SheetScore);
  CBoxScoreFixed->setObjectName(QStringLiteral("CBoxScoreFixed"));
  // Qt emits clicked for the user's action but not for setChecked, so FillScoreGrid can set the
  // box from the project without causing a store.
  connect(CBoxScoreFixed, &QCheckBox::clicked, this, [this] { CBoxScoreFixedClick(); });
  panel2->addWidget(LabelScoreMonth);
  panel2->addStretch(1);
  panel2->addWidget(ButtonReloadScore);
  panel2->addWidget(ButtonImportScore);
  panel2->addWidget(ButtonExportScore);
  panel2->addWidget(CBoxScoreFixed);
  scoreMain->addLayout(panel2);
  GridScore = new TStringGrid(SheetScore);
  GridScore->setObjectName(QStringLiteral("GridScore"));
  GridScore->SetOptions(GridScore->Options() | goColSizing);
  GridScore->SetDefaultRowHeight(18);
  GridScore->SetDefaultDrawing(false);
  // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter could
  // not change the cursor over the sortable headings.
  GridScore->viewport()->setMouseTracking(true);
  scoreMain->addWidget(GridScore, 1);
  LabelStatus = new QLabel(SheetScore);
  LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
  scoreMain->addWidget(LabelStatus);
  score->addLayout(scoreMain, 1);
  PanelField = new QWidget(SheetScore);
  PanelField->setObjectName(QStringLiteral("PanelField"));
  auto* field = new QVBoxLayout(PanelField);
  field->setContentsMargins(2, 2, 2, 2);
  auto* fieldTop = new QHBoxLayout;
  fieldTop->addWidget(new QLabel(QStringLiteral("表示する項目"), PanelField));
  ButtonCloseFields1 = new TXvButton(PanelField);
  ButtonCloseFields1->setObjectName(QStringLiteral("ButtonCloseFields1"));
  ButtonCloseFields1->SetCaption(QStringLiteral("閉じる >>"));
  ButtonCloseFields1->setFixedSize(64, 22);
  SetControlHint(ButtonCloseFields1, QStringLiteral("ツールを閉じます"));
  ButtonCloseFields1->OnClick = [this](QObject*) { ButtonCloseFields1Click(); };
  fieldTop->addWidget(ButtonCloseFields1);
  field->addLayout(fieldTop);
  CLBoxField = new QListWidget(PanelField);
  CLBoxField->setObjectName(QStringLiteral("CLBoxField"));
  field->addWidget(CLBoxField, 1);
  // The width is also the panel's open or closed state: ButtonSelectFieldsClick reads anything
  // above 10 as open.
  PanelField->setFixedWidth(0);
  PanelField->hide();
  score->addWidget(PanelField);

  // Both grids share their handlers and pass themselves along. A double click in either edits the
  // member of GridSalary's current row, which works for the score table because UpdateRecreateMenu
  // moves both grids to the same member.
  for (TStringGrid* g : {GridSalary, GridScore}) {
    g->OnDrawCell = [this, g](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      GridSalaryDrawCell(g, canvas, col, row, rect);
    };
    g->OnDblClick = [this](QObject*) { ButtonEditSalarySlipClick(); };
    g->OnMouseDown = [this, g](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      GridSalaryMouseDown(g, x, y);
    };
  }
  GridScore->viewport()->installEventFilter(this);
}

TFormSalaryProject::~TFormSalaryProject() = default;

// The order matters: the data module comes first because the slip editor is handed the shared
// lists, and both projects must exist before OpenMonth fills them. A newly made project's own year
// and month decide which month is shown first.
void TFormSalaryProject::FormCreate() {
  TFormCustomChild::FormCreate();
  PageMain->setCurrentWidget(SheetSalary);
  GetDModuleSalary();  // the shared salary lists
  SlipEditor = TCustomSmallDlg::Create<TQaSalarySlipEditor>(this);
  SlipEditor->TemplateList = SalaryTemplates;
  SlipEditor->RowLibrary = SalaryTemplateRows;
  SystemChooser = TCustomSmallDlg::Create<TListDialog>(this);
  SystemChooser->SetHeaderText(QStringLiteral("給与システムを選択してください"));
  Project = std::make_unique<TVesmarSalaryProject>();
  PreviousProject = std::make_unique<TVesmarSalaryProject>();
  // The year the month menu starts with. Paging to another year inside the menu does not change
  // it.
  MenuYear = Project->Year;
  OpenMonth(Project->Year, Project->Month);
  PanelField->setFixedWidth(0);
  PanelField->hide();
}

// Brings the page up to date without loading the month again. The staff definitions are read first
// and the grid is filled last, so that it shows the settings copied in between. Slips already in
// the project stay as they were read.
void TFormSalaryProject::RefreshPage() {
  TFormCustomChild::RefreshPage();
  GetDModuleSalary()->LoadStaffDefs(SalaryStaffs);
  KeepScoresWithSlips();
  // The salary settings changed meanwhile (給与設定 → スタッフへの割り当て) are the month's too:
  // the list shows them and a new slip is made from them.
  for (int i = 0; i < Project->Staffs()->Count(); ++i) {
    TSalaryStaff* member = Project->Staffs()->GetItem(i);
    // A member without an entry keeps the settings loaded with the month.
    if (const TSalaryStaff* entry = ActiveSalaryStaff(member->ID())) {
      member->SalaryEnabled = entry->SalaryEnabled;
      member->Template = entry->Template;
      member->BaseSalary = entry->BaseSalary;
    }
  }
  FillSalaryGrid();
  LabelScoreMonth->setText(Project->GetScoreMonthText() + QStringLiteral("( ") +
                           FormatDateTime(QStringLiteral("yyyy/mm/dd"), Project->ScoreStartDate) + QStringLiteral("～") +
                           FormatDateTime(QStringLiteral("yyyy/mm/dd"), Project->ScoreEndDate) + QStringLiteral(")の成績"));
}

// ---- the month -------------------------------------------------------------------------

void TFormSalaryProject::OpenMonth(int Year, int Month) {
  // Year and month are set before anything else because the captions, the score term and the
  // loading all work from them.
  Project->Year = Year;
  Project->Month = Month;
  ButtonMonthSelect->SetCaption(Project->GetMonthText());
  SetTitle(Project->GetCaption());
  Project->SetScoreTerm();
  // January goes back to December of the year before: 2024 and 1 give 2023 and 12, while 2024 and
  // 5 give 2024 and 4. This project supplies the previous month when ButtonEditSalarySlipClick
  // makes a new slip.
  PreviousProject->Year = Month == 1 ? Year - 1 : Year;
  PreviousProject->Month = Month == 1 ? 12 : Month - 1;
  PreviousProject->SetScoreTerm();
  LoadCurrentProject();
  GetDModuleSalary()->LoadProject(PreviousProject.get());
  FillSalaryGrid();
  LabelScoreMonth->setText(Project->GetScoreMonthText() + QStringLiteral("( ") +
                           FormatDateTime(QStringLiteral("yyyy/mm/dd"), Project->ScoreStartDate) + QStringLiteral("～") +
                           FormatDateTime(QStringLiteral("yyyy/mm/dd"), Project->ScoreEndDate) + QStringLiteral(")の成績"));
  // The argument false is for routine collecting, under which a fixed table keeps its values; the
  // explicit recollection passes true. The mark is noted along with the collecting, and
  // CompleteScores has to run before the fill, or members without a score set would show empty
  // cells.
  GetDModuleSalary()->CollectStaffScores(Project.get(), false);
  NoteScoresCollected();
  CompleteScores();
  FillScoreGrid();
}

// Call this right after collecting scores. ScoresBehindSlips compares against this mark, so a
// missed call makes current scores look outdated and a needless one hides a change.
void TFormSalaryProject::NoteScoresCollected() { FScoreSlipsMark = StoreChangeMark(QString::fromLatin1(kStoreSlips)); }

// Tests for any difference, not for a larger value, so the mark needs no order.
bool TFormSalaryProject::ScoresBehindSlips() const {
  return StoreChangeMark(QString::fromLatin1(kStoreSlips)) != FScoreSlipsMark;
}

// Has to run before scores are used for a slip. A fixed table is only redrawn, for its status
// line; a table in step with the slips is left alone; otherwise the scores are collected anew.
// That can replace the score objects, so a TQaScore pointer taken before this call must not be
// used after it.
void TFormSalaryProject::KeepScoresWithSlips() {
  if (Project->ScoreFixed || !ScoresBehindSlips()) {
    // A fixed table stays; its status line tells when slips changed after it.
    if (Project->ScoreFixed) FillScoreGrid();
    return;
  }
  // Not fixed: the month's scores as the slips are now, as opening the month collects them.
  GetDModuleSalary()->CollectStaffScores(Project.get(), false);
  NoteScoresCollected();
  CompleteScores();
  FillScoreGrid();
}

// Gives each member a score set without touching the sets already there. The missing list holds
// plain pointers into the project's staff list, which stays valid because that list is not changed
// here.
void TFormSalaryProject::CompleteScores() {
  std::vector<const TSalaryStaff*> missing;
  for (int i = 0; i < Project->Staffs()->Count(); ++i)
    if (!Project->FindStaffScore(Project->Staffs()->GetItem(i))) missing.push_back(Project->Staffs()->GetItem(i));
  if (missing.empty()) return;
  // A fixed set stored before these members were there: their scores are collected, the set's
  // own scores stay as they are.
  TVesmarSalaryProject collected;
  // The scratch project takes over the month and the exact score term, so the added scores cover
  // the same days as the existing ones. Collecting into it, rather than into Project, is what
  // protects a fixed table's values.
  collected.Year = Project->Year;
  collected.Month = Project->Month;
  collected.ScoreYear = Project->ScoreYear;
  collected.ScoreMonth = Project->ScoreMonth;
  collected.ScoreStartDate = Project->ScoreStartDate;
  collected.ScoreEndDate = Project->ScoreEndDate;
  for (int i = 0; i < Project->Staffs()->Count(); ++i)
    collected.Staffs()->Add(TSalaryStaff::CreateFrom(Project->Staffs()->GetItem(i)));
  GetDModuleSalary()->CollectStaffScores(&collected, true);
  for (const TSalaryStaff* member : missing) {
    auto score = std::make_unique<TQaScore>();
    if (const TQaScore* found = collected.FindStaffScore(member)) {
      score->Assign(found);
    } else {
      // Nothing was collected for this member, so the set is built from the item catalogue. Its ID
      // is the member's number as text, for example 12 becomes "12", which ties the set to the
      // member.
      if (SalaryScoreItems) score->Items()->CopyFrom(SalaryScoreItems);
      score->ID = QString::number(member->ID());
    }
    Project->Scores()->Add(score.release());
  }
}

// Reads the staff definitions before the month itself. Only the answer 1 from LoadProject leads to
// saving at once; for any other answer the save is not attempted. When that save fails the user is
// told, but the page carries on with the project in memory.
void TFormSalaryProject::LoadCurrentProject() {
  TDModuleSalary* dm = GetDModuleSalary();
  dm->LoadStaffDefs(SalaryStaffs);
  if (dm->LoadProject(Project.get()) == 1 && !dm->SaveProject(Project.get()))
    ShowError(SalaryProjectNotStored(Project->GetMonthText() + QStringLiteral("の給与計算")));
}

void TFormSalaryProject::ButtonMonthSelectClick() {
  BuildMonthMenu(MenuYear);
  // Kept in a field so that the menu reopens in the same place after the user pages to another
  // year.
  FMonthMenuPlace = ButtonMonthSelect->mapToGlobal(QPoint(0, ButtonMonthSelect->height()));
  PopupMonth->popup(FMonthMenuPlace);
}

// Twelve month items carry the first day of their month, such as "2024/03/01", and the two year
// items carry just a year, such as "2023". The kind passed last, 0 or 1, tells MonthItemClick
// which of the two it has to parse.
void TFormSalaryProject::BuildMonthMenu(int Year) {
  PopupMonth->clear();
  for (int m = 1; m <= 12; ++m)
    AddMonthItem(SalaryProjectMonthText(Year, m),
                 FormatDateTime(QStringLiteral("yyyy/mm/dd"), EncodeDate(Year, m, 1)), 0);
  PopupMonth->addSeparator();
  AddMonthItem(QStringLiteral("前の年"), QString::number(Year - 1), 1);
  AddMonthItem(QStringLiteral("次の年"), QString::number(Year + 1), 1);
}

void TFormSalaryProject::AddMonthItem(const QString& caption, const QString& dateText, int kind) {
  QAction* item = PopupMonth->addAction(caption);
  // The status tip serves as storage: MonthItemClick reads the target from it, so its text must
  // stay parseable and is not free to be reworded.
  item->setStatusTip(dateText);
  item->setData(kind);
  connect(item, &QAction::triggered, this, [this, item] { MonthItemClick(item); });
}

void TFormSalaryProject::MonthItemClick(QAction* item) {
  const QString text = item->statusTip();
  if (item->data().toInt() == 1) {
    // Taken out of the item now and captured by value, because clearing the menu in BuildMonthMenu
    // destroys the item before the queued call is done with it.
    const int year = text.toInt();
    // The menu is rebuilt after the click has been handled, as the clicked item belongs to it.
    QMetaObject::invokeMethod(
        this,
        [this, year] {
          BuildMonthMenu(year);
          PopupMonth->popup(FMonthMenuPlace);
        },
        Qt::QueuedConnection);
    return;
  }
  TDateTime day = 0;
  // A text that is no date leaves the open month as it is.
  if (!TryStrToDate(text, day)) return;
  int y = 0, m = 0, d = 0;
  DecodeDate(day, y, m, d);
  OpenMonth(y, m);
}

// ---- the salary list -------------------------------------------------------------------

void TFormSalaryProject::FillSalaryGrid() {
  // Old cells and member pointers are wiped over the whole former size first. The grid holds plain
  // pointers, and after a month has been loaded the former ones may refer to members that no
  // longer exist.
  TStringGrid* g = GridSalary;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  g->SetColCount(7);
  const QStringList header{QStringLiteral("ID"),     QStringLiteral("スタッフ名"), QStringLiteral("店名"),
                           QStringLiteral("ランク"), QStringLiteral("給与システム"), QStringLiteral("給与計算"),
                           QStringLiteral("入力済")};
  // A width of -1 takes a column out of view, as ApplyScoreColumns does for unticked fields.
  // Column 5 is therefore filled but not shown.
  const int widths[] = {48, 120, 120, 120, 200, -1, 48};
  for (int c = 0; c < 7; ++c) {
    g->SetCells(c, 0, header[c]);
    g->SetColWidths(c, widths[c]);
  }
  g->SetFixedCols(2);
  const TSalaryStaffList* staffs = Project->Staffs();
  // There are at least two rows, since one is fixed as the header and a body row must remain. Five
  // members give 6 rows and none gives 2, the second being blank and without a member pointer.
  g->SetRowCount(std::max(staffs->Count() + 1, 2));
  for (int i = 0; i < staffs->Count(); ++i) {
    g->SetObjects(0, i + 1, staffs->GetItem(i));
    ShowSalaryRow(i + 1);
  }
  g->SetFixedRows(1);
  MBoxMemo->setPlainText(Project->Memo);
  // The notice appears as soon as one member's system cell is empty. Rows without a member pointer
  // are passed over, so an empty staff list does not trigger it.
  bool someWithout = false;
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->Objects(0, r) && g->Cells(4, r).isEmpty()) someWithout = true;
  LabelNoSystem->setText(QStringLiteral("給与システム欄が空のスタッフには") + SalaryNoSystemText());
  LabelNoSystem->setVisible(someWithout);
  g->InvalidateGrid();
}

// Renews a single row from the project, so that storing one slip needs no refill of the whole
// list. It relies on the member pointer FillSalaryGrid put into the row and does nothing without
// one.
void TFormSalaryProject::ShowSalaryRow(int Row) {
  TSalaryStaff* member = SalaryProjectMember(GridSalary, Row);
  if (!member) return;
  TStringGrid* g = GridSalary;
  g->SetCells(0, Row, QString::number(member->ID()));
  g->SetCells(1, Row, member->GetFullName());
  g->SetCells(2, Row, member->Shop() ? member->Shop()->GetCaption() : QString());
  g->SetCells(3, Row, member->Rank ? member->Rank->GetCaption() : QString());
  g->SetCells(5, Row, member->SalaryEnabled ? QStringLiteral("する") : QStringLiteral("しない"));
  QString system;
  // With a slip, the system shown is the template the slip was made from, even when the member has
  // since been assigned another. The member's own template is used only if the slip's template is
  // not found.
  if (const TQaSalarySlip* slip = Project->FindStaffSlip(member)) {
    if (const TQaSalarySlip* templ = SalaryTemplates ? SalaryTemplates->FindByID(slip->TemplateID) : nullptr)
      system = templ->Caption;
    else if (member->Template)
      system = member->Template->Caption;
    g->SetCells(6, Row, QStringLiteral("○"));
  } else {
    // Without a slip, the column tells which system a new one would use: the current staff entry
    // comes first, then the member as loaded with the month. If neither has a template the cell
    // stays empty, which is what the notice below the list looks for.
    const TSalaryStaff* entry = ActiveSalaryStaff(member->ID());
    if (entry && entry->Template)
      system = entry->Template->Caption;
    else if (member->Template)
      system = member->Template->Caption;
    g->SetCells(6, Row, QString());
  }
  g->SetCells(4, Row, system);
  g->InvalidateGrid();
}

// ---- the score table -------------------------------------------------------------------

int TFormSalaryProject::ScoreColumnWidth(int col) const {
  // The width is that of the widest text in the column, heading included, plus two blanks, and
  // never less than the default: a widest text of 90 against a default of 64 gives 90. It reads
  // the cells, so they have to be filled first.
  const QFontMetrics fm(GridScore->font());
  int width = GridScore->DefaultColWidth();
  for (int r = 0; r < GridScore->RowCount(); ++r)
    width = std::max(width, fm.horizontalAdvance(GridScore->Cells(col, r) + QStringLiteral("  ")));
  return width;
}

void TFormSalaryProject::FillScoreGrid() {
  CBoxScoreFixed->setChecked(Project->ScoreFixed);
  // A time of 10 or less, such as the 0 of a date never set, leaves the status without a
  // collection time.
  QString status = Project->LastUpdate > 10
                       ? QStringLiteral("集計日時：") +
                             FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\" hh\"時\"nn\"分\"ss\"秒\""),
                                            Project->LastUpdate)
                       : QString();
  if (Project->ScoreFixed && ScoresBehindSlips())
    status += QStringLiteral("　固定した成績です。この集計の後に伝票が保存または削除されています"
                             "（「集計実行」で今の伝票から集計し直せます）。");
  LabelStatus->setText(status);
  TStringGrid* g = GridScore;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  CLBoxField->clear();
  const QStringList fixed{QStringLiteral("ID"), QStringLiteral("スタッフ名"), QStringLiteral("店舗"), QStringLiteral("ランク")};
  const QString setting = Environment ? Environment->Salary.ScoreDisplayCols : QString();
  // The setting is a comma-separated list of column positions: 0 to 3 are the fixed columns and 4
  // onwards the visible score items in catalogue order. An empty setting shows everything, whereas
  // "0,1,4" shows the first score item and hides shop and rank.
  QStringList visible;
  for (const QString& part : setting.split(u',', Qt::SkipEmptyParts)) visible << part.trimmed();
  auto shown = [&visible](int col) { return visible.isEmpty() || visible.contains(QString::number(col)); };
  // Lines are added in column order, so the line number in CLBoxField equals the grid column.
  // StoreScoreColumns depends on this when it stores line numbers.
  auto addField = [this](const QString& caption, int col, bool checked, bool enabled) {
    auto* item = new QListWidgetItem(caption, CLBoxField);
    item->setData(Qt::UserRole, col);
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (enabled) flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  };
  int columns = 4;
  std::vector<TQaScoreItem*> items;
  if (SalaryScoreItems)
    for (TQaScoreItem* item : *SalaryScoreItems)
      if (item->Visible) items.push_back(item);
  g->SetColCount(std::max(4 + static_cast<int>(items.size()), 4));
  for (int c = 0; c < 4; ++c) {
    g->SetCells(c, 0, fixed[c]);
    // ID and name are ticked and disabled, so these two cannot be hidden.
    addField(fixed[c], c, c < 2 || shown(c), c >= 2);
  }
  for (TQaScoreItem* item : items) {
    g->SetCells(columns, 0, item->Caption);
    // The catalogue item is kept in the heading cell; the rows below read it back to know which
    // value belongs in the column.
    g->SetObjects(columns, 0, item);
    addField(item->Caption, columns, shown(columns), true);
    ++columns;
  }
  const TSalaryStaffList* staffs = Project->Staffs();
  g->SetRowCount(std::max(staffs->Count() + 1, 2));
  for (int i = 0; i < staffs->Count(); ++i) {
    TSalaryStaff* member = staffs->GetItem(i);
    const int row = i + 1;
    g->SetObjects(0, row, member);
    g->SetCells(0, row, QString::number(member->ID()));
    g->SetCells(1, row, member->GetFullName());
    g->SetCells(2, row, member->Shop() ? member->Shop()->GetCaption() : QString());
    g->SetCells(3, row, member->Rank ? member->Rank->GetCaption() : QString());
    if (const TQaScore* score = Project->FindStaffScore(member))
      for (int c = 4; c < columns; ++c) {
        const auto* catalogue = static_cast<const TQaScoreItem*>(g->Objects(c, 0));
        // Values are looked up by caption, not by position, because a member's set need not have
        // the catalogue's order or all of its items. An item the set lacks leaves its cell empty.
        const TQaScoreItem* value = score->Items()->FindByName(catalogue->Caption);
        g->SetCells(c, row, value ? value->FormatValue(value->GetFormat()) : QString());
      }
  }
  g->SetFixedRows(1);
  g->SetFixedCols(2);
  g->SetColWidths(0, 48);
  g->SetColWidths(1, 120);
  // Measured only now that the cells are filled. ApplyScoreColumns must come after it, or the
  // columns just hidden would get a width again.
  for (int c = 2; c < g->ColCount(); ++c) g->SetColWidths(c, ScoreColumnWidth(c));
  ApplyScoreColumns();
  g->InvalidateGrid();
}

// Disabled lines are the ID and name columns, which keep the fixed widths set by FillScoreGrid. A
// column ticked again gets its width from its contents, because -1 has replaced the former one.
void TFormSalaryProject::ApplyScoreColumns() {
  for (int i = 0; i < CLBoxField->count(); ++i) {
    const QListWidgetItem* item = CLBoxField->item(i);
    if (!(item->flags() & Qt::ItemIsEnabled)) continue;
    const int col = item->data(Qt::UserRole).toInt();
    if (col >= GridScore->ColCount()) continue;
    GridScore->SetColWidths(col, item->checkState() == Qt::Checked ? ScoreColumnWidth(col) : -1);
  }
  GridScore->InvalidateGrid();
}

void TFormSalaryProject::StoreScoreColumns() {
  // The disabled lines count as chosen, so unticking everything else stores "0,1" and not an empty
  // text, which would mean that all columns are shown.
  QStringList cols;
  for (int i = 0; i < CLBoxField->count(); ++i) {
    const QListWidgetItem* item = CLBoxField->item(i);
    if (!(item->flags() & Qt::ItemIsEnabled) || item->checkState() == Qt::Checked) cols << QString::number(i);
  }
  if (!Environment) return;
  Environment->Salary.ScoreDisplayCols = cols.join(u',');
  SaveSalaryEnv(Environment->Salary);
}

void TFormSalaryProject::ButtonSelectFieldsClick() {
  // The button works as a switch: an open panel is closed in the same way as by its own button,
  // which also stores the ticks.
  if (PanelField->width() > 10) {
    ButtonCloseFields1Click();
    return;
  }
  // The fields are the score table's columns: the panel opens beside the table.
  PageMain->setCurrentWidget(SheetScore);
  PanelField->setFixedWidth(160);
  PanelField->show();
}

void TFormSalaryProject::ButtonCloseFields1Click() {
  // A closed panel is 0 wide and shows none of its controls.
  PanelField->setFixedWidth(0);
  PanelField->hide();
  // Ticks take effect here, when the panel closes. Storing does nothing without an Environment,
  // but the columns are still shown or hidden for this session.
  StoreScoreColumns();
  ApplyScoreColumns();
}

// ---- selection, sorting and drawing ----------------------------------------------------

void TFormSalaryProject::GridSalaryMouseDown(TStringGrid* grid, int X, int Y) {
  int col = -1, row = -1;
  if (!grid->MouseToCell(X, Y, col, row)) return;
  // A click on any body cell, the fixed ID and name columns included, selects the whole row.
  if (col >= 0 && row >= 1) {
    grid->SetRow(row);
    grid->InvalidateGrid();
    UpdateRecreateMenu(grid);
    return;
  }
  if (row == 0 && col >= 0 && col <= 2) {
    // Shop sorts through SortSalaryStaffs, ID and name both by ID. The sort reorders the project's
    // member list itself, so the score table, whose rows follow that list, is filled again.
    if (col == 2)
      SortSalaryStaffs(Project->Staffs(), false);
    else
      Project->Staffs()->SortByID();
    FillScoreGrid();
  }
}

bool TFormSalaryProject::eventFilter(QObject* watched, QEvent* event) {
  // The range of headings that get the hand cursor has to match the one GridSalaryMouseDown sorts
  // by. The event is always passed on to the base class, so the grid still handles the move
  // itself.
  if (GridScore && event->type() == QEvent::MouseMove && watched == GridScore->viewport()) {
    const auto* e = static_cast<QMouseEvent*>(event);
    int col = -1, row = -1;
    const bool header = GridScore->MouseToCell(e->position().toPoint().x(), e->position().toPoint().y(), col, row) &&
                        row == 0 && col >= 0 && col <= 2;
    GridScore->viewport()->setCursor(header ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  return TFormCustomChild::eventFilter(watched, event);
}

void TFormSalaryProject::UpdateRecreateMenu(TStringGrid* grid) {
  TSalaryStaff* member = SalaryProjectMember(grid, grid->Row());
  if (!member) return;
  if (member->Template) {
    popReCreate->setText(QStringLiteral("「") + member->Template->Caption + QStringLiteral("」で給与明細を作り直す"));
    popReCreate->setData(0);
  } else {
    // Without a template of the member's own there is nothing to name in the menu, and the 1 makes
    // popReCreateClick ask for a salary system.
    popReCreate->setText(QStringLiteral("給与明細を作り直す"));
    popReCreate->setData(1);
  }
  TStringGrid* other = grid == GridSalary ? GridScore : GridSalary;
  // Finds the same member in the other grid by its pointer and selects that row. CurrentStaff
  // reads GridSalary alone, so without this step a choice made in the score table would not reach
  // the slip commands.
  for (int r = 1; r < other->RowCount(); ++r)
    if (other->Objects(0, r) == member) {
      other->SetRow(r);
      other->InvalidateGrid();
      break;
    }
}

void TFormSalaryProject::GridSalaryDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    SalaryProjectPaintCell(canvas, rect, text, clGridHeader, true, 1);
    return;
  }
  // The current row's colour wins over the others; elsewhere columns 0 and 1 get the row label
  // colour and the rest are white.
  const TColor back = row == grid->Row() ? clGridCurrentRow : col >= 2 ? clWhite : clGridRowLabel;
  // In the salary list the ID is on the right, columns 1 to 4 on the left and the last two
  // centred. In the score table only the name is on the left, so that the figures line up on the
  // right.
  int align = 2;
  if (grid == GridSalary) {
    align = col == 0 ? 2 : col <= 4 ? 0 : 1;
  } else {
    align = col == 1 ? 0 : 2;
  }
  SalaryProjectPaintCell(canvas, rect, text, back, false, align);
}

// ---- slips -----------------------------------------------------------------------------

TStaff* TFormSalaryProject::CurrentStaff() const { return SalaryProjectMember(GridSalary, GridSalary->Row()); }

// Callers change the project only when this answers true. After a refusal, SlipChangedElsewhere
// tells a conflict with another PC from a failed write, so it is read straight after the call.
bool TFormSalaryProject::SaveSlipOrSay(TQaSalarySlip* slip) {
  TDModuleSalary* dm = GetDModuleSalary();
  if (dm->SaveSlip(Project.get(), slip)) return true;
  ShowError(dm->SlipChangedElsewhere ? SalaryProjectChangedElsewhere(QStringLiteral("保存しませんでした"))
                                     : SalaryProjectNotStored(QStringLiteral("給与明細")));
  return false;
}

void TFormSalaryProject::ButtonEditSalarySlipClick() {
  auto* member = static_cast<TSalaryStaff*>(CurrentStaff());
  if (!member) return;
  // Comes before the score is looked up, since a new collection can replace the score sets that
  // FindStaffScore points to.
  KeepScoresWithSlips();
  TQaSalarySlip* slip = Project->FindStaffSlip(member);
  const TQaScore* score = Project->FindStaffScore(member);
  // The editor works on this copy; the project's slip takes it only once it is stored.
  std::unique_ptr<TQaSalarySlip> work;
  if (slip) {
    work = std::make_unique<TQaSalarySlip>();
    work->Assign(slip);
    // An existing slip is opened with the month's present scores, not with those it was stored
    // with. They reach the project's slip only if the user confirms and the store succeeds.
    if (score) work->Score()->Assign(score);
  } else {
    work = Project->NewStaffSlip(member, member->Template, PreviousProject.get());
  }
  SlipEditor->ScoreColumns = Environment ? Environment->Salary.ScoreDisplayCols : QString();
  if (!SlipEditor->Execute(work.get())) return;
  if (!SaveSlipOrSay(work.get())) return;
  // An existing slip is overwritten in place, so its object and its position in the list stay the
  // same; a new one is handed over to the list.
  if (slip)
    slip->Assign(work.get());
  else
    Project->Slips()->Add(std::move(work));
  ShowSalaryRow(GridSalary->Row());
}

void TFormSalaryProject::ButtonDelSalarySlipClick() {
  TStaff* member = CurrentStaff();
  if (!member) return;
  TQaSalarySlip* slip = Project->FindStaffSlip(member);
  if (!slip) return;
  if (Dialogs().MessageDlg(member->GetFullName() + QStringLiteral("の給与明細\r\n") + slip->Caption +
                               QStringLiteral("\r\nを削除します。\r\n\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // A refused delete answers false; the data module logs the engine's text.
  TDModuleSalary* dm = GetDModuleSalary();
  // The store goes first and the list follows, so after a refusal the slip is still shown. The
  // slip pointer must not be used once it has been deleted from the list.
  if (!dm->DeleteSlip(Project.get(), slip)) {
    ShowError(dm->SlipChangedElsewhere ? SalaryProjectChangedElsewhere(QStringLiteral("削除しませんでした"))
                                       : QStringLiteral("給与明細を削除できませんでした。\r\n") +
                                             QStringLiteral("データフォルダに書き込めるか確かめてから、もう一度操作してください。"));
    return;
  }
  Project->Slips()->Delete(Project->Slips()->IndexOf(slip));
  FillSalaryGrid();
}

// Returns a template from the shared list, not a copy, or null when the user cancels or chooses
// nothing. Only templates with Status 0 are offered.
TQaSalarySlip* TFormSalaryProject::PickSalarySystem() {
  TNumberedList entries;
  if (SalaryTemplates)
    for (int i = 0; i < SalaryTemplates->Count(); ++i) {
      const TQaSalarySlip* templ = SalaryTemplates->GetItem(i);
      if (templ->Status != 0) continue;
      bool ok = false;
      // The list dialog works with numbered entries, so the template's text ID goes in as a number
      // and comes back as text for FindByID: "7" becomes 7 and then "7" again.
      const int id = templ->ID.toInt(&ok);
      entries.Add(TNumberedObject::NewWithID(ok ? id : 0, templ->Caption));
    }
  SystemChooser->SetMultiSelect(false);
  SystemChooser->SetList(&entries);
  const bool chosen = SystemChooser->Execute();
  TNumberedObject* entry = chosen ? SystemChooser->GetSelectedItem() : nullptr;
  TQaSalarySlip* result = entry ? SalaryTemplates->FindByID(QString::number(entry->ID())) : nullptr;
  // The entries are local to this method while the dialog lives on with the page, so the list is
  // taken away before they go. The chosen entry has been turned into a template by then.
  SystemChooser->SetList(nullptr);
  return result;
}

void TFormSalaryProject::popReCreateClick(QAction* item) {
  auto* member = static_cast<TSalaryStaff*>(CurrentStaff());
  if (!member) return;
  TQaSalarySlip* old = Project->FindStaffSlip(member);
  // The question is asked only when there is a slip to replace.
  if (old && Dialogs().MessageDlg(member->GetFullName() + QStringLiteral("の給与明細\r\n") + old->Caption +
                                      QStringLiteral("\r\nを作り直します。\r\n\r\nよろしいですか？"),
                                  TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  const TQaSalarySlip* templ = item->data().toInt() == 1 ? PickSalarySystem() : member->Template;
  // Null either because the chooser was cancelled or because the member has no template; the
  // existing slip is then left as it is.
  if (!templ) return;
  KeepScoresWithSlips();
  // Unlike the edit button, which passes PreviousProject for a new slip, this hands over no
  // previous month.
  std::unique_ptr<TQaSalarySlip> slip = Project->NewStaffSlip(member, templ, nullptr);
  SlipEditor->ScoreColumns = Environment ? Environment->Salary.ScoreDisplayCols : QString();
  if (!SlipEditor->Execute(slip.get())) return;
  if (!SaveSlipOrSay(slip.get())) return;
  // Reached only after the new slip is stored. The old one leaves the list before the new one
  // enters, so the list does not hold two slips for the member.
  if (old) Project->Slips()->Delete(Project->Slips()->IndexOf(old));
  Project->Slips()->Add(std::move(slip));
  ShowSalaryRow(GridSalary->Row());
}

void TFormSalaryProject::popExportSalarySlipClick(QAction* item) {
  TStaff* member = CurrentStaff();
  if (!member) return;
  // May be null: export then stops, while import goes on and adds a new slip.
  TQaSalarySlip* slip = Project->FindStaffSlip(member);
  const QString filter = QStringLiteral("XMLファイル(*.xml)|*.xml");
  if (item->data().toInt() == 0) {
    if (!slip) return;
    QString fileName = slip->Caption;
    if (!Dialogs().SaveFileDialog(QStringLiteral("エクスポート"), filter, fileName)) return;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".xml");
    TQaSalarySlipXML writer;
    writer.Target = slip;
    if (!writer.SaveToFile(fileName))
      ShowError(QStringLiteral("給与明細をファイルに書き出せませんでした。\r\n") + fileName);
    return;
  }
  QString fileName;
  if (!Dialogs().OpenFileDialog(QStringLiteral("インポート"), filter, fileName)) return;
  // The file is read into a copy: the slip takes it only when it read back whole and is stored.
  auto read = std::make_unique<TQaSalarySlip>();
  if (slip) read->Assign(slip);
  TQaSalarySlipXML reader;
  reader.Target = read.get();
  if (!reader.LoadFromFile(fileName)) {
    ShowError(QStringLiteral("給与明細のファイルを読み込めませんでした。\r\n") + fileName +
              QStringLiteral("\r\n給与明細をエクスポートしたXMLファイルを指定してください。"));
    return;
  }
  // The ID in the file gives way to that of the selected member, so a slip exported for member 5
  // and imported while member 8 is selected is stored as the slip of member 8.
  read->ID = QString::number(member->ID());
  if (!SaveSlipOrSay(read.get())) return;
  if (slip)
    slip->Assign(read.get());
  else
    Project->Slips()->Add(std::move(read));
  ShowSalaryRow(GridSalary->Row());
}

void TFormSalaryProject::ButtonToolClick() {
  PopupTool->popup(ButtonTool->mapToGlobal(QPoint(0, ButtonTool->height())));
}

// ---- score operations ------------------------------------------------------------------

bool TFormSalaryProject::StoreScores() {
  // On false the user has already been told, and the caller has to put back whatever it changed in
  // the project.
  if (GetDModuleSalary()->SaveScores(Project.get())) return true;
  ShowError(SalaryProjectNotStored(QStringLiteral("成績表")));
  return false;
}

void TFormSalaryProject::ButtonReloadScoreClick() {
  if (Project->ScoreFixed &&
      Dialogs().MessageDlg(QStringLiteral("この成績表は固定されています。\r\n操作を続行すると成績の数字が変わる場合があります。\r\n\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // Collecting overwrites the scores in place, so the scores, the collection time and the slip
  // mark are kept to undo it.
  TQaScoreList before;
  SalaryProjectCopyScores(Project->Scores(), &before);
  const TDateTime lastUpdate = Project->LastUpdate;
  const uint64_t slipsMark = FScoreSlipsMark;
  GetDModuleSalary()->CollectStaffScores(Project.get(), true);
  NoteScoresCollected();
  if (!StoreScores()) {
    SalaryProjectCopyScores(&before, Project->Scores());
    Project->LastUpdate = lastUpdate;
    // The mark goes back together with the scores. Otherwise ScoresBehindSlips would report the
    // restored old scores as being in step with the present slips.
    FScoreSlipsMark = slipsMark;
  }
  FillScoreGrid();
}

void TFormSalaryProject::CBoxScoreFixedClick() {
  // The box has already changed when this runs, so the project follows it, and a failed store
  // turns both back.
  const bool before = Project->ScoreFixed;
  Project->ScoreFixed = CBoxScoreFixed->isChecked();
  if (!StoreScores()) {
    Project->ScoreFixed = before;
    CBoxScoreFixed->setChecked(before);
  }
}

void TFormSalaryProject::ButtonImportScoreClick() {
  QString fileName;
  if (!Dialogs().OpenFileDialog(QStringLiteral("インポート"), QStringLiteral("XMLファイル(*.xml)|*.xml"), fileName))
    return;
  // The file is read into a list of its own, so one that cannot be read leaves the shown table
  // untouched.
  TQaScoreList read;
  TQaScoreListXML reader;
  reader.Target = &read;
  if (!reader.LoadFromFile(fileName)) {
    ShowError(QStringLiteral("成績表のファイルを読み込めませんでした。\r\n") + fileName +
              QStringLiteral("\r\n成績表をエクスポートしたXMLファイルを指定してください。"));
    return;
  }
  TQaScoreList before;
  SalaryProjectCopyScores(Project->Scores(), &before);
  const bool fixedBefore = Project->ScoreFixed;
  SalaryProjectCopyScores(&read, Project->Scores());
  // Only a fixed table keeps its values when the month is opened again.
  Project->ScoreFixed = true;
  // Scores and the fixed flag were changed together and are undone together, or old collected
  // scores would be left marked as fixed.
  if (!StoreScores()) {
    SalaryProjectCopyScores(&before, Project->Scores());
    Project->ScoreFixed = fixedBefore;
  }
  FillScoreGrid();
}

void TFormSalaryProject::ButtonExportScoreClick() {
  QString fileName = QStringLiteral("成績表-") + Project->GetScoreMonthText();
  if (!Dialogs().SaveFileDialog(QStringLiteral("エクスポート"),
                                QStringLiteral("CSVファイル(*.csv)|*.csv|XMLファイル(*.xml)|*.xml"), fileName))
    return;
  // The first kind, CSV, is the one offered.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".csv");
  // The suffix decides the format, in either letter case. XML writes the project's score sets,
  // which ButtonImportScoreClick can read again; any other suffix writes CSV from the grid.
  if (QFileInfo(fileName).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) {
    TQaScoreListXML writer;
    writer.Target = Project->Scores();
    if (!writer.SaveToFile(fileName)) ShowError(QStringLiteral("成績表をファイルに書き出せませんでした。\r\n") + fileName);
    return;
  }
  // An answer of 0 means the file was written.
  if (ExportGridToCsv(GridScore, fileName) != 0) ShowCsvWriteError(fileName);
}

// ---- printing --------------------------------------------------------------------------

void TFormSalaryProject::ButtonPrintClick() {
  // What gets printed depends on the sheet in front: slips through the salary print dialog, scores
  // through the general one.
  if (PageMain->currentWidget() == SheetSalary) {
    TSalaryPrintDlg* dlg = PrintDlg ? PrintDlg : GetSalaryPrintDlg();
    // Set before each run because the dialog does not own the project and may be the one shared by
    // the program; Execute needs the month this page has open.
    dlg->Project = Project.get();
    dlg->Execute();
    return;
  }
  TNormalPrintDlg* dlg = NormalPrintDlg();
  dlg->Param->Orientation = 1;
  dlg->Param->JobTitle = Title();
  auto run = [this](TVesmarCustomPrintDlg*, TVesmarPrintParam* param) { PrintScoreGrid(param); };
  dlg->OnPrint = run;
  dlg->OnPreview = run;
  // The callbacks capture this page, and the dialog outlives this call. Clearing them in a
  // destructor also covers leaving Execute by an exception, so no later print job can call back
  // into the page.
  struct TUnbind {
    TNormalPrintDlg* Dlg;
    ~TUnbind() {
      Dlg->OnPrint = nullptr;
      Dlg->OnPreview = nullptr;
    }
  } unbind{dlg};
  dlg->Execute();
}

// Serves both as the print and as the preview callback, so the two come from one and the same
// setup; only the last call differs.
void TFormSalaryProject::PrintScoreGrid(TVesmarPrintParam* param) {
  TVesmarGridPrinter printer(&NormalPrintDlg()->Printer().Printer());
  printer.ResetLayout();
  printer.SetOrientation(1);
  printer.Title = Title();
  printer.SetGrid(GridScore);
  printer.OnDrawCell = [](TStringGrid*, QPainter&, int col, int row, TCellParam& p) { ScoreCellFormat(col, row, p); };
  if (param->Preview)
    printer.Preview();
  else
    printer.Print();
}

// Gives paper the same heading, colours and alignment that GridSalaryDrawCell gives the score
// table, but without the current row's colour. A change to the look of one has to be made in the
// other as well.
void TFormSalaryProject::ScoreCellFormat(int col, int row, TCellParam& param) {
  if (row == 0) {
    param.HorzAlign = 1;
    param.Font.setBold(true);
    param.Color = clGridHeader;
    return;
  }
  param.Color = col >= 2 ? clWhite : clGridRowLabel;
  param.HorzAlign = col == 1 ? 0 : 2;
}

TFormSalaryProject* GetFormSalaryProject() {
  // A QPointer turns null when its object is destroyed, so after the page has been closed and
  // deleted the next call makes a new one instead of returning a dangling pointer.
  static QPointer<TFormSalaryProject> page;
  if (!page) page = CreateChildPage<TFormSalaryProject>();
  return page;
}
