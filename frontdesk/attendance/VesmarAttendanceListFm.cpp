/*
 * Shows the attendance of one period in two grids, one staff member by day and all listed staff by
 * day, and lets single cards be corrected, cleared, printed and exported. TermChanged fixes the
 * period and loads the shop days, which must be in place before LoadData builds the grids and
 * fills them. FillList loads the cards of every listed person into FCardLists, and FillDetail
 * shows the chosen person's cards out of the same lists. Grid cells carry plain pointers to these
 * cards, valid as long as FCardLists holds them. FFilling marks changes to the combo boxes made by
 * code, so that their handlers do nothing.
 */
#include "frontdesk/attendance/VesmarAttendanceListFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/AttendanceEdit.h"
#include "frontdesk/attendance/AttendancePrint.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "frontdesk/attendance/AttendanceRows.h"
#include "frontdesk/attendance/VesmarAttendanceListOfDayFm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

namespace {

// The order number goes into the button's help context. The constructor numbers its own buttons 1
// to 3 and gives 4 and 5 to the inherited print and export buttons.
TXvButton* MonthListToolButton(QWidget* parent, const char* name, const QString& caption, int order,
                               int width = 75) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(width, 65);
  SetHelpContext(b, order);
  return b;
}

// Stores a number in a grid cell's object pointer. Such a pointer is not an address and must not
// be dereferenced; an empty cell reads back as 0.
void* MonthListTag(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
int MonthListTagValue(void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }

// Splits a date number of the form yyyymmdd: 20241201 gives 2024, 12 and 1. Zero, negative and
// impossible dates give 0, which callers take as no date.
TDateTime MonthListDateOfID(int id) {
  TDateTime date = 0;
  if (id <= 0 || !TryEncodeDate(id / 10000, id / 100 % 100, id % 100, date)) return 0;
  return date;
}

// Empties the header and fixed cells too. BuildGrids calls it before resizing, so no text or
// pointer of the former period is left in a cell that stays.
void MonthListClearGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

int MonthOfDate(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return m;
}

}  // namespace

TFormAttendanceList::TFormAttendanceList(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FStaffs(std::make_unique<TStaffList>(false)),
      FDays(std::make_unique<TShopDailyDataList>(true)) {
  setObjectName(QStringLiteral("FormAttendanceList"));
  SetCaption(QStringLiteral("勤怠管理"));
  ButtonEdit = MonthListToolButton(ToolBar, "ButtonEdit", QStringLiteral("修正"), 1);
  ButtonDel = MonthListToolButton(ToolBar, "ButtonDel", QStringLiteral("取り消し"), 2);
  XvButton3 = MonthListToolButton(ToolBar, "XvButton3", QStringLiteral("日勤表"), 3);
  SetHelpContext(ButtonPrint, 4);
  ButtonExport->SetCaption(QStringLiteral("CSV出力"));
  SetHelpContext(ButtonExport, 5);
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  XvButton3->OnClick = [this](QObject*) { XvButton3Click(); };

  // The closing day and the attendance period it gives, above the sheets.
  PanelLastDay = new QWidget(ClientArea);
  auto* last = new QHBoxLayout(PanelLastDay);
  last->setContentsMargins(8, 0, 0, 0);
  last->addWidget(new QLabel(QStringLiteral("締日："), PanelLastDay));
  RadioLastDayNormal = new QRadioButton(QStringLiteral("月末"), PanelLastDay);
  RadioLastDayOther = new QRadioButton(QStringLiteral("月末以外"), PanelLastDay);
  SBoxLastDay = new QSpinBox(PanelLastDay);
  // 0 is allowed and has the same effect as month end, because ComputeAttendancePeriod takes
  // values outside 1 to 31 as the calendar month.
  SBoxLastDay->setRange(0, 31);
  LabelLastDay = new QLabel(QStringLiteral("日"), PanelLastDay);
  ButtonApplyLastDate = new TXvButton(PanelLastDay);
  ButtonApplyLastDate->SetCaption(QStringLiteral("適用"));
  SetControlHint(ButtonApplyLastDate, QStringLiteral("締め日の設定を適用します"));
  LabelMonth = new QLabel(PanelLastDay);
  for (QWidget* w : std::initializer_list<QWidget*>{RadioLastDayNormal, RadioLastDayOther, SBoxLastDay, LabelLastDay,
                                                    ButtonApplyLastDate, LabelMonth})
    last->addWidget(w);
  last->addStretch();
  // One connection covers both radio buttons, since toggled is also emitted when this button loses
  // its mark to the other.
  connect(RadioLastDayNormal, &QRadioButton::toggled, this, [this](bool) { RadioLastDayNormalClick(); });
  ButtonApplyLastDate->OnClick = [this](QObject*) { ButtonApplyLastDateClick(); };

  PageMain = new QTabWidget(ClientArea);
  SheetStaff = new QWidget;
  auto* staffSheet = new QVBoxLayout(SheetStaff);
  auto* panel1 = new QHBoxLayout;
  panel1->addWidget(new QLabel(QStringLiteral("スタッフ名"), SheetStaff));
  ComboStaff = new QComboBox(SheetStaff);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMaxVisibleItems(20);
  LabelStaffInfo = new QLabel(SheetStaff);
  panel1->addWidget(ComboStaff);
  panel1->addWidget(LabelStaffInfo);
  panel1->addStretch();
  GridDetail = new TStringGrid(SheetStaff);
  GridDetail->setObjectName(QStringLiteral("GridDetail"));
  LabelMsg = new QLabel(SheetStaff);
  staffSheet->addLayout(panel1);
  staffSheet->addWidget(GridDetail, 1);
  staffSheet->addWidget(LabelMsg);
  SheetList = new QWidget;
  auto* listSheet = new QVBoxLayout(SheetList);
  auto* panel2 = new QHBoxLayout;
  panel2->addWidget(new QLabel(QStringLiteral("表示項目"), SheetList));
  ComboDataType = new QComboBox(SheetList);
  ComboDataType->setObjectName(QStringLiteral("ComboDataType"));
  ComboDataType->addItems({QStringLiteral("勤務状況"), QStringLiteral("勤務時間"), QStringLiteral("実働時間")});
  panel2->addWidget(ComboDataType);
  panel2->addStretch();
  GridList = new TStringGrid(SheetList);
  GridList->setObjectName(QStringLiteral("GridList"));
  listSheet->addLayout(panel2);
  listSheet->addWidget(GridList, 1);
  // The sheets were created without a parent; adding them here hands them to the tab widget.
  PageMain->addTab(SheetStaff, QStringLiteral("スタッフ別詳細"));
  PageMain->addTab(SheetList, QStringLiteral("スタッフ一覧"));
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) { UpdateButtons(); });
  connect(ComboStaff, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { ComboStaffChange(); });
  connect(ComboDataType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
    if (!FFilling) FillList();
  });

  for (TStringGrid* grid : {GridDetail, GridList}) {
    grid->SetDefaultRowHeight(18);
    grid->SetOptions(grid->Options() | goColSizing | goRowSelect);
    // The grids draw no cells themselves, so each cell's background and text come from the two
    // draw hooks below.
    grid->SetDefaultDrawing(false);
  }
  GridDetail->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawDetailCell(canvas, col, row, rect);
  };
  GridList->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawListCell(canvas, col, row, rect);
  };
  // The edit buttons depend on the selected row, so they are checked again after each click.
  GridDetail->OnClick = [this](QObject*) { UpdateButtons(); };
  GridDetail->OnDblClick = [this](QObject*) { ButtonEditClick(); };

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PanelLastDay);
  client->addWidget(PageMain, 1);
}

TFormAttendanceList::~TFormAttendanceList() = default;

void TFormAttendanceList::InitControls() {
  // Keeps the reset of the display item from running FillList before the page has a period.
  FFilling = true;
  ComboDataType->setCurrentIndex(0);
  FFilling = false;
  AllowAllShops = false;
  TFormCustomTermAnalyze::InitControls();
  SetTermMode(1);
  PageMain->setCurrentWidget(SheetStaff);
  LoadClosingDay();
  SetTaxType(0);
  const TTimeCardEnv* tc = Environment ? Environment->TimeCard.get() : nullptr;
  // The note on how working time is calculated appears when rounding is set for the arrival or the
  // leaving time.
  const bool rounding = tc && (tc->InTimeRoundType != 0 || tc->OutTimeRoundType != 0);
  LabelMsg->setVisible(rounding);
  if (rounding) LabelMsg->setText(QStringLiteral("　勤務時間の計算方法：") + tc->GetTimeRoundText());
}

// Puts the stored closing day into the controls. A stored 45 shows as 31, and anything below 1
// selects month end.
void TFormAttendanceList::LoadClosingDay() {
  const int lastDay = Environment ? Environment->AttendanceList.LastDay : 0;
  SBoxLastDay->setValue(std::max(0, std::min(31, lastDay)));
  (lastDay < 1 ? RadioLastDayNormal : RadioLastDayOther)->setChecked(true);
  // toggled is not emitted when the button already had its mark, so the day box is shown or hidden
  // by a direct call.
  RadioLastDayNormalClick();
}

void TFormAttendanceList::RadioLastDayNormalClick() {
  const bool other = RadioLastDayOther->isChecked();
  SBoxLastDay->setVisible(other);
  LabelLastDay->setVisible(other);
}

// Month end is stored as 0. The setting is saved before the page reloads, and without an
// Environment the period still changes on screen.
void TFormAttendanceList::ButtonApplyLastDateClick() {
  const int lastDay = RadioLastDayNormal->isChecked() ? 0 : SBoxLastDay->value();
  if (Environment) {
    Environment->AttendanceList.LastDay = lastDay;
    SaveAttendanceListEnv(lastDay, Environment->AttendanceList.ShowWorkMinutes);
  }
  TermChanged();
}

// Takes the closing day from the controls, not from the stored setting, and the month from
// StartDate.
void TFormAttendanceList::ComputePeriod() {
  const int lastDay = RadioLastDayOther->isChecked() ? SBoxLastDay->value() : 0;
  ComputeAttendancePeriod(YearOf(StartDate), MonthOf(StartDate), lastDay, FStart, FEnd);
}

void TFormAttendanceList::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  UpdateButtons();
  TermChanged();
}

// Order matters here: the period first, then the shop days for it, then the inherited handling.
// FillList and FillDetail look up opening hours and closed days in FDays by date.
void TFormAttendanceList::TermChanged() {
  ComputePeriod();
  LabelMonth->setText(QStringLiteral("（") + FormatDateTime(QStringLiteral("m\"/\"d"), FStart) + QStringLiteral("～") +
                      FormatDateTime(QStringLiteral("m\"/\"d"), FEnd) + QStringLiteral("）"));
  FDays->Clear();
  FDays->SetShop(Shop);
  FDays->Build(FStart, FEnd);
  try {
    GetDModuleToday()->LoadShopDays(FDays.get(), false);
  } catch (const std::exception& e) {
    // A failed read of the shop days is logged and the page goes on with the days that Build made.
    AddErrorLogLine(QStringLiteral(" [勤怠管理] ") + QString::fromUtf8(e.what()));
  }
  TFormCustomTermAnalyze::TermChanged();
}

// BuildGrids has to run before FillList, which relies on the staff rows and on the dates stored in
// the header cells.
void TFormAttendanceList::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  try {
    BuildGrids();
    FillList();
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [勤怠管理] ") + QString::fromUtf8(e.what()));
  }
  // Outside the try block, so the detail sheet and the buttons are brought up to date after an
  // error as well.
  ShowStaff();
}

TShopDailyData* TFormAttendanceList::ShopDayOf(TDateTime date) const { return FDays->FindByDate(date); }

// FCardLists and FCardListStaffIDs run in parallel: the same index belongs to the same person.
// Gives nullptr for no staff member or one whose cards were not loaded.
TTimeCardList* TFormAttendanceList::CardsOf(const TStaff* staff) const {
  if (!staff) return nullptr;
  for (size_t i = 0; i < FCardListStaffIDs.size(); ++i)
    if (FCardListStaffIDs[i] == staff->ID()) return FCardLists[i].get();
  return nullptr;
}

bool TFormAttendanceList::DetailShown() const { return PageMain->currentWidget() == SheetStaff; }

// Lists the people who have cards in the period and adds the shop's members, or the active staff
// when no shop is chosen. Someone who worked here but is not a member therefore still has a row.
void TFormAttendanceList::BuildGrids() {
  const int shopID = Shop ? Shop->ID() : 0;
  // Without a shop the range 0 to 32767 is passed in place of a single shop ID.
  GetDModuleToday()->LoadStaffsOfTerm(Shop ? shopID : 0, Shop ? shopID : 32767, FStart, FEnd, FStaffs.get());
  const TStaffList* members = Shop ? Shop->StaffList() : ActiveStaffList;
  if (members)
    for (TStaff* staff : *members)
      if (!FStaffs->FindByID(staff->ID())) FStaffs->AddItem(staff, false);
  FStaffs->Sort([](const TNumberedObject* a, const TNumberedObject* b) { return a->ID() - b->ID(); });

  // Both ends count: 21 December to 20 January gives 31 days. The detail grid then has 33 rows,
  // namely the header, 31 days and the total.
  const int days = static_cast<int>(std::floor(FEnd) - std::floor(FStart)) + 1;
  const TDateTime month = Month();
  MonthListClearGrid(GridDetail);
  GridDetail->SetColCount(acColumnCount);
  GridDetail->SetRowCount(std::max(3, days + 2));
  GridDetail->SetFixedCols(1);
  GridDetail->SetFixedRows(1);
  GridDetail->SetCells(0, 0, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), month));
  const QStringList headers = AttendanceHeaders();
  static const int widths[acColumnCount] = {72, 64, 40, 40, 64, 64, 40, 40, 64, 64, 220};
  for (int c = 1; c < acColumnCount; ++c) GridDetail->SetCells(c, 0, headers[c]);
  for (int c = 0; c < acColumnCount; ++c) GridDetail->SetColWidths(c, widths[c]);
  // The day with its weekday ("12月01日(火)") in its whole.
  GridDetail->SetColWidths(0, GridValueWidth(GridDetail, QStringLiteral("00月00日(水)"), widths[0]));
  // The column is hidden by its width and not removed, so the column numbers of TAttendanceColumn
  // still fit.
  if (Environment && !Environment->AttendanceList.ShowWorkMinutes) GridDetail->SetColWidths(acWorkMinutes, -1);
  // Starts at a value no month has, so the first row names its month. After that the month appears
  // where it changes: in a period from 21 December on 21 December and again on 1 January.
  int lastMonth = -1;
  for (int i = 0; i < days; ++i) {
    const TDateTime date = std::floor(FStart) + i;
    const int m = MonthOfDate(date);
    GridDetail->SetCells(0, i + 1,
                         FormatDateTime(m != lastMonth ? QStringLiteral("m\"月\"dd\"日\"(ddd)") : QStringLiteral("dd\"日\"(ddd)"),
                                        date));
    // The row's date as a number; FindDayRow and ButtonEditClick read it back from here. The total
    // row has none.
    GridDetail->SetObjects(0, i + 1, MonthListTag(DateToID(date)));
    lastMonth = m;
  }
  GridDetail->SetCells(0, days + 1, QStringLiteral("合計"));

  MonthListClearGrid(GridList);
  GridList->SetRowCount(std::max(2, FStaffs->Count() + 1));
  // Two fixed columns for name and total, then one column per day, so day i stands in column i +
  // 2.
  GridList->SetColCount(std::max(3, days + 2));
  GridList->SetFixedRows(1);
  GridList->SetFixedCols(2);
  GridList->SetDefaultColWidth(48);
  GridList->SetColWidths(0, 100);
  GridList->SetColWidths(1, 60);
  GridList->SetRowHeights(0, 32);
  GridList->SetCells(0, 0, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), month));
  GridList->SetCells(1, 0, QStringLiteral("実働計"));
  for (int i = 0; i < FStaffs->Count(); ++i) {
    GridList->SetCells(0, i + 1, FStaffs->GetItem(i)->GetFullName());
    GridList->SetObjects(0, i + 1, FStaffs->GetItem(i));
  }
  lastMonth = -1;
  for (int i = 0; i < days; ++i) {
    const TDateTime date = std::floor(FStart) + i;
    const int m = MonthOfDate(date);
    // A header that names the month has two lines, which is why row 0 is made higher.
    GridList->SetCells(i + 2, 0,
                       m != lastMonth ? FormatDateTime(QStringLiteral("m\"月\""), date) + QStringLiteral("\r\n") +
                                            FormatDateTime(QStringLiteral("d(ddd)"), date)
                                      : FormatDateTime(QStringLiteral("d(ddd)"), date));
    // FillList takes each column's date from this tag and not from the header text.
    GridList->SetObjects(i + 2, 0, MonthListTag(DateToID(date)));
    lastMonth = m;
  }

  // Clearing and refilling the box emits index changes; without the flag each would show a person
  // whose cards are not loaded yet.
  FFilling = true;
  ComboStaff->clear();
  for (TStaff* staff : *FStaffs) AddItemObject(ComboStaff, staff->GetFullName(), staff);
  FFilling = false;
  // Each rebuild goes back to the first person in ID order.
  FStaff = FStaffs->Count() > 0 ? FStaffs->GetItem(0) : nullptr;
  if (ComboStaff->count() > 0) ComboStaff->setCurrentIndex(0);
}

// Reads the cards of the listed staff again, then writes the display item chosen in ComboDataType
// into the list grid. Column 1 holds the person's total or summary and the later columns hold one
// day each.
void TFormAttendanceList::FillList() {
  FCardLists.clear();
  // Cleared along with the card lists, because CardsOf pairs the two by index.
  FCardListStaffIDs.clear();
  TDModuleToday* records = GetDModuleToday();
  for (TStaff* staff : *FStaffs) {
    auto list = std::make_unique<TTimeCardList>(true);
    records->LoadStaffTimeCards(Shop, staff, FStart, FEnd, list.get(), true);
    FCardLists.push_back(std::move(list));
    FCardListStaffIDs.push_back(staff->ID());
  }
  // Starts at row 1 and column 1 so that the dates in the header and the names in column 0 remain.
  for (int r = 1; r < GridList->RowCount(); ++r)
    for (int c = 1; c < GridList->ColCount(); ++c) {
      GridList->SetCells(c, r, QString());
      GridList->SetObjects(c, r, nullptr);
    }
  // A box without a selection gives -1, which is raised to 0 to stay within the three captions.
  const int type = std::max(0, ComboDataType->currentIndex());
  static const char16_t* const captions[3] = {u"勤怠状況", u"勤務合計", u"実働合計"};
  GridList->SetCells(1, 0, QString::fromUtf16(captions[type]));
  // The attendance summary is a whole sentence and needs the wide column; the totals are short
  // times.
  GridList->SetColWidths(1, type == 0 ? 220 : 60);
  for (int r = 1; r <= FStaffs->Count(); ++r) {
    TTimeCardList* cards = CardsOf(FStaffs->GetItem(r - 1));
    int totalMinutes = 0;
    for (int c = 2; c < GridList->ColCount(); ++c) {
      const TDateTime date = MonthListDateOfID(MonthListTagValue(GridList->Objects(c, 0)));
      TTimeCard* card = cards && date > 0 ? cards->FindByDate(date) : nullptr;
      if (!card) {
        GridList->SetCells(c, r, QStringLiteral("-"));
        continue;
      }
      QString text;
      if (type == 0) {
        text = card->GetAttendanceName(true);
      } else if (type == 1) {
        text = FormatDurationHM(card->GetWorkTime());
      } else {
        const int minutes = card->GetWorkMinutesForDay(ShopDayOf(date));
        // Days with zero or negative minutes add nothing, so 480, -10 and 300 make a total of 780.
        if (minutes > 0) totalMinutes += minutes;
        text = FormatMinutesHM(std::max(0, minutes), QStringLiteral("0:"), QStringLiteral("00"));
      }
      GridList->SetCells(c, r, text);
      GridList->SetObjects(c, r, card);
    }
    if (type == 0)
      GridList->SetCells(1, r, AttendanceSummary(cards));
    else if (type == 1)
      GridList->SetCells(1, r, FormatDurationHM(cards ? cards->GetTotalWorkTime() : 0));
    else
      GridList->SetCells(1, r, FormatMinutesHM(totalMinutes, QStringLiteral("0:"), QStringLiteral("00")));
  }
  GridList->InvalidateGrid();
}

// Ignores changes made by code while FFilling is set, and changes while the box is disabled.
void TFormAttendanceList::ComboStaffChange() {
  if (FFilling || !ComboStaff->isEnabled()) return;
  const int i = ComboStaff->currentIndex();
  if (i >= 0) SelectStaff(static_cast<TStaff*>(ItemObject(ComboStaff, i)));
}

// Also brings the box into line when the choice comes from elsewhere. FFilling is set meanwhile,
// so ShowStaff runs once and not a second time through ComboStaffChange. Someone outside FStaffs
// leaves the box as it is and gets an empty sheet.
void TFormAttendanceList::SelectStaff(TStaff* staff) {
  FStaff = staff;
  if (staff && FStaffs->IndexOf(staff) >= 0 && ComboStaff->currentIndex() != FStaffs->IndexOf(staff)) {
    FFilling = true;
    ComboStaff->setCurrentIndex(FStaffs->IndexOf(staff));
    FFilling = false;
  }
  ShowStaff();
}

void TFormAttendanceList::ShowStaff() {
  LabelStaffInfo->setText(FStaff ? FStaff->GetFullName() + QStringLiteral(" の出勤状況") : QString());
  FillDetail();
  // After FillDetail, because the buttons are enabled by the card pointer that it stores in the
  // row.
  UpdateButtons();
}

// Searches by the stored date number and gives -1 for a date outside the period shown.
int TFormAttendanceList::FindDayRow(TDateTime date) const {
  const int id = DateToID(date);
  for (int r = 1; r < GridDetail->RowCount(); ++r)
    if (MonthListTagValue(GridDetail->Objects(0, r)) == id) return r;
  return -1;
}

void TFormAttendanceList::FillDetail() {
  for (int r = 1; r < GridDetail->RowCount(); ++r)
    for (int c = 1; c < GridDetail->ColCount(); ++c) {
      GridDetail->SetCells(c, r, QString());
      GridDetail->SetObjects(c, r, nullptr);
    }
  TTimeCardList* cards = CardsOf(FStaff);
  // Without cards the day rows and the total row stay empty.
  if (!cards) {
    GridDetail->InvalidateGrid();
    return;
  }
  int total = 0;
  for (TTimeCard* card : *cards) {
    const int row = FindDayRow(card->Date);
    if (row < 0) continue;
    QStringList cells;
    // The true shows cards that are not Enabled as well. The returned minutes are added up for the
    // total row.
    total += FillAttendanceCells(card, ShopDayOf(card->Date), true, cells);
    for (int c = 1; c < acColumnCount; ++c) GridDetail->SetCells(c, row, cells[c]);
    // Column 1 carries the row's card; DetailCard and DrawDetailCell read it from there.
    GridDetail->SetObjects(1, row, card);
  }
  const int last = GridDetail->RowCount() - 1;
  GridDetail->SetCells(acWorkTime, last, FormatDurationHM(cards->GetTotalWorkTime()));
  GridDetail->SetCells(acWorkMinutes, last, FormatMinutesHM(total, QStringLiteral("0:"), QStringLiteral("00")));
  GridDetail->SetCells(acMemo, last, AttendanceSummary(cards));
  GridDetail->InvalidateGrid();
}

// Gives nullptr for the header, for the total row and for days without a card.
TTimeCard* TFormAttendanceList::DetailCard(int row) const {
  if (row < 1 || row >= GridDetail->RowCount()) return nullptr;
  return static_cast<TTimeCard*>(GridDetail->Objects(1, row));
}

// Editing needs the detail sheet and a row with a card. A user without the admin role whose PC has
// a shop set may edit that shop's cards only, so the buttons are off while another shop or no
// single shop is shown.
void TFormAttendanceList::UpdateButtons() {
  bool enabled = false;
  if (DetailShown()) {
    enabled = DetailCard(GridDetail->Row()) != nullptr;
    if (enabled && !(Environment && Environment->HasRole(akAdmin)) && CurrentShop && CurrentShop->ID() > 0 &&
        (!Shop || CurrentShop->ID() != Shop->ID()))
      enabled = false;
  }
  ButtonEdit->setEnabled(enabled);
  ButtonDel->setEnabled(enabled);
}

void TFormAttendanceList::ButtonEditClick() {
  // A double-click in the grid comes here too and does not look at the button's state by itself.
  if (!ButtonEdit->isEnabled()) return;
  if (!AttendanceEditAllowed()) {
    ShowMessage(QStringLiteral("タイムカードの編集は制限されています"));
    return;
  }
  const int row = GridDetail->Row();
  // Leaves out the header and the total row at the bottom.
  if (row < 1 || row >= GridDetail->RowCount() - 1) return;
  TTimeCard* card = DetailCard(row);
  // Owns a card made for a day that has none. It is deleted on return unless the save succeeds and
  // the person's list takes it over.
  std::unique_ptr<TTimeCard> made;
  if (!card) {
    const TDateTime date = MonthListDateOfID(MonthListTagValue(GridDetail->Objects(0, row)));
    if (date <= 0 || !FStaff) return;
    made = TTimeCard::NewCard(FStaff, date);
    made->Shop = Shop;
    card = made.get();
  }
  const TAttendanceEditResult result = EditAttendanceCard(card);
  if (result == TAttendanceEditResult::Failed) {
    // The card in memory already has the values that could not be written, so the stored ones are
    // read again.
    LoadData();
    return;
  }
  if (result == TAttendanceEditResult::Saved && made)
    if (TTimeCardList* cards = CardsOf(FStaff)) cards->AddItem(made.release(), false);
  FillDetail();
}

void TFormAttendanceList::ButtonDelClick() {
  if (!ButtonDel->isEnabled()) return;
  TTimeCard* card = DetailCard(GridDetail->Row());
  if (!card) return;
  if (!AttendanceEditAllowed()) {
    ShowMessage(QStringLiteral("タイムカードの編集は制限されています"));
    return;
  }
  // The question to the user and the lock are handled inside; after a failed write the cleared
  // card is replaced by a fresh load.
  if (ClearAttendanceCard(card) == TAttendanceEditResult::Failed) {
    LoadData();
    return;
  }
  FillDetail();
}

void TFormAttendanceList::ButtonPrintClick() {
  // Set before the inherited handler runs: 0 for the detail sheet, 1 for the list with its many
  // day columns.
  PrintOrientation = DetailShown() ? 0 : 1;
  TFormCustomTermAnalyze::ButtonPrintClick();
}

// Prints the grid of the sheet in view. The cell hooks first let FormatAttendancePrintHeader deal
// with the header row and first column, and set the alignment of the remaining cells when it
// returns false.
void TFormAttendanceList::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  QPrinter* printer = &Sender->Printer().Printer();
  const TDateTime month = Month();
  if (!DetailShown()) {
    PrintGridReport(printer, Param, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月度勤怠一覧\""), month), GridList,
                    [](TStringGrid*, QPainter&, int col, int row, TCellParam& p) {
                      if (!FormatAttendancePrintHeader(col, row, p, false)) p.HorzAlign = 2;
                    });
    return;
  }
  QString title = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月度勤怠管理表\""), month);
  if (FStaff) {
    title += QStringLiteral("\r\n") + FStaff->GetFullName();
    if (FStaff->Shop()) title += QStringLiteral(" （") + FStaff->Shop()->GetCaption() + QStringLiteral("）");
  }
  PrintGridReport(printer, Param, title, GridDetail, [](TStringGrid*, QPainter&, int col, int row, TCellParam& p) {
    // These three columns keep the default alignment; they are the same ones DrawDetailCell draws
    // on the left.
    if (!FormatAttendancePrintHeader(col, row, p, true) && col != acShift && col != acWorkMinutes && col != acAttendance)
      p.HorzAlign = 2;
  });
}

// Uses the wording of the printed titles, for example 2024年12月度勤怠一覧.csv for the list. The detail
// name adds the staff member and, if known, that person's own shop, which may differ from the shop
// shown.
QString TFormAttendanceList::ExportFileName() const {
  const TDateTime month = Month();
  if (!DetailShown()) return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月度勤怠一覧\""), month) + QStringLiteral(".csv");
  QString name = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月度勤怠管理表\""), month);
  if (FStaff) {
    name += u' ' + FStaff->GetFullName();
    if (FStaff->Shop()) name += QStringLiteral("（") + FStaff->Shop()->GetCaption() + QStringLiteral("）");
  }
  return name + QStringLiteral(".csv");
}

void TFormAttendanceList::ExportCSV(const QString& fileName) {
  ExportGridFile(DetailShown() ? GridDetail : GridList, fileName);
}

void TFormAttendanceList::XvButton3Click() { ShowPage(GetFormDailyAttendanceList(), this); }

// Going through TermChanged also works out the period again and rereads the shop days.
void TFormAttendanceList::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  TermChanged();
}

// The header is drawn before the selection is considered, so it keeps its colour. Elsewhere the
// whole selected row is highlighted, including the date column.
void TFormAttendanceList::DrawDetailCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridDetail->Cells(col, row);
  if (row == 0) {
    DrawAttendanceCell(canvas, rect, text, 0xFF9A9A, 1, true);
    return;
  }
  const bool selected = row == GridDetail->Row();
  if (col == 0) {
    DrawAttendanceCell(canvas, rect, text, selected ? 0x3EBBFF : 0x80F5F9, 2);
    return;
  }
  const TTimeCard* card = static_cast<TTimeCard*>(GridDetail->Objects(1, row));
  const bool left = col == acShift || col == acWorkMinutes || col == acAttendance;
  // Grey text marks a card that is not Enabled. The total row has no card and is grey as well.
  DrawAttendanceCell(canvas, rect, text, selected ? 0x3EBBFF : clWhite, left ? 0 : 2, false,
                     card && card->GetEnabled() ? clBlack : 0x808080);
}

void TFormAttendanceList::DrawListCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridList->Cells(col, row);
  if (row == 0) {
    // DrawAttendanceCell looks for a plain line feed to allow two lines, so the carriage return is
    // removed first.
    DrawAttendanceCell(canvas, rect, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), 0xFF9A9A,
                       1, true);
    return;
  }
  const bool selected = row == GridList->Row();
  if (col == 0) {
    DrawAttendanceCell(canvas, rect, text, selected ? 0x3EBBFF : 0x80F5F9, 0);
    return;
  }
  // Column 1 holds a total and has no card, so the red for late (1) or early (2) is limited to the
  // day columns.
  const TTimeCard* card = col >= 2 ? static_cast<TTimeCard*>(GridList->Objects(col, row)) : nullptr;
  const bool red = card && (card->Attendance == 1 || card->Attendance == 2);
  DrawAttendanceCell(canvas, rect, text, selected ? 0x3EBBFF : clWhite, 1, false, red ? clRed : clBlack);
}

TFormAttendanceList* GetFormAttendanceList() {
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dead pointer.
  static QPointer<TFormAttendanceList> page;
  if (!page) page = CreateChildPage<TFormAttendanceList>();
  return page;
}
