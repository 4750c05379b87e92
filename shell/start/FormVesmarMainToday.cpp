// The main window and the today pages: the today button shows the shop's today page on a
// front-desk PC and the head-office today page on any other; the working-staff and
// calendar frames of the tool sheets; the closing time written at shut-down.
#include "shell/start/FormVesmarMain.h"

#include "backoffice/cost/VesmarCostListFm.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "backoffice/shopdaily/ShopDailyEditor.h"
#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "backoffice/slips/VesmarSlipListFm.h"
#include "database/exchange/SendDlg.h"
#include "frontdesk/attendance/VesmarAttendanceListOfDayFm.h"
#include "frontdesk/staffframes/VesmarCalendarFrame.h"
#include "frontdesk/staffframes/VesmarStaffsFrame.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "frontdesk/today/VesmarTodayFm.h"
#include "frontdesk/today/VesmarTodayOfficeFm.h"
#include "goods/register/FormSlipListForPosReg.h"
#include "shell/fingerprint/FormFingerAuth.h"
#include "shell/start/FormSplash.h"
#include "ui/controls/VesmarDialogs.h"

#include <QLayout>
#include <QTimer>

void TFormVesmarMain::CreateStaffFrames() {
  auto* staffs = new TFrameStaffs(SheetStaff);
  staffs->Init();
  SheetStaff->layout()->addWidget(staffs);
  FrameWorkingStaffs = staffs;
  staffs->OnGetStaffImageIndex = [this](TFrameStaffs*, TStaff* staff, int& imageIndex) {
    if (const int image = StaffImageIndex(staff); image >= 0) imageIndex = image;
  };
  connect(this, &TFormVesmarMain::WorkingStaffsChanged, staffs, [staffs](int count) { staffs->SetRowCount(count); });
  auto* calendar = new TFrameCalendar(SheetDateTool);
  calendar->Init();
  SheetDateTool->layout()->addWidget(calendar);
  FrameCalendar1 = calendar;
}

void TFormVesmarMain::ConnectTodayHooks() {
  OnSetClosingTimeNow = [] {
    if (!CurrentShop) return;
    auto day = TShopDailyData::NewForShop(CurrentShop, Date());
    GetDModuleToday()->LoadShopDay(day.get());
    day->CloseTime = TimeOf(Now());
    if (!GetDModuleToday()->SaveShopDay(day.get())) {
      ShowError(QStringLiteral("閉店時刻を保存できませんでした。\r\n\r\n次回「今日のお店」の「変更」から閉店時刻を設定してください。"));
      return;
    }
    TShopDailyData* today = TodayShopData();
    if (std::floor(today->Date) == std::floor(day->Date)) today->CloseTime = day->CloseTime;
  };
}

void TFormVesmarMain::CloseWithoutClosingSteps() {
  FClosed = true;
  TimerClock->stop();
  TimerNumberDisplay->stop();
  close();
}

void TFormVesmarMain::ShowTodayPage() {
  if (Environment && Environment->HasRole(akFront)) {
    TFormVesmarToday* page = GetFormVesmarToday();
    // The attendance list of the day, the cash book, the fingerprint check and the back
    // office's pages: the day editor (on a copy of the day), the slip lists, the daily totals.
    page->OnShowAttendanceList = [page] { ShowPage(GetFormDailyAttendanceList(), page); };
    page->OnShowDailyTotal = [page] { ShowShopDailyTotal(Date(), Date(), page); };
    page->OnEditShopDay = [](TShopDailyData* day) { return EditShopDayCopy(day); };
    page->OnNewCostEntry = NewTodayCostEntry;
    page->OnEditMoneyCount = EditTodayMoneyCount;
    page->OnShowCostList = [page] {
      TFormCostList* costs = GetFormCostList();
      costs->SetDate(Date());
      ShowPage(costs, page);
    };
    page->OnShowSlipList = [this, page] { OpenSlipList(Date(), CardSystem(), page); };
    page->OnShowPosRegSlipList = [page] {
      TFormSlipListForPosReg* list = GetFormSlipListForPosReg();
      list->SetDate(Date());
      ShowPage(list, page);
    };
    page->OnFingerAuth = [](TStaff*& staff) {
      TFormFingerAuth* auth = GetFormFingerAuth();
      if (!auth || !auth->ExecuteVerify()) return false;
      staff = auth->SelectedStaff();
      return staff != nullptr;
    };
    ShowPage(page, nullptr);
  } else {
    TFormVesmarTodayOffice* page = GetFormVesmarTodayOffice();
    page->OnStartReceiver = [this] { return Companions.StartReceiverOnRequest(); };
    page->OnQuitProgram = [this] { CloseWithoutClosingSteps(); };
    page->OnShowSendDialog = [] { GetSendDlg()->ExecuteSendData(); };
    ShowPage(page, nullptr);
  }
  FreeSplash();
}
