// The data-exchange page on the offscreen platform: the days a send covers in each month,
// failed sends, the receive list, month navigation and the receiver start.

#include "ExchangeFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/model/ShopClasses.h"
#include "database/exchange/CommunicateConfigDlg.h"
#include "database/exchange/DModuleCommunicate.h"
#include "database/exchange/FormCommunicate.h"
#include "platform/inifile/IniFiles.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

using vesmar::test::ExchangeFolder;
using vesmar::test::FixedClock;

namespace {

// Writes straight to the Log_Recv table, with ShopID 1 and Status 0 fixed, so a test picks the ID,
// the time and the file name itself. The name passes through fromLatin1, so keep it to plain
// ASCII.
void FormCommunicateTestRecv(const ExchangeFolder& f, int id, TDateTime date, const char* file) {
  f.Exec(QStringLiteral("INSERT INTO \"Log_Recv\" (\"ShopID\", \"LogID\", \"Date\", \"Status\", \"FileName\") VALUES (1, ?, ?, 0, ?)"),
         {id, date, QString::fromLatin1(file)});
}

// Reads one column from top to bottom, one entry per row. A missing cell gives an empty string, so
// callers compare blank cells with QString() whether or not the grid created an item there.
QStringList FormCommunicateTestColumn(QTableWidget* grid, int column) {
  QStringList out;
  for (int r = 0; r < grid->rowCount(); ++r) out.append(grid->item(r, column) ? grid->item(r, column)->text().trimmed() : QString());
  return out;
}

}  // namespace

// One successful send crosses a month end and one failed send lies inside January. The page must
// mark the four days 30 and 31 January and 1 and 2 February, and leave 10 January blank.
TEST(ExchangeFormCommunicate, ASendFromThe30thToThe2ndMarksBothMonths) {
  ExchangeFolder f;
  TVesmarSendLogItem sent;
  sent.ShopID = 1;
  sent.Status = 0;
  sent.StartDate = EncodeDate(2024, 1, 30);
  sent.EndDate = EncodeDate(2024, 2, 2);
  sent.FileName = QStringLiteral("VESMAR_DATA_1_20240202_120000_V2.Lzh");
  sent.Detail = {QStringLiteral("detail line")};
  // The copy is taken before either record is stored. It differs from the good send in status and
  // dates, so a blank mark on the 10th comes from the status.
  TVesmarSendLogItem failed = sent;
  failed.ID = 0;
  failed.Status = 1;
  failed.StartDate = failed.EndDate = EncodeDate(2024, 1, 10);
  ASSERT_GT(GetDModuleCommunicate()->AddSendLog(sent), 0);
  ASSERT_GT(GetDModuleCommunicate()->AddSendLog(failed), 0);
  // The fraction is the time of day: 0.7 is 16:48, 0.2 is 04:48 and 0.5 is noon. IDs 1 to 3 are
  // deliberately out of time order, and the 4 January row is inserted last.
  FormCommunicateTestRecv(f, 1, EncodeDate(2024, 1, 5) + 0.7, "VESMAR_MASTER_20240105_120000_V2.Lzh");
  FormCommunicateTestRecv(f, 2, EncodeDate(2024, 1, 5) + 0.2, "VESMAR_DATA_2_20240105_V2.Lzh");
  FormCommunicateTestRecv(f, 3, EncodeDate(2024, 1, 5) + 0.5, "ProgramUpdate.lzh");
  FormCommunicateTestRecv(f, 4, EncodeDate(2024, 1, 4), "readme.txt");

  std::unique_ptr<TFormCommunicate> page(CreateChildPage<TFormCommunicate>());
  page->ShowMonth(2024, 1);
  QStringList marks = FormCommunicateTestColumn(page->GridSendShop, 1);
  // One row per day of the month. This must be an ASSERT, because the loop below indexes marks by
  // day - 1.
  ASSERT_EQ(marks.size(), 31);
  for (int day = 1; day <= 31; ++day)
    EXPECT_EQ(marks[day - 1], day >= 30 ? QStringLiteral("○") : QString()) << "January " << day;
  // Rows count from 0, so row 29 is 30 January.
  EXPECT_EQ(page->GridSendShop->item(29, 0)->text().trimmed(), QStringLiteral("30日（火）"));
  EXPECT_EQ(page->GridSendShop->item(29, 3)->text().trimmed(), sent.FileName);
  // Days ascend although the 4th was inserted last, and the date is printed on the first row of a
  // day, leaving the other rows of the 5th blank.
  EXPECT_EQ(FormCommunicateTestColumn(page->GridRecvShop, 0),
            (QStringList{QStringLiteral("04日（木）"), QStringLiteral("05日（金）"), QString(), QString()}));
  // Within the 5th the expected order follows the IDs 1, 2, 3 and not the times, which would put
  // the 04:48 file first.
  EXPECT_EQ(FormCommunicateTestColumn(page->GridRecvShop, 1),
            (QStringList{QStringLiteral("その他"), QStringLiteral("マスターデータ"), QStringLiteral("更新データ"),
                         QStringLiteral("プログラム更新")}));
  // The detail of the current send row.
  page->CBoxShowDetail->setChecked(true);
  // Row 30 is 31 January, the second day of the send, so the detail must be reachable from a later
  // day of the range too.
  page->GridSendShop->setCurrentCell(30, 0);
  EXPECT_EQ(page->MemoDetail->toPlainText(), QStringLiteral("detail line"));

  // February 2024 has 29 days, and the same log record now supplies the marks for the 1st and 2nd.
  page->MoveMonth(1);
  marks = FormCommunicateTestColumn(page->GridSendShop, 1);
  ASSERT_EQ(marks.size(), 29);
  for (int day = 1; day <= 29; ++day)
    EXPECT_EQ(marks[day - 1], day <= 2 ? QStringLiteral("○") : QString()) << "February " << day;
  EXPECT_EQ(page->Title().trimmed(), QStringLiteral("2024年2月のデータ送受信状況"));

  // Returns to January so that one step back has to cross the year, from 2024/1 to 2023/12.
  page->ShowMonth(2024, 1);
  page->MoveMonth(-1);
  EXPECT_EQ(page->Year, 2023);
  EXPECT_EQ(page->Month, 12);
  EXPECT_EQ(TFormCommunicate::ReceivedFileKind(QStringLiteral("VESMAR_CONFIT_1.txt")), QStringLiteral("設定変更"));
}

TEST(ExchangeFormCommunicate, ReceiveStartsTheReceiverAndStoresAPlainDate) {
  ExchangeFolder f;
  // Fixes the current time so the stored date is predictable; the 10:00 part must not appear in
  // LastDate.
  FixedClock clock(EncodeDateTime(2024, 3, 9, 10, 0, 0, 0));
  std::unique_ptr<TFormCommunicate> page(CreateChildPage<TFormCommunicate>());
  QString started;
  QStringList args;
  bool quit = false;
  // Stands in for launching a process: it records the program and arguments, and returns true to
  // report a successful start.
  page->StartProgram = [&](const QString& program, const QStringList& a) {
    started = program;
    args = a;
    return true;
  };
  // Replaces the quit action with a flag, so the test can see the request and carry on.
  page->OnQuitForReceive = [&] { quit = true; };
  page->ButtonRecvClick();
  EXPECT_TRUE(started.endsWith(QStringLiteral("/zovuze.exe"))) << started.toStdString();
  ASSERT_EQ(args.size(), 2);
  EXPECT_EQ(args[0], QStringLiteral("/H"));
  EXPECT_TRUE(args[1].startsWith(QStringLiteral("/Host=\"")) && args[1].endsWith(u'"'));
  EXPECT_TRUE(quit);
  EXPECT_EQ(TIniFile(Environment->EnvironmentFileName).ReadString(QStringLiteral("Receive"), QStringLiteral("LastDate"), {}),
            QStringLiteral("2024-03-09"));
}

// The settings dialog from the page's button: copies shown, this PC's own shop not offered
// as another's, OK saving [Communicate], [FTP] and the chosen shops, Cancel saving nothing.
TEST(ExchangeCommunicateConfig, OkSavesTheCopiesAndTheOtherShopsCancelNothing) {
  // Both Shop_2 and Shop_1 are listed at the start, although shop 1 is this PC's own. That stale
  // entry lets the test tell Cancel, which keeps it, from OK, which drops it.
  ExchangeFolder f(QStringLiteral("[ApplicationKind]\nFRONT=1\n[FTP]\nServerName=ftp.example.jp\nPassword=secret\n"
                                  "Passive=0\n[ExtraReceiveFolder]\nShop_2=駅前店\nShop_1=本店\n"));
  ASSERT_NE(ShopList, nullptr);
  // release() gives up the unique_ptr's ownership, so the test must not delete these shops.
  ShopList->AddItem(TShop::NewWithID(1, QStringLiteral("本店")).release(), false);
  ShopList->AddItem(TShop::NewWithID(2, QStringLiteral("駅前店")).release(), false);
  ShopList->AddItem(TShop::NewWithID(3, QStringLiteral("北口店")).release(), false);
  std::unique_ptr<TFormCommunicate> page(CreateChildPage<TFormCommunicate>());
  TScriptedDialogs dialogs;
  // Queues the answer for the next dialog, so call it before the click that opens one. The inner
  // lambda copies ok because it runs after drive has returned.
  auto drive = [&](bool ok) {
    dialogs.Push(TDialogAnswer::FormDriven([ok](QDialog& form) {
      // The cast is unchecked, so the queued answer must meet the settings dialog and no other.
      auto& d = static_cast<TCommunicateConfigDlg&>(form);
      EXPECT_EQ(d.PageMain->currentIndex(), 0);
      EXPECT_FALSE(d.CBoxPASV->isChecked());
      QListWidget* shops = d.CLBoxExtraReceive;
      EXPECT_TRUE(shops->isEnabled());
      EXPECT_EQ(shops->count(), 3);
      // Shop 1 is in the ini file, yet its item is disabled and unchecked.
      EXPECT_FALSE(shops->item(0)->flags() & Qt::ItemIsEnabled) << "the PC's own shop";
      EXPECT_EQ(shops->item(0)->checkState(), Qt::Unchecked);
      EXPECT_EQ(shops->item(1)->checkState(), Qt::Checked);
      // The same edits are made in both runs, so Cancel has real changes to discard.
      d.CBoxPASV->setChecked(true);
      d.SBoxRetry->setValue(5);
      shops->item(2)->setCheckState(Qt::Checked);
      // The button is clicked in both runs; the returned result is what separates OK from Cancel.
      d.ButtonOK->Click();
      return ok ? mrOk : mrCancel;
    }));
  };
  // Cancel goes first, while the file still holds its starting values. The second run then checks
  // again that passive mode opens unchecked.
  drive(false);
  page->ButtonCommunicateConfig->Click();
  TIniFile ini(EnvironmentFileName);
  EXPECT_FALSE(Environment->FTP.Passive);
  EXPECT_EQ(ini.ReadString(QStringLiteral("FTP"), QStringLiteral("Passive"), QString()), QStringLiteral("0"));
  EXPECT_FALSE(ini.ReadString(QStringLiteral("ExtraReceiveFolder"), QStringLiteral("Shop_1"), QString()).isEmpty());

  drive(true);
  page->ButtonCommunicateConfig->Click();
  // Zero pending answers shows that each click really opened a dialog.
  EXPECT_EQ(dialogs.Pending(), 0);
  // Opened after the save, so these checks do not rely on anything read through ini earlier.
  const TIniFile after(EnvironmentFileName);
  EXPECT_TRUE(Environment->FTP.Passive);
  EXPECT_TRUE(after.ReadBool(QStringLiteral("FTP"), QStringLiteral("Passive"), false));
  EXPECT_EQ(after.ReadInteger(QStringLiteral("FTP"), QStringLiteral("Retries"), 0), 5);
  // The test never edits the password, so saving the other FTP values must leave it intact.
  EXPECT_EQ(after.ReadString(QStringLiteral("FTP"), QStringLiteral("Password"), QString()), QStringLiteral("secret"));
  TStringList keys;
  after.ReadSection(QStringLiteral("ExtraReceiveFolder"), keys);
  // Shop_1 has gone, Shop_2 stays and the newly ticked Shop_3 is added, with the shop's name as
  // its value.
  EXPECT_EQ(keys.ToQStringList(), (QStringList{QStringLiteral("Shop_2"), QStringLiteral("Shop_3")}));
  EXPECT_EQ(after.ReadString(QStringLiteral("ExtraReceiveFolder"), QStringLiteral("Shop_3"), QString()),
            QStringLiteral("北口店"));
}
