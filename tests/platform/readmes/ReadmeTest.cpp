// The READMEs of the source tree: every top-level folder that the build enters (it has a
// CMakeLists.txt) has a README.md; each README names only files and folders that are there;
// and a code folder's README names each of its subfolders.
//
// What counts as a name: every word inside `backticks` and every word of a heading that ends
// in "/" (the subfolder headings). A word is checked when it has a source ending (.cpp .h
// .cmake .sh .py .md .in, or is CMakeLists.txt), or when it is a path whose first part is a
// folder of the tree (a top-level folder, or a subfolder of the README's own folder). A path
// is looked for beside the README first, then from the top of the tree; a path without an
// ending may name a unit (its .h or .cpp). Runtime names (`Logs/Vesmar_N.log`, `Locks.ini`,
// `build/app/Vesmar_J`) and patterns (`*`, `<folder>`, `~`, `$`) are not files of the tree and
// are passed over.

#include <QDir>
#include <QList>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TReadmeRow {
  const char* Folder;  // from the top of the tree; "" is the top
  bool NamesSubfolders;  // the README names every subfolder that holds files
};

// Every README of the tree. A folder that joins the build needs a row here.
constexpr TReadmeRow ReadmeRows[] = {
    {"", false},          {"platform", true},   {"platform/db", false}, {"core", true},
    {"ui", true},         {"database", true},   {"shell", true},        {"master", true},
    {"customers", true},  {"slips", true},      {"frontdesk", true},    {"cards", true},
    {"goods", true},      {"backoffice", true}, {"analyses", true},     {"scores", true},
    {"mail", true},       {"salary", true},     {"shopreports", true}, {"callerid", true},
    {"app", true},        {"reports", true},
    {"tests", false},     {"bench", true},
};

QString SourceDir() { return qEnvironmentVariable("VESMAR_SOURCE_DIR"); }

QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// A folder of the tree, not a build tree beside the sources or a hidden one (but .ci).
bool IsTreeFolder(const QFileInfo& fi) {
  const QString name = fi.fileName();
  if (!fi.isDir() || name.startsWith(QLatin1String("build"))) return false;
  return !name.startsWith(u'.') || name == QLatin1String(".ci");
}

QSet<QString> TopFolders(const QString& top) {
  QSet<QString> folders;
  for (const QFileInfo& fi : QDir(top).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    if (IsTreeFolder(fi)) folders.insert(fi.fileName());
  return folders;
}

// The names of every file of the tree, for a README that names a unit without its folder.
void CollectFileNames(const QString& dir, QSet<QString>& names) {
  for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (fi.isFile())
      names.insert(fi.fileName());
    else if (IsTreeFolder(fi))
      CollectFileNames(fi.filePath(), names);
  }
}

bool HasSourceEnding(const QString& word) {
  static const QRegularExpression ending(QStringLiteral("\\.(cpp|h|cmake|sh|py|md|in)$"));
  const QString name = word.section(u'/', -1);
  return ending.match(name).hasMatch() || name == QLatin1String("CMakeLists.txt");
}

struct TNamedWord {
  QString Word;
  bool Heading;  // a heading's "x/" word always names a folder of the tree
};

// The words a README names: inside backticks, and the "x/" words of its headings.
QList<TNamedWord> NamedWords(const QString& text) {
  QList<TNamedWord> words;
  static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (auto it = code.globalMatch(text); it.hasNext();)
    for (const QString& w : it.next().captured(1).split(blanks, Qt::SkipEmptyParts)) words.append({w, false});
  static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
  for (const QString& line : text.split(u'\n')) {
    if (!line.startsWith(u'#')) continue;
    for (QString w : line.split(separators, Qt::SkipEmptyParts)) {
      while (w.endsWith(u':')) w.chop(1);
      if (w.endsWith(u'/') && !w.contains(u'`')) words.append({w, true});
    }
  }
  return words;
}

struct TTree {
  QString Top;
  QSet<QString> TopFolders;
  QSet<QString> FileNames;
};

// True when the word names a file or folder of the tree that is missing; false for a name
// that is there and for a word that names nothing of the tree.
bool NamesMissingFile(const TTree& tree, const QString& folder, const TNamedWord& named) {
  QString word = named.Word;
  while (!word.isEmpty() && QStringLiteral(".,;:)(\"'").contains(word.back())) word.chop(1);
  while (!word.isEmpty() && QStringLiteral("(\"'").contains(word.front())) word.remove(0, 1);
  if (word.isEmpty() || word.startsWith(u'/')) return false;
  static const QRegularExpression pattern(QStringLiteral("[*<>=$~{}\\[\\]]"));
  if (pattern.match(word).hasMatch()) return false;
  const QString here = folder.isEmpty() ? tree.Top : tree.Top + u'/' + folder;
  const QString first = word.section(u'/', 0, 0);
  const bool isPath = word.contains(u'/') &&
                      (tree.TopFolders.contains(first) || IsTreeFolder(QFileInfo(here + u'/' + first)));
  if (!named.Heading && !isPath && !HasSourceEnding(word)) return false;

  QString path = word;
  if (path.endsWith(u'/')) path.chop(1);
  const auto exists = [&](const QString& base) {
    const QString p = base + u'/' + path;
    return QFileInfo::exists(p) || QFileInfo::exists(p + QStringLiteral(".h")) ||
           QFileInfo::exists(p + QStringLiteral(".cpp"));
  };
  if (exists(here) || exists(tree.Top)) return false;
  return path.contains(u'/') || named.Heading || !tree.FileNames.contains(path);
}

TEST(ReadmeTest, EveryFolderOfTheBuildHasAReadmeInTheTable) {
  const QString top = SourceDir();
  ASSERT_FALSE(top.isEmpty()) << "VESMAR_SOURCE_DIR is not set (run the tests through ctest)";
  QSet<QString> rows;
  for (const TReadmeRow& row : ReadmeRows) {
    rows.insert(QString::fromLatin1(row.Folder));
    const QString readme = top + (row.Folder[0] ? u'/' + QString::fromLatin1(row.Folder) : QString()) +
                           QStringLiteral("/README.md");
    EXPECT_TRUE(QFileInfo::exists(readme)) << "missing: " << readme.toStdString();
  }
  for (const QString& folder : TopFolders(top)) {
    if (!QFileInfo::exists(top + u'/' + folder + QStringLiteral("/CMakeLists.txt"))) continue;
    EXPECT_TRUE(rows.contains(folder)) << folder.toStdString()
                                       << "/ joins the build but has no README row (write its README.md)";
  }
}

TEST(ReadmeTest, EachReadmeNamesOnlyFilesThatExistAndEverySubfolder) {
  const QString top = SourceDir();
  ASSERT_FALSE(top.isEmpty()) << "VESMAR_SOURCE_DIR is not set (run the tests through ctest)";
  TTree tree{top, TopFolders(top), {}};
  CollectFileNames(top, tree.FileNames);
  for (const TReadmeRow& row : ReadmeRows) {
    const QString folder = QString::fromLatin1(row.Folder);
    const QString here = folder.isEmpty() ? top : top + u'/' + folder;
    const QString text = ReadText(here + QStringLiteral("/README.md"));
    if (text.isEmpty()) continue;  // reported by the test above
    QStringList missing;
    for (const TNamedWord& word : NamedWords(text))
      if (NamesMissingFile(tree, folder, word)) missing += word.Word;
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << folder.toStdString() << "/README.md names what is not there: "
                                   << missing.join(QStringLiteral(", ")).toStdString();
    if (!row.NamesSubfolders) continue;
    QStringList unnamed;
    for (const QFileInfo& sub : QDir(here).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (QDir(sub.filePath()).entryList(QDir::Files).isEmpty()) continue;
      const QRegularExpression named(QStringLiteral("(^|[^\\w/])%1/").arg(QRegularExpression::escape(sub.fileName())));
      if (!named.match(text).hasMatch()) unnamed += sub.fileName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << folder.toStdString() << "/README.md does not say what these subfolders hold: "
                                   << unnamed.join(QStringLiteral(", ")).toStdString();
  }
}

}  // namespace
