// Main of every test program: a QApplication on the offscreen platform, so widget tests
// run without a display, then GoogleTest. Between two tests the working folder is put back:
// starting the settings makes the program folder (a test's temporary folder) the working
// folder, as the program does, and a later test must not find itself in a folder that is gone.
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

class TRestoreWorkingFolder : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { QDir::setCurrent(FFolder); }

 private:
  const QString FFolder = QDir::currentPath();
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TRestoreWorkingFolder);
  return RUN_ALL_TESTS();
}
