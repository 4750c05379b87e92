#pragma once
// The declarative key tables behind every section of the main INI file.
//
// A section is described once, as a table of keys: the key's name, its kind (how its text
// converts), the record field it fills, its default (a text in the key's own format, or a
// function of the values read before), and its flags (saved or not, secret ...). The load,
// every save procedure, the defaults and the tests all walk the same tables, so they cannot
// drift apart.
//
// Reading a key:
//   - a missing key takes its default;
//   - an empty value takes the default, except for texts (an empty text is a value) and sets
//     (an empty set, unless the key says kfEmptyIsDefault);
//   - a value that does not convert takes the default (kfBadIsZero: 0) and is reported once
//     to the load report; a secret's value is never put into a report;
//   - an integer outside the range its flags give (kfShortId) takes the default
//     and is reported the same way.
// Writing a key: the text of the field's value in the key's format.

#include "core/settings/EnvironmentRecords.h"
#include "platform/inifile/IniFiles.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>
#include <vector>

class TVesmarEnvironment;

enum class TKeyKind : uint8_t {
  Bool,           // "1" / "0"; read as an integer, non-zero is true
  Byte,           // integer 0-255
  Int,            // decimal, "$" or "0x" hexadecimal
  Float,          // general decimal text, 15 significant digits
  Float5,         // 32-bit float written "0.00000"
  String,         // the text as it stands
  Text,           // multi-line: CR LF stored as "<BR>"
  TextAnyBR,      // multi-line, "<BR>" recognised in any letter case when read
  Time,           // h:mm:ss text, written "hh:nn:ss"
  TimeLong,       // h:mm:ss text, written in the long time format "h:nn:ss"
  DateTime,       // short date, blank, long time (the time left out at midnight)
  DateYmd,        // date text written "yyyy/mm/dd"
  DateOrEmpty,    // date text in the short date format; empty or unreadable is 0, 0 or less written empty
  Color,          // identifier ("clGreen") or "$" + eight hexadecimal digits
  Set,            // comma list of small numbers
  Scrambled,      // password through the scrambler, "@" after it (see EnvironmentSecrets.h)
  MailScrambled,  // mail password: "@" + scrambled + "@"; a value without markers is plain text
  Path,           // folder or file name; "\" read as "/", relative to the settings folder
};

enum TKeyFlag : unsigned {
  kfSaved = 1u << 0,           // written by the section's save procedure
  kfSecret = 1u << 1,          // never reported, masked when shown
  kfLockGroup = 1u << 2,       // [Slip]: written also by the lock-only save
  kfWithFlag = 1u << 3,        // written only when the save procedure's flag is set
  kfEmptyIsDefault = 1u << 4,  // sets: an empty value gives the default set
  kfBadIsZero = 1u << 5,       // a value that does not convert gives 0, not the default
  kfNotRead = 1u << 6,         // the file's value is never read: the field takes the default
  kfShortId = 1u << 7,         // integers: a shop ID of the tables' 16-bit fields, 0 to 32767
};

// The range an integer key's flags allow; false when the flags set none.
bool KeyIntRange(unsigned flags, int& low, int& high);
// The message for a value outside the key's range.
QString RangeMessage(const QString& section, const QString& key, const QString& text, int low, int high);

using TKeyValue = std::variant<bool, uint8_t, int, float, double, QString, TIntSet>;

template <class R>
using TFieldPtr =
    std::variant<bool R::*, uint8_t R::*, int R::*, float R::*, double R::*, QString R::*, TIntSet R::*>;

template <class R>
struct TKeyDef {
  const char16_t* Key;
  TKeyKind Kind;
  TFieldPtr<R> Field;
  const char16_t* Default = u"";  // in the key's own format
  unsigned Flags = 0;
  // A default that depends on other values (read before this key); overrides Default.
  QString (*DefaultFn)(const TVesmarEnvironment& env, const R& record) = nullptr;
  int SetAccept = 255;  // sets: highest member read
  int SetWrite = 255;   // sets: highest member written
};

template <class R>
struct TKeyTable {
  const char16_t* Section;
  std::vector<TKeyDef<R>> Keys;
};

// What the load found wrong, each message once. Secrets are reported by name only.
class TLoadReport {
 public:
  void Add(const QString& message) {
    if (!FSeen.contains(message)) {
      FSeen.insert(message);
      FMessages.append(message);
    }
  }
  const QStringList& Messages() const { return FMessages; }
  void Clear() {
    FSeen.clear();
    FMessages.clear();
  }

 private:
  QSet<QString> FSeen;
  QStringList FMessages;
};

// ---- conversions (one per kind, shared by all tables) ----

// The folder of the main INI file (with a trailing delimiter), set by the load: a relative
// folder or file name of the file is read against it, and a name inside it is written
// relative to it, so that an installation keeps working when its folder moves. Empty: names
// are read and written as they stand.
void SetSettingsPathBase(const QString& folder);
const QString& SettingsPathBase();
// The name as the program uses it (absolute when a base is set) and as the file keeps it.
QString ResolveSettingsPath(const QString& path);
QString StoredSettingsPath(const QString& path);

// The value type a kind is stored in, and its zero value.
int KeyValueIndexOf(TKeyKind kind);
TKeyValue ZeroKeyValue(TKeyKind kind);
// Converts a text of the file; false when it does not convert. An empty text converts only
// for the text kinds and for sets.
bool DecodeKeyText(TKeyKind kind, const QString& text, int setAccept, TKeyValue& value);
QString EncodeKeyValue(TKeyKind kind, const TKeyValue& value, int setWrite);
// Comma list to set: every item that reads as an integer from 0 to accept is a member.
TIntSet TextToIntSet(const QString& text, int accept);
// Members 0 to write in ascending order, separated by ",".
QString IntSetToText(const TIntSet& set, int write);

// ---- field access through the tables ----

// Not inlined: inlined into a caller that knows the record's size, the compiler warns about
// the visit's branches for the other field types, which never run.
template <class R>
[[gnu::noinline]] TKeyValue GetKeyField(const R& record, const TFieldPtr<R>& field) {
  return std::visit([&](auto member) -> TKeyValue { return record.*member; }, field);
}

template <class R>
[[gnu::noinline]] void SetKeyField(R& record, const TFieldPtr<R>& field, const TKeyValue& value) {
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(record.*member)>;
        if (const T* v = std::get_if<T>(&value)) record.*member = *v;
      },
      field);
}

// The default of a key as a value (the default text converted; a zero value when even
// that fails, which the table check of the tests rules out).
template <class R>
TKeyValue KeyDefault(const TKeyDef<R>& def, const TVesmarEnvironment& env, const R& record) {
  const QString text = def.DefaultFn ? def.DefaultFn(env, record) : QString::fromUtf16(def.Default);
  TKeyValue v;
  if (DecodeKeyText(def.Kind, text, def.SetAccept, v)) return v;
  return ZeroKeyValue(def.Kind);
}

// Reads one key's text: false when the key is missing.
bool ReadKeyText(const TCustomIniFile& ini, const QString& section, const QString& key, QString& text);
// The message for a value that does not convert (a secret without its value).
QString BadValueMessage(const QString& section, const QString& key, const QString& text, bool secret);

// Loads every key of the table into the record.
template <class R>
void LoadKeys(const TCustomIniFile& ini, const TKeyTable<R>& table, R& record, const TVesmarEnvironment& env,
              TLoadReport* report) {
  const QString section = QString::fromUtf16(table.Section);
  for (const TKeyDef<R>& def : table.Keys) {
    const QString key = QString::fromUtf16(def.Key);
    QString text;
    TKeyValue value;
    if ((def.Flags & kfNotRead) || !ReadKeyText(ini, section, key, text)) {
      value = KeyDefault(def, env, record);
    } else if (DecodeKeyText(def.Kind, text, def.SetAccept, value)) {
      int low = 0, high = 0;
      if (const int* n = std::get_if<int>(&value); n && KeyIntRange(def.Flags, low, high) &&
                                                  (*n < low || *n > high)) {
        if (report) report->Add(RangeMessage(section, key, text, low, high));
        value = KeyDefault(def, env, record);
      }
      const bool emptySet = (def.Flags & kfEmptyIsDefault) && std::get_if<TIntSet>(&value) &&
                            std::get<TIntSet>(value).IsEmpty();
      const bool emptySecret = (def.Kind == TKeyKind::Scrambled || def.Kind == TKeyKind::MailScrambled) &&
                               std::get<QString>(value).isEmpty();
      if (emptySet || emptySecret) value = KeyDefault(def, env, record);
    } else {
      if (Trim(text).isEmpty()) {
        value = KeyDefault(def, env, record);
      } else {
        if (report) report->Add(BadValueMessage(section, key, text, def.Flags & kfSecret));
        value = (def.Flags & kfBadIsZero) ? ZeroKeyValue(def.Kind) : KeyDefault(def, env, record);
      }
    }
    SetKeyField(record, def.Field, value);
  }
}

// Sets every field of the record to its default (as a missing section would).
template <class R>
void DefaultKeys(const TKeyTable<R>& table, R& record, const TVesmarEnvironment& env) {
  for (const TKeyDef<R>& def : table.Keys) SetKeyField(record, def.Field, KeyDefault(def, env, record));
}

// Writes the keys whose flags hold every bit of required and none of excluded.
template <class R>
void SaveKeys(TCustomIniFile& ini, const TKeyTable<R>& table, const R& record, unsigned required = kfSaved,
              unsigned excluded = 0) {
  const QString section = QString::fromUtf16(table.Section);
  for (const TKeyDef<R>& def : table.Keys) {
    if ((def.Flags & required) != required || (def.Flags & excluded)) continue;
    ini.WriteString(section, QString::fromUtf16(def.Key),
                    EncodeKeyValue(def.Kind, GetKeyField(record, def.Field), def.SetWrite));
  }
}

// A description of one table for the checks of the tests: every default converts, every
// kind matches its field's type, no key twice.
template <class R>
QStringList CheckKeyTable(const TKeyTable<R>& table) {
  QStringList problems;
  QSet<QString> seen;
  for (const TKeyDef<R>& def : table.Keys) {
    const QString name = QString::fromUtf16(table.Section) + u'.' + QString::fromUtf16(def.Key);
    if (static_cast<int>(def.Field.index()) != KeyValueIndexOf(def.Kind))
      problems << name + QStringLiteral(": kind and field type differ");
    if (seen.contains(Trim(QString::fromUtf16(def.Key)).toLower()))
      problems << name + QStringLiteral(": twice");
    seen.insert(Trim(QString::fromUtf16(def.Key)).toLower());
    TKeyValue v;
    if (!def.DefaultFn && !DecodeKeyText(def.Kind, QString::fromUtf16(def.Default), def.SetAccept, v))
      problems << name + QStringLiteral(": default does not convert");
  }
  return problems;
}
