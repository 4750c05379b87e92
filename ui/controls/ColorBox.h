#pragma once
// TColorBox: a drop-down list of colours, each entry a swatch and the colour's name: the
// sixteen standard colours, and the colour last set when it is none of them (named by its
// identifier or its "$00BBGGRR" value). OnChange fires when the user picks an entry.

#include "platform/rtl/Colors.h"

#include <QComboBox>

#include <functional>

class TColorBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TColorBox(QWidget* parent = nullptr);

  TColor Selected() const;
  // Selects the colour's entry, added at the end when it is not listed (no change notice).
  void SetSelected(TColor color);

  std::function<void(QObject* Sender)> OnChange;

 private:
  void AddColor(TColor color, const QString& caption);
};
