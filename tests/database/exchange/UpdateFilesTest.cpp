// The update data of a period, from a Vesmar_R.ini fixture: what is selected, the delete
// statement for the receiving side, the file list, and the whole-table counter.

#include "ExchangeFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "database/exchange/DModuleCommunicate.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <gtest/gtest.h>

using vesmar::test::ExchangeFolder;
using vesmar::test::ReadBytes;

namespace {

// Runs the making of exchange data against small settings files and checks what lands in the
// output folder. A maker turns each [UpdateFiles] entry into a select and a delete statement;
// MakeUpdateData applies them for a period and writes table files, .sql files and lists, which the
// tests read back with the two helpers below. MakeMasterFileList does the same job for the
// [Master] tables. Whole-table counters change in the settings file only when a run is followed by
// CommitAllSendCounts, so the order of run and commit matters. An ExchangeFolder is set up before
// the data module is used, since its settings decide what the module reads.
const QString UpdateFilesIni = QStringLiteral(
    "[UpdateFiles]\n"
    "Slip.db=Date,LastUpdate\n"
    "Customer.db=LastUpdate\n"
    "Cust_pt.db=LastUpdate\n"
    "NoSuchTable.db=Date\n"
    "Customer_Photo.db=Date\"; DROP TABLE \"Slip\n"
    "[DisableDeleteSQLFiles]\n"
    "Customer.db=1\n"
    "[AllSendFiles]\n"
    "Customer.db=2\n");

// Rows of a table file written into the work folder.
int UpdateFilesRowCount(const QString& file, const QString& where = QStringLiteral("1")) {
  auto s = TDbSession::OpenFile(file, false);
  // The table name is taken from the file itself, so callers need only the path. The default
  // condition 1 is true for every row and counts the whole table.
  return s->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                            .arg(TDbSession::QuoteIdent(s->TableNames().value(0)), where))
      .toInt();
}

// Skipping empty parts drops the piece after the last line break, so a file holding "a\r\n" gives
// one entry; blank lines go unnoticed too.
QStringList UpdateFilesLines(const QString& file) {
  return FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

TEST(ExchangeUpdateFiles, SelectionAndDeleteStatementFollowTheSettingsFile) {
  // InputByShop=0 keeps Target.db out of the list, so the indexes used below follow the settings
  // text: 0 is Slip.db, 2 is Cust_pt.db and 4 is Customer_Photo.db.
  ExchangeFolder f(QStringLiteral("[Target]\nInputByShop=0\n"), UpdateFilesIni);
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, EncodeDate(2023, 12, 1));            // its day
  f.AddSlip(2, EncodeDate(2023, 11, 1), day + 0.75);     // changed that day (at 18:00)
  f.AddSlip(3, EncodeDate(2024, 1, 4), EncodeDate(2024, 1, 6));  // neither
  f.AddSlip(4, day, day, 2);                             // another shop
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  TVesmarUpdateFileMaker& maker = dm->UpdateFileMaker();
  maker.StartDate = maker.EndDate = day;
  maker.LoadSettings();

  // The select keeps shop and dates as parameters because it is run here.
  EXPECT_EQ(maker.MakeSelectSQL(0).SQL,
            QStringLiteral("SELECT D.* FROM \"Slip.db\" D WHERE D.\"ShopID\" = :SHOPID AND "
                           "(D.\"Date\" BETWEEN :START AND :END OR D.\"LastUpdate\" BETWEEN :START AND :END)"));
  // The delete statement travels as text to the receiving side, so shop and dates are written into
  // it. The dates are month first: 01/05/2024 is 5 January.
  EXPECT_EQ(maker.MakeDeleteSQL(0),
            QStringLiteral("DELETE FROM \"Slip.db\" D WHERE (D.\"ShopID\" = 1) AND "
                           "((D.\"Date\" BETWEEN '01/05/2024' AND '01/05/2024') OR "
                           "(D.\"LastUpdate\" BETWEEN '01/05/2024' AND '01/05/2024'))"));
  // Point records: by their own day, whatever the value lists.
  EXPECT_EQ(maker.MakeSelectSQL(2).SQL,
            QStringLiteral("SELECT D.* FROM \"Cust_Pt.db\" D WHERE D.\"ShopID\" = :SHOPID AND D.\"Date\" BETWEEN :START AND :END"));
  // Names the catalogue does not know never reach SQL.
  EXPECT_THROW(maker.MakeSelectSQL(3), EUpdateFileError);
  // Entry 4 names a known table, but its column text contains a quote and a second statement. The
  // whole entry is refused, for the select and for the delete alike.
  EXPECT_THROW(maker.MakeSelectSQL(4), EUpdateFileError);
  EXPECT_THROW(maker.MakeDeleteSQL(4), EUpdateFileError);

  QStringList files;
  QList<std::pair<int, bool>> progress;
  dm->OnProgress = [&](TVesmarUpdateFileMaker*, int index, bool failed) { progress.append({index, failed}); };
  dm->MakeUpdateData(files, day, day);
  // The callback refers to the local progress list and the module is used again below, so it is
  // taken off first.
  dm->OnProgress = nullptr;
  // Entries 3 and 4 fail, yet the run goes on and reports each index once, in list order.
  EXPECT_EQ(progress, (QList<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}, {3, true}, {4, true}}));

  const QString out = dm->OutputDir;
  // Slips 1 and 2 qualify. Slip 2 was changed at 18:00, so the upper bound has to reach beyond
  // midnight at the start of the day.
  EXPECT_EQ(UpdateFilesRowCount(out + QStringLiteral("Slip.db")), 2);
  // Together with the total of 2 above, this shows that exactly these two slips were written.
  EXPECT_EQ(UpdateFilesRowCount(out + QStringLiteral("Slip.db"), QStringLiteral("\"SlipID\" IN (1, 2)")), 2);
  EXPECT_EQ(UpdateFilesLines(out + QStringLiteral("Slip.sql")), QStringList{maker.MakeDeleteSQL(0)});
  // Customer.db has no delete line (DisableDeleteSQLFiles) but still its .sql file.
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("Customer.sql")));
  // The .sql line comes before the .db line of the same table, and Customer.db has only the
  // latter. Failed entries are listed as well. Names keep the spelling of the settings file,
  // Cust_pt, whereas the SQL uses Cust_Pt.
  EXPECT_EQ(UpdateFilesLines(out + QStringLiteral("FileList.txt")),
            (QStringList{QStringLiteral("Slip.sql=e"), QStringLiteral("Slip.db=u"), QStringLiteral("Customer.db=u"),
                         QStringLiteral("Cust_pt.sql=e"), QStringLiteral("Cust_pt.db=u"), QStringLiteral("NoSuchTable.sql=e"),
                         QStringLiteral("NoSuchTable.db=u"), QStringLiteral("Customer_Photo.sql=e"),
                         QStringLiteral("Customer_Photo.db=u"), QStringLiteral("ShopConfig.cfg=e")}));
  // The period is in the file's name, and the file's only line repeats that name.
  const QString marker = QStringLiteral("2024年01月05日～2024年01月05日.txt");
  EXPECT_EQ(UpdateFilesLines(out + marker), QStringList{marker});
  EXPECT_EQ(UpdateFilesLines(out + QStringLiteral("ShopConfig.cfg")),
            (QStringList{QStringLiteral("[ShopUseAllMenu_Tech]"), QStringLiteral("1=0"), QStringLiteral("[ShopUseAllMenu_Item]"),
                         QStringLiteral("1=0")}));
  // One pattern per table covers its .db and .sql files. Unlike FileList.txt, this list leaves out
  // the two entries that failed.
  EXPECT_EQ(files, (QStringList{out + QStringLiteral("Slip.*"), out + QStringLiteral("Customer.*"), out + QStringLiteral("Cust_pt.*"),
                                out + QStringLiteral("ShopConfig.cfg"), out + QStringLiteral("FileList.txt"), out + marker}));
  // No photo changed in the period: no photo list. A second run lists the settings file once.
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("PhotoList.txt")));
  files.clear();
  dm->MakeUpdateData(files, day, day);
  EXPECT_EQ(UpdateFilesLines(out + QStringLiteral("FileList.txt")).count(QStringLiteral("ShopConfig.cfg=e")), 1);
}

TEST(ExchangeUpdateFiles, WholeTableCounterGoesDownOnlyAfterAGoodSend) {
  ExchangeFolder f({}, QStringLiteral("[UpdateFiles]\nSlip.db=Date\n[AllSendFiles]\nSlip.db=2\n"));
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, day);
  // Lies years outside the period, so it turns up only when the whole table goes: 2 rows mean
  // whole table, 1 row means period only.
  f.AddSlip(2, EncodeDate(2020, 1, 1), EncodeDate(2020, 1, 1));
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  auto counter = [&] {
    // Opens the file anew at each call to see what is really stored; -1 would show a missing
    // entry, which 0 could not.
    return TIniFile(f.File(QStringLiteral("Vesmar_R.ini"))).ReadInteger(QStringLiteral("AllSendFiles"), QStringLiteral("Slip.db"), -1);
  };
  auto run = [&] {
    QStringList files;
    dm->MakeUpdateData(files, day, day);
    return UpdateFilesRowCount(dm->OutputDir + QStringLiteral("Slip.db"));
  };
  // The steps build on each other through the stored counter. Run 0 is discarded and leaves 2;
  // runs 1 and 2 are committed and take it to 1 and 0. Run 2 still sends both rows because the
  // counter is 1 when it starts. Run 3 starts at 0, sends one row and stays at 0.
  struct Step {
    bool Sent;
    int Rows;
    int CounterAfter;
  } steps[] = {{false, 2, 2}, {true, 2, 1}, {true, 2, 0}, {true, 1, 0}};
  int n = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(run(), s.Rows) << "run " << n;
    if (s.Sent)
      dm->UpdateFileMaker().CommitAllSendCounts();
    else
      dm->UpdateFileMaker().DiscardAllSendCounts();
    EXPECT_EQ(counter(), s.CounterAfter) << "run " << n;
    ++n;
  }
}

// The lists installed beside the program are read from there until the program changes
// them; the change goes into a copy in the salon's folder, which is read from then on.
TEST(ExchangeUpdateFiles, ListsBesideTheProgramAreCopiedIntoTheSalonAtTheirFirstChange) {
  ExchangeFolder f(QStringLiteral("[Target]\nInputByShop=0\n"), {});
  vesmar::test::TempFolder program;
  const QString installed = program.File(QStringLiteral("Vesmar_R.ini"));
  const QByteArray lists("[UpdateFiles]\r\nSlip.db=Date\r\n[AllSendFiles]\r\nSlip.db=2\r\n[Master]\r\nShop.db=1\r\n");
  vesmar::test::WriteBytes(installed, lists);
  // Read-only, so a change to the lists has to go somewhere else.
  QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // The fixture has already set up the environment, so it is closed and opened again with the same
  // Vesmar_J.ini but another program folder.
  FinalizeEnvironments();
  InitializeEnvironments({QStringLiteral("/INI=") + f.File(QStringLiteral("Vesmar_J.ini"))}, program.Path());
  InstallDataFolderSettings();
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, day);
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  const QString own = f.File(QStringLiteral("Vesmar_R.ini"));
  EXPECT_EQ(dm->UpdateFileMaker().FileName, installed);
  QStringList files;
  dm->MakeUpdateData(files, day, day);
  // Making the data only reads the lists; the lower counter waits for the commit.
  EXPECT_FALSE(QFile::exists(own)) << "nothing changed yet";
  dm->UpdateFileMaker().CommitAllSendCounts();
  // The same maker object moves over to the copy as part of the commit.
  EXPECT_EQ(dm->UpdateFileMaker().FileName, own);
  EXPECT_EQ(TIniFile(own).ReadInteger(QStringLiteral("AllSendFiles"), QStringLiteral("Slip.db"), -1), 1);
  // An entry the commit did not touch is there too, so the copy holds more than the changed
  // counter.
  EXPECT_EQ(TIniFile(own).ReadString(QStringLiteral("UpdateFiles"), QStringLiteral("Slip.db"), {}),
            QStringLiteral("Date"));
  dm->MakeMasterFileList(files);
  // With InputByShop=0 the targets belong to the master data, so this call adds an entry, and it
  // too goes into the copy.
  EXPECT_EQ(TIniFile(own).ReadString(QStringLiteral("Master"), QStringLiteral("Target.db"), {}), QStringLiteral("1"));
  EXPECT_EQ(ReadBytes(installed), lists);
  // A later maker reads the salon's copy.
  EXPECT_EQ(TVesmarUpdateFileMaker().FileName, own);
}

// A period given with a time of day still means its whole days: the start day's records
// go, the next day's do not (slips by their dates, point records by their own day).
TEST(ExchangeUpdateFiles, APeriodWithATimeOfDayMeansItsWholeDays) {
  ExchangeFolder f({}, QStringLiteral("[UpdateFiles]\nSlip.db=Date\nCust_Pt.db=Date\n"));
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, EncodeDate(2020, 1, 1));
  // Dated midnight at the start of 6 January. A window of 24 hours counted from noon on the 5th
  // would wrongly include it.
  f.AddSlip(2, day + 1, EncodeDate(2020, 1, 1));
  for (const auto& [no, date] : {std::pair{1, day}, {2, day + 1}})
    f.Exec(QStringLiteral("INSERT INTO %1 (\"ShopID\", \"CustomerID\", \"No\", \"Date\") VALUES (1, 7, ?, ?)")
               .arg(f.Session().TableIdent(QStringLiteral("Cust_Pt.db"))),
           {no, date});
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  QStringList files;
  // Start and end are the same moment, noon on 5 January. Taken literally, that would miss the
  // records stored at midnight of that day.
  dm->MakeUpdateData(files, day + 0.5, day + 0.5);
  // Two counts per table: the right record is there, and nothing else is.
  EXPECT_EQ(UpdateFilesRowCount(dm->OutputDir + QStringLiteral("Slip.db"), QStringLiteral("\"SlipID\" = 1")), 1);
  EXPECT_EQ(UpdateFilesRowCount(dm->OutputDir + QStringLiteral("Slip.db")), 1);
  EXPECT_EQ(UpdateFilesRowCount(dm->OutputDir + QStringLiteral("Cust_Pt.db"), QStringLiteral("\"No\" = 1")), 1);
  EXPECT_EQ(UpdateFilesRowCount(dm->OutputDir + QStringLiteral("Cust_Pt.db")), 1);
}

// The targets' entry found also when it is the list's first; a whole-table counter another
// run took to 0 meanwhile stays 0.
TEST(ExchangeUpdateFiles, TheFirstEntryIsFoundAndACounterAtZeroStays) {
  for (bool byShop : {true, false}) {
    ExchangeFolder f(byShop ? QStringLiteral("[Target]\nInputByShop=1\n") : QStringLiteral("[Target]\nInputByShop=0\n"),
                     QStringLiteral("[UpdateFiles]\nTarget.db=LastUpdate\nSlip.db=Date\n"));
    // The constructor already brings the list into line with the switch, with no separate
    // LoadSettings call.
    TVesmarUpdateFileMaker maker;
    int targets = 0;
    // Counts the entries instead of asking for an index, since an index would not show a second
    // Target.db. With the switch on, the entry already present must not be added again.
    for (int i = 0; i < maker.UpdateFiles.Count(); ++i) targets += maker.UpdateFiles.Names(i) == QStringLiteral("Target.db");
    EXPECT_EQ(targets, byShop ? 1 : 0) << byShop;
  }
  ExchangeFolder f({}, QStringLiteral("[UpdateFiles]\nSlip.db=Date\n[AllSendFiles]\nSlip.db=1\n"));
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  QStringList files;
  dm->MakeUpdateData(files, EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 5));
  const QString lists = f.File(QStringLiteral("Vesmar_R.ini"));
  // Stands in for the other run: the counter was 1 when the data was made and drops to 0 before
  // the commit.
  TIniFile(lists).WriteInteger(QStringLiteral("AllSendFiles"), QStringLiteral("Slip.db"), 0);
  dm->UpdateFileMaker().CommitAllSendCounts();
  // Lowering the stored value blindly would give -1. The default of -9 differs from that and from
  // 0, so a missing entry would show as well.
  EXPECT_EQ(TIniFile(lists).ReadInteger(QStringLiteral("AllSendFiles"), QStringLiteral("Slip.db"), -9), 0);
}

TEST(ExchangeUpdateFiles, TargetsFollowTheInputByShopSwitch) {
  for (bool byShop : {true, false}) {
    // Each round starts with the list in the wrong state: Target.db is absent when targets are
    // kept by shop and present when they are not, so the maker has to add it or remove it.
    ExchangeFolder f(byShop ? QStringLiteral("[Target]\nInputByShop=1\n") : QStringLiteral("[Target]\nInputByShop=0\n"),
                     QStringLiteral("[UpdateFiles]\nSlip.db=Date\n") +
                         (byShop ? QString() : QStringLiteral("Target.db=LastUpdate\n")) +
                         QStringLiteral("[Master]\nShop.db=1\n"));
    TVesmarUpdateFileMaker maker;
    EXPECT_EQ(maker.UpdateFiles.IndexOfName(QStringLiteral("Target.db")) >= 0, byShop) << byShop;
    if (byShop) {
      // The entry added by the program sends the complete table, whatever the period.
      EXPECT_TRUE(maker.MakeSelectSQL(maker.UpdateFiles.IndexOfName(QStringLiteral("Target.db"))).WholeTable);
    }
    QStringList files;
    GetDModuleCommunicate()->MakeMasterFileList(files);
    // The opposite of the update list: Target.db appears under [Master] only when targets are not
    // kept by shop, so it goes out by one of the two ways.
    EXPECT_EQ(TIniFile(f.File(QStringLiteral("Vesmar_R.ini"))).ReadString(QStringLiteral("Master"), QStringLiteral("Target.db"), {}),
              byShop ? QString() : QStringLiteral("1"));
    const QStringList list = UpdateFilesLines(GetDModuleCommunicate()->OutputDir + QStringLiteral("Files.txt"));
    EXPECT_TRUE(list.contains(QStringLiteral("Shop.db="))) << list.join(u' ').toStdString();
    EXPECT_EQ(list.last(), QStringLiteral("MasterConfig.cfg=e"));
    EXPECT_TRUE(files.contains(GetDModuleCommunicate()->OutputDir + QStringLiteral("MasterConfig.cfg")))
        << "packed too: " << files.join(u' ').toStdString();
  }
}

namespace vesmar::test {
namespace {

TEST(ExchangeMasterFiles, StaffGoesWithoutPersonalNumbers) {
  ExchangeFolder f({}, QStringLiteral("[Master]\nShop.db=1\nStaff.db=1\n"));
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {5, 1});
  // Created by the program's own table maker, so that Staff has the MyNumber column the insert
  // below fills.
  creator.CreateTableIfMissing(QStringLiteral("Staff.db"));
  f.Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, FamilyName, MyNumber) VALUES (1, 1, '山田', '123456789012')"));
  QStringList files;
  ASSERT_TRUE(GetDModuleCommunicate()->MakeMasterFileList(files));
  const QString staffFile = GetDModuleCommunicate()->OutputDir + QStringLiteral("Staff.db");
  ASSERT_TRUE(files.contains(staffFile)) << files.join(u' ').toStdString();
  // Attaching the written file under its own name lets one session read both it and the data
  // folder's table.
  f.Session().ExecNative(QStringLiteral("ATTACH DATABASE ? AS vz_check"), {staffFile});
  // Shows that the row itself was sent, so the null below is not just the answer of an empty
  // table.
  EXPECT_EQ(f.Session().SelectValue(QStringLiteral("SELECT FamilyName FROM vz_check.Staff")).toString(),
            QStringLiteral("山田"));
  // The column stays in the sent table and only its value is emptied; a missing column would make
  // the query fail.
  EXPECT_TRUE(f.Session().SelectValue(QStringLiteral("SELECT MyNumber FROM vz_check.Staff")).isNull());
  // Lets go of the output file before the data folder's own table is read.
  f.Session().ExecNative(QStringLiteral("DETACH DATABASE vz_check"));
  // The data folder keeps the number.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT MyNumber FROM Staff")).toString(), QStringLiteral("123456789012"));
}

}  // namespace
}  // namespace vesmar::test

// Photos changed in the period go along once, with their list; a name that would leave the
// photo folder is left out. Files of an earlier run of the same table do not.
TEST(ExchangeUpdateFiles, PhotosChangedInThePeriodGoAlongWithTheirList) {
  ExchangeFolder f(QStringLiteral("[Communicate]\nSendPhoto=1\n"),
                   QStringLiteral("[UpdateFiles]\nSlip.db=Date\nCustomer_Photo.db=LastUpdate\n"));
  const TDateTime day = EncodeDate(2024, 1, 5);
  // Only the first of the four may go. The second is changed at 06:00 on the day after the period;
  // the third leaves the photo folder through its folder name, and the fourth carries a path
  // inside its file name.
  const struct {
    int No;
    const char* File;
    const char* Folder;
    TDateTime Changed;
  } photos[] = {
      {1, "a.jpg", "0001", day + 0.75},      // that evening
      {2, "b.jpg", "0001", day + 1.25},      // the next day
      {3, "c.jpg", "../etc", day},           // outside the photo folder
      {4, "sub/d.jpg", "0001", day},
  };
  for (const auto& p : photos)
    f.Exec(QStringLiteral("INSERT INTO \"Customer_Photo\" (\"ShopID\", \"CustomerID\", \"No\", \"FileName\", \"FolderName\", "
                          "\"LastUpdate\") VALUES (1, 7, ?, ?, ?, ?)"),
           {p.No, QString::fromLatin1(p.File), QString::fromLatin1(p.Folder), p.Changed});
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  const QString out = dm->OutputDir;
  // Tables are packed by pattern, here Customer_Photo.*, so a leftover with that name would be
  // sent along unless the run removes it first.
  vesmar::test::WriteBytes(out + QStringLiteral("Customer_Photo.px"), "an earlier run's index");
  QStringList files;
  dm->MakeUpdateData(files, day, day);
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("Customer_Photo.px")));
  // Each line gives the file name, then its folder under the photo folder.
  EXPECT_EQ(UpdateFilesLines(out + QStringLiteral("PhotoList.txt")), QStringList{QStringLiteral("a.jpg=0001")});
  // The photo is packed from where it lies, with its path built from the photo folder, folder name
  // and file name. The exact count also catches a double entry.
  EXPECT_EQ(files.count(IncludeTrailingPathDelimiter(Environment->PhotoDir) + QStringLiteral("0001/a.jpg")), 1)
      << files.join(u' ').toStdString();
  EXPECT_TRUE(files.contains(out + QStringLiteral("PhotoList.txt")));
  // Searching the joined text finds d.jpg under whatever path it might have been added.
  EXPECT_FALSE(files.join(u' ').contains(QStringLiteral("d.jpg")));
}
