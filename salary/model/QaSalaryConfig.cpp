#include "salary/model/QaSalaryConfig.h"

TQaSalaryConfig::TQaSalaryConfig()
    : FRowColors{clBtnFace, clYellow, clWhite, clLime}, FCalcTypeColors{clAqua, clFuchsia, clBtnFace} {}

std::unique_ptr<TQaSalaryConfig> TQaSalaryConfig::NewInstance() const { return std::make_unique<TQaSalaryConfig>(); }

namespace {

QString SalaryConfigKey(const char* pattern, int index) { return QString::fromLatin1(pattern).arg(index); }

}  // namespace

void TQaSalaryConfig::LoadFromIni(const TCustomIniFile& ini) {
  for (int i = 0; i < RowColorCount; ++i)
    FRowColors[i] = StringToColor(ini.ReadString(Section, SalaryConfigKey("RowColors[%1]", i), ColorToString(FRowColors[i])));
  for (int i = 0; i < CalcTypeColorCount; ++i)
    FCalcTypeColors[i] = StringToColor(
        ini.ReadString(Section, SalaryConfigKey("CalcTypeColors[%1]", i), ColorToString(FCalcTypeColors[i])));
}

void TQaSalaryConfig::SaveToIni(TCustomIniFile& ini) const {
  for (int i = 0; i < RowColorCount; ++i)
    ini.WriteString(Section, SalaryConfigKey("RowColors[%1]", i), ColorToString(FRowColors[i]));
  for (int i = 0; i < CalcTypeColorCount; ++i)
    ini.WriteString(Section, SalaryConfigKey("CalcTypeColors[%1]", i), ColorToString(FCalcTypeColors[i]));
}

void TQaSalaryConfig::Assign(const TObject* source) {
  const auto* s = dynamic_cast<const TQaSalaryConfig*>(source);
  if (!s) RaiseAssignError(source, this);
  FileName = s->FileName;
  Section = s->Section;
  for (int i = 0; i < RowColorCount; ++i) FRowColors[i] = s->FRowColors[i];
  for (int i = 0; i < CalcTypeColorCount; ++i) FCalcTypeColors[i] = s->FCalcTypeColors[i];
}

// A save writes the file once with every key (a TIniFile would rewrite it for each key).
void TQaSalaryConfig::LoadFromFile() {
  TIniFile ini(FileName);
  LoadFromIni(ini);
}

void TQaSalaryConfig::SaveToFile() const {
  TMemIniFile ini(FileName);
  SaveToIni(ini);
  ini.UpdateFile();
}

TColor TQaSalaryConfig::GetRowColor(int index) const {
  if (index < 0 || index >= RowColorCount) RaiseListIndexError(index);
  return FRowColors[index];
}

void TQaSalaryConfig::SetRowColor(int index, TColor color) {
  if (index < 0 || index >= RowColorCount) RaiseListIndexError(index);
  FRowColors[index] = color;
}

TColor TQaSalaryConfig::GetCalcTypeColor(int index) const {
  if (index < 0 || index >= CalcTypeColorCount) RaiseListIndexError(index);
  return FCalcTypeColors[index];
}

void TQaSalaryConfig::SetCalcTypeColor(int index, TColor color) {
  if (index < 0 || index >= CalcTypeColorCount) RaiseListIndexError(index);
  FCalcTypeColors[index] = color;
}
