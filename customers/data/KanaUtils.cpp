/*
 * Turns the first character of a kana string into a number that groups it by syllabary row (tens
 * digit) and position in the row (units digit). The lookup goes through a hash filled from the
 * table on first use; voiced kana share the code of their plain form.
 */
#include "customers/data/KanaUtils.h"

#include <QHash>

namespace {

// One entry per hiragana: the character, then its two-digit code.
const char* const kKanaUtilsRowTable[][2] = {
    {"あ", "01"}, {"い", "02"}, {"う", "03"}, {"え", "04"}, {"お", "05"},
    {"か", "11"}, {"き", "12"}, {"く", "13"}, {"け", "14"}, {"こ", "15"},
    {"が", "11"}, {"ぎ", "12"}, {"ぐ", "13"}, {"げ", "14"}, {"ご", "15"},
    {"さ", "21"}, {"し", "22"}, {"す", "23"}, {"せ", "24"}, {"そ", "25"},
    {"ざ", "21"}, {"じ", "22"}, {"ず", "23"}, {"ぜ", "24"}, {"ぞ", "25"},
    {"た", "31"}, {"ち", "32"}, {"つ", "33"}, {"て", "34"}, {"と", "35"},
    {"だ", "31"}, {"ぢ", "32"}, {"づ", "33"}, {"で", "34"}, {"ど", "35"},
    {"な", "41"}, {"に", "42"}, {"ぬ", "43"}, {"ね", "44"}, {"の", "45"},
    {"は", "51"}, {"ひ", "52"}, {"ふ", "53"}, {"へ", "54"}, {"ほ", "55"},
    {"ば", "51"}, {"び", "52"}, {"ぶ", "53"}, {"べ", "54"}, {"ぼ", "55"},
    {"ぱ", "51"}, {"ぴ", "52"}, {"ぷ", "53"}, {"ぺ", "54"}, {"ぽ", "55"},
    {"ま", "61"}, {"み", "62"}, {"む", "63"}, {"め", "64"}, {"も", "65"},
    {"や", "71"}, {"ゐ", "72"}, {"ゆ", "73"}, {"ゑ", "74"}, {"よ", "75"},
    {"ら", "81"}, {"り", "82"}, {"る", "83"}, {"れ", "84"}, {"ろ", "85"},
    {"わ", "91"}, {"を", "95"}, {"ん", "96"},
};

const QHash<QChar, int>& KanaUtilsRows() {
  // A function-local static is filled once, even when threads make the first call together, and is
  // only read afterwards.
  static const QHash<QChar, int> rows = [] {
    QHash<QChar, int> h;
    // toInt reads base 10, so the leading zero is dropped: "01" is stored as 1.
    for (const auto& entry : kKanaUtilsRowTable)
      h.insert(QString::fromUtf8(entry[0]).at(0), QString::fromLatin1(entry[1]).toInt());
    return h;
  }();
  return rows;
}

}  // namespace

int GetKanaRowCode(const QString& kana) {
  if (kana.isEmpty()) return 99;
  // Later characters are ignored: "がく" gives 11, like "か". Katakana, small kana, kanji and Latin
  // letters have no entry and give 99, above the highest table code, 96.
  return KanaUtilsRows().value(kana.at(0), 99);
}
