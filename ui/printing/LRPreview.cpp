#include "ui/printing/LRPreview.h"

#include "platform/rtl/SharedFiles.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"

#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrinter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

TLightRep::TLightRep(QPrinter* printer) : FPrinter(printer ? printer : &VesmarPrinterDevice()) {}

TLightRep::~TLightRep() { AbandonPrinterJob(FJob, FPrinter); }

QPicture TLightRep::Record(const TDrawPage& draw) const {
  QPicture page;
  QPainter canvas(&page);
  try {
    canvas.setFont(ScreenPixelFont(QFont()));
    canvas.fillRect(QRect(0, 0, Width, Height), Qt::white);
    if (draw) draw(canvas);
  } catch (...) {
    canvas.end();
    throw;
  }
  canvas.end();
  page.setBoundingRect(QRect(0, 0, Width, Height));
  return page;
}

void TLightRep::BeginLayout() { FPages.clear(); }

void TLightRep::LayoutPage(const TDrawPage& draw) { FPages.push_back(Record(draw)); }

const QPicture& TLightRep::Page(int index) const {
  if (index < 0 || index >= PageCount()) RaiseListIndexError(index);
  return FPages[static_cast<size_t>(index)];
}

void TLightRep::BeginPrint() { FJob = BeginPrinterJob(FPrinter, Title); }

void TLightRep::PrintPage(const TDrawPage& draw) {
  if (!FJob) throw EPrinterError(QStringLiteral("印刷が開始されていません。"));
  // Drawn onto the printer under the stretch (a replayed picture would size its fonts again).
  const QRect area = FPrinter->pageLayout().paintRectPixels(FPrinter->resolution());
  FJob->save();
  FJob->scale(static_cast<double>(area.width()) / Width, static_cast<double>(area.height()) / Height);
  FJob->setClipRect(QRect(0, 0, Width, Height));
  FJob->setFont(ScreenPixelFont(QFont()));
  if (draw) draw(*FJob);
  FJob->restore();
}

void TLightRep::NewPage() { NewPrinterPage(FJob.get(), FPrinter); }

void TLightRep::EndPrint() { EndPrinterJob(FJob, FPrinter); }

void TLRPreviewControl::ShowPage(int index) {
  if (!FReport || FReport->PageCount() == 0) return;
  FPageIndex = std::clamp(index, 0, FReport->PageCount() - 1);
  if (FImage) FImage->setPicture(FReport->Page(FPageIndex));
}

namespace {
QPushButton* PreviewToolButton(QWidget* parent, const QString& caption, const QString& hint) {
  auto* b = new QPushButton(caption, parent);
  b->setFixedSize(75, 65);
  b->setToolTip(hint);
  return b;
}
}  // namespace

TFormLRPreview::TFormLRPreview(QPrinter* printer, QWidget* parent) : QDialog(parent), LightRep1(printer) {
  setWindowTitle(QStringLiteral("印刷プレビュー"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar = new QWidget(this);
  ToolBar->setFixedHeight(65);
  ToolBar->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
  auto* bar = new QHBoxLayout(ToolBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  ButtonClose = PreviewToolButton(ToolBar, QStringLiteral("閉じる"), QStringLiteral("プレビュー画面を閉じます"));
  ButtonPrint = PreviewToolButton(ToolBar, QStringLiteral("印刷実行"), QStringLiteral("印刷を実行します"));
  ButtonPrior = PreviewToolButton(ToolBar, QStringLiteral("前ページ"), QStringLiteral("前のページを表示します"));
  ButtonNext = PreviewToolButton(ToolBar, QStringLiteral("次ページ"), QStringLiteral("次のページを表示します"));
  ButtonSave = PreviewToolButton(ToolBar, QStringLiteral("PDF保存"), QStringLiteral("印刷イメージをPDFファイルに保存します"));
  for (QPushButton* b : {ButtonClose, ButtonPrint, ButtonPrior, ButtonNext, ButtonSave}) bar->addWidget(b);
  bar->addStretch();
  layout->addWidget(ToolBar);
  SCBox = new QScrollArea(this);
  ImagePreview = new QLabel;
  ImagePreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SCBox->setWidget(ImagePreview);
  layout->addWidget(SCBox, 1);
  SBar = new QStatusBar(this);
  StatusPanel1 = new QLabel(SBar);
  StatusPanel1->setFixedWidth(160);
  StatusPanel2 = new QLabel(SBar);
  StatusPanel2->setFixedWidth(50);
  SBar->addWidget(StatusPanel1);
  SBar->addWidget(StatusPanel2);
  layout->addWidget(SBar);
  LRPreviewControl1.Bind(&LightRep1, ImagePreview);
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { ButtonPrintClick(); });
  connect(ButtonPrior, &QPushButton::clicked, this, [this] { ButtonPriorClick(); });
  connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  AskPrintDialog = [this](QPrinter& p) { return AskQtPrintDialog(p, this); };
  AskSaveFileName = [](const QString& filter) {
    QString fileName;
    return Dialogs().SaveFileDialog(QStringLiteral("PDF保存"), filter, fileName) ? fileName : QString();
  };
}

void TFormLRPreview::Init() { FormCreate(); }

void TFormLRPreview::FormCreate() {
  ImagePreview->move(8, 8);
  ImagePreview->resize(LightRep1.Width, LightRep1.Height);
  if (LightRep1.Title.isEmpty())
    LightRep1.Title = windowTitle();
  else
    setWindowTitle(LightRep1.Title);
}

void TFormLRPreview::FormShow() {
  // The whole work area of the screen, so that a landscape page can be read.
  resize(ScreenClientLimit(this));
  FitWindowToScreen(this);
}

void TFormLRPreview::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TFormLRPreview::Preview() {
  FitPreviewImage();
  BuildPages();
  LRPreviewControl1.ShowPage(0);
  UpdatePageInfo();
  CurrentPage = 1;
}

void TFormLRPreview::Print() {
  FitPreviewImage();
  CurrentPage = 1;
}

void TFormLRPreview::UpdatePageInfo() {
  const int p = LRPreviewControl1.PageIndex() + 1;
  ButtonPrior->setEnabled(p > 1);
  ButtonNext->setEnabled(p < PageCount);
  StatusPanel1->setText(QStringLiteral("%1ページ目／全%2ページ").arg(p).arg(PageCount));
}

void TFormLRPreview::FitPreviewImage() { ImagePreview->resize(LightRep1.Width, LightRep1.Height); }

void TFormLRPreview::BuildPages() {
  MakePages();
  SetPageCount(LightRep1.PageCount());
}

void TFormLRPreview::SetPageCount(int n) {
  PageCount = n;
  StatusPanel1->setText(QStringLiteral("全%1ページ").arg(n));
  ButtonPrior->setEnabled(false);
  ButtonNext->setEnabled(n > 1);
}

void TFormLRPreview::ButtonPrintClick() {
  if (AskPrintDialog && AskPrintDialog(*LightRep1.Printer())) Print();
}

void TFormLRPreview::ButtonSaveClick() {
  if (!AskSaveFileName) return;
  QString fileName = AskSaveFileName(QStringLiteral("PDFファイル|*.pdf"));
  if (fileName.isEmpty()) return;
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".pdf");
  SavePagesToPdf(fileName);
}

void TFormLRPreview::SavePagesToPdf(const QString& fileName) const {
  // Labels, post cards and lists name customers: the file never gives others rights.
  TSharedSaveFile file(fileName, TSharedFileKind::CustomerData);
  if (!file.open(QIODevice::WriteOnly))
    throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）").arg(fileName));
  // The pages are laid out in screen pixels: at 96 dpi one pixel is one unit of the file.
  QPdfWriter writer(&file);
  writer.setResolution(96);
  writer.setTitle(LightRep1.Title);
  writer.setPageLayout(QPageLayout(QPageSize(QSizeF(LightRep1.Width, LightRep1.Height) * 72.0 / 96.0, QPageSize::Point),
                                   QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter;
  if (!painter.begin(&writer))
    throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）").arg(fileName));
  for (int i = 0; i < LightRep1.PageCount(); ++i) {
    if (i > 0) writer.newPage();
    painter.drawPicture(0, 0, LightRep1.Page(i));
  }
  if (!painter.end() || !file.commit())
    throw EInOutError(QStringLiteral("ファイルに保存できませんでした。（%1）").arg(fileName));
}

void TFormLRPreview::ButtonPriorClick() {
  CurrentPage = LRPreviewControl1.PageIndex() + 1 - 1;
  LRPreviewControl1.PriorPage();
  UpdatePageInfo();
}

void TFormLRPreview::ButtonNextClick() {
  CurrentPage = LRPreviewControl1.PageIndex() + 1 + 1;
  LRPreviewControl1.NextPage();
  UpdatePageInfo();
}
