// The slip data module's tables, the slip dump, the check list and the change log, on a
// real data folder.
#include "SlipStorageFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Formats.h"
#include "slips/storage/VesmarSlipDm.h"
#include "slips/utils/VesmarSlipUtils.h"

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

namespace vesmar::test {
namespace {

// The masters and the slip of the dump: three visit types of which the first is marked, a
// technique line with a discount, two goods, an approach with staff and one without, a work.
struct SlipStorageSample {
  // The masters are registered before the slip is made, because the slip's visit type and work
  // rows are not added here: GetItem(0) below expects them to be there already, in the order of
  // the masters.
  explicit SlipStorageSample(TSlipStorageFolder& f) {
    Shop = f.AddShop(1, QStringLiteral("銀座店"));
    f.AddCustomerType(1, QStringLiteral("新規"));
    Repeat = f.AddCustomerType(2, QStringLiteral("再来"));
    Hanako = f.AddStaff(3, QStringLiteral("山田"), QStringLiteral("花子"));
    Jiro = f.AddStaff(4, QStringLiteral("佐藤"), QStringLiteral("次郎"));
    f.AddVisitType(1, QStringLiteral("カット"));
    f.AddVisitType(2, QStringLiteral("カラー"));
    f.AddVisitType(3, QStringLiteral("パーマ"));
    WorkList->AddItem(TVesmarWork::NewWithID(5, QStringLiteral("シャンプー")).release(), false);
    Cut = f.AddMenu(101, QStringLiteral("カット"), "5000", 0);
    Shampoo = f.AddMenu(201, QStringLiteral("シャンプー剤"), "2000", 1);

    Slip = TVesmarSlip::New();
    Slip->SetID(57);
    Slip->Shop = Shop;
    auto customer = TCustomer::New();
    customer->SetID(25);
    customer->Shop = Shop;
    customer->FamilyName = QStringLiteral("鈴木");
    customer->FirstName = QStringLiteral("一郎");
    customer->KanaFamilyName = QStringLiteral("スズキ");
    customer->KanaFirstName = QStringLiteral("イチロウ");
    Slip->SetCustomer(std::move(customer));
    // The date matters to the dump beyond its own line: the tax rate follows it, as the test with
    // a date in 2020 shows.
    Slip->SetDate(EncodeDate(2018, 5, 10));
    Slip->InTime = EncodeDateTime(2018, 5, 10, 10, 0, 0, 0);
    Slip->OutTime = EncodeDateTime(2018, 5, 10, 11, 30, 0, 0);
    Slip->Memo = QStringLiteral("次回はカラー");
    TVesmarSlipVisitType* cut = Slip->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->CustomerType = Repeat;
    cut->SetStaff(Hanako);
    cut->SetNominatedStaff(Hanako);
    // AddMenu returns the index of the new line, so it goes through GetItem; AddMenuItem of the
    // approaches returns the line itself.
    Slip->Techs()->GetItem(Slip->Techs()->AddMenu(Cut))->Off = Currency(500);
    Slip->Items()->GetItem(Slip->Items()->AddMenu(Shampoo))->Count = 2;
    Slip->Approaches()->AddMenuItem(Cut);
    Slip->Approaches()->AddMenuItem(Shampoo)->Staff = Jiro;
    Slip->Works()->GetItem(0)->Staff = Jiro;
    Slip->SlipStaff = Jiro;
    Slip->ReceivedMoney = Currency(10000);
    // Read once the lines, the discount and the count are in place; a line added after this would
    // not be in the cash sales.
    Slip->SetCashSales(Slip->GetSales(3));
    Slip->EditMemo = QStringLiteral("受付で修正");
  }

  // The raw pointers belong to the global lists, only the slip is owned here. Declare the sample
  // after its TSlipStorageFolder, so that the slip goes before the records it points to.
  TShop* Shop = nullptr;
  TCustomerType* Repeat = nullptr;
  TStaff* Hanako = nullptr;
  TStaff* Jiro = nullptr;
  TVesmarMenuItem* Cut = nullptr;
  TVesmarMenuItem* Shampoo = nullptr;
  std::unique_ptr<TVesmarSlip> Slip;
};

// One raised check event.
struct SlipStorageEvent {
  // The check list reports 0 for a new slip, 1 for one first seen, 2 for a changed one and 3 for a
  // deleted one; -1 means that nothing was filled in.
  int Status = -1;
  QString Source;
  QString Dest;
  bool InShop = false;
};

// Walks the table parts by number and compares the settled table with its in-shop twin, by name
// and then column by column, so a column added to one set alone fails here.
TEST(SlipStorageTables, BothSetsHaveTheSameLayout) {
  TSlipStorageFolder f;
  TDModuleSlip* m = GetDModuleSlip();
  for (int i = 0; i < SlipTablePartCount; ++i) {
    const auto part = static_cast<TSlipTablePart>(i);
    const QString settled = TDModuleSlip::SlipTableName(part, false);
    const QString inShop = TDModuleSlip::SlipTableName(part, true);
    SCOPED_TRACE(settled.toStdString());
    EXPECT_EQ(inShop, u'_' + settled);
    EXPECT_EQ(m->SlipTable(part, false).TableName(), settled);
    EXPECT_EQ(m->SlipTable(part, true).TableName(), inShop);
    const auto& a = f.Session().Columns(settled);
    const auto& b = f.Session().Columns(inShop);
    // Without this, two tables that both came back without columns would count as equal.
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    // Compared by position, so the order of the columns must agree too, not just their names and
    // types.
    for (size_t c = 0; c < a.size(); ++c) {
      EXPECT_EQ(a[c].Name, b[c].Name);
      EXPECT_EQ(a[c].Declared, b[c].Declared);
    }
  }
  EXPECT_EQ(m->TableSlip_AP->TableName(), QStringLiteral("Slip_Ap.db"));
  EXPECT_EQ(m->Table_Slip_MS->TableName(), QStringLiteral("_Slip_MS.db"));
  EXPECT_TRUE(f.Session().TableExists(m->Table_Slip_MS->TableName()));  // "_Slip_Ms" in any case
}

TEST(SlipStorageDump, MatchesTheGoldenText) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  const QString dump = GetSlipDumpText(s.Slip.get());
  // The bytes are taken as they are, without translating line ends, so the golden file must hold
  // the dump's own CR LF. VESMAR_SOURCE_DIR has to name the source tree.
  const QString golden = QString::fromUtf8(ReadBytes(qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                                                     QStringLiteral("/tests/slips/storage/SlipDump.txt")));
  if (dump != golden) WriteBytes(f.File(QStringLiteral("SlipDump.actual.txt")), dump.toUtf8());
  // Stops here when the file could not be read, so that a wrong source folder does not look like a
  // difference in the dump.
  ASSERT_FALSE(golden.isEmpty()) << "golden text missing";
  EXPECT_EQ(dump, golden) << dump.toStdString();
}

TEST(SlipStorageDump, TaxRateIsWrittenWithoutLeadingZero) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  // Japan's consumption tax is 10 percent from October 2019, so this date gives .10000000 where
  // the sample's own date in 2018 does not.
  s.Slip->SetDate(EncodeDate(2020, 1, 10));
  EXPECT_TRUE(GetSlipDumpText(s.Slip.get()).contains(QStringLiteral("\r\nTaxRate=.10000000\r\n")));
}

// Amounts in whole yen as FormatFloat("0") writes them: half away from zero, no "-0".
TEST(SlipStorageDump, AmountsAreWholeYenRoundedHalfAwayFromZero) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  // The values sit on and just beside the half, at the four decimals a Currency holds: 2.5 must
  // give 3 where rounding to even would give 2, and -0.4999 must give 0 without a sign. The last
  // one is beyond a signed 32-bit integer.
  for (const char* text : {"0", "0.4999", "0.5", "1.5", "2.5", "-0.4999", "-0.5", "-1.5", "-2.5", "12345.4999",
                           "12345.5", "-99999.5001", "3000000000.5"}) {
    const Currency amount = StrToCurrDef(QString::fromLatin1(text), Currency(-1));
    s.Slip->ReceivedMoney = amount;
    const QString expected = FormatFloat(QStringLiteral("0"), amount.ToDouble());
    // The line break before the name and the CR after the number pin the whole line; without the
    // CR an expected 1 would also be found in 12345.
    EXPECT_TRUE(GetSlipDumpText(s.Slip.get()).contains(QStringLiteral("\r\nReceivedMoney=") + expected + u'\r'))
        << text << " " << expected.toStdString();
  }
}

// Drives one list through a sequence of changes to one slip object. The returned status and the
// raised event are checked apart, because an unchanged slip still returns 1 but raises nothing.
TEST(SlipStorageCheckList, StatusesAndEvents) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  TShop* other = f.AddShop(2, QStringLiteral("新宿店"));
  TVesmarSlipCheckList list;
  std::vector<SlipStorageEvent> events;
  list.OnCheck = [&](TObject*, uint8_t status, const QString& source, const QString& dest, TVesmarSlip*,
                     bool inShop) { events.push_back({status, source, dest, inShop}); };
  TVesmarSlip* slip = s.Slip.get();
  enum Op { Check, AddNew, Remove };
  struct Row {
    const char* Name;
    std::function<void()> Change;
    Op Operation;
    bool InShop;
    int Status;
    int Event;  // status of the raised event, -1: none
    bool SourceEmpty;
  };
  // The rows build on each other and cannot be reordered: each finds the slip and the snapshots as
  // the rows before left them. For example, the row back at shop 1 is unchanged only because the
  // card payment row already stored that text, and the visit to shop 2 made a snapshot of its own.
  // The ok and OK rows show that letter case counts as a change.
  const std::vector<Row> rows = {
      {"settled 57 first seen", [] {}, Check, false, 1, 1, true},
      {"unchanged", [] {}, Check, false, 1, -1, false},
      {"memo changed", [&] { slip->Memo = QStringLiteral("次回はパーマ"); }, Check, false, 2, 2, false},
      {"case of one letter", [&] { slip->EditMemo = QStringLiteral("ok"); }, Check, false, 2, 2, false},
      {"case of one letter again", [&] { slip->EditMemo = QStringLiteral("OK"); }, Check, false, 2, 2, false},
      {"card payment changed", [&] { slip->SetCardSales(Currency(100)); }, Check, false, 2, 2, false},
      {"in-shop 57 is another slip", [] {}, Check, true, 1, 1, true},
      {"in-shop 57 unchanged", [] {}, Check, true, 1, -1, false},
      {"shop 2's 57 is another slip", [&] { slip->Shop = other; }, Check, false, 1, 1, true},
      {"back at shop 1, unchanged", [&] { slip->Shop = s.Shop; }, Check, false, 1, -1, false},
      {"new in-shop slip", [] {}, AddNew, true, 0, 0, true},
      {"deleted settled slip", [] {}, Remove, false, 3, 3, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Emptied for each row, so the size check below counts only what this row raised.
    events.clear();
    row.Change();
    const int status = row.Operation == Check    ? list.CheckSlip(slip, row.InShop)
                       : row.Operation == AddNew ? list.AddNewSlip(slip, row.InShop)
                                                 : list.RemoveSlip(slip, row.InShop);
    EXPECT_EQ(status, row.Status);
    if (row.Event < 0) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Status, row.Event);
    EXPECT_EQ(events[0].InShop, row.InShop);
    // Source is the text of the stored snapshot, so it is empty where the slip was not known
    // before or is new.
    EXPECT_EQ(events[0].Source.isEmpty(), row.SourceEmpty);
    EXPECT_EQ(events[0].Dest, GetSlipDumpText(slip));
    if (row.Event == 2) {
      EXPECT_NE(events[0].Source, events[0].Dest);
    }
    // The slip was not touched since its last check, so the stored text and the current dump are
    // the same.
    if (row.Event == 3) {
      EXPECT_EQ(events[0].Source, events[0].Dest);
    }
  }
  // The removal reported above did not take the settled snapshot of shop 1 out of the list, and
  // the new in-shop slip did not add a second in-shop entry.
  EXPECT_EQ(list.Count(), 3);  // settled 57 of shops 1 and 2, in-shop 57
}

TEST(SlipStorageCheckList, ChangeOfOneValueDiffersInThatLineOnly) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  TVesmarSlipCheckList list;
  QString source, dest;
  // Called for both checks below: the first leaves an empty source, and the second overwrites it
  // with the text before the change.
  list.OnCheck = [&](TObject*, uint8_t, const QString& a, const QString& b, TVesmarSlip*, bool) {
    source = a;
    dest = b;
  };
  list.CheckSlip(s.Slip.get());
  s.Slip->Memo = QStringLiteral("次回はパーマ");
  ASSERT_EQ(list.CheckSlip(s.Slip.get()), 2);
  QStringList before = source.split(QStringLiteral("\r\n")), after = dest.split(QStringLiteral("\r\n"));
  // The comparison by index below only makes sense if the change neither added nor dropped a line.
  ASSERT_EQ(before.size(), after.size());
  QStringList differing;
  for (qsizetype i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) differing << after[i];
  // Anything in the dump that varied from call to call, such as the time of the dump, would show
  // up here as a second line.
  EXPECT_EQ(differing, QStringList{QStringLiteral("Memo=次回はパーマ")});
}

// With no snapshot to take the old text from, the slip's present dump stands in as the source, so
// the report of a deletion is not empty. The slip is not added to the list by this.
TEST(SlipStorageCheckList, RemovingAnUnknownSlipReportsItsCurrentDump) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  TVesmarSlipCheckList list;
  QString source;
  list.OnCheck = [&](TObject*, uint8_t, const QString& a, const QString&, TVesmarSlip*, bool) { source = a; };
  EXPECT_EQ(list.RemoveSlip(s.Slip.get()), 3);
  EXPECT_EQ(source, GetSlipDumpText(s.Slip.get()));
  EXPECT_EQ(list.Count(), 0);
}

TEST(SlipStorageCheckList, ANumberComingRoundAgainIsComparedWithTheNewSlip) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  TVesmarSlipCheckList list;
  std::vector<int> statuses;
  list.OnCheck = [&](TObject*, uint8_t status, const QString&, const QString&, TVesmarSlip*, bool) {
    statuses.push_back(status);
  };
  list.CheckSlip(s.Slip.get());  // slip 57 loaded
  s.Slip->Memo = QStringLiteral("別の伝票");
  list.AddNewSlip(s.Slip.get());  // 57 deleted meanwhile, a new slip saved as 57
  // AddNewSlip put the new text in place of the old snapshot, so this check finds nothing changed.
  // It returns 1 without an event, hence only 1 and 0 below. Against the old snapshot it would
  // have reported 2, a change between two unrelated slips.
  EXPECT_EQ(list.CheckSlip(s.Slip.get()), 1);
  EXPECT_EQ(statuses, (std::vector<int>{1, 0}));
}

// A run that saves many slips finds each one's snapshot without walking the list: what it
// finds is what a walk finds (the first of a slip), whatever changed the list meanwhile.
TEST(SlipStorageCheckList, FindsWhatAWalkFindsAfterEveryChangeOfTheList) {
  TVesmarSlipCheckList list;
  // Returns a raw pointer because the list takes the snapshot over on AddItem, Insert and SetItem.
  auto made = [](int shopID, int slipID, bool inShop, const char* text) {
    auto snapshot = TVesmarSlipSnapshot::NewWithID(slipID, QString::fromLatin1(text));
    snapshot->ShopID = shopID;
    snapshot->InShop = inShop;
    return snapshot.release();
  };
  // The plain search that FindSnapshot is measured against: the first match in list order, or
  // null.
  auto walk = [&list](int shopID, int slipID, bool inShop) -> TVesmarSlipSnapshot* {
    for (TVesmarSlipSnapshot* snapshot : list)
      if (snapshot->ID() == slipID && snapshot->ShopID == shopID && snapshot->InShop == inShop)
        return snapshot;
    return nullptr;
  };
  // Keys that differ only in the shop, the set or a high part of the number.
  const struct {
    // 65541 is 65536 + 5, so a key that kept only the low 16 bits of the slip number would take it
    // for 5, and likewise shop 65536 for shop 0. Some probes are not in the list at first or at
    // all, so that null answers are compared as well.
    int ShopID, SlipID;
    bool InShop;
  } probes[] = {{1, 5, false},     {1, 5, true},  {2, 5, false}, {0, 5, false},  {1, 65541, false},
                {65536, 5, false}, {1, 7, false}, {1, 7, true},  {1, 99, false}, {3, 1, true}};
  // Asks for every probe after each step, so an answer left over from before the change is caught
  // even for a slip the step did not touch.
  auto same = [&](const char* step) {
    SCOPED_TRACE(step);
    for (const auto& p : probes)
      EXPECT_EQ(list.FindSnapshot(p.ShopID, p.SlipID, p.InShop), walk(p.ShopID, p.SlipID, p.InShop))
          << p.ShopID << '/' << p.SlipID << '/' << p.InShop;
  };
  for (int id = 1; id <= 40; ++id) list.AddItem(made(1, id, false, "settled"), false);
  list.AddItem(made(2, 5, false, "shop 2"), false);
  list.AddItem(made(1, 5, true, "in-shop"), false);
  list.AddItem(made(1, 65541, false, "high"), false);
  same("filled");
  ASSERT_EQ(FOUND(list.FindSnapshot(1, 5, true))->GetCaption(), QStringLiteral("in-shop"));
  // A second entry with the same key must not displace the first in the lookup.
  list.AddItem(made(1, 5, false, "second of 5"), false);
  same("a second snapshot of 5 appended");
  EXPECT_EQ(FOUND(list.FindSnapshot(1, 5, false))->GetCaption(), QStringLiteral("settled"));
  // The reverse case: the newcomer now stands before the old 7 and must win, while the position of
  // every other entry moves by one.
  list.Insert(0, made(1, 7, false, "7 in front"));
  same("a snapshot of 7 put in front");
  EXPECT_EQ(FOUND(list.FindSnapshot(1, 7, false))->GetCaption(), QStringLiteral("7 in front"));
  std::vector<TListNotification> notices;
  list.OnNotify = [&](TObject*, TNumberedObject*, TListNotification action) { notices.push_back(action); };
  // Once the first 5 is gone, the lookup has to fall back to the second one instead of losing the
  // key.
  list.Remove(walk(1, 5, false));
  same("the first of 5 deleted");
  EXPECT_EQ(notices, std::vector<TListNotification>{lnDeleted});  // the list's own notice still told
  EXPECT_EQ(FOUND(list.FindSnapshot(1, 5, false))->GetCaption(), QStringLiteral("second of 5"));
  // Extract hands the snapshot back without deleting it, so the unique_ptr takes it over. The 7
  // added at the start is still in the list and becomes the answer again.
  std::unique_ptr<TNumberedObject> taken(list.Extract(walk(1, 7, false)));
  same("7 taken out");
  // One call changes two keys: shop 2's 5 must no longer be found, and in-shop 1 of shop 3 must
  // be.
  list.SetItem(list.IndexOf(walk(2, 5, false)), made(3, 1, true, "replaces shop 2"));
  same("an entry replaced");
  list.AddItem(made(1, 99, false, "last"), false);
  list.AddItem(made(1, 7, true, "in-shop 7"), false);
  same("appended after the changes");
  // Emptying must also drop what the lookup remembers, or it would return deleted snapshots; the
  // entry added afterwards shows that it still works from an empty start.
  list.Clear();
  same("emptied");
  list.AddItem(made(1, 5, false, "again"), false);
  same("filled again");
}

TEST(SlipStorageCheckList, SavesEachSnapshotBetweenLines) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  TVesmarSlipCheckList list;
  list.CheckSlip(s.Slip.get());
  // The same slip as in-shop makes a second snapshot whose dump has as many lines as the first,
  // which the middle of the file is computed from below.
  list.CheckSlip(s.Slip.get(), true);
  ASSERT_TRUE(list.SaveToFile(f.File(QStringLiteral("check.txt"))));
  TStringList lines;
  lines.LoadFromFile(f.File(QStringLiteral("check.txt")));
  const QString hyphens(31, u'-');
  ASSERT_GT(lines.Count(), 4);
  EXPECT_EQ(lines[0], hyphens);
  EXPECT_EQ(lines[1], QStringLiteral("0"));
  EXPECT_EQ(lines[2], QStringLiteral("[Slip]"));
  // The second snapshot begins halfway, at Count() / 2, with its line of hyphens, and its number 1
  // stands on the line after that.
  EXPECT_EQ(lines.IndexOf(QStringLiteral("1")), lines.Count() / 2 + 1);
  EXPECT_EQ(lines[lines.Count() - 1], hyphens);
  // A folder that does not exist gives false; it is neither created nor reported by an exception.
  EXPECT_FALSE(list.SaveToFile(f.File(QStringLiteral("no-such-folder/check.txt"))));
}

struct SlipStorageLogRow {
  int ShopID, SlipID, No, Status;
  QString Source;
};

// Sorted by key, so the expected rows do not depend on the order of writing. In-shop rows carry
// the negative slip number and so come before the settled ones of the same shop.
std::vector<SlipStorageLogRow> SlipStorageLogRows(TSlipStorageFolder& f) {
  std::vector<SlipStorageLogRow> rows;
  for (const auto& r : f.Session().SelectRows(
           QStringLiteral("SELECT ShopID, SlipID, \"No\", Status, Source FROM Slip_Log ORDER BY ShopID, SlipID, \"No\"")))
    rows.push_back({r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt(), r[4].toString()});
  return rows;
}

TEST(SlipStorageLog, NumbersEachSlipApartByShopAndSet) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  TShop* other = f.AddShop(2, QStringLiteral("新宿店"));
  TDModuleSlip* m = GetDModuleSlip();
  TVesmarSlip* slip = s.Slip.get();
  // Another PC's row of settled 57 is already there: it is never overwritten.
  f.Session().ExecNative(QStringLiteral("INSERT INTO Slip_Log (ShopID, SlipID, \"No\", Status, Source) "
                                        "VALUES (1, 57, 1, 2, 'other PC')"));
  // The number goes on from the highest one stored for the same shop and signed slip number: after
  // the other PC's 1 these two get 2 and 3. In-shop 57 is stored as -57 and starts at 1, as does
  // 57 of shop 2.
  EXPECT_TRUE(m->WriteSlipLog(slip, 2, QStringLiteral("a"), QStringLiteral("b")));
  EXPECT_TRUE(m->WriteSlipLog(slip, 3, QStringLiteral("b"), QStringLiteral("b")));
  EXPECT_TRUE(m->WriteSlipLog(slip, 0, QString(), QStringLiteral("x"), true));
  EXPECT_TRUE(m->WriteSlipLog(slip, 2, QStringLiteral("x"), QStringLiteral("y"), true));
  slip->Shop = other;
  EXPECT_TRUE(m->WriteSlipLog(slip, 0, QString(), QStringLiteral("z")));
  // Put back because LoadSlipLogs below looks for the rows of the slip's own shop.
  slip->Shop = s.Shop;

  const auto rows = SlipStorageLogRows(f);
  ASSERT_EQ(rows.size(), 6u);
  // Shop, slip number, row number and status of each row, in the order of the query.
  const std::vector<std::vector<int>> expected = {
      {1, -57, 1, 0}, {1, -57, 2, 2}, {1, 57, 1, 2}, {1, 57, 2, 2}, {1, 57, 3, 3}, {2, 57, 1, 0}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((std::vector<int>{rows[i].ShopID, rows[i].SlipID, rows[i].No, rows[i].Status}), expected[i]);
  }
  EXPECT_EQ(rows[2].Source, QStringLiteral("other PC"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT LogVersion FROM Slip_Log WHERE SlipID = 57 AND \"No\" = 2")).toInt(), 1);

  TVesmarSlipUpdateLogList settled, inShop;
  EXPECT_EQ(m->LoadSlipLogs(slip, &settled), 3);
  ASSERT_EQ(settled.Count(), 3);
  EXPECT_EQ(settled[0]->No, 1);
  EXPECT_EQ(settled[2]->No, 3);
  EXPECT_EQ(settled[2]->Status, 3);
  // In-shop or settled, the sign is a matter of the table; the settled rows asked for here come
  // back under the plain slip number.
  EXPECT_EQ(settled[2]->ID(), 57);
  // Dest is held as a list of lines, whose text ends every line with a break, so the stored b
  // reads back with one added.
  EXPECT_EQ(settled[1]->Dest()->Text(), QStringLiteral("b\r\n"));
  EXPECT_EQ(m->LoadSlipLogs(slip, &inShop, true), 2);
  // True sorts downwards, which brings row 2 of the in-shop slip to the front.
  inShop.SortByNo(true);
  EXPECT_EQ(inShop[0]->No, 2);
  EXPECT_EQ(inShop[0]->Source()->Text(), QStringLiteral("x\r\n"));
}

TEST(SlipStorageLog, CheckListEventsWriteRowsButUnchanged) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  // The clock stands still, so UpdateTime can be compared with an exact value at the end.
  FixedClock clock(EncodeDateTime(2018, 5, 10, 12, 0, 0, 0));
  TDModuleSlip* m = GetDModuleSlip();
  TVesmarSlip* slip = s.Slip.get();
  // The check list does raise an event for a slip first seen, but the module writes no row for it;
  // otherwise each slip loaded would fill the log.
  m->CheckList()->CheckSlip(slip);  // loaded: first seen, no row
  slip->Memo = QStringLiteral("変更");
  m->CheckList()->CheckSlip(slip);  // saved changed: row 1
  m->CheckList()->CheckSlip(slip);  // saved unchanged: nothing
  m->CheckList()->AddNewSlip(slip, true);
  const auto rows = SlipStorageLogRows(f);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].SlipID, -57);
  EXPECT_EQ(rows[0].Status, 0);
  EXPECT_TRUE(rows[0].Source.isEmpty());
  EXPECT_EQ(rows[1].SlipID, 57);
  EXPECT_EQ(rows[1].Status, 2);
  EXPECT_DOUBLE_EQ(f.Value(QStringLiteral("SELECT UpdateTime FROM Slip_Log WHERE SlipID = 57")).toDouble(),
                   EncodeDateTime(2018, 5, 10, 12, 0, 0, 0));
}

TEST(SlipStorageLog, WithoutTheLogTableNothingIsWrittenAndNothingRaised) {
  TSlipStorageFolder f;
  SlipStorageSample s(f);
  f.Session().ExecNative(QStringLiteral("DROP TABLE Slip_Log"));
  // The table was dropped by SQL of our own, so the session has to be told that what it knows of
  // the tables may be out of date.
  f.Session().SchemaChanged();
  TDModuleSlip* m = GetDModuleSlip();
  EXPECT_FALSE(m->WriteSlipLog(nullptr, 0, QString(), QStringLiteral("x")));  // no slip: no row
  EXPECT_FALSE(m->WriteSlipLog(s.Slip.get(), 0, QString(), QStringLiteral("x")));
  // Here the write fails inside the check list's event, where no caller sees a result; saving a
  // slip must not break off over its log.
  EXPECT_NO_THROW(m->CheckList()->AddNewSlip(s.Slip.get()));
}

TEST(SlipStorageModule, EndWritesTheCheckListAndLoadLog) {
  for (const bool folderBlocked : {false, true}) {
    SCOPED_TRACE(folderBlocked ? "log folder cannot be made" : "log folder made");
    TSlipStorageFolder f;
    // Neither of the two levels exists yet, so the module has to make both when it ends.
    const QString logDir = f.File(QStringLiteral("NewLogs/Slips"));
    Environment->LogDir = logDir;
    // A plain file of this name stands where the upper folder should be, so the folder cannot be
    // made.
    if (folderBlocked) WriteBytes(f.File(QStringLiteral("NewLogs")), "a file");
    SlipStorageSample s(f);
    TDModuleSlip* m = GetDModuleSlip();
    m->CheckList()->CheckSlip(s.Slip.get());
    m->LoadLog()->Add(QStringLiteral("LoadSlip 57 12ms"));
    // Ends the module behind m, which writes both files, so m is not used after this. The
    // destructor of f calls it once more, with the module already gone.
    EXPECT_NO_THROW(ResetDataModules());
    const QByteArray check = ReadBytes(logDir + QStringLiteral("/Slip_CheckList.txt"));
    const QByteArray load = ReadBytes(logDir + QStringLiteral("/Slip_LoadLog.txt"));
    if (folderBlocked) {
      // With the folder blocked there is no file to read, and that reads as empty. What matters is
      // that ending the module did not throw.
      EXPECT_TRUE(check.isEmpty());
      EXPECT_TRUE(load.isEmpty());
    } else {
      EXPECT_TRUE(check.startsWith("-------------------------------\r\n0\r\n[Slip]\r\n"));
      EXPECT_EQ(load, QByteArray("LoadSlip 57 12ms\r\n"));
    }
  }
}

}  // namespace
}  // namespace vesmar::test
