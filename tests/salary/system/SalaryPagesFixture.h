#pragma once
// The salary pages over a real data folder (the salary tables, two shops, four active staff
// and a retired one), with the scripted dialog service; each test gets a new page, freed at
// its end. Helpers make templates and rows stored as the data module stores them, and make a
// table refuse writes the way a locked table does.

#include "salary/storage/SalaryDataFolder.h"

#include "salary/editors/QaSalaryRowSelectorFm.h"
#include "salary/model/QaSalaryClasses.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QTest>

namespace vesmar::test {

struct TSalaryPageDialogs : TScriptedDialogs {
  TSalaryPageDialogs() {
    OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unscripted dialog: " << what.toStdString(); };
  }
};

inline void ClickPageButton(TXvButton* button) {
  button->resize(std::max(button->width(), 20), std::max(button->height(), 20));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

inline void ClickGridCell(TCustomGrid* grid, int col, int row) {
  const QRect r = grid->CellRect(col, row);
  ASSERT_FALSE(r.isEmpty()) << "cell " << col << "," << row << " not on the grid";
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// A template of a manual base salary row and an automatic commission row (技術売上 × 0.1).
inline std::unique_ptr<TQaSalarySlip> CommissionTemplate(const QString& caption, double rate = 0.1) {
  auto templ = std::make_unique<TQaSalarySlip>();
  templ->Caption = caption;
  auto base = std::make_unique<TQaSalaryRow>();
  base->Caption = QStringLiteral("基本給");
  templ->Rows()->Add(std::move(base));
  auto commission = std::make_unique<TQaSalaryRow>();
  commission->Caption = QStringLiteral("歩合");
  commission->ValueType = svAuto;
  commission->Expression()->Expression()->Symbols()->Add(
      TQaCalcSymbol::Create(QStringLiteral("技術売上*") + QString::number(rate), csVariable));
  templ->Rows()->Add(std::move(commission));
  return templ;
}

class TSalarySystemFolder : public TSalaryDataFolder {
 public:
  using TSalaryDataFolder::TSalaryDataFolder;

  // Stores the template and puts it into SalaryTemplates (the module made first).
  TQaSalarySlip* AddTemplate(std::unique_ptr<TQaSalarySlip> templ, uint8_t status = 0) {
    templ->Status = status;
    templ->ID = QStringLiteral("-1");
    EXPECT_TRUE(Module()->SaveTemplate(templ.get()));
    TQaSalarySlip* kept = templ.get();
    SalaryTemplates->Add(std::move(templ));
    return kept;
  }
  TQaSalaryRow* AddLibraryRow(const QString& caption) {
    auto row = std::make_unique<TQaSalaryRow>();
    row->Caption = caption;
    row->RowID = -1;
    EXPECT_TRUE(Module()->SaveTemplateRow(row.get()));
    TQaSalaryRow* kept = row.get();
    SalaryTemplateRows->Add(std::move(row));
    return kept;
  }
  // Every insert and update of the table fails from now on, as on a locked table.
  void RefuseWrites(const QString& table) const {
    for (const char* when : {"INSERT", "UPDATE", "DELETE"})
      Exec(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'locked'); END")
               .arg(table, QLatin1String(when)));
  }
  int Count(const QString& table) const {
    return Value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
  }
};

}  // namespace vesmar::test
