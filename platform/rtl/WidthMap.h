#pragma once
// Full-width and half-width forms of Japanese text, as the Japanese Windows locale maps
// them: ASCII letters, digits and signs, the blank, and katakana (voiced and semi-voiced
// kana become a base kana plus the sound mark in half width, and join again in full width).
// Hiragana and kanji have no half-width form and stay as they are. The yen sign of the
// code page (U+005C or U+00A5) maps to "￥".

#include <QString>

QString ToFullWidth(const QString& text);
QString ToHalfWidth(const QString& text);
