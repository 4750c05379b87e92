#pragma once
// Reading back the goods pages' prints: the foot "- n -" of a page as pdftotext gives it
// (its blanks may go in the layout mode). Header-only.

#include <QRegularExpression>
#include <QString>

namespace vesmar::test {

inline QRegularExpression GoodsPageFoot(int page) {
  return QRegularExpression(QStringLiteral("-\\s*%1\\s*-").arg(page));
}

}  // namespace vesmar::test
