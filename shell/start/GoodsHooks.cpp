#include "shell/start/GoodsHooks.h"

#include "goods/items/VesmarItemAdminFm.h"
#include "goods/items/VesmarItemCountEditor.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "goods/orders/VesmarOrderListFm.h"
#include "goods/stock/VesmarStockListFm.h"
#include "goods/totals/VesmarItemTotal2Fm.h"
#include "goods/totals/VesmarItemTotalFm.h"
#include "goods/totals/VesmarSearchItemFm.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "master/admin/FormDataAdmin.h"

void InstallGoodsHooks() {
  SetDataAdminPage(QStringLiteral("ButtonStockList"), [] { return static_cast<TFormCustomChild*>(GetFormStockList()); });
  SetDataAdminPage(QStringLiteral("ButtonOrderList"), [] { return static_cast<TFormCustomChild*>(GetFormOrderList()); });
  SetDataAdminPage(QStringLiteral("ButtonItemStock"), [] { return static_cast<TFormCustomChild*>(GetFormItemAdmin()); });
  SetDataAdminPage(QStringLiteral("ButtonItemTotal"), [] { return static_cast<TFormCustomChild*>(GetFormItemTotal()); });
  SetDataAdminPage(QStringLiteral("ButtonSearchItem"), [] { return static_cast<TFormCustomChild*>(GetFormSearchItem()); });
  SetDataAdminPage(QStringLiteral("ButtonItemTotal2"), [] { return static_cast<TFormCustomChild*>(GetFormItemTotal2()); });
  // The hub's "商品ラベル": how many labels of each item, in the items' Tag.
  SetItemCountPicker([] { return GetItemCountEditor()->Execute(); });
  // The order sheet goes out through the send dialog with its session log in a file of the
  // order's own.
  SetOrderMailSender(SendHtmlMailWithLog);
}
