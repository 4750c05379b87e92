// The layout sweep's program: the main window started on a salon on a 1366×768 screen whose
// panel takes 40 pixels, every window of the registry opened and checked, the failures
// listed by window and control. A program of its own because the screen is chosen before
// the application starts (the offscreen platform with a screen of that size; any other
// platform, e.g. xcb under Xvfb for pictures, is taken as it is given).
//
//   test_shell_layout_driver [--installation DIR] [--root DIR] [--shots DIR] [--only NAME,...]
//                            [--pictures DIR] [--printouts DIR]
//     --installation DIR  a prepared installation (its Vesmar_J.ini); default: a salon is
//                         generated in --root (a temporary folder when not given)
//     --shots DIR         saves a picture of each checked window (<window>.png)
//     --only NAMES        pictures of these windows only (names as the list gives them)
//     --pictures DIR      saves the pictures the registry names (scripts/screenshots.sh)
//     --printouts DIR     the folder of the print sweep's PDF files (default: a temporary
//                         one); the files of the prints that failed stay there
//
// The PC has no printer: every print the sweep meets goes to a PDF file it reads back (the
// print sweep, LayoutSweep.h).
//
// Output (UTF-8): "FAIL <window> | <control> | <problem>" per failure, "ERROR <text>" when a
// window could not be opened, "CHECKED <window>" per checked window, "MESSAGE <text>" per
// message the sweep answered, "PRINTED <window> | <what>: <pages and characters>" per
// printout read back, "PRINTFAIL <window> | <problem>" per print that failed, "ENGLISH
// <window> | <control> | <words>" per text on screen in English, then
// "SUMMARY <failures> <errors> <windows>". Exit code 0 when no layout check failed and
// every window opened (the print failures are the print sweep's to count), 1 otherwise, 2
// when the window could not be started.

#include "platform/rtl/DateUtils.h"
#include "shell/layout/LayoutSweep.h"
#include "shell/layout/SalonStart.h"

#include "shell/start/VesmarApplication.h"
#include "ui/controls/FileDialogs.h"
#include "ui/controls/ScreenArea.h"
#include "ui/dates/DateLocale.h"
#include "ui/printing/PrintFonts.h"
#include "ui/printing/VesmarPrinter.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int LayoutSweepScreenWidth = 1366;
constexpr int LayoutSweepScreenHeight = 768;
constexpr int LayoutSweepPanel = 40;

void LayoutSweepOut(const QString& line) {
  std::fputs((line + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

QString LayoutSweepArg(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (qstrcmp(argv[i], name) == 0) return QString::fromLocal8Bit(argv[i + 1]);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform with the salon's screen, unless another platform was chosen.
  std::unique_ptr<QTemporaryDir> screenDir;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    screenDir = std::make_unique<QTemporaryDir>();
    const QString config = screenDir->filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    f.write(QStringLiteral("{\"screens\":[{\"name\":\"salon\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                           "\"logicalDpi\":96,\"logicalBase\":96,\"dpr\":1}]}")
                .arg(LayoutSweepScreenWidth)
                .arg(LayoutSweepScreenHeight)
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  }
  TVesmarApplication app(argc, argv);
  InstallFontSubstitutions();
  InstallQtJapaneseTexts();
  InstallCalendarDefaults();
  // A PC without a printer: the shared printer stands on the PDF file output, whose file the
  // sweep names when a print asks for it (the print sweep, LayoutSweep.h).
  QTemporaryDir printouts;
  PrinterNamesSource() = [] { return QStringList(); };
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);

  // The salon's day seen at 15:00, whatever the time the sweep runs: the generated salon has
  // today's customers in the shop only once it has opened, and at night or early in the
  // morning there would be no one to settle.
  TVesmarClock::SetFixedNow(std::floor(TVesmarClock::Now()) + 15.0 / 24);

  QString folder = LayoutSweepArg(argc, argv, "--installation");
  std::unique_ptr<QTemporaryDir> root;
  if (folder.isEmpty()) {
    QString rootDir = LayoutSweepArg(argc, argv, "--root");
    if (rootDir.isEmpty()) {
      root = std::make_unique<QTemporaryDir>();
      rootDir = root->path();
    }
    folder = rootDir + QStringLiteral("/salon");
    try {
      vesmar::test::PrepareSalon(folder);
    } catch (const std::exception& e) {
      LayoutSweepOut(QStringLiteral("ERROR salon: ") + QString::fromUtf8(e.what()));
      return 2;
    }
  }

  // The work area a 40-pixel panel at the bottom leaves.
  const QRect workArea(0, 0, LayoutSweepScreenWidth, LayoutSweepScreenHeight - LayoutSweepPanel);
  SetScreenWorkArea(workArea);
  TFormVesmarMain* main = nullptr;
  try {
    main = vesmar::test::StartSalonMainWindow(folder);
  } catch (const std::exception& e) {
    LayoutSweepOut(QStringLiteral("ERROR start: ") + QString::fromUtf8(e.what()));
    return 2;
  }
  int failures = 0;
  {
    TLayoutSweep sweep(main, workArea);
    sweep.ShotDir = LayoutSweepArg(argc, argv, "--shots");
    const QString only = LayoutSweepArg(argc, argv, "--only");
    if (!only.isEmpty()) sweep.ShotNames = only.split(u',');
    // Maximized as a window manager maximizes: the work area less the title bar and border.
    main->show();
    main->resize(ScreenClientLimit(main));
    main->move(workArea.topLeft());
    QCoreApplication::processEvents();
    sweep.PictureDir = LayoutSweepArg(argc, argv, "--pictures");
    sweep.PrintDir = LayoutSweepArg(argc, argv, "--printouts");
    if (sweep.PrintDir.isEmpty()) sweep.PrintDir = printouts.path();
    for (const TLayoutSweepWindow& w : LayoutSweepWindows()) sweep.Run(w.Name, w.Open, w.Picture);
    const TLayoutCheck& check = sweep.Checker();
    for (const TLayoutFailure& f : check.Failures) LayoutSweepOut(QStringLiteral("FAIL ") + f.Line());
    for (const QString& e : sweep.Errors) LayoutSweepOut(QStringLiteral("ERROR ") + e);
    for (const QString& w : check.CheckedWindows) LayoutSweepOut(QStringLiteral("CHECKED ") + w);
    for (const QString& m : sweep.Messages) LayoutSweepOut(QStringLiteral("MESSAGE ") + m);
    for (const QString& p : sweep.Printed) LayoutSweepOut(QStringLiteral("PRINTED ") + p);
    for (const QString& p : sweep.PrintFailures) LayoutSweepOut(QStringLiteral("PRINTFAIL ") + p);
    for (const TLayoutFailure& f : check.EnglishTexts) LayoutSweepOut(QStringLiteral("ENGLISH ") + f.Line());
    LayoutSweepOut(QStringLiteral("SUMMARY %1 %2 %3")
                       .arg(check.Failures.size())
                       .arg(sweep.Errors.size())
                       .arg(check.CheckedWindows.size()));
    failures = static_cast<int>(check.Failures.size() + sweep.Errors.size());
  }
  vesmar::test::StopSalonMainWindow(main);
  SetScreenWorkArea({});
  return failures == 0 ? 0 : 1;
}
