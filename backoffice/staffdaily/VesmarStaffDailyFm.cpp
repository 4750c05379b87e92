/*
 * Shows one day's stored values in a grid, with a row per staff member and a column per input
 * item, and lets the user step from day to day. A change of day runs through SetDate, which loads
 * the values into FValues, sets the date box and calls FillGrid; reopening the page and closing
 * the value dialog take the same path. FillGrid keeps staff, item and value pointers beside the
 * cell texts, and RowStaff reads the staff pointer back to tell whom a row stands for. DrawCell
 * paints from the cell texts alone.
 */
#include "backoffice/staffdaily/VesmarStaffDailyFm.h"

#include "backoffice/staffdaily/VesmarStaffDailyAdminFm.h"
#include "backoffice/staffdaily/VesmarStaffDailyTotalFm.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarValueItems.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "frontdesk/attendance/VesmarStaffDailyDlg.h"
#include "platform/rtl/Colors.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr TColor StaffDailyHeaderColor = 0xFF9A9A;
constexpr TColor StaffDailySelectedColor = 0x3EBBFF;
constexpr TColor StaffDailyIDColor = 0xA5BC7E;
constexpr TColor StaffDailyNameColor = 0xBCFCDE;

QDate StaffDailyQDate(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return QDate(y, m, d);
}

}  // namespace

TFormStaffDaily::TFormStaffDaily(QWidget* parent)
    : TFormCustomChild(parent), FDate(DateOf(Now())), FValues(std::make_unique<TStaffDailyValueList>(true)) {
  setObjectName(QStringLiteral("FormStaffDaily"));
  SetCaption(QStringLiteral("スタッフ別日毎データ入力"));
  ButtonEditStaffDaily = MakeAnalyzeToolButton(ToolBar, "ButtonEditStaffDaily", QStringLiteral("入力"),
                                              QStringLiteral("データの入力を行います"), 1);
  ButtonStaffDailyAdmin = MakeAnalyzeToolButton(ToolBar, "ButtonStaffDailyAdmin", QStringLiteral("項目管理"),
                                               QStringLiteral("入力項目の追加・削除・編集などを行います"), 2);
  ButtonStaffDailyTotal = MakeAnalyzeToolButton(ToolBar, "ButtonStaffDailyTotal", QStringLiteral("集計"),
                                               QStringLiteral("入力データの集計を行います"), 3);
  ButtonEditStaffDaily->OnClick = [this](QObject*) { ButtonEditStaffDailyClick(); };
  ButtonStaffDailyAdmin->OnClick = [this](QObject*) { ShowPage(GetFormStaffDailyAdmin(), this); };
  ButtonStaffDailyTotal->OnClick = [this](QObject*) { ShowPage(GetFormStaffDailyTotal(), this); };

  auto* bar = MakeAnalyzeDayBar(ClientArea, ButtonPrev, DBoxDate, ButtonNext);
  CBoxShowAll = new QCheckBox(QStringLiteral("すべてのスタッフを表示"), ClientArea);
  CBoxShowAll->setObjectName(QStringLiteral("CBoxShowAll"));
  bar->addSpacing(16);
  bar->addWidget(CBoxShowAll);
  bar->addStretch();
  // A Tag other than 0 moves one day on, 0 one day back; adding 1 works because a TDateTime counts
  // in days. The button is captured by value, as b ends with the loop.
  for (TXvButton* b : {ButtonPrev, ButtonNext})
    b->OnClick = [this, b](QObject*) { SetDate(FDate + (b->Tag != 0 ? 1 : -1)); };
  // SetDate writes the date box itself, which emits dateChanged again. FLoading drops that echo;
  // without it a step with the buttons would load the day and fill the grid twice.
  connect(DBoxDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (!FLoading) SetDate(EncodeDate(d.year(), d.month(), d.day()));
  });
  // The check box plays no part in loading FValues, so a refill without a new load is enough.
  connect(CBoxShowAll, &QCheckBox::clicked, this, [this] { FillGrid(); });

  GridValues = new TJrelStringGrid(ClientArea);
  GridValues->setObjectName(QStringLiteral("GridValues"));
  GridValues->SetDefaultRowHeight(18);
  GridValues->SetDefaultDrawing(false);
  SetControlHint(GridValues, QStringLiteral("クリックして選択し、入力ボタンを押してデータを入力してください"));
  FormUtility()->AttachHandCursor(GridValues);
  FormUtility()->AttachSelectRow(GridValues);
  GridValues->OnDblClick = [this](QObject*) { ButtonEditStaffDailyClick(); };
  GridValues->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawCell(canvas, col, row, rect);
  };

  auto* client = new QVBoxLayout(ClientArea);
  client->addLayout(bar);
  client->addWidget(GridValues, 1);
}

TFormStaffDaily::~TFormStaffDaily() = default;

void TFormStaffDaily::RefreshPage() {
  TFormCustomChild::RefreshPage();
  // Loads again even for an unchanged day, since items or values may have been changed on another
  // page meanwhile.
  SetDate(FDate);
}

void TFormStaffDaily::SetDate(TDateTime date) {
  FDate = DateOf(date);
  // The load comes before FillGrid, which then replaces the value pointers that the cells still
  // hold from the previous load.
  GetDModuleDaily()->LoadDayValues(FValues.get(), FDate);
  FLoading = true;
  DBoxDate->setDate(StaffDailyQDate(FDate));
  FLoading = false;
  FillGrid();
}

// The header row gives nullptr. So does the blank row that FillGrid keeps when there is no staff,
// because its object stays cleared.
TStaff* TFormStaffDaily::RowStaff(int row) const {
  if (row < 1 || row >= GridValues->RowCount()) return nullptr;
  return static_cast<TStaff*>(GridValues->Objects(0, row));
}

void TFormStaffDaily::FillGrid() {
  TJrelStringGrid* g = GridValues;
  TStaffList* staffs = CBoxShowAll->isChecked() || !CurrentShop ? ActiveStaffList : ShopStaffList;
  const int itemCount = ValueItems ? ValueItems->Count() : 0;
  const int staffCount = staffs ? staffs->Count() : 0;
  // Clearing comes first so that no text or pointer of the last fill survives in a cell that this
  // fill doesn't write, such as that of a person without a value.
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  // With 4 items and 10 staff members the grid gets 6 columns and 11 rows. Without items it keeps
  // 3 columns and without staff 2 rows, so a normal cell remains beside the fixed ones.
  g->SetColCount(std::max(3, itemCount + 2));
  g->SetRowCount(std::max(1, staffCount) + 1);
  g->SetFixedCols(2);
  g->SetFixedRows(1);
  g->SetDefaultColWidth(60);
  g->SetColWidths(0, 32);
  g->SetColWidths(1, 100);
  const QFontMetrics metrics(g->font());
  // A column may have served another item at the last fill, so a check box style or integer type
  // is first set back to plain text.
  for (int c = 2; c < g->ColCount(); ++c) {
    TJrelGridColumn* column = g->GridColumns().Items(c);
    column->CanEdit = false;
    column->SetButtonStyle(cbsSimple);
    column->DataType = dtString;
    g->SetColWidths(c, 60);
  }
  for (int i = 0; i < itemCount; ++i) {
    TVesmarValueItem* item = ValueItems->GetItem(i);
    const int c = i + 2;
    g->SetCells(c, 0, item->GetCaption());
    g->SetObjects(c, 0, item);
    TJrelGridColumn* column = g->GridColumns().Items(c);
    if (item->DataType == vtBoolean) column->SetButtonStyle(cbsCheckBox);
    if (item->DataType == vtInteger) column->DataType = dtInteger;
    g->SetColWidths(c, std::max(60, metrics.horizontalAdvance(item->GetCaption() + QStringLiteral("Wg"))));
  }
  g->SetCells(0, 0, QStringLiteral("ID"));
  g->SetCells(1, 0, QStringLiteral("スタッフ"));
  for (int i = 0; i < staffCount; ++i) {
    TStaff* staff = staffs->GetItem(i);
    g->SetObjects(0, i + 1, staff);
    g->SetCells(0, i + 1, QString::number(staff->ID()));
    g->SetCells(1, i + 1, staff->GetFullName());
  }
  // Values find their cell by the IDs of item and staff member, not by pointer. A value without a
  // matching row or column is skipped, and if two values met in one cell the later one would stay.
  for (TStaffDailyValue* value : *FValues) {
    if (!value->Staff || !value->Item) continue;
    int col = -1, row = -1;
    for (int c = 2; c < g->ColCount() && col < 0; ++c)
      if (auto* item = static_cast<TVesmarValueItem*>(g->Objects(c, 0)); item && item->ID() == value->Item->ID())
        col = c;
    for (int r = 1; r < g->RowCount() && row < 0; ++r)
      if (TStaff* staff = RowStaff(r); staff && staff->ID() == value->Staff->ID()) row = r;
    if (col < 0 || row < 0) continue;
    g->SetCells(col, row, value->GetValueText());
    g->SetObjects(col, row, value);
  }
  g->InvalidateGrid();
}

void TFormStaffDaily::ButtonEditStaffDailyClick() {
  TStaff* staff = RowStaff(GridValues->Row());
  if (!staff) return;
  GetStaffDailyDlg()->Execute(staff, FDate);
  // Reloads without asking how the dialog ended, so the grid shows what is stored now.
  SetDate(FDate);
}

void TFormStaffDaily::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridValues->Cells(col, row);
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(StaffDailyHeaderColor));
    canvas.setPen(ToQColor(clWindowText));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  TColor back = col == 0 ? StaffDailyIDColor : col == 1 ? StaffDailyNameColor : clWhite;
  // The selection colour also covers the ID and name columns; the header has returned earlier and
  // is not marked.
  if (row == GridValues->Row()) back = StaffDailySelectedColor;
  canvas.fillRect(rect, ToQColor(back));
  canvas.setPen(ToQColor(clWindowText));
  if (col < 2)
    canvas.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  else
    canvas.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

TFormStaffDaily* GetFormStaffDaily() {
  // The QPointer turns null when the page is destroyed, so the next call creates a new page
  // instead of returning a dangling pointer.
  static QPointer<TFormStaffDaily> page;
  if (!page) page = CreateChildPage<TFormStaffDaily>();
  return page;
}
