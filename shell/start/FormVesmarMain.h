#pragma once
// TFormVesmarMain: the one main window of Vesmar_J. It hosts every page (TFormCustomChild)
// in its client area, one in front at a time, and covers the area with the panel
// "しばらくお待ちください..." while a page is made or shown.
//
// The frame: the client area with the cover panel, the column of command buttons on the
// left (SCBox, a scroll box around PanelMainButtons), the tool panel on the right with the
// shop state, the clock and the camera button, the status bar with five panels, and the
// error handler of the application.
//
// Command buttons (FormVesmarMainButtons.cpp): every button is made; the roles decide which
// are visible, and the tag records that (1 = offered on this PC): only buttons with tag 1
// take part in [MainButtons] and in the customising dialog. A button opens its page through
// the opener connected with SetPageOpener; a button without an opener is shown disabled, so
// a page of a part not built yet never appears as a fake page. ButtonToday opens
// ShowStartPage and ButtonExit closes the window by default.
//
// Background and end (FormVesmarMainClose.cpp): the copy-data receiver (caller numbers go
// to ShowCallerNumber), the online status object, the caller-ID module timer, the companion
// programs, and the shut-down sequence of closeEvent (FormCloseQuery). These services start
// only when the settings object exists (a window made without settings, as by page tests,
// is a plain frame).

#include "shell/services/CompanionPrograms.h"
#include "ui/pages/FormCustomChild.h"

#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

class QMenu;
class QAction;
class QScrollArea;
class QTabWidget;
class QTextBrowser;
class QTimer;
class TFrameTool;
class THTMLHelp;
class TMobileImport;
class TStaff;
struct TDbDamageReport;
class TXvButton;
class TOnlineStatus;
class TCopyDataReceiver;
class TFrameReserve;
class TFrameCustomerInfo;
class IFrameCardSystem;
class TSBarPanel;
class TVesmarSlip;
class TFormFront;

class TFormVesmarMain : public QMainWindow, public TPageHost {
  Q_OBJECT
 public:
  explicit TFormVesmarMain(QWidget* parent = nullptr);
  ~TFormVesmarMain() override;
  // Second phase: FormCreate.
  void Init();

  QScrollArea* SCBox = nullptr;         // the scrolling box of the command buttons
  QWidget* PanelMainButtons = nullptr;  // the column inside it, the buttons' parent
  QWidget* PanelClient = nullptr;       // the pages live here
  QLabel* PanelWait = nullptr;          // the cover panel
  QWidget* PanelTool = nullptr;         // the tool panel on the right
  QLabel* LabelStatus = nullptr;        // shop state (front desk) or company name
  QLabel* LabelClock = nullptr;
  QLabel* ImageMarzel = nullptr;  // the outside aggregation service (double-click opens it)
  TXvButton* ButtonCamera = nullptr;
  // The tool sheets. Their frames come from the customer and front-desk parts, which place
  // them in the sheets and set these pointers; until then the sheets stay empty.
  QTabWidget* PageTools = nullptr;
  QWidget* SheetCustomerTool = nullptr;  // "顧客"
  QWidget* SheetShopTool = nullptr;      // "店舗"
  QTabWidget* PageShop = nullptr;
  QWidget* SheetReserve = nullptr;   // "予約"
  QWidget* SheetStaff = nullptr;     // "スタッフ"
  QWidget* SheetDateTool = nullptr;  // "日付"
  QWidget* SheetTips = nullptr;      // "ヒント"
  QTextBrowser* BrowserTips = nullptr;
  TFrameTool* FrameCustomer1 = nullptr;
  TFrameTool* FrameCustomerInfo1 = nullptr;
  TFrameTool* FrameReserve1 = nullptr;
  TFrameTool* FrameWorkingStaffs = nullptr;
  TFrameTool* FrameCalendar1 = nullptr;
  THTMLHelp* HTMLHelp1 = nullptr;
  TMobileImport* MobileImport = nullptr;  // the vCard import from the watched folder

  // The command buttons, in help-context order.
  TXvButton* ButtonToday = nullptr;
  TXvButton* ButtonFront = nullptr;
  TXvButton* ButtonPosReg = nullptr;
  TXvButton* ButtonSlipList = nullptr;
  TXvButton* ButtonSlipListForPosReg = nullptr;
  TXvButton* ButtonCustomerList = nullptr;
  TXvButton* ButtonAnalyze = nullptr;
  TXvButton* ButtonSalary = nullptr;
  TXvButton* ButtonDataAdmin = nullptr;
  TXvButton* ButtonCommunicate = nullptr;
  TXvButton* ButtonOriginal = nullptr;
  TXvButton* ButtonApOption = nullptr;
  TXvButton* ButtonExit = nullptr;
  const std::vector<TXvButton*>& CommandButtons() const { return FCommandButtons; }
  TXvButton* CommandButton(const QString& name) const;

  // Status bar: panel 0 text, 1 online, 2 data folder, 3 support, 4 text.
  QLabel* SBarPanel0 = nullptr;
  TSBarPanel* SBarPanel1 = nullptr;
  TSBarPanel* SBarPanel2 = nullptr;
  TSBarPanel* SBarPanel3 = nullptr;
  QLabel* SBarPanel4 = nullptr;
  QMenu* PopupStatus = nullptr;
  QAction* popCheckOnline = nullptr;
  QAction* popOffline = nullptr;
  QAction* popOpenProgramDir = nullptr;
  QAction* popOpenDatabaseDir = nullptr;
  QAction* popOpenDatabaseDirWithTool = nullptr;
  QAction* popOpenConfig = nullptr;
  QAction* popCheckVersion = nullptr;
  QAction* popVersion = nullptr;
  QAction* popDemo = nullptr;
  QMenu* PopupMainButtons = nullptr;
  QAction* popCustomizeMainButtons = nullptr;

  QTimer* TimerClock = nullptr;
  QTimer* TimerNumberDisplay = nullptr;
  TOnlineStatus* Online = nullptr;        // nullptr without settings
  TCopyDataReceiver* CopyData = nullptr;  // nullptr without settings
  TCompanionPrograms Companions;

  // The command line the window acts on ("Salary", "OffLine"); the program's by default.
  QStringList CommandLine;
  bool SupportLoaded = false;  // the support library is never loaded in this build

  // Connects the page a command button opens; the button becomes enabled (nullptr: disabled).
  void SetPageOpener(const QString& buttonName, std::function<void()> opener);
  // The part a command button waits for while it has no opener ("伝票一覧の画面" ...).
  static QString CommandPart(const QString& buttonName);
  bool HasPageOpener(const QString& buttonName) const;
  // Hooks of parts built elsewhere; each command stays off while its hook is empty.
  std::function<void(const QString& senderKey, const QString& number)> OnCallerNumber;
  std::function<void()> OnBackupFromReminder;  // the send dialog's backup (sent as well)
  std::function<void()> OnSetClosingTimeNow;   // today's shop-day record: closing time = now
  std::function<void()> OnShowVersion;         // the version dialog
  std::function<void()> OnShowDemo;            // the demo-data maker
  std::function<void()> OnTaxChangeCheck;      // the tax-change notice check after the first page
  // The customer information panel of the tool panel: shows the customer of a slip chosen
  // on the reception page (empty until the panel is built; the page then fires nothing).
  std::function<void(TVesmarSlip* slip)> OnShowCustomerOfSlip;

  // The customer side (FormVesmarMainCustomer.cpp): the customer box and the customer
  // information panel on the customer sheet, the customer editor's hooks, the reception
  // page's customer tool and the watched-folder vCard import.
  void SetupCustomerPanels();
  void ConnectCustomerTool(TFormFront* page);
  void ConnectMobileImport();

  // The reception page (FormVesmarMainFront.cpp): shown through the show routine, its two
  // selection events pointed at the customer-panel refresh. A front-desk PC shows it first.
  void ShowFrontPage();
  void CustomerPanelRefresh(QObject* Sender, TVesmarSlip* Slip);
  // The customer information panel on the customer sheet (OnShowCustomerOfSlip shows a
  // slip's customer in it) and, on a front-desk PC with [CardSystem] Enabled, the card panel
  // of [CardSystem] SystemType on the tool panel, made once at start.
  void SetupFrontPanels();
  TFrameCustomerInfo* FrameCustomerInfo = nullptr;
  // The card panel (nil: none); the tool panel owns it, the pages only hold it.
  IFrameCardSystem* CardSystem() const;

  // The today pages and the staff and calendar frames (FormVesmarMainToday.cpp). The today
  // button shows the shop's today page on a front-desk PC, the head-office page elsewhere.
  void ShowTodayPage();
  void CreateStaffFrames();
  void ConnectTodayHooks();  // the closing time written into today's shop-day record
  // Ends the program without the shut-down sequence (the receiver took over).
  void CloseWithoutClosingSteps();
  // The reservation side (FormVesmarMainReserve.cpp): the list panel on the shop sheet's
  // reservation tab, the book of [Reserve] TableType, the caller-ID pop-ups.
  TFrameReserve* FrameReserve = nullptr;
  void SetupReservePanels();
  void ShowReserveBook(QWidget* backPage);

  // The command buttons (FormVesmarMainButtons.cpp).
  void CreateCommandButtons();
  void ApplyRoleVisibility();
  void ApplyMainButtons();
  void ArrangeMainButtons();
  void SCBoxResize();
  void SetupToolPanel();
  void ApplyPlainColors();
  void ApplySelfUpdate();
  // The update.ini to apply: beside the program or in the installation's folder, the newer
  // of the two; empty when there is none.
  static QString SelfUpdateFile();
  void TimerClockTimer();
  static QString ClockText(TDateTime now);
  void UpdateStatusBar();
  QString StatusHint(int panel) const;
  void UpdatePopupStatus();  // enabled and checked states of the entries
  void ShowPopupStatus(const QPoint& globalPos);
  void LabelStatusDblClick();
  bool CustomizeMainButtons();  // the dialog; true on OK (buttons applied and restacked)

  // The tool panel's sheets, the working staff, tips, shortcuts (FormVesmarMainTools.cpp).
  void CreateToolSheets();
  void LoadWorkingStaff();  // the master data, the staff of the current shop
  void WorkingStaffChanged();
  static QString WorkingStaffTitle(int count);  // "店内のスタッフ（%d人）"
  // The working-staff frame's row image: 7 for a member of another shop, else -1 (none).
  int StaffImageIndex(const TStaff* staff) const;
  // True when the tips folder holds the page; the tips browser shows it (else a blank page).
  bool LoadTipsPage(const QString& Key);
  QString TipsFolder() const;  // "Vesmar_Tp.dll" in the program folder
  void SetupHelp();
  void CreateSupportShortcuts();
  QString SessionDirsText() const;  // what the status bar's double-click shows
  void SBarMainDblClick();
  void ImageMarzelDblClick();

  // Background and end (FormVesmarMainClose.cpp).
  void StartServices();
  void ShowCallerNumber(const QString& senderKey, const QString& number);
  void SetupNumberDisplayTimer();
  void TimerNumberDisplayTimer();
  void StartCameraProgram();
  // The shut-down sequence; false when the user chose to stay.
  virtual bool FormCloseQuery();
  // The shut-down sequence without its questions (the session ends: log-out, shut-down of
  // the PC), then the window closes.
  void CloseWithoutQuestions();
  void RemindBackup();
  bool BackupReminderDue() const;
  void SetClosingTimeNow();

  // TPageHost
  QWidget* PageParent() override { return PanelClient; }
  void ShowCover() override;
  void HideCover() override;
  void BringPageToFront(QWidget* page) override;
  QWidget* FrontPage() const { return FFrontPage; }

  // The child-page activation hook.
  virtual void PageActivated(QObject* Sender);
  // A second start asked for this window: show it normally and bring it to the foreground.
  void BringToFront();
  // Every error not handled elsewhere: logged and shown, and the program goes on.
  virtual void ApplicationEvents1Exception(const std::exception& error);

  virtual void FormCreate();
  virtual void FormShow();
  virtual void FormDestroy();
  // The page shown first (the today pages take this over). When the data folder cannot be
  // used, it says so and what to do.
  virtual void ShowStartPage();

  // The data folder could not be used at start (the maintenance or the master load failed,
  // the error already shown once): the status bar and the start page say so, and the
  // commands that need data stay off. Empty while the data folder is usable.
  void SetDataFolderFailure(const QString& message);
  const QString& DataFolderFailure() const { return FDataFolderFailure; }
  // Damage found in the data folder's database while the program runs (the background
  // check of the start, or a statement that met it): a line in the error log, and the
  // window takes the state of a data folder that cannot be used. Damage that nobody has
  // been told of (the background check's) is shown once; a statement's caller shows its own.
  void DatabaseDamageFound(const TDbDamageReport& report);
  // False for the commands that work without data (today's page, options, exit).
  static bool CommandNeedsData(const QString& buttonName);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  // The working staff changed; the working-staff frame sets its row count to Count.
  void WorkingStaffsChanged(int Count);

 private:
  void FitPages();
  TXvButton* AddCommandButton(const char* name, const QString& caption, const QString& hint, int helpContext);
  std::vector<TXvButton*> FCommandButtons;
  QMap<QString, std::function<void()>> FPageOpeners;
  void ApplyCommandEnabled(TXvButton* button);
  bool FClosed = false;
  bool FNoQuestions = false;
  QString FDataFolderFailure;
  bool FWorkingStaffHooked = false;  // WorkingStaffs->OnChange is this window's
  QPointer<QWidget> FFrontPage;
  bool FShown = false;
  IFrameCardSystem* FCardSystem = nullptr;  // guarded by FCardPanel
  QPointer<QWidget> FCardPanel;
};

// One owner-drawn image place of the status bar (32 pixels wide): the image number of the
// shared image list (5/6 online/offline, 8/9 local/shared data, 14/15 support), -1: none.
class TSBarPanel : public QWidget {
 public:
  explicit TSBarPanel(QWidget* parent);
  int ImageIndex = -1;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The main window, or nullptr.
extern TFormVesmarMain* FormVesmarMain;

// The start page's text when the data folder cannot be used: which folder, the error, what to do.
QString DataFolderFailureHtml(const QString& folder, const QString& message);

// The system facts as a small HTML document (the start page until the today pages exist).
QString SystemInformationHtml();
