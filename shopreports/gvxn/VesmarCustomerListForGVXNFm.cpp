/*
 * Shows the customers of one shop, visit type and period in a grid and lets the customer of a row
 * be edited. LoadData has the customer module build its ranking and load it into CustomerList,
 * then FillGrid lays the items out one per row. Column 0 of a data row carries the item's pointer
 * as its cell object, and both FillRow and the editor find the customer through it. The grid
 * therefore has to be filled again whenever CustomerList is reloaded. No list is loaded while
 * Initializing is set.
 */
#include "shopreports/gvxn/VesmarCustomerListForGVXNFm.h"

#include "core/model/CustomerExInfoClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "customers/quicksearch/CustomerMask.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order is shared with the cells array in FillRow, the column numbers in GvxnRightAligned and
// the colours of columns 0 and 1 in the draw handler; moving a column means changing them
// together.
const char* const kGvxnHeaders[TFormCustomerListForGVXN::ColCount] = {
    "顧客名", "会員No", "性別", "年齢", "職業", "〒", "住所", "生年月日", "来店動機", "前回来店日", "来店回数", "担当者"};

constexpr TColor kGvxnNameColumn = 0xA5BC7E;  // GridDarkKeyColor
constexpr TColor kGvxnIDColumn = 0xBCFCDE;    // GridKeyColor

bool GvxnRightAligned(int col) { return col == 1 || col == 3 || col == 10; }

}  // namespace

TFormCustomerListForGVXN::TFormCustomerListForGVXN(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormCustomerListForGVXN"));
  SetCaption(QStringLiteral("顧客リスト"));
  ButtonEditCustomer = MakeAnalyzeToolButton(ToolBar, "ButtonEditCustomer", QStringLiteral("顧客編集"),
                                             QStringLiteral("顧客の登録情報を修正します"), 150);
  ButtonSpare = MakeAnalyzeToolButton(ToolBar, "ButtonSpare", QString(), QString(), 151);
  ButtonSpare->setEnabled(false);
  ButtonEditCustomer->OnClick = [this](QObject*) { ButtonEditCustomerClick(); };
  ButtonPrint->hide();
  ButtonPreview->hide();

  auto* option = qobject_cast<QHBoxLayout*>(PanelAnalyzeOption->layout());
  LabelVisitType = MakeAnalyzeLabel(PanelAnalyzeOption, "LabelVisitType", QStringLiteral("来店種別"));
  ComboVisitType = new QComboBox(PanelAnalyzeOption);
  ComboVisitType->setObjectName(QStringLiteral("ComboVisitType"));
  ComboVisitType->setMinimumWidth(140);
  LabelCount = MakeAnalyzeLabel(PanelAnalyzeOption, "LabelCount", QString());
  QFont bold = LabelCount->font();
  bold.setBold(true);
  LabelCount->setFont(bold);
  // Each index counts on the insertion before it: the base's item 0 stays first, then label,
  // combo, a gap of 16 and the count.
  if (option) {
    option->insertWidget(1, LabelVisitType);
    option->insertWidget(2, ComboVisitType);
    option->insertSpacing(3, 16);
    option->insertWidget(4, LabelCount);
  }
  // activated fires on a choice by the user, not on setCurrentIndex, so filling the combo in code
  // starts no load.
  connect(ComboVisitType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboVisitTypeChange(); });

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  GridCustomerList = new TStringGrid(ClientArea);
  GridCustomerList->setObjectName(QStringLiteral("GridCustomerList"));
  GridCustomerList->SetDefaultRowHeight(18);
  GridCustomerList->SetDefaultDrawing(false);
  GridCustomerList->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing |
                               goThumbTracking);
  GridCustomerList->viewport()->setCursor(Qt::PointingHandCursor);
  layout->addWidget(GridCustomerList);
  GridCustomerList->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                        TGridDrawState) { GridCustomerListDrawCell(canvas, col, row, rect); };
  AttachSheetMouseSelection(GridCustomerList);
  GridCustomerList->OnTopLeftChanged = [this](QObject*) { GridCustomerList->InvalidateGrid(); };
  GridCustomerList->OnDblClick = [this](QObject*) { ButtonEditCustomerClick(); };
  CustomerList = std::make_unique<TCustomerRankingItemList>(true);
}

// Defined here because the header only forward-declares TCustomerRankingItemList, and the
// unique_ptr needs the complete type to delete it.
TFormCustomerListForGVXN::~TFormCustomerListForGVXN() = default;

void TFormCustomerListForGVXN::InitControls() {
  AllowAllShops = false;  // a shop is always chosen
  TFormCustomTermAnalyze::InitControls();
  // Set until the method returns, then put back to its earlier value: a LoadData or ShopChanged
  // set off by the steps below loads no list.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTaxType(0);
  const QSignalBlocker block(ComboVisitType);
  ComboVisitType->clear();
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList) AddItemObject(ComboVisitType, v->GetCaption(), v);
  if (ComboVisitType->count() > 0) ComboVisitType->setCurrentIndex(0);
}

void TFormCustomerListForGVXN::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  // The index is -1 when there are no visit types; the method then leaves before the query and the
  // grid keeps what it had.
  const int index = ComboVisitType->currentIndex();
  const auto* visitType = index >= 0 ? static_cast<const TVisitType*>(ItemObject(ComboVisitType, index)) : nullptr;
  if (!visitType) return;
  TAnalyzeWaitCursor cursor;
  TDModuleCustomer* dm = GetDModuleCustomer();
  dm->BuildRankingTables(Shop ? Shop->ID() : StartShopID, visitType->ID(), DBoxStartDate->Date(),
                         DBoxEndDate->Date(), false);
  // From here until FillGrid has run, the cell objects in the grid still belong to the previous
  // load, so nothing may read a row's item in between.
  dm->LoadRankingItems(CustomerList.get(), Shop, false);
  FillGrid();
}

void TFormCustomerListForGVXN::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) LoadData();
}

void TFormCustomerListForGVXN::ComboVisitTypeChange() { RunLoadData(); }

void TFormCustomerListForGVXN::FillGrid() {
  TStringGrid* grid = GridCustomerList;
  const auto clear = [grid] {
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); ++c) {
        grid->SetCells(c, r, QString());
        grid->SetObjects(c, r, nullptr);
      }
  };
  // Cleared at the old size so that rows about to be cut off keep no text or item pointer, and
  // again at the new size so that added cells start blank.
  clear();
  grid->SetColCount(ColCount);
  // One row is the fixed header, so at least one data row must remain. With no customers the count
  // is 2 and row 1 stays blank with a null object, which FillRow and the edit button pass over.
  grid->SetRowCount(std::max(CustomerList->Count() + 1, 2));
  clear();
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  for (int c = 0; c < ColCount; ++c) grid->SetCells(c, 0, QString::fromUtf8(kGvxnHeaders[c]));
  for (int i = 0; i < CustomerList->Count(); ++i) {
    grid->SetObjects(0, i + 1, CustomerList->GetItem(i));
    FillRow(i + 1);
  }
  FitColumnWidths(grid, 0, 200);
  LabelCount->setText(FormatFloat(QStringLiteral(",0"), double(CustomerList->Count())) + QStringLiteral("人の顧客"));
  grid->InvalidateGrid();
}

// Day 0 of the scale lies at the end of 1899, so a birthday kept in 1800 is negative and fails the
// first test before its year is looked at. An unset 0 passes neither test and gives an empty cell.
QString TFormCustomerListForGVXN::BirthdayText(double birthday) {
  if (birthday > 50) return FormatDateTime(QStringLiteral("yyyy/mm/dd"), birthday);
  if (YearOf(birthday) == 1800) return FormatDateTime(QStringLiteral("mm/dd"), birthday);
  return QString();
}

// Rewrites the texts of one row from its item, both on a full fill and after a saved edit. Job,
// Reason and Staff may be null and then leave their cells empty, as do an age of 0 or less and a
// MaxDate below 30.
void TFormCustomerListForGVXN::FillRow(int row) {
  auto* item = static_cast<TCustomerRankingItem*>(GridCustomerList->Objects(0, row));
  if (!item) return;
  const int age = item->GetAge();
  const QString cells[ColCount] = {
      item->GetFullName(),
      QString::number(item->ID()),
      item->GetSexName(),
      age > 0 ? QString::number(age) : QString(),
      item->Job ? item->Job->GetCaption() : QString(),
      CustomerDetailText(TCustomerDetail::PostNo, item->Address()->GetPostNo()),
      CustomerDetailText(TCustomerDetail::Address, item->Address()->GetFullAddress()),
      BirthdayText(item->Birthday),
      item->Reason ? item->Reason->GetCaption() : QString(),
      item->MaxDate >= 30 ? FormatDateTime(QStringLiteral("yyyy/mm/dd"), item->MaxDate) : QString(),
      QString::number(item->TotalVisitCount),
      item->Staff ? item->Staff->GetFullName() : QString(),
  };
  for (int c = 0; c < ColCount; ++c) GridCustomerList->SetCells(c, row, cells[c]);
}

// Takes the widest text of the column, header included, plus two spaces. A limit below 1 is
// switched off, and the upper one is applied last, so it wins. With 0 and 200, a text of 260
// pixels gives 200 and one of 90 stays 90.
void TFormCustomerListForGVXN::FitColumnWidths(TStringGrid* grid, int lowerWidth, int upperWidth) {
  const QFontMetrics metrics(grid->font());
  for (int c = 0; c < grid->ColCount(); ++c) {
    int width = 0;
    for (int r = 0; r < grid->RowCount(); ++r)
      width = std::max(width, metrics.horizontalAdvance(grid->Cells(c, r) + QStringLiteral("  ")));
    if (lowerWidth >= 1) width = std::max(width, lowerWidth);
    if (upperWidth >= 1) width = std::min(width, upperWidth);
    grid->SetColWidths(c, width);
  }
}

void TFormCustomerListForGVXN::ButtonEditCustomerClick() {
  const int row = GridCustomerList->Row();
  // Row 0 is the header and has no customer.
  if (row < 1 || row >= GridCustomerList->RowCount()) return;
  auto* item = static_cast<TCustomerRankingItem*>(GridCustomerList->Objects(0, row));
  if (!item) return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  {
    TAnalyzeWaitCursor cursor;
    // Loads the full record into the list's own item, so the editor and FillRow work on the same
    // object. The inner block ends the wait cursor before the editor opens.
    dm->LoadCustomer(item->Shop ? item->Shop->ID() : StartShopID, item->ID(), item);
  }
  // When the editor is not confirmed, nothing is saved and the row keeps its text.
  if (!CustomerEditor()->Execute(item, false)) return;
  if (dm->SaveCustomer(item, false) >= 1)
    FillRow(row);
  else
    ShowError(QStringLiteral("保存に失敗しました"));
}

void TFormCustomerListForGVXN::ButtonExportClick() {
  // Personal data leave the program only after the function password.
  if (!AskFunctionPassword()) return;
  QString fileName = QStringLiteral("顧客リスト.csv");
  if (AskAnalyzeExportFile(fileName)) ExportGridFile(GridCustomerList, fileName);
}

void TFormCustomerListForGVXN::GridCustomerListDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridCustomerList->Cells(col, row);
  QFont font = canvas.font();
  // Set both ways on each call, so the header's bold does not carry over to the next cell drawn
  // with the same painter.
  font.setBold(row == 0);
  canvas.setFont(font);
  if (row == 0) {
    DrawSheetCell(canvas, rect, text, clSheetTitle, 1);
    return;
  }
  TColor background = col == 0 ? kGvxnNameColumn : col == 1 ? kGvxnIDColumn : clWhite;
  // Comes after the column colours so that the current row is marked across its whole width.
  if (row == GridCustomerList->Row()) background = clSheetSelected;
  DrawSheetCell(canvas, rect, text, background, GvxnRightAligned(col) ? 2 : 0);
}

TFormCustomerListForGVXN* GetFormCustomerListForGVXN() {
  // QPointer turns null when the page is destroyed, so the next call creates a new one instead of
  // returning a dangling pointer.
  static QPointer<TFormCustomerListForGVXN> page;
  if (!page) page = CreateChildPage<TFormCustomerListForGVXN>();
  return page;
}
