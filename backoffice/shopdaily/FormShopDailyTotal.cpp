/*
 * Builds a tabbed page of daily or period shop totals: sales, staff, technique, retail, approach
 * and work figures in owner-drawn grids, with export, printing and a summary mail. Shop, dates,
 * staff and tax mode are page state that the setters change; SetDate and SetPeriod then mark
 * cached tables stale and call PageAnalyzeChange, which refills the visible tab and rebuilds the
 * title. The sales fillers hand a TShopDailyRange to the Compute functions and write the results
 * as cell texts and cell objects. Painting reads those texts and objects back to choose colours
 * and joined captions. FormCreate must run before any setter, because it creates the lists and
 * fills the combos.
 */
#include "backoffice/shopdaily/FormShopDailyTotal.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "backoffice/common/PeriodMonthSteps.h"
#include "backoffice/shopdaily/DailyTotalPrint.h"
#include "backoffice/shopdaily/MaterialCostRateDlg.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/ValueTables.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace {

// Answers false while there is no Environment, so role-dependent controls fall back to their
// unprivileged state instead of failing on a null pointer.
bool HasShopDailyRole(int role) { return Environment && Environment->HasRole(role); }

// InitControls reads the stored tax mode under this key and the destructor writes it back. Both
// must use the same key or the choice is lost between two lives of the page.
const QString kTaxKey = QStringLiteral("FormShopDailyTotal");

// Tool buttons go before the Back and Help buttons of the base.
constexpr int kToolOrder = 9000;

// "2024年4月1日（月）" and the one-day form with two-digit month and day.
QString PeriodDayText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), date); }
QString OneDayText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), date); }

// Default drawing is switched off, so a grid made here needs AttachPainter before its cells show
// anything. Editing and range selection are removed, since the cells are results and not input.
TStringGrid* MakeGrid(QWidget* parent, const char* name) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDefaultDrawing(false);
  grid->SetOptions(grid->Options() & ~(goEditing | goRangeSelect));
  return grid;
}

// Tabs appear in the order of these calls. InitControls may reorder them later, so the page
// identifies a sheet by its widget and not by its index.
QWidget* MakeSheet(QTabWidget* tabs, const char* name, const QString& caption) {
  auto* sheet = new QWidget(tabs);
  sheet->setObjectName(QString::fromLatin1(name));
  tabs->addTab(sheet, caption);
  return sheet;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& entries) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->addItems(entries);
  return combo;
}

// The sales grids show every row and every figure whole (a period's sums outgrow a day's
// column): each column is widened to its texts, then the grid takes the size of its cells.
void FitGridHeight(TStringGrid* grid) {
  // Columns with a width of zero or less count as hidden and are skipped, so fitting never brings
  // one back into view.
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->ColWidths(c) > 0) FitColumnToTexts(grid, c, grid->ColWidths(c));
  // Starts with one grid line and 4 spare pixels, then adds each visible row with its line. Three
  // rows of 20 pixels and a 1-pixel line give 1 + 4 + 3 * 21 = 68. Rows hidden by a height of -1
  // add nothing.
  int height = grid->GridLineWidth() + 4;
  for (int r = 0; r < grid->RowCount(); ++r)
    if (grid->RowHeights(r) > 0) height += grid->RowHeights(r) + grid->GridLineWidth();
  grid->setFixedHeight(height);
  // The width follows the same sum as the height. It has to come after the column fitting, because
  // it adds up the widened columns.
  int width = grid->GridLineWidth() + 4;
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->ColWidths(c) > 0) width += grid->ColWidths(c) + grid->GridLineWidth();
  grid->setFixedWidth(width);
}

// Whole amounts with thousands separators: 1234567 becomes 1,234,567, and zero is written as 0
// rather than left blank.
QString Money(Currency amount) { return FormatFloat(QStringLiteral(",0"), amount.ToExtended()); }
QString Count(int count) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(count)); }

// The style is worked out afresh at each paint from the cell's present text and object, so a
// filler that changes either needs no extra call to restyle. The large-category grid is drawn in a
// fixed-pitch font, the others in the grid's own font.
void PaintCell(TStringGrid* grid, TShopDailyGridKind kind, QPainter& canvas, int col, int row, const QRect& rect) {
  const QFont font = kind == TShopDailyGridKind::LargeCategory ? QFont(QStringLiteral("ＭＳ ゴシック")) : grid->font();
  PaintShopDailyCell(canvas, rect, grid->Cells(col, row), ShopDailyCellStyle(kind, grid, col, row), font);
}

// The handler captures the bare grid pointer. That holds because the handler is stored in the grid
// itself and goes away with it.
void AttachPainter(TStringGrid* grid, TShopDailyGridKind kind) {
  grid->OnDrawCell = [grid, kind](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintCell(grid, kind, canvas, col, row, rect);
  };
}

}  // namespace

// ---- cell styles ------------------------------------------------------------------------------

TObject* ShopDailyGroupMarker() {
  // Only the address matters: a non-null object in a header cell means that a new caption group
  // starts there. One static object serves all grids, so nobody has to free it.
  static TObject marker;
  return &marker;
}

// Objects are cleared together with the texts because styling and row lookup read them; a leftover
// pointer would split a caption or match the wrong row. The objects are not deleted here.
void ClearShopDailyGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// Draws one cell from a finished style and needs no grid, so the caller decides text, style and
// font. The font comes by value because its bold flag is changed here.
void PaintShopDailyCell(QPainter& canvas, const QRect& rect, const QString& text, const TShopDailyCellStyle& style,
                        QFont font) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  // Moves the left and top edges outward over the line to the neighbouring cell. With WidenLeft 2,
  // a cell starting at x = 100 is filled from x = 98, which hides the line and makes two cells
  // look like one.
  const QRect r = rect.adjusted(-style.WidenLeft, -style.WidenUp, 0, 0);
  canvas.save();
  // Replaces the clip with the widened rectangle. A clip limited to the cell itself would cut off
  // the part that covers the neighbour's line. The save and restore around it keep the change from
  // reaching the next cell.
  canvas.setClipRect(r);
  canvas.fillRect(r, ToQColor(style.Color));
  font.setBold(style.Bold);
  canvas.setFont(font);
  canvas.setPen(Qt::black);
  // Align is 2 for right, 1 for centre and anything else for left. The space added to right- and
  // left-aligned text keeps it off the cell border.
  if (style.Align == 2)
    canvas.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + u' ');
  else if (style.Align == 1)
    canvas.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
  else
    canvas.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
  canvas.restore();
}

// The braced styles list colour, alignment, bold, widening to the left and widening upward, in
// that order. Cells that match no case keep the default style, which is how ordinary body cells
// are drawn.
TShopDailyCellStyle ShopDailyCellStyle(TShopDailyGridKind kind, const TStringGrid* grid, int col, int row) {
  TShopDailyCellStyle s;
  const bool empty = grid->Cells(col, row).isEmpty();
  const bool noObject = grid->Objects(col, row) == nullptr;
  switch (kind) {
    case TShopDailyGridKind::Payment:
      if (row == 0) {
        s = {clGridHeader, 1, true, 0, 0};
      } else if (col < grid->FixedCols()) {
        // An empty label joins the cell above it. In the table by visit type the card row leaves
        // column 0 blank, so the visit type's name seems to span its cash and card rows.
        s = {clGridRowLabel, 0, false, 0, empty ? 2 : 0};
      }
      break;
    case TShopDailyGridKind::VisitType:
      if (row == 0) {
        // A header cell without an object joins the cell to its left. With three customer types
        // the markers sit in columns 1, 6 and 9, so columns 2 to 5 run on from the group that
        // starts at 1.
        s = {clGridHeader, 0, true, grid->Objects(col, 0) ? 0 : 2, 0};
      } else if (row == 1) {
        s = {clGridFixed, 1, true, 0, 0};
      } else if (col == 0) {
        s = {clGridRowLabel, 0, false, 0, 0};
      }
      break;
    case TShopDailyGridKind::Tech: {
      if (row == 0) {
        s = {clGridHeader, 1, true, 0, 0};
        break;
      }
      // A cell without an object continues the group above it, unless the grid's Tag is 3, which
      // keeps each row separate. The test uses the object of the cell being drawn, so columns 0
      // and 1 form their groups independently.
      const int widenUp = noObject && grid->property("Tag").toInt() != 3 ? 2 : 0;
      if (col == 0) {
        s = {clGridHeaderGreen, 0, false, 0, widenUp};
        break;
      }
      if (col == 1) {
        s = {clGridFixedGreen, 0, false, 0, widenUp};
        break;
      }
      // The row's object in column 1 is cast without a check, so a filler may store only a
      // TNumberedObject there. ID -99 marks a special row, coloured from column 2 onward, and this
      // wins over the Tag 1 colouring below.
      const auto* pseudo = static_cast<const TNumberedObject*>(grid->Objects(1, row));
      if (pseudo && pseudo->ID() == -99) {
        s.Color = clGridLavender;
      } else if (grid->property("Tag").toInt() == 1 && (col == 2 || col == 3)) {
        // With Tag 1, columns 2 and 3 are labels rather than figures: column 2 is right-aligned
        // and column 3 left-aligned.
        s = {clGridRowLabel, static_cast<uint8_t>(col == 2 ? 2 : 0), false, 0, 0};
      }
      break;
    }
    case TShopDailyGridKind::Staff:
      if (row == 0)
        s = {clGridHeader, 0, true, grid->Objects(col, 0) ? 0 : 2, 0};
      else if (row == 1)
        s = {clGridFixed, 1, true, 0, 0};
      else if (col == 0)
        s = {clGridRowLabel, 0, false, 0, 0};
      break;
    case TShopDailyGridKind::Approach:
      // The order of the tests sets the priority. Headers and the first three columns keep their
      // own colours, then the current row is highlighted, then the current column, so the cell
      // where both meet takes the row colour.
      if (row == 0)
        s = {clGridHeader, 0, false, grid->Objects(col, 0) ? 0 : 2, 0};
      else if (row == 1)
        s = {clGridHeaderLight, 1, false, 0, 0};
      else if (col == 0)
        s = {clGridHeaderGreen, 0, false, 0, noObject ? 2 : 0};
      else if (col == 1)
        s = {clGridFixedGreen, 0, false, 0, noObject ? 2 : 0};
      else if (col == 2)
        s = {clGridRowLabel, 0, false, 0, 0};
      else if (row == grid->Row())
        s.Color = clGridCurrentRow;
      else if (col == grid->Col())
        s.Color = clGridViolet;
      break;
    case TShopDailyGridKind::Work:
    case TShopDailyGridKind::LargeCategory:
      if (row == 0)
        s = {clGridHeader, 1, true, 0, 0};
      else if (col == 0)
        s = {clGridRowLabel, 0, false, 0, 0};
      break;
  }
  return s;
}

// ---- the page ---------------------------------------------------------------------------------

TFormShopDailyTotal::TFormShopDailyTotal(QWidget* parent) : TFormCustomChild(parent) {
  // Only widgets and their wiring are made here. Lists, dates and combo entries that depend on the
  // environment follow in FormCreate and InitControls, so no handler that loads data may run
  // during construction.
  setObjectName(QStringLiteral("FormShopDailyTotal"));
  SetCaption(QStringLiteral("店舗日集計"));
  ButtonPreview = MakeAnalyzeToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                        QStringLiteral("印刷イメージを表示します"), kToolOrder);
  ButtonPreview->hide();
  ButtonPrint = MakeAnalyzeToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷"),
                                      QStringLiteral("表示している情報を印刷します"), kToolOrder + 1);
  ButtonExport = MakeAnalyzeToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                       QStringLiteral("表示している情報を別形式のファイルとして保存します"), kToolOrder + 2);
  ButtonSendMail = MakeAnalyzeToolButton(ToolBar, "ButtonSendMail", QStringLiteral("メール送信"),
                                         QStringLiteral("集計をメールで送信します"), kToolOrder + 3);
  ButtonCostRate = MakeAnalyzeToolButton(ToolBar, "ButtonCostRate", QStringLiteral("材料比率"),
                                         QStringLiteral("各カテゴリごとの材料比率を設定します"), kToolOrder + 4);
  // Preview and print share one handler. Which of the two happens is decided later by the Preview
  // flag that the print dialog hands back.
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };
  ButtonSendMail->OnClick = [this](QObject*) { ButtonSendMailClick(); };
  ButtonCostRate->OnClick = [this](QObject*) { ButtonCostRateClick(); };

  QWidget* frame = ClientArea;
  auto* bandRow = new QWidget(frame);
  auto* band = new QHBoxLayout(bandRow);
  band->setContentsMargins(8, 2, 8, 2);

  PanelDaily = new QWidget(bandRow);
  PanelDaily->setObjectName(QStringLiteral("PanelDaily"));
  auto* daily = new QHBoxLayout(PanelDaily);
  daily->setContentsMargins(0, 0, 0, 0);
  DBoxDate = MakeAnalyzePicker(PanelDaily, "DBoxDate");
  ButtonPrev = MakeAnalyzeButton(PanelDaily, "ButtonPrev", QStringLiteral("前の日"), 0, 72);
  ButtonNext = MakeAnalyzeButton(PanelDaily, "ButtonNext", QStringLiteral("次の日"), 1, 72);
  // Each control is fixed at the size it was made with, so the layout cannot stretch or shrink it
  // when the band changes width.
  for (QWidget* w : std::initializer_list<QWidget*>{DBoxDate, ButtonPrev, ButtonNext}) {
    w->setFixedSize(w->size());
    daily->addWidget(w);
  }
  DBoxDate->OnChange = [this](QObject*) { DBoxDateCloseUp(); };
  ButtonPrev->OnClick = [this](QObject* sender) { ButtonPrevClick(sender); };
  ButtonNext->OnClick = [this](QObject* sender) { ButtonPrevClick(sender); };

  // There is a single tax panel for both modes. It starts in the daily band, and SetTotalMode
  // moves it to the band that is shown.
  PanelTax = new QWidget(PanelDaily);
  PanelTax->setObjectName(QStringLiteral("PanelTax"));
  auto* tax = new QHBoxLayout(PanelTax);
  tax->setContentsMargins(8, 0, 0, 0);
  tax->addWidget(MakeAnalyzeLabel(PanelTax, "LabelTax", QStringLiteral("金額")));
  ComboTaxType = new QComboBox(PanelTax);
  ComboTaxType->setObjectName(QStringLiteral("ComboTaxType"));
  ComboTaxType->setFixedWidth(100);
  tax->addWidget(ComboTaxType);
  daily->addWidget(PanelTax);
  // The activated signal comes from a user's choice and not from setCurrentIndex, so the code can
  // set the combo without starting a reload. The other combos on the page are wired the same way.
  connect(ComboTaxType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboTaxTypeChange(); });

  PanelTerm = new QWidget(bandRow);
  PanelTerm->setObjectName(QStringLiteral("PanelTerm"));
  auto* term = new QHBoxLayout(PanelTerm);
  term->setContentsMargins(0, 0, 0, 0);
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelTerm", QStringLiteral("集計期間")));
  DBoxStartDate = MakeAnalyzePicker(PanelTerm, "DBoxStartDate");
  DBoxStartDate->setProperty("Tag", 0);
  DBoxEndDate = MakeAnalyzePicker(PanelTerm, "DBoxEndDate");
  DBoxEndDate->setProperty("Tag", 1);
  const TPeriodMonthButtons months = MakePeriodMonthButtons(
      PanelTerm, this, QStringLiteral("1月戻る"), QStringLiteral("1月進む"), 72,
      [this](QObject* sender) { ButtonPrevMonthClick(sender); }, [this] { ButtonMonthDirectClick(); });
  ButtonPrevMonth = months.Prev;
  ButtonNextMonth = months.Next;
  ButtonMonthDirect = months.Direct;
  PopupMonth = months.Popup;
  term->addWidget(DBoxStartDate);
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelTermSep", QStringLiteral("～")));
  for (QWidget* w : std::initializer_list<QWidget*>{DBoxEndDate, ButtonPrevMonth, ButtonNextMonth, ButtonMonthDirect}) {
    w->setFixedSize(w->size());
    term->addWidget(w);
  }
  // Fixed separately from the loop above because the separator label has to go into the layout
  // between the two pickers.
  DBoxStartDate->setFixedSize(DBoxStartDate->size());
  DBoxStartDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  DBoxEndDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };

  PanelOffice = new QWidget(bandRow);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(8, 0, 0, 0);
  office->addWidget(MakeAnalyzeLabel(PanelOffice, "LabelShop", QStringLiteral("店舗")));
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setFixedWidth(180);
  office->addWidget(ComboShop);
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });

  band->addWidget(PanelDaily);
  band->addWidget(PanelTerm);
  band->addWidget(PanelOffice);
  band->addStretch();

  PageAnalyze = new QTabWidget(frame);
  PageAnalyze->setObjectName(QStringLiteral("PageAnalyze"));
  SheetSales = MakeSheet(PageAnalyze, "SheetSales", QStringLiteral("客数と売上"));
  SheetStaffScore = MakeSheet(PageAnalyze, "SheetStaffScore", QStringLiteral("担当者別成績一覧"));
  SheetStaff = MakeSheet(PageAnalyze, "SheetStaff", QStringLiteral("担当者別客数と売上"));
  SheetTechLargeCategory = MakeSheet(PageAnalyze, "SheetTechLargeCategory", QStringLiteral("担当者別技術客数"));
  SheetMenu = MakeSheet(PageAnalyze, "SheetMenu", QStringLiteral("技術件数と売上"));
  SheetItemMenu = MakeSheet(PageAnalyze, "SheetItemMenu", QStringLiteral("店販個数と売上"));
  SheetApproach = MakeSheet(PageAnalyze, "SheetApproach", QStringLiteral("アプローチ"));
  SheetWork = MakeSheet(PageAnalyze, "SheetWork", QStringLiteral("スタッフ作業量"));

  // The sales tab: three captioned grids in a scroll box.
  {
    auto* layout = new QVBoxLayout(SheetSales);
    layout->setContentsMargins(0, 0, 0, 0);
    SCBoxGeneral = new QScrollArea(SheetSales);
    SCBoxGeneral->setObjectName(QStringLiteral("SCBoxGeneral"));
    SCBoxGeneral->setWidgetResizable(true);
    layout->addWidget(SCBoxGeneral);
    auto* box = new QWidget(SCBoxGeneral);
    auto* grids = new QVBoxLayout(box);
    grids->setContentsMargins(8, 8, 8, 8);
    LabelSales1 = MakeAnalyzeLabel(box, "LabelSales1", QStringLiteral("　売上支払別詳細　"));
    GridSales1 = MakeGrid(box, "GridSales1");
    LabelSales3 = MakeAnalyzeLabel(box, "LabelSales3", QStringLiteral("　売上詳細　"));
    GridSales3 = MakeGrid(box, "GridSales3");
    LabelSales2 = MakeAnalyzeLabel(box, "LabelSales2", QStringLiteral("　来店種別客数と売上　"));
    GridSales2 = MakeGrid(box, "GridSales2");
    // The order on screen is GridSales1, GridSales3, GridSales2, and PrintActiveTab passes them in
    // the same order. Their own scroll bars are off because FitGridHeight sizes each grid to its
    // whole content and the surrounding box does the scrolling.
    for (auto [label, grid] : {std::pair{LabelSales1, GridSales1}, std::pair{LabelSales3, GridSales3},
                              std::pair{LabelSales2, GridSales2}}) {
      grid->SetScrollBars(ssNone);
      grids->addWidget(label, 0, Qt::AlignLeft);
      grids->addWidget(grid, 0, Qt::AlignLeft);
    }
    LabelSalesBasis = MakeBasisLine(box);
    grids->addWidget(LabelSalesBasis);
    grids->addStretch();
    SCBoxGeneral->setWidget(box);
    AttachPainter(GridSales1, TShopDailyGridKind::Payment);
    AttachPainter(GridSales3, TShopDailyGridKind::Payment);
    AttachPainter(GridSales2, TShopDailyGridKind::VisitType);
  }
  // Gives a sheet a layout holding just the grid, with a stretch of 1 so that it takes up the
  // whole tab.
  auto singleGrid = [](QWidget* sheet, TStringGrid* grid) {
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
  };
  GridScore = MakeGrid(SheetStaffScore, "GridScore");
  singleGrid(SheetStaffScore, GridScore);
  AttachPainter(GridScore, TShopDailyGridKind::Staff);
  GridStaff = MakeGrid(SheetStaff, "GridStaff");
  singleGrid(SheetStaff, GridStaff);
  AttachPainter(GridStaff, TShopDailyGridKind::Staff);
  {
    auto* layout = new QVBoxLayout(SheetTechLargeCategory);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* options = new QHBoxLayout;
    ComboLargeCategoryDisplayType = MakeCombo(SheetTechLargeCategory, "ComboLargeCategoryDisplayType",
                                              {QStringLiteral("客数と比率"), QStringLiteral("客数のみ"), QStringLiteral("比率のみ")});
    ComboNamed = MakeCombo(SheetTechLargeCategory, "ComboNamed",
                           {QStringLiteral("全て"), QStringLiteral("指名客"), QStringLiteral("フリー客")});
    ComboSex = MakeCombo(SheetTechLargeCategory, "ComboSex",
                         {QStringLiteral("性別指定無し"), QStringLiteral("男性"), QStringLiteral("女性")});
    for (QComboBox* c : {ComboLargeCategoryDisplayType, ComboNamed, ComboSex}) {
      c->setFixedWidth(140);
      options->addWidget(c);
      // The combo is captured by value because the loop variable ends with each pass. A change of
      // display type has its own handler; the customer filters for named visits and sex share the
      // other one.
      connect(c, qOverload<int>(&QComboBox::activated), this, [this, c](int) {
        if (c == ComboLargeCategoryDisplayType)
          ComboLargeCategoryDisplayTypeChange();
        else
          ComboNamedChange();
      });
    }
    options->addStretch();
    layout->addLayout(options);
    GridLargeCategory = MakeGrid(SheetTechLargeCategory, "GridLargeCategory");
    layout->addWidget(GridLargeCategory, 1);
    AttachPainter(GridLargeCategory, TShopDailyGridKind::LargeCategory);
  }
  // The tab bar and the grid are returned through the reference parameters, so the members are
  // valid only after the call. Captions are added before the caller connects currentChanged, which
  // keeps the first added tab from starting a fill.
  auto tabbedGrid = [](QWidget* sheet, QTabBar*& tabs, const char* tabsName, TStringGrid*& grid,
                           const char* gridName, const QStringList& captions) {
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs = new QTabBar(sheet);
    tabs->setObjectName(QString::fromLatin1(tabsName));
    for (const QString& c : captions) tabs->addTab(c);
    tabs->setExpanding(false);
    layout->addWidget(tabs);
    grid = MakeGrid(sheet, gridName);
    layout->addWidget(grid, 1);
  };
  tabbedGrid(SheetMenu, TabsTech, "TabsTech", GridTech, "GridTech",
             {QStringLiteral("分類別"), QStringLiteral("メニュー別"), QStringLiteral("セットメニュー")});
  tabbedGrid(SheetItemMenu, TabsItem, "TabsItem", GridItem, "GridItem", {QStringLiteral("分類別"), QStringLiteral("メニュー別")});
  AttachPainter(GridTech, TShopDailyGridKind::Tech);
  AttachPainter(GridItem, TShopDailyGridKind::Tech);
  connect(TabsTech, &QTabBar::currentChanged, this, [this](int) { TabsTechChange(); });
  connect(TabsItem, &QTabBar::currentChanged, this, [this](int) { TabsItemChange(); });
  // One staff panel serves both the technique and the retail sheet. It starts here, and
  // MoveStaffPanel carries it to whichever of the two is opened.
  PanelStaff = new QWidget(SheetMenu);
  PanelStaff->setObjectName(QStringLiteral("PanelStaff"));
  {
    auto* staff = new QHBoxLayout(PanelStaff);
    staff->setContentsMargins(8, 2, 8, 2);
    staff->addWidget(MakeAnalyzeLabel(PanelStaff, "LabelStaff", QStringLiteral("スタッフ")));
    ComboStaff = new QComboBox(PanelStaff);
    ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
    ComboStaff->setFixedWidth(180);
    staff->addWidget(ComboStaff);
    staff->addStretch();
    connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });
    // Puts the panel above the tab bar. The cast relies on tabbedGrid having already given
    // SheetMenu its vertical box layout.
    static_cast<QBoxLayout*>(SheetMenu->layout())->insertWidget(0, PanelStaff);
  }
  GridAp = MakeGrid(SheetApproach, "GridAp");
  singleGrid(SheetApproach, GridAp);
  AttachPainter(GridAp, TShopDailyGridKind::Approach);
  {
    auto* layout = new QVBoxLayout(SheetWork);
    layout->setContentsMargins(0, 0, 0, 0);
    // Left without tabs here, because PageAnalyzeChange creates one per visit type whenever the
    // sheet is shown.
    TabsWork = new QTabBar(SheetWork);
    TabsWork->setObjectName(QStringLiteral("TabsWork"));
    layout->addWidget(TabsWork);
    GridWork = MakeGrid(SheetWork, "GridWork");
    layout->addWidget(GridWork, 1);
    AttachPainter(GridWork, TShopDailyGridKind::Work);
    connect(TabsWork, &QTabBar::currentChanged, this, [this](int) {
      if (Initialising) return;
      TAnalyzeWaitCursor wait;
      TabsWorkChange();
    });
  }
  // Scrolling repaints the whole grid, so that widened captions stay whole.
  for (TStringGrid* g : {GridScore, GridStaff, GridLargeCategory, GridTech, GridItem, GridAp, GridWork})
    for (QScrollBar* bar : {g->horizontalScrollBar(), g->verticalScrollBar()})
      connect(bar, &QScrollBar::valueChanged, g, [g](int) { g->InvalidateGrid(); });
  // Connected after the sheets were added, since adding the first tab already changes the current
  // index. The Initialising flag covers the later changes made by FormCreate and InitControls.
  connect(PageAnalyze, &QTabWidget::currentChanged, this, [this](int) {
    if (!Initialising) PageAnalyzeChange();
  });

  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bandRow);
  layout->addWidget(PageAnalyze, 1);
}

// The tax mode is saved once, when the page goes away, and not at each change. Saving is skipped
// if Environment no longer exists.
TFormShopDailyTotal::~TFormShopDailyTotal() {
  if (Environment) SetTotalTaxType(kTaxKey, TaxMode);
  delete PseudoRows;
  delete StaffList;
  delete ApproachStaffList;
  delete Categories;
  delete Works;
}

// The lists have to exist before InitControls, and the base class is set up first of all. No tab
// is filled here; the first figures come with RefreshPage.
void TFormShopDailyTotal::FormCreate() {
  TFormCustomChild::FormCreate();
  PseudoRows = new TNumberedList(true);
  StaffList = new TStaffList(false);
  ApproachStaffList = new TStaffList(false);
  Categories = new TVesmarCategoryList(false);
  Works = new TVesmarWorkList(false);
  const TDateTime today = Date();
  StartDate = StartOfTheMonth(today);
  // EndOfTheMonth carries the last moment of the day, so DateOf cuts the time off: 30 April
  // 23:59:59 becomes 30 April. Comparisons and range limits then work with whole dates.
  EndDate = DateOf(EndOfTheMonth(today));
  InstallAnalyzeTabPainter(this);
  // Either list may be absent and is then skipped. Disabled categories are left out, so Categories
  // holds the enabled ones of both kinds, technique first.
  for (TVesmarCategoryList* list : {TechCategoryList, ItemCategoryList})
    if (list)
      for (TVesmarCategory* c : *list)
        if (c->GetEnabled()) Categories->AddItem(c, false);  // a retail category may share a technique one's ID
  // Selecting tabs emits change signals. With the flag set their handlers return at once, instead
  // of filling grids before shop and day are known.
  Initialising = true;
  PageAnalyze->setCurrentWidget(SheetSales);
  TabsTech->setCurrentIndex(0);
  TabsWork->setCurrentIndex(0);
  Initialising = false;
  SetTotalMode(0);
  Day = today;
  // Zero means that no period has been chosen yet, and RefreshPage then falls back to the current
  // month.
  SavedStart = 0;
  SavedEnd = 0;
  InitControls();
}

// Sets up what depends on role and settings. Initialising stays on to the end, so SetTaxMode can
// run without filling a tab.
void TFormShopDailyTotal::InitControls() {
  Initialising = true;
  const bool office = HasShopDailyRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  // The work sheet is hidden whatever the role is, before the role-dependent tabs are handled.
  const int work = PageAnalyze->indexOf(SheetWork);
  PageAnalyze->setTabVisible(work, false);
  // For this role just the sales and the retail sheets stay visible.
  if (HasShopDailyRole(akGoodsStore))
    for (QWidget* sheet : {SheetStaffScore, SheetStaff, SheetTechLargeCategory, SheetMenu, SheetApproach})
      PageAnalyze->setTabVisible(PageAnalyze->indexOf(sheet), false);
  // Hidden tabs go to the end of the order, the visible ones keep theirs.
  for (int i = PageAnalyze->count() - 1; i >= 0; --i)
    if (!PageAnalyze->isTabVisible(i)) PageAnalyze->tabBar()->moveTab(i, PageAnalyze->count() - 1);
  // Selected by widget, because moving the hidden tabs may have changed the indexes.
  PageAnalyze->setCurrentWidget(SheetSales);
  ButtonCostRate->setVisible(Environment && Environment->ShopDailyTotal.ShowMaterialCost);
  {
    const QSignalBlocker block(ComboTaxType);
    ComboTaxType->clear();
    // The number attached to each entry is the tax mode itself. SetTaxMode searches for it and
    // ComboTaxTypeChange reads it back, so the position in the list carries no meaning.
    AddItemObject(ComboTaxType, GetTaxTypeName(1, 1) + QStringLiteral("表示"), ListNumberObject(1));
    AddItemObject(ComboTaxType, GetTaxTypeName(2, 1) + QStringLiteral("表示"), ListNumberObject(2));
  }
  TaxMode = 255;  // so that the stored mode is taken whatever it is
  SetTaxMode(static_cast<uint8_t>(GetTotalTaxType(kTaxKey)));
  {
    const QSignalBlocker block(ComboShop);
    TStringList shops;
    if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
    AssignItems(ComboShop, shops);
    ComboShop->setMaxVisibleItems(ComboDropDownCount);
  }
  for (QComboBox* c : {ComboLargeCategoryDisplayType, ComboNamed, ComboSex}) c->setCurrentIndex(0);
  // Forces the next SetShop to do its work even if the shop equals the current one, so the staff
  // combo is certain to be filled.
  FShopSet = false;
  if (HasShopDailyRole(akFront)) {
    SetShop(CurrentShop);
    SelectItemObject(ComboShop, CurrentShop, false);
  } else {
    // Starts with all shops, then takes the first entry of the combo if there is one. With an
    // empty combo the page therefore still has a valid shop range.
    SetShop(nullptr);
    if (ComboShop->count() > 0) {
      ComboShop->setCurrentIndex(0);
      SetShop(static_cast<TShop*>(ItemObject(ComboShop, 0)));
    }
  }
  Initialising = false;
}

// ---- modes and ranges -------------------------------------------------------------------------

void TFormShopDailyTotal::SetTotalMode(uint8_t mode) {
  // Mode 0 is a single day, any other value a period. This switches just the band and the caption;
  // the figures change with the next RefreshPage, SetDate or SetPeriod.
  TotalMode = mode;
  PanelDaily->setVisible(mode == 0);
  PanelTerm->setVisible(mode != 0);
  SetCaption(mode == 0 ? QStringLiteral("店舗日集計") : QStringLiteral("期間集計"));
  QWidget* host = mode == 0 ? PanelDaily : PanelTerm;
  if (PanelTax->parentWidget() != host) {
    // setParent hides the moved widget, so its state is noted first and restored afterwards.
    // isHidden is asked rather than isVisible, because isVisible is also false while the page
    // itself has not been shown.
    const bool visible = !PanelTax->isHidden();
    PanelTax->setParent(host);
    host->layout()->addWidget(PanelTax);
    PanelTax->setVisible(visible);
  }
}

// The work tables of the range are built when a tab first needs them: the staff tabs the
// staff score table, the large-category tab the technique-category table.
void TFormShopDailyTotal::RebuildTables() {
  // Dropping these flags costs nothing now and makes the next tab that depends on them build its
  // table again. Leaving one set would show the figures of the previous range.
  ApproachBuilt = false;
  LargeCategoryBuilt = false;
  FScoreTableStale = true;
  // Uses the shop IDs and the dates of the page, so callers must assign these first. Without a
  // slip module the earlier tax type and rate stay in place, and Range passes them on.
  if (TDModuleSlip* slip = GetDModuleSlip())
    GetTaxTypeOfPeriod(*slip, StartShopID, EndShopID, StartDate, EndDate, 0, PeriodTaxType, PeriodTaxRate);
}

// Builds the table at most once per range, however often the staff tabs are opened. Code that
// reads the staff score table has to call this first.
void TFormShopDailyTotal::EnsureStaffScoreTable() {
  if (!FScoreTableStale) return;
  GetDModuleAnalyze()->MakeStaffScoreTable(StartDate, EndDate);
  // Cleared only after the build, so an exception in between leaves the table marked stale and the
  // next call tries again.
  FScoreTableStale = false;
}

// Day, StartDate and EndDate are set before the picker and before RebuildTables. A change event
// from the picker then finds the same day and does nothing, and the tables see the new range.
void TFormShopDailyTotal::SetDate(TDateTime day) {
  TAnalyzeWaitCursor wait;
  Day = DateOf(day);
  StartDate = Day;
  EndDate = Day;
  DBoxDate->SetDate(Day);
  RebuildTables();
  PageAnalyzeChange();
}

// As in SetDate, the fields come before the pickers, so that change events from the pickers end at
// the SameDate checks.
void TFormShopDailyTotal::SetPeriod(TDateTime start, TDateTime end) {
  TAnalyzeWaitCursor wait;
  StartDate = DateOf(start);
  EndDate = DateOf(end);
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  RebuildTables();
  // Keeps the period apart from StartDate and EndDate, which SetDate overwrites with a single day.
  // RefreshPage can thus return to the last period.
  SavedStart = StartDate;
  SavedEnd = EndDate;
  PageAnalyzeChange();
}

// Changes one end of the period and keeps the other. A date equal to the present one returns
// early, which spares a full reload when a picker is closed without a new choice.
void TFormShopDailyTotal::SetStartDate(TDateTime date) {
  if (SameDate(date, StartDate)) return;
  DBoxStartDate->SetDate(date);
  SetPeriod(date, EndDate);
}

void TFormShopDailyTotal::SetEndDate(TDateTime date) {
  if (SameDate(date, EndDate)) return;
  DBoxEndDate->SetDate(date);
  SetPeriod(StartDate, date);
}

// Repeats the load for the current day or period, rebuilding the tables on the way. It is called
// after a change of shop or staff, since SetShop and SetStaff do not refill the page themselves.
void TFormShopDailyTotal::ReEvaluate() {
  if (TotalMode == 1)
    SetPeriod(StartDate, EndDate);
  else
    SetDate(Day);
}

void TFormShopDailyTotal::RefreshPage() {
  TFormCustomChild::RefreshPage();
  // Period mode loads the saved range, not StartDate and EndDate. ShowShopDailyTotal relies on
  // this: it stores the range in SavedStart and SavedEnd and leaves the loading to this method.
  if (TotalMode == 1) {
    if (SavedStart > 0 && SavedEnd > 0)
      SetPeriod(SavedStart, SavedEnd);
    else
      SetPeriod(StartOfTheMonth(Date()), DateOf(EndOfTheMonth(Date())));
  } else {
    SetDate(Day);
  }
  // The summary mail goes through the send dialog, which the shell installs at start.
  ApplyHookState(ButtonSendMail, HasSummaryMailSender(), QStringLiteral("集計をメールで送信します"),
                 QStringLiteral("メールの送信"));
  // The summary mail covers one day. This line has to follow ApplyHookState, so that period mode
  // has the last word on the button.
  if (TotalMode != 0) ButtonSendMail->setEnabled(false);
}

// A null shop is a real choice meaning all shops, so FShopSet tells it apart from a shop that was
// never set. Without the flag, the first call with null would return early and leave the staff
// combo empty.
void TFormShopDailyTotal::SetShop(TShop* shop) {
  if (FShopSet && shop == Shop) return;
  FShopSet = true;
  Shop = shop;
  // One shop gives a range of its own ID at both ends, for example 3 to 3. All shops are expressed
  // as the range 0 to 9999, so a shop ID has to lie within it.
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
  ShopCaption = shop ? shop->GetCaption() : QStringLiteral("全店合計");
  // The analysis module keeps its own shop and has to follow the page, or its tables would be
  // built for the previous one.
  GetDModuleAnalyze()->SetShop(shop);
  const QSignalBlocker block(ComboStaff);
  ComboStaff->clear();
  // The first entry carries a null object and stands for the whole shop or all shops.
  // ComboStaffChange passes that null on to SetStaff.
  AddItemObject(ComboStaff, shop ? QStringLiteral("店全体") : QStringLiteral("全体"), nullptr);
  if (TStaffList* staff = shop ? shop->ActiveStaffList() : ActiveStaffList)
    for (TStaff* s : *staff) AddItemObject(ComboStaff, s->GetFullName(), s);
  ComboStaff->setCurrentIndex(0);
  ComboStaff->setMaxVisibleItems(std::min(ComboStaff->count(), 32));
  // Matches the first combo entry chosen above. A staff member of the previous shop must not go on
  // filtering the new one.
  Staff = nullptr;
}

void TFormShopDailyTotal::SetStaff(TStaff* staff) { Staff = staff; }

void TFormShopDailyTotal::SetTaxMode(uint8_t mode) {
  // An unchanged mode skips the reload but still updates the panel's visibility below.
  if (mode != TaxMode) {
    TaxMode = mode;
    const QSignalBlocker block(ComboTaxType);
    // Cleared first, so a mode without an entry, such as 0, leaves the combo without a selection
    // instead of showing the previous one.
    ComboTaxType->setCurrentIndex(-1);
    for (int i = 0; i < ComboTaxType->count(); ++i)
      if (ItemData(ComboTaxType, i) == mode) ComboTaxType->setCurrentIndex(i);
    TaxModeChanged();
  }
  // Mode 0 offers no choice between the two displays, so the panel is hidden.
  PanelTax->setVisible(TaxMode != 0);
}

void TFormShopDailyTotal::TaxModeChanged() {
  // The approach table has to be built again for another tax mode. The staff score and
  // large-category flags are left alone, so those tables are reused.
  ApproachBuilt = false;
  if (!Initialising) PageAnalyzeChange();
}

// Gathers the page state into one value, so that every Compute call of a fill works on the same
// limits. In day mode both ends are Day, even when StartDate and EndDate still hold the month set
// by FormCreate.
TShopDailyRange TFormShopDailyTotal::Range() const {
  TShopDailyRange r;
  r.StartShopID = StartShopID;
  r.EndShopID = EndShopID;
  r.StartDate = TotalMode == 0 ? Day : StartDate;
  r.EndDate = TotalMode == 0 ? Day : EndDate;
  r.TaxMode = TaxMode;
  r.PeriodTaxType = PeriodTaxType;
  r.PeriodTaxRate = PeriodTaxRate;
  return r;
}

// ---- handlers ---------------------------------------------------------------------------------

void TFormShopDailyTotal::ButtonPrevClick(QObject* Sender) {
  // Tag 1 steps forward; any other Tag, or a sender that is no TXvButton, steps back. From 1 May
  // the first gives 2 May and the second 30 April.
  auto* button = qobject_cast<TXvButton*>(Sender);
  SetDate(Day + (button && button->Tag == 1 ? 1 : -1));
}

void TFormShopDailyTotal::DBoxDateCloseUp() {
  // Reloads only when the day differs, which also ends the event that SetDate itself can cause by
  // setting the picker.
  if (!SameDate(DBoxDate->Date(), Day)) SetDate(DBoxDate->Date());
}

void TFormShopDailyTotal::DBoxStartDateCloseUp(QObject* Sender) {
  if (Sender == DBoxStartDate)
    SetStartDate(DBoxStartDate->Date());
  else if (Sender == DBoxEndDate)
    SetEndDate(DBoxEndDate->Date());
}

void TFormShopDailyTotal::ButtonPrevMonthClick(QObject* Sender) {
  StepPeriodByMonthButton(Sender, StartDate, EndDate, [this](TDateTime start, TDateTime end) { SetPeriod(start, end); });
}

void TFormShopDailyTotal::ButtonMonthDirectClick() {
  OpenPeriodMonthMenu(PopupMonth, ButtonMonthDirect, YearOf(StartDate), this,
                      [this](TDateTime first, TDateTime last) { SetPeriod(first, last); });
}

void TFormShopDailyTotal::ComboShopChange() {
  // Repeats the rule by which InitControls enables the combo, so other roles cannot change the
  // shop by this route either.
  if (!HasShopDailyRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  // No selection is treated like all shops. SetShop must come before ReEvaluate, because the
  // reload uses the new shop IDs.
  SetShop(index >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, index)) : nullptr);
  ReEvaluate();
}

void TFormShopDailyTotal::ComboStaffChange() {
  // A combo that is disabled or out of sight gives no valid choice, so its signal is ignored.
  if (!ComboStaff->isEnabled() || !ComboStaff->isVisible()) return;
  TAnalyzeWaitCursor wait;
  const int index = ComboStaff->currentIndex();
  SetStaff(index >= 0 ? static_cast<TStaff*>(ItemObject(ComboStaff, index)) : nullptr);
  ReEvaluate();
}

void TFormShopDailyTotal::ComboTaxTypeChange() {
  const int index = ComboTaxType->currentIndex();
  // No explicit reload is needed: SetTaxMode refreshes the tab through TaxModeChanged when the
  // mode really differs.
  if (index >= 0) SetTaxMode(static_cast<uint8_t>(ItemData(ComboTaxType, index)));
}

// Changing the parent hides the panel and takes it out of the old layout, so it is inserted again
// at the top and shown. If it is already on the sheet nothing is done, which avoids flicker and a
// needless layout pass.
void TFormShopDailyTotal::MoveStaffPanel(QWidget* sheet) {
  if (PanelStaff->parentWidget() == sheet) return;
  PanelStaff->setParent(sheet);
  if (auto* box = qobject_cast<QBoxLayout*>(sheet->layout())) box->insertWidget(0, PanelStaff);
  PanelStaff->show();
}

// The one place that fills the tab in view; the setters for date, period and tax mode all end
// here. Tabs out of view keep their old content until they are opened, which fills them anew.
void TFormShopDailyTotal::PageAnalyzeChange() {
  TAnalyzeWaitCursor wait;
  // Cleared before the fill and used by UpdateTitle after it, so a note left by one tab cannot
  // appear in the title of another.
  TitleNote.clear();
  QWidget* sheet = PageAnalyze->currentWidget();
  if (sheet == SheetSales) {
    ShowSalesTab();
  } else if (sheet == SheetStaffScore) {
    ShowStaffScoreTab();
  } else if (sheet == SheetStaff) {
    ShowStaffTab();
  } else if (sheet == SheetTechLargeCategory) {
    ShowLargeCategoryTab();
  } else if (sheet == SheetMenu) {
    MoveStaffPanel(SheetMenu);
    ShowTechMenuTab();
  } else if (sheet == SheetItemMenu) {
    MoveStaffPanel(SheetItemMenu);
    ShowItemMenuTab();
  } else if (sheet == SheetApproach) {
    ShowApproachTab();
  } else if (sheet == SheetWork) {
    {
      // Removing and adding tabs emits currentChanged, and each signal would fill the grid once.
      // With signals blocked, ShowWorkTab runs a single time, starting from the first tab because
      // the bar is rebuilt.
      const QSignalBlocker block(TabsWork);
      while (TabsWork->count() > 0) TabsWork->removeTab(0);
      if (VisitTypeList)
        for (TVisitType* v : *VisitTypeList) {
          const int i = TabsWork->addTab(v->GetCaption());
          // The tab keeps the visit type as a plain void pointer, so code reading it back must
          // take it out as void* before casting it to TVisitType.
          TabsWork->setTabData(i, QVariant::fromValue(static_cast<void*>(v)));
        }
    }
    ShowWorkTab();
  }
  UpdateTitle();
}

void TFormShopDailyTotal::TabsTechChange() {
  if (Initialising) return;
  TAnalyzeWaitCursor wait;
  ShowTechMenuTab();
  UpdateTitle();
}

void TFormShopDailyTotal::TabsItemChange() {
  if (Initialising) return;
  TAnalyzeWaitCursor wait;
  ShowItemMenuTab();
  UpdateTitle();
}

void TFormShopDailyTotal::ShowTechMenuTab() {
  // The default case also takes in -1, when no tab is selected. The second argument of the two
  // fillers is 0 for the technique grid and 1 for the retail grid in ShowItemMenuTab.
  switch (TabsTech->currentIndex()) {
    case 1: FillMenuTable(GridTech, 0); break;
    case 2: FillSetMenuTable(GridTech); break;
    default: FillCategoryTable(GridTech, 0); break;
  }
}

void TFormShopDailyTotal::ShowItemMenuTab() {
  if (TabsItem->currentIndex() == 1)
    FillMenuTable(GridItem, 1);
  else
    FillCategoryTable(GridItem, 1);
}

void TFormShopDailyTotal::UpdateTitle() {
  // Joins tab caption, dates, shop, staff, tax type and note. For 1 April 2024 and all shops the
  // middle part reads 2024年04月01日（月）の全店合計. PrintTitle starts from this title, so a change here
  // also reaches the printouts.
  QString text;
  if (TotalMode == 1)
    text = PeriodDayText(StartDate) + QStringLiteral("～") + PeriodDayText(EndDate);
  else
    text = OneDayText(Day);
  text += QStringLiteral("の") + ShopCaption;
  QWidget* sheet = PageAnalyze->currentWidget();
  // The staff name is added only on the two sheets that carry the staff combo. Elsewhere it would
  // suggest a filter the user cannot see.
  if ((sheet == SheetMenu || sheet == SheetItemMenu) && Staff) text += u' ' + Staff->GetFullName();
  if (TaxMode != 0) text += u'[' + GetTaxTypeName(TaxMode, 0) + u']';
  if (!TitleNote.isEmpty()) text += QStringLiteral(" (") + TitleNote + QStringLiteral(" )");
  SetTitle(PageAnalyze->tabText(PageAnalyze->currentIndex()) + u' ' + text);
}

// Gives the export its grid. The sales sheet has three grids, and the payment grid stands for it,
// so that is the one written to the file.
TStringGrid* TFormShopDailyTotal::ActiveGrid() const {
  QWidget* sheet = PageAnalyze->currentWidget();
  if (sheet == SheetSales) return GridSales1;
  if (sheet == SheetStaff) return GridStaff;
  if (sheet == SheetTechLargeCategory) return GridLargeCategory;
  if (sheet == SheetMenu) return GridTech;
  if (sheet == SheetItemMenu) return GridItem;
  if (sheet == SheetApproach) return GridAp;
  if (sheet == SheetWork) return GridWork;
  return GridScore;
}

// A single day is written in the short form without leading zeros here, while the page title uses
// two digits. With all shops selected no shop name is added.
QString TFormShopDailyTotal::ExportFileName() const {
  QString name = PageAnalyze->tabText(PageAnalyze->currentIndex()) + u' ';
  if (TotalMode == 1)
    name += PeriodDayText(StartDate) + QStringLiteral("～") + PeriodDayText(EndDate);
  else
    name += PeriodDayText(Day);
  if (Shop) name += u' ' + Shop->GetCaption();
  return name;
}

void TFormShopDailyTotal::ButtonExportClick() {
  QString fileName = ExportFileName();
  // Shop and tab captions may contain slashes, which would act as folder separators in a path.
  // They are replaced by their full-width forms, which look alike and are valid in file names.
  fileName.replace(u'/', u'／').replace(u'\\', u'＼');
  if (!AskCsvFileName(fileName, QStringLiteral("CSVファイル(*.csv)|*.csv"))) return;
  // Any result other than 0 counts as a failed write and is reported along with the file name.
  if (ExportGridToCsv(ActiveGrid(), fileName) != 0)
    ShowError(QStringLiteral("ファイルに書き込めませんでした：") + fileName +
              QStringLiteral("\r\n保存先のフォルダと空き容量を確かめてください。"));
}

// Starts from the page title and adds the selected sub-tab on a second line, separated by a
// carriage return and line feed that PrintActiveTab may turn into a space.
QString TFormShopDailyTotal::PrintTitle() const {
  QString title = Title();
  QWidget* sheet = PageAnalyze->currentWidget();
  if (sheet == SheetMenu) title += QStringLiteral("\r\n") + TabsTech->tabText(TabsTech->currentIndex());
  if (sheet == SheetItemMenu) title += QStringLiteral("\r\n") + TabsItem->tabText(TabsItem->currentIndex());
  if (sheet == SheetWork) {
    // The work sheet builds its title anew from the two tab captions and the dates, so shop and
    // tax type do not appear on this printout.
    title = PageAnalyze->tabText(PageAnalyze->currentIndex()) + u' ' + TabsWork->tabText(TabsWork->currentIndex()) +
            QStringLiteral("\r\n") +
            (TotalMode == 1 ? PeriodDayText(StartDate) + QStringLiteral("～") + PeriodDayText(EndDate)
                            : PeriodDayText(Day));
  }
  return title;
}

void TFormShopDailyTotal::PrintActiveTab(bool preview) {
  QString title = PrintTitle();
  // Only the line breaks added by PrintTitle are affected: a title on two lines becomes one line
  // with a space between the parts.
  if (Environment && Environment->Print.IgnoreWrap) title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  TFormDailyTotalPrint* print = GetFormDailyTotalPrint();
  QWidget* sheet = PageAnalyze->currentWidget();
  if (sheet == SheetSales)
    print->PrintSales(title, {{LabelSales1->text(), GridSales1}, {LabelSales3->text(), GridSales3}, {LabelSales2->text(), GridSales2}},
                      preview);
  else if (sheet == SheetStaff)
    print->PrintStaff(title, GridStaff, preview);
  else if (sheet == SheetStaffScore)
    print->PrintStaff(title, GridScore, preview);
  else if (sheet == SheetTechLargeCategory)
    print->PrintLargeCategory(title, GridLargeCategory, preview);
  else if (sheet == SheetMenu || sheet == SheetItemMenu) {
    TStringGrid* grid = sheet == SheetMenu ? GridTech : GridItem;
    // Sub-tab 2 can occur only for the technique sheet, because the retail bar has just two tabs.
    // Both sheets can therefore share the branches below.
    const int sub = sheet == SheetMenu ? TabsTech->currentIndex() : TabsItem->currentIndex();
    if (sub == 1)
      print->PrintMenu(title, grid, preview);
    else if (sub == 2)
      print->PrintSetMenu(title, grid, preview);
    else
      print->PrintCategory(title, grid, preview);
  } else if (sheet == SheetApproach)
    print->PrintApproach(title, GridAp, preview);
  else if (sheet == SheetWork)
    print->PrintWork(title, GridWork, preview);
}

void TFormShopDailyTotal::ButtonPreviewClick() {
  // Printing runs inside the callback, once the dialog supplies its parameters. A null parameter
  // counts as printing without preview.
  ExecuteAnalyzePrint(1, Title(), [this](TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
    PrintActiveTab(param && param->Preview);
  });
}

void TFormShopDailyTotal::ButtonSendMailClick() {
  // The button is already disabled in period mode; this check keeps the rule if the click arrives
  // by another way.
  if (TotalMode == 0) OfferSummaryMail(Shop, Day);
}

void TFormShopDailyTotal::ButtonCostRateClick() {
  // Nothing is refilled when the dialog reports no change. Otherwise only the technique and retail
  // tabs in view are refilled, while other tabs stay as they are.
  if (!GetMaterialCostRateDlg()->Execute()) return;
  QWidget* sheet = PageAnalyze->currentWidget();
  TAnalyzeWaitCursor wait;
  if (sheet == SheetMenu)
    ShowTechMenuTab();
  else if (sheet == SheetItemMenu)
    ShowItemMenuTab();
}

// ---- the sales tab ----------------------------------------------------------------------------

void TFormShopDailyTotal::ShowSalesTab() {
  // The layout by visit type needs the setting and more than one type to tell apart. All shops
  // together qualify, while a shop with a single visit type gets the plain layout.
  const bool byVisitType = Environment && Environment->ShopDailyTotal.VisitTypeEnabled &&
                           (!Shop || !Shop->HasSingleVisitType());
  if (byVisitType)
    FillSalesTabByVisitType();
  else
    FillSalesTab();
  // The grids count claims by different rules: the line under them says which.
  const QString visitTypes =
      QStringLiteral("来店種別客数と売上の客数はクレーム来店を除き、売上はクレーム来店の分も含みます。");
  // The wording has to match the layout chosen above: the plain one shows Payment and Detail, the
  // one by visit type VariantPayment and VariantDetail, which treat claim visits differently.
  // Change the text together with the counting.
  SetBasisLine(LabelSalesBasis,
               byVisitType ? QStringLiteral("売上支払別詳細の小計と合計、売上詳細の客数はクレーム来店を除きます（来店種別ごとの"
                                            "件数は売上のあるクレーム来店を含みます）。") +
                                 visitTypes
                           : QStringLiteral("売上詳細の客数は、売上のあるクレーム来店を含みます。") + visitTypes);
}

namespace {

// Clears before and after the resize, so the cells of the old size as well as those of the new
// size end up empty. Sizes are set before the fixed columns and rows, which have to fit inside
// them. Callers set single column widths afterwards.
void LayOutGrid(TStringGrid* grid, int cols, int rows, int fixedCols, int fixedRows, int defaultWidth) {
  ClearShopDailyGrid(grid);
  grid->SetColCount(cols);
  grid->SetRowCount(rows);
  grid->SetFixedCols(fixedCols);
  grid->SetFixedRows(fixedRows);
  grid->SetDefaultColWidth(defaultWidth);
  ClearShopDailyGrid(grid);
}

// Fills four cells from firstCol on: count, net, gross, tax. The plain table passes 1; the table
// by visit type passes 2, because its payment names take up column 1. Net, tax, gross is the order
// in the sales detail, so the two must not be mixed up.
void WritePaymentLine(TStringGrid* grid, int row, int firstCol, const TPaymentLine& line) {
  grid->SetCells(firstCol, row, Count(line.Count));
  grid->SetCells(firstCol + 1, row, Money(line.Net));
  grid->SetCells(firstCol + 2, row, Money(line.Gross));
  grid->SetCells(firstCol + 3, row, Money(line.Tax));
}

// The divisor is the number of customers that both shares are measured against. The total row gets
// no share and stays blank in that column. Its amounts come ready-made in the detail and are not
// added up from the two rows above.
void FillSalesDetail(TStringGrid* grid, const TShopDailySalesDetail& d, int divisor) {
  LayOutGrid(grid, 6, 4, 1, 1, 100);
  grid->SetColWidths(1, 48);
  const QStringList header{QString(), "客数", "客数比率", "売上（税抜）", "消費税", "売上（税込）"};
  for (int c = 1; c < 6; ++c) grid->SetCells(c, 0, header[c]);
  grid->SetCells(0, 1, QStringLiteral("技術"));
  grid->SetCells(0, 2, QStringLiteral("店販"));
  grid->SetCells(0, 3, QStringLiteral("合計"));
  grid->SetCells(1, 1, Count(d.TechCount));
  grid->SetCells(2, 1, CustomerShareText(d.TechCount, divisor));
  grid->SetCells(1, 2, Count(d.ItemCount));
  grid->SetCells(2, 2, CustomerShareText(d.ItemCount, divisor));
  grid->SetCells(1, 3, Count(d.Count));
  for (auto [row, split] : {std::pair{1, d.Tech}, std::pair{2, d.Item}}) {
    grid->SetCells(3, row, Money(split.Net));
    grid->SetCells(4, row, Money(split.Tax));
    grid->SetCells(5, row, Money(split.Gross));
  }
  grid->SetCells(3, 3, Money(d.TotalNet));
  grid->SetCells(4, 3, Money(d.TotalTax));
  grid->SetCells(5, 3, Money(d.TotalGross));
  FitGridHeight(grid);
}

// The column numbers go with three customer types in PrepareVisitTypeTable: new, return and fixed
// customers in 1 to 3, their total in 4, and so on up to the reservation rate in 12. Changing the
// headers there means changing these numbers too.
void WriteVisitTypeRow(TStringGrid* grid, int row, const TVisitTypeFigures& f) {
  grid->SetCells(1, row, Count(f.NewCount));
  grid->SetCells(2, row, Count(f.ReturnCount));
  grid->SetCells(3, row, Count(f.FixCount));
  grid->SetCells(4, row, Count(f.Customers));
  grid->SetCells(5, row, Count(f.Tech));
  grid->SetCells(6, row, Money(f.TechSales));
  grid->SetCells(7, row, Money(f.ItemSales));
  grid->SetCells(8, row, Money(f.TotalSales));
  grid->SetCells(9, row, f.TechAverageText());
  grid->SetCells(10, row, f.TotalAverageText());
  grid->SetCells(11, row, Count(f.NextDateCount));
  grid->SetCells(12, row, f.NextDateRateText());
}

}  // namespace

void TFormShopDailyTotal::FillSalesTab() {
  const TShopDailyRange range = Range();
  const TShopDailySlipFigures figures = ComputeSlipFigures(range);
  const TPaymentTable& pay = figures.Payment;
  LayOutGrid(GridSales1, 5, 5, 1, 1, 100);
  GridSales1->SetColWidths(1, 48);
  const QStringList header{QString(), "件数", "金額（税抜）", "金額（税込）", "消費税"};
  for (int c = 1; c < 5; ++c) GridSales1->SetCells(c, 0, header[c]);
  // The caption comes from the settings if one is entered there; otherwise the usual word for gift
  // certificates is used.
  const QString gift = Environment && !Environment->Slip.GiftCaption.isEmpty() ? Environment->Slip.GiftCaption
                                                                                 : QStringLiteral("商品券");
  GridSales1->SetCells(0, 1, QStringLiteral("現金"));
  GridSales1->SetCells(0, 2, QStringLiteral("カード"));
  GridSales1->SetCells(0, 3, gift);
  GridSales1->SetCells(0, 4, QStringLiteral("合計"));
  WritePaymentLine(GridSales1, 1, 1, pay.Cash);
  WritePaymentLine(GridSales1, 2, 1, pay.Card);
  WritePaymentLine(GridSales1, 3, 1, pay.Gift);
  WritePaymentLine(GridSales1, 4, 1, pay.Total);
  // A height of -1 hides the gift row, and FitGridHeight then leaves it out of the grid's height,
  // so this must come before that call. The other branch brings the row back after a range in
  // which it was hidden.
  GridSales1->SetRowHeights(3, pay.GiftVisible ? GridSales1->DefaultRowHeight() : -1);
  FitGridHeight(GridSales1);

  FillSalesDetail(GridSales3, figures.Detail, pay.Divisor);

  if (Shop && Shop->HasSingleVisitType()) {
    PrepareVisitTypeTable(GridSales2);
    const TVisitTypeFigures& f = figures.Single;
    // With one visit type the table has 1 + 3 = 4 rows: two header rows, the type in row 2 and the
    // total in row 3. Both rows carry the same figures, so nothing needs to be added up.
    WriteVisitTypeRow(GridSales2, 2, f);
    WriteVisitTypeRow(GridSales2, 3, f);
    FitGridHeight(GridSales2);
  } else {
    FillVisitTypeTable(GridSales2);
  }
}

void TFormShopDailyTotal::PrepareVisitTypeTable(TStringGrid* grid) {
  // Without a customer type list three columns are still reserved, so the figures keep their
  // places and only the captions stay blank.
  const int n = CustomerTypeList ? CustomerTypeList->Count() : 3;
  const TVisitTypeList* visitTypes = Shop ? Shop->VisitTypes() : VisitTypeList;
  const int visitCount = visitTypes ? visitTypes->Count() : 0;
  // The columns are one label, n customer types and nine figures: for n = 3 that is 1 + 3 + 9 =
  // 13. The rows are two header rows, one per visit type and the total, so four types give 7.
  LayOutGrid(grid, n + 10, visitCount + 3, 1, 2, 56);
  grid->SetColWidths(n + 8, 72);
  grid->SetColWidths(n + 9, 72);
  grid->SetCells(1, 0, QStringLiteral("客数"));
  grid->SetCells(n + 3, 0, QStringLiteral("売上"));
  grid->SetCells(n + 4, 0, TaxMode == 2 ? QStringLiteral("(税込)") : QStringLiteral("(税別)"));
  // Starts the caption groups for customer counts, sales, and averages with reservations. For n =
  // 3 they begin in columns 1, 6 and 9; the cells between have no object and are drawn joined to
  // the left.
  for (int c : {1, n + 3, n + 6}) grid->SetObjects(c, 0, ShopDailyGroupMarker());
  if (CustomerTypeList)
    for (int i = 0; i < n; ++i) {
      TNumberedObject* type = CustomerTypeList->GetItem(i);
      grid->SetCells(1 + i, 1, type->GetCaption());
      grid->SetObjects(1 + i, 1, type);
    }
  const QStringList captions{"合計", "技術", "技術", "店販", "小計", "技術客単", "総客単価", "次回予約数", "次回予約率"};
  for (int i = 0; i < captions.size(); ++i) grid->SetCells(n + 1 + i, 1, captions[i]);
  QFont bold = grid->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // Column 0 is at least 100 pixels wide and grows with the longest visit type name, measured in
  // bold with two spaces to spare.
  int width = 100;
  int row = 2;
  if (visitTypes)
    for (TVisitType* v : *visitTypes) {
      grid->SetCells(0, row, v->GetCaption());
      // FillVisitTypeTable finds out from this object which type a row belongs to. The total row
      // below gets none.
      grid->SetObjects(0, row, v);
      width = std::max(width, metrics.horizontalAdvance(v->GetCaption() + QStringLiteral("  ")));
      ++row;
    }
  grid->SetCells(0, row, QStringLiteral("合計"));
  grid->SetColWidths(0, width);
}

void TFormShopDailyTotal::FillVisitTypeTable(TStringGrid* grid) {
  PrepareVisitTypeTable(grid);
  const std::map<int, TVisitTypeFigures> figures = ComputeAllVisitTypeFigures(Range());
  TVisitTypeFigures total;
  const int last = grid->RowCount() - 1;
  for (int row = 2; row < last; ++row) {
    const auto* v = static_cast<const TVisitType*>(grid->Objects(0, row));
    if (!v) continue;
    const auto found = figures.find(v->ID());
    // A visit type without figures in the range gets a row of zeros instead of blank cells.
    const TVisitTypeFigures f = found == figures.end() ? TVisitTypeFigures() : found->second;
    WriteVisitTypeRow(grid, row, f);
    // The total adds up just the rows shown, so figures under an ID that has no row are not part
    // of it. The averages and the rate of the last row are asked of this sum.
    total += f;
  }
  WriteVisitTypeRow(grid, last, total);
  FitGridHeight(grid);
}

// Looks for the row whose objects match both the visit type and the payment code. Cash has code 0
// and is stored as a null pointer, so the code alone would also match rows without an object. The
// visit type must not be null, or the subtotal rows could match.
int TFormShopDailyTotal::FindPaymentRow(const TVisitType* visitType, int payment) const {
  for (int r = 1; r < GridSales1->RowCount(); ++r)
    if (GridSales1->Objects(0, r) == visitType &&
        reinterpret_cast<std::intptr_t>(GridSales1->Objects(1, r)) == payment)
      return r;
  return -1;
}

void TFormShopDailyTotal::FillSalesTabByVisitType() {
  const TShopDailyRange range = Range();
  const TVisitTypeList* visitTypes = Shop ? Shop->VisitTypes() : VisitTypeList;
  const int visitCount = visitTypes ? visitTypes->Count() : 0;
  // One header row, a cash and a card row per visit type, and three subtotal rows: four types give
  // 1 + 8 + 3 = 12.
  LayOutGrid(GridSales1, 6, 1 + visitCount * 2 + 3, 2, 1, 100);
  GridSales1->SetColWidths(2, 48);
  const QStringList header{QString(), QString(), "件数", "金額（税抜）", "金額（税込）", "消費税"};
  for (int c = 2; c < 6; ++c) GridSales1->SetCells(c, 0, header[c]);
  // Stores a small number in the place of an object pointer. These cells hold no object and must
  // never be dereferenced; the painter only compares them with null.
  auto code = [](std::intptr_t c) { return reinterpret_cast<void*>(c); };
  int row = 1;
  if (visitTypes)
    for (TVisitType* v : *visitTypes) {
      for (int payment : {0, 1}) {
        // The name goes into the cash row only. The blank cell in the card row is what makes the
        // painter draw both as one.
        if (payment == 0) GridSales1->SetCells(0, row, v->GetCaption());
        GridSales1->SetCells(1, row, payment == 0 ? QStringLiteral("現金") : QStringLiteral("カード"));
        GridSales1->SetObjects(0, row, v);
        GridSales1->SetObjects(1, row, code(payment));
        ++row;
      }
    }
  const int subtotal = row;
  GridSales1->SetCells(0, subtotal, QStringLiteral("小計"));
  GridSales1->SetCells(1, subtotal, QStringLiteral("現金"));
  GridSales1->SetObjects(1, subtotal, code(0));
  GridSales1->SetCells(1, subtotal + 1, QStringLiteral("カード"));
  GridSales1->SetObjects(1, subtotal + 1, code(1));
  GridSales1->SetCells(1, subtotal + 2, QStringLiteral("合計"));
  GridSales1->SetObjects(1, subtotal + 2, code(3));

  for (const TVisitTypePayment& p : ComputeVisitTypePayments(range)) {
    const TVisitType* v = visitTypes ? visitTypes->FindByID(p.VisitTypeID) : nullptr;
    const int r = v ? FindPaymentRow(v, p.PayMethod) : -1;
    // Entries with an unknown visit type, or a payment method other than cash 0 and card 1, have
    // no row and are passed over. Rows for which no entry arrives stay blank.
    if (r < 0) continue;
    // An entry brings a single sales amount, so net, gross and tax are derived here with the tax
    // type and rate of the whole period.
    const TSalesSplit split = SplitByPeriodTax(range.PeriodTaxType, range.PeriodTaxRate, p.TotalSales);
    GridSales1->SetCells(2, r, Count(p.Count));
    GridSales1->SetCells(3, r, Money(split.Net));
    GridSales1->SetCells(4, r, Money(split.Gross));
    GridSales1->SetCells(5, r, Money(split.Tax));
  }
  const TShopDailySlipFigures figures = ComputeSlipFigures(range);
  const TVariantPaymentTable& t = figures.VariantPayment;
  // The subtotals come from the slip figures and are not the sum of the rows above. The two count
  // claim visits differently, so the numbers need not add up, as the line under the grids
  // explains.
  WritePaymentLine(GridSales1, subtotal, 2, t.Cash);
  WritePaymentLine(GridSales1, subtotal + 1, 2, t.Card);
  WritePaymentLine(GridSales1, subtotal + 2, 2, t.Total);
  FitGridHeight(GridSales1);

  FillSalesDetail(GridSales3, figures.VariantDetail, t.Divisor);
  FillVisitTypeTable(GridSales2);
}

// ---- the page and its opener ------------------------------------------------------------------

TFormShopDailyTotal* GetFormShopDailyTotal() {
  // The pointer turns null by itself when the page is destroyed, so the next call creates a new
  // page instead of returning a dangling one.
  static QPointer<TFormShopDailyTotal> page;
  if (!page) page = CreateChildPage<TFormShopDailyTotal>();
  return page;
}

// Prepares shop, mode and dates and fills nothing itself; RefreshPage later reads Day or the saved
// range. The shop comes first because the figures of either mode depend on it.
void ShowShopDailyTotal(TDateTime start, TDateTime end, QWidget* backPage, bool setShop, TShop* shop) {
  TFormShopDailyTotal* page = GetFormShopDailyTotal();
  if (setShop) {
    page->SetShop(shop);
    SelectItemObject(page->ComboShop, shop, false);
    // For all shops the last entry of the combo is selected by its position. In an empty combo the
    // index becomes -1, which means no selection.
    if (!shop) page->ComboShop->setCurrentIndex(page->ComboShop->count() - 1);
  }
  // Equal dates open the one-day view, whatever their times are: 5 April to 5 April gives mode 0,
  // while 5 to 6 April gives a period.
  if (SameDate(start, end)) {
    page->SetTotalMode(0);
    page->Day = DateOf(start);
  } else {
    page->SetTotalMode(1);
    page->SavedStart = DateOf(start);
    page->SavedEnd = DateOf(end);
  }
  ShowPage(page, backPage);
}
