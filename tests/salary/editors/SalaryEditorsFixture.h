#pragma once
// Helpers of the salary editor tests: clicks with QTest on the program's buttons and on the
// cells of its string grids.

#include "salary/SalaryTestFolder.h"

#include "salary/editors/QaSalaryRowSelectorFm.h"

#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QAbstractButton>
#include <QTest>

namespace vesmar::test {

// The captions of a range list in its order.
inline QStringList Captions(const TQaRangeNodeList* list) {
  QStringList out;
  for (int i = 0; i < list->Count(); ++i) out << list->GetItem(i)->GetCaption();
  return out;
}

inline void ClickButton(TXvButton* button) {
  button->resize(std::max(button->width(), 20), std::max(button->height(), 20));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A click on the radio button's indicator (its middle may lie past its text).
inline void ClickRadio(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The text of a cell as its in-place editor hands it over.
inline void EditCell(TCustomGrid* grid, int col, int row, const QString& text) { grid->SetEditText(col, row, text); }

inline void ClickCell(TCustomGrid* grid, int col, int row) {
  const QRect r = grid->CellRect(col, row);
  ASSERT_FALSE(r.isEmpty()) << "cell " << col << "," << row << " not on the grid";
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// The salary folder with the score catalogue built and its captions offered as names; the
// row selectors' sort of the run starts unsorted.
struct TEditorFolder : TSalaryTestFolder {
  TEditorFolder() {
    TQaSalaryRowSelector::SortColumn = -1;
    TQaSalaryRowSelector::SortDescending = false;
    BuildSalaryScoreItems();
    FillVariableNames();
  }
};

// The scripted dialog service, failing the test on an unscripted question.
struct TEditorDialogs : TScriptedDialogs {
  TEditorDialogs() {
    OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unscripted dialog: " << what.toStdString(); };
  }
};

}  // namespace vesmar::test
