#include "shell/layout/LayoutCheck.h"

#include "ui/controls/ScreenArea.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/dates/XvDatePicker.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Rounding of the style and of fractional font metrics: a pixel either way is no fault.
constexpr int LayoutCheckSlack = 1;

QString LayoutCheckPlain(QString text) {
  text.remove(u'&');
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// The widest line and the line count of a text.
QSize LayoutCheckTextSize(const QFontMetrics& fm, const QString& text) {
  int width = 0;
  const QStringList lines = LayoutCheckPlain(text).split(u'\n');
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  return {width, static_cast<int>(lines.size()) * fm.height()};
}

// Parts of composite controls are checked as the control they belong to.
bool LayoutCheckIsInnerPart(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QTabBar*>(p) || qobject_cast<const QScrollBar*>(p) ||
        qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const TDateTimePicker*>(p))
      return true;
    if (p->isWindow()) break;
  }
  // The grids' in-place editors and the cell widgets of the tables move with their cells.
  if (qobject_cast<const TInplaceEdit*>(w)) return true;
  return false;
}

// The scroll area whose content widget this is, or nil.
const QAbstractScrollArea* LayoutCheckScrollOf(const QWidget* content) {
  const QWidget* viewport = content->parentWidget();
  if (!viewport) return nullptr;
  if (auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()))
    if (area->viewport() == viewport) return area;
  return nullptr;
}

}  // namespace

QString TLayoutCheck::TextOf(const QWidget* control) {
  if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
  if (auto* x = qobject_cast<const TXvButton*>(control)) return x->Caption();
  return {};
}

namespace {

// A value of a fixed form (a time, a date, an amount, a count, a telephone number, a postal
// code): cut, it shows a wrong value. Free texts (names, addresses, memos) may be longer than
// their column; the column can be widened.
bool LayoutCheckIsValueText(const QString& text) {
  static const QRegularExpression value(QStringLiteral(
      "^[\\s0-9０-９,.:：/\\-‐－()（）¥￥円%％+＋年月日時分秒曜日月火水木金土回人件点]*[0-9０-９][\\s0-9０-９,.:：/\\-‐－()（）¥￥円%％+＋年月日時分秒曜日月火水木金土回人件点]*$"));
  return value.match(text.trimmed()).hasMatch();
}

const QRegularExpression& LayoutCheckEnglishDateWords() {
  static const QRegularExpression re(QStringLiteral(
      "\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|January|February|March|April|June|July|August|"
      "September|October|November|December|Mon|Tue|Wed|Thu|Fri|Sat|Sun|Monday|Tuesday|Wednesday|Thursday|"
      "Friday|Saturday|Sunday)[a-z]*"));
  return re;
}

}  // namespace

QString TLayoutCheck::ControlName(const QWidget* control) {
  QString own = control->objectName();
  if (own.isEmpty() || own.startsWith(QLatin1String("qt_"))) {
    own = QString::fromLatin1(control->metaObject()->className());
    QString text = LayoutCheckPlain(TextOf(control)).replace(u'\n', u' ').left(24);
    if (!text.isEmpty()) own += QStringLiteral("「") + text + QStringLiteral("」");
  }
  // The named widgets it sits in, inner first, up to its window.
  QStringList path;
  for (const QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
    const QString n = p->objectName();
    if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_"))) path.prepend(n);
  }
  path << own;
  return path.join(u'/');
}

void TLayoutCheck::Fail(const QString& window, const QWidget* control, const QString& problem) {
  TLayoutFailure f;
  f.Window = window;
  f.Control = control ? ControlName(control) : QStringLiteral("(ウィンドウ)");
  f.Problem = problem;
  // A control reached on several ways (each tab, each road to the same form) is listed once.
  const QString key = FWindowClass + u'|' + f.Control + u'|' + problem.left(8);
  if (FSeen.contains(key)) return;
  FSeen.insert(key);
  Failures << f;
}

void TLayoutCheck::CheckWindow(QWidget* window, const QString& windowName) {
  const QString name = windowName.isEmpty() ? window->windowTitle() + QStringLiteral(" (") +
                                                   QString::fromLatin1(window->metaObject()->className()) +
                                                   QStringLiteral(")")
                                            : windowName;
  CheckedWindows << name;
  FWindowClass = QString::fromLatin1(window->metaObject()->className());
  // The window with its title bar and border.
  const QRect frame = WindowFrameRect(window);
  if (frame.width() > FWorkArea.width() || frame.height() > FWorkArea.height())
    Fail(name, nullptr,
         QStringLiteral("ウィンドウ %1×%2（枠込み %3×%4）が画面の作業領域 %5×%6 に収まらない")
             .arg(window->width()).arg(window->height()).arg(frame.width()).arg(frame.height())
             .arg(FWorkArea.width()).arg(FWorkArea.height()));
  else if (!FWorkArea.contains(frame))
    Fail(name, nullptr,
         QStringLiteral("ウィンドウの位置 (%1,%2)-(%3,%4) が画面の作業領域からはみ出す")
             .arg(frame.left()).arg(frame.top()).arg(frame.right()).arg(frame.bottom()));
  const QSize minimum = window->minimumSize().expandedTo(window->layout() ? window->minimumSizeHint() : QSize());
  if (minimum.width() + 2 * ScreenFrameBorder > FWorkArea.width() ||
      minimum.height() + ScreenTitleBarHeight + 2 * ScreenFrameBorder > FWorkArea.height())
    Fail(name, nullptr,
         QStringLiteral("最小サイズ %1×%2 が画面の作業領域に収まらない").arg(minimum.width()).arg(minimum.height()));

  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || LayoutCheckIsInnerPart(w)) continue;
    const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<TXvButton*>(w) ||
                         qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                         qobject_cast<QTextEdit*>(w) || qobject_cast<TDateTimePicker*>(w) ||
                         qobject_cast<TXvDatePicker*>(w) || qobject_cast<TCustomGrid*>(w) ||
                         qobject_cast<QTableWidget*>(w) || qobject_cast<QTreeWidget*>(w);
    if (!control) continue;
    CheckPlacement(name, window, w);
    CheckTextRoom(name, w);
    CheckDateTexts(name, w);
    CheckGridCells(name, w);
  }
}

void TLayoutCheck::CheckPlacement(const QString& window, QWidget* root, QWidget* control) {
  // Up the parents: inside each one, up to the content of a scroll area (which may be
  // larger than its view), then on from the scroll area itself.
  QRect r = control->rect();
  const QWidget* w = control;
  while (w != root) {
    const QWidget* parent = w->parentWidget();
    if (!parent) return;
    r.translate(w->pos());
    const QRect inside = parent->rect().adjusted(-LayoutCheckSlack, -LayoutCheckSlack, LayoutCheckSlack, LayoutCheckSlack);
    if (const QAbstractScrollArea* area = LayoutCheckScrollOf(w)) {
      // w is the content of a scroll area: nothing more to check within the view.
      r = area->rect();
      w = area;
      continue;
    }
    if (!inside.contains(r)) {
      Fail(window, control,
           QStringLiteral("ウィンドウの外にはみ出す（%1 の %2×%3 の中の (%4,%5)-(%6,%7)）")
               .arg(parent == root ? QStringLiteral("ウィンドウ") : ControlName(parent))
               .arg(parent->width()).arg(parent->height())
               .arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()));
      return;
    }
    w = parent;
  }
}

void TLayoutCheck::CheckTextRoom(const QString& window, QWidget* control) {
  QSize need;
  QString what;
  if (auto* label = qobject_cast<QLabel*>(control)) {
    if (label->text().trimmed().isEmpty() || !label->pixmap().isNull()) return;
    if (label->wordWrap()) {
      const int h = label->heightForWidth(label->width());
      if (h > label->height() + LayoutCheckSlack)
        Fail(window, control,
             QStringLiteral("文字が切れる（折り返して高さ %1 必要、%2）").arg(h).arg(label->height()));
      return;
    }
    need = label->sizeHint();
    // The label's own frame and margins are part of its hint; its text must fit inside.
    const QMargins m = label->contentsMargins();
    need = need.expandedTo(LayoutCheckTextSize(label->fontMetrics(), label->textFormat() == Qt::RichText ||
                                                                           Qt::mightBeRichText(label->text())
                                                                       ? QString()
                                                                       : label->text()) +
                           QSize(m.left() + m.right() + 2 * label->margin(), m.top() + m.bottom()));
    what = QStringLiteral("文字");
  } else if (auto* xv = qobject_cast<TXvButton*>(control)) {
    if (xv->Caption().trimmed().isEmpty()) return;
    need = xv->minimumSizeHint();
    what = QStringLiteral("ボタンの文字");
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    need = box->sizeHint();
    what = QStringLiteral("文字");
  } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
    need = radio->sizeHint();
    what = QStringLiteral("文字");
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    auto* tool = qobject_cast<QToolButton*>(control);
    if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->icon().isNull())) {
      // Its picture only (a tool button that shows no text).
      need = button->icon().isNull() ? QSize() : button->iconSize();
    } else {
      need = LayoutCheckTextSize(button->fontMetrics(), button->text()) + QSize(6, 2);
      if (!button->icon().isNull()) need.rwidth() += button->iconSize().width() + 4;
    }
    what = QStringLiteral("ボタンの文字");
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // The text it shows, with its frame and arrow.
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    const QSize text(combo->fontMetrics().horizontalAdvance(combo->currentText()), combo->fontMetrics().height());
    need = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, combo);
    need = need.expandedTo(QSize(combo->minimumSizeHint().width() > 0 && combo->currentText().isEmpty()
                                     ? std::min(combo->minimumSizeHint().width(), 40)
                                     : 0,
                                 combo->minimumSizeHint().height()));
    what = QStringLiteral("表示する文字");
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
    need = spin->minimumSizeHint();
    if (auto* dt = qobject_cast<QDateTimeEdit*>(control)) {
      const QSize text(dt->fontMetrics().horizontalAdvance(dt->text()), 0);
      need = need.expandedTo(text + QSize(24, 0));
    }
    what = QStringLiteral("値");
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    need = edit->minimumSizeHint();
    // A box that only shows a value (read-only) shows all of it.
    if (edit->isReadOnly() && !edit->text().isEmpty())
      need.setWidth(std::max(need.width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8));
    what = QStringLiteral("入力欄");
  } else if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
    need = QSize(picker->fontMetrics().horizontalAdvance(picker->Text()) + 8 + 16, picker->fontMetrics().height() + 4);
    what = QStringLiteral("日付");
  } else if (qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control) ||
             qobject_cast<TCustomGrid*>(control) || qobject_cast<QTableWidget*>(control) ||
             qobject_cast<QTreeWidget*>(control)) {
    // A memo or a grid: at least one line of its font with its frame.
    const QFontMetrics fm = control->fontMetrics();
    need = QSize(fm.averageCharWidth() * 4, fm.height() + 4);
    what = QStringLiteral("表示領域");
  } else {
    return;
  }
  if (!need.isValid()) return;
  // Width as the text or the hint needs it; height: the lines of text (a box's frame may be
  // thinner than its style would draw it; its text must not be cut).
  const int lines = static_cast<int>(LayoutCheckPlain(TextOf(control)).count(u'\n')) + 1;
  need.setHeight(std::min(need.height(), lines * control->fontMetrics().height()) - LayoutCheckSlack);
  if (control->width() + LayoutCheckSlack < need.width() || control->height() + LayoutCheckSlack < need.height())
    Fail(window, control,
         QStringLiteral("%1に %2×%3 必要、%4×%5 しかない")
             .arg(what).arg(need.width()).arg(need.height()).arg(control->width()).arg(control->height()));
}

void TLayoutCheck::CheckDateTexts(const QString& window, QWidget* control) {
  QString text;
  if (auto* dt = qobject_cast<QDateTimeEdit*>(control)) {
    text = dt->text();
    // Every date the control can show, not only today's: the names of its format.
    if (dt->displayFormat().contains(QLatin1String("ddd")) || dt->displayFormat().contains(QLatin1String("MMM")))
      for (int m = 1; m <= 12; ++m) text += u' ' + dt->locale().toString(QDate(2026, m, m), dt->displayFormat());
  } else if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
    text = picker->Text();
  } else if (auto* cal = qobject_cast<QCalendarWidget*>(control)) {
    if (cal->verticalHeaderFormat() != QCalendarWidget::NoVerticalHeader)
      Fail(window, control, QStringLiteral("カレンダーに週番号の列が出る"));
    for (int d = 1; d <= 7; ++d) text += u' ' + cal->locale().dayName(d, QLocale::ShortFormat);
    text += u' ' + cal->locale().monthName(1);
  } else {
    return;
  }
  const QRegularExpressionMatch m = LayoutCheckEnglishDateWords().match(text);
  if (m.hasMatch())
    Fail(window, control, QStringLiteral("日付に英語の月・曜日名「%1」が出る").arg(m.captured(0)));
}

void TLayoutCheck::CheckColumn(const QString& window, QWidget* control, int column, int width, const QStringList& texts,
                               int margin) {
  const QFontMetrics fm = control->fontMetrics();
  int widest = 0;
  QString widestText;
  for (const QString& text : texts) {
    const int need = LayoutCheckTextSize(fm, text).width() + margin;
    if (need > widest) widest = need, widestText = text;
  }
  if (widest > width + LayoutCheckSlack)
    Fail(window, control,
         QStringLiteral("列 %1 の文字「%2」が切れる（%3 必要、%4）").arg(column).arg(widestText.left(20)).arg(widest).arg(width));
}

void TLayoutCheck::CheckGridCells(const QString& window, QWidget* control) {
  // The titles, and the values of a fixed form, of each shown column.
  if (auto* grid = qobject_cast<TStringGrid*>(control)) {
    for (int c = 0; c < grid->ColCount(); ++c) {
      if (grid->ColWidths(c) <= 0) continue;
      QStringList texts;
      for (int r = 0; r < grid->RowCount(); ++r)
        if (r < grid->FixedRows() || LayoutCheckIsValueText(grid->Cells(c, r))) texts << grid->Cells(c, r);
      CheckColumn(window, control, c, grid->ColWidths(c), texts, 4);  // drawn 2 pixels in
    }
  } else if (auto* tree = qobject_cast<QTreeWidget*>(control); tree && !tree->isHeaderHidden()) {
    for (int c = 0; c + 1 < tree->columnCount(); ++c) {  // the last column stretches
      if (tree->isColumnHidden(c)) continue;
      QStringList texts{tree->headerItem()->text(c)};
      for (int r = 0; r < tree->topLevelItemCount(); ++r)
        if (const QString t = tree->topLevelItem(r)->text(c); LayoutCheckIsValueText(t)) texts << t;
      CheckColumn(window, control, c, tree->columnWidth(c), texts, 12);
    }
  } else if (auto* table = qobject_cast<QTableWidget*>(control)) {
    for (int c = 0; c < table->columnCount(); ++c) {
      if (table->isColumnHidden(c)) continue;
      QStringList texts;
      if (QTableWidgetItem* h = table->horizontalHeaderItem(c)) texts << h->text();
      for (int r = 0; r < table->rowCount(); ++r)
        if (QTableWidgetItem* item = table->item(r, c); item && LayoutCheckIsValueText(item->text())) texts << item->text();
      CheckColumn(window, control, c, table->columnWidth(c), texts, 8);
    }
  }
}
