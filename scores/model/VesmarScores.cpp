#include "scores/model/VesmarScores.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QSet>

#include <cmath>

// ---- the catalogue ------------------------------------------------------------------------

namespace {

constexpr uint8_t kScI = svtInteger;
constexpr uint8_t kScC = svtCurrency;
constexpr uint8_t kScF = svtFloat;

// ID, caption, type, format, computed, rate, average.
const TScoreCatalogueItem kScoreCatalogue[] = {
    {11, u"技術売上", kScC, u",0", false, false, false},
    {12, u"店販売上", kScC, u",0", false, false, false},
    {13, u"総売上", kScC, u",0", false, false, false},
    {14, u"客数", kScI, u",0", false, false, false},
    {15, u"総客数", kScI, u",0", false, false, false},
    {16, u"客単価", kScC, u",0", true, false, true},
    {17, u"総客単価", kScC, u",0", true, false, true},
    {18, u"スタッフ数", kScF, u"0.0", false, false, false},
    {19, u"パーヘッド", kScC, u",0", true, false, true},
    {21, u"新規客数", kScI, u",0", false, false, false},
    {22, u"再来客数", kScI, u",0", false, false, false},
    {23, u"固定客数", kScI, u",0", false, false, false},
    {24, u"紹介客数", kScI, u",0", false, false, false},
    {25, u"指名客数", kScI, u",0", false, false, false},
    {26, u"男性客数", kScI, u",0", false, false, false},
    {27, u"女性客数", kScI, u",0", false, false, false},
    {31, u"新規客売上", kScC, u",0", false, false, false},
    {32, u"再来客売上", kScC, u",0", false, false, false},
    {33, u"固定客売上", kScC, u",0", false, false, false},
    {34, u"紹介客売上", kScC, u",0", false, false, false},
    {35, u"指名客売上", kScC, u",0", false, false, false},
    {36, u"男性客売上", kScC, u",0", false, false, false},
    {37, u"女性客売上", kScC, u",0", false, false, false},
    {41, u"カラー客数", kScI, u",0", false, false, false},
    {42, u"パーマ客数", kScI, u",0", false, false, false},
    {43, u"P＆C客数", kScI, u",0", false, false, false},
    {44, u"トリートメント客数", kScI, u",0", false, false, false},
    {45, u"ストレート客数", kScI, u",0", false, false, false},
    {51, u"カラー比率", kScF, u"0.0", true, true, true},
    {52, u"パーマ比率", kScF, u"0.0", true, true, true},
    {53, u"P＆C比率", kScF, u"0.0", true, true, true},
    {54, u"トリートメント比率", kScF, u"0.0", true, true, true},
    {55, u"ストレート比率", kScF, u"0.0", true, true, true},
    {61, u"新規再来率", kScF, u"0.0", false, true, true},
    {62, u"再来固定率", kScF, u"0.0", false, true, true},
    {63, u"固定再来率", kScF, u"0.0", false, true, true},
    {64, u"総再来率", kScF, u"0.0", false, true, true},
    {71, u"カラーAP数", kScI, u",0", false, false, false},
    {72, u"パーマAP数", kScI, u",0", false, false, false},
    {73, u"トリートメントAP数", kScI, u",0", false, false, false},
    {74, u"その他AP数", kScI, u",0", false, false, false},
    {75, u"総AP数", kScI, u",0", false, false, false},
    {81, u"カラーAP売上", kScC, u",0", false, false, false},
    {82, u"パーマAP売上", kScC, u",0", false, false, false},
    {83, u"トリートメントAP売上", kScC, u",0", false, false, false},
    {84, u"その他AP売上", kScC, u",0", false, false, false},
    {85, u"総AP売上", kScC, u",0", false, false, false},
    {79, u"商品AP数", kScI, u",0", false, false, false},
    {89, u"商品AP売上", kScC, u",0", false, false, false},
    {91, u"作業ポイント数", kScF, u"0.0", false, false, false},
    {92, u"作業売上", kScC, u",0", false, false, false},
    {93, u"作業時間", kScI, u",0", false, false, false},
    {101, u"リーフ配布数", kScI, u",0", false, false, false},
    {102, u"チラシ配布数", kScI, u",0", false, false, false},
    {103, u"ポスティング配布数", kScI, u",0", false, false, false},
    {104, u"リーフ戻り数", kScI, u",0", false, false, false},
    {105, u"チラシ戻り数", kScI, u",0", false, false, false},
    {106, u"ポスティング戻り数", kScI, u",0", false, false, false},
    {111, u"材料原価", kScC, u",0", false, false, false},
    {112, u"材料比率", kScF, u"0.0", true, true, true},
    {113, u"人件費", kScC, u",0", false, false, false},
    {114, u"その他経費", kScC, u",0", false, false, false},
    {115, u"総経費", kScC, u",0", false, false, false},
    {501, u"分配技術売上", kScC, u",0", false, false, false},
    {502, u"分配店販売上", kScC, u",0", false, false, false},
    {503, u"分配総売上", kScC, u",0", false, false, false},
    {511, u"次回予約数", kScI, u",0", false, false, false},
};

}  // namespace

const TScoreCatalogueItem* ScoreCatalogue() { return kScoreCatalogue; }
int ScoreCatalogueCount() { return static_cast<int>(std::size(kScoreCatalogue)); }

// ---- the sheet ------------------------------------------------------------------------------

std::unique_ptr<TVesmarScore> TVesmarScore::NewForOwner(uint8_t ownerType) {
  std::unique_ptr<TVesmarScore> score(new TVesmarScore());
  score->CreateForOwner(ownerType);
  return score;
}

TVesmarScore::~TVesmarScore() = default;

void TVesmarScore::Create() {
  TNumberedObject::Create();
  FItems = std::make_unique<TVesmarGeneralItemList>(true);
  Status = sisNone;
  // [General] TaxType defaults to 1 when the settings are not loaded.
  TaxType = Environment ? Environment->TaxType : 1;
  TaxRate = GetConsumptionTaxRate(Date());
  DayCount = 0;
  OwnerType = sotShop;
}

void TVesmarScore::CreateForOwner(uint8_t ownerType) {
  Create();
  OwnerType = ownerType;
}

void TVesmarScore::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarScore*>(source); s && s != this) {
    Status = s->Status;
    OwnerType = s->OwnerType;
    FItems->AssignItems(s->FItems.get());
    TaxType = s->TaxType;
    TaxRate = s->TaxRate;
    DayCount = s->DayCount;
  }
  TNumberedObject::Assign(source);
}

void TVesmarScore::InitItems() {
  FItems->Clear();
  for (const TScoreCatalogueItem& c : kScoreCatalogue) {
    TVesmarGeneralItem* item = FItems->AddItem(c.ID, QString::fromUtf16(c.Caption), c.ValueType, TScoreVariant());
    item->DisplayFormat = QString::fromUtf16(c.Format);
    item->IsInput = !c.Computed;
    item->IsRate = c.Rate;
    item->IsAverage = c.Average;
  }
  ApplyVisibleItems(OwnerType);
}

void TVesmarScore::ApplyVisibleItems(uint8_t ownerType) {
  QString text;
  if (Environment)
    text = ownerType == sotShop ? Environment->Score.ShopTarget_VisibleItems : Environment->Score.StaffTarget_VisibleItems;
  TStringList entries;
  entries.SetCommaText(text);
  QSet<QString> shown;
  for (int i = 0; i < entries.Count(); ++i) shown.insert(entries[i]);
  for (TVesmarGeneralItem* item : *FItems) item->SetEnabled(shown.isEmpty() || shown.contains(IntToStr(item->ID())));
}

void TVesmarScore::DoChange() {
  if (OnChange) OnChange(this);
}

Currency TVesmarScore::GetCurrency(const QString& caption) const {
  const TVesmarGeneralItem* item = FItems->FindByCaption(caption);
  return item ? item->GetAsCurrency() : Currency();
}

int32_t TVesmarScore::GetInteger(const QString& caption) const {
  const TVesmarGeneralItem* item = FItems->FindByCaption(caption);
  return item ? item->GetAsInteger() : 0;
}

QString TVesmarScore::GetText(const QString& caption) const {
  const TVesmarGeneralItem* item = FItems->FindByCaption(caption);
  return item ? item->GetDisplayText() : QString();
}

bool TVesmarScore::SetInteger(const QString& caption, int32_t value) {
  TVesmarGeneralItem* item = FItems->FindByCaption(caption);
  if (!item) return false;
  item->SetAsInteger(value);
  return true;
}

bool TVesmarScore::SetCurrency(const QString& caption, Currency value) {
  TVesmarGeneralItem* item = FItems->FindByCaption(caption);
  if (!item) return false;
  item->SetAsCurrency(value);
  return true;
}

bool TVesmarScore::SetFloat(const QString& caption, double value) {
  TVesmarGeneralItem* item = FItems->FindByCaption(caption);
  if (!item) return false;
  item->SetAsFloat(value);
  return true;
}

// ---- month keys and captions ------------------------------------------------------------------

int EncodeYearMonth(int year, int month) { return year * 100 + month; }

bool DecodeYearMonth(int key, int& year, int& month) {
  year = key / 100;
  month = key - year * 100;
  return year > 0 && month >= 1 && month <= 12;
}

int DateToYearMonth(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return EncodeYearMonth(y, m);
}

bool YearMonthToDate(int key, TDateTime& date) {
  int y = 0, m = 0;
  if (!DecodeYearMonth(key, y, m)) return false;
  TDateTime first = 0;
  if (!TryEncodeDate(y, m, 1, first)) return false;
  date = first;
  return true;
}

QString GetInputStatusCaption(uint8_t status) {
  switch (status) {
    case sisNone:
      return QStringLiteral("未入力");
    case sisInputting:
      return QStringLiteral("入力中");
    case sisDone:
      return QStringLiteral("入力済み");
    default:
      return QString();
  }
}

QString GetOwnerTypeCaption(uint8_t ownerType) {
  switch (ownerType) {
    case sotShop:
      return QStringLiteral("店舗");
    case sotStaff:
      return QStringLiteral("個人");
    default:
      return QString();
  }
}

namespace {

// Result = numerator ÷ denominator, all found by caption.
const struct {
  const char16_t* Result;
  const char16_t* Numerator;
  const char16_t* Denominator;
} kScoreComputedItems[] = {
    {u"客単価", u"技術売上", u"客数"},
    {u"総客単価", u"総売上", u"総客数"},
    {u"パーヘッド", u"技術売上", u"スタッフ数"},
    {u"カラー比率", u"カラー客数", u"客数"},
    {u"パーマ比率", u"パーマ客数", u"客数"},
    {u"P＆C比率", u"P＆C客数", u"客数"},
    {u"トリートメント比率", u"トリートメント客数", u"客数"},
    {u"ストレート比率", u"ストレート客数", u"客数"},
    {u"材料比率", u"材料原価", u"技術売上"},
};

// The largest amount a money value holds (whole yen).
constexpr double kScoreMaxCurrency = 922337203685477.0;

}  // namespace

void ComputeScoreItems(TVesmarScore* score) {
  if (!score) return;
  TVesmarGeneralItemList* items = score->Items();
  for (const auto& row : kScoreComputedItems) {
    TVesmarGeneralItem* result = items->FindByCaption(QString::fromUtf16(row.Result));
    if (!result) continue;
    const TVesmarGeneralItem* numerator = items->FindByCaption(QString::fromUtf16(row.Numerator));
    const TVesmarGeneralItem* denominator = items->FindByCaption(QString::fromUtf16(row.Denominator));
    double n = 0, d = 0;
    try {
      if (numerator && denominator) {
        n = numerator->GetAsFloat();
        d = denominator->GetAsFloat();
      }
    } catch (const EVariantError&) {
      d = 0;  // a source that is no number divides nothing
    }
    if (d == 0) {
      result->SetValue(TScoreVariant(0.0));
      continue;
    }
    const double quotient = n / d;
    if (result->ValueType() == svtCurrency && std::fabs(quotient) <= kScoreMaxCurrency)
      result->SetValue(TScoreVariant(Currency(static_cast<long double>(n) / d)));
    else
      result->SetValue(TScoreVariant(quotient));
  }
}
