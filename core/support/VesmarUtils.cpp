#include "core/support/VesmarUtils.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- private fonts ----

bool AddFontFile(const QString& fileName) {
  try {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return false;
    // An application font belongs to this process alone and goes when it ends.
    return QFontDatabase::addApplicationFont(fileName) >= 0;
  } catch (...) {
    return false;
  }
}

// ---- colour lists ----

TVesmarColorList::TVesmarColorList(uint8_t groups) { Create(groups); }

void TVesmarColorList::Create(uint8_t groups) {
  Groups = groups;
  FItems.clear();
  for (int i = 0; i < ColorIdentCount(); ++i) {
    TColor color = 0;
    ColorIdentAt(i, &color);
    FItems.append(color);
  }
  RemoveColor(clNone);
  // Ranges from the top down, so the lower ranges keep their indexes while the upper go.
  auto deleteRange = [this](int from, int to) {
    for (int i = std::min(to, Count() - 1); i >= from; --i) FItems.removeAt(i);
  };
  if (!(Groups & cgSystem)) deleteRange(20, Count() - 1);
  if (!(Groups & cgExtra)) deleteRange(16, 19);
  if (!(Groups & cgStandard)) deleteRange(0, 15);
}

TColor TVesmarColorList::GetColor(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

void TVesmarColorList::RemoveColor(TColor color) {
  const int i = IndexOf(color);
  if (i >= 0) FItems.removeAt(i);
}

void TVesmarColorList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  FItems.removeAt(index);
}

void TVesmarColorList::RotateToColor(TColor color) {
  if (color == clNone) return;
  for (int moves = 0; moves < Count();) {
    const TColor last = FItems.takeLast();
    FItems.prepend(last);
    ++moves;
    if (last == color) break;
  }
}

TColor TVesmarColorList::GetSeriesColor(int index) const {
  const int n = Count();
  if (n == 0 || index < 0) return clBlack;
  TColor color = FItems[index % n];
  // The high digit of each byte of the mask: 4, 6, 8, A, C, E, 1, 3, 5, 7, 9, B, D, F, 2, 4 ...
  int h = 4;
  for (int lap = 0; lap < index / n; ++lap) {
    const uint32_t b = static_cast<uint32_t>(h << 4 | 0xD);
    color = static_cast<TColor>(static_cast<uint32_t>(color) | b | b << 8 | b << 16);
    h += 2;
    if (h > 15) h = h % 2 == 0 ? 1 : 2;
  }
  return color;
}

// ---- stacked bars ----

TGraphParam* TGraphData::AddParam(TColor color, int32_t value) {
  auto param = std::make_unique<TGraphParam>();
  param->Color = color;
  param->Value = value;
  FParams.push_back(std::move(param));
  return FParams.back().get();
}

TGraphParam* TGraphData::Params(int index) const {
  if (index < 0 || index >= ParamCount()) RaiseListIndexError(index);
  return FParams[static_cast<size_t>(index)].get();
}

void TGraphData::DrawBar(QPainter& canvas, const QRect& rect) const {
  canvas.fillRect(rect, ToQColor(clWhite));
  const int bottom = rect.y() + rect.height();
  int y = rect.y();
  int h = rect.height();
  if (!FullHeight && MaxTotal != 0 && MaxTotal >= Total) {
    y = rect.y() + static_cast<int>(Round((1.0 - double(Total) / double(MaxTotal)) * h));
    h = bottom - y;
  }
  for (const auto& param : FParams) {
    // Value x H in floating point: large values would overflow a 32-bit product.
    const int height = Total >= 1 ? static_cast<int>(Round(double(param->Value) * h / double(Total))) : 0;
    if (height != 0) canvas.fillRect(QRect(rect.x(), y, rect.width(), height), ToQColor(param->Color));
    y += height;
  }
}

// ---- fixed phrases ----

namespace {

// The key the phrase becomes, or an error naming it when an INI key cannot hold it.
QString PhraseKey(const QString& phrase) {
  const QString refusal = TFixedWordGallery::PhraseRefusal(phrase);
  if (!refusal.isEmpty()) throw EArgumentError(refusal);
  return Trim(phrase);
}

std::unique_ptr<TFixedWordGallery> GGallery;
QString GGalleryFile;

}  // namespace

QString TFixedWordGallery::PhraseRefusal(const QString& phrase) {
  const QString key = Trim(phrase);
  bool control = false;
  for (QChar c : key)
    if (c.unicode() < 0x20 && c != u'\t') control = true;
  if (key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';') || control)
    return QStringLiteral(
               "定型文「%1」は保存できません。「=」や改行を含む文、「[」「;」で始まる文は登録できません。")
        .arg(phrase);
  return {};
}

TFixedWordGallery::TFixedWordGallery(const QString& fileName) : FFileName(fileName) {
  FCategories.Add(QStringLiteral("メール文章=MailContent"));
  FCategories.Add(QStringLiteral("顧客メモ=Customer"));
  FCategories.Add(QStringLiteral("伝票メモ=Slip"));
  FCategories.Add(QStringLiteral("次回来店メモ=NextMemo"));
}

int TFixedWordGallery::LoadWords(const QString& section, TStringList& strings) const {
  strings.Clear();
  const TIniFile ini(FFileName);
  TStringList lines;
  ini.ReadSectionValues(section, lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const QString name = lines.Names(i);
    strings.Add(name.isEmpty() ? lines[i] : name);
  }
  return strings.Count();
}

int TFixedWordGallery::SaveWords(const QString& section, const TStringList& strings) const {
  QStringList keys;
  for (int i = 0; i < strings.Count(); ++i) {
    const QString key = PhraseKey(strings[i]);
    if (!key.isEmpty()) keys.append(key);
  }
  // One read and one replacing write: a failure on the way leaves the file as it was.
  TMemIniFile ini(FFileName);
  ini.EraseSection(section);
  for (const QString& key : keys) ini.WriteString(section, key, QStringLiteral("0"));
  ini.UpdateFile();
  return static_cast<int>(keys.size());
}

TFixedWordGallery& FixedWordGallery() {
  if (!GGallery) {
    // Beside the main INI file: the phrases are the installation's, and the program's own
    // folder may be read-only.
    const QString folder = Environment && !Environment->InstallationDir.isEmpty()
                               ? Environment->InstallationDir
                               : QCoreApplication::applicationDirPath();
    const QString file = GGalleryFile.isEmpty()
                             ? IncludeTrailingPathDelimiter(folder) + QStringLiteral("FixedWord.ini")
                             : GGalleryFile;
    GGallery = std::make_unique<TFixedWordGallery>(file);
  }
  return *GGallery;
}

void SetFixedWordGalleryFile(const QString& fileName) {
  GGalleryFile = fileName;
  GGallery.reset();
}
