/*
 * Builds a staff ranking for a period and shows it per item, as a plain list and as an overall
 * points table. LoadData has the data module fill the crew table, then LoadGrids turns each
 * selected field into a four-column group of GridByItem. RankAndScore reads the values back from
 * those cell texts, writes places and points beside them and adds the points up in GridMVP. The
 * grids are thus the working store, with staff IDs kept in the cells' object slots, and filling
 * must come before scoring and scoring before sorting. Painting and printing derive colours and
 * captions from the place texts, so those cells must stay plain numbers.
 */
#include "shopreports/crew/VesmarRankingCrewFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "ui/controls/BasisLine.h"
#include "shopreports/crew/VesmarRankingCrewConfigDlg.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const QString kCrewTable = QStringLiteral("~Ranking_Crew.db");
constexpr int kCrewFirstItem = 4;  // StaffID, 担当者名, 店舗名 and ランク are never ranked
// Place, name, value and points columns of one group. SplitItemGrid also falls back on these
// widths for printed columns that have no source column.
constexpr int kGroupWidths[4] = {28, 80, 72, 28};
constexpr int kMVPWidths[3] = {64, 80, 64};

// The ID itself is stored in the pointer slot; nothing is allocated and the pointer must never be
// dereferenced. ID 0 looks the same as an empty slot, so only positive IDs can be scored.
void* StaffObject(int staffID) { return reinterpret_cast<void*>(static_cast<intptr_t>(staffID)); }

TStringGrid* MakeCrewGrid(QWidget* host, const char* name) {
  TStringGrid* grid = MakeSheetGrid(host, name);
  grid->SetDefaultColWidth(48);
  return grid;
}

// Reaches only cells inside the grid's present size, so callers run it before they change the row
// or column count.
void ClearCrewGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// The place a "NO" (or "ランキング") cell holds; 0 for a text that is no place.
int CellPlace(const TStringGrid* grid, int col, int row) {
  // Headings such as "NO" and the filler "-" fail the conversion and give 0, which PlaceColor
  // paints black.
  bool ok = false;
  const int place = grid->Cells(col, row).trimmed().toInt(&ok);
  return ok ? place : 0;
}

// Fills the cell, then draws the text on one line, centred vertically: alignment 0 left with
// one blank before the text, 1 centred, 2 right with one blank after it.
void DrawCrewCell(QPainter& canvas, const QRect& rect, const QString& text, TColor background, int alignment,
                  TColor fontColor, bool bold) {
  // The save and restore pair keeps the bold font and the pen colour from carrying over into the
  // next cell.
  canvas.save();
  canvas.fillRect(rect, ToQColor(background));
  QFont font = canvas.font();
  font.setBold(bold);
  canvas.setFont(font);
  canvas.setPen(ToQColor(fontColor));
  Qt::Alignment align = Qt::AlignVCenter;
  QString shown = text;
  if (alignment == 0) {
    align |= Qt::AlignLeft;
    shown.prepend(u' ');
  } else if (alignment == 1) {
    align |= Qt::AlignHCenter;
  } else {
    align |= Qt::AlignRight;
    shown.append(u' ');
  }
  canvas.drawText(rect, static_cast<int>(align) | Qt::TextSingleLine, shown);
  canvas.restore();
}

// A value of the crew table as the item groups and the list show it.
QString CrewValueText(const TField& field, TFieldType type, bool zeroWhenEmpty) {
  // These texts are also what RankAndScore compares, so rounding here decides ties: 12.34 and
  // 12.26 both become "12.3" and share a place. Both number types return before the null test, so
  // zeroWhenEmpty matters only for the other types.
  if (type == TFieldType::ftFloat) return FormatFloat(QStringLiteral("0.0"), field.AsFloat());
  if (type == TFieldType::ftCurrency) return FormatCurr(QStringLiteral(",0"), field.AsCurrency());
  if (zeroWhenEmpty && field.IsNull()) return QStringLiteral("0");
  return field.AsString();
}

}  // namespace

TFormRankingCrew::TFormRankingCrew(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormRankingCrew"));
  SetCaption(QStringLiteral("スタッフMVP"));

  ButtonReturnRateConfig = MakeAnalyzeToolButton(ToolBar, "ButtonReturnRateConfig", QStringLiteral("設定"),
                                                 QStringLiteral("再来率表に関する設定を変更します"), 100);
  ButtonReturnRateConfig->OnClick = [this](QObject*) { ButtonReturnRateConfigClick(); };
  ButtonSpacer = MakeAnalyzeToolButton(ToolBar, "ButtonSpacer", QString(), QString(), 101);
  ButtonSpacer->setEnabled(false);

  // A widget can hold only one layout, so one already set on ClientArea is reused and a new one is
  // made only when there is none.
  auto* area = qobject_cast<QVBoxLayout*>(ClientArea->layout());
  if (!area) {
    area = new QVBoxLayout(ClientArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
  }
  Splitter1 = new QSplitter(Qt::Horizontal, ClientArea);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  area->addWidget(Splitter1);
  PageMain = new QTabWidget(Splitter1);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetRankingByItem = AddSheetTab(PageMain, "SheetRankingByItem", QStringLiteral("項目別に表示"));
  SheetList = AddSheetTab(PageMain, "SheetList", QStringLiteral("一覧で表示"));
  GridByItem = MakeCrewGrid(SheetRankingByItem, "GridByItem");
  GridRanking = MakeCrewGrid(SheetList, "GridRanking");
  PanelMVP = new QWidget(Splitter1);
  PanelMVP->setObjectName(QStringLiteral("PanelMVP"));
  auto* mvp = new QVBoxLayout(PanelMVP);
  mvp->setContentsMargins(4, 4, 4, 4);
  mvp->setSpacing(4);
  LabelMVP = new QLabel(QStringLiteral("総合ランキング"), PanelMVP);
  LabelMVP->setObjectName(QStringLiteral("LabelMVP"));
  LabelMVP->setAlignment(Qt::AlignCenter);
  mvp->addWidget(LabelMVP);
  GridMVP = MakeCrewGrid(PanelMVP, "GridMVP");
  Splitter1->addWidget(PageMain);
  Splitter1->addWidget(PanelMVP);
  // Extra width goes to the tab pages; the overall ranking keeps its width until the user moves
  // the splitter.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  PanelMVP->setMinimumWidth(120);
  PanelMVP->resize(254, PanelMVP->height());
  Splitter1->setSizes({800, 254});
  LabelBasis = MakeBasisLine(ClientArea);
  area->addWidget(LabelBasis);

  GridByItem->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridByItemDrawCell(canvas, col, row, rect);
  };
  GridRanking->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridRankingDrawCell(canvas, col, row, rect);
  };
  GridMVP->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridMVPDrawCell(canvas, col, row, rect);
  };
  // A new current cell or a scroll repaints the whole grid (the current row is coloured).
  for (TStringGrid* grid : {GridByItem, GridRanking, GridMVP}) {
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
    grid->OnSelectCell = [grid](QObject*, int, int, bool&) { grid->InvalidateGrid(); };
  }
  // Gives the overall grid its headings and single row before the first load.
  ClearMVPGrid();
}

TFormRankingCrew::~TFormRankingCrew() = default;

// BuildCrewRanking takes only the two dates, so a shop choice would have no effect on this page;
// the office panel is hidden and the shop box locked.
void TFormRankingCrew::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  PanelOffice->hide();
  ComboShop->setEnabled(false);
}

void TFormRankingCrew::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  // Nothing is built while the page is still initializing. After that the order matters: LoadGrids
  // only reads the crew table, so BuildCrewRanking has to fill it first.
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  GetDModuleOriginal()->BuildCrewRanking(StartDate, EndDate);
  SetBasisLine(LabelBasis, BasisText(EndDate));
  LoadGrids();
}

QString TFormRankingCrew::BasisText(TDateTime endDate) {
  const int days = Environment->RankingCrew.DaysOfReturnRate;
  int year = 0, month = 0;
  // Year and month come back through the reference arguments. The day count passed here is the one
  // printed in the text, so the month and the wording agree.
  TDModuleOriginal::CrewReturnRateMonth(endDate, days, year, month);
  // Without a visit type of ID 1, the text shows the bare "1" in place of its caption.
  const TNumberedObject* type = VisitTypeList ? VisitTypeList->FindByID(1) : nullptr;
  return QStringLiteral(
             "主担売上・動員数は、スタッフが担当した伝票（全店）の集計です（売上はクレーム来店を含み、客数は含みません）。"
             "　指名売上・指名客数は、そのうちこのスタッフ自身を指名した伝票だけを数えます（ほかのスタッフを指名した伝票と"
             "指名のない伝票は含みません）。　再来率は、%1年%2月の来店種別「%3」の来店客（全店）のうち%4日以内に再来した"
             "割合です。")
      .arg(year)
      .arg(month)
      .arg(type ? type->GetCaption() : QStringLiteral("1"))
      .arg(days);
}

// An empty selection means every item. The list is the one LoadGrids parsed last, so a changed
// setting takes effect only after LoadGrids has run.
bool TFormRankingCrew::IsFieldSelected(const QString& fieldName) const {
  return FSelectedFields.isEmpty() || FSelectedFields.contains(fieldName);
}

// IDs are compared as text, so a setting entry must be written as QString::number writes it: "7"
// leaves out staff member 7, "07" does not.
bool TFormRankingCrew::IsStaffCounted(int staffID) const { return !FIgnoreStaffs.contains(QString::number(staffID)); }

// Rebuilds all three grids from the crew table as it stands, without recalculating the table. It
// parses the settings first, because the field and staff tests used while filling depend on them.
void TFormRankingCrew::LoadGrids() {
  const TRankingCrewEnv& env = Environment->RankingCrew;
  const auto commaList = [](const QString& text) {
    QStringList list;
    for (const QString& entry : text.split(u',', Qt::SkipEmptyParts))
      if (!entry.trimmed().isEmpty()) list << entry.trimmed();
    return list;
  };
  FSelectedFields = commaList(env.Fields);
  FIgnoreStaffs = commaList(env.IgnoreStaffs);

  ClearCrewGrid(GridByItem);
  TTable& crew = GetDModuleOriginal()->TableRanking_Crew;
  int groups = 0, rows = 1;
  std::vector<int> ranked;  // per group
  {
    // The block ends before FillListGrid runs, since that method opens the same table object for
    // itself.
    TDataSetCloser closer(crew);
    crew.Close();
    crew.SetTableName(kCrewTable);
    crew.Open();
    // Names and types are copied out of the field list first, so that the number of groups is
    // known before any group is written.
    std::vector<std::pair<QString, TFieldType>> items;
    for (int i = kCrewFirstItem; i < crew.FieldCount(); ++i) {
      const TField& f = crew.Fields(i);
      if (IsFieldSelected(f.FieldName())) items.emplace_back(f.FieldName(), f.DataType());
    }
    // Every group is filled before the filler rows are known: the grid gets the columns of
    // all groups first.
    GridByItem->SetColCount(std::max(1, 4 * static_cast<int>(items.size())));
    for (const auto& [name, type] : items) {
      ranked.push_back(FillItemColumn(name, type, groups * 4));
      // rows starts at 1 and follows the tallest group, so even with nobody counted there is one
      // body row, filled with "-".
      rows = std::max(rows, ranked.back());
      ++groups;
    }
  }
  GridByItem->SetColCount(std::max(1, 4 * groups));
  // FillItemColumn only ever adds rows, so the count is set here to the heading plus the tallest
  // group, which also removes rows left from a longer earlier load.
  GridByItem->SetRowCount(rows + 1);
  GridByItem->SetFixedRows(1);
  GridByItem->SetFixedCols(0);
  // Every row of a group below its last ranked staff member reads "-".
  for (int g = 0; g < groups; ++g)
    for (int r = ranked[static_cast<size_t>(g)] + 1; r <= rows; ++r)
      for (int p = 0; p < 4; ++p) GridByItem->SetCells(g * 4 + p, r, QStringLiteral("-"));
  // A selection naming only fields before kCrewFirstItem, such as 店舗名, gives no group at all. The
  // single column left may still have the width of a place column, so it gets the default width
  // again.
  if (groups == 0) GridByItem->SetColWidths(0, GridByItem->DefaultColWidth());
  // Needs the final row count, because points are derived from it, and the staff IDs that
  // FillItemColumn left in the points cells.
  RankAndScore();
  FillListGrid();
  GridByItem->InvalidateGrid();
}

// Fills one group starting at col and returns how many staff members it lists. Places are
// provisional running numbers and points stay empty until RankAndScore overwrites both.
int TFormRankingCrew::FillItemColumn(const QString& fieldName, TFieldType type, int col) {
  TStringGrid* g = GridByItem;
  g->SetCells(col, 0, QStringLiteral("NO"));
  g->SetCells(col + 1, 0, QStringLiteral("氏名"));
  QString heading = fieldName;
  // Only the first underscore goes: "A_B_C" is headed "AB_C". The field name itself is kept
  // unchanged for the query.
  if (const int underscore = heading.indexOf(u'_'); underscore >= 0) heading.remove(underscore, 1);
  g->SetCells(col + 2, 0, heading);
  g->SetCells(col + 3, 0, QStringLiteral("P"));

  // The field's name comes from the table's own field list and reaches the statement only as
  // the table's quoted column.
  TDModuleOriginal* dm = GetDModuleOriginal();
  TQuery& q = dm->QueryTotal;
  const QString column = dm->Session()->FieldIdent(kCrewTable, fieldName);
  TDataSetCloser closer(q);
  q.Close();
  // RankAndScore depends on this descending order, as it compares each value only with the last
  // higher one. StaffID as second key keeps equal values in a fixed order.
  q.SetSQLText(QStringLiteral("SELECT C.StaffID, C.\"担当者名\", C.%1 AS V FROM \"%2\" C ORDER BY C.%1 DESC, C.StaffID")
                   .arg(column, kCrewTable));
  q.Open();
  TField& staff = q.FieldByName(QStringLiteral("StaffID"));
  TField& name = q.FieldByName(QStringLiteral("担当者名"));
  TField& v = q.FieldByName(QStringLiteral("V"));
  int n = 0;
  for (; !q.Eof(); q.Next()) {
    const int staffID = staff.AsInteger();
    // Ignored staff are skipped before the counter moves, so they leave no gap in the rows and do
    // not raise the points others can get.
    if (!IsStaffCounted(staffID)) continue;
    ++n;
    if (g->RowCount() < n + 1) g->SetRowCount(n + 1);
    g->SetCells(col, n, QString::number(n));
    g->SetCells(col + 1, n, name.AsString());
    g->SetCells(col + 2, n, CrewValueText(v, type, true));
    g->SetCells(col + 3, n, QString());
    // The ID hangs on the points cell, not on the name cell; RankAndScore reads it from there.
    // GridMVP keeps its IDs in the name column instead.
    g->SetObjects(col + 3, n, StaffObject(staffID));
  }
  return n;
}

// Turns a displayed value back into a number: "¥12,300" gives 12300 and "45.5%" gives 45.5. One
// currency sign and one percent sign are removed at most, and text that is still no number, such
// as "-", counts as 0.
double TFormRankingCrew::ParseNumber(const QString& text) {
  QString s = text;
  s.remove(u',');
  for (const QChar yen : {QChar(u'\\'), QChar(u'¥'), QChar(u'￥')}) {
    if (const int at = s.indexOf(yen); at >= 0) {
      s.remove(at, 1);
      break;
    }
  }
  if (const int at = s.indexOf(u'%'); at >= 0) s.remove(at, 1);
  double value = 0;
  return TryStrToFloat(s.trimmed(), value) ? value : 0.0;
}

// Leaves the heading as the only row, so AddMVPPoints can append staff from row 1 on. The heading
// is an ordinary row here, not a fixed one, and loops over staff must start at 1.
void TFormRankingCrew::ClearMVPGrid() {
  TStringGrid* g = GridMVP;
  ClearCrewGrid(g);
  g->SetRowCount(1);
  g->SetFixedRows(0);
  g->SetColCount(3);
  g->SetFixedCols(0);
  const char* headings[3] = {"ランキング", "氏名", "ポイント数"};
  for (int c = 0; c < 3; ++c) {
    g->SetCells(c, 0, QString::fromUtf8(headings[c]));
    g->SetColWidths(c, kMVPWidths[c]);
  }
}

// Reverses StaffObject; a cell without an object gives 0.
int TFormRankingCrew::CellStaffID(const TStringGrid* grid, int col, int row) {
  return static_cast<int>(reinterpret_cast<intptr_t>(grid->Objects(col, row)));
}

// Row 0 is the heading, so 0 is free to mean "not listed".
int TFormRankingCrew::FindMVPRow(int staffID) const {
  for (int r = 1; r < GridMVP->RowCount(); ++r)
    if (CellStaffID(GridMVP, 1, r) == staffID) return r;
  return 0;
}

// Adds to the member's running total or appends a row on the first call. Calls with 0 points count
// too, so a member who scores nowhere is still listed, with 0. The place column stays empty until
// SortMVPGrid fills it.
void TFormRankingCrew::AddMVPPoints(int staffID, int points) {
  // Filler rows carry no staff object and arrive here as ID 0.
  if (staffID <= 0) return;
  if (const int row = FindMVPRow(staffID)) {
    GridMVP->SetCells(2, row, QString::number(GridMVP->Cells(2, row).toInt() + points));
    return;
  }
  const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
  // Someone missing from the staff list stays in the item groups but gets no row in the overall
  // ranking.
  if (!staff) return;
  const int row = GridMVP->RowCount();
  GridMVP->SetRowCount(row + 1);
  GridMVP->SetCells(1, row, staff->GetFullName());
  GridMVP->SetObjects(1, row, StaffObject(staffID));
  GridMVP->SetCells(2, row, QString::number(points));
}

// Gives equal values the same place and skips the places they use up; points are the row count
// minus the place plus one. With four rows of 90, 80, 80 and 50 the places are 1, 2, 2, 4 and the
// points 4, 3, 3, 1. The points of every group are added to GridMVP, which is therefore emptied
// first and sorted last.
void TFormRankingCrew::RankAndScore() {
  ClearMVPGrid();
  TStringGrid* g = GridByItem;
  // Body rows, the same number for every group, so first place is worth equally many points in
  // each item.
  const int n = g->RowCount() - 1;
  const int groups = g->ColCount() / 4;
  QFont boldFont = g->font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  for (int group = 0; group < groups; ++group) {
    const int col = group * 4;
    double previous = -1;
    // counter holds the rows seen since the place last changed. In the example above it is 2 at
    // the value 50, which moves the place from 2 to 4.
    int place = 0, counter = 0, points = 0;
    for (int r = 1; r <= n; ++r) {
      const double value = ParseNumber(g->Cells(col + 2, r));
      ++counter;
      // Zero, negative and "-" values all take the last place without points, however many there
      // are. A filler row thus also ends up with a number in its place cell and 0 as its points.
      if (value <= 0) {
        place = n;
        points = 0;
      } else if (r == 1 || previous > value) {
        // previous moves only when a lower value appears, so a row with an equal value falls
        // through and keeps the place and points of the row above.
        previous = value;
        place += counter;
        counter = 0;
        points = n - place + 1;
      }
      g->SetCells(col, r, QString::number(place));
      g->SetCells(col + 3, r, QString::number(points));
      AddMVPPoints(CellStaffID(g, col + 3, r), points);
    }
    // The value column is 72 wide, wider where its bold heading needs more room.
    for (int p = 0; p < 4; ++p) g->SetColWidths(col + p, kGroupWidths[p]);
    g->SetColWidths(col + 2, std::max(kGroupWidths[2], bold.horizontalAdvance(g->Cells(col + 2, 0)) + 6));
  }
  SortMVPGrid();
}

// Works on a copy of the rows, because the sorted result is written over the same cells. Name, ID
// and points must move together, or later lookups by ID would hit the wrong person.
void TFormRankingCrew::SortMVPGrid() {
  TStringGrid* g = GridMVP;
  struct TMVPRow {
    int StaffID, Points;
    QString Name;
  };
  std::vector<TMVPRow> rows;
  for (int r = 1; r < g->RowCount(); ++r) rows.push_back({CellStaffID(g, 1, r), g->Cells(2, r).toInt(), g->Cells(1, r)});
  // Highest points first; equal points in StaffID order, so that a rebuild shows them alike.
  std::stable_sort(rows.begin(), rows.end(), [](const TMVPRow& a, const TMVPRow& b) {
    return a.Points != b.Points ? a.Points > b.Points : a.StaffID < b.StaffID;
  });
  int place = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    // Equal totals share a place and the next one takes its row number: 9, 7, 7, 4 points give
    // places 1, 2, 2, 4.
    if (i == 0 || rows[i - 1].Points > rows[i].Points) place = r;
    g->SetCells(0, r, QString::number(place));
    g->SetCells(1, r, rows[i].Name);
    g->SetObjects(1, r, StaffObject(rows[i].StaffID));
    g->SetCells(2, r, QString::number(rows[i].Points));
  }
  g->InvalidateGrid();
}

// Shows the whole crew table in its stored order; neither the item selection nor the ignored staff
// apply to this tab.
void TFormRankingCrew::FillListGrid() {
  TStringGrid* g = GridRanking;
  ClearCrewGrid(g);
  TTable& crew = GetDModuleOriginal()->TableRanking_Crew;
  TDataSetCloser closer(crew);
  crew.Close();
  crew.SetTableName(kCrewTable);
  crew.Open();
  const int fields = crew.FieldCount();
  g->SetColCount(fields);
  g->SetRowCount(2);
  for (int c = 0; c < fields; ++c) {
    const TField& f = crew.Fields(c);
    g->SetCells(c, 0, c == 0 ? QStringLiteral("ID") : f.FieldName());
    // The field type is kept as a number in the heading cell's object slot, where
    // GridRankingDrawCell reads it to choose the alignment after the table is closed.
    g->SetObjects(c, 0, reinterpret_cast<void*>(static_cast<intptr_t>(f.DataType())));
  }
  int row = 0;
  for (crew.First(); !crew.Eof(); crew.Next()) {
    ++row;
    if (g->RowCount() < row + 1) g->SetRowCount(row + 1);
    for (int c = 0; c < fields; ++c) {
      const TField& f = crew.Fields(c);
      g->SetCells(c, row, CrewValueText(f, f.DataType(), false));
    }
  }
  // At least one body row remains below the fixed heading, even for an empty table.
  g->SetRowCount(std::max(2, row + 1));
  g->SetFixedRows(1);
  g->SetFixedCols(2);
  // Each column is as wide as its longest text, heading included, plus the width of "ww" as
  // padding, and never under 48.
  const QFontMetrics metrics(g->font());
  for (int c = 0; c < g->ColCount(); ++c) {
    int width = 48;
    for (int r = 0; r < g->RowCount(); ++r)
      width = std::max(width, metrics.horizontalAdvance(g->Cells(c, r) + QStringLiteral("ww")));
    g->SetColWidths(c, width);
  }
  g->InvalidateGrid();
}

void TFormRankingCrew::ButtonReturnRateConfigClick() {
  // The dialog changes only which items and staff count, so the grids are reloaded and the crew
  // table is not built again. Cancel leaves the grids as they are.
  if (GetRankingCrewConfigDlg()->Execute()) LoadGrids();
}

// ---- painting -----------------------------------------------------------------------------------

TColor TFormRankingCrew::PlaceColor(int place) {
  switch (place) {
    case 1:
      return 0x0000FF;
    case 2:
      return 0xFF0000;
    case 3:
      return 0x008000;
    default:
      // Covers fourth place and below as well as 0, the result for headings and "-".
      return clBlack;
  }
}

QString TFormRankingCrew::MVPPlaceText(const QString& place, bool printed) {
  // Place 3 reads "3位" on paper and "3  位 " on screen; the blanks serve as spacing inside the
  // painted cell.
  const QString p = place.trimmed();
  if (p == QLatin1String("1")) return printed ? QStringLiteral("MVP") : QStringLiteral("MVP ");
  if (p == QLatin1String("2")) return printed ? QStringLiteral("準MVP") : QStringLiteral("準MVP ");
  return printed ? p + QStringLiteral("位") : p + QStringLiteral("  位 ");
}

void TFormRankingCrew::GridByItemDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  // Column 6, for example, lies in group 1, which is odd, at position 2, the value; its place is
  // read from column 4. All four cells of a group row thus take the colour of its place.
  const bool odd = (col / 4) % 2 == 1;
  const int position = col % 4;
  const QString text = GridByItem->Cells(col, row);
  const TColor font = PlaceColor(CellPlace(GridByItem, col - position, row));
  if (row == 0) {
    DrawCrewCell(canvas, rect, text, odd ? clSheetNameCol : clSheetHeader, 1, font, position == 2);
    return;
  }
  const TColor background = position == 0 ? (odd ? clSheetTotalRow : clSheetAltBand) : clWhite;
  DrawCrewCell(canvas, rect, text, background, position == 1 ? 0 : 2, font, false);
}

void TFormRankingCrew::GridRankingDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TStringGrid* g = GridRanking;
  const QString text = g->Cells(col, row);
  if (row == 0) {
    DrawCrewCell(canvas, rect, text, clSheetHeader, 1, clBlack, false);
    return;
  }
  // The current row's colour wins over the band of the two fixed columns.
  const TColor background = row == g->Row() ? clSheetSelected : col < 2 ? clSheetAltBand : clWhite;
  // Text columns are set to the left and all other types to the right, by the type FillListGrid
  // stored in the heading.
  const auto type = static_cast<TFieldType>(reinterpret_cast<intptr_t>(g->Objects(col, 0)));
  DrawCrewCell(canvas, rect, text, background, type == TFieldType::ftString ? 0 : 2, clBlack, false);
}

void TFormRankingCrew::GridMVPDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TStringGrid* g = GridMVP;
  if (row == 0) {
    DrawCrewCell(canvas, rect, g->Cells(col, row), clSheetHeader, 1, clBlack, false);
    return;
  }
  const TColor font = PlaceColor(CellPlace(g, 0, row));
  // The caption is made only while painting; the cell keeps its bare number, which the colour
  // lookup needs.
  const QString text = col == 0 && !g->Cells(0, row).isEmpty() ? MVPPlaceText(g->Cells(0, row), false) : g->Cells(col, row);
  DrawCrewCell(canvas, rect, text, col == 0 ? clSheetTotalRow : clWhite, col == 1 ? 0 : 2, font, false);
}

// ---- printing -----------------------------------------------------------------------------------

std::array<std::unique_ptr<TStringGrid>, 3> TFormRankingCrew::SplitItemGrid() const {
  const int groups = GridByItem->ColCount() / 4;
  // Rounds up, so the first two pieces are equally wide and the last takes the rest. Seven groups
  // split into 3, 3 and 1, and four into 2, 2 and 0. A single group gives 1, 1 and 0, where the
  // second piece has no source columns and stays blank.
  const int firstGroups = (groups + 2) / 3;
  const int columns[3] = {firstGroups * 4, firstGroups * 4, std::max(0, (groups - 2 * firstGroups) * 4)};
  std::array<std::unique_ptr<TStringGrid>, 3> grids;
  int offset = 0;
  for (int i = 0; i < 3; ++i) {
    auto grid = std::make_unique<TStringGrid>();
    grid->setObjectName(QStringLiteral("GridPrint%1").arg(i + 1));
    grid->SetDefaultRowHeight(GridByItem->DefaultRowHeight());
    grid->SetColCount(std::max(1, columns[i]));
    // Every piece keeps the full row count, heading included, as the split runs only between
    // groups.
    grid->SetRowCount(GridByItem->RowCount());
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    // A grid without groups keeps one empty column of no width, so that it takes no room.
    if (columns[i] == 0) grid->SetColWidths(0, 0);
    for (int c = 0; c < columns[i]; ++c) {
      const int source = offset + c;
      // Columns past the end of GridByItem get a standard width and no text, which keeps the
      // second piece as wide as planned.
      grid->SetColWidths(c, source < GridByItem->ColCount() ? std::max(0, GridByItem->ColWidths(source)) : kGroupWidths[c % 4]);
      if (source >= GridByItem->ColCount()) continue;
      // Only texts are copied, not the staff objects; PrintCellParam needs nothing but the place
      // text.
      for (int r = 0; r < GridByItem->RowCount(); ++r) grid->SetCells(c, r, GridByItem->Cells(source, r));
    }
    offset += columns[i];
    grids[static_cast<size_t>(i)] = std::move(grid);
  }
  return grids;
}

// Styles one printed cell, either of GridMVP, recognised by its pointer, or of a piece made by
// SplitItemGrid. Each piece starts at a group boundary, so column arithmetic by four holds inside
// it, but the odd and even shading counts from the piece's own first group.
void TFormRankingCrew::PrintCellParam(TStringGrid* Sender, QPainter& Canvas, int ACol, int ARow,
                                      TCellParam& Param) const {
  QFont font = Param.Font;
  if (Sender == GridMVP) {
    if (ARow == 0) {
      Param.Color = clSheetNameCol;
      Param.HorzAlign = 1;
      font.setBold(true);
      Canvas.setPen(Qt::black);
    } else {
      Param.HorzAlign = ACol == 1 ? 0 : 2;
      Canvas.setPen(ToQColor(PlaceColor(CellPlace(Sender, 0, ARow))));
      // Only the text to be drawn is replaced. The grid cell keeps its number, so CellPlace still
      // finds the place for the other cells of the row.
      if (ACol == 0 && !Param.Text.isEmpty()) Param.Text = MVPPlaceText(Param.Text, true);
    }
  } else {
    const bool odd = (ACol / 4) % 2 == 1;
    const int position = ACol % 4;
    if (ARow == 0) {
      Param.Color = odd ? clSheetNameCol : clSheetHeader;
      Param.HorzAlign = 1;
      font.setBold(position == 2);
      Canvas.setPen(Qt::black);
    } else {
      Param.HorzAlign = position == 1 ? 0 : 2;
      Canvas.setPen(ToQColor(PlaceColor(CellPlace(Sender, ACol - position, ARow))));
    }
  }
  Param.Font = font;
}

void TFormRankingCrew::DrawOverallRanking(TVesmarGridPrinter* printer, QPainter& canvas, int gridsRight, int gridsTop,
                                          int gridsBottom) const {
  // The room lies right of the item grids and is inset by 52 on both sides. When nothing is left
  // of it, the overall ranking is omitted.
  const QRect area = MakeRect(gridsRight + 52, gridsTop + 24, printer->ContentWidth - 52, gridsBottom);
  if (area.width() <= 0 || area.height() <= 0) return;
  canvas.save();
  QFont caption = canvas.font();
  caption.setBold(true);
  // Qt reports a pixel size of -1 for a font set in points, so the size is tripled in whichever
  // unit the font uses.
  if (caption.pixelSize() > 0)
    caption.setPixelSize(caption.pixelSize() * 3);
  else
    caption.setPointSizeF(caption.pointSizeF() * 3);
  canvas.setFont(caption);
  canvas.setPen(Qt::black);
  const int captionHeight = QFontMetrics(caption).height();
  canvas.drawText(MakeRect(area.left(), area.top(), RectRight(area), area.top() + captionHeight),
                  Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("総合ランキング"));
  canvas.restore();

  const QRect target = MakeRect(area.left(), area.top() + captionHeight + 32, RectRight(area), RectBottom(area));
  if (target.width() <= 0 || target.height() <= 0) return;
  int gridWidth = 0, gridHeight = 0;
  GetGridExtent(GridMVP, gridWidth, gridHeight);
  if (gridWidth <= 0) return;
  // The grid at the scale that makes it as wide as the room (a picture of the grid's width
  // and the room's proportions, stretched into the room).
  canvas.save();
  canvas.translate(target.topLeft());
  // A gridWidth of 208 in a room 416 wide gives a scale of 2. The translation comes before the
  // scaling, so the top left corner itself is not scaled.
  const double scale = double(target.width()) / gridWidth;
  canvas.scale(scale, scale);
  PaintGrid(GridMVP, canvas, 0, 0, [this](TStringGrid* grid, QPainter& c, int col, int row, TCellParam& param) {
    PrintCellParam(grid, c, col, row, param);
  });
  canvas.restore();
}

void TFormRankingCrew::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  // The printer is given plain pointers to these grids, so the array has to live until Preview or
  // Print has returned.
  std::array<std::unique_ptr<TStringGrid>, 3> grids = SplitItemGrid();
  TVesmarGridPrinter printer(&Sender->Printer().Printer());
  printer.ResetLayout();
  printer.Title = Title();
  printer.SetOrientation(Param->Orientation);
  const TGridCellDrawEvent cell = [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
    PrintCellParam(grid, canvas, col, row, param);
  };
  // Collects the right edge of the widest piece. The drawing callback holds it by reference and
  // runs during output, when all pieces have been added and the value is final.
  int gridsRight = 0;
  for (size_t i = 0; i < grids.size(); ++i) {
    TGridDrawEvent after;
    // Only the last piece gets the callback, so the overall ranking is drawn once and the y passed
    // in serves as the lower edge of its room.
    if (i + 1 == grids.size())
      after = [this, &printer, &gridsRight](TGridParam*, QPainter& canvas, int&, int& y) {
        DrawOverallRanking(&printer, canvas, gridsRight, printer.MarginTop + printer.TitleHeight, y);
      };
    TGridParam* item = printer.AddGrid(QString(), grids[i].get(), cell, after);
    gridsRight = std::max(gridsRight, printer.MarginLeft + item->Width);
  }
  printer.Spacing = 0;
  int firstGroupWidth = 0;
  for (int c = 0; c < 4 && c < GridByItem->ColCount(); ++c) firstGroupWidth += std::max(0, GridByItem->ColWidths(c));
  // Reserves room beside the grids in proportion to the first group: widths of 28, 80, 72 and 28
  // add up to 208, and 1.4 times that rounds to 291. It is set before AutoSize so that the margin
  // is in place when the layout is sized.
  printer.MarginRight = static_cast<int>(std::lround(1.4 * firstGroupWidth));
  printer.AutoSize();
  if (Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

void TFormRankingCrew::ExportCSV(const QString& fileName) {
  // Exports the grid of the tab in front; the overall ranking is not part of either export.
  ExportGridFile(PageMain->currentWidget() == SheetRankingByItem ? GridByItem : GridRanking, fileName);
}

TFormRankingCrew* GetFormRankingCrew() {
  // The pointer turns null when the page is destroyed, so the next call creates a new page instead
  // of returning a dead one.
  static QPointer<TFormRankingCrew> page;
  if (!page) page = CreateChildPage<TFormRankingCrew>();
  return page;
}
