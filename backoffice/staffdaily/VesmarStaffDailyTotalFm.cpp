/*
 * Sums the staff values of a term and shows them in three tabs: staff by item, staff by item
 * group, and one person's days by item. LoadData drives it: it builds FStaffList, fetches the sums
 * into FValues, adds them up per group into FGroupTotals, then fills the first two tables through
 * FillTable and the third through FillDailyGrid, which runs its own query. That order matters, as
 * the tables take their rows from FStaffList and the chosen person is found by position in it.
 * Screen and paper share StaffTotalCellLook, and printing and export take the table of the tab in
 * front.
 */
#include "backoffice/staffdaily/VesmarStaffDailyTotalFm.h"

#include "backoffice/staffdaily/VesmarStaffDailyAdminFm.h"
#include "backoffice/staffdaily/VesmarStaffDailyFm.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarValueItems.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr TColor StaffTotalHeaderColor = 0xFF9A9A;
constexpr TColor StaffTotalSelectedColor = 0x3EBBFF;
constexpr TColor StaffTotalIDColor = 0xA5BC7E;
constexpr TColor StaffTotalNameColor = 0xBCFCDE;

TJrelStringGrid* StaffTotalGrid(QWidget* parent, const char* name) {
  auto* grid = new TJrelStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDefaultRowHeight(18);
  // Default drawing is off because DrawCell paints background and text of all three tables.
  grid->SetDefaultDrawing(false);
  FormUtility()->AttachHandCursor(grid);
  FormUtility()->AttachSelectRow(grid);
  return grid;
}

// Empties texts and object pointers alike. The fill methods call it before they resize and write,
// because they leave cells without a value untouched, and an old pointer there would still be
// added into the total row.
void StaffTotalClear(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// The extra "Wg" leaves some room around the caption in the grid's own font; a short caption still
// gets the least width.
int StaffTotalWidth(const TStringGrid* grid, const QString& caption, int least) {
  return std::max(least, QFontMetrics(grid->font()).horizontalAdvance(caption + QStringLiteral("Wg")));
}

int StaffTotalDayKey(TDateTime date) { return static_cast<int>(std::floor(date)); }

// The look of a cell, on screen and on paper (the selected row aside): the header row
// centred on the header colour, the ID and name columns on their colours, the values white
// and right-aligned. The staff and group tables put ID and name on the left; the day table
// puts the day on the right and centres the weekday. Alignment 0 left, 1 centred, 2 right.
struct TStaffTotalLook {
  TColor Color;
  int Align;
};

// The header test comes first, so the ID and name columns have the header look in row 0. Only the
// first two columns differ between the day table and the other two.
TStaffTotalLook StaffTotalCellLook(bool dayTable, int col, int row) {
  if (row == 0) return {StaffTotalHeaderColor, 1};
  if (col == 0) return {StaffTotalIDColor, dayTable ? 2 : 0};
  if (col == 1) return {StaffTotalNameColor, dayTable ? 1 : 0};
  return {clWhite, 2};
}

}  // namespace

TFormStaffDailyTotal::TFormStaffDailyTotal(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FStaffList(std::make_unique<TStaffList>(false)),
      FValues(std::make_unique<TStaffDailyValueList>(true)),
      FGroups(std::make_unique<TVesmarValueItemGroupList>(true)),
      FGroupTotals(std::make_unique<TStaffDailyValueList>(true)),
      FDays(std::make_unique<TDateItemList>(true)) {
  setObjectName(QStringLiteral("FormStaffDailyTotal"));
  SetCaption(QStringLiteral("スタッフ成績入力集計"));
  ButtonEditStaffDaily = MakeAnalyzeToolButton(ToolBar, "ButtonEditStaffDaily", QStringLiteral("入力"),
                                              QStringLiteral("データの入力を行います"), 1);
  ButtonStaffDailyAdmin = MakeAnalyzeToolButton(ToolBar, "ButtonStaffDailyAdmin", QStringLiteral("項目管理"),
                                               QStringLiteral("入力項目の追加・削除・編集などを行います"), 2);
  ButtonEditStaffDaily->OnClick = [this](QObject*) { ShowPage(GetFormStaffDaily(), this); };
  ButtonStaffDailyAdmin->OnClick = [this](QObject*) { ShowPage(GetFormStaffDailyAdmin(), this); };

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetStaff = new QWidget;
  SheetStaff->setObjectName(QStringLiteral("SheetStaff"));
  GridStaff = StaffTotalGrid(SheetStaff, "GridStaff");
  (new QVBoxLayout(SheetStaff))->addWidget(GridStaff);
  SheetGroup = new QWidget;
  SheetGroup->setObjectName(QStringLiteral("SheetGroup"));
  GridGroup = StaffTotalGrid(SheetGroup, "GridGroup");
  (new QVBoxLayout(SheetGroup))->addWidget(GridGroup);
  SheetDaily = new QWidget;
  SheetDaily->setObjectName(QStringLiteral("SheetDaily"));
  auto* daily = new QVBoxLayout(SheetDaily);
  auto* pick = new QHBoxLayout;
  ComboStaff = new QComboBox(SheetDaily);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMinimumWidth(160);
  pick->addWidget(new QLabel(QStringLiteral("スタッフ"), SheetDaily));
  pick->addWidget(ComboStaff);
  pick->addStretch();
  GridDaily = StaffTotalGrid(SheetDaily, "GridDaily");
  daily->addLayout(pick);
  daily->addWidget(GridDaily, 1);
  PageMain->addTab(SheetStaff, QStringLiteral("個別成績集計"));
  PageMain->addTab(SheetGroup, QStringLiteral("項目グループ別集計"));
  PageMain->addTab(SheetDaily, QStringLiteral("日集計一覧"));
  PageMain->setCurrentIndex(0);
  // activated is emitted for the user's choice only, not when LoadData clears and refills the box,
  // so the day table is not filled for half-built contents; LoadData fills it itself at its end.
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { FillDailyGrid(); });
  // Each handler captures its own grid, from which DrawCell tells the day table from the other
  // two.
  for (TStringGrid* grid : {static_cast<TStringGrid*>(GridStaff), static_cast<TStringGrid*>(GridGroup),
                            static_cast<TStringGrid*>(GridDaily)})
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      DrawCell(grid, canvas, col, row, rect);
    };
  LabelEmpty = new QLabel(ClientArea);
  LabelEmpty->setObjectName(QStringLiteral("LabelEmpty"));
  LabelEmpty->setWordWrap(true);
  LabelEmpty->setStyleSheet(QStringLiteral("QLabel { color: #C00000; padding: 4px; }"));
  LabelEmpty->hide();
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(LabelEmpty);
  client->addWidget(PageMain, 1);
}

TFormStaffDailyTotal::~TFormStaffDailyTotal() = default;

void TFormStaffDailyTotal::InitControls() {
  PrintOrientation = 0;
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
}

void TFormStaffDailyTotal::RefreshPage() {
  // Reads at every showing; the base has read already when the slips changed since.
  const bool readByBase = WatchedStoresChanged();
  // The question above is put before this call, because the call may itself do the reading that
  // the answer is about. The answer then keeps LoadData from running twice for one showing.
  TFormCustomTermAnalyze::RefreshPage();
  if (!readByBase) LoadData();
}

void TFormStaffDailyTotal::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  LoadData();
}

// Rebuilds everything the page shows for the chosen shops and term. Staff list, sums and groups
// must be complete before the tables are filled, since FillTable and FillDailyGrid only read them.
void TFormStaffDailyTotal::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TDModuleDaily* dm = GetDModuleDaily();
  dm->LoadValueStaffsOfTerm(StartShopID, EndShopID, StartDate, EndDate, FStaffList.get());
  // Active staff members are added to those the term's values brought in, so a person without any
  // value still gets a row. The test by ID keeps someone who is already listed from getting a
  // second one.
  if (TStaffList* own = Shop ? Shop->ActiveStaffList() : ActiveStaffList)
    for (TStaff* staff : *own)
      if (!FStaffList->FindByID(staff->ID())) FStaffList->AddItem(staff, false);
  // A negative result puts the first object ahead: IDs 3 and 7 give -4, so 3 comes first. Sorting
  // must be done before the combo box is filled, because ChosenStaff relies on both having the
  // same order.
  FStaffList->Sort([](const TNumberedObject* a, const TNumberedObject* b) { return a->ID() - b->ID(); });
  ComboStaff->clear();
  for (TStaff* staff : *FStaffList) AddItemObject(ComboStaff, staff->GetFullName(), staff);
  // Each load goes back to the first person, or to -1 when the list is empty, which ChosenStaff
  // turns into nullptr.
  ComboStaff->setCurrentIndex(FStaffList->Count() > 0 ? 0 : -1);

  dm->SumStaffValues(StartShopID, EndShopID, StartDate, EndDate, FValues.get());
  dm->LoadItemGroups(FGroups.get());
  FGroupTotals->Clear();
  // Each pair of staff member and group gets a total, even with nothing to add. Only integer and
  // float items count: an integer sum of 5 and a float sum of 2.75 give 7.75, of which the table
  // shows 7. Text and yes/no items in a group add nothing.
  for (TStaff* staff : *FStaffList)
    for (TVesmarValueItemGroup* group : *FGroups) {
      auto total = TStaffDailyValue::NewValue(staff, group);
      double added = 0;
      for (TVesmarValueItem* item : *group->Items()) {
        const TStaffDailyValue* sum = FValues->FindByStaffAndItem(staff, item);
        // A staff member without a value for the item in this term has no sum, which counts as
        // zero.
        if (!sum) continue;
        if (item->DataType == vtInteger) added += sum->IntegerValue;
        if (item->DataType == vtFloat) added += sum->FloatValue;
      }
      // A group is of data type 0: it shows the integer part.
      total->FloatValue = added;
      // trunc cuts towards zero, so 7.75 becomes 7 and -7.75 becomes -7; FloatValue keeps the
      // fraction.
      total->IntegerValue = static_cast<int>(std::trunc(added));
      // release gives up the unique_ptr's hold, so from here on the total belongs to FGroupTotals
      // alone.
      FGroupTotals->AddItem(total.release(), false);
    }
  FillTable(GridStaff, ValueItems, FValues.get());
  FillTable(GridGroup, FGroups.get(), FGroupTotals.get());
  FillDailyGrid();
  // Empty tables say what is missing and where it is entered.
  QString empty;
  // Missing items are reported ahead of missing values, because without an item there is nothing
  // to enter a value for. If both exist the text stays empty and the label is hidden.
  if (!ValueItems || ValueItems->Count() == 0)
    empty = QStringLiteral("成績の項目がありません。「項目管理」で入力する項目を追加し、「入力」で日ごとの成績を"
                           "入力してください。");
  else if (FValues->Count() == 0)
    empty = QStringLiteral("この期間に入力された成績はありません。「入力」で日ごとの成績を入力するか、成績を"
                           "入力した期間を選んでください。");
  LabelEmpty->setText(empty);
  LabelEmpty->setVisible(!empty.isEmpty());
}

// Serves the item table and the group table alike: columns holds items or groups, and each value's
// Item is matched to a column by ID. The rows are the header, one per entry of FStaffList in its
// order, and the total row.
void TFormStaffDailyTotal::FillTable(TStringGrid* grid, const TNumberedList* columns,
                                     const TStaffDailyValueList* values) {
  StaffTotalClear(grid);
  const int columnCount = columns ? columns->Count() : 0;
  grid->SetColCount(std::max(3, columnCount + 2));
  // Five staff members and 3 columns of values give 7 rows and 5 columns, with the total in row 6.
  // With no staff the total moves up to row 1.
  grid->SetRowCount(std::max(3, FStaffList->Count() + 2));
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  grid->SetDefaultColWidth(60);
  grid->SetColWidths(0, 32);
  grid->SetColWidths(1, 100);
  grid->SetCells(0, 0, QStringLiteral("ID"));
  grid->SetCells(1, 0, QStringLiteral("スタッフ"));
  for (int c = 2; c < grid->ColCount(); ++c) grid->SetColWidths(c, 60);
  for (int i = 0; i < columnCount; ++i) {
    TNumberedObject* column = columns->GetItem(i);
    grid->SetCells(i + 2, 0, column->GetCaption());
    grid->SetObjects(i + 2, 0, column);
    grid->SetColWidths(i + 2, StaffTotalWidth(grid, column->GetCaption(), 60));
  }
  for (int i = 0; i < FStaffList->Count(); ++i) {
    TStaff* staff = FStaffList->GetItem(i);
    grid->SetObjects(0, i + 1, staff);
    grid->SetCells(0, i + 1, QString::number(staff->ID()));
    grid->SetCells(1, i + 1, staff->GetFullName());
  }
  const int totalRow = FStaffList->Count() + 1;
  grid->SetCells(1, totalRow, QStringLiteral("合計"));
  QHash<int, int64_t> totals;
  // A value's row is its staff member's position in FStaffList plus 1 for the header, its column
  // the matching position plus 2 for ID and name. Values that lack a staff member or item, or
  // match no row or column, are left out.
  for (TStaffDailyValue* value : *values) {
    if (!value->Staff || !value->Item) continue;
    const int staffIndex = FStaffList->IndexOf(FStaffList->FindByID(value->Staff->ID()));
    int col = -1;
    for (int c = 0; c < columnCount && col < 0; ++c)
      if (columns->GetItem(c)->ID() == value->Item->ID()) col = c + 2;
    if (staffIndex < 0 || col < 0) continue;
    // Text and yes/no items have no sum: their cells stay empty.
    const bool summed = value->DataType() == vtInteger || value->DataType() == vtFloat;
    grid->SetCells(col, staffIndex + 1, summed ? value->GetValueText() : QString());
    grid->SetObjects(col, staffIndex + 1, value);
  }
  for (int c = 2; c < columnCount + 2; ++c) {
    int64_t sum = 0;
    // The sum is taken from the value objects, not from the cell texts, which may be formatted or
    // blank. Cells without a value hold no object and are skipped.
    for (int r = 1; r < totalRow; ++r)
      if (auto* value = static_cast<TStaffDailyValue*>(grid->Objects(c, r))) sum += value->IntegerValue;
    // The sum is 64 bits wide, so many large int values can be added without overflow. The format
    // groups thousands, turning 12345 into 12,345.
    grid->SetCells(c, totalRow, FormatFloat(QStringLiteral(",0"), static_cast<double>(sum)));
  }
  grid->InvalidateGrid();
}

// The combo box index is used as an index into FStaffList, so both must be refilled together, as
// LoadData does. The range test also covers -1, an empty choice.
TStaff* TFormStaffDailyTotal::ChosenStaff() const {
  const int i = ComboStaff->currentIndex();
  return i >= 0 && i < FStaffList->Count() ? FStaffList->GetItem(i) : nullptr;
}

// Reads the chosen person's sums per day and item into a hash, then lays out one row per day of
// the term and looks up each cell. This way days without values still get their row.
void TFormStaffDailyTotal::FillDailyGrid() {
  TStaff* staff = ChosenStaff();
  if (!staff) return;
  TJrelStringGrid* g = GridDaily;
  FDays->BuildRange(DateOf(StartDate), DateOf(EndDate));
  struct TSum {
    int64_t Integer = 0;
    double Float = 0;
  };
  // The key is the day number with the item ID, so filling a cell is one lookup instead of a
  // search through the rows read.
  QHash<QPair<int, int>, TSum> sums;
  TQuery& q = *GetDModuleDaily()->QueryTool;
  q.Close();
  // Grouping leaves one row per stored date and item. Date is quoted because it is a reserved word
  // in SQL, and BETWEEN includes both the first and the last day.
  q.SetSQLText(QStringLiteral(
      "SELECT D.\"Date\",D.ItemID,SUM(Value_Integer) AS Value_Integer,SUM(Value_Float) AS Value_Float "
      "FROM \"D_Staff_V.db\" D WHERE D.StaffID=:STAFFID AND D.\"Date\" BETWEEN :START AND :END "
      "GROUP BY D.\"Date\",D.ItemID"));
  q.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staff->ID());
  // The bounds are cut to whole days, so a time of day in StartDate can't shut out values of the
  // first day.
  q.ParamByName(QStringLiteral("START")).SetAsDate(std::floor(StartDate));
  q.ParamByName(QStringLiteral("END")).SetAsDate(std::floor(EndDate));
  // The query object belongs to the data module and is used by others through it, so it is closed
  // on failure too before the error goes on to the caller.
  try {
    q.Open();
    for (; !q.Eof(); q.Next())
      sums.insert({StaffTotalDayKey(q.FieldByName(QStringLiteral("Date")).AsDateTime()),
                   q.FieldByName(QStringLiteral("ItemID")).AsInteger()},
                  {q.FieldByName(QStringLiteral("Value_Integer")).AsLargeInt(),
                   q.FieldByName(QStringLiteral("Value_Float")).AsFloat()});
    q.Close();
  } catch (...) {
    q.Close();
    throw;
  }

  StaffTotalClear(g);
  const int itemCount = ValueItems ? ValueItems->Count() : 0;
  g->SetColCount(std::max(3, itemCount + 2));
  g->SetRowCount(std::max(2, FDays->Count() + 1));
  g->SetFixedCols(2);
  g->SetFixedRows(1);
  g->SetDefaultColWidth(72);
  g->SetColWidths(0, StaffTotalWidth(g, QStringLiteral("12月31日"), 52));  // the widest day text
  g->SetColWidths(1, 28);
  g->SetCells(0, 0, QStringLiteral("日"));
  g->SetCells(1, 0, QStringLiteral("曜日"));
  for (int c = 2; c < g->ColCount(); ++c) g->SetColWidths(c, 72);
  for (int i = 0; i < itemCount; ++i) {
    TVesmarValueItem* item = ValueItems->GetItem(i);
    g->SetCells(i + 2, 0, item->GetCaption());
    g->SetObjects(i + 2, 0, item);
    g->SetColWidths(i + 2, StaffTotalWidth(g, item->GetCaption(), 72));
  }
  int lastMonth = -1;
  for (int d = 0; d < FDays->Count(); ++d) {
    TDateItem* day = FDays->GetItem(d);
    const int row = d + 1;
    int y = 0, m = 0, dd = 0;
    DecodeDate(day->Date, y, m, dd);
    // The month is written in the first row and wherever it changes: 30 January to 2 February
    // reads 1月30日, 31日, 2月01日, 02日. Starting lastMonth at -1 makes the first row show its month.
    g->SetCells(0, row, FormatDateTime(m != lastMonth ? QStringLiteral("m\"月\"dd\"日\"") : QStringLiteral("dd\"日\""),
                                       day->Date));
    lastMonth = m;
    g->SetObjects(0, row, day);
    g->SetCells(1, row, FormatDateTime(QStringLiteral("ddd"), day->Date));
    for (int i = 0; i < itemCount; ++i) {
      TVesmarValueItem* item = ValueItems->GetItem(i);
      // A day without a stored value leaves the cell blank, while a stored sum of zero is written
      // as 0. Text and yes/no items stay blank even when a row was found.
      const auto found = sums.constFind({StaffTotalDayKey(day->Date), item->ID()});
      if (found == sums.constEnd()) continue;
      if (item->DataType == vtInteger) g->SetCells(i + 2, row, QString::number(found->Integer));
      if (item->DataType == vtFloat) g->SetCells(i + 2, row, FloatToStr(found->Float));
    }
  }
  g->InvalidateGrid();
}

// Names the front tab for the print heading and the export file name. The day table covers one
// person only, so that person's name is added there.
QString TFormStaffDailyTotal::ActiveTabText() const {
  QString text = PageMain->tabText(PageMain->currentIndex());
  if (PageMain->currentWidget() == SheetDaily)
    if (TStaff* staff = ChosenStaff()) text += QLatin1Char(' ') + staff->GetFullName();
  return text;
}

// Must agree with ActiveTabText on which tab is in front, or a printout or export would carry the
// wrong title. The staff table is the answer for its own tab and the fallback.
TStringGrid* TFormStaffDailyTotal::ActiveGrid() const {
  if (PageMain->currentWidget() == SheetGroup) return GridGroup;
  if (PageMain->currentWidget() == SheetDaily) return GridDaily;
  return GridStaff;
}

// The heading has caption and title on its first line and the tab text on its second. PrintCell
// gives each cell the screen's colours and alignment.
void TFormStaffDailyTotal::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  PrintGridReport(nullptr, param, Caption() + QLatin1Char(' ') + Title() + QStringLiteral("\r\n") + ActiveTabText(),
                  ActiveGrid(), [this](TStringGrid* grid, QPainter&, int col, int row, TCellParam& cell) {
                    PrintCell(grid, col, row, cell);
                  });
}

void TFormStaffDailyTotal::PrintCell(const TStringGrid* grid, int col, int row, TCellParam& cell) const {
  const TStaffTotalLook look = StaffTotalCellLook(grid == GridDaily, col, row);
  cell.Color = look.Color;
  cell.HorzAlign = static_cast<unsigned char>(look.Align);
  // The header row in the heading style (bold), the other cells in the body style.
  cell.Font.setBold(row == 0);
}

QString TFormStaffDailyTotal::GetExportFileName() {
  return Caption() + QLatin1Char(' ') + Title() + QLatin1Char(' ') + ActiveTabText() + QStringLiteral(".csv");
}

void TFormStaffDailyTotal::ExportCSV(const QString& fileName) { ExportGridToCsv(ActiveGrid(), fileName); }

void TFormStaffDailyTotal::DrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const TStaffTotalLook look = StaffTotalCellLook(grid == GridDaily, col, row);
  // The row test keeps the header in its own colour even if row 0 is the current one. The
  // selection is added here and not in StaffTotalCellLook, so it doesn't reach the paper.
  canvas.fillRect(rect, ToQColor(row >= 1 && row == grid->Row() ? StaffTotalSelectedColor : look.Color));
  canvas.setPen(ToQColor(clWindowText));
  const Qt::Alignment align = look.Align == 0 ? Qt::AlignLeft : look.Align == 1 ? Qt::AlignHCenter : Qt::AlignRight;
  // A blank's room before a left-aligned text and after a right-aligned one.
  const QRect r = look.Align == 0 ? rect.adjusted(4, 0, 0, 0) : look.Align == 2 ? rect.adjusted(0, 0, -4, 0) : rect;
  canvas.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, grid->Cells(col, row));
}

TFormStaffDailyTotal* GetFormStaffDailyTotal() {
  // Becomes null when the page is destroyed, so a later call builds a fresh one.
  static QPointer<TFormStaffDailyTotal> page;
  if (!page) page = CreateChildPage<TFormStaffDailyTotal>();
  return page;
}
