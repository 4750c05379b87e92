#include "shell/start/FormVesmarMain.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "shell/start/FormBrowser.h"
#include "shell/start/FormSplash.h"
#include "shell/start/VesmarApplication.h"
#include "shell/start/XvWinInfo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QStatusBar>

TFormVesmarMain* FormVesmarMain = nullptr;

TFormVesmarMain::TFormVesmarMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FormVesmarMain"));
  if (!FormVesmarMain) FormVesmarMain = this;
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("PanelMain"));
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PanelMainButtons = new QWidget(central);
  PanelMainButtons->setObjectName(QStringLiteral("PanelMainButtons"));
  PanelMainButtons->hide();  // shown once it holds command buttons
  PanelClient = new QWidget(central);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  PanelClient->installEventFilter(this);
  layout->addWidget(PanelMainButtons);
  layout->addWidget(PanelClient, 1);
  setCentralWidget(central);

  PanelWait = new QLabel(QStringLiteral("しばらくお待ちください..."), PanelClient);
  PanelWait->setObjectName(QStringLiteral("PanelWait"));
  PanelWait->setAlignment(Qt::AlignCenter);
  QFont waitFont = PanelWait->font();
  waitFont.setPointSize(16);
  PanelWait->setFont(waitFont);
  QPalette wp = PanelWait->palette();
  wp.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xEA));
  PanelWait->setPalette(wp);
  PanelWait->setAutoFillBackground(true);
  PanelWait->hide();

  LabelStatus = new QLabel(this);
  LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
  statusBar()->addWidget(LabelStatus, 1);
  resize(1024, 720);
}

TFormVesmarMain::~TFormVesmarMain() {
  FormDestroy();
  if (FormVesmarMain == this) FormVesmarMain = nullptr;
}

void TFormVesmarMain::Init() { FormCreate(); }

void TFormVesmarMain::FormCreate() {
  setWindowTitle(Environment ? Environment->ProductName : QStringLiteral("VESMAR"));
  SetPageHost(this);
  OnPageActivated = [this](QObject* sender) { PageActivated(sender); };
  OnApplicationException = [this](const std::exception& error) { ApplicationEvents1Exception(error); };
  if (Environment) LabelStatus->setText(Environment->CompanyName);
}

void TFormVesmarMain::FormDestroy() {
  if (PageHost() == this) {
    SetPageHost(nullptr);
    OnPageActivated = nullptr;
    OnApplicationException = nullptr;
  }
}

void TFormVesmarMain::FormShow() { ShowStartPage(); }

void TFormVesmarMain::ShowStartPage() {
  TFormBrowser* page = GetFormBrowser();
  page->WebBrowser->setHtml(SystemInformationHtml());
  page->SetTitle(QStringLiteral("システム情報"));
  ShowPage(page, nullptr);
  FreeSplash();
}

void TFormVesmarMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TFormVesmarMain::ShowCover() {
  PanelWait->setGeometry(PanelClient->rect());
  PanelWait->show();
  PanelWait->raise();
}

void TFormVesmarMain::HideCover() { PanelWait->hide(); }

void TFormVesmarMain::BringPageToFront(QWidget* page) {
  if (page->parentWidget() != PanelClient && !page->isWindow()) page->setParent(PanelClient);
  if (page->parentWidget() == PanelClient) page->setGeometry(PanelClient->rect());
  QWidget* previous = FFrontPage;
  FFrontPage = page;
  page->show();
  page->raise();
  if (PanelWait->isVisible()) PanelWait->raise();
  if (previous && previous != page && previous->parentWidget() == PanelClient) previous->hide();
}

void TFormVesmarMain::FitPages() {
  for (QWidget* w : PanelClient->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    w->setGeometry(PanelClient->rect());
}

bool TFormVesmarMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PanelClient && event->type() == QEvent::Resize) FitPages();
  return QMainWindow::eventFilter(watched, event);
}

void TFormVesmarMain::PageActivated(QObject* Sender) {
  if (auto* page = qobject_cast<TFormCustomChild*>(Sender)) page->TipsPending = false;
}

void TFormVesmarMain::BringToFront() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TFormVesmarMain::ApplicationEvents1Exception(const std::exception& error) {
  HandleApplicationException(error);
}

QString SystemInformationHtml() {
  TXvWinInfo info;
  auto row = [](const QString& name, const QString& value) {
    return QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>")
        .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
  };
  auto mib = [](uint64_t bytes) { return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB"); };
  QString html =
      QStringLiteral("<h2>%1</h2><table cellspacing=\"4\">")
          .arg((Environment ? Environment->ProductName : QStringLiteral("VESMAR")).toHtmlEscaped());
  html += row(QStringLiteral("バージョン"), GetFileProductVersion(QCoreApplication::applicationFilePath()));
  html += row(QStringLiteral("OS"), info.WindowsName());
  html += row(QStringLiteral("コンピュータ名"), info.ComputerName());
  html += row(QStringLiteral("ユーザー名"), info.UserName());
  html += row(QStringLiteral("CPU"), info.ProcessorType() + QStringLiteral(" ") + info.ProcessorName());
  html += row(QStringLiteral("メモリ"),
              mib(info.UsedPhysMemory()) + QStringLiteral(" / ") + mib(info.TotalPhysMemory()));
  html +=
      row(QStringLiteral("画面"), QStringLiteral("%1 x %2").arg(info.ScreenWidth()).arg(info.ScreenHeight()));
  if (Environment) {
    html += row(QStringLiteral("設定ファイル"), Environment->EnvironmentFileName);
    html += row(QStringLiteral("データフォルダ"), Environment->DatabaseDir);
    html +=
        row(QStringLiteral("バーコードフォント"),
            Environment->BarcodeFontName.isEmpty() ? QStringLiteral("なし") : Environment->BarcodeFontName);
  }
  html += QStringLiteral("</table>");
  return html;
}
