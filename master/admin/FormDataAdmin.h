#pragma once
// TFormDataAdmin "データ管理": the menu of every administration page of master data, goods,
// shop management, scores and staff evaluation. Each button shows its page with this page
// as the page to go back to. The pages of other parts of the program register their
// accessors here (SetDataAdminPage) when they are built; until then their buttons are shown
// disabled. The label button prints barcode labels of the retail items, as many of each as
// the goods part's item-and-count picker (SetItemCountPicker) asks for.

#include "ui/pages/FormCustomChild.h"

#include <QMap>
#include <QString>

#include <functional>

class QLabel;
class QPrinter;

using TDataAdminPageAccessor = std::function<TFormCustomChild*()>;
// The page of a button (by the button's name, "ButtonItemStock" ...); an empty accessor
// takes it away again.
void SetDataAdminPage(const QString& buttonName, TDataAdminPageAccessor accessor);
// Lets the user set the count of labels of each retail item (in the item's Tag, which is 0
// for every item before the call); true on OK.
void SetItemCountPicker(std::function<bool()> picker);
bool HasDataAdminPage(const QString& buttonName);
bool HasItemCountPicker();

class TFormDataAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormDataAdmin(QWidget* parent = nullptr);

  // The buttons shown by the roles (goods register, master administration) and enabled
  // where their page is there.
  void UpdatePage() override;
  TXvButton* Button(const QString& name) const;
  QList<TXvButton*> Buttons() const { return FButtons; }
  void ButtonClick(const QString& name);
  // The labels of every retail item, its count times; nothing on Cancel. nullptr prints on
  // the program's printer.
  void ButtonBarcodePrintClick(QPrinter* printer = nullptr);

  QLabel* LabelInfo = nullptr;

 private:
  QList<TXvButton*> FButtons;
};

TFormDataAdmin* GetFormDataAdmin();
