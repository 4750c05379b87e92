/*
 * Checks the customer memos, the lists that hold them and the text keys that identify them.
 * Objects come from New() as smart pointers and go into a list through release(), after which the
 * list answers for freeing them and the tests reach them through GetItem or a kept raw pointer.
 * Copies run through AssignItems and Assign, which must build separate objects of the same class
 * with their own sub-items. Deleting and extracting differ in who frees the item, and both the
 * event log and the probe flags make that difference visible.
 */
#include "core/model/QaBaseObjects.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(NextMemo, DefaultsAndCopies) {
  // The clock has to be fixed before New() runs, because the new memo takes its RegisterDate from
  // it and the comparison below is exact to the second.
  vesmar::test::FixedClock clock(EncodeDateTime(2024, 5, 1, 10, 30, 0, 0));
  auto memo = TCustomerNextMemo::New();
  EXPECT_EQ(memo->MethodOnNextTime, 1);
  EXPECT_TRUE(memo->Visible);
  EXPECT_EQ(memo->No, -1);
  EXPECT_EQ(memo->ImageIndex, -1);
  EXPECT_EQ(memo->RegisterDate, EncodeDateTime(2024, 5, 1, 10, 30, 0, 0));
  ASSERT_NE(memo->Items(), nullptr);

  memo->SpecialKey = MakeBirthdayMemoKey(2024);
  memo->SetCaption(QStringLiteral("お誕生日です"));
  memo->Text = QStringLiteral("詳細");
  memo->No = 3;
  memo->Visible = false;
  memo->Flag3 = 7;
  memo->SetGroup(false);
  auto sub = TQaToDoItem::New();
  sub->Flag3 = 2;
  memo->Items()->Add(sub.release());

  TCustomerNextMemoList list;
  TCustomerNextMemoList source;
  source.Add(memo.release());
  // This second memo keeps its defaults and so counts as visible, while the first was hidden
  // above. That is why the visible count is 1 out of 2.
  source.Add(TCustomerNextMemo::New().release());
  EXPECT_EQ(source.GetVisibleCount(), 1);
  list.AssignItems(&source);
  ASSERT_EQ(list.Count(), 2);
  TCustomerNextMemo* copy = list.GetItem(0);
  // A shared pointer here would leave two lists holding the same object, and both would try to
  // free it.
  ASSERT_NE(copy, source.GetItem(0));
  EXPECT_EQ(copy->ClassName(), QStringLiteral("TCustomerNextMemo"));
  EXPECT_EQ(copy->SpecialKey, QStringLiteral("BIRTH_2024"));
  EXPECT_EQ(copy->Caption, QStringLiteral("お誕生日です"));
  EXPECT_EQ(copy->Text, QStringLiteral("詳細"));
  EXPECT_EQ(copy->No, 3);
  EXPECT_FALSE(copy->Visible);
  EXPECT_EQ(copy->Flag3, 7);
  ASSERT_EQ(copy->Items()->Count(), 1);
  EXPECT_NE(copy->Items()->GetItem(0), source.GetItem(0)->Items()->GetItem(0));
  EXPECT_EQ(copy->Items()->GetItem(0)->ClassName(), QStringLiteral("TQaToDoItem"));

  // A group sums its sub-items in one byte; the copy stores the sum.
  auto group = TQaToDoItem::New();
  group->SetGroup(true);
  // The group's own value is set to 99 to show that it plays no part in the sum, which comes from
  // the sub-items alone.
  group->Flag3 = 99;
  for (int v : {200, 60, 1}) {
    auto item = TQaToDoItem::New();
    item->Flag3 = static_cast<uint8_t>(v);
    group->Items()->Add(item.release());
  }
  EXPECT_EQ(group->GetSummedValue(), 5);  // 261 wraps to 5
  auto groupCopy = TQaToDoItem::New();
  groupCopy->Assign(group.get());
  EXPECT_TRUE(groupCopy->Group());
  EXPECT_EQ(groupCopy->Flag3, 5);

  // Assigning from another kind of object is an error.
  TStringList notANote;
  EXPECT_THROW(groupCopy->Assign(&notANote), EAssignError);
  EXPECT_THROW(groupCopy->Assign(nullptr), EAssignError);
}

TEST(NextMemo, ListEventsSeeTheLiveItemOnDelete) {
  // Declared before the list, so the log outlives the handlers that hold a reference to it.
  QStringList log;
  TCustomerNextMemoList list;
  list.OnAdd = [&log](TObject*, TQaBaseObject* item) { log << QStringLiteral("add ") + item->SpecialKey; };
  // The handler reads the item's key, so the list must raise this event before it frees the item.
  list.OnDelete = [&log](TObject*, TQaBaseObject* item) {
    log << QStringLiteral("delete ") + item->SpecialKey;
  };
  list.OnExtract = [&log](TObject*, TQaBaseObject* item) {
    log << QStringLiteral("extract ") + item->SpecialKey;
  };
  for (const QString& key : {MakeNoTelMemoKey(), MakeNoAddressMemoKey(), MakeIntroMemoKey(1, 25)}) {
    auto memo = TCustomerNextMemo::New();
    memo->SpecialKey = key;
    list.Add(memo.release());
  }
  // Extracting hands the object back to the caller and raises the extract event in place of the
  // delete event. The remaining items close up: NOTEL stays at 0 and INTRO_1-25 moves from 2 to 1,
  // so Delete(0) removes the former and Clear the latter.
  std::unique_ptr<TQaBaseObject> extracted(list.Extract(list.GetItem(1)));
  list.Delete(0);
  list.Clear();
  EXPECT_EQ(log, QStringList({"add NOTEL", "add NOADDRESS", "add INTRO_1-25", "extract NOADDRESS",
                              "delete NOTEL", "delete INTRO_1-25"}));
}

// An object that tells when it is freed.
class ProbeObject : public TQaBaseObject {
 public:
  explicit ProbeObject(bool* gone) : FGone(gone) {}
  ~ProbeObject() override { *FGone = true; }

 private:
  // Points to a flag held by the test, which must outlive this object because the destructor
  // writes to it.
  bool* FGone;
};

TEST(NextMemo, ListBoundsAndItsFirstItem) {
  // Stands outside the inner block so that the flags can still be read after the list and the
  // extracted object are gone.
  bool gone[4] = {};
  {
    TQaBaseObjectList list;  // owning
    for (bool& g : gone) list.Add(new ProbeObject(&g));
    // Count() is the first index past the end, so both calls must throw.
    EXPECT_ANY_THROW(list.GetItem(list.Count()));
    EXPECT_ANY_THROW(list.Delete(list.Count()));
    TQaBaseObject* first = list.GetItem(0);
    std::unique_ptr<TQaBaseObject> out(list.Extract(first));
    EXPECT_EQ(out.get(), first);
    EXPECT_EQ(list.Count(), 3);
    // With probe 0 extracted, index 0 now holds probe 1. Remove returns the index the item had,
    // here 0, and frees the item.
    EXPECT_EQ(list.Remove(list.GetItem(0)), 0);  // freed: the list owns it
    EXPECT_TRUE(gone[1]);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(gone[2]);
  }
  EXPECT_TRUE(gone[2]);  // the first of what was left, freed with the list
  EXPECT_TRUE(gone[3]);
  EXPECT_TRUE(gone[0]);  // the extracted one, by its own owner
}

TEST(NextMemo, KeysAndNames) {
  TQaBaseObjectList list;
  auto memo = TCustomerNextMemo::New();
  memo->SpecialKey = MakeDeadMailMemoKey(1, 25, 3, 0);
  // After release() the smart pointer is empty, so this raw pointer is kept for the checks. It
  // stays valid as long as the list holds the memo.
  TQaBaseObject* raw = memo.get();
  list.Add(memo.release());
  EXPECT_EQ(raw->SpecialKey, QStringLiteral("DEADMAIL_1-25-3-0"));
  EXPECT_EQ(list.FindByKey(QStringLiteral("DEADMAIL_1-25-3-0")), raw);
  // The key search is case-sensitive, so the lower-case spelling finds nothing and gives null.
  EXPECT_EQ(list.FindByKey(QStringLiteral("deadmail_1-25-3-0")), nullptr);

  EXPECT_EQ(MakeIntroMemoKey(1, 25), QStringLiteral("INTRO_1-25"));
  EXPECT_EQ(MakeMailInputMemoKey(3), QStringLiteral("MAILINPUT_3"));
  EXPECT_EQ(MakeComingOfAgeMemoKey(), QStringLiteral("COMINGOFAGECEREMONY"));
  const struct {
    QString key;
    bool birthday;
  } rows[] = {{MakeComingOfAgeMemoKey(), true},
              {MakeBirthdayMemoKey(2024), true},
              {MakeNoTelMemoKey(), false},
              {MakeIntroMemoKey(2, 3), false}};
  for (const auto& r : rows) EXPECT_EQ(IsBirthdayMemoKey(r.key), r.birthday) << r.key.toStdString();
  EXPECT_EQ(GetNextMemoMethodName(2), QStringLiteral("特記事項に移して非表示にする"));
  EXPECT_EQ(GetNextMemoMethodName(3), QString());
}

}  // namespace
