/*
 * Edits how an amount is divided among the staff of a menu line, with one table row for each
 * possible number of staff. Execute copies DistributionList into Rates as fractions, FillControls
 * shows them as percentages, and Validate reads the grid back into Rates when OK is pressed. The
 * data is saved in two places: ButtonOKClick stores the settings in the environment, and Execute
 * rebuilds and saves DistributionList once the dialog has closed with mrOk. Until then the edits
 * live only in the controls and in Rates.
 */
#include "shell/options/DistributionListDlg.h"

#include "core/model/VesmarTechStaffs.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QPointer<TDistributionListDlg>& DistributionListDlgInstance() {
  static QPointer<TDistributionListDlg> dlg;
  return dlg;
}

}  // namespace

TDistributionListDlg::TDistributionListDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("DistributionListDlg"));
  setWindowTitle(QStringLiteral("分配比率設定"));
  SetHeaderText(QStringLiteral("メニュー担当の設定と、スタッフ数による金額の分配比率を設定します"));
  resize(560, 460);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 544, 360);
  auto* layout = new QVBoxLayout(body);
  CBoxEnabled = new QCheckBox(QStringLiteral("メニュー担当を入力する"), body);
  CBoxEnabled->setObjectName(QStringLiteral("CBoxEnabled"));
  layout->addWidget(CBoxEnabled);
  auto* countRow = new QHBoxLayout;
  SBoxMaxCount = new TXvSpinEdit(body);
  SBoxMaxCount->setObjectName(QStringLiteral("SBoxMaxCount"));
  // The lower limit of 1 also protects SBoxMaxCountChange, which divides by this value.
  SBoxMaxCount->SetMinValue(1);
  SBoxMaxCount->SetMaxValue(10);
  countRow->addWidget(SBoxMaxCount);
  countRow->addWidget(new QLabel(QStringLiteral("人まで入力できる"), body));
  countRow->addStretch();
  layout->addLayout(countRow);
  auto* mainRow = new QHBoxLayout;
  mainRow->addWidget(new QLabel(QStringLiteral("主担当の自動割り当て"), body));
  ComboApplyMainStaffToFirst = new QComboBox(body);
  ComboApplyMainStaffToFirst->setObjectName(QStringLiteral("ComboApplyMainStaffToFirst"));
  ComboApplyMainStaffToFirst->addItems({QStringLiteral("使用しない"), QStringLiteral("使用する"),
                                        QStringLiteral("技術メニューのみ使用する"),
                                        QStringLiteral("店販メニューのみ使用する")});
  mainRow->addWidget(ComboApplyMainStaffToFirst);
  mainRow->addStretch();
  layout->addLayout(mainRow);
  layout->addWidget(new QLabel(QStringLiteral("(単位：％)"), body));
  GridDistribution = new TStringGrid(body);
  GridDistribution->setObjectName(QStringLiteral("GridDistribution"));
  GridDistribution->SetFixedRows(1);
  GridDistribution->SetFixedCols(1);
  GridDistribution->SetOptions(GridDistribution->Options() | goEditing);
  // Only the cells of a row's own staff members can be chosen.
  GridDistribution->OnSelectCell = [](QObject*, int col, int row, bool& canSelect) {
    canSelect = col >= 1 && col <= row;
  };
  layout->addWidget(GridDistribution, 1);
  LabelMaxCount = new QLabel(body);
  LabelMaxCount->setObjectName(QStringLiteral("LabelMaxCount"));
  layout->addWidget(LabelMaxCount);
  connect(CBoxEnabled, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(SBoxMaxCount, qOverload<int>(&QSpinBox::valueChanged), this, [this] { SBoxMaxCountChange(); });
  // The button must not close the dialog by itself; ButtonOKClick sets mrOk only after the check,
  // the question and the saving of the settings.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject* s) { ButtonOKClick(s); };
}

// The check box depends on read-only alone, because it has to stay usable when it is off; the
// other controls also depend on its state and are left to UpdateControls.
void TDistributionListDlg::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  CBoxEnabled->setEnabled(!value);
  UpdateControls();
}

void TDistributionListDlg::UpdateControls() {
  const bool on = CBoxEnabled->isChecked() && !ReadOnly();
  SBoxMaxCount->setEnabled(on);
  ComboApplyMainStaffToFirst->setEnabled(on);
  GridDistribution->setEnabled(on);
  // goEditing is taken out first and put back only when editing is allowed, so the grid's other
  // options stay as they are.
  TGridOptions options = GridDistribution->Options() & ~goEditing;
  if (on) options |= goEditing;
  GridDistribution->SetOptions(options);
}

// Expects Rates to be filled by Execute, with at least n rates in the row for n staff.
void TDistributionListDlg::FillControls() {
  const TStaffDistributionEnv& env = Environment->StaffDistribution;
  CBoxEnabled->setChecked(env.Enabled);
  // The list has four entries, so a larger stored value is shown as the last one, index 3.
  ComboApplyMainStaffToFirst->setCurrentIndex(std::min<int>(env.ApplyMainStaffToFirst, 3));
  LabelMaxCount->setText(Format(QStringLiteral("最大%d人まで入力可能です"), {env.MaxStaffCount}));
  const int count = static_cast<int>(Rates.size());
  // Keeps one data column and one data row beside the fixed ones even when there are no rates yet.
  GridDistribution->SetColCount(std::max(count, 1) + 1);
  GridDistribution->SetRowCount(std::max(count + 1, 2));
  // The dialog is reused, so texts of the previous opening are wiped first; SBoxMaxCountChange
  // also takes an empty heading as the sign of a row not yet filled.
  for (int r = 0; r < GridDistribution->RowCount(); ++r)
    for (int c = 0; c < GridDistribution->ColCount(); ++c) GridDistribution->SetCells(c, r, QString());
  GridDistribution->SetCells(0, 0, QStringLiteral("最大人数"));
  for (int n = 1; n <= count; ++n) {
    GridDistribution->SetCells(n, 0, IntToStr(n) + QStringLiteral("人目"));
    GridDistribution->SetCells(0, n, IntToStr(n) + QStringLiteral("人"));
    // Fills the lower triangle only: the row for 3 staff gets columns 1 to 3. A rate of 0.335 is
    // shown as "33.5", with two decimals at most.
    for (int c = 1; c <= n; ++c)
      GridDistribution->SetCells(c, n, FormatFloat(QStringLiteral("0.##"), Rates[n - 1][c - 1] * 100.0));
  }
  // Without the blocker, setting the value would run SBoxMaxCountChange on the grid that has just
  // been filled.
  const QSignalBlocker block(SBoxMaxCount);
  SBoxMaxCount->SetValue(std::max(count, 1));
  // Called directly because toggled is emitted only when the check box really changes.
  UpdateControls();
}

void TDistributionListDlg::SBoxMaxCountChange() {
  const int n = SBoxMaxCount->Value();
  GridDistribution->SetColCount(n + 1);
  GridDistribution->SetRowCount(n + 1);
  // A row that already has its heading keeps the percentages typed into it; only a new one gets
  // headings and an even split.
  if (GridDistribution->Cells(n, 0).isEmpty()) {
    GridDistribution->SetCells(n, 0, IntToStr(n) + QStringLiteral("人目"));
    GridDistribution->SetCells(0, n, IntToStr(n) + QStringLiteral("人"));
    for (int c = 1; c <= n; ++c) GridDistribution->SetCells(c, n, IntToStr(100 / n));
  }
}

// Collects every message instead of stopping at the first, so the user sees them together. Rates
// is overwritten even when there are errors, so it may be used only after an empty result.
QStringList TDistributionListDlg::Validate() {
  QStringList lines;
  const int count = SBoxMaxCount->Value();
  Rates.assign(count, {});
  for (int n = 1; n <= count; ++n) {
    Rates[n - 1].assign(n, 0.0);
    // The total is compared as a whole percentage: 99.9 rounds to 100 and passes, 99 does not. A
    // cell that is not a number adds nothing here, so its row can be reported twice, for the text
    // and for the total.
    double sum = 0;
    for (int c = 1; c <= n; ++c) {
      const QString text = GridDistribution->Cells(c, n);
      double p = 0;
      if (TryStrToFloat(text.trimmed(), p) && !text.trimmed().isEmpty()) {
        Rates[n - 1][c - 1] = p / 100.0;
        sum += p / 100.0;
      } else {
        lines << text + QStringLiteral("は数値ではありません");
      }
    }
    // A half goes to the even number, as the money type rounds.
    if (std::nearbyint(sum * 100.0) != 100.0)
      lines << IntToStr(n) + QStringLiteral("人の時の比率の合計が100%になっていません");
  }
  return lines;
}

void TDistributionListDlg::ButtonOKClick(QObject*) {
  SetModalResult(mrNone);
  const QStringList lines = Validate();
  if (!lines.isEmpty()) {
    ShowError(lines.join(QStringLiteral("\r\n")));
    return;
  }
  if (Dialogs().MessageDlg(QStringLiteral("設定を保存します。\r\n\r\nよろしいですか？"), TMsgDlgType::mtInformation,
                           mbYes | mbCancel) != mrYes)
    return;
  TStaffDistributionEnv& env = Environment->StaffDistribution;
  env.Enabled = CBoxEnabled->isChecked();
  env.MaxStaffCount = SBoxMaxCount->Value();
  // currentIndex is -1 when nothing is selected; this stores 0 in that case.
  env.ApplyMainStaffToFirst = static_cast<uint8_t>(std::max(0, ComboApplyMainStaffToFirst->currentIndex()));
  // InputByID has no control in this dialog and is passed on with its present value.
  SaveStaffDistributionEnv(env.Enabled, env.MaxStaffCount, env.ApplyMainStaffToFirst, env.InputByID);
  SetModalResult(mrOk);
}

// Gives false when the environment or the list is missing or the dialog is cancelled. True means
// that the rates were taken into DistributionList, even if saving them failed and the error was
// shown.
bool TDistributionListDlg::Execute() {
  if (!Environment || !DistributionList) return false;
  // Users without the akAdmin role can look at the settings but not change them.
  SetReadOnly(!Environment->HasRole(akAdmin));
  Rates.clear();
  for (int i = 0; i < DistributionList->Count(); ++i) {
    const TDistribution* d = (*DistributionList)[i];
    std::vector<double> row;
    for (int p = 0; p < d->Rates()->Count(); ++p) row.push_back((*d->Rates())[p]->Rate);
    Rates.push_back(row);
  }
  FillControls();
  if (ShowModal() != mrOk) return false;
  // Rebuilt from nothing, because the number of rows may have changed. Entry n - 1 is the split
  // for n staff, the same order in which the rows were read above.
  DistributionList->Clear();
  for (size_t n = 1; n <= Rates.size(); ++n) {
    std::unique_ptr<TDistribution> d = TDistribution::NewWithStaffCount(static_cast<int>(n));
    for (size_t p = 0; p < n; ++p) (*d->Rates())[static_cast<int>(p)]->Rate = Rates[n - 1][p];
    // release gives up the unique_ptr's hold, so the entry is not destroyed at the end of the loop
    // pass.
    DistributionList->Add(d.release());
  }
  if (!GetDModuleMaster()->SaveDistributions())
    ShowError(QStringLiteral("分配比率を保存できませんでした。\r\nもう一度保存してください。"));
  return true;
}

// One dialog serves all calls; Execute reads the current settings and rates into it each time.
TDistributionListDlg* GetDistributionListDlg() {
  QPointer<TDistributionListDlg>& dlg = DistributionListDlgInstance();
  if (!dlg) dlg = TCustomSmallDlg::Create<TDistributionListDlg>();
  return dlg;
}

void FreeDistributionListDlg() { delete DistributionListDlgInstance().data(); }
