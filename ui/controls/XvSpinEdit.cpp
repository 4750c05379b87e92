/*
 * Screens typed characters for an integer spin box and lays out radio buttons whose key events are
 * also reported to callbacks. The spin box checks a character and asks OnKeyPress before QSpinBox
 * sees the key, so a refused one never reaches the text. The radio group rebuilds its buttons in
 * SetItems, and an item's position in the list is its button id.
 */
#include "ui/controls/XvSpinEdit.h"

#include "ui/controls/VesmarDialogs.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QGridLayout>

#include <algorithm>

TXvSpinEdit::TXvSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setRange(0, 100);
}

void TXvSpinEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Arrow and paging keys carry no text, so they go straight to QSpinBox.
  if (text.size() == 1 && !enter) {
    QChar c = text.at(0);
    const bool accepted =
        c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c.category() == QChar::Other_Control;
    if (!accepted) {
      Dialogs().Beep();
      QChar dropped(u'\0');
      if (OnKeyPress) OnKeyPress(this, dropped);
      event->accept();
      return;
    }
    if (OnKeyPress) {
      OnKeyPress(this, c);
      // A handler swallows the key by setting c to null; another replacement character has no
      // effect, as the original event is passed on.
      if (c.isNull()) return;
    }
  } else if (enter) {
    QChar c(u'\r');
    if (OnKeyPress) OnKeyPress(this, c);
  }
  QSpinBox::keyPressEvent(event);
}

TXvRadioGroup::TXvRadioGroup(QWidget* parent) : QGroupBox(parent), FGroup(new QButtonGroup(this)) {
  // Close to the edges, as a radio group is drawn: a box two lines high holds a row of items.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 0, 6, 0);
  grid->setVerticalSpacing(0);
}

void TXvRadioGroup::SetItems(const QStringList& items) {
  for (QAbstractButton* b : FGroup->buttons()) {
    FGroup->removeButton(b);
    delete b;
  }
  int id = 0;
  for (const QString& item : items) {
    auto* radio = new QRadioButton(item, this);
    radio->installEventFilter(this);
    FGroup->addButton(radio, id++);
  }
  ArrangeItems();
}

void TXvRadioGroup::SetColumns(int columns) {
  // At least 1, because ArrangeItems divides by it.
  FColumns = std::max(1, columns);
  ArrangeItems();
}

void TXvRadioGroup::ArrangeItems() {
  auto* grid = static_cast<QGridLayout*>(layout());
  const QList<QAbstractButton*> buttons = FGroup->buttons();
  // Rounds up: 5 items in 2 columns give 3 rows, so item 3 starts the second column.
  const int rows = std::max<int>(1, (int(buttons.size()) + FColumns - 1) / FColumns);
  for (QAbstractButton* b : buttons) grid->removeWidget(b);
  for (int i = 0; i < buttons.size(); ++i) grid->addWidget(buttons[i], i % rows, i / rows);
}

int TXvRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TXvRadioGroup::SetItemIndex(int index) {
  // An index without a button leaves the selection as it was.
  if (QAbstractButton* b = FGroup->button(index)) b->setChecked(true);
}

bool TXvRadioGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    int code = key->key();
    if (event->type() == QEvent::KeyPress) {
      if (OnKeyDown) OnKeyDown(this, code, key->modifiers());
      if (OnKeyPress && key->text().size() == 1) {
        QChar c = key->text().at(0);
        OnKeyPress(this, c);
      }
    } else if (OnKeyUp) {
      OnKeyUp(this, code, key->modifiers());
    }
  }
  // The callbacks only observe: the radio button still gets its key, whatever they did to their
  // copies.
  return QGroupBox::eventFilter(watched, event);
}
