#include "ui/controls/XvSecureUtils.h"

#include "platform/rtl/Cp932.h"

#include <QCryptographicHash>

QString HashPasswordText(const QString& text) {
  const QByteArray digest = QCryptographicHash::hash(ToCp932(text), QCryptographicHash::Md5);
  return QString::fromLatin1(digest.toHex()).toUpper();
}

bool IsPasswordHashMatch(const QString& text, const QString& hashed) {
  if (hashed.isEmpty()) return false;
  return HashPasswordText(text).compare(hashed.trimmed(), Qt::CaseInsensitive) == 0;
}
