#pragma once
// TFormActionList "イベント一覧" (GetFormActionList): the page that lists the direct-mail
// campaigns of one shop and month and makes new ones, empty ("新規作成") or by a purpose
// wizard that finds the customers of a typical occasion and opens the campaign editor on
// them.
//
// The shop: "本部" (no shop, campaigns stored under shop 0) first, then every enabled shop;
// the selector is shown and enabled only with the all-shops role, and a PC with the shop
// role starts on its own shop. The years run from the earliest to the latest campaign date
// of all shops (the current year added when missing); the months are tabs. The grid shows
// the shop's campaigns of the chosen month, newest first (a day's campaigns by number,
// reversed), and is read again on every refresh and every change of year, month or shop.
//
// "編集" (or a double click) reads the recipients of a campaign that has none yet and opens
// the editor without the selection rules; "新規作成" opens it on a new campaign, which is
// listed at once once it is stored (whatever its date). "削除" is refused with [DM]
// NeedPurpose; otherwise, after the question, a campaign whose row is gone from the table
// leaves the list; one that no row was found for stays listed.
//
// The wizards (ActionWizardSearch) each fill a new stored search whose option starts from
// its defaults: the page's shop becomes both the customers' shop and the visited shop (so a
// wizard for another shop's customers counts their visits at that shop, not at this PC's),
// then the wizard's own criteria. The search runs while the wait window is up; its
// customers become the recipients of a campaign with the wizard's title and remark, which
// goes through the editor with the selection rules and is stored when the editor gives
// true. "DM作成" does the same after the customer search dialog (a hook of the shell:
// without it the button is disabled). The campaigns of the wizards appear at the next
// reload of the grid.

#include "platform/rtl/DateUtils.h"
#include "ui/pages/FormCustomChild.h"

#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QTabBar;
class QTabWidget;
class TCustomerSearchOption;
class TCustomerSearchResult;
class TDMAction;
class TDMActionList;
class TShop;
class TStringGrid;
class TXvWaitDialog;

// The purpose wizards, in the order of their buttons.
enum class TActionWizard { Birthday, Lost, NewCustomer, Adult, Campaign };

// A wizard's campaign title and remark (Caption and Memo of the campaign it makes).
struct TActionWizardPlan {
  QString Title;
  QString Remark;
};

// Sets a search option that holds its defaults to what the wizard searches as of today: the
// shop (none: every shop) as the customers' and the visited shop, then the wizard's period,
// lost flag, birthday or customer types. Gives the campaign's title and remark.
TActionWizardPlan ActionWizardSearch(TActionWizard wizard, TCustomerSearchOption* option, TShop* shop,
                                     TDateTime today);

class TFormActionList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormActionList(QWidget* parent = nullptr);
  ~TFormActionList() override;

  void FormCreate() override;
  void RefreshPage() override;

  TShop* Shop() const { return FShop; }
  TDMActionList* Actions() const { return FActions.get(); }
  // The campaign of the current grid row; nil on the empty row.
  TDMAction* CurrentAction() const;
  // The selected year and month (0 when none is selected).
  int SelectedYear() const;
  int SelectedMonth() const;

  // Reads the shop's campaigns of the selected month and rebuilds the grid.
  void LoadDMList();
  void FillGrid();

  // Handlers.
  void ComboShopChange();
  void ButtonEditClick();
  void ButtonAddClick();
  void ButtonDelClick();
  void RunWizard(TActionWizard wizard);
  void ButtonActionListClick();
  // Runs the result's search (work tables, then the statement) under the wait window; false
  // (told, logged) when it failed.
  bool RunSearch(TCustomerSearchResult* result);

  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetDMTool = nullptr;
  QWidget* SheetDM = nullptr;
  QLabel* LabelTool = nullptr;
  QComboBox* ComboYearDM = nullptr;
  QTabBar* TabsMonthDM = nullptr;
  TStringGrid* GridDM = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonBirthdayDM = nullptr;
  TXvButton* ButtonLost = nullptr;
  TXvButton* ButtonNewCustomer = nullptr;
  TXvButton* ButtonAdult = nullptr;
  TXvButton* ButtonCampaign = nullptr;
  TXvButton* ButtonActionList = nullptr;
  std::unique_ptr<TXvWaitDialog> XvWaitDialog1;

 private:
  void FillYearsAndMonths();
  void FillGridRow(int row, TDMAction* action);
  // The editor on a new campaign of the found customers; stored when it gives true.
  void EditNewCampaign(TCustomerSearchResult* result, const QString& title, const QString& remark);
  bool StoreAction(TDMAction* action);

  TShop* FShop = nullptr;
  std::unique_ptr<TDMActionList> FActions;
  bool FFilling = false;
};

TFormActionList* GetFormActionList();
