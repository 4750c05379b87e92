/*
 * Shows orders in one grid and the mails sent for them in a second, with a modal viewer for a
 * single mail. Switching the mode or tab ends in LoadOrders, which refills the page's order list,
 * settles the tax display, and then fills the order grid, the totals and the mail grid in that
 * order. Grid rows hold raw pointers into that list, so the rows have to be rebuilt with it. The
 * order buttons act on the selected row, store through the goods data module, and then rewrite
 * that row or reload. Mail text and log travel in hidden grid columns and reach the viewer through
 * temporary files.
 */
#include "goods/orders/VesmarOrderListFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "database/goods/VesmarOrders.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/PageToolButton.h"
#include "ui/printing/VesmarPrinter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Grid cells get grouped digits without a currency sign, so 1234567 reads 1,234,567; the totals
// labels use the money format below instead.
QString OrderListYen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }
QString OrderListMoney(Currency value) { return Format(QStringLiteral("%m"), {value}); }
// The minute is written nn because mm already stands for the month in this format.
QString OrderListTime(TDateTime value) { return FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), value); }

// A browser that shows what it is given and fetches nothing: no file, no address outside.
class TOrderMailBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  // Requests for extra resources, such as images, come through here. The mail text is handed over
  // with setHtml and does not depend on this method.
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// The text of the temporary folder's files of the viewer.
QString OrderListTempFolder() {
  // The system's temporary folder steps in when there is no environment yet or its folder is
  // blank, so the caller gets a usable path either way.
  return Environment && !Environment->TempDir.isEmpty() ? Environment->TempDir : QDir::tempPath();
}

}  // namespace

// ---------------------------------------------------------------- the mail viewer

TMailViewer::TMailViewer(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MailViewer"));
  setWindowTitle(QStringLiteral("メール内容"));
  SetHeaderText(QStringLiteral("送信したメールの内容を表示します"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  PageMail = new QTabWidget(body);
  PageMail->setObjectName(QStringLiteral("PageMail"));
  SheetMail = new QWidget;
  SheetMail->setObjectName(QStringLiteral("SheetMail"));
  auto* mailLayout = new QVBoxLayout(SheetMail);
  WBBody = new TOrderMailBrowser(SheetMail);
  WBBody->setObjectName(QStringLiteral("WBBody"));
  // With both link settings off, a click on a link in a mail neither navigates the browser nor
  // starts an outside program.
  WBBody->setOpenLinks(false);
  WBBody->setOpenExternalLinks(false);
  mailLayout->addWidget(WBBody);
  SheetLog = new QWidget;
  SheetLog->setObjectName(QStringLiteral("SheetLog"));
  auto* logLayout = new QVBoxLayout(SheetLog);
  MemoLog = new QPlainTextEdit(SheetLog);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);
  logLayout->addWidget(MemoLog);
  PageMail->addTab(SheetMail, QStringLiteral("　メール内容　"));
  PageMail->addTab(SheetLog, QStringLiteral("　メール送信詳細ログ　"));
  layout->addWidget(PageMail, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  ButtonPrint = new TXvButton(body);
  ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
  ButtonPrint->SetCaption(QStringLiteral("印刷"));
  ButtonPrint->setFixedSize(83, 25);
  row->addWidget(ButtonPrint);
  layout->addLayout(row);
  SetBodyWidget(body);
  // The viewer only displays, so the one button left from the base dialog is OK, relabelled as a
  // close button.
  ButtonCancel->hide();
  ButtonOK->SetCaption(QStringLiteral("閉じる"));
  resize(720, 560);
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  // The print question is a replaceable function. The default opens the Qt dialog with the viewer
  // as its parent, and the function has to return true for printing to go on.
  AskPrintDialog = [this](QPrinter& printer) { return AskQtPrintDialog(printer, this); };
}

// Both files are read in full before the dialog opens, so the shown text does not depend on them
// afterwards. The caller still has to keep them in place until the reading is done.
void TMailViewer::Execute(const QString& bodyFile, const QString& logFile) {
  BodyFile = bodyFile;
  LogFile = logFile;
  // Tab visibility is set by index, so the index is looked up from the sheet instead of being
  // assumed.
  const int logIndex = PageMail->indexOf(SheetLog);
  QFile log(logFile);
  // What counts is that the log file can be opened, not that it has text: an empty log file still
  // gives a visible, blank log tab.
  if (!logFile.isEmpty() && log.exists() && log.open(QIODevice::ReadOnly)) {
    MemoLog->setPlainText(QString::fromUtf8(log.readAll()));
    PageMail->setTabVisible(logIndex, true);
  } else {
    // The dialog can be reused, so the log of the mail shown before has to be cleared as well as
    // hidden.
    MemoLog->clear();
    PageMail->setTabVisible(logIndex, false);
  }
  QFile body(bodyFile);
  // A body file that cannot be opened gives a blank page, which also removes the mail shown
  // before.
  WBBody->setHtml(body.open(QIODevice::ReadOnly) ? QString::fromUtf8(body.readAll()) : QString());
  // A reused dialog may still stand on the log tab, or on one that has just been hidden, so the
  // mail tab is brought to the front each time.
  PageMail->setCurrentWidget(SheetMail);
  ShowModal();
}

void TMailViewer::ButtonPrintClick() {
  ButtonPrint->setEnabled(false);
  // The destructor enables the button again on each way out: a refused dialog, the early return
  // after printing the mail, the end of the log print, or an exception.
  struct TEnable {
    TXvButton* B;
    ~TEnable() { B->setEnabled(true); }
  } enable{ButtonPrint};
  QPrinter& printer = VesmarPrinterDevice();
  // A missing print function counts as a refusal. The dialog works directly on the printer object
  // that the job below uses, so the choices made there apply to it.
  if (!AskPrintDialog || !AskPrintDialog(printer)) return;
  if (PageMail->currentWidget() == SheetMail) {
    // The sheet in front decides what is printed. The mail goes through the document's own page
    // layout and can run over several pages, unlike the log below.
    WBBody->document()->print(&printer);
    return;
  }
  std::unique_ptr<QPainter> job = BeginPrinterJob(&printer, QStringLiteral("メール詳細ログ"));
  // One page: the whole log word-wrapped into the drawing area; what does not fit is cut.
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  // Only the size of the paint area is used; the text starts at the painter's origin. Adding the
  // area's left and top offsets would shift the text by the margins again.
  job->drawText(QRect(0, 0, area.width(), area.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                MemoLog->toPlainText());
  EndPrinterJob(job, &printer);
}

TMailViewer* GetMailViewer() {
  // QPointer turns null by itself when the dialog is destroyed, so a later call never meets a
  // dangling pointer here.
  static QPointer<TMailViewer> dialog;
  return GoodsDialog(dialog);
}

// ---------------------------------------------------------------- the page

TFormOrderList::TFormOrderList(QWidget* parent) : TFormCustomChild(parent), FOrders(std::make_unique<TOrderList>()) {
  // The constructor builds the controls and empty grids but loads no orders. The first load comes
  // with RefreshPage.
  setObjectName(QStringLiteral("FormOrderList"));
  SetCaption(QStringLiteral("注文書一覧"));
  ButtonAddOrder = MakePageToolButton(ToolBar, "ButtonAddOrder", QStringLiteral("注文書作成"), 1);
  ButtonEditOrder = MakePageToolButton(ToolBar, "ButtonEditOrder", QStringLiteral("注文書修正"), 2);
  ButtonDelOrder = MakePageToolButton(ToolBar, "ButtonDelOrder", QStringLiteral("注文書削除"), 3);
  ButtonOrderToStock = MakePageToolButton(ToolBar, "ButtonOrderToStock", QStringLiteral("注文の入庫"), 4);
  ButtonCancelStock = MakePageToolButton(ToolBar, "ButtonCancelStock", QStringLiteral("入庫の取消"), 5);
  ButtonExport = MakePageToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"), 6);
  ButtonViewMail = MakePageToolButton(ToolBar, "ButtonViewMail", QStringLiteral("メール内容"), 7);
  SetControlHint(ButtonAddOrder, QStringLiteral("新しい注文書を作成します"));
  SetControlHint(ButtonEditOrder, QStringLiteral("選択した注文書を修正します"));
  SetControlHint(ButtonDelOrder, QStringLiteral("選択した注文書を削除します"));
  SetControlHint(ButtonOrderToStock, QStringLiteral("注文書の商品を在庫に入庫します"));
  SetControlHint(ButtonCancelStock, QStringLiteral("注文書の商品の入庫を取り消します"));
  SetControlHint(ButtonExport, QStringLiteral("注文書の一覧をCSVファイルに出力します"));
  SetControlHint(ButtonViewMail, QStringLiteral("送信したメールの内容を表示します"));
  ButtonAddOrder->OnClick = [this](QObject*) { ButtonAddOrderClick(); };
  ButtonEditOrder->OnClick = [this](QObject*) { ButtonEditOrderClick(); };
  ButtonDelOrder->OnClick = [this](QObject*) { ButtonDelOrderClick(); };
  ButtonOrderToStock->OnClick = [this](QObject*) { ButtonOrderToStockClick(); };
  ButtonCancelStock->OnClick = [this](QObject*) { ButtonCancelStockClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };
  ButtonViewMail->OnClick = [this](QObject*) { ButtonViewMailClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  RadioMonth = new QRadioButton(QStringLiteral("月別一覧"), ClientArea);
  RadioMonth->setObjectName(QStringLiteral("RadioMonth"));
  RadioSupplier = new QRadioButton(QStringLiteral("仕入先別一覧"), ClientArea);
  RadioSupplier->setObjectName(QStringLiteral("RadioSupplier"));
  // This is set before the signals are connected, and the connection further down listens to
  // clicks, so no load starts here.
  RadioMonth->setChecked(true);
  ComboYear = new QComboBox(ClientArea);
  ComboYear->setObjectName(QStringLiteral("ComboYear"));
  ComboYear->setMinimumWidth(90);
  top->addWidget(RadioMonth);
  top->addWidget(RadioSupplier);
  top->addSpacing(16);
  top->addWidget(ComboYear);
  top->addStretch();
  layout->addLayout(top);
  TabsMain = MakeGoodsTabBar(ClientArea, "TabsMain");
  layout->addWidget(TabsMain);
  PageOrder = new QTabWidget(ClientArea);
  PageOrder->setObjectName(QStringLiteral("PageOrder"));
  SheetOrderList = new QWidget;
  SheetOrderList->setObjectName(QStringLiteral("SheetOrderList"));
  auto* orderLayout = new QVBoxLayout(SheetOrderList);
  orderLayout->setContentsMargins(0, 0, 0, 0);
  GridOrder = new TStringGrid(SheetOrderList);
  GridOrder->setObjectName(QStringLiteral("GridOrder"));
  orderLayout->addWidget(GridOrder);
  SheetMailList = new QWidget;
  SheetMailList->setObjectName(QStringLiteral("SheetMailList"));
  auto* mailLayout = new QVBoxLayout(SheetMailList);
  mailLayout->setContentsMargins(0, 0, 0, 0);
  GridMailList = new TStringGrid(SheetMailList);
  GridMailList->setObjectName(QStringLiteral("GridMailList"));
  mailLayout->addWidget(GridMailList);
  PageOrder->addTab(SheetOrderList, QStringLiteral(" 注文書一覧 "));
  PageOrder->addTab(SheetMailList, QStringLiteral("　メール送信履歴　"));
  layout->addWidget(PageOrder, 1);

  auto* totals = new QGridLayout;
  auto caption = [this](const QString& text, const char* name) {
    auto* l = new QLabel(text, ClientArea);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the header colour set in
    // the palette would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, ToQColor(clGridHeader));
    l->setPalette(p);
    l->setMinimumWidth(110);
    return l;
  };
  auto figure = [this](const char* name) {
    auto* l = new QLabel(ClientArea);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    return l;
  };
  // The three captions are kept as members because UpdateTotals rewrites them for the tax display.
  // The caption of the count stays fixed and is not kept.
  LabelCaptionWithoutTax = caption(QStringLiteral("小計(税抜)"), "LabelCaptionWithoutTax");
  LabelCaptionTax = caption(QStringLiteral("消費税"), "LabelCaptionTax");
  LabelCaptionWithTax = caption(QStringLiteral("合計(税込)"), "LabelCaptionWithTax");
  LabelCount = figure("LabelCount");
  LabelTotalOrderWithoutTax = figure("LabelTotalOrderWithoutTax");
  LabelOrderTax = figure("LabelOrderTax");
  LabelTotalOrderWithTax = figure("LabelTotalOrderWithTax");
  totals->addWidget(caption(QStringLiteral("総 件 数"), "LabelCountCaption"), 0, 0);
  totals->addWidget(LabelCaptionWithoutTax, 0, 1);
  totals->addWidget(LabelCaptionTax, 0, 2);
  totals->addWidget(LabelCaptionWithTax, 0, 3);
  totals->addWidget(LabelCount, 1, 0);
  totals->addWidget(LabelTotalOrderWithoutTax, 1, 1);
  totals->addWidget(LabelOrderTax, 1, 2);
  totals->addWidget(LabelTotalOrderWithTax, 1, 3);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(totals);
  LabelMsg = new QLabel(ClientArea);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setStyleSheet(QStringLiteral("color: red;"));
  bottom->addWidget(LabelMsg);
  bottom->addStretch();
  layout->addLayout(bottom);

  for (TStringGrid* grid : {GridOrder, GridMailList}) {
    // The cells are painted entirely by the OnDrawCell handlers below, so the grid's own drawing
    // is switched off.
    grid->SetDefaultDrawing(false);
    grid->SetDefaultRowHeight(18);
    // The options are added to those already set, so the grid's defaults stay in force.
    grid->SetOptions(grid->Options() | goRowSelect | goColSizing);
    FormUtility()->AttachHandCursor(grid);
  }
  GridOrder->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    DrawOrderCell(p, c, r, rect);
  };
  GridMailList->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    DrawMailCell(p, c, r, rect);
  };
  for (TStringGrid* grid : {GridOrder, GridMailList})
    grid->OnMouseDown = [this, grid](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      int c = -1, r = -1;
      // A click on the heading, row 0, or outside the cells leaves the selection where it was.
      if (grid->MouseToCell(x, y, c, r) && r >= 1) grid->SetRow(r);
      // The highlight covers a whole row, so the full grid is repainted to clear the old row as
      // well as draw the new one.
      grid->InvalidateGrid();
      UpdateViewMailButton();
    };
  GridOrder->OnDblClick = [this](QObject*) { ButtonEditOrderClick(); };
  GridMailList->OnDblClick = [this](QObject*) { ButtonViewMailClick(); };
  // The clicked signal comes from the user only. SetListMode calls setChecked itself, and with the
  // toggled signal that would lead back into SetListMode.
  connect(RadioMonth, &QRadioButton::clicked, this, [this] { SetListMode(0); });
  connect(RadioSupplier, &QRadioButton::clicked, this, [this] { SetListMode(1); });
  connect(TabsMain, &QTabBar::currentChanged, this, [this] {
    // Adding and removing tabs also changes the current tab. While SetListMode rebuilds the bar
    // the flag holds these signals back, otherwise one rebuild would load orders several times
    // from half-filled tabs.
    if (!FFilling) LoadOrders();
  });
  connect(PageOrder, &QTabWidget::currentChanged, this, [this] { UpdateViewMailButton(); });
  SetupGrids();
}

// The destructor is defined here because the header only declares TOrderList, and unique_ptr needs
// the complete type to delete it.
TFormOrderList::~TFormOrderList() = default;

void TFormOrderList::RefreshPage() {
  TFormCustomChild::RefreshPage();
  // The years come first because SetListMode ends in LoadOrders, which reads the selected year. A
  // refresh therefore returns to the current year and, through mode 0, to the current month.
  FillYears();
  SetListMode(0);
}

// Offers each year from the first to the last order date and selects this year. With orders from
// 2021 to 2023 and today in 2024, the loop adds 2021, 2022 and 2023, the search finds nothing, and
// 2024 is appended as index 3.
void TFormOrderList::FillYears() {
  TDateTime first = 0, last = 0;
  GetDModuleItems()->GetOrderDateRange(first, last);
  int y0 = 0, m = 0, d = 0, y1 = 0;
  // Only the years are of interest; m and d are scratch variables that each call overwrites.
  DecodeDate(first, y0, m, d);
  DecodeDate(last, y1, m, d);
  int thisYear = 0;
  DecodeDate(::Date(), thisYear, m, d);
  ComboYear->clear();
  // The year is stored as item data as well as text, so it can be searched for and read back
  // without parsing the label.
  for (int y = y0; y <= y1; ++y) ComboYear->addItem(QString::number(y) + QStringLiteral("年"), y);
  int index = ComboYear->findData(thisYear);
  if (index < 0) {
    ComboYear->addItem(QString::number(thisYear) + QStringLiteral("年"), thisYear);
    index = ComboYear->count() - 1;
  }
  ComboYear->setCurrentIndex(index);
}

void TFormOrderList::SetListMode(int mode) {
  // A value other than 1 falls back to the month mode, so ListMode holds just 0 or 1.
  ListMode = mode == 1 ? 1 : 0;
  (ListMode == 0 ? RadioMonth : RadioSupplier)->setChecked(true);
  FFilling = true;
  while (TabsMain->count() > 0) TabsMain->removeTab(0);
  if (ListMode == 0) {
    TStringList months;
    FillMonthNames(&months);
    for (int i = 0; i < months.Count(); ++i) {
      const int tab = TabsMain->addTab(months[i]);
      // The tab carries its month number from 1, while tab positions count from 0: the tab at
      // position 2 holds 3.
      TabsMain->setTabData(tab, i + 1);
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(::Date(), y, m, d);
    // In March m is 3, which selects position 2, the tab whose data is 3.
    TabsMain->setCurrentIndex(m - 1);
  } else if (SupplierList) {
    for (TSupplier* s : *SupplierList)
      if (s->GetEnabled()) {
        const int tab = TabsMain->addTab(s->GetCaption());
        // The tab borrows the supplier's address and does not own it, so the supplier has to
        // outlive the tab. LoadOrders casts the pointer back, and the type there must stay the
        // same as here.
        TabsMain->setTabData(tab, QVariant::fromValue(static_cast<void*>(s)));
      }
    if (TabsMain->count() > 0) TabsMain->setCurrentIndex(0);
  }
  // The flag is lowered before the single explicit load, so later tab changes by the user load
  // again. The load runs even without a tab, which empties the page.
  FFilling = false;
  LoadOrders();
}

// In month mode Month must already be 1 to 12, since EncodeDate rejects month 0. The year mode
// ignores Month and starts on 1 January.
TDateTime TFormOrderList::PeriodStart() const { return EncodeDate(Year, ListMode == 0 ? Month : 1, 1); }

TDateTime TFormOrderList::PeriodEnd() const {
  // The last day follows the calendar: February 2024 ends on the 29th, February 2023 on the 28th.
  // The year mode ends on 31 December.
  return ListMode == 0 ? EncodeDate(Year, Month, DaysInAMonth(Year, Month)) : EncodeDate(Year, 12, 31);
}

// Reads the chosen year and tab, loads the matching orders and rebuilds everything derived from
// them. Without a year or a tab the list stays empty, and Year, Month, Supplier and the title keep
// their earlier values while the grids are still rebuilt.
void TFormOrderList::LoadOrders() {
  FOrders->Clear();
  const int tab = TabsMain->currentIndex();
  // The current shop takes precedence, then the shop number of the environment, then 0.
  // FillMailList uses the same rule, so orders and mails are asked for under the same shop.
  const int shop = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);
  TDModuleItems* items = GetDModuleItems();
  if (ComboYear->currentIndex() >= 0 && tab >= 0) {
    Year = ComboYear->currentData().toInt();
    if (ListMode == 0) {
      // The field that the mode does not use is reset, so no supplier from the year mode lingers
      // here; Month is zeroed likewise in the other branch.
      Supplier = nullptr;
      Month = TabsMain->tabData(tab).toInt();
      items->LoadOrdersOfMonth(Year, Month, shop, FOrders.get());
      SetTitle(QStringLiteral("注文書一覧 ") + QString::number(Year) + QStringLiteral("年") + QString::number(Month) +
               QStringLiteral("月"));
    } else {
      Month = 0;
      Supplier = static_cast<TSupplier*>(TabsMain->tabData(tab).value<void*>());
      items->LoadOrdersOfYear(Year, shop, Supplier, FOrders.get());
      SetTitle(QStringLiteral("注文書一覧 ") + QString::number(Year) + QStringLiteral("年度 ") +
               (Supplier ? Supplier->GetCaption() : QString()));
    }
  }
  // More tax-included orders: shown tax-included; a tie follows the settings.
  int included = 0;
  for (TOrder* order : *FOrders) included += order->TaxType == 2 ? 1 : 0;
  // With 5 orders of which 3 have TaxType 2, included is 3 and others 2, so the display becomes 2.
  // With 1 of 5 it becomes 1. An empty list is 0 against 0 and counts as a tie.
  const int others = FOrders->Count() - included;
  TaxDisplay = included > others ? 2 : (included < others ? 1 : static_cast<uint8_t>(GetTaxTypeOfOrder(nullptr)));
  // This has to follow the choice of TaxDisplay, which sets headings and hidden columns, and come
  // before the rows are written, because it cuts the grid back to one blank row.
  SetupGrids();
  // The heading needs one data row below it even when nothing was found: 0 orders give 2 rows, 5
  // orders give 6.
  GridOrder->SetRowCount(std::max(2, FOrders->Count() + 1));
  for (int i = 0; i < FOrders->Count(); ++i) WriteOrderRow(i + 1, FOrders->GetItem(i));
  GridOrder->SetRow(1);
  UpdateTotals();
  // This follows the row loop because it also fills the remarks column of the order grid, which
  // WriteOrderRow leaves alone.
  FillMailList();
  PageOrder->setCurrentWidget(SheetOrderList);
  // The order sheet is now in front, and a mail can be opened only from the mail sheet.
  ButtonViewMail->setEnabled(false);
  GridOrder->InvalidateGrid();
}

void TFormOrderList::SetupGrids() {
  GridOrder->SetColCount(9);
  GridOrder->SetRowCount(2);
  GridOrder->SetFixedRows(1);
  GridOrder->SetFixedCols(3);
  GridOrder->SetDefaultColWidth(64);
  for (int c = 0; c < 9; ++c) {
    GridOrder->SetCells(c, 1, QString());
    // The blank row must not keep an order from an earlier load: RowOrder returns this object, and
    // null is what makes the order buttons do nothing.
    GridOrder->SetObjects(c, 1, nullptr);
  }
  const bool included = TaxDisplay == 2;
  const char* heads[] = {"注文No", "日付", "仕入先", "スタッフ", "状態", "小計", "消費税", "合計", "備考"};
  for (int c = 0; c < 9; ++c) GridOrder->SetCells(c, 0, QString::fromUtf8(heads[c]));
  // In the tax-included display the amount in column 5 already is the total, so it takes that
  // heading, and the tax beside it is bracketed as a part of it.
  if (included) {
    GridOrder->SetCells(5, 0, QStringLiteral("合計"));
    GridOrder->SetCells(6, 0, QStringLiteral("(消費税)"));
  }
  // A width of -1 hides a column; in the tax-included display this applies to column 7. The date
  // column is measured from a sample in the format the rows use.
  const int widths[] = {48, GridValueWidth(GridOrder, QStringLiteral("0000年00月00日(水)"), 108), 140, 100, 44,
                        64, 64, included ? -1 : 64, 190};
  for (int c = 0; c < 9; ++c) GridOrder->SetColWidths(c, widths[c]);

  GridMailList->SetColCount(8);
  GridMailList->SetRowCount(2);
  GridMailList->SetFixedRows(1);
  GridMailList->SetFixedCols(3);
  for (int c = 0; c < 8; ++c) {
    GridMailList->SetCells(c, 1, QString());
    GridMailList->SetObjects(c, 1, nullptr);
  }
  // The last two columns have no heading and are hidden. They hold the mail's body and its SMTP
  // log, which ButtonViewMailClick reads back.
  const char* mailHeads[] = {"注文No", "日付", "仕入先", "件名", "送信先", "送信時刻", "", ""};
  const int mailWidths[] = {48, GridValueWidth(GridMailList, QStringLiteral("0000年00月00日(水)"), 108), 140, 200, 180,
                            GridValueWidth(GridMailList, QStringLiteral("0000/00/00 00:00"), 110), -1, -1};
  for (int c = 0; c < 8; ++c) {
    GridMailList->SetCells(c, 0, QString::fromUtf8(mailHeads[c]));
    GridMailList->SetColWidths(c, mailWidths[c]);
  }
}

void TFormOrderList::WriteOrderRow(int row, TOrder* order) {
  // Column 0 carries the order itself, which is how RowOrder gets from a row to its order. The
  // grid only borrows the pointer; FOrders owns the list.
  GridOrder->SetObjects(0, row, order);
  GridOrder->SetCells(0, row, QString::number(order->ID()));
  // Quoted parts are copied literally, and month and day have no leading zero: 5 March 2024 reads
  // 2024年3月5日(火) with Japanese day names.
  GridOrder->SetCells(1, row, FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\")\""), order->Date));
  GridOrder->SetCells(2, row, order->Supplier() ? order->Supplier()->GetCaption() : QString());
  GridOrder->SetCells(3, row, order->Staff ? order->Staff->GetFullName() : QString());
  GridOrder->SetCells(4, row, GetOrderStatusName(order->StockStatus));
  GridOrder->SetCells(5, row, OrderListYen(order->GetSubtotal()));
  GridOrder->SetCells(6, row, OrderListYen(order->GetTax()));
  // The total is written in both displays; hiding the column is left to SetupGrids.
  GridOrder->SetCells(7, row, OrderListYen(order->GetTotal()));
}

// Works from the list and not from the grid texts, so it can run after a single row has changed.
// It uses the TaxDisplay of the last load and does not choose it anew.
void TFormOrderList::UpdateTotals() {
  LabelCount->setText(FormatFloat(QStringLiteral(",0"), static_cast<double>(FOrders->Count())));
  if (TaxDisplay == 2) {
    LabelCaptionWithoutTax->setText(QStringLiteral("合計"));
    LabelCaptionTax->setText(QStringLiteral("(消費税)"));
    LabelCaptionWithTax->setText(QString());
    // In the tax-included display the first figure is the sum of the subtotals under the total
    // heading, and the third pair is blanked so the amount is not shown twice.
    LabelTotalOrderWithoutTax->setText(OrderListMoney(FOrders->GetSubtotalTotal()));
    LabelOrderTax->setText(OrderListMoney(FOrders->GetTaxTotal()));
    LabelTotalOrderWithTax->setText(QString());
  } else {
    LabelCaptionWithoutTax->setText(QStringLiteral("小計(税抜)"));
    LabelCaptionTax->setText(QStringLiteral("消費税"));
    LabelCaptionWithTax->setText(QStringLiteral("合計(税込)"));
    LabelTotalOrderWithoutTax->setText(OrderListMoney(FOrders->GetSubtotalTotal()));
    LabelOrderTax->setText(OrderListMoney(FOrders->GetTaxTotal()));
    LabelTotalOrderWithTax->setText(OrderListMoney(FOrders->GetTotalTotal()));
  }
  // Status 0 is the one ButtonOrderToStockClick accepts. Receiving or cancelling changes this
  // count, which is why both call this method again.
  const int waiting = FOrders->CountByStatus(0);
  LabelMsg->setText(waiting > 0 ? QStringLiteral("  未入荷の注文書が ") + QString::number(waiting) + QStringLiteral("件あります")
                                : QString());
}

// Matches the period's mails to the listed orders. It writes one mail row per match, in the order
// of the list, and notes the send time in the order's own row. A mail whose order is not in the
// list gets no row.
void TFormOrderList::FillMailList() {
  const int shop = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);
  std::vector<TOrderMailLogRow> mails;
  // Before a year and, in month mode, a month are known, no dates can be encoded, so the mail list
  // stays empty.
  if (Year > 0 && (ListMode == 1 || Month >= 1))
    mails = GetDModuleItems()->LoadOrderMailLog(shop, PeriodStart(), PeriodEnd(), ListMode == 1 ? Supplier : nullptr);
  for (int r = 1; r < GridMailList->RowCount(); ++r)
    for (int c = 0; c < GridMailList->ColCount(); ++c) GridMailList->SetCells(c, r, QString());
  int row = 0;
  for (int i = 0; i < FOrders->Count(); ++i) {
    TOrder* order = FOrders->GetItem(i);
    const int orderShop = order->Shop ? order->Shop->ID() : 0;
    bool latest = true;
    // The remark is cleared first, so an order without a mail does not keep the text of an earlier
    // fill.
    GridOrder->SetCells(8, i + 1, QString());
    for (const TOrderMailLogRow& mail : mails) {
      // The shop is compared as well as the order number, so an equal number under another shop
      // does not match.
      if (mail.ShopID != orderShop || mail.OrderID != order->ID()) continue;
      if (latest)
        GridOrder->SetCells(8, i + 1, QStringLiteral("メール送信済み(") + OrderListTime(mail.SendTime) + u')');
      // The first match supplies the remark and later ones only add rows. The remark therefore
      // shows the newest mail as long as the log is delivered newest first.
      latest = false;
      ++row;
      // The grid grows only when needed: with 2 rows present, the first mail needs row 1 and
      // changes nothing, while the second needs row 2 and makes it 3.
      GridMailList->SetRowCount(std::max(GridMailList->RowCount(), row + 1));
      GridMailList->SetObjects(0, row, order);
      GridMailList->SetCells(0, row, QString::number(order->ID()));
      GridMailList->SetCells(1, row, FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\")\""), order->Date));
      GridMailList->SetCells(2, row, order->Supplier() ? order->Supplier()->GetCaption() : QString());
      GridMailList->SetCells(3, row, mail.Subject);
      GridMailList->SetCells(4, row, mail.To);
      // A mail without a send time gets an empty cell, and that empty cell is what keeps it from
      // being opened in the viewer.
      GridMailList->SetCells(5, row, mail.SendTime > 0 ? OrderListTime(mail.SendTime) : QString());
      GridMailList->SetCells(6, row, mail.Body);
      GridMailList->SetCells(7, row, mail.SMTPLog);
    }
  }
  // Rows left over from a longer earlier fill are cut off here: 3 mails leave 4 rows, none leave
  // the heading and one blank row.
  GridMailList->SetRowCount(std::max(2, row + 1));
  GridMailList->InvalidateGrid();
}

TOrder* TFormOrderList::RowOrder(int row) const {
  // Row 0 is the heading. The blank row of an empty list passes this test but holds a null object,
  // so callers have to check the result for null in both cases.
  if (row < 1 || row >= GridOrder->RowCount()) return nullptr;
  return static_cast<TOrder*>(GridOrder->Objects(0, row));
}

TOrder* TFormOrderList::CurrentOrder() const { return RowOrder(GridOrder->Row()); }

void TFormOrderList::ButtonAddOrderClick() {
  // In the supplier mode the new order starts with the supplier of the current tab. The order
  // lives only in this method; the page shows it through the reload, which creates its own object.
  auto order = TOrder::NewForSupplier(ListMode == 1 ? Supplier : nullptr);
  TMakeOrderDlg* dlg = GetMakeOrderDlg();
  const bool ok = dlg->Execute(order.get());
  if (ok) {
    TDModuleItems* items = GetDModuleItems();
    // A result below 1 means the order was not saved, and the reason is in LastError. The error
    // path leaves the list as it is.
    if (items->SaveOrder(order.get()) < 1) {
      ShowError(items->LastError);
      return;
    }
  }
  // The dialog can report the order as stored by mail even though it was not confirmed, so the
  // list is reloaded in that case too.
  if (ok || dlg->OrderStoredByMail()) LoadOrders();
}

void TFormOrderList::ButtonEditOrderClick() {
  TOrder* order = CurrentOrder();
  if (!order) return;
  TMakeOrderDlg* dlg = GetMakeOrderDlg();
  // The dialog is given the listed object itself, not a copy, so its changes are in the page's
  // list before anything is saved.
  if (!dlg->Execute(order)) {
    if (dlg->OrderStoredByMail()) LoadOrders();
    return;
  }
  TDModuleItems* items = GetDModuleItems();
  if (items->SaveOrder(order) < 1) {
    ShowError(items->LastError);
    LoadOrders();  // the list shows what is stored
    return;
  }
  // Only this row is rewritten, which keeps the selection. An order whose new date falls outside
  // the shown period stays listed until the next reload.
  WriteOrderRow(GridOrder->Row(), order);
  UpdateTotals();
  FillMailList();
  GridOrder->InvalidateGrid();
}

void TFormOrderList::ButtonDelOrderClick() {
  TOrder* order = CurrentOrder();
  if (!order) return;
  if (!GoodsConfirm((order->Supplier() ? order->Supplier()->GetCaption() : QString()) +
                    QStringLiteral(" への注文書を削除します。\r\nこの操作は元に戻せません。よろしいですか？")))
    return;
  TDModuleItems* items = GetDModuleItems();
  if (!items->DeleteOrder(order)) ShowError(items->LastError);
  // The list is reloaded whether or not the deletion worked, and the order pointer is not used
  // after this point.
  LoadOrders();
}

QString TFormOrderList::ReceiptLines(TOrder* order) const {
  QString text = order->GetCaption() + QStringLiteral("\r\n");
  // Each item gives one line with its name padded to 40 characters and the count right-aligned to
  // 4, so 12 is preceded by two extra spaces. Longer values widen the line and are not cut.
  for (TOrderItem* line : *order->Items())
    text += Format(QStringLiteral("  %-40s %4d"), {line->GetCaption(), line->OrderCount}) + QStringLiteral("\r\n");
  return text;
}

void TFormOrderList::ButtonOrderToStockClick() {
  TOrder* order = CurrentOrder();
  if (!order) return;
  // The status is checked before the question, so the user is not asked about a receipt that would
  // be refused. It is the status as last loaded into the list.
  if (order->StockStatus != 0) {
    ShowError(QStringLiteral("この注文書の商品は既に入庫済みです"));
    return;
  }
  if (!GoodsConfirm(ReceiptLines(order) + QStringLiteral("の入庫を行います。よろしいですか？"))) return;
  TDModuleItems* items = GetDModuleItems();
  if (!items->ReceiveOrder(order)) {
    ShowError(items->LastError);
    // Deleted by another PC meanwhile: the list shows what is stored.
    if (items->OrderGone) {
      LoadOrders();
      return;
    }
  }
  // The row shows the state as stored (another PC's receipt or cancellation included).
  WriteOrderRow(GridOrder->Row(), order);
  // The receipt changes the number of waiting orders, so the red message has to be worked out
  // again even though the amounts stay the same.
  UpdateTotals();
  FillMailList();
  GridOrder->InvalidateGrid();
}

void TFormOrderList::ButtonCancelStockClick() {
  TOrder* order = CurrentOrder();
  if (!order) return;
  // The counterpart of the check for a receipt: only status 1 can be taken back.
  if (order->StockStatus != 1) {
    ShowError(QStringLiteral("この注文書の商品はまだ入庫していません"));
    return;
  }
  if (!GoodsConfirm(ReceiptLines(order) + QStringLiteral("の入庫を取り消します。よろしいですか？"))) return;
  TDModuleItems* items = GetDModuleItems();
  if (!items->CancelOrderReceipt(order)) {
    ShowError(items->LastError);
    // Deleted by another PC meanwhile: the list shows what is stored.
    if (items->OrderGone) {
      LoadOrders();
      return;
    }
  }
  // The row shows the state as stored (another PC's receipt or cancellation included).
  WriteOrderRow(GridOrder->Row(), order);
  UpdateTotals();
  FillMailList();
  GridOrder->InvalidateGrid();
}

void TFormOrderList::ButtonExportClick() {
  // The suggested name follows the title set by the last load, such as 注文書一覧 2024年3月.csv for a
  // month.
  QString fileName = Title() + QStringLiteral(".csv");
  if (!AskCsvFileName(fileName)) return;
  // Any result other than 0 is treated as a failed write. The export reads the grid, so its values
  // are the formatted cell texts.
  if (ExportGridToCsv(GridOrder, fileName) != 0) ShowCsvWriteError(fileName);
}

void TFormOrderList::UpdateViewMailButton() {
  const int row = GridMailList->Row();
  // All conditions must hold together: the mail sheet is in front, the row is a data row, and the
  // mail has a send time.
  ButtonViewMail->setEnabled(PageOrder->currentWidget() == SheetMailList && row >= 1 &&
                             row < GridMailList->RowCount() && !GridMailList->Cells(5, row).isEmpty());
}

void TFormOrderList::ButtonViewMailClick() {
  const int row = GridMailList->Row();
  // A double-click arrives here without passing the button, so its disabled state gives no
  // protection and the row is checked again.
  if (row < 1 || row >= GridMailList->RowCount() || GridMailList->Cells(5, row).isEmpty()) return;
  const QString body = GridMailList->Cells(6, row);
  if (body.isEmpty()) return;
  // The stored sheet under its subject, recipient and time; the texts put before it are
  // escaped, so a subject never changes the page.
  const QString head = QStringLiteral("<font size=\"-1\" weight=\"bold\">件名:") + GridMailList->Cells(3, row).toHtmlEscaped() +
                       QStringLiteral("<BR>\r\n送信先:") + GridMailList->Cells(4, row).toHtmlEscaped() +
                       QStringLiteral("<BR>\r\n送信時刻:") + GridMailList->Cells(5, row).toHtmlEscaped() +
                       QStringLiteral("<BR>\r\n</font><BR>\r\n");
  try {
    const QString folder = IncludeTrailingPathDelimiter(OrderListTempFolder());
    // The XXXXXX is replaced by a unique string. Both files are removed when these objects go out
    // of scope, which happens after the modal viewer has closed or when an exception leaves the
    // block.
    QTemporaryFile bodyFile(folder + QStringLiteral("Mail_XXXXXX.htm"));
    QTemporaryFile logFile(folder + QStringLiteral("Mail_XXXXXX.log"));
    if (!bodyFile.open() || !logFile.open()) throw Exception(QStringLiteral("temporary files"));
    // The viewer decodes both files as UTF-8, so they have to be written in that encoding.
    bodyFile.write((head + body).toUtf8());
    logFile.write(GridMailList->Cells(7, row).toUtf8());
    // Closing writes out the buffered text before the viewer opens the file by name. The file
    // itself stays until the object is destroyed.
    bodyFile.close();
    logFile.close();
    GetMailViewer()->Execute(bodyFile.fileName(), logFile.fileName());
  } catch (const std::exception& e) {
    // The details go to the error log, while the user sees only a general message.
    AddErrorLogLine(QStringLiteral(" [メール内容] ") + ErrorLogText(e));
    ShowError(QStringLiteral("エラーが発生しました"));
  }
}

void TFormOrderList::DrawOrderCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridOrder->Cells(col, row);
  if (row == 0) {
    GoodsHeadingCell(p, rect, text, clGridHeader);
    return;
  }
  TOrder* order = RowOrder(row);
  // The blank row of an empty list has no order and is therefore not highlighted, even though it
  // is the grid's current row.
  const bool current = order && row == GridOrder->Row();
  // The highlight takes precedence over the shade of the three fixed columns, so a selected row is
  // coloured across its full width.
  p.fillRect(rect, ToQColor(current ? clGridCurrentRow : (col < 3 ? clGridFixed : clWhite)));
  TColor ink = clBlack;
  // In the status column, 0 is red, 1 is blue and another value stays black.
  if (col == 4 && order) ink = order->StockStatus == 0 ? clRed : (order->StockStatus == 1 ? clBlue : clBlack);
  p.setPen(ToQColor(ink));
  // The flag is set for the columns holding numbers: the order number and the three amounts.
  GoodsCellText(p, rect, text, col == 0 || (col >= 5 && col <= 7));
}

void TFormOrderList::DrawMailCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridMailList->Cells(col, row);
  if (row == 0) {
    GoodsHeadingCell(p, rect, text, clGridHeader);
    return;
  }
  // The object in column 0 tells a real mail row from the blank one, as the order does in the
  // other grid.
  const bool current = row == GridMailList->Row() && GridMailList->Objects(0, row);
  p.fillRect(rect, ToQColor(current ? clGridCurrentRow : (col < 3 ? clGridFixed : clWhite)));
  p.setPen(Qt::black);
  GoodsCellText(p, rect, text, col == 0);
}

TFormOrderList* GetFormOrderList() {
  // As with the viewer, the pointer clears itself if the page is destroyed, so GoodsPage is never
  // handed a stale one.
  static QPointer<TFormOrderList> page;
  return GoodsPage(page);
}
