/*
 * Edits one reservation in a modal dialog that serves both the staff book and the group book. Run
 * binds the reservation, loads the customer's previous visits, fills the controls and waits for
 * the dialog to close. The handlers write each change straight into the reservation, so it is
 * already altered before OK is pressed. FBound is the switch between the two directions: while it
 * is null, code may fill controls without their signals writing back. FWorkSlip carries the
 * customer's previous slips, from which the tree and the button for repeating the last visit draw.
 */
#include "frontdesk/reserve/VesmarReserveDlg.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/DateLocale.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>
#include <cmath>

// These hooks are set from outside. Each is tested before it is called, so an unset one merely
// leaves its step out.
std::function<bool(TVesmarMenuList*)> TReserveDlg::OnSelectMenus;
std::function<const TCustomer*()> TReserveDlg::OnSearchCustomer;
std::function<void(const QString&, TCustomerList*)> TReserveDlg::OnSearchTel;
std::function<void(QTableWidget*)> TReserveDlg::OnPrepareCountGrid;

namespace {

TReserveDlg* GReserveDlg = nullptr;

// Runs as a Qt post routine, while the application object is being destroyed, because a widget
// must not outlive it. Deleting null does nothing, so it does not matter whether the dialog was
// ever made or is already gone.
void FreeReserveDlg() {
  delete GReserveDlg;
  GReserveDlg = nullptr;
}

// The colour of a reserved visit type's box ($F4CF8A).
const char* const ReserveDlgVisitTypeOn = "background-color: #8ACFF4;";

// Kinds of the visit-type box controls.
enum TReserveDlgBoxKind { ReserveDlgBoxCheck = 0, ReserveDlgBoxStaff = 1, ReserveDlgBoxNamed = 3, ReserveDlgBoxMinutes = 4 };

QLabel* ReserveDlgLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  return label;
}

QLineEdit* ReserveDlgEdit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(x, y, w, 22);
  return edit;
}

TXvButton* ReserveDlgButton(QWidget* parent, const QString& caption, int x, int y, int w) {
  auto* button = new TXvButton(parent);
  button->SetCaption(caption);
  button->setGeometry(x, y, w, 24);
  return button;
}

// The step of the minute fields. Missing settings or a span below 1 give 10, since a step of 0
// would leave the arrows without effect.
int ReserveDlgSpan() { return Environment && Environment->Reserve.Span > 0 ? Environment->Reserve.Span : 10; }

// Selects the first entry whose object is not below the value; the last entry when none is.
void ReserveDlgSelectNotBelow(QComboBox* combo, int value) {
  // Entries must be in ascending order. With minutes in steps of 5, a value of 32 selects 35,
  // while 58 is above every entry and selects the last one, 55. An empty combo ends up with index
  // -1, no selection.
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).toInt() >= value) {
      combo->setCurrentIndex(i);
      return;
    }
  combo->setCurrentIndex(combo->count() - 1);
}

void ReserveDlgSelectStaff(QComboBox* combo, const TStaff* staff) {
  const int id = staff ? staff->ID() : -1;
  // No staff selects the blank first entry. A staff member who is not in the list leaves nothing
  // selected, so the two cases look different from each other.
  int index = staff ? -1 : 0;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).isValid() && combo->itemData(i).toInt() == id) index = i;
  combo->setCurrentIndex(index);
}

}  // namespace

TReserveDlg::TReserveDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setWindowTitle(QStringLiteral("予約"));
  resize(840, 640);
  ReserveDlgLabel(this, QStringLiteral("日付"), 12, 52);
  DatePicker = new QDateEdit(this);
  UseJapaneseDates(DatePicker);
  DatePicker->setObjectName(QStringLiteral("DatePicker"));
  DatePicker->setDisplayFormat(QStringLiteral("yyyy年M月d日 dddd"));
  // As wide as the longest date of the format ("2026年12月30日 水曜日").
  DatePicker->setDate(QDate(2026, 12, 30));
  DatePicker->setGeometry(80, 48, std::max(190, DatePicker->sizeHint().width()), 22);
  ReserveDlgLabel(this, QStringLiteral("予約時刻"), 290, 52);
  ComboHour = new QComboBox(this);
  ComboHour->setGeometry(350, 48, 64, 22);
  ComboMinute = new QComboBox(this);
  ComboMinute->setGeometry(418, 48, 64, 22);
  ComboAcceptStaff = new QComboBox(this);
  ComboAcceptStaff->setGeometry(496, 48, 160, 22);

  ReserveDlgLabel(this, QStringLiteral("顧客"), 12, 82);
  RadioRegistered = new QRadioButton(QStringLiteral("登録済みの顧客"), this);
  RadioRegistered->setGeometry(80, 78, 130, 22);
  RadioNew = new QRadioButton(QStringLiteral("新規の顧客"), this);
  RadioNew->setGeometry(220, 78, 120, 22);
  // The registered customer: its number, reading, name and telephone number, each with room
  // for its whole text, and the two searches.
  PanelRegistered = new QWidget(this);
  PanelRegistered->setGeometry(12, 104, 500, 86);
  {
    auto* grid = new QGridLayout(PanelRegistered);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    EditCustomerID = ReserveDlgEdit(PanelRegistered, "EditCustomerID", 0, 0, 80);
    EditCustomerID->setFixedWidth(80);
    LabelKana = new QLabel(PanelRegistered);
    LabelKana->setObjectName(QStringLiteral("LabelKana"));
    LabelName = new QLabel(PanelRegistered);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelTel = new QLabel(PanelRegistered);
    LabelTel->setObjectName(QStringLiteral("LabelTel"));
    ButtonSearch = ReserveDlgButton(PanelRegistered, QStringLiteral("詳細検索..."), 0, 0, 100);
    ButtonSearch->setObjectName(QStringLiteral("ButtonSearch"));
    ButtonSearch->setFixedSize(100, 24);
    EditTelSearch = ReserveDlgEdit(PanelRegistered, "EditTelSearch", 0, 0, 140);
    grid->addWidget(new QLabel(QStringLiteral("ID"), PanelRegistered), 0, 0);
    grid->addWidget(EditCustomerID, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("ふりがな"), PanelRegistered), 0, 2);
    grid->addWidget(LabelKana, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("名前"), PanelRegistered), 1, 0);
    grid->addWidget(LabelName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("電話番号"), PanelRegistered), 1, 2);
    grid->addWidget(LabelTel, 1, 3);
    grid->addWidget(ButtonSearch, 2, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("電話番号検索"), PanelRegistered), 2, 2);
    grid->addWidget(EditTelSearch, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
  }
  PanelNew = new QWidget(this);
  PanelNew->setGeometry(12, 104, 500, 86);
  ReserveDlgLabel(PanelNew, QStringLiteral("ふりがな"), 0, 4);
  ReserveDlgLabel(PanelNew, QStringLiteral("姓"), 60, 4);
  EditKanaFamilyName = ReserveDlgEdit(PanelNew, "EditKanaFamilyName", 76, 0, 110);
  ReserveDlgLabel(PanelNew, QStringLiteral("名"), 194, 4);
  EditKanaFirstName = ReserveDlgEdit(PanelNew, "EditKanaFirstName", 210, 0, 110);
  ReserveDlgLabel(PanelNew, QStringLiteral("名前"), 0, 30);
  ReserveDlgLabel(PanelNew, QStringLiteral("姓"), 60, 30);
  EditFamilyName = ReserveDlgEdit(PanelNew, "EditFamilyName", 76, 26, 110);
  ReserveDlgLabel(PanelNew, QStringLiteral("名"), 194, 30);
  EditFirstName = ReserveDlgEdit(PanelNew, "EditFirstName", 210, 26, 110);
  ReserveDlgLabel(PanelNew, QStringLiteral("性別"), 0, 60);
  ComboSex = new QComboBox(PanelNew);
  ComboSex->addItems({QStringLiteral("男性"), QStringLiteral("女性")});
  ComboSex->setGeometry(60, 56, 70, 22);
  ReserveDlgLabel(PanelNew, QStringLiteral("電話番号"), 150, 60);
  EditTel = ReserveDlgEdit(PanelNew, "EditTel", 210, 56, 150);

  ReserveDlgLabel(this, QStringLiteral("メニュー"), 12, 196);
  GridMenu = new QTableWidget(2, 3, this);
  GridMenu->setGeometry(12, 214, 260, 150);
  GridMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridMenu->verticalHeader()->hide();
  ButtonAddMenu = ReserveDlgButton(this, QStringLiteral("追加"), 12, 368, 60);
  ButtonAddMenu->setObjectName(QStringLiteral("ButtonAddMenu"));
  ButtonDeleteMenu = ReserveDlgButton(this, QStringLiteral("削除"), 76, 368, 60);
  ButtonDeleteMenu->setObjectName(QStringLiteral("ButtonDeleteMenu"));

  ReserveDlgLabel(this, QStringLiteral("前回"), 284, 196);
  TreeLastVisit = new QTreeWidget(this);
  TreeLastVisit->setHeaderHidden(true);
  TreeLastVisit->setGeometry(284, 214, 200, 150);
  ButtonLastVisit = ReserveDlgButton(this, QStringLiteral("<< 前回と同じ"), 284, 368, 110);
  ButtonLastVisit->setObjectName(QStringLiteral("ButtonLastVisit"));

  ScrollVisitTypes = new QScrollArea(this);
  ScrollVisitTypes->setGeometry(516, 80, 312, 284);
  // The scroll area takes ownership of this inner widget. BuildVisitTypeBoxes fills it and sets
  // its height.
  ScrollVisitTypes->setWidget(new QWidget);
  ReserveDlgLabel(this, QStringLiteral("総所要時間"), 516, 372);
  SpinTotalMinutes = new TXvSpinEdit(this);
  SpinTotalMinutes->setObjectName(QStringLiteral("SpinTotalMinutes"));
  // Negative totals can be typed here; ButtonOKClick turns away anything below 1 on the staff
  // book.
  SpinTotalMinutes->setRange(-99999, 99999);
  SpinTotalMinutes->setGeometry(590, 368, std::max(80, SpinTotalMinutes->sizeHint().width()), 22);
  LabelTotalMinutes = ReserveDlgLabel(this, QStringLiteral("分"), SpinTotalMinutes->geometry().right() + 6, 372);
  GridCount = new QTableWidget(this);
  GridCount->setGeometry(12, 400, 816, 70);

  ReserveDlgLabel(this, QStringLiteral("予約メモ"), 12, 478);
  MemoReserve = new QPlainTextEdit(this);
  MemoReserve->setGeometry(12, 496, 380, 70);
  ComboStatus = new QComboBox(this);
  ComboStatus->setGeometry(404, 496, 90, 22);
  ListNextMemo = new QListWidget(this);
  ListNextMemo->setGeometry(504, 496, 324, 70);

  // Lies over the place of ScrollVisitTypes; ArrangeForTableType shows one of the two.
  PanelGroup = new QWidget(this);
  PanelGroup->setGeometry(516, 80, 312, 140);
  ReserveDlgLabel(PanelGroup, QStringLiteral("グループ名："), 0, 4);
  ComboGroup = new QComboBox(PanelGroup);
  ComboGroup->setGeometry(80, 0, 160, 22);
  ReserveDlgLabel(PanelGroup, QStringLiteral("担当者："), 0, 32);
  ComboGroupStaff = new QComboBox(PanelGroup);
  ComboGroupStaff->setGeometry(80, 28, 160, 22);
  CheckGroupNamed = new QCheckBox(QStringLiteral("指名"), PanelGroup);
  CheckGroupNamed->setGeometry(80, 54, 80, 22);
  ReserveDlgLabel(PanelGroup, QStringLiteral("備考："), 0, 84);
  EditGroupMemo = ReserveDlgEdit(PanelGroup, "EditGroupMemo", 80, 80, 160);

  ButtonVisit = ReserveDlgButton(this, QStringLiteral("来店"), 12, 578, 80);
  CheckOpenFront = new QCheckBox(QStringLiteral("来店後受付画面を開く"), this);
  CheckOpenFront->setGeometry(100, 578, 200, 24);

  // A slip of the dialog's own, used only to collect previous visits. It is separate from the
  // reservation's WorkSlip.
  FWorkSlip = TVesmarSlip::New();

  // The signals activated, clicked and textEdited come from the user alone, but dateChanged,
  // valueChanged and textChanged also fire when code sets a value. The handlers of the latter
  // depend on FBound being null while controls are filled.
  connect(DatePicker, &QDateEdit::dateChanged, this, [this] { DatePickerChange(); });
  connect(ComboHour, &QComboBox::activated, this, [this] { ComboHourChange(); });
  connect(ComboMinute, &QComboBox::activated, this, [this] { ComboMinuteChange(); });
  connect(ComboAcceptStaff, &QComboBox::activated, this, [this] { ComboAcceptStaffChange(); });
  connect(ComboStatus, &QComboBox::activated, this, [this] { ComboStatusChange(); });
  connect(RadioRegistered, &QRadioButton::clicked, this, [this] { RadioCustomerClick(false); });
  connect(RadioNew, &QRadioButton::clicked, this, [this] { RadioCustomerClick(true); });
  for (QLineEdit* e : {EditKanaFamilyName, EditKanaFirstName, EditFamilyName, EditFirstName, EditTel}) {
    connect(e, &QLineEdit::textEdited, this, [this] { NewCustomerEditChange(); });
    // Return walks on to the next control instead of ending the dialog's input.
    connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  }
  connect(ComboSex, &QComboBox::activated, this, [this] { NewCustomerEditChange(); });
  // The customer is looked up when the number is left, by Return or by Tab (or a click
  // elsewhere), once per typed number.
  connect(EditCustomerID, &QLineEdit::editingFinished, this, [this] {
    // A number already refused is not told again until it is changed.
    const QString text = EditCustomerID->text().trimmed();
    if (!text.isEmpty() && text == EditCustomerID->property("VesmarRefusedNumber").toString()) return;
    EditCustomerID->setProperty("VesmarRefusedNumber", QString());
    // The number is kept as text because a customer who is found replaces the object it came from.
    // If customer 12 is shown and the unknown number 999 is typed, the customer is still 12
    // afterwards, so "999" is remembered and the next editingFinished with the same text returns
    // early.
    const QString before = FReserve ? QString::number(FReserve->Customer()->ID()) : QString();
    EditCustomerIDEnter();
    if (FReserve && QString::number(FReserve->Customer()->ID()) == before && text != before)
      EditCustomerID->setProperty("VesmarRefusedNumber", text);
  });
  connect(EditTelSearch, &QLineEdit::returnPressed, this, [this] { EditTelSearchEnter(); });
  ButtonSearch->OnClick = [this](QObject*) { ButtonSearchClick(); };
  ButtonAddMenu->OnClick = [this](QObject*) { ButtonAddMenuClick(); };
  ButtonDeleteMenu->OnClick = [this](QObject*) { ButtonDeleteMenuClick(); };
  ButtonLastVisit->OnClick = [this](QObject*) { ApplyLastVisit(); };
  connect(SpinTotalMinutes, &QSpinBox::valueChanged, this, [this] { SpinTotalMinutesChange(); });
  connect(ComboGroup, &QComboBox::activated, this, [this] { ComboGroupChange(); });
  connect(ComboGroupStaff, &QComboBox::activated, this, [this] { ComboGroupStaffChange(); });
  connect(CheckGroupNamed, &QCheckBox::clicked, this, [this] { CheckGroupNamedClick(); });
  connect(MemoReserve, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
  connect(EditGroupMemo, &QLineEdit::textEdited, this, [this] { MemoChange(); });
  // The button must not close the dialog by itself. ButtonOKClick checks the reservation first and
  // sets mrOk only when it passes.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonVisit->OnClick = [this](QObject*) { ButtonVisitClick(); };

  SetHeaderText(QStringLiteral("予約の設定を行ってください"));
  BuildVisitTypeBoxes();
}

TReserveDlg::~TReserveDlg() {
  // If the dialog is deleted by another road than FreeReserveDlg, GetReserveDlg must not hand out
  // the dead pointer; it makes a new dialog instead.
  if (GReserveDlg == this) GReserveDlg = nullptr;
}

void TReserveDlg::BuildVisitTypeBoxes() {
  QWidget* inner = ScrollVisitTypes->widget();
  // Only the direct children are listed, because deleting a box deletes the controls inside it. A
  // list that also held those would delete them twice.
  qDeleteAll(inner->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  FBoxes.clear();
  const int width = ScrollVisitTypes->width() - 48;
  int y = 4;
  const int count = VisitTypeList ? VisitTypeList->Count() : 0;
  for (int i = 0; i < count; ++i) {
    TVisitType* vt = VisitTypeList->GetItem(i);
    TVisitTypeBox b;
    b.VisitTypeID = vt->ID();
    b.Box = new TCheckGroupBox(vt->GetCaption(), inner);
    b.Box->setGeometry(4, y, width, 40);
    b.ComboStaff = new QComboBox(b.Box);
    b.ComboStaff->setGeometry(12, 14, 110, 22);
    b.CheckNamed = new QCheckBox(QStringLiteral("指名"), b.Box);
    b.CheckNamed->setGeometry(128, 14, std::max(50, b.CheckNamed->sizeHint().width()), 22);
    b.SpinMinutes = new TXvSpinEdit(b.Box);
    b.SpinMinutes->setRange(0, 99999);
    const int spinWidth = std::max(66, b.SpinMinutes->sizeHint().width());
    b.SpinMinutes->setGeometry(width - 26 - spinWidth, 14, spinWidth, 22);
    auto* unit = new QLabel(QStringLiteral("分"), b.Box);
    unit->setGeometry(width - 22, 14, 20, 22);
    // The lambdas keep the index, not a reference to the box, since FBoxes may move its elements
    // as it grows. Index i is right because one box is appended per turn, in the same order.
    connect(b.Box->InnerCheckBox(), &QCheckBox::clicked, this, [this, i] { VisitTypeBoxChanged(i, ReserveDlgBoxCheck); });
    connect(b.ComboStaff, &QComboBox::activated, this, [this, i] { VisitTypeBoxChanged(i, ReserveDlgBoxStaff); });
    connect(b.CheckNamed, &QCheckBox::clicked, this, [this, i] { VisitTypeBoxChanged(i, ReserveDlgBoxNamed); });
    connect(b.SpinMinutes, &QSpinBox::valueChanged, this, [this, i] { VisitTypeBoxChanged(i, ReserveDlgBoxMinutes); });
    FBoxes.push_back(b);
    // A box is 40 high with a gap of 8, so the tops lie at 4, 52, 100 and so on.
    y += 48;
  }
  inner->resize(ScrollVisitTypes->width() - 4, y);
}

bool TReserveDlg::Execute(TReserveItem* reserve) {
  bool visit = false;
  return Run(reserve, false) && !visit;
}

bool TReserveDlg::ExecuteWithVisit(TReserveItem* reserve, bool& visit) {
  const bool result = Run(reserve, true);
  // A visit is reported only when the dialog was closed with OK as its result and ButtonVisit was
  // the one that closed it.
  visit = result && FVisit;
  return result;
}

bool TReserveDlg::Run(TReserveItem* reserve, bool withVisit) {
  if (!reserve) return false;
  // Must be set before SetReserve, because filling the controls asks TypeB which book is being
  // served.
  FTypeB = Environment ? Environment->Reserve.TableType : 0;
  FVisit = false;
  if (!TypeB() && OnPrepareCountGrid) OnPrepareCountGrid(GridCount);
  SetReserve(reserve);
  ButtonVisit->setVisible(withVisit);
  CheckOpenFront->setVisible(withVisit);
  const int result = ShowModal();
  // Unbinds the handlers, so that a late signal from a control no longer writes into a reservation
  // the caller has taken back.
  FBound = nullptr;
  if (TypeB()) ApplyNamedStaff();
  return result == mrOk;
}

// The order matters: PrepareCustomer and ShowReserve both read FReserve. ShowReserve comes second
// and fills the controls.
void TReserveDlg::SetReserve(TReserveItem* reserve) {
  FReserve = reserve;
  PrepareCustomer();
  ShowReserve();
}

TStaff* TReserveDlg::ComboStaff(const QComboBox* combo) const {
  const QVariant id = combo->currentData();
  // The blank entry, and a combo with nothing selected, carry no data and give null.
  if (!id.isValid() || !AllStaffList) return nullptr;
  return AllStaffList->FindByID(id.toInt());
}

// Empties every control and refills the choice lists from the settings and the master lists. It
// works unbound, so that clearing a field does not clear the reservation's value, and binds again
// near its end.
void TReserveDlg::InitControls() {
  FBound = nullptr;
  DatePicker->setDate(ToQDate(Date()));
  ComboHour->clear();
  const int firstHour = Environment ? HourOf(Environment->Reserve.StartTime) : 9;
  const int lastHour = Environment ? HourOf(Environment->Reserve.EndTime) : 21;
  // Both ends are included: 9 to 21 gives 13 entries, and a closing time of 20:30 still offers 20.
  // An end before the start leaves the first hour alone, so the list is never empty.
  for (int h = firstHour; h <= std::max(firstHour, lastHour); ++h)
    ComboHour->addItem(FormatFloat(QStringLiteral("00"), static_cast<double>(h)) + QStringLiteral("時"), h);
  ComboMinute->clear();
  // Twelve entries from 00 to 55, whatever the span of the book is.
  for (int m = 0; m <= 55; m += 5) ComboMinute->addItem(FormatFloat(QStringLiteral("00"), static_cast<double>(m)) + QStringLiteral("分"), m);
  ComboAcceptStaff->clear();
  ComboAcceptStaff->addItem(QString());
  if (ShopStaffList)
    for (TStaff* s : *ShopStaffList) ComboAcceptStaff->addItem(s->GetFullName(), s->ID());
  EditCustomerID->setText(QStringLiteral("0"));
  for (QLabel* l : {LabelKana, LabelName, LabelTel}) l->clear();
  for (QLineEdit* e : {EditKanaFamilyName, EditKanaFirstName, EditFamilyName, EditFirstName, EditTel}) e->clear();
  RadioRegistered->setChecked(true);
  PanelRegistered->setVisible(true);
  PanelNew->setVisible(false);
  for (TVisitTypeBox& b : FBoxes) {
    b.SpinMinutes->setSingleStep(ReserveDlgSpan());
    if (!TypeB()) {
      b.ComboStaff->clear();
      b.ComboStaff->addItem(QString());
      if (AllStaffList)
        for (TStaff* s : *AllStaffList)
          if (s->VisitTypes()->FindByID(b.VisitTypeID) && ReservePermissions->FindByStaff(s))
            b.ComboStaff->addItem(s->GetFullName(), s->ID());
      b.CheckNamed->setChecked(false);
    }
  }
  SpinTotalMinutes->setSingleStep(ReserveDlgSpan());
  GridMenu->setHorizontalHeaderLabels({QString(), QStringLiteral("メニュー"), QStringLiteral("時間")});
  GridMenu->setColumnWidth(0, 20);
  GridMenu->setColumnWidth(1, 140);
  GridMenu->setColumnWidth(2, 64);
  GridMenu->setRowCount(2);
  if (TypeB()) {
    ComboGroup->clear();
    for (TReserveGroup* g : *ReserveGroups) ComboGroup->addItem(g->GetCaption(), g->ID());
    ComboGroup->setCurrentIndex(ComboGroup->count() > 0 ? 0 : -1);
  }
  ComboStatus->clear();
  ComboStatus->addItems({QStringLiteral("予約中"), QStringLiteral("来店済")});
  EditTelSearch->clear();
  MemoReserve->clear();
  EditGroupMemo->clear();
  FBound = FReserve;
  ArrangeForTableType();
}

// Shows either the staff book's controls or the group panel, never both. MemoChange relies on
// this, as it picks its source by whether PanelGroup is visible.
void TReserveDlg::ArrangeForTableType() {
  const bool b = TypeB();
  for (QWidget* w : {static_cast<QWidget*>(ScrollVisitTypes), static_cast<QWidget*>(SpinTotalMinutes),
                     static_cast<QWidget*>(LabelTotalMinutes), static_cast<QWidget*>(GridCount),
                     static_cast<QWidget*>(ComboAcceptStaff), static_cast<QWidget*>(MemoReserve)})
    w->setVisible(!b);
  PanelGroup->setVisible(b);
}

void TReserveDlg::ShowReserve() {
  // Leaves the reservation bound, so the binding has to be taken off again before the fields are
  // filled.
  InitControls();
  TReserveItem* r = FReserve;
  FBound = nullptr;
  DatePicker->setDate(ToQDate(r->Date));
  ReserveDlgSelectNotBelow(ComboHour, HourOf(r->Time()));
  ReserveDlgSelectNotBelow(ComboMinute, MinuteOf(r->Time()));
  // Bound for these two calls on purpose: the time selected in the combos is written back, so that
  // reservation and display agree. 10:32 becomes 10:35, 10:58 becomes 10:55, and 08:20 becomes
  // 09:20 when the first hour is 9.
  FBound = r;
  ComboHourChange();
  ComboMinuteChange();
  FBound = nullptr;
  ReserveDlgSelectStaff(ComboAcceptStaff, r->AcceptStaff);
  ComboStatus->setCurrentIndex(r->Status <= 1 ? r->Status : -1);
  TCustomer* c = r->Customer();
  (c->ID() < 0 ? RadioNew : RadioRegistered)->setChecked(true);
  PanelRegistered->setVisible(c->ID() >= 0);
  PanelNew->setVisible(c->ID() < 0);
  EditCustomerID->setText(QString::number(std::max(0, c->ID())));
  LabelKana->setText(c->GetKanaName());
  LabelName->setText(c->GetFullName());
  LabelTel->setText(c->Address()->Tel1);
  EditKanaFamilyName->setText(c->KanaFamilyName);
  EditKanaFirstName->setText(c->KanaFirstName);
  EditFamilyName->setText(c->FamilyName);
  EditFirstName->setText(c->FirstName);
  EditTel->setText(c->Address()->Tel1);
  ComboSex->setCurrentIndex(c->Sexuality <= 1 ? c->Sexuality : -1);
  MemoReserve->setPlainText(r->Memo);
  EditGroupMemo->setText(r->Memo);
  // The display methods below need the reservation bound on entry, as each one unbinds for its own
  // work and then restores what it found.
  FBound = r;
  if (TypeB()) {
    ShowGroup();
    ShowMenus();
  } else {
    ShowVisitTypes();
    ShowMenus();
    // Replaces Minutes by the sum of the enabled visit types. A stored total that the visit types
    // do not hold must therefore be put into them before the dialog opens, or it shows as 0.
    UpdateTotalMinutes();
  }
}

// Must run whenever the customer changes, since the previous visits, the tree and the memo list
// all belong to the customer.
void TReserveDlg::PrepareCustomer() {
  FWorkSlip->AssignCustomer(FReserve->Customer());
  // Drops the previous slips of the customer shown before. Otherwise they would remain for one who
  // has no visits, is not registered, or whose slips cannot be loaded.
  for (TVesmarSlipVisitType* vt : *FWorkSlip->VisitTypes()) vt->SetPreviousSlip(nullptr);
  if (FReserve->Customer()->ID() > 0) {
    try {
      GetDModuleSlip()->LoadLastSlips(FWorkSlip.get(), true);
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [ReserveDlg.LoadLastSlips] ") + QString::fromUtf8(e.what()));
    }
  }
  LinkLastSlips();
  ShowLastVisits();
  ListNextMemo->clear();
  TCustomerNextMemoList* memos = FReserve->Customer()->NextMemos();
  for (int i = 0; i < memos->Count(); ++i)
    if (memos->GetItem(i)->Visible) ListNextMemo->addItem(memos->GetItem(i)->Caption);
}

void TReserveDlg::LinkLastSlips() {
  for (TVesmarSlipVisitType* vt : *FWorkSlip->VisitTypes()) {
    TVesmarSlip* previous = vt->PreviousSlip();
    TVesmarSlipVisitType* target = FReserve->VisitTypes()->FindByID(vt->ID());
    if (!previous || !target) continue;
    // Tag takes the shop's ID, or 0 without a shop, and Data the slip's number. Data holds the
    // number itself and not a pointer, so nothing here depends on how long the previous slip
    // lives. TReserveItem::Assign carries both along.
    target->Tag = previous->Shop ? previous->Shop->ID() : 0;
    target->Data = static_cast<std::uintptr_t>(previous->ID());
  }
}

void TReserveDlg::ShowLastVisits() {
  TreeLastVisit->clear();
  const QString dateFormat = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
  for (TVesmarSlipVisitType* vt : *FWorkSlip->VisitTypes()) {
    TVesmarSlip* previous = vt->PreviousSlip();
    if (!previous) continue;
    auto* node = new QTreeWidgetItem(TreeLastVisit, {vt->GetCaption()});
    new QTreeWidgetItem(node, {FormatDateTime(dateFormat, previous->Date)});
    TVesmarSlipVisitType* pv = previous->VisitTypes()->FindByID(vt->ID());
    new QTreeWidgetItem(node, {pv && pv->Staff ? pv->Staff->GetFullName() : QStringLiteral("（担当者不明）")});
    // A visit type missing from the previous slip gives 0. Any value below 30 lies in the first
    // days of the TDateTime count and is read as no date planned.
    const TDateTime next = pv ? pv->NextDate : 0;
    new QTreeWidgetItem(node, {next < 30 ? QStringLiteral("（予定なし）")
                                         : FormatDateTime(dateFormat, next) + QStringLiteral(" 予定")});
    for (TVesmarSlipItem* line : *previous->Techs())
      if (pv && pv->HasLine(line)) new QTreeWidgetItem(node, {line->GetCaption()});
    for (TVesmarSlipItem* line : *previous->Items())
      if (pv && pv->HasLine(line)) new QTreeWidgetItem(node, {line->GetCaption()});
    new QTreeWidgetItem(node, {QString()});
  }
  TreeLastVisit->expandAll();
  // Without a previous visit there is nothing to repeat.
  ButtonLastVisit->setEnabled(TreeLastVisit->topLevelItemCount() > 0);
}

void TReserveDlg::ShowVisitTypes() {
  // The binding found on entry is saved and restored, so the method can be called from handlers
  // and while loading alike. If it stayed bound, setValue would call VisitTypeBoxChanged, which
  // leads through UpdateTotalMinutes back to here.
  TReserveItem* bound = FBound;
  FBound = nullptr;
  for (TVesmarSlipVisitType* vt : *FReserve->VisitTypes()) {
    for (TVisitTypeBox& b : FBoxes) {
      if (b.VisitTypeID != vt->ID()) continue;
      b.Box->SetChecked(vt->GetEnabled());
      ReserveDlgSelectStaff(b.ComboStaff, vt->Staff);
      b.CheckNamed->setChecked(vt->Nominated);
      b.Box->setStyleSheet(vt->GetEnabled() ? QString::fromLatin1(ReserveDlgVisitTypeOn) : QString());
      b.SpinMinutes->setValue(vt->Minutes);
    }
  }
  FBound = bound;
}

void TReserveDlg::VisitTypeBoxChanged(int index, int kind) {
  // A null FBound means that code, not the user, is changing the box.
  if (!FBound || index < 0 || index >= static_cast<int>(FBoxes.size())) return;
  TVisitTypeBox& b = FBoxes[static_cast<size_t>(index)];
  TVesmarSlipVisitType* vt = FReserve->VisitTypes()->FindByID(b.VisitTypeID);
  if (!vt) return;
  switch (kind) {
    case ReserveDlgBoxCheck:
      vt->SetEnabled(b.Box->Checked());
      // Repaints the box, as its colour follows the enabled state. The total then follows too:
      // with 60 and 30 minutes, unticking the second brings 90 down to 60.
      ShowVisitTypes();
      UpdateTotalMinutes();
      break;
    case ReserveDlgBoxStaff:
      vt->SetStaff(ComboStaff(b.ComboStaff));
      break;
    case ReserveDlgBoxNamed:
      vt->SetNominated(b.CheckNamed->isChecked());
      break;
    case ReserveDlgBoxMinutes:
      vt->Minutes = b.SpinMinutes->value();
      UpdateTotalMinutes();
      break;
    default:
      break;
  }
}

// Carries the minutes from the visit types up to the total; SpinTotalMinutesChange carries them
// down. The total field is set unbound, or its handler would push the sum back into the visit
// types.
void TReserveDlg::UpdateTotalMinutes() {
  FReserve->CalcMinutes();
  ShowVisitTypes();
  TReserveItem* bound = FBound;
  FBound = nullptr;
  SpinTotalMinutes->setValue(FReserve->Minutes);
  FBound = bound;
}

void TReserveDlg::SpinTotalMinutesChange() {
  if (!FBound) return;
  FReserve->Minutes = SpinTotalMinutes->value();
  // The typed total goes into the visit types (the one reserved, or the shop's only one),
  // so that it is stored with them and the reservation opens again with it.
  FReserve->PutMinutesIntoVisitTypes();
  // Only the boxes are refreshed. UpdateTotalMinutes would recompute the total and could rewrite
  // the field while the user is still typing in it.
  ShowVisitTypes();
}

void TReserveDlg::ShowMenus() {
  TVesmarMenuList* menus = FReserve->Menus();
  // One blank row follows the menus and there are never fewer than two rows: 3 menus give 4 rows,
  // none gives 2. Row i shows menu i, which ButtonDeleteMenuClick relies on.
  GridMenu->setRowCount(std::max(2, menus->Count() + 1));
  GridMenu->clearContents();
  for (int i = 0; i < menus->Count(); ++i) {
    TVesmarMenuItem* m = menus->GetItem(i);
    GridMenu->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
    GridMenu->setItem(i, 1, new QTableWidgetItem(m->GetCaption()));
    auto* minutes = new QTableWidgetItem(FormatFloat(QStringLiteral(",0"), static_cast<double>(m->Minutes)));
    minutes->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GridMenu->setItem(i, 2, minutes);
  }
  // The first row is current after every refill, so repeated presses of the delete button remove
  // menus from the top.
  GridMenu->setCurrentCell(0, 1);
}

void TReserveDlg::ShowGroup() {
  TReserveItem* bound = FBound;
  FBound = nullptr;
  int index = -1;
  for (int i = 0; i < ComboGroup->count(); ++i)
    if (FReserve->Group && ComboGroup->itemData(i).toInt() == FReserve->Group->ID()) index = i;
  ComboGroup->setCurrentIndex(index);
  ComboGroupStaff->clear();
  ComboGroupStaff->addItem(QStringLiteral("（指名なし）"));
  // The staff choice depends on the group, so it is rebuilt each time. The entry before it has no
  // data and therefore stands for no staff member.
  if (FReserve->Group)
    for (TStaff* s : *FReserve->Group->Staffs()) ComboGroupStaff->addItem(s->GetFullName(), s->ID());
  ReserveDlgSelectStaff(ComboGroupStaff, FReserve->Staff);
  CheckGroupNamed->setEnabled(FReserve->Staff != nullptr);
  // The tick needs both a staff member and a nomination.
  CheckGroupNamed->setChecked(FReserve->Staff && FReserve->NamedStaff);
  FBound = bound;
}

void TReserveDlg::ApplyLastVisit() {
  if (!FReserve) return;
  // On the staff book only checked visit types take the previous visit; with none checked
  // (a new reservation) the visit types of the previous visits are checked first, so that
  // the button never does nothing.
  if (!TypeB()) {
    bool anyEnabled = false;
    for (TVesmarSlipVisitType* vt : *FReserve->VisitTypes()) anyEnabled = anyEnabled || vt->GetEnabled();
    if (!anyEnabled)
      for (TVesmarSlipVisitType* vt : *FWorkSlip->VisitTypes())
        if (vt->PreviousSlip())
          if (TVesmarSlipVisitType* target = FReserve->VisitTypes()->FindByID(vt->ID())) target->SetEnabled(true);
  }
  // The menus of the last visit replace the reserved ones; they are not added to them.
  FReserve->Menus()->Clear();
  for (TVesmarSlipVisitType* vt : *FWorkSlip->VisitTypes()) {
    TVesmarSlip* previous = vt->PreviousSlip();
    if (!previous) continue;
    TVesmarSlipVisitType* target = FReserve->VisitTypes()->FindByID(vt->ID());
    // Besides skipping unchecked visit types, this guarantees that target is not null where the
    // staff is set further down on the staff book.
    if (!TypeB() && (!target || !target->GetEnabled())) continue;
    TVesmarSlipVisitType* pv = previous->VisitTypes()->FindByID(vt->ID());
    for (TVesmarSlipItem* line : *previous->Techs()) {
      // When the previous slip does not have this visit type there is nothing to sort its lines
      // by, so all of them are taken.
      if (pv && !pv->HasLine(line)) continue;
      TVesmarMenuItem* menu = AllTechMenuList ? AllTechMenuList->FindByID(line->ID()) : nullptr;
      // Menus no longer in the master list are left out. The IndexOf test keeps a menu from
      // entering twice when several visit types lead to the same previous slip.
      if (menu && FReserve->Menus()->IndexOf(menu) < 0) FReserve->Menus()->AddItem(menu, false);
    }
    if (!pv) continue;
    if (!TypeB()) {
      if (pv->Staff) {
        target->SetStaff(pv->Staff);
        // Null removes a nomination made earlier in the dialog when the last visit was not
        // nominated. A last visit without staff leaves the present choice alone.
        target->SetNominatedStaff(pv->Nominated ? pv->NamedStaff : nullptr);
      }
    } else if (pv->NamedStaff && FReserve->Group && FReserve->Group->HasStaff(pv->NamedStaff)) {
      FReserve->NamedStaff = pv->NamedStaff;
    }
  }
  ShowMenus();
  if (TypeB()) {
    ShowGroup();
  } else {
    // Sets the minutes of the visit types from the new menus first; the total is then built from
    // them.
    FReserve->SumMenuMinutes();
    UpdateTotalMinutes();
  }
}

// ---- handlers ----

void TReserveDlg::DatePickerChange() {
  if (FBound) FReserve->Date = FromQDate(DatePicker->date());
}

void TReserveDlg::ComboHourChange() {
  if (!FBound || ComboHour->currentIndex() < 0) return;
  // The minute is kept and only the hour replaced. EncodeTime gives a bare time of day, so the
  // stored time loses any day part.
  FReserve->SetTime(EncodeTime(ComboHour->currentData().toInt(), MinuteOf(FReserve->Time()), 0, 0));
}

void TReserveDlg::ComboMinuteChange() {
  if (!FBound || ComboMinute->currentIndex() < 0) return;
  FReserve->SetTime(EncodeTime(HourOf(FReserve->Time()), ComboMinute->currentData().toInt(), 0, 0));
}

void TReserveDlg::ComboAcceptStaffChange() {
  if (FBound) FReserve->AcceptStaff = ComboStaff(ComboAcceptStaff);
}

void TReserveDlg::ComboStatusChange() {
  // Index -1, nothing selected, is raised to 0; the cast would otherwise turn it into 255.
  if (FBound) FReserve->Status = static_cast<uint8_t>(std::max(0, ComboStatus->currentIndex()));
}

void TReserveDlg::RadioCustomerClick(bool newCustomer) {
  PanelRegistered->setVisible(!newCustomer);
  PanelNew->setVisible(newCustomer);
  // Going back to the registered side only switches the panels. The customer stays as it is until
  // a number or a search supplies another, and ButtonOKClick refuses an ID below 1 there.
  if (!FBound || !newCustomer) return;
  // The negative ID must be set first, because NewCustomerEditChange ignores a customer whose ID
  // is 0 or above. PrepareCustomer then clears the previous visits from the display.
  FReserve->Customer()->SetID(-1);
  NewCustomerEditChange();
  PrepareCustomer();
}

void TReserveDlg::NewCustomerEditChange() {
  // The name fields may write only into a new customer; a registered one keeps the data that was
  // loaded.
  if (!FBound || FReserve->Customer()->ID() >= 0) return;
  TCustomer* c = FReserve->Customer();
  c->KanaFamilyName = EditKanaFamilyName->text();
  c->KanaFirstName = EditKanaFirstName->text();
  c->FamilyName = EditFamilyName->text();
  c->FirstName = EditFirstName->text();
  c->Address()->Tel1 = EditTel->text();
  if (ComboSex->currentIndex() >= 0) c->Sexuality = static_cast<uint8_t>(ComboSex->currentIndex());
}

void TReserveDlg::EditCustomerIDEnter() {
  if (!FBound) return;
  bool ok = false;
  const int id = EditCustomerID->text().trimmed().toInt(&ok);
  // Text that is not a number, a number below 1 and the customer already shown are passed over
  // without a message.
  if (!ok || id <= 0 || id == FReserve->Customer()->ID()) return;
  auto found = TCustomer::New();
  if (!GetDModuleCustomer()->LoadCustomer(CurrentShop ? CurrentShop->ID() : 0, id, found.get())) {
    ShowWarning(QStringLiteral("番号 %1 の顧客は登録されていません").arg(id));
    return;
  }
  // The loaded customer is freed when this method ends; that is enough, because the reservation
  // takes a copy.
  ChooseCustomer(found.get());
}

// The customer need only live for the duration of the call. All controls are refilled afterwards,
// which loses no other entry, as each has already been written into the reservation.
void TReserveDlg::ChooseCustomer(const TCustomer* customer) {
  if (!FReserve || !customer) return;
  FReserve->AssignCustomer(customer);
  PrepareCustomer();
  ShowReserve();
}

void TReserveDlg::ButtonSearchClick() {
  if (OnSearchCustomer)
    if (const TCustomer* c = OnSearchCustomer()) ChooseCustomer(c);
}

void TReserveDlg::EditTelSearchEnter() {
  if (!OnSearchTel || EditTelSearch->text().trimmed().isEmpty()) return;
  // This list owns the customers found and must outlive the menu, whose entries carry only
  // positions in it.
  TCustomerList found(true);
  OnSearchTel(EditTelSearch->text().trimmed(), &found);
  if (found.Count() == 0) return;
  QMenu menu(this);
  for (int i = 0; i < found.Count(); ++i) {
    TCustomer* c = found.GetItem(i);
    QAction* a = menu.addAction(c->GetDisplayName(dnAuto) + QStringLiteral(" 様"));
    a->setData(i);
  }
  // Dismissing the menu gives null and leaves the customer unchanged. The menu appears even for a
  // single match, so the choice is the user's.
  if (QAction* chosen = menu.exec(EditTelSearch->mapToGlobal(QPoint(0, EditTelSearch->height()))))
    ChooseCustomer(found.GetItem(chosen->data().toInt()));
}

void TReserveDlg::ButtonAddMenuClick() {
  if (!FReserve || !OnSelectMenus) return;
  TVesmarMenuList chosen(false);
  if (!OnSelectMenus(&chosen)) return;
  // Unlike ApplyLastVisit, this does not test whether the menu is already reserved.
  for (TVesmarMenuItem* m : chosen) FReserve->Menus()->AddItem(m, false);
  ShowMenus();
  // The minutes are worked out anew from all menus, so minutes typed by hand are replaced: 90
  // typed over menus of 60 goes back to 60.
  FReserve->SumMenuMinutes();
  UpdateTotalMinutes();
}

void TReserveDlg::ButtonDeleteMenuClick() {
  if (!FReserve) return;
  const int row = GridMenu->currentRow();
  // The grid has blank rows below the last menu, and a click there must not delete anything.
  if (row < 0 || row >= FReserve->Menus()->Count()) return;
  FReserve->Menus()->Delete(row);
  ShowMenus();
  FReserve->SumMenuMinutes();
  UpdateTotalMinutes();
}

void TReserveDlg::ComboGroupChange() {
  if (!FBound) return;
  const QVariant id = ComboGroup->currentData();
  FReserve->Group = id.isValid() ? ReserveGroups->FindByID(id.toInt()) : nullptr;
  // Refills the staff choice with the members of the new group.
  ShowGroup();
}

void TReserveDlg::ComboGroupStaffChange() {
  if (!FBound) return;
  FReserve->Staff = ComboStaff(ComboGroupStaff);
  CheckGroupNamed->setEnabled(FReserve->Staff != nullptr);
  // setChecked does not emit clicked, so the handler is called by hand below. With the tick
  // removed first, it clears NamedStaff; with the tick left on, the nomination moves to the newly
  // chosen staff member.
  if (!FReserve->Staff) CheckGroupNamed->setChecked(false);
  CheckGroupNamedClick();
}

void TReserveDlg::CheckGroupNamedClick() {
  if (FBound) FReserve->NamedStaff = CheckGroupNamed->isChecked() ? FReserve->Staff : nullptr;
}

void TReserveDlg::MemoChange() {
  if (!FBound) return;
  // Both memo fields edit the same Memo. isVisibleTo tells whether the panel would show together
  // with the dialog, so the answer is right even before the dialog itself is on screen, when
  // isVisible would give false.
  FReserve->Memo = PanelGroup->isVisibleTo(this) ? EditGroupMemo->text() : MemoReserve->toPlainText();
}

// The checks run from the customer to the book's own fields, and the first that fails leaves the
// dialog open. The schedule question comes last, so the user is asked to confirm only a
// reservation that is otherwise complete.
void TReserveDlg::ButtonOKClick() {
  if (!FReserve) return;
  TCustomer* c = FReserve->Customer();
  // Below 1 covers both no customer chosen and a new customer left behind on the other panel.
  if (RadioRegistered->isChecked() && c->ID() < 1) {
    ShowWarning(QStringLiteral("顧客を指定してください"));
    return;
  }
  if (RadioNew->isChecked() && c->GetDisplayName(dnAuto).trimmed().isEmpty()) {
    ShowWarning(QStringLiteral("名前を入力してください"));
    return;
  }
  if (TypeB()) {
    if (!FReserve->Group) {
      ShowWarning(QStringLiteral("グループ名を指定してください"));
      return;
    }
  } else {
    if (FReserve->Minutes < 1) {
      ShowWarning(QStringLiteral("所要時間を指定してください"));
      return;
    }
    QString lines;
    for (TVesmarSlipVisitType* vt : *FReserve->VisitTypes())
      if (vt->GetEnabled() && !vt->Staff) lines += vt->GetCaption() + QStringLiteral(" に担当者を指定してください\r\n");
    if (!lines.isEmpty()) {
      ShowWarning(lines);
      return;
    }
    if (!CheckStaffSchedules()) return;
  }
  SetModalResult(mrOk);
}

void TReserveDlg::ButtonVisitClick() {
  // Set before closing, since ExecuteWithVisit reads it as soon as Run returns.
  FVisit = true;
  SetModalResult(mrOk);
  done(mrOk);
}

// Gives true when no booked staff member has a day off planned, or when the user chooses to save
// all the same. Each enabled visit type with staff is checked for the reservation's date, and all
// conflicts go into one question.
bool TReserveDlg::CheckStaffSchedules() {
  QString lines = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\") \""), FReserve->Date) + QStringLiteral("\r\n");
  bool result = true;
  for (TVesmarSlipVisitType* vt : *FReserve->VisitTypes()) {
    if (!vt->GetEnabled() || !vt->Staff) continue;
    auto plan = TStaffSchedule::NewSchedule(vt->Staff, FReserve->Date);
    bool found = false;
    try {
      found = GetDModuleSchedule()->LoadSchedule(plan.get());
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [ReserveDlg.LoadSchedule] ") + QString::fromUtf8(e.what()));
    }
    // Without a stored schedule, or when loading it failed, there is no conflict to report and the
    // reservation goes through.
    if (found && !plan->IsWorkShift()) {
      lines += vt->Staff->GetFullName() + QStringLiteral("は") + GetShiftCaption(plan->Shift()) +
               QStringLiteral("の予定です\r\n");
      result = false;
    }
  }
  lines += QStringLiteral("\r\nこの予約を保存しますか？");
  if (!result)
    result = Dialogs().MessageDlg(lines, TMsgDlgType::mtWarning, mbYes | mbCancel) == mrYes;
  return result;
}

// Records the group book's nomination on a visit type as well: the first one the nominated person
// serves is enabled and given that person as staff and nomination. Nothing happens without a
// nomination, for a person who serves no visit type, or when the reservation lacks that visit
// type.
void TReserveDlg::ApplyNamedStaff() {
  if (!FReserve || !FReserve->NamedStaff) return;
  TStaff* named = FReserve->NamedStaff;
  if (named->VisitTypes()->Count() == 0) return;
  TVesmarSlipVisitType* vt = FReserve->VisitTypes()->FindByID(named->VisitTypes()->GetItem(0)->ID());
  if (!vt) return;
  vt->SetEnabled(true);
  vt->SetStaff(named);
  vt->SetNominatedStaff(named);
}

TReserveDlg* GetReserveDlg() {
  if (!GReserveDlg) {
    GReserveDlg = TCustomSmallDlg::Create<TReserveDlg>();
    // The dialog may be made again after it was destroyed, but the post routine must be registered
    // once only; it reads the global pointer and so deletes whichever dialog is current.
    static bool registered = false;
    if (!registered) {
      qAddPostRoutine(FreeReserveDlg);
      registered = true;
    }
  }
  return GReserveDlg;
}
