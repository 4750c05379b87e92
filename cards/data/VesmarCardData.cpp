/*
 * Works out the points of one card transaction and binds it to a customer and a slip. Clear resets
 * the numbers and text lists and takes over the card settings; SetSlip copies customer, sales,
 * date and staff lines from the slip and ends in CalcAddPoint. CalcTotalPoint is left to the
 * caller and must run before BuildPrintLines, which prints the stored total without calculating.
 * Round type, unit name and print width are shared by all cards through CardDataSettings.
 */
#include "cards/data/VesmarCardData.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <cmath>

TCardDataSettings& CardDataSettings() {
  static TCardDataSettings settings;
  return settings;
}

void InitCardDataSettings() {
  if (Environment) CardDataSettings().DefaultPointRate = Environment->CardSystem.Rate;
}

void FinalizeCardDataSettings() { CardDataSettings().PointUnitName.clear(); }

// ---- TCardData -------------------------------------------------------------------------------

TCardData::TCardData()
    : FMessages(std::make_unique<TStringList>()),
      FPrintLines(std::make_unique<TStringList>()),
      FExtraLines(std::make_unique<TStringList>()) {}

TCardData::~TCardData() = default;

void TCardData::Clear() {
  CompanyID = 0;
  ShopID = 0;
  CustomerID = 0;
  HistoryNo = 0;
  CustomerName.clear();
  VisitDate = Date();
  CurrentPoint = 0;
  UsePoint = 0;
  AddPoint = 0;
  TotalPoint = 0;
  Rate = CardDataSettings().DefaultPointRate;
  Sales = 0;
  Saved = false;
  FMessages->Clear();
  FPrintLines->Clear();
  FExtraLines->Clear();
  SlipID = 0;
  PerSalesMode = false;
  PerSales = CardDataSettings().DefaultPerSales;
  PerSalesPoint = 1;
}

void TCardData::CalcAddPoint() {
  if (PerSalesMode) {
    // Both amounts carry the same currency scale, so it cancels in the integer division: 5900 yen
    // at 2000 per step is 2 steps, and with 3 points per step AddPoint is 6.
    if (PerSales > Currency(0))
      AddPoint = static_cast<int>(Sales.Raw() / PerSales.Raw()) * PerSalesPoint;
    else
      AddPoint = 0;
    return;
  }
  // The 4 raw units also lift a single-precision rate that lies just under its decimal value: 100
  // yen at 0.03 would otherwise give 2.9999999 and truncate to 2.
  const long double x =
      (static_cast<long double>(Sales.Raw()) * static_cast<long double>(Rate) + 4.0L) / 10000.0L;
  long double points;
  switch (CardDataSettings().PointRoundType) {
    case 0:
      points = std::trunc(x);
      break;
    case 1:
      points = std::ceil(x);
      break;
    default:
      // With the 0.0004 added, an exact half already lies above the half: 1970 yen at 0.05 is
      // 98.5004 and gives 99.
      points = std::nearbyint(x);  // the default rounding mode: halves to even
      break;
  }
  AddPoint = static_cast<int>(points);
}

void TCardData::CalcTotalPoint() { TotalPoint = CurrentPoint - UsePoint + AddPoint; }

void TCardData::CalcAddFromTotal() { AddPoint = TotalPoint - CurrentPoint + UsePoint; }

// No blanks are added behind the text, and an odd remainder is dropped: 15 bytes in 26 get 11 / 2
// = 5 blanks.
QString TCardData::CenterPrintText(const QString& text) {
  const int width = CardDataSettings().PrintWidth;
  const int length = Cp932Length(text);
  if (length >= width) return text;
  return QString((width - length) / 2, u' ') + text;
}

QString TCardData::MakePrintRule(const QString& text) {
  QString result;
  // The test for an empty text ends the loop after one pass, since such a text would never reach
  // the width.
  do {
    result += text;
  } while (Cp932Length(result) < CardDataSettings().PrintWidth && !text.isEmpty());
  return result;
}

QString TCardData::BuildPrintLines() {
  TStringList& lines = *FPrintLines;
  lines.Clear();
  lines.Add(CenterPrintText(CustomerName + QStringLiteral(" 様")));
  lines.Add(QStringLiteral("顧客ID:") + QString::number(CustomerID));
  lines.Add(QStringLiteral("来店日:") + FormatDateTime(QStringLiteral("yyyy/m/d"), VisitDate));
  for (int i = 0; i < FExtraLines->Count(); ++i) lines.Add(u' ' + FExtraLines->Strings(i));
  lines.Add(MakePrintRule(QStringLiteral("-")));
  lines.Add(QString());
  lines.Add(QStringLiteral("現在ﾎﾟｲﾝﾄ:") + Format(QStringLiteral("%6d"), {TotalPoint}) +
            CardDataSettings().PointUnitName);
  lines.Add(QString());
  lines.Add(MakePrintRule(QStringLiteral("-")));
  for (int i = 0; i < FMessages->Count(); ++i) lines.Add(FMessages->Strings(i));
  return lines.Text();
}

// ---- TVesmarCardData -------------------------------------------------------------------------

TVesmarCardData::TVesmarCardData() : FCustomer(TCustomer::New()) {}

TVesmarCardData::~TVesmarCardData() = default;

std::unique_ptr<TVesmarCardData> TVesmarCardData::New() {
  auto card = std::make_unique<TVesmarCardData>();
  card->Init();
  return card;
}

void TVesmarCardData::Clear() {
  // The base runs first because it empties the messages and sets default rates, which the settings
  // below then replace.
  TCardData::Clear();
  if (Environment) {
    CompanyID = Environment->CompanyID;
    ShopID = Environment->ShopID;
  }
  if (ShopCustomer) FCustomer->Assign(ShopCustomer);
  FCustomer->Shop = CurrentShop;
  if (!Environment) return;
  const TCardSystemEnv& env = Environment->CardSystem;
  // The unit name and the round type go into the shared settings, so clearing one card sets them
  // for all cards.
  CardDataSettings().PointUnitName = env.UnitName;
  PerSalesMode = env.PointRateType != 0;
  Rate = env.Rate;
  PerSales = env.PerSales;
  PerSalesPoint = env.PerSalesPoint;
  CardDataSettings().PointRoundType = env.PointRoundType;
  if (!env.DefaultMessage.isEmpty()) Messages()->Add(env.DefaultMessage);
}

void TVesmarCardData::SetCustomer(const TCustomer* customer) {
  if (!customer) return;
  FCustomer->Assign(customer);
  CustomerName = FCustomer->GetFullName();
  CustomerID = FCustomer->ID();
}

// Slip is set first because GetSalesAmount reads it, and Sales must stand before CalcAddPoint.
// Both calls are virtual, so a subclass's own amount and arithmetic apply. With null the other
// values stay.
void TVesmarCardData::SetSlip(TVesmarSlip* slip) {
  Slip = slip;
  if (!slip) return;
  if (slip->Customer()) SetCustomer(slip->Customer());
  Sales = GetSalesAmount();
  SlipID = slip->ID();
  VisitDate = slip->Date;
  ExtraLines()->Clear();
  TVesmarSlipVisitTypeList* visitTypes = slip->VisitTypes();
  const bool single = visitTypes->Count() == 1;
  for (int i = 0; i < visitTypes->Count(); ++i) {
    const TVesmarSlipVisitType* vt = visitTypes->GetItem(i);
    if (!vt->GetEnabled() || !vt->Staff) continue;
    const QString staff = QStringLiteral("担当者：") + vt->Staff->GetFullName();
    ExtraLines()->Add(single ? staff : vt->GetCaption() + staff);
  }
  CalcAddPoint();
}

Currency TVesmarCardData::GetSalesAmount() {
  if (!Slip) return 0;
  const uint8_t pointTaxType = Environment ? Environment->CardSystem.PointTaxType : 1;
  const uint8_t salesType = Environment ? Environment->CardSystem.SalesForPointType : 0;
  const double rate = Slip->TaxRate;
  if (pointTaxType == 2) {
    if (salesType == 1) return Slip->GetSales(3);
    Currency amount = Slip->GetSales(4);
    // Puts the tax on for a slip of TaxType 1: 1000 at rate 0.1 becomes 1100.
    if (Slip->TaxType == 1) amount = amount * (1.0 + rate);
    return amount;
  }
  Currency amount = salesType == 1 ? Slip->GetSales(1) : Slip->GetSales(4);
  // Takes the tax out for a slip of TaxType 2: 1100 at rate 0.1 becomes 1000.
  if (Slip->TaxType == 2) amount = amount / (1.0 + rate);
  return amount;
}
