#pragma once
// TFormMessage: the message page. ShowPage shows it, with the refusing page's reason on its
// message label and a Back button to where the request came from, when a page may not be
// opened on this PC.

#include "ui/pages/FormCustomChild.h"

#include <QLabel>

class TFormMessage : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormMessage(QWidget* parent = nullptr);
  QLabel* LabelMessage = nullptr;
};

// The one message page, made on first use.
TFormMessage* GetFormMessage();
// Puts the text on the message label and shows the page with the back page.
void ShowMessagePage(const QString& text, QWidget* BackPage);
