#include "salary/ledger/VesmarStaffSalaryListFm.h"

#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QHBoxLayout>
#include <QComboBox>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The captions of the fixed columns between and after the collected ones.
const QString kTransport = QStringLiteral("交通費");
const QString kGrossPay = QStringLiteral("総支給額");
const QString kDeductionTotal = QStringLiteral("控除計");
const QString kNetPay = QStringLiteral("差引支給額");

constexpr int kFixedListColumns = 2;  // "ID" and "氏名"
constexpr int kListDefaultWidth = 64;

}  // namespace

Currency SumSlipRowsByCaption(const TQaSalarySlip* slip, const QString& caption) {
  Currency sum;
  const TQaSalaryRowList* rows = slip->Rows();
  for (int i = 0; i < rows->Count(); ++i) {
    const TQaSalaryRow* row = rows->GetItem(i);
    if (row->Caption == caption) sum += row->GetValue();
  }
  return sum;
}

TFormStaffSalaryList::TFormStaffSalaryList(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FListProject(std::make_unique<TVesmarSalaryProject>()) {
  setObjectName(QStringLiteral("FormStaffSalaryList"));
  SetCaption(QStringLiteral("給与明細一覧"));

  PanelOption = new QWidget(ClientArea);
  PanelOption->setObjectName(QStringLiteral("PanelOption"));
  auto* option = new QHBoxLayout(PanelOption);
  option->setContentsMargins(8, 2, 8, 2);
  CBoxDoneOnly = new QCheckBox(QStringLiteral("入力済みのスタッフのみ表示"), PanelOption);
  CBoxDoneOnly->setObjectName(QStringLiteral("CBoxDoneOnly"));
  CBoxDoneOnly->setChecked(true);
  option->addWidget(CBoxDoneOnly);
  option->addStretch();

  GridData = MakeAnalyzeGrid(ClientArea, "GridData", false);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridDataTopLeftChanged(); };
  LabelBasis = new QLabel(ClientArea);
  LabelBasis->setObjectName(QStringLiteral("LabelBasis"));
  LabelBasis->setWordWrap(true);

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PanelOption);
  layout->addWidget(GridData, 1);
  layout->addWidget(LabelBasis);
  connect(CBoxDoneOnly, &QCheckBox::toggled, this, [this](bool) { CBoxDoneOnlyClick(); });
}

TFormStaffSalaryList::~TFormStaffSalaryList() = default;

// Slips are stored by the project page meanwhile: the month is read again on every showing.
void TFormStaffSalaryList::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  RunLoadData();
}

void TFormStaffSalaryList::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  SetTermMode(1);
  SetTaxType(0);
  ComboShop->setEnabled(false);
  PanelOffice->setVisible(false);
}

void TFormStaffSalaryList::UpdateTitle() {
  SetTitle(QStringLiteral("  ") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), StartDate) +
           QStringLiteral("度給与明細書"));
}

void TFormStaffSalaryList::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  FListProject->Year = YearOf(StartDate);
  FListProject->Month = MonthOf(StartDate);
  TDModuleSalary* dm = GetDModuleSalary();
  dm->LoadStaffDefs(SalaryStaffs);
  dm->LoadProject(FListProject.get());
  CollectPayTotalItems();
  CollectDeductionItems();
  FillGrid();
}

void TFormStaffSalaryList::CollectItems(QStringList& list, uint8_t calcType, uint8_t rowType, bool skipPayTotals) {
  list.clear();
  QSet<QString> seen;
  const TQaSalarySlipList* slips = FListProject->Slips();
  for (int i = 0; i < slips->Count(); ++i) {
    const TQaSalarySlip* slip = slips->GetItem(i);
    if (seen.contains(slip->TemplateID)) continue;
    seen.insert(slip->TemplateID);
    const TQaSalaryRowList* rows = slip->Rows();
    for (int k = 0; k < rows->Count(); ++k) {
      const TQaSalaryRow* row = rows->GetItem(k);
      if (row->CalcType != calcType || row->RowType != rowType) continue;
      if (skipPayTotals && (row->Caption == kGrossPay || row->Caption == kNetPay)) continue;
      if (!list.contains(row->Caption, Qt::CaseInsensitive)) list << row->Caption;
    }
  }
}

void TFormStaffSalaryList::CollectPayTotalItems() { CollectItems(FPayTotalItems, scPayment, srTotal, true); }

void TFormStaffSalaryList::CollectDeductionItems() { CollectItems(FDeductionItems, scDeduction, srAmount, false); }

void TFormStaffSalaryList::FillGrid() {
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  QStringList header{QStringLiteral("ID"), QStringLiteral("氏名")};
  header << FPayTotalItems << kTransport << kGrossPay << FDeductionItems << kDeductionTotal << kNetPay;
  g->SetColCount(static_cast<int>(header.size()));
  for (int c = 0; c < header.size(); ++c) g->SetCells(c, 0, header.at(c));
  g->SetFixedCols(kFixedListColumns);

  const int grossCol = static_cast<int>(header.indexOf(kGrossPay, kFixedListColumns + FPayTotalItems.size()));
  const int deductionCol = static_cast<int>(header.size()) - 2;
  const int netCol = static_cast<int>(header.size()) - 1;
  int reckoned = 0, differing = 0;
  int r = 1;
  const TSalaryStaffList* staffs = FListProject->Staffs();
  for (int i = 0; i < staffs->Count(); ++i) {
    TSalaryStaff* member = staffs->GetItem(i);
    if (!member->SalaryEnabled) continue;
    TQaSalarySlip* slip = FListProject->FindStaffSlip(member);
    if (!slip && CBoxDoneOnly->isChecked()) continue;
    if (g->RowCount() <= r) g->SetRowCount(r + 1);
    g->SetObjects(0, r, member);
    g->SetCells(0, r, QString::number(member->ID()));
    g->SetCells(1, r, member->GetFullName());
    if (slip) {
      const TSalarySlipTotals totals = SalarySlipTotals(slip);
      for (int c = kFixedListColumns; c < header.size(); ++c) {
        const QString& caption = header.at(c);
        Currency value;
        if (c == grossCol)
          value = totals.Gross;
        else if (c == deductionCol)
          value = totals.Deductions;
        else if (c == netCol)
          value = totals.Net;
        else
          value = SumSlipRowsByCaption(slip, caption);
        g->SetCells(c, r, FormatCurr(QStringLiteral(",0"), value));
      }
      if (!totals.HasGrossRow || !totals.HasDeductionRow) ++reckoned;
      if (!totals.NetAgrees()) {
        g->SetObjects(netCol, r, &FNetDiffers);
        ++differing;
      }
    }
    ++r;
  }
  g->SetRowCount(std::max(r, 2));
  // The basis of the three last columns, in one line under the list.
  QString basis = QStringLiteral("差引支給額は総支給額から控除計を引いた額です。");
  if (reckoned > 0) basis += QStringLiteral("総支給額・控除計の行がない明細は、支給・控除の金額行の合計で表しています。");
  if (differing > 0)
    basis += QStringLiteral("色の付いた差引支給額は明細の差引支給額と合いません（給与設定 → 給与システムで「差引支給額」の合計を確かめてください）。");
  LabelBasis->setText(basis);
  g->SetFixedRows(1);
  SizeColumns();
  g->InvalidateGrid();
}

void TFormStaffSalaryList::SizeColumns() {
  TStringGrid* g = GridData;
  g->SetDefaultColWidth(kListDefaultWidth);
  g->SetColWidths(0, 32);
  g->SetColWidths(1, 100);
  const QFontMetrics metrics(g->font());
  for (int c = kFixedListColumns; c < g->ColCount(); ++c)
    g->SetColWidths(c, std::max(kListDefaultWidth, metrics.horizontalAdvance(g->Cells(c, 0)) + 4));
}

void TFormStaffSalaryList::CBoxDoneOnlyClick() { FillGrid(); }

// ---- painting ---------------------------------------------------------------------------------

void TFormStaffSalaryList::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 2;
  if (row == 0) {
    background = clGridHeaderLight;
    alignment = 1;
  } else {
    if (col == 0) {
      background = clGridFixedGreen;
    } else if (col == 1) {
      background = clGridRowLabel;
      alignment = 0;
    }
    if (GridData->Objects(col, row) == &FNetDiffers) background = clGridSalmon;
    if (row == GridData->Row()) background = clGridCurrentRow;
  }
  PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), background, alignment);
}

void TFormStaffSalaryList::GridDataTopLeftChanged() { GridData->InvalidateGrid(); }

void TFormStaffSalaryList::PrintCellFormat(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clGridHeaderLight;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = clGridFixedGreen;
    param.HorzAlign = 2;
  } else if (col == 1) {
    param.Color = clGridRowLabel;
  } else {
    param.HorzAlign = 2;
  }
}

// ---- print and export -------------------------------------------------------------------------

void TFormStaffSalaryList::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, PrintCellFormat);
}

void TFormStaffSalaryList::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormStaffSalaryList* GetFormStaffSalaryList() {
  static QPointer<TFormStaffSalaryList> page;
  if (!page) page = CreateChildPage<TFormStaffSalaryList>();
  return page;
}
