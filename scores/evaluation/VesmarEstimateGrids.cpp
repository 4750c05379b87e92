#include "scores/evaluation/VesmarEstimateGrids.h"

#include "scores/evaluation/VesmarEstimations.h"
#include "ui/controls/StringGrid.h"

#include <QPainter>

void EstimatePaintCell(QPainter& canvas, QRect rect, const QString& text, TColor color, TEstimateCellAlign align,
                       bool bold, int growUp, int growLeft) {
  canvas.save();
  canvas.fillRect(rect.adjusted(-growLeft, -growUp, 0, 0), ToQColor(color));
  QFont f = canvas.font();
  f.setBold(bold);
  canvas.setFont(f);
  canvas.setPen(Qt::black);
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  switch (align) {
    case ecaLeft:
      canvas.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + shown);
      break;
    case ecaCentre:
      canvas.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignHCenter | Qt::AlignVCenter, shown);
      break;
    case ecaRight:
      canvas.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown + u' ');
      break;
    case ecaText:
      canvas.drawText(rect.adjusted(8, 4, -2, 0), Qt::AlignLeft | Qt::AlignTop, shown);
      break;
  }
  canvas.restore();
}

void EstimateFitRowHeight(TStringGrid* grid, int row, const QString& text) {
  grid->SetRowHeights(row, EstimateRowHeight(EstimateTextLines(text), grid->DefaultRowHeight()));
}
