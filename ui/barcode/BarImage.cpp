/*
 * Turns the control's settings into a stored picture and replays that picture when the widget is
 * painted. Setters store a value and mostly go on to Redraw, which takes the bitmap or the vector
 * path; both call Layout to encode and measure, then PaintBar to draw. Layout writes FBarWidth,
 * and at times FBarHeight, back into the control, so it has to run before any painting. FBarDisped
 * records whether the last attempt worked and steers both the clearing and the UPC conversions.
 * FPictureKind tells which of FBitmap and FMetafile is current.
 */
#include "ui/barcode/BarImage.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#ifdef VESMAR_HAVE_QT_SVG
#include <QSvgGenerator>
#endif

#include <algorithm>

namespace {

// Every measurement and every text is made at this resolution, whatever the device.
constexpr double TextDpi = 96.0;

// Gives a null image for an empty size, which callers test with isNull. QImage leaves new pixels
// uninitialised, so the fill is what makes untouched areas transparent.
QImage NewBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Fills the rectangle from (left, top) to (right, bottom), the right and bottom edges not
// included, as the canvas of the original does.
void FillBox(QPainter& p, int left, int top, int right, int bottom, const QColor& color) {
  if (right <= left || bottom <= top) return;
  p.fillRect(QRect(left, top, right - left, bottom - top), color);
}

}  // namespace

// Result of one Layout call, passed on to PaintBar. TW/TH, UW/UH and DW/DH are the sizes of the
// symbol text, upper comment and lower comment, zero for an empty text. BW and BH cover the bars
// alone. W and H are the right and bottom edges counted from the control's origin, so they include
// FBarLeft and FBarTop.
struct TBarImage::TLayout {
  QString Pattern;
  QFont Font;
  int TW = 0, TH = 0, UW = 0, UH = 0, DW = 0, DH = 0;
  int BW = 0, BH = 0;
  int W = 0, H = 0;
  QList<int> Widths;  // pixel width of each element (not used for the customer code)
  int Ascent = 0;
};

// Draws nothing yet: the picture stays empty until a setter or UpdateBar reaches Redraw.
TBarImage::TBarImage(QWidget* owner) : QWidget(owner) { resize(105, 105); }

TBarImage::~TBarImage() = default;

// ---- properties ----------------------------------------------------------------------

void TBarImage::SetBarType(TBarTypes value) {
  FBarType = value;
  Redraw();
}

void TBarImage::SetCode(const QString& value) {
  FBar.Code = value;
  Redraw();
}

void TBarImage::SetCommentUp(const QString& value) {
  FCommentUp = value;
  Redraw();
}

void TBarImage::SetCommentUpLoc(TLocation value) {
  FCommentUpLoc = value;
  RedrawIf(!FCommentUp.isEmpty());
}

void TBarImage::SetCommentDown(const QString& value) {
  FCommentDown = value;
  Redraw();
}

void TBarImage::SetCommentDownLoc(TLocation value) {
  FCommentDownLoc = value;
  RedrawIf(!FCommentDown.isEmpty());
}

// A character outside A to D is stored as A. Only the NW7 and Code 128 encoders read it, hence the
// condition.
void TBarImage::SetStartChar(QChar value) {
  FBar.StartChar = value >= u'A' && value <= u'D' ? value : QChar(u'A');
  RedrawIf(FBarType == cbarNW7 || FBarType == cbarCODE128);
}

void TBarImage::SetStopChar(QChar value) {
  FBar.StopChar = value >= u'A' && value <= u'D' ? value : QChar(u'A');
  RedrawIf(FBarType == cbarNW7);
}

// The listed types are those whose encoders read the flag; IATA adds its check digit regardless.
void TBarImage::SetCD(bool value) {
  FBar.CD = value;
  RedrawIf(FBarType == cbarCODE39 || FBarType == cbarNW7 || FBarType == cbarITF || FBarType == cbarCTF ||
           FBarType == cbarMATRIX || FBarType == cbarNEC);
}

void TBarImage::SetScale(TSCale value) {
  FScale = std::clamp(value, 1, 10);
  Redraw();
}

void TBarImage::SetSymbolDisp(bool value) {
  FSymbolDisp = value;
  Redraw();
}

void TBarImage::SetBarFont(const QFont& value) {
  if (&value == &FBarFont) return;
  FBarFont = value;
  RedrawIf(FSymbolDisp);
}

void TBarImage::SetBarFontColor(TColor value) {
  FBarFontColor = value;
  Redraw();
}

// Transparency and match mode exclude each other, and a vector picture needs match mode, so
// switching this on must also go back to pbarBMP. SetMatch keeps the same rules from its side.
void TBarImage::SetTransparent(bool value) {
  FTransparent = value;
  if (value) {
    FMatch = false;
    FBarPicture = pbarBMP;
  }
  Redraw();
}

void TBarImage::SetBarColor(TColor value) {
  FBarColor = value;
  Redraw();
}

void TBarImage::SetBackColor(TColor value) {
  FBackColor = value;
  Redraw();
}

// The customer code computes its own height in Layout and overwrites this value, so a redraw would
// gain nothing.
void TBarImage::SetBarHeight(int value) {
  FBarHeight = value;
  RedrawIf(FBarType != cbarCUSTOMER);
}

void TBarImage::SetBarLeft(int value) {
  FBarLeft = value;
  Redraw();
}

void TBarImage::SetBarTop(int value) {
  FBarTop = value;
  Redraw();
}

void TBarImage::SetBarSpaceUp(int value) {
  FBarSpaceUp = std::max(0, value);
  Redraw();
}

void TBarImage::SetBarSpaceDown(int value) {
  FBarSpaceDown = std::max(0, value);
  Redraw();
}

void TBarImage::SetBarSpaceLeft(int value) {
  FBarSpaceLeft = std::max(0, value);
  Redraw();
}

void TBarImage::SetBarSpaceRight(int value) {
  FBarSpaceRight = std::max(0, value);
  Redraw();
}

void TBarImage::SetMatch(bool value) {
  FMatch = value;
  if (!value) FBarPicture = pbarBMP;
  if (value && FTransparent) FTransparent = false;
  Redraw();
}

// A vector picture is accepted only in match mode, because DrawToMetafile resizes the control to
// the layout. Otherwise the request falls back to pbarBMP without a redraw.
void TBarImage::SetBarPicture(TBarPictures value) {
  if (FMatch) {
    FBarPicture = value;
    Redraw();
  } else {
    FBarPicture = pbarBMP;
  }
}

void TBarImage::SetElementRatio(TElementRatio value) {
  FElementRatio = std::clamp(value, 20, 30);
  RedrawIf(IsTwoWidthBarType(FBarType));
}

// While this is off, Redraw returns at once and setters only store. A caller can switch it off,
// write several properties and switch it on again to get a single redraw.
void TBarImage::SetBarEnabled(bool value) {
  const bool was = FBarEnabled;
  FBarEnabled = value;
  RedrawIf(value && !was);
}

// Switching the option on removes the picture at once if the last attempt failed; later failures
// are handled at the end of Redraw.
void TBarImage::SetClearOption(bool value) {
  const bool was = FClearOption;
  FClearOption = value;
  if (value && !was && !FBarDisped) ClearBar();
}

void TBarImage::SetBarFrame(TFrameSize value) {
  FBarFrame = std::clamp(value, 0, 100);
  Redraw();
}

// ---- drawing -------------------------------------------------------------------------

void TBarImage::DoPaintBar() {
  if (OnPaintBar) OnPaintBar(this);
}

void TBarImage::DoPaintedBar() {
  if (OnPaintedBar) OnPaintedBar(this);
}

// Fixes the font size in pixels so that metrics do not follow the device: 9 points become 9 * 96 /
// 72 = 12 pixels. A font already sized in pixels is kept.
QFont TBarImage::DeviceFont() const {
  QFont f = FBarFont;
  if (f.pixelSize() <= 0) f.setPixelSize(std::max(1, qRound(f.pointSizeF() * TextDpi / 72.0)));
  return f;
}

// OnPaintedBar runs even when nothing could be drawn, so a handler should look at BarDisped.
// Setters call Redraw directly, so a handler that writes a redrawing property enters this method
// again.
void TBarImage::Redraw() {
  if (!FBarEnabled) return;
  DoPaintBar();
  if (FPictureKind != pkBitmap) {
    FPictureKind = pkBitmap;
    FBitmap = QImage();
    FMetafile = QPicture();
  }
  // A bitmap from an earlier redraw is reused with its size and pixels; ClearBar, or a change from
  // a vector picture, is what drops it.
  if (FBitmap.isNull()) FBitmap = NewBitmap(width(), height());
  if (FBarPicture == pbarBMP)
    DrawToBitmap();
  else
    DrawToMetafile();
  DoPaintedBar();
  // With the option off, a code that cannot be encoded leaves the former picture on screen.
  if (!FBarDisped && FClearOption && !FBarDebug) ClearBar();
  update();
}

void TBarImage::UpdateBar() { Redraw(); }

void TBarImage::ClearBar() {
  FBarDisped = false;
  FPictureKind = pkEmpty;
  FBitmap = QImage();
  FMetafile = QPicture();
  FMetafileSize = QSize();
  update();
}

// Steps shared by both pictures: encode, measure, size. False ends the drawing.
bool TBarImage::Layout(TLayout& l) {
  // Reset first, so that every early return below counts as a failure; the drawing methods set it
  // once they finish.
  FBarDisped = false;
  if (FBar.Code.isEmpty()) return false;
  l.Pattern = EncodeBar(FBarType, FBar);
  if (l.Pattern.isEmpty()) return false;
  // Debug mode only tests whether the code can be encoded: success shows in FBarDisped, while the
  // false result keeps anything from being painted.
  if (FBarDebug) {
    FBarDisped = true;
    return false;
  }
  l.Font = DeviceFont();
  const QFontMetrics fm(l.Font);
  l.Ascent = fm.ascent();
  auto measure = [&](const QString& text, int& w, int& h) {
    w = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    h = text.isEmpty() ? 0 : fm.height();
  };
  if (FSymbolDisp) measure(FBar.SymbolText, l.TW, l.TH);
  measure(FCommentUp, l.UW, l.UH);
  measure(FCommentDown, l.DW, l.DH);

  if (FBarType == cbarCUSTOMER) {
    int first = -1, last = -1;
    for (int k = 0; k < l.Pattern.size(); ++k)
      if (l.Pattern.at(k) != u'0') {
        if (first < 0) first = k;
        last = k;
      }
    // One blank module precedes the first bar, hence + 2 and not + 1. With the first bar at index
    // 2 and the last at 134, the width is 134 modules, which matches the offsets used in PaintBar.
    l.BW = first < 0 ? 0 : (last - first + 2) * FScale;
    l.BH = 6 * FScale;
  } else {
    const bool twoWidth = IsTwoWidthBarType(FBarType);
    for (QChar c : l.Pattern) {
      // Digits 0 and 1 are one module wide, 2 and 3 two, up to 6 and 7 with four. For two-width
      // types the ratio is in twentieths of a wide element: scale 2 gives w = 4, and ratio 25
      // makes it 25 * 4 / 20 = 5 pixels.
      int w = ((c.unicode() - u'0') / 2 + 1) * FScale;
      if (twoWidth && w > FScale) w = FElementRatio * w / 20;
      l.Widths << w;
      l.BW += w;
    }
    // Keeps at least 6 pixels of bar above the text: a text height of 15 raises any smaller height
    // to 21. The raised value stays in the property afterwards.
    if (l.TH + 6 > FBarHeight) FBarHeight = l.TH + 6;
    l.BH = FBarHeight - l.TH;
  }
  if (l.BW == 0) return false;
  FBarWidth = std::max(l.BW, l.TW);
  if (FBarType == cbarCUSTOMER) FBarHeight = l.BH + l.TH;
  l.W = FBarLeft + FBarSpaceLeft + FBarWidth + FBarSpaceRight;
  l.H = FBarTop + FBarSpaceUp + FBarHeight + FBarSpaceDown;
  return true;
}

void TBarImage::DrawToBitmap() {
  TLayout l;
  if (!Layout(l)) return;
  if (FMatch) {
    resize(l.W, l.H);
    // Compared with size() and not with the layout, since Qt may hold the resize to the widget's
    // minimum or maximum size.
    if (FBitmap.size() != size()) {
      QImage grown = NewBitmap(width(), height());
      if (!grown.isNull() && !FBitmap.isNull()) {
        QPainter copy(&grown);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(0, 0, FBitmap);
      }
      FBitmap = grown;
    }
  }
  if (FBitmap.isNull()) {  // a control of no size has nothing to draw on
    FBarDisped = true;
    return;
  }
  QPainter p(&FBitmap);
  // In match mode the fill starts at the control's corner; otherwise it starts at the barcode's
  // own corner and leaves the rest of the bitmap as it was.
  if (!FTransparent) {
    if (FMatch)
      FillBox(p, 0, 0, l.W, l.H, ToQColor(FBackColor));
    else
      FillBox(p, FBarLeft, FBarTop, l.W, l.H, ToQColor(FBackColor));
  }
  PaintBar(p, l);
  p.end();
  FBarDisped = true;
}

void TBarImage::DrawToMetafile() {
  TLayout l;
  if (!Layout(l)) return;
  resize(l.W, l.H);
  FPictureKind = pkMetafile;
  FBitmap = QImage();
  FMetafile = QPicture();
  QPainter p(&FMetafile);
  FillBox(p, 0, 0, width(), height(), ToQColor(FBackColor));
  PaintBar(p, l);
  p.end();
  // The picture reports one pixel more than the control each way, 200 by 105 becoming 201 by 106.
  // setBoundingRect replaces the rectangle Qt works out from the drawing, so copies use this size
  // too.
  FMetafileSize = QSize(width() + 1, height() + 1);
  FMetafile.setBoundingRect(QRect(QPoint(0, 0), FMetafileSize));
  FBarDisped = true;
}

// Bars, symbol text, frame and comments (the fill is the caller's).
void TBarImage::PaintBar(QPainter& p, const TLayout& l) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const QColor barColor = ToQColor(FBarColor);
  // The narrower of bars and text is centred under or over the wider one, so at most one offset is
  // nonzero: bars of 96 and a text of 120 shift the bars by 12.
  const int barsOffset = l.BW > l.TW ? 0 : (l.TW - l.BW) / 2;
  const int textOffset = l.BW > l.TW ? (l.BW - l.TW) / 2 : 0;
  const int x0 = FBarLeft + FBarSpaceLeft;
  const int y0 = FBarTop + FBarSpaceUp;

  if (FBarType == cbarCUSTOMER) {
    for (int k = 0; k < l.Pattern.size(); ++k) {
      const int value = l.Pattern.at(k).unicode() - u'0';
      const int left = x0 + barsOffset + (k - 1) * FScale;
      const int right = left + FScale;
      for (int row = 0; row < 3; ++row) {
        // The digit is a mask of three rows, 4 for the top, 2 for the middle and 1 for the bottom,
        // each two modules high. A 6 therefore fills the upper two thirds.
        if (!(value & (4 >> row))) continue;
        const int top = y0 + row * 2 * FScale;
        FillBox(p, left, top, right, top + 2 * FScale, barColor);
      }
    }
  } else {
    int x = barsOffset;
    for (int i = 0; i < l.Pattern.size(); ++i) {
      const int w = l.Widths.at(i);
      if ((l.Pattern.at(i).unicode() - u'0') % 2 == 1)
        FillBox(p, x0 + x, y0, x0 + x + w, y0 + l.BH, barColor);
      x += w;
    }
  }

  p.setFont(l.Font);
  p.setPen(ToQColor(FBarFontColor));
  if (FSymbolDisp && !FBar.SymbolText.isEmpty())
    p.drawText(QPoint(x0 + textOffset, y0 + l.BH + l.Ascent), FBar.SymbolText);

  if (FBarFrame > 0) {
    const int right = FBarLeft + FBarSpaceLeft + FBarWidth + FBarSpaceRight;
    // ITF gets its frame tight around the bars, leaving the text outside. Other types are framed
    // between the two comments, with the symbol text inside.
    if (FBarType == cbarITF)
      DrawFrame(p, FBarLeft, y0, right, y0 + l.BH);
    else
      DrawFrame(p, FBarLeft, FBarTop + l.UH, right, l.H - l.DH);
  }

  const int span = FBarSpaceLeft + FBarWidth + FBarSpaceRight;
  auto offset = [&](TLocation loc, int textWidth) {
    int off = loc == locCenter ? (span - textWidth) / 2 : loc == locRight ? span - textWidth : 0;
    // A comment wider than the span starts at the left edge instead of running out to the left.
    // Comment heights are not part of H, so the upper and lower spaces must make room for them.
    return std::max(0, off);
  };
  p.setFont(l.Font);
  p.setPen(ToQColor(FBarFontColor));
  if (!FCommentUp.isEmpty())
    p.drawText(QPoint(FBarLeft + offset(FCommentUpLoc, l.UW), FBarTop + l.Ascent), FCommentUp);
  if (!FCommentDown.isEmpty())
    p.drawText(QPoint(FBarLeft + offset(FCommentDownLoc, l.DW), l.H - l.DH + l.Ascent), FCommentDown);
}

// Limits the frame so that opposite sides cannot meet: a box 40 high and wider than that allows 40
// / 2 - 1 = 19. The reduced value is stored in FBarFrame, and a box too small for any frame sets
// it to 0. The side strips run between the top and bottom ones, so nothing is painted twice.
void TBarImage::DrawFrame(QPainter& p, int left, int top, int right, int bottom) {
  int limit = std::min((bottom - top) / 2, (right - left) / 2);
  if (limit > 0) --limit;
  if (limit < 1) {
    FBarFrame = 0;
    return;
  }
  if (FBarFrame > limit) FBarFrame = limit;
  const int f = FBarFrame;
  const QColor c = ToQColor(FBarColor);
  FillBox(p, left, top, right, top + f, c);
  FillBox(p, left, bottom - f, right, bottom, c);
  FillBox(p, left, top + f, left + f, bottom - f, c);
  FillBox(p, right - f, top + f, right, bottom - f, c);
}

// ---- picture -------------------------------------------------------------------------

QSize TBarImage::PictureSize() const {
  switch (FPictureKind) {
    case pkBitmap:
      return FBitmap.size();
    case pkMetafile:
      return FMetafileSize;
    default:
      return {};
  }
}

void TBarImage::DrawPicture(QPainter& painter, QPoint at) const {
  if (FPictureKind == pkBitmap && !FBitmap.isNull())
    painter.drawImage(at, FBitmap);
  else if (FPictureKind == pkMetafile)
    painter.drawPicture(at, FMetafile);
}

QImage TBarImage::PictureImage() const {
  if (FPictureKind == pkBitmap) return FBitmap;
  if (FPictureKind != pkMetafile) return {};
  QImage image(FMetafileSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.drawPicture(0, 0, FMetafile);
  return image;
}

void TBarImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawPicture(p, QPoint(0, 0));
}

// ---- clipboard -----------------------------------------------------------------------

void TBarImage::CopyToClipboard() {
  if (FPictureKind == pkEmpty) return;
  QClipboard* clipboard = QApplication::clipboard();
  if (FPictureKind == pkBitmap) {
    clipboard->setImage(FBitmap);
    return;
  }
  // The clipboard takes ownership of this object in setMimeData, so it must not be deleted here.
  auto* data = new QMimeData;
  data->setImageData(PictureImage());
#ifdef VESMAR_HAVE_QT_SVG
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setSize(FMetafileSize);
  generator.setViewBox(QRect(QPoint(0, 0), FMetafileSize));
  generator.setResolution(static_cast<int>(TextDpi));
  {
    // The painter has to end before svg.data() is read, because the generator writes its document
    // when painting ends; the inner block ensures that.
    QPainter p(&generator);
    p.drawPicture(0, 0, FMetafile);
  }
  data->setData(QStringLiteral("image/svg+xml"), svg.data());
#endif
  clipboard->setMimeData(data);
}

void TBarImage::PasteFromClipboard() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  QString text = data->text();
  // The first line: Windows texts end it with CR LF, Linux ones with LF.
  const auto lineEnd = text.indexOf(u'\n');
  // For "123", CR, LF the break is at 4 and the text is cut to 3 characters. A text that starts
  // with a line break becomes empty and is ignored below.
  if (lineEnd >= 0) text.truncate(lineEnd > 0 && text.at(lineEnd - 1) == u'\r' ? lineEnd - 1 : lineEnd);
  text.truncate(256);
  if (text.isEmpty() || text == FBar.Code) return;
  FBar.Code = text;
  Redraw();
}

// ---- UPC conversions -----------------------------------------------------------------

void TBarImage::ConvertToUPCE() {
  // Needs a code that was drawn, with 11 digits and no check digit. When the conversion is not
  // possible, the code and picture stay and FBarDisped turns false, which is how a caller sees the
  // refusal. ConvertToUPCA works the same way with 7 digits.
  if (FBarType == cbarUPC && FBarDisped && FBar.Code.size() == 11) {
    const QString converted = UPCAToUPCE(FBar.Code);
    if (!converted.isEmpty()) {
      FBar.Code = converted;
      Redraw();
      return;
    }
  }
  FBarDisped = false;
}

void TBarImage::ConvertToUPCA() {
  if (FBarType == cbarUPC && FBarDisped && FBar.Code.size() == 7) {
    const QString converted = UPCEToUPCA(FBar.Code);
    if (!converted.isEmpty()) {
      FBar.Code = converted;
      Redraw();
      return;
    }
  }
  FBarDisped = false;
}
