/*
 * Loads and saves label layouts as INI files and keeps a list of named layouts in step with the
 * label folder. Load and save both run the layout keys, then the font table, then the wrap key, so
 * both treat the file in the same order. A folder load empties the target list first and then
 * makes it the owner of the new layouts. The settings object points into the shared list, so its
 * reload drops that pointer before the old layouts are freed and finds the layout again by name.
 */
#include "core/settings/PrintLabelEnvs.h"

#include "core/settings/EnvironmentSections.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "platform/inifile/IniFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString LabelSection = QStringLiteral("PrintLabel");

// One font entry: its INI key, the layout member that takes it and the font text used as default.
// The member pointer lets load and save walk the same table, so a new font needs one row here
// besides its field and its line in Assign.
struct TFontKey {
  const char16_t* Key;
  TLabelFont TPrintLabelEnv::*Field;
  const char16_t* Default;
};

// The font keys, in file order between PostCardLeftMargin and WrapAtSpace.
const TFontKey FontKeys[] = {
    {u"FontPostNo", &TPrintLabelEnv::FontPostNo, u"\"ＭＳ Ｐゴシック\",9,clWindowText,0,0,0,0"},
    {u"Address", &TPrintLabelEnv::FontAddress, u"\"ＭＳ Ｐゴシック\",9,clWindowText,0,0,0,0"},
    {u"FontCustomerName", &TPrintLabelEnv::FontCustomerName, u"\"ＭＳ Ｐゴシック\",11,clWindowText,0,0,0,0"},
};

// A font text into a font; false when the text names no font.
bool ReadFontText(const QString& text, TLabelFont& font) {
  if (Trim(text).isEmpty()) return false;
  // The text is parsed into a copy. A text that fails halfway, or gives a font without a family,
  // leaves the caller's font as it was.
  TLabelFont f = font;
  try {
    TextToFont(&f.Font, &f.Color, text);
  } catch (const Exception&) {
    return false;
  }
  if (Trim(f.Font.family()).isEmpty()) return false;
  font = f;
  return true;
}

// The settings whose values other keys' defaults use; none of the layout's keys needs them,
// but the table walk takes an object.
const TVesmarEnvironment& AnyEnvironment() {
  static const TVesmarEnvironment empty;
  return Environment ? *Environment : empty;
}

}  // namespace

// Copying by constructor is deleted, so this list is the copy. A new field must be added here by
// hand or the target silently keeps its old value.
void TPrintLabelEnv::Assign(const TPrintLabelEnv* s) {
  if (!s || s == this) return;
  MarginLeft = s->MarginLeft;
  MarginRight = s->MarginRight;
  MarginBottom = s->MarginBottom;
  MarginTop = s->MarginTop;
  MarginLeft_MM = s->MarginLeft_MM;
  MarginRight_MM = s->MarginRight_MM;
  MarginBottom_MM = s->MarginBottom_MM;
  MarginTop_MM = s->MarginTop_MM;
  ColCount = s->ColCount;
  RowCount = s->RowCount;
  PrintBarcode = s->PrintBarcode;
  PrintRect = s->PrintRect;
  PrintCustomerID = s->PrintCustomerID;
  UseBarcodeFont = s->UseBarcodeFont;
  LabelMargin_V = s->LabelMargin_V;
  LabelMargin_H = s->LabelMargin_H;
  LabelMargin_V_MM = s->LabelMargin_V_MM;
  LabelMargin_H_MM = s->LabelMargin_H_MM;
  PrintState = s->PrintState;
  DirectToPostCard = s->DirectToPostCard;
  PostCardTopMargin = s->PostCardTopMargin;
  PostCardLeftMargin = s->PostCardLeftMargin;
  FontPostNo = s->FontPostNo;
  FontAddress = s->FontAddress;
  FontCustomerName = s->FontCustomerName;
  WrapAtSpace = s->WrapAtSpace;
  Name = s->Name;
  Summary = s->Summary;
  FileName = s->FileName;
}

void TPrintLabelEnv::LoadFromIni(const TCustomIniFile& ini, TLoadReport* report) {
  LoadKeys(ini, TEnvironmentTables::PrintLabelLayout(), *this, AnyEnvironment(), report);
  for (const TFontKey& f : FontKeys) {
    const QString key = QString::fromUtf16(f.Key);
    QString text;
    const bool present = ReadKeyText(ini, LabelSection, key, text);
    if (present && ReadFontText(text, this->*f.Field)) continue;
    // A present but blank font key takes the default without a message; only a text that names no
    // font is reported.
    if (present && report && !Trim(text).isEmpty())
      report->Add(BadValueMessage(LabelSection, key, text, false));
    ReadFontText(QString::fromUtf16(f.Default), this->*f.Field);
  }
  LoadKeys(ini, TEnvironmentTables::PrintLabelWrap(), *this, AnyEnvironment(), report);
}

bool TPrintLabelEnv::LoadFromFile(const QString& fileName) {
  const TIniFile ini(fileName);
  LoadFromIni(ini);
  FileName = fileName;
  return true;
}

bool TPrintLabelEnv::SaveToFile(const QString& fileName) {
  const QString name = fileName.isEmpty() ? FileName : fileName;
  {
    TIniFile ini(name);
    SaveKeys(ini, TEnvironmentTables::PrintLabelLayout(), *this, 0);
    for (const TFontKey& f : FontKeys)
      ini.WriteString(LabelSection, QString::fromUtf16(f.Key),
                      FontToText((this->*f.Field).Font, (this->*f.Field).Color));
    SaveKeys(ini, TEnvironmentTables::PrintLabelWrap(), *this, 0);
  }
  // Set only after the writes above went through: an exception leaves the layout tied to its
  // former file.
  FileName = name;
  return true;
}

int LoadPrintLabelEnvsFrom(const QString& labelDir, TStringList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    TObject* o = list.Objects(i);
    // The slot is emptied before the object is deleted, so that an owning list does not free it a
    // second time in Clear.
    list.SetObjects(i, nullptr);
    delete o;
  }
  list.Clear();
  list.OwnsObjects = true;
  QDir dir(labelDir);
  // The empty name is tested by itself because QDir takes it for the current folder.
  if (labelDir.isEmpty() || !dir.exists()) return 0;
  // Without QDir::CaseSensitive the name filter ignores case, as the Windows file search does.
  const QFileInfoList files = dir.entryInfoList(
      {QStringLiteral("*.Label")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    auto layout = std::make_unique<TPrintLabelEnv>();
    layout->LoadFromFile(IncludeTrailingPathDelimiter(labelDir) + file.fileName());
    // Only the last extension is cut off: "A.B.Label" gives the layout "A.B".
    layout->Name = file.completeBaseName();
    const QString name = layout->Name;
    list.AddObject(name, layout.release());
  }
  return list.Count();
}

int LoadPrintLabelEnvs() {
  if (!PrintLabelEnvs) {
    PrintLabelEnvs = new TStringList();
    PrintLabelEnvs->OwnsObjects = true;
  }
  if (!Environment) return LoadPrintLabelEnvsFrom(QString(), *PrintLabelEnvs);
  // The layout in use belongs to the list: choose it again by its name, so that nothing
  // keeps pointing at a freed layout.
  const bool hadCurrent = Environment->CurrentPrintLabelEnv != nullptr;
  Environment->CurrentPrintLabelEnv = nullptr;
  const int count = LoadPrintLabelEnvsFrom(Environment->LabelDir, *PrintLabelEnvs);
  const int i = Environment->CurrentLabelEnvName.isEmpty()
                    ? -1
                    : PrintLabelEnvs->IndexOf(Environment->CurrentLabelEnvName);
  // When the layout's file is gone the pointer stays null.
  if (hadCurrent && i >= 0)
    Environment->CurrentPrintLabelEnv = dynamic_cast<TPrintLabelEnv*>(PrintLabelEnvs->Objects(i));
  return count;
}
