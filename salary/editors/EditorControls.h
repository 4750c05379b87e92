#pragma once
// Small builders shared by the salary editors' forms.

#include "ui/controls/XvButton.h"

inline TXvButton* MakeEditorButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                                   int tag = 0) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QLatin1String(name));
  b->SetCaption(caption);
  b->setToolTip(hint);
  b->Tag = tag;
  return b;
}
