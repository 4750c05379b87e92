#pragma once
// Card layouts made for particular salon chains: what the card face shows and, for some of
// them, how points are counted. Each is a TVesmarCardData; the card panel makes one by
// [CardSystem] CardDataType (CreateSerialPanelCardData / CreateVendorPanelCardData) and works
// with it through the base class. TCardDataForFenwin2 and its list hold the Carnow stamp card.
//
// Every width, rule, centring and cut uses CardDataSettings().PrintWidth, set by the panel.
// Byte lengths are CP932 bytes; a cut never leaves half a double-byte character.
//
// The next-visit line shows the slip's next reservation (its day and time), read through a
// hook the program sets at start (the reservation record is the front desk's); without the
// hook, or without a reservation, it shows the first visit type's next-visit date.

#include "cards/data/VesmarCardData.h"
#include "platform/rtl/DateUtils.h"

#include <QList>

#include <functional>
#include <memory>

// The day and time of the slip's next reservation; false when the slip has none.
using TCardNextReservation = std::function<bool(const TVesmarSlip* slip, TDateTime& day, TDateTime& time)>;
void SetCardNextReservation(TCardNextReservation reader);
bool HasCardNextReservation();

class TCardDataForFenwin : public TVesmarCardData {
 public:
  QString BuildPrintLines() override;
  void SetSlip(TVesmarSlip* slip) override;
};

class TCardDataForLisbane : public TVesmarCardData {
 public:
  QString BuildPrintLines() override;
};

class TCardDataForVandry : public TVesmarCardData {
 public:
  TCardDataForVandry();
  QString BuildPrintLines() override;
  Currency GetSalesAmount() override;
  void CalcAddPoint() override;
  TStringList* HistoryLines() const { return FHistoryLines.get(); }

 private:
  std::unique_ptr<TStringList> FHistoryLines;
};

class TCardDataForMorvent : public TVesmarCardData {
 public:
  TCardDataForMorvent();
  QString BuildPrintLines() override;
  void CalcAddPoint() override;
  // One line "m月d日まで<text>" per [CardForMorvent] entry days=text whose day lies ahead.
  static void BuildBenefitLines(TStringList* lines, TDateTime date);
  TStringList* BenefitLines() const { return FBenefitLines.get(); }

 private:
  std::unique_ptr<TStringList> FBenefitLines;
};

class TCardDataForTalqo : public TVesmarCardData {
 public:
  QString BuildPrintLines() override;
};

class TCardDataForDunio : public TVesmarCardData {
 public:
  QString BuildPrintLines() override;
};

class TCardDataForUlmo : public TVesmarCardData {
 public:
  QString BuildPrintLines() override;
};

class TCardDataForTulu : public TVesmarCardData {
 public:
  QString BuildPrintLines() override;
  Currency GetSalesAmount() override;
  void CalcAddPoint() override;
  void SetSlip(TVesmarSlip* slip) override;
};

class TCardDataForBrix : public TVesmarCardData {
 public:
  QString BuildPrintLines() override;
};

class TCardDataForOstrel : public TVesmarCardData {
 public:
  void Clear() override;
  QString BuildPrintLines() override;  // at most 240 bytes
  void SetSlip(TVesmarSlip* slip) override;
  QString StaffLine;
};

// The course card: club due (0), club colors (1), club quillon (2).
class TCardDataForQuillon : public TVesmarCardData {
 public:
  TCardDataForQuillon();
  ~TCardDataForQuillon() override;
  void Clear() override;
  QString BuildPrintLines() override;
  void CalcAddPoint() override;
  void CalcTotalPoint() override;

  void SetCardType(uint8_t type);
  void SetReserve(bool on);
  void SetColorCustomerType(uint8_t type);
  void SetIsColor(bool on) { IsColor = on; }
  void CountColorUse();
  int GetPointRate() const;
  TDateTime GetExpiryDate() const;
  QString GetCourseName() const;
  void UpdateRate();

  bool IsReserve = false;
  bool IsPair = false;
  int ReservePoint = 0;
  int ColorUsedCount = 0;
  int ColorTotalCount = 0;
  uint8_t ColorCustomerType = 0;
  TCustomer* PairCustomer() const { return FPairCustomer.get(); }
  TDateTime InitDate = 0;
  uint8_t CardType = 2;
  bool IsColor = false;

 private:
  std::unique_ptr<TCustomer> FPairCustomer;
};

// One stamp of the Carnow stamp card.
class TCardDataForFenwin2 {
 public:
  TCardDataForFenwin2();  // valid, the current shop, today, no menus
  void Assign(const TCardDataForFenwin2* source);
  void CalcStamp();
  QString GetText() const;
  QString MenusText() const;

  bool Valid = true;
  int CustomerID = 0;
  int Off = 0;
  int Point = 0;
  QString CustomerName;
  TDateTime Date = 0;
  bool Color = false;
  bool Perm = false;
  bool Cut = false;
  int ShopID = 0;
  bool Straight = false;
};

// Owns its stamps and keeps them in ascending order of Date after every change.
class TCardDataForFenwin2List {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TCardDataForFenwin2* Items(int index) const;
  void Add(std::unique_ptr<TCardDataForFenwin2> stamp);
  void Delete(int index);
  void Clear();
  TCardDataForFenwin2* FindByDate(TDateTime date) const;
  void SortByDate(bool descending);
  TDateTime FirstDate() const;  // today when empty
  TDateTime ExpiryDate() const;

 private:
  std::vector<std::unique_ptr<TCardDataForFenwin2>> FItems;
};

// Makes the card record, Clear already run.
template <class T>
std::unique_ptr<T> NewCardData() {
  auto card = std::make_unique<T>();
  card->Init();
  return card;
}

// The layout of [CardSystem] CardDataType on the standard serial panel and on the
// vendor-library panels.
std::unique_ptr<TVesmarCardData> CreateSerialPanelCardData(int cardDataType);
std::unique_ptr<TVesmarCardData> CreateVendorPanelCardData(int cardDataType);
