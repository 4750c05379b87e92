#pragma once
// Picture work of the photo editor on 24-bit pictures (QImage::Format_RGB888): the bounding
// rectangle of a turned rectangle, turning and mirroring, and the editor's colour effects
// and 3x3 filters. Angles are whole degrees; positive angles turn clockwise.
//
// Rectangles are TPicRect: left and top included, right and bottom excluded unless a routine
// says otherwise (the colour effects take right and bottom as included, as the editor's
// edit rectangle gives them).
//
// Turning samples the nearest source pixel about the exact centres of source and target, so
// turning by 90, 180 or 270 degrees moves every pixel without loss; pixels that no source
// pixel covers take the background colour (by default the colour of the bottom-left pixel).
//
// EncodeGifImage gives a GIF89a file: the picture's own colours when it has at most 256, else
// a 6 x 7 x 6 colour cube; Qt reads GIF files but has no writer for them.

#include "platform/rtl/Colors.h"

#include <QByteArray>
#include <QImage>
#include <QString>

struct TPicRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  // Right and bottom excluded: nothing inside.
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TPicRect&) const = default;
};

// The common part; (0, 0, 0, 0) when the two do not overlap.
TPicRect IntersectPicRect(const TPicRect& a, const TPicRect& b);

enum TMirrorType { mtNone, mtHorz, mtVert };

// The bounding rectangle of the rectangle turned by the angle, starting at its left and top,
// or centred on it.
TPicRect GetRotatedRect(const TPicRect& rect, int angle, bool center);
// The picture turned by the angle on the background colour ($00BBGGRR); clNone takes the
// colour of the bottom-left pixel.
QImage RotateBitmap(const QImage& bitmap, int angle, TColor backColor = clNone);
// Left and right (mtHorz) or top and bottom (mtVert) exchanged; mtNone gives the picture as it is.
QImage FlipBitmap(const QImage& bitmap, TMirrorType mirror);

// A 24-bit copy of any picture (transparent parts drawn on white).
QImage ToPicture24(const QImage& image);

enum TColorEffect { ceBrightness, ceDark, ceContrast, ceNega, ceGray, ceSepia };
// Applies the effect to the pixels of the rectangle, right and bottom included; pixels
// outside the picture are left out, an empty rectangle changes nothing.
void ApplyColorEffect(QImage& picture, const TPicRect& rect, TColorEffect effect);

enum TPictureFilter { pfSharp, pfSoft, pfEmboss };
// The whole picture through a 3x3 neighbourhood; neighbours outside the picture count as black.
QImage ApplyPictureFilter(const QImage& picture, TPictureFilter filter);

// The picture resampled to Round(width x factor) x Round(height x factor), at least 1 x 1.
QImage ZoomPicture(const QImage& picture, double factor);
// The part inside the rectangle (right and bottom excluded).
QImage CropPicture(const QImage& picture, const TPicRect& rect);

// The bytes of a GIF89a file of the picture; false for an empty picture or one over 65535 pixels a side.
bool EncodeGifImage(const QImage& picture, QByteArray& out);
