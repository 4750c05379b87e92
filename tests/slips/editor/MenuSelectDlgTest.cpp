// The menu selection dialog: picking order and toggling, the selection emptied at every
// call, which categories get a tab or a card row, the visit-type buttons and tabs, and the
// saved bounds brought back onto the screen.
#include "../storage/SlipStorageFolder.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "slips/editor/MenuSelectDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <functional>

namespace vesmar::test {
namespace {

// Builds the data behind each dialog test: one shop with two visit types, three categories, six
// menus and one set menu, on top of a storage folder that starts from the given ini text. The
// order in the constructor matters. Menus need their category to exist, the visit types collect
// categories once the menus are linked, and the set menu finds its members by ID in the finished
// master list.
struct MenuSelectWorld {
  explicit MenuSelectWorld(const QString& ini = QString()) : f(ini) {
    Shop = f.AddShop(1, QStringLiteral("銀座店"));
    Cut = f.AddVisitType(1, QStringLiteral("カット"));
    Color = f.AddVisitType(2, QStringLiteral("カラーリングとトリートメント"));
    Shop->VisitTypes()->AddItem(Cut, false);
    Shop->VisitTypes()->AddItem(Color, false);
    // release() hands the new category to TechCategoryList, and the cast only restores the
    // concrete type, so the returned pointer is for linking menus and not for deleting.
    auto category = [](int id, TVisitType* vt, const QString& caption) {
      auto c = TVesmarCategory::NewWithVisitType(vt);
      c->SetID(id);
      c->SetCaption(caption);
      return static_cast<TVesmarCategory*>(TechCategoryList->AddItem(c.release(), false));
    };
    TVesmarCategory* cuts = category(10, Cut, QStringLiteral("カット"));
    TVesmarCategory* empty = category(11, Cut, QStringLiteral("空"));
    TVesmarCategory* colors = category(12, Color, QStringLiteral("カラー"));
    int sort = 0;
    // The shared counter gives menus ascending sort indexes in creation order. The tests count on
    // this when they take grid row 1 for 101, row 2 for 102 and row 3 for 103.
    auto menu = [&](int id, const QString& caption, const char* price, TVesmarCategory* c) {
      TVesmarMenuItem* m = f.AddMenu(id, caption, price, 0);
      m->SetSortIndex(sort++);
      m->SetCategory(c);
      return m;
    };
    menu(101, QStringLiteral("カット"), "5000", cuts);
    menu(102, QStringLiteral("シャンプー"), "1000", cuts);
    menu(103, QStringLiteral("ブロー"), "2000", cuts);
    // Category 11 holds two menus that cannot be picked, each for a different reason: one is
    // disabled, the other is not for sale. It therefore counts as empty although menus are linked
    // to it.
    menu(104, QStringLiteral("停止中"), "1000", empty)->SetEnabled(false);
    menu(105, QStringLiteral("販売外"), "1000", empty)->ForSale = false;
    menu(201, QStringLiteral("カラー"), "6000", colors);
    Cut->CollectTechCategories(TechCategoryList);
    Color->CollectTechCategories(TechCategoryList);
    auto set = TVesmarSetMenu::NewWithID(1, QStringLiteral("セットA"));
    set->Menus()->AddItem(AllTechMenuList->FindByID(101), true);
    set->Menus()->AddItem(AllTechMenuList->FindByID(201), true);
    SetMenuList->AddItem(set.release(), false);
  }
  ~MenuSelectWorld() {
    // The dialogs go first, while the lists and the storage folder they work on still exist; f is
    // destroyed only after this body has run. It also means the next world does not meet a dialog
    // left over from this one.
    FreeMenuSelectDlgs();
    SetMenuList->Clear();
    if (Shop) Shop->VisitTypes()->Clear();
  }
  TSlipStorageFolder f;
  TShop* Shop = nullptr;
  TVisitType* Cut = nullptr;
  TVisitType* Color = nullptr;
};

// Sends a real mouse click to the centre of a cell; row 0 is the header. A cell outside the
// visible area has an empty rectangle and fails the assertion, but that leaves only this helper,
// and the calling test goes on.
void MenuSelectClickRow(TStringGrid* g, int row, int col = 1) {
  const QRect r = g->CellRect(col, row);
  ASSERT_FALSE(r.isEmpty()) << "row " << row << " is on screen";
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

// Keeps the list's own order, so comparing the result checks the picking order as well as the
// content.
QList<int> MenuSelectIDs(const TNumberedList* list) {
  QList<int> ids;
  for (const TNumberedObject* o : *list) ids << o->ID();
  return ids;
}

// Wraps the steps into an answer that runs later, inside Execute, which is why steps is captured
// by value. The cast is unchecked, so the answer must be pushed only when the next dialog is a
// TMenuSelectDlg. A failed ASSERT inside the steps returns from the steps alone; the closing
// button is still clicked and Execute still returns.
TDialogAnswer MenuSelectDrive(std::function<void(TMenuSelectDlg&)> steps, bool ok) {
  return TDialogAnswer::FormDriven([steps, ok](QDialog& form) {
    auto& d = static_cast<TMenuSelectDlg&>(form);
    d.show();
    steps(d);
    QTest::mouseClick(ok ? d.ButtonOK : d.ButtonCancel, Qt::LeftButton);
    d.hide();
    return d.ModalResult();
  });
}

TEST(MenuSelectDlg, PickingOrderTogglingAndAFreshSelectionEachCall) {
  MenuSelectWorld w;
  // The same dialog object serves both calls below, so whatever the first call leaves behind would
  // show up in the second.
  TMenuSelectDlg* dlg = MenuSelectDlg();
  TScriptedDialogs dialogs;
  dialogs.Push(MenuSelectDrive(
      [](TMenuSelectDlg& d) {
        ASSERT_EQ(d.TabCategory->count(), 1) << "the category without a selectable menu has no tab";
        EXPECT_EQ(d.TabCategory->tabText(0), QStringLiteral("カット"));
        EXPECT_EQ(d.LabelVisitType->text(), QStringLiteral("カット"));
        TStringGrid* g = d.GridList;
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_EQ((QStringList{g->Cells(0, 1), g->Cells(1, 1), g->Cells(2, 1)}),
                  (QStringList{QStringLiteral("101"), QStringLiteral("カット"), QStringLiteral("5,000")}));
        EXPECT_EQ(g->ColWidths(3), -1) << "no stock column for techniques";
        // Clicks toggle. Row 1 gives {101}, row 2 gives {101, 102}, row 1 again removes 101 and
        // leaves {102}, and the last click appends it: {102, 101}.
        for (int row : {1, 2, 1, 1}) MenuSelectClickRow(g, row);
        EXPECT_EQ(MenuSelectIDs(d.SelectedMenus.get()), (QList<int>{102, 101}))
            << "a menu picked again goes last";
        d.PageControl->setCurrentWidget(d.PageSetMenu);
        TStringGrid* s = d.GridSetMenu;
        ASSERT_EQ(s->RowCount(), 2);
        // The price of the set is the sum of its members, 5000 + 6000, and the next column joins
        // their captions.
        EXPECT_EQ(s->Cells(2, 1), QStringLiteral("11,000"));
        EXPECT_EQ(s->Cells(3, 1), QStringLiteral("カット＋カラー"));
        MenuSelectClickRow(s, 1);
        EXPECT_EQ(MenuSelectIDs(d.SelectedSetMenus.get()), (QList<int>{1}));
      },
      true));
  // The last argument offers the set menu page. The second call passes false and expects its tab
  // to be hidden.
  ASSERT_TRUE(dlg->Execute(0, nullptr, true));
  // The selection stays readable after Execute returns; it is emptied at the start of the next
  // call, not at the end of this one.
  EXPECT_EQ(MenuSelectIDs(dlg->SelectedMenus.get()), (QList<int>{102, 101}));
  EXPECT_EQ(dlg->SelectedMenus->OwnsObjects(), false);

  dialogs.Push(MenuSelectDrive(
      [](TMenuSelectDlg& d) {
        EXPECT_TRUE(d.SelectedMenus->IsEmpty());
        EXPECT_TRUE(d.SelectedSetMenus->IsEmpty());
        EXPECT_FALSE(d.PageControl->isTabVisible(d.PageControl->indexOf(d.PageSetMenu)));
        // The first call ended on the set menu page, so this proves that the dialog returns to the
        // normal page when the set menu tab is hidden.
        EXPECT_EQ(d.PageControl->currentWidget(), d.PageNormal);
        MenuSelectClickRow(d.GridList, 3);
      },
      false));
  EXPECT_FALSE(dlg->Execute(0, nullptr, false));
  // 101 was in the selection that the second call emptied. Finding it in the master list shows
  // that the selection only refers to menus and does not delete them.
  EXPECT_EQ(FOUND(AllTechMenuList->FindByID(101))->GetCaption(), QStringLiteral("カット")) << "nothing freed";
}

TEST(MenuSelectDlg, HeaderClicksSortAndTurnTheDirection) {
  MenuSelectWorld w;
  TScriptedDialogs dialogs;
  dialogs.Push(MenuSelectDrive(
      [](TMenuSelectDlg& d) {
        TStringGrid* g = d.GridList;
        // Reads one column from row 1 down, leaving out the header, so the result is the displayed
        // order.
        auto column = [g](int col) {
          QStringList cells;
          for (int r = 1; r < g->RowCount(); ++r) cells << g->Cells(col, r);
          return cells;
        };
        // The sort column and direction are static and outlive a dialog, so the test sets the
        // direction itself. From here the first click on the price column sorts upwards (1000,
        // 2000, 5000) and the second downwards.
        TMenuSelectDlg::ListSortDesc = false;
        MenuSelectClickRow(g, 0, 2);
        EXPECT_EQ(column(0),
                  (QStringList{QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("101")}));
        MenuSelectClickRow(g, 0, 2);
        EXPECT_EQ(column(0),
                  (QStringList{QStringLiteral("101"), QStringLiteral("103"), QStringLiteral("102")}));
        EXPECT_EQ(TMenuSelectDlg::ListSortColumn, 2);
        EXPECT_TRUE(d.SelectedMenus->IsEmpty()) << "a header click picks nothing";
        // The direction is descending at this point, yet the click on another column has to end in
        // ascending order.
        MenuSelectClickRow(g, 0, 0);
        EXPECT_EQ(column(0),
                  (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));
      },
      false));
  MenuSelectDlg()->Execute(0, nullptr, false);
  // Put back because the static sort state would carry over into later tests, which expect row 1
  // to be menu 101.
  TMenuSelectDlg::ListSortDesc = false;
  TMenuSelectDlg::ListSortColumn = 0;
}

TEST(MenuSelectDlg, CategoryVisibilityRules) {
  struct Row {
    const char* Name;
    const char* Ini;
    QStringList Tabs;
  };
  // Only categories of the first visit type can appear, so カラー is in none of the rows. In the last
  // row the key 10 is the ID of the カット category; switching it off removes that tab even though it
  // has selectable menus, while the empty category stays because InvisibleEmpty is 0.
  const Row rows[] = {
      {"empty hidden", "", {QStringLiteral("カット")}},
      {"empty shown", "[MenuDialog]\nInvisibleEmpty=0\n", {QStringLiteral("カット"), QStringLiteral("空")}},
      {"switched off by its key",
       "[MenuDialog]\nInvisibleEmpty=0\n[TechMenuDialogCategory]\n10=0\n",
       {QStringLiteral("空")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // The world is rebuilt for each row because the ini text is taken in only by its constructor.
    MenuSelectWorld w(QString::fromLatin1(row.Ini));
    TScriptedDialogs dialogs;
    dialogs.Push(MenuSelectDrive(
        [&](TMenuSelectDlg& d) {
          QStringList tabs;
          for (int i = 0; i < d.TabCategory->count(); ++i) tabs << d.TabCategory->tabText(i);
          EXPECT_EQ(tabs, row.Tabs);
        },
        false));
    MenuSelectDlg()->Execute(0, nullptr, false);
  }
}

TEST(MenuSelectDlg, CardGridRowsPerCategory) {
  MenuSelectWorld w(QStringLiteral("[MenuDialog]\nGridType=1\nCardCols=2\nCardWidth=90\nCardHeight=30\n"));
  TScriptedDialogs dialogs;
  dialogs.Push(MenuSelectDrive(
      [](TMenuSelectDlg& d) {
        TStringGrid* g = d.GridCard;
        EXPECT_FALSE(g->isHidden());
        EXPECT_TRUE(d.GridList->isHidden());
        EXPECT_EQ(g->ColCount(), 3);
        // Three menus at two cards per row need two rows, and the header makes three. The column
        // count works the same way: two card columns plus one for the category caption.
        ASSERT_EQ(g->RowCount(), 3) << "two rows for カット, none for the empty category";
        EXPECT_EQ(g->Cells(0, 1), QStringLiteral("カット"));
        EXPECT_TRUE(g->Cells(1, 1).startsWith(QStringLiteral("カット\n")));
        EXPECT_TRUE(g->Cells(2, 1).startsWith(QStringLiteral("シャンプー\n")));
        EXPECT_TRUE(g->Cells(1, 2).startsWith(QStringLiteral("ブロー\n")));
        // The category caption stands only on the first of its rows.
        EXPECT_EQ(g->Cells(0, 2), QString());
        EXPECT_EQ(g->DefaultColWidth(), 90);
        EXPECT_EQ(g->RowHeights(0), 16);
        EXPECT_EQ(g->RowHeights(1), 30);
        // Column 2 of row 1 is the second card, so the click must pick 102 and not the row's first
        // menu.
        const QRect r = g->CellRect(2, 1);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(MenuSelectIDs(d.SelectedMenus.get()), (QList<int>{102}));
      },
      true));
  EXPECT_TRUE(MenuSelectDlg()->Execute(0, nullptr, false));
}

TEST(MenuSelectDlg, VisitTypeButtonsAndTabs) {
  {
    // Each case has its own block so that one world is torn down before the next is built; both
    // would otherwise fill the same global lists.
    MenuSelectWorld w;
    TScriptedDialogs dialogs;
    dialogs.Push(MenuSelectDrive(
        [](TMenuSelectDlg& d) {
          EXPECT_FALSE(d.ScrollBoxVisitType->isHidden());
          EXPECT_TRUE(d.TabVisitType->isHidden());
          ASSERT_EQ(d.VisitTypeButtons.size(), 2u);
          EXPECT_EQ(d.VisitTypeButtons[0]->Caption(), QStringLiteral("カット"));
          EXPECT_TRUE(d.VisitTypeButtons[1]->Caption().contains(QLatin1Char('\n')))
              << "a wide caption on two lines";
          EXPECT_EQ(d.VisitTypeButtons[1]->geometry().size(), QSize(75, 65));
          EXPECT_EQ(d.VisitTypeButtons[0]->y(), 13);
          // Buttons are stacked: the first starts at 13, is 65 high and is followed by a gap of 8,
          // which puts the second at 86.
          EXPECT_EQ(d.VisitTypeButtons[1]->y(), 13 + 65 + 8);
          QTest::mouseClick(d.VisitTypeButtons[1], Qt::LeftButton);
          EXPECT_EQ(d.LabelVisitType->text(), QStringLiteral("カラーリングとトリートメント"));
          EXPECT_EQ(d.GridList->Cells(1, 1), QStringLiteral("カラー"));
        },
        false));
    MenuSelectDlg()->Execute(0, nullptr, false);
  }
  {
    MenuSelectWorld w(QStringLiteral("[MenuDialog]\nShowVisitTypeOnSimple=0\n"));
    // With one visit type left in the shop and ShowVisitTypeOnSimple off, there is nothing to
    // choose and the button strip disappears.
    w.Shop->VisitTypes()->Remove(w.Color);
    TScriptedDialogs dialogs;
    dialogs.Push(
        MenuSelectDrive([](TMenuSelectDlg& d) { EXPECT_TRUE(d.ScrollBoxVisitType->isHidden()); }, false));
    MenuSelectDlg()->Execute(0, nullptr, false);
  }
  {
    // The same shop and switch as above, but in tab style. The tabs stay visible and still count
    // two, so they do not follow the shop's own list.
    MenuSelectWorld w(QStringLiteral("[MenuDialog]\nVisitTypeStyle=0\nShowVisitTypeOnSimple=0\n"));
    w.Shop->VisitTypes()->Remove(w.Color);
    TScriptedDialogs dialogs;
    dialogs.Push(MenuSelectDrive(
        [](TMenuSelectDlg& d) {
          EXPECT_TRUE(d.ScrollBoxVisitType->isHidden());
          EXPECT_FALSE(d.TabVisitType->isHidden());
          EXPECT_EQ(d.TabVisitType->count(), 2) << "tabs always show every visit type";
        },
        false));
    MenuSelectDlg()->Execute(0, nullptr, false);
  }
}

TEST(MenuSelectDlg, SavedBoundsComeBackOnTheScreen) {
  struct Row {
    const char* Name;
    const char* Ini;
    QRect Expected;  // (-1) for a centred coordinate
  };
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Each axis is corrected by itself: a left of 99999 becomes 8 while the top of 20 is kept.
  // Without saved bounds the 783 x 606 window is centred, and a result below 1 falls back to 8. On
  // a 1920 x 1080 screen that gives 568 and 237; at a height of 600 the centre would be -3, so 8
  // is used.
  const Row rows[] = {
      {"off to the right", "[MenuDialog]\nLastLeft=99999\nLastTop=20\nLastWidth=500\nLastHeight=450\n",
       QRect(8, 20, 500, 450)},
      {"below the screen", "[MenuDialog]\nLastLeft=30\nLastTop=99999\nLastWidth=500\nLastHeight=450\n",
       QRect(30, 8, 500, 450)},
      {"never saved", "",
       QRect((screen.width() - 783) / 2 < 1 ? 8 : (screen.width() - 783) / 2,
             (screen.height() - 606) / 2 < 1 ? 8 : (screen.height() - 606) / 2, 783, 606)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    MenuSelectWorld w(QString::fromLatin1(row.Ini));
    TScriptedDialogs dialogs;
    dialogs.Push(MenuSelectDrive(
        [&](TMenuSelectDlg& d) { EXPECT_EQ(QRect(d.x(), d.y(), d.width(), d.height()), row.Expected); },
        true));
    ASSERT_TRUE(MenuSelectDlg()->Execute(0, nullptr, false));
    const TIniFile ini(Environment->EnvironmentFileName);
    // The file must now hold the corrected position rather than the 99999 it started with. The
    // default of -5 matches no expected value, so a missing key fails the check.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MenuDialog"), QStringLiteral("LastLeft"), -5),
              row.Expected.x());
    // The saved width has a lower limit of 400; the widths used here, 500 and 783, are above it.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MenuDialog"), QStringLiteral("LastWidth"), -5),
              std::max(400, row.Expected.width()));
  }
}

TEST(MenuSelectDlg, ConfigDialogWritesCategoryKeysAndResetsBounds) {
  MenuSelectWorld w(QStringLiteral("[MenuDialog]\nLastLeft=40\nLastTop=40\n"));
  TMenuDialogConfigDlg* cfg = MenuDialogConfigDlg();
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_EQ(cfg->CLBoxTech->count(), 3);
    EXPECT_FALSE(cfg->EditCardCols->isEnabled()) << "card details only for the card grid";
    cfg->RadioCard->setChecked(true);
    EXPECT_TRUE(cfg->EditCardCols->isEnabled());
    // Entries follow the order in which the categories were added, so index 1 is category 11.
    cfg->CLBoxTech->item(1)->setCheckState(Qt::Unchecked);
    cfg->CBoxResetBounds->setChecked(true);
    QTest::mouseClick(cfg->ButtonOK, Qt::LeftButton);
    form.hide();
    return cfg->ModalResult();
  }));
  ASSERT_TRUE(cfg->Execute(Environment->MenuDialog));
  const TIniFile ini(Environment->EnvironmentFileName);
  // Both defaults are the opposite of what is expected. The check therefore passes only if a key
  // was really written, for the unchecked category and for the checked one alike.
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("TechMenuDialogCategory"), QStringLiteral("11"), true));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("TechMenuDialogCategory"), QStringLiteral("10"), false));
  // The reset overwrites the saved 40 with -1.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("MenuDialog"), QStringLiteral("LastLeft"), 0), -1);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("MenuDialog"), QStringLiteral("GridType"), 0), 1);
  // The settings object passed to Execute is updated along with the file, so the new grid type
  // applies without reading the ini again.
  EXPECT_EQ(Environment->MenuDialog.GridType, 1);
}

// The shop's own switch decides whether a retail item is offered, and leaves the master
// record as it is for the rest of the run.
TEST(MenuSelectDlg, ShopViewOfAnItemDecidesWithoutChangingTheMaster) {
  MenuSelectWorld w;
  TVesmarMenuItem* shampoo = w.f.AddMenu(301, QStringLiteral("シャンプー剤"), "2000", 1);
  TVesmarMenuItem* liquid = w.f.AddMenu(302, QStringLiteral("薬剤"), "500", 1);
  liquid->ForInner = true;
  liquid->ForSale = false;
  TMenuSelectDlg* dlg = MenuSelectDlg();
  auto own = TVesmarMenuItem::NewWithKind(1);
  own->SetID(301);
  own->SetEnabled(false);
  // own keeps ownership, and the list receives only the pointer. The entry shares ID 301 with the
  // master record, and that is how the shop's version is matched to it.
  dlg->ShopItems->AddItem(own.get(), true);
  struct Row {
    int Kind;
    TVesmarMenuItem* Menu;
    bool Selectable;
  };
  // The shampoo is refused under both kinds while the shop's entry is disabled. The liquid is not
  // for sale but meant for inner use, so kind 1 refuses it and kind 2 accepts it.
  for (const Row& row :
       {Row{1, shampoo, false}, Row{1, liquid, false}, Row{2, liquid, true}, Row{2, shampoo, false}}) {
    dlg->MenuKind = static_cast<uint8_t>(row.Kind);
    EXPECT_EQ(dlg->IsMenuSelectable(row.Menu), row.Selectable) << row.Kind << " " << row.Menu->ID();
  }
  EXPECT_TRUE(shampoo->GetEnabled()) << "the master record keeps its own switch";
  // Removing the shop's entry lets the master record decide again, so the shampoo becomes
  // selectable. It also has to happen before the test ends: own is destroyed before w frees the
  // dialog, and the list would be left with a dangling pointer.
  dlg->ShopItems->Clear();
  dlg->MenuKind = 1;
  EXPECT_TRUE(dlg->IsMenuSelectable(shampoo));
}

}  // namespace
}  // namespace vesmar::test
