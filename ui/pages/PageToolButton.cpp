/*
 * Builds one tool-bar button for a page; the height is fixed, and order ends up as the help
 * context.
 */
#include "ui/pages/PageToolButton.h"

#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

TXvButton* MakePageToolButton(QWidget* parent, const char* name, const QString& caption, int order, int width) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(width, 65);
  SetHelpContext(b, order);
  return b;
}
