/*
 * Lets the user choose a design template, from a tree of the template folder or from a file
 * explorer, with a preview beside it. Both ways end in SelectTemplateEntry, which sets FSelected,
 * the OK button and the preview together; GetFileName then reads the choice. FSelected points
 * either to an entry of FTemplates or to the one FExplorerInfo, and tree leaves carry their
 * entry's address as item data. FChoosing silences the tree's selection handler while code, not
 * the user, changes the tree. The constructor leaves the tree empty until SetIniFile,
 * SetTemplateDir or RefreshTemplates fills it.
 */
#include "mail/design/XvDrawTemplateGalleryFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "mail/design/XvDrawClasses.h"
#include "mail/design/XvVCLUtils.h"
#include "platform/inifile/IniFiles.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
constexpr int kEntryRole = Qt::UserRole + 1;
// Deep enough for any folder of templates; a loop of folder links ends here.
constexpr int kMaxFolderDepth = 16;
const QString kTemplateMask = QStringLiteral("*.DPD");

// The item's constructor appends it to the parent, or to the top level of the tree when parent is
// null, and the tree then owns it.
QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& caption) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  node->setText(0, caption);
  return node;
}
}  // namespace

// Ends in a slash, so callers append a name directly.
QString DesignProgramFolder() { return QCoreApplication::applicationDirPath() + u'/'; }

TFormDrawTemplateGallery::TFormDrawTemplateGallery(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("FormDrawTemplateGallery"));
  setWindowTitle(QStringLiteral("テンプレート一覧"));
  resize(640, 460);
  FTemplateDir = DesignProgramFolder() + QStringLiteral("Templates");
  // This page never appears on screen: templates are loaded into it and drawn from it. It has no
  // parent widget, so the unique_ptr is its sole owner.
  FPreviewPage = std::make_unique<TXvDrawPanel>();
  FPreviewPage->hide();

  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  PageGallery = new QTabWidget(splitter);
  PageGallery->setObjectName(QStringLiteral("PageGallery"));
  TVGallery = new QTreeWidget;
  TVGallery->setObjectName(QStringLiteral("TVGallery"));
  TVGallery->setHeaderHidden(true);
  TVGallery->setRootIsDecorated(false);
  PageGallery->addTab(TVGallery, QStringLiteral("テンプレート一覧"));
  auto* explorer = new QSplitter(Qt::Vertical);
  ExplorerFolders = new QTreeView(explorer);
  ExplorerFolders->setObjectName(QStringLiteral("ExplorerFolders"));
  ExplorerFolders->setHeaderHidden(true);
  ExplorerFiles = new QTreeView(explorer);
  ExplorerFiles->setObjectName(QStringLiteral("ExplorerFiles"));
  ExplorerFiles->setRootIsDecorated(false);
  ExplorerFiles->setSortingEnabled(true);
  PageGallery->addTab(explorer, QStringLiteral("エクスプローラ"));

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  ScrollPreview = new QScrollArea(right);
  ScrollPreview->setObjectName(QStringLiteral("ScrollPreview"));
  ImagePreview = new QLabel;
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  ImagePreview->setAlignment(Qt::AlignCenter);
  ScrollPreview->setWidget(ImagePreview);
  // The label keeps the size it is given, so ShowPreview has to resize it with each new content
  // for the scroll bars to fit.
  ScrollPreview->setWidgetResizable(false);
  rightLayout->addWidget(ScrollPreview, 1);
  auto* steps = new QHBoxLayout;
  auto makeStep = [&](const char* name, const QString& hint, const QString& caption, int tag) {
    auto* b = new QPushButton(caption, right);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // Keeps Enter from pressing a step button in the dialog.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, tag] { StepTemplate(tag); });
    steps->addWidget(b);
    return b;
  };
  ButtonFirst = makeStep("ButtonFirst", QStringLiteral("一番最初のテンプレート"), QStringLiteral("|<"), 1);
  ButtonPrev = makeStep("ButtonPrev", QStringLiteral("前のテンプレート"), QStringLiteral("<"), 2);
  ButtonNext = makeStep("ButtonNext", QStringLiteral("次のテンプレート"), QStringLiteral(">"), 3);
  ButtonLast = makeStep("ButtonLast", QStringLiteral("最後のテンプレート"), QStringLiteral(">|"), 4);
  rightLayout->addLayout(steps);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  bottom->addWidget(ButtonOK);
  bottom->addWidget(ButtonCancel);
  layout->addLayout(bottom);
  ButtonOK->setEnabled(false);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  // Folder nodes carry no entry, so their data reads as 0 and becomes null: choosing a folder
  // clears the preview and disables OK.
  connect(TVGallery, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    if (FChoosing) return;
    SelectTemplateEntry(node ? reinterpret_cast<TGalleryFileInfo*>(node->data(0, kEntryRole).value<quintptr>()) : nullptr);
  });
  // The explorer's models watch the file system: made when the tab is first shown.
  connect(PageGallery, &QTabWidget::currentChanged, this, [this](int index) {
    // Index 1 is the explorer tab. FFolderModel doubles as the mark that the models exist, so
    // later visits keep the folder and selection.
    if (index != 1 || FFolderModel) return;
    FFolderModel = new QFileSystemModel(this);
    FFolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FFolderModel->setRootPath(QDir::rootPath());
    ExplorerFolders->setModel(FFolderModel);
    for (int c = 1; c < FFolderModel->columnCount(); ++c) ExplorerFolders->hideColumn(c);
    ExplorerFolders->setCurrentIndex(FFolderModel->index(QDir::homePath()));
    FFileModel = new QFileSystemModel(this);
    FFileModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    // Folders, and of the files the design files only (the extension in any case).
    QStringList filters;
    // The three low bits of i choose the case of the three letters, so 0 to 7 give all eight
    // spellings: i = 5 sets bits 0 and 2 and yields "*.DpD".
    for (int i = 0; i < 8; ++i)
      filters << QStringLiteral("*.") + QChar(i & 1 ? u'D' : u'd') + QChar(i & 2 ? u'P' : u'p') + QChar(i & 4 ? u'D' : u'd');
    FFileModel->setNameFilters(filters);
    // Hides the files that don't match; by default the model would show them greyed out.
    FFileModel->setNameFilterDisables(false);
    ExplorerFiles->setModel(FFileModel);
    // Set directly, because the folder tree's current index was set before the handler below is
    // connected. That handler can't be connected sooner than setModel, which gives the view a new
    // selection model.
    ExplorerFiles->setRootIndex(FFileModel->setRootPath(QDir::homePath()));
    connect(ExplorerFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
              const QString path = FFolderModel->filePath(current);
              ExplorerFiles->setRootIndex(FFileModel->setRootPath(path));
            });
    connect(ExplorerFiles->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { SelectExplorerPath(current.isValid() ? FFileModel->filePath(current) : QString()); });
  });
}

// Defined here, where the page's class is complete, as the unique_ptr needs that to delete it.
TFormDrawTemplateGallery::~TFormDrawTemplateGallery() = default;

// Null only drops the ini file; the folder and the tree stay as they are. Otherwise the folder is
// read from the ini file, with the program's own Templates folder as the default, and the tree is
// rebuilt.
void TFormDrawTemplateGallery::SetIniFile(TCustomIniFile* iniFile) {
  FIniFile = iniFile;
  if (!iniFile) return;
  FTemplateDir = iniFile->ReadString(QStringLiteral("TemplateGallery"), QStringLiteral("GalleryPath"),
                                     DesignProgramFolder() + QStringLiteral("Templates"));
  RefreshTemplates();
}

void TFormDrawTemplateGallery::SetTemplateDir(const QString& folder) {
  FTemplateDir = folder;
  RefreshTemplates();
}

// Rebuilds the tree and the entry list from the disk, which drops the current choice. The tree and
// FSelected are emptied before the list, so neither holds an entry's address once the list is
// cleared.
void TFormDrawTemplateGallery::RefreshTemplates() {
  FChoosing = true;
  TVGallery->setUpdatesEnabled(false);
  TVGallery->clear();
  FSelected = nullptr;
  FTemplates.Clear();
  AddTemplateFolder(nullptr, FTemplateDir, 0);
  if (QTreeWidgetItem* top = TVGallery->topLevelItem(0)) top->setExpanded(true);
  TVGallery->setUpdatesEnabled(true);
  FChoosing = false;
  // Called once the tree is complete, to disable OK and blank the preview, which the silenced
  // handler hasn't done.
  SelectTemplateEntry(nullptr);
}

// Adds a node for the folder, then its subfolders, then its own templates, each group by name.
// Entries join FTemplates in the same order as their leaves appear in the tree, and StepTemplate
// relies on that.
void TFormDrawTemplateGallery::AddTemplateFolder(QTreeWidgetItem* parent, const QString& folder, int depth) {
  QString caption = QFileInfo(folder).fileName();
  // A path with a trailing slash has no file name: "D:/Templates/" gives an empty caption and is
  // shown as "D:/Templates" instead.
  if (caption.isEmpty()) caption = QDir::cleanPath(folder);
  QTreeWidgetItem* node = NewNode(parent, TVGallery, caption);
  node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  // The starting folder has depth 0, so a folder at depth 16 still gets its node, but its contents
  // aren't read.
  if (depth >= kMaxFolderDepth) return;
  const QDir dir(folder);
  for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
    AddTemplateFolder(node, sub.filePath(), depth + 1);
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
    if (!ExtensionInMask(file.fileName(), kTemplateMask)) continue;
    TGalleryFileInfo* entry = FTemplates.Add(file.filePath());
    QTreeWidgetItem* leaf = NewNode(node, TVGallery, entry->DisplayName());
    leaf->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    leaf->setData(0, kEntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
  }
}

// Starts with nothing chosen, so OK stays disabled until a template is picked. The choice remains
// readable through GetFileName after the dialog closes.
bool TFormDrawTemplateGallery::Execute() {
  SelectTemplateEntry(nullptr);
  return ShowModal() == mrOk;
}

QString TFormDrawTemplateGallery::GetFileName() const { return FSelected ? FSelected->FileName() : QString(); }

// Does its work even when the pointer is unchanged, because FExplorerInfo is reused for each
// explorer file and the same address may stand for a new name.
void TFormDrawTemplateGallery::SelectTemplateEntry(TGalleryFileInfo* entry) {
  FSelected = entry;
  ButtonOK->setEnabled(entry != nullptr);
  ShowPreview();
}

void TFormDrawTemplateGallery::ShowPreview() {
  if (!FSelected) {
    ImagePreview->clear();
    ImagePreview->resize(0, 0);
    return;
  }
  try {
    FPreviewPage->LoadTemplate(FSelected->FileName());
    const QPicture& picture = FPreviewPage->DrawToMetafile();
    QPixmap pixmap(FPreviewPage->size().expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.drawPicture(0, 0, picture);
    // The painter has to let go of the pixmap before the label takes it.
    p.end();
    ImagePreview->setPixmap(pixmap);
    ImagePreview->resize(pixmap.size());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TFormDrawTemplateGallery] %1: %2").arg(FSelected->FileName(), ExceptionMessage(e)));
    ImagePreview->setPixmap(QPixmap());
    ImagePreview->setText(QStringLiteral("このテンプレートは読み込めません。"));
    ImagePreview->adjustSize();
  }
}

// The entry must not be null: folder nodes also read as null, and the first of them would match.
QTreeWidgetItem* TFormDrawTemplateGallery::NodeOf(const TGalleryFileInfo* entry) const {
  for (QTreeWidgetItemIterator it(TVGallery); *it; ++it)
    if (reinterpret_cast<const TGalleryFileInfo*>((*it)->data(0, kEntryRole).value<quintptr>()) == entry) return *it;
  return nullptr;
}

// Moves through FTemplates by button tag and stops at the ends: of 5 entries, "next" at index 4
// gives min(4, 5) = 4, and "previous" at 0 gives max(0, -1) = 0. A selection that isn't in the
// list has a negative index and leads to the first entry, whichever button was pressed.
void TFormDrawTemplateGallery::StepTemplate(int tag) {
  const int count = FTemplates.Count();
  if (count == 0) return;
  const int i = FTemplates.IndexOf(FSelected);
  int next = 0;
  if (i >= 0) {
    switch (tag) {
      case 1: next = 0; break;
      case 2: next = std::max(0, i - 1); break;
      case 3: next = std::min(count - 1, i + 1); break;
      case 4: next = count - 1; break;
      default: next = i; break;
    }
  }
  TGalleryFileInfo* entry = FTemplates.Items(next);
  SelectTemplateEntry(entry);
  if (QTreeWidgetItem* node = NodeOf(entry)) {
    // The entry is already selected, so the tree only has to follow; without the flag its handler
    // would load the same template a second time.
    FChoosing = true;
    TVGallery->scrollToItem(node);
    TVGallery->setCurrentItem(node);
    FChoosing = false;
  }
}

// Folders are listed among the explorer's files too; choosing one, or nothing, clears the
// selection.
void TFormDrawTemplateGallery::SelectExplorerPath(const QString& path) {
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    FExplorerInfo.SetFileName(path);
    SelectTemplateEntry(&FExplorerInfo);
  } else {
    SelectTemplateEntry(nullptr);
  }
}
