/*
 * Collects the grouping, groups, columns and printer for the stock list and hands the choices to
 * the shared list print object. Printing, preview and export take the same route: ApplyOptions
 * writes the choices into that object and rebuilds its item list, and only then is it asked to
 * print, preview or write the CSV. Execute runs the dialog and prints after OK, while the preview
 * and export buttons work with the dialog still open. StockDate and Shop must be set before that,
 * since ApplyOptions copies both as they stand.
 */
#include "goods/items/VesmarStockPrintDlg.h"

#include "goods/common/GoodsPageTools.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "goods/items/VesmarItemListPrintFm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/pages/FormCustomChild.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

TStockPrintDlg::TStockPrintDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("StockPrintDlg"));
  setWindowTitle(QStringLiteral("商品在庫一覧印刷"));
  SetHeaderText(QStringLiteral("商品在庫の一覧を印刷します"));
  // Today is only a starting value; the caller may replace it before the dialog is used.
  StockDate = ::Date();
  ButtonOK->SetCaption(QStringLiteral("印刷実行"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  LabelInfo = new QLabel(QStringLiteral("以下の各設定を確認して「印刷実行」を押してください。"), body);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  auto* row = new QHBoxLayout;
  // The helper creates the widgets of the group box; the lines below only copy its pointers into
  // the dialog's own fields.
  Grouping = MakeGoodsGroupingBox(body, row, false);
  GroupCategoryType = Grouping.Box;
  RadioNone = Grouping.RadioNone;
  RadioCategory = Grouping.RadioCategory;
  RadioSupplier = Grouping.RadioSupplier;
  LabelGroups = Grouping.LabelGroups;
  CLBoxCategory = Grouping.List;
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
  Grouping.GroupsLayout->addLayout(checks);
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
  // Hidden and unticked, so bit 1 of OptionFlags stays clear unless code ticks the box.
  CBoxPageByCategory->hide();
  options->addStretch();
  row->addLayout(options);
  layout->addLayout(row, 1);
  QGroupBox* printer = MakeGoodsPrinterBox(body, ComboPrinter, ButtonPrinterSetup);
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
  FillGroups();
}

int TStockPrintDlg::GroupingKind() const { return Grouping.Grouping(); }

// The group list depends on the grouping, so it is refilled at once and earlier ticks are not
// kept.
void TStockPrintDlg::SetGrouping(int grouping) {
  Grouping.SetGrouping(grouping);
  FillGroups();
}

void TStockPrintDlg::FillGroups() { Grouping.FillGroups(false); }

void TStockPrintDlg::CheckAll(bool checked) { Grouping.CheckAll(checked); }

// With the boxes as the constructor leaves them the result is 128 + 4 + 8 + 16 + 64 = 220; ticking
// the stock value as well gives 252.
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

// BuildList has to come last, because it selects the items by the grouping, groups and shop set
// just before. The print object is shared, so each use overwrites what the previous one left
// there.
void TStockPrintDlg::ApplyOptions() {
  TFormItemListPrint* report = GetFormItemListPrint();
  report->Grouping = GroupingKind();
  Grouping.TickedGroups(report->Groups);
  report->Options = OptionFlags();
  report->StockDate = StockDate;
  report->SetShop(Shop);
  report->BuildList();
}

bool TStockPrintDlg::Execute() {
  // The groups as the master lists hold them now (their records change with the master data).
  FillGroups();
  if (ShowModal() != mrOk) return false;
  // Sorted before ApplyOptions, because BuildList takes its items from the master lists there.
  if (ItemMenuList) ItemMenuList->SortBySortIndex();
  ApplyOptions();
  GetFormItemListPrint()->Print();
  return true;
}

void TStockPrintDlg::ButtonPreviewClick() {
  ApplyOptions();
  GetFormItemListPrint()->Preview();
}

// The file name is asked for first, so a cancelled export leaves the print object's settings and
// list as they were.
void TStockPrintDlg::ButtonExportClick() {
  QString fileName = QStringLiteral("商品一覧.csv");
  if (!AskCsvFileName(fileName)) return;
  ApplyOptions();
  if (GetFormItemListPrint()->ExportCsv(fileName) != 0) ShowCsvWriteError(fileName);
}

// One dialog is kept for the whole program; the QPointer turns null by itself if that dialog is
// deleted.
TStockPrintDlg* StockPrintDlg() {
  static QPointer<TStockPrintDlg> dialog;
  return GoodsDialog(dialog);
}
