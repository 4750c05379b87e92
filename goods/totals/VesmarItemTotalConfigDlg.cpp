/*
 * Edits the settings of the totals grid: which in and out kinds count towards the sums, which get
 * a column, and whether detail, total line and stock at the period's end are shown. Execute copies
 * the settings into the controls, shows the dialog and writes them back only after OK. The six
 * kind lists are built by one helper and carry the kind number in each entry, through which
 * CheckKinds and CheckedKinds translate between lists and sets.
 */
#include "goods/totals/VesmarItemTotalConfigDlg.h"

#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "goods/common/GoodsPageTools.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QListWidget* ItemTotalKindList(QWidget* parent, const char* name, bool in) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setMinimumSize(150, in ? 84 : 120);
  // In kinds run from 0 to 3 and out kinds from 0 to 5, the same ranges that
  // TFormItemTotal2::FillGrid goes through for its detail columns. A new kind has to be added in
  // both places.
  for (int kind = 0; kind <= (in ? 3 : 5); ++kind) {
    auto* entry = new QListWidgetItem(in ? GetStockInKindName(kind) : GetStockOutKindName(kind), list);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    // The kind is stored with the entry, so reading and setting the checks does not depend on an
    // entry's position in the list.
    entry->setData(Qt::UserRole, kind);
  }
  return list;
}

}  // namespace

TItemTotalConfigDlg::TItemTotalConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ItemTotalConfigDlg"));
  setWindowTitle(QStringLiteral("入出庫集計表設定"));
  SetHeaderText(QStringLiteral("入出庫集計表の設定を行います"));
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  // A caption takes the given row and its list the row below, so the second pair of lists starts
  // at row 2 and the four lists fill rows 0 to 3.
  auto labelled = [body, grid](const QString& caption, QListWidget* list, int row, int col) {
    grid->addWidget(new QLabel(caption, body), row, col);
    grid->addWidget(list, row + 1, col);
  };
  CLBoxCountInKinds = ItemTotalKindList(body, "CLBoxCountInKinds", true);
  CLBoxCountOutKinds = ItemTotalKindList(body, "CLBoxCountOutKinds", false);
  CLBoxPriceInKinds = ItemTotalKindList(body, "CLBoxPriceInKinds", true);
  CLBoxPriceOutKinds = ItemTotalKindList(body, "CLBoxPriceOutKinds", false);
  labelled(QStringLiteral("入庫数合計に含める"), CLBoxCountInKinds, 0, 0);
  labelled(QStringLiteral("出庫数合計に含める"), CLBoxCountOutKinds, 0, 1);
  labelled(QStringLiteral("入庫金額合計に含める"), CLBoxPriceInKinds, 2, 0);
  labelled(QStringLiteral("出庫金額合計に含める"), CLBoxPriceOutKinds, 2, 1);
  GroupShowDetail = new QGroupBox(QStringLiteral("入出庫種別の詳細を表示する"), body);
  GroupShowDetail->setObjectName(QStringLiteral("GroupShowDetail"));
  // Unticking the group greys out the two lists inside but keeps their checks. Execute stores them
  // either way, so the chosen kinds are still there when the detail is switched on again.
  GroupShowDetail->setCheckable(true);
  auto* detail = new QGridLayout(GroupShowDetail);
  CLBoxVisibleInKinds = ItemTotalKindList(GroupShowDetail, "CLBoxVisibleInKinds", true);
  CLBoxVisibleOutKinds = ItemTotalKindList(GroupShowDetail, "CLBoxVisibleOutKinds", false);
  detail->addWidget(new QLabel(QStringLiteral("表示する入庫種別"), GroupShowDetail), 0, 0);
  detail->addWidget(CLBoxVisibleInKinds, 1, 0);
  detail->addWidget(new QLabel(QStringLiteral("表示する出庫種別"), GroupShowDetail), 0, 1);
  detail->addWidget(CLBoxVisibleOutKinds, 1, 1);
  // Spans rows 0 to 3, beside both pairs of lists; row 4 is left for the two check boxes.
  grid->addWidget(GroupShowDetail, 0, 2, 4, 1);
  CBoxShowTotal = new QCheckBox(QStringLiteral("合計行を表示"), body);
  CBoxShowTotal->setObjectName(QStringLiteral("CBoxShowTotal"));
  CBoxStockAtEndDate = new QCheckBox(QStringLiteral("指定期間時点での在庫数を表示"), body);
  CBoxStockAtEndDate->setObjectName(QStringLiteral("CBoxStockAtEndDate"));
  grid->addWidget(CBoxShowTotal, 4, 0);
  grid->addWidget(CBoxStockAtEndDate, 4, 1, 1, 2);
  SetBodyWidget(body);
}

TIntSet TItemTotalConfigDlg::CheckedKinds(const QListWidget* list) {
  TIntSet kinds;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) kinds.Include(list->item(i)->data(Qt::UserRole).toInt());
  return kinds;
}

// Sets or clears each entry, so no check from an earlier, cancelled run is left over. A kind in
// the set without an entry in the list is passed over, and is therefore gone from the settings
// after OK.
void TItemTotalConfigDlg::CheckKinds(QListWidget* list, const TIntSet& kinds) {
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setCheckState(kinds.Contains(list->item(i)->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
}

bool TItemTotalConfigDlg::Execute() {
  // This is a reference to the settings in use, not a copy, so nothing may be written to it before
  // the dialog is confirmed.
  TItemTotalEnv& env = Environment->ItemTotal;
  CheckKinds(CLBoxCountInKinds, env.CountInKinds);
  CheckKinds(CLBoxCountOutKinds, env.CountOutKinds);
  CheckKinds(CLBoxPriceInKinds, env.PriceInKinds);
  CheckKinds(CLBoxPriceOutKinds, env.PriceOutKinds);
  CheckKinds(CLBoxVisibleInKinds, env.VisibleInKinds);
  CheckKinds(CLBoxVisibleOutKinds, env.VisibleOutKinds);
  GroupShowDetail->setChecked(env.ShowDetail);
  CBoxShowTotal->setChecked(env.ShowTotal);
  CBoxStockAtEndDate->setChecked(env.StockAtEndDate);
  // Any result but OK leaves the settings as they were, and false tells the caller that no rebuild
  // is needed.
  if (ShowModal() != mrOk) return false;
  env.CountInKinds = CheckedKinds(CLBoxCountInKinds);
  env.CountOutKinds = CheckedKinds(CLBoxCountOutKinds);
  env.PriceInKinds = CheckedKinds(CLBoxPriceInKinds);
  env.PriceOutKinds = CheckedKinds(CLBoxPriceOutKinds);
  env.VisibleInKinds = CheckedKinds(CLBoxVisibleInKinds);
  env.VisibleOutKinds = CheckedKinds(CLBoxVisibleOutKinds);
  env.ShowDetail = GroupShowDetail->isChecked();
  env.ShowTotal = CBoxShowTotal->isChecked();
  env.StockAtEndDate = CBoxStockAtEndDate->isChecked();
  // Saved once, after the last field has been taken over, so the stored settings belong together.
  SaveItemTotalEnv(env);
  return true;
}

TItemTotalConfigDlg* ItemTotalConfigDlg() {
  // The pointer outlives the call and turns null when the dialog is destroyed. The same dialog can
  // thus come back with old control states, which is why Execute loads the settings on each run.
  static QPointer<TItemTotalConfigDlg> dialog;
  return GoodsDialog(dialog);
}
