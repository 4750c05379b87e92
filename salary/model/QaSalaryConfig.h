#pragma once
// The colours of the salary screens: slip rows by row type (blank, heading, amount, total)
// and by calculation type (payment, deduction, ignored), kept in a section ("Salary") of an
// INI file as colour identifiers ("clBtnFace") or "$" with eight hexadecimal digits.
//
// A missing key keeps the current value; a colour text that is neither raises EConvertError
// (the keys before it are loaded by then).

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <memory>

class TQaSalaryConfig : public TObject {
 public:
  static constexpr int RowColorCount = 4;
  static constexpr int CalcTypeColorCount = 3;

  // The default colours, Section "Salary", no file.
  TQaSalaryConfig();
  explicit TQaSalaryConfig(const QString& fileName) : TQaSalaryConfig() { FileName = fileName; }

  // A new object of this one's own class with its defaults.
  virtual std::unique_ptr<TQaSalaryConfig> NewInstance() const;
  virtual void LoadFromIni(const TCustomIniFile& ini);
  virtual void SaveToIni(TCustomIniFile& ini) const;
  // From another configuration: FileName, Section and the colours; else EAssignError.
  virtual void Assign(const TObject* source);
  // The INI file FileName opened for the one load or save.
  void LoadFromFile();
  void SaveToFile() const;

  // EListError outside the arrays.
  TColor GetRowColor(int index) const;
  void SetRowColor(int index, TColor color);
  TColor GetCalcTypeColor(int index) const;
  void SetCalcTypeColor(int index, TColor color);

  QString Section = QStringLiteral("Salary");
  QString FileName;

 private:
  TColor FRowColors[RowColorCount];
  TColor FCalcTypeColors[CalcTypeColorCount];
};
