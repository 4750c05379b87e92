#pragma once
// Passwords kept in the main INI file.
//
// The slip-edit password and the mail passwords are stored through the program's reversible
// byte scrambler (ScrambleText of XvUtils) with one fixed key, marked with "@" after the
// scrambled text (the mail passwords also with "@" before it), so files written by earlier
// versions still read. The scrambler can produce bytes that an INI line cannot carry (line
// breaks, NUL and other control bytes, "=", blanks or quotes at either end, bytes that are no
// CP932 text) or that would look like the hex form; such a scrambled text is stored instead
// as "~X" followed by the scrambled bytes in hexadecimal. The reader takes the hex form only
// when its bytes could not have been stored raw, and every other value as the raw form.
//
// The access-restriction and customer-access passwords are kept as salted digests (see
// AccessPasswordDigest in DModuleSecure.h). The partner's ranking password ([GVXRanking]
// VendorPass), which the outside ranking sender sends to the partner's server, is kept in
// the user's key store (UserKeyStore.h), one value per installation (its main INI file); the
// INI file holds none. A value found in the INI file at start goes to the key store and is
// emptied there. The sender reads its settings from the INI file it is given: it is given
// an owner-only copy of the main file with the password filled in, in the user's own
// run-time folder, written anew for each start.
//
// Secrets never reach a log; a screen shows them masked unless the user asks to see them.

#include <QString>

#include <cstdint>

// The key of the scrambler for every stored password; readers and writers must agree.
constexpr uint8_t PasswordScrambleKey = 0x5A;

enum class TScrambleForm {
  Slip,  // scrambled + "@"
  Mail,  // "@" + scrambled + "@"
};

// The stored value of a password: empty for an empty password.
QString EncodeStoredPassword(const QString& password, TScrambleForm form);
// The password of a stored value. Slip form: a trailing "@" is dropped and the rest is
// unscrambled. Mail form: a trailing, then a leading "@" is dropped; a value that had a
// marker is unscrambled, one without any is taken as it stands (plainText set).
QString DecodeStoredPassword(const QString& stored, TScrambleForm form, bool* plainText = nullptr);

// True when the scrambled bytes can stand in an INI value as they are.
bool IsRawStorable(const QByteArray& scrambled);

// "********" for a non-empty secret, empty for an empty one (the length is not shown).
QString MaskSecret(const QString& secret);
// True for the keys of the main INI file that hold a password or a password digest.
bool IsSecretKey(const QString& section, const QString& key);

// The ranking password of the installation whose main INI file is iniFile, from the key
// store (empty when none is kept).
QString ReadStoredVendorPass(const QString& iniFile);
// Keeps it in the key store (an empty one removes it); false when the store cannot be written.
bool StoreVendorPass(const QString& iniFile, const QString& vendorPass);
// The settings file to hand to the ranking sender: without a password the main file itself,
// else the owner-only copy of it with the password (empty when it cannot be written).
QString RankingSenderSettingsFile(const QString& iniFile, const QString& vendorPass);
