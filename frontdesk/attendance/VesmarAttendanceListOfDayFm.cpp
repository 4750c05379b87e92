/*
 * Shows the time cards of one shop on one day as a grid, with a row per card, and lets the user
 * edit, clear and print them. The shop and the date are the page's state: SetShop and SetDate
 * store them, copy them into the shared FShopDay record and end in Reload, which fetches the day
 * and its cards and refills the grid. Grid rows hold plain pointers to the cards in FCards, and
 * the edit and clear actions find their card through the selected row. FormCreate must run before
 * any of this, since it creates FShopDay.
 */
#include "frontdesk/attendance/VesmarAttendanceListOfDayFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/AttendanceEdit.h"
#include "frontdesk/attendance/AttendancePrint.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "frontdesk/attendance/AttendanceRows.h"
#include "frontdesk/attendance/VesmarAttendanceListFm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/forms/FormUtility.h"
#include "ui/dates/DateLocale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Spacers on the toolbar are made here too, as buttons with an empty caption, a width of 8 and no
// click handler.
TXvButton* DailyListToolButton(QWidget* parent, const char* name, const QString& caption, int order,
                               int width = 75) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(width, 65);
  SetHelpContext(b, order);
  return b;
}

// Widths are indexed by the ac column constants, so the order here must follow theirs. A column
// added without a width would get 0.
constexpr int DailyListWidths[acColumnCount] = {100, 64, 40, 40, 64, 64, 40, 40, 64, 64, 140};

QDate DailyListToQDate(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return QDate(y, m, d);
}

}  // namespace

TFormDailyAttendanceList::TFormDailyAttendanceList(QWidget* parent)
    : TFormCustomChild(parent), FCards(std::make_unique<TTimeCardList>(true)) {
  setObjectName(QStringLiteral("FormDailyAttendanceList"));
  SetCaption(QStringLiteral("勤怠状況一覧"));
  ButtonEdit = DailyListToolButton(ToolBar, "ButtonEdit", QStringLiteral("修正"), 1);
  SetControlHint(ButtonEdit, QStringLiteral("選択したタイムカードの内容を変更します"));
  ButtonDel = DailyListToolButton(ToolBar, "ButtonDel", QStringLiteral("取り消し"), 2);
  SetControlHint(ButtonDel, QStringLiteral("選択したタイムカードを取り消します"));
  DailyListToolButton(ToolBar, "ButtonSpace1", QString(), 3, 8);
  ButtonPrint = DailyListToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷実行"), 4);
  DailyListToolButton(ToolBar, "ButtonSpace2", QString(), 5, 8);
  XvButton4 = DailyListToolButton(ToolBar, "XvButton4", QStringLiteral("勤怠管理表"), 6);
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  XvButton4->OnClick = [this](QObject*) { XvButton4Click(); };

  PanelParam = new QWidget(ClientArea);
  auto* params = new QHBoxLayout(PanelParam);
  PanelOffice = new QWidget(PanelParam);
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(0, 0, 0, 0);
  LabelShop = new QLabel(QStringLiteral("店舗"), PanelOffice);
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setMaxVisibleItems(20);
  office->addWidget(LabelShop);
  office->addWidget(ComboShop);
  Panel1 = new QWidget(PanelParam);
  auto* dates = new QHBoxLayout(Panel1);
  dates->setContentsMargins(0, 0, 0, 0);
  ButtonPrev = new TXvButton(Panel1);
  ButtonPrev->SetCaption(QStringLiteral("前の日"));
  ButtonPrev->setProperty("tag", -1);
  DBoxDate = new QDateEdit(Panel1);
  UseJapaneseDates(DBoxDate);
  DBoxDate->setCalendarPopup(true);
  DBoxDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  ButtonNext = new TXvButton(Panel1);
  ButtonNext->SetCaption(QStringLiteral("次の日"));
  ButtonNext->setProperty("tag", 1);
  dates->addWidget(ButtonPrev);
  dates->addWidget(DBoxDate);
  dates->addWidget(ButtonNext);
  LabelShopInfo = new QLabel(PanelParam);
  LabelShopInfo->setToolTip(QStringLiteral("お店の状態"));
  params->addWidget(PanelOffice);
  params->addWidget(Panel1);
  params->addWidget(LabelShopInfo);
  params->addStretch();
  ButtonPrev->OnClick = [this](QObject*) { ButtonNextClick(-1); };
  ButtonNext->OnClick = [this](QObject*) { ButtonNextClick(1); };
  // While FLoading is set, the page itself is writing the date into the box, so the handler must
  // not start another SetDate and reload.
  connect(DBoxDate, &QDateEdit::editingFinished, this, [this] {
    const QDate d = DBoxDate->date();
    if (!FLoading) SetDate(EncodeDate(d.year(), d.month(), d.day()));
  });
  // The activated signal comes only from a user's choice, not from setCurrentIndex. Code that
  // selects a shop itself therefore has to call SetShop as well, as InitControls does.
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });

  GridTimeCard = new TStringGrid(ClientArea);
  GridTimeCard->setObjectName(QStringLiteral("GridTimeCard"));
  GridTimeCard->SetDefaultRowHeight(18);
  GridTimeCard->SetOptions(GridTimeCard->Options() | goColSizing | goRowSelect);
  // With default drawing off, GridTimeCardDrawCell paints each cell, including the header and the
  // selection colour.
  GridTimeCard->SetDefaultDrawing(false);
  GridTimeCard->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridTimeCardDrawCell(canvas, col, row, rect);
  };
  GridTimeCard->OnClick = [this](QObject*) { UpdateButtons(); };
  GridTimeCard->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  GridTimeCard->OnTopLeftChanged = [this](QObject*) { GridTimeCard->InvalidateGrid(); };

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PanelParam);
  client->addWidget(GridTimeCard, 1);
}

TFormDailyAttendanceList::~TFormDailyAttendanceList() = default;

void TFormDailyAttendanceList::FormCreate() {
  TFormCustomChild::FormCreate();
  // The date and the shop day must exist before InitControls, because its SetShop call writes to
  // FShopDay and reloads for FDate.
  FDate = Date();
  FShopDay = TShopDailyData::NewForShop(nullptr, FDate);
  InitControls();
}

void TFormDailyAttendanceList::InitControls() {
  const bool office = Environment && Environment->HasRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  ComboShop->clear();
  // The items carry raw TShop pointers, which ComboShopChange casts back. Disabled shops are left
  // out.
  if (ShopList)
    for (TShop* shop : *ShopList)
      if (shop->GetEnabled()) AddItemObject(ComboShop, shop->GetCaption(), shop);
  FLoading = true;
  DBoxDate->setDate(DailyListToQDate(FDate));
  FLoading = false;
  // A front desk is tied to CurrentShop. Otherwise the first enabled shop is taken, and with an
  // empty list SetShop(nullptr) falls back to CurrentShop.
  if (Environment && Environment->HasRole(akFront)) {
    SelectItemObject(ComboShop, CurrentShop, false);
    SetShop(CurrentShop);
  } else {
    FShop = nullptr;
    if (ComboShop->count() > 0) {
      ComboShop->setCurrentIndex(0);
      SetShop(static_cast<TShop*>(ItemObject(ComboShop, 0)));
    } else {
      SetShop(nullptr);
    }
  }
}

void TFormDailyAttendanceList::SetDate(TDateTime date) {
  // Drops the time of day, so 45000.75 becomes 45000 and stepping by 1 moves exactly one day.
  FDate = std::floor(date);
  FLoading = true;
  DBoxDate->setDate(DailyListToQDate(FDate));
  FLoading = false;
  FShopDay->SetDate(FDate);
  FShopDay->Date = FDate;
  Reload();
}

void TFormDailyAttendanceList::SetShop(TShop* shop) {
  // A null shop means CurrentShop. FShop stays null only when that is null too, and the title then
  // reads "全店舗".
  FShop = shop ? shop : CurrentShop;
  FShopDay->SetShop(FShop);
  FShopDay->Shop = FShop;
  Reload();
}

// Empties the old cells and their card pointers before the column count changes, then sets the
// headers and widths. Reload calls it before loading, so no row still refers to an old card while
// FCards is being refilled.
void TFormDailyAttendanceList::InitGrid() {
  for (int r = 0; r < GridTimeCard->RowCount(); ++r)
    for (int c = 0; c < GridTimeCard->ColCount(); ++c) {
      GridTimeCard->SetCells(c, r, QString());
      GridTimeCard->SetObjects(c, r, nullptr);
    }
  GridTimeCard->SetColCount(acColumnCount);
  GridTimeCard->SetFixedCols(1);
  const QStringList headers = AttendanceHeaders();
  for (int c = 0; c < acColumnCount; ++c) {
    GridTimeCard->SetCells(c, 0, headers[c]);
    GridTimeCard->SetColWidths(c, DailyListWidths[c]);
  }
}

void TFormDailyAttendanceList::Reload() {
  SetTitle(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), FDate) +
           (FShop ? FShop->GetCaption() : QStringLiteral("全店舗")) + QStringLiteral("の勤怠状況一覧"));
  InitGrid();
  TDModuleToday* records = GetDModuleToday();
  try {
    // The shop day is loaded before the rows are built, because FillRow hands it to
    // FillAttendanceCells along with each card.
    records->LoadShopDay(FShopDay.get());
    LabelShopInfo->setText(FShopDay->GetOpenHoursText().replace(u' ', u'\n'));
    records->LoadDayTimeCards(FShop, FCards.get(), FDate);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [勤怠状況一覧] ") + QString::fromUtf8(e.what()));
    // A failed load is logged and shown as an empty day rather than as a partial list.
    FCards->Clear();
  }
  // Keeps at least one row under the header: 0 cards give 2 rows, the second one blank, and 5
  // cards give 6.
  GridTimeCard->SetRowCount(std::max(2, FCards->Count() + 1));
  GridTimeCard->SetFixedRows(1);
  // Texts and cards of the rows go (a failed load leaves no row pointing at a freed card).
  for (int r = 1; r < GridTimeCard->RowCount(); ++r)
    for (int c = 0; c < acColumnCount; ++c) {
      GridTimeCard->SetCells(c, r, QString());
      GridTimeCard->SetObjects(c, r, nullptr);
    }
  // Row 0 is the header, so card i goes to row i + 1.
  for (int i = 0; i < FCards->Count(); ++i) FillRow(i + 1, FCards->GetItem(i));
  UpdateButtons();
}

// Also used to refresh a single row after an edit or a clear, without loading the day again.
void TFormDailyAttendanceList::FillRow(int row, TTimeCard* card) {
  QStringList cells;
  FillAttendanceCells(card, FShopDay.get(), false, cells);
  // Set after FillAttendanceCells, which fills the list that is still empty before that call. A
  // card without a staff member gets a blank name.
  cells[acStaff] = card && card->Staff ? card->Staff->GetFullName() : QString();
  for (int c = 0; c < acColumnCount; ++c) GridTimeCard->SetCells(c, row, cells[c]);
  // Column 0 is where SelectedCard looks for the row's card.
  GridTimeCard->SetObjects(0, row, card);
  GridTimeCard->InvalidateGrid();
}

// Returns null for the header, for a row out of range and for the blank row of an empty day, so
// callers must check the result.
TTimeCard* TFormDailyAttendanceList::SelectedCard() const {
  const int row = GridTimeCard->Row();
  if (row < 1 || row >= GridTimeCard->RowCount()) return nullptr;
  return static_cast<TTimeCard*>(GridTimeCard->Objects(0, row));
}

void TFormDailyAttendanceList::UpdateButtons() {
  // Editing stays enabled even with no card selected, and ButtonEditClick then returns without
  // doing anything. Only the clear button follows the selection.
  ButtonEdit->setEnabled(true);
  ButtonDel->setEnabled(SelectedCard() != nullptr);
}

void TFormDailyAttendanceList::ButtonNextClick(int tag) { SetDate(FDate + tag); }

void TFormDailyAttendanceList::ComboShopChange() {
  const int i = ComboShop->currentIndex();
  SetShop(i >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, i)) : nullptr);
}

void TFormDailyAttendanceList::ButtonEditClick() {
  if (!AttendanceEditAllowed()) return;
  TTimeCard* card = SelectedCard();
  if (!card) return;
  // The row is noted before the edit, so the refreshed texts go back to the row the card came
  // from.
  const int row = GridTimeCard->Row();
  // After a failure the card in memory may not match the records, so the whole day is loaded
  // again. Any other result just redraws the row.
  if (EditAttendanceCard(card) == TAttendanceEditResult::Failed) {
    Reload();
    return;
  }
  FillRow(row, card);
}

void TFormDailyAttendanceList::ButtonDelClick() {
  TTimeCard* card = SelectedCard();
  if (!card || !AttendanceEditAllowed()) return;
  const int row = GridTimeCard->Row();
  // Clearing leaves the card object in FCards and its row in the grid; only the row's texts are
  // rebuilt. The count of rows does not change.
  if (ClearAttendanceCard(card) == TAttendanceEditResult::Failed) {
    Reload();
    return;
  }
  FillRow(row, card);
}

void TFormDailyAttendanceList::ButtonPrintClick() {
  RunAttendanceGridPrint(Title(), GridTimeCard, 0,
                         [](TStringGrid*, QPainter&, int col, int row, TCellParam& p) {
                           if (row == 0) {
                             p.Color = 0xFF9A9A;
                             p.HorzAlign = 1;
                             p.Font.setBold(true);
                           } else if (col == 0) {
                             p.Color = 0x80F5F9;
                           } else if (col >= acIn && col <= acWorkMinutes) {
                             p.HorzAlign = 2;
                           }
                         });
}

void TFormDailyAttendanceList::XvButton4Click() { ShowPage(GetFormAttendanceList(), this); }

void TFormDailyAttendanceList::RefreshPage() {
  TFormCustomChild::RefreshPage();
  // Loads the same shop and date again; the shop list in ComboShop is not rebuilt.
  Reload();
}

void TFormDailyAttendanceList::GridTimeCardDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridTimeCard->Cells(col, row);
  if (row == 0) {
    DrawAttendanceCell(canvas, rect, text, 0xFF9A9A, 1, true);
    return;
  }
  // The test compares rows only, so the highlight covers the full width of the selected row.
  const bool selected = row == GridTimeCard->Row();
  if (col == 0) {
    DrawAttendanceCell(canvas, rect, text, selected ? 0x3EBBFF : 0x80F5F9, 0);
    return;
  }
  // Shift, attendance and memo texts are aligned left, the other columns after the first with
  // alignment 2.
  const bool left = col == acShift || col == acAttendance || col == acMemo;
  DrawAttendanceCell(canvas, rect, text, selected ? 0x3EBBFF : clWhite, left ? 0 : 2);
}

TFormDailyAttendanceList* GetFormDailyAttendanceList() {
  // The QPointer turns null when the page is destroyed, so the next call creates a new one instead
  // of returning a dangling pointer.
  static QPointer<TFormDailyAttendanceList> page;
  if (!page) page = CreateChildPage<TFormDailyAttendanceList>();
  return page;
}
