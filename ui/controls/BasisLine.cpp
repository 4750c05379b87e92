#include "ui/controls/BasisLine.h"

#include <QLabel>

QLabel* MakeBasisLine(QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName(QStringLiteral("LabelBasis"));
  line->setWordWrap(true);
  line->setContentsMargins(6, 2, 6, 2);
  line->setTextFormat(Qt::PlainText);
  line->hide();
  return line;
}

void SetBasisLine(QLabel* line, const QString& text) {
  if (!line) return;
  line->setText(text);
  line->setVisible(!text.isEmpty());
}
