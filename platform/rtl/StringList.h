#pragma once
// String list with an object per entry, name=value access and the comma-text form of the
// original library. In comma text an unquoted blank ends a field ("a b" is two fields);
// fields holding a blank, a control character, a comma or a quote are written quoted.

#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TStringList : public TObject {
public:
  enum TDuplicates { dupIgnore, dupAccept, dupError };

  TStringList() = default;
  explicit TStringList(const QStringList& lines);
  TStringList(const TStringList& other);
  TStringList& operator=(const TStringList& other);
  ~TStringList() override;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  const QString& Strings(int index) const;
  const QString& operator[](int index) const { return Strings(index); }
  void SetStrings(int index, const QString& s);
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* object);

  int Add(const QString& s);
  int AddObject(const QString& s, TObject* object);
  void AddStrings(const TStringList& other);
  void Append(const QString& s) { Add(s); }
  void Insert(int index, const QString& s);
  void InsertObject(int index, const QString& s, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void Assign(const TStringList& other);

  // Searches ignore case unless CaseSensitive is set.
  int IndexOf(const QString& s) const;
  int IndexOfName(const QString& name) const;
  int IndexOfObject(const TObject* object) const;

  QString Names(int index) const;           // the part before the first "=" ("" without one)
  QString ValueFromIndex(int index) const;  // the part after the first "="
  QString Values(const QString& name) const;
  // Sets name=value; an empty value deletes the line of that name.
  void SetValues(const QString& name, const QString& value);

  QString CommaText() const;
  void SetCommaText(const QString& text);
  QString DelimitedText() const;
  void SetDelimitedText(const QString& text);
  QString Text() const;  // every line followed by CR LF
  void SetText(const QString& text);
  QStringList ToQStringList() const;

  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  // Reads a CP932 file (CR LF, LF or CR line ends); raises EInOutError naming the file.
  void LoadFromFile(const QString& fileName);
  // Writes CP932 with CR LF line ends; raises EInOutError naming the file.
  // CP932, replacing the file whole; a new file in a shared folder takes the folder's group
  // (SharedFiles.h), a replaced one keeps its mode and group.
  void SaveToFile(const QString& fileName) const;
  void SaveToFile(const QString& fileName, TSharedFileKind kind) const;

  QChar Delimiter = u',';
  QChar QuoteChar = u'"';
  QChar NameValueSeparator = u'=';
  bool StrictDelimiter = false;  // when true only the delimiter ends a field
  bool CaseSensitive = false;
  bool Sorted = false;           // keeps the list sorted on Add (see Duplicates)
  TDuplicates Duplicates = dupIgnore;
  bool OwnsObjects = false;
  std::function<void(TStringList&)> OnChange;

private:
  struct Item {
    QString S;
    TObject* O = nullptr;
  };
  int CompareStrings(const QString& a, const QString& b) const;
  bool FindSorted(const QString& s, int& index) const;
  QString GetDelimited(QChar delimiter, QChar quote, bool strict) const;
  void SetDelimited(const QString& text, QChar delimiter, QChar quote, bool strict);
  void Changed();

  QList<Item> FItems;
};
