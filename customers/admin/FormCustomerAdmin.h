#pragma once
// TFormCustomerAdmin ("顧客管理"): the hub through which every customer function is reached:
// the lists, the search, the ranking, the direct-mail and mail pages, the maintenance runs
// over all customers, the postal-code import and the customer export for Rivolo.
//
// Pages of other folders (the customer list, ranking, lists by staff, direct-mail and mail
// pages, the customer maintenance dialog) are opened through openers that the main window
// installs with SetCustomerAdminOpener; a button without an opener is disabled, so a page
// not built yet never appears as a fake page. The Rivolo export asks the function password
// and masks contact details while hidden customer information is locked (in the export).

#include "ui/pages/FormCustomChild.h"

#include <QMap>

#include <functional>

class QLabel;

class TFormCustomerAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormCustomerAdmin(QWidget* parent = nullptr);

  void UpdatePage() override;
  TXvButton* Button(const QString& name) const;
  void ButtonClick(const QString& name);

  void ButtonSearchCustomerClick();
  void ButtonExportRivoloClick();
  void ButtonImportPostNoClick();
  // The five runs over all customers, each after its question.
  bool ConfirmAndRun(const QString& name);

  QLabel* LabelInfo = nullptr;

 private:
  QList<TXvButton*> FButtons;
};

TFormCustomerAdmin* GetFormCustomerAdmin();
// Openers of the pages of other folders, by button name ("ButtonCustomerList",
// "ButtonCustomerRanking", "ButtonCustomerListByStaff" (date kind 0), "ButtonCustomerNextTime"
// (date kind 1), "ButtonActionList", "XvButton1", "ButtonCleanCustomer", "ButtonPrepaidCustomer").
void SetCustomerAdminOpener(const QString& buttonName, std::function<void(TFormCustomerAdmin* hub)> opener);
bool HasCustomerAdminOpener(const QString& buttonName);
