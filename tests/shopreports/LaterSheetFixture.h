#pragma once
// The installation of the later chains' sheets that read the master tables themselves: the
// shop-report folder with every master table (so the master data module loads from it), the
// slip tables, three shops in "Shop.db" and the program's lists as the module loads them.
// Rows are written by column name, so each test names only what it needs.

#include "master/VesmarMasterDm.h"
#include "shopreports/ShopReportFixture.h"
#include "support/MasterTables.h"
#include "ui/controls/StringGrid.h"

#include <QStringList>
#include <QVariantMap>

namespace vesmar::test {

class LaterSheetFixture : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    // Missing ones only (the shop-report folder has the staff master and the visit rows).
    for (const char* t : kMasterTables) creator.CreateTableIfMissing(QString::fromLatin1(t));
    ASSERT_TRUE(creator.CreateTableIfMissing(QStringLiteral("Slip_R.db")));
    for (const char* t : {"Shop", "Staff", "c_type", "Reason", "Cycle", "V_Type"})
      Exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    for (int id = 1; id <= 3; ++id) Insert("Shop", {{"ShopID", id}, {"ShopName", QStringLiteral("店%1").arg(id)}});
  }
  void TearDown() override {
    for (QWidget* page : Pages) delete page;
    Pages.clear();
    ResetDataModules();
    ShopReportFixture::TearDown();
  }
  // The master data module loaded from the tables as they are now; the PC's shop is shop 1.
  void LoadMasters() {
    CurrentShop = nullptr;
    GetDModuleMaster();
    CurrentShop = ShopList->FindByID(1);
  }

  void Insert(const char* table, const QVariantMap& values) {
    QStringList names, marks;
    QVariantList list;
    for (auto it = values.begin(); it != values.end(); ++it) {
      names << u'"' + it.key() + u'"';
      marks << QStringLiteral("?");
      list << it.value();
    }
    Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QString::fromLatin1(table), names.join(u','), marks.join(u',')),
         list);
  }

  static TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }
  static QStringList Rows(const TStringGrid* grid, int from = 0) {
    QStringList rows;
    for (int r = from; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
};

}  // namespace vesmar::test
