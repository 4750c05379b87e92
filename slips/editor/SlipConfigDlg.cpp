/*
 * Two modal dialogs edit slip settings on private copies, so cancelling leaves the originals as
 * they were. The first loads four calculation values from a slip, lets the user change them or
 * take over the defaults, and writes them back on OK. The second copies the program-wide records
 * out of Environment in Execute, fills its pages with ShowPages, and on OK gathers them with
 * ReadPages, puts them back into Environment and saves the groups selected by the mask. Both are
 * reached through accessor functions that create one reusable instance on demand, so Execute
 * reloads all edited values on each call.
 */
#include "slips/editor/SlipConfigDlg.h"

#include "core/model/MenuClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/EnvironmentPaths.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QSerialPort>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Lays the buttons out row by row in cells of 110 by 22 pixels. With two columns, button 3 lands
// in column 1, row 1, at x = 10 + 110 = 120 and y = 18 + 22 = 40.
QButtonGroup* SlipConfigRadioGroup(QGroupBox* box, const QStringList& captions, int columns = 1) {
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < captions.size(); ++i) {
    auto* r = new QRadioButton(captions[i], box);
    r->setGeometry(10 + (i % columns) * 110, 18 + (i / columns) * 22, columns > 1 ? 106 : 200, 20);
    // The button id is the caption's index, so callers can store the id directly as the setting's
    // number. Reordering the captions would change the meaning of stored values.
    group->addButton(r, i);
  }
  return group;
}

// An id without a button is ignored, and the group then keeps the choice it had.
void SlipConfigCheck(QButtonGroup* group, int id) {
  if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

QLabel* SlipConfigLabel(QWidget* parent, const QString& text, int x, int y, int w = 180) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 20);
  return l;
}

// Gives COM1 to COM6 as suggestions only; the combo boxes that use the list are editable, so
// another port name can be typed.
QStringList SlipConfigPorts() {
  QStringList ports;
  for (int n = 1; n <= 6; ++n) ports << QStringLiteral("COM%1").arg(n);
  return ports;
}

// Opens the port at 9600 baud, 8 data bits, no parity and one stop bit, sends the single byte and
// closes the port again. The result is false when the port can't be opened, or when the byte isn't
// accepted and written within 1000 ms. The call blocks its thread meanwhile.
bool SlipConfigWriteDrawerByte(const QString& portName, uint8_t code) {
  QSerialPort port(SerialPortDeviceName(portName));
  port.setBaudRate(QSerialPort::Baud9600);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::HardwareControl);
  if (!port.open(QIODevice::ReadWrite)) return false;
  // The DTR line can only be set on an open port, so this has to follow open().
  port.setDataTerminalReady(true);
  const char byte = static_cast<char>(code);
  const bool ok = port.write(&byte, 1) == 1 && port.waitForBytesWritten(1000);
  // Holds the port open for another 10 ms after the write, since closing it also ends the DTR
  // signal set above.
  QThread::msleep(10);
  port.close();
  return ok;
}

}  // namespace

// ---- the calculation settings of one slip ----

TSlipCalcConfigDlg::TSlipCalcConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SlipCalcConfigDlg"));
  setWindowTitle(QStringLiteral("伝票の計算設定"));
  resize(472, 400);
  RGroupTaxType = new QGroupBox(QStringLiteral("消費税の種別"), this);
  RGroupTaxType->setGeometry(12, 50, 220, 90);
  // The ids 0 to 2 are the TaxType values themselves, the same numbers that GetTaxTypeName takes.
  TaxTypeButtons =
      SlipConfigRadioGroup(RGroupTaxType, {GetTaxTypeName(0, 0), GetTaxTypeName(1, 0), GetTaxTypeName(2, 0)});
  SlipConfigLabel(this, QStringLiteral("税率："), 12, 148, 50);
  EditTaxRate = new QDoubleSpinBox(this);
  EditTaxRate->setObjectName(QStringLiteral("EditTaxRate"));
  // The box works in percent while TaxRate is a fraction: 0.08 is shown as 8.0, and 8.0 is stored
  // as 0.08.
  EditTaxRate->setRange(0, 100);
  EditTaxRate->setDecimals(1);
  EditTaxRate->setGeometry(62, 146, 70, 22);
  SlipConfigLabel(this, QStringLiteral("%"), 136, 148, 20);
  RGroupFraction = new QGroupBox(QStringLiteral("小数点以下"), this);
  RGroupFraction->setGeometry(12, 176, 220, 90);
  FractionButtons = SlipConfigRadioGroup(
      RGroupFraction, {GetFractionTypeName(0), GetFractionTypeName(1), GetFractionTypeName(2)});
  RGroupRound = new QGroupBox(QStringLiteral("金額の丸め方"), this);
  RGroupRound->setGeometry(240, 50, 220, 180);
  // Round type 0 has its caption here and 1 to 6 take theirs from GetRoundTypeName, so that the
  // list index equals the RoundType number.
  QStringList rounds{QStringLiteral("そのまま")};
  for (int i = 1; i <= 6; ++i) rounds << GetRoundTypeName(i);
  RoundButtons = SlipConfigRadioGroup(RGroupRound, rounds);
  GroupDefault = new QGroupBox(QStringLiteral("現在の標準設定"), this);
  GroupDefault->setGeometry(240, 236, 220, 110);
  LabelDefaultTaxType = SlipConfigLabel(GroupDefault, QString(), 10, 18);
  LabelDefaultTaxRate = SlipConfigLabel(GroupDefault, QString(), 10, 40);
  LabelDefaultFraction = SlipConfigLabel(GroupDefault, QString(), 10, 62);
  LabelDefaultRound = SlipConfigLabel(GroupDefault, QString(), 10, 84);
  ButtonApplyDefault = new TXvButton(this);
  ButtonApplyDefault->setObjectName(QStringLiteral("ButtonApplyDefault"));
  ButtonApplyDefault->SetCaption(QStringLiteral("<< 現在の標準設定を適用する"));
  ButtonApplyDefault->setGeometry(12, 300, 220, 28);
  ButtonApplyDefault->OnClick = [this](QObject*) { ButtonApplyDefaultClick(); };

  // The clicked id goes straight into the field. idClicked reports clicks and not setChecked, so
  // ShowValues doesn't trigger these three handlers.
  connect(TaxTypeButtons, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FUpdating) TaxType = static_cast<uint8_t>(id);
  });
  connect(FractionButtons, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FUpdating) FractionType = static_cast<uint8_t>(id);
  });
  connect(RoundButtons, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FUpdating) RoundType = static_cast<uint8_t>(id);
  });
  // Unlike idClicked, valueChanged also fires on setValue, so the FUpdating guard matters here.
  // Without it, showing a rate of 0.0833 would round it to 8.3 in the box and write 0.083 back,
  // although the user changed nothing.
  connect(EditTaxRate, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!FUpdating) TaxRate = v / 100.0;
  });
}

void TSlipCalcConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("伝票の計算設定"));
}

// Copies the four fields into the controls. FUpdating is raised meanwhile so that the controls'
// signals don't write back into the fields being shown.
void TSlipCalcConfigDlg::ShowValues() {
  FUpdating = true;
  SlipConfigCheck(TaxTypeButtons, TaxType);
  SlipConfigCheck(FractionButtons, FractionType);
  SlipConfigCheck(RoundButtons, RoundType);
  EditTaxRate->setValue(TaxRate * 100.0);
  FUpdating = false;
}

// Returns true only when the user confirmed and the slip was changed. A null slip gives false
// without opening the dialog, and so does cancelling, which leaves the slip untouched.
bool TSlipCalcConfigDlg::Execute(TVesmarSlip* slip) {
  if (!slip) return false;
  TaxType = slip->TaxType;
  TaxRate = slip->TaxRate;
  FractionType = slip->FractionType;
  RoundType = slip->RoundType;
  // The labels on the right are refreshed on each call because the dialog instance is reused and
  // the defaults may have changed since.
  LabelDefaultTaxType->setText(GetTaxTypeName(Environment->TaxType, 0));
  LabelDefaultTaxRate->setText(FormatFloat(QStringLiteral("0%"), GetConsumptionTaxRate(Date()) * 100.0));
  LabelDefaultFraction->setText(GetFractionTypeName(Environment->FractionType));
  // Round type 0 leaves the label empty; the other values show their name.
  LabelDefaultRound->setText(Environment->RoundType == 0 ? QString()
                                                         : GetRoundTypeName(Environment->RoundType));
  // These two switches decide whether the user may edit the tax type and the rate by hand; the
  // values are still shown when the controls are disabled.
  RGroupTaxType->setEnabled(Environment->Slip.EnabledTaxTypeChange);
  EditTaxRate->setEnabled(Environment->Slip.EnabledTaxRateChange);
  ShowValues();
  if (ShowModal() != mrOk) return false;
  // The fields already follow the controls through the signal handlers, so nothing has to be read
  // from the controls here.
  slip->TaxType = TaxType;
  slip->TaxRate = TaxRate;
  slip->FractionType = FractionType;
  slip->RoundType = RoundType;
  return true;
}

// Replaces only the dialog's working values and redraws them. The slip takes them over when the
// dialog is confirmed, so cancelling still undoes this step.
void TSlipCalcConfigDlg::ButtonApplyDefaultClick() {
  TaxType = Environment->TaxType;
  TaxRate = Environment->GetTaxRate();
  FractionType = Environment->FractionType;
  RoundType = Environment->RoundType;
  ShowValues();
}

// ---- the program-wide slip settings ----

TSlipConfigDlg::TSlipConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SlipConfigDlg"));
  setWindowTitle(QStringLiteral("伝票設定"));
  resize(560, 520);
  // Installs the real serial writer as the default; ButtonTestClick calls it through this member
  // and treats an empty function as a failed send.
  SendDrawerByte = SlipConfigWriteDrawerByte;
  PageControl = new QTabWidget(this);
  PageControl->setGeometry(8, 48, 544, 430);
  // Each pair holds the address of a page member, so the loop both creates the page and stores it.
  // This order is the tab order and matches the bit order that Execute uses for its mask.
  for (auto [page, caption] :
       {std::pair{&PageGeneral, QStringLiteral("全般")}, std::pair{&PageCalc, QStringLiteral("計算")},
        std::pair{&PageCard, QStringLiteral("カードシステム")},
        std::pair{&PageDrawer, QStringLiteral("キャッシュドロア")},
        std::pair{&PageCheap, QStringLiteral("簡易精算画面")}}) {
    *page = new QWidget();
    // The page is created without a parent; addTab hands it to the tab widget, which then owns it.
    PageControl->addTab(*page, caption);
  }

  // 全般
  SlipConfigLabel(PageGeneral, QStringLiteral("レシート"), 8, 10, 70);
  ComboReceiptType = new QComboBox(PageGeneral);
  // The position in the list is the number stored in ReceiptType, so entries must keep their
  // order.
  ComboReceiptType->addItems({QStringLiteral("使用しない"), QStringLiteral("通常の表示"),
                              QStringLiteral("値引きを別に表示"), QStringLiteral("A5サイズ"),
                              QStringLiteral("ハガキサイズ")});
  ComboReceiptType->setGeometry(80, 8, 150, 22);
  SlipConfigLabel(PageGeneral, QStringLiteral("※レシートプリンタが必要です"), 236, 10, 200);
  SlipConfigLabel(PageGeneral, QStringLiteral("入力完了"), 8, 38, 70);
  ComboCompletedType = new QComboBox(PageGeneral);
  ComboCompletedType->setObjectName(QStringLiteral("ComboCompletedType"));
  // The index is stored as CompletedType, and UpdateEnabled relies on entry 2 being the automatic
  // choice that needs the list of sections below.
  ComboCompletedType->addItems(
      {QStringLiteral("表示しない"), QStringLiteral("手動入力"), QStringLiteral("自動判別")});
  ComboCompletedType->setGeometry(80, 36, 150, 22);
  GroupCompletedSections = new QGroupBox(QStringLiteral("入力完了の判断基準"), PageGeneral);
  GroupCompletedSections->setGeometry(8, 64, 222, 150);
  CLBoxCompletedSections = new QListWidget(GroupCompletedSections);
  CLBoxCompletedSections->setGeometry(8, 18, 206, 124);
  // The row number is the element used in CompletedCheckSections, so new sections belong at the
  // end; inserting one earlier would shift the meaning of saved sets.
  for (const QString& s :
       {QStringLiteral("顧客"), QStringLiteral("担当者"), QStringLiteral("明細"),
        QStringLiteral("アプローチ"), QStringLiteral("作業担当"), QStringLiteral("その他")}) {
    auto* item = new QListWidgetItem(s, CLBoxCompletedSections);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a check state is what makes the checkbox appear on a list item; the flag alone only
    // lets the user toggle it.
    item->setCheckState(Qt::Unchecked);
  }
  SlipConfigLabel(PageGeneral, QStringLiteral("入力完了の色"), 8, 222, 90);
  EditCompletedColor = new QLineEdit(PageGeneral);
  EditCompletedColor->setGeometry(100, 220, 130, 22);
  CBoxPayDialog = new QCheckBox(QStringLiteral("清算ダイアログを表示する"), PageGeneral);
  CBoxPayDialog->setObjectName(QStringLiteral("CBoxPayDialog"));
  CBoxPayDialog->setGeometry(240, 64, 200, 20);
  LabelWaitSec = SlipConfigLabel(PageGeneral, QStringLiteral("清算ダイアログの待ち時間"), 256, 90, 160);
  EditWaitSec = new QSpinBox(PageGeneral);
  EditWaitSec->setRange(0, 999);
  EditWaitSec->setGeometry(416, 88, 56, 22);
  LabelWaitSecUnit = SlipConfigLabel(PageGeneral, QStringLiteral("秒"), 476, 90, 20);
  auto* renew = new QGroupBox(QStringLiteral("失客の設定"), PageGeneral);
  renew->setGeometry(240, 116, 290, 96);
  // The explanation on two lines, the months and the note of 0 below it.
  auto* renewText = SlipConfigLabel(
      renew, QStringLiteral("以下の月数来店していない顧客が再来した時は新規に戻す"), 8, 18, 274);
  // Wrapping is switched on before the height is measured, so that heightForWidth counts the lines
  // the text needs at a width of 274.
  renewText->setWordWrap(true);
  renewText->setFixedHeight(renewText->heightForWidth(274));
  EditRenewMonths = new QSpinBox(renew);
  EditRenewMonths->setRange(0, 999);
  EditRenewMonths->setGeometry(8, 60, 56, 22);
  auto* renewUnit = SlipConfigLabel(renew, QStringLiteral("ヶ月\r\n(0の時は戻さない)"), 68, 56, 200);
  // SlipConfigLabel fixes the height at 20 pixels, which is too low for this text of two lines.
  renewUnit->setFixedHeight(renewUnit->sizeHint().height());
  SlipConfigLabel(PageGeneral, QStringLiteral("作業の入力方法"), 240, 214, 120);
  ComboWorkInputType = new QComboBox(PageGeneral);
  const QStringList inputs{QStringLiteral("名前を選択"), QStringLiteral("カテゴリ毎に表示し名前で選択"),
                           QStringLiteral("スタッフIDで入力"), QStringLiteral("カテゴリ毎に表示しIDで入力")};
  // The order of the entries is the stored InputType, from 0 to 3.
  for (int i = 0; i < inputs.size(); ++i) ComboWorkInputType->addItem(inputs[i], i);
  ComboWorkInputType->setGeometry(240, 234, 230, 22);

  // 計算
  SlipConfigLabel(PageCalc, QStringLiteral("金額の丸め方"), 8, 10, 100);
  ComboRoundType = new QComboBox(PageCalc);
  ComboRoundType->setObjectName(QStringLiteral("ComboRoundType"));
  // As in the dialog for one slip, entry 0 is added by hand so that the index equals the round
  // type.
  ComboRoundType->addItem(QStringLiteral("そのまま"));
  for (int i = 1; i <= 6; ++i) ComboRoundType->addItem(GetRoundTypeName(i));
  ComboRoundType->setGeometry(110, 8, 180, 22);
  SlipConfigLabel(PageCalc, QStringLiteral("小数点以下"), 8, 40, 100);
  ComboFractionType = new QComboBox(PageCalc);
  ComboFractionType->setObjectName(QStringLiteral("ComboFractionType"));
  for (int i = 0; i <= 2; ++i) ComboFractionType->addItem(GetFractionTypeName(i));
  ComboFractionType->setGeometry(110, 38, 180, 22);
  CBoxTaxRateChange = new QCheckBox(QStringLiteral("伝票の税率変更を許可する"), PageCalc);
  CBoxTaxRateChange->setGeometry(8, 72, 240, 20);

  // カードシステム
  CBoxCardEnabled = new QCheckBox(QStringLiteral("カードシステムを使用する"), PageCard);
  CBoxCardEnabled->setObjectName(QStringLiteral("CBoxCardEnabled"));
  CBoxCardEnabled->setGeometry(8, 8, 200, 20);
  SlipConfigLabel(PageCard, QStringLiteral("※カード機器が必要です"), 220, 8, 200);
  GroupCard = new QGroupBox(PageCard);
  GroupCard->setGeometry(8, 32, 524, 360);
  SlipConfigLabel(GroupCard, QStringLiteral("接続ポート"), 8, 12, 80);
  ComboCardPort = new QComboBox(GroupCard);
  ComboCardPort->setEditable(true);
  ComboCardPort->addItems(SlipConfigPorts());
  ComboCardPort->setGeometry(90, 10, 120, 22);
  SlipConfigLabel(GroupCard, QStringLiteral("標準のメッセージ"), 8, 40, 120);
  MemoDefaultMessage = new QPlainTextEdit(GroupCard);
  MemoDefaultMessage->setGeometry(8, 60, 240, 90);
  CBoxSelectMessage = new QCheckBox(QStringLiteral("メッセージを選択可能にする"), GroupCard);
  CBoxSelectMessage->setGeometry(8, 156, 240, 20);
  CBoxPrintDate = new QCheckBox(QStringLiteral("日付を印刷する"), GroupCard);
  CBoxPrintDate->setGeometry(8, 180, 240, 20);
  SlipConfigLabel(GroupCard, QStringLiteral("ポイント＝売上金額×"), 8, 210, 140);
  EditPointRate = new QDoubleSpinBox(GroupCard);
  // Four decimals allow small factors. By the caption's formula, a rate of 0.01 turns a sale of
  // 1000 into 10 points.
  EditPointRate->setDecimals(4);
  EditPointRate->setRange(0, 100);
  EditPointRate->setSingleStep(0.01);
  EditPointRate->setGeometry(150, 208, 90, 22);
  SlipConfigLabel(GroupCard, QStringLiteral("ポイントの単位"), 8, 240, 140);
  EditUnitName = new QLineEdit(GroupCard);
  EditUnitName->setGeometry(150, 238, 90, 22);
  auto* vtBox = new QGroupBox(QStringLiteral("ポイントに含める来店種別"), GroupCard);
  vtBox->setGeometry(260, 8, 256, 250);
  // Stays empty here; Execute fills it from VisitTypeList each time the dialog opens.
  CLBoxVisitTypes = new QListWidget(vtBox);
  CLBoxVisitTypes->setObjectName(QStringLiteral("CLBoxVisitTypes"));
  CLBoxVisitTypes->setGeometry(8, 18, 240, 224);

  // キャッシュドロア
  CBoxDrawerEnabled = new QCheckBox(QStringLiteral("キャッシュドロアを使用する"), PageDrawer);
  CBoxDrawerEnabled->setGeometry(8, 8, 200, 20);
  SlipConfigLabel(PageDrawer, QStringLiteral("※PC接続可能なキャッシュドロアが必要です"), 220, 8, 300);
  GroupDrawer = new QGroupBox(PageDrawer);
  GroupDrawer->setGeometry(8, 32, 524, 220);
  auto* drawerType = new QGroupBox(GroupDrawer);
  drawerType->setGeometry(8, 8, 250, 64);
  // Id 0 drives the COM port and id 1 calls the external program. ReadPages and ButtonTestClick
  // both test for 0.
  DrawerTypeButtons = SlipConfigRadioGroup(
      drawerType, {QStringLiteral("COMポートを制御"), QStringLiteral("外部モジュールを呼び出す")});
  SlipConfigLabel(GroupDrawer, QStringLiteral("接続ポート"), 8, 84, 80);
  ComboDrawerPort = new QComboBox(GroupDrawer);
  ComboDrawerPort->setEditable(true);
  ComboDrawerPort->addItems(SlipConfigPorts());
  ComboDrawerPort->setGeometry(90, 82, 120, 22);
  SlipConfigLabel(GroupDrawer, QStringLiteral("制御文字"), 8, 114, 80);
  EditOpenChar = new QLineEdit(GroupDrawer);
  EditOpenChar->setObjectName(QStringLiteral("EditOpenChar"));
  // Only one character can be entered, because a single byte is sent to the drawer.
  EditOpenChar->setMaxLength(1);
  // Keeps the input method out of this field, so that a key press enters its character directly
  // instead of starting a composition.
  EditOpenChar->setAttribute(Qt::WA_InputMethodEnabled, false);
  EditOpenChar->setGeometry(90, 112, 40, 22);
  LabelOpenCharCode = SlipConfigLabel(GroupDrawer, QString(), 136, 114, 60);
  LabelOpenCharCode->setObjectName(QStringLiteral("LabelOpenCharCode"));
  connect(EditOpenChar, &QLineEdit::textChanged, this, [this] { ShowOpenCharCode(); });
  SlipConfigLabel(GroupDrawer, QStringLiteral("外部モジュールのファイル名"), 8, 144, 170);
  EditCallAppName = new QLineEdit(GroupDrawer);
  EditCallAppName->setGeometry(180, 142, 200, 22);
  ButtonTest = new TXvButton(GroupDrawer);
  ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
  ButtonTest->SetCaption(QStringLiteral("テスト"));
  ButtonTest->setGeometry(400, 180, 100, 28);
  ButtonTest->OnClick = [this](QObject*) { ButtonTestClick(); };

  // 簡易精算画面
  SlipConfigLabel(PageCheap, QStringLiteral("ラベルの色："), 8, 12, 90);
  LabelCheapColor = new QLabel(PageCheap);
  LabelCheapColor->setObjectName(QStringLiteral("LabelCheapColor"));
  LabelCheapColor->setGeometry(100, 8, 60, 26);
  // Without this the label wouldn't paint its background, and the colour that ShowSwatch puts into
  // the palette would stay invisible.
  LabelCheapColor->setAutoFillBackground(true);
  // A QLabel has no click signal, so eventFilter watches for the mouse press.
  LabelCheapColor->installEventFilter(this);
  SlipConfigLabel(PageCheap, QStringLiteral("フォントサイズ："), 8, 46, 90);
  EditCheapFontSize = new QSpinBox(PageCheap);
  EditCheapFontSize->setRange(6, 72);
  EditCheapFontSize->setGeometry(100, 44, 60, 22);

  // These connections come last because UpdateEnabled touches controls on several pages. Made
  // earlier, filling ComboCompletedType would change its index and call UpdateEnabled while other
  // pointers are still null.
  connect(CBoxCardEnabled, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  connect(CBoxDrawerEnabled, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  connect(CBoxPayDialog, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  connect(ComboCompletedType, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
}

void TSlipConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("伝票の設定を変更します"));
  // The OK button carries no modal result of its own. ButtonOKClick ends the dialog with
  // done(mrOk) after the question is answered, so declining keeps the dialog open with its
  // entries.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

// Turns a left press on the swatch into LabelColorClick and consumes it; other events go on to the
// base class.
bool TSlipConfigDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LabelCheapColor && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    LabelColorClick();
    return true;
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

void TSlipConfigDlg::ShowSwatch() {
  QPalette pal = LabelCheapColor->palette();
  pal.setColor(QPalette::Window, ToQColor(CheapLabelColor));
  LabelCheapColor->setPalette(pal);
}

// The colour is picked into a local copy, and CheapLabelColor changes only if the selection is
// confirmed. This already updates the working value, which is why ReadPages doesn't read a colour
// for this page.
void TSlipConfigDlg::LabelColorClick() {
  TColor color = CheapLabelColor;
  if (Dialogs().SelectColor(QStringLiteral("ラベルの色"), color)) {
    CheapLabelColor = color;
    ShowSwatch();
  }
}

// Derives the enabled states entirely from the current controls, so it can be called again at any
// time after construction. Disabling a group keeps its contents, and ReadPages still reads them.
void TSlipConfigDlg::UpdateEnabled() {
  GroupCard->setEnabled(CBoxCardEnabled->isChecked());
  GroupDrawer->setEnabled(CBoxDrawerEnabled->isChecked());
  GroupCompletedSections->setEnabled(ComboCompletedType->currentIndex() == 2);
  const bool wait = CBoxPayDialog->isChecked();
  LabelWaitSec->setEnabled(wait);
  EditWaitSec->setEnabled(wait);
  LabelWaitSecUnit->setEnabled(wait);
}

// Shows the low byte of the character as two hex digits, the same byte that ReadPages stores and
// the test sends. "A" is 0x41 and gives "$41"; a code of 7 would be padded to "$07". An empty
// field clears the label.
void TSlipConfigDlg::ShowOpenCharCode() {
  const QString text = EditOpenChar->text();
  LabelOpenCharCode->setText(text.isEmpty()
                                 ? QString()
                                 : QStringLiteral("$") + QString::number(text.at(0).unicode() & 0xFF, 16)
                                                             .toUpper()
                                                             .rightJustified(2, QLatin1Char('0')));
}

// Returns true when the settings were confirmed and saved. Mask 0 becomes 15, or 31 with the cheap
// editor in use; mask 6 shows the calculation and card pages and opens on the calculation page.
bool TSlipConfigDlg::Execute(int groupMask) {
  FMask = groupMask == 0 ? (15 | (Environment->Front.UseCheapEditor ? 16 : 0)) : groupMask;
  // The instance is reused, so the rows of an earlier call must go before the current visit types
  // are added.
  CLBoxVisitTypes->clear();
  for (const TVisitType* vt : *VisitTypeList) {
    auto* item = new QListWidgetItem(vt->GetCaption(), CLBoxVisitTypes);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The ID is kept with the row, because ShowPages and ReadPages identify visit types by ID and
    // not by position or caption.
    item->setData(Qt::UserRole, vt->ID());
  }
  // Page i belongs to mask bit 1 << i, so this order has to agree with the group numbers.
  QWidget* pages[] = {PageGeneral, PageCalc, PageCard, PageDrawer, PageCheap};
  int first = -1;
  for (int i = 0; i < 5; ++i) {
    const bool shown = (FMask & (1 << i)) != 0;
    // Hiding keeps the tab in the widget, so a page left out this time can be shown again by a
    // later call.
    PageControl->setTabVisible(PageControl->indexOf(pages[i]), shown);
    if (shown && first < 0) first = i;
  }
  if (first >= 0) PageControl->setCurrentWidget(pages[first]);

  // From here on the dialog works on these copies; cancelling simply abandons them, and the next
  // call overwrites them.
  Slip = Environment->Slip;
  CardSystem = Environment->CardSystem;
  CashDrawer = Environment->CashDrawer;
  WorkProcess = Environment->WorkProcess;
  // The input type has its own field in Environment, and that value takes precedence over the one
  // inside the copied record.
  WorkProcess.InputType = Environment->WorkProcessInputType;
  CheapFontSize = Environment->CheapSlipEditor.FontSize;
  CheapLabelColor = Environment->CheapSlipEditor.LabelColor;
  GeneralRoundType = Environment->RoundType;
  GeneralFractionType = Environment->FractionType;
  // Must follow both the copying and the filling of the visit type list, since it ticks the rows
  // that exist at this moment.
  ShowPages();
  return ShowModal() == mrOk;
}

// Moves the working copies into the controls; ReadPages is the reverse. A setting added to one
// needs its counterpart in the other, or OK would save the old value.
void TSlipConfigDlg::ShowPages() {
  ComboReceiptType->setCurrentIndex(Slip.ReceiptType);
  ComboCompletedType->setCurrentIndex(Slip.CompletedType);
  for (int i = 0; i < CLBoxCompletedSections->count(); ++i)
    CLBoxCompletedSections->item(i)->setCheckState(Slip.CompletedCheckSections.Contains(i) ? Qt::Checked
                                                                                           : Qt::Unchecked);
  EditCompletedColor->setText(ColorToString(Slip.CompletedColor));
  CBoxPayDialog->setChecked(Slip.EnabledPayDialog);
  EditWaitSec->setValue(Slip.PayDialogWaitSec);
  EditRenewMonths->setValue(Slip.MonthOfRenewCustomer);
  ComboWorkInputType->setCurrentIndex(WorkProcess.InputType);
  ComboRoundType->setCurrentIndex(GeneralRoundType);
  ComboFractionType->setCurrentIndex(GeneralFractionType);
  CBoxTaxRateChange->setChecked(Slip.EnabledTaxRateChange);

  CBoxCardEnabled->setChecked(CardSystem.Enabled);
  ComboCardPort->setCurrentText(CardSystem.PortName);
  // The stored message uses CR LF, while the text box works with LF alone. The replacement runs on
  // a temporary copy, so CardSystem keeps its own form.
  MemoDefaultMessage->setPlainText(
      QString(CardSystem.DefaultMessage).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  CBoxSelectMessage->setChecked(CardSystem.SelectMessage);
  CBoxPrintDate->setChecked(CardSystem.PrintDate);
  // The setting is a list of IDs separated by commas: "1,3" ticks the types with ID 1 and 3. An
  // empty list ticks them all.
  const QStringList ids = CardSystem.VisitTypeForPoint.split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (int i = 0; i < CLBoxVisitTypes->count(); ++i) {
    QListWidgetItem* item = CLBoxVisitTypes->item(i);
    const bool ticked = ids.isEmpty() || ids.contains(QString::number(item->data(Qt::UserRole).toInt()));
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  EditPointRate->setValue(CardSystem.Rate);
  EditUnitName->setText(CardSystem.UnitName);

  CBoxDrawerEnabled->setChecked(CashDrawer.Enabled);
  ComboDrawerPort->setCurrentText(CashDrawer.PortName);
  // Any system type other than 0 counts as the external program.
  SlipConfigCheck(DrawerTypeButtons, CashDrawer.SystemType == 0 ? 0 : 1);
  // Code 0 stands for no character and is shown as an empty field.
  EditOpenChar->setText(CashDrawer.OpenChar ? QString(QChar(CashDrawer.OpenChar)) : QString());
  EditCallAppName->setText(CashDrawer.CallAppName);
  // Called directly because textChanged isn't sent when the new text equals the old one.
  ShowOpenCharCode();

  EditCheapFontSize->setValue(CheapFontSize);
  ShowSwatch();
  // The toggled signals fire only on a change, so the enabled states are set once here for values
  // that stayed the same.
  UpdateEnabled();
}

void TSlipConfigDlg::ReadPages() {
  // A combo box with nothing selected reports -1; max turns that into 0 before the cast, which
  // would otherwise make it 255. The other combo boxes below are read the same way.
  Slip.ReceiptType = static_cast<uint8_t>(std::max(0, ComboReceiptType->currentIndex()));
  Slip.CompletedType = static_cast<uint8_t>(std::max(0, ComboCompletedType->currentIndex()));
  for (int i = 0; i < CLBoxCompletedSections->count(); ++i) {
    if (CLBoxCompletedSections->item(i)->checkState() == Qt::Checked)
      Slip.CompletedCheckSections.Include(i);
    else
      Slip.CompletedCheckSections.Exclude(i);
  }
  // Text that can't be read as a colour is ignored, and the previous colour stays.
  TColor color = Slip.CompletedColor;
  if (TryStringToColor(EditCompletedColor->text().trimmed(), color)) Slip.CompletedColor = color;
  Slip.EnabledPayDialog = CBoxPayDialog->isChecked();
  Slip.PayDialogWaitSec = EditWaitSec->value();
  Slip.MonthOfRenewCustomer = EditRenewMonths->value();
  WorkProcess.InputType = static_cast<uint8_t>(std::max(0, ComboWorkInputType->currentIndex()));
  GeneralRoundType = static_cast<uint8_t>(std::max(0, ComboRoundType->currentIndex()));
  GeneralFractionType = static_cast<uint8_t>(std::max(0, ComboFractionType->currentIndex()));
  Slip.EnabledTaxRateChange = CBoxTaxRateChange->isChecked();

  CardSystem.Enabled = CBoxCardEnabled->isChecked();
  CardSystem.PortName = ComboCardPort->currentText().trimmed();
  CardSystem.DefaultMessage =
      MemoDefaultMessage->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  CardSystem.SelectMessage = CBoxSelectMessage->isChecked();
  CardSystem.PrintDate = CBoxPrintDate->isChecked();
  QStringList ticked;
  // When all rows are ticked, an empty string is stored instead of the full list, so a visit type
  // added later appears ticked too. With IDs 1, 2 and 3 and only 2 unticked, the result is "1,3".
  bool all = true;
  for (int i = 0; i < CLBoxVisitTypes->count(); ++i) {
    QListWidgetItem* item = CLBoxVisitTypes->item(i);
    if (item->checkState() == Qt::Checked)
      ticked << QString::number(item->data(Qt::UserRole).toInt());
    else
      all = false;
  }
  CardSystem.VisitTypeForPoint = all ? QString() : ticked.join(QLatin1Char(','));
  CardSystem.Rate = static_cast<float>(EditPointRate->value());
  CardSystem.UnitName = EditUnitName->text();

  CashDrawer.Enabled = CBoxDrawerEnabled->isChecked();
  CashDrawer.PortName = ComboDrawerPort->currentText().trimmed();
  CashDrawer.SystemType = DrawerTypeButtons->checkedId() == 0 ? 0 : 1;
  const QString openChar = EditOpenChar->text();
  // Keeps the low byte of the character, with 0 for an empty field, matching what ShowPages
  // expects.
  CashDrawer.OpenChar = openChar.isEmpty() ? 0 : static_cast<uint8_t>(openChar.at(0).unicode() & 0xFF);
  CashDrawer.CallAppName = EditCallAppName->text().trimmed();

  CheapFontSize = EditCheapFontSize->value();
}

// Asks first, then reads the controls, updates Environment and saves. Any answer but yes returns
// before ReadPages, so neither the copies nor Environment change.
void TSlipConfigDlg::ButtonOKClick() {
  if (Dialogs().MessageDlg(QStringLiteral("設定を保存します。よろしいですか？"), TMsgDlgType::mtInformation,
                           mbYes | mbCancel) != mrYes)
    return;
  ReadPages();
  // Everything goes back into the settings object; only the groups shown are saved.
  Environment->Slip = Slip;
  Environment->CardSystem = CardSystem;
  Environment->CashDrawer = CashDrawer;
  Environment->WorkProcess = WorkProcess;
  // The input type is held in two places in Environment, and both are set so that they agree.
  Environment->WorkProcessInputType = WorkProcess.InputType;
  Environment->CheapSlipEditor.FontSize = CheapFontSize;
  Environment->CheapSlipEditor.LabelColor = CheapLabelColor;
  Environment->RoundType = GeneralRoundType;
  Environment->FractionType = GeneralFractionType;
  // Each bit saves the group of one page. A group outside the mask isn't written to storage here,
  // even though its copy went back into Environment above.
  if (FMask & 1) {
    SaveSlipEnv(Environment->Slip);
    Environment->WriteString(QStringLiteral("WorkProcess"), QStringLiteral("InputType"),
                             IntToStr(WorkProcess.InputType));
  }
  if (FMask & 2) {
    Environment->WriteString(QStringLiteral("General"), QStringLiteral("RoundType"),
                             IntToStr(GeneralRoundType));
    Environment->WriteString(QStringLiteral("General"), QStringLiteral("FractionType"),
                             IntToStr(GeneralFractionType));
  }
  if (FMask & 4) SaveCardSystemEnv(Environment->CardSystem);
  if (FMask & 8) SaveCashDrawerEnv(Environment->CashDrawer);
  // The font size is handed to the save function, while the label colour is written separately as
  // text.
  if (FMask & 16) {
    SaveCheapSlipEditorEnv(CheapFontSize);
    Environment->WriteString(QStringLiteral("CheapSlipEditor"), QStringLiteral("LabelColor"),
                             ColorToString(CheapLabelColor));
  }
  // Ends ShowModal with mrOk, which makes Execute return true.
  done(mrOk);
}

// Tests what the controls show now and not the saved settings, so a port or program can be tried
// before pressing OK.
void TSlipConfigDlg::ButtonTestClick() {
  if (DrawerTypeButtons->checkedId() == 0) {
    const QString openChar = EditOpenChar->text();
    const uint8_t code = openChar.isEmpty() ? 0 : static_cast<uint8_t>(openChar.at(0).unicode() & 0xFF);
    // An unset sender and a failed send lead to the same message about the port.
    if (!SendDrawerByte || !SendDrawerByte(ComboDrawerPort->currentText().trimmed(), code))
      ShowError(QStringLiteral("ポート「") + ComboDrawerPort->currentText().trimmed() +
                QStringLiteral("」を開けませんでした。\r\n接続ポートの設定を確認してください。"));
    return;
  }
  const QString name = EditCallAppName->text().trimmed();
  QString error;
  // An empty path means that no program could be resolved for the name, and nothing is started.
  const QString program = ResolveProgramInFolder(name, Environment->ProgramDir, &error);
  if (program.isEmpty()) {
    ShowError(QStringLiteral("「") + Environment->ProgramDir + name + QStringLiteral("」\r\n") +
              QStringLiteral("は存在しません。"));
    return;
  }
  // The program runs on its own without arguments. The result only tells whether it started, not
  // whether the drawer opened.
  if (!QProcess::startDetached(program, {}))
    ShowError(QStringLiteral("「") + program + QStringLiteral("」を起動できませんでした。"));
}

// ---- the single instances ----

namespace {
// The static pointer is created on first use. As a QPointer it becomes null by itself when the
// dialog is deleted, so it doesn't keep a stale address.
QPointer<TSlipCalcConfigDlg>& SlipCalcConfigSlot() {
  static QPointer<TSlipCalcConfigDlg> dialog;
  return dialog;
}
QPointer<TSlipConfigDlg>& SlipConfigSlot() {
  static QPointer<TSlipConfigDlg> dialog;
  return dialog;
}
// Creates the dialog on the first call, or again after it was deleted, and otherwise returns the
// existing one.
template <class T>
T* SlipConfigMake(QPointer<T>& slot) {
  if (!slot) {
    // The dialog comes from Create instead of a plain new. Its deletion is tied to aboutToQuit,
    // since widgets must not outlive the application object that the static pointer itself would
    // outlast.
    slot = TCustomSmallDlg::Create<T>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
  }
  return slot;
}
}  // namespace

// Callers share this instance and don't own it.
TSlipCalcConfigDlg* SlipCalcConfigDlg() { return SlipConfigMake(SlipCalcConfigSlot()); }
TSlipConfigDlg* SlipConfigDlg() { return SlipConfigMake(SlipConfigSlot()); }

// Deletes both dialogs at once. A dialog that was never created gives a null pointer, which delete
// accepts, and a second call is harmless because the slots clear themselves. Pointers obtained
// earlier are invalid afterwards; the accessors would create new dialogs.
void FreeSlipConfigDlgs() {
  delete SlipCalcConfigSlot().data();
  delete SlipConfigSlot().data();
}
