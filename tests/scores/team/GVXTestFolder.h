#pragma once
// A data folder with the tables the team data module reads and writes, small master lists
// (customer types, generations, visit reasons, technique categories, retail items, shops
// and staff), row inserts by column name, and the reading of upload files by python3's csv
// module as the organisation reads them.

#include "scores/ScoresTestFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace vesmar::test {

using TGVXRow = std::initializer_list<std::pair<const char*, QVariant>>;

class TGVXTestFolder {
 public:
  explicit TGVXTestFolder(const QString& moreIni = QString()) : Folder(moreIni) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 3});
    for (const char* table : {"GVX_GroupSystemTarget.db", "Avg_National.db", "Slip_R.db", "Slip_V.db", "Slip_Ap.db",
                              "Slip_T.db", "Slip_I.db", "Slip_Ms.db", "D_Visit.db", "D_Staff_V.db", "Customer.db",
                              "Menu_T.db", "Menu_I.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();
    ClearLists();
    for (auto [id, caption] : {std::pair{1, "新規"}, {2, "再来"}, {3, "固定"}})
      CustomerTypeList->AddItem(TCustomerType::NewWithID(id, QString::fromUtf8(caption)).release(), false);
    GenerationList->AddItem(UnknownGeneration, true);
    for (auto [id, caption] : {std::pair{1, "10代"}, {2, "20代"}})
      GenerationList->AddItem(TGeneration::NewWithID(id, QString::fromUtf8(caption)).release(), false);
    for (auto [id, caption] : {std::pair{1, "広告"}, {2, "紹介"}})
      ReasonList->AddItem(TNumberedObject::NewWithID(id, QString::fromUtf8(caption)).release(), false);
    for (auto [id, caption] : {std::pair{10, "カット"}, {11, "カラー"}})
      TechCategoryList->AddItem(TVesmarCategory::NewWithID(id, QString::fromUtf8(caption)).release(), false);
    ItemMenuList->AddItem(TVesmarMenuItem::NewWithID(500, QStringLiteral("シャンプー")).release(), false);
  }
  ~TGVXTestFolder() { ClearLists(); }
  TGVXTestFolder(const TGVXTestFolder&) = delete;
  TGVXTestFolder& operator=(const TGVXTestFolder&) = delete;

  // INSERT INTO the table (native name) the given columns.
  void Insert(const char* table, TGVXRow values) const {
    QStringList columns, marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
      columns << u'"' + QString::fromLatin1(column) + u'"';
      marks << QStringLiteral("?");
      params << value;
    }
    Folder.Exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                    .arg(QString::fromLatin1(table), columns.join(u','), marks.join(u',')),
                params);
  }
  // A settled slip of the shop with the given columns (the others empty).
  void Slip(int shopID, int slipID, TDateTime date, TGVXRow more = {}) const {
    Insert("Slip_R", {{"ShopID", shopID}, {"SlipID", slipID}, {"Date", date}});
    UpdateSlip(shopID, slipID, more);
  }
  // Sets the given columns of a slip.
  void UpdateSlip(int shopID, int slipID, TGVXRow more) const {
    QStringList sets;
    QVariantList params;
    for (const auto& [column, value] : more) {
      sets << u'"' + QString::fromLatin1(column) + QStringLiteral("\"=?");
      params << value;
    }
    if (sets.isEmpty()) return;
    params << shopID << slipID;
    Folder.Exec(u"UPDATE Slip_R SET "_qs + sets.join(u',') + u" WHERE ShopID=? AND SlipID=?"_qs, params);
  }

  // The rows of each file as python3's csv module reads them (escapechar "\", no doubled
  // quotes, UTF-8 strictly), in the order given.
  QList<QList<QStringList>> ReadCsv(const QStringList& files) const {
    static const char* script =
        "import csv, json, sys\n"
        "out = []\n"
        "for p in sys.argv[1:]:\n"
        "    with open(p, newline='', encoding='utf-8', errors='strict') as f:\n"
        "        out.append([row for row in csv.reader(f, escapechar='\\\\', doublequote=False)])\n"
        "print(json.dumps(out))\n";
    const ProcessResult r = RunProgram(TestPython(), QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + files);
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    QList<QList<QStringList>> result;
    for (const QJsonValue& file : QJsonDocument::fromJson(r.Out).array()) {
      QList<QStringList> rows;
      for (const QJsonValue& row : file.toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
        rows << cells;
      }
      result << rows;
    }
    return result;
  }
  QList<QStringList> ReadCsv(const QString& file) const { return ReadCsv(QStringList{file}).value(0); }

  TScoresTestFolder Folder;

 private:
  static void ClearLists() {
    CustomerTypeList->Clear();
    GenerationList->Clear();
    ReasonList->Clear();
    TechCategoryList->Clear();
    ItemMenuList->Clear();
  }
};

}  // namespace vesmar::test
