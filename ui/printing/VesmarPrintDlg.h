#pragma once
// The two shared print dialogs (ordinary lists and customer lists) and their parameter
// object. The dialog chooses printer, paper, bin, copies, orientation and colour on the
// program's QPrinter, checks the access-restriction password when printing is locked, and
// hands its parameter object to the calling screen's handler: once for a preview, or once
// for the print, after which one line goes to the print log.
//
// A print is logged, and the dialog closes with OK, only when the print handler returned
// normally. A handler that fails (any exception) leaves the dialog open, logs nothing and
// the error is shown; a handler that prints nothing on purpose raises EAbort (silently).
//
// Printer layer: TPrinterSettings over QPrinter and QPrinterInfo. Qt knows no named paper
// bins of the driver: where the printer reports no paper sources, reading or choosing a bin
// raises ENkPrinterNotSupported and the bin control is disabled. The printer list ends with
// the PDF file output "PDFファイル" (PrinterChoices, VesmarPrinter.h), the only entry on a PC
// without a printer: a print there asks for the file when it starts.

#include "ui/controls/CustomSmallDlg.h"

#include "platform/rtl/SysUtils.h"

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QWidget;
class TXvSpinEdit;

VESMAR_DECLARE_EXCEPTION(ENkPrinterNotSupported, Exception)

class TPrinterSettings {
 public:
  explicit TPrinterSettings(QPrinter& printer) : FPrinter(printer) {}
  QStringList PrinterNames() const;
  int GetIndex() const;
  void SetIndex(int index);
  QStringList GetPaperSizeNames() const;
  int GetPaperSizeIndex() const;
  void SetPaperSizeIndex(int index);
  QStringList GetBinNames() const;  // raises ENkPrinterNotSupported when there are none
  int GetBinIndex() const;
  void SetBinIndex(int index);
  int GetOrientation() const;
  void SetOrientation(int value);
  void SetCopies(int copies);
  int GetColor() const;
  void SetColor(int value);
  // What the current printer can do, asked of Qt's printer information: copies on any
  // printer there is (Qt makes them when the driver cannot) and on PDF output; colour where
  // the printer offers the colour mode, and on PDF output. Without a printer, neither.
  bool CanSetCopies() const;
  bool CanSetColor() const;
  QPrinter& Printer() const { return FPrinter; }

 private:
  QList<QPageSize> PaperSizes() const;
  QPrinter& FPrinter;
};

class TVesmarPrintParam : public TObject {
 public:
  TVesmarPrintParam() = default;
  // Second phase: defaults and the state of the printer.
  virtual void Create(const TPrinterSettings& printer);
  void ReadPrinter(const TPrinterSettings& printer);
  QString GetLogLine() const;

  QString JobTitle = QStringLiteral("VESMAR印刷");
  QString PrinterName;
  int PaperIndex = 0;
  int BinIndex = 0;
  int Copies = 1;
  unsigned char Orientation = 0;
  bool CanSetCopies = false;
  bool CanSetColor = false;
  unsigned char Color = 0;
  bool PasswordLock = false;
  bool Preview = false;
};

class TVesmarCustomPrintDlg;
using TVesmarPrintEvent = std::function<void(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param)>;
using TVesmarCheckPasswordEvent =
    std::function<void(TVesmarCustomPrintDlg* Sender, const QString& Password, bool& Accept)>;

class TVesmarCustomPrintDlg : public TCustomSmallDlg {
  Q_OBJECT

 public:
  explicit TVesmarCustomPrintDlg(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  ~TVesmarCustomPrintDlg() override;

  bool Execute();
  virtual TVesmarPrintParam* CreatePrintParam() { return new TVesmarPrintParam(); }
  virtual void DoPreview();
  virtual void DoPrint();
  virtual void ApplyParam();
  virtual void StoreParam();
  virtual bool CheckPassword(const QString& password);
  virtual void WriteLog();

  void FillPrinterControls();
  void FillPaperControls();
  void ComboPrinterNameChange(QObject* sender);
  void SBoxCountChange();
  void RadioColorClick();
  void ButtonPreviewClick();
  void ButtonOKClick();

  TVesmarPrintParam* Param = nullptr;
  TVesmarPrintEvent OnPrint;
  TVesmarPrintEvent OnPreview;
  TVesmarCheckPasswordEvent OnCheckPassword;
  QString LogFileName;

  QGroupBox* GroupPrinter;
  QComboBox* ComboPrinterName;
  QPushButton* ButtonPrinterProperty;
  QComboBox* ComboPaperSize;
  QComboBox* ComboBin;
  TXvSpinEdit* SBoxCount;
  QGroupBox* RadioOrientation;
  QButtonGroup* OrientationGroup;
  QGroupBox* RadioColor;
  QButtonGroup* ColorGroup;
  QWidget* PBoxCheck;
  QGroupBox* GroupSecurity;
  QLineEdit* EBoxPassword;
  QPushButton* ButtonPreview;

  TPrinterSettings& Printer() { return FSettings; }

 protected:
  void FormCreate() override;
  void FormDestroy() override;

 private:
  void RunHandler(bool preview);
  TPrinterSettings FSettings;
  bool FFilling = false;
};

class TNormalPrintDlg : public TVesmarCustomPrintDlg {
  Q_OBJECT
 public:
  using TVesmarCustomPrintDlg::TVesmarCustomPrintDlg;
  void ApplyParam() override;
  bool CheckPassword(const QString& password) override;
};

class TCustomerPrintDlg : public TVesmarCustomPrintDlg {
  Q_OBJECT
 public:
  using TVesmarCustomPrintDlg::TVesmarCustomPrintDlg;
  void ApplyParam() override;
  bool CheckPassword(const QString& password) override;
};

TNormalPrintDlg* NormalPrintDlg();
TCustomerPrintDlg* CustomerPrintDlg();
// Frees both shared dialogs (tests start over with them).
void FreePrintDlgs();
bool AskFunctionPassword();

// Draws the sheet picture of the dialog into clip (used by PBoxCheck's paint event).
void PaintSheetPicture(QPainter& canvas, const QRect& clip, const QString& paperName, bool landscape, int copies,
                       bool colour);
