/*
 * Collects the options for the printed totals and drives the shared report form with them. Execute
 * stores the caller's list and refreshes groups and printers before the dialog opens. Printing,
 * preview and export each go through ApplyOptions first, because the report keeps the options and
 * rows of its last use.
 */
#include "goods/totals/VesmarItemTotalPrintDlg.h"

#include "core/model/MenuClasses.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/totals/VesmarItemTotalPrintFm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

TItemTotalPrintDlg::TItemTotalPrintDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ItemTotalPrintDlg"));
  setWindowTitle(QStringLiteral("商品入出庫集計表印刷"));
  SetHeaderText(QStringLiteral("商品入出庫集計表を印刷します"));
  ButtonOK->SetCaption(QStringLiteral("印刷実行"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  LabelInfo = new QLabel(QStringLiteral("商品入出庫集計表を印刷します。\r\n以下の各設定を確認後「OK」ボタンを押してください。"), body);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  auto* row = new QHBoxLayout;
  // Every category (also those no longer offered: their items may still have moved), the
  // suppliers in business.
  Grouping = MakeGoodsGroupingBox(body, row, true);
  // The members below are shortcuts to the controls inside Grouping, which does the work on them.
  GroupCategoryType = Grouping.Box;
  RadioNone = Grouping.RadioNone;
  RadioCategory = Grouping.RadioCategory;
  RadioSupplier = Grouping.RadioSupplier;
  LabelGroups = Grouping.LabelGroups;
  CLBoxCategory = Grouping.List;
  layout->addLayout(row, 1);
  auto* memo = new QHBoxLayout;
  memo->addWidget(new QLabel(QStringLiteral("メモ"), body));
  EBoxMemo = new QLineEdit(body);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  memo->addWidget(EBoxMemo, 1);
  layout->addLayout(memo);
  layout->addWidget(MakeGoodsPrinterBox(body, ComboPrinter, ButtonPrinterSetup));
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

  // Keeps Memo in step with what the user types, so ApplyOptions needn't read the edit box.
  connect(EBoxMemo, &QLineEdit::textChanged, this, [this](const QString& text) { Memo = text; });
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };
  FillGroups();
}

// Memo is set directly as well, because setText emits textChanged only if the text differs from
// the one shown.
void TItemTotalPrintDlg::SetMemo(const QString& text) {
  Memo = text;
  EBoxMemo->setText(text);
}

int TItemTotalPrintDlg::GroupingKind() const { return Grouping.Grouping(); }

void TItemTotalPrintDlg::SetGrouping(int grouping) {
  Grouping.SetGrouping(grouping);
  // The list shows the groups of one grouping, so it has to be refilled when the grouping changes.
  FillGroups();
}

void TItemTotalPrintDlg::FillGroups() { Grouping.FillGroups(true); }

// BuildRows comes last: it reads the Grouping, Groups and Source set just before it. Without it
// the report would put out the rows of an earlier choice.
void TItemTotalPrintDlg::ApplyOptions() {
  TFormItemTotalPrint* report = FormItemTotalPrint();
  report->Grouping = GroupingKind();
  Grouping.TickedGroups(report->Groups);
  report->Source = Source;
  report->Memo = Memo;
  report->BuildRows();
}

bool TItemTotalPrintDlg::Execute(TVesmarStockHistoryList* source) {
  // Set before the dialog opens, since preview and export run while it is still open and use
  // Source too.
  Source = source;
  // The groups as the master lists hold them now (their records change with the master data).
  FillGroups();
  FillGoodsPrinters(ComboPrinter);
  // Cancel ends here without printing, though a preview or export made meanwhile has already
  // changed the report.
  if (ShowModal() != mrOk) return false;
  ApplyOptions();
  FormItemTotalPrint()->Print();
  return true;
}

void TItemTotalPrintDlg::ButtonPreviewClick() {
  ApplyOptions();
  FormItemTotalPrint()->Preview();
}

void TItemTotalPrintDlg::ButtonExportClick() {
  QString fileName = QStringLiteral("商品入出庫集計表.csv");
  // The name is asked for first, so cancelling leaves the report untouched.
  if (!AskCsvFileName(fileName)) return;
  ApplyOptions();
  // ExportCsv returns 0 on success; anything else is shown as a write error.
  if (FormItemTotalPrint()->ExportCsv(fileName) != 0) ShowCsvWriteError(fileName);
}

TItemTotalPrintDlg* ItemTotalPrintDlg() {
  static QPointer<TItemTotalPrintDlg> dialog;
  return GoodsDialog(dialog);
}
