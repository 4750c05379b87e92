/*
 * Shows the stock totals of a period as a filtered grid and passes the same totals on to the print
 * dialog. LoadTotals fills FTotals from the database when the term or the sales box changes; a tab
 * or radio button just filters what is already loaded. The way to the grid runs from FillTabs
 * through TabsMainChange and, in the category view, TabsCategoryChange to FillGrid. FFilling mutes
 * the tab signals while tabs are rebuilt. Grid rows hold plain pointers to entries of FTotals, so
 * a reload has to be followed by a refill of the grid.
 */
#include "goods/totals/VesmarItemTotalFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/items/VesmarItemAdminFm.h"
#include "goods/stock/VesmarStockListFm.h"
#include "goods/totals/VesmarItemTotalPrintDlg.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/PageToolButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Thousands separators and no decimals: 1234567 becomes "1,234,567".
QString ItemTotalNumber(double value) { return FormatFloat(QStringLiteral(",0"), value); }
QString ItemTotalMoney(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

}  // namespace

// Each arg() replaces the lowest numbered marker still left, so the calls must stay in the order
// of the markers. A negative width pads on the right: with wide false, count 12 gives "  12" and
// money "3,400" gives "3,400  ", followed by three blanks.
QString ItemTotalLine(int inCount, const QString& inMoney, int outCount, const QString& outMoney, bool wide) {
  const int width = wide ? 5 : 4;
  return QStringLiteral("入庫数 %1  入庫金額 %2%3出庫数 %4  出庫金額 %5")
      .arg(inCount, width)
      .arg(inMoney, -7)
      .arg(QString(wide ? 6 : 3, u' '))
      .arg(outCount, width)
      .arg(outMoney, -7);
}

TFormItemTotal::TFormItemTotal(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FTotals(std::make_unique<TVesmarStockHistoryList>(true)) {
  setObjectName(QStringLiteral("FormItemTotal"));
  SetCaption(QStringLiteral("入出庫集計表"));
  ButtonStockList = MakePageToolButton(ToolBar, "ButtonStockList", QStringLiteral("入出庫履歴"), 1);
  ButtonItemAdmin = MakePageToolButton(ToolBar, "ButtonItemAdmin", QStringLiteral("商品管理"), 2);
  SetControlHint(ButtonStockList, QStringLiteral("商品の入出庫履歴を表示します"));
  SetControlHint(ButtonItemAdmin, QStringLiteral("商品の編集や在庫の管理を行います"));
  ButtonStockList->OnClick = [this](QObject*) { ShowPage(GetFormStockList(), this); };
  ButtonItemAdmin->OnClick = [this](QObject*) { ShowPage(GetFormItemAdmin(), this); };
  ButtonExport->hide();
  ButtonPreview->show();
  // The preview button opens the print dialog, the same way as printing; the preview itself is
  // started from there.
  ButtonPreview->OnClick = [this](QObject*) { ButtonPrintClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* options = new QHBoxLayout;
  RadioCategory = new QRadioButton(QStringLiteral("商品カテゴリ別"), ClientArea);
  RadioCategory->setObjectName(QStringLiteral("RadioCategory"));
  RadioCategory->setChecked(true);
  RadioSupplier = new QRadioButton(QStringLiteral("仕入先別"), ClientArea);
  RadioSupplier->setObjectName(QStringLiteral("RadioSupplier"));
  CBoxIncludeSale = new QCheckBox(QStringLiteral("店販を含める"), ClientArea);
  CBoxIncludeSale->setObjectName(QStringLiteral("CBoxIncludeSale"));
  LabelAllTotal = new QLabel(ClientArea);
  LabelAllTotal->setObjectName(QStringLiteral("LabelAllTotal"));
  QFont bold = LabelAllTotal->font();
  bold.setBold(true);
  LabelAllTotal->setFont(bold);
  options->addWidget(RadioCategory);
  options->addWidget(RadioSupplier);
  options->addSpacing(16);
  options->addWidget(CBoxIncludeSale);
  options->addSpacing(16);
  options->addWidget(LabelAllTotal, 1);
  layout->addLayout(options);
  TabsMain = MakeGoodsTabBar(ClientArea, "TabsMain");
  TabsCategory = MakeGoodsTabBar(ClientArea, "TabsCategory");
  layout->addWidget(TabsMain);
  layout->addWidget(TabsCategory);
  GridItem = new TStringGrid(ClientArea);
  GridItem->setObjectName(QStringLiteral("GridItem"));
  // With default drawing off, the cells are painted by DrawCell through OnDrawCell.
  GridItem->SetDefaultDrawing(false);
  GridItem->SetDefaultRowHeight(20);
  GridItem->SetOptions(GridItem->Options() | goRowSelect | goColSizing);
  layout->addWidget(GridItem, 1);
  auto* foot = new QHBoxLayout;
  foot->addWidget(new QLabel(QStringLiteral("小計："), ClientArea));
  LabelTotal = new QLabel(ClientArea);
  LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
  foot->addWidget(LabelTotal, 1);
  layout->addLayout(foot);

  GridItem->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    DrawCell(p, c, r, rect);
  };
  // Row 0 holds the headings and can't be selected. The whole grid is repainted because DrawCell
  // colours the current row across all its columns, so both the old and the new row change.
  GridItem->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int c = -1, r = -1;
    if (button == Qt::LeftButton && GridItem->MouseToCell(x, y, c, r) && r >= 1) GridItem->SetRow(r);
    GridItem->InvalidateGrid();
  };
  // clicked comes from the user and not from setChecked, so SetView and InitControls can set these
  // buttons without starting another fill or load.
  connect(RadioCategory, &QRadioButton::clicked, this, [this] { SetView(0); });
  connect(RadioSupplier, &QRadioButton::clicked, this, [this] { SetView(1); });
  connect(CBoxIncludeSale, &QCheckBox::clicked, this, [this] { CBoxIncludeSaleClick(); });
  // currentChanged also fires when code adds or removes tabs, hence the FFilling test here and
  // below.
  connect(TabsMain, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) TabsMainChange();
  });
  connect(TabsCategory, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) TabsCategoryChange();
  });
}

TFormItemTotal::~TFormItemTotal() = default;

void TFormItemTotal::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
  CBoxIncludeSale->setChecked(Environment->ItemTotal.IncludeSales);
}

// The totals are loaded before the inherited handling, so that whatever it refreshes already reads
// the new period.
void TFormItemTotal::TermChanged() {
  LoadTotals();
  TFormCustomTermAnalyze::TermChanged();
}

void TFormItemTotal::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // While the page is still initializing, a shop change doesn't start a load of its own.
  if (!Initializing) TermChanged();
}

void TFormItemTotal::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(Caption() + Title());
}

void TFormItemTotal::LoadTotals() {
  const bool sales = CBoxIncludeSale->isChecked();
  GetDModuleItems()->LoadStockTotals(StartShopID, EndShopID, StartDate, EndDate, FTotals.get(), sales ? 2 : 1);
  FTotals->SortByID();
  Environment->ItemTotal.IncludeSales = sales;
  SaveItemTotalEnv(Environment->ItemTotal);
  // The grand total runs over all of FTotals, while the grid leaves out entries without an item
  // and those that don't match the tab. The subtotals of the tabs therefore need not add up to it:
  // an item without a category counts here but appears under no category tab.
  LabelAllTotal->setText(QStringLiteral(" 合計：") +
                         ItemTotalLine(FTotals->GetTotalInCount(), ItemTotalMoney(FTotals->GetTotalInMoney()),
                                       FTotals->GetTotalOutCount(), ItemTotalMoney(FTotals->GetTotalOutMoney()), false));
}

// Tabs are built on the first load; later loads refill just the grid, so the chosen tab survives a
// change of period.
void TFormItemTotal::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (TabsMain->count() == 0)
    FillTabs();
  else
    FillGrid();
}

void TFormItemTotal::CBoxIncludeSaleClick() {
  LoadTotals();
  FillTabs();
}

// FView and the tabs must change together: TabsMainChange casts the record of the chosen tab by
// FView, and a tab left over from the other view would be cast to the wrong type.
void TFormItemTotal::SetView(int view) {
  FView = view;
  (view == 0 ? RadioCategory : RadioSupplier)->setChecked(true);
  FillTabs();
}

void TFormItemTotal::FillTabs() {
  FFilling = true;
  if (FView == 0)
    FillGoodsRecordTabs(TabsMain, VisitTypeList, false);
  else
    FillGoodsRecordTabs(TabsMain, SupplierList, true);
  FFilling = false;
  // The signals were muted during the fill, so the selection is taken over once by hand.
  TabsMainChange();
}

void TFormItemTotal::TabsMainChange() {
  FFilling = true;
  TNumberedObject* chosen = GoodsTabRecord(TabsMain);
  if (FView == 0) {
    VisitKind = static_cast<TVisitType*>(chosen);
    Supplier = nullptr;
    FillGoodsRecordTabs(TabsCategory, VisitKind ? VisitKind->ItemCategories() : nullptr, true);
    TabsCategory->setVisible(true);
    FFilling = false;
    // A visit kind without enabled retail categories keeps the category chosen before.
    if (TabsCategory->count() > 0)
      TabsCategoryChange();
    else
      FillGrid();
    return;
  }
  Supplier = static_cast<TSupplier*>(chosen);
  VisitKind = nullptr;
  // FillGrid looks at Category before Supplier, so a category left set would hide the supplier's
  // rows.
  Category = nullptr;
  TabsCategory->setVisible(false);
  FFilling = false;
  FillGrid();
}

void TFormItemTotal::TabsCategoryChange() {
  Category = static_cast<TVesmarCategory*>(GoodsTabRecord(TabsCategory));
  FillGrid();
}

// Filters FTotals by the chosen category or else supplier, compared by ID, and sums the subtotal
// while writing the rows. With neither chosen, no entry is shown.
void TFormItemTotal::FillGrid() {
  const char* heads[] = {"商品ID", "商品名称", "単価", "入庫数", "入庫金額", "出庫数", "出庫金額"};
  const int widths[] = {48, 180, -1, 56, 64, 56, 64};
  std::vector<TVesmarStockHistory*> shown;
  for (TVesmarStockHistory* m : *FTotals) {
    const TVesmarMenuItem* item = m->Item();
    if (!item) continue;
    if (Category) {
      if (item->Category() && item->Category()->ID() == Category->ID()) shown.push_back(m);
    } else if (Supplier) {
      if (item->Supplier && item->Supplier->ID() == Supplier->ID()) shown.push_back(m);
    }
  }
  GridItem->SetColCount(7);
  // One heading row plus the entries, but at least one row below the heading: 5 entries give 6
  // rows, none gives 2. The spare row stays blank and has no object.
  GridItem->SetRowCount(std::max<int>(2, int(shown.size()) + 1));
  GridItem->SetFixedRows(1);
  GridItem->SetFixedCols(2);
  // Texts and objects of the previous fill are cleared first; otherwise the spare row could keep
  // an old entry that RowMovement would return.
  for (int r = 0; r < GridItem->RowCount(); ++r)
    for (int c = 0; c < 7; ++c) {
      GridItem->SetCells(c, r, QString());
      GridItem->SetObjects(c, r, nullptr);
    }
  for (int c = 0; c < 7; ++c) {
    GridItem->SetCells(c, 0, QString::fromUtf8(heads[c]));
    GridItem->SetColWidths(c, widths[c]);
  }
  int inCount = 0, outCount = 0;
  Currency inMoney, outMoney;
  for (size_t i = 0; i < shown.size(); ++i) {
    TVesmarStockHistory* m = shown[i];
    const int row = int(i) + 1;
    // Column 0 carries the entry for RowMovement. Item() is not null here, since the filter above
    // dropped entries without one.
    GridItem->SetObjects(0, row, m);
    GridItem->SetCells(0, row, QString::number(m->Item()->ID()));
    GridItem->SetCells(1, row, m->Item()->GetCaption());
    GridItem->SetCells(2, row, ItemTotalMoney(m->Item()->Cost));
    GridItem->SetCells(3, row, ItemTotalNumber(m->InCount));
    GridItem->SetCells(4, row, ItemTotalMoney(m->GetInMoney()));
    GridItem->SetCells(5, row, ItemTotalNumber(m->OutCount));
    GridItem->SetCells(6, row, ItemTotalMoney(m->GetOutMoney()));
    inCount += m->InCount;
    outCount += m->OutCount;
    inMoney += m->GetInMoney();
    outMoney += m->GetOutMoney();
  }
  LabelTotal->setText(ItemTotalLine(inCount, ItemTotalMoney(inMoney), outCount, ItemTotalMoney(outMoney), true));
  GridItem->SetRow(1);
  GridItem->InvalidateGrid();
}

// Gives null for the heading, for rows out of range and for the blank row of an empty grid.
TVesmarStockHistory* TFormItemTotal::RowMovement(int row) const {
  if (row < 1 || row >= GridItem->RowCount()) return nullptr;
  return static_cast<TVesmarStockHistory*>(GridItem->Objects(0, row));
}

void TFormItemTotal::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridItem->Cells(col, row);
  if (row == 0) {
    GoodsHeadingCell(p, rect, text, clGridHeader);
    return;
  }
  TColor fill = col == 0 ? clGridFixed : (col == 1 ? clGridFixedGreen : clWhite);
  // The blank row of an empty grid is row 1 and current, but has no entry and so gets no
  // highlight.
  if (row == GridItem->Row() && RowMovement(row)) fill = clGridCurrentRow;
  p.fillRect(rect, ToQColor(fill));
  p.setPen(Qt::black);
  GoodsCellText(p, rect, text, col != 1);
}

// Passes the whole of FTotals, not just the rows of the chosen tab; the dialog has its own choice
// of groups. It gets a plain pointer, and FTotals stays with the page.
void TFormItemTotal::ButtonPrintClick() {
  TItemTotalPrintDlg* dialog = ItemTotalPrintDlg();
  dialog->SetMemo(Title());
  dialog->Execute(FTotals.get());
}

TFormItemTotal* GetFormItemTotal() {
  // QPointer becomes null when the page is destroyed, so no stale pointer is kept here.
  static QPointer<TFormItemTotal> page;
  return GoodsPage(page);
}
