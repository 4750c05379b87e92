/*
 * Builds a page of headed button rows from a table in the constructor and opens another page, or
 * prints labels, when a button is clicked. A button's object name ties everything together: it is
 * the key into a shared map of page accessors and the value the visibility rules compare. The map
 * and the label count picker live in function-local statics, so other code can fill them before or
 * after the page exists. UpdatePage() reads both and the user's roles, so a late registration
 * shows on the buttons only at its next run, while a click looks the accessor up afresh.
 */
#include "master/admin/FormDataAdmin.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/categories/FormMasterAdmin.h"
#include "master/discounts/FormDiscountAdmin.h"
#include "master/works/FormWorkList.h"
#include "master/shops/FormShopAdmin.h"
#include "master/staff/FormStaffAdmin.h"
#include "master/suppliers/FormSupplierAdmin.h"
#include "master/shopdays/FormShopDailyList.h"
#include "master/lists/FormMasterAdmin2.h"
#include "master/menus/FormSetMenuAdmin.h"
#include "master/menus/FormTechAdmin.h"
#include "ui/barcode/StoreBarcode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Name becomes the button's object name and so must match the key used in DataAdminPages(). An
// empty Hint means that the constructor sets no hint on the control.
struct TDataAdminButton {
  const char* Name;
  const char* Caption;
  const char* Hint;
};

// An initializer_list does not own its elements, so these groups are only good for use inside the
// function that declares the table.
struct TDataAdminGroup {
  const char* Heading;
  std::initializer_list<TDataAdminButton> Buttons;
};

// Being a function-local static, the map is built on first use, so callers may register pages at
// any point of startup. It holds accessors and not pages: a page is asked for only when its button
// is clicked.
QMap<QString, TDataAdminPageAccessor>& DataAdminPages() {
  static QMap<QString, TDataAdminPageAccessor> pages = {
      {QStringLiteral("ButtonTechAdmin"), [] { return static_cast<TFormCustomChild*>(GetFormTechAdmin()); }},
      {QStringLiteral("ButtonSetMenuAdmin"),
       [] { return static_cast<TFormCustomChild*>(GetFormSetMenuAdmin()); }},
      {QStringLiteral("ButtonDiscountAdmin"),
       [] { return static_cast<TFormCustomChild*>(GetFormDiscountAdmin()); }},
      {QStringLiteral("ButtonMaster"), [] { return static_cast<TFormCustomChild*>(GetFormMasterAdmin2()); }},
      {QStringLiteral("ButtonMasterAdmin"), [] { return static_cast<TFormCustomChild*>(GetFormMasterAdmin()); }},
      {QStringLiteral("ButtonWorkList"), [] { return static_cast<TFormCustomChild*>(GetFormWorkList()); }},
      {QStringLiteral("ButtonStaffAdmin"), [] { return static_cast<TFormCustomChild*>(GetFormStaffAdmin()); }},
      {QStringLiteral("ButtonShopAdmin"), [] { return static_cast<TFormCustomChild*>(GetFormShopAdmin()); }},
      {QStringLiteral("ButtonShopDaily"), [] { return static_cast<TFormCustomChild*>(GetFormShopDailyList()); }},
      {QStringLiteral("ButtonSupplierAdmin"),
       [] { return static_cast<TFormCustomChild*>(GetFormSupplierAdmin()); }},
  };
  return pages;
}

// Empty until SetItemCountPicker() is called; the label button depends on it in the way the other
// buttons depend on the page map.
std::function<bool()>& DataAdminItemCountPicker() {
  static std::function<bool()> picker;
  return picker;
}

// Without an Environment no role is held, so the buttons tied to a role stay hidden.
bool DataAdminRole(int role) { return Environment && Environment->HasRole(role); }

}  // namespace

// Registering a name again replaces its accessor, including one of those built in above. An empty
// accessor removes the entry instead of being stored, which is why UpdatePage() can rely on
// contains() alone.
void SetDataAdminPage(const QString& buttonName, TDataAdminPageAccessor accessor) {
  if (accessor)
    DataAdminPages().insert(buttonName, std::move(accessor));
  else
    DataAdminPages().remove(buttonName);
}

void SetItemCountPicker(std::function<bool()> picker) { DataAdminItemCountPicker() = std::move(picker); }
// value() returns an empty function for an unknown name, which converts to false, and does not add
// an entry to the map.
bool HasDataAdminPage(const QString& buttonName) { return static_cast<bool>(DataAdminPages().value(buttonName)); }
bool HasItemCountPicker() { return static_cast<bool>(DataAdminItemCountPicker()); }

TFormDataAdmin::TFormDataAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormDataAdmin"));
  SetCaption(QStringLiteral("データ管理"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(16, 8, 16, 8);
  LabelInfo =
      new QLabel(QStringLiteral("各データの管理を行います\r\n表示したいデータを下の一覧から選択してください"),
                 ClientArea);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  const TDataAdminGroup groups[] = {
      {"■商品関係",
       {{"ButtonItemStock", "商品管理", "商品の編集や在庫の管理を行います"},
        {"ButtonSearchItem", "商品検索", "条件を指定して商品の一覧を表示します"},
        {"ButtonOrderList", "注文書一覧", "作成した注文書の一覧を表示します"},
        {"ButtonSupplierAdmin", "仕入先管理", "仕入先の追加や情報の編集を行います"},
        {"ButtonStockList", "入出庫履歴", "商品の入出庫履歴を表示します"},
        {"ButtonItemTotal", "入出庫集計", "商品の入出庫期間集計を表示します"},
        {"ButtonItemTotal2", "棚卸詳細", "商品の入出庫を種別別に集計して表示します"}}},
      {"■メニュー関係",
       {{"ButtonTechAdmin", "技術メニュー", "技術メニューの管理を行います"},
        {"ButtonMasterAdmin", "メニュー分類", "来店種別／技術・商品のメニュー分類の管理を行います"},
        {"ButtonSetMenuAdmin", "セットメニュー", "セットメニューの管理を行います"},
        {"ButtonDiscountAdmin", "値引登録", "値引の登録を行います"},
        {"ButtonBarcodePrint", "商品ラベル", "商品に貼るバーコードラベルを印刷します"}}},
      {"■マスター関係",
       {{"ButtonStaffAdmin", "スタッフ管理", "スタッフの追加や情報の修正などを行います"},
        {"ButtonMaster", "マスター管理", "各種マスターデータの管理を行います"},
        {"ButtonWorkList", "作業項目", "作業項目の設定を行います"}}},
      {"■店舗管理関係",
       {{"ButtonShopAdmin", "店舗管理", ""},
        {"ButtonCost", "経費/レジ金", "経費の入力とレジ金の確認などを行います"},
        {"ButtonCostTotal", "経費集計", "経費の集計を表示します"},
        {"XvButton1", "損益計算", ""},
        {"ButtonShopDaily", "店稼動状況", "店舗の営業状態や開閉店時間の管理を行います"},
        {"ButtonAttendanceList", "勤怠管理表", "スタッフの出勤状況の一覧を表示します"},
        {"ButtonDailyAttendanceList", "日勤表", "スタッフの出勤状況の一覧を表示します"},
        {"ButtonSchedule", "出勤予定", "スタッフの出勤スケジュールを入力します"}}},
      {"■成績・集計関係",
       {{"ButtonMonthlyDataList", "目標入力", "店舗とスタッフの目標データ一覧を表示します"},
        {"ButtonStaffDaily", "成績入力", "一日毎に必要なデータを入力します"},
        {"ButtonDailyStaffAdmin", "成績項目", "一日毎に必要なデータ項目の追加や削除を行います"},
        {"ButtonDailyStaffTotal", "成績集計", "各スタッフが日ごとに入力している成績の集計を表示します"}}},
      {"■スタッフ評価表",
       {{"ButtonEstimate", "評価入力", "スタッフ評価表を入力します"},
        {"ButtonEstimateAdmin", "評価項目", "スタッフ評価表の項目を管理します"},
        {"ButtonEstimateTotal", "評価集計", "スタッフ評価表の集計を行います"}}},
  };
  // Each group becomes a bold heading and a row of buttons in table order. The buttons are also
  // collected in FButtons, which Button() and UpdatePage() walk through.
  for (const TDataAdminGroup& group : groups) {
    auto* heading = new QLabel(QString::fromUtf8(group.Heading), ClientArea);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* row = new QHBoxLayout;
    for (const TDataAdminButton& def : group.Buttons) {
      auto* b = new TXvButton(ClientArea);
      b->setObjectName(QString::fromLatin1(def.Name));
      b->SetCaption(QString::fromUtf8(def.Caption));
      b->SetColor(0xFFE6E6);
      b->SetShowRect(true);
      b->setFixedSize(90, 60);
      // The plain hint is kept in a property as well, so that UpdatePage() can pass the original
      // text to ApplyHookState() on every run, whatever hint the control shows by then.
      b->setProperty("HubHint", QString::fromUtf8(def.Hint));
      if (*def.Hint) SetControlHint(b, QString::fromUtf8(def.Hint));
      const QString name = b->objectName();
      // The name is captured by value because the local variable ends with this loop pass, long
      // before a click.
      b->OnClick = [this, name](QObject*) { ButtonClick(name); };
      row->addWidget(b);
      FButtons.append(b);
    }
    row->addStretch();
    layout->addLayout(row);
  }
  layout->addStretch();
}

// Searches by object name and returns nullptr for a name that is not on the page.
TXvButton* TFormDataAdmin::Button(const QString& name) const {
  for (TXvButton* b : FButtons)
    if (b->objectName() == name) return b;
  return nullptr;
}

// Shows or hides each button by role, then enables it by whether its target is registered. For a
// goods store user without the admin role, the tech menu, work list, evaluation item and
// evaluation total buttons are hidden and the label button is shown. The label button has no entry
// in the page map, so its state follows the picker instead.
void TFormDataAdmin::UpdatePage() {
  const bool goods = DataAdminRole(akGoodsStore);
  const bool admin = DataAdminRole(akAdmin);
  for (TXvButton* b : FButtons) {
    const QString name = b->objectName();
    bool shown = true;
    if (name == QLatin1String("ButtonTechAdmin") || name == QLatin1String("ButtonWorkList")) shown = !goods;
    if (name == QLatin1String("ButtonBarcodePrint")) shown = goods;
    if (name == QLatin1String("ButtonEstimateAdmin") || name == QLatin1String("ButtonEstimateTotal"))
      shown = admin;
    b->setVisible(shown);
    // A page not built yet: the button waits for it and its hint says so.
    ApplyHookState(b,
                   name == QLatin1String("ButtonBarcodePrint") ? static_cast<bool>(DataAdminItemCountPicker())
                                                              : DataAdminPages().contains(name),
                   b->property("HubHint").toString(), QString(b->Caption()).remove(QStringLiteral("\r\n")) + QStringLiteral("の画面"));
  }
}

// Does nothing for a name without an accessor or when the accessor returns no page. The label
// button is handled first because it starts a print job and has no page to look up.
void TFormDataAdmin::ButtonClick(const QString& name) {
  if (name == QLatin1String("ButtonBarcodePrint")) {
    ButtonBarcodePrintClick();
    return;
  }
  const auto it = DataAdminPages().constFind(name);
  if (it == DataAdminPages().constEnd() || !*it) return;
  if (TFormCustomChild* page = (*it)()) ShowPage(page, this);
}

// Runs the picker, which leaves the wanted count in each item's Tag, and prints that many labels
// per item: a Tag of 3 gives three labels, a Tag of 0 none.
void TFormDataAdmin::ButtonBarcodePrintClick(QPrinter* printer) {
  if (!DataAdminItemCountPicker() || !ItemMenuList) return;
  // The counts of the previous run are still in the items; without this reset they would be
  // offered, and printed, again.
  for (TVesmarMenuItem* item : *ItemMenuList) item->Tag = 0;
  // The first pair of parentheses fetches the stored function, the second one runs it.
  if (!DataAdminItemCountPicker()()) return;
  BeginBarcodePrint(printer);
  // Once begun, the print job must be closed on every path: an exception abandons it and is passed
  // on, and EndBarcodePrint() is reached only when all labels went through.
  try {
    for (TVesmarMenuItem* item : *ItemMenuList)
      for (int i = 0; i < item->Tag; ++i) PrintMenuBarcode(*item);
  } catch (...) {
    AbandonBarcodePrint();
    throw;
  }
  EndBarcodePrint();
}

// The QPointer turns null when the page is destroyed, so the next call builds a new one instead of
// returning a dangling pointer.
TFormDataAdmin* GetFormDataAdmin() {
  static QPointer<TFormDataAdmin> page;
  if (!page) page = CreateChildPage<TFormDataAdmin>();
  return page;
}
