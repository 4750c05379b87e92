// The main window's tool sheets, the working staff, the tips pages, the help system, the
// remote-support shortcuts and the small status-bar and picture commands.

#include "shell/start/FormVesmarMain.h"
#include "platform/rtl/TextLiterals.h"

#include "platform/db/DbSession.h"

#include "core/model/ShopClasses.h"
#include "core/settings/EnvironmentPaths.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "core/support/LogFile.h"
#include "database/aggregation/MarzelImportItem.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "shell/start/VesmarApplication.h"
#include "ui/controls/FrameTool.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/help/ApplicationHelp.h"
#include "ui/help/HTMLHelp.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {


QWidget* NewSheet(QTabWidget* owner, const char* name, const QString& caption) {
  auto* sheet = new QWidget(owner);
  sheet->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  owner->addTab(sheet, caption);
  return sheet;
}

// A stand-in for the service's picture: its title on a white disc.
QPixmap MarzelPicture() {
  QPixmap picture(48, 48);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::white);
  p.setPen(QColor(0x80, 0x40, 0x20));
  p.drawEllipse(1, 1, 46, 46);
  p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("M"));
  return picture;
}

}  // namespace

void TFormVesmarMain::CreateToolSheets() {
  ImageMarzel = new QLabel(PanelTool);
  ImageMarzel->setObjectName(QStringLiteral("ImageMarzel"));
  ImageMarzel->setPixmap(MarzelPicture());
  ImageMarzel->setCursor(Qt::PointingHandCursor);
  ImageMarzel->installEventFilter(this);
  ImageMarzel->hide();

  PageTools = new QTabWidget(PanelTool);
  PageTools->setObjectName(QStringLiteral("PageTools"));
  // Four short tabs side by side in the narrow panel, without scroll arrows.
  PageTools->setUsesScrollButtons(false);
  PageTools->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
  SheetCustomerTool = NewSheet(PageTools, "SheetCustomerTool", U("顧客"));
  SheetShopTool = NewSheet(PageTools, "SheetShopTool", U("店舗"));
  PageShop = new QTabWidget(SheetShopTool);
  PageShop->setObjectName(QStringLiteral("PageShop"));
  SheetShopTool->layout()->addWidget(PageShop);
  SheetReserve = NewSheet(PageShop, "SheetReserve", U("予約"));
  SheetStaff = NewSheet(PageShop, "SheetStaff", U("スタッフ"));
  SheetDateTool = NewSheet(PageTools, "SheetDateTool", U("日付"));
  SheetTips = NewSheet(PageTools, "SheetTips", U("ヒント"));
  CreateStaffFrames();
  BrowserTips = new QTextBrowser(SheetTips);
  BrowserTips->setObjectName(QStringLiteral("BrowserTips"));
  BrowserTips->setOpenLinks(false);  // a tips page is read, not browsed
  SheetTips->layout()->addWidget(BrowserTips);
}

void TFormVesmarMain::LoadWorkingStaff() {
  TDModuleMaster* master = GetDModuleMaster();
  // The catalogue import of the aggregation service saves through the master data module.
  SetMarzelImportSavers({[master](TVesmarCategory* c) { return master->SaveCategory(c, true); },
                         [master](TVesmarMenuItem* i) { return master->SaveItemMenu(i); }});
  if (CurrentShop) {
    const bool byTimeCard = Environment->TimeCard && Environment->TimeCard->Enabled;
    for (TStaff* staff : *CurrentShop->ActiveStaffList()) {
      RegisterStaffByVisitType(staff);
      // With time cards the staff join the list by clocking in.
      if (!byTimeCard) WorkingStaffs->Add(staff);
    }
  }
  WorkingStaffs->OnChange = [this](TObject*) { WorkingStaffChanged(); };
  FWorkingStaffHooked = true;
  WorkingStaffChanged();
}

void TFormVesmarMain::WorkingStaffChanged() {
  const int count = WorkingStaffs->Count();
  if (FrameWorkingStaffs) FrameWorkingStaffs->SetTitle(WorkingStaffTitle(count));
  for (TStaff* staff : *WorkingStaffs) RegisterStaffByVisitType(staff);
  Q_EMIT WorkingStaffsChanged(count);
}

QString TFormVesmarMain::WorkingStaffTitle(int count) {
  return U("店内のスタッフ（") + IntToStr(count) + U("人）");
}

int TFormVesmarMain::StaffImageIndex(const TStaff* staff) const {
  return staff && staff->Shop() != CurrentShop ? 7 : -1;
}

QString TFormVesmarMain::TipsFolder() const {
  // The tips library of the original program is a folder of HTML pages here, named like it.
  const QString dir = Environment ? Environment->ProgramDir : QCoreApplication::applicationDirPath();
  return QDir(dir).filePath(QStringLiteral("Vesmar_Tp.dll"));
}

bool TFormVesmarMain::LoadTipsPage(const QString& Key) {
  QString page;
  // A key is a page name: anything that could lead out of the folder is no page.
  const bool plainName = !Key.isEmpty() && !Key.contains(u'/') && !Key.contains(u'\\') &&
                         Key != QStringLiteral(".") && Key != QStringLiteral("..");
  if (plainName && QFileInfo(TipsFolder()).isDir()) {
    const QDir folder(TipsFolder());
    for (const QString& name : {Key, Key + QStringLiteral(".htm"), Key + QStringLiteral(".html")}) {
      const QFileInfo info(folder.filePath(name));
      if (info.isFile() && !info.isSymLink()) {
        page = info.absoluteFilePath();
        break;
      }
    }
  }
  if (page.isEmpty()) {
    BrowserTips->clear();
    return false;
  }
  BrowserTips->setSource(QUrl::fromLocalFile(page));
  return true;
}

void TFormVesmarMain::PageActivated(QObject* Sender) {
  auto* page = qobject_cast<TFormCustomChild*>(Sender);
  if (!page) {
    PageTools->setCurrentWidget(SheetShopTool);
    return;
  }
  if (page->TipsPending) {
    PageTools->setCurrentWidget(LoadTipsPage(page->GetPageKey()) ? SheetTips : SheetDateTool);
    page->TipsPending = false;
  }
  if (page->UsesCustomerTool()) PageTools->setCurrentWidget(SheetCustomerTool);
}

void TFormVesmarMain::SetupHelp() {
  // Help requests go to the program's HTML help, a folder named like the help file.
  ApplicationHelp().HelpFile = QDir(Environment->ProgramDir).filePath(QStringLiteral("Vesmar_J.chm"));
  HTMLHelp1 = new THTMLHelp(this);
  HTMLHelp1->Loaded();
  OnHelpContext = [](int context) { ApplicationHelp().HelpContext(context); };
}

void TFormVesmarMain::CreateSupportShortcuts() {
  if (Environment->Support.ShortCutCreated) return;
  // A shortcut only to a remote-support program that is there (and can be started here),
  // and only when the user wants it: the question is asked once; the answer is kept.
  const QString program = Environment->Support.SupportExe;
  if (program.isEmpty()) return;
  const QString path = ResolveProgramInFolder(program, Environment->ProgramDir);
  if (path.isEmpty()) return;
  const bool wanted =
      Dialogs().MessageDlg(U("リモートサポートのプログラム「オンラインサポート」のショートカットを、"
                             "デスクトップとアプリケーションメニューに作成しますか？\r\n\r\n"
                             "（作成しない場合も、オプションの「サポート」から起動できます）"),
                           TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
  if (!wanted) {
    Environment->Support.ShortCutCreated = true;
    Environment->WriteString(QStringLiteral("Support"), QStringLiteral("ShortCutCreated"), QStringLiteral("1"));
    return;
  }
  try {
    CreateShortcut(QStringLiteral("DESKTOP"), U("オンラインサポート"), path, QString());
    CreateShortcut(QStringLiteral("VESMAR\\"), U("オンラインサポート"), path, QString());
  } catch (const Exception& e) {
    // No shortcut this time; the next start tries again.
    AddErrorLogLine(QStringLiteral(" [") + e.ClassName() + QStringLiteral("] ") + e.Message());
    return;
  }
  Environment->Support.ShortCutCreated = true;
  Environment->WriteString(QStringLiteral("Support"), QStringLiteral("ShortCutCreated"), QStringLiteral("1"));
}

// The folders this program works in (there is no database engine session whose control
// and private folders could be shown): the database file, the lock folder shared by the
// PCs, and this PC's work folders.
QString TFormVesmarMain::SessionDirsText() const {
  if (!Environment) return QStringLiteral("設定が読み込まれていません");
  auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
  QString temp;
  try {
    temp = GetSessionTempFolder();
  } catch (const Exception&) {
    temp = QStringLiteral("(取得できません)");
  }
  return QStringLiteral("データベース = ") +
         native(IncludeTrailingPathDelimiter(Environment->DatabaseDir) +
                QLatin1String(TDbSession::DatabaseFileName)) +
         (Environment->DataShared ? QStringLiteral(" (共有)") : QString()) + QStringLiteral("\r\nロックフォルダ = ") +
         native(Environment->LockFileDir) + QStringLiteral("\r\n作業フォルダ = ") + native(Environment->TempDir) +
         QStringLiteral("\r\n一時フォルダ = ") + native(temp);
}

void TFormVesmarMain::SBarMainDblClick() { ShowMessage(SessionDirsText()); }

void TFormVesmarMain::ImageMarzelDblClick() {
  if (!Environment || Environment->Marzel.URL.isEmpty()) return;
  QDesktopServices::openUrl(QUrl::fromUserInput(Environment->Marzel.URL));
}
