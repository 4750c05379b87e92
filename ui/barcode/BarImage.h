#pragma once
// TBarImage: an image control that turns its Code into a barcode picture. The encoders of
// BarcodeSymbols.h give the element pattern and the symbol text; the control lays them
// out, paints them into its picture with the symbol text under the bars, optional
// comments above and below and an optional frame, and copies the result to the
// clipboard. Every property write repaints at once, so a form only sets Code.
//
// Pictures: pbarBMP draws into a QImage (ARGB, transparent where nothing is painted).
// pbarEMF and pbarWMF draw into a QPicture, Qt's vector recording, which prints and
// replays at any resolution. The Windows metafile formats (enhanced metafile and the old
// CF_METAFILEPICT clipboard block) have no counterpart on Linux, so both metafile kinds
// go to the clipboard as an image rendered from the vector picture, plus SVG text
// ("image/svg+xml") when the build has Qt's Svg module (VESMAR_HAVE_QT_SVG).
//
// Text is measured and drawn with BarFont at 96 dots per inch on every device, so the
// bitmap and the vector picture have the same layout. BarFont carries no colour in Qt;
// BarFontColor holds the text colour (black, as a new font is).

#include "platform/rtl/Colors.h"
#include "ui/barcode/BarcodeSymbols.h"

#include <QFont>
#include <QImage>
#include <QPicture>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;

enum TBarPictures : uint8_t { pbarBMP, pbarEMF, pbarWMF };
enum TLocation : uint8_t { locLeft, locCenter, locRight };
using TSCale = int;         // 1 to 10
using TElementRatio = int;  // 20 to 30
using TFrameSize = int;     // 0 to 100

class TBarImage : public QWidget {
 public:
  using TNotifyEvent = std::function<void(TBarImage* sender)>;

  explicit TBarImage(QWidget* owner = nullptr);
  ~TBarImage() override;

  TBarTypes BarType() const { return FBarType; }
  void SetBarType(TBarTypes value);
  const QString& Code() const { return FBar.Code; }
  void SetCode(const QString& value);
  const QString& CommentUp() const { return FCommentUp; }
  void SetCommentUp(const QString& value);
  TLocation CommentUpLoc() const { return FCommentUpLoc; }
  void SetCommentUpLoc(TLocation value);
  const QString& CommentDown() const { return FCommentDown; }
  void SetCommentDown(const QString& value);
  TLocation CommentDownLoc() const { return FCommentDownLoc; }
  void SetCommentDownLoc(TLocation value);
  QChar StartChar() const { return FBar.StartChar; }
  void SetStartChar(QChar value);
  QChar StopChar() const { return FBar.StopChar; }
  void SetStopChar(QChar value);
  bool CD() const { return FBar.CD; }
  void SetCD(bool value);
  TSCale Scale() const { return FScale; }
  void SetScale(TSCale value);
  bool SymbolDisp() const { return FSymbolDisp; }
  void SetSymbolDisp(bool value);
  const QFont& BarFont() const { return FBarFont; }
  void SetBarFont(const QFont& value);
  TColor BarFontColor() const { return FBarFontColor; }
  void SetBarFontColor(TColor value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  TColor BarColor() const { return FBarColor; }
  void SetBarColor(TColor value);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor value);
  int BarWidth() const { return FBarWidth; }
  int BarHeight() const { return FBarHeight; }
  void SetBarHeight(int value);
  int BarLeft() const { return FBarLeft; }
  void SetBarLeft(int value);
  int BarTop() const { return FBarTop; }
  void SetBarTop(int value);
  int BarSpaceUp() const { return FBarSpaceUp; }
  void SetBarSpaceUp(int value);
  int BarSpaceDown() const { return FBarSpaceDown; }
  void SetBarSpaceDown(int value);
  int BarSpaceLeft() const { return FBarSpaceLeft; }
  void SetBarSpaceLeft(int value);
  int BarSpaceRight() const { return FBarSpaceRight; }
  void SetBarSpaceRight(int value);
  bool Match() const { return FMatch; }
  void SetMatch(bool value);
  TBarPictures BarPicture() const { return FBarPicture; }
  void SetBarPicture(TBarPictures value);
  TElementRatio ElementRatio() const { return FElementRatio; }
  void SetElementRatio(TElementRatio value);
  bool BarEnabled() const { return FBarEnabled; }
  void SetBarEnabled(bool value);
  bool BarDebug() const { return FBarDebug; }
  void SetBarDebug(bool value) { FBarDebug = value; }
  bool BarDisped() const { return FBarDisped; }
  bool ClearOption() const { return FClearOption; }
  void SetClearOption(bool value);
  TFrameSize BarFrame() const { return FBarFrame; }
  void SetBarFrame(TFrameSize value);
  TNotifyEvent OnPaintBar;
  TNotifyEvent OnPaintedBar;

  // The human-readable text of the last encoding.
  const QString& SymbolText() const { return FBar.SymbolText; }

  virtual void Redraw();
  virtual void ClearBar();
  virtual void CopyToClipboard();
  virtual void PasteFromClipboard();
  virtual void UpdateBar();
  virtual void ConvertToUPCE();
  virtual void ConvertToUPCA();

  // The picture: a bitmap, a vector picture, or empty.
  enum TPictureKind : uint8_t { pkEmpty, pkBitmap, pkMetafile };
  TPictureKind PictureKind() const { return FPictureKind; }
  const QImage& Bitmap() const { return FBitmap; }
  const QPicture& Metafile() const { return FMetafile; }
  QSize PictureSize() const;
  // Draws the picture with its top-left corner at the point, one picture pixel per
  // device pixel (nothing for an empty picture).
  void DrawPicture(QPainter& painter, QPoint at) const;
  // The picture as an image (a vector picture is rendered; empty for no picture).
  QImage PictureImage() const;

 protected:
  virtual void DoPaintBar();
  virtual void DoPaintedBar();
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TLayout;
  bool Layout(TLayout& l);
  void DrawToBitmap();
  void DrawToMetafile();
  void PaintBar(QPainter& painter, const TLayout& l);
  void DrawFrame(QPainter& painter, int left, int top, int right, int bottom);
  QFont DeviceFont() const;
  void RedrawIf(bool condition) {
    if (condition) Redraw();
  }

  TBarTypes FBarType = cbarJAN;
  TBarSource FBar;
  QString FCommentUp, FCommentDown;
  TLocation FCommentUpLoc = locLeft, FCommentDownLoc = locLeft;
  TSCale FScale = 1;
  bool FSymbolDisp = true;
  QFont FBarFont;
  TColor FBarFontColor = clBlack;
  bool FTransparent = false;
  TColor FBarColor = clBlack;
  TColor FBackColor = clWhite;
  int FBarWidth = 0;
  int FBarHeight = 105;
  int FBarLeft = 0, FBarTop = 0;
  int FBarSpaceUp = 0, FBarSpaceDown = 0, FBarSpaceLeft = 10, FBarSpaceRight = 10;
  bool FMatch = false;
  TBarPictures FBarPicture = pbarBMP;
  TElementRatio FElementRatio = 20;
  bool FBarEnabled = true;
  bool FBarDebug = false;
  bool FBarDisped = false;
  bool FClearOption = false;
  TFrameSize FBarFrame = 0;

  TPictureKind FPictureKind = pkEmpty;
  QImage FBitmap;
  QPicture FMetafile;
  QSize FMetafileSize;
};
