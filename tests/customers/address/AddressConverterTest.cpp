// The address converter driven offscreen: conversions of every shop's customers with their
// restorable log, and the restore that puts back only what the run wrote.
#include "../data/CustomerFolder.h"

#include "customers/address/VesmarAddressConverterDlg.h"
#include "customers/postal/PostNoDm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

namespace vesmar::test {
namespace {

using ConverterDrive = std::function<void(TAddressConverterDlg&)>;

// Runs the wizard once; drive works its pages (with the message answers pushed before).
bool ConverterRun(TScriptedDialogs& dialogs, const ConverterDrive& drive, const QList<int>& answers = {}) {
  // The form comes first in the queue because it opens first; the message answers after it are
  // used up by the questions raised while drive works the pages. Capturing drive by reference is
  // fine, as Execute returns before drive goes out of scope. The result is true for a finished run
  // and false for a cancelled one.
  dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
    auto& d = static_cast<TAddressConverterDlg&>(form);
    drive(d);
    return d.ModalResult();
  }));
  for (int a : answers) dialogs.Push(TDialogAnswer::Message(a));
  return GetAddressConverterDlg()->Execute();
}

void ConverterAdd(TCustomerFolder& f, int shop, int id, const QString& address1, const QString& post1,
                  const QString& post2) {
  // The barcode starts as 'STALE', a value no conversion produces, so a later read shows whether
  // the row's code was rewritten.
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, PostNo1, PostNo2, Address1, "
                        "AddressBarcode) VALUES (?, ?, '山田', '花子', ?, ?, ?, 'STALE')"),
         {shop, id, post1, post2, address1});
}

// A column name cannot be bound as a parameter, so it is put into the SQL text. A NULL comes back
// as an empty string.
QString ConverterValue(TCustomerFolder& f, int shop, int id, const char* field) {
  return f
      .Value(QStringLiteral("SELECT \"%1\" FROM Customer WHERE ShopID = ? AND CustomerID = ?").arg(QString::fromLatin1(field)),
             {shop, id})
      .toString();
}

// The names carry date and time, so sorting by name lists the logs from oldest to newest.
QStringList ConverterLogs(TCustomerFolder& f) {
  return QDir(f.File(QStringLiteral("Logs"))).entryList({QStringLiteral("AddressConvertLog_*.log")}, QDir::Files, QDir::Name);
}

QStringList ConverterLogLines(TCustomerFolder& f, const QString& name) {
  // The file ends with a line break, so the split yields one empty last element, which exact
  // comparisons have to include.
  return FromCp932(ReadBytes(f.File(QStringLiteral("Logs/") + name))).split(QStringLiteral("\r\n"));
}

// Converts with kind 0 (address only) from old to new.
ConverterDrive ConverterKind0(const QString& oldText, const QString& newText, bool saveLog = true) {
  // Copies the texts, because the returned function is called after this one has ended. The same
  // OK button moves through all the steps: it leaves the start page, starts the run after the
  // question is answered, and finally closes the wizard.
  return [=](TAddressConverterDlg& d) {
    d.ButtonOK->Click();  // start page: conversion
    EXPECT_EQ(d.PageControl->currentWidget(), d.SheetConvertParam);
    d.EBoxAddress_Old->setText(oldText);
    d.EBoxAddress_New->setText(newText);
    d.ButtonOK->Click();  // confirmation, then the run
    EXPECT_EQ(d.PageControl->currentWidget(), d.SheetEnd);
    EXPECT_EQ(d.ButtonOK->Caption(), QStringLiteral("完了"));
    EXPECT_EQ(d.ButtonOK->Tag, 1);
    // Must be set on the end page before the closing press, which is the last chance to refuse the
    // log.
    d.CBoxSaveLog->setChecked(saveLog);
    d.ButtonOK->Click();
  };
}

TEST(AddressConverterRun, FirstOccurrenceEveryShopLogAndRestore) {
  // A fixed time makes the log's file name and its date lines exact.
  FixedClock clock(EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
  TCustomerFolder f;
  f.Module();
  // The barcode depends on the town names of the postal codes, so the sample table is loaded
  // before any conversion.
  GetDModulePostNo()->ImportPostNo(qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                                       QStringLiteral("/tests/customers/postal/fixtures/KEN_ALL_SAMPLE.CSV"),
                                   false);
  // The same ID in two shops shows that both are converted, and the second 本町 in the building name
  // shows that only the first occurrence is replaced. Customer 6 does not match, and customer 7
  // matches but has no postal code.
  ConverterAdd(f, 1, 5, QStringLiteral("本町1-2-3本町ビル"), QStringLiteral("400"), QStringLiteral("0001"));
  ConverterAdd(f, 2, 5, QStringLiteral("本町1-2-3本町ビル"), QStringLiteral("400"), QStringLiteral("0001"));
  ConverterAdd(f, 1, 6, QStringLiteral("港区芝公園"), QStringLiteral("105"), QStringLiteral("0011"));
  ConverterAdd(f, 1, 7, QStringLiteral("本町9"), QString(), QString());
  TScriptedDialogs dialogs;

  EXPECT_TRUE(ConverterRun(dialogs, ConverterKind0(QStringLiteral("本町"), QStringLiteral("中央")), {mrYes}));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(ConverterValue(f, 1, 5, "Address1"), QStringLiteral("中央1-2-3本町ビル"));
  EXPECT_EQ(ConverterValue(f, 2, 5, "Address1"), QStringLiteral("中央1-2-3本町ビル"));
  EXPECT_EQ(ConverterValue(f, 1, 7, "Address1"), QStringLiteral("中央9"));
  EXPECT_EQ(ConverterValue(f, 1, 6, "Address1"), QStringLiteral("港区芝公園"));
  EXPECT_EQ(ConverterValue(f, 1, 6, "AddressBarcode"), QStringLiteral("STALE"));  // not converted, not touched
  // The barcode follows the new address: the town 本町 now stands only in the building's name.
  EXPECT_EQ(ConverterValue(f, 1, 5, "AddressBarcode"), QStringLiteral("4000001"));
  EXPECT_EQ(ConverterValue(f, 1, 7, "AddressBarcode"), QString());  // no postal code: no code
  EXPECT_EQ(ConverterValue(f, 1, 5, "PostNo1"), QStringLiteral("400"));

  const QStringList logs = ConverterLogs(f);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_EQ(logs.front(), QStringLiteral("AddressConvertLog_20260302_100000.log"));
  // The log holds customers' addresses, so only its owner may read or write it.
  EXPECT_EQ(std::filesystem::status(f.File(QStringLiteral("Logs/") + logs.front()).toStdString()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const QStringList lines = ConverterLogLines(f, logs.front());
  // Lines starting with ";" are for the reader; the restore needs the sections. Each [Convert]
  // line is shop-ID=old address,postal code 1,postal code 2, so customer 7 without a code ends in
  // two commas. Three of the four customers were converted, hence ConvertCount=3.
  const QStringList expectedHead = {
      QStringLiteral(";============================="), QStringLiteral(";変換日時：2026/03/02 10:00:00"),
      QStringLiteral(";顧客住所の変換"), QStringLiteral(";"), QStringLiteral(";旧住所：本町"), QStringLiteral(";↓"),
      QStringLiteral(";新住所：中央"), QStringLiteral(";============================="), QStringLiteral("[Setting]"),
      QStringLiteral("Method=0"), QStringLiteral("ConvertType=0"), QStringLiteral("DateTime=2026/03/02 10:00:00"),
      QStringLiteral("Address_Old=本町"), QStringLiteral("Address_New=中央"), QStringLiteral("PostNo1="),
      QStringLiteral("PostNo2="), QStringLiteral("ConvertCount=3"), QStringLiteral("[Convert]"),
      QStringLiteral("1-5=本町1-2-3本町ビル,400,0001"), QStringLiteral("2-5=本町1-2-3本町ビル,400,0001"),
      QStringLiteral("1-7=本町9,,"), QString()};
  EXPECT_EQ(lines, expectedHead);

  // Customer 7 is edited after the run: the restore leaves that edit alone.
  f.Exec(QStringLiteral("UPDATE Customer SET Address1 = '中央9丁目' WHERE ShopID = 1 AND CustomerID = 7"));
  QString listed;
  EXPECT_TRUE(ConverterRun(
      dialogs,
      [&](TAddressConverterDlg& d) {
        d.RadioRestoreAddress->setChecked(true);
        d.ButtonOK->Click();
        EXPECT_EQ(d.PageControl->currentWidget(), d.SheetRestoreParam);
        // A fatal check inside the lambda leaves only the lambda, not the test; it keeps the code
        // below from using a row that does not exist.
        ASSERT_EQ(d.ListVRestore->topLevelItemCount(), 1);
        QTreeWidgetItem* item = d.ListVRestore->topLevelItem(0);
        listed = QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(u'|');
        d.ButtonOK->Click();  // no row chosen: nothing happens
        EXPECT_EQ(d.PageControl->currentWidget(), d.SheetRestoreParam);
        d.ListVRestore->setCurrentItem(item);
        d.ButtonOK->Click();
        EXPECT_EQ(d.PageControl->currentWidget(), d.SheetEnd);
        // A restore writes no log of its own, so its end page does not offer the box.
        EXPECT_TRUE(d.CBoxSaveLog->isHidden());
        d.ButtonOK->Click();
      },
      {mrYes}));
  EXPECT_EQ(listed, QStringLiteral("住所のみ|本町>>中央|2026/03/02 10:00:00|3"));
  EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("この変換内容を元に戻しますか？")));
  EXPECT_EQ(ConverterValue(f, 1, 5, "Address1"), QStringLiteral("本町1-2-3本町ビル"));
  EXPECT_EQ(ConverterValue(f, 2, 5, "Address1"), QStringLiteral("本町1-2-3本町ビル"));
  // The code is worked out again from the restored address, not put back to 'STALE': 400 and 0001,
  // then 1-2-3, since 本町 is once more the town at the start.
  EXPECT_EQ(ConverterValue(f, 1, 5, "AddressBarcode"), QStringLiteral("40000011-2-3"));
  EXPECT_EQ(ConverterValue(f, 1, 7, "Address1"), QStringLiteral("中央9丁目"));
  // The restore marks its log as used, and rewriting the file must keep the owner-only
  // permissions.
  EXPECT_TRUE(ConverterLogLines(f, logs.front()).contains(QStringLiteral("Restored=1")));
  EXPECT_EQ(std::filesystem::status(f.File(QStringLiteral("Logs/") + logs.front()).toStdString()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The restored log leaves the list.
  GetAddressConverterDlg()->FillRestoreList();
  EXPECT_EQ(GetAddressConverterDlg()->ListVRestore->topLevelItemCount(), 0);
}

TEST(AddressConverterRun, PostalCodeKindRefusalsEmptyRunsAndNoLog) {
  FixedClock clock(EncodeDateTime(2026, 3, 2, 11, 0, 0, 0));
  TCustomerFolder f;
  f.Module();
  // The two codes differ only in the last digit, so converting customer 5 alone shows that both
  // parts of the code are compared.
  ConverterAdd(f, 1, 5, QStringLiteral("本町1"), QStringLiteral("123"), QStringLiteral("4567"));
  ConverterAdd(f, 1, 6, QStringLiteral("本町2"), QStringLiteral("123"), QStringLiteral("4568"));
  TScriptedDialogs dialogs;

  // The answers follow the presses: OK closes the refusal for the empty box, Cancel keeps the
  // parameter page, and Yes starts the run.
  EXPECT_TRUE(ConverterRun(
      dialogs,
      [](TAddressConverterDlg& d) {
        d.ButtonOK->Click();
        d.RadioPostNo->setChecked(true);
        EXPECT_TRUE(d.GroupAddress->isHidden());
        d.EBoxPostNo1_Old->setText(QStringLiteral("123"));
        d.EBoxPostNo2_Old->setText(QStringLiteral("4567"));
        d.EBoxPostNo1_New->setText(QStringLiteral("765"));
        d.ButtonOK->Click();  // one box empty: refused
        EXPECT_EQ(d.PageControl->currentWidget(), d.SheetConvertParam);
        d.EBoxPostNo2_New->setText(QStringLiteral("4321"));
        d.ButtonOK->Click();  // Cancel at the question: stays
        EXPECT_EQ(d.PageControl->currentWidget(), d.SheetConvertParam);
        d.ButtonOK->Click();
        d.ButtonOK->Click();
      },
      {mrOk, mrCancel, mrYes}));
  // Entry 0 is the wizard form itself, so the first message stands at 1.
  EXPECT_EQ(dialogs.Log().at(1).Text, QStringLiteral("全ての郵便番号を入力してください"));
  EXPECT_EQ(ConverterValue(f, 1, 5, "PostNo1") + ConverterValue(f, 1, 5, "PostNo2"), QStringLiteral("7654321"));
  EXPECT_EQ(ConverterValue(f, 1, 5, "Address1"), QStringLiteral("本町1"));
  EXPECT_EQ(ConverterValue(f, 1, 6, "PostNo2"), QStringLiteral("4568"));
  ASSERT_EQ(ConverterLogs(f).size(), 1);
  const QStringList lines = ConverterLogLines(f, ConverterLogs(f).front());
  // When only the postal code is converted, "@" stands in the address place, and the old code
  // follows it.
  EXPECT_TRUE(lines.contains(QStringLiteral("1-5=@,123,4567")));
  EXPECT_TRUE(lines.contains(QStringLiteral("PostNo1_New=765")));
  EXPECT_TRUE(lines.contains(QStringLiteral(";旧郵便番号：123-4567")));

  // A run without a match keeps its log (count 0), which is never offered for restoring;
  // a run with the box cleared saves none.
  EXPECT_TRUE(ConverterRun(dialogs, ConverterKind0(QStringLiteral("存在しない"), QStringLiteral("中央")), {mrYes}));
  // ConverterKind0 never selects the address kind itself, so these runs also rely on the wizard
  // going back to it after the postal code run.
  EXPECT_TRUE(ConverterRun(dialogs, ConverterKind0(QStringLiteral("本町"), QStringLiteral("中央"), false), {mrYes}));
  EXPECT_EQ(ConverterValue(f, 1, 6, "Address1"), QStringLiteral("中央2"));
  const QStringList logs = ConverterLogs(f);
  // The clock stands still, so both saved runs carry the same second; two files show that the
  // later log did not replace the earlier one.
  ASSERT_EQ(logs.size(), 2);
  EXPECT_TRUE(ConverterLogLines(f, logs.at(1)).contains(QStringLiteral("ConvertCount=0")));
  GetAddressConverterDlg()->FillRestoreList();
  // Only the postal code run is offered: the second log has count 0, and the third run saved none.
  ASSERT_EQ(GetAddressConverterDlg()->ListVRestore->topLevelItemCount(), 1);
  EXPECT_EQ(GetAddressConverterDlg()->ListVRestore->topLevelItem(0)->text(1), QStringLiteral("123-4567>>765-4321"));

  // Cancel on the start page.
  EXPECT_FALSE(ConverterRun(dialogs, [](TAddressConverterDlg& d) { d.ButtonCancel->Click(); }));
}

}  // namespace
}  // namespace vesmar::test
