/*
 * Creates the tables of the catalogue that a data folder lacks and writes their first rows. The
 * numbered groups hand their entries to RunGroup, which calls CreateWithSeed for each; that method
 * tests for the table, opens a transaction, creates the table, fills it and commits. The campaign
 * tables take a shorter path that opens no transaction here and lets errors out. Everything works
 * on the one shared session, and some first rows depend on the company and shop numbers given to
 * the constructor. The two hooks may stay empty, but have to be set before the groups run to take
 * effect.
 */
#include "database/DModuleNew.h"
#include "platform/rtl/TextLiterals.h"

#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"

#include <optional>

// The settings are copied here, so a company or shop number changed later does not reach the first
// rows.
TDModuleNew::TDModuleNew(const QString& dataFolder, TLogSink log, TSettings settings)
    : FSession(TDbSession::ForFolder(dataFolder)), FLog(std::move(log)), FSettings(settings) {}

// An empty sink is allowed: the texts are then dropped and the tables are created all the same.
void TDModuleNew::Log(const QString& text) const {
  if (FLog) FLog(text);
}

// Looks up the name written in a group entry. A name the catalogue does not know raises here,
// outside the error handling of CreateWithSeed, so it ends the group instead of being logged as a
// failed creation.
const TCatalogueTable& TDModuleNew::Table(const char* name) const {
  const TCatalogueTable* table = TTableCatalogue::FindTable(U(name));
  if (!table) throw EDatabaseError(U("テーブル定義がありません: ") + U(name), TDbErrorKind::UnknownTable);
  return *table;
}

// ---- one table ----------------------------------------------------------------------------

bool TDModuleNew::CreateTableIfMissing(const QString& tableName) {
  const TCatalogueTable* table = TTableCatalogue::FindTable(tableName);
  // An unknown name raises; false is kept for a table that exists or could not be created.
  if (!table) throw EDatabaseError(U("テーブル定義がありません: ") + tableName, TDbErrorKind::UnknownTable);
  // No first rows are written on this path, even for a table that a group would fill. Once made
  // here, the table exists, so a later group run finds it and adds no rows either.
  return CreateWithSeed(*table, TSeed::None);
}

// Returns true only after the commit; an existing table and a failed creation both give false. The
// two kinds of failure differ: an error while creating is logged and swallowed, an error while
// filling passes to the caller.
bool TDModuleNew::CreateWithSeed(const TCatalogueTable& table, TSeed seed) {
  const QString name = U(table.Name);
  if (FSession->TableExists(name)) {
    Log(U("◎") + name + U("は最新です"));
    return false;
  }
  // Reached only when the table is really missing, so checking a complete folder does not call for
  // the dialog.
  if (OnShowWait) OnShowWait();
  Log(U("○") + name + U("を追加します"));
  // A database held by another PC is a failed creation like any other: logged, and the
  // next start tries again.
  std::optional<TDbTransaction> transaction;
  // The transaction is begun inside the try so that a failure to begin is handled like a failed
  // creation. The optional itself is declared outside because the transaction must stay open for
  // the first rows further down.
  try {
    transaction.emplace(*FSession);
    CreateCatalogueTable(*FSession, table, TTableCatalogue::CreationShape(table));
  } catch (const Exception& e) {
    // Ends the transaction before the error is logged. When beginning it was what failed, the
    // optional is still empty and this does nothing.
    transaction.reset();  // rolls back
    Log(U("●") + e.Message());
    return false;
  } catch (const std::exception& e) {
    transaction.reset();
    Log(U("●") + QString::fromLocal8Bit(e.what()));
    return false;
  }
  Log(U("○") + name + U("を追加しました"));
  // First rows (and the relation conversion) belong to the same unit of work: an error
  // here rolls the new table back and reaches the caller.
  if (seed == TSeed::CustomerRelation) {
    // The hook runs while the transaction is still open; an exception from it skips the commit
    // below, just as a failed first row does.
    if (OnCustomerRelationCreated) OnCustomerRelationCreated();
  } else if (seed != TSeed::None) {
    InsertSeedRows(seed);
  }
  // An exception from the rows or the hook never gets here; the optional is then destroyed
  // uncommitted, which rolls the table back.
  transaction->Commit();
  return true;
}

// Translates a catalogue entry into field and index definitions and lets a table dataset create
// the table from them. The shape decides which fields and secondary indexes are included, while
// the primary index is the same for every shape.
void TDModuleNew::CreateCatalogueTable(TDbSession& session, const TCatalogueTable& table, TTableShape shape) {
  TFieldDefs fields;
  for (const TCatalogueField* field : TTableCatalogue::Fields(table, shape))
    fields.AddParadox(U(field->Name), TTableCatalogue::TypeLetters(*field));
  TIndexDefs indexes;
  // A table without a primary key has a null or empty Primary in the catalogue and gets no primary
  // index. The primary index itself is added without a name.
  if (table.Primary && *table.Primary) indexes.Add(QString(), U(table.Primary), ixPrimary | ixUnique);
  for (const TCatalogueIndex* index : TTableCatalogue::Indexes(table, shape)) {
    // The catalogue has its own option flags, so each is mapped to the dataset's flag. A new
    // catalogue flag has no effect until it is mapped here too.
    unsigned options = 0;
    if (index->Options & cixUnique) options |= ixUnique;
    if (index->Options & cixCaseInsensitive) options |= ixCaseInsensitive;
    indexes.Add(U(index->Name), U(index->Fields), options);
  }
  // Through a table dataset of the same folder, so the creation runs on the session (and in
  // the transaction) of this thread.
  TTable creator;
  // Only the folder is taken from the session; the dataset finds the session through it. With
  // another thread's session the creation would therefore not run in the caller's transaction.
  creator.SetDatabaseName(session.Folder());
  creator.SetTableName(U(table.Name));
  creator.FieldDefs() = fields;
  creator.IndexDefs() = indexes;
  creator.CreateTable();
}

bool TDModuleNew::CreateBaseTables() {
  bool changed = false;
  // Goes through the whole catalogue and picks the entries by origin, so a new base table needs
  // only its catalogue entry. One failed creation does not stop the others.
  for (const TCatalogueTable& table : TTableCatalogue::Tables())
    if (table.Origin == TTableOrigin::Base) changed |= CreateWithSeed(table, TSeed::None);
  return changed;
}

// Unlike CreateWithSeed, this opens no transaction and catches nothing; undoing a half-made table
// is left to a transaction of the caller. The catalogue's spelling of the name is used from here
// on, not the argument's.
bool TDModuleNew::CreateCampaignTable(const QString& tableName) {
  const TCatalogueTable* table = TTableCatalogue::FindTable(tableName);
  if (!table) throw EDatabaseError(U("テーブル定義がありません: ") + tableName, TDbErrorKind::UnknownTable);
  const QString name = U(table->Name);
  Log(U("○") + name + U("を確認しています"));
  if (FSession->TableExists(name)) {
    Log(U("◎") + name + U("は最新です"));
    return false;
  }
  if (OnShowWait) OnShowWait();
  Log(U("○") + name + U("を作成しています"));
  // The shape is fixed to AsCreated here, where CreateWithSeed asks the catalogue for the creation
  // shape.
  CreateCatalogueTable(*FSession, *table, TTableShape::AsCreated);
  Log(U("○") + name + U("を変更しました"));
  return true;
}

// ---- groups -------------------------------------------------------------------------------

bool TDModuleNew::RunGroup(std::initializer_list<TGroupEntry> entries) {
  // Handles the entries in the order they are listed. A failed creation comes back as false and
  // the next entry follows, but an exception from the first rows leaves the loop and the remaining
  // entries are not tried.
  bool changed = false;
  for (const TGroupEntry& entry : entries) {
    const bool created = CreateWithSeed(Table(entry.Table), entry.Seed);
    // An entry that does not count is still created and logged; it just does not make the group
    // report a change.
    if (created && entry.Counts) changed = true;
  }
  return changed;
}

// Reserved.db is checked twice: the second check always writes its up-to-date line.
bool TDModuleNew::CreateTableGroup1() {
  // Only Photo_S.db and Relation.db count here: a folder that lacks just Cost.db gets the table,
  // yet the group returns false.
  return RunGroup({
      {"Reserved.db", TSeed::None, false},
      {"Reserved.db", TSeed::None, false},
      {"Resev_Mn.db", TSeed::None, false},
      {"Resev_V.db", TSeed::None, false},
      {"Staff_Rs.db", TSeed::None, false},
      {"Coin_Cnt.db", TSeed::None, false},
      {"Cost.db", TSeed::None, false},
      {"CostKind.db", TSeed::CostKind, false},
      {"D_Items.db", TSeed::DItems, false},
      {"D_Staff_V.db", TSeed::None, false},
      {"Generation.db", TSeed::Generation, false},
      {"Photo_C.db", TSeed::None, false},
      {"Photo_S.db", TSeed::None, true},
      {"Relation.db", TSeed::Relation, true},
  });
}

bool TDModuleNew::CreateTableGroup2() {
  return RunGroup({
      {"D_Visit.db", TSeed::None, true},
      {"Log_Send.db", TSeed::None, true},
      {"Log_Recv.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup3() {
  // Con_Mail_Pub is listed without an extension. Each name has to be one the catalogue lookup
  // accepts, or the group ends there with an exception.
  return RunGroup({
      {"Shop_V.db", TSeed::None, true},
      {"Menu_TS.db", TSeed::None, true},
      {"Menu_IS.db", TSeed::None, true},
      {"Work_Gr.db", TSeed::None, true},
      {"Tg_Visit_Wq.db", TSeed::None, true},
      {"M_Shop_Wq.db", TSeed::None, true},
      {"D_Item_G.db", TSeed::None, true},
      {"Con_Mail_Pub", TSeed::None, true},
      {"Resev_Gr.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup4() {
  return RunGroup({
      {"Cate_Est.db", TSeed::CateEst, true},
      {"Est_Item.db", TSeed::None, true},
      {"Est_Tmp.db", TSeed::None, true},
      {"Est_Res.db", TSeed::None, true},
      {"Mail_Adr.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup5() {
  return RunGroup({
      {"Salary_Project.db", TSeed::None, true},
      {"Salary_Slip.db", TSeed::None, true},
      {"Salary_Template.db", TSeed::None, true},
      {"Salary_TemplateRow.db", TSeed::None, true},
      {"Salary_StaffDef.db", TSeed::None, true},
      {"Salary_Score.db", TSeed::None, true},
      {"Salary_Simulation.db", TSeed::None, true},
      {"Salary_Sim_Slip.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup6() {
  // The rows of TD_Cate.db and HeadPlace.db are not skipped on an error, so a failure there also
  // keeps the tables listed after them from being tried in this call.
  return RunGroup({
      {"Slip_Log.db", TSeed::None, true},
      {"TD_Cate.db", TSeed::TDCate, true},
      {"HeadPlace.db", TSeed::HeadPlace, true},
      {"TD_Style.db", TSeed::None, true},
      {"TD_Rod.db", TSeed::None, true},
      {"TD_Wait.db", TSeed::None, true},
      {"TD_Memo.db", TSeed::None, true},
      {"Slip_TD.db", TSeed::None, true},
      {"_Slip_TD.db", TSeed::None, true},
      {"Location.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup7() {
  return RunGroup({
      {"GVX_GroupSystemTarget.db", TSeed::None, true},
      {"Avg_National.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup8() {
  // Staff_Shop.db is filled from Staff.db, so that table must exist before this group runs.
  // Customer_Relation.db gets no rows from this module; its entry triggers the conversion hook.
  return RunGroup({
      {"Menu_Set.db", TSeed::None, true},
      {"Discount.db", TSeed::None, true},
      {"Shop_Ex.db", TSeed::None, true},
      {"Distribute_Def.db", TSeed::None, true},
      {"Slip_Ms.db", TSeed::None, true},
      {"_Slip_Ms.db", TSeed::None, true},
      {"Schedule_Staff.db", TSeed::None, true},
      {"Staff_Shop.db", TSeed::StaffShop, true},
      {"Target.db", TSeed::None, true},
      {"SummaryMailLog.db", TSeed::None, true},
      {"Customer_Relation.db", TSeed::CustomerRelation, true},
      {"Customer_Photo.db", TSeed::None, true},
      {"Customer_Rank.db", TSeed::CustomerRank, true},
      {"Generation_ABC.db", TSeed::GenerationABC, true},
      {"Regular_Tech.db", TSeed::RegularTech, true},
      {"Customer_Tech.db", TSeed::None, true},
      {"Customer_Next.db", TSeed::None, true},
      {"Customer_Backup.db", TSeed::None, true},
      {"Menu_Prepaid.db", TSeed::None, true},
      {"Prepaid.db", TSeed::None, true},
      {"Customer_DeadAddress.db", TSeed::None, true},
      {"AccessMethod.db", TSeed::None, true},
      {"Hobby.db", TSeed::None, true},
      {"Maker.DB", TSeed::None, true},
      {"CreditKind.db", TSeed::None, true},
      {"MemberType.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup9() { return RunGroup({{"OrderMailLog.db", TSeed::None, true}}); }

bool TDModuleNew::CreateTableGroup10() { return RunGroup({{"Monthly_Setting.db", TSeed::None, true}}); }

bool TDModuleNew::CreateTableGroup11() { return RunGroup({{"Customer_Prepaid.db", TSeed::None, true}}); }

bool TDModuleNew::CreateTableGroup12() {
  // Creating Staff_Manager.db alone leaves the result false; only Staff_Captain.db counts.
  return RunGroup({
      {"Staff_Manager.db", TSeed::None, false},
      {"Staff_Captain.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateTableGroup13() {
  // Only Staff_PW.db counts. The three tables filled with ranges here are created and logged
  // without being reported as a change.
  return RunGroup({
      {"Ranking_Shop.db", TSeed::None, false},
      {"Ranking_Staff.db", TSeed::None, false},
      {"Mail_Box.db", TSeed::None, false},
      {"Mail_Folder.db", TSeed::None, false},
      {"Cost_Office.db", TSeed::None, false},
      {"IncomeStatement.db", TSeed::None, false},
      {"SalesRange.db", TSeed::SalesRange, false},
      {"Cate_Sales.db", TSeed::CateSales, false},
      {"Cate_Count.db", TSeed::CateCount, false},
      {"Customer_Category.db", TSeed::None, false},
      {"Staff_PW.db", TSeed::None, true},
  });
}

bool TDModuleNew::CreateAllTableGroups() {
  // The results are joined with |= and not ||, because || would skip the remaining groups after
  // the first change. Base tables and campaign tables are not part of this run.
  bool changed = false;
  changed |= CreateTableGroup1();
  changed |= CreateTableGroup2();
  changed |= CreateTableGroup3();
  changed |= CreateTableGroup4();
  changed |= CreateTableGroup5();
  changed |= CreateTableGroup6();
  changed |= CreateTableGroup7();
  changed |= CreateTableGroup8();
  changed |= CreateTableGroup9();
  changed |= CreateTableGroup10();
  changed |= CreateTableGroup11();
  changed |= CreateTableGroup12();
  changed |= CreateTableGroup13();
  return changed;
}

// ---- first rows ---------------------------------------------------------------------------

void TDModuleNew::InsertRow(const QString& sql, const QVariantList& params, bool skipOnError) {
  // Without skipping, the error travels through InsertSeedRows and CreateWithSeed, so a single bad
  // row undoes the whole new table.
  if (!skipOnError) {
    FSession->ExecSql(sql, params);
    return;
  }
  // Only database errors are skipped; any other exception still reaches the caller and undoes the
  // table.
  try {
    FSession->ExecSql(sql, params);
  } catch (const EDatabaseError&) {
    // this code-list row is left out; the next one is tried
  }
}

// Expects a table created just before, in a transaction that is still open. The IDs are fixed and
// no existing rows are looked for, so running it on a filled table could collide with them.
void TDModuleNew::InsertSeedRows(TSeed seed) {
  const QVariant empty;  // a value the statement leaves blank
  switch (seed) {
    case TSeed::CostKind: {
      static const char* const captions[] = {"朝釣銭", "仕入れ", "水道光熱費", "消耗品", "通信費", "事務費",
                                             "接待費", "交通費", "車両費",     "修繕費", "雑費",   "その他"};
      // IDs follow the position in the list, from 1 for 朝釣銭 to 12 for その他. The number advances
      // even when a row is skipped: if row 3 fails, the next caption still gets 4. Reordering the
      // captions would give them other IDs.
      int id = 0;
      for (const char* caption : captions)
        InsertRow(U("INSERT INTO \"CostKind.db\" (CostKindID, Category, Caption, Status) "
                    "VALUES (:CostKindID, :Category, :Caption, 0)"),
                  {++id, empty, U(caption)}, true);
      Log(U("○CostKind.dbにデータを追加しました"));
      break;
    }
    case TSeed::DItems: {
      static const char* const captions[] = {"リーフ配布枚数", "リーフ新規回収数", "リーフ総回収数"};
      int id = 0;
      for (const char* caption : captions)
        InsertRow(U("INSERT INTO \"D_Items.db\" (ItemID, Category, Caption, Status, DataType) "
                    "VALUES (:ItemID, :Category, :Caption, 0, 0)"),
                  {++id, empty, U(caption)}, true);
      Log(U("○D_Items.dbにデータを追加しました"));
      break;
    }
    case TSeed::Generation: {
      struct TBand {
        const char* Caption;
        int StartAge, EndAge;
      };
      // Each band starts one year after the previous one ends, such as 10 after 9, so whole ages
      // have no gap or overlap. The last band runs to 999 to stay open upwards.
      static const TBand bands[] = {{"10歳以下", 0, 9},   {"10代", 10, 19}, {"20代", 20, 29},
                                    {"30代", 30, 39},     {"40代", 40, 49}, {"50代", 50, 59},
                                    {"60代以上", 60, 999}};
      int id = 0;
      for (const TBand& band : bands)
        InsertRow(
            U("INSERT INTO \"Generation.db\" (GenerationID, Category, Caption, Status, StartAge, EndAge) "
              "VALUES (:GenerationID, :Category, :Caption, 0, :StartAge, :EndAge)"),
            {++id, empty, U(band.Caption), band.StartAge, band.EndAge}, true);
      Log(U("○Generation.dbにデータを追加しました"));
      break;
    }
    case TSeed::Relation: {
      static const char* const captions[] = {"友人", "親", "兄弟", "配偶者", "親戚"};
      int id = 0;
      for (const char* caption : captions)
        InsertRow(U("INSERT INTO \"Relation.db\" (RelationID, Category, Caption, Status) "
                    "VALUES (:RelationID, :Category, :Caption, 0)"),
                  {++id, empty, U(caption)}, true);
      Log(U("○Relation.dbにデータを追加しました"));
      break;
    }
    case TSeed::CateEst: {
      static const char* const captions[] = {"規律", "積極性", "協調性", "責任感", "意欲",
                                             "姿勢", "元気",   "親切",   "会話",   "記憶"};
      int id = 0;
      for (const char* caption : captions)
        InsertRow(
            U("INSERT INTO \"Cate_Est.db\" (CategoryID, Caption, Status) VALUES (:CategoryID, :Caption, 0)"),
            {++id, U(caption)}, true);
      Log(U("○Cate_Est.dbにデータを追加しました"));
      break;
    }
    case TSeed::TDCate: {
      struct TCategory {
        int ID;
        const char* Caption;
        bool UseLiquid, UseWait, UseRod, UseMemo, UseCutStyle;
      };
      // The flags follow the order of the struct's fields: liquid, wait, rod, memo, cut style. All
      // three categories use the memo, only パーマ uses rods and only カット uses the cut style.
      static const TCategory categories[] = {{1, "カット", false, false, false, true, true},
                                             {2, "カラー", true, true, false, true, false},
                                             {3, "パーマ", true, true, true, true, false}};
      for (const TCategory& c : categories)
        InsertRow(U("INSERT INTO \"TD_Cate.db\" (CategoryID, Caption, UseLiquid, UseWait, UseRod, UseMemo, "
                    "UseCutStyle, DefCategoryOfLiquid) VALUES (:CategoryID, :Caption, :UseLiquid, :UseWait, "
                    ":UseRod, :UseMemo, :UseCutStyle, 0)"),
                  {c.ID, U(c.Caption), c.UseLiquid, c.UseWait, c.UseRod, c.UseMemo, c.UseCutStyle}, false);
      Log(U("○TD_Cate.dbにデータを追加しました"));
      break;
    }
    case TSeed::HeadPlace: {
      static const char* const captions[] = {"F", "T", "S", "B", "N", "他", "全体"};
      // These rows are stored under ShopID 0, not under the shop of the settings. The IDs run from
      // 1 for F to 7 for 全体.
      int id = 0;
      for (const char* caption : captions)
        InsertRow(U("INSERT INTO \"HeadPlace.db\" (ShopID, HeadPlaceID, Caption, Status) "
                    "VALUES (0, :HeadPlaceID, :Caption, 0)"),
                  {++id, U(caption)}, false);
      Log(U("○HeadPlace.dbにデータを追加しました"));
      break;
    }
    case TSeed::StaffShop:
      // One statement copies a staff and shop pair for each row of Staff.db. With no staff it
      // inserts nothing and still succeeds, and the log line below is written all the same.
      InsertRow(U("INSERT INTO \"Staff_Shop.db\" (StaffID, ShopID) SELECT StaffID, ShopID FROM \"Staff.db\""),
                {}, false);
      Log(U("○Staff_Shop.dbにデータを追加しました"));
      break;
    case TSeed::CustomerRank: {
      // The IDs give the order, S as 1 down to D as 5; SortIndex is -1 in every row and does not
      // tell them apart.
      static const char* const captions[] = {"S", "A", "B", "C", "D"};
      int id = 0;
      for (const char* caption : captions)
        InsertRow(U("INSERT INTO \"Customer_Rank.db\" (CustomerRankID, Category, SortIndex, Status, Caption) "
                    "VALUES (:CustomerRankID, 0, -1, 0, :Caption)"),
                  {++id, U(caption)}, false);
      Log(U("○Customer_Rank.dbにデータを追加しました"));
      break;
    }
    case TSeed::GenerationABC:
      // The caption is counted up from the letter A: id 1 gives A and id 9 gives I.
      for (int id = 1; id <= 9; ++id)
        InsertRow(U("INSERT INTO \"Generation_ABC.db\" (GenerationID, SortIndex, Category, Caption, Status) "
                    "VALUES (:GenerationID, -1, 0, :Caption, 0)"),
                  {id, QString(QChar(u'A' + id - 1))}, false);
      Log(U("○Generation_ABC.dbに初期データを追加しました"));
      break;
    case TSeed::RegularTech: {
      // Company 76 names its regular techniques with its own half-width codes.
      static const char* const company76[] = {"P:ﾊﾟｰﾏ",    "H:ﾍｱｶﾗｰ", "ｽﾄP:ｽﾄﾚｰﾄﾊﾟｰﾏ",
                                              "T:ﾄﾘｰﾄﾒﾝﾄ", "E:ｴｽﾃ",   "ｸｰﾌﾟ:ｸｰﾌﾟ･3･D"};
      static const char* const others[] = {"カット",     "パーマ",         "カラー",
                                           "ストレート", "トリートメント", "その他"};
      // Both lists must keep exactly six entries, because the loop below reads positions 0 to 5 of
      // whichever is chosen. The IDs are the same 1 to 6 in either case; only the captions differ.
      const char* const* captions = FSettings.CompanyID == 76 ? company76 : others;
      for (int id = 1; id <= 6; ++id)
        InsertRow(U("INSERT INTO \"Regular_Tech.db\" (TechID, SortIndex, Category, Caption, Status) "
                    "VALUES (:TechID, -1, 0, :Caption, 0)"),
                  {id, U(captions[id - 1])}, false);
      Log(U("○Regular_Tech.dbに初期データを追加しました"));
      break;
    }
    case TSeed::SalesRange:
      // Makes steps of 1000 yen. Row 1 is ～2000円 with 0 to 2000, row 2 is ～3000円 with 2000 to
      // 3000, row 14 ends at 15000 and row 15 takes everything from there. Neighbouring rows share
      // their limit, so 2000 is both the maximum of row 1 and the minimum of row 2.
      for (int i = 1; i <= 15; ++i) {
        const bool last = i == 15;
        const QString caption = last ? U("15000円～") : U("～") + QString::number(i + 1) + U("000円");
        const double minSales = last ? 15000.0 : (i == 1 ? 0.0 : i * 1000.0);
        // The open upper limit does not fit a 32-bit integer, hence the doubles.
        const double maxSales = last ? 9999999999.0 : (i + 1) * 1000.0;
        InsertRow(
            U("INSERT INTO \"SalesRange.db\" (SalesRangeID, Caption, Category, SortIndex, Status, MinSales, "
              "MaxSales) VALUES (:SalesRangeID, :Caption, :Category, :SortIndex, 0, :MinSales, :MaxSales)"),
            {i, caption, empty, i - 1, minSales, maxSales}, false);
      }
      Log(U("○SalesRange.dbに初期データを追加しました"));
      break;
    case TSeed::CateSales:
      // Runs from the highest sales down, in whole numbers without overlap. Row 1 is 100000 to
      // 99999999, row 2 is 90000 to 99999 and row 9 is 20000 to 29999. Row 10 would start at 10000
      // by the formula, but is set to 0 and so covers 0 to 19999.
      for (int i = 1; i <= 10; ++i) {
        const int minValue = i == 10 ? 0 : (11 - i) * 10000;
        const int maxValue = i == 1 ? 99999999 : (11 - i) * 10000 + 9999;
        InsertRow(U("INSERT INTO \"Cate_Sales.db\" (ShopID, CategoryID, Caption, Status, MinValue, MaxValue) "
                    "VALUES (:ShopID, :CategoryID, :Caption, 0, :MinValue, :MaxValue)"),
                  {FSettings.ShopID, i, QString::number(i), minValue, maxValue}, false);
      }
      Log(U("○Cate_Sales.dbに初期データを追加しました"));
      break;
    case TSeed::CateCount:
      // Runs from the highest count down, two counts to a row: S is 10 to 9999, A is 8 to 9, B is
      // 6 to 7, and E ends the list with 0 to 1. The letters are picked by position, so the string
      // must have as many as the loop has rows.
      for (int i = 1; i <= 6; ++i) {
        const int minValue = i == 6 ? 0 : 10 - 2 * (i - 1);
        const int maxValue = i == 1 ? 9999 : 11 - 2 * (i - 1);
        InsertRow(U("INSERT INTO \"Cate_Count.db\" (ShopID, CategoryID, Caption, Status, MinValue, MaxValue) "
                    "VALUES (:ShopID, :CategoryID, :Caption, 0, :MinValue, :MaxValue)"),
                  {FSettings.ShopID, i, QString(QLatin1Char("SABCDE"[i - 1])), minValue, maxValue}, false);
      }
      Log(U("○Cate_Count.dbに初期データを追加しました"));
      break;
    // CreateWithSeed passes neither of these here; they are listed so that the switch names every
    // seed.
    case TSeed::None:
    case TSeed::CustomerRelation:
      break;
  }
}
