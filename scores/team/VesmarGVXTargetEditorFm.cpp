/*
 * Builds the target dialog and writes each edit straight into the dialog's own TGVXTarget. The
 * constructor gives every value control and leader list a numeric tag, and the two change handlers
 * switch on that tag to find the field, so a tag and its case have to change together. Execute
 * first rebuilds the leader lists, then copies the target in, then shows it, because selecting a
 * leader searches lists that are already filled. FLoading is shared by all the filling code and
 * silences both handlers while it is set. One dialog instance serves all callers of
 * GetGVXTargetEditor.
 */
#include "scores/team/VesmarGVXTargetEditorFm.h"

#include "core/model/ShopClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <climits>

namespace {

// Dynamic property that holds a control's tag. Tags are unique only within one handler: 1 is the
// leaf count in SBoxLeafCountChange and the gathering leader in ComboLeaderOfGatheringChange.
const char* const kTagProperty = "GVXTag";

// Enter in a value control or leader list moves on to the next control and is swallowed.
class TGVXEnterFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter, so
    // both are tested.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // As Tab: the focus chain of a spin edit runs through its own editor first.
    if (auto* w = qobject_cast<QWidget*>(watched)) {
      // sendEvent delivers at once, so an event on the stack is enough. The Tab press comes
      // through this same filter again and passes, since it is not an Enter key, so there is no
      // recursion.
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &tab);
    }
    // The Enter press ends here even when no Tab was sent, so neither the control nor the dialog
    // around it reacts to it.
    return true;
  }
};

}  // namespace

TGVXTargetEditor::TGVXTargetEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("GVXTargetEditor"));
  setWindowTitle(QStringLiteral("目標設定"));
  auto* enter = new TGVXEnterFilter(this);
  auto* body = new QWidget;
  auto* columns = new QHBoxLayout(body);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  // The box is made without a parent: its column already belongs to the layout of the body, and
  // addWidget reparents the box to that body.
  const auto group = [](const char* name, const QString& caption, QVBoxLayout* column) {
    auto* g = new QGroupBox(caption);
    g->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(g);
    grid->setContentsMargins(8, 6, 8, 6);
    column->addWidget(g);
    return g;
  };
  const auto row = [this, enter](QGroupBox* g, QWidget* control, const char* name, int tag, const QString& caption,
                                 const QString& unit) {
    auto* grid = static_cast<QGridLayout*>(g->layout());
    // An empty QGridLayout already reports one row, so the first control lands in row 1 and row 0
    // stays empty. Each later call appends below the last row.
    const int r = grid->rowCount();
    auto* label = new QLabel(caption, g);
    grid->addWidget(label, r, 0, Qt::AlignRight);
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(kTagProperty, tag);
    control->setMinimumWidth(124);  // the widest integer fits beside the spin buttons
    control->installEventFilter(enter);
    grid->addWidget(control, r, 1);
    if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, g), r, 2);
    // The label goes back to the caller because a field that is to be hidden has to hide its
    // caption too.
    return label;
  };
  const auto spin = [this, &row](QGroupBox* g, TXvSpinEdit*& edit, const char* name, int tag, const QString& caption,
                                 const QString& unit) {
    edit = new TXvSpinEdit(g);
    // The full int range, so that a stored figure is not clamped when shown; a QSpinBox left alone
    // accepts only 0 to 99.
    edit->SetMinValue(INT_MIN);
    edit->SetMaxValue(INT_MAX);
    row(g, edit, name, tag, caption, unit);
    TXvSpinEdit* e = edit;
    // Connected after the range is set. A change that comes before FormCreate has made Target is
    // dropped by the handler's null check.
    connect(e, qOverload<int>(&QSpinBox::valueChanged), this, [this, e](int) { SBoxLeafCountChange(e); });
    FValueControls << e;
  };
  // The helper chosen for a field fixes its control class: spin makes a TXvSpinEdit, number a
  // TNValEdit and money a TNValEditC. SBoxLeafCountChange casts by tag alone, so moving a field to
  // another helper means changing its case there as well.
  const auto number = [this, &row](QGroupBox* g, TNValEdit*& edit, const char* name, int tag, const QString& caption) {
    edit = new TNValEdit(g);
    row(g, edit, name, tag, caption, QStringLiteral("％"));
    TNValEdit* e = edit;
    e->OnChange = [this, e](QObject*) { SBoxLeafCountChange(e); };
    FValueControls << e;
  };
  const auto money = [this, &row](QGroupBox* g, TNValEditC*& edit, const char* name, int tag, const QString& caption) {
    edit = new TNValEditC(g);
    QLabel* label = row(g, edit, name, tag, caption, QStringLiteral("円"));
    TNValEditC* e = edit;
    e->OnChange = [this, e](QObject*) { SBoxLeafCountChange(e); };
    FValueControls << e;
    return label;
  };
  const auto leader = [this, &row](QGroupBox* g, QComboBox*& combo, const char* name, int tag) {
    combo = new QComboBox(g);
    combo->setEditable(false);
    row(g, combo, name, tag, QStringLiteral("班長："), QString());
    QComboBox* c = combo;
    connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, c](int) { ComboLeaderOfGatheringChange(c); });
  };

  GroupGeneral = group("GroupGeneral", QStringLiteral("全般"), left);
  // Value tags go by group: general 41 to 45, gathering 1 and 2, material 31 and 32, front 21 to
  // 26, education 11 to 17.
  spin(GroupGeneral, SBoxCustomerCount, "SBoxCustomerCount", 41, QStringLiteral("総客数："), QStringLiteral("人"));
  money(GroupGeneral, NBoxTechSales, "NBoxTechSales", 42, QStringLiteral("技術売上："));
  money(GroupGeneral, NBoxItemSales, "NBoxItemSales", 43, QStringLiteral("店販売上："));
  money(GroupGeneral, NBoxTotalSales, "NBoxTotalSales", 44, QStringLiteral("総売上："));
  money(GroupGeneral, NBoxSalesPerCustomer, "NBoxSalesPerCustomer", 45, QStringLiteral("客単価："));
  GroupGathering = group("GroupGathering", QStringLiteral("動員班"), left);
  spin(GroupGathering, SBoxLeafCount, "SBoxLeafCount", 1, QStringLiteral("リーフ配布数："), QStringLiteral("枚"));
  spin(GroupGathering, SBoxBillCount, "SBoxBillCount", 2, QStringLiteral("チラシ配布数："), QStringLiteral("枚"));
  // Leader tags are a numbering of their own: gathering 1, front 2, material 3, education 4.
  // Material is built before front, so the numbers do not follow the order of the calls.
  leader(GroupGathering, ComboLeaderOfGathering, "ComboLeaderOfGathering", 1);
  GroupMaterial = group("GroupMaterial", QStringLiteral("材料班"), left);
  number(GroupMaterial, NBoxMaterialRate, "NBoxMaterialRate", 31, QStringLiteral("材料比率："));
  LabelItemSalesOfMaterial = money(GroupMaterial, NBoxItemSalesOfMaterial, "NBoxItemSalesOfMaterial", 32, QStringLiteral("店販売上："));
  leader(GroupMaterial, ComboLeaderOfMaterial, "ComboLeaderOfMaterial", 3);
  // The amount is hidden but stays wired: ShowTarget still fills it and tag 32 still has its case.
  NBoxItemSalesOfMaterial->hide();
  LabelItemSalesOfMaterial->hide();
  if (auto* grid = static_cast<QGridLayout*>(GroupMaterial->layout())) {
    int r = 0, c = 0, rs = 0, cs = 0;
    // No member points to the unit label, so it is found through the layout: same row as the
    // hidden field, column 2.
    grid->getItemPosition(grid->indexOf(NBoxItemSalesOfMaterial), &r, &c, &rs, &cs);
    if (QLayoutItem* unit = grid->itemAtPosition(r, 2); unit && unit->widget()) unit->widget()->hide();
  }
  left->addStretch();
  GroupFront = group("GroupFront", QStringLiteral("フロント班"), right);
  spin(GroupFront, SBoxIntroduceCardCount, "SBoxIntroduceCardCount", 21, QStringLiteral("紹介カード配布枚数："), QStringLiteral("枚"));
  spin(GroupFront, SBoxIntroduceCount, "SBoxIntroduceCount", 22, QStringLiteral("紹介客数："), QStringLiteral("人"));
  number(GroupFront, NBoxTotalCountRate, "NBoxTotalCountRate", 23, QStringLiteral("総動員数比率："));
  number(GroupFront, NBoxNewCountRate, "NBoxNewCountRate", 24, QStringLiteral("新規客比率："));
  spin(GroupFront, SBoxApproachCount, "SBoxApproachCount", 25, QStringLiteral("アプローチ件数："), QStringLiteral("件"));
  money(GroupFront, NBoxApproachSales, "NBoxApproachSales", 26, QStringLiteral("アプローチ売上："));
  leader(GroupFront, ComboLeaderOfFront, "ComboLeaderOfFront", 2);
  GroupEducation = group("GroupEducation", QStringLiteral("教育班"), right);
  number(GroupEducation, NBoxNewReturnRate, "NBoxNewReturnRate", 11, QStringLiteral("新規再来率："));
  number(GroupEducation, NBoxRetReturnRate, "NBoxRetReturnRate", 12, QStringLiteral("再来固定率："));
  number(GroupEducation, NBoxFixReturnRate, "NBoxFixReturnRate", 13, QStringLiteral("固定再来率："));
  number(GroupEducation, NBoxAllReturnRate, "NBoxAllReturnRate", 14, QStringLiteral("総再来率："));
  number(GroupEducation, NBoxPermRate, "NBoxPermRate", 15, QStringLiteral("パーマ比率："));
  number(GroupEducation, NBoxColorRate, "NBoxColorRate", 16, QStringLiteral("カラー比率："));
  number(GroupEducation, NBoxTreatmentRate, "NBoxTreatmentRate", 17, QStringLiteral("トリートメント比率："));
  leader(GroupEducation, ComboLeaderOfEducation, "ComboLeaderOfEducation", 4);
  right->addStretch();
  SetBodyWidget(body);
  SBoxCustomerCount->setFocus();
}

TGVXTargetEditor::~TGVXTargetEditor() {
  // No change handler runs on what goes now.
  FLoading = true;
}

void TGVXTargetEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  FLoading = true;
  Target = std::make_unique<TGVXTarget>();
  StaffList = std::make_unique<TStaffList>(false);
  // Taken once, when the form is created; Execute rebuilds the lists from StaffList and does not
  // ask the shop again. With neither list present StaffList stays empty and the combos offer only
  // the entry for no leader.
  const TStaffList* working = CurrentShop ? CurrentShop->ActiveStaffList() : ActiveStaffList;
  if (working)
    for (TStaff* s : *working) StaffList->Add(s);
  SetHeaderText(QStringLiteral("目標を入力してください"));
  FLoading = false;
}

int TGVXTargetEditor::TagOf(const QWidget* control) {
  // A null control or one without the property gives 0, which has no case in either handler, so
  // nothing is written.
  return control ? control->property(kTagProperty).toInt() : 0;
}

// A null target returns false without showing the dialog, which a caller sees just like Cancel.
bool TGVXTargetEditor::Execute(const TGVXTarget* target) {
  if (!target) return false;
  FillLeaderLists();
  Target->Assign(target);
  ShowTarget();
  // The dialog is reused, so the focus may still be where the last user left it; it is put back on
  // the first field.
  SBoxCustomerCount->setFocus();
  return ShowModal() == mrOk;
}

void TGVXTargetEditor::FillLeaderList(QComboBox* combo) {
  // The old value is kept and restored instead of setting false at the end: SelectLeader calls
  // this in the middle of ShowTarget, and clearing the flag here would let the remaining fields
  // write back.
  const bool loading = FLoading;
  FLoading = true;
  {
    // Adding the first entry to an empty combo makes it current, which would otherwise signal a
    // change to no leader.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(QStringLiteral("（未設定）"), QVariant());
    // The entry carries the staff pointer itself as void*, which the change handler casts back, so
    // the staff objects have to outlive the entries.
    for (TStaff* s : *StaffList) combo->addItem(s->GetFullName(), QVariant::fromValue(static_cast<void*>(s)));
  }
  FLoading = loading;
}

void TGVXTargetEditor::FillLeaderLists() {
  for (QComboBox* combo : {ComboLeaderOfGathering, ComboLeaderOfFront, ComboLeaderOfMaterial, ComboLeaderOfEducation})
    FillLeaderList(combo);
}

void TGVXTargetEditor::SelectLeader(QComboBox* combo, TStaff* leader) {
  const bool loading = FLoading;
  FLoading = true;
  if (leader && !StaffList->FindByID(leader->ID())) {
    // A leader who is no longer among the shop's working staff: offered from now on.
    StaffList->Add(leader);
    FillLeaderList(combo);
  }
  // Entry 0 stands for no leader. The search starts at 1 and is skipped for a null leader, so 0 is
  // also what remains without a match.
  int index = 0;
  for (int i = 1; leader && i < combo->count(); ++i)
    if (combo->itemData(i).value<void*>() == static_cast<void*>(leader)) index = i;
  {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
  }
  FLoading = loading;
}

void TGVXTargetEditor::ShowTarget() {
  // Without the flag each SetValue could run the change handler, and a control that rounds or
  // limits its value would put the altered figure into Target before the user typed anything.
  FLoading = true;
  const TGVXTarget& t = *Target;
  SetHeaderText(t.Caption);
  SBoxCustomerCount->SetValue(t.CustomerCount);
  NBoxTechSales->SetValue(t.TechSales);
  NBoxItemSales->SetValue(t.ItemSales);
  NBoxTotalSales->SetValue(t.TotalSales);
  NBoxSalesPerCustomer->SetValue(t.SalesPerCustomer);
  SBoxLeafCount->SetValue(t.Gathering()->LeafCount);
  SBoxBillCount->SetValue(t.Gathering()->BillCount);
  SelectLeader(ComboLeaderOfGathering, t.Gathering()->Leader);
  SBoxIntroduceCardCount->SetValue(t.Front()->IntroduceCardCount);
  SBoxIntroduceCount->SetValue(t.Front()->IntroduceCount);
  NBoxTotalCountRate->SetValue(t.Front()->TotalCountRate);
  NBoxNewCountRate->SetValue(t.Front()->NewCountRate);
  SBoxApproachCount->SetValue(t.Front()->ApproachCount);
  NBoxApproachSales->SetValue(t.Front()->ApproachSales);
  SelectLeader(ComboLeaderOfFront, t.Front()->Leader);
  NBoxMaterialRate->SetValue(t.Material()->MaterialRate);
  NBoxItemSalesOfMaterial->SetValue(t.Material()->ItemSales);
  SelectLeader(ComboLeaderOfMaterial, t.Material()->Leader);
  const TGVXTargetOfEducation* e = t.Education();
  NBoxNewReturnRate->SetValue(e->NewReturnRate);
  NBoxRetReturnRate->SetValue(e->RetReturnRate);
  NBoxFixReturnRate->SetValue(e->FixReturnRate);
  NBoxAllReturnRate->SetValue(e->AllReturnRate);
  NBoxPermRate->SetValue(e->PermRate);
  NBoxColorRate->SetValue(e->ColorRate);
  NBoxTreatmentRate->SetValue(e->TreatmentRate);
  SelectLeader(ComboLeaderOfEducation, e->Leader);
  FLoading = false;
}

void TGVXTargetEditor::SBoxLeafCountChange(QWidget* control) {
  if (FLoading || !Target) return;
  TGVXTarget& t = *Target;
  // These readers run only inside the matching case. The casts are unchecked, so the case must use
  // the reader that fits the control's class.
  const auto integer = [control] { return static_cast<TXvSpinEdit*>(control)->Value(); };
  const auto number = [control] { return static_cast<double>(static_cast<TNValEdit*>(control)->Value()); };
  const auto money = [control] { return static_cast<TNValEditC*>(control)->Value(); };
  // Typing 500 into SBoxLeafCount, tag 1, sets Gathering()->LeafCount to 500. No figure is worked
  // out from another here: a new TechSales or ItemSales leaves TotalSales as it was.
  switch (TagOf(control)) {
    case 1: t.Gathering()->LeafCount = integer(); break;
    case 2: t.Gathering()->BillCount = integer(); break;
    case 11: t.Education()->NewReturnRate = number(); break;
    case 12: t.Education()->RetReturnRate = number(); break;
    case 13: t.Education()->FixReturnRate = number(); break;
    case 14: t.Education()->AllReturnRate = number(); break;
    case 15: t.Education()->PermRate = number(); break;
    case 16: t.Education()->ColorRate = number(); break;
    case 17: t.Education()->TreatmentRate = number(); break;
    case 21: t.Front()->IntroduceCardCount = integer(); break;
    case 22: t.Front()->IntroduceCount = integer(); break;
    case 23: t.Front()->TotalCountRate = number(); break;
    case 24: t.Front()->NewCountRate = number(); break;
    case 25: t.Front()->ApproachCount = integer(); break;
    case 26: t.Front()->ApproachSales = money(); break;
    case 31: t.Material()->MaterialRate = number(); break;
    case 32: t.Material()->ItemSales = money(); break;
    case 41: t.CustomerCount = integer(); break;
    case 42: t.TechSales = money(); break;
    case 43: t.ItemSales = money(); break;
    case 44: t.TotalSales = money(); break;
    case 45: t.SalesPerCustomer = money(); break;
    default: break;  // no field
  }
}

void TGVXTargetEditor::ComboLeaderOfGatheringChange(QComboBox* combo) {
  if (FLoading || !Target || !combo) return;
  // Index 0 and the index -1 of an empty combo both give null, which clears the team's leader.
  TStaff* staff = combo->currentIndex() > 0 ? static_cast<TStaff*>(combo->currentData().value<void*>()) : nullptr;
  switch (TagOf(combo)) {
    case 1: Target->Gathering()->Leader = staff; break;
    case 2: Target->Front()->Leader = staff; break;
    case 3: Target->Material()->Leader = staff; break;
    case 4: Target->Education()->Leader = staff; break;
    default: break;
  }
}

TGVXTargetEditor* GetGVXTargetEditor() {
  // QPointer does not own the dialog but turns null when it is destroyed, so a later call makes a
  // new one. The deletion is tied to aboutToQuit because nothing here deletes the dialog
  // otherwise.
  static QPointer<TGVXTargetEditor> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TGVXTargetEditor>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
