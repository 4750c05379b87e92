#pragma once
// The columns of the ranking tables, listed once. Three tables are made from these lists:
//   "Ranking_Shop.db"   the date-wise shop table of the data folder (RankingShopDayColumns);
//   "Ranking_Staff.db"  the date-wise staff table of the data folder (RankingStaffDayColumns);
//   "~Ranking_Staff.db" the ranking data module's period staff table: "ID", the staff columns
//                       marked InPeriod (of "作業売上" and "作業ポイント" the one [Ranking]
//                       UseWorkSales picks), one column per staff daily item and the two sort
//                       indexes.
// The table catalogue's rows of the two date-wise tables are these lists (TableCatalogue.h):
// the start-up creates the tables from them, the ranking module writes them and the monthly
// ranking pages read them.
//
// Each column also says how the monthly pages fold the day rows of a month into one figure per
// shop or staff member (Fold) and whether a number shows with one decimal (OneDecimal; other
// numbers show whole). A column the list does not know (one a table gained) folds by its type:
// integers and money summed, real numbers averaged, anything else its largest value.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

enum class TRankingFold : uint8_t {
  Sum,      // the days' money or counts added
  Average,  // the days' values averaged
  Largest,  // the largest value of the days (texts, keys)
};

struct TRankingColumnDef {
  const char* Name = nullptr;  // UTF-8, as the table spells it
  char Type = 0;               // Paradox type letter (TableCatalogue.h): A, N, $, D, I, S
  int16_t Size = 0;            // alpha: bytes; 0 otherwise
  TRankingFold Fold = TRankingFold::Largest;
  bool OneDecimal = false;  // a real number the monthly page shows as "0.0"
  bool InPeriod = false;    // (staff list) also a column of the period table "~Ranking_Staff.db"
};

namespace vesmar::ranking {

constexpr TRankingColumnDef Key(const char* name, char type) { return {name, type, 0, TRankingFold::Largest}; }
constexpr TRankingColumnDef Text(const char* name, int16_t size) {
  return {name, 'A', size, TRankingFold::Largest, false, true};
}
constexpr TRankingColumnDef Money(const char* name, TRankingFold fold = TRankingFold::Sum) {
  return {name, '$', 0, fold, false, true};
}
constexpr TRankingColumnDef Count(const char* name) { return {name, 'I', 0, TRankingFold::Sum, false, true}; }
constexpr TRankingColumnDef Real(const char* name, bool oneDecimal, bool inPeriod) {
  return {name, 'N', 0, TRankingFold::Average, oneDecimal, inPeriod};
}

template <size_t... N>
constexpr auto Join(const std::array<TRankingColumnDef, N>&... parts) {
  std::array<TRankingColumnDef, (N + ...)> all{};
  size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
  return all;
}

// The customers of the day: counts by kind, their technique sales, the technique customers.
inline constexpr std::array<TRankingColumnDef, 14> Customers = {
    Count("新規客数"),   Count("再来客数"), Count("固定客数"), Count("店舗客数"), Count("総客数"),
    Count("指名客数"),   Count("紹介客数"), Money("新規売上"), Money("再来売上"), Money("固定売上"),
    Money("店舗客売上"), Money("指名売上"), Money("紹介売上"), Count("技術客数"),
};
// After the spend per technique customer: the return rates of the reference month, the
// approaches and the remark (the rates' counts).
inline constexpr std::array<TRankingColumnDef, 8> RatesApproachesRemark = {
    Real("新規再来率", true, false), Real("再来固定率", true, false), Real("固定再来率", true, false),
    Count("技術AP件数"),             Money("技術AP売上"),             Count("店販AP件数"),
    Money("店販AP売上"),             Text("備考", 100),
};

inline constexpr auto ShopDay = Join(
    std::array{Key("Date", 'D'), Key("ShopID", 'S'), Key("YM", 'I'), Key("TaxType", 'S'), Key("TaxRate", 'N'),
               Text("店舗名", 40), Money("技術売上"), Money("店販売上"), Money("総売上"),
               Real("スタッフ数", true, false), Money("一人技術売上"), Money("一人総売上")},
    Customers,
    // A shop's spend per customer adds the days' values, as the shop page always has.
    std::array{Money("客単価")}, RatesApproachesRemark);

inline constexpr auto StaffDay = Join(
    std::array{Key("Date", 'D'), Key("ShopID", 'S'), Key("StaffID", 'I'), Key("YM", 'I'), Key("TaxType", 'S'),
               Key("TaxRate", 'N'), Text("担当者名", 40), Text("店舗名", 40), Text("ランク", 40),
               Money("技術売上"), Money("店販売上"), Money("総売上"), Money("作業売上"),
               Real("作業ポイント", false, true)},
    Customers,
    // A staff member's spend per customer is the average of the days'.
    std::array{Money("客単価", TRankingFold::Average)}, RatesApproachesRemark);

}  // namespace vesmar::ranking

inline std::span<const TRankingColumnDef> RankingShopDayColumns() { return vesmar::ranking::ShopDay; }
inline std::span<const TRankingColumnDef> RankingStaffDayColumns() { return vesmar::ranking::StaffDay; }
