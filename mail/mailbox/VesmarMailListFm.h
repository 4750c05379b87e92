#pragma once
// TFormMailList "メール一覧": the page on which the shop's received mail is read, answered
// and sorted. Left the folder tree (the three fixed folders and the shop's own folders
// below them), right the list of the folder's mails and below it the mail shown: subject,
// date, sender, the customer the sender is linked to, and the text.
//
// The list is a model view: its rows are asked for as they are painted (ListVMailListData),
// row i standing for mail i of the mail list. Images: 0 unread, 1 read, 2 answered (the
// model gives the number under MailImageRole, the picture as decoration). Opening an unread
// mail marks it read at once. A click on a column header sorts by it; a second click on the
// same column turns the order round; the column and the order stay for the run.
//
// Folders: a fixed folder is neither renamed nor deleted. A new folder is stored when its
// name edit ends; a new folder whose edit is cancelled is taken away at once, so no mail can
// be moved into a folder that was never stored (it would be found in no folder afterwards).
// Deleting a folder deletes its sub-folders first; the mails of each go to 削除済み. The
// IDs of new folders are "FLD_" + the time to the millisecond, with "_1", "_2" ... after it
// when the folder list already holds that ID.
//
// Receiving: the panel counts the mails this receive stored (TDModuleMail::LastStoredCount),
// not the new ones found on the server, so mails another PC of the shop stored already, or
// mails that could not be stored, are not reported as received. A failed connection or
// login is told in Japanese; the client's own text goes to the error log.
//
// The customer editor, the quick customer search and the reception's check-in and
// reservation are pages of other folders: the shell fills the static hooks below at start,
// and the commands that need an empty hook do nothing.

#include "ui/pages/FormCustomChild.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TCustomer;
class TFormMailList;
class TMail;
class TMailFolder;
class TMailFolderList;
class TMailList;

// The rows of the mail list, given on demand from the page's mail list.
class TMailListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int MailImageRole = Qt::UserRole + 1;
  explicit TMailListModel(TFormMailList* page);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

  // The row count (set by the page) and the caption of the first column.
  void SetRowCount(int count);
  void SetFirstCaption(const QString& caption);
  void SetDateCaption(const QString& caption);  // "受信日時", "送信日時" in the sent folder
  // Every row painted again.
  void Repaint();

 private:
  TFormMailList* FPage;
  int FRowCount = 0;
  QString FFirstCaption;
  QString FDateCaption = QStringLiteral("受信日時");
};

class TFormMailList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormMailList(QWidget* parent = nullptr);
  ~TFormMailList() override;

  // ---- hooks of the pages of other folders (the shell fills them) ----
  // The customer editor on the customer (withFollowUps: with its check-in and reservation
  // buttons): 0 cancelled, 1 OK, 2 closed with check-in, 3 closed with reservation.
  static inline std::function<int(TCustomer* customer, bool withFollowUps)> OnEditCustomer;
  // The quick customer search: true with the chosen customer's shop and number.
  static inline std::function<bool(int& shopID, int& customerID)> OnPickCustomer;
  // The reception page brought forward with the customer checked in.
  static inline std::function<void(const TCustomer* customer)> OnCheckInCustomer;
  // The reservation book with a new reservation for the customer.
  static inline std::function<void(const TCustomer* customer)> OnReserveCustomer;

  // ---- controls ----
  TXvButton* ButtonRecv = nullptr;
  TXvButton* ButtonMailConfig = nullptr;
  TXvButton* ButtonReply = nullptr;
  QWidget* PanelReceive = nullptr;
  QLabel* LabelReceiveMsg = nullptr;
  QProgressBar* ProgressReceive = nullptr;
  TXvButton* SpeedButton2 = nullptr;
  QWidget* PanelFolder = nullptr;
  QTreeWidget* TreeVFolder = nullptr;
  TXvButton* ButtonAddFolder = nullptr;
  TXvButton* ButtonDelFolder = nullptr;
  TXvButton* ButtonClearDust = nullptr;
  QMenu* PopupFolder = nullptr;
  QAction* popAddFolder = nullptr;
  QAction* popDeleteFolder = nullptr;
  QAction* popClearDust = nullptr;
  QTreeView* ListVMailList = nullptr;
  TMailListModel* MailModel = nullptr;
  QLabel* LabelSubject = nullptr;
  QLabel* LabelTime = nullptr;
  TXvButton* ButtonFrom = nullptr;
  QLabel* LabelFrom = nullptr;
  TXvButton* SpeedButton1 = nullptr;
  TXvButton* ButtonCustomer = nullptr;
  QPlainTextEdit* MemoBody = nullptr;
  QMenu* PopupMail = nullptr;
  QAction* popReply = nullptr;
  QAction* popTransfer = nullptr;
  QAction* popMove = nullptr;
  QAction* popDelete = nullptr;
  QAction* popChangeStatus = nullptr;
  QAction* popCopyAddress = nullptr;
  QAction* popShowCustomerInfo = nullptr;
  QAction* popRegisterCustomerMail = nullptr;

  // ---- state ----
  TMailFolderList* Folders() const { return FFolders.get(); }
  TMailList* Mails() const { return FMails.get(); }
  TMail* CurrentMail() const { return FCurrentMail; }
  bool SentFolder() const { return FSentFolder; }
  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FSortDescending; }
  // The mail of the selected row, or nil.
  TMail* SelectedMail() const;
  // The folder of a tree node, or nil.
  static TMailFolder* NodeFolder(const QTreeWidgetItem* node);
  // The first node, in tree order, of the folder ID (case-sensitive), or nil.
  QTreeWidgetItem* FindFolderNode(const QString& folderID) const;
  // Selects the row (-1: none).
  void SelectRow(int row);

  // ---- operations ----
  void RefreshPage() override;
  void LoadFolderTree();
  void ShowFolder(const TMailFolder* folder = nullptr);
  void ShowMail(TMail* mail);
  void UpdateTitle();
  void ReplyMail(TMail* mail);
  void ForwardMail(TMail* mail);
  void MoveToFolder(TMail* mail, const TMailFolder* folder);
  void ToggleReadState(TMail* mail);
  void ShowSenderCustomer(TMail* mail);
  void RegisterSenderAddress(TMail* mail);
  void BuildMoveMenu();
  void DeleteFolderTree(QTreeWidgetItem* node);
  QString MakeFolderID() const;
  // A key of the sort: negative when a comes first (descending turns it round).
  static int CompareMails(const TMail* a, const TMail* b, int column, bool sentFolder, bool descending);

  // ---- handlers ----
  void FormCreate() override;
  void ButtonRecvClick();
  void ButtonMailConfigClick();
  void ButtonReplyClick();
  void SpeedButton2Click();
  void TreeVFolderChange(QTreeWidgetItem* node);
  bool TreeVFolderEditing(QTreeWidgetItem* node) const;
  // The name edit of the node ended; cancelled: the edit was given up (Esc).
  void TreeVFolderEdited(QTreeWidgetItem* node, bool cancelled);
  // Drag and drop from the mail list onto a folder (source: the widget the drag came from).
  bool TreeVFolderDragOver(QObject* source, QTreeWidgetItem* node) const;
  void TreeVFolderDragDrop(QObject* source, QTreeWidgetItem* node);
  void ButtonAddFolderClick();
  void ButtonDelFolderClick();
  void ButtonClearDustClick();
  // The row data of the model (also the model's own source).
  QVariant ListVMailListData(int row, int column, int role) const;
  void ListVMailListSelectItem(int row);
  void ListVMailListColumnClick(int column);
  void ListVMailListKeyPress(const QString& key);
  void ButtonFromClick();
  void SpeedButton1Click();
  void ButtonCustomerClick();
  void PopupMailPopup();
  // The one handler of the items of PopupMail, by their tag.
  void popReplyClick(QAction* item);
  // An item of the move submenu.
  void MoveMenuItemClick(QAction* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetClipboardText(const QString& text) const;
  bool StoreStatus(TMail* mail, int status);
  void StartNewFolderEdit(QTreeWidgetItem* node);

  std::unique_ptr<TMailFolderList> FFolders;
  std::unique_ptr<TMailList> FMails;
  TMail* FCurrentMail = nullptr;
  bool FSentFolder = false;
  int FSortColumn = -1;
  bool FSortDescending = false;
  QTreeWidgetItem* FNewFolderNode = nullptr;  // the new folder whose name is being edited
};

TFormMailList* GetFormMailList();
