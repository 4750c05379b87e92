#include "salary/pages/CustomPrintDlgFm.h"

#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TCustomPrintDlg::TCustomPrintDlg(QPrinter* printer, QWidget* parent)
    : TCustomSmallDlg(parent), FSettings(printer ? *printer : VesmarPrinterDevice()) {
  auto* body = new QWidget(this);
  BodyLayout = new QVBoxLayout(body);
  BodyLayout->setContentsMargins(8, 4, 8, 4);
  GroupPrinter = new QGroupBox(QStringLiteral("出力プリンタ"), body);
  GroupPrinter->setObjectName(QStringLiteral("GroupPrinter"));
  auto* grid = new QGridLayout(GroupPrinter);
  grid->addWidget(new QLabel(QStringLiteral("プリンタ名："), GroupPrinter), 0, 0);
  ComboPrinter = new QComboBox(GroupPrinter);
  ComboPrinter->setObjectName(QStringLiteral("ComboPrinter"));
  ComboPrinter->setMinimumWidth(220);
  grid->addWidget(ComboPrinter, 0, 1, 1, 2);
  ButtonPrinterSetting = new QPushButton(QStringLiteral("詳細..."), GroupPrinter);
  ButtonPrinterSetting->setObjectName(QStringLiteral("ButtonPrinterSetting"));
  ButtonPrinterSetting->setToolTip(QStringLiteral("プリンタの詳細設定を行います"));
  grid->addWidget(ButtonPrinterSetting, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("用紙サイズ："), GroupPrinter), 1, 0);
  ComboPaper = new QComboBox(GroupPrinter);
  ComboPaper->setObjectName(QStringLiteral("ComboPaper"));
  grid->addWidget(ComboPaper, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("用紙の向き："), GroupPrinter), 2, 0);
  RadioPortrait = new QRadioButton(QStringLiteral("縦"), GroupPrinter);
  RadioPortrait->setObjectName(QStringLiteral("RadioPortrait"));
  RadioLandScape = new QRadioButton(QStringLiteral("横"), GroupPrinter);
  RadioLandScape->setObjectName(QStringLiteral("RadioLandScape"));
  grid->addWidget(RadioPortrait, 2, 1);
  grid->addWidget(RadioLandScape, 2, 2);
  grid->setColumnStretch(2, 1);
  BodyLayout->addWidget(GroupPrinter);
  auto* previewRow = new QHBoxLayout;
  previewRow->addStretch(1);
  ButtonPreview = new QPushButton(QStringLiteral("印刷プレビュー"), body);
  ButtonPreview->setObjectName(QStringLiteral("ButtonPreview"));
  previewRow->addWidget(ButtonPreview);
  BodyLayout->addLayout(previewRow);
  SetBodyWidget(body);

  connect(ComboPrinter, &QComboBox::activated, this, [this] { ComboPrinterChange(); });
  connect(ComboPaper, &QComboBox::activated, this, [this] { ComboPaperChange(); });
  connect(RadioPortrait, &QRadioButton::clicked, this, [this] { RadioPortraitClick(RadioPortrait); });
  connect(RadioLandScape, &QRadioButton::clicked, this, [this] { RadioPortraitClick(RadioLandScape); });
  connect(ButtonPrinterSetting, &QPushButton::clicked, this, [this] { ButtonPrinterSettingClick(); });
  connect(ButtonPreview, &QPushButton::clicked, this, [this] { ButtonPreviewClick(); });
}

void TCustomPrintDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  ButtonOK->SetCaption(QStringLiteral("印刷実行"));
  ButtonOK->SetModalResult(mrNone);  // set only after the print went through
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

void TCustomPrintDlg::FillPrinterControls() {
  FFilling = true;
  ComboPrinter->clear();
  ComboPrinter->addItems(FSettings.PrinterNames());
  ComboPrinter->setCurrentIndex(FSettings.GetIndex());
  ComboPaper->clear();
  ComboPaper->addItems(FSettings.GetPaperSizeNames());
  ComboPaper->setCurrentIndex(FSettings.GetPaperSizeIndex());
  const bool landscape = FSettings.GetOrientation() == 1;
  RadioLandScape->setChecked(landscape);
  RadioPortrait->setChecked(!landscape);
  FFilling = false;
}

void TCustomPrintDlg::DoPrint() {
  if (OnPrint) OnPrint(this);
}

void TCustomPrintDlg::DoPreview() {
  if (OnPreview) OnPreview(this);
}

int TCustomPrintDlg::Execute() {
  FillPrinterControls();
  return ShowModal();
}

void TCustomPrintDlg::ComboPrinterChange() {
  if (FFilling || ComboPrinter->currentIndex() < 0) return;
  FSettings.SetIndex(ComboPrinter->currentIndex());
  FillPrinterControls();
}

void TCustomPrintDlg::ComboPaperChange() {
  if (FFilling || ComboPaper->currentIndex() < 0) return;
  try {
    FSettings.SetPaperSizeIndex(ComboPaper->currentIndex());
  } catch (const Exception& e) {
    ShowError(e.Message());
    FillPrinterControls();
  }
}

void TCustomPrintDlg::RadioPortraitClick(QRadioButton* button) {
  if (FFilling) return;
  FSettings.SetOrientation(button == RadioLandScape ? 1 : 0);
}

void TCustomPrintDlg::ButtonPrinterSettingClick() {
  QPageSetupDialog setup(&FSettings.Printer(), this);
  if (Dialogs().ExecForm(setup, QStringLiteral("QPageSetupDialog")) == mrOk) FillPrinterControls();
}

bool TCustomPrintDlg::RunPrint(bool preview) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (preview)
      DoPreview();
    else
      DoPrint();
  } catch (const EAbort&) {
    QApplication::restoreOverrideCursor();
    return false;
  } catch (const Exception& e) {
    QApplication::restoreOverrideCursor();
    ShowError(e.Message());
    return false;
  }
  QApplication::restoreOverrideCursor();
  return true;
}

void TCustomPrintDlg::ButtonPreviewClick() { RunPrint(true); }

void TCustomPrintDlg::ButtonOKClick() {
  if (RunPrint(false)) done(mrOk);
}
