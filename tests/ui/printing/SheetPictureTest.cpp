// The print dialog's sheet picture, painted onto images and read back by pixels: alone for
// a table of cases, and as the dialog shows it for its printer and controls.

#include "ui/controls/XvSpinEdit.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool IsBlack(QRgb c) { return qGray(c) < 80; }

// The sheet as drawn: the frame's black pixels on the middle row and column of the area below
// the paper name (the outer frame of the box left out). Right and bottom are outside.
QRect SheetFrame(const QImage& image) {
  const int w = image.width(), h = image.height();
  int l = w, r = -1, t = h, b = -1;
  for (int y = h / 4 + 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      if (IsBlack(image.pixel(x, y))) {
        l = std::min(l, x);
        r = std::max(r, x + 1);
        t = std::min(t, y);
        b = std::max(b, y + 1);
      }
  return r < 0 ? QRect() : MakeRect(l, t, r, b);
}

QImage Paint(int w, int h, bool landscape, int copies, bool colour,
             const QString& paper = QStringLiteral("A4")) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));  // anything the picture leaves unpainted shows magenta
  QPainter p(&image);
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(12);
  p.setFont(font);
  PaintSheetPicture(p, image.rect(), paper, landscape, copies, colour);
  return image;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(0x80, 0x80, 0x80);
const QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);
const QRgb kColourV = qRgb(0xFF, 0xFF, 0x77);  // $77FFFF
const QRgb kColourH = qRgb(0x77, 0xFF, 0xFF);  // $FFFF77

}  // namespace

TEST(SheetPicture, OrientationProportionsCopiesAndColour) {
  // A 150 x 120 box: the area below the name starts at 30; a portrait sheet is 40 x 50 at
  // (55, 50), a landscape sheet 50 x 40 at (50, 55).
  struct TRow {
    const char* Name;
    bool Landscape;
    int Copies;
    bool Colour;
    QRect Sheet;
    QRgb Vertical, Horizontal;
  };
  const TRow rows[] = {
      {"portrait, one copy, mono", false, 1, false, MakeRect(55, 50, 95, 100), kSilver, kGrey},
      {"landscape, one copy, mono", true, 1, false, MakeRect(50, 55, 100, 95), kSilver, kGrey},
      {"portrait, two copies, colour", false, 2, true, MakeRect(55, 50, 95, 100), kColourV, kColourH},
      {"landscape, 999 copies, colour", true, 999, true, MakeRect(50, 55, 100, 95), kColourV, kColourH},
  };
  for (const TRow& row : rows) {
    const QImage image = Paint(150, 120, row.Landscape, row.Copies, row.Colour);
    const QRect s = row.Sheet;
    // The frame of the sheet (pen 2) lies on S's edges, a pixel either way.
    const QRect frame = SheetFrame(image);
    EXPECT_NEAR(frame.x(), s.x(), 1) << row.Name;
    EXPECT_NEAR(frame.y(), s.y(), 1) << row.Name;
    EXPECT_NEAR(RectRight(frame), RectRight(s), 2) << row.Name;
    EXPECT_NEAR(RectBottom(frame), RectBottom(s), 2) << row.Name;
    // Portrait sheets are tall and landscape sheets wide, in the box's proportions swapped.
    if (row.Landscape) {
      EXPECT_GT(frame.width(), frame.height()) << row.Name;
    } else {
      EXPECT_GT(frame.height(), frame.width()) << row.Name;
    }
    EXPECT_NEAR(double(std::max(frame.width(), frame.height())) / std::min(frame.width(), frame.height()),
                150.0 / 120.0, 0.08)
        << row.Name;
    // Bars: the vertical one down the left third, the horizontal one over the top third,
    // which covers the corner they share; the rest of the sheet white.
    EXPECT_EQ(image.pixel(s.x() + 5, RectBottom(s) - 8), row.Vertical) << row.Name;
    EXPECT_EQ(image.pixel(RectRight(s) - 8, s.y() + 5), row.Horizontal) << row.Name;
    EXPECT_EQ(image.pixel(s.x() + 5, s.y() + 5), row.Horizontal) << row.Name;
    EXPECT_EQ(image.pixel(RectRight(s) - 8, RectBottom(s) - 8), kWhite) << row.Name;
    // A second sheet behind, 4 pixels down and right, from two copies on.
    const QRgb behind = image.pixel(RectRight(s) + 2, RectBottom(s) + 2);
    EXPECT_EQ(behind, row.Copies >= 2 ? kGrey : kWhite) << row.Name;
    EXPECT_EQ(image.pixel(RectRight(s) + 6, RectBottom(s) + 6), kWhite) << row.Name;  // no further
    // The box is white with a black frame all round, and nothing is left unpainted.
    EXPECT_TRUE(IsBlack(image.pixel(0, 60)) && IsBlack(image.pixel(149, 60))) << row.Name;
    EXPECT_TRUE(IsBlack(image.pixel(75, 0)) && IsBlack(image.pixel(75, 119))) << row.Name;
    EXPECT_EQ(image.pixel(10, 110), kWhite) << row.Name;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 150; ++x) ASSERT_NE(image.pixel(x, y), qRgb(255, 0, 255)) << row.Name;
  }
}

TEST(SheetPicture, PaperNameInTheTopQuarter) {
  const QImage named = Paint(150, 120, false, 1, false, QStringLiteral("A4"));
  const QImage unnamed = Paint(150, 120, false, 1, false, QString());
  int ink = 0, below = 0;
  for (int y = 1; y < 119; ++y)
    for (int x = 1; x < 149; ++x)
      if (named.pixel(x, y) != unnamed.pixel(x, y)) (y < 30 ? ink : below)++;
  EXPECT_GT(ink, 10);
  EXPECT_EQ(below, 0);
}

namespace {

// The dialog on a PDF printer, as the program shows it; its picture read back by grabbing
// the paint box.
class SheetPictureDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(QStringLiteral("/dev/null"));
    Dlg = TCustomSmallDlg::Create<TNormalPrintDlg>(&Printer);
  }
  void TearDown() override { delete Dlg; }
  QImage Picture() const { return Dlg->PBoxCheck->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QPrinter Printer{QPrinter::HighResolution};
  TNormalPrintDlg* Dlg = nullptr;
};

}  // namespace

TEST_F(SheetPictureDialogTest, FollowsOrientationCopiesAndColour) {
  Dlg->Param->Orientation = 0;
  Dlg->ApplyParam();
  ASSERT_GT(Dlg->PBoxCheck->width(), Dlg->PBoxCheck->height());  // else portrait would show wide
  QImage image = Picture();
  QRect portrait = SheetFrame(image);
  ASSERT_FALSE(portrait.isNull());
  EXPECT_GT(portrait.height(), portrait.width());
  // A-series paper is 1.41 : 1; the sheet shows in about those proportions.
  EXPECT_NEAR(double(portrait.height()) / portrait.width(), 1.41, 0.1);
  EXPECT_EQ(image.pixel(RectRight(portrait) + 1, RectBottom(portrait) + 1), kWhite);  // one copy

  // The user picks landscape: the printer turns and the picture with it.
  Dlg->OrientationGroup->button(1)->click();
  EXPECT_EQ(Dlg->Printer().GetOrientation(), 1);
  image = Picture();
  const QRect landscape = SheetFrame(image);
  EXPECT_GT(landscape.width(), landscape.height());
  EXPECT_NEAR(landscape.width(), portrait.height(), 2);
  EXPECT_NEAR(landscape.height(), portrait.width(), 2);

  // Two copies: the second sheet behind; colour: the coloured bars.
  Dlg->SBoxCount->SetValue(2);
  Dlg->ColorGroup->button(1)->click();
  image = Picture();
  const QRect s = SheetFrame(image);
  EXPECT_EQ(image.pixel(RectRight(s) + 1, RectBottom(s) + 1), kGrey);
  EXPECT_EQ(image.pixel(s.x() + 5, RectBottom(s) - 8), kColourV);
  EXPECT_EQ(image.pixel(RectRight(s) - 8, s.y() + 5), kColourH);

  // Colour that the printer cannot set is drawn in grey whatever the choice.
  Dlg->RadioColor->setEnabled(false);
  image = Picture();
  EXPECT_EQ(image.pixel(s.x() + 5, RectBottom(s) - 8), kSilver);
}
