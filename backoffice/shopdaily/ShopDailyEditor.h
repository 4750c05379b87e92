#pragma once
// TShopDailyEditor "お店の設定": one shop day (TShopDailyData) in memory: open or closed
// (定休日), the opening and closing time, the weather, the day type (平日, 土日祝日), the
// sales weight and the staff count of each visit type. Each control writes its change into
// the record at once; the staff counts are written by OK only, and not at all when
// [ShopDaily] AutoStaffCount is on (the list then gives way to "スタッフ数自動取得"). A count
// that is not a number, or below 0, leaves its visit type's count as it was.
//
// The record is edited in place, also when the dialog is cancelled: callers that must not keep
// a cancelled change run the editor on a copy (EditShopDayCopy below).
//
// An hour of 24 or a minute of 60 carries over into the next hour or day (10時60分 is 11:00,
// 24時0分 midnight of the next day) rather than failing.

#include "ui/controls/CustomSmallDlg.h"

class QComboBox;
class QGroupBox;
class QLabel;
class TNValEdit;
class TShopDailyData;
class TStringGrid;
class TXvRadioGroup;
class TXvSpinEdit;

class TShopDailyEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TShopDailyEditor(QWidget* parent = nullptr);

  // LoadDay, then the dialog; true when it closed with OK.
  bool Execute(TShopDailyData* day);
  void LoadDay(TShopDailyData* day);
  TShopDailyData* Day() const { return FDay; }

  void SBoxOpenHourChange(QObject* Sender);
  void ComboWeatherChange();
  void VBoxSalesWeightChange();
  void RadioDayTypeClick();
  void RadioIsHolidayClick();
  void ButtonOKClick();

  QComboBox* ComboWeather = nullptr;
  TXvRadioGroup* RadioIsHoliday = nullptr;
  TXvRadioGroup* RadioDayType = nullptr;
  QGroupBox* GroupTime = nullptr;
  TXvSpinEdit* SBoxOpenHour = nullptr;     // Tag 1
  TXvSpinEdit* SBoxOpenMinute = nullptr;   // Tag 2
  TXvSpinEdit* SBoxCloseHour = nullptr;    // Tag 3
  TXvSpinEdit* SBoxCloseMinute = nullptr;  // Tag 4
  TStringGrid* VLEditStaffCount = nullptr;  // 来店種別 | スタッフ数, the visit type as row object
  QLabel* LabelAutoStaff = nullptr;
  TNValEdit* VBoxSalesWeight = nullptr;

 protected:
  void FormCreate() override;
  void FormActivate() override;

 private:
  // The weather entries, and the list or the label by [ShopDaily] AutoStaffCount.
  void Prepare();
  void ShowStaffCounts();
  TShopDailyData* FDay = nullptr;
  bool FLoading = false;
};

TShopDailyEditor* GetShopDailyEditor();

// Runs the editor on a copy of the day and takes the copy over into the day on OK only, so
// that a cancelled dialog leaves the day as it was. True on OK.
bool EditShopDayCopy(TShopDailyData* day);
