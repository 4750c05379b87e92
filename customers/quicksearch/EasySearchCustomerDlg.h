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
// Two layouts by [SearchCustomer] EasySearchMode: 0 the automatic box with the shop list
// (PanelAuto), anything else the older layout with explicit choices of what is searched,
// how and for which sex, over the current shop only (PanelSelect); "検索実行" and
// "条件クリア" serve both.
//
// "顧客情報を見る" (shown when ExecuteWithWord asks for it) opens the selected customer, read
// again in full, in the customer editor connected with SetEasySearchCustomerEditor, and
// saves it after OK; the action 0 button closes like a double click, and the caller opens
// the record. The window keeps its position, size
// and last-visit column width in [EasySearchCustomer].

#include "ui/controls/XvButton.h"

#include <QList>
#include <QSet>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TCustomer;
class TCustomerList;
class TShop;

// The customer editor the dialog opens (true on OK; the dialog then saves the customer).
void SetEasySearchCustomerEditor(std::function<bool(TCustomer* customer)> edit);
bool HasEasySearchCustomerEditor();

class TEasySearchCustomerDlg : public TXvModalForm {
 public:
  explicit TEasySearchCustomerDlg(QWidget* parent = nullptr);
  ~TEasySearchCustomerDlg() override;

  bool Execute();
  bool ExecuteWithActions(const QSet<int>& actions, int& action);
  bool ExecuteWithWord(const QString& word, bool showInfoButton = false);
  bool ExecuteWithWordAndActions(const QString& word, const QSet<int>& actions, int& action);

  TCustomerList* Customers() const { return FCustomers.get(); }
  TCustomer* SelectedCustomer = nullptr;
  QSet<int> Actions;
  QList<TXvButton*> ActionButtons;
  int ChosenAction = 0;
  TShop* SearchShop = nullptr;
  bool SingleVisitType = true;

  QWidget* PanelAuto = nullptr;
  QLineEdit* EBoxSearchWord_Auto = nullptr;
  QComboBox* ComboShop = nullptr;
  // The layout with explicit choices: the box "検索文字" and the three choices, each in the
  // order of TEasySearchTarget, TEasySearchMethod and TEasySearchSex.
  QWidget* PanelSelect = nullptr;
  QLineEdit* EBoxSearchWord = nullptr;
  QGroupBox* RadioGroupTarget = nullptr;
  QGroupBox* RadioGroupMethod = nullptr;
  QGroupBox* RadioGroupSex = nullptr;
  QRadioButton* RadioTarget[3] = {nullptr, nullptr, nullptr};
  QRadioButton* RadioMethod[3] = {nullptr, nullptr, nullptr};
  QRadioButton* RadioSex[3] = {nullptr, nullptr, nullptr};
  TXvButton* ButtonSearch = nullptr;
  TXvButton* ButtonClear = nullptr;
  QTreeWidget* ListCustomer = nullptr;
  QLabel* LabelCount = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;
  TXvButton* ButtonShowInfo = nullptr;  // "顧客情報を見る"

  // The selected customer in the editor, saved after OK.
  void ShowSelectedCustomer();

  void ButtonSearchClick();
  void ButtonClearClick();
  // The layout of the search (EasySearchMode): false for the automatic one.
  bool ChoiceLayout() const { return FChoiceLayout; }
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
  void ResetLayout();
  void TargetChanged(int target);
  void SearchWithChoices();
  QLineEdit* ActiveSearchBox() const;
  void RestoreBounds();
  void StoreBounds();

  std::unique_ptr<TCustomerList> FCustomers;
  QList<int> FColumnTags;
  int FSortTag = -1;
  bool FSortDescending = false;
  bool FChoiceLayout = false;
  bool FShowInfoButton = false;
};

TEasySearchCustomerDlg* EasySearchCustomerDlg();
