#include "ui/barcode/StoreBarcode.h"

#include "platform/rtl/Formats.h"
#include "ui/printing/VesmarPrinter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <memory>

namespace {

struct TBarcodePrintJob {
  std::unique_ptr<TBarImage> Image;
  bool FirstPage = false;
  QPrinter* Printer = nullptr;
  std::unique_ptr<QPainter> Canvas;
};

TBarcodePrintJob& Job() {
  static TBarcodePrintJob job;
  return job;
}

int DigitOf(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  StrToInt(QString(c));  // raises the run-time library's conversion error
  throw EConvertError(QStringLiteral("'%1' は有効な整数値ではありません").arg(c));
}

QPainter& Canvas() {
  if (!Job().Canvas) throw Exception(QStringLiteral("バーコードの印刷が開始されていません"));
  return *Job().Canvas;
}

void StartPage() {
  if (!Job().FirstPage && !Job().Printer->newPage())
    throw EInOutError(QStringLiteral("新しいページを開始できません"));
}

// Writes the text with its top-left corner at (x, y) and returns the text height.
int TextOut(QPainter& canvas, int x, int y, const QString& text) {
  const QFontMetrics fm(canvas.font(), canvas.device());
  canvas.drawText(QPoint(x, y + fm.ascent()), text);
  return fm.height();
}

void SetBold(QPainter& canvas, bool bold) {
  QFont f = canvas.font();
  f.setBold(bold);
  canvas.setFont(f);
}

// Sets the shared image's code and draws its picture when the image accepted the code.
// A refused code draws nothing: the picture left from the previous record would print
// another record's barcode on this page.
bool DrawBarcode(QPainter& canvas, const QString& body, QPoint at) {
  TBarImage& image = *Job().Image;
  image.SetCode(body);
  if (!image.BarDisped()) return false;
  image.DrawPicture(canvas, at);
  return true;
}

bool PrintAttributePage(int category, int id, const QString& caption) {
  QPainter& canvas = Canvas();
  StartPage();
  SetBold(canvas, true);
  const int h = TextOut(canvas, 4, 4, caption);
  SetBold(canvas, false);
  const QString body = QStringLiteral("25%1%2").arg(category, 2, 10, QChar(u'0')).arg(id, 8, 10, QChar(u'0'));
  const bool drawn = DrawBarcode(canvas, body, QPoint(4, h + 8));
  Job().FirstPage = false;
  return drawn;
}

}  // namespace

int CalcJanCheckDigit(const QString& code) {
  if (code.size() != 12) throw Exception(QStringLiteral("コードの長さが不正です"));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += DigitOf(code.at(i)) * (i % 2 == 0 ? 1 : 3);
  return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

QString AddJanCheckDigit(const QString& code) { return code + QChar(u'0' + CalcJanCheckDigit(code)); }

bool ParseStoreBarcode(const QString& code, int& kind, int& category, QString& id) {
  if (code.size() != 13) throw Exception(QStringLiteral("コードの長さが不正です"));
  const int check = CalcJanCheckDigit(code.left(12));
  if (code.at(12) != QChar(u'0' + check)) throw Exception(QStringLiteral("チェックディジットが不正です"));
  kind = code.left(2).toInt();
  if (!((kind >= 20 && kind <= 27) || kind == 45 || kind == 49))
    throw Exception(QStringLiteral("不明なコードです"));
  if (kind == 20 || kind == 21 || kind == 45 || kind == 49) {
    category = 0;
    id = code.mid(2, 10);
    return true;
  }
  bool ok = false;
  category = code.mid(2, 2).toInt(&ok);
  if (!ok) throw Exception(QStringLiteral("カテゴリが不正です"));
  id = code.mid(4, 8);
  return true;
}

TBarImage* BarcodePrintImage() { return Job().Image.get(); }

void BeginBarcodePrint(QPrinter* printer) {
  TBarcodePrintJob& job = Job();
  if (job.Canvas) throw Exception(QStringLiteral("バーコードの印刷中です"));
  job.FirstPage = true;
  job.Image = std::make_unique<TBarImage>();
  TBarImage& image = *job.Image;
  image.SetBarHeight(image.height() / 2);
  image.resize(image.width() * 2, image.height());
  image.SetMatch(true);
  image.SetScale(2);
  job.Printer = printer ? printer : &VesmarPrinterDevice();
  try {
    job.Canvas = BeginPrinterJob(job.Printer, QStringLiteral("バーコード"));
  } catch (...) {
    job.Image.reset();
    job.Printer = nullptr;
    throw;
  }
}

void EndBarcodePrint() {
  TBarcodePrintJob& job = Job();
  QPrinter* printer = job.Printer;
  job.Printer = nullptr;
  job.Image.reset();
  EndPrinterJob(job.Canvas, printer);
}

void AbandonBarcodePrint() {
  TBarcodePrintJob& job = Job();
  AbandonPrinterJob(job.Canvas, job.Printer);
  job.Printer = nullptr;
  job.Image.reset();
}

bool PrintMenuBarcode(const TVesmarMenuItem& menu) {
  QPainter& canvas = Canvas();
  bool result = false;
  int y = 4;
  const int x = 0;
  StartPage();
  SetBold(canvas, true);
  const int h = TextOut(canvas, x, y, menu.GetCaption());
  y += h;
  SetBold(canvas, false);
  TextOut(canvas, x, y, Format(QStringLiteral("%m"), {menu.Price}) + QStringLiteral("  ") + menu.Memo);
  y += h + 2;
  if (menu.Barcode.size() == 13) result = DrawBarcode(canvas, menu.Barcode.left(12), QPoint(x, y));
  Job().FirstPage = false;
  return result;
}

bool PrintObjectBarcode(int category, const TNumberedObject& record) {
  return PrintAttributePage(category, record.ID(), record.GetCaption());
}

bool PrintSexBarcodes() {
  const bool male = PrintAttributePage(1, 0, QStringLiteral("男性"));
  const bool female = PrintAttributePage(1, 1, QStringLiteral("女性"));
  return male && female;
}
