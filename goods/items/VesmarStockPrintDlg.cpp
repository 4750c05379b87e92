#include "goods/items/VesmarStockPrintDlg.h"

#include "goods/common/GoodsPageTools.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "goods/items/VesmarItemListPrintFm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/pages/FormCustomChild.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

TStockPrintDlg::TStockPrintDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("StockPrintDlg"));
  setWindowTitle(QStringLiteral("商品在庫一覧印刷"));
  SetHeaderText(QStringLiteral("商品在庫の一覧を印刷します"));
  StockDate = ::Date();
  ButtonOK->SetCaption(QStringLiteral("印刷実行"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  LabelInfo = new QLabel(QStringLiteral("商品在庫の一覧表を印刷します。\r\n以下の各設定を確認後「OK」ボタンを押してください。"), body);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  auto* row = new QHBoxLayout;
  GroupCategoryType = new QGroupBox(QStringLiteral("分類"), body);
  GroupCategoryType->setObjectName(QStringLiteral("GroupCategoryType"));
  auto* kinds = new QVBoxLayout(GroupCategoryType);
  RadioNone = new QRadioButton(QStringLiteral("分類なし"), GroupCategoryType);
  RadioNone->setObjectName(QStringLiteral("RadioNone"));
  RadioCategory = new QRadioButton(QStringLiteral("商品カテゴリ別"), GroupCategoryType);
  RadioCategory->setObjectName(QStringLiteral("RadioCategory"));
  RadioSupplier = new QRadioButton(QStringLiteral("仕入先別"), GroupCategoryType);
  RadioSupplier->setObjectName(QStringLiteral("RadioSupplier"));
  for (QRadioButton* b : {RadioNone, RadioCategory, RadioSupplier}) {
    kinds->addWidget(b);
    connect(b, &QRadioButton::clicked, this, [this] { FillGroups(); });
  }
  RadioCategory->setChecked(true);
  kinds->addStretch();
  row->addWidget(GroupCategoryType);
  auto* groups = new QVBoxLayout;
  LabelGroups = new QLabel(QStringLiteral("出力する分類"), body);
  LabelGroups->setObjectName(QStringLiteral("LabelGroups"));
  CLBoxCategory = new QListWidget(body);
  CLBoxCategory->setObjectName(QStringLiteral("CLBoxCategory"));
  CLBoxCategory->setMinimumSize(200, 140);
  CLBoxCategory->setToolTip(QStringLiteral("出力する分類の選択"));
  auto* checks = new QHBoxLayout;
  ButtonCheckAll = new TXvButton(body);
  ButtonCheckAll->setObjectName(QStringLiteral("ButtonCheckAll"));
  ButtonCheckAll->SetCaption(QStringLiteral("全て選択"));
  ButtonUncheckAll = new TXvButton(body);
  ButtonUncheckAll->setObjectName(QStringLiteral("ButtonUncheckAll"));
  ButtonUncheckAll->SetCaption(QStringLiteral("全て解除"));
  for (TXvButton* b : {ButtonCheckAll, ButtonUncheckAll}) {
    b->setFixedSize(80, 24);
    checks->addWidget(b);
  }
  checks->addStretch();
  groups->addWidget(LabelGroups);
  groups->addWidget(CLBoxCategory, 1);
  groups->addLayout(checks);
  row->addLayout(groups, 1);
  auto* options = new QVBoxLayout;
  options->addWidget(new QLabel(QStringLiteral("出力項目："), body));
  auto box = [body, options](const QString& caption, const char* name, bool on) {
    auto* b = new QCheckBox(caption, body);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(on);
    options->addWidget(b);
    return b;
  };
  CBoxPrintSales = box(QStringLiteral("店販商品"), "CBoxPrintSales", true);
  CBoxPrintStore = box(QStringLiteral("在庫商品"), "CBoxPrintStore", true);
  CBoxExistOnly = box(QStringLiteral("在庫がある商品のみを印刷する"), "CBoxExistOnly", false);
  CBoxPrintDate = box(QStringLiteral("今日の日付を印刷する"), "CBoxPrintDate", true);
  CBoxPrintTotalCost = box(QStringLiteral("商品在庫金額を印刷する"), "CBoxPrintTotalCost", false);
  CBoxPrintStockDate = box(QStringLiteral("在庫の集計日を印刷する"), "CBoxPrintStockDate", true);
  CBoxPageByCategory = box(QStringLiteral("分類別に改ページする"), "CBoxPageByCategory", false);
  CBoxPageByCategory->hide();
  options->addStretch();
  row->addLayout(options);
  layout->addLayout(row, 1);
  auto* printer = new QGroupBox(QStringLiteral("出力プリンタ"), body);
  printer->setObjectName(QStringLiteral("GroupPrinter"));
  auto* printerRow = new QHBoxLayout(printer);
  printerRow->addWidget(new QLabel(QStringLiteral("プリンタ名："), printer));
  ComboPrinter = new QComboBox(printer);
  ComboPrinter->setObjectName(QStringLiteral("ComboPrinter"));
  ComboPrinter->setMinimumWidth(220);
  printerRow->addWidget(ComboPrinter, 1);
  ButtonPrinterSetup = new TXvButton(printer);
  ButtonPrinterSetup->setObjectName(QStringLiteral("ButtonPrinterSetup"));
  ButtonPrinterSetup->SetCaption(QStringLiteral("詳細..."));
  ButtonPrinterSetup->setFixedSize(72, 24);
  SetControlHint(ButtonPrinterSetup, QStringLiteral("プリンタの詳細設定を行います"));
  printerRow->addWidget(ButtonPrinterSetup);
  layout->addWidget(printer);
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  ButtonPreview = new TXvButton(body);
  ButtonPreview->setObjectName(QStringLiteral("ButtonPreview"));
  ButtonPreview->SetCaption(QStringLiteral("印刷プレビュー"));
  ButtonExport = new TXvButton(body);
  ButtonExport->setObjectName(QStringLiteral("ButtonExport"));
  ButtonExport->SetCaption(QStringLiteral("エクスポート"));
  for (TXvButton* b : {ButtonPreview, ButtonExport}) {
    b->setFixedSize(110, 26);
    actions->addWidget(b);
  }
  layout->addLayout(actions);
  SetBodyWidget(body);

  ButtonCheckAll->OnClick = [this](QObject*) { CheckAll(true); };
  ButtonUncheckAll->OnClick = [this](QObject*) { CheckAll(false); };
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };
  ButtonPrinterSetup->OnClick = [this](QObject*) { ButtonPrinterSetupClick(); };
  connect(ComboPrinter, &QComboBox::activated, this, [this] { ComboPrinterChange(); });
  FillGroups();
  FillPrinters();
}

int TStockPrintDlg::Grouping() const { return RadioNone->isChecked() ? 0 : (RadioSupplier->isChecked() ? 2 : 1); }

void TStockPrintDlg::SetGrouping(int grouping) {
  (grouping == 0 ? RadioNone : (grouping == 2 ? RadioSupplier : RadioCategory))->setChecked(true);
  FillGroups();
}

void TStockPrintDlg::FillGroups() {
  CLBoxCategory->clear();
  const int grouping = Grouping();
  LabelGroups->setVisible(grouping != 0);
  CLBoxCategory->setEnabled(grouping != 0);
  auto add = [this](TNumberedObject* record) {
    auto* entry = new QListWidgetItem(record->GetCaption(), CLBoxCategory);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Checked);
    entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(record)));
  };
  if (grouping == 1 && ItemCategoryList)
    for (TVesmarCategory* c : *ItemCategoryList)
      if (c->GetEnabled()) add(c);
  if (grouping == 2 && SupplierList)
    for (TSupplier* s : *SupplierList)
      if (s->GetEnabled()) add(s);
}

void TStockPrintDlg::CheckAll(bool checked) {
  for (int i = 0; i < CLBoxCategory->count(); ++i) CLBoxCategory->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

uint8_t TStockPrintDlg::OptionFlags() const {
  uint8_t flags = 128;
  if (CBoxPageByCategory->isChecked()) flags |= 1;
  if (CBoxExistOnly->isChecked()) flags |= 2;
  if (CBoxPrintSales->isChecked()) flags |= 4;
  if (CBoxPrintStore->isChecked()) flags |= 8;
  if (CBoxPrintDate->isChecked()) flags |= 16;
  if (CBoxPrintTotalCost->isChecked()) flags |= 32;
  if (CBoxPrintStockDate->isChecked()) flags |= 64;
  return flags;
}

void TStockPrintDlg::ApplyOptions() {
  TFormItemListPrint* report = GetFormItemListPrint();
  report->Grouping = Grouping();
  report->Groups.Clear();
  for (int i = 0; i < CLBoxCategory->count(); ++i) {
    const QListWidgetItem* entry = CLBoxCategory->item(i);
    if (entry->checkState() == Qt::Checked)
      report->Groups.AddObject(entry->text(), static_cast<TNumberedObject*>(entry->data(Qt::UserRole).value<void*>()));
  }
  report->Options = OptionFlags();
  report->StockDate = StockDate;
  report->SetShop(Shop);
  report->BuildList();
}

bool TStockPrintDlg::Execute() {
  // The groups as the master lists hold them now (their records change with the master data).
  FillGroups();
  if (ShowModal() != mrOk) return false;
  if (ItemMenuList) ItemMenuList->SortBySortIndex();
  ApplyOptions();
  GetFormItemListPrint()->Print();
  return true;
}

void TStockPrintDlg::ButtonPreviewClick() {
  ApplyOptions();
  GetFormItemListPrint()->Preview();
}

void TStockPrintDlg::ButtonExportClick() {
  QString fileName = QStringLiteral("商品一覧.csv");
  if (!Dialogs().SaveFileDialog(QStringLiteral("エクスポート"), QStringLiteral("CSVファイル(*.csv)|*.csv|全てのファイル|*.*"), fileName))
    return;
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".csv");
  ApplyOptions();
  if (GetFormItemListPrint()->ExportCsv(fileName) != 0)
    ShowError(QStringLiteral("CSVファイルを書き込めませんでした。\r\n保存先のフォルダと空き容量を確かめてください。\r\n") + fileName);
}

void TStockPrintDlg::FillPrinters() {
  ComboPrinter->clear();
  const QStringList names = PrinterNamesSource() ? PrinterNamesSource()() : QStringList();
  ComboPrinter->addItems(names);
  const int current = names.indexOf(VesmarPrinterDevice().printerName());
  ComboPrinter->setCurrentIndex(current >= 0 ? current : (names.isEmpty() ? -1 : 0));
}

void TStockPrintDlg::ComboPrinterChange() {
  if (ComboPrinter->currentIndex() >= 0) VesmarPrinterDevice().setPrinterName(ComboPrinter->currentText());
}

void TStockPrintDlg::ButtonPrinterSetupClick() {
  QPageSetupDialog dialog(&VesmarPrinterDevice(), this);
  Dialogs().ExecForm(dialog, QStringLiteral("QPageSetupDialog"));
}

TStockPrintDlg* StockPrintDlg() {
  static QPointer<TStockPrintDlg> dialog;
  return GoodsDialog(dialog);
}
