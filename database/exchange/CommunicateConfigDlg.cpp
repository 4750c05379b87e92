#include "database/exchange/CommunicateConfigDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>

namespace {

constexpr int CommConfigShopRole = Qt::UserRole;

QCheckBox* CommConfigCheck(QWidget* parent, const char* name, const QString& caption, int x, int y,
                           std::function<void(bool)> write) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, 400, 22);
  QObject::connect(c, &QCheckBox::toggled, parent, std::move(write));
  return c;
}

QSpinBox* CommConfigSpin(QWidget* parent, const char* name, const QString& caption, const QString& unit, int x, int y,
                         int maximum, std::function<void(int)> write) {
  auto* l = new QLabel(caption, parent);
  l->setGeometry(x, y + 2, 190, 20);
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(0, maximum);
  s->setGeometry(x + 190, y, 80, 24);
  if (!unit.isEmpty()) (new QLabel(unit, parent))->setGeometry(x + 276, y + 2, 30, 20);
  QObject::connect(s, qOverload<int>(&QSpinBox::valueChanged), parent, std::move(write));
  return s;
}

}  // namespace

TCommunicateConfigDlg::TCommunicateConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CommunicateConfigDlg"));
  setWindowTitle(QStringLiteral("データ送受信の設定"));
  resize(480, 400);
  PageMain = new QTabWidget(this);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  auto* general = new QWidget();
  auto* detail = new QWidget();
  auto* receive = new QWidget();
  PageMain->addTab(general, QStringLiteral("全般"));
  PageMain->addTab(detail, QStringLiteral("詳細"));
  PageMain->addTab(receive, QStringLiteral("受信の詳細"));

  // Each control writes its copy as it changes (not while the records are being shown).
  auto guard = [this](auto write) {
    return [this, write](auto value) {
      if (!FShowing) write(value);
    };
  };
  CBoxSend = CommConfigCheck(general, "CBoxSend", QStringLiteral("送信を使用する"), 12, 12,
                             guard([this](bool v) { Communicate.EnabledSend = v; }));
  CBoxRecv = CommConfigCheck(general, "CBoxRecv", QStringLiteral("受信を使用する"), 12, 38,
                             guard([this](bool v) { Communicate.EnabledReceive = v; }));
  CBoxAutoConnect = CommConfigCheck(general, "CBoxAutoConnect", QStringLiteral("接続時に自動的にダイアルアップする"), 12, 64,
                                    guard([this](bool v) { Communicate.AutoConnect = v; }));
  CBoxAutoDisconnect = CommConfigCheck(general, "CBoxAutoDisconnect", QStringLiteral("送受信完了後自動的に切断する"), 12,
                                       90, guard([this](bool v) { Communicate.AutoDisConnect = v; }));
  CBoxKillMainProgram =
      CommConfigCheck(general, "CBoxKillMainProgram", QStringLiteral("受信時に強制的にこのプログラムを終了させる"), 12, 116,
                      guard([this](bool v) { Communicate.KillMainProgram = v; }));
  CBoxSendPhoto = CommConfigCheck(general, "CBoxSendPhoto", QStringLiteral("更新データに写真ファイルを含める"), 12, 142,
                                  guard([this](bool v) { Communicate.SendPhoto = v; }));
  CBoxSendLog = CommConfigCheck(general, "CBoxSendLog", QStringLiteral("送信データにログファイルを含める"), 12, 168,
                                guard([this](bool v) { Communicate.SendLog = v; }));
  ButtonInternetOption = new TXvButton(general);
  ButtonInternetOption->setObjectName(QStringLiteral("ButtonInternetOption"));
  ButtonInternetOption->SetCaption(QStringLiteral("インターネットオプション"));
  ButtonInternetOption->setGeometry(12, 204, 180, 26);
  // The control panel's internet options exist on Windows only.
  ButtonInternetOption->setEnabled(false);
  ButtonInternetOption->setToolTip(QStringLiteral("この環境では使えません。ネットワークの設定はOSの設定画面で行ってください"));

  (new QLabel(QStringLiteral("ダウンロードログファイル名："), detail))->setGeometry(12, 14, 190, 20);
  EBoxDownloadLogFile = new QLineEdit(detail);
  EBoxDownloadLogFile->setObjectName(QStringLiteral("EBoxDownloadLogFile"));
  EBoxDownloadLogFile->setGeometry(202, 12, 200, 24);
  connect(EBoxDownloadLogFile, &QLineEdit::textChanged, this,
          guard([this](const QString& v) { Communicate.DownloadLogFile = v; }));
  SBoxOnlineCheckInterval = CommConfigSpin(detail, "SBoxOnlineCheckInterval", QStringLiteral("オンラインチェックの間隔[秒]："),
                                           QString(), 12, 44, 86400,
                                           guard([this](int v) { Communicate.OnlineCheckInterval = v; }));
  auto* ftp = new QGroupBox(QStringLiteral("FTPの詳細設定"), detail);
  ftp->setGeometry(8, 80, 440, 180);
  SBoxRetry = CommConfigSpin(ftp, "SBoxRetry", QStringLiteral("再試行回数："), QStringLiteral("回"), 10, 24, 99,
                             guard([this](int v) { FTP.Retries = v; }));
  SBoxTimeout = CommConfigSpin(ftp, "SBoxTimeout", QStringLiteral("タイムアウト："), QStringLiteral("秒"), 10, 54, 3600,
                               guard([this](int v) { FTP.TimeOut = v; }));
  CBoxPASV = CommConfigCheck(ftp, "CBoxPASV", QStringLiteral("パッシブ（Passive）モードで接続する"), 10, 88,
                             guard([this](bool v) { FTP.Passive = v; }));
  CBoxLog = CommConfigCheck(ftp, "CBoxLog", QStringLiteral("詳細なログを保存する"), 10, 114,
                            guard([this](bool v) { FTP.LogEnabled = v; }));
  CBoxCache = CommConfigCheck(ftp, "CBoxCache", QStringLiteral("キャッシュを使用する"), 10, 140,
                              guard([this](bool v) { FTP.Cache = v; }));

  (new QLabel(QStringLiteral("他店舗データの受信"), receive))->setGeometry(12, 8, 200, 20);
  CLBoxExtraReceive = new QListWidget(receive);
  CLBoxExtraReceive->setObjectName(QStringLiteral("CLBoxExtraReceive"));
  CLBoxExtraReceive->setGeometry(12, 30, 300, 220);
}

void TCommunicateConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("データ送受信の設定を行います"));
  PageMain->setGeometry(8, 52, width() - 16, height() - 52 - 44);
}

void TCommunicateConfigDlg::ShowRecords() {
  FShowing = true;
  CBoxSend->setChecked(Communicate.EnabledSend);
  CBoxRecv->setChecked(Communicate.EnabledReceive);
  CBoxAutoConnect->setChecked(Communicate.AutoConnect);
  CBoxAutoDisconnect->setChecked(Communicate.AutoDisConnect);
  CBoxKillMainProgram->setChecked(Communicate.KillMainProgram);
  CBoxSendPhoto->setChecked(Communicate.SendPhoto);
  CBoxSendLog->setChecked(Communicate.SendLog);
  EBoxDownloadLogFile->setText(Communicate.DownloadLogFile);
  SBoxOnlineCheckInterval->setValue(Communicate.OnlineCheckInterval);
  SBoxRetry->setValue(FTP.Retries);
  SBoxTimeout->setValue(FTP.TimeOut);
  CBoxPASV->setChecked(FTP.Passive);
  CBoxLog->setChecked(FTP.LogEnabled);
  CBoxCache->setChecked(FTP.Cache);
  FShowing = false;
}

bool TCommunicateConfigDlg::Execute() {
  if (!Environment) return false;
  // The shops; this PC's own shop is never received from the head office as another's.
  CLBoxExtraReceive->clear();
  const TIniFile ini(EnvironmentFileName);
  const bool front = Environment->HasRole(akFront);
  bool ownListed = false;
  if (ShopList)
    for (int i = 0; i < ShopList->Count(); ++i) {
      const TShop* shop = (*ShopList)[i];
      auto* item = new QListWidgetItem(shop->GetCaption(), CLBoxExtraReceive);
      item->setData(CommConfigShopRole, shop->ID());
      const bool chosen =
          !ini.ReadString(QStringLiteral("ExtraReceiveFolder"), QStringLiteral("Shop_%1").arg(shop->ID()), QString()).isEmpty();
      item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
      item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
      if (front && shop->ID() == Environment->ShopID) {
        ownListed = true;
        item->setCheckState(Qt::Unchecked);
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
      }
    }
  CLBoxExtraReceive->setEnabled(front && ownListed);
  Communicate = Environment->Communicate;
  FTP = Environment->FTP;
  ShowRecords();
  PageMain->setCurrentIndex(0);
  if (ShowModal() != mrOk) return false;
  Environment->Communicate = Communicate;
  Environment->FTP = FTP;
  SaveCommunicateEnv(Environment->Communicate);
  SaveFTPEnv(Environment->FTP);
  SaveExtraReceive();
  return true;
}

void TCommunicateConfigDlg::SaveExtraReceive() {
  TIniFile ini(EnvironmentFileName);
  ini.EraseSection(QStringLiteral("ExtraReceiveFolder"));
  // A disabled list keeps what it showed: its checked shops are written back.
  for (int i = 0; i < CLBoxExtraReceive->count(); ++i) {
    const QListWidgetItem* item = CLBoxExtraReceive->item(i);
    if (!(item->flags() & Qt::ItemIsEnabled) || item->checkState() != Qt::Checked) continue;
    ini.WriteString(QStringLiteral("ExtraReceiveFolder"),
                    QStringLiteral("Shop_%1").arg(item->data(CommConfigShopRole).toInt()), item->text());
  }
}

TCommunicateConfigDlg* GetCommunicateConfigDlg() {
  static QPointer<TCommunicateConfigDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TCommunicateConfigDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
