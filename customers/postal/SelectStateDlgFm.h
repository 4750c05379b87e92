#pragma once
// TSelectStateDlg "都道府県の選択": the prefectures a postal-code import keeps. StateList holds
// "name=code" lines (every prefecture with a code above 0 is offered, all checked); on OK
// SelectedStates holds the codes of the checked ones as decimal texts, in list order. The
// area choice checks exactly the prefectures of an area; OK needs at least one check.

#include "ui/controls/CustomSmallDlg.h"

#include <QStringList>

class QComboBox;
class QListWidget;

class TSelectStateDlg : public TCustomSmallDlg {
 public:
  explicit TSelectStateDlg(QWidget* parent = nullptr);

  QStringList StateList;
  QStringList SelectedStates;

  QLabel* Label1 = nullptr;
  QLabel* LabelArea = nullptr;
  QListWidget* CLBoxState = nullptr;
  QComboBox* ComboAreaSelect = nullptr;

  // Fills the list from StateList and shows the dialog; true on OK.
  bool Execute();
  // The codes of an area entry of ComboAreaSelect (entries 2 to 9).
  static QList<int> AreaStateCodes(int areaIndex);

  void ComboAreaSelectChange();
  void CLBoxStateClickCheck();
  // The checked codes into SelectedStates (run when the dialog closed with OK).
  void ButtonOKClick();

 protected:
  void FormCreate() override;
  void FormPaint(QPainter& p, const QRect& clip) override;
};
