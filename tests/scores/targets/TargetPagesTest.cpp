// The monthly target pages offscreen on a real data folder: the score item settings, the target
// editor (input, computed items, copies, status, references, month menu, rights) and the
// monthly target list (its months, its cells read from Target.db, the save through the editor).
// Shop 1 本店 with staff 11 山田 花子 and 12 佐藤 次郎; shop 2 支店 without staff. Today is
// 2024-05-20.

#include "scores/ScoresTestFolder.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDataListFm.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "scores/targets/VesmarScoreSettingDlg.h"
#include "scores/targets/VesmarTargetEditor.h"

#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"

#include <QAction>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vesmar::test;

namespace {

// Without a length, fromUtf16 reads up to the terminating zero, so the text must be a
// zero-terminated literal. The case tables below keep their captions as plain char16_t pointers
// and turn them into a QString when they are used.
QString Tp(const char16_t* text) { return QString::fromUtf16(text); }

// Shared ground of the three page fixtures. Members are built in the order they are declared, so
// the clock stands still and the data folder exists before the constructor's body runs, and the
// dialogs are at hand for the tests. Shop and staff pointers are plain references into what the
// folder set up; nothing here deletes them.
class TargetPages : public ::testing::Test {
 protected:
  // The ini text goes to the folder before the body runs. That is how a derived fixture brings its
  // own [Score] or [TargetNote] section: changing the file later would need the settings to be
  // read again.
  explicit TargetPages(const QString& moreIni = QString()) : Folder(moreIni) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 3});
    creator.CreateTableIfMissing(QStringLiteral("Target.db"));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();
    // A dialog for which no answer was pushed fails the test and names itself. So an answer has to
    // be pushed before the click that opens the dialog, and a run that pushes none also proves
    // that nothing was asked.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Shop = Folder.AddShop(1, Tp(u"本店"));
    Branch = Folder.AddShop(2, Tp(u"支店"));
    Hanako = AddStaff(11, Tp(u"山田"), Tp(u"花子"), Shop);
    Jiro = AddStaff(12, Tp(u"佐藤"), Tp(u"次郎"), Shop);
    CurrentShop = Shop;
    // This pair decides whether the editor takes input: with InputByShop on, the front role may
    // edit. ReadOnlyWithoutTheRoleTheSettingNames goes through the other combinations; the tests
    // that type into cells rely on the values set here.
    Environment->ApplicationKinds = TIntSet{akFront};
    Environment->Target.InputByShop = true;
  }

  // The order of the calls matters for the list tests: Hanako is added before Jiro and is expected
  // in column 2, Jiro in column 3. Both belong to shop 1, which leaves shop 2 with no staff
  // columns.
  TStaff* AddStaff(int id, const QString& family, const QString& first, TShop* shop) {
    TStaff* staff = Folder.AddStaff(id, family);
    staff->FirstName = first;
    staff->SetShop(shop);
    return staff;
  }
  // A stored target: the values by caption, each in its item's own type.
  static void Store(uint8_t ownerType, int ownerID, int year, int month,
                    std::initializer_list<std::pair<const char16_t*, double>> values, uint8_t status = sisInputting) {
    // The assertion in the loop returns from this helper alone. With a caption the catalogue does
    // not have, SetItemValue gets a null item and gives false: the test is marked as failed but
    // runs on, and the target is not stored.
    auto score = TVesmarScore::NewForOwner(ownerType);
    score->InitItems();
    for (const auto& [caption, value] : values)
      ASSERT_TRUE(TTargetEditor::SetItemValue(score->Items()->FindByCaption(QString::fromUtf16(caption)), value));
    // ScoreChanged is not called before the save, so computed items such as 客単価 do not get the
    // value their sources would give. WhatOpeningShows depends on that: it expects the editor to
    // work them out on opening.
    score->Status = status;
    ASSERT_TRUE(GetDModuleMonthly()->SaveTarget(ownerID, year, month, score.get()));
  }
  // The month key is the sheet's identity for the editor: May 2024 gives 202405, and from it come
  // the month shown and the reference months, 202404 on the first tab and 202305 on the second.
  // The caption set here is what the editor shows as its header.
  static std::unique_ptr<TVesmarScore> Loaded(uint8_t ownerType, int ownerID, int year, int month) {
    auto score = TVesmarScore::NewForOwner(ownerType);
    score->SetID(EncodeYearMonth(year, month));
    score->SetCaption(QStringLiteral("%1年%2月度の目標").arg(year).arg(month));
    GetDModuleMonthly()->LoadTarget(ownerID, year, month, score.get());
    return score;
  }
  int StoredStatus(int ownerType, int ownerID, int year, int month) const {
    // MAX over no matching rows still returns one row, holding NULL. That becomes -1 and keeps
    // "nothing stored" apart from a target stored with status 0.
    const QVariant v = Folder.Value(
        QStringLiteral("SELECT MAX(Status) FROM Target WHERE Year=? AND Month=? AND OwnerType=? AND OwnerID=?"),
        {year, month, ownerType, ownerID});
    return v.isNull() ? -1 : v.toInt();
  }

  // Expected months hang on this date: the list opens on January to December 2024, and a sheet
  // without a month key opens as May 2024. Moving the clock to another year changes both.
  FixedClock Clock{EncodeDateTime(2024, 5, 20, 10, 0, 0, 0)};
  TScoresTestFolder Folder;
  TScriptedDialogs Dialogs;
  TShop* Shop = nullptr;
  TShop* Branch = nullptr;
  TStaff* Hanako = nullptr;
  TStaff* Jiro = nullptr;
};

// Row 0 holds the headers and column 1 the item captions, so a found row is at least 1 and -1
// means the item is not shown. Rows are looked up by caption because the item settings change
// which rows exist and where they stand.
int TpRowOf(const TStringGrid* grid, const QString& caption) {
  for (int r = 1; r < grid->RowCount(); ++r)
    if (grid->Cells(1, r) == caption) return r;
  return -1;
}

// The dialog on the screen, so that its grid has cells to put the editor on.
void TpShow(QDialog& form) {
  // A form that is already visible is left alone, so TpType can call this for each cell it types
  // into. The events are processed so that the show and the layout are done before a cell is
  // edited or measured.
  if (form.isVisible()) return;
  form.show();
  QCoreApplication::processEvents();
}

// Types into the target cell of the item, as the grid's editor does.
void TpType(TTargetEditor& ed, const QString& caption, const QString& text) {
  TpShow(ed);
  // As in Store, a failing assertion leaves only this helper; the calling test goes on to its own
  // checks.
  const int row = TpRowOf(ed.GridTarget, caption);
  ASSERT_GT(row, 0) << caption.toStdString();
  ed.GridTarget->SetCol(2);
  ed.GridTarget->SetRow(row);
  // Column 2 of an input row opens the cell editor as soon as it becomes the current cell. A
  // computed row such as 客単価 opens none, so this helper works for input items only.
  ASSERT_TRUE(ed.GridTarget->EditorMode()) << caption.toStdString();
  // The text replaces the whole content of the cell, so what an earlier call typed there does not
  // mix with it.
  ed.GridTarget->InplaceEditor()->SetEditText(text);
}

// ---- the score item settings ------------------------------------------------------------------

class ScoreItemSettings : public TargetPages {
 protected:
  // The two kinds begin with different ticks, so a dialog that read the other kind's key would
  // show it at once. 999 is an ID the catalogue does not have.
  ScoreItemSettings()
      : TargetPages(QStringLiteral("[Score]\nShopTarget_VisibleItems=12\nStaffTarget_VisibleItems=11,15,999\n")) {}
  // Runs the dialog for the kind; the drive acts on it and gives the button that closes it.
  bool Run(uint8_t kind, const std::function<TXvButton*(TScoreSettingDlg&)>& drive) {
    // The answer is queued first because Execute does not return until the dialog is closed. The
    // inner lambda holds drive by reference, which is valid since it runs inside Execute, while
    // the caller's function object still exists. The cast requires the settings dialog to be the
    // next dialog that opens. A drive that returns no button closes it as Cancel.
    Dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
      auto& dlg = static_cast<TScoreSettingDlg&>(form);
      TXvButton* close = drive(dlg);
      if (!close) return int(mrCancel);
      close->Click();
      return dlg.ModalResult();
    }));
    return GetScoreSettingDlg()->Execute(kind);
  }
  static QString IniValue(const char* key) {
    // The default text tells a key that is absent from a key stored with an empty text. The second
    // half of the next test needs this difference, as unticking everything is expected to store an
    // empty text.
    return Environment->ReadString(QStringLiteral("Score"), QString::fromLatin1(key), QStringLiteral("(none)"));
  }
};

TEST_F(ScoreItemSettings, AllTickedStoresTheSixtySevenIDsAndNoneAnEmptyText) {
  QStringList all;
  for (int i = 0; i < ScoreCatalogueCount(); ++i) all << QString::number(ScoreCatalogue()[i].ID);
  ASSERT_TRUE(Run(sotShop, [](TScoreSettingDlg& dlg) {
    EXPECT_EQ(dlg.HeaderText(), Tp(u"目標に表示する成績項目を選択してください"));
    EXPECT_TRUE(dlg.CLBoxScore->item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(dlg.ComboOwnerType->currentText(), Tp(u"店舗目標"));
    EXPECT_FALSE(dlg.ComboOwnerType->isEnabled());
    EXPECT_EQ(dlg.CLBoxScore->count(), 67);
    EXPECT_EQ(dlg.CheckedIDs(), QStringLiteral("12"));
    dlg.ButtonCheckAll->Click();
    return dlg.ButtonOK;
  }));
  EXPECT_EQ(IniValue("ShopTarget_VisibleItems"), all.join(u','));
  EXPECT_EQ(Environment->Score.ShopTarget_VisibleItems, all.join(u','));
  EXPECT_EQ(IniValue("StaffTarget_VisibleItems"), QStringLiteral("11,15,999")) << "the other kind's key stays";

  ASSERT_TRUE(Run(sotShop, [](TScoreSettingDlg& dlg) {
    EXPECT_EQ(dlg.ComboOwnerType->count(), 2) << "filled afresh";
    // Sixty-seven IDs are parted by 66 commas. The ticks are those the first run stored, so this
    // also checks that the choice is read back when the dialog opens again.
    EXPECT_EQ(dlg.CheckedIDs().count(u',') + 1, 67);
    dlg.ButtonUnCheckAll->Click();
    return dlg.ButtonOK;
  }));
  EXPECT_EQ(IniValue("ShopTarget_VisibleItems"), QString());
  EXPECT_EQ(Environment->Score.ShopTarget_VisibleItems, QString());
  // An empty choice does not hide everything: with no IDs stored, a new sheet has each of its
  // items enabled. A text that names only unknown IDs is another matter; "999" leaves the editor
  // without any item row, as GridRowsCategoriesAndItemSettings shows.
  auto sheet = TVesmarScore::NewForOwner(sotShop);
  sheet->InitItems();
  for (const TVesmarGeneralItem* item : *sheet->Items()) EXPECT_TRUE(item->GetEnabled()) << item->ID();
}

TEST_F(ScoreItemSettings, StaffKindShowsItsTicksAndCancelChangesNothing) {
  // The whole file is compared byte by byte after Cancel, so a write of any key, not only of the
  // two item lists, would be noticed.
  const QByteArray before = ReadBytes(Folder.Path() + QStringLiteral("/Vesmar_J.ini"));
  EXPECT_FALSE(Run(sotStaff, [](TScoreSettingDlg& dlg) {
    EXPECT_EQ(dlg.ComboOwnerType->currentText(), Tp(u"個人目標"));
    EXPECT_FALSE(dlg.ComboOwnerType->isEnabled());
    EXPECT_EQ(dlg.CheckedIDs(), QStringLiteral("11,15")) << "999 is no item";
    // The other kind's choice, were the kind switched.
    dlg.ComboOwnerType->setCurrentIndex(0);
    // The combo is disabled for the user and its index is moved in code, so the test calls the
    // change handler itself to bring up the other kind's ticks.
    dlg.ComboOwnerTypeChange();
    EXPECT_EQ(dlg.CheckedIDs(), QStringLiteral("12"));
    dlg.ButtonCheckAll->Click();
    return dlg.ButtonCancel;
  }));
  EXPECT_EQ(ReadBytes(Folder.Path() + QStringLiteral("/Vesmar_J.ini")), before);
  EXPECT_EQ(Environment->Score.ShopTarget_VisibleItems, QStringLiteral("12"));
  EXPECT_EQ(Environment->Score.StaffTarget_VisibleItems, QStringLiteral("11,15,999"));

  // OK stores what is ticked; an ID not in the catalogue is dropped.
  ASSERT_TRUE(Run(sotStaff, [](TScoreSettingDlg& dlg) {
    EXPECT_EQ(dlg.CheckedIDs(), QStringLiteral("11,15")) << "the cancelled ticks are gone";
    // Row 2 is the item with ID 13. The stored text becomes 11,13,15: the IDs stand in catalogue
    // order and not in the order of ticking, and 999 is gone because only ticked rows are
    // collected.
    dlg.CLBoxScore->item(2)->setCheckState(Qt::Checked);  // 総売上
    return dlg.ButtonOK;
  }));
  EXPECT_EQ(IniValue("StaffTarget_VisibleItems"), QStringLiteral("11,13,15"));
  EXPECT_EQ(IniValue("ShopTarget_VisibleItems"), QStringLiteral("12"));
  auto staffSheet = TVesmarScore::NewForOwner(sotStaff);
  staffSheet->InitItems();
  EXPECT_TRUE(FOUND(staffSheet->Items()->FindByID(13))->GetEnabled()) << "later sheets use it at once";
  EXPECT_FALSE(FOUND(staffSheet->Items()->FindByID(14))->GetEnabled());
}

// ---- the target editor ------------------------------------------------------------------------

class TargetEditor : public TargetPages {
 protected:
  // The base fixture is built first, so Shop is already set when it is handed to the editor. One
  // editor serves all runs of a test: its chosen tab, shop and staff member stay from one run to
  // the next until the test changes them.
  TargetEditor() : Editor(TCustomSmallDlg::Create<TTargetEditor>()) {
    Editor->Shop = Shop;
    Editor->Staff = nullptr;
  }
  // Runs the editor on the score; the drive acts and gives the modal result it closes with.
  bool Run(TVesmarScore* score, const std::function<int(TTargetEditor&)>& drive) {
    // The drive's return value becomes the modal result, and Execute turns it into true or false.
    // The queued answer must be the first one consumed, so a drive pushes the answers to the
    // editor's own questions from inside, after the editor has opened.
    Dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
      const int result = drive(static_cast<TTargetEditor&>(form));
      // TpShow may have put the editor on the screen. Hiding it here lets the next run begin with
      // a hidden form, which the focus check in WhatOpeningShows needs, as it looks at the first
      // show of each run.
      form.hide();
      return result;
    }));
    return Editor->Execute(score);
  }
  // With the status at 入力中 OK asks a question, so its answer must be queued before this call. If
  // the question is cancelled the result is mrNone and the dialog stays open for another try.
  static int ClickOK(TTargetEditor& ed) {
    ed.ButtonOK->Click();
    return ed.ModalResult();
  }
  std::unique_ptr<TTargetEditor> Editor;
};

TEST_F(TargetEditor, TypedTextsBecomeTheItemsValues) {
  auto score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [this](TTargetEditor& ed) {
    // Target() is the editor's own working sheet and not the score passed in. That is why the
    // score still has 客数 0 after this run ends with Cancel.
    TVesmarScore* t = ed.Target();
    // The cases cover yen signs and backslash, separators, full-width digits and blanks. Halves go
    // to the even neighbour for a whole-number item: 12.5 gives 12, 13.5 gives 14. Money keeps
    // four decimals: 0.12344 gives 0.1234, 0.12346 gives 0.1235. 2147483647 and -2147483648 are
    // the ends of a 32-bit integer, and 922,337,203,685,477 is the largest whole amount of money.
    const struct {
      const char16_t* Caption;
      const char16_t* Text;
      double Value;
    } cases[] = {
        {u"客数", u"1,234", 1234},      {u"客数", u"￥1234", 1233 + 1},  {u"客数", u"\\1234", 1234},
        {u"客数", u"¥1,235", 1235},     {u"客数", u"１，２３６", 1236},  {u"客数", u"12.5", 12},
        {u"客数", u"13.5", 14},         {u"客数", u"", 0},               {u"客数", u" 7 ", 7},
        {u"技術売上", u"300,000", 300000}, {u"技術売上", u"0.12344", 0.1234}, {u"技術売上", u"0.12346", 0.1235},
        {u"客数", u"2147483647", 2147483647}, {u"客数", u"-2147483648", -2147483648.0},
        {u"技術売上", u"922,337,203,685,477", 922337203685477.0}, {u"スタッフ数", u"2.5", 2.5},
    };
    // The cases run on one sheet, each overwriting the last. The empty text follows 13.5, so the
    // cell's item held 14 and the expected 0 is really written, not just the starting value.
    for (const auto& c : cases) {
      TpType(ed, QString::fromUtf16(c.Caption), QString::fromUtf16(c.Text));
      EXPECT_DOUBLE_EQ(FOUND(t->Items()->FindByCaption(QString::fromUtf16(c.Caption)))->GetAsFloat(), c.Value)
          << QString::fromUtf16(c.Text).toStdString();
    }
    EXPECT_EQ(FOUND(t->Items()->FindByCaption(Tp(u"客数")))->ValueType(), svtInteger);
    EXPECT_EQ(FOUND(t->Items()->FindByCaption(Tp(u"技術売上")))->ValueType(), svtCurrency);
    // Not a number, or more than the item holds: the message, and the item keeps its value.
    TpType(ed, Tp(u"客数"), QStringLiteral("77"));
    TpType(ed, Tp(u"技術売上"), QStringLiteral("500"));
    // The edge cases lie one step beyond what the item holds: 2147483648 and -2147483649 for the
    // integer, 922337203685478 for money. 1e400 is more than a double can hold. The known values
    // 77 and 500 are checked after each refusal, so a partly applied input would show.
    const struct {
      const char16_t* Caption;
      const char16_t* Text;
    } refused[] = {{u"客数", u"abc"},        {u"客数", u"1.2.3"},       {u"客数", u"1e400"},
                   {u"客数", u"3000000000"}, {u"客数", u"2147483648"},  {u"客数", u"-2147483649"},
                   {u"客数", u"9999999999"}, {u"技術売上", u"922337203685478"}, {u"技術売上", u"1e15"}};
    for (const auto& r : refused) {
      const QString caption = QString::fromUtf16(r.Caption), text = QString::fromUtf16(r.Text);
      // One message per refused text: the answer is queued before typing, because the message
      // comes up while the text is being set.
      Dialogs.Push(TDialogAnswer::Message(mrOk));
      TpType(ed, caption, text);
      EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("「") + text + Tp(u"」は正しい数値ではありません")))
          << Dialogs.Last().Text.toStdString();
      EXPECT_EQ(t->GetInteger(Tp(u"客数")), 77) << text.toStdString();
      EXPECT_EQ(t->GetCurrency(Tp(u"技術売上")), Currency(500)) << text.toStdString();
      EXPECT_EQ(ed.GridTarget->Cells(2, TpRowOf(ed.GridTarget, caption)), text) << "the cell keeps the text as typed";
    }
    // A computed item takes no input, and its row follows its sources at once.
    TpType(ed, Tp(u"技術売上"), QStringLiteral("300000"));
    TpType(ed, Tp(u"客数"), QStringLiteral("120"));
    // 客単価 is 技術売上 divided by 客数: 300,000 ÷ 120 gives 2,500. With 1234 customers it is about
    // 243.11, shown as 243. The computed row is formatted again on each change, while the row
    // typed into keeps the user's text.
    const int average = TpRowOf(ed.GridTarget, Tp(u"客単価"));
    EXPECT_EQ(ed.GridTarget->Cells(2, average), QStringLiteral("2,500"));
    TpType(ed, Tp(u"客数"), QStringLiteral("1234"));
    EXPECT_EQ(ed.GridTarget->Cells(2, TpRowOf(ed.GridTarget, Tp(u"客数"))), QStringLiteral("1234"))
        << "an input cell keeps the text as typed";
    EXPECT_EQ(ed.GridTarget->Cells(2, average), QStringLiteral("243")) << "300000 / 1234";
    // The current column is still 2 here, so it is the row being a computed one that closes the
    // cell editor. The next step does the reverse, an input row in the caption column.
    ed.GridTarget->SetRow(average);
    EXPECT_FALSE(ed.GridTarget->EditorMode());
    ed.GridTarget->SetCol(1);
    ed.GridTarget->SetRow(TpRowOf(ed.GridTarget, Tp(u"客数")));
    EXPECT_FALSE(ed.GridTarget->EditorMode()) << "only the target column is edited";
    return int(mrCancel);
  });
  EXPECT_EQ(score->GetInteger(Tp(u"客数")), 0) << "Cancel leaves the given sheet";
}

TEST_F(TargetEditor, ComputedItemsFollowTheirSources) {
  auto sheet = TVesmarScore::NewForOwner(sotShop);
  sheet->InitItems();
  auto set = [&](const char16_t* caption, double value) {
    ASSERT_TRUE(TTargetEditor::SetItemValue(sheet->Items()->FindByCaption(QString::fromUtf16(caption)), value));
  };
  set(u"技術売上", 300000);
  set(u"客数", 120);
  set(u"総売上", 100000);
  set(u"総客数", 3);
  set(u"スタッフ数", 2.5);
  set(u"カラー客数", 30);
  set(u"パーマ客数", 12);
  set(u"P＆C客数", 6);
  set(u"トリートメント客数", 3);
  set(u"ストレート客数", 1);
  set(u"材料原価", 30000);
  // ScoreChanged does the computing on any sheet, without a dialog. Setting an item's value alone
  // does not update the results, so the call has to follow the changes.
  TTargetEditor::ScoreChanged(sheet.get());
  // The shares divide by 客数: 30 ÷ 120 = 0.25, 3 ÷ 120 = 0.025. 材料比率 is 30,000 ÷ 300,000 = 0.1,
  // measured against 技術売上; against the 総売上 of 100,000 it would be 0.3. パーヘッド is 300,000 ÷ 2.5 =
  // 120,000, and 総客単価 100,000 ÷ 3, cut to money's four decimals.
  const struct {
    const char16_t* Caption;
    double Value;
  } results[] = {{u"客単価", 2500},        {u"総客単価", 33333.3333}, {u"パーヘッド", 120000},
                 {u"カラー比率", 0.25},    {u"パーマ比率", 0.1},      {u"P＆C比率", 0.05},
                 {u"トリートメント比率", 0.025}, {u"ストレート比率", 1.0 / 120}, {u"材料比率", 0.1}};
  for (const auto& r : results)
    EXPECT_DOUBLE_EQ(FOUND(sheet->Items()->FindByCaption(QString::fromUtf16(r.Caption)))->GetAsFloat(), r.Value)
        << QString::fromUtf16(r.Caption).toStdString();
  // The raw number counts ten-thousandths, so 333333333 is 33,333.3333. Shares are held as
  // fractions but shown in percent with one decimal: 0.25 reads 25.0.
  EXPECT_EQ(sheet->GetCurrency(Tp(u"総客単価")), Currency::FromRaw(333333333)) << "four decimals";
  EXPECT_EQ(sheet->GetText(Tp(u"カラー比率")), QStringLiteral("25.0"));

  // 客数 0: the average and the five shares of 客数 are 0; the others keep their sources.
  set(u"客数", 0);
  TTargetEditor::ScoreChanged(sheet.get());
  for (const char16_t* caption : {u"客単価", u"カラー比率", u"パーマ比率", u"P＆C比率", u"トリートメント比率", u"ストレート比率"})
    EXPECT_EQ(FOUND(sheet->Items()->FindByCaption(QString::fromUtf16(caption)))->GetAsFloat(), 0)
        << QString::fromUtf16(caption).toStdString();
  EXPECT_DOUBLE_EQ(FOUND(sheet->Items()->FindByCaption(Tp(u"材料比率")))->GetAsFloat(), 0.1);
  EXPECT_EQ(FOUND(sheet->Items()->FindByCaption(Tp(u"客単価")))->ValueType(), svtCurrency) << "the type stays";

  // A source that is no number divides nothing.
  set(u"客数", 120);
  TTargetEditor::ScoreChanged(sheet.get());
  // The average is first brought back to 2,500. The 0 expected below then comes from the text in
  // 客数 and is not left over from the zero count tried before.
  ASSERT_EQ(sheet->GetCurrency(Tp(u"客単価")), Currency(2500));
  FOUND(sheet->Items()->FindByCaption(Tp(u"客数")))->SetAsString(QStringLiteral("abc"));
  // Here the text stands in the dividend, in 客数 it stands in the divisor. Either way the result is
  // 0.
  FOUND(sheet->Items()->FindByCaption(Tp(u"材料原価")))->SetAsString(QStringLiteral("abc"));
  TTargetEditor::ScoreChanged(sheet.get());
  EXPECT_EQ(FOUND(sheet->Items()->FindByCaption(Tp(u"客単価")))->GetAsFloat(), 0);
  EXPECT_EQ(FOUND(sheet->Items()->FindByCaption(Tp(u"材料比率")))->GetAsFloat(), 0);

  // A money result holds up to the largest whole amount of money; one yen more is kept as a
  // float (technique sales ÷ 0.5 staff members).
  ASSERT_TRUE(sheet->SetFloat(Tp(u"スタッフ数"), 0.5));
  const TVesmarGeneralItem* perHead = FOUND(sheet->Items()->FindByCaption(Tp(u"パーヘッド")));
  // The raw value is 461,168,601,842,738.5; divided by 0.5 it is 922,337,203,685,477, which money
  // still holds. The next amount, 461,168,601,842,739, gives 922,337,203,685,478. In
  // ten-thousandths that exceeds a signed 64-bit integer, so the result must change to a float and
  // not wrap around.
  ASSERT_TRUE(sheet->SetCurrency(Tp(u"技術売上"), Currency::FromRaw(4611686018427385000)));
  TTargetEditor::ScoreChanged(sheet.get());
  EXPECT_EQ(perHead->GetValue(), TScoreVariant(Currency(922337203685477LL))) << "the largest amount: money";
  ASSERT_TRUE(sheet->SetCurrency(Tp(u"技術売上"), Currency::FromRaw(4611686018427390000)));
  TTargetEditor::ScoreChanged(sheet.get());
  EXPECT_EQ(perHead->GetValue(), TScoreVariant(922337203685478.0)) << "one yen beyond it: a float";

  // A sheet without a source gives 0; one without the result is left alone.
  sheet->Items()->Clear();
  // Of the two sources of 客単価 only 技術売上 is in the sheet. The absent 客数 gives no divisor, so the
  // old 99 must give way to 0. The other results have no item here, and the count of 2 shows that
  // none is added for them.
  sheet->Items()->AddItem(16, Tp(u"客単価"), svtCurrency, TScoreVariant(Currency(99)));
  sheet->Items()->AddItem(11, Tp(u"技術売上"), svtCurrency, TScoreVariant(Currency(5000)));
  TTargetEditor::ScoreChanged(sheet.get());
  EXPECT_EQ(FOUND(sheet->Items()->FindByID(16))->GetAsFloat(), 0);
  EXPECT_EQ(sheet->Items()->Count(), 2);
}

TEST_F(TargetEditor, WhatAnItemTakesAndWhatARaiseLeaves) {
  auto sheet = TVesmarScore::NewForOwner(sotShop);
  sheet->InitItems();
  TVesmarGeneralItem* count = sheet->Items()->FindByID(14);
  ASSERT_NE(count, nullptr);
  // Null, not-a-number and infinity are refused by the return value, with the item left at its 0.
  // Store and the editor's input both go through this function, so its answer decides whether a
  // typed value is taken.
  EXPECT_FALSE(TTargetEditor::SetItemValue(nullptr, 1));
  EXPECT_FALSE(TTargetEditor::SetItemValue(count, std::nan("")));
  EXPECT_FALSE(TTargetEditor::SetItemValue(count, HUGE_VAL));
  EXPECT_EQ(count->GetAsInteger(), 0);
  // An item holding a text that is no number takes a number all the same, in its own type.
  count->SetValue(TScoreVariant(QStringLiteral("abc")));
  EXPECT_TRUE(TTargetEditor::SetItemValue(count, 3));
  EXPECT_EQ(count->GetAsInteger(), 3);
  EXPECT_EQ(count->ValueType(), svtInteger);
  // Item 92 holds text by its own type. A number is therefore stored as text and can still be read
  // back as 5.5, in contrast to item 14, which returns to an integer after having held "abc".
  TVesmarGeneralItem* text = sheet->Items()->FindByID(92);
  ASSERT_NE(text, nullptr);
  text->SetAsString(QStringLiteral("見込み"));
  EXPECT_TRUE(TTargetEditor::SetItemValue(text, 5.5));
  EXPECT_EQ(text->ValueType(), svtString);
  EXPECT_DOUBLE_EQ(text->GetAsFloat(), 5.5);
  // A raise leaves a text that is no number as it is and raises one that is.
  text->SetAsString(QStringLiteral("100"));
  TVesmarGeneralItem* memo = sheet->Items()->FindByID(93);
  ASSERT_NE(memo, nullptr);
  memo->SetAsString(QStringLiteral("abc"));
  // A raise of 10 % turns the text 100 into 110 and skips "abc", which has no number to raise. The
  // integer item goes from 3 to 3.3 and, holding whole numbers only, stays at 3: small counts may
  // not move at all.
  TTargetEditor::ApplyIncrease(sheet.get(), 10);
  EXPECT_EQ(memo->GetDisplayText(), QStringLiteral("abc"));
  EXPECT_DOUBLE_EQ(text->GetAsFloat(), 110);
  EXPECT_EQ(count->GetAsInteger(), 3) << "3.3";
}

TEST_F(TargetEditor, RaisedCopyOfTheReferenceAndItsRate) {
  Store(sotShop, 1, 2024, 4, {{u"客数", 104}, {u"技術売上", 300000}, {u"スタッフ数", 2.5}}, sisDone);
  auto score = Loaded(sotShop, 1, 2024, 5);
  // The first tab refers to the month before the target's, so the sheet for May is compared with
  // the April target stored above.
  Editor->TabsRefer->setCurrentIndex(0);
  ASSERT_TRUE(Run(score.get(), [this](TTargetEditor& ed) {
    EXPECT_EQ(ed.LabelReferInfo->text(), Tp(u" 2024年4月度の店舗目標"));
    // The stored April target had no computed average; the reference works it out like the target
    // does: 300,000 ÷ 104 is about 2,884.6, shown as 2,885.
    EXPECT_EQ(ed.GridRefer->Cells(2, TpRowOf(ed.GridRefer, Tp(u"客単価"))), QStringLiteral("2,885"));
    // A rate of 0 is refused.
    ed.SBoxUpRate->SetValue(0);
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ed.ButtonUpCopyFromRefer->Click();
    EXPECT_EQ(Dialogs.Last().Text, Tp(u"正しい増加率を入力してください"));
    EXPECT_EQ(ed.Target()->GetInteger(Tp(u"客数")), 0);
    // Asked, and Cancel copies nothing.
    ed.SBoxUpRate->SetValue(10);
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    ed.ButtonUpCopyFromRefer->Click();
    EXPECT_EQ(Dialogs.Last().Text, Tp(u"「 2024年4月度の店舗目標」を\r\n10％増加させた数字を目標にコピーします。\r\nよろしいですか？"));
    EXPECT_EQ(ed.Target()->GetInteger(Tp(u"客数")), 0);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    ed.ButtonUpCopyFromRefer->Click();
    TVesmarScore* t = ed.Target();
    // 104 raised by 10 % is 114.4, kept as 114. 客単価 is then computed from the raised items,
    // 330,000 ÷ 114 = 2,894.7368, and not raised itself, which would give about 3,173. パーヘッド stays
    // at 120,000 because sales and staff both grew by a tenth.
    EXPECT_EQ(t->GetInteger(Tp(u"客数")), 114);
    EXPECT_EQ(t->GetCurrency(Tp(u"技術売上")), Currency(330000));
    EXPECT_DOUBLE_EQ(FOUND(t->Items()->FindByCaption(Tp(u"スタッフ数")))->GetAsFloat(), 2.75);
    EXPECT_EQ(t->GetCurrency(Tp(u"客単価")), Currency::FromRaw(28947368)) << "from the raised values";
    EXPECT_EQ(t->GetCurrency(Tp(u"パーヘッド")), Currency(120000));
    EXPECT_EQ(t->Status, sisInputting);
    EXPECT_EQ(t->ID(), 202405) << "the target keeps its month";
    EXPECT_EQ(t->GetCaption(), Tp(u"2024年5月度の目標"));
    EXPECT_EQ(ed.GridTarget->Cells(2, TpRowOf(ed.GridTarget, Tp(u"客数"))), QStringLiteral("114"));
    // 1 % is a rate too; a plain copy takes the reference as it is.
    ed.SBoxUpRate->SetValue(1);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    ed.ButtonUpCopyFromRefer->Click();
    // 104 × 1.01 is 105.04, kept as 105. The raise starts from the reference each time: from the
    // 114 already in the target it would have come to 115.
    EXPECT_EQ(t->GetInteger(Tp(u"客数")), 105);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    ed.ButtonCopyFromRefer->Click();
    EXPECT_EQ(t->GetInteger(Tp(u"客数")), 104);
    EXPECT_EQ(t->GetCurrency(Tp(u"技術売上")), Currency(300000));
    EXPECT_EQ(t->Status, sisInputting) << "the reference was 入力済み";
    ed.SBoxUpRate->SetValue(10);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    ed.ButtonUpCopyFromRefer->Click();
    // This answer is for OK's question whether the target is 入力済み. It is queued after the copy's
    // own question has been answered, as answers are used in the order they are pushed. No still
    // closes the editor with OK, so the raised values reach the score.
    Dialogs.Push(TDialogAnswer::Message(mrNo));
    return ClickOK(ed);
  }));
  EXPECT_EQ(score->GetInteger(Tp(u"客数")), 114);

  // A reference month without a stored target: status 0 and the catalogue's values; copying
  // it empties the target.
  Editor->TabsRefer->setCurrentIndex(1);
  Run(score.get(), [this](TTargetEditor& ed) {
    EXPECT_EQ(ed.Refer(1)->ID(), 202305);
    EXPECT_EQ(ed.Refer(1)->Status, sisNone);
    EXPECT_EQ(ed.Refer(1)->GetInteger(Tp(u"客数")), 0);
    // The score came into this run with 客数 114 from the run above, so the 0 that follows shows
    // that an unentered reference does overwrite the target. Its sisNone status is not taken over:
    // the target is 入力中.
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    ed.ButtonCopyFromRefer->Click();
    EXPECT_EQ(Dialogs.Last().Text, Tp(u"「 2023年5月度の店舗目標」を目標にコピーします。\r\nよろしいですか？"));
    EXPECT_EQ(ed.Target()->GetInteger(Tp(u"客数")), 0);
    EXPECT_EQ(ed.Target()->Status, sisInputting);
    return int(mrCancel);
  });
}

TEST_F(TargetEditor, ReferencesOfEachTab) {
  // Each stored target has a 客数 of its own, so the number read back tells exactly which month and
  // which owner the editor used. Shop 2 and Jiro have an April too, which would show if owners
  // were mixed up.
  Store(sotShop, 1, 2023, 12, {{u"客数", 12}});
  Store(sotShop, 1, 2023, 1, {{u"客数", 1}});
  Store(sotShop, 1, 2024, 1, {{u"客数", 101}});
  Store(sotShop, 1, 2024, 4, {{u"客数", 40}});
  Store(sotShop, 1, 2023, 5, {{u"客数", 23}});
  Store(sotStaff, 12, 2024, 4, {{u"客数", 7}});
  Store(sotShop, 2, 2024, 4, {{u"客数", 99}});
  // January goes back over the year's end: 2024/1 refers to 2023/12 on the first tab and to 2023/1
  // on the second. Hanako has nothing stored, so her row expects the right month with 客数 0 and not
  // the shop's 40.
  const struct {
    int Year, Month, Tab;
    TStaff* Staff;
    int Refer, Count;
  } cases[] = {
      {2024, 5, 0, nullptr, 202404, 40}, {2024, 1, 0, nullptr, 202312, 12}, {2024, 2, 0, nullptr, 202401, 101},
      {2024, 5, 1, nullptr, 202305, 23},
      {2024, 1, 1, nullptr, 202301, 1},  {2024, 5, 0, Jiro, 202404, 7},     {2024, 5, 0, Hanako, 202404, 0},
  };
  for (const auto& c : cases) {
    auto score = Loaded(c.Staff ? sotStaff : sotShop, c.Staff ? c.Staff->ID() : 1, c.Year, c.Month);
    // Staff decides whose references are read, the shop's when it is null. It has to match the
    // owner of the score loaded above; the editor is told the owner through these fields, set
    // before it runs.
    Editor->Staff = c.Staff;
    // The tab is chosen before the run, so it is the opening itself that must load this tab's
    // month.
    Editor->TabsRefer->setCurrentIndex(c.Tab);
    Run(score.get(), [&](TTargetEditor& ed) {
      EXPECT_EQ(ed.Refer(c.Tab)->ID(), c.Refer) << c.Year << "/" << c.Month << " tab " << c.Tab;
      EXPECT_EQ(ed.Refer(c.Tab)->GetInteger(Tp(u"客数")), c.Count) << c.Refer;
      EXPECT_EQ(ed.GridRefer->Cells(2, TpRowOf(ed.GridRefer, Tp(u"客数"))), QString::number(c.Count));
      EXPECT_TRUE(ed.LabelReferInfo->text().endsWith(c.Staff ? Tp(u"月度の個人目標") : Tp(u"月度の店舗目標")));
      return int(mrCancel);
    });
  }
  // Without a shop the shop's reference is the current shop's.
  Editor->Shop = nullptr;
  Editor->Staff = nullptr;
  // The score below is still shop 1's, whose April has 40. The expected 99 is stored for shop 2
  // only and so proves that the current shop was used.
  CurrentShop = Branch;
  Editor->TabsRefer->setCurrentIndex(0);
  auto score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [](TTargetEditor& ed) {
    EXPECT_EQ(ed.Refer(0)->GetInteger(Tp(u"客数")), 99);
    // Another tab reads its month at once.
    ed.TabsRefer->setCurrentIndex(1);
    EXPECT_EQ(ed.Refer(1)->ID(), 202305);
    EXPECT_EQ(ed.LabelReferInfo->text(), Tp(u" 2023年5月度の店舗目標"));
    // The chosen tab outlives the run. The next run looks at the first reference, so that tab has
    // to be the open one when the editor starts.
    ed.TabsRefer->setCurrentIndex(0);
    return int(mrCancel);
  });
  // No shop at all: the shop 0 (none stored).
  CurrentShop = nullptr;
  Run(score.get(), [](TTargetEditor& ed) {
    EXPECT_EQ(ed.Refer(0)->GetInteger(Tp(u"客数")), 0);
    return int(mrCancel);
  });
}

TEST_F(TargetEditor, OpeningSetsInputtingAndOKAsksForDone) {
  Store(sotShop, 1, 2024, 5, {{u"客数", 50}}, sisDone);
  auto score = Loaded(sotShop, 1, 2024, 5);
  ASSERT_EQ(score->Status, sisDone);
  ASSERT_TRUE(Run(score.get(), [this](TTargetEditor& ed) {
    // Opening puts the working sheet back to 入力中 although the stored target is sisDone. A finished
    // target that is opened and accepted must therefore be confirmed again, or it ends as 入力中.
    EXPECT_EQ(ed.ComboStatus->currentText(), Tp(u"入力中"));
    EXPECT_EQ(ed.HeaderText(), Tp(u"2024年5月度の目標"));
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    EXPECT_EQ(ClickOK(ed), mrNone) << "Cancel keeps the dialog open";
    EXPECT_EQ(Dialogs.Last().Text, Tp(u"このデータを入力済みに設定しますか？"));
    Dialogs.Push(TDialogAnswer::Message(mrNo));
    return ClickOK(ed);
  }));
  EXPECT_EQ(score->Status, sisInputting) << "No keeps 入力中";
  EXPECT_EQ(score->GetInteger(Tp(u"客数")), 50);

  ASSERT_TRUE(Run(score.get(), [this](TTargetEditor& ed) {
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    return ClickOK(ed);
  }));
  EXPECT_EQ(score->Status, sisDone);

  // Status and tax mode from their selectors; with 入力済み chosen OK asks nothing.
  ASSERT_TRUE(Run(score.get(), [](TTargetEditor& ed) {
    // Index 2 is 入力済み. It must be chosen again since opening has reset the status. No answer is
    // queued for the OK below, so any question would count as unscripted and fail the test.
    ed.ComboStatus->setCurrentIndex(2);
    ed.ComboStatusChange();
    // The tax selector's index is one below the tax type: 0 for type 1, 1 for type 2. Type 0 has
    // no entry and gives index -1, which the last run of this test expects.
    ed.ComboTaxType->setCurrentIndex(1);
    ed.ComboTaxTypeChange();
    return ClickOK(ed);
  }));
  EXPECT_EQ(score->Status, sisDone);
  EXPECT_EQ(score->TaxType, 2);
  ASSERT_TRUE(Run(score.get(), [this](TTargetEditor& ed) {
    EXPECT_EQ(ed.ComboStatus->count(), 3);
    EXPECT_EQ(ed.ComboTaxType->currentText(), Tp(u"内税表示")) << "the target's tax type";
    ed.ComboStatus->setCurrentIndex(0);
    ed.ComboStatusChange();
    ed.ComboTaxType->setCurrentIndex(0);
    ed.ComboTaxTypeChange();
    // The question comes for 未入力 as well, since anything but 入力済み is asked about. No keeps the
    // status that was chosen, here sisNone, and does not turn it into 入力中.
    Dialogs.Push(TDialogAnswer::Message(mrNo));
    return ClickOK(ed);
  }));
  EXPECT_EQ(score->Status, sisNone);
  EXPECT_EQ(score->TaxType, 1);
  score->TaxType = 0;
  Run(score.get(), [](TTargetEditor& ed) {
    EXPECT_EQ(ed.ComboTaxType->currentIndex(), -1) << "no entry for no tax";
    return int(mrCancel);
  });
}

TEST_F(TargetEditor, WhatOpeningShows) {
  // Without a score there is nothing to edit: the call gives false and opens no form. No answer is
  // queued, so a form that did open would fail the test.
  EXPECT_FALSE(Editor->Execute(nullptr));
  // Stored without its computed items: they follow their sources on opening.
  Store(sotShop, 1, 2024, 2, {{u"技術売上", 300000}, {u"客数", 120}});
  auto score = Loaded(sotShop, 1, 2024, 2);
  // The same editor runs twice. The second pass shows that the focus goes to the target grid again
  // on the first show of a new run, even though the run before left it on the status selector.
  for (int run = 0; run < 2; ++run)
    Run(score.get(), [](TTargetEditor& ed) {
      EXPECT_TRUE(ed.ButtonSelectMonth->isHidden()) << "on the first tab";
      EXPECT_EQ(ed.GridTarget->Cells(2, TpRowOf(ed.GridTarget, Tp(u"客単価"))), QStringLiteral("2,500"));
      EXPECT_EQ(ed.ButtonSelectMonth->Caption(), Tp(u"2024年2月"));
      EXPECT_EQ(ed.ButtonSelectMonth->toolTip(), QStringLiteral("2024/02/01"));
      EXPECT_EQ(ed.ButtonSelectMonth->DropdownMenu(), ed.PopupMonth);
      // The target grid takes the focus when the dialog first shows, not when it shows again.
      TpShow(ed);
      // If the current cell is an open input cell, the focus sits in its cell editor and not in
      // the grid itself, so either one is accepted.
      EXPECT_TRUE(ed.focusWidget() == ed.GridTarget || ed.focusWidget() == ed.GridTarget->InplaceEditor());
      ed.ComboStatus->setFocus();
      ed.hide();
      TpShow(ed);
      EXPECT_EQ(ed.focusWidget(), ed.ComboStatus);
      return int(mrCancel);
    });
  // A sheet without a month key: this month.
  auto loose = TVesmarScore::NewForOwner(sotShop);
  loose->InitItems();
  Run(loose.get(), [](TTargetEditor& ed) {
    EXPECT_EQ(ed.ButtonSelectMonth->Caption(), Tp(u"2024年5月"));
    return int(mrCancel);
  });
}

TEST_F(TargetEditor, ReadOnlyWithoutTheRoleTheSettingNames) {
  // With InputByShop on, the front role is the one that counts; with it off, the admin role. The
  // two refused cases hold all the roles except the one needed, so no other role stands in for it.
  const struct {
    bool InputByShop;
    TIntSet Roles;
    bool Editable;
  } cases[] = {
      {true, TIntSet{akFront}, true},   {true, TIntSet{akAdmin, akOffice}, false},
      {false, TIntSet{akAdmin}, true},  {false, TIntSet{akFront, akOffice}, false},
  };
  for (const auto& c : cases) {
    // The editor was made under the fixture's settings, before these are changed. It has to work
    // out its rights on each opening, not once when it is built.
    Environment->Target.InputByShop = c.InputByShop;
    Environment->ApplicationKinds = c.Roles;
    auto score = Loaded(sotShop, 1, 2024, 5);
    const bool result = Run(score.get(), [&](TTargetEditor& ed) {
      EXPECT_EQ(ed.ReadOnly(), !c.Editable) << c.InputByShop;
      EXPECT_EQ(ed.ButtonOK->isEnabled(), c.Editable);
      EXPECT_EQ(ed.LabelReadOnlyMsg->isVisibleTo(&ed), !c.Editable);
      for (QWidget* control : std::initializer_list<QWidget*>{ed.ButtonSelectMonth, ed.ButtonReloadRefer, ed.ButtonCopyFromRefer,
                                                              ed.ButtonUpCopyFromRefer, ed.SBoxUpRate, ed.ComboStatus,
                                                              ed.ComboTaxType})
        EXPECT_EQ(control->isEnabled(), c.Editable) << control->objectName().toStdString();
      TpShow(ed);
      ed.GridTarget->SetCol(2);
      ed.GridTarget->SetRow(TpRowOf(ed.GridTarget, Tp(u"客数")));
      EXPECT_EQ(ed.GridTarget->EditorMode(), c.Editable);
      if (c.Editable) {
        ed.SetReadOnly(true);
        EXPECT_FALSE(ed.GridTarget->EditorMode()) << "the open cell editor closes";
        ed.SetReadOnly(false);
        EXPECT_TRUE(ed.GridTarget->EditorMode()) << "and opens again";
        return int(mrCancel);
      }
      // The sheet is changed in code and the form closes with mrOk, past the disabled OK button.
      // Execute must still give false and leave the score's 客数 at 0, so the rights are kept by
      // Execute and not only by the controls.
      ed.Target()->SetInteger(Tp(u"客数"), 5);
      return int(mrOk);  // however it is closed
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(score->GetInteger(Tp(u"客数")), 0);
  }
}

TEST_F(TargetEditor, MonthMenuAndTheChosenMonthsReference) {
  Store(sotShop, 1, 2023, 2, {{u"客数", 32}}, sisDone);
  // The third tab refers to a month picked from the menu. Until one is picked it shows the
  // target's own month, here May 2024.
  Editor->TabsRefer->setCurrentIndex(2);
  auto score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [](TTargetEditor& ed) {
    EXPECT_FALSE(ed.ButtonSelectMonth->isHidden());
    EXPECT_EQ(ed.ButtonSelectMonth->Caption(), Tp(u"2024年5月"));
    EXPECT_EQ(ed.ChosenMonthHint(), QStringLiteral("2024/05/01"));
    // The menu's layout, used by index below and in the list's tests: 0 to 11 are the months, 12
    // the separator, 13 the previous year and 14 the next year.
    QList<QAction*> items = ed.PopupMonth->actions();
    EXPECT_EQ(items.size(), 15);
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(items[m - 1]->text(), QStringLiteral("2024年%1月").arg(m));
    EXPECT_TRUE(items[12]->isSeparator());
    EXPECT_EQ(items[13]->text(), Tp(u"前の年"));
    items[13]->trigger();
    // A step to another year rebuilds the menu, so the actions must be fetched again; those in the
    // old list belong to the year before the step.
    items = ed.PopupMonth->actions();
    EXPECT_EQ(items.first()->text(), Tp(u"2023年1月")) << "rebuilt for the previous year";
    EXPECT_TRUE(ed.PopupMonth->isVisible()) << "and opened again";
    ed.PopupMonth->hide();
    items[1]->trigger();
    EXPECT_EQ(ed.ButtonSelectMonth->Caption(), Tp(u"2023年2月"));
    EXPECT_EQ(ed.Refer(2)->ID(), 202302);
    EXPECT_EQ(ed.Refer(2)->Status, sisDone);
    EXPECT_EQ(ed.Refer(2)->GetInteger(Tp(u"客数")), 32);
    EXPECT_EQ(ed.LabelReferInfo->text(), Tp(u" 2023年2月度の店舗目標"));
    EXPECT_EQ(ed.ButtonSelectMonth->toolTip(), QStringLiteral("2023/02/01"));
    // Picking a month does not rebuild the menu, so the 2023 actions fetched above still serve for
    // January and December.
    items[0]->trigger();
    EXPECT_EQ(ed.Refer(2)->ID(), 202301);
    items[11]->trigger();
    EXPECT_EQ(ed.Refer(2)->ID(), 202312);
    EXPECT_EQ(ed.ChosenMonthHint(), QStringLiteral("2023/12/01"));
    ed.PopupMonth->actions()[14]->trigger();
    EXPECT_EQ(ed.PopupMonth->actions().first()->text(), Tp(u"2024年1月")) << "次の年";
    ed.PopupMonth->hide();
    // Another tab hides the month button.
    ed.TabsRefer->setCurrentIndex(0);
    EXPECT_TRUE(ed.ButtonSelectMonth->isHidden());
    ed.TabsRefer->setCurrentIndex(2);
    EXPECT_FALSE(ed.ButtonSelectMonth->isHidden());
    EXPECT_EQ(ed.Refer(2)->ID(), 202312) << "the chosen month stays";
    return int(mrCancel);
  });
}

TEST_F(TargetEditor, GridRowsCategoriesAndItemSettings) {
  // Both ends of each block of IDs are listed, for example 11 and 20, then 21 and 40, so a limit
  // moved by one shows. 10 and 121 lie just outside the blocks and have no category.
  const struct {
    int ID;
    const char16_t* Category;
  } categories[] = {{10, u""},       {11, u"全般"},     {20, u"全般"},       {21, u"顧客種別"},   {40, u"顧客種別"},
                    {41, u"技術別"}, {60, u"技術別"},   {61, u"再来率"},     {70, u"再来率"},     {71, u"アプローチ"},
                    {90, u"アプローチ"}, {91, u"作業"}, {100, u"作業"},      {101, u"広告など"},  {110, u"広告など"},
                    {111, u"経費など"}, {120, u"経費など"}, {121, u""},      {501, u""}};
  for (const auto& c : categories) EXPECT_EQ(GetTargetCategoryName(c.ID), QString::fromUtf16(c.Category)) << c.ID;

  auto score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [this](TTargetEditor& ed) {
    TStringGrid* grid = ed.GridTarget;
    // The 67 items of the catalogue and the header row; the fixture names no visible items, so
    // none is left out.
    EXPECT_EQ(grid->RowCount(), 68);
    EXPECT_EQ(grid->Rows(0), (QStringList{Tp(u"カテゴリ"), Tp(u"項目"), Tp(u"目標")}));
    EXPECT_EQ(grid->Rows(1), (QStringList{Tp(u"全般"), Tp(u"技術売上"), QStringLiteral("0")}));
    EXPECT_EQ(grid->Cells(0, 2), QString()) << "one block per category";
    EXPECT_EQ(grid->Cells(0, TpRowOf(grid, Tp(u"新規客数"))), Tp(u"顧客種別"));
    EXPECT_EQ(grid->Cells(0, TpRowOf(grid, Tp(u"商品AP数"))), QString()) << "still アプローチ after 総AP売上";
    for (const char16_t* caption : {u"分配技術売上", u"次回予約数"})
      EXPECT_EQ(grid->Cells(0, TpRowOf(grid, QString::fromUtf16(caption))), QString());
    EXPECT_EQ(grid->FixedRows(), 1);
    // The first two columns as wide as their widest text and two blanks, at least 64.
    const QFontMetrics metrics(grid->font());
    // This repeats the grid's own rule with the grid's own font, so the expected widths hold
    // whatever font the machine has. The target column is not measured and stays at 80.
    for (int c = 0; c < 2; ++c) {
      int widest = 64;
      for (int r = 1; r < grid->RowCount(); ++r)
        widest = std::max(widest, metrics.horizontalAdvance(grid->Cells(c, r) + QStringLiteral("  ")));
      EXPECT_EQ(grid->ColWidths(c), widest) << c;
    }
    EXPECT_GT(grid->ColWidths(1), 64);
    EXPECT_EQ(grid->ColWidths(2), 80);

    // The item settings for the target's kind: the rows follow at once, and the cell editor
    // leaves a row that is now a computed item's.
    TpType(ed, Tp(u"総売上"), QStringLiteral("5"));
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
      auto& dlg = static_cast<TScoreSettingDlg&>(form);
      dlg.ButtonUnCheckAll->Click();
      for (int i : {0, 1, 5}) dlg.CLBoxScore->item(i)->setCheckState(Qt::Checked);
      dlg.ButtonOK->Click();
      return dlg.ModalResult();
    }));
    ed.ButtonSetting->Click();
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 3), Tp(u"客単価"));
    EXPECT_EQ(grid->Cells(0, 3), QString());
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->ColWidths(0), 64);
    EXPECT_EQ(grid->ColWidths(1), 64);
    EXPECT_EQ(ed.GridRefer->RowCount(), 4) << "the reference is read again";
    return int(mrCancel);
  });
  EXPECT_EQ(Environment->Score.ShopTarget_VisibleItems, QStringLiteral("11,12,16"));

  // No item shown: one empty row, nothing left of the rows before.
  Environment->Score.ShopTarget_VisibleItems = QStringLiteral("999");
  // The setting was changed directly and not through the editor's button, so the sheet is loaded
  // anew to be made with it.
  score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [](TTargetEditor& ed) {
    TStringGrid* grid = ed.GridTarget;
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Rows(1), (QStringList{QString(), QString(), QString()}));
    // The rows carry objects besides their texts. The one left over from the earlier, longer list
    // must go as well, or the empty row would still point to an item.
    EXPECT_EQ(grid->Objects(0, 1), nullptr);
    return int(mrCancel);
  });
}

// ---- the monthly target list ------------------------------------------------------------------

class MonthlyTargetList : public TargetPages {
 protected:
  MonthlyTargetList() : TargetPages(QStringLiteral("[TargetNote]\nLine1=今月の重点は新規客です\nLine2=毎月25日までに入力\n")) {
    // The front role makes the page start with the PC's own shop, and the office role lets the
    // shop be changed and shows the office panel. ShopsRolesAndTheNote takes them away one after
    // the other.
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
  }
  // Each call builds a new page and then destroys the former one, so a grid or button pointer
  // taken before a second call must not be used after it. The roles, the current shop and the note
  // have to be set beforehand to count for the new page.
  TFormMonthlyDataList* Show() {
    Page = std::make_unique<TFormMonthlyDataList>();
    Page->Init();
    return Page.get();
  }
  QStringList MonthColumn() const {
    QStringList months = Page->GridTotal->Cols(0);
    months.removeFirst();
    return months;
  }
  // Two separate changes, so the table may be built twice, and in between the new first month
  // stands with the old last month. Tests that count builds therefore take their count after this
  // call.
  void SetPeriod(int y1, int m1, int y2, int m2) {
    Page->SetMonth(y1, m1, false, Page->ButtonStartMonth);
    Page->SetMonth(y2, m2, true, Page->ButtonEndMonth);
  }
  // Opens the editor on a cell; the drive gives its result.
  void Open(int col, int row, const std::function<int(TTargetEditor&)>& drive) {
    // The target button opens the editor for the grid's current cell, so column and row are set
    // first. With a period starting in January, row 5 is May.
    Page->GridTotal->SetCol(col);
    Page->GridTotal->SetRow(row);
    Dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
      const int result = drive(static_cast<TTargetEditor&>(form));
      form.hide();
      return result;
    }));
    Page->ButtonTarget->Click();
    // Nothing pending means the editor did open and every answer pushed inside the drive was used.
    // Without this check a click that did nothing would pass, as the drive's own expectations
    // would never run.
    EXPECT_EQ(Dialogs.Pending(), 0) << "the editor opened";
  }
  std::unique_ptr<TFormMonthlyDataList> Page;
};

TEST_F(MonthlyTargetList, MonthsOfThePeriod) {
  Show();
  EXPECT_EQ(Page->BuildCount(), 1) << "built once when made";
  EXPECT_EQ(MonthColumn(), (QStringList{Tp(u"2024年01月"), Tp(u"02月"), Tp(u"03月"), Tp(u"04月"), Tp(u"05月"), Tp(u"06月"),
                                        Tp(u"07月"), Tp(u"08月"), Tp(u"09月"), Tp(u"10月"), Tp(u"11月"), Tp(u"12月")}));
  EXPECT_EQ(Page->ButtonStartMonth->Caption(), Tp(u"2024年1月"));
  EXPECT_EQ(Page->ButtonEndMonth->Caption(), Tp(u"2024年12月"));
  SetPeriod(2024, 11, 2025, 2);
  EXPECT_EQ(MonthColumn(), (QStringList{Tp(u"2024年11月"), Tp(u"12月"), Tp(u"2025年01月"), Tp(u"02月")}));
  // Row 0 is the header, so row 3 is the third month, January 2025. The year is written in the
  // first row and again at each January; the key carries it for every month.
  EXPECT_EQ(Page->RowKey(3), 202501);
  SetPeriod(2025, 3, 2025, 1);
  EXPECT_EQ(MonthColumn(), QStringList{Tp(u"2025年03月")}) << "a first month after the last";
  EXPECT_EQ(Page->GridTotal->RowCount(), 2);
  SetPeriod(2025, 3, 2025, 3);
  EXPECT_EQ(MonthColumn(), QStringList{Tp(u"2025年03月")});

  // The year buttons move both months and build once.
  SetPeriod(2024, 1, 2024, 12);
  // The count is taken after SetPeriod, so the differences below come from the year buttons alone.
  // One click moves both months but must build once, not once for each month.
  const int builds = Page->BuildCount();
  Page->ButtonNextYear->Click();
  EXPECT_EQ(Page->BuildCount(), builds + 1);
  EXPECT_EQ(Page->StartYear(), 2025);
  EXPECT_EQ(Page->EndYear(), 2025);
  EXPECT_EQ(MonthColumn().first(), Tp(u"2025年01月"));
  EXPECT_EQ(MonthColumn().size(), 12);
  Page->ButtonPrevYear->Click();
  Page->ButtonPrevYear->Click();
  EXPECT_EQ(Page->BuildCount(), builds + 3);
  EXPECT_EQ(Page->ButtonStartMonth->Caption(), Tp(u"2023年1月"));
  EXPECT_EQ(Page->ButtonEndMonth->Caption(), Tp(u"2023年12月"));
  // Setting a month to what it is builds nothing.
  Page->SetMonth(2023, 12, true, Page->ButtonEndMonth);
  EXPECT_EQ(Page->BuildCount(), builds + 3);
  // Two centuries are cut at a hundred years.
  SetPeriod(1900, 1, 2100, 12);
  // January 1900 to December 2100 would be 2,412 months. The table stops at 1,200 of them, and
  // with the header that makes 1,201 rows, the last one being December 1999.
  EXPECT_EQ(Page->GridTotal->RowCount(), 1201);
  EXPECT_EQ(MonthColumn().last(), Tp(u"12月"));
  EXPECT_EQ(Page->RowKey(1200), 199912);
}

TEST_F(MonthlyTargetList, TheMonthMenuOfEachButton) {
  Show();
  Page->ButtonStartMonth->Click();
  EXPECT_TRUE(Page->PopupMonth->isVisible());
  QList<QAction*> items = Page->PopupMonth->actions();
  ASSERT_EQ(items.size(), 15);
  EXPECT_EQ(items.first()->text(), Tp(u"2024年1月"));
  Page->PopupMonth->hide();
  items[14]->trigger();  // 次の年
  EXPECT_TRUE(Page->PopupMonth->isVisible()) << "shown again on the next year";
  items = Page->PopupMonth->actions();
  EXPECT_EQ(items.first()->text(), Tp(u"2025年1月"));
  const int builds = Page->BuildCount();
  // March 2025 lies after the last month, December 2024, which is not moved along. The table then
  // shows the first month only.
  items[2]->trigger();  // 2025年3月 as the first month
  Page->PopupMonth->hide();
  EXPECT_EQ(Page->StartYear(), 2025);
  EXPECT_EQ(Page->StartMonth(), 3);
  EXPECT_EQ(Page->BuildCount(), builds + 1);
  EXPECT_EQ(MonthColumn(), QStringList{Tp(u"2025年03月")});
  Page->ButtonEndMonth->Click();
  // The menu is asked for its actions anew in each of these lines, because the year step in the
  // first one rebuilds it for 2023.
  Page->PopupMonth->actions()[13]->trigger();  // 前の年 of 2024
  Page->PopupMonth->actions()[5]->trigger();   // 2023年6月 as the last month
  Page->PopupMonth->hide();
  EXPECT_EQ(Page->EndYear(), 2023);
  EXPECT_EQ(Page->EndMonth(), 6);
  EXPECT_EQ(Page->StartMonth(), 3) << "the first month stays";
  // Each button's menu starts at its own month's year.
  Page->ButtonStartMonth->Click();
  EXPECT_EQ(Page->PopupMonth->actions().first()->text(), Tp(u"2025年1月"));
  Page->PopupMonth->hide();
  Page->ButtonEndMonth->Click();
  EXPECT_EQ(Page->PopupMonth->actions().first()->text(), Tp(u"2023年1月"));
  Page->PopupMonth->hide();
}

TEST_F(MonthlyTargetList, CellsShowTheStoredStatusAndTheEditorSavesThem) {
  // Rows equal month numbers here, as the period is January to December 2024; column 1 is the
  // shop, 2 Hanako, 3 Jiro. The entries of another year and of shop 2 both fall on May, so row 5
  // must stay empty in spite of them.
  Store(sotShop, 1, 2024, 3, {{u"客数", 30}}, sisDone);
  Store(sotStaff, 12, 2024, 4, {{u"客数", 4}}, sisNone);
  Store(sotStaff, 12, 2023, 5, {{u"客数", 9}}, sisDone);  // another year
  Store(sotShop, 2, 2024, 5, {{u"客数", 9}}, sisDone);    // another shop
  Store(sotStaff, 11, 2024, 2, {{u"客数", 7}}, sisDone);
  Show();
  TStringGrid* grid = Page->GridTotal;
  EXPECT_EQ(grid->Rows(0), (QStringList{Tp(u"月"), Tp(u"店舗目標"), Tp(u"山田 花子"), Tp(u"佐藤 次郎")}));
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(Page->ColumnStaff(1), nullptr);
  EXPECT_EQ(Page->ColumnStaff(2), Hanako);
  EXPECT_EQ(Page->ColumnStaff(3), Jiro);
  EXPECT_EQ(Page->RowKey(0), 0);
  EXPECT_EQ(grid->Cells(2, 2), Tp(u"入力済み"));
  EXPECT_EQ(grid->Cells(3, 2), QString());
  EXPECT_EQ(grid->Cells(1, 3), Tp(u"入力済み"));
  // A target stored with status sisNone reads 未入力, while a month with nothing stored is an empty
  // cell. The two must not be merged, since only the first has rows in the table.
  EXPECT_EQ(grid->Cells(3, 4), Tp(u"未入力"));
  EXPECT_EQ(grid->Cells(1, 5), QString()) << "nothing stored";
  EXPECT_EQ(grid->Cells(3, 5), QString());
  EXPECT_EQ(grid->ColWidths(0), 100);
  EXPECT_EQ(grid->ColWidths(3), 80);

  // The shop's May: typed and closed with OK, No keeps 入力中.
  Open(1, 5, [this](TTargetEditor& ed) {
    EXPECT_EQ(ed.HeaderText(), Tp(u"2024年5月度の店舗目標（本店）"));
    EXPECT_EQ(ed.Shop, Shop);
    EXPECT_EQ(ed.Staff, nullptr);
    TpType(ed, Tp(u"客数"), QStringLiteral("120"));
    // Queued inside the drive, after the editor has used up the answer that opened it, so this one
    // goes to the question OK asks.
    Dialogs.Push(TDialogAnswer::Message(mrNo));
    ed.ButtonOK->Click();
    return ed.ModalResult();
  });
  EXPECT_EQ(grid->Cells(1, 5), Tp(u"入力中"));
  EXPECT_EQ(StoredStatus(sotShop, 1, 2024, 5), sisInputting);
  EXPECT_EQ(Loaded(sotShop, 1, 2024, 5)->GetInteger(Tp(u"客数")), 120);

  // Jiro's May by a double click: Yes stores 入力済み.
  Page->resize(900, 600);
  // The page must be on the screen and laid out before CellRect gives a rectangle to click. The
  // double click goes to the viewport, as cell rectangles are measured from there.
  Page->show();
  QCoreApplication::processEvents();
  const QRect cell = grid->CellRect(3, 5);
  ASSERT_FALSE(cell.isEmpty());
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& ed = static_cast<TTargetEditor&>(form);
    EXPECT_EQ(ed.HeaderText(), Tp(u"2024年5月度の個人目標（佐藤 次郎）"));
    EXPECT_EQ(ed.Staff, Jiro);
    EXPECT_EQ(ed.Shop, Shop);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    ed.ButtonOK->Click();
    return ed.ModalResult();
  }));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(grid->Cells(3, 5), Tp(u"入力済み"));
  EXPECT_EQ(StoredStatus(sotStaff, 12, 2024, 5), sisDone);

  // Cancel stores nothing.
  Open(2, 6, [this](TTargetEditor& ed) {
    EXPECT_EQ(ed.Staff, Hanako);
    return int(mrCancel);
  });
  // The stored target is what the editor shows.
  Open(2, 2, [](TTargetEditor& ed) {
    EXPECT_EQ(ed.Target()->ID(), 202402);
    EXPECT_EQ(ed.Target()->GetInteger(Tp(u"客数")), 7);
    return int(mrCancel);
  });
  // -1 means no row at all: opening an unentered month and cancelling must not leave an empty
  // target behind.
  EXPECT_EQ(StoredStatus(sotStaff, 11, 2024, 6), -1);
  EXPECT_EQ(grid->Cells(2, 6), QString());
}

TEST_F(MonthlyTargetList, AFailedSaveSaysSoAndTheTableShowsWhatIsStored) {
  Store(sotShop, 1, 2024, 5, {{u"客数", 50}}, sisInputting);
  Show();
  // The trigger makes the database refuse each insert into Target. It has to be created after
  // Store, whose own insert it would refuse too.
  Folder.Exec(QStringLiteral("CREATE TRIGGER TargetRefused BEFORE INSERT ON Target BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  Open(1, 5, [this](TTargetEditor& ed) {
    TpType(ed, Tp(u"客数"), QStringLiteral("80"));
    // The answers are used in this order: Yes to OK's status question, Retry at the first failed
    // save, Cancel at the second. That nothing is pending afterwards proves the save was tried
    // twice.
    Dialogs.Push(TDialogAnswer::Message(mrYes));   // 入力済み
    Dialogs.Push(TDialogAnswer::Message(mrRetry)); // the save fails twice
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    ed.ButtonOK->Click();
    return ed.ModalResult();
  });
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtWarning);
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(Tp(u"「2024年5月度の店舗目標（本店）」を保存できませんでした。")))
      << Dialogs.Last().Text.toStdString();
  EXPECT_EQ(Page->GridTotal->Cells(1, 5), Tp(u"入力中")) << "the stored month as it was";
  // The value before the edit must still be there, so whatever a save does to the old rows has to
  // be undone when its insert fails.
  EXPECT_EQ(Loaded(sotShop, 1, 2024, 5)->GetInteger(Tp(u"客数")), 50);
}

TEST_F(MonthlyTargetList, ShopsRolesAndTheNote) {
  Store(sotShop, 1, 2024, 1, {{u"客数", 1}});
  TShop* closed = Folder.AddShop(3, Tp(u"閉店"));
  closed->SetEnabled(false);
  Show();
  EXPECT_FALSE(Page->PanelOffice->isHidden());
  EXPECT_TRUE(Page->ComboShop->isEnabled());
  EXPECT_EQ(Page->ComboShop->maxVisibleItems(), 20);
  EXPECT_EQ(Page->ComboShop->count(), 3) << "a closed shop is not listed";
  EXPECT_EQ(Page->ComboShop->itemText(2), Tp(u"全店合計"));
  EXPECT_EQ(Page->Shop(), Shop) << "the PC's own shop";
  // The note is shown with a blank line above its text; the heights checked in
  // TheSettingsMenuAndTheNotesHeight count that line too.
  EXPECT_EQ(Page->MemoNote->toPlainText(), Tp(u"\n今月の重点は新規客です\n毎月25日までに入力"));
  EXPECT_FALSE(Page->PanelNote->isHidden());
  EXPECT_GE(Page->PanelNote->minimumHeight(), 78);
  EXPECT_LE(Page->PanelNote->minimumHeight(), 134);

  // A shop without staff: the month and the shop's target only.
  Page->ComboShop->setCurrentIndex(1);
  Page->ComboShopChange();
  EXPECT_EQ(Page->Shop(), Branch);
  EXPECT_EQ(Page->GridTotal->ColCount(), 2);
  EXPECT_EQ(Page->GridTotal->Rows(0), (QStringList{Tp(u"月"), Tp(u"店舗目標")}));
  // 全店合計: the months, nothing to open.
  Page->ComboShop->setCurrentIndex(2);
  Page->ComboShopChange();
  EXPECT_EQ(Page->Shop(), nullptr);
  EXPECT_EQ(MonthColumn().size(), 12);
  EXPECT_EQ(Page->GridTotal->ColCount(), 2);
  EXPECT_EQ(Page->GridTotal->Cells(1, 1), QString()) << "no status of its own";
  Page->GridTotal->SetCol(1);
  Page->GridTotal->SetRow(1);
  // With 全店合計 there is no shop to edit for, so the button answers with a message. If the editor
  // opened instead, it would meet an answer meant for a message.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonTarget->Click();
  EXPECT_EQ(Dialogs.Last().Kind, TDialogKind::Message);
  Page->ComboShop->setCurrentIndex(0);
  Page->ComboShopChange();
  EXPECT_EQ(Page->Shop(), Shop);
  EXPECT_EQ(Page->GridTotal->Cells(1, 1), Tp(u"入力中"));

  // Without the all-shops role the shop cannot be changed; without the shop role the first shop.
  Environment->ApplicationKinds = TIntSet{akAdmin};
  Environment->Target.Note.clear();
  Show();
  EXPECT_TRUE(Page->PanelOffice->isHidden());
  EXPECT_FALSE(Page->ComboShop->isEnabled());
  EXPECT_EQ(Page->Shop(), Shop) << "the first shop";
  EXPECT_TRUE(Page->PanelNote->isHidden()) << "no note";
  // The current shop and the role are changed before the page is made, since the page picks its
  // shop when it is built.
  CurrentShop = Branch;
  Environment->ApplicationKinds = TIntSet{akFront};
  Show();
  EXPECT_EQ(Page->Shop(), Branch);
  // The combo is disabled without the office role, but code can still move it. The handler must
  // check the role itself and keep the shop.
  Page->ComboShop->setCurrentIndex(0);
  Page->ComboShopChange();
  EXPECT_EQ(Page->Shop(), Branch) << "only the all-shops role chooses";
}

TEST_F(MonthlyTargetList, TheSettingsMenuAndTheNotesHeight) {
  // The page the hooks open: made once, then the same.
  {
    // The pointer takes over the page the getter made and deletes it at the end of the block. The
    // second call therefore has to come inside the block, while the page still exists.
    const std::unique_ptr<TFormMonthlyDataList> once(GetFormMonthlyDataList());
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(GetFormMonthlyDataList(), once.get());
  }
  Show();
  EXPECT_EQ(Page->ButtonScoreSetting->DropdownMenu(), Page->PopupOwnerType);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    EXPECT_EQ(static_cast<TScoreSettingDlg&>(form).ComboOwnerType->currentText(), Tp(u"個人目標"));
    return int(mrCancel);
  }));
  Page->popStaffTargetSetting->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0);

  Page->resize(900, 600);
  Page->show();
  QCoreApplication::processEvents();
  const int line = QFontInfo(Page->MemoNote->font()).pixelSize();
  QStringList lines;
  for (int i = 1; i <= 12; ++i) lines << QStringLiteral("行%1").arg(i);
  // Eight lines and the blank above them; twelve reach the largest height.
  Environment->Target.Note = lines.mid(0, 8).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  Page->RefreshList();
  // Eight lines and the blank one make nine; the line break at the end adds none. With a font of
  // 12 pixels that is 108, between the limits 78 and 134. Twelve lines make thirteen, 156 pixels,
  // which is cut to 134.
  const int eight = std::clamp(9 * line, 78, 134);
  EXPECT_EQ(Page->PanelNote->minimumHeight(), eight);
  // The note is the splitter's second pane. Its size is checked beside the minimum height because
  // a pane can be larger than its minimum and would then not follow the note.
  EXPECT_EQ(Page->Splitter1->sizes().value(1), eight);
  Environment->Target.Note = lines.join(QStringLiteral("\r\n"));
  Page->RefreshList();
  EXPECT_EQ(Page->PanelNote->minimumHeight(), 134);
  EXPECT_EQ(Page->Splitter1->sizes().value(1), 134);
  // Gone with the note, back with it.
  Environment->Target.Note.clear();
  Page->RefreshList();
  EXPECT_TRUE(Page->PanelNote->isHidden());
  Environment->Target.Note = QStringLiteral("今月の重点");
  Page->RefreshList();
  EXPECT_FALSE(Page->PanelNote->isHidden());
  EXPECT_EQ(Page->MemoNote->toPlainText(), Tp(u"\n今月の重点"));
}

// The cells' colours as drawn: the header, the category block, input and computed rows, the
// current row; and the list's header, months, current cell and status cells.
QColor TpPixel(TStringGrid* grid, int col, int row, bool rightEdge) {
  // The cell's rectangle is used directly on the grabbed image, which holds while one image pixel
  // stands for one widget pixel. The point lies just inside the left or right edge; callers pick
  // the side away from the text, the right one for captions and the left one for amounts.
  const QImage image = grid->viewport()->grab().toImage();
  const QRect r = grid->CellRect(col, row);
  return image.pixelColor(rightEdge ? r.right() - 2 : r.left() + 1, r.top() + 2);
}

// Where the text of a cell lies: the blank columns left and right of it, in pixels.
std::pair<int, int> TpTextGaps(TStringGrid* grid, int col, int row, TColor background) {
  const QImage image = grid->viewport()->grab().toImage();
  const QRect r = grid->CellRect(col, row);
  // The background must be exactly the colour the cell is filled with. With any other colour each
  // pixel counts as text and both gaps come out as 0.
  const QColor fill = ToQColor(background);
  int first = -1, last = -1;
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y = r.top(); y <= r.bottom(); ++y)
      if (image.pixelColor(x, y) != fill) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  // A cell without text has no gaps to measure and gives -1 twice. Callers that only test for a
  // small gap would accept that, so they need a cell known to hold text.
  if (first < 0) return {-1, -1};
  return {first - r.left(), r.right() - last};
}

TEST_F(TargetEditor, CellColoursFollowTheKindOfRow) {
  auto score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [](TTargetEditor& ed) {
    TpShow(ed);
    TStringGrid* grid = ed.GridTarget;
    const int sales = TpRowOf(grid, Tp(u"店販売上")), average = TpRowOf(grid, Tp(u"客単価"));
    grid->SetCol(2);
    // The current row has a colour of its own, so it is put on 客数, away from the 店販売上 and 客単価 rows
    // whose normal colours are read below.
    grid->SetRow(TpRowOf(grid, Tp(u"客数")));
    const struct {
      int Col, Row;
      bool RightEdge;
      TColor Colour;
    } cells[] = {
        {0, 0, true, clGridHeader},      {0, 1, true, clGridFixedGreen},   {0, sales, true, clGridFixedGreen},
        {1, sales, true, clGridRowLabel}, {1, average, true, clBtnFace},   {2, sales, false, clWhite},
        {2, average, false, clSilver},   {1, grid->Row(), true, clGridCurrentRow},
    };
    for (const auto& c : cells)
      EXPECT_EQ(TpPixel(grid, c.Col, c.Row, c.RightEdge), ToQColor(c.Colour)) << c.Col << "," << c.Row;
    // The empty category cell covers the line between it and the cell above.
    const QImage image = grid->viewport()->grab().toImage();
    const QRect second = grid->CellRect(0, 2);
    // One pixel above the second row is where the grid line would be. Having the block's colour
    // there makes the rows of one category look like a single cell; a row that starts a category
    // keeps its line.
    EXPECT_EQ(image.pixelColor(second.center().x(), second.top() - 1), ToQColor(clGridFixedGreen));
    EXPECT_EQ(image.pixelColor(second.left(), second.top() + 2), ToQColor(clGridFixedGreen));
    const QRect sixth = grid->CellRect(0, TpRowOf(grid, Tp(u"新規客数")));
    EXPECT_NE(image.pixelColor(sixth.center().x(), sixth.top() - 1), ToQColor(clGridFixedGreen))
        << "a new category starts below a line";
    // Headers centred, categories and captions after one blank, targets before one.
    const auto header = TpTextGaps(grid, 1, 0, clGridHeader);
    // Centred text may be off by a pixel or two from rounding and from the glyphs' own side space,
    // so the two gaps are compared with a tolerance of 2.
    EXPECT_LE(std::abs(header.first - header.second), 2) << header.first << " " << header.second;
    const auto category = TpTextGaps(grid, 0, 1, clGridFixedGreen);
    const auto caption = TpTextGaps(grid, 1, sales, clGridRowLabel);
    const auto value = TpTextGaps(grid, 2, sales, clWhite);
    EXPECT_LT(category.first, 8);
    EXPECT_GT(category.second, 8);
    EXPECT_LT(caption.first, 8);
    EXPECT_GT(caption.second, 16);
    EXPECT_LT(value.second, 8);
    EXPECT_GT(value.first, 40);
    return int(mrCancel);
  });
  // A first row without a category leaves the header's line.
  Environment->Score.ShopTarget_VisibleItems = QStringLiteral("501,502");
  score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [](TTargetEditor& ed) {
    TpShow(ed);
    TStringGrid* grid = ed.GridTarget;
    EXPECT_EQ(grid->Cells(0, 1), QString());
    const QImage image = grid->viewport()->grab().toImage();
    const QRect first = grid->CellRect(0, 1);
    EXPECT_NE(image.pixelColor(first.center().x(), first.top() - 1), ToQColor(clGridFixedGreen));
    return int(mrCancel);
  });
}

TEST_F(MonthlyTargetList, CellColours) {
  Show();
  Page->resize(900, 600);
  Page->show();
  QCoreApplication::processEvents();
  TStringGrid* grid = Page->GridTotal;
  // In the list just the current cell is coloured: the neighbour in the same row is expected
  // white. The target editor differs, where the caption of the current row changes colour.
  grid->SetCol(2);
  grid->SetRow(3);
  const struct {
    int Col, Row;
    bool RightEdge;
    TColor Colour;
  } cells[] = {{1, 0, true, clGridHeaderLight}, {0, 3, false, clGridRowLabel}, {2, 3, true, clGridCurrentRow},
               {1, 3, true, clWhite},           {2, 4, true, clWhite}};
  for (const auto& c : cells)
    EXPECT_EQ(TpPixel(grid, c.Col, c.Row, c.RightEdge), ToQColor(c.Colour)) << c.Col << "," << c.Row;
  // Headers and status cells centred, months before one blank.
  Store(sotShop, 1, 2024, 4, {{u"客数", 1}});
  // The target was stored after the page was built, so the table has to be read again before
  // April, row 4, has a status text to measure.
  Page->RefreshList();
  const auto header = TpTextGaps(grid, 1, 0, clGridHeaderLight);
  const auto month = TpTextGaps(grid, 0, 4, clGridRowLabel);
  const auto status = TpTextGaps(grid, 1, 4, clWhite);
  EXPECT_LE(std::abs(header.first - header.second), 2) << header.first << " " << header.second;
  EXPECT_LE(std::abs(status.first - status.second), 2) << status.first << " " << status.second;
  EXPECT_LT(month.second, 8);
  EXPECT_GT(month.first, 20);
}

// Enter goes to the next row; the reference follows the target's scrolling while the box is
// ticked; the cell editor asks for Latin input.
TEST_F(TargetEditor, EnterScrollingAndInput) {
  auto score = Loaded(sotShop, 1, 2024, 5);
  Run(score.get(), [](TTargetEditor& ed) {
    TpType(ed, Tp(u"客数"), QStringLiteral("5"));
    const int row = ed.GridTarget->Row();
    // The key goes to the cell editor, which has the focus while a cell is being typed into, and
    // must still move the grid's current row while the column stays at 2.
    QTest::keyClick(ed.GridTarget->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(ed.GridTarget->Row(), row + 1);
    EXPECT_EQ(ed.GridTarget->Col(), 2);
    EXPECT_TRUE(ed.GridTarget->InplaceEditor()->inputMethodHints() & Qt::ImhPreferLatin);
    ed.GridTarget->SetTopRow(20);
    EXPECT_EQ(ed.GridRefer->TopRow(), 20);
    // The scrolling is tied in both directions: moving the reference moves the target too, and
    // each grid ends on the row that was set.
    ed.GridRefer->SetTopRow(30);
    EXPECT_EQ(ed.GridTarget->TopRow(), 30);
    ed.CBoxSyncGrid->setChecked(false);
    ed.GridTarget->SetTopRow(5);
    // 30 is where the reference stood before the box was cleared; the target's move to 5 no longer
    // reaches it.
    EXPECT_EQ(ed.GridRefer->TopRow(), 30);
    ed.CBoxSyncGrid->setChecked(true);
    return int(mrCancel);
  });
}

}  // namespace
