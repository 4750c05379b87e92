#pragma once
// The placed controls of the customer editor's window and pages: a widget of the given class
// with its object name at x, y in a w × h box (22 high unless told), a label 22 high, and a
// button 25 high with its caption.

#include "ui/controls/XvButton.h"

#include <QLabel>
#include <QString>
#include <QWidget>

template <class W>
W* CustEdWidget(QWidget* parent, const char* name, int x, int y, int w, int h = 22) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

inline QLabel* CustEdLabel(QWidget* parent, const QString& text, int x, int y, int w = 80) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 22);
  return l;
}

inline TXvButton* CustEdButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                               int w = 80) {
  auto* b = CustEdWidget<TXvButton>(parent, name, x, y, w, 25);
  b->SetCaption(caption);
  return b;
}
