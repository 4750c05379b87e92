/*
 * Lets the user tick which buttons to show and keeps the ticks in an INI file. Build makes one
 * item per offered button and reads its state, LayoutItems places the items, and Execute writes
 * one value per item. Build has to run before Execute, with the same file name, since Execute
 * works on the Items list alone.
 */
#include "shell/start/CustomizeMainButtonDlg.h"

#include "platform/inifile/IniFiles.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

TCheckAndButton::TCheckAndButton(QWidget* parent, const TXvButton* source) : QWidget(parent) {
  setFixedSize(83, 89);
  ButtonName = source->objectName();
  Button = new TXvButton(this);
  Button->setObjectName(ButtonName);
  Button->SetCaption(source->Caption());
  Button->setToolTip(source->toolTip());
  // Larger buttons are cut to 75 x 60, so the check box ends at 4 + 60 + 2 + 20 = 86 and fits the
  // fixed height of 89.
  Button->setGeometry(4, 4, std::min(75, source->width()), std::min(60, source->height()));
  CheckBox = new QCheckBox(QStringLiteral("表示する"), this);
  CheckBox->setObjectName(QStringLiteral("Check") + ButtonName);
  CheckBox->setGeometry(4, 4 + Button->height() + 2, 79, 20);
}

TCustomizeMainButtonDlg::TCustomizeMainButtonDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CustomizeMainButtonDlg"));
  setWindowTitle(QStringLiteral("ボタンのカスタマイズ"));
  SetHeaderText(QStringLiteral("表示するボタンを選択してください"));
  resize(420, 380);
  SCBoxButtons = new QScrollArea(this);
  SCBoxButtons->setObjectName(QStringLiteral("SCBoxButtons"));
  SCBoxButtonsArea = new QWidget();
  SCBoxButtons->setWidget(SCBoxButtonsArea);
  SCBoxButtons->setGeometry(8, 56, 404, 260);
}

void TCustomizeMainButtonDlg::Build(const QList<TXvButton*>& buttons, const QString& iniFileName) {
  // Deleting the items also takes them out of the scroll area, so a repeated Build starts empty.
  qDeleteAll(Items);
  Items.clear();
  const TIniFile ini(iniFileName);
  for (const TXvButton* b : buttons) {
    if (b->Tag != 1) continue;
    auto* item = new TCheckAndButton(SCBoxButtonsArea, b);
    item->CheckBox->setChecked(ini.ReadBool(QStringLiteral("MainButtons"), b->objectName(), true));
    Items.append(item);
  }
  LayoutItems();
}

void TCustomizeMainButtonDlg::LayoutItems() {
  // The box's own width: its viewport has no size of its own until the dialog was shown.
  const int boxWidth = SCBoxButtons->width();
  int left = 8, top = 8, bottom = 8;
  for (TCheckAndButton* item : Items) {
    item->move(left, top);
    bottom = std::max(bottom, top + item->height());
    left += item->width() + 4;
    // With the box 404 wide and items 83 wide, left is 269 after three items (376, still fits) and
    // 356 after four (463, wraps), which gives four per row.
    if (item->width() + left + 24 > boxWidth) {
      left = 8;
      top = bottom + 4;
    }
  }
  SCBoxButtonsArea->resize(boxWidth - 2 * SCBoxButtons->frameWidth(), bottom + 8);
}

bool TCustomizeMainButtonDlg::Execute(const QString& iniFileName) {
  // Cancel leaves the file untouched; the changed ticks stay on the items until the next Build.
  if (ShowModal() != mrOk) return false;
  TIniFile ini(iniFileName);
  for (const TCheckAndButton* item : Items)
    ini.WriteBool(QStringLiteral("MainButtons"), item->ButtonName, item->CheckBox->isChecked());
  return true;
}

TCustomizeMainButtonDlg* GetCustomizeMainButtonDlg() {
  static QPointer<TCustomizeMainButtonDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TCustomizeMainButtonDlg>(nullptr);
  return dlg;
}
