#pragma once
// TFrameReserve ("予約一覧"): the tool frame on the reservation tab of the main window's shop
// sheet. It lists today's reservations of the current shop (time, customer) and checks a
// reserved customer in directly ("来店": a new in-shop slip from the reservation, the
// reservation marked visited) or opens the customer's record.

#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "ui/controls/FrameTool.h"

#include <QTreeWidget>

#include <functional>
#include <memory>

class TFrameReserve : public TFrameTool {
  Q_OBJECT
 public:
  explicit TFrameReserve(QWidget* parent = nullptr);
  ~TFrameReserve() override;

  TXvButton* ButtonDetail = nullptr;        // "来店"
  TXvButton* ButtonCustomerInfo = nullptr;  // the customer button
  QTreeWidget* ListReserve = nullptr;

  std::function<void(QObject* Sender)> FOnVisit;
  // The customer editor without its check-in and reservation buttons; true on OK.
  std::function<bool(TCustomer* customer)> OnEditCustomer;

  TReserveItemList* Reserves() const { return FReserves.get(); }
  void RefreshList();
  void LoadToday();
  void SortByColumn(int column);
  TReserveItem* SelectedReserve() const;
  void ButtonDetailClick();
  void ButtonCustomerInfoClick();

 private:
  void FillRows();
  std::unique_ptr<TReserveItemList> FReserves;
};

// The sort state of the list: program-wide, column 0 ascending at start.
extern int ReserveListSortColumn;
extern bool ReserveListSortDescending;
