#pragma once
// Password digests as the settings keep them: MD5 (RFC 1321) of the password's CP932 bytes,
// 32 upper-case hexadecimal digits. Kept for compatibility with existing INI files.

#include <QString>

QString HashPasswordText(const QString& text);
// True when the text's digest equals the stored one (letter case ignored); an empty stored
// digest never matches.
bool IsPasswordHashMatch(const QString& text, const QString& hashed);
