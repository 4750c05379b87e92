#pragma once
// Consumption tax on yen amounts and its names, the Japanese era of a date, age, the
// twelve-animal and star signs, the small fixed pick lists, and two text helpers.
//
// Tax types: 0 no tax, 1 tax added on top (exclusive), 2 tax contained (inclusive).
// Era index: 0 Western calendar, 1 Meiji, 2 Taisho, 3 Showa, 4 Heisei, 5 Reiwa.
// A date value below 30 counts as not set where a routine says so.
// Pick lists that carry a number as an entry's object (eras, months) store it as the object
// pointer's value; read it back with ListNumberOf.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>

// ---- tax ----
// Type 1: amount x rate rounded to 1/10000 yen; type 2: amount - Round(amount / (1 + rate))
// in whole yen; type 0 (and any other): 0. Extended precision, ties to even.
Currency CalcTax(int taxType, Currency amount, double rate);
Currency PriceWithoutTax(int taxType, Currency amount, double rate);
Currency PriceWithTax(int taxType, Currency amount, double rate);
// Display mode 2 gives the price with tax, any other mode the price without tax.
Currency PriceForTaxMode(int taxType, int displayMode, Currency amount, double rate);
// SQL of a stored slip row's sales without tax, whatever tax type the slip was entered in.
// A slip entered with tax included (its TaxType 2) holds its sales, technique sales, goods
// sales and visit-type sales with the tax; every other slip holds them without. The total
// is the total with tax less the tax on such a slip (the slip's own tax, whole yen), the
// column TotalSalesWithoutTax on the others; a part (technique, goods, a visit type's sales)
// is the column / (1 + TaxRate) on such a slip, the column on the others. A line of a slip
// (technique or goods line tables) holds its tax and its total with tax on both types: its
// sales without tax are SalesWithTax - Tax (SalesWithoutTax on a row without those). alias: the table's alias with its dot ("R.") or
// empty; the rows need the columns TaxType and TaxRate (lines: SalesWithTax and Tax).
QString SqlSlipSalesWithoutTax(const QString& alias);
QString SqlSlipPartWithoutTax(const QString& alias, const QString& column);
QString SqlSlipLineWithoutTax(const QString& alias);
// The same for a part with tax: the column on a TaxType 2 row, column x (1 + TaxRate) on a
// TaxType 1 row, the column on a row without tax.
QString SqlSlipPartWithTax(const QString& alias, const QString& column);

// Style 1: "なし" "税別" "税込", other styles "なし" "外税" "内税"; empty outside 0-2.
QString GetTaxTypeName(int taxType, int style);
// "なし" for type 0, else the name and the rate: "外税 (8%)".
QString GetTaxCaption(int taxType, int style, double rate);

// ---- age and dates ----
// Full years; -1 for a birthday below 30; a base date below 30 means today.
int GetAge(TDateTime birthday, TDateTime baseDate = 0);
// First and last birthday of persons of the age on the base date (0 or less: today).
void GetBirthdayRange(int age, TDateTime baseDate, TDateTime& first, TDateTime& last);
// Time of day, seconds dropped, minutes rounded up to the next multiple of ten (no date).
TDateTime RoundUpToTenMinutes(TDateTime time);

// ---- eras ----
int GetEraOfDate(TDateTime date);
// Style 0 "明", style 2 "M", other styles "明治"; empty outside 0-5.
QString GetEraName(int era, int style);
// Clears the list and adds the six names, each with its era index as the object; gives 6.
int FillEraNames(TStringList* strings, int style);
int GetEraYear(int era, TDateTime date);
int EraYearToYear(int era, int eraYear);

// ---- signs ----
QString GetZodiacSign(TDateTime date);      // "子" ... "亥"
QString GetZodiacSignKana(TDateTime date);  // "ねずみ" ... "いのしし"
QString GetStarSign(TDateTime date);        // "おひつじ座" ...

// ---- fixed pick lists and names ----
QString GetSexName(int code);  // 0 "男", 1 "女", else "不明"
// Clears the list, adds the first entry when given, then "A型" "B型" "O型" "AB型"; gives the count.
int FillBloodTypes(TStringList* strings, const QString& firstEntry = QString());
// 1 "A" 2 "B" 3 "O" 4 "AB" + suffix; other codes "（不明）" without suffix.
QString GetBloodTypeName(int code, const QString& suffix = QString());
// Twelve month names formatted from the first of each month of 2002 (empty format: m"月"),
// the month number as the object; gives 12.
int FillMonthNames(TStringList* strings, const QString& dateFormat = QString());
QString GetValueTypeName(int kind);  // 0 "整数" 1 "実数" 2 "文字列" 3 "真偽"

// The number an entry of FillEraNames or FillMonthNames carries as its object.
inline int ListNumberOf(const TObject* object) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(object));
}
inline TObject* ListNumberObject(int number) {
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(number));
}

// ---- text ----
// Splits at the first delimiter (without one: left = the text, right empty); gives left's length.
int SplitString(const QString& text, const QString& delimiter, QString& left, QString& right);
// Copies the lines after the header "[section]" (or the section itself when it begins with
// "[") up to the next line containing "[" anywhere; the target is cleared first.
void ReadSectionLines(const TStringList* source, const QString& section, TStringList* target);
