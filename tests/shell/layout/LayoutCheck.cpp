#include "shell/layout/LayoutCheck.h"

#include "ui/controls/ScreenArea.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/dates/XvDatePicker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>

#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>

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

QStringList TLayoutCheck::EnglishWords(const QString& text) {
  // Names of things and marks that staff read as they stand: products, protocols, file
  // kinds, units, the program's own short forms; and the letters of formats and codes.
  static const QSet<QString> names{
      QStringLiteral("VESMAR"), QStringLiteral("Vesmar"), QStringLiteral("GVX"), QStringLiteral("FTP"),
      QStringLiteral("SMTP"), QStringLiteral("POP"), QStringLiteral("POP3"), QStringLiteral("TLS"),
      QStringLiteral("SSL"), QStringLiteral("PDF"), QStringLiteral("CSV"), QStringLiteral("XML"),
      QStringLiteral("LHA"), QStringLiteral("LZH"), QStringLiteral("ID"), QStringLiteral("No"),
      QStringLiteral("NO"), QStringLiteral("OK"), QStringLiteral("TEL"), QStringLiteral("Tel"),
      QStringLiteral("FAX"), QStringLiteral("Fax"), QStringLiteral("DM"), QStringLiteral("URL"),
      QStringLiteral("IP"), QStringLiteral("PC"), QStringLiteral("ABC"), QStringLiteral("JAN"),
      QStringLiteral("BCC"), QStringLiteral("CC"), QStringLiteral("Email"), QStringLiteral("E"),
      QStringLiteral("MVP"), QStringLiteral("NO1"), QStringLiteral("COM"), QStringLiteral("USB"),
      QStringLiteral("ms"), QStringLiteral("px"), QStringLiteral("mm"), QStringLiteral("kg"),
      QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("GB"), QStringLiteral("Alt"),
      QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Enter"), QStringLiteral("Esc"),
      QStringLiteral("Tab"), QStringLiteral("Delete"), QStringLiteral("Windows"), QStringLiteral("Linux"),
      QStringLiteral("Qt"), QStringLiteral("SQLite"), QStringLiteral("INI"), QStringLiteral("ini"),
      QStringLiteral("log"), QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("pdf"),
      QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
      QStringLiteral("gif"), QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("xml"),
      QStringLiteral("lzh"), QStringLiteral("vcf"), QStringLiteral("vCard"), QStringLiteral("zip"),
      QStringLiteral("chm"), QStringLiteral("exe"), QStringLiteral("dat"), QStringLiteral("db"),
      QStringLiteral("sqlite"), QStringLiteral("www"), QStringLiteral("http"), QStringLiteral("https"),
      QStringLiteral("mailto"), QStringLiteral("example"), QStringLiteral("com"), QStringLiteral("jp"),
      QStringLiteral("co"), QStringLiteral("ne"), QStringLiteral("or"), QStringLiteral("net"),
      QStringLiteral("AM"), QStringLiteral("PM"), QStringLiteral("OFF"), QStringLiteral("ON"),
      QStringLiteral("Vesmar_J"), QStringLiteral("Vesmar_N"), QStringLiteral("NG"), QStringLiteral("Ver"),
      QStringLiteral("ml"), QStringLiteral("cm"), QStringLiteral("TikiBreeze"),
      // The settings' own words where a caption names them: the FTP mode, the label printer's
      // scale, the salary ranges' multiplier.
      QStringLiteral("Passive"), QStringLiteral("PixelsPerMM"), QStringLiteral("xN")};
  QStringList words;
  // Not inside an address, a path or a file name: those are the user's own.
  QString t = text;
  t.remove(QStringLiteral("POP Before SMTP"), Qt::CaseInsensitive);
  // The names of fonts (a design's text item names its font) and of the running program.
  static const QStringList fonts = [] {
    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return families;
  }();
  for (const QString& family : fonts)
    if (family.size() > 2 && t.contains(family)) t.remove(family);
  t.remove(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  t.remove(QRegularExpression(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+")));
  t.remove(QRegularExpression(QStringLiteral("(https?://|[A-Za-z]:\\\\|/)[^\\s「」（）()]*")));
  t.remove(QRegularExpression(QStringLiteral("\\[[A-Za-z0-9_ ]+\\]\\s*[A-Za-z0-9_]*")));  // [Section] Key of the settings
  t.remove(QRegularExpression(QStringLiteral("[A-Za-z0-9_~-]+\\.[A-Za-z0-9]{2,5}\\b")));   // a file name
  static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9_]*"));
  for (auto it = word.globalMatch(t); it.hasNext();) {
    const QString w = it.next().captured(0);
    if (w.size() < 2 || names.contains(w)) continue;
    // Format letters (yyyy, mm, dd, hh, nn) and codes of digits and capitals (A4, B5, XL).
    static const QRegularExpression format(QStringLiteral("^(y+|m+|d+|h+|n+|s+|z+|[A-Z][0-9]+|[A-Z]{1,3}[0-9]*)$"));
    if (format.match(w).hasMatch()) continue;
    words << w;
  }
  return words;
}

void TLayoutCheck::CheckEnglish(const QString& window, const QWidget* control, const QString& text) {
  const QStringList words = EnglishWords(text);
  if (words.isEmpty()) return;
  TLayoutFailure f;
  f.Window = window;
  f.Control = control ? ControlName(control) : QStringLiteral("(ウィンドウ)");
  f.Problem = QStringLiteral("英語の文字「%1」（%2）").arg(words.join(QStringLiteral("、")),
                                                          LayoutCheckPlain(text).replace(u'\n', u' ').left(60));
  const QString key = FWindowClass + u'|' + f.Control + u'|' + words.join(u',');
  if (FSeen.contains(key)) return;
  FSeen.insert(key);
  EnglishTexts << f;
}

void TLayoutCheck::CheckMessageText(const QString& window, const QString& text) {
  FWindowClass = QStringLiteral("message");
  CheckEnglish(window, nullptr, text);
}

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

namespace {

// A paint engine that keeps the texts drawn (with the clip they were drawn in), in the
// device's coordinates, and draws nothing else. A text that a later opaque fill covers (an
// owner-drawn cell painted over the grid's default text) is not seen, so it is dropped.
class TTextRecordEngine : public QPaintEngine {
 public:
  TTextRecordEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyBrush) FBrush = state.brush();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) Fill(QRectF(rects[i]));
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) Fill(rects[i]);
  }
  void drawLines(const QLine*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QTransform m = painter() ? painter()->combinedTransform() : QTransform();
    TDrawnText t;
    t.Text = item.text();
    t.Box = m.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
    if (QPainter* painter = this->painter(); painter && painter->hasClipping())
      t.Clip = m.mapRect(painter->clipBoundingRect());
    // One text of several scripts (kanji and digits) comes as one item per script, each
    // starting where the last one ended: they are one text again.
    if (!Texts.isEmpty()) {
      TDrawnText& last = Texts.last();
      if (last.Clip == t.Clip && qAbs(last.Box.bottom() - t.Box.bottom()) < 0.5 + qAbs(last.Box.height() - t.Box.height()) &&
          qAbs(t.Box.left() - last.Box.right()) < 1.0) {
        last.Text += t.Text;
        last.Box = last.Box.united(t.Box);
        return;
      }
    }
    Texts << t;
  }
  Type type() const override { return QPaintEngine::User; }
  QList<TDrawnText> Texts;

 private:
  void Fill(const QRectF& rect) {
    if (FBrush.style() != Qt::SolidPattern || FBrush.color().alpha() < 255) return;
    const QRectF r = painter() ? painter()->combinedTransform().mapRect(rect) : rect;
    // Judged on the part of the text that was shown (inside its clip): a fill of the next
    // cell over the part its own cell cut off hides nothing.
    Texts.removeIf([&r](const TDrawnText& t) {
      const QRectF shown = t.Clip.isEmpty() ? t.Box : t.Box.intersected(t.Clip);
      const QRectF covered = r.intersected(shown);
      return !shown.isEmpty() && covered.width() * covered.height() > 0.5 * shown.width() * shown.height();
    });
  }
  QBrush FBrush;
};

class TTextRecordDevice : public QPaintDevice {
 public:
  TTextRecordDevice(QSize size, const QWidget* like) : FSize(size), FDpiX(like->logicalDpiX()), FDpiY(like->logicalDpiY()) {}
  QPaintEngine* paintEngine() const override { return &Engine; }
  mutable TTextRecordEngine Engine;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return FSize.width();
      case PdmHeight:
        return FSize.height();
      case PdmWidthMM:
        return FSize.width() * 254 / (10 * FDpiX);
      case PdmHeightMM:
        return FSize.height() * 254 / (10 * FDpiY);
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return FDpiX;
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return FDpiY;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize FSize;
  int FDpiX, FDpiY;
};

}  // namespace

QList<TDrawnText> RecordDrawnTexts(QWidget* widget) {
  if (!widget || widget->width() <= 0 || widget->height() <= 0) return {};
  TTextRecordDevice device(widget->size(), widget);
  widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
  return device.Engine.Texts;
}

int DrawnTextCutLeft(const TDrawnText& t) {
  if (t.Clip.isEmpty()) return 0;
  return std::max(0, static_cast<int>(std::floor(t.Clip.left() - t.Box.left() + 0.5)));
}

int DrawnTextCutRight(const TDrawnText& t) {
  if (t.Clip.isEmpty()) return 0;
  return std::max(0, static_cast<int>(std::floor(t.Box.right() - t.Clip.right() + 0.5)));
}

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
                         qobject_cast<QTableWidget*>(w) || qobject_cast<QTreeWidget*>(w) ||
                         qobject_cast<QCalendarWidget*>(w);
    if (!control) continue;
    CheckPlacement(name, window, w);
    CheckEnglish(name, w, TextOf(w));
    CheckTextRoom(name, w);
    CheckDateTexts(name, w);
    CheckGridCells(name, w);
  }
  // The window's title, the titles of its boxes, tabs and columns.
  CheckEnglish(name, nullptr, window->windowTitle());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    if (auto* box = qobject_cast<QGroupBox*>(w)) CheckEnglish(name, box, box->title());
    if (auto* tabs = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) CheckEnglish(name, tabs, tabs->tabText(i));
    if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
      for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
          CheckEnglish(name, header, header->model()->headerData(i, header->orientation()).toString());
    if (auto* grid = qobject_cast<TStringGrid*>(w))
      for (int c = 0; c < grid->ColCount() && grid->FixedRows() > 0; ++c)
        if (grid->ColWidths(c) > 0) CheckEnglish(name, grid, grid->Cells(c, 0));
  }
  // The grids and tables as they draw their cells (owner-drawn cells included).
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    if (qobject_cast<TCustomGrid*>(w) || qobject_cast<QAbstractItemView*>(w)) CheckDrawnTexts(name, w);
    if (auto* grid = qobject_cast<TCustomGrid*>(w)) CheckLastColumn(name, grid);
    if (auto* area = qobject_cast<QScrollArea*>(w)) CheckBodyScroll(name, window, area);
    if (auto* chart = qobject_cast<QChartView*>(w)) CheckChartNumbers(name, chart);
  }
}

void TLayoutCheck::CheckBodyScroll(const QString& window, QWidget* root, QScrollArea* area) {
  // The body of a window or of a tab (ArrangeFixedForm, a dialog's body, ScrollingPage): the
  // whole of it is seen on the salon's screen, nothing waits below the fold.
  const QString n = area->objectName();
  const QWidget* body = area->widget();
  if (!body || !(n == QLatin1String("ScrollBody") || n == QLatin1String("ScrollPage") ||
                 (n.startsWith(QLatin1String("Scroll")) && n.mid(6) == body->objectName() && !body->objectName().isEmpty())))
    return;
  const int hidden = area->verticalScrollBar()->maximum();
  const int hiddenWide = area->horizontalScrollBar()->maximum();
  if (hidden <= LayoutCheckSlack && hiddenWide <= LayoutCheckSlack) return;
  // The first control below or right of the view names the fault.
  QString first;
  const QRect view(QPoint(-body->x(), -body->y()), area->viewport()->size());
  for (QWidget* w : body->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root) || LayoutCheckIsInnerPart(w)) continue;
    if (!(qobject_cast<QAbstractButton*>(w) || qobject_cast<TXvButton*>(w) || qobject_cast<QLineEdit*>(w) ||
          qobject_cast<QComboBox*>(w) || qobject_cast<TCustomGrid*>(w)))
      continue;
    const QRect r(w->mapTo(body, QPoint(0, 0)), w->size());
    if (!view.contains(r)) {
      first = ControlName(w);
      break;
    }
  }
  Fail(window, area,
       QStringLiteral("スクロールしないと見えない（中身 %1×%2、見えるのは %3×%4%5）")
           .arg(body->width()).arg(body->height()).arg(area->viewport()->width()).arg(area->viewport()->height())
           .arg(first.isEmpty() ? QString() : QStringLiteral("、") + first + QStringLiteral(" が外")));
}

void TLayoutCheck::CheckLastColumn(const QString& window, TCustomGrid* grid) {
  // The last column of a grid whose columns all but fit: shown cut at the right edge (a total
  // column losing its figures), where a little more room or a narrower column shows it whole.
  if (grid->ColCount() < 1 || grid->RowCount() < 1) return;
  int last = grid->ColCount() - 1;
  while (last >= 0 && grid->ColWidths(last) <= 0) --last;
  if (last < grid->FixedCols()) return;
  const int client = grid->viewport() ? grid->viewport()->width() : grid->width();
  int x = 0;
  for (int c = 0; c < grid->FixedCols(); ++c)
    if (grid->ColWidths(c) > 0) x += grid->ColWidths(c) + grid->GridLineWidth();
  for (int c = grid->LeftCol(); c <= last; ++c) {
    if (grid->ColWidths(c) <= 0) continue;
    const int right = x + grid->ColWidths(c);
    if (right > client + LayoutCheckSlack) {
      if (c == last && x < client)
        Fail(window, grid,
             QStringLiteral("最後の列「%1」が右端で %2 px 切れる（幅 %3、見えるのは %4）")
                 .arg(qobject_cast<TStringGrid*>(grid)
                          ? LayoutCheckPlain(static_cast<TStringGrid*>(grid)->Cells(last, 0)).replace(u'\n', u' ')
                          : QString::number(last))
                 .arg(right - client)
                 .arg(grid->ColWidths(last))
                 .arg(client - x));
      return;
    }
    x = right + grid->GridLineWidth();
  }
}

void TLayoutCheck::CheckChartNumbers(const QString& window, QChartView* view) {
  // A chart with figures shows the numbers of each value axis, on the axis's side of the
  // plot.
  QChart* chart = view->chart();
  if (!chart || chart->series().isEmpty() || view->width() < 40 || view->height() < 40) return;
  static const QRegularExpression number(QStringLiteral("^-?[0-9][0-9,.]*%?$"));
  const QList<TDrawnText> texts = RecordDrawnTexts(view->viewport());
  const QRectF plot = view->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
  for (QAbstractAxis* axis : chart->axes()) {
    auto* value = qobject_cast<QValueAxis*>(axis);
    // A category axis (a value axis by its class) shows the names of its ranges.
    if (!value || !value->isVisible() || qobject_cast<QCategoryAxis*>(axis)) continue;
    const Qt::Alignment side = value->alignment();
    int numbers = 0;
    if (value->labelsVisible())
      for (const TDrawnText& t : texts) {
        if (!number.match(t.Text.trimmed()).hasMatch()) continue;
        const QPointF c = t.Box.center();
        if ((side & Qt::AlignLeft && c.x() < plot.left()) || (side & Qt::AlignRight && c.x() > plot.right()) ||
            (side & Qt::AlignBottom && c.y() > plot.bottom()) || (side & Qt::AlignTop && c.y() < plot.top()))
          ++numbers;
      }
    if (numbers < 2)
      Fail(window, view,
           QStringLiteral("グラフの軸「%1」に数字が出ていない（数字 %2 個、高さ %3）")
               .arg(value->titleText()).arg(numbers).arg(view->height()));
  }
  // No two texts of the chart drawn over each other (numbers of two scales, two titles); a
  // text drawn twice in the same place is one on screen.
  for (int i = 0; i < texts.size(); ++i)
    for (int j = i + 1; j < texts.size(); ++j) {
      if (texts[i].Text == texts[j].Text && texts[i].Box == texts[j].Box) continue;
      const QRectF overlap = texts[i].Box.intersected(texts[j].Box);
      if (overlap.width() * overlap.height() > 0.5 * std::min(texts[i].Box.width() * texts[i].Box.height(),
                                                               texts[j].Box.width() * texts[j].Box.height())) {
        Fail(window, view,
             QStringLiteral("グラフの文字が重なっている（「%1」と「%2」）").arg(texts[i].Text.trimmed(), texts[j].Text.trimmed()));
        return;
      }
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

void TLayoutCheck::CheckDrawnTexts(const QString& window, QWidget* control) {
  auto* area = qobject_cast<QAbstractScrollArea*>(control);
  QWidget* surface = area ? area->viewport() : control;
  for (const TDrawnText& t : RecordDrawnTexts(surface)) {
    QString value = t.Text.trimmed();
    // Shortened at its end, or in its middle as the file lists shorten ("2026/1… 14:28").
    const bool elided = value.contains(QChar(0x2026));
    if (elided) value.remove(QChar(0x2026));
    if (!LayoutCheckIsValueText(value)) continue;
    // Only what lies in view: a text scrolled away, or one that only touches the view's edge
    // from outside, shows no pixel and is no cut.
    if (t.Box.right() <= 0 || t.Box.left() >= surface->width() || t.Box.bottom() <= 0 || t.Box.top() >= surface->height())
      continue;
    // A glyph's side bearing is no cut: more than two pixels is.
    constexpr int kBearing = 2;
    const int left = DrawnTextCutLeft(t), right = DrawnTextCutRight(t);
    if (elided)
      Fail(window, control, QStringLiteral("セルの数字「%1」が「…」で省略される").arg(t.Text.left(20)));
    else if (left > kBearing)
      Fail(window, control,
           QStringLiteral("セルの数字「%1」が左で %2 ピクセル切れる（%3 必要、%4）")
               .arg(t.Text.left(20)).arg(left).arg(qCeil(t.Box.width())).arg(qFloor(t.Clip.width())));
    else if (right > kBearing)
      Fail(window, control,
           QStringLiteral("セルの数字「%1」が右で %2 ピクセル切れる（%3 必要、%4）")
               .arg(t.Text.left(20)).arg(right).arg(qCeil(t.Box.width())).arg(qFloor(t.Clip.width())));
  }
}
