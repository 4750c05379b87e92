// The wiring of the pages at start: the real main window started on a generated salon, its
// pages opened as staff open them; then every hook a page declares for a page or dialog of
// another part is filled when that page or dialog is built, and stays empty only where its
// part is not built yet, its button disabled with a hint that names the part.
//
// One table: page, hook, what fills it (or the part it waits for, the control that waits
// with it and the page class of that part). A part built later moves its rows from the waiting
// kind to the filled kind: the test fails for a row whose hook is filled while the table still
// says it waits, and for a waiting row whose page class the program's sources declare (a built
// page behind a button that says it is not built). The rows of the analysis menu and of the
// shop-report menu are made from their buttons: a button whose page class is declared must
// open it. Every disabled button whose hint says its part is not built is a waiting row's.

#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "shell/layout/SalonStart.h"
#include "support/TestSupport.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/VesmarAnalyzeByCustomerTypeFm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarChartFm.h"
#include "analyses/pages/VesmarClaimAnalyzeFm.h"
#include "analyses/pages/VesmarCompareLastYearFm.h"
#include "analyses/pages/VesmarCustomerCategorizeFm.h"
#include "analyses/pages/VesmarCycleAndSalesFm.h"
#include "analyses/pages/VesmarDailyTotalListStaffFm.h"
#include "analyses/pages/VesmarMoveCarteFm.h"
#include "analyses/pages/VesmarPrepaidSummaryFm.h"
#include "backoffice/ranking/VesmarRankingFm.h"
#include "analyses/pages/VesmarReturnRateFm.h"
#include "analyses/pages/VesmarStaffMenuTotalFm.h"
#include "analyses/pages/VesmarTechCategoryTotalByStaffFm.h"
#include "analyses/pages/VesmarTimeDistributionFm.h"
#include "analyses/pages/VesmarTotalOfYearFm.h"
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"
#include "analyses/pages/VesmarWorkAnalyzeFm.h"
#include "backoffice/cost/VesmarCostListFm.h"
#include "backoffice/slips/VesmarSlipListFm.h"
#include "backoffice/staffdaily/VesmarStaffDailyTotalFm.h"
#include "cards/layouts/CardLayouts.h"
#include "cards/serial/NormalCardSystemFrame.h"
#include "cards/vendor/ZarirCardSystemFrameForQuillon.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "customers/address/VesmarvCardDlgfm.h"
#include "customers/admin/FormCustomerAdmin.h"
#include "customers/admin/MailAddressCheckWizard.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/frames/VesmarCustomerFrame.h"
#include "customerlists/CustomerListHooks.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "database/DModuleMaintenance.h"
#include "database/exchange/FormCommunicate.h"
#include "database/exchange/SendDlg.h"
#include "database/utility/DModuleUtility.h"
#include "frontdesk/callerid/VesmarNumberDisplayFm.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "frontdesk/reservebook/VesmarReserveTypeBFm.h"
#include "frontdesk/reservelist/VesmarReserveListFrame.h"
#include "frontdesk/today/VesmarTodayFm.h"
#include "frontdesk/today/VesmarTodayOfficeFm.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "goods/register/FormPosReg.h"
#include "goods/stock/VesmarStockListFm.h"
#include "mail/campaigns/VesmarActionListFm.h"
#include "mail/campaigns/VesmarDMActionEditorFm.h"
#include "mail/mailbox/VesmarMailListFm.h"
#include "master/admin/FormDataAdmin.h"
#include "master/common/MasterPostNo.h"
#include "master/discounts/FormDiscountAdmin.h"
#include "master/menus/MenuDialogHooks.h"
#include "master/shopdays/FormShopDailyList.h"
#include "master/staff/FormStaffAdmin.h"
#include "salary/pages/VesmarSalaryMenuFm.h"
#include "scores/team/VesmarGVXChartFm.h"
#include "scores/team/VesmarGVXDailyReportFm.h"
#include "scores/team/VesmarGVXGatheringAnalyzeFm.h"
#include "scores/team/VesmarGVXMonthlyReportFm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "scores/team/VesmarGVXSalesAnalyzeFm.h"
#include "scores/team/VesmarNationalAverageFm.h"
#include "shell/options/FormOption.h"
#include "shell/original/FormOriginalMenu.h"
#include "shell/services/MobileImport.h"
#include "shell/taxnotice/FormTaxInformation.h"
#include "shopreports/ambrel/VesmarAnalyzeForAmbrelFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm2.h"
#include "shopreports/cobalto/VesmarAnalyzeForCobaltoFm.h"
#include "shopreports/crew/VesmarRankingCrewFm.h"
#include "shopreports/distribution/VesmarDistributionTotalFm.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffDailyFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffTotalFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_YearTotalFm.h"
#include "shopreports/nelva/VesmarTikiBreezeFm.h"
#include "shopreports/orvanto/VesmarAnalyzeForOrvantoFm.h"
#include "shopreports/tamsel/VesmarAnalyzeForTamselFm.h"
#include "shopreports/vivelo/VesmarItemTotalForViveloFm.h"
#include "shopreports/vivelo/VesmarStaffTotalForViveloFm.h"
#include "slips/editor/FormSlip.h"
#include "slips/storage/SlipEditorServices.h"
#include "slips/editor/VesmarIntroDlgFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

#include "backoffice/shopdaily/FormShopDailyTotal.h"

#include <QDialog>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QLineEdit>
#include <QTreeWidget>

#include <QMap>

#include <deque>
#include <map>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Every modal question during the start and the page walk is answered as staff who only look
// would answer it.
class TWiringDialogs : public TDialogService {
 public:
  TWiringDialogs() { FPrevious = SetDialogService(this); }
  ~TWiringDialogs() override { SetDialogService(FPrevious); }
  int MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons, const QString&) override {
    Messages << text;
    return buttons & mbCancel ? mrCancel : buttons & mbNo ? mrNo : mrOk;
  }
  QStringList Messages;  // every message asked, in order
  bool InputQuery(const QString&, const QString&, QString&, bool) override { return false; }
  // A form with a driver (by class) is driven once; any other is closed with Cancel.
  int ExecForm(QDialog& form, const QString& formName) override {
    // The quick search has no meta-object of its own: it is known by its type.
    auto it = Drive.find(dynamic_cast<TEasySearchCustomerDlg*>(&form) ? QStringLiteral("TEasySearchCustomerDlg") : formName);
    if (it == Drive.end()) return mrCancel;
    const std::function<int(QDialog&)> drive = it->second;
    Drive.erase(it);
    return drive(form);
  }
  std::map<QString, std::function<int(QDialog&)>> Drive;

 private:
  TDialogService* FPrevious = nullptr;
};

struct TWiringRow {
  const char* Page;      // the page or dialog that declares the hook
  const char* Hook;
  const char* FilledBy;  // what fills it; nullptr: its part is not built yet
  std::function<bool()> Filled;
  const char* WaitsFor = nullptr;             // the part named by the hint while it is empty
  std::function<QWidget*()> Control = {};     // the control that waits with it (disabled)
  const char* PageClass = nullptr;            // the class of the part it waits for
};

// The classes (T...) that the program's sources declare with a body: the pages and dialogs
// that main has.
const QSet<QString>& DeclaredClasses() {
  static const QSet<QString> classes = [] {
    QSet<QString> found;
    const QString top = qEnvironmentVariable("VESMAR_SOURCE_DIR");
    const QRegularExpression declaration(QStringLiteral("^\\s*class\\s+(T\\w+)\\b[^;{]*\\{"),
                                         QRegularExpression::MultilineOption);
    for (const char* folder : {"platform", "core", "ui", "database", "shell", "master", "customers", "slips", "frontdesk",
                               "cards", "goods", "backoffice", "analyses", "scores", "mail", "salary", "shopreports"}) {
      QDirIterator it(top + u'/' + QLatin1String(folder), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = declaration.globalMatch(text); m.hasNext();) found.insert(m.next().captured(1));
      }
    }
    return found;
  }();
  return classes;
}
bool IsDeclared(const char* pageClass) { return pageClass && DeclaredClasses().contains(QString::fromLatin1(pageClass)); }

QString WiringHintOf(const QWidget* control) {
  const QString hint = ControlHint(control);
  return hint.isEmpty() ? control->toolTip() : hint;
}

class StartWiring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = std::make_unique<TempFolder>();
    Folder = Root->Path() + QStringLiteral("/salon");
    PrepareSalon(Folder);
  }
  static void TearDownTestSuite() { Root.reset(); }

  void SetUp() override {
    Main = StartSalonMainWindow(Folder);
    Main->show();  // the first page: the reception page of a front-desk PC
    QCoreApplication::processEvents();
    // The pages as staff open them.
    Main->ShowTodayPage();
    Main->ShowFrontPage();
    Main->ShowReserveBook(GetFormFront());
    Popup = NumberDisplayController()->ShowNumber(QStringLiteral("wiring"), QStringLiteral("P"));
    Popup->hide();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    StopSalonMainWindow(Main);
    Main = nullptr;
  }

  std::vector<TWiringRow> Table() const;
  // The pages of the hubs, so that their hooks are read as the pages show them.
  void OpenHubs() const {
    for (const char* command : {"ButtonApOption", "ButtonCommunicate"})
      static_cast<TXvButton*>(Main->CommandButton(QString::fromLatin1(command)))->Click();
    for (TFormCustomChild* hub : {static_cast<TFormCustomChild*>(GetFormCustomerAdmin()),
                                  static_cast<TFormCustomChild*>(GetFormDataAdmin()),
                                  static_cast<TFormCustomChild*>(GetFormOriginalMenu()),
                                  static_cast<TFormCustomChild*>(GetFormAnalyze()),
                                  static_cast<TFormCustomChild*>(GetFormSalaryMenu())})
      ShowPage(hub, nullptr);
  }

  static inline std::unique_ptr<TempFolder> Root;
  static inline QString Folder;
  TWiringDialogs Dialogs;
  TFormVesmarMain* Main = nullptr;
  TFormNumberDisplay* Popup = nullptr;
};

std::vector<TWiringRow> StartWiring::Table() const {
  TFormVesmarMain* m = Main;
  TFormFront* front = GetFormFront();
  TFormReserve* book = GetFormReserve();
  TFormVesmarToday* today = GetFormVesmarToday();
  TFormCostList* costs = GetFormCostList();
  TFormPosReg* reg = GetFormPosReg();
  TFormSlipList* slipPage = GetFormSlipList();
  slipPage->UpdateHookButtons();
  const TSlipListHooks* slipList = &SlipListHooks();
  TFormNumberDisplay* popup = Popup;
  auto* box = qobject_cast<TFrameCustomer*>(m->FrameCustomer1);
  TFrameReserve* list = m->FrameReserve;
  const TCustomerEditorHooks* editor = &CustomerEditorHooks();
  const TSlipEditorServices* slip = &SlipEditorServices();
  auto opener = [m](const char* name) { return [m, name] { return m->HasPageOpener(QString::fromLatin1(name)); }; };
  auto set = [](const auto* hook) { return [hook] { return static_cast<bool>(*hook); }; };
  auto option = [](const char* name) { return [name] { return HasOptionCommand(QString::fromLatin1(name)); }; };
  auto dataPage = [](const char* name) { return [name] { return HasDataAdminPage(QString::fromLatin1(name)); }; };
  auto customerHub = [](const char* name) { return [name] { return HasCustomerAdminOpener(QString::fromLatin1(name)); }; };
  auto salaryPage = [](const char* pageClass) { return [pageClass] { return HasSalaryMenuPage(QString::fromLatin1(pageClass)); }; };

  std::vector<TWiringRow> table{
      // The main window's command buttons and its own hooks.
      {"メイン画面", "ButtonToday", "今日のお店（ShowStartPage）", opener("ButtonToday")},
      {"メイン画面", "ButtonFront", "受付と予約（ShowFrontPage）", opener("ButtonFront")},
      {"メイン画面", "ButtonCustomerList", "顧客管理（TFormCustomerAdmin）", opener("ButtonCustomerList")},
      {"メイン画面", "ButtonDataAdmin", "データ管理（TFormDataAdmin）", opener("ButtonDataAdmin")},
      {"メイン画面", "ButtonCommunicate", "データ送受信（TFormCommunicate）", opener("ButtonCommunicate")},
      {"メイン画面", "ButtonOriginal", "オリジナル（TFormOriginalMenu）", opener("ButtonOriginal")},
      {"メイン画面", "ButtonApOption", "オプション（TFormOption）", opener("ButtonApOption")},
      {"メイン画面", "ButtonExit", "終了（close）", opener("ButtonExit")},
      {"メイン画面", "ButtonPosReg", "レジ（TFormPosReg）", opener("ButtonPosReg")},
      {"メイン画面", "ButtonSlipList", "伝票一覧（OpenSlipList）", opener("ButtonSlipList")},
      {"メイン画面", "ButtonSlipListForPosReg", "レジの伝票一覧（TFormSlipListForPosReg）", opener("ButtonSlipListForPosReg")},
      {"メイン画面", "ButtonAnalyze", "集計と分析（TFormAnalyze）", opener("ButtonAnalyze")},
      {"メイン画面", "ButtonSalary", "給与管理（TFormSalaryMenu）", opener("ButtonSalary")},
      // The salary menu's pages, by page class.
      {"給与計算", "ButtonMakeSlip", "給与計算（TFormSalaryProject）", salaryPage("TFormSalaryProject")},
      {"給与計算", "ButtonSalaryConfig", "給与設定（TFormSalarySystem）", salaryPage("TFormSalarySystem")},
      {"給与計算", "ButtonSalarySimulation", "シミュレーション（TFormSalarySimulation）", salaryPage("TFormSalarySimulation")},
      {"給与計算", "ButtonSalaryLedger", "給与台帳（TFormSalaryLedger）", salaryPage("TFormSalaryLedger")},
      {"給与計算", "ButtonStaffSalaryList", "明細一覧（TFormStaffSalaryList）", salaryPage("TFormStaffSalaryList")},
      {"給与計算", "ButtonCheckMonthlyData", "月データ確認（TFormMonthlyDataForNelva）", salaryPage("TFormMonthlyDataForNelva")},
      {"メイン画面", "OnCallerNumber", "電話着信（NumberDisplayController）", set(&m->OnCallerNumber)},
      {"メイン画面", "OnBackupFromReminder", "TSendDlg::ExecuteBackupFromReminder", set(&m->OnBackupFromReminder)},
      {"メイン画面", "OnSetClosingTimeNow", "TDModuleToday の本日の営業日", set(&m->OnSetClosingTimeNow)},
      {"メイン画面", "OnShowVersion", "バージョン情報（GetVersionDlg）", set(&m->OnShowVersion)},
      {"メイン画面", "OnShowDemo", "デモデータ作成（InstallTaxNoticeHooks）", set(&m->OnShowDemo)},
      {"メイン画面", "OnTaxChangeCheck", "消費税のお知らせ（InstallTaxNoticeHooks）", set(&m->OnTaxChangeCheck)},
      {"メイン画面", "OnShowCustomerOfSlip", "顧客情報パネル（TFrameCustomerInfo）", set(&m->OnShowCustomerOfSlip)},
      {"起動時の保守", "CopyVisitTypeTargets", "来店種別の店舗目標（TDModuleAnalyzeForCarnow）",
       set(&MaintenanceHooks().CopyVisitTypeTargets)},
      {"ツールパネル 顧客検索", "OnVisit", "受付と予約の来店（CheckInCustomer）", [box] { return box && box->OnVisit; }},
      {"ツールパネル 顧客検索", "OnReserve", "予約一覧の予約追加", [box] { return box && box->OnReserve; }},
      {"ツールパネル 予約一覧", "FOnVisit", "受付と予約の再表示", [list] { return list && list->FOnVisit; }},
      {"ツールパネル 予約一覧", "OnEditCustomer", "顧客編集（CustomerEditor）", [list] { return list && list->OnEditCustomer; }},
      // The reception page.
      {"受付と予約", "OnEditCustomer", "顧客編集（CustomerEditor）", set(&front->OnEditCustomer)},
      {"受付と予約", "OnSearchCustomer", "かんたん顧客検索（EasySearchCustomerDlg）", set(&front->OnSearchCustomer)},
      {"受付と予約", "OnShowReserveBook", "予約一覧（ShowReserveBook）", set(&front->OnShowReserveBook)},
      {"受付と予約", "OnShowNextMemos", "次回来店メモ（NextMemoViewer）", set(&front->OnShowNextMemos)},
      {"受付と予約", "OnShowShopDailyTotal", "店舗日集計（ShowShopDailyTotal）", set(&front->OnShowShopDailyTotal), "日計の画面",
       [front]() -> QWidget* { return front->ButtonDetail; }},
      {"受付と予約", "OnShowDailyReportForGVX", "日報（ShowDailyReportForGVX）", set(&front->OnShowDailyReportForGVX)},
      // The reservation book, its dialog and the caller-ID pop-up.
      {"予約一覧", "OnEditCustomer", "顧客編集（CustomerEditor）", set(&book->OnEditCustomer)},
      {"予約一覧", "OnShowConfig", "予約設定（TFormReserveConfig）", set(&book->OnShowConfig)},
      {"予約一覧", "OnShowFront", "受付と予約（ShowFrontPage）", set(&book->OnShowFront)},
      {"予約一覧", "OnReserveSelect", "顧客情報パネル", set(&book->OnReserveSelect)},
      {"予約一覧", "OnMakeDM", "DM作成（TDMActionEditor）", set(&book->OnMakeDM)},
      {"予約", "OnSelectMenus", "メニュー選択（MenuSelectDlg）", set(&TReserveDlg::OnSelectMenus)},
      {"予約", "OnSearchCustomer", "かんたん顧客検索（EasySearchCustomerDlg）", set(&TReserveDlg::OnSearchCustomer)},
      {"予約", "OnSearchTel", "電話番号の検索（MakeEasySearchChoiceStatement）", set(&TReserveDlg::OnSearchTel)},
      {"予約", "OnPrepareCountGrid", "予約一覧の予定表（PrepareReserveCountTable）", set(&TReserveDlg::OnPrepareCountGrid)},
      {"電話着信", "OnEditCustomer", "顧客編集（来店・予約つき）", set(&popup->OnEditCustomer)},
      {"電話着信", "OnEditCustomerInfo", "顧客編集（CustomerEditor）", set(&popup->OnEditCustomerInfo)},
      {"電話着信", "OnRegistCustomer", "新規顧客登録（RegistCustomerDlg）", set(&popup->OnRegistCustomer)},
      {"電話着信", "OnPickCustomer", "かんたん顧客検索（EasySearchCustomerDlg）", set(&popup->OnPickCustomer)},
      {"電話着信", "OnCheckIn", "受付と予約の来店（CheckInCustomer）", set(&popup->OnCheckIn)},
      {"電話着信", "OnReserve", "予約一覧の予約追加", set(&popup->OnReserve)},
      // The today page.
      {"今日のお店", "OnShowAttendanceList", "日勤表（GetFormDailyAttendanceList）", set(&today->OnShowAttendanceList)},
      {"今日のお店", "OnFingerAuth", "指紋認証（TFormFingerAuth::ExecuteVerify）", set(&today->OnFingerAuth)},
      {"今日のお店", "OnEditShopDay", "お店の設定（EditShopDayCopy）", set(&today->OnEditShopDay), "営業日の編集画面",
       [today]() -> QWidget* { return today->ButtonEditTodayData; }},
      {"今日のお店", "OnNewCostEntry", "経費管理（NewTodayCostEntry）", set(&today->OnNewCostEntry)},
      {"今日のお店", "OnShowCostList", "経費一覧（GetFormCostList）", set(&today->OnShowCostList)},
      {"今日のお店", "OnEditMoneyCount", "金額入力（EditTodayMoneyCount）", set(&today->OnEditMoneyCount)},
      {"経費一覧", "OnShowSlipList", "伝票一覧（OpenSlipList）", set(&costs->OnShowSlipList)},
      {"今日のお店", "OnShowSlipList", "伝票一覧（OpenSlipList）", set(&today->OnShowSlipList)},
      {"今日のお店", "OnShowDailyTotal", "店舗日集計（ShowShopDailyTotal）", set(&today->OnShowDailyTotal), "日計の画面",
       [today]() -> QWidget* { return today->ButtonDailyTotal; }},
      {"今日のお店", "OnShowPosRegSlipList", "レジの伝票一覧（TFormSlipListForPosReg）", set(&today->OnShowPosRegSlipList)},
      // The goods register and the slip list.
      {"レジ", "OnShowItemAdmin", "商品管理（GetFormItemAdmin）", set(&reg->OnShowItemAdmin)},
      {"レジ", "OnRunItemCountEditor", "商品数の設定（GetItemCountEditor）", set(&reg->OnRunItemCountEditor)},
      {"伝票一覧", "EditCustomer", "顧客編集（CustomerEditor）", set(&slipList->EditCustomer)},
      {"伝票一覧", "ShowShopDailyTotal", "店舗日集計（ShowShopDailyTotal）", set(&slipList->ShowShopDailyTotal)},
      {"伝票一覧", "ShowDailyReportForGVX", "日報（ShowDailyReportForGVX）", set(&slipList->ShowDailyReportForGVX)},
      {"伝票一覧", "SendSummaryMail", "集計メール（OfferSummaryMail）", set(&slipList->SendSummaryMail), "集計メールの送信",
       [slipPage]() -> QWidget* { return slipPage->ButtonSendMail; }},
      {"店舗日集計", "SetSummaryMailSender", "送信画面（TSendMailDlg::SendMail）", [] { return HasSummaryMailSender(); }},
      // The slip editors and the counter's dialogs.
      {"伝票入力", "SetSlipEditorHandOver", "伝票チェックと精算（InstallCounterHandOver）",
       [] { return GetSlipEditorHandOver() != nullptr; }},
      {"伝票入力", "CalcVisitFigures", "来店分析（TDModuleABC）", set(&slip->CalcVisitFigures)},
      {"伝票入力", "NewReserve/EditReserve", "次回予約（TReserveDlg）", [slip] { return slip->NewReserve && slip->EditReserve; }},
      {"伝票入力", "StoreReserve/DeleteReserve/LoadReserve", "予約（TDModuleReserve）",
       [slip] { return slip->StoreReserve && slip->DeleteReserve && slip->LoadReserve && slip->ReserveDate && slip->DescribeReserve; }},
      {"伝票入力", "ShowNextMemos", "次回来店メモ（NextMemoViewer）", set(&slip->ShowNextMemos)},
      {"伝票入力", "EditCustomer", "顧客編集（CustomerEditor）", set(&slip->EditCustomer)},
      {"紹介者", "SetIntroCustomerPicker", "かんたん顧客検索（EasySearchCustomerDlg）", [] { return HasIntroCustomerPicker(); }},
      {"カード", "SetQuillonPairCustomerPicker", "かんたん顧客検索（EasySearchCustomerDlg）",
       [] { return HasQuillonPairCustomerPicker(); }},
      {"カード", "SetCardOptionsOpener", "伝票設定のカードシステム（SlipConfigDlg）", [] { return HasCardOptionsOpener(); }},
      {"カード", "SetCardNextReservation", "次回予約の日時（TReserveItem）", [] { return HasCardNextReservation(); }},
      // The customer part's pages.
      {"顧客編集", "LoadHistory/LoadLastSlips", "伝票（TDModuleSlip）", [editor] { return editor->LoadHistory && editor->LoadLastSlips; }},
      {"顧客編集", "OpenHistorySlip/ShowSlip", "伝票入力（SubSlipEditor, SlipViewer）",
       [editor] { return editor->OpenHistorySlip && editor->ShowSlip; }},
      {"顧客編集", "CalcABC", "来店分析（TDModuleABC）", set(&editor->CalcABC)},
      {"顧客編集", "EditPhoto", "写真の編集（EditPhotoFile）", set(&editor->EditPhoto)},
      {"顧客編集", "OpenUrl", "既定のブラウザとメーラ（QDesktopServices）", set(&editor->OpenUrl)},
      {"顧客編集", "LoadDMRows", "DMのキャンペーン（TDModuleAction）", set(&editor->LoadDMRows)},
      {"顧客編集", "EditDM", "DM作成（TDMActionEditor）", set(&editor->EditDM)},
      {"顧客編集", "SendMail", "メール送信（TSendMailDlg::ComposeTo）", set(&editor->SendMail)},
      {"顧客編集", "EditFixedWords", "定型文の編集（TFixedWordGalleryEditor）", set(&editor->EditFixedWords)},
      {"分析", "SetPeriodTaxLookup", "期間の税区分（GetTaxTypeOfPeriod）", [] { return PeriodTaxLookupInstalled(); }},
      {"かんたん顧客検索", "SetEasySearchCustomerEditor", "顧客編集（CustomerEditor）",
       [] { return HasEasySearchCustomerEditor(); }},
      {"vCardデータ", "SetvCardNewCustomerDialog", "新規顧客登録（RegistCustomerDlg）",
       [] { return HasvCardNewCustomerDialog(); }},
      {"顧客一覧", "EditCustomer/DetailedSearch", "顧客編集と顧客検索",
       [] { return CustomerListHooks().EditCustomer && CustomerListHooks().DetailedSearch; }},
      {"顧客一覧", "CreateDM", "DM作成（TDMActionEditor）", set(&CustomerListHooks().CreateDM)},
      {"メールアドレスの保守", "OnCollectBounces", "エラーメールの読み取り（CollectBouncedAddresses）",
       set(&TMailAddressCheckWizard::OnCollectBounces)},
      {"検索結果", "OnEditCustomer", "顧客編集（CustomerEditor）", set(&TFormCustomerSearchResult::OnEditCustomer)},
      {"検索結果", "OnPrint", "ランキングの印刷設定（TCustomerRankingPrintDlg）と顧客一覧・集計表の印刷",
       set(&TFormCustomerSearchResult::OnPrint)},
      {"検索結果", "OnCreateDM", "DM作成（TDMActionEditor）", set(&TFormCustomerSearchResult::OnCreateDM)},
      {"DM作成", "EditSearchOption", "顧客検索（SearchCustomerDlg）", set(&DMActionEditorHooks().EditSearchOption)},
      {"DM作成", "PrintCustomerList", "顧客一覧の印刷（TFormCustomerListPrint）", set(&DMActionEditorHooks().PrintCustomerList)},
      {"顧客管理", "ButtonCustomerList", "顧客一覧（GetFormCustomerList）", customerHub("ButtonCustomerList")},
      {"顧客管理", "ButtonCustomerRanking", "ランキング（GetFormCustomerRanking）", customerHub("ButtonCustomerRanking")},
      {"顧客管理", "ButtonCustomerListByStaff", "スタッフ別（GetFormCustomerListByStaff）", customerHub("ButtonCustomerListByStaff")},
      {"顧客管理", "ButtonCustomerNextTime", "来店予定（GetFormCustomerListByStaff）", customerHub("ButtonCustomerNextTime")},
      {"顧客管理", "ButtonCleanCustomer", "顧客の整理（GetCustomerMaintenanceDlg）", customerHub("ButtonCleanCustomer")},
      {"顧客管理", "ButtonPrepaidCustomer", "有効なプリペイドカードの一覧（GetFormPrepaidSummary）",
       customerHub("ButtonPrepaidCustomer")},
      {"顧客管理", "XvButton1", "メール一覧（GetFormMailList）", customerHub("XvButton1")},
      {"メール一覧", "OnEditCustomer", "顧客編集（CustomerEditor）", set(&TFormMailList::OnEditCustomer)},
      {"メール一覧", "OnPickCustomer", "かんたん顧客検索（EasySearchCustomerDlg）", set(&TFormMailList::OnPickCustomer)},
      {"メール一覧", "OnCheckInCustomer/OnReserveCustomer", "受付の来店と予約（ShowFrontPage, ShowReserveBook）",
       [] { return TFormMailList::OnCheckInCustomer && TFormMailList::OnReserveCustomer; }},
      {"顧客管理", "ButtonActionList", "イベント一覧（GetFormActionList）", customerHub("ButtonActionList")},
      // The master pages' borrowed dialogs and pages.
      {"メニュー", "SetSelectMenusHook", "メニュー選択（MenuSelectDlg）", [] { return HasSelectMenusHook(); }},
      {"メニュー", "SetDiscountInputHook", "値引入力（OffInputDlg）", [] { return HasDiscountInput(); }},
      {"値引登録", "SetDiscountEditor", "値引設定（DiscountEditor）", [] { return HasDiscountEditor(); }},
      {"住所", "SetMasterPostNoModule", "郵便番号（TDModulePostNo）",
       [] { return MasterPostNoModule().AddressesOfPostNo && MasterPostNoModule().PostNosOfAddress; }},
      {"スタッフ管理", "SetStaffFingerprintHooks", "指紋登録（InstallStaffFingerprintHooks）",
       [] { return StaffFingerprintHooks().Enrol && StaffFingerprintHooks().IsRegistered; }},
      {"スタッフ管理", "SetStaffAttendancePage", "勤怠管理表（GetFormAttendanceList）", [] { return HasStaffAttendancePage(); }},
      {"店稼動状況", "LoadShopDays/SaveShopDay", "営業日（TDModuleToday）",
       [] { return ShopDailyHooks().LoadShopDays && ShopDailyHooks().SaveShopDay; }},
      {"店稼動状況", "EditShopDay", "お店の設定（EditShopDayCopy）", [] { return static_cast<bool>(ShopDailyHooks().EditShopDay); },
       "営業日の編集画面"},
      {"データ管理", "ButtonAttendanceList", "勤怠管理表（GetFormAttendanceList）", dataPage("ButtonAttendanceList")},
      {"データ管理", "ButtonDailyAttendanceList", "日勤表（GetFormDailyAttendanceList）", dataPage("ButtonDailyAttendanceList")},
      {"データ管理", "ButtonSchedule", "出勤予定（GetFormStaffSchedule）", dataPage("ButtonSchedule")},
      {"データ管理", "ButtonCost", "経費一覧（GetFormCostList）", dataPage("ButtonCost")},
      {"データ管理", "ButtonCostTotal", "経費集計（GetFormCostTotal）", dataPage("ButtonCostTotal")},
      {"データ管理", "XvButton1", "損益計算（GetFormIncomeStatementList）", dataPage("XvButton1")},
      {"データ管理", "ButtonMonthlyDataList", "目標入力（GetFormMonthlyDataList）", dataPage("ButtonMonthlyDataList")},
      {"データ管理", "ButtonStaffDaily", "成績入力（GetFormStaffDaily）", dataPage("ButtonStaffDaily")},
      {"データ管理", "ButtonDailyStaffAdmin", "成績項目（GetFormStaffDailyAdmin）", dataPage("ButtonDailyStaffAdmin")},
      {"データ管理", "ButtonDailyStaffTotal", "成績集計（GetFormStaffDailyTotal）", dataPage("ButtonDailyStaffTotal")},
      {"データ管理", "SetItemCountPicker", "商品数の設定（GetItemCountEditor）", [] { return HasItemCountPicker(); }},
      {"データ管理", "ButtonEstimate", "スタッフ評価表（GetFormEstimateList）", dataPage("ButtonEstimate")},
      {"データ管理", "ButtonEstimateAdmin", "評価表管理（GetFormEstimateAdmin）", dataPage("ButtonEstimateAdmin")},
      {"データ管理", "ButtonEstimateTotal", "評価表集計（GetFormEstimateTotal）", dataPage("ButtonEstimateTotal")},
      {"データ管理", "ButtonItemStock", "商品管理（GetFormItemAdmin）", dataPage("ButtonItemStock")},
      {"データ管理", "ButtonStockList", "入出庫履歴（GetFormStockList）", dataPage("ButtonStockList")},
      {"データ管理", "ButtonOrderList", "注文書一覧（GetFormOrderList）", dataPage("ButtonOrderList")},
      {"データ管理", "ButtonItemTotal", "入出庫集計（GetFormItemTotal）", dataPage("ButtonItemTotal")},
      {"データ管理", "ButtonSearchItem", "商品検索（GetFormSearchItem）", dataPage("ButtonSearchItem")},
      {"データ管理", "ButtonItemTotal2", "棚卸詳細（GetFormItemTotal2）", dataPage("ButtonItemTotal2")},
      // The goods pages.
      {"注文書作成", "SetOrderMailSender", "メール送信（SendHtmlMailWithLog）", [] { return HasOrderMailSender(); }},
      // The options hub and the other shell pages.
      {"オプション", "ButtonReserveConfig", "予約設定（TFormReserveConfig）", option("ButtonReserveConfig")},
      {"オプション", "ButtonSlipConfig", "伝票設定（SlipConfigDlg）", option("ButtonSlipConfig")},
      {"オプション", "ButtonSlipUtility", "伝票保守（TSlipUtilityDlg）", option("ButtonSlipUtility")},
      {"オプション", "ButtonMarzelItemImport", "MARZEL商品インポート", option("ButtonMarzelItemImport")},
      {"オプション", "ButtonRegisterFingerPrint", "指紋登録（TFormFingerAuth）", option("ButtonRegisterFingerPrint")},
      {"オプション", "ButtonForTaxChange", "消費税対応（MenuAdjustDlg）", option("ButtonForTaxChange")},
      {"オプション", "ButtonStaffPasswordAdmin", "パスワード(スタッフ)（TFormStaffPasswordAdmin）",
       option("ButtonStaffPasswordAdmin")},
      {"オプション", "ButtonAnalyzeOption", "集計・分析オプション（GetFormAnalyzeOption）", option("ButtonAnalyzeOption")},
      {"オプション", "ButtonMailConfig", "メール環境設定（TMailConfigDlg）", option("ButtonMailConfig")},
      {"オプション", "ButtonCostRate", "材料比率設定（GetMaterialCostRateDlg）", option("ButtonCostRate"), "材料比率の設定画面"},
      {"オプション", "OnQuitProgram/OnNumberDisplayChanged", "メイン画面の終了とナンバーディスプレイのタイマー",
       [] { return GetFormOption()->OnQuitProgram && GetFormOption()->OnNumberDisplayChanged; }},
      // The score chart's target list.
      {"成績チャート図", "ButtonMonthlyDataList", "目標入力（GetFormMonthlyDataList）",
       [] { return HasChartMonthlyDataListPage(); }},
      {"集計と分析", "ButtonRankingShopGlobal", "月間の店舗ランキング（GetFormRankingShopGlobal）",
       [] { return HasAnalyzePage(QStringLiteral("ButtonRankingShopGlobal")); }},
      {"集計と分析", "ButtonRankingStaffGlobal", "月間のスタッフランキング（GetFormRankingStaffGlobal）",
       [] { return HasAnalyzePage(QStringLiteral("ButtonRankingStaffGlobal")); }},
      // The pages the partner organisation's reports open.
      {"四班の集計", "ShowDailyTotalList", "日集計一覧（TFormDailyTotalList）", set(&GVXPageHooks().ShowDailyTotalList)},
      {"四班の集計", "ShowTransitionOfCustomer", "推移（TFormTransitionOfCustomer::ShowWithType）",
       set(&GVXPageHooks().ShowTransitionOfCustomer)},
      {"四班の集計", "ShowReturnRate", "再来率集計（TFormReturnRate）", set(&GVXPageHooks().ShowReturnRate)},
      {"四班の集計", "ShowCycleAndSales", "間隔と単価（TFormCycleAndSales）", set(&GVXPageHooks().ShowCycleAndSales)},
      {"四班の集計", "ShowTechCategoryTotalByStaff", "スタッフ別（TFormTechCategoryTotalByStaff）",
       set(&GVXPageHooks().ShowTechCategoryTotalByStaff)},
      {"四班の集計", "ShowActionList", "イベント一覧（GetFormActionList）", set(&GVXPageHooks().ShowActionList)},
      {"オリジナル", "OnOpenUrl", "既定のブラウザ（QDesktopServices）", [] { return static_cast<bool>(GetFormOriginalMenu()->OnOpenUrl); }},
      {"データ送受信", "OnQuitForReceive", "受信のための終了（CloseWithoutQuestions）",
       [] { return static_cast<bool>(GetFormCommunicate()->OnQuitForReceive); }},
      {"データ送受信", "OnSendMail", "メール送信（TSendMailDlg::ComposeNew）",
       [] { return static_cast<bool>(GetFormCommunicate()->OnSendMail); }},
      {"データの送信", "RankingBuilder", "ランキングデータの作成（BuildRankingsForMasterSend）",
       [] { return static_cast<bool>(TSendDlg::RankingBuilder()); }},
      {"データの送信", "RankingUpload", "四班データのアップロードファイルと送信プログラム（TeamRankingUpload）",
       [] { return TSendDlg::RankingUpload().WriteFiles && TSendDlg::RankingUpload().StartSender; }},
      {"消費税のお知らせ", "SetTaxNoticeMenuAdjust", "消費税対応（ExecuteMenuAdjustDialog）", [] { return HasTaxNoticeMenuAdjust(); }},
      {"伝票保守", "TDModuleUtility::SetSlipLoader", "伝票（TDModuleSlip::LoadSlip）", [] { return TDModuleUtility::HasSlipLoader(); }},
      {"携帯受信", "TMobileImportHooks", "顧客編集と vCard の取り込み",
       [m] {
         if (!m->MobileImport) return true;  // no watched folder on this PC: nothing to connect
         const TMobileImportHooks& h = m->MobileImport->Hooks;
         return h.TakeByCustomerEditor && h.RunvCardDialog && h.LoadCustomer && h.EditCustomer && h.SaveCustomer;
       }},
  };
  std::vector<TWiringRow> rows = std::move(table);
  static std::deque<std::string> texts;  // the rows' texts live as long as the program
  auto keep = [](const QString& text) {
    texts.push_back(text.toStdString());
    return texts.back().c_str();
  };
  // The analysis menu: each button opens the page class the menu names for it; the class's
  // part registers the page at start.
  static const std::map<QString, const char*> analysisPages = [] {
    std::map<QString, const char*> pages{
        {QStringLiteral("ButtonMonthlyReport"), "TFormMonthlyReportForGVX"},
        {QStringLiteral("ButtonGatheringAnalyze"), "TFormGVXGatheringAnalyze"},
        {QStringLiteral("ButtonSalesAnalyze"), "TFormGVXSalesAnalyze"},
        {QStringLiteral("ButtonNationalAverage"), "TFormNationalAverage"},
        {QStringLiteral("ButtonGVXChart"), "TFormGVXChart"},
        {QStringLiteral("ButtonShopDailyTotal"), "TFormShopDailyTotal"},
        {QStringLiteral("ButtonTermTotal"), "TFormShopDailyTotal"},
        {QStringLiteral("ButtonDailyList"), "TFormDailyTotalList"},
        {QStringLiteral("ButtonTotalOfYear"), "TFormTotalOfYear"},
        {QStringLiteral("ButtonTransitionOfTotal"), "TFormTransitionOfTotal"},
        {QStringLiteral("ButtonTransitionOfTechRate"), "TFormTransitionOfTechRate"},
        {QStringLiteral("ButtonTargetAnalyze"), "TFormTargetAnalyze"},
        {QStringLiteral("ButtonCompareLastYear"), "TFormCompareLastYear"},
        {QStringLiteral("ButtonClaimAnalyze"), "TFormClaimAnalyze"},
        {QStringLiteral("ButtonPrepaidTotal"), "TFormPrepaidSummary"},
        {QStringLiteral("ButtonDailyListStaff"), "TFormDailyTotalListStaff"},
        {QStringLiteral("ButtonChart"), "TFormChart"},
        {QStringLiteral("ButtonReturnRate"), "TFormReturnRate"},
        {QStringLiteral("ButtonCustomerType"), "TFormAnalyzeByCustomerType"},
        {QStringLiteral("ButtonCycleAndSales"), "TFormCycleAndSales"},
        {QStringLiteral("ButtonMoveCarte"), "TFormMoveCarte"},
        {QStringLiteral("ButtonCustomerCategorize"), "TFormCustomerCategorize"},
        {QStringLiteral("ButtonWeek"), "TFormTimeDistribution"},
        {QStringLiteral("ButtonStaffMenuTotal_Item"), "TFormStaffMenuTotal"},
        {QStringLiteral("ButtonStaffMenuTotal_Tech"), "TFormStaffMenuTotal"},
        {QStringLiteral("ButtonTechCategoryTotalByStaff"), "TFormTechCategoryTotalByStaff"},
        {QStringLiteral("ButtonWorkAnalyze"), "TFormWorkAnalyze"},
        {QStringLiteral("ButtonRankingStaff"), "TFormRankingStaff"},
        {QStringLiteral("ButtonRankingShop"), "TFormRankingShop"}};
    for (const QString& name : TFormAnalyze::AttributeButtonNames()) pages.emplace(name, "TFormTransitionOfCustomer");
    return pages;
  }();
  TFormAnalyze* menu = GetFormAnalyze();
  for (TXvPanel* panel : menu->Panels()) {
    for (TXvButton* b : panel->findChildren<TXvButton*>()) {
      const auto page = analysisPages.find(b->objectName());
      const char* pageClass = page == analysisPages.end() ? nullptr : page->second;
      rows.push_back({"集計と分析", keep(b->objectName()), IsDeclared(pageClass) ? pageClass : nullptr,
                      [menu, b] { return HasAnalyzePage(menu->PageKeyOf(b)); }, keep(b->Caption().remove(u'\n')),
                      [b] { return static_cast<QWidget*>(b); }, pageClass});
    }
  }
  // The shop-report menu: each report button opens its page class.
  TFormOriginalMenu* reports = GetFormOriginalMenu();
  for (int n = 1; n <= TFormOriginalMenu::MenuCount; ++n)
    for (TXvButton* b : reports->PanelButtons(n)) {
      const QString pageClass = reports->PageClassOf(b);
      if (pageClass.isEmpty()) continue;  // Qzx集計 and 来店予定 open pages of this program
      // The menu names the TikiBreeze point sheet by the chain, not by its class.
      const char* cls = keep(pageClass == QStringLiteral("TikiBreeze") ? QStringLiteral("TFormTikiBreeze") : pageClass);
      rows.push_back({"オリジナル", keep(b->objectName()), IsDeclared(cls) ? cls : nullptr,
                      [pageClass] { return HasOriginalReportPage(pageClass); }, "この集計の画面",
                      [b] { return static_cast<QWidget*>(b); }, cls});
    }
  return rows;
}

// "集計と分析" of the main window opens the analysis menu without a page to return to.
TEST_F(StartWiring, TheAnalyzeButtonOpensTheMenu) {
  auto* button = static_cast<TXvButton*>(Main->CommandButton(QStringLiteral("ButtonAnalyze")));
  ASSERT_TRUE(button->isEnabled());
  button->Click();
  EXPECT_EQ(ActivePage(), GetFormAnalyze());
  EXPECT_EQ(GetFormAnalyze()->BackPage(), nullptr);
  // The built analyses open from their buttons with the menu to return to.
  TXvButton* returnRate = GetFormAnalyze()->Button(QStringLiteral("ButtonReturnRate"));
  ASSERT_TRUE(returnRate->isEnabled());
  returnRate->Click();
  EXPECT_EQ(ActivePage(), GetFormReturnRate());
  EXPECT_EQ(GetFormReturnRate()->BackPage(), GetFormAnalyze());
  ShowPage(GetFormAnalyze(), nullptr);
  GetFormAnalyze()->Button(QStringLiteral("ButtonWeek"))->Click();
  EXPECT_EQ(ActivePage(), GetFormTimeDistribution());
  EXPECT_EQ(GetFormTimeDistribution()->BackPage(), GetFormAnalyze());
  ShowPage(GetFormAnalyze(), nullptr);
  GetFormAnalyze()->Button(QStringLiteral("ButtonCycleAndSales"))->Click();
  EXPECT_EQ(ActivePage(), GetFormCycleAndSales());
  EXPECT_EQ(GetFormCycleAndSales()->BackPage(), GetFormAnalyze());
  ShowPage(GetFormAnalyze(), nullptr);
  GetFormAnalyze()->Button(QStringLiteral("ButtonByJob"))->Click();
  EXPECT_EQ(ActivePage(), GetFormTransitionOfCustomer());
  EXPECT_EQ(GetFormTransitionOfCustomer()->BreakdownKind(), 1);
  EXPECT_EQ(GetFormTransitionOfCustomer()->BackPage(), GetFormAnalyze());
  // Moved cartes and customer categorisation.
  ShowPage(GetFormAnalyze(), nullptr);
  GetFormAnalyze()->Button(QStringLiteral("ButtonMoveCarte"))->Click();
  EXPECT_EQ(ActivePage(), GetFormMoveCarte());
  EXPECT_EQ(GetFormMoveCarte()->BackPage(), GetFormAnalyze());
  ShowPage(GetFormAnalyze(), nullptr);
  GetFormAnalyze()->Button(QStringLiteral("ButtonCustomerCategorize"))->Click();
  EXPECT_EQ(ActivePage(), GetFormCustomerCategorize());
  EXPECT_EQ(GetFormCustomerCategorize()->BackPage(), GetFormAnalyze());
}

// What is wrong with the wiring by the table's rules, one line per fault.
QStringList WiringFaults(const std::vector<TWiringRow>& table) {
  QStringList faults;
  auto fault = [&faults](const TWiringRow& row, const QString& text) {
    faults << QString::fromUtf8(row.Page) + u' ' + QString::fromUtf8(row.Hook) + QStringLiteral(": ") + text;
  };
  for (const TWiringRow& row : table) {
    if (row.FilledBy) {
      if (!row.Filled()) fault(row, QStringLiteral("to be filled by ") + QString::fromUtf8(row.FilledBy));
      continue;
    }
    if (row.Filled()) fault(row, QStringLiteral("filled now; say what fills it in the table"));
    if (!row.PageClass) fault(row, QStringLiteral("waits without naming the page class it waits for"));
    else if (IsDeclared(row.PageClass))
      fault(row, QStringLiteral("its page class %1 is built; fill the hook at start").arg(QString::fromLatin1(row.PageClass)));
    if (!row.Control) continue;
    QWidget* control = row.Control();
    if (!control) {
      fault(row, QStringLiteral("no control"));
      continue;
    }
    if (control->isEnabled()) fault(row, QStringLiteral("its control must wait with it"));
    if (!WiringHintOf(control).contains(QString::fromUtf8(row.WaitsFor)))
      fault(row, QStringLiteral("the hint \"%1\" does not name %2").arg(WiringHintOf(control), QString::fromUtf8(row.WaitsFor)));
  }
  return faults;
}

TEST_F(StartWiring, EveryHookOfABuiltPageIsFilledAtStart) {
  ASSERT_TRUE(IsDeclared("TFormShopDailyTotal")) << "the sources are read from VESMAR_SOURCE_DIR";
  OpenHubs();
  const QStringList faults = WiringFaults(Table());
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The rules catch a built page whose hook was left empty: the shop daily total on the analysis
// menu, the Frellin sheet on the shop-report menu and the reservation settings on the book.
TEST_F(StartWiring, AnEmptiedHookOfABuiltPageFails) {
  SetAnalyzePage(QStringLiteral("ButtonTermTotal"), {});
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForFrellin"), {});
  GetFormReserve()->OnShowConfig = nullptr;
  OpenHubs();
  const QStringList faults = WiringFaults(Table());
  const QString all = faults.join(u'\n');
  EXPECT_EQ(faults.size(), 3) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("集計と分析 ButtonTermTotal: to be filled by TFormShopDailyTotal"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("オリジナル ButtonOriginal11_1: to be filled by TFormAnalyzeForFrellin")))
      << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("予約一覧 OnShowConfig"))) << all.toStdString();
  // A waiting row that names a built class is a fault too.
  std::vector<TWiringRow> rows{{"試し", "ButtonX", nullptr, [] { return false; }, "集計の画面", {}, "TFormShopDailyTotal"}};
  EXPECT_TRUE(WiringFaults(rows).join(u'\n').contains(QStringLiteral("its page class TFormShopDailyTotal is built")));
}

// The period form (a month) and the one-day form of the shop daily total open from the
// analysis menu.
TEST_F(StartWiring, TheShopDailyTotalOpensFromTheAnalysisMenuForADayAndForAPeriod) {
  TFormAnalyze* menu = GetFormAnalyze();
  ShowPage(menu, nullptr);
  TXvButton* term = menu->Button(QStringLiteral("ButtonTermTotal"));
  ASSERT_TRUE(term->isEnabled()) << WiringHintOf(term).toStdString();
  term->Click();
  TFormShopDailyTotal* page = GetFormShopDailyTotal();
  EXPECT_EQ(ActivePage(), page);
  EXPECT_EQ(page->BackPage(), menu);
  EXPECT_EQ(page->TotalMode, 1);
  EXPECT_EQ(page->Caption(), QStringLiteral("期間集計"));
  EXPECT_EQ(page->StartDate, StartOfTheMonth(Date()));
  EXPECT_EQ(page->EndDate, DateOf(EndOfTheMonth(Date())));
  ShowPage(menu, nullptr);
  menu->Button(QStringLiteral("ButtonShopDailyTotal"))->Click();
  EXPECT_EQ(ActivePage(), page);
  EXPECT_EQ(page->TotalMode, 0);
  EXPECT_EQ(page->Caption(), QStringLiteral("店舗日集計"));
}

// The campaign list opens from the customer hub's "DM一覧" and from the partner organisation's
// "行動", each time with the calling page as back page; its "DM作成" has the search dialog.
TEST_F(StartWiring, TheCampaignListOpensFromTheCustomerHubAndTheTeamReports) {
  TFormCustomerAdmin* hub = GetFormCustomerAdmin();
  ShowPage(hub, nullptr);
  TXvButton* button = hub->Button(QStringLiteral("ButtonActionList"));
  ASSERT_TRUE(button && button->isEnabled()) << (button ? WiringHintOf(button).toStdString() : std::string());
  button->Click();
  TFormActionList* page = GetFormActionList();
  EXPECT_EQ(ActivePage(), page);
  EXPECT_EQ(page->BackPage(), hub);
  EXPECT_TRUE(page->ButtonActionList->isEnabled()) << WiringHintOf(page->ButtonActionList).toStdString();
  TFormAnalyze* menu = GetFormAnalyze();
  ShowPage(menu, nullptr);
  GVXPageHooks().ShowActionList(menu);
  EXPECT_EQ(ActivePage(), page);
  EXPECT_EQ(page->BackPage(), menu);
}

// With [Front] UseCheapEditor the reception's "伝票追加" opens the simplified editor, with the
// hooks it uses filled: the slip checker and its customer editor ("情報").
TEST_F(StartWiring, TheSimplifiedEditorOpensFromTheReceptionWithItsHooks) {
  Environment->Front.UseCheapEditor = true;
  Main->ShowFrontPage();
  TFormFront* front = GetFormFront();
  QString opened;
  bool checker = false, customerEditor = false;
  Dialogs.Drive[QStringLiteral("TCheapSlipEditor")] = [&](QDialog& form) {
    opened = QString::fromLatin1(form.metaObject()->className());
    checker = GetSlipEditorHandOver() != nullptr;
    customerEditor = static_cast<bool>(SlipEditorServices().EditCustomer);
    return int(mrCancel);
  };
  ASSERT_TRUE(front->ButtonAddDone->isEnabled()) << WiringHintOf(front->ButtonAddDone).toStdString();
  front->ButtonAddDone->Click();
  Environment->Front.UseCheapEditor = false;
  EXPECT_EQ(opened, QStringLiteral("TCheapSlipEditor"));
  EXPECT_TRUE(checker);
  EXPECT_TRUE(customerEditor);
  EXPECT_FALSE(front->FBusy);
}

// The partner organisation's team reports on the demo PC (its INI gives it the role), each
// reached by clicks from the main window: the five pages of the analysis menu's group, the
// team target editor behind 月報's 目標入力, and the team daily report behind 詳細 of the
// reception page and of the slip list; each page's Back returns where it came from.
TEST_F(StartWiring, TheTeamReportsOpenFromTheMainWindowByClicks) {
  ASSERT_TRUE(Environment->HasRole(akGVX)) << "the demo PC has the team reports";
  auto command = [this](const char* name) {
    auto* button = static_cast<TXvButton*>(Main->CommandButton(QString::fromLatin1(name)));
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << name;
    button->Click();
  };
  command("ButtonAnalyze");
  TFormAnalyze* menu = GetFormAnalyze();
  ASSERT_EQ(ActivePage(), menu);
  EXPECT_TRUE(menu->PanelGVX->isVisibleTo(menu));
  const std::pair<const char*, TFormCustomChild*> reports[] = {
      {"ButtonMonthlyReport", GetFormMonthlyReportForGVX()},   {"ButtonGatheringAnalyze", GetFormGVXGatheringAnalyze()},
      {"ButtonSalesAnalyze", GetFormGVXSalesAnalyze()},        {"ButtonNationalAverage", GetFormNationalAverage()},
      {"ButtonGVXChart", GetFormGVXChart()}};
  for (const auto& [name, page] : reports) {
    TXvButton* button = menu->Button(QString::fromLatin1(name));
    ASSERT_TRUE(button && button->isVisibleTo(menu) && button->isEnabled()) << name;
    button->Click();
    EXPECT_EQ(ActivePage(), page) << name;
    EXPECT_EQ(page->BackPage(), menu) << name;
    page->ButtonBack->Click();
    EXPECT_EQ(ActivePage(), menu) << name;
  }
  // 月報's 目標入力 opens the team target editor.
  menu->Button(QStringLiteral("ButtonMonthlyReport"))->Click();
  TFormMonthlyReportForGVX* monthly = GetFormMonthlyReportForGVX();
  bool edited = false;
  Dialogs.Drive[QStringLiteral("TGVXTargetEditor")] = [&edited](QDialog&) {
    edited = true;
    return int(mrCancel);
  };
  ASSERT_TRUE(monthly->ButtonTarget->isVisible() && monthly->ButtonTarget->isEnabled());
  monthly->ButtonTarget->Click();
  EXPECT_TRUE(edited) << "the team target editor was shown";

  // 詳細 of the reception page and of the slip list: the team daily report.
  TFormDailyReportForGVX* daily = GetFormDailyReportForGVX();
  command("ButtonFront");
  TFormFront* front = GetFormFront();
  ASSERT_EQ(ActivePage(), front);
  ASSERT_TRUE(front->ButtonDetail->isEnabled());
  front->ButtonDetail->Click();
  EXPECT_EQ(ActivePage(), daily);
  EXPECT_EQ(daily->BackPage(), front);
  EXPECT_EQ(daily->StartDate, Date());
  command("ButtonSlipList");
  TFormSlipList* slips = GetFormSlipList();
  ASSERT_EQ(ActivePage(), slips);
  ASSERT_TRUE(slips->ButtonShopDailyTotal->isEnabled());
  slips->ButtonShopDailyTotal->Click();
  EXPECT_EQ(ActivePage(), daily);
  EXPECT_EQ(daily->BackPage(), slips);
  daily->ButtonBack->Click();
  EXPECT_EQ(ActivePage(), slips);
}

// Every button that staff see disabled because its part is not built is a waiting row of the
// table, so its part is one that main does not have.
TEST_F(StartWiring, EveryNotBuiltButtonIsAWaitingRow) {
  for (const char* command : {"ButtonApOption", "ButtonCommunicate"})
    static_cast<TXvButton*>(Main->CommandButton(QString::fromLatin1(command)))->Click();
  const std::vector<TWiringRow> table = Table();
  QSet<const QWidget*> waiting;
  for (const TWiringRow& row : table)
    if (!row.FilledBy && row.Control) waiting.insert(row.Control());
  QStringList unlisted;
  const QString notBuilt = QStringLiteral("が組み込まれるまで使用できません");
  for (TFormCustomChild* page : {static_cast<TFormCustomChild*>(GetFormVesmarToday()), static_cast<TFormCustomChild*>(GetFormFront()),
                                 static_cast<TFormCustomChild*>(GetFormReserve()), static_cast<TFormCustomChild*>(GetFormOption()),
                                 static_cast<TFormCustomChild*>(GetFormCommunicate()),
                                 static_cast<TFormCustomChild*>(GetFormCustomerAdmin()),
                                 static_cast<TFormCustomChild*>(GetFormDataAdmin()),
                                 static_cast<TFormCustomChild*>(GetFormOriginalMenu()), static_cast<TFormCustomChild*>(GetFormAnalyze()),
                                 static_cast<TFormCustomChild*>(GetFormChart())}) {
    ShowPage(page, nullptr);
    QCoreApplication::processEvents();
    for (TXvButton* b : page->findChildren<TXvButton*>())
      if (!b->isEnabled() && WiringHintOf(b).contains(notBuilt) && !waiting.contains(b))
        unlisted << page->Caption() + u'/' + b->objectName() + QStringLiteral("「") + WiringHintOf(b) + u'」';
  }
  for (TXvButton* b : Main->CommandButtons())
    if (!b->isEnabled() && WiringHintOf(b).contains(notBuilt) && !waiting.contains(b))
      unlisted << QStringLiteral("メイン画面/") + b->objectName();
  EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(u'\n').toStdString();
}

// The staff pages, the work volume and the yearly totals open from their menu buttons with
// the menu as the page to return to.
TEST_F(StartWiring, TheStaffButtonsOfTheAnalyzeMenuOpenTheirPages) {
  TFormAnalyze* menu = GetFormAnalyze();
  const std::pair<const char*, TFormCustomChild*> buttons[] = {
      {"ButtonTechCategoryTotalByStaff", GetFormTechCategoryTotalByStaff()},
      {"ButtonCustomerType", GetFormAnalyzeByCustomerType()},
      {"ButtonDailyListStaff", GetFormDailyTotalListStaff()},
      {"ButtonWorkAnalyze", GetFormWorkAnalyze()},
      {"ButtonTotalOfYear", GetFormTotalOfYear()}};
  for (const auto& [name, page] : buttons) {
    ShowPage(menu, nullptr);
    TXvButton* button = menu->Button(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->Click();
    EXPECT_EQ(ActivePage(), page) << name;
    EXPECT_EQ(page->BackPage(), menu) << name;
  }
}

// Claims, the two staff-by-menu buttons (each opening the one page in its mode) and the
// prepaid cards open from the analysis menu.
TEST_F(StartWiring, TheClaimMenuAndPrepaidButtonsOpenTheirPages) {
  TFormAnalyze* menu = GetFormAnalyze();
  const struct {
    const char* Button;
    TFormCustomChild* Page;
    int Mode;  // of the staff-by-menu page, -1 for the others
  } buttons[] = {{"ButtonClaimAnalyze", GetFormClaimAnalyze(), -1},
                 {"ButtonStaffMenuTotal_Item", GetFormStaffMenuTotal(), 1},
                 {"ButtonStaffMenuTotal_Tech", GetFormStaffMenuTotal(), 0},
                 {"ButtonPrepaidTotal", GetFormPrepaidSummary(), -1}};
  for (const auto& b : buttons) {
    ShowPage(menu, nullptr);
    TXvButton* button = menu->Button(QString::fromLatin1(b.Button));
    ASSERT_NE(button, nullptr) << b.Button;
    ASSERT_TRUE(button->isEnabled()) << b.Button;
    button->Click();
    EXPECT_EQ(ActivePage(), b.Page) << b.Button;
    EXPECT_EQ(b.Page->BackPage(), menu) << b.Button;
    if (b.Mode >= 0) {
      EXPECT_EQ(GetFormStaffMenuTotal()->Mode, b.Mode) << b.Button;
    }
  }
}

// The day editor on a front-desk PC: the today page's 変更 and the shop-day list's 編集 are
// enabled.
TEST_F(StartWiring, TheDayEditorOpensFromTheTodayPageAndTheShopDayList) {
  TFormVesmarToday* today = GetFormVesmarToday();
  ShowPage(today, nullptr);
  EXPECT_TRUE(today->ButtonEditTodayData->isEnabled());
  TFormShopDailyList* days = GetFormShopDailyList();
  ShowPage(days, nullptr);
  EXPECT_TRUE(days->ButtonEdit->isEnabled());
}

// The shop-report menu of the demo PC lists the built sheets, each enabled, and each opens
// with the menu to return to; a button whose sheet is not built stays disabled.
TEST_F(StartWiring, TheShopReportMenuOfTheDemoListsTheBuiltSheetsAndEachOpens) {
  TFormOriginalMenu* menu = GetFormOriginalMenu();
  ShowPage(menu, nullptr);
  EXPECT_FALSE(menu->LabelNoReports->isVisibleTo(menu));
  struct TReport {
    int Panel;
    int Index;  // of the button in its panel
    const char* Caption;
    std::function<QWidget*()> Page;
  };
  for (const TReport& r :
       {TReport{2, 0, "店舗日集計", [] { return static_cast<QWidget*>(GetFormAnalyzeForCarnow()); }},
       TReport{2, 1, "スタッフ別", [] { return static_cast<QWidget*>(GetFormAnalyzeForCarnow2()); }},
       TReport{2, 2, "日入力成績", [] { return static_cast<QWidget*>(GetFormStaffDailyTotal()); }},
        TReport{11, 0, "スタッフ成績", [] { return static_cast<QWidget*>(GetFormAnalyzeForFrellin()); }},
        TReport{18, 0, "昨年対比", [] { return static_cast<QWidget*>(GetFormCompareLastYear()); }},
        TReport{18, 1, "スタッフ集計", [] { return static_cast<QWidget*>(GetFormStaffTotal_Melrin()); }},
        TReport{18, 2, "個人実績表", [] { return static_cast<QWidget*>(GetFormStaffDaily_Melrin()); }},
        TReport{18, 3, "年間集計表", [] { return static_cast<QWidget*>(GetFormAnalyzeForMelrin_YearTotal()); }},
        TReport{24, 0, "集計表", [] { return static_cast<QWidget*>(GetFormAnalyzeForOrvanto()); }},
        TReport{25, 0, "スタッフ別売上", [] { return static_cast<QWidget*>(GetFormDistributionTotal()); }},
        TReport{25, 1, "ランキング", [] { return static_cast<QWidget*>(GetFormRankingStaffForReports()); }}}) {
    SCOPED_TRACE(r.Panel);
    ASSERT_GT(menu->PanelButtons(r.Panel).size(), r.Index);
    TXvButton* button = menu->PanelButtons(r.Panel).at(r.Index);
    EXPECT_EQ(button->Caption(), QString::fromUtf8(r.Caption));
    EXPECT_TRUE(button->isVisibleTo(menu));
    ASSERT_TRUE(button->isEnabled());
    button->Click();
    EXPECT_EQ(ActivePage(), r.Page());
    EXPECT_EQ(static_cast<TFormCustomChild*>(r.Page())->BackPage(), menu);
    ShowPage(menu, nullptr);
  }
}

// The "スタッフ集計" of panels 18, 23 and 26 open the one staff totals page, "給与成績表" of
// panel 28 the Tamsel sheet (panels the demo does not show are switched on here).
TEST_F(StartWiring, TheStaffTotalsOfThreePanelsOpenOnePage) {
  TFormOriginalMenu* menu = GetFormOriginalMenu();
  TIntSet& entries = Environment->OriginalMenus->Entries;
  const TIntSet kept = entries;
  struct TRestore {
    TIntSet& Entries;
    const TIntSet& Kept;
    ~TRestore() { Entries = Kept; }
  } restore{entries, kept};
  for (const QList<int>& panels : {QList<int>{18, 23, 28}, QList<int>{26}}) {
    entries = TIntSet{};
    for (int n : panels) entries.Include(n);
    ShowPage(menu, nullptr);
    for (int n : panels) {
      SCOPED_TRACE(n);
      const bool tamsel = n == 28;
      TXvButton* button = menu->PanelButtons(n).at(n == 18 ? 1 : 0);
      EXPECT_EQ(button->Caption(), tamsel ? QStringLiteral("給与成績表") : QStringLiteral("スタッフ集計"));
      ASSERT_TRUE(button->isVisibleTo(menu));
      ASSERT_TRUE(button->isEnabled());
      button->Click();
      EXPECT_EQ(ActivePage(), tamsel ? static_cast<QWidget*>(GetFormAnalyzeForTamsel())
                                     : static_cast<QWidget*>(GetFormStaffTotal_Melrin()));
      EXPECT_EQ(static_cast<TFormCustomChild*>(ActivePage())->BackPage(), menu);
      ShowPage(menu, nullptr);
    }
  }
  // Panel 26's other button opens the staff MVP sheet.
  TXvButton* mvp = menu->PanelButtons(26).at(1);
  EXPECT_EQ(mvp->Caption(), QStringLiteral("スタッフMVP"));
  ASSERT_TRUE(mvp->isEnabled());
  mvp->Click();
  EXPECT_EQ(ActivePage(), static_cast<QWidget*>(GetFormRankingCrew()));
  EXPECT_EQ(GetFormRankingCrew()->BackPage(), menu);
  ShowPage(menu, nullptr);
}

// "来店ホット" of panel 19 opens the Cobalto sheet, "売上趨勢表" of panel 22 the Ambrel sales
// trend, "給与成績表" and "店販集計表" the two Vivelo sheets (panels the demo does not show,
// switched on here).
TEST_F(StartWiring, TheCobaltoAndAmbrelButtonsOpenTheirSheets) {
  TFormOriginalMenu* menu = GetFormOriginalMenu();
  TIntSet& entries = Environment->OriginalMenus->Entries;
  const TIntSet kept = entries;
  struct TRestore {
    TIntSet& Entries;
    const TIntSet& Kept;
    ~TRestore() { Entries = Kept; }
  } restore{entries, kept};
  entries = TIntSet{};
  entries.Include(19);
  entries.Include(22);
  ShowPage(menu, nullptr);
  const struct {
    int Panel;
    const char* Caption;
    std::function<QWidget*()> Page;
    int Index;
  } sheets[] = {{19, "来店ホット", [] { return static_cast<QWidget*>(GetFormAnalyzeForCobalto()); }, 0},
                {22, "売上趨勢表", [] { return static_cast<QWidget*>(GetFormAnalyzeForAmbrel()); }, 0},
                {22, "給与成績表", [] { return static_cast<QWidget*>(GetFormStaffTotalForVivelo()); }, 1},
                {22, "店販集計表", [] { return static_cast<QWidget*>(GetFormItemTotalForVivelo()); }, 2}};
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.Caption);
    TXvButton* button = menu->PanelButtons(sheet.Panel).at(sheet.Index);
    EXPECT_EQ(button->Caption(), QString::fromUtf8(sheet.Caption));
    ASSERT_TRUE(button->isVisibleTo(menu));
    ASSERT_TRUE(button->isEnabled());
    button->Click();
    EXPECT_EQ(ActivePage(), sheet.Page());
    EXPECT_EQ(static_cast<TFormCustomChild*>(ActivePage())->BackPage(), menu);
    ShowPage(menu, nullptr);
  }
}

// "ティキブリーズ" of panel 17 opens the TikiBreeze point sheet, which the menu names by the
// chain.
TEST_F(StartWiring, TheTikiBreezeButtonOpensThePointSheet) {
  TFormOriginalMenu* menu = GetFormOriginalMenu();
  TIntSet& entries = Environment->OriginalMenus->Entries;
  const TIntSet kept = entries;
  entries = TIntSet{};
  entries.Include(17);
  ShowPage(menu, nullptr);
  TXvButton* button = menu->PanelButtons(17).at(0);
  EXPECT_EQ(button->Caption(), QStringLiteral("ティキブリーズ"));
  ASSERT_TRUE(button->isEnabled());
  button->Click();
  EXPECT_EQ(ActivePage(), static_cast<QWidget*>(GetFormTikiBreeze()));
  EXPECT_EQ(GetFormTikiBreeze()->BackPage(), menu);
  entries = kept;
  ShowPage(menu, nullptr);
}

// "顧客検索" of the reception page finds a customer and checks the customer in ("来店").
TEST_F(StartWiring, TheReceptionChecksInACustomerFoundBySearch) {
  Main->ShowFrontPage();
  TFormFront* front = GetFormFront();
  ASSERT_TRUE(front->ButtonSearchCustomer->isEnabled());
  const int id = TDbSession::ForFolder(Environment->DatabaseDir)
                     ->SelectValue(QStringLiteral("SELECT MAX(CustomerID) FROM Customer WHERE ShopID = 1"))
                     .toInt();
  ASSERT_GT(id, 0);
  bool found = false;
  Dialogs.Drive[QStringLiteral("TEasySearchCustomerDlg")] = [id, &found](QDialog& form) {
    auto& search = static_cast<TEasySearchCustomerDlg&>(form);
    search.EBoxSearchWord_Auto->setText(QString::number(id));
    search.ButtonSearchClick();
    found = search.ListCustomer->topLevelItemCount() > 0;
    if (!found) return int(mrCancel);
    search.ListCustomer->setCurrentItem(search.ListCustomer->topLevelItem(0));
    for (TXvButton* b : search.ActionButtons)
      if (b->objectName() == QLatin1String("ButtonAction1")) b->Click();  // "来店"
    return search.ModalResult();
  };
  const int before = InShopSlipList->Count();
  front->ButtonSearchCustomer->Click();
  ASSERT_TRUE(found) << "the quick search found no customer " << id;
  EXPECT_EQ(InShopSlipList->Count(), before + 1);
  EXPECT_NE(InShopSlipList->FindByCustomerID(id), nullptr);
}

// The mailbox page as the shell connects it: the customer editor's closing buttons give the
// follow-up, and a check-in lands on the reception page.
TEST_F(StartWiring, TheMailboxOpensTheCustomerEditorAndChecksTheSenderIn) {
  const int id = TDbSession::ForFolder(Environment->DatabaseDir)
                     ->SelectValue(QStringLiteral("SELECT MAX(CustomerID) FROM Customer WHERE ShopID = 1"))
                     .toInt();
  ASSERT_GT(id, 0);
  auto customer = TCustomer::New();
  ASSERT_TRUE(GetDModuleCustomer()->LoadCustomer(1, id, customer.get()));
  const std::pair<const char*, int> closings[] = {{"ButtonCancel", 0}, {"ButtonOK", 1}, {"ButtonVisit", 2}, {"ButtonReserve", 3}};
  for (const auto& [button, expected] : closings) {
    bool shown = false;
    Dialogs.Drive[QStringLiteral("TCustomerEditor")] = [button, &shown](QDialog& form) {
      auto* b = form.findChild<TXvButton*>(QString::fromLatin1(button));
      shown = b && b->isVisibleTo(&form);
      if (b) b->Click();
      return static_cast<TXvModalForm&>(form).ModalResult();
    };
    EXPECT_EQ(TFormMailList::OnEditCustomer(customer.get(), true), expected) << button;
    EXPECT_TRUE(shown) << button;
  }
  // The quick search gives the chosen customer's shop and number; closed, nobody.
  for (bool choose : {true, false}) {
    Dialogs.Drive[QStringLiteral("TEasySearchCustomerDlg")] = [id, choose](QDialog& form) {
      auto& search = static_cast<TEasySearchCustomerDlg&>(form);
      if (!choose) return int(mrCancel);
      search.EBoxSearchWord_Auto->setText(QString::number(id));
      search.ButtonSearchClick();
      if (search.ListCustomer->topLevelItemCount() == 0) return int(mrCancel);
      search.ListCustomer->setCurrentItem(search.ListCustomer->topLevelItem(0));
      search.ButtonOK->Click();
      return search.ModalResult();
    };
    int shopID = -1, customerID = -1;
    EXPECT_EQ(TFormMailList::OnPickCustomer(shopID, customerID), choose);
    if (choose) {
      EXPECT_EQ(shopID, 1);
      EXPECT_EQ(customerID, id);
    }
  }
  const int before = InShopSlipList->Count();
  TFormMailList::OnCheckInCustomer(customer.get());
  EXPECT_EQ(ActivePage(), GetFormFront());
  EXPECT_EQ(InShopSlipList->Count(), before + 1);
  EXPECT_NE(InShopSlipList->FindByCustomerID(id), nullptr);
}

// The demo's book: a column for each staff member of the shop (the generator gives them their
// reservation frames), and a reservation made on a free cell of one lands in that column.
TEST_F(StartWiring, TheDemoBookHasAColumnPerStaffMemberAndTakesAReservation) {
  Main->ShowReserveBook(GetFormFront());
  TFormReserve* book = GetFormReserve();
  book->SetShownDate(Date() + 1);
  TStringGrid* grid = book->GridReserve;
  EXPECT_FALSE(book->LabelNoColumns->isVisibleTo(book));
  QStringList heads;
  for (int c = 1; c < grid->ColCount(); ++c) heads << grid->Cells(c, 0);
  ASSERT_NE(CurrentShop, nullptr);
  for (TStaff* staff : *CurrentShop->StaffList())
    EXPECT_TRUE(heads.contains(staff->GetFullName())) << staff->GetFullName().toStdString() << " has no column";
  // A free cell of the last column, late in the day, with the 30 minutes after it free too.
  const int col = grid->ColCount() - 1;
  auto free = [&](int r) { return !grid->Objects(col, r) && grid->Cells(col, r).isEmpty(); };
  int row = -1;
  for (int r = grid->RowCount() - 3; r >= 2 && row < 0; --r)
    if (free(r) && free(r + 1) && free(r + 2)) row = r;
  ASSERT_GE(row, 2);
  grid->SetCol(col);
  grid->SetRow(row);
  TStaff* staff = book->GetSelectedStaff();
  ASSERT_NE(staff, nullptr);
  const int before = TDbSession::ForFolder(Environment->DatabaseDir)
                         ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Reserved"))
                         .toInt();
  Dialogs.Drive[QStringLiteral("TReserveDlg")] = [](QDialog& form) {
    auto& dlg = static_cast<TReserveDlg&>(form);
    dlg.RadioNew->click();  // a first-time caller
    for (auto [edit, text] : {std::pair{dlg.EditFamilyName, QStringLiteral("予約")},
                              std::pair{dlg.EditFirstName, QStringLiteral("花子")}}) {
      edit->setText(text);
      Q_EMIT edit->textEdited(text);  // as typed
    }
    dlg.SpinTotalMinutes->setValue(30);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  };
  book->ButtonAddClick();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
  EXPECT_EQ(TDbSession::ForFolder(Environment->DatabaseDir)
                ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Reserved"))
                .toInt(),
            before + 1);
  bool shown = false;
  for (int r = 2; r < grid->RowCount(); ++r)
    for (int c = 1; c < grid->ColCount(); ++c)
      if (grid->Cells(c, r).contains(QStringLiteral("予約"))) shown = true;
  EXPECT_TRUE(shown) << "the new reservation is in the book";
}

// The group book's hooks are filled when it is the book of the PC ([Reserve] TableType 1),
// the head office's today page's when the PC has no front desk.
TEST_F(StartWiring, TheOtherBookAndTheHeadOfficeTodayPageAreConnected) {
  Environment->Reserve.TableType = 1;
  Main->ShowReserveBook(GetFormFront());
  TFormReserveTypeB* groups = GetFormReserveTypeB();
  EXPECT_TRUE(groups->OnEditCustomer && groups->OnShowConfig && groups->OnShowFront);
  Environment->Reserve.TableType = 0;
  Environment->ApplicationKinds.Exclude(akFront);
  Main->ShowTodayPage();
  TFormVesmarTodayOffice* office = GetFormVesmarTodayOffice();
  EXPECT_TRUE(office->OnStartReceiver && office->OnQuitProgram && office->OnShowSendDialog);
  Environment->ApplicationKinds.Include(akFront);
}

// The start switch "-Salary" on this salary PC opens the salary menu (no back page) in place
// of the reception page; its "給与計算" opens the month's project page with the menu to go back to.
TEST_F(StartWiring, TheSalarySwitchOpensTheSalaryMenuAndItsProjectPage) {
  ASSERT_TRUE(Environment->HasRole(akSalary));
  Main->CommandLine = {QStringLiteral("-Salary")};
  Main->FormShow();
  TFormSalaryMenu* menu = GetFormSalaryMenu();
  ASSERT_EQ(ActivePage(), menu);
  EXPECT_EQ(menu->BackPage(), nullptr);
  ASSERT_TRUE(menu->ButtonMakeSlip->isEnabled()) << WiringHintOf(menu->ButtonMakeSlip).toStdString();
  menu->ButtonMakeSlip->Click();
  auto* project = qobject_cast<TFormCustomChild*>(ActivePage());
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->metaObject()->className(), QByteArray("TFormSalaryProject"));
  EXPECT_EQ(project->BackPage(), menu);
  project->ButtonBack->Click();
  EXPECT_EQ(ActivePage(), menu);
}

// A button of a page that staff can see but not press says why: the part it waits for, the
// setting that switches it off or the data it needs.
TEST_F(StartWiring, EveryDisabledButtonSaysWhy) {
  std::vector<TFormCustomChild*> pages{GetFormVesmarToday(), GetFormFront(), GetFormReserve(), GetFormOption(),
                                       GetFormCommunicate(), GetFormCustomerAdmin(), GetFormDataAdmin(),
                                       GetFormOriginalMenu(), GetFormAnalyze(), GetFormSalaryMenu()};
  QStringList silent;
  auto look = [&silent](QWidget* owner, const QString& where) {
    for (TXvButton* b : owner->findChildren<TXvButton*>()) {
      // Separators are narrow disabled buttons without a caption.
      if (b->isEnabled() || !b->isVisibleTo(owner) || b->Caption().trimmed().isEmpty()) continue;
      if (WiringHintOf(b).trimmed().isEmpty()) silent << where + u'/' + b->objectName() + QStringLiteral("「") + b->Caption() + u'」';
    }
  };
  for (TFormCustomChild* page : pages) {
    ShowPage(page, nullptr);
    QCoreApplication::processEvents();
    look(page, page->Caption());
  }
  for (TXvButton* b : Main->CommandButtons())
    if (!b->isEnabled() && b->toolTip().trimmed().isEmpty()) silent << QStringLiteral("メイン画面/") + b->objectName();
  EXPECT_TRUE(silent.isEmpty()) << silent.join(u'\n').toStdString();
}

}  // namespace
}  // namespace vesmar::test
