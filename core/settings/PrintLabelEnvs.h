#pragma once
// Label layouts for address labels and post cards.
//
// A layout (TPrintLabelEnv) holds the page margins, the grid of labels on a sheet, the
// margins inside a label, what is printed and the three fonts. The installation has one
// built-in layout in [PrintLabel] of the main INI file (Environment->DefaultPrintLabelEnv,
// named "標準ラベル") and any number of named layouts, one INI file per layout in the label
// folder ([Database] LabelDir), named after the layout with the extension ".Label" (found
// in any letter case). The load of the settings fills PrintLabelEnvs with the named layouts
// and picks the one that [PrintLabel] CurrentLabelEnvName names (without regard to case).
//
// File format: the one section [PrintLabel]; the keys are those of the key tables
// TEnvironmentTables::PrintLabelLayout() (margins to post-card offsets), then the fonts
// FontPostNo, Address (the address font) and FontCustomerName as font texts (FontToText),
// then WrapAtSpace. A missing or unreadable value takes its default; a file that is no INI
// file gives the defaults. Name and FileName are not stored in the file.
//
// The margins without "_MM" are in points (1/72 inch) on the printed page; the label printing
// of the mail subsystem takes them so.

#include "core/settings/EnvironmentKeys.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"

#include <QFont>
#include <QString>

// A font of a layout with its colour (the font text holds both).
struct TLabelFont {
  QFont Font;
  TColor Color = clWindowText;
  bool operator==(const TLabelFont& other) const { return Font == other.Font && Color == other.Color; }
};

class TPrintLabelEnv : public TObject {
 public:
  // The three fonts as default font objects; WrapAtSpace false; everything else zero.
  TPrintLabelEnv() = default;
  TPrintLabelEnv(const TPrintLabelEnv&) = delete;
  TPrintLabelEnv& operator=(const TPrintLabelEnv&) = delete;

  // Copies every field (fonts by value, Name, Summary and FileName included); nothing for
  // a nil source.
  void Assign(const TPrintLabelEnv* source);
  // Reads every key of the file's [PrintLabel] (defaults for missing ones) and sets
  // FileName; true.
  bool LoadFromFile(const QString& fileName);
  // The same from an INI file already open (the main INI file during the load).
  void LoadFromIni(const TCustomIniFile& ini, TLoadReport* report = nullptr);
  // Writes every key into [PrintLabel] of the file (an empty name: FileName), then sets
  // FileName to the name used; true. A refused write raises EInOutError.
  bool SaveToFile(const QString& fileName = QString());

  int MarginLeft = 0;
  int MarginRight = 0;
  int MarginBottom = 0;
  int MarginTop = 0;
  int MarginLeft_MM = 0;
  int MarginRight_MM = 0;
  int MarginBottom_MM = 0;
  int MarginTop_MM = 0;
  int ColCount = 0;
  int RowCount = 0;
  bool PrintBarcode = false;
  bool PrintRect = false;
  bool PrintCustomerID = false;
  bool UseBarcodeFont = false;
  int LabelMargin_V = 0;
  int LabelMargin_H = 0;
  int LabelMargin_V_MM = 0;
  int LabelMargin_H_MM = 0;
  bool PrintState = false;
  bool DirectToPostCard = false;
  int PostCardTopMargin = 0;
  int PostCardLeftMargin = 0;
  TLabelFont FontPostNo;
  TLabelFont FontAddress;
  TLabelFont FontCustomerName;
  bool WrapAtSpace = false;
  QString Name;
  QString Summary;
  QString FileName;
};

// Frees the layouts of PrintLabelEnvs, then loads one layout per "*.Label" file of the label
// folder (any letter case, in name order), named after the file without its extension;
// gives the number of layouts. A missing label folder gives an empty list. The settings
// object's layout in use, when one was chosen, is chosen again by its name.
int LoadPrintLabelEnvs();
// The same on another folder and list (the list owns the layouts it is given).
int LoadPrintLabelEnvsFrom(const QString& labelDir, TStringList& list);
