#include "core/settings/EnvironmentSecrets.h"

#include "core/support/XvUtils.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/UserKeyStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString HexMarker = QStringLiteral("~X");

// The scrambled bytes as they will be stored: raw when they survive an INI line, else the
// marked hex form.
QString StorableText(const QByteArray& scrambled) {
  if (IsRawStorable(scrambled)) return FromCp932(scrambled);
  return HexMarker + QString::fromLatin1(scrambled.toHex().toUpper());
}

// The scrambled bytes of a stored body (markers already removed).
QByteArray ScrambledBytes(const QString& body) {
  if (body.startsWith(HexMarker)) {
    const QString hex = body.mid(HexMarker.size());
    bool allHex = !hex.isEmpty() && hex.size() % 2 == 0;
    for (QChar c : hex)
      if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) allHex = false;
    if (allHex) {
      const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
      // The writer uses the hex form only for bytes that cannot stand raw; anything else
      // is an older raw value that happens to look like it.
      if (!IsRawStorable(bytes)) return bytes;
    }
  }
  return ToCp932(body);
}

const QString VendorPassKey = QStringLiteral("Software\\RiZavore\\Vesmar_J\\GVXRanking");

// One value per installation, named after its main INI file.
QString VendorPassName(const QString& iniFile) {
  const QByteArray path = QFileInfo(iniFile).absoluteFilePath().toUtf8();
  return QStringLiteral("VendorPass_") +
         QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

}  // namespace

QString ReadStoredVendorPass(const QString& iniFile) {
  return ReadUserKeyStrings(VendorPassKey, VendorPassName(iniFile)).value(0);
}

bool StoreVendorPass(const QString& iniFile, const QString& vendorPass) {
  return WriteUserKeyStrings(VendorPassKey, VendorPassName(iniFile),
                             vendorPass.isEmpty() ? QStringList() : QStringList{vendorPass});
}

QString RankingSenderSettingsFile(const QString& iniFile, const QString& vendorPass) {
  if (vendorPass.isEmpty()) return iniFile;
  // The user's run-time folder is the user's alone (and emptied at logout).
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QFileInfo(UserKeyStoreFile()).absolutePath();
  if (!CreateSharedFolders(folder)) return QString();
  const QString copy = QDir(folder).filePath(QStringLiteral("Vesmar_J-ranking-%1.ini").arg(VendorPassName(iniFile).mid(11)));
  QFile::remove(copy);
  QFile source(iniFile);
  if (!source.open(QIODevice::ReadOnly)) return QString();
  QFile out(copy);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || out.write(source.readAll()) < 0) {
    out.remove();
    return QString();
  }
  out.close();
  try {
    TIniFile(copy).WriteString(QStringLiteral("GVXRanking"), QStringLiteral("VendorPass"), vendorPass);
  } catch (const Exception&) {
    QFile::remove(copy);
    return QString();
  }
  QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return copy;
}

bool IsRawStorable(const QByteArray& scrambled) {
  if (scrambled.isEmpty()) return true;
  for (char ch : scrambled) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F || b == '=') return false;
  }
  const auto first = static_cast<unsigned char>(scrambled.front());
  const auto last = static_cast<unsigned char>(scrambled.back());
  for (unsigned char edge : {first, last})
    if (edge == ' ' || edge == '"' || edge == '\'') return false;
  if (scrambled.startsWith(HexMarker.toLatin1())) return false;
  // The INI file is CP932 text: the bytes must read back as themselves.
  return ToCp932(FromCp932(scrambled)) == scrambled;
}

QString EncodeStoredPassword(const QString& password, TScrambleForm form) {
  if (password.isEmpty()) return QString();
  const QString body = StorableText(ScrambleString(password, PasswordScrambleKey));
  return form == TScrambleForm::Mail ? u'@' + body + u'@' : body + u'@';
}

QString DecodeStoredPassword(const QString& stored, TScrambleForm form, bool* plainText) {
  QString body = stored;
  bool marked = false;
  if (body.endsWith(u'@')) {
    body.chop(1);
    marked = true;
  }
  if (form == TScrambleForm::Mail && body.startsWith(u'@')) {
    body.remove(0, 1);
    marked = true;
  }
  if (plainText) *plainText = false;
  if (form == TScrambleForm::Mail && !marked) {
    if (plainText) *plainText = !body.isEmpty();
    return body;
  }
  if (body.isEmpty()) return QString();
  return UnscrambleString(ScrambledBytes(body), PasswordScrambleKey);
}

QString MaskSecret(const QString& secret) {
  return secret.isEmpty() ? QString() : QStringLiteral("********");
}

bool IsSecretKey(const QString& section, const QString& key) {
  static const char16_t* const secrets[][2] = {
      {u"Slip", u"EditPassword"},
      {u"Slip", u"FallbackEditPassword"},
      {u"SendMail", u"SMTPPassword"},
      {u"SendMail", u"PopPassword"},
      {u"AccessControl", u"Password"},
      {u"AccessControl", u"HashedPassword"},
      {u"Security", u"CustomerAccessPassword"},
      {u"FTP", u"Password"},
      {u"SupportMail", u"SMTPPassword"},
      {u"GVXRanking", u"VendorPass"},
      {u"GVXRanking", u"LoginPass"},
      {u"Marzel", u"Password"},
      {u"Skylo", u"Password"},
  };
  for (const auto& s : secrets)
    if (SameText(section, QString::fromUtf16(s[0])) && SameText(Trim(key), QString::fromUtf16(s[1])))
      return true;
  return false;
}
