#include "frontdesk/info/VesmarCustomerInfoFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/info/VesmarABCDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const TCustomerInfoEnv& InfoFrameEnv() {
  static const TCustomerInfoEnv defaults = [] {
    TCustomerInfoEnv e;
    e.Last_ShowCurrentShopName = e.History_ShowTech = e.History_ShowItem = e.History_NewIsFirst =
        e.History_ShowCurrentShopName = true;
    return e;
  }();
  return Environment ? Environment->CustomerInfo : defaults;
}

}  // namespace

TFrameCustomerInfo::TFrameCustomerInfo(QWidget* parent) : TFrameTool(parent) {
  setObjectName(QStringLiteral("FrameCustomerInfo"));
  SetTitle(QStringLiteral("顧客情報"));
  SetCanClose(false);
  SetCanExpand(false);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 22, 2, 2);
  LabelKana = new QLabel(this);
  v->addWidget(LabelKana);
  PageControl = new QTabWidget(this);
  auto* other = new QWidget(PageControl);
  auto* ov = new QVBoxLayout(other);
  ov->addWidget(new QLabel(QStringLiteral("特記事項"), other));
  MemoSpecial = new QPlainTextEdit(other);
  MemoSpecial->setReadOnly(true);
  ov->addWidget(MemoSpecial);
  ov->addWidget(new QLabel(QStringLiteral("その他の情報"), other));
  MemoOther = new QPlainTextEdit(other);
  MemoOther->setReadOnly(true);
  ov->addWidget(MemoOther);
  PageControl->addTab(other, QStringLiteral("他"));
  TreeLast = new QTreeWidget(PageControl);
  TreeLast->setHeaderHidden(true);
  PageControl->addTab(TreeLast, QStringLiteral("前回"));
  TreeHistory = new QTreeWidget(PageControl);
  TreeHistory->setHeaderHidden(true);
  PageControl->addTab(TreeHistory, QStringLiteral("履歴"));
  v->addWidget(PageControl, 1);
  MemoFigures = new QPlainTextEdit(this);
  MemoFigures->setReadOnly(true);
  MemoFigures->setVisible(Environment && Environment->ABC.Enabled);
  v->addWidget(MemoFigures);
  LabelNextMemo = new QLabel(QStringLiteral("来店時メモがあります ..."), this);
  LabelNextMemo->hide();
  LabelPoint = new QLabel(this);
  LabelPoint->hide();
  v->addWidget(LabelNextMemo);
  v->addWidget(LabelPoint);
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { RefreshAll(); });
}

void TFrameCustomerInfo::SetSlip(TVesmarSlip* slip) {
  FSlip = slip;
  RefreshAll();
}

QString TFrameCustomerInfo::TreeDateText(double date) {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), date);
}

QTreeWidgetItem* TFrameCustomerInfo::AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, int image) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  node->setText(0, text);
  node->setData(0, Qt::UserRole + 1, image);
  return node;
}

void TFrameCustomerInfo::RefreshAll() {
  const bool has = FSlip != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{TreeLast, LabelKana, MemoSpecial, MemoOther, TreeHistory}) w->setVisible(has);
  LabelNextMemo->hide();
  LabelPoint->hide();
  if (!has) {
    SetTitle(QString());
    LabelKana->clear();
    TreeLast->clear();
    TreeHistory->clear();
    MemoFigures->clear();
    return;
  }
  const TCustomer* c = FSlip->Customer();
  SetTitle(c ? c->GetFullName() : QString());
  ShowGeneral();
  ShowLastVisit();
  ShowHistory();
  ShowVisitFigures();
  if (c && c->NextMemos()->GetVisibleCount() > 0) LabelNextMemo->show();
  ShowPoints();
}

void TFrameCustomerInfo::ShowGeneral() {
  const TCustomer* c = FSlip ? FSlip->Customer() : nullptr;
  if (!c) return;
  const int age = c->GetAge();
  const QString ageText = age >= 1 && age <= 100 ? QString::number(age) + QStringLiteral("歳") : QString();
  LabelKana->setText(c->GetKanaName() + QStringLiteral("(") + ageText + QStringLiteral(" ") + GetSexName(c->Sexuality) +
                     QStringLiteral("性)"));
  MemoSpecial->setPlainText(c->Memo);
  MemoOther->setPlainText(c->GetDescription());
  if (InfoFrameEnv().ShowInfoToTop) SetTitle(c->GetFullName() + QStringLiteral("\n") + c->GetDescription());
}

void TFrameCustomerInfo::AddLineNodes(QTreeWidgetItem* parent, const TVesmarSlip* slip, const TVesmarSlipItem* line,
                                      int image, bool price, bool approach) {
  QTreeWidgetItem* node = AddNode(parent, nullptr, line->GetCaption(), image);
  if (price) AddNode(node, nullptr, Format(QStringLiteral("%m"), {line->GetNetAmount()}), 6);
  if (approach)
    if (const TVesmarApproachItem* ap = slip->Approaches()->FindByMenu(line->ItemType, line->ID()); ap && ap->Staff)
      AddNode(node, nullptr, ap->Staff->GetFullName(), 2);
}

void TFrameCustomerInfo::ShowLastVisit() {
  TreeLast->clear();
  if (!FSlip) return;
  const TCustomerInfoEnv& env = InfoFrameEnv();
  for (TVesmarSlipVisitType* visit : *FSlip->VisitTypes()) {
    const TVesmarSlip* last = visit->PreviousSlip();
    if (!last) continue;
    QTreeWidgetItem* root = AddNode(nullptr, TreeLast, visit->GetCaption(), 0);
    AddNode(root, nullptr, TreeDateText(last->Date), 1);
    if (Environment && Environment->Slip.ShowElapsedDays)
      AddNode(root, nullptr, QString::number(int(std::floor(Now()) - std::floor(last->Date))) + QStringLiteral(" 日経過"), 10);
    if (env.Last_ShowCurrentShopName || last->Shop != FSlip->Shop)
      AddNode(root, nullptr, last->Shop ? last->Shop->GetCaption() : QString(), 8);
    if (const TVesmarSlipVisitType* lv = last->VisitTypes()->FindByID(visit->ID())) {
      AddNode(root, nullptr, lv->Staff ? lv->Staff->GetFullName() : QStringLiteral("（担当者未設定）"), lv->Nominated ? 5 : 7);
      AddNode(root, nullptr,
              lv->NextDate > 30 ? TreeDateText(lv->NextDate) + QStringLiteral(" 予定") : QStringLiteral("（予定なし）"), 1);
    } else {
      AddNode(root, nullptr, QStringLiteral("（担当者不明）"), -1);
    }
    for (const TVesmarSlipItem* line : *last->Techs())
      if (visit->HasLine(line)) AddLineNodes(root, last, line, 3, env.Last_ShowPrice, env.Last_ShowApproach);
    for (const TVesmarSlipItem* line : *last->Items())
      if (visit->HasLine(line)) AddLineNodes(root, last, line, 4, env.Last_ShowPrice, env.Last_ShowApproach);
    if (env.Last_ShowMemo && !last->Memo.isEmpty()) AddNode(root, nullptr, last->Memo, 12);
    AddNode(nullptr, TreeLast, QString(), -1);
  }
  TreeLast->expandAll();
  if (TreeLast->topLevelItemCount() > 0) TreeLast->setCurrentItem(TreeLast->topLevelItem(0));
}

void TFrameCustomerInfo::ShowHistory() {
  TreeHistory->clear();
  if (!FSlip) return;
  const TCustomerInfoEnv& env = InfoFrameEnv();
  std::vector<TVesmarSlip*> slips;
  for (TVesmarSlip* s : *FSlip->Histories()) slips.push_back(s);
  std::stable_sort(slips.begin(), slips.end(), [&env](const TVesmarSlip* a, const TVesmarSlip* b) {
    return env.History_NewIsFirst ? a->Date > b->Date : a->Date < b->Date;
  });
  for (TVesmarSlip* s : slips) {
    QTreeWidgetItem* root = AddNode(nullptr, TreeHistory, TreeDateText(s->Date), 1);
    root->setData(0, Qt::UserRole, QVariant::fromValue<void*>(s));
    if (env.History_ShowCurrentShopName || s->Shop != FSlip->Shop)
      AddNode(root, nullptr, s->Shop ? s->Shop->GetCaption() : QString(), 8);
    if (env.History_ShowStaff)
      for (const TVesmarSlipVisitType* v : *s->VisitTypes())
        if (v->GetEnabled() && v->Staff) AddNode(root, nullptr, v->Staff->GetFullName(), v->Nominated ? 5 : 2);
    for (int i = 0; i < s->Claims()->Count(); ++i) {
      const TVesmarClaimItem* claim = s->Claims()->GetItem(i);
      AddNode(root, nullptr, claim->GetCaption() + QStringLiteral(" : ") + claim->Memo, 11);
    }
    if (env.History_ShowTech)
      for (const TVesmarSlipItem* line : *s->Techs()) AddLineNodes(root, s, line, 3, env.History_ShowPrice, env.History_ShowApproach);
    if (env.History_ShowItem)
      for (const TVesmarSlipItem* line : *s->Items()) AddLineNodes(root, s, line, 4, env.History_ShowPrice, env.History_ShowApproach);
    if (env.History_ShowMemo && !s->Memo.isEmpty()) AddNode(root, nullptr, s->Memo, 12);
  }
  TreeHistory->expandAll();
  if (TreeHistory->topLevelItemCount() > 0) TreeHistory->setCurrentItem(TreeHistory->topLevelItem(0));
}

void TFrameCustomerInfo::ShowVisitFigures() {
  MemoFigures->clear();
  const bool enabled = Environment && Environment->ABC.Enabled;
  MemoFigures->setVisible(enabled);
  const TCustomer* c = FSlip ? FSlip->Customer() : nullptr;
  if (!enabled || !c || c->IsShopCustomer()) return;
  TStringList lines;
  GetDModuleABC()->GetCustomerInfoLines(c, Environment->ABC.VisitTermType, &lines);
  MemoFigures->setPlainText(lines.Text());
}

void TFrameCustomerInfo::ShowPoints() {
  const TCustomer* c = FSlip ? FSlip->Customer() : nullptr;
  if (!Environment || !Environment->CardSystem.Enabled || !c || c->IsShopCustomer()) return;
  auto card = TVesmarCardData::New();
  card->SetSlip(FSlip);
  GetDModuleCard()->LoadTotalPoint(card.get());
  LabelPoint->setText(QString::number(card->CurrentPoint) + CardDataSettings().PointUnitName);
  LabelPoint->show();
}
