#include "database/exchange/VesmarUpdateFileMaker.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/TableCatalogue.h"
#include "platform/db/DbSession.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString UpdateFileMakerDateLiteral(TDateTime d) {
  return u'\'' + FormatDateTime(QStringLiteral("mm/dd/yyyy"), d) + u'\'';
}

}  // namespace

TVesmarUpdateFileMaker::TVesmarUpdateFileMaker(const QString& fileName) {
  Shop = CurrentShop;
  ShopID = Shop ? Shop->ID() : (Environment ? Environment->ShopID : 0);
  StartDate = Date();
  EndDate = Date();
  QString name = fileName;
  if (name.isEmpty()) name = DefaultSendListFileName();
  SetFileName(name);
}

QString TVesmarUpdateFileMaker::DefaultSendListFileName() {
  if (!Environment) return QString();
  const QString own = IncludeTrailingPathDelimiter(Environment->InstallationDir) + QStringLiteral("Vesmar_R.ini");
  if (Environment->InstallationDir.isEmpty() || QFile::exists(own)) return own;
  return Environment->ProgramDir + QStringLiteral("Vesmar_R.ini");
}

QString TVesmarUpdateFileMaker::WritableFileName() {
  // The lists installed with the program are the installation's from its first change on:
  // the counters are written into a copy in the installation's folder, never beside the
  // program.
  if (!Environment || Environment->InstallationDir.isEmpty() ||
      FileName != Environment->ProgramDir + QStringLiteral("Vesmar_R.ini"))
    return FileName;
  const QString own = IncludeTrailingPathDelimiter(Environment->InstallationDir) + QStringLiteral("Vesmar_R.ini");
  if (own == FileName) return FileName;
  if (!QFile::exists(own) && QFile::exists(FileName) && !QFile::copy(FileName, own))
    throw EInOutError(QStringLiteral("ファイル %1 を作成できません。").arg(own));
  if (QFile::exists(own))
    QFile::setPermissions(own, QFile::permissions(own) | QFileDevice::WriteOwner);
  FileName = own;
  return FileName;
}

void TVesmarUpdateFileMaker::SetFileName(const QString& name) {
  FileName = name;
  LoadSettings();
}

void TVesmarUpdateFileMaker::LoadSettings() {
  UpdateFiles.Clear();
  DisableDeleteSQLFiles.Clear();
  AllSendFiles.Clear();
  if (!FileName.isEmpty()) {
    TIniFile ini(FileName);
    ini.ReadSectionValues(QStringLiteral("UpdateFiles"), UpdateFiles);
    ini.ReadSectionValues(QStringLiteral("DisableDeleteSQLFiles"), DisableDeleteSQLFiles);
    ini.ReadSectionValues(QStringLiteral("AllSendFiles"), AllSendFiles);
  }
  // Targets go to the head office whole when the shops enter them, else not at all.
  int target = -1;
  for (int i = 0; i < UpdateFiles.Count(); ++i)
    if (UpdateFiles.Names(i).compare(QStringLiteral("Target.db"), Qt::CaseInsensitive) == 0) target = i;
  const bool byShop = Environment && Environment->Target.InputByShop;
  if (byShop && target < 0) UpdateFiles.Add(QStringLiteral("Target.db="));
  if (!byShop && target >= 0) UpdateFiles.Delete(target);
}

QStringList TVesmarUpdateFileMaker::FieldsOf(const QString& value) {
  QStringList fields;
  for (const QString& f : value.split(u','))
    if (!f.trimmed().isEmpty()) fields.append(f.trimmed());
  return fields;
}

QString TVesmarUpdateFileMaker::CheckedTableName(const QString& name) {
  const TCatalogueTable* table = TTableCatalogue::FindTable(name.trimmed());
  if (!table || name.trimmed().startsWith(u'~'))
    throw EUpdateFileError(QStringLiteral("Vesmar_R.ini のテーブル名 %1 は使えません。設定ファイルを確認してください。").arg(name));
  return QString::fromLatin1(table->Name);
}

QString TVesmarUpdateFileMaker::CheckedFieldName(const QString& table, const QString& field) {
  const TCatalogueTable* t = TTableCatalogue::FindTable(table);
  if (t) {
    for (const TCatalogueField* f : TTableCatalogue::Fields(*t))
      if (QString::fromLatin1(f->Name).compare(field.trimmed(), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(f->Name);
  }
  throw EUpdateFileError(
      QStringLiteral("Vesmar_R.ini のフィールド名 %1（%2）は使えません。設定ファイルを確認してください。").arg(field, table));
}

TUpdateSelect TVesmarUpdateFileMaker::MakeSelectSQL(int index) {
  const QString key = UpdateFiles.Names(index);
  const QString table = CheckedTableName(key);
  const QStringList fields = FieldsOf(UpdateFiles.ValueFromIndex(index));
  bool ok = false;
  const int count = AllSendFiles.Values(key).trimmed().toInt(&ok);
  const int whole = ok ? count : 0;
  const QString from = QStringLiteral("SELECT D.* FROM %1 D WHERE ").arg(TDbSession::QuoteIdent(table));
  TUpdateSelect s;
  if (fields.isEmpty() || whole > 0) {
    s.SQL = from + QStringLiteral("D.\"ShopID\" = :SHOPID");
    s.Params = {ShopID};
    s.WholeTable = true;
    if (whole > 0 && !FPendingAllSend.contains(key)) FPendingAllSend.append(key);
  } else if (TTableCatalogue::BaseName(table).compare(QStringLiteral("Cust_pt"), Qt::CaseInsensitive) == 0) {
    // Point records go by their own day, whatever date fields the settings list. The table
    // has no staff column: the shop selects them like every other table.
    s.SQL = from + QStringLiteral("D.\"ShopID\" = :SHOPID AND D.\"Date\" BETWEEN :START AND :END");
    s.Params = {ShopID, std::floor(StartDate), std::floor(EndDate)};
  } else {
    QStringList any;
    for (const QString& f : fields)
      any.append(QStringLiteral("D.%1 BETWEEN :START AND :END").arg(TDbSession::QuoteIdent(CheckedFieldName(table, f))));
    s.SQL = from + QStringLiteral("D.\"ShopID\" = :SHOPID AND (") + any.join(QStringLiteral(" OR ")) + u')';
    // A date field may carry a time of day: the end day counts whole.
    s.Params = {ShopID, std::floor(StartDate), std::floor(EndDate)};
  }
  return s;
}

QString TVesmarUpdateFileMaker::MakeDeleteSQL(int index) const {
  const QString table = CheckedTableName(UpdateFiles.Names(index));
  QStringList fields = FieldsOf(UpdateFiles.ValueFromIndex(index));
  // Point records were selected by their day: the receiving side deletes the same rows.
  if (!fields.isEmpty() && TTableCatalogue::BaseName(table).compare(QStringLiteral("Cust_pt"), Qt::CaseInsensitive) == 0)
    fields = QStringList{QStringLiteral("Date")};
  QString sql = QStringLiteral("DELETE FROM %1 D WHERE (D.\"ShopID\" = %2)")
                    .arg(TDbSession::QuoteIdent(table))
                    .arg(ShopID);
  if (!fields.isEmpty()) {
    QStringList any;
    for (const QString& f : fields)
      any.append(QStringLiteral("(D.%1 BETWEEN %2 AND %3)")
                     .arg(TDbSession::QuoteIdent(CheckedFieldName(table, f)), UpdateFileMakerDateLiteral(StartDate),
                          UpdateFileMakerDateLiteral(EndDate)));
    sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + u')';
  }
  return sql;
}

bool TVesmarUpdateFileMaker::SaveFileList(const QString& fileName) const {
  QStringList lines;
  for (int i = 0; i < UpdateFiles.Count(); ++i) {
    const QString table = UpdateFiles.Names(i);
    if (DisableDeleteSQLFiles.IndexOfName(table) < 0) lines.append(ChangeFileExt(table, QStringLiteral(".sql")) + QStringLiteral("=e"));
    lines.append(table + QStringLiteral("=u"));
  }
  for (int i = 0; i < ExtraFiles.Count(); ++i) lines.append(ExtraFiles[i]);
  QSaveFile f(fileName);
  const QByteArray bytes = ToCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw EInOutError(QStringLiteral("ファイル %1 を書き込めません。").arg(fileName));
  return true;
}

void TVesmarUpdateFileMaker::WriteAllSendCount(const QString& table, int count) {
  TIniFile ini(WritableFileName());
  ini.WriteInteger(QStringLiteral("AllSendFiles"), table, count);
}

void TVesmarUpdateFileMaker::CommitAllSendCounts() {
  if (FileName.isEmpty() || FPendingAllSend.isEmpty()) return;
  TIniFile ini(WritableFileName());
  for (const QString& table : FPendingAllSend) {
    // Read again: another run may have changed it meanwhile.
    const int now = ini.ReadInteger(QStringLiteral("AllSendFiles"), table, 0);
    if (now > 0) ini.WriteInteger(QStringLiteral("AllSendFiles"), table, now - 1);
  }
  FPendingAllSend.clear();
}
