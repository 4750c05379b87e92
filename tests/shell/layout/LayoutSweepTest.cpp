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

TEST(LayoutSweep, EveryWindowFitsTheSalonScreen) {
  TempFolder folder;
  const auto run = RunProgram(QStringLiteral(VESMAR_LAYOUT_DRIVER), {QStringLiteral("--root"), folder.Path()}, {},
                              540000);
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

}  // namespace
