// The main window's command buttons, tool panel, clock, status bar and self-update copy.

#include "shell/start/FormVesmarMain.h"
#include "platform/rtl/TextLiterals.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "master/admin/FormDataAdmin.h"
#include "customers/admin/FormCustomerAdmin.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/exchange/FormCommunicate.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "platform/db/DbSession.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "shell/options/FormOption.h"
#include "shell/options/VersionHistory.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "backoffice/cost/VesmarCostListFm.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "backoffice/slips/VesmarSlipListFm.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "goods/register/FormPosReg.h"
#include "goods/register/FormSlipListForPosReg.h"
#include "salary/pages/VesmarSalaryMenuFm.h"
#include "scores/team/VesmarGVXDailyReportFm.h"
#include "shell/original/FormOriginalMenu.h"
#include "shell/services/CheckOnline.h"
#include "shell/start/CustomizeMainButtonDlg.h"
#include "shell/start/VesmarApplication.h"
#include "ui/controls/FrameTool.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int CommandButtonWidth = 75;
constexpr int CommandButtonHeight = 60;
constexpr int CommandButtonGap = 6;
// Shortest a command button gets where the column would otherwise not fit the screen.
constexpr int CommandButtonMinHeight = 40;


// True when path, cleaned, lies inside folder (a name may not lead out of its folder).
bool InsideFolder(const QString& folder, const QString& path) {
  // Cleaning resolves ".." before the comparison: for the folder C:/App the name "sub/../../x.dll"
  // becomes C:/x.dll and lies outside. An absolute name is kept as it is by absoluteFilePath, so
  // it passes only when it already points into the folder.
  return IsPathInside(QDir::cleanPath(QDir(folder).absoluteFilePath(path)),
                      QDir::cleanPath(QDir(folder).absolutePath()));
}

}  // namespace

TSBarPanel::TSBarPanel(QWidget* parent) : QWidget(parent) { setFixedWidth(32); }

void TSBarPanel::paintEvent(QPaintEvent*) {
  if (ImageIndex < 0) return;
  // Stand-ins for the shared images: a filled disc, green/blue when "on", grey when "off".
  QColor colour;
  switch (ImageIndex) {
    case 5:
    case 14:
      colour = QColor(0x20, 0xA0, 0x40);
      break;
    case 9:
      colour = QColor(0x30, 0x60, 0xD0);
      break;
    default:
      colour = QColor(0x90, 0x90, 0x90);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A bar 20 pixels high gives min(16, 18) = 16, drawn at x = (32 - 16) / 2 = 8; a bar 12 pixels
  // high gives a disc of 10 at x = 11.
  const int size = std::min(16, height() - 2);
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  p.drawEllipse((width() - size) / 2, 1, size, size);
}

// The object name is the button's key everywhere: for its opener, its entry in [MainButtons] and
// its text in CommandPart. Renaming a button therefore loses the user's saved choice. The hint is
// also kept as a property, because ApplyCommandEnabled overwrites the tool tip.
TXvButton* TFormVesmarMain::AddCommandButton(const char* name, const QString& caption, const QString& hint,
                                             int helpContext) {
  auto* b = new TXvButton(PanelMainButtons);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setToolTip(hint);
  b->setProperty("CommandHint", hint);
  SetHelpContext(b, helpContext);
  // The place in the designed column; ArrangeMainButtons closes the gaps of hidden ones.
  const int index = static_cast<int>(FCommandButtons.size());
  // Each place takes 60 + 6 = 66 pixels, so the third button (index 2) starts at y = 8 + 132 =
  // 140; x is (113 - 75) / 2 = 19.
  b->setGeometry((113 - CommandButtonWidth) / 2, 8 + index * (CommandButtonHeight + CommandButtonGap),
                 CommandButtonWidth, CommandButtonHeight);
  const QString key = b->objectName();
  // The opener is looked up at the click, so one connected or replaced later works without
  // touching OnClick.
  b->OnClick = [this, key](QObject*) {
    auto it = FPageOpeners.constFind(key);
    if (it != FPageOpeners.constEnd() && *it) (*it)();
  };
  FCommandButtons.push_back(b);
  ApplyCommandEnabled(b);  // off, with its hint, until its page is connected
  return b;
}

// The order of creation fixes each button's first place, and it matches the rising help contexts
// that ArrangeMainButtons sorts by. The buttons are all made before the first SetPageOpener call,
// which finds them by name and ignores a name it does not know.
void TFormVesmarMain::CreateCommandButtons() {
  ButtonToday = AddCommandButton("ButtonToday", U("今日のお店"), U("現在のお店の概要を表示します"), 0);
  ButtonFront = AddCommandButton("ButtonFront", U("受付と予約"), U("受付と予約管理の画面を表示します"), 10);
  ButtonPosReg = AddCommandButton("ButtonPosReg", U("レジ"), U("レジ画面を表示します"), 11);
  ButtonSlipList = AddCommandButton("ButtonSlipList", U("伝票一覧"), U("伝票の一覧を表示します"), 20);
  ButtonSlipListForPosReg =
      AddCommandButton("ButtonSlipListForPosReg", U("伝票一覧"), U("伝票の一覧を表示します"), 21);
  ButtonCustomerList = AddCommandButton("ButtonCustomerList", U("顧客管理"),
                                        U("顧客の一覧表示や、検索、分析などを行います"), 30);
  ButtonAnalyze = AddCommandButton("ButtonAnalyze", U("集計と分析"), U("データの集計や分析を行います"), 40);
  ButtonSalary =
      AddCommandButton("ButtonSalary", U("給与管理"), U("給与計算やシミュレーションを行います"), 50);
  ButtonDataAdmin =
      AddCommandButton("ButtonDataAdmin", U("データ管理"),
                       U("メニューや商品の管理および各種マスターデータの管理などを行います"), 60);
  ButtonCommunicate =
      AddCommandButton("ButtonCommunicate", U("データ送受信"), U("データの送受信を行います"), 70);
  ButtonOriginal =
      AddCommandButton("ButtonOriginal", U("オリジナル"), U("お店ごとのオリジナル分析などを行います"), 80);
  ButtonApOption = AddCommandButton("ButtonApOption", U("オプション"),
                                    U("動作環境の設定やデータの修復などを行います"), 90);
  ButtonExit = AddCommandButton("ButtonExit", U("終了"), U("プログラムを終了します"), 100);

  SetPageOpener(QStringLiteral("ButtonToday"), [this] { ShowStartPage(); });
  SetPageOpener(QStringLiteral("ButtonFront"), [this] { ShowFrontPage(); });
  SetPageOpener(QStringLiteral("ButtonExit"), [this] { close(); });
  SetPageOpener(QStringLiteral("ButtonDataAdmin"), [] { ShowPage(GetFormDataAdmin(), nullptr); });
  SetPageOpener(QStringLiteral("ButtonApOption"), [this] {
    TFormOption* page = GetFormOption();
    page->OnQuitProgram = [this] { CloseWithoutClosingSteps(); };
    page->OnNumberDisplayChanged = [this] { SetupNumberDisplayTimer(); };
    ShowPage(page, ActivePage());
  });
  OnShowVersion = [] { GetVersionDlg()->Execute(); };
  SetPageOpener(QStringLiteral("ButtonCustomerList"), [] { ShowPage(GetFormCustomerAdmin(), nullptr); });
  SetPageOpener(QStringLiteral("ButtonOriginal"), [] { ShowPage(GetFormOriginalMenu(), nullptr); });
  SetPageOpener(QStringLiteral("ButtonAnalyze"), [] { ShowPage(GetFormAnalyze(), nullptr); });
  SetPageOpener(QStringLiteral("ButtonSalary"), [] { ShowPage(GetFormSalaryMenu(), nullptr); });
  // The goods register and the slip lists; the day's lists open on today.
  SetPageOpener(QStringLiteral("ButtonPosReg"), [] { ShowPage(GetFormPosReg(), nullptr); });
  SetPageOpener(QStringLiteral("ButtonSlipListForPosReg"), [] {
    TFormSlipListForPosReg* page = GetFormSlipListForPosReg();
    // Date() is read at the click, not when the opener is connected, so a program left running
    // past midnight opens the list on the new day.
    page->SetDate(Date());
    ShowPage(page, nullptr);
  });
  SetPageOpener(QStringLiteral("ButtonSlipList"), [this] { OpenSlipList(Date(), CardSystem(), nullptr); });
  SlipListHooks().EditCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  SlipListHooks().ShowShopDailyTotal = [](TDateTime day, QWidget* back) { ShowShopDailyTotal(day, day, back); };
  SlipListHooks().ShowDailyReportForGVX = [](TDateTime day, QWidget* back) { ShowDailyReportForGVX(day, back); };
  SlipListHooks().SendSummaryMail = [](TShop* shop, TDateTime day) { OfferSummaryMail(shop, day); };
  SetCostListSlipListOpener([this](TFormCostList* page, TDateTime day) { OpenSlipList(day, CardSystem(), page); });
  SetPageOpener(QStringLiteral("ButtonCommunicate"), [this] {
    TFormCommunicate* page = GetFormCommunicate();
    // Receiving ends this program without the closing questions; the receiver restarts it.
    page->OnQuitForReceive = [this] { CloseWithoutQuestions(); };
    page->OnSendMail = [] { GetSendMailDlg()->ComposeNew(); };
    ShowPage(page, ActivePage());
  });

  PopupMainButtons = new QMenu(this);
  popCustomizeMainButtons = PopupMainButtons->addAction(U("ボタンのカスタマイズ..."));
  connect(popCustomizeMainButtons, &QAction::triggered, this, [this] { CustomizeMainButtons(); });
  PanelMainButtons->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PanelMainButtons, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMainButtons->popup(PanelMainButtons->mapToGlobal(pos)); });

  PopupStatus = new QMenu(this);
  popCheckOnline = PopupStatus->addAction(U("オンラインの確認"));
  popOffline = PopupStatus->addAction(U("オフライン"));
  popOffline->setCheckable(true);
  popOpenProgramDir = PopupStatus->addAction(U("プログラムフォルダを開く"));
  popOpenDatabaseDir = PopupStatus->addAction(U("データベースフォルダを開く"));
  popOpenDatabaseDirWithTool = PopupStatus->addAction(U("データベースツールを起動"));
  popOpenConfig = PopupStatus->addAction(U("設定ファイルを開く"));
  popCheckVersion = PopupStatus->addAction(U("最新バージョンの確認..."));
  popVersion = PopupStatus->addAction(U("バージョン情報..."));
  popDemo = PopupStatus->addAction(U("デモデータ作成"));
  // The menus are built in the constructor, before the services start, so each handler checks
  // Online when it is chosen. It stays null in a window without settings.
  connect(popCheckOnline, &QAction::triggered, this, [this] {
    if (Online) Online->CheckOnline();
  });
  connect(popCheckVersion, &QAction::triggered, this, [this] {
    if (Online) Online->CheckOnline();
  });
  connect(popOffline, &QAction::triggered, this, [this] {
    if (!Online) return;
    Online->ToggleOfflineMode();
    // The toggled value lives in Online's own settings; copying it back keeps the program's
    // settings in step with it.
    if (Environment) Environment->Communicate.DisabledOnlineMode = Online->Settings.DisabledOnlineMode;
    UpdateStatusBar();
  });
  connect(popOpenProgramDir, &QAction::triggered, this, [] {
    if (Environment) QDesktopServices::openUrl(QUrl::fromLocalFile(Environment->ProgramDir));
  });
  connect(popOpenDatabaseDir, &QAction::triggered, this, [] {
    if (Environment) QDesktopServices::openUrl(QUrl::fromLocalFile(Environment->DatabaseDir));
  });
  connect(popOpenDatabaseDirWithTool, &QAction::triggered, this, [this] {
    if (Environment) Companions.StartDatabaseTool(Environment->DatabaseDir);
  });
  connect(popOpenConfig, &QAction::triggered, this, [] {
    // This entry stays enabled at all times, so the handler itself has to tell the user when there
    // is no file to open.
    if (!Environment || !QFileInfo::exists(Environment->EnvironmentFileName)) {
      ShowMessage(U("設定ファイルが見つかりません"));
      return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(Environment->EnvironmentFileName));
  });
  connect(popVersion, &QAction::triggered, this, [this] {
    if (OnShowVersion) OnShowVersion();
  });
  connect(popDemo, &QAction::triggered, this, [this] {
    if (OnShowDemo) OnShowDemo();
  });
}

TXvButton* TFormVesmarMain::CommandButton(const QString& name) const {
  for (TXvButton* b : FCommandButtons)
    if (b->objectName() == name) return b;
  return nullptr;
}

// An empty function removes the entry instead of storing it, so having an entry always means
// having something to call. ApplyCommandEnabled and HasPageOpener rely on that. The button's state
// is refreshed at once.
void TFormVesmarMain::SetPageOpener(const QString& buttonName, std::function<void()> opener) {
  TXvButton* b = CommandButton(buttonName);
  if (!b) return;
  if (opener)
    FPageOpeners.insert(buttonName, std::move(opener));
  else
    FPageOpeners.remove(buttonName);
  ApplyCommandEnabled(b);
}

// A button not named here counts as needing data, so a new command is switched off with an
// unusable data folder unless it is added to this list.
bool TFormVesmarMain::CommandNeedsData(const QString& buttonName) {
  return buttonName != QLatin1String("ButtonToday") && buttonName != QLatin1String("ButtonApOption") &&
         buttonName != QLatin1String("ButtonExit");
}

QString TFormVesmarMain::CommandPart(const QString& buttonName) {
  static const QMap<QString, QString> parts{
      {QStringLiteral("ButtonPosReg"), QStringLiteral("レジの画面")},
      {QStringLiteral("ButtonSlipList"), QStringLiteral("伝票一覧の画面")},
      {QStringLiteral("ButtonSlipListForPosReg"), QStringLiteral("伝票一覧の画面")},
      {QStringLiteral("ButtonAnalyze"), QStringLiteral("集計と分析の画面")},
      {QStringLiteral("ButtonSalary"), QStringLiteral("給与管理の画面")},
  };
  return parts.value(buttonName, QStringLiteral("この画面"));
}

// Two conditions are combined: an opener must be connected, and the data folder must be usable or
// not needed. When both fail, the tool tip gives the missing opener as the reason. The text is
// built from the stored hint each time, so repeated calls do not pile up additions. Call this
// after either condition changes.
void TFormVesmarMain::ApplyCommandEnabled(TXvButton* button) {
  const QString name = button->objectName();
  const bool built = FPageOpeners.contains(name);
  const bool usable = FDataFolderFailure.isEmpty() || !CommandNeedsData(name);
  button->setEnabled(built && usable);
  // A disabled button says why: the part not built yet, or the data folder.
  const QString hint = button->property("CommandHint").toString();
  if (!built)
    button->setToolTip(NotBuiltHint(hint, CommandPart(name)));
  else if (!usable)
    button->setToolTip(hint + QStringLiteral("（データフォルダを使用できないため使用できません）"));
  else
    button->setToolTip(hint);
}

// An empty message marks the folder as usable again: the buttons come back and the status text is
// cleared. Otherwise panel 0 names the folder and its tool tip holds the error.
void TFormVesmarMain::SetDataFolderFailure(const QString& message) {
  FDataFolderFailure = message;
  for (TXvButton* b : FCommandButtons) ApplyCommandEnabled(b);
  if (message.isEmpty()) {
    SBarPanel0->clear();
    SBarPanel0->setToolTip(QString());
    return;
  }
  SBarPanel0->setText(U("データフォルダを使用できません: ") +
                      QDir::toNativeSeparators(Environment ? Environment->DatabaseDir : QString()));
  SBarPanel0->setToolTip(message);
}

// Reports for another database are ignored, and so are those that arrive once a failure is
// recorded, so repeated reports add no further log lines. The path is compared as text and must be
// built here the same way as in FormCreate.
void TFormVesmarMain::DatabaseDamageFound(const TDbDamageReport& report) {
  if (!Environment) return;
  const QString database = QDir(TDbSession::NormalizeFolder(Environment->DatabaseDir))
                               .filePath(QLatin1String(TDbSession::DatabaseFileName));
  if (report.FileName != database || !FDataFolderFailure.isEmpty()) return;
  AddErrorLogLine(U(" [データベースの破損] ") + report.Message + U(" (") + report.Detail + u')');
  SetDataFolderFailure(report.Message);
  // Follows SetDataFolderFailure because ShowStartPage chooses the failure text by that state. The
  // message box comes last, when the window behind it already shows the new state.
  ShowStartPage();
  // Found by the background check: told here unless a refused save has told it already
  // (a save waiting for the check is refused by the same finding and says so itself).
  if (report.Background && TDbSession::TakeDamageToTell(report.FileName)) ShowError(report.Message);
}

// Tells only that an opener is connected; the button can still be disabled because of the data
// folder.
bool TFormVesmarMain::HasPageOpener(const QString& buttonName) const {
  return FPageOpeners.contains(buttonName);
}

// Without settings each role counts as missing. Of the two slip list buttons exactly one is shown:
// the goods store's own or the general one. Buttons not named here are offered on every PC.
void TFormVesmarMain::ApplyRoleVisibility() {
  auto role = [](int r) { return Environment && Environment->HasRole(r); };
  ButtonFront->setVisible(role(akFront));
  ButtonPosReg->setVisible(role(akGoodsStore));
  ButtonSlipListForPosReg->setVisible(role(akGoodsStore));
  ButtonSlipList->setVisible(ButtonSlipListForPosReg->isHidden());
  ButtonSalary->setVisible(role(akSalary));
  ButtonOriginal->setVisible(!role(akGoodsStore));
  ButtonCustomerList->setVisible(!Environment || Environment->CustomerList.Enabled);
  PanelTool->setVisible(true);
  // isHidden() reports what was set on the button itself. isVisible() would be false for all of
  // them here, since this runs before the window is first shown, and would give each one tag 0.
  for (TXvButton* b : FCommandButtons) b->Tag = b->isHidden() ? 0 : 1;
  SCBox->setVisible(true);
}

// The default passed to ReadBool is the button's present state, so a button without an entry stays
// as it is. Buttons with tag 0 are skipped: an entry in the file cannot bring back what the roles
// took away.
void TFormVesmarMain::ApplyMainButtons() {
  if (Environment) {
    const std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
    for (TXvButton* b : FCommandButtons)
      if (b->Tag == 1)
        b->setVisible(ini->ReadBool(QStringLiteral("MainButtons"), b->objectName(), !b->isHidden()));
  }
  ButtonFront->SetCaption(!Environment || Environment->Front.ShowReserve ? U("受付と予約") : U("受付"));
}

void TFormVesmarMain::ArrangeMainButtons() {
  std::vector<TXvButton*> shown;
  for (TXvButton* b : FCommandButtons)
    if (!b->isHidden()) shown.push_back(b);
  std::stable_sort(shown.begin(), shown.end(),
                   [](TXvButton* a, TXvButton* b) { return HelpContextOf(a) < HelpContextOf(b); });
  // As tall as designed, or shorter where the column would not fit the box (a 1366×768
  // screen with a panel): a scroll bar beside every page and 終了 out of sight otherwise.
  int height = CommandButtonHeight;
  if (const int n = static_cast<int>(shown.size()); n > 0 && SCBox->height() > 0) {
    // The first shown button keeps its y, and the same margin is left below the column. With first
    // = 8, 11 buttons and a box of 700 pixels, fit is (700 - 16 - 60) / 11 = 56. A box of 400
    // gives 29, which is raised to 40, and the column scrolls; a box of 900 gives 74, which is cut
    // to 60.
    const int first = shown.front()->y();
    const int fit = (SCBox->height() - 2 * first - (n - 1) * CommandButtonGap) / n;
    height = std::clamp(fit, CommandButtonMinHeight, CommandButtonHeight);
  }
  for (TXvButton* b : FCommandButtons)
    if (b->height() != height) b->resize(b->width(), height);
  // Each button is placed below the one before it, which has already been moved: at height 56 the
  // first at y = 8 puts the second at 8 + 56 + 6 = 70.
  for (size_t i = 1; i < shown.size(); ++i) {
    const TXvButton* before = shown[i - 1];
    shown[i]->move(shown[i]->x(), before->y() + before->height() + CommandButtonGap);
  }
  // Comes last because it measures the lowest shown button to size the column.
  SCBoxResize();
}

void TFormVesmarMain::SCBoxResize() {
  // 113 pixels as designed, never narrower than the first button plus 16.
  SCBox->setFixedWidth(std::max(113, ButtonToday->width() + 16));
  // The column is as wide as the visible box and as tall as its lowest shown button.
  const int width = SCBox->viewport()->width();
  int bottom = 0;
  for (TXvButton* b : FCommandButtons)
    if (!b->isHidden()) bottom = std::max(bottom, b->y() + b->height());
  // Never shorter than the box: the customising menu is reached from anywhere in the
  // column, even with every button hidden.
  PanelMainButtons->resize(width, std::max(bottom + 8, SCBox->viewport()->height()));
  for (TXvButton* b : FCommandButtons) b->move((PanelMainButtons->width() - b->width()) / 2, b->y());
}

void TFormVesmarMain::SetupToolPanel() {
  // Called once by hand, or the clock would stay empty until the first tick five seconds later.
  // The clock runs even without settings.
  TimerClockTimer();
  TimerClock->start();
  if (!Environment) return;
  if (Environment->HasRole(akFront)) {
    SheetCustomerTool->setVisible(true);
    if (FrameCustomerInfo1) FrameCustomerInfo1->setVisible(Environment->EnabledCustomerInfo);
    // CurrentShop can be null here, as after a failed master load; the label then shows the number
    // from the settings, "店舗 3" for shop 3.
    LabelStatus->setText(CurrentShop ? CurrentShop->GetCaption()
                                     : U("店舗 ") + IntToStr(Environment->ShopID));
  } else {
    if (FrameCustomerInfo1) FrameCustomerInfo1->hide();
    // The customer sheet goes last, without its tab.
    const QString caption = PageTools->tabText(PageTools->indexOf(SheetCustomerTool));
    // The caption is read first, since it goes with the tab. removeTab does not delete the page
    // widget, so it can be added again at the end and its tab hidden there.
    PageTools->removeTab(PageTools->indexOf(SheetCustomerTool));
    PageTools->addTab(SheetCustomerTool, caption);
    PageTools->setTabVisible(PageTools->indexOf(SheetCustomerTool), false);
    LabelStatus->setText(Environment->CompanyName);
  }
  ImageMarzel->setVisible(Environment->HasMarzelRole());
}

// Setting the palette alone would not show, as a child widget paints its own background only with
// autoFillBackground on. The search for buttons covers all levels of the window, so it must run
// after they are made; a button added later keeps its normal colours.
void TFormVesmarMain::ApplyPlainColors() {
  auto paint = [](QWidget* w, TColor colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
  };
  paint(SCBox, TColor(0x808080));
  paint(SCBox->viewport(), TColor(0x808080));
  paint(PanelMainButtons, TColor(0x808080));
  paint(PanelWait, TColor(0x00FFFF));
  paint(PanelTool, TColor(0xFFFFFF));
  paint(LabelClock, TColor(0xFF0000));
  paint(LabelStatus, TColor(0x800000));
  for (QLabel* l : {LabelClock, LabelStatus}) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
  }
  for (TXvButton* b : findChildren<TXvButton*>()) {
    b->SetColor(clSilver);
    b->SetFocusColor(TColor(0xFF0000));
    TXvButtonFont f = b->Font();
    f.Color = clWhite;
    b->SetFont(f);
    b->SetRectColor(TColor(0xFF0000));
    b->SetFocusRectColor(TColor(0x800000));
  }
}

// With one file present that one is returned, whichever place it is in. If both places are the
// same folder, the dates are not compared. ProgramDir is joined directly and so has to end with a
// separator, while InstallationDir gets one if needed. Needs the settings object.
QString TFormVesmarMain::SelfUpdateFile() {
  // The outside updater writes update.ini beside the program; earlier versions of this
  // program kept it in the installation's folder (beside the main INI file). Of the two the
  // one written last holds the update to do (beside the program when both are as old).
  const QString beside = Environment->ProgramDir + QStringLiteral("update.ini");
  const QString installation = IncludeTrailingPathDelimiter(Environment->InstallationDir) + QStringLiteral("update.ini");
  const QFileInfo b(beside), i(installation);
  if (!i.isFile() || b.absoluteFilePath() == i.absoluteFilePath()) return b.isFile() ? beside : QString();
  if (!b.isFile()) return installation;
  return i.lastModified() > b.lastModified() ? installation : beside;
}

// Reads [Self] Enabled and ListFile from update.ini, copies the files the list names, then resets
// both values so that the work is done once. Source names are relative to the list's own folder,
// targets to the program's folder. Needs the settings object.
void TFormVesmarMain::ApplySelfUpdate() {
  // Only the files the update list names are copied into the program's folder. Without a
  // list, or with one already done, nothing is written.
  const QString programDir = Environment->ProgramDir;
  const QString updateFile = SelfUpdateFile();
  if (updateFile.isEmpty()) return;
  TIniFile update(updateFile);
  try {
    const bool enabled = update.ReadBool(QStringLiteral("Self"), QStringLiteral("Enabled"), false);
    // Disabled with an empty ListFile is the state left by a finished run, so nothing is written.
    // Disabled with a ListFile still set copies nothing but goes on to the reset below.
    if (!enabled && update.ReadString(QStringLiteral("Self"), QStringLiteral("ListFile"), QString()).isEmpty())
      return;
    if (enabled) {
      const QString listFile =
          update.ReadString(QStringLiteral("Self"), QStringLiteral("ListFile"), QString());
      if (!listFile.isEmpty() && QFileInfo(listFile).isFile()) {
        TStringList list;
        list.LoadFromFile(listFile);
        const QString sourceDir = QFileInfo(listFile).absolutePath();
        for (int i = 0; i < list.Count(); ++i) {
          // Each line has the form source=target: "new/App.exe=App.exe" copies App.exe from the
          // folder "new" beside the list. A line lacking either part is skipped.
          const QString name = list.Names(i);
          const QString target = list.ValueFromIndex(i);
          // Both names stay inside their folders: the list cannot copy over other files.
          if (name.isEmpty() || target.isEmpty() || !InsideFolder(sourceDir, name) ||
              !InsideFolder(programDir, target))
            continue;
          const QString from = QDir(sourceDir).absoluteFilePath(name);
          const QString to = QDir(programDir).absoluteFilePath(target);
          if (!QFileInfo(from).isFile()) continue;
          // The new file is copied beside the old one first: a copy that fails half-way
          // leaves the old program file in place.
          const QString part = to + QStringLiteral(".update");
          // QFile::copy does not overwrite, so a file left by an interrupted run would make the
          // copy fail.
          QFile::remove(part);
          const bool copied = QFile::copy(from, part);
          // QFile::rename does not overwrite either, so the old file has to be removed first. The
          // conditions are tested from left to right and stop at the first failure, so the old
          // file is not touched unless the copy succeeded.
          if (!copied || (QFile::exists(to) && !QFile::remove(to)) || !QFile::rename(part, to)) {
            QFile::remove(part);
            AddErrorLogLine(QStringLiteral(" [TFormVesmarMain.ApplySelfUpdate] ") +
                            U("更新ファイルをコピーできません: ") + QDir::toNativeSeparators(to));
          }
        }
      }
    }
    // With both values reset, the next start returns at the check above before it copies or writes
    // anything.
    update.WriteString(QStringLiteral("Self"), QStringLiteral("Enabled"), QStringLiteral("0"));
    update.WriteString(QStringLiteral("Self"), QStringLiteral("ListFile"), QString());
  } catch (const EInOutError&) {
    // An update list that cannot be written: the copy is tried again at the next start.
  }
}

// Text in double quotes is taken literally, and minutes are "nn" because "m" is the month: 9:05 on
// 5 March gives "3月5日" and "09時05分". The only space stands before the time, and TimerClockTimer
// relies on it to break the line.
QString TFormVesmarMain::ClockText(TDateTime now) {
  return FormatDateTime(U("yyyy\"年\"m\"月\"d\"日(\"ddd\") \"hh\"時\"nn\"分\""), now);
}

void TFormVesmarMain::TimerClockTimer() {
  // Where the tool panel is narrower than the one line, the time goes on a line of its own
  // (the label would otherwise break inside "09時05分").
  QString text = ClockText(Now());
  if (LabelClock->fontMetrics().horizontalAdvance(text) > LabelClock->contentsRect().width())
    text.replace(u' ', u'\n');
  LabelClock->setText(text);
}

// Call this after the online state or the data sharing changes. ImageIndex is a plain field, so
// each panel must be told to repaint; -1 leaves the support panel empty.
void TFormVesmarMain::UpdateStatusBar() {
  const bool online = Online && Online->Online();
  SBarPanel1->ImageIndex = online ? 5 : 6;
  SBarPanel2->ImageIndex = Environment && Environment->DataShared ? 9 : 8;
  SBarPanel3->ImageIndex = SupportLoaded ? (online ? 14 : 15) : -1;
  SBarPanel1->setToolTip(StatusHint(1));
  SBarPanel2->setToolTip(StatusHint(2));
  SBarPanel1->update();
  SBarPanel2->update();
  SBarPanel3->update();
}

QString TFormVesmarMain::StatusHint(int panel) const {
  if (panel == 1) return Online && Online->Online() ? U("オンライン中") : U("オフライン");
  if (panel == 2) {
    QString hint = U("データ：") + (Environment ? Environment->DatabaseDir : QString());
    if (Environment && Environment->DataShared) hint += U("\n共有中");
    return hint;
  }
  return {};
}

// Run just before the menu opens, so that services and hooks added since the menu was built are
// taken into account.
void TFormVesmarMain::UpdatePopupStatus() {
  const bool withSettings = Environment != nullptr;
  popCheckOnline->setEnabled(Online != nullptr);
  popCheckVersion->setEnabled(Online != nullptr);
  popOffline->setEnabled(Online != nullptr);
  // setChecked() does not raise the triggered signal, so bringing the mark up to date does not
  // toggle the offline mode.
  popOffline->setChecked(Online && Online->Settings.DisabledOnlineMode);
  popOpenProgramDir->setEnabled(withSettings);
  popOpenDatabaseDir->setEnabled(withSettings);
  popOpenDatabaseDirWithTool->setEnabled(withSettings && Companions.HasDatabaseTool());
  popOpenConfig->setEnabled(true);
  popVersion->setEnabled(static_cast<bool>(OnShowVersion));
  popDemo->setEnabled(static_cast<bool>(OnShowDemo));
}

void TFormVesmarMain::ShowPopupStatus(const QPoint& globalPos) {
  UpdatePopupStatus();
  PopupStatus->popup(globalPos);
}

// On a front-desk PC the label shows the shop and cannot be edited here. Elsewhere the new name
// goes to the settings in memory, the label and the settings file; cancelling changes none of
// them.
void TFormVesmarMain::LabelStatusDblClick() {
  if (!Environment || Environment->HasRole(akFront)) return;
  QString name = Environment->CompanyName;
  if (!Dialogs().InputQuery(U("会社名"), U("会社名を入力してください"), name)) return;
  Environment->CompanyName = name;
  LabelStatus->setText(name);
  Environment->WriteString(QStringLiteral("General"), QStringLiteral("CompanyName"), name);
}

// After OK the offered buttons are all shown first, because ApplyMainButtons takes the present
// state as the default: a hidden button without an entry in the file would otherwise stay hidden.
// Returns false without settings or when the dialog is cancelled, leaving the column as it was.
bool TFormVesmarMain::CustomizeMainButtons() {
  if (!Environment) return false;
  TCustomizeMainButtonDlg* dlg = GetCustomizeMainButtonDlg();
  dlg->Build(QList<TXvButton*>(FCommandButtons.begin(), FCommandButtons.end()),
             Environment->EnvironmentFileName);
  if (!dlg->Execute(Environment->EnvironmentFileName)) return false;
  // Buttons switched on again come back before the stacking.
  for (TXvButton* b : FCommandButtons)
    if (b->Tag == 1) b->show();
  ApplyMainButtons();
  ArrangeMainButtons();
  return true;
}
