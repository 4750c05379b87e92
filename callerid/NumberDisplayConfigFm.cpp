/*
 * Builds and runs the modal settings dialog of the caller-ID monitor, with one tab each for
 * actions, the port and the display. Execute works on two copies of the caller's record: FConfig,
 * which is edited, and FOriginal, which stays as it was for comparison. The controls are filled
 * from FConfig when the dialog starts and read back into it when OK is clicked, while colour and
 * font choices go into FConfig at once. The caller's record is replaced only after OK and only if
 * some group differs. Values a combo box cannot show are left without a selection and keep their
 * old value.
 */
#include "callerid/NumberDisplayConfigFm.h"

#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Upper limit for an item index that is to be stored in a byte; CfgFmIndex treats this index and
// higher ones like no selection.
constexpr uint8_t kCfgFmNoSelection = 255;

QComboBox* CfgFmCombo(QWidget* parent, const char* name, const QStringList& items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(F(name));
  combo->addItems(items);
  return combo;
}

// The range also acts on setValue: a number outside it is moved to the nearest bound. The suffix
// is for display only and is not part of value().
QSpinBox* CfgFmSpin(QWidget* parent, const char* name, int low, int high, int step, const QString& suffix = {}) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(F(name));
  spin->setRange(low, high);
  spin->setSingleStep(step);
  if (!suffix.isEmpty()) spin->setSuffix(suffix);
  return spin;
}

QLineEdit* CfgFmEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(F(name));
  return edit;
}

// The item index as a byte; without a selection the old value stays.
uint8_t CfgFmIndex(const QComboBox* combo, uint8_t old) {
  // currentIndex is -1 without a selection. A FlowCtrl of 9 read from the file therefore shows as
  // an empty combo box and is still 9 after OK, unless the user picks an item.
  const int i = combo->currentIndex();
  return i < 0 || i >= kCfgFmNoSelection ? old : static_cast<uint8_t>(i);
}

// Without an exact text match findText returns -1, which clears the selection; ControlsToConfig
// then finds empty text and keeps the old number.
void CfgFmSelectText(QComboBox* combo, int value) { combo->setCurrentIndex(combo->findText(QString::number(value))); }

}  // namespace

// The font dialog sits behind a replaceable static function, so a caller can put another chooser
// in its place. The contract is that font changes only when true is returned.
std::function<bool(QFont&, QWidget*)> TFormNumberDisplayConfig::FontChooser = [](QFont& font, QWidget* parent) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, parent);
  if (ok) font = chosen;
  return ok;
};

// PageControl1 must exist before the three Build calls, since each sheet takes it as parent and
// adds itself as a tab; the call order is the tab order. Cancel needs no undo step, because
// Execute hands FConfig to the caller only after OK.
TFormNumberDisplayConfig::TFormNumberDisplayConfig(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormNumberDisplayConfig"));
  setWindowTitle(U("設定"));
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1);
  BuildSheetAction();
  BuildSheetPort();
  BuildSheetInterface();
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(U("キャンセル"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  layout->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormNumberDisplayConfig::BuildSheetAction() {
  SheetAction = new QWidget(PageControl1);
  SheetAction->setObjectName(QStringLiteral("SheetAction"));
  auto* form = new QFormLayout(SheetAction);
  // The item position is the stored ActionType, and UpdateActionControls tests the same numbers,
  // so items must not be reordered or inserted in between.
  ComboActionType = CfgFmCombo(SheetAction, "ComboActionType",
                               {U("このアプリケーションで番号を表示"), U("他のアプリケーションにウィンドウメッセージを送信"),
                                U("コマンドを実行")});
  form->addRow(U("電話受信時の処理："), ComboActionType);
  LabelPhoneBook = new QLabel(U("電話帳ファイル："), SheetAction);
  EBoxPhoneBookFileName = CfgFmEdit(SheetAction, "EBoxPhoneBookFileName");
  ButtonBrowsePhoneBook = new QPushButton(QStringLiteral("..."), SheetAction);
  auto* phoneRow = new QHBoxLayout();
  phoneRow->addWidget(EBoxPhoneBookFileName);
  phoneRow->addWidget(ButtonBrowsePhoneBook);
  form->addRow(LabelPhoneBook, phoneRow);
  LabelTargetClassName = new QLabel(U("ターゲットウィンドウのクラス名："), SheetAction);
  EBoxTargetClassName = CfgFmEdit(SheetAction, "EBoxTargetClassName");
  form->addRow(LabelTargetClassName, EBoxTargetClassName);
  LabelCommandName = new QLabel(U("実行コマンド："), SheetAction);
  EBoxCommandName = CfgFmEdit(SheetAction, "EBoxCommandName");
  ButtonBrowseCommand = new QPushButton(QStringLiteral("..."), SheetAction);
  auto* commandRow = new QHBoxLayout();
  commandRow->addWidget(EBoxCommandName);
  commandRow->addWidget(ButtonBrowseCommand);
  form->addRow(LabelCommandName, commandRow);
  auto* logGroup = new QGroupBox(U("ログファイル"), SheetAction);
  auto* logForm = new QFormLayout(logGroup);
  EBoxLogFileName = CfgFmEdit(logGroup, "EBoxLogFileName");
  ButtonBrowseLogFile = new QPushButton(QStringLiteral("..."), logGroup);
  auto* logRow = new QHBoxLayout();
  logRow->addWidget(EBoxLogFileName);
  logRow->addWidget(ButtonBrowseLogFile);
  logForm->addRow(U("ログファイル："), logRow);
  EBoxLogViewer = CfgFmEdit(logGroup, "EBoxLogViewer");
  EBoxLogViewer->hide();  // the viewer field is kept but not shown
  form->addRow(logGroup);
  PageControl1->addTab(SheetAction, U("動作"));

  // Connected only after the combo box is filled and the other controls exist: adding the first
  // items selects item 0, and the handler touches labels and fields that would still be unset at
  // that point.
  connect(ComboActionType, &QComboBox::currentIndexChanged, this, [this] { UpdateActionControls(); });
  connect(ButtonBrowsePhoneBook, &QPushButton::clicked, this,
          [this] { BrowseFile(EBoxPhoneBookFileName, true, "テキストファイル(*.txt)|*.txt", QStringLiteral(".txt")); });
  // The command is picked with the open dialog and gets no extension added, while the phone book
  // and log file use the save dialog with a default extension.
  connect(ButtonBrowseCommand, &QPushButton::clicked, this,
          [this] { BrowseFile(EBoxCommandName, false, "実行ファイル(*.exe)|*.exe|すべてのファイル|*.*", QString()); });
  connect(ButtonBrowseLogFile, &QPushButton::clicked, this,
          [this] { BrowseFile(EBoxLogFileName, true, "ログファイル(*.log)|*.log", QStringLiteral(".log")); });
}

// Adapter, parity, stop bits and flow control are stored by item position. The last three follow
// the order of the enums in CommX.h, so flow control 5 is the last item, none. Bit rate and data
// bits are stored as the number shown and may be reordered freely.
void TFormNumberDisplayConfig::BuildSheetPort() {
  SheetPort = new QWidget(PageControl1);
  SheetPort->setObjectName(QStringLiteral("SheetPort"));
  auto* form = new QFormLayout(SheetPort);
  ComboAdapter = CfgFmCombo(SheetPort, "ComboAdapter", {QStringLiteral("USBCID3-JP"), U("アロハ")});
  form->addRow(U("アダプタ："), ComboAdapter);
  SBoxPort = CfgFmSpin(SheetPort, "SBoxPort", 1, 99, 1);
  form->addRow(U("ポート番号："), SBoxPort);
  QStringList rates;
  for (int r : {300, 600, 1200, 1800, 2400, 4800, 7200, 9600, 14400, 19200, 38400, 57600, 115200, 230400, 460800, 921600})
    rates << QString::number(r);
  ComboBitRate = CfgFmCombo(SheetPort, "ComboBitRate", rates);
  form->addRow(U("ビット/秒："), ComboBitRate);
  ComboCharSize = CfgFmCombo(SheetPort, "ComboCharSize", {QStringLiteral("7"), QStringLiteral("8")});
  form->addRow(U("データビット："), ComboCharSize);
  ComboParityBits = CfgFmCombo(SheetPort, "ComboParityBits", {U("なし"), U("奇数"), U("偶数")});
  form->addRow(U("パリティ："), ComboParityBits);
  ComboStopBits = CfgFmCombo(SheetPort, "ComboStopBits", {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
  form->addRow(U("ストップビット："), ComboStopBits);
  ComboFlow = CfgFmCombo(SheetPort, "ComboFlow",
                         {QStringLiteral("RtsCts"), QStringLiteral("DtrDsr"), QStringLiteral("Xon/Xoff"),
                          QStringLiteral("HalfHigh"), QStringLiteral("HalfLow"), U("なし")});
  form->addRow(U("フロー制御："), ComboFlow);
  // The step of 64 applies to the arrows only; a typed value such as 100 is accepted as well. A
  // stored size above 4096 is shown as 4096, and that is what OK stores.
  SBoxBufLenReceive = CfgFmSpin(SheetPort, "SBoxBufLenReceive", 64, 4096, 64, U(" バイト"));
  form->addRow(U("受信バッファ："), SBoxBufLenReceive);
  SBoxBufLenTrans = CfgFmSpin(SheetPort, "SBoxBufLenTrans", 64, 4096, 64, U(" バイト"));
  form->addRow(U("送信バッファ："), SBoxBufLenTrans);
  ButtonPortDefault = new QPushButton(U("標準値"), SheetPort);
  ButtonPortDefault->setObjectName(QStringLiteral("ButtonPortDefault"));
  form->addRow(ButtonPortDefault);
  PageControl1->addTab(SheetPort, U("アダプタ / ポート設定"));
  connect(ButtonPortDefault, &QPushButton::clicked, this, [this] { ButtonPortDefaultClick(); });
}

void TFormNumberDisplayConfig::BuildSheetInterface() {
  SheetInterface = new QWidget(PageControl1);
  SheetInterface->setObjectName(QStringLiteral("SheetInterface"));
  auto* layout = new QVBoxLayout(SheetInterface);
  auto* group = new QGroupBox(U("表示"), SheetInterface);
  auto* grid = new QFormLayout(group);
  ButtonBrowseBackColor = new QPushButton(U("背景色"), group);
  ButtonBrowseBackColor->setObjectName(QStringLiteral("ButtonBrowseBackColor"));
  ShapeBackColor = new QFrame(group);
  ShapeBackColor->setFixedSize(24, 24);
  ShapeBackColor->setFrameShape(QFrame::Box);
  // Without this the frame would not paint its background, and the colour that ShowDisplaySettings
  // puts in the palette would not be seen.
  ShapeBackColor->setAutoFillBackground(true);
  LabelBackColor = new QLabel(group);
  auto* colorRow = new QHBoxLayout();
  colorRow->addWidget(ShapeBackColor);
  colorRow->addWidget(LabelBackColor, 1);
  grid->addRow(ButtonBrowseBackColor, colorRow);
  ButtonBrowseFont = new QPushButton(U("フォント"), group);
  ButtonBrowseFont->setObjectName(QStringLiteral("ButtonBrowseFont"));
  LabelFont = new QLabel(group);
  LabelFont->setAutoFillBackground(true);
  grid->addRow(ButtonBrowseFont, LabelFont);
  layout->addWidget(group);
  CBoxStoreLastState = new QCheckBox(U("終了時の位置を保存"), SheetInterface);
  CBoxStoreLastState->setObjectName(QStringLiteral("CBoxStoreLastState"));
  CBoxEnabledWindowAnimate = new QCheckBox(U("画面をアニメーション表示する"), SheetInterface);
  CBoxEnabledWindowAnimate->setObjectName(QStringLiteral("CBoxEnabledWindowAnimate"));
  SBoxWindowAnimateTime = CfgFmSpin(SheetInterface, "SBoxWindowAnimateTime", 10, 10000, 10, QStringLiteral(" [ms]"));
  layout->addWidget(CBoxStoreLastState);
  layout->addWidget(CBoxEnabledWindowAnimate);
  auto* timeRow = new QHBoxLayout();
  timeRow->addWidget(new QLabel(U("表示時間："), SheetInterface));
  timeRow->addWidget(SBoxWindowAnimateTime);
  layout->addLayout(timeRow);
  layout->addStretch();
  PageControl1->addTab(SheetInterface, U("表示"));
  connect(ButtonBrowseBackColor, &QPushButton::clicked, this, [this] { ButtonBrowseBackColorClick(); });
  connect(ButtonBrowseFont, &QPushButton::clicked, this, [this] { ButtonBrowseFontClick(); });
  // The switch goes straight into FConfig and enables the time field along with it. FOriginal is
  // untouched, so switching on and off again leaves no change flag.
  connect(CBoxEnabledWindowAnimate, &QCheckBox::toggled, this, [this](bool on) {
    FConfig.AnimateEnabled = on;
    SBoxWindowAnimateTime->setEnabled(on);
  });
}

// False means either that the dialog was not confirmed or that OK was clicked with nothing
// changed; config is untouched in both cases. On true, FChangeFlags holds the groups that differ.
bool TFormNumberDisplayConfig::Execute(TNumberDisplayConfig& config) {
  FConfig = config;
  FOriginal = config;
  // Cleared first, so that a cancelled run does not leave the flags of an earlier one.
  FChangeFlags = 0;
  ConfigToControls();
  PageControl1->setCurrentWidget(SheetAction);
  // By the time mrOk is returned through the OK button, ButtonOKClick has already read the
  // controls into FConfig, so the comparison below sees the final values.
  if (Dialogs().ExecForm(*this, QStringLiteral("TFormNumberDisplayConfig")) != mrOk) return false;
  FChangeFlags = GetChangeFlags();
  if (FChangeFlags == 0) return false;
  config = FConfig;
  return true;
}

// A byte beyond the last item selects nothing (-1) instead of a wrong item: ParityBits 3 with
// three items gives an empty combo box, and CfgFmIndex later keeps the 3.
void TFormNumberDisplayConfig::ConfigToControls() {
  ComboAdapter->setCurrentIndex(FConfig.AdapterType < ComboAdapter->count() ? FConfig.AdapterType : -1);
  ComboParityBits->setCurrentIndex(FConfig.ParityBits < ComboParityBits->count() ? FConfig.ParityBits : -1);
  ComboStopBits->setCurrentIndex(FConfig.StopBit < ComboStopBits->count() ? FConfig.StopBit : -1);
  ComboFlow->setCurrentIndex(FConfig.FlowCtrl < ComboFlow->count() ? FConfig.FlowCtrl : -1);
  ComboActionType->setCurrentIndex(FConfig.ActionType < ComboActionType->count() ? FConfig.ActionType : -1);
  SBoxPort->setValue(FConfig.PortNo);
  SBoxBufLenReceive->setValue(FConfig.BufLenReceive);
  SBoxBufLenTrans->setValue(FConfig.BufLenTrans);
  CfgFmSelectText(ComboBitRate, FConfig.BitRate);
  CfgFmSelectText(ComboCharSize, FConfig.CharSize);
  EBoxTargetClassName->setText(FConfig.TargetClassName);
  EBoxCommandName->setText(FConfig.CommandName);
  EBoxLogFileName->setText(FConfig.LogFileName);
  EBoxLogViewer->setText(FConfig.LogViewer);
  EBoxPhoneBookFileName->setText(FConfig.PhoneBookFileName);
  // Called directly because the combo box sends no change signal when the new index equals the old
  // one, for example when the dialog is run twice with the same action.
  UpdateActionControls();
  ShowDisplaySettings();
}

// Only the fields of the chosen action are enabled; with no selection the index is -1 and all
// three groups are disabled. Disabling does not clear a field, and its text is still stored on OK.
void TFormNumberDisplayConfig::UpdateActionControls() {
  const int action = ComboActionType->currentIndex();
  for (QWidget* w : {static_cast<QWidget*>(LabelPhoneBook), static_cast<QWidget*>(EBoxPhoneBookFileName),
                     static_cast<QWidget*>(ButtonBrowsePhoneBook)})
    w->setEnabled(action == 0);
  LabelTargetClassName->setEnabled(action == 1);
  EBoxTargetClassName->setEnabled(action == 1);
  for (QWidget* w : {static_cast<QWidget*>(LabelCommandName), static_cast<QWidget*>(EBoxCommandName),
                     static_cast<QWidget*>(ButtonBrowseCommand)})
    w->setEnabled(action == 2);
}

// Refreshes the whole display tab from FConfig, including the two check boxes and the time, so
// edits not yet in FConfig would be overwritten.
void TFormNumberDisplayConfig::ShowDisplaySettings() {
  LabelBackColor->setText(ColorToString(FConfig.BackColor));
  QPalette shape = ShapeBackColor->palette();
  shape.setColor(QPalette::Window, ToQColor(FConfig.BackColor));
  ShapeBackColor->setPalette(shape);
  LabelFont->setText(QStringLiteral("%1 サイズ：%2 pt").arg(FConfig.FontName).arg(FConfig.FontSize));
  QFont font(FConfig.FontName);
  // QFont accepts only point sizes above zero. A stored size of 0 is drawn at 1 pt here, while the
  // text beside it still shows the stored 0.
  font.setPointSize(std::max(1, FConfig.FontSize));
  LabelFont->setFont(font);
  QPalette text = LabelFont->palette();
  text.setColor(QPalette::WindowText, ToQColor(FConfig.FontColor));
  LabelFont->setPalette(text);
  CBoxStoreLastState->setChecked(FConfig.StoreLastState);
  CBoxEnabledWindowAnimate->setChecked(FConfig.AnimateEnabled);
  SBoxWindowAnimateTime->setValue(FConfig.AnimateTime);
  // Set directly, since the toggled signal does not come when the check box already had this
  // state.
  SBoxWindowAnimateTime->setEnabled(FConfig.AnimateEnabled);
}

// The window controls as edited so far: showing the display settings again after a colour
// or font choice must not undo them.
void TFormNumberDisplayConfig::KeepWindowControls() {
  FConfig.StoreLastState = CBoxStoreLastState->isChecked();
  FConfig.AnimateEnabled = CBoxEnabledWindowAnimate->isChecked();
  FConfig.AnimateTime = SBoxWindowAnimateTime->value();
}

void TFormNumberDisplayConfig::ButtonBrowseBackColorClick() {
  // The choice is made on a local copy, so a cancelled colour dialog leaves FConfig as it was.
  TColor color = FConfig.BackColor;
  if (!Dialogs().SelectColor(U("背景色"), color)) return;
  FConfig.BackColor = color;
  // Must come before ShowDisplaySettings, which sets the window controls from FConfig. If the user
  // had typed 500 ms over a stored 300, the reverse order would put 300 back.
  KeepWindowControls();
  ShowDisplaySettings();
}

void TFormNumberDisplayConfig::ButtonBrowseFontClick() {
  QFont font(FConfig.FontName);
  font.setPointSize(std::max(1, FConfig.FontSize));
  // With an empty FontChooser the button does nothing. Only family and size are taken from the
  // chosen font; weight and style have no field in the record, and the font colour stays as it is.
  if (!FontChooser || !FontChooser(font, this)) return;
  FConfig.FontName = font.family();
  FConfig.FontSize = font.pointSize();
  KeepWindowControls();
  ShowDisplaySettings();
}

// The current text of the field goes in as the initial name and is replaced only when a file was
// chosen. The filter is a literal of description and mask pairs separated by bars.
void TFormNumberDisplayConfig::BrowseFile(QLineEdit* field, bool save, const char* filter, const QString& extension) {
  QString name = field->text();
  const bool chosen = save ? Dialogs().SaveFileDialog(QString(), U(filter), name)
                           : Dialogs().OpenFileDialog(QString(), U(filter), name);
  if (!chosen) return;
  // The extension is added only when the name has none: "calls" becomes "calls.txt", while
  // "calls.csv" stays as typed.
  if (save && !extension.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += extension;
  field->setText(name);
}

// The preset depends on the adapter selected at the moment, not the stored one. Item 0 gives 38400
// bit/s, 8 data bits and no parity; anything else, also an empty selection, gives 9600, 7 and even
// parity. Only controls change, so the values count once OK is clicked, and the port number is
// left alone.
void TFormNumberDisplayConfig::ButtonPortDefaultClick() {
  const bool usb = ComboAdapter->currentIndex() == 0;
  CfgFmSelectText(ComboBitRate, usb ? 38400 : 9600);
  CfgFmSelectText(ComboCharSize, usb ? 8 : 7);
  ComboParityBits->setCurrentIndex(usb ? 0 : 2);
  ComboStopBits->setCurrentIndex(0);
  // Position 5 is the flow control item for none, and position 0 above is one stop bit.
  ComboFlow->setCurrentIndex(5);
  SBoxBufLenReceive->setValue(4096);
  SBoxBufLenTrans->setValue(4096);
}

// PortDevice has no control in this dialog, so it keeps the value copied in by Execute and passes
// through unchanged.
void TFormNumberDisplayConfig::ControlsToConfig() {
  FConfig.AdapterType = CfgFmIndex(ComboAdapter, FConfig.AdapterType);
  FConfig.ParityBits = CfgFmIndex(ComboParityBits, FConfig.ParityBits);
  FConfig.StopBit = CfgFmIndex(ComboStopBits, FConfig.StopBit);
  FConfig.FlowCtrl = CfgFmIndex(ComboFlow, FConfig.FlowCtrl);
  FConfig.ActionType = CfgFmIndex(ComboActionType, FConfig.ActionType);
  FConfig.PortNo = SBoxPort->value();
  FConfig.BufLenReceive = SBoxBufLenReceive->value();
  FConfig.BufLenTrans = SBoxBufLenTrans->value();
  // An empty combo box yields empty text, toInt reports failure and the old number stays. A bit
  // rate of 12345 from the file thus survives OK although the list does not offer it.
  bool ok = false;
  const int rate = ComboBitRate->currentText().toInt(&ok);
  if (ok) FConfig.BitRate = rate;
  const int size = ComboCharSize->currentText().toInt(&ok);
  if (ok) FConfig.CharSize = size;
  FConfig.TargetClassName = EBoxTargetClassName->text();
  FConfig.CommandName = EBoxCommandName->text();
  FConfig.LogFileName = EBoxLogFileName->text();
  FConfig.LogViewer = EBoxLogViewer->text();
  FConfig.PhoneBookFileName = EBoxPhoneBookFileName->text();
  FConfig.StoreLastState = CBoxStoreLastState->isChecked();
  FConfig.AnimateEnabled = CBoxEnabledWindowAnimate->isChecked();
  FConfig.AnimateTime = SBoxWindowAnimateTime->value();
}

// The controls must be read before accept, because Execute compares and copies FConfig as soon as
// the dialog has ended.
void TFormNumberDisplayConfig::ButtonOKClick() {
  ControlsToConfig();
  accept();
}

// Compares values, not user actions: a setting changed and then put back counts as unchanged.
uint8_t TFormNumberDisplayConfig::GetChangeFlags() const { return NumberDisplayChangeFlags(FConfig, FOriginal); }
