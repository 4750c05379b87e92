// The campaign editor's recipient page (grid, deselection rules, selection menu, sorting,
// adding customers, past campaigns, output by medium, preview, settings, export, unlock),
// its result page and the past-campaign loader.
#include "mail/campaigns/VesmarDMActionEditorFm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/quicksearch/CustomerMask.h"
#include "customers/search/VesmarSearch.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "mail/campaigns/VesmarDMListDlg.h"
#include "mail/printing/VesmarDMPostCardPrintFm.h"
#include "mail/printing/VesmarLabelPrintFm.h"
#include "mail/printing/VesmarPrintLabelConfigFm.h"
#include "mail/campaigns/VesmarMailConfigFm.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/PasswordDlg.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QVBoxLayout>

#include <iterator>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Groups the digits for the messages and counters: 12345 becomes "12,345" and 0 stays "0".
QString Thousands(int n) { return FormatFloat(QStringLiteral(",0"), double(n)); }
// The columns from here on have width -1 and carry the shop's ID and the customer key for each
// row. Column setup and title clicks stop before ColShop, so a new visible column belongs in front
// of it.
constexpr int ColShop = 16;
constexpr int ColKey = 17;
constexpr TColor UnselectedRowColor = 0xEAEAEA;

struct TCustomerColumn {
  const char16_t* Title;
  int Width;
};
// The position in this table is the column number used by HiddenForMedia, CompareByColumn,
// WriteCustomerRow and the drawing code. Inserting a column means renumbering all of them,
// together with ColShop and ColKey, which are the last two entries.
const TCustomerColumn CustomerColumns[] = {
    {u"", 32},          {u"ID", 48},          {u"名前", 100},       {u"ふりかな", 100},    {u"性別", 32},
    {u"年齢", 32},      {u"〒", 76},          {u"住所", 200},       {u"電話番号", 90},     {u"電子メール1", 160},
    {u"電子メール2", 160}, {u"状態", 80},      {u"はがきDM", 80},    {u"メールDM", 80},     {u"最終来店日", 100},
    {u"最終担当者", 100}, {u"", -1},           {u"", -1}};
constexpr int CustomerColCount = static_cast<int>(std::size(CustomerColumns));

// The columns a medium hides unless everything is shown.
bool HiddenForMedia(int media, int col) {
  // What stays visible is what the medium needs to reach a customer. E-mail drops post number,
  // address, telephone and the letter refusal; telephone drops the post and e-mail columns but
  // keeps both refusals, since OmitRefusal tests both for it; everything else is treated as post.
  switch (media) {
    case dmEmail: return col == 6 || col == 7 || col == 8 || col == 12;
    case dmTelephone: return col == 6 || col == 7 || col == 9 || col == 10;
    default: return col == 8 || col == 9 || col == 10 || col == 13;
  }
}

bool SortDescendingFlag = true;  // reversed before each sort: the first sort of a run descends

QString LastStaffName(const TCustomer* c) { return c->LastVisitStaff ? c->LastVisitStaff->GetFullName() : QString(); }

// Orders by character code, not by the rules of a language, so names in kanji do not come out by
// their reading; the kana column gives that order.
int CompareOrdinal(const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0 ? -1 : a == b ? 0 : 1; }

template <class T>
int CompareNumber(T a, T b) {
  // Compares instead of subtracting, so it also serves the refusal flags, and two values less than
  // 1 apart are not rounded to equal.
  return a < b ? -1 : a > b ? 1 : 0;
}

// Works on the customer records and not on the cell texts: ages sort as numbers, and the columns
// written through CustomerDetailText sort by the stored value whatever the cell shows. Column 0
// and the hidden columns compare as equal.
int CompareByColumn(const TCustomer* a, const TCustomer* b, int col) {
  switch (col) {
    case 1: return CompareNumber(a->ID(), b->ID());
    case 2: return CompareOrdinal(a->GetFullName(), b->GetFullName());
    case 3: return CompareOrdinal(a->GetKanaName(), b->GetKanaName());
    case 4: return CompareNumber(a->Sexuality, b->Sexuality);
    case 5: return CompareNumber(a->GetAge(), b->GetAge());
    case 6: return CompareOrdinal(a->Address()->GetPostNo(), b->Address()->GetPostNo());
    case 7: return CompareOrdinal(a->Address()->GetFullAddress(), b->Address()->GetFullAddress());
    case 8: return CompareOrdinal(a->Address()->Tel1, b->Address()->Tel1);
    case 9: return CompareOrdinal(a->Address()->Email1, b->Address()->Email1);
    case 10: return CompareOrdinal(a->Address()->Email2, b->Address()->Email2);
    case 11: return CompareNumber(a->Tag, b->Tag);  // the status shown
    case 12: return CompareNumber(a->DisabledLetterDM, b->DisabledLetterDM);
    case 13: return CompareNumber(a->DisabledEmailDM, b->DisabledEmailDM);
    // Only the day counts, as in the cell: visits at 10:00 and 18:00 on one day are equal and keep
    // their previous order.
    case 14: return CompareNumber(std::floor(a->LastDate), std::floor(b->LastDate));
    case 15: return CompareOrdinal(LastStaffName(a), LastStaffName(b));
    default: return 0;
  }
}

// One usable address out of the two is enough. The mobile flag is required by CheckMailAddress and
// not used here.
bool HasValidMail(const TCustomer* c) {
  bool mobile = false;
  return CheckMailAddress(c->Address()->Email1, mobile) || CheckMailAddress(c->Address()->Email2, mobile);
}

}  // namespace

// ---------------------------------------------------------------- the loader

TPastDMLoadThread::TPastDMLoadThread(TDModuleAction* module, TDMActionList* list, TShop* shop, TDateTime today)
    : FModule(module), FList(list), FShop(shop), FToday(today) {
  // The thread object deletes itself once it has finished, so nobody may delete it, and a pointer
  // that outlives the run has to be a QPointer, which turns null by itself.
  QObject::connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TPastDMLoadThread::run() {
  bool failed = false;
  try {
    // The range is one year back to today in whole days: started on 15 June 2024 at 14:30, it
    // reads from 15 June 2023 to 15 June 2024.
    const TDateTime from = IncYear(std::floor(FToday), -1);
    // The condition is handed to the loading call so that a long read can end early. It answers to
    // both ways of stopping, the cancel button's Abort and a plain interruption request, and it
    // runs on this worker thread, hence the atomic load.
    FModule->LoadDMActionHeaderList(FList, FShop, from, std::floor(FToday),
                                    [this] { return FAborted.load() || isInterruptionRequested(); });
    // The marks are the picker's choices. They are cleared under the lock after loading, so a
    // campaign ticked in an earlier selection does not start out ticked in the next one.
    auto lock = FList->Lock();
    for (TDMAction* a : *FList) a->Marked = false;
  } catch (const std::exception& e) {
    // The error log belongs to the main thread: the line goes there.
    const QString text = QStringLiteral(" [DM] 過去のDMの読み込み: ") + QString::fromUtf8(e.what());
    // During shutdown the application object may be gone already; the line is then dropped, since
    // there is no main thread loop left to write it.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [text] { AddErrorLogLine(text); }, Qt::QueuedConnection);
    // A load that failed half way is no list of the past campaigns: it ends as an abort does
    // (the cache emptied, 過去のDM off), and the next opening of the editor loads again.
    failed = true;
  }
  // Runs after success and failure alike and on the worker itself, because the sessions to release
  // are those of the calling thread. It precedes Done, so the thread's database work is over when
  // the editor hears of the end.
  TDbSession::ReleaseThreadSessions();
  Q_EMIT Done(FAborted.load() || failed);
}

namespace {
// The one loader of the run: a loader detached from a closed editor goes on filling the cache,
// and the next use of the editor waits for it rather than starting a second one.
QPointer<TPastDMLoadThread> RunningPastLoader;
}  // namespace

// Blocks the caller until run has returned, which can take as long as the load needs to notice the
// request. Without a loader it returns at once.
void WaitForPastDMLoader() {
  if (RunningPastLoader) {
    RunningPastLoader->requestInterruption();
    RunningPastLoader->wait();
  }
}

void TDMActionEditor::StartPastLoader() {
  if (!DMActionCache) return;
  PanelLoading->show();
  // The past-campaign button stays off for the whole load; PastLoaderDone turns it on again only
  // when the load was complete.
  ButtonOmitDM->setEnabled(false);
  FLoading = true;
  TPastDMLoadThread* loader = RunningPastLoader;
  // A loader that has finished but is not deleted yet counts as not running and is replaced. One
  // that still runs is shared: this editor just connects to its Done signal.
  const bool running = loader && loader->isRunning();
  if (!running) {
    // The module is made here, on the main thread, before the loader reads through it.
    loader = new TPastDMLoadThread(GetDModuleAction(), DMActionCache, CurrentShop, Now());
    RunningPastLoader = loader;
    // Destroying a QThread that still runs ends the program with a fatal error, so quitting waits
    // for it. The loader is the context object, and the connection disappears along with it.
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, loader, [] { WaitForPastDMLoader(); });
  }
  FPastLoader = loader;
  // Done is emitted on the worker thread, while the handler touches widgets and must run on the
  // main thread, hence the queued connection. It is made before the start below, so that even a
  // very short load cannot finish unnoticed.
  QObject::connect(loader, &TPastDMLoadThread::Done, this, [this](bool aborted) { PastLoaderDone(aborted); },
                   Qt::QueuedConnection);
  if (!running) loader->start();
}

void TDMActionEditor::PastLoaderDone(bool aborted) {
  // An abort pressed before the end reached the dialog counts, even when the load had ended.
  if (FPastLoader && FPastLoader->Aborted()) aborted = true;
  PanelLoading->hide();
  if (aborted) {
    // Half a year of campaigns would look like the full list in the picker, so an aborted load
    // leaves nothing behind. The lock is needed because the cache is shared with the loader
    // thread.
    auto lock = DMActionCache->Lock();
    DMActionCache->Clear();
  } else {
    ButtonOmitDM->setEnabled(true);
  }
  FLoading = false;
  FPastLoader = nullptr;
}

// Lets the loader go without waiting for it, so closing the editor is not held up by a database
// read. The disconnect comes before the stop request: the end of the load is then no longer this
// editor's concern, and the panel and FLoading are reset here instead of in PastLoaderDone.
void TDMActionEditor::DetachPastLoader() {
  if (!FPastLoader) return;
  QObject::disconnect(FPastLoader, nullptr, this, nullptr);
  FPastLoader->requestInterruption();
  FPastLoader = nullptr;
  FLoading = false;
  if (PanelLoading) PanelLoading->hide();
}

// Only asks for the stop. The panel stays until Done arrives, and PastLoaderDone then sees the
// Abort flag and empties the cache, even if the load had just completed.
void TDMActionEditor::ButtonAbortClick() {
  if (!FPastLoader) return;
  FPastLoader->Abort();
  FPastLoader->requestInterruption();
}

// ---------------------------------------------------------------- pages

QWidget* TDMActionEditor::BuildCustomerPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("SheetCustomers"));
  auto* v = new QVBoxLayout(page);
  auto* tabs = new QTabBar(page);
  tabs->setObjectName(QStringLiteral("TabsCustomer"));
  tabs->addTab(QStringLiteral("顧客リスト"));
  v->addWidget(tabs);
  GridCustomers = new TJrelStringGrid(page);
  GridCustomers->setObjectName(QStringLiteral("GridCustomers"));
  GridCustomers->SetColCount(CustomerColCount);
  GridCustomers->SetFixedCols(0);
  GridCustomers->SetFixedRows(1);
  // The title row and one data row are the minimum; with no recipients that data row stays blank
  // and carries no customer.
  GridCustomers->SetRowCount(2);
  GridCustomers->SetDefaultRowHeight(18);
  for (int c = 0; c < CustomerColCount; ++c) {
    TJrelGridColumn* column = GridCustomers->GridColumns().Items(c);
    column->SetCaption(QString::fromUtf16(CustomerColumns[c].Title));
    column->CanEdit = c == 0;
    GridCustomers->SetColWidths(c, CustomerColumns[c].Width);
  }
  GridCustomers->GridColumns().Items(0)->SetButtonStyle(cbsCheckBox);
  GridCustomers->OnCheckCellClick = [this](QObject*, int, int row, bool checked) { GridCustomersCheck(row, checked); };
  // Only the left button acts. A click on the title row sorts, one on a recipient makes its row
  // current, and one on the blank row does nothing, because RowCustomer gives null for it.
  GridCustomers->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (button != Qt::LeftButton || !GridCustomers->MouseToCell(x, y, col, row)) return;
    if (row == 0) GridCustomersTitleClick(col);
    else if (RowCustomer(row)) {
      GridCustomers->SetRow(row);
      GridCustomers->InvalidateGrid();
    }
  };
  // The hand over the titles (with the sort hint) and over a recipient's check box.
  GridCustomers->viewport()->setMouseTracking(true);
  GridCustomers->viewport()->installEventFilter(this);
  GridCustomers->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridCustomersDrawCell(canvas, col, row, rect);
  };
  v->addWidget(GridCustomers, 1);

  auto* info = new QHBoxLayout();
  LabelCustomerCount = new QLabel(page);
  LabelCustomerCount->setObjectName(QStringLiteral("LabelCustomerCount"));
  CBoxShowAll = new QCheckBox(QStringLiteral("すべての情報を表示する"), page);
  CBoxShowAll->setObjectName(QStringLiteral("CBoxShowAll"));
  info->addWidget(LabelCustomerCount, 1);
  info->addWidget(CBoxShowAll);
  v->addLayout(info);

  PanelLoading = new QWidget(page);
  PanelLoading->setObjectName(QStringLiteral("PanelLoading"));
  auto* loading = new QHBoxLayout(PanelLoading);
  loading->setContentsMargins(0, 0, 0, 0);
  loading->addWidget(new QLabel(QStringLiteral("過去のDMを読み込んでいます…"), PanelLoading));
  ButtonAbort = new TXvButton(PanelLoading);
  ButtonAbort->setObjectName(QStringLiteral("ButtonAbort"));
  ButtonAbort->SetCaption(QStringLiteral("キャンセル"));
  ButtonAbort->setMinimumSize(90, 24);
  loading->addWidget(ButtonAbort);
  loading->addStretch();
  v->addWidget(PanelLoading);

  auto* buttons = new QHBoxLayout();
  auto make = [page](const char* name, const QString& caption, const QString& hint = QString()) {
    auto* b = new TXvButton(page);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->setMinimumSize(96, 26);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
  };
  ButtonSelect = make("ButtonSelect", QStringLiteral("選択"), QStringLiteral("特定の条件で一括選択します"));
  ButtonAddCustomers = make("ButtonAddCustomers", QStringLiteral("顧客の追加"), QStringLiteral("検索結果をリストに追加します"));
  ButtonOmitDM = make("ButtonOmitDM", QStringLiteral("過去のDM"), QStringLiteral("指定したDMを送っている顧客を除外します"));
  ButtonUnlock = make("ButtonUnlock", QStringLiteral("表示禁止の解除"));
  ButtonExport = make("ButtonExport", QStringLiteral("エクスポート"));
  ButtonConfig = make("ButtonConfig", QStringLiteral("設定"));
  ButtonPreview = make("ButtonPreview", QStringLiteral("内容確認"));
  ButtonDoAction = make("ButtonDoAction", QStringLiteral("ラベル印刷"));
  for (TXvButton* b : {ButtonSelect, ButtonAddCustomers, ButtonOmitDM, ButtonUnlock}) buttons->addWidget(b);
  buttons->addStretch();
  for (TXvButton* b : {ButtonExport, ButtonConfig, ButtonPreview, ButtonDoAction}) buttons->addWidget(b);
  v->addLayout(buttons);

  PopupSelect = new QMenu(this);
  PopupSelect->setObjectName(QStringLiteral("PopupSelect"));
  const char16_t* items[] = {u"あて先不明の顧客を選択しない",   u"DM拒否している顧客を選択しない",
                             u"現在の行より上を全て選択する",   u"現在の行より上を全て選択しない",
                             u"現在の行より下を全て選択する",   u"現在の行より下を全て選択しない",
                             u"すべて選択する",                u"すべて選択しない"};
  // SelectMenuClick knows an entry by this index alone, so the order of the texts and its
  // conditions have to change together. The separators before entries 2 and 6 take no number.
  for (int i = 0; i < 8; ++i) {
    if (i == 2 || i == 6) PopupSelect->addSeparator();
    QAction* a = PopupSelect->addAction(QString::fromUtf16(items[i]));
    QObject::connect(a, &QAction::triggered, this, [this, i] { SelectMenuClick(i); });
  }

  QObject::connect(CBoxShowAll, &QCheckBox::toggled, this, [this] {
    SetupCustomerColumns();
    GridCustomers->InvalidateGrid();
  });
  ButtonSelect->OnClick = [this](QObject*) {
    PopupSelect->popup(ButtonSelect->mapToGlobal(QPoint(0, ButtonSelect->height())));
  };
  ButtonAddCustomers->OnClick = [this](QObject*) { ButtonAddCustomersClick(); };
  ButtonOmitDM->OnClick = [this](QObject*) { ButtonOmitDMClick(); };
  ButtonAbort->OnClick = [this](QObject*) { ButtonAbortClick(); };
  ButtonDoAction->OnClick = [this](QObject*) { ButtonDoActionClick(); };
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonConfig->OnClick = [this](QObject*) { ButtonConfigClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };
  ButtonUnlock->OnClick = [this](QObject*) { ButtonUnlockClick(); };
  return page;
}

QWidget* TDMActionEditor::BuildResultPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("SheetResult"));
  auto* v = new QVBoxLayout(page);
  auto* period = new QHBoxLayout();
  DBoxStartDate = new TDateTimePicker(page);
  DBoxStartDate->setObjectName(QStringLiteral("DBoxStartDate"));
  DBoxEndDate = new TDateTimePicker(page);
  DBoxEndDate->setObjectName(QStringLiteral("DBoxEndDate"));
  ButtonCheck = new TXvButton(page);
  ButtonCheck->setObjectName(QStringLiteral("ButtonCheck"));
  ButtonCheck->SetCaption(QStringLiteral("実行"));
  ButtonCheck->setToolTip(QStringLiteral("期間を設定して来店をチェックします"));
  ButtonCheck->setMinimumSize(80, 26);
  period->addWidget(new QLabel(QStringLiteral("チェック期間　開始日"), page));
  period->addWidget(DBoxStartDate);
  period->addWidget(new QLabel(QStringLiteral("～　終了日"), page));
  period->addWidget(DBoxEndDate);
  period->addWidget(ButtonCheck);
  period->addStretch();
  v->addLayout(period);
  GridResult = new TStringGrid(page);
  GridResult->setObjectName(QStringLiteral("GridResult"));
  GridResult->SetColCount(4);
  GridResult->SetFixedCols(2);
  GridResult->SetFixedRows(1);
  GridResult->SetRowCount(2);
  const TCustomerColumn titles[] = {{u"ID", 48}, {u"名前", 100}, {u"性別", 32}, {u"来店日", 100}};
  for (int c = 0; c < 4; ++c) {
    GridResult->SetCells(c, 0, QString::fromUtf16(titles[c].Title));
    GridResult->SetColWidths(c, titles[c].Width);
  }
  v->addWidget(GridResult, 1);
  LabelResult = new QLabel(page);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  v->addWidget(LabelResult);
  auto* bottom = new QHBoxLayout();
  RadioResult = new QGroupBox(QStringLiteral("結果に関する評価"), page);
  RadioResult->setObjectName(QStringLiteral("RadioResult"));
  new QVBoxLayout(RadioResult);
  ResultGroup = new QButtonGroup(RadioResult);
  auto* memoBox = new QGroupBox(QStringLiteral("結果に関するメモ"), page);
  auto* memoLayout = new QVBoxLayout(memoBox);
  MemoResult = new QPlainTextEdit(memoBox);
  MemoResult->setObjectName(QStringLiteral("MemoResult"));
  memoLayout->addWidget(MemoResult);
  bottom->addWidget(RadioResult);
  bottom->addWidget(memoBox, 1);
  v->addLayout(bottom);

  // The period goes into the work copy as soon as it is edited, so the check button always works
  // with the dates shown.
  DBoxStartDate->OnChange = [this](QObject*) { FWorkCopy->StartDate = DBoxStartDate->Date(); };
  DBoxEndDate->OnChange = [this](QObject*) { FWorkCopy->EndDate = DBoxEndDate->Date(); };
  ButtonCheck->OnClick = [this](QObject*) { ButtonCheckClick(); };
  // idClicked comes from the user's clicks and not from setting a button in code, so no FShowing
  // test is needed. The button IDs must be the evaluation numbers 0 to 5, as they are stored
  // unchanged.
  QObject::connect(ResultGroup, &QButtonGroup::idClicked, this, [this](int id) {
    FWorkCopy->Result = static_cast<uint8_t>(id);
    Touch();
  });
  QObject::connect(MemoResult, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged is raised for text set by code too; without this test, showing a campaign would
    // count as an edit of its memo.
    if (FShowing) return;
    FWorkCopy->ResultMemo = MemoResult->toPlainText();
    Touch();
  });
  return page;
}

// ---------------------------------------------------------------- the grid

TCustomer* TDMActionEditor::RowCustomer(int row) const {
  // The customer hangs on the object of column 0. The title row, a row out of range and the blank
  // row of an empty list give null, which is how the callers recognise them. The pointer belongs
  // to the campaign's list, so the grid must be refilled when recipients are replaced or freed.
  if (row < 1 || row >= GridCustomers->RowCount()) return nullptr;
  return static_cast<TCustomer*>(GridCustomers->Objects(0, row));
}

void TDMActionEditor::SetupCustomerColumns() {
  // Before a campaign is set the page is laid out as for a post card. A width of -1 hides a column
  // without removing it, so the column numbers hold for every medium and the cells stay filled.
  const int media = FWorkCopy ? int(FWorkCopy->MediaType) : int(dmPostCard);
  for (int c = 1; c < ColShop; ++c)
    GridCustomers->SetColWidths(c, !CBoxShowAll->isChecked() && HiddenForMedia(media, c) ? -1 : CustomerColumns[c].Width);
  GridCustomers->SetColWidths(ColShop, -1);
  GridCustomers->SetColWidths(ColKey, -1);
}

// An unselected recipient shows no status as long as nothing was done for him. Once a mail or
// label went out, or failed, the status stays visible even after he is deselected.
QString TDMActionEditor::StatusCellText(const TCustomer* c) const {
  return c->GetEnabled() || c->Tag >= 1 ? GetRecipientStatusName(FWorkCopy->MediaType, c->Tag) : QString();
}

void TDMActionEditor::WriteCustomerRow(int row, TCustomer* c) {
  const TAddress* a = c->Address();
  TJrelStringGrid* g = GridCustomers;
  g->SetObjects(0, row, c);
  g->SetCells(0, row, c->GetEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
  g->SetCells(1, row, QString::number(c->ID()));
  g->SetCells(2, row, c->GetFullName());
  g->SetCells(3, row, c->GetKanaName());
  g->SetCells(4, row, c->GetSexName());
  // An age of 0 or less means that none is known, and the cell stays empty.
  g->SetCells(5, row, c->GetAge() > 0 ? FormatFloat(QStringLiteral("0"), double(c->GetAge())) : QString());
  const QString postNo = a->PostNo1() + u'-' + a->PostNo2();
  // Post number, address, telephone and e-mail go through CustomerDetailText, which may replace
  // them. The cell keeps what it gave at this moment, so after a change of the viewing permission
  // the rows have to be written again, as ButtonUnlockClick does.
  g->SetCells(6, row, CustomerDetailText(TCustomerDetail::PostNo, postNo, QStringLiteral("***")));
  g->SetCells(7, row, CustomerDetailText(TCustomerDetail::Address, a->Address1() + u' ' + a->Address2(),
                                         QStringLiteral("**********")));
  g->SetCells(8, row, CustomerDetailText(TCustomerDetail::Tel, a->Tel1));
  g->SetCells(9, row, CustomerDetailText(TCustomerDetail::Email, a->Email1, QStringLiteral("**********")));
  g->SetCells(10, row, CustomerDetailText(TCustomerDetail::Email, a->Email2, QStringLiteral("**********")));
  g->SetCells(11, row, StatusCellText(c));
  g->SetCells(12, row, c->DisabledLetterDM ? QStringLiteral("拒否") : QString());
  g->SetCells(13, row, c->DisabledEmailDM ? QStringLiteral("拒否") : QString());
  // A last visit below 10 is treated as no visit, so an unset 0 does not show up as a date in
  // 1899.
  g->SetCells(14, row, c->LastDate >= 10 ? FormatDateTime(QStringLiteral("yyyy/mm/dd"), c->LastDate) : QString());
  g->SetCells(15, row, LastStaffName(c));
  g->SetCells(ColShop, row, QString::number(c->Shop ? c->Shop->ID() : -1));
  g->SetCells(ColKey, row, c->GetCustomerKey());
}

void TDMActionEditor::FillCustomerGrid() {
  TCustomerList* list = FWorkCopy->Customers();
  const int n = list->Count();
  // No recipients give 2 rows, one gives 2 as well, five give 6. All cells and objects are wiped
  // first because the row that remains for an empty list would otherwise keep the pointer to a
  // recipient who is gone.
  GridCustomers->SetRowCount(std::max(1, n) + 1);
  for (int r = 1; r < GridCustomers->RowCount(); ++r)
    for (int c = 0; c < CustomerColCount; ++c) {
      GridCustomers->SetCells(c, r, QString());
      GridCustomers->SetObjects(c, r, nullptr);
    }
  for (int i = 0; i < n; ++i) WriteCustomerRow(i + 1, list->GetItem(i));
  UpdateCount();
  GridCustomers->InvalidateGrid();
}

// The counts are written into the campaign along with the label, so the record agrees with the
// screen when it is stored. FillCustomerGrid ends here, which means that a mere refill also moves
// UpdateTime.
void TDMActionEditor::UpdateCount() {
  TCustomerList* list = FWorkCopy->Customers();
  int selected = 0;
  for (TCustomer* c : *list)
    if (c->GetEnabled()) ++selected;
  LabelCustomerCount->setText(Thousands(list->Count()) + QStringLiteral(" 人の顧客のうち") +
                              Thousands(selected) + QStringLiteral(" 人を選択中です"));
  FWorkCopy->ListCount = list->Count();
  FWorkCopy->OutputCount = selected;
  FWorkCopy->UpdateTime = Now();
}

void TDMActionEditor::GridCustomersCheck(int row, bool checked) {
  TCustomer* c = RowCustomer(row);
  if (!c) return;
  c->SetEnabled(checked);
  GridCustomers->SetCells(0, row, checked ? QStringLiteral("1") : QStringLiteral("0"));
  // The status text depends on the check mark (see StatusCellText), so this cell changes with it.
  // The other cells do not, which spares a refill of the whole grid for one click.
  GridCustomers->SetCells(11, row, StatusCellText(c));
  UpdateCount();
  GridCustomers->InvalidateGrid();
}

void TDMActionEditor::GridCustomersDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  QFont font = canvas.font();
  if (row == 0) {
    font.setBold(true);
    canvas.setFont(font);
    const bool sorted = col == FSortCol;
    canvas.fillRect(rect, sorted ? palette().highlight() : palette().button());
    canvas.setPen(sorted ? palette().highlightedText().color() : palette().buttonText().color());
    canvas.drawText(rect, Qt::AlignCenter, GridCustomers->GridColumns().Items(col)->Caption());
    return;
  }
  TCustomer* c = RowCustomer(row);
  // The blank row of an empty list is never drawn as the current one, although the grid's row may
  // point to it.
  const bool current = row == GridCustomers->Row() && c;
  canvas.fillRect(rect, current ? palette().highlight() : QBrush(ToQColor(c && !c->GetEnabled() ? UnselectedRowColor : clWhite)));
  canvas.setPen(current ? palette().highlightedText().color() : ToQColor(clWindowText));
  if (!c) return;
  // The cell text of this column is "1" or "0"; the circle is drawn from the customer's flag
  // instead, and an unselected row shows nothing but its grey ground.
  if (col == 0) {
    if (c->GetEnabled()) canvas.drawText(rect, Qt::AlignCenter, QStringLiteral("○"));
    return;
  }
  const int align = (col == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine;
  const QString text = col == 1 ? GridCustomers->Cells(col, row) + u' ' : u' ' + GridCustomers->Cells(col, row);
  canvas.drawText(rect.adjusted(2, 0, -2, 0), align, text);
}

// Only watches the movement. The event always goes on to the base class, so the grid handles the
// mouse as usual. The null test covers events that arrive before the page is built.
bool TDMActionEditor::eventFilter(QObject* watched, QEvent* event) {
  if (GridCustomers && watched == GridCustomers->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    GridCustomersMouseMove(p.x(), p.y());
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

void TDMActionEditor::GridCustomersMouseMove(int x, int y) {
  int col = -1, row = -1;
  const bool inCell = GridCustomers->MouseToCell(x, y, col, row);
  const bool title = inCell && row == 0;
  const bool check = inCell && col == 0 && RowCustomer(row);
  GridCustomers->viewport()->setCursor(title || check ? Qt::PointingHandCursor : Qt::ArrowCursor);
  GridCustomers->setToolTip(title ? QStringLiteral("ここをクリックすると、その項目について並べ変わります") : QString());
}

// The flag holds the opposite of the last direction. After a reset it is true; the first title
// click turns it to false and sorts descending, the second turns it back and sorts ascending, even
// if it is on another column.
bool TDMActionEditor::SortDescending() { return !SortDescendingFlag; }
void TDMActionEditor::ResetSortDirection() { SortDescendingFlag = true; }

void TDMActionEditor::GridCustomersTitleClick(int col) {
  // FSorting refuses a second click while a sort is under way. The hidden columns at the end are
  // no sort keys.
  if (FSorting || col < 0 || col >= ColShop) return;
  FSorting = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SortDescendingFlag = !SortDescendingFlag;
  const bool descending = !SortDescendingFlag;
  FSortCol = col;
  // A click on the check column still reverses the direction and moves the highlight, but leaves
  // the order alone.
  if (col != 0) {
    TCustomerList* list = FWorkCopy->Customers();
    // A stable sort: equal keys keep their order.
    std::vector<TCustomer*> items;
    for (TCustomer* c : *list) items.push_back(c);
    std::stable_sort(items.begin(), items.end(), [col, descending](const TCustomer* a, const TCustomer* b) {
      // Descending asks for a greater key instead of reversing the finished order, so recipients
      // with equal keys keep their sequence in both directions.
      const int d = CompareByColumn(a, b, col);
      return descending ? d > 0 : d < 0;
    });
    // The campaign's own list is put in order, so output and export follow the sort. After step i
    // the first i + 1 places are final: A B C to be sorted as C A B becomes so with the first move
    // of C to place 0, and the remaining moves change nothing.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) list->Move(list->IndexOf(items[static_cast<size_t>(i)]), i);
  }
  FillCustomerGrid();
  QApplication::restoreOverrideCursor();
  FSorting = false;
}

// ---------------------------------------------------------------- rules and selection

void TDMActionEditor::OmitUnknownAddress() {
  // Recipients are only ever deselected here, so one left out by hand stays out and a second run
  // changes nothing. What counts as reachable depends on the medium: one valid e-mail address, one
  // of two telephone numbers, or any address text beyond blanks.
  const int media = FWorkCopy->MediaType;
  for (TCustomer* c : *FWorkCopy->Customers()) {
    const TAddress* a = c->Address();
    bool unknown = false;
    if (media == dmEmail) unknown = !HasValidMail(c);
    else if (media == dmTelephone) unknown = a->Tel1.trimmed().isEmpty() && a->Tel2.trimmed().isEmpty();
    else unknown = (a->Address1() + u' ' + a->Address2()).trimmed().isEmpty();
    if (unknown) c->SetEnabled(false);
  }
  FillCustomerGrid();
}

void TDMActionEditor::OmitRefusal() {
  const int media = FWorkCopy->MediaType;
  for (TCustomer* c : *FWorkCopy->Customers()) {
    bool refuses = false;
    if (media == dmEmail) refuses = c->DisabledEmailDM;
    else if (media == dmTelephone) refuses = c->DisabledLetterDM || c->DisabledEmailDM;
    else refuses = c->DisabledLetterDM;
    if (refuses) c->SetEnabled(false);
  }
  FillCustomerGrid();
}

void TDMActionEditor::SelectMenuClick(int item) {
  if (item == 0) return OmitUnknownAddress();
  if (item == 1) return OmitRefusal();
  TCustomerList* list = FWorkCopy->Customers();
  const int current = GridCustomers->Row() - 1;
  // Entries 2 to 5 start from the current row and do nothing without a recipient there; "select
  // all" and "select none" need no row.
  if (item <= 5 && !RowCustomer(current + 1)) return;
  for (int i = 0; i < list->Count(); ++i) {
    bool hit = true;
    // The current row belongs to both halves. With the fifth recipient current the index is 4:
    // entries 2 and 3 reach 0 to 4, entries 4 and 5 reach 4 to the end, and the recipients outside
    // keep their check marks. Of these entries the even ones select and the odd ones deselect.
    if (item == 2 || item == 3) hit = i <= current;
    else if (item == 4 || item == 5) hit = i >= current;
    if (hit) list->GetItem(i)->SetEnabled(item == 2 || item == 4 || item == 6);
  }
  FillCustomerGrid();
}

void TDMActionEditor::ButtonAddCustomersClick() {
  if (!DMActionEditorHooks().EditSearchOption) return;
  auto search = TCustomerSearchResult::New();
  // The hook shows the search conditions and fills the option; false means cancelled. The result
  // object lives only in this method, so whatever is to stay must be added to the campaign's list.
  if (!DMActionEditorHooks().EditSearchOption(search->Option())) return;
  TCustomerList* found = search->Customers();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The work tables come first, because the statement that follows is built to read them.
    GetDModuleCustomer()->PrepareSearchTables(search->Option());
    GetDModuleCustomer()->SearchCustomers(search->Option()->GetSQL()->ToQStringList(), found,
                                          search->Option()->GetSQLParams());
  } catch (...) {
    // Override cursors are stacked, so the wait cursor has to be taken off before the error
    // travels on; otherwise it would stay for the whole application.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  if (found->Count() == 0) {
    ShowMessage(QStringLiteral("該当する顧客は見つかりませんでした"));
    return;
  }
  if (Dialogs().MessageDlg(Thousands(found->Count()) + QStringLiteral("人の顧客が見つかりました。") +
                               CrLf + QStringLiteral("リストに追加しますか？") + CrLf + QStringLiteral("（重複は除外されます）"),
                           TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  TCustomerList* list = FWorkCopy->Customers();
  // Found customers are compared by key with the recipients who were listed before the adding
  // began, not with those added in this loop. With 300 listed and 50 found, 20 of them known, the
  // list ends at 330.
  const int before = list->Count();
  for (TCustomer* c : *found) {
    bool known = false;
    for (int i = 0; i < before && !known; ++i) known = list->GetItem(i)->GetCustomerKey() == c->GetCustomerKey();
    if (known) continue;
    auto* copy = static_cast<TCustomer*>(list->AddItem(c, true));  // two shops' customers may share a number
    // A new recipient starts selected and not done, whatever the found record carried in these two
    // fields, which have a meaning of their own in a campaign.
    copy->SetEnabled(true);
    copy->Tag = dmNotDone;
  }
  // Both rules run over the whole list, not just the additions: an earlier recipient without an
  // address, or one who refuses, loses his check mark again even if it had been set by hand.
  OmitUnknownAddress();
  OmitRefusal();
  FillCustomerGrid();
  FWorkCopy->UpdateTime = Now();
}

void TDMActionEditor::ButtonOmitDMClick() {
  if (!DMActionCache) return;
  TDMListDlg* picker = GetDMListDlg();
  {
    // The lock covers only the sorting and ends with this block, before the dialog opens; held
    // longer, it would keep other threads out of the cache for as long as the user is choosing.
    auto lock = DMActionCache->Lock();
    DMActionCache->SortByDate(true);
  }
  picker->SetList(DMActionCache);
  if (!picker->Execute()) return;
  TCustomerList* collected = picker->CollectedCustomers();
  if (Dialogs().MessageDlg(QStringLiteral("選択したDMを送っている顧客の選択を解除します。") + CrLf + CrLf +
                               QStringLiteral("選択したDMを送っている顧客：") +
                               Thousands(collected->Count()) + QStringLiteral("人") + CrLf + CrLf +
                               QStringLiteral("よろしいですか？"),
                           TMsgDlgType::mtConfirmation, mbYes | mbCancel) != mrYes)
    return;
  // The customers from past campaigns are other objects than the recipients here, so they are
  // matched by key. The set keeps that to one lookup per recipient. Matches are deselected and
  // stay on the list.
  QSet<QString> keys;
  for (TCustomer* c : *collected) keys.insert(c->GetCustomerKey());
  for (TCustomer* c : *FWorkCopy->Customers())
    if (c->GetEnabled() && keys.contains(c->GetCustomerKey())) c->SetEnabled(false);
  FillCustomerGrid();
}

// ---------------------------------------------------------------- output

void TDMActionEditor::RebuildSelected() {
  // Built anew from the check marks at each use and in list order, so output, export and result
  // check follow the selection and sort on the screen.
  FSelected->Clear();
  for (TCustomer* c : *FWorkCopy->Customers())
    if (c->GetEnabled()) FSelected->AddItem(c, false);
}

void TDMActionEditor::ButtonDoActionClick() {
  // Has to come before the branch, since mail sending and both kinds of printing read FSelected. A
  // telephone campaign prints a customer list to call from; the other print media get addresses.
  RebuildSelected();
  switch (FWorkCopy->MediaType) {
    case dmEmail: return SendMails();
    case dmTelephone: return PrintOutput(false);
    default: return PrintOutput(true);
  }
}

void TDMActionEditor::SendMails() {
  const TSendMailEnv& env = Environment->SendMail;
  const int selected = FSelected->Count();
  // The limit itself is already too many, as the message says: with 500 set, 499 recipients pass
  // and 500 are refused. 0 switches the limit off.
  if (env.LimitCount > 0 && selected >= env.LimitCount) {
    ShowWarning(QString::number(env.LimitCount) + QStringLiteral("件以上のメールを同時に送ることはできません") + CrLf +
                QStringLiteral("現在「") + QString::number(selected) + QStringLiteral("」人の顧客が選択されています。") + CrLf +
                QStringLiteral("選択を少なくして、再度実行してください"));
    return;
  }
  if (env.NeedSpan > 0) {
    const TDateTime last = LoadSendMailLastTime();
    // TDateTime counts in days, so the minutes are divided by those of a day: 30 minutes are 30 /
    // 1440, about 0.0208, and after a send at 10:00 the next is allowed from 10:30. A last time of
    // 10 or below means that no send is recorded, and nothing is blocked.
    const TDateTime next = last + env.NeedSpan / MinsPerDay;
    if (last > 10 && Now() < next) {
      ShowWarning(QStringLiteral("前回の送信から") + QString::number(env.NeedSpan) +
                  QStringLiteral("分以上の時間を空ける必要があります。") + CrLf + QStringLiteral("前回送信時刻は「") +
                  FormatDateTime(QStringLiteral("mm\"月\"dd\"日(\"ddd\")\" hh\"時\"nn\"分\""), last) +
                  QStringLiteral("」です") + CrLf + QStringLiteral("「") +
                  FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), next) + QStringLiteral("」まで送信できません"));
      return;
    }
  }
  const int accepted = GetSendMailDlg()->ExecuteBulkSend(FWorkCopy.get(), FSelected.get());
  FWorkCopy->UpdateTime = Now();
  // The grid is refilled before the count is looked at, so send errors show in the status column
  // even when no mail was accepted.
  FillCustomerGrid();
  // A run that sent nothing (no server, a refused login) neither counts as output nor blocks
  // the next send for NeedSpan minutes.
  if (accepted <= 0) return;
  FWorkCopy->OutputTime = Now();
  FOutputDone = true;
  NoteOutputStatus();
  SaveSendMailLastTime(Now());
}

// For printing only; SendMails sets the same fields itself, because it must first know that at
// least one mail was accepted.
void TDMActionEditor::MarkOutput() {
  FillCustomerGrid();
  FOutputDone = true;
  FWorkCopy->UpdateTime = Now();
  FWorkCopy->OutputTime = Now();
  NoteOutputStatus();
}

void TDMActionEditor::NoteOutputStatus() {
  // Sent or printed: the campaign is under way ("実施中"), no longer "実施前"; "済" stays the
  // staff's own choice (完了済み).
  if (FWorkCopy->Status == 0) FWorkCopy->Status = 1;
}

void TDMActionEditor::PrintOutput(bool labels) {
  TCustomerPrintDlg* dlg = CustomerPrintDlg();
  // One handler serves preview and print, and the parameter tells which is running. Only a real
  // print reaches MarkOutput, so looking at a preview leaves the status and output time alone.
  auto run = [this, labels](TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
    const bool preview = param->Preview;
    if (!labels) {
      // The exception also skips MarkOutput, so a list that could not be printed is not noted as
      // output.
      if (!DMActionEditorHooks().PrintCustomerList) throw EAbort(QStringLiteral("顧客一覧の印刷がありません"));
      DMActionEditorHooks().PrintCustomerList(FSelected.get(), QStringLiteral("顧客リスト"), FWorkCopy->GetCaption(), preview);
    } else if (Environment->GetPrintLabelEnv() && Environment->GetPrintLabelEnv()->DirectToPostCard) {
      TFormDMPostCardPrint* form = GetFormDMPostCardPrint();
      form->SetCustomerList(FSelected.get());
      preview ? form->Preview() : form->Print();
    } else {
      TFormLabelPrint* form = GetFormLabelPrint();
      form->SetCustomerList(FSelected.get());
      preview ? form->Preview() : form->Print();
    }
    if (!preview) MarkOutput();
  };
  dlg->OnCheckPassword = nullptr;
  dlg->OnPreview = run;
  dlg->OnPrint = run;
  dlg->Param->Orientation = 0;
  // The dialog's header and the print job say what is printed, of which campaign.
  const bool postCards = labels && Environment->GetPrintLabelEnv() && Environment->GetPrintLabelEnv()->DirectToPostCard;
  dlg->Param->JobTitle = CampaignPrintTitle(!labels ? QStringLiteral("顧客リストの印刷")
                                            : postCards ? QStringLiteral("はがきの宛名印刷")
                                                        : QStringLiteral("宛名ラベルの印刷"));
  dlg->Execute();
}

QString TDMActionEditor::CampaignPrintTitle(const QString& what) const {
  // Taken from the title box, so a title just typed is used as it stands. "春の案内" gives
  // "宛名ラベルの印刷（春の案内）"; a blank title leaves the bare description without brackets.
  const QString title = EBoxTitle->text().trimmed();
  return title.isEmpty() ? what : what + QStringLiteral("（") + title + QStringLiteral("）");
}

namespace {

// The record a sent mail keeps ("To:", "Subject:" ... lines) as the staff read it.
QString DMSentMailRecordText(const QString& record) {
  static const std::pair<const char*, const char*> labels[] = {
      {"To:", "宛先："}, {"BCC:", "BCC："}, {"From:", "差出人："}, {"Time:", "送信日時："},
      {"Subject:", "件名："}, {"Body:", "本文："}};
  // Line ends are reduced to a single character for splitting and restored when joining, so
  // records with either kind are read alike.
  QStringList lines = QString(record).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
  for (QString& line : lines)
    for (const auto& [stored, shown] : labels)
      if (line.startsWith(QLatin1String(stored))) {
        // Only the label at the start of the line is exchanged and the rest kept with its spacing:
        // "Subject: Hello" becomes "件名： Hello". The break stops the label search for this line
        // after the first match.
        line = QString::fromUtf8(shown) + line.mid(int(qstrlen(stored)));
        break;
      }
  return lines.join(CrLf);
}

}  // namespace

void TDMActionEditor::ButtonPreviewClick() {
  TCustomer* c = RowCustomer(GridCustomers->Row());
  if (!c) return;
  const QString caption = QStringLiteral("メールの内容確認（") + c->GetFullName() + u'）';
  // Before sending, the text is built from the campaign as it is now, with the placeholders filled
  // for this customer. Afterwards the record kept in ListValue is shown, so later edits of the
  // campaign text do not alter what is reported as sent.
  if (c->Tag == dmNotDone) {
    const TMailContent* content = FWorkCopy->MailContent();
    Dialogs().MessageDlg(QStringLiteral("未送信") + CrLf + CrLf + QStringLiteral("件名：") +
                             ExpandMailText(content->GetCaption(), FWorkCopy.get(), c) + CrLf + CrLf +
                             QStringLiteral("本文：") + CrLf + ExpandMailText(content->Body()->Text(), FWorkCopy.get(), c),
                         TMsgDlgType::mtInformation, mbOK, caption);
  } else {
    Dialogs().MessageDlg(GetRecipientStatusName(FWorkCopy->MediaType, c->Tag) + CrLf + CrLf +
                             DMSentMailRecordText(c->ListValue),
                         TMsgDlgType::mtInformation, mbOK, caption);
  }
}

void TDMActionEditor::ButtonConfigClick() {
  switch (FWorkCopy->MediaType) {
    case dmEmail: EditSendMailSettings(); break;
    case dmTelephone: break;
    default: GetPrintLabelConfigDlg()->Execute(); break;
  }
}

void TDMActionEditor::ButtonExportClick() {
  // The password comes first, before a file name is asked for or a customer is copied.
  if (!AskFunctionPassword()) return;
  QString fileName = QStringLiteral("顧客リスト-") + FWorkCopy->GetCaption() + QStringLiteral(".csv");
  if (!AskCsvFileName(fileName)) return;
  RebuildSelected();
  TStringGrid grid;
  grid.SetColCount(CustomerColCount);
  grid.SetFixedCols(0);
  grid.SetFixedRows(0);
  grid.SetRowCount(FSelected->Count() + 1);
  const int media = FWorkCopy->MediaType;
  for (int c = 0; c < CustomerColCount; ++c) {
    grid.SetCells(c, 0, GridCustomers->GridColumns().Items(c)->Caption());
    // Columns the medium does not use get the hidden width in the export grid too, here regardless
    // of the "show everything" box.
    grid.SetColWidths(c, c >= 1 && c < ColShop && HiddenForMedia(media, c) ? -1 : 64);
  }
  int out = 1;
  // Goes through the grid rows to keep the order on the screen and copies the cell texts, so a
  // detail that is masked there is masked in the file. FSelected only supplied the row count; both
  // tests use the same check mark and therefore agree.
  for (int r = 1; r < GridCustomers->RowCount(); ++r) {
    TCustomer* c = RowCustomer(r);
    if (!c || !c->GetEnabled()) continue;
    for (int col = 0; col < CustomerColCount; ++col) grid.SetCells(col, out, GridCustomers->Cells(col, r));
    ++out;
  }
  if (ExportGridToCsv(&grid, fileName) != 0) ShowCsvWriteError(fileName);
}

void TDMActionEditor::ButtonUnlockClick() {
  if (!Environment) return;
  // Asked before the password dialog opens, so during the waiting time no entry is taken at all.
  if (!TCustomerAccessThrottle::Allowed(Now())) {
    ShowMessage(QStringLiteral("パスワードの入力に続けて失敗しました。しばらく待ってからもう一度入力してください。"));
    return;
  }
  QString entry;
  if (!InputPasswordDialog(QStringLiteral("パスワードの入力"),
                           QStringLiteral("表示するにはパスワードが必要です") + CrLf + QStringLiteral("パスワードを入力してください"),
                           entry) ||
      entry.isEmpty())
    return;
  // The check works on a copy and may rewrite it. The setting takes the new value only when the
  // check succeeded and reports an upgrade.
  QString stored = Environment->Security.CustomerAccessPassword;
  bool upgraded = false;
  if (!CheckCustomerAccessPassword(entry, stored, upgraded)) {
    TCustomerAccessThrottle::Failed(Now());
    ShowMessage(QStringLiteral("パスワードが無効です"));
    return;
  }
  TCustomerAccessThrottle::Succeeded();
  if (upgraded) {
    Environment->Security.CustomerAccessPassword = stored;
    try {
      SaveSecurityEnv(Environment->Security);
    } catch (const std::exception& e) {
      // A failed save is logged and nothing more: the password was right, so the unlocking goes
      // ahead.
      AddErrorLogLine(QStringLiteral(" 顧客情報のパスワードの保存: ") + QString::fromUtf8(e.what()));
    }
  }
  // The permission is kept in the shared environment, not in this editor. The refill has to follow
  // it, since the cells still hold the masked texts.
  Environment->Security.CustomerAccessUnlocked = true;
  FillCustomerGrid();
  ButtonUnlock->hide();
}

// ---------------------------------------------------------------- results

void TDMActionEditor::ButtonCheckClick() { CheckResults(); }

void TDMActionEditor::CheckResults() {
  FResults->Clear();
  // Results are for the recipients selected now, so a changed selection needs a new check. Each
  // gets a row without a visit date first, and CheckDMResults then enters the visits found in the
  // period.
  RebuildSelected();
  for (TCustomer* c : *FSelected) FResults->AddItem(TDMActionResult::New(c).release(), false);
  GetDModuleAction()->CheckDMResults(FResults.get(), FWorkCopy->StartDate, FWorkCopy->EndDate);
  // As in the recipient grid one data row remains when there is nothing to show, and the loop
  // below blanks texts left from an earlier check.
  GridResult->SetRowCount(std::max(1, FResults->Count()) + 1);
  for (int r = 1; r < GridResult->RowCount(); ++r)
    for (int c = 0; c < 4; ++c) GridResult->SetCells(c, r, QString());
  for (int i = 0; i < FResults->Count(); ++i) {
    TDMActionResult* res = FResults->GetItem(i);
    GridResult->SetObjects(0, i + 1, res);
    GridResult->SetCells(0, i + 1, QString::number(res->ID()));
    GridResult->SetCells(1, i + 1, res->GetCaption());
    GridResult->SetCells(2, i + 1, res->Customer ? res->Customer->GetSexName() : QString());
    GridResult->SetCells(3, i + 1,
                         res->IsVisited() ? FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), res->VisitDate) : QString());
  }
  FResultsChecked = true;
  const int n = FResults->Count();
  const int visited = FResults->VisitedCount();
  QString text = QStringLiteral("　DMを出した ") + Thousands(n) + QStringLiteral("人の顧客のうち ") +
                 Thousands(visited) + QStringLiteral("人の顧客が来店しました");
  // Without recipients the rate is left out, which also avoids dividing by zero. The conversion to
  // double keeps the fraction: 3 visitors of 40 give 7.5, where whole numbers would give 0.
  if (n > 0)
    text += QStringLiteral("　（戻り率：") + FormatFloat(QStringLiteral("0.0%"), double(visited) / n * 100) + QStringLiteral("）");
  LabelResult->setText(text);
}
