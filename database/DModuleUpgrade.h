#pragma once
// The upgrade of an existing data folder at start-up: the fields older tables lack, the
// one-off fills of those fields, the checks that run at every start, the packing of the
// in-shop tables and the switch of the shop menus to the 8% tax lists.
//
// The start-up maintenance calls these entry points at their places in its sequence. Each
// step probes the folder first and does only what is missing, so a second start changes
// nothing. Each step runs in one transaction: a step that fails is logged with "●" and
// its tables are left as they were; the error goes to the caller (which ends the sequence),
// and the next start tries the step again, fills included.
//
// The fields and their order come from the table catalogue's step marks: a step adds, to
// every table that has fields marked with it (and to that table's in-shop copy), those of
// them the table lacks, in catalogue order.

#include "platform/rtl/DateUtils.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDbSession;
struct TCatalogueTable;

class TDModuleUpgrade {
 public:
  using TLogSink = std::function<void(const QString& text)>;

  // Settings the steps read; the two maintenance flags are changed by the checks and saved
  // by the caller at the end of the sequence.
  struct TSettings {
    int ShopID = 0;                      // [General] ShopID
    int RoundType = 0;                   // [General] RoundType
    bool TechUseAllMenu = false;         // [TechMenu] UseAllMenu
    bool ItemUseAllMenu = false;         // [ItemMenu] UseAllMenu
    bool CustomerKeySetted = false;      // [Maintenance] Customer_CustomerKey_Setted
    QString NextMemoIntroChecked = "0";  // [Maintenance] NextMemoIntroChecked
    bool CustomerVisitDatesSet = false;  // [Maintenance] Customer_VisitDates_Setted
  };

  TDModuleUpgrade(const QString& dataFolder, TLogSink log, TSettings settings);

  const TSettings& Settings() const { return FSettings; }
  // The national holiday calendar for the day type of the shop days (none: no holidays).
  std::function<bool(TDateTime)> IsNationalHoliday;
  // Called before the first change of a step (the maintenance's wait dialog).
  std::function<void()> OnShowWait;
  // The fills that walk their rows one by one report their progress after each row
  // (row count, rows done) and call OnProgressEnd when the walk is over.
  std::function<void(int maximum, int position)> OnProgress;
  std::function<void()> OnProgressEnd;

  // Steps that add fields, in sequence order (those the catalogue marks).
  static std::vector<int> UpgradeSteps();
  // One upgrade step: its field additions and, for what it added, its fills. True when the
  // step reports a change: a field was added, except that steps 11 (both visit tables),
  // 42 (the tax fields), 44 (the ABC fields), 50, 51 and 76 (the in-shop table) count only
  // their own part. Raises after logging and rolling back when it fails.
  bool RunUpgradeStep(int step);
  // Every upgrade step in order (tests, tools); true when any added a field.
  bool RunAllUpgradeSteps();

  // The introduction relations, run once right after Customer_Relation.db was created.
  void ConvertIntroducedRelations();
  // Prepaid item types, refreshed at every start.
  void RefreshPrepaidItemTypes();

  // The checks of every start.
  bool CheckShopCustomer();      // the walk-in customer; true when it was added
  void CheckNewMenus();          // new master menus into the shop's menu lists
  void CheckCustomerKeys();      // customer keys of customers and slips
  void CheckIntroMemos();        // duplicate introduction memos hidden
  // Once (until CustomerVisitDatesSet): the customers' last visit (LastDate, LastShopID)
  // and register date that a folder lacks, from their settled slips; gives the customers
  // whose last visit was set.
  int CheckCustomerVisitDates();
  bool CheckCustomerKeyIndex();  // the CustomerKey index; true when one was added
  // DM_List.db keyed (ShopID, ActionID, CustomerShopID, CustomerID), so recipients of two
  // shops with one number are both kept, with the index ByCustomer (CustomerShopID,
  // CustomerID) for the campaigns of a customer. The older table, keyed without the
  // customer's shop, is rebuilt in one transaction once its CustomerShopID is there (step
  // 59), a missing customer shop taken from the campaign's; true when it was rebuilt.
  bool WidenCampaignListKey();
  // The catalogue's secondary indexes that a table made before they were added lacks;
  // true when one was added.
  bool CheckCatalogueIndexes();
  void PackInShopTables();       // the ten in-shop tables
  void SwitchTo8PercentMenus();  // from 2014-04-01 the 8% menu lists

  // Runs every check of a start in order (tests, tools).
  void RunStartChecks();

  static QString CustomerKey(int shopID, int customerID);
  static int MapOldRelationCode(int code);
  // Where the menu snapshots are kept between starts.
  static const char* const TechSnapshotName;
  static const char* const ItemSnapshotName;

 private:
  void Log(const QString& text) const;
  void ShowWait() const;
  bool HasField(const QString& table, const QString& field);
  bool WasAdded(const QString& table, const QString& field) const;
  bool TableChanged(const QString& table) const;
  bool ReportsChange(int step) const;
  static std::vector<const TCatalogueTable*> StepTables(int step);
  void Progress(int maximum, int position) const;
  void EndProgress() const;
  QString T(const QString& table);  // quoted identifier of an existing table
  int Exec(const QString& sql, const QVariantList& params = {});
  bool AnyRow(const QString& table, const QString& condition);
  void RunFills(int step);
  void FillCustomerDates();
  void FillIntroducedStaff();
  void FillSlipFields(const QString& table);
  void FillAttendance(bool firstAddition);
  void FillShopDayMinutes();
  void FillShopDayTypes();
  void CopyNewMenus(bool tech);

  std::shared_ptr<TDbSession> FSession;
  QString FFolder;
  TLogSink FLog;
  TSettings FSettings;
  QSet<QString> FAdded;          // "TABLE.FIELD" added by the step running now (upper case)
  QSet<QString> FChangedTables;  // "TABLE" changed by the step running now (upper case)
};
