#include "goods/common/GoodsPageTools.h"

#include "core/model/MenuClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/CsvCells.h"
#include "core/support/XvUtils.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WidthMap.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"
#include "ui/printing/VesmarPrinter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QList>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTabBar>

#include <cmath>
#include <limits>

bool GoodsConfirm(const QString& text) {
  return Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) == mrYes;
}

void GoodsCellText(QPainter& p, const QRect& rect, const QString& text, bool rightAligned) {
  if (rightAligned)
    p.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text + u' ');
  else
    p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

void GoodsHeadingCell(QPainter& p, const QRect& rect, const QString& text, TColor fill, TColor ink) {
  p.fillRect(rect, ToQColor(fill));
  QFont font = p.font();
  font.setBold(true);
  p.setFont(font);
  p.setPen(ToQColor(ink));
  p.drawText(rect, Qt::AlignCenter, text);
  font.setBold(false);
  p.setFont(font);
}

bool GoodsStore(const std::function<void()>& write, const QString& message) {
  try {
    write();
    return true;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [商品] ") + ErrorLogText(e));
    ShowError(message);
    return false;
  }
}

namespace {
QList<QPointer<QObject>>& GoodsSingletons() {
  static QList<QPointer<QObject>> instances;
  return instances;
}
}  // namespace

void RegisterGoodsSingleton(QObject* instance) { GoodsSingletons().append(instance); }

void KeepGoodsSingleton(QObject* instance) {
  RegisterGoodsSingleton(instance);
  if (auto* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, instance, &QObject::deleteLater);
}

void FreeGoodsSingletons() {
  // The last made first: a page may use a dialog made before it.
  QList<QPointer<QObject>> instances;
  instances.swap(GoodsSingletons());
  for (auto it = instances.rbegin(); it != instances.rend(); ++it) delete it->data();
}

void LinkStockMovements(TVesmarStockHistoryList* movements, std::initializer_list<TVesmarMenuList*> lists) {
  for (TVesmarMenuList* list : lists)
    if (list)
      for (TVesmarMenuItem* item : *list) item->SetRelativeObject(movements->GetByItemID(item->ID()));
}

void UnlinkStockMovements(const TVesmarStockHistoryList* movements) {
  if (!ItemMenuList) return;
  for (TVesmarMenuItem* item : *ItemMenuList)
    if (item->RelativeObject() && movements->IndexOf(static_cast<TVesmarStockHistory*>(item->RelativeObject())) >= 0)
      item->SetRelativeObject(nullptr);
}

QTabBar* MakeGoodsTabBar(QWidget* parent, const char* name) {
  auto* tabs = new QTabBar(parent);
  tabs->setObjectName(QString::fromLatin1(name));
  tabs->setExpanding(false);
  tabs->setUsesScrollButtons(true);
  return tabs;
}

TJrelStringGrid* MakeGoodsEntryGrid(QWidget* parent, int rowHeight) {
  auto* grid = new TJrelStringGrid(parent);
  grid->setObjectName(QStringLiteral("GridItem"));
  grid->SetDefaultDrawing(false);
  grid->SetDefaultRowHeight(rowHeight);
  grid->SetOptions(grid->Options() | goEditing);
  grid->viewport()->setMouseTracking(true);
  return grid;
}

void HookGoodsEntryGrid(TJrelStringGrid* grid, const TGoodsGridHooks& hooks) {
  grid->OnDrawCell = [hooks](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    hooks.draw(p, c, r, rect);
  };
  grid->OnSelectCell = [hooks](QObject*, int c, int r, bool& can) { can = hooks.select(c, r); };
  grid->OnSetEditText = [hooks](QObject*, int c, int r, const QString& v) { hooks.edited(c, r, v); };
  grid->OnMouseDown = [grid, hooks](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int c = -1, r = -1;
    grid->SetEditorMode(grid->MouseToCell(x, y, c, r) && hooks.editable(c, r));
  };
}

void FillGoodsPrinters(QComboBox* combo) {
  combo->clear();
  const QStringList names = PrinterChoices();
  combo->addItems(names);
  const int current = PrinterChoiceIndex(VesmarPrinterDevice());
  combo->setCurrentIndex(current >= 0 ? current : 0);
}

QGroupBox* MakeGoodsPrinterBox(QWidget* parent, QComboBox*& combo, TXvButton*& setup) {
  auto* printer = new QGroupBox(QStringLiteral("出力プリンタ"), parent);
  printer->setObjectName(QStringLiteral("GroupPrinter"));
  auto* row = new QHBoxLayout(printer);
  row->addWidget(new QLabel(QStringLiteral("プリンタ名："), printer));
  combo = new QComboBox(printer);
  combo->setObjectName(QStringLiteral("ComboPrinter"));
  combo->setMinimumWidth(220);
  row->addWidget(combo, 1);
  setup = new TXvButton(printer);
  setup->setObjectName(QStringLiteral("ButtonPrinterSetup"));
  setup->SetCaption(QStringLiteral("詳細..."));
  setup->setFixedSize(72, 24);
  SetControlHint(setup, QStringLiteral("プリンタの詳細設定を行います"));
  row->addWidget(setup);
  QComboBox* list = combo;
  QObject::connect(list, &QComboBox::activated, printer, [list] {
    if (list->currentIndex() >= 0) SelectPrinterChoice(VesmarPrinterDevice(), list->currentText());
  });
  setup->OnClick = [printer](QObject*) {
    QPageSetupDialog dialog(&VesmarPrinterDevice(), printer->window());
    Dialogs().ExecForm(dialog, QStringLiteral("QPageSetupDialog"));
  };
  FillGoodsPrinters(combo);
  return printer;
}

double GoodsBulkNumber(const QString& text) {
  QString plain = ToHalfWidth(text);
  plain.remove(u',');
  plain.remove(u'\\');
  plain.remove(QChar(0xA5));
  plain = plain.trimmed();
  if (plain.isEmpty()) return 0;
  const long double value = MoneyTextToFloat(plain, std::numeric_limits<long double>::quiet_NaN());
  // Beyond 10^14 yen no whole number of yen is stored exactly.
  if (std::isnan(static_cast<double>(value)) || std::fabs(static_cast<double>(value)) >= 1e14) return std::nan("");
  return std::nearbyint(static_cast<double>(value));
}

bool AskGoodsBulkChange(int tag, TGoodsBulkChange& change) {
  change = TGoodsBulkChange();
  change.Tag = tag;
  auto askNumber = [&change](const QString& caption, const QString& prompt) {
    QString text;
    if (!Dialogs().InputQuery(caption, prompt, text)) return false;
    change.Number = GoodsBulkNumber(text);
    if (std::isnan(change.Number)) {
      ShowError(QStringLiteral("適切な値を入力してください"));
      return false;
    }
    return true;
  };
  auto choose = [](TNumberedList* records) -> TNumberedObject* {
    TListDialog* list = ListDialog();
    list->SetMultiSelect(false);
    list->SetEnabledOnly(true);
    list->SetList(records);
    return list->Execute() ? list->GetSelectedItem() : nullptr;
  };
  switch (tag) {
    case 1:
      if (!(change.Category = static_cast<TVesmarCategory*>(choose(ItemCategoryList)))) return false;
      change.Question = Format(QStringLiteral("選択した全ての商品のカテゴリを「%s」に設定します。\r\nよろしいですか？"),
                               {change.Category->GetCaption()});
      return true;
    case 2:
      if (!askNumber(QStringLiteral("価格の設定"), QStringLiteral("新しい価格を入力してください"))) return false;
      change.Question = Format(QStringLiteral("選択した全ての商品の価格を「%m」に設定します。\r\nよろしいですか？"), {Currency(change.Number)});
      return true;
    case 3:
      if (!askNumber(QStringLiteral("仕入額の設定"), QStringLiteral("新しい仕入額を入力してください"))) return false;
      change.Question = Format(QStringLiteral("選択した全ての商品の仕入額を「%m」に設定します。\r\nよろしいですか？"), {Currency(change.Number)});
      return true;
    case 4:
      if (!(change.Supplier = static_cast<TSupplier*>(choose(SupplierList)))) return false;
      change.Question = Format(QStringLiteral("選択した全ての商品の仕入先を「%s」に設定します。\r\nよろしいですか？"),
                               {change.Supplier->GetCaption()});
      return true;
    case 5:
      if (!askNumber(QStringLiteral("警告数の設定"), QStringLiteral("新しい警告数を入力してください"))) return false;
      change.Question = Format(QStringLiteral("選択した全ての商品の警告数を「%d」に設定します。\r\nよろしいですか？"), {int(change.Number)});
      return true;
    case 6:
      if (!Dialogs().InputQuery(QStringLiteral("備考の設定"), QStringLiteral("新しい備考の内容を入力してください"), change.Memo))
        return false;
      change.Question = Format(QStringLiteral("選択した全ての商品の備考を「%s」に設定します。\r\nよろしいですか？"), {change.Memo});
      return true;
    case 11:
    case 12:
      change.Question = (tag == 11 ? QStringLiteral("選択した全ての商品を店販として使用します")
                                   : QStringLiteral("選択した全ての商品を店販として使用しません")) +
                        QStringLiteral("\r\nよろしいですか？");
      return true;
    case 21:
    case 22:
      change.Question = (tag == 21 ? QStringLiteral("選択した全ての商品を在庫として使用します")
                                   : QStringLiteral("選択した全ての商品を在庫として使用しません")) +
                        QStringLiteral("\r\nよろしいですか？");
      return true;
    case 7:
    case 8:
      change.Question = (tag == 7 ? QStringLiteral("選択した全ての商品を削除します") : QStringLiteral("選択した全ての商品を復元します")) +
                        QStringLiteral("\r\nよろしいですか？");
      return true;
    default:
      return false;
  }
}

QString GoodsCsvField(const QString& field, bool quoteWideBlank) { return CsvField(field, quoteWideBlank); }

QFont GoodsPrintFont(int pixels, bool bold) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

void FillGoodsRecordTabs(QTabBar* tabs, const TNumberedList* records, bool enabledOnly) {
  while (tabs->count() > 0) tabs->removeTab(0);
  if (records)
    for (TNumberedObject* record : *records)
      if (!enabledOnly || record->GetEnabled()) {
        const int tab = tabs->addTab(record->GetCaption());
        tabs->setTabData(tab, QVariant::fromValue(static_cast<void*>(record)));
      }
  if (tabs->count() > 0) tabs->setCurrentIndex(0);
}

TNumberedObject* GoodsTabRecord(const QTabBar* tabs) {
  const int tab = tabs->currentIndex();
  return tab < 0 ? nullptr : static_cast<TNumberedObject*>(tabs->tabData(tab).value<void*>());
}

int TGoodsGroupingBox::Grouping() const { return RadioNone->isChecked() ? 0 : (RadioSupplier->isChecked() ? 2 : 1); }

void TGoodsGroupingBox::SetGrouping(int grouping) {
  (grouping == 0 ? RadioNone : (grouping == 2 ? RadioSupplier : RadioCategory))->setChecked(true);
}

void TGoodsGroupingBox::FillGroups(bool allCategories) {
  List->clear();
  const int grouping = Grouping();
  LabelGroups->setVisible(grouping != 0);
  List->setEnabled(grouping != 0);
  auto add = [this](TNumberedObject* record) {
    auto* entry = new QListWidgetItem(record->GetCaption(), List);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Checked);
    entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(record)));
  };
  if (grouping == 1 && ItemCategoryList)
    for (TVesmarCategory* c : *ItemCategoryList)
      if (allCategories || c->GetEnabled()) add(c);
  if (grouping == 2 && SupplierList)
    for (TSupplier* s : *SupplierList)
      if (s->GetEnabled()) add(s);
}

void TGoodsGroupingBox::CheckAll(bool checked) {
  for (int i = 0; i < List->count(); ++i) List->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TGoodsGroupingBox::TickedGroups(TStringList& groups) const {
  groups.Clear();
  for (int i = 0; i < List->count(); ++i) {
    const QListWidgetItem* entry = List->item(i);
    if (entry->checkState() == Qt::Checked)
      groups.AddObject(entry->text(), static_cast<TNumberedObject*>(entry->data(Qt::UserRole).value<void*>()));
  }
}

TGoodsGroupingBox MakeGoodsGroupingBox(QWidget* parent, QHBoxLayout* row, bool allCategories) {
  TGoodsGroupingBox g;
  g.Box = new QGroupBox(QStringLiteral("分類"), parent);
  g.Box->setObjectName(QStringLiteral("GroupCategoryType"));
  auto* kinds = new QVBoxLayout(g.Box);
  g.RadioNone = new QRadioButton(QStringLiteral("分類なし"), g.Box);
  g.RadioNone->setObjectName(QStringLiteral("RadioNone"));
  g.RadioCategory = new QRadioButton(QStringLiteral("商品カテゴリ別"), g.Box);
  g.RadioCategory->setObjectName(QStringLiteral("RadioCategory"));
  g.RadioSupplier = new QRadioButton(QStringLiteral("仕入先別"), g.Box);
  g.RadioSupplier->setObjectName(QStringLiteral("RadioSupplier"));
  g.RadioCategory->setChecked(true);
  kinds->addStretch();
  row->addWidget(g.Box);
  auto* groups = g.GroupsLayout = new QVBoxLayout;
  g.LabelGroups = new QLabel(QStringLiteral("出力する分類"), parent);
  g.LabelGroups->setObjectName(QStringLiteral("LabelGroups"));
  g.List = new QListWidget(parent);
  g.List->setObjectName(QStringLiteral("CLBoxCategory"));
  g.List->setMinimumSize(200, 140);
  g.List->setToolTip(QStringLiteral("出力する分類の選択"));
  groups->addWidget(g.LabelGroups);
  groups->addWidget(g.List, 1);
  row->addLayout(groups, 1);
  for (QRadioButton* b : {g.RadioNone, g.RadioCategory, g.RadioSupplier}) {
    kinds->insertWidget(kinds->count() - 1, b);
    QObject::connect(b, &QRadioButton::clicked, g.Box, [g, allCategories]() mutable { g.FillGroups(allCategories); });
  }
  g.FillGroups(allCategories);
  return g;
}
