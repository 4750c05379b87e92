#pragma once
// Text alignment and the input-method modes of the program's controls, and how a mode maps
// to Qt's input-method switches on a widget.
//
// Linux input methods cannot be opened, closed or put into a given kana mode by a program;
// Qt only lets a widget refuse the input method or hint at what it wants. So:
//   imDisable      input method off for the widget (WA_InputMethodEnabled false), Latin, no
//                  prediction
//   imClose        input method allowed, Latin preferred, no prediction (the nearest "closed")
//   imSAlpha       Latin only
//   imOpen, imHira, imKata, imSKata, imAlpha, imChinese, imHanguel, imSHanguel
//                  input method allowed, no hint: the kana, full-width and Korean/Chinese
//                  modes have no equivalent and are left to the user's input method
//   imDontCare     nothing changed

#include <QWidget>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TImeMode {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel
};

inline void ApplyImeMode(QWidget* widget, TImeMode mode) {
  switch (mode) {
    case imDisable:
      widget->setAttribute(Qt::WA_InputMethodEnabled, false);
      widget->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
      break;
    case imClose:
      widget->setAttribute(Qt::WA_InputMethodEnabled, true);
      widget->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
      break;
    case imSAlpha:
      widget->setAttribute(Qt::WA_InputMethodEnabled, true);
      widget->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
      break;
    case imDontCare:
      break;
    default:
      widget->setAttribute(Qt::WA_InputMethodEnabled, true);
      widget->setInputMethodHints(Qt::ImhNone);
      break;
  }
}
