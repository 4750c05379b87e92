#pragma once
// The parsed form of one INI file, used by TIniFile (parsed anew for every call) and
// TMemIniFile (parsed once). The file is kept as its byte lines, so every line the program
// does not change is written back exactly as it was read; only the lines of the keys and
// sections written get new bytes.
//
// Reading rules:
//   - a line is split at LF; a CR before the LF is dropped (CR LF and LF-only files read);
//   - "[name]" (blanks allowed around it, anything after "]" ignored) starts a section;
//     the name loses its blanks at both ends;
//   - "key=value" inside a section is a key; the key loses its blanks at both ends;
//   - everything else is kept as an unknown line: blank lines, comments (";" first),
//     lines without "=", keys before the first section, "[name" without "]", a section
//     or key name that is not valid CP932 text (a line of binary garbage);
//   - a line longer than MaxLineBytes (64 KiB) is kept as an unknown line without being
//     decoded, so one huge line costs no more than copying it;
//   - sections and keys are matched without regard to case; when a name occurs twice,
//     the first occurrence wins, as on Windows. Two sections of one name read as one.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TIniDocument {
 public:
  static constexpr qsizetype MaxLineBytes = 64 * 1024;
  // True for a line (without its line end) that the reader leaves unread.
  static bool IsOverlongLine(const QByteArray& raw);

  TIniDocument() = default;
  explicit TIniDocument(const QByteArray& bytes);

  // Every line followed by CR LF.
  QByteArray ToBytes() const;

  // The value of the first occurrence, trimmed and without enclosing matching quotes.
  bool FindValue(const QString& section, const QString& key, QString& value) const;
  QStringList SectionNames() const;                    // file order, each name once
  QStringList KeyNames(const QString& section) const;  // file order, each name once
  bool HasSection(const QString& section) const;

  // Each returns true when the document changed.
  // SetValue replaces the value of the key's first occurrence (the key keeps its spelling
  // in the file), or adds the key after the last key of the section's first occurrence,
  // or adds the section at the end of the file.
  bool SetValue(const QString& section, const QString& key, const QString& value);
  bool DeleteKey(const QString& section, const QString& key);  // every occurrence
  bool EraseSection(const QString& section);                   // every occurrence, whole

 private:
  enum class TKind { Other, Section, Key };
  struct TLine {
    QByteArray Raw;
    TKind Kind = TKind::Other;
    QString Name;        // section or key name, trimmed
    int ValueStart = 0;  // for a key: the byte after "="
  };
  static TLine ParseLine(const QByteArray& raw);
  static bool SameName(const QString& a, const QString& b);
  QList<TLine> FLines;
};
