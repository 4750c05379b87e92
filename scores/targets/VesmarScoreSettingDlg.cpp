#include "scores/targets/VesmarScoreSettingDlg.h"

#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "scores/model/VesmarScores.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

TVesmarGeneralItem* ScoreSettingItem(const QListWidgetItem* entry) {
  return static_cast<TVesmarGeneralItem*>(entry->data(Qt::UserRole).value<void*>());
}

}  // namespace

TScoreSettingDlg::TScoreSettingDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ScoreSettingDlg"));
  setWindowTitle(QStringLiteral("成績項目の設定"));
  resize(355, 500);

  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(8, 8, 8, 6);
  grid->setHorizontalSpacing(8);
  Label1 = new QLabel(QStringLiteral("設定対象"), body);
  Label1->setObjectName(QStringLiteral("Label1"));
  ComboOwnerType = new QComboBox(body);
  ComboOwnerType->setObjectName(QStringLiteral("ComboOwnerType"));
  ComboOwnerType->setMinimumWidth(177);
  auto* owner = new QHBoxLayout;
  owner->setContentsMargins(8, 0, 0, 0);
  owner->addWidget(Label1);
  owner->addWidget(ComboOwnerType, 1);
  grid->addLayout(owner, 0, 0);

  CLBoxScore = new QListWidget(body);
  CLBoxScore->setObjectName(QStringLiteral("CLBoxScore"));
  CLBoxScore->setFrameShape(QFrame::Box);
  CLBoxScore->setMinimumSize(241, 240);
  grid->addWidget(CLBoxScore, 1, 0);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(12);
  ButtonCheckAll = new TXvButton(body);
  ButtonCheckAll->setObjectName(QStringLiteral("ButtonCheckAll"));
  ButtonCheckAll->SetCaption(QStringLiteral("全て選択する"));
  ButtonCheckAll->setToolTip(QStringLiteral("全ての項目をチェックします"));
  ButtonCheckAll->Tag = 1;
  ButtonUnCheckAll = new TXvButton(body);
  ButtonUnCheckAll->setObjectName(QStringLiteral("ButtonUnCheckAll"));
  ButtonUnCheckAll->SetCaption(QStringLiteral("全て選択しない"));
  ButtonUnCheckAll->setToolTip(QStringLiteral("全ての項目をチェックを外します"));
  ButtonUnCheckAll->Tag = 0;
  for (TXvButton* b : {ButtonCheckAll, ButtonUnCheckAll}) {
    b->SetShowRect(true);
    b->setMinimumSize(std::max(85, b->minimumSizeHint().width()), 20);
    buttons->addWidget(b);
    b->OnClick = [this, b](QObject*) { ButtonCheckAllClick(b); };
  }
  buttons->addStretch();
  grid->addLayout(buttons, 1, 1);
  grid->setRowStretch(1, 1);
  SetBodyWidget(body);

  connect(ComboOwnerType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboOwnerTypeChange(); });
}

TScoreSettingDlg::~TScoreSettingDlg() = default;

void TScoreSettingDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("目標に表示する成績項目を選択してください"));
  FScore = TVesmarScore::NewForOwner(sotShop);
  FScore->InitItems();
}

bool TScoreSettingDlg::Execute(uint8_t ownerType) {
  FScore->OwnerType = ownerType;
  ComboOwnerType->setEnabled(false);
  {
    const QSignalBlocker block(ComboOwnerType);
    ComboOwnerType->clear();
    for (uint8_t kind : {sotShop, sotStaff})
      AddItemObject(ComboOwnerType, GetOwnerTypeCaption(kind) + QStringLiteral("目標"), ListNumberObject(kind));
  }
  ShowList();
  if (ShowModal() != mrOk) return false;
  StoreChoice();
  return true;
}

void TScoreSettingDlg::ShowList() {
  {
    const QSignalBlocker block(ComboOwnerType);
    ComboOwnerType->setCurrentIndex(FScore->OwnerType < ComboOwnerType->count() ? FScore->OwnerType : -1);
  }
  FScore->ApplyVisibleItems(FScore->OwnerType);
  CLBoxScore->clear();
  for (TVesmarGeneralItem* item : *FScore->Items()) {
    auto* entry = new QListWidgetItem(item->GetCaption(), CLBoxScore);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
    entry->setCheckState(item->GetEnabled() ? Qt::Checked : Qt::Unchecked);
  }
}

void TScoreSettingDlg::ComboOwnerTypeChange() {
  FScore->OwnerType = static_cast<uint8_t>(std::max(0, ComboOwnerType->currentIndex()));
  ShowList();
}

void TScoreSettingDlg::ButtonCheckAllClick(TXvButton* sender) {
  const Qt::CheckState state = sender && sender->Tag != 0 ? Qt::Checked : Qt::Unchecked;
  for (int i = 0; i < CLBoxScore->count(); ++i) CLBoxScore->item(i)->setCheckState(state);
}

QString TScoreSettingDlg::CheckedIDs() const {
  TStringList ids;
  for (int i = 0; i < CLBoxScore->count(); ++i) {
    const QListWidgetItem* entry = CLBoxScore->item(i);
    if (entry->checkState() == Qt::Checked) ids.Add(IntToStr(ScoreSettingItem(entry)->ID()));
  }
  return ids.CommaText();
}

void TScoreSettingDlg::StoreChoice() {
  for (int i = 0; i < CLBoxScore->count(); ++i) {
    const QListWidgetItem* entry = CLBoxScore->item(i);
    ScoreSettingItem(entry)->SetEnabled(entry->checkState() == Qt::Checked);
  }
  const QString text = CheckedIDs();
  if (!Environment) return;
  const bool shop = FScore->OwnerType == sotShop;
  Environment->WriteString(QStringLiteral("Score"),
                           shop ? QStringLiteral("ShopTarget_VisibleItems") : QStringLiteral("StaffTarget_VisibleItems"),
                           text);
  (shop ? Environment->Score.ShopTarget_VisibleItems : Environment->Score.StaffTarget_VisibleItems) = text;
}

TScoreSettingDlg* GetScoreSettingDlg() {
  static QPointer<TScoreSettingDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TScoreSettingDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
