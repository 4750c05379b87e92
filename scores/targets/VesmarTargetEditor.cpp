/*
 * Edits one month's sheet of target figures next to a reference sheet and hands the result back on
 * OK. Execute copies the caller's score into FTarget, on which the grid and the copy buttons work,
 * and assigns it back at the end. Grid rows hold bare pointers to a sheet's items, so a sheet that
 * is reassigned or reloaded needs its grid refilled through ShowTarget or ShowRefer. Typed text
 * passes through TargetTextToNumber and SetItemValue into an item, then DoChange recomputes the
 * derived items through ScoreChanged. FormCreate makes the sheets, so it has to run before
 * Execute.
 */
#include "scores/targets/VesmarTargetEditor.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WidthMap.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "scores/targets/VesmarScoreSettingDlg.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The largest amount a money value holds (whole yen).
constexpr double kTargetMaxCurrency = 922337203685477.0;

// The item pointer of a row sits in the object slot of column 0, put there by FillScoreGrid. The
// header row and the blank row of an empty sheet give nullptr, so callers test the result. The
// grid does not own the item.
TVesmarGeneralItem* TargetRowItem(const TStringGrid* grid, int row) {
  return static_cast<TVesmarGeneralItem*>(grid->Objects(0, row));
}

// Shown for a text that does not parse and also for a number its item cannot hold.
QString TargetNotANumberMessage(const QString& text) {
  return QStringLiteral("「") + text + QStringLiteral("」は正しい数値ではありません") + QStringLiteral("\r\n") +
         QStringLiteral("数字だけで入力してください。");
}

// Both grids get the same row height and columns, so that a top row copied from one to the other
// lines up. With default drawing off, nothing appears in a cell unless OnDrawCell paints it.
// goEditing is left out on purpose of the options: UpdateEditing adds it for cells that may be
// edited, and goAlwaysShowEditor then applies there.
TStringGrid* MakeTargetGrid(QWidget* parent, const char* name) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetColCount(3);
  grid->SetRowCount(2);
  grid->SetFixedRows(1);
  grid->SetFixedCols(0);
  grid->SetDefaultRowHeight(18);
  grid->SetDefaultDrawing(false);
  grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goAlwaysShowEditor);
  grid->setMinimumSize(260, 200);
  return grid;
}

}  // namespace

// Both ends of a range belong to it: 20 is still "全般", 21 already "顧客種別". FillScoreRow compares
// these names to decide where a new category block starts, so IDs outside the ranges form a block
// without a name.
QString GetTargetCategoryName(int itemID) {
  if (itemID >= 11 && itemID <= 20) return QStringLiteral("全般");
  if (itemID >= 21 && itemID <= 40) return QStringLiteral("顧客種別");
  if (itemID >= 41 && itemID <= 60) return QStringLiteral("技術別");
  if (itemID >= 61 && itemID <= 70) return QStringLiteral("再来率");
  if (itemID >= 71 && itemID <= 90) return QStringLiteral("アプローチ");
  if (itemID >= 91 && itemID <= 100) return QStringLiteral("作業");
  if (itemID >= 101 && itemID <= 110) return QStringLiteral("広告など");
  if (itemID >= 111 && itemID <= 120) return QStringLiteral("経費など");
  return QString();
}

// Leaves value untouched when it returns false, so a caller may rely on it only after true.
// "１２，０００" becomes "12,000", then "12000", and gives 12000; a lone yen sign becomes an empty text
// and gives 0. Commas are removed wherever they stand, without checking the grouping.
bool TargetTextToNumber(const QString& text, double& value) {
  QString t = ToHalfWidth(text);
  // "," groups thousands; the single-byte backslash is the yen sign of Japanese fonts.
  t.remove(u',');
  t.remove(u'\\');
  t.remove(QChar(0x00A5));
  if (t.trimmed().isEmpty()) t = QStringLiteral("0");
  long double number = 0;
  if (!TryStrToFloat(t, number)) return false;
  const double d = static_cast<double>(number);
  // A long double can exceed the range of a double and turn infinite in the cast.
  if (!std::isfinite(d)) return false;
  value = d;
  return true;
}

// ---- the rules ----------------------------------------------------------------------------

void TTargetEditor::ScoreChanged(TVesmarScore* score) { ComputeScoreItems(score); }

// Both typing and ApplyIncrease store through here, so the limits of an item's type are kept in
// one place. On false the item has not been touched.
bool TTargetEditor::SetItemValue(TVesmarGeneralItem* item, double value) {
  if (!item || !std::isfinite(value)) return false;
  // The item's value type stays; the value takes the variant type of it.
  switch (item->ValueType()) {
    case svtInteger: {
      // A coarse bound ahead of Round, so that a huge double never reaches the conversion to a
      // 64-bit integer. The exact 32-bit limits follow on the rounded value: 3,000,000,000 passes
      // this line and is refused by the next check.
      if (std::fabs(value) > 4.0e9) return false;
      const int64_t whole = Round(value);
      if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) return false;
      item->SetValue(TScoreVariant(static_cast<int32_t>(whole)));
      return true;
    }
    case svtCurrency:
      if (std::fabs(value) > kTargetMaxCurrency) return false;
      item->SetValue(TScoreVariant(Currency(value)));
      return true;
    default:
      item->SetValue(TScoreVariant(value));
      return true;
  }
}

// A rate of 10 gives the factor 1.1, so 6,000,000 becomes 6,600,000. Computed items are multiplied
// as well, so the caller has to run DoChange afterwards to derive them again from the raised
// sources, as CopyFromRefer does. The result of SetItemValue is not looked at: an item that cannot
// hold its raised value keeps the one it had.
void TTargetEditor::ApplyIncrease(TVesmarScore* score, int rate) {
  if (!score) return;
  const double factor = 1 + rate / 100.0;
  for (TVesmarGeneralItem* item : *score->Items()) {
    double value = 0;
    try {
      value = item->GetAsFloat();
    } catch (const EVariantError&) {
      continue;  // a text that is no number stays as it is
    }
    SetItemValue(item, value * factor);
  }
}

// ---- the dialog ---------------------------------------------------------------------------

TTargetEditor::TTargetEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  // Builds the controls first and connects the handlers last, so that filling the controls here
  // sets off none of them. The sheets do not exist yet at this point; FormCreate makes them.
  setObjectName(QStringLiteral("TargetEditor"));
  setWindowTitle(QStringLiteral("目標設定"));
  resize(820, 640);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(8, 6, 8, 4);
  column->setSpacing(4);

  auto* top = new QHBoxLayout;
  auto* statusLabel = new QLabel(QStringLiteral("状態"), body);
  statusLabel->setObjectName(QStringLiteral("LabelStatus"));
  ComboStatus = new QComboBox(body);
  ComboStatus->setObjectName(QStringLiteral("ComboStatus"));
  ComboStatus->setMinimumWidth(110);
  ButtonSetting = new TXvButton(body);
  ButtonSetting->setObjectName(QStringLiteral("ButtonSetting"));
  ButtonSetting->SetCaption(QStringLiteral("項目の設定"));
  ButtonSetting->setToolTip(QStringLiteral("目標に表示する成績項目を設定します"));
  ButtonSetting->SetShowRect(true);
  ButtonSetting->setMinimumSize(std::max(90, ButtonSetting->minimumSizeHint().width()), 24);
  top->addWidget(statusLabel);
  top->addWidget(ComboStatus);
  top->addStretch();
  top->addWidget(ButtonSetting);
  column->addLayout(top);

  PageControl = new QTabWidget(body);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  SheetGrid = new QWidget;
  SheetGrid->setObjectName(QStringLiteral("SheetGrid"));
  PageControl->addTab(SheetGrid, QStringLiteral("目標入力"));
  auto* sheet = new QHBoxLayout(SheetGrid);
  sheet->setContentsMargins(4, 4, 4, 4);
  Splitter1 = new QSplitter(Qt::Horizontal, SheetGrid);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  // Neither side can be dragged down to nothing, so target and reference both stay visible.
  Splitter1->setChildrenCollapsible(false);
  sheet->addWidget(Splitter1);

  // The target.
  auto* left = new QWidget(Splitter1);
  left->setObjectName(QStringLiteral("PanelTarget"));
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 4, 0);
  LabelTarget = new QLabel(QStringLiteral("目標を入力してください"), left);
  LabelTarget->setObjectName(QStringLiteral("LabelTarget"));
  GridTarget = MakeTargetGrid(left, "GridTarget");
  auto* tax = new QHBoxLayout;
  LabelTaxTypeCaption = new QLabel(QStringLiteral("金額"), left);
  LabelTaxTypeCaption->setObjectName(QStringLiteral("LabelTaxTypeCaption"));
  ComboTaxType = new QComboBox(left);
  ComboTaxType->setObjectName(QStringLiteral("ComboTaxType"));
  ComboTaxType->setMinimumWidth(100);
  tax->addWidget(LabelTaxTypeCaption);
  tax->addWidget(ComboTaxType);
  tax->addStretch();
  leftLayout->addWidget(LabelTarget);
  leftLayout->addWidget(GridTarget, 1);
  leftLayout->addLayout(tax);

  // The reference.
  auto* right = new QWidget(Splitter1);
  right->setObjectName(QStringLiteral("PanelRefer"));
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(4, 0, 0, 0);
  TabsRefer = new QTabBar(right);
  TabsRefer->setObjectName(QStringLiteral("TabsRefer"));
  TabsRefer->setExpanding(false);
  // The tab order is the index that Refer, ButtonReloadReferClick and LoadRefer work with: 0
  // previous month, 1 last year, 2 chosen month. A new order here needs the same change there.
  for (const char16_t* caption : {u"前月の目標", u"去年の同月の目標", u"指定月の目標"})
    TabsRefer->addTab(QString::fromUtf16(caption));
  auto* info = new QHBoxLayout;
  LabelReferInfo = new QLabel(right);
  LabelReferInfo->setObjectName(QStringLiteral("LabelReferInfo"));
  ButtonSelectMonth = new TXvButton(right);
  ButtonSelectMonth->setObjectName(QStringLiteral("ButtonSelectMonth"));
  ButtonSelectMonth->SetCaption(QStringLiteral("月を指定"));
  ButtonSelectMonth->SetShowRect(true);
  ButtonSelectMonth->setMinimumSize(std::max(100, ButtonSelectMonth->minimumSizeHint().width() + 24), 24);
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));
  info->addWidget(LabelReferInfo, 1);
  info->addWidget(ButtonSelectMonth);
  GridRefer = MakeTargetGrid(right, "GridRefer");
  auto* copy = new QHBoxLayout;
  ButtonReloadRefer = new TXvButton(right);
  ButtonReloadRefer->setObjectName(QStringLiteral("ButtonReloadRefer"));
  ButtonReloadRefer->SetCaption(QStringLiteral("再読み込み"));
  ButtonCopyFromRefer = new TXvButton(right);
  ButtonCopyFromRefer->setObjectName(QStringLiteral("ButtonCopyFromRefer"));
  ButtonCopyFromRefer->SetCaption(QStringLiteral("この数字をコピーする"));
  copy->addWidget(ButtonReloadRefer);
  copy->addWidget(ButtonCopyFromRefer);
  copy->addStretch();
  GroupUpAdd = new QGroupBox(QStringLiteral("数字を増加させてコピー"), right);
  GroupUpAdd->setObjectName(QStringLiteral("GroupUpAdd"));
  auto* up = new QHBoxLayout(GroupUpAdd);
  up->setContentsMargins(8, 4, 8, 4);
  auto* rateLabel = new QLabel(QStringLiteral("増加率："), GroupUpAdd);
  SBoxUpRate = new TXvSpinEdit(GroupUpAdd);
  SBoxUpRate->setObjectName(QStringLiteral("SBoxUpRate"));
  // 0 can be set here, but ButtonUpCopyFromReferClick refuses it, since it would be a plain copy.
  SBoxUpRate->SetMinValue(0);
  SBoxUpRate->SetMaxValue(100);
  SBoxUpRate->setSingleStep(5);
  SBoxUpRate->SetValue(10);
  SBoxUpRate->setMinimumWidth(56);
  auto* percent = new QLabel(QStringLiteral("％"), GroupUpAdd);
  ButtonUpCopyFromRefer = new TXvButton(GroupUpAdd);
  ButtonUpCopyFromRefer->setObjectName(QStringLiteral("ButtonUpCopyFromRefer"));
  ButtonUpCopyFromRefer->SetCaption(QStringLiteral("増加させてコピーする"));
  up->addWidget(rateLabel);
  up->addWidget(SBoxUpRate);
  up->addWidget(percent);
  up->addSpacing(8);
  up->addWidget(ButtonUpCopyFromRefer);
  up->addStretch();
  CBoxSyncGrid = new QCheckBox(QStringLiteral("左右の表を同期する"), right);
  CBoxSyncGrid->setObjectName(QStringLiteral("CBoxSyncGrid"));
  CBoxSyncGrid->setChecked(true);
  for (TXvButton* b : {ButtonReloadRefer, ButtonCopyFromRefer, ButtonUpCopyFromRefer}) {
    b->SetShowRect(true);
    b->setMinimumSize(b->minimumSizeHint().width() + 16, 24);
  }
  rightLayout->addWidget(TabsRefer);
  rightLayout->addLayout(info);
  rightLayout->addWidget(GridRefer, 1);
  rightLayout->addLayout(copy);
  rightLayout->addWidget(GroupUpAdd);
  rightLayout->addWidget(CBoxSyncGrid);
  Splitter1->addWidget(left);
  Splitter1->addWidget(right);
  column->addWidget(PageControl, 1);
  SetBodyWidget(body);

  // The handlers.
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonSetting->OnClick = [this](QObject*) { ButtonSettingClick(); };
  ButtonReloadRefer->OnClick = [this](QObject*) { ButtonReloadReferClick(); };
  ButtonCopyFromRefer->OnClick = [this](QObject*) { ButtonCopyFromReferClick(); };
  ButtonUpCopyFromRefer->OnClick = [this](QObject*) { ButtonUpCopyFromReferClick(); };
  // activated is sent for a choice made by the user and not for setCurrentIndex, so ShowTarget can
  // select entries without writing back into FTarget.
  connect(ComboStatus, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStatusChange(); });
  connect(ComboTaxType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboTaxTypeChange(); });
  // currentChanged, unlike activated, also reports changes made by code. Connecting after the tabs
  // were added keeps the first addTab from starting a load.
  connect(TabsRefer, &QTabBar::currentChanged, this, [this](int) { TabsReferChange(); });
  for (TStringGrid* grid : {GridTarget, GridRefer}) {
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      DrawScoreCell(grid, canvas, col, row, rect);
    };
    grid->OnTopLeftChanged = [this, grid](QObject*) { GridTopLeftChanged(grid); };
  }
  // Editing is switched cell by cell: the handler passes on the cell being selected, and
  // UpdateEditing sets or clears goEditing for it.
  GridTarget->OnSelectCell = [this](QObject*, int col, int row, bool&) { UpdateEditing(col, row); };
  GridTarget->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    GridTargetSetEditText(col, row, value);
  };
  // A value left is shown in its item's form (",0": 6,000,000).
  GridTarget->OnEditDone = [this](QObject*, int col, int row) {
    if (const TVesmarGeneralItem* item = col == 2 ? TargetRowItem(GridTarget, row) : nullptr)
      GridTarget->SetCells(col, row, item->GetDisplayText());
  };
  // Called when a cell's text is fetched for editing. The text itself is left alone; the event
  // serves to set the input method mode of the editor for number entry.
  GridTarget->OnGetEditText = [this](QObject*, int, int, QString&) {
    if (GridTarget->InplaceEditor()) ApplyImeMode(GridTarget->InplaceEditor(), imClose);
  };
  // Enter moves to the next row.
  GridTarget->OnKeyDown = [](QObject*, int& key, Qt::KeyboardModifiers) {
    // Changing the key in place lets the grid carry on with it as an ordinary Down key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) key = Qt::Key_Down;
  };
  // The highlight covers columns 1 and 2 of the current row, so a new selection needs more than
  // the selected cell repainted.
  GridRefer->OnSelectCell = [this](QObject*, int, int, bool&) { GridRefer->InvalidateGrid(); };
}

TTargetEditor::~TTargetEditor() = default;

// Makes the target and the three reference sheets, which live as long as the dialog and are
// refilled on each opening. FTarget is null before this, which TabsReferChange allows for.
void TTargetEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  FTarget = TVesmarScore::NewForOwner(sotShop);
  for (auto& refer : FRefers) refer = TVesmarScore::NewForOwner(sotShop);
  // The handler keeps no state and works on its sender, so one binding serves the target and the
  // references alike. Without it DoChange would leave the computed items at their old values.
  const auto bind = [](TVesmarScore* score) {
    score->OnChange = [](TObject* sender) { ScoreChanged(static_cast<TVesmarScore*>(sender)); };
  };
  bind(FTarget.get());
  for (auto& refer : FRefers) bind(refer.get());
}

void TTargetEditor::FormActivate() {
  TCustomSmallDlg::FormActivate();
  // FillSelectors sets the flag on each opening, so the target grid takes the focus once per
  // Execute. Later activations, such as coming back from another window, leave the focus where the
  // user had it.
  if (!FFirstActivate) return;
  FFirstActivate = false;
  GridTarget->setFocus(Qt::OtherFocusReason);
}

// The base call comes first because CanEditCell asks ReadOnly(). Turning read-only on drops
// goEditing at once; turning it off hands the decision to UpdateEditing, as the current cell may
// still be a computed one.
void TTargetEditor::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  if (!GridTarget) return;
  if (value) GridTarget->SetOptions(GridTarget->Options() & ~unsigned(goEditing));
  // TabsRefer, CBoxSyncGrid and ButtonSetting are not in this list, so switching between the
  // references is not blocked here.
  for (QWidget* control : std::initializer_list<QWidget*>{ButtonSelectMonth, ButtonReloadRefer, ButtonCopyFromRefer,
                                                          ButtonUpCopyFromRefer, SBoxUpRate, ComboStatus, ComboTaxType})
    control->setEnabled(!value);
  if (!value) UpdateEditing(GridTarget->Col(), GridTarget->Row());
}

// The order matters: the selectors need their entries before SetTarget picks one, and the
// read-only state has to be known before ShowTarget works out whether the current cell can be
// edited. Shop and Staff are read while the references load, so the caller sets them before this
// call.
bool TTargetEditor::Execute(TVesmarScore* score) {
  if (!score) return false;
  FillSelectors();
  // Who may change targets: the shops ([Target] InputByShop on) or the head office.
  const bool byShop = Environment ? Environment->Target.InputByShop : true;
  // Without an Environment the role cannot be checked and the dialog opens read-only, whatever
  // byShop says.
  SetReadOnly(!(Environment && Environment->HasRole(byShop ? akFront : akAdmin)));
  SetTarget(score);
  int year = 0, month = 0;
  // An ID that is no year-month key falls back to the current month.
  if (!DecodeYearMonth(FTarget->ID(), year, month)) DecodeYearMonth(DateToYearMonth(Date()), year, month);
  BuildMonthMenu(year);
  const TDateTime first = EncodeDate(year, month, 1);
  ButtonSelectMonth->SetCaption(AnalyzeMonthText(first));
  // ButtonReloadReferClick later splits this text at the slashes to get year and month back, so it
  // is data and not just a tooltip. A change of the format needs the same change there.
  FChosenMonthHint = FormatDateTime(QStringLiteral("yyyy/mm/dd"), first);
  ButtonSelectMonth->setToolTip(FChosenMonthHint);
  ButtonSelectMonth->SetDropdownMenu(PopupMonth);
  const int result = ShowModal();
  // A read-only dialog changes nothing, however it was closed.
  if (result != mrOk || ReadOnly()) return false;
  score->Assign(FTarget.get());
  return true;
}

// Runs on each opening because the dialog is reused. It also shows or hides the month button to
// match the tab that was left selected the last time.
void TTargetEditor::FillSelectors() {
  FFirstActivate = true;
  {
    const QSignalBlocker block(ComboStatus);
    ComboStatus->clear();
    for (uint8_t status : {sisNone, sisInputting, sisDone})
      AddItemObject(ComboStatus, GetInputStatusCaption(status), ListNumberObject(status));
  }
  ButtonSelectMonth->setVisible(TabsRefer->currentIndex() == 2);
  FillTaxTypeSelector(ComboTaxType);
}

// Works on a copy, so closing without OK leaves the caller's score as it was. The reference is
// loaded last, since its month and owner type are derived from FTarget.
void TTargetEditor::SetTarget(TVesmarScore* score) {
  FTarget->Assign(score);
  FTarget->DoChange();
  FTarget->Status = sisInputting;
  ShowTarget();
  ButtonReloadReferClick();
}

void TTargetEditor::ShowTarget() {
  SetHeaderText(FTarget->GetCaption());
  {
    const QSignalBlocker block(ComboStatus);
    ComboStatus->setCurrentIndex(SelectItemByData(ComboStatus, FTarget->Status, -1));
  }
  SelectTaxTypeEntry(ComboTaxType, FTarget->TaxType);
  // The rows are rebuilt from the items, which replaces the pointers stored by an earlier fill.
  FillScoreGrid(FTarget.get(), GridTarget);
  UpdateEditing(GridTarget->Col(), GridTarget->Row());
}

void TTargetEditor::ShowRefer() {
  // currentIndex() is -1 for a tab bar without a selection; the clamp keeps the index inside
  // FRefers.
  TVesmarScore* refer = Refer(std::clamp(TabsRefer->currentIndex(), 0, 2));
  FillScoreGrid(refer, GridRefer);
  LabelReferInfo->setText(QStringLiteral(" ") + refer->GetCaption());
}

// Lists the enabled items in sheet order. Disabled ones get no row but stay in the sheet, so
// copying and saving still carry them.
void TTargetEditor::FillScoreGrid(TVesmarScore* score, TStringGrid* grid) {
  int rows = 0;
  for (const TVesmarGeneralItem* item : *score->Items()) rows += item->GetEnabled() ? 1 : 0;
  grid->SetColCount(3);
  // At least two rows, so that one row remains below the fixed header when no item is enabled.
  // That row has no item and cannot be edited.
  grid->SetRowCount(std::max(2, rows + 1));
  grid->SetFixedRows(1);
  // Old item pointers are wiped along with the texts. A row left over from an earlier fill would
  // otherwise point to an item that may no longer exist.
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetCells(0, 0, QStringLiteral("カテゴリ"));
  grid->SetCells(1, 0, QStringLiteral("項目"));
  grid->SetCells(2, 0, QStringLiteral("目標"));
  int row = 1;
  for (TVesmarGeneralItem* item : *score->Items())
    if (item->GetEnabled()) grid->SetObjects(0, row++, item);
  for (int r = 1; r < row; ++r) FillScoreRow(grid, r);
  const QFontMetrics metrics(grid->font());
  for (int c = 0; c < 2; ++c) {
    // A column is as wide as its longest text plus two spaces, but not under 64. The header text
    // is not measured.
    int width = 64;
    for (int r = 1; r < row; ++r)
      width = std::max(width, metrics.horizontalAdvance(grid->Cells(c, r) + QStringLiteral("  ")));
    grid->SetColWidths(c, width);
  }
  grid->SetColWidths(2, 80);
  grid->InvalidateGrid();
}

// Needs the object of the row above in place, because a category name is written just once per
// block. With IDs 21 and 25 in neighbouring rows the first shows "顧客種別" and the second stays
// empty, which DrawScoreCell takes as the sign to join the two cells.
void TTargetEditor::FillScoreRow(TStringGrid* grid, int row) {
  const TVesmarGeneralItem* item = TargetRowItem(grid, row);
  if (!item) return;
  QString category = GetTargetCategoryName(item->ID());
  if (row >= 2)
    if (const TVesmarGeneralItem* previous = TargetRowItem(grid, row - 1);
        previous && SameText(GetTargetCategoryName(previous->ID()), category))
      category.clear();
  grid->SetCells(0, row, category);
  grid->SetCells(1, row, item->GetCaption());
  grid->SetCells(2, row, item->GetDisplayText());
}

// Rewrites the rows of computed items alone. The input cell being typed in keeps its raw text,
// such as "6000000", until OnEditDone puts the formatted one in its place.
void TTargetEditor::RefreshComputedRows() {
  FTarget->DoChange();
  for (int row = 1; row < GridTarget->RowCount(); ++row)
    if (const TVesmarGeneralItem* item = TargetRowItem(GridTarget, row); item && !item->IsInput)
      FillScoreRow(GridTarget, row);
}

// The single test for editing, used both to switch the editor and to accept its text. Allowed is
// the value column of an input item in a dialog that is not read-only.
bool TTargetEditor::CanEditCell(int col, int row) const {
  if (row < 1 || row >= GridTarget->RowCount() || col != 2 || ReadOnly()) return false;
  const TVesmarGeneralItem* item = TargetRowItem(GridTarget, row);
  return item && item->IsInput;
}

void TTargetEditor::UpdateEditing(int col, int row) {
  TGridOptions options = GridTarget->Options();
  if (CanEditCell(col, row))
    options |= goEditing;
  else
    options &= ~unsigned(goEditing);
  // The options are set just when they differ, while the repaint is always needed because the
  // highlighted row may have moved.
  if (options != GridTarget->Options()) GridTarget->SetOptions(options);
  GridTarget->InvalidateGrid();
}

// The item is changed first and the computed rows follow. On a refused text the item keeps its
// number, and OnEditDone writes that number back into the cell.
void TTargetEditor::GridTargetSetEditText(int col, int row, const QString& value) {
  if (!CanEditCell(col, row)) return;
  double number = 0;
  if (!TargetTextToNumber(value, number) || !SetItemValue(TargetRowItem(GridTarget, row), number)) {
    ShowError(TargetNotANumberMessage(value));
    return;
  }
  RefreshComputedRows();
}

// Takes colours from the row's item: the current row wins, then input items, then computed ones,
// which look greyed. A row without an item counts as input. Column 0 ignores the current row so
// that a category block keeps one colour.
void TTargetEditor::DrawScoreCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  if (rect.height() <= 0) return;
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridHeader, 1);
    return;
  }
  const TVesmarGeneralItem* item = TargetRowItem(grid, row);
  const bool input = !item || item->IsInput;
  const bool current = row == grid->Row();
  if (col == 0) {
    if (text.isEmpty() && row > 1) {
      // One block per category: the empty cell covers the line above it.
      const QRect block = rect.adjusted(0, -2, 0, 0);
      // The clip is set to the enlarged block, since the two pixels above it belong to the cell of
      // the row before.
      canvas.setClipRect(block);
      canvas.fillRect(block, ToQColor(clGridFixedGreen));
    } else {
      PaintAnalyzeCell(canvas, rect, text, clGridFixedGreen, 0);
    }
  } else if (col == 1) {
    PaintAnalyzeCell(canvas, rect, text, current ? clGridCurrentRow : input ? clGridRowLabel : clBtnFace, 0);
  } else {
    PaintAnalyzeCell(canvas, rect, text, current ? clGridCurrentRow : input ? clWhite : clSilver, 2);
  }
}

// Setting the top row of the other grid raises the same event there. FSyncing cuts that answer
// off, so the two grids do not keep calling each other.
void TTargetEditor::GridTopLeftChanged(TStringGrid* grid) {
  grid->InvalidateGrid();
  if (FSyncing || !CBoxSyncGrid->isChecked()) return;
  FSyncing = true;
  TStringGrid* other = grid == GridTarget ? GridRefer : GridTarget;
  other->SetTopRow(grid->TopRow());
  FSyncing = false;
}

void TTargetEditor::ComboStatusChange() {
  const int index = ComboStatus->currentIndex();
  if (index >= 0) FTarget->Status = static_cast<uint8_t>(ItemData(ComboStatus, index));
}

// Stores the mode alone. The amounts in the sheet are neither converted nor shown again.
void TTargetEditor::ComboTaxTypeChange() {
  const int index = ComboTaxType->currentIndex();
  if (index >= 0) FTarget->TaxType = static_cast<uint8_t>(ItemData(ComboTaxType, index));
}

// No question is asked when the user has already chosen the done status. Yes sets it and closes,
// No closes with the status as it stands, and any other answer clears the modal result, so Execute
// does not return.
void TTargetEditor::ButtonOKClick() {
  if (FTarget->Status >= sisDone) return;
  switch (ConfirmYesNoCancel(QStringLiteral("このデータを入力済みに設定しますか？"))) {
    case mrYes:
      FTarget->Status = sisDone;
      break;
    case mrNo:
      break;
    default:
      SetModalResult(mrNone);  // back to the dialog
      break;
  }
}

// ---- references ---------------------------------------------------------------------------

void TTargetEditor::ButtonReloadReferClick() {
  int year = 0, month = 0;
  if (!DecodeYearMonth(FTarget->ID(), year, month)) DecodeYearMonth(DateToYearMonth(Date()), year, month);
  const int tab = std::clamp(TabsRefer->currentIndex(), 0, 2);
  // January steps back over the year: 2024/1 becomes 2023/12.
  if (tab == 0) {
    if (--month < 1) {
      month = 12;
      --year;
    }
  } else if (tab == 1) {
    --year;
  } else {
    // "2024/03/01" gives year 2024 and month 3. A hint that does not split into three parts or
    // holds no valid month leaves the target's own month in place.
    const QStringList parts = FChosenMonthHint.split(u'/');
    bool yearOk = false, monthOk = false;
    const int y = parts.size() == 3 ? parts[0].toInt(&yearOk) : 0;
    const int m = parts.size() == 3 ? parts[1].toInt(&monthOk) : 0;
    if (yearOk && monthOk && y > 0 && m >= 1 && m <= 12) {
      year = y;
      month = m;
    }
  }
  LoadRefer(tab, year, month);
}

// Each tab has its own sheet, but it is loaded anew on every call, so the database's present state
// is shown. The owner type has to be set before the caption and the owner ID, which both depend on
// it. The owner ID stays 0 when there is neither a shop nor a staff member to take it from.
// DoChange follows the load so that the computed items match the loaded values before ShowRefer
// displays them.
void TTargetEditor::LoadRefer(int tab, int year, int month) {
  TVesmarScore* refer = Refer(tab);
  refer->SetID(EncodeYearMonth(year, month));
  refer->OwnerType = FTarget->OwnerType;
  refer->SetCaption(QStringLiteral("%1年%2月度の").arg(year).arg(month) +
                    (refer->OwnerType == sotShop ? QStringLiteral("店舗目標") : QStringLiteral("個人目標")));
  int ownerID = 0;
  if (refer->OwnerType == sotShop) {
    if (TShop* shop = Shop ? Shop : CurrentShop) ownerID = shop->ID();
  } else if (Staff) {
    ownerID = Staff->ID();
  }
  GetDModuleMonthly()->LoadTarget(ownerID, year, month, refer);
  refer->DoChange();
  ShowRefer();
}

void TTargetEditor::TabsReferChange() {
  ButtonSelectMonth->setVisible(TabsRefer->currentIndex() == 2);
  if (FTarget) ButtonReloadReferClick();
}

void TTargetEditor::BuildMonthMenu(int year) {
  BuildMonthPopupItems(PopupMonth, year, {}, 0, this, [this](QAction* item) { MonthMenuClick(item); });
}

void TTargetEditor::MonthMenuClick(QAction* item) {
  if (!item) return;
  // An entry tagged 1 changes the year instead of choosing a month: the menu is rebuilt for the
  // year in its hint and opened again. The hint is read before the rebuild, and item is not used
  // after it.
  if (MonthPopupItemTag(item) == 1) {
    BuildMonthMenu(MonthPopupHintYear(MonthPopupItemHint(item)));
    PopupUnder(PopupMonth, ButtonSelectMonth);
    return;
  }
  ButtonSelectMonth->SetCaption(item->text());
  FChosenMonthHint = MonthPopupItemHint(item);
  ButtonSelectMonth->setToolTip(FChosenMonthHint);
  ButtonReloadReferClick();
}

// Assign brings over the month key and caption of the reference, so both are saved before and put
// back after; otherwise the target would turn into another month's. The raise comes before
// DoChange so that quotients are derived afresh: with 660,000 for 600,000 and 110 for 100 the
// average stays 6,000 and does not become 6,600.
void TTargetEditor::CopyFromRefer(int rate) {
  const int id = FTarget->ID();
  const QString caption = FTarget->GetCaption();
  FTarget->Assign(Refer(std::clamp(TabsRefer->currentIndex(), 0, 2)));
  if (rate > 0) ApplyIncrease(FTarget.get(), rate);
  FTarget->SetID(id);
  FTarget->SetCaption(caption);
  FTarget->Status = sisInputting;
  FTarget->DoChange();
  ShowTarget();
}

void TTargetEditor::ButtonCopyFromReferClick() {
  const QString text = QStringLiteral("「") + LabelReferInfo->text() + QStringLiteral("」を目標にコピーします。") +
                       QStringLiteral("\r\n") + QStringLiteral("よろしいですか？");
  if (!ConfirmYesCancel(text)) return;
  CopyFromRefer(0);
}

void TTargetEditor::ButtonUpCopyFromReferClick() {
  const int rate = SBoxUpRate->Value();
  // Has to be stopped here, because CopyFromRefer takes 0 as a copy without a raise.
  if (rate <= 0) {
    ShowWarning(QStringLiteral("正しい増加率を入力してください"));
    return;
  }
  const QString text = QStringLiteral("「") + LabelReferInfo->text() + QStringLiteral("」を") + QStringLiteral("\r\n") +
                       IntToStr(rate) + QStringLiteral("％増加させた数字を目標にコピーします。") +
                       QStringLiteral("\r\n") + QStringLiteral("よろしいですか？");
  if (!ConfirmYesCancel(text)) return;
  CopyFromRefer(rate);
}

// The setting changes which items are enabled, and with it the number of rows and the item behind
// each row. Both grids are therefore filled again; the target is not reloaded, the reference is.
void TTargetEditor::ButtonSettingClick() {
  if (!GetScoreSettingDlg()->Execute(FTarget->OwnerType)) return;
  FTarget->ApplyVisibleItems(FTarget->OwnerType);
  FTarget->DoChange();
  ShowTarget();
  ButtonReloadReferClick();
}

// One dialog serves the whole program and is made on the first call. The QPointer turns null when
// the dialog is destroyed, so a later call makes a new one. Shop and Staff keep their values from
// the previous use, so a caller sets both each time, Staff to nullptr for a shop target.
TTargetEditor* GetTargetEditor() {
  static QPointer<TTargetEditor> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TTargetEditor>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
