#pragma once
// TFormCostList "経費一覧": one day's cash book of a shop or of all shops. The front desk adds
// the morning float, incomes and expenses, edits and deletes them and counts the register
// money; the page shows the day's cash sales, the computed register money (cash sales + the
// signed sum of the entries) and, once counted, the counted money with its excess or
// shortage. Without the front-desk role the page is read-only; the shop choice shows only
// with the all-shops role.
//
// Every change is stored first and the day is then read again, so the list shows what is
// stored: an entry that could not be stored is told and not listed. A new entry belongs to
// the PC's own shop. The register count is stored for the PC's own shop only, so counting is
// offered while the page shows that shop.
//
// The slip list of the shown day is a page of another part: OnShowSlipList, set by the main
// window (its button is disabled while the hook is empty).

#include "frontdesk/cashbook/VesmarCostClasses.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "ui/pages/FormCustomChild.h"

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QPainter;
class TShop;
class TStringGrid;

class TFormCostList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormCostList(QWidget* parent = nullptr);
  ~TFormCostList() override;

  void FormCreate() override;
  void RefreshPage() override;
  void UpdatePage() override;

  void SetDate(TDateTime date);
  void SetShop(TShop* shop);
  TDateTime ShownDate() const { return FDate; }
  TShop* Shop() const { return FShop; }
  TCostList* Costs() const { return FCosts.get(); }
  const TMoneyCount& Counts() const { return FCounts; }
  Currency RegisterMoney() const { return FRegisterMoney; }

  // The entry of a grid row; nil for the header or an empty row.
  TCostItem* RowEntry(int row) const;
  void FillGrid();
  void UpdateTotals();

  // A new entry of the shown day for the PC's own shop (kind: the category or nil).
  void AddEntry(TNumberedObject* kind, int costType, Currency price);
  void ButtonEditCostClick();
  void ButtonDelCostClick();
  void ButtonCountRegisterMoneyClick();

  // The slip list set to the day, returning to this page.
  std::function<void(TFormCostList* page, TDateTime date)> OnShowSlipList;

  TXvButton* ButtonAddMorning = nullptr;
  TXvButton* ButtonAddIn = nullptr;
  TXvButton* ButtonAddOut = nullptr;
  TXvButton* ButtonEditCost = nullptr;
  TXvButton* ButtonDelCost = nullptr;
  TXvButton* ButtonCountRegisterMoney2 = nullptr;
  TXvButton* ButtonSlipList = nullptr;
  QDateEdit* DBoxDate = nullptr;
  TXvButton* ButtonPrev = nullptr;  // tag 0
  TXvButton* ButtonNext = nullptr;  // tag 1
  TXvButton* ButtonCountRegisterMoney = nullptr;
  QLabel* LabelCashSales = nullptr;
  QLabel* LabelTotalCost = nullptr;
  QLabel* LabelRegisterMoney = nullptr;
  QLabel* LabelRegisterMoneyReal = nullptr;
  QLabel* LabelRegisterMoneyRealStatus = nullptr;
  TStringGrid* GridCost = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;

 private:
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void ShowCountedMoney();
  bool ShowsOwnShop() const;
  void Reload() { SetDate(FDate); }

  std::unique_ptr<TCostList> FCosts;
  TDateTime FDate = 0;
  Currency FCashSales;
  TMoneyCount FCounts{};
  Currency FRegisterMoney;
  Currency FCountedMoney;
  TShop* FShop = nullptr;
  int FStartShopID = 0;
  int FEndShopID = 9999;
  bool FLoading = false;
};

TFormCostList* GetFormCostList();
// The page's OnShowSlipList, set at start without making the page: the page takes it when it
// is made (and at once if it exists).
void SetCostListSlipListOpener(std::function<void(TFormCostList* page, TDateTime date)> opener);

// The today page's cash book: a new entry of today for the PC's shop in the entry dialog
// (the morning float with its category), stored on OK; true when stored. The money count of
// today edited and stored; true when stored. A failure is told here.
bool NewTodayCostEntry(int costType, Currency amount, bool builtInCategory);
bool EditTodayMoneyCount();
