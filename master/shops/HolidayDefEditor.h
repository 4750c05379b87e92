#pragma once
// THolidayDefEditor "休みの設定": edits one regular-holiday rule of a shop on a copy. Four
// kinds: every week on a weekday, the n-th weekday of every month, a day of every month, a
// date of every year. OK builds the rule's text first; a rule that has none (week below 1,
// 2月30日 ...) is refused with the rule's own message and the dialog stays open.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TShopHolidayItem;

class THolidayDefEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit THolidayDefEditor(QWidget* parent = nullptr);
  ~THolidayDefEditor() override;

  // The copy takes the rule; on OK the rule takes the copy and the result is true.
  bool Execute(TShopHolidayItem* rule);
  void LoadControls();
  void UpdateVisibility();
  void ButtonOKClick();
  TShopHolidayItem* Holiday() const { return FHoliday.get(); }

  QLineEdit* EBoxCaption = nullptr;
  QButtonGroup* RadioKind = nullptr;
  QGroupBox* GroupWeekday = nullptr;
  QButtonGroup* RadioWeekday = nullptr;
  QGroupBox* GroupWeek = nullptr;
  QSpinBox* SBoxWeek = nullptr;
  QGroupBox* GroupDate = nullptr;
  QSpinBox* SBoxMonth = nullptr;
  QLabel* LabelMonth = nullptr;
  QSpinBox* SBoxDay = nullptr;
  QLabel* LabelInfo = nullptr;

 protected:
  void FormCreate() override;
  void FormActivate() override;

 private:
  void Changed();

  std::unique_ptr<TShopHolidayItem> FHoliday;
  bool FLoading = false;
};

THolidayDefEditor* GetHolidayDefEditor();
