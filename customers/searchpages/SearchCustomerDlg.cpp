/*
 * Builds and runs the modal dialog in which a customer search is described: the customer's own
 * conditions on the left, visit history or reservations on the right. The controls edit a private
 * option object, FOption, through signal handlers that write its fields, so the state lives there
 * and not in the controls. Execute fills the lists from the master data, copies the caller's
 * option in, shows it, and after OK copies it back and writes a trace with the SQL. Changing
 * controls from code fires many of the same signals as a user does, so FillLists and ShowOption
 * raise FUpdating, which silences the guarded handlers.
 */
#include "customers/searchpages/SearchCustomerDlg.h"

#include "ui/forms/FormUtility.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/VesmarUtils.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/search/VesmarSearch.h"
#include "master/menus/MenuDialogHooks.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString& ScdNone() {
  static const QString text = QStringLiteral("（未指定）");
  return text;
}

// Combo entries carry their record as a pointer stored in a quintptr. The none entry stores 0, and
// a combo without a current entry yields an invalid QVariant that also converts to 0, so both come
// back as nullptr, meaning no restriction by this record.
TNumberedObject* ScdItem(const QComboBox* combo) {
  return reinterpret_cast<TNumberedObject*>(combo->currentData().value<quintptr>());
}

// A none entry first, then every record of the list.
void ScdFillNoneFirst(QComboBox* combo, const TNumberedList* list, bool enabledOnly = false) {
  // Clearing, and adding the first entry to an empty combo, both change the current index and emit
  // currentIndexChanged. Callers therefore fill with FUpdating set; otherwise the handlers would
  // overwrite the option while the list is being rebuilt.
  combo->clear();
  combo->addItem(ScdNone(), QVariant::fromValue<quintptr>(0));
  // Without a master list the combo still offers its none entry, so it stays usable.
  if (list)
    for (TNumberedObject* item : *list)
      if (!enabledOnly || item->GetEnabled())
        combo->addItem(item->GetCaption(), QVariant::fromValue(reinterpret_cast<quintptr>(item)));
  KeepComboEntriesWhole(combo);
}

// The enabled shops, then "全店舗" for none.
void ScdFillShops(QComboBox* combo) {
  // Here the none entry comes last, unlike in ScdFillNoneFirst. Code that needs its position has
  // to look for the entry with data 0, as ScdSelect does, and not assume index 0.
  combo->clear();
  if (ShopList)
    for (TNumberedObject* shop : *ShopList)
      if (shop->GetEnabled()) combo->addItem(shop->GetCaption(), QVariant::fromValue(reinterpret_cast<quintptr>(shop)));
  combo->addItem(QStringLiteral("全店舗"), QVariant::fromValue<quintptr>(0));
  KeepComboEntriesWhole(combo);
}

// Selects the record (by identity, else by ID); none selects the none entry.
void ScdSelect(QComboBox* combo, const TNumberedObject* item) {
  // Remembers where the none entry is while looking for the record. With two shops followed by
  // "全店舗" it becomes 2; in a none-first combo it becomes 0.
  int none = -1;
  for (int i = 0; i < combo->count(); ++i) {
    auto* entry = reinterpret_cast<TNumberedObject*>(combo->itemData(i).value<quintptr>());
    if (!entry) none = i;
    // Equal IDs count as a match, so an option that refers to another object for the same record
    // still finds its entry.
    if (item && entry && (entry == item || entry->ID() == item->ID())) {
      combo->setCurrentIndex(i);
      return;
    }
  }
  // Reached when no record was given or when the record is not among the entries, for instance a
  // shop that was left out because it is disabled. If the combo has no none entry either, the
  // index is -1 and nothing is selected.
  combo->setCurrentIndex(none);
}

// Must run with FUpdating set for lists made by AddCheckList. The row is in the list from its
// construction, so the calls that follow emit itemChanged before the record pointer is stored, and
// the handler there would dereference a null record.
void ScdFillCheckList(QListWidget* list, const TNumberedList* masters, bool enabledOnly) {
  list->clear();
  if (!masters) return;
  for (TNumberedObject* item : *masters) {
    // Disabled records are skipped only on request; FillLists asks for that with the two category
    // lists and shows visit types and set menus whole.
    if (enabledOnly && !item->GetEnabled()) continue;
    auto* row = new QListWidgetItem(item->GetCaption(), list);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
    row->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
  }
}

QComboBox* ScdCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // As wide as its entries: a row of choices never cuts the one chosen.
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Minimum turns the size hint into the smallest width the layout may give, so the combo can grow
  // but is not squeezed below its widest entry.
  c->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  return c;
}

// The lower bound is 0 for all number inputs of the dialog. QSpinBox pulls values outside the
// range to the nearest bound, also those set from code.
QSpinBox* ScdSpin(QWidget* parent, const char* name, int max) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(0, max);
  return s;
}

TDateTimePicker* ScdDate(QWidget* parent, const char* name) {
  auto* d = new TDateTimePicker(parent);
  d->setObjectName(QString::fromLatin1(name));
  return d;
}

// Puts widgets side by side and makes the new row their parent, so those created without a parent
// are owned from here on. Hiding the returned row hides its label and inputs together, which
// FillLists uses for the shop and ABC panels. Radio buttons in one row also become mutually
// exclusive through the shared parent.
QWidget* ScdRow(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  for (QWidget* x : widgets) {
    x->setParent(w);
    l->addWidget(x);
  }
  // The stretch takes up the spare width, so the inputs stay together at the left.
  l->addStretch();
  return w;
}

QLabel* ScdLabel(const QString& text) { return new QLabel(text); }

// A handler that does nothing while the dialog shows the option (updating).
template <class Fn>
auto ScdUnlessUpdating(const bool& updating, Fn fn) {
  // The flag is captured by reference and read when the signal arrives, not when the handler is
  // connected. The bool must therefore outlive the connection, which holds for the dialog's own
  // FUpdating. The handler itself is copied.
  return [&updating, fn](auto&&... args) {
    if (!updating) fn(args...);
  };
}

// A date below 30 means "not set".
TDateTime ScdShownDate(TDateTime value) { return value < 30 ? Date() : value; }

}  // namespace

void TSearchConditionRows::Add(const QString& caption, QWidget* input) { Add(ScdLabel(caption), input); }

// Label and input share one grid row; the counter moves on with the input. A row counter shared by
// all the Build methods is what stacks their conditions without overlap.
void TSearchConditionRows::Add(QWidget* label, QWidget* input) {
  Grid->addWidget(label, Row, 0);
  Grid->addWidget(input, Row++, 1);
}

// Leaves the label column empty, for an input that continues the condition above it.
void TSearchConditionRows::AddInput(QWidget* input) { Grid->addWidget(input, Row++, 1); }

// Spans both columns, for group boxes and panels that bring their own caption.
void TSearchConditionRows::AddWide(QWidget* widget) { Grid->addWidget(widget, Row++, 0, 1, 2); }

// Turns an entry of the term menu into a first and a last day. Items 0 to 2 are the last 1, 3 or 6
// months to the day, 3 to 5 the same counted from the first of the month, 6 this year up to today,
// 7 the whole of last year. Other values mean a single month, and monthOffset matters only there.
void SearchCustomerTermOf(int item, int monthOffset, TDateTime today, TDateTime& first, TDateTime& last) {
  // A TDateTime counts days and keeps the time of day in its fraction; the cast cuts that off, so
  // the terms are computed from midnight.
  today = static_cast<double>(static_cast<long long>(today));
  int y = 0, m = 0, d = 0;
  DecodeDate(today, y, m, d);
  last = today;
  switch (item) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      const int months[] = {1, 3, 6};
      // item % 3 picks the length, so items 1 and 4 both go back 3 months. With today as 15 May,
      // back is 15 February.
      const TDateTime back = IncMonth(today, -months[item % 3]);
      // The extra day keeps the term from including the same day of the month twice: on 15 May
      // item 0 gives 16 April to 15 May. Item 3 gives 1 April to 15 May instead.
      first = item < 3 ? back + 1 : StartOfTheMonth(back);
      break;
    }
    case 6:
      first = EncodeDate(y, 1, 1);
      break;
    case 7:
      first = EncodeDate(y - 1, 1, 1);
      last = EncodeDate(y - 1, 12, 31);
      break;
    default: {
      // The offset counts months from January of last year. In 2024 an offset of 14 leads from 1
      // January 2023 to 1 March 2024, and the term ends with that March.
      first = IncMonth(EncodeDate(y - 1, 1, 1), monthOffset);
      last = EndOfTheMonth(first);
      break;
    }
  }
}

// Hands out one shared dialog, created at the first call. The QPointer turns null when the dialog
// is destroyed, so the next call creates a new one instead of returning a dangling pointer.
TSearchCustomerDlg* SearchCustomerDlg() {
  static QPointer<TSearchCustomerDlg> dialog;
  if (!dialog) dialog = TCustomSmallDlg::Create<TSearchCustomerDlg>(nullptr);
  return dialog;
}

TSearchCustomerDlg::TSearchCustomerDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SearchCustomerDlg"));
  setWindowTitle(QStringLiteral("顧客検索"));
  SetHeaderText(QStringLiteral("検索条件を入力してください"));
  // Has to come before BuildControls. Many handlers keep the raw FOption pointer and the check
  // lists keep addresses of lists inside it, so this object must stay the same for the dialog's
  // lifetime; new contents go in through Assign.
  FOption = TCustomerSearchOption::New();
  BuildControls();
}

TSearchCustomerDlg::~TSearchCustomerDlg() = default;

void TSearchCustomerDlg::BuildControls() {
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("PanelBody"));
  auto* columns = new QHBoxLayout(body);
  auto* left = new QGridLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  // The customer's own conditions on the left, the history pages on the right.
  TSearchConditionRows rows{left};
  // The four calls share one rows object, so their order is the order of the conditions from top
  // to bottom.
  BuildAttributeRows(body, rows);
  BuildRangeGroups(body, rows);
  BuildContactRows(body, rows);
  BuildRankAgeAndIntroduction(body, rows);
  PageHistory = new QTabWidget(body);
  PageHistory->setObjectName(QStringLiteral("PageHistory"));
  right->addWidget(PageHistory);
  PageHistory->addTab(BuildVisitPage(), QStringLiteral("来店履歴から検索"));
  PageHistory->addTab(BuildReservePage(), QStringLiteral("予約から検索"));
  // Connected after the tabs are in place, because adding the first tab to an empty QTabWidget
  // already emits currentChanged. The tab index is the stored HistoryType: 0 for visits, 1 for
  // reservations.
  connect(PageHistory, &QTabWidget::currentChanged, this,
          ScdUnlessUpdating(FUpdating, [this](int i) { FOption->HistoryType = static_cast<uint8_t>(i); }));

  // Between the header and the buttons; it scrolls where the screen is smaller than the
  // conditions need.
  SetBodyWidget(body);
  resize(980, 720);
}

// Adds a labelled combo whose choice goes into the option field named by a member pointer, so one
// handler serves area, job, reason and rank. The combo is empty until FillLists runs.
QComboBox* TSearchCustomerDlg::AddMasterCombo(QWidget* body, TSearchConditionRows& rows, const char* name,
                                              const QString& caption, TNumberedObject* TCustomerSearchOption::*field) {
  QComboBox* c = ScdCombo(body, name);
  rows.Add(caption, c);
  // The record is read from the combo and not derived from the index, so the order of the entries
  // has no influence on what is stored.
  connect(c, &QComboBox::currentIndexChanged, this,
          ScdUnlessUpdating(FUpdating, [this, c, field](int) { FOption.get()->*field = ScdItem(c); }));
  return c;
}

void TSearchCustomerDlg::BuildAttributeRows(QWidget* body, TSearchConditionRows& rows) {
  const auto guard = [this](auto fn) { return ScdUnlessUpdating(FUpdating, fn); };
  TCustomerSearchOption* o = FOption.get();
  ComboShop = ScdCombo(body, "ComboShop");
  // Label and combo form one panel, so that FillLists can hide the shop condition as a whole.
  PanelShop = ScdRow(body, {ScdLabel(QStringLiteral("店舗")), ComboShop});
  rows.AddWide(PanelShop);
  connect(ComboShop, &QComboBox::currentIndexChanged, this,
          guard([this](int) { FOption->Shop = static_cast<TShop*>(ScdItem(ComboShop)); }));

  RadioMale = new QRadioButton(QStringLiteral("男性"));
  RadioFemale = new QRadioButton(QStringLiteral("女性"));
  RadioBoth = new QRadioButton(QStringLiteral("両方"));
  // The button IDs are the stored values of Sex: 0 male, 1 female, 2 both. idClicked comes from
  // clicks by the user and not from setChecked, so ShowOption does not trigger it.
  auto* sexGroup = new QButtonGroup(this);
  sexGroup->addButton(RadioMale, 0);
  sexGroup->addButton(RadioFemale, 1);
  sexGroup->addButton(RadioBoth, 2);
  rows.Add(QStringLiteral("性別"), ScdRow(body, {RadioMale, RadioFemale, RadioBoth}));
  connect(sexGroup, &QButtonGroup::idClicked, this, guard([o](int id) { o->Sex = static_cast<uint8_t>(id); }));

  ComboBirthType = ScdCombo(body, "ComboBirthType");
  // The position of an entry is both the stored SearchType and the page number in PagesBirth.
  // Entries and the pages added below must keep the same order.
  ComboBirthType->addItems({QStringLiteral("指定しない"), QStringLiteral("年月日"), QStringLiteral("月"),
                            QStringLiteral("月日")});
  PagesBirth = new QStackedWidget(body);
  DateBirthStart = ScdDate(body, "DateBirthStart");
  DateBirthEnd = ScdDate(body, "DateBirthEnd");
  ComboBirthMonth = ScdCombo(body, "ComboBirthMonth");
  ComboBirthStartMonth = ScdCombo(body, "ComboBirthStartMonth");
  ComboBirthStartDay = ScdCombo(body, "ComboBirthStartDay");
  ComboBirthEndMonth = ScdCombo(body, "ComboBirthEndMonth");
  ComboBirthEndDay = ScdCombo(body, "ComboBirthEndDay");
  // Entries start at 1 while combo indexes start at 0, so month and day are index + 1 in the
  // handlers and value - 1 in ShowOption.
  for (int i = 1; i <= 12; ++i)
    for (QComboBox* c : {ComboBirthMonth, ComboBirthStartMonth, ComboBirthEndMonth}) c->addItem(QStringLiteral("%1月").arg(i));
  for (int i = 1; i <= 31; ++i)
    for (QComboBox* c : {ComboBirthStartDay, ComboBirthEndDay}) c->addItem(QStringLiteral("%1日").arg(i));
  // An empty page for index 0, so that the remaining pages line up with the search types.
  PagesBirth->addWidget(new QWidget);
  PagesBirth->addWidget(ScdRow(body, {DateBirthStart, ScdLabel(QStringLiteral("～")), DateBirthEnd}));
  PagesBirth->addWidget(ScdRow(body, {ComboBirthMonth}));
  PagesBirth->addWidget(ScdRow(body, {ComboBirthStartMonth, ComboBirthStartDay, ScdLabel(QStringLiteral("～")),
                                      ComboBirthEndMonth, ComboBirthEndDay}));
  rows.Add(QStringLiteral("誕生日"), ComboBirthType);
  rows.AddInput(PagesBirth);
  // The type is stored first, then the matching inputs are brought up. Since ShowOption silences
  // this handler, it calls ShowBirthInputs itself.
  connect(ComboBirthType, &QComboBox::currentIndexChanged, this, guard([this](int i) {
            FOption->BirthDayInfo.SearchType = static_cast<uint8_t>(i);
            ShowBirthInputs();
          }));
  // The date pickers report through an OnChange callback instead of a Qt signal, so the check of
  // FUpdating is written out here.
  DateBirthStart->OnChange = [this](QObject*) { if (!FUpdating) FOption->BirthDayInfo.StartDate = DateBirthStart->Date(); };
  DateBirthEnd->OnChange = [this](QObject*) { if (!FUpdating) FOption->BirthDayInfo.EndDate = DateBirthEnd->Date(); };
  // Connects one month or day combo to its field. The connected handler holds a copy of the member
  // pointer, because birthCombo ends with this method. Choosing "5月" arrives as index 4 and is
  // stored as 5.
  auto birthCombo = [&](QComboBox* c, int TBirthDayInfo::*field) {
    connect(c, &QComboBox::currentIndexChanged, this, guard([this, field](int i) { FOption->BirthDayInfo.*field = i + 1; }));
  };
  birthCombo(ComboBirthMonth, &TBirthDayInfo::Month);
  birthCombo(ComboBirthStartMonth, &TBirthDayInfo::StartMonth);
  birthCombo(ComboBirthStartDay, &TBirthDayInfo::StartDay);
  birthCombo(ComboBirthEndMonth, &TBirthDayInfo::EndMonth);
  birthCombo(ComboBirthEndDay, &TBirthDayInfo::EndDay);

  ComboArea = AddMasterCombo(body, rows, "ComboArea", QStringLiteral("地区"), &TCustomerSearchOption::Area);
  ComboJob = AddMasterCombo(body, rows, "ComboJob", QStringLiteral("職業"), &TCustomerSearchOption::Job);
  ComboReason = AddMasterCombo(body, rows, "ComboReason", QStringLiteral("新規動機"), &TCustomerSearchOption::Reason);
  ComboBloodType = ScdCombo(body, "ComboBloodType");
  // The index is stored as BloodType, with 0 for no restriction, so the order of these entries is
  // part of the saved meaning.
  ComboBloodType->addItems({ScdNone(), QStringLiteral("A型"), QStringLiteral("B型"), QStringLiteral("O型"), QStringLiteral("AB型")});
  rows.Add(QStringLiteral("血液型"), ComboBloodType);
  connect(ComboBloodType, &QComboBox::currentIndexChanged, this, guard([o](int i) { o->BloodType = static_cast<uint8_t>(i); }));
}

void TSearchCustomerDlg::BuildRangeGroups(QWidget* body, TSearchConditionRows& rows) {
  const auto guard = [this](auto fn) { return ScdUnlessUpdating(FUpdating, fn); };
  TCustomerSearchOption* o = FOption.get();
  GroupNextDay = new QGroupBox(QStringLiteral("次回来店予定日"), body);
  // A checkable group box disables its contents while unchecked, so the check box works as the
  // switch for the condition.
  GroupNextDay->setCheckable(true);
  DateNextStart = ScdDate(GroupNextDay, "DateNextStart");
  DateNextEnd = ScdDate(GroupNextDay, "DateNextEnd");
  (new QHBoxLayout(GroupNextDay))->addWidget(ScdRow(GroupNextDay, {DateNextStart, ScdLabel(QStringLiteral("～")), DateNextEnd}));
  rows.AddWide(GroupNextDay);
  // clicked is emitted for the user's action and not by setChecked, whereas toggled would fire for
  // both.
  connect(GroupNextDay, &QGroupBox::clicked, this, guard([o](bool on) { o->NextDayInfo.Enabled = on; }));
  DateNextStart->OnChange = [this](QObject*) { if (!FUpdating) FOption->NextDayInfo.StartDate = DateNextStart->Date(); };
  DateNextEnd->OnChange = [this](QObject*) { if (!FUpdating) FOption->NextDayInfo.EndDate = DateNextEnd->Date(); };

  GroupCustomerID = new QGroupBox(QStringLiteral("顧客IDの範囲を制限する"), body);
  GroupCustomerID->setCheckable(true);
  EditStartID = ScdSpin(GroupCustomerID, "EditStartID", 99999999);
  EditEndID = ScdSpin(GroupCustomerID, "EditEndID", 99999999);
  (new QHBoxLayout(GroupCustomerID))->addWidget(ScdRow(GroupCustomerID, {EditStartID, ScdLabel(QStringLiteral("～")), EditEndID}));
  rows.AddWide(GroupCustomerID);
  // Switching the group on copies both numbers into the option, because the two handlers below
  // write only while the group is checked. Switching it off leaves the stored numbers as they are
  // and clears just the flag.
  connect(GroupCustomerID, &QGroupBox::clicked, this, guard([this](bool on) {
            FOption->CustomerIDInfo.Enabled = on;
            if (on) FOption->CustomerIDInfo.StartID = EditStartID->value(), FOption->CustomerIDInfo.EndID = EditEndID->value();
          }));
  connect(EditStartID, &QSpinBox::valueChanged, this, guard([this](int v) {
            if (GroupCustomerID->isChecked()) FOption->CustomerIDInfo.StartID = v;
          }));
  connect(EditEndID, &QSpinBox::valueChanged, this, guard([this](int v) {
            if (GroupCustomerID->isChecked()) FOption->CustomerIDInfo.EndID = v;
          }));
}

void TSearchCustomerDlg::BuildContactRows(QWidget* body, TSearchConditionRows& rows) {
  const auto guard = [this](auto fn) { return ScdUnlessUpdating(FUpdating, fn); };
  TCustomerSearchOption* o = FOption.get();
  EditMemo = new QLineEdit(body);
  EditMemo->setObjectName(QStringLiteral("EditMemo"));
  ButtonMemoWords = new QToolButton(body);
  ButtonMemoWords->setText(QStringLiteral("▼"));
  ButtonMemoWords->setPopupMode(QToolButton::InstantPopup);
  auto* words = new QMenu(ButtonMemoWords);
  ButtonMemoWords->setMenu(words);
  // The phrases are loaded again at each opening of the menu, so changes to the stored words
  // appear without rebuilding the dialog.
  connect(words, &QMenu::aboutToShow, this, [this, words] {
    words->clear();
    TStringList phrases;
    FixedWordGallery().LoadWords(QStringLiteral("Customer"), phrases);
    for (int i = 0; i < phrases.Count(); ++i) {
      // Copied for the action's handler, which runs after the phrases list of this call is gone.
      const QString phrase = phrases[i];
      // Inserts at the cursor, replacing a selection, and so adds to the memo text already typed.
      // The edit's textChanged then carries the result into the option.
      words->addAction(phrase, this, [this, phrase] { EditMemo->insert(phrase); });
    }
  });
  rows.Add(QStringLiteral("特記事項"), ScdRow(body, {EditMemo, ButtonMemoWords}));
  connect(EditMemo, &QLineEdit::textChanged, this, guard([o](const QString& t) { o->Memo = t; }));
  EditAddress = new QLineEdit(body);
  EditAddress->setObjectName(QStringLiteral("EditAddress"));
  rows.Add(QStringLiteral("住所"), EditAddress);
  connect(EditAddress, &QLineEdit::textChanged, this, guard([o](const QString& t) { o->Address = t; }));

  GroupMail = new QGroupBox(QStringLiteral("メールアドレス"), body);
  GroupMail->setCheckable(true);
  EditMail = new QLineEdit(GroupMail);
  EditMail->setObjectName(QStringLiteral("EditMail"));
  CheckNotInputMail = new QCheckBox(QStringLiteral("未入力の顧客"), GroupMail);
  auto* mailLayout = new QVBoxLayout(GroupMail);
  mailLayout->addWidget(EditMail);
  mailLayout->addWidget(ScdLabel(QStringLiteral("※空白の場合アドレス入力済み全員")));
  mailLayout->addWidget(CheckNotInputMail);
  rows.AddWide(GroupMail);
  // The flag alone decides whether the mail condition applies; the text stays in the option when
  // the group is switched off.
  connect(GroupMail, &QGroupBox::clicked, this, guard([o](bool on) { o->EnabledMail = on; }));
  connect(EditMail, &QLineEdit::textChanged, this, guard([o](const QString& t) { o->Mail = t; }));
  // Goes through a method of its own because the box also decides whether the address can be
  // edited.
  connect(CheckNotInputMail, &QCheckBox::clicked, this, guard([this](bool) { CheckNotInputMailClick(); }));
}

void TSearchCustomerDlg::BuildRankAgeAndIntroduction(QWidget* body, TSearchConditionRows& rows) {
  const auto guard = [this](auto fn) { return ScdUnlessUpdating(FUpdating, fn); };
  TCustomerSearchOption* o = FOption.get();
  ComboRank = AddMasterCombo(body, rows, "ComboRank", QStringLiteral("ランク"), &TCustomerSearchOption::CustomerRank);
  ComboABCGeneration = ScdCombo(body, "ComboABCGeneration");
  // A panel of its own, which FillLists hides when the ABC function is not enabled.
  PanelABC = ScdRow(body, {ScdLabel(QStringLiteral("ABC年代")), ComboABCGeneration});
  rows.AddWide(PanelABC);
  connect(ComboABCGeneration, &QComboBox::currentIndexChanged, this,
          guard([this](int) { FOption->ABCGeneration = ScdItem(ComboABCGeneration); }));

  ComboAgeType = ScdCombo(body, "ComboAgeType");
  // As with the birthday, the index is the stored SearchType and the page number in PagesAge.
  ComboAgeType->addItems({QStringLiteral("指定しない"), QStringLiteral("年代を指定"), QStringLiteral("年齢を指定"),
                          QStringLiteral("特殊")});
  // Gets its text from ShowAgeInputs, since the caption depends on the kind of age search.
  LabelAge = new QLabel(body);
  LabelAge->setObjectName(QStringLiteral("LabelAge"));
  PagesAge = new QStackedWidget(body);
  ComboGeneration = ScdCombo(body, "ComboGeneration");
  EditStartAge = ScdSpin(body, "EditStartAge", 150);
  EditEndAge = ScdSpin(body, "EditEndAge", 150);
  ComboSpecial = ScdCombo(body, "ComboSpecial");
  PagesAge->addWidget(new QWidget);
  PagesAge->addWidget(ScdRow(body, {ComboGeneration}));
  PagesAge->addWidget(ScdRow(body, {EditStartAge, ScdLabel(QStringLiteral("～")), EditEndAge, ScdLabel(QStringLiteral("歳"))}));
  PagesAge->addWidget(ScdRow(body, {ComboSpecial}));
  rows.Add(QStringLiteral("年齢"), ComboAgeType);
  rows.Add(LabelAge, PagesAge);
  connect(ComboAgeType, &QComboBox::currentIndexChanged, this, guard([this](int i) {
            FOption->AgeInfo.SearchType = static_cast<uint8_t>(i);
            ShowAgeInputs();
          }));
  connect(ComboGeneration, &QComboBox::currentIndexChanged, this,
          guard([this](int) { FOption->Generation = ScdItem(ComboGeneration); }));
  connect(EditStartAge, &QSpinBox::valueChanged, this, guard([o](int v) { o->AgeInfo.StartAge = v; }));
  connect(EditEndAge, &QSpinBox::valueChanged, this, guard([o](int v) { o->AgeInfo.EndAge = v; }));
  // FillLists clears this combo before filling it, and the index can pass through -1, which would
  // become 255 as a uint8_t. The guard keeps that out of the option.
  connect(ComboSpecial, &QComboBox::currentIndexChanged, this,
          guard([o](int i) { o->AgeInfo.SpecialSearch = static_cast<uint8_t>(i); }));

  GroupIntroduce = new QGroupBox(QStringLiteral("紹介"), body);
  GroupIntroduce->setCheckable(true);
  RadioIntroduced = new QRadioButton(QStringLiteral("紹介された"));
  RadioIntroducer = new QRadioButton(QStringLiteral("紹介した"));
  EditIntroduceCount = ScdSpin(body, "EditIntroduceCount", 9999);
  (new QHBoxLayout(GroupIntroduce))
      ->addWidget(ScdRow(GroupIntroduce, {RadioIntroduced, RadioIntroducer, EditIntroduceCount, ScdLabel(QStringLiteral("人以上"))}));
  rows.AddWide(GroupIntroduce);
  connect(GroupIntroduce, &QGroupBox::clicked, this, guard([o](bool on) { o->IntroduceInfo.Enabled = on; }));
  // One connection serves both radio buttons: they exclude each other, so choosing "紹介した" switches
  // this one off and stores false.
  connect(RadioIntroduced, &QRadioButton::toggled, this, guard([o](bool on) { o->IntroduceInfo.Introduced = on; }));
  connect(EditIntroduceCount, &QSpinBox::valueChanged, this, guard([o](int v) { o->IntroduceInfo.IntroduceCount = v; }));
}

QWidget* TSearchCustomerDlg::BuildVisitPage() {
  const auto guard = [this](auto fn) { return ScdUnlessUpdating(FUpdating, fn); };
  TCustomerSearchOption* o = FOption.get();
  auto* visit = new QWidget;
  auto* v = new QVBoxLayout(visit);
  GroupVisitDate = new QGroupBox(QStringLiteral("来店期間"), visit);
  GroupVisitDate->setCheckable(true);
  DateStart = ScdDate(GroupVisitDate, "DateStart");
  DateEnd = ScdDate(GroupVisitDate, "DateEnd");
  ButtonTerm = new QToolButton(GroupVisitDate);
  ButtonTerm->setText(QStringLiteral("..."));
  ButtonTerm->setPopupMode(QToolButton::InstantPopup);
  // false makes the menu set the dates of this page; the reservation page asks for its menu with
  // true.
  ButtonTerm->setMenu(BuildTermMenu(false));
  (new QHBoxLayout(GroupVisitDate))
      ->addWidget(ScdRow(GroupVisitDate, {DateStart, ScdLabel(QStringLiteral("～")), DateEnd, ButtonTerm}));
  v->addWidget(GroupVisitDate);
  // Not a plain write of the flag, because the choice of what the visit count refers to depends on
  // the period.
  connect(GroupVisitDate, &QGroupBox::clicked, this, guard([this](bool) { GroupVisitDateClick(); }));
  DateStart->OnChange = [this](QObject*) { if (!FUpdating) FOption->StartDate = DateStart->Date(); };
  DateEnd->OnChange = [this](QObject*) { if (!FUpdating) FOption->EndDate = DateEnd->Date(); };
  ComboVisitedShop = ScdCombo(visit, "ComboVisitedShop");
  ComboStaff = ScdCombo(visit, "ComboStaff");
  ComboStaff->setMaxVisibleItems(30);
  ComboNamedType = ScdCombo(visit, "ComboNamedType");
  // The index is stored as NamedType: 0 all, 1 named, 2 free.
  ComboNamedType->addItems({QStringLiteral("すべて"), QStringLiteral("指名のみ"), QStringLiteral("フリーのみ")});
  v->addWidget(ScdRow(visit, {ScdLabel(QStringLiteral("来店店舗")), ComboVisitedShop}));
  v->addWidget(ScdRow(visit, {ScdLabel(QStringLiteral("担当者")), ComboStaff, ComboNamedType}));
  connect(ComboVisitedShop, &QComboBox::currentIndexChanged, this,
          guard([this](int) { FOption->VisitedShop = static_cast<TShop*>(ScdItem(ComboVisitedShop)); }));
  connect(ComboStaff, &QComboBox::currentIndexChanged, this,
          guard([this](int) { FOption->Staff = static_cast<TStaff*>(ScdItem(ComboStaff)); }));
  connect(ComboNamedType, &QComboBox::currentIndexChanged, this, guard([o](int i) { o->NamedType = static_cast<uint8_t>(i); }));
  CheckNew = new QCheckBox(QStringLiteral("新規"));
  CheckRepeat = new QCheckBox(QStringLiteral("再来"));
  CheckFixed = new QCheckBox(QStringLiteral("固定"));
  CheckClaim = new QCheckBox(QStringLiteral("クレーム"));
  v->addWidget(ScdRow(visit, {ScdLabel(QStringLiteral("顧客種別")), CheckNew, CheckRepeat, CheckFixed, CheckClaim}));
  // The position picks a record from CustomerTypeList when a box is clicked, while ShowOption sets
  // the same boxes by the IDs 1, 2 and 3. Both agree as long as that list begins with those IDs in
  // this order.
  int position = 0;
  for (QCheckBox* box : {CheckNew, CheckRepeat, CheckFixed}) {
    connect(box, &QCheckBox::clicked, this, guard([this, position](bool on) { CustomerTypeClick(position, on); }));
    ++position;
  }
  connect(CheckClaim, &QCheckBox::clicked, this, guard([this](bool) { CheckClaimClick(); }));
  ComboVisitReason = ScdCombo(visit, "ComboVisitReason");
  CheckLost = new QCheckBox(QStringLiteral("失客（これ以後来店していない）"));
  // The long check box on a line of its own: beside it the reason's list would be cut.
  v->addWidget(ScdRow(visit, {ScdLabel(QStringLiteral("来店動機")), ComboVisitReason}));
  v->addWidget(ScdRow(visit, {CheckLost}));
  connect(ComboVisitReason, &QComboBox::currentIndexChanged, this,
          guard([this](int) { FOption->VisitReason = ScdItem(ComboVisitReason); }));
  connect(CheckLost, &QCheckBox::clicked, this, guard([o](bool on) { o->IsLost = on; }));

  // Called at this point because the layout is filled from top to bottom: the detail tabs belong
  // between the reason and the visit count.
  BuildVisitDetailPages(visit, v);

  GroupVisitCount = new QGroupBox(QStringLiteral("来店回数"), visit);
  GroupVisitCount->setCheckable(true);
  RadioCountInTerm = new QRadioButton(QStringLiteral("上で指定した期間中の来店数"));
  RadioCountTotal = new QRadioButton(QStringLiteral("トータルの来店回数"));
  EditVisitCount = ScdSpin(GroupVisitCount, "EditVisitCount", 99999);
  ComboCompareType = ScdCombo(GroupVisitCount, "ComboCompareType");
  // The index is stored as CompareType: 0 at least, 1 at most, 2 exactly. With a count of 5 and
  // index 1 the condition reads "5回以下".
  ComboCompareType->addItems({QStringLiteral("回以上"), QStringLiteral("回以下"), QStringLiteral("回")});
  auto* cl = new QVBoxLayout(GroupVisitCount);
  cl->addWidget(ScdRow(GroupVisitCount, {RadioCountInTerm, RadioCountTotal}));
  cl->addWidget(ScdRow(GroupVisitCount, {EditVisitCount, ComboCompareType}));
  v->addWidget(GroupVisitCount);
  connect(GroupVisitCount, &QGroupBox::clicked, this, guard([o](bool on) { o->VisitCountInfo.Enabled = on; }));
  // Only this button needs a handler, since selecting the total switches it off and stores false.
  connect(RadioCountInTerm, &QRadioButton::toggled, this, guard([o](bool on) { o->VisitCountInfo.InTerm = on; }));
  connect(EditVisitCount, &QSpinBox::valueChanged, this, guard([o](int n) { o->VisitCountInfo.Count = n; }));
  connect(ComboCompareType, &QComboBox::currentIndexChanged, this,
          guard([o](int i) { o->VisitCountInfo.CompareType = static_cast<uint8_t>(i); }));
  return visit;
}

void TSearchCustomerDlg::BuildVisitDetailPages(QWidget* visit, QVBoxLayout* v) {
  PageDetail = new QTabWidget(visit);
  PageDetail->setObjectName(QStringLiteral("PageDetail"));
  v->addWidget(PageDetail);
  PageDetail->addTab(BuildTypesAndCategoriesPage(), QStringLiteral("来店種別と分類"));
  PageDetail->addTab(BuildMenusPage(), QStringLiteral("メニュー項目"));
  PageDetail->addTab(BuildSetMenusPage(), QStringLiteral("セットメニュー"));
  // The tab index becomes VisitDetailType, 0 to 2 in the order added above. Connected afterwards,
  // so the signal of the first tab does not reach the option.
  connect(PageDetail, &QTabWidget::currentChanged, this,
          ScdUnlessUpdating(FUpdating, [this](int i) { FOption->VisitDetailType = static_cast<uint8_t>(i); }));
}

// Creates a check list and ties it to a record list inside FOption. The list widget comes back
// through the reference parameter and the row with the two buttons as the return value; the caller
// places both. everything is a function, so the master list is looked up when a button is clicked
// and not when the dialog is built.
QWidget* TSearchCustomerDlg::AddCheckList(QWidget* page, QListWidget*& list, const char* name, TNumberedList* chosen,
                                          const TNumberedList* (*everything)()) {
  list = new QListWidget(page);
  list->setObjectName(QString::fromLatin1(name));
  // The list takes the height its page has (at least seven entries), not a height of its own.
  list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  // Seven text lines plus 8 pixels: a line height of 15 gives a minimum of 113.
  list->setMinimumHeight(7 * list->fontMetrics().height() + 8);
  auto* all = new QPushButton(QStringLiteral("全選択"), page);
  auto* none = new QPushButton(QStringLiteral("全解除"), page);
  all->setObjectName(QString::fromLatin1(name) + QStringLiteral("All"));
  none->setObjectName(QString::fromLatin1(name) + QStringLiteral("None"));
  // Entries add and remove their records; the buttons take all or none.
  connect(list, &QListWidget::itemChanged, this, [this, chosen](QListWidgetItem* item) {
    // Ticks set by ShowCheckList or by the two buttons arrive here as well; acting on them would
    // change the chosen list while it is being shown.
    if (FUpdating) return;
    auto* record = reinterpret_cast<TNumberedObject*>(item->data(Qt::UserRole).value<quintptr>());
    // A tick adds the record itself. Clearing one removes whatever object has the same ID,
    // matching ShowCheckList, which also ticks by ID and not by pointer.
    if (item->checkState() == Qt::Checked)
      chosen->Add(record);
    else
      chosen->Remove(chosen->FindByID(record->ID()));
  });
  // Sets all the rows in silence and then rebuilds the chosen list in one go, instead of adding or
  // removing a record per row.
  auto setAll = [this, list, chosen, everything](bool on) {
    FUpdating = true;
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    FUpdating = false;
    // Emptied in both cases, so that selecting all does not add records a second time.
    chosen->Clear();
    if (on && everything()) chosen->AddRefsFrom(everything());
  };
  connect(all, &QPushButton::clicked, this, [setAll] { setAll(true); });
  connect(none, &QPushButton::clicked, this, [setAll] { setAll(false); });
  return ScdRow(page, {all, none});
}

QWidget* TSearchCustomerDlg::BuildTypesAndCategoriesPage() {
  TCustomerSearchOption* o = FOption.get();
  auto* types = new QWidget;
  auto* tl = new QGridLayout(types);
  tl->addWidget(ScdLabel(QStringLiteral("来店種別")), 0, 0);
  QWidget* typeButtons = AddCheckList(types, ListVisitTypes, "ListVisitTypes", &o->VisitTypes,
                                      [] { return static_cast<const TNumberedList*>(VisitTypeList); });
  tl->addWidget(ListVisitTypes, 1, 0);
  tl->addWidget(typeButtons, 2, 0);
  CheckTech = new QCheckBox(QStringLiteral("技術分類"), types);
  QWidget* techButtons = AddCheckList(types, ListTechCategories, "ListTechCategories", &o->TechCategories,
                                      [] { return static_cast<const TNumberedList*>(TechCategoryList); });
  tl->addWidget(CheckTech, 0, 1);
  tl->addWidget(ListTechCategories, 1, 1);
  tl->addWidget(techButtons, 2, 1);
  CheckItem = new QCheckBox(QStringLiteral("商品分類"), types);
  QWidget* itemButtons = AddCheckList(types, ListItemCategories, "ListItemCategories", &o->ItemCategories,
                                      [] { return static_cast<const TNumberedList*>(ItemCategoryList); });
  tl->addWidget(CheckItem, 0, 2);
  tl->addWidget(ListItemCategories, 1, 2);
  tl->addWidget(itemButtons, 2, 2);
  tl->setRowStretch(1, 1);
  // Shows a category list with its buttons only while its box is ticked. The lambda is copied into
  // both handlers, which is why it captures the button rows by value.
  auto categoryVisibility = [this, techButtons, itemButtons] {
    ListTechCategories->setVisible(CheckTech->isChecked());
    techButtons->setVisible(CheckTech->isChecked());
    ListItemCategories->setVisible(CheckItem->isChecked());
    itemButtons->setVisible(CheckItem->isChecked());
  };
  // This handler is not guarded as a whole: the visibility must follow when ShowOption changes the
  // box too, and only the write to the option is held back.
  connect(CheckTech, &QCheckBox::toggled, this, [this, o, categoryVisibility](bool on) {
    categoryVisibility();
    if (!FUpdating) o->EnabledTech = on;
  });
  connect(CheckItem, &QCheckBox::toggled, this, [this, o, categoryVisibility](bool on) {
    categoryVisibility();
    if (!FUpdating) o->EnabledItem = on;
  });
  return types;
}

QWidget* TSearchCustomerDlg::BuildMenusPage() {
  auto* menus = new QWidget;
  auto* ml = new QGridLayout(menus);
  ListTechMenus = new QListWidget(menus);
  ListTechMenus->setObjectName(QStringLiteral("ListTechMenus"));
  ListItemMenus = new QListWidget(menus);
  ListItemMenus->setObjectName(QStringLiteral("ListItemMenus"));
  // The grid column doubles as the kind of menu: 0 for technical menus, 1 for items. kind is a
  // copy per pass, so the handlers keep their value while column moves on.
  int column = 0;
  for (QListWidget* list : {ListTechMenus, ListItemMenus}) {
    const int kind = column;
    auto* add = new QPushButton(QStringLiteral("追加"), menus);
    auto* remove = new QPushButton(QStringLiteral("削除"), menus);
    add->setObjectName(list->objectName() + QStringLiteral("Add"));
    remove->setObjectName(list->objectName() + QStringLiteral("Delete"));
    ml->addWidget(ScdLabel(kind == 0 ? QStringLiteral("技術メニュー") : QStringLiteral("商品メニュー")), 0, column);
    ml->addWidget(list, 1, column);
    ml->addWidget(ScdRow(menus, {add, remove}), 2, column);
    connect(add, &QPushButton::clicked, this, [this, kind] { AddMenus(kind); });
    connect(remove, &QPushButton::clicked, this, [this, list, kind] {
      QListWidgetItem* current = list->currentItem();
      // Without a selected row there is nothing to remove.
      if (!current) return;
      TNumberedList& chosen = kind == 0 ? FOption->TechMenus : FOption->ItemMenus;
      // The row holds the very pointer that is in the chosen list, so it can be handed to Remove
      // directly. It has to be read before the row is deleted.
      chosen.Remove(reinterpret_cast<TNumberedObject*>(current->data(Qt::UserRole).value<quintptr>()));
      // Deleting a QListWidgetItem also takes it out of its list widget.
      delete current;
    });
    ++column;
  }
  RadioMenuAll = new QRadioButton(QStringLiteral("全てを含む"), menus);
  RadioMenuAny = new QRadioButton(QStringLiteral("いずれかを含む"), menus);
  ml->addWidget(ScdRow(menus, {RadioMenuAll, RadioMenuAny}), 3, 0, 1, 2);
  // Stores 1 when all chosen menus must occur and 0 when any of them is enough; the second button
  // needs no handler of its own, as the two exclude each other.
  connect(RadioMenuAll, &QRadioButton::toggled, this,
          ScdUnlessUpdating(FUpdating, [this](bool on) { FOption->MenuConnectType = on ? 1 : 0; }));
  return menus;
}

QWidget* TSearchCustomerDlg::BuildSetMenusPage() {
  auto* sets = new QWidget;
  auto* sl = new QVBoxLayout(sets);
  // The address of SetMenus inside the option is kept by the handlers, one more reason why FOption
  // may not be replaced.
  QWidget* buttons = AddCheckList(sets, ListSetMenus, "ListSetMenus", &FOption->SetMenus,
                                  [] { return static_cast<const TNumberedList*>(SetMenuList); });
  sl->addWidget(ListSetMenus);
  sl->addWidget(buttons);
  return sets;
}

// Reservations have no fields of their own for term and shop: this page writes the same StartDate,
// EndDate and VisitedShop as the visit page, and HistoryType records which of the two pages is
// open.
QWidget* TSearchCustomerDlg::BuildReservePage() {
  const auto guard = [this](auto fn) { return ScdUnlessUpdating(FUpdating, fn); };
  auto* reserve = new QWidget;
  auto* r = new QVBoxLayout(reserve);
  DateReserveStart = ScdDate(reserve, "DateReserveStart");
  DateReserveEnd = ScdDate(reserve, "DateReserveEnd");
  ButtonReserveTerm = new QToolButton(reserve);
  ButtonReserveTerm->setText(QStringLiteral("..."));
  ButtonReserveTerm->setPopupMode(QToolButton::InstantPopup);
  ButtonReserveTerm->setMenu(BuildTermMenu(true));
  ComboReserveShop = ScdCombo(reserve, "ComboReserveShop");
  r->addWidget(ScdRow(reserve, {ScdLabel(QStringLiteral("予約期間")), DateReserveStart, ScdLabel(QStringLiteral("～")),
                                DateReserveEnd, ButtonReserveTerm}));
  r->addWidget(ScdRow(reserve, {ScdLabel(QStringLiteral("予約店舗")), ComboReserveShop}));
  r->addStretch();
  DateReserveStart->OnChange = [this](QObject*) { if (!FUpdating) FOption->StartDate = DateReserveStart->Date(); };
  DateReserveEnd->OnChange = [this](QObject*) { if (!FUpdating) FOption->EndDate = DateReserveEnd->Date(); };
  connect(ComboReserveShop, &QComboBox::currentIndexChanged, this,
          guard([this](int) { FOption->VisitedShop = static_cast<TShop*>(ScdItem(ComboReserveShop)); }));
  return reserve;
}

// Builds the menu behind the "..." buttons. The first eight entries pass their position to
// ApplyTerm as the item number, so their order must match the cases in SearchCustomerTermOf; the
// submenu for single months uses 8.
QMenu* TSearchCustomerDlg::BuildTermMenu(bool reserve) {
  auto* menu = new QMenu(this);
  const QStringList items{QStringLiteral("最近1ヶ月"), QStringLiteral("最近3ヶ月"), QStringLiteral("最近6ヶ月"),
                          QStringLiteral("最近1ヶ月（1日から）"), QStringLiteral("最近3ヶ月（1日から）"),
                          QStringLiteral("最近6ヶ月（1日から）"), QStringLiteral("今年"), QStringLiteral("去年")};
  for (int i = 0; i < items.size(); ++i) menu->addAction(items[i], this, [this, i, reserve] { ApplyTerm(i, reserve); });
  QMenu* months = menu->addMenu(QStringLiteral("年月指定"));
  // Rebuilt each time, so that a run over the new year offers the right months.
  connect(months, &QMenu::aboutToShow, this, [this, months, reserve] {
    // clear also deletes the actions the menu owns, so repeated openings do not pile up entries.
    months->clear();
    const int year = YearOf(Date());
    // Covers January of last year to December of this year. In 2024 offset 14 gives year 2023 + 1
    // and month 3, shown as "2024年03"; SearchCustomerTermOf turns the same offset into the same
    // month.
    for (int offset = 0; offset < 24; ++offset) {
      const int y = year - 1 + offset / 12;
      const int m = offset % 12 + 1;
      months->addAction(QStringLiteral("%1年%2").arg(y).arg(m, 2, 10, QLatin1Char('0')), this,
                        [this, offset, reserve] { ApplyTerm(8, reserve, offset); });
      // Falls after offsets 11 and 23, so a line divides the two years.
      if (m == 12) months->addSeparator();
    }
  });
  return menu;
}

// Applies a term from the menu. The option is written directly, so the stored term does not depend
// on the pickers reporting the change; after that the two pickers of the page that asked are
// brought in line.
void TSearchCustomerDlg::ApplyTerm(int item, bool reserve, int monthOffset) {
  TDateTime first = 0, last = 0;
  SearchCustomerTermOf(item, monthOffset, Date(), first, last);
  FOption->StartDate = first;
  FOption->EndDate = last;
  (reserve ? DateReserveStart : DateStart)->SetDate(first);
  (reserve ? DateReserveEnd : DateEnd)->SetDate(last);
}

// Refills everything that comes from master data, at each Execute, so the dialog follows changes
// to those records. Filling drops the current selections, which is why ShowOption has to run
// afterwards.
void TSearchCustomerDlg::FillLists() {
  // Kept up until all lists are filled: clearing and filling move the current entries and would
  // otherwise write into FOption.
  FUpdating = true;
  ScdFillShops(ComboShop);
  ScdFillShops(ComboVisitedShop);
  ScdFillShops(ComboReserveShop);
  ScdFillNoneFirst(ComboArea, AreaList);
  ScdFillNoneFirst(ComboJob, JobList);
  ScdFillNoneFirst(ComboReason, ReasonList);
  ScdFillNoneFirst(ComboVisitReason, ReasonList);
  ScdFillNoneFirst(ComboStaff, AllStaffList);
  ScdFillNoneFirst(ComboGeneration, GenerationList);
  ScdFillNoneFirst(ComboRank, CustomerRankList);
  ScdFillNoneFirst(ComboABCGeneration, ABCGenerationList);
  ScdFillCheckList(ListVisitTypes, VisitTypeList, false);
  ScdFillCheckList(ListTechCategories, TechCategoryList, true);
  ScdFillCheckList(ListItemCategories, ItemCategoryList, true);
  ScdFillCheckList(ListSetMenus, SetMenuList, false);
  ComboSpecial->clear();
  // The six entries are the values 0 to 5 of SpecialSearch; ShowOption treats a larger stored
  // value as 0.
  for (int i = 0; i < 6; ++i) ComboSpecial->addItem(GetSpecialAgeCaption(i));
  // Searching by shop is offered to the office role. Without an Environment this panel and the ABC
  // panel are both hidden.
  PanelShop->setVisible(Environment && Environment->HasRole(akOffice));
  PanelABC->setVisible(Environment && Environment->ABC.Enabled);
  FUpdating = false;
}

// Ticks the rows whose record is among the chosen ones, compared by ID. The caller must have
// FUpdating set, since a changed tick emits itemChanged, whose handler would add or remove records
// in the list being read here.
void TSearchCustomerDlg::ShowCheckList(QListWidget* list, const TNumberedList*, const TNumberedList* chosen) {
  for (int i = 0; i < list->count(); ++i) {
    auto* record = reinterpret_cast<TNumberedObject*>(list->item(i)->data(Qt::UserRole).value<quintptr>());
    list->item(i)->setCheckState(chosen->FindByID(record->ID()) ? Qt::Checked : Qt::Unchecked);
  }
}

// Carries FOption into the controls. It needs the entries made by FillLists and keeps FUpdating
// set to the end, so that half-shown values do not flow back into the option.
void TSearchCustomerDlg::ShowOption() {
  FUpdating = true;
  TCustomerSearchOption* o = FOption.get();
  ScdSelect(ComboShop, o->Shop);
  (o->Sex == 0 ? RadioMale : o->Sex == 1 ? RadioFemale : RadioBoth)->setChecked(true);
  // Stored values outside the known kinds are pulled to the nearest valid index, so the combo does
  // not end up without a selection.
  ComboBirthType->setCurrentIndex(qBound(0, int(o->BirthDayInfo.SearchType), 3));
  DateBirthStart->SetDate(ScdShownDate(o->BirthDayInfo.StartDate));
  DateBirthEnd->SetDate(ScdShownDate(o->BirthDayInfo.EndDate));
  // Month 5 selects index 4, "5月". A value of 0 gives -1, which leaves the combo without a
  // selection.
  ComboBirthMonth->setCurrentIndex(o->BirthDayInfo.Month - 1);
  ComboBirthStartMonth->setCurrentIndex(o->BirthDayInfo.StartMonth - 1);
  ComboBirthStartDay->setCurrentIndex(o->BirthDayInfo.StartDay - 1);
  ComboBirthEndMonth->setCurrentIndex(o->BirthDayInfo.EndMonth - 1);
  ComboBirthEndDay->setCurrentIndex(o->BirthDayInfo.EndDay - 1);
  ScdSelect(ComboArea, o->Area);
  ScdSelect(ComboJob, o->Job);
  ScdSelect(ComboReason, o->Reason);
  ComboBloodType->setCurrentIndex(qBound(0, int(o->BloodType), 4));
  GroupNextDay->setChecked(o->NextDayInfo.Enabled);
  DateNextStart->SetDate(ScdShownDate(o->NextDayInfo.StartDate));
  DateNextEnd->SetDate(ScdShownDate(o->NextDayInfo.EndDate));
  GroupCustomerID->setChecked(o->CustomerIDInfo.Enabled);
  EditStartID->setValue(o->CustomerIDInfo.StartID);
  EditEndID->setValue(o->CustomerIDInfo.EndID);
  EditMemo->setText(o->Memo);
  EditAddress->setText(o->Address);
  GroupMail->setChecked(o->EnabledMail);
  EditMail->setText(o->Mail);
  CheckNotInputMail->setChecked(o->NotInputMail);
  // The address field is open only while customers without an address are not being asked for;
  // CheckNotInputMailClick keeps the same rule when the user clicks.
  EditMail->setEnabled(!o->NotInputMail);
  ScdSelect(ComboRank, o->CustomerRank);
  ScdSelect(ComboABCGeneration, o->ABCGeneration);
  ComboAgeType->setCurrentIndex(qBound(0, int(o->AgeInfo.SearchType), 3));
  ScdSelect(ComboGeneration, o->Generation);
  EditStartAge->setValue(o->AgeInfo.StartAge);
  EditEndAge->setValue(o->AgeInfo.EndAge);
  ComboSpecial->setCurrentIndex(o->AgeInfo.SpecialSearch < 6 ? o->AgeInfo.SpecialSearch : 0);
  GroupIntroduce->setChecked(o->IntroduceInfo.Enabled);
  (o->IntroduceInfo.Introduced ? RadioIntroduced : RadioIntroducer)->setChecked(true);
  EditIntroduceCount->setValue(o->IntroduceInfo.IntroduceCount);
  GroupVisitDate->setChecked(o->EnabledDate);
  // Both pages show the one stored term, so their pickers are set in pairs. The shop combos below
  // are paired in the same way.
  for (TDateTimePicker* d : {DateStart, DateReserveStart}) d->SetDate(ScdShownDate(o->StartDate));
  for (TDateTimePicker* d : {DateEnd, DateReserveEnd}) d->SetDate(ScdShownDate(o->EndDate));
  ScdSelect(ComboVisitedShop, o->VisitedShop);
  ScdSelect(ComboReserveShop, o->VisitedShop);
  ScdSelect(ComboStaff, o->Staff);
  ComboNamedType->setCurrentIndex(qBound(0, int(o->NamedType), 2));
  // Customer types are found by ID here: 1 new, 2 repeat, 3 fixed.
  auto hasType = [o](int id) { return o->CustomerTypes.FindByID(id) != nullptr; };
  CheckNew->setChecked(hasType(1));
  CheckRepeat->setChecked(hasType(2));
  CheckFixed->setChecked(hasType(3));
  CheckClaim->setChecked(o->IsClaim);
  // Claims exclude the customer types, so the boxes are locked but keep showing what is stored.
  for (QCheckBox* box : {CheckNew, CheckRepeat, CheckFixed}) box->setEnabled(!o->IsClaim);
  ScdSelect(ComboVisitReason, o->VisitReason);
  CheckLost->setChecked(o->IsLost);
  ShowCheckList(ListVisitTypes, VisitTypeList, &o->VisitTypes);
  ShowCheckList(ListTechCategories, TechCategoryList, &o->TechCategories);
  ShowCheckList(ListItemCategories, ItemCategoryList, &o->ItemCategories);
  ShowCheckList(ListSetMenus, SetMenuList, &o->SetMenus);
  CheckTech->setChecked(o->EnabledTech);
  CheckItem->setChecked(o->EnabledItem);
  // toggled is not emitted when a box already has the state being set, so the visibility of the
  // lists is also set directly.
  ListTechCategories->setVisible(o->EnabledTech);
  ListItemCategories->setVisible(o->EnabledItem);
  // The menu lists show just the chosen menus and are rebuilt from the option. Each row stores the
  // pointer found there, which the delete button later passes to Remove.
  for (QListWidget* list : {ListTechMenus, ListItemMenus}) {
    list->clear();
    const TNumberedList& menus = list == ListTechMenus ? o->TechMenus : o->ItemMenus;
    for (TNumberedObject* m : menus) {
      auto* row = new QListWidgetItem(m->GetCaption(), list);
      row->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
    }
  }
  (o->MenuConnectType == 1 ? RadioMenuAll : RadioMenuAny)->setChecked(true);
  PageDetail->setCurrentIndex(qBound(0, int(o->VisitDetailType), 2));
  PageHistory->setCurrentIndex(o->HistoryType == 1 ? 1 : 0);
  GroupVisitCount->setChecked(o->VisitCountInfo.Enabled);
  (o->VisitCountInfo.InTerm ? RadioCountInTerm : RadioCountTotal)->setChecked(true);
  // Counting the visits within the term makes sense only when a term is set.
  RadioCountInTerm->setEnabled(o->EnabledDate);
  EditVisitCount->setValue(o->VisitCountInfo.Count);
  ComboCompareType->setCurrentIndex(qBound(0, int(o->VisitCountInfo.CompareType), 2));
  // The handlers that normally switch these inputs are silenced at this point, so both methods are
  // called directly.
  ShowBirthInputs();
  ShowAgeInputs();
  FUpdating = false;
}

// The inputs of a kind of search take their row only when asked for: 指定しない leaves no gap.
void TSearchCustomerDlg::ShowBirthInputs() {
  // Works because PagesBirth has one page per entry of the combo, in the same order.
  PagesBirth->setCurrentIndex(ComboBirthType->currentIndex());
  PagesBirth->setVisible(ComboBirthType->currentIndex() > 0);
}

// Shows the page for the chosen kind of age search together with its label. For kind 0 both are
// hidden, so the row takes no room.
void TSearchCustomerDlg::ShowAgeInputs() {
  const int kind = ComboAgeType->currentIndex();
  PagesAge->setCurrentIndex(kind);
  PagesAge->setVisible(kind > 0);
  LabelAge->setVisible(kind > 0);
  const QString captions[] = {QString(), QStringLiteral("年代"), QStringLiteral("年齢"), QStringLiteral("特殊な指定")};
  // The bound also covers -1, the index of a combo without a selection, which then takes the empty
  // caption.
  LabelAge->setText(captions[qBound(0, kind, 3)]);
}

// Adds or removes the customer type at the given place in CustomerTypeList: 0, 1 and 2 stand for
// the new, repeat and fixed boxes. Without the list, or with fewer records than boxes, the click
// has no effect on the option.
void TSearchCustomerDlg::CustomerTypeClick(int position, bool checked) {
  if (!CustomerTypeList || position >= CustomerTypeList->Count()) return;
  TNumberedObject* type = CustomerTypeList->GetItem(position);
  if (checked)
    FOption->CustomerTypes.Add(type);
  else
    FOption->CustomerTypes.Remove(FOption->CustomerTypes.FindByID(type->ID()));
}

// Locks the three type boxes while claims are searched. CustomerTypes itself is left alone, so the
// earlier ticks apply again once the claim box is cleared.
void TSearchCustomerDlg::CheckClaimClick() {
  FOption->IsClaim = CheckClaim->isChecked();
  for (QCheckBox* box : {CheckNew, CheckRepeat, CheckFixed}) box->setEnabled(!FOption->IsClaim);
}

// Stores the choice of customers without an address and closes the address field meanwhile. The
// typed address is not erased and can be edited again after the box is cleared.
void TSearchCustomerDlg::CheckNotInputMailClick() {
  if (!CheckNotInputMail->isEnabled()) return;
  FOption->NotInputMail = CheckNotInputMail->isChecked();
  EditMail->setEnabled(!FOption->NotInputMail);
}

// Switches the visit period on or off and keeps the rule that visits can be counted within the
// term only while there is one.
void TSearchCustomerDlg::GroupVisitDateClick() {
  FOption->EnabledDate = GroupVisitDate->isChecked();
  RadioCountInTerm->setEnabled(FOption->EnabledDate);
  // If the term goes away while the count refers to it, the choice moves to the total. Switching
  // the term on again makes the first button available but does not select it.
  if (!FOption->EnabledDate && RadioCountInTerm->isChecked()) {
    // Selecting the total makes the other button emit toggled; the guard suppresses its handler,
    // and InTerm is set by hand below.
    FUpdating = true;
    RadioCountTotal->setChecked(true);
    FUpdating = false;
    FOption->VisitCountInfo.InTerm = false;
  }
}

void TSearchCustomerDlg::AddMenus(int kind) {
  QList<TVesmarMenuItem*> picked;
  // If the selection is cancelled, the chosen menus and the list stay as they were.
  if (!SelectMenus(kind, picked)) return;
  TNumberedList& chosen = kind == 0 ? FOption->TechMenus : FOption->ItemMenus;
  // Menus already chosen are skipped by ID: with 5 in the list, picking 5 and 8 adds just 8.
  for (TVesmarMenuItem* menu : picked)
    if (!chosen.FindByID(menu->ID())) chosen.Add(menu);
  QListWidget* list = kind == 0 ? ListTechMenus : ListItemMenus;
  // Rebuilt from the chosen list, in the same form as in ShowOption, so rows and records stay in
  // step.
  list->clear();
  for (TNumberedObject* m : chosen) {
    auto* row = new QListWidgetItem(m->GetCaption(), list);
    row->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
  }
}

// Writes the conditions and the SQL generated from them to a text file. This is an extra for
// tracing: standard exceptions are logged and not passed on, so Execute still reports success when
// the file cannot be written.
void TSearchCustomerDlg::WriteTrace() {
  // Emptied first and set again only after the file is saved, so a non-empty name stands for a
  // trace written by this call.
  FTraceFile.clear();
  try {
    TStringList lines;
    FOption->SaveToStrings(&lines);
    lines.Add(QStringLiteral("------ Generated SQL ------"));
    const TStringList* sql = FOption->GetSQL();
    for (int i = 0; i < sql->Count(); ++i) lines.Add((*sql)[i]);
    // The log folder is preferred and the temporary folder is the substitute. Without an
    // Environment, or with both empty, no file is written.
    const QString folder = !Environment                     ? QString()
                           : !Environment->LogDir.isEmpty() ? Environment->LogDir
                                                            : Environment->TempDir;
    if (folder.isEmpty()) return;
    // The name is fixed, so the folder does not collect one file per search.
    const QString name = QDir(folder).filePath(QStringLiteral("search_option.txt"));
    lines.SaveToFile(name);
    FTraceFile = name;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("検索条件の記録"), e);
  }
}

// Lets the user edit the option and returns true on OK. The dialog works on its own copy, so after
// a cancel the caller's option has not been written to.
bool TSearchCustomerDlg::Execute(TCustomerSearchOption* option) {
  // The order matters: the lists must be filled before ShowOption can select entries in them, and
  // FOption must hold the caller's values before it is shown.
  FillLists();
  FOption->Assign(option);
  ShowOption();
  if (ShowModal() != mrOk) return false;
  option->Assign(FOption.get());
  // Runs after the result has been handed over, so trouble with the trace does not cost the user
  // the conditions entered.
  WriteTrace();
  return true;
}
