/*
 * Derives averages, elapsed time and the term start from one customer's sums, counts and dates;
 * nothing is cached, so each getter follows the current fields and, where today matters, the
 * clock.
 */
#include "core/model/ABCVisitClasses.h"

#include <cmath>

void TABCVisitParam::Clear() {
  TotalSales = Currency();
  TechSales = Currency();
  ItemSales = Currency();
  VisitCount = 0;
  IntroduceCount = 0;
  FirstVisitDate = 0;
  LastDate = 0;
  FirstDate = 0;
}

TDateTime TABCVisitParam::GetStartDate() const {
  const TDateTime start = IncMonth(Date(), -12) + 1;
  if (TermKind != 1) return start;
  int y, m, d;
  DecodeDate(start, y, m, d);
  return EncodeDate(y, 1, 1);
}

int TABCVisitParam::GetAverageVisitDays() const {
  if (VisitCount <= 1) return 0;
  // fabs makes the order of the two dates irrelevant. Three visits spread over 61 days give 61 / 2
  // = 30.5, which rounds to 30.
  const double days = static_cast<double>(Trunc(std::fabs(FirstDate - LastDate)));
  return static_cast<int>(Round(days / (VisitCount - 1)));
}

int TABCVisitParam::GetElapsedMonths() const {
  if (FirstVisitDate <= 15) return -1;
  return static_cast<int>(Trunc(std::fabs(Date() - FirstVisitDate) / 30.4375));
}

QString TABCVisitParam::GetElapsedText() const {
  // The -1 of an unset first visit also falls below 1 and shows as "-". 14 months give y 1 and a
  // rest of 2: "1年2ヶ月".
  const int m = GetElapsedMonths();
  if (m < 1) return QStringLiteral("-");
  const int y = m / 12;
  QString text;
  if (y >= 1) text = IntToStr(y) + QStringLiteral("年");
  return text + IntToStr(m - 12 * y) + QStringLiteral("ヶ月");
}

Currency TABCVisitParam::GetTechSalesPerVisit() const {
  if (VisitCount < 1) return Currency();
  return TechSales / static_cast<double>(VisitCount);
}

QString GetABCVisitTermName(int termKind) {
  switch (termKind) {
    case 0:
      return QStringLiteral("ちょうど1年前から");
    case 1:
      return QStringLiteral("昨年の1月1日から");
    default:
      return QString();
  }
}
