/*
 * Builds the frame of the main window and takes it from construction to closing. The constructor
 * makes the widgets; Init then runs FormCreate, which loads the staff, applies the roles and
 * starts the services; the first showEvent runs FormShow, which opens the first page by clicking a
 * command button. FDataFolderFailure ties these steps together: once it holds a message, steps
 * that need data are skipped and ShowStartPage explains the failure. Pages come to the front
 * through BringPageToFront, while eventFilter handles resizing and the mouse. FormDestroy gives
 * back the global hooks that FormCreate took.
 */
#include "shell/start/FormVesmarMain.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Colors.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/start/FormBrowser.h"
#include "shell/start/FormSplash.h"
#include "shell/start/VesmarApplication.h"
#include "shell/start/VesmarStart.h"
#include "shell/start/XvWinInfo.h"
#include "ui/controls/XvButton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TFormVesmarMain* FormVesmarMain = nullptr;

TFormVesmarMain::TFormVesmarMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FormVesmarMain"));
  // The first window made becomes the global one; a further window leaves it alone, and the
  // destructor clears it only for its own window.
  if (!FormVesmarMain) FormVesmarMain = this;
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("PanelMain"));
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The button column scrolls: with many roles the buttons are taller than a small screen.
  auto* box = new QScrollArea(central);
  box->setObjectName(QStringLiteral("SCBox"));
  box->setFrameShape(QFrame::NoFrame);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The column keeps the size SCBoxResize gives it; a column resized to the viewport would have
  // nothing to scroll.
  box->setWidgetResizable(false);
  SCBox = box;
  PanelMainButtons = new QWidget();
  PanelMainButtons->setObjectName(QStringLiteral("PanelMainButtons"));
  box->setWidget(PanelMainButtons);
  SCBox->setFixedWidth(113);
  QPalette bp = SCBox->palette();
  bp.setColor(QPalette::Window, ToQColor(TColor(0xD0A8B1)));
  for (QWidget* w : std::initializer_list<QWidget*>{SCBox, box->viewport(), PanelMainButtons}) {
    w->setAutoFillBackground(true);
    w->setPalette(bp);
  }
  box->viewport()->installEventFilter(this);
  PanelClient = new QWidget(central);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  PanelClient->installEventFilter(this);
  PanelTool = new QWidget(central);
  PanelTool->setObjectName(QStringLiteral("PanelTool"));
  PanelTool->setFixedWidth(180);
  PanelTool->setAutoFillBackground(true);
  PanelTool->setPalette(bp);
  auto* toolLayout = new QVBoxLayout(PanelTool);
  toolLayout->setContentsMargins(4, 4, 4, 4);
  LabelStatus = new QLabel(QStringLiteral("店の状態"), PanelTool);
  LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
  LabelStatus->setWordWrap(true);
  LabelStatus->installEventFilter(this);
  LabelClock = new QLabel(PanelTool);
  LabelClock->setObjectName(QStringLiteral("LabelClock"));
  LabelClock->setWordWrap(true);
  ButtonCamera = new TXvButton(PanelTool);
  ButtonCamera->setObjectName(QStringLiteral("ButtonCamera"));
  ButtonCamera->SetCaption(QStringLiteral("カメラ"));
  ButtonCamera->setFixedSize(75, 30);
  ButtonCamera->OnClick = [this](QObject*) { StartCameraProgram(); };
  ButtonCamera->hide();
  // Has to come before the layout calls below: they add ImageMarzel and PageTools, which no other
  // step of the constructor sets.
  CreateToolSheets();
  toolLayout->addWidget(LabelStatus);
  toolLayout->addWidget(LabelClock);
  toolLayout->addWidget(ImageMarzel, 0, Qt::AlignHCenter);
  toolLayout->addWidget(ButtonCamera);
  toolLayout->addWidget(PageTools, 1);
  layout->addWidget(SCBox);
  layout->addWidget(PanelClient, 1);
  layout->addWidget(PanelTool);
  setCentralWidget(central);
  CreateCommandButtons();

  // The cover is a direct child of PanelClient like the pages, so FitPages sizes it with them and
  // raise() can put it above them.
  PanelWait = new QLabel(QStringLiteral("しばらくお待ちください..."), PanelClient);
  PanelWait->setObjectName(QStringLiteral("PanelWait"));
  PanelWait->setAlignment(Qt::AlignCenter);
  QFont waitFont = PanelWait->font();
  waitFont.setPointSize(16);
  PanelWait->setFont(waitFont);
  QPalette wp = PanelWait->palette();
  wp.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xEA));
  PanelWait->setPalette(wp);
  PanelWait->setAutoFillBackground(true);
  PanelWait->hide();

  SBarPanel0 = new QLabel(this);
  SBarPanel0->setObjectName(QStringLiteral("SBarPanel0"));
  SBarPanel0->setFixedWidth(500);
  SBarPanel1 = new TSBarPanel(this);
  SBarPanel1->setObjectName(QStringLiteral("SBarPanel1"));
  SBarPanel2 = new TSBarPanel(this);
  SBarPanel2->setObjectName(QStringLiteral("SBarPanel2"));
  SBarPanel3 = new TSBarPanel(this);
  SBarPanel3->setObjectName(QStringLiteral("SBarPanel3"));
  SBarPanel4 = new QLabel(this);
  SBarPanel4->setObjectName(QStringLiteral("SBarPanel4"));
  SBarPanel4->setFixedWidth(50);
  statusBar()->setObjectName(QStringLiteral("SBarMain"));
  statusBar()->addWidget(SBarPanel0);
  statusBar()->addWidget(SBarPanel1);
  statusBar()->addWidget(SBarPanel2);
  statusBar()->addWidget(SBarPanel3);
  statusBar()->addWidget(SBarPanel4, 1);
  statusBar()->installEventFilter(this);
  for (QWidget* w :
       std::initializer_list<QWidget*>{SBarPanel0, SBarPanel1, SBarPanel2, SBarPanel3, SBarPanel4})
    w->installEventFilter(this);

  // The label shows minutes and is refreshed every five seconds, so it lags by about that much.
  // The timer is started in SetupToolPanel, not here.
  TimerClock = new QTimer(this);
  TimerClock->setInterval(5000);
  connect(TimerClock, &QTimer::timeout, this, [this] { TimerClockTimer(); });
  TimerNumberDisplay = new QTimer(this);
  connect(TimerNumberDisplay, &QTimer::timeout, this, [this] { TimerNumberDisplayTimer(); });
  CommandLine = VesmarCommandLine();
  resize(1024, 720);
}

TFormVesmarMain::~TFormVesmarMain() {
  // Runs before the global is cleared, because FormDestroy compares the global with this window to
  // decide whether to remove the damage handler. Called from a destructor, the virtual method is
  // this class's own, not a subclass's override.
  FormDestroy();
  if (FormVesmarMain == this) FormVesmarMain = nullptr;
}

void TFormVesmarMain::Init() { FormCreate(); }

// The order of the steps matters: the exception hook is set before the master load can fail, and
// that load decides through FDataFolderFailure what the later steps may do. Without settings the
// window stays a plain frame.
void TFormVesmarMain::FormCreate() {
  // 1. the page hooks
  SetPageHost(this);
  OnPageActivated = [this](QObject* sender) { PageActivated(sender); };
  OnApplicationException = [this](const std::exception& error) { ApplicationEvents1Exception(error); };
  // 2., 3. the version and the caption
  const QString version = GetFileProductVersion(QCoreApplication::applicationFilePath());
  if (Environment) CheckProgramVersion(version, true);
  const QString title = Environment && !Environment->ProductName.isEmpty() ? Environment->ProductName
                                                                           : QStringLiteral("VESMAR");
  QGuiApplication::setApplicationDisplayName(title);
  QString caption = title + QStringLiteral(" Ver.") + version;
  // 4.
  SCBoxResize();
  // 5. the master data and the working staff. A data folder that cannot be used is told
  // once (a failed maintenance has told it already: the master load is not tried again);
  // the window still opens, says so, and keeps the options and repairs reachable.
  if (Environment && DataFolderFailure().isEmpty()) {
    try {
      LoadWorkingStaff();
    } catch (const std::exception& error) {
      DispatchApplicationException(error);
      // Switches off the commands that need data at once; the buttons have existed since the
      // constructor. The remaining steps then run as usual.
      SetDataFolderFailure(ErrorMessage(error));
    }
  }
  // 6. the tool panel and the clock
  SetupCustomerPanels();  // the customer box first, above the information panel
  SetupFrontPanels();
  SetupToolPanel();
  if (Environment && DataFolderFailure().isEmpty()) ConnectTodayHooks();
  SetupReservePanels();
  // 7. a terminal session
  if (WTSInfo().RemoteSession) {
    caption += QStringLiteral(" （ターミナルモード）");
    ApplyPlainColors();
  }
  setWindowTitle(caption);
  // 8. the buttons
  ApplyRoleVisibility();
  // These three calls depend on their order: ApplyRoleVisibility sets the tags, ApplyMainButtons
  // reads the user's choice for the buttons with tag 1, and ArrangeMainButtons stacks those that
  // are still not hidden.
  ApplyMainButtons();
  ArrangeMainButtons();
  // 9., 10.
  if (Environment) {
    ApplySelfUpdate();
    SetupHelp();
  }
  // 12. to 20.
  if (Environment) StartServices();
  UpdateStatusBar();
  // Damage the background check of the start finds, or found already.
  TDbSession::SetDamageHandler([](const TDbDamageReport& report) {
    // The report is copied into a queued call, so the window is touched from the application
    // object's thread and not from the one that met the damage. The window may be gone by then,
    // hence the second check of FormVesmarMain.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [report] { if (FormVesmarMain) FormVesmarMain->DatabaseDamageFound(report); }, Qt::QueuedConnection);
  });
  if (Environment) {
    TDbDamageReport known;
    const QString database = QDir(TDbSession::NormalizeFolder(Environment->DatabaseDir))
                                 .filePath(QLatin1String(TDbSession::DatabaseFileName));
    // Asks for damage found before the handler was set. Setting the handler first leaves no gap
    // between the two, and damage reported by both is handled once, since DatabaseDamageFound
    // returns when a failure is already recorded.
    if (TDbSession::KnownDamage(database, &known)) DatabaseDamageFound(known);
  }
}

void TFormVesmarMain::FormDestroy() {
  if (FormVesmarMain == this) TDbSession::SetDamageHandler(nullptr);
  // Taken back only while this window is still the page host, so that a window replaced by another
  // leaves the newer one's hooks alone.
  if (PageHost() == this) {
    SetPageHost(nullptr);
    OnPageActivated = nullptr;
    OnApplicationException = nullptr;
  }
  if (WorkingStaffs && FWorkingStaffHooked) WorkingStaffs->OnChange = nullptr;
  FWorkingStaffHooked = false;
  if (HTMLHelp1) OnHelpContext = nullptr;
}

// Picks the first page by clicking its button, so it opens by the same path as a user's click. The
// Salary switch wins over the front desk, and the today button is the fallback. With an unusable
// data folder ButtonFront is disabled, so a front-desk PC also ends at the today button, which
// works without data.
void TFormVesmarMain::FormShow() {
  // "Salary" opens the salary menu in place of the today page, on a PC with the salary role
  // (the switch must not open a page that the PC does not offer).
  if (FindCmdLineSwitch(CommandLine, QStringLiteral("Salary")) && ButtonSalary->Tag == 1 &&
      HasPageOpener(QStringLiteral("ButtonSalary")))
    ButtonSalary->Click();
  else if (ButtonFront->Tag == 1 && ButtonFront->isEnabled() && Environment && Environment->HasRole(akFront)) {
    // The counter's home is the reception page.
    ButtonFront->Click();
    FreeSplash();
  } else
    ButtonToday->Click();
  if (OnTaxChangeCheck) OnTaxChangeCheck();
}

// There are three outcomes: the today page when settings exist and the data folder is usable, the
// failure text when it is not, and the system information when there are no settings.
void TFormVesmarMain::ShowStartPage() {
  if (FDataFolderFailure.isEmpty() && Environment) {
    ShowTodayPage();
    return;
  }
  TFormBrowser* page = GetFormBrowser();
  if (FDataFolderFailure.isEmpty()) {
    page->WebBrowser->setHtml(SystemInformationHtml());
    page->SetTitle(QStringLiteral("システム情報"));
  } else {
    page->WebBrowser->setHtml(DataFolderFailureHtml(Environment ? Environment->DatabaseDir : QString(),
                                                    FDataFolderFailure));
    page->SetTitle(QStringLiteral("データフォルダを使用できません"));
  }
  ShowPage(page, nullptr);
  FreeSplash();
}

void TFormVesmarMain::closeEvent(QCloseEvent* event) {
  if (FClosed) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // From here on a further close event is accepted at once, without running FormCloseQuery again.
  FClosed = true;
  TimerClock->stop();
  TimerNumberDisplay->stop();
  event->accept();
}

void TFormVesmarMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShown) return;
  // A window gets a show event each time it is shown again. The flag is set before FormShow so
  // that one arriving while the first page opens does not start it twice.
  FShown = true;
  FormShow();
}

void TFormVesmarMain::ShowCover() {
  PanelWait->setGeometry(PanelClient->rect());
  PanelWait->show();
  PanelWait->raise();
}

void TFormVesmarMain::HideCover() { PanelWait->hide(); }

void TFormVesmarMain::BringPageToFront(QWidget* page) {
  // A widget without a parent counts as a window in Qt and keeps its place; a page held by some
  // other widget is moved into the client area. Moving hides a widget, which is why show()
  // follows.
  if (page->parentWidget() != PanelClient && !page->isWindow()) page->setParent(PanelClient);
  if (page->parentWidget() == PanelClient) page->setGeometry(PanelClient->rect());
  QWidget* previous = FFrontPage;
  FFrontPage = page;
  // The new page is shown and raised before the previous one is hidden, so the empty client area
  // does not appear in between. The previous page is a guarded pointer, null if the page was
  // deleted, and is left alone when it is the same page.
  page->show();
  page->raise();
  if (PanelWait->isVisible()) PanelWait->raise();
  if (previous && previous != page && previous->parentWidget() == PanelClient) previous->hide();
}

// Hidden pages are resized too, so they already fit when brought to the front. Widgets inside the
// pages are not touched.
void TFormVesmarMain::FitPages() {
  for (QWidget* w : PanelClient->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    w->setGeometry(PanelClient->rect());
}

bool TFormVesmarMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PanelClient && event->type() == QEvent::Resize) FitPages();
  // A new height of the box may change the buttons' height: the column is stacked again.
  if (SCBox && watched == SCBox->viewport() && event->type() == QEvent::Resize) ArrangeMainButtons();
  if (watched == LabelStatus && event->type() == QEvent::MouseButtonDblClick) LabelStatusDblClick();
  if (watched == ImageMarzel && event->type() == QEvent::MouseButtonDblClick) ImageMarzelDblClick();
  const bool onStatusBar = watched == statusBar() || watched == SBarPanel0 || watched == SBarPanel1 ||
                           watched == SBarPanel2 || watched == SBarPanel3 || watched == SBarPanel4;
  // Returning true ends the event here. Passed on, a double-click on a panel would reach its
  // parent, the status bar, whose filter would run the same action again.
  if (onStatusBar && event->type() == QEvent::MouseButtonDblClick) {
    SBarMainDblClick();
    return true;
  }
  if (onStatusBar && event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
      ShowPopupStatus(me->globalPosition().toPoint());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFormVesmarMain::BringToFront() {
  // Clears just the minimised flag, so a maximised window stays maximised.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TFormVesmarMain::ApplicationEvents1Exception(const std::exception& error) {
  HandleApplicationException(error);
}

// Both texts are escaped because a path or an error message may hold characters that HTML would
// read as markup. The two-argument arg() fills both places in one pass, so a "%2" inside the
// folder name stays as it is.
QString DataFolderFailureHtml(const QString& folder, const QString& message) {
  return QStringLiteral(
             "<h2>データフォルダを使用できません</h2><p>データフォルダ「%1」のデータを読み込めなかったため、"
             "データを使う機能は使用できません。</p><p>%2</p><p>設定ファイルの [Database] DatabaseDir "
             "が正しいフォルダを指しているか確かめてください。フォルダが正しい場合は、バックアップからデータを"
             "戻すか、サポートに連絡してください。その後、プログラムを起動し直してください。</p>")
      .arg(QDir::toNativeSeparators(folder).toHtmlEscaped(), message.toHtmlEscaped());
}

QString SystemInformationHtml() {
  TXvWinInfo info;
  auto row = [](const QString& name, const QString& value) {
    return QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>")
        .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
  };
  // Whole division rounds down: 8589934592 bytes give 8192 MB, one byte less gives 8191 MB.
  auto mib = [](uint64_t bytes) { return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB"); };
  QString html =
      QStringLiteral("<h2>%1</h2><table cellspacing=\"4\">")
          .arg((Environment ? Environment->ProductName : QStringLiteral("VESMAR")).toHtmlEscaped());
  html += row(QStringLiteral("バージョン"), GetFileProductVersion(QCoreApplication::applicationFilePath()));
  html += row(QStringLiteral("OS"), info.WindowsName());
  html += row(QStringLiteral("コンピュータ名"), info.ComputerName());
  html += row(QStringLiteral("ユーザー名"), info.UserName());
  html += row(QStringLiteral("CPU"), info.ProcessorType() + QStringLiteral(" ") + info.ProcessorName());
  html += row(QStringLiteral("メモリ"),
              mib(info.UsedPhysMemory()) + QStringLiteral(" / ") + mib(info.TotalPhysMemory()));
  html +=
      row(QStringLiteral("画面"), QStringLiteral("%1 x %2").arg(info.ScreenWidth()).arg(info.ScreenHeight()));
  if (Environment) {
    html += row(QStringLiteral("設定ファイル"), Environment->EnvironmentFileName);
    html += row(QStringLiteral("データフォルダ"), Environment->DatabaseDir);
    // The name is empty when InstallBarcodeFont failed, so this row also tells whether barcodes
    // can be printed with the font.
    html +=
        row(QStringLiteral("バーコードフォント"),
            Environment->BarcodeFontName.isEmpty() ? QStringLiteral("なし") : Environment->BarcodeFontName);
  }
  html += QStringLiteral("</table>");
  return html;
}
