// Settling an in-shop slip in one transaction on a real data folder.
#include "SettleMasters.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "platform/db/DbError.h"
#include "slips/settle/SlipSettlement.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QFile>

namespace vesmar::test {
namespace {

// Settles a checked-in slip and checks that the settled slip, the removal of its in-shop rows and
// the point ledger row are stored together or not at all. CheckedIn stores the slip in the in-shop
// tables and prepares its card record; each test then calls SettleInShopSlip with both. The
// outcome is read from the tables, from the slip and card objects, which must agree with what was
// stored, and from the scripted dialogs.
class SlipSettlementFixture : public ::testing::Test {
 protected:
  SlipSettlementFixture() : Masters(Folder) {}
  QVariant Value(const QString& sql) const { return Folder.Value(sql); }
  // A slip from NewSlip counts 3 here: its header, one technique line and one ticked visit type.
  int InShopRows() const {
    return Value(F("SELECT (SELECT COUNT(*) FROM _Slip) + (SELECT COUNT(*) FROM _Slip_T) + "
                   "(SELECT COUNT(*) FROM _Slip_V)"))
        .toInt();
  }
  // An in-shop slip stored as at check-in, with its card record of 20 added points.
  std::unique_ptr<TVesmarSlip> CheckedIn(std::unique_ptr<TVesmarCardData>& card) {
    auto slip = Masters.NewSlip(Folder, Date());
    slip->SetStatus(1);
    // The in-shop number comes from this save, and settling starts from it. EXPECT is used because
    // a GoogleTest ASSERT cannot stand in a function that returns a value.
    EXPECT_GT(GetDModuleSlip()->SaveSlip(slip.get(), true), 0);
    card = TVesmarCardData::New();
    // The card holds a bare pointer to the slip. Returning the unique_ptr moves the ownership but
    // not the slip, so the pointer stays good as long as the caller keeps the slip.
    card->SetSlip(slip.get());
    card->CurrentPoint = 100;
    card->AddPoint = 20;
    // Must come after both point values are set: 100 + 20 gives the 120 that the ledger check
    // expects.
    card->CalcTotalPoint();
    return slip;
  }

  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
};

TEST_F(SlipSettlementFixture, SettledSlipInShopRowsAndLedgerRowCommitTogether) {
  std::unique_ptr<TVesmarCardData> card;
  auto slip = CheckedIn(card);
  // Read before settling, which gives the slip object its settled number instead.
  const int inShopID = slip->ID();
  const int inShopSerial = SharedLockFile->GetInShopSerial();
  const TSettleResult r = SettleInShopSlip(slip.get(), card.get());
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  // The Slip table was empty, so the first settled number is 1.
  EXPECT_EQ(r.SettledID, 1);
  EXPECT_EQ(slip->ID(), 1);
  EXPECT_EQ(slip->Status(), 3);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip WHERE SlipID = 1")).toInt(), 1);
  EXPECT_EQ(InShopRows(), 0);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM _Slip WHERE SlipID = %1").arg(inShopID)).toInt(), 0);
  // The ledger row points at the settled number.
  EXPECT_EQ(Value(F("SELECT NippouID || '/' || StaffID || '/' || TotalPoint || '/' || \"No\" FROM Cust_Pt"))
                .toString(),
            F("1/1/120/1"));
  EXPECT_TRUE(card->Saved);
  EXPECT_EQ(card->HistoryNo, 1);
  // The in-shop list has lost a slip, so its counter rises, by exactly one.
  EXPECT_EQ(SharedLockFile->GetInShopSerial(), inShopSerial + 1);
  EXPECT_TRUE(Dialogs.Log().isEmpty());

  // Deleting the settled slip removes its ledger rows with it.
  ASSERT_TRUE(GetDModuleSlip()->DeleteSlip(slip.get(), false, false));
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(), 0);
}

// Each row makes one write of the settlement fail, expects everything as before, then mends it and
// settles the same slip and card again. The second try works only if the failure left both objects
// unchanged.
TEST_F(SlipSettlementFixture, AFailureHalfWayKeepsTheInShopSlipAndNoLedgerRow) {
  struct Row {
    const char* Name;
    std::function<void()> Break;
    // Has to undo Break completely, since the retry and the next row use the same data folder.
    std::function<void()> Mend;
  };
  TDModuleSlip* dm = GetDModuleSlip();
  const Row rows[] = {
      {"a slip row cannot be written",
       [dm] { dm->OnSaveRowsWritten = [](TVesmarSlip*, bool) { throw EDatabaseError(F("row refused")); }; },
       [dm] { dm->OnSaveRowsWritten = nullptr; }},
      {"the ledger row cannot be written",
       [this] {
         // RAISE(ABORT) makes SQLite refuse the insert itself, so the failure comes from the real
         // ledger write.
         Folder.Session().ExecNative(
             F("CREATE TRIGGER Cust_Pt_Refuse BEFORE INSERT ON Cust_Pt BEGIN "
               "SELECT RAISE(ABORT, 'ledger refused'); END"));
       },
       [this] { Folder.Session().ExecNative(F("DROP TRIGGER Cust_Pt_Refuse")); }},
  };
  for (const Row& row : rows) {
    std::unique_ptr<TVesmarCardData> card;
    auto slip = CheckedIn(card);
    const int inShopID = slip->ID();
    const int before = InShopRows();
    const int doneSerial = SharedLockFile->GetDoneSerial();
    row.Break();
    // Queued before the call because the failure brings up a message that needs an answer.
    // Pending() at 0 below proves that it was shown.
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    const TSettleResult r = SettleInShopSlip(slip.get(), card.get());
    row.Mend();
    EXPECT_FALSE(r.Ok()) << row.Name;
    EXPECT_FALSE(r.Error.isEmpty()) << row.Name;
    EXPECT_EQ(Dialogs.Pending(), 0) << row.Name << ": the staff are told";
    // The object must go back to its in-shop number, or the retry would look for in-shop rows
    // under a wrong one.
    EXPECT_EQ(slip->ID(), inShopID) << row.Name;
    EXPECT_EQ(InShopRows(), before) << row.Name;
    EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 0) << row.Name;
    EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(), 0) << row.Name;
    EXPECT_FALSE(card->Saved) << row.Name;
    EXPECT_EQ(card->HistoryNo, 0) << row.Name;
    // Nothing was stored, so the counter of settled slips must not move.
    EXPECT_EQ(SharedLockFile->GetDoneSerial(), doneSerial) << row.Name;
    // Mended, the same slip settles.
    const TSettleResult again = SettleInShopSlip(slip.get(), card.get());
    EXPECT_TRUE(again.Ok()) << row.Name << ": " << again.Error.toStdString();
    // The three rows of this slip are gone, which here means 3 - 3 = 0.
    EXPECT_EQ(InShopRows(), before - 3) << row.Name;
    // Clears the settled slip and its ledger row, because the next row expects both tables to be
    // empty.
    ASSERT_TRUE(dm->DeleteSlip(slip.get(), false, false));
  }
}

TEST_F(SlipSettlementFixture, ARefusedSaveLockStoresNothing) {
  Environment->SaveLockFileName = Folder.File(F("missing/save.lck"));  // the lock folder is not reachable
  // Leaves no repeated tries, so the refusal comes without a long wait.
  Environment->MaxTryCount = 0;
  std::unique_ptr<TVesmarCardData> card;
  auto slip = CheckedIn(card);
  // Switched on only after CheckedIn, whose own save has to succeed although the lock file cannot
  // be reached.
  Environment->DataShared = true;
  const int inShopID = slip->ID();
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  const TSettleResult r = SettleInShopSlip(slip.get(), card.get());
  EXPECT_FALSE(r.Ok());
  EXPECT_TRUE(Dialogs.Last().Text.contains(U("書き込み中"))) << Dialogs.Last().Text.toStdString();
  EXPECT_EQ(slip->ID(), inShopID);
  // The in-shop slip is still there to be settled later.
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM _Slip")).toInt(), 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(), 0);
  // Environment is global, so sharing is switched off again before the fixture is taken down.
  Environment->DataShared = false;
}

}  // namespace
}  // namespace vesmar::test
