/*
 * Edits the program-wide list of large-category analysis items. LargeCategoryAnalyzeItemList holds
 * the items and their order, while the grid is a view of it: FillGrid puts a plain item pointer
 * into column 0 of each data row, and CurrentItem reads that pointer back for the button handlers.
 * A handler changes the list, stores the change through SaveItem and SaveOrder, and then calls
 * FillGrid so that no cell keeps an outdated pointer or text. FormCreate has to run before the
 * grid is filled, since creating the data module loads the list.
 */
#include "analyses/pages/VesmarAnalyzeOptionFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/VesmarLargeCategoryAnalyzeItemDlg.h"
#include "core/settings/VesmarEnvironments.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kColID = 0;
constexpr int kColCaption = 1;
constexpr int kColCondition = 2;

TXvButton* BandButton(QWidget* parent, const char* name, const QString& caption, int tag = 0) {
  TXvButton* b = MakeAnalyzeButton(parent, name, caption, tag, 72);
  // Pins the size the button was made with, so the layout of the band cannot stretch or shrink it.
  b->setFixedSize(b->size());
  return b;
}

// Row 0 bold and centred on the header colour; column 0 right-aligned on the second header
// colour; the texts on white; the current row on the current-row colour.
void PaintOptionCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  TColor color = row == 0 ? clGridHeader : col == kColID ? clGridFixed : clWhite;
  // Tested last, so the current row's colour covers the ID column as well; row 0 is left out, so
  // the header keeps its own colour.
  if (row > 0 && row == grid->Row()) color = clGridCurrentRow;
  canvas.save();
  canvas.setClipRect(rect);
  canvas.fillRect(rect, ToQColor(color));
  QFont font = grid->font();
  font.setBold(row == 0);
  canvas.setFont(font);
  canvas.setPen(Qt::black);
  const QString text = grid->Cells(col, row);
  if (row == 0)
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
  else if (col == kColID)
    canvas.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + u' ');
  else
    canvas.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
  canvas.restore();
}

// The log line carries the text of the exception, while the user gets a fixed message asking to
// repeat the action.
void TellStoreError(const std::exception& error) {
  AddErrorLogLine(QStringLiteral(" [TFormAnalyzeOption] 集計項目を保存できませんでした: ") + ErrorLogText(error));
  ShowError(QStringLiteral("集計項目を保存できませんでした。\nもう一度操作してください。"));
}

}  // namespace

TFormAnalyzeOption::TFormAnalyzeOption(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormAnalyzeOption"));
  SetCaption(QStringLiteral("集計・分析オプション"));
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetLargeCategory = new QWidget;
  SheetLargeCategory->setObjectName(QStringLiteral("SheetLargeCategory"));
  PageMain->addTab(SheetLargeCategory, QStringLiteral("技術大項目"));

  auto* sheet = new QVBoxLayout(SheetLargeCategory);
  sheet->setContentsMargins(0, 0, 0, 0);
  sheet->setSpacing(0);
  Panel1 = new QWidget(SheetLargeCategory);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(36);
  auto* band = new QHBoxLayout(Panel1);
  band->setContentsMargins(8, 4, 8, 4);
  ButtonAddTechCategory = BandButton(Panel1, "ButtonAddTechCategory", QStringLiteral("追加"));
  ButtonEditTechCategory = BandButton(Panel1, "ButtonEditTechCategory", QStringLiteral("修正"));
  ButtonDelTechCategory = BandButton(Panel1, "ButtonDelTechCategory", QStringLiteral("削除"));
  // The tags of the two move buttons are steps, not identifiers: ButtonUPClick adds them to the
  // item's index in the list.
  ButtonUP = BandButton(Panel1, "ButtonUP", QStringLiteral("上へ"), -1);
  ButtonDown = BandButton(Panel1, "ButtonDown", QStringLiteral("下へ"), 1);
  for (TXvButton* b : {ButtonAddTechCategory, ButtonEditTechCategory, ButtonDelTechCategory, ButtonUP, ButtonDown})
    band->addWidget(b);
  band->addStretch();
  ButtonAddTechCategory->OnClick = [this](QObject*) { ButtonAddTechCategoryClick(); };
  ButtonEditTechCategory->OnClick = [this](QObject*) { ButtonEditTechCategoryClick(); };
  ButtonDelTechCategory->OnClick = [this](QObject*) { ButtonDelTechCategoryClick(); };
  for (TXvButton* b : {ButtonUP, ButtonDown}) b->OnClick = [this](QObject* sender) { ButtonUPClick(sender); };

  GridLargeCategoryAnalyze = new TStringGrid(SheetLargeCategory);
  TStringGrid* grid = GridLargeCategoryAnalyze;
  grid->setObjectName(QStringLiteral("GridLargeCategoryAnalyze"));
  grid->SetColCount(3);
  // One fixed header row and one data row are the smallest grid used here; FillGrid keeps to the
  // same minimum.
  grid->SetRowCount(2);
  grid->SetFixedRows(1);
  grid->SetFixedCols(0);
  grid->SetOptions(grid->Options() | goRowSelect);
  // With default drawing off the grid relies on OnDrawCell, so PaintOptionCell has to fill the
  // background as well as draw the text.
  grid->SetDefaultDrawing(false);
  grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintOptionCell(grid, canvas, col, row, rect);
  };
  grid->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridLargeCategoryAnalyzeMouseDown(x, y);
  };
  grid->OnDblClick = [this](QObject*) { ButtonEditTechCategoryClick(); };
  sheet->addWidget(Panel1);
  sheet->addWidget(grid, 1);

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageMain, 1);
  // Connected last, because adding the first tab already sends currentChanged; FillGrid is thus
  // not reached while the form is still being built.
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) { PageMainChange(); });
}

TFormAnalyzeOption::~TFormAnalyzeOption() = default;

void TFormAnalyzeOption::FormCreate() {
  TFormCustomChild::FormCreate();
  InstallAnalyzeTabPainter(this);
  GetDModuleAnalyze();  // its creation loads the analysis items
}

void TFormAnalyzeOption::RefreshPage() {
  TFormCustomChild::RefreshPage();
  PageMainChange();
}

// RefreshPage comes through here too, so the grid is rebuilt from the list both on a return to the
// page and on a change of tab.
void TFormAnalyzeOption::PageMainChange() {
  if (PageMain->currentWidget() == SheetLargeCategory) FillGrid();
}

// The old cells and pointers are wiped before the row count changes, so rows that fall away or
// come back carry nothing of the former list. Widths are set again on each fill.
void TFormAnalyzeOption::FillGrid() {
  TStringGrid* grid = GridLargeCategoryAnalyze;
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetCells(kColCaption, 0, QStringLiteral("表示名"));
  grid->SetCells(kColCondition, 0, QStringLiteral("データ内容"));
  grid->SetColWidths(kColID, 32);
  grid->SetColWidths(kColCaption, 120);
  grid->SetColWidths(kColCondition, 300);
  const int count = LargeCategoryAnalyzeItemList->Count();
  // An empty list still gets a data row: with 0 items max(1, 2) gives 2 rows, the second blank and
  // with a null object. Five items give 6 rows.
  grid->SetRowCount(std::max(count + 1, 2));
  int row = 1;
  for (TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
    grid->SetCells(kColID, row, QString::number(item->ID()));
    // The grid does not own the item. The pointer holds until the item leaves the list, so a
    // removal must be followed by a refill.
    grid->SetObjects(kColID, row, item);
    grid->SetCells(kColCaption, row, item->GetCaption());
    grid->SetCells(kColCondition, row, item->GetConditionText());
    ++row;
  }
  UpdateMoveButtons();
  grid->InvalidateGrid();
}

TLargeCategoryAnalyzeItem* TFormAnalyzeOption::CurrentItem() const {
  const int row = GridLargeCategoryAnalyze->Row();
  if (row < 1 || row >= GridLargeCategoryAnalyze->RowCount()) return nullptr;
  // The cast relies on FillGrid storing nothing but TLargeCategoryAnalyzeItem pointers or null in
  // this column.
  return static_cast<TLargeCategoryAnalyzeItem*>(GridLargeCategoryAnalyze->Objects(kColID, row));
}

// A std::exception from the data module ends here and turns into false, so the click handlers can
// decide by the result whether to go on.
bool TFormAnalyzeOption::SaveItem(TLargeCategoryAnalyzeItem* item) {
  try {
    GetDModuleAnalyze()->SaveLargeCategoryAnalyzeItem(item);
    return true;
  } catch (const std::exception& e) {
    TellStoreError(e);
    return false;
  }
}

bool TFormAnalyzeOption::SaveOrder() {
  try {
    GetDModuleAnalyze()->SaveLargeCategoryAnalyzeItemOrder(LargeCategoryAnalyzeItemList);
    return true;
  } catch (const std::exception& e) {
    TellStoreError(e);
    return false;
  }
}

void TFormAnalyzeOption::ButtonAddTechCategoryClick() {
  // The new item stays outside the list until it is stored: when the dialog is cancelled or the
  // save fails, the unique_ptr frees it and the list is unchanged.
  std::unique_ptr<TLargeCategoryAnalyzeItem> item = TLargeCategoryAnalyzeItem::New();
  if (!GetLargeCategoryAnalyzeItemDlg()->Execute(item.get())) return;
  if (!SaveItem(item.get())) return;
  // Taken before the move, which leaves item empty; the address is needed below to find the row of
  // the new item.
  TLargeCategoryAnalyzeItem* added = item.get();
  // A negative result means the list did not take the item, so neither the order nor the grid is
  // touched.
  if (LargeCategoryAnalyzeItemList->Add(std::move(item)) < 0) return;
  SaveOrder();
  FillGrid();
  // List indexes start at 0 and row 0 is the header, so the item at index 4 is selected in row 5.
  GridLargeCategoryAnalyze->SetRow(LargeCategoryAnalyzeItemList->IndexOf(added) + 1);
  UpdateMoveButtons();
}

// The dialog works on the listed item itself. The order is written only after the item was stored,
// but the grid is refilled in either case, so it shows what the item now holds.
void TFormAnalyzeOption::ButtonEditTechCategoryClick() {
  TLargeCategoryAnalyzeItem* item = CurrentItem();
  if (!item || !GetLargeCategoryAnalyzeItemDlg()->Execute(item)) return;
  if (SaveItem(item)) SaveOrder();
  FillGrid();
}

void TFormAnalyzeOption::ButtonDelTechCategoryClick() {
  TLargeCategoryAnalyzeItem* item = CurrentItem();
  if (!item) return;
  const QString question = QStringLiteral("集計項目「") + item->GetCaption() + QStringLiteral("」\nを削除します。よろしいですか？");
  if (Dialogs().MessageDlg(question, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  // The store comes first: if the deletion is refused, the item stays in the list and its caption
  // can still be named in the message.
  if (!GetDModuleAnalyze()->DeleteLargeCategoryAnalyzeItem(item)) {
    ShowError(QStringLiteral("集計項目「") + item->GetCaption() + QStringLiteral("」を削除できませんでした。"));
    return;
  }
  // From here on the grid still holds the pointer of the removed item until FillGrid replaces it;
  // do not call CurrentItem in between.
  LargeCategoryAnalyzeItemList->Remove(item);
  SaveOrder();
  FillGrid();
}

void TFormAnalyzeOption::ButtonUPClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  TLargeCategoryAnalyzeItem* item = CurrentItem();
  if (!button || !item) return;
  const int step = button->Tag;
  const int index = LargeCategoryAnalyzeItemList->IndexOf(item);
  const int other = index + step;
  // Stops at both ends of the list. With 3 items, index 0 and step -1 give -1, and index 2 and
  // step 1 give 3; neither is a place to exchange with.
  if (index < 0 || other < 0 || other >= LargeCategoryAnalyzeItemList->Count()) return;
  LargeCategoryAnalyzeItemList->Exchange(index, other);
  SaveOrder();
  // Read before the refill, so the selection can follow the moved item: 上へ from row 3 ends on row
  // 2.
  const int row = GridLargeCategoryAnalyze->Row();
  FillGrid();
  GridLargeCategoryAnalyze->SetRow(row + step);
  UpdateMoveButtons();
}

void TFormAnalyzeOption::GridLargeCategoryAnalyzeMouseDown(int x, int y) {
  int col = -1, row = -1;
  // A click on the header or outside the cells leaves the current row as it was.
  if (GridLargeCategoryAnalyze->MouseToCell(x, y, col, row) && row >= 1 && row < GridLargeCategoryAnalyze->RowCount())
    GridLargeCategoryAnalyze->SetRow(row);
  UpdateMoveButtons();
  GridLargeCategoryAnalyze->InvalidateGrid();
}

// With 3 items, row 1 allows only 下へ, row 2 both and row 3 only 上へ. With an empty list items is 0,
// so the blank row 1 disables both. A list that does not exist yet counts as empty.
void TFormAnalyzeOption::UpdateMoveButtons() {
  const int row = GridLargeCategoryAnalyze->Row();
  const int items = LargeCategoryAnalyzeItemList ? LargeCategoryAnalyzeItemList->Count() : 0;
  ButtonUP->setEnabled(row >= 2 && row <= items);
  ButtonDown->setEnabled(row >= 1 && row < items);
}

TFormAnalyzeOption* GetFormAnalyzeOption() {
  static QPointer<TFormAnalyzeOption> page;
  // The QPointer turns null when the page is destroyed, so the next call makes a new page instead
  // of returning a dangling pointer.
  if (!page) page = CreateChildPage<TFormAnalyzeOption>();
  return page;
}
