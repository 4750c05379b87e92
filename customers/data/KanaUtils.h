#pragma once
// Kana row codes: the row of the Japanese syllabary (あ か さ た な は ま や ら わ) of a
// reading's first character in the tens and the vowel position in the units (あ 1, い 2 ...
// か 11 ... ん 96). Voiced and semi-voiced kana share the code of their plain kana. Customer
// numbers can be handed out in blocks of 10,000 per row code.

#include <QString>

// The code of the reading's first character; 99 when it has no kana row (an empty text,
// katakana, small kana, the long-vowel mark, half-width characters, anything else).
int GetKanaRowCode(const QString& kana);
