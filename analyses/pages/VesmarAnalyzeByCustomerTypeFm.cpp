/*
 * Shows one visit type's customer counts and sales per staff member and customer group for the
 * chosen period, and prints and exports the same grid. A load collects the staff rows and the
 * group columns in two lists, lays a value table over them, lets the analysis module fill it and
 * then writes its figures into the grid as text. The table refers to both lists, so it has to be
 * dropped before either list is emptied. Screen painting and printing take their colours from one
 * style function that looks only at the grid.
 */
#include "analyses/pages/VesmarAnalyzeByCustomerTypeFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

#include <algorithm>

namespace {

// The objects of the second header row's cells.
void* CustomerTypeCountMarker() { return reinterpret_cast<void*>(static_cast<intptr_t>(1)); }
// The markers are the numbers 1 and 2 cast to pointers: they can be compared, but must not be
// dereferenced or freed.
void* CustomerTypeSalesMarker() { return reinterpret_cast<void*>(static_cast<intptr_t>(2)); }

}  // namespace

TFormAnalyzeByCustomerType::TFormAnalyzeByCustomerType(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FStaffRows(std::make_unique<TStaffList>(false)),
      FCustomerTypeColumns(std::make_unique<TNumberedList>(true)) {
  setObjectName(QStringLiteral("FormAnalyzeByCustomerType"));
  SetCaption(QStringLiteral("顧客種別別集計表"));
  PanelVisitType = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelVisitType", "LabelVisitType", QStringLiteral("来店種別"),
                                       "ComboVisitType", 120, LabelVisitType, ComboVisitType);
  // Index 1 makes the selector the second widget of the option band.
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(1, PanelVisitType);
  // Qt emits activated only for a choice by the user, so filling the combo or setting its index
  // from code starts no load.
  connect(ComboVisitType, qOverload<int>(&QComboBox::activated), this, [this](int) { RunLoadData(); });

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetStaffList = new QWidget;
  SheetStaffList->setObjectName(QStringLiteral("SheetStaffList"));
  auto* sheet = new QVBoxLayout(SheetStaffList);
  GridData = MakeAnalyzeGrid(SheetStaffList, "GridData", true);
  // One column and one row more than the fixed ones, so the grid has a free cell before the first
  // load.
  GridData->SetColCount(2);
  GridData->SetRowCount(3);
  GridData->SetFixedCols(1);
  GridData->SetFixedRows(2);
  sheet->addWidget(GridData, 1);
  PageMain->addTab(SheetStaffList, QStringLiteral("スタッフ別一覧"));
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), CellStyle(col, row, true), GridData->font());
  };
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PageMain, 1);
}

TFormAnalyzeByCustomerType::~TFormAnalyzeByCustomerType() {
  // The value table refers to the row and column lists: it goes first.
  FValueTable.reset();
}

void TFormAnalyzeByCustomerType::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  const QSignalBlocker block(ComboVisitType);
  ComboVisitType->clear();
  // The items carry bare pointers to the master's visit types, which LoadData casts back; the
  // types must live as long as the items.
  if (VisitTypeList)
    for (TVisitType* type : *VisitTypeList)
      ComboVisitType->addItem(type->GetCaption(), QVariant::fromValue(static_cast<void*>(type)));
  // Without visit types the index is -1, and LoadData then uses visit type ID 1.
  ComboVisitType->setCurrentIndex(ComboVisitType->count() > 0 ? 0 : -1);
}

void TFormAnalyzeByCustomerType::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // All shops chosen again while the grid shows them is no change, as one shop chosen again is not.
  const bool shown = FLoadedStartShopID == StartShopID && FLoadedEndShopID == EndShopID;
  // The remembered range starts as -1 to -1 and is set at the end of a load, so it describes what
  // the grid shows, not what was last asked for.
  if (!Initializing && !shown) RunLoadData();
}

void TFormAnalyzeByCustomerType::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TDModuleAnalyze* dm = GetDModuleAnalyze();

  // Rows: the staff of the period's visits (the module lists a member once per visit), then
  // the shop's staff not yet listed, each member once, by staff ID.
  dm->SetShop(Shop);
  // The old table still refers to the lists that are emptied below.
  FValueTable.reset();
  TStaffList visits(false);
  dm->LoadVisitStaffList(&visits, StartDate, EndDate);
  FStaffRows->Clear();
  // If the visits give staff 5, 3, 5 and the shop has 3 and 8, the ID check lets 5, 3 and 8 in
  // once each and the sort makes the rows 3, 5, 8.
  const TStaffList* staffOfShop = Shop ? Shop->StaffList() : AllStaffList;
  for (const TStaffList* list : {static_cast<const TStaffList*>(&visits), staffOfShop})
    if (list)
      for (TStaff* staff : *list)
        if (!FStaffRows->FindByID(staff->ID())) FStaffRows->AddItem(staff, false);
  FStaffRows->SortByID();

  FCustomerTypeColumns->Clear();
  if (CustomerTypeList)
    for (const TCustomerType* type : *CustomerTypeList) FCustomerTypeColumns->AddItem(const_cast<TCustomerType*>(type), true);
  // The fixed groups come after the master's types and so take the last six grid columns.
  for (const auto& [id, caption] : {std::pair{100, "店舗"}, std::pair{110, "総客"}, std::pair{120, "指名"}})
    FCustomerTypeColumns->Add(TNumberedObject::NewWithID(id, QString::fromUtf8(caption)));

  const int index = ComboVisitType->currentIndex();
  const auto* type = index >= 0 ? static_cast<const TVisitType*>(ComboVisitType->itemData(index).value<void*>()) : nullptr;
  VisitTypeID = type ? type->ID() : 1;

  // Columns are passed first, rows second; both lists are complete here and must not change while
  // the table lives.
  FValueTable = std::make_unique<TValueTable>(FCustomerTypeColumns.get(), FStaffRows.get());
  dm->SetShop(Shop);
  dm->LoadStaffCustomerTypeTable(FValueTable.get(), VisitTypeID, StartDate, EndDate);

  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  const int groups = FCustomerTypeColumns->Count();
  // Each group takes two columns after the name column: four customer types and the three fixed
  // groups give 1 + 2 * 7 = 15. The minimums keep one free column and row when a list is empty.
  g->SetColCount(std::max(2, 1 + 2 * groups));
  g->SetRowCount(std::max(3, 2 + FStaffRows->Count()));
  g->SetFixedCols(1);
  g->SetFixedRows(2);
  g->SetColWidths(0, 100);
  // Odd columns hold counts and are narrow, even ones hold sales; CellStyle relies on the same
  // parity.
  for (int c = 1; c < g->ColCount(); ++c) g->SetColWidths(c, c % 2 ? 34 : 56);
  g->SetCells(0, 1, QStringLiteral("スタッフ名"));
  for (int k = 0; k < groups; ++k) {
    TNumberedObject* group = FCustomerTypeColumns->GetItem(k);
    // Only the left column of a pair gets the caption; CellStyle knows the right one by its empty
    // text.
    g->SetCells(2 * k + 1, 0, group->GetCaption());
    g->SetObjects(2 * k + 1, 0, group);
    g->SetObjects(2 * k + 2, 0, group);
    g->SetCells(2 * k + 1, 1, QStringLiteral("客数"));
    g->SetObjects(2 * k + 1, 1, CustomerTypeCountMarker());
    g->SetCells(2 * k + 2, 1, QStringLiteral("売上"));
    g->SetObjects(2 * k + 2, 1, CustomerTypeSalesMarker());
  }
  for (int i = 0; i < FStaffRows->Count(); ++i) {
    TStaff* staff = FStaffRows->GetItem(i);
    const int row = 2 + i;
    g->SetCells(0, row, staff->GetFullName());
    g->SetObjects(0, row, staff);
    for (int k = 0; k < groups; ++k) {
      // The table holds an element for every pair; one that the load left untouched (no
      // visit counted) has nothing to show.
      const TValueTableElement* cell = FValueTable->GetCell(FCustomerTypeColumns->GetItem(k), staff);
      // Both figures must be zero to leave the pair blank: two customers without sales show 2 and
      // 0.
      if (!cell || (cell->Value == 0 && cell->Value2 == 0)) continue;
      g->SetCells(2 * k + 1, row, FormatFloat(QStringLiteral(",0"), cell->Value));
      // The amount is converted to the tax display first and rounded to whole yen after that, so
      // the format has no fraction left to round.
      g->SetCells(2 * k + 2, row,
                  FormatFloat(QStringLiteral(",0"), RoundCurrencyToYen(ToDisplayAmount(Currency(cell->Value2))).ToExtended()));
    }
  }
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
  FLoadedStartShopID = StartShopID;
  FLoadedEndShopID = EndShopID;
}

TAnalyzeCellStyle TFormAnalyzeByCustomerType::CellStyle(int col, int row, bool screen) const {
  // The current row's colour goes before the other styles, but only on screen.
  if (screen && row >= 2 && row == GridData->Row()) return {clGridCurrentRow, static_cast<uint8_t>(col == 0 ? 0 : 2)};
  if (row == 0) {
    const bool emptyCaption = col > 0 && GridData->Cells(col, row).isEmpty();
    return {clGridHeader, 0, !screen, emptyCaption ? 2 : 0, 0};
  }
  if (row == 1) {
    if (col == 0) return {clGridHeader, 1, !screen, 0, 2};
    return {col % 2 ? clGridFixed : clGridFixedGreen, 1};
  }
  if (col == 0) return {clGridRowLabel, 0};
  return {clWhite, 2};
}

void TFormAnalyzeByCustomerType::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  // Passing false for screen keeps the current-row highlight off the paper.
  PrintGridReport(nullptr, Param, Caption() + u' ' + Title(), GridData,
                  [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
                    StyleAnalyzePrintCell(CellStyle(col, row, false), cell);
                  });
}

void TFormAnalyzeByCustomerType::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormAnalyzeByCustomerType* GetFormAnalyzeByCustomerType() {
  // The pointer turns null when the page is destroyed, so the next call makes a new one.
  static QPointer<TFormAnalyzeByCustomerType> page;
  if (!page) page = CreateChildPage<TFormAnalyzeByCustomerType>();
  return page;
}
