/*
 * Lets the user choose consistency repairs on the slip data and a period, then runs them with a
 * backup and progress display. The dialog moves through three pages: choices, progress and result.
 * ButtonOKClick starts RunMaintenance, which checks the input, asks for confirmation, backs up the
 * tables and only then calls Run, by default ModuleRun, which passes the work to the shared
 * utility module. The module reports back through two callbacks that move the bars. After a
 * completed run FClosing turns the same OK button into the one that closes the dialog, and
 * ResetControls undoes this at the next opening.
 */
#include "shell/options/SlipUtilityDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "shell/options/FormOption.h"
#include "shell/start/VesmarApplication.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/dates/XvDatePicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tables the maintenance changes, copied before a run: the slip tables, and the stock
// movements when they are saved again.
QStringList SlipUtilityBackupMasks(TSlipMaintenanceKinds kinds) {
  // The result depends on the chosen kinds: the slip tables are in every backup, the stock table
  // only when the stock kind is set. A new kind that changes other tables needs its mask added
  // here, or the backup would not cover them.
  QStringList masks{QStringLiteral("Slip*")};
  if (kinds & SlipMaintenanceBit(TSlipMaintenanceKind::smStock)) masks << QStringLiteral("Stock");
  return masks;
}

// The QPointer turns null when the dialog is destroyed elsewhere, and GetSlipUtilityDlg then
// creates a new one.
QPointer<TSlipUtilityDlg>& SlipUtilityDlgInstance() {
  static QPointer<TSlipUtilityDlg> dlg;
  return dlg;
}

QCheckBox* SlipUtilityCheckBox(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  layout->addWidget(box);
  return box;
}

QLabel* SlipUtilityTitle(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// QProgressBar shows a busy animation for the range 0 to 0, so the maximum is at least 1: position
// 0 of 0 becomes an empty bar from 0 to 1. The position is clamped because QProgressBar ignores
// values outside its range; 7 of 5 shows as full. The range has to be set before the value for the
// same reason.
void SlipUtilitySetBar(QProgressBar* bar, int position, int max) {
  const int top = std::max(max, 1);
  bar->setRange(0, top);
  bar->setValue(std::clamp(position, 0, top));
}

// Enables OK and Cancel again however the run ends.
class TSlipUtilityButtonsBack {
 public:
  explicit TSlipUtilityButtonsBack(TSlipUtilityDlg* dlg) : FDlg(dlg) {}
  ~TSlipUtilityButtonsBack() { Release(); }
  TSlipUtilityButtonsBack(const TSlipUtilityButtonsBack&) = delete;
  TSlipUtilityButtonsBack& operator=(const TSlipUtilityButtonsBack&) = delete;
  // Acts only once. An early call lets the buttons work before the scope ends, and the destructor
  // then finds FDlg null. The QPointer also covers a dialog that was destroyed in the meantime.
  void Release() {
    if (!FDlg) return;
    FDlg->ButtonOK->setEnabled(true);
    FDlg->ButtonCancel->setEnabled(true);
    FDlg = nullptr;
  }

 private:
  QPointer<TSlipUtilityDlg> FDlg;
};

}  // namespace

TSlipUtilityDlg::TSlipUtilityDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SlipUtilityDlg"));
  setWindowTitle(QStringLiteral("伝票データの保守"));
  SetHeaderText(QStringLiteral("伝票データの整合性をチェックし修正を行います"));
  resize(480, 560);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 464, 460);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  PageMain = new QStackedWidget(body);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  bodyLayout->addWidget(PageMain);

  // ---- start page: the kinds and the period ----
  SheetStart = new QWidget(PageMain);
  SheetStart->setObjectName(QStringLiteral("SheetStart"));
  auto* start = new QVBoxLayout(SheetStart);
  auto* kinds = new QGroupBox(QStringLiteral("処理項目"), SheetStart);
  auto* kindsLayout = new QVBoxLayout(kinds);
  CBoxCategory = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxCategory", "メニューカテゴリの整合性");
  CBoxCustomerType = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxCustomerType", "新規・再来・固定の再設定");
  CBoxDate = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxDate", "伝票明細日付の整合性");
  CBoxStock = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxStock", "商品在庫在庫の再保存");
  CBoxCustomerParam = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxCustomerParam", "伝票顧客情報の整合性");
  CBoxWork = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxWork", "作業データの整合性");
  CBoxStaff = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxStaff", "担当者の整合性");
  CGBoxTaxType = new TCheckGroupBox(QStringLiteral("消費税の入力方式"), kinds);
  CGBoxTaxType->setObjectName(QStringLiteral("CGBoxTaxType"));
  auto* taxTypeLayout = new QHBoxLayout(CGBoxTaxType);
  RadioInnerTax = new QRadioButton(QStringLiteral("内税入力に変更"), CGBoxTaxType);
  RadioInnerTax->setObjectName(QStringLiteral("RadioInnerTax"));
  RadioOuterTax = new QRadioButton(QStringLiteral("外税入力に変更"), CGBoxTaxType);
  RadioOuterTax->setObjectName(QStringLiteral("RadioOuterTax"));
  // Each pair of choices in a group of its own: the two pairs share the start page.
  auto* taxTypeButtons = new QButtonGroup(this);
  taxTypeButtons->addButton(RadioInnerTax);
  taxTypeButtons->addButton(RadioOuterTax);
  taxTypeLayout->addWidget(RadioInnerTax);
  taxTypeLayout->addWidget(RadioOuterTax);
  taxTypeLayout->addStretch();
  kindsLayout->addWidget(CGBoxTaxType);
  CBoxNextDate = SlipUtilityCheckBox(kinds, kindsLayout, "CBoxNextDate", "次回予定日の自動設定");
  auto* rateRow = new QHBoxLayout;
  CBoxTaxRate = new QCheckBox(QStringLiteral("税率の変更"), kinds);
  CBoxTaxRate->setObjectName(QStringLiteral("CBoxTaxRate"));
  // Whole percentages from 0 to 10. Since 0 is a valid rate, SelectedOptions needs a different
  // value, -1, for "no change".
  SBoxTaxRate = new TXvSpinEdit(kinds);
  SBoxTaxRate->setObjectName(QStringLiteral("SBoxTaxRate"));
  SBoxTaxRate->SetMinValue(0);
  SBoxTaxRate->SetMaxValue(10);
  SBoxTaxRate->SetValue(8);
  rateRow->addWidget(CBoxTaxRate);
  rateRow->addWidget(SBoxTaxRate);
  rateRow->addWidget(new QLabel(QStringLiteral("%"), kinds));
  rateRow->addStretch();
  kindsLayout->addLayout(rateRow);
  start->addWidget(kinds);

  auto* periodRow = new QHBoxLayout;
  RadioAll = new QRadioButton(QStringLiteral("全ての伝票"), SheetStart);
  RadioAll->setObjectName(QStringLiteral("RadioAll"));
  RadioAll->setChecked(true);
  RadioTerm = new QRadioButton(QStringLiteral("期間を指定する"), SheetStart);
  RadioTerm->setObjectName(QStringLiteral("RadioTerm"));
  auto* periodButtons = new QButtonGroup(this);
  periodButtons->addButton(RadioAll);
  periodButtons->addButton(RadioTerm);
  periodRow->addWidget(RadioAll);
  periodRow->addWidget(RadioTerm);
  periodRow->addStretch();
  start->addLayout(periodRow);
  GroupTerm = new QGroupBox(QStringLiteral("期間"), SheetStart);
  GroupTerm->setObjectName(QStringLiteral("GroupTerm"));
  auto* termLayout = new QHBoxLayout(GroupTerm);
  termLayout->addWidget(new QLabel(QStringLiteral("開始："), GroupTerm));
  DBoxStart = new TDateTimePicker(GroupTerm);
  DBoxStart->setObjectName(QStringLiteral("DBoxStart"));
  termLayout->addWidget(DBoxStart);
  termLayout->addWidget(new QLabel(QStringLiteral("～ 終了："), GroupTerm));
  DBoxEnd = new TDateTimePicker(GroupTerm);
  DBoxEnd->setObjectName(QStringLiteral("DBoxEnd"));
  termLayout->addWidget(DBoxEnd);
  start->addWidget(GroupTerm);
  start->addStretch();
  // The first and last day of the current month, so on 14 February of a common year the 1st and
  // the 28th. This is set only here: ResetControls leaves the dates alone, and a period entered
  // earlier is still there at the next opening.
  const TDateTime today = Date();
  DBoxStart->SetDate(StartOfTheMonth(today));
  DBoxEnd->SetDate(EndOfTheMonth(today));
  PageMain->addWidget(SheetStart);

  // ---- progress page ----
  SheetProgress = new QWidget(PageMain);
  SheetProgress->setObjectName(QStringLiteral("SheetProgress"));
  auto* progress = new QVBoxLayout(SheetProgress);
  progress->addWidget(SlipUtilityTitle(SheetProgress, QStringLiteral("伝票データの保守を実行しています")));
  LabelProgress = new QLabel(SheetProgress);
  LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
  progress->addWidget(LabelProgress);
  ProgressBar1 = new QProgressBar(SheetProgress);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  progress->addWidget(ProgressBar1);
  progress->addWidget(new QLabel(QStringLiteral("全体の作業状況"), SheetProgress));
  ProgressBar2 = new QProgressBar(SheetProgress);
  ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
  progress->addWidget(ProgressBar2);
  progress->addStretch();
  PageMain->addWidget(SheetProgress);

  // ---- result page ----
  SheetResult = new QWidget(PageMain);
  SheetResult->setObjectName(QStringLiteral("SheetResult"));
  auto* result = new QVBoxLayout(SheetResult);
  result->addWidget(SlipUtilityTitle(SheetResult, QStringLiteral("処理は全て完了しました")));
  LabelOrphans = new QLabel(SheetResult);
  LabelOrphans->setObjectName(QStringLiteral("LabelOrphans"));
  LabelOrphans->setWordWrap(true);
  // Hidden until a run counts details without a slip; RunMaintenance hides it again before each
  // run.
  LabelOrphans->setVisible(false);
  result->addWidget(LabelOrphans);
  result->addStretch();
  PageMain->addWidget(SheetResult);

  // Connected after RadioAll was checked above, so that first check does not reach
  // ApplyTermChoice. ResetControls calls it explicitly for this reason.
  connect(RadioAll, &QRadioButton::toggled, this, [this] { ApplyTermChoice(); });
  connect(CBoxTaxRate, &QCheckBox::toggled, this, [this](bool on) { SBoxTaxRate->setEnabled(on); });
  // The button must not close the dialog by itself, since the first click starts the run and only
  // a click after completion ends the dialog.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject* s) { ButtonOKClick(s); };
  // The work goes through a replaceable member, so the dialog can be driven with another function
  // in place of the real module. RunMaintenance falls back to ModuleRun when it is empty.
  Run = [this](TSlipMaintenanceKinds kinds, const TSlipMaintenanceOptions& options, TDateTime startDate,
               TDateTime endDate) { ModuleRun(kinds, options, startDate, endDate); };
}

// Sets the state on every descendant as well as on the group. In Qt a child that was disabled
// explicitly stays disabled when its parent is enabled, so the same loop has to run in both
// directions.
void TSlipUtilityDlg::ApplyTermChoice() {
  const bool term = !RadioAll->isChecked();
  GroupTerm->setEnabled(term);
  for (QWidget* w : GroupTerm->findChildren<QWidget*>()) w->setEnabled(term);
}

// Because the instance is reused, everything a finished run changed has to be put back: the page,
// the caption of OK, the hidden Cancel button and FClosing. If FClosing stayed set, the first
// click would close the dialog without running anything.
void TSlipUtilityDlg::ResetControls() {
  RadioAll->setChecked(true);
  // Needed even right after the check above: if RadioAll was already checked, no toggled signal is
  // emitted.
  ApplyTermChoice();
  FClosing = false;
  ButtonOK->SetCaption(QStringLiteral("実行"));
  ButtonOK->setVisible(true);
  ButtonOK->setEnabled(true);
  ButtonCancel->setVisible(true);
  ButtonCancel->setEnabled(true);
  PageMain->setCurrentWidget(SheetStart);
  LabelProgress->clear();
  SlipUtilitySetBar(ProgressBar1, 0, 1);
  SlipUtilitySetBar(ProgressBar2, 0, 1);
  CBoxCategory->setChecked(true);
  for (QCheckBox* box : {CBoxCustomerType, CBoxDate, CBoxStock, CBoxCustomerParam, CBoxWork, CBoxNextDate, CBoxTaxRate})
    box->setChecked(false);
  // CBoxStaff keeps the choice of the previous opening.
  CGBoxTaxType->SetChecked(false);
  RadioInnerTax->setChecked(true);
  // The next-date kind is offered only while the ABC setting is enabled. Its check mark was
  // cleared above, and SelectedKinds ignores the box while it is hidden.
  CBoxNextDate->setVisible(Environment && Environment->ABC.Enabled);
  SBoxTaxRate->setEnabled(CBoxTaxRate->isChecked());
}

int TSlipUtilityDlg::Execute() {
  ResetControls();
  return ShowModal();
}

// Builds one bit set from the check boxes; 0 means that nothing was chosen. For the next-date box
// isHidden() is used because it tells whether the box itself was hidden, while isVisible() is also
// false when the dialog or its page is not showing.
TSlipMaintenanceKinds TSlipUtilityDlg::SelectedKinds() const {
  using K = TSlipMaintenanceKind;
  const std::pair<bool, K> chosen[] = {
      {CBoxCategory->isChecked(), K::smMenuCategory},
      {CBoxCustomerType->isChecked(), K::smCustomerType},
      {CBoxDate->isChecked(), K::smDetailDate},
      {CBoxStock->isChecked(), K::smStock},
      {CBoxCustomerParam->isChecked(), K::smCustomerInfo},
      {CBoxWork->isChecked(), K::smWork},
      {CBoxStaff->isChecked(), K::smStaff},
      {CGBoxTaxType->Checked(), K::smTaxType},
      {CBoxNextDate->isChecked() && !CBoxNextDate->isHidden(), K::smNextDate},
      {CBoxTaxRate->isChecked(), K::smTaxRate},
  };
  TSlipMaintenanceKinds kinds = 0;
  for (const auto& [on, kind] : chosen)
    if (on) kinds |= SlipMaintenanceBit(kind);
  return kinds;
}

TSlipMaintenanceOptions TSlipUtilityDlg::SelectedOptions() const {
  TSlipMaintenanceOptions options;
  // 0 leaves the tax entry method as it is, 1 changes to tax-exclusive entry and 2 to
  // tax-inclusive entry. The radio buttons count only while the group is checked, as one of them
  // stays selected even when it is not.
  options.TaxType = !CGBoxTaxType->Checked() ? 0 : RadioInnerTax->isChecked() ? 2 : 1;
  options.TaxRate = CBoxTaxRate->isChecked() ? SBoxTaxRate->Value() : -1;
  return options;
}

// Lists the chosen kinds and adds a note for each of the three with side effects or a long running
// time. The flag tells the caller to show a warning instead of a plain information box; callers
// that don't need it may pass null.
QString TSlipUtilityDlg::ConfirmationText(TSlipMaintenanceKinds kinds, bool* warning) {
  using K = TSlipMaintenanceKind;
  const auto chosen = [kinds](K kind) { return (kinds & SlipMaintenanceBit(kind)) != 0; };
  QStringList lines;
  // Kind numbers are bit positions, so a set of 9 (bits 0 and 3) gives the two names of kinds 0
  // and 3. The limit of 10 matches the ten kinds in SelectedKinds and has to grow with them, or a
  // new kind would run without being named in the question.
  for (int kind = 0; kind < 10; ++kind) {
    if (!(kinds & (1u << kind))) continue;
    QString name;
    GetSlipMaintenanceName(kind, name);
    lines << QStringLiteral("■") + name;
  }
  lines << QStringLiteral("が選択されています") << QString();
  bool noted = false;
  if (chosen(K::smCustomerType)) {
    lines << QStringLiteral("※「") + GetSlipMaintenanceName(K::smCustomerType) + QStringLiteral("」が選択されています。")
          << QStringLiteral("　指定した期間に最初に存在する伝票が「新規」になりますので注意してください。") << QString();
    noted = true;
  }
  if (chosen(K::smStock)) {
    lines << QStringLiteral("※「") + GetSlipMaintenanceName(K::smStock) + QStringLiteral("」にはかなり時間がかかります。")
          << QString();
    noted = true;
  }
  if (chosen(K::smTaxType)) {
    lines << QStringLiteral("※消費税の入力方法を変更すると過去の売上金額などが変更されます。")
          << QStringLiteral("　弊社からの指定以外では行わないようにしてください。") << QString();
    noted = true;
  }
  lines << QStringLiteral("以上の項目について処理を実行します。") << QStringLiteral("よろしいですか？");
  if (warning) *warning = noted;
  return lines.join(QStringLiteral("\r\n"));
}

void TSlipUtilityDlg::ButtonOKClick(QObject*) {
  // Set only after a completed run, when the button reads "完了".
  if (FClosing) {
    SetModalResult(mrOk);
    return;
  }
  SetModalResult(mrNone);
  RunMaintenance();
}

// Carries out one run from the checks to the result page. Every return before the backup has
// succeeded leaves the data untouched. The order matters from there on: the progress page and
// counters are prepared first, then the guard that announces changed slips is created, then the
// work starts.
void TSlipUtilityDlg::RunMaintenance() {
  ButtonOK->setEnabled(false);
  ButtonCancel->setEnabled(false);
  // From here on every return, also those for wrong input, gives the buttons back.
  TSlipUtilityButtonsBack buttonsBack(this);

  // For all slips the period runs from day 0 of the TDateTime calendar up to today.
  TDateTime startDate = 0;
  TDateTime endDate = Date();
  if (!RadioAll->isChecked()) {
    // DateOf drops the time part, which EndOfTheMonth supplies in the default end date, so whole
    // days are compared. The same day at both ends is accepted as a period of one day.
    startDate = DateOf(DBoxStart->Date());
    endDate = DateOf(DBoxEnd->Date());
    if (startDate > endDate) {
      ShowError(QStringLiteral("期間の指定が不正です"));
      return;
    }
  }
  const TSlipMaintenanceKinds kinds = SelectedKinds();
  if (kinds == 0) {
    ShowMessage(QStringLiteral("処理項目を選択してください"));
    return;
  }
  bool warning = false;
  const QString text = ConfirmationText(kinds, &warning);
  if (Dialogs().MessageDlg(text, warning ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation, mbYes | mbCancel) !=
      mrYes)
    return;
  // An empty folder name means there is no backup, and the run stops before anything is changed.
  // The name is kept for the error message, which tells the user where the earlier data lies.
  const QString backupFolder = TFormOption::OptionBackupTables(SlipUtilityBackupMasks(kinds));
  if (backupFolder.isEmpty()) return;

  PageMain->setCurrentWidget(SheetProgress);
  LabelProgress->clear();
  SlipUtilitySetBar(ProgressBar1, 0, 1);
  SlipUtilitySetBar(ProgressBar2, 0, TDModuleUtility::SlipMaintenanceStepCount(kinds));
  LabelOrphans->setVisible(false);
  // The module is shared and outlives a run, so the count of an earlier run would otherwise show
  // up on this result page.
  GetDModuleUtility()->OrphanDetailRows = 0;
  // The work runs in this same call, without returning to the event loop. repaint() draws at once,
  // whereas update() would only queue the drawing.
  if (isVisible()) repaint();
  // The run rewrites settled slips, also when it stops half-way (a step that failed rolls
  // its own rows back): the pages that show them read again.
  struct TSlipsChanged {
    ~TSlipsChanged() {
      GetDModuleSlip()->NoteSettledSlipsChanged();
      ShowStoreNotice(GetDModuleSlip()->Notice);
    }
  } slipsChanged;
  try {
    if (Run)
      Run(kinds, SelectedOptions(), startDate, endDate);
    else
      ModuleRun(kinds, SelectedOptions(), startDate, endDate);
  } catch (const EAbort&) {
    return;
  } catch (const std::exception& e) {
    // Gives the buttons back before the message box opens, not only after the user has closed it.
    buttonsBack.Release();
    ShowRunError(e, backupFolder);
    return;
  }
  if (PageMain->currentWidget() == SheetProgress) {
    // Fills the overall bar whatever the last step reported.
    SlipUtilitySetBar(ProgressBar2, ProgressBar2->maximum(), ProgressBar2->maximum());
    if (const int orphans = GetDModuleUtility()->OrphanDetailRows; orphans > 0) {
      LabelOrphans->setText(QStringLiteral("伝票が見つからない明細が %1 件ありました。これらの日付は変更していません。"
                                           "（伝票番号はエラーログに記録しました）")
                                .arg(orphans));
      LabelOrphans->setVisible(true);
    }
    PageMain->setCurrentWidget(SheetResult);
    ButtonOK->SetCaption(QStringLiteral("完了"));
    // The next click on OK now closes the dialog with mrOk. Cancel is hidden because the work is
    // done and can no longer be called off.
    FClosing = true;
    ButtonCancel->setVisible(false);
  }
}

// Splits one error into two texts: a log line with the class name, message and database detail,
// and a message for the user that names the backup folder.
void TSlipUtilityDlg::ShowRunError(const std::exception& error, const QString& backupFolder) {
  const auto* ours = dynamic_cast<const Exception*>(&error);
  QString logged = ExceptionMessage(error);
  // simplified() turns line breaks and runs of spaces in the database detail into single spaces,
  // so that the detail adds no further lines to the log entry.
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&error); db && !db->Detail().isEmpty())
    logged += QStringLiteral(" [") + db->Detail().simplified() + u']';
  AddErrorLogLine(QStringLiteral(" [") + ErrorClassName(error) + QStringLiteral("] 伝票データの保守: ") + logged);
  // Our own errors carry a Japanese message; any other error's text is for the log only.
  QString text = QStringLiteral("伝票データの保守中にエラーが発生したため、処理を中止しました。");
  if (ours && !ours->Message().isEmpty()) text += QStringLiteral("\r\n\r\n") + ours->Message();
  text += QStringLiteral("\r\n\r\nエラーの起きた項目から後の処理は行われていません。\r\n"
                         "実行前の伝票データは次のフォルダに保存してあります：\r\n") +
          backupFolder;
  ShowError(text);
}

// Progress within the current step, with its caption; UtilityStepProgress moves the bar for the
// run as a whole. Both draw at once, for the event loop does not run between the reports.
void TSlipUtilityDlg::UtilityProgress(int position, int max, const QString& caption) {
  LabelProgress->setText(caption);
  SlipUtilitySetBar(ProgressBar1, position, max);
  if (isVisible()) repaint();
}

void TSlipUtilityDlg::UtilityStepProgress(int position, int max) {
  SlipUtilitySetBar(ProgressBar2, position, max);
  if (isVisible()) repaint();
}

void TSlipUtilityDlg::ModuleRun(TSlipMaintenanceKinds kinds, const TSlipMaintenanceOptions& options,
                                TDateTime startDate, TDateTime endDate) {
  TDModuleUtility* module = GetDModuleUtility();
  // The callbacks stay assigned to the shared module after the run. They hold a QPointer instead
  // of a bare this, so a later report after the dialog is gone does nothing.
  QPointer<TSlipUtilityDlg> self(this);
  module->OnProgress = [self](TObject*, int position, int max, const QString& caption) {
    if (self) self->UtilityProgress(position, max, caption);
  };
  module->OnStepProgress = [self](TObject*, int position, int max, const QString&) {
    if (self) self->UtilityStepProgress(position, max);
  };
  // Returns only when the run has ended. Exceptions pass through to RunMaintenance, which handles
  // them.
  module->RunSlipMaintenance(kinds, options, startDate, endDate);
}

// Creates the dialog on first use and again after it was destroyed. Since the instance is shared,
// its check mark for staff and its dates carry over between openings.
TSlipUtilityDlg* GetSlipUtilityDlg() {
  QPointer<TSlipUtilityDlg>& dlg = SlipUtilityDlgInstance();
  if (!dlg) dlg = TCustomSmallDlg::Create<TSlipUtilityDlg>();
  return dlg;
}

void FreeSlipUtilityDlg() { delete SlipUtilityDlgInstance().data(); }
