// The reservation book by groups.
#include "frontdesk/reservebook/VesmarReserveTypeBFm.h"

#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/DirMontr.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/dates/DateLocale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Background of the data rows whose slot lies in an even hour. Odd hours are white, and rows
// without a slot count as even.
constexpr TColor ReserveTypeBHourBand = 0xAFFAFA;

// A positive order marks a tool bar button: it gets a plain resize, and the number also becomes
// its help context. Order 0 is for buttons in the date row, whose layout would stretch them
// without the fixed size.
TXvButton* ReserveTypeBButton(QWidget* parent, const char* name, const QString& caption, int order,
                              const QString& hint = QString(), int width = 75, int height = 65) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  if (order > 0) {
    b->resize(width, height);
    SetHelpContext(b, order);
  } else {
    b->setFixedSize(width, height);  // a button of the top panel's layout
  }
  if (!hint.isEmpty()) SetControlHint(b, hint);
  return b;
}

// Gives the slot behind a grid row, or null for the header row, a row outside the grid, or a row
// that BuildGrid gave no slot. Callers can therefore pass the current row unchecked.
TReserveTime* ReserveTypeBSlot(const TStringGrid* grid, int row) {
  return row >= 1 && row < grid->RowCount() ? static_cast<TReserveTime*>(grid->Objects(0, row)) : nullptr;
}

}  // namespace

// Creates and wires the widgets but loads nothing. The slots, tabs and reservations appear with
// the first Reload.
TFormReserveTypeB::TFormReserveTypeB(QWidget* parent) : TReserveBookPage(parent) {
  setObjectName(QStringLiteral("FormReserveTypeB"));
  SetCaption(QStringLiteral("予約一覧"));
  ButtonAdd = ReserveTypeBButton(ToolBar, "ButtonAdd", QStringLiteral("予約追加"), 1, QStringLiteral("予約を新しく追加します"));
  ButtonDelete = ReserveTypeBButton(ToolBar, "ButtonDelete", QStringLiteral("予約取消"), 2, QStringLiteral("予約の取消をします"));
  // The two separators are disabled buttons without a caption, 8 pixels wide, that only make a gap
  // between the groups of buttons.
  auto* sep1 = ReserveTypeBButton(ToolBar, "ButtonSep1", QString(), 3, QString(), 8);
  ButtonEdit = ReserveTypeBButton(ToolBar, "ButtonEdit", QStringLiteral("編集・来店"), 4, QStringLiteral("予約の方を来店処理します"));
  ButtonCustomer = ReserveTypeBButton(ToolBar, "ButtonCustomer", QStringLiteral("顧客情報"), 5, QStringLiteral("顧客の情報を表示します"));
  auto* sep2 = ReserveTypeBButton(ToolBar, "ButtonSep2", QString(), 6, QString(), 8);
  ButtonConfig = ReserveTypeBButton(ToolBar, "ButtonConfig", QStringLiteral("予約設定"), 7, QStringLiteral("予約に関する設定を行います"));
  sep1->setEnabled(false);
  sep2->setEnabled(false);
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
  ButtonNow = ReserveTypeBButton(top, "ButtonNow", QStringLiteral("現在時刻"), 0, QString(), 80, 24);
  DatePicker = new QDateEdit(ToQDate(Date()), top);
  UseJapaneseDates(DatePicker);
  DatePicker->setObjectName(QStringLiteral("DatePicker"));
  DatePicker->setDisplayFormat(QStringLiteral("yyyy年M月d日 (ddd)"));
  DatePicker->setCalendarPopup(true);
  ButtonNextDay = ReserveTypeBButton(top, "ButtonNextDay", QStringLiteral("次の日"), 0, QString(), 80, 24);
  ButtonPrevDay = ReserveTypeBButton(top, "ButtonPrevDay", QStringLiteral("前の日"), 0, QString(), 80, 24);
  ComboTime = new QComboBox(top);
  ComboTime->setObjectName(QStringLiteral("ComboTime"));
  ComboTime->setMaxVisibleItems(200);
  LabelUpdate = new QLabel(top);
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonNow, DatePicker, ButtonNextDay, ButtonPrevDay, ComboTime})
    topLayout->addWidget(w);
  topLayout->addStretch(1);
  topLayout->addWidget(LabelUpdate);
  topLayout->addSpacing(16);
  ButtonNow->OnClick = [this](QObject*) { ButtonNowClick(); };
  ButtonNextDay->OnClick = [this](QObject*) { SetShownDate(ShownDate() + 1); };
  ButtonPrevDay->OnClick = [this](QObject*) { SetShownDate(ShownDate() - 1); };
  connect(DatePicker, &QDateEdit::dateChanged, this, [this] { Reload(); });
  // The signal activated comes only from a choice by the user, so the clear and addItem calls in
  // BuildGrid don't move the grid. The entry carries its slot pointer, and the search stops at the
  // first of the slot's rows.
  connect(ComboTime, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    auto* t = static_cast<TReserveTime*>(ComboTime->itemData(index).value<void*>());
    for (int r = 1; t && r < GridReserve->RowCount(); ++r)
      if (GridReserve->Objects(0, r) == t) {
        GridReserve->SetRow(r);
        GridReserve->SetTopRow(r);
        break;
      }
  });

  PageControl = new QTabWidget(ClientArea);
  auto* sheetBook = new QWidget;
  PageControl->addTab(sheetBook, QStringLiteral("予約表"));
  PageControl->addTab(new QWidget, QStringLiteral("予約一覧"));
  PanelGroups = new QWidget(sheetBook);
  TabGroups = new QTabBar(PanelGroups);
  TabGroups->setObjectName(QStringLiteral("TabGroups"));
  LabelMembers = new QLabel(PanelGroups);
  GridReserve = new TStringGrid(PanelGroups);
  GridReserve->setObjectName(QStringLiteral("GridReserve"));
  auto* groupLayout = new QVBoxLayout(PanelGroups);
  groupLayout->setContentsMargins(0, 0, 0, 0);
  groupLayout->addWidget(TabGroups);
  groupLayout->addWidget(LabelMembers);
  groupLayout->addWidget(GridReserve, 1);
  auto* bookLayout = new QVBoxLayout(sheetBook);
  bookLayout->setContentsMargins(0, 0, 0, 0);
  bookLayout->addWidget(PanelGroups);
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(top);
  client->addWidget(PageControl, 1);
  connect(TabGroups, &QTabBar::currentChanged, this, [this] { FillGroupGrid(); });

  // With default drawing off, DrawCell has to paint every cell itself, the header and the slot
  // column included.
  GridReserve->SetDefaultDrawing(false);
  GridReserve->SetOptions(GridReserve->Options() | goRowSelect);
  GridReserve->OnDrawCell = [this](QObject*, QPainter& c, int col, int row, const QRect& r, TGridDrawState) {
    DrawCell(c, col, row, r);
  };
  GridReserve->OnDblClick = [this](QObject*) { ButtonEditClick(); };

  UpdateHookButtons();
}

void TFormReserveTypeB::FormCreate() {
  TFormCustomChild::FormCreate();
  PrepareLockWatch();
}

// The order matters. BuildGrid makes its rows from ReserveTimes, so the slots are built first. It
// also empties the object cells, so the grid holds no reservation pointers while the day's list is
// loaded. FillGroupTabs comes last because it needs the groups, the rows and the reservations.
void TFormReserveTypeB::Reload() {
  GetDModuleReserve()->LoadGroups();
  const TReserveEnv& env = Environment->Reserve;
  BuildReserveTimes(env.Span, env.StartTime, env.EndTime);
  BuildGrid();
  GetDModuleReserve()->LoadDayReserves(DayReserves, ShownDate());
  FillGroupTabs();
}

void TFormReserveTypeB::BuildGrid() {
  // A setting of zero or less still gives one row per slot.
  const int perSlot = std::max(1, Environment->Reserve.RowsPerTime);
  GridReserve->SetColCount(8);
  // One header row plus the rows of all slots: 20 slots with 3 rows each make 61. The minimum of 2
  // leaves a row under the fixed header when there are no slots.
  GridReserve->SetRowCount(std::max(2, 1 + ReserveTimes->Count() * perSlot));
  for (int r = 0; r < GridReserve->RowCount(); ++r)
    for (int c = 0; c < GridReserve->ColCount(); ++c) {
      GridReserve->SetCells(c, r, QString());
      GridReserve->SetObjects(c, r, nullptr);
    }
  const QStringList head = {QStringLiteral("時刻枠"), QStringLiteral("分"),     QStringLiteral("ID"),
                            QStringLiteral("名前"),   QStringLiteral("メニュー"), QStringLiteral("担当者"),
                            QStringLiteral("TEL"),    QStringLiteral("備考")};
  const int widths[] = {64, 32, 44, 100, 120, 100, 84, 140};
  for (int c = 0; c < 8; ++c) {
    GridReserve->SetCells(c, 0, head[c]);
    GridReserve->SetColWidths(c, widths[c]);
  }
  int row = 1;
  ComboTime->clear();
  for (TReserveTime* t : *ReserveTimes) {
    GridReserve->SetCells(0, row, t->GetCaption());
    // Every row of a slot carries the slot pointer, but only the first has the caption. Lookups
    // thus work from any row, and DrawCell recognises the continuation rows by their empty
    // caption.
    for (int k = 0; k < perSlot; ++k) GridReserve->SetObjects(0, row + k, t);
    row += perSlot;
    ComboTime->addItem(t->GetCaption(), QVariant::fromValue<void*>(t));
  }
  ComboTime->setCurrentIndex(-1);
  GridReserve->SetFixedCols(1);
  GridReserve->SetFixedRows(1);
  GridReserve->SetDefaultRowHeight(18);
}

// Signals are blocked because removing and adding tabs changes the current index, and each change
// would refill the grid while the tabs are incomplete. The single FillGroupGrid call at the end
// replaces them. After each call the first group is the selected one.
void TFormReserveTypeB::FillGroupTabs() {
  const QSignalBlocker block(TabGroups);
  while (TabGroups->count() > 0) TabGroups->removeTab(0);
  for (TReserveGroup* g : *ReserveGroups) TabGroups->addTab(g->GetCaption());
  PanelGroups->setVisible(ReserveGroups->Count() > 0);
  if (ReserveGroups->Count() > 0) TabGroups->setCurrentIndex(0);
  FillGroupGrid();
}

// Relies on tab i standing for group i, the order in which FillGroupTabs adds them. Without tabs
// the index is -1 and the result is null.
TReserveGroup* TFormReserveTypeB::SelectedGroup() const {
  const int i = TabGroups->currentIndex();
  return i >= 0 && i < ReserveGroups->Count() ? (*ReserveGroups)[i] : nullptr;
}

// Finds the first row whose slot covers the time, or -1. Times are compared as hour * 100 +
// minute: 10:20 becomes 1020, and with a span of 30 the slot with ID 1000 matches because 20 is
// less than 30. At 10:30 the difference is 30, so that slot no longer matches and the next one
// does.
int TFormReserveTypeB::FindRowOfTime(bool onlyFree, TDateTime time) const {
  const int key = HourOf(time) * 100 + MinuteOf(time);
  const int span = ReserveTimes->Span;
  for (int r = 1; r < GridReserve->RowCount(); ++r) {
    TReserveTime* slot = ReserveTypeBSlot(GridReserve, r);
    if (!slot || slot->ID() > key || key - slot->ID() >= span) continue;
    // A row is taken once column 1 holds a reservation. The search then goes on to the next row of
    // the same slot, so three rows per slot hold three reservations.
    if (onlyFree && GridReserve->Objects(1, r)) continue;
    return r;
  }
  return -1;
}

// Refills the rows for the selected tab. Sorting comes first because each reservation takes the
// first free row of its slot, which puts the rows of a slot in time order.
void TFormReserveTypeB::FillGroupGrid() {
  DayReserves->SortByTime();
  // Starts at column 1 to keep the slot captions and pointers in column 0. The old reservation
  // pointers must go before the refill, or FindRowOfTime would treat their rows as taken.
  for (int r = 1; r < GridReserve->RowCount(); ++r)
    for (int c = 1; c < GridReserve->ColCount(); ++c) {
      GridReserve->SetCells(c, r, QString());
      GridReserve->SetObjects(c, r, nullptr);
    }
  TReserveGroup* group = SelectedGroup();
  if (!group) {
    GridReserve->InvalidateGrid();
    return;
  }
  LabelMembers->setText(QStringLiteral(" ") + group->GetStaffNames());
  for (TReserveItem* reserve : *DayReserves) {
    // Groups are matched by ID, not by pointer. A reservation without a group shows under no tab.
    if (!reserve->Group || reserve->Group->ID() != group->ID()) continue;
    const int row = FindRowOfTime(true, reserve->Time());
    if (row < 1) continue;
    GridReserve->SetObjects(1, row, reserve);
    FillRow(row, reserve);
  }
  GridReserve->InvalidateGrid();
}

// Writes only the texts. The caller stores the reservation pointer in column 1, which selection
// and drawing depend on.
void TFormReserveTypeB::FillRow(int row, const TReserveItem* reserve) {
  const TCustomer* c = reserve->Customer();
  GridReserve->SetCells(1, row, FormatDateTime(QStringLiteral("nn\"分\""), reserve->Time()));
  // A negative ID marks a customer without a number yet, shown as new.
  GridReserve->SetCells(2, row, c->ID() < 0 ? QStringLiteral("新規") : QString::number(c->ID()));
  // Falls back to the kana family name when the full name is blank.
  const QString family = c->GetFullName().trimmed().isEmpty() ? c->KanaFamilyName : c->FamilyName;
  GridReserve->SetCells(3, row, family + QStringLiteral(" 様"));
  GridReserve->SetCells(4, row, reserve->GetCategoriesText());
  GridReserve->SetCells(5, row, reserve->Staff ? reserve->Staff->GetFullName() : QString());
  GridReserve->SetCells(6, row, c->Address()->GetTel());
  GridReserve->SetCells(7, row, reserve->Memo);
}

// Paints one cell in three cases: the header row, the slot column, then the data cells. The first
// two return early.
void TFormReserveTypeB::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  canvas.setPen(Qt::black);
  QFont font = canvas.font();
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(clGridHeader));
    font.setBold(true);
    canvas.setFont(font);
    canvas.drawText(rect, Qt::AlignCenter, GridReserve->Cells(col, row));
    return;
  }
  TReserveTime* slot = ReserveTypeBSlot(GridReserve, row);
  // The band follows the hour, not the row, so slots at 10:00 and 10:30 share one colour and 11:00
  // starts the other.
  const bool oddHour = slot && slot->GetHour() % 2 == 1;
  if (col == 0) {
    QRect r = rect;
    // A continuation row is painted 2 pixels upwards, over the line above it, so the rows of a
    // slot look like one cell. The top visible row is left out because there the extra strip would
    // run into the header.
    if (GridReserve->Cells(0, row).isEmpty() && row != GridReserve->TopRow()) r.adjust(0, -2, 0, 0);
    canvas.fillRect(r, ToQColor(oddHour ? clGridFixedGreen : clGridRowLabel));
    font.setBold(true);
    canvas.setFont(font);
    canvas.drawText(r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, GridReserve->Cells(0, row));
    return;
  }
  // The current row's colour takes precedence over the hour band.
  TColor back = row == GridReserve->Row() ? clGridCurrentRow : oddHour ? clWhite : ReserveTypeBHourBand;
  canvas.fillRect(rect, ToQColor(back));
  QRect r = rect.adjusted(3, 0, -3, 0);
  Qt::Alignment align = Qt::AlignLeft;
  if (col == 1 || col == 2) align = Qt::AlignRight;
  if (col == 5) {
    auto* reserve = static_cast<TReserveItem*>(GridReserve->Objects(1, row));
    if (reserve && reserve->NamedStaff) FormUtility()->ImageListStaff_17->Draw(canvas, rect.left(), rect.top(), 4);
    // The text moves right with or without the icon, so the staff names stay aligned.
    r.adjust(20, 0, 0, 0);
  }
  canvas.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), GridReserve->Cells(col, row));
}

// Null on the header or on a free row. The pointer refers to an entry of DayReserves, so don't
// keep it across a reload.
TReserveItem* TFormReserveTypeB::SelectedReserve() const {
  const int row = GridReserve->Row();
  return row >= 1 ? static_cast<TReserveItem*>(GridReserve->Objects(1, row)) : nullptr;
}

// Start time proposed for a new reservation: the current row's slot, else the first slot of the
// day, else 0 when there are no slots.
TDateTime TFormReserveTypeB::GetSelectedTime() const {
  if (TReserveTime* slot = ReserveTypeBSlot(GridReserve, GridReserve->Row())) return slot->Time();
  return ReserveTimes->Count() > 0 ? ReserveTimes->First()->Time() : 0;
}

// Looks the reservation up by pointer and scrolls its row to the top. False means it belongs to
// another day or has no row under the current tab.
bool TFormReserveTypeB::SelectReserveRow(const TReserveItem* reserve) {
  if (!reserve || DateOf(reserve->Date) != ShownDate()) return false;
  for (int r = 1; r < GridReserve->RowCount(); ++r)
    if (GridReserve->Objects(1, r) == reserve) {
      GridReserve->SetTopRow(r);
      return true;
    }
  return false;
}

// Setting the tab that is already current emits no signal, so the same group is refilled directly.
// For another group the tab change does the refill. The row can be looked up only after that.
void TFormReserveTypeB::ShowGroupOf(const TReserveItem* reserve) {
  TReserveGroup* shown = SelectedGroup();
  if (reserve->Group && shown && reserve->Group->ID() == shown->ID()) {
    FillGroupGrid();
  } else if (reserve->Group) {
    for (int i = 0; i < ReserveGroups->Count(); ++i)
      if ((*ReserveGroups)[i]->ID() == reserve->Group->ID()) TabGroups->setCurrentIndex(i);  // refills
  }
  SelectReserveRow(reserve);
}

// The new reservation belongs to the local smart pointer until it joins DayReserves. On cancel, or
// when the dialog moved it to another day, it is freed here; in the second case it has already
// been saved.
void TFormReserveTypeB::ButtonAddClick() {
  auto reserve = TReserveItem::New();
  reserve->Date = ShownDate();
  reserve->SetTime(GetSelectedTime());
  reserve->Group = SelectedGroup();
  // FBusy is held while the dialog is open, and ApplyPendingReload follows once it is cleared. A
  // reload in between would rebuild the grid and the day's list under the running edit.
  FBusy = true;
  if (GetReserveDlg()->Execute(reserve.get())) {
    GetDModuleReserve()->SaveReserve(reserve.get());
    if (DateOf(reserve->Date) == ShownDate()) {
      TReserveItem* raw = reserve.release();
      DayReserves->Add(raw);
      ShowGroupOf(raw);
    }
    GridReserve->InvalidateGrid();
  }
  FBusy = false;
  ApplyPendingReload();
}

void TFormReserveTypeB::ButtonDeleteClick() {
  if (DeleteSelectedReserve()) FillGroupGrid();
}

// Edits the selected reservation or turns it into a visit. A visit needs a reservation dated today
// and removes it from the book; a plain edit saves it and shows it in its new place, or drops it
// from the list if its day changed.
void TFormReserveTypeB::ButtonEditClick() {
  TReserveItem* reserve = SelectedReserve();
  if (!reserve) return;
  FBusy = true;
  bool visit = false, visited = false, openFront = false;
  if (GetReserveDlg()->ExecuteWithVisit(reserve, visit)) {
    if (visit) {
      openFront = GetReserveDlg()->GetOpenFront();
      if (DateOf(reserve->Date) != Date()) {
        ShowMessage(QStringLiteral("予約の日付が本日ではないため、来店処理はできません"));
      } else if (SaveVisitSlipOfReserve(reserve, true) >= 0) {
        // The slip is stored: only then the reservation goes.
        visited = true;
        // The stored record is deleted while the object is still in the list. After Remove the
        // grid still has the old pointer in column 1, so the refill must follow at once.
        GetDModuleReserve()->DeleteReserve(reserve);
        DayReserves->Remove(reserve);
        FillGroupGrid();
      }
    } else {
      GetDModuleReserve()->SaveReserve(reserve);
      if (DateOf(reserve->Date) != ShownDate()) {
        DayReserves->Remove(reserve);
        FillGroupGrid();
      } else {
        ShowGroupOf(reserve);
      }
    }
  }
  FBusy = false;
  ApplyPendingReload();
  // Runs last, after the pending reload, and uses only local flags because the reservation may no
  // longer exist.
  if (openFront && visited && OnShowFront) OnShowFront();
}

// Goes to today first, since the row is looked up in the grid as it then stands. Taken rows count
// too, so the slot's first row is found. Outside the slots the result is -1 and the grid stays
// where it is.
void TFormReserveTypeB::ButtonNowClick() {
  SetShownDate(Date());
  const int row = FindRowOfTime(false, Now());
  if (row >= 1) {
    GridReserve->SetTopRow(row);
    GridReserve->SetRow(row);
  }
}

// The page is created on first use and then shared. QPointer turns null when the page is
// destroyed, so the next call makes a new one instead of returning a dangling pointer.
TFormReserveTypeB* GetFormReserveTypeB() {
  static QPointer<TFormReserveTypeB> page;
  if (!page) page = CreateChildPage<TFormReserveTypeB>();
  return page;
}
