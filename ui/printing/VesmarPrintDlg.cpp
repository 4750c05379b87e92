/*
 * Lets the user set up a QPrinter, then calls the screen's handler to preview or print. Printer,
 * paper, bin and orientation go to the QPrinter at once through TPrinterSettings, while copies and
 * colour wait in the parameter object until StoreParam writes them just before the handler runs.
 * Execute applies the parameters to the printer and then fills the controls from it. Both buttons
 * go through RunHandler, which checks the password, deals with the handler's exceptions and closes
 * the dialog after a print. The ordinary and customer dialogs take their lock from Environment and
 * are created on first use and then shared.
 */
#include "ui/printing/VesmarPrintDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSecureUtils.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrinter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Shared by RunHandler, which shows it as a warning, and AskFunctionPassword, which uses it as the
// prompt of the next try.
const QString& PasswordRefusedText() {
  static const QString text = QStringLiteral(
      "この機能はパスワードで保護されています。\r\n\r\n入力されたパスワードが間違っています。\r\n"
      "もう一度パスワードを入力してください。");
  return text;
}

// A driver may report sources of its own beyond the named cases. They fall to the default and show
// their number, so a source with the value 300 reads トレイ300.
QString PaperSourceName(QPrinter::PaperSource s) {
  switch (s) {
    case QPrinter::Upper: return QStringLiteral("上段トレイ");
    case QPrinter::Lower: return QStringLiteral("下段トレイ");
    case QPrinter::Middle: return QStringLiteral("中段トレイ");
    case QPrinter::Manual: return QStringLiteral("手差し");
    case QPrinter::Envelope: return QStringLiteral("封筒");
    case QPrinter::EnvelopeManual: return QStringLiteral("封筒手差し");
    case QPrinter::Auto: return QStringLiteral("自動選択");
    case QPrinter::Tractor: return QStringLiteral("トラクタ");
    case QPrinter::SmallFormat: return QStringLiteral("小型用紙");
    case QPrinter::LargeFormat: return QStringLiteral("大型用紙");
    case QPrinter::LargeCapacity: return QStringLiteral("大容量トレイ");
    case QPrinter::Cassette: return QStringLiteral("カセット");
    case QPrinter::FormSource: return QStringLiteral("フォーム");
    default: return QStringLiteral("トレイ%1").arg(int(s));
  }
}

// Qt lists a driver's paper sources on Windows only; elsewhere no bin can be chosen.
QList<QPrinter::PaperSource> PaperSources(const QPrinter& printer) {
#ifdef Q_OS_WIN
  return printer.supportedPaperSources();
#else
  (void)printer;
  // An empty list makes the bin methods raise BinsNotSupported, and FillPaperControls then
  // disables the bin control.
  return {};
#endif
}

// Builds the exception and leaves the throw to the caller. The bin methods throw it before they
// look at an index, so a missing tray list is not reported as a bad index.
ENkPrinterNotSupported BinsNotSupported() {
  return ENkPrinterNotSupported(QStringLiteral("このプリンタでは給紙トレイを選択できません。"));
}

// The sheet picture's paint box.
class TSheetBox : public QWidget {
 public:
  using QWidget::QWidget;
  // Called with the whole box rather than the damaged part, so it has to draw the complete picture
  // each time.
  std::function<void(QPainter&, const QRect&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (OnPaint) OnPaint(p, rect());
  }
};

}  // namespace

// ---- printer layer ---------------------------------------------------------------------

QStringList TPrinterSettings::PrinterNames() const { return PrinterChoices(); }

// Gives -1 when the printer's name is not in the list; the combo box then shows no choice and
// ReadPrinter keeps the name it had.
int TPrinterSettings::GetIndex() const { return PrinterChoiceIndex(FPrinter); }

// The names are read afresh, so the index has to come from a list that has not changed since. With
// three names, 0 to 2 are accepted and 3 raises; the lookup below relies on RaiseListIndexError
// not returning.
void TPrinterSettings::SetIndex(int index) {
  const QStringList names = PrinterNames();
  if (index < 0 || index >= names.size()) RaiseListIndexError(index);
  SelectPrinterChoice(FPrinter, names[index]);
}

// PDF output has no driver to ask, and a printer may report no sizes; both get the fixed list, so
// the result is not empty. An index is a place in this printer's list and can mean another paper
// on another printer: in the fixed list, 1 is A4.
QList<QPageSize> TPrinterSettings::PaperSizes() const {
  QList<QPageSize> sizes;
  if (FPrinter.outputFormat() != QPrinter::PdfFormat)
    sizes = QPrinterInfo::printerInfo(FPrinter.printerName()).supportedPageSizes();
  if (sizes.isEmpty())
    for (auto id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B4, QPageSize::B5, QPageSize::Letter,
                    QPageSize::Legal, QPageSize::Postcard})
      sizes.append(QPageSize(id));
  return sizes;
}

QStringList TPrinterSettings::GetPaperSizeNames() const {
  QStringList names;
  for (const QPageSize& s : PaperSizes()) names.append(s.name());
  return names;
}

int TPrinterSettings::GetPaperSizeIndex() const {
  const QList<QPageSize> sizes = PaperSizes();
  const QPageSize current = FPrinter.pageLayout().pageSize();
  // Equivalence compares the dimensions and ignores the name, so a paper the driver calls
  // something else is still found. When no size matches, the result is -1.
  for (int i = 0; i < sizes.size(); ++i)
    if (sizes[i].isEquivalentTo(current)) return i;
  return -1;
}

void TPrinterSettings::SetPaperSizeIndex(int index) {
  const QList<QPageSize> sizes = PaperSizes();
  if (index < 0 || index >= sizes.size()) RaiseListIndexError(index);
  // Qt reports a refused size through the return value. Raising here lets ComboPrinterNameChange
  // show the message.
  if (!FPrinter.setPageSize(sizes[index]))
    throw ENkPrinterNotSupported(QStringLiteral("このプリンタではその用紙サイズを使えません。"));
}

QStringList TPrinterSettings::GetBinNames() const {
  const QList<QPrinter::PaperSource> sources = PaperSources(FPrinter);
  if (sources.isEmpty()) throw BinsNotSupported();
  QStringList names;
  for (QPrinter::PaperSource s : sources) names.append(PaperSourceName(s));
  return names;
}

int TPrinterSettings::GetBinIndex() const {
  const QList<QPrinter::PaperSource> sources = PaperSources(FPrinter);
  if (sources.isEmpty()) throw BinsNotSupported();
  // The result is -1 when the current source is not among those the driver lists.
  return static_cast<int>(sources.indexOf(FPrinter.paperSource()));
}

void TPrinterSettings::SetBinIndex(int index) {
  const QList<QPrinter::PaperSource> sources = PaperSources(FPrinter);
  if (sources.isEmpty()) throw BinsNotSupported();
  if (index < 0 || index >= sources.size()) RaiseListIndexError(index);
  FPrinter.setPaperSource(sources[index]);
}

// The values 0 and 1 are also the ids of the orientation buttons, so they pass between printer and
// dialog without conversion.
int TPrinterSettings::GetOrientation() const {
  return FPrinter.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void TPrinterSettings::SetOrientation(int value) {
  // Anything other than 1 means portrait, including the -1 that a button group returns when
  // nothing is checked.
  FPrinter.setPageOrientation(value == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The cast keeps 16 bits. The dialog's spin box stays between 1 and 999, well within that range.
void TPrinterSettings::SetCopies(int copies) { FPrinter.setCopyCount(static_cast<int16_t>(copies)); }

int TPrinterSettings::GetColor() const { return FPrinter.colorMode() == QPrinter::Color ? 1 : 0; }

void TPrinterSettings::SetColor(int value) { FPrinter.setColorMode(value == 1 ? QPrinter::Color : QPrinter::GrayScale); }

bool TPrinterSettings::CanSetCopies() const {
  if (FPrinter.outputFormat() == QPrinter::PdfFormat) return true;
  return !QPrinterInfo(FPrinter).isNull();
}

bool TPrinterSettings::CanSetColor() const {
  if (FPrinter.outputFormat() == QPrinter::PdfFormat) return true;
  const QPrinterInfo info(FPrinter);
  return !info.isNull() && info.supportedColorModes().contains(QPrinter::Color);
}

// ---- parameter object ------------------------------------------------------------------

void TVesmarPrintParam::Create(const TPrinterSettings& printer) {
  JobTitle = QStringLiteral("VESMAR印刷");
  Copies = 1;
  PasswordLock = false;
  Preview = false;
  // Color is not among the values read from the printer, so it keeps its initial 0, black and
  // white, until the user or the caller changes it.
  ReadPrinter(printer);
}

// Takes the printer's state into the parameters, except copies and colour, which the dialog keeps
// itself. A value that cannot be read leaves the earlier one standing.
void TVesmarPrintParam::ReadPrinter(const TPrinterSettings& printer) {
  const QStringList names = printer.PrinterNames();
  const int index = printer.GetIndex();
  if (index >= 0 && index < names.size()) PrinterName = names[index];
  try {
    PaperIndex = printer.GetPaperSizeIndex();
  } catch (...) {
  }
  // Having no selectable bins is an ordinary state here, so BinIndex stays as it was and the
  // reading goes on with the orientation.
  try {
    BinIndex = printer.GetBinIndex();
  } catch (const ENkPrinterNotSupported&) {
  }
  Orientation = static_cast<unsigned char>(printer.GetOrientation());
  CanSetCopies = printer.CanSetCopies();
  CanSetColor = printer.CanSetColor();
}

QString TVesmarPrintParam::GetLogLine() const {
  // In this pattern nn stands for the minutes, because mm is already the month.
  return FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now()) + u' ' + JobTitle;
}

// ---- dialog ----------------------------------------------------------------------------

TVesmarCustomPrintDlg::TVesmarCustomPrintDlg(QPrinter* printer, QWidget* parent)
    : TCustomSmallDlg(parent), FSettings(printer ? *printer : VesmarPrinterDevice()) {
  setWindowTitle(QStringLiteral("印刷"));
  resize(460, 420);
  GroupPrinter = new QGroupBox(QStringLiteral("プリンタ"), this);
  GroupPrinter->setGeometry(8, 56, 444, 232);
  auto label = [this](const QString& text, int x, int y) {
    auto* l = new QLabel(text, GroupPrinter);
    l->move(x, y);
    return l;
  };
  label(QStringLiteral("プリンタ名："), 8, 24);
  ComboPrinterName = new QComboBox(GroupPrinter);
  ComboPrinterName->setGeometry(96, 20, 250, 22);
  ButtonPrinterProperty = new QPushButton(QStringLiteral("詳細..."), GroupPrinter);
  ButtonPrinterProperty->setGeometry(352, 20, 80, 22);
  label(QStringLiteral("用紙サイズ："), 8, 52);
  ComboPaperSize = new QComboBox(GroupPrinter);
  ComboPaperSize->setGeometry(96, 48, 160, 22);
  label(QStringLiteral("給紙トレイ："), 8, 80);
  ComboBin = new QComboBox(GroupPrinter);
  ComboBin->setGeometry(96, 76, 160, 22);
  label(QStringLiteral("印刷枚数："), 8, 108);
  SBoxCount = new TXvSpinEdit(GroupPrinter);
  SBoxCount->setGeometry(96, 104, 60, 22);
  SBoxCount->SetMinValue(1);
  SBoxCount->SetMaxValue(999);
  SBoxCount->SetValue(1);
  label(QStringLiteral("枚"), 160, 108);
  RadioOrientation = new QGroupBox(QStringLiteral("用紙方向"), GroupPrinter);
  RadioOrientation->setGeometry(8, 136, 120, 44);
  OrientationGroup = new QButtonGroup(this);
  RadioColor = new QGroupBox(QStringLiteral("色"), GroupPrinter);
  RadioColor->setGeometry(136, 136, 120, 44);
  ColorGroup = new QButtonGroup(this);
  const QString orientations[] = {QStringLiteral("縦"), QStringLiteral("横")};
  const QString colours[] = {QStringLiteral("白黒"), QStringLiteral("カラー")};
  // The loop index becomes the button id: 0 is portrait or black and white, 1 is landscape or
  // colour, as TPrinterSettings expects.
  for (int i = 0; i < 2; ++i) {
    auto* o = new QRadioButton(orientations[i], RadioOrientation);
    o->move(8 + i * 56, 18);
    OrientationGroup->addButton(o, i);
    auto* c = new QRadioButton(colours[i], RadioColor);
    c->move(8 + i * 56, 18);
    ColorGroup->addButton(c, i);
  }
  // The picture draws a portrait sheet (box height / 3) wide and (box width / 3) tall, so the
  // box is wider than tall, in the proportions of A-series paper (170 : 120, about 1.41 : 1):
  // a portrait sheet then shows tall and a landscape sheet wide, both shaped like the paper.
  auto* sheet = new TSheetBox(GroupPrinter);
  sheet->setObjectName(QStringLiteral("PBoxCheck"));
  sheet->setGeometry(264, 60, 170, 120);
  // The controls are read at paint time, so a change needs no more than an update of the box. The
  // colour choice counts only while the colour group is enabled.
  sheet->OnPaint = [this](QPainter& p, const QRect& clip) {
    PaintSheetPicture(p, clip, ComboPaperSize->currentText(), OrientationGroup->checkedId() == 1,
                      SBoxCount->Value(), RadioColor->isEnabled() && ColorGroup->checkedId() == 1);
  };
  PBoxCheck = sheet;
  GroupSecurity = new QGroupBox(QStringLiteral("セキュリティ"), this);
  GroupSecurity->setGeometry(8, 292, 444, 70);
  auto* warn = new QLabel(QStringLiteral("この機能はパスワードで保護されています"), GroupSecurity);
  warn->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  warn->move(8, 18);
  (new QLabel(QStringLiteral("パスワード："), GroupSecurity))->move(8, 44);
  EBoxPassword = new QLineEdit(GroupSecurity);
  EBoxPassword->setObjectName(QStringLiteral("EBoxPassword"));
  EBoxPassword->setEchoMode(QLineEdit::Password);
  EBoxPassword->setGeometry(96, 40, 160, 22);
  ButtonPreview = new QPushButton(QStringLiteral("印刷プレビュー"), this);
  ButtonPreview->setGeometry(340, 366, 112, 24);

  // The signals are connected after the controls have their first values, because Param is still
  // null and SBoxCountChange writes to it. The combo boxes use activated, which a refill from code
  // does not emit; the spin box's valueChanged does fire on such changes, which is why FFilling is
  // needed.
  connect(ComboPrinterName, &QComboBox::activated, this, [this] { ComboPrinterNameChange(ComboPrinterName); });
  connect(ComboPaperSize, &QComboBox::activated, this, [this] { ComboPrinterNameChange(ComboPaperSize); });
  connect(ComboBin, &QComboBox::activated, this, [this] { ComboPrinterNameChange(ComboBin); });
  connect(OrientationGroup, &QButtonGroup::idClicked, this, [this] { ComboPrinterNameChange(RadioOrientation); });
  connect(ColorGroup, &QButtonGroup::idClicked, this, [this] { RadioColorClick(); });
  connect(SBoxCount, &QSpinBox::valueChanged, this, [this] { SBoxCountChange(); });
  connect(ButtonPreview, &QPushButton::clicked, this, [this] { ButtonPreviewClick(); });
  connect(ButtonPrinterProperty, &QPushButton::clicked, this, [this] {
    QPageSetupDialog setup(&FSettings.Printer(), this);
    // The page setup dialog works on the same QPrinter, so after OK the controls are read back
    // from it.
    if (Dialogs().ExecForm(setup, QStringLiteral("QPageSetupDialog")) == mrOk) FillPrinterControls();
  });
}

TVesmarCustomPrintDlg::~TVesmarCustomPrintDlg() {
  // The dialog owns the parameter object. The handlers receive the bare pointer and must not
  // delete it or keep it longer than the dialog.
  delete Param;
  Param = nullptr;
}

void TVesmarCustomPrintDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  ButtonOK->SetCaption(QStringLiteral("印刷実行"));
  ButtonOK->SetModalResult(mrNone);  // set only after the print went through
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  LogFileName.clear();
  // Created here and not in the constructor, where a virtual call would not reach a derived
  // class's CreatePrintParam.
  Param = CreatePrintParam();
  Param->Create(FSettings);
}

void TVesmarCustomPrintDlg::FormDestroy() { TCustomSmallDlg::FormDestroy(); }

bool TVesmarCustomPrintDlg::Execute() {
  // Applied anew at each showing, so changed parameters or a changed lock take effect the next
  // time the dialog opens.
  ApplyParam();
  return ShowModal() == mrOk;
}

void TVesmarCustomPrintDlg::ApplyParam() {
  const QStringList names = FSettings.PrinterNames();
  // The printer has to be selected first, because the paper and bin indexes below count within its
  // lists. A name that is no longer there leaves the current printer selected.
  const int found = names.indexOf(Param->PrinterName);
  if (found >= 0) FSettings.SetIndex(found);
  // The printer is read again: what it can do decides the controls below, whatever the
  // parameters held from an earlier printer.
  Param->CanSetCopies = FSettings.CanSetCopies();
  Param->CanSetColor = FSettings.CanSetColor();
  // The remembered index may come from a printer with a longer list: with 8 sizes, an index of 9
  // is skipped and the printer keeps its own paper. A refusal is ignored as well, so the dialog
  // still opens.
  try {
    if (FSettings.GetPaperSizeNames().size() > Param->PaperIndex && Param->PaperIndex >= 0)
      FSettings.SetPaperSizeIndex(Param->PaperIndex);
  } catch (...) {
  }
  try {
    if (FSettings.GetBinNames().size() > Param->BinIndex && Param->BinIndex >= 0) FSettings.SetBinIndex(Param->BinIndex);
  } catch (...) {
  }
  FSettings.SetOrientation(Param->Orientation);
  FillPrinterControls();
  // FillPrinterControls ends with the flag cleared, so it is set again; otherwise SetValue would
  // pass through SBoxCountChange.
  FFilling = true;
  SBoxCount->SetValue(Param->Copies);
  // This must follow FillPrinterControls, which checks the button for the printer's own colour
  // mode; here the colour in the parameters wins.
  if (auto* b = ColorGroup->button(Param->Color)) b->setChecked(true);
  RadioColor->setEnabled(Param->CanSetColor);
  GroupSecurity->setVisible(Param->PasswordLock);
  FFilling = false;
  SetHeaderText(Param->JobTitle);
}

void TVesmarCustomPrintDlg::FillPrinterControls() {
  FFilling = true;
  ComboPrinterName->clear();
  ComboPrinterName->addItems(FSettings.PrinterNames());
  ComboPrinterName->setCurrentIndex(FSettings.GetIndex());
  // Cleared before the call because FillPaperControls sets and clears the flag itself; it does not
  // nest.
  FFilling = false;
  FillPaperControls();
}

void TVesmarCustomPrintDlg::FillPaperControls() {
  FFilling = true;
  // Paper and bins are filled separately, so a printer without selectable bins still gets its
  // paper list.
  try {
    ComboPaperSize->clear();
    ComboPaperSize->addItems(FSettings.GetPaperSizeNames());
    ComboPaperSize->setCurrentIndex(FSettings.GetPaperSizeIndex());
    ComboPaperSize->setEnabled(true);
  } catch (const ENkPrinterNotSupported&) {
    ComboPaperSize->setEnabled(false);
    ComboPaperSize->setCurrentIndex(-1);
  }
  try {
    // Cleared before GetBinNames can raise, so the bins of the previous printer do not stay in the
    // disabled control.
    ComboBin->clear();
    ComboBin->addItems(FSettings.GetBinNames());
    ComboBin->setCurrentIndex(FSettings.GetBinIndex());
    ComboBin->setEnabled(true);
  } catch (const ENkPrinterNotSupported&) {
    ComboBin->setEnabled(false);
    ComboBin->setCurrentIndex(-1);
  }
  if (auto* b = OrientationGroup->button(FSettings.GetOrientation())) b->setChecked(true);
  RadioOrientation->setEnabled(true);
  if (auto* b = ColorGroup->button(FSettings.GetColor())) b->setChecked(true);
  FFilling = false;
  PBoxCheck->update();  // the sheet picture follows the paper and orientation read back
}

// The sender tells which setting to write. Only a new printer refills the other lists, since their
// entries belong to the printer; a refused choice ends in a message and the dialog stays open.
void TVesmarCustomPrintDlg::ComboPrinterNameChange(QObject* sender) {
  if (FFilling) return;
  try {
    if (sender == ComboPrinterName) {
      FSettings.SetIndex(ComboPrinterName->currentIndex());
      FillPaperControls();
    } else if (sender == ComboPaperSize) {
      FSettings.SetPaperSizeIndex(ComboPaperSize->currentIndex());
    } else if (sender == ComboBin) {
      FSettings.SetBinIndex(ComboBin->currentIndex());
    } else if (sender == RadioOrientation) {
      FSettings.SetOrientation(OrientationGroup->checkedId());
    }
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  PBoxCheck->update();
}

void TVesmarCustomPrintDlg::SBoxCountChange() {
  if (FFilling) return;
  // The count stays in the parameters for now; the printer gets it in StoreParam.
  Param->Copies = SBoxCount->Value();
  PBoxCheck->update();
}

void TVesmarCustomPrintDlg::RadioColorClick() {
  if (FFilling) return;
  // checkedId is -1 when no button is checked; max turns that into 0, black and white, before the
  // cast to an unsigned type would make it 255.
  Param->Color = static_cast<unsigned char>(std::max(0, ColorGroup->checkedId()));
  PBoxCheck->update();
}

void TVesmarCustomPrintDlg::StoreParam() {
  // This comes first because it refreshes CanSetCopies and CanSetColor, which the lines below test
  // for the printer now selected.
  Param->ReadPrinter(FSettings);
  Param->Copies = SBoxCount->Value();
  if (Param->CanSetCopies) FSettings.SetCopies(Param->Copies);
  if (Param->CanSetColor) FSettings.SetColor(Param->Color);
}

void TVesmarCustomPrintDlg::DoPreview() {
  StoreParam();
  // Set before the handler runs, so one handler can serve both events and tell them apart by this
  // flag.
  Param->Preview = true;
  if (OnPreview) OnPreview(this, Param);
}

void TVesmarCustomPrintDlg::DoPrint() {
  StoreParam();
  Param->Preview = false;
  if (OnPrint) OnPrint(this, Param);
  // Reached only when the handler returned normally: a failed print is never logged.
  WriteLog();
}

bool TVesmarCustomPrintDlg::CheckPassword(const QString& password) {
  if (!Param->PasswordLock) return true;
  // Starts as refused: a locked dialog without a handler, or with one that leaves the flag alone,
  // does not accept the password.
  bool accept = false;
  if (OnCheckPassword) OnCheckPassword(this, password, accept);
  return accept;
}

void TVesmarCustomPrintDlg::WriteLog() {
  // An empty name turns logging off.
  if (LogFileName.isEmpty()) return;
  TLogFile log(LogFileName);
  log.Add(Param->GetLogLine());
  log.Flush();
}

void TVesmarCustomPrintDlg::RunHandler(bool preview) {
  if (!CheckPassword(EBoxPassword->text())) {
    ShowWarning(PasswordRefusedText());
    return;
  }
  // Handles the waiting repaints now, because a long handler keeps the event loop from running.
  QApplication::processEvents();
  // Qt keeps override cursors on a stack, so this call needs exactly one restore on each way out.
  // The restores come before any message, so the message does not appear under the wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (preview)
      DoPreview();
    else
      DoPrint();
    QApplication::restoreOverrideCursor();
  } catch (const EAbort&) {
    // Catch clauses are tried in order, so EAbort stands ahead of the general one to stay silent.
    // Cancelling the file question of a PDF print ends up here.
    QApplication::restoreOverrideCursor();
    return;
  } catch (const Exception& e) {
    QApplication::restoreOverrideCursor();
    ShowError(e.Message());
    return;
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  // The dialog closes with OK only after the print went through.
  if (!preview) SetModalResult(mrOk);
}

void TVesmarCustomPrintDlg::ButtonPreviewClick() {
  RunHandler(true);
  // The preview was a window of its own: the keys come back here (Escape as キャンセル).
  if (!isVisible()) return;
  raise();
  activateWindow();
  ButtonPreview->setFocus(Qt::OtherFocusReason);
}

void TVesmarCustomPrintDlg::ButtonOKClick() { RunHandler(false); }

// ---- the two dialogs -------------------------------------------------------------------

void TNormalPrintDlg::ApplyParam() {
  // Worked out before the inherited call, which shows or hides the password group by this value.
  // Without an Environment the dialog is not locked.
  Param->PasswordLock = Environment && Environment->AccessControl.Enabled && Environment->AccessControl.LockNormalPrinting;
  TVesmarCustomPrintDlg::ApplyParam();
}

bool TNormalPrintDlg::CheckPassword(const QString& password) {
  if (!Param->PasswordLock) return true;
  // This replaces the inherited check, so OnCheckPassword is not asked. If the Environment is gone
  // while the lock is set, the password is refused.
  return Environment && IsPasswordHashMatch(password, Environment->AccessControl.HashedPassword);
}

void TCustomerPrintDlg::ApplyParam() {
  Param->PasswordLock =
      Environment && Environment->AccessControl.Enabled && Environment->AccessControl.LockCustomerPrinting;
  TVesmarCustomPrintDlg::ApplyParam();
}

bool TCustomerPrintDlg::CheckPassword(const QString& password) {
  if (!Param->PasswordLock) return true;
  // The customer dialog has a lock switch of its own but compares with the same password hash as
  // the ordinary one.
  return Environment && IsPasswordHashMatch(password, Environment->AccessControl.HashedPassword);
}

namespace {
// Null until the first request and again after FreePrintDlgs.
TNormalPrintDlg* GNormalPrintDlg = nullptr;
TCustomerPrintDlg* GCustomerPrintDlg = nullptr;

// Without an Environment there is no log folder, and the empty name returned switches the log off.
QString PrintLogName(const QString& name) {
  return Environment ? IncludeTrailingPathDelimiter(Environment->LogDir) + name : QString();
}
}  // namespace

TNormalPrintDlg* NormalPrintDlg() {
  if (!GNormalPrintDlg) {
    GNormalPrintDlg = TCustomSmallDlg::Create<TNormalPrintDlg>();
    // Set after creation because FormCreate clears the name. It is set once, so a later change of
    // LogDir does not reach a dialog that already exists.
    GNormalPrintDlg->LogFileName = PrintLogName(QStringLiteral("NormalPrint.log"));
  }
  return GNormalPrintDlg;
}

TCustomerPrintDlg* CustomerPrintDlg() {
  if (!GCustomerPrintDlg) {
    GCustomerPrintDlg = TCustomSmallDlg::Create<TCustomerPrintDlg>();
    GCustomerPrintDlg->LogFileName = PrintLogName(QStringLiteral("CustomerPrint.log"));
  }
  return GCustomerPrintDlg;
}

// Setting the pointers to null lets the next request build new dialogs. Pointers that callers kept
// are dangling afterwards, and handlers and parameters set on the old dialogs are lost.
void FreePrintDlgs() {
  delete GNormalPrintDlg;
  GNormalPrintDlg = nullptr;
  delete GCustomerPrintDlg;
  GCustomerPrintDlg = nullptr;
}

// Uses the lock switch of the customer dialog, without showing that dialog. With the lock off it
// returns true without asking; otherwise the loop ends with the right password or with a cancel,
// which returns false.
bool AskFunctionPassword() {
  if (!Environment || !Environment->AccessControl.Enabled || !Environment->AccessControl.LockCustomerPrinting)
    return true;
  QString prompt = QStringLiteral("パスワードを入力してください");
  for (;;) {
    QString entry;
    if (!Dialogs().InputQuery(QStringLiteral("機能制限"), prompt, entry, true)) return false;
    if (IsPasswordHashMatch(entry, Environment->AccessControl.HashedPassword)) return true;
    prompt = PasswordRefusedText();
  }
}

void PaintSheetPicture(QPainter& canvas, const QRect& c, const QString& paperName, bool landscape, int copies,
                       bool colour) {
  canvas.save();
  canvas.setBrush(Qt::white);
  canvas.setPen(QPen(Qt::black, 1));
  // A one-pixel outline reaches one pixel past the rectangle on the right and bottom, so the
  // rectangle is drawn one smaller; a 170 by 120 box gets 169 by 119.
  canvas.drawRect(c.adjusted(0, 0, -1, -1));
  const int cw = c.width(), ch = c.height();
  canvas.drawText(MakeRect(c.x() + 2, c.y() + 2, c.x() + cw - 2, ch / 4), Qt::AlignHCenter | Qt::TextWordWrap,
                  paperName);
  const QRect a = MakeRect(c.x(), ch / 4, c.x() + cw, c.y() + ch);
  // In the 170 by 120 box a portrait sheet is 40 wide and 56 tall; landscape swaps the two.
  const int w = landscape ? cw / 3 : ch / 3;
  const int h = landscape ? ch / 3 : cw / 3;
  // Centres the sheet in the part below the paper name. For portrait in that box, the part runs
  // from 30 to 120 and the sheet from 65 to 105 across and 47 to 103 down.
  const QRect s = MakeRect(a.x() + (a.width() - w) / 2, a.y() + (a.height() - h) / 2,
                               a.x() + a.width() - (a.width() - w) / 2, a.y() + a.height() - (a.height() - h) / 2);
  // Two or more copies show as a second sheet behind, shifted by 4 pixels. It is filled before the
  // sheet, which then covers all but its right and bottom edges.
  if (copies >= 2) canvas.fillRect(s.translated(4, 4), ToQColor(0x808080));
  canvas.setPen(QPen(Qt::black, 2));
  canvas.setBrush(Qt::white);
  canvas.drawRect(s);
  const int sr = s.x() + s.width(), sb = s.y() + s.height();
  // The bands take the left and the top third of the sheet, set in from its outline. The top one
  // is filled last and covers the corner they share.
  const QRect v = MakeRect(s.x() + 2, s.y() + 2, s.x() + s.width() / 3, sb - 3);
  const QRect hb = MakeRect(s.x() + 2, s.y() + 2, sr - 3, s.y() + s.height() / 3);
  canvas.fillRect(v, ToQColor(colour ? 0x77FFFF : 0xC0C0C0));
  canvas.fillRect(hb, ToQColor(colour ? 0xFFFF77 : 0x808080));
  canvas.restore();
}
