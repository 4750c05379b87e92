#pragma once
// TFormCustomerList "顧客管理": the everyday list of one shop's customers on three tabs: by
// the first kana of the reading ("かな別表示"), all by number ("ID順表示"), and those lacking
// chosen items ("入力未完了リスト"). From it customers are added, edited and deleted, found by
// the quick search, searched in detail (through the hook of CustomerListHooks.h) and
// imported from a vCard file. Hidden customer information is masked (CustomerMask.h).
//
// Each load of a kana sub-tab adds a list to FKanaLists under its character (earlier ones
// stay); a new customer goes into the first list of its reading's first character.

#include "ui/pages/FormCustomChild.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QTabBar;
class QTabWidget;
class TCustomer;
class TCustomerList;
class TShop;
class TStringGrid;

class TFormCustomerList : public TFormCustomChild {
  Q_OBJECT
 public:
  static constexpr int ColCount = 15;

  explicit TFormCustomerList(QWidget* parent = nullptr);
  ~TFormCustomerList() override;

  void FormCreate() override;
  bool CanShowPage() override;

  void TabsKanaChange();
  void TabsKana2Change();
  void LoadIDList();
  void LoadIncompleteList();
  void PageCustomerChange();
  void FillCustomerGrid(TStringGrid* grid, TCustomerList* list);
  void ButtonAddCustomerClick();
  void ButtonEditCustomerClick();
  void ButtonDelCustomerClick();
  void ButtonEasySearchCustomerClick();
  void ButtonSearchIDClick();
  void ButtonSearchCustomerClick();
  void popImportClick();
  void ComboShopChange();
  void CLBoxFieldClickCheck();
  // Adds a saved new customer to the first cached kana list of its reading's first
  // character; true when there was one.
  bool AddToKanaList(TCustomer* customer);

  static QString ColumnTitle(int column);
  QString CellText(const TCustomer* customer, int column) const;
  TCustomerList* KanaList(const QString& kana) const;  // the first one loaded for it
  int KanaListCount() const { return static_cast<int>(FKanaLists.size()); }
  TCustomerList* IDList() const { return FIDList.get(); }
  TCustomerList* IncompleteList() const { return FIncompleteList.get(); }
  TStringGrid* CurrentGrid() const { return FCurrentGrid; }
  TCustomerList* CurrentList() const { return FCurrentList; }
  QList<int> CompleteParams() const { return FCompleteParams; }
  void SetCompleteParams(const QList<int>& kinds);
  TCustomer* CurrentCustomer() const;

  QTabWidget* PageCustomer = nullptr;
  QWidget* SheetKana = nullptr;
  QWidget* SheetID = nullptr;
  QWidget* SheetNotComplete = nullptr;
  QTabBar* TabsKana = nullptr;
  QTabBar* TabsKana2 = nullptr;
  TStringGrid* GridKana = nullptr;
  TStringGrid* GridID = nullptr;
  TStringGrid* GridNoComplete = nullptr;
  QLabel* LabelStatusKana = nullptr;
  QLabel* LabelStatusID = nullptr;
  QLabel* LabelCheckInfo = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QListWidget* CLBoxField = nullptr;
  TXvButton* ButtonAddCustomer = nullptr;
  TXvButton* ButtonEditCustomer = nullptr;
  TXvButton* ButtonDelCustomer = nullptr;
  TXvButton* ButtonEasySearchCustomer = nullptr;
  TXvButton* ButtonSearchID = nullptr;
  TXvButton* ButtonSearchCustomer = nullptr;
  TXvButton* ButtonSelectFields = nullptr;

  TShop* FShop = nullptr;

 private:
  void SetupGrid(TStringGrid* grid);
  void FillRow(TStringGrid* grid, int row, TCustomer* customer);
  void EditAndSave(TCustomer* customer, TStringGrid* grid, int row);
  std::vector<std::pair<QString, std::unique_ptr<TCustomerList>>> FKanaLists;
  std::unique_ptr<TCustomerList> FIDList;
  std::unique_ptr<TCustomerList> FIncompleteList;
  TStringGrid* FCurrentGrid = nullptr;
  TCustomerList* FCurrentList = nullptr;
  QList<int> FCompleteParams;
};

TFormCustomerList* GetFormCustomerList();
