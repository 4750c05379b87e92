// The evaluation model and data module on a real data folder: the catalogue with its
// built-in "未分類", templates and sheets written and read back, writes that fail keep what
// was stored, new records never take another PC's number, and the month's totals.

#include "scores/ScoresTestFolder.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimations.h"

#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "database/DModuleNew.h"
#include "platform/rtl/DateUtils.h"

using namespace vesmar::test;

namespace {

// Member order is part of the setup: Folder's constructor empties the global lists and loads the
// settings, and only then is Dm fetched. GoogleTest builds a new fixture for each TEST_F, so
// numbers start again at 1 in every test below that uses it.
class EstimateDm : public ::testing::Test {
 protected:
  // The body runs after the members are built, so Environment already points at Folder's temporary
  // installation when the tables are created there.
  EstimateDm() {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 3});
    for (const char* table : {"Cate_Est.db", "Est_Item.db", "Est_Tmp.db", "Est_Res.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    // The tests count on an empty category table: the first SaveCategory must give 1, and the
    // first LoadCategories must return 0.
    Folder.Exec(QStringLiteral("DELETE FROM Cate_Est"));
    Shop = Folder.AddShop(3, u"本店"_qs);
    Other = Folder.AddShop(4, u"駅前店"_qs);
    // Index and staff ID agree, so Staff[2] is member 2. Slot 0 stays null.
    for (int id = 1; id <= 4; ++id) Staff[id] = Folder.AddStaff(id, QStringLiteral("S%1").arg(id));
  }

  // A catalogue of two categories with two items each (IDs 1, 2 in 1; 3, 4 in 2).
  void MakeCatalogue() {
    for (const char* caption : {"接客", "技術"}) {
      auto c = TEstimationCategory::New();
      c->SetCaption(QString::fromUtf8(caption));
      // The category is saved before its items because the save gives it its number, which the
      // item rows then store as CategoryID.
      ASSERT_GT(Dm->SaveCategory(c.get()), 0);
      for (int n = 0; n < 2; ++n) {
        // Add takes the new item over and returns its index; GetItem then fetches the pointer.
        // Being in the category's list is also what sets the item's Category, so an item saved
        // outside a list would be stored without one.
        TEstimation* item = c->Items()->GetItem(c->Items()->Add(TEstimation::New()));
        // The captions become 接客0, 接客1, 技術0 and 技術1, stored as items 1 to 4 in that order.
        item->SetCaption(c->GetCaption() + QString::number(n));
        ASSERT_GT(Dm->SaveEstimation(item), 0);
      }
    }
    // The objects built above end with each turn of the loop, so the tests work on what is read
    // back from the tables.
    Reload();
  }
  // Categories must be loaded first, since LoadEstimations places items into the categories it
  // finds in the list. The load refills the list, so look categories and items up again afterwards
  // instead of keeping older pointers.
  void Reload() {
    Dm->LoadCategories(&Catalogue);
    Dm->LoadEstimations(&Catalogue);
  }
  // A template of the whole catalogue with typed answers.
  std::unique_ptr<TEstimateDocument> WholeTemplate() {
    auto t = TEstimateDocument::New();
    t->SetCaption(u"月次評価"_qs);
    t->ValueType = evtNumber;
    // The built-in category 0 is left out. The others are added as copies with their items, so
    // changing or reloading Catalogue later does not alter the template.
    for (TEstimationCategory* c : Catalogue)
      if (c->ID() > 0) t->Categories()->AddItem(c, true);
    // The result is the number of rows written, one per item: 2 + 2 = 4. EXPECT is needed here
    // because ASSERT works only in functions returning void.
    EXPECT_EQ(Dm->SaveTemplate(t.get()), 4);
    return t;
  }
  // Values go to the items in template order. Missing ones become 0, the mark of an unanswered
  // item, so {3} on four items gives 3, 0, 0, 0; surplus ones are ignored.
  std::unique_ptr<TEstimateDocument> Sheet(TEstimateDocument* t, int writer, int target, std::initializer_list<int> values,
                                           TShop* shop = nullptr) {
    auto s = TEstimateDocument::CreateFromTemplate(t, Staff[writer], Staff[target]);
    // A sheet's ID is its month key, year * 100 + month, so 202403 is March 2024. Several sheets
    // share it; writer and target tell them apart.
    s->SetID(202403);
    s->Shop = shop ? shop : Shop;
    auto v = values.begin();
    for (TEstimation* e : *s->GetAllEstimations()) e->Value = v != values.end() ? *v++ : 0;
    return s;
  }
  // The condition goes into the SQL as it stands, so callers quote column names such as "Value"
  // themselves. Without a condition the whole table is counted, rows with Status 1 included.
  int Rows(const char* table, const QString& where = QString()) const {
    return Folder.Value(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                            .arg(QString::fromLatin1(table), where.isEmpty() ? QString() : u" WHERE "_qs + where))
        .toInt();
  }

  FixedClock Clock{EncodeDateTime(2024, 3, 15, 10, 0, 0, 0)};
  TScoresTestFolder Folder;
  // Folder's destructor resets the data modules, so this pointer must not be kept beyond the
  // fixture.
  TDModuleEstimate* Dm = GetDModuleEstimate();
  TShop* Shop = nullptr;
  TShop* Other = nullptr;
  TStaff* Staff[5] = {};
  TEstimationCategoryList Catalogue;
};

}  // namespace

TEST(EstimateModel, TextsAndHelpers) {
  EXPECT_EQ(ValueTypeToText(0), u"項目から選択"_qs);
  EXPECT_EQ(ValueTypeToText(1), u"数字を直接入力"_qs);
  EXPECT_EQ(ValueTypeToText(2), QString());
  EXPECT_EQ(ValueTypeToText(-1), QString());
  EXPECT_EQ(DefaultEstimateValueList(),
            QStringList({u"非常に良い=5"_qs, u"良い=4"_qs, u"普通=3"_qs, u"やや悪い=2"_qs, u"悪い=1"_qs}));
  // The points are what follows the first "=": "a=b=3" leaves "b=3", which is no number and gives
  // 0. A missing "=" gives 0 too, while a blank before the number or an empty label does no harm.
  const struct {
    const char* line;
    int points;
  } lines[] = {{"良い=4", 4}, {"未評価=0", 0}, {"悪い", 0}, {"x=abc", 0}, {"x= 12", 12}, {"a=b=3", 0}, {"=5", 5}};
  for (const auto& c : lines) EXPECT_EQ(EstimateLinePoints(QString::fromUtf8(c.line)), c.points) << c.line;
  EXPECT_EQ(EstimateLineLabel(u"良い=4"_qs), u"良い"_qs);
  // "\r\n" counts as one break, so the text has three lines; an empty text still counts as one.
  EXPECT_EQ(EstimateTextLines(u"a\r\nb\nc"_qs), 3);
  EXPECT_EQ(EstimateTextLines(QString()), 1);
  // Rows of several lines lose 8 pixels in total, here 72 - 8 = 64. One line or fewer takes the
  // default height unchanged.
  EXPECT_EQ(EstimateRowHeight(3, 24), 3 * 24 - 8);
  EXPECT_EQ(EstimateRowHeight(1, 24), 24);
  EXPECT_EQ(EstimateRowHeight(0, 24), 24);
  EXPECT_EQ(EstimateMonthKey(EncodeDate(2024, 3, 31)), 202403);
  // Date 0 stands for an unset month and gives key 0 instead of a month computed from it.
  EXPECT_EQ(EstimateMonthKey(0), 0);
}

TEST(EstimateModel, TypedAnswerRange) {
  auto t = TEstimateDocument::New();
  // With both bounds 0, answers from 1 to 32767 pass. The 16-bit limit also holds under a larger
  // maximum (32768 fails in 0..50000), and 0 is refused even in -5..0.
  const struct {
    int min, max, value;
    bool ok;
  } cases[] = {{0, 0, 1, true},       {0, 0, 0, false},     {0, 0, 32767, true}, {0, 0, 32768, false},
               {3, 10, 3, true},      {3, 10, 2, false},    {3, 10, 10, true},   {3, 10, 11, false},
               {0, 50000, 32768, false}, {-5, 0, 0, false}, {0, 7, 7, true},     {0, 7, 8, false}};
  for (const auto& c : cases) {
    t->MinValue = c.min;
    t->MaxValue = c.max;
    EXPECT_EQ(t->IsValueInRange(c.value), c.ok) << c.min << ".." << c.max << " " << c.value;
  }
}

// Covers the in-memory objects without a data folder: which parts a copy owns, what Assign leaves
// alone, and how a sheet differs from its template.
TEST(EstimateModel, CopiesAndDescription) {
  auto c = TEstimationCategory::NewWithID(2, u"技術"_qs);
  TEstimation* item = c->Items()->GetItem(c->Items()->Add(TEstimation::NewWithID(5, u"カット"_qs)));
  EXPECT_EQ(item->Category, c.get());
  auto t = TEstimateDocument::New();
  EXPECT_EQ(t->ValueList, DefaultEstimateValueList());
  EXPECT_EQ(t->Shop, CurrentShop);
  TEstimationCategory* copy = static_cast<TEstimationCategory*>(t->Categories()->AddItem(c.get(), true));
  ASSERT_EQ(copy->Items()->Count(), 1);
  EXPECT_NE(copy->Items()->GetItem(0), item);
  // The copied item must point to the copied category; a link back to the source would dangle once
  // the source is freed.
  EXPECT_EQ(copy->Items()->GetItem(0)->Category, copy);
  auto header = TEstimationCategory::New();
  header->AssignHeader(c.get());
  EXPECT_EQ(header->ID(), 2);
  EXPECT_EQ(header->Items()->Count(), 0);
  t->Memo = u"備考"_qs;
  t->Categories()->Add(TEstimationCategory::NewWithID(3, u"空"_qs));
  // The empty category counts as a category but adds no item, hence two categories and one item.
  // The memo follows after a line break.
  EXPECT_EQ(t->GetDescription(), u"2つの分類に1つの評価項目\r\n備考"_qs);
  EXPECT_EQ(t->FindEstimation(5), copy->Items()->GetItem(0));
  EXPECT_EQ(t->FindEstimation(6), nullptr);
  // Copying from itself or from a plain record keeps the own parts.
  copy->Assign(copy);
  // An Assign that cleared the items before copying would leave none here, because source and
  // destination are the same object.
  EXPECT_EQ(copy->Items()->Count(), 1);
  auto plain = TNumberedObject::NewWithID(9, u"x"_qs);
  copy->Assign(plain.get());
  // A plain numbered object has an ID to pass on but no items, so the ID changes and the item list
  // stays.
  EXPECT_EQ(copy->ID(), 9);
  EXPECT_EQ(copy->Items()->Count(), 1);
  t->Assign(t.get());
  EXPECT_EQ(t->Categories()->Count(), 2);
  auto other = TEstimateDocument::New();
  other->Memo = u"他"_qs;
  other->Assign(plain.get());
  EXPECT_EQ(other->Memo, u"他"_qs);
  auto sheet = TEstimateDocument::CreateFromTemplate(t.get(), nullptr, nullptr);
  EXPECT_EQ(sheet->Template, t.get());
  EXPECT_TRUE(sheet->Memo.isEmpty());
  EXPECT_EQ(sheet->GetEstimationCount(), 1);
  // The sheet has its own item objects, so answers entered on it do not reach the template or
  // other sheets made from it.
  EXPECT_NE(sheet->FindEstimation(5), t->FindEstimation(5));
}

TEST_F(EstimateDm, EmptyCatalogueAndCategoryNumbers) {
  // The return value counts stored categories, while the list also holds the built-in one: 0
  // against 1 here, 3 against 4 at the end of the test.
  EXPECT_EQ(Dm->LoadCategories(&Catalogue), 0);
  ASSERT_EQ(Catalogue.Count(), 1);
  EXPECT_EQ(Catalogue[0]->ID(), 0);
  EXPECT_EQ(Catalogue[0]->GetCaption(), u"未分類"_qs);
  EXPECT_TRUE(Catalogue[0]->GetEnabled());
  // Both 0 and a negative ID, as used further down, mark a category as new; the save then writes
  // the number it took back into the object.
  auto first = TEstimationCategory::NewWithID(0, u"接客"_qs);
  EXPECT_EQ(Dm->SaveCategory(first.get()), 1);
  EXPECT_EQ(first->ID(), 1);
  // Another PC stores category 2 meanwhile: a new one here is inserted as 3, not written over 2.
  Folder.Exec(QStringLiteral("INSERT INTO Cate_Est (CategoryID, Caption, Status) VALUES (2, 'other', 0)"));
  auto second = TEstimationCategory::NewWithID(-1, u"技術"_qs);
  EXPECT_EQ(Dm->SaveCategory(second.get()), 3);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Caption FROM Cate_Est WHERE CategoryID=2")).toString(), u"other"_qs);
  // An edit keeps its number; a category whose row is gone is stored again under it.
  first->SetCaption(u"接客態度"_qs);
  EXPECT_EQ(Dm->SaveCategory(first.get()), 1);
  Folder.Exec(QStringLiteral("DELETE FROM Cate_Est WHERE CategoryID=3"));
  EXPECT_EQ(Dm->SaveCategory(second.get()), 3);
  EXPECT_EQ(Dm->LoadCategories(&Catalogue), 3);
  EXPECT_EQ(Catalogue.Count(), 4);
  EXPECT_EQ(Catalogue[1]->GetCaption(), u"接客態度"_qs);
  EXPECT_EQ(Rows("Cate_Est"), 3);
}

// Deleting a category means saving it disabled: its row stays with Status 1, and the next load
// puts its items under category 0.
TEST_F(EstimateDm, DeletedCategoryHandsItsItemsToUncategorised) {
  MakeCatalogue();
  TEstimationCategory* gone = Catalogue.FindByID(1);
  gone->SetEnabled(false);
  ASSERT_EQ(Dm->SaveCategory(gone), 1);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Status FROM Cate_Est WHERE CategoryID=1")).toInt(), 1);
  Reload();
  EXPECT_FALSE(Catalogue.FindByID(1)->GetEnabled());
  EXPECT_EQ(Catalogue.FindByID(1)->Items()->Count(), 0);
  ASSERT_EQ(Catalogue.FindByID(0)->Items()->Count(), 2);
  EXPECT_EQ(Catalogue.FindByID(0)->Items()->GetItem(0)->GetCaption(), u"接客0"_qs);
  EXPECT_EQ(Catalogue.FindByID(2)->Items()->Count(), 2);  // other categories keep theirs
  // An item without category, or of a category not stored, is not placed.
  Folder.Exec(QStringLiteral("INSERT INTO Est_Item (EstimationID, CategoryID, Caption, Status) VALUES (9, NULL, 'a', 0)"));
  Folder.Exec(QStringLiteral("INSERT INTO Est_Item (EstimationID, CategoryID, Caption, Status) VALUES (10, 77, 'b', 0)"));
  // Six item rows are stored now, but the result counts only the four that found a category in the
  // list.
  EXPECT_EQ(Dm->LoadEstimations(&Catalogue), 4);
}

TEST_F(EstimateDm, ItemsStoreCategoryAndTakeFreshNumbers) {
  MakeCatalogue();
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT CategoryID FROM Est_Item WHERE EstimationID=3")).toInt(), 2);
  TEstimation* item = Catalogue.FindByID(2)->Items()->GetItem(0);
  item->SetCaption(u"一行目\r\n二行目"_qs);
  item->SetEnabled(false);
  EXPECT_EQ(Dm->SaveEstimation(item), 3);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Status FROM Est_Item WHERE EstimationID=3")).toInt(), 1);
  Folder.Exec(QStringLiteral("INSERT INTO Est_Item (EstimationID, CategoryID, Caption, Status) VALUES (5, 1, 'x', 0)"));
  auto loose = TEstimation::New();
  loose->SetCaption(u"分類なし"_qs);
  // Number 5 was taken behind the model's back, so the new item gets 6, one above the highest
  // stored number.
  EXPECT_EQ(Dm->SaveEstimation(loose.get()), 6);
  EXPECT_TRUE(Folder.Value(QStringLiteral("SELECT CategoryID FROM Est_Item WHERE EstimationID=6")).isNull());
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Caption FROM Est_Item WHERE EstimationID=5")).toString(), u"x"_qs);
  Reload();
  EXPECT_EQ(Catalogue.FindByID(2)->Items()->FindByID(3)->GetCaption(), u"一行目\r\n二行目"_qs);
  EXPECT_FALSE(Catalogue.FindByID(2)->Items()->FindByID(3)->GetEnabled());
}

TEST_F(EstimateDm, TemplateRoundTrip) {
  MakeCatalogue();
  auto t = TEstimateDocument::New();
  t->SetCaption(u"新人用"_qs);
  t->Memo = u"毎月"_qs;
  t->ValueType = evtNumber;
  t->MinValue = 1;
  t->MaxValue = 10;
  t->ValueList = QStringList({u"良い=2"_qs, u"未評価=0"_qs});
  // Category 2 before 1, item 4 before 3, and an empty category 0.
  TEstimationCategory* c2 = static_cast<TEstimationCategory*>(t->Categories()->AddItem(Catalogue.FindByID(2), true));
  // This swaps the items in the template's copy; the catalogue keeps its own order.
  c2->Items()->Exchange(0, 1);
  auto empty = TEstimationCategory::New();
  empty->AssignHeader(Catalogue.FindByID(0));
  t->Categories()->Add(std::move(empty));
  t->Categories()->AddItem(Catalogue.FindByID(1), true);
  // Rows are numbered in template order from "No" 0: items 4, 3, 1, 2. The empty category has no
  // item and therefore no row, which is why it cannot come back on loading.
  EXPECT_EQ(Dm->SaveTemplate(t.get()), 4);
  EXPECT_EQ(t->ID(), 1);
  // "No" 3 is the last row, so the value list is stored beyond the first row too, its lines joined
  // with "\r\n".
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT ValueList FROM Est_Tmp WHERE TemplateID=1 AND \"No\"=3")).toString(),
            u"良い=2\r\n未評価=0"_qs);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT EstimationID FROM Est_Tmp WHERE TemplateID=1 AND \"No\"=0")).toInt(), 4);

  // The catalogue later: item 3 deleted, item 1's row gone.
  Catalogue.FindByID(2)->Items()->FindByID(3)->SetEnabled(false);
  Dm->SaveEstimation(Catalogue.FindByID(2)->Items()->FindByID(3));
  Folder.Exec(QStringLiteral("DELETE FROM Est_Item WHERE EstimationID=1"));
  // LoadTemplates resolves items through the catalogue, so the catalogue must first show the
  // deletion and the missing row.
  Reload();
  TEstimateDocumentList list;
  Dm->LoadTemplates(&list, &Catalogue);
  ASSERT_EQ(list.Count(), 1);
  TEstimateDocument* back = list[0];
  EXPECT_EQ(back->GetCaption(), u"新人用"_qs);
  EXPECT_EQ(back->Memo, u"毎月"_qs);
  EXPECT_EQ(back->ValueType, evtNumber);
  EXPECT_EQ(back->MinValue, 1);
  EXPECT_EQ(back->MaxValue, 10);
  EXPECT_EQ(back->ValueList, QStringList({u"良い=2"_qs, u"未評価=0"_qs}));
  EXPECT_TRUE(back->GetEnabled());
  ASSERT_EQ(back->Categories()->Count(), 2);  // the empty one is gone
  EXPECT_EQ(back->Categories()->GetItem(0)->ID(), 2);
  EXPECT_EQ(back->Categories()->GetItem(1)->ID(), 1);
  TEstimationList* items2 = back->Categories()->GetItem(0)->Items();
  ASSERT_EQ(items2->Count(), 2);
  EXPECT_EQ(items2->GetItem(0)->ID(), 4);
  EXPECT_EQ(items2->GetItem(1)->ID(), 3);
  EXPECT_FALSE(items2->GetItem(1)->GetEnabled());                  // deleted item loads disabled
  EXPECT_EQ(back->Categories()->GetItem(1)->Items()->Count(), 1);  // item 1 skipped
  EXPECT_EQ(back->Categories()->GetItem(1)->Items()->GetItem(0)->ID(), 2);

  // Deleting rewrites every row with Status 1; it still loads, disabled.
  back->SetEnabled(false);
  // The loaded template holds three items, so three rows replace the former four: item 1, skipped
  // on loading, is dropped from storage by this save.
  EXPECT_EQ(Dm->SaveTemplate(back), 3);
  EXPECT_EQ(Rows("Est_Tmp", u"Status=1"_qs), 3);
  EXPECT_EQ(Rows("Est_Tmp"), 3);
  Dm->LoadTemplates(&list, &Catalogue);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_FALSE(list[0]->GetEnabled());
}

TEST_F(EstimateDm, TemplateSaveFailureKeepsStoredTemplate) {
  MakeCatalogue();
  auto t = WholeTemplate();
  // Another PC stores template 2 meanwhile: a new template becomes 3.
  Folder.Exec(QStringLiteral("INSERT INTO Est_Tmp (TemplateID, \"No\", Caption, CategoryID, EstimationID, Status) "
                             "VALUES (2, 0, 'other', 1, 1, 0)"));
  auto fresh = TEstimateDocument::New();
  fresh->Categories()->AddItem(Catalogue.FindByID(1), true);
  // The result is the row count, 2, not the new number; that is read from the object, as on the
  // next line.
  EXPECT_EQ(Dm->SaveTemplate(fresh.get()), 2);
  EXPECT_EQ(fresh->ID(), 3);
  EXPECT_EQ(Rows("Est_Tmp", u"TemplateID=2"_qs), 1);

  // Item 4 is the template's last row, so three inserts succeed before the refusal. The old rows
  // survive only if the whole replacement is undone.
  Folder.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Est_Tmp WHEN NEW.EstimationID = 4 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  t->SetCaption(u"変更"_qs);
  EXPECT_EQ(Dm->SaveTemplate(t.get()), -1);
  EXPECT_EQ(Rows("Est_Tmp", u"TemplateID=1"_qs), 4);
  EXPECT_EQ(Rows("Est_Tmp", u"TemplateID=1 AND Caption='月次評価'"_qs), 4);
  auto other = TEstimateDocument::New();
  other->Categories()->AddItem(Catalogue.FindByID(2), true);
  // Item 3 is accepted and item 4 refused, so the later check on template 4 shows that the first
  // row was taken back as well.
  EXPECT_EQ(Dm->SaveTemplate(other.get()), -1);
  EXPECT_EQ(other->ID(), 0);  // a failed new template takes no number
  EXPECT_EQ(Rows("Est_Tmp", u"TemplateID=4"_qs), 0);
}

// Est_Res holds one row per answered or unanswered item, and LoadResults gathers the rows of one
// writer and target into a sheet.
TEST_F(EstimateDm, SheetsGroupedByPair) {
  MakeCatalogue();
  auto t = WholeTemplate();
  auto a = Sheet(t.get(), 1, 2, {5, 0, 3, 1});
  a->Memo = u"よく頑張った"_qs;
  a->Date = EncodeDate(2024, 3, 10);
  ASSERT_TRUE(Dm->SaveResult(a.get()));
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 1, 1, {1, 1, 1, 1}).get()));
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 2, 1, {2, 2, 2, 2}).get()));
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 3, 1, {4, 4, 4, 4}, Other).get()));
  auto april = Sheet(t.get(), 1, 3, {3, 3, 3, 3});
  april->SetID(202404);
  ASSERT_TRUE(Dm->SaveResult(april.get()));
  EXPECT_EQ(Rows("Est_Res", u"WriterID=1 AND TargetID=2 AND \"Value\"=0"_qs), 1);

  TEstimateDocumentList list;
  Dm->LoadResults(Shop, t.get(), &list, EncodeDate(2024, 3, 1));
  // Five sheets are stored: one belongs to the other shop and one to April, which leaves three.
  ASSERT_EQ(list.Count(), 3);
  TEstimateDocument* b = nullptr;
  for (TEstimateDocument* s : list)
    if (s->Writer == Staff[1] && s->Target == Staff[2]) b = s;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ID(), 202403);
  EXPECT_EQ(b->Template, t.get());
  EXPECT_EQ(b->Memo, u"よく頑張った"_qs);
  EXPECT_DOUBLE_EQ(b->Date, EncodeDate(2024, 3, 10));
  QList<int> values;
  for (TEstimation* e : *b->GetAllEstimations()) values.append(e->Value);
  EXPECT_EQ(values, QList<int>({5, 0, 3, 1}));  // unanswered stays 0
  for (TEstimateDocument* s : list) {
    if (s != b) {
      EXPECT_EQ(s->Target, Staff[1]);
    }
  }

  // The other shop's sheet, and nothing for an unset month.
  Dm->LoadResults(Other, t.get(), &list, EncodeDate(2024, 3, 1));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->Writer, Staff[3]);
  Dm->LoadResults(Shop, t.get(), &list, 0);
  // The one sheet is still that of the previous call: an unset month leaves the list as it was.
  EXPECT_EQ(list.Count(), 1);

  // A writer no longer in the staff list loads as a sheet without writer.
  Folder.Exec(QStringLiteral("UPDATE Est_Res SET WriterID=99 WHERE WriterID=2"));
  Dm->LoadResults(Shop, t.get(), &list, EncodeDate(2024, 3, 1));
  ASSERT_EQ(list.Count(), 3);
  int orphans = 0;
  for (TEstimateDocument* s : list) orphans += s->Writer == nullptr;
  EXPECT_EQ(orphans, 1);
}

TEST_F(EstimateDm, SheetReplacedOrKeptWhole) {
  MakeCatalogue();
  auto t = WholeTemplate();
  auto s = Sheet(t.get(), 1, 2, {1, 2, 3, 4});
  ASSERT_TRUE(Dm->SaveResult(s.get()));
  s->FindEstimation(1)->Value = 5;
  ASSERT_TRUE(Dm->SaveResult(s.get()));
  // Saving the same pair and month again replaces the rows; adding them would give eight.
  EXPECT_EQ(Rows("Est_Res"), 4);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT \"Value\" FROM Est_Res WHERE EstimationID=1")).toInt(), 5);

  // A row that cannot be written keeps the stored sheet whole.
  Folder.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Est_Res WHEN NEW.EstimationID = 3 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The rows for items 1 and 2 come before the refused one, so a save that was not undone would
  // leave 1 stored instead of 5.
  s->FindEstimation(1)->Value = 1;
  EXPECT_FALSE(Dm->SaveResult(s.get()));
  EXPECT_EQ(Rows("Est_Res"), 4);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT \"Value\" FROM Est_Res WHERE EstimationID=1")).toInt(), 5);
  Folder.Exec(QStringLiteral("DROP TRIGGER refuse"));

  // An answer beyond the 16-bit field is refused, nothing written.
  s->FindEstimation(2)->Value = 32768;
  EXPECT_FALSE(Dm->SaveResult(s.get()));
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT \"Value\" FROM Est_Res WHERE EstimationID=2")).toInt(), 2);
  s->FindEstimation(2)->Value = 32767;
  EXPECT_TRUE(Dm->SaveResult(s.get()));

  // Deleting is not bound to the shop.
  s->Shop = Other;
  // The rows were stored under shop 3 while the sheet now names shop 4, and they are still found
  // and deleted.
  EXPECT_TRUE(Dm->DeleteResult(s.get()));
  EXPECT_EQ(Rows("Est_Res"), 0);
}

TEST_F(EstimateDm, MonthTotals) {
  MakeCatalogue();
  auto t = WholeTemplate();  // four typed items
  // Member 1 rated 40, 35, 45 by three colleagues and 38 by himself; member 2 only by himself.
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 2, 1, {10, 10, 10, 10}).get()));
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 3, 1, {5, 10, 10, 10}).get()));
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 4, 1, {15, 10, 10, 10}, Other).get()));
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 1, 1, {8, 10, 10, 10}).get()));
  ASSERT_TRUE(Dm->SaveResult(Sheet(t.get(), 2, 2, {3, 0, 0, 0}).get()));
  auto april = Sheet(t.get(), 3, 2, {9, 9, 9, 9});
  april->SetID(202404);
  ASSERT_TRUE(Dm->SaveResult(april.get()));

  TEstimateDocumentList templates;
  Dm->LoadTemplates(&templates, &Catalogue);
  TStaffList staff(false);
  staff.Add(Staff[1]);
  staff.Add(Staff[2]);
  TValueTable table(&templates, &staff);
  // Any day serves, since the date only selects the month. The total takes in sheets from both
  // shops.
  Dm->LoadTemplateTotals(&table, EncodeDate(2024, 3, 20));
  TValueTableElement* cell = table.GetCell(templates[0], Staff[1]);
  ASSERT_NE(cell, nullptr);
  // 40 + 35 + 45 + 38 = 158, his own sheet included; Value2 holds the number of sheets.
  EXPECT_EQ(cell->Value, 158);
  EXPECT_EQ(cell->Value2, 4);
  // The April sheet of 36 points is left out; with it this would be 39.
  EXPECT_EQ(table.GetCell(templates[0], Staff[2])->Value, 3);
  EXPECT_EQ(table.GetCell(templates[0], Staff[2])->Value2, 1);

  TEstimateDocument* templ = templates[0];
  TValueLine all(templ->GetAllEstimations(), false);
  TValueLine self(templ->AllEstimations(), false);
  Dm->LoadEstimationTotals(Staff[1], templ, &self, &all, EncodeDate(2024, 3, 1));
  TEstimation* first = templ->FindEstimation(1);
  // Item 1 over the four sheets: 10 + 5 + 15 + 8 = 38.
  EXPECT_EQ(all.GetElement(first)->Value, 38);
  EXPECT_EQ(all.GetElement(first)->Value2, 4);
  // In the self line, Value is the member's own answer, Value2 the others' sum (10 + 5 + 15 = 30)
  // and Tag the number of others, so their average would be 30 / 3 = 10.
  EXPECT_EQ(self.GetElement(first)->Value, 8);
  EXPECT_EQ(self.GetElement(first)->Value2, 30);
  EXPECT_EQ(self.GetElement(first)->Tag, 3);

  TValueLine all2(templ->AllEstimations(), false);
  TValueLine self2(templ->AllEstimations(), false);
  Dm->LoadEstimationTotals(Staff[2], templ, &self2, &all2, EncodeDate(2024, 3, 1));
  EXPECT_EQ(self2.GetElement(first)->Tag, 0);  // only himself
  TEstimation* second = templ->FindEstimation(2);
  // A self total of 0 counts as no self-evaluation: the one writer stays an "other".
  EXPECT_EQ(all2.GetElement(second)->Value2, 1);
  EXPECT_EQ(self2.GetElement(second)->Tag, 1);
  EXPECT_EQ(self2.GetElement(second)->Value2, 0);
}

TEST_F(EstimateDm, RefusedWritesAndMissingArguments) {
  MakeCatalogue();
  auto t = WholeTemplate();
  // An item whose row is gone is stored again under its number; a refused insert gives 0.
  TEstimation* item = Catalogue.FindByID(1)->Items()->GetItem(0);
  Folder.Exec(QStringLiteral("DELETE FROM Est_Item WHERE EstimationID=1"));
  EXPECT_EQ(Dm->SaveEstimation(item), 1);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT CategoryID FROM Est_Item WHERE EstimationID=1")).toInt(), 1);
  Folder.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Est_Item BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  Folder.Exec(QStringLiteral("CREATE TRIGGER refuse2 BEFORE INSERT ON Cate_Est BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto fresh = TEstimation::New();
  // A refused item or category gives 0 and keeps ID 0, unlike SaveTemplate, which reports failure
  // with -1.
  EXPECT_EQ(Dm->SaveEstimation(fresh.get()), 0);
  EXPECT_EQ(fresh->ID(), 0);
  auto category = TEstimationCategory::New();
  EXPECT_EQ(Dm->SaveCategory(category.get()), 0);

  // A sheet whose old rows cannot be deleted is not written over them.
  auto s = Sheet(t.get(), 1, 2, {1, 2, 3, 4});
  s->Shop = nullptr;  // a sheet without shop stores shop 0
  ASSERT_TRUE(Dm->SaveResult(s.get()));
  EXPECT_EQ(Rows("Est_Res", u"ShopID=0"_qs), 4);
  Folder.Exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Est_Res BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  s->FindEstimation(1)->Value = 5;
  // Saving first removes the stored rows; as the trigger forbids that, the save must fail as a
  // whole and the stored 1 stays.
  EXPECT_FALSE(Dm->SaveResult(s.get()));
  EXPECT_FALSE(Dm->DeleteResult(s.get()));
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT \"Value\" FROM Est_Res WHERE EstimationID=1")).toInt(), 1);

  // Missing arguments change nothing and raise nothing.
  TEstimateDocumentList list;
  // The one entry is a marker: the count of 1 below shows that the calls with a missing argument
  // did not clear the list.
  list.Add(TEstimateDocument::New());
  Dm->LoadResults(Shop, nullptr, &list, EncodeDate(2024, 3, 1));
  Dm->LoadResults(Shop, t.get(), nullptr, EncodeDate(2024, 3, 1));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(Dm->SaveResult(nullptr));
  EXPECT_FALSE(Dm->DeleteResult(nullptr));
  TStaffList staff(false);
  TValueTable noColumns(&list, nullptr);
  Dm->LoadTemplateTotals(&noColumns, EncodeDate(2024, 3, 1));
  TValueTable noRows(nullptr, &staff);
  Dm->LoadTemplateTotals(&noRows, EncodeDate(2024, 3, 1));
  TValueLine all(t->GetAllEstimations(), false);
  Dm->LoadEstimationTotals(Staff[2], t.get(), nullptr, &all, EncodeDate(2024, 3, 1));
  Dm->LoadEstimationTotals(Staff[2], t.get(), &all, nullptr, EncodeDate(2024, 3, 1));
  // Member 2 does have a stored answer of 1 for this item in March, so 0 shows that nothing is
  // totalled when either line is missing.
  EXPECT_EQ(all.GetElement(t->FindEstimation(1))->Value, 0);
}
