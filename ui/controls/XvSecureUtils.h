#pragma once
// Password digests as the settings keep them: salted PBKDF2 digests (AccessPasswordDigest of
// DModuleSecure.h); the unsalted MD5 digests of older INI files, and their salted form that
// the start writes in their place, still match.

#include <QString>

// A new salted digest of the text (another salt each time).
QString HashPasswordText(const QString& text);
// True when the text is the password of the stored digest (any of its forms); an empty stored
// digest never matches.
bool IsPasswordHashMatch(const QString& text, const QString& hashed);
