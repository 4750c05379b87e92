#include "ui/printing/PrintFonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

void InstallFontSubstitutions() {
  struct TSubstitution {
    const char* Windows;
    const char* Ipa;
  };
  // Proportional names go to the proportional IPA faces, fixed-pitch ones to the fixed faces.
  static const TSubstitution kTable[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"ＭＳ 明朝", "IPAMincho"},        {"MS PGothic", "IPAPGothic"},   {"MS Gothic", "IPAGothic"},
      {"MS PMincho", "IPAPMincho"},      {"MS Mincho", "IPAMincho"},     {"MS UI Gothic", "IPAPGothic"},
  };
  for (const TSubstitution& s : kTable) QFont::insertSubstitution(QString::fromUtf8(s.Windows), QString::fromUtf8(s.Ipa));
}
