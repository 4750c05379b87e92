#pragma once
// Figures on a chart as everywhere else in the program: thousands separated ("10,927,445"),
// in the program's one Japanese locale. Every chart calls it once, after it is made.

#include <QChart>
#include <QLocale>

inline void LocalizeChartNumbers(QChart* chart) {
  if (!chart) return;
  chart->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  chart->setLocalizeNumbers(true);
}
