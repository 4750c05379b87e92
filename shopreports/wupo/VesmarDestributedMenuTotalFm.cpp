/*
 * Adds an empty staff selector to the inherited term page and answers each print request with a
 * message and an exception. The page is made on first request and then shared.
 */
#include "shopreports/wupo/VesmarDestributedMenuTotalFm.h"

#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/VesmarDialogs.h"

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
  // Index 0 puts the selector ahead of the band's other controls; without a box layout the cast
  // gives null and this move is skipped.
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(0, PanelStaff);
}

void TFormDistributedMenuTotal::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTermAnalyze::PrintReport(Sender, Param);
  ShowMessage(QStringLiteral("この表には印刷する内容がありません。\r\n印刷は行いませんでした。"));
  throw EAbort(QStringLiteral("印刷する内容がありません"));  // the dialog stays open, nothing is logged
}

TFormDistributedMenuTotal* GetFormDistributedMenuTotal() {
  static QPointer<TFormDistributedMenuTotal> page;
  // QPointer turns null once the page is destroyed, so a later call makes a new one.
  if (!page) page = CreateChildPage<TFormDistributedMenuTotal>();
  return page;
}
