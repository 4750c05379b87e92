#pragma once
// Short forms for literals in the sources: U("…") for Japanese text written in UTF-8,
// F("Name") for the ASCII names of tables and fields.

#include <QString>

inline QString U(const char* text) { return QString::fromUtf8(text); }
inline QString F(const char* name) { return QString::fromLatin1(name); }
