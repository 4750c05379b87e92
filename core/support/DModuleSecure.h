#pragma once
// The staff passwords: one row per staff member, shop and kind in Staff_PW.db of the data
// folder. Passwords are stored as salted PBKDF2-HMAC-SHA256 digests (PasswordType 1);
// older rows holding the password itself (PasswordType 0) are still accepted, and a plain
// row that passes a check is rewritten as a digest, so no password stays readable. No
// operation gives a stored password back.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

class TDModuleSecure : public TDModuleCustom {
 public:
  static constexpr int PasswordTypePlain = 0;
  static constexpr int PasswordTypePbkdf2 = 1;
  static constexpr int Pbkdf2Iterations = 100000;

  TDModuleSecure();

  TTable& TableStaff_PW;
  TQuery& QueryStaff;  // statement set by the staff-password page

  bool CheckStaffPassword(int staffID, int shopID, int kind, const QString& entry, bool allowWithoutRow);
  bool SaveStaffPassword(int staffID, int shopID, int kind, const QString& password);

  // The field definitions and primary index of Staff_PW.db (for the table definitions).
  static void DefineStaffPWTable(TTable& table);
  // "iterations:hex digest" of the password with the salt.
  static QString DigestPassword(const QString& password, const QString& salt,
                                int iterations = Pbkdf2Iterations);
  static QString NewSalt();  // 20 characters (15 random bytes in base64)
  static bool DigestMatches(const QString& entry, const QString& salt, const QString& stored);

 private:
  bool FindRow(int staffID, int shopID, int kind);
};

TDModuleSecure* GetDModuleSecure();

// PBKDF2 with HMAC-SHA256 (RFC 8018), dkLen bytes.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int dkLen);

// A campaign's edit password is stored as a salted PBKDF2-HMAC-SHA256 digest (the KDF of the
// staff passwords) that fits the 40-character column: "$1$" + 12 characters of salt + "$" +
// the first 16 bytes of the digest (base64, no padding). An empty password stays empty; a
// held value that is a digest already is stored as it is. Older versions stored the
// password itself; the start's maintenance rewrites such values as digests.
bool IsCampaignPasswordDigest(const QString& stored);
QString CampaignPasswordDigest(const QString& password);
bool CampaignPasswordMatches(const QString& entry, const QString& stored);

// The access passwords ([AccessControl] HashedPassword, [Security] CustomerAccessPassword)
// are stored as salted PBKDF2-HMAC-SHA256 digests (the KDF of the staff passwords):
// "PBKDF2:" salt ":" iterations ":" hex digest of the password. Older files held the
// unsalted MD5 digest of the password's CP932 bytes (32 hexadecimal digits); the start
// rewrites such a value as "PBKDF2-MD5:" salt ":" iterations ":" hex digest of that MD5
// text, which checks the same password without knowing it. An empty stored value never
// matches.
QString AccessPasswordMd5(const QString& password);  // 32 upper-case hexadecimal digits
QString AccessPasswordDigest(const QString& password);
bool IsAccessPasswordMd5(const QString& stored);
// The salted form of a stored MD5 digest (the value itself when it is no MD5 digest).
QString SaltedAccessPasswordMd5(const QString& stored);
bool AccessPasswordMatches(const QString& entry, const QString& stored);
// True for the salted digest of the password itself (neither MD5 form).
bool IsAccessPasswordDigest(const QString& stored);
