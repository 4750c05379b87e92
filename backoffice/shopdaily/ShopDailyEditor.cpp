/*
 * Shows one shop day in a dialog and writes the user's changes back into that record. LoadDay
 * stores the record in FDay, rebuilds the lists and sets the controls; from then on the change
 * handlers copy each control into FDay, while ButtonOKClick stores the staff counts. Setting a
 * control from code can fire the same signals as the user, so FLoading silences the spin, weather
 * and weight handlers during loading, and the disabled state of the radio groups does the same for
 * theirs. EditShopDayCopy wraps the dialog so that only OK reaches the caller's record.
 */
#include "backoffice/shopdaily/ShopDailyEditor.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kColVisitType = 0;
constexpr int kColCount = 1;

// The time with its hour (or minute) replaced and every other part kept; what passes the
// day's end carries into the next day.
TDateTime ReplaceTimePart(TDateTime value, int part, bool hour) {
  // Rebuilds the time from its parts in milliseconds instead of encoding it, so a part beyond its
  // normal range simply adds up. For 10:15 with the hour set to 24, 24 * 60 + 15 = 1455 minutes,
  // or 1.0104 days, which is 0:15 on the next day.
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(value, h, m, s, ms);
  if (hour)
    h = part;
  else
    m = part;
  const double day = std::floor(value);
  return day + (((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
}

// The tag identifies the box to SBoxOpenHourChange, which serves all four spin boxes and picks the
// time and its part by that number.
TXvSpinEdit* MakeSpin(QWidget* parent, const char* name, int tag, int maximum, int step) {
  auto* spin = new TXvSpinEdit(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setProperty("Tag", tag);
  spin->SetMinValue(0);
  spin->SetMaxValue(maximum);
  spin->setSingleStep(step);
  spin->setFixedWidth(52);
  return spin;
}

TXvRadioGroup* MakeRadio(QWidget* parent, const char* name, const QString& caption, const QStringList& items) {
  auto* radio = new TXvRadioGroup(parent);
  radio->setObjectName(QString::fromLatin1(name));
  radio->setTitle(caption);
  radio->SetItems(items);
  radio->SetColumns(static_cast<int>(items.size()));
  return radio;
}

// A staff count as typed: the number, -1 for text that is none.
double StaffCountOfText(const QString& text) {
  // A typed negative number is returned as it is; the caller's test for 0 or more refuses it
  // together with the -1 for unreadable text.
  double value = -1;
  return TryStrToFloat(text.trimmed(), value) ? value : -1;
}

}  // namespace

TShopDailyEditor::TShopDailyEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ShopDailyEditor"));
  setWindowTitle(QStringLiteral("お店の設定"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);

  auto* weather = new QHBoxLayout;
  weather->addWidget(new QLabel(QStringLiteral("今日の天気："), body));
  ComboWeather = new QComboBox(body);
  ComboWeather->setObjectName(QStringLiteral("ComboWeather"));
  ComboWeather->setFixedWidth(160);
  weather->addWidget(ComboWeather);
  weather->addStretch();
  layout->addLayout(weather);

  auto* radios = new QHBoxLayout;
  RadioIsHoliday = MakeRadio(body, "RadioIsHoliday", QStringLiteral("店舗"), {QStringLiteral("営業"), QStringLiteral("定休日")});
  RadioDayType =
      MakeRadio(body, "RadioDayType", QStringLiteral("日付の種別"), {QStringLiteral("平日"), QStringLiteral("土日祝日")});
  radios->addWidget(RadioIsHoliday);
  radios->addWidget(RadioDayType);
  layout->addLayout(radios);

  GroupTime = new QGroupBox(QStringLiteral("営業時間"), body);
  GroupTime->setObjectName(QStringLiteral("GroupTime"));
  {
    auto* times = new QHBoxLayout(GroupTime);
    SBoxOpenHour = MakeSpin(GroupTime, "SBoxOpenHour", 1, 24, 1);
    // A maximum of 60 with a step of 10 lets the arrows go one step past 50; ReplaceTimePart turns
    // that into the next full hour.
    SBoxOpenMinute = MakeSpin(GroupTime, "SBoxOpenMinute", 2, 60, 10);
    SBoxCloseHour = MakeSpin(GroupTime, "SBoxCloseHour", 3, 24, 1);
    SBoxCloseMinute = MakeSpin(GroupTime, "SBoxCloseMinute", 4, 60, 10);
    times->addWidget(new QLabel(QStringLiteral("開店時刻："), GroupTime));
    times->addWidget(SBoxOpenHour);
    times->addWidget(new QLabel(QStringLiteral("時"), GroupTime));
    times->addWidget(SBoxOpenMinute);
    times->addWidget(new QLabel(QStringLiteral("分"), GroupTime));
    times->addWidget(new QLabel(QStringLiteral("～"), GroupTime));
    times->addWidget(new QLabel(QStringLiteral("閉店時刻："), GroupTime));
    times->addWidget(SBoxCloseHour);
    times->addWidget(new QLabel(QStringLiteral("時"), GroupTime));
    times->addWidget(SBoxCloseMinute);
    times->addWidget(new QLabel(QStringLiteral("分"), GroupTime));
    times->addStretch();
  }
  layout->addWidget(GroupTime);

  VLEditStaffCount = new TStringGrid(body);
  VLEditStaffCount->setObjectName(QStringLiteral("VLEditStaffCount"));
  VLEditStaffCount->SetColCount(2);
  VLEditStaffCount->SetRowCount(2);
  VLEditStaffCount->SetFixedRows(1);
  // The visit type column is fixed, so only the counts can be typed over.
  VLEditStaffCount->SetFixedCols(1);
  VLEditStaffCount->SetColWidths(kColVisitType, 160);
  VLEditStaffCount->SetColWidths(kColCount, 120);
  VLEditStaffCount->SetOptions(VLEditStaffCount->Options() | goEditing);
  VLEditStaffCount->SetCells(kColVisitType, 0, QStringLiteral("来店種別"));
  VLEditStaffCount->SetCells(kColCount, 0, QStringLiteral("スタッフ数"));
  VLEditStaffCount->setMinimumHeight(120);
  layout->addWidget(VLEditStaffCount, 1);
  LabelAutoStaff = new QLabel(QStringLiteral("スタッフ数自動取得"), body);
  LabelAutoStaff->setObjectName(QStringLiteral("LabelAutoStaff"));
  LabelAutoStaff->hide();
  layout->addWidget(LabelAutoStaff);

  auto* weight = new QHBoxLayout;
  weight->addWidget(new QLabel(QStringLiteral("売上比率："), body));
  VBoxSalesWeight = new TNValEdit(body);
  VBoxSalesWeight->setObjectName(QStringLiteral("VBoxSalesWeight"));
  VBoxSalesWeight->SetMaxDigits(6);
  VBoxSalesWeight->setFixedWidth(80);
  weight->addWidget(VBoxSalesWeight);
  weight->addStretch();
  layout->addLayout(weight);
  SetBodyWidget(body);
  resize(472, 420);

  // The spin box is captured and passed on as the sender, because the shared handler reads its tag
  // and value. valueChanged also fires when code sets a value, which is why the handler tests
  // FLoading.
  for (TXvSpinEdit* spin : {SBoxOpenHour, SBoxOpenMinute, SBoxCloseHour, SBoxCloseMinute})
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, spin](int) { SBoxOpenHourChange(spin); });
  connect(ComboWeather, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { ComboWeatherChange(); });
  VBoxSalesWeight->OnChange = [this](QObject*) { VBoxSalesWeightChange(); };
  // This finds only the buttons that exist now, so the items must already be set, as MakeRadio
  // does. Buttons created later would not be connected.
  for (QRadioButton* b : RadioIsHoliday->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::clicked, this, [this](bool) { RadioIsHolidayClick(); });
  for (QRadioButton* b : RadioDayType->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::clicked, this, [this](bool) { RadioDayTypeClick(); });
}

void TShopDailyEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  // The button must not close the dialog on its own: ButtonOKClick has to store the staff counts
  // first and then calls done itself.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

void TShopDailyEditor::FormActivate() {
  TCustomSmallDlg::FormActivate();
  ComboWeather->setFocus();
}

void TShopDailyEditor::Prepare() {
  // The former flag is put back at the end instead of a plain false, so a caller that is already
  // loading stays in that state. Clearing and refilling the combo box changes its index, and
  // without the flag ComboWeatherChange would overwrite the weather of the day already held in
  // FDay.
  const bool loading = FLoading;
  FLoading = true;
  ComboWeather->clear();
  if (WeatherList)
    for (TNumberedObject* w : *WeatherList) AddItemObject(ComboWeather, w->GetCaption(), w);
  // Without an Environment the counts are treated as entered by hand and the list is shown.
  const bool automatic = Environment && Environment->ShopDaily.AutoStaffCount;
  LabelAutoStaff->setVisible(automatic);
  VLEditStaffCount->setVisible(!automatic);
  if (!automatic) {
    const int count = VisitTypeList ? VisitTypeList->Count() : 0;
    // One row below the header remains even without visit types; it has blank texts and a null row
    // object.
    VLEditStaffCount->SetRowCount(std::max(count + 1, 2));
    for (int r = 1; r < VLEditStaffCount->RowCount(); ++r) {
      TVisitType* v = r - 1 < count ? VisitTypeList->GetItem(r - 1) : nullptr;
      VLEditStaffCount->SetCells(kColVisitType, r, v ? v->GetCaption() : QString());
      VLEditStaffCount->SetCells(kColCount, r, v ? QStringLiteral("0") : QString());
      VLEditStaffCount->SetObjects(kColVisitType, r, v);
    }
  }
  FLoading = loading;
}

// Rebuilds the list from the keys of the day's own value line, replacing the rows Prepare made
// from VisitTypeList. It runs after loading and again whenever the day is switched between open
// and closed.
void TShopDailyEditor::ShowStaffCounts() {
  TValueLine* line = FDay ? FDay->StaffCounts() : nullptr;
  const int count = line && line->Keys ? line->Keys->Count() : 0;
  TStringGrid* list = VLEditStaffCount;
  list->HideEditor();
  list->SetRowCount(std::max(count + 1, 2));
  // The row objects are cleared with the texts, because ButtonOKClick stores a count for each row
  // that still has a visit type attached.
  for (int r = 1; r < list->RowCount(); ++r)
    for (int c = 0; c < 2; ++c) {
      list->SetCells(c, r, QString());
      list->SetObjects(c, r, nullptr);
    }
  const bool open = FDay && !FDay->Closed;
  for (int i = 0; i < count; ++i) {
    TNumberedObject* visitType = line->Keys->GetItem(i);
    list->SetCells(kColVisitType, i + 1, visitType->GetCaption());
    list->SetObjects(kColVisitType, i + 1, visitType);
    // A closed day shows a dash. StaffCountOfText reads it as -1, so OK leaves the stored count
    // alone.
    list->SetCells(kColCount, i + 1,
                   open ? FormatFloat(QStringLiteral("0.0"), line->GetValue(visitType)) : QStringLiteral("-"));
  }
  list->setEnabled(open);
  QPalette palette = list->palette();
  palette.setColor(QPalette::Text, open ? Qt::black : ToQColor(clBtnFace));
  list->setPalette(palette);
  list->InvalidateGrid();
}

void TShopDailyEditor::LoadDay(TShopDailyData* day) {
  // Set before Prepare and even when null: with a null FDay the handlers return at once and OK
  // stores nothing.
  FDay = day;
  Prepare();
  if (!day) return;
  // Prepare has restored the flag by now, so it is raised again for the assignments below.
  FLoading = true;
  SetHeaderText(day->GetCaption());
  // RadioIsHolidayClick and RadioDayTypeClick test the enabled state, not FLoading. Both groups
  // therefore stay disabled until every control has its value.
  RadioIsHoliday->setEnabled(false);
  RadioDayType->setEnabled(false);
  RadioIsHoliday->SetItemIndex(day->Closed ? 1 : 0);
  SBoxOpenHour->SetValue(HourOf(day->OpenTime));
  SBoxOpenMinute->SetValue(MinuteOf(day->OpenTime));
  SBoxCloseHour->SetValue(HourOf(day->CloseTime));
  SBoxCloseMinute->SetValue(MinuteOf(day->CloseTime));
  // Starting from no selection leaves the box empty when the day's weather is not among the
  // entries, instead of showing the first one.
  ComboWeather->setCurrentIndex(-1);
  for (int i = 0; i < ComboWeather->count(); ++i)
    if (ItemObject(ComboWeather, i) == day->Weather) ComboWeather->setCurrentIndex(i);
  RadioDayType->SetItemIndex(day->DayType);
  GroupTime->setEnabled(!day->Closed);
  ShowStaffCounts();
  VBoxSalesWeight->SetValue(day->SalesWeight);
  RadioIsHoliday->setEnabled(true);
  RadioDayType->setEnabled(true);
  FLoading = false;
}

bool TShopDailyEditor::Execute(TShopDailyData* day) {
  LoadDay(day);
  return ShowModal() == mrOk;
}

void TShopDailyEditor::SBoxOpenHourChange(QObject* Sender) {
  auto* spin = qobject_cast<TXvSpinEdit*>(Sender);
  if (FLoading || !FDay || !spin) return;
  switch (spin->property("Tag").toInt()) {
    case 1: FDay->OpenTime = ReplaceTimePart(FDay->OpenTime, spin->Value(), true); break;
    case 2: FDay->OpenTime = ReplaceTimePart(FDay->OpenTime, spin->Value(), false); break;
    case 3: FDay->CloseTime = ReplaceTimePart(FDay->CloseTime, spin->Value(), true); break;
    case 4: FDay->CloseTime = ReplaceTimePart(FDay->CloseTime, spin->Value(), false); break;
    default: break;
  }
}

void TShopDailyEditor::ComboWeatherChange() {
  if (FLoading || !FDay) return;
  const int index = ComboWeather->currentIndex();
  // The cast relies on Prepare, which attaches a TNumberedObject to each entry. No selection
  // stores a null weather.
  FDay->Weather = index >= 0 ? static_cast<TNumberedObject*>(ItemObject(ComboWeather, index)) : nullptr;
}

void TShopDailyEditor::VBoxSalesWeightChange() {
  if (FLoading || !FDay) return;
  FDay->SalesWeight = static_cast<double>(VBoxSalesWeight->Value());
}

void TShopDailyEditor::RadioDayTypeClick() {
  if (!RadioDayType->isEnabled() || !FDay) return;
  // ItemIndex is -1 when nothing is chosen, which would become 255 in the unsigned byte; max turns
  // it into 0.
  FDay->DayType = static_cast<uint8_t>(std::max(0, RadioDayType->ItemIndex()));
}

void TShopDailyEditor::RadioIsHolidayClick() {
  if (!RadioIsHoliday->isEnabled() || !FDay) return;
  // The record changes first, since the two steps below read FDay->Closed to enable the time group
  // and to redraw the counts.
  FDay->SetClosed(RadioIsHoliday->ItemIndex() == 1);
  GroupTime->setEnabled(!FDay->Closed);
  ShowStaffCounts();
}

void TShopDailyEditor::ButtonOKClick() {
  // isHidden reports the choice Prepare made between list and label, whether or not the window
  // around it is on screen. With automatic counts the block is skipped and the dialog just closes.
  if (FDay && !VLEditStaffCount->isHidden()) {
    VLEditStaffCount->HideEditor();
    TValueLine* line = FDay->StaffCounts();
    for (int r = 1; r < VLEditStaffCount->RowCount(); ++r) {
      const auto* visitType = static_cast<const TNumberedObject*>(VLEditStaffCount->Objects(kColVisitType, r));
      if (!visitType || !line) continue;
      const double count = StaffCountOfText(VLEditStaffCount->Cells(kColCount, r));
      // Only a visit type that already has an element in the line is written. "2.5" stores 2.5,
      // while "-" or "abc" gives -1 and keeps the old value without a message.
      if (count >= 0 && line->GetElement(visitType)) line->SetValue(visitType, count);
    }
  }
  done(mrOk);
}

TShopDailyEditor* GetShopDailyEditor() {
  static QPointer<TShopDailyEditor> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TShopDailyEditor>();
  return dlg;
}

bool EditShopDayCopy(TShopDailyData* day) {
  if (!day) return false;
  auto copy = TShopDailyData::NewForShop(day->Shop, day->Date);
  // The copy starts with the day's shop and date and then takes over its contents, so the dialog
  // never touches the caller's record.
  copy->Assign(day);
  if (!GetShopDailyEditor()->Execute(copy.get())) return false;
  day->Assign(copy.get());
  return true;
}
