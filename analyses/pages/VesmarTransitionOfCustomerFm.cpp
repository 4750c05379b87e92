/*
 * Breaks customers down by one chosen attribute, as a totals table with a pie and as a
 * month-by-month table with stacked bars. SetBreakdownType picks the attribute, adapts the options
 * and the saved item selection, and then asks for a load. The two load methods fetch through the
 * transition data module and fill the grids, whose object slots carry the keys, counts and bar
 * pointers that the pie, the drawing, the printing and the list buttons read back. FTotalFilter
 * and FTotalSQL keep the query behind the totals shown, so the customer and visit lists opened
 * from a row match that table.
 */
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"

#include "analyses/pages/VesmarSlipList2Fm.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int TocHeaderRows = 2;  // the transition grid's two header rows

// Keeps a plain integer in a grid's object slot as a pointer value that must never be
// dereferenced; TocInt turns it back. A count of 0 becomes a null slot, so an empty slot and a
// zero read the same.
void* TocObject(std::intptr_t value) { return reinterpret_cast<void*>(value); }
std::intptr_t TocInt(const void* object) { return reinterpret_cast<std::intptr_t>(object); }

// Kind 9 gets its caption here and the others from the shared attribute captions. The kind combo
// and the page title both go through this, so they agree.
QString TocKindCaption(uint8_t kind) {
  return kind == 9 ? QStringLiteral("男女") : GetTransitionAttributeCaption(kind);
}

QString TocCount(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// The factor 100 is applied here, since the % in the format is just a printed character: 3 of 8
// gives 37.5%. A whole of zero or less gives "-" and avoids the division.
QString TocShare(double part, double whole) {
  return whole > 0 ? FormatFloat(QStringLiteral("0.0%"), part / whole * 100.0) : QStringLiteral("-");
}

QCheckBox* TocCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QComboBox* TocCombo(QWidget* parent, const char* name, const QStringList& items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->addItems(items);
  return combo;
}

// The panel comes with its row layout, which callers reach through layout() to add their controls.
// The right margin of 8 separates neighbouring option groups, and a whole group is shown or hidden
// by its panel.
QWidget* TocPanel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 8, 0);
  return panel;
}

TXvButton* TocButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int width) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  SetControlHint(b, hint);
  b->setFixedSize(width, 26);
  return b;
}

// A row label: the label colour, the colour square and the text 16 pixels to the right.
void TocLabel(QPainter& canvas, const QRect& rect, const QString& text, TColor background, const TColor* square) {
  // The pen is changed below, so the painter's state is saved and restored for the cells drawn
  // next.
  canvas.save();
  canvas.fillRect(rect, ToQColor(background));
  if (square) {
    const int h = rect.height();
    // The square takes the middle half of the row's height. In an 18 pixel row it is 9 wide and 10
    // high, starts 4 pixels in and ends at 13, clear of the text offset of 16.
    canvas.fillRect(QRect(rect.x() + 4, rect.y() + h / 4, h / 2, h - 2 * (h / 4)), ToQColor(*square));
  }
  canvas.setPen(Qt::black);
  canvas.drawText(rect.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, u' ' + text);
  canvas.restore();
}

}  // namespace

// ---- the page ------------------------------------------------------------------------------

TFormTransitionOfCustomer::TFormTransitionOfCustomer(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormTransitionOfCustomer"));
  SetCaption(QStringLiteral("顧客集計と推移"));
  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"),
                                             QStringLiteral("表示する項目を選択します"), 1);
  ButtonCustomerList = MakeAnalyzeToolButton(ToolBar, "ButtonCustomerList", QStringLiteral("顧客一覧"),
                                             QStringLiteral("選択した項目に当てはまる顧客の一覧を表示します"), 2);
  ButtonSlipList = MakeAnalyzeToolButton(ToolBar, "ButtonSlipList", QStringLiteral("来店一覧"),
                                         QStringLiteral("該当する伝票の一覧を表示します"), 3);
  ButtonSelectFields->OnClick = [this](QObject*) { ButtonSelectFieldsClick(); };
  ButtonCustomerList->OnClick = [this](QObject*) { ButtonCustomerListClick(); };
  ButtonSlipList->OnClick = [this](QObject*) { ButtonSlipListClick(); };

  // The cast is unchecked: the base must have given ClientArea a vertical box layout, because the
  // bands below are inserted into it by position.
  auto* clientLayout = static_cast<QVBoxLayout*>(ClientArea->layout());

  // The band of the page's own options below the base's selectors.
  PanelTool2 = new QWidget(ClientArea);
  PanelTool2->setObjectName(QStringLiteral("PanelTool2"));
  auto* tool2 = new QHBoxLayout(PanelTool2);
  tool2->setContentsMargins(8, 2, 8, 2);
  PanelTech = TocPanel(PanelTool2, "PanelTech");
  CBoxTech = TocCheck(PanelTech, "CBoxTech", QStringLiteral("技術客のみ"));
  // Checked before its signal is connected; the connection further down listens to clicked, which
  // setChecked does not emit, so setting the default starts no load.
  CBoxTech->setChecked(true);
  CBoxNew = TocCheck(PanelTech, "CBoxNew", QStringLiteral("新規のみ"));
  PanelTech->layout()->addWidget(CBoxTech);
  PanelTech->layout()->addWidget(CBoxNew);
  PanelOptionCategory = TocPanel(PanelTool2, "PanelOptionCategory");
  ComboCategoryTotalType = TocCombo(PanelOptionCategory, "ComboCategoryTotalType",
                                    {QStringLiteral("客数で集計"), QStringLiteral("件数で集計")});
  PanelOptionCategory->layout()->addWidget(ComboCategoryTotalType);
  PanelSexuality = TocPanel(PanelTool2, "PanelSexuality");
  ComboSexuality = TocCombo(PanelSexuality, "ComboSexuality",
                            {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("男女")});
  PanelSexuality->layout()->addWidget(ComboSexuality);
  PanelRateType = TocPanel(PanelTool2, "PanelRateType");
  ComboRateType = TocCombo(PanelRateType, "ComboRateType", {QStringLiteral("客数比率"), QStringLiteral("売上比率")});
  PanelRateType->layout()->addWidget(ComboRateType);
  PanelType = TocPanel(PanelTool2, "PanelType");
  auto* typeLabel = new QLabel(QStringLiteral("項目"), PanelType);
  typeLabel->setObjectName(QStringLiteral("Label6"));
  ComboType = TocCombo(PanelType, "ComboType", {});
  PanelType->layout()->addWidget(typeLabel);
  PanelType->layout()->addWidget(ComboType);
  for (QWidget* w : {PanelTech, PanelOptionCategory, PanelSexuality, PanelRateType, PanelType}) tool2->addWidget(w);
  tool2->addStretch();
  clientLayout->insertWidget(1, PanelTool2);

  // The postal options (kind 6).
  PanelOptionPostNo = new QWidget(ClientArea);
  PanelOptionPostNo->setObjectName(QStringLiteral("PanelOptionPostNo"));
  auto* postal = new QHBoxLayout(PanelOptionPostNo);
  postal->setContentsMargins(8, 2, 8, 2);
  SBoxPostNoMinCount = new TXvSpinEdit(PanelOptionPostNo);
  SBoxPostNoMinCount->setObjectName(QStringLiteral("SBoxPostNoMinCount"));
  SBoxPostNoMinCount->setRange(0, 999999);
  EBoxOmitAddress = new QLineEdit(PanelOptionPostNo);
  EBoxOmitAddress->setObjectName(QStringLiteral("EBoxOmitAddress"));
  EBoxOmitAddress->setToolTip(QStringLiteral("複数指定する場合は空白（スペース）で区切ってください"));
  EBoxOmitAddress->setMinimumWidth(200);
  ButtonApplyPostNoSetting = TocButton(PanelOptionPostNo, "ButtonApplyPostNoSetting", QStringLiteral("適用"),
                                       QStringLiteral("表示オプションを適用します"), 60);
  CBoxOmitDuplicates = TocCheck(PanelOptionPostNo, "CBoxOmitDuplicates", QStringLiteral("顧客の重複を除く"));
  postal->addWidget(SBoxPostNoMinCount);
  postal->addWidget(new QLabel(QStringLiteral("人以下は「その他」"), PanelOptionPostNo));
  postal->addSpacing(12);
  postal->addWidget(new QLabel(QStringLiteral("次の文字を省略"), PanelOptionPostNo));
  postal->addWidget(EBoxOmitAddress);
  postal->addWidget(ButtonApplyPostNoSetting);
  postal->addWidget(CBoxOmitDuplicates);
  postal->addStretch();
  clientLayout->insertWidget(2, PanelOptionPostNo);

  // The item list beside the sheets.
  const int pageIndex = clientLayout->indexOf(PageMain);
  clientLayout->removeWidget(PageMain);
  auto* middle = new QWidget(ClientArea);
  auto* middleLayout = new QHBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 0, 0);
  middleLayout->setSpacing(0);
  PageMain->setParent(middle);
  middleLayout->addWidget(PageMain, 1);
  PanelListItems = new QWidget(middle);
  PanelListItems->setObjectName(QStringLiteral("PanelListItems"));
  auto* items = new QVBoxLayout(PanelListItems);
  items->setContentsMargins(4, 4, 4, 4);
  auto* itemsLabel = new QLabel(QStringLiteral("項目を選択してください"), PanelListItems);
  itemsLabel->setObjectName(QStringLiteral("Label10"));
  CLBoxListItems = new QListWidget(PanelListItems);
  CLBoxListItems->setObjectName(QStringLiteral("CLBoxListItems"));
  ButtonCloseFields1 = TocButton(PanelListItems, "ButtonCloseFields1", QStringLiteral("適用"),
                                 QStringLiteral("ツールを閉じます"), 72);
  ButtonSelectAllItems = TocButton(PanelListItems, "ButtonSelectAllItems", QStringLiteral("全て選択"),
                                   QStringLiteral("全ての項目を選択します"), 72);
  items->addWidget(itemsLabel);
  items->addWidget(CLBoxListItems, 1);
  auto* itemButtons = new QHBoxLayout;
  itemButtons->addWidget(ButtonSelectAllItems);
  itemButtons->addWidget(ButtonCloseFields1);
  items->addLayout(itemButtons);
  middleLayout->addWidget(PanelListItems);
  clientLayout->insertWidget(pageIndex, middle, 1);

  // SheetTotal: the table, and the pie on the right.
  auto* totalLayout = new QVBoxLayout(TotalArea);
  totalLayout->setContentsMargins(2, 2, 2, 2);
  Splitter1 = new QSplitter(Qt::Horizontal, TotalArea);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  GridTotal = new TStringGrid(Splitter1);
  GridTotal->setObjectName(QStringLiteral("GridTotal"));
  GridTotal->SetDefaultRowHeight(18);
  // With default drawing off, the OnDrawCell handler must paint each cell completely, background
  // included.
  GridTotal->SetDefaultDrawing(false);
  GridTotal->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  GridTotal->setMinimumWidth(350);
  Panel4 = new QWidget(Splitter1);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  auto* chartColumn = new QVBoxLayout(Panel4);
  chartColumn->setContentsMargins(4, 0, 0, 0);
  auto* chartBar = new QHBoxLayout;
  Pie = std::make_unique<TAnalyzePie>(Panel4, this, QStringLiteral("ChartTotal"));
  // The pie object builds these controls; the page's fields are shortcuts to the same widgets, so
  // they are usable only while Pie lives.
  ButtonGraphDisplay = Pie->ButtonGraphDisplay;
  ButtonGraphShow = Pie->ButtonGraphShow;
  CBoxShowUnknown = TocCheck(Panel4, "CBoxShowUnknown", QStringLiteral("未入力を表示"));
  CBoxShowElseInGraph = TocCheck(Panel4, "CBoxShowElseInGraph", QStringLiteral("その他を表示"));
  chartBar->addWidget(ButtonGraphDisplay);
  chartBar->addWidget(ButtonGraphShow);
  chartBar->addWidget(CBoxShowUnknown);
  chartBar->addWidget(CBoxShowElseInGraph);
  chartBar->addStretch();
  chartColumn->addLayout(chartBar);
  ChartStack = Pie->Stack;
  ChartTotal = Pie->Chart;
  Series1 = Pie->Series;
  ChartTotal3D = Pie->Chart3D;
  PopupGraph = Pie->Popup;
  popMark = Pie->popMark;
  popLegend = Pie->popLegend;
  pop3D = Pie->pop3D;
  chartColumn->addWidget(ChartStack, 1);
  Splitter1->addWidget(GridTotal);
  Splitter1->addWidget(Panel4);
  // Spare width goes to the chart side, while the table keeps its minimum of 350 pixels.
  Splitter1->setStretchFactor(1, 1);
  totalLayout->addWidget(Splitter1, 1);
  Button1 = new TXvButton(PanelTerm);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->hide();
  // Shows the text of the last totals query, line by line; the button stays hidden in normal use.
  Button1->OnClick = [this](QObject*) { ShowMessage(FTotalSQL.join(QStringLiteral("\r\n"))); };

  // SheetTransition: the 100 % switch and the month table.
  auto* transitionLayout = new QVBoxLayout(TransitionArea);
  transitionLayout->setContentsMargins(2, 2, 2, 2);
  CBoxMax100Per = TocCheck(TransitionArea, "CBoxMax100Per", QStringLiteral("常に100%を最大に表示"));
  GridTransition = new TStringGrid(TransitionArea);
  GridTransition->setObjectName(QStringLiteral("GridTransition"));
  GridTransition->SetDefaultRowHeight(18);
  GridTransition->SetDefaultDrawing(false);
  GridTransition->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  transitionLayout->addWidget(CBoxMax100Per);
  transitionLayout->addWidget(GridTransition, 1);

  // ---- events ----
  for (QComboBox* combo : {ComboSexuality, ComboCategoryTotalType, ComboRateType})
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboSexualityChange(); });
  // The clicked signal comes from the user and not from setChecked, so code that sets these boxes,
  // such as SetBreakdownType clearing CBoxNew, does not start a second load.
  connect(CBoxTech, &QCheckBox::clicked, this, [this] { LoadData(); });
  connect(CBoxNew, &QCheckBox::clicked, this, [this] { LoadData(); });
  // The two chart boxes change which rows become slices, so the pie is rebuilt from the filled
  // grid without a new query.
  connect(CBoxShowUnknown, &QCheckBox::clicked, this, [this] { BuildPie(); });
  connect(CBoxShowElseInGraph, &QCheckBox::clicked, this, [this] { BuildPie(); });
  connect(CBoxMax100Per, &QCheckBox::clicked, this, [this] { CBoxMax100PerClick(); });
  ButtonApplyPostNoSetting->OnClick = [this](QObject*) { ButtonApplyPostNoSettingClick(); };
  ButtonCloseFields1->OnClick = [this](QObject*) { ButtonCloseFields1Click(); };
  ButtonSelectAllItems->OnClick = [this](QObject*) { ButtonSelectAllItemsClick(); };
  ButtonGraphShow->OnClick = [this](QObject*) { ButtonGraphShowClick(); };
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) { PageMainChangeOwn(); });
  GridTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridTotalDrawCell(canvas, col, row, rect);
  };
  GridTransition->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                      TGridDrawState) { GridTransitionDrawCell(canvas, col, row, rect); };
  for (TStringGrid* grid : {GridTotal, GridTransition}) {
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
    // The highlight covers the whole current row, so moving the selection must repaint more than
    // the cell that was entered or left.
    grid->OnSelectCell = [grid](QObject*, int, int, bool&) { grid->InvalidateGrid(); };
  }
}

TFormTransitionOfCustomer::~TFormTransitionOfCustomer() = default;

void TFormTransitionOfCustomer::ShowWithType(TFormCustomChild* backPage, uint8_t kind) {
  // The showing loads: the kind's own reload is left out.
  FShowing = true;
  SetBreakdownType(kind);
  // The flag is dropped before the page is shown, so a later change of kind loads by itself again.
  FShowing = false;
  SetTypeSelectable(false);
  ShowPage(this, backPage);
}

void TFormTransitionOfCustomer::SetTypeSelectable(bool flag) {
  FTypeSelectable = flag;
  PanelType->setVisible(flag);
  ComboType->setEnabled(flag);
  // The old connection is removed first, so repeated calls with true do not stack up handlers and
  // load several times for one choice.
  ComboType->disconnect(this);
  if (flag) connect(ComboType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboTypeChange(); });
}

void TFormTransitionOfCustomer::InitControls() {
  {
    const QSignalBlocker block(ComboType);
    ComboType->clear();
    // Each entry carries its kind as item data. SetBreakdownType finds the entry by that data and
    // ComboTypeChange reads it back, so neither depends on the position in the list.
    for (int kind = 0; kind <= 10; ++kind) ComboType->addItem(TocKindCaption(static_cast<uint8_t>(kind)), kind);
  }
  // Index 2 selects both sexes. It is set before SetBreakdownType, whose load reads this combo
  // through the option methods.
  ComboSexuality->setCurrentIndex(2);
  SetBreakdownType(0);
  TFormCustomTransition::InitControls();
  PanelStaff->setVisible(true);
  FormUtility()->AttachSelectRow(GridTotal);
  FormUtility()->AttachSelectRow(GridTransition);
  SetListItemsOpen(false);
  ComboCategoryTotalType->setCurrentIndex(0);
  ComboRateType->setCurrentIndex(0);
  SetTypeSelectable(false);
}

// Switches the page to another attribute: the options that make sense for it, the saved item
// selection, then the data. Kind 6 adds the postal options and has no month table; kinds 4 and 5
// can count lines instead of customers. The load comes last because it reads what the earlier
// steps set.
void TFormTransitionOfCustomer::SetBreakdownType(uint8_t kind) {
  FBreakdownKind = kind;
  {
    const QSignalBlocker block(ComboType);
    ComboType->setCurrentIndex(ComboType->findData(kind));
  }
  PanelOptionPostNo->setVisible(kind == 6);
  PanelOptionCategory->setVisible(kind == 4 || kind == 5);
  CBoxShowElseInGraph->setVisible(kind == 6);
  // This box keeps its check mark while hidden; TotalOptions therefore tests whether it is hidden
  // as well as whether it is checked.
  CBoxTech->setVisible(kind != 4 && kind != 5);
  const bool newVisible = kind != 2 && kind != 8;
  CBoxNew->setVisible(newVisible);
  // The option methods read this box by its check mark alone, so a hidden box left checked would
  // go on filtering for new customers.
  if (!newVisible) CBoxNew->setChecked(false);
  if (kind == 6) {
    {
      const QSignalBlocker block(PageMain);
      // The totals sheet is brought to the front before the other tab is hidden, so the hidden
      // sheet is not the current one. The blocker keeps this switch from running the page-change
      // handlers.
      PageMain->setCurrentWidget(SheetTotal);
    }
    PageMain->setTabVisible(PageMain->indexOf(SheetTransition), false);
    // Reads the saved settings into the data module first; the two controls below then show what
    // the module holds.
    LoadPostNoSettings();
    SBoxPostNoMinCount->setValue(GetDModuleTransition()->PostNoMinCount);
    EBoxOmitAddress->setText(GetDModuleTransition()->OmitWords.join(u' '));
  } else {
    PageMain->setTabVisible(PageMain->indexOf(SheetTransition), true);
  }
  // The item selection is stored per kind and must be replaced before loading. Otherwise the IDs
  // chosen for the previous attribute would filter this one's rows.
  LoadSelectedIDs();
  if (!FShowing) LoadData();
}

void TFormTransitionOfCustomer::UpdateTitle() {
  TFormCustomTransition::UpdateTitle();
  // The base's title is taken before SetTitle replaces it. This relies on the base call above
  // building the title afresh; if it did not, the prefix would be added again at each update. Kind
  // 9 gives the caption "男女別集計と推移".
  const QString base = Title();
  const QString caption = TocKindCaption(FBreakdownKind);
  SetCaption(caption + QStringLiteral("別") + QStringLiteral("集計と推移"));
  SetTitle(u' ' + caption + QStringLiteral("別") + base);
}

QString TFormTransitionOfCustomer::CountsNote() const {
  // Kinds 4 and 5 note claims as included on both sheets, kind 10 on the totals sheet alone, and
  // the remaining kinds as excluded.
  const bool lines = FBreakdownKind == 4 || FBreakdownKind == 5;
  const bool claims = lines || (FBreakdownKind == 10 && TotalSheetInFront());
  return claims ? QStringLiteral("クレーム含む") : QStringLiteral("クレーム除く");
}

int TFormTransitionOfCustomer::TotalOptions() const {
  // Index 0 is male and 1 female; any other index, also -1 for no choice, sets both flags.
  int options = ComboSexuality->currentIndex() == 0 ? toMale : ComboSexuality->currentIndex() == 1 ? toFemale
                                                                                                  : toMale | toFemale;
  if (FBreakdownKind == 4 || FBreakdownKind == 5)
    options |= ComboCategoryTotalType->currentIndex() > 0 ? toCountLines : toCountCustomers;
  if (CBoxOmitDuplicates->isChecked()) options |= toDistinctCustomers;
  // isHidden looks at the box's own state, so the choice still counts while the page itself is not
  // on screen, where isVisible would be false. For kinds 4 and 5 the box is hidden and the total
  // sales are used.
  options |= !CBoxTech->isHidden() && CBoxTech->isChecked() ? toTechCustomersOnly : toTotalSales;
  if (CBoxNew->isChecked()) options |= toNewCustomersOnly;
  return options;
}

// Passes on sex and new customers alone. The technique, line-count and duplicate choices do not
// reach the month table.
int TFormTransitionOfCustomer::TransitionOptions() const {
  int options = ComboSexuality->currentIndex() == 0 ? toMale : ComboSexuality->currentIndex() == 1 ? toFemale
                                                                                                  : toMale | toFemale;
  if (CBoxNew->isChecked()) options |= toNewCustomersOnly;
  return options;
}

// ---- totals ------------------------------------------------------------------------------------

void TFormTransitionOfCustomer::LoadTotalData() {
  // Empties the cells and the object slots over the old size first, so no slot keeps a key from
  // the previous load once FTotalLine is replaced below.
  TStringGrid* g = GridTotal;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  g->SetColCount(5);
  g->SetFixedCols(1);
  const bool lines = (FBreakdownKind == 4 || FBreakdownKind == 5) && ComboCategoryTotalType->currentIndex() > 0;
  const QStringList headers{QString(), lines ? QStringLiteral("件数") : QStringLiteral("客数"), QStringLiteral("売上"),
                            QStringLiteral("単価"), QStringLiteral("比率")};
  for (int c = 0; c < 5; ++c) g->SetCells(c, 0, headers[c]);
  const int widths[] = {156, 28, 52, 52, 36};
  for (int c = 0; c < 5; ++c) g->SetColWidths(c, GridValueWidth(g, c == 0 ? QString() : QStringLiteral("000,000,000"), widths[c]));
  g->SetColWidths(0, widths[0]);

  FTotalLine.reset();
  // The conditions of this load are kept, with 0 for no staff member or visit type. VisitListSQL
  // uses them later, so the visit list follows the table shown even if an option has changed
  // since.
  FTotalFilter = {FBreakdownKind, StartShopID,    EndShopID, TotalOptions(), Staff ? Staff->ID() : 0,
                  TotalStartDate, TotalEndDate,   VisitType ? VisitType->ID() : 0};
  FTotalLine = GetDModuleTransition()->GetTotalLine(FBreakdownKind, StartShopID, EndShopID, FTotalFilter.Options,
                                                    FTotalFilter.StaffID, TotalStartDate, TotalEndDate, VisitType);
  // The data module hands back its query text in the line's caption. It is split into lines here
  // because CustomerListSQL swaps single lines; with no result the list is empty and that method
  // refuses to work.
  FTotalSQL = FTotalLine ? FTotalLine->Caption.split(QStringLiteral("\r\n")) : QStringList();

  uint8_t periodTaxType = 0;
  double periodTaxRate = 0;
  LookUpPeriodTax(StartShopID, EndShopID, TotalStartDate, TotalEndDate, 0, periodTaxType, periodTaxRate);
  // Converts sales from the way the period's slips were entered, by tax type and rate, to the tax
  // display chosen on the page. Rows and grand total use the same conversion, so their shares
  // compare like with like.
  const auto shown = [&](double sales) {
    return PriceForTaxMode(periodTaxType, TaxType, Currency(sales), periodTaxRate).ToDouble();
  };
  int row = 1;
  if (FTotalLine) {
    // The spare element carries the figures of the 合計 row, while Total() below supplies the
    // "（未入力）" row; the two must not be swapped.
    const TValueTableElement* grand = FTotalLine->SpareElement();
    const double grandSales = shown(grand->Value2);
    const auto fill = [&](int r, const QString& caption, const TNumberedObject* key, const TValueTableElement* e) {
      if (g->RowCount() <= r) g->SetRowCount(r + 1);
      g->SetCells(0, r, caption);
      // Column 0 keeps the row's key, which is null for the "（未入力）" and 合計 rows. RowKey, BuildPie
      // and the list queries rely on this.
      g->SetObjects(0, r, const_cast<TNumberedObject*>(key));
      if (!e) return;
      const double n = e->Value;
      const double s = shown(e->Value2);
      g->SetCells(1, r, TocCount(n));
      g->SetCells(2, r, TocCount(s));
      // The average comes from the converted sales: 18,000 over 4 customers gives 4,500. A count
      // of zero shows "-" instead of dividing.
      g->SetCells(3, r, n > 0 ? TocCount(s / n) : QStringLiteral("-"));
      // Shares are taken of the grand total and not of the rows shown, so they need not add up to
      // 100% when some items are deselected.
      g->SetCells(4, r, ComboRateType->currentIndex() == 1 ? TocShare(s, grandSales) : TocShare(n, grand->Value));
      // The rounded count is kept as a number beside its formatted text, so BuildPie need not
      // parse "1,234".
      g->SetObjects(1, r, TocObject(static_cast<std::intptr_t>(std::llround(n))));
    };
    for (const TValueTableElement* e : *FTotalLine->Elements()) {
      const TNumberedObject* key = e->Key;
      if (!key) continue;
      if (!IsItemSelected(key->ID())) continue;
      // A disabled item still appears here as long as it has a count above zero. The month table
      // is stricter and drops disabled items altogether.
      if (!key->GetEnabled() && e->Value <= 0) continue;
      fill(row++, key->GetCaption(), key, e);
    }
    fill(row++, QStringLiteral("（未入力）"), nullptr, FTotalLine->Total());
    if (g->RowCount() <= row) g->SetRowCount(row + 1);
    g->SetCells(0, row, QStringLiteral("合計"));
    g->SetCells(1, row, TocCount(grand->Value));
    g->SetCells(2, row, TocCount(grandSales));
    g->SetCells(3, row, grand->Value > 0 ? TocCount(grandSales / grand->Value) : QStringLiteral("-"));
  } else {
    g->SetCells(0, row++, QStringLiteral("（未入力）"));
    g->SetCells(0, row, QStringLiteral("合計"));
  }
  // row is now the 合計 row's index, so this also cuts off rows left from a longer load. With 5
  // items they fill rows 1 to 5, "（未入力）" is 6, 合計 is 7 and the count becomes 8. The least is 3:
  // header, "（未入力）" and 合計.
  g->SetRowCount(std::max(3, row + 1));
  g->SetFixedRows(1);
  // The pie is made from the grid's cells and slots, so it has to follow the filling and the final
  // row count.
  BuildPie();
  FillListItems();
  SetListItemsOpen(false);
}

void TFormTransitionOfCustomer::BuildPie() {
  Pie->Clear();
  TStringGrid* g = GridTotal;
  int totalRow = -1;
  // The total row is recognised by its caption together with an empty key slot, so an item that
  // happens to be called 合計 is not mistaken for it. If none is found, totalRow stays -1 and no
  // slice is made.
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->Cells(0, r) == QStringLiteral("合計") && !g->Objects(0, r)) totalRow = r;
  std::vector<TColor> colors(static_cast<size_t>(g->RowCount()), clNone);
  for (int r = 1; r < totalRow; ++r) {
    const auto* key = static_cast<const TNumberedObject*>(g->Objects(0, r));
    if (!key && !CBoxShowUnknown->isChecked()) continue;
    // For kind 6, ID 0 is the group of the rest, which enters the chart only when its box is
    // checked.
    if (FBreakdownKind == 6 && key && key->ID() == 0 && !CBoxShowElseInGraph->isChecked()) continue;
    // The colour depends on the row, not on the number of slices, so hiding a row does not
    // recolour the others. It is recorded before the count is tested: a row with zero customers
    // has its colour square but no slice.
    const TColor color = SeriesColors().GetSeriesColor(r - 1);
    colors[static_cast<size_t>(r)] = color;
    const double count = static_cast<double>(TocInt(g->Objects(1, r)));
    if (count <= 0) continue;
    Pie->AddSlice(count, g->Cells(0, r), color);
  }
  // Indexed by grid row, with clNone for the header and for rows left out; GridTotalDrawCell uses
  // it to paint the squares beside the labels.
  FPieColors = colors;
  Pie->Changed();
  g->InvalidateGrid();
}

void TFormTransitionOfCustomer::FillListItems() {
  // Offers the items deselected at present too, since it reads the loaded elements and not the
  // grid; otherwise a hidden item could never be ticked again. Refilling also discards ticks that
  // were not applied.
  CLBoxListItems->clear();
  if (!FTotalLine) return;
  for (const TValueTableElement* e : *FTotalLine->Elements()) {
    if (!e->Key) continue;
    auto* item = new QListWidgetItem(e->Key->GetCaption(), CLBoxListItems);
    item->setData(Qt::UserRole, e->Key->ID());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(IsItemSelected(e->Key->ID()) ? Qt::Checked : Qt::Unchecked);
  }
}

// ---- transition --------------------------------------------------------------------------------

void TFormTransitionOfCustomer::LoadTransitionData() {
  TDModuleTransition* dm = GetDModuleTransition();
  const int staffID = Staff ? Staff->ID() : 0;
  // The tables for the month range have to be built before GetTransitionTable below reads from
  // them.
  dm->BuildTransitionTables(FBreakdownKind, StartShopID, EndShopID, staffID, TransitionStartMonth,
                            TransitionEndMonth);
  FMonths.Clear();
  // Starts from the first of the month and steps by whole months, so a range from November to
  // January gives three entries whatever day it starts on. The list takes over each item released
  // to it.
  for (TDateTime m = StartOfTheMonth(TransitionStartMonth); m <= TransitionEndMonth; m = IncMonth(m, 1))
    FMonths.AddItem(TDateItem::NewForDate(m).release(), false);
  TStringGrid* g = GridTransition;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  FTransitionTable.reset();
  FTransitionTable = dm->GetTransitionTable(FBreakdownKind, StartShopID, EndShopID, TransitionOptions(), &FMonths,
                                            VisitType);
  const int months = FMonths.Count();
  // One label column and three columns per month: 12 months make 37. The least of 2 leaves a
  // normal column beside the fixed one when there is no month.
  g->SetColCount(std::max(2, 1 + 3 * months));
  g->SetFixedCols(1);
  g->SetColWidths(0, 100);
  for (int i = 0; i < months; ++i) {
    TDateItem* month = FMonths.GetItem(i);
    const int c = 1 + 3 * i;
    g->SetCells(c, 0, QStringLiteral("%1月").arg(month->Month));
    // The month stands in the slot of all three of its header cells, although its caption is
    // written in the first one alone.
    for (int k = 0; k < 3; ++k) g->SetObjects(c + k, 0, month);
    g->SetCells(c, 1, QStringLiteral("客数"));
    g->SetObjects(c, 1, TocObject(1));
    g->SetCells(c + 1, 1, QStringLiteral("売上"));
    g->SetObjects(c + 1, 1, TocObject(2));
    g->SetCells(c + 2, 1, QStringLiteral("割合"));
    g->SetObjects(c + 2, 1, TocObject(3));
    g->SetColWidths(c, GridValueWidth(g, QStringLiteral("00,000"), 36));
    g->SetColWidths(c + 1, GridValueWidth(g, QStringLiteral("00,000,000"), 60));
    g->SetColWidths(c + 2, GridValueWidth(g, QStringLiteral("100.0%"), 48));
  }
  if (months > 0) g->SetCells(0, 0, QStringLiteral("%1年").arg(FMonths.GetItem(0)->Year));

  // The rows: the shown values, then "（未入力）"; the last row holds the bars.
  FRowColors.Clear();
  std::vector<const TNumberedObject*> rows;
  if (FTransitionTable && FTransitionTable->Columns)
    for (const TNumberedObject* key : *FTransitionTable->Columns)
      if (key->GetEnabled() && IsItemSelected(key->ID())) rows.push_back(key);
  rows.push_back(nullptr);
  // The bars take the last row, below two header rows and the value rows. Five items plus "（未入力）"
  // put it at row 8 of a grid with 9 rows; it never lies above row 4.
  const int barRow = std::max(4, TocHeaderRows + static_cast<int>(rows.size()));
  g->SetRowCount(barRow + 1);
  g->SetFixedRows(TocHeaderRows);
  // Fillers for the header rows, so that an index into FRowColors is the grid row itself.
  for (int r = 0; r < TocHeaderRows; ++r) FRowColors.AddColor(clNone);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = TocHeaderRows + static_cast<int>(i);
    g->SetCells(0, r, rows[i] ? rows[i]->GetCaption() : QStringLiteral("（未入力）"));
    g->SetObjects(0, r, const_cast<TNumberedObject*>(rows[i]));
    FRowColors.AddColor(SeriesColors().GetSeriesColor(r - TocHeaderRows));
  }
  for (int i = 0; i < months; ++i) {
    TDateItem* month = FMonths.GetItem(i);
    uint8_t taxType = 0;
    double taxRate = 0;
    // Looked up for each month separately, because the way slips were entered and the rate can
    // differ between months, while the display is the same for the whole table.
    LookUpPeriodTax(StartShopID, EndShopID, month->Date, EndOfTheMonth(month->Date), 0, taxType, taxRate);
    const int c = 1 + 3 * i;
    for (int r = TocHeaderRows; r < barRow; ++r) {
      // A row past the values (the grid's least height) repeats "（未入力）".
      const size_t index = std::min(static_cast<size_t>(r - TocHeaderRows), rows.size() - 1);
      const TNumberedObject* key = rows[index];
      const TValueTableElement* cell = FTransitionTable ? FTransitionTable->GetCell(month, key) : nullptr;
      const double n = cell ? cell->Value : 0;
      const double s = cell ? PriceForTaxMode(taxType, TaxType, Currency(cell->Value2), taxRate).ToDouble() : 0;
      g->SetCells(c, r, cell ? TocCount(n) : QStringLiteral("0"));
      // The rounded count goes into the slot, and the shares and bars below are calculated from it
      // rather than from the formatted text.
      g->SetObjects(c, r, TocObject(static_cast<std::intptr_t>(std::llround(n))));
      g->SetCells(c + 1, r, cell ? TocCount(s) : QStringLiteral("0"));
    }
  }
  g->SetDefaultRowHeight(18);
  // The bar row takes the height the other rows leave free, but at least 200. With a viewport of
  // 500 and 9 rows that is 500 - 162 = 338; with 300 it would be 138, so 200 is used and the grid
  // scrolls. The default height is set first, so that this value stands.
  g->SetRowHeights(barRow, std::max(g->viewport()->height() - 18 * g->RowCount(), 200));

  // Shares and bars.
  FBars.clear();
  int largest = 0;
  for (int i = 0; i < months; ++i) {
    const int c = 1 + 3 * i;
    auto bar = std::make_unique<TGraphData>();
    int total = 0;
    // A month's total adds the rows with a key, and the rows without one only if unknown values
    // are to be shown.
    for (int r = TocHeaderRows; r < barRow; ++r)
      if (g->Objects(0, r) || CBoxShowUnknown->isChecked()) total += static_cast<int>(TocInt(g->Objects(c, r)));
    largest = std::max(largest, total);
    if (total > 0)
      for (int r = TocHeaderRows; r < barRow; ++r) {
        const bool counted = g->Objects(0, r) || CBoxShowUnknown->isChecked();
        const int n = static_cast<int>(TocInt(g->Objects(c, r)));
        // Here the share is of the month's counted rows, unlike the totals table: 30 of 120 gives
        // 25.0%. A month with a total of 0 skips this and leaves its share cells blank.
        g->SetCells(c + 2, r, counted ? TocShare(n, total) : QStringLiteral("-"));
        if (counted) bar->AddParam(FRowColors.GetColor(r), n);
      }
    bar->Total = total;
    // The slot in the month's middle column borrows the pointer and FBars owns the bar. Moving the
    // unique_ptr into the vector leaves the bar at the same address, so the slot stays valid until
    // the next load.
    g->SetObjects(c + 1, barRow, bar.get());
    FBars.push_back(std::move(bar));
  }
  for (auto& bar : FBars) {
    // Needs a second pass, as the largest month is known only after every month has been added up.
    // All bars share this scale unless FullHeight is set.
    bar->MaxTotal = largest;
    bar->FullHeight = CBoxMax100Per->isChecked();
  }
  g->InvalidateGrid();
}

void TFormTransitionOfCustomer::CBoxMax100PerClick() {
  // The bars keep their figures, so switching the scale needs a repaint but no new load.
  for (auto& bar : FBars) bar->FullHeight = CBoxMax100Per->isChecked();
  GridTransition->InvalidateGrid();
}

// ---- item selection and the postal settings ----------------------------------------------------

bool TFormTransitionOfCustomer::IsItemSelected(int id) const {
  // An empty selection means that every item is shown, which is also the state before anything has
  // been saved for a kind.
  return FSelectedIDs.isEmpty() || FSelectedIDs.contains(QString::number(id));
}

void TFormTransitionOfCustomer::LoadSelectedIDs() {
  // Saved as a comma-separated list of IDs under the kind's number. Without an Environment the
  // list is empty and nothing is filtered.
  const QString text = Environment ? Environment->ReadString(QStringLiteral("TransitionOfCustomer_ListItems"),
                                                              QString::number(FBreakdownKind), QString())
                                   : QString();
  FSelectedIDs = text.split(u',', Qt::SkipEmptyParts);
  // The comparison is by text, so the spaces of a list like "1, 2" have to go or " 2" would match
  // no ID.
  for (QString& id : FSelectedIDs) id = id.trimmed();
}

void TFormTransitionOfCustomer::LoadPostNoSettings() {
  TDModuleTransition* dm = GetDModuleTransition();
  // Without an Environment the module and the duplicate box keep their present values.
  if (!Environment) return;
  std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  dm->PostNoMinCount = ini->ReadInteger(QStringLiteral("PostNoTotal"), QStringLiteral("PostNoMinCount"), 1);
  dm->OmitWords = ini->ReadString(QStringLiteral("PostNoTotal"), QStringLiteral("OmitAddress"), QString())
                      .split(u' ', Qt::SkipEmptyParts);
  CBoxOmitDuplicates->setChecked(ini->ReadBool(QStringLiteral("PostNoTotal"), QStringLiteral("OmitDuplicates"), false));
}

void TFormTransitionOfCustomer::ButtonApplyPostNoSettingClick() {
  TDModuleTransition* dm = GetDModuleTransition();
  QString text = EBoxOmitAddress->text();
  text.replace(u'　', u' ');
  while (text.contains(QStringLiteral("  "))) text.replace(QStringLiteral("  "), QStringLiteral(" "));
  dm->OmitWords = text.split(u' ', Qt::SkipEmptyParts);
  dm->PostNoMinCount = SBoxPostNoMinCount->value();
  if (Environment) {
    std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
    ini->WriteInteger(QStringLiteral("PostNoTotal"), QStringLiteral("PostNoMinCount"), dm->PostNoMinCount);
    ini->WriteString(QStringLiteral("PostNoTotal"), QStringLiteral("OmitAddress"), dm->OmitWords.join(u' '));
    ini->WriteBool(QStringLiteral("PostNoTotal"), QStringLiteral("OmitDuplicates"), CBoxOmitDuplicates->isChecked());
  }
  // The new values are in the data module by now; the load has to follow them to show their
  // effect.
  LoadData();
}

void TFormTransitionOfCustomer::ButtonSelectFieldsClick() {
  if (!PanelListItems->isHidden()) {
    SetListItemsOpen(false);
    return;
  }
  // The list is rebuilt at each opening, so ticks changed earlier but not applied are lost and the
  // list shows the selection in force.
  FillListItems();
  SetListItemsOpen(true);
}

void TFormTransitionOfCustomer::SetListItemsOpen(bool open) {
  PanelListItems->setFixedWidth(open ? 160 : 0);
  PanelListItems->setVisible(open);
}

void TFormTransitionOfCustomer::ButtonSelectAllItemsClick() {
  // Sets the ticks alone; the table follows when ButtonCloseFields1 applies them.
  for (int i = 0; i < CLBoxListItems->count(); ++i) CLBoxListItems->item(i)->setCheckState(Qt::Checked);
}

void TFormTransitionOfCustomer::ButtonCloseFields1Click() {
  // The selection is rebuilt from the ticks and saved for the current kind alone. Ticking
  // everything stores each ID, while ticking nothing stores an empty list, which IsItemSelected
  // reads as no filter, so the full table comes back.
  FSelectedIDs.clear();
  for (int i = 0; i < CLBoxListItems->count(); ++i)
    if (CLBoxListItems->item(i)->checkState() == Qt::Checked)
      FSelectedIDs << QString::number(CLBoxListItems->item(i)->data(Qt::UserRole).toInt());
  if (Environment)
    Environment->WriteString(QStringLiteral("TransitionOfCustomer_ListItems"), QString::number(FBreakdownKind),
                             FSelectedIDs.join(u','));
  SetListItemsOpen(false);
  LoadData();
}

// ---- the lists ---------------------------------------------------------------------------------

int TFormTransitionOfCustomer::SelectedTotalRow() const {
  // Returns -1 unless totals are loaded and the current row is a captioned row below the header,
  // so callers need only test for a positive row.
  if (!FTotalLine) return -1;
  const int row = GridTotal->Row();
  if (row < 1 || row >= GridTotal->RowCount() || GridTotal->Cells(0, row).isEmpty()) return -1;
  return row;
}

const TNumberedObject* TFormTransitionOfCustomer::RowKey(int row) const {
  // Null stands for both the "（未入力）" and the 合計 row; callers tell them apart by the caption in
  // column 0.
  return static_cast<const TNumberedObject*>(GridTotal->Objects(0, row));
}

QStringList TFormTransitionOfCustomer::CustomerListSQL(int row, QVariantMap& params) const {
  if (row < 1 || FTotalSQL.size() != 4) return {};
  const TNumberedObject* key = RowKey(row);
  const bool total = !key && GridTotal->Cells(0, row) == QStringLiteral("合計");
  QString condition;
  // The 合計 row adds no condition. For other rows the IDs come from all loaded elements, including
  // those deselected in the table, so the condition does not change with the item selection.
  if (!total) {
    QList<int> known;
    QStringList postalCodes;
    for (const TValueTableElement* e : *FTotalLine->Elements())
      if (e->Key) {
        known << e->Key->ID();
        if (const auto* postal = dynamic_cast<const TPostNoKey*>(e->Key); postal && postal->ID() > 0)
          postalCodes << postal->PostNo;
      }
    condition = TDModuleTransition::AttributeCondition(FBreakdownKind, key, known, postalCodes, params);
  }
  QStringList sql = FTotalSQL;
  switch (FBreakdownKind) {
    case 0:
    case 1:
    case 3:
    case 9:
    case 8:
    case 6:
      // For these kinds the totals query is reused as it stands: its first line becomes the
      // customer fields and its last line the row's condition.
      sql[0] = QStringLiteral("SELECT C.*");
      sql[3] = condition;
      break;
    default:
      // The other kinds wrap the query as a subquery of customer keys, so a customer with several
      // matching records is listed once. The added line shifts the old first line to index 1, the
      // old last line is still last when the condition replaces it, and ")" then closes the
      // subquery.
      sql.prepend(QStringLiteral("SELECT CUST.* FROM \"Customer.db\" CUST WHERE CUST.CustomerKey IN ("));
      sql[1] = QStringLiteral("SELECT R.CustomerKey");
      sql.last() = condition;
      sql << QStringLiteral(")");
      break;
  }
  return sql;
}

QString TFormTransitionOfCustomer::VisitListSQL(int row) const {
  if (row < 1 || !FTotalLine) return {};
  const TNumberedObject* key = RowKey(row);
  const bool total = !key && GridTotal->Cells(0, row) == QStringLiteral("合計");
  QString condition;
  if (!total) {
    QList<int> known;
    for (const TValueTableElement* e : *FTotalLine->Elements())
      if (e->Key) known << e->Key->ID();
    // The condition may want to hand back parameters, but this method returns text alone, so they
    // are dropped. ButtonSlipListClick calls it for kinds 0 to 3 and 9, none of them the postal
    // kind, hence the empty list of codes.
    QVariantMap unused;
    condition = TDModuleTransition::AttributeCondition(FBreakdownKind, key, known, {}, unused);
  }
  return TDModuleTransition::VisitListSQL(FTotalFilter, condition);
}

void TFormTransitionOfCustomer::ButtonCustomerListClick() {
  const int row = SelectedTotalRow();
  QVariantMap params;
  const QStringList sql = row > 0 ? CustomerListSQL(row, params) : QStringList();
  // Both an unsuitable row and a query that could not be built arrive here as an empty list and
  // get the same message.
  if (sql.isEmpty()) {
    ShowMessage(QStringLiteral("この機能は使用できません"));
    return;
  }
  TAnalyzeWaitCursor cursor;
  auto result = TCustomerSearchResult::New();
  result->SetCaption(GridTotal->Cells(0, row));
  result->Memo = Title().trimmed() + u' ' + GridTotal->Cells(0, row);
  result->Option()->HasOwnSQL = true;
  // The query is stored with the result as well as run below, and HasOwnSQL marks the result as
  // having its own.
  for (const QString& line : sql) result->Option()->SQL.Add(line);
  result->SetKeepList(true);
  GetDModuleCustomer()->SearchCustomers(sql, result->Customers(), params);
  result->Loaded = true;
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  // The customers are filled in and Loaded is set before the page gets the result; release hands
  // it over, so it must not be used here afterwards.
  page->AddResult(result.release());
  ShowPage(page, this);
}

void TFormTransitionOfCustomer::ButtonSlipListClick() {
  const int row = SelectedTotalRow();
  // The visit list is offered for kinds 0 to 3 and 9; for the others the SQL stays empty and the
  // message appears.
  const bool listed = FBreakdownKind <= 3 || FBreakdownKind == 9;
  const QString sql = row > 0 && listed ? VisitListSQL(row) : QString();
  if (sql.isEmpty()) {
    ShowMessage(QStringLiteral("この機能は使用できません"));
    return;
  }
  const TNumberedObject* key = RowKey(row);
  // A row with a key and the 合計 row give their caption to the title; the "（未入力）" row appears as
  // "(?)".
  FSlipListTitle = Title() + u' ' + (key || GridTotal->Cells(0, row) == QStringLiteral("合計")
                                         ? GridTotal->Cells(0, row)
                                         : QStringLiteral("(?)"));
  TFormSlipList2* list = GetFormSlipList2();
  list->SetTitle(FSlipListTitle);
  list->ShowWithSQL(sql, this);
}

// ---- the pie's buttons -------------------------------------------------------------------------

void TFormTransitionOfCustomer::ButtonGraphShowClick() { Pie->ToggleChartOnly(Splitter1, GridTotal, 350); }

void TFormTransitionOfCustomer::ButtonGraphDisplayClick() { PopupUnder(PopupGraph, ButtonGraphDisplay); }

void TFormTransitionOfCustomer::PopupGraphPopup() { Pie->MenuShowing(); }

void TFormTransitionOfCustomer::popMarkClick(QAction* item) { Pie->MenuChosen(item); }

// The customer list is built from the selected row of GridTotal, so its button is enabled only
// while that sheet is in front.
void TFormTransitionOfCustomer::PageMainChangeOwn() { ButtonCustomerList->setEnabled(TotalSheetInFront()); }

void TFormTransitionOfCustomer::ComboTypeChange() {
  const int index = ComboType->currentIndex();
  if (index >= 0) SetBreakdownType(static_cast<uint8_t>(ComboType->itemData(index).toInt()));
}

void TFormTransitionOfCustomer::ComboSexualityChange() { LoadData(); }

// ---- drawing -----------------------------------------------------------------------------------

void TFormTransitionOfCustomer::GridTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TStringGrid* g = GridTotal;
  const QString text = g->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridHeaderLight, 1);
    return;
  }
  const bool selected = row == g->Row();
  if (col == 0) {
    // A row past the recorded colours counts as having none, which covers a repaint before
    // BuildPie has run for the present rows.
    const TColor color = row < static_cast<int>(FPieColors.size()) ? FPieColors[static_cast<size_t>(row)] : clNone;
    TocLabel(canvas, rect, text, selected ? clGridCurrentRow : clGridRowLabel, color != clNone ? &color : nullptr);
    return;
  }
  PaintAnalyzeCell(canvas, rect, text, selected ? clGridCurrentRow : clWhite, 2);
}

void TFormTransitionOfCustomer::GridTransitionDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TStringGrid* g = GridTransition;
  const QString text = g->Cells(col, row);
  const int barRow = g->RowCount() - 1;
  if (row == 0) {
    // A header cell without text starts 2 pixels further left and covers the line before it, so a
    // month's three header cells look like one.
    PaintAnalyzeCell(canvas, text.isEmpty() && col > 0 ? rect.adjusted(-2, 0, 0, 0) : rect, text, clGridHeaderLight, 1);
    return;
  }
  if (row == 1) {
    PaintAnalyzeCell(canvas, rect, text, col % 2 != 0 ? clGridFixed : clGridPaleYellow, 1);
    return;
  }
  if (row == barRow) {
    canvas.fillRect(rect, Qt::white);
    // Picks columns 2, 5, 8 and so on, the middle one of each month, where LoadTransitionData put
    // the bar. The other columns' slots in this row hold no bar.
    if (col > 0 && (col - 1) % 3 == 1)
      if (auto* bar = static_cast<TGraphData*>(g->Objects(col, row))) bar->DrawBar(canvas, rect.adjusted(2, 2, -2, -2));
    return;
  }
  const bool selected = row == g->Row();
  if (col == 0) {
    const TColor color = row < FRowColors.Count() ? FRowColors.GetColor(row) : clNone;
    TocLabel(canvas, rect, text, selected ? clGridCurrentRow : clGridRowLabel, color != clNone ? &color : nullptr);
    return;
  }
  PaintAnalyzeCell(canvas, rect, text, selected ? clGridCurrentRow : clWhite, 2);
}

// ---- print and export --------------------------------------------------------------------------

void TFormTransitionOfCustomer::ExportCSV(const QString& fileName) {
  // Exports the grid of the sheet in front; a result other than 0 is reported with the file name.
  TStringGrid* grid = TotalSheetInFront() ? GridTotal : GridTransition;
  if (ExportGridToCsv(grid, fileName) != 0)
    ShowError(QStringLiteral("ファイルを書き込めませんでした。保存先を確かめてください。\n") + fileName);
}

void TFormTransitionOfCustomer::PrintTotalCell(int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clGridHeaderLight;
    param.HorzAlign = 1;
    return;
  }
  // Same colours as on screen, but without the current-row highlight, which has no place on paper.
  param.Color = col == 0 ? clGridRowLabel : clWhite;
  param.HorzAlign = col == 0 ? 0 : 2;
}

void TFormTransitionOfCustomer::PrintTransitionCell(QPainter& canvas, int col, int row, TCellParam& param) {
  const int barRow = GridTransition->RowCount() - 1;
  if (row == 0) {
    param.Color = clGridHeaderLight;
    param.HorzAlign = 1;
  } else if (row == 1) {
    param.Color = col % 2 != 0 ? clGridFixed : clGridPaleYellow;
    param.HorzAlign = 1;
  } else if (row == barRow) {
    canvas.fillRect(param.Rect, Qt::white);
    if (col > 0 && (col - 1) % 3 == 1)
      if (auto* bar = static_cast<TGraphData*>(GridTransition->Objects(col, row)))
        bar->DrawBar(canvas, param.Rect.adjusted(2, 2, -2, -2));
    // The cell has been painted here in full, so the printer is told to leave it out.
    param.Skip = true;
  } else if (col == 0) {
    param.Color = clGridRowLabel;
    const TColor color = row < FRowColors.Count() ? FRowColors.GetColor(row) : clNone;
    if (color != clNone) {
      // The background is filled over the whole cell before the rectangle is narrowed; otherwise
      // the strip under the square would be left without the label colour. Moving the left edge by
      // 16 then keeps the text clear of the square.
      canvas.fillRect(param.Rect, ToQColor(param.Color));
      const int h = param.Rect.height();
      canvas.fillRect(QRect(param.Rect.x() + 4, param.Rect.y() + h / 4, h / 2, h - 2 * (h / 4)), ToQColor(color));
      param.Rect.setLeft(param.Rect.left() + 16);
    }
  } else {
    param.HorzAlign = 2;
  }
}

void TFormTransitionOfCustomer::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&Sender->Printer().Printer());
  printer.ResetLayout();
  printer.SetOrientation(Param->Orientation);
  printer.Title = Title();
  if (TotalSheetInFront()) {
    printer.OnDrawCell = [this](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
      PrintTotalCell(col, row, param);
    };
    printer.SetGrid(GridTotal);
    // Read after SetGrid, whose result the layout below builds on, and captured by value for the
    // page callback.
    const int gridWidth = printer.GridWidth;
    // The content is widened by two more table widths, and made at least 400 high, to leave room
    // for the pie beside the table: a content of 300 with a table of 300 becomes 900 wide.
    printer.SetContentSize(printer.ContentWidth + 2 * gridWidth, std::max(printer.ContentHeight, 400));
    printer.OnDrawPage = [this, gridWidth](TVesmarPrinter* p, QPainter& canvas) {
      const QRect area = MakeRect(gridWidth + 2 * p->MarginLeft, p->MarginTop + p->TitleHeight,
                                  static_cast<int>(0.8 * (p->ContentWidth - 2 * p->MarginLeft)),
                                  static_cast<int>(0.8 * (p->ContentHeight - 2 * p->MarginTop)));
      // If the margins and the title leave no room, the page is printed without the pie.
      if (area.width() > 0 && area.height() > 0) Pie->Draw(canvas, area);
    };
  } else {
    printer.OnDrawCell = [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
      PrintTransitionCell(canvas, col, row, param);
    };
    printer.SetGrid(GridTransition);
  }
  if (Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

TFormTransitionOfCustomer* GetFormTransitionOfCustomer() {
  // The QPointer turns null by itself when the page is destroyed, so the next call creates a new
  // page instead of returning a dangling one.
  static QPointer<TFormTransitionOfCustomer> page;
  if (!page) page = CreateChildPage<TFormTransitionOfCustomer>();
  return page;
}
