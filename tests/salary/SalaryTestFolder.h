#pragma once
// A program folder with its main INI and the settings started on it, and the salary objects
// made for the test and freed at its end. Header-only: the salary test sets share it.

#include "support/Installation.h"
#include "support/TestSupport.h"

#include "salary/model/VesmarSalaryClasses.h"

namespace vesmar::test {

class TSalaryTestFolder {
 public:
  // Vesmar_J.ini with [General] ShopID=1 and the given lines.
  explicit TSalaryTestFolder(const QString& moreIni = QString()) {
    WriteInstallation(FTemp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n") + moreIni);
    LoadInstallationSettings(FTemp.Path());
    InitializeSalaryGlobals();
  }
  ~TSalaryTestFolder() {
    FinalizeSalaryGlobals();
    CloseInstallationSettings();
  }
  TSalaryTestFolder(const TSalaryTestFolder&) = delete;
  TSalaryTestFolder& operator=(const TSalaryTestFolder&) = delete;

  const QString& Path() const { return FTemp.Path(); }
  QString IniFile() const { return FTemp.File(QStringLiteral("Vesmar_J.ini")); }

 private:
  TempFolder FTemp;
};

}  // namespace vesmar::test
