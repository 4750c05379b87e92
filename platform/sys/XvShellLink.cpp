/*
 * Turns the shortcut's fields into launcher text and back. Saving adds two layers, quoting each
 * argument for Exec and then escaping the whole value; loading takes them off in the opposite
 * order. Both work on a copy of the file name, which the Before handler may change, and that
 * handler may also cancel the work. The After handler runs after a cancelled call too, but a
 * failure is thrown past it. Loading parses the whole file before it sets the first field, so a
 * rejected file leaves the earlier values in place.
 */
#include "platform/sys/XvShellLink.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");

// A string value of the launcher format: backslash escapes for line breaks, tabs, the
// backslash itself and a leading blank.
QString EscapeValue(const QString& v) {
  // A leading blank is written as \s because LoadFromFile trims a value before it unescapes it: "
  // a" is stored as "\sa".
  QString out;
  for (int i = 0; i < v.size(); ++i) {
    const QChar c = v[i];
    if (c == u'\\')
      out += u"\\\\";
    else if (c == u'\n')
      out += u"\\n";
    else if (c == u'\r')
      out += u"\\r";
    else if (c == u'\t')
      out += u"\\t";
    else if (c == u' ' && i == 0)
      out += u"\\s";
    else
      out += c;
  }
  return out;
}

// Works in one pass from the left, so an escaped backslash is used up before the next letter is
// looked at: \\n gives a backslash and an n, not a line break. A single backslash at the very end
// stays, and an unknown escape gives its second character.
QString UnescapeValue(const QString& v) {
  QString out;
  for (int i = 0; i < v.size(); ++i) {
    if (v[i] != u'\\' || i + 1 >= v.size()) {
      out += v[i];
      continue;
    }
    const QChar n = v[++i];
    out += n == u'n'   ? QChar(u'\n')
           : n == u'r' ? QChar(u'\r')
           : n == u't' ? QChar(u'\t')
           : n == u's' ? QChar(u' ')
                       : n;
  }
  return out;
}

// One argument of Exec: quoted when it holds a reserved character; inside quotes ", `, $
// and \ take a backslash. "%" is doubled (field codes begin with it).
QString QuoteExecArg(const QString& arg) {
  QString a = arg;
  a.replace(u'%', QStringLiteral("%%"));
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool quote = a.isEmpty();
  for (QChar c : a)
    if (reserved.contains(c)) quote = true;
  if (!quote) return a;
  QString out = QStringLiteral("\"");
  for (QChar c : a) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
    out += c;
  }
  return out + u'"';
}

// Gives false for a quote left open and for an empty program name. Quotes may begin inside an
// argument: a"b c"d is the one argument ab cd.
bool SplitExec(const QString& exec, QStringList& args) {
  args.clear();
  QString cur;
  // inArg tells an argument that is empty but quoted from the mere gap between two blanks, so ""
  // is kept and a run of blanks adds nothing.
  bool inArg = false, quoted = false;
  for (int i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == u'\\' && i + 1 < exec.size())
        cur += exec[++i];
      else if (c == u'"')
        quoted = false;
      else
        cur += c;
    } else if (c == u'"') {
      quoted = inArg = true;
    } else if (c == u' ' || c == u'\t') {
      if (inArg) args << cur;
      cur.clear();
      inArg = false;
    } else if (c == u'%' && i + 1 < exec.size()) {
      const QChar n = exec[++i];
      if (n == u'%') cur += u'%';  // other field codes are dropped
      inArg = true;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (quoted) return false;
  if (inArg) args << cur;
  return !args.isEmpty() && !args.front().isEmpty();
}

int ShowCommand(TShowState s) { return s == ssMinimized ? 6 : s == ssMaximized ? 3 : 5; }

}  // namespace

void TXvShellLink::SaveToFile(const QString& fileName) {
  QString name = fileName;
  bool continueOn = true;
  if (OnBeforeSave) OnBeforeSave(this, name, continueOn);
  if (continueOn) {
    QStringList exec{QuoteExecArg(Path)};
    // Paramater is one string, so it is split first; quoted as a whole it would reach the program
    // as a single argument. -a "b c" becomes the two arguments -a and b c.
    for (const QString& a : QProcess::splitCommand(Paramater)) exec << QuoteExecArg(a);
    QString baseName = QFileInfo(name).completeBaseName();
    if (baseName.isEmpty()) baseName = QFileInfo(Path).completeBaseName();
    // Exec passes through both layers: the argument a$b is quoted as "a\$b" and stands in the file
    // as "a\\$b".
    QStringList lines{kGroup,
                      QStringLiteral("Type=Application"),
                      QStringLiteral("Version=1.0"),
                      QStringLiteral("Name=") + EscapeValue(baseName),
                      QStringLiteral("Exec=") + EscapeValue(exec.join(u' ')),
                      QStringLiteral("Terminal=false")};
    if (!Caption.isEmpty()) lines << QStringLiteral("Comment=") + EscapeValue(Caption);
    if (!WorkDir.isEmpty()) lines << QStringLiteral("Path=") + EscapeValue(WorkDir);
    if (!IconFile.isEmpty()) lines << QStringLiteral("Icon=") + EscapeValue(IconFile);
    lines << QStringLiteral("X-Vesmar-IconIndex=") + QString::number(IconIndex)
          << QStringLiteral("X-Vesmar-ShowCommand=") + QString::number(ShowCommand(ShowState));
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing shortcut as it was.
    QSaveFile f(NormalizePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() ||
        !f.commit())
      throw EShellLinkSaveError(QStringLiteral("ショートカットの作成に失敗しました。"));
    // A launcher is started only when it may be executed.
    QFile::setPermissions(NormalizePath(name), QFile::permissions(NormalizePath(name)) |
                                                   QFileDevice::ExeOwner | QFileDevice::ExeUser);
    FileName = name;
  }
  if (OnAfterSave) OnAfterSave(this, name, continueOn);
}

void TXvShellLink::LoadFromFile(const QString& fileName) {
  QString name = fileName;
  bool continueOn = true;
  if (OnBeforeLoad) OnBeforeLoad(this, name, continueOn);
  if (continueOn) {
    QFile f(NormalizePath(name));
    if (!f.open(QIODevice::ReadOnly))
      throw EShellLinkLoadError(QStringLiteral("ショートカットの読み込みに失敗しました。"));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QHash<QString, QString> values;
    bool inGroup = false, sawGroup = false;
    for (QString line : lines) {
      line = line.trimmed();
      if (line.startsWith(u'[')) {
        inGroup = line == kGroup;
        sawGroup = sawGroup || inGroup;
        continue;
      }
      const int eq = line.indexOf(u'=');
      if (!inGroup || line.startsWith(u'#') || eq <= 0) continue;
      const QString key = line.left(eq).trimmed();
      // The first of two equal keys wins.
      if (!values.contains(key)) values.insert(key, UnescapeValue(line.mid(eq + 1).trimmed()));
    }
    if (!sawGroup || values.value(QStringLiteral("Type")) != u"Application")
      throw EShellLinkLoadError(QStringLiteral("ショートカットの読み込みに失敗しました。"));
    QStringList args;
    if (!SplitExec(values.value(QStringLiteral("Exec")), args))
      throw EShellLinkResolveError(QStringLiteral("ショートカットの解析に失敗しました。"));
    Path = args.takeFirst();
    // The arguments are joined with blanks into one string, so one that is empty or holds a blank
    // or a quote gets its quotes back.
    for (QString& a : args)
      if (a.isEmpty() || a.contains(u' ') || a.contains(u'"'))
        a = u'"' + a.replace(QStringLiteral("\""), QStringLiteral("\\\"")) + u'"';
    Paramater = args.join(u' ');
    Caption = values.value(QStringLiteral("Comment"));
    WorkDir = values.value(QStringLiteral("Path"));
    const int show = values.value(QStringLiteral("X-Vesmar-ShowCommand")).toInt();
    // A missing or unknown number becomes ssNormal.
    ShowState = show == 3 ? ssMaximized : show == 6 ? ssMinimized : ssNormal;
    IconFile = values.value(QStringLiteral("Icon"));
    IconIndex = values.value(QStringLiteral("X-Vesmar-IconIndex")).toInt();
    // The launcher has no key for this field, so a value from before the load must not survive it.
    RelativePath.clear();
    FileName = name;
  }
  if (OnAfterLoad) OnAfterLoad(this, name, continueOn);
}
