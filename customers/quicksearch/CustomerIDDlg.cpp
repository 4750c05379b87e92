/*
 * Asks for a shop and a customer number in one shared modal dialog. AskCustomerNumber fetches that
 * dialog and runs Execute, which fills the shop list, shows the values it was given and waits.
 * Meanwhile the signal handlers keep SelectedShop and CustomerID in step with the two boxes, and
 * ButtonOKClick closes with mrOk. The caller's variables are written only after an OK.
 */
#include "customers/quicksearch/CustomerIDDlg.h"
#include "customers/quicksearch/EasySearchEntry.h"

#include "core/model/ShopClasses.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

TCustomerIDDlg::TCustomerIDDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CustomerIDDlg"));
  setWindowTitle(QStringLiteral("顧客IDを指定"));
  SetHeaderText(QStringLiteral("顧客コードを指定してください"));
  resize(320, 190);
  auto* l1 = new QLabel(QStringLiteral("店舗"), this);
  l1->setGeometry(16, 60, 80, 22);
  ComboShop = new QComboBox(this);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setGeometry(100, 60, 200, 22);
  auto* l2 = new QLabel(QStringLiteral("顧客ID"), this);
  l2->setGeometry(16, 92, 80, 22);
  EBoxCustomerID = new QComboBox(this);
  EBoxCustomerID->setObjectName(QStringLiteral("EBoxCustomerID"));
  EBoxCustomerID->setEditable(true);
  // Enter alone adds nothing to the drop-down; ButtonOKClick inserts the accepted number itself,
  // at the top and without duplicates.
  EBoxCustomerID->setInsertPolicy(QComboBox::NoInsert);
  EBoxCustomerID->setGeometry(100, 92, 200, 22);
  EBoxCustomerID->setAttribute(Qt::WA_InputMethodEnabled, false);
  connect(EBoxCustomerID, &QComboBox::editTextChanged, this, [this](const QString& t) { EditChange(t); });
  connect(ComboShop, &QComboBox::currentIndexChanged, this, [this](int i) { ComboShopChange(i); });
  connect(EBoxCustomerID->lineEdit(), &QLineEdit::returnPressed, this, [this] { ButtonOKClick(); });
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

void TCustomerIDDlg::EditChange(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (ok && n > 0) CustomerID = n;
}

void TCustomerIDDlg::ComboShopChange(int index) {
  SelectedShop = index >= 0 ? static_cast<TShop*>(ComboShop->itemData(index).value<void*>()) : nullptr;
}

bool TCustomerIDDlg::ButtonOKClick() {
  const QString typed = QString::number(CustomerID);
  if (EBoxCustomerID->findText(typed) < 0) EBoxCustomerID->insertItem(0, typed);
  SetModalResult(mrOk);
  done(mrOk);
  return true;
}

bool TCustomerIDDlg::Execute(int& customerID, TShop* shop) {
  // Refilling the box would otherwise run ComboShopChange. With the signals blocked, a shop that
  // is not in ShopList keeps its place in SelectedShop although the box then shows no entry (index
  // -1).
  ComboShop->blockSignals(true);
  ComboShop->clear();
  if (ShopList)
    for (TShop* s : *ShopList) ComboShop->addItem(s->GetCaption(), QVariant::fromValue<void*>(s));
  SelectedShop = shop ? shop : CurrentShop;
  ComboShop->setCurrentIndex(ComboShop->findData(QVariant::fromValue<void*>(SelectedShop)));
  ComboShop->blockSignals(false);
  // Set before the text: with a number of 0 or less the box is emptied, and EditChange ignores an
  // empty text, so an earlier number would otherwise remain.
  CustomerID = customerID;
  EBoxCustomerID->setEditText(customerID > 0 ? QString::number(customerID) : QString());
  if (ShowModal() != mrOk) return false;
  customerID = CustomerID;
  return true;
}

TCustomerIDDlg* GetCustomerIDDlg() {
  static QPointer<TCustomerIDDlg> dialog;
  // The QPointer turns null once the dialog is destroyed, so a later call builds a new one instead
  // of using a dangling pointer.
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TCustomerIDDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

bool AskCustomerNumber(int& customerID, TShop* shop, TShop*& chosenShop) {
  TCustomerIDDlg* dlg = GetCustomerIDDlg();
  if (!dlg->Execute(customerID, shop)) return false;
  chosenShop = dlg->SelectedShop;
  return true;
}
