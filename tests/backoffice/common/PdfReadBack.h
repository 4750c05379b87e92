#pragma once
// A printed PDF read back with poppler: its text (pdftotext, in reading order or with
// -layout) and whether its first page is wider than high (pdfinfo).

#include "support/TestSupport.h"

#include <QString>
#include <QStringList>

namespace vesmar::test {

inline QString PdfTextOf(const QString& pdf, bool layout = false) {
  QStringList args;
  if (layout) args << QStringLiteral("-layout");
  args << pdf << QStringLiteral("-");
  return QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), args).Out);
}

inline bool PdfIsLandscapePage(const QString& pdf) {
  const ProcessResult r = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  for (const QString& line : QString::fromUtf8(r.Out).split(u'\n'))
    if (line.startsWith(QStringLiteral("Page size:"))) {
      const QStringList parts = line.mid(10).simplified().split(u' ');
      return parts.size() >= 3 && parts[0].toDouble() > parts[2].toDouble();
    }
  return false;
}

}  // namespace vesmar::test
