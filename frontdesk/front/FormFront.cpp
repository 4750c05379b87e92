/*
 * Runs the reception page: an upper grid of the customers in the shop, a lower grid of the slips
 * settled today with their totals, and the buttons and menus that act on the selected row. Both
 * grids are views of the global slip lists, and their rows hold pointers to slips of those lists,
 * so a change to a list has to be followed by a refill of its grid. The constructor builds the
 * widgets and FormCreate then applies the settings. While the page is active on shared data, a
 * folder monitor compares change counters and reloads what other PCs changed; during a dialog that
 * sets FBusy the reload is put off until the dialog ends.
 */
#include "frontdesk/front/FormFront.h"

#include "core/model/CustomerMasters.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/DirMontr.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/FormUtilitySlips.h"
#include "ui/pages/PageToolButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

// The column each list was last sorted by, -1 for none; GridDrawCell highlights the header of that
// column.
int InShopSortColumn = -1;
int DoneSortColumn = -1;

namespace {

// Columns of the in-shop grid before the visit types, and of the settled grid (layout 0).
constexpr int kFrontInShopFirstVisitCol = 7;
// The columns after the visit types shift with their number. With 4 visit types they take columns
// 5 to 8 of the settled grid, and the first sales column is 9.
constexpr int kFrontDoneFirstVisitCol = 5;

// The display options fall back when no Environment exists: both areas are shown, while the
// options below that add something stay off.
bool FrontShowInShop() { return !Environment || Environment->Front.ShowInShop; }
bool FrontShowReserve() { return !Environment || Environment->Front.ShowReserve; }
bool FrontUseCheapEditor() { return Environment && Environment->Front.UseCheapEditor; }
bool FrontParamToCaption() { return Environment && Environment->Front.CustomerParamToCaption; }
bool FrontDataShared() { return Environment && Environment->DataShared; }
bool FrontEnabledLog() { return Environment && Environment->Front.EnabledLog && FrontLog; }
// The shop chosen on this PC goes before the configured one; 0 means that neither is known.
int FrontShopID() { return CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0); }

int FrontVisitKindCount() { return ShopVisitTypeList ? ShopVisitTypeList->Count() : 0; }

// The slip's visit type shown in a visit-type column (the header object is the master
// visit type); nil for other columns.
TVesmarSlipVisitType* FrontColumnVisit(const TStringGrid* grid, int col, const TVesmarSlip* slip) {
  // The header object of a column is null, the SlipGridTextColumn marker or a master visit type.
  // The first two must be ruled out before the cast, as the pointer itself carries no type.
  const void* header = grid->Objects(col, 0);
  if (!slip || !header || header == SlipGridTextColumn) return nullptr;
  return slip->VisitTypes()->FindByID(static_cast<const TVisitType*>(header)->ID());
}

// The staff ID of the slip's visit type at index, 0 without staff (or when it is off).
int FrontVisitStaffID(const TVesmarSlip* slip, int visitIndex) {
  // An index outside the master list counts as no staff, so a comparison by a column that has gone
  // gives equal slips and no bad access.
  if (!ShopVisitTypeList || visitIndex < 0 || visitIndex >= ShopVisitTypeList->Count()) return 0;
  const TVesmarSlipVisitType* vt = slip->VisitTypes()->FindByID(ShopVisitTypeList->GetItem(visitIndex)->ID());
  return vt && vt->GetEnabled() && vt->Staff ? vt->Staff->ID() : 0;
}

int FrontCustomerShopID(const TVesmarSlip* slip) {
  const TCustomer* c = slip->Customer();
  return c && c->Shop ? c->Shop->ID() : 0;
}
int FrontCustomerID(const TVesmarSlip* slip) { return slip->Customer() ? slip->Customer()->ID() : 0; }

template <class T>
int FrontCompare(const T& a, const T& b) {
  // Compares and does not subtract, because the result is an int: two times of the same day differ
  // by less than 1 and a truncated difference would call them equal.
  return a < b ? -1 : (b < a ? 1 : 0);
}

int FrontCompareYen(const TVesmarSlip* a, const TVesmarSlip* b, int kind) {
  // Both sides are rounded to whole yen first, so fractions of a yen do not decide the order.
  return FrontCompare(RoundCurrencyToYen(a->GetSales(kind)), RoundCurrencyToYen(b->GetSales(kind)));
}

// Kind 3 less kind 2: the sales without tax as the settled grid shows them.
Currency FrontSalesWithoutTax(const TVesmarSlip* s) { return s->GetSales(3) - s->GetSales(2); }

void FrontFillLabel(QLabel* label, TColor color) {
  // A QLabel leaves its background to the parent unless this is set, and the palette colour below
  // would not show.
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, ToQColor(color));
  label->setPalette(p);
}

void FrontLabelTextColor(QLabel* label, TColor color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, ToQColor(color));
  label->setPalette(p);
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------

TFormFront::TFormFront(QWidget* parent) : TFormCustomChild(parent) {
  // Builds the widgets, wires the events and leaves out what depends on the settings; FormCreate
  // does that part. The handlers capture this, and the widgets and actions they hang on are owned
  // by the form through their Qt parents.
  setObjectName(QStringLiteral("FormFront"));
  SetCaption(QStringLiteral("受付と予約"));

  ButtonAddInShop = MakePageToolButton(ToolBar, "ButtonAddInShop", QStringLiteral("来店"), 1);
  ButtonEdit = MakePageToolButton(ToolBar, "ButtonEdit", QStringLiteral("清算"), 2);
  ButtonDel = MakePageToolButton(ToolBar, "ButtonDel", QStringLiteral("来店取消"), 3);
  ButtonSep1 = MakePageToolButton(ToolBar, "ButtonSep1", QString(), 4, 8);
  ButtonAddDone = MakePageToolButton(ToolBar, "ButtonAddDone", QStringLiteral("伝票追加"), 5);
  ButtonSep2 = MakePageToolButton(ToolBar, "ButtonSep2", QString(), 6, 8);
  ButtonReserve = MakePageToolButton(ToolBar, "ButtonReserve", QStringLiteral("予約表"), 7);
  ButtonSep3 = MakePageToolButton(ToolBar, "ButtonSep3", QString(), 8, 8);
  ButtonEditSlipDetail = MakePageToolButton(ToolBar, "ButtonEditSlipDetail", QStringLiteral("詳細編集"), 9);
  ButtonCustomerInfo = MakePageToolButton(ToolBar, "ButtonCustomerInfo", QStringLiteral("顧客情報"), 10);
  ButtonSearchCustomer = MakePageToolButton(ToolBar, "ButtonSearchCustomer", QStringLiteral("顧客検索"), 11);
  // Separators are buttons too; disabled, they take no clicks.
  for (TXvButton* sep : {ButtonSep1, ButtonSep2, ButtonSep3}) sep->setEnabled(false);
  SetControlHint(ButtonAddInShop, QStringLiteral("新たに来店した顧客を追加します"));
  SetControlHint(ButtonAddDone, QStringLiteral("来店をせずに直接伝票を作成します"));
  SetControlHint(ButtonReserve, QStringLiteral("予約の一覧を表示します"));
  SetControlHint(ButtonCustomerInfo, QStringLiteral("顧客の情報を表示します"));
  SetControlHint(ButtonSearchCustomer, QStringLiteral("顧客を検索して処理を選択します"));
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonAddInShop->OnClick = [this](QObject*) { ButtonAddInShopClick(); };
  ButtonAddDone->OnClick = [this](QObject*) { ButtonAddDoneClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonEditSlipDetail->OnClick = [this](QObject*) { ButtonEditSlipDetailClick(); };
  ButtonReserve->OnClick = [this](QObject*) { ButtonReserveClick(); };
  ButtonCustomerInfo->OnClick = [this](QObject*) { ButtonCustomerInfoClick(); };
  ButtonSearchCustomer->OnClick = [this](QObject*) { ButtonSearchCustomerClick(); };

  // Upper panel: the customers in the shop.
  Splitter1 = new QSplitter(Qt::Vertical, ClientArea);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  // Keeps a panel from being dragged down to nothing, where the user could no longer see that its
  // list exists.
  Splitter1->setChildrenCollapsible(false);
  PanelInShop = new QWidget(Splitter1);
  PanelInShop->setObjectName(QStringLiteral("PanelInShop"));
  LabelInShop = new QLabel(QStringLiteral("　現在来店中のお客様"), PanelInShop);
  LabelInShop->setObjectName(QStringLiteral("LabelInShop"));
  GridInShop = new TStringGrid(PanelInShop);
  GridInShop->setObjectName(QStringLiteral("GridInShop"));
  auto* upper = new QVBoxLayout(PanelInShop);
  upper->setContentsMargins(0, 0, 0, 0);
  upper->setSpacing(0);
  upper->addWidget(LabelInShop);
  upper->addWidget(GridInShop, 1);

  // Lower panel: the customers settled today and the totals.
  PanelDone = new QWidget(Splitter1);
  PanelDone->setObjectName(QStringLiteral("PanelDone"));
  LabelDone = new QLabel(QStringLiteral("　本日清算済みのお客様"), PanelDone);
  LabelDone->setObjectName(QStringLiteral("LabelDone"));
  GridDone = new TStringGrid(PanelDone);
  GridDone->setObjectName(QStringLiteral("GridDone"));
  PanelTotal = new QWidget(PanelDone);
  PanelTotal->setObjectName(QStringLiteral("PanelTotal"));
  auto* totals = new QGridLayout(PanelTotal);
  totals->setContentsMargins(4, 2, 4, 2);
  auto caption = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, PanelTotal);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    FrontFillLabel(l, clGridHeader);
    return l;
  };
  auto figure = [this](const char* name) {
    auto* l = new QLabel(PanelTotal);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(96);
    FrontFillLabel(l, clWhite);
    return l;
  };
  LabelCountCaption = caption("LabelCountCaption", QStringLiteral("総 客 数"));
  LabelTechCaption = caption("LabelTechCaption", QStringLiteral("技術売上"));
  LabelItemCaption = caption("LabelItemCaption", QStringLiteral("店販売上"));
  LabelSubTotalCaption = caption("LabelSubTotalCaption", QStringLiteral("小計(税抜)"));
  LabelTaxCaption = caption("LabelTaxCaption", QStringLiteral("消 費 税"));
  LabelTotalCaption = caption("LabelTotalCaption", QStringLiteral("総売上（税込）"));
  LabelCount = figure("LabelCount");
  LabelTechSales = figure("LabelTechSales");
  LabelItemSales = figure("LabelItemSales");
  LabelSubTotal = figure("LabelSubTotal");
  LabelTax = figure("LabelTax");
  LabelTotal = figure("LabelTotal");
  LabelTaxEntry = new QLabel(PanelTotal);
  LabelTaxEntry->setObjectName(QStringLiteral("LabelTaxEntry"));
  ButtonDetail = new TXvButton(PanelTotal);
  ButtonDetail->setObjectName(QStringLiteral("ButtonDetail"));
  ButtonDetail->SetCaption(QStringLiteral("詳細"));
  ButtonDetail->setFixedSize(64, 36);
  ButtonDetail->OnClick = [this](QObject*) { ButtonDetailClick(); };
  // The two lists run in parallel: entry i of both goes into grid column i, the caption in row 0
  // and its figure in row 1. A new total has to be put at the same place in both.
  const QList<QLabel*> captions = {LabelCountCaption,    LabelTechCaption, LabelItemCaption,
                                   LabelSubTotalCaption, LabelTaxCaption,  LabelTotalCaption};
  const QList<QLabel*> figures = {LabelCount, LabelTechSales, LabelItemSales, LabelSubTotal, LabelTax, LabelTotal};
  for (int i = 0; i < captions.size(); ++i) {
    totals->addWidget(captions[i], 0, i);
    totals->addWidget(figures[i], 1, i);
  }
  totals->addWidget(LabelTaxEntry, 0, int(captions.size()), 2, 1);
  totals->addWidget(ButtonDetail, 0, int(captions.size()) + 1, 2, 1);
  // Six captions fill columns 0 to 5. Column 6, with the tax entry label, takes the spare width
  // and so pushes the detail button in column 7 to the right edge.
  totals->setColumnStretch(int(captions.size()), 1);
  auto* lower = new QVBoxLayout(PanelDone);
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(0);
  lower->addWidget(LabelDone);
  lower->addWidget(GridDone, 1);
  lower->addWidget(PanelTotal);
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(Splitter1);

  for (QLabel* title : {LabelInShop, LabelDone}) {
    title->setFixedHeight(22);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    // Lets eventFilter see a click on the title, which moves the focus to the list below it.
    title->installEventFilter(this);
  }

  // Pop-up menus.
  PopupInShop = new QMenu(this);
  popInShopAdd = PopupInShop->addAction(QStringLiteral("来店..."));
  popInShopSettle = PopupInShop->addAction(QStringLiteral("清算..."));
  popInShopCancel = PopupInShop->addAction(QStringLiteral("来店取消"));
  PopupInShop->addSeparator();
  popInShopWorking = PopupInShop->addAction(QStringLiteral("施術中"));
  popInShopWorking->setCheckable(true);
  popInShopMemo = PopupInShop->addAction(QStringLiteral("来店時のメモ..."));
  PopupInShop->addSeparator();
  popInShopCustomer = PopupInShop->addAction(QStringLiteral("顧客の情報..."));
  // The states of the entries are worked out each time the menu opens, since the selected slip may
  // have changed since the last time.
  connect(PopupInShop, &QMenu::aboutToShow, this, [this] { PopupInShopPopup(); });
  connect(popInShopCancel, &QAction::triggered, this, [this] { ButtonDelClick(); });
  connect(popInShopWorking, &QAction::triggered, this, [this] { popInShopWorkingClick(); });
  connect(popInShopMemo, &QAction::triggered, this, [this] {
    TVesmarSlip* slip = SelectedSlip(GridInShop);
    // True asks for the memos on the user's demand; a mere selection of the row passes false.
    if (slip && slip->Customer() && OnShowNextMemos) OnShowNextMemos(slip->Customer(), true);
  });
  connect(popInShopCustomer, &QAction::triggered, this, [this] { ButtonCustomerInfoClick(); });
  PopupDone = new QMenu(this);
  popDoneEdit = PopupDone->addAction(QStringLiteral("伝票編集"));
  popDoneDetail = PopupDone->addAction(QStringLiteral("伝票の詳細編集"));
  popDoneDelete = PopupDone->addAction(QStringLiteral("削除"));
  PopupDone->addSeparator();
  popDoneCustomer = PopupDone->addAction(QStringLiteral("顧客の情報"));
  connect(popDoneDelete, &QAction::triggered, this, [this] { ButtonDelClick(); });
  connect(popDoneCustomer, &QAction::triggered, this, [this] { ButtonCustomerInfoClick(); });
  connect(popInShopAdd, &QAction::triggered, this, [this] { ButtonAddInShopClick(); });
  connect(popInShopSettle, &QAction::triggered, this, [this] {
    // The active list is set before the click handler runs, so the action applies to the list this
    // menu belongs to.
    SetActiveGrid(GridInShop);
    ButtonEditClick();
  });
  connect(popDoneEdit, &QAction::triggered, this, [this] {
    SetActiveGrid(GridDone);
    ButtonEditClick();
  });
  connect(popDoneDetail, &QAction::triggered, this, [this] {
    SetActiveGrid(GridDone);
    ButtonEditSlipDetailClick();
  });

  for (TStringGrid* grid : {GridInShop, GridDone}) {
    // GridDrawCell paints the whole cell, background included, so the grid's own drawing is
    // switched off.
    grid->SetDefaultDrawing(false);
    grid->SetOptions(grid->Options() | goColSizing | goThumbTracking);
    // Without tracking, Qt sends mouse moves only while a button is held, and the hints and the
    // hand cursor would not follow the pointer.
    grid->viewport()->setMouseTracking(true);
    // Two filters are needed: mouse moves arrive at the viewport, focus and key events at the grid
    // itself.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    grid->OnDrawCell = [this](QObject* sender, QPainter& canvas, int col, int row, const QRect& rect,
                              TGridDrawState) { GridDrawCell(static_cast<TStringGrid*>(sender), canvas, col, row, rect); };
    grid->OnMouseDown = [this](QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
      if (button == Qt::LeftButton) GridMouseDown(static_cast<TStringGrid*>(sender), x, y);
    };
    grid->OnDblClick = [this, grid](QObject*) {
      // A double click on a header or an empty grid has no business opening an editor, so a slip
      // must be selected.
      if (SelectedSlip(grid)) {
        SetActiveGrid(grid);
        ButtonEditClick();
      }
    };
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
      // Makes the list active before its menu shows. The menu entries that do not set the list
      // themselves, such as the cancel entry, rely on this.
      SetActiveGrid(grid);
      (grid == GridInShop ? PopupInShop : PopupDone)->popup(grid->mapToGlobal(pos));
    });
  }

  DMonitorLock = new TDirMonitor(this);
  DMonitorLock->setObjectName(QStringLiteral("DMonitorLock"));
  // The counters are read from one lock folder, so the folders below it need no watching. The
  // monitor is started in FormActivate, not here.
  DMonitorLock->SetIncludeSubDir(false);
  DMonitorLock->SetFilter(dmfFileName | dmfSize | dmfLastWrite);
  DMonitorLock->OnChange = [this](TDirMonitor*) { DMonitorLockChange(); };
}

TFormFront::~TFormFront() = default;

void TFormFront::FormCreate() {
  // Applies the settings to the widgets of the constructor: which areas and buttons are visible,
  // the captions, the row height and the folder to watch. The active list is chosen here as well,
  // so FActiveGrid is set before a button can use it.
  TFormCustomChild::FormCreate();
  FBusy = false;
  FReloadPending = false;
  SetupSlipGridHeader(GridDone, false, 0);
  InShopSortColumn = -1;
  // The monitor is stopped while its folder and interval change; FormActivate starts it again when
  // the data is shared.
  DMonitorLock->SetActive(false);
  DMonitorLock->SetDirectory(Environment ? Environment->LockFileDir : QString());
  // An interval of 0 or less falls back to 2000, so a missing setting does not make the monitor
  // run without pause.
  DMonitorLock->SetInterval(Environment && Environment->CheckInterval > 0 ? Environment->CheckInterval : 2000);

  const bool inShop = FrontShowInShop();
  PanelInShop->setVisible(inShop);
  // With the upper panel hidden, the settled list has to be the active one, or the buttons would
  // act on a grid nobody can see.
  SetActiveGrid(inShop ? GridInShop : GridDone);
  const bool reserve = FrontShowReserve();
  SetCaption(reserve ? QStringLiteral("受付と予約") : QStringLiteral("受付"));
  SetTitle(QStringLiteral("  ") + Caption());
  ButtonReserve->setVisible(reserve);
  ButtonSep2->setVisible(reserve);
  ButtonAddDone->setVisible(inShop);
  ButtonSep1->setVisible(inShop);
  // Without the in-shop list there is no visit to wait for, so the same button is labelled for
  // settling at once.
  ButtonAddInShop->SetCaption(inShop ? QStringLiteral("来店") : QStringLiteral("精算"));

  const int rowHeight = Environment && Environment->Front.GridRowHeight > 0 ? Environment->Front.GridRowHeight : 18;
  GridInShop->SetDefaultRowHeight(rowHeight);
  GridDone->SetDefaultRowHeight(rowHeight);
  ButtonEditSlipDetail->setVisible(FrontUseCheapEditor());
  popDoneDetail->setVisible(FrontUseCheapEditor());
  UpdateHookButtons();
}

void TFormFront::ShowNotBuilt(TXvButton* button, const QString& hint) {
  button->setEnabled(false);
  SetControlHint(button, hint);
}

// Enables the buttons by what is plugged in: a screen that comes through a hook is available once
// its std::function is set. The hooks are tested when this runs, so it has to be called again
// after one has been assigned, or the button keeps its old state.
void TFormFront::UpdateHookButtons() {
  // The buttons that open the slip editor.
  for (TXvButton* b : {ButtonAddInShop, ButtonAddDone, ButtonEditSlipDetail, ButtonEdit}) b->setEnabled(true);
  SetControlHint(ButtonEdit, QStringLiteral("選択した伝票を清算または編集します"));
  SetControlHint(ButtonEditSlipDetail, QStringLiteral("選択した伝票を詳しく編集します"));
  ButtonCustomerInfo->setEnabled(bool(OnEditCustomer));
  SetControlHint(ButtonCustomerInfo, OnEditCustomer ? QStringLiteral("顧客の情報を表示します")
                                                    : QStringLiteral("顧客の編集画面が組み込まれるまで使用できません"));
  popInShopCustomer->setEnabled(bool(OnEditCustomer));
  popDoneCustomer->setEnabled(bool(OnEditCustomer));
  ButtonSearchCustomer->setEnabled(bool(OnSearchCustomer));
  SetControlHint(ButtonSearchCustomer, OnSearchCustomer
                                           ? QStringLiteral("顧客を検索して処理を選択します")
                                           : QStringLiteral("顧客検索の画面が組み込まれるまで使用できません"));
  ButtonReserve->setEnabled(bool(OnShowReserveBook));
  SetControlHint(ButtonReserve, OnShowReserveBook ? QStringLiteral("予約の一覧を表示します")
                                                  : QStringLiteral("予約表が組み込まれるまで使用できません"));
  // Tests the same role as ButtonDetailClick, which then calls the hook tested here. Both choices
  // must stay alike, or an enabled button would do nothing.
  const bool partner = Environment && Environment->HasRole(akGVX);
  ButtonDetail->setEnabled(partner ? bool(OnShowDailyReportForGVX) : bool(OnShowShopDailyTotal));
  SetControlHint(ButtonDetail, ButtonDetail->isEnabled() ? QStringLiteral("本日の集計を表示します")
                                                         : QStringLiteral("日計の画面が組み込まれるまで使用できません"));
}

// ---- active list -------------------------------------------------------------------------

void TFormFront::SetActiveGrid(TStringGrid* grid) {
  // Stored first, because the repaint and the focus change below both come back to it:
  // GridDrawCell marks the selected row of the active grid alone, and the FocusIn branch of
  // eventFilter stops when the grid is already active.
  FActiveGrid = grid;
  const bool done = grid == GridDone;
  // TColor keeps blue in the high byte and red in the low one, so 0x0000FF is red. The active
  // title is red and the other one grey.
  FrontLabelTextColor(done ? LabelDone : LabelInShop, 0x0000FF);
  FrontLabelTextColor(done ? LabelInShop : LabelDone, 0x808080);
  if (done) {
    ButtonEdit->SetCaption(QStringLiteral("伝票編集"));
    ButtonDel->SetCaption(QStringLiteral("伝票削除"));
    SetControlHint(ButtonDel, QStringLiteral("選択した清算済み伝票を削除します"));
  } else {
    ButtonEdit->SetCaption(QStringLiteral("清算"));
    ButtonDel->SetCaption(QStringLiteral("来店取消"));
    SetControlHint(ButtonDel, QStringLiteral("選択した顧客の来店を取り消します"));
  }
  GridInShop->InvalidateGrid();
  GridDone->InvalidateGrid();
  // A hidden grid cannot take the focus; at FormCreate the page may not be on the screen yet.
  if (grid && grid->isVisible()) grid->setFocus();
}

// ---- refresh ----------------------------------------------------------------------------

void TFormFront::WriteFrontLog(const QString& text) {
  if (FrontEnabledLog()) FrontLog->Add(text);
}

// Reads today's unsettled visits of the shop into the global list, with the slip lines. A failed
// read is logged and not passed on, so the caller goes on to fill the grid. The grid still points
// to the former slips afterwards, so RefreshInShop has to follow.
void TFormFront::ReloadInShopList() {
  const TDateTime today = Date();
  try {
    GetDModuleSlip()->GetSlipHeaderList(FrontShopID(), InShopSlipList, today, true, false,
                                        TSlipLoadParts(1U << lpLines));
    WriteFrontLog(QStringLiteral("InShopSlipList.Count=") + QString::number(InShopSlipList->Count()));
  } catch (const std::exception&) {
    AddErrorLogLine(QStringLiteral(" [DModuleSlip.GetSlipHeaderList(") +
                    FormatDateTime(QStringLiteral("yyyy/mm/dd"), today) + QStringLiteral(",") +
                    QString::number(FrontShopID()) + QStringLiteral(",InShopSlipList,TRUE]"));
  }
}

void TFormFront::ReloadDoneList() {
  const TDateTime today = Date();
  try {
    // The first flag picks the settled slips here and the visits in ReloadInShopList. No extra
    // parts are asked for, so these slips are headers, and LoadLastSlips and the history are read
    // when a row is selected.
    GetDModuleSlip()->GetSlipHeaderList(FrontShopID(), DoneSlipList, today, false, false, TSlipLoadParts(0));
    WriteFrontLog(QStringLiteral("DoneSlipList.Count=") + QString::number(DoneSlipList->Count()));
  } catch (const std::exception&) {
    AddErrorLogLine(QStringLiteral(" [DModuleSlip.GetSlipHeaderList(") +
                    FormatDateTime(QStringLiteral("yyyy/mm/dd"), today) + QStringLiteral(",") +
                    QString::number(FrontShopID()) + QStringLiteral(",DoneSlipList,FALSE]"));
  }
}

void TFormFront::RefreshPage() {
  TFormCustomChild::RefreshPage();
  WriteFrontLog(QStringLiteral("RefreshForm"));
  // On shared data the lists are read at each refresh, as another PC may have changed them. On a
  // single PC the lists in memory are kept up to date by the actions of this page, and one read
  // after the flag was raised is enough.
  if (FrontNeedsReload || FrontDataShared()) {
    if (FrontShowInShop()) ReloadInShopList();
    ReloadDoneList();
  }
  FrontNeedsReload = false;
  // Each grid is filled in its own try block, so a failure in the upper one does not leave the
  // lower one and the totals stale.
  try {
    RefreshInShop();
  } catch (const std::exception&) {
    AddErrorLogLine(QStringLiteral(" [TFormFront.RefreshInShop]"));
  }
  try {
    RefreshDone();
  } catch (const std::exception&) {
    AddErrorLogLine(QStringLiteral(" [TFormFront.RefreshDone]"));
  }
}

void TFormFront::RefreshInShop() {
  if (!FrontShowInShop()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SetupFrontGridHeader(InShopSlipList, GridInShop);
  // Column 3 holds the customer name in this grid; in the settled grid it is column 4, one further
  // right because of the slip number.
  if (FrontParamToCaption()) ApplyCustomerParamCaptions(GridInShop, 3);
  QApplication::restoreOverrideCursor();
  GridInShop->InvalidateGrid();
  // The rows were filled again (their slips may be new objects): the panel shows the row
  // chosen now, never a slip the list let go.
  if (FActiveGrid == GridInShop && !FBusy) FollowSelection(true);
}

void TFormFront::RefreshDone() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FillSlipGrid(DoneSlipList, GridDone, false, 0);
  if (FrontParamToCaption()) ApplyCustomerParamCaptions(GridDone, 4);
  // The totals are summed from the list and not from the grid, and every path that refills through
  // RefreshDone brings them up to date.
  UpdateTotals();
  QApplication::restoreOverrideCursor();
  GridDone->InvalidateGrid();
  if (FActiveGrid == GridDone && !FBusy) FollowSelection(true);
}

// Rewrites the name cells after the grid was filled. A shop customer's cell is replaced by sex and
// generation; another customer's name gets the rank behind it, so "Sato" with rank "Gold" becomes
// "Sato[Gold]". It reads the cell it writes, so it needs freshly filled cells: a second pass would
// give "Sato[Gold][Gold]".
void TFormFront::ApplyCustomerParamCaptions(TStringGrid* grid, int column) {
  for (int row = 1; row < grid->RowCount(); ++row) {
    TVesmarSlip* slip = RowSlip(grid, row);
    if (!slip) continue;
    const TCustomer* c = slip->Customer();
    if (!c) continue;
    if (c->IsShopCustomer()) {
      QString text = GetSexName(c->Sexuality) + QStringLiteral("性 ");
      if (slip->Generation) text += slip->Generation->GetCaption() + QStringLiteral(" ");
      grid->SetCells(column, row, text);
    } else if (slip->CustomerRank) {
      grid->SetCells(column, row,
                     grid->Cells(column, row) + QStringLiteral("[") + slip->CustomerRank->GetCaption() +
                         QStringLiteral("]"));
    }
  }
}

// Sums the settled slips in one pass. Kinds 4 and 5 of GetSales feed the technical and retail
// figures, kind 2 the tax and kind 3 the total. The head count is the number of slips, so a
// customer settled twice today counts as two.
void TFormFront::UpdateTotals() {
  Currency tech, item, without, tax, total;
  int count = 0;
  for (TVesmarSlip* slip : *DoneSlipList) {
    tech += slip->GetSales(4);
    item += slip->GetSales(5);
    without += slip->GetSalesWithoutTax(1);
    tax += slip->GetSales(2);
    total += slip->GetSales(3);
    ++count;
  }
  const TDateTime today = Date();
  // Today's tax type sets the captions, not the sums; without an Environment it is taken as 1,
  // which shows the captions for sales without tax.
  const int taxType = Environment ? Environment->GetTaxTypeOfDate(today) : 1;
  auto money = [](Currency value) { return Format(QStringLiteral("%m "), {value}); };
  LabelCount->setText(QString::number(count) + QStringLiteral(" 人 "));
  LabelTechSales->setText(money(tech));
  LabelItemSales->setText(money(item));
  LabelTax->setText(money(tax));
  LabelTotal->setText(money(total));
  // Each slip's sales without tax by the tax type it was entered in (a day may hold slips of
  // both), so 小計 + 消費税 is the total.
  LabelSubTotal->setText(money(without));
  LabelTaxCaption->setText(QStringLiteral("消 費 税"));
  LabelTaxEntry->setText(QStringLiteral("（") + GetTaxTypeName(taxType, 0) + QStringLiteral("入力）"));
  const bool included = taxType == 2;
  LabelTechCaption->setText(included ? QStringLiteral("技術売上(込)") : QStringLiteral("技術売上(抜)"));
  LabelItemCaption->setText(included ? QStringLiteral("店販売上(込)") : QStringLiteral("店販売上(抜)"));
}

// ---- sorting ----------------------------------------------------------------------------

int TFormFront::CompareInShopSlips(TVesmarSlip* a, TVesmarSlip* b, int column) {
  // Returns a negative, zero or positive value for the clicked column. A column with no rule, such
  // as 0 or the memo icons in 4, gives 0 for each pair and so states no order.
  switch (column) {
    case 1:
      return FrontCompare(FrontCustomerShopID(a), FrontCustomerShopID(b));
    case 2:
      return FrontCompare(FrontCustomerID(a), FrontCustomerID(b));
    case 3:
      // A slip without a customer is compared as an empty name, so the sort does not need the
      // pointer.
      return AnsiCompareText(a->Customer() ? a->Customer()->GetKanaName() : QString(),
                             b->Customer() ? b->Customer()->GetKanaName() : QString());
    case 5:
      return FrontCompare(a->InTime, b->InTime);
    case 6:
      return FrontCompare(int(a->Status()), int(b->Status()));
    default:
      break;
  }
  // The visit columns begin at 7, so column 9 is visit index 2. The arguments below are swapped to
  // put high staff IDs first: staff 12 comes before staff 5, and slips without staff, counted as
  // 0, come last.
  const int visit = column - kFrontInShopFirstVisitCol;
  if (visit >= 0 && visit < FrontVisitKindCount())
    return FrontCompare(FrontVisitStaffID(b, visit), FrontVisitStaffID(a, visit));  // higher first
  return 0;
}

// Follows the column layout of the settled grid: fixed columns 1 to 4, then one column per visit
// type, then the sales and times. The last group is therefore found by its distance from the end
// of the visit columns.
int TFormFront::CompareDoneSlips(TVesmarSlip* a, TVesmarSlip* b, int column) {
  const int n = FrontVisitKindCount();
  switch (column) {
    case 1:
      return FrontCompare(a->ID(), b->ID());
    case 2:
      return FrontCompare(FrontCustomerShopID(a), FrontCustomerShopID(b));
    case 3:
      return FrontCompare(FrontCustomerID(a), FrontCustomerID(b));
    case 4:
      return AnsiCompareText(a->GetCustomerName(), b->GetCustomerName());
    default:
      break;
  }
  const int visit = column - kFrontDoneFirstVisitCol;
  if (visit >= 0 && visit < n) return FrontCompare(FrontVisitStaffID(b, visit), FrontVisitStaffID(a, visit));
  // With 4 visit types, column 9 gives 9 - 5 - 4 = 0, the technical sales, and column 16 gives 7,
  // the time of leaving. A change of the grid's column order has to be repeated in these cases.
  switch (column - kFrontDoneFirstVisitCol - n) {
    case 0:
      return FrontCompareYen(a, b, 4);
    case 1:
      return FrontCompareYen(a, b, 5);
    case 2:
      // The difference is taken first and rounded afterwards; rounding both parts before could
      // move the result by a yen.
      return FrontCompare(RoundCurrencyToYen(FrontSalesWithoutTax(a)), RoundCurrencyToYen(FrontSalesWithoutTax(b)));
    case 3:
      return FrontCompareYen(a, b, 2);
    case 4:
      return FrontCompareYen(a, b, 3);
    case 5:
      return AnsiCompareText(a->GetPayMethodText(), b->GetPayMethodText());
    case 6:
      return FrontCompare(a->InTime, b->InTime);
    case 7:
      return FrontCompare(a->OutTime, b->OutTime);
    default:
      return 0;
  }
}

// Sorts the list itself and then sets up the grid from it, so that rows and list keep the same
// order and each row points to its own slip. The column is stored before the repaint, because the
// header highlight is drawn from it. A second click on the same column sorts the same way again.
void TFormFront::SortInShop(int column) {
  InShopSortColumn = column;
  // The casts remove the const that the list's comparison signature adds; the comparison functions
  // take plain slip pointers and just read them.
  InShopSlipList->Sort([column](const TNumberedObject* a, const TNumberedObject* b) {
    return CompareInShopSlips(const_cast<TVesmarSlip*>(static_cast<const TVesmarSlip*>(a)),
                              const_cast<TVesmarSlip*>(static_cast<const TVesmarSlip*>(b)), column);
  });
  SetupFrontGridHeader(InShopSlipList, GridInShop);
  GridInShop->InvalidateGrid();
}

void TFormFront::SortDone(int column) {
  // Same steps as SortInShop. The totals do not depend on the order, so UpdateTotals is not
  // needed.
  DoneSortColumn = column;
  DoneSlipList->Sort([column](const TNumberedObject* a, const TNumberedObject* b) {
    return CompareDoneSlips(const_cast<TVesmarSlip*>(static_cast<const TVesmarSlip*>(a)),
                            const_cast<TVesmarSlip*>(static_cast<const TVesmarSlip*>(b)), column);
  });
  FillSlipGrid(DoneSlipList, GridDone, false, 0);
  GridDone->InvalidateGrid();
}

// ---- lock-folder watch -------------------------------------------------------------------

void TFormFront::FormActivate() {
  TFormCustomChild::FormActivate();
  // A PC with its own data has no other writer to wait for. The watch runs only while the page is
  // in front; RefreshPage reads shared data anew when it is called.
  if (FrontDataShared()) DMonitorLock->SetActive(true);
}

void TFormFront::FormDeactivate() {
  // Stopped before the base class handles the change of page, so no reload starts for a page that
  // is being left.
  DMonitorLock->SetActive(false);
  TFormCustomChild::FormDeactivate();
}

void TFormFront::DMonitorLockChange() {
  // A change reported while another is still being handled returns here. The handler may read
  // tables and refill grids, and a nested run would replace slips that the outer one is using.
  if (FMonitorBusy) return;
  FMonitorBusy = true;
  try {
    CheckLockSerials();
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TFormFront.CheckLockSerials] ") + QString::fromUtf8(e.what()));
  }
  // Shows the time of the last check, also when no counter had moved.
  LabelInShop->setText(QStringLiteral("　現在来店中のお客様（最終更新時刻：") +
                       FormatDateTime(QStringLiteral("hh\"時\"nn\"分\"ss\"秒\""), Now()) + QStringLiteral("）"));
  FMonitorBusy = false;
}

// Compares the three counters of the shared lock file with the values this PC knows. Outside a
// dialog it reloads the list whose counter differs and then takes the new value; while FBusy is
// set it just notes which lists are due, and ApplyPendingReload does the work later.
void TFormFront::CheckLockSerials() {
  if (!SharedLockFile) return;
  const int inShop = SharedLockFile->GetInShopSerial();
  const int done = SharedLockFile->GetDoneSerial();
  const int reserve = SharedLockFile->GetReserveSerial();
  // The notes are rebuilt at each check. The known values are left alone while busy, so a change
  // noted once differs again at the next check and is not lost by this reset.
  FPendingChanges = 0;
  FReloadPending = false;
  // A counter that differs from the known value is a change: one raised by another PC, or
  // one that was reset (Locks.ini cleared or replaced), after which "greater than" would
  // hide every change until the counter passed the old value again.
  if (FBusy) {
    if (inShop != KnownInShopSerial) FPendingChanges |= fpcInShop;
    if (done != KnownDoneSerial) FPendingChanges |= fpcDone;
    if (reserve != KnownReserveSerial) FPendingChanges |= fpcReserve;
    FReloadPending = true;
    // Returning here keeps the lists untouched while a dialog is open: a reload would replace the
    // slips, and the dialog's caller may still hold a pointer to one.
    return;
  }
  if (inShop != KnownInShopSerial) {
    if (FrontShowInShop()) {
      ReloadInShopList();
      RefreshInShop();
    }
    // Taken over even when the upper list is hidden, so that the same counter value is not treated
    // as a change at each check.
    KnownInShopSerial = inShop;
  }
  if (done != KnownDoneSerial) {
    ReloadDoneList();
    RefreshDone();
    KnownDoneSerial = done;
  }
  // This page shows no reservations, so the new value is recorded and nothing is reloaded.
  if (reserve != KnownReserveSerial) KnownReserveSerial = reserve;
}

// Carries out what CheckLockSerials noted during a dialog. Callers clear FBusy first, because the
// refreshes follow the selection only when it is off. The notes are bits: with fpcInShop and
// fpcDone both set, both lists are read.
void TFormFront::ApplyPendingReload() {
  FReloadPending = false;
  if ((FPendingChanges & fpcInShop) && FrontShowInShop()) {
    ReloadInShopList();
    RefreshInShop();
  }
  if (FPendingChanges & fpcDone) {
    ReloadDoneList();
    RefreshDone();
  }
}

// ---- selection --------------------------------------------------------------------------

TVesmarSlip* TFormFront::RowSlip(const TStringGrid* grid, int row) {
  // Row 0 is the header, so slips start at row 1. The pointer kept in column 0 belongs to the list
  // and is valid until that list is reloaded or the slip is deleted from it.
  if (!grid || row < 1 || row >= grid->RowCount()) return nullptr;
  return static_cast<TVesmarSlip*>(grid->Objects(0, row));
}

// The grid is used to get its row before RowSlip tests it, so it must not be null.
TVesmarSlip* TFormFront::SelectedSlip(const TStringGrid* grid) const { return RowSlip(grid, grid->Row()); }

bool TFormFront::CustomerHasVisibleMemos(const TVesmarSlip* slip) const {
  return slip && slip->Customer() && slip->Customer()->NextMemos()->GetVisibleCount() > 0;
}

void TFormFront::ShowPanelSlip(TVesmarSlip* slip, bool inShop) {
  // Remembered before the reading starts, so a slip whose history cannot be read is not tried
  // again at each key release.
  FPanelSlip = slip;
  try {
    if (inShop)
      SelectInShop(slip);
    else
      SelectDone(slip);
  } catch (const std::exception& e) {
    // A failed read of the previous visits leaves the panel to what it has; the counter goes on.
    AddErrorLogLine(QStringLiteral(" [TFormFront.ShowPanelSlip] ") + QString::fromUtf8(e.what()));
  }
}

// Shows the selected row in the customer panel. Key moves pass false and skip a slip that is
// already shown; a refill passes true, because a new slip may lie at the address of an old one and
// the pointer then proves nothing.
void TFormFront::FollowSelection(bool force) {
  TVesmarSlip* slip = FActiveGrid ? SelectedSlip(FActiveGrid) : nullptr;
  if (!force && slip == FPanelSlip) return;
  ShowPanelSlip(slip, FActiveGrid != GridDone);
}

void TFormFront::SelectInShop(TVesmarSlip* slip) {
  // False tells the hook that the row was merely selected, in contrast to the memo menu and a
  // click on the memo icons.
  if (slip && slip->Customer() && OnShowNextMemos) OnShowNextMemos(slip->Customer(), false);
  ShowSlipCustomer(slip, true, FOnInShopSelect);
}

void TFormFront::SelectDone(TVesmarSlip* slip) { ShowSlipCustomer(slip, false, FOnDoneSelect); }

void TFormFront::ShowSlipCustomer(TVesmarSlip* slip, bool inShop, const TSlipSelectEvent& select) {
  // The panel is fed only when the setting allows it and a receiver is attached; this also saves
  // the reading below when nobody would show the result.
  if (!(Environment ? Environment->EnabledCustomerInfo : true) || !select) return;
  if (slip && slip->Customer() && slip->Customer()->ID() > 0) {
    // The global flag is off just while the last visits are read for display. Both the normal path
    // and the exception path set it to true again, since a flag left off would also affect slips
    // loaded elsewhere.
    TakeOverPreviousVisit = false;
    try {
      // LastLoaded and HistoryLoaded skip a read that this slip object has already had, so going
      // back to a row costs no new query.
      if (!slip->LastLoaded) GetDModuleSlip()->LoadLastSlips(slip, inShop);
    } catch (...) {
      TakeOverPreviousVisit = true;
      throw;
    }
    TakeOverPreviousVisit = true;
    if (!slip->HistoryLoaded) GetDModuleSlip()->LoadSlipHistoryOfCustomer(slip);
  }
  // Also called for a null slip or one without a registered customer, so the receiver has to
  // accept both.
  select(this, slip);
}

void TFormFront::GridMouseDown(TStringGrid* grid, int x, int y) {
  int col = -1, row = -1;
  // A click beside the cells changes neither the selection nor the panel.
  if (!grid->MouseToCell(x, y, col, row)) return;
  if (row == 0) {
    if (grid == GridInShop)
      SortInShop(col);
    else
      SortDone(col);
    grid->setFocus();
    return;
  }
  if (FActiveGrid != grid) SetActiveGrid(grid);
  // The row is moved before the slip is fetched and passed on, so the highlight, the panel and the
  // buttons agree on the same slip.
  grid->SetRow(row);
  grid->InvalidateGrid();
  TVesmarSlip* slip = RowSlip(grid, row);
  PassSlipToCardSystem(grid, slip);
  // Set here because the panel is filled directly and not through ShowPanelSlip; a following key
  // release on the same row then finds nothing to do.
  FPanelSlip = slip;
  if (grid == GridInShop) {
    grid->setFocus();
    SelectInShop(slip);
    // Column 4 holds the memo icons. A click there opens the memos on demand, after the selection
    // has already announced the customer.
    if (col == 4 && CustomerHasVisibleMemos(slip) && OnShowNextMemos) OnShowNextMemos(slip->Customer(), true);
  } else {
    try {
      SelectDone(slip);
    } catch (const std::exception&) {
      AddErrorLogLine(QStringLiteral(" [TFormFront.SelectDone]"));
    }
  }
  grid->setFocus();
}

void TFormFront::GridMouseMove(TStringGrid* grid, int x, int y) {
  int col = -1, row = -1;
  const bool inCell = grid->MouseToCell(x, y, col, row);
  QString hint;
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (inCell && row == 0) {
    shape = Qt::PointingHandCursor;
    hint = QStringLiteral("ここをクリックすると、その項目について並べ変わります");
  } else if (inCell && RowSlip(grid, row)) {
    shape = Qt::PointingHandCursor;
    hint = QStringLiteral("クリックして選択し、処理を上のボタンから選んでください");
  }
  grid->viewport()->setCursor(shape);
  // Mouse moves arrive in quick succession; the hint is set again only when its text differs.
  if (ControlHint(grid) != hint) SetControlHint(grid, hint);
}

// Watches both grids, their viewports and the two titles, and leaves the event itself to the base
// class. Nothing is consumed here, so the grids still handle their own keys and clicks.
bool TFormFront::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    for (TStringGrid* grid : {GridInShop, GridDone})
      if (watched == grid->viewport()) {
        // The event comes from the viewport, so its position is already in the coordinates that
        // MouseToCell takes.
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        GridMouseMove(grid, p.x(), p.y());
      }
  }
  if (event->type() == QEvent::FocusIn && (watched == GridInShop || watched == GridDone)) {
    auto* grid = static_cast<TStringGrid*>(watched);
    // Covers a focus change by keyboard or by code. The comparison ends the circle, as
    // SetActiveGrid itself sets the focus.
    if (FActiveGrid != grid) SetActiveGrid(grid);
  }
  // A row chosen with the keys: the customer panel follows it as it follows the mouse.
  if (event->type() == QEvent::KeyRelease && (watched == GridInShop || watched == GridDone)) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        // The key press has already moved the row when the release arrives. At the first row, Up
        // changes nothing and the call returns without a read.
        FollowSelection(false);
        break;
      default:
        break;
    }
  }
  if (event->type() == QEvent::MouseButtonPress) {
    // Focus is all that is needed: the FocusIn branch above then makes the grid active.
    if (watched == LabelInShop) GridInShop->setFocus();
    if (watched == LabelDone) GridDone->setFocus();
  }
  return TFormCustomChild::eventFilter(watched, event);
}

// ---- drawing ----------------------------------------------------------------------------

void TFormFront::GridDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  // Paints one cell in a fixed order: background, icons, text. The background is chosen by row
  // state and column, the icons come from the slip behind the row, and the text is moved right
  // where icons need room. The header row is finished early.
  const QString text = grid->Cells(col, row);
  const bool inShopGrid = grid == GridInShop;
  canvas.setFont(grid->font());
  if (row == 0) {
    const int sorted = inShopGrid ? InShopSortColumn : DoneSortColumn;
    const bool isSorted = col == sorted;
    canvas.fillRect(rect, ToQColor(isSorted ? TColor(0x800000) : clGridHeader));
    canvas.setPen(ToQColor(isSorted ? clWhite : clBlack));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  TVesmarSlip* slip = RowSlip(grid, row);
  // The palette's names of these roles: number cell clGridHeaderGreen ($A5BC7E), key cells
  // clGridFixedGreen ($BCFCDE), another shop clGridFixed ($FFD0D0), name cells
  // clGridRowLabel ($80F5F9), the selected row clGridCurrentRow ($3EBBFF).
  TColor fill = clWhite;
  TColor pen = clBlack;
  // The selected row of the active grid goes before the column colours. The claim colour is
  // applied further down and still replaces it.
  if (grid == FActiveGrid && row == grid->Row()) {
    fill = clGridCurrentRow;
  } else if (inShopGrid) {
    if (col == 0)
      fill = clGridHeaderGreen;
    else if (col == 1)
      fill = text.isEmpty() ? clGridFixedGreen : clGridFixed;
    else if (col == 2)
      fill = clGridFixedGreen;
    else if (col == 3)
      fill = clGridRowLabel;
  } else {
    if (col == 0) {
      fill = clGridHeaderGreen;
      // A completed slip is marked in its number cell alone, with white text on the configured
      // colour, and only when CompletedType is switched on.
      if (slip && Environment && Environment->Slip.CompletedType != 0 && slip->IsCompleted()) {
        fill = Environment->Slip.CompletedColor;
        pen = clWhite;
      }
    } else if (col == 1) {
      fill = clGridFixedGreen;
    } else if (col == 2) {
      fill = text.isEmpty() ? clGridFixedGreen : clGridFixed;
    } else if (col == 3 || col == 4) {
      fill = clGridRowLabel;
    }
  }
  int indent = 0;
  TVesmarSlipVisitType* visit = FrontColumnVisit(grid, col, slip);
  // Separate from visit, which is null when the slip lacks this visit type: the column keeps its
  // text indent all the same, so the names stay in line.
  const bool visitColumn = grid->Objects(col, 0) && grid->Objects(col, 0) != SlipGridTextColumn;
  // Comes after the other choices so that a claim shows red on a selected row too.
  if (visit && visit->GetEnabled() && visit->IsClaim) fill = 0x0000FF;
  canvas.fillRect(rect, ToQColor(fill));
  canvas.setPen(ToQColor(pen));
  if (visitColumn) indent = inShopGrid ? 36 : 32;
  if (visit && visit->GetEnabled()) {
    int x = rect.x() + 1;
    if (visit->Nominated) FormUtility()->ImageListStaff_17->Draw(canvas, x, rect.y(), 4);
    // Moves on whether or not the nomination icon was drawn, so the customer type icon stands at
    // the same place in each row, 18 pixels from the left edge.
    x += 17;
    TImageList* images = nullptr;
    int index = -1;
    if (visit->CustomerType && FormUtility()->GetTypeImage(visit->CustomerType->ID(), images, index))
      images->Draw(canvas, x, rect.y(), index);
  }
  // The memo column shows icons in place of text and returns before the text is drawn. The
  // position advances only for a drawn icon, so hidden memos leave no gap.
  if (inShopGrid && col == 4 && slip && slip->Customer()) {
    int x = rect.x() + 1;
    TImageList* memoImages = FormUtility()->ImageListCustomerNextMemo;
    const TCustomerNextMemoList* memos = slip->Customer()->NextMemos();
    for (int i = 0; i < memos->Count(); ++i) {
      const TCustomerNextMemo* memo = memos->GetItem(i);
      if (!memo->Visible || memo->ImageIndex < 0) continue;
      memoImages->Draw(canvas, x, rect.y(), memo->ImageIndex);
      x += memoImages->Width();
    }
    return;
  }
  const QRect textRect = rect.adjusted(indent, 0, 0, 0);
  const int lastCol = grid->ColCount() - 1;
  bool left = false;
  if (inShopGrid) {
    left = col == 3 || col == lastCol || visitColumn;
  } else {
    // In the settled grid a header object marks a text column, be it a visit type or the
    // SlipGridTextColumn marker; columns without one hold numbers and are set to the right.
    left = grid->Objects(col, 0) != nullptr;
  }
  if (!inShopGrid && col == 4) {
    canvas.drawText(rect.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QStringLiteral(" ") + text);
  } else if (left) {
    canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral(" ") + text);
  } else {
    canvas.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + QStringLiteral(" "));
  }
}

// ---- operations --------------------------------------------------------------------------

bool TFormFront::CheckInCustomer(const TCustomer* customer) {
  // A customer booked for today comes by her reservation, whichever way she is checked in
  // (search, card, caller ID): the slip takes the booked staff and nomination, and the
  // reservation is marked visited so the book does not offer her a second check-in.
  std::unique_ptr<TReserveItem> reserve;
  // A missing customer or one with ID 0 is not registered and cannot be looked up in the
  // reservations.
  if (customer && customer->ID() > 0) {
    reserve = TReserveItem::New();
    bool booked = false;
    try {
      booked = GetDModuleReserve()->LoadOpenReserveOfCustomer(customer, Date(), reserve.get());
    } catch (const std::exception& e) {
      // The check-in goes on without the reservation; the book still offers it.
      AddErrorLogLine(QStringLiteral(" [TFormFront.CheckInCustomer] ") + QString::fromUtf8(e.what()));
    }
    // From here on reserve is set exactly when a booking was found, and the tests below rely on
    // that.
    if (booked)
      reserve->AssignCustomer(customer);
    else
      reserve.reset();
  }
  std::unique_ptr<TVesmarSlip> slip;
  if (reserve) {
    slip = MakeVisitSlipOfReserve(reserve.get(), Environment && Environment->Reserve.TableType == 1);
  } else {
    slip = TVesmarSlip::New();
    slip->SetDate(Date());
    slip->AssignCustomer(customer);
    // A slip made without a reservation gets its previous visits here, before it takes over the
    // customer's attributes.
    GetDModuleSlip()->LoadLastSlips(slip.get(), false);
  }
  slip->TakeCustomerAttributes();
  // Status 1 is a visit that waits; popInShopWorkingClick switches it to 2 and back.
  slip->SetStatus(1);
  slip->EditMemo = QStringLiteral("受付:顧客来店");
  const int saved = GetDModuleSlip()->SaveSlip(slip.get(), true);
  ShowStoreNotice(GetDModuleSlip()->Notice);
  // A negative result means that nothing was stored: the slip is freed with its unique_ptr, and
  // neither the list nor the reservation has been touched.
  if (saved < 0) return false;
  // The list takes the slip over, so slip is null from here on.
  InShopSlipList->AddItem(slip.release(), false);
  RefreshInShop();
  // The reservation is marked visited after the slip was stored. In the other order a failed save
  // would leave a booking closed without a visit.
  if (reserve) {
    reserve->Status = 1;
    GetDModuleReserve()->SaveReserve(reserve.get());
  }
  return true;
}

// Deletes the selected slip of the active list after a question: first from the tables, then from
// the list, then from the grid. A failure in the tables ends it with list and grid unchanged.
void TFormFront::ButtonDelClick() {
  TStringGrid* grid = FActiveGrid;
  TVesmarSlip* slip = SelectedSlip(grid);
  if (!slip) return;
  TDModuleSlip* dm = GetDModuleSlip();
  if (grid == GridDone) {
    if (!ConfirmYesCancel(QStringLiteral("この伝票を削除します。よろしいですか？\r\n\r\n") + slip->GetCaption())) return;
    if (!dm->DeleteSlip(slip, false, false)) {
      ShowError(QStringLiteral("伝票を削除できませんでした。もう一度お試しください。"));
      return;
    }
    ShowStoreNotice(dm->Notice);
    // The slip must not be used after this, and the grid row still points to it, so the refill
    // follows at once.
    DoneSlipList->Delete(DoneSlipList->IndexOf(slip));
    // The slip module told the other PCs (the [Done] counter).
    RefreshDone();
  } else {
    // The question names whose visit goes, so the wrong row is not cancelled unseen.
    const QString who = slip->GetCustomerName().trimmed();
    if (!ConfirmYesCancel((who.isEmpty() ? QString() : who + QStringLiteral(" 様の")) +
                          QStringLiteral("来店を取り消します。よろしいですか？")))
      return;
    // Only a slip that is gone from the tables leaves the list: otherwise it would come back
    // at the next reload, as a visit the staff believed cancelled.
    if (!dm->DeleteSlip(slip, false, true)) {
      ShowError(QStringLiteral("来店を取り消せませんでした。もう一度お試しください。"));
      return;
    }
    InShopSlipList->Delete(InShopSlipList->IndexOf(slip));
    // For a visit the counter is raised here, so the other PCs reload their in-shop list at their
    // next check.
    if (SharedLockFile) SharedLockFile->IncInShopSerial();
    RefreshInShop();
  }
}

void TFormFront::ButtonDetailClick() {
  const TDateTime today = Date();
  // Picks the hook by the same role as UpdateHookButtons does when it enables the button.
  if (Environment && Environment->HasRole(akGVX)) {
    if (OnShowDailyReportForGVX) OnShowDailyReportForGVX(today, this);
  } else if (OnShowShopDailyTotal) {
    OnShowShopDailyTotal(today, this);
  }
}

void TFormFront::ButtonReserveClick() {
  if (OnShowReserveBook) OnShowReserveBook(this);
}

void TFormFront::ButtonCustomerInfoClick() {
  TVesmarSlip* slip = SelectedSlip(FActiveGrid);
  if (!slip || !slip->Customer() || slip->Customer()->ID() <= 0 || !OnEditCustomer) return;
  // The dialog works on a separate, fully loaded customer, so a cancelled edit leaves the slip's
  // customer in the list as it was.
  auto customer = TCustomer::New();
  const TCustomer* c = slip->Customer();
  // A customer without a shop is looked up in the current one.
  const int shopID = c->Shop ? c->Shop->ID() : FrontShopID();
  if (!GetDModuleCustomer()->LoadCustomer(shopID, c->ID(), customer.get())) {
    ShowError(QStringLiteral("顧客の情報を読み込めませんでした。顧客が削除されていないか確認してください。"));
    return;
  }
  // The monitor can fire while the dialog is open; with this flag set, CheckLockSerials notes the
  // change and leaves the lists alone.
  FBusy = true;
  bool ok = false;
  try {
    ok = OnEditCustomer(customer.get());
  } catch (...) {
    // Without this the flag would stay set after an exception and changes from other PCs would be
    // noted but no longer loaded.
    FBusy = false;
    throw;
  }
  // Saved while the flag is still set, so that a reload waits until the customer is stored.
  if (ok) GetDModuleCustomer()->SaveCustomer(customer.get(), false);
  FBusy = false;
  if (FReloadPending) ApplyPendingReload();
}

// Opens the search screen and carries out the action it returns. The screen fills in the customer,
// who is then read in full before the action uses it. The pending reload comes last, after the
// chosen action has finished with the lists.
void TFormFront::ButtonSearchCustomerClick() {
  if (!OnSearchCustomer) return;
  auto customer = TCustomer::New();
  FBusy = true;
  int action = fsaNone;
  try {
    action = OnSearchCustomer(customer.get());
  } catch (...) {
    FBusy = false;
    throw;
  }
  FBusy = false;
  // The shop ID is taken out before the load, because the same object is then overwritten with the
  // stored customer.
  if (action != fsaNone && customer->ID() > 0) {
    const int shopID = customer->Shop ? customer->Shop->ID() : FrontShopID();
    GetDModuleCustomer()->LoadCustomer(shopID, customer->ID(), customer.get());
  }
  switch (action) {
    case fsaCheckIn:
      CheckInCustomer(customer.get());
      break;
    case fsaShowInfo:
      if (OnEditCustomer) {
        FBusy = true;
        bool ok = false;
        try {
          ok = OnEditCustomer(customer.get());
        } catch (...) {
          FBusy = false;
          throw;
        }
        FBusy = false;
        if (ok) GetDModuleCustomer()->SaveCustomer(customer.get(), false);
      }
      break;
    case fsaReserve:
      // The book of [Reserve] TableType; on the staff book a new reservation for the customer.
      if (OnShowReserveBook) {
        OnShowReserveBook(this);
        // The cast gives null when the page in front is not a TFormReserve; the book is then just
        // opened.
        if (auto* book = qobject_cast<TFormReserve*>(ActivePage())) book->AddReserveForCustomer(customer.get());
      }
      break;
    case fsaNewSlip: {
      // Always the full editor; no text in the edit memo.
      auto slip = TVesmarSlip::New();
      slip->SetDate(Date());
      slip->AssignCustomer(customer.get());
      TSlipEditorEntry* editor = FullEditor();
      if (RunEditor(editor, slip.get())) {
        const int saved = GetDModuleSlip()->SaveSlip(slip.get(), false);
        ShowStoreNotice(GetDModuleSlip()->Notice);
        // Only a stored slip gets points and a place in the settled list; otherwise it is freed at
        // the end of this case.
        if (saved > 0) {
          // Points are recorded before release, after which slip.get() would return null.
          RecordPoints(editor, slip.get());
          DoneSlipList->AddItem(slip.release(), false);
          RefreshDone();
        }
      }
      FBusy = false;
      break;
    }
    default:
      break;
  }
  if (FReloadPending) ApplyPendingReload();
}

void TFormFront::PopupInShopPopup() {
  TVesmarSlip* slip = SelectedSlip(GridInShop);
  popInShopWorking->setEnabled(slip != nullptr);
  // The check mark stands for status 2, so a click on the entry turns it on or off.
  popInShopWorking->setChecked(slip && slip->Status() == 2);
  popInShopMemo->setEnabled(CustomerHasVisibleMemos(slip) && bool(OnShowNextMemos));
  popInShopCancel->setEnabled(slip != nullptr);
}

// Switches a visit between waiting and being worked on. The list's slip was read with its lines
// alone, so the whole slip is loaded, changed and saved, and the new state is copied back to the
// list.
void TFormFront::popInShopWorkingClick() {
  TVesmarSlip* selected = SelectedSlip(GridInShop);
  if (!selected) return;
  TDModuleSlip* dm = GetDModuleSlip();
  auto whole = TVesmarSlip::New();
  const int shopID = selected->Shop ? selected->Shop->ID() : FrontShopID();
  if (!dm->LoadSlip(shopID, selected->ID(), whole.get(), true, AllSlipLoadParts)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。一覧を更新してからもう一度お試しください。"));
    return;
  }
  // Status 2 becomes 1 and any other becomes 2. It starts from the stored status, not the one on
  // the screen, which another PC may have changed since.
  whole->SetStatus(whole->Status() == 2 ? 1 : 2);
  const int saved = dm->SaveSlip(whole.get(), true);
  ShowStoreNotice(dm->Notice);
  // After a failed save the list keeps the old status, so the grid does not show a state that was
  // not stored.
  if (saved < 0) return;
  // The list holds the header; it takes the stored status and times.
  selected->SetStatus(whole->Status());
  selected->StartTime = whole->StartTime;
  selected->EndTime = whole->EndTime;
  RefreshInShop();
}

TFormFront* GetFormFront() {
  // A QPointer turns null when the page is destroyed, so the next call makes a new page and does
  // not return a dangling pointer.
  static QPointer<TFormFront> page;
  if (!page) page = CreateChildPage<TFormFront>();
  return page;
}
