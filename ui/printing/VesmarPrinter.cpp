/*
 * Lays a page out in screen pixels, gives its content area the shape of the paper and stretches it
 * over the printable area of a QPrinter, so that one routine, DrawPage, serves screen and paper.
 * TVesmarPrinter records the page into Metafile for the preview and draws it again for the print.
 * Both the printer and the preview window open a job with BeginPrinterJob and finish with
 * EndPrinterJob, or with AbandonPrinterJob after an exception. A PDF file name asked for at the
 * start is forgotten when that job ends.
 */
#include "ui/printing/VesmarPrinter.h"

#include "platform/rtl/SharedFiles.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/CellPaint.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

// Created on first use, which must come after the application object exists. It is not deleted, so
// the reference stays valid until the process ends, and settings made through it are seen by
// everyone using this printer.
QPrinter& VesmarPrinterDevice() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

// Returns the function itself by reference, so a caller can put another source in its place. An
// empty function counts as no printers.
std::function<QStringList()>& PrinterNamesSource() {
  static std::function<QStringList()> source = [] { return QPrinterInfo::availablePrinterNames(); };
  return source;
}

namespace {
QStringList InstalledPrinters() { return PrinterNamesSource() ? PrinterNamesSource()() : QStringList(); }
}  // namespace

bool PrinterAvailable(const QPrinter& printer) {
  // Without a printer of the system Qt turns a printer into a PDF writer with no file: only
  // one given a file can print.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) return true;
  return !InstalledPrinters().isEmpty();
}

const QString& PdfPrinterName() {
  static const QString name = QStringLiteral("PDFファイル");
  return name;
}

QStringList PrinterChoices() {
  QStringList names = InstalledPrinters();
  names.append(PdfPrinterName());
  return names;
}

// Relies on PrinterChoices adding the PDF entry last: with two installed printers its index is 2.
// A printer name that is not installed gives -1.
int PrinterChoiceIndex(const QPrinter& printer) {
  const QStringList names = PrinterChoices();
  if (printer.outputFormat() == QPrinter::PdfFormat) return static_cast<int>(names.size()) - 1;
  return static_cast<int>(names.indexOf(printer.printerName()));
}

void SelectPrinterChoice(QPrinter& printer, const QString& name) {
  if (name == PdfPrinterName()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    return;
  }
  // An empty file name takes a printer off the PDF output (onto a printer of the PC).
  if (printer.outputFormat() == QPrinter::PdfFormat) printer.setOutputFileName(QString());
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setPrinterName(name);
}

// The cases go from PDF output to a PC without printers to a named printer. The PDF text contains
// the output file name, so it has to be built before that name is cleared.
QString PrinterFailureText(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat)
    return QStringLiteral("PDFファイル「%1」に書き込めませんでした。\r\n保存先のフォルダーに書き込めるか、同じ名前の"
                          "ファイルを他のプログラムが開いていないかを確かめて、もう一度印刷してください。")
        .arg(QDir::toNativeSeparators(printer.outputFileName()));
  if (InstalledPrinters().isEmpty())
    return QStringLiteral("このPCにはプリンタが設定されていません。\r\n印刷ダイアログの「プリンタ名」で「%1」を選ぶと"
                          "PDFファイルに保存できます。「印刷プレビュー」で内容を確かめることもできます。")
        .arg(PdfPrinterName());
  return QStringLiteral("プリンタ「%1」で印刷できませんでした。\r\nプリンタの電源、用紙、接続を確かめてもう一度印刷するか、"
                        "印刷ダイアログの「プリンタ名」で「%2」を選んでPDFファイルに保存してください。")
      .arg(printer.printerName(), PdfPrinterName());
}

TFittedPage FitPageToPaper(const TPaperGeometry& paper, int contentWidth, int contentHeight) {
  TFittedPage page{contentWidth, contentHeight, false};
  // Checked before the divisions below, which need all three values above zero.
  if (paper.PageWidth <= 0 || paper.PageHeight <= 0 || paper.ResolutionX <= 0)
    throw EPrinterError(QStringLiteral("プリンタの用紙サイズを取得できませんでした。"));
  const double pw = paper.PageWidth, ph = paper.PageHeight;
  // Converts printer pixels to screen pixels. A page 4000 pixels wide at 400 dpi is 960 wide on a
  // 96 dpi screen.
  const float ratio = static_cast<float>(paper.ScreenDpi) / static_cast<float>(paper.ResolutionX);
  const int screenPageWidth = static_cast<int>(Round(static_cast<double>(paper.PageWidth * ratio)));
  // The width at which a page of the paper's shape is just as tall as the content. On a 4000 by
  // 3000 page, a content height of 600 needs 800.
  const int neededWidth = static_cast<int>(Round(contentHeight * pw / ph));
  // The needed width is limited to the paper's screen width, here min(800, 960) = 800. With no
  // content height yet, the needed width is 0 and the whole screen width of 960 is taken. Content
  // that is already wider keeps its own width.
  const int w = neededWidth >= 1 ? std::min(neededWidth, screenPageWidth) : std::max(neededWidth, screenPageWidth);
  if (w > page.ContentWidth) page.ContentWidth = w;
  page.ContentHeight = static_cast<int>(Round(page.ContentWidth * ph / pw));
  if (page.ContentHeight < contentHeight) {
    // Taller than one page at screen scale: print it smaller rather than lose its bottom.
    page.Reduced = true;
    // With a content height of 900 the limit of 960 gives a page height of only 720, so the width
    // goes up to the needed 1200 and the height becomes 900.
    page.ContentWidth = std::max(page.ContentWidth, neededWidth);
    page.ContentHeight = static_cast<int>(Round(page.ContentWidth * ph / pw));
    // Rounding can leave the height a pixel short, so the width grows by one until the content
    // fits.
    while (page.ContentHeight < contentHeight) {
      ++page.ContentWidth;
      page.ContentHeight = static_cast<int>(Round(page.ContentWidth * ph / pw));
    }
  }
  return page;
}

TVesmarPrinter::TVesmarPrinter(QPrinter* printer) : FPrinter(printer ? printer : &VesmarPrinterDevice()) {
  TitleFont = QFont();
  // A font set in pixels reports a point size of -1 and keeps its size.
  if (TitleFont.pointSizeF() > 0) TitleFont.setPointSizeF(TitleFont.pointSizeF() + 1);
  TitleFont.setBold(true);
  // Starts in landscape, and also fills the page size and resolution that FitToPaper needs. The
  // printer passed in is changed by this.
  SetOrientation(1);
}

// Ends a job still open on the printer and forgets a file name asked for it, without reporting
// errors.
TVesmarPrinter::~TVesmarPrinter() { AbandonPrinterJob(FJob, FPrinter); }

int TVesmarPrinter::ScreenDpi() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, 96 dpi is assumed.
  return screen ? static_cast<int>(Round(screen->logicalDotsPerInchX())) : 96;
}

void TVesmarPrinter::SetOrientation(int value) {
  Orientation = value;
  if (!FPrinter->setPageOrientation(value == 1 ? QPageLayout::Landscape : QPageLayout::Portrait))
    throw EPrinterError(QStringLiteral("プリンタが用紙方向の設定を受け付けませんでした。"));
  // The printable area in printer pixels, read after the orientation is set because that swaps the
  // sides. These are copies: a paper chosen on the printer later does not reach them by itself.
  const QRect area = FPrinter->pageLayout().paintRectPixels(FPrinter->resolution());
  PageWidth = area.width();
  PageHeight = area.height();
  ResolutionX = FPrinter->resolution();
  ResolutionY = FPrinter->resolution();
}

void TVesmarPrinter::SetContentWidth(int w) {
  ContentWidth = w;
  FitToPaper();
}

void TVesmarPrinter::SetContentHeight(int h) {
  ContentHeight = h;
  FitToPaper();
}

// Sets both sides before fitting once. The single setters fit after each side, and fitting does
// not shrink the width: on the 960-wide page above, width 500 with height 0 grows to 960, and
// height 600 then gives 960 by 720, while 500 and 600 set together give 800 by 600.
void TVesmarPrinter::SetContentSize(int w, int h) {
  ContentWidth = w;
  ContentHeight = h;
  FitToPaper();
}

void TVesmarPrinter::FitToPaper() {
  const TFittedPage page =
      FitPageToPaper(TPaperGeometry{PageWidth, PageHeight, ResolutionX, ScreenDpi()}, ContentWidth, ContentHeight);
  ContentWidth = page.ContentWidth;
  ContentHeight = page.ContentHeight;
  Reduced = page.Reduced;
  // The preview sizes its page by this rectangle, so it covers the whole page and not just the
  // parts drawn on.
  Metafile.setBoundingRect(QRect(0, 0, ContentWidth, ContentHeight));
}

void TVesmarPrinter::ResetLayout() {
  MarginLeft = MarginTop = MarginRight = MarginBottom = 0;
  TitleHeight = 48;
  Color = clWhite;
}

void DrawTextLines(QPainter& canvas, const QRect& rect, const QString& text) {
  if (text.isEmpty()) return;
  QString t = text;
  // The pair is replaced first; otherwise each CR LF would become two line breaks.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  const QFontMetrics fm(canvas.font());
  const QStringList lines = t.split(u'\n');
  int top = rect.y();
  for (const QString& line : lines) {
    // A line that does not fit completely is left out, along with those after it. With a height of
    // 48 and lines of 20, two are drawn, since the third would end at 60.
    if (top + fm.height() > rect.y() + rect.height()) break;
    canvas.drawText(QRect(rect.x(), top, rect.width(), fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    line);
    top += fm.height();
  }
}

// Draws in content units and leaves the scaling to the caller. One printed page calls it twice,
// once to record and once for the printer, so an override must give the same result each time.
void TVesmarPrinter::DrawPage(QPainter& canvas) {
  if (!ShowTitle) return;
  canvas.setFont(ScreenPixelFont(TitleFont));
  canvas.setPen(Qt::black);
  DrawTextLines(canvas, QRect(MarginLeft, MarginTop, ContentWidth - MarginRight - MarginLeft, TitleHeight), Title);
}

void TVesmarPrinter::Render() {
  // Starts an empty picture, so nothing of an earlier rendering remains.
  Metafile = QPicture();
  QPainter canvas(&Metafile);
  try {
    canvas.setFont(ScreenPixelFont(QFont()));
    canvas.fillRect(QRect(0, 0, ContentWidth, ContentHeight), ToQColor(Color));
    DrawPage(canvas);
  } catch (...) {
    // The painter has to finish with the picture before the exception leaves, since the picture is
    // a member and lives on.
    canvas.end();
    throw;
  }
  canvas.end();
  // The new picture no longer has the rectangle set by FitToPaper, so it is set again.
  Metafile.setBoundingRect(QRect(0, 0, ContentWidth, ContentHeight));
}

bool TVesmarPrinter::Preview() {
  Render();
  TFormPreview* form = FormPreview();
  form->SetPrinter(FPrinter);
  // The window gets the recorded picture for the screen and a routine that draws the page again
  // for its print button.
  form->SetMetafile(Metafile, [this](QPainter& canvas) {
    canvas.setFont(ScreenPixelFont(QFont()));
    canvas.fillRect(QRect(0, 0, ContentWidth, ContentHeight), ToQColor(Color));
    DrawPage(canvas);
  });
  const bool ok = form->Execute();
  // The window is shared and stays alive after this call, so the picture and the routine holding
  // this object are replaced once it closes.
  form->SetMetafile(QPicture());
  return ok;
}

void TVesmarPrinter::StretchOnto(QPainter& painter) {
  // Without content there is nothing to draw, and the scale below would divide by zero.
  if (ContentWidth <= 0 || ContentHeight <= 0) return;
  // The page is drawn again onto the printer under the stretch, rather than the recorded
  // picture replayed: a replayed picture sizes its fonts once more for the printer.
  painter.save();
  // A page 4000 pixels wide with a content width of 800 is drawn five times larger. FitToPaper
  // gave the content the paper's shape, so both factors agree up to rounding.
  painter.scale(static_cast<double>(PageWidth) / ContentWidth, static_cast<double>(PageHeight) / ContentHeight);
  painter.setClipRect(QRect(0, 0, ContentWidth, ContentHeight));
  painter.setFont(ScreenPixelFont(QFont()));
  painter.fillRect(QRect(0, 0, ContentWidth, ContentHeight), ToQColor(Color));
  DrawPage(painter);
  painter.restore();
}

// Returns false if the user cancels the dialog, before any job is opened. Failures come as
// exceptions.
bool TVesmarPrinter::Print(bool askDialog) {
  if (askDialog && !AskQtPrintDialog(*FPrinter)) return false;
  BeginPrint();
  try {
    PrintPage();
  } catch (...) {
    // Closes the job but lets the original exception go on to the caller.
    AbandonPrinterJob(FJob, FPrinter);
    throw;
  }
  // Stands outside the try block because EndPrinterJob clears the job itself before it raises.
  EndPrint();
  return true;
}

void PreparePrinterOutputFile(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    PrepareSharedOutputFile(printer.outputFileName(), TSharedFileKind::CustomerData);
}

namespace {

// The printers whose PDF file was asked for the job running on them.
QSet<const QPrinter*>& AskedOutputFiles() {
  // Marks which file names came from the question, so that a name set by the caller is kept after
  // the job. The printers are known by address.
  static QSet<const QPrinter*> printers;
  return printers;
}

// The PDF file of a print: the job's title as the name offered, the folder of the last one.
void AskPrinterOutputFile(QPrinter& printer, const QString& title) {
  if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) return;
  QString name = title.trimmed();
  // Replaces characters that Windows does not allow in file names; a run of them becomes one
  // underscore, so A:/B turns into A_B.
  name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\r\\n]+")), QStringLiteral("_"));
  QString fileName = (name.isEmpty() ? QStringLiteral("印刷") : name) + QStringLiteral(".pdf");
  if (!Dialogs().SaveFileDialog(QStringLiteral("PDFファイルに保存"), QStringLiteral("PDFファイル|*.pdf"), fileName) ||
      fileName.isEmpty())
    throw EAbort(QStringLiteral("印刷を取りやめました"));
  // Adds the ending only where there is none; a name such as list.v2 is left alone.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".pdf");
  printer.setOutputFileName(fileName);
  AskedOutputFiles().insert(&printer);
}

// After the job: an asked file name is forgotten; the printer stays on the PDF output.
void ForgetAskedOutputFile(QPrinter& printer) {
  if (!AskedOutputFiles().remove(&printer)) return;
  printer.setOutputFileName(QString());
  // Emptying the file name makes Qt leave PDF output, so the format has to be set after it.
  printer.setOutputFormat(QPrinter::PdfFormat);
}

}  // namespace

std::unique_ptr<QPainter> BeginPrinterJob(QPrinter* printer, const QString& title) {
  printer->setDocName(title);
  // Asked before the painter starts, since Qt needs the name by then. It stands outside the try
  // block: a cancelled question raises EAbort before any name has been stored.
  AskPrinterOutputFile(*printer, title);
  auto job = std::make_unique<QPainter>();
  try {
    PreparePrinterOutputFile(*printer);
    if (!job->begin(printer))
      throw EPrinterError(QStringLiteral("印刷を開始できませんでした。\r\n") + PrinterFailureText(*printer));
  } catch (...) {
    // The failure text was built while the name was still set; now it is forgotten, so the next
    // try asks again.
    ForgetAskedOutputFile(*printer);
    throw;
  }
  return job;
}

// Needs a job from BeginPrinterJob; a null job is reported like a page the printer refused.
void NewPrinterPage(const QPainter* job, QPrinter* printer) {
  if (!job || !printer->newPage())
    throw EPrinterError(QStringLiteral("新しいページを開始できませんでした。\r\n") + PrinterFailureText(*printer));
}

void EndPrinterJob(std::unique_ptr<QPainter>& job, QPrinter* printer) {
  if (!job) return;
  const bool ok = job->end();
  // Released before any error is raised, so a later AbandonPrinterJob finds no job to end.
  job.reset();
  const bool failed = !ok || printer->printerState() == QPrinter::Error;
  // Built before the next line clears the file name that the text quotes.
  const QString failure = failed ? PrinterFailureText(*printer) : QString();
  ForgetAskedOutputFile(*printer);
  if (failed) throw EPrinterError(QStringLiteral("印刷に失敗しました。\r\n") + failure);
}

// Accepts a missing job, so both the error paths and the destructor can call it. It raises no
// printer error, which would hide the exception already under way.
void AbandonPrinterJob(std::unique_ptr<QPainter>& job, QPrinter* printer) {
  if (job && job->isActive()) job->end();
  job.reset();
  if (printer) ForgetAskedOutputFile(*printer);
}

void TVesmarPrinter::BeginPrint() { FJob = BeginPrinterJob(FPrinter, Title); }

void TVesmarPrinter::PrintPage() {
  if (!FJob) throw EPrinterError(QStringLiteral("印刷が開始されていません。"));
  // Records the page as well, so Metafile matches what goes to the printer.
  Render();
  StretchOnto(*FJob);
}

void TVesmarPrinter::NewPage() { NewPrinterPage(FJob.get(), FPrinter); }

void TVesmarPrinter::EndPrint() { EndPrinterJob(FJob, FPrinter); }

// ---- preview window ------------------------------------------------------------------

namespace {
// Plays the picture in the painter's own units. Qt plays a picture scaled by the device's
// resolution over the one it was recorded at (a printer of 1200 dpi: 12.5 times a screen
// picture), on top of the painter's transform; the preview's page is laid out in the
// picture's units and scaled to the paper by the caller.
void PlayPicture(QPainter& painter, const QPicture& picture) {
  const QPaintDevice* device = painter.device();
  painter.save();
  // Cancels Qt's own factor: a 96 dpi picture on a 1200 dpi printer is scaled by 0.08, which
  // undoes the 12.5.
  if (device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
    painter.scale(static_cast<double>(picture.logicalDpiX()) / device->logicalDpiX(),
                  static_cast<double>(picture.logicalDpiY()) / device->logicalDpiY());
  painter.drawPicture(0, 0, picture);
  painter.restore();
}

QPushButton* ToolButton(QWidget* parent, const QString& caption, const QString& hint) {
  auto* b = new QPushButton(caption, parent);
  b->setFixedSize(75, 65);
  b->setToolTip(hint);
  return b;
}
}  // namespace

TFormPreview::TFormPreview(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar = new QWidget(this);
  ToolBar->setFixedHeight(65);
  ToolBar->setAutoFillBackground(true);
  ToolBar->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
  auto* bar = new QHBoxLayout(ToolBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  ButtonClose = ToolButton(ToolBar, QStringLiteral("閉じる"), QStringLiteral("プレビュー画面を閉じます"));
  ButtonPrint = ToolButton(ToolBar, QStringLiteral("印刷実行"), QStringLiteral("印刷を実行します"));
  ButtonSave = ToolButton(ToolBar, QStringLiteral("画像に保存"), QStringLiteral("印刷イメージをファイルに保存します"));
  bar->addWidget(ButtonClose);
  bar->addWidget(ButtonPrint);
  bar->addWidget(ButtonSave);
  bar->addStretch();
  layout->addWidget(ToolBar);
  SCBox = new QScrollArea(this);
  ImagePreview = new QLabel;
  ImagePreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ImagePreview->setContentsMargins(8, 8, 0, 0);
  // The scroll area takes ownership of the label, which was created without a parent.
  SCBox->setWidget(ImagePreview);
  SCBox->setWidgetResizable(false);
  layout->addWidget(SCBox, 1);
  SBar = new QStatusBar(this);
  layout->addWidget(SBar);
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { ButtonPrintClick(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  // The two questions are kept as functions, so they can be replaced; the button handlers do
  // nothing when one is empty.
  AskPrintDialog = [this](QPrinter& printer) { return AskQtPrintDialog(printer, this); };
  AskSaveFileName = [this](const QString& filter) {
    QString fileName;
    return Dialogs().SaveFileDialog(QStringLiteral("画像に保存"), filter, fileName) ? fileName : QString();
  };
  SetTitle(QStringLiteral("印刷プレビュー"));
}

void TFormPreview::SetTitle(const QString& text) {
  Title = text;
  setWindowTitle(text);
}

void TFormPreview::SetMetafile(const QPicture& m, std::function<void(QPainter&)> drawPage) {
  FPicture = m;
  FDrawPage = std::move(drawPage);
  ImagePreview->setPicture(m);
  const QRect r = m.boundingRect();
  // The 8 extra pixels make room for the label's left and top margins, so a 960 by 720 picture
  // gets a label of 968 by 728.
  ImagePreview->resize(r.width() + 8, r.height() + 8);
}

bool TFormPreview::Execute() {
  return Dialogs().ExecForm(*this, QStringLiteral("TFormPreview")) == QDialog::Accepted;
}

void TFormPreview::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The whole work area of the screen (as a window manager maximizes), so that a landscape
  // page can be read; the frame counts against the panel of the screen.
  resize(ScreenClientLimit(this));
  FitWindowToScreen(this);
}

void TFormPreview::ButtonCloseClick() { close(); }

void TFormPreview::PrintPicture(QPrinter& printer) const {
  const QRect page = FPicture.boundingRect();
  std::unique_ptr<QPainter> job = BeginPrinterJob(&printer, Title);
  try {
    // An empty picture skips the scaling, which would divide by zero; the job still runs and gives
    // a blank page.
    if (page.width() > 0 && page.height() > 0) {
      // Read from the printer at this point, because the print dialog may just have changed the
      // paper. On paper of another shape, width and height are stretched by different factors.
      const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
      job->scale(static_cast<double>(area.width()) / page.width(), static_cast<double>(area.height()) / page.height());
      // The recorded picture is played only when the window was given no drawing routine.
      if (FDrawPage)
        FDrawPage(*job);
      else
        PlayPicture(*job, FPicture);
    }
  } catch (...) {
    AbandonPrinterJob(job, &printer);
    throw;
  }
  EndPrinterJob(job, &printer);
}

void TFormPreview::ButtonPrintClick() {
  QPrinter& printer = FPrinter ? *FPrinter : VesmarPrinterDevice();
  if (AskPrintDialog && AskPrintDialog(printer)) PrintPicture(printer);
}

void TFormPreview::SavePictureToFile(const QString& fileName) const {
  const QRect page = FPicture.boundingRect();
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  // A printed page names customers or pay: the file never gives others rights.
  TSharedSaveFile file(fileName, TSharedFileKind::CustomerData);
  if (suffix == QLatin1String("pdf")) {
    if (!file.open(QIODevice::WriteOnly))
      throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）").arg(fileName));
    QPdfWriter writer(&file);
    // At 96 dpi one unit of the writer equals one pixel of the picture, and the page size below
    // uses the same ratio: 960 pixels become 720 points.
    writer.setResolution(96);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(page.width(), page.height()) * 72.0 / 96.0, QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
      throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）").arg(fileName));
    PlayPicture(painter, FPicture);
    // The painter must end first, since that completes the PDF in the file; the commit follows,
    // and a failure of either is reported.
    if (!painter.end() || !file.commit())
      throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）").arg(fileName));
    return;
  }
  // The ending picks the format, so a name without one is refused before the file is opened.
  if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
    throw EInOutError(QStringLiteral("この形式では保存できません。（%1）").arg(fileName));
  // An image with a side of 0 cannot be painted on, so each side is at least one pixel.
  QImage image(std::max(1, page.width()), std::max(1, page.height()), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is written.
    QPainter painter(&image);
    PlayPicture(painter, FPicture);
  }
  if (!file.open(QIODevice::WriteOnly))
    throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）%2").arg(fileName, file.errorString()));
  QImageWriter writer(&file, suffix.toLatin1());
  if (!writer.write(image) || !file.commit())
    throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）%2").arg(fileName, writer.errorString()));
}

void TFormPreview::ButtonSaveClick() {
  if (!AskSaveFileName) return;
  const QString fileName = AskSaveFileName(
      QStringLiteral("PDF (*.pdf);;PNG (*.png);;ビットマップ (*.bmp);;JPEG (*.jpg *.jpeg)"));
  // An empty name means the question was cancelled.
  if (!fileName.isEmpty()) SavePictureToFile(fileName);
}

// One window for the whole program, created on first use and kept; each Preview gives it its own
// printer and picture.
TFormPreview* FormPreview() {
  static TFormPreview* form = nullptr;
  if (!form) form = new TFormPreview();
  return form;
}
