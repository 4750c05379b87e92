#pragma once
// TDMActionEditor "ダイレクトメール作成" (GetDMActionEditor): the one dialog in which a
// direct-mail campaign is written. It edits a working copy of the campaign: the general page
// (name, date, content type, responsible staff, purpose, memo, done), the medium, the e-mail
// text with fixed phrases, templates and placeholders, the post-card design (through the
// design editor window, kept beside the dialog for the whole run), the recipients with their
// output, and the result. Execute gives true when the staff closed with OK or when a send or
// print run took place; the caller then stores the campaign (TDModuleAction::SaveDMAction).
//
// Registration: with [DM] NeedPurpose on, a new campaign is registered (TDMPurposeDlg) and
// stored before the dialog opens; a cancelled registration stores nothing, a registration
// stays stored when the dialog is then cancelled.
//
// Design files live in [DM] DMDesignFilePath. A campaign keeps only the file's base name in
// DesignFileName (Act_DM is shared by every PC): a stored name that leads outside that folder
// is refused and never opened or written. A new design file is named after the moment it is
// made to the millisecond ("yyyymmdd_hhnnsszzz.dpd"), with "_1", "_2" ... when a file of that
// name exists already, so no design ever replaces another.
//
// Recipients (the working copy's Customers): the selection is the copy's Enabled, the status
// its Tag, the per-recipient text its ListValue. The deselection rules (no usable address for
// the medium, refusal of the medium) only untick. Past campaigns are loaded once a run into
// DMActionCache by TPastDMLoadThread on its own database connection, every change and walk
// of the cache under its lock; an aborted load empties the cache, so the next use loads again.
// Recipients of chosen past campaigns are unticked by customer key (shop and number).
//
// Output: e-mail through TSendMailDlg::ExecuteBulkSend with the limits of [SendMail]
// LimitCount and NeedSpan; OutputTime, the run flag and [SendMail] LastTime are set only when
// the server accepted at least one mail. Labels, post cards and the telephone list through
// the customer print dialog; recipients are marked by the print, never by a preview.
// Export (behind the function password) writes the selected recipients as the grid shows
// them: masked cells stay masked. The unlock of hidden customer data takes the salted
// customer-access password (CheckCustomerAccessPassword) with its throttle.
//
// Forms of the customer part are reached through DMActionEditorHooks(), which the shell fills
// at start; while a hook is empty its button is disabled.

#include "platform/rtl/DateUtils.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QButtonGroup;
class QTabWidget;
class TCustomer;
class TCustomerList;
class TCustomerSearchOption;
class TDMAction;
class TDMActionList;
class TDMActionResultList;
class TDModuleAction;
class TDateTimePicker;
class TFormXvDrawEditor;
class TJrelStringGrid;
class TStringGrid;
class TShop;
class TXvDrawPanel;

struct TDMActionEditorHooks {
  // The customer search-condition dialog on the option; true on OK.
  std::function<bool(TCustomerSearchOption* option)> EditSearchOption;
  // The customer list form: title, subtitle and customers, previewed or printed.
  std::function<void(TCustomerList* customers, const QString& title, const QString& subTitle, bool preview)>
      PrintCustomerList;
};
TDMActionEditorHooks& DMActionEditorHooks();

// Loads the shop's campaigns of the last year into the list on a thread of its own (its own
// database connection) through the campaign module it is given, which the main thread made
// (a module is never made on this thread); frees itself when it ends. The list is changed
// under its lock.
class TPastDMLoadThread : public QThread {
  Q_OBJECT
 public:
  TPastDMLoadThread(TDModuleAction* module, TDMActionList* list, TShop* shop, TDateTime today);
  void Abort() { FAborted = true; }
  bool Aborted() const { return FAborted; }

 Q_SIGNALS:
  void Done(bool aborted);

 protected:
  void run() override;

 private:
  TDModuleAction* FModule;
  TDMActionList* FList;
  TShop* FShop;
  TDateTime FToday;
  std::atomic<bool> FAborted{false};
};

// Waits for a past-campaign load still running (asked to stop first); the program's end and
// the tests call it before the data it reads go.
void WaitForPastDMLoader();

class TDMActionEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDMActionEditor(QWidget* parent = nullptr);
  ~TDMActionEditor() override;

  bool Execute(TDMAction* campaign, bool applyRules);

  TDMAction* WorkCopy() const { return FWorkCopy.get(); }
  TCustomerList* SelectedCustomers() const { return FSelected.get(); }
  TDMActionResultList* Results() const { return FResults.get(); }
  bool OutputDone() const { return FOutputDone; }
  bool Loading() const { return FLoading; }
  TFormXvDrawEditor* DrawEditor() const { return FDrawEditor; }

  // The folder of the design files, with a trailing delimiter.
  static QString DesignFolder();
  // A new design file in that folder (created when missing): the moment to the
  // millisecond, never the name of an existing file.
  static QString NewDesignFileName();
  // The full path of a stored design name; empty when the name is empty or leads outside
  // the design folder.
  static QString DesignFilePath(const QString& storedName);

  // ---- controls, named as the form names them
  QTabWidget* PageMain = nullptr;
  QWidget* SheetGeneral = nullptr;
  QWidget* SheetCustomers = nullptr;
  QWidget* SheetDesign = nullptr;
  QWidget* SheetResult = nullptr;
  QLineEdit* EBoxTitle = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  QCheckBox* CBoxDone = nullptr;
  QComboBox* ComboActionType = nullptr;
  QComboBox* ComboStaffs = nullptr;
  QLineEdit* EBoxPurpose = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QGroupBox* RadioMediaType = nullptr;
  QButtonGroup* MediaGroup = nullptr;
  QGroupBox* GroupMailDetail = nullptr;
  QLineEdit* EBoxSubject = nullptr;
  QPlainTextEdit* MemoBody = nullptr;
  QLabel* LabelBodyInfo = nullptr;
  QTabWidget* PageWords = nullptr;
  QWidget* SheetTemplateWord = nullptr;
  QWidget* SheetReplaceWord = nullptr;
  QListWidget* LBoxTemplateWord = nullptr;
  QListWidget* LBoxReplaceWord = nullptr;
  TXvButton* ButtonInsertWord = nullptr;
  TXvButton* ButtonInsertReplaceWord = nullptr;
  TXvButton* ButtonRegWord = nullptr;
  TXvButton* ButtonEditWord = nullptr;
  TXvButton* ButtonDelWord = nullptr;
  TXvButton* ButtonSaveTemplate = nullptr;
  TXvButton* ButtonLoadTemplate = nullptr;
  QLabel* ImageDesign = nullptr;
  TXvButton* XvButton1 = nullptr;  // 印刷
  TXvButton* XvButton2 = nullptr;  // テンプレートから開く
  TXvButton* XvButton3 = nullptr;  // デザインを編集する
  // recipients
  TJrelStringGrid* GridCustomers = nullptr;
  QLabel* LabelCustomerCount = nullptr;
  QCheckBox* CBoxShowAll = nullptr;
  TXvButton* ButtonSelect = nullptr;
  QMenu* PopupSelect = nullptr;
  TXvButton* ButtonAddCustomers = nullptr;
  TXvButton* ButtonOmitDM = nullptr;
  TXvButton* ButtonDoAction = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonConfig = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonUnlock = nullptr;
  QWidget* PanelLoading = nullptr;
  TXvButton* ButtonAbort = nullptr;
  // results
  TDateTimePicker* DBoxStartDate = nullptr;
  TDateTimePicker* DBoxEndDate = nullptr;
  TXvButton* ButtonCheck = nullptr;
  TStringGrid* GridResult = nullptr;
  QLabel* LabelResult = nullptr;
  QGroupBox* RadioResult = nullptr;
  QButtonGroup* ResultGroup = nullptr;
  QPlainTextEdit* MemoResult = nullptr;

  // ---- handlers
  void RadioMediaTypeClick(int index);
  void ButtonInsertWordClick();
  void ButtonInsertReplaceWordClick();
  void ButtonRegWordClick();
  void ButtonEditWordClick();
  void ButtonDelWordClick();
  void ButtonSaveTemplateClick();
  void ButtonLoadTemplateClick();
  void XvButton1Click();
  void XvButton2Click();
  void XvButton3Click();
  void GridCustomersCheck(int row, bool checked);
  void GridCustomersTitleClick(int col);
  void GridCustomersMouseMove(int x, int y);
  // The selection menu's items in menu order (0 the address rule ... 7 none selected).
  void SelectMenuClick(int item);
  void ButtonAddCustomersClick();
  void ButtonOmitDMClick();
  void ButtonAbortClick();
  void ButtonDoActionClick();
  void ButtonPreviewClick();
  void ButtonConfigClick();
  void ButtonExportClick();
  void ButtonUnlockClick();
  void ButtonCheckClick();

  // The two deselection rules over every recipient.
  void OmitUnknownAddress();
  void OmitRefusal();
  // The recipient of a grid row (nil for the title row and empty rows).
  TCustomer* RowCustomer(int row) const;
  void FillCustomerGrid();
  void UpdateCount();
  void CheckResults();
  // Whether the title click sorts in descending order next (shared by every use in the run).
  static bool SortDescending();
  static void ResetSortDirection();

 protected:
  void FormCreate() override;
  void FormShow() override;
  bool FormCloseQuery() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillMissingLastVisits();
  void PrepareDialog();
  void ShowWorkCopy();
  void ApplyMedia();
  void ApplyPurposeLock();
  void SetupCustomerColumns();
  void WriteCustomerRow(int row, TCustomer* c);
  QString StatusCellText(const TCustomer* c) const;
  void RebuildSelected();
  void ShowMailContent();
  void ShowDesignPicture();
  void SaveWords();
  void StartPastLoader();
  void DetachPastLoader();
  void PastLoaderDone(bool aborted);
  void SendMails();
  void PrintOutput(bool labels);
  void MarkOutput();
  void NoteOutputStatus();
  // A print job's title (the print dialog's header): what is printed, with the campaign's title.
  QString CampaignPrintTitle(const QString& what) const;
  void Touch();
  void GridCustomersDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  QWidget* BuildGeneralPage();
  QWidget* BuildCustomerPage();
  QWidget* BuildDesignPage();
  QWidget* BuildResultPage();

  std::unique_ptr<TDMAction> FWorkCopy;
  std::unique_ptr<TCustomerList> FSelected;
  std::unique_ptr<TDMActionResultList> FResults;
  TXvDrawPanel* FDesignPage = nullptr;
  TFormXvDrawEditor* FDrawEditor = nullptr;
  QPointer<TPastDMLoadThread> FPastLoader;
  bool FLoading = false;
  bool FOutputDone = false;
  bool FResultsChecked = false;
  bool FShowing = false;  // the working copy is being shown: edits write nothing
  bool FSorting = false;
  int FSortCol = -1;
};

TDMActionEditor* GetDMActionEditor();
