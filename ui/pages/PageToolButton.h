#pragma once
// A tool-bar button of a page: its object name, caption, the 75 x 65 size of the tool bars
// (or the width given) and its help context.

#include <QString>

class QWidget;
class TXvButton;

TXvButton* MakePageToolButton(QWidget* parent, const char* name, const QString& caption, int order = 0, int width = 75);
