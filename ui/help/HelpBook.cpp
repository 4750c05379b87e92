/*
 * Treats a help book as a directory: it reads the map from context numbers to topics, finds topic
 * files and loads pop-up texts. Open must succeed first, since TopicFile and Contains depend on
 * the root it stores. The text decoders accept both UTF-8 and CP932 files.
 */
#include "ui/help/HelpBook.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QByteArray ReadFileBytes(const QString& fileName, bool& ok) {
  QFile file(fileName);
  ok = file.open(QIODevice::ReadOnly);
  return ok ? file.readAll() : QByteArray();
}

}  // namespace

// Tries UTF-8 first because its strict byte patterns reveal a wrong guess, whereas CP932 would
// accept much UTF-8 text as garbage. A leading byte order mark is dropped.
QString DecodeHelpText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
  return FromCp932(bytes);
}

QString DecodeHelpHtml(const QByteArray& bytes) {
  static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_\\-]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  // Latin-1 maps each byte to one character, so the declaration can be found before the encoding
  // is known. Only the first 2048 bytes are searched.
  const QString head = QString::fromLatin1(bytes.left(2048));
  const QRegularExpressionMatch m = charset.match(head);
  if (m.hasMatch()) {
    const QString name = m.captured(1).toLower();
    if (name == u"shift_jis" || name == u"shift-jis" || name == u"x-sjis" || name == u"sjis" ||
        name == u"windows-31j" || name == u"cp932" || name == u"ms932")
      return FromCp932(bytes);
  }
  return DecodeHelpText(bytes);
}

bool THelpBook::Open(const QString& path, QString& error) {
  // Cleared before any check, so a failed Open leaves an empty book rather than the previous one.
  FRoot.clear();
  FDefaultTopic.clear();
  FContexts.clear();
  const QFileInfo info(path);
  if (!info.exists()) {
    error = QStringLiteral("ヘルプファイル「%1」が見つかりません。").arg(QDir::toNativeSeparators(path));
    return false;
  }
  if (!info.isDir()) {
    error = QStringLiteral("ヘルプファイル「%1」を開けません。").arg(QDir::toNativeSeparators(path));
    return false;
  }
  // Stored in canonical form because Contains compares it with canonical paths.
  FRoot = info.canonicalFilePath();
  bool ok = false;
  // A missing map is no error: the text is then empty and only the default topic search remains.
  const QString map = DecodeHelpText(ReadFileBytes(FRoot + QStringLiteral("/ContextMap.txt"), ok));
  for (QString line : map.split(u'\n')) {
    line = Trim(line);
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    const int eq = static_cast<int>(line.indexOf(u'='));
    // Skips lines without a key. "12 = intro.htm" maps context 12 to intro.htm.
    if (eq <= 0) continue;
    const QString key = Trim(line.left(eq)), value = Trim(line.mid(eq + 1));
    int context = 0;
    if (SameText(key, QStringLiteral("Default")))
      FDefaultTopic = value;
    else if (TryStrToInt(key, context))
      FContexts.insert(context, value);
  }
  if (FDefaultTopic.isEmpty())
    for (const QString& name : {QStringLiteral("index.htm"), QStringLiteral("index.html")})
      if (QFileInfo(FRoot + u'/' + name).isFile()) {
        FDefaultTopic = name;
        break;
      }
  return true;
}

bool THelpBook::Contains(const QString& absolute) const {
  if (FRoot.isEmpty()) return false;
  // Resolves symbolic links, so a link inside the book that leads outside is refused. A file that
  // does not exist gives an empty path and also fails.
  const QString canonical = QFileInfo(absolute).canonicalFilePath();
  return !canonical.isEmpty() && IsPathInside(canonical, FRoot);
}

// Turns "sub\page.htm#top" into the file sub/page.htm under the root. Absolute names, missing
// files and names that climb out with ".." give an empty string.
QString THelpBook::TopicFile(const QString& relative) const {
  if (FRoot.isEmpty() || relative.isEmpty()) return QString();
  QString name = relative;
  name.replace(u'\\', u'/');
  const int anchor = static_cast<int>(name.indexOf(u'#'));
  if (anchor >= 0) name.truncate(anchor);
  if (QDir::isAbsolutePath(name)) return QString();
  const QString file = QDir::cleanPath(FRoot + u'/' + name);
  if (!QFileInfo(file).isFile() || !Contains(file)) return QString();
  return QFileInfo(file).canonicalFilePath();
}

// Adds to texts without clearing it, and a repeated number replaces the earlier text. An
// unreadable file leaves the map unchanged.
bool THelpBook::ReadPopupTexts(const QString& file, QMap<int, QString>& texts) {
  bool ok = false;
  const QString content = DecodeHelpText(ReadFileBytes(file, ok));
  if (!ok) return false;
  bool inTopic = false;
  int id = 0;
  QStringList lines;
  auto finish = [&] {
    if (inTopic) {
      while (!lines.isEmpty() && Trim(lines.last()).isEmpty()) lines.removeLast();
      texts.insert(id, lines.join(u'\n'));
    }
    lines.clear();
  };
  for (QString line : content.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.startsWith(QStringLiteral(".topic"), Qt::CaseInsensitive)) {
      finish();
      // ".topic 12" starts text 12. If the number is not valid, the lines up to the next .topic
      // are ignored.
      inTopic = TryStrToInt(Trim(line.mid(6)), id);
      continue;
    }
    // Skips blank lines before the text begins but keeps those inside it; finish removes the
    // trailing ones.
    if (inTopic && (!lines.isEmpty() || !Trim(line).isEmpty())) lines.append(line);
  }
  // The last topic has no .topic line after it to store it.
  finish();
  return true;
}
