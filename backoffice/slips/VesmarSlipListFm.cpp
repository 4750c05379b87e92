/*
 * Builds the page that lists one shop's slips for one day, with a totals area below the grid and
 * buttons to add, edit, delete, look up and print slips. FShop and FDate choose the data: a change
 * of either reads the headers into FSlips, and ShowList then refills the grid, the card panel, the
 * totals and the button states. Grid rows hold pointers to the slips in FSlips, so the grid must
 * be refilled whenever slips leave the list. Edits run through an editor entry, are stored by the
 * slip data module, and flag the front page for a reload when they touch today. Screens that live
 * elsewhere are reached through the functions in SlipListHooks.
 */
#include "backoffice/slips/VesmarSlipListFm.h"

#include "backoffice/slips/VesmarSlipListPrintFm.h"
#include "cards/panel/VesmarFrameCardSystemIntf.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/WidthMap.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/settle/CounterHandOver.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/FormUtilitySlips.h"
#include "ui/forms/SlipNameOrder.h"
#include "ui/pages/PageToolButton.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

// Grid column the list was last sorted by, numbered as in CompareSlips. SortSlips writes it and
// DrawCell reads it to highlight the heading; being global, it keeps its value when
// GetFormSlipList has to build a new page.
int SlipListSortColumn = 0;

// One shared set of hooks, created on the first call, so it can be filled in at any point of
// program start without depending on the order of static initialisation. An empty hook disables
// its button through UpdateHookButtons.
TSlipListHooks& SlipListHooks() {
  static TSlipListHooks hooks;
  return hooks;
}

namespace {

// The trailing blank is part of the format and keeps right-aligned figures off the edge of their
// label.
QString SlipListMoney(Currency value) { return Format(QStringLiteral("%m "), {value}); }
// Number of visit kind columns in the grid; 0 without a list, which moves the time columns in
// CompareSlips up to 11 and 12.
int SlipListVisitKindCount() { return ShopVisitTypeList ? ShopVisitTypeList->Count() : 0; }

// The staff ID of the slip's entry for the visit kind of the column (0: none or no staff).
int SlipListVisitStaffID(const TVesmarSlip* slip, int visitIndex) {
  // visitIndex is a position in ShopVisitTypeList, not an ID. The position is turned into the
  // visit type's ID below, because a slip holds its entries by ID.
  if (!ShopVisitTypeList || visitIndex < 0 || visitIndex >= ShopVisitTypeList->Count()) return 0;
  const TVesmarSlipVisitType* vt = slip->VisitTypes()->FindByID(ShopVisitTypeList->GetItem(visitIndex)->ID());
  return vt && vt->Staff ? vt->Staff->ID() : 0;
}

// Start of the note stored in EditMemo before a slip is edited or deleted. The callers append the
// action, giving for example "伝票一覧(yyyy/mm/dd):編集" with the day of the list, which need not be the
// slip's own date.
QString SlipListDateNote(TDateTime date) {
  return QStringLiteral("伝票一覧(") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), date) + u')';
}

// Creates a right-aligned value label of the simple totals panel. The name is read as Latin-1, so
// it has to stay plain ASCII.
QLabel* SlipListFigure(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(84);
  return l;
}

}  // namespace

// Builds the widgets and wires their events only. The shop, the date and the slips come later in
// FormCreate, so nothing here may rely on FShop or on a filled list.
TFormSlipList::TFormSlipList(QWidget* parent)
    : TFormCustomChild(parent), FSlips(std::make_unique<TVesmarSlipList>(true)) {
  setObjectName(QStringLiteral("FormSlipList"));
  SetCaption(QStringLiteral("伝票一覧"));
  ButtonAddSlip = MakePageToolButton(ToolBar, "ButtonAddSlip", QStringLiteral("伝票の追加"), 1);
  ButtonEditSlip = MakePageToolButton(ToolBar, "ButtonEditSlip", QStringLiteral("伝票の編集"), 2);
  ButtonDeleteSlip = MakePageToolButton(ToolBar, "ButtonDeleteSlip", QStringLiteral("伝票の削除"), 3);
  ButtonContinuousEdit = MakePageToolButton(ToolBar, "ButtonContinuousEdit", QStringLiteral("連続編集"), 4);
  ButtonOpenByNumber = MakePageToolButton(ToolBar, "ButtonOpenByNumber", QStringLiteral("伝票Noで開く"), 5, 90);
  ButtonCustomerInfo = MakePageToolButton(ToolBar, "ButtonCustomerInfo", QStringLiteral("顧客情報"), 6);
  ButtonSendMail = MakePageToolButton(ToolBar, "ButtonSendMail", QStringLiteral("メール送信"), 7);
  ButtonPrint = MakePageToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷実行"), 8);
  ButtonPreview = MakePageToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"), 9);
  // Stays hidden; its handler is the same as that of the print button, and PrintList chooses
  // between preview and paper by the print parameter.
  ButtonPreview->setVisible(false);
  // Fixed hints for the buttons whose function is built in. The customer, mail and daily total
  // buttons get theirs in UpdateHookButtons, as the text depends on the hook.
  SetControlHint(ButtonAddSlip, QStringLiteral("この日の伝票を追加します"));
  SetControlHint(ButtonEditSlip, QStringLiteral("選択した伝票を編集します"));
  SetControlHint(ButtonDeleteSlip, QStringLiteral("選択した伝票を削除します"));
  SetControlHint(ButtonContinuousEdit, QStringLiteral("選択した伝票から順に編集します"));
  SetControlHint(ButtonOpenByNumber, QStringLiteral("伝票番号を指定して伝票を開きます"));
  SetControlHint(ButtonPrint, QStringLiteral("伝票の一覧を印刷します"));
  ButtonAddSlip->OnClick = [this](QObject*) { ButtonAddSlipClick(); };
  ButtonEditSlip->OnClick = [this](QObject*) { ButtonEditSlipClick(); };
  ButtonDeleteSlip->OnClick = [this](QObject*) { ButtonDeleteSlipClick(); };
  ButtonContinuousEdit->OnClick = [this](QObject*) { ButtonContinuousEditClick(); };
  ButtonOpenByNumber->OnClick = [this](QObject*) { ButtonOpenByNumberClick(); };
  ButtonCustomerInfo->OnClick = [this](QObject*) { ButtonCustomerInfoClick(); };
  ButtonSendMail->OnClick = [this](QObject*) {
    if (SlipListHooks().SendSummaryMail) SlipListHooks().SendSummaryMail(CurrentShop, FDate);
  };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonPreview->OnClick = [this](QObject*) { ButtonPrintClick(); };

  auto* top = new QHBoxLayout;
  PanelOffice = new QWidget(ClientArea);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(0, 0, 0, 0);
  office->addWidget(new QLabel(QStringLiteral("店舗"), PanelOffice));
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  office->addWidget(ComboShop);
  // Qt emits activated only for a choice by the user, so the selection that SetShop makes in the
  // combo box does not come back here.
  connect(ComboShop, &QComboBox::activated, this, [this](int index) {
    if (Environment && Environment->HasRole(akOffice))
      SetShop(static_cast<TShop*>(ItemObject(ComboShop, index)));
  });
  ButtonPrev = new TXvButton(ClientArea);
  ButtonPrev->setObjectName(QStringLiteral("ButtonPrev"));
  ButtonPrev->SetCaption(QStringLiteral("前の日"));
  ButtonNext = new TXvButton(ClientArea);
  ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
  ButtonNext->SetCaption(QStringLiteral("次の日"));
  // The Tag tells the two buttons apart in the shared handler below: 1 steps a day forward, any
  // other value a day back.
  ButtonNext->Tag = 1;
  for (TXvButton* b : {ButtonPrev, ButtonNext}) {
    b->setFixedSize(64, 28);
    b->OnClick = [this, b](QObject*) { SetDate(FDate + (b->Tag == 1 ? 1 : -1)); };
  }
  DBoxDate = new TDateTimePicker(ClientArea);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->OnChange = [this](QObject*) { SetDate(DBoxDate->Date()); };
  ButtonShopDailyTotal = new TXvButton(ClientArea);
  ButtonShopDailyTotal->setObjectName(QStringLiteral("ButtonShopDailyTotal"));
  ButtonShopDailyTotal->SetCaption(QStringLiteral("詳細"));
  ButtonShopDailyTotal->setFixedSize(64, 28);
  ButtonShopDailyTotal->OnClick = [this](QObject*) { ButtonShopDailyTotalClick(); };
  top->addWidget(PanelOffice);
  top->addWidget(ButtonPrev);
  top->addWidget(DBoxDate);
  top->addWidget(ButtonNext);
  top->addStretch(1);
  top->addWidget(ButtonShopDailyTotal);

  GridSlip = new TStringGrid(ClientArea);
  GridSlip->setObjectName(QStringLiteral("GridSlip"));
  GridSlip->viewport()->setMouseTracking(true);
  // Mouse events of the grid arrive at its viewport, not at the grid itself, so the filter has to
  // sit there for eventFilter to see clicks on headings and rows.
  GridSlip->viewport()->installEventFilter(this);
  GridSlip->OnDblClick = [this](QObject*) { ButtonEditSlipClick(); };
  GridSlip->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupSlip = new QMenu(this);
  popAddSlip = PopupSlip->addAction(QStringLiteral("伝票の追加"));
  popEditSlip = PopupSlip->addAction(QStringLiteral("伝票の編集"));
  popDeleteSlip = PopupSlip->addAction(QStringLiteral("伝票の削除"));
  PopupSlip->addSeparator();
  popCustomer = PopupSlip->addAction(QStringLiteral("顧客の情報"));
  connect(popAddSlip, &QAction::triggered, this, [this] { ButtonAddSlipClick(); });
  connect(popEditSlip, &QAction::triggered, this, [this] { ButtonEditSlipClick(); });
  connect(popDeleteSlip, &QAction::triggered, this, [this] { ButtonDeleteSlipClick(); });
  connect(popCustomer, &QAction::triggered, this, [this] { ButtonCustomerInfoClick(); });
  connect(GridSlip, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupSlip->popup(GridSlip->mapToGlobal(pos)); });

  GridTotal = new TStringGrid(ClientArea);
  GridTotal->setObjectName(QStringLiteral("GridTotal"));
  GridTotal->setMinimumHeight(112);
  PanelTotalEasy = new QWidget(ClientArea);
  PanelTotalEasy->setObjectName(QStringLiteral("PanelTotalEasy"));
  auto* easy = new QGridLayout(PanelTotalEasy);
  easy->setContentsMargins(0, 0, 0, 0);
  LabelCount = SlipListFigure(PanelTotalEasy, "LabelCount");
  LabelTechCount = SlipListFigure(PanelTotalEasy, "LabelTechCount");
  LabelTechSalesWithoutTax = SlipListFigure(PanelTotalEasy, "LabelTechSalesWithoutTax");
  LabelItemSalesWithoutTax = SlipListFigure(PanelTotalEasy, "LabelItemSalesWithoutTax");
  LabelTotalSalesWithoutTax = SlipListFigure(PanelTotalEasy, "LabelTotalSalesWithoutTax");
  LabelTax = SlipListFigure(PanelTotalEasy, "LabelTax");
  LabelTotalSalesWithTax = SlipListFigure(PanelTotalEasy, "LabelTotalSalesWithTax");
  LabelAvgTotal = SlipListFigure(PanelTotalEasy, "LabelAvgTotal");
  LabelAvgTech = SlipListFigure(PanelTotalEasy, "LabelAvgTech");
  // These two captions are members, unlike the others in the table below, because ShowTotals hides
  // or rewrites them according to the tax type.
  LabelTotalSalesWithoutTaxCaption = new QLabel(QStringLiteral("小計(税抜)"), PanelTotalEasy);
  LabelTaxCaption = new QLabel(QStringLiteral("消 費 税"), PanelTotalEasy);
  const std::pair<QLabel*, QLabel*> cells[] = {
      {new QLabel(QStringLiteral("総 客 数"), PanelTotalEasy), LabelCount},
      {new QLabel(QStringLiteral("技術客数"), PanelTotalEasy), LabelTechCount},
      {new QLabel(QStringLiteral("技術売上"), PanelTotalEasy), LabelTechSalesWithoutTax},
      {new QLabel(QStringLiteral("店販売上"), PanelTotalEasy), LabelItemSalesWithoutTax},
      {LabelTotalSalesWithoutTaxCaption, LabelTotalSalesWithoutTax},
      {LabelTaxCaption, LabelTax},
      {new QLabel(QStringLiteral("総売上（税込）"), PanelTotalEasy), LabelTotalSalesWithTax},
      {new QLabel(QStringLiteral("総客単価"), PanelTotalEasy), LabelAvgTotal},
      {new QLabel(QStringLiteral("技術客単価"), PanelTotalEasy), LabelAvgTech}};
  int col = 0;
  // Each pair takes one grid column, caption in row 0 and figure in row 1; col advances only after
  // the figure is placed, so both land in the same column.
  for (const auto& [caption, figure] : cells) {
    caption->setAlignment(Qt::AlignCenter);
    easy->addWidget(caption, 0, col);
    easy->addWidget(figure, 1, col++);
  }
  LabelTaxInfo = new QLabel(ClientArea);
  LabelTaxInfo->setObjectName(QStringLiteral("LabelTaxInfo"));
  LabelSalesInfo = new QLabel(ClientArea);
  LabelSalesInfo->setObjectName(QStringLiteral("LabelSalesInfo"));
  auto* info = new QHBoxLayout;
  info->addWidget(LabelTaxInfo);
  info->addStretch(1);
  info->addWidget(LabelSalesInfo);

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(4, 4, 4, 4);
  client->addLayout(top);
  client->addWidget(GridSlip, 1);
  client->addWidget(GridTotal);
  client->addWidget(PanelTotalEasy);
  client->addLayout(info);
}

// Defined here, where the list type is complete, as the deleter of the unique_ptr member needs.
TFormSlipList::~TFormSlipList() = default;

// Prepares the grid, picks the first shop and loads today. FShop must be settled before SetDate at
// the end, since that call reads the slips of FShop.
void TFormSlipList::FormCreate() {
  TFormCustomChild::FormCreate();
  SetupSlipGridHeader(GridSlip, false, 1);
  AttachSlipGridPainter(GridSlip);
  // DrawCell paints the heading of the sorted column itself and hands the other cells to the
  // shared slip grid painter.
  GridSlip->OnDrawCell = [this](QObject*, QPainter& canvas, int c, int r, const QRect& rect,
                                TGridDrawState state) { DrawCell(canvas, c, r, rect, state); };
  const bool office = Environment && Environment->HasRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->clear();
  // Shops that are not enabled are left out, so they cannot be chosen here.
  if (ShopList)
    for (TShop* shop : *ShopList)
      if (shop->GetEnabled()) AddItemObject(ComboShop, shop->GetCaption(), shop);
  ComboShop->setEnabled(office);
  // A front desk starts with its own shop. Otherwise the first shop in the combo box is taken, and
  // with an empty box FShop is left as it was, so LoadSlips may find no shop and show an empty
  // list.
  if (Environment && Environment->HasRole(akFront) && CurrentShop) {
    FShop = CurrentShop;
    SelectItemObject(ComboShop, CurrentShop, false);
  } else if (ComboShop->count() > 0) {
    ComboShop->setCurrentIndex(0);
    FShop = static_cast<TShop*>(ItemObject(ComboShop, 0));
  }
  UpdateHookButtons();
  SetDate(Date());
}

// Matches the buttons to the hooks installed at this moment. RefreshPage calls it again, so a hook
// set after the page was built takes effect on the next refresh.
void TFormSlipList::UpdateHookButtons() {
  ApplyHookState(ButtonCustomerInfo, bool(SlipListHooks().EditCustomer),
                 QStringLiteral("選択した伝票の顧客の情報を表示します"), QStringLiteral("顧客情報の画面"));
  popCustomer->setEnabled(bool(SlipListHooks().EditCustomer));
  ApplyHookState(ButtonSendMail, bool(SlipListHooks().SendSummaryMail),
                 QStringLiteral("この日の集計をメールで送信します"), QStringLiteral("集計メールの送信"));
  // The role decides which of two reports the daily total button stands for.
  // ButtonShopDailyTotalClick makes the same choice, and the two must agree or the button would be
  // enabled for a hook it does not call.
  const bool partner = Environment && Environment->HasRole(akGVX);
  ApplyHookState(ButtonShopDailyTotal,
                 bool(partner ? SlipListHooks().ShowDailyReportForGVX : SlipListHooks().ShowShopDailyTotal),
                 QStringLiteral("この日の詳細な集計を表示します"),
                 partner ? QStringLiteral("日報の画面") : QStringLiteral("日計表の画面"));
}

// A callback set on the page takes precedence over the program-wide entry; Viewer works the same
// way for display without editing.
TSlipEditorEntry* TFormSlipList::Editor() const { return OnGetSlipEditor ? OnGetSlipEditor() : SlipEditorEntry(); }
TSlipEditorEntry* TFormSlipList::Viewer() const { return OnGetSlipViewer ? OnGetSlipViewer() : SlipViewerEntry(); }

// Changes need the front role and the current shop on display. With another shop selected the page
// is for viewing only, and ButtonEditSlipClick opens the viewer instead of the editor.
bool TFormSlipList::CanEditSlips() const {
  return Environment && Environment->HasRole(akFront) && FShop && CurrentShop &&
         FShop->ID() == CurrentShop->ID();
}

// Drops the time of day first, because the handlers compare FDate directly with the floor of a
// slip's date. It reloads even when the day is unchanged, which RefreshPage relies on.
void TFormSlipList::SetDate(TDateTime date) {
  FDate = std::floor(date);
  DBoxDate->SetDate(FDate);
  LoadSlips();
  ShowList();
}

// Null stands for CurrentShop. IDs are compared, with -1 for no shop, so choosing the shop already
// on display does not read the slips again; the button states are renewed in either case.
void TFormSlipList::SetShop(TShop* shop) {
  TShop* next = shop ? shop : CurrentShop;
  if ((next ? next->ID() : -1) != (FShop ? FShop->ID() : -1)) {
    FShop = next;
    if (FShop) SelectItemObject(ComboShop, FShop, false);
    LoadSlips();
    ShowList();
  }
  UpdateToolBar();
}

// Both fields are set together, since GridSlipSelect works only with both; passing null turns the
// card display off.
void TFormSlipList::SetCardSystem(IFrameCardSystem* cardSystem) {
  FCardSystem = cardSystem;
  FCardPanel = cardSystem ? cardSystem->PanelWidget() : nullptr;
}

// Replaces the slips by the headers of the day, or leaves the list empty without a shop. The grid
// still refers to the old slips afterwards, so each caller follows up with ShowList.
void TFormSlipList::LoadSlips() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    FSlips->Clear();
    if (FShop)
      GetDModuleSlip()->GetSlipHeaderList(FShop->ID(), FSlips.get(), FDate, false, false, TSlipLoadParts());
  } catch (...) {
    // Override cursors form a stack in Qt, so each one set has to be taken off again, also when
    // loading fails; the exception then goes on to the caller.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TFormSlipList::FillGrid() {
  FillSlipGrid(FSlips.get(), GridSlip, false, 1);
  GridSlip->InvalidateGrid();
}

// The grid comes first, because GridSlipSelect finds the current slip through the object stored in
// the grid row.
void TFormSlipList::ShowList() {
  FillGrid();
  GridSlipSelect();
  ShowTotals();
  UpdateToolBar();
}

// Fills one of two totals areas: the grid by way of SumSlipList, or with TotalType 1 the simple
// panel summed here. Both work on the loaded slips, so an edited slip shows in the totals without
// another read.
void TFormSlipList::ShowTotals() {
  uint8_t taxType = 0;
  double rate = 0;
  const int shop = FShop ? FShop->ID() : 0;
  // Shop and date are each passed twice, as a range of one shop and one day. The tax type found
  // here is 0 for none, 1 for tax added on top and 2 for tax included.
  GetTaxTypeOfPeriod(*GetDModuleSlip(), shop, shop, FDate, FDate, 0, taxType, rate);
  const QString taxName = GetTaxTypeName(taxType, 0);
  const bool easy = Environment && Environment->SlipList.TotalType == 1;
  PanelTotalEasy->setVisible(easy);
  GridTotal->setVisible(!easy);
  if (!easy) {
    TShopResult result;
    result.TaxType = taxType;
    result.TaxRate = rate;
    SumSlipList(result, FSlips.get());
    FillSlipTotalsGrid(result, GridTotal);
  } else {
    const int count = FSlips->Count();
    int techCount = 0;
    Currency tech, item, sales, net, tax, total;
    for (TVesmarSlip* slip : *FSlips) {
      // A slip counts once as a technique customer however many techniques it holds; this count is
      // the divisor of the technique average.
      if (slip->HasTechs()) ++techCount;
      tech += slip->GetSales(4);
      item += slip->GetSales(5);
      sales += slip->GetSales(1);
      // 小計(税抜): each slip without the tax it was entered with (a day of 外税 slips may
      // hold one entered with tax included).
      net += slip->GetSalesWithoutTax(1);
      tax += slip->GetSales(2);
      total += slip->GetSales(3);
    }
    LabelCount->setText(QString::number(count) + QStringLiteral(" 人 "));
    LabelTechCount->setText(QString::number(techCount) + QStringLiteral(" 人 "));
    LabelTechSalesWithoutTax->setText(SlipListMoney(tech));
    LabelItemSalesWithoutTax->setText(SlipListMoney(item));
    LabelTotalSalesWithTax->setText(SlipListMoney(total));
    // Averages divide the GetSales(1) sum by all slips and the technique sum by slips with
    // techniques. Two slips with sales of 9000, one of them with 6000 of techniques, give 4500 and
    // 6000. Without a divisor " - " is shown, which also avoids dividing by zero.
    LabelAvgTotal->setText(count > 0 ? SlipListMoney(RoundCurrencyToYen(sales / count))
                                     : QStringLiteral(" - "));
    LabelAvgTech->setText(techCount > 0 ? SlipListMoney(RoundCurrencyToYen(tech / techCount))
                                        : QStringLiteral(" - "));
    // With included tax the caption goes but its value label stays, as it then carries the words
    // "内税表示". Without tax the tax caption and figure are hidden and the subtotal label says so.
    LabelTotalSalesWithoutTaxCaption->setVisible(taxType != 2);
    LabelTaxCaption->setVisible(taxType != 0);
    LabelTax->setVisible(taxType != 0);
    if (taxType == 1) {
      LabelTotalSalesWithoutTax->setText(SlipListMoney(net));
      LabelTaxCaption->setText(QStringLiteral("消 費 税"));
      LabelTax->setText(SlipListMoney(tax));
    } else if (taxType == 2) {
      LabelTotalSalesWithoutTax->setText(QStringLiteral("内税表示"));
      LabelTaxCaption->setText(QStringLiteral("（消費税額）"));
      LabelTax->setText(QStringLiteral("（") + SlipListMoney(tax) + QStringLiteral("）"));
    } else {
      LabelTotalSalesWithoutTax->setText(QStringLiteral("消費税なし"));
    }
  }
  // The rate is a fraction, so 0.1 is shown as 10% and 0.085 as 8.5%.
  LabelTaxInfo->setText(QStringLiteral("（消費税：") + taxName + u' ' +
                        FormatFloat(QStringLiteral("0.##"), rate * 100) + QStringLiteral("%）"));
  LabelSalesInfo->setText(QStringLiteral("※技術売上・店販売上は") + taxName +
                          QStringLiteral("で表示されています  "));
}

void TFormSlipList::UpdateToolBar() {
  TFormCustomChild::UpdateToolBar();
  // The edit button and its menu item are not switched here, because without the right to edit
  // they still open the slip in the viewer.
  const bool edit = CanEditSlips();
  for (TXvButton* b : {ButtonAddSlip, ButtonDeleteSlip, ButtonContinuousEdit}) b->setEnabled(edit);
  popAddSlip->setEnabled(edit);
  popDeleteSlip->setEnabled(edit);
}

// Returns null for the heading row 0, for a row outside the grid and for a row without a slip, so
// callers have to test the result. The pointer belongs to FSlips and is good only until the slip
// leaves the list.
TVesmarSlip* TFormSlipList::RowSlip(int row) const {
  return row >= 1 && row < GridSlip->RowCount() ? static_cast<TVesmarSlip*>(GridSlip->Objects(0, row))
                                                : nullptr;
}

TVesmarSlip* TFormSlipList::CurrentSlip() const { return RowSlip(GridSlip->Row()); }

// Both dates lose their time of day, so a slip entered today at 15:30 still counts as today. Only
// then is the front page told to reload.
void TFormSlipList::NoteTodayChange(const TVesmarSlip* slip) const {
  if (slip && std::floor(slip->Date) == std::floor(Date())) FrontNeedsReload = true;
}

// Passes the present back page on, so returning from the editor does not change where this page
// leads back to.
void TFormSlipList::ShowAgain() {
  if (isVisible()) ShowPage(this, BackPage());
}

// Edits and saves a slip whose parts have all been loaded, and returns true only when the editor
// was confirmed and the store gave no negative result. The notice is shown before that result is
// tested, so a message of the store also appears when saving failed.
bool TFormSlipList::EditLoadedSlip(TVesmarSlip* slip, const QString& note) {
  slip->EditMemo = note;
  InstallCounterHandOver();
  if (!Editor()->EditSlip(slip)) return false;
  const int saved = GetDModuleSlip()->SaveSlip(slip, false);
  ShowStoreNotice(GetDModuleSlip()->Notice);
  if (saved < 0) return false;
  NoteTodayChange(slip);
  return true;
}

// The new slip belongs to this method until it is saved. Only a slip that still has the listed day
// goes into FSlips, which then takes it over through release(); in other cases it is freed on
// return.
void TFormSlipList::ButtonAddSlipClick() {
  if (!CanEditSlips()) return;
  auto slip = TVesmarSlip::New();
  slip->SetDate(FDate);
  slip->SetStatus(2);
  slip->EditMemo = SlipListDateNote(FDate) + QStringLiteral(":新規");
  InstallCounterHandOver();
  if (Editor()->EditSlip(slip.get())) {
    const int saved = GetDModuleSlip()->SaveSlip(slip.get(), false);
    ShowStoreNotice(GetDModuleSlip()->Notice);
    if (saved > 0) {
      NoteTodayChange(slip.get());
      if (std::floor(slip->Date) == FDate) FSlips->AddItem(slip.release(), false);
      ShowList();
    }
  } else if (Environment && Environment->DataShared && SharedLockFile && slip->Customer()) {
    // The editor was cancelled. With shared data, the lock on the ID of a customer newly made
    // there is released, so that it does not stay reserved for a slip that was never saved.
    SharedLockFile->UnlockNewCustomer(slip->Customer()->ID());
  }
  ShowAgain();
}

// Also runs on a double click. The list holds headers only, so the slip is first completed in
// place with all its parts, using the shop of the slip or, when it has none, the shop on display.
void TFormSlipList::ButtonEditSlipClick() {
  TVesmarSlip* slip = CurrentSlip();
  if (!slip) return;
  const int shop = slip->Shop ? slip->Shop->ID() : (FShop ? FShop->ID() : 0);
  if (!GetDModuleSlip()->LoadSlip(shop, slip->ID(), slip, false, AllSlipLoadParts)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。一覧を更新してからもう一度お試しください。"));
    return;
  }
  if (!CanEditSlips()) {
    Viewer()->ShowSlip(slip);
    ShowAgain();
    return;
  }
  if (EditLoadedSlip(slip, SlipListDateNote(FDate) + QStringLiteral(":編集"))) {
    if (std::floor(slip->Date) != FDate) {
      // Deleting shifts the rows, so the whole page is refilled and the slip pointer must not be
      // used after this line.
      FSlips->Delete(FSlips->IndexOf(slip));  // moved to another day
      ShowList();
    } else {
      // The slip stays on this day, so rewriting its row and the totals is enough, and the order
      // and the selection of the grid are kept.
      SetSlipGridRow(GridSlip, GridSlip->Row(), slip, false, 1);
      ShowTotals();
    }
  }
  ShowAgain();
}

// Asks first, and keeps the slip in the list when the store refuses the deletion. The note has to
// be set before DeleteSlip, which receives it with the slip.
void TFormSlipList::ButtonDeleteSlipClick() {
  TVesmarSlip* slip = CurrentSlip();
  if (!slip || !CanEditSlips()) return;
  if (Dialogs().MessageDlg(
          slip->GetCaption() + QStringLiteral("\r\n\r\nこの伝票を削除します。よろしいですか？"),
          TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  slip->EditMemo = SlipListDateNote(FDate) + QStringLiteral(":削除");
  if (!GetDModuleSlip()->DeleteSlip(slip, false, false)) return;
  ShowStoreNotice(GetDModuleSlip()->Notice);
  // Must come before the slip is taken out of the list, as it still reads the slip's date.
  NoteTodayChange(slip);
  FSlips->Delete(FSlips->IndexOf(slip));
  ShowList();
}

// Hands the whole list to the editor, starting at the selected slip. The slips follow the order of
// FSlips, so a sort by heading also sets the order of editing.
void TFormSlipList::ButtonContinuousEditClick() {
  TVesmarSlip* slip = CurrentSlip();
  if (!slip || !CanEditSlips()) return;
  FSlips->SetCurrent(slip);
  InstallCounterHandOver();
  Editor()->EditSlipList(FSlips.get());
  if (FDate == std::floor(Date())) FrontNeedsReload = true;  // the editor may have saved any of them
  ShowList();
}

void TFormSlipList::ButtonOpenByNumberClick() {
  QString text = QStringLiteral("0");
  if (!Dialogs().InputQuery(QStringLiteral("伝票Noで開く"),
                            QStringLiteral("編集したい伝票番号を指定してください"), text))
    return;
  bool ok = false;
  // Full-width digits are converted first, so "１２３" is read as 123. The preset "0" is below 1 and
  // is rejected when confirmed unchanged.
  const int number = ToHalfWidth(text).trimmed().toInt(&ok);
  if (!ok || number < 1) {
    ShowMessage(QStringLiteral("正しい番号を指定してください"));
    return;
  }
  // The slip is loaded into an object of its own, not the one in the list, and may be of any day.
  // That is why a saved slip of the listed day needs the list read again below, where
  // ButtonEditSlipClick can rewrite one row.
  auto slip = TVesmarSlip::New();
  if (!FShop || !GetDModuleSlip()->LoadSlip(FShop->ID(), number, slip.get(), false, AllSlipLoadParts)) {
    ShowMessage(QStringLiteral("指定した伝票は見つかりませんでした"));
    return;
  }
  if (!CanEditSlips()) {
    Viewer()->ShowSlip(slip.get());
    ShowAgain();
    return;
  }
  if (EditLoadedSlip(slip.get(), SlipListDateNote(FDate) + QStringLiteral(":編集(No)")) &&
      std::floor(slip->Date) == FDate) {
    LoadSlips();
    ShowList();
  }
  ShowAgain();
}

// Does nothing without a hook, without a customer or for a shop customer. The record is loaded
// fresh into a separate object, so the customer held by the slip is untouched by the editing, and
// it is saved only when the hook returns true.
void TFormSlipList::ButtonCustomerInfoClick() {
  TVesmarSlip* slip = CurrentSlip();
  if (!slip || !SlipListHooks().EditCustomer || !slip->Customer() || slip->Customer()->IsShopCustomer())
    return;
  auto customer = TCustomer::New();
  const TCustomer* copy = slip->Customer();
  if (!GetDModuleCustomer()->LoadCustomer(copy->Shop ? copy->Shop->ID() : 0, copy->ID(), customer.get())) {
    ShowError(QStringLiteral("顧客の情報を読み込めませんでした。"));
    return;
  }
  if (SlipListHooks().EditCustomer(customer.get())) GetDModuleCustomer()->SaveCustomer(customer.get(), false);
}

void TFormSlipList::ButtonShopDailyTotalClick() {
  const bool partner = Environment && Environment->HasRole(akGVX);
  const auto& open = partner ? SlipListHooks().ShowDailyReportForGVX : SlipListHooks().ShowShopDailyTotal;
  if (open) open(FDate, this);
}

void TFormSlipList::ButtonPrintClick() {
  ExecuteAnalyzePrint(1, Title(), [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintList(sender, param);
  });
}

// Prints FSlips as it stands, so the paper follows the order last sorted on screen. Without a
// parameter it prints directly.
void TFormSlipList::PrintList(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  TFormSlipListPrint* form = GetFormSlipListPrint();
  form->SetTitle(QStringLiteral("伝票一覧（") +
                 FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), FDate) + u' ' +
                 (FShop ? FShop->GetCaption() : QString()));
  form->SetSlipList(FSlips.get());
  if (param && param->Preview)
    form->Preview();
  else
    form->Print();
}

// Shows the current slip on the card panel; it does nothing when no slip is selected or the card
// system is absent or switched off.
void TFormSlipList::GridSlipSelect() {
  TVesmarSlip* slip = CurrentSlip();
  if (!slip || !FCardPanel || !FCardSystem || !Environment || !Environment->CardSystem.Enabled) return;
  try {
    // A slip that has only its summary is completed first when a visit type for points is set, so
    // that the panel receives its visit types as well.
    if (slip->SummaryLoaded && !Environment->CardSystem.VisitTypeForPoint.isEmpty())
      GetDModuleSlip()->LoadSlip(slip->Shop ? slip->Shop->ID() : 0, slip->ID(), slip, false,
                                 AllSlipLoadParts);
    FCardSystem->SetSlip(slip);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TFormSlipList.GridSlipSelect] カードデータの表示エラー ") +
                    QString::fromUtf8(e.what()));
  }
}

// Compares two slips by grid column for SortSlips. Columns 5 to 9 use the sales kinds 4, 5, 1, 2
// and 3, the same numbers ShowTotals sums. From 11 on the columns depend on the number of visit
// kinds: with three of them, 11 to 13 are staff, 14 is the time in and 15 the time out. A missing
// customer or shop counts as ID 0.
int TFormSlipList::CompareSlips(const TVesmarSlip* a, const TVesmarSlip* b, int column) {
  auto shopOf = [](const TVesmarSlip* s) {
    return s->Customer() && s->Customer()->Shop ? s->Customer()->Shop->ID() : 0;
  };
  auto idOf = [](const TVesmarSlip* s) { return s->Customer() ? s->Customer()->ID() : 0; };
  switch (column) {
    // All slips count as equal here, so this column has no order of its own.
    case 0:
      return 0;
    case 1:
      return SlipListOrder(a->ID(), b->ID());
    case 2:
      return SlipListOrder(shopOf(a), shopOf(b));
    case 3:
      return SlipListOrder(idOf(a), idOf(b));
    case 4:
      return CompareSlipNameText(a->GetCustomerName(), b->GetCustomerName());
    case 5:
      return SlipListYenOrder(a, b, 4);
    case 6:
      return SlipListYenOrder(a, b, 5);
    case 7:
      return SlipListYenOrder(a, b, 1);
    case 8:
      return SlipListYenOrder(a, b, 2);
    case 9:
      return SlipListYenOrder(a, b, 3);
    case 10:
      return CompareSlipNameText(a->GetPayMethodText(), b->GetPayMethodText());
    default:
      break;
  }
  const int n = SlipListVisitKindCount();
  const int visit = column - 11;
  // The arguments are swapped to get the descending order.
  if (visit >= 0 && visit < n)  // the higher staff ID first, no staff last
    return SlipListOrder(SlipListVisitStaffID(b, visit), SlipListVisitStaffID(a, visit));
  if (column == 11 + n) return SlipListOrder(SlipListTimeOfDay(a->InTime), SlipListTimeOfDay(b->InTime));
  if (column == 12 + n) return SlipListOrder(SlipListTimeOfDay(a->OutTime), SlipListTimeOfDay(b->OutTime));
  return 0;
}

// Reorders FSlips itself and refills the grid to match. The totals are left alone, as sums do not
// depend on the order. The column is stored first, so the repaint already highlights the new
// heading.
void TFormSlipList::SortSlips(int column) {
  SlipListSortColumn = column;
  FSlips->Sort([column](const TNumberedObject* a, const TNumberedObject* b) {
    return CompareSlips(static_cast<const TVesmarSlip*>(a), static_cast<const TVesmarSlip*>(b), column);
  });
  FillGrid();
}

void TFormSlipList::DrawCell(QPainter& canvas, int col, int row, const QRect& rect, unsigned state) {
  if (row == 0 && col == SlipListSortColumn) {
    canvas.fillRect(rect, QColor(Qt::darkBlue));
    canvas.setPen(Qt::white);
    canvas.drawText(rect, Qt::AlignCenter, GridSlip->Cells(col, row));
    return;
  }
  SlipGridDrawCell(GridSlip, canvas, col, row, rect, state);
}

// The hooks are checked again and the same day is read anew, which brings in slips changed
// elsewhere.
void TFormSlipList::RefreshPage() {
  UpdateHookButtons();
  SetDate(FDate);
  TFormCustomChild::RefreshPage();
}

// SlipListGridMouse decides whether a mouse event is a click on a heading, which sorts, or on a
// row, which selects. True means the event was used up and the grid does not see it.
bool TFormSlipList::eventFilter(QObject* watched, QEvent* event) {
  if (GridSlip && watched == GridSlip->viewport() &&
      SlipListGridMouse(GridSlip, event, [this](int row) { return RowSlip(row) != nullptr; },
                        [this](int column) { SortSlips(column); }, [this] { GridSlipSelect(); }))
    return true;
  return TFormCustomChild::eventFilter(watched, event);
}

// One page is kept for the program. QPointer turns null when the page is destroyed, so the next
// call builds a new one instead of returning a dangling pointer.
TFormSlipList* GetFormSlipList() {
  static QPointer<TFormSlipList> page;
  if (!page) page = CreateChildPage<TFormSlipList>();
  return page;
}

void OpenSlipList(TDateTime day, IFrameCardSystem* cardSystem, QWidget* backPage) {
  TFormSlipList* page = GetFormSlipList();
  // The card system has to be set before the date, because SetDate already selects a row and
  // passes its slip to the card panel.
  page->SetCardSystem(cardSystem);
  page->SetDate(day);
  ShowPage(page, backPage);
}
