#include "ui/controls/ColorBox.h"

#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>

namespace {

const TColor kColorBoxStandard[] = {clBlack, clMaroon, clGreen,  clOlive, clNavy, clPurple, clTeal, clGray,
                                    clSilver, clRed,   clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  for (TColor c : kColorBoxStandard) AddColor(c, ColorToString(c));
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
    if (OnChange) OnChange(this);
  });
}

void TColorBox::AddColor(TColor color, const QString& caption) {
  QPixmap swatch(16, 12);
  swatch.fill(ToQColor(color));
  addItem(QIcon(swatch), caption, QVariant::fromValue(static_cast<qint64>(color)));
}

TColor TColorBox::Selected() const {
  const int i = currentIndex();
  return i < 0 ? clBlack : static_cast<TColor>(itemData(i).toLongLong());
}

void TColorBox::SetSelected(TColor color) {
  const QSignalBlocker block(this);
  const int found = findData(QVariant::fromValue(static_cast<qint64>(color)));
  if (found >= 0) {
    setCurrentIndex(found);
    return;
  }
  AddColor(color, ColorToString(color));
  setCurrentIndex(count() - 1);
}
