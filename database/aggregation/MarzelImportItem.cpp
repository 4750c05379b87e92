/*
 * Imports a category file and an item file, both CP932 CSV, into the item categories and items of
 * the program. RunImport parses both files, then updates the categories and after them the items
 * within one transaction. The category step writes the id of each saved category into CategoryMap,
 * where the item step looks up the category of a new item. Changed captions and added categories
 * are noted on the way, so that a failure can take the objects in memory back along with the
 * tables. Saving goes through two callbacks that must be registered with SetMarzelImportSavers
 * beforehand.
 */
#include "database/aggregation/MarzelImportItem.h"

#include "core/model/MenuClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbSession.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <memory>

namespace {

// A static inside the function is built on first use, so the callbacks can be registered at any
// point of the program's start.
TMarzelImportSavers& MarzelImportSaversStore() {
  static TMarzelImportSavers savers;
  return savers;
}

// The message tells the user that no data was changed, so it may only be thrown while parsing,
// before RunImport opens its transaction.
[[noreturn]] void MarzelCsvError(const QString& fileName, int lineNo, const QString& what) {
  throw EMarzelImportError(QStringLiteral("「%1」の%2行目の形式が正しくありません（%3）。\r\n"
                                          "ファイルを確かめてから、もう一度インポートしてください。"
                                          "データは何も変更していません。")
                               .arg(QDir::toNativeSeparators(fileName))
                               .arg(lineNo)
                               .arg(what));
}

// A whole number of 1 or more; 0 otherwise.
int MarzelPositiveInt(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok && v >= 1 ? v : 0;
}

// Unlike MarzelPositiveInt this lets negative numbers through; empty text or "1,000" gives 0.
int MarzelIntOrZero(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

std::vector<TMarzelCsvRecord> ParseMarzelCsv(const QByteArray& bytes, const QString& fileName) {
  const QString text = FromCp932(bytes);
  std::vector<TMarzelCsvRecord> records;
  TMarzelCsvRecord record;
  QString field;
  bool quoted = false;      // the field began with a quote
  bool inQuotes = false;    // inside the quotes now
  bool afterQuote = false;  // the closing quote has been read
  bool recordHasData = false;
  int line = 1;
  record.LineNo = 1;
  auto endField = [&] {
    // Blanks around a plain field are dropped, those inside quotes are kept.
    record.Fields << (quoted ? field : field.trimmed());
    field.clear();
    quoted = inQuotes = afterQuote = false;
  };
  auto endRecord = [&] {
    // An empty line leaves no record, but a line holding just "" does, because quoted is still set
    // here.
    if (recordHasData || !field.isEmpty() || quoted) {
      endField();
      records.push_back(record);
    }
    record = TMarzelCsvRecord();
    // The caller has already counted the line break, so this is the line on which the next record
    // starts.
    record.LineNo = line;
    recordHasData = false;
    field.clear();
    quoted = inQuotes = afterQuote = false;
  };
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == u'"') {
        if (i + 1 < n && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          inQuotes = false;
          afterQuote = true;
        }
      } else {
        // A line break inside quotes belongs to the field: it is counted for later error messages
        // but ends no record. CR LF is stored as LF alone.
        if (c == u'\n') ++line;
        if (!(c == u'\r' && i + 1 < n && text[i + 1] == u'\n')) field += c;
      }
      continue;
    }
    if (c == u',') {
      endField();
      // A comma alone makes the line count, so ",," is a record of three empty fields.
      recordHasData = true;
    } else if (c == u'\r' || c == u'\n') {
      // CR LF is taken as one break, so it neither counts two lines nor ends two records.
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      ++line;
      endRecord();
    } else if (afterQuote) {
      if (c != u' ' && c != u'\t') MarzelCsvError(fileName, record.LineNo, QStringLiteral("閉じる「\"」の後に文字があります"));
    } else if (c == u'"') {
      // Blanks before an opening quote are allowed and dropped; a quote after other text, as in
      // ab"c, is an error.
      if (!field.trimmed().isEmpty())
        MarzelCsvError(fileName, record.LineNo, QStringLiteral("囲まれていない項目の中に「\"」があります"));
      field.clear();
      quoted = inQuotes = true;
    } else {
      field += c;
    }
  }
  // An open quote has swallowed the rest of the file, so the message names the line where that
  // record began.
  if (inQuotes) MarzelCsvError(fileName, record.LineNo, QStringLiteral("「\"」が閉じられていません"));
  // Stores a last line that has no line break; after a final break there is nothing left to add.
  endRecord();
  return records;
}

std::vector<TMarzelCsvRecord> ReadMarzelCsv(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EMarzelImportError(QStringLiteral("「%1」を読み込めませんでした。ファイルの場所と読み取り権限を確かめてください。")
                                 .arg(QDir::toNativeSeparators(fileName)));
  return ParseMarzelCsv(file.readAll(), fileName);
}

void SetMarzelImportSavers(TMarzelImportSavers savers) { MarzelImportSaversStore() = std::move(savers); }
const TMarzelImportSavers& MarzelImportSavers() { return MarzelImportSaversStore(); }

QStringList TMarzelItemImport::SourceCategories() const {
  QStringList lines;
  const auto records = ReadMarzelCsv(CategoryFileName);
  // Starts at 1 because the first record is the heading; field 0 is the code and field 3 the name.
  for (size_t i = 1; i < records.size(); ++i) lines << records[i].Field(0) + u':' + records[i].Field(3);
  return lines;
}

// New codes enter the map with 0, meaning no category yet, and UpdateCategories then creates one.
// Codes already mapped keep their category, and a code repeated in the file is added once.
void TMarzelItemImport::AddMissingCodes() {
  const auto records = ReadMarzelCsv(CategoryFileName);
  for (size_t i = 1; i < records.size(); ++i) {
    const QString code = records[i].Field(0);
    if (!code.isEmpty() && CategoryMap.IndexOfName(code) < 0) CategoryMap.Add(code + QStringLiteral("=0"));
  }
}

int TMarzelItemImport::RunImport() {
  const TMarzelImportSavers& savers = MarzelImportSavers();
  if (!savers.SaveCategory || !savers.SaveItemMenu)
    throw EMarzelImportError(QStringLiteral("商品マスタの保存先が用意されていません。プログラムを再起動してください。"));
  // Both files are read whole first: a malformed line stops the run before any change.
  const auto categories = ReadMarzelCsv(CategoryFileName);
  const auto items = ReadMarzelCsv(ItemFileName);

  Log.Clear();
  SkippedCount = 0;
  const TStringList mapBefore(CategoryMap);
  // Each entry holds an object and the caption it had before a change. They are replayed newest
  // first: after A to B and B to C, the captions go back to B and then A.
  FCaptionUndo.clear();
  FAddedCategories.clear();
  auto session = TDbSession::ForFolder(TDModuleCustom::DataFolderSettings().DatabaseDir);
  try {
    TDbTransaction transaction(session);
    // Categories come first because new items find theirs through the ids this step puts into
    // CategoryMap.
    const int c = UpdateCategories(categories);
    if (OnCategoriesUpdated) OnCategoriesUpdated();
    const int i = UpdateItems(items);
    transaction.Commit();
    FCaptionUndo.clear();
    FAddedCategories.clear();
    return c + i;
  } catch (...) {
    // The tables were rolled back: take the lists and the map back to match them.
    for (auto it = FCaptionUndo.rbegin(); it != FCaptionUndo.rend(); ++it) it->first->SetCaption(it->second);
    for (TVesmarCategory* category : FAddedCategories) ItemCategoryList->Remove(category);
    // The ids written during the run belong to rows that were rolled back, so the map must not
    // keep them. Log is not reset and still shows how far the run came.
    CategoryMap.Assign(mapBefore);
    FCaptionUndo.clear();
    FAddedCategories.clear();
    throw;
  }
}

// Goes by the codes of CategoryMap, not by the file: a code of the file that is not in the map is
// passed over, so AddMissingCodes has to run before.
int TMarzelItemImport::UpdateCategories(const std::vector<TMarzelCsvRecord>& categories) {
  Log.Add(QStringLiteral("----- カテゴリの更新 -----"));
  int count = 0;
  for (int m = 0; m < CategoryMap.Count(); ++m) {
    const QString code = CategoryMap.Names(m);
    const int targetID = MarzelIntOrZero(CategoryMap.ValueFromIndex(m));
    QString name;
    for (const auto& r : categories)
      if (r.Field(0) == code) {
        name = r.Field(3);
        break;
      }
    // A code that is in the file with an empty name ends up here as well, so no caption is ever
    // blanked.
    if (name.isEmpty()) {
      // A code the current file does not hold: its category is left as it is.
      Log.Add(QStringLiteral("「%1」は分類ファイルにないため処理しません").arg(code));
      continue;
    }
    // An id of 0 and an id that is no longer in the list both lead to a new category.
    TVesmarCategory* category = targetID > 0 ? ItemCategoryList->FindByID(targetID) : nullptr;
    if (category) {
      if (category->GetCaption() == name) {
        Log.Add(QStringLiteral("「%1」は変更ありません").arg(name));
        continue;
      }
      Log.Add(QStringLiteral("名称変更:%1 >> %2").arg(category->GetCaption(), name));
      FCaptionUndo.emplace_back(category, category->GetCaption());
      category->SetCaption(name);
    } else {
      if (!ShopVisitTypeList || ShopVisitTypeList->Count() == 0)
        throw EMarzelImportError(QStringLiteral("来店区分が登録されていないため、商品カテゴリを追加できません。"));
      auto made = TVesmarCategory::NewWithVisitType(ShopVisitTypeList->First());
      // No valid id yet; the save has to supply one, which is checked below.
      made->SetID(-1);
      made->SetCaption(name);
      made->ItemType = 1;
      made->LargeCategory = LargeCategory;
      Log.Add(QStringLiteral("「%1」を追加します").arg(name));
      category = made.get();
      if (ItemCategoryList->Add(made.get()) < 0)
        throw EMarzelImportError(QStringLiteral("商品カテゴリ「%1」を追加できませんでした。").arg(name));
      // The list holds the category from here on. Had Add failed, made would still own it and free
      // it during the throw.
      made.release();
      FAddedCategories.push_back(category);
    }
    if (MarzelImportSavers().SaveCategory(category) < 0 || category->ID() < 1)
      throw EMarzelImportError(QStringLiteral("商品カテゴリ「%1」を保存できませんでした。").arg(name));
    // Replaces the 0 or outdated id, for example 12=0 by 12=345, so the next run renames this
    // category instead of adding another.
    CategoryMap.SetStrings(m, code + u'=' + QString::number(category->ID()));
    ++count;
  }
  return count;
}

int TMarzelItemImport::UpdateItems(const std::vector<TMarzelCsvRecord>& items) {
  Log.Add(QStringLiteral("----- 商品データのインポート -----"));
  int count = 0;
  const int lines = static_cast<int>(items.size());
  int line = 0;
  if (OnProgress) OnProgress(lines, 0);
  for (const auto& r : items) {
    if (OnProgress) OnProgress(lines, ++line);
    const int catalogueID = MarzelPositiveInt(r.Field(0));
    if (catalogueID < 1) continue;  // a header or a line without an item
    // With an IDChangeValue of 30000, catalogue id 50001 becomes 20001, while 30000 would become 0
    // and is skipped below.
    const int id = catalogueID - IDChangeValue;
    const QString name = r.Field(4);
    if (id < 1) {
      Log.Add(QStringLiteral("スキップ:%1:%2 (商品IDが1未満になるため取り込みません)").arg(catalogueID).arg(name));
      ++SkippedCount;
      continue;
    }
    if (TVesmarMenuItem* found = ItemMenuList->FindByID(id)) {
      // For a known item only the caption follows the file; its price, category and supplier stay.
      // An equal caption is neither saved nor counted.
      if (found->GetCaption() == name) continue;
      Log.Add(QStringLiteral("変更:%1:%2 >> %3").arg(id).arg(found->GetCaption(), name));
      FCaptionUndo.emplace_back(found, found->GetCaption());
      found->SetCaption(name);
      if (!MarzelImportSavers().SaveItemMenu(found))
        throw EMarzelImportError(QStringLiteral("商品「%1」を保存できませんでした。").arg(name));
    } else {
      auto item = TVesmarMenuItem::NewWithKind(1);
      item->SetID(id);
      item->SetCaption(name);
      item->Price = Currency(MarzelIntOrZero(r.Field(5)));
      // A code without a map entry gives empty text and so 0, and the item is saved without a
      // category.
      const int categoryID = MarzelIntOrZero(CategoryMap.Values(r.Field(1)));
      if (categoryID > 0)
        if (TVesmarCategory* category = ItemCategoryList->FindByID(categoryID)) item->SetCategory(category);
      item->Supplier = Supplier;
      item->ForSale = true;
      item->Memo = QStringLiteral("インポート");
      Log.Add(QStringLiteral("追加:%1:%2").arg(id).arg(name));
      const bool saved = MarzelImportSavers().SaveItemMenu(item.get());
      // Done before the result is tested, so that the item has let go of its category on the error
      // path too.
      item->SetCategory(nullptr);  // the item is not kept in the lists
      if (!saved) throw EMarzelImportError(QStringLiteral("商品「%1」を保存できませんでした。").arg(name));
    }
    ++count;
  }
  if (count == 0) Log.Add(QStringLiteral("商品に変更はありませんでした"));
  if (SkippedCount > 0)
    Log.Add(QStringLiteral("商品IDが1未満になるため%1件の商品を取り込みませんでした").arg(SkippedCount));
  return count;
}

void TMarzelItemImport::LoadSettings(const QString& iniFileName) {
  TIniFile ini(iniFileName);
  CategoryMap.Clear();
  ini.ReadSectionValues(QStringLiteral("MarzelCategoryMap"), CategoryMap);
  IDChangeValue = ini.ReadInteger(QStringLiteral("MarzelItemImport"), QStringLiteral("IDChangeValue"), 30000);
  const int large = ini.ReadInteger(QStringLiteral("MarzelItemImport"), QStringLiteral("LargeCategoryID"), 1);
  const int supplier = ini.ReadInteger(QStringLiteral("MarzelItemImport"), QStringLiteral("SupplierID"), 0);
  // The settings hold ids, which are resolved to objects here, so the lists must be loaded before.
  // A missing list or an unknown id gives null.
  LargeCategory = ItemLargeCategoryList ? ItemLargeCategoryList->FindByID(large) : nullptr;
  Supplier = SupplierList ? SupplierList->FindByID(supplier) : nullptr;
}

void TMarzelItemImport::SaveSettings(const QString& iniFileName) const {
  TIniFile ini(iniFileName);
  // Emptied first, otherwise codes that have left the map would come back with the next load.
  ini.EraseSection(QStringLiteral("MarzelCategoryMap"));
  for (int i = 0; i < CategoryMap.Count(); ++i)
    ini.WriteString(QStringLiteral("MarzelCategoryMap"), CategoryMap.Names(i), CategoryMap.ValueFromIndex(i));
  ini.WriteInteger(QStringLiteral("MarzelItemImport"), QStringLiteral("IDChangeValue"), IDChangeValue);
  // No large category is written as 0, so the next load looks up 0 and not the default of 1.
  ini.WriteInteger(QStringLiteral("MarzelItemImport"), QStringLiteral("LargeCategoryID"),
                   LargeCategory ? LargeCategory->ID() : 0);
  ini.WriteInteger(QStringLiteral("MarzelItemImport"), QStringLiteral("SupplierID"), Supplier ? Supplier->ID() : 0);
}

// Rewrites the whole log, old bytes unchanged and the new text behind them in CP932. QSaveFile
// puts the new file in place only on commit, so a failed write leaves the old log as it was.
void TMarzelItemImport::AppendLog() const {
  QByteArray bytes;
  QFile old(LogFileName);
  if (old.open(QIODevice::ReadOnly)) bytes = old.readAll();
  old.close();
  bytes += ToCp932(Log.Text());
  QSaveFile file(LogFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw EInOutError(QStringLiteral("ログ「%1」を書き込めませんでした。").arg(QDir::toNativeSeparators(LogFileName)));
}
