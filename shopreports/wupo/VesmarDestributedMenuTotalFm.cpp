#include "shopreports/wupo/VesmarDestributedMenuTotalFm.h"

#include "reports/VesmarAnalyzeBaseTools.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

TFormDistributedMenuTotal::TFormDistributedMenuTotal(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormDistributedMenuTotal"));
  SetCaption(QStringLiteral("FormDistributedMenuTotal"));
  PanelStaff = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelStaff", "LabelStaff", QStringLiteral("スタッフ"),
                                   "ComboStaff", 121, LabelStaff, ComboStaff);
  PanelStaff->setMinimumWidth(172);
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(0, PanelStaff);
}

TFormDistributedMenuTotal* GetFormDistributedMenuTotal() {
  static QPointer<TFormDistributedMenuTotal> page;
  if (!page) page = CreateChildPage<TFormDistributedMenuTotal>();
  return page;
}
