/*
 * Builds the page where a slip's technique and goods lines are edited and its totals, payment and
 * points are shown. The slip holds the data; the grids are a view whose rows carry raw pointers to
 * its lines, so a change to a line list has to be followed by a refill before a row is used again.
 * A kind number runs through the methods: 0 is technique, 1 is goods. An edited cell goes into its
 * line, then its row, its grid's total and the slip's totals are shown again, while adding,
 * deleting and slip-wide discounts refill everything. The point figures live in FCardData, which
 * ShowTotals ties to the current slip. FShowing is set while code fills the input controls, so
 * their change handlers do not write back.
 */
#include "slips/editor/SlipEditorLines.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarDiscounts.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WidthMap.h"
#include "slips/editor/SlipEditorFrame.h"
#include "slips/editor/MenuSelectDlg.h"
#include "slips/editor/SlipConfigDlg.h"
#include "slips/editor/VesmarOffInputDlg.h"
#include "slips/settle/PayDlg.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/ListDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shows no decimals and groups thousands, so 12500 becomes "12,500". Text in this form needs its
// commas removed before it can be edited or parsed.
QString LinesYen(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToExtended()); }

// A typed whole number: separators removed; false for anything else.
bool LinesReadWhole(const QString& text, qint64& value) {
  // "1,200" gives 1200, while "12.5" fails. Empty text returns before value is touched, but text
  // that fails to parse leaves 0 in it, so callers must test the result before using value.
  QString t = text.trimmed();
  t.remove(u',');
  if (t.isEmpty()) return false;
  bool ok = false;
  value = t.toLongLong(&ok);
  return ok;
}

// Null while there is no Environment, so callers test the pointer before reading a setting.
const TSlipEnv* LinesSlipEnv() { return Environment ? &Environment->Slip : nullptr; }

// The fixed row holds the headings and the fixed column the row numbers. Columns beyond the end of
// widths keep the grid's default width.
TStringGrid* LinesGrid(QWidget* parent, const char* name, int cols, const std::vector<int>& widths, bool editable) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetColCount(cols);
  grid->SetFixedCols(1);
  grid->SetFixedRows(1);
  grid->SetRowCount(2);
  for (int c = 0; c < cols && c < int(widths.size()); ++c) grid->SetColWidths(c, widths[size_t(c)]);
  if (editable) grid->SetOptions(grid->Options() | goEditing);
  return grid;
}

// A single row without headings. It is given the same widths as the line grid above it, so that
// each sum stands under its column.
TStringGrid* LinesTotalGrid(QWidget* parent, const char* name, int cols, const std::vector<int>& widths) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetColCount(cols);
  grid->SetFixedRows(0);
  grid->SetFixedCols(1);
  grid->SetRowCount(1);
  for (int c = 0; c < cols && c < int(widths.size()); ++c) grid->SetColWidths(c, widths[size_t(c)]);
  grid->setFixedHeight(24);
  return grid;
}

TXvButton* LinesButton(QWidget* parent, const QString& name, const QString& caption, int tag) {
  auto* b = new TXvButton(parent);
  b->setObjectName(name);
  b->SetCaption(caption);
  b->Tag = tag;
  return b;
}

}  // namespace

// The window is the QObject parent and so deletes this object. The frame's PageLines and
// PanelPoint must exist before this runs, because layouts are put on them here.
TSlipLinesTab::TSlipLinesTab(TSlipEditorFrame* editor)
    : QObject(editor->Window()), FEditor(editor), FCardData(TVesmarCardData::New()) {
  QWidget* page = editor->PageLines;
  auto* layout = new QGridLayout(page);
  layout->setContentsMargins(4, 28, 4, 4);

  const QString kindName[2] = {QStringLiteral("Tech"), QStringLiteral("Item")};
  const QString panelCaption[2] = {QStringLiteral("技術売上"), QStringLiteral("店販売上")};
  for (int kind = 0; kind < 2; ++kind) {
    auto* box = new QGroupBox(panelCaption[kind], page);
    auto* v = new QVBoxLayout(box);
    v->setSpacing(0);
    if (kind == 0) {
      GridTech = LinesGrid(box, "GridTech", 5, {20, 140, 50, 50, 50}, true);
      GridTechTotal = LinesTotalGrid(box, "GridTechTotal", 5, {20, 140, 50, 50, 50});
      v->addWidget(GridTech, 1);
      v->addWidget(GridTechTotal);
    } else {
      GridItem = LinesGrid(box, "GridItem", 7, {20, 140, 50, 40, 50, 50, 50}, true);
      GridItemTotal = LinesTotalGrid(box, "GridItemTotal", 7, {20, 140, 50, 40, 50, 50, 50});
      v->addWidget(GridItem, 1);
      v->addWidget(GridItemTotal);
    }
    auto* buttons = new QHBoxLayout;
    ButtonAdd[size_t(kind)] = LinesButton(box, QStringLiteral("Button%1Add").arg(kindName[kind]), QStringLiteral("追加"), kind);
    ButtonDelete[size_t(kind)] = LinesButton(box, QStringLiteral("Button%1Delete").arg(kindName[kind]), QStringLiteral("削除"), kind);
    ButtonAllOff[size_t(kind)] = LinesButton(box, QStringLiteral("Button%1AllOff").arg(kindName[kind]), QStringLiteral("全値引"), kind);
    ButtonDiscount[size_t(kind)] =
        LinesButton(box, QStringLiteral("Button%1Discount").arg(kindName[kind]), QStringLiteral("一括値引"), kind);
    ButtonPrepaid[size_t(kind)] =
        LinesButton(box, QStringLiteral("Button%1Prepaid").arg(kindName[kind]), QStringLiteral("プリペイド"), kind);
    for (TXvButton* b : {ButtonAdd[size_t(kind)], ButtonDelete[size_t(kind)], ButtonAllOff[size_t(kind)],
                         ButtonDiscount[size_t(kind)], ButtonPrepaid[size_t(kind)]}) {
      // All of these buttons change the slip, so they are handed to the read-only switch.
      // ShowPayment also sets the enabled state of the prepaid buttons and has to respect
      // read-only itself.
      b->setFixedHeight(24);
      buttons->addWidget(b);
      editor->AddReadOnlyControl(b);
    }
    ButtonAdd[size_t(kind)]->OnClick = [this, kind](QObject*) { ButtonAddClick(kind); };
    ButtonDelete[size_t(kind)]->OnClick = [this, kind](QObject*) { ButtonDeleteClick(kind); };
    ButtonAllOff[size_t(kind)]->OnClick = [this, kind](QObject*) { ButtonAllOffClick(kind); };
    ButtonDiscount[size_t(kind)]->OnClick = [this, kind](QObject*) { ButtonDiscountClick(kind); };
    ButtonPrepaid[size_t(kind)]->OnClick = [this, kind](QObject*) { ButtonPrepaidClick(kind); };
    v->addLayout(buttons);
    layout->addWidget(box, kind, 0);

    TStringGrid* grid = LineGrid(kind);
    editor->AddEditGrid(grid);
    // With default drawing off, DrawLineCell has to paint everything in the cell, including the
    // headings, the row numbers and the selection.
    grid->SetDefaultDrawing(false);
    grid->OnDrawCell = [this](QObject* sender, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      DrawLineCell(static_cast<TStringGrid*>(sender), canvas, col, row, rect);
    };
    // In-place editing is switched for each selected cell: price and discount for technique,
    // price, count and discount for goods. Names and calculated sums stay closed. While read-only
    // the options are left alone, since setting goEditing here would undo what the frame took
    // away.
    grid->OnSelectCell = [this, kind, grid](QObject*, int col, int, bool&) {
      const bool editable = kind == 0 ? (col == 2 || col == 3) : (col == 2 || col == 3 || col == 5);
      if (FEditor->IsReadOnly()) return;
      grid->SetOptions(editable ? grid->Options() | goEditing : grid->Options() & ~TGridOptions(goEditing));
    };
    // The cell shows "1,200", but the editor opens with "1200".
    grid->OnGetEditText = [](QObject*, int, int, QString& value) { value.remove(u','); };
    grid->OnSetEditText = [this, kind](QObject*, int col, int row, const QString& value) {
      SetLineCell(kind, col, row, value);
    };
  }

  // Totals, payment and register staff.
  auto* totals = new QGroupBox(QStringLiteral("合計"), page);
  auto* tv = new QVBoxLayout(totals);
  GridTotal = new TStringGrid(totals);
  GridTotal->setObjectName(QStringLiteral("GridTotal"));
  GridTotal->SetColCount(2);
  GridTotal->SetFixedCols(1);
  GridTotal->SetFixedRows(0);
  // One row for each figure ShowTotals writes: technique sales, goods sales, subtotal, tax and
  // total. A further figure needs a larger count here, as the scroll bars are off.
  GridTotal->SetRowCount(5);
  GridTotal->SetColWidths(0, 80);
  GridTotal->SetColWidths(1, 120);
  GridTotal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GridTotal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tv->addWidget(GridTotal);
  auto* pay = new QGridLayout;
  LabelCash = new QLabel(totals);
  LabelCard = new QLabel(totals);
  LabelGiftCaption = new QLabel(totals);
  LabelGift = new QLabel(totals);
  pay->addWidget(new QLabel(QStringLiteral("現　金："), totals), 0, 0);
  pay->addWidget(LabelCash, 0, 1);
  pay->addWidget(new QLabel(QStringLiteral("カード："), totals), 1, 0);
  pay->addWidget(LabelCard, 1, 1);
  pay->addWidget(LabelGiftCaption, 2, 0);
  pay->addWidget(LabelGift, 2, 1);
  tv->addLayout(pay);
  tv->addWidget(new QLabel(QStringLiteral("レジ担当者"), totals));
  ComboRegisterStaff = new QComboBox(totals);
  ComboRegisterStaff->setObjectName(QStringLiteral("ComboRegisterStaff"));
  tv->addWidget(ComboRegisterStaff);
  editor->AddReadOnlyControl(ComboRegisterStaff);
  // Qt sends activated for a choice by the user and not for setCurrentIndex, so refilling the box
  // does not come through here.
  connect(ComboRegisterStaff, &QComboBox::activated, this, [this](int) { ComboRegisterStaffChange(); });
  ButtonPayment = LinesButton(totals, QStringLiteral("ButtonPayment"), QStringLiteral("支払変更"), 0);
  ButtonCalcConfig = LinesButton(totals, QStringLiteral("ButtonCalcConfig"), QStringLiteral("端数変更"), 0);
  ButtonTaxInput = LinesButton(totals, QStringLiteral("ButtonTaxInput"), QStringLiteral("税込金額入力"), 0);
  for (TXvButton* b : {ButtonPayment, ButtonCalcConfig, ButtonTaxInput}) {
    b->setFixedHeight(24);
    tv->addWidget(b);
    editor->AddReadOnlyControl(b);
  }
  ButtonPayment->OnClick = [this](QObject*) { ButtonPaymentClick(); };
  ButtonCalcConfig->OnClick = [this](QObject*) { ButtonCalcConfigClick(); };
  ButtonTaxInput->OnClick = [this](QObject*) { ButtonTaxInputClick(); };
  LabelRoundNote = new QLabel(totals);
  LabelFractionNote = new QLabel(totals);
  LabelTaxNote = new QLabel(totals);
  for (QLabel* l : {LabelRoundNote, LabelFractionNote, LabelTaxNote}) tv->addWidget(l);
  tv->addStretch();
  // Spans two grid rows, so it stands beside both the technique and the goods box.
  layout->addWidget(totals, 0, 1, 2, 1);

  // Point discounts per visit type.
  PanelPointOff = new QGroupBox(QStringLiteral("ポイント割引金額"), page);
  auto* pv = new QVBoxLayout(PanelPointOff);
  GridPointOff = new TStringGrid(PanelPointOff);
  GridPointOff->setObjectName(QStringLiteral("GridPointOff"));
  GridPointOff->SetColCount(2);
  GridPointOff->SetFixedCols(1);
  GridPointOff->SetFixedRows(0);
  GridPointOff->SetOptions(GridPointOff->Options() | goEditing);
  editor->AddEditGrid(GridPointOff);
  // Writes the typed amount straight into the visit type whose pointer ShowPointOffs stored in
  // column 0, provided the InputPointOff setting is on.
  GridPointOff->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    TVesmarSlip* slip = Slip();
    if (!slip || col != 1 || !LinesSlipEnv() || !LinesSlipEnv()->InputPointOff) return;
    auto* visit = static_cast<TVesmarSlipVisitType*>(GridPointOff->Objects(0, row));
    if (!visit) return;
    QString t = value;
    // Currency and percent signs are dropped along with the commas, so "¥1,500" gives 1500. Unlike
    // a line cell, which keeps its old value, text that is no whole number sets the discount to 0.
    t.remove(u',').remove(u'¥').remove(u'\\').remove(u'%');
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    visit->TechPointOff = Currency(ok ? v : 0);
  };
  pv->addWidget(GridPointOff);
  // Hidden until ShowPayment decides from the settings whether it is used.
  PanelPointOff->hide();
  layout->addWidget(PanelPointOff, 2, 1);

  // The point panel.
  QWidget* point = editor->PanelPoint;
  auto* pg = new QGridLayout(point);
  LabelCurrentPoint = new QLabel(point);
  LabelCurrentPoint->setObjectName(QStringLiteral("LabelCurrentPointOfSlip"));
  auto edit = [point](const char* name, int decimals) {
    auto* e = new TNValEdit(point);
    e->setObjectName(QString::fromLatin1(name));
    e->SetFixDecimal(decimals);
    e->SetZeroDisplay(true);
    return e;
  };
  VBoxUsePoint = edit("VBoxUsePoint", 0);
  VBoxAddPoint = edit("VBoxAddPoint", 0);
  VBoxSales = new TNValEditC(point);
  VBoxSales->setObjectName(QStringLiteral("VBoxSales"));
  VBoxRate = edit("VBoxRate", 2);
  VBoxTotalPoint = edit("VBoxTotalPoint", 0);
  pg->addWidget(new QLabel(QStringLiteral("現在ポイント"), point), 0, 0);
  pg->addWidget(LabelCurrentPoint, 0, 1);
  pg->addWidget(new QLabel(QStringLiteral("使用ポイント"), point), 1, 0);
  pg->addWidget(VBoxUsePoint, 1, 1);
  pg->addWidget(new QLabel(QStringLiteral("追加ポイント"), point), 2, 0);
  pg->addWidget(VBoxAddPoint, 2, 1);
  pg->addWidget(new QLabel(QStringLiteral("売上"), point), 3, 0);
  pg->addWidget(VBoxSales, 3, 1);
  pg->addWidget(new QLabel(QStringLiteral("×率"), point), 3, 2);
  pg->addWidget(VBoxRate, 3, 3);
  pg->addWidget(new QLabel(QStringLiteral("合計ポイント"), point), 4, 0);
  pg->addWidget(VBoxTotalPoint, 4, 1);
  // The position in this list becomes the case number in PointEditChange: 0 used, 1 added, 2
  // sales, 3 rate, 4 total. Reordering the list means reordering the cases. The lambda copies
  // which, so the later increment does not reach handlers already set.
  int which = 0;
  for (TNValEditBase* e : std::initializer_list<TNValEditBase*>{VBoxUsePoint, VBoxAddPoint, VBoxSales, VBoxRate, VBoxTotalPoint}) {
    editor->AddReadOnlyControl(e);
    e->OnChange = [this, which](QObject*) { PointEditChange(which); };
    ++which;
  }
  layout->addWidget(point, 2, 0);
}

TSlipLinesTab::~TSlipLinesTab() = default;

TVesmarSlip* TSlipLinesTab::Slip() const { return FEditor->Slip(); }

// Null without a slip, which the callers that can run then have to handle.
TVesmarSlipItemList* TSlipLinesTab::LineList(int kind) const {
  TVesmarSlip* slip = Slip();
  if (!slip) return nullptr;
  return kind == 0 ? slip->Techs() : slip->Items();
}

// Row 0 is the heading. A blank data row gives null too, because ShowLines clears the stored
// pointers. The pointer is not owned and holds until the line is removed from the slip.
TVesmarSlipItem* TSlipLinesTab::RowLine(int kind, int row) const {
  if (row < 1) return nullptr;
  return static_cast<TVesmarSlipItem*>(LineGrid(kind)->Objects(0, row));
}

// The set menu test comes first, so a line that is both part of a set menu and prepaid is blue.
TColor TSlipLinesTab::LineColor(const TVesmarSlipItem* line) {
  if (!line) return clBlack;
  if (line->SetMenu) return clBlue;
  if (line->PrepaidItemType != 0) return clGreen;
  return clBlack;
}

// ---- refresh ------------------------------------------------------------------------------

void TSlipLinesTab::RefreshLines() {
  // Also works without a slip: the line grids are emptied and their sums show 0, while ShowTotals
  // returns early and leaves its cells as they were.
  ShowTechLines();
  ShowItemLines();
  ShowTotals();
  ShowPointOffs();
}

void TSlipLinesTab::ShowTechLines() { ShowLines(0); }
void TSlipLinesTab::ShowItemLines() { ShowLines(1); }
void TSlipLinesTab::ShowTechRow(int row) { ShowLineRow(0, row); }
void TSlipLinesTab::ShowItemRow(int row) { ShowLineRow(1, row); }
void TSlipLinesTab::ShowTechTotal() { ShowLineTotal(0); }
void TSlipLinesTab::ShowItemTotal() { ShowLineTotal(1); }

void TSlipLinesTab::ShowLines(int kind) {
  TStringGrid* grid = LineGrid(kind);
  TVesmarSlipItemList* lines = LineList(kind);
  const int n = lines ? lines->Count() : 0;
  // One heading row plus the lines, but at least one data row: no lines give 2 rows with the
  // second blank, three lines give 4.
  grid->SetRowCount(std::max(2, n + 1));
  // Clears the stored pointers as well as the text, so that no row keeps pointing at a line that
  // has left the slip.
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  const QStringList heads = kind == 0 ? QStringList{QString(), QStringLiteral("名称"), QStringLiteral("料金"),
                                                    QStringLiteral("値引き"), QStringLiteral("売上")}
                                      : QStringList{QString(), QStringLiteral("商品名称"), QStringLiteral("価格"),
                                                    QStringLiteral("個数"), QStringLiteral("小計"),
                                                    QStringLiteral("値引き"), QStringLiteral("売上")};
  for (int c = 0; c < heads.size(); ++c) grid->SetCells(c, 0, heads[c]);
  bool setMenu = false, prepaid = false;
  for (int i = 0; i < n; ++i) {
    TVesmarSlipItem* line = lines->GetItem(i);
    // The pointer has to be stored before ShowLineRow, which finds its line through it.
    grid->SetObjects(0, i + 1, line);
    ShowLineRow(kind, i + 1);
    setMenu = setMenu || line->SetMenu;
    prepaid = prepaid || line->PrepaidItemType != 0;
  }
  ShowLineTotal(kind);
  // The notes count both kinds.
  if (TVesmarSlip* slip = Slip()) {
    // Both grids share the two note labels and are filled one after the other. Judged by its own
    // lines alone, the goods grid would hide a note that a technique line still needs. The values
    // from the loop above remain in use just when there is no slip, and then both are false.
    setMenu = prepaid = false;
    for (TVesmarSlipItemList* list : {slip->Techs(), slip->Items()})
      for (TVesmarSlipItem* line : *list) {
        setMenu = setMenu || line->SetMenu;
        prepaid = prepaid || line->PrepaidItemType != 0;
      }
  }
  FEditor->LabelSetMenuNote->setVisible(setMenu);
  FEditor->LabelPrepaidNote->setVisible(prepaid);
  if (Slip() && LinesSlipEnv() && LinesSlipEnv()->ForceApproachSalesToItemSales) {
    // With this setting approach sales follow the lines, so they are worked out again and the
    // approach tab is shown anew whenever a grid is filled.
    Slip()->UpdateApproachSales();
    FEditor->RefreshApproach();
  }
  grid->InvalidateGrid();
}

void TSlipLinesTab::ShowLineRow(int kind, int row) {
  TStringGrid* grid = LineGrid(kind);
  TVesmarSlipItem* line = RowLine(kind, row);
  // A blank row has no line and stays as ShowLines cleared it.
  if (!line) return;
  grid->SetCells(0, row, QString::number(row));
  grid->SetCells(1, row, line->GetCaption());
  grid->SetCells(2, row, LinesYen(line->Price));
  // The goods grid has two more columns, count and amount before discount, so the discount is in
  // column 3 for technique and column 5 for goods. OnSelectCell and SetLineCell rely on the same
  // positions.
  if (kind == 0) {
    grid->SetCells(3, row, LinesYen(line->Off));
    grid->SetCells(4, row, LinesYen(line->GetNetAmount()));
  } else {
    grid->SetCells(3, row, QString::number(line->Count));
    grid->SetCells(4, row, LinesYen(line->GetAmount()));
    grid->SetCells(5, row, LinesYen(line->Off));
    grid->SetCells(6, row, LinesYen(line->GetNetAmount()));
  }
}

void TSlipLinesTab::ShowLineTotal(int kind) {
  TVesmarSlipItemList* lines = LineList(kind);
  // Without a slip there is no list, and the sums fall back to zero.
  const Currency amount = lines ? lines->GetAmountTotal() : Currency();
  const Currency off = lines ? lines->GetDiscountTotal() : Currency();
  const Currency net = lines ? lines->GetNetTotal() : Currency();
  if (kind == 0) {
    GridTechTotal->SetCells(1, 0, QStringLiteral("小計"));
    GridTechTotal->SetCells(2, 0, LinesYen(amount));
    GridTechTotal->SetCells(3, 0, LinesYen(off));
    GridTechTotal->SetCells(4, 0, LinesYen(net));
  } else {
    GridItemTotal->SetCells(1, 0, QStringLiteral("小計"));
    GridItemTotal->SetCells(3, 0, QString::number(lines ? lines->GetCountTotal() : 0));
    GridItemTotal->SetCells(4, 0, LinesYen(amount));
    GridItemTotal->SetCells(5, 0, LinesYen(off));
    GridItemTotal->SetCells(6, 0, LinesYen(net));
  }
  // Every change of a line's figures alters the slip's totals, so callers that show a grid's sum
  // get the totals, payment and points refreshed with it.
  ShowTotals();
}

void TSlipLinesTab::ShowTotals() {
  TVesmarSlip* slip = Slip();
  // Does nothing while code is filling controls, which keeps a refresh from starting inside
  // another one.
  if (!slip || FShowing) return;
  // The tax type decides two rows. With 1 the subtotal and the tax are shown; with 2 the subtotal
  // is blank and the tax stands in brackets; otherwise the subtotal is shown and the tax row is
  // blank. The number passed to GetSales picks the figure named by the label beside it.
  const int taxType = slip->TaxType;
  GridTotal->SetCells(0, 0, QStringLiteral("技術売上"));
  GridTotal->SetCells(1, 0, LinesYen(slip->GetSales(4)));
  GridTotal->SetCells(0, 1, QStringLiteral("店販売上"));
  GridTotal->SetCells(1, 1, LinesYen(slip->GetSales(5)));
  GridTotal->SetCells(0, 2, taxType == 2 ? QString() : QStringLiteral("小計"));
  GridTotal->SetCells(1, 2, taxType == 2 ? QString() : LinesYen(slip->GetSales(1)));
  GridTotal->SetCells(0, 3, taxType == 1   ? QStringLiteral("消費税")
                            : taxType == 2 ? QStringLiteral("(消費税)")
                                           : QString());
  GridTotal->SetCells(1, 3, taxType == 1   ? LinesYen(slip->GetSales(2))
                            : taxType == 2 ? QStringLiteral("（") + LinesYen(slip->GetSales(2)) + QStringLiteral("）")
                                           : QString());
  GridTotal->SetCells(0, 4, QStringLiteral("合計"));
  GridTotal->SetCells(1, 4, LinesYen(slip->GetSales(3)));
  const QString round = GetRoundTypeName(slip->RoundType);
  LabelRoundNote->setText(QStringLiteral("※") + (round.isEmpty() ? QStringLiteral("そのまま") : round));
  LabelFractionNote->setText(QStringLiteral("※小数点以下") + GetFractionTypeName(slip->FractionType));
  LabelTaxNote->setText(QStringLiteral("※") + GetTaxCaption(taxType, 0, slip->TaxRate));
  // Comes before ShowPayment, so that the cash and card labels show the slip as this call leaves
  // it.
  slip->CheckPayment(true);
  if (LinesSlipEnv() && LinesSlipEnv()->ForceApproachSalesToItemSales) {
    slip->UpdateApproachSales();
    FEditor->RefreshApproach();
  }
  ShowPayment();
  if (FEditor->PointPanelEnabled()) {
    if (FCardData->Slip != slip) {
      // A new slip: its ledger row when it is settled and has one, else the customer's
      // current total (an in-shop number is no key of the ledger).
      if (!slip->IsSettled() || !GetDModuleCard()->LoadPointsOfSlip(slip, FCardData.get())) {
        // Reached when the slip is not settled, in which case the ledger is not asked at all, or
        // when no ledger row was loaded. SetSlip comes first because LoadTotalPoint is given just
        // the card data and takes its context from there.
        FCardData->SetSlip(slip);
        GetDModuleCard()->LoadTotalPoint(FCardData.get());
      }
    } else {
      // The typed used points and the current total survive the refill.
      const int used = FCardData->UsePoint;
      const int current = FCardData->CurrentPoint;
      FCardData->SetSlip(slip);
      FCardData->UsePoint = used;
      FCardData->CurrentPoint = current;
    }
    // Runs for a new slip and a refill alike, so the added points follow the present lines.
    // ShowPointPanel then works out the total from them.
    FCardData->CalcAddPoint();
    ShowPointPanel();
  }
  GridTotal->InvalidateGrid();
}

void TSlipLinesTab::ShowPayment() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  // Blocks ComboRegisterStaffChange while the box is cleared and refilled, so the refill cannot
  // alter the slip's staff.
  FShowing = true;
  ComboRegisterStaff->clear();
  ComboRegisterStaff->addItem(QStringLiteral("（指定なし）"));
  int index = 0;
  if (CurrentShop && CurrentShop->ActiveStaffList()) {
    for (TStaff* staff : *CurrentShop->ActiveStaffList()) {
      // The staff pointer travels as item data. The first entry, "（指定なし）", has none and therefore
      // reads back as null.
      ComboRegisterStaff->addItem(staff->GetCaption(), QVariant::fromValue<void*>(staff));
      // The entry has just been added, so its index is the count less one: the second staff member
      // makes the count 3 and the index 2. If the slip's staff is not in the active list, the box
      // shows the first entry and the slip keeps its staff.
      if (staff == slip->SlipStaff) index = ComboRegisterStaff->count() - 1;
    }
  }
  ComboRegisterStaff->setCurrentIndex(index);
  FShowing = false;
  LabelCash->setText(LinesYen(slip->GetCashSales()));
  LabelCard->setText(LinesYen(slip->GetCardSales()));
  ButtonPayment->setVisible(slip->Status() >= 3);
  // Entering a total with tax applies to tax type 1 alone; ButtonTaxInputClick checks the same
  // condition.
  ButtonTaxInput->setVisible(slip->TaxType == 1);
  const TSlipEnv* env = LinesSlipEnv();
  // An amount already on the slip stays visible even when the gift setting is off; otherwise part
  // of the payment would be missing from the display.
  const bool gift = (env && env->EnabledGift) || slip->GetSpecialOff() > Currency();
  LabelGiftCaption->setVisible(gift);
  LabelGift->setVisible(gift);
  LabelGiftCaption->setText((env && !env->GiftCaption.isEmpty() ? env->GiftCaption : QStringLiteral("商品券")) +
                            QStringLiteral(":"));
  LabelGift->setText(LinesYen(slip->GetSpecialOff()));
  ButtonCalcConfig->SetCaption(env && (env->EnabledTaxTypeChange || env->EnabledTaxRateChange)
                                   ? QStringLiteral("税・端数変更")
                                   : QStringLiteral("端数変更"));
  const bool prepaid = IsPrepaidEnabled();
  // A slip without a customer counts as a shop customer: there are no purchased prepaid menus to
  // choose from.
  const bool shopCustomer = !slip->Customer() || slip->Customer()->IsShopCustomer();
  for (TXvButton* b : ButtonPrepaid) {
    b->setVisible(prepaid);
    // Read-only is tested again here, because setEnabled would otherwise reopen a button the
    // frame's switch had disabled.
    b->setEnabled(!shopCustomer && !FEditor->IsReadOnly());
  }
  // The discounts per visit type and the point panel exclude each other.
  PanelPointOff->setVisible(env && env->InputPointOff && !FEditor->PointPanelEnabled());
}

void TSlipLinesTab::ShowPointPanel() {
  if (!FEditor->PointPanelEnabled()) return;
  TVesmarSlip* slip = Slip();
  const bool shopCustomer = !slip || !slip->Customer() || slip->Customer()->IsShopCustomer();
  // SetValue may fire OnChange; with the flag set PointEditChange returns at once, so showing one
  // field does not overwrite FCardData or recalculate the others.
  FShowing = true;
  if (shopCustomer) {
    LabelCurrentPoint->clear();
    for (TNValEdit* e : {VBoxUsePoint, VBoxAddPoint, VBoxRate, VBoxTotalPoint}) e->SetValue(0);
    VBoxSales->SetValue(Currency());
    FEditor->PanelPoint->hide();
  } else {
    // The total is derived from the other figures, so it is brought up to date before the fields
    // are filled.
    FCardData->CalcTotalPoint();
    LabelCurrentPoint->setText(QString::number(FCardData->CurrentPoint) + CardDataSettings().PointUnitName);
    VBoxSales->SetValue(FCardData->Sales);
    VBoxRate->SetValue(FCardData->Rate);
    VBoxUsePoint->SetValue(FCardData->UsePoint);
    VBoxAddPoint->SetValue(FCardData->AddPoint);
    VBoxTotalPoint->SetValue(FCardData->TotalPoint);
    FEditor->PanelPoint->show();
  }
  FShowing = false;
}

// Takes a typed point figure into FCardData and recalculates what depends on it. Sales and rate
// change the added points and then the total; used and added points change just the total.
void TSlipLinesTab::PointEditChange(int which) {
  if (FShowing) return;
  switch (which) {
    case 0:
      FCardData->UsePoint = int(VBoxUsePoint->Value());
      break;
    case 1:
      FCardData->AddPoint = int(VBoxAddPoint->Value());
      break;
    case 2:
      FCardData->Sales = VBoxSales->Value();
      FCardData->CalcAddPoint();
      break;
    case 3:
      FCardData->Rate = float(VBoxRate->Value());
      FCardData->CalcAddPoint();
      break;
    case 4:
      FCardData->TotalPoint = int(VBoxTotalPoint->Value());
      // Returns before CalcTotalPoint, which would replace the total the user has just typed.
      return;
    default:
      return;
  }
  FCardData->CalcTotalPoint();
  // Puts the calculated results into their fields. The flag keeps these SetValue calls from
  // re-entering this handler as if they were typed.
  FShowing = true;
  VBoxAddPoint->SetValue(FCardData->AddPoint);
  VBoxTotalPoint->SetValue(FCardData->TotalPoint);
  FShowing = false;
}

void TSlipLinesTab::ShowPointOffs() {
  TVesmarSlip* slip = Slip();
  const int n = slip ? slip->VisitTypes()->Count() : 0;
  int rows = 0;
  for (int i = 0; i < n; ++i)
    if (slip->VisitTypes()->GetItem(i)->GetEnabled()) ++rows;
  // Disabled visit types get no row: with four types of which two are enabled there are 2 rows.
  // The grid keeps at least one row.
  GridPointOff->SetRowCount(std::max(1, rows));
  int r = 0;
  for (int i = 0; i < n; ++i) {
    TVesmarSlipVisitType* visit = slip->VisitTypes()->GetItem(i);
    if (!visit->GetEnabled()) continue;
    // Row r and index i drift apart once a disabled type is skipped, so the edit handler finds its
    // visit type through this pointer and not by row number.
    GridPointOff->SetObjects(0, r, visit);
    GridPointOff->SetCells(0, r, visit->GetCaption());
    GridPointOff->SetCells(1, r, LinesYen(visit->TechPointOff));
    ++r;
  }
}

// ---- operations ---------------------------------------------------------------------------

void TSlipLinesTab::SelectLastRow(int kind) {
  TStringGrid* grid = LineGrid(kind);
  TVesmarSlipItemList* lines = LineList(kind);
  // Row 0 is the heading, so the last of n lines is in row n. An empty list leaves the selection
  // where it was.
  if (lines && lines->Count() > 0) grid->SetRow(lines->Count());
}

void TSlipLinesTab::ApplyMainStaffs() {
  TVesmarSlip* slip = Slip();
  // Three separate settings: linking technique approaches, linking goods approaches, and giving
  // the main staff to the lines. Any combination may be on. This runs after lines are added, so
  // the new ones are covered.
  const TSlipEnv* env = LinesSlipEnv();
  if (env && env->ApplyMainStaffToApproach_Tech) slip->LinkTechApproaches(true);
  if (env && env->ApplyMainStaffToApproach_Item) slip->LinkItemApproaches(true);
  if (Environment && Environment->StaffDistribution.Enabled) slip->ApplyMainStaffToLines();
}

void TSlipLinesTab::ButtonAddClick(int kind) {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  TMenuSelectDlg* dlg = MenuSelectDlg();
  // Cancelling leaves the slip untouched.
  if (!dlg->Execute(kind, nullptr, kind == 0)) return;
  std::vector<TVesmarMenuItem*> menus;
  for (TVesmarMenuItem* m : *dlg->SelectedMenus) menus.push_back(m);
  AddMenus(kind, menus);
  bool sets = false;
  for (TVesmarSetMenu* set : *dlg->SelectedSetMenus) {
    slip->AddSetMenu(set);
    slip->Approaches()->AddMenuItems(set);
    sets = true;
  }
  ApplyMainStaffs();
  RefreshLines();
  // A set menu is not bound to the kind of the button that was pressed, so the last row of both
  // grids is selected.
  if (sets) {
    SelectLastRow(0);
    SelectLastRow(1);
  } else {
    SelectLastRow(kind);
  }
}

void TSlipLinesTab::AddMenus(int kind, const std::vector<TVesmarMenuItem*>& menus) {
  // Changes the slip without showing anything; the caller refreshes once after all menus are in.
  // AddMenu returns the index of the new line, and each menu added also gets an approach entry.
  TVesmarSlip* slip = Slip();
  TVesmarSlipItemList* lines = LineList(kind);
  if (!slip || !lines) return;
  for (TVesmarMenuItem* menu : menus) {
    TVesmarSlipItem* line = lines->GetItem(lines->AddMenu(menu));
    slip->Approaches()->AddMenuItem(menu);
    if (menu->PrepaidItemType == 1 && menu->PrepaidDose) {
      // The first use comes with the purchase: the dose line is free.
      TVesmarSlipItem* dose = lines->GetItem(lines->AddMenu(menu->PrepaidDose));
      // SourceLine ties the free dose to its purchase, and ButtonDeleteClick clears it when the
      // purchase goes. The discount equals the price, so a dose of 3,000 gets 3,000 off.
      dose->SourceLine = line;
      dose->Off = dose->Price;
      slip->Approaches()->AddMenuItem(menu->PrepaidDose);
    } else if (kind == 0 && menu->PrepaidItemType == 2) {
      // A dose chosen directly takes the reference of the customer's matching purchase when one is
      // found. The full discount below does not depend on that search.
      TCustomer* customer = slip->Customer();
      if (customer && customer->Menus())
        if (TVesmarMenuItem* bought = customer->Menus()->FindPrepaidForDose(menu)) line->PrepaidRefID = bought->PrepaidRefID;
      line->Off = line->Price;
    }
  }
}

void TSlipLinesTab::ButtonDeleteClick(int kind) {
  TStringGrid* grid = LineGrid(kind);
  TVesmarSlipItem* line = RowLine(kind, grid->Row());
  TVesmarSlip* slip = Slip();
  if (!line || !slip) return;
  // The approach entry is looked up through the line's ID, so this has to come before the line is
  // removed.
  if (TVesmarApproachItem* ap = slip->Approaches()->FindByMenu(kind, line->ID())) slip->Approaches()->Remove(ap);
  // A free dose that came with this purchase loses its link.
  for (TVesmarSlipItem* other : *LineList(kind))
    if (other->SourceLine == line) other->SourceLine = nullptr;
  // Comes after the links to the line are cleared, so no remaining line of this list points to one
  // that is gone. The grid rows still do until RefreshLines refills them.
  LineList(kind)->Remove(line);
  RefreshLines();
  // RefreshLines shows the approach tab again just when ForceApproachSalesToItemSales is on, and
  // an approach may have been removed either way.
  FEditor->RefreshApproach();
}

void TSlipLinesTab::SetLineCell(int kind, int col, int row, const QString& text) {
  // Takes typed text into the line behind the row. Headings, blank rows and read-only mode change
  // nothing, and text that is no whole number keeps the old value, so an emptied cell does not
  // become 0.
  TVesmarSlipItem* line = RowLine(kind, row);
  if (!line || FEditor->IsReadOnly()) return;
  qint64 value = 0;
  if (!LinesReadWhole(text, value)) return;
  if (col == 2)
    line->Price = Currency(static_cast<long long>(value));
  else if (kind == 0 && col == 3)
    line->Off = Currency(static_cast<long long>(value));
  else if (kind == 1 && col == 3)
    line->Count = static_cast<int>(std::clamp<qint64>(value, 1, 99));
  else if (kind == 1 && col == 5)
    line->Off = Currency(static_cast<long long>(value));
  else
    return;
  // Rewrites the entire row, because the calculated columns change with the edited one.
  ShowLineRow(kind, row);
  ShowLineTotal(kind);
}

void TSlipLinesTab::OffButtonClick(int kind, int row) {
  TVesmarSlipItem* line = RowLine(kind, row);
  if (!line) return;
  TOffInputDlg* dlg = OffInputDlg();
  // There is one line and nothing to divide. The choice is set before each use because
  // ButtonAllOffClick turns it on in the same dialog.
  dlg->SetDivideTypeVisible(false);
  if (!dlg->Execute(line->GetAmount(), Currency())) return;
  line->Off = dlg->Value;
  ShowLineRow(kind, row);
  ShowLineTotal(kind);
}

void TSlipLinesTab::ButtonAllOffClick(int kind) {
  TVesmarSlip* slip = Slip();
  TVesmarSlipItemList* lines = LineList(kind);
  if (!slip || !lines) return;
  TOffInputDlg* dlg = OffInputDlg();
  dlg->SetDivideTypeVisible(true);
  // The amount before discounts of the lines it discounts: this kind's, not the slip's.
  if (!dlg->Execute(lines->GetAmountTotal(), Currency())) return;
  // Mode 1 applies a rate to the lines of this kind; otherwise the entered amount is spread over
  // them in the way chosen in the dialog. When there is no line to take the amount, the user is
  // told and the grids are still refreshed.
  try {
    if (dlg->OffMode == 1)
      lines->ApplyDiscountRate(dlg->OffRate);
    else
      lines->DistributeDiscount(dlg->DivideType == 1, dlg->Value);
  } catch (const EArgumentError&) {
    ShowWarning(QStringLiteral("値引きを分配する明細がありません"));
  }
  RefreshLines();
}

void TSlipLinesTab::ButtonDiscountClick(int kind) {
  if (!DiscountList || !Slip()) return;
  // A temporary list holding the enabled discounts that apply to this kind. The dialog just
  // borrows it.
  TVesmarDiscountList choices(false);
  const auto wanted = kind == 0 ? TVesmarDiscount::akTech : TVesmarDiscount::akItem;
  for (TVesmarDiscount* d : *DiscountList)
    if (d->GetEnabled() && d->AppliesTo(wanted)) choices.AddItem(d, false);
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(false);
  dlg->SetEnabledOnly(true);
  dlg->SetList(&choices);
  const bool chosen = dlg->Execute();
  auto* discount = chosen ? static_cast<TVesmarDiscount*>(dlg->GetSelectedItem()) : nullptr;
  // The dialog outlives this method and choices does not, so the list is detached before
  // returning. The selection is fetched first, while the list is still attached.
  dlg->SetList(nullptr);
  if (discount) ApplyDiscount(discount);
}

void TSlipLinesTab::ApplyDiscount(const TVesmarDiscount* discount) {
  if (!discount || !Slip()) return;
  // The kind of the button narrows the choice offered; the discount itself is given the whole
  // slip, so both grids are refreshed.
  discount->ApplyToSlip(Slip());
  RefreshLines();
}

void TSlipLinesTab::ButtonPrepaidClick(int kind) {
  TVesmarSlip* slip = Slip();
  TCustomer* customer = slip ? slip->Customer() : nullptr;
  if (!customer || !customer->Menus()) return;
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(true);
  dlg->SetEnabledOnly(true);
  dlg->SetHeaderText(QStringLiteral("購入済みのプリペイドメニュー"));
  dlg->SetList(customer->Menus());
  const bool chosen = dlg->Execute();
  // The selection is copied before the list is detached from the dialog.
  std::vector<TVesmarMenuItem*> picked;
  if (chosen)
    for (int i = 0; i < dlg->Selection()->Count(); ++i)
      picked.push_back(static_cast<TVesmarMenuItem*>(dlg->Selection()->GetItem(i)));
  dlg->SetList(nullptr);
  // Turns multiple selection off again for the next user of the shared dialog.
  dlg->SetMultiSelect(false);
  TVesmarSlipItemList* lines = LineList(kind);
  bool added = false;
  for (TVesmarMenuItem* entry : picked) {
    // The dialog lists the customer's menus of both kinds, so entries of the other kind, and those
    // without a dose to use, are passed over.
    if (entry->ItemType != kind || !entry->PrepaidDose) continue;
    TVesmarSlipItem* line = lines->GetItem(lines->AddMenu(entry->PrepaidDose));
    // The line added is the dose, not the purchased menu. The reference ties it to the purchase it
    // is taken from, and the discount covers its whole amount because it was paid for then.
    line->PrepaidRefID = entry->PrepaidRefID;
    line->Off = kind == 0 ? line->Price : line->GetAmount();
    slip->Approaches()->AddMenuItem(entry->PrepaidDose);
    added = true;
  }
  if (!added) return;
  RefreshLines();
  SelectLastRow(kind);
}

bool TSlipLinesTab::ApplyTotalWithTax(const QString& text) {
  TVesmarSlip* slip = Slip();
  if (!slip) return false;
  // Full-width digits are accepted as well, and commas are dropped. Negative or unreadable input
  // gives a warning and leaves the slip unchanged.
  QString t = ToHalfWidth(text).trimmed();
  t.remove(u',');
  bool ok = false;
  const double entered = t.toDouble(&ok);
  if (!ok || entered < 0) {
    ShowWarning(QStringLiteral("数字を入力してください"));
    return false;
  }
  // Takes the tax out of the entered total: 1,000 at a rate of 0.1 gives 909.09, so the net is
  // 909. For a fraction type other than 0 halves go up; type 0 uses Round.
  const double x = entered / (1.0 + slip->TaxRate);
  const long long net = slip->FractionType != 0 ? static_cast<long long>(std::floor(x + 0.5)) : static_cast<long long>(Round(x));
  // The goods lines keep their own discounts: the technique lines take the rest.
  const Currency goodsOff = slip->Items()->GetDiscountTotal();
  auto spread = [&](long long target) {
    // The technique discount is what remains between the amount before discounts and the target,
    // less the goods discount. With 12,000 before discounts, 500 off goods and a target of 10,000,
    // the technique lines take 1,500. Each call passes the full discount and not a difference, so
    // DistributeDiscount must replace the earlier one.
    const Currency off = slip->GetSales(6) - Currency(target) - goodsOff;
    slip->Techs()->DistributeDiscount(true, off);
  };
  try {
    spread(net);
    // The tax of the net amount is rounded: step the net by a yen when that reaches the
    // entered total exactly.
    const Currency wanted(static_cast<long long>(std::llround(entered)));
    // Tries the nearest nets first and returns to the starting net after each miss, so that net
    // stands if no step fits. For 1,098 at a rate of 0.1 with the tax fraction cut, net 998 gives
    // 1,097, 997 gives 1,096 and 999 gives 1,098, where the loop stops.
    for (long long step : {-1LL, 1LL, -2LL, 2LL}) {
      if (slip->GetSales(3) == wanted) break;
      spread(net + step);
      if (slip->GetSales(3) == wanted) break;
      spread(net);
    }
  } catch (const EArgumentError&) {
    ShowWarning(QStringLiteral("値引きを分配する技術明細がありません"));
    return false;
  }
  // The goods lines were not touched, so their grid needs no refill.
  ShowTechLines();
  ShowTotals();
  return true;
}

void TSlipLinesTab::ButtonTaxInputClick() {
  TVesmarSlip* slip = Slip();
  if (!slip || slip->TaxType != 1) return;
  // The box opens with the present total, without separators. ApplyTotalWithTax shows its own
  // warnings, so its result is not needed here.
  QString value = FormatFloat(QStringLiteral("0"), slip->GetSales(3).ToExtended());
  if (!Dialogs().InputQuery(QStringLiteral("税込金額の入力"), QStringLiteral("税込金額を入力してください"), value)) return;
  ApplyTotalWithTax(value);
}

void TSlipLinesTab::ButtonCalcConfigClick() {
  if (!Slip()) return;
  // These settings change how the totals are worked out and not the lines, so showing the totals
  // is enough.
  if (SlipCalcConfigDlg()->Execute(Slip())) ShowTotals();
}

void TSlipLinesTab::ButtonPaymentClick() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  // The dialog works on the slip itself. These fields are copied beforehand so that a cancelled
  // dialog can be undone field by field.
  const uint8_t method = slip->PayMethod;
  const Currency cash = slip->CashSales, card = slip->CardSales, received = slip->ReceivedMoney;
  TStaff* staff = slip->SlipStaff;
  if (!PayDlg()->Execute(slip, true)) {
    slip->PayMethod = method;
    slip->CashSales = cash;
    slip->CardSales = card;
    slip->ReceivedMoney = received;
    slip->SlipStaff = staff;
  }
  // Runs after a cancel too, since the register staff and the amounts are shown from the slip in
  // either case.
  ShowPayment();
}

void TSlipLinesTab::ComboRegisterStaffChange() {
  if (FShowing || !Slip()) return;
  // The first entry has no data and yields null, which clears the slip's staff.
  Slip()->SlipStaff = static_cast<TStaff*>(ComboRegisterStaff->currentData().value<void*>());
}

void TSlipLinesTab::DrawLineCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  QFont font = canvas.font();
  const bool fixed = row == 0 || col == 0;
  font.setBold(fixed);
  canvas.setFont(font);
  // Headings and row numbers are grey and bold. The selected row is highlighted across all its
  // data cells, not just the current one.
  QColor back = fixed ? (row == 0 ? ToQColor(clBtnFace) : ToQColor(clBtnFace)) : Qt::white;
  if (!fixed && row == grid->Row()) back = ToQColor(clHighlight);
  canvas.fillRect(rect, back);
  const int kind = grid == GridTech ? 0 : 1;
  QColor text = ToQColor(fixed ? clBlack : LineColor(RowLine(kind, row)));
  // White replaces the line's own colour on the selected row, so blue and green show on the other
  // rows.
  if (!fixed && row == grid->Row()) text = Qt::white;
  canvas.setPen(text);
  const QRect inner = rect.adjusted(3, 0, -3, 0);
  // Headings are centred, names stand left, and numbers stand right so that their digits line up.
  const Qt::Alignment align = row == 0 ? Qt::AlignCenter : (col == 1 ? Qt::AlignLeft : Qt::AlignRight);
  canvas.drawText(inner, int(align | Qt::AlignVCenter), grid->Cells(col, row));
}
