#pragma once
// The partner organisation's monthly team target of a shop (TGVXTarget): the overall
// figures and the targets of the shop's four staff teams, each with a leader: the front team
// (フロント班: introductions and approaches), the customer-gathering team (動員班: leaflets
// and bills), the material team (材料班: retail sales and material cost ratio) and the
// education team (教育班: return rates and the shares of colour, perm and treatment
// customers). Rates here are percentages (30 means 30 %); money is four-decimal yen.
//
// Also the total row of the partner organisation's reports (TGVXTotal: the sales totals of
// a shop, staff member, category or item with its approach figures) and the grade by which
// the reports compare a figure with an average (CompareWithAverage).
//
// Leaders refer to staff members of the global staff list and are never owned.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzes.h"

#include <QString>

#include <cstdint>
#include <memory>

class TStaff;

// Each team object: cleared when made; Clear zeroes every figure and drops the leader;
// Assign copies every field (the leader reference included) from an object of its own
// class and raises EAssignError for any other.
class TGVXTargetOfFront : public TObject {
 public:
  TGVXTargetOfFront() { Clear(); }
  virtual void Clear();
  virtual void Assign(const TObject* source);

  Currency ApproachSales;       // アプローチ売上
  double TotalCountRate = 0;    // 総動員数比率
  double NewCountRate = 0;      // 新規客比率
  int IntroduceCardCount = 0;   // 紹介カード配布枚数
  int IntroduceCount = 0;       // 紹介客数
  int ApproachCount = 0;        // アプローチ件数
  TStaff* Leader = nullptr;     // 班長
};

class TGVXTargetOfGathering : public TObject {
 public:
  TGVXTargetOfGathering() { Clear(); }
  virtual void Clear();
  virtual void Assign(const TObject* source);

  int BillCount = 0;      // チラシ配布数
  int LeafCount = 0;      // リーフ配布数
  int MagagineCount = 0;  // a third count beside bills and leaflets (not on the editor)
  TStaff* Leader = nullptr;
};

class TGVXTargetOfMaterial : public TObject {
 public:
  TGVXTargetOfMaterial() { Clear(); }
  virtual void Clear();
  virtual void Assign(const TObject* source);

  Currency ItemSales;     // 店販売上
  double MaterialRate = 0;  // 材料比率
  TStaff* Leader = nullptr;
};

class TGVXTargetOfEducation : public TObject {
 public:
  TGVXTargetOfEducation() { Clear(); }
  // Also zeroes the derived counts.
  virtual void Clear();
  virtual void Assign(const TObject* source);

  double NewReturnRate = 0;  // 新規再来率
  double ColorRate = 0;      // カラー比率
  double AllReturnRate = 0;  // 総再来率
  double PermRate = 0;       // パーマ比率
  double FixReturnRate = 0;  // 固定再来率
  double RetReturnRate = 0;  // 再来固定率
  double TreatmentRate = 0;  // トリートメント比率
  TStaff* Leader = nullptr;
  // Derived by TGVXTarget::CalcEducationCounts; never stored.
  int ColorCount = 0;
  int PermCount = 0;
  int TreatmentCount = 0;
};

class TGVXTarget : public TObject {
 public:
  // The four teams (cleared), all totals zero, Caption "目標".
  TGVXTarget();
  ~TGVXTarget() override;
  TGVXTarget(const TGVXTarget&) = delete;
  TGVXTarget& operator=(const TGVXTarget&) = delete;

  // Caption "目標", the five totals zero, each team cleared.
  virtual void Clear();
  // From another target: the five totals, Caption and the four teams through their Assign;
  // any other source raises EAssignError.
  virtual void Assign(const TObject* source);
  // Each derived education count := CustomerCount × its rate / 100, rounded half to even.
  void CalcEducationCounts();

  TGVXTargetOfEducation* Education() const { return FEducation.get(); }
  TGVXTargetOfFront* Front() const { return FFront.get(); }
  TGVXTargetOfGathering* Gathering() const { return FGathering.get(); }
  TGVXTargetOfMaterial* Material() const { return FMaterial.get(); }

  Currency SalesPerCustomer;  // 客単価
  Currency TotalSales;        // 総売上
  Currency ItemSales;         // 店販売上
  Currency TechSales;         // 技術売上
  int CustomerCount = 0;      // 総客数
  QString Caption;

 private:
  std::unique_ptr<TGVXTargetOfEducation> FEducation;
  std::unique_ptr<TGVXTargetOfFront> FFront;
  std::unique_ptr<TGVXTargetOfGathering> FGathering;
  std::unique_ptr<TGVXTargetOfMaterial> FMaterial;
};

// One row of the partner organisation's reports: the totals of the base plus the approach
// figures (approach item type 0 technique, 1 retail).
class TGVXTotal : public TTotalDetail {
  VESMAR_NUMBERED_CLASS(TGVXTotal)
 public:
  void Create() override;
  // The base's copy, then the four approach figures and the two tax figures.
  void Assign(const TNumberedObject* source) override;
  // The base's Clear, then the four approach figures and the two tax figures zero.
  void Clear() override;

  Currency ItemApSales;
  Currency TechApSales;
  int32_t ItemApCount = 0;
  int32_t TechApCount = 0;
  // The period's tax and sales with tax (the daily team report's summary).
  Currency Tax;
  Currency TotalSalesWithTax;
};

class TGVXTotalList : public TTypedNumberedList<TGVXTotal> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The first row with the ID; when none, a new row with that ID appended when asked and
  // the ID is above 0; otherwise nil.
  TGVXTotal* FindOrAdd(int id, bool addIfMissing);
};

// The grade of a figure against an average: -1 when the average is not above 0 or the
// percentage is negative; else by P = value / average × 100 truncated toward zero:
// 0..95 → 2 (below), 96..105 → 1 (level), 106 and above → 0 (above). P is computed
// in 64-bit-mantissa arithmetic with each step rounded to nearest, so
// a whole percentage can come out just below itself (105 against 100 gives P = 104).
int CompareWithAverage(double value, double average);
// P of CompareWithAverage (saturated to the int64 range); 0 for an average not above 0.
// TruncatedPercentSoft computes it in integer arithmetic, for CPUs whose long double is not
// the x87 extended format; TruncatedPercent uses the hardware where it has that format.
int64_t TruncatedPercent(double value, double average);
int64_t TruncatedPercentSoft(double value, double average);
