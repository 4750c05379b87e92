#pragma once
// A program folder with a main INI file for the settings tests; the settings unit is
// started on it and ended with the test.

#include "core/settings/VesmarEnvironments.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vesmar::test {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The CP932 fixture Vesmar_J.ini, with @TMP@ replaced by the test's folder.
  QByteArray FixtureBytes() const;
  // Writes the bytes (CP932) as the program folder's Vesmar_J.ini.
  void WriteIni(const QByteArray& bytes) const;
  // Writes UTF-8 text as a CP932 INI file with CR LF line ends.
  void WriteIniText(const QString& text) const;
  // Starts the settings unit on the program folder (ends a running one first).
  void Start(const QStringList& arguments = {});
  QString IniFile() const { return Folder.File(QStringLiteral("Vesmar_J.ini")); }
  QString ErrorLogText() const;

  TempFolder Folder;
  static bool Remote;

 private:
  QString FSavedCurrent;
};

QStringList LinesOf(const QByteArray& bytes);

}  // namespace vesmar::test
