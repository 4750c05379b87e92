/*
 * Builds, packs, sends and applies the data that a shop exchanges with other installations, keeps
 * the log of those transfers, and mails support information. An export runs through the shared
 * FMaker, which holds the table lists and the period, and writes into OutputDir a table file and a
 * delete statement per table, then a file list. ApplyUpdateArchive is the other end: it unpacks
 * such an archive, checks it against that list, deletes the stated period and inserts the rows in
 * one transaction. DataModuleCreate has to run before the rest, since it creates FMaker and sets
 * OutputDir. Settings files pass through MaskIniSecrets on their way into an archive or a mail.
 */
#include "database/exchange/DModuleCommunicate.h"

#include "VesmarVersion.h"
#include "core/model/ShopClasses.h"
#include "core/settings/EnvironmentSecrets.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/TableCatalogue.h"
#include "platform/archive/LhaArchive.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/db/TableFile.h"
#include "platform/inifile/IniFiles.h"
#include "platform/net/FtpClient.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

#include <cmath>
#include <set>

namespace {

QString CommunicateTimeStamp() { return FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now()); }

// The period marker's date form: 2024年01月05日.
QString CommunicateMarkerDate(TDateTime d) {
  // The inner quotes keep the three characters as literal text, so only the yyyy, mm and dd
  // between them are replaced.
  return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), d);
}

// Picks the files whose content NewArchiver masks. The extension is compared in lower case, so
// Shop.INI counts as well as shop.ini.
bool CommunicateIsSettingsFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == u"ini" || suffix == u"cfg";
}

// A received delete statement, in the one form TVesmarUpdateFileMaker::MakeDeleteSQL writes.
struct CommunicateDelete {
  QString Table;
  int ShopID = 0;
  // Empty means that the statement has no date condition and covers all rows of the shop.
  QStringList Fields;
  // One period, both days included, shared by every entry of Fields.
  TDateTime Start = 0, End = 0;
};

// Reads month/day/year: "01/05/2024" splits into p[0]=1, p[1]=5, p[2]=2024 and gives 5 January
// 2024. The pattern in CommunicateParseDelete only proves the digits, so a day such as 02/30/2024
// is left to TryEncodeDate to refuse.
bool CommunicateParseDate(const QString& text, TDateTime& out) {
  const QStringList p = text.split(u'/');
  return p.size() == 3 && TryEncodeDate(p[2].toInt(), p[0].toInt(), p[1].toInt(), out);
}

// Turns the received text into table, shop, fields and period, so that the text itself is never
// executed; ApplyUpdateArchive builds its own statement from these values. For example,
// (D."ShopID" = 3) AND ((D."Date" BETWEEN '01/01/2024' AND '01/31/2024')) gives ShopID 3, Fields
// {Date} and that January. Anything that departs from the form throws EUpdateFileError.
CommunicateDelete CommunicateParseDelete(const QString& sqlText, const QString& fileName) {
  // At most nine digits are accepted for the shop, so the later toInt cannot overflow: 999999999
  // still fits a 32-bit int. The third group captures the date terms without their outer
  // parentheses.
  static const QRegularExpression head(
      QStringLiteral("^DELETE FROM \"([^\"]+)\" D WHERE \\(D\\.\"ShopID\" = (-?\\d{1,9})\\)(?: AND \\((.*)\\))?$"));
  static const QRegularExpression term(
      QStringLiteral("^\\(D\\.\"([^\"]+)\" BETWEEN '(\\d{2}/\\d{2}/\\d{4})' AND '(\\d{2}/\\d{2}/\\d{4})'\\)$"));
  // Builds the exception without throwing it, so each check can end in the same message. The
  // catalogue's own errors are turned into it as well.
  const auto bad = [&] {
    return EUpdateFileError(
        QStringLiteral("受信したファイル %1 の削除指定が正しくありません。データは更新していません。送信元に確認してください。")
            .arg(fileName));
  };
  const QRegularExpressionMatch m = head.match(sqlText.trimmed());
  if (!m.hasMatch()) throw bad();
  CommunicateDelete d;
  try {
    d.Table = TVesmarUpdateFileMaker::CheckedTableName(m.captured(1));
  } catch (const EUpdateFileError&) {
    throw bad();
  }
  d.ShopID = m.captured(2).toInt();
  if (m.capturedLength(3) > 0) {
    bool first = true;
    // Each piece between " OR " has to match the whole term pattern, so extra text anywhere in the
    // condition refuses the statement.
    for (const QString& part : m.captured(3).split(QStringLiteral(" OR "))) {
      const QRegularExpressionMatch t = term.match(part);
      TDateTime s = 0, e = 0;
      if (!t.hasMatch() || !CommunicateParseDate(t.captured(2), s) || !CommunicateParseDate(t.captured(3), e)) throw bad();
      // The struct holds a single Start and End, so a second field with another period could not
      // be represented and is refused.
      if (!first && (s != d.Start || e != d.End)) throw bad();
      d.Start = s;
      d.End = e;
      first = false;
      try {
        d.Fields.append(TVesmarUpdateFileMaker::CheckedFieldName(d.Table, t.captured(1)));
      } catch (const EUpdateFileError&) {
        throw bad();
      }
    }
  }
  return d;
}

}  // namespace

// Blanks the values of secret keys and keeps everything else, including the key itself:
// "Password=abc" under [FTP] becomes "Password=". The bytes are decoded from code page 932 and
// encoded back, because the settings files are in that encoding.
QByteArray MaskIniSecrets(const QByteArray& iniBytes) {
  const QString text = FromCp932(iniBytes);
  QStringList lines = text.split(QStringLiteral("\n"));
  QString section;
  // Keys named like a password ("...Password", "...Pass", "...Pwd"), not "Passive" and the like.
  static const QRegularExpression secretName(QStringLiteral("password|passwd|(pass|pwd|secret)$"),
                                             QRegularExpression::CaseInsensitiveOption);
  for (QString& line : lines) {
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.contains(u']')) {
      // For "[FTP]" the closing bracket is at index 4, so three characters from index 1 are taken.
      // The section stays in force until the next header line.
      section = t.mid(1, t.indexOf(u']') - 1).trimmed();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    // Lines without "=", lines with nothing before it and lines starting with ";" have no key to
    // judge and stay as they are.
    if (eq <= 0 || t.startsWith(u';')) continue;
    const QString key = line.left(eq).trimmed();
    // The access-control digest travels with the master settings: it is no clear text.
    if (section.compare(QStringLiteral("AccessControl"), Qt::CaseInsensitive) == 0 &&
        key.compare(QStringLiteral("HashedPassword"), Qt::CaseInsensitive) == 0)
      continue;
    if (IsSecretKey(section, key) || secretName.match(key).hasMatch()) {
      // The text was split at line feeds only, so a line from a CRLF file still ends in a carriage
      // return. It is put back after the cut, otherwise the masked lines would have other line
      // ends than the rest.
      const bool cr = line.endsWith(u'\r');
      line = line.left(eq + 1) + (cr ? QStringLiteral("\r") : QString());
    }
  }
  return ToCp932(lines.join(QStringLiteral("\n")));
}

QString ProgramProductVersion() { return QStringLiteral(VESMAR_VERSION_TEXT); }

TDModuleCommunicate* GetDModuleCommunicate() { return GetDataModuleInstance<TDModuleCommunicate>(); }

TDModuleCommunicate::TDModuleCommunicate() = default;
TDModuleCommunicate::~TDModuleCommunicate() = default;

// FMaker is created here and the export methods use it without a null check, so none of them may
// run earlier. Without an Environment the system's temporary folder serves as the output folder.
void TDModuleCommunicate::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  FMaker = std::make_unique<TVesmarUpdateFileMaker>();
  SetOutputDir(Environment ? Environment->TempDir : QDir::tempPath());
}

void TDModuleCommunicate::SetOutputDir(const QString& folder) {
  // The trailing delimiter is a rule for the whole class: other methods append file names directly
  // to OutputDir.
  OutputDir = IncludeTrailingPathDelimiter(folder);
  ForceDirectories(OutputDir);
}

// ---- update data ---------------------------------------------------------------------

void TDModuleCommunicate::ExtractTables(QStringList& files, bool withPhotos) {
  // Exports each table in the maker's list separately. An exception ends only that table and is
  // reported through OnProgress with true as the last argument; the loop then goes on. A table
  // that fails before its files are appended is not packed, and ApplyUpdateArchive accepts that as
  // long as both its table file and its delete statement are absent.
  TVesmarUpdateFileMaker& maker = *FMaker;
  for (int i = 0; i < maker.UpdateFiles.Count(); ++i) {
    const QString name = maker.UpdateFiles.Names(i);
    try {
      // Both statements first: a name the catalogue refuses stops the table before any file.
      const QString deleteSql = maker.MakeDeleteSQL(i);
      const TUpdateSelect select = maker.MakeSelectSQL(i);
      TQuery query;
      query.SetDatabaseName(DataFolder);
      query.SetSQLText(select.SQL);
      // Params holds the shop first and, for a table selected by period, the start and end days
      // after it. An empty list would give shop 0 here instead of an index error.
      query.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(select.Params.value(0).toInt());
      // A select without a period has only the shop parameter, so START and END must not be set
      // for it. For an end day of 31 January 2024, day number 45322, END becomes 45322.99999,
      // which is less than a second before midnight.
      if (select.Params.size() > 1) {
        query.ParamByName(QStringLiteral("START")).SetAsDate(select.Params[1].toDouble());
        // Inclusive of the whole end day, also for fields that carry a time of day.
        query.ParamByName(QStringLiteral("END")).SetAsDateTime(select.Params[2].toDouble() + 0.99999);
      }
      query.Open();
      const QString base = TTableCatalogue::BaseName(name);
      // Older files of the same table (another extension, another case) go first.
      for (const QFileInfo& old : QDir(OutputDir).entryInfoList({base + QStringLiteral(".*")}, QDir::Files))
        QFile::remove(old.absoluteFilePath());
      // The copy mode creates the destination from the query's result, so the file has just the
      // columns that the select returns.
      TTable destination;
      destination.SetTableFileName(OutputDir + base + QStringLiteral(".db"));
      TBatchMove move;
      move.Source = &query;
      move.Destination = &destination;
      move.Mode = TBatchMode::batCopy;
      move.Execute();
      query.Close();
      // The delete statement travels beside the table file under the same base name. The receiver
      // runs its equivalent first, so rows that were deleted at the sender since the last transfer
      // disappear there too.
      TStringList sql;
      sql.Add(deleteSql);
      sql.SaveToFile(OutputDir + base + QStringLiteral(".sql"));
      // One wildcard entry covers both the .db and the .sql file. This is why older files with the
      // same base name had to be removed above.
      files.append(OutputDir + base + QStringLiteral(".*"));
      if (withPhotos && base.compare(QStringLiteral("Customer_Photo"), Qt::CaseInsensitive) == 0 && Environment &&
          Environment->Communicate.SendPhoto)
        AddPhotoFiles(files, maker.StartDate, maker.EndDate);
      if (OnProgress) OnProgress(&maker, i, false);
    } catch (const std::exception&) {
      if (OnProgress) OnProgress(&maker, i, true);
    }
  }
}

void TDModuleCommunicate::SaveMarker(QStringList& files) {
  // Writes FileList.txt, without which ApplyUpdateArchive does not accept an archive, and a small
  // text file that shows the period by its name. It belongs at the end of an export, when the
  // maker's lists are complete.
  TVesmarUpdateFileMaker& maker = *FMaker;
  maker.SaveFileList(OutputDir + QStringLiteral("FileList.txt"));
  // For January 2024 the name is 2024年01月01日～2024年01月31日.txt. The file holds its own name as its
  // only line.
  const QString marker = CommunicateMarkerDate(maker.StartDate) + QStringLiteral("～") +
                         CommunicateMarkerDate(maker.EndDate) + QStringLiteral(".txt");
  TStringList line;
  line.Add(marker);
  line.SaveToFile(OutputDir + marker);
  files.append(OutputDir + QStringLiteral("FileList.txt"));
  files.append(OutputDir + marker);
}

// Makes the regular export for the configured tables. The settings are loaded first, because
// MakeExtraUpdateData may have left its own table list in the same maker. The period has to be set
// before ExtractTables builds its statements, and WriteShopConfig has to add its entry to
// ExtraFiles before SaveMarker saves the list.
void TDModuleCommunicate::MakeUpdateData(QStringList& files, TDateTime startDate, TDateTime endDate) {
  TVesmarUpdateFileMaker& maker = *FMaker;
  maker.LoadSettings();
  // Each run lists its own settings file once.
  maker.ExtraFiles.Clear();
  maker.DiscardAllSendCounts();
  maker.StartDate = startDate;
  maker.EndDate = endDate;
  ExtractTables(files, true);
  WriteShopConfig(maker.ExtraFiles, files);
  SaveMarker(files);
}

// Makes an export with a fixed set of tables instead of the configured ones, without photos or
// shop settings. It empties and refills the lists of the shared maker, so they no longer match the
// settings file until LoadSettings runs again.
void TDModuleCommunicate::MakeExtraUpdateData(QStringList& files, TDateTime startDate, TDateTime endDate) {
  TVesmarUpdateFileMaker& maker = *FMaker;
  maker.UpdateFiles.Clear();
  maker.DisableDeleteSQLFiles.Clear();
  maker.AllSendFiles.Clear();
  maker.ExtraFiles.Clear();
  // Each entry has the form table=date field. Nothing after the "=" means that the table has no
  // date field to select a period by.
  for (const char* t : {"D_Staff.db=Date", "Target.db=LastUpdate", "Stock.db=Date", "Schedule_Staff.DB=", "Menu_TS.db=",
                        "Menu_IS.db="})
    maker.UpdateFiles.Add(QString::fromLatin1(t));
  if (Environment && Environment->Ranking.UseGlobalRanking) {
    maker.UpdateFiles.Add(QStringLiteral("Ranking_Shop.db=Date"));
    maker.UpdateFiles.Add(QStringLiteral("Ranking_Staff.db=Date"));
  }
  maker.StartDate = startDate;
  maker.EndDate = endDate;
  ExtractTables(files, false);
  SaveMarker(files);
}

// Adds the photos changed in the period to the pack list, along with PhotoList.txt, which maps
// each file name to its folder. Environment is used without a check here; ExtractTables tests it
// before the call.
void TDModuleCommunicate::AddPhotoFiles(QStringList& files, TDateTime startDate, TDateTime endDate) {
  auto session = Session();
  const QString table = session->TableIdent(QStringLiteral("Customer_Photo.db"));
  // The upper bound is the start of the day after the end date and is itself excluded. For 1 to 31
  // January 2024 that is 45292 <= LastUpdate < 45323, so a change late on the 31st is included.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT \"FileName\", \"FolderName\" FROM %1 WHERE \"LastUpdate\" >= ? AND \"LastUpdate\" < ?").arg(table),
      {std::floor(startDate), std::floor(endDate) + 1});
  TStringList lines;
  for (const auto& row : rows) {
    const QString file = row[0].toString(), folder = row[1].toString();
    // Names from the table stay inside the photo folder.
    if (file.contains(u'/') || file.contains(u'\\') || folder.contains(QStringLiteral("..")) || file.isEmpty()) continue;
    lines.Add(file + u'=' + folder);
    files.append(IncludeTrailingPathDelimiter(Environment->PhotoDir) + folder + u'/' + file);
  }
  // With no matching photo no PhotoList.txt is written, so nothing is added to the pack list.
  if (lines.Count() > 0) {
    lines.SaveToFile(OutputDir + QStringLiteral("PhotoList.txt"));
    files.append(OutputDir + QStringLiteral("PhotoList.txt"));
  }
}

void TDModuleCommunicate::WriteShopConfig(TStringList& lines, QStringList& files) {
  // Writes the shop's menu switches with the shop number as the key, for example "3=1" for shop 3
  // using all menus. CommunicateShopOfConfig reads that key back to learn the shop of an archive
  // that holds no delete statement.
  const int shop = FMaker->ShopID;
  TStringList cfg;
  cfg.Add(QStringLiteral("[ShopUseAllMenu_Tech]"));
  cfg.Add(QStringLiteral("%1=%2").arg(shop).arg(Environment && Environment->TechMenu.UseAllMenu ? 1 : 0));
  cfg.Add(QStringLiteral("[ShopUseAllMenu_Item]"));
  cfg.Add(QStringLiteral("%1=%2").arg(shop).arg(Environment && Environment->ItemMenu.UseAllMenu ? 1 : 0));
  cfg.SaveToFile(OutputDir + QStringLiteral("ShopConfig.cfg"));
  // The entry goes into the caller's list, which SaveMarker writes later. When applying, kind "e"
  // is acted on only for .sql names, so this entry is passed over there.
  lines.Add(QStringLiteral("ShopConfig.cfg=e"));
  files.append(OutputDir + QStringLiteral("ShopConfig.cfg"));
}

void TDModuleCommunicate::WriteMasterConfig(TStringList& lines, QStringList& files) {
  // Both savers write into the same file, one after the other. The old file is removed first, so
  // that no key from an earlier run remains in it. Environment must be set.
  const QString name = OutputDir + QStringLiteral("MasterConfig.cfg");
  QFile::remove(name);
  SaveAccessControlEnv(Environment->AccessControl, name);
  SaveSecurityEnv(Environment->Security, name);
  lines.Add(QStringLiteral("MasterConfig.cfg=e"));
  files.append(name);
}

// The staff's personal numbers never leave the PC in a master archive: the exported table
// file keeps the column, emptied.
void TDModuleCommunicate::ClearPersonalNumbers(TDbSession& session, const QString& tableFile) {
  // Called for each exported file, but only one with the base name Staff is touched, in any letter
  // case. It has to run after the export and before the file is packed.
  if (QFileInfo(tableFile).completeBaseName().compare(QStringLiteral("Staff"), Qt::CaseInsensitive) != 0) return;
  // The file is attached to the open session under a fixed alias. It has to be detached on the
  // error path too, because SQLite refuses a second attach under an alias still in use and the
  // next run would fail.
  session.ExecNative(QStringLiteral("ATTACH DATABASE ? AS vz_mask"), {tableFile});
  try {
    // A Staff table without this column is valid, but the UPDATE would fail on it, so the column
    // is looked up first.
    bool hasColumn = false;
    for (const auto& row : session.SelectRows(QStringLiteral("SELECT name FROM pragma_table_info('Staff', 'vz_mask')")))
      if (!row.empty() && row[0].toString().compare(QStringLiteral("MyNumber"), Qt::CaseInsensitive) == 0) hasColumn = true;
    if (hasColumn) session.ExecNative(QStringLiteral("UPDATE vz_mask.\"Staff\" SET \"MyNumber\" = NULL"));
  } catch (...) {
    session.ExecNative(QStringLiteral("DETACH DATABASE vz_mask"));
    throw;
  }
  session.ExecNative(QStringLiteral("DETACH DATABASE vz_mask"));
}

// Exports the tables marked with 1 in the [Master] section of the maker's settings, adds the
// master settings, and writes the names into Files.txt. The given list is emptied first. The
// result is true whenever no exception leaves the method.
bool TDModuleCommunicate::MakeMasterFileList(QStringList& files) {
  files.clear();
  TStringList fileList;
  TStringList master;
  TIniFile ini(FMaker->FileName);
  ini.ReadSectionValues(QStringLiteral("Master"), master);
  // Shops that enter their own targets must not receive the central ones, so Target.db is taken
  // out of the list in that case. Otherwise it is forced in, whatever the settings file says.
  const bool byShop = Environment->Target.InputByShop;
  const int target = master.IndexOfName(QStringLiteral("Target.db"));
  if (!byShop) {
    // Written only when the file does not hold it yet.
    if (target < 0 || Trim(master.ValueFromIndex(target)) != QStringLiteral("1"))
      TIniFile(FMaker->WritableFileName())
          .WriteString(QStringLiteral("Master"), QStringLiteral("Target.db"), QStringLiteral("1"));
    // The section was read before the write above, so the loaded list has to be given the same
    // value for this run.
    master.SetValues(QStringLiteral("Target.db"), QStringLiteral("1"));
  } else if (target >= 0) {
    master.Delete(target);
  }
  // The tables of the [Salary] section join the list only for a user with the salary role. They
  // then pass the same test for the value 1 as the others.
  if (Environment->HasRole(akSalary)) {
    TStringList salary;
    ini.ReadSectionValues(QStringLiteral("Salary"), salary);
    master.AddStrings(salary);
  }
  auto session = Session();
  for (int i = 0; i < master.Count(); ++i) {
    if (master.ValueFromIndex(i).trimmed() != u"1") continue;
    const QString key = master.Names(i);
    // In this data folder a table is a table of the database: it goes as a table file.
    QString table;
    try {
      // A name that the catalogue refuses, or a table that does not exist in the database, is left
      // out without an error, so one outdated settings line does not stop the whole list.
      table = TVesmarUpdateFileMaker::CheckedTableName(key);
    } catch (const EUpdateFileError&) {
      continue;
    }
    if (!session->TableExists(table)) continue;
    const QString file = TTableFile::Export(*session, table, OutputDir);
    ClearPersonalNumbers(*session, file);
    files.append(file);
    fileList.Add(QFileInfo(file).fileName() + u'=');
  }
  if (Environment->Ranking.UseGlobalRanking && Environment->Ranking.RankingMaster) {
    for (const char* t : {"Ranking_Shop", "Ranking_Staff"}) {
      const QString table = QString::fromLatin1(t);
      if (session->TableExists(table)) files.append(TTableFile::Export(*session, table, OutputDir));
      fileList.Add(table + QStringLiteral(".DB="));
      fileList.Add(table + QStringLiteral(".PX="));
    }
  }
  // This call adds the line for MasterConfig.cfg to fileList, so it has to come before Files.txt
  // is saved.
  WriteMasterConfig(fileList, files);
  fileList.SaveToFile(OutputDir + QStringLiteral("Files.txt"));
  files.append(OutputDir + QStringLiteral("Files.txt"));
  return true;
}

// ---- logs ----------------------------------------------------------------------------

int TDModuleCommunicate::AddSendLog(TVesmarSendLogItem& item) {
  // Writes the item over its existing row, or inserts it if there is none, so the same item can be
  // logged at the start of a transfer and again at its end. The return value is the LogID, or 0
  // when the log table is missing or the database reports an error.
  auto session = Session();
  if (!session->TableExists(QStringLiteral("Log_Send.db"))) return 0;
  const QString table = session->TableIdent(QStringLiteral("Log_Send.db"));
  const int shopID = item.Shop ? item.Shop->ID() : item.ShopID;
  try {
    // The next number is taken inside the write transaction (BEGIN IMMEDIATE), so two PCs
    // finishing at once wait for each other instead of sharing one LogID.
    TDbTransaction tx(*session);
    // Numbers run separately for each shop: if the shop's highest LogID is 41 the new one is 42,
    // and a shop without rows starts at 1. The number is stored in the item, so a later call with
    // the same item updates this row.
    if (item.ID <= 0)
      item.ID = session->SelectValue(QStringLiteral("SELECT COALESCE(MAX(\"LogID\"), 0) + 1 FROM %1 WHERE \"ShopID\" = ?").arg(table),
                                     {shopID})
                    .toInt();
    // A date of 0 means "no period" and is stored as NULL. LoadLogs reads NULL back as 0.
    const QVariant start = item.StartDate > 0 ? QVariant(item.StartDate) : QVariant();
    const QVariant end = item.EndDate > 0 ? QVariant(item.EndDate) : QVariant();
    // The order must match the SET list below and the columns after LogID in the INSERT. The file
    // name is limited by bytes in code page 932, not by characters: 60 bytes hold 30 two-byte
    // characters.
    const QVariantList values{std::floor(item.Date), item.Time, item.Status, item.Kind,
                              Cp932LeftBytes(item.FileName, 60), start, end, item.Detail.join(QStringLiteral("\r\n"))};
    QVariantList update = values;
    update << shopID << item.ID;
    const int changed = session->ExecNative(
        QStringLiteral("UPDATE %1 SET \"Date\"=?, \"Time\"=?, \"Status\"=?, \"Kind\"=?, \"FileName\"=?, \"StartDate\"=?, "
                       "\"EndDate\"=?, \"Detail\"=? WHERE \"ShopID\"=? AND \"LogID\"=?")
            .arg(table),
        update);
    // No row was changed, so the item is new. The keys come first in the INSERT, whereas the
    // UPDATE takes them last for its WHERE clause.
    if (changed == 0) {
      QVariantList insert{shopID, item.ID};
      insert << values;
      session->ExecNative(QStringLiteral("INSERT INTO %1 (\"ShopID\", \"LogID\", \"Date\", \"Time\", \"Status\", \"Kind\", "
                                         "\"FileName\", \"StartDate\", \"EndDate\", \"Detail\") VALUES (?,?,?,?,?,?,?,?,?,?)")
                              .arg(table),
                          insert);
    }
    tx.Commit();
  } catch (const std::exception&) {
    return 0;
  }
  return item.ID;
}

// Fills the list with the send or receive log of one shop, ordered by number. With byDate the day
// of the transfer has to lie in the range. Otherwise the first or last day of the transferred
// period has to: a log for 1 to 15 January is found by a search for 10 to 20 January through its
// EndDate.
void TDModuleCommunicate::LoadLogs(bool sendLog, int shopID, bool byDate, TVesmarCommunicateLogItemList& list,
                                   TDateTime startDate, TDateTime endDate) {
  list.Clear();
  auto session = Session();
  const QString table = session->TableIdent(sendLog ? QStringLiteral("Log_Send.db") : QStringLiteral("Log_Recv.db"));
  const double from = std::floor(startDate), to = std::floor(endDate) + 1;
  const QString where = byDate ? QStringLiteral("(\"Date\" >= ? AND \"Date\" < ?)")
                               : QStringLiteral("((\"StartDate\" >= ? AND \"StartDate\" < ?) OR (\"EndDate\" >= ? AND \"EndDate\" < ?))");
  // The shop is bound twice because the query uses BETWEEN with equal limits. The search by period
  // has two date pairs, so it needs the two bounds a second time.
  QVariantList params{shopID, shopID, from, to};
  if (!byDate) params << from << to;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT \"LogID\", \"ShopID\", \"Date\", \"Time\", \"Status\", \"FileName\", \"Kind\", \"StartDate\", "
                     "\"EndDate\", \"Detail\" FROM %1 WHERE \"ShopID\" BETWEEN ? AND ? AND %2 ORDER BY \"LogID\"")
          .arg(table, where),
      params);
  for (const auto& r : rows) {
    auto item = std::make_unique<TVesmarSendLogItem>();
    item->ID = r[0].toInt();
    item->ShopID = r[1].toInt();
    // The shop belongs to ShopList, not to the item. It is null when there is no list, and ShopID
    // still tells which shop it was.
    item->Shop = ShopList ? static_cast<TShop*>(ShopList->FindByID(item->ShopID)) : nullptr;
    item->Date = r[2].toDouble();
    item->Time = r[3].toDouble();
    item->Status = r[4].toInt();
    item->FileName = r[5].toString();
    item->Kind = r[6].toInt();
    item->StartDate = r[7].toDouble();
    item->EndDate = r[8].toDouble();
    QString detail = r[9].toString();
    // AddSendLog joins the lines with CR LF, so they are reduced to LF before splitting. Empty
    // text has to become an empty list, because split would return one empty line.
    detail.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    item->Detail = detail.isEmpty() ? QStringList() : detail.split(u'\n');
    list.Add(std::move(item));
  }
}

// ---- archives and upload -------------------------------------------------------------

std::unique_ptr<TArchiveFile> TDModuleCommunicate::NewArchiver(const QString& archiveName) const {
  // Returns an archiver that masks settings files while packing. Only the packed copy is changed;
  // the file on disk keeps its values. MasterConfig.cfg goes through this filter as well, which is
  // why MaskIniSecrets makes an exception for the access-control digest.
  auto archiver = std::make_unique<TArchiveFile>();
  archiver->FileName = archiveName;
  archiver->Filter = [](const QString& path, const QByteArray& data) {
    return CommunicateIsSettingsFile(path) ? MaskIniSecrets(data) : data;
  };
  return archiver;
}

void TDModuleCommunicate::SetupFTP(TFtpClient& ftp) {
  ftp.Account.Host = Environment->FTP.ServerName;
  // A port of 0 or less counts as not configured and gives 21, the standard FTP port.
  ftp.Account.Port = Environment->FTP.PortNo > 0 ? Environment->FTP.PortNo : 21;
  ftp.Account.UserName = Environment->FTP.UserName;
  ftp.Account.Password = Environment->FTP.Password;
  ftp.Account.Passive = Environment->FTP.Passive;
  ftp.Account.UseTls = Environment->ReadString(QStringLiteral("FTP"), QStringLiteral("UseTLS"), QStringLiteral("0")) == u"1";
  // The setting is in seconds and the client takes milliseconds, so 30 becomes 30000. With 0 or
  // less the client keeps its own limit.
  if (Environment->FTP.TimeOut > 0) ftp.Timeouts.ConnectMs = Environment->FTP.TimeOut * 1000;
  ftp.Timeouts.TotalMs = 60 * 60 * 1000;  // an archive may take long; the connect limit still holds
}

void TDModuleCommunicate::UploadArchive(TFtpClient& ftp, const QString& base, const QString& folder,
                                        const QString& fileName) {
  // The base folder has to be entered first, because List and MakeDir below work on the current
  // directory. The client must already be connected to the account.
  ftp.ChangeDir(base);
  // The folder as the server spells it (its names may be case-sensitive).
  QString target;
  for (const QString& name : ftp.List())
    if (target.isEmpty() && name.compare(folder, Qt::CaseInsensitive) == 0) target = name;
  // Only when no listed name matches, ignoring case, is the folder made with the local spelling.
  // Creating it without this search could leave "Shop3" and "SHOP3" side by side on a
  // case-sensitive server.
  if (target.isEmpty()) {
    ftp.MakeDir(folder);
    target = folder;
  }
  ftp.ChangeDir(target);
  ftp.Store(fileName, QFileInfo(fileName).fileName());
}

// ---- receiving -----------------------------------------------------------------------

namespace {

// Work folders of imports whose process has ended (killed in the middle): nobody else will
// remove them.
void CommunicateRemoveStaleWorkFolders(const QString& folder) {
  // The process number in the folder name, as ApplyUpdateArchive writes it, tells whose folder it
  // is. In Received_4711_data it is 4711.
  static const QRegularExpression name(QStringLiteral("^Received_(\\d+)_"));
  for (const QFileInfo& dir : QDir(folder).entryInfoList({QStringLiteral("Received_*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QRegularExpressionMatch m = name.match(dir.fileName());
    const qint64 pid = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    // The folders of this process and of processes still running are kept, since an import may be
    // using them. A running process has an entry under /proc. A name without a usable number gives
    // 0 and its folder is removed.
    if (pid == QCoreApplication::applicationPid()) continue;
    if (pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) continue;
    QDir(dir.absoluteFilePath()).removeRecursively();
  }
}

// The shop of a ShopConfig.cfg: the key of its first section's line.
int CommunicateShopOfConfig(const QString& file) {
  // Section headers have no number before a "=", so they are passed over and the first line such
  // as "3=1" gives shop 3. The result 0 means that the shop is unknown, and ApplyUpdateArchive
  // then refuses any row that carries a ShopID.
  if (!QFile::exists(file)) return 0;
  TStringList lines;
  lines.LoadFromFile(file);
  for (int i = 0; i < lines.Count(); ++i) {
    bool number = false;
    const int shop = lines.Names(i).trimmed().toInt(&number);
    if (number) return shop;
  }
  return 0;
}

// The rows of one received table file, read whole before anything is deleted.
struct CommunicateTable {
  QString Table;  // the catalogue's name
  // The names are already quoted, because they are joined straight into SQL. The values of each
  // row are in this same order.
  QStringList Columns;
  std::vector<std::vector<QVariant>> Rows;
};

}  // namespace

// Applies a received update archive and returns the names of the tables whose rows were written.
// It works in two phases: unpack, check and read everything into memory, then delete and insert.
// An exception in the first phase leaves the database as it was, and the archive itself is not
// touched in either phase.
QStringList TDModuleCommunicate::ApplyUpdateArchive(const QString& archiveName) {
  const QString archiveFile = QFileInfo(archiveName).fileName();
  // Builds the exception for the caller to throw. Its text says that no data was changed, so it
  // must be used only before the transaction below starts.
  const auto refuse = [&](const QString& what) {
    return EUpdateFileError(QStringLiteral("受信したファイル %1 は更新できません。%2\n"
                                           "データは何も変更していません。受信したファイルはそのまま残してあります。")
                                .arg(archiveFile, what));
  };
  TLhaReader reader(archiveName);
  // [Communicate] MaxReceiveFileSize: the largest file a received archive may unpack, in MB.
  reader.MaxEntrySize = TLhaReader::ReceivedMaxEntrySize;
  bool sized = false;
  const qint64 maxMB =
      Environment ? Environment->ReadString(QStringLiteral("Communicate"), QStringLiteral("MaxReceiveFileSize"), QString())
                        .trimmed()
                        .toLongLong(&sized)
                  : 0;
  // A missing, non-numeric, zero or negative setting keeps the limit set above. A value of 50
  // gives 50 * 1024 * 1024 = 52428800 bytes for each file.
  if (sized && maxMB > 0) reader.MaxEntrySize = maxMB * 1024 * 1024;
  CommunicateRemoveStaleWorkFolders(OutputDir);
  // The process number keeps two programs that import an archive of the same name in separate
  // folders, and lets CommunicateRemoveStaleWorkFolders recognize abandoned ones.
  const QString work = OutputDir + QStringLiteral("Received_%1_").arg(QCoreApplication::applicationPid()) +
                       QFileInfo(archiveName).completeBaseName();
  // A folder left by an earlier attempt in this process could hold files that this archive lacks,
  // and they would pass for packed ones.
  QDir(work).removeRecursively();
  // Whatever ends the update (a refused or broken archive, a bad file list, a failed
  // table), nothing it unpacked stays behind.
  struct TWorkFolder {
    QString Path;
    ~TWorkFolder() { QDir(Path).removeRecursively(); }
  } workFolder{work};
  reader.ExtractAll(work);
  TStringList list;
  if (!QFile::exists(work + QStringLiteral("/FileList.txt")))
    throw EUpdateFileError(QStringLiteral("受信したファイル %1 は更新データではありません。").arg(archiveFile));
  list.LoadFromFile(work + QStringLiteral("/FileList.txt"));
  const auto packed = [&](const QString& name) { return QFileInfo(work + u'/' + name).isFile(); };

  // Every file is checked and every row read before anything is deleted.
  std::vector<CommunicateDelete> deletes;
  QStringList tables;
  for (int i = 0; i < list.Count(); ++i) {
    const QString name = list.Names(i), kind = list.ValueFromIndex(i).trimmed();
    // The names are appended to the work folder's path below, so each must be a plain file name.
    // This is tested before the entry is used in any way.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
      throw EUpdateFileError(QStringLiteral("受信したファイル一覧に不正な名前 %1 があります。").arg(name));
    const QString base = QFileInfo(name).completeBaseName();
    // Kind "e" with a .sql name is a delete statement and kind "u" is a table. Other entries, such
    // as ShopConfig.cfg=e, need no action here.
    if (kind == u"e" && name.endsWith(QStringLiteral(".sql"), Qt::CaseInsensitive)) {
      if (!packed(name)) {
        // A table whose extraction failed at the sender is neither packed nor deleted; a
        // table packed without its delete statement is a damaged archive.
        if (packed(base + QStringLiteral(".db")))
          throw refuse(QStringLiteral("%1 の削除指定のファイル %2 が入っていません。").arg(base + QStringLiteral(".db"), name));
        continue;
      }
      TStringList sql;
      sql.LoadFromFile(work + u'/' + name);
      deletes.push_back(CommunicateParseDelete(sql.Text().trimmed(), name));
    } else if (kind == u"u") {
      const QString table = TVesmarUpdateFileMaker::CheckedTableName(name);
      // A delete statement without its table file would remove the period and put nothing back, so
      // that archive is refused. When both are absent the sender could not export the table and it
      // is skipped.
      if (!packed(TTableCatalogue::BaseName(table) + QStringLiteral(".db"))) {
        if (packed(base + QStringLiteral(".sql")))
          throw refuse(QStringLiteral("テーブルのファイル %1 が入っていません。").arg(name));
        continue;
      }
      tables.append(table);
    }
  }
  // The shop the archive covers: the one its delete statements name, or its shop settings.
  std::set<int> shops;
  // Several tables usually name the same shop, and the set reduces them to one entry. More than
  // one entry means that the archive mixes shops.
  for (const CommunicateDelete& d : deletes) shops.insert(d.ShopID);
  if (shops.size() > 1) throw refuse(QStringLiteral("複数の店舗の削除指定が入っています。"));
  const int shop = shops.empty() ? CommunicateShopOfConfig(work + QStringLiteral("/ShopConfig.cfg")) : *shops.begin();

  auto session = Session();
  std::vector<CommunicateTable> contents;
  for (const QString& table : tables) {
    const QString fileName = TTableCatalogue::BaseName(table) + QStringLiteral(".db");
    const QString file = work + u'/' + fileName;
    QString detail;
    if (!TTableFile::CheckTableFile(file, &detail)) {
      AddErrorLogLine(QStringLiteral(" [EUpdateFileError] ") + detail);
      throw refuse(QStringLiteral("テーブルのファイル %1 が壊れているか、テーブルではありません。送信元で作り直してもらってください。")
                       .arg(fileName));
    }
    CommunicateTable t;
    t.Table = table;
    try {
      auto source = TDbSession::OpenFile(file, false);
      // The table inside the file is found by position, so its name there need not match the
      // catalogue's spelling.
      const QString sourceTable = source->TableNames().value(0);
      // The file's rows replace those of the same key; only columns both sides know.
      QStringList have;
      // Names are compared in lower case. A column that only one side knows is left out, so sender
      // and receiver may differ in their table columns.
      for (const TDbColumnInfo& c : session->Columns(table)) have << c.Name.toLower();
      int shopColumn = -1;
      for (const TDbColumnInfo& c : source->Columns(sourceTable))
        if (have.contains(c.Name.toLower())) {
          // The size before the append is the column's position in the SELECT, and so in each row.
          // It stays -1 for a table without a ShopID, whose rows are taken without the shop test.
          if (c.Name.compare(QStringLiteral("ShopID"), Qt::CaseInsensitive) == 0) shopColumn = static_cast<int>(t.Columns.size());
          t.Columns << TDbSession::QuoteIdent(c.Name);
        }
      if (t.Columns.isEmpty()) continue;
      for (auto& row : source->SelectRows(
               QStringLiteral("SELECT %1 FROM %2").arg(t.Columns.join(u','), TDbSession::QuoteIdent(sourceTable)))) {
        if (shopColumn >= 0) {
          const QVariant& rowShop = row[static_cast<size_t>(shopColumn)];
          // Each row has to belong to the shop that the archive covers. If the statements name
          // shop 3, a row of shop 4 or a row without a shop refuses the whole archive. Shop 0
          // means unknown, and no row with a ShopID is accepted then.
          if (rowShop.isNull() || rowShop.toInt() != shop || shop == 0)
            throw refuse(QStringLiteral("テーブルのファイル %1 に、この更新データの店舗 (%2) ではない店舗 (%3) の行が入っています。"
                                        "送信元に確認してください。")
                             .arg(fileName, shop ? QString::number(shop) : QStringLiteral("不明"),
                                  rowShop.isNull() ? QStringLiteral("なし") : rowShop.toString()));
        }
        t.Rows.push_back(std::move(row));
      }
    } catch (const EDatabaseError& e) {
      AddErrorLogLine(QStringLiteral(" [EUpdateFileError] %1: %2").arg(file, ErrorLogText(e)));
      throw refuse(QStringLiteral("テーブルのファイル %1 を読めません。送信元で作り直してもらってください。").arg(fileName));
    }
    contents.push_back(std::move(t));
  }

  // All or nothing: the deletes and the rows of every table in one transaction.
  TDbTransaction tx(*session);
  // All deletes run before the first insert, otherwise they would remove the rows just received.
  for (const CommunicateDelete& d : deletes) {
    QString sql = QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ?").arg(session->TableIdent(d.Table));
    QVariantList params{d.ShopID};
    if (!d.Fields.isEmpty()) {
      QStringList any;
      for (const QString& f : d.Fields) {
        // A row is deleted when at least one of the date fields lies in the period. For 01/01/2024
        // to 01/31/2024 the bounds are 45292 and 45323, the second excluded, so times during the
        // last day are covered, as in the sender's select.
        any.append(QStringLiteral("(%1 >= ? AND %1 < ?)").arg(TDbSession::QuoteIdent(f)));
        params << std::floor(d.Start) << std::floor(d.End) + 1;
      }
      sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + u')';
    }
    session->ExecNative(sql, params);
  }
  if (OnApplyProgress) OnApplyProgress(0, static_cast<int>(contents.size()));
  QStringList changed;
  for (const CommunicateTable& t : contents) {
    // Rows with the same key can remain after the deletes, for example with a date outside the
    // period. REPLACE overwrites them where a plain INSERT would fail. Three columns give the
    // placeholders "?,?,?".
    const QString insert = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                               .arg(session->TableIdent(t.Table), t.Columns.join(u','),
                                    QStringList(t.Columns.size(), QStringLiteral("?")).join(u','));
    for (const auto& row : t.Rows) session->ExecNative(insert, QVariantList(row.begin(), row.end()));
    changed.append(t.Table);
    // The handler runs while the write transaction is open, so the time it takes prolongs the lock
    // on the database.
    if (OnApplyProgress) OnApplyProgress(static_cast<int>(changed.size()), static_cast<int>(contents.size()));
  }
  tx.Commit();
  return changed;
}

// ---- program information and support mail -------------------------------------------

int TDModuleCommunicate::ListFolderFiles(const QString& folder, const QString& mask, QStringList& lines) const {
  // Clears the given list and fills it with one line per file: name, quoted time of change and
  // size, separated by tabs. Hidden files are included, and the result is the number of lines.
  lines.clear();
  const QFileInfoList files = QDir(folder).entryInfoList({mask}, QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& f : files) {
    // The size is rounded to whole kilobytes: 1536 bytes are 1.5 and show as 2KB, while 400 bytes
    // show as 0KB.
    QString line = f.fileName() + u'\t' + u'"' +
                   FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), FromQDateTime(f.lastModified())) + u'"' + u'\t' +
                   FormatFloat(QStringLiteral(",0KB"), std::round(f.size() / 1024.0));
    if (f.suffix().compare(QStringLiteral("exe"), Qt::CaseInsensitive) == 0) line += u'\t' + ProgramProductVersion();
    lines.append(line);
  }
  return static_cast<int>(lines.size());
}

// Collects facts about the program, the computer and the folders in INI form and returns the
// file's path. The name contains only the version, so a new run replaces the file of the same
// version. It works without an Environment; the paths then fall back to the given folder or stay
// empty.
QString TDModuleCommunicate::WriteProgramInfo(const QString& folder) const {
  const QString version = ProgramProductVersion();
  const QString fileName = IncludeTrailingPathDelimiter(folder) + QStringLiteral("Program_Ver_") + version + QStringLiteral(".ini");
  const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QStringLiteral("Vesmar_J");
  QStringList l;
  l << QStringLiteral(";VESMAR プログラム情報ファイル") << QStringLiteral(";Generated by ") + QFileInfo(program).fileName()
    << QStringLiteral(";Generated ") + CommunicateTimeStamp();
  l << QStringLiteral("[Program]") << QStringLiteral("FileName=") + QFileInfo(program).fileName()
    << QStringLiteral("Path=") + (Environment ? Environment->ProgramDir : QString()) << QStringLiteral("Version=") + version
    << QStringLiteral("Session.NetFileDir=") + SessionNetFileDir() << QStringLiteral("Session.PrivateDir=") + SessionPrivateDir();
  l << QStringLiteral("[System]") << QStringLiteral("ComputerName=") + QSysInfo::machineHostName()
    << QStringLiteral("UserName=") + qEnvironmentVariable("USER");
  {
    QString cpu, mhz;
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& line : f.readAll().split('\n')) {
        // /proc/cpuinfo repeats these lines for each processor, so only the first of each is kept.
        if (cpu.isEmpty() && line.startsWith("model name")) cpu = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
        if (mhz.isEmpty() && line.startsWith("cpu MHz")) mhz = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
      }
    l << QStringLiteral("Processer=") + cpu + u' ' + FormatFloat(QStringLiteral(",0"), mhz.toDouble()) + QStringLiteral("MHz");
  }
  l << QStringLiteral("OperatingSystem=") + QSysInfo::kernelType()
    << QStringLiteral("OperationSystemVersion=") + QSysInfo::kernelVersion() << QStringLiteral("CSDVersion=")
    << QStringLiteral("WindowsName=") + QSysInfo::prettyProductName() << QStringLiteral("ProductID=");
  {
    qint64 total = 0, available = 0;
    QFile f(QStringLiteral("/proc/meminfo"));
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.simplified().split(' ');
        // simplified() reduces the run of spaces after the label to one, so p[1] is the number.
        // The values are in kB: 16384000 becomes 16,000MB after the division below.
        if (p.size() >= 2 && p[0] == "MemTotal:") total = p[1].toLongLong();
        if (p.size() >= 2 && p[0] == "MemAvailable:") available = p[1].toLongLong();
      }
    // Memory that could be freed for programs counts as available, not as used. With 16384000 in
    // total and 4096000 available, 12288000 are used, which is 75%. If the file could not be read
    // the total is 0, and the rate is set to 0 instead of dividing by it.
    const double used = static_cast<double>(total - available);
    l << QStringLiteral("TotalMemory=") + FormatFloat(QStringLiteral(",0MB"), total / 1024.0)
      << QStringLiteral("UsedMemory=") + FormatFloat(QStringLiteral(",0MB"), used / 1024.0)
      << QStringLiteral("UsedMemoryRate=") + QString::number(total > 0 ? qRound(used * 100 / total) : 0) + u'%';
  }
  l << QStringLiteral("WindowsDir=") << QStringLiteral("SystemDir=");
  {
    QString mac;
    for (const QString& dev : QDir(QStringLiteral("/sys/class/net")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      // The loopback device has no hardware address of its own. The first other device, in name
      // order, with a non-empty address is taken.
      if (dev == u"lo") continue;
      QFile f(QStringLiteral("/sys/class/net/") + dev + QStringLiteral("/address"));
      if (f.open(QIODevice::ReadOnly)) {
        mac = QString::fromLatin1(f.readAll()).trimmed().toUpper();
        if (!mac.isEmpty()) break;
      }
    }
    l << (mac.isEmpty() ? QStringLiteral("MacAddress=Error") : QStringLiteral("MacAddress=") + mac);
    // The disk's serial number is not readable without administrator rights here.
    l << QStringLiteral("IDESerial=Error");
  }
  // Screen data exists only when the application object is a GUI one. Without it the size is given
  // as 0 and the resolution as 96.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  l << QStringLiteral("Screen.Width=%1").arg(screen ? screen->geometry().width() : 0)
    << QStringLiteral("Screen.Height=%1").arg(screen ? screen->geometry().height() : 0)
    << QStringLiteral("Screen.PixelsPerInch=%1").arg(screen ? qRound(screen->logicalDotsPerInch()) : 96);
  l << QStringLiteral("[Printers]");
  for (const QString& p : QPrinterInfo::availablePrinterNames()) l << p;
  l << QStringLiteral("[CurrentPrinter]");
  const QPrinterInfo current = QPrinterInfo::defaultPrinter();
  if (current.isNull()) {
    l << QStringLiteral("Printer Error");
  } else {
    // The page size is computed for a fixed 300 dots per inch, so the two DPI lines must state the
    // same number.
    const QPageSize size = current.defaultPageSize();
    l << QStringLiteral("PrinterName=") + current.printerName()
      << QStringLiteral("PageWidth=%1").arg(size.sizePixels(300).width())
      << QStringLiteral("PageHeight=%1").arg(size.sizePixels(300).height()) << QStringLiteral("DPI.x=300")
      << QStringLiteral("DPI.y=300");
  }
  QStringList files;
  l << QStringLiteral("[ProgramDir]");
  // ListFolderFiles clears its list on each call, so the same variable serves both folders once
  // its lines have been appended.
  ListFolderFiles(Environment ? Environment->ProgramDir : folder, QStringLiteral("*"), files);
  l << files;
  l << QStringLiteral("[DatabaseDir]");
  ListFolderFiles(Environment ? Environment->DatabaseDir : QString(), QStringLiteral("*"), files);
  l << files;
  l << QStringLiteral("[Process]");
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    // The folders under /proc with a numeric name are the running processes. One that ends during
    // the loop can no longer be opened and is skipped.
    pid.toInt(&numeric);
    if (!numeric) continue;
    QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
    if (f.open(QIODevice::ReadOnly)) l << QString::fromLocal8Bit(f.readAll()).trimmed();
  }
  l << QStringLiteral("[upload]");
  const QString upload =
      Environment ? Environment->GVXRanking.ExportDir : IncludeTrailingPathDelimiter(folder) + QStringLiteral("upload");
  for (const QString& csv : QDir(upload).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
    l << csv;
  TStringList out(l);
  out.SaveToFile(fileName);
  return fileName;
}

// Sends the support information with the optional file attached. Environment must be set. A failed
// transfer leaves the method as an exception, so the result is true whenever it returns.
bool TDModuleCommunicate::SendSupportMail(const QString& attachFile) {
  const TSupportMailEnv& env = Environment->SupportMail;
  // The information file and the settings files of the installation (the folder of the
  // main INI file).
  const QString programDir = Environment->InstallationDir;
  // This has to come before the attachments are collected: the file ends in .ini and lies in the
  // same folder, so the loop below picks it up with the settings files.
  WriteProgramInfo(programDir);
  const QString shopName = CurrentShop ? CurrentShop->GetCaption() : Environment->CompanyName;
  TMailMessage m;
  m.FromAddress = env.FromAddress;
  for (const QString& a : MailListToCommaText(env.ToAddress).split(u',', Qt::SkipEmptyParts)) m.To.append(a.trimmed());
  m.Subject = (env.Subject.isEmpty() ? QStringLiteral("環境情報") : env.Subject) + u' ' + shopName;
  m.Body = QStringLiteral("サポート情報\r\n") + shopName + QStringLiteral("\r\nCompanyID=%1\r\nShopID=%2\r\n送信日時:")
                                                              .arg(Environment->CompanyID)
                                                              .arg(Environment->ShopID) +
           CommunicateTimeStamp();
  // Settings files go with their secrets removed.
  for (const QFileInfo& f : QDir(programDir).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
    QFile in(f.absoluteFilePath());
    // The masking works on the bytes in memory, so the installed settings keep their passwords. A
    // file that cannot be opened is left out.
    if (in.open(QIODevice::ReadOnly)) m.Attachments.append({f.fileName(), MaskIniSecrets(in.readAll())});
  }
  if (env.AttachLogFiles)
    for (const QFileInfo& f : QDir(Environment->LogDir).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Name))
      m.AttachFile(f.absoluteFilePath());
  if (!attachFile.isEmpty() && QFile::exists(attachFile)) m.AttachFile(attachFile);
  TSmtpClient smtp;
  smtp.Account.Host = env.SMTPServer;
  // Port 587, the standard one for mail submission, is used when none is configured.
  smtp.Account.Port = env.SMTPPort > 0 ? env.SMTPPort : 587;
  // The sender's address doubles as the login name. Without authentication the user name stays
  // empty.
  smtp.Account.UserName = env.AuthSMTP ? env.FromAddress : QString();
  smtp.Account.Password = env.SMTPPassword;
  smtp.Account.Auth = env.AuthSMTP ? TSmtpAccount::TAuth::Login : TSmtpAccount::TAuth::None;
  smtp.Account.UseTls =
      Environment->ReadString(QStringLiteral("SupportMail"), QStringLiteral("UseTLS"), QStringLiteral("0")) == u"1";
  // The log is emptied before each sending and so holds the protocol of the latest attempt only,
  // also when it failed.
  MailLog.clear();
  smtp.OnProtocolLine = [this](const QString& line) { MailLog.append(line); };
  AutoDialConnect();
  // The connection has to be hung up on both paths, so the exception is caught only for that and
  // then passed on.
  try {
    smtp.Send(m);
  } catch (...) {
    AutoDialHangup();
    throw;
  }
  AutoDialHangup();
  return true;
}

void TDModuleCommunicate::SendSystemData(TDateTime startDate, TDateTime endDate) {
  // The name carries the shop and the time to the second, for example
  // VESMAR_DATA_3_20240105_093000_SYS.Lzh, so repeated runs do not overwrite each other's archive.
  const QString archive = OutputDir + QStringLiteral("VESMAR_DATA_%1_").arg(FMaker->ShopID) +
                          FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) + QStringLiteral("_SYS.Lzh");
  QStringList files;
  MakeUpdateData(files, startDate, endDate);
  // Packing has to follow MakeUpdateData, which fills the list, and precede the mail, because
  // SendSupportMail leaves out an attachment that does not exist. The archive stays in OutputDir
  // afterwards.
  NewArchiver(archive)->Pack(files);
  SendSupportMail(archive);
}
