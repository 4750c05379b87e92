/*
 * Shows the program's update history and its version and system details. The history is read from
 * VersionHistory.xml into a list filtered by company ID, sorted by version number and shown twice:
 * as a tree of the loaded versions, and as a flat list of the points added after the previous
 * version up to the current one. The version dialog does not use that list; it describes the
 * program files and the machine, and gathers this again each time it is opened. Both windows take
 * their files from the same program folder, and each is created on first request and reused while
 * it exists.
 */
#include "shell/options/VersionHistory.h"

#include "VesmarVersion.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/services/CompanionPrograms.h"
#include "shell/start/XvWinInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Type 0 is a version itself, 1 to 4 are the results of VersionUpdateType. Clamping keeps the
// array index valid: 7 gives the arrow, -1 the file icon. Without an application object there is
// no style to ask, so the icon is empty.
QIcon VersionTypeIcon(int type) {
  static const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_MessageBoxInformation,
                                                 QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                 QStyle::SP_ArrowUp};
  return qApp ? QApplication::style()->standardIcon(icons[std::clamp(type, 0, 4)]) : QIcon();
}

// Callers append a file name directly, so the result has to end with a separator;
// applicationDirPath() normally has none, hence the added slash.
QString VersionProgramDir() {
  if (Environment && !Environment->ProgramDir.isEmpty()) return Environment->ProgramDir;
  return QCoreApplication::applicationDirPath() + u'/';
}

}  // namespace

// Case is ignored, but the whole text has to match: "upgrade" gives 4. A missing or unknown
// attribute gives 1, the information icon.
int VersionUpdateType(const QString& attribute) {
  const QString t = attribute.toUpper();
  if (t == QLatin1String("BUGFIXSMALL")) return 2;
  if (t == QLatin1String("BUGFIXLARGE")) return 3;
  if (t == QLatin1String("UPGRADE")) return 4;
  return 1;
}

// An entry without the attribute is meant for everyone. Otherwise one number of the comma list has
// to equal companyID: "3, 12" matches 12, as spaces are trimmed. Text that is no number counts as
// 0, so an attribute that is present but empty matches only company 0, the value LoadHistory
// passes when there is no Environment.
bool VersionCompanyMatches(const QString& companyAttribute, bool present, int companyID) {
  if (!present) return true;
  for (const QString& entry : companyAttribute.split(u',')) {
    bool ok = false;
    const int id = entry.trimmed().toInt(&ok);
    if ((ok ? id : 0) == companyID) return true;
  }
  return false;
}

// The date is added only when its day count is above 10; lower values are treated as no date and
// leave the bare version text.
QString TVesmarVersionHistory::GetCaption() const {
  if (UpdateDate > 10)
    return Version + QStringLiteral("（") + FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), UpdateDate) +
           QStringLiteral("）");
  return Version;
}

// The list is cleared first, so after a failure it is empty and does not hold the earlier content.
// True means the file was parsed, even if no entry suited the company.
bool TVesmarVersionHistoryList::LoadFromFile(const QString& fileName, int companyID) {
  Clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QDomDocument doc;
  // No DTD is processed by QDomDocument, so external entities are never fetched.
  if (!doc.setContent(&file)) return false;
  const QDomElement root = doc.documentElement();
  for (QDomElement e = root.firstChildElement(QStringLiteral("VersionHistory")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("VersionHistory"))) {
    if (!e.hasAttribute(QStringLiteral("version"))) continue;
    if (!VersionCompanyMatches(e.attribute(QStringLiteral("company")), e.hasAttribute(QStringLiteral("company")),
                               companyID))
      continue;
    auto v = std::make_unique<TVesmarVersionHistory>();
    v->Version = e.attribute(QStringLiteral("version"));
    // SortNewestFirst and LoadHistory compare this number, because as text "10" would sort before
    // "9".
    v->ID = VersionToNumber(v->Version);
    TDateTime date = 0;
    // An unreadable date is not an error: the entry keeps its initial UpdateDate and stays in the
    // list.
    if (TryStrToDate(e.firstChildElement(QStringLiteral("Update")).text().trimmed(), date)) v->UpdateDate = date;
    v->Summary = e.firstChildElement(QStringLiteral("Summary")).text();
    for (QDomElement p = e.firstChildElement(QStringLiteral("UpdatePoint")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("UpdatePoint"))) {
      // Points have their own company filter, applied within an entry that already passed. An
      // entry whose points are all rejected still appears, with nothing under it.
      if (!VersionCompanyMatches(p.attribute(QStringLiteral("company")), p.hasAttribute(QStringLiteral("company")),
                                 companyID))
        continue;
      v->UpdatePoints.push_back({VersionUpdateType(p.attribute(QStringLiteral("updatetype"))), p.text()});
    }
    FItems.push_back(std::move(v));
  }
  return true;
}

// Larger IDs come first; the stable sort keeps entries of equal ID in the order of the file.
void TVesmarVersionHistoryList::SortNewestFirst() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->ID > b->ID; });
}

// ---- the history page ----

TFormVersionHistory::TFormVersionHistory(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormVersionHistory"));
  SetCaption(QStringLiteral("プログラム更新履歴"));
  ButtonReload = new TXvButton(ToolBar);
  ButtonReload->setObjectName(QStringLiteral("ButtonReload"));
  ButtonReload->SetCaption(QStringLiteral("再読込"));
  SetControlHint(ButtonReload, QStringLiteral("更新履歴を読み込みなおします"));
  ButtonReload->OnClick = [this](QObject*) { LoadHistory(); };
  auto* layout = new QVBoxLayout(ClientArea);
  LabelVersions = new QLabel(ClientArea);
  LabelVersions->setObjectName(QStringLiteral("LabelVersions"));
  layout->addWidget(LabelVersions);
  auto* notice = new TXvButton(ClientArea);
  notice->SetCaption(QStringLiteral("プログラム更新時の注意点"));
  notice->setFixedSize(180, 28);
  layout->addWidget(notice);
  PageControl = new QTabWidget(ClientArea);
  auto* latest = new QWidget(PageControl);
  auto* latestLayout = new QVBoxLayout(latest);
  LabelVerTo = new QLabel(latest);
  LabelVerTo->setObjectName(QStringLiteral("LabelVerTo"));
  latestLayout->addWidget(LabelVerTo);
  ListVLatest = new QListWidget(latest);
  ListVLatest->setObjectName(QStringLiteral("ListVLatest"));
  latestLayout->addWidget(ListVLatest);
  TreeVHistory = new QTreeWidget(PageControl);
  TreeVHistory->setObjectName(QStringLiteral("TreeVHistory"));
  TreeVHistory->setHeaderHidden(true);
  PageControl->addTab(latest, QStringLiteral("  前バージョンからの更新内容  "));
  PageControl->addTab(TreeVHistory, QStringLiteral("  全ての更新履歴  "));
  layout->addWidget(PageControl, 1);
}

// The versions have to be set before LoadHistory, which uses them for the range of the latest list
// and for both labels.
void TFormVersionHistory::FormCreate() {
  TFormCustomChild::FormCreate();
  CurrentVersion = QStringLiteral(VESMAR_VERSION_TEXT);
  LastVersion = LastProgramVersion;
  PreVersion = PreProgramVersion;
  LoadHistory();
}

// Also runs from the reload button. If the file is missing or unreadable it returns before
// touching the widgets, so the page keeps what it showed; only the second case is logged.
void TFormVersionHistory::LoadHistory() {
  const QString fileName = VersionProgramDir() + QStringLiteral("VersionHistory.xml");
  if (!QFileInfo::exists(fileName)) return;
  if (!History.LoadFromFile(fileName, Environment ? Environment->CompanyID : 0)) {
    AddErrorLogLine(QStringLiteral(" VersionHistory.xml could not be read as XML"));
    return;
  }
  History.SortNewestFirst();
  TreeVHistory->clear();
  for (int i = 0; i < History.Count(); ++i) {
    const TVesmarVersionHistory* v = History[i];
    auto* node = new QTreeWidgetItem(TreeVHistory, {v->GetCaption()});
    node->setIcon(0, VersionTypeIcon(0));
    for (const TVesmarVersionUpdatePoint& p : v->UpdatePoints) {
      auto* child = new QTreeWidgetItem(node, {p.Caption});
      child->setIcon(0, VersionTypeIcon(p.ID));
    }
  }
  if (TreeVHistory->topLevelItemCount() > 0) TreeVHistory->scrollToItem(TreeVHistory->topLevelItem(0));
  ListVLatest->clear();
  // The range excludes the previous version and includes the current one. With numbers 100 and
  // 120, entries 110 and 120 are listed, 100 and 130 are not. If both are equal the list stays
  // empty.
  const int from = VersionToNumber(PreVersion), to = VersionToNumber(CurrentVersion);
  for (int i = 0; i < History.Count(); ++i) {
    const TVesmarVersionHistory* v = History[i];
    if (v->ID <= from || v->ID > to) continue;
    for (const TVesmarVersionUpdatePoint& p : v->UpdatePoints)
      new QListWidgetItem(VersionTypeIcon(p.ID), p.Caption, ListVLatest);
  }
  LabelVerTo->setText(QStringLiteral("　Ver.") + PreVersion + QStringLiteral("　→　Ver.") + CurrentVersion);
  LabelVersions->setText(QStringLiteral("現在のバージョン：") + CurrentVersion + QStringLiteral("　前回起動時のバージョン：") +
                         LastVersion + QStringLiteral("　前バージョン：") + PreVersion);
  PageControl->setCurrentIndex(0);
}

TFormVersionHistory* GetFormVersionHistory() {
  static QPointer<TFormVersionHistory> page;
  if (!page) page = CreateChildPage<TFormVersionHistory>();
  return page;
}

// ---- the version dialog ----

TFrameFileInfo::TFrameFileInfo(QWidget* parent) : QFrame(parent) {
  auto* grid = new QGridLayout(this);
  ImageIcon = new QLabel(this);
  LabelCaption = new QLabel(this);
  QFont bold = LabelCaption->font();
  bold.setBold(true);
  LabelCaption->setFont(bold);
  LabelDescription = new QLabel(this);
  LabelFile = new QLabel(this);
  grid->addWidget(ImageIcon, 0, 0, 3, 1);
  grid->addWidget(LabelCaption, 0, 1);
  grid->addWidget(LabelDescription, 1, 1);
  grid->addWidget(LabelFile, 2, 1);
}

// The frames are refilled each time the dialog opens, so both branches set the texts, the icon and
// the visibility; a file that appears or vanishes between two openings leaves nothing stale.
void TFrameFileInfo::Setup(const QString& caption, const QString& fileName, bool showWhenMissing,
                           const QString& description) {
  const QFileInfo info(fileName);
  if (info.exists()) {
    QString version = GetFileProductVersion(fileName);
    LabelCaption->setText(caption + QStringLiteral(" Ver ") + version);
    LabelDescription->setText(description);
    ImageIcon->setPixmap(QFileIconProvider().icon(info).pixmap(32, 32));
    // Integer division drops the remainder: 2,500,000 bytes show as 2,441KB, and less than 1,024
    // bytes as 0KB.
    LabelFile->setText(info.fileName() + QStringLiteral(" ") +
                       FormatFloat(QStringLiteral(",0KB"), static_cast<double>(info.size() / 1024)) +
                       QStringLiteral(" 更新日:") +
                       FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\" hh:nn:ss"),
                                      FromQDateTime(info.lastModified())));
    setVisible(true);
  } else {
    LabelCaption->setText(caption);
    LabelDescription->setText(QString());
    ImageIcon->clear();
    LabelFile->setText(QStringLiteral("ファイルが見つかりませんでした"));
    // Fill passes false for its five files, so a program that is not installed has no visible
    // frame in the dialog.
    setVisible(showWhenMissing);
  }
}

TVersionDlg::TVersionDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("VersionDlg"));
  setWindowTitle(QStringLiteral("バージョン情報"));
  resize(520, 520);
  ButtonCancel->setVisible(false);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 504, 420);
  auto* layout = new QVBoxLayout(body);
  LabelProduct = new QLabel(body);
  layout->addWidget(LabelProduct);
  auto* titles = new QHBoxLayout;
  TitleVersion = new QLabel(QStringLiteral("バージョン情報"), body);
  TitleSystem = new QLabel(QStringLiteral("システム情報"), body);
  for (QLabel* t : {TitleVersion, TitleSystem}) {
    t->setMargin(4);
    // QLabel has no clicked signal, so mouse presses on the titles are caught through the dialog's
    // eventFilter.
    t->installEventFilter(this);
    titles->addWidget(t);
  }
  titles->addStretch();
  layout->addLayout(titles);
  PanelVersion = new QWidget(body);
  auto* versionLayout = new QVBoxLayout(PanelVersion);
  // Fill addresses these frames by the fixed indexes 0 to 4, so this count and its Setup calls
  // must change together.
  for (int i = 0; i < 5; ++i) {
    auto* f = new TFrameFileInfo(PanelVersion);
    versionLayout->addWidget(f);
    Frames.push_back(f);
  }
  versionLayout->addStretch();
  PanelSystem = new QWidget(body);
  auto* systemLayout = new QVBoxLayout(PanelSystem);
  LabelSystem = new QLabel(PanelSystem);
  LabelSystem->setObjectName(QStringLiteral("LabelSystem"));
  LabelSystem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  systemLayout->addWidget(LabelSystem);
  systemLayout->addStretch();
  layout->addWidget(PanelVersion, 1);
  layout->addWidget(PanelSystem, 1);
}

bool TVersionDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == TitleVersion) SelectPage(0);
    if (watched == TitleSystem) SelectPage(1);
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

// index is 0 for the versions or 1 for the system page. Both titles and both panels are set on
// each call, so one panel shows and the other is hidden.
void TVersionDlg::SelectPage(int index) {
  QLabel* titles[] = {TitleVersion, TitleSystem};
  QWidget* panels[] = {PanelVersion, PanelSystem};
  for (int i = 0; i < 2; ++i) {
    QFont f = titles[i]->font();
    f.setBold(i == index);
    titles[i]->setFont(f);
    titles[i]->setAutoFillBackground(i == index);
    titles[i]->setStyleSheet(i == index ? QStringLiteral("background:white;") : QString());
    panels[i]->setVisible(i == index);
  }
}

void TVersionDlg::Fill() {
  const QString dir = VersionProgramDir();
  LabelProduct->setText(Environment ? Environment->ProductName : QString());
  // The main entry uses the path of the running executable; the other four are looked for by name
  // in the program folder.
  Frames[0]->Setup(QStringLiteral("VESMARプログラム"), QCoreApplication::applicationFilePath(), false,
                   QStringLiteral("サロンの受付・会計・顧客管理を行います"));
  Frames[1]->Setup(QStringLiteral("データ受信"), dir + QStringLiteral("ZoVuze.exe"), false,
                   QStringLiteral("更新データの受信などを行います"));
  Frames[2]->Setup(QStringLiteral("データ修復"), dir + QStringLiteral("ZUVodaz.exe"), false,
                   QStringLiteral("データの修復を行います"));
  Frames[3]->Setup(QStringLiteral("カードシステム"), dir + QStringLiteral("Vesmar_C.exe"), false,
                   QStringLiteral("カードの作成を行います"));
  Frames[4]->Setup(QStringLiteral("カメラ"), dir + QStringLiteral("Vesmar_P.exe"), false,
                   QStringLiteral("カメラで撮影を行います"));
  TXvWinInfo info;
  QStringList lines;
  lines << QStringLiteral("コンピュータ名：") + info.ComputerName() << QStringLiteral("OS：") + info.WindowsName();
  info.EnabledCPUFrequency = true;
  lines << QStringLiteral("CPU：") + info.ProcessorName() + QStringLiteral("（") +
               FormatFloat(QStringLiteral(",0"), static_cast<double>(info.CPUFrequency())) + QStringLiteral("MHz）");
  // Bytes become megabytes: 8,589,934,592 / 1,048,576 shows as 8,192MB.
  lines << QStringLiteral("メモリ：") +
               FormatFloat(QStringLiteral(",0MB"), static_cast<double>(info.TotalPhysMemory() / (1024 * 1024))) +
               QStringLiteral(" のメモリ");
  if (IsRemoteSession()) lines << QStringLiteral("ターミナルモードで動作しています");
  lines << QStringLiteral("インストール先：") + dir;
  lines << QStringLiteral("データベース：") + (Environment ? Environment->DatabaseDir : QString());
  QString temp;
  // If the lookup of the temporary folder throws, only that value stays empty and the rest of the
  // page is still filled.
  try {
    temp = info.TempDir();
  } catch (const std::exception&) {
  }
  lines << QStringLiteral("一時フォルダ：") + temp << QStringLiteral("作業フォルダ：") + QDir::currentPath();
  const QString font = Environment ? Environment->BarcodeFontName : QString();
  lines << QStringLiteral("バーコードフォント：") +
               (font.isEmpty() ? QStringLiteral("郵便バーコードフォントは使用できません")
                               : QStringLiteral("郵便バーコードフォント[") + font + QStringLiteral("]を使用できます"));
  LabelSystem->setText(lines.join(u'\n'));
  // Needed even on the first opening, because the constructor hides neither panel. Later openings
  // return to the version page.
  SelectPage(0);
}

// The dialog only informs, so the modal result is ignored and the return value is true however it
// is closed.
bool TVersionDlg::Execute() {
  Fill();
  ShowModal();
  return true;
}

TVersionDlg* GetVersionDlg() {
  static QPointer<TVersionDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TVersionDlg>();
  return dlg;
}
