/*
 * Loads the slip headers of one day and shows them as grid rows under a strip of totals. SetDate
 * is the main path: it stores the day, reloads the slip list and then redraws grid and totals from
 * that list. Each filled grid row keeps a pointer to its slip, and the edit and delete actions
 * find their slip through that pointer, so the grid must be refilled whenever the list changes.
 * Sorting reorders the same list without reading the store again.
 */
#include "goods/register/FormSlipListForPosReg.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "goods/register/FormPosReg.h"
#include "platform/rtl/Formats.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/FormUtilitySlips.h"
#include "ui/forms/SlipNameOrder.h"
#include "ui/pages/PageToolButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

// Written by SortSlips and read by DrawCell, which highlights the header of this column.
int PosRegSlipSortColumn = 0;

namespace {

// A slip without a customer counts as a shop customer slip, so its row shows 上様 and a blank
// customer ID.
bool IsShopCustomerSlip(const TVesmarSlip* slip) {
  return !slip->Customer() || slip->Customer()->IsShopCustomer();
}
// Gives 0 for a slip without a customer, so such slips share one sort key in column 2.
int CustomerIDOf(const TVesmarSlip* slip) { return slip->Customer() ? slip->Customer()->ID() : 0; }
QString CustomerFullName(const TVesmarSlip* slip) {
  return slip->Customer() ? slip->Customer()->GetFullName() : QString();
}
// The trailing space keeps the right-aligned figure off the edge of its label.
QString PosListMoney(Currency value) { return Format(QStringLiteral("%m "), {value}); }

QLabel* SummaryFigure(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(90);
  // A label does not paint its background by default; without this the white set below would not
  // show.
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  l->setPalette(p);
  return l;
}

}  // namespace

TFormSlipListForPosReg::TFormSlipListForPosReg(QWidget* parent)
    : TFormCustomChild(parent), FSlips(std::make_unique<TVesmarSlipList>(true)) {
  setObjectName(QStringLiteral("FormSlipListForPosReg"));
  SetCaption(QStringLiteral("伝票一覧"));
  auto tool = [this](const char* name, const QString& caption, int order) {
    return MakePageToolButton(ToolBar, name, caption, order);
  };
  ButtonAddSlip = tool("ButtonAddSlip", QStringLiteral("伝票の追加"), 1);
  ButtonEditSlip = tool("ButtonEditSlip", QStringLiteral("伝票の編集"), 2);
  ButtonDeleteSlip = tool("ButtonDeleteSlip", QStringLiteral("伝票の削除"), 3);
  SetControlHint(ButtonAddSlip, QStringLiteral("レジで新しい伝票を作成します"));
  SetControlHint(ButtonEditSlip, QStringLiteral("選択した伝票をレジで開きます"));
  SetControlHint(ButtonDeleteSlip, QStringLiteral("選択した伝票を削除します"));
  ButtonAddSlip->OnClick = [this](QObject*) { ButtonAddSlipClick(); };
  ButtonEditSlip->OnClick = [this](QObject*) { ButtonEditSlipClick(); };
  ButtonDeleteSlip->OnClick = [this](QObject*) { ButtonDeleteSlipClick(); };

  auto* dateRow = new QHBoxLayout;
  ButtonPrev = new TXvButton(ClientArea);
  ButtonPrev->setObjectName(QStringLiteral("ButtonPrev"));
  ButtonPrev->SetCaption(QStringLiteral("前の日"));
  ButtonNext = new TXvButton(ClientArea);
  ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
  ButtonNext->SetCaption(QStringLiteral("次の日"));
  // The Tag tells the shared click handler which way to go: 1 moves a day forward, any other value
  // a day back.
  ButtonNext->Tag = 1;
  for (TXvButton* b : {ButtonPrev, ButtonNext}) {
    b->setFixedSize(64, 28);
    // A TDateTime counts whole days, so adding 1 or -1 changes the day: from 45000 the buttons
    // lead to 45001 and 44999.
    b->OnClick = [this, b](QObject*) { SetDate(FDate + (b->Tag == 1 ? 1 : -1)); };
  }
  DBoxDate = new TDateTimePicker(ClientArea);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->OnChange = [this](QObject*) { SetDate(DBoxDate->Date()); };
  dateRow->addWidget(ButtonPrev);
  dateRow->addWidget(DBoxDate);
  dateRow->addWidget(ButtonNext);
  dateRow->addStretch(1);

  auto* summary = new QGridLayout;
  auto caption = [this](const QString& text) {
    auto* l = new QLabel(text, ClientArea);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, ToQColor(clGridHeader));
    l->setPalette(p);
    return l;
  };
  LabelCount = SummaryFigure(ClientArea, "LabelCount");
  LabelCashCount = SummaryFigure(ClientArea, "LabelCashCount");
  LabelTotalSalesWithoutTax = SummaryFigure(ClientArea, "LabelTotalSalesWithoutTax");
  LabelTax = SummaryFigure(ClientArea, "LabelTax");
  LabelTotalSalesWithTax = SummaryFigure(ClientArea, "LabelTotalSalesWithTax");
  LabelAvgSales = SummaryFigure(ClientArea, "LabelAvgSales");
  LabelCashSales = SummaryFigure(ClientArea, "LabelCashSales");
  LabelCardSales = SummaryFigure(ClientArea, "LabelCardSales");
  // The array order is the order on screen from left to right; each caption stands in row 0 with
  // its figure below it in row 1.
  const std::pair<QLabel*, const char*> figures[] = {{LabelCount, "総 客 数"},
                                                     {LabelCashCount, "現金客数"},
                                                     {LabelTotalSalesWithoutTax, "売上(税抜)"},
                                                     {LabelTax, "消 費 税"},
                                                     {LabelTotalSalesWithTax, "総売上（税込）"},
                                                     {LabelAvgSales, "客単価"},
                                                     {LabelCashSales, "現金(税込)"},
                                                     {LabelCardSales, "カード（税込）"}};
  int col = 0;
  for (const auto& [label, text] : figures) {
    summary->addWidget(caption(QString::fromUtf8(text)), 0, col);
    summary->addWidget(label, 1, col++);
  }

  GridSlip = new TStringGrid(ClientArea);
  GridSlip->setObjectName(QStringLiteral("GridSlip"));
  // With the grid's own drawing off, DrawCell has to paint the background and text of each cell.
  GridSlip->SetDefaultDrawing(false);
  GridSlip->SetOptions(GridSlip->Options() | goColSizing | goRowSelect);
  GridSlip->viewport()->setMouseTracking(true);
  // Mouse events of a scrolling widget arrive at its viewport, so the filter has to sit there and
  // not on the grid itself. Tracking makes moves arrive with no button pressed.
  GridSlip->viewport()->installEventFilter(this);
  GridSlip->OnDrawCell = [this](QObject*, QPainter& canvas, int c, int r, const QRect& rect, TGridDrawState) {
    DrawCell(canvas, c, r, rect);
  };
  GridSlip->OnDblClick = [this](QObject*) { ButtonEditSlipClick(); };

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(4, 4, 4, 4);
  client->addLayout(dateRow);
  client->addLayout(summary);
  client->addWidget(GridSlip, 1);

  InitSlipGrid();
  // This has to come last: SetDate writes to the picker, the grid and the summary labels, which
  // must exist by then. It also means that creating the page already reads today's slips.
  SetDate(Date());
}

// Defined here because the header only forward-declares TVesmarSlipList, and the unique_ptr needs
// the complete type to destroy it.
TFormSlipListForPosReg::~TFormSlipListForPosReg() = default;

void TFormSlipListForPosReg::InitSlipGrid() {
  GridSlip->SetColCount(10);
  // One header row plus one body row is the smallest grid used here; FillGrid keeps to the same
  // minimum.
  GridSlip->SetRowCount(2);
  GridSlip->SetFixedRows(1);
  GridSlip->SetFixedCols(4);
  GridSlip->SetDefaultColWidth(56);
  GridSlip->SetDefaultRowHeight(18);
  const int widths[] = {28, 48, 48, 90};
  for (int c = 0; c < 4; ++c) GridSlip->SetColWidths(c, widths[c]);
  GridSlip->SetColWidths(8, GridValueWidth(GridSlip, QStringLiteral("00時00分"), 56));
  GridSlip->SetColWidths(9, 90);
  const char* heads[] = {"",       "伝票No", "顧客ID", "顧客名",   "小計",
                         "消費税", "総売上", "支払",   "清算時刻", "レジ担当"};
  for (int c = 0; c < 10; ++c) GridSlip->SetCells(c, 0, QString::fromUtf8(heads[c]));
}

// The floor drops the time of day, so 45000.75 becomes 45000 and FDate is a whole day. The list is
// loaded before ShowList because grid and totals are both built from it.
void TFormSlipListForPosReg::SetDate(TDateTime date) {
  FDate = std::floor(date);
  DBoxDate->SetDate(FDate);
  LoadSlips();
  ShowList();
}

// Replaces the list's contents but leaves the grid alone, whose rows still point at slips of the
// previous load. A caller must follow with ShowList before any row is used.
void TFormSlipListForPosReg::LoadSlips() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    FSlips->Clear();
    GetDModuleSlip()->GetSlipHeaderList(CurrentShop ? CurrentShop->ID() : 0, FSlips.get(), FDate, false,
                                        false, TSlipLoadParts());
  } catch (...) {
    // Qt stacks override cursors, so each set needs exactly one restore; without this one a failed
    // load would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TFormSlipListForPosReg::ShowList() {
  FillGrid();
  ShowSummary();
}

// Null for the header row, for a row outside the grid and for the blank row of an empty list. The
// edit and delete actions rely on this to do nothing there.
TVesmarSlip* TFormSlipListForPosReg::RowSlip(int row) const {
  return row >= 1 && row < GridSlip->RowCount() ? static_cast<TVesmarSlip*>(GridSlip->Objects(0, row))
                                                : nullptr;
}

void TFormSlipListForPosReg::FillGrid() {
  const int count = FSlips->Count();
  // Three slips give 4 rows; no slips give max(2, 1) = 2, a header and one blank row.
  GridSlip->SetRowCount(std::max(2, count + 1));
  for (int row = 1; row < GridSlip->RowCount(); ++row) {
    TVesmarSlip* slip = row - 1 < count ? FSlips->GetItem(row - 1) : nullptr;
    // Set on the blank row too, where null clears a pointer left from an earlier fill. Column 0
    // shows the position in the list, so rows are renumbered after a sort.
    GridSlip->SetObjects(0, row, slip);
    const bool shopCustomer = slip && IsShopCustomerSlip(slip);
    const QString texts[10] = {
        slip ? QString::number(row) : QString(),
        slip ? QString::number(slip->ID()) : QString(),
        slip && !shopCustomer ? QString::number(CustomerIDOf(slip)) : QString(),
        slip ? (shopCustomer ? QStringLiteral("上様") : CustomerFullName(slip)) : QString(),
        slip ? FormatCurr(QStringLiteral(",0"), slip->GetSalesWithoutTax(1)) : QString(),
        slip ? FormatCurr(QStringLiteral(",0"), slip->GetSales(2)) : QString(),
        slip ? FormatCurr(QStringLiteral(",0"), slip->GetSales(3)) : QString(),
        slip ? GetPayMethodName(slip->PayMethod, false) : QString(),
        slip ? FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), slip->OutTime) : QString(),
        slip && slip->SlipStaff ? slip->SlipStaff->GetFullName() : QString()};
    for (int c = 0; c < 10; ++c) GridSlip->SetCells(c, row, texts[c]);
  }
  GridSlip->InvalidateGrid();
}

// One slip counts as one customer. PayMethod 0 goes to cash and any other method to card, so the
// two add up to the total with tax: 1,100 cash and 2,200 card give 3,300.
void TFormSlipListForPosReg::ShowSummary() {
  const int count = FSlips->Count();
  int cashCount = 0;
  Currency sales, tax, total, cash, card;
  for (const TVesmarSlip* slip : *FSlips) {
    sales += slip->GetSalesWithoutTax(1);
    tax += slip->GetSales(2);
    total += slip->GetSales(3);
    if (slip->PayMethod == 0) {
      ++cashCount;
      cash += slip->GetSales(3);
    } else {
      card += slip->GetSales(3);
    }
  }
  LabelCount->setText(QString::number(count) + QStringLiteral(" 人 "));
  LabelCashCount->setText(QString::number(cashCount) + QStringLiteral(" 人 "));
  LabelTotalSalesWithoutTax->setText(PosListMoney(sales));
  LabelTax->setText(PosListMoney(tax));
  LabelTotalSalesWithTax->setText(PosListMoney(total));
  // The check avoids a division by zero on a day without slips. Sales of 2,500 over 3 slips are
  // 833.33 each, shown as 833.
  LabelAvgSales->setText(count > 0 ? PosListMoney(RoundCurrencyToYen(sales / count)) : QStringLiteral(" - "));
  LabelCashSales->setText(PosListMoney(cash));
  LabelCardSales->setText(PosListMoney(card));
}

// Some keys differ from the text in the cell: columns 2 and 3 compare the customer's own ID and
// name even where the row shows a blank and 上様, and column 9 compares staff IDs, not names.
int TFormSlipListForPosReg::CompareSlips(const TVesmarSlip* a, const TVesmarSlip* b, int column) {
  switch (column) {
    case 1:
      return SlipListOrder(a->ID(), b->ID());
    case 2:
      return SlipListOrder(CustomerIDOf(a), CustomerIDOf(b));
    case 3:
      return CompareSlipNameText(CustomerFullName(a), CustomerFullName(b));
    case 4:
      // Both amounts are rounded to whole yen first, so a difference that rounding removes counts
      // as equal.
      return SlipListOrder(RoundCurrencyToYen(a->GetSalesWithoutTax(1)), RoundCurrencyToYen(b->GetSalesWithoutTax(1)));
    case 5:
    case 6:
      // Columns 5 and 6 become sales kinds 2 and 3, the same kinds FillGrid shows in them.
      return SlipListYenOrder(a, b, column - 3);
    case 7:
      return SlipListOrder(a->PayMethod, b->PayMethod);
    case 8:
      // Only the time of day is compared, as the column shows no date.
      return SlipListOrder(SlipListTimeOfDay(a->OutTime), SlipListTimeOfDay(b->OutTime));
    case 9:
      // A slip without staff gets the key -1, which keeps it apart from a staff ID of 0.
      return SlipListOrder(a->SlipStaff ? a->SlipStaff->ID() : -1, b->SlipStaff ? b->SlipStaff->ID() : -1);
    default:
      return 0;
  }
}

void TFormSlipListForPosReg::SortSlips(int column) {
  // Stored before the refill so that the repaint highlights the new column. The refill is needed
  // because the rows still hold the slips in their old order.
  PosRegSlipSortColumn = column;
  FSlips->Sort([column](const TNumberedObject* a, const TNumberedObject* b) {
    return CompareSlips(static_cast<const TVesmarSlip*>(a), static_cast<const TVesmarSlip*>(b), column);
  });
  FillGrid();
}

void TFormSlipListForPosReg::ButtonAddSlipClick() {
  TFormPosReg* reg = GetFormPosReg();
  reg->NewSlip();
  ShowPage(reg, nullptr);
}

void TFormSlipListForPosReg::ButtonEditSlipClick() {
  TVesmarSlip* slip = RowSlip(GridSlip->Row());
  if (!slip) return;
  // The list was loaded with headers only, so the remaining parts are read into the row's slip
  // here. The register is then given just the number and opens the slip by itself.
  GetDModuleSlip()->LoadSlip(slip->Shop ? slip->Shop->ID() : 0, slip->ID(), slip, false, AllSlipLoadParts);
  TFormPosReg* reg = GetFormPosReg();
  reg->OpenSlip(slip->ID());
  ShowPage(reg, nullptr);
}

void TFormSlipListForPosReg::ButtonDeleteSlipClick() {
  TVesmarSlip* slip = RowSlip(GridSlip->Row());
  if (!slip) return;
  if (Dialogs().MessageDlg(
          slip->GetCaption() + QStringLiteral("\r\n\r\nこの伝票を削除します。よろしいですか？"),
          TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // When the deletion does not go through, the list and the grid stay as they are.
  if (!GetDModuleSlip()->DeleteSlip(slip, false, false)) return;
  ShowStoreNotice(GetDModuleSlip()->Notice);
  // The index is looked up in the list rather than taken from the row. ShowList must follow at
  // once, since the grid still points at the slip just removed.
  FSlips->Delete(FSlips->IndexOf(slip));
  ShowList();
}

// Reloads the day already on show, so slips stored or changed in the register since the last load
// appear.
void TFormSlipListForPosReg::RefreshPage() {
  SetDate(FDate);
  TFormCustomChild::RefreshPage();
}

// The order of the tests sets the priority of the colours: the header first, then the current row,
// which covers the column shades, then the columns from left to right. Numbers in columns 1, 2 and
// 4 to 6 are right-aligned, the other body cells left-aligned, each 4 pixels off the edge.
void TFormSlipListForPosReg::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  QColor back;
  QColor pen = Qt::black;
  if (row == 0) {
    const bool sorted = col == PosRegSlipSortColumn;
    back = sorted ? QColor(Qt::darkBlue) : ToQColor(clGridHeader);
    if (sorted) pen = Qt::white;
  } else if (row == GridSlip->Row()) {
    back = ToQColor(clGridCurrentRow);
  } else if (col == 0) {
    back = ToQColor(clGridRowLabel);
  } else if (col == 1) {
    back = ToQColor(clGridFixed);
  } else if (col <= 3) {
    back = ToQColor(clGridHeaderLight);
  } else {
    back = Qt::white;
  }
  canvas.fillRect(rect, back);
  canvas.setPen(pen);
  const QString text = GridSlip->Cells(col, row);
  if (row == 0)
    canvas.drawText(rect, Qt::AlignCenter, text);
  else if (col == 1 || col == 2 || (col >= 4 && col <= 6))
    canvas.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
  else
    canvas.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Offers the grid's mouse events to the shared slip list helper, with one callback telling whether
// a row holds a slip and another sorting by a column. An event the helper takes stops here; the
// rest go to the base page.
bool TFormSlipListForPosReg::eventFilter(QObject* watched, QEvent* event) {
  if (GridSlip && watched == GridSlip->viewport() &&
      SlipListGridMouse(GridSlip, event, [this](int row) { return RowSlip(row) != nullptr; },
                        [this](int column) { SortSlips(column); }))
    return true;
  return TFormCustomChild::eventFilter(watched, event);
}

TFormSlipListForPosReg* GetFormSlipListForPosReg() {
  // A QPointer turns null when the page is destroyed, so the next call makes a new page instead of
  // returning a dead one.
  static QPointer<TFormSlipListForPosReg> page;
  if (!page) page = CreateChildPage<TFormSlipListForPosReg>();
  return page;
}
