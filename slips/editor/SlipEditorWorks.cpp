/*
 * Lets the user enter which staff member did each work on a slip. ShowWorkProcess picks one of
 * three layouts and rebuilds it from the slip, the work categories and the settings. Staff cells
 * carry pointers to the slip's staff-work rows, and edits write the staff straight into those
 * rows: chosen names through OpenCombo and StaffChosen, typed IDs through SetStaffByID. FShowing
 * is set while code fills tabs or the matrix, so the handlers can tell that from user input. The
 * pointers are borrowed, so the page must be shown again once the slip's rows change.
 */
#include "slips/editor/SlipEditorWorks.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "slips/editor/SlipEditorFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kWorksNone = QStringLiteral("（指定なし）");
const QString kWorksNoWork = QStringLiteral("作業項目は登録されていません");

bool WorksEnabled() { return !Environment || Environment->WorkProcess.Enabled; }

// Strips outer blanks and commas before parsing, so "1,024" gives 1024. Empty, non-numeric or
// overflowing text gives 0, which SetStaffByID takes as a request to clear the staff.
int WorksReadID(const QString& text) {
  QString t = text.trimmed();
  t.remove(u',');
  bool ok = false;
  const int v = t.toInt(&ok);
  return ok ? v : 0;
}

// Compares IDs, so two objects for the same visit type still match. A null on either side matches
// nothing, not even another null.
bool WorksSameVisitType(const TVisitType* a, const TVisitType* b) { return a && b && a->ID() == b->ID(); }

TStringGrid* WorksMatrixGrid(QWidget* parent, const char* name) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetFixedRows(0);
  grid->SetFixedCols(1);
  grid->SetColCount(3);
  grid->SetRowCount(2);
  grid->SetDefaultRowHeight(20);
  return grid;
}

}  // namespace

TSlipWorkTabs::TSlipWorkTabs(TSlipEditorFrame* editor) : QObject(editor->Window()), FEditor(editor) {
  QWidget* page = editor->PageWorks;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);

  PanelType0 = new QWidget(page);
  PanelType0->setObjectName(QStringLiteral("PanelWorkDefs"));
  layout->addWidget(PanelType0, 1);

  PanelMatrix = new QWidget(page);
  PanelMatrix->setObjectName(QStringLiteral("PanelWorkProcess"));
  auto* matrix = new QVBoxLayout(PanelMatrix);
  matrix->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  TabVisitTypes = new QTabBar(PanelMatrix);
  TabVisitTypes->setObjectName(QStringLiteral("TabWorkVisitTypes"));
  top->addWidget(TabVisitTypes, 1);
  CBoxShowAllWork = new QCheckBox(QStringLiteral("全ての作業を表示"), PanelMatrix);
  CBoxShowAllWork->setObjectName(QStringLiteral("CBoxShowAllWork"));
  CBoxShowStaffList = new QCheckBox(QStringLiteral("スタッフ一覧を表示"), PanelMatrix);
  CBoxShowStaffList->setObjectName(QStringLiteral("CBoxShowStaffList"));
  top->addWidget(CBoxShowAllWork);
  top->addWidget(CBoxShowStaffList);
  matrix->addLayout(top);
  auto* body = new QHBoxLayout;
  GridWorkProcess1 = WorksMatrixGrid(PanelMatrix, "GridWorkProcess1");
  GridWorkProcess = WorksMatrixGrid(PanelMatrix, "GridWorkProcess");
  GridWorkProcess->SetOptions(GridWorkProcess->Options() | goEditing);
  LabelNoWork = new QLabel(kWorksNoWork, PanelMatrix);
  LabelNoWork->setObjectName(QStringLiteral("LabelNoWork"));
  LabelNoWork->hide();
  body->addWidget(GridWorkProcess1, 1);
  body->addWidget(GridWorkProcess, 1);
  body->addWidget(LabelNoWork, 1);
  PanelStaffList = new QWidget(PanelMatrix);
  PanelStaffList->setObjectName(QStringLiteral("PanelStaffList"));
  auto* listLayout = new QVBoxLayout(PanelStaffList);
  listLayout->setContentsMargins(0, 0, 0, 0);
  ListStaff = new QTreeWidget(PanelStaffList);
  ListStaff->setObjectName(QStringLiteral("ListStaff"));
  ListStaff->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("名前")});
  ListStaff->setRootIsDecorated(false);
  ListStaff->setColumnWidth(0, 40);
  listLayout->addWidget(ListStaff);
  body->addWidget(PanelStaffList);
  matrix->addLayout(body, 1);
  layout->addWidget(PanelMatrix, 1);

  ComboCell = new QComboBox(page);
  ComboCell->setObjectName(QStringLiteral("ComboWorkCell"));
  ComboCell->hide();

  for (TStringGrid* grid : {GridWorkProcess1, GridWorkProcess}) {
    const bool byID = grid == GridWorkProcess;
    editor->AddEditGrid(grid);
    // Only staff cells may be selected. For another cell SelectTarget proposes a place to go,
    // which can lie below the last row, so the range is checked before the cursor is moved.
    grid->OnSelectCell = [this, grid, byID](QObject*, int col, int row, bool& can) {
      can = CellWork(col, row) != nullptr;
      if (!can) {
        int c = col, r = row;
        SelectTarget(c, r);
        if ((c != col || r != row) && c < grid->ColCount() && r < grid->RowCount()) {
          grid->SetCol(c);
          grid->SetRow(r);
        }
        return;
      }
      // SetStaffByID leaves an unknown ID in the cell with no staff behind it. Selecting the cell
      // again drops that leftover text; FShowing keeps this from running during a build.
      if (!CellWork(col, row)->Staff && !FShowing) grid->SetCells(col, row, QString());
      if (!byID && !FEditor->IsReadOnly()) OpenCombo(grid, col, row, TabVisitType());
    };
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                    TGridDrawState state) {
      DrawMatrixCell(grid, canvas, col, row, rect, (state & gdSelected) != 0);
    };
    grid->OnKeyDown = [this, grid](QObject*, int& key, Qt::KeyboardModifiers) {
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
      int c = grid->Col(), r = grid->Row();
      NextCell(c, r);
      if (r < grid->RowCount()) {
        grid->SetCol(c);
        grid->SetRow(r);
      }
      key = 0;
    };
  }
  GridWorkProcess->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    SetStaffByID(col, row, value);
  };
  // Removing and adding tabs also emits currentChanged, so without the FShowing test
  // FillVisitTypeTabs would trigger nested rebuilds.
  connect(TabVisitTypes, &QTabBar::currentChanged, this, [this](int) {
    if (!FShowing && Slip()) ShowWorkProcess();
  });
  connect(ListStaff, &QTreeWidget::itemDoubleClicked, this, [this] { ListStaffDblClick(); });
  connect(CBoxShowAllWork, &QCheckBox::clicked, this, [this] { CBoxShowAllWorkClick(); });
  connect(CBoxShowStaffList, &QCheckBox::clicked, this, [this] { CBoxShowStaffListClick(); });
  // The check boxes are connected through clicked, which setChecked does not emit, so loading the
  // stored states here runs neither handler.
  if (Environment) {
    CBoxShowAllWork->setChecked(Environment->Slip.ShowAllWork);
    CBoxShowStaffList->setChecked(Environment->Slip.ShowStaffList);
  } else {
    CBoxShowStaffList->setChecked(true);
  }
  PanelStaffList->setFixedWidth(CBoxShowStaffList->isChecked() ? 185 : 0);
  editor->PageControl->setTabVisible(editor->PageControl->indexOf(page), WorksEnabled());
}

TVesmarSlip* TSlipWorkTabs::Slip() const { return FEditor->Slip(); }

// Values other than 1 and 3 fall back to 0, so a setting of 2 shows the small grids. A missing
// Environment also gives 0.
int TSlipWorkTabs::InputType() const {
  const int type = Environment ? Environment->WorkProcessInputType : 0;
  return type == 1 || type == 3 ? type : 0;
}

void TSlipWorkTabs::ShowWorkProcess() {
  QTabWidget* pc = FEditor->PageControl;
  pc->setTabVisible(pc->indexOf(FEditor->PageWorks), WorksEnabled());
  if (!Slip()) return;
  const int type = InputType();
  PanelType0->setVisible(type == 0);
  PanelMatrix->setVisible(type != 0);
  if (type == 0)
    ShowWorkDefs();
  else if (type == 1)
    ShowWorkProcess1();
  else
    ShowWorkProcess3();
}

// ---- type 0 ---------------------------------------------------------------------------------

void TSlipWorkTabs::ShowWorkDefs() {
  for (TStringGrid* g : WorkGrids) delete g;
  for (QLabel* l : WorkLabels) delete l;
  WorkGrids.clear();
  WorkLabels.clear();
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  // Counts enabled visit types only, so a skipped one leaves no gap: the first grid starts at 8,
  // the second at 240 + 16 = 256.
  int index = 0;
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) {
    if (!vt->GetEnabled()) continue;
    const int left = index * 240 + (index + 1) * 8;
    auto* label = new QLabel(vt->GetCaption(), PanelType0);
    label->setObjectName(QStringLiteral("WorkLbl_1_%1").arg(index));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(left, 4, 240, 18);
    label->show();
    auto* grid = new TStringGrid(PanelType0);
    grid->setObjectName(QStringLiteral("WorkGrd_%1").arg(index));
    grid->setGeometry(left, 24, 240, std::max(120, PanelType0->height() - 32));
    grid->SetColCount(3);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(18);
    grid->SetColWidths(0, 20);
    grid->SetColWidths(1, 100);
    grid->SetColWidths(2, 90);
    grid->SetCells(0, 0, QStringLiteral(" "));
    grid->SetCells(1, 0, QStringLiteral("作業名称"));
    grid->SetCells(2, 0, QStringLiteral("スタッフ"));
    std::vector<TVesmarStaffWork*> rows;
    for (TVesmarStaffWork* w : *slip->Works())
      if (WorksSameVisitType(w->VisitType, vt)) rows.push_back(w);
    // Row 0 is the header, so three works need four rows. At least two are kept, leaving a blank
    // body row when there are no works; that row has no object and cannot be selected.
    grid->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int r = 0; r < int(rows.size()); ++r) {
      TVesmarStaffWork* w = rows[size_t(r)];
      grid->SetCells(0, r + 1, QString::number(r + 1));
      grid->SetCells(1, r + 1, w->GetCaption());
      grid->SetCells(2, r + 1, w->Staff ? w->Staff->GetFullName() : kWorksNone);
      grid->SetObjects(2, r + 1, w);
    }
    grid->OnSelectCell = [this, grid, vt](QObject*, int col, int row, bool& can) {
      can = col == 2 && grid->Objects(2, row) != nullptr;
      if (can && !FEditor->IsReadOnly()) OpenCombo(grid, col, row, vt);
    };
    grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      if (col != 2 || row < 1 || !grid->Objects(2, row)) return;
      auto* w = static_cast<TVesmarStaffWork*>(grid->Objects(2, row));
      if (w->Staff) return;
      canvas.fillRect(rect, Qt::white);
      canvas.setPen(ToQColor(0xC0C0C0));
      canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, kWorksNone);
    };
    grid->OnKeyDown = [grid](QObject*, int& key, Qt::KeyboardModifiers) {
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid->Row() + 1 < grid->RowCount()) {
        grid->SetRow(grid->Row() + 1);
        key = 0;
      }
    };
    grid->viewport()->setCursor(Qt::PointingHandCursor);
    FEditor->AddEditGrid(grid);
    grid->show();
    WorkGrids.push_back(grid);
    WorkLabels.push_back(label);
    ++index;
  }
}

// ---- types 1 and 3 --------------------------------------------------------------------------

void TSlipWorkTabs::FillVisitTypeTabs() {
  TVesmarSlip* slip = Slip();
  std::vector<const TVisitType*> types;
  if (slip)
    for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) types.push_back(vt);
  // Leaves the tabs alone when the slip still has the same visit type objects in the same order.
  // The comparison is by pointer, so equal types in new objects still cause a rebuild.
  if (types == FTabVisitTypes && TabVisitTypes->count() == int(types.size())) return;
  FShowing = true;
  const int keep = TabVisitTypes->currentIndex();
  while (TabVisitTypes->count() > 0) TabVisitTypes->removeTab(0);
  for (const TVisitType* vt : types) TabVisitTypes->addTab(vt->GetCaption());
  FTabVisitTypes = types;
  // Keeps the tab index if it still exists: index 1 of three tabs stays, index 2 falls back to 0
  // once only two are left, and with no tabs it becomes -1.
  TabVisitTypes->setCurrentIndex(keep >= 0 && keep < int(types.size()) ? keep : (types.empty() ? -1 : 0));
  FShowing = false;
}

const TVisitType* TSlipWorkTabs::TabVisitType() const {
  const int i = TabVisitTypes->currentIndex();
  return i >= 0 && i < int(FTabVisitTypes.size()) ? FTabVisitTypes[size_t(i)] : nullptr;
}

int TSlipWorkTabs::ColumnsPerLine() const {
  const int max = Environment ? Environment->WorkProcess.MaxColumns : -1;
  if (max >= 1) return max;
  int width = InputType() == 1 ? 80 : (Environment && Environment->WorkProcess.ColumnWidth > 0 ? Environment->WorkProcess.ColumnWidth : 48);
  // A grid 788 pixels wide leaves 640 after the deduction, giving 8 works of 80 in type 1 and 13
  // of 48 in type 3. A grid too narrow for one work still gives 1.
  const int n = (Matrix()->width() - 148) / width;
  return std::max(1, n);
}

void TSlipWorkTabs::ShowWorkProcess1() {
  FillVisitTypeTabs();
  GridWorkProcess->hide();
  CBoxShowAllWork->hide();
  CBoxShowStaffList->hide();
  PanelStaffList->hide();
  BuildMatrix(GridWorkProcess1, false);
}

void TSlipWorkTabs::ShowWorkProcess3() {
  FillVisitTypeTabs();
  GridWorkProcess1->hide();
  CBoxShowAllWork->show();
  CBoxShowStaffList->show();
  PanelStaffList->show();
  PanelStaffList->setFixedWidth(CBoxShowStaffList->isChecked() ? 185 : 0);
  FillStaffList();
  BuildMatrix(GridWorkProcess, true);
}

void TSlipWorkTabs::BuildMatrix(TStringGrid* grid, bool byID) {
  // Stays set until the cursor has been placed, so that cell writes and cursor moves made here are
  // not taken for staff edits.
  FShowing = true;
  TVesmarSlip* slip = Slip();
  const TVisitType* visitType = TabVisitType();
  const int perLine = ColumnsPerLine();
  const int colWidth = byID ? (Environment && Environment->WorkProcess.ColumnWidth > 0 ? Environment->WorkProcess.ColumnWidth : 48) : 80;
  struct Cell {
    int Col, Row;
    QString Text;
    void* Object;
  };
  // Cells are collected first because the grid's size is known only once the works have been
  // wrapped. With three works per line, a category of four puts its fourth work in column 1 of
  // rows 2 and 3, and the next category starts at row 4.
  std::vector<Cell> cells;
  int row = 0;
  int widest = 0;
  if (slip && visitType && WorkCategoryList) {
    const bool all = CBoxShowAllWork->isChecked();
    for (TVesmarWorkCategory* wc : *WorkCategoryList) {
      if (!wc->Category || !WorksSameVisitType(wc->Category->VisitType, visitType)) continue;
      if (wc->Works()->Count() == 0) continue;
      if (byID && !all && !slip->Techs()->HasCategory(wc->Category)) continue;
      cells.push_back({0, row, wc->GetCaption(), nullptr});
      int col = 1;
      for (TVesmarWork* work : *wc->Works()) {
        // Wrapping is tested before a work is placed, so a category that exactly fills its line
        // leaves no empty row pair behind.
        if (col > perLine) {
          row += 2;
          col = 1;
        }
        // A work for which the slip has no staff-work row still shows its caption, but its staff
        // cell gets a null object and so takes no input.
        auto* sw = static_cast<TVesmarStaffWork*>(slip->Works()->FindByID(work->ID()));
        cells.push_back({col, row, work->GetCaption(), nullptr});
        QString staff;
        if (sw && sw->Staff) staff = byID ? QString::number(sw->Staff->ID()) : sw->Staff->GetFullName();
        cells.push_back({col, row + 1, staff, sw});
        widest = std::max(widest, col);
        ++col;
      }
      row += 2;
    }
  }
  const int cols = std::max(3, widest + 1);
  grid->SetColCount(cols);
  grid->SetRowCount(std::max(row, 1));
  // The whole grid is wiped first, since a pointer left from an earlier build would make CellWork
  // report a staff cell there.
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < cols; ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  for (const Cell& c : cells) {
    grid->SetCells(c.Col, c.Row, c.Text);
    grid->SetObjects(c.Col, c.Row, c.Object);
  }
  grid->SetColWidths(0, 100);
  for (int c = 1; c < cols; ++c) grid->SetColWidths(c, colWidth);
  const bool any = row >= 2;
  grid->setEnabled(any);
  grid->setVisible(any);
  LabelNoWork->setVisible(!any);
  if (any) {
    grid->SetCol(1);
    grid->SetRow(1);
    // The grid is not visible while another page of the editor is in front, so a rebuild in the
    // background does not take the focus.
    if (grid->isVisible()) grid->setFocus();
  }
  FShowing = false;
}

TVesmarStaffWork* TSlipWorkTabs::CellWork(int col, int row) const {
  TStringGrid* grid = Matrix();
  // SelectTarget probes the rows above and below without checking them, so this range test is what
  // keeps those calls inside the grid.
  if (col < 1 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount()) return nullptr;
  return static_cast<TVesmarStaffWork*>(grid->Objects(col, row));
}

void TSlipWorkTabs::SelectTarget(int& col, int& row) const {
  if (CellWork(col, row)) return;
  TStringGrid* grid = Matrix();
  if (col >= 1 && !grid->Cells(col, row).isEmpty()) {
    // A work cell: its staff cell is the row below (works sit in the even rows).
    if (CellWork(col, row + 1)) {
      ++row;
      return;
    }
    // Reached only when the cell below has no staff-work row: a work caption in column 1 of row 2
    // then leads up to the staff cell in row 1.
    if (CellWork(col, row - 1)) {
      --row;
      return;
    }
  }
  // Category captions and unused cells end here: column 0 of row 0 leads to column 1 of row 1.
  // From the last row the result lies outside the grid, which the caller has to check.
  col = 1;
  ++row;
}

void TSlipWorkTabs::NextCell(int& col, int& row) const {
  // In a grid of four columns, column 3 of row 1 leads to column 1 of row 2. The row is not
  // limited here, so the caller compares it with RowCount.
  if (col + 1 < Matrix()->ColCount()) {
    ++col;
  } else {
    col = 1;
    ++row;
  }
}

void TSlipWorkTabs::SetStaffByID(int col, int row, const QString& text) {
  TVesmarStaffWork* sw = CellWork(col, row);
  if (!sw || FEditor->IsReadOnly() || FShowing) return;
  const int id = WorksReadID(text);
  if (id < 1) {
    sw->Staff = nullptr;
    FShowing = true;
    GridWorkProcess->SetCells(col, row, QString());
    FShowing = false;
    return;
  }
  // An ID that is not found clears the staff but not the typed text, so a number can be entered
  // digit by digit: 1 may match nobody on the way to 12.
  sw->Staff = ActiveStaffList ? static_cast<TStaff*>(ActiveStaffList->FindByID(id)) : nullptr;
}

std::vector<TStaff*> TSlipWorkTabs::StaffEntries(const TVisitType* visitType) const {
  // Entry 0 is null and means no staff. The order matters, since OpenCombo and StaffChosen build
  // the list separately and share only the index.
  std::vector<TStaff*> entries{nullptr};
  if (visitType && VisitTypeStaffs())
    if (TStaffList* list = VisitTypeStaffs()->GetStaffListByID(visitType->ID()))
      for (TStaff* s : *list) entries.push_back(s);
  // Staff already named on the slip are added when the visit type's list lacks them; otherwise the
  // combo would show the unset entry for a work that has staff. With A and B listed and C only on
  // the slip, C becomes entry 3.
  if (TVesmarSlip* slip = Slip())
    for (TVesmarStaffWork* w : *slip->Works())
      if (w->Staff && std::find(entries.begin(), entries.end(), w->Staff) == entries.end()) entries.push_back(w->Staff);
  return entries;
}

void TSlipWorkTabs::StaffChosen(TStringGrid* grid, int col, int row, int entry) {
  auto* sw = static_cast<TVesmarStaffWork*>(grid->Objects(col, row));
  if (!sw || FEditor->IsReadOnly()) return;
  // Must lead to the same list OpenCombo showed, or the index would point at a different person.
  // For the small grids the work's own type serves, as StaffEntries looks only at the ID.
  const TVisitType* vt = grid == GridWorkProcess1 ? TabVisitType() : sw->VisitType;
  // Built before the staff is replaced, because the old staff member may be in the list only
  // through this work.
  const std::vector<TStaff*> entries = StaffEntries(vt);
  if (entry < 0 || entry >= int(entries.size())) return;
  sw->Staff = entries[size_t(entry)];
  const bool type0 = grid != GridWorkProcess1;
  grid->SetCells(col, row, sw->Staff ? sw->Staff->GetFullName() : (type0 ? kWorksNone : QString()));
}

void TSlipWorkTabs::OpenCombo(TStringGrid* grid, int col, int row, const TVisitType* visitType) {
  auto* sw = static_cast<TVesmarStaffWork*>(grid->Objects(col, row));
  if (!sw) return;
  const std::vector<TStaff*> entries = StaffEntries(visitType);
  // One combo serves the cells of different grids, and its handler captures the cell it was opened
  // for. Without dropping the former connection, a choice would also be written to the cell opened
  // before.
  ComboCell->disconnect(this);
  ComboCell->clear();
  int current = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    ComboCell->addItem(entries[i] ? entries[i]->GetFullName() : kWorksNone);
    if (entries[i] == sw->Staff) current = int(i);
  }
  ComboCell->setCurrentIndex(current);
  ComboCell->setParent(grid->viewport());
  ComboCell->setGeometry(grid->CellRect(col, row));
  ComboCell->show();
  // The activated signal comes from a user's choice, so the setCurrentIndex above writes nothing
  // back.
  connect(ComboCell, &QComboBox::activated, this, [this, grid, col, row](int entry) {
    ComboCell->hide();
    StaffChosen(grid, col, row, entry);
  });
}

void TSlipWorkTabs::DrawMatrixCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect,
                                   bool current) {
  const bool byID = grid == GridWorkProcess;
  QColor back;
  Qt::Alignment align = Qt::AlignVCenter | (byID ? Qt::AlignHCenter : Qt::AlignLeft);
  const QString text = grid->Cells(col, row);
  // The order of the tests decides the look: category captions first, then staff cells, then work
  // captions. What remains is grey, both the spare cells at a line's end and the staff cell of a
  // work the slip has no row for.
  if (col == 0) {
    back = grid->palette().color(QPalette::Button);
    align = Qt::AlignVCenter | Qt::AlignLeft;
  } else if (grid->Objects(col, row)) {
    back = Qt::white;
  } else if (!text.isEmpty()) {
    back = grid->palette().color(QPalette::Window);
  } else {
    back = ToQColor(0x808080);
  }
  if (current && grid->Objects(col, row)) back = grid->palette().color(QPalette::Highlight);
  canvas.fillRect(rect, back);
  canvas.setPen(current ? grid->palette().color(QPalette::HighlightedText) : QColor(Qt::black));
  canvas.drawText(rect.adjusted(2, 0, -2, 0), align, text);
}

void TSlipWorkTabs::FillStaffList() {
  ListStaff->clear();
  TStaffList* staffs = Company && Company->AllStaff ? Company->AllStaff : AllStaffList;
  if (!staffs) return;
  // Without a current shop, -1 is compared instead, so staff assigned to a shop turn grey. Staff
  // with no shop keep the normal colour.
  const int shopID = CurrentShop ? CurrentShop->ID() : -1;
  for (TStaff* s : *staffs) {
    auto* item = new QTreeWidgetItem(ListStaff, {QString::number(s->ID()), s->GetFullName()});
    // Staff of another shop carry a mark.
    if (s->Shop() && s->Shop()->ID() != shopID) item->setForeground(1, ToQColor(clGray));
    item->setData(0, Qt::UserRole, s->ID());
  }
}

void TSlipWorkTabs::ListStaffDblClick() {
  QTreeWidgetItem* item = ListStaff->currentItem();
  TStringGrid* grid = GridWorkProcess;
  if (!item || !CellWork(grid->Col(), grid->Row()) || FEditor->IsReadOnly()) return;
  const QString id = item->text(0);
  // SetStaffByID writes the cell only when it clears it, so the ID text has to be put in here.
  grid->SetCells(grid->Col(), grid->Row(), id);
  SetStaffByID(grid->Col(), grid->Row(), id);
}

void TSlipWorkTabs::CBoxShowAllWorkClick() {
  // The choice is remembered whatever the layout, but only the ID layout filters by it and needs a
  // rebuild.
  if (Environment) Environment->Slip.ShowAllWork = CBoxShowAllWork->isChecked();
  if (Slip() && InputType() == 3) BuildMatrix(GridWorkProcess, true);
}

void TSlipWorkTabs::CBoxShowStaffListClick() {
  if (Environment) Environment->Slip.ShowStaffList = CBoxShowStaffList->isChecked();
  PanelStaffList->setFixedWidth(CBoxShowStaffList->isChecked() ? 185 : 0);
}
