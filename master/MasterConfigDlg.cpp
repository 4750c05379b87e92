#include "master/MasterConfigDlg.h"

#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

TMasterConfigDlg::TMasterConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MasterConfigDlg"));
  setWindowTitle(QStringLiteral("マスター管理設定"));
  resize(380, 170);
  LabelWarning = new QLabel(
      QStringLiteral("変更すると動作に支障が出る場合があります。通常は変更しないでください"), this);
  LabelWarning->setObjectName(QStringLiteral("LabelWarning"));
  LabelWarning->setWordWrap(true);
}

void TMasterConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("マスターの入力場所を変更できます"));
  LabelWarning->setGeometry(16, 60, 348, 40);
}

bool TMasterConfigDlg::Execute() { return ShowModal() == mrOk; }

TMasterConfigDlg* GetMasterConfigDlg() {
  static QPointer<TMasterConfigDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TMasterConfigDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
