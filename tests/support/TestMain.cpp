// Main of every test program: a QApplication on the offscreen platform, so widget tests
// run without a display, then GoogleTest. Between two tests the working folder is put back:
// starting the settings makes the program folder (a test's temporary folder) the working
// folder, as the program does, and a later test must not find itself in a folder that is gone.
// The user's key store of a run is a file of its own (its child processes share it), so no
// test reads or writes the real one.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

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
  QTemporaryDir keys;
  if (qEnvironmentVariableIsEmpty("VESMAR_USER_KEYS"))
    qputenv("VESMAR_USER_KEYS", QFile::encodeName(keys.filePath(QStringLiteral("UserKeys.ini"))));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TRestoreWorkingFolder);
  return RUN_ALL_TESTS();
}
