// The staff picker and the list picker, driven by mouse and keys through the dialog service.
#include "ui/forms/ListDialog.h"
#include "ui/forms/StaffDlg.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "platform/sys/XvWTSUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Renders the widget and reads one pixel of the picture. The point is in widget coordinates, which
// match the picture's pixels at a device pixel ratio of 1.
TColor PixelAt(QWidget* w, const QPoint& p) { return FromQColor(w->grab().toImage().pixelColor(p)); }

// Two shops: 本店 with an active ranked member and an inactive one, 駅前店 (the current
// shop) with an active member without rank.
class StaffPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = WTSInfo().RemoteSession;
    WTSInfo().RemoteSession = false;
    // release() hands the object over to the list, and the raw pointer kept here is good until
    // TearDown clears that list.
    rank = RankList->AddItem(TNumberedObject::NewWithID(1, QStringLiteral("スタイリスト")).release(), false);
    main =
        static_cast<TShop*>(ShopList->AddItem(TShop::NewWithID(1, QStringLiteral("本店")).release(), false));
    station = static_cast<TShop*>(
        ShopList->AddItem(TShop::NewWithID(2, QStringLiteral("駅前店")).release(), false));
    // Set before a test first asks for the dialog, which opens on the current shop.
    CurrentShop = station;
    yamada = AddStaff(11, QStringLiteral("山田"), QStringLiteral("太郎"), main, true, rank);
    AddStaff(12, QStringLiteral("退職"), QStringLiteral("者"), main, false, rank);
    sato = AddStaff(21, QStringLiteral("佐藤"), QStringLiteral("花子"), station, true, nullptr);
  }
  void TearDown() override {
    // The dialog goes first because it still refers to staff and shops. The staff lists follow,
    // and the shops and ranks that the staff point to are cleared last.
    FreeStaffDlg();
    CurrentShop = nullptr;
    ActiveStaffList->Clear();
    ShopStaffList->Clear();
    ClearStaffRegistrations();  // refers to the staff records
    AllStaffList->Clear();
    ShopList->Clear();
    RankList->Clear();
    WTSInfo().RemoteSession = Saved;
  }
  TStaff* AddStaff(int id, const QString& family, const QString& first, TShop* shop, bool active,
                   TNumberedObject* r) {
    auto staff = TStaff::NewWithID(id, QString());
    staff->FamilyName = family;
    staff->FirstName = first;
    staff->Active = active;
    staff->Rank = r;
    // The raw pointer is taken before release(), which leaves staff empty.
    TStaff* s = staff.get();
    AllStaffList->AddItem(staff.release(), false);
    s->SetShop(shop);
    return s;
  }
  static QStringList GridRows(TStaffDlg* d) {
    QStringList rows;
    // Starts at 1 to leave out the header row.
    for (int r = 1; r < d->GridStaff->RowCount(); ++r) rows.append(d->GridStaff->Rows(r).join(u'|'));
    return rows;
  }
  static void ClickRow(TStaffDlg* d, int row) {
    // Clicks the name column. The row has to be in view, since a row outside it has an empty
    // rectangle and no centre to click.
    QTest::mouseClick(d->GridStaff->viewport(), Qt::LeftButton, {}, d->GridStaff->CellRect(1, row).center());
  }

  bool Saved = false;
  TNumberedObject* rank = nullptr;
  TShop* main = nullptr;
  TShop* station = nullptr;
  TStaff* yamada = nullptr;
  TStaff* sato = nullptr;
};

TEST_F(StaffPicker, SingleChoiceFromAllShops) {
  TStaffDlg* d = StaffDlg();
  EXPECT_EQ(d->windowTitle(), QStringLiteral("スタッフ一覧"));
  EXPECT_EQ(d->HeaderText(), QStringLiteral("一覧のスタッフから選択してください。"));
  // The entry for all shops comes first, then the two shops in list order, so the current shop 駅前店
  // is at index 2.
  ASSERT_EQ(d->ComboShop->count(), 3);
  EXPECT_EQ(d->ComboShop->itemText(0), QStringLiteral("全店舗"));
  EXPECT_EQ(d->ComboShop->currentIndex(), 2) << "the current shop";
  EXPECT_EQ(d->GridStaff->Rows(0).join(u'|'), QStringLiteral("ID|名前|技術ランク"));

  TScriptedDialogs dialogs;
  // The answer is queued before Execute, which then hands the form to this function instead of
  // waiting for a user. The value returned here becomes the dialog's result.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TStaffDlg&>(form);
    dlg.show();
    // Only the current shop's member is listed, and a member without a rank shows a dash.
    EXPECT_EQ(GridRows(&dlg), QStringList({QStringLiteral("21|佐藤 花子|-")}));
    dlg.ComboShop->setCurrentIndex(0);
    EXPECT_EQ(GridRows(&dlg),
              QStringList({QStringLiteral("11|山田 太郎|スタイリスト"), QStringLiteral("21|佐藤 花子|-")}))
        << "active members of all shops";
    // In single choice a click replaces the earlier one: row 2 gives sato, then row 1 gives yamada
    // alone.
    ClickRow(&dlg, 2);
    EXPECT_EQ(dlg.SelectedStaff, sato);
    ClickRow(&dlg, 1);
    EXPECT_EQ(dlg.SelectedStaff, yamada);
    // Painted: header, the bold ID column and the chosen row.
    EXPECT_EQ(PixelAt(dlg.GridStaff->viewport(), dlg.GridStaff->CellRect(2, 0).topLeft() + QPoint(1, 1)),
              0xFF5753);
    // Row 2 is not the chosen row, so its ID cell shows the column's own colour. Reading one pixel
    // inside the corner keeps clear of the text.
    EXPECT_EQ(PixelAt(dlg.GridStaff->viewport(), dlg.GridStaff->CellRect(0, 2).topLeft() + QPoint(1, 1)),
              0xFFD0D0);
    EXPECT_EQ(PixelAt(dlg.GridStaff->viewport(), dlg.GridStaff->CellRect(2, 1).topLeft() + QPoint(1, 1)),
              0x3EBBFF);
    EXPECT_EQ(PixelAt(dlg.GridStaff->viewport(), dlg.GridStaff->CellRect(2, 2).topLeft() + QPoint(1, 1)),
              clWhite);
    QTest::mouseMove(dlg.GridStaff->viewport(), dlg.GridStaff->CellRect(1, 1).center());
    EXPECT_EQ(dlg.GridStaff->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(dlg.GridStaff->viewport(), dlg.GridStaff->CellRect(1, 0).center());
    EXPECT_EQ(dlg.GridStaff->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(dlg.ButtonOK, Qt::LeftButton);
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(d->SelectedStaff, yamada);
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("TStaffDlg"));

  // The next use keeps the shop chosen and starts without a choice; Cancel gives false.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TStaffDlg&>(form);
    EXPECT_EQ(dlg.ComboShop->currentIndex(), 0);
    EXPECT_EQ(dlg.SelectedStaff, nullptr);
    QTest::mouseClick(dlg.ButtonCancel, Qt::LeftButton);
    return dlg.ModalResult();
  }));
  EXPECT_FALSE(d->Execute());
  EXPECT_EQ(StaffDlg(), d) << "one dialog for the run";
}

TEST_F(StaffPicker, MultipleChoiceTogglesMembers) {
  TStaffDlg* d = StaffDlg();
  d->MultiSelect = true;
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TStaffDlg&>(form);
    dlg.show();
    dlg.ComboShop->setCurrentIndex(0);
    // Two clicks collect both members, and SelectedStaff follows the latest click. Row 1 must stay
    // painted as chosen although row 2 is current.
    ClickRow(&dlg, 1);
    ClickRow(&dlg, 2);
    EXPECT_EQ(dlg.SelectedStaffs()->Count(), 2);
    EXPECT_EQ(dlg.SelectedStaff, sato);
    EXPECT_EQ(PixelAt(dlg.GridStaff->viewport(), dlg.GridStaff->CellRect(1, 1).topLeft() + QPoint(1, 1)),
              0x3EBBFF);
    // A second click on the member already current takes it out again.
    ClickRow(&dlg, 2);
    EXPECT_EQ(dlg.SelectedStaffs()->Count(), 1);
    EXPECT_EQ(dlg.SelectedStaff, yamada) << "the first remaining member";
    // yamada became current when sato was taken out, so this one click removes the last member and
    // leaves no choice.
    ClickRow(&dlg, 1);
    EXPECT_EQ(dlg.SelectedStaff, nullptr);
    // Row 2 is clicked before row 1 on purpose of order: the result lists sato first, so the
    // selection follows the clicks and not the grid.
    ClickRow(&dlg, 2);
    ClickRow(&dlg, 1);
    QTest::mouseClick(dlg.ButtonOK, Qt::LeftButton);
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(d->Execute());
  ASSERT_EQ(d->SelectedStaffs()->Count(), 2);
  EXPECT_EQ(d->SelectedStaffs()->GetItem(0), sato);
  EXPECT_EQ(d->SelectedStaffs()->GetItem(1), yamada);
  EXPECT_EQ(d->SelectedStaff, yamada);
  EXPECT_EQ(AllStaffList->Count(), 3) << "the picker never owns the members";
}

// A list of three menus, the second disabled, each with a description.
class ListPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = WTSInfo().RemoteSession;
    WTSInfo().RemoteSession = false;
    for (int i = 1; i <= 3; ++i) {
      auto* item =
          list.AddItem(TVesmarMenuItem::NewWithID(i, QStringLiteral("メニュー%1").arg(i)).release(), false);
      // Only item 2 is disabled, so the enabled-only view has two entries and its positions differ
      // from those in the list.
      item->SetEnabled(i != 2);
    }
  }
  void TearDown() override {
    // The dialog still points at the list, a member of this fixture, so it is freed here, before
    // the members are destroyed.
    FreeListDialog();
    WTSInfo().RemoteSession = Saved;
  }
  static QPoint EntryCenter(TListDialog* d, int index) {
    // The index counts the entries shown in the box, which match the list's positions only while
    // disabled items are shown too.
    return d->LBox->visualItemRect(d->LBox->item(index)).center();
  }
  bool Saved = false;
  TNumberedList list;
};

TEST_F(ListPicker, SingleChoice) {
  TListDialog* d = ListDialog();
  EXPECT_EQ(d->windowTitle(), QStringLiteral("項目の選択"));
  EXPECT_EQ(d->SelectedColor(), 0xF8B1D8);
  d->SetMultiSelect(false);
  d->SetEnabledOnly(true);
  d->SetList(&list);
  // Items 1 and 3 remain. LBoxData below ignores this filter: position 1 is メニュー2, although the
  // second entry shown is メニュー3.
  ASSERT_EQ(d->LBox->count(), 2);
  EXPECT_EQ(d->GetSelectedItem(), list[0]) << "the first entry is current";
  EXPECT_EQ(d->LBoxData(1), QStringLiteral("メニュー2")) << "virtual mode reads the list itself";
  // Changing the filter refills the box at once, without another SetList.
  d->SetEnabledOnly(false);
  ASSERT_EQ(d->LBox->count(), 3);

  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TListDialog&>(form);
    dlg.show();
    QTest::mouseClick(dlg.LBox->viewport(), Qt::LeftButton, {}, EntryCenter(&dlg, 2));
    EXPECT_EQ(dlg.GetSelectedItem(), list[2]);
    QWidget* vp = dlg.LBox->viewport();
    EXPECT_EQ(PixelAt(vp, dlg.LBox->visualItemRect(dlg.LBox->item(2)).topLeft() + QPoint(1, 1)), 0xF8B1D8);
    EXPECT_EQ(PixelAt(vp, dlg.LBox->visualItemRect(dlg.LBox->item(0)).topLeft() + QPoint(1, 1)), clWhite);
    // The tip belongs to the entry under the mouse, not to the chosen entry 2. The check for empty
    // text keeps two empty strings from passing as equal.
    QTest::mouseMove(vp, EntryCenter(&dlg, 1));
    EXPECT_EQ(vp->toolTip(), list[1]->GetDescription());
    EXPECT_FALSE(vp->toolTip().isEmpty());
    QTest::keyClick(dlg.LBox, Qt::Key_Return);
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(d->Execute()) << "Enter closes with OK";
  EXPECT_EQ(d->GetSelectedItem(), list[2]);

  // A double click below the entries: no entry is current, the dialog still closes with OK.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TListDialog&>(form);
    dlg.show();
    // 30 pixels under the last entry lies in the empty part of the box, where no item can be hit.
    const QPoint below = dlg.LBox->visualItemRect(dlg.LBox->item(2)).bottomLeft() + QPoint(5, 30);
    // A real double click is a press, a release, then the double-click press.
    QTest::mouseClick(dlg.LBox->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(dlg.LBox->viewport(), Qt::LeftButton, {}, below);
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(d->GetSelectedItem(), nullptr);

  d->SetList(nullptr);
  EXPECT_EQ(d->LBox->count(), 0);
  TNumberedList empty;
  d->SetList(&empty);
  EXPECT_EQ(d->GetSelectedItem(), nullptr);
}

TEST_F(ListPicker, MultipleChoice) {
  TListDialog* d = ListDialog();
  d->SetMultiSelect(true);
  d->SetEnabledOnly(false);
  d->SetList(&list);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TListDialog&>(form);
    dlg.show();
    QWidget* vp = dlg.LBox->viewport();
    // Each click toggles one entry. Clicking 0, 2, 1 and 0 again leaves 2 and 1, in the order they
    // were clicked.
    QTest::mouseClick(vp, Qt::LeftButton, {}, EntryCenter(&dlg, 0));
    QTest::mouseClick(vp, Qt::LeftButton, {}, EntryCenter(&dlg, 2));
    QTest::mouseClick(vp, Qt::LeftButton, {}, EntryCenter(&dlg, 1));
    QTest::mouseClick(vp, Qt::LeftButton, {}, EntryCenter(&dlg, 0));  // out again
    EXPECT_EQ(PixelAt(vp, dlg.LBox->visualItemRect(dlg.LBox->item(0)).topLeft() + QPoint(1, 1)), clWhite);
    EXPECT_EQ(PixelAt(vp, dlg.LBox->visualItemRect(dlg.LBox->item(1)).topLeft() + QPoint(1, 1)), 0xF8B1D8);
    QTest::mouseClick(dlg.ButtonOK, Qt::LeftButton);
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(d->Execute());
  ASSERT_EQ(d->Selection()->Count(), 2);
  EXPECT_EQ(d->Selection()->GetItem(0), list[2]);
  EXPECT_EQ(d->Selection()->GetItem(1), list[1]);
  EXPECT_EQ(list.Count(), 3);
  // Leaving multiple choice empties the selection, while the list itself keeps its three items.
  d->SetMultiSelect(false);
  EXPECT_EQ(d->Selection()->Count(), 0);
}

TEST_F(ListPicker, RemoteSessionColours) {
  // The flag is raised before ListDialog() is called, so the dialog meets the remote session from
  // its first use. TearDown puts the saved value back.
  WTSInfo().RemoteSession = true;
  TListDialog* d = ListDialog();
  EXPECT_EQ(d->SelectedColor(), clBlue);
  EXPECT_EQ(d->SelectedFontColor(), clWhite);
}

}  // namespace
