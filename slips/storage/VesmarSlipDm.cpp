/*
 * Sets up the slip data module: its tables, its queries, and the load log and check list of a run.
 * Each slip part has two tables of the same kind, one for settled and one for in-shop slips,
 * reached through SlipTable by part and flag or through the named members, which point at the same
 * objects. The constructor makes the components, DataModuleCreate the two lists, and
 * DataModuleDestroy writes the lists to the log folder and drops them.
 */
#include "slips/storage/VesmarSlipDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Indexed by the number of the part, like the component names below. Both tables and the fixed
// indexes in the constructor must keep the same order.
const char* const SlipDmPartNames[SlipTablePartCount] = {"Slip",   "Slip_R",  "Slip_V", "Slip_T",  "Slip_I",
                                                         "Slip_C", "Slip_Ap", "Slip_W", "Slip_TD", "Slip_MS"};

// Component names of the settled and the in-shop table of each part.
const char* const SlipDmComponentNames[SlipTablePartCount][2] = {
    {"TableSlip", "Table_Slip"},       {"TableSlip_R", "Table_Slip_R"},   {"TableSlip_V", "Table_Slip_V"},
    {"TableSlip_T", "Table_Slip_T"},   {"TableSlip_I", "Table_Slip_I"},   {"TableSlip_C", "Table_Slip_C"},
    {"TableSlip_AP", "Table_Slip_Ap"}, {"TableSlip_W", "Table_Slip_W"},   {"TableSlip_TD", "Table_Slip_TD"},
    {"TableSlip_MS", "Table_Slip_MS"},
};

}  // namespace

TDModuleSlip::TDModuleSlip() {
  for (int i = 0; i < SlipTablePartCount; ++i) {
    for (int set = 0; set < 2; ++set) {
      const auto part = static_cast<TSlipTablePart>(i);
      TTable& table = AddComponent<TTable>(QString::fromLatin1(SlipDmComponentNames[i][set]));
      // Set 0 is the settled table and set 1 the in-shop one: for the third part these are
      // Slip_V.db and _Slip_V.db.
      table.SetTableName(SlipTableName(part, set == 1));
      FSlipTables[static_cast<size_t>(i)][static_cast<size_t>(set)] = &table;
    }
  }
  // First index the part, second the set, so [2][1] is the in-shop table of Slip_V. A part
  // inserted in the middle shifts all the numbers after it.
  TableSlip = FSlipTables[0][0];
  Table_Slip = FSlipTables[0][1];
  TableSlip_R = FSlipTables[1][0];
  Table_Slip_R = FSlipTables[1][1];
  TableSlip_V = FSlipTables[2][0];
  Table_Slip_V = FSlipTables[2][1];
  TableSlip_T = FSlipTables[3][0];
  Table_Slip_T = FSlipTables[3][1];
  TableSlip_I = FSlipTables[4][0];
  Table_Slip_I = FSlipTables[4][1];
  TableSlip_C = FSlipTables[5][0];
  Table_Slip_C = FSlipTables[5][1];
  TableSlip_AP = FSlipTables[6][0];
  Table_Slip_Ap = FSlipTables[6][1];
  TableSlip_W = FSlipTables[7][0];
  Table_Slip_W = FSlipTables[7][1];
  TableSlip_TD = FSlipTables[8][0];
  Table_Slip_TD = FSlipTables[8][1];
  TableSlip_MS = FSlipTables[9][0];
  Table_Slip_MS = FSlipTables[9][1];

  // These tables have no in-shop counterpart and so stay outside the array.
  TableSlip_Log = &AddComponent<TTable>(QStringLiteral("TableSlip_Log"));
  TableSlip_Log->SetTableName(QStringLiteral("Slip_Log.db"));
  TableCustomer = &AddComponent<TTable>(QStringLiteral("TableCustomer"));
  TableCustomer->SetTableName(QStringLiteral("Customer.db"));
  TableCustomerPrepaid = &AddComponent<TTable>(QStringLiteral("TableCustomerPrepaid"));
  TableCustomerPrepaid->SetTableName(QStringLiteral("Customer_Prepaid.db"));

  // QueryTool, QueryGetSlipList and QueryUpdatePrepaid get no SQL here; it has to be set before
  // they are run.
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  QueryGetSlipList = &AddComponent<TQuery>(QStringLiteral("QueryGetSlipList"));
  QueryUpdatePrepaid = &AddComponent<TQuery>(QStringLiteral("QueryUpdatePrepaid"));
  QueryGetSlipLogNo = &AddComponent<TQuery>(QStringLiteral("QueryGetSlipLogNo"));
  // MAX over no rows gives NULL, so a slip without log rows has no MaxNo value.
  QueryGetSlipLogNo->SetSQLText(
      QStringLiteral("SELECT MAX(\"No\") AS MaxNo FROM \"Slip_Log.db\" WHERE ShopID = :SHOPID AND SlipID = :SLIPID"));
  QueryGetItemHistory = &AddComponent<TQuery>(QStringLiteral("QueryGetItemHistory"));
  // The outer join keeps slips that have no Slip_R row; their IsClaim is then NULL.
  QueryGetItemHistory->SetSQLText(
      QStringLiteral("SELECT S.*, R.IsClaim FROM \"Slip.db\" S LEFT OUTER JOIN \"Slip_R.db\" R "
                     "ON (S.ShopID = R.ShopID AND S.SlipID = R.SlipID) "
                     "WHERE S.CustomerShopID = :SHOPID AND S.CustomerID = :CUSTOMERID"));
}

TDModuleSlip::~TDModuleSlip() {
  // Does nothing if the module was already shut down, since the lists are gone by then. The save
  // lock is released in either case.
  DataModuleDestroy();
  ReleaseSaveLock();
}

void TDModuleSlip::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  FLoadLog = std::make_unique<TStringList>();
  FCheckList = std::make_unique<TVesmarSlipCheckList>();
  // The handler captures this. The list belongs to the module and is dropped with it, so it cannot
  // call into a module that is gone.
  FCheckList->OnCheck = [this](TObject* sender, uint8_t status, const QString& source, const QString& dest,
                               TVesmarSlip* slip, bool inShop) {
    SlipCheckListCheck(sender, status, source, dest, slip, inShop);
  };
}

void TDModuleSlip::DataModuleDestroy() {
  if (!FCheckList && !FLoadLog) return;
  try {
    const QString folder = Environment ? Environment->LogDir : QString();
    // Without an environment, a log folder name or a folder that can be made, the lists are
    // dropped unwritten.
    if (!folder.isEmpty() && ForceDirectories(folder)) {
      const QString dir = IncludeTrailingPathDelimiter(folder);
      // Both name customers and amounts: the log folder's group only, never others.
      if (FCheckList) FCheckList->SaveToFile(dir + QStringLiteral("Slip_CheckList.txt"));
      if (FLoadLog) FLoadLog->SaveToFile(dir + QStringLiteral("Slip_LoadLog.txt"), TSharedFileKind::CustomerData);
    }
  } catch (const std::exception&) {
    // The run ends all the same; the files only show the last run.
  }
  // Outside the try, so the lists go even when saving them failed, and a second call ends at the
  // first test.
  FCheckList.reset();
  FLoadLog.reset();
}

QString TDModuleSlip::SlipTableName(TSlipTablePart part, bool inShop) {
  const QString name = QString::fromLatin1(SlipDmPartNames[static_cast<int>(part)]) + QStringLiteral(".db");
  // The underscore in front marks the in-shop table.
  return inShop ? u'_' + name : name;
}

TTable& TDModuleSlip::SlipTable(TSlipTablePart part, bool inShop) const {
  // The part is not range-checked, so it must be a real part below SlipTablePartCount.
  return *FSlipTables[static_cast<size_t>(part)][inShop ? 1 : 0];
}

TDModuleSlip* GetDModuleSlip() { return GetDataModuleInstance<TDModuleSlip>(); }
