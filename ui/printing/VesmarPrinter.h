#pragma once
// TVesmarPrinter prints one page whose content is drawn in screen pixels: the content is
// recorded into a QPicture whose size keeps the aspect of the printable area of the paper,
// then shown in the preview window (TFormPreview) or stretched onto the whole printable area.
//
// Printer: every printer object works on one QPrinter; by default the program's shared one
// (VesmarPrinterDevice), which the print dialogs set up. Tests hand in a PDF printer.
//
// Tall content: where the page at screen scale is shorter than the content, the page is
// made tall enough for the whole content (it is printed smaller) instead of cutting off the
// bottom rows (FitPageToPaper's Reduced flag tells when that happened).

#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"

#include <QDialog>
#include <QFont>
#include <QPicture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QWidget;

VESMAR_DECLARE_EXCEPTION(EPrinterError, Exception)  // no printer, or the printer refused the job

// The program's shared printer (made on first use, high resolution, system default printer;
// without a printer on the PC it stands on the PDF file output).
QPrinter& VesmarPrinterDevice();
// The printers installed on this PC (QPrinterInfo's list; tests put their own list here).
std::function<QStringList()>& PrinterNamesSource();
// Whether a print on the printer can go anywhere without asking: a PDF output with its file
// name, a printer of the system only while one is installed.
bool PrinterAvailable(const QPrinter& printer);

// The printer lists of the print dialogs: the printers of the PC, then the PDF file output
// "PDFファイル", which every list offers, also (and then alone) on a PC without a printer.
const QString& PdfPrinterName();
QStringList PrinterChoices();
// The entry of PrinterChoices the printer stands on (-1: none of them).
int PrinterChoiceIndex(const QPrinter& printer);
// Puts the printer onto an entry of PrinterChoices: a printer of the PC, or the PDF output
// (its file is asked when a print starts).
void SelectPrinterChoice(QPrinter& printer, const QString& name);
// What a print that failed says: its cause and what to do.
QString PrinterFailureText(const QPrinter& printer);

// A printer that writes a PDF file (the PDF output) gets its file made first as a file of
// customer data: never readable by others, whatever the umask.
void PreparePrinterOutputFile(const QPrinter& printer);
// Begins a painter on the printer under the document title, for every print of the program.
// On the PDF output without a file name the file is asked first (a file dialog that starts
// with the title as its name; a cancel raises EAbort, which ends the print silently), and
// forgotten again when the job ends, so the next print asks again. The PDF file is prepared
// as above. A printer that refuses raises EPrinterError with PrinterFailureText.
std::unique_ptr<QPainter> BeginPrinterJob(QPrinter* printer, const QString& title);
void NewPrinterPage(const QPainter* job, QPrinter* printer);
// Ends the job (nothing without one) and raises when the printer reports a failure.
void EndPrinterJob(std::unique_ptr<QPainter>& job, QPrinter* printer);
// The same for a job that is dropped half-way (an error while drawing): the painter ends,
// nothing is reported, an asked PDF file name is forgotten.
void AbandonPrinterJob(std::unique_ptr<QPainter>& job, QPrinter* printer);

// The geometry FitToPaper works from: printable area in printer pixels, printer and screen dpi.
struct TPaperGeometry {
  int PageWidth = 0;
  int PageHeight = 0;
  int ResolutionX = 0;
  int ScreenDpi = 96;
};
struct TFittedPage {
  int ContentWidth = 0;
  int ContentHeight = 0;
  bool Reduced = false;  // the content was taller than one page at screen scale
};
// Keeps the page in the paper's aspect without making it narrower than the content nor
// shorter than it.
TFittedPage FitPageToPaper(const TPaperGeometry& paper, int contentWidth, int contentHeight);

class TVesmarPrinter : public TObject {
 public:
  using TVesmarPrinterDrawEvent = std::function<void(TVesmarPrinter* Sender, QPainter& Canvas)>;

  explicit TVesmarPrinter(QPrinter* printer = nullptr);
  ~TVesmarPrinter() override;

  void SetOrientation(int value);
  void SetContentWidth(int w);
  void SetContentHeight(int h);
  void SetContentSize(int w, int h);
  void FitToPaper();
  virtual void ResetLayout();
  virtual void DrawPage(QPainter& canvas);
  void Render();
  bool Preview();
  // Returns false when the asked print dialog was cancelled; printer failures raise.
  bool Print(bool askDialog = false);
  void BeginPrint();
  void PrintPage();
  void NewPage();
  void EndPrint();

  QPrinter* Printer() const { return FPrinter; }
  int ScreenDpi() const;

  int Orientation = 1;
  int PageWidth = 0;
  int PageHeight = 0;
  int MarginLeft = 0;
  int MarginTop = 0;
  int TitleHeight = 48;
  QString Title;
  QPicture Metafile;
  int ContentWidth = 0;
  int ContentHeight = 0;
  TColor Color = clWhite;
  int MarginRight = 0;
  int MarginBottom = 0;
  QFont TitleFont;
  int ResolutionX = 0;
  int ResolutionY = 0;
  TVesmarPrinterDrawEvent OnDrawPage;
  bool ShowTitle = true;
  bool ShowFooter = true;
  QString FooterText;
  bool Reduced = false;  // set by FitToPaper

 protected:
  void StretchOnto(QPainter& painter);

 private:
  QPrinter* FPrinter;
  std::unique_ptr<QPainter> FJob;
};

// Draws a text into a rectangle, left-aligned from the top, CR LF breaks honoured, no wrap;
// a line that does not fit wholly into the rectangle is not shown.
void DrawTextLines(QPainter& canvas, const QRect& rect, const QString& text);

class TFormPreview : public QDialog {
  Q_OBJECT

 public:
  explicit TFormPreview(QWidget* parent = nullptr);
  void SetTitle(const QString& text);
  // The page to show; drawPage, when given, draws the same page again for printing.
  void SetMetafile(const QPicture& m, std::function<void(QPainter&)> drawPage = {});
  // Shown on the whole work area through the dialog service.
  bool Execute();
  // Writes the shown page in the format the file name's suffix names: PDF for ".pdf",
  // otherwise an image format Qt writes (png, bmp, jpg ...); an unknown suffix raises.
  void SavePictureToFile(const QString& fileName) const;
  // Prints the shown page stretched onto the printable area of the given printer.
  void PrintPicture(QPrinter& printer) const;

  void ButtonCloseClick();
  void ButtonPrintClick();
  void ButtonSaveClick();

  // Modal questions of the form, replaceable by the dialog service and by tests.
  std::function<bool(QPrinter& printer)> AskPrintDialog;
  std::function<QString(const QString& filter)> AskSaveFileName;

  QString Title;
  QWidget* ToolBar;
  QPushButton* ButtonClose;
  QPushButton* ButtonPrint;
  QPushButton* ButtonSave;
  QScrollArea* SCBox;
  QLabel* ImagePreview;
  QStatusBar* SBar;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QPicture FPicture;
  std::function<void(QPainter&)> FDrawPage;
  QPrinter* FPrinter = nullptr;

 public:
  void SetPrinter(QPrinter* printer) { FPrinter = printer; }
};

// The one preview window, made on first use and kept for the rest of the run.
TFormPreview* FormPreview();
