#pragma once
// TFormDailyAttendanceList ("勤怠状況一覧"): the time cards of one shop and one day, one
// row per staff member; a card is corrected with the time-card dialog or cleared, the list
// printed, and the monthly attendance page opened from here.
//
// Clearing a card goes through the same access gate as correcting it and, on a shared data
// folder, holds the staff member's time-card lock while it writes. A card that cannot be
// written is reported and the day is read again, so the rows show what is stored.

#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "ui/controls/StringGrid.h"
#include "ui/pages/FormCustomChild.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

#include <memory>

class TShop;
class TShopDailyData;

class TFormDailyAttendanceList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormDailyAttendanceList(QWidget* parent = nullptr);
  ~TFormDailyAttendanceList() override;

  void SetDate(TDateTime date);
  void SetShop(TShop* shop);
  TDateTime ShownDate() const { return FDate; }
  TShop* ShownShop() const { return FShop; }
  TTimeCardList* Cards() const { return FCards.get(); }
  TShopDailyData* ShopDay() const { return FShopDay.get(); }

  void InitControls();
  void Reload();
  void InitGrid();
  void FillRow(int row, TTimeCard* card);
  void UpdateButtons();
  void ButtonNextClick(int tag);
  void ComboShopChange();
  void ButtonEditClick();
  void ButtonDelClick();
  void ButtonPrintClick();
  void XvButton4Click();
  void RefreshPage() override;

  QWidget* PanelParam = nullptr;
  QWidget* PanelOffice = nullptr;
  QLabel* LabelShop = nullptr;
  QComboBox* ComboShop = nullptr;
  QWidget* Panel1 = nullptr;
  QDateEdit* DBoxDate = nullptr;
  TXvButton* ButtonNext = nullptr;
  TXvButton* ButtonPrev = nullptr;
  QLabel* LabelShopInfo = nullptr;
  TStringGrid* GridTimeCard = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* XvButton4 = nullptr;

 protected:
  void FormCreate() override;

 private:
  TTimeCard* SelectedCard() const;
  void GridTimeCardDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  TDateTime FDate = 0;
  TShop* FShop = nullptr;
  std::unique_ptr<TShopDailyData> FShopDay;
  std::unique_ptr<TTimeCardList> FCards;
  bool FLoading = false;
};

TFormDailyAttendanceList* GetFormDailyAttendanceList();
