#include "shell/start/FormSplash.h"

#include "core/settings/PrintLabelEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "customers/postal/PostNoDm.h"
#include "database/DModuleMaintenance.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/WidthMap.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/start/VesmarApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TFormSplash* FormSplash = nullptr;

namespace {

const QString kBarcodeFontFile = QStringLiteral("PBbarcd.TTF");
const QString kBarcodeFontFace = QStringLiteral("PB Barcode");

QPixmap BandPicture(int width, int height) {
  QPixmap pm(width, height);
  QPainter p(&pm);
  QLinearGradient g(0, 0, width, height);
  g.setColorAt(0, QColor(0x1F, 0x4E, 0x9A));
  g.setColorAt(1, QColor(0x6F, 0xA8, 0xDC));
  p.fillRect(pm.rect(), g);
  return pm;
}

QPixmap IconPicture(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(pm.rect().adjusted(2, 2, -2, -2));
  QFont f;
  f.setPixelSize(size * 6 / 10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x1F, 0x4E, 0x9A));
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("V"));
  return pm;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QRect& geometry) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(geometry);
  return l;
}

// True when a label layout prints its barcode with the barcode font.
bool SplashBarcodeFontConfigured() {
  auto uses = [](const TPrintLabelEnv* e) { return e && e->PrintBarcode && e->UseBarcodeFont; };
  if (uses(Environment->DefaultPrintLabelEnv.get()) || uses(Environment->CurrentPrintLabelEnv)) return true;
  if (PrintLabelEnvs)
    for (int i = 0; i < PrintLabelEnvs->Count(); ++i)
      if (uses(dynamic_cast<const TPrintLabelEnv*>(PrintLabelEnvs->Objects(i)))) return true;
  return false;
}

}  // namespace

TFormSplash::TFormSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormSplash"));
  setFixedSize(530, 352);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  Image1 = NewLabel(this, "Image1", QRect(1, 1, 528, 150));
  Image1->setPixmap(BandPicture(528, 150));
  ImageIcon = NewLabel(this, "ImageIcon", QRect(24, 24, 64, 64));
  ImageIcon->setPixmap(IconPicture(64));
  LabelProgramName = NewLabel(this, "LabelProgramName", QRect(100, 20, 410, 70));
  QFont nameFont = LabelProgramName->font();
  nameFont.setPixelSize(44);
  nameFont.setBold(true);
  LabelProgramName->setFont(nameFont);
  QPalette white = LabelProgramName->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  LabelProgramName->setPalette(white);
  LabelProgram = NewLabel(this, "LabelProgram", QRect(104, 96, 300, 24));
  LabelProgram->setPalette(white);
  QLabel* caption = NewLabel(this, "LabelCaption", QRect(24, 170, 480, 28));
  caption->setText(QStringLiteral("美容室・サロン 顧客・売上管理システム"));
  QFont captionFont = caption->font();
  captionFont.setPixelSize(18);
  caption->setFont(captionFont);
  LabelTerminal = NewLabel(this, "LabelTerminal", QRect(24, 210, 480, 22));
  LabelTerminal->setText(QStringLiteral("ターミナルモードで動作しています"));
  QPalette red = LabelTerminal->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  LabelTerminal->setPalette(red);
  LabelMsg = NewLabel(this, "LabelMsg", QRect(24, 300, 482, 24));
  FormCreate();
}

TFormSplash::~TFormSplash() {
  FormDestroy();
  if (FormSplash == this) FormSplash = nullptr;
}

void TFormSplash::FormCreate() {
  FMaintenanceDone = false;
  FLog = std::make_unique<TStringList>();
  const QString programName = Environment ? Environment->ProductName : QStringLiteral("VESMAR");
  LabelProgramName->setText(ToFullWidth(programName));
  LabelProgram->setText(QStringLiteral("Ver.") +
                        GetFileProductVersion(QCoreApplication::applicationFilePath()));
  LabelTerminal->setVisible(WTSInfo().RemoteSession);
  // Centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void TFormSplash::FormDestroy() { FLog.reset(); }

// The maintenance logs a line for each of its many steps, most of them at once: a text is
// painted at once at most every 50 ms (no one reads faster), the latest one always with the
// next paint; painting each one cost the start a third of its time.
void TFormSplash::SetProgressText(QObject*, const QString& Text) {
  LabelMsg->setText(Text);
  if (FLastPaint.isValid() && FLastPaint.elapsed() < 50) return;
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  FLastPaint.start();
}

void TFormSplash::FormActivate() {
  bool changed = false;
  auto finish = [&] {
    LabelMsg->setVisible(changed);
    repaint();
  };
  try {
    raise();
    activateWindow();
    LabelMsg->show();
    SetProgressText(this, QStringLiteral("VESMARを起動しています"));
    repaint();
    if (!FMaintenanceDone) {
      FMaintenanceDone = true;
      // The damage check reads the whole file: in the background, so that neither the start
      // nor a write waits for it.
      if (Environment && !Environment->DatabaseDir.isEmpty() &&
          QFileInfo::exists(QDir(Environment->DatabaseDir).filePath(QLatin1String(TDbSession::DatabaseFileName)))) {
        TDbSession::ForFolder(Environment->DatabaseDir);
        TDbSession::StartDamageCheckInBackground(Environment->DatabaseDir);
      }
      changed = RunDatabaseMaintenance(
          FLog.get(), [this](QObject* sender, const QString& text) { SetProgressText(sender, text); });
      // What an import killed half-way left in the shared database goes now, not at the
      // next import; a table another PC is still filling stays.
      if (Environment && !Environment->DatabaseDir.isEmpty())
        TDModulePostNo::ClearInterruptedImport(Environment->DatabaseDir);
    }
    SetProgressText(this, QStringLiteral("フォントをインストールしています…"));
    InstallBarcodeFont();
    SetProgressText(this, QStringLiteral("アプリケーションを起動しています…"));
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TFormSplash::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FreeSplash() {
  TFormSplash* splash = FormSplash;
  FormSplash = nullptr;
  delete splash;
}

void InstallBarcodeFont() {
  const QString dir = Environment ? Environment->ProgramDir : QCoreApplication::applicationDirPath() + u'/';
  const QString path = IncludeTrailingPathDelimiter(dir) + kBarcodeFontFile;
  bool ok = false;
  try {
    ok = QFileInfo(path).isFile() && QFontDatabase::addApplicationFont(path) >= 0;
  } catch (...) {
    ok = false;
  }
  if (!Environment) return;
  if (ok) {
    Environment->BarcodeFontName = kBarcodeFontFace;
    if (!Environment->BarcodeFont) Environment->BarcodeFont = std::make_unique<QFont>();
    Environment->BarcodeFont->setFamily(kBarcodeFontFace);
  } else {
    // The font is optional: barcodes are drawn without it. A note goes to the error log
    // only where a label layout would print with it, and once per run.
    static bool noted = false;
    if (!noted && SplashBarcodeFontConfigured()) {
      noted = true;
      AddErrorLogLine(QStringLiteral(" [注意] フォントのインストールに失敗しました[") + kBarcodeFontFile +
                      QStringLiteral("] (ラベルのバーコードはフォントを使わずに印刷します)"));
    }
    Environment->BarcodeFontName.clear();
  }
}
