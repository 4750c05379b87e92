#pragma once
// TFrameCustomer "顧客検索": the main window's customer box. A customer number opens the
// customer editor at once; a name, a reading or a telephone number (and a number that no
// customer of the shop has) opens the quick search with the actions "情報表示" and "来店".
// A visit or a reservation asked for in the editor is handed to OnVisit / OnReserve (the
// reception page and its reservation book), after the record was saved. A failed save is
// shown as "保存に失敗しました" on both ways and nothing else happens.

#include "ui/controls/FrameTool.h"

#include <functional>
#include <memory>

class QComboBox;
class TCustomer;
class TCustomerList;
class TStringList;

class TFrameCustomer : public TFrameTool {
  Q_OBJECT
 public:
  explicit TFrameCustomer(QWidget* parent = nullptr);
  ~TFrameCustomer() override;

  QComboBox* HComboKey = nullptr;  // remembers the numbers opened
  TXvButton* ButtonRun = nullptr;

  void ButtonRunClick();
  // True when the shop has a customer with the number (the editor was then shown).
  bool OpenCustomerByID(int customerID);

  // The reception page checks the customer in; the reservation book starts a reservation.
  std::function<void(TCustomer* customer)> OnVisit;
  std::function<void(TCustomer* customer)> OnReserve;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SearchByWord(const QString& word);
  void CarryOut(TCustomer* customer, bool visit, bool reserve);
  std::unique_ptr<TCustomerList> FCustomers;
  std::unique_ptr<TStringList> FStrings;
};
