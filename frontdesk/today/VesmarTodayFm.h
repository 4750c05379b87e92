#pragma once
// TFormVesmarToday ("今日のお店"): the today page of a shop PC. The day's opening data
// (TodayShopData), the staff attendance with clock-in and clock-out (TodayTimeCards and
// WorkingStaffs), the day's sales and the check of the register money.
//
// Opening the page records the day as a business day of the shop (the day is saved with
// its time cards). The pages and dialogs of the back office that some buttons open (the
// shop-day editor, the cash-book entry and money-count dialogs, the slip lists, the daily
// totals, the attendance list) and the fingerprint check are hooks that the main window
// connects; a button whose hook is empty stays disabled.

#include "platform/rtl/Currency.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

#include <QLabel>
#include <QTreeWidget>

#include <functional>
#include <memory>

class TShopDailyData;
class TShopResult;
class TStaff;
class TTimeCard;

class TFormVesmarToday : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormVesmarToday(QWidget* parent = nullptr);
  ~TFormVesmarToday() override;

  // Hooks of the back office and the fingerprint check.
  std::function<bool(TShopDailyData* day)> OnEditShopDay;  // the shop-day editor; true on OK
  // A new cash-book entry of today: direction +1/-1, the proposed amount, the built-in
  // category (the morning float). True when the entry was stored.
  std::function<bool(int costType, Currency amount, bool builtInCategory)> OnNewCostEntry;
  std::function<void()> OnShowCostList;        // the cash-book list set to today
  std::function<bool()> OnEditMoneyCount;      // today's money count edited and stored
  std::function<void()> OnShowSlipList;        // the slip list set to today
  std::function<void()> OnShowDailyTotal;      // the shop's daily totals of today
  std::function<void()> OnShowPosRegSlipList;  // the register's slip list of today
  std::function<void()> OnShowAttendanceList;  // the daily attendance list
  // The fingerprint verification: true when confirmed, staff the identified member.
  std::function<bool(TStaff*& staff)> OnFingerAuth;

  QLabel* LabelDate = nullptr;
  QLabel* LabelWeather = nullptr;
  QLabel* LabelOpenTime = nullptr;
  QLabel* LabelCloseTime = nullptr;
  QLabel* LabelStatus = nullptr;
  QLabel* LabelDayType = nullptr;
  TXvButton* ButtonEditTodayData = nullptr;
  QTreeWidget* ListVTimeCards = nullptr;
  TXvButton* ButtonStaffIn = nullptr;   // "出勤", Tag 0
  TXvButton* ButtonStaffOut = nullptr;  // "退出", Tag 1
  TXvButton* ButtonHelpStaff = nullptr;
  TXvButton* ButtonFingerPrint = nullptr;
  TXvButton* ButtonAttendanceList = nullptr;
  QWidget* PanelShopSales = nullptr;
  QLabel* LabelTaxInfo = nullptr;
  TStringGrid* GridTotal = nullptr;
  TXvButton* ButtonSlipList = nullptr;
  TXvButton* ButtonDailyTotal = nullptr;
  QWidget* PanelRegSales = nullptr;
  QLabel* LabelCustomerCount = nullptr;
  QLabel* LabelCashCount = nullptr;
  QLabel* LabelAverage = nullptr;
  QLabel* LabelSalesWithoutTax = nullptr;
  QLabel* LabelTax = nullptr;
  QLabel* LabelSalesWithTax = nullptr;
  QLabel* LabelCashSalesWithTax = nullptr;
  QLabel* LabelCardSalesWithTax = nullptr;
  TXvButton* XvButton2 = nullptr;
  TXvButton* ButtonDailyTotal2 = nullptr;
  QWidget* PanelRegister = nullptr;
  QLabel* LabelCashSales = nullptr;
  QLabel* LabelCostBalance = nullptr;
  QLabel* LabelRegisterCalc = nullptr;
  QLabel* LabelRegisterReal = nullptr;
  QLabel* LabelRegisterStatus = nullptr;
  TXvButton* ButtonMoning = nullptr;   // "朝釣銭", Tag 1
  TXvButton* ButtonIncome = nullptr;   // "入金", Tag 2
  TXvButton* ButtonOutgo = nullptr;    // "出金", Tag 3
  TXvButton* ButtonCostDetail = nullptr;
  TXvButton* ButtonRegisterMoneyReal = nullptr;

  TShopResult* Result() const { return FResult.get(); }

  void FormCreate() override;
  void FormActivate() override;
  void RefreshPage() override;

  void LoadTodayTimeCards();
  void RefreshShopData();
  void RefreshTimeCardList();
  void RefreshShopSales();
  void RefreshRegSales();
  void RefreshRegister();

  // Row texts of a card: name, in, out, status, memo; icon 0 in the shop, 1 not.
  QStringList ListVTimeCardsData(const TTimeCard* card, int& imageIndex) const;
  static QString CardStatusText(const TTimeCard* card);
  void ListVTimeCardsChange();
  void ButtonEditTodayDataClick();
  void ButtonStaffInClick(int tag);
  void ListVTimeCardsDblClick();
  void ButtonHelpStaffClick();
  void ButtonFingerPrintClick();
  void ButtonMoningClick(int tag);
  void ButtonRegisterMoneyRealClick();
  void IniFileInfo1Click();

  // The cards of the selected rows, in list order.
  QList<TTimeCard*> SelectedCards() const;

 private:
  void AddHelpStaffCard(TStaff* staff);
  void UpdateWorking(TTimeCard* card);
  std::unique_ptr<TShopResult> FResult;
};

TFormVesmarToday* GetFormVesmarToday();
