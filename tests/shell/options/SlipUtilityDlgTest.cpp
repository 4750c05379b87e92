// The slip maintenance dialog: what the controls pass to the run, the confirmation's text and
// kind, the stops before a run (nothing chosen, No at the question, a failed backup), the
// backup taken before the run, and an error of the run shown once while the dialog stays on
// the progress page.

#include "shell/options/SlipUtilityDlg.h"

#include "OptionFolder.h"
#include "core/support/LogFile.h"
#include "database/utility/DModuleUtility.h"
#include "platform/db/DbError.h"
#include "platform/db/TableFile.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/dates/XvDatePicker.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace vesmar::test;

namespace {

// The arguments of one call of the dialog's Run, kept for comparison after the dialog has closed.
struct TSlipUtilityCall {
  TSlipMaintenanceKinds Kinds = 0;
  TSlipMaintenanceOptions Options;
  // -1 marks a date that was not passed. 0 would not do, since a run over all slips really starts
  // at 0.
  TDateTime StartDate = -1;
  TDateTime EndDate = -1;
};

// The backup folders below the data folder's "Backup".
QStringList SlipUtilityBackupFolders() {
  // Gives full paths. The list is empty when "Backup" is missing or is a file instead of a folder.
  const QDir backup(QDir(Environment->DatabaseDir).filePath(QStringLiteral("Backup")));
  QStringList folders;
  for (const QString& name : backup.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) folders << backup.filePath(name);
  return folders;
}

// The log is written in code page 932, so it is decoded before Japanese text is searched in it.
// Without a log object the result is empty.
QString SlipUtilityErrorLog() { return ErrorLog ? FromCp932(ReadBytes(ErrorLog->FileName)) : QString(); }

// GetSlipUtilityDlg hands out one shared dialog that keeps its state between openings until
// FreeSlipUtilityDlg. Tests that need fresh controls for each case therefore free it inside their
// loop as well.
class SlipUtilityDlgTest : public ::testing::Test {
 protected:
  // Pins today to 17 May 2024: the run over all slips ends on that day, and the preset period is 1
  // to 31 May.
  void SetUp() override { TVesmarClock::SetFixedNow(EncodeDateTime(2024, 5, 17, 10, 20, 30, 0)); }
  void TearDown() override {
    // The recording Run holds a pointer to this fixture, so the dialog must not outlive the test.
    FreeSlipUtilityDlg();
    TVesmarClock::ClearFixedNow();
  }
  // A dialog whose run records its call instead of changing the slips.
  TSlipUtilityDlg* Recording() {
    TSlipUtilityDlg* dlg = GetSlipUtilityDlg();
    // Only the run is replaced. The question and the backup before it still take place.
    dlg->Run = [this](TSlipMaintenanceKinds kinds, const TSlipMaintenanceOptions& options, TDateTime start,
                      TDateTime end) { Call = TSlipUtilityCall{kinds, options, start, end}; };
    return dlg;
  }
  // Opens the dialog, lets drive set the controls, presses OK once and gives the dialog back
  // in the state the press left it.
  void ExecuteAndPressOK(TOptionFolder& folder, const std::function<void(TSlipUtilityDlg&)>& drive) {
    // The callback runs while Execute has the dialog open, so the references it captures are still
    // valid: Execute returns before this function does.
    folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      // The cast relies on the slip dialog being the form that takes this answer.
      auto& dlg = static_cast<TSlipUtilityDlg&>(form);
      drive(dlg);
      // Click returns after the question, the backup and the run are through. The drive function
      // must therefore have queued the answers for the messages beforehand.
      dlg.ButtonOK->Click();
      AfterOK(dlg);
      // A press that does not close the dialog leaves mrNone. Cancel is returned instead, so that
      // the dialog ends after one press.
      return dlg.ModalResult() == mrNone ? int(mrCancel) : dlg.ModalResult();
    }));
    Recording()->Execute();
  }
  // Looks at the dialog between the press and its closing, the moment when the page and buttons
  // still show what the press left. It does nothing unless a test replaces it.
  std::function<void(TSlipUtilityDlg&)> AfterOK = [](TSlipUtilityDlg&) {};
  // Empty means that the run was not reached. A test that opens the dialog several times resets it
  // in between.
  std::optional<TSlipUtilityCall> Call;
};

// ---- what the controls pass and how the question reads ----

TEST_F(SlipUtilityDlgTest, ChoicesReachTheRunAfterTheRightQuestion) {
  using K = TSlipMaintenanceKind;
  const QString tail = QStringLiteral("以上の項目について処理を実行します。\r\nよろしいですか？");
  struct Row {
    const char* Name;
    std::function<void(TSlipUtilityDlg&)> Set;
    TSlipMaintenanceKinds Kinds;
    // TaxType is 0 for no change, 1 for exclusive and 2 for inclusive tax. TaxRate is in whole
    // percent, or -1 when the rate box is not checked.
    int TaxType, TaxRate;
    bool Warning;
    QString Text;  // the whole text, or a part of it when Whole is false
    bool Whole;
  };
  // Each Set starts from a dialog with the category box checked and the staff box cleared. A row
  // that leaves the category box alone therefore expects smMenuCategory too, as the customer-type
  // row does.
  const Row rows[] = {
      {"only the tax rate, 10%",
       [](TSlipUtilityDlg& d) {
         // The category box is checked at the start and would add its own line to the question.
         d.CBoxCategory->setChecked(false);
         d.CBoxTaxRate->setChecked(true);
         d.SBoxTaxRate->SetValue(10);
       },
       SlipMaintenanceBit(K::smTaxRate), 0, 10, false,
       QStringLiteral("■消費税率の変更\r\nが選択されています\r\n\r\n") + tail, true},
      {"customer types warn of the first slip",
       [](TSlipUtilityDlg& d) { d.CBoxCustomerType->setChecked(true); },
       SlipMaintenanceBit(K::smMenuCategory) | SlipMaintenanceBit(K::smCustomerType), 0, -1, true,
       QStringLiteral("■メニューカテゴリの整合性\r\n■新規・再来・固定の再設定\r\nが選択されています\r\n\r\n"
                      "※「新規・再来・固定の再設定」が選択されています。\r\n"
                      "　指定した期間に最初に存在する伝票が「新規」になりますので注意してください。\r\n\r\n") +
           tail,
       true},
      {"stock warns of the time it takes",
       [](TSlipUtilityDlg& d) {
         d.CBoxCategory->setChecked(false);
         d.CBoxStock->setChecked(true);
       },
       SlipMaintenanceBit(K::smStock), 0, -1, true,
       QStringLiteral("■商品在庫の再保存\r\nが選択されています\r\n\r\n※「商品在庫の再保存」にはかなり時間がかかります。\r\n\r\n") +
           tail,
       true},
      {"exclusive tax passes mode 1 and warns",
       [](TSlipUtilityDlg& d) {
         d.CBoxCategory->setChecked(false);
         d.CGBoxTaxType->SetChecked(true);
         d.RadioOuterTax->setChecked(true);
       },
       SlipMaintenanceBit(K::smTaxType), 1, -1, true,
       QStringLiteral("■消費税入力方式の変更\r\nが選択されています\r\n\r\n"
                      "※消費税の入力方法を変更すると過去の売上金額などが変更されます。\r\n"
                      "　弊社からの指定以外では行わないようにしてください。\r\n\r\n") +
           tail,
       true},
      {"inclusive tax passes mode 2",
       [](TSlipUtilityDlg& d) {
         // No radio button is touched: inclusive tax is the preset choice, so checking the group
         // alone gives mode 2.
         d.CBoxCategory->setChecked(false);
         d.CGBoxTaxType->SetChecked(true);
       },
       SlipMaintenanceBit(K::smTaxType), 2, -1, true, QStringLiteral("■消費税入力方式の変更\r\n"), false},
      {"an unchecked tax-type group passes mode 0 whatever is chosen",
       [](TSlipUtilityDlg& d) { d.RadioOuterTax->setChecked(true); },
       SlipMaintenanceBit(K::smMenuCategory), 0, -1, false,
       QStringLiteral("■メニューカテゴリの整合性\r\nが選択されています\r\n\r\n") + tail, true},
      {"every kind, in bit order",
       [](TSlipUtilityDlg& d) {
         // These eight boxes, the category box already checked and the tax group make ten kinds,
         // bits 0 to 9, hence 0x3FF. The rate is not set either, so the 8 expected is the preset
         // value of the spin box.
         for (QCheckBox* b : {d.CBoxCustomerType, d.CBoxDate, d.CBoxStock, d.CBoxCustomerParam, d.CBoxWork, d.CBoxStaff,
                              d.CBoxNextDate, d.CBoxTaxRate})
           b->setChecked(true);
         d.CGBoxTaxType->SetChecked(true);
       },
       0x3FF, 2, 8, true,
       QStringLiteral("■メニューカテゴリの整合性\r\n■新規・再来・固定の再設定\r\n■伝票明細日付の整合性\r\n"
                      "■商品在庫の再保存\r\n■伝票顧客情報の整合性\r\n■作業データの整合性\r\n■担当者の整合性\r\n"
                      "■消費税入力方式の変更\r\n■次回予定日の自動設定\r\n■消費税率の変更\r\nが選択されています\r\n"),
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // A new folder for each row. The ABC setting keeps the next-date box on offer, which the row
    // with every kind needs.
    TOptionFolder folder(QStringLiteral("[ABC]\nEnabled=1\n"));
    // Otherwise a row whose run never started would pass on the call of the row before.
    Call.reset();
    folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSlipUtilityDlg&>(form);
      // The staff box is checked in a new dialog and would add its bit to each row.
      dlg.CBoxStaff->setChecked(false);
      row.Set(dlg);
      // Queued from inside the form's answer, so it is the next one in line when the click below
      // asks its question.
      folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
      // The first press does the work and ends on the result page, where the same button becomes
      // the closing one and Cancel goes away.
      dlg.ButtonOK->Click();
      EXPECT_EQ(dlg.PageMain->currentWidget(), dlg.SheetResult);
      EXPECT_EQ(dlg.ButtonOK->Caption(), QStringLiteral("完了"));
      EXPECT_TRUE(dlg.ButtonCancel->isHidden());
      EXPECT_TRUE(dlg.ButtonOK->isEnabled());
      dlg.ButtonOK->Click();  // now it closes
      return dlg.ModalResult();
    }));
    // mrOk comes from the second press; the first one leaves the dialog open.
    EXPECT_EQ(Recording()->Execute(), mrOk);
    const TDialogQuestion& question = folder.Dialogs.Last();
    EXPECT_EQ(question.Type, row.Warning ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation);
    EXPECT_EQ(question.Buttons, mbYes | mbCancel);
    if (row.Whole)
      EXPECT_EQ(question.Text, row.Text);
    else
      EXPECT_TRUE(question.Text.startsWith(row.Text)) << question.Text.toStdString();
    // Stops here if there was no call, because the lines below read through the optional.
    ASSERT_TRUE(Call.has_value());
    EXPECT_EQ(Call->Kinds, row.Kinds);
    EXPECT_EQ(Call->Options.TaxType, row.TaxType);
    EXPECT_EQ(Call->Options.TaxRate, row.TaxRate);
    // All slips: from 0 to today.
    EXPECT_EQ(Call->StartDate, 0.0);
    // The day alone, without the 10:20:30 of the fixed clock.
    EXPECT_EQ(Call->EndDate, EncodeDate(2024, 5, 17));
    FreeSlipUtilityDlg();
  }
}

TEST_F(SlipUtilityDlgTest, PeriodComesFromTheTwoDatesOfTheMonthByDefault) {
  TOptionFolder folder;
  ExecuteAndPressOK(folder, [&](TSlipUtilityDlg& d) {
    folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
    // The dates are locked while all slips are chosen; the period radio button unlocks them.
    EXPECT_FALSE(d.GroupTerm->isEnabled());
    EXPECT_FALSE(d.DBoxStart->isEnabled());
    d.RadioTerm->setChecked(true);
    EXPECT_TRUE(d.DBoxStart->isEnabled());
    EXPECT_TRUE(d.DBoxEnd->isEnabled());
  });
  ASSERT_TRUE(Call.has_value());
  // No date was entered: the first and last day of the month come from the fixed 17 May.
  EXPECT_EQ(Call->StartDate, EncodeDate(2024, 5, 1));
  EXPECT_EQ(Call->EndDate, EncodeDate(2024, 5, 31));

  // A start after the end runs nothing.
  Call.reset();
  // The same dialog opens a second time, and its period choice has to be made again because
  // Execute resets it.
  ExecuteAndPressOK(folder, [&](TSlipUtilityDlg& d) {
    // Just one OK is queued: the error comes instead of the question, not after it.
    folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.RadioTerm->setChecked(true);
    // The end stays at the preset 31 May, so 1 June is one day too late.
    d.DBoxStart->SetDate(EncodeDate(2024, 6, 1));
  });
  EXPECT_FALSE(Call.has_value());
  EXPECT_EQ(folder.Dialogs.Last().Type, TMsgDlgType::mtError);
}

// ---- every opening starts afresh ----

TEST_F(SlipUtilityDlgTest, ExecuteResetsTheChoicesButTheStaffBox) {
  TOptionFolder folder(QStringLiteral("[ABC]\nEnabled=1\n"));
  // The first opening turns the controls away from their start state and is then cancelled. The
  // reset seen below is therefore the work of the next Execute and does not depend on a finished
  // run.
  folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TSlipUtilityDlg&>(form);
    EXPECT_FALSE(d.CBoxNextDate->isHidden());
    for (QCheckBox* b : {d.CBoxCustomerType, d.CBoxStock, d.CBoxStaff, d.CBoxNextDate, d.CBoxTaxRate}) b->setChecked(true);
    d.CBoxCategory->setChecked(false);
    d.CGBoxTaxType->SetChecked(true);
    d.RadioOuterTax->setChecked(true);
    d.RadioTerm->setChecked(true);
    return int(mrCancel);
  }));
  EXPECT_EQ(Recording()->Execute(), mrCancel);

  // The next opening on a PC without the visit-cycle analysis: no next-date box.
  Environment->ABC.Enabled = false;
  // The dialog was not freed in between, so these are the same controls with the choices made
  // above.
  folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TSlipUtilityDlg&>(form);
    EXPECT_EQ(d.PageMain->currentWidget(), d.SheetStart);
    EXPECT_EQ(d.ButtonOK->Caption(), QStringLiteral("実行"));
    EXPECT_TRUE(d.CBoxCategory->isChecked());
    for (QCheckBox* b : {d.CBoxCustomerType, d.CBoxStock, d.CBoxTaxRate}) EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(d.CBoxStaff->isChecked()) << "kept from the previous opening";
    EXPECT_FALSE(d.CGBoxTaxType->Checked());
    EXPECT_TRUE(d.RadioInnerTax->isChecked());
    // The rate can be edited only with its box checked, so clearing the box has to lock the spin
    // box as well.
    EXPECT_FALSE(d.SBoxTaxRate->isEnabled());
    EXPECT_TRUE(d.RadioAll->isChecked());
    EXPECT_FALSE(d.GroupTerm->isEnabled());
    EXPECT_TRUE(d.CBoxNextDate->isHidden());
    EXPECT_FALSE(d.CBoxNextDate->isChecked());
    // The box was checked in the first opening. Once hidden it must not add its bit, or the staff
    // would start a step they cannot see.
    EXPECT_EQ(d.SelectedKinds() & SlipMaintenanceBit(TSlipMaintenanceKind::smNextDate), 0u);
    return int(mrCancel);
  }));
  Recording()->Execute();
}

// ---- stops before a run ----

TEST_F(SlipUtilityDlgTest, StopsBeforeTheRunKeepTheStartPageAndTheButtons) {
  struct Row {
    const char* Name;
    // Sets the controls and also queues the answers, since the stops differ in the number of
    // messages they show.
    std::function<void(TOptionFolder&, TSlipUtilityDlg&)> Set;
    TMsgDlgType Type;
    QString Text;
  };
  const Row rows[] = {
      {"nothing chosen",
       [](TOptionFolder& f, TSlipUtilityDlg& d) {
         // These two boxes are the ones checked in a new dialog; clearing both leaves nothing to
         // run.
         d.CBoxCategory->setChecked(false);
         d.CBoxStaff->setChecked(false);
         f.Dialogs.Push(TDialogAnswer::Message(mrOk));
       },
       TMsgDlgType::mtInformation, QStringLiteral("処理項目を選択してください")},
      {"cancel at the question",
       [](TOptionFolder& f, TSlipUtilityDlg&) { f.Dialogs.Push(TDialogAnswer::Message(mrCancel)); },
       TMsgDlgType::mtInformation, QStringLiteral("以上の項目について処理を実行します。")},
      {"the backup cannot be made",
       [](TOptionFolder& f, TSlipUtilityDlg&) {
         // A file where the backup folder should be.
         WriteBytes(QDir(Environment->DatabaseDir).filePath(QStringLiteral("Backup")), "x");
         // Yes answers the question, OK the error about the failed backup.
         f.Dialogs.Push(TDialogAnswer::Message(mrYes));
         f.Dialogs.Push(TDialogAnswer::Message(mrOk));
       },
       TMsgDlgType::mtError, QStringLiteral("データのバックアップができなかったため、処理を中止しました。")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TOptionFolder folder;
    Call.reset();
    // Each stop must leave the dialog ready for another try: start page, both buttons usable,
    // caption unchanged.
    AfterOK = [](TSlipUtilityDlg& d) {
      EXPECT_EQ(d.PageMain->currentWidget(), d.SheetStart);
      EXPECT_TRUE(d.ButtonOK->isEnabled());
      EXPECT_TRUE(d.ButtonCancel->isEnabled());
      EXPECT_EQ(d.ButtonOK->Caption(), QStringLiteral("実行"));
    };
    ExecuteAndPressOK(folder, [&](TSlipUtilityDlg& d) { row.Set(folder, d); });
    EXPECT_FALSE(Call.has_value());
    EXPECT_EQ(folder.Dialogs.Last().Type, row.Type);
    EXPECT_TRUE(folder.Dialogs.Last().Text.contains(row.Text)) << folder.Dialogs.Last().Text.toStdString();
    // No answer is left over, so the messages came in just the number the row queued. In the
    // backup row, for instance, both the question and the error were shown.
    EXPECT_EQ(folder.Dialogs.Pending(), 0);
    FreeSlipUtilityDlg();
  }
}

// ---- the backup and the module's run ----

TEST_F(SlipUtilityDlgTest, BackupHoldsTheSlipsAsTheyWereBeforeTheModuleRun) {
  TOptionFolder folder;
  // Lies before the fixed today, so the run over all slips includes it.
  const TDateTime day = EncodeDate(2024, 5, 10);
  // The slip and its reference row both start at 8%, so that a changed rate can be told from the
  // copy in the backup.
  folder.Session().ExecNative(
      QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate) VALUES (1, 1, ?, 1, 0.08)"), {day});
  folder.Session().ExecNative(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType, TaxRate, "
                                             "TotalSalesWithoutTax) VALUES (1, 1, ?, 1, 0.08, 10000)"),
                              {day});
  folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& d = static_cast<TSlipUtilityDlg&>(form);
    d.CBoxCategory->setChecked(false);
    d.CBoxStaff->setChecked(false);
    d.CBoxTaxRate->setChecked(true);
    // Whole percent here; the table stores the fraction, so 10 is read back as 0.1 below.
    d.SBoxTaxRate->SetValue(10);
    folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonOK->Click();
    EXPECT_EQ(d.PageMain->currentWidget(), d.SheetResult);
    // The module's progress reached the dialog: the reference rows were the last walk.
    EXPECT_EQ(d.LabelProgress->text(), QStringLiteral("Slip_R.dbの変換中…"));
    EXPECT_EQ(d.ProgressBar1->value(), d.ProgressBar1->maximum());
    // The tax rate alone is one step on the second bar.
    EXPECT_EQ(d.ProgressBar2->maximum(), 1);
    return int(mrCancel);
  }));
  GetSlipUtilityDlg()->Execute();  // the default run: the utility module's

  EXPECT_DOUBLE_EQ(folder.Session().SelectRows(QStringLiteral("SELECT TaxRate FROM Slip"), {}).at(0).at(0).toDouble(), 0.1);
  const QStringList backups = SlipUtilityBackupFolders();
  ASSERT_EQ(backups.size(), 1);
  QStringList names;
  for (const QString& file : TTableFile::List(backups.first())) names << QFileInfo(file).fileName();
  EXPECT_TRUE(names.contains(QStringLiteral("Slip.db"))) << names.join(u' ').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Slip_R.db")));
  EXPECT_FALSE(names.contains(QStringLiteral("Shop.db"))) << "only the slip tables";
  // Opens the copied table file as a session of its own, so the value read comes from the backup
  // and not from the live data.
  auto copy = TDbSession::OpenFile(QDir(backups.first()).filePath(QStringLiteral("Slip.db")), false);
  EXPECT_DOUBLE_EQ(copy->SelectRows(QStringLiteral("SELECT TaxRate FROM Slip"), {}).at(0).at(0).toDouble(), 0.08)
      << "the copy was taken before the run";
}

// Detail rows without their slip are named on the result page; the step bar ends full.
TEST_F(SlipUtilityDlgTest, ResultPageNamesTheDetailRowsWithoutTheirSlip) {
  TOptionFolder folder;
  folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& d = static_cast<TSlipUtilityDlg&>(form);
    // The run does nothing but set the module's counter. The dialog reads it after the run has
    // returned, which is how the number reaches the result page.
    d.Run = [](TSlipMaintenanceKinds, const TSlipMaintenanceOptions&, TDateTime, TDateTime) {
      GetDModuleUtility()->OrphanDetailRows = 2;
    };
    d.CBoxCategory->setChecked(false);
    d.CBoxStaff->setChecked(false);
    d.CBoxDate->setChecked(true);
    folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonOK->Click();
    EXPECT_EQ(d.PageMain->currentWidget(), d.SheetResult);
    // isVisibleTo asks whether the label would show if the dialog did, so the check does not need
    // the dialog on screen.
    EXPECT_TRUE(d.LabelOrphans->isVisibleTo(&d));
    EXPECT_TRUE(d.LabelOrphans->text().contains(QStringLiteral("2 件"))) << d.LabelOrphans->text().toStdString();
    // This run reported no progress at all, so the dialog itself must fill the bar at the end.
    EXPECT_EQ(d.ProgressBar2->value(), d.ProgressBar2->maximum());
    // One kind can count as several steps: the detail dates alone make seven, while the tax rate
    // in the test above makes one.
    EXPECT_EQ(d.ProgressBar2->maximum(), 7);
    return int(mrCancel);
  }));
  GetSlipUtilityDlg()->Execute();
}

// ---- an error of the run ----

TEST_F(SlipUtilityDlgTest, RunErrorIsLoggedAndShownOnceInJapanese) {
  struct Row {
    const char* Name;
    // Throws from inside the run, after the question and the backup.
    std::function<void()> Raise;
    QString Shown;     // part of the text shown
    QString Hidden;    // what the staff must not see
    QString Logged;    // part of the error log's line
  };
  const Row rows[] = {
      {"a data-layer error",
       [] {
         // The error carries two texts: the Japanese message for the staff and the database's own
         // detail. The dialog shows the first, and the log adds the second in square brackets.
         throw EDatabaseError(QStringLiteral("テーブル Slip_T: キーが重複しています。"), TDbErrorKind::Other, 19,
                              QStringLiteral("UNIQUE constraint failed: Slip_T.ShopID"));
       },
       QStringLiteral("テーブル Slip_T: キーが重複しています。"), QStringLiteral("UNIQUE constraint"),
       QStringLiteral("[EDatabaseError] 伝票データの保守: テーブル Slip_T: キーが重複しています。 [UNIQUE constraint "
                      "failed: Slip_T.ShopID]")},
      {"an error from outside the program's own",
       [] { throw std::runtime_error("disk I/O error"); }, QStringLiteral("処理を中止しました。"),
       QStringLiteral("disk I/O error"), QStringLiteral("伝票データの保守: disk I/O error")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TOptionFolder folder;
    folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& d = static_cast<TSlipUtilityDlg&>(form);
      // Captures the row and the dialog by reference, which holds because the dialog is freed at
      // the end of each round.
      d.Run = [&](TSlipMaintenanceKinds, const TSlipMaintenanceOptions&, TDateTime, TDateTime) {
        // The page has changed and both buttons are locked before the run begins, so a second
        // press during the work does nothing.
        EXPECT_EQ(d.PageMain->currentWidget(), d.SheetProgress);
        EXPECT_FALSE(d.ButtonOK->isEnabled());
        EXPECT_FALSE(d.ButtonCancel->isEnabled());
        row.Raise();
      };
      // Yes for the question, OK for the error message after the run has thrown.
      folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
      folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
      d.ButtonOK->Click();
      // The page stays where the run stopped, but both buttons must come back or the dialog could
      // not be left.
      EXPECT_EQ(d.PageMain->currentWidget(), d.SheetProgress);
      EXPECT_TRUE(d.ButtonOK->isEnabled());
      EXPECT_TRUE(d.ButtonCancel->isEnabled());
      EXPECT_FALSE(d.ButtonCancel->isHidden());
      EXPECT_EQ(d.ButtonOK->Caption(), QStringLiteral("実行"));
      return int(mrCancel);
    }));
    GetSlipUtilityDlg()->Execute();
    ASSERT_EQ(folder.Dialogs.Log().size(), 3);  // the form, the question, the error
    const TDialogQuestion& shown = folder.Dialogs.Last();
    EXPECT_EQ(shown.Type, TMsgDlgType::mtError);
    EXPECT_TRUE(shown.Text.startsWith(QStringLiteral("伝票データの保守中にエラーが発生したため")));
    EXPECT_TRUE(shown.Text.contains(row.Shown)) << shown.Text.toStdString();
    EXPECT_FALSE(shown.Text.contains(row.Hidden)) << shown.Text.toStdString();
    EXPECT_TRUE(shown.Text.contains(SlipUtilityBackupFolders().value(0))) << "names the backup";
    const QString log = SlipUtilityErrorLog();
    EXPECT_TRUE(log.contains(row.Logged)) << log.toStdString();
    // One line per failure: an error caught at two levels and logged at both would count 2.
    EXPECT_EQ(log.count(QStringLiteral("伝票データの保守:")), 1);
    FreeSlipUtilityDlg();
  }
}

}  // namespace
