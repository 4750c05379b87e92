/*
 * Shows the cash book of one day for one shop or for all of them, and compares the register money
 * it should give with the money counted. SetShop fixes the shop ID range and SetDate the day;
 * SetDate then loads entries and coin count, fills the grid and works out the figures, in that
 * order. The grid rows hold plain pointers to the entries in FCosts, through which the edit and
 * delete buttons find their entry. Changes are made in the shared cost and money dialogs, saved
 * through the cost data module and followed by a reload or a redraw of the count. The free
 * functions at the end offer the same input without the page.
 */
#include "backoffice/cost/VesmarCostListFm.h"

#include "backoffice/cost/DModuleCost.h"
#include "backoffice/cost/VesmarCostDlg.h"
#include "backoffice/cost/VesmarMoneyDlg.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The sign column also carries the row's TCostItem pointer as its cell object, which RowEntry
// reads back. The first three columns are the grid's fixed columns.
constexpr int kCostColSign = 0, kCostColCaption = 1, kCostColAmount = 2, kCostColMemo = 3, kCostColStaff = 4, kCostColTime = 5;

// TColor holds blue, green and red from the high byte to the low one: 0x3EBBFF is red FF, green
// BB, blue 3E, an orange.
constexpr TColor CostHeaderColor = 0xFF9A9A;
constexpr TColor CostSelectedColor = 0x3EBBFF;
constexpr TColor CostCaptionColor = 0xBCFCDE;
constexpr TColor CostAmountColor = 0x80F5F9;
constexpr TColor CostIncomeColor = 0xB3B8FD;
constexpr TColor CostSignColor = 0xFFD0D0;
constexpr TColor CostMatchColor = 0xFF0000;     // blue
constexpr TColor CostMismatchColor = 0x0000FF;  // red

const QString kCostSaveFailed =
    QStringLiteral("入出金を保存できませんでした。\r\n他のパソコンで同時に入力された可能性があります。もう一度入力してください。");

// Puts a caption in row 0 and a sunken, bold value label in row 1 of the same column. The signs
// between the figures also go into row 1, so that the line reads as a sum.
QLabel* CostFigure(QGridLayout* grid, QWidget* parent, int col, const QString& caption, const char* name) {
  auto* title = new QLabel(caption, parent);
  title->setAlignment(Qt::AlignCenter);
  grid->addWidget(title, 0, col);
  auto* value = new QLabel(parent);
  value->setObjectName(QString::fromLatin1(name));
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value->setMinimumWidth(110);
  QFont font = value->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 3);
  value->setFont(font);
  value->setFrameShape(QFrame::Panel);
  value->setFrameShadow(QFrame::Sunken);
  grid->addWidget(value, 1, col);
  return value;
}

QLabel* CostSign(QGridLayout* grid, QWidget* parent, int col, const QString& sign) {
  auto* label = new QLabel(sign, parent);
  label->setAlignment(Qt::AlignCenter);
  grid->addWidget(label, 1, col);
  return label;
}

void SetCostLabelTextColor(QLabel* label, TColor color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(color));
  label->setPalette(palette);
}

}  // namespace

TFormCostList::TFormCostList(QWidget* parent)
    : TFormCustomChild(parent), FCosts(std::make_unique<TCostList>(true)), FDate(DateOf(Now())) {
  setObjectName(QStringLiteral("FormCostList"));
  SetCaption(QStringLiteral("経費一覧"));
  ButtonAddMorning = MakeAnalyzeToolButton(ToolBar, "ButtonAddMorning", QStringLiteral("朝釣銭"),
                                           QStringLiteral("朝釣銭の入力を行います"), 1);
  ButtonAddIn = MakeAnalyzeToolButton(ToolBar, "ButtonAddIn", QStringLiteral("入金"), QStringLiteral("入金処理を行います"), 2);
  ButtonAddOut =
      MakeAnalyzeToolButton(ToolBar, "ButtonAddOut", QStringLiteral("出金"), QStringLiteral("出金処理を行います"), 3);
  ButtonEditCost = MakeAnalyzeToolButton(ToolBar, "ButtonEditCost", QStringLiteral("項目の編集"),
                                         QStringLiteral("経費項目を修正します"), 4);
  ButtonDelCost = MakeAnalyzeToolButton(ToolBar, "ButtonDelCost", QStringLiteral("項目の削除"),
                                        QStringLiteral("経費項目を削除します"), 5);
  ButtonCountRegisterMoney2 = MakeAnalyzeToolButton(ToolBar, "ButtonCountRegisterMoney2", QStringLiteral("レジ金確認"),
                                                    QStringLiteral("実際にレジに入っている金額を数えます"), 6);
  ButtonSlipList = MakeAnalyzeToolButton(ToolBar, "ButtonSlipList", QStringLiteral("伝票一覧"),
                                         QStringLiteral("この日の伝票の一覧を表示します"), 7);

  // The day and its figures.
  auto* dayBar = MakeAnalyzeDayBar(ClientArea, ButtonPrev, DBoxDate, ButtonNext);
  dayBar->addSpacing(16);
  PanelOffice = new QWidget(ClientArea);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(0, 0, 0, 0);
  office->addWidget(new QLabel(QStringLiteral("店舗"), PanelOffice));
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setMaxVisibleItems(20);
  ComboShop->setMinimumWidth(140);
  office->addWidget(ComboShop);
  dayBar->addWidget(PanelOffice);
  dayBar->addStretch();

  auto* figures = new QGridLayout;
  LabelCashSales = CostFigure(figures, ClientArea, 0, QStringLiteral("現金売上(税込)"), "LabelCashSales");
  CostSign(figures, ClientArea, 1, QStringLiteral("＋"));
  LabelTotalCost = CostFigure(figures, ClientArea, 2, QStringLiteral("入出金合計"), "LabelTotalCost");
  CostSign(figures, ClientArea, 3, QStringLiteral("＝"));
  LabelRegisterMoney = CostFigure(figures, ClientArea, 4, QStringLiteral("レジ金（計算）"), "LabelRegisterMoney");
  figures->setColumnMinimumWidth(5, 16);
  LabelRegisterMoneyReal = CostFigure(figures, ClientArea, 6, QStringLiteral("レジ金（実際）"), "LabelRegisterMoneyReal");
  ButtonCountRegisterMoney = new TXvButton(ClientArea);
  ButtonCountRegisterMoney->setObjectName(QStringLiteral("ButtonCountRegisterMoney"));
  ButtonCountRegisterMoney->SetCaption(QStringLiteral("レジ金確認"));
  SetControlHint(ButtonCountRegisterMoney, QStringLiteral("実際にレジに入っている金額を数えます"));
  figures->addWidget(ButtonCountRegisterMoney, 1, 7);
  LabelRegisterMoneyRealStatus = new QLabel(ClientArea);
  LabelRegisterMoneyRealStatus->setObjectName(QStringLiteral("LabelRegisterMoneyRealStatus"));
  LabelRegisterMoneyRealStatus->setAlignment(Qt::AlignCenter);
  LabelRegisterMoneyRealStatus->setMinimumHeight(24);
  SetCostLabelTextColor(LabelRegisterMoneyRealStatus, clWhite);
  LabelRegisterMoneyRealStatus->hide();
  figures->addWidget(LabelRegisterMoneyRealStatus, 2, 6, 1, 2);
  figures->setColumnStretch(8, 1);

  GridCost = new TStringGrid(ClientArea);
  GridCost->setObjectName(QStringLiteral("GridCost"));
  GridCost->SetColCount(6);
  GridCost->SetRowCount(2);
  GridCost->SetFixedRows(1);
  GridCost->SetFixedCols(3);
  GridCost->SetDefaultRowHeight(18);
  GridCost->SetOptions(GridCost->Options() | goColSizing);
  // With the grid's own drawing off, DrawCell has to paint the background and text of each cell,
  // header included.
  GridCost->SetDefaultDrawing(false);
  const int widths[] = {28, 140, 80, 200, 100, 100};
  const char* headers[] = {"", "摘要", "金額", "備考", "担当者", "時刻"};
  for (int c = 0; c < 6; ++c) {
    GridCost->SetColWidths(c, widths[c]);
    GridCost->SetCells(c, 0, QString::fromUtf8(headers[c]));
  }
  SetControlHint(GridCost, QStringLiteral("クリックして選択し、処理を上のボタンから選んでください"));
  FormUtility()->AttachHandCursor(GridCost);
  FormUtility()->AttachSelectRow(GridCost);
  GridCost->OnDblClick = [this](QObject*) {
    // A double click obeys the same role limit as the button, because UpdatePage disables that
    // button without the front role.
    if (ButtonEditCost->isEnabled()) ButtonEditCostClick();
  };
  GridCost->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawCell(canvas, col, row, rect);
  };

  auto* client = new QVBoxLayout(ClientArea);
  client->addLayout(dayBar);
  client->addLayout(figures);
  client->addWidget(GridCost, 1);

  // The morning float is an incoming entry of the built-in category with a preset price. The other
  // two start without a category, which the dialog demands before OK, and with an amount of 0.
  ButtonAddMorning->OnClick = [this](QObject*) { AddEntry(GetBuiltInCostCategory(), 1, GetMorningMoneyPrice()); };
  ButtonAddIn->OnClick = [this](QObject*) { AddEntry(nullptr, 1, Currency()); };
  ButtonAddOut->OnClick = [this](QObject*) { AddEntry(nullptr, -1, Currency()); };
  ButtonEditCost->OnClick = [this](QObject*) { ButtonEditCostClick(); };
  ButtonDelCost->OnClick = [this](QObject*) { ButtonDelCostClick(); };
  ButtonCountRegisterMoney->OnClick = [this](QObject*) { ButtonCountRegisterMoneyClick(); };
  ButtonCountRegisterMoney2->OnClick = ButtonCountRegisterMoney->OnClick;
  ButtonSlipList->OnClick = [this](QObject*) {
    if (OnShowSlipList) OnShowSlipList(this, FDate);
  };
  // Tag 0 steps one day back, another tag one day forward.
  for (TXvButton* b : {ButtonPrev, ButtonNext})
    b->OnClick = [this, b](QObject*) { SetDate(FDate + (b->Tag != 0 ? 1 : -1)); };
  connect(DBoxDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    // SetDate sets this box itself; without the flag that change would come back here and load the
    // day a second time.
    if (!FLoading) SetDate(FromQDate(d));
  });
  // QComboBox emits activated only for a choice by the user, so the setCurrentIndex calls in
  // FormCreate do not run this handler.
  connect(ComboShop, &QComboBox::activated, this, [this](int index) {
    if (!Environment || !Environment->HasRole(akOffice) || index < 0) return;
    SetShop(static_cast<TShop*>(ComboShop->itemData(index).value<void*>()));
  });
}

TFormCostList::~TFormCostList() = default;

void TFormCostList::FormCreate() {
  TFormCustomChild::FormCreate();
  ComboShop->setEnabled(false);
  ComboShop->clear();
  if (ShopList)
    for (TShop* shop : *ShopList)
      if (shop->GetEnabled()) ComboShop->addItem(shop->GetCaption(), QVariant::fromValue<void*>(shop));
  ComboShop->addItem(QStringLiteral("全店舗"), QVariant::fromValue<void*>(nullptr));
  SetDate(DateOf(Now()));
  // A PC with the front role opens on its own shop, even if it also has the office role; others
  // open on the first line of the box. If the own shop is disabled it is not in the box, so
  // findData gives -1 and the box is blank while the page still shows that shop.
  if (Environment && Environment->HasRole(akFront)) {
    SetShop(CurrentShop);
    ComboShop->setCurrentIndex(ComboShop->findData(QVariant::fromValue<void*>(CurrentShop)));
  } else {
    SetShop(nullptr);
    ComboShop->setCurrentIndex(0);
    SetShop(static_cast<TShop*>(ComboShop->itemData(0).value<void*>()));
  }
}

void TFormCostList::RefreshPage() {
  TFormCustomChild::RefreshPage();
  Reload();
}

// The first test keeps two null pointers from counting as a match: all shops shown on a PC without
// a current shop is not its own shop.
bool TFormCostList::ShowsOwnShop() const { return FShop && FShop == CurrentShop; }

// The office role unlocks the choice of shop, the front role the changes to entries. A PC may have
// both. Counting needs the front role and the own shop on display, so the result depends on FShop
// and must be worked out again whenever the shop changes.
void TFormCostList::UpdatePage() {
  TFormCustomChild::UpdatePage();
  const bool office = Environment && Environment->HasRole(akOffice);
  const bool front = Environment && Environment->HasRole(akFront);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  for (TXvButton* b : {ButtonAddMorning, ButtonAddIn, ButtonAddOut, ButtonEditCost, ButtonDelCost}) b->setEnabled(front);
  // The count is the PC's own shop's: counted while the page shows that shop.
  for (TXvButton* b : {ButtonCountRegisterMoney, ButtonCountRegisterMoney2}) b->setEnabled(front && ShowsOwnShop());
  ApplyHookState(ButtonSlipList, bool(OnShowSlipList), QStringLiteral("この日の伝票の一覧を表示します"),
                 QStringLiteral("伝票一覧の画面"));
}

// The ID range is set before Reload because the loads ask for it, and UpdatePage follows because
// the count buttons depend on the shop. A shop with ID 3 gives the range 3 to 3, null gives 0 to
// 9999.
void TFormCostList::SetShop(TShop* shop) {
  FShop = shop;
  FStartShopID = shop ? shop->ID() : 0;
  FEndShopID = shop ? shop->ID() : 9999;
  Reload();
  UpdatePage();
}

void TFormCostList::SetDate(TDateTime date) {
  // The time of day is dropped, so the entries and the count are looked up under the plain date.
  FDate = DateOf(date);
  FLoading = true;
  DBoxDate->setDate(ToQDate(FDate));
  FLoading = false;
  FRegisterMoney = Currency();
  FCountedMoney = Currency();
  {
    // The block ends the wait cursor's lifetime right after the entries are loaded.
    TAnalyzeWaitCursor wait;
    GetDModuleCost()->LoadCostsOfDay(FStartShopID, FEndShopID, FDate, FCosts.get(), true);
  }
  // The count has to be loaded before UpdateTotals, which ends by comparing FCountedMoney with the
  // calculated money.
  GetDModuleCost()->LoadCoinCountOfDay(FStartShopID, FEndShopID, FDate, FCounts);
  FCountedMoney = GetMoneyCountTotal(FCounts);
  // Follows the load at once, since the grid's objects point at entries of FCosts and must match
  // the list just loaded.
  FillGrid();
  UpdateTotals();
}

// Gives null for the header, for a row out of range and for the blank row of a day without
// entries, so callers must test the result.
TCostItem* TFormCostList::RowEntry(int row) const {
  if (row < 1 || row >= GridCost->RowCount()) return nullptr;
  return static_cast<TCostItem*>(GridCost->Objects(kCostColSign, row));
}

void TFormCostList::FillGrid() {
  // The old texts and pointers are cleared while the old row count still holds, so that no row
  // left over or added keeps a pointer to an earlier entry.
  for (int r = 1; r < GridCost->RowCount(); ++r)
    for (int c = 0; c < GridCost->ColCount(); ++c) {
      GridCost->SetCells(c, r, QString());
      GridCost->SetObjects(c, r, nullptr);
    }
  // One header row plus one per entry, but at least 2: three entries give 4 rows, and an empty day
  // keeps one blank row under the fixed header, with no entry behind it.
  GridCost->SetRowCount(std::max(FCosts->Count() + 1, 2));
  int row = 1;
  for (TCostItem* item : *FCosts) {
    GridCost->SetObjects(kCostColSign, row, item);
    // A CostType other than 1 is shown as money out.
    GridCost->SetCells(kCostColSign, row, item->CostType == 1 ? QStringLiteral("＋") : QStringLiteral("－"));
    GridCost->SetCells(kCostColCaption, row, item->GetCaption());
    GridCost->SetCells(kCostColAmount, row, FormatCurr(QStringLiteral(",0"), item->GetSignedAmount()));
    GridCost->SetCells(kCostColMemo, row, item->Memo);
    GridCost->SetCells(kCostColStaff, row, item->Staff ? item->Staff->GetFullName() : QString());
    GridCost->SetCells(kCostColTime, row, FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), item->Time));
    ++row;
  }
  GridCost->InvalidateGrid();
}

// Register money is the day's cash sales plus the total of the entries: 50,000 and 7,000 give
// 57,000. A negative result is shown in red, and black is set again otherwise because the label
// keeps its last colour. The counted money is compared last, as it needs the new FRegisterMoney.
void TFormCostList::UpdateTotals() {
  FCashSales = GetDModuleCost()->GetCashSalesOfDay(FStartShopID, FEndShopID, FDate);
  LabelCashSales->setText(FormatCurr(QStringLiteral(",0"), FCashSales));
  LabelTotalCost->setText(FormatCurr(QStringLiteral(",0"), FCosts->GetTotal()));
  FRegisterMoney = FCosts->GetTotal() + FCashSales;
  LabelRegisterMoney->setText(FormatCurr(QStringLiteral(",0"), FRegisterMoney));
  SetCostLabelTextColor(LabelRegisterMoney, FRegisterMoney < Currency() ? clRed : clBlack);
  ShowCountedMoney();
}

void TFormCostList::ShowCountedMoney() {
  // A day without a count shows no comparison at all, rather than a shortfall of the whole
  // register money.
  if (IsMoneyCountEmpty(FCounts)) {
    LabelRegisterMoneyReal->clear();
    LabelRegisterMoneyRealStatus->hide();
    return;
  }
  LabelRegisterMoneyReal->setText(FormatCurr(QStringLiteral(",0"), FCountedMoney));
  // Counted less calculated: 57,200 against 57,000 reads +200, and 56,500 reads -500. Only the
  // plus is added by hand, as FormatCurr writes the minus itself.
  const Currency difference = FCountedMoney - FRegisterMoney;
  if (difference == Currency()) {
    LabelRegisterMoneyRealStatus->setText(QStringLiteral("レジ金は一致しています"));
    SetLabelColor(LabelRegisterMoneyRealStatus, CostMatchColor);
  } else {
    LabelRegisterMoneyRealStatus->setText((difference > Currency() ? QStringLiteral("+") : QString()) +
                                          FormatCurr(QStringLiteral(",0"), difference) +
                                          QStringLiteral(" 円の誤差があります"));
    SetLabelColor(LabelRegisterMoneyRealStatus, CostMismatchColor);
  }
  LabelRegisterMoneyRealStatus->show();
}

// Adds an entry dated to the day on display but with the present time of day. Nothing is saved if
// the dialog is cancelled. A negative result of SaveCost means failure; the page is reloaded in
// that case too, so that it shows what is stored.
void TFormCostList::AddEntry(TNumberedObject* kind, int costType, Currency price) {
  auto item = TCostItem::New();  // the PC's own shop
  item->CostKind = kind;
  item->Date = FDate;
  item->Time = TimeOf(Now());
  item->CostType = static_cast<int8_t>(costType);
  item->Price = price;
  if (!GetCostDlg()->Execute(item.get())) return;
  if (GetDModuleCost()->SaveCost(item.get()) < 0) ShowError(kCostSaveFailed);
  Reload();
}

void TFormCostList::ButtonEditCostClick() {
  if (!ButtonEditCost->isEnabled()) return;
  TCostItem* item = RowEntry(GridCost->Row());
  if (!item) return;
  // The dialog works on its own copy and writes to this list entry only on OK. The entry then
  // already has the new values when SaveCost runs, which is why Reload follows a failed save as
  // well.
  if (!GetCostDlg()->Execute(item)) return;
  if (GetDModuleCost()->SaveCost(item) < 0) ShowError(kCostSaveFailed);
  Reload();
}

void TFormCostList::ButtonDelCostClick() {
  TCostItem* item = RowEntry(GridCost->Row());
  if (!item) return;
  const QString text = QStringLiteral("経費項目\r\n") + item->GetCaption() + QStringLiteral(" ") +
                       FormatCurr(QStringLiteral(",0"), item->GetSignedAmount()) +
                       QStringLiteral("\r\nを削除してもよろしいですか？");
  // Any answer but Yes leaves the entry alone.
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  GetDModuleCost()->DeleteCost(item);
  Reload();
}

void TFormCostList::ButtonCountRegisterMoneyClick() {
  if (!CurrentShop || !ShowsOwnShop()) return;
  // The dialog edits a copy, so cancelling or a failed save leaves FCounts and the figures on
  // display as they were.
  TMoneyCount counts = FCounts;
  if (!GetMoneyDlg()->ExecuteWithCounts(counts)) return;
  if (!GetDModuleCost()->SaveCoinCount(CurrentShop->ID(), counts, FDate)) {
    ShowError(QStringLiteral("レジ金の確認結果を保存できませんでした。もう一度入力してください。"));
    return;
  }
  FCounts = counts;
  FCountedMoney = GetMoneyDlg()->GetTotal();
  // The entries and sales have not changed, so redrawing the comparison is enough and no reload is
  // made.
  ShowCountedMoney();
}

void TFormCostList::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridCost->Cells(col, row);
  QFont font = GridCost->font();
  font.setBold(false);
  canvas.setPen(ToQColor(clBlack));
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(CostHeaderColor));
    canvas.setFont(font);
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  // This column is painted and left before the selection colour is applied, so its colour keeps
  // telling the direction even in the selected row. The blank row of an empty day has no entry and
  // gets the colour of money out.
  if (col == kCostColSign) {
    const TCostItem* item = RowEntry(row);
    canvas.fillRect(rect, ToQColor(item && item->CostType == 1 ? CostIncomeColor : CostSignColor));
    font.setBold(true);
    canvas.setFont(font);
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  TColor back = col == kCostColCaption ? CostCaptionColor : col == kCostColAmount ? CostAmountColor : clWhite;
  // Comes after the column colours so that the selected row overrides them.
  if (row == GridCost->Row()) back = CostSelectedColor;
  canvas.fillRect(rect, ToQColor(back));
  canvas.setFont(font);
  if (col == kCostColAmount)
    canvas.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                    text + QLatin1Char(' '));
  else
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QLatin1Char(' ') + text);
}

namespace {
// Keeps the opener apart from the page, so it can be registered before the page exists;
// GetFormCostList hands it over on creation.
std::function<void(TFormCostList* page, TDateTime date)>& CostListSlipListOpener() {
  static std::function<void(TFormCostList*, TDateTime)> opener;
  return opener;
}
QPointer<TFormCostList>& CostListPage() {
  // Becomes null when the page is destroyed, so GetFormCostList then builds a new page and
  // SetCostListSlipListOpener skips it.
  static QPointer<TFormCostList> page;
  return page;
}
}  // namespace

TFormCostList* GetFormCostList() {
  QPointer<TFormCostList>& page = CostListPage();
  if (!page) {
    page = CreateChildPage<TFormCostList>();
    page->OnShowSlipList = CostListSlipListOpener();
  }
  return page;
}

void SetCostListSlipListOpener(std::function<void(TFormCostList* page, TDateTime date)> opener) {
  // Copied here first and moved only afterwards: the stored one serves pages created later, the
  // moved one the page that is already open.
  CostListSlipListOpener() = opener;
  if (CostListPage()) CostListPage()->OnShowSlipList = std::move(opener);
}

// Enters one cost without the list page. False means either that the dialog was cancelled, which
// shows no message, or that saving failed, which does. It does not reload an open list page
// itself.
bool NewTodayCostEntry(int costType, Currency amount, bool builtInCategory) {
  auto item = TCostItem::New();  // the PC's shop, today, now
  item->CostKind = builtInCategory ? GetBuiltInCostCategory() : nullptr;
  item->CostType = static_cast<int8_t>(costType);
  item->Price = amount;
  if (!GetCostDlg()->Execute(item.get())) return false;
  if (GetDModuleCost()->SaveCost(item.get()) < 0) {
    ShowError(kCostSaveFailed);
    return false;
  }
  return true;
}

bool EditTodayMoneyCount() {
  if (!CurrentShop) return false;
  const int shopID = CurrentShop->ID();
  // Read once, so that the count is loaded and saved under the same day even if midnight passes
  // while the dialog is open.
  const TDateTime today = DateOf(Now());
  TMoneyCount counts{};
  GetDModuleCost()->LoadCoinCountOfDay(shopID, shopID, today, counts);
  // The dialog starts from the count already stored for today; cancelling returns false and saves
  // nothing.
  if (!GetMoneyDlg()->ExecuteWithCounts(counts)) return false;
  if (!GetDModuleCost()->SaveCoinCount(shopID, counts, today)) {
    ShowError(QStringLiteral("レジ金の確認結果を保存できませんでした。もう一度入力してください。"));
    return false;
  }
  return true;
}
