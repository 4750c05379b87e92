// The shop day editor on a day of shop 1 (visit types ヘア and ネイル), driven through the
// scripted dialog service: the closed day, the typed staff counts, the automatic staff
// counts, and the copy its callers edit, so that a cancelled dialog leaves no trace in the
// day shown by the today page or stored.
#include "ShopDailyPageFixture.h"

#include "backoffice/shopdaily/ShopDailyEditor.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "frontdesk/today/VesmarTodayFm.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/XvSpinEdit.h"

#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QRadioButton>

namespace vesmar::test {
namespace {

// Opens the shop day editor on a prepared day and checks what its controls show, what they write
// into the record and what remains after OK or Cancel. The folder class supplies the tables, the
// master data and the day; its Next queues one run of the editor, which the following Execute or
// click on the today page uses up. Most tests hand their record straight to Execute, while the
// last goes through the page and its EditShopDayCopy callback.
const TDateTime kEditorDay = EncodeDate(2024, 4, 2);

// Extends the shop daily folder with the tables the day editor and the today page work on.
// Construction order matters: tables first, then the weather rows, then the master data, so that
// WeatherList can find the weathers 1 and 2.
class TShopDayEditorFolder : public TShopDailyFolder {
 public:
  explicit TShopDayEditorFolder(const QString& more = QString()) : TShopDailyFolder(ShopDailyIni(true, false, false, more)) {
    TDModuleNew creator(F.DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* t : {"D_Shop.db", "D_Staff.db", "D_Visit.db", "Schedule_Staff.db", "Weather.db", "Cost.db",
                          "Coin_Cnt.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    F.Exec(QStringLiteral("INSERT INTO Weather (WeatherID, Caption, Status) VALUES (1, '晴れ', 0), (2, '雨', 0)"));
    F.Master();
  }
  // Runs before the base class destructor, so the editor is gone before the folder and the
  // scripted dialogs are.
  ~TShopDayEditorFolder() { delete GetShopDailyEditor(); }

  // An open day with 10:00 to 19:00 and the counts 3 (ヘア) and 2 (ネイル).
  std::unique_ptr<TShopDailyData> Day() const {
    auto day = TShopDailyData::NewForShop(ShopList->FindByID(1), kEditorDay);
    day->SetClosed(false);
    day->OpenTime = EncodeTime(10, 0, 0, 0);
    day->CloseTime = EncodeTime(19, 0, 0, 0);
    day->StaffCounts()->SetValue(VisitTypeList->FindByID(1), 3);
    day->StaffCounts()->SetValue(VisitTypeList->FindByID(2), 2);
    return day;
  }
  // The next run of the editor: drive, then OK (or Cancel when ok is false).
  void Next(std::function<void(TShopDailyEditor&)> drive, bool ok = true) {
    // Captures by value, since the handler runs only after Next has returned.
    Dialogs.Push(TDialogAnswer::FormDriven([drive, ok](QDialog& form) {
      auto& editor = static_cast<TShopDailyEditor&>(form);
      drive(editor);
      // Cancel skips ButtonOKClick and ends the dialog with whatever drive has changed so far.
      if (!ok) return static_cast<int>(mrCancel);
      editor.ButtonOKClick();
      return editor.result();
    }));
  }
};

double CountOf(const TShopDailyData& day, int visitType) {
  return day.StaffCounts()->GetValue(VisitTypeList->FindByID(visitType));
}

// The count grid as caption=count texts, without the header row 0.
QStringList CountTexts(const TShopDailyEditor& e) {
  QStringList texts;
  for (int r = 1; r < e.VLEditStaffCount->RowCount(); ++r)
    texts << e.VLEditStaffCount->Cells(0, r) + u'=' + e.VLEditStaffCount->Cells(1, r);
  return texts;
}

TEST(ShopDayEditor, LoadsTheDayAndWritesEachChangeAtOnce) {
  TShopDayEditorFolder f;
  auto day = f.Day();
  // Weather, day type and weight are set to something other than the first choice, so a control
  // left unfilled would show up below.
  day->Weather = WeatherList->FindByID(2);
  day->DayType = 1;
  day->SalesWeight = 1.5;
  f.Next([](TShopDailyEditor& e) {
    EXPECT_EQ(e.HeaderText(), QStringLiteral("2024年4月2日 火曜日 のお店"));
    EXPECT_EQ(e.ComboWeather->currentText(), QStringLiteral("雨"));
    EXPECT_EQ(e.ComboWeather->count(), 2);
    EXPECT_EQ(e.RadioDayType->ItemIndex(), 1);
    EXPECT_EQ(e.RadioIsHoliday->ItemIndex(), 0);
    EXPECT_EQ(e.SBoxOpenHour->Value(), 10);
    EXPECT_EQ(e.SBoxCloseHour->Value(), 19);
    EXPECT_TRUE(e.GroupTime->isEnabled());
    // indexOf gives -1 for a widget that is not in the layout, so this holds all four time boxes
    // to the group's layout.
    for (QWidget* spin : {static_cast<QWidget*>(e.SBoxOpenHour), static_cast<QWidget*>(e.SBoxOpenMinute),
                          static_cast<QWidget*>(e.SBoxCloseHour), static_cast<QWidget*>(e.SBoxCloseMinute)})
      EXPECT_GE(e.GroupTime->layout()->indexOf(spin), 0) << spin->objectName().toStdString();
    EXPECT_EQ(CountTexts(e), (QStringList{"ヘア=3.0", "ネイル=2.0"}));
    EXPECT_EQ(e.VLEditStaffCount->FixedRows(), 1);
    EXPECT_EQ(e.VLEditStaffCount->Cells(1, 0), QStringLiteral("スタッフ数"));
    EXPECT_TRUE(e.VLEditStaffCount->isEnabled());
    EXPECT_DOUBLE_EQ(static_cast<double>(e.VBoxSalesWeight->Value()), 1.5);
    // Each control writes into the record at once.
    e.SBoxOpenMinute->SetValue(30);
    e.SBoxCloseHour->SetValue(20);
    e.SBoxCloseMinute->SetValue(60);  // carries into the next hour
    e.ComboWeather->setCurrentIndex(0);
    e.RadioDayType->findChildren<QRadioButton*>().at(0)->click();
    e.VBoxSalesWeight->SetValue(2);
    // These checks run before Next clicks OK, so the values can only come from the controls' own
    // change handling.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), e.Day()->OpenTime), QStringLiteral("10:30"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), e.Day()->CloseTime), QStringLiteral("21:00"));
    EXPECT_EQ(e.Day()->Weather, WeatherList->FindByID(1));
    EXPECT_EQ(e.Day()->DayType, 0);
    EXPECT_DOUBLE_EQ(e.Day()->SalesWeight, 2.0);
  });
  EXPECT_TRUE(GetShopDailyEditor()->Execute(day.get()));
}

TEST(ShopDayEditor, ClosedDayDisablesTheTimesAndStoresNoCounts) {
  TShopDayEditorFolder f;
  auto day = f.Day();
  f.Next([](TShopDailyEditor& e) {
    e.RadioIsHoliday->findChildren<QRadioButton*>().at(1)->click();
    EXPECT_TRUE(e.Day()->Closed);
    EXPECT_FALSE(e.GroupTime->isEnabled());
    // The dashes are display only: the record keeps its counts of 3 and 2, as the checks after
    // Execute show, and reopening the day brings them back.
    EXPECT_EQ(CountTexts(e), (QStringList{"ヘア=-", "ネイル=-"}));
    EXPECT_FALSE(e.VLEditStaffCount->isEnabled());
  });
  ASSERT_TRUE(GetShopDailyEditor()->Execute(day.get()));
  EXPECT_TRUE(day->Closed);
  EXPECT_EQ(CountOf(*day, 1), 3);
  EXPECT_EQ(CountOf(*day, 2), 2);

  // Loading a closed day shows it so; opening it again shows the counts.
  f.Next([](TShopDailyEditor& e) {
    EXPECT_EQ(e.RadioIsHoliday->ItemIndex(), 1);
    EXPECT_FALSE(e.GroupTime->isEnabled());
    e.RadioIsHoliday->findChildren<QRadioButton*>().at(0)->click();
    EXPECT_TRUE(e.GroupTime->isEnabled());
    EXPECT_EQ(CountTexts(e), (QStringList{"ヘア=3.0", "ネイル=2.0"}));
  });
  ASSERT_TRUE(GetShopDailyEditor()->Execute(day.get()));
  EXPECT_FALSE(day->Closed);
}

TEST(ShopDayEditor, TypedStaffCounts) {
  TShopDayEditorFolder f;
  struct Row {
    const char* typed;
    double stored;
  };
  // Text that is no number, and negative numbers, leave the count at 3. Fractions and 0 are taken,
  // and blanks around a number are ignored.
  const Row rows[] = {{"abc", 3}, {"-1", 3}, {"-", 3}, {"2.5", 2.5}, {"0", 0}, {" 4 ", 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    // A new day for each row, so a refused entry is measured against 3 and not against what the
    // row before it stored.
    auto day = f.Day();
    const QString typed = QString::fromUtf8(row.typed);
    f.Next([typed](TShopDailyEditor& e) { e.VLEditStaffCount->SetCells(1, 1, typed); });
    ASSERT_TRUE(GetShopDailyEditor()->Execute(day.get()));
    EXPECT_EQ(CountOf(*day, 1), row.stored);
    EXPECT_EQ(CountOf(*day, 2), 2) << "the other row as it was";
  }
}

TEST(ShopDayEditor, AutomaticStaffCountsAreNotEdited) {
  TShopDayEditorFolder f(QStringLiteral("[ShopDaily]\nAutoStaffCount=1\n"));
  auto day = f.Day();
  f.Next([](TShopDailyEditor& e) {
    EXPECT_FALSE(e.LabelAutoStaff->isHidden());
    EXPECT_TRUE(e.VLEditStaffCount->isHidden());
    // Writes into the hidden grid all the same; the count must stay 3 and not become 7.
    e.VLEditStaffCount->SetCells(1, 1, QStringLiteral("7"));
  });
  ASSERT_TRUE(GetShopDailyEditor()->Execute(day.get()));
  EXPECT_EQ(CountOf(*day, 1), 3);
}

TEST(ShopDayEditor, TheCallersEditACopyAndTakeItOverOnOK) {
  // Set before the page is made, so that the day the page loads as today is kEditorDay.
  FixedClock clock(kEditorDay + EncodeTime(12, 0, 0, 0));
  TShopDayEditorFolder f;
  TShopDailyData* today = TodayShopData();  // the page loads it again for today
  today->Shop = ShopList->FindByID(1);
  today->SetDate(kEditorDay);
  today->SetClosed(false);
  today->OpenTime = EncodeTime(10, 0, 0, 0);
  today->CloseTime = EncodeTime(19, 0, 0, 0);
  // Stored first because the page reads the day from the table; values set only in memory would be
  // replaced on loading.
  ASSERT_TRUE(GetDModuleToday()->SaveShopDay(today));
  TFormVesmarToday page;
  page.Init();
  page.OnEditShopDay = EditShopDayCopy;
  ShowPage(&page, nullptr);
  const QString shown = page.LabelOpenTime->text();
  ASSERT_EQ(shown, QStringLiteral("10時00分"));

  // Cancel after a changed opening hour: the day, the page and the stored row as they were.
  f.Next([](TShopDailyEditor& e) { e.SBoxOpenHour->SetValue(8); }, false);
  page.ButtonEditTodayData->Click();
  // Shows that the editor really opened and used its answer; without this the unchanged values
  // below would also pass if the button did nothing.
  EXPECT_EQ(f.Dialogs.Pending(), 0);
  EXPECT_EQ(HourOf(today->OpenTime), 10);
  EXPECT_EQ(page.LabelOpenTime->text(), shown);
  // A separate record read from the table, so the stored row is checked apart from the day in
  // memory.
  auto stored = TShopDailyData::NewForShop(ShopList->FindByID(1), kEditorDay);
  GetDModuleToday()->LoadShopDay(stored.get());
  EXPECT_EQ(HourOf(stored->OpenTime), 10);

  // OK: the change is taken over, shown and stored.
  f.Next([](TShopDailyEditor& e) { e.SBoxOpenHour->SetValue(8); });
  page.ButtonEditTodayData->Click();
  EXPECT_EQ(HourOf(today->OpenTime), 8);
  EXPECT_EQ(page.LabelOpenTime->text(), QStringLiteral("08時00分"));
  // Loads over the same record, which held hour 10 from the check after Cancel.
  GetDModuleToday()->LoadShopDay(stored.get());
  EXPECT_EQ(HourOf(stored->OpenTime), 8);
}

}  // namespace
}  // namespace vesmar::test
