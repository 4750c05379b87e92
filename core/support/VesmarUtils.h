#pragma once
// Four small pieces several subsystems share:
//   AddFontFile         installs a font file for this program only (the barcode font
//                       "PBbarcd.TTF" at start); it is gone when the program ends;
//   TVesmarColorList    a list of colour values built from the named-colour table, the
//                       source of chart and grid colours (SeriesColors of the form utility);
//   TGraphData          a stacked bar of coloured segments (TGraphParam) drawn into a cell;
//   TFixedWordGallery   the fixed phrases staff pick into memo fields, one INI section per
//                       category in "FixedWord.ini" of the program folder.
//
// Colours are the program's $00BBGGRR values (system colours with the high bit set).
// Qt Gui only: the painter draws on any QPainter (screen, picture, printer).

#include "platform/rtl/Colors.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

// ---- private fonts ----

// True when the font file was installed for this process; false when the file is missing,
// holds no font the system accepts, or installing it failed in any other way.
bool AddFontFile(const QString& fileName);

// ---- colour lists ----

// Groups of TVesmarColorList: bit 0 the 16 standard colours, bit 1 the 4 extra colours
// (clMoneyGreen, clSkyBlue, clCream, clMedGray), bit 2 the 31 system colours.
constexpr uint8_t cgStandard = 0x01, cgExtra = 0x02, cgSystem = 0x04, cgAll = 0x07;

class TVesmarColorList : public TObject {
 public:
  // Create(groups).
  explicit TVesmarColorList(uint8_t groups = cgAll);

  // Refills the list: every colour of the named-colour table in its order (the none colour
  // left out, 51 colours), then the groups not asked for are taken out again.
  void Create(uint8_t groups);

  uint8_t Groups = cgAll;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError for an index outside the list.
  TColor GetColor(int index) const;
  TColor operator[](int index) const { return GetColor(index); }
  int IndexOf(TColor color) const { return static_cast<int>(FItems.indexOf(color)); }
  void AddColor(TColor color) { FItems.append(color); }
  // Deletes the first equal item; nothing when there is none.
  void RemoveColor(TColor color);
  void Delete(int index);
  void Clear() { FItems.clear(); }
  // Moves the last item to the front until the colour stands first, at most Count moves
  // (a colour not in the list leaves the order as it was); clNone changes nothing.
  void RotateToColor(TColor color);
  // A colour for every non-negative index: item index mod Count, lightened once for each
  // completed lap by OR-ing masks $4D4D4D, $6D6D6D, $8D8D8D ... (see the .cpp file);
  // black for an empty list.
  TColor GetSeriesColor(int index) const;
  const QList<TColor>& Items() const { return FItems; }

 private:
  QList<TColor> FItems;
};

// ---- stacked bars ----

class TGraphParam : public TObject {
 public:
  TColor Color = clBlack;
  int32_t Value = 0;
};

class TGraphData : public TObject {
 public:
  TGraphData() = default;
  TGraphData(const TGraphData&) = delete;
  TGraphData& operator=(const TGraphData&) = delete;

  // Appends a segment (the total is not changed); the bar owns it.
  TGraphParam* AddParam(TColor color, int32_t value);
  int ParamCount() const { return static_cast<int>(FParams.size()); }
  TGraphParam* Params(int index) const;

  // Fills the rectangle white, then draws the segments from the top down (the first segment
  // on top), each Value / Total of the bar's height. Unless FullHeight is set, a bar whose
  // Total is below MaxTotal is shortened from the top in proportion. Total below 1 draws
  // the white ground alone.
  void DrawBar(QPainter& canvas, const QRect& rect) const;

  int32_t Total = 0;
  int32_t MaxTotal = -1;  // the largest total of the bars drawn together
  bool FullHeight = false;

 private:
  std::vector<std::unique_ptr<TGraphParam>> FParams;  // top segment first
};

// ---- fixed phrases ----
//
// Each phrase is one key of its category's section with the value 0, in list order. Being
// INI keys, phrases are single lines without "=", lose their blanks at both ends, and two
// phrases that differ only in letter case are one key. The file is opened for every load
// and save, so another PC sees a change at once.

class TFixedWordGallery : public TObject {
 public:
  explicit TFixedWordGallery(const QString& fileName);

  const QString& FileName() const { return FFileName; }
  // Caption=section lines: "メール文章=MailContent", "顧客メモ=Customer", "伝票メモ=Slip",
  // "次回来店メモ=NextMemo".
  const TStringList& Categories() const { return FCategories; }

  // Replaces the strings by the phrases of the section, in file order; gives their number.
  // A missing file or section gives none.
  int LoadWords(const QString& section, TStringList& strings) const;
  // Replaces the section by the strings, in list order; gives the number written. An empty
  // list removes the section. Empty strings (after trimming) are left out. A phrase that an
  // INI key cannot hold (with "=" or a line break, or beginning with "[" or ";") raises
  // EArgumentError before anything is written, so the stored phrases stay as they were;
  // a write the system refuses raises EInOutError.
  int SaveWords(const QString& section, const TStringList& strings) const;
  // The message that refuses a phrase an INI key cannot hold (the one SaveWords raises);
  // empty when the phrase can be stored.
  static QString PhraseRefusal(const QString& phrase);

 private:
  QString FFileName;
  TStringList FCategories;
};

// The gallery on "FixedWord.ini" in the program's folder, made on first use and kept to
// the end of the run.
TFixedWordGallery& FixedWordGallery();
// Points the gallery at another file (tests, or a program folder given at start).
void SetFixedWordGalleryFile(const QString& fileName);
