#pragma once
// The salary data folder (two shops, staff 1 and 2 in shop 1, 3 and 4 in shop 2, the retired
// member 9) with the clock in April 2024 and scripted dialogs, slips written through the
// salary data module, and the pages made as their accessors make them, freed at the end.

#include "salary/storage/SalaryDataFolder.h"

#include "shopreports/MonthTableSupport.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <memory>
#include <vector>

namespace vesmar::test {

class LedgerPagesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TVesmarClock::SetFixedNow(EncodeDate(2024, 4, 10) + 0.4);
    ResetPalette();
    CurrentShop = ShopList->FindByID(1);
    FreePrintDlgs();
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  void TearDown() override {
    for (QWidget* page : Pages) delete page;
    Pages.clear();
    FreePrintDlgs();
    CurrentShop = nullptr;
    TVesmarClock::ClearFixedNow();
  }

  template <class T>
  T* Keep(T* page) {
    Pages.push_back(page);
    return page;
  }

  // One row of a slip: caption, RowType (2 amount, 3 total), CalcType (0 pay, 1 deduction),
  // value in yen, RowID (0: the next free one).
  struct TRow {
    const char* Caption;
    uint8_t RowType;
    uint8_t CalcType;
    long long Yen;
    int RowID = 0;
  };
  static std::unique_ptr<TQaSalarySlip> MakeSlip(int staffID, const QString& templateID, std::initializer_list<TRow> rows) {
    auto slip = std::make_unique<TQaSalarySlip>();
    slip->ID = QString::number(staffID);
    slip->TemplateID = templateID;
    for (const TRow& r : rows) {
      auto* row = new TQaSalaryRow;
      row->Caption = QString::fromUtf8(r.Caption);
      row->RowType = r.RowType;
      row->CalcType = r.CalcType;
      row->RowID = r.RowID;
      row->SetValue(Currency(r.Yen));
      slip->Rows()->Add(row);
    }
    return slip;
  }
  // The month's project row and the slip of the staff member stored.
  void StoreSlip(int year, int month, int staffID, const QString& templateID, std::initializer_list<TRow> rows) {
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, year, month);
    Folder.Module()->LoadProject(&project);
    ASSERT_TRUE(Folder.Module()->SaveProject(&project));
    auto slip = MakeSlip(staffID, templateID, rows);
    ASSERT_TRUE(Folder.Module()->SaveSlip(&project, slip.get()));
  }

  static QStringList Row(const TStringGrid* g, int row, int from = 0) {
    QStringList cells;
    for (int c = from; c < g->ColCount(); ++c) cells << g->Cells(c, row);
    return cells;
  }
  static QStringList Column(const TStringGrid* g, int col, int from = 1) {
    QStringList cells;
    for (int r = from; r < g->RowCount(); ++r) cells << g->Cells(col, r);
    return cells;
  }

  TSalaryDataFolder Folder;
  TScriptedDialogs Dialogs;
  std::vector<QWidget*> Pages;
};

}  // namespace vesmar::test
