// The goods register: barcodes, discounts, the default item and the settlement.
#include "PosRegFixture.h"

#include "slips/editor/VesmarOffInputDlg.h"
#include "slips/settle/PayDlg.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/barcode/StoreBarcode.h"
#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>

namespace vesmar::test {
namespace {

// A scanned "25" code: the category and the ID with their check digit.
QString AttributeCode(int category, int id) {
  return AddJanCheckDigit(
      QStringLiteral("25%1%2").arg(category, 2, 10, QLatin1Char('0')).arg(id, 8, 10, QLatin1Char('0')));
}

TEST_F(PosRegFixture, BarcodesAddLinesSetAttributesOrAreRefused) {
  // Items may also carry a shop's JAN code of prefix 45 or 49.
  Folder.AddMenu(303, U("ヘアオイル"), "1000", 1)->Barcode = AddJanCheckDigit(F("451234567890"));
  Folder.AddMenu(304, U("ヘアオイル"), "1000", 1)->Barcode = AddJanCheckDigit(F("490000000304"));
  struct Row {
    const char* Name;
    QStringList Codes;
    int WantLines;
    QString WantStatus = {};  // the status line after the last code: what is wrong, what to do
  };
  const QString unknown = AddJanCheckDigit(F("210000009999"));
  QString wrongCheck = Oil->Barcode;
  wrongCheck[12] = QChar(u'0' + (wrongCheck[12].digitValue() + 1) % 10);
  const QString notRegistered = U("商品コード「%1」の商品は登録されていません。「商品管理」で商品を開き、"
                                  "「バーコード」の欄にこのコードを登録してください。");
  const Row rows[] = {
      {"a known item code adds one line", {Oil->Barcode}, 1},
      {"three scans, three lines", {Oil->Barcode, Oil->Barcode, Oil->Barcode}, 3},
      {"codes 45 and 49 add their items", {AddJanCheckDigit(F("451234567890")), AddJanCheckDigit(F("490000000304"))}, 2},
      {"a valid code no item carries adds nothing and says where to register it", {unknown}, 0,
       notRegistered.arg(unknown)},
      {"a known scan after it clears the status line", {unknown, Oil->Barcode}, 1},
      {"an unknown 45 code", {AddJanCheckDigit(F("459999999999"))}, 0,
       notRegistered.arg(AddJanCheckDigit(F("459999999999")))},
      {"12 digits", {F("210000000301")}, 0,
       U("読み取ったコード「210000000301」は12桁です。商品のバーコードは13桁の数字です。もう一度読み取ってください。")},
      {"14 digits", {Oil->Barcode + F("1")}, 0,
       U("読み取ったコード「%1」は14桁です。商品のバーコードは13桁の数字です。もう一度読み取ってください。")
           .arg(Oil->Barcode + F("1"))},
      {"not digits", {F("21000000030A1")}, 0,
       U("読み取ったコード「21000000030A1」は数字だけではありません。商品のバーコードは13桁の数字です。"
         "もう一度読み取ってください。")},
      {"a wrong check digit", {wrongCheck}, 0,
       U("コード「%1」を正しく読み取れませんでした（チェックディジットが合いません）。もう一度読み取ってください。")
           .arg(wrongCheck)},
      {"a code the register does not use", {AddJanCheckDigit(F("300000000001"))}, 0,
       U("コード「%1」はレジで使うバーコードではありません。商品のバーコードか、"
         "「マスター印刷」の性別・年代・職業・動機のバーコードを読み取ってください。")
           .arg(AddJanCheckDigit(F("300000000001")))},
      {"a technique code does nothing", {AddJanCheckDigit(F("200000000101"))}, 0},
      {"an attribute code after an unknown item code clears it", {unknown, AttributeCode(1, 1)}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Page->LabelStatus->setText(F("left over"));
    Page->NewSlip();
    EXPECT_TRUE(Page->LabelStatus->text().isEmpty()) << "a new slip starts with an empty status line";
    const size_t shown = Dialogs.Log().size();
    for (const QString& code : row.Codes) Scan(code);
    ASSERT_EQ(Page->Slip()->Items()->Count(), row.WantLines);
    EXPECT_EQ(Page->LabelStatus->text(), row.WantStatus);
    EXPECT_EQ(Dialogs.Log().size(), shown) << "no modal box: the next scan goes on";
    for (TVesmarSlipItem* line : *Page->Slip()->Items()) {
      EXPECT_EQ(line->Count, 1);
      EXPECT_EQ(line->GetCaption(), U("ヘアオイル"));
    }
    EXPECT_TRUE(Page->EBoxBarcode->text().isEmpty()) << "emptied for the next scan";
    if (row.WantLines > 0) {
      EXPECT_EQ(Page->GridItem->Row(), row.WantLines) << "the last line is current";
    }
  }

  // Attribute codes: sex, a known band, an unknown band (不明), a known and an unknown job.
  Page->NewSlip();
  Scan(AttributeCode(1, 1));
  EXPECT_EQ(Page->Slip()->Customer()->Sexuality, 1);
  EXPECT_TRUE(Page->RadioSexFemale->isChecked());
  Scan(AttributeCode(2, 2));
  EXPECT_EQ(Page->Slip()->Generation, Twenties);
  EXPECT_EQ(Page->LBoxGeneration->currentItem()->text(), U("20代"));
  Scan(AttributeCode(2, 99));
  EXPECT_EQ(Page->Slip()->Generation, UnknownGeneration);
  Scan(AttributeCode(3, 5));
  EXPECT_EQ(Page->Slip()->Customer()->Job, Clerk);
  Scan(AttributeCode(3, 99));
  EXPECT_EQ(Page->Slip()->Customer()->Job, nullptr);
  EXPECT_EQ(Page->LBoxJob->currentItem()->text(), U("（不明）"));
  Scan(AttributeCode(4, 7));
  EXPECT_EQ(Page->Slip()->Reason, Referral);
  // A category the register does not know changes nothing; sex 0 is male again.
  Scan(AttributeCode(5, 1));
  EXPECT_EQ(Page->Slip()->Reason, Referral);
  EXPECT_EQ(Page->Slip()->Customer()->Sexuality, 1);
  Scan(AttributeCode(1, 0));
  EXPECT_EQ(Page->Slip()->Customer()->Sexuality, 0);
  EXPECT_TRUE(Page->RadioSexMale->isChecked());
  EXPECT_TRUE(Page->Slip()->Items()->IsEmpty());
}

// A scanner types its digits and Enter into the box with the focus: a refused code says so
// at once under the box, the box is empty and keeps the focus for the next scan, and the
// focus leaves it freely (no message follows it out, none holds it).
TEST_F(PosRegFixture, ARefusedScanLeavesTheBoxEmptyForTheNextScanAndTheFocusFree) {
  Page->show();
  Page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Page->window()));
  Page->NewSlip();
  QString wrong = Oil->Barcode;
  wrong[12] = QChar(u'0' + (wrong[12].digitValue() + 1) % 10);
  struct Row {
    const char* Name;
    QString Code;
    const char* Says;
  };
  for (const Row& row : {Row{"short", F("21000"), "13桁"}, Row{"check digit", wrong, "もう一度読み取って"},
                         Row{"not registered", AddJanCheckDigit(F("210000009999")), "「商品管理」"}}) {
    SCOPED_TRACE(row.Name);
    Page->EBoxBarcode->setFocus();
    QTest::keyClicks(Page->EBoxBarcode, row.Code);
    QTest::keyClick(Page->EBoxBarcode, Qt::Key_Return);
    EXPECT_TRUE(Page->LabelStatus->text().contains(U(row.Says))) << Page->LabelStatus->text().toStdString();
    EXPECT_TRUE(Page->EBoxBarcode->text().isEmpty());
    EXPECT_TRUE(Page->EBoxBarcode->hasFocus());
    // The focus goes where the cashier puts it, and stays there.
    Page->GridItem->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(Page->GridItem->hasFocus()) << "the box does not hold the focus";
    Page->RadioSexFemale->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(Page->RadioSexFemale->hasFocus());
    EXPECT_EQ(Dialogs.Log().size(), 0u) << "no modal box";
    // The next scan goes in alone.
    Page->EBoxBarcode->setFocus();
    QTest::keyClicks(Page->EBoxBarcode, Oil->Barcode);
    QTest::keyClick(Page->EBoxBarcode, Qt::Key_Return);
    EXPECT_TRUE(Page->LabelStatus->text().isEmpty());
    EXPECT_TRUE(Page->EBoxBarcode->text().isEmpty());
  }
  EXPECT_EQ(Page->Slip()->Items()->Count(), 3);
  EXPECT_EQ(Dialogs.Pending(), 0);
}

// The age band list holds one "（不明）": the "不明" band of the master list is that entry,
// chosen for a new slip, and clicking it gives the slip the "不明" band.
TEST_F(PosRegFixture, TheAgeBandListHoldsOneUnknownEntry) {
  Page->NewSlip();
  QStringList texts;
  for (int i = 0; i < Page->LBoxGeneration->count(); ++i) texts << Page->LBoxGeneration->item(i)->text();
  EXPECT_EQ(texts, (QStringList{U("（不明）"), U("20代")}));
  EXPECT_EQ(Page->LBoxGeneration->currentRow(), 0);
  Scan(AttributeCode(2, 2));
  EXPECT_EQ(Page->LBoxGeneration->currentRow(), 1);
  Page->LBoxGeneration->setCurrentRow(0);
  Page->LBoxGeneration->itemClicked(Page->LBoxGeneration->item(0));
  EXPECT_EQ(Page->Slip()->Generation, UnknownGeneration);
}

TEST_F(PosRegFixture, GridCellsSetPriceCountAndDiscount) {
  Scan(Oil->Barcode);
  Page->SetLineCell(TFormPosReg::ColPrice, 1, F("1,200"));
  Page->SetLineCell(TFormPosReg::ColCount, 1, F("3"));
  Page->SetLineCell(TFormPosReg::ColOff, 1, F("100"));
  Page->SetLineCell(TFormPosReg::ColCount, 1, F("abc"));  // not a number: ignored
  const TVesmarSlipItem* line = Page->Slip()->Items()->GetItem(0);
  EXPECT_EQ(line->Price, Currency(1200));
  EXPECT_EQ(line->Count, 3);
  EXPECT_EQ(line->Off, Currency(100));
  EXPECT_EQ(Page->GridItem->Cells(TFormPosReg::ColAmount, 1), F("3,600"));
  EXPECT_EQ(Page->GridItem->Cells(TFormPosReg::ColNet, 1), F("3,500"));
  EXPECT_EQ(Page->VBoxTotalPrice->text(), F("3,600"));
  EXPECT_EQ(Page->VBoxTotalOff->text(), F("100"));
  Page->SetLineCell(TFormPosReg::ColPrice, 2, F("500"));  // a row without a line
  EXPECT_EQ(Page->Slip()->Items()->Count(), 1);
  // The count keeps to 1..99; a column that is not typed into changes nothing.
  Page->SetLineCell(TFormPosReg::ColCount, 1, F("150"));
  EXPECT_EQ(line->Count, 99);
  Page->SetLineCell(TFormPosReg::ColCount, 1, F("0"));
  EXPECT_EQ(line->Count, 1);
  Page->SetLineCell(TFormPosReg::ColAmount, 1, F("7"));
  EXPECT_EQ(line->Price, Currency(1200));
  EXPECT_EQ(Page->GridItem->Cells(TFormPosReg::ColNet, 1), F("1,100"));
}

TEST_F(PosRegFixture, WholeSlipPercentRoundsEachLineAndTheDefaultItemNeedsItsID) {
  Scan(Oil->Barcode);
  Scan(Mist->Barcode);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) {
    TOffInputDlg* dlg = OffInputDlg();
    EXPECT_TRUE(dlg->DivideTypeVisible());
    EXPECT_EQ(dlg->Source, Currency(1555));
    dlg->DigitButtonClick(1);
    dlg->DigitButtonClick(0);
    return int(mrYes);  // "％引き"
  }));
  Page->ButtonAllOffClick();
  EXPECT_EQ(Page->Slip()->Items()->GetItem(0)->Off, Currency(100));
  EXPECT_EQ(Page->Slip()->Items()->GetItem(1)->Off, Currency(56));
  EXPECT_EQ(Page->GridItem->Cells(TFormPosReg::ColOff, 2), F("56"));

  // In yen the amount is spread by the method chosen: by ratio or in equal shares.
  struct {
    int DivideType;
    int First, Second;
  } spreads[] = {{1, 193, 107}, {0, 150, 150}};
  for (const auto& spread : spreads) {
    Dialogs.Push(TDialogAnswer::FormDriven([&spread](QDialog&) {
      TOffInputDlg* dlg = OffInputDlg();
      dlg->RGroupDivideTypeClick(spread.DivideType);
      for (int digit : {3, 0, 0}) dlg->DigitButtonClick(digit);
      return int(mrOk);  // "円引き"
    }));
    Page->ButtonAllOffClick();
    EXPECT_EQ(Page->Slip()->Items()->GetItem(0)->Off, Currency(spread.First)) << spread.DivideType;
    EXPECT_EQ(Page->Slip()->Items()->GetItem(1)->Off, Currency(spread.Second)) << spread.DivideType;
    EXPECT_EQ(Page->VBoxTotalOff->text(), F("300"));
  }

  // One line in yen, the distribution choice hidden.
  Page->GridItem->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) {
    TOffInputDlg* dlg = OffInputDlg();
    EXPECT_FALSE(dlg->DivideTypeVisible());
    EXPECT_EQ(dlg->Source, Currency(1000));
    dlg->Value = Currency(0);
    dlg->DigitButtonClick(3);
    dlg->DigitButtonClick(0);
    return int(mrOk);
  }));
  Page->ButtonOffClick();
  EXPECT_EQ(Page->Slip()->Items()->GetItem(0)->Off, Currency(30));

  // 小物: nothing without the item of DefaultItemID, a new line with it.
  Environment->ItemMenu.DefaultItemID = 999;
  Page->RefreshPage();
  Page->ButtonDefaultItemClick();
  EXPECT_EQ(Page->Slip()->Items()->Count(), 2);
  Environment->ItemMenu.DefaultItemID = 302;
  Page->RefreshPage();
  Page->ButtonDefaultItemClick();
  ASSERT_EQ(Page->Slip()->Items()->Count(), 3);
  EXPECT_EQ(Page->GridItem->Row(), 3);
  EXPECT_EQ(Page->GridItem->Col(), int(TFormPosReg::ColPrice));
}

// After each line command the scanner input is ready again in the barcode box, also when
// the command found nothing to do.
TEST_F(PosRegFixture, LineCommandsGiveTheFocusBackToTheBarcodeBox) {
  Page->show();
  QApplication::setActiveWindow(Page);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Page));
  Scan(Oil->Barcode);
  struct Row {
    const char* Name;
    std::function<void()> Command;
  };
  const Row rows[] = {
      {"全値引 in percent",
       [this] {
         Dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) {
           OffInputDlg()->DigitButtonClick(5);
           return int(mrYes);
         }));
         Page->ButtonAllOff->Click();
       }},
      {"値引き cancelled",
       [this] {
         Dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) { return int(mrCancel); }));
         Page->GridItem->SetRow(1);
         Page->ButtonOff->Click();
       }},
      {"削除", [this] { Page->ButtonDelItem->Click(); }},
      {"全値引 without lines", [this] { Page->ButtonAllOff->Click(); }},
      {"バーコード", [this] { Page->ButtonEditSlip->Click(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Page->GridItem->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Page->GridItem->hasFocus());
    row.Command();
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Page->EBoxBarcode->hasFocus());
  }
  EXPECT_TRUE(Page->Slip()->Items()->IsEmpty());
}

// The pay dialog takes 3,000 in cash of 5,000 received and OK.
TDialogAnswer PayCash() {
  return TDialogAnswer::FormDriven([](QDialog&) {
    TPayDlg* dlg = PayDlg();
    dlg->EditReceived->selectAll();
    QTest::keyClicks(dlg->EditReceived, F("5000"));
    dlg->ButtonOK->click();
    EXPECT_FALSE(dlg->ButtonCancel->isEnabled()) << "a sale being stored cannot be cancelled";
    for (int tick = 0; tick < 5 && dlg->result() != QDialog::Accepted; ++tick) dlg->TimerCountDownTimer();
    return dlg->result();
  });
}

TEST_F(PosRegFixture, SettlingStoresTheSaleAndStartsANewSlipWithTheStaffKept) {
  const TDateTime paidAt = std::floor(Now()) + 0.625;
  FixedClock clock(paidAt);
  Page->Slip()->SlipStaff = Masters.Hanako;
  Page->ShowSlip();
  Scan(Oil->Barcode);
  Scan(AttributeCode(1, 1));
  Scan(AttributeCode(2, 2));
  Scan(AttributeCode(3, 5));
  Scan(AttributeCode(4, 7));
  Dialogs.Push(PayCash());
  Scan(QString());  // Enter in the empty box settles
  ASSERT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(Page->LastSaveResult, 1);
  const auto rows = Folder.Session().SelectRows(F(
      "SELECT Sexuality, GenerationID, JobID, ReasonID, SlipStaffID FROM Slip WHERE ShopID=1 AND SlipID=1"));
  ASSERT_EQ(rows.size(), 1u);
  std::vector<int> stored;
  for (const QVariant& v : rows[0]) stored.push_back(v.toInt());
  EXPECT_EQ(stored, (std::vector<int>{1, 2, 5, 7, 3}));
  // Stored as settled (the load sets 3 in memory whatever the row holds: the rows are read).
  EXPECT_EQ(Folder.Value(F("SELECT Status FROM Slip WHERE ShopID=1 AND SlipID=1")).toInt(), 3);
  EXPECT_EQ(Folder.Value(F("SELECT Status FROM Slip_R WHERE ShopID=1 AND SlipID=1")).toInt(), 3);
  auto loaded = TVesmarGoodsSlip::New();
  ASSERT_TRUE(GetDModuleSlip()->LoadSlip(1, 1, loaded.get(), false));
  EXPECT_EQ(loaded->Status(), 3);
  EXPECT_EQ(loaded->Customer()->Sexuality, 1);
  EXPECT_EQ(loaded->SlipStaff, Masters.Hanako);
  EXPECT_EQ(loaded->Items()->Count(), 1);
  EXPECT_NEAR(loaded->OutTime, paidAt, 1e-6) << "a new sale is out when it is paid";
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip_I WHERE SlipID=1")).toInt(), 1);
  ASSERT_EQ(Kept.size(), 1u) << "one receipt";
  EXPECT_TRUE(ReceiptTexts().contains(F("No.0000000001")));
  // The next sale: a new slip, the register staff kept.
  EXPECT_LT(Page->Slip()->ID(), 1);
  EXPECT_TRUE(Page->Slip()->Items()->IsEmpty());
  EXPECT_EQ(Page->Slip()->SlipStaff, Masters.Hanako);
  EXPECT_TRUE(Page->Title().startsWith(U("　新規伝票")));
  EXPECT_FALSE(Page->VBoxSlipID->isVisibleTo(Page));

  // A stored sale settled again later keeps its number and its out time.
  TVesmarClock::SetFixedNow(paidAt + 0.1);
  Page->OpenSlip(1);
  ASSERT_EQ(Page->Slip()->ID(), 1);
  Dialogs.Push(PayCash());
  Page->ButtonDoneClick();
  EXPECT_EQ(Page->LastSaveResult, 1);
  ASSERT_TRUE(GetDModuleSlip()->LoadSlip(1, 1, loaded.get(), false));
  EXPECT_NEAR(loaded->OutTime, paidAt, 1e-6);
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 1);
}

TEST_F(PosRegFixture, ARefusedWriteLockPrintsNothingAndKeepsTheSlip) {
  Environment->DataShared = true;
  Environment->MaxTryCount = 0;
  QDir().mkpath(QFileInfo(Environment->SaveLockFileName).path());
  QFile lockFile(Environment->SaveLockFileName);
  ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
  lockFile.close();
  TDModuleSlip holder;  // another PC writing
  bool waited = false;
  ASSERT_TRUE(holder.AcquireSaveLock(waited));
  Scan(Oil->Barcode);
  Dialogs.Push(PayCash());
  Dialogs.Push(TDialogAnswer::Message(mrOk));  // the slip module's message
  Page->ButtonDoneClick();
  EXPECT_EQ(Page->LastSaveResult, -1);
  EXPECT_TRUE(Kept.empty()) << "no receipt for an unsaved sale";
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 0);
  ASSERT_EQ(Page->Slip()->Items()->Count(), 1) << "the sale stays on screen";
  EXPECT_EQ(Page->Slip()->ReceivedMoney, Currency(5000));
  // Once the other PC is done, 清算 stores it.
  holder.ReleaseSaveLock();
  Dialogs.Push(PayCash());
  Page->ButtonDoneClick();
  EXPECT_EQ(Page->LastSaveResult, 1);
  EXPECT_EQ(Kept.size(), 1u);
  EXPECT_EQ(Dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
