/*
 * Shows the card system settings in one reusable modal dialog and saves them when the user
 * confirms. Execute copies the environment's settings into working members, fills the controls
 * from them, and after OK reads the controls back, updates the environment and saves. Cancelling
 * therefore leaves the environment as it was. Card data type 6, the Morvent layout, swaps the
 * points tab for a list of discount days, which is checked before the dialog may close and saved
 * separately.
 */
#include "cards/vendor/ZarirCardSystemConfigDlg.h"

#include "cards/layouts/CardLayouts.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The QPointer turns null when the dialog is destroyed, so ZarirConfigDlg then creates a new one
// instead of returning a dead pointer.
QPointer<TZarirConfigDlg> ZarirConfigInstance;

QCheckBox* ZarirConfigCheck(QWidget* parent, const QString& name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

// Today's discount text of the Morvent layout for a day list.
QString ZarirConfigOffToday(const TStringList& lines) {
  if (!Environment || !Environment->CardForMorvent) return QString();
  // BuildBenefitLines is not given a list; it works from the one in the environment. The edited
  // list is therefore put there for the call and the stored one restored afterwards, which lets
  // the preview show unsaved text.
  TStringList kept = Environment->CardForMorvent->Lines;
  Environment->CardForMorvent->Lines = lines;
  TStringList result;
  TCardDataForMorvent::BuildBenefitLines(&result, Date());
  Environment->CardForMorvent->Lines = kept;
  return result.Text().trimmed();
}

}  // namespace

TZarirConfigDlg::TZarirConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ZarirConfigDlg"));
  setWindowTitle(QStringLiteral("カードシステムの設定"));
  resize(440, 420);
  PageControl = new QTabWidget(this);
  PageControl->setGeometry(8, 48, 424, 320);

  // Created without a parent; addTab below hands the page to the tab widget. The tabs are
  // addressed by position in ShowValues, so they must stay in this order: 0 general, 1 points, 2
  // discounts.
  auto* general = new QWidget;
  auto* generalLayout = new QVBoxLayout(general);
  auto* deviceForm = new QFormLayout;
  EditDeviceName = new QLineEdit(general);
  EditDeviceName->setObjectName(QStringLiteral("EditDeviceName"));
  deviceForm->addRow(QStringLiteral("デバイス名："), EditDeviceName);
  generalLayout->addLayout(deviceForm);
  GroupPrintItems = new QGroupBox(QStringLiteral("印字内容"), general);
  auto* items = new QFormLayout(GroupPrintItems);
  EditStaffCaption = new QLineEdit(GroupPrintItems);
  items->addRow(QStringLiteral("担当者の見出し"), EditStaffCaption);
  CBoxPrintShopID = ZarirConfigCheck(GroupPrintItems, QStringLiteral("CBoxPrintShopID"), QStringLiteral("店舗IDを印字する"));
  CBoxPrintCompanyID = ZarirConfigCheck(GroupPrintItems, QStringLiteral("CBoxPrintCompanyID"), QStringLiteral("会社IDを印字する"));
  CBoxPrintNextDate = ZarirConfigCheck(GroupPrintItems, QStringLiteral("CBoxPrintNextDate"), QStringLiteral("次回来店日を印字する"));
  CBoxPrintPointDetail =
      ZarirConfigCheck(GroupPrintItems, QStringLiteral("CBoxPrintPointDetail"), QStringLiteral("ポイント詳細を印字する"));
  for (QCheckBox* box : {CBoxPrintShopID, CBoxPrintCompanyID, CBoxPrintNextDate, CBoxPrintPointDetail}) items->addRow(box);
  generalLayout->addWidget(GroupPrintItems);
  auto* adjust = new QGroupBox(QStringLiteral("印字調整"), general);
  auto* adjustForm = new QFormLayout(adjust);
  GroupDirection = new QButtonGroup(this);
  auto* vertical = new QRadioButton(QStringLiteral("縦"), adjust);
  auto* horizontal = new QRadioButton(QStringLiteral("横"), adjust);
  // The button ids are the stored PrintStyle values, 1 for vertical and 3 for horizontal, so
  // checkedId can be compared with them directly.
  GroupDirection->addButton(vertical, 1);
  GroupDirection->addButton(horizontal, 3);
  auto* directions = new QWidget(adjust);
  auto* directionLayout = new QHBoxLayout(directions);
  directionLayout->addWidget(vertical);
  directionLayout->addWidget(horizontal);
  adjustForm->addRow(QStringLiteral("カードの向き"), directions);
  LabelDirectionHint = new QLabel(adjust);
  adjustForm->addRow(LabelDirectionHint);
  EditPrintX = new QSpinBox(adjust);
  // A spin box otherwise accepts only 0 to 99. A stored value outside the range is shown as the
  // nearest limit, and OK then saves that limit.
  EditPrintX->setRange(-9999, 9999);
  EditPrintY = new QSpinBox(adjust);
  EditPrintY->setRange(-9999, 9999);
  adjustForm->addRow(QStringLiteral("開始位置 x："), EditPrintX);
  adjustForm->addRow(QStringLiteral("y："), EditPrintY);
  generalLayout->addWidget(adjust);
  PageControl->addTab(general, QStringLiteral("一般"));

  auto* points = new QWidget;
  auto* pointsLayout = new QFormLayout(points);
  EditPerSales = new QSpinBox(points);
  EditPerSales->setObjectName(QStringLiteral("EditPerSales"));
  EditPerSales->setRange(0, 99999999);
  pointsLayout->addRow(QStringLiteral("円ごとに1ポイント"), EditPerSales);
  GroupRound = new QButtonGroup(this);
  auto* rounds = new QWidget(points);
  auto* roundLayout = new QHBoxLayout(rounds);
  int id = 0;
  for (const QString& caption : {QStringLiteral("切り捨て"), QStringLiteral("切り上げ"), QStringLiteral("四捨五入")}) {
    auto* b = new QRadioButton(caption, rounds);
    // The ids 0, 1 and 2 follow the order of the captions and are stored as PointRoundType, so
    // reordering the captions would change the meaning of saved settings.
    GroupRound->addButton(b, id++);
    roundLayout->addWidget(b);
  }
  pointsLayout->addRow(QStringLiteral("端数の処理"), rounds);
  PageControl->addTab(points, QStringLiteral("顧客ポイント計算"));

  auto* off = new QWidget;
  auto* offLayout = new QVBoxLayout(off);
  MemoMorvent = new QPlainTextEdit(off);
  MemoMorvent->setObjectName(QStringLiteral("MemoMorvent"));
  offLayout->addWidget(MemoMorvent);
  auto* check = new QGroupBox(QStringLiteral("確認"), off);
  auto* checkLayout = new QVBoxLayout(check);
  LabelToday = new QLabel(check);
  LabelOffToday = new QLabel(check);
  checkLayout->addWidget(LabelToday);
  checkLayout->addWidget(LabelOffToday);
  offLayout->addWidget(check);
  PageControl->addTab(off, QStringLiteral("値引き設定"));

  // idClicked comes only from user clicks, not from setChecked, which is why ShowValues updates
  // the hint itself.
  connect(GroupDirection, &QButtonGroup::idClicked, this, [this] { ShowDirectionHint(); });
  connect(MemoMorvent, &QPlainTextEdit::textChanged, this, [this] {
    // Filling the memo in ShowValues also fires textChanged. The flag suppresses that, and
    // ShowValues refreshes the preview once at its end.
    if (!FUpdating) RefreshCheck();
  });
}

void TZarirConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("カードシステムの設定"));
}

void TZarirConfigDlg::ShowDirectionHint() {
  // Turning the card swaps the axes and the size of the printable area in the hint. With no button
  // checked, the vertical text is shown.
  LabelDirectionHint->setText(GroupDirection->checkedId() == 3
                                  ? QStringLiteral("xを増やすと上に移動 / yを増やすと右に移動 (459 x 304)")
                                  : QStringLiteral("xを増やすと右に移動 / yを増やすと下に移動 (304 x 459)"));
}

void TZarirConfigDlg::ShowValues() {
  FUpdating = true;
  const int type = Settings.CardDataType;
  EditDeviceName->setText(Settings.DeviceName);
  // For other types the group is only hidden: its boxes are still filled here and written back
  // unchanged by TakeValues.
  GroupPrintItems->setVisible(type == 3 || type == 6 || type == 9);
  // An empty caption is shown as the default word, so pressing OK stores that word.
  EditStaffCaption->setText(Settings.StaffCaption.isEmpty() ? QStringLiteral("担当者") : Settings.StaffCaption);
  CBoxPrintShopID->setChecked(Settings.PrintShopID);
  CBoxPrintCompanyID->setChecked(Settings.PrintCompanyID);
  CBoxPrintNextDate->setChecked(Settings.PrintNextDate);
  CBoxPrintPointDetail->setChecked(Settings.PrintPointDetail);
  // A style other than 3 is shown as vertical, the same rule TakeValues uses when reading back.
  if (auto* b = GroupDirection->button(Settings.PrintStyle == 3 ? 3 : 1)) b->setChecked(true);
  ShowDirectionHint();
  EditPrintX->setValue(Settings.PrintX);
  EditPrintY->setValue(Settings.PrintY);
  EditPerSales->setValue(Settings.PerSales);
  // Clamped so that a button exists for each stored value: 7 selects the last one, id 2.
  if (auto* b = GroupRound->button(qBound(0, int(Settings.PointRoundType), 2))) b->setChecked(true);
  // Type 6 sees the discount tab and the other types the points tab. Hiding keeps the positions,
  // so the numbers 1 and 2 stay valid.
  PageControl->setTabVisible(1, type != 6);
  PageControl->setTabVisible(2, type == 6);
  MemoMorvent->setPlainText(MorventLines.Text());
  LabelToday->setText(QStringLiteral("本日:") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), Date()));
  FUpdating = false;
  RefreshCheck();
}

// Works from the memo as typed, before CheckMorventLines has judged it, so half-finished lines
// reach the preview too.
void TZarirConfigDlg::RefreshCheck() {
  TStringList lines;
  lines.SetText(MemoMorvent->toPlainText());
  LabelOffToday->setText(ZarirConfigOffToday(lines));
}

// Returns the message for the first bad line, or an empty string when the list is acceptable.
// Blank lines are skipped, and an empty list passes.
QString TZarirConfigDlg::CheckMorventLines(const QString& text) {
  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = lines.Strings(i);
    if (line.trimmed().isEmpty()) continue;
    const qsizetype eq = line.indexOf(u'=');
    bool okName = false;
    // The part before "=" must be a whole number above 0. "5=text" passes with 5; "0=text" is
    // refused quoting "0"; "abc" or "=text" has no usable name and is quoted whole. A number too
    // large for int fails the conversion and is refused as well.
    const int days = eq > 0 ? line.left(eq).trimmed().toInt(&okName) : 0;
    if (!okName || days <= 0) return QStringLiteral("0より大きい数値で入力してください:") + (eq > 0 ? line.left(eq) : line);
  }
  return QString();
}

bool TZarirConfigDlg::FormCloseQuery() {
  // Checked only for OK with type 6. Cancel must always be able to close, and for other types the
  // list is on a hidden tab where the user could not correct it.
  if (ModalResult() == mrOk && Settings.CardDataType == 6) {
    const QString refusal = CheckMorventLines(MemoMorvent->toPlainText());
    if (!refusal.isEmpty()) {
      ShowError(refusal);
      return false;
    }
  }
  return true;
}

void TZarirConfigDlg::TakeValues() {
  Settings.DeviceName = EditDeviceName->text();
  Settings.StaffCaption = EditStaffCaption->text();
  Settings.PrintShopID = CBoxPrintShopID->isChecked();
  Settings.PrintCompanyID = CBoxPrintCompanyID->isChecked();
  Settings.PrintNextDate = CBoxPrintNextDate->isChecked();
  Settings.PrintPointDetail = CBoxPrintPointDetail->isChecked();
  Settings.PrintStyle = GroupDirection->checkedId() == 3 ? 3 : 1;
  Settings.PrintX = EditPrintX->value();
  Settings.PrintY = EditPrintY->value();
  Settings.PerSales = EditPerSales->value();
  // checkedId is -1 when no button is checked; qMax turns that into 0, where the cast would make
  // it 255.
  Settings.PointRoundType = static_cast<uint8_t>(qMax(0, GroupRound->checkedId()));
  MorventLines.SetText(MemoMorvent->toPlainText());
}

// Returns true only after OK and saving. Without an environment it returns false and shows
// nothing.
bool TZarirConfigDlg::Execute() {
  if (!Environment) return false;
  // Working copies: the controls and TakeValues touch only these until OK. Fields without a
  // control, such as CardDataType, pass through unchanged.
  Settings = Environment->CardSystem;
  MorventLines = Environment->CardForMorvent ? Environment->CardForMorvent->Lines : TStringList();
  ShowValues();
  // A day list that FormCloseQuery refuses keeps the dialog open: OK means a good list.
  if (ShowModal() != mrOk) return false;
  TakeValues();
  Environment->CardSystem = Settings;
  SaveCardSystemEnv(Environment->CardSystem);
  // The day list is stored only for type 6. For other types TakeValues still reads the memo, but
  // the result is dropped.
  if (Settings.CardDataType == 6 && Environment->CardForMorvent) {
    Environment->CardForMorvent->Lines = MorventLines;
    Environment->CardForMorvent->Save();
  }
  return true;
}

TZarirConfigDlg* ZarirConfigDlg() {
  // Created at the first request and then reused. Execute refills the controls each time, so
  // nothing typed in a cancelled session reappears.
  if (!ZarirConfigInstance) ZarirConfigInstance = TCustomSmallDlg::Create<TZarirConfigDlg>(nullptr);
  return ZarirConfigInstance;
}
