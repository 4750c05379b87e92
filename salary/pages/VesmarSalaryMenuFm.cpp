#include "salary/pages/VesmarSalaryMenuFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "ui/controls/PasswordDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QMap<QString, std::function<TFormCustomChild*()>>& SalaryMenuPages() {
  static QMap<QString, std::function<TFormCustomChild*()>> pages;
  return pages;
}

QPointer<TFormSalaryMenu> FormSalaryMenuInstance;

const QString SalaryLockedText = QStringLiteral("給与計算は使用が制限されています");

}  // namespace

void SetSalaryMenuPage(const QString& pageClass, std::function<TFormCustomChild*()> accessor) {
  if (accessor)
    SalaryMenuPages().insert(pageClass, std::move(accessor));
  else
    SalaryMenuPages().remove(pageClass);
  if (FormSalaryMenuInstance) FormSalaryMenuInstance->RefreshPage();
}

bool HasSalaryMenuPage(const QString& pageClass) { return SalaryMenuPages().contains(pageClass); }

TFormSalaryMenu::TFormSalaryMenu(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormSalaryMenu"));
  SetCaption(QStringLiteral("給与計算"));
  LabelInfo = new QLabel(QStringLiteral("給与計算や給与シミュレーションを行います"), ClientArea);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setAlignment(Qt::AlignCenter);
  LabelInfo->setAutoFillBackground(true);
  QFont bold = LabelInfo->font();
  bold.setBold(true);
  LabelInfo->setFont(bold);
  SetLabelColor(LabelInfo, clWhite);
  LabelInfo->setMinimumHeight(24);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(LabelInfo);
  // The buttons in two columns of four rows, as the form places them (left 22 and 110, top
  // 128 to 416 in steps of 96).
  auto* grid = new QGridLayout;
  grid->setContentsMargins(22, 24, 0, 0);
  grid->setHorizontalSpacing(13);
  grid->setVerticalSpacing(31);

  struct TDef {
    TXvButton** Button;
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* PageClass;
    int Left, Top;
  };
  // In tab order.
  const TDef defs[] = {
      {&ButtonMakeSlip, "ButtonMakeSlip", "給与計算", "各スタッフの給与明細を作成します", "TFormSalaryProject", 22, 128},
      {&ButtonSalaryConfig, "ButtonSalaryConfig", "給与設定", "給与システムの作成や編集を行います",
       "TFormSalarySystem", 22, 320},
      {&ButtonSalarySimulation, "ButtonSalarySimulation", "シミュ\nレーション", "給与シミュレーションを行います",
       "TFormSalarySimulation", 22, 416},
      {&ButtonSalaryLedger, "ButtonSalaryLedger", "給与台帳", "各スタッフの給与台帳を表示します", "TFormSalaryLedger",
       22, 224},
      {&ButtonStaffSalaryList, "ButtonStaffSalaryList", "明細一覧", "指定した月の給与明細一覧を表示します",
       "TFormStaffSalaryList", 110, 224},
      {&ButtonCheckMonthlyData, "ButtonCheckMonthlyData", "月データ確認", "月毎に必要なデータの入力状況を表示します",
       "TFormMonthlyDataForNelva", 110, 320},
  };
  QWidget* previous = nullptr;
  for (const TDef& d : defs) {
    auto* b = new TXvButton(ClientArea);
    b->setObjectName(QString::fromLatin1(d.Name));
    b->SetCaption(QString::fromUtf8(d.Caption));
    b->SetMultiLine(true);
    b->setFixedSize(75, 65);
    grid->addWidget(b, (d.Top - 128) / 96, d.Left == 22 ? 0 : 1);
    b->setFocusPolicy(Qt::StrongFocus);
    const QString hint = QString::fromUtf8(d.Hint);
    SetControlHint(b, hint);
    const QString pageClass = QString::fromLatin1(d.PageClass);
    FButtons.append({b, pageClass, hint});
    if (previous) setTabOrder(previous, b);
    previous = b;
    *d.Button = b;
  }
  ButtonMakeSlip->OnClick = [this](QObject*) { ButtonMakeSlipClick(); };
  ButtonSalaryConfig->OnClick = [this](QObject*) { ButtonSalaryConfigClick(); };
  ButtonSalarySimulation->OnClick = [this](QObject*) { ButtonSalarySimulationClick(); };
  ButtonSalaryLedger->OnClick = [this](QObject*) { ButtonSalaryLedgerClick(); };
  ButtonStaffSalaryList->OnClick = [this](QObject*) { ButtonStaffSalaryListClick(); };
  ButtonCheckMonthlyData->OnClick = [this](QObject*) { ButtonCheckMonthlyDataClick(); };
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);
  layout->addStretch(1);
  FormSalaryMenuInstance = this;
}

void TFormSalaryMenu::FormCreate() {
  TFormCustomChild::FormCreate();
  ButtonCheckMonthlyData->setVisible(Environment && Environment->Salary.ForNelva);
}

QString TFormSalaryMenu::PageClassOf(const TXvButton* button) const {
  for (const TMenuButton& b : FButtons)
    if (b.Button == button) return b.PageClass;
  return {};
}

bool TFormSalaryMenu::CanShowPage() {
  if (!Environment || !Environment->AccessControl.Enabled || !Environment->AccessControl.LockSalary) return true;
  NotAvailableText = SalaryLockedText;
  return CheckAccessPassword();
}

void TFormSalaryMenu::RefreshPage() {
  for (const TMenuButton& b : FButtons)
    ApplyHookState(b.Button, SalaryMenuPages().contains(b.PageClass), b.Hint, QStringLiteral("この給与の画面"));
  TFormCustomChild::RefreshPage();
}

void TFormSalaryMenu::OpenPage(const QString& pageClass) {
  const auto it = SalaryMenuPages().constFind(pageClass);
  if (it == SalaryMenuPages().constEnd() || !*it) return;
  if (TFormCustomChild* page = (*it)()) ShowPage(page, this);
}

void TFormSalaryMenu::ButtonMakeSlipClick() { OpenPage(QStringLiteral("TFormSalaryProject")); }
void TFormSalaryMenu::ButtonSalaryConfigClick() { OpenPage(QStringLiteral("TFormSalarySystem")); }
void TFormSalaryMenu::ButtonSalarySimulationClick() { OpenPage(QStringLiteral("TFormSalarySimulation")); }
void TFormSalaryMenu::ButtonSalaryLedgerClick() { OpenPage(QStringLiteral("TFormSalaryLedger")); }
void TFormSalaryMenu::ButtonStaffSalaryListClick() { OpenPage(QStringLiteral("TFormStaffSalaryList")); }
void TFormSalaryMenu::ButtonCheckMonthlyDataClick() { OpenPage(QStringLiteral("TFormMonthlyDataForNelva")); }

TFormSalaryMenu* GetFormSalaryMenu() {
  static QPointer<TFormSalaryMenu> page;
  if (!page) page = CreateChildPage<TFormSalaryMenu>();
  return page;
}
