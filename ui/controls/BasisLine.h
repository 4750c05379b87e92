#pragma once
// The line under a grid that says what its figures count when they differ from what the same
// caption counts on another page ("クレーム来店を除く", "来店種別「ヘア」のみ"): word-wrapped, so
// no part of it is cut, and empty (hidden) when there is nothing to say.

#include <QString>

class QLabel;
class QWidget;

// A label named "LabelBasis" in the parent; the caller puts it into its layout.
QLabel* MakeBasisLine(QWidget* parent);
// The text of the line; an empty text hides it.
void SetBasisLine(QLabel* line, const QString& text);
