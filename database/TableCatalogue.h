#pragma once
// The table catalogue: the one place that says what every table of the data folder is.
//
// Each table is one row of CatalogueTables (its file name as the program spells it, its
// primary index, where it comes from); each field is one row of CatalogueFields, in the
// table's field order, with its Paradox type letter and size and the start-up upgrade step
// that adds it (0: the table is created with it). Secondary indexes are rows of
// CatalogueIndexes. Whoever creates, probes or checks a table reads it from here. The fields
// of the two date-wise ranking tables are their list in RankingColumns.h, which the ranking
// module and its pages read too.
//
// Type letters (Paradox): A alpha (size = bytes in CP932), N number, $ money, D date,
// T time, @ timestamp, I long, S short, L logical, M memo (size = bytes kept in the record,
// 0 = none given), B blob, G graphic (size as memo), + autoincrement.
//
// Shapes. A table the start-up creates is made in its "as created" shape (the fields of
// step 0); the later upgrade steps add the rest in the order listed, so a new folder and an
// upgraded one end alike. The base tables (customers, slips and their in-shop copies whose
// names begin with "_", shops, staff, menus, day records, stock, orders, the older code
// tables) come with an installation; this program is that installation and creates each
// missing one in its current shape (every field, the upgrade's additions included), so the
// upgrade finds their fields present and leaves them alone.
//
// Widths of base fields that no reader fixes: captions alpha 60 as in the created code
// tables, free memos alpha 200.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

enum class TTableOrigin : uint8_t {
  Created,          // created by the start-up when missing (the table groups)
  MaintenanceStep,  // created by a step of the maintenance module itself (DM_List, DM_Mail)
  DefinedOnly,      // defined here, created by no start-up step
  Base,             // base table of the installation: created in its current shape when missing
  Older,            // older table, read when present and never created (its absence means
                    // "nothing to import")
};

struct TCatalogueTable {
  const char* Name;     // file name as the program spells it ("Maker.DB", "Con_Mail_Pub")
  const char* Primary;  // primary index fields "A;B"; empty: the table has no primary index
  TTableOrigin Origin;
  const char* SameAs;  // in-shop copy: the table whose fields it has; nullptr otherwise
};

struct TCatalogueField {
  const char* Table;
  const char* Name;
  char Type;     // Paradox type letter
  int16_t Size;  // alpha: bytes; memo/graphic: bytes in the record; 0 otherwise
  int16_t Step;  // upgrade step that adds the field; 0 = part of the created table
};

enum TCatalogueIndexOption : unsigned {
  cixUnique = 1,
  cixCaseInsensitive = 2,
};

struct TCatalogueIndex {
  const char* Table;
  const char* Name;    // index name within its table
  const char* Fields;  // "A;B"
  unsigned Options;    // TCatalogueIndexOption bits
};

enum class TTableShape {
  AsCreated,  // the fields a table has right after the start-up creates it (step 0)
  Current,    // every field, the upgrade's additions included
};

class TTableCatalogue {
 public:
  static std::span<const TCatalogueTable> Tables();
  static std::span<const TCatalogueField> AllFields();
  static std::span<const TCatalogueIndex> AllIndexes();

  // The table of a name, matched without regard to case and with or without ".db"
  // ("Slip.db", "SLIP.DB" and "Slip" are one table); nullptr when it is not catalogued.
  static const TCatalogueTable* FindTable(const QString& name);
  // The fields of a table in order, for an in-shop copy those of its settled table.
  static std::vector<const TCatalogueField*> Fields(const TCatalogueTable& table,
                                                    TTableShape shape = TTableShape::Current);
  // Secondary indexes of a table; with AsCreated only those whose fields exist in that shape.
  static std::vector<const TCatalogueIndex*> Indexes(const TCatalogueTable& table,
                                                     TTableShape shape = TTableShape::Current);
  // The shape a missing table is made in: Current for base tables, AsCreated otherwise.
  static TTableShape CreationShape(const TCatalogueTable& table);

  // Table name without a trailing ".db" (any case): the key names are compared by.
  static QString BaseName(const QString& tableName);
  // Type letters of a field as the data layer takes them: "A20", "S", "M60", "M".
  static QString TypeLetters(const TCatalogueField& field);
  static QStringList PrimaryFields(const TCatalogueTable& table);
};
