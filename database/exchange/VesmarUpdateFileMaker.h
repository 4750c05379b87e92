#pragma once
// The update data for the head office: which rows of which tables go, as the data-exchange
// settings file Vesmar_R.ini (program folder) lists them.
//
//   [UpdateFiles]            table=date fields ("," between; empty: all rows of the shop)
//   [DisableDeleteSQLFiles]  table=any: its delete file is packed but not announced
//   [AllSendFiles]           table=n: while n > 0 the table goes whole
//   [Master], [Salary]       table=1: tables of the master data
//
// The file is edited by hand, so its names never reach SQL as they stand: a table is taken
// only when the table catalogue knows it and a field only when the catalogue lists it for
// that table; both are then written as quoted identifiers under the catalogue's spelling.
// The shop and the dates of the extraction are bound parameters. Anything else raises
// EUpdateFileError, which the run reports as a failed table.
//
// The [AllSendFiles] counter of a table sent whole is lowered only after the send has
// reached the head office (CommitAllSendCounts), so a failed upload sends the whole table
// again next time.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class TShop;

class EUpdateFileError : public Exception {
 public:
  using Exception::Exception;
};

struct TUpdateSelect {
  QString SQL;
  QVariantList Params;  // SHOPID, START, END as bound in SQL
  bool WholeTable = false;
};

class TVesmarUpdateFileMaker {
 public:
  // Empty fileName: DefaultSendListFileName().
  explicit TVesmarUpdateFileMaker(const QString& fileName = QString());
  // The installation's "Vesmar_R.ini" when it has one, else the one installed beside the
  // program.
  static QString DefaultSendListFileName();
  // FileName for a write: the lists beside the program are first copied into the
  // installation's folder, and FileName names the copy from then on.
  QString WritableFileName();

  QString FileName;
  TShop* Shop = nullptr;  // not owned; the current shop at creation
  int ShopID = 0;         // the shop whose rows go (the shop's ID, or [General] ShopID)
  TStringList UpdateFiles;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  TStringList ExtraFiles;
  TStringList DisableDeleteSQLFiles;
  TStringList AllSendFiles;

  void SetFileName(const QString& name);
  void LoadSettings();
  // The extraction query of table index of UpdateFiles. Notes a whole-table send.
  TUpdateSelect MakeSelectSQL(int index);
  // The delete statement for the receiving side (dates as 'mm/dd/yyyy', the shop as a number).
  QString MakeDeleteSQL(int index) const;
  bool SaveFileList(const QString& fileName) const;
  void WriteAllSendCount(const QString& table, int count);
  // Lowers the counters of the tables sent whole since the last call (after a good send).
  void CommitAllSendCounts();
  // Forgets them (the send failed or was abandoned).
  void DiscardAllSendCounts() { FPendingAllSend.clear(); }
  QStringList PendingAllSendTables() const { return FPendingAllSend; }

  // The catalogue's spelling of a table named in the settings file, or raises.
  static QString CheckedTableName(const QString& name);
  // The catalogue's spelling of a field of that table, or raises.
  static QString CheckedFieldName(const QString& table, const QString& field);
  static QStringList FieldsOf(const QString& value);

 private:
  QStringList FPendingAllSend;
};
