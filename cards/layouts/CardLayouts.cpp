/*
 * Lays out the printed card text for the different card types and, for some of them, changes how
 * the points are worked out. The base SetSlip fetches the amount and calls CalcAddPoint through
 * virtual methods, so a layout that overrides only these still gets its own points. Each
 * BuildPrintLines refills PrintLines from the stored numbers, so CalcTotalPoint has to run before
 * it. The helpers in the unnamed namespace read the line width and the print switches at the time
 * of printing. The Carnow stamps at the end are separate records with their own sums and a list
 * sorted by date.
 */
#include "cards/layouts/CardLayouts.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <algorithm>
#include <cmath>

namespace {

const TCardSystemEnv& CardLayoutEnv() {
  static const TCardSystemEnv defaults = [] {
    TCardSystemEnv env;
    env.PrintShopID = true;
    env.StaffCaption = QStringLiteral("担当者");
    return env;
  }();
  return Environment ? Environment->CardSystem : defaults;
}

int CardLayoutWidth() { return CardDataSettings().PrintWidth; }

QString CardLayoutRule() { return TCardData::MakePrintRule(QStringLiteral("-")); }

// The digits are a minimum: 45 in 6 digits gives 000045, and a longer number is printed whole.
QString CardLayoutZeros(int value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

// The first characters of the text, counted as double-byte characters.
QString CardLayoutCutChars(const QString& text, int chars) { return text.left(std::max(chars, 0)); }

// With both switches on, company 1, shop 12 and customer 345 give ID:001-012-000345; a number that
// is switched off is left out together with its dash.
QString CardLayoutIDLine(const TCardData& card) {
  const TCardSystemEnv& env = CardLayoutEnv();
  QString line = QStringLiteral("ID:");
  if (env.PrintCompanyID) line += CardLayoutZeros(card.CompanyID, 3) + u'-';
  if (env.PrintShopID) line += CardLayoutZeros(card.ShopID, 3) + u'-';
  return line + CardLayoutZeros(card.CustomerID, 6);
}

QString CardLayoutCentredName(const TCardData& card) {
  return TCardData::CenterPrintText(card.CustomerName + QStringLiteral(" 様"));
}

QString CardLayoutVisitLine(const TCardData& card) {
  return QStringLiteral("来店日:") + FormatDateTime(QStringLiteral("yyyy/m/d"), card.VisitDate);
}

// Gives the type in the first place whether it is enabled or not, so callers must still test
// GetEnabled and Staff.
TVesmarSlipVisitType* CardLayoutFirstVisitType(TVesmarSlip* slip) {
  if (!slip || slip->VisitTypes()->Count() == 0) return nullptr;
  return slip->VisitTypes()->GetItem(0);
}

TVesmarSlipVisitType* CardLayoutFirstEnabled(TVesmarSlip* slip) {
  if (!slip) return nullptr;
  for (int i = 0; i < slip->VisitTypes()->Count(); ++i)
    if (slip->VisitTypes()->GetItem(i)->GetEnabled()) return slip->VisitTypes()->GetItem(i);
  return nullptr;
}

// Caption ":" family name, the name cut to (PrintWidth - 7) div 2 characters when longer
// than PrintWidth - 7 bytes; a blank for no staff.
QString CardLayoutStaffLineOf(const TVesmarSlipVisitType* vt, const QString& caption) {
  QString name = QStringLiteral(" ");
  if (vt && vt->GetEnabled() && vt->Staff) name = vt->Staff->FamilyName;
  const int room = CardLayoutWidth() - 7;
  if (Cp932Length(name) > room) name = CardLayoutCutChars(name, room / 2);
  return caption + u':' + name;
}

// The width is a minimum: 120 in width 4 gets one blank in front, while 12345 pushes the suffix
// one place to the right.
QString CardLayoutPointLine(const QString& label, int width, int value, const QString& suffix) {
  return label + QString::number(value).rightJustified(width, u' ') + suffix;
}

// The previous, used and added points, right-justified in `width` digits.
void CardLayoutAddPointLines(TStringList& lines, int width, int previous, int used, int added) {
  lines.Add(CardLayoutPointLine(QStringLiteral("前回ポイント:"), width, previous, QStringLiteral("P")));
  lines.Add(CardLayoutPointLine(QStringLiteral("使用ポイント:"), width, used, QStringLiteral("P")));
  lines.Add(CardLayoutPointLine(QStringLiteral("追加ポイント:"), width, added, QStringLiteral("P")));
}

TCardNextReservation& CardNextReservation() {
  static TCardNextReservation reader;
  return reader;
}

// The next reservation's day and time, or the first visit type's next-visit date.
void CardLayoutAddNextVisit(TStringList& lines, TVesmarSlip* slip, bool onlyAfterSlipDate) {
  if (!slip || !CardLayoutEnv().PrintNextDate) return;
  TDateTime day = 0, time = 0;
  // A reservation from the reader wins and ends the method, so onlyAfterSlipDate does not apply to
  // it. Without a reader, or when it returns false, the date of the first visit type is used.
  if (CardNextReservation() && CardNextReservation()(slip, day, time)) {
    lines.Add(QStringLiteral("次回: ") + FormatDateTime(QStringLiteral("m/d"), day) +
              FormatDateTime(QStringLiteral(" hh:nn"), time));
    return;
  }
  const TVesmarSlipVisitType* vt = CardLayoutFirstVisitType(slip);
  if (!vt || vt->NextDate <= 20.0) return;
  // Whole days are compared, so a next visit later on the day of the slip is not printed.
  if (onlyAfterSlipDate && DateOf(vt->NextDate) <= DateOf(slip->Date)) return;
  lines.Add(QStringLiteral("次回: ") + FormatDateTime(QStringLiteral("yyyy/m/d"), vt->NextDate));
}

void CardLayoutAddCutMessages(TStringList& lines, const TCardData& card) {
  for (int i = 0; i < card.Messages()->Count(); ++i)
    lines.Add(Cp932LeftBytes(card.Messages()->Strings(i), CardLayoutWidth()));
}

void CardLayoutAddUncut(TStringList& lines, const TStringList* source, const QString& prefix = {}) {
  for (int i = 0; i < source->Count(); ++i) lines.Add(prefix + source->Strings(i));
}

// The raw value is the amount times 10000, hence the division. Unlike in the base class nothing is
// added before the rounding, so an exact half stays a half.
long double CardLayoutProduct(const Currency& sales, float rate) {
  return static_cast<long double>(sales.Raw()) * static_cast<long double>(rate) / 10000.0L;
}

}  // namespace

void SetCardNextReservation(TCardNextReservation reader) { CardNextReservation() = std::move(reader); }
bool HasCardNextReservation() { return static_cast<bool>(CardNextReservation()); }

// ---- Fenwin ----------------------------------------------------------------------------------

void TCardDataForFenwin::SetSlip(TVesmarSlip* slip) {
  TVesmarCardData::SetSlip(slip);
  if (!slip) return;
  Sales = slip->GetSales(1);
  SlipID = slip->ID();
  VisitDate = slip->Date;
}

// The first visit type is printed with its caption and staff, the others only as a marked or empty
// box further down. Messages go out uncut, so a long one exceeds the line width.
QString TCardDataForFenwin::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(QStringLiteral("ID:") + Format(QStringLiteral("%6d"), {CustomerID}) + u' ' + CustomerName +
            QStringLiteral(" 様"));
  if (Slip) {
    const TVesmarSlipVisitType* vt = CardLayoutFirstVisitType(Slip);
    if (vt) {
      lines.Add(vt->GetCaption() + QStringLiteral("担当者"));
      if (vt->GetEnabled() && vt->Staff)
        lines.Add(QStringLiteral("  ") + vt->Staff->GetFullName() + QStringLiteral("（") +
                  FormatDateTime(QStringLiteral("yy/mm/dd"), Slip->Date) + QStringLiteral("）"));
      else
        lines.Add(QString());
    }
  }
  lines.Add(CardLayoutRule());
  if (Slip) {
    for (int i = 1; i < Slip->VisitTypes()->Count(); ++i) {
      const TVesmarSlipVisitType* vt = Slip->VisitTypes()->GetItem(i);
      lines.Add((vt->GetEnabled() ? QStringLiteral("[○]") : QStringLiteral("[　]")) + vt->GetCaption());
    }
  }
  lines.Add(QStringLiteral(" "));
  lines.Add(QStringLiteral("現在ﾎﾟｲﾝﾄ:") + QString::number(TotalPoint).rightJustified(6, u' ') +
            CardDataSettings().PointUnitName);
  lines.Add(CardLayoutRule());
  CardLayoutAddUncut(lines, Messages());
  return lines.Text();
}

// ---- Lisbane ---------------------------------------------------------------------------------

QString TCardDataForLisbane::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(CardLayoutIDLine(*this));
  lines.Add(CardLayoutCentredName(*this));
  lines.Add(CardLayoutVisitLine(*this));
  if (Slip) lines.Add(CardLayoutStaffLineOf(CardLayoutFirstVisitType(Slip), CardLayoutEnv().StaffCaption));
  lines.Add(CardLayoutRule());
  CardLayoutAddPointLines(lines, 4, CurrentPoint, UsePoint, AddPoint);
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("現在ポイント:"), 4, TotalPoint, QStringLiteral("P")));
  lines.Add(CardLayoutRule());
  CardLayoutAddNextVisit(lines, Slip, false);
  CardLayoutAddCutMessages(lines, *this);
  return lines.Text();
}

// ---- Vandry ----------------------------------------------------------------------------------

TCardDataForVandry::TCardDataForVandry() : FHistoryLines(std::make_unique<TStringList>()) {}

// This amount reaches Sales through the base SetSlip; PointTaxType and SalesForPointType are not
// looked at.
Currency TCardDataForVandry::GetSalesAmount() { return Slip ? Slip->GetSales(1) : Currency(0); }

// Points are the PerSales steps in Sales, the fraction rounded by PointRoundType; Rate,
// PerSalesMode and PerSalesPoint play no part. 5000 yen at 2000 per step is 2.5: type 0 gives 2,
// type 1 gives 3, the others 2 because halves go to even. A PerSales of zero or less gives 0 and
// avoids the division.
void TCardDataForVandry::CalcAddPoint() {
  if (!(PerSales > Currency(0))) {
    AddPoint = 0;
    return;
  }
  const long double x = static_cast<long double>(Sales.Raw()) / static_cast<long double>(PerSales.Raw());
  switch (CardDataSettings().PointRoundType) {
    case 0: AddPoint = static_cast<int>(std::trunc(x)); break;
    case 1: AddPoint = static_cast<int>(std::ceil(x)); break;
    default: AddPoint = static_cast<int>(std::nearbyint(x)); break;
  }
}

QString TCardDataForVandry::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(QStringLiteral("ID:") + CardLayoutZeros(ShopID, 3) + u'-' + CardLayoutZeros(CustomerID, 6));
  lines.Add(CardLayoutCentredName(*this));
  lines.Add(CardLayoutVisitLine(*this));
  if (Slip) lines.Add(CardLayoutStaffLineOf(CardLayoutFirstVisitType(Slip), QStringLiteral("今回担当")));
  lines.Add(CardLayoutRule());
  // The history lines must be filled before this call; with none, the two rules follow each other.
  CardLayoutAddUncut(lines, FHistoryLines.get());
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("現在ポイント:"), 4, TotalPoint, QStringLiteral("P")));
  lines.Add(CardLayoutRule());
  CardLayoutAddCutMessages(lines, *this);
  return lines.Text();
}

// ---- Morvent ---------------------------------------------------------------------------------

TCardDataForMorvent::TCardDataForMorvent() : FBenefitLines(std::make_unique<TStringList>()) {}

// This card prints dated benefits instead of counting points. The base SetSlip calls this method
// last, which builds the lines for the slip's date; AddPoint is not touched and stays 0 after
// Clear.
void TCardDataForMorvent::CalcAddPoint() {
  if (Slip) BuildBenefitLines(FBenefitLines.get(), Slip->Date);
}

// Each settings entry has the form days=text and gives one line with the last day of the benefit:
// for a visit on 1 May, 30=X gives 5月31日までX. The list is emptied before the checks, so an early
// date or missing settings leave it empty.
void TCardDataForMorvent::BuildBenefitLines(TStringList* lines, TDateTime date) {
  lines->Clear();
  if (!(date > EncodeDate(1900, 1, 15))) return;
  if (!Environment || !Environment->CardForMorvent) return;
  const TStringList& entries = Environment->CardForMorvent->Lines;
  const TDateTime end = EncodeDate(2100, 1, 1);
  for (int i = 0; i < entries.Count(); ++i) {
    // A name that is not a number becomes 0 and is dropped by the test for days >= 1.
    const int days = StrToIntDef(entries.Names(i).trimmed(), 0);
    const QString text = entries.ValueFromIndex(i).trimmed();
    const TDateTime d = date + days;
    if (days >= 1 && !text.isEmpty() && d > date && d < end)
      lines->Add(FormatDateTime(QStringLiteral("m\"月\"d\"日\""), d) + QStringLiteral("まで") + text);
  }
}

QString TCardDataForMorvent::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(CardLayoutIDLine(*this));
  lines.Add(CardLayoutCentredName(*this));
  lines.Add(CardLayoutVisitLine(*this));
  if (Slip) lines.Add(CardLayoutStaffLineOf(CardLayoutFirstVisitType(Slip), CardLayoutEnv().StaffCaption));
  lines.Add(CardLayoutRule());
  CardLayoutAddUncut(lines, FBenefitLines.get());
  lines.Add(CardLayoutRule());
  CardLayoutAddCutMessages(lines, *this);
  return lines.Text();
}

// ---- Talqo -----------------------------------------------------------------------------------

QString TCardDataForTalqo::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  QString id = QStringLiteral("ID:");
  if (CardLayoutEnv().PrintShopID) id += CardLayoutZeros(ShopID, 3) + u'-';
  lines.Add(id + CardLayoutZeros(CustomerID, 6));
  lines.Add(CustomerName + QStringLiteral(" 様"));
  lines.Add(CardLayoutRule());
  lines.Add(QStringLiteral("来店日:") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), VisitDate));
  if (Slip) {
    const QString caption = CardLayoutEnv().StaffCaption + u':';
    const TVesmarSlipVisitType* vt = CardLayoutFirstVisitType(Slip);
    QString name = vt && vt->GetEnabled() && vt->Staff ? vt->Staff->GetFullName() : QString();
    // The room depends on the caption from the settings. A caption wider than the line makes it
    // negative, which CardLayoutCutChars turns into an empty name.
    const int room = CardLayoutWidth() - Cp932Length(caption);
    if (Cp932Length(name) > room) name = CardLayoutCutChars(name, room / 2);
    lines.Add(caption + name);
  }
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("追加ポイント:"), 4, AddPoint, QStringLiteral("P")));
  lines.Add(CardLayoutPointLine(QStringLiteral("現在ポイント:"), 4, TotalPoint, QStringLiteral("P")));
  lines.Add(CardLayoutRule());
  CardLayoutAddCutMessages(lines, *this);
  return lines.Text();
}

// ---- Dunio -----------------------------------------------------------------------------------

QString TCardDataForDunio::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(CardLayoutIDLine(*this));
  lines.Add(CardLayoutCentredName(*this));
  lines.Add(CardLayoutVisitLine(*this));
  if (Slip) lines.Add(CardLayoutStaffLineOf(CardLayoutFirstVisitType(Slip), CardLayoutEnv().StaffCaption));
  // Only these three lines depend on the switch; the total is printed in any case.
  if (CardLayoutEnv().PrintPointDetail) {
    CardLayoutAddPointLines(lines, 3, CurrentPoint, UsePoint, AddPoint);
  }
  lines.Add(CardLayoutPointLine(QStringLiteral("合計ポイント:"), 3, TotalPoint, QStringLiteral("P")));
  CardLayoutAddNextVisit(lines, Slip, false);
  CardLayoutAddCutMessages(lines, *this);
  return lines.Text();
}

// ---- Ulmo ------------------------------------------------------------------------------------

QString TCardDataForUlmo::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(CardLayoutIDLine(*this));
  lines.Add(CardLayoutCentredName(*this));
  lines.Add(CardLayoutVisitLine(*this));
  if (Slip) {
    // The number of enabled types, not of all types on the slip, chooses between the common staff
    // line and one line for each enabled type with staff.
    int enabled = 0;
    for (int i = 0; i < Slip->VisitTypes()->Count(); ++i)
      if (Slip->VisitTypes()->GetItem(i)->GetEnabled()) ++enabled;
    if (enabled < 2) {
      lines.Add(CardLayoutStaffLineOf(CardLayoutFirstEnabled(Slip), CardLayoutEnv().StaffCaption));
      lines.Add(CardLayoutRule());
    } else {
      for (int i = 0; i < Slip->VisitTypes()->Count(); ++i) {
        const TVesmarSlipVisitType* vt = Slip->VisitTypes()->GetItem(i);
        if (!vt->GetEnabled() || !vt->Staff) continue;
        QString line = vt->Staff->FamilyName + u'(' + vt->GetCaption() + u')';
        // The whole line is cut, not the name alone: at 26 bytes it keeps 13 characters, so a long
        // name can cost the caption its end.
        if (Cp932Length(line) > CardLayoutWidth()) line = CardLayoutCutChars(line, CardLayoutWidth() / 2);
        lines.Add(line);
      }
    }
  }
  CardLayoutAddPointLines(lines, 4, CurrentPoint, UsePoint, AddPoint);
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("現在ポイント:"), 4, TotalPoint, QStringLiteral("P")));
  lines.Add(CardLayoutRule());
  // With true, a next-visit date taken from the slip is printed only when it falls on a later day
  // than the slip.
  CardLayoutAddNextVisit(lines, Slip, true);
  CardLayoutAddCutMessages(lines, *this);
  return lines.Text();
}

// ---- Tulu ------------------------------------------------------------------------------------

Currency TCardDataForTulu::GetSalesAmount() {
  if (!Slip) return 0;
  // An empty setting means that the whole slip counts, otherwise only the visit types whose IDs it
  // lists. With 1,3 and sales of 4000, 3000 and 2000 for types 1, 2 and 3 the amount is 6000.
  const QString list = CardLayoutEnv().VisitTypeForPoint.trimmed();
  if (list.isEmpty()) return Slip->GetSales(4);
  TStringList ids;
  ids.SetCommaText(list);
  Currency sum = 0;
  for (int i = 0; i < Slip->VisitTypes()->Count(); ++i) {
    const TVesmarSlipVisitType* vt = Slip->VisitTypes()->GetItem(i);
    for (int k = 0; k < ids.Count(); ++k)
      if (StrToIntDef(ids.Strings(k).trimmed(), -1) == vt->ID()) {
        sum = sum + vt->GetSales(1);
        // Keeps an ID that is listed twice from adding the sales of its type twice.
        break;
      }
  }
  return sum;
}

// Rounds to the nearest point with halves to even, whatever PointRoundType and PerSalesMode say:
// 10 yen at a rate of 0.25 is 2.5 and gives 2, 14 yen is 3.5 and gives 4.
void TCardDataForTulu::CalcAddPoint() {
  AddPoint = static_cast<int>(std::nearbyint(CardLayoutProduct(Sales, Rate)));
}

void TCardDataForTulu::SetSlip(TVesmarSlip* slip) {
  TVesmarCardData::SetSlip(slip);
  if (!slip) return;
  SlipID = slip->ID();
  VisitDate = slip->Date;
}

// The staff lines come from ExtraLines, which the base SetSlip fills. The card's messages are not
// printed in this layout.
QString TCardDataForTulu::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(QStringLiteral("ID:") + Format(QStringLiteral("%6d"), {CustomerID}) + u' ' + CustomerName +
            QStringLiteral(" 様"));
  if (CardLayoutEnv().PrintDate) lines.Add(CardLayoutVisitLine(*this));
  CardLayoutAddUncut(lines, ExtraLines(), QStringLiteral(" "));
  lines.Add(CardLayoutRule());
  lines.Add(QStringLiteral("現在ﾎﾟｲﾝﾄ:") + QString::number(TotalPoint).rightJustified(6, u' ') +
            CardDataSettings().PointUnitName);
  lines.Add(CardLayoutRule());
  return lines.Text();
}

// ---- Brix ------------------------------------------------------------------------------------

QString TCardDataForBrix::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  const QString unit = CardDataSettings().PointUnitName;
  // A line that already fills the card is neither shifted nor cut.
  lines.Add(CenterPrintText(QString::number(CustomerID) + u':' + CustomerName + QStringLiteral(" 様")));
  lines.Add(QStringLiteral("顧客ID:") + QString::number(CustomerID));
  lines.Add(CardLayoutVisitLine(*this));
  CardLayoutAddUncut(lines, ExtraLines());
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("前回ﾎﾟｲﾝﾄ:"), 4, CurrentPoint, unit));
  lines.Add(CardLayoutPointLine(QStringLiteral("使用ﾎﾟｲﾝﾄ:"), 4, UsePoint, unit));
  lines.Add(CardLayoutPointLine(QStringLiteral("追加ﾎﾟｲﾝﾄ:"), 4, AddPoint, unit));
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("現在ﾎﾟｲﾝﾄ:"), 4, TotalPoint, unit));
  lines.Add(CardLayoutRule());
  CardLayoutAddCutMessages(lines, *this);
  return lines.Text();
}

// ---- Ostrel ----------------------------------------------------------------------------------

void TCardDataForOstrel::Clear() {
  TVesmarCardData::Clear();
  // SetSlip writes StaffLine only when it finds staff, so without this the line of an earlier slip
  // would be printed again.
  StaffLine.clear();
}

void TCardDataForOstrel::SetSlip(TVesmarSlip* slip) {
  TVesmarCardData::SetSlip(slip);
  if (!slip) return;
  const TVesmarSlipVisitType* vt = CardLayoutFirstEnabled(slip);
  if (vt && vt->Staff) StaffLine = QStringLiteral("担当 ") + vt->Staff->FamilyName;
}

QString TCardDataForOstrel::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(QStringLiteral("No.") + CardLayoutZeros(ShopID, 3) + u'-' + QString::number(CustomerID));
  lines.Add(CustomerName + QStringLiteral(" 様"));
  lines.Add(QStringLiteral("来店日 ") + FormatDateTime(QStringLiteral("yyyy/m/d"), VisitDate));
  lines.Add(StaffLine);
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("前回ポイント"), 8, CurrentPoint, QStringLiteral("P")));
  lines.Add(CardLayoutPointLine(QStringLiteral("加算ポイント"), 8, AddPoint, QStringLiteral("P")));
  lines.Add(CardLayoutPointLine(QStringLiteral("使用ポイント"), 8, UsePoint, QStringLiteral("P")));
  lines.Add(CardLayoutPointLine(QStringLiteral("累計ポイント"), 8, TotalPoint, QStringLiteral("P")));
  lines.Add(CardLayoutRule());
  CardLayoutAddCutMessages(lines, *this);
  // The limit of 240 bytes covers the whole text with its line breaks, so the messages at the end
  // are lost first. PrintLines keeps the full lines; only the returned text is cut.
  return Cp932LeftBytes(lines.Text(), 240);
}

// ---- Quillon ---------------------------------------------------------------------------------

TCardDataForQuillon::TCardDataForQuillon() : FPairCustomer(TCustomer::New()) {}

TCardDataForQuillon::~TCardDataForQuillon() = default;

// The base Clear has taken rate and PerSales from the settings; this card replaces them with 1
// point per 50 yen, a Rate of 0.02. CardType is set before SetReserve, which reads it. The partner
// goes back to the shop customer, which BuildPrintLines treats as no partner.
void TCardDataForQuillon::Clear() {
  TVesmarCardData::Clear();
  PerSales = 50;
  UpdateRate();
  CardType = 2;
  InitDate = Date();
  SetReserve(false);
  IsPair = false;
  if (ShopCustomer) FPairCustomer->Assign(ShopCustomer);
  ColorCustomerType = 0;
  ColorTotalCount = 7;
  ColorUsedCount = 0;
  IsColor = false;
}

// Must follow every change of PerSales, since CalcAddPoint works from Rate. Zero is first replaced
// by the shared default, which avoids a division by zero: 2000 gives a Rate of 0.0005.
void TCardDataForQuillon::UpdateRate() {
  if (PerSales == Currency(0)) PerSales = CardDataSettings().DefaultPerSales;
  Rate = static_cast<float>(1.0 / PerSales.ToDouble());
}

// The factor on the added points: for card type 0 it is 3 with a partner and 2 without, for other
// types 1.
int TCardDataForQuillon::GetPointRate() const {
  if (CardType == 0) return IsPair ? 3 : 2;
  return 1;
}

// Rounds before applying the factor: 5030 yen at 0.02 is 100.6, rounded to 101, and times 3 gives
// 303, where rounding last would give 302.
void TCardDataForQuillon::CalcAddPoint() {
  AddPoint = static_cast<int>(std::nearbyint(CardLayoutProduct(Sales, Rate))) * GetPointRate();
}

// The reserve points are kept apart from AddPoint but count in the total: 100 - 20 + 30 + 50 =
// 160.
void TCardDataForQuillon::CalcTotalPoint() { TotalPoint = CurrentPoint - UsePoint + AddPoint + ReservePoint; }

// Reserve points and factor both depend on the type, so both are worked out again: from type 2 to
// 0 with the reserve on, ReservePoint rises from 50 to 100. TotalPoint is not touched, so
// CalcTotalPoint has to follow.
void TCardDataForQuillon::SetCardType(uint8_t type) {
  CardType = type;
  SetReserve(IsReserve);
  CalcAddPoint();
}

void TCardDataForQuillon::SetReserve(bool on) {
  IsReserve = on;
  ReservePoint = !on ? 0 : (CardType == 2 ? 50 : 100);
}

// The allowed uses follow the type, while the uses already counted stay as they are.
void TCardDataForQuillon::SetColorCustomerType(uint8_t type) {
  ColorCustomerType = type;
  ColorTotalCount = type == 0 ? 7 : type == 1 ? 14 : 0;
}

// IsColor must be changed before the call, and the call made once per change: setting the mark
// counts a use, removing it takes the use back.
void TCardDataForQuillon::CountColorUse() {
  if (IsColor)
    ++ColorUsedCount;
  else
    --ColorUsedCount;
}

// The last valid day, hence the - 1: with InitDate 2024/4/1, type 1 ends on 2025/3/31 and any
// other type on 2024/9/30.
TDateTime TCardDataForQuillon::GetExpiryDate() const {
  return IncMonth(InitDate, ColorCustomerType == 1 ? 12 : 6) - 1;
}

QString TCardDataForQuillon::GetCourseName() const {
  switch (CardType) {
    case 0: return QStringLiteral("club due");
    case 1:
      return QStringLiteral("club colors") +
             (ColorCustomerType == 0 ? QStringLiteral("(6ヶ月)")
                                     : ColorCustomerType == 1 ? QStringLiteral("(1年)") : QString());
    case 2: return QStringLiteral("club quillon");
    default: return QString();
  }
}

QString TCardDataForQuillon::BuildPrintLines() {
  TStringList& lines = *PrintLines();
  lines.Clear();
  lines.Add(QStringLiteral("顧客ID：") + CardLayoutZeros(CustomerID, 6));
  lines.Add(CardLayoutCentredName(*this));
  lines.Add(GetCourseName());
  // The partner's record decides here, not IsPair, so the lines stay out while the partner is the
  // shop customer.
  if (CardType == 0 && !FPairCustomer->IsShopCustomer()) {
    lines.Add(QStringLiteral("ペア:") + FPairCustomer->GetFullName() + QStringLiteral(" 様"));
    lines.Add(QStringLiteral("　　 (") + CardLayoutZeros(FPairCustomer->ID(), 6) + u')');
  }
  if (CardType == 1) {
    lines.Add(QStringLiteral("使用回数:") + QString::number(ColorUsedCount) + QStringLiteral("回/") +
              QString::number(ColorTotalCount) + QStringLiteral("回"));
    lines.Add(QStringLiteral("有効期限:") + FormatDateTime(QStringLiteral("yyyy/m/d"), GetExpiryDate()));
  }
  if (Slip) {
    lines.Add(CardLayoutVisitLine(*this));
    lines.Add(CardLayoutStaffLineOf(CardLayoutFirstVisitType(Slip), QStringLiteral("担当者")));
  }
  lines.Add(CardLayoutRule());
  // The reserve points are shown within the added points, so that the three lines still add up to
  // the total.
  CardLayoutAddPointLines(lines, 4, CurrentPoint, UsePoint, AddPoint + ReservePoint);
  lines.Add(CardLayoutRule());
  lines.Add(CardLayoutPointLine(QStringLiteral("現在ポイント:"), 4, TotalPoint, QStringLiteral("P")));
  lines.Add(CardLayoutRule());
  // The blank is put in last, in front of all lines alike, so the helpers above need not know of
  // it.
  for (int i = 0; i < lines.Count(); ++i) lines.SetStrings(i, u' ' + lines.Strings(i));
  return lines.Text();
}

// ---- Carnow stamps ---------------------------------------------------------------------------

TCardDataForFenwin2::TCardDataForFenwin2() : ShopID(Environment ? Environment->ShopID : 0) {
  ::TDateTime today = ::Date();
  Date = today;
}

void TCardDataForFenwin2::Assign(const TCardDataForFenwin2* source) {
  if (source && source != this) *this = *source;
}

// Starts from zero, so it can be run again after each change of the marks. The marks add up, with
// one point for each 500 off: Cut and Perm give 1500 off and 3 points.
void TCardDataForFenwin2::CalcStamp() {
  Off = 0;
  Point = 0;
  if (Cut) Off += 500, Point += 1;
  if (Color) Off += 500, Point += 1;
  if (Perm) Off += 1000, Point += 2;
  if (Straight) Off += 2000, Point += 4;
}

QString TCardDataForFenwin2::MenusText() const {
  QString menus;
  if (Cut) menus += QStringLiteral("Cut");
  if (Color) menus += QStringLiteral(",Color");
  if (Perm) menus += QStringLiteral(",Perm");
  if (Straight) menus += QStringLiteral(",Straight");
  return menus;
}

// Off and Point are shown as stored, so CalcStamp must have run since the last change of the
// marks. An Off of 1500 appears as ¥1,500.
QString TCardDataForFenwin2::GetText() const {
  return QStringLiteral("ID:") + QString::number(CustomerID) + u' ' + CustomerName + u' ' +
         FormatDateTime(FormatSettings().ShortDateFormat, Date) + u' ' + u'[' + MenusText() + u']' + u' ' +
         QChar(0x00A5) + FormatFloat(QStringLiteral(",0"), static_cast<double>(Off)) + u' ' +
         QString::number(Point);
}

// The list keeps ownership: the pointer must not be used after the stamp is deleted or the list
// cleared.
TCardDataForFenwin2* TCardDataForFenwin2List::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(index)].get();
}

// Takes ownership and sorts again, so the index of a stamp can change with an Add; the stamps
// themselves do not move in memory.
void TCardDataForFenwin2List::Add(std::unique_ptr<TCardDataForFenwin2> stamp) {
  if (!stamp) return;
  FItems.push_back(std::move(stamp));
  SortByDate(false);
}

void TCardDataForFenwin2List::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.erase(FItems.begin() + index);
  SortByDate(false);
}

void TCardDataForFenwin2List::Clear() { FItems.clear(); }

TCardDataForFenwin2* TCardDataForFenwin2List::FindByDate(TDateTime date) const {
  for (const auto& stamp : FItems)
    if (DateOf(stamp->Date) == DateOf(date)) return stamp.get();
  return nullptr;
}

// Descending is the ascending order turned round, so stamps with equal dates change places too.
// FirstDate and ExpiryDate read the front entry as the earliest and need the ascending order,
// which Add and Delete restore.
void TCardDataForFenwin2List::SortByDate(bool descending) {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->Date < b->Date; });
  if (descending) std::reverse(FItems.begin(), FItems.end());
}

TDateTime TCardDataForFenwin2List::FirstDate() const { return FItems.empty() ? ::Date() : FItems.front()->Date; }

// One year counted from the earliest stamp, less a day: 2024/4/1 gives 2025/3/31. An empty list
// counts from today.
TDateTime TCardDataForFenwin2List::ExpiryDate() const { return IncMonth(FirstDate(), 12) - 1; }

// ---- choice of layout ------------------------------------------------------------------------

std::unique_ptr<TVesmarCardData> CreateSerialPanelCardData(int cardDataType) {
  // Each of the two functions knows only its own numbers: 4, 6, 9 and 10 have no case here and
  // give the plain TVesmarCardData.
  switch (cardDataType) {
    case 1: return NewCardData<TCardDataForTulu>();
    case 2: return NewCardData<TCardDataForFenwin>();
    case 3: return NewCardData<TCardDataForLisbane>();
    case 5: return NewCardData<TCardDataForBrix>();
    case 7: return NewCardData<TCardDataForOstrel>();
    case 8: return NewCardData<TCardDataForTalqo>();
    default: return NewCardData<TVesmarCardData>();
  }
}

std::unique_ptr<TVesmarCardData> CreateVendorPanelCardData(int cardDataType) {
  // An unlisted number gives the Lisbane layout here, so 3 reaches it through the default. Neither
  // function makes a TCardDataForQuillon.
  switch (cardDataType) {
    case 4: return NewCardData<TCardDataForVandry>();
    case 6: return NewCardData<TCardDataForMorvent>();
    case 8: return NewCardData<TCardDataForTalqo>();
    case 9: return NewCardData<TCardDataForDunio>();
    case 10: return NewCardData<TCardDataForUlmo>();
    default: return NewCardData<TCardDataForLisbane>();
  }
}
