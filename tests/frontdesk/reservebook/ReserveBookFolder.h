/*
 * Builds a ready shop on top of the base folder, so that a book test only has to store
 * reservations and open a page. The constructor writes the book's settings through the base, adds
 * the in-shop tables and fills the master lists; the helpers then save through the data modules,
 * and the query helpers read the results back by SQL. Since the lists, the dialog and the reload
 * flag are global, they are reset around each folder's life, and two folders must not be alive at
 * once.
 */
#pragma once
// The reservation test folder with the in-shop slip tables as well, two visit types (cut,
// colour), three staff members and helpers that store reservations for today.
#include "../reserve/ReserveTestFolder.h"

#include "core/model/VesmarSlipClasses.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "customers/data/VesmarCustomerDm.h"
#include "slips/storage/VesmarSlipDm.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {

// 9:00 to 21:00 with a Span of 10 gives 12 x 6 = 72 slots, a number the tests rely on. The text
// ends inside [Reserve], so further lines without a section header of their own land there.
inline const QString ReserveBookIni =
    QStringLiteral("[Reserve]\nStartTime=9:00:00\nEndTime=21:00:00\nSpan=10\nRowsPerTime=5\nTableType=%1\n");

class TReserveBookFolder : public TReserveTestFolder {
 public:
  explicit TReserveBookFolder(int tableType = 0, const QString& moreIni = QString())
      : TReserveTestFolder(ReserveBookIni.arg(tableType) + moreIni) {
    // The base has already started the settings, which supply Environment, and has run the upgrade
    // steps before these tables existed. They therefore run once more after the tables are
    // created.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"_Slip.db", "_Slip_R.db", "_Slip_V.db", "_Slip_C.db", "_Slip_AP.db", "_Slip_T.db",
                              "_Slip_I.db", "_Slip_W.db", "_Slip_Ms.db", "_Slip_TD.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0});
    upgrade.RunAllUpgradeSteps();
    // Visit types come before the staff, who are given the type they serve. The ids are fixed
    // because tests use them in SQL, such as VisitTypeID = 1 for the cut.
    Cut = AddVisitType(1, QStringLiteral("カット"));
    Color = AddVisitType(2, QStringLiteral("カラー"));
    Hanako = AddStaff(3, QStringLiteral("山田"), QStringLiteral("花子"), Cut);
    Jiro = AddStaff(4, QStringLiteral("佐藤"), QStringLiteral("次郎"), Color);
    Saburo = AddStaff(6, QStringLiteral("鈴木"), QStringLiteral("三郎"), Cut);
    // This flag is global, so a visit in an earlier test could have left it set.
    FrontNeedsReload = false;
    // A dialog that no test has queued an answer for counts as a test failure.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unscripted: " << what.toStdString(); };
    delete GetReserveDlg();
  }
  // Runs before the base destructor, which empties the staff lists. Reservations point at groups
  // and staff, and permissions at staff, so these lists are cleared first, the reservations before
  // the groups.
  ~TReserveBookFolder() {
    delete GetReserveDlg();
    DayReserves->Clear();
    ReservePermissions->Clear();
    ReserveGroups->Clear();
  }
  // MaxCount is the number of columns the staff member gets in the book by staff: 3 gives three, 0
  // gives none. A page shows the change after its next refresh.
  void Permit(TStaff* staff, int maxCount) {
    auto p = TReservePermission::NewWithID(staff->ID(), QString());
    p->Staff = staff;
    p->MaxCount = maxCount;
    GetDModuleReserve()->SavePermission(p.get());
  }
  // A reservation of a new customer; each pair (visit type, staff, minutes) is enabled.
  struct TPart {
    TVisitType* Type;
    TStaff* Staff;
    int Minutes;
  };
  // A date of 0 means today. Returns what SaveReserve returns, which is above 0 on success; the
  // reason for a failure is in LastError.
  int StoreReserve(const QString& name, int h, int m, std::initializer_list<TPart> parts, TDateTime date = 0,
                   TReserveGroup* group = nullptr, TStaff* groupStaff = nullptr) {
    auto r = TReserveItem::New();
    r->Date = date > 0 ? date : Date();
    r->SetTime(EncodeTime(h, m, 0, 0));
    r->Customer()->SetID(-1);
    r->Customer()->FamilyName = name;
    for (const TPart& p : parts) {
      // The lookup is used unchecked, so the type must be one added by AddVisitType before the
      // reservation is made.
      TVesmarSlipVisitType* vt = r->VisitTypes()->FindByID(p.Type->ID());
      vt->SetEnabled(true);
      vt->SetStaff(p.Staff);
      vt->Minutes = p.Minutes;
    }
    // Called after the loop so that it sees the minutes of all enabled parts.
    r->CalcMinutes();
    // Group and staff of the reservation itself, separate from the staff of its parts; the book by
    // groups needs them.
    r->Group = group;
    r->Staff = groupStaff;
    return GetDModuleReserve()->SaveReserve(r.get());
  }
  int InShopSlipCount() const { return Value(QStringLiteral("SELECT COUNT(*) FROM \"_Slip\"")).toInt(); }
  // A stored customer of shop 1 whose settled visit of twenty days ago had its cut served by
  // `previous`, nominated when asked: what a check-in hands over.
  std::unique_ptr<TCustomer> Regular(int id, const QString& family, TStaff* previous, bool nominated) {
    // The checks here are EXPECT because ASSERT returns without a value and cannot be used in a
    // method that returns one. The caller owns the customer and can hand it to StoreReserveOf.
    auto c = TCustomer::New();
    c->SetID(id);
    c->Shop = CurrentShop;
    c->FamilyName = family;
    EXPECT_EQ(GetDModuleCustomer()->SaveCustomer(c.get(), false, true), id);
    auto slip = TVesmarSlip::New();
    slip->Shop = CurrentShop;
    // TDateTime counts in days, so this is twenty days back.
    slip->SetDate(Date() - 20);
    slip->AssignCustomer(c.get());
    TVesmarSlipVisitType* cut = slip->VisitTypes()->FindByID(Cut->ID());
    cut->SetEnabled(true);
    cut->SetStaff(previous);
    cut->SetNominated(nominated);
    EXPECT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0) << GetDModuleSlip()->LastSaveError.toStdString();
    return c;
  }
  // The customer's reservation of a cut (booked with `staff`, none: nobody), 30 minutes.
  int StoreReserveOf(const TCustomer* c, int h, int m, TStaff* staff, bool nominated, TDateTime date = 0) {
    auto r = TReserveItem::New();
    r->Date = date > 0 ? date : Date();
    r->SetTime(EncodeTime(h, m, 0, 0));
    r->AssignCustomer(c);
    TVesmarSlipVisitType* vt = r->VisitTypes()->FindByID(Cut->ID());
    vt->SetEnabled(true);
    vt->SetStaff(staff);
    // A nomination needs somebody to nominate: with no staff it stays false even when asked for.
    vt->SetNominated(nominated && staff);
    vt->Minutes = 30;
    r->CalcMinutes();
    return GetDModuleReserve()->SaveReserve(r.get());
  }
  // The cut's staff and nominated staff (0: none) of the customer's newest in-shop slip.
  std::pair<int, int> InShopCutStaffOf(int customerID) const {
    // Slip ids are matched together with the shop id, and the highest rowid picks the slip
    // inserted last.
    const auto rows = Session().SelectRows(
        QStringLiteral("SELECT V.StaffID, V.NamedStaffID FROM \"_Slip_V\" V JOIN \"_Slip\" S ON S.ShopID = V.ShopID AND "
                       "S.SlipID = V.SlipID WHERE S.CustomerID = ? AND V.VisitTypeID = ? ORDER BY S.rowid DESC LIMIT 1"),
        {customerID, Cut->ID()});
    // -1 tells a missing slip or cut apart from an empty column, which gives 0. A cut by Hanako
    // without nomination reads {3, 0}, one by Saburo with it {6, 6}.
    if (rows.empty()) return {-1, -1};
    return {rows.front()[0].isNull() ? 0 : rows.front()[0].toInt(), rows.front()[1].isNull() ? 0 : rows.front()[1].toInt()};
  }

  TScriptedDialogs Dialogs;
  // These point into the global master lists and stay valid until the base destructor clears them.
  TVisitType* Cut = nullptr;
  TVisitType* Color = nullptr;
  TStaff* Hanako = nullptr;
  TStaff* Jiro = nullptr;
  TStaff* Saburo = nullptr;
};

}  // namespace vesmar::test
