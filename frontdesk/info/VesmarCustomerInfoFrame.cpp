/*
 * Fills one side panel from a borrowed slip pointer, FSlip, and rebuilds the whole panel when the
 * slip or the active tab changes. SetSlip stores the pointer and calls RefreshAll, which runs the
 * Show methods one after another. The option menus write straight into the display switches, save
 * them and rebuild just the tree concerned. Root nodes of both trees carry a slip pointer, which
 * SelectedTreeSlip reads back so that OpenSelectedSlip can load a separate copy. Hooks on the slip
 * and reservation lists reset the panel when the record behind FSlip is deleted.
 */
#include "frontdesk/info/VesmarCustomerInfoFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/photos/PhotoFrameEntry.h"
#include "customers/photos/VesmarPhotoDm.h"
#include "customers/photos/VesmarPhotos.h"
#include "frontdesk/info/VesmarABCDm.h"
#include "frontdesk/info/VesmarCustomerNextMemoViewerFm.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Falls back to a static record while there is no Environment, so callers get a usable reference
// either way. The reference points at the live record, not a copy: the menus keep addresses of its
// fields and write through them.
TCustomerInfoEnv& InfoFrameEnv() {
  static TCustomerInfoEnv defaults = [] {
    TCustomerInfoEnv e;
    // Switches not named here keep the initial values of the record.
    e.Last_ShowCurrentShopName = e.History_ShowTech = e.History_ShowItem = e.History_NewIsFirst =
        e.History_ShowCurrentShopName = true;
    return e;
  }();
  return Environment ? Environment->CustomerInfo : defaults;
}

// The object name is the widget's own identifier, set apart from the visible caption.
TXvButton* InfoFrameToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setFixedSize(64, 22);
  SetControlHint(b, hint);
  return b;
}

// Takes controls created under another parent and moves them into the new panel in list order; the
// closing stretch keeps them packed to the left.
QWidget* InfoFrameToolPanel(QWidget* parent, std::initializer_list<QWidget*> controls) {
  auto* panel = new QWidget(parent);
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  for (QWidget* c : controls) {
    c->setParent(panel);
    h->addWidget(c);
  }
  h->addStretch(1);
  return panel;
}

// A picture scaled into the width of the panel, or an empty frame.
void InfoFrameShowPicture(QLabel* frame, const QString& fileName) {
  QImageReader reader(fileName);
  // Must be set before read(): it turns the picture upright according to the orientation stored in
  // the file.
  reader.setAutoTransform(true);
  const QImage image = fileName.isEmpty() ? QImage() : reader.read();
  // An empty name and a file that can't be read or decoded both end here, so the previous
  // customer's picture does not stay in the frame.
  if (image.isNull()) {
    frame->clear();
    return;
  }
  // The height follows the aspect ratio: 1600x1200 becomes 160x120. Pictures narrower than 160 are
  // enlarged to that width.
  frame->setPixmap(QPixmap::fromImage(image.scaledToWidth(160, Qt::SmoothTransformation)));
}

}  // namespace

// Builds the widgets first, then the menus, then the signals that lead to a refresh. The list
// hooks and the first RefreshAll come last because they need the widgets and FPhotoFiles to exist.
TFrameCustomerInfo::TFrameCustomerInfo(QWidget* parent) : TFrameTool(parent) {
  setObjectName(QStringLiteral("FrameCustomerInfo"));
  SetTitle(QStringLiteral("顧客情報"));
  SetCanClose(false);
  SetCanExpand(false);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 22, 2, 2);
  LabelKana = new QLabel(this);
  v->addWidget(LabelKana);
  PageControl = new QTabWidget(this);
  auto* other = new QWidget(PageControl);
  auto* ov = new QVBoxLayout(other);
  LabelSpecial = new QLabel(QStringLiteral("特記事項"), other);
  ov->addWidget(LabelSpecial);
  MemoSpecial = new QPlainTextEdit(other);
  MemoSpecial->setReadOnly(true);
  ov->addWidget(MemoSpecial);
  LabelOther = new QLabel(QStringLiteral("その他の情報"), other);
  ov->addWidget(LabelOther);
  MemoOther = new QPlainTextEdit(other);
  MemoOther->setReadOnly(true);
  ov->addWidget(MemoOther);
  PageControl->addTab(other, QStringLiteral("他"));

  SheetLast = new QWidget(PageControl);
  ButtonLastOption = InfoFrameToolButton(SheetLast, "ButtonLastOption", QStringLiteral("オプション"),
                                         QStringLiteral("表示オプションを設定します"));
  ButtonLastSlip = InfoFrameToolButton(SheetLast, "ButtonLastSlip", QStringLiteral("伝票"),
                                       QStringLiteral("前回の伝票を表示します"));
  PanelLastTool = InfoFrameToolPanel(SheetLast, {ButtonLastOption, ButtonLastSlip});
  TreeLast = new QTreeWidget(SheetLast);
  TreeLast->setObjectName(QStringLiteral("TreeLast"));
  TreeLast->setHeaderHidden(true);
  auto* lv = new QVBoxLayout(SheetLast);
  lv->setContentsMargins(0, 0, 0, 0);
  lv->addWidget(PanelLastTool);
  lv->addWidget(TreeLast, 1);
  PageControl->addTab(SheetLast, QStringLiteral("前回"));

  SheetPhoto = new QWidget(PageControl);
  CheckAllPhotos = new QCheckBox(QStringLiteral("全ての写真を表示"), SheetPhoto);
  CheckAllPhotos->setObjectName(QStringLiteral("CheckAllPhotos"));
  PanelPhotoTool = InfoFrameToolPanel(SheetPhoto, {CheckAllPhotos});
  ImageMainPhoto = new QLabel(SheetPhoto);
  ImageMainPhoto->setObjectName(QStringLiteral("ImageMainPhoto"));
  ImageMainPhoto->setAlignment(Qt::AlignCenter);
  ImageMainPhoto->setMinimumHeight(120);
  ScrollPhotos = new QScrollArea(SheetPhoto);
  ScrollPhotos->setObjectName(QStringLiteral("ScrollPhotos"));
  ScrollPhotos->setWidgetResizable(true);
  auto* pv = new QVBoxLayout(SheetPhoto);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->addWidget(PanelPhotoTool);
  pv->addWidget(ImageMainPhoto);
  pv->addWidget(ScrollPhotos, 1);
  PageControl->addTab(SheetPhoto, QStringLiteral("写真"));
  // Uses clicked, not toggled, so the thumbnails are rebuilt on a user's click but not when code
  // changes the check mark.
  connect(CheckAllPhotos, &QCheckBox::clicked, this, [this] { ShowAllPhotos(); });

  SheetHistory = new QWidget(PageControl);
  ButtonHistoryOption = InfoFrameToolButton(SheetHistory, "ButtonHistoryOption", QStringLiteral("オプション"),
                                            QStringLiteral("表示オプションを設定します"));
  ButtonHistorySlip = InfoFrameToolButton(SheetHistory, "ButtonHistorySlip", QStringLiteral("伝票"),
                                          QStringLiteral("選択した履歴の伝票を表示します"));
  PanelHistoryTool = InfoFrameToolPanel(SheetHistory, {ButtonHistoryOption, ButtonHistorySlip});
  TreeHistory = new QTreeWidget(SheetHistory);
  TreeHistory->setObjectName(QStringLiteral("TreeHistory"));
  TreeHistory->setHeaderHidden(true);
  auto* hv = new QVBoxLayout(SheetHistory);
  hv->setContentsMargins(0, 0, 0, 0);
  hv->addWidget(PanelHistoryTool);
  hv->addWidget(TreeHistory, 1);
  PageControl->addTab(SheetHistory, QStringLiteral("履歴"));

  // AddOption keeps the addresses of these fields, so the record returned here has to outlive the
  // menus.
  TCustomerInfoEnv& env = InfoFrameEnv();
  PopupLast = new QMenu(this);
  // The last argument picks the tree that is redrawn after a change: true for 前回, false for 履歴.
  popLastApproach = AddOption(PopupLast, QStringLiteral("アプローチを表示"), &env.Last_ShowApproach, true);
  popLastPrice = AddOption(PopupLast, QStringLiteral("メニュー料金を表示"), &env.Last_ShowPrice, true);
  popLastShopName = AddOption(PopupLast, QStringLiteral("自店舗の場合も店舗名を表示"), &env.Last_ShowCurrentShopName, true);
  popLastMemo = AddOption(PopupLast, QStringLiteral("メモを表示"), &env.Last_ShowMemo, true);
  PopupHistory = new QMenu(this);
  popHistoryTech = AddOption(PopupHistory, QStringLiteral("技術メニューを表示"), &env.History_ShowTech, false);
  popHistoryItem = AddOption(PopupHistory, QStringLiteral("店販メニューを表示"), &env.History_ShowItem, false);
  popHistoryStaff = AddOption(PopupHistory, QStringLiteral("担当者を表示"), &env.History_ShowStaff, false);
  // Hidden in the menu, yet ShowHistory still obeys the switch, so a stored setting keeps its
  // effect.
  popHistoryStaff->setVisible(false);
  popHistoryApproach = AddOption(PopupHistory, QStringLiteral("アプローチを表示"), &env.History_ShowApproach, false);
  popHistoryPrice = AddOption(PopupHistory, QStringLiteral("メニュー料金を表示"), &env.History_ShowPrice, false);
  popHistoryShopName =
      AddOption(PopupHistory, QStringLiteral("自店舗の場合も店舗名を表示"), &env.History_ShowCurrentShopName, false);
  popHistoryMemo = AddOption(PopupHistory, QStringLiteral("メモを表示"), &env.History_ShowMemo, false);
  PopupHistory->addSeparator();
  popHistoryOldFirst = PopupHistory->addAction(QStringLiteral("日付の古い順に表示"));
  popHistoryNewFirst = PopupHistory->addAction(QStringLiteral("日付の新しい順に表示"));
  // These two act as a pair without an action group. Choosing the entry that is already checked
  // would uncheck it, so the handler sets both marks again from the chosen action. Neither stores
  // a switch address, as both write the same switch.
  for (QAction* a : {popHistoryOldFirst, popHistoryNewFirst}) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] {
      InfoFrameEnv().History_NewIsFirst = a == popHistoryNewFirst;
      popHistoryNewFirst->setChecked(a == popHistoryNewFirst);
      popHistoryOldFirst->setChecked(a == popHistoryOldFirst);
      OptionChosen(false);
    });
  }
  connect(PopupLast, &QMenu::aboutToShow, this, [this] { PopupLastPopup(); });
  connect(PopupHistory, &QMenu::aboutToShow, this, [this] { PopupHistoryPopup(); });
  ButtonLastOption->OnClick = [this](QObject*) {
    PopupLast->popup(ButtonLastOption->mapToGlobal(QPoint(0, ButtonLastOption->height())));
  };
  ButtonHistoryOption->OnClick = [this](QObject*) {
    PopupHistory->popup(ButtonHistoryOption->mapToGlobal(QPoint(0, ButtonHistoryOption->height())));
  };
  ButtonLastSlip->OnClick = [this](QObject*) { OpenSelectedSlip(); };
  ButtonHistorySlip->OnClick = [this](QObject*) { OpenSelectedSlip(); };
  PopupTree = new QMenu(this);
  // Acts on the current node, which the context menu handler below has just moved to the row under
  // the pointer.
  connect(PopupTree->addAction(QStringLiteral("伝票を開く...")), &QAction::triggered, this, [this] { OpenSelectedSlip(); });
  for (QTreeWidget* tree : {TreeLast, TreeHistory}) {
    // The narrow tool panel: dates and menus are shown whole (the tree scrolls sideways),
    // never shortened to "…".
    tree->setIndentation(12);
    tree->setTextElideMode(Qt::ElideNone);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
      // A click on empty space finds no node; the current one then stays selected and is what the
      // menu acts on.
      if (QTreeWidgetItem* node = tree->itemAt(pos)) tree->setCurrentItem(node);
      PopupTree->popup(tree->viewport()->mapToGlobal(pos));
    });
  }
  v->addWidget(PageControl, 1);
  MemoFigures = new QPlainTextEdit(this);
  MemoFigures->setReadOnly(true);
  // Only the initial state; ShowVisitFigures reads the switch again at each refresh with a slip.
  MemoFigures->setVisible(Environment && Environment->ABC.Enabled);
  v->addWidget(MemoFigures);
  LabelNextMemo = new QLabel(QStringLiteral("来店時メモがあります ..."), this);
  LabelNextMemo->setObjectName(QStringLiteral("LabelNextMemo"));
  LabelNextMemo->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so mouse releases on it are caught in eventFilter.
  LabelNextMemo->installEventFilter(this);
  LabelNextMemo->hide();
  LabelPoint = new QLabel(this);
  LabelPoint->setObjectName(QStringLiteral("LabelPoint"));
  LabelPoint->installEventFilter(this);
  LabelPoint->hide();
  v->addWidget(LabelNextMemo);
  v->addWidget(LabelPoint);
  // Connected only after the tabs are in: adding the first tab already emits currentChanged, and
  // RefreshAll would then reach widgets not yet built. From here on a tab change reloads
  // everything, photos and points included.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { RefreshAll(); });
  FPhotoFiles = std::make_unique<TPhotoFileList>();
  WatchSlipLists();
  RefreshAll();
}

// The hooks capture this, so the earlier handlers must be back in place before the panel is gone.
TFrameCustomerInfo::~TFrameCustomerInfo() {
  for (auto& unwatch : FUnwatch) unwatch();
}

// Notes, while the slip is still readable, what SlipListNotice will compare later: the customer's
// memo list and the reservation of the day whose work slip this is. Passing nil resets all three
// pointers and empties the panel.
void TFrameCustomerInfo::SetSlip(TVesmarSlip* slip) {
  FSlip = slip;
  FSlipOwner = nullptr;
  FSlipMemos = slip && slip->Customer() ? slip->Customer()->NextMemos() : nullptr;
  // A slip held by a reservation goes away with it, and the deletion notice then names the
  // reservation, not the slip. Hence the owner is looked up now.
  if (slip && DayReserves)
    for (const TReserveItem* reserve : *DayReserves)
      if (reserve->WorkSlip() == slip) FSlipOwner = reserve;
  RefreshAll();
}

// Wraps the OnNotify of each list instead of replacing it: the handler found there is still called
// afterwards. A matching closure in FUnwatch puts it back. A list that does not exist is skipped.
void TFrameCustomerInfo::WatchSlipLists() {
  auto watch = [this](TNumberedList* list) {
    if (!list) return;
    auto previous = list->OnNotify;
    list->OnNotify = [this, previous](TObject* sender, TNumberedObject* item, TListNotification action) {
      // Runs before the previous handler, so the panel has let go of the slip by the time other
      // code reacts to the deletion.
      if (action == lnDeleted) SlipListNotice(item);
      if (previous) previous(sender, item, action);
    };
    FUnwatch.push_back([list, previous] { list->OnNotify = previous; });
  };
  watch(InShopSlipList);
  watch(DoneSlipList);
  watch(DayReserves);
}

void TFrameCustomerInfo::SlipListNotice(const TNumberedObject* item) {
  // Identity only: the record may already be freed.
  if (!item || (item != FSlip && item != FSlipOwner)) return;
  // Checks that the viewer exists first, since NextMemoViewer() would create one. The saved
  // FSlipMemos is compared because going through FSlip to its customer could touch freed memory. A
  // viewer showing another customer's memos is left alone.
  if (NextMemoViewerExists() && FSlipMemos && NextMemoViewer()->Memos() == FSlipMemos) NextMemoViewer()->Forget();
  // Resets the pointers before the refresh, so RefreshAll takes its empty branch and reads nothing
  // from the deleted record.
  SetSlip(nullptr);
}

bool TFrameCustomerInfo::eventFilter(QObject* watched, QEvent* event) {
  // Acts on the release, like a button, and consumes it. The point label opens the memos as well.
  if ((watched == LabelNextMemo || watched == LabelPoint) && event->type() == QEvent::MouseButtonRelease) {
    ShowNextMemos();
    return true;
  }
  return TFrameTool::eventFilter(watched, event);
}

void TFrameCustomerInfo::ShowNextMemos() {
  // The viewer is handed the customer's own list, which is why SlipListNotice has to make it
  // forget that list when the slip goes.
  if (FSlip && FSlip->Customer()) NextMemoViewer()->ShowMemos(FSlip->Customer()->NextMemos());
}

// Ties a checkable entry to one bool. The address is used twice: the trigger handler writes
// through it, and the popup handlers read it back from the action's data.
QAction* TFrameCustomerInfo::AddOption(QMenu* menu, const QString& caption, bool* value, bool last) {
  QAction* a = menu->addAction(caption);
  a->setCheckable(true);
  a->setData(QVariant::fromValue<void*>(value));
  connect(a, &QAction::triggered, this, [this, a, value, last](bool checked) {
    *value = checked;
    a->setChecked(checked);
    OptionChosen(last);
  });
  return a;
}

// Saves first, then redraws just the tree the option belongs to. A failed save is logged and the
// tree still redraws with the new value, which then lasts for this session. Without an Environment
// there is nothing to save to.
void TFrameCustomerInfo::OptionChosen(bool last) {
  if (Environment) {
    try {
      SaveCustomerInfoEnv(Environment->CustomerInfo);
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [TFrameCustomerInfo.SaveOptions] ") + QString::fromUtf8(e.what()));
    }
  }
  if (last) ShowLastVisit();
  else ShowHistory();
}

// Reads the switches at each opening, so a value changed elsewhere shows up in the menu.
void TFrameCustomerInfo::PopupLastPopup() {
  for (QAction* a : PopupLast->actions())
    if (auto* value = static_cast<bool*>(a->data().value<void*>())) a->setChecked(*value);
}

void TFrameCustomerInfo::PopupHistoryPopup() {
  // The separator and the two order entries carry no address, so the cast gives null and they are
  // skipped here. The order entries are set from their shared switch below.
  for (QAction* a : PopupHistory->actions())
    if (auto* value = static_cast<bool*>(a->data().value<void*>())) a->setChecked(*value);
  popHistoryOldFirst->setChecked(!InfoFrameEnv().History_NewIsFirst);
  popHistoryNewFirst->setChecked(InfoFrameEnv().History_NewIsFirst);
}

QString TFrameCustomerInfo::TreeDateText(double date) {
  // The quoted parts are copied as they are, and month and day are not padded: the first of
  // January 2024 starts with 2024年1月1日, followed by the short weekday name in brackets.
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), date);
}

// With a parent the node goes below it and the tree is ignored; without one it becomes a root of
// the tree. The image number sits in UserRole + 1 because UserRole itself holds the slip pointer
// of a root.
QTreeWidgetItem* TFrameCustomerInfo::AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, int image) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  node->setText(0, text);
  node->setData(0, Qt::UserRole + 1, image);
  return node;
}

// Rebuilds the panel from FSlip. The memo and point labels are hidden up front and shown again
// only if their conditions hold, so a label of the previous customer can't linger.
void TFrameCustomerInfo::RefreshAll() {
  const bool has = FSlip != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{TreeLast, LabelKana, LabelSpecial, MemoSpecial, LabelOther, MemoOther, PanelPhotoTool,
                                                     ImageMainPhoto, PanelHistoryTool, TreeHistory})
    w->setVisible(has);
  LabelNextMemo->hide();
  LabelPoint->hide();
  if (!has) {
    SetTitle(QString());
    LabelKana->clear();
    TreeLast->clear();
    TreeHistory->clear();
    MemoFigures->clear();
    FPhotoFiles->Clear();
    ImageMainPhoto->clear();
    // The photo list was emptied above, so this drops the old thumbnails and hides the scroll
    // area.
    ShowAllPhotos();
    return;
  }
  const TCustomer* c = FSlip->Customer();
  // Must come before ShowGeneral, which may replace the title with the name plus the description.
  SetTitle(c ? c->GetFullName() : QString());
  ShowGeneral();
  ShowLastVisit();
  ShowHistory();
  ShowPhotos();
  ShowVisitFigures();
  if (c && c->NextMemos()->GetVisibleCount() > 0) LabelNextMemo->show();
  ShowPoints();
}

void TFrameCustomerInfo::ShowGeneral() {
  const TCustomer* c = FSlip ? FSlip->Customer() : nullptr;
  if (!c) return;
  const int age = c->GetAge();
  // Ages outside 1 to 100 are left blank: 34 gives 34歳, while 0 or 101 gives an empty text and the
  // sex alone in the brackets.
  const QString ageText = age >= 1 && age <= 100 ? QString::number(age) + QStringLiteral("歳") : QString();
  LabelKana->setText(c->GetKanaName() + QStringLiteral("(") + ageText + QStringLiteral(" ") + GetSexName(c->Sexuality) +
                     QStringLiteral("性)"));
  MemoSpecial->setPlainText(c->Memo);
  MemoOther->setPlainText(c->GetDescription());
  if (InfoFrameEnv().ShowInfoToTop) SetTitle(c->GetFullName() + QStringLiteral("\n") + c->GetDescription());
}

// Adds one menu line with its optional price and approach rows below it. The slip passed must be
// the one holding the line, since the approach is looked up there by the line's type and ID. An
// approach without staff adds no row.
void TFrameCustomerInfo::AddLineNodes(QTreeWidgetItem* parent, const TVesmarSlip* slip, const TVesmarSlipItem* line,
                                      int image, bool price, bool approach) {
  QTreeWidgetItem* node = AddNode(parent, nullptr, line->GetCaption(), image);
  if (price) AddNode(node, nullptr, Format(QStringLiteral("%m"), {line->GetNetAmount()}), 6);
  if (approach)
    if (const TVesmarApproachItem* ap = slip->Approaches()->FindByMenu(line->ItemType, line->ID()); ap && ap->Staff)
      AddNode(node, nullptr, ap->Staff->GetFullName(), 2);
}

// Makes one root for each visit type of the current slip that has a previous slip. Two visit types
// may point at the same previous slip; the lines are then divided between the roots by HasLine.
void TFrameCustomerInfo::ShowLastVisit() {
  TreeLast->clear();
  if (!FSlip) return;
  const TCustomerInfoEnv& env = InfoFrameEnv();
  for (TVesmarSlipVisitType* visit : *FSlip->VisitTypes()) {
    const TVesmarSlip* last = visit->PreviousSlip();
    if (!last) continue;
    QTreeWidgetItem* root = AddNode(nullptr, TreeLast, visit->GetCaption(), 0);
    // SelectedTreeSlip reads this pointer back. It refers to the slip itself, so the tree has to
    // be cleared or rebuilt once the current slip is gone.
    root->setData(0, Qt::UserRole, QVariant::fromValue<void*>(visit->PreviousSlip()));
    AddNode(root, nullptr, TreeDateText(last->Date), 1);
    // Counts calendar days, not 24-hour spans, by dropping the time of day on both sides: a visit
    // at 45292.9 seen at 45293.1 gives 45293 - 45292 = 1 day.
    if (Environment && Environment->Slip.ShowElapsedDays)
      AddNode(root, nullptr, QString::number(int(std::floor(Now()) - std::floor(last->Date))) + QStringLiteral(" 日経過"), 10);
    // With the switch off, the shop is named only when it differs from the current slip's shop.
    if (env.Last_ShowCurrentShopName || last->Shop != FSlip->Shop)
      AddNode(root, nullptr, last->Shop ? last->Shop->GetCaption() : QString(), 8);
    // Staff, nomination and next date come from the visit type with the same ID on the previous
    // slip, not from the current one. If that slip has none, one row for unknown staff stands in
    // for them.
    if (const TVesmarSlipVisitType* lv = last->VisitTypes()->FindByID(visit->ID())) {
      AddNode(root, nullptr, lv->Staff ? lv->Staff->GetFullName() : QStringLiteral("（担当者未設定）"), lv->Nominated ? 5 : 7);
      // A NextDate of 30 or less, such as an unset 0, is shown as no planned visit.
      AddNode(root, nullptr,
              lv->NextDate > 30 ? TreeDateText(lv->NextDate) + QStringLiteral(" 予定") : QStringLiteral("（予定なし）"), 1);
    } else {
      AddNode(root, nullptr, QStringLiteral("（担当者不明）"), -1);
    }
    for (const TVesmarSlipItem* line : *last->Techs())
      if (visit->HasLine(line)) AddLineNodes(root, last, line, 3, env.Last_ShowPrice, env.Last_ShowApproach);
    for (const TVesmarSlipItem* line : *last->Items())
      if (visit->HasLine(line)) AddLineNodes(root, last, line, 4, env.Last_ShowPrice, env.Last_ShowApproach);
    if (env.Last_ShowMemo && !last->Memo.isEmpty()) AddNode(root, nullptr, last->Memo, 12);
    // A blank root as a spacer. It holds no slip pointer, so selecting it makes SelectedTreeSlip
    // return nil.
    AddNode(nullptr, TreeLast, QString(), -1);
  }
  TreeLast->expandAll();
  // Selects the first root, so the 伝票 button works without a click in the tree.
  if (TreeLast->topLevelItemCount() > 0) TreeLast->setCurrentItem(TreeLast->topLevelItem(0));
}

// Lists the slip's histories as roots, each with its own slip pointer, followed by the rows the
// History switches allow.
void TFrameCustomerInfo::ShowHistory() {
  TreeHistory->clear();
  if (!FSlip) return;
  const TCustomerInfoEnv& env = InfoFrameEnv();
  // Sorts a list of pointers, which leaves the order inside the slip itself untouched.
  std::vector<TVesmarSlip*> slips;
  for (TVesmarSlip* s : *FSlip->Histories()) slips.push_back(s);
  // Stable, so slips with equal dates keep their order from the slip's list in either direction.
  // The comparisons must stay strict, as the sort requires.
  std::stable_sort(slips.begin(), slips.end(), [&env](const TVesmarSlip* a, const TVesmarSlip* b) {
    return env.History_NewIsFirst ? a->Date > b->Date : a->Date < b->Date;
  });
  for (TVesmarSlip* s : slips) {
    QTreeWidgetItem* root = AddNode(nullptr, TreeHistory, TreeDateText(s->Date), 1);
    root->setData(0, Qt::UserRole, QVariant::fromValue<void*>(s));
    if (env.History_ShowCurrentShopName || s->Shop != FSlip->Shop)
      AddNode(root, nullptr, s->Shop ? s->Shop->GetCaption() : QString(), 8);
    if (env.History_ShowStaff)
      for (const TVesmarSlipVisitType* v : *s->VisitTypes())
        if (v->GetEnabled() && v->Staff) AddNode(root, nullptr, v->Staff->GetFullName(), v->Nominated ? 5 : 2);
    // Claims have no switch of their own and are listed for each slip that has them.
    for (int i = 0; i < s->Claims()->Count(); ++i) {
      const TVesmarClaimItem* claim = s->Claims()->GetItem(i);
      AddNode(root, nullptr, claim->GetCaption() + QStringLiteral(" : ") + claim->Memo, 11);
    }
    if (env.History_ShowTech)
      for (const TVesmarSlipItem* line : *s->Techs()) AddLineNodes(root, s, line, 3, env.History_ShowPrice, env.History_ShowApproach);
    if (env.History_ShowItem)
      for (const TVesmarSlipItem* line : *s->Items()) AddLineNodes(root, s, line, 4, env.History_ShowPrice, env.History_ShowApproach);
    if (env.History_ShowMemo && !s->Memo.isEmpty()) AddNode(root, nullptr, s->Memo, 12);
  }
  TreeHistory->expandAll();
  if (TreeHistory->topLevelItemCount() > 0) TreeHistory->setCurrentItem(TreeHistory->topLevelItem(0));
}

// Reloads the photo list, then picks the main picture. Without a customer, with an ID not above 0
// or for the shop customer nothing is loaded, and the page shows a count of 0.
void TFrameCustomerInfo::ShowPhotos() {
  FPhotoFiles->Clear();
  const TCustomer* c = FSlip ? FSlip->Customer() : nullptr;
  // Without its photos the panel still shows the rest; the error log keeps why.
  if (c && c->ID() > 0 && !c->IsShopCustomer()) try {
      GetDModulePhoto()->LoadPhotoFiles(c, FPhotoFiles.get());
    } catch (const std::exception& e) {
      // Loading may have stopped halfway; a partial list is dropped so that the count and pictures
      // don't show part of the photos as the whole.
      FPhotoFiles->Clear();
      AddErrorLogLine(QStringLiteral(" [TFrameCustomerInfo.ShowPhotos] ") + QString::fromUtf8(e.what()));
    }
  const int count = FPhotoFiles->Count();
  CheckAllPhotos->setText(QStringLiteral("全て表示(%1枚)").arg(count));
  if (count == 0) {
    ImageMainPhoto->clear();
    PanelPhotoTool->setEnabled(false);
  } else {
    // The customer can't be null here: the list was cleared above and is filled only for an
    // existing customer, so a count above 0 implies one.
    const TPhotoFile* main = static_cast<const TPhotoFile*>(FPhotoFiles->FindByID(c->DefaultPhotoID));
    // The default photo may be unset or missing from the list; the first photo is used then.
    if (!main) main = FPhotoFiles->GetItem(0);
    InfoFrameShowPicture(ImageMainPhoto, main->FileName());
    PanelPhotoTool->setEnabled(true);
  }
  ShowAllPhotos();
}

// Replaces the content of the scroll area as a whole instead of updating it. With the box
// unchecked the new content is empty.
void TFrameCustomerInfo::ShowAllPhotos() {
  ScrollPhotos->hide();
  // The vector holds plain pointers to frames owned by the old content, so it is emptied before
  // that content is deleted.
  FPhotoFrames.clear();
  delete ScrollPhotos->takeWidget();  // with the thumbnails on it
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  if (CheckAllPhotos->isChecked())
    for (int i = 0; i < FPhotoFiles->Count(); ++i)
      FPhotoFrames.push_back(AddPhotoThumbnail(v, FPhotoFiles->GetItem(i), QSize(160, 120)));
  v->addStretch(1);
  // The scroll area takes ownership of the box, which is filled beforehand so that its size is
  // known when it is set.
  ScrollPhotos->setWidget(box);
  ScrollPhotos->verticalScrollBar()->setValue(0);
  ScrollPhotos->setVisible(FSlip != nullptr);
}

TVesmarSlip* TFrameCustomerInfo::SelectedTreeSlip() const {
  // Only the 前回 and 履歴 tabs have a tree of slips; on the other two the result is nil.
  QTreeWidget* tree = PageControl->currentWidget() == SheetLast      ? TreeLast
                      : PageControl->currentWidget() == SheetHistory ? TreeHistory
                                                                     : nullptr;
  if (!tree || !FSlip) return nullptr;
  QTreeWidgetItem* node = tree->currentItem();
  while (node && node->parent()) node = node->parent();
  return node ? static_cast<TVesmarSlip*>(node->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Loads a fresh copy by shop and slip ID, so editing never changes the slip objects shown in the
// trees. The copy is stored only when the editor returns true.
void TFrameCustomerInfo::OpenSelectedSlip() {
  const TVesmarSlip* source = SelectedTreeSlip();
  if (!source) return;
  // The shop is part of the lookup. A source without a shop falls back to the current slip's shop,
  // and to 0 if that is missing too.
  const int shopID = source->Shop ? source->Shop->ID() : (FSlip->Shop ? FSlip->Shop->ID() : 0);
  auto slip = TVesmarSlip::New();
  // The trees may be older than the tables: a slip deleted since then fails to load and ends in
  // the message.
  if (!GetDModuleSlip()->LoadSlip(shopID, source->ID(), slip.get(), false)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。伝票が削除されていないか確かめてください。"));
    return;
  }
  if (Environment && Environment->CustomerEditor.AllowHistoryEdit) {
    // Set before the editor opens and only on this path; the viewer path does not store the slip.
    slip->EditMemo = QStringLiteral("顧客情報ツール:編集");
    if (SubSlipEditorEntry()->EditSlip(slip.get())) {
      GetDModuleSlip()->SaveSlip(slip.get(), false);
      ShowStoreNotice(GetDModuleSlip()->Notice);
    }
  } else {
    SlipViewerEntry()->ShowSlip(slip.get());
  }
}

// Clears the text first, so the early return leaves an empty box instead of the previous
// customer's figures. The switch is read again here, so turning it on or off takes effect at the
// next refresh.
void TFrameCustomerInfo::ShowVisitFigures() {
  MemoFigures->clear();
  const bool enabled = Environment && Environment->ABC.Enabled;
  MemoFigures->setVisible(enabled);
  const TCustomer* c = FSlip ? FSlip->Customer() : nullptr;
  if (!enabled || !c || c->IsShopCustomer()) return;
  TStringList lines;
  // Environment can be used without a check because enabled is true only when it exists. The
  // result is ignored: whatever lines were written are shown.
  GetDModuleABC()->GetCustomerInfoLines(c, Environment->ABC.VisitTermType, &lines);
  MemoFigures->setPlainText(lines.Text());
}

// Relies on RefreshAll having hidden LabelPoint: each early return simply leaves it hidden.
void TFrameCustomerInfo::ShowPoints() {
  const TCustomer* c = FSlip ? FSlip->Customer() : nullptr;
  if (!Environment || !Environment->CardSystem.Enabled || !c || c->IsShopCustomer()) return;
  auto card = TVesmarCardData::New();
  // Must precede the load: the slip is the only thing here that tells the card data whose total is
  // wanted.
  card->SetSlip(FSlip);
  GetDModuleCard()->LoadTotalPoint(card.get());
  LabelPoint->setText(QString::number(card->CurrentPoint) + CardDataSettings().PointUnitName);
  LabelPoint->show();
}
