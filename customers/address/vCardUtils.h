#pragma once
// vCard files (*.vcf) that customers' phones send: TvCard reads one file (one or more cards)
// into its property items and the values the customer record takes (name and reading,
// telephone numbers, mail addresses, postal addresses, note, birthday).
//
// The reader decodes the format as vCard 2.1 and 3.0 define it: folded lines are joined
// (a line starting with a blank or tab continues the one before; a quoted-printable value
// ending in "=" continues on the next line), QUOTED-PRINTABLE and BASE64 values are
// decoded, the CHARSET parameter names the text's encoding (without one: UTF-8 when the
// bytes are UTF-8, else CP932, which Japanese phones write), group prefixes ("item1.") are
// dropped and property names compared without regard to case; "\;", "\," and "\n" are
// taken as the characters they stand for. A line without a colon that does not fold is
// one more value of the item before it.
//
// A file that is not a card (no BEGIN:VCARD ... END:VCARD, a card left open, a card inside
// a card, a BASE64 value that does not decode) is refused with EvCardError, whose message
// tells the staff; nothing of it is kept.
//
// Parse maps the items: VERSION; N (family, given); SOUND (the reading, family and given);
// NOTE (all values, one per line); TEL and EMAIL (the first value); ADR (values 3 to 7:
// address line, locality, region, postal code, country); BDAY written yyyymmdd. Several
// cards in one file accumulate: names are overwritten by later ones, the lists grow.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class EvCardError : public Exception {
 public:
  using Exception::Exception;
};

class TvCardItem : public TObject {
 public:
  QString Name;         // upper case, without group prefix
  QStringList Params;   // "TYPE=CELL", "CHARSET=UTF-8" ... as written
  QStringList Values;   // decoded
  QString FirstValue() const { return Values.isEmpty() ? QString() : Values.front(); }
  void Assign(const TvCardItem& source);
};

struct TvCardTelItem {
  QString Number;
  const TvCardItem* Item = nullptr;
};
struct TvCardMailItem {
  QString Address;
  const TvCardItem* Item = nullptr;
};
struct TvCardAddressItem {
  QString Address, Locality, Region, PostalCode, Country;
  const TvCardItem* Item = nullptr;
};

class TvCard : public TObject {
 public:
  // Files above this size are no phone's contact card.
  static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

  // Raises EvCardError when the file cannot be opened or is not a card; true otherwise. A
  // UTF-8 byte-order mark in front is skipped.
  bool LoadFromFile(const QString& fileName);
  bool LoadFromBytes(const QByteArray& bytes);
  // Lines of text already decoded (the values' encodings are still decoded).
  bool LoadFromLines(const QStringList& lines);
  virtual void Parse();

  std::vector<std::unique_ptr<TvCardItem>> Items;
  QString Version;
  QString FullName;
  QString FamilyName;
  QString GivenName;
  QString Reading;
  QString KanaFamilyName;
  QString KanaGivenName;
  QString Note;
  TDateTime Birthday = 0;
  std::vector<TvCardTelItem> Tels;
  std::vector<TvCardMailItem> Mails;
  std::vector<TvCardAddressItem> Addresses;

 private:
  void Clear();
};
