#pragma once
// The statements and texts of the customer lists: the kana, number and incomplete lists of
// the customer management page, the lists by staff with their result line and sort order,
// and the selection of the bulk customer deletion. Kept apart from the pages so that the
// pages and their tests share one source.

#include "platform/rtl/DateUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCustomerExInfo;
class TCustomerExInfoList;

// ---- customer management page ----
// Customers of the shop whose reading begins with the kana, by reading.
QStringList KanaCustomerListSQL(int shopID, const QString& kana);
// Customers of the shop by number.
QStringList IDCustomerListSQL(int shopID);
// Customers of the shop lacking any of the chosen items (kinds 0 to 6, in kind order); all
// customers of the shop without a kind.
QStringList IncompleteCustomerListSQL(int shopID, const QList<int>& kinds);
// The chosen kinds' captions, each followed by a blank, then "が未入力の顧客"; empty without
// a kind.
QString IncompleteListCaption(const QList<int>& kinds);
// [CustomerList] CompleteCheckParams: the kinds 0 to 6 listed (others ignored), in kind
// order; kinds 0, 1, 4 and 5 when the text is empty.
QList<int> ParseCompleteCheckParams(const QString& text);
QString CompleteCheckParamsText(const QList<int>& kinds);
// The characters of a kana row tab ("あ" gives あいうえお ... "わ" gives わ).
QStringList KanaRowCharacters(const QString& row);
QStringList KanaRowTabs();

// ---- lists by staff ----
struct TCustomerListByStaffQuery {
  int ShopID = 0;          // 0: every shop
  bool ByNextDate = true;  // planned-visit date, else visit date
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  int VisitTypeID = 0;
  int StaffID = -1;   // -1: the whole shop
  int NamedMode = 0;  // 0 all, 1 nominated, 2 free, 3 new, 4 returning, 5 regular
};
QStringList CustomerListByStaffSQL(const TCustomerListByStaffQuery& query);
// "  顧客数：N人" ... with the planned-date and return-rate parts (by visit date only the
// planned-date part).
QString CustomerListByStaffResultText(const TCustomerExInfoList& rows, bool byVisitDate);
// year"年"mm"月"dd"日("weekday")"; empty for a date that is not set (below 30).
QString CustomerListByStaffDateText(TDateTime date);
// A - B for the column of the list (0 to 8), as the grid sorts; the caller negates it for
// the descending order.
int CompareCustomerExInfos(const TCustomerExInfo* a, const TCustomerExInfo* b, int column);

// ---- bulk deletion ----
// Customers (numbers above 0) with no slip total on or after the date (0: none at all).
QStringList MaintenanceSearchSQL(TDateTime since);
// The same statement selecting the customer keys only.
QStringList MaintenanceKeySQL(const QStringList& searchSQL);
