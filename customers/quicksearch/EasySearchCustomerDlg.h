#pragma once
// TEasySearchCustomerDlg: the quick customer search at the counter. One box takes a
// customer number, a name, a reading or part of a telephone number (EasySearchCustomer.h
// works out which); the list shows the customers found with their last visit, sorts by a
// clicked column (a second click reverses) and hands back the chosen customer and, with
// action buttons, the action chosen.
//
// Hidden customer information (CustomerMask.h) masks the address in the list, and the
// telephone number where [Security] HideCustomerTel asks.
//
// Built: the automatic layout (EasySearchMode 0). Not yet: the layout with explicit choices,
// "顧客情報を見る" (the customer editor is not built), the window's stored size and position,
// and TCustomerIDDlg.

#include "ui/controls/XvButton.h"

#include <QList>
#include <QSet>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TCustomer;
class TCustomerList;
class TShop;

class TEasySearchCustomerDlg : public TXvModalForm {
 public:
  explicit TEasySearchCustomerDlg(QWidget* parent = nullptr);
  ~TEasySearchCustomerDlg() override;

  bool Execute();
  bool ExecuteWithActions(const QSet<int>& actions, int& action);
  bool ExecuteWithWord(const QString& word);
  bool ExecuteWithWordAndActions(const QString& word, const QSet<int>& actions, int& action);

  TCustomerList* Customers() const { return FCustomers.get(); }
  TCustomer* SelectedCustomer = nullptr;
  QSet<int> Actions;
  QList<TXvButton*> ActionButtons;
  int ChosenAction = 0;
  TShop* SearchShop = nullptr;
  bool SingleVisitType = true;

  QLineEdit* EBoxSearchWord_Auto = nullptr;
  QComboBox* ComboShop = nullptr;
  TXvButton* ButtonSearch = nullptr;
  TXvButton* ButtonClear = nullptr;
  QTreeWidget* ListCustomer = nullptr;
  QLabel* LabelCount = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;

  void ButtonSearchClick();
  void ButtonClearClick();
  // Sorts by the column with that tag; the same tag again reverses the order.
  void SortByTag(int tag);
  int SortTag() const { return FSortTag; }
  bool SortDescending() const { return FSortDescending; }

 private:
  bool Run(const QString& word, const QSet<int>& actions);
  void LayoutColumns();
  void FillList();
  void MakeActionButtons();
  void SelectionChanged();

  std::unique_ptr<TCustomerList> FCustomers;
  QList<int> FColumnTags;
  int FSortTag = -1;
  bool FSortDescending = false;
};

TEasySearchCustomerDlg* EasySearchCustomerDlg();
