#pragma once
// The item import from the outside aggregation service's catalogue: two CSV files in CP932
// (item categories, items) brought into the retail master data. Catalogue category codes
// are mapped to retail categories ([MarzelCategoryMap] code=ID, 0 = add a category);
// catalogue items become retail items with ID = catalogue ID - [MarzelItemImport]
// IDChangeValue, and existing items are only renamed.
//
// The files are read whole (RFC 4180: fields split at commas, a quoted field may hold commas,
// blanks, line breaks and doubled quotes; blanks inside an unquoted field are kept) before
// anything is written; a malformed line stops the import with its line number. All saves
// run in one transaction: a failure leaves the master tables, the master lists and the map
// as they were. An item whose ID would fall below 1 is skipped and logged.
//
// The master data module lives above this library, so its two savers reach the import
// through SetMarzelImportSavers (the program sets them at start).

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TNumberedObject;
class TSupplier;
class TVesmarCategory;
class TVesmarLargeCategory;
class TVesmarMenuItem;

VESMAR_DECLARE_EXCEPTION(EMarzelImportError, Exception)

struct TMarzelCsvRecord {
  int LineNo = 0;  // the file line on which the record starts (1-based)
  QStringList Fields;
  QString Field(int column) const { return Fields.value(column); }  // missing column: empty
};

// Parses CP932 CSV bytes; raises EMarzelImportError naming the file and line of a malformed
// record (a quote inside an unquoted field, text after a closing quote, an unclosed quote).
std::vector<TMarzelCsvRecord> ParseMarzelCsv(const QByteArray& bytes, const QString& fileName);
// Reads and parses the file; raises EMarzelImportError when it cannot be read.
std::vector<TMarzelCsvRecord> ReadMarzelCsv(const QString& fileName);

struct TMarzelImportSavers {
  std::function<int(TVesmarCategory*)> SaveCategory;  // retail; gives a new category its ID, -1 on failure
  std::function<bool(TVesmarMenuItem*)> SaveItemMenu;  // insert or update by ID
};
void SetMarzelImportSavers(TMarzelImportSavers savers);
const TMarzelImportSavers& MarzelImportSavers();

// One import run over the global master lists (ItemCategoryList, ItemMenuList,
// ShopVisitTypeList).
class TMarzelItemImport {
 public:
  QString CategoryFileName;
  QString ItemFileName;
  QString LogFileName;
  TStringList CategoryMap;  // code=ID
  int IDChangeValue = 30000;
  TVesmarLargeCategory* LargeCategory = nullptr;  // for added categories
  TSupplier* Supplier = nullptr;                  // for added items
  TStringList Log;
  int SkippedCount = 0;
  // The wizard's views: the map once the categories are done, the items' progress by line.
  std::function<void()> OnCategoriesUpdated;
  std::function<void(int maximum, int position)> OnProgress;

  // The codes and names of the category file after its header ("code:name" lines).
  QStringList SourceCategories() const;
  // Adds "code=0" for every code of the category file that the map does not hold.
  void AddMissingCodes();
  // Runs the import; the number of categories and items changed or added. Raises
  // EMarzelImportError or the database's error; nothing is then kept.
  int RunImport();

  // [MarzelCategoryMap] and [MarzelItemImport] of the main INI file.
  void LoadSettings(const QString& iniFileName);
  void SaveSettings(const QString& iniFileName) const;
  // Appends the log lines to LogFileName (CP932, CR LF).
  void AppendLog() const;

 private:
  int UpdateCategories(const std::vector<TMarzelCsvRecord>& categories);
  int UpdateItems(const std::vector<TMarzelCsvRecord>& items);
  // What a failed run must give back to the master lists.
  std::vector<std::pair<TNumberedObject*, QString>> FCaptionUndo;
  std::vector<TVesmarCategory*> FAddedCategories;
};
