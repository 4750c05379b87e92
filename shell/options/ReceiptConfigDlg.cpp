/*
 * Edits the settings of two receipt layouts and previews them on a sample slip. The base class
 * supplies the printer and tray boxes, the preview button and the slip; each derived dialog places
 * the boxes in its own form and adds its fields. Execute copies the record into the controls and,
 * after OK, writes it back through StoreControls and saves it. A preview uses the same
 * StoreControls to put the unsaved values into Environment while the receipt form is open, then
 * restores the old record, so a later Cancel still changes nothing.
 */
#include "shell/options/ReceiptConfigDlg.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "slips/settle/ReceiptForms.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace {

// Set by the Get functions below and null again as soon as the dialog is destroyed, so a destroyed
// dialog is replaced at the next call.
QPointer<TDorvelReceiptConfigDlg> DorvelReceiptConfigDlgInstance;
QPointer<TLetterReceiptConfigDlg> LetterReceiptConfigDlgInstance;

// Colours a plain widget through its style sheet; name() gives the #rrggbb text that the sheet
// needs.
void ReceiptShowColor(QWidget* shape, TColor color) {
  shape->setStyleSheet(QStringLiteral("background:%1;border:1px solid gray;").arg(ToQColor(color).name()));
}

}  // namespace

// Makes the controls both layouts share. The two boxes start as children of the dialog, and the
// derived constructors move them into their own body and form. The preview button gets its OnClick
// there too, since each layout previews with another receipt form.
TReceiptConfigDlgBase::TReceiptConfigDlgBase(QWidget* parent) : TCustomSmallDlg(parent) {
  setWindowTitle(QStringLiteral("レシート設定"));
  ComboReceiptPrinter = new QComboBox(this);
  ComboReceiptPrinter->setObjectName(QStringLiteral("ComboReceiptPrinter"));
  ComboBin = new QComboBox(this);
  ComboBin->setObjectName(QStringLiteral("ComboBin"));
  // Editable because FillPrinters offers no tray items; the tray name is free text.
  ComboBin->setEditable(true);
  ButtonPreview = new TXvButton(PanelDialogBottom);
  ButtonPreview->setObjectName(QStringLiteral("ButtonPreview"));
  ButtonPreview->SetCaption(QStringLiteral("プレビュー"));
  ButtonPreview->setGeometry(8, 4, 90, 25);
}

// Selects the stored printer by its exact name. If that printer is not installed, the system's
// default printer is chosen, and without one the index is -1 and nothing is selected.
// StoreControls takes the name shown, so an OK after a fallback stores the fallback.
void TReceiptConfigDlgBase::FillPrinters(const QString& printerName, const QString& binName) {
  ComboReceiptPrinter->clear();
  ComboReceiptPrinter->addItems(QPrinterInfo::availablePrinterNames());
  int index = ComboReceiptPrinter->findText(printerName);
  if (index < 0) index = ComboReceiptPrinter->findText(QPrinterInfo::defaultPrinterName());
  ComboReceiptPrinter->setCurrentIndex(index);
  ComboBin->clear();
  ComboBin->setEditText(binName);
}

// Builds a slip in memory for the previews and hands it to the caller. Menu lists that are missing
// or empty just give fewer lines. The letter layout gets more content: prices for free menus, a
// discount and retail items.
std::unique_ptr<TVesmarSlip> TReceiptConfigDlgBase::MakePreviewSlip(bool letter) {
  std::unique_ptr<TVesmarSlip> slip = TVesmarSlip::NewWithID(-1, QString());
  slip->SetDate(Date());
  if (slip->VisitTypes()->Count() > 0) {
    TVesmarSlipVisitType* visit = (*slip->VisitTypes())[0];
    visit->SetEnabled(true);
    // The first active staff member stands in for the one in charge; without any the visit has no
    // staff set.
    if (ActiveStaffList && ActiveStaffList->Count() > 0) visit->SetStaff((*ActiveStaffList)[0]);
  }
  const int techCount = TechMenuList ? std::min(3, TechMenuList->Count()) : 0;
  for (int i = 0; i < techCount; ++i) {
    const int index = slip->Techs()->AddMenu((*TechMenuList)[i]);
    TVesmarSlipItem* line = (*slip->Techs())[index];
    // Zero prices are replaced so the sample shows amounts: the three lines get 1000, 2000 and
    // 3000. A menu with a price keeps it.
    if (letter && line->Price == Currency(0)) line->Price = Currency(1000 * (i + 1));
  }
  if (letter) {
    // Runs after the technique lines have their prices, so the discount has amounts to work on. It
    // is applied to the techniques alone; the items are added afterwards to their own list.
    slip->Techs()->ApplyDiscountRate(30);
    const int itemCount = ItemMenuList ? std::min(2, ItemMenuList->Count()) : 0;
    for (int i = 0; i < itemCount; ++i) {
      const int index = slip->Items()->AddMenu((*ItemMenuList)[i]);
      TVesmarSlipItem* line = (*slip->Items())[index];
      if (line->Price == Currency(0)) line->Price = Currency(1000 * (i + 1));
    }
  }
  return slip;
}

// ---- the chain layout ----

TDorvelReceiptConfigDlg::TDorvelReceiptConfigDlg(QWidget* parent) : TReceiptConfigDlgBase(parent) {
  setObjectName(QStringLiteral("DorvelReceiptConfigDlg"));
  SetHeaderText(QStringLiteral("A5サイズのレシートの設定を行います"));
  resize(500, 560);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 484, 460);
  auto* form = new QFormLayout(body);
  CBoxEnabled = new QCheckBox(QStringLiteral("レシートを使用する"), body);
  CBoxEnabled->setObjectName(QStringLiteral("CBoxEnabled"));
  form->addRow(CBoxEnabled);
  // Created by the base as children of the dialog; they belong in the widget that this form lays
  // out.
  ComboReceiptPrinter->setParent(body);
  ComboBin->setParent(body);
  form->addRow(QStringLiteral("出力プリンタ"), ComboReceiptPrinter);
  form->addRow(QStringLiteral("トレイ"), ComboBin);
  MemoFooter = new QPlainTextEdit(body);
  MemoFooter->setObjectName(QStringLiteral("MemoFooter"));
  form->addRow(QStringLiteral("レシートの最後に印刷する文字"), MemoFooter);
  auto* logoRow = new QHBoxLayout;
  EBoxRogoPath = new QLineEdit(body);
  EBoxRogoPath->setObjectName(QStringLiteral("EBoxRogoPath"));
  ButtonRogo = new TXvButton(body);
  ButtonRogo->SetCaption(QStringLiteral("参照..."));
  ButtonRogo->setFixedSize(70, 24);
  ButtonRogo->OnClick = [this](QObject*) { ButtonRogoClick(); };
  logoRow->addWidget(EBoxRogoPath, 1);
  logoRow->addWidget(ButtonRogo);
  form->addRow(QStringLiteral("ロゴ画像"), logoRow);
  ShapeTitleColor = new QWidget(body);
  ShapeTitleColor->setObjectName(QStringLiteral("ShapeTitleColor"));
  ShapeTitleColor->setFixedSize(40, 20);
  ShapeTitleColor->setToolTip(QStringLiteral("クリックで変更"));
  // A plain QWidget has no click signal, so the dialog watches its mouse events in eventFilter.
  ShapeTitleColor->installEventFilter(this);
  form->addRow(QStringLiteral("タイトルの色"), ShapeTitleColor);
  EBoxTitle = new QLineEdit(body);
  EBoxTitle->setObjectName(QStringLiteral("EBoxTitle"));
  form->addRow(QStringLiteral("タイトルの文字"), EBoxTitle);
  CBoxPrintAdvice = new QCheckBox(QStringLiteral("アドバイス欄を印刷する"), body);
  CBoxPrintSubTotal = new QCheckBox(QStringLiteral("技術・商品個別に小計を印刷する"), body);
  CBoxPaperIsA5 = new QCheckBox(QStringLiteral("A5サイズ固定"), body);
  form->addRow(CBoxPrintAdvice);
  form->addRow(CBoxPrintSubTotal);
  form->addRow(CBoxPaperIsA5);
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
}

// Opens the colour choice on a left press on the swatch. The event is still passed to the base
// class, so its own filtering keeps working.
bool TDorvelReceiptConfigDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ShapeTitleColor && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    ShapeTitleColorClick();
  return TReceiptConfigDlgBase::eventFilter(watched, event);
}

// Works on a local colour, so a cancel leaves TitleColor alone. No control holds the colour: the
// member is the value StoreControls reads, and the swatch just shows it.
void TDorvelReceiptConfigDlg::ShapeTitleColorClick() {
  TColor color = TitleColor;
  if (!Dialogs().SelectColor(QStringLiteral("タイトルの色"), color)) return;
  TitleColor = color;
  ReceiptShowColor(ShapeTitleColor, TitleColor);
}

void TDorvelReceiptConfigDlg::ButtonRogoClick() {
  QString fileName = EBoxRogoPath->text();
  if (Dialogs().OpenFileDialog(QStringLiteral("ロゴ画像"), QStringLiteral("画像ファイル|*.bmp;*.png;*.jpg"), fileName))
    EBoxRogoPath->setText(fileName);
}

// Copies the controls into the record given without saving it, which lets both OK and the preview
// use it.
void TDorvelReceiptConfigDlg::StoreControls(TReceiptForDorvelEnv& r) const {
  r.Enabled = CBoxEnabled->isChecked();
  r.PrinterName = ComboReceiptPrinter->currentText();
  r.BinName = ComboBin->currentText();
  // The edit field separates lines with \n and the record with \r\n, so "a\nb" is stored as
  // "a\r\nb". Execute converts the other way.
  r.Footer = MemoFooter->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  r.RogoFileName = EBoxRogoPath->text();
  r.TitleColor = TitleColor;
  r.Title = EBoxTitle->text();
  r.PrintAdvice = CBoxPrintAdvice->isChecked();
  r.PrintSubTotal = CBoxPrintSubTotal->isChecked();
  r.PaperIsA5 = CBoxPaperIsA5->isChecked();
}

// Shows the receipt with the values on screen, saved or not. The old record must be copied before
// StoreControls overwrites it, and the slip is declared before the form so that it outlives the
// form holding its pointer.
void TDorvelReceiptConfigDlg::ButtonPreviewClick() {
  const TReceiptForDorvelEnv saved = Environment->ReceiptForDORVEL;
  std::unique_ptr<TVesmarSlip> slip = MakePreviewSlip(false);
  try {
    StoreControls(Environment->ReceiptForDORVEL);
    TFormReceiptForDorvel form;
    form.Init();
    form.SetSlip(slip.get());
    form.Preview();
    Dialogs().ExecForm(form, QStringLiteral("TFormReceiptForDorvel"));
  } catch (...) {
    // Puts the old record back on an error as well; otherwise the unsaved values would stay in
    // Environment after a failed preview.
    Environment->ReceiptForDORVEL = saved;
    throw;
  }
  Environment->ReceiptForDORVEL = saved;
}

bool TDorvelReceiptConfigDlg::Execute() {
  if (!Environment) return false;
  const TReceiptForDorvelEnv& r = Environment->ReceiptForDORVEL;
  CBoxEnabled->setChecked(r.Enabled);
  FillPrinters(r.PrinterName, r.BinName);
  // replace changes its string in place, so it works on a copy and the record keeps its \r\n.
  MemoFooter->setPlainText(QString(r.Footer).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  EBoxRogoPath->setText(r.RogoFileName);
  TitleColor = r.TitleColor;
  ReceiptShowColor(ShapeTitleColor, TitleColor);
  EBoxTitle->setText(r.Title);
  CBoxPrintAdvice->setChecked(r.PrintAdvice);
  CBoxPrintSubTotal->setChecked(r.PrintSubTotal);
  CBoxPaperIsA5->setChecked(r.PaperIsA5);
  if (ShowModal() != mrOk) return false;
  StoreControls(Environment->ReceiptForDORVEL);
  SaveReceiptForDorvelEnv(Environment->ReceiptForDORVEL);
  return true;
}

// ---- the letter-size layout ----

TLetterReceiptConfigDlg::TLetterReceiptConfigDlg(QWidget* parent) : TReceiptConfigDlgBase(parent) {
  setObjectName(QStringLiteral("LetterReceiptConfigDlg"));
  SetHeaderText(QStringLiteral("ハガキサイズのレシートの設定を行います"));
  resize(500, 560);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 484, 460);
  auto* form = new QFormLayout(body);
  EBoxTitle = new QLineEdit(body);
  EBoxTitle->setObjectName(QStringLiteral("EBoxTitle"));
  form->addRow(QStringLiteral("タイトルの文字"), EBoxTitle);
  MemoHeader = new QPlainTextEdit(body);
  MemoHeader->setObjectName(QStringLiteral("MemoHeader"));
  form->addRow(QStringLiteral("レシートの始めに印刷する文字"), MemoHeader);
  MemoFooter = new QPlainTextEdit(body);
  MemoFooter->setObjectName(QStringLiteral("MemoFooter"));
  form->addRow(QStringLiteral("レシートの最後に印刷する文字"), MemoFooter);
  ComboReceiptPrinter->setParent(body);
  ComboBin->setParent(body);
  form->addRow(QStringLiteral("出力プリンタ"), ComboReceiptPrinter);
  form->addRow(QStringLiteral("トレイ"), ComboBin);
  ComboPaper = new QComboBox(body);
  ComboPaper->setObjectName(QStringLiteral("ComboPaper"));
  form->addRow(QStringLiteral("用紙サイズ"), ComboPaper);
  CBoxTotalOffOnly = new QCheckBox(QStringLiteral("メニュー毎の値引き額を印字"), body);
  CBoxTotalOffOnly->setObjectName(QStringLiteral("CBoxTotalOffOnly"));
  CBoxOffWithTax = new QCheckBox(QStringLiteral("値引き額を税込みで印字"), body);
  CBoxOffWithTax->setObjectName(QStringLiteral("CBoxOffWithTax"));
  form->addRow(CBoxTotalOffOnly);
  form->addRow(QStringLiteral("オプション"), CBoxOffWithTax);
  // Another printer may offer other papers. The present paper name is passed along so that it
  // stays selected if the new printer has it too.
  connect(ComboReceiptPrinter, &QComboBox::currentTextChanged, this, [this] { FillPapers(ComboPaper->currentText()); });
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
}

// Lists the papers of the printer now selected, so the printer box must be filled first. The paper
// asked for is selected by name, then the printer's default, else nothing. With A4 chosen, a
// change to a printer that also lists A4 keeps A4.
void TLetterReceiptConfigDlg::FillPapers(const QString& paperName) {
  ComboPaper->clear();
  const QPrinterInfo info = QPrinterInfo::printerInfo(ComboReceiptPrinter->currentText());
  for (const QPageSize& size : info.supportedPageSizes()) ComboPaper->addItem(size.name());
  int index = ComboPaper->findText(paperName);
  if (index < 0) index = ComboPaper->findText(info.defaultPageSize().name());
  ComboPaper->setCurrentIndex(index);
}

void TLetterReceiptConfigDlg::StoreControls(TReceiptEnv& r) const {
  r.Title = EBoxTitle->text();
  r.HeaderText = MemoHeader->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  r.FooterText = MemoFooter->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  r.PrinterName = ComboReceiptPrinter->currentText();
  r.BinName = ComboBin->currentText();
  r.PaperName = ComboPaper->currentText();
  // Stored inverted: the box asks for the discount of each menu, the record for the total alone. A
  // ticked box gives false, and Execute inverts it again.
  r.TotalOffOnly = !CBoxTotalOffOnly->isChecked();
  r.OffWithTax = CBoxOffWithTax->isChecked();
}

// Same course as the other layout's preview: copy the record, store the controls, show the form,
// and restore the record on success and on error.
void TLetterReceiptConfigDlg::ButtonPreviewClick() {
  const TReceiptEnv saved = Environment->Receipt;
  std::unique_ptr<TVesmarSlip> slip = MakePreviewSlip(true);
  try {
    StoreControls(Environment->Receipt);
    TFormReceiptLetterSize form;
    form.Init();
    form.SetSlip(slip.get());
    form.Preview();
    Dialogs().ExecForm(form, QStringLiteral("TFormReceiptLetterSize"));
  } catch (...) {
    Environment->Receipt = saved;
    throw;
  }
  Environment->Receipt = saved;
}

bool TLetterReceiptConfigDlg::Execute() {
  if (!Environment) return false;
  const TReceiptEnv& r = Environment->Receipt;
  EBoxTitle->setText(r.Title);
  MemoHeader->setPlainText(QString(r.HeaderText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  MemoFooter->setPlainText(QString(r.FooterText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  {
    // Clearing and refilling the printer box would fire currentTextChanged and run FillPapers
    // along the way. The signals are held back, and the call after this block fills the papers
    // once with the stored name.
    const QSignalBlocker block(ComboReceiptPrinter);
    FillPrinters(r.PrinterName, r.BinName);
  }
  FillPapers(r.PaperName);
  CBoxTotalOffOnly->setChecked(!r.TotalOffOnly);
  // Set even if the box is disabled below: a disabled box keeps its tick, so StoreControls writes
  // the stored value back unchanged.
  CBoxOffWithTax->setChecked(r.OffWithTax);
  // The tax-inclusive printing of discounts only means something with the exclusive tax.
  CBoxOffWithTax->setEnabled(Environment->GetTaxTypeOfDate(Date()) == 1);
  if (ShowModal() != mrOk) return false;
  StoreControls(Environment->Receipt);
  SaveReceiptEnv(Environment->Receipt);
  return true;
}

// Creates the dialog on the first call and keeps it; Execute reloads the controls at each opening.
TDorvelReceiptConfigDlg* GetDorvelReceiptConfigDlg() {
  if (!DorvelReceiptConfigDlgInstance)
    DorvelReceiptConfigDlgInstance = TCustomSmallDlg::Create<TDorvelReceiptConfigDlg>();
  return DorvelReceiptConfigDlgInstance;
}

TLetterReceiptConfigDlg* GetLetterReceiptConfigDlg() {
  if (!LetterReceiptConfigDlgInstance)
    LetterReceiptConfigDlgInstance = TCustomSmallDlg::Create<TLetterReceiptConfigDlg>();
  return LetterReceiptConfigDlgInstance;
}

// Also fine for dialogs that were never created, since deleting null does nothing. The Get
// functions make new ones afterwards.
void FreeReceiptConfigDlgs() {
  delete DorvelReceiptConfigDlgInstance.data();
  delete LetterReceiptConfigDlgInstance.data();
}
