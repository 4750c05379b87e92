// The reservation book by staff: grid building, placement, counts, colours, drawing, the
// list sheet and the operations of the tool bar.
#include "frontdesk/reservebook/VesmarReserveFm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/DirMontr.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/dates/DateLocale.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Shows one day's reservations as a book with staff columns and time rows, as a count grid and as
// a list, and runs adding, editing, check-in and cancelling on them. ReloadDay fills DayReserves,
// and RebuildAll then builds the rows and columns, places the reservations and fills counts and
// list. The grids hold raw pointers into the shared lists: time slots in column 0 of the book,
// permissions in its two heading rows, reservations in the body cells. When those lists change,
// the grids have to be rebuilt before cells are drawn or selected. A reservation's Tag marks the
// selected one for drawing.
constexpr TColor ReserveFmSubHeader = 0xFFB9B9;
constexpr TColor ReserveFmVisited = 0xEAEAEA;

// Also makes the separators of the tool bar: no caption, no hint, 8 pixels wide, disabled by the
// constructor. order goes to SetHelpContext and runs from 1 to 8, separators included.
TXvButton* ReserveFmToolButton(QWidget* parent, const char* name, const QString& caption, int order,
                               const QString& hint, int width = 75) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(width, 65);
  SetHelpContext(b, order);
  if (!hint.isEmpty()) SetControlHint(b, hint);
  return b;
}

TXvButton* ReserveFmButton(QWidget* parent, const char* name, const QString& caption, int tag = 0) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setFixedSize(80, 24);
  b->setProperty("Tag", tag);
  return b;
}

// Maps a book column to its staff permission. It reads row 1 because each staff column has the
// pointer there, while row 0 has it on the first column of a staff member alone. The time column,
// a column outside the grid and the filler column of an empty book give null, so callers must test
// the result.
TReservePermission* ReserveFmPermission(const TStringGrid* grid, int col) {
  if (col < 1 || col >= grid->ColCount()) return nullptr;
  return static_cast<TReservePermission*>(grid->Objects(col, 1));
}

void ReserveFmText(QPainter& canvas, const QRect& rect, const QString& text, Qt::Alignment align) {
  canvas.drawText(rect.adjusted(2, 0, -2, 0), int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

}  // namespace

// A full name of nothing but blanks counts as missing and gives way to the kana name. A null
// customer gives an empty string.
QString ReserveDisplayName(const TCustomer* customer) {
  if (!customer) return QString();
  const QString full = customer->GetFullName();
  return full.trimmed().isEmpty() ? customer->GetKanaName() : full;
}

// Rounds up, so a started slot counts as a whole row: 25 minutes at span 10 is (25 + 9) / 10 = 3
// rows, 30 minutes is also 3, and 0 minutes is 0 rows. A span of 0 or less gives 1 row and avoids
// the division by zero.
int ReserveRowsOfMinutes(int minutes, int span) {
  if (span <= 0) return 1;
  return (minutes + span - 1) / span;
}

// The colour follows the places left, not the count. With maxCount 3, count 1 leaves 2, count 2
// leaves 1 and count 3 is full; overbooking, where free is negative, looks the same as full. Three
// or more free places stay white.
TColor ReserveCountColor(int maxCount, int count) {
  const int free = maxCount - count;
  if (free <= 0) return 0x0000FF;
  if (free == 1) return 0x00FFFF;
  if (free == 2) return 0xFF0000;
  return clWhite;
}

// ---- count grid ------------------------------------------------------------------------------

void BuildReserveCountGrid(TStringGrid* grid) {
  // Slot i stands in column 2 + i and permission i in row 2 + i, behind two heading rows and two
  // label columns. ReserveTimes and ReservePermissions must be filled before this is called.
  const int slots = ReserveTimes->Count();
  const int staff = ReservePermissions->Count();
  grid->SetColCount(std::max(2, 2 + slots));
  grid->SetRowCount(std::max(3, 2 + staff));
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  for (int i = 0; i < slots; ++i) {
    TReserveTime* t = (*ReserveTimes)[i];
    grid->SetCells(2 + i, 1, QString::number(t->GetMinute()));
    grid->SetObjects(2 + i, 1, t);
    // The hour stands above the slot at minute 0, and its "時" goes into the next cell because the
    // columns are just 20 wide. An hour without a slot at minute 0 gets no heading.
    if (t->GetMinute() == 0) {
      grid->SetCells(2 + i, 0, QString::number(t->GetHour()));
      grid->SetObjects(2 + i, 0, t);
      if (2 + i + 1 < grid->ColCount()) grid->SetCells(2 + i + 1, 0, QStringLiteral("時"));
    }
  }
  for (int i = 0; i < staff; ++i) {
    TReservePermission* p = (*ReservePermissions)[i];
    grid->SetCells(1, 2 + i, p->Staff ? p->Staff->GetFullName() : QString());
    // FillReserveCountGrid and the drawing code find the staff member of a row through this
    // pointer. Entries with a MaxCount of 0 get a row here too, though they have no column in the
    // book.
    grid->SetObjects(0, 2 + i, p);
  }
  grid->SetDefaultColWidth(20);
  grid->SetColWidths(0, 40);
  grid->SetColWidths(1, 80);
  grid->SetFixedCols(2);
  grid->SetFixedRows(2);
}

// Adds 1 to each slot a service covers in the row of its staff member. It clears just the body
// first, so it can run again on the same grid, but it needs the slot and permission pointers set
// by BuildReserveCountGrid.
void FillReserveCountGrid(TStringGrid* grid) {
  for (int r = 2; r < grid->RowCount(); ++r)
    for (int c = 2; c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
  const int span = ReserveTimes->Span;
  for (TReserveItem* reserve : *DayReserves) {
    int col = -1;
    // Takes the first slot that is not earlier than the reservation. Times are fractions of a day,
    // so one millisecond (1 / 86400000) is allowed for rounding. With slots at 10:00 and 10:10 a
    // 10:05 reservation starts in the 10:10 column. After the last slot col stays -1 and nothing
    // is counted.
    for (int c = 2; c < grid->ColCount(); ++c) {
      auto* t = static_cast<TReserveTime*>(grid->Objects(c, 1));
      if (t && TimeOf(t->Time()) >= TimeOf(reserve->Time()) - 1.0 / 86400000.0) {
        col = c;
        break;
      }
    }
    for (TVesmarSlipVisitType* vt : *reserve->VisitTypes()) {
      if (!vt->GetEnabled()) continue;
      int row = -1;
      // Staff are matched by ID. A service without a staff member skips the search, so its row
      // stays -1.
      for (int r = 2; r < grid->RowCount() && vt->Staff; ++r) {
        auto* p = static_cast<TReservePermission*>(grid->Objects(0, r));
        if (p && p->Staff && p->Staff->ID() == vt->Staff->ID()) {
          row = r;
          break;
        }
      }
      const int rows = ReserveRowsOfMinutes(vt->Minutes, span);
      if (row >= 0 && col >= 0) {
        // An empty cell reads as 0, so the first service makes it 1. A 30-minute service at span
        // 10 starting in column 8 raises columns 8, 9 and 10; what reaches past the last slot is
        // cut off.
        for (int c = col; c < col + rows && c < grid->ColCount(); ++c)
          grid->SetCells(c, row, QString::number(grid->Cells(c, row).toInt() + 1));
        // Services of one reservation follow one another: after columns 8 to 10 the next starts in
        // 11, even if another staff member does it. A service with no matching row does not move
        // col on.
        col += rows;
      }
    }
  }
}

// Fills a plain table with the same counts as the page by building them in a temporary grid. The
// table gets copies of the text and colours, so it does not depend on that grid afterwards.
void PrepareReserveCountTable(QTableWidget* table) {
  TStringGrid grid;
  BuildReserveCountGrid(&grid);
  FillReserveCountGrid(&grid);
  table->clear();
  table->setRowCount(grid.RowCount());
  table->setColumnCount(grid.ColCount());
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) {
      auto* item = new QTableWidgetItem(grid.Cells(c, r));
      TColor back = clWhite;
      if (r == 0) back = clGridHeader;
      else if (r == 1) back = ReserveFmSubHeader;
      else if (c < 2) back = clGridRowLabel;
      else if (!grid.Cells(c, r).isEmpty()) {
        // The permission supplies the limit the colour is measured against. Without one the limit
        // is 0, and a counted cell shows as full.
        auto* p = static_cast<TReservePermission*>(grid.Objects(0, r));
        back = ReserveCountColor(p ? p->MaxCount : 0, grid.Cells(c, r).toInt());
      }
      item->setBackground(ToQColor(back));
      // The table takes ownership of the item, so there is no delete here.
      table->setItem(r, c, item);
    }
  // A table cell keeps a margin either side of its text (the book's grid draws 2 pixels in):
  // each column gets the room of its widest text, or "…" would stand for the counts.
  const QFontMetrics fm = table->fontMetrics();
  for (int c = 0; c < grid.ColCount(); ++c) {
    // The grid's width is the minimum, so a column can grow for its text but does not shrink below
    // it.
    int width = grid.ColWidths(c);
    for (int r = 0; r < grid.RowCount(); ++r) width = std::max(width, fm.horizontalAdvance(grid.Cells(c, r)) + 10);
    table->setColumnWidth(c, width);
  }
  for (int r = 0; r < grid.RowCount(); ++r) table->setRowHeight(r, 18);
}

// ---- the page --------------------------------------------------------------------------------

TFormReserve::TFormReserve(QWidget* parent) : TReserveBookPage(parent) {
  setObjectName(QStringLiteral("FormReserve"));
  SetCaption(QStringLiteral("予約一覧"));
  // One schedule object serves the page for its whole life; BuildGrid empties it and loads the
  // shown day into it.
  FDaySchedule = TDailyStaffSchedule::NewDay(Date());

  ButtonAdd = ReserveFmToolButton(ToolBar, "ButtonAdd", QStringLiteral("予約追加"), 1,
                                  QStringLiteral("予約を新しく追加します"));
  ButtonDelete = ReserveFmToolButton(ToolBar, "ButtonDelete", QStringLiteral("予約取消"), 2,
                                     QStringLiteral("予約の取消をします"));
  auto* sep1 = ReserveFmToolButton(ToolBar, "ButtonSep1", QString(), 3, QString(), 8);
  ButtonEdit = ReserveFmToolButton(ToolBar, "ButtonEdit", QStringLiteral("編集・来店"), 4,
                                   QStringLiteral("予約の方を来店処理します"));
  ButtonCustomer = ReserveFmToolButton(ToolBar, "ButtonCustomer", QStringLiteral("顧客情報"), 5,
                                       QStringLiteral("顧客の情報を表示します"));
  auto* sep2 = ReserveFmToolButton(ToolBar, "ButtonSep2", QString(), 6, QString(), 8);
  ButtonConfig = ReserveFmToolButton(ToolBar, "ButtonConfig", QStringLiteral("予約設定"), 7,
                                     QStringLiteral("予約に関する設定を行います"));
  ButtonDM = ReserveFmToolButton(ToolBar, "ButtonDM", QStringLiteral("DM作成"), 8,
                                 QStringLiteral("現在の顧客リストにDMを作成します"));
  sep1->setEnabled(false);
  sep2->setEnabled(false);
  ButtonDM->OnClick = [this](QObject*) { ButtonDMClick(); };
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonCustomer->OnClick = [this](QObject*) { ButtonCustomerClick(); };
  ButtonConfig->OnClick = [this](QObject*) {
    if (OnShowConfig) OnShowConfig(this);
  };

  auto* top = new QWidget(ClientArea);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(4, 2, 4, 2);
  ButtonNow = ReserveFmButton(top, "ButtonNow", QStringLiteral("現在時刻"));
  DatePicker = new QDateEdit(top);
  UseJapaneseDates(DatePicker);
  DatePicker->setObjectName(QStringLiteral("DatePicker"));
  DatePicker->setDisplayFormat(QStringLiteral("yyyy年M月d日 (ddd)"));
  DatePicker->setCalendarPopup(true);
  ButtonNextDay = ReserveFmButton(top, "ButtonNextDay", QStringLiteral("次の日"), 1);
  ButtonPrevDay = ReserveFmButton(top, "ButtonPrevDay", QStringLiteral("前の日"), -1);
  ComboTime = new QComboBox(top);
  ComboTime->setObjectName(QStringLiteral("ComboTime"));
  ButtonPrevStaff = ReserveFmButton(top, "ButtonPrevStaff", QStringLiteral("前のスタッフ"), -1);
  ButtonNextStaff = ReserveFmButton(top, "ButtonNextStaff", QStringLiteral("次のスタッフ"), 1);
  LabelUpdate = new QLabel(top);
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonNow, DatePicker, ButtonNextDay, ButtonPrevDay, ComboTime,
                                                     ButtonPrevStaff, ButtonNextStaff})
    topLayout->addWidget(w);
  topLayout->addStretch(1);
  topLayout->addWidget(LabelUpdate);
  ButtonNow->OnClick = [this](QObject*) { ButtonNowClick(); };
  ButtonNextDay->OnClick = [this](QObject*) { SetShownDate(ShownDate() + 1); };
  ButtonPrevDay->OnClick = [this](QObject*) { SetShownDate(ShownDate() - 1); };
  ButtonPrevStaff->OnClick = [this](QObject*) { MoveStaff(-1); };
  ButtonNextStaff->OnClick = [this](QObject*) { MoveStaff(1); };
  // The date is set before dateChanged is connected. Otherwise it would start ReloadDay here,
  // while the grids that RebuildAll works on do not exist yet.
  DatePicker->setDate(ToQDate(Date()));
  connect(DatePicker, &QDateEdit::dateChanged, this, [this] { ReloadDay(); });
  // activated fires when the user picks an entry and not on setCurrentIndex, so BuildGrid and
  // ScrollToTime can set the combo without scrolling the book. The item data is a slot pointer
  // that BuildGrid renews together with the slots.
  connect(ComboTime, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    auto* t = static_cast<TReserveTime*>(ComboTime->itemData(index).value<void*>());
    if (!t) return;
    const int row = RowOfTime(t->Time());
    if (row >= 2) {
      GridReserve->SetTopRow(row);
      GridReserve->SetRow(row);
    }
  });

  PageControl = new QTabWidget(ClientArea);
  SheetBook = new QWidget;
  SheetList = new QWidget;
  PageControl->addTab(SheetBook, QStringLiteral("予約表"));
  PageControl->addTab(SheetList, QStringLiteral("予約一覧"));
  auto* splitter = new QSplitter(Qt::Vertical, SheetBook);
  GridReserve = new TStringGrid(splitter);
  GridReserve->setObjectName(QStringLiteral("GridReserve"));
  GridCount = new TStringGrid(splitter);
  GridCount->setObjectName(QStringLiteral("GridCount"));
  LabelWarning = new QLabel(SheetBook);
  LabelWarning->setObjectName(QStringLiteral("LabelWarning"));
  LabelWarning->setStyleSheet(QStringLiteral("color: red;"));
  LabelWarning->hide();
  // A QLabel has no click signal, so eventFilter watches for mouse presses on the warning.
  LabelWarning->installEventFilter(this);
  // A book without columns says where they come from.
  LabelNoColumns = new QLabel(QStringLiteral("予約を受けるスタッフがいないため、予約表に列がありません。"
                                             "「予約設定」でスタッフごとの予約枠（同時に受けられる人数）を1以上にしてください。"),
                              SheetBook);
  LabelNoColumns->setObjectName(QStringLiteral("LabelNoColumns"));
  LabelNoColumns->setWordWrap(true);
  LabelNoColumns->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold; padding: 4px;"));
  LabelNoColumns->hide();
  auto* bookLayout = new QVBoxLayout(SheetBook);
  bookLayout->setContentsMargins(0, 0, 0, 0);
  bookLayout->addWidget(LabelNoColumns);
  bookLayout->addWidget(splitter, 1);
  bookLayout->addWidget(LabelWarning);
  GridList = new TStringGrid(SheetList);
  GridList->setObjectName(QStringLiteral("GridList"));
  auto* listLayout = new QVBoxLayout(SheetList);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(GridList);
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(top);
  client->addWidget(PageControl, 1);
  // Without settings, or with a stored height of 0 or less, the count grid starts at 200.
  const int under = Environment ? Environment->Reserve.UnderGridHeight : 0;
  splitter->setSizes({400, under > 0 ? under : 200});

  GridReserve->SetDefaultDrawing(false);
  GridReserve->OnDrawCell = [this](QObject*, QPainter& c, int col, int row, const QRect& r, TGridDrawState) {
    DrawReserveCell(c, col, row, r);
  };
  GridReserve->OnSelectCell = [this](QObject*, int col, int row, bool&) { SelectCell(col, row); };
  // A double click on a reservation edits it; on an empty cell it adds one with the time and staff
  // member of that cell. The heading rows and the time column do nothing.
  GridReserve->OnDblClick = [this](QObject*) {
    if (GridReserve->Col() < 1 || GridReserve->Row() < 2) return;
    if (SelectedReserve()) ButtonEditClick();
    else ButtonAddClick();
  };
  GridCount->SetDefaultDrawing(false);
  GridCount->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState st) {
    TColor back = clWhite;
    auto* p = row >= 2 ? static_cast<TReservePermission*>(GridCount->Objects(0, row)) : nullptr;
    // Headings and labels are decided first, then the selection, then the count colour. The
    // selected cell therefore hides its count colour. The name of a staff member who is not
    // working that day has a grey background.
    if (row == 0) back = clGridHeader;
    else if (row == 1) back = ReserveFmSubHeader;
    else if (col < 2) back = (col == 1 && p && !StaffWorking(p)) ? TColor(0x808080) : clGridRowLabel;
    else if (st & gdSelected) back = clGridCurrentRow;
    else if (!GridCount->Cells(col, row).isEmpty()) back = ReserveCountColor(p ? p->MaxCount : 0, GridCount->Cells(col, row).toInt());
    canvas.fillRect(rect, ToQColor(back));
    canvas.setPen(Qt::black);
    ReserveFmText(canvas, rect.adjusted(-1, 0, 0, 0), GridCount->Cells(col, row),
                  row == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
  };
  GridCount->OnSelectCell = [this](QObject*, int col, int row, bool&) {
    if (col < 2 || row < 2) return;
    auto* p = static_cast<TReservePermission*>(GridCount->Objects(0, row));
    auto* t = static_cast<TReserveTime*>(GridCount->Objects(col, 1));
    if (!p || !t) return;
    // The row range 2 to 1 is empty on purpose: FindFreeColumn then returns the first column of
    // the staff member without looking at what is booked. Staff without a column give -1, and the
    // click does nothing.
    const int c = FindFreeColumn(p->Staff, 2, 1);
    const int r = RowOfTime(t->Time());
    if (c >= 1 && r >= 2) {
      GridReserve->SetCol(c);
      GridReserve->SetRow(r);
      // Leaves one neighbouring column visible on the left, but does not go below 1, because
      // column 0 is fixed.
      GridReserve->SetLeftCol(std::max(1, c - 1));
      GridReserve->SetTopRow(r);
    }
  };
  GridList->SetDefaultDrawing(false);
  GridList->OnDrawCell = [this](QObject*, QPainter& c, int col, int row, const QRect& r, TGridDrawState) {
    DrawListCell(c, col, row, r);
  };
  GridList->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  GridList->OnSelectCell = [this](QObject*, int, int row, bool&) {
    if (row < 1) return;
    auto* reserve = static_cast<TReserveItem*>(GridList->Objects(0, row));
    // At most one reservation of the day keeps Tag 1. The mark stays on the reservation object, so
    // GetReserveColor uses it when the book is next drawn.
    for (TReserveItem* r : *DayReserves) r->Tag = 0;
    if (reserve) reserve->Tag = 1;
    GridList->InvalidateGrid();
  };

  UpdateHookButtons();
}

TFormReserve::~TFormReserve() = default;

void TFormReserve::FormCreate() {
  TFormCustomChild::FormCreate();
  PrepareLockWatch();
}

// The button follows the current state of OnMakeDM. The constructor calls this once, so it has to
// run again after the hook is set or removed.
void TFormReserve::UpdateHookButtons() {
  TReserveBookPage::UpdateHookButtons();
  ButtonDM->setEnabled(bool(OnMakeDM));
  SetControlHint(ButtonDM, OnMakeDM ? QStringLiteral("現在の顧客リストにDMを作成します")
                                    : QStringLiteral("現在の顧客リストにDMを作成します（DMの画面が組み込まれていません）"));
}

void TFormReserve::ScrollToTime(TDateTime time) {
  // The slot that holds the time (19:28 is in the 19:20 slot); after the last slot, the last.
  int row = RowOfTime(TimeOf(time));
  // A time after the last slot has no row, so the last row stands in for it.
  if (row < 0) row = GridReserve->RowCount() - 1;
  const auto* slot = static_cast<TReserveTime*>(GridReserve->Objects(0, row));
  const auto* before = row > 2 ? static_cast<TReserveTime*>(GridReserve->Objects(0, row - 1)) : nullptr;
  const TDateTime t = TimeOf(time);
  // RowOfTime returns the slot at or after the time, so a time between two slots needs one step
  // back: 19:28 finds 19:30, which is later, and the 19:20 row above is not, so that row is taken.
  // Exactly 19:30 stays where it is. A time before the first slot stays on row 2, which has no
  // slot above it.
  if (slot && before && TimeOf(slot->Time()) > t + 1.0 / 86400000.0 && TimeOf(before->Time()) <= t) --row;
  if (row < 2) return;
  GridReserve->SetTopRow(row);
  GridReserve->SetRow(row);
  // The hour of that row in the time combo.
  if (slot = static_cast<TReserveTime*>(GridReserve->Objects(0, row)); slot)
    for (int i = 0; i < ComboTime->count(); ++i)
      if (static_cast<TReserveTime*>(ComboTime->itemData(i).value<void*>())->GetHour() == slot->GetHour())
        ComboTime->setCurrentIndex(i);
}

// Once DayReserves is loaded again, the reservation pointers in the grids may be stale, so the
// rebuild has to follow at once, with nothing drawn or selected in between.
void TFormReserve::ReloadDay() {
  GetDModuleReserve()->LoadDayReserves(DayReserves, ShownDate());
  RebuildAll();
}

void TFormReserve::RebuildAll() {
  // The book is built anew (after a check-in, an edit, another PC's change): the staff keep
  // the time and the column they were looking at, not the first slot of the day.
  const int topRow = GridReserve->TopRow(), leftCol = GridReserve->LeftCol();
  const int row = GridReserve->Row(), col = GridReserve->Col();
  // With two rows or fewer there was no body, so there is no position to bring back.
  const bool built = GridReserve->RowCount() > 2;
  // The order matters. BuildGrid loads the slots and permissions from which the count grid is
  // built. PlaceReserves must run before FillList, because the list shows the PlaceMessage it
  // leaves on each reservation. Counts can be filled only after their grid has been built.
  BuildGrid();
  BuildReserveCountGrid(GridCount);
  PlaceReserves();
  FillReserveCountGrid(GridCount);
  FillList();
  if (built) {
    const int lastRow = GridReserve->RowCount() - 1, lastCol = GridReserve->ColCount() - 1;
    // The new book may be smaller, for instance after shorter hours or a lower number of columns,
    // so a position is restored only where it still exists. The cursor is set before the scroll
    // position, so that the scroll position has the last word.
    if (row >= 2 && row <= lastRow && col >= 1 && col <= lastCol) {
      GridReserve->SetRow(row);
      GridReserve->SetCol(col);
    }
    if (topRow >= 2 && topRow <= lastRow) GridReserve->SetTopRow(topRow);
    if (leftCol >= 1 && leftCol <= lastCol) GridReserve->SetLeftCol(leftCol);
  }
  GridReserve->InvalidateGrid();
  GridCount->InvalidateGrid();
  GridList->InvalidateGrid();
}

void TFormReserve::BuildGrid() {
  const TReserveEnv& env = Environment->Reserve;
  BuildReserveTimes(env.Span, env.StartTime, env.EndTime);
  GetDModuleReserve()->LoadPermissions(ReservePermissions);
  FDaySchedule->Schedules()->Clear();
  GetDModuleSchedule()->LoadDay(FDaySchedule.get(), nullptr, ShownDate());
  // Copies the day's shift into the permission, where StaffWorking reads it. Staff without a plan
  // for the day keep the ShiftKind they had after loading.
  for (TReservePermission* p : *ReservePermissions) {
    TStaffSchedule* plan = p->Staff ? FDaySchedule->Schedules()->FindByStaff(p->Staff->ID()) : nullptr;
    if (plan) p->ShiftKind = plan->Shift();
  }
  int columns = 0;
  // A negative MaxCount counts as 0. With counts 2, 0 and 1 there are 3 staff columns, and the
  // grid gets 4 with the time column.
  for (TReservePermission* p : *ReservePermissions) columns += std::max(0, p->MaxCount);
  LabelNoColumns->setVisible(columns == 0);
  // Three rows and two columns are the minimum, so a body cell exists below and beside the fixed
  // headings even without slots or staff.
  GridReserve->SetRowCount(std::max(3, 2 + ReserveTimes->Count()));
  GridReserve->SetColCount(std::max(2, 1 + columns));
  for (int r = 0; r < GridReserve->RowCount(); ++r)
    for (int c = 0; c < GridReserve->ColCount(); ++c) {
      // Clears the pointers to the former slots, permissions and reservations, which must not be
      // followed once their lists have been loaded again.
      GridReserve->SetCells(c, r, QString());
      GridReserve->SetObjects(c, r, nullptr);
    }
  for (int i = 0; i < ReserveTimes->Count(); ++i) {
    GridReserve->SetCells(0, 2 + i, (*ReserveTimes)[i]->GetCaption());
    GridReserve->SetObjects(0, 2 + i, (*ReserveTimes)[i]);
  }
  int col = 1;
  for (TReservePermission* p : *ReservePermissions) {
    if (p->MaxCount < 1) continue;
    GridReserve->SetCells(col, 0, p->Staff ? p->Staff->GetFullName() : QString());
    // Row 0 gets the name and pointer on the first column of a staff member alone; the columns
    // after it stay empty there, and DrawReserveCell uses that to join the heading. Row 1 gets the
    // pointer on each column. MaxCount 2 thus gives one name above the columns "1" and "2".
    GridReserve->SetObjects(col, 0, p);
    for (int k = 1; k <= p->MaxCount; ++k, ++col) {
      GridReserve->SetCells(col, 1, QString::number(k));
      GridReserve->SetObjects(col, 1, p);
    }
  }
  GridReserve->SetDefaultColWidth(72);
  GridReserve->SetColWidths(0, 80);
  GridReserve->SetFixedCols(1);
  GridReserve->SetFixedRows(2);
  GridReserve->SetDefaultRowHeight(18);
  // The combo items point to slots, so they are made anew whenever the slots are. Hours without a
  // slot at minute 0 are not offered.
  ComboTime->clear();
  for (TReserveTime* t : *ReserveTimes)
    if (t->GetMinute() == 0)
      ComboTime->addItem(QString::number(t->GetHour()) + QStringLiteral("時"), QVariant::fromValue<void*>(t));
  if (ComboTime->count() > 0) ComboTime->setCurrentIndex(0);
}

// Returns the first row whose slot is not earlier than the time, or -1 after the last slot. With
// slots at 10:00 and 10:10, 10:00 gives its own row and 10:05 gives the 10:10 row; a time before
// opening gives row 2. The date part is ignored, and one millisecond is allowed for rounding in
// the day fractions.
int TFormReserve::RowOfTime(TDateTime time) const {
  const double ms = 1.0 / 86400000.0;
  const TDateTime t = TimeOf(time);
  for (int r = 2; r < GridReserve->RowCount(); ++r) {
    auto* slot = static_cast<TReserveTime*>(GridReserve->Objects(0, r));
    if (slot && TimeOf(slot->Time()) >= t - ms) return r;
  }
  return -1;
}

// Looks for a column of the staff member that is empty in all rows from firstRow to lastRow. The
// result is that column, -1 if the staff member is null or has no column, or -2 if each of their
// columns is taken somewhere in the range. Callers tell the failures apart by these values, so
// they must stay below 1.
int TFormReserve::FindFreeColumn(const TStaff* staff, int firstRow, int lastRow) const {
  if (!staff) return -1;
  int first = -1;
  for (int c = 1; c < GridReserve->ColCount(); ++c) {
    TReservePermission* p = ReserveFmPermission(GridReserve, c);
    if (p && p->Staff && p->Staff->ID() == staff->ID()) {
      first = c;
      break;
    }
  }
  if (first < 0) return -1;
  firstRow = std::max(firstRow, 2);
  lastRow = std::min(lastRow, GridReserve->RowCount() - 1);
  // An empty range asks for no free rows, so the first column is the answer. Several callers pass
  // 2 and 1 to find where a staff member's columns begin.
  if (lastRow < firstRow) return first;
  const int count = ReserveFmPermission(GridReserve, first)->MaxCount;
  // BuildGrid puts the columns of one staff member side by side, so the search covers MaxCount
  // columns from the first: first 4 with MaxCount 2 tries columns 4 and 5. One taken row is enough
  // to rule a column out.
  for (int c = first; c < first + count && c < GridReserve->ColCount(); ++c) {
    bool used = false;
    for (int r = firstRow; r <= lastRow && !used; ++r) used = GridReserve->Objects(c, r) != nullptr;
    if (!used) return c;
  }
  return -2;
}

int TFormReserve::PlaceReserves() {
  // Just the body is cleared; the slots in column 0 and the permissions in the heading rows are
  // needed for the placement below.
  for (int c = 1; c < GridReserve->ColCount(); ++c)
    for (int r = 2; r < GridReserve->RowCount(); ++r) {
      GridReserve->SetCells(c, r, QString());
      GridReserve->SetObjects(c, r, nullptr);
    }
  // Counts each service that found no column, and once each reservation whose time has no row. A
  // reservation with two failed services therefore adds 2.
  int unplaced = 0;
  const int span = ReserveTimes->Span;
  for (TReserveItem* reserve : *DayReserves) {
    reserve->Placed = true;
    QString messages;
    int row = RowOfTime(reserve->Time());
    // RowOfTime gives -1 for a time after the last slot, which leads to the out-of-hours message.
    if (row > 0 && row < GridReserve->RowCount()) {
      for (TVesmarSlipVisitType* vt : *reserve->VisitTypes()) {
        const int rows = ReserveRowsOfMinutes(vt->Minutes, span);
        if (!vt->GetEnabled()) continue;
        // A 30-minute service at span 10 that starts in row 5 takes rows 5 to 7, and the next one
        // starts in row 8. A service of 0 minutes gives last = row - 1, an empty range that fills
        // no cell.
        const int last = row + rows - 1;
        const int col = FindFreeColumn(vt->Staff, row, last);
        if (col > 0) {
          // Each covered row gets the pointer, so a click anywhere in the block finds the
          // reservation and FindFreeColumn sees the rows as taken. The name goes into the first
          // row alone. Rows past closing time are cut off.
          for (int r = row; r <= last && r < GridReserve->RowCount(); ++r) GridReserve->SetObjects(col, r, reserve);
          if (rows > 0 && row < GridReserve->RowCount())
            GridReserve->SetCells(col, row, QStringLiteral("　　") + ReserveDisplayName(reserve->Customer()) +
                                                 QStringLiteral(" 様"));
          row += rows;
        } else {
          // -1 means there is no column for the staff member, -2 that their columns are full. row
          // is not moved on, so the next service is tried from the same slot. One failed service
          // marks the whole reservation as not placed, even if others were drawn.
          ++unplaced;
          messages += col == -1 ? QStringLiteral("スタッフが見つかりません ") : QStringLiteral("スタッフの枠を超えています ");
          reserve->Placed = false;
        }
      }
    } else {
      ++unplaced;
      messages += QStringLiteral("時間外の予約時間です ");
      reserve->Placed = false;
    }
    // FillList puts this text into the notes column, and DrawListCell uses Placed to write the row
    // in red.
    reserve->PlaceMessage = messages;
  }
  // Each staff column as wide as the longest name it shows (the mark's room included), so
  // no customer's name is cut.
  for (int c = 1; c < GridReserve->ColCount(); ++c) FitColumnToTexts(GridReserve, c, 72, 220);
  if (unplaced == 0) {
    LabelWarning->hide();
  } else {
    LabelWarning->setText(QStringLiteral("表示できない予約が%1件あります").arg(unplaced));
    LabelWarning->show();
  }
  return unplaced;
}

// The first match wins: selected, then visited, then the menus. The IDs of the large categories
// are collected in a set, so repeated menus do not matter, and 2 together with 3 is tested before
// either alone. Categories 1 and 2 give the colour of kind 2; without 1, 2 or 3 the colour is
// clReserveOther.
TColor TFormReserve::GetReserveColor(const TReserveItem* reserve) const {
  if (reserve->Tag == 1) return clGridCurrentRow;
  if (reserve->IsVisited()) return ReserveFmVisited;
  std::set<int> large;
  for (int i = 0; i < reserve->Menus()->Count(); ++i) {
    // Entries that are no TVesmarMenuItem, or have no category or large category, are passed over
    // and do not affect the colour.
    auto* menu = dynamic_cast<TVesmarMenuItem*>((*reserve->Menus())[i]);
    if (menu && menu->Category() && menu->Category()->LargeCategory)
      large.insert(menu->Category()->LargeCategory->ID());
  }
  if (large.count(3) && large.count(2)) return clReserveKind2And3;
  if (large.count(3)) return clReserveKind3;
  if (large.count(2)) return clReserveKind2;
  if (large.count(1)) return clReserveKind1;
  return clReserveOther;
}

// Both tests must hold, so a shift kind of 8 or more counts as not working whatever
// IsWorkShiftNumber says. The result affects just the colours; PlaceReserves still places
// reservations with staff who are off.
bool TFormReserve::StaffWorking(const TReservePermission* permission) const {
  return permission->ShiftKind < 8 && IsWorkShiftNumber(permission->ShiftKind);
}

void TFormReserve::DrawReserveCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TReservePermission* p = ReserveFmPermission(GridReserve, col);
  // Columns without a permission count as working, which keeps the time column and the filler
  // column from being greyed.
  const bool working = !p || StaffWorking(p);
  canvas.setPen(Qt::black);
  if (row == 0) {
    QRect r = rect;
    // Further columns of the same staff member have no object in row 0. Their heading is drawn 2
    // pixels further left, over the border, so that the name appears to stand above one joined
    // heading.
    if (col >= 1 && !GridReserve->Objects(col, 0)) r.adjust(-2, 0, 0, 0);
    canvas.fillRect(r, ToQColor(col == 0 || working ? clGridHeader : TColor(0x808080)));
    if (!GridReserve->Cells(col, row).isEmpty())
      ReserveFmText(canvas, r, QStringLiteral(" ") + GridReserve->Cells(col, row), Qt::AlignLeft);
    return;
  }
  if (row == 1) {
    canvas.fillRect(rect, ToQColor(col == 0 || working ? ReserveFmSubHeader : TColor(0xC0C0C0)));
    ReserveFmText(canvas, rect, GridReserve->Cells(col, row), Qt::AlignHCenter);
    return;
  }
  if (col == 0) {
    canvas.fillRect(rect, ToQColor(clGridRowLabel));
    ReserveFmText(canvas, rect, GridReserve->Cells(col, row) + QStringLiteral(" "), Qt::AlignRight);
    return;
  }
  auto* reserve = static_cast<TReserveItem*>(GridReserve->Objects(col, row));
  if (reserve) {
    // A block starts where the cell above holds something else. Two services of one reservation
    // that follow each other in the same column share the pointer, so they are drawn as one block
    // with the name shown once.
    const bool first = row == 2 || GridReserve->Objects(col, row - 1) != reserve;
    QRect r = first ? rect : rect.adjusted(0, -2, 0, 0);
    canvas.fillRect(r, ToQColor(GetReserveColor(reserve)));
    if (first) {
      ReserveFmText(canvas, r, GridReserve->Cells(col, row), Qt::AlignLeft);
      int icon = -1;
      // The visited icon takes precedence. Otherwise icon 4 appears if a service of the
      // reservation names the staff member of this column, so the same reservation can have the
      // mark in one column and not in another.
      if (reserve->IsVisited()) icon = 16;
      else if (p)
        for (TVesmarSlipVisitType* vt : *reserve->VisitTypes())
          if (vt->NamedStaff && p->Staff && vt->NamedStaff->ID() == p->Staff->ID()) icon = 4;
      if (icon >= 0) FormUtility()->ImageListStaff_17->Draw(canvas, r.left(), r.top(), icon);
    }
    return;
  }
  // Empty cells: the cursor is shown first, and the columns of staff who are not working are
  // shaded from top to bottom.
  const bool selected = col == GridReserve->Col() && row == GridReserve->Row();
  canvas.fillRect(rect, ToQColor(selected ? clGridCurrentRow : working ? clWhite : ReserveFmVisited));
}

void TFormReserve::FillList() {
  const int types = ShopVisitTypeList->Count();
  // The columns are 6 fixed ones, one for each visit type, then minutes and notes. With 4 types
  // these are 6 to 9, then 10 and 11. DrawListCell works the minutes column out as ColCount() - 2,
  // so both places have to change together.
  const int minutesCol = 6 + types;
  GridList->SetColCount(minutesCol + 2);
  GridList->SetRowCount(std::max(2, 1 + DayReserves->Count()));
  for (int r = 0; r < GridList->RowCount(); ++r)
    for (int c = 0; c < GridList->ColCount(); ++c) {
      GridList->SetCells(c, r, QString());
      GridList->SetObjects(c, r, nullptr);
    }
  const QStringList head = {QStringLiteral("予約時刻"), QStringLiteral("顧客ID"), QStringLiteral("顧客名"), QString(),
                            QStringLiteral("電話番号"), QStringLiteral("状態")};
  for (int c = 0; c < head.size(); ++c) GridList->SetCells(c, 0, head[c]);
  for (int i = 0; i < types; ++i) GridList->SetCells(6 + i, 0, (*ShopVisitTypeList)[i]->GetCaption());
  GridList->SetCells(minutesCol, 0, QStringLiteral("所要時間"));
  GridList->SetCells(minutesCol + 1, 0, QStringLiteral("備考"));
  int row = 1;
  for (TReserveItem* reserve : *DayReserves) {
    GridList->SetObjects(0, row, reserve);
    GridList->SetCells(0, row, FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), reserve->Time()));
    // A negative ID stands for a customer who is not registered yet; the list shows "新規" in place
    // of the number.
    const int id = reserve->Customer()->ID();
    GridList->SetCells(1, row, id < 0 ? QStringLiteral("新規") : QString::number(id));
    GridList->SetCells(2, row, reserve->Customer()->GetFullName());
    GridList->SetCells(4, row, reserve->Customer()->Address()->Tel1);
    GridList->SetCells(5, row, GetReserveStatusCaption(reserve->Status));
    for (int i = 0; i < types; ++i) {
      TVesmarSlipVisitType* vt = reserve->VisitTypes()->FindByID((*ShopVisitTypeList)[i]->ID());
      if (vt && vt->GetEnabled() && vt->Staff) {
        GridList->SetCells(6 + i, row, vt->Staff->GetFullName());
        // This is a flag and not an address: 2 if a staff member was named for the service, 1 if
        // not. It must not be dereferenced; DrawListCell casts it back to a number.
        GridList->SetObjects(6 + i, row, reinterpret_cast<void*>(std::uintptr_t(vt->NamedStaff ? 2 : 1)));
      }
    }
    GridList->SetCells(minutesCol, row, QString::number(reserve->Minutes));
    QString note = reserve->GetCategoriesText();
    if (!note.isEmpty()) note += QStringLiteral(" ");
    // PlaceMessage is written by PlaceReserves, so the list has to be filled after the placement.
    GridList->SetCells(minutesCol + 1, row, note + reserve->PlaceMessage);
    ++row;
  }
  GridList->SetFixedRows(1);
  GridList->SetFixedCols(1);
  GridList->SetDefaultColWidth(64);
  GridList->SetColWidths(2, 100);
  for (int c = 3; c <= 5; ++c) GridList->SetColWidths(c, 80);
  for (int i = 0; i < types; ++i) GridList->SetColWidths(6 + i, 100);
  GridList->SetColWidths(minutesCol + 1, 160);
  // Times, names and telephone numbers shown whole.
  FitColumnToTexts(GridList, 0, 64, 120);
  FitColumnToTexts(GridList, 2, 100, 240);
  FitColumnToTexts(GridList, 4, 80, 160);
}

void TFormReserve::DrawListCell(QPainter& canvas, int col, int row, const QRect& rect) {
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(clGridHeader));
    canvas.setPen(Qt::black);
    ReserveFmText(canvas, rect, GridList->Cells(col, row), Qt::AlignHCenter);
    return;
  }
  auto* reserve = static_cast<TReserveItem*>(GridList->Objects(0, row));
  TColor back = clWhite;
  // The fixed time column keeps its colour even in the current row; the current row in turn hides
  // the visited shading.
  if (col == 0) back = clGridFixed;
  else if (row == GridList->Row()) back = clGridCurrentRow;
  else if (reserve && reserve->IsVisited()) back = ReserveFmVisited;
  canvas.fillRect(rect, ToQColor(back));
  // Reservations that could not be placed fully in the book are written in red, so they can be
  // found here after a click on the warning.
  canvas.setPen(reserve && !reserve->Placed ? Qt::red : Qt::black);
  const int minutesCol = GridList->ColCount() - 2;
  Qt::Alignment align = Qt::AlignLeft;
  if (col == 0 || col == minutesCol) align = Qt::AlignHCenter;
  else if (col == 1) align = Qt::AlignRight;
  QRect r = rect;
  // A staff cell leaves 20 pixels for the icon whether or not one is drawn, so names with and
  // without the mark line up.
  if (col >= 6 && col < minutesCol && GridList->Objects(col, row)) {
    if (reinterpret_cast<std::uintptr_t>(GridList->Objects(col, row)) == 2)
      FormUtility()->ImageListStaff_17->Draw(canvas, r.left(), r.top(), 4);
    r.adjust(20, 0, 0, 0);
  }
  ReserveFmText(canvas, r, GridList->Cells(col, row), align);
}

// ---- selection -------------------------------------------------------------------------------

TReserveItem* TFormReserve::SelectedReserve() const {
  // The sheet in front decides which grid is asked, so the tool bar acts on what the user sees.
  // The result is null on headings, empty cells and the filler row. The pointer belongs to
  // DayReserves and should not be kept across a reload.
  if (PageControl->currentWidget() == SheetList) {
    const int row = GridList->Row();
    return row >= 1 ? static_cast<TReserveItem*>(GridList->Objects(0, row)) : nullptr;
  }
  const int col = GridReserve->Col(), row = GridReserve->Row();
  if (col < 1 || row < 2) return nullptr;
  return static_cast<TReserveItem*>(GridReserve->Objects(col, row));
}

// Without a slot in the selected row the first slot of the day is used, and 0 if the day has no
// slots at all.
TDateTime TFormReserve::GetSelectedTime() const {
  auto* slot = static_cast<TReserveTime*>(GridReserve->Objects(0, GridReserve->Row()));
  if (GridReserve->Row() >= 2 && slot) return slot->Time();
  return ReserveTimes->Count() > 0 ? ReserveTimes->First()->Time() : 0;
}

TStaff* TFormReserve::GetSelectedStaff() const {
  TReservePermission* p = ReserveFmPermission(GridReserve, GridReserve->Col());
  return p ? p->Staff : nullptr;
}

// Moves the Tag to the reservation in the clicked cell; an empty cell or a heading clears it. The
// OnReserveSelect work runs only when that hook is set and a reservation was hit.
void TFormReserve::SelectCell(int col, int row) {
  for (TReserveItem* r : *DayReserves) r->Tag = 0;
  auto* reserve = col >= 1 && row >= 2 ? static_cast<TReserveItem*>(GridReserve->Objects(col, row)) : nullptr;
  if (reserve) {
    reserve->Tag = 1;
    if (OnReserveSelect) {
      reserve->WorkSlip()->AssignCustomer(reserve->Customer());
      // The earlier slips are loaded at most once for each reservation object; LastSlipsLoaded
      // makes later clicks use the work slip as it is. Shop customers are left out of this load.
      if (!reserve->Customer()->IsShopCustomer() && !reserve->LastSlipsLoaded) {
        GetDModuleSlip()->LoadLastSlips(reserve->WorkSlip(), false);
        reserve->LastSlipsLoaded = true;
      }
      OnReserveSelect(this, reserve->WorkSlip());
    }
    // Brings the list to the same reservation, so both sheets show one selection when the user
    // changes tabs.
    for (int r = 1; r < GridList->RowCount(); ++r)
      if (GridList->Objects(0, r) == reserve) GridList->SetRow(r);
  }
  GridReserve->InvalidateGrid();
}

// Scrolls only in a direction in which the reservation is out of view, so the book does not jump
// when it can be seen already. It does not change the selected cell, and a reservation of another
// day is ignored.
void TFormReserve::ScrollToReserve(const TReserveItem* reserve) {
  if (!reserve || DateOf(reserve->Date) != ShownDate()) return;
  const int c = FindFreeColumn(reserve->GetFirstStaff(), 2, 1);
  if (c >= 1 && (c < GridReserve->LeftCol() || c >= GridReserve->LeftCol() + GridReserve->VisibleColCount()))
    GridReserve->SetLeftCol(std::max(1, c - 1));
  const int r = RowOfTime(reserve->Time());
  if (r >= 2 && (r < GridReserve->TopRow() || r >= GridReserve->TopRow() + GridReserve->VisibleRowCount()))
    GridReserve->SetTopRow(r);
}

void TFormReserve::MoveStaff(int step) {
  TReservePermission* p = ReserveFmPermission(GridReserve, GridReserve->Col());
  if (!p) return;
  std::vector<TReservePermission*> shown;
  // Collects the staff who have columns, in the order BuildGrid used, so a step skips those with a
  // MaxCount of 0. From either column of someone with two columns, step 1 leads to the first
  // column of the next person, not to the neighbouring cell.
  for (TReservePermission* q : *ReservePermissions)
    if (q->MaxCount > 0) shown.push_back(q);
  auto it = std::find(shown.begin(), shown.end(), p);
  if (it == shown.end()) return;
  const long index = (it - shown.begin()) + step;
  // There is no wrap-around: at the first or last staff member the button does nothing.
  if (index < 0 || index >= long(shown.size())) return;
  const int c = FindFreeColumn(shown[size_t(index)]->Staff, 2, 1);
  if (c < 1) return;
  GridReserve->SetLeftCol(c);
  GridReserve->SetCol(c);
}

void TFormReserve::ButtonNowClick() {
  // The date goes first, because ScrollToTime searches the rows of the day being shown.
  SetShownDate(Date());
  ScrollToTime(Now());
}

// ---- operations ------------------------------------------------------------------------------

void TFormReserve::ButtonAddClick() {
  auto reserve = TReserveItem::New();
  reserve->Date = ShownDate();
  // Time and staff member come from the selected cell when the book is in front. From the list
  // sheet the new reservation starts with the shown date alone.
  if (PageControl->currentWidget() == SheetBook) {
    reserve->SetTime(GetSelectedTime());
    // Switches on the first service that this staff member offers and assigns it to them. The
    // break keeps it to one service; others are chosen in the dialog.
    if (TStaff* staff = GetSelectedStaff())
      for (TVesmarSlipVisitType* vt : *reserve->VisitTypes())
        if (staff->VisitTypes()->FindByID(vt->ID())) {
          vt->SetEnabled(true);
          vt->SetStaff(staff);
          break;
        }
  }
  ExecuteNewReserve(std::move(reserve));
}

// Takes ownership of the reservation. If the dialog is cancelled, or the date lies outside the
// shown day, the unique_ptr frees it on return; in the second case it has been saved before.
void TFormReserve::ExecuteNewReserve(std::unique_ptr<TReserveItem> reserve) {
  FBusy = true;
  if (GetReserveDlg()->Execute(reserve.get())) {
    GetDModuleReserve()->SaveReserve(reserve.get());
    if (DateOf(reserve->Date) == ShownDate()) {
      // Ownership passes to DayReserves, while raw is kept for scrolling. The rebuild comes first
      // because the new reservation has no cells until it has been placed.
      TReserveItem* raw = reserve.release();
      DayReserves->Add(raw);
      RebuildAll();
      ScrollToReserve(raw);
    }
  }
  // FBusy covers the dialog, the save and the rebuild, and is lowered before ApplyPendingReload.
  // raw is not used after this point.
  FBusy = false;
  ApplyPendingReload();
}

// Uses today's date and not the shown one, so with another day open the reservation is saved
// without appearing in the book. The first service is switched on, with no staff member set.
void TFormReserve::AddReserveForCustomer(const TCustomer* customer) {
  auto reserve = TReserveItem::New();
  reserve->Date = Date();
  if (reserve->VisitTypes()->Count() > 0) reserve->VisitTypes()->First()->SetEnabled(true);
  reserve->AssignCustomer(customer);
  ExecuteNewReserve(std::move(reserve));
}

void TFormReserve::ButtonDeleteClick() {
  if (DeleteSelectedReserve()) RebuildAll();
}

// Builds the slip for a check-in and returns it unsaved. A registered customer has the earlier
// visits loaded before the reservation is applied. A negative customer ID skips that and gets a
// new number afterwards; it must come after, because applying the reservation replaces the
// customer in the slip.
std::unique_ptr<TVesmarSlip> MakeVisitSlipOfReserve(const TReserveItem* reserve, bool byStaff) {
  auto slip = TVesmarSlip::New();
  const bool unregistered = reserve->Customer()->ID() < 0;
  TDateTime previousVisit = 0;
  if (!unregistered) {
    // The previous visits first: they hand over the customer types and the staff that stand
    // where the reservation names none; the reservation then puts its own staff and
    // nominations over them.
    slip->SetDate(reserve->Date);
    slip->AssignCustomer(reserve->Customer());
    GetDModuleSlip()->LoadLastSlips(slip.get(), false);
    // Kept aside here because applying the reservation below would lose it.
    previousVisit = slip->Customer()->LastDate;
  }
  if (byStaff) reserve->ApplyToSlipByStaff(slip.get());
  else reserve->ApplyToSlip(slip.get());
  // The reservation's copy of the customer replaced the one the previous visit was loaded
  // into: the slip keeps that visit.
  if (!unregistered && slip->Customer()) slip->Customer()->LastDate = previousVisit;
  if (unregistered) {
    // The slip keeps the number the customer is registered under at the counter.
    slip->Customer()->SetID(GetDModuleCustomer()->GetNewCustomerID(CurrentShop ? CurrentShop->ID() : 0));
    slip->IsNewCustomer = true;
  }
  return slip;
}

// Saves the check-in slip as a new one with status 1 and returns its ID, or a negative value on
// failure. The notice of the store is shown in both cases, while FrontNeedsReload is set only when
// the slip was saved.
int SaveVisitSlipOfReserve(const TReserveItem* reserve, bool byStaff) {
  std::unique_ptr<TVesmarSlip> slip = MakeVisitSlipOfReserve(reserve, byStaff);
  slip->SetStatus(1);
  slip->SetID(0);
  const int id = GetDModuleSlip()->SaveSlip(slip.get(), true);
  ShowStoreNotice(GetDModuleSlip()->Notice);
  if (id >= 0) FrontNeedsReload = true;
  return id;
}

// Allows check-in only on the day of the reservation. The slip is saved first and the reservation
// marked with status 1 after that, so a failed save leaves the reservation open and the check-in
// can be tried again.
bool TFormReserve::VisitReserve(TReserveItem* reserve) {
  if (DateOf(reserve->Date) != Date()) {
    ShowMessage(QStringLiteral("予約の日付が本日ではないため、来店処理はできません"));
    return false;
  }
  if (SaveVisitSlipOfReserve(reserve, false) < 0) return false;
  reserve->Status = 1;
  GetDModuleReserve()->SaveReserve(reserve);
  return true;
}

bool TFormReserve::eventFilter(QObject* watched, QEvent* event) {
  // A click on the warning leads to the list sheet, where the reservations that do not fit are
  // shown in red with the reason. Returning true ends the handling of this click.
  if (watched == LabelWarning && event->type() == QEvent::MouseButtonPress) {
    PageControl->setCurrentWidget(SheetList);
    return true;
  }
  return TFormCustomChild::eventFilter(watched, event);
}

void TFormReserve::ButtonEditClick() {
  TReserveItem* reserve = SelectedReserve();
  if (!reserve) return;
  FBusy = true;
  bool visit = false;
  bool visited = false;
  bool openFront = false;
  if (GetReserveDlg()->ExecuteWithVisit(reserve, visit)) {
    if (visit) {
      // The answer is read from the shared dialog right after it closes and kept in a local,
      // because the front is opened only at the very end.
      openFront = GetReserveDlg()->GetOpenFront();
      visited = VisitReserve(reserve);
      RebuildAll();
    } else {
      GetDModuleReserve()->SaveReserve(reserve);
      // A reservation moved to another day leaves the list before the rebuild, so it is not placed
      // on the day it has left.
      if (DateOf(reserve->Date) != ShownDate()) DayReserves->Remove(reserve);
      RebuildAll();
      // After Remove the pointer may no longer be used, so this asks the list whether the
      // reservation is still there before scrolling to it.
      if (DayReserves->IndexOf(reserve) >= 0) ScrollToReserve(reserve);
    }
  }
  FBusy = false;
  ApplyPendingReload();
  // The front is opened last, when this page is up to date and no longer busy, and only if the
  // check-in succeeded. The locals are used here because reserve may be gone after
  // ApplyPendingReload.
  if (openFront && visited && OnShowFront) OnShowFront();
}

QString TFormReserve::DMCaption() const {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\")\""), ShownDate()) + QStringLiteral("の予約客へのDM");
}

void TFormReserve::ButtonDMClick() {
  if (!OnMakeDM) return;
  std::vector<const TCustomer*> customers;
  // The customers are passed as borrowed pointers into DayReserves, so they are valid only as long
  // as the day is not loaded again. Someone with two reservations on the day is passed twice.
  for (const TReserveItem* reserve : *DayReserves) customers.push_back(reserve->Customer());
  FBusy = true;
  try {
    OnMakeDM(DMCaption(), customers);
  } catch (...) {
    // An exception from the hook must not leave the page marked as busy, so the same closing steps
    // run here before it is passed on.
    FBusy = false;
    ApplyPendingReload();
    throw;
  }
  FBusy = false;
  ApplyPendingReload();
}

// Creates the page on first use and shares it afterwards; QPointer notices if Qt has destroyed it,
// and the next call builds a new one.
TFormReserve* GetFormReserve() {
  static QPointer<TFormReserve> page;
  if (!page) page = CreateChildPage<TFormReserve>();
  return page;
}
