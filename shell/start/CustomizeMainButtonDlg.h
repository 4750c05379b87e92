#pragma once
// TCustomizeMainButtonDlg: which of the offered command buttons (tag 1) the main window
// shows. Each item (TCheckAndButton) is a borderless panel of 83 x 89 pixels holding a copy
// of the button (caption and hint) at 4,4 and the check box "表示する" under it; the items
// run in rows from 8,8, 4 pixels apart. The checks come from [MainButtons] (default
// checked); OK writes them back.

#include "ui/controls/CustomSmallDlg.h"

#include <QCheckBox>
#include <QList>
#include <QScrollArea>

class TCheckAndButton : public QWidget {
 public:
  TCheckAndButton(QWidget* parent, const TXvButton* source);
  QString ButtonName;
  TXvButton* Button = nullptr;
  QCheckBox* CheckBox = nullptr;
};

class TCustomizeMainButtonDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCustomizeMainButtonDlg(QWidget* parent = nullptr);

  QScrollArea* SCBoxButtons = nullptr;
  QWidget* SCBoxButtonsArea = nullptr;
  QList<TCheckAndButton*> Items;

  // Builds the items for the buttons with tag 1 and sets their checks from the INI file.
  void Build(const QList<TXvButton*>& buttons, const QString& iniFileName);
  void LayoutItems();
  // Shows the dialog; on OK writes the checks to [MainButtons] and gives true.
  bool Execute(const QString& iniFileName);
};

// The dialog, made on first use.
TCustomizeMainButtonDlg* GetCustomizeMainButtonDlg();
