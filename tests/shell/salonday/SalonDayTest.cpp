// A salon's day, through the real main window and its pages on a small generated salon, the
// clock fixed at 15:00: a customer who came last time to a nominated stylist is booked for
// another stylist without 指名, checked in from the book and settled at the counter (the
// salon enters its prices with tax included); every 税抜 figure of the day's pages is the
// slips' sales without the tax in them; the month's shop and staff targets are entered; the
// shop daily total with its target, the staff ranking, スタッフ別 and 個人実績表 are opened;
// then a slip is settled on this PC and one on another PC (the slip tables and the shared
// counter of Locks.ini) and every page shown again follows them; a basic pay is set on the
// salary assignment, the month's salary made, and made again after a later slip. Every figure
// read on a page is checked against a statement on the same data file, written from the
// rules of the figure (the tax rules: a total entered with tax included is
// Round(total / (1 + rate)) without it, halves to even; a technique sum the sum / (1 + rate)).

#include "shell/layout/SalonStart.h"
#include "support/TestSupport.h"

#include "backoffice/ranking/VesmarRankingFm.h"
#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "frontdesk/today/VesmarTodayFm.h"
#include "goods/register/FormSlipListForPosReg.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Formats.h"
#include "salary/editors/QaSalarySlipEditorFm.h"
#include "salary/ledger/VesmarStaffSalaryListFm.h"
#include "salary/model/QaSalaryClasses.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/pages/VesmarSalaryProjectFm.h"
#include "salary/system/VesmarSalarySystemFm.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDataListFm.h"
#include "scores/targets/VesmarTargetEditor.h"
#include "scores/team/VesmarGVXDailyReportFm.h"
#include "shell/original/FormOriginalMenu.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm2.h"
#include "shopreports/carnow/VesmarTargetEditorForCarnowFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffDailyFm.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/SlipEditorLines.h"
#include "slips/settle/PayDlg.h"
#include "slips/settle/SlipChecker.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

const TDateTime SalonDayNow = EncodeDateTime(2026, 12, 18, 15, 0, 0, 0);

// Every question is answered as the counter staff answer it going on (Yes, else OK); a form
// with a driver (by class) is driven once, any other closed with Cancel and noted.
class TSalonDayDialogs : public TDialogService {
 public:
  TSalonDayDialogs() { FPrevious = SetDialogService(this); }
  ~TSalonDayDialogs() override { SetDialogService(FPrevious); }
  int MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons, const QString&) override {
    Messages << text;
    return buttons & mbYes ? mrYes : mrOk;
  }
  bool InputQuery(const QString&, const QString&, QString&, bool) override { return false; }
  int ExecForm(QDialog& form, const QString& formName) override {
    auto it = Drive.find(formName);
    if (it == Drive.end()) {
      Undriven << formName;
      return mrCancel;
    }
    const std::function<int(QDialog&)> drive = it->second;
    Drive.erase(it);
    return drive(form);
  }
  std::map<QString, std::function<int(QDialog&)>> Drive;
  QStringList Messages;
  QStringList Undriven;

 private:
  TDialogService* FPrevious = nullptr;
};

QString Yen(const QVariant& amount) { return FormatFloat(QStringLiteral(",0"), std::round(amount.toDouble())); }

class SalonDay : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = std::make_unique<TempFolder>();
    const QString folder = Root->Path() + QStringLiteral("/salon");
    TGenDataOptions o = SalonStartOptions();
    o.Now = SalonDayNow;
    PrepareSalon(folder, o);
    Clock = std::make_unique<FixedClock>(SalonDayNow);
    Main = StartSalonMainWindow(folder);
    Main->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    StopSalonMainWindow(Main);
    Clock.reset();
    Root.reset();
  }
  TDbSession& Db() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const { return Db().SelectValue(sql, params); }
  static int Today() { return static_cast<int>(std::floor(SalonDayNow)); }
  static int MonthStart() { return static_cast<int>(EncodeDate(2026, 12, 1)); }
  static int MonthEnd() { return static_cast<int>(EncodeDate(2026, 12, 31)); }

  // A slip's sales without tax: a total entered with tax included (tax type 2) is
  // Round(total / (1 + rate)) without it, halves to even; any other slip holds its sales
  // without tax.
  static double NetOf(const std::vector<QVariant>& row) {  // TaxType, TaxRate, TotalSalesWithTax, TotalSalesWithoutTax
    return row[0].toInt() == 2 ? std::nearbyint(row[2].toDouble() / (1 + row[1].toDouble())) : row[3].toDouble();
  }
  double NetSales(int from, int to) const {
    double sum = 0;
    for (const auto& row : Db().SelectRows(QStringLiteral("SELECT TaxType, TaxRate, TotalSalesWithTax, TotalSalesWithoutTax "
                                                          "FROM Slip_R WHERE ShopID = ? AND \"Date\" BETWEEN ? AND ?"),
                                           {CurrentShop->ID(), from, to}))
      sum += NetOf(row);
    return sum;
  }
  double NetOfSlip(int slipID) const {
    const auto rows = Db().SelectRows(QStringLiteral("SELECT TaxType, TaxRate, TotalSalesWithTax, TotalSalesWithoutTax "
                                                     "FROM Slip_R WHERE ShopID = ? AND SlipID = ?"),
                                      {CurrentShop->ID(), slipID});
    return rows.size() == 1 ? NetOf(rows.front()) : -1;
  }
  // The technique sales without tax: on a slip entered with tax included / (1 + rate).
  double NetTech(int from, int to) const {
    double sum = 0;
    for (const auto& row : Db().SelectRows(QStringLiteral("SELECT TaxType, TaxRate, TechSalesWithoutTax FROM Slip_R "
                                                          "WHERE ShopID = ? AND \"Date\" BETWEEN ? AND ?"),
                                           {CurrentShop->ID(), from, to}))
      sum += row[0].toInt() == 2 ? row[2].toDouble() / (1 + row[1].toDouble()) : row[2].toDouble();
    return sum;
  }
  double Sum(const char* column, int from, int to) const {
    return Value(QStringLiteral("SELECT TOTAL(%1) FROM Slip_R WHERE ShopID = ? AND \"Date\" BETWEEN ? AND ?")
                     .arg(QLatin1String(column)),
                 {CurrentShop->ID(), from, to})
        .toDouble();
  }
  int Slips(int from, int to) const {
    return Value(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE ShopID = ? AND \"Date\" BETWEEN ? AND ?"),
                 {CurrentShop->ID(), from, to})
        .toInt();
  }
  // A staff member's technique shares of the month: the menus' sales without tax, shared out.
  double Shares(const TStaff* staff) const {
    return Value(QStringLiteral("SELECT TOTAL(StaffSales) FROM Slip_MS WHERE ItemType = 0 AND StaffID = ? AND "
                                "\"Date\" BETWEEN ? AND ?"),
                 {staff->ID(), MonthStart(), Today()})
        .toDouble();
  }
  // A staff member's technique sales of the score month (the visit rows, claims included), as
  // the slips hold them: the salary converts none while its setting to count sales without tax
  // is off, as it is on the demo.
  double TechOf(const TStaff* staff, int from, int to) const {
    return Value(QStringLiteral("SELECT TOTAL(TechSalesWithoutTax) FROM Slip_V WHERE StaffID = ? AND \"Date\" BETWEEN ? AND ?"),
                 {staff->ID(), from, to})
        .toDouble();
  }

  // A walk-in customer's cut with the staff member, settled through the slip module of this
  // PC as the counter settles it; gives the slip's number.
  int SettleWalkIn(TStaff* staff, TVesmarMenuItem* menu, int hour) const {
    auto slip = TVesmarSlip::New();
    slip->Shop = CurrentShop;
    slip->AssignCustomer(ShopCustomer);
    slip->SetDate(Today());
    slip->InTime = Today() + hour / 24.0;
    slip->OutTime = Today() + (hour + 1) / 24.0;
    for (TVesmarSlipVisitType* vt : *slip->VisitTypes())
      if (vt->ID() == 1) {
        vt->SetEnabled(true);
        vt->CustomerType = CustomerTypeList->FindByID(2);
        vt->SetStaff(staff);
      }
    slip->SlipStaff = staff;
    TVesmarSlipItem* line = slip->Techs()->GetItem(slip->Techs()->AddMenu(menu));
    if (!line->Staffs.empty()) line->Staffs[0] = staff;
    slip->SetStatus(3);
    slip->SetPayMethod(0);
    slip->SetCashSales(slip->GetSales(3));
    slip->ReceivedMoney = slip->GetSales(3);
    return GetDModuleSlip()->SaveSlip(slip.get(), false);
  }
  // Another PC settles the same: its rows arrive in the slip tables (a copy of the slip's
  // rows under the next number) and it raises the [Done] counter of the shared Locks.ini.
  int SettleOnAnotherPc(int slipID) const {
    const int id = Value(QStringLiteral("SELECT MAX(SlipID) + 1 FROM Slip WHERE ShopID = ?"), {CurrentShop->ID()}).toInt();
    for (const char* table : {"Slip", "Slip_R", "Slip_V", "Slip_T", "Slip_I", "Slip_MS", "Slip_Ap", "Slip_W"}) {
      const QString t = QString::fromLatin1(table);
      Db().ExecNative(QStringLiteral("CREATE TEMP TABLE other_pc AS SELECT * FROM \"%1\" WHERE ShopID = ? AND SlipID = ?").arg(t),
                      {CurrentShop->ID(), slipID});
      Db().ExecNative(QStringLiteral("UPDATE other_pc SET SlipID = ?"), {id});
      Db().ExecNative(QStringLiteral("INSERT INTO \"%1\" SELECT * FROM other_pc").arg(t));
      Db().ExecNative(QStringLiteral("DROP TABLE other_pc"));
    }
    SharedLockFile->IncDoneSerial();
    return id;
  }

  std::unique_ptr<TempFolder> Root;
  std::unique_ptr<FixedClock> Clock;
  TSalonDayDialogs Dialogs;
  TFormVesmarMain* Main = nullptr;
};

TEST_F(SalonDay, OneCustomersDayAndTheMonthsPages) {
  ASSERT_NE(CurrentShop, nullptr);
  TVisitType* hair = VisitTypeList->FindByID(1);
  TVisitType* nails = VisitTypeList->FindByID(2);
  ASSERT_TRUE(hair && nails);

  // ---- the customer: her latest hair visit was nominated to its stylist ----------------------
  const auto regulars = Db().SelectRows(
      QStringLiteral(
          "SELECT V.CustomerID, V.StaffID FROM Slip_V V WHERE V.CustomerShopID = ? AND V.CustomerID > 0 AND "
          "V.VisitTypeID = 1 AND COALESCE(V.IsClaim, 0) = 0 AND V.NamedStaffID = V.StaffID AND V.\"Date\" = (SELECT "
          "MAX(W.\"Date\") FROM Slip_V W WHERE W.CustomerShopID = V.CustomerShopID AND W.CustomerID = V.CustomerID AND "
          "W.VisitTypeID = 1 AND COALESCE(W.IsClaim, 0) = 0 AND W.\"Date\" < ?) AND (SELECT COUNT(*) FROM Slip_V X "
          "WHERE X.CustomerShopID = V.CustomerShopID AND X.CustomerID = V.CustomerID AND X.\"Date\" = V.\"Date\") = 1 "
          "AND NOT EXISTS (SELECT 1 FROM Slip S WHERE S.CustomerShopID = V.CustomerShopID AND S.CustomerID = "
          "V.CustomerID AND S.\"Date\" = ?) AND NOT EXISTS (SELECT 1 FROM \"_Slip\" S WHERE S.CustomerID = "
          "V.CustomerID) AND NOT EXISTS (SELECT 1 FROM Reserved R WHERE R.CustomerID = V.CustomerID AND R.\"Date\" = "
          "?) ORDER BY V.CustomerID LIMIT 1"),
      {CurrentShop->ID(), Today(), Today(), Today()});
  ASSERT_EQ(regulars.size(), 1U) << "the salon has a customer whose last hair visit was nominated";
  const int customerID = regulars.front()[0].toInt();
  TStaff* previous = AllStaffList->FindByID(regulars.front()[1].toInt());
  ASSERT_NE(previous, nullptr);
  TStaff* booked = nullptr;
  TStaff* nailist = nullptr;
  for (TStaff* s : *CurrentShop->StaffList()) {
    if (!booked && s != previous && s->HasVisitType(hair)) booked = s;
    if (!nailist && s->HasVisitType(nails)) nailist = s;
  }
  ASSERT_TRUE(booked && nailist);

  // ---- booked for another stylist without 指名, on the book ------------------------------------
  Main->ShowReserveBook(GetFormFront());
  TFormReserve* book = GetFormReserve();
  ASSERT_EQ(ActivePage(), book);
  book->SetShownDate(Today());
  TStringGrid* grid = book->GridReserve;
  int col = -1;
  for (int c = 1; c < grid->ColCount() && col < 0; ++c)
    if (grid->Cells(c, 0) == booked->GetFullName()) col = c;
  ASSERT_GT(col, 0) << "a column of " << booked->GetFullName().toStdString();
  // An hour free in that column after now.
  int row = -1;
  for (int r = book->RowOfTime(EncodeTime(16, 0, 0, 0)); r > 1 && r + 6 < grid->RowCount() && row < 0; ++r) {
    bool free = true;
    for (int k = 0; k < 6; ++k) free = free && !grid->Objects(col, r + k);
    if (free) row = r;
  }
  ASSERT_GT(row, 1);
  grid->SetCol(col);
  grid->SetRow(row);
  ASSERT_EQ(book->GetSelectedStaff(), booked);
  Dialogs.Drive[QStringLiteral("TReserveDlg")] = [&](QDialog& form) {
    auto& dlg = static_cast<TReserveDlg&>(form);
    dlg.RadioRegistered->click();
    dlg.EditCustomerID->setText(QString::number(customerID));
    QTest::keyClick(dlg.EditCustomerID, Qt::Key_Return);
    dlg.SpinTotalMinutes->setValue(60);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  };
  book->ButtonAddClick();
  ASSERT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Reserved R JOIN Resev_V V ON V.ShopID = R.ShopID AND "
                                 "V.ReservedID = R.ReservedID WHERE R.CustomerID = ? AND R.\"Date\" = ? AND V.StaffID = ? "
                                 "AND V.NamedStaffID IS NULL"),
                  {customerID, Today(), booked->ID()})
                .toInt(),
            1)
      << Dialogs.Messages.join(u'\n').toStdString();

  // ---- checked in from the book ------------------------------------------------------------
  grid->SetCol(col);
  grid->SetRow(row);
  ASSERT_NE(book->SelectedReserve(), nullptr);
  ASSERT_EQ(book->SelectedReserve()->Customer()->ID(), customerID);
  Dialogs.Drive[QStringLiteral("TReserveDlg")] = [](QDialog& form) {
    auto& dlg = static_cast<TReserveDlg&>(form);
    dlg.ButtonVisit->Click();
    return dlg.ModalResult();
  };
  book->ButtonEditClick();
  const auto inShop = Db().SelectRows(QStringLiteral("SELECT V.StaffID, V.NamedStaffID FROM \"_Slip_V\" V JOIN \"_Slip\" S "
                                                     "ON S.ShopID = V.ShopID AND S.SlipID = V.SlipID WHERE S.CustomerID = ? "
                                                     "AND V.VisitTypeID = 1"),
                                      {customerID});
  ASSERT_EQ(inShop.size(), 1U);
  EXPECT_EQ(inShop.front()[0].toInt(), booked->ID()) << "the booked stylist, not " << previous->GetFullName().toStdString();
  EXPECT_TRUE(inShop.front()[1].isNull()) << "booked without 指名";

  // ---- settled at the counter ----------------------------------------------------------------
  Main->ShowFrontPage();
  TFormFront* front = GetFormFront();
  int frontRow = -1;
  for (int r = 1; r < front->GridInShop->RowCount() && frontRow < 0; ++r) {
    const TVesmarSlip* slip = TFormFront::RowSlip(front->GridInShop, r);
    if (slip && slip->Customer() && slip->Customer()->ID() == customerID) frontRow = r;
  }
  ASSERT_GT(frontRow, 0) << "she is in the shop";
  TVesmarSlip* waiting = TFormFront::RowSlip(front->GridInShop, frontRow);
  EXPECT_EQ(waiting->VisitTypes()->FindByID(1)->Staff, booked);
  EXPECT_EQ(waiting->VisitTypes()->FindByID(1)->NamedStaff, nullptr);
  TVesmarMenuItem* cut = nullptr;
  for (TVesmarMenuItem* menu : *AllTechMenuList)
    if (!cut && menu->Category() && menu->Category()->VisitType == hair && menu->PrepaidItemType == 0) cut = menu;
  ASSERT_NE(cut, nullptr);
  Dialogs.Drive[QStringLiteral("TSlipEditor")] = [&](QDialog& form) {
    auto& ed = static_cast<TSlipEditor&>(form);
    ed.show();
    ed.Lines()->AddMenus(0, {cut});
    ed.Lines()->RefreshLines();
    QTest::mouseClick(ed.findChild<TXvButton*>(QStringLiteral("ButtonOK")), Qt::LeftButton);
    ed.hide();
    return ed.ModalResult() == mrNone ? int(mrCancel) : ed.ModalResult();
  };
  Dialogs.Drive[QStringLiteral("TSlipCheckerDlg")] = [](QDialog& form) {
    static_cast<TSlipCheckerDlg&>(form).ButtonOK->click();
    return form.result();
  };
  Dialogs.Drive[QStringLiteral("TPayDlg")] = [](QDialog&) {
    TPayDlg* dlg = PayDlg();
    dlg->EditReceived->selectAll();
    QTest::keyClicks(dlg->EditReceived, QStringLiteral("50000"));
    dlg->ButtonOK->click();
    for (int tick = 0; tick < 10 && dlg->result() != QDialog::Accepted; ++tick) dlg->TimerCountDownTimer();
    return dlg->result();
  };
  front->SetActiveGrid(front->GridInShop);
  front->GridInShop->SetRow(frontRow);
  front->ButtonEditClick();
  const auto settled = Db().SelectRows(QStringLiteral("SELECT S.ShopID, S.SlipID, V.StaffID, V.NamedStaffID FROM Slip S "
                                                      "JOIN Slip_V V ON V.ShopID = S.ShopID AND V.SlipID = S.SlipID WHERE "
                                                      "S.CustomerShopID = ? AND S.CustomerID = ? AND S.\"Date\" = ? AND "
                                                      "V.VisitTypeID = 1"),
                                       {CurrentShop->ID(), customerID, Today()});
  ASSERT_EQ(settled.size(), 1U) << "settled; not driven: " << Dialogs.Undriven.join(u' ').toStdString() << "; "
                                << Dialogs.Messages.join(u'\n').toStdString();
  EXPECT_EQ(settled.front()[2].toInt(), booked->ID());
  EXPECT_TRUE(settled.front()[3].isNull());
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM \"_Slip\" WHERE CustomerID = ?"), {customerID}).toInt(), 0);
  // Her last visit is today's, on the customer row.
  EXPECT_EQ(Value(QStringLiteral("SELECT LastDate FROM Customer WHERE ShopID = ? AND CustomerID = ?"),
                  {CurrentShop->ID(), customerID})
                .toInt(),
            Today());
  const int herSlip = settled.front()[1].toInt();

  // ---- 税抜 on the day's pages: each slip without the tax it was entered with -----------------
  ASSERT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip_R WHERE ShopID = ? AND SlipID = ?"), {CurrentShop->ID(), herSlip})
                .toInt(),
            2)
      << "entered with tax included";
  const auto money = [](double yen) { return Format(QStringLiteral("%m"), {Currency(yen)}); };
  const auto whole = [](double yen) { return FormatCurr(QStringLiteral(",0"), Currency(yen)); };
  // The reception's 小計(税抜).
  front->RefreshDone();
  EXPECT_EQ(front->LabelSubTotal->text(), money(NetSales(Today(), Today())) + u' ');
  // 今日のお店: 税抜売上 of the totals, and on a PC with the register 売上(税抜).
  TFormVesmarToday* todayPage = GetFormVesmarToday();
  ShowPage(todayPage, nullptr);
  ASSERT_EQ(todayPage->GridTotal->Cells(0, 2), QStringLiteral("税抜売上"));
  ASSERT_EQ(todayPage->GridTotal->Cells(3, 0), QStringLiteral("合計"));
  EXPECT_EQ(todayPage->GridTotal->Cells(3, 2), whole(NetSales(Today(), Today())));
  Environment->ApplicationKinds.Include(akGoodsStore);
  ShowPage(todayPage, nullptr);
  EXPECT_EQ(todayPage->LabelSalesWithoutTax->text(), money(NetSales(Today(), Today())));
  EXPECT_EQ(todayPage->LabelAverage->text(), money(NetSales(Today(), Today()) / Slips(Today(), Today())));
  Environment->ApplicationKinds.Exclude(akGoodsStore);
  // The register's slip list: 小計 of her slip, 売上(税抜) of the day.
  TFormSlipListForPosReg* registerList = GetFormSlipListForPosReg();
  registerList->SetDate(Today());
  ShowPage(registerList, nullptr);
  int herRow = -1;
  for (int r = 1; r < registerList->GridSlip->RowCount(); ++r)
    if (registerList->GridSlip->Cells(1, r) == QString::number(herSlip)) herRow = r;
  ASSERT_GT(herRow, 0);
  EXPECT_EQ(registerList->GridSlip->Cells(4, herRow), whole(NetOfSlip(herSlip)));
  EXPECT_EQ(registerList->LabelTotalSalesWithoutTax->text(), money(NetSales(Today(), Today())) + u' ');
  // The team daily report (日報) from the counter's 詳細: 小計（税抜） from today to the month's end,
  // beside the tax and the total with tax the slips hold.
  TFormDailyReportForGVX* report = GetFormDailyReportForGVX();
  report->SetStartDate(Today());
  ShowPage(report, nullptr);
  ASSERT_EQ(report->GridGeneral->Cells(0, 1), QStringLiteral("小計（税抜）"));
  EXPECT_EQ(report->GridGeneral->Cells(1, 1), money(NetSales(Today(), MonthEnd())));
  EXPECT_EQ(report->GridGeneral->Cells(3, 1), money(Sum("Tax", Today(), MonthEnd())));
  EXPECT_EQ(report->GridGeneral->Cells(5, 1), money(Sum("TotalSalesWithTax", Today(), MonthEnd())));
  EXPECT_EQ(report->GridGeneral->Cells(3, 0), money(NetTech(Today(), MonthEnd())));

  // ---- the month's shop target, on 店舗日集計's "目標入力" ---------------------------------------
  TFormOriginalMenu* reports = GetFormOriginalMenu();
  ShowPage(reports, nullptr);
  auto openReport = [&](int panel, const char* caption) {
    for (TXvButton* button : reports->PanelButtons(panel))
      if (button->Caption() == QString::fromUtf8(caption)) {
        button->Click();
        return;
      }
    ADD_FAILURE() << "no button " << caption;
  };
  openReport(2, "店舗日集計");
  TFormAnalyzeForCarnow* daily = GetFormAnalyzeForCarnow();
  ASSERT_EQ(ActivePage(), daily);
  ASSERT_EQ(daily->Shop, CurrentShop);
  ASSERT_EQ(std::floor(daily->Day), Today());
  Dialogs.Drive[QStringLiteral("TTargetEditorForCarnow")] = [](QDialog& form) {
    auto& dlg = static_cast<TTargetEditorForCarnow&>(form);
    dlg.VBoxTechSalesWithoutTax->SetValue(Currency(3000000));
    dlg.VBoxItemSalesWithoutTax->SetValue(Currency(200000));
    dlg.VBoxCustomerCount->SetValue(400);
    dlg.VBoxOpenDays->SetValue(25);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  };
  daily->ButtonTargetClick();
  auto score = TVesmarScore::NewForOwner(sotShop);
  score->InitItems();
  const TVesmarGeneralItem* techItem = score->Items()->FindByCaption(QStringLiteral("技術売上"));
  ASSERT_NE(techItem, nullptr);
  // The stored target, without tax, as the month's target statement reads it.
  const QString targetSql = QStringLiteral(
      "SELECT ROUND(CASE WHEN TaxType = 2 THEN Value_Currency / (1 + TaxRate) ELSE Value_Currency END) FROM Target "
      "WHERE Year = 2026 AND Month = 12 AND OwnerType = ? AND OwnerID = ? AND ItemID = ?");
  const QVariant shopTarget = Value(targetSql, {int(sotShop), CurrentShop->ID(), techItem->ID()});
  ASSERT_FALSE(shopTarget.isNull()) << "the shop target is stored";
  // 目標と予想: the month's technique target, and the month's and the day's technique sales.
  EXPECT_EQ(daily->GridTarget->Cells(0, 2), QStringLiteral("技術売上"));
  EXPECT_EQ(daily->GridTarget->Cells(1, 2), Yen(shopTarget));
  // The technique sales without tax of the month and of the day.
  EXPECT_EQ(daily->GridTarget->Cells(2, 2), Yen(NetTech(MonthStart(), Today())));
  EXPECT_EQ(daily->GridSales->Cells(0, 1), QStringLiteral("技術売上"));
  EXPECT_EQ(daily->GridSales->Cells(1, 1), Yen(NetTech(Today(), Today())));

  // ---- the booked stylist's target, on 目標入力 -------------------------------------------------
  TFormMonthlyDataList* targets = GetFormMonthlyDataList();
  ShowPage(targets, nullptr);
  int targetRow = -1, targetCol = -1;
  for (int r = 1; r < targets->GridTotal->RowCount(); ++r)
    if (targets->RowKey(r) == 202612) targetRow = r;
  for (int c = 1; c < targets->GridTotal->ColCount(); ++c)
    if (targets->ColumnStaff(c) == booked) targetCol = c;
  ASSERT_TRUE(targetRow > 0 && targetCol > 0);
  targets->GridTotal->SetCol(targetCol);
  targets->GridTotal->SetRow(targetRow);
  Dialogs.Drive[QStringLiteral("TTargetEditor")] = [](QDialog& form) {
    auto& ed = static_cast<TTargetEditor&>(form);
    ed.show();
    QCoreApplication::processEvents();
    for (int r = 1; r < ed.GridTarget->RowCount(); ++r)
      if (ed.GridTarget->Cells(1, r) == QStringLiteral("技術売上")) {
        ed.GridTarget->SetCol(2);
        ed.GridTarget->SetRow(r);
        if (ed.GridTarget->EditorMode()) ed.GridTarget->InplaceEditor()->SetEditText(QStringLiteral("800000"));
      }
    ed.ButtonOK->Click();
    ed.hide();
    return ed.ModalResult();
  };
  targets->ButtonTargetClick();
  auto staffScore = TVesmarScore::NewForOwner(sotStaff);
  staffScore->InitItems();
  const TVesmarGeneralItem* staffTech = staffScore->Items()->FindByCaption(QStringLiteral("技術売上"));
  ASSERT_NE(staffTech, nullptr);
  EXPECT_EQ(Value(QStringLiteral("SELECT Value_Currency FROM Target WHERE Year = 2026 AND Month = 12 AND OwnerType = ? "
                                 "AND OwnerID = ? AND ItemID = ?"),
                  {int(sotStaff), booked->ID(), staffTech->ID()})
                .toDouble(),
            800000.0)
      << "the stylist's target is stored as typed";

  // ---- the staff ranking of the shop reports: the nail staff's share of the month -----------
  ShowPage(reports, nullptr);
  openReport(25, "ランキング");
  TFormRankingStaff* ranking = GetFormRankingStaffForReports();
  ASSERT_EQ(ActivePage(), ranking);
  ranking->SetTerm(MonthStart(), Today());
  ranking->SetTaxType(1);  // 税別表示
  auto columnOf = [](const TStringGrid* g, const QString& caption) {
    for (int c = 0; c < g->ColCount(); ++c)
      if (g->Cells(c, 0) == caption) return c;
    return -1;
  };
  const int nameCol = columnOf(ranking->GridRanking, QStringLiteral("担当者名"));
  const int techCol = columnOf(ranking->GridRanking, QStringLiteral("技術売上"));
  ASSERT_TRUE(nameCol >= 0 && techCol >= 0);
  QString nailSales;
  for (int r = 1; r < ranking->GridRanking->RowCount(); ++r)
    if (ranking->GridRanking->Cells(nameCol, r) == nailist->GetFullName()) nailSales = ranking->GridRanking->Cells(techCol, r);
  // 技術売上 of the ranking is the staff member's shares of the menus' sales, which are without
  // tax: shown without tax (税別表示), their sum.
  EXPECT_EQ(nailSales, Yen(Shares(nailist))) << nailist->GetFullName().toStdString() << " is ranked with her shares";
  EXPECT_NE(QString(nailSales).remove(u',').toLongLong(), 0) << "the nail staff sold this month";

  // ---- スタッフ別: the staff of the chosen shop only ---------------------------------------------
  ShowPage(reports, nullptr);
  openReport(2, "スタッフ別");
  TFormAnalyzeForCarnow2* byStaff = GetFormAnalyzeForCarnow2();
  ASSERT_EQ(ActivePage(), byStaff);
  ASSERT_EQ(byStaff->Shop, CurrentShop);
  QStringList listed;
  for (int r = 1; r < byStaff->Grid1->RowCount(); ++r) listed << byStaff->Grid1->Cells(0, r);
  QStringList ofTheShop;
  for (const auto& r : Db().SelectRows(QStringLiteral("SELECT StaffID FROM Staff WHERE ShopID = ? ORDER BY StaffID"),
                                       {CurrentShop->ID()}))
    if (TStaff* s = AllStaffList->FindByID(r[0].toInt())) ofTheShop << s->GetFullName();
  for (const QString& name : listed) {
    if (!name.isEmpty() && !name.contains(QStringLiteral("合計"))) {
      EXPECT_TRUE(ofTheShop.contains(name)) << name.toStdString() << " is not of " << CurrentShop->GetCaption().toStdString();
    }
  }
  EXPECT_TRUE(listed.contains(booked->GetFullName()));

  // ---- 個人実績表 of the booked stylist ------------------------------------------------------------
  ShowPage(reports, nullptr);
  openReport(18, "個人実績表");
  TFormStaffDaily_Melrin* personal = GetFormStaffDaily_Melrin();
  ASSERT_EQ(ActivePage(), personal);
  personal->SetStaff(booked);
  personal->SetTerm(MonthStart(), Today());
  EXPECT_EQ(personal->Staff(), booked);
  // A row per day of the month so far, between the subtotals, and the total row last.
  QStringList days;
  for (int r = 1; r < personal->GridData->RowCount(); ++r)
    if (personal->GridData->Cells(0, r) != QStringLiteral("小計")) days << personal->GridData->Cells(0, r);
  QStringList monthSoFar{QStringLiteral("12月01")};
  for (int d = 2; d <= 18; ++d) monthSoFar << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
  monthSoFar << QStringLiteral("合計");
  EXPECT_EQ(days, monthSoFar);

  // ---- later slips: every page shown again follows them --------------------------------------
  // What each page shows, and its statement; the figures after a later slip of this PC and one
  // of another PC (which only the slip tables and the shared counter tell).
  ASSERT_EQ(personal->GridTotal->Cells(0, 0), QStringLiteral("主担客数"));
  ASSERT_GE(columnOf(byStaff->Grid1, QStringLiteral("総客数")), 0);
  struct TFollowed {
    const char* Page;
    TFormCustomChild* Shown;
    std::function<QString()> Read;
    std::function<QString()> Statement;
  };
  const std::vector<TFollowed> followed = {
      {"店舗日集計 本日の技術売上", daily, [&] { return daily->GridSales->Cells(1, 1); },
       [&] { return Yen(NetTech(Today(), Today())); }},
      {"店舗日集計 当月の技術売上", daily, [&] { return daily->GridTarget->Cells(2, 2); },
       [&] { return Yen(NetTech(MonthStart(), Today())); }},
      {"日報 総客数", report, [&] { return report->GridGeneral->Cells(1, 0); },
       [&] { return QStringLiteral("%1人").arg(Slips(Today(), MonthEnd())); }},
      {"日報 小計（税抜）", report, [&] { return report->GridGeneral->Cells(1, 1); },
       [&] { return money(NetSales(Today(), MonthEnd())); }},
      {"ランキング 技術売上", ranking,
       [&] {
         for (int r = 1; r < ranking->GridRanking->RowCount(); ++r)
           if (ranking->GridRanking->Cells(nameCol, r) == booked->GetFullName()) return ranking->GridRanking->Cells(techCol, r);
         return QString();
       },
       [&] { return Yen(Shares(booked)); }},
      {"スタッフ別 総客数", byStaff,
       [&] {
         const int total = columnOf(byStaff->Grid1, QStringLiteral("総客数"));
         for (int r = 1; r < byStaff->Grid1->RowCount(); ++r)
           if (byStaff->Grid1->Cells(0, r) == booked->GetFullName()) return byStaff->Grid1->Cells(total, r);
         return QString();
       },
       // The month's visits the stylist served as main staff, claims left out.
       [&] {
         return Value(QStringLiteral("SELECT COUNT(*) FROM Slip_V WHERE StaffID = ? AND ShopID = ? AND \"Date\" BETWEEN ? "
                                     "AND ? AND COALESCE(IsClaim, 0) = 0"),
                      {booked->ID(), CurrentShop->ID(), MonthStart(), MonthEnd()})
             .toString();
       }},
      {"個人実績表 主担客数", personal, [&] { return personal->GridTotal->Cells(1, 0); },
       // The slips with technique of the month so far with the stylist as the slip's staff,
       // claims left out.
       [&] {
         return Value(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE StaffID = ? AND \"Date\" BETWEEN ? AND ? AND "
                                     "TechCount <> 0 AND COALESCE(IsClaim, 0) = 0"),
                      {booked->ID(), MonthStart(), Today()})
             .toString();
       }},
      {"今日のお店 税抜売上", todayPage, [&] { return todayPage->GridTotal->Cells(3, 2); },
       [&] { return whole(NetSales(Today(), Today())); }},
      {"伝票一覧 売上(税抜)", registerList, [&] { return registerList->LabelTotalSalesWithoutTax->text(); },
       [&] { return money(NetSales(Today(), Today())) + u' '; }},
  };
  const int reportLoads = report->LoadCount();
  for (const TFollowed& f : followed) {
    ShowPage(f.Shown, reports);
    EXPECT_EQ(f.Read(), f.Statement()) << f.Page << " before the later slips";
  }
  EXPECT_EQ(report->LoadCount(), reportLoads) << "shown again with nothing changed: not read again";
  int laterSlip = 0;
  // A slip of this PC (its slip module), then one of another PC: each moves every figure.
  for (const char* who : {"a slip settled on this PC", "a slip settled on another PC"}) {
    SCOPED_TRACE(who);
    std::vector<QString> before;
    for (const TFollowed& f : followed) before.push_back(f.Statement());
    const int slipID = QByteArray(who).contains("this") ? SettleWalkIn(booked, cut, 16) : SettleOnAnotherPc(laterSlip);
    ASSERT_GT(slipID, 0);
    if (laterSlip == 0) laterSlip = slipID;
    for (size_t i = 0; i < followed.size(); ++i) {
      const TFollowed& f = followed[i];
      ASSERT_NE(f.Statement(), before[i]) << f.Page << ": the slip changes the figure";
      ShowPage(f.Shown, reports);
      EXPECT_EQ(f.Read(), f.Statement()) << f.Page << " shown again";
    }
  }

  // ---- salary: the stylist's basic pay on the assignment, the month recalculated -------------
  TFormSalarySystem* system = GetFormSalarySystem();
  ShowPage(system, nullptr);
  system->PageMain->setCurrentWidget(system->SheetStaffTemplate);
  int staffRow = -1;
  for (int r = 1; r < system->GridStaff->RowCount(); ++r)
    if (system->GridStaff->Cells(0, r) == QString::number(booked->ID())) staffRow = r;
  ASSERT_GT(staffRow, 0);
  system->GridStaff->SetCol(4);
  system->GridStaff->SetRow(staffRow);
  system->GridStaffSetEditText(4, staffRow, QStringLiteral("250,000"));
  system->StorePendingBaseSalary();
  EXPECT_EQ(Value(QStringLiteral("SELECT BaseSalary FROM Salary_StaffDef WHERE StaffID = ?"), {booked->ID()}).toDouble(),
            250000.0);

  // The month's salary: the demo's salary system pays 基本給 (typed on the assignment) and
  // 技術歩合 = 技術売上 x 0.1 of the score month (the month before the pay month), 総支給額 their
  // sum; 所得税 = 総支給額 x 0.05, a deduction in whole yen (truncated); 差引支給額 = 総支給額 - 控除計.
  TFormSalaryProject* project = GetFormSalaryProject();
  const auto selectBooked = [&] {
    for (int r = 1; r < project->GridSalary->RowCount(); ++r)
      if (project->GridSalary->Cells(0, r) == QString::number(booked->ID())) {
        project->GridSalary->SetRow(r);
        project->UpdateRecreateMenu(project->GridSalary);
        return true;
      }
    return false;
  };
  const auto amount = [&](const char* caption) {
    const TQaSalarySlip* slip = project->Project->Slips()->FindByID(QString::number(booked->ID()));
    const TQaSalaryRow* row = slip ? slip->Rows()->FindByCaption(QString::fromUtf8(caption)) : nullptr;
    return row ? row->Value : Currency(-1);
  };
  const auto expectSlip = [&](int scoreFrom, int scoreTo) {
    const Currency commission(TechOf(booked, scoreFrom, scoreTo) * 0.1);
    EXPECT_EQ(amount("基本給"), Currency(250000)) << "the basic pay of the assignment is on the slip";
    EXPECT_EQ(amount("技術歩合"), commission) << "10 % of the score month's technique sales";
    EXPECT_EQ(amount("総支給額"), Currency(250000) + commission);
    EXPECT_EQ(amount("所得税"), Currency(std::trunc(((Currency(250000) + commission) * 0.05).ToDouble())));
    return Currency(250000) + commission;
  };
  ShowPage(project, nullptr);
  project->OpenMonth(2026, 12);
  EXPECT_EQ(project->Project->ScoreStartDate, EncodeDate(2026, 11, 1));
  EXPECT_EQ(std::floor(project->Project->ScoreEndDate), EncodeDate(2026, 11, 30));
  project->ButtonReloadScoreClick();
  ASSERT_TRUE(selectBooked());
  Dialogs.Drive[QStringLiteral("TQaSalarySlipEditor")] = [](QDialog&) { return int(mrOk); };
  project->popReCreateClick(project->popReCreate);
  const Currency gross = expectSlip(static_cast<int>(EncodeDate(2026, 11, 1)), static_cast<int>(EncodeDate(2026, 11, 30)));

  // ---- the salary slip list: gross, deductions and net of the slip --------------------------
  TFormStaffSalaryList* slips = GetFormStaffSalaryList();
  ShowPage(slips, nullptr);
  slips->SetMonth(2026, 12);
  const TStringGrid* g = slips->GridData;
  int listRow = -1;
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->Cells(0, r) == QString::number(booked->ID())) listRow = r;
  ASSERT_GT(listRow, 0);
  EXPECT_EQ(g->Cells(3, 0), QStringLiteral("総支給額"));
  EXPECT_EQ(g->Cells(5, 0), QStringLiteral("控除計"));
  EXPECT_EQ(g->Cells(6, 0), QStringLiteral("差引支給額"));
  const Currency deductions(std::trunc((gross * 0.05).ToDouble()));
  EXPECT_EQ(g->Cells(3, listRow), FormatCurr(QStringLiteral(",0"), gross));
  EXPECT_EQ(g->Cells(5, listRow), FormatCurr(QStringLiteral(",0"), deductions));
  EXPECT_EQ(g->Cells(6, listRow), FormatCurr(QStringLiteral(",0"), gross - deductions));

  // ---- the salary of the month whose scores hold today, made again after a later slip --------
  ShowPage(project, nullptr);
  project->OpenMonth(2027, 1);
  EXPECT_EQ(project->Project->ScoreStartDate, EncodeDate(2026, 12, 1));
  EXPECT_EQ(std::floor(project->Project->ScoreEndDate), EncodeDate(2026, 12, 31));
  ASSERT_FALSE(project->Project->ScoreFixed);
  ASSERT_TRUE(selectBooked());
  Dialogs.Drive[QStringLiteral("TQaSalarySlipEditor")] = [](QDialog&) { return int(mrOk); };
  project->popReCreateClick(project->popReCreate);
  expectSlip(MonthStart(), MonthEnd());
  const Currency first = amount("技術歩合");
  // A customer of the stylist settled after the scores were collected.
  ASSERT_GT(SettleWalkIn(booked, cut, 17), 0);
  ASSERT_NE(Currency(TechOf(booked, MonthStart(), MonthEnd()) * 0.1), first) << "the slip changes the commission";
  ShowPage(project, nullptr);
  ASSERT_TRUE(selectBooked());
  // 給与明細 and its 再計算 (asked, answered Yes), then OK.
  Dialogs.Drive[QStringLiteral("TQaSalarySlipEditor")] = [](QDialog& form) {
    static_cast<TQaSalarySlipEditor&>(form).ButtonCalcClick();
    return int(mrOk);
  };
  project->ButtonEditSalarySlipClick();
  expectSlip(MonthStart(), MonthEnd());
  EXPECT_TRUE(Dialogs.Undriven.isEmpty()) << Dialogs.Undriven.join(u' ').toStdString();
}

}  // namespace
}  // namespace vesmar::test
