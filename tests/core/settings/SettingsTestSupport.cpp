/*
 * Runs a settings test in its own folder and undoes process-wide changes afterwards. A test writes
 * the INI file first and then calls Start, which reads from that folder; TearDown ends the
 * settings unit before it drops the probe and restores the working directory.
 */
#include "SettingsTestSupport.h"

#include "platform/rtl/Cp932.h"

#include <QDir>

namespace vesmar::test {

bool SettingsTest::Remote = false;

void SettingsTest::SetUp() {
  FSavedCurrent = QDir::currentPath();
  Remote = false;
  // The probe reads the static flag at each call, so a test can change Remote after SetUp.
  SetRemoteSessionProbe([] { return SettingsTest::Remote; });
  QDir(Folder.Path()).mkpath(QStringLiteral("Logs"));
}

void SettingsTest::TearDown() {
  FinalizeEnvironments();
  SetRemoteSessionProbe(nullptr);
  QDir::setCurrent(FSavedCurrent);
}

QByteArray SettingsTest::FixtureBytes() const {
  QByteArray bytes = ReadBytes(qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                               QStringLiteral("/tests/core/settings/fixtures/Vesmar_J.ini"));
  EXPECT_FALSE(bytes.isEmpty()) << "fixture missing";
  bytes.replace("@TMP@", Folder.Path().toUtf8());
  return bytes;
}

void SettingsTest::WriteIni(const QByteArray& bytes) const { WriteBytes(IniFile(), bytes); }

void SettingsTest::WriteIniText(const QString& text) const {
  QString t = text;
  // Expects bare LF in the text: an existing CR LF would become CR CR LF.
  t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  WriteIni(ToCp932(t));
}

void SettingsTest::Start(const QStringList& arguments) {
  FinalizeEnvironments();
  InitializeEnvironments(arguments, Folder.Path());
}

QString SettingsTest::ErrorLogText() const {
  return FromCp932(ReadBytes(Folder.File(QStringLiteral("Logs/VESMAR_Error.log"))));
}

QStringList LinesOf(const QByteArray& bytes) {
  QStringList lines;
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    lines << QString::fromLatin1(line.toHex());  // compare as bytes
  }
  return lines;
}

}  // namespace vesmar::test
