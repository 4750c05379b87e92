#include "database/deleted/DeletedSlipExportDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TDeletedSlipExportDlg::TDeletedSlipExportDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("DeletedSlipExportDlg"));
  setWindowTitle(QStringLiteral("削除済み伝票エクスポート"));
  SetHeaderText(QStringLiteral("削除済みの伝票をCSVファイルに出力します"));
  resize(460, 330);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 444, 230);
  auto* layout = new QVBoxLayout(body);
  auto* shopRow = new QHBoxLayout;
  shopRow->addWidget(new QLabel(QStringLiteral("店舗："), body));
  ComboShop = new QComboBox(body);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  shopRow->addWidget(ComboShop, 1);
  layout->addLayout(shopRow);
  auto* groupPeriod = new QGroupBox(QStringLiteral("期間"), body);
  auto* periodLayout = new QHBoxLayout(groupPeriod);
  RadioAll = new QRadioButton(QStringLiteral("全ての伝票"), groupPeriod);
  RadioAll->setObjectName(QStringLiteral("RadioAll"));
  RadioAll->setChecked(true);
  RadioTerm = new QRadioButton(QStringLiteral("期間を指定する"), groupPeriod);
  RadioTerm->setObjectName(QStringLiteral("RadioTerm"));
  periodLayout->addWidget(RadioAll);
  periodLayout->addWidget(RadioTerm);
  layout->addWidget(groupPeriod);
  GroupTerm = new QGroupBox(QStringLiteral("期間"), body);
  GroupTerm->setObjectName(QStringLiteral("GroupTerm"));
  auto* termLayout = new QHBoxLayout(GroupTerm);
  termLayout->addWidget(new QLabel(QStringLiteral("開始："), GroupTerm));
  DBoxStart = new TDateTimePicker(GroupTerm);
  DBoxStart->setObjectName(QStringLiteral("DBoxStart"));
  termLayout->addWidget(DBoxStart);
  termLayout->addWidget(new QLabel(QStringLiteral("～ 終了："), GroupTerm));
  DBoxEnd = new TDateTimePicker(GroupTerm);
  DBoxEnd->setObjectName(QStringLiteral("DBoxEnd"));
  termLayout->addWidget(DBoxEnd);
  layout->addWidget(GroupTerm);
  ProgressBar1 = new QProgressBar(body);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  layout->addWidget(ProgressBar1);
  CBoxFieldName = new QCheckBox(QStringLiteral("項目名を出力"), body);
  CBoxFieldName->setObjectName(QStringLiteral("CBoxFieldName"));
  CBoxFieldName->setChecked(true);
  layout->addWidget(CBoxFieldName);
  connect(RadioAll, &QRadioButton::clicked, this, [this] { ApplyTermChoice(); });
  connect(RadioTerm, &QRadioButton::clicked, this, [this] { ApplyTermChoice(); });
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject* s) { ButtonOKClick(s); };
}

void TDeletedSlipExportDlg::ApplyTermChoice() {
  const bool term = !RadioAll->isChecked();
  GroupTerm->setEnabled(term);
  for (QWidget* w : GroupTerm->findChildren<QWidget*>()) w->setEnabled(term);
}

void TDeletedSlipExportDlg::InitControls() {
  ComboShop->clear();
  if (ShopList) {
    for (int i = 0; i < ShopList->Count(); ++i) {
      TShop* shop = (*ShopList)[i];
      ComboShop->addItem(shop->GetCaption(), QVariant::fromValue(static_cast<void*>(shop)));
      if (shop == CurrentShop) ComboShop->setCurrentIndex(ComboShop->count() - 1);
    }
  }
  if (!CurrentShop) ComboShop->setCurrentIndex(-1);
  ApplyTermChoice();
  const TDateTime today = Date();
  DBoxStart->SetDate(StartOfTheMonth(IncYear(today, -1)));
  DBoxEnd->SetDate(EndOfTheMonth(today));
  ProgressBar1->setValue(0);
}

int TDeletedSlipExportDlg::Execute() {
  InitControls();
  return ShowModal();
}

void TDeletedSlipExportDlg::ButtonOKClick(QObject*) {
  SetModalResult(mrNone);
  Shop = ComboShop->currentIndex() >= 0 ? static_cast<TShop*>(ComboShop->currentData().value<void*>()) : nullptr;
  if (!Shop) throw Exception(QStringLiteral("店舗を指定してください"));
  if (RadioAll->isChecked()) {
    StartDate = 0;
    EndDate = Date();
  } else {
    StartDate = DateOf(DBoxStart->Date());
    EndDate = DateOf(DBoxEnd->Date());
    if (StartDate > EndDate) throw Exception(QStringLiteral("期間の指定が不正です"));
  }
  QString fileName;
  if (!Dialogs().SaveFileDialog(QStringLiteral("名前を付けて保存"), QStringLiteral("カンマ区切り(CSV)|*.csv"), fileName))
    return;
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".csv");
  if (!Exporter) {
    ShowError(QStringLiteral("削除伝票のエクスポートは、このプログラムでは使用できません。"));
    return;
  }
  QPointer<QProgressBar> bar(ProgressBar1);
  const int count = Exporter(Shop->ID(), fileName, CBoxFieldName->isChecked(), StartDate, EndDate,
                             [bar](int position, int max) {
                               if (!bar) return;
                               bar->setMaximum(std::max(max, 1));
                               bar->setValue(std::min(position, std::max(max, 1)));
                               QApplication::processEvents();
                             });
  if (count > 0) {
    ShowMessage(Format(QStringLiteral("%d 件のデータを出力しました"), {count}));
    SetModalResult(mrOk);
  } else {
    ShowMessage(QStringLiteral("データがありませんでした"));
  }
}

namespace {
QPointer<TDeletedSlipExportDlg>& DeletedSlipExportDlgInstance() {
  static QPointer<TDeletedSlipExportDlg> dlg;
  return dlg;
}
}  // namespace

TDeletedSlipExportDlg* GetDeletedSlipExportDlg() {
  QPointer<TDeletedSlipExportDlg>& dlg = DeletedSlipExportDlgInstance();
  if (!dlg) dlg = TCustomSmallDlg::Create<TDeletedSlipExportDlg>();
  return dlg;
}

void FreeDeletedSlipExportDlg() { delete DeletedSlipExportDlgInstance().data(); }

TDModuleExport::TDModuleExport() {
  // Into the installation's folder, never beside the program.
  ExportDir = (Environment ? IncludeTrailingPathDelimiter(Environment->InstallationDir) : QString()) +
              QStringLiteral("ExportedFor2");
  ForceDirectories(ExportDir);
}

TDModuleExport* GetDModuleExport() { return GetDataModuleInstance<TDModuleExport>(); }
