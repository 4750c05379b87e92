// The catalogue import from CP932 CSV files into the retail master data of a real data folder,
// saved through the master data module.
#include "database/aggregation/MarzelImportItem.h"
#include "database/aggregation/MarzelImportItemDlg.h"

#include "MarzelTestSupport.h"

#include "core/model/MenuClasses.h"
#include "master/VesmarMasterDm.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"

#include "ui/controls/VesmarDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Runs the CSV parser, the import and its wizard against small category and item files. The
// fixture fills the master tables, writes both files and installs the functions that save through
// the master module; a test then collects the category codes, may point a code at an existing
// category, runs the import and compares tables, lists, map and log. In the map, 0 means that the
// category is still to be created, and another value is the category to rename. The save functions
// are shared by the whole program and must be in place before a run.
const QString kMarzelImportIni =
    QStringLiteral("[ApplicationKind]\nFRONT=0\nADMIN=1\nOFFICE=1\nMARZEL=1\n[General]\nCompanyID=7\nShopID=1\n");

// CP932 bytes with CR LF, made by iconv, not by our own converter.
QByteArray MarzelIconvCp932(const QString& text) {
  // Expects text with bare line feeds; a CR LF already in it would end up with two carriage
  // returns.
  QString crlf = text;
  crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const ProcessResult r = RunProgram(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                               QStringLiteral("-t"), QStringLiteral("CP932")},
                                     crlf.toUtf8());
  // EXPECT is used because ASSERT cannot return from a function with a result. If iconv fails, the
  // test goes on with whatever bytes came out and is still reported as failed.
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return r.Out;
}

// Folder is declared before Import, so the data folder exists first and outlives the import that
// works on its files.
struct MarzelImportFixture {
  explicit MarzelImportFixture(const QString& categories, const QString& items) : Folder(kMarzelImportIni) {
    // The visit type and large category are the parents that category 4 refers to; the two items
    // below hang on category 4.
    Folder.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES (1, 'ヘア', 0, 1)"));
    Folder.Exec(QStringLiteral("INSERT INTO Cate_LI (LargeCategoryID, VisitTypeID, Caption, Status) VALUES (1, 1, '店販', 0)"));
    Folder.Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, VisitTypeID, LargeCategoryID, Caption, Status) "
                               "VALUES (4, 1, 1, 'シャンプー', 0)"));
    // Item 1 gets a new name in the tests, and its price of 900 shows that a rename leaves the
    // price alone. Item 2 has the same name as its CSV line, so nothing should be saved for it.
    Folder.Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, Caption, Price, CategoryID, Status) VALUES "
                               "(1, '旧名', 900, 4, 0), (2, '同じ名前', 500, 4, 0)"));
    TDModuleMaster* m = GetDModuleMaster();
    // Each function reports success as a bool, and a false makes the run fail. Going through the
    // master module tests the real saving, and a test can swap in a function that fails.
    SetMarzelImportSavers({[m](TVesmarCategory* c) { return m->SaveCategory(c, true); },
                           [m](TVesmarMenuItem* i) { return m->SaveItemMenu(i); }});
    WriteBytes(Folder.File(QStringLiteral("MarzelItemCategory.csv")), MarzelIconvCp932(categories));
    WriteBytes(Folder.File(QStringLiteral("MarzelItems.csv")), MarzelIconvCp932(items));
    Import.CategoryFileName = Folder.File(QStringLiteral("MarzelItemCategory.csv"));
    Import.ItemFileName = Folder.File(QStringLiteral("MarzelItems.csv"));
    Import.LogFileName = Folder.File(QStringLiteral("Logs/MarzelImport.log"));
    // The settings hold no category map yet, so a test starts with an empty one.
    Import.LoadSettings(EnvironmentFileName);
  }
  // Takes the save functions out again, since they would otherwise stay installed after the test.
  ~MarzelImportFixture() { SetMarzelImportSavers({}); }
  int Count(const QString& sql) const { return Folder.Value(sql).toInt(); }

  TMarzelFolder Folder;
  TMarzelItemImport Import;
};

// The code is the first field and the name the fourth. The heading line does not end up as a code
// in the map.
const QString kMarzelCategories = QStringLiteral(
    "コード,x,y,名称\n"
    "C1,,,\"ヘア ケア\"\n"
    "C2,,,スタイリング剤\n");

}  // namespace

TEST(MarzelImport, CsvFieldsFollowRfc4180) {
  struct Case {
    const char* Name;
    const char* Csv;
    QList<QStringList> Records;
  };
  // Blanks around an unquoted field go, blanks within it stay, and a comma at the end of the line
  // yields one more, empty field. The expected texts are compared after decoding, as the parser is
  // fed CP932 bytes.
  const Case cases[] = {
      {"quoted blanks, commas and quotes", "1,\"a b, c\",\"say \"\"hi\"\"\"\r\n",
       {{"1", "a b, c", "say \"hi\""}}},
      {"unquoted blanks kept, edges trimmed", " 2 , ヘア ケア ,\n", {{"2", "ヘア ケア", ""}}},
      {"line break inside quotes, empty lines skipped", "\"x\ny\",z\n\n3\n", {{"x\ny", "z"}, {"3"}}},
      {"no final line break", "4,five", {{"4", "five"}}},
  };
  for (const Case& c : cases) {
    const auto records = ParseMarzelCsv(ToCp932(QString::fromUtf8(c.Csv)), QStringLiteral("t.csv"));
    ASSERT_EQ(records.size(), static_cast<size_t>(c.Records.size())) << c.Name;
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].Fields, c.Records[static_cast<int>(i)]) << c.Name;
  }
  EXPECT_EQ(ParseMarzelCsv("a\n\"b\nc\"\nd\n", QStringLiteral("t.csv"))[2].LineNo, 4);

  struct Bad {
    const char* Csv;
    int Line;
  };
  const Bad bad[] = {{"1,ok\n2,a\"b\n", 2}, {"1,\"ok\"x\n", 1}, {"1,a\n2,b\n\n4,\"open\n", 4}};
  for (const Bad& b : bad) {
    try {
      ParseMarzelCsv(b.Csv, QStringLiteral("MarzelItems.csv"));
      ADD_FAILURE() << b.Csv;
    } catch (const EMarzelImportError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("の%1行目の形式が正しくありません").arg(b.Line))) << e.Message().toStdString();
    }
  }
}

TEST(MarzelImport, MapsCategoriesAddsAndRenamesItems) {
  // The fields used are the ID, the category code, the name and the price. The item number is the
  // ID less 30000: 30010 becomes 10, 30000 becomes 0 and 12 becomes -29988; results below 1 are
  // skipped.
  MarzelImportFixture f(kMarzelCategories,
                        QStringLiteral("ID,分類,a,b,名称,価格\n"
                                       "30001,C1,,,新しい名前,1200\n"          // existing item 1: renamed only
                                       "30002,C1,,,同じ名前,700\n"             // same name: nothing
                                       "30010,C2,,,\"ワックス ハード\",1500\n"  // new, quoted blank kept
                                       "30000,C2,,,ゼロ,100\n"                 // ID 0: skipped
                                       "12,C2,,,負,100\n"                      // ID -29988: skipped
                                       "30011,C1,,,価格なし,abc\n"));
  // Enters each category code of the file with the value 0, which would make the run create both
  // categories.
  f.Import.AddMissingCodes();
  EXPECT_EQ(f.Import.CategoryMap.Text(), QStringLiteral("C1=0\r\nC2=0\r\n"));
  f.Import.CategoryMap.SetValues(QStringLiteral("C1"), QStringLiteral("4"));  // rename the existing category

  EXPECT_EQ(f.Import.RunImport(), 5);  // C1 renamed, C2 added, item 1 renamed, items 10 and 11 added
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption FROM Cate_I WHERE CategoryID = 4")).toString(),
            QStringLiteral("ヘア ケア"));
  // The run writes the number of the created category back into the map, so later items and later
  // runs find it.
  const int newCategory = f.Import.CategoryMap.Values(QStringLiteral("C2")).toInt();
  EXPECT_GT(newCategory, 4);
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption FROM Cate_I WHERE CategoryID = ?"), {newCategory}).toString(),
            QStringLiteral("スタイリング剤"));
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption || '/' || Price FROM Menu_I WHERE ItemID = 1")).toString(),
            QStringLiteral("新しい名前/900"));  // the price stays
  // The new item must carry the number the category was given during this same run, which needs
  // the categories saved before the items.
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption || '/' || Price || '/' || CategoryID || '/' || Memo FROM "
                                          "Menu_I WHERE ItemID = 10"))
                .toString(),
            QStringLiteral("ワックス ハード/1500/%1/インポート").arg(newCategory));
  // A price that is not a number does not reject the line; the item is added with price 0.
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Price FROM Menu_I WHERE ItemID = 11")).toInt(), 0);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_I WHERE ItemID < 1")), 0);
  // Only the two unusable IDs count as skipped, not the line whose name was already the same.
  EXPECT_EQ(f.Import.SkippedCount, 2);
  // A skipped line is logged with the ID from the file, 30000, but a changed item with its reduced
  // number, 1.
  EXPECT_TRUE(f.Import.Log.Text().contains(QStringLiteral("スキップ:30000:ゼロ")));
  EXPECT_TRUE(f.Import.Log.Text().contains(QStringLiteral("変更:1:旧名 >> 新しい名前")));

  // Saved settings and the log; a second run compares names with the new category and adds nothing.
  f.Import.SaveSettings(EnvironmentFileName);
  f.Import.AppendLog();
  EXPECT_EQ(TIniFile(EnvironmentFileName).ReadInteger(QStringLiteral("MarzelCategoryMap"), QStringLiteral("C2"), 0),
            newCategory);
  EXPECT_TRUE(FromCp932(ReadBytes(f.Import.LogFileName)).contains(QStringLiteral("追加:10:ワックス ハード\r\n")));
  const int categories = f.Count(QStringLiteral("SELECT COUNT(*) FROM Cate_I"));
  // A fresh object knows only what was written to the settings file, so finding C2 proves that the
  // map was saved and read back.
  TMarzelItemImport again;
  again.CategoryFileName = f.Import.CategoryFileName;
  again.ItemFileName = f.Import.ItemFileName;
  again.LoadSettings(EnvironmentFileName);
  EXPECT_EQ(again.CategoryMap.Values(QStringLiteral("C2")).toInt(), newCategory);
  // Both categories and item 1 already have their new names and do not count, which leaves items
  // 10 and 11 of the first run's five changes.
  EXPECT_EQ(again.RunImport(), 2);  // the items the master lists do not hold yet (until the restart)
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Cate_I")), categories);
  EXPECT_TRUE(again.Log.Text().contains(QStringLiteral("「スタイリング剤」は変更ありません")));
}

// The first line is valid and both codes still stand at 0, so a run that saved while reading would
// already have added categories and renamed item 1. Both files therefore have to be parsed
// completely before anything is saved.
TEST(MarzelImport, MalformedItemLineChangesNothing) {
  MarzelImportFixture f(kMarzelCategories, QStringLiteral("30001,C1,,,新しい名前,1200\n"
                                                          "30010,C2,,,\"閉じない,1500\n"));
  f.Import.AddMissingCodes();
  try {
    f.Import.RunImport();
    ADD_FAILURE() << "no error";
  } catch (const EMarzelImportError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("2行目"))) << e.Message().toStdString();
  }
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Cate_I")), 1);
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption FROM Menu_I WHERE ItemID = 1")).toString(), QStringLiteral("旧名"));
  EXPECT_EQ(f.Import.CategoryMap.Values(QStringLiteral("C2")), QStringLiteral("0"));
}

// The failure comes as late as possible: category 4 is renamed, C2 is added and item 1 is renamed
// before the second item fails. Tables, lists in memory and map must all return to their earlier
// state, or they would contradict each other.
TEST(MarzelImport, FailedSaveRollsBackTablesListsAndMap) {
  MarzelImportFixture f(kMarzelCategories, QStringLiteral("30001,C1,,,新しい名前,1200\n30010,C2,,,追加,1500\n"));
  f.Import.AddMissingCodes();
  f.Import.CategoryMap.SetValues(QStringLiteral("C1"), QStringLiteral("4"));
  TDModuleMaster* m = GetDModuleMaster();
  int saves = 0;
  // The first item is saved for real; for the second, ++saves gives 2 and the function returns
  // false without saving. This replaces the fixture's functions, and the fixture's destructor
  // removes it.
  SetMarzelImportSavers({[m](TVesmarCategory* c) { return m->SaveCategory(c, true); },
                         [m, &saves](TVesmarMenuItem* i) { return ++saves < 2 && m->SaveItemMenu(i); }});
  const int listed = ItemCategoryList->Count();
  EXPECT_THROW(f.Import.RunImport(), EMarzelImportError);
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption FROM Cate_I WHERE CategoryID = 4")).toString(),
            QStringLiteral("シャンプー"));
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Cate_I")), 1);
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption FROM Menu_I WHERE ItemID = 1")).toString(), QStringLiteral("旧名"));
  // The rollback of the database does not reach the objects in memory, so the lists are checked
  // separately: the added category is gone and both old names are back.
  EXPECT_EQ(ItemCategoryList->Count(), listed);
  EXPECT_EQ(FOUND(ItemCategoryList->FindByID(4))->GetCaption(), QStringLiteral("シャンプー"));
  EXPECT_EQ(FOUND(ItemMenuList->FindByID(1))->GetCaption(), QStringLiteral("旧名"));
  // Had the map kept the number of the rolled-back category, the next run would look for a
  // category that does not exist.
  EXPECT_EQ(f.Import.CategoryMap.Values(QStringLiteral("C2")), QStringLiteral("0"));
}

// The wizard offscreen: files, the map typed into its editor, the options, the run with the
// map shown, and the restart notice; a missing file and a cancel that is asked about.
TEST(MarzelImportDlg, WizardRunsTheImportAndKeepsTheMap) {
  MarzelImportFixture f(kMarzelCategories, QStringLiteral("30001,C1,,,新しい名前,1200\n30010,C2,,,追加,1500\n"));
  TScriptedDialogs dialogs;
  TMarzelImportItemDlg* dlg = GetMarzelImportItemDlg();
  dlg->LogFileName = f.Import.LogFileName;
  QStringList seen;
  // This answer is played while Execute runs below; it clicks through the pages and returns the
  // dialog's result. The message boxes its clicks open take the answers pushed after it.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(dlg->PageMain->currentWidget(), dlg->SheetStart);
    EXPECT_FALSE(dlg->ButtonBack->isVisibleTo(dlg));
    dlg->EBoxMarzelCategoryFileName->setText(f.Import.CategoryFileName + QStringLiteral(".missing"));
    dlg->EBoxMarzelItemFileName->setText(f.Import.ItemFileName);
    dlg->ButtonOK->Click();  // "どちらかあるいは両方のファイルが見つかりません"
    EXPECT_EQ(dlg->PageMain->currentWidget(), dlg->SheetStart);
    dlg->EBoxMarzelCategoryFileName->setText(f.Import.CategoryFileName);
    dlg->ButtonOK->Click();
    EXPECT_EQ(dlg->PageMain->currentWidget(), dlg->SheetCategoryMap);
    // The lines are copied here and compared once the dialog has closed.
    for (int i = 0; i < dlg->LBoxSrc->count(); ++i) seen << dlg->LBoxSrc->item(i)->text();
    EXPECT_EQ(dlg->VLCategoryMap->rowCount(), 2);
    EXPECT_EQ(dlg->VLCategoryMap->item(0, 0)->text(), QStringLiteral("C1"));
    // The code column is locked, since a changed code would no longer match the category files;
    // only the number beside it can be typed.
    EXPECT_FALSE(dlg->VLCategoryMap->item(0, 0)->flags() & Qt::ItemIsEditable);
    dlg->VLCategoryMap->item(0, 1)->setText(QStringLiteral("4"));
    dlg->ButtonOK->Click();
    EXPECT_EQ(dlg->PageMain->currentWidget(), dlg->SheetOption);
    // The wizard offers 30000 as the number to subtract, so the items get the same numbers as in
    // the tests without it.
    EXPECT_EQ(dlg->SBoxIDMinus->value(), 30000);
    dlg->ButtonOK->Click();
    EXPECT_TRUE(dlg->LabelConfirm->text().contains(QStringLiteral("インポートを開始します")));
    dlg->ButtonCancel->Click();  // asked, and answered Cancel: the wizard stays
    EXPECT_EQ(dlg->PageMain->currentWidget(), dlg->SheetConfirm);
    dlg->ButtonOK->Click();  // the run
    EXPECT_EQ(dlg->PageMain->currentWidget(), dlg->SheetRun);
    EXPECT_EQ(dlg->ButtonOK->Caption(), QStringLiteral("完了"));
    EXPECT_FALSE(dlg->ButtonCancel->isEnabled());
    EXPECT_TRUE(dlg->MemoLog->toPlainText().contains(QStringLiteral("追加:10:追加")));
    EXPECT_EQ(dlg->ProgressBar->value(), dlg->ProgressBar->maximum());
    dlg->ButtonOK->Click();
    return dlg->ModalResult();
  }));
  // The answers are used in the order pushed, so they must follow the order in which the wizard
  // asks.
  dialogs.Push(TDialogAnswer::Message(mrOk));      // the missing file
  dialogs.Push(TDialogAnswer::Message(mrCancel));  // "処理が完了していませんが終了してよろしいですか?"
  dialogs.Push(TDialogAnswer::Message(mrOk));      // the map after the categories
  dialogs.Push(TDialogAnswer::Message(mrOk));      // the restart notice
  EXPECT_EQ(dlg->Execute(), mrOk);
  // No answer may be left over; one that is would mean that an expected message did not appear.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("C1:ヘア ケア"), QStringLiteral("C2:スタイリング剤")}));
  QStringList texts;
  for (const auto& q : dialogs.Log()) texts << q.Text;
  // Entry 0 is the wizard itself, followed by the four messages, which is why the missing file is
  // found at index 1.
  ASSERT_EQ(texts.size(), 5);
  EXPECT_EQ(texts[1], QStringLiteral("どちらかあるいは両方のファイルが見つかりません"));
  EXPECT_TRUE(texts[3].startsWith(QStringLiteral("C1=4\r\nC2="))) << texts[3].toStdString();
  EXPECT_TRUE(texts[4].startsWith(QStringLiteral("データのインポートを有効にするには")));
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Caption FROM Cate_I WHERE CategoryID = 4")).toString(),
            QStringLiteral("ヘア ケア"));
  // The test does not save the settings itself, so a number above 4 here shows that the wizard
  // wrote the map, and item 10 must refer to that same category.
  const int added = TIniFile(EnvironmentFileName).ReadInteger(QStringLiteral("MarzelCategoryMap"), QStringLiteral("C2"), 0);
  EXPECT_GT(added, 4);
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT CategoryID FROM Menu_I WHERE ItemID = 10")).toInt(), added);
  EXPECT_TRUE(FromCp932(ReadBytes(f.Import.LogFileName)).contains(QStringLiteral("追加:10:追加")));
}
