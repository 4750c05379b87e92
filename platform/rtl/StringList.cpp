/*
 * Keeps an ordered list of strings, each with an object pointer, and turns it into delimited text,
 * line text and CP932 files and back. The entries live in FItems; a method that changes them edits
 * that list and then calls Changed, which runs OnChange. With Sorted set, AddObject places an
 * entry by binary search in FindSorted, while loading a whole text fills the list and then calls
 * Sort. Both use CompareStrings, so the stored order must fit the current CaseSensitive.
 * OwnsObjects decides whether dropping entries deletes their objects.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SharedFiles.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

TStringList::TStringList(const QStringList& lines) {
  for (const QString& s : lines) FItems.append({s, nullptr});
}

// The defaults leave OwnsObjects false and the list empty, so Assign has nothing to delete here.
TStringList::TStringList(const TStringList& other) : TObject() { Assign(other); }

TStringList& TStringList::operator=(const TStringList& other) {
  // Assign deletes the objects this list owns before copying, so assigning a list to itself would
  // leave dead pointers without this test.
  if (this != &other) Assign(other);
  return *this;
}

TStringList::~TStringList() {
  if (OwnsObjects)
    for (Item& i : FItems) delete i.O;
}

const QString& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index].S;
}

void TStringList::SetStrings(int index, const QString& s) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  FItems[index].S = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index].O;
}

void TStringList::SetObjects(int index, TObject* object) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  FItems[index].O = object;
  Changed();
}

int TStringList::Add(const QString& s) { return AddObject(s, nullptr); }

// Returns where the entry ended up: at the end of an unsorted list, or at its sorted place.
// Duplicates is looked at only when Sorted is set.
int TStringList::AddObject(const QString& s, TObject* object) {
  int index = Count();
  if (Sorted) {
    if (FindSorted(s, index)) {
      // The existing entry stays as it is; the object passed in is not stored, and OnChange does
      // not run.
      if (Duplicates == dupIgnore) return index;
      if (Duplicates == dupError)
        throw EListError(QStringLiteral("文字列リストは重複を許可していません"));
    }
  }
  FItems.insert(index, {s, object});
  Changed();
  return index;
}

// Each entry goes through AddObject, so sorting and the duplicate rule apply and OnChange runs
// once per stored entry. Object pointers are shared with the other list.
void TStringList::AddStrings(const TStringList& other) {
  for (const Item& i : other.FItems) AddObject(i.S, i.O);
}

void TStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString& s, TObject* object) {
  // An index equal to Count is allowed and appends. Sorted and Duplicates play no part in this
  // method.
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  FItems.insert(index, {s, object});
  Changed();
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  // The pointer is taken first because removeAt destroys the item that holds it.
  TObject* o = FItems[index].O;
  FItems.removeAt(index);
  if (OwnsObjects) delete o;
  Changed();
}

void TStringList::Clear() {
  if (FItems.isEmpty()) return;
  if (OwnsObjects)
    for (Item& i : FItems) delete i.O;
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int a, int b) {
  if (a < 0 || a >= Count()) RaiseListIndexError(a);
  if (b < 0 || b >= Count()) RaiseListIndexError(b);
  FItems.swapItemsAt(a, b);
  Changed();
}

void TStringList::Move(int from, int to) {
  if (from < 0 || from >= Count()) RaiseListIndexError(from);
  if (to < 0 || to >= Count()) RaiseListIndexError(to);
  FItems.move(from, to);
  Changed();
}

// Copies entries and settings but not OnChange, so this list's own handler stays and is told of
// the change. The old objects are deleted first, while OwnsObjects still describes them.
void TStringList::Assign(const TStringList& other) {
  if (OwnsObjects)
    for (Item& i : FItems) delete i.O;
  FItems = other.FItems;
  Delimiter = other.Delimiter;
  QuoteChar = other.QuoteChar;
  NameValueSeparator = other.NameValueSeparator;
  StrictDelimiter = other.StrictDelimiter;
  CaseSensitive = other.CaseSensitive;
  Sorted = other.Sorted;
  Duplicates = other.Duplicates;
  OwnsObjects = false;  // the objects stay with the source
  Changed();
}

int TStringList::CompareStrings(const QString& a, const QString& b) const {
  return a.compare(b, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Binary search that needs FItems in CompareStrings order. When s is missing, index receives the
// position where inserting it keeps the order, which is Count() if s sorts last.
bool TStringList::FindSorted(const QString& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(FItems[mid].S, s);
    if (c < 0) lo = mid + 1;
    else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Setting lo past hi ends the search at this match. With dupAccept it goes on to the first
        // equal entry: for b in a, b, b, c, mid 1 matches, hi becomes 0, a moves lo to 1, and
        // index is 1.
        if (Duplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOf(const QString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[i].S, s) == 0) return i;
  return -1;
}

// Lines without the separator are passed over, so a bare "abc" is not found under the name abc.
int TStringList::IndexOfName(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString& s = FItems[i].S;
    const int p = s.indexOf(NameValueSeparator);
    if (p >= 0 && CompareStrings(s.left(p), name) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].O == object) return i;
  return -1;
}

QString TStringList::Names(int index) const {
  const QString& s = Strings(index);
  const int p = s.indexOf(NameValueSeparator);
  return p >= 0 ? s.left(p) : QString();
}

// Only the first separator splits the line: "a=b=c" gives the value "b=c".
QString TStringList::ValueFromIndex(int index) const {
  const QString& s = Strings(index);
  const int p = s.indexOf(NameValueSeparator);
  return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStringList::Values(const QString& name) const {
  const int i = IndexOfName(name);
  return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStringList::SetValues(const QString& name, const QString& value) {
  const int i = IndexOfName(name);
  if (value.isEmpty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const QString line = name + NameValueSeparator + value;
  if (i >= 0) SetStrings(i, line);
  else Add(line);
}

QString TStringList::GetDelimited(QChar delimiter, QChar quote, bool strict) const {
  // A single empty string is written as two quotes, since an empty text would read back as a list
  // without entries.
  if (Count() == 1 && FItems[0].S.isEmpty()) return QString(2, quote);
  QString out;
  for (int i = 0; i < Count(); ++i) {
    const QString& s = FItems[i].S;
    bool needQuote = false;
    for (QChar c : s) {
      // Strict mode leaves blanks unquoted because there they do not end a field when read back.
      if ((!strict && c.unicode() <= ' ') || c == quote || c == delimiter) {
        needQuote = true;
        break;
      }
    }
    if (i) out += delimiter;
    out += needQuote ? AnsiQuotedStr(s, quote) : s;
  }
  return out;
}

// Parses into a local list before touching FItems, so text may be a reference to one of this
// list's own strings.
void TStringList::SetDelimited(const QString& text, QChar delimiter, QChar quote, bool strict) {
  const bool wasSorted = Sorted;
  QList<Item> items;
  // The text ends at a NUL character, as the original's null-terminated text did; without
  // that a NUL outside quotes would end no field and the loop would never leave it.
  const int nul = static_cast<int>(text.indexOf(QChar(u'\0')));
  const int n = nul < 0 ? static_cast<int>(text.size()) : nul;
  int p = 0;
  auto isSkip = [&](int i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= ' '; };
  if (!strict)
    while (isSkip(p)) ++p;
  while (p < n) {
    QString s;
    if (text[p] == quote) {
      // Quoted field: doubled quotes stand for one; the field ends at the closing quote.
      ++p;
      while (p < n) {
        if (text[p] == quote) {
          if (p + 1 < n && text[p + 1] == quote) {
            s += quote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += text[p++];
      }
    } else {
      const int start = p;
      while (p < n && (strict ? true : text[p].unicode() > ' ') && text[p] != delimiter) ++p;
      s = text.mid(start, p - start);
    }
    items.append({s, nullptr});
    if (!strict)
      while (isSkip(p)) ++p;
    if (p < n && text[p] == delimiter) {
      // A delimiter at the very end stands for one more, empty field: "a," gives "a" and "". The
      // loop stops at n and would not add it.
      if (p + 1 >= n) items.append({QString(), nullptr});
      ++p;
      if (!strict)
        while (isSkip(p)) ++p;
    }
  }
  if (OwnsObjects)
    for (Item& i : FItems) delete i.O;
  FItems.clear();
  Sorted = false;
  FItems = items;
  Sorted = wasSorted;
  // Sort runs OnChange itself, so a sorted list reports twice here and in SetText.
  if (Sorted) Sort();
  Changed();
}

QString TStringList::CommaText() const { return GetDelimited(u',', u'"', false); }
void TStringList::SetCommaText(const QString& text) { SetDelimited(text, u',', u'"', false); }
QString TStringList::DelimitedText() const { return GetDelimited(Delimiter, QuoteChar, StrictDelimiter); }
void TStringList::SetDelimitedText(const QString& text) {
  SetDelimited(text, Delimiter, QuoteChar, StrictDelimiter);
}

QString TStringList::Text() const {
  QString out;
  for (const Item& i : FItems) {
    out += i.S;
    out += QStringLiteral("\r\n");
  }
  return out;
}

void TStringList::SetText(const QString& text) {
  QList<Item> items;
  int start = 0;
  const int n = text.size();
  int i = 0;
  while (i < n) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      items.append({text.mid(start, i - start), nullptr});
      // CR LF counts as one line end; without this step "a\r\nb" would gain an empty line between
      // a and b.
      if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Keeps a last line that has no line end, while a final line end adds no empty line: "a\r\n" is
  // one entry.
  if (start < n) items.append({text.mid(start), nullptr});
  if (OwnsObjects)
    for (Item& it : FItems) delete it.O;
  FItems = items;
  if (Sorted) Sort();
  Changed();
}

QStringList TStringList::ToQStringList() const {
  QStringList r;
  r.reserve(Count());
  for (const Item& i : FItems) r.append(i.S);
  return r;
}

void TStringList::Sort() {
  // The stable sort keeps entries that compare equal, such as "B" and "b" without case, in their
  // former order.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
  Changed();
}

// compare receives positions in the unsorted list and returns a negative number when the first
// belongs before the second.
void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sort an index permutation so the comparison sees the list as it was.
  QList<int> order(Count());
  for (int i = 0; i < Count(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  QList<Item> sorted;
  sorted.reserve(Count());
  for (int i : order) sorted.append(FItems[i]);
  FItems = sorted;
  Changed();
}

void TStringList::LoadFromFile(const QString& fileName) {
  QFile f(NormalizePath(fileName));
  if (!f.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("ファイル %1 を開けません: %2").arg(fileName, f.errorString()));
  const QByteArray bytes = f.readAll();
  // SetText replaces the entries only after the file was opened; a failed open leaves the list as
  // it was.
  SetText(FromCp932(bytes));
}

void TStringList::SaveToFile(const QString& fileName) const { SaveToFile(fileName, TSharedFileKind::Plain); }

void TStringList::SaveToFile(const QString& fileName, TSharedFileKind kind) const {
  const QString path = NormalizePath(fileName);
  QSaveFile f(path);
  // Unbuffered and the count checked: a buffered QSaveFile can commit a file cut short
  // when the disk fills up.
  const QByteArray bytes = ToCp932(Text());
  const bool opened = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  // Needs the handle of the opened temporary file, and must come before commit puts that file in
  // place of the old one.
  if (opened) PrepareSharedReplacement(f.handle(), path, kind);
  // The order matters: commit is reached only after a full write, so on an earlier failure the
  // existing file stays untouched.
  if (!opened || f.write(bytes) != bytes.size() || !f.commit())
    throw EInOutError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, f.errorString()));
}

// Runs the handler directly, with no guard against nesting: a handler that changes the list is
// called again from inside itself.
void TStringList::Changed() {
  if (OnChange) OnChange(*this);
}
