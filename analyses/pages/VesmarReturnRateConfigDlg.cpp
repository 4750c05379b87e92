/*
 * Lets the user choose the default cycle and two text colours for the return-rate table. Execute
 * copies the settings into FParam, the control handlers change only that copy, and OK writes it
 * back and saves it. ShowParam is the one way from FParam to the controls, used both on opening
 * and by the button that restores the defaults.
 */
#include "analyses/pages/VesmarReturnRateConfigDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/ColorBox.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

TReturnRateConfigDlg::TReturnRateConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ReturnRateConfigDlg"));
  setWindowTitle(QStringLiteral("再来率の設定"));
  resize(420, 250);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 10, 16, 6);
  auto* form = new QFormLayout;
  ComboCycle = new QComboBox(body);
  ComboCycle->setObjectName(QStringLiteral("ComboCycle"));
  ComboCycle->setMaxVisibleItems(ComboDropDownCount);
  CBoxFixed = new TColorBox(body);
  CBoxFixed->setObjectName(QStringLiteral("CBoxFixed"));
  CBoxUnFixed = new TColorBox(body);
  CBoxUnFixed->setObjectName(QStringLiteral("CBoxUnFixed"));
  form->addRow(QStringLiteral("サイクル："), ComboCycle);
  form->addRow(QStringLiteral("データが確定している場合の文字の色："), CBoxFixed);
  form->addRow(QStringLiteral("データが途中の場合の文字の色："), CBoxUnFixed);
  column->addLayout(form);
  ButtonDef = new TXvButton(body);
  ButtonDef->setObjectName(QStringLiteral("ButtonDef"));
  ButtonDef->SetCaption(QStringLiteral("標準の設定"));
  ButtonDef->setFixedSize(100, 26);
  column->addWidget(ButtonDef, 0, Qt::AlignLeft);
  column->addStretch();
  SetBodyWidget(body);

  // activated fires only on a choice by the user, not when ShowParam sets the index, so merely
  // showing the settings never changes FParam.DefaultCycleID.
  connect(ComboCycle, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboCycleChange(); });
  CBoxFixed->OnChange = [this](QObject*) { CBoxFixedChange(); };
  CBoxUnFixed->OnChange = [this](QObject*) { CBoxUnFixedChange(); };
  ButtonDef->OnClick = [this](QObject*) { ButtonDefClick(); };
}

void TReturnRateConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("再来率表に関する設定を行います"));
}

bool TReturnRateConfigDlg::Execute() {
  // Without a settings object the dialog starts from the same cycle and colours that
  // ButtonDefClick sets, and OK still saves the choice.
  SetParam(Environment ? Environment->ReturnRate : TReturnRateEnv{-1, clBlack, clGray, false});
  if (ShowModal() != mrOk) return false;
  // The whole record goes back, including the member this dialog has no control for, which keeps
  // the value it was loaded with. Only the three edited values are passed on for saving.
  if (Environment) Environment->ReturnRate = FParam;
  SaveReturnRateEnv(FParam.DefaultCycleID, FParam.FixedFontColor, FParam.UnFixedFontColor);
  return true;
}

void TReturnRateConfigDlg::SetParam(const TReturnRateEnv& param) {
  FParam = param;
  ShowParam();
}

// The combo is refilled each time, so it follows the current CycleList, which must exist by then.
void TReturnRateConfigDlg::ShowParam() {
  const QSignalBlocker block(ComboCycle);
  ComboCycle->clear();
  for (TCycle* cycle : *CycleList) AddItemObject(ComboCycle, cycle->GetCaption(), cycle);
  // The last cycle is the fallback when no ID matches, as normally with -1. Only the display falls
  // back: FParam keeps its ID until the user picks a cycle. An empty list gives -1, which means no
  // selection.
  int index = ComboCycle->count() - 1;
  for (int i = 0; i < ComboCycle->count(); ++i)
    if (static_cast<TCycle*>(ItemObject(ComboCycle, i))->ID() == FParam.DefaultCycleID) index = i;
  ComboCycle->setCurrentIndex(index);
  CBoxFixed->SetSelected(FParam.FixedFontColor);
  CBoxUnFixed->SetSelected(FParam.UnFixedFontColor);
}

void TReturnRateConfigDlg::ComboCycleChange() {
  const int index = ComboCycle->currentIndex();
  if (index < 0) return;
  if (auto* cycle = static_cast<TCycle*>(ItemObject(ComboCycle, index))) FParam.DefaultCycleID = cycle->ID();
}

void TReturnRateConfigDlg::CBoxFixedChange() { FParam.FixedFontColor = CBoxFixed->Selected(); }

void TReturnRateConfigDlg::CBoxUnFixedChange() { FParam.UnFixedFontColor = CBoxUnFixed->Selected(); }

// Changes only the working copy and the controls; the stored settings stay as they are until OK.
void TReturnRateConfigDlg::ButtonDefClick() {
  FParam.DefaultCycleID = -1;
  FParam.FixedFontColor = clBlack;
  FParam.UnFixedFontColor = clGray;
  ShowParam();
}

TReturnRateConfigDlg* GetReturnRateConfigDlg() {
  // One dialog is shared by all callers and deleted when the application quits; the QPointer then
  // becomes null, so no dangling pointer is handed out.
  static QPointer<TReturnRateConfigDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TReturnRateConfigDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
