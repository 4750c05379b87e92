// The reservation data module on a real data folder: numbering, the rows written with a
// reservation and replaced on its next save, customers not registered, the marks on the
// previous slips, groups and columns, deleting, and two processes saving into one shop.
#include "frontdesk/reserve/VesmarReserveDm.h"

#include "ReserveTestFolder.h"

#include "core/model/VesmarSlipClasses.h"
#include "core/support/SharedLockFile.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "platform/rtl/DateUtils.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

const QString ReserveDmIni = QStringLiteral("[Reserve]\nSaveLastSlip=1\n");

// Masters: visit types 1 (cut) and 2 (nail), staff 3 and 4, menus 101, 102 (cut) and 201.
struct ReserveDmMasters {
  // Builds the masters through the fixture and keeps the raw pointers it returns, so the folder
  // has to exist before this object and stay alive while it is used. Nothing here frees them. The
  // tests compare loaded staff and menus with these pointers by identity, so a load has to resolve
  // to the same master objects, not to equal copies.
  explicit ReserveDmMasters(TReserveTestFolder& f) {
    TVisitType* cut = f.AddVisitType(1, QStringLiteral("カット"));
    TVisitType* nail = f.AddVisitType(2, QStringLiteral("ネイル"));
    TVesmarCategory* cutCategory = f.AddCategory(11, QStringLiteral("カット"), cut);
    TVesmarCategory* nailCategory = f.AddCategory(21, QStringLiteral("ジェル"), nail);
    MenuCut = f.AddMenu(101, QStringLiteral("カット"), cutCategory, 40);
    MenuShampoo = f.AddMenu(102, QStringLiteral("シャンプー"), cutCategory, 10);
    MenuGel = f.AddMenu(201, QStringLiteral("ジェル"), nailCategory, 90);
    Stylist = f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"), cut);
    Nailist = f.AddStaff(4, QStringLiteral("鈴木"), QStringLiteral("二葉"), nail);
  }
  // Gives an unsaved reservation that each test then adjusts. It starts at half past the given
  // hour and holds one menu of each visit type, with minutes set by hand per visit type.
  // CalcMinutes comes last because it needs those minutes: 40 for the cut and 90 for the nail make
  // the 130 that the first test reads back.
  std::unique_ptr<TReserveItem> NewReserve(TDateTime date, int hour) const {
    auto r = TReserveItem::New();
    r->Date = date;
    r->SetTime(EncodeTime(hour, 30, 0, 0));
    // Customer number -1 stands for a customer not registered, which is why the names and the
    // phone number are filled in here: there is no customer row to take them from. Tests that need
    // a registered customer overwrite the number afterwards.
    r->Customer()->SetID(-1);
    r->Customer()->FamilyName = QStringLiteral("田中");
    r->Customer()->FirstName = QStringLiteral("花子");
    r->Customer()->KanaFamilyName = QStringLiteral("たなか");
    r->Customer()->Address()->Tel1 = QStringLiteral("03-1234-5678");
    r->Menus()->AddItem(MenuCut, false);
    r->Menus()->AddItem(MenuGel, false);
    for (TVesmarSlipVisitType* vt : *r->VisitTypes()) {
      vt->SetEnabled(true);
      // Only visit type 1 is told apart. Any other type would get the nailist and 90 minutes, so a
      // third visit type in the masters would need its own case here.
      vt->SetStaff(vt->ID() == 1 ? Stylist : Nailist);
      vt->Minutes = vt->ID() == 1 ? 40 : 90;
    }
    r->CalcMinutes();
    return r;
  }
  TVesmarMenuItem* MenuCut;
  TVesmarMenuItem* MenuShampoo;
  TVesmarMenuItem* MenuGel;
  TStaff* Stylist;
  TStaff* Nailist;
};

// Counts the rows one reservation has in a table, in shop 1 only. The table name is put into the
// text because SQL cannot bind a name as a parameter; the reservation number is bound.
int ReserveDmCount(TReserveTestFolder& f, const char* table, int reserveID) {
  return f.Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ShopID = 1 AND ReservedID = ?").arg(QLatin1String(table)),
                 {reserveID})
      .toInt();
}

TEST(ReserveDm, SaveLoadReplaceAndDelete) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  TDModuleReserve* dm = GetDModuleReserve();
  const TDateTime day = EncodeDate(2026, 12, 20);
  // Asking for the next number does not use it up: the save below still gets 1.
  EXPECT_EQ(dm->GetNewReserveID(1), 1);

  auto r = m.NewReserve(day, 10);
  // SaveReserve returns the reservation's number, or -1 when it fails, so comparing with the
  // expected number checks success and numbering at once.
  ASSERT_EQ(dm->SaveReserve(r.get()), 1) << dm->LastError.toStdString();
  EXPECT_EQ(r->ID(), 1);
  // A save raises the counter in two places, the value this process knows and the one in the
  // shared lock file. Both must agree after a save made here.
  EXPECT_EQ(KnownReserveSerial, 1);
  EXPECT_EQ(SharedLockFile->GetReserveSerial(), 1);
  // The unregistered customer: -1 and the names, no key.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerID FROM Reserved WHERE ReservedID = 1")).toInt(), -1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Reserved WHERE ReservedID = 1")).toString(),
            QStringLiteral("田中"));
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT CustomerKey FROM Reserved WHERE ReservedID = 1")).isNull());
  EXPECT_EQ(ReserveDmCount(f, "Resev_Mn", 1), 2);
  EXPECT_EQ(ReserveDmCount(f, "Resev_V", 1), 2);

  // A second reservation on the same day gives the replace and delete steps below a neighbour
  // whose rows must stay untouched.
  auto second = m.NewReserve(day, 14);
  EXPECT_EQ(dm->SaveReserve(second.get()), 2);

  TReserveItemList list(true);
  dm->LoadDayReserves(&list, day);
  ASSERT_EQ(list.Count(), 2);
  // Sorting by time makes index 0 the reservation of 10:30, whatever order the load returned.
  list.SortByTime();
  TReserveItem* loaded = list.GetItem(0);
  EXPECT_EQ(loaded->ID(), 1);
  EXPECT_EQ(loaded->Customer()->ID(), -1);
  EXPECT_EQ(loaded->Customer()->KanaFamilyName, QStringLiteral("たなか"));
  EXPECT_EQ(loaded->Customer()->Address()->Tel1, QStringLiteral("03-1234-5678"));
  EXPECT_EQ(MinuteOfDay(loaded->Time()), 10 * 60 + 30);
  // The total is the sum over the visit types, 40 + 90.
  EXPECT_EQ(loaded->Minutes, 130);
  ASSERT_EQ(loaded->Menus()->Count(), 2);
  EXPECT_EQ(loaded->Menus()->GetItem(1), m.MenuGel);
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(2))->Staff, m.Nailist);
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(2))->Minutes, 90);

  // Saved again with other menus and no visit types: the old rows are gone.
  loaded->Menus()->Clear();
  loaded->Menus()->AddItem(m.MenuShampoo, false);
  loaded->ClearVisitTypes();
  // Saving a loaded reservation keeps its number instead of taking a new one. Its menu and visit
  // type rows are replaced as a whole, so the two menu rows become the single one for menu 102.
  ASSERT_EQ(dm->SaveReserve(loaded), 1);
  EXPECT_EQ(ReserveDmCount(f, "Resev_Mn", 1), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT TechID FROM Resev_Mn WHERE ReservedID = 1")).toInt(), 102);
  EXPECT_EQ(ReserveDmCount(f, "Resev_V", 1), 0);
  EXPECT_EQ(ReserveDmCount(f, "Resev_V", 2), 2) << "the other reservation keeps its rows";
  loaded->Menus()->Clear();
  // An empty menu list must also clear the stored rows; a save that only wrote the menus present
  // would leave the row of menu 102 behind.
  ASSERT_EQ(dm->SaveReserve(loaded), 1);
  EXPECT_EQ(ReserveDmCount(f, "Resev_Mn", 1), 0);

  auto again = TReserveItem::New();
  // The arguments are shop, reservation number and the item to fill. A number that does not exist
  // gives false, as 99 does below.
  ASSERT_TRUE(dm->LoadReserve(1, 2, again.get()));
  EXPECT_EQ(again->Menus()->Count(), 2);
  EXPECT_FALSE(dm->LoadReserve(1, 99, again.get()));

  // Deleting takes the menu and visit type rows along with the reservation's own row. A second
  // call finds no row and returns false.
  ASSERT_TRUE(dm->DeleteReserve(second.get()));
  EXPECT_EQ(ReserveDmCount(f, "Reserved", 2), 0);
  EXPECT_EQ(ReserveDmCount(f, "Resev_Mn", 2), 0);
  EXPECT_EQ(ReserveDmCount(f, "Resev_V", 2), 0);
  EXPECT_FALSE(dm->DeleteReserve(second.get())) << "nothing left to delete";
  // Saves of reservations 1 and 2, two more saves of reservation 1 and the deletion make 5. The
  // repeated deletion that found nothing did not raise the counter.
  EXPECT_EQ(SharedLockFile->GetReserveSerial(), 5) << "four saves and one deletion";

  // The list still holds the two items of the first load, so a count of 0 shows that a load
  // empties the list before filling it. The pointer loaded came from this list and is not used
  // after this point.
  dm->LoadDayReserves(&list, day + 1);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ReserveDm, FailedSaveKeepsTablesAndNumber) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  TDModuleReserve* dm = GetDModuleReserve();
  auto r = m.NewReserve(EncodeDate(2026, 12, 20), 10);
  // Without the visit type table the save cannot complete, while the tables for the reservation
  // and its menus are still there to be written.
  f.Session().ExecNative(QStringLiteral("DROP TABLE Resev_V"));
  f.Session().SchemaChanged();
  EXPECT_EQ(dm->SaveReserve(r.get()), -1);
  EXPECT_EQ(r->ID(), 0) << "still a new reservation";
  EXPECT_FALSE(dm->LastError.isEmpty());
  // Both counts run over the whole table with no shop or number. The folder started empty, so 0
  // means that the failed save left no partial reservation behind.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Reserved")).toInt(), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Resev_Mn")).toInt(), 0);
  EXPECT_EQ(SharedLockFile->GetReserveSerial(), 0) << "no counter raised for a failed save";
}

TEST(ReserveDm, PreviousSlipsMarkedOnlyWhenAsked) {
  struct Row {
    const char* Name;
    const char* Ini;
    int CustomerID;
    int SlipShop, SlipID;  // the pair the dialog left on visit type 1
    // Used twice: as the number of Slip_V rows expected to carry the new reservation's number,
    // and, when above 0, as the sign that the other marks are expected too.
    int WantLinked;
  };
  // The first row meets every condition for marking. Each later row changes exactly one of them,
  // the setting, the customer, the slip's shop or the slip's number, so a failure points to the
  // condition that was not respected.
  const Row rows[] = {
      {"registered customer", "[Reserve]\nSaveLastSlip=1\n", 25, 1, 7, 1},
      {"SaveLastSlip off", "[Reserve]\nSaveLastSlip=0\n", 25, 1, 7, 0},
      {"shop customer", "[Reserve]\nSaveLastSlip=1\n", 0, 1, 7, 0},
      {"previous slip without a shop", "[Reserve]\nSaveLastSlip=1\n", 25, 0, 7, 0},
      {"previous slip without a number", "[Reserve]\nSaveLastSlip=1\n", 25, 1, 0, 0},
  };
  for (const Row& row : rows) {
    // Each row gets a fresh folder because the settings differ and because the save has to yield
    // number 1, which the queries below rely on.
    TReserveTestFolder f(QString::fromLatin1(row.Ini));
    ReserveDmMasters m(f);
    for (const char* table : {"Slip", "Slip_R"})
      f.Session().ExecNative(QStringLiteral("INSERT INTO %1 (ShopID, SlipID, \"Date\") VALUES (1, 7, ?)").arg(QLatin1String(table)),
                             {EncodeDate(2026, 11, 20)});
    // Visit type 1 belongs to slip 7, the one the rows point to. Visit type 2 belongs to slip 8,
    // which no row names, so it serves as the control that must stay unmarked.
    for (int vt : {1, 2})
      f.Session().ExecNative(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID) VALUES (1, ?, ?)"),
                             {vt == 1 ? 7 : 8, vt});
    auto r = m.NewReserve(EncodeDate(2026, 12, 20), 10);
    r->Customer()->SetID(row.CustomerID);
    r->Customer()->Shop = CurrentShop;
    // Tag carries the shop and Data the number of the previous slip for this visit type. Visit
    // type 2 is left without such a pair, so only slip 7 can be marked.
    FOUND(r->VisitTypes()->FindByID(1))->Tag = row.SlipShop;
    FOUND(r->VisitTypes()->FindByID(1))->Data = row.SlipID;
    const int id = GetDModuleReserve()->SaveReserve(r.get());
    ASSERT_EQ(id, 1) << row.Name;
    const bool linked = row.WantLinked > 0;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip_V WHERE ReserveID = 1")).toInt(), row.WantLinked) << row.Name;
    // A linked slip has its NextDate filled, so the null check is compared with the opposite of
    // linked. Slip and Slip_R are checked separately because both hold a row for slip 7 and both
    // must be marked.
    EXPECT_EQ(f.Value(QStringLiteral("SELECT NextDate FROM Slip WHERE SlipID = 7")).isNull(), !linked) << row.Name;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT NextDate FROM Slip_R WHERE SlipID = 7")).isNull(), !linked) << row.Name;
    // A reservation without a source slip stores -1, not NULL or 0.
    EXPECT_EQ(f.Value(QStringLiteral("SELECT SourceSlipID FROM Reserved WHERE ReservedID = 1")).toInt(), linked ? 7 : -1)
        << row.Name;
    EXPECT_TRUE(f.Value(QStringLiteral("SELECT NextDate FROM Slip_V WHERE SlipID = 8")).isNull()) << row.Name;
    // The customer key joins shop and number, here 1 and 25. It is written for a registered
    // customer whether or not the slip was marked, so only the row with customer 0 is left out.
    if (row.CustomerID > 0) {
      EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM Reserved WHERE ReservedID = 1")).toString(),
                QStringLiteral("1-25"))
          << row.Name;
    }
  }
}

// The previous slip lies in another shop: the slip of that shop is marked, the source slip
// goes into this shop's reservation, and the other shop's reservation of the same number
// stays as it was.
TEST(ReserveDm, ASourceSlipOfAnotherShopMarksOwnReservation) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  for (const char* table : {"Slip", "Slip_R"})
    f.Session().ExecNative(QStringLiteral("INSERT INTO %1 (ShopID, SlipID, \"Date\") VALUES (2, 7, ?)").arg(QLatin1String(table)),
                           {EncodeDate(2026, 11, 20)});
  f.Session().ExecNative(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID) VALUES (2, 7, 1)"));
  // This row has the same number as the reservation about to be saved but belongs to shop 2. It
  // shows that numbering runs per shop, since shop 1 still gets 1, and it would be changed by an
  // update that matched on the number alone.
  f.Session().ExecNative(QStringLiteral("INSERT INTO Reserved (ShopID, ReservedID, SourceSlipID) VALUES (2, 1, -1)"));
  auto r = m.NewReserve(EncodeDate(2026, 12, 20), 10);
  r->Customer()->SetID(25);
  r->Customer()->Shop = CurrentShop;
  // The previous slip is number 7 of shop 2, while the reservation itself is saved into shop 1.
  FOUND(r->VisitTypes()->FindByID(1))->Tag = 2;
  FOUND(r->VisitTypes()->FindByID(1))->Data = 7;
  ASSERT_EQ(GetDModuleReserve()->SaveReserve(r.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SourceSlipID FROM Reserved WHERE ShopID = 1 AND ReservedID = 1")).toInt(), 7);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SourceSlipID FROM Reserved WHERE ShopID = 2 AND ReservedID = 1")).toInt(), -1)
      << "another shop's reservation was changed";
  EXPECT_FALSE(f.Value(QStringLiteral("SELECT NextDate FROM Slip WHERE ShopID = 2 AND SlipID = 7")).isNull());
  // The slip's row lives in shop 2 but holds the number of the reservation in shop 1.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT ReserveID FROM Slip_V WHERE ShopID = 2 AND SlipID = 7")).toInt(), 1);
}

TEST(ReserveDm, GroupsAndColumns) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  TDModuleReserve* dm = GetDModuleReserve();
  // Number 0 marks a group that is not stored yet. SaveGroup then assigns the next number and
  // returns it, and the object keeps it for later saves.
  auto a = TReserveGroup::NewWithID(0, QStringLiteral("Aチーム"));
  a->Staffs()->Add(m.Stylist);
  a->Staffs()->Add(m.Nailist);
  EXPECT_EQ(dm->SaveGroup(a.get()), 1);
  auto b = TReserveGroup::NewWithID(0, QStringLiteral("Bチーム"));
  b->Staffs()->Add(m.Nailist);
  EXPECT_EQ(dm->SaveGroup(b.get()), 2);
  EXPECT_EQ(dm->LoadGroups(), 2);
  EXPECT_EQ(FOUND(ReserveGroups->FindByID(1))->Staffs()->Count(), 2);

  // A reservation of group 2; the group emptied disappears and the reservation loads
  // without a group.
  auto r = m.NewReserve(EncodeDate(2026, 12, 20), 10);
  // The group is taken from ReserveGroups, not from b, because a loaded reservation points to the
  // entry in that list and the check below compares pointers.
  r->Group = ReserveGroups->FindByID(2);
  r->Staff = m.Nailist;
  r->NamedStaff = m.Nailist;
  ASSERT_EQ(dm->SaveReserve(r.get()), 1);
  auto loaded = TReserveItem::New();
  ASSERT_TRUE(dm->LoadReserve(1, 1, loaded.get()));
  EXPECT_EQ(loaded->Group, ReserveGroups->FindByID(2));
  EXPECT_EQ(loaded->Staff, m.Nailist);
  EXPECT_EQ(loaded->NamedStaff, m.Nailist);

  b->Staffs()->Clear();
  // Saving a group without staff still returns its number, yet the next LoadGroups no longer lists
  // it. Emptying a group is therefore a way of removing it.
  EXPECT_EQ(dm->SaveGroup(b.get()), 2);
  EXPECT_EQ(dm->LoadGroups(), 1);
  EXPECT_EQ(ReserveGroups->FindByID(2), nullptr);
  ASSERT_TRUE(dm->LoadReserve(1, 1, loaded.get()));
  // The same item held group 2 from the load before, so a null pointer shows that loading resets
  // the group when its number can no longer be resolved.
  EXPECT_EQ(loaded->Group, nullptr);

  // A reservation saved without staff keeps the stored one.
  r->Staff = nullptr;
  // Staff and group are treated differently when null: the staff column keeps the stored 4, while
  // the group column becomes NULL. Clearing the group here also drops a pointer taken from the
  // group list before it was reloaded.
  r->Group = nullptr;
  ASSERT_EQ(dm->SaveReserve(r.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT StaffID FROM Reserved WHERE ReservedID = 1")).toInt(), 4);
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT GroupID FROM Reserved WHERE ReservedID = 1")).isNull());

  // Columns: only staff with a count above 0 of this shop, in the saved order.
  TStaff* other = f.AddStaff(5, QStringLiteral("他店"), QString());
  // The third staff member belongs to shop 2. Her permission is saved like the others, but loading
  // for the current shop leaves it out, so three saves give two columns.
  other->SetShop(f.AddShop(2, QStringLiteral("支店")));
  for (auto [staff, count] : {std::pair{m.Stylist, 2}, std::pair{m.Nailist, 1}, std::pair{other, 1}}) {
    auto p = TReservePermission::NewWithID(staff->ID(), QString());
    p->Staff = staff;
    p->MaxCount = count;
    EXPECT_EQ(dm->SavePermission(p.get()), count);
  }
  TReservePermissionList list(true);
  dm->LoadPermissions(&list);
  ASSERT_EQ(list.Count(), 2);
  // The columns first come as stylist, then nailist. After the swap is saved and loaded again the
  // nailist is first, and the 2 at index 1 shows that the stylist's count moved with her.
  list.Exchange(0, 1);
  dm->SavePermissionOrder(&list);
  dm->LoadPermissions(&list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0)->Staff, m.Nailist);
  EXPECT_EQ(list.GetItem(1)->MaxCount, 2);
}

// What a save writes beside the reservation's own row and what a load gives back: the menu
// rows with their categories, the rows of the enabled visit types only, the status on every
// row, the memo of a reservation made from a slip, and the stored total spread into visit
// types whose rows hold no minutes.
TEST(ReserveDm, RowsBesideTheReservationAndWhatTheyLoadAs) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  TDModuleReserve* dm = GetDModuleReserve();
  // The unique_ptr is released before the raw pointer goes into the list, so nothing in this test
  // frees the category.
  TVesmarLargeCategory* hair = TVesmarLargeCategory::NewWithID(5, QStringLiteral("ヘア")).release();
  TechLargeCategoryList->AddItem(hair, false);
  // Only the cut's category gets a large category. The gel's has none, so its menu row must hold
  // NULL there, which the empty QVariant below stands for.
  m.MenuCut->Category()->LargeCategory = hair;
  const TDateTime day = EncodeDate(2026, 12, 20);
  auto r = m.NewReserve(day, 10);
  r->Status = 1;
  r->AcceptStaff = m.Stylist;
  r->AcceptDate = EncodeDate(2026, 12, 1);
  r->Memo = QStringLiteral("前回と同じで");
  FOUND(r->VisitTypes()->FindByID(2))->NamedStaff = m.Nailist;
  ASSERT_EQ(dm->SaveReserve(r.get()), 1) << dm->LastError.toStdString();

  // The expected rows in the order the menus were added, with No counting from 0. The large
  // category is a QVariant because toInt would turn NULL into 0 and hide the difference.
  struct MenuRow {
    int No, TechID, CategoryID, VisitTypeID;
    QVariant LargeCategoryID;
    int Minutes;
  } menuRows[] = {{0, 101, 11, 1, 5, 40}, {1, 201, 21, 2, QVariant(), 90}};
  for (const MenuRow& want : menuRows) {
    const QString where = QStringLiteral(" FROM Resev_Mn WHERE ShopID = 1 AND ReservedID = 1 AND \"No\" = %1").arg(want.No);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT TechID") + where).toInt(), want.TechID) << want.No;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT CategoryID") + where).toInt(), want.CategoryID) << want.No;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT VisitTypeID") + where).toInt(), want.VisitTypeID) << want.No;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT LargeCategoryID") + where), want.LargeCategoryID) << want.No;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Minutes") + where).toInt(), want.Minutes) << want.No;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Price") + where).toDouble(), 3000.0) << want.No;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Status") + where).toInt(), 1) << want.No;
    EXPECT_EQ(DateOf(f.Value(QStringLiteral("SELECT \"Date\"") + where).toDouble()), day) << want.No;
    EXPECT_EQ(DateOf(f.Value(QStringLiteral("SELECT AcceptDate") + where).toDouble()), r->AcceptDate) << want.No;
  }
  // The named staff was set on visit type 2 only, so the row of visit type 1 must hold NULL for it
  // although it has an assigned staff member.
  struct VisitRow {
    int VisitTypeID;
    QVariant StaffID, NamedStaffID;
    int Minutes;
  } visitRows[] = {{1, 3, QVariant(), 40}, {2, 4, 4, 90}};
  for (const VisitRow& want : visitRows) {
    const QString where =
        QStringLiteral(" FROM Resev_V WHERE ShopID = 1 AND ReservedID = 1 AND VisitTypeID = %1").arg(want.VisitTypeID);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT StaffID") + where), want.StaffID) << want.VisitTypeID;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT NamedStaffID") + where), want.NamedStaffID) << want.VisitTypeID;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Minutes") + where).toInt(), want.Minutes) << want.VisitTypeID;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Status") + where).toInt(), 1) << want.VisitTypeID;
    EXPECT_EQ(DateOf(f.Value(QStringLiteral("SELECT \"Date\"") + where).toDouble()), day) << want.VisitTypeID;
    EXPECT_EQ(DateOf(f.Value(QStringLiteral("SELECT AcceptDate") + where).toDouble()), r->AcceptDate) << want.VisitTypeID;
  }
  EXPECT_EQ(f.Value(QStringLiteral("SELECT AcceptStaffID FROM Reserved WHERE ReservedID = 1")).toInt(), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SourceSlipID FROM Reserved WHERE ReservedID = 1")).toInt(), -1)
      << "nothing to link: the reservation keeps no source slip";

  // Only the enabled visit types get rows.
  FOUND(r->VisitTypes()->FindByID(2))->SetEnabled(false);
  // Disabling a visit type and saving removes the row it had before. It is then enabled and saved
  // again because the load checks below need both rows.
  ASSERT_EQ(dm->SaveReserve(r.get()), 1);
  EXPECT_EQ(ReserveDmCount(f, "Resev_V", 1), 1);
  FOUND(r->VisitTypes()->FindByID(2))->SetEnabled(true);
  ASSERT_EQ(dm->SaveReserve(r.get()), 1);

  auto loaded = TReserveItem::New();
  ASSERT_TRUE(dm->LoadReserve(1, 1, loaded.get()));
  EXPECT_EQ(loaded->Status, 1);
  EXPECT_EQ(loaded->AcceptStaff, m.Stylist);
  EXPECT_EQ(loaded->AcceptDate, r->AcceptDate);
  EXPECT_EQ(loaded->Memo, r->Memo);
  EXPECT_TRUE(FOUND(loaded->VisitTypes()->FindByID(1))->GetEnabled());
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(1))->NamedStaff, nullptr);
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(2))->NamedStaff, m.Nailist);
  EXPECT_TRUE(FOUND(loaded->VisitTypes()->FindByID(2))->Nominated);

  // A reservation made from a slip carries the memo of the next visit on the day list; one
  // without a source slip carries none.
  f.Session().ExecNative(QStringLiteral("UPDATE Reserved SET SourceSlipID = 7 WHERE ReservedID = 1"));
  auto plain = m.NewReserve(day, 14);
  ASSERT_EQ(dm->SaveReserve(plain.get()), 2);
  TReserveItemList list(true);
  dm->LoadDayReserves(&list, day);
  ASSERT_EQ(list.Count(), 2);
  // The day list is not sorted here, so the reservations are looked up by number instead of by
  // position.
  TReserveItem* fromSlip = list.FindByID(1);
  ASSERT_NE(fromSlip, nullptr);
  EXPECT_EQ(fromSlip->SourceSlipID, 7);
  ASSERT_EQ(fromSlip->Customer()->NextMemos()->Count(), 1);
  TCustomerNextMemo* memo = fromSlip->Customer()->NextMemos()->GetItem(0);
  EXPECT_EQ(memo->SpecialKey, QStringLiteral("NEXTRESERVE"));
  EXPECT_EQ(memo->Caption, QStringLiteral("次回予約で登録"));
  EXPECT_EQ(memo->ImageIndex, 56);
  EXPECT_EQ(FOUND(list.FindByID(2))->Customer()->NextMemos()->Count(), 0);

  // Rows that hold no minutes per visit type: the stored total goes into the first enabled one.
  f.Session().ExecNative(QStringLiteral("UPDATE Resev_V SET Minutes = 0 WHERE ReservedID = 1"));
  f.Session().ExecNative(QStringLiteral("UPDATE Reserved SET Minutes = 75 WHERE ReservedID = 1"));
  ASSERT_TRUE(dm->LoadReserve(1, 1, loaded.get()));
  // The whole 75 goes to visit type 1. It is not divided in the earlier proportion of 40 to 90,
  // and visit type 2 stays at 0.
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(1))->Minutes, 75);
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(2))->Minutes, 0);
  // One visit type with its own minutes keeps every row's minutes as stored.
  f.Session().ExecNative(QStringLiteral("UPDATE Resev_V SET Minutes = 1 WHERE ReservedID = 1 AND VisitTypeID = 2"));
  ASSERT_TRUE(dm->LoadReserve(1, 1, loaded.get()));
  // The stored total is still 75 but the rows now add up to 1. A single row above 0 is enough to
  // stop the total from being filled in, even where the sums disagree.
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(1))->Minutes, 0);
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(2))->Minutes, 1);
  // A stored total of one minute is spread too.
  f.Session().ExecNative(QStringLiteral("UPDATE Resev_V SET Minutes = 0 WHERE ReservedID = 1"));
  f.Session().ExecNative(QStringLiteral("UPDATE Reserved SET Minutes = 1 WHERE ReservedID = 1"));
  ASSERT_TRUE(dm->LoadReserve(1, 1, loaded.get()));
  EXPECT_EQ(FOUND(loaded->VisitTypes()->FindByID(1))->Minutes, 1);
}

// A customer registered in another shop: this shop's reservation row keeps the customer's
// shop and key, and a load reads the customer from that shop, not this shop's customer of
// the same number; a row without a customer shop reads this shop's customer.
TEST(ReserveDm, ACustomerOfAnotherShopLoadsFromItsShop) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  TDModuleReserve* dm = GetDModuleReserve();
  TShop* home = CurrentShop;
  TShop* branch = f.AddShop(2, QStringLiteral("支店"));
  // Both shops have a customer 25, and only the name tells which one a load has read.
  for (auto [shop, name] : {std::pair{1, "本店の客"}, std::pair{2, "支店の客"}})
    f.Session().ExecNative(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName) VALUES (?, 25, ?)"),
                           {shop, QString::fromUtf8(name)});
  // The reservation is saved into the current shop, so switching to the branch puts the row into
  // shop 2 while the customer stays one of shop 1.
  CurrentShop = branch;
  auto r = m.NewReserve(EncodeDate(2026, 12, 20), 10);
  r->Customer()->SetID(25);
  r->Customer()->Shop = home;
  ASSERT_EQ(dm->SaveReserve(r.get()), 1) << dm->LastError.toStdString();
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerShopID FROM Reserved WHERE ShopID = 2 AND ReservedID = 1")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM Reserved WHERE ShopID = 2 AND ReservedID = 1")).toString(),
            QStringLiteral("1-25"));
  auto loaded = TReserveItem::New();
  ASSERT_TRUE(dm->LoadReserve(2, 1, loaded.get()));
  EXPECT_EQ(loaded->Customer()->ID(), 25);
  // The reservation was saved with the family name from NewReserve. Reading back the other name
  // shows that a registered customer's data comes from the customer table.
  EXPECT_EQ(loaded->Customer()->FamilyName, QStringLiteral("本店の客"));
  f.Session().ExecNative(QStringLiteral("UPDATE Reserved SET CustomerShopID = NULL"));
  auto own = TReserveItem::New();
  ASSERT_TRUE(dm->LoadReserve(2, 1, own.get()));
  // The stored key still says 1-25. With the customer's shop set to NULL the load falls back to
  // the reservation's own shop, so the shop column decides and not the key.
  EXPECT_EQ(own->Customer()->FamilyName, QStringLiteral("支店の客"));
  CurrentShop = home;
}

// Deleting tells whether it ran; a column row of a staff member no longer in the master is
// left out; a group table that cannot be written fails the save and the delete.
// The reservation a check-in of a customer goes by: her first one of the day by time that is
// not visited yet, in this shop, of her own shop's number; none for a customer not
// registered or the walk-in customer.
TEST(ReserveDm, TheOpenReservationOfACustomersDay) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  TShop* other = f.AddShop(2, QStringLiteral("支店"));
  TDModuleReserve* dm = GetDModuleReserve();
  const TDateTime day = EncodeDate(2026, 12, 20);
  // The caller owns the customer returned. The table below keeps only raw pointers, so the
  // customers are held in variables that outlive it.
  auto customer = [](int id, TShop* shop) {
    auto c = TCustomer::New();
    c->SetID(id);
    c->Shop = shop;
    return c;
  };
  const auto first = customer(1, CurrentShop), firstOfOther = customer(1, other);
  // Saves a reservation into the current shop and returns its number. AssignCustomer replaces the
  // unregistered customer that NewReserve put in. The check is an EXPECT because a gtest ASSERT
  // returns without a value and cannot be used in a function that returns one.
  auto store = [&](const TCustomer* c, TDateTime date, int hour, int status) {
    auto r = m.NewReserve(date, hour);
    r->AssignCustomer(c);
    r->Status = static_cast<uint8_t>(status);
    const int id = dm->SaveReserve(r.get());
    EXPECT_GT(id, 0) << dm->LastError.toStdString();
    return id;
  };
  store(first.get(), day, 9, 1);  // visited
  // The afternoon reservation is saved before the noon one and has the lower number. A search that
  // went by number instead of time would pick the wrong one.
  const int afternoon = store(first.get(), day, 15, 0);
  const int noon = store(first.get(), day, 12, 0);
  // The next day's reservation is at 8:30, earlier on the clock than the others, so it would win
  // if the date were ignored.
  store(first.get(), day + 1, 8, 0);
  const int othersOwn = store(firstOfOther.get(), day, 10, 0);
  struct Row {
    const char* Name;
    const TCustomer* Customer;
    int Want;  // 0: none
  };
  const auto unregistered = customer(-1, CurrentShop), walkIn = customer(0, CurrentShop);
  for (const Row& row : {Row{"the earliest open one", first.get(), noon}, Row{"by her shop", firstOfOther.get(), othersOwn},
                         Row{"not registered", unregistered.get(), 0}, Row{"the walk-in customer", walkIn.get(), 0}}) {
    auto found = TReserveItem::New();
    // The return value alone tells whether something was found. The number is compared only in
    // that case.
    EXPECT_EQ(dm->LoadOpenReserveOfCustomer(row.Customer, day, found.get()), row.Want > 0) << row.Name;
    if (row.Want > 0) EXPECT_EQ(found->ID(), row.Want) << row.Name;
  }
  // Once the noon one is visited, the afternoon one is next; none on a day without one.
  f.Session().ExecNative(QStringLiteral("UPDATE Reserved SET Status = 1 WHERE ShopID = 1 AND ReservedID = ?"), {noon});
  auto next = TReserveItem::New();
  ASSERT_TRUE(dm->LoadOpenReserveOfCustomer(first.get(), day, next.get()));
  EXPECT_EQ(next->ID(), afternoon);
  // Two days later has no reservation at all, whereas the day after has the one at 8:30.
  EXPECT_FALSE(dm->LoadOpenReserveOfCustomer(first.get(), day + 2, next.get()));
  // At the other shop's counter: a reservation there of the first shop's customer is hers.
  TShop* const home = CurrentShop;
  CurrentShop = other;
  const int visiting = store(first.get(), day, 11, 0);
  auto there = TReserveItem::New();
  // The search covers the reservations of the current shop but matches the customer by her own
  // shop and number. Her open 15:30 reservation in the first shop plays no part here.
  EXPECT_TRUE(dm->LoadOpenReserveOfCustomer(first.get(), day, there.get()));
  EXPECT_EQ(there->ID(), visiting);
  // Her only reservation was saved at the first shop's counter. The temporary customer lives until
  // the end of the full expression, long enough for the call.
  EXPECT_FALSE(dm->LoadOpenReserveOfCustomer(customer(1, other).get(), day, there.get()))
      << "the other shop's customer 1 has no reservation there";
  CurrentShop = home;
}

TEST(ReserveDm, DeletesLeftoverColumnsAndFailedGroupWrites) {
  TReserveTestFolder f(ReserveDmIni);
  ReserveDmMasters m(f);
  TDModuleReserve* dm = GetDModuleReserve();
  EXPECT_FALSE(dm->DeleteReserve(nullptr));
  EXPECT_FALSE(dm->DeleteGroup(nullptr));
  // Staff 99 is not in the master and sorts first, so the load has to skip a row and go on to the
  // stylist, not stop at the gap.
  f.Session().ExecNative(QStringLiteral("INSERT INTO Staff_Rs (StaffID, MaxCount, SortIndex) VALUES (99, 1, 0), (3, 2, 1)"));
  TReservePermissionList columns(true);
  dm->LoadPermissions(&columns);
  ASSERT_EQ(columns.Count(), 1);
  EXPECT_EQ(columns.GetItem(0)->Staff, m.Stylist);

  auto a = TReserveGroup::NewWithID(0, QStringLiteral("Aチーム"));
  a->Staffs()->Add(m.Stylist);
  ASSERT_EQ(dm->SaveGroup(a.get()), 1);
  EXPECT_TRUE(dm->DeleteGroup(a.get()));
  EXPECT_EQ(dm->LoadGroups(), 0);
  f.Session().ExecNative(QStringLiteral("DROP TABLE Resev_Gr"));
  f.Session().SchemaChanged();
  // The group was deleted above but the object still carries number 1, so this save is for a
  // numbered group and fails only because its table is gone.
  EXPECT_EQ(dm->SaveGroup(a.get()), -1);
  EXPECT_FALSE(dm->LastError.isEmpty());
  EXPECT_EQ(a->ID(), 1) << "a failed save keeps the group's number";
  // The message of the failed save is cleared so that the check after DeleteGroup can only be met
  // by a message from the delete itself.
  dm->LastError.clear();
  EXPECT_FALSE(dm->DeleteGroup(a.get()));
  EXPECT_FALSE(dm->LastError.isEmpty());
}

// The child role: 50 new reservations into shop 1 of the parent's folder.
TEST(ReserveDmChild, SavesFiftyReservations) {
  // The variable is set only by the parent test for its children. In an ordinary run it is empty
  // and the test skips itself.
  const QString folder = qEnvironmentVariable("VESMAR_RESERVE_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of ReserveDmShared";
  TReserveTestFolder f(QString(), folder);
  ReserveDmMasters m(f);
  for (int i = 0; i < 50; ++i) {
    // Spreads the saves over three days and the hours 10 to 17: i = 49 falls on the second day at
    // 11:30. Slots repeat, for example i = 0 and i = 24, and both are still stored as separate
    // reservations.
    auto r = m.NewReserve(EncodeDate(2026, 12, 20) + i % 3, 10 + i % 8);
    // Tag and index make each memo unique across both children, such as A0 and B49, so the parent
    // can tell whether one save overwrote another.
    r->Memo = qEnvironmentVariable("VESMAR_RESERVE_TAG") + QString::number(i);
    ASSERT_GT(GetDModuleReserve()->SaveReserve(r.get()), 0) << GetDModuleReserve()->LastError.toStdString();
  }
}

TEST(ReserveDmShared, TwoProcessesTakeDistinctNumbers) {
  TReserveTestFolder f(QStringLiteral("[Database]\nDataShared=1\n"));
  std::vector<std::unique_ptr<QProcess>> children;
  // Both children are started before either is waited for, so that their saves can overlap.
  for (int p = 0; p < 2; ++p) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_RESERVE_CHILD"), f.Path());
    env.insert(QStringLiteral("VESMAR_RESERVE_TAG"), QString(QChar(u'A' + p)));
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test program again, limited by the filter to the child role. The environment
    // above tells it which folder to open.
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ReserveDmChild.SavesFiftyReservations")});
    children.push_back(std::move(child));
  }
  for (auto& child : children) {
    // Each child has up to four minutes. Its merged output is shown if it ends with an error,
    // since its failures would not otherwise reach this process.
    ASSERT_TRUE(child->waitForFinished(240000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
  }
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Reserved")).toInt(), 100);
  // 100 rows, 100 distinct numbers and a highest number of 100 together mean that the numbers run
  // from 1 to 100 without a gap or a duplicate.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(DISTINCT ReservedID) FROM Reserved")).toInt(), 100);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT MAX(ReservedID) FROM Reserved")).toInt(), 100);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(DISTINCT Memo) FROM Reserved")).toInt(), 100);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Resev_Mn")).toInt(), 200) << "every reservation its own menus";
  // This process has saved nothing itself, so the 100 was raised by the children through the
  // shared file, one step per save with none lost.
  EXPECT_EQ(SharedLockFile->GetReserveSerial(), 100);
}

}  // namespace
}  // namespace vesmar::test
