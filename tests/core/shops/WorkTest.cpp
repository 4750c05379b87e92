/*
 * Checks works with their groups and categories, the approaches made from menus, and the details
 * of a technique. Works entered in the global WorkList are compared with the groups by
 * RebuildUngroupedWorks and sorted under categories by TVesmarWorkCategoryList::Build. The later
 * tests build local objects and look mainly at what a copy shares with its source and what it gets
 * of its own.
 */
#include "core/model/MenuClasses.h"
#include "core/model/WorkClasses.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class Works : public ::testing::Test {
 protected:
  void TearDown() override {
    // The lists that refer to works are emptied before WorkList, so none of them is left pointing
    // at a work that has gone.
    UngroupedWorkList->Clear();
    WorkGroupList->Clear();
    WorkCategoryList->Clear();
    WorkList->Clear();
  }
  // The category may be null, which makes a work without one. AddItem hands back a base type,
  // hence the cast.
  TVesmarWork* AddWork(int id, TVesmarCategory* category) {
    auto work = TVesmarWork::NewWithID(id, QStringLiteral("work%1").arg(id));
    work->Category = category;
    return static_cast<TVesmarWork*>(WorkList->AddItem(work.release(), false));
  }
};

TEST_F(Works, DefaultsAndUnitNames) {
  auto work = TVesmarWork::New();
  EXPECT_EQ(work->SortIndex(), 0);
  EXPECT_EQ(work->Point, 1.0f);
  EXPECT_EQ(GetWorkUnitName(1), QStringLiteral("金額"));
  // A unit number without a name gives an empty string.
  EXPECT_EQ(GetWorkUnitName(3), QString());
  work->Price = Currency(500);
  auto staffWork = TVesmarStaffWork::NewFromWork(work.get());
  EXPECT_EQ(staffWork->Price, Currency(500));
  EXPECT_EQ(staffWork->Staff, nullptr);
}

TEST_F(Works, UngroupedWorksAndCategories) {
  auto cut = TVesmarCategory::NewWithID(5, QStringLiteral("カット"));
  auto color = TVesmarCategory::NewWithID(6, QStringLiteral("カラー"));
  auto lost = TVesmarCategory::NewWithID(7, QStringLiteral("パーマ"));
  TVesmarWork* w1 = AddWork(1, cut.get());
  TVesmarWork* w2 = AddWork(2, nullptr);
  TVesmarWork* w3 = AddWork(3, lost.get());
  AddWork(4, color.get());

  auto group = TVesmarWorkGroup::NewWithID(1, QStringLiteral("G"));
  group->Works()->Add(w1);
  group->Works()->Add(w3);
  WorkGroupList->AddItem(group.release(), false);
  // The group holds works 1 and 3, which leaves 2 and 4. Once those join it, the second call
  // returns 0 and the list is empty, so each call starts afresh instead of adding to the last
  // result.
  EXPECT_EQ(RebuildUngroupedWorks(), 2);
  EXPECT_EQ(WorkGroupList->FindGroupOfWork(3), WorkGroupList->First());
  EXPECT_EQ(WorkGroupList->FindGroupOfWork(2), nullptr);
  WorkGroupList->First()->Works()->Add(w2);
  WorkGroupList->First()->Works()->Add(WorkList->FindByID(4));
  EXPECT_EQ(RebuildUngroupedWorks(), 0);
  EXPECT_TRUE(UngroupedWorkList->IsEmpty());

  TVesmarCategoryList categories(false);
  categories.Add(cut.get());
  categories.Add(color.get());
  TVesmarWorkCategoryList entries;
  // The result counts works placed under a category of their own, not entries. There are three
  // entries, because the default one is added after the two categories. Work 2 has no category and
  // lands in the default entry; work 3 has one that was not passed in and lands nowhere.
  EXPECT_EQ(entries.Build(&categories, WorkList), 2);  // w1 and w4 under their own
  ASSERT_EQ(entries.Count(), 3);
  EXPECT_EQ(entries.DefaultCategory, entries.Last());
  EXPECT_EQ(entries.DefaultCategory->GetCaption(), QStringLiteral("未分類"));
  EXPECT_EQ(FOUND(entries.FindByID(5))->Works()->FindByID(1), w1);
  EXPECT_EQ(entries.DefaultCategory->Works()->FindByID(2), w2);
  for (TVesmarWorkCategory* entry : entries) EXPECT_EQ(entry->Works()->FindByID(3), nullptr);
  auto loose = TVesmarWorkCategory::NewForCategory(nullptr);
  EXPECT_EQ(loose->GetCaption(), QStringLiteral("未分類"));
}

TEST_F(Works, SortedBySortIndexThenIDAndGroupsCopiedWithTheirWorks) {
  TVesmarWorkList works(false);
  const struct {
    int id, sortIndex;
  } rows[] = {{3, 1}, {1, 1}, {4, 0}, {2, 1}};
  // Keeps the works alive while the lists hold plain pointers to them. Growing the vector moves
  // the unique_ptrs but not the works, so the pointers stay valid.
  std::vector<std::unique_ptr<TVesmarWork>> keep;
  for (const auto& row : rows) {
    keep.push_back(TVesmarWork::NewWithID(row.id, QString()));
    keep.back()->SetSortIndex(row.sortIndex);
    works.Add(keep.back().get());
  }
  works.Sort();
  // Work 4 leads with sort index 0; the other three share index 1 and follow by ID.
  EXPECT_EQ(works.GetIDCommaText(), QStringLiteral("4,1,2,3"));

  auto group = TVesmarWorkGroup::NewWithID(1, QStringLiteral("G"));
  group->Works()->Add(keep[0].get());
  group->Works()->Add(keep[1].get());
  auto copy = TVesmarWorkGroup::New();
  copy->Assign(group.get());
  // The copy keeps the order in which the works were added, 3 before 1, and does not sort them.
  EXPECT_EQ(copy->Works()->GetIDCommaText(), QStringLiteral("3,1"));
  group->Assign(group.get());  // onto itself: kept
  EXPECT_EQ(group->Works()->GetIDCommaText(), QStringLiteral("3,1"));
}

TEST_F(Works, Approaches) {
  auto category = TVesmarCategory::NewWithID(5, QStringLiteral("カラー"));
  auto menu = TVesmarMenuItem::NewWithKind(0);
  menu->SetID(11);
  menu->Price = Currency(3000);
  menu->SetCategory(category.get());
  auto item = TVesmarMenuItem::NewWithKind(1);
  // The same ID as the menu above, on purpose: only kind and ID together identify an entry, so
  // FindByMenu(0, 11) and FindByMenu(1, 11) must give different approaches.
  item->SetID(11);
  auto loose = TVesmarMenuItem::NewWithKind(0);
  TVesmarApproachList approaches;
  TVesmarApproachItem* a = approaches.AddMenuItem(menu.get());
  EXPECT_EQ(a->ApSales, Currency(3000));
  EXPECT_EQ(a->ApCount, 1);
  // The caption is the category's name followed by アプローチ. Kind 1 shows 商品 instead, a menu without
  // a category shows 未分類, and an approach without a menu has no caption at all.
  EXPECT_EQ(a->GetCaption(), QStringLiteral("カラーアプローチ"));
  EXPECT_EQ(approaches.AddMenuItem(item.get())->GetCaption(), QStringLiteral("商品アプローチ"));
  EXPECT_EQ(approaches.AddMenuItem(loose.get())->GetCaption(), QStringLiteral("未分類アプローチ"));
  EXPECT_EQ(TVesmarApproachItem::New()->GetCaption(), QString());
  EXPECT_EQ(approaches.FindByMenuItem(item.get()), approaches[1]);
  EXPECT_EQ(approaches.FindByMenu(1, 11), approaches[1]);
  EXPECT_EQ(approaches.FindByMenu(0, 11), a);
  EXPECT_EQ(approaches.FindByMenu(1, 12), nullptr);
  auto set = TVesmarSetMenu::New();
  set->Menus()->AddItem(menu.get(), true);
  set->Menus()->AddItem(item.get(), true);
  EXPECT_EQ(approaches.AddMenuItems(set.get()), 2);
  // Both menus of the set already have an approach, but entries are not merged: 3 and 2 more make
  // 5.
  EXPECT_EQ(approaches.Count(), 5);
  menu->SetCategory(nullptr);
}

TEST_F(Works, TechniqueDetails) {
  auto category = TVesmarTechDetailCategory::NewWithID(5, QStringLiteral("カラー"));
  EXPECT_EQ(category->UseFlags, 11);
  auto memo = TNumberedObject::NewWithID(1, QStringLiteral("次回カラー"));
  auto rod = TNumberedObject::NewWithID(2, QStringLiteral("ロッド"));
  TVesmarTechDetailItem* m = category->AddMemo(memo.get());
  ASSERT_NE(m, nullptr);
  // The item takes the text of the memo and also keeps a pointer to the object it came from, so
  // that object must live as long as Tool is used.
  EXPECT_EQ(m->Memo, QStringLiteral("次回カラー"));
  EXPECT_EQ(m->Tool, memo.get());
  EXPECT_EQ(category->AddRod(rod.get())->Tool, rod.get());
  // A null source is answered with null, so the result needs a check before use.
  EXPECT_EQ(category->AddLiquid(nullptr), nullptr);

  auto detail = TVesmarTechDetail::New();
  EXPECT_EQ(detail->GetCaption(), QStringLiteral("施術詳細"));
  // The pointer is given up here, so from now on the category is reached through `detail`.
  detail->AddCategory(category.release());
  auto copy = TVesmarTechDetail::New();
  copy->AssignCategories(detail.get());
  ASSERT_EQ(copy->GetCategoryCount(), 1);
  // The categories are copied as new objects along with their memos and rods, so clearing the copy
  // does not touch the ones in `detail`.
  EXPECT_NE(copy->GetCategory(0), detail->GetCategory(0));
  EXPECT_EQ(FOUND(copy->FindCategoryByID(5))->Memos()->First()->Memo, QStringLiteral("次回カラー"));
  EXPECT_EQ(FOUND(copy->FindCategoryByID(5))->Rods()->Count(), 1);
  EXPECT_EQ(copy->FindCategoryByID(6), nullptr);
  copy->ClearCategories();
  EXPECT_EQ(copy->GetCategoryCount(), 0);
}

}  // namespace
