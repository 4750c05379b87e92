/*
 * Checks the base record, its copying and the list that holds such records: ownership, events,
 * lookup by ID, sorting and set operations. Two record classes support this: one writes its
 * destruction to a shared log, the other has defaults and an owned part that show whether creation
 * and copying ran through the derived class. The log pointer is global, so a test aims it at its
 * own list and resets it before that list goes away. List events go to the same log, which makes
 * the order of freeing and notifying comparable as one sequence.
 */
#include "core/model/NumberedObjects.h"

#include "platform/rtl/StringList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QStringList* gLog = nullptr;  // where records write their destruction

// Tells through the log when a record is freed and which one it was. With no log set the
// destructor is silent, so tests that don't care about freeing can use the class as well.
class TLoggedRecord : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TLoggedRecord)
 public:
  ~TLoggedRecord() override {
    if (gLog) *gLog << QStringLiteral("destroy %1").arg(ID());
  }
};

// A record with defaults and an owned part of its own.
class TPricedRecord : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TPricedRecord)
 public:
  // The base part is set up first, then the defaults of this class. Parts has to exist before
  // Assign runs, because Assign copies into it without checking.
  void Create() override {
    TNumberedObject::Create();
    Price = 500;
    Kind = QStringLiteral("default");
    Parts = std::make_unique<TNumberedList>(true);
  }
  // The class's own fields are taken only from a source of this class; another kind of record
  // supplies just the base part, and the defaults stay. The parts are copied into this record's
  // owning list, so source and copy share none.
  void Assign(const TNumberedObject* source) override {
    if (auto* s = dynamic_cast<const TPricedRecord*>(source)) {
      Price = s->Price;
      Kind = s->Kind;
      Parts->AssignItems(s->Parts.get());
    }
    TNumberedObject::Assign(source);
  }
  // Built at each call and not stored, so a copy that stores the built text shows a second pair of
  // brackets.
  QString GetCaption() const override { return QStringLiteral("[") + FCaption + QStringLiteral("]"); }
  // Differs from the 500 set in Create, so a test can tell whether Create of this class really
  // ran.
  int Price = 0;
  QString Kind;
  std::unique_ptr<TNumberedList> Parts;
};

// Forgot VESMAR_NUMBERED_CLASS: a copy would lose the derived part.
class TForgetfulRecord : public TPricedRecord {};

// The caller receives a bare pointer and has to hand it to an owner. A negative sort index leaves
// the default of -1.
TNumberedObject* Rec(int id, const QString& caption = QString(), int sortIndex = -1) {
  auto r = TLoggedRecord::NewWithID(id, caption);
  if (sortIndex >= 0) r->SetSortIndex(sortIndex);
  return r.release();
}

QString Ids(const TNumberedList& list) { return list.GetIDCommaText(); }

TEST(NumberedObject, CreateDefaultsAndDump) {
  auto r = TNumberedObject::New();
  EXPECT_EQ(r->ID(), 0);
  EXPECT_EQ(r->SortIndex(), -1);
  EXPECT_TRUE(r->GetEnabled());
  EXPECT_EQ(r->RelativeObject(), nullptr);
  EXPECT_EQ(r->GetDumpText(),
            QStringLiteral("ID=0\r\nCaption=\r\nEnabled=True\r\nTag=0\r\nRelativeObject=nil"));

  auto withRel = TNumberedObject::NewWithID(7, QStringLiteral("A"));
  TStringList related;
  // The related object is a local; ownership is not switched on, so the record leaves it alone
  // when it is destroyed.
  withRel->SetRelativeObject(&related);
  withRel->SetEnabled(false);
  withRel->Tag = 3;
  EXPECT_EQ(withRel->GetDumpText(),
            QStringLiteral("ID=7\r\nCaption=A\r\nEnabled=False\r\nTag=3\r\nRelativeObject=TStringList"));
}

TEST(NumberedObject, SubclassMadeByCreateWithIDKeepsItsDefaults) {
  auto r = TPricedRecord::NewWithID(5, QStringLiteral("A"));
  EXPECT_EQ(r->ID(), 5);
  EXPECT_EQ(r->GetCaption(), QStringLiteral("[A]"));
  // CreateWithID has to run the derived Create: without it the price would be 0 and Parts null.
  EXPECT_EQ(r->Price, 500);
  EXPECT_EQ(r->Kind, QStringLiteral("default"));
  ASSERT_NE(r->Parts, nullptr);
  EXPECT_EQ(r->SortIndex(), -1);
}

// Storing the value already held flips SortToggled, and storing a different one clears it. Here 4,
// 4, 4, 4, 2 gives false, true, false, true, false, while the index itself is unaffected by the
// flips.
TEST(NumberedObject, SetSortIndexTogglesOnSameValue) {
  auto r = TNumberedObject::New();
  r->SetSortIndex(4);
  EXPECT_FALSE(r->SortToggled);
  r->SetSortIndex(4);
  EXPECT_TRUE(r->SortToggled);
  EXPECT_EQ(r->SortIndex(), 4);
  r->SetSortIndex(4);
  EXPECT_FALSE(r->SortToggled);
  r->SetSortIndex(4);
  r->SetSortIndex(2);
  EXPECT_FALSE(r->SortToggled);
}

TEST(NumberedObject, AssignCopiesBuiltCaptionAndNeverOwnsTheRelatedObject) {
  gLog = nullptr;
  auto src = TPricedRecord::NewWithID(9, QStringLiteral("Cut"));
  src->Tag = 4;
  src->Data = 77;
  src->SetSortIndex(3);
  src->SetSortIndex(3);  // SortToggled is not copied
  src->SetEnabled(false);
  auto* owned = new TStringList();
  src->SetRelativeObject(owned);
  src->OwnsRelativeObject = true;

  // The target is a plain base record, so the bracketed caption can only come from asking the
  // source for its built text; the raw field would have given "Cut".
  auto copy = TNumberedObject::New();
  copy->Assign(src.get());
  EXPECT_EQ(copy->ID(), 9);
  EXPECT_EQ(copy->GetCaption(), QStringLiteral("[Cut]"));  // the built text is stored
  EXPECT_FALSE(copy->GetEnabled());
  EXPECT_EQ(copy->Tag, 4);
  EXPECT_EQ(copy->Data, 77u);
  EXPECT_EQ(copy->SortIndex(), 3);
  EXPECT_FALSE(copy->SortToggled);
  EXPECT_EQ(copy->RelativeObject(), owned);
  // The flag is true in the source. Copying it would make both records free the same object.
  EXPECT_FALSE(copy->OwnsRelativeObject);
  copy.reset();  // must not free the source's object
  EXPECT_EQ(src->RelativeObject(), owned);
}

class ListEvents : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  // Called after the list is set up, so that the log starts with the operation under test. The
  // handlers refer to the list and the fixture, and both have to exist while events can arrive.
  void Watch(TNumberedList& list) {
    list.OnChange = [this, &list](TObject* sender) {
      log << QStringLiteral("change %1").arg(list.Count());
      EXPECT_EQ(sender, &list);
    };
    list.OnNotify = [this](TObject*, TNumberedObject* item, TListNotification action) {
      // Indexed directly by the notification value, so the order of these names has to follow the
      // order of the enumeration.
      static const char* names[] = {"added", "extracted", "deleted"};
      // Identifies a record by its position in items, comparing pointers only: on deletion the
      // record is already gone and its ID can't be read.
      const int index = static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
      log << QStringLiteral("%1 #%2").arg(QLatin1String(names[action])).arg(index);
    };
  }
  QStringList log;
  std::vector<TNumberedObject*> items;  // identities only: never dereferenced after deletion
};

TEST_F(ListEvents, NotificationOrderOfOwningList) {
  TNumberedList list;  // owns
  for (int id = 1; id <= 3; ++id) items.push_back(Rec(id));
  Watch(list);
  for (TNumberedObject* r : items) EXPECT_GE(list.Add(r), 0);
  // Takes the record out without freeing it and passes ownership to the caller, hence the delete
  // at the end. Records 1 and 3 remain, so Delete(0) then destroys record 1.
  TNumberedObject* extracted = list.Extract(items[1]);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  const QStringList expected = {"change 1", "added #0", "change 2", "added #1", "change 3", "added #2",
                                // extraction frees nothing
                                "change 2", "extracted #1",
                                // deletion: the record is destroyed before OnChange and OnNotify run
                                "destroy 1", "change 1", "deleted #0", "destroy 3", "change 0", "deleted #2"};
  EXPECT_EQ(log, expected);
  ASSERT_EQ(extracted, items[1]);
  delete extracted;
}

TEST_F(ListEvents, ClearDeletesFromLastToFirst) {
  TNumberedList list;
  for (int id = 1; id <= 3; ++id) items.push_back(list.AddItem(Rec(id), false));
  Watch(list);
  // Each deletion is complete, with its own change and notification, before the next begins, so
  // handlers see the count go 2, 1, 0.
  list.Clear();
  const QStringList expected = {"destroy 3",  "change 2",  "deleted #2", "destroy 2", "change 1",
                                "deleted #1", "destroy 1", "change 0",   "deleted #0"};
  EXPECT_EQ(log, expected);
}

TEST_F(ListEvents, NonOwningListFreesNothingAndReplacementNotifiesBoth) {
  TNumberedList owner;
  for (int id = 1; id <= 3; ++id) items.push_back(owner.AddItem(Rec(id), false));
  TNumberedList refs(false);
  refs.AssignRefs(&owner);
  Watch(refs);
  // Replacing reports the old record as deleted and the new one as added, each with its own change
  // at a count of 3. Record 3 is now listed twice, which is why Clear reports #2 two times.
  refs.SetItem(0, items[2]);
  refs.Delete(1);
  refs.Clear();
  const QStringList expected = {"change 3",   "deleted #0", "change 3",   "added #2", "change 2",
                                "deleted #1", "change 1",   "deleted #2", "change 0", "deleted #2"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Ids(owner), QStringLiteral("1,2,3"));
}

TEST_F(ListEvents, AddOfNilOrDuplicateChangesNothing) {
  TNumberedList list;
  items.push_back(Rec(1));
  list.Add(items[0]);
  Watch(list);
  // Held by a smart pointer because an Add that refuses a bare pointer leaves the record with the
  // caller.
  std::unique_ptr<TNumberedObject> dup(Rec(1));
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Add(dup.get()), -1);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(list.Count(), 1);
  // AddItem does not check: a second record with the same ID goes in.
  list.AddItem(dup.release(), false);
  EXPECT_EQ(Ids(list), QStringLiteral("1,1"));
  EXPECT_EQ(list.FindByID(1), items[0]);  // the lower index
  TNumberedList empty;
  EXPECT_EQ(empty.FindByID(1), nullptr);
  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);
}

TEST_F(ListEvents, AHandedOverRecordIsOwnedOrFreedAtOnce) {
  TNumberedList list;
  EXPECT_EQ(list.Add(std::unique_ptr<TNumberedObject>(Rec(1))), 0);
  // Passing a smart pointer gives the record up in either case: accepted, the list owns it;
  // refused, it is destroyed before the call is over.
  EXPECT_EQ(list.Add(TLoggedRecord::NewWithID(1, QString())), -1);  // refused: freed here, not leaked
  EXPECT_EQ(log, QStringList{"destroy 1"});
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Add(TLoggedRecord::NewWithID(2, QString())), 1);
  log.clear();
  list.Clear();
  EXPECT_EQ(log, (QStringList{"destroy 2", "destroy 1"}));  // both owned by the list
  // A list that only refers to records cannot take one over: the record is freed.
  TNumberedList refs(false);
  // Here the refusal is an exception and not -1, because it lies in the kind of list and not in
  // the record.
  EXPECT_THROW(refs.Add(TLoggedRecord::NewWithID(3, QString())), EArgumentError);
  EXPECT_EQ(refs.Count(), 0);
  EXPECT_EQ(log.last(), QStringLiteral("destroy 3"));
}

// Large lists find by an index; whatever changes the list or an ID, the answer is the walk's:
// the record of that ID with the lowest index, nil when there is none.
// Every position from the first to the last is taken; one past the last is refused.
TEST(NumberedList, PositionsAtBothEnds) {
  // Declared outside the block, so it still exists when the list is destroyed and the records
  // write to it.
  QStringList destroyed;
  gLog = &destroyed;
  {
    TNumberedList list;  // owns
    for (int id = 1; id <= 3; ++id) list.AddItem(Rec(id), false);
    EXPECT_ANY_THROW(list.GetItem(3));
    EXPECT_ANY_THROW(list.Delete(3));
    EXPECT_ANY_THROW(list.Exchange(3, 0));
    EXPECT_ANY_THROW(list.Exchange(0, 3));
    EXPECT_ANY_THROW(list.Move(3, 0));
    EXPECT_ANY_THROW(list.Move(0, 3));
    {
      // SetItem throws before taking the record, so the smart pointer still has to free it.
      std::unique_ptr<TNumberedObject> spare(Rec(9));
      EXPECT_ANY_THROW(list.SetItem(3, spare.get()));
    }
    list.Insert(0, Rec(4));  // before the first
    EXPECT_EQ(Ids(list), QStringLiteral("4,1,2,3"));
    // Insert accepts a position equal to the count, which means appending; the other operations
    // stop at the last record.
    list.Insert(4, Rec(5));  // after the last
    EXPECT_EQ(Ids(list), QStringLiteral("4,1,2,3,5"));
    list.Exchange(1, 0);
    EXPECT_EQ(Ids(list), QStringLiteral("1,4,2,3,5"));
    // The target position is counted after the record is taken out: 1 leaves 4,2,3,5 and goes to
    // position 2, giving 4,2,1,3,5.
    list.Move(0, 2);
    EXPECT_EQ(Ids(list), QStringLiteral("4,2,1,3,5"));
    list.Move(1, 0);
    EXPECT_EQ(Ids(list), QStringLiteral("2,4,1,3,5"));
    // Drops the entry of the spare record, so that the five lines counted below are those of the
    // list's own records.
    destroyed.clear();
  }
  // The owning list frees every record, the first too.
  EXPECT_EQ(destroyed.size(), 5);
  EXPECT_TRUE(destroyed.contains(QStringLiteral("destroy 2")));
  gLog = nullptr;
}

TEST(NumberedList, FindByIDKeepsTheWalksAnswerInALargeList) {
  TNumberedList list;
  std::vector<TNumberedObject*> r;
  for (int id = 1; id <= 40; ++id) r.push_back(list.AddItem(Rec(id), false));
  // The plain walk is the reference: it returns the first record with the ID, which is what an
  // index has to reproduce.
  auto walk = [&list](int id) -> TNumberedObject* {
    for (TNumberedObject* item : list)
      if (item->ID() == id) return item;
    return nullptr;
  };
  // The range reaches past both ends of the IDs in use, so a stale index entry for a missing ID
  // shows up as well as a wrong hit.
  auto agrees = [&](const char* step) {
    for (int id = -1; id <= 45; ++id) ASSERT_EQ(list.FindByID(id), walk(id)) << step << " ID " << id;
  };
  agrees("built");
  EXPECT_EQ(list.Add(Rec(41)), 40);
  std::unique_ptr<TNumberedObject> dup(Rec(7));
  EXPECT_EQ(list.Add(dup.get()), -1);
  agrees("appended");
  r[4]->SetID(7);  // record 5 becomes a second 7, in front of the first
  agrees("an ID changed");
  EXPECT_EQ(list.FindByID(7), r[4]);
  EXPECT_EQ(list.Add(dup.get()), -1);
  // Destroys the record in front, so the lookup has to come back to the original 7. The entry r[4]
  // dangles from here on and is not used again.
  list.Delete(4);
  agrees("deleted");
  EXPECT_EQ(list.FindByID(7), r[6]);
  EXPECT_EQ(list.FindByID(5), nullptr);
  // Insert does not refuse an ID already held, so 7 occurs twice again, and the one in front has
  // to be found.
  list.Insert(0, dup.release());
  agrees("inserted");
  list.Exchange(0, 30);
  agrees("exchanged");
  list.Move(1, 20);
  agrees("moved");
  list.SortByID(true);
  agrees("sorted");
  auto other = TLoggedRecord::NewWithID(99, QString());
  // Assign changes an ID without the test calling SetID, so this checks that the lookup notices
  // that path too.
  list.GetItem(10)->Assign(other.get());
  agrees("assigned");
  list.SetItem(3, Rec(50));
  agrees("replaced");
  delete list.Extract(list.GetItem(0));
  agrees("extracted");
  list.Clear();
  EXPECT_EQ(list.FindByID(1), nullptr);
}

// A lookup may build the index, and lists are looked up from two threads at once (the
// past-campaign loader reads the staff and shops the main thread reads). Here both threads
// look up one large list while IDs of another list's indexed records change (each change has
// every index built again at its next lookup): every lookup finds its record. A race cannot
// be made to happen on cue; without the guard this loop loses records or the heap.
TEST(NumberedList, LookupsFromTwoThreadsAtOnceFindTheirRecords) {
  TNumberedList list, other;
  for (int id = 1; id <= 40; ++id) list.AddItem(Rec(id), false);
  for (int id = 1; id <= 20; ++id) other.AddItem(Rec(id), false);
  // Without this lookup the records would not be indexed yet, and changing their IDs in the loop
  // would not disturb any index.
  ASSERT_NE(other.FindByID(1), nullptr);  // its records are indexed now
  std::atomic<int> wrong{0};
  std::atomic<bool> done{false};
  // Maps any count to an ID from 1 to 40, all of which are in the list. Failures go into an atomic
  // counter because both threads run this.
  const auto look = [&list, &wrong](int n) {
    const int id = n % 40 + 1;
    const TNumberedObject* found = list.FindByID(id);
    if (!found || found->ID() != id) ++wrong;
  };
  std::thread reader([&] {
    for (int n = 0; !done; ++n) look(n);
  });
  for (int n = 0; n < 20000; ++n) {
    // Alternates between 100 and 1, so each pass is a real change and never stores the ID already
    // there.
    other.GetItem(0)->SetID(n % 2 ? 1 : 100);
    // 7 and 40 have no common factor, so the multiples run through all forty IDs in a different
    // order from the reader's.
    look(n * 7);
  }
  // Has to come before the join, since the reader loops until it sees this flag.
  done = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(NumberedList, AddItemCopiesThroughTheItemsOwnClass) {
  auto src = TPricedRecord::NewWithID(3, QStringLiteral("Perm"));
  src->Price = 8000;
  src->Parts->Add(TNumberedObject::NewWithID(1, QStringLiteral("part")).release());
  TStringList related;
  src->SetRelativeObject(&related);

  TNumberedList list;
  TNumberedObject* copy = list.AddItem(src.get(), true);
  ASSERT_NE(copy, src.get());
  // The list knows only the base class, so this cast succeeds only if the copy was made through
  // the factory of the item's own class.
  auto* priced = dynamic_cast<TPricedRecord*>(copy);
  ASSERT_NE(priced, nullptr) << copy->ClassName().toStdString();
  EXPECT_EQ(priced->Price, 8000);
  // The copy stores the built text "[Perm]", and its own GetCaption puts brackets around that
  // again.
  EXPECT_EQ(priced->GetCaption(), QStringLiteral("[[Perm]]"));  // stored from the built caption
  ASSERT_EQ(priced->Parts->Count(), 1);
  EXPECT_NE(priced->Parts->GetItem(0), src->Parts->GetItem(0));
  EXPECT_EQ(priced->RelativeObject(), &related);
  EXPECT_FALSE(priced->OwnsRelativeObject);
  priced->Price = 1;
  EXPECT_EQ(src->Price, 8000);

  // AddItemsFrom: copies into an owning list, references into a non-owning one.
  TNumberedList source;
  // The source list takes the record over and src is null afterwards, so the checks through src
  // come before this line.
  source.Add(src.release());
  TNumberedList copies, refs(false);
  EXPECT_EQ(copies.AddItemsFrom(&source), 1);
  refs.AddItemsFrom(&source);
  EXPECT_NE(copies.GetItem(0), source.GetItem(0));
  EXPECT_EQ(refs.GetItem(0), source.GetItem(0));
  copies.GetItem(0)->SetCaption(QStringLiteral("changed"));
  EXPECT_EQ(source.GetItem(0)->GetCaption(), QStringLiteral("[Perm]"));
}

TEST(NumberedList, AddItemRefusesAClassWithoutItsFactory) {
  std::unique_ptr<TForgetfulRecord> r(new TForgetfulRecord());
  r->Create();
  TNumberedList list;
  // Copying through the inherited factory would yield a TPricedRecord, so the list throws and adds
  // nothing.
  EXPECT_THROW(list.AddItem(r.get(), true), EAssignError);
  EXPECT_EQ(list.Count(), 0);
}

struct CombineRow {
  const char* name;
  int operation;
  const char* expected;
};

TEST(NumberedList, CombineListsOperations) {
  // A = 1,2,3,4; B = 5,3,1,5 (5 twice)
  TNumberedList a, b;
  for (int id : {1, 2, 3, 4}) a.Add(Rec(id, QStringLiteral("a%1").arg(id)));
  for (int id : {5, 3, 1}) b.Add(Rec(id, QStringLiteral("b%1").arg(id)));
  // AddItem is needed here, since Add would refuse the second 5.
  b.AddItem(Rec(5, QStringLiteral("b5bis")), false);
  const CombineRow rows[] = {
      {"and", 0, "1,3"},      {"or", 1, "1,2,3,4,5"},  {"A less B", 2, "2,4"},
      {"B less A", 3, "5,5"}, {"other", 9, "1,2,3,4"},
  };
  for (const CombineRow& r : rows) {
    TNumberedList target;
    // A record already in the target shows that CombineLists replaces the content and does not add
    // to it.
    target.Add(Rec(99));
    EXPECT_EQ(target.CombineLists(&a, &b, r.operation), QString::fromLatin1(r.expected).count(u',') + 1)
        << r.name;
    // Results keep the order of their source. "or" takes A and then what B adds, so 5 goes in
    // once, while "B less A" keeps both 5s. An operation number outside 0 to 3 gives A unchanged.
    EXPECT_EQ(Ids(target), QString::fromLatin1(r.expected)) << r.name;
  }
  // An owning target holds copies, a non-owning one the records themselves.
  TNumberedList copies, refs(false);
  copies.CombineLists(&a, &b, 1);
  refs.CombineLists(&a, &b, 1);
  EXPECT_EQ(a.IndexOf(copies.GetItem(0)), -1);
  EXPECT_EQ(refs.GetItem(0), a.GetItem(0));
  // The fifth record is the first 5 of B; the later one with the same ID was skipped.
  EXPECT_EQ(refs.GetItem(4), b.GetItem(0));
  // The target may not be one of its own sources, because its old content is dropped.
  EXPECT_THROW(a.CombineLists(&a, &b, 0), EArgumentError);
}

struct SortRow {
  const char* name;
  bool byIndex;
  bool descending;
  const char* expected;
};

// Descending turns the ID tie-break round as well: IDs 3 and 5 share index 1 and come out as 3,5
// ascending but 5,3 descending. The rows run on one list, so each sort starts from the order the
// previous one left.
TEST(NumberedList, SortsBreakTiesByID) {
  // (ID, SortIndex)
  const int data[][2] = {{4, 2}, {1, 2}, {3, 1}, {2, 3}, {5, 1}};
  const SortRow rows[] = {
      {"id ascending", false, false, "1,2,3,4,5"},
      {"id descending", false, true, "5,4,3,2,1"},
      {"index ascending", true, false, "3,5,1,4,2"},
      {"index descending", true, true, "2,4,1,5,3"},
  };
  TNumberedList list;
  for (auto& d : data) list.Add(Rec(d[0], QString(), d[1]));
  for (const SortRow& r : rows) {
    if (r.byIndex)
      list.SortBySortIndex(r.descending);
    else
      list.SortByID(r.descending);
    EXPECT_EQ(Ids(list), QString::fromLatin1(r.expected)) << r.name;
  }
  // Each sort follows only its own flag.
  list.SortByID(true);
  list.SortBySortIndex(false);
  EXPECT_EQ(Ids(list), QStringLiteral("3,5,1,4,2"));
}

TEST(NumberedList, RenumberFillStringsAndEnabledItems) {
  TNumberedList list;
  list.Add(Rec(10, QStringLiteral("十"), 1));
  list.Add(Rec(20, QStringLiteral("二十"), 5));
  list.Add(Rec(30, QStringLiteral("三十"), 3));
  list.GetItem(1)->SetEnabled(false);
  // Numbers the records 1, 2, 3 by position through SetSortIndex, so records that already have
  // their number, here the first and the third, get their toggle flipped.
  list.RenumberSortIndex();
  EXPECT_EQ(list.GetItem(0)->SortIndex(), 1);
  EXPECT_TRUE(list.GetItem(0)->SortToggled);  // already 1: only toggled
  EXPECT_EQ(list.GetItem(1)->SortIndex(), 2);
  EXPECT_FALSE(list.GetItem(1)->SortToggled);
  EXPECT_EQ(list.GetItem(2)->SortIndex(), 3);
  EXPECT_TRUE(list.GetItem(2)->SortToggled);

  EXPECT_EQ(list.GetEnabledCount(), 2);
  // The position counts enabled records only: with the second disabled, 1 means the third. Beyond
  // the end this gives null, where GetItem would throw.
  EXPECT_EQ(list.GetEnabledItem(1), list.GetItem(2));
  EXPECT_EQ(list.GetEnabledItem(2), nullptr);
  // Captions are joined without a separator, and the disabled record is included.
  EXPECT_EQ(list.GetCaptionsText(), QStringLiteral("十二十三十"));
  EXPECT_EQ(TNumberedList().GetIDCommaText(), QString());

  struct Row {
    const char* name;
    const char* extra;
    bool extraFirst;
    bool enabledOnly;
    QStringList expected;
  } rows[] = {
      {"plain", "", true, false, {"十", "二十", "三十"}},
      {"no extra, last", "", false, true, {"十", "三十"}},
      {"extra first", "（全て）", true, true, {"（全て）", "十", "三十"}},
      {"extra last", "（全て）", false, false, {"十", "二十", "三十", "（全て）"}},
  };
  for (const Row& r : rows) {
    TStringList strings;
    // An old entry shows that FillStrings empties the target first. An empty extra text adds no
    // entry, wherever it was to go.
    strings.Add(QStringLiteral("old"));
    list.FillStrings(&strings, QString::fromUtf8(r.extra), r.extraFirst, r.enabledOnly);
    EXPECT_EQ(strings.ToQStringList(), r.expected) << r.name;
    for (int i = 0; i < strings.Count(); ++i) {
      // Each entry carries its record, and the extra entry carries none, so a null object tells
      // the reader that the extra line was chosen.
      auto* record = dynamic_cast<TNumberedObject*>(strings.Objects(i));
      if (strings[i] == QStringLiteral("（全て）"))
        EXPECT_EQ(record, nullptr) << r.name;
      else
        EXPECT_TRUE(record && record->GetCaption() == strings[i]) << r.name;
    }
  }
}

TEST(NumberedList, TypedListAndOwnedRelatedObject) {
  gLog = nullptr;
  TTypedNumberedList<TPricedRecord> list;
  list.Add(TPricedRecord::NewWithID(1, QStringLiteral("a")).release());
  list.Add(TPricedRecord::NewWithID(2, QStringLiteral("b")).release());
  int sum = 0;
  // Iterating the typed list yields the record class directly, without casts; the sum is twice the
  // default price of 500.
  for (TPricedRecord* r : list) sum += r->Price;
  EXPECT_EQ(sum, 1000);
  EXPECT_EQ(FOUND(list.FindByID(2))->Price, 500);

  // A record that owns its related object frees it; checked through a logged record.
  QStringList log;
  gLog = &log;
  {
    auto holder = TNumberedObject::New();
    holder->SetRelativeObject(Rec(42));
    // Must be switched on by hand; the holder is destroyed at the end of this block, while the log
    // is still connected, and takes record 42 with it.
    holder->OwnsRelativeObject = true;
  }
  gLog = nullptr;
  EXPECT_EQ(log, QStringList{QStringLiteral("destroy 42")});
}

}  // namespace
