/*
 * Builds a page holding one centred, word-wrapped label and hands out a single shared instance,
 * whose text is replaced before ShowPage brings it up.
 */
#include "ui/pages/FormMessage.h"

#include <QVBoxLayout>

TFormMessage::TFormMessage(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormMessage"));
  SetCaption(QStringLiteral("メッセージ"));
  LabelMessage = new QLabel(ClientArea);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setAlignment(Qt::AlignCenter);
  LabelMessage->setWordWrap(true);
  QFont font = LabelMessage->font();
  font.setPointSize(14);
  LabelMessage->setFont(font);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->addWidget(LabelMessage);
}

TFormMessage* GetFormMessage() {
  static QPointer<TFormMessage> page;
  // QPointer turns null when the page is destroyed, so the next call builds a new one.
  if (!page) page = CreateChildPage<TFormMessage>();
  return page;
}

void ShowMessagePage(const QString& text, QWidget* BackPage) {
  TFormMessage* page = GetFormMessage();
  page->LabelMessage->setText(text);
  ShowPage(page, BackPage);
}
