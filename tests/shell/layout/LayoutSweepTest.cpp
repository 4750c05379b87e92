// The layout sweep in CI: the driver starts the main window on a generated salon on a
// 1366×768 screen with a 40-pixel panel and checks every window of its registry; the test
// fails with the driver's list of failures by window and control.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#ifndef VESMAR_LAYOUT_DRIVER
#error "VESMAR_LAYOUT_DRIVER names the layout sweep's driver"
#endif

namespace {

using vesmar::test::RunProgram;
using vesmar::test::TempFolder;

// One run of the driver serves both sweeps.
const vesmar::test::ProcessResult& SweepRun() {
  static TempFolder* folder = new TempFolder;
  static const auto run = RunProgram(QStringLiteral(VESMAR_LAYOUT_DRIVER), {QStringLiteral("--root"), folder->Path()},
                                     {}, 540000);
  return run;
}

TEST(LayoutSweep, EveryWindowFitsTheSalonScreen) {
  const auto& run = SweepRun();
  const QString out = QString::fromUtf8(run.Out);
  QStringList failures;
  int checked = 0;
  for (const QString& line : out.split(u'\n')) {
    if (line.startsWith(QLatin1String("FAIL ")) || line.startsWith(QLatin1String("ERROR "))) failures << line;
    if (line.startsWith(QLatin1String("CHECKED "))) ++checked;
  }
  EXPECT_EQ(run.ExitCode, 0) << failures.join(u'\n').toStdString() << "\n" << run.Err.toStdString();
  EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
  // The sweep reached the windows: the main pages, the hubs' pages and the counter's dialogs.
  EXPECT_GT(checked, 40) << out.toStdString();
}

// The print sweep of the same run: on a PC without a printer every print dialog the walk
// met showed its preview and printed into a PDF file, every preview form and every straight
// print gave a PDF file, each read back with poppler (pages and text); no message said a
// print failed.
TEST(PrintSweep, EveryPrintEntryPointPrintsWithoutAPrinter) {
  const auto& run = SweepRun();
  const QString out = QString::fromUtf8(run.Out);
  QStringList failures, printed;
  int dialogs = 0, previews = 0;
  for (const QString& line : out.split(u'\n')) {
    if (line.startsWith(QLatin1String("PRINTFAIL "))) failures << line;
    if (!line.startsWith(QLatin1String("PRINTED "))) continue;
    printed << line;
    if (line.contains(QStringLiteral("| 印刷実行:"))) ++dialogs;
    if (line.contains(QStringLiteral("| 印刷プレビュー:"))) ++previews;
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
  // The walk reached the print dialogs of the pages (lists, analyses, reports, salary,
  // goods, direct mail) and their previews.
  EXPECT_GT(dialogs, 60) << printed.join(u'\n').toStdString();
  EXPECT_GT(previews, 60) << printed.join(u'\n').toStdString();
}

// The texts of the same run: no window, box, tab, column, button, label or message the
// sweep met shows an English word that is no proper name or format.
TEST(TextSweep, NoEnglishOnScreen) {
  const auto& run = SweepRun();
  QStringList english;
  int checked = 0;
  for (const QString& line : QString::fromUtf8(run.Out).split(u'\n')) {
    if (line.startsWith(QLatin1String("ENGLISH "))) english << line;
    if (line.startsWith(QLatin1String("CHECKED "))) ++checked;
  }
  EXPECT_GT(checked, 40);
  EXPECT_TRUE(english.isEmpty()) << english.join(u'\n').toStdString();
}

}  // namespace
