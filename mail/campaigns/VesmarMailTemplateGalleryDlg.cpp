/*
 * Shows mail templates in a grid and keeps the one the user picks. Execute loads both lists, and
 * FormShow calls FillGrid, which filters the current tab's list by type and stores template
 * pointers in the grid cells. Selecting a cell turns its pointer into FChosen, which decides the
 * OK button and the cell colours. The cells and FChosen point into FStandard and FUser without
 * owning anything, so a reload has to be followed by a new fill before the cells are used again.
 */
#include "mail/campaigns/VesmarMailTemplateGalleryDlg.h"

#include "core/model/CustomerMasters.h"
#include "core/settings/VesmarEnvironments.h"
#include "mail/campaigns/CampaignDialogs.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QPainter>
#include <QTabBar>

namespace {

constexpr int TemplatesPerRow = 4;
constexpr int TemplateRowHeight = 120;
constexpr TColor EmptyTemplateCell = 0x808080;

// The tab bar drawn by the program's tab painter.
class TTemplateTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  // The base class is not called, so this loop is what paints the tabs.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int i = 0; i < count(); ++i)
      FormUtility()->TabDrawCentered(p, this, i, tabRect(i), i == currentIndex());
  }
};

}  // namespace

TMailTemplateGalleryDlg::TMailTemplateGalleryDlg(QWidget* parent)
    : TCustomSmallDlg(parent),
      FStandard(std::make_unique<TMailContentList>(true)),
      FUser(std::make_unique<TMailContentList>(true)) {
  setObjectName(QStringLiteral("MailTemplateGalleryDlg"));
  setWindowTitle(QStringLiteral("メールテンプレート"));
  SetHeaderText(QStringLiteral("テンプレートを選択してください"));
  resize(680, 520);
  TabsMain = new TTemplateTabBar(this);
  TabsMain->setObjectName(QStringLiteral("TabsMain"));
  TabsMain->addTab(QStringLiteral("標準"));
  TabsMain->addTab(QStringLiteral("ユーザー"));
  TabsMain->setGeometry(12, 50, 240, 26);
  auto* label = new QLabel(QStringLiteral("分類："), this);
  label->setGeometry(420, 52, 44, 22);
  ComboDMType = new QComboBox(this);
  ComboDMType->setObjectName(QStringLiteral("ComboDMType"));
  ComboDMType->setGeometry(468, 52, 200, 22);
  GridMail = new TStringGrid(this);
  GridMail->setObjectName(QStringLiteral("GridMail"));
  GridMail->SetFixedCols(0);
  GridMail->SetFixedRows(0);
  // The cells are painted entirely by GridMailDrawCell, including the grey of cells without a
  // template.
  GridMail->SetDefaultDrawing(false);
  GridMail->SetScrollBars(ssVertical);
  GridMail->SetDefaultRowHeight(TemplateRowHeight);
  GridMail->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                TGridDrawState) { GridMailDrawCell(canvas, col, row, rect); };
  GridMail->OnSelectCell = [this](QObject*, int col, int row, bool&) { GridMailSelectCell(col, row); };
  connect(TabsMain, &QTabBar::currentChanged, this, [this] { FillGrid(); });
  // The filter is remembered by ID and not by pointer, so FillTypes can find the type again after
  // the combo has been rebuilt. An entry without an object, such as "すべて", gives -1.
  connect(ComboDMType, &QComboBox::currentIndexChanged, this, [this](int index) {
    auto* type = static_cast<TNumberedObject*>(ItemObject(ComboDMType, index));
    FTypeID = type ? type->ID() : -1;
    FillGrid();
  });
  FillTypes();
}

TMailTemplateGalleryDlg::~TMailTemplateGalleryDlg() = default;

// Signals are blocked because clear and addItem change the current index, and the handler would
// then overwrite FTypeID before the loop compares with it. With types 3, 5 and 9 and FTypeID 5,
// the entry selected is index 2, as "すべて" takes index 0. If the type is gone, "すべて" is selected,
// but FTypeID stays, so the type is selected again should it return.
void TMailTemplateGalleryDlg::FillTypes() {
  ComboDMType->blockSignals(true);
  ComboDMType->clear();
  ComboDMType->addItem(QStringLiteral("すべて"));
  int current = 0;
  if (DMTypeList)
    for (TNumberedObject* type : *DMTypeList) {
      AddItemObject(ComboDMType, type->GetCaption(), type);
      if (type->ID() == FTypeID) current = ComboDMType->count() - 1;
    }
  ComboDMType->setCurrentIndex(current);
  ComboDMType->blockSignals(false);
}

bool TMailTemplateGalleryDlg::Execute() {
  // The content types are the master list's: taken again, the filter kept when it still exists.
  FillTypes();
  // Cleared before loading, because the old choice points to a template of the lists about to be
  // refilled.
  FChosen = nullptr;
  FChosenIsStandard = false;
  try {
    GetDModuleAction()->LoadMailTemplates(FUser.get(), false);
    GetDModuleAction()->LoadMailTemplates(FStandard.get(), true);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [メールテンプレート] ") + ExceptionMessage(e));
    ShowError(QStringLiteral(
        "メールテンプレートを読み込めませんでした。\r\nデータフォルダに接続できるか確かめてください。"));
    return false;
  }
  // OK alone is not enough: without a chosen template the result is false, so a caller that gets
  // true can use ChosenTemplate without a null test.
  return ShowModal() == mrOk && FChosen;
}

void TMailTemplateGalleryDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  FillGrid();
}

void TMailTemplateGalleryDlg::FillGrid() {
  const TMailContentList* source = TabsMain->currentIndex() == 1 ? FUser.get() : FStandard.get();
  auto* type = static_cast<TNumberedObject*>(ItemObject(ComboDMType, ComboDMType->currentIndex()));
  QList<TMailContent*> shown;
  for (TMailContent* t : *source)
    if (!type || t->DMType == type) shown.append(t);
  // The grid is one to four columns wide and the row count is rounded up. Six templates give 4
  // columns and (6 + 3) / 4 = 2 rows with two empty cells; two give 2 columns and one row; none
  // still gives a single empty cell.
  const int cols = std::max(1, std::min<int>(TemplatesPerRow, static_cast<int>(shown.size())));
  const int rows = std::max(1, static_cast<int>((shown.size() + cols - 1) / cols));
  const auto selecting = GridMail->OnSelectCell;
  GridMail->OnSelectCell = nullptr;  // a move of the current cell while filling chooses nothing
  GridMail->SetColCount(cols);
  GridMail->SetRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int i = r * cols + c;
      // Cells past the last template get a null pointer and an empty text, which also overwrites
      // what an earlier, longer fill left there.
      TMailContent* t = i < shown.size() ? shown[i] : nullptr;
      GridMail->SetObjects(c, r, t);
      GridMail->SetCells(
          c, r, t ? t->GetCaption() + QStringLiteral("\r\n\r\n") + t->Body()->Text().trimmed() : QString());
    }
  GridMail->OnSelectCell = selecting;
  FChosen = nullptr;
  FChosenIsStandard = false;
  ButtonOK->setEnabled(false);
  SizeCells();
  GridMail->InvalidateGrid();
}

// Shares the visible width equally among the columns, less one pixel for each: 640 pixels and 4
// columns give 636 / 4 = 159 each, and never below 40. FillGrid calls it too, since a fill can
// change the column count.
void TMailTemplateGalleryDlg::SizeCells() {
  GridMail->setGeometry(12, 82, width() - 24, height() - 82 - 33 - 10);
  const int cols = std::max(1, GridMail->ColCount());
  const int width = std::max(40, (GridMail->viewport()->width() - cols) / cols);
  for (int c = 0; c < cols; ++c) GridMail->SetColWidths(c, width);
}

void TMailTemplateGalleryDlg::resizeEvent(QResizeEvent* event) {
  TCustomSmallDlg::resizeEvent(event);
  SizeCells();
}

// A position outside the grid gives null just like an empty cell, so callers need a single test.
TMailContent* TMailTemplateGalleryDlg::CellTemplate(int col, int row) const {
  if (col < 0 || row < 0 || col >= GridMail->ColCount() || row >= GridMail->RowCount()) return nullptr;
  return static_cast<TMailContent*>(GridMail->Objects(col, row));
}

// The origin is looked up in FStandard and not taken from the current tab. The whole grid is
// repainted because the cell chosen before has to lose its highlight as well.
void TMailTemplateGalleryDlg::GridMailSelectCell(int col, int row) {
  FChosen = CellTemplate(col, row);
  FChosenIsStandard = FChosen && FStandard->IndexOf(FChosen) >= 0;
  ButtonOK->setEnabled(FChosen != nullptr);
  GridMail->InvalidateGrid();
}

TColor TMailTemplateGalleryDlg::CellColor(int col, int row) const {
  TMailContent* t = CellTemplate(col, row);
  if (!t) return EmptyTemplateCell;
  return t == FChosen ? clHighlight : clWhite;
}

// The text colour follows from the fill colour, so CellColor alone decides which cell looks
// chosen.
void TMailTemplateGalleryDlg::GridMailDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const TColor fill = CellColor(col, row);
  canvas.fillRect(rect, ToQColor(fill));
  if (!CellTemplate(col, row)) return;
  canvas.setPen(ToQColor(fill == clHighlight ? clHighlightText : clWindowText));
  canvas.drawText(rect.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, GridMail->Cells(col, row));
}

TMailTemplateGalleryDlg* GetMailTemplateGalleryDlg() {
  return CampaignDialogInstance<TMailTemplateGalleryDlg>();
}
