#pragma once
// The table-definition module: creates the tables of the catalogue that a data folder
// lacks, with their first rows, and writes what it does into the maintenance log.
//
// The start-up maintenance makes one instance on its own session, hands it its log writer
// (each text goes to the maintenance log, which puts the time in front) and its wait-dialog
// call, and runs CreateBaseTables first, then the thirteen groups at their places in the
// sequence. A table is created only when it is missing; first rows go only into a table
// created in the same call. A failed creation is logged with "●" and the error's message
// and the group goes on; the next start tries again.
//
// A table and its first rows are made in one transaction: when a first row cannot be
// written (other than the rows of the five code lists whose failed rows are skipped), the
// table is rolled back with it and the error goes to the caller, so the next start creates
// and fills the table again instead of leaving it without its rows for good.

#include "database/TableCatalogue.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>

class TDbSession;

class TDModuleNew {
 public:
  using TLogSink = std::function<void(const QString& text)>;

  // The values of the settings ([General] CompanyID and ShopID) the first rows depend on.
  struct TSettings {
    int CompanyID = 0;
    int ShopID = 0;
  };

  // Works on this thread's session of the data folder, the one the maintenance and every
  // data module of the thread share.
  TDModuleNew(const QString& dataFolder, TLogSink log, TSettings settings);

  // Shows the maintenance's wait dialog; called before anything is created.
  std::function<void()> OnShowWait;
  // Runs right after Customer_Relation.db was created in a group, inside the same call (the
  // conversion of the introductions into relations belongs to the upgrade).
  std::function<void()> OnCustomerRelationCreated;

  // Creates a catalogued table when it is missing, in the shape the start-up makes it.
  // Returns true when it was created; false when it existed or its creation failed.
  bool CreateTableIfMissing(const QString& tableName);
  // Every base table the folder lacks, in its current shape; true when any was created.
  bool CreateBaseTables();
  // The groups of the start-up sequence, in this order; each reports whether it changed
  // something by its own rule.
  bool CreateTableGroup1();
  bool CreateTableGroup2();
  bool CreateTableGroup3();
  bool CreateTableGroup4();
  bool CreateTableGroup5();
  bool CreateTableGroup6();
  bool CreateTableGroup7();
  bool CreateTableGroup8();
  bool CreateTableGroup9();
  bool CreateTableGroup10();
  bool CreateTableGroup11();
  bool CreateTableGroup12();
  bool CreateTableGroup13();
  // Runs every group in order; true when any group reported a change (tests, tools).
  bool CreateAllTableGroups();

  // The campaign tables DM_List.db and DM_Mail.db, made by the maintenance's own steps
  // with their own log texts ("を確認しています", "を作成しています", "を変更しました" or
  // "は最新です"); true when the table was created. Errors go to the caller.
  bool CreateCampaignTable(const QString& tableName);

  // Makes a catalogued table in the given shape (fields, primary and secondary indexes);
  // raises EDatabaseError when the engine refuses. Logs nothing. The session must be this
  // thread's session of its folder.
  static void CreateCatalogueTable(TDbSession& session, const TCatalogueTable& table, TTableShape shape);

  TDbSession& Session() const { return *FSession; }

 private:
  enum class TSeed {
    None,
    CostKind,
    DItems,
    Generation,
    Relation,
    CateEst,
    TDCate,
    HeadPlace,
    StaffShop,
    CustomerRank,
    GenerationABC,
    RegularTech,
    SalesRange,
    CateSales,
    CateCount,
    CustomerRelation,  // no rows: the introduction conversion hook
  };
  struct TGroupEntry {
    const char* Table;
    TSeed Seed;
    bool Counts;  // a creation of this table is the group's change
  };
  bool RunGroup(std::initializer_list<TGroupEntry> entries);
  bool CreateWithSeed(const TCatalogueTable& table, TSeed seed);
  void InsertSeedRows(TSeed seed);
  // One INSERT of a first row; rows of the five code lists are skipped on an error.
  void InsertRow(const QString& sql, const QVariantList& params, bool skipOnError);
  void Log(const QString& text) const;
  const TCatalogueTable& Table(const char* name) const;

  std::shared_ptr<TDbSession> FSession;
  TLogSink FLog;
  TSettings FSettings;
};
