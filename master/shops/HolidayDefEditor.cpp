/*
 * Edits a holiday rule on a private copy, FHoliday, and hands it back only on OK. Execute copies
 * the rule in and LoadControls shows it; from then on each control writes its value straight into
 * the copy and Changed refreshes the description. The rule's kind decides which controls are
 * visible. The OK button does not close the dialog by itself: ButtonOKClick first asks the copy
 * for its rule text and stays open if that throws.
 */
#include "master/shops/HolidayDefEditor.h"

#include "core/model/ShopDailyClasses.h"
#include "ui/controls/VesmarDialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

THolidayDefEditor::THolidayDefEditor(QWidget* parent) : TCustomSmallDlg(parent), FHoliday(TShopHolidayItem::New()) {
  setObjectName(QStringLiteral("HolidayDefEditor"));
  setWindowTitle(QStringLiteral("休みの設定"));
  resize(420, 400);
  (new QLabel(QStringLiteral("休みの名称："), this))->setGeometry(16, 52, 90, 22);
  EBoxCaption = new QLineEdit(this);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setGeometry(110, 52, 200, 22);
  EBoxCaption->setReadOnly(true);

  auto* kindBox = new QGroupBox(QStringLiteral("休みの種類"), this);
  kindBox->setGeometry(16, 84, 160, 130);
  auto* kindLayout = new QVBoxLayout(kindBox);
  RadioKind = new QButtonGroup(this);
  const char* kinds[] = {"毎週○曜日", "第△週目の○曜日", "毎月△日", "○月△日"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(kinds[i]), kindBox);
    kindLayout->addWidget(r);
    // The button ID is the value stored in Kind, so the order of the captions must match the kind
    // numbers 0 to 3 that UpdateVisibility tests.
    RadioKind->addButton(r, i);
  }

  // The weekday group and the date group share one place.
  GroupWeekday = new QGroupBox(QStringLiteral("曜日を選択してください"), this);
  GroupWeekday->setGeometry(190, 84, 210, 200);
  auto* wl = new QGridLayout(GroupWeekday);
  RadioWeekday = new QButtonGroup(this);
  const char* days[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
  for (int i = 0; i < 7; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(days[i]), GroupWeekday);
    // Four rows to a column: Sunday to Wednesday stand on the left, Thursday to Saturday on the
    // right. Friday, i = 5, lands in row 1, column 1. Row 4 is left for the week group.
    wl->addWidget(r, i % 4, i / 4);
    // Button IDs run from 0 for Sunday to 6, while the rule counts weekdays from 1; the click
    // handler adds 1 and LoadControls subtracts it.
    RadioWeekday->addButton(r, i);
  }
  GroupWeek = new QGroupBox(QStringLiteral("週の指定"), GroupWeekday);
  auto* weekLayout = new QHBoxLayout(GroupWeek);
  weekLayout->addWidget(new QLabel(QStringLiteral("第"), GroupWeek));
  SBoxWeek = new QSpinBox(GroupWeek);
  SBoxWeek->setRange(1, 5);
  weekLayout->addWidget(SBoxWeek);
  weekLayout->addWidget(new QLabel(QStringLiteral("週目"), GroupWeek));
  wl->addWidget(GroupWeek, 4, 0, 1, 2);

  GroupDate = new QGroupBox(QStringLiteral("日付の指定"), this);
  GroupDate->setGeometry(190, 84, 210, 200);
  auto* dl = new QHBoxLayout(GroupDate);
  SBoxMonth = new QSpinBox(GroupDate);
  SBoxMonth->setRange(1, 12);
  LabelMonth = new QLabel(QStringLiteral("月"), GroupDate);
  SBoxDay = new QSpinBox(GroupDate);
  // The range does not depend on the chosen month, so a date such as 2月30日 can be entered; it is
  // refused when OK is pressed.
  SBoxDay->setRange(1, 31);
  dl->addWidget(SBoxMonth);
  dl->addWidget(LabelMonth);
  dl->addWidget(SBoxDay);
  dl->addWidget(new QLabel(QStringLiteral("日"), GroupDate));

  LabelInfo = new QLabel(this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setGeometry(16, 296, 380, 40);

  connect(RadioKind, &QButtonGroup::idClicked, this, [this](int id) {
    if (FLoading) return;
    FHoliday->Kind = static_cast<uint8_t>(id);
    // The visible group depends on Kind, so it is updated after the copy has taken the new value.
    UpdateVisibility();
    Changed();
  });
  connect(RadioWeekday, &QButtonGroup::idClicked, this, [this](int id) {
    if (FLoading) return;
    FHoliday->Weekday = id + 1;
    Changed();
  });
  connect(SBoxWeek, &QSpinBox::valueChanged, this, [this](int v) {
    if (FLoading) return;
    FHoliday->Week = v;
    Changed();
  });
  connect(SBoxMonth, &QSpinBox::valueChanged, this, [this](int v) {
    if (FLoading) return;
    FHoliday->Month = v;
    Changed();
  });
  connect(SBoxDay, &QSpinBox::valueChanged, this, [this](int v) {
    if (FLoading) return;
    FHoliday->Day = v;
    Changed();
  });
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (FLoading) return;
    FHoliday->SetCaption(t);
    Changed();
  });
}

// The header knows TShopHolidayItem only by a forward declaration; deleting it through the
// unique_ptr needs the full type included here.
THolidayDefEditor::~THolidayDefEditor() = default;

void THolidayDefEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("店舗の休みの設定を行います"));
  // With mrNone the button no longer ends the dialog; only ButtonOKClick does, after its check.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

void THolidayDefEditor::FormActivate() { EBoxCaption->setFocus(); }

void THolidayDefEditor::Changed() { LabelInfo->setText(FHoliday->GetDescription()); }

void THolidayDefEditor::LoadControls() {
  // Setting a spin box or the edit emits its change signal. The flag keeps the handlers from
  // writing into the copy while the controls are still being filled.
  FLoading = true;
  EBoxCaption->setText(FHoliday->GetCaption());
  // button() returns null for an ID the group does not have, so a value out of range checks
  // nothing here.
  if (QAbstractButton* b = RadioKind->button(FHoliday->Kind)) b->setChecked(true);
  if (QAbstractButton* b = RadioWeekday->button(FHoliday->Weekday - 1)) b->setChecked(true);
  SBoxWeek->setValue(FHoliday->Week);
  SBoxMonth->setValue(FHoliday->Month);
  SBoxDay->setValue(FHoliday->Day);
  LabelInfo->setText(FHoliday->GetDescription());
  FLoading = false;
  UpdateVisibility();
}

// Kind 0 shows the weekdays, 1 also the week number, 2 the day alone and 3 month and day. The two
// groups occupy the same rectangle, so they must not be visible together.
void THolidayDefEditor::UpdateVisibility() {
  const int kind = FHoliday->Kind;
  GroupWeekday->setVisible(kind == 0 || kind == 1);
  GroupWeek->setVisible(kind == 1);
  GroupDate->setVisible(kind == 2 || kind == 3);
  SBoxMonth->setVisible(kind == 3);
  LabelMonth->setVisible(kind == 3);
}

void THolidayDefEditor::ButtonOKClick() {
  try {
    // Called for its exception alone; the text is dropped. A rule without a valid text shows its
    // message and leaves the dialog open for correction.
    FHoliday->GetRuleText();
  } catch (const Exception& e) {
    ShowError(e.Message());
    return;
  }
  done(mrOk);
}

bool THolidayDefEditor::Execute(TShopHolidayItem* rule) {
  // Assign copies the values, so a cancelled dialog leaves the caller's rule untouched.
  FHoliday->Assign(rule);
  LoadControls();
  if (ShowModal() != mrOk) return false;
  rule->Assign(FHoliday.get());
  return true;
}

THolidayDefEditor* GetHolidayDefEditor() {
  static QPointer<THolidayDefEditor> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<THolidayDefEditor>();
  return dlg;
}
