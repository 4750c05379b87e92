/*
 * Turns raw text from the settings into something the platform can use: a serial device path, a
 * program file or an argument list. The three functions share no state. A program name passes a
 * textual containment check first, then an on-disk one that follows links.
 */
#include "core/settings/EnvironmentPaths.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

QString SerialPortDeviceName(const QString& setting) {
  const QString s = Trim(setting);
  static const QRegularExpression com(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([0-9]{1,3})$"),
                                      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = com.match(s);
  if (m.hasMatch()) {
    const int n = m.captured(1).toInt();
    // COM3 gives /dev/ttyS2; COM0 matches the pattern but fails the range test, so it is returned
    // as typed.
    if (n >= 1) return QStringLiteral("/dev/ttyS%1").arg(n - 1);
  }
  return s;
}

QString ResolveProgramInFolder(const QString& name, const QString& programDir, QString* error) {
  auto fail = [&](const QString& message) {
    if (error) *error = message;
    return QString();
  };
  const QString n = NormalizePath(Trim(name));
  if (n.isEmpty()) return fail(QStringLiteral("起動するプログラムが設定されていません。"));
  // canonicalFilePath gives an empty string for a missing folder and resolves links, so both later
  // containment checks compare against the real location.
  const QString folder = QFileInfo(NormalizePath(programDir)).canonicalFilePath();
  if (folder.isEmpty())
    return fail(QStringLiteral("プログラムフォルダ「%1」が見つかりません。").arg(programDir));
  // A Windows drive path ("C:/...") can never lie inside the program folder here.
  if (n.size() >= 2 && n[1] == u':')
    return fail(
        QStringLiteral("プログラム「%1」はプログラムフォルダの外にあるため起動できません。").arg(name));
  const QString full = QDir::isAbsolutePath(n) ? n : folder + u'/' + n;
  const QString cleaned = QDir::cleanPath(full);
  if (!IsPathInside(cleaned, folder))
    return fail(
        QStringLiteral("プログラム「%1」はプログラムフォルダの外にあるため起動できません。").arg(name));
  QStringList candidates{cleaned};
  // For "tool.exe" the exact name is tried first, then "tool".
  if (cleaned.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
    candidates << cleaned.left(cleaned.size() - 4);
  for (const QString& c : candidates) {
    const QFileInfo info(c);
    if (!info.exists() || !info.isFile()) continue;
    const QString canonical = info.canonicalFilePath();
    // cleanPath worked on text alone, so a link inside the folder could still lead out.
    if (!IsPathInside(canonical, folder))
      return fail(
          QStringLiteral("プログラム「%1」はプログラムフォルダの外にあるため起動できません。").arg(name));
    // The first existing file decides: if it is not executable, the search ends here.
    if (!info.isExecutable()) return fail(QStringLiteral("プログラム「%1」は実行できません。").arg(name));
    if (error) error->clear();
    return canonical;
  }
  return fail(QStringLiteral("プログラム「%1」がプログラムフォルダにありません。").arg(name));
}

QStringList SplitProgramArguments(const QString& parameters) { return QProcess::splitCommand(parameters); }
