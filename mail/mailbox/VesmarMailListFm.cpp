/*
 * Shows the shop's mailbox as a page with a folder tree, the mails of the selected folder and the
 * text of one mail, and runs the commands on them. Selecting a node leads through
 * TreeVFolderChange and ShowFolder to a fresh FMails; selecting a row leads through
 * ListVMailListSelectItem to ShowMail. Tree nodes and FCurrentMail are bare pointers into FFolders
 * and FMails, so each must be let go before its list frees the entry. Changes go to the mail
 * module first, and what is shown is put back when the module reports that it could not store
 * them. Steps that alter a view from code block its signals and then call the handler themselves.
 */
#include "mail/mailbox/VesmarMailListFm.h"

#include "core/model/AddressClasses.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "mail/transport/VesmarMailDm.h"
#include "mail/campaigns/VesmarMailConfigFm.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "platform/net/NetSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/PageToolButton.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The pointer is kept as a quintptr and does not own the folder: FFolders does, so a node must go,
// or lose this value, before its folder is removed from the list.
constexpr int kMailListFolderRole = Qt::UserRole + 1;  // the node's TMailFolder
// Set by ButtonAddFolderClick and cleared after the first successful SaveFolder. While it is true,
// giving up the edit removes the folder instead of keeping its old name.
constexpr int kMailListNewRole = Qt::UserRole + 2;     // a new folder not stored yet
// The tree checks the presence of this format when a drag enters. The row number in the data is
// not read on the drop, which moves the selected mail.
const char* const kMailListMime = "application/x-vesmar-mail-row";
const QString kMailListCRLF = QStringLiteral("\r\n");

// The pictures of the three states: 0 unread (a closed envelope), 1 read (open), 2 answered
// (open, with the arrow of a reply).
QIcon MailListStateIcon(int status) {
  // Each picture is drawn at its first use, when the application object that QPixmap needs exists,
  // and then kept. A status outside 0 to 2 gets the unread picture.
  static QIcon icons[3];
  const int index = status < 0 || status > 2 ? 0 : status;
  if (icons[index].isNull()) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(index == 0 ? QColor(255, 236, 140) : QColor(250, 250, 250));
    // The half-pixel offsets put the one-pixel outline on pixel centres, so antialiasing does not
    // blur it: the box runs from 1.5 to 14.5 across and from 4.5 to 13.5 down. The flap lines meet
    // at (8, 10) inside the box when closed and at (8, 0.5) above it when open.
    const QRectF body(1.5, 4.5, 13, 9);
    p.drawRect(body);
    if (index == 0) {
      p.drawLine(QPointF(1.5, 4.5), QPointF(8, 10));
      p.drawLine(QPointF(14.5, 4.5), QPointF(8, 10));
    } else {
      p.drawLine(QPointF(1.5, 4.5), QPointF(8, 0.5));
      p.drawLine(QPointF(14.5, 4.5), QPointF(8, 0.5));
    }
    if (index == 2) {
      p.setPen(QPen(QColor(0, 140, 0), 2));
      p.drawLine(QPointF(5, 11), QPointF(12, 11));
      p.drawLine(QPointF(5, 11), QPointF(8, 8));
    }
    p.end();
    icons[index] = QIcon(pixmap);
  }
  return icons[index];
}

QIcon MailListFolderIcon() { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); }

// Counts the ancestors: a top node is 0, its child 1, a grandchild 2. A null node also gives 0, so
// callers that need a real node check for it separately.
int MailListNodeLevel(const QTreeWidgetItem* node) {
  int level = 0;
  for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
  return level;
}

// The count gets thousands separators: 1234 unread mails appear as "1,234".
QString MailListTitle(const QString& caption, int unread) {
  return caption + QStringLiteral("   (") + FormatFloat(QStringLiteral(",0"), static_cast<double>(unread)) +
         QStringLiteral(" 件の未読メッセージ )");
}

void MailListLogError(const QString& where, const std::exception& e) {
  AddErrorLogLine(QStringLiteral(" [TFormMailList.") + where + QStringLiteral("] ") + ErrorLogText(e));
}

TXvButton* MailListButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = QString()) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setMinimumHeight(26);
  if (!hint.isEmpty()) SetControlHint(b, hint);
  return b;
}

// Subjects and addresses come from outside: always shown as the text they are, never as
// rich text.
QLabel* MailListLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  // A long subject or address is cut at the page's edge; it never widens the page.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Lets the staff mark and copy a part of the subject or address.
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

// The folder tree: the drags of the mail list come to the page; in-place editing only
// where the page allows it, and the end of each edit (given up or not) is told to it.
class TMailFolderTree : public QTreeWidget {
 public:
  // The editor's end is heard from the delegate the view has at construction, so a delegate set
  // later would have to be connected again.
  TMailFolderTree(TFormMailList* page, QWidget* parent) : QTreeWidget(parent), FPage(page) {
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
              // FEditing is emptied before the page is called, because the page may delete the
              // node or open a message box; a second close signal then finds nothing to report.
              // RevertModelCache is the hint Qt gives when Escape ends the edit.
              QTreeWidgetItem* node = FEditing;
              FEditing = nullptr;
              if (node) FPage->TreeVFolderEdited(node, hint == QAbstractItemDelegate::RevertModelCache);
            });
  }
  QTreeWidgetItem* Editing() const { return FEditing; }
  void ForgetEditing() { FEditing = nullptr; }

 protected:
  // Both the user's triggers and editItem come through here, so this one check keeps fixed folders
  // from being renamed. The node is remembered only when an editor has really opened; otherwise
  // the next closeEditor would report the wrong node.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    QTreeWidgetItem* node = itemFromIndex(index);
    if (!node || !FPage->TreeVFolderEditing(node)) return false;
    const bool started = QTreeWidget::edit(index, trigger, event);
    if (started) FEditing = node;
    return started;
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasFormat(QString::fromLatin1(kMailListMime))) event->acceptProposedAction();
    else event->ignore();
  }
  // While the drag moves, the folder under the pointer decides, so the cursor shows a refusal over
  // the empty part of the tree.
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (FPage->TreeVFolderDragOver(event->source(), itemAt(event->position().toPoint()))) event->acceptProposedAction();
    else event->ignore();
  }
  // The target is checked again at the drop point, and the base class is not called: the page
  // moves the mail and takes its row out of the list itself, and the tree gets no new node.
  void dropEvent(QDropEvent* event) override {
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (!FPage->TreeVFolderDragOver(event->source(), node)) {
      event->ignore();
      return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    FPage->TreeVFolderDragDrop(event->source(), node);
  }

 private:
  TFormMailList* FPage;
  // The node whose name is being edited, or null; not owned. Whoever clears the tree during an
  // edit calls ForgetEditing first, so that the closing editor does not report a deleted node.
  QTreeWidgetItem* FEditing = nullptr;
};

// The mail text with its left margin.
class TMailBodyMemo : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  // setViewportMargins is protected in Qt's scroll area; this makes it reachable for the page.
  void SetLeftMargin(int margin) { setViewportMargins(margin, 0, 0, 0); }
};

}  // namespace

// ---------------------------------------------------------------- the model

TMailListModel::TMailListModel(TFormMailList* page) : QAbstractTableModel(page), FPage(page) {
  FFirstCaption = QStringLiteral("差出人");
}

// A valid parent has no rows, which keeps the list flat: the tree view asks for children of every
// row it shows.
int TMailListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRowCount; }

int TMailListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

// The model stores no mails, just their number. The page checks the row against FMails, so a row
// asked for while the list and the count differ for a moment gives an empty value.
QVariant TMailListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  return FPage->ListVMailListData(index.row(), index.column(), role);
}

QVariant TMailListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0: return FFirstCaption;
    case 1: return QStringLiteral("件名");
    case 2: return FDateCaption;
    default: return {};
  }
}

Qt::ItemFlags TMailListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TMailListModel::mimeTypes() const { return {QString::fromLatin1(kMailListMime)}; }

// A selected row arrives as several indexes, one per column, all with the same row, so the first
// is enough: row 4 is written as "4", and no index at all as "-1". The caller takes over the
// returned object.
QMimeData* TMailListModel::mimeData(const QModelIndexList& indexes) const {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kMailListMime), QByteArray::number(indexes.isEmpty() ? -1 : indexes.first().row()));
  return data;
}

// A reset drops the view's selection without a selectionChanged signal, so callers must clear or
// change the shown mail themselves. A negative count is taken as 0.
void TMailListModel::SetRowCount(int count) {
  beginResetModel();
  FRowCount = count < 0 ? 0 : count;
  endResetModel();
}

void TMailListModel::SetFirstCaption(const QString& caption) {
  if (FFirstCaption == caption) return;
  FFirstCaption = caption;
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

void TMailListModel::SetDateCaption(const QString& caption) {
  if (FDateCaption == caption) return;
  FDateCaption = caption;
  Q_EMIT headerDataChanged(Qt::Horizontal, 2, 2);
}

// Tells the views that the contents changed while the number of rows stayed the same; unlike
// SetRowCount this keeps the selection. With no rows there is no last index to name, hence the
// check.
void TMailListModel::Repaint() {
  if (FRowCount > 0) Q_EMIT dataChanged(index(0, 0), index(FRowCount - 1, 2));
}

// ---------------------------------------------------------------- the page

TFormMailList* GetFormMailList() {
  // QPointer turns null when the page is destroyed, so the next call makes a new page instead of
  // returning a dead one.
  static QPointer<TFormMailList> page;
  if (!page) page = CreateChildPage<TFormMailList>();
  return page;
}

// Builds the controls and connects them, but loads nothing: folders and mails come with
// RefreshPage. The detail panel is first put into its empty state by FormCreate.
TFormMailList::TFormMailList(QWidget* parent)
    : TFormCustomChild(parent), FFolders(std::make_unique<TMailFolderList>()), FMails(std::make_unique<TMailList>()) {
  setObjectName(QStringLiteral("FormMailList"));
  SetCaption(QStringLiteral("メール一覧"));

  ButtonRecv = MakePageToolButton(ToolBar, "ButtonRecv", QStringLiteral("受信"), 1);
  ButtonMailConfig = MakePageToolButton(ToolBar, "ButtonMailConfig", QStringLiteral("メール設定"), 2);
  ButtonReply = MakePageToolButton(ToolBar, "ButtonReply", QStringLiteral("返信"), 3);
  SetControlHint(ButtonRecv, QStringLiteral("メールを受信します"));
  SetControlHint(ButtonMailConfig, QStringLiteral("メール送信者の設定を行います"));
  SetControlHint(ButtonReply, QStringLiteral("メールを返信します"));
  ButtonRecv->OnClick = [this](QObject*) { ButtonRecvClick(); };
  ButtonMailConfig->OnClick = [this](QObject*) { ButtonMailConfigClick(); };
  ButtonReply->OnClick = [this](QObject*) { ButtonReplyClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  // The receive panel, hidden at rest.
  PanelReceive = new QFrame(ClientArea);
  PanelReceive->setObjectName(QStringLiteral("PanelReceive"));
  static_cast<QFrame*>(PanelReceive)->setFrameShape(QFrame::StyledPanel);
  auto* receive = new QHBoxLayout(PanelReceive);
  receive->setContentsMargins(6, 4, 6, 4);
  LabelReceiveMsg = MailListLabel(PanelReceive, "LabelReceiveMsg");
  LabelReceiveMsg->setText(QStringLiteral("メールを受信しています"));
  ProgressReceive = new QProgressBar(PanelReceive);
  ProgressReceive->setObjectName(QStringLiteral("ProgressReceive"));
  ProgressReceive->setTextVisible(false);
  ProgressReceive->setMinimumWidth(200);
  SpeedButton2 = MailListButton(PanelReceive, "SpeedButton2", QStringLiteral("閉じる"));
  SpeedButton2->OnClick = [this](QObject*) { SpeedButton2Click(); };
  receive->addWidget(LabelReceiveMsg, 1);
  receive->addWidget(ProgressReceive, 1);
  receive->addWidget(SpeedButton2);
  PanelReceive->hide();
  layout->addWidget(PanelReceive);

  auto* split = new QSplitter(Qt::Horizontal, ClientArea);
  split->setObjectName(QStringLiteral("SplitterFolder"));
  split->setChildrenCollapsible(false);
  layout->addWidget(split, 1);

  // The folders.
  PanelFolder = new QWidget(split);
  PanelFolder->setObjectName(QStringLiteral("PanelFolder"));
  auto* folders = new QVBoxLayout(PanelFolder);
  folders->setContentsMargins(0, 0, 0, 0);
  auto* tree = new TMailFolderTree(this, PanelFolder);
  TreeVFolder = tree;
  TreeVFolder->setObjectName(QStringLiteral("TreeVFolder"));
  TreeVFolder->setHeaderHidden(true);
  TreeVFolder->setColumnCount(1);
  TreeVFolder->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click on the selected folder or the edit key starts a rename; TMailFolderTree::edit still
  // refuses the fixed folders.
  TreeVFolder->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  TreeVFolder->setAcceptDrops(true);
  // Folders accept mails but cannot be dragged themselves, so a folder's parent never changes
  // through the tree.
  TreeVFolder->setDragDropMode(QAbstractItemView::DropOnly);
  TreeVFolder->setContextMenuPolicy(Qt::CustomContextMenu);
  TreeVFolder->setMinimumWidth(170);
  folders->addWidget(TreeVFolder, 1);
  ButtonAddFolder = MailListButton(PanelFolder, "ButtonAddFolder", QStringLiteral("フォルダの追加"),
                                   QStringLiteral("選択したフォルダの下に新しいフォルダを作ります"));
  ButtonDelFolder = MailListButton(PanelFolder, "ButtonDelFolder", QStringLiteral("フォルダの削除"),
                                   QStringLiteral("選択したフォルダをその下のフォルダごと削除します"));
  ButtonClearDust = MailListButton(PanelFolder, "ButtonClearDust", QStringLiteral("削除済みをクリア"),
                                   QStringLiteral("削除済みのメールをすべて消去します"));
  for (TXvButton* b : {ButtonAddFolder, ButtonDelFolder, ButtonClearDust}) folders->addWidget(b);
  ButtonAddFolder->OnClick = [this](QObject*) { ButtonAddFolderClick(); };
  ButtonDelFolder->OnClick = [this](QObject*) { ButtonDelFolderClick(); };
  ButtonClearDust->OnClick = [this](QObject*) { ButtonClearDustClick(); };
  PopupFolder = new QMenu(this);
  PopupFolder->setObjectName(QStringLiteral("PopupFolder"));
  popAddFolder = PopupFolder->addAction(QStringLiteral("フォルダの追加"));
  popAddFolder->setObjectName(QStringLiteral("popAddFolder"));
  popDeleteFolder = PopupFolder->addAction(QStringLiteral("フォルダの削除"));
  popDeleteFolder->setObjectName(QStringLiteral("popDeleteFolder"));
  popClearDust = PopupFolder->addAction(QStringLiteral("削除済みをクリア"));
  popClearDust->setObjectName(QStringLiteral("popClearDust"));
  connect(popAddFolder, &QAction::triggered, this, [this] { ButtonAddFolderClick(); });
  connect(popDeleteFolder, &QAction::triggered, this, [this] { ButtonDelFolderClick(); });
  connect(popClearDust, &QAction::triggered, this, [this] { ButtonClearDustClick(); });
  // For a scroll area Qt gives this point in the viewport's coordinates, so the viewport and not
  // the tree must map it to the screen.
  connect(TreeVFolder, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupFolder->popup(TreeVFolder->viewport()->mapToGlobal(at)); });
  // Runs on the user's selections. Code that changes the tree under a QSignalBlocker has to call
  // TreeVFolderChange afterwards, or the buttons and the mail list would still belong to the
  // former folder.
  connect(TreeVFolder, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node, QTreeWidgetItem*) { TreeVFolderChange(node); });

  // The mails and the mail shown.
  auto* right = new QSplitter(Qt::Vertical, split);
  right->setObjectName(QStringLiteral("SplitterMail"));
  right->setChildrenCollapsible(false);
  ListVMailList = new QTreeView(right);
  ListVMailList->setObjectName(QStringLiteral("ListVMailList"));
  MailModel = new TMailListModel(this);
  ListVMailList->setModel(MailModel);
  ListVMailList->setRootIsDecorated(false);
  // Spares the view measuring each row, which matters in folders with many mails; it requires that
  // rows do not differ in height.
  ListVMailList->setUniformRowHeights(true);
  ListVMailList->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListVMailList->setSelectionMode(QAbstractItemView::SingleSelection);
  ListVMailList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListVMailList->setDragEnabled(true);
  ListVMailList->setDragDropMode(QAbstractItemView::DragOnly);
  ListVMailList->setContextMenuPolicy(Qt::CustomContextMenu);
  // The header only reports clicks. Qt's own sorting stays off, because the page orders FMails
  // itself in ListVMailListColumnClick.
  ListVMailList->header()->setSectionsClickable(true);
  ListVMailList->header()->setStretchLastSection(false);
  ListVMailList->setColumnWidth(0, 200);
  ListVMailList->setColumnWidth(1, 200);
  ListVMailList->setColumnWidth(2, 160);
  ListVMailList->setMinimumHeight(120);
  // The page must see the "." key before the view does; see eventFilter.
  ListVMailList->installEventFilter(this);
  connect(ListVMailList->header(), &QHeaderView::sectionClicked, this, [this](int column) { ListVMailListColumnClick(column); });
  // Passes on one row or -1 for none, so that losing the selection also empties the detail panel.
  connect(ListVMailList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = ListVMailList->selectionModel()->selectedRows();
    ListVMailListSelectItem(rows.isEmpty() ? -1 : rows.first().row());
  });

  auto* detail = new QWidget(right);
  detail->setObjectName(QStringLiteral("PanelMail"));
  auto* grid = new QGridLayout(detail);
  grid->setContentsMargins(0, 4, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  LabelSubject = MailListLabel(detail, "LabelSubject");
  QFont bold = LabelSubject->font();
  bold.setBold(true);
  LabelSubject->setFont(bold);
  LabelTime = MailListLabel(detail, "LabelTime");
  ButtonFrom = MailListButton(detail, "ButtonFrom", QStringLiteral("差出人："), QStringLiteral("アドレスをクリップボードにコピー"));
  LabelFrom = MailListLabel(detail, "LabelFrom");
  SpeedButton1 = MailListButton(detail, "SpeedButton1", QStringLiteral("再確認"),
                                QStringLiteral("差出人のアドレスから顧客をもう一度探します"));
  ButtonCustomer = MailListButton(detail, "ButtonCustomer", QString(), QStringLiteral("差出人の顧客情報を開きます"));
  ButtonCustomer->setMinimumWidth(220);
  ButtonFrom->OnClick = [this](QObject*) { ButtonFromClick(); };
  SpeedButton1->OnClick = [this](QObject*) { SpeedButton1Click(); };
  ButtonCustomer->OnClick = [this](QObject*) { ButtonCustomerClick(); };
  auto* memo = new TMailBodyMemo(detail);
  MemoBody = memo;
  MemoBody->setObjectName(QStringLiteral("MemoBody"));
  // The memo is a display of the received text; ShowMail replaces its whole content.
  MemoBody->setReadOnly(true);
  MemoBody->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoBody->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoBody->setMinimumHeight(100);
  grid->addWidget(LabelSubject, 0, 0, 1, 4);
  grid->addWidget(LabelTime, 1, 0, 1, 4);
  grid->addWidget(ButtonFrom, 2, 0);
  grid->addWidget(LabelFrom, 2, 1);
  grid->addWidget(SpeedButton1, 2, 2);
  grid->addWidget(ButtonCustomer, 2, 3);
  grid->addWidget(MemoBody, 3, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);
  right->setStretchFactor(0, 1);
  right->setStretchFactor(1, 1);
  // Width gained by the window goes to the mail side, while the folder side keeps its own.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({200, 800});

  // The pop-up of the mails, dispatched by the items' tags.
  PopupMail = new QMenu(this);
  PopupMail->setObjectName(QStringLiteral("PopupMail"));
  // The tag set here is the case number in popReplyClick, so a new item needs a tag of its own and
  // a case there.
  auto item = [this](const char* name, const QString& caption, int tag) {
    QAction* a = PopupMail->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, a] { popReplyClick(a); });
    return a;
  };
  popReply = item("popReply", QStringLiteral("返信する"), 1);
  popTransfer = item("popTransfer", QStringLiteral("転送する"), 2);
  PopupMail->addSeparator();
  auto* move = new QMenu(QStringLiteral("移動する"), PopupMail);
  move->setObjectName(QStringLiteral("MenuMove"));
  popMove = PopupMail->addMenu(move);
  popMove->setObjectName(QStringLiteral("popMove"));
  // This tag has no case in popReplyClick: the entry opens a submenu, whose items go to
  // MoveMenuItemClick instead.
  popMove->setData(3);
  popDelete = item("popDelete", QStringLiteral("削除する"), 4);
  PopupMail->addSeparator();
  popChangeStatus = item("popChangeStatus", QStringLiteral("未読にする"), 5);
  PopupMail->addSeparator();
  popCopyAddress = item("popCopyAddress", QStringLiteral("差出人アドレスをコピー"), 11);
  popShowCustomerInfo = item("popShowCustomerInfo", QStringLiteral("差出人の顧客情報を開く"), 12);
  popRegisterCustomerMail = item("popRegisterCustomerMail", QStringLiteral("差出人アドレスを顧客データに登録する"), 13);
  connect(PopupMail, &QMenu::aboutToShow, this, [this] { PopupMailPopup(); });
  connect(ListVMailList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMail->popup(ListVMailList->viewport()->mapToGlobal(at)); });
}

TFormMailList::~TFormMailList() {
  // The lists go before the views (QWidget's destructor deletes the views): from here on no
  // view asks the page for a row or tells it of a change.
  static_cast<TMailFolderTree*>(TreeVFolder)->ForgetEditing();
  disconnect(TreeVFolder, nullptr, this, nullptr);
  disconnect(ListVMailList->selectionModel(), nullptr, this, nullptr);
  FCurrentMail = nullptr;
  MailModel->SetRowCount(0);
}

// Brings the detail panel to its "no mail" state before any folder is loaded, with the customer
// button disabled.
void TFormMailList::FormCreate() {
  TFormCustomChild::FormCreate();
  FCurrentMail = nullptr;
  static_cast<TMailBodyMemo*>(MemoBody)->SetLeftMargin(26);
  ShowMail(nullptr);
}

// Reads the folders anew each time the page is refreshed, which also brings the selection back to
// the first folder and drops the mail shown.
void TFormMailList::RefreshPage() {
  TFormCustomChild::RefreshPage();
  PanelReceive->hide();
  LoadFolderTree();
}

// ---------------------------------------------------------------- the folder tree

TMailFolder* TFormMailList::NodeFolder(const QTreeWidgetItem* node) {
  // A null node and a node without the value both give null, since an unset value reads as 0.
  // Callers therefore need just one check for "no folder here".
  return node ? reinterpret_cast<TMailFolder*>(node->data(0, kMailListFolderRole).value<quintptr>()) : nullptr;
}

// Walks the whole tree and compares the IDs exactly; null when no node has the ID.
QTreeWidgetItem* TFormMailList::FindFolderNode(const QString& folderID) const {
  for (QTreeWidgetItemIterator it(TreeVFolder); *it; ++it)
    if (const TMailFolder* f = NodeFolder(*it); f && f->FolderID == folderID) return *it;
  return nullptr;
}

void TFormMailList::LoadFolderTree() {
  // Clearing the tree may close an open editor, and its node is about to be deleted, so the edit
  // is forgotten first.
  static_cast<TMailFolderTree*>(TreeVFolder)->ForgetEditing();
  {
    // Without the block, clearing and filling would run TreeVFolderChange on half-built states and
    // load mails for each. The call after this scope does it once.
    const QSignalBlocker block(TreeVFolder);
    TreeVFolder->setUpdatesEnabled(false);
    // The nodes go before LoadFolders refills FFolders, because they point at the folders that the
    // list frees.
    TreeVFolder->clear();
    GetDModuleMail()->LoadFolders(FFolders.get());
    auto addNode = [this](TMailFolder* folder, QTreeWidgetItem* parent) {
      auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeVFolder);
      node->setText(0, folder->Caption);
      node->setIcon(0, MailListFolderIcon());
      node->setData(0, kMailListFolderRole, QVariant::fromValue(reinterpret_cast<quintptr>(folder)));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
      // The missing flag keeps Qt from offering an editor on fixed folders, the same rule that
      // TreeVFolderEditing applies.
      if (!folder->Fixed) flags |= Qt::ItemIsEditable;
      node->setFlags(flags);
    };
    // Fixed folders go first, as top nodes, so that the second pass finds them as parents.
    for (int i = 0; i < FFolders->Count(); ++i)
      if (FFolders->GetItem(i)->Fixed) addNode(FFolders->GetItem(i), nullptr);
    // FindFolderNode sees just the nodes already added, so this relies on LoadFolders giving the
    // shop's folders by level: with A under a fixed folder and B under A, A is placed first and B
    // then finds it. A folder whose parent has no node becomes a top node.
    for (int i = 0; i < FFolders->Count(); ++i)
      if (TMailFolder* f = FFolders->GetItem(i); !f->Fixed) addNode(f, FindFolderNode(f->ParentID));
    TreeVFolder->expandAll();
    TreeVFolder->setCurrentItem(TreeVFolder->topLevelItem(0));
    TreeVFolder->setUpdatesEnabled(true);
  }
  // Makes up for the blocked signals: sets the buttons and loads the mails of the first folder.
  // With an empty tree the node is null and the list is emptied.
  TreeVFolderChange(TreeVFolder->currentItem());
}

// Takes null for "nothing selected". A folder can be added below any folder, but deleting needs a
// node below the top level. The pop-up items copy the buttons' state so that both ways to a
// command agree.
void TFormMailList::TreeVFolderChange(QTreeWidgetItem* node) {
  const TMailFolder* folder = NodeFolder(node);
  ButtonAddFolder->setEnabled(folder != nullptr);
  ButtonDelFolder->setEnabled(folder != nullptr && MailListNodeLevel(node) >= 1);
  popAddFolder->setEnabled(ButtonAddFolder->isEnabled());
  popDeleteFolder->setEnabled(ButtonDelFolder->isEnabled());
  ShowFolder(folder);
}

bool TFormMailList::TreeVFolderEditing(QTreeWidgetItem* node) const {
  const TMailFolder* folder = NodeFolder(node);
  return folder && !folder->Fixed;
}

// Called when an in-place edit ends; the node already holds the typed text while the folder still
// has the old caption. A kept name is stored, and a failed store brings the old one back. For a
// new folder, giving up and a failed store both end with its removal.
void TFormMailList::TreeVFolderEdited(QTreeWidgetItem* node, bool cancelled) {
  TMailFolder* folder = NodeFolder(node);
  if (!folder || folder->Fixed) return;
  const bool isNew = node->data(0, kMailListNewRole).toBool();
  if (cancelled) {
    // A new folder whose name was given up is never stored: it goes at once.
    if (isNew) {
      const bool current = TreeVFolder->currentItem() == node;
      {
        // The node is deleted before its folder leaves FFolders, since it holds the pointer.
        // Signals are blocked because the tree picks another current node on the way; if the
        // deleted one was current, the handler is called afterwards, when both are gone.
        const QSignalBlocker block(TreeVFolder);
        delete node;
      }
      FFolders->Remove(folder);
      if (current) TreeVFolderChange(TreeVFolder->currentItem());
    }
    return;
  }
  const QString before = folder->Caption;
  const QString text = node->text(0).trimmed();
  // Blanks around the name are dropped, and a name of blanks alone keeps the former caption. For a
  // new folder that is the default name, which is then stored.
  folder->Caption = text.isEmpty() ? before : text;
  {
    const QSignalBlocker block(TreeVFolder);
    node->setText(0, folder->Caption);
  }
  // SaveFolder reads the caption from the folder, so it is set before the call and put back when
  // the result is not 0.
  if (GetDModuleMail()->SaveFolder(folder) != 0) {
    folder->Caption = before;
    {
      const QSignalBlocker block(TreeVFolder);
      node->setText(0, before);
    }
    ShowError(QStringLiteral("フォルダを保存できませんでした。\r\nしばらくしてからもう一度お試しください。"));
    // A new folder that could not be stored takes the way of a cancelled one, so that the tree
    // shows no folder the database does not have.
    if (isNew) TreeVFolderEdited(node, true);
    return;
  }
  // From here on the folder is a stored one: giving up a later rename leaves it in place.
  node->setData(0, kMailListNewRole, false);
  // The title contains the folder's caption and must follow the rename.
  if (TreeVFolder->currentItem() == node) UpdateTitle();
}

// Any node with a folder is a possible target. The source is not looked at here;
// TreeVFolderDragDrop checks it.
bool TFormMailList::TreeVFolderDragOver(QObject*, QTreeWidgetItem* node) const { return NodeFolder(node) != nullptr; }

void TFormMailList::TreeVFolderDragDrop(QObject* source, QTreeWidgetItem* node) {
  const TMailFolder* folder = NodeFolder(node);
  // Compares the source widget, so a drag that did not start in this page's own mail list changes
  // nothing.
  if (!folder || source != ListVMailList) return;
  MoveToFolder(SelectedMail(), folder);
}

// Builds the ID from the time to the millisecond. If the loaded list has it already, "_1" is added
// to the same base, then "_2" and so on, until an ID is free.
QString TFormMailList::MakeFolderID() const {
  const QString base = QStringLiteral("FLD_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnsszzz"), Now());
  QString id = base;
  for (int n = 1; FFolders->FindByID(id); ++n) id = base + u'_' + QString::number(n);
  return id;
}

// Puts a node and a list entry under the selected folder and opens the name editor at once.
// Nothing is stored yet: that happens in TreeVFolderEdited when the edit ends.
void TFormMailList::ButtonAddFolderClick() {
  QTreeWidgetItem* parent = TreeVFolder->currentItem();
  const TMailFolder* parentFolder = NodeFolder(parent);
  if (!parentFolder) return;
  TMailFolder folder;
  folder.Caption = QStringLiteral("新しいフォルダ");
  folder.FolderID = MakeFolderID();
  folder.ParentID = parentFolder->FolderID;
  folder.Fixed = false;
  QTreeWidgetItem* node = nullptr;
  {
    const QSignalBlocker block(TreeVFolder);
    node = new QTreeWidgetItem(parent);
    node->setText(0, folder.Caption);
    node->setIcon(0, parent->icon(0));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEditable);
    parent->setExpanded(true);
  }
  // The level is counted from the node, so the node must already hang under its parent: below a
  // level 1 folder this gives 2.
  folder.Level = MailListNodeLevel(node);
  TMailFolder* added = FFolders->Add(folder);
  // The node must point at the list's own entry that Add returns, not at the local variable, which
  // ends with this method.
  node->setData(0, kMailListFolderRole, QVariant::fromValue(reinterpret_cast<quintptr>(added)));
  node->setData(0, kMailListNewRole, true);
  StartNewFolderEdit(node);
}

// The folder role must be set before this call: editItem runs through TMailFolderTree::edit, which
// refuses a node without a folder.
void TFormMailList::StartNewFolderEdit(QTreeWidgetItem* node) {
  TreeVFolder->scrollToItem(node);
  TreeVFolder->editItem(node, 0);
}

void TFormMailList::ButtonDelFolderClick() {
  QTreeWidgetItem* node = TreeVFolder->currentItem();
  const TMailFolder* folder = NodeFolder(node);
  // Repeats the condition of the button, so that a fixed folder or a top node is not deleted
  // whichever way the command was reached.
  if (!folder || folder->Fixed || MailListNodeLevel(node) < 1) return;
  if (Dialogs().MessageDlg(QStringLiteral("フォルダ「") + folder->Caption + QStringLiteral("」を削除します") + kMailListCRLF +
                               QStringLiteral("よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // A folder tree is deleted folder by folder, so a failure can come when some are already gone.
  try {
    {
      const QSignalBlocker block(TreeVFolder);
      DeleteFolderTree(node);
      // Keeps a folder selected when the deletion left no current node. The handler runs after the
      // block, when the nodes and their folders have both been removed.
      if (!TreeVFolder->currentItem()) TreeVFolder->setCurrentItem(TreeVFolder->topLevelItem(0));
    }
    TreeVFolderChange(TreeVFolder->currentItem());
  } catch (const std::exception& e) {
    MailListLogError(QStringLiteral("ButtonDelFolderClick"), e);
    ShowError(QStringLiteral("フォルダを削除できませんでした。\r\nしばらくしてからもう一度お試しください。"));
    LoadFolderTree();  // what is stored now
  }
}

void TFormMailList::DeleteFolderTree(QTreeWidgetItem* node) {
  if (!node) return;
  // The children are copied first because each recursive call deletes its node, which would shift
  // the indexes of a loop over childCount.
  const QList<QTreeWidgetItem*> children = [node] {
    QList<QTreeWidgetItem*> list;
    for (int i = 0; i < node->childCount(); ++i) list << node->child(i);
    return list;
  }();
  // Goes from the bottom up: for A with children B and C the order is B, C, A, so no stored folder
  // loses its parent before it is deleted itself.
  for (QTreeWidgetItem* child : children) DeleteFolderTree(child);
  TMailFolder* folder = NodeFolder(node);
  // The stored row goes first. If this raises, the node and its list entry are still there and the
  // caller reloads the tree.
  if (folder) GetDModuleMail()->DeleteFolder(folder);  // its mails go to the dust
  // Empties the pointer, then deletes the node, then frees the folder: whatever reacts to the
  // deletion finds no folder rather than one about to be freed.
  node->setData(0, kMailListFolderRole, QVariant());
  delete node;
  if (folder) FFolders->Remove(folder);
}

void TFormMailList::ButtonClearDustClick() {
  if (!GetDModuleMail()->EmptyDust())
    ShowError(QStringLiteral("削除済みのメールを消去できませんでした。\r\nしばらくしてからもう一度お試しください。"));
  // The list is read again whether or not the clearing succeeded, so it shows what is stored;
  // another folder on display is not affected.
  const TMailFolder* shown = NodeFolder(TreeVFolder->currentItem());
  if (shown && shown->FolderID == TDModuleMail::GetDustFolderID()) ShowFolder(shown);
}

// ---------------------------------------------------------------- the mail list

void TFormMailList::ShowFolder(const TMailFolder* folder) {
  // LoadMails and Clear below replace the contents of FMails, so FCurrentMail must be dropped
  // before them.
  ShowMail(nullptr);
  // Null stands for the folder selected in the tree, as after a receive.
  if (!folder) folder = NodeFolder(TreeVFolder->currentItem());
  const TMailFolder* selected = NodeFolder(TreeVFolder->currentItem());
  // Sent mails are listed by recipient instead of sender; the flag is also read by
  // ListVMailListData and the sort, so it is set before the rows are shown.
  FSentFolder = selected && selected->FolderID == TDModuleMail::GetSendedFolderID();
  MailModel->SetFirstCaption(FSentFolder ? QStringLiteral("宛先") : QStringLiteral("差出人"));
  MailModel->SetDateCaption(FSentFolder ? QStringLiteral("送信日時") : QStringLiteral("受信日時"));
  if (folder) {
    // The list is filled before the row count is announced, because the views ask for rows as soon
    // as the model is reset. The mails come newest first; a sort chosen earlier by a header click
    // is not applied again.
    const int unread = GetDModuleMail()->LoadMails(folder->FolderID, FMails.get());
    MailModel->SetRowCount(FMails->Count());
    ListVMailList->clearSelection();
    SetTitle(MailListTitle(folder->Caption, unread));
  } else {
    FMails->Clear();
    MailModel->SetRowCount(0);
    SetTitle(QString());
  }
}

// Answers the model from FMails; a row outside the list gives an empty value. The state picture
// stands in the first column, and MailImageRole gives the bare status in any column.
QVariant TFormMailList::ListVMailListData(int row, int column, int role) const {
  if (row < 0 || row >= FMails->Count()) return {};
  const TMail* mail = FMails->GetItem(row);
  switch (role) {
    case Qt::DisplayRole:
      switch (column) {
        case 0: return FSentFolder ? mail->To : mail->From;
        case 1: return mail->Subject;
        case 2: return FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), mail->ReceiveTime);
        default: return {};
      }
    case Qt::DecorationRole:
      return column == 0 ? QVariant(MailListStateIcon(mail->Status)) : QVariant();
    case TMailListModel::MailImageRole: return mail->Status;
    default: return {};
  }
}

// The mail of the selected row, on which the pop-up, the drop and the "." key act. The reply
// button uses FCurrentMail, the mail shown, instead. The pointer holds until FMails is reloaded or
// the mail is deleted from it.
TMail* TFormMailList::SelectedMail() const {
  const QModelIndexList rows = ListVMailList->selectionModel()->selectedRows();
  if (rows.isEmpty()) return nullptr;
  const int row = rows.first().row();
  return row >= 0 && row < FMails->Count() ? FMails->GetItem(row) : nullptr;
}

// Makes the row both current and selected, so the keyboard goes on from it. A row outside the
// list, such as the -1 that IndexOf gives for a missing mail, clears the selection.
void TFormMailList::SelectRow(int row) {
  if (row < 0 || row >= MailModel->rowCount()) {
    ListVMailList->clearSelection();
    return;
  }
  const QModelIndex index = MailModel->index(row, 0);
  ListVMailList->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFormMailList::ListVMailListSelectItem(int row) {
  ShowMail(row >= 0 && row < FMails->Count() ? FMails->GetItem(row) : nullptr);
}

// Fills the detail panel and remembers the mail without owning it; null empties the panel. Showing
// an unread mail also marks it as read, so a call here can write to the database.
void TFormMailList::ShowMail(TMail* mail) {
  FCurrentMail = mail;
  if (!mail) {
    LabelSubject->clear();
    LabelTime->clear();
    LabelFrom->clear();
    MemoBody->clear();
    ButtonCustomer->SetCaption(QString());
    ButtonCustomer->setEnabled(false);
    return;
  }
  LabelSubject->setText(mail->Subject);
  LabelTime->setText(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\"(ddd)"), mail->ReceiveTime));
  // Plain text, so markup in a received mail shows as characters and is not interpreted. The
  // leading line break leaves an empty line above the text.
  MemoBody->setPlainText(QStringLiteral("\n") + mail->Body.join(u'\n'));
  LabelFrom->setText(mail->From);
  // IsShopCustomer is true for a mail with no customer linked; the button then has nothing to
  // open.
  if (mail->Customer->IsShopCustomer()) {
    ButtonCustomer->SetCaption(QStringLiteral("登録されていません"));
    ButtonCustomer->setEnabled(false);
  } else {
    ButtonCustomer->SetCaption(mail->Customer->GetFullName() + QStringLiteral(" 様 (") + mail->Customer->GetCustomerKey() +
                               QStringLiteral(" )"));
    ButtonCustomer->setEnabled(true);
  }
  // The list is redrawn only when the new status was stored. On a failure the mail stays unread
  // and is tried again the next time it is shown.
  if (mail->Status == 0 && StoreStatus(mail, 1)) MailModel->Repaint();
  UpdateTitle();
}

// Counts the unread mails in the loaded list rather than asking the database, so it must run after
// a change to FMails or to a status.
void TFormMailList::UpdateTitle() {
  const TMailFolder* folder = NodeFolder(TreeVFolder->currentItem());
  if (!folder) {
    SetTitle(QString());
    return;
  }
  int unread = 0;
  for (int i = 0; i < FMails->Count(); ++i)
    if (FMails->GetItem(i)->Status == 0) ++unread;
  SetTitle(MailListTitle(folder->Caption, unread));
}

bool TFormMailList::StoreStatus(TMail* mail, int status) {
  const int before = mail->Status;
  // UpdateMailStatus takes the new value from the mail, so it is set before the call and taken
  // back when the call fails.
  mail->Status = status;
  if (GetDModuleMail()->UpdateMailStatus(mail)) return true;
  mail->Status = before;  // what is stored stays what is shown
  return false;
}

// Static and free of page state, so the result depends on the arguments alone. The first column
// compares recipients in the sent folder and senders elsewhere, as displayed; an unknown column
// makes all mails equal.
int TFormMailList::CompareMails(const TMail* a, const TMail* b, int column, bool sentFolder, bool descending) {
  int result = 0;
  switch (column) {
    case 0:
      result = sentFolder ? QString::compare(a->To, b->To, Qt::CaseInsensitive)
                          : QString::compare(a->From, b->From, Qt::CaseInsensitive);
      break;
    case 1: result = QString::compare(a->Subject, b->Subject, Qt::CaseInsensitive); break;
    case 2: {
      const int64_t days = Round(a->ReceiveTime - b->ReceiveTime);
      result = days < 0 ? -1 : days > 0 ? 1 : 0;
      break;
    }
    default: break;
  }
  // QString::compare may return any positive or negative number; it is reduced to -1 or 1 before
  // the direction is applied. A result of 7 becomes 1, and -1 when descending. Equal stays 0 both
  // ways, so Sort keeps the order of equal mails.
  if (result != 0) result = result < 0 ? -1 : 1;
  return descending ? -result : result;
}

void TFormMailList::ListVMailListColumnClick(int column) {
  // A second click on the same column turns the direction round; a click on another column keeps
  // it. After column 1 descending, a click on column 0 sorts that one descending too.
  if (column == FSortColumn) FSortDescending = !FSortDescending;
  else FSortColumn = column;
  const int column_ = FSortColumn;
  const bool sent = FSentFolder, descending = FSortDescending;
  FMails->Sort([column_, sent, descending](const TMail* a, const TMail* b) {
    return CompareMails(a, b, column_, sent, descending);
  });
  // The number of rows is unchanged, so a repaint is enough. The selection is still on the old row
  // number, which may now hold another mail.
  MailModel->Repaint();
  // The selection follows the mail shown.
  const QSignalBlocker block(ListVMailList->selectionModel());
  // With the signals blocked, moving the selection does not run ShowMail again, which would refill
  // the panel and scroll the text back to its top.
  SelectRow(FCurrentMail ? FMails->IndexOf(FCurrentMail) : -1);
  // The block also keeps the view from hearing of the new selection, so it is told to redraw.
  ListVMailList->viewport()->update();
}

// The "." key runs the delete item's own command, so the mail goes to the dust folder exactly as
// from the menu.
void TFormMailList::ListVMailListKeyPress(const QString& key) {
  if (key == QStringLiteral(".") && popDelete->isEnabled()) popReplyClick(popDelete);
}

bool TFormMailList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListVMailList && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // The key is consumed even when the command is disabled; passed on, it would start the view's
    // search by typed characters.
    if (text == QStringLiteral(".")) {
      ListVMailListKeyPress(text);
      return true;
    }
  }
  return TFormCustomChild::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands on mails

void TFormMailList::MoveToFolder(TMail* mail, const TMailFolder* folder) {
  // Either may be null: no row selected, or no dust folder found.
  if (!mail || !folder) return;
  const QString before = mail->FolderID;
  // MoveMail stores the folder named in the mail, so the new ID is set first and the old one
  // restored when the row was not written.
  mail->FolderID = folder->FolderID;
  if (!GetDModuleMail()->MoveMail(mail)) {
    mail->FolderID = before;
    ShowError(QStringLiteral("メールを移動できませんでした。\r\nしばらくしてからもう一度お試しください。"));
    return;
  }
  const int index = FMails->IndexOf(mail);
  if (index < 0) return;
  if (FCurrentMail == mail) ShowMail(nullptr);  // the mail is freed next
  {
    // The mail has left the folder shown, so its row goes. Signals are blocked while list and
    // model differ by one; after the reset no row is selected.
    const QSignalBlocker block(ListVMailList->selectionModel());
    FMails->Delete(index);
    MailModel->SetRowCount(FMails->Count());
  }
  UpdateTitle();
}

void TFormMailList::ToggleReadState(TMail* mail) {
  if (!mail) return;
  // Any status other than 0 becomes unread: 1 and 2 both turn into 0, and 0 turns into 1. An
  // answered mail switched twice therefore ends as read, not answered.
  if (!StoreStatus(mail, mail->Status != 0 ? 0 : 1)) {
    ShowError(QStringLiteral("メールの状態を保存できませんでした。\r\nしばらくしてからもう一度お試しください。"));
    return;
  }
  MailModel->Repaint();
  UpdateTitle();
}

void TFormMailList::ReplyMail(TMail* mail) {
  if (!mail) return;
  QString to = mail->From;
  QString subject = QStringLiteral("Re:") + mail->Subject;
  QString body;
  // Quotes line by line: "abc" becomes ">abc" and a CR LF.
  for (const QString& line : mail->Body) body += u'>' + line + kMailListCRLF;
  // When SendMail gives false the mail keeps its status; it is marked as answered only after a
  // reply went out.
  if (!GetSendMailDlg()->SendMail(to, subject, true, body)) return;
  if (StoreStatus(mail, 2)) MailModel->Repaint();
}

// Unlike a reply, this leaves the recipient empty, passes the text on without quote marks and does
// not change the mail's status.
void TFormMailList::ForwardMail(TMail* mail) {
  if (!mail) return;
  QString to;
  QString subject = QStringLiteral("転送:") + mail->Subject;
  QString body;
  for (const QString& line : mail->Body) body += line + kMailListCRLF;
  GetSendMailDlg()->SendMail(to, subject, true, body);
}

void TFormMailList::ButtonReplyClick() { ReplyMail(FCurrentMail); }

void TFormMailList::PopupMailPopup() {
  const TMail* mail = SelectedMail();
  // Switches everything by whether a mail is selected; the two customer items are then narrowed
  // further below.
  for (QAction* a : PopupMail->actions())
    if (!a->isSeparator()) a->setEnabled(mail != nullptr);
  if (!mail) return;
  popChangeStatus->setText(mail->Status != 0 ? QStringLiteral("未読にする") : QStringLiteral("既読にする"));
  // One of these two is enabled at a time: a linked customer can be opened, and an address without
  // a customer can be registered.
  popShowCustomerInfo->setEnabled(!mail->Customer->IsShopCustomer());
  popRegisterCustomerMail->setEnabled(mail->Customer->IsShopCustomer());
  BuildMoveMenu();
}

void TFormMailList::BuildMoveMenu() {
  QMenu* menu = popMove->menu();
  // Built anew at each opening, since folders may have been added, renamed or deleted; clear also
  // deletes the menu's former actions with their connections.
  menu->clear();
  for (int i = 0; i < FFolders->Count(); ++i) {
    const TMailFolder* folder = FFolders->GetItem(i);
    QAction* a = menu->addAction(folder->Caption);
    // The action carries the ID rather than the pointer, so MoveMenuItemClick looks the folder up
    // again and does nothing when it is gone.
    a->setData(folder->FolderID);
    connect(a, &QAction::triggered, this, [this, a] { MoveMenuItemClick(a); });
  }
}

void TFormMailList::MoveMenuItemClick(QAction* item) {
  const TMailFolder* folder = item ? FFolders->FindByID(item->data().toString()) : nullptr;
  if (folder) MoveToFolder(SelectedMail(), folder);
}

// Handles the pop-up's actions by their tags and also serves the "." key through popDelete. It
// reads the selection at the time of the call and does nothing without a selected mail.
void TFormMailList::popReplyClick(QAction* item) {
  TMail* mail = SelectedMail();
  if (!item || !mail) return;
  switch (item->data().toInt()) {
    case 1: ReplyMail(mail); break;
    case 2: ForwardMail(mail); break;
    case 4: MoveToFolder(mail, FFolders->FindDust()); break;
    case 5: ToggleReadState(mail); break;
    case 11: SetClipboardText(mail->From); break;
    case 12:
      if (!mail->Customer->IsShopCustomer()) ShowSenderCustomer(mail);
      break;
    case 13: RegisterSenderAddress(mail); break;
    default: break;
  }
}

void TFormMailList::SetClipboardText(const QString& text) const { QApplication::clipboard()->setText(text); }

void TFormMailList::ButtonFromClick() { SetClipboardText(LabelFrom->text()); }

void TFormMailList::SpeedButton2Click() { PanelReceive->hide(); }

void TFormMailList::SpeedButton1Click() {
  // MatchCustomer changes the mail in place, so showing the same mail again brings the new
  // customer onto the button. Without a match the panel stays as it is.
  if (FCurrentMail && GetDModuleMail()->MatchCustomer(FCurrentMail)) ShowMail(FCurrentMail);
}

// ---------------------------------------------------------------- the sender's customer

namespace {

// The customer of the shop and number into a new record, with the hourglass while it is
// read; nil (and the staff told) when it is not stored any more.
std::unique_ptr<TCustomer> MailListLoadCustomer(int shopID, int customerID) {
  // An exception is logged and then treated like a customer that was not found. The cursor is
  // restored after the try block, so it goes back on both ways.
  auto customer = TCustomer::New();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool loaded = false;
  try {
    loaded = GetDModuleCustomer()->LoadCustomer(shopID, customerID, customer.get());
  } catch (const std::exception& e) {
    MailListLogError(QStringLiteral("LoadCustomer"), e);
  }
  QApplication::restoreOverrideCursor();
  if (!loaded) {
    ShowError(QStringLiteral("顧客データが見つかりません。") + kMailListCRLF +
              QStringLiteral("顧客が削除されている可能性があります。顧客を検索して確認してください。"));
    return nullptr;
  }
  return customer;
}

const QString kMailListSaveFailed = QStringLiteral(
    "顧客データを保存できませんでした。\r\n他のパソコンで編集中の可能性があります。しばらくしてからもう一度お試しください。");

}  // namespace

void TFormMailList::ButtonCustomerClick() { ShowSenderCustomer(FCurrentMail); }

// Works on a record freshly read from the database, not on the customer held by the mail. It needs
// a linked customer with a shop and the edit handler; otherwise nothing happens.
void TFormMailList::ShowSenderCustomer(TMail* mail) {
  if (!mail || mail->Customer->IsShopCustomer() || !mail->Customer->Shop || !OnEditCustomer) return;
  std::unique_ptr<TCustomer> customer = MailListLoadCustomer(mail->Customer->Shop->ID(), mail->Customer->ID());
  if (!customer) return;
  const int result = OnEditCustomer(customer.get(), true);
  // A result of 0 ends without saving. Any other saves first, and then 2 goes on to the check-in
  // and 3 to the reservation, so those start from a stored customer.
  if (result == 0) return;
  if (GetDModuleCustomer()->SaveCustomer(customer.get(), false) <= 0) {
    ShowError(kMailListSaveFailed);
    return;
  }
  if (result == 2) {
    if (OnCheckInCustomer) OnCheckInCustomer(customer.get());
  } else if (result == 3) {
    if (OnReserveCustomer) OnReserveCustomer(customer.get());
  }
}

// Picks a customer, puts the sender's address into its record, lets the staff edit it and saves
// it; the mail is linked last. Leaving at any step before the save changes neither the customer's
// stored data nor the mail.
void TFormMailList::RegisterSenderAddress(TMail* mail) {
  if (!mail || !OnPickCustomer || !OnEditCustomer) return;
  int shopID = 0, customerID = 0;
  if (!OnPickCustomer(shopID, customerID) || customerID < 1) return;
  // A copy: the mail keeps its customer until the new one is stored.
  std::unique_ptr<TCustomer> customer = MailListLoadCustomer(shopID, customerID);
  if (!customer) return;
  TAddress* address = customer->Address();
  if (!address->Email1.isEmpty()) {
    // Yes replaces the address. No keeps it, puts the sender's address on the clipboard and still
    // opens the edit, so that it can be pasted by hand. Cancel, or any other answer, ends the
    // command.
    const int answer = Dialogs().MessageDlg(QStringLiteral("この顧客は既にメールアドレスが登録されています") + kMailListCRLF +
                                                u'[' + address->Email1 + u']' + kMailListCRLF + QStringLiteral("書き換えますか？"),
                                            TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel);
    if (answer == mrYes) {
      address->Email1 = mail->From;
    } else if (answer == mrNo) {
      SetClipboardText(mail->From);
      ShowMessage(QStringLiteral("アドレスをクリップボードにコピーしました") + kMailListCRLF +
                  QStringLiteral("内容を確認後貼り付けて編集してください"));
    } else {
      return;
    }
  } else {
    address->Email1 = mail->From;
  }
  // The result is only tested for 0, given up; unlike ShowSenderCustomer, no check-in or
  // reservation follows.
  if (OnEditCustomer(customer.get(), false) == 0) return;
  if (GetDModuleCustomer()->SaveCustomer(customer.get(), false) <= 0) {
    ShowError(kMailListSaveFailed);
    return;
  }
  // The mail takes over the customer after the save succeeded. If the link then cannot be stored,
  // a message says so, while the mail in memory keeps the customer until the folder is loaded
  // again.
  mail->Customer->Assign(customer.get());
  if (!GetDModuleMail()->UpdateMailCustomer(mail))
    ShowError(QStringLiteral("メールに顧客を登録できませんでした。\r\nしばらくしてからもう一度お試しください。"));
  ShowMail(mail);
}

// ---------------------------------------------------------------- receiving and settings

void TFormMailList::ButtonRecvClick() {
  TDModuleMail* module = GetDModuleMail();
  // The handlers capture this page while the module is shared, so they are set for this one
  // receive and taken away at the end.
  module->OnReceiveStart = [this] {
    PanelReceive->show();
    LabelReceiveMsg->setText(QStringLiteral("メールを受信しています"));
    // A maximum of 0 makes the progress bar show a moving busy sign, as the number of mails is not
    // known yet; OnReceiveProgress sets the real total.
    ProgressReceive->setMaximum(0);
    ProgressReceive->setValue(0);
  };
  module->OnReceiveProgress = [this](int total, int current) {
    LabelReceiveMsg->setText(QStringLiteral("メールを受信しています ") + QString::asprintf("( %d / %d )", current, total));
    ProgressReceive->setMaximum(total);
    ProgressReceive->setValue(current);
  };
  module->OnReceiveEnd = [this, module] {
    // The mails this receive stored, not the new ones the server listed.
    const int stored = module->LastStoredCount();
    if (stored > 0) {
      LabelReceiveMsg->setText(FormatFloat(QStringLiteral(",0"), static_cast<double>(stored)) +
                               QStringLiteral(" 件の新着メールを受信しました"));
      // Reloads the selected folder so that new mails appear, which also empties the detail panel.
      // The message panel stays open with the count until the staff close it.
      ShowFolder();
    } else {
      PanelReceive->hide();
    }
  };
  // One message, naming the cause: the server not reached, the login refused, the connection
  // cut, a mail too large (the receive's own texts); the panel counts the mails stored.
  try {
    module->ReceiveMails();
  } catch (const EMailIncomplete& e) {
    // The module raises this after OnReceiveEnd has run, so the mails that did arrive are already
    // listed. Its text is a full message and gets no heading, unlike the causes given by
    // ENetError.
    ShowError(e.Message());
  } catch (const ENetError& e) {
    ShowError(QStringLiteral("メールを受信できませんでした。") + kMailListCRLF + e.Message());
  } catch (const std::exception& e) {
    // An error of another kind has a text not meant for the staff, so it goes to the log and a
    // general message is shown.
    MailListLogError(QStringLiteral("ButtonRecvClick"), e);
    ShowError(QStringLiteral("メールを受信できませんでした。") + kMailListCRLF +
              QStringLiteral("しばらくしてから、もう一度受信してください。"));
  }
  // Reached after a failure too, since the catch blocks above do not leave the method. A handler
  // left behind would call this page in a later receive, even when the page no longer exists.
  module->OnReceiveStart = nullptr;
  module->OnReceiveProgress = nullptr;
  module->OnReceiveEnd = nullptr;
}

void TFormMailList::ButtonMailConfigClick() { EditSendMailSettings(); }
