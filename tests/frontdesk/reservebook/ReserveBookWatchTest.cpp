// Both reservation books keep in step with the other PCs through the reservation counter of
// Locks.ini (this PC's own saves cause no reload; a change during a dialog waits for it to
// close), and their customer and direct-mail buttons wait for the pages that fill the hooks.
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "frontdesk/reservebook/VesmarReserveTypeBFm.h"

#include "ReserveBookFolder.h"

#include "core/support/SharedLockFile.h"
#include "platform/sys/DirMontr.h"

#include <QTest>

namespace vesmar::test {
namespace {

const QString kReserveWatchIni = QStringLiteral("[Database]\nDataShared=1\n[LockFile]\nCheckInterval=50\n");

// A reservation stored as another PC would: its rows and a raised counter that this PC has
// not seen.
void ReserveWatchStoreAsOtherPC(TReserveBookFolder& f, const QString& name, int hour) {
  const int seen = KnownReserveSerial;
  ASSERT_GT(f.StoreReserve(name, hour, 0, {{f.Cut, f.Hanako, 30}}), 0);
  KnownReserveSerial = seen;
}

bool ReserveWatchPollUntil(int count) {
  return WaitUntil([count] {
    TDirMonitor::PollAll();
    return DayReserves->Count() == count;
  });
}

// The watch of one book, from its showing to its deactivation.
template <class TPage>
void ReserveWatchRun(TReserveBookFolder& f, TPage* page) {
  ShowPage(page, nullptr);
  ASSERT_TRUE(page->DMonitorLock->Active());
  ASSERT_EQ(DayReserves->Count(), 0);

  // This PC's own save raises the counter and records it: no reload.
  ASSERT_GT(f.StoreReserve(QStringLiteral("自"), 10, 0, {{f.Cut, f.Hanako, 30}}), 0);
  for (int i = 0; i < 5; ++i) {
    TDirMonitor::PollAll();
    QTest::qWait(60);
  }
  EXPECT_EQ(DayReserves->Count(), 0);

  // Another PC's save: the day is reloaded and the counter taken as seen.
  ReserveWatchStoreAsOtherPC(f, QStringLiteral("他"), 11);
  EXPECT_TRUE(ReserveWatchPollUntil(2));
  EXPECT_EQ(KnownReserveSerial, SharedLockFile->GetReserveSerial());
  EXPECT_TRUE(page->LabelUpdate->text().startsWith(QStringLiteral("（最終更新時刻：")));

  // While a dialog of the page is open the change is only remembered.
  page->FBusy = true;
  ReserveWatchStoreAsOtherPC(f, QStringLiteral("待"), 12);
  page->DMonitorLockChange();
  EXPECT_EQ(DayReserves->Count(), 2);
  EXPECT_TRUE(page->FReloadPending);
  page->FBusy = false;
  page->ApplyPendingReload();
  EXPECT_EQ(DayReserves->Count(), 3);
  EXPECT_FALSE(page->FReloadPending);
  EXPECT_EQ(KnownReserveSerial, SharedLockFile->GetReserveSerial());

  // A counter reset with Locks.ini (lower than the known value) is a change as well.
  TSharedLockFile other(SharedLockFile->FileName);
  other.SetReserveSerial(0);
  f.Session().ExecNative(QStringLiteral("DELETE FROM Reserved WHERE FamilyName = ?"), {QStringLiteral("待")});
  page->DMonitorLockChange();
  EXPECT_EQ(DayReserves->Count(), 2);
  EXPECT_EQ(KnownReserveSerial, 0);

  // Not the active page: no watch.
  page->FormDeactivate();
  EXPECT_FALSE(page->DMonitorLock->Active());
}

TEST(ReserveBookWatch, TheBookByStaffFollowsTheOtherPCs) {
  TReserveBookFolder f(0, kReserveWatchIni);
  f.Permit(f.Hanako, 2);
  TFormReserve* page = GetFormReserve();
  ReserveWatchRun(f, page);
  delete page;
}

TEST(ReserveBookWatch, TheBookByGroupsFollowsTheOtherPCs) {
  TReserveBookFolder f(1, kReserveWatchIni);
  TFormReserveTypeB* page = GetFormReserveTypeB();
  ReserveWatchRun(f, page);
  delete page;
}

TEST(ReserveBookWatch, AnUnsharedFolderIsNotWatched) {
  TReserveBookFolder f;
  TFormReserve* page = GetFormReserve();
  ShowPage(page, nullptr);
  EXPECT_FALSE(page->DMonitorLock->Active());
  delete page;
}

TEST(ReserveBookHooks, CustomerAndMailButtonsWaitForTheirPages) {
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.4);
  TReserveBookFolder f;
  f.Permit(f.Hanako, 2);
  f.StoreReserve(QStringLiteral("新規"), 10, 0, {{f.Cut, f.Hanako, 30}});
  f.StoreReserve(QStringLiteral("新規"), 11, 0, {{f.Cut, f.Hanako, 30}});
  TFormReserve* page = GetFormReserve();
  TFormReserveTypeB* pageB = GetFormReserveTypeB();
  ShowPage(page, nullptr);
  ShowPage(pageB, nullptr);
  for (TXvButton* b : {page->ButtonDM, page->ButtonCustomer, pageB->ButtonCustomer}) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(ControlHint(b).contains(QStringLiteral("組み込まれていません"))) << b->objectName().toStdString();
  }

  QString caption;
  QStringList names;
  page->OnMakeDM = [&](const QString& c, const std::vector<const TCustomer*>& customers) {
    caption = c;
    EXPECT_TRUE(page->FBusy);
    for (const TCustomer* customer : customers) names << customer->FamilyName;
  };
  page->OnEditCustomer = [](TCustomer*) { return false; };
  pageB->OnEditCustomer = page->OnEditCustomer;
  ShowPage(page, nullptr);
  ShowPage(pageB, nullptr);
  for (TXvButton* b : {page->ButtonDM, page->ButtonCustomer, pageB->ButtonCustomer}) {
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(ControlHint(b).contains(QStringLiteral("組み込まれていません"))) << b->objectName().toStdString();
  }
  ShowPage(page, nullptr);
  QTest::mouseClick(page->ButtonDM, Qt::LeftButton);
  EXPECT_EQ(caption, QStringLiteral("2026年12月15日(火)の予約客へのDM"));
  EXPECT_EQ(names, (QStringList{QStringLiteral("新規"), QStringLiteral("新規")})) << "unregistered and repeated customers too";
  EXPECT_FALSE(page->FBusy);
  delete page;
  delete pageB;
}

}  // namespace
}  // namespace vesmar::test
