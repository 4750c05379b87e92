#include "core/support/DModuleSecure.h"

#include "platform/rtl/Cp932.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int dkLen) {
  QByteArray out;
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
  for (quint32 block = 1; out.size() < dkLen; ++block) {
    QByteArray counter(4, '\0');
    counter[0] = static_cast<char>(block >> 24);
    counter[1] = static_cast<char>(block >> 16);
    counter[2] = static_cast<char>(block >> 8);
    counter[3] = static_cast<char>(block);
    mac.reset();
    mac.addData(salt);
    mac.addData(counter);
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
      mac.reset();
      mac.addData(u);
      u = mac.result();
      for (int k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    out += t;
  }
  return out.left(dkLen);
}

TDModuleSecure::TDModuleSecure()
    : TableStaff_PW(AddComponent<TTable>(QStringLiteral("TableStaff_PW"))),
      QueryStaff(AddComponent<TQuery>(QStringLiteral("QueryStaff"))) {
  TableStaff_PW.SetTableName(QStringLiteral("Staff_PW.db"));
}

TDModuleSecure* GetDModuleSecure() { return GetDataModuleInstance<TDModuleSecure>(); }

void TDModuleSecure::DefineStaffPWTable(TTable& table) {
  table.FieldDefs().Clear();
  table.FieldDefs().AddParadox(QStringLiteral("StaffID"), QStringLiteral("S"));
  table.FieldDefs().AddParadox(QStringLiteral("ShopID"), QStringLiteral("S"));
  table.FieldDefs().AddParadox(QStringLiteral("Kind"), QStringLiteral("S"));
  table.FieldDefs().AddParadox(QStringLiteral("Enabled"), QStringLiteral("L"));
  table.FieldDefs().AddParadox(QStringLiteral("PasswordType"), QStringLiteral("S"));
  table.FieldDefs().AddParadox(QStringLiteral("Password"), QStringLiteral("A200"));
  table.FieldDefs().AddParadox(QStringLiteral("Salt"), QStringLiteral("A20"));
  table.IndexDefs().Clear();
  table.IndexDefs().Add(QString(), QStringLiteral("StaffID;ShopID;Kind"), ixPrimary);
}

QString TDModuleSecure::DigestPassword(const QString& password, const QString& salt, int iterations) {
  const QByteArray dk = Pbkdf2Sha256(password.toUtf8(), salt.toUtf8(), iterations, 32);
  return QString::number(iterations) + u':' + QString::fromLatin1(dk.toHex());
}

QString TDModuleSecure::NewSalt() {
  QByteArray bytes(15, '\0');
  QRandomGenerator* rng = QRandomGenerator::system();
  for (auto& b : bytes) b = static_cast<char>(rng->bounded(256));
  return QString::fromLatin1(bytes.toBase64());
}

bool TDModuleSecure::DigestMatches(const QString& entry, const QString& salt, const QString& stored) {
  const int colon = stored.indexOf(u':');
  if (colon <= 0) return false;
  bool ok = false;
  const int iterations = stored.left(colon).toInt(&ok);
  if (!ok || iterations <= 0 || iterations > 10000000) return false;
  const QString computed = DigestPassword(entry, salt, iterations);
  // Constant-time comparison of the digests.
  if (computed.size() != stored.size()) return false;
  int diff = 0;
  for (qsizetype i = 0; i < computed.size(); ++i) diff |= computed[i].unicode() ^ stored[i].unicode();
  return diff == 0;
}

bool TDModuleSecure::FindRow(int staffID, int shopID, int kind) {
  return TableStaff_PW.FindKey({staffID, shopID, kind});
}

bool TDModuleSecure::CheckStaffPassword(int staffID, int shopID, int kind, const QString& entry,
                                        bool allowWithoutRow) {
  TableStaff_PW.Open();
  struct Closer {
    TTable& T;
    ~Closer() { T.Close(); }
  } closer{TableStaff_PW};
  if (!FindRow(staffID, shopID, kind)) return allowWithoutRow && entry.isEmpty();
  const int type = TableStaff_PW.FieldByName(QStringLiteral("PasswordType")).AsInteger();
  const QString stored = TableStaff_PW.FieldByName(QStringLiteral("Password")).AsString();
  if (type == PasswordTypePlain) {
    if (stored != entry) return false;
    // A password kept as it was typed is rewritten as a digest once it has been proved.
    try {
      const QString salt = NewSalt();
      TableStaff_PW.Edit();
      TableStaff_PW.FieldByName(QStringLiteral("PasswordType")).SetAsInteger(PasswordTypePbkdf2);
      TableStaff_PW.FieldByName(QStringLiteral("Salt")).SetAsString(salt);
      TableStaff_PW.FieldByName(QStringLiteral("Password")).SetAsString(DigestPassword(entry, salt));
      TableStaff_PW.Post();
    } catch (const Exception&) {
      TableStaff_PW.Cancel();
    }
    return true;
  }
  if (type == PasswordTypePbkdf2)
    return DigestMatches(entry, TableStaff_PW.FieldByName(QStringLiteral("Salt")).AsString(), stored);
  return false;
}

bool TDModuleSecure::SaveStaffPassword(int staffID, int shopID, int kind, const QString& password) {
  TableStaff_PW.Open();
  struct Closer {
    TTable& T;
    ~Closer() { T.Close(); }
  } closer{TableStaff_PW};
  if (FindRow(staffID, shopID, kind)) {
    TableStaff_PW.Edit();
  } else {
    TableStaff_PW.Append();
    TableStaff_PW.FieldByName(QStringLiteral("StaffID")).SetAsInteger(staffID);
    TableStaff_PW.FieldByName(QStringLiteral("ShopID")).SetAsInteger(shopID);
    TableStaff_PW.FieldByName(QStringLiteral("Kind")).SetAsInteger(kind);
  }
  try {
    const QString salt = NewSalt();
    TableStaff_PW.FieldByName(QStringLiteral("Enabled")).SetAsBoolean(true);
    TableStaff_PW.FieldByName(QStringLiteral("PasswordType")).SetAsInteger(PasswordTypePbkdf2);
    TableStaff_PW.FieldByName(QStringLiteral("Salt")).SetAsString(salt);
    TableStaff_PW.FieldByName(QStringLiteral("Password")).SetAsString(DigestPassword(password, salt));
    TableStaff_PW.Post();
    return true;
  } catch (const Exception&) {
    TableStaff_PW.Cancel();
    return false;
  }
}

namespace {

constexpr int kCampaignPasswordIterations = TDModuleSecure::Pbkdf2Iterations;

QString CampaignPasswordKey(const QString& password, const QByteArray& salt) {
  const QByteArray dk = Pbkdf2Sha256(password.toUtf8(), salt, kCampaignPasswordIterations, 16);
  return QString::fromLatin1(dk.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

bool IsCampaignPasswordDigest(const QString& stored) {
  return stored.size() == 38 && stored.startsWith(QStringLiteral("$1$")) && stored[15] == u'$';
}

QString CampaignPasswordDigest(const QString& password) {
  if (password.isEmpty() || IsCampaignPasswordDigest(password)) return password;
  QByteArray salt(9, '\0');
  QRandomGenerator* rng = QRandomGenerator::system();
  for (auto& b : salt) b = static_cast<char>(rng->bounded(256));
  const QByteArray saltText = salt.toBase64();  // 12 characters
  return QStringLiteral("$1$") + QString::fromLatin1(saltText) + u'$' + CampaignPasswordKey(password, saltText);
}

bool CampaignPasswordMatches(const QString& entry, const QString& stored) {
  if (!IsCampaignPasswordDigest(stored)) return false;
  const QString computed = CampaignPasswordKey(entry, stored.mid(3, 12).toLatin1());
  const QString key = stored.mid(16);
  if (computed.size() != key.size()) return false;
  int diff = 0;
  for (qsizetype i = 0; i < key.size(); ++i) diff |= computed[i].unicode() ^ key[i].unicode();
  return diff == 0;
}

// ---- access passwords ------------------------------------------------------------------

namespace {

const QString kAccessDigestPrefix = QStringLiteral("PBKDF2:");
const QString kAccessMd5DigestPrefix = QStringLiteral("PBKDF2-MD5:");

QString AccessPasswordSalted(const QString& prefix, const QString& text) {
  const QString salt = TDModuleSecure::NewSalt();
  return prefix + salt + u':' + TDModuleSecure::DigestPassword(text, salt);
}

// "salt:iterations:hex" after the prefix, checked against text.
bool AccessPasswordSaltedMatches(const QString& text, const QString& rest) {
  const qsizetype colon = rest.indexOf(u':');
  if (colon <= 0) return false;
  return TDModuleSecure::DigestMatches(text, rest.left(colon), rest.mid(colon + 1));
}

}  // namespace

QString AccessPasswordMd5(const QString& password) {
  return QString::fromLatin1(QCryptographicHash::hash(ToCp932(password), QCryptographicHash::Md5).toHex()).toUpper();
}

QString AccessPasswordDigest(const QString& password) { return AccessPasswordSalted(kAccessDigestPrefix, password); }

bool IsAccessPasswordMd5(const QString& stored) {
  static const QRegularExpression md5(QStringLiteral("^[0-9A-Fa-f]{32}$"));
  return md5.match(stored.trimmed()).hasMatch();
}

QString SaltedAccessPasswordMd5(const QString& stored) {
  if (!IsAccessPasswordMd5(stored)) return stored;
  return AccessPasswordSalted(kAccessMd5DigestPrefix, stored.trimmed().toUpper());
}

bool IsAccessPasswordDigest(const QString& stored) { return stored.startsWith(kAccessDigestPrefix); }

bool AccessPasswordMatches(const QString& entry, const QString& stored) {
  if (stored.isEmpty()) return false;
  if (stored.startsWith(kAccessDigestPrefix))
    return AccessPasswordSaltedMatches(entry, stored.mid(kAccessDigestPrefix.size()));
  if (stored.startsWith(kAccessMd5DigestPrefix))
    return AccessPasswordSaltedMatches(AccessPasswordMd5(entry), stored.mid(kAccessMd5DigestPrefix.size()));
  return IsAccessPasswordMd5(stored) && AccessPasswordMd5(entry).compare(stored.trimmed(), Qt::CaseInsensitive) == 0;
}
