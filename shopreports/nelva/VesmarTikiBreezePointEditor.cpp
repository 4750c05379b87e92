/*
 * Lets an administrator enter one month's points per staff member, helped by rankings of the month
 * before. SetMonth drives the dialog: it stores the month, rebuilds the three ranking grids and
 * fills the staff grid from the stored rows. Ticked ranking rows can be copied into the staff
 * grid, which holds all entries until OK; FormCloseQuery then asks, collects them through
 * PointRows and has the data module replace the month. The grids keep each row's staff ID in the
 * object of column 0, and the code identifies rows by that and not by the visible text.
 */
#include "shopreports/nelva/VesmarTikiBreezePointEditor.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "shopreports/nelva/VesmarNelvaDm.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/pages/FormCustomChild.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace {

constexpr int kTikiRowHeight = 18;
constexpr int kTikiRankingRows = 5;  // shown beyond ties with the best value

// What a month-menu item does: its kind, then the year and month it carries.
enum TMonthItemKind { mikMonth = 0, mikYear = 1, mikThisMonth = 2, mikLastMonth = 3 };

// Packs the staff ID itself into the pointer value, so the result points to nothing and must never
// be dereferenced or deleted. RowStaffID turns it back. An ID of 0 becomes a null pointer, the
// same as an empty row.
void* StaffObject(int staffID) { return reinterpret_cast<void*>(static_cast<intptr_t>(staffID)); }

// A cell's text as a point: a whole number, else 0.
int PointOf(const QString& text) { return StrToIntDef(text.trimmed(), 0); }

// The month is not padded: 2024 and 3 give "2024年3月".
QString MonthCaption(int year, int month) { return QStringLiteral("%1年%2月").arg(year).arg(month); }

}  // namespace

TTikiBreezePointEditor::TTikiBreezePointEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("TikiBreezePointEditor"));
  setWindowTitle(QStringLiteral("TikiBreezeポイント"));
  SetHeaderText(QStringLiteral("月ごとのポイントを追加・修正します"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);

  auto* monthRow = new QHBoxLayout;
  ButtonMonthDirect = new TXvButton(body);
  ButtonMonthDirect->setObjectName(QStringLiteral("ButtonMonthDirect"));
  ButtonMonthDirect->setMinimumSize(110, 26);
  SetControlHint(ButtonMonthDirect, QStringLiteral("表示する月を直接指定します"));
  ButtonMonthDirect->OnClick = [this](QObject*) { ButtonMonthDirectClick(); };
  LabelMonth = new QLabel(QStringLiteral("度のポイント追加・修正"), body);
  LabelMonth->setObjectName(QStringLiteral("LabelMonth"));
  monthRow->addWidget(ButtonMonthDirect);
  monthRow->addWidget(LabelMonth);
  monthRow->addStretch();
  layout->addLayout(monthRow);
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));
  connect(PopupMonth, &QMenu::triggered, this, [this](QAction* item) { MonthItemClick(item); });

  GroupRanking = new QGroupBox(body);
  GroupRanking->setObjectName(QStringLiteral("GroupRanking"));
  auto* grids = new QHBoxLayout(GroupRanking);
  // Each entry holds the address of a member pointer, so the loop both creates the grid and stores
  // it in the right member.
  const struct {
    const char* Name;
    const char* Caption;
    TJrelStringGrid** Grid;
  } rankings[] = {{"GridColorAP", "カラーAP", &GridColorAP},
                  {"GridItemAP", "店販売上", &GridItemAP},
                  {"GridTreatAP", "トリートメントAP", &GridTreatAP}};
  for (const auto& r : rankings) {
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(QString::fromUtf8(r.Caption), GroupRanking);
    column->addWidget(label);
    *r.Grid = MakeRankingGrid(GroupRanking, r.Name);
    column->addWidget(*r.Grid);
    grids->addLayout(column);
  }
  layout->addWidget(GroupRanking);

  auto* buttons = new QHBoxLayout;
  ButtonApplyPoints = new TXvButton(body);
  ButtonApplyPoints->setObjectName(QStringLiteral("ButtonApplyPoints"));
  ButtonApplyPoints->SetCaption(QStringLiteral("チェックをつけたスタッフにポイントを追加"));
  SetControlHint(ButtonApplyPoints, QStringLiteral("チェックをつけたスタッフにポイントを追加"));
  ButtonApplyPoints->setMinimumHeight(26);
  ButtonApplyPoints->OnClick = [this](QObject*) { ApplyPoints(); };
  ButtonKaikinAll = new TXvButton(body);
  ButtonKaikinAll->setObjectName(QStringLiteral("ButtonKaikinAll"));
  ButtonKaikinAll->SetCaption(QStringLiteral("皆勤を全て「1」にする"));
  SetControlHint(ButtonKaikinAll, QStringLiteral("皆勤を全て「1」にする"));
  ButtonKaikinAll->setMinimumHeight(26);
  ButtonKaikinAll->OnClick = [this](QObject*) { SetFullAttendanceAll(); };
  buttons->addWidget(ButtonApplyPoints);
  buttons->addWidget(ButtonKaikinAll);
  buttons->addStretch();
  layout->addLayout(buttons);

  LabelInstruction = new QLabel(
      QStringLiteral("各スタッフの追加ポイントを入力してください。追加しない場合は「0」または空白を入力してください。"), body);
  LabelInstruction->setObjectName(QStringLiteral("LabelInstruction"));
  LabelInstruction->setWordWrap(true);
  QFont bold = LabelInstruction->font();
  bold.setBold(true);
  LabelInstruction->setFont(bold);
  layout->addWidget(LabelInstruction);

  TabsShop = new QTabBar(body);
  TabsShop->setObjectName(QStringLiteral("TabsShop"));
  connect(TabsShop, &QTabBar::currentChanged, this, [this](int) { ShowShopRows(); });
  layout->addWidget(TabsShop);

  GridStaff = new TJrelStringGrid(body);
  GridStaff->setObjectName(QStringLiteral("GridStaff"));
  GridStaff->SetDefaultRowHeight(kTikiRowHeight);
  GridStaff->SetDefaultColWidth(100);
  GridStaff->SetOptions(GridStaff->Options() | goEditing);
  GridStaff->SetColCount(colShopID + 1);
  GridStaff->SetRowCount(2);
  GridStaff->SetFixedRows(1);
  GridStaff->SetFixedCols(2);
  static const char* const headings[] = {"ID", "名前", "カラーAP", "店販売上", "トリートメントAP", "皆勤"};
  // The last column, colShopID, is hidden and carries the shop ID from LoadPoints to PointRows. It
  // has no heading, and the check against colKaikin keeps the index inside the six headings.
  for (int c = 0; c <= colShopID; ++c) {
    TJrelGridColumn* column = GridStaff->ColumnOf(c);
    const bool points = c >= colColorAP && c <= colKaikin;
    if (c <= colKaikin) GridStaff->SetCells(c, 0, QString::fromUtf8(headings[c]));
    if (column) {
      // Only the four point columns can be edited; the ID and the name identify the row and stay
      // fixed.
      column->CanEdit = points;
      column->SetButtonStyle(points ? cbsSpin : cbsSimple);
      column->DataType = points ? dtInteger : dtString;
      if (points) column->SetAlignment(taRightJustify);
    }
    if (c > colKaikin) GridStaff->SetColWidths(c, -1);
  }
  GridStaff->setMinimumSize(560, 200);
  layout->addWidget(GridStaff, 1);
  SetBodyWidget(body);
  resize(720, 640);
}

TJrelStringGrid* TTikiBreezePointEditor::MakeRankingGrid(QWidget* parent, const char* name) {
  auto* grid = new TJrelStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDefaultRowHeight(kTikiRowHeight);
  grid->SetOptions(grid->Options() | goEditing);
  grid->SetColCount(4);
  grid->SetRowCount(kTikiRankingRows + 1);
  grid->SetFixedCols(0);
  grid->SetFixedRows(1);
  for (int c = 0; c < 4; ++c)
    if (TJrelGridColumn* column = grid->ColumnOf(c)) {
      // Only the tick box in column 0 can be changed; ApplyPoints reads its text, "1" for ticked.
      column->CanEdit = c == 0;
      column->SetButtonStyle(c == 0 ? cbsCheckBox : cbsSimple);
    }
  // The width adds up the four column widths set by ClearRankingGrid plus 24 spare. The height
  // fits the heading and five rows: 6 * 19 + 6 = 120.
  grid->setMinimumSize(30 + 32 + 80 + 56 + 24, (kTikiRankingRows + 1) * (kTikiRowHeight + 1) + 6);
  ClearRankingGrid(grid);
  return grid;
}

bool TTikiBreezePointEditor::Execute(int year, int month) {
  // The points are pay-related: the dialog checks the role itself, whoever opens it.
  if (!Environment || !Environment->HasRole(akAdmin)) {
    ShowError(QStringLiteral("ポイントの追加と修正は、マスター管理の役割を持つPCで行ってください。"));
    return false;
  }
  // The dialog object is reused, so the grids are reset before the month is loaded. The result is
  // mrOk only when FormCloseQuery has let the dialog close, that is, after the points were saved.
  InitGrids();
  SetMonth(year, month);
  return ShowModal() == mrOk;
}

void TTikiBreezePointEditor::InitGrids() {
  for (TJrelStringGrid* grid : {GridColorAP, GridItemAP, GridTreatAP}) ClearRankingGrid(grid);
  GridStaff->SetColWidths(colID, 32);
  GridStaff->SetColWidths(colName, 120);
  GridStaff->SetFixedCols(2);
}

void TTikiBreezePointEditor::SetMonth(int year, int month) {
  // The month must be stored first, because the ranking and the loading below read FYear and
  // FMonth. The staff grid is refilled from the table, so entries typed for the former month and
  // not saved are not carried over.
  FYear = year;
  FMonth = month;
  ButtonMonthDirect->SetCaption(MonthCaption(year, month));
  RefreshRankings();
  LoadPoints();
  ShowShopRows();
}

void TTikiBreezePointEditor::RefreshRankings() {
  // The ranking covers the month before the edited one, across a year's end too: for January 2024
  // it runs from 1 to 31 December 2023.
  const TDateTime first = IncMonth(EncodeDate(FYear, FMonth, 1), -1);
  const TDateTime last = EndOfTheMonth(first);
  GroupRanking->setTitle(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月度のランキング\""), first));
  // Must come before the three fills, which all read the work table it rebuilds.
  GetDModuleNelva()->BuildMonthRanking(first, last);
  FillRankingGrid(GridColorAP, QStringLiteral("カラーAP"));
  FillRankingGrid(GridItemAP, QStringLiteral("店販売上"));
  FillRankingGrid(GridTreatAP, QStringLiteral("トリートメントAP"));
}

void TTikiBreezePointEditor::ClearRankingGrid(TJrelStringGrid* grid) {
  // The cell editor is closed first, so that it cannot write its text back into a cleared cell.
  grid->HideEditor();
  grid->SetColCount(4);
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      // The objects go with the texts: a staff ID left behind would still name a staff member for
      // ApplyPoints.
      grid->SetObjects(c, r, nullptr);
    }
  static const char* const headings[] = {"選択", "ID", "名前", "成績"};
  static const int widths[] = {30, 32, 80, 56};
  for (int c = 0; c < 4; ++c) {
    grid->SetCells(c, 0, QString::fromUtf8(headings[c]));
    grid->SetColWidths(c, widths[c]);
  }
}

void TTikiBreezePointEditor::FillRankingGrid(TJrelStringGrid* grid, const QString& fieldName) {
  ClearRankingGrid(grid);
  TQuery& query = GetDModuleNelva()->QueryTool;
  TDataSetCloser closer(query);
  query.Close();
  // The field is one of the work table's own three.
  query.SetSQLText(QStringLiteral("SELECT * FROM \"~Ranking_Tvq.db\" ORDER BY %1 DESC")
                       .arg(TDbSession::QuoteIdent(fieldName)));
  query.Open();
  int row = 1;
  double best = 0;
  for (; !query.Eof(); query.Next()) {
    const double value = query.FieldByName(fieldName).AsFloat();
    if (row == 1) best = value;
    // With a best value of zero or less there is no achievement to reward, so nobody is listed or
    // ticked.
    if (best <= 0) {
      grid->SetCells(1, 1, QStringLiteral("（データなし）"));
      break;
    }
    // Everyone who ties for the best value is listed, however many there are; others only fill up
    // to five rows. Values 9, 9, 7, 5, 4, 3 show the first five and stop at the 3, while seven
    // equal best values show all seven.
    if (value != best && row > kTikiRankingRows) break;
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    const int staffID = query.FieldByName(QStringLiteral("ID")).AsInteger();
    // Those with the best value are ticked beforehand; the user can change the ticks before
    // applying them.
    grid->SetCells(0, row, value == best ? QStringLiteral("1") : QStringLiteral("0"));
    grid->SetCells(1, row, QString::number(staffID));
    grid->SetCells(2, row, query.FieldByName(QStringLiteral("担当者名")).AsString());
    grid->SetCells(3, row, FormatFloat(QStringLiteral(",0"), value));
    grid->SetObjects(0, row, StaffObject(staffID));
    ++row;
  }
  // A month without any approach has no record at all: nobody to offer either.
  if (row == 1) grid->SetCells(1, 1, QStringLiteral("（データなし）"));
  // The grid keeps at least five rows below the heading and shrinks again after a month with many
  // ties.
  grid->SetRowCount(std::max(row, kTikiRankingRows + 1));
  grid->SetFixedRows(1);
}

int TTikiBreezePointEditor::RowStaffID(const TJrelStringGrid* grid, int row) {
  // Reverses StaffObject for the ranking grids and the staff grid alike. A row without an object
  // gives 0, which callers treat as no staff member.
  return static_cast<int>(reinterpret_cast<intptr_t>(grid->Objects(0, row)));
}

void TTikiBreezePointEditor::LoadPoints() {
  GridStaff->HideEditor();
  // Starts at row 1 to keep the headings, and runs before the row count changes, so that the old
  // rows are emptied too.
  for (int r = 1; r < GridStaff->RowCount(); ++r)
    for (int c = 0; c < GridStaff->ColCount(); ++c) {
      GridStaff->SetCells(c, r, QString());
      GridStaff->SetObjects(c, r, nullptr);
    }
  struct TStored {
    int ColorAP, TenpanSales, AGAP, Kaikin;
  };
  QMap<int, TStored> stored;
  {
    // The block ends the use of the shared QueryTool as soon as the rows are copied into the map,
    // before the grid is filled.
    TQuery& query = GetDModuleNelva()->QueryTool;
    TDataSetCloser closer(query);
    query.Close();
    query.SetSQLText(QStringLiteral("SELECT * FROM \"tikibrz.db\" WHERE (\"Year\" = :YEAR) AND (\"Month\" = :MONTH)"));
    query.ParamByName(QStringLiteral("YEAR")).SetAsInteger(FYear);
    query.ParamByName(QStringLiteral("MONTH")).SetAsInteger(FMonth);
    query.Open();
    for (; !query.Eof(); query.Next())
      stored.insert(query.FieldByName(QStringLiteral("StaffID")).AsInteger(),
                    {query.FieldByName(QStringLiteral("ColorAP")).AsInteger(),
                     query.FieldByName(QStringLiteral("TenpanSales")).AsInteger(),
                     query.FieldByName(QStringLiteral("AGAP")).AsInteger(),
                     query.FieldByName(QStringLiteral("Kaikin")).AsInteger()});
  }
  std::vector<int> ids;
  if (ActiveStaffList)
    for (const TStaff* staff : *ActiveStaffList) ids.push_back(staff->ID());
  // Staff with stored points are listed even when they are no longer active. A save replaces the
  // whole month with the rows of this grid, so anyone missing here would lose their points. Active
  // IDs 3 and 7 with stored IDs 5 and 7 give rows for 3, 5 and 7.
  for (auto it = stored.cbegin(); it != stored.cend(); ++it)
    if (std::find(ids.begin(), ids.end(), it.key()) == ids.end()) ids.push_back(it.key());
  std::stable_sort(ids.begin(), ids.end());

  GridStaff->SetRowCount(std::max(static_cast<int>(ids.size()) + 1, 2));
  int row = 1;
  for (int id : ids) {
    // Looked up in the full staff list, since a stored ID may belong to someone outside the active
    // one. An ID unknown there still gets a row, named "?", and so keeps its points on a save.
    const TStaff* staff = AllStaffList ? AllStaffList->FindByID(id) : nullptr;
    GridStaff->SetObjects(colID, row, StaffObject(id));
    GridStaff->SetCells(colID, row, QString::number(id));
    GridStaff->SetCells(colName, row, staff ? staff->GetFullName() : QStringLiteral("?"));
    // This is the current shop and not the stored one, so saving an old month again writes the
    // shop the staff member has now, or 0 without one.
    GridStaff->SetCells(colShopID, row, QString::number(staff && staff->Shop() ? staff->Shop()->ID() : 0));
    // Without a stored row the point cells stay blank, and PointOf reads a blank as 0 when saving.
    if (auto it = stored.constFind(id); it != stored.cend()) {
      GridStaff->SetCells(colColorAP, row, QString::number(it->ColorAP));
      GridStaff->SetCells(colTenpanSales, row, QString::number(it->TenpanSales));
      GridStaff->SetCells(colAGAP, row, QString::number(it->AGAP));
      GridStaff->SetCells(colKaikin, row, QString::number(it->Kaikin));
    }
    ++row;
  }
}

void TTikiBreezePointEditor::ShowShopRows() {
  // TabsShop carries no tabs, so no shop is chosen and every row shows.
  for (int r = 1; r < GridStaff->RowCount(); ++r) GridStaff->SetRowHeights(r, GridStaff->DefaultRowHeight());
}

int TTikiBreezePointEditor::FindStaffRow(int staffID) const {
  for (int r = 1; r < GridStaff->RowCount(); ++r)
    if (RowStaffID(GridStaff, r) == staffID) return r;
  // Happens for a ranked staff member who is neither active nor has points stored for this month;
  // ApplyPoints then passes over the tick.
  return -1;
}

void TTikiBreezePointEditor::ApplyPoints() {
  // Ends any edit in progress first, so that an open editor does not overwrite a value set below.
  GridStaff->HideEditor();
  const std::pair<TJrelStringGrid*, int> pairs[] = {
      {GridColorAP, colColorAP}, {GridItemAP, colTenpanSales}, {GridTreatAP, colAGAP}};
  for (const auto& [ranking, col] : pairs)
    for (int r = 1; r < ranking->RowCount(); ++r) {
      const int staffID = RowStaffID(ranking, r);
      if (ranking->Cells(0, r) != QStringLiteral("1") || staffID <= 0) continue;
      const int staffRow = FindStaffRow(staffID);
      // The cell is set to 1 and not raised by 1: applying twice changes nothing more, and a 3
      // typed earlier becomes 1. Rows without a tick leave the staff grid as it is.
      if (staffRow >= 0) GridStaff->SetCells(col, staffRow, QStringLiteral("1"));
    }
}

void TTikiBreezePointEditor::SetFullAttendanceAll() {
  GridStaff->HideEditor();
  // Replaces whatever stood in the column. If the grid has only its empty filler row, that row
  // gets a "1" too, but PointRows skips it for lack of a staff ID.
  for (int r = 1; r < GridStaff->RowCount(); ++r) GridStaff->SetCells(colKaikin, r, QStringLiteral("1"));
}

void TTikiBreezePointEditor::BuildMonthMenu(int year) {
  PopupMonth->clear();
  const auto add = [this](const QString& caption, int kind, int y, int m) {
    QAction* item = PopupMonth->addAction(caption);
    // MonthItemClick expects exactly these three values in this order. Items that need no year or
    // month carry 0.
    item->setData(QVariantList{kind, y, m});
  };
  for (int m = 1; m <= 12; ++m)
    add(FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), EncodeDate(year, m, 1)), mikMonth, year, m);
  PopupMonth->addSeparator();
  add(QStringLiteral("前の年"), mikYear, year - 1, 0);
  add(QStringLiteral("次の年"), mikYear, year + 1, 0);
  PopupMonth->addSeparator();
  // These two carry no date, because the month is worked out from today's date when the item is
  // clicked.
  add(QStringLiteral("今月"), mikThisMonth, 0, 0);
  add(QStringLiteral("先月"), mikLastMonth, 0, 0);
}

void TTikiBreezePointEditor::ShowMonthMenu() {
  // The popup call returns at once; the choice arrives later through the menu's triggered signal.
  PopupMonth->popup(ButtonMonthDirect->mapToGlobal(QPoint(0, ButtonMonthDirect->height())));
}

void TTikiBreezePointEditor::ButtonMonthDirectClick() {
  // Built from the shown month's year at each click, so paging to another year without choosing a
  // month leaves no trace.
  BuildMonthMenu(FYear);
  ShowMonthMenu();
}

void TTikiBreezePointEditor::MonthItemClick(QAction* item) {
  const QVariantList data = item->data().toList();
  // Ignores an item that does not carry the three values set by BuildMonthMenu.
  if (data.size() != 3) return;
  const int kind = data[0].toInt();
  int year = 0, month = 0, day = 0;
  switch (kind) {
    case mikMonth:
      SetMonth(data[1].toInt(), data[2].toInt());
      break;
    case mikYear: {
      // The year is copied out and captured by value, because BuildMonthMenu clears the menu and
      // the clicked item may be gone with it. Paging leaves FYear and the grids alone until a
      // month is chosen.
      const int shown = data[1].toInt();
      // Opened again once the menu that was clicked has closed.
      QTimer::singleShot(0, this, [this, shown] {
        BuildMonthMenu(shown);
        ShowMonthMenu();
      });
      break;
    }
    case mikThisMonth:
      DecodeDate(::Date(), year, month, day);
      SetMonth(year, month);
      break;
    case mikLastMonth:
      // Goes to the first of the month before stepping back: 15 January 2024 becomes 1 January,
      // then 1 December 2023.
      DecodeDate(IncMonth(StartOfTheMonth(::Date()), -1), year, month, day);
      SetMonth(year, month);
      break;
  }
}

std::vector<TNelvaPointRow> TTikiBreezePointEditor::PointRows() const {
  std::vector<TNelvaPointRow> rows;
  for (int r = 1; r < GridStaff->RowCount(); ++r) {
    const int staffID = RowStaffID(GridStaff, r);
    // Leaves out the filler row. A staff member whose points are all blank or 0 is still included
    // and gets a stored row of zeros.
    if (staffID <= 0) continue;
    // The values are matched by position, so their order must follow the fields of TNelvaPointRow:
    // staff, shop, colour, retail sales, treatment, attendance.
    rows.push_back({staffID, PointOf(GridStaff->Cells(colShopID, r)), PointOf(GridStaff->Cells(colColorAP, r)),
                    PointOf(GridStaff->Cells(colTenpanSales, r)), PointOf(GridStaff->Cells(colAGAP, r)),
                    PointOf(GridStaff->Cells(colKaikin, r))});
  }
  return rows;
}

bool TTikiBreezePointEditor::SavePoints() {
  GridStaff->HideEditor();  // what is being typed counts
  try {
    // Any exception from the save ends up below: the details go to the log, the user sees a
    // message, and false keeps the dialog open with the entries still in the grid for another try.
    GetDModuleNelva()->SaveMonthPoints(FYear, FMonth, PointRows());
    return true;
  } catch (const std::exception& error) {
    AddErrorLogLine(QStringLiteral("TikiBreezeポイントの保存に失敗しました（%1年%2月）: %3")
                        .arg(FYear)
                        .arg(FMonth)
                        .arg(ErrorLogText(error)));
    ShowError(QStringLiteral("%1のポイントを保存できませんでした。保存されている内容は変わっていません。"
                             "しばらくしてからもう一度OKを押してください。")
                  .arg(MonthCaption(FYear, FMonth)));
    return false;
  }
}

bool TTikiBreezePointEditor::FormCloseQuery() {
  // Closing any other way than with OK needs no question and saves nothing. With OK, false from
  // the question or from the save stops the closing, so the caller sees mrOk only for stored
  // points.
  if (ModalResult() != mrOk) return true;
  if (!ConfirmYesCancel(QStringLiteral("ポイントデータを保存します。よろしいですか？"))) return false;
  return SavePoints();
}

TTikiBreezePointEditor* GetTikiBreezePointEditor() {
  // The QPointer only watches the dialog and does not own it. That is why the dialog is told to
  // delete itself when the application quits, and why a new one is made if it was destroyed
  // earlier.
  static QPointer<TTikiBreezePointEditor> dlg;
  if (!dlg) {
    dlg = TCustomSmallDlg::Create<TTikiBreezePointEditor>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dlg.data(), &QObject::deleteLater);
  }
  return dlg;
}
