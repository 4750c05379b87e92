#include "ui/printing/LRItems.h"

#include "platform/rtl/Formats.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

bool LRLinePen(TLRLineStyle style, double scale, bool designing, TColor color, QPen& pen) {
  if (style == lsNone) return false;
  pen = QPen(ToQColor(color));
  pen.setStyle(Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  if (designing) {
    pen.setWidth(1);
    pen.setColor(ToQColor(style == lsSingle ? clGray : style == lsHalf ? clSilver : clBlack));
    return true;
  }
  const double width = style == lsSingle ? 1.2 * scale : style == lsHalf ? scale / 2 : 2 * scale;
  pen.setWidth(static_cast<int>(std::trunc(width)));
  return true;
}

namespace {

bool IsNumberText(const QString& text) {
  for (QChar c : text)
    if (!(c.isDigit() && c.unicode() < 128) && c != u'+' && c != u'-' && c != u'.') return false;
  return true;
}

bool IsMaskPlaceholder(QChar c) {
  switch (c.unicode()) {
    case u'0': case u'9': case u'#': case u'L': case u'l': case u'A': case u'a': case u'C': case u'c':
      return true;
    default:
      return false;
  }
}

QString FormatEditMask(const QString& text, const QString& displayMask) {
  const QStringList parts = displayMask.split(u';');
  const QString mask = parts.value(0);
  const bool textHoldsLiterals = parts.size() > 1 && parts.at(1).trimmed() == QLatin1String("1");
  const QChar blank = parts.size() > 2 && !parts.at(2).isEmpty() ? parts.at(2).at(0) : QChar(u' ');
  QString out;
  int t = 0;
  for (int i = 0; i < mask.size(); ++i) {
    QChar m = mask.at(i);
    if (m == u'\\' && i + 1 < mask.size()) {
      m = mask.at(++i);
      out += m;
      if (textHoldsLiterals && t < text.size() && text.at(t) == m) ++t;
      continue;
    }
    if (m == u'>' || m == u'<' || m == u'!') continue;
    if (IsMaskPlaceholder(m)) {
      out += t < text.size() ? text.at(t++) : blank;
    } else {
      out += m;
      if (textHoldsLiterals && t < text.size() && text.at(t) == m) ++t;
    }
  }
  return out;
}

}  // namespace

QString LRDisplayText(const QString& text, const QString& displayMask) {
  if (displayMask.isEmpty() || text.isEmpty()) return text;
  if (IsNumberText(text)) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok) return FormatFloat(displayMask, value);
    return text;
  }
  return FormatEditMask(text, displayMask);
}

void TCustomLRItem::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

QRect TCustomLRItem::ScaleRect(const QRect& rect, double scale) {
  auto s = [scale](int v) { return static_cast<int>(std::trunc(v * scale)); };
  const int left = s(rect.left()), top = s(rect.top());
  const int right = s(rect.left() + rect.width()), bottom = s(rect.top() + rect.height());
  return QRect(left, top, right - left, bottom - top);
}

void TLRItem::DrawBackground(QPainter& canvas, const QRect& scaled) const {
  if (Transparent) return;
  canvas.fillRect(scaled, ToQColor(Color));
}

void TLRItem::DrawSides(QPainter& canvas, const QRect& scaled, double scale) const {
  const int l = scaled.left(), t = scaled.top();
  const int r = scaled.left() + scaled.width() - 1, b = scaled.top() + scaled.height() - 1;
  auto side = [&](TLRLineStyle style, QPoint a, QPoint z) {
    QPen pen;
    if (!LRLinePen(style, scale, Designing, LineColor, pen)) return;
    canvas.setPen(pen);
    canvas.drawLine(a, z);
  };
  canvas.save();
  side(LineTop, QPoint(l, t), QPoint(r, t));
  side(LineLeft, QPoint(l, t), QPoint(l, b));
  side(LineRight, QPoint(r, t), QPoint(r, b));
  side(LineBottom, QPoint(l, b), QPoint(r, b));
  canvas.restore();
}

QStringList LRFittedLines(const QString& text, const QFont& font, int width, int height, bool wrap) {
  const QFontMetrics fm(font);
  const int w = std::max(1, width);
  QStringList lines;
  const int most = std::max(1, height / std::max(1, fm.height()));
  bool cut = false;
  for (const QString& paragraph : text.split(u'\n')) {
    if (lines.size() >= most) {
      cut = true;
      break;
    }
    if (!wrap || paragraph.isEmpty()) {
      lines << paragraph;
      continue;
    }
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      if (lines.size() >= most) {
        cut = true;
        break;
      }
      line.setLineWidth(w);
      lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  for (QString& line : lines) {
    if (line.endsWith(u' ')) line.chop(1);  // the blank a wrapped line ends at
    line = fm.elidedText(line, Qt::ElideRight, w);
  }
  if (cut && !lines.isEmpty()) lines.last() = fm.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, w);
  return lines;
}

void TLRItem::DrawText(QPainter& canvas, const QRect& rect, double scale) const {
  const QString text = DisplayText();
  if (text.isEmpty()) return;
  const QRect inner = ScaleRect(rect.adjusted(HMargin, VMargin, -HMargin, -VMargin), scale);
  QFont font = Font;
  if (font.pixelSize() > 0 && scale != 1.0)
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
  int flags = Alignment == taCenter ? Qt::AlignHCenter : Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  flags |= Layout == tlCenter ? Qt::AlignVCenter : Layout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
  if (WordWrap) flags |= Qt::TextWordWrap;
  flags |= Qt::TextDontClip;  // a font taller than its item still prints
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  canvas.save();
  canvas.setFont(font);
  canvas.setPen(ToQColor(FontColor));
  if (ClipText) {
    // Line by line, each held to the item, placed as the layout places the whole.
    const QStringList lines = LRFittedLines(shown, font, inner.width(), inner.height(), WordWrap);
    const int lineHeight = QFontMetrics(font).height();
    const int total = lineHeight * static_cast<int>(lines.size());
    int y = Layout == tlCenter ? inner.top() + (inner.height() - total) / 2
            : Layout == tlBottom ? inner.top() + inner.height() - total
                                 : inner.top();
    const int horizontal = flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    for (const QString& line : lines) {
      canvas.drawText(QRect(inner.left(), y, inner.width(), lineHeight), horizontal | Qt::AlignTop | Qt::TextSingleLine, line);
      y += lineHeight;
    }
  } else {
    canvas.drawText(inner, flags, shown);
  }
  canvas.restore();
}

void TLRItem::Draw(QPainter& canvas, const QRect& rect, double scale, int phase) {
  if (phase != 0) return;
  const QRect scaled = ScaleRect(rect, scale);
  DrawBackground(canvas, scaled);
  DrawText(canvas, rect, scale);
  DrawSides(canvas, scaled, scale);
}

void TLRSubPanel::DrawAt(QPainter& canvas, const QPoint& origin, double scale) const {
  if (ClipToPanel) {
    canvas.save();
    // One unit more each way, so that a frame on the panel's edge is drawn whole.
    canvas.setClipRect(TCustomLRItem::ScaleRect(QRect(origin, QSize(Width + 1, Height + 1)), scale), Qt::IntersectClip);
  }
  for (const auto& item : FItems) {
    if (!item->Visible) continue;
    item->Draw(canvas, item->BoundsRect().translated(origin), scale, 0);
  }
  if (ClipToPanel) canvas.restore();
}

TLRGridPanel::TLRGridPanel() = default;

QRect TLRGridPanel::CellRect(int col, int row) const {
  const int w = ColCount > 0 ? Width / ColCount : Width;
  const int h = RowCount > 0 ? Height / RowCount : Height;
  return QRect(Left + col * w, Top + row * h, w, h);
}

void TLRGridPanel::DrawPage(QPainter& canvas, double scale) {
  if (BeforePrint) BeforePrint(*this);
  for (int row = 0; row < RowCount; ++row)
    for (int col = 0; col < ColCount; ++col) {
      if (Panel.BeforePrint) Panel.BeforePrint(Panel);
      Panel.DrawAt(canvas, CellRect(col, row).topLeft(), scale);
    }
}

void TLRLayoutPanel::DrawPage(QPainter& canvas, double scale) {
  if (BeforePrint) BeforePrint(*this);
  if (Panel.BeforePrint) Panel.BeforePrint(Panel);
  Panel.DrawAt(canvas, QPoint(Left, Top), scale);
}
