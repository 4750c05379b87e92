// The deleted-slip export dialog: the shop and period it hands to the export, the refused
// inputs, and what it says for an empty and a non-empty result.

#include "database/deleted/DeletedSlipExportDlg.h"

#include "core/model/ShopClasses.h"
#include "platform/rtl/DateUtils.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// SetUp's exporter fills this by position from a braced list, so the order of the members has to
// match the order of the arguments there.
struct DeletedExportCall {
  int ShopID = 0;
  QString FileName;
  bool WithHeader = false;
  TDateTime Start = -1, End = -1;
};

// The dialog runs for real, but its export is replaced by a recorder: Calls keeps what it was
// asked for, and Rows is the result it reports.
class DeletedSlipExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ShopList->Clear();
    // Shop 2 is listed second yet made current, so a dialog that simply took the first shop would
    // fail the test.
    Shop2 = TShop::NewWithID(2, QStringLiteral("駅前店")).release();
    ShopList->AddItem(TShop::NewWithID(1, QStringLiteral("本店")).release(), false);
    ShopList->AddItem(Shop2, false);
    CurrentShop = Shop2;
    Dlg = GetDeletedSlipExportDlg();
    Dlg->Exporter = [this](int shopID, const QString& file, bool header, TDateTime start, TDateTime end,
                           const std::function<void(int, int)>& progress) {
      Calls.push_back({shopID, file, header, start, end});
      progress(1, 2);
      return Rows;
    };
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted: " << q.toStdString(); };
  }
  void TearDown() override {
    // The dialog goes first because its Exporter captures this fixture. CurrentShop is cleared
    // before the list it points into.
    FreeDeletedSlipExportDlg();
    CurrentShop = nullptr;
    ShopList->Clear();
  }
  // Noon, half a day past midnight: the expected end of 2026-12-15 without a fraction shows that
  // the time of day is dropped.
  FixedClock Clock{EncodeDate(2026, 12, 15) + 0.5};
  TScriptedDialogs Dialogs;
  TShop* Shop2 = nullptr;
  TDeletedSlipExportDlg* Dlg = nullptr;
  std::vector<DeletedExportCall> Calls;
  int Rows = 0;
};

TEST_F(DeletedSlipExport, AllSlipsRunFromTheStartToTodayForTheCurrentShop) {
  Rows = 4;
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog&) {
    EXPECT_EQ(Dlg->ComboShop->currentText(), QStringLiteral("駅前店"));
    EXPECT_FALSE(Dlg->GroupTerm->isEnabled());
    EXPECT_EQ(Dlg->DBoxStart->Date(), EncodeDate(2025, 12, 1));
    EXPECT_EQ(Dlg->DBoxEnd->Date(), EncodeDate(2026, 12, 31));
    // Both answers are queued before the click, in the order they are asked for: the file, then
    // the result message.
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, QStringLiteral("/tmp/deleted")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    Dlg->ButtonOK->Click();
    return Dlg->ModalResult();
  }));
  EXPECT_EQ(Dlg->Execute(), mrOk);
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].ShopID, 2);
  // The chosen name had no extension, so .csv was added.
  EXPECT_EQ(Calls[0].FileName, QStringLiteral("/tmp/deleted.csv"));
  EXPECT_TRUE(Calls[0].WithHeader);
  // The disabled period boxes are ignored: the start is 0, not 2025-12-01, and the end is today,
  // not 2026-12-31.
  EXPECT_EQ(Calls[0].Start, 0);
  EXPECT_EQ(Calls[0].End, EncodeDate(2026, 12, 15));
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("4 件のデータを出力しました"));
}

TEST_F(DeletedSlipExport, PeriodsAreCheckedAndAnEmptyResultKeepsTheDialogOpen) {
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog&) {
    Dlg->RadioTerm->click();
    EXPECT_TRUE(Dlg->GroupTerm->isEnabled());
    Dlg->DBoxStart->SetDate(EncodeDate(2026, 3, 2));
    Dlg->DBoxEnd->SetDate(EncodeDate(2026, 3, 1));
    // The start is one day after the end. No file answer is queued yet, so asking for a file
    // before checking the period would also fail the test.
    EXPECT_THROW(Dlg->ButtonOK->Click(), Exception);  // "期間の指定が不正です"
    EXPECT_TRUE(Calls.empty());
    // A one-day period is accepted; nothing found leaves the file choice to be repeated.
    Dlg->DBoxEnd->SetDate(EncodeDate(2026, 3, 2));
    Dialogs.Push(TDialogAnswer::Cancelled(TDialogKind::SaveFile));
    Dlg->ButtonOK->Click();
    EXPECT_TRUE(Calls.empty()) << "a cancelled file choice exports nothing";
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, QStringLiteral("/tmp/x.csv")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    Dlg->ButtonOK->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("データがありませんでした"));
    // Rows is still 0. With mrNone the dialog would stay open, so the script itself returns
    // mrCancel to end Execute.
    EXPECT_EQ(Dlg->ModalResult(), mrNone);
    return int(mrCancel);
  }));
  EXPECT_EQ(Dlg->Execute(), mrCancel);
  // Of three clicks only the last reached the exporter: the first threw and the second was
  // cancelled.
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Start, EncodeDate(2026, 3, 2));
  EXPECT_EQ(Calls[0].End, EncodeDate(2026, 3, 2));
}

TEST_F(DeletedSlipExport, NoShopIsRefused) {
  // SetUp has already obtained the dialog, so the combo box must follow CurrentShop as it is at
  // Execute.
  CurrentShop = nullptr;
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog&) {
    EXPECT_EQ(Dlg->ComboShop->currentIndex(), -1);
    try {
      Dlg->ButtonOK->Click();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("店舗を指定してください"));
    }
    return int(mrCancel);
  }));
  Dlg->Execute();
  EXPECT_TRUE(Calls.empty());
}

}  // namespace
