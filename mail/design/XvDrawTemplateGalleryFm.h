#pragma once
// TFormDrawTemplateGallery ("テンプレート一覧"): a new design started from a prepared design
// file. The template folder's tree (sub-folders as nodes, templates as leaves), an explorer
// tab over the file system (folders, and the design files among the files), the chosen
// template's picture and the buttons to step through the templates.
//
// Settings: [TemplateGallery] GalleryPath, the template folder (default the program folder +
// "Templates").

#include "mail/design/XvGalleryUtils.h"
#include "ui/controls/XvButton.h"

#include <QString>

#include <memory>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QScrollArea;
class QSortFilterProxyModel;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TCustomIniFile;
class TXvDrawPanel;

class TFormDrawTemplateGallery : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TFormDrawTemplateGallery(QWidget* parent = nullptr);
  ~TFormDrawTemplateGallery() override;

  // Stores the settings file; when given, the template folder is read from it and the tree
  // rebuilt.
  void SetIniFile(TCustomIniFile* iniFile);
  TCustomIniFile* IniFile() const { return FIniFile; }
  const QString& TemplateDir() const { return FTemplateDir; }
  void SetTemplateDir(const QString& folder);
  void RefreshTemplates();

  // Nothing chosen, OK disabled, shown modally; true when closed with OK.
  bool Execute();
  // The chosen template's file name, or empty.
  QString GetFileName() const;

  const TGalleryFileInfoList& Templates() const { return FTemplates; }
  TGalleryFileInfo* Selected() const { return FSelected; }
  // Chooses the entry (none clears the choice): OK enabled exactly with one, its picture shown.
  void SelectTemplateEntry(TGalleryFileInfo* entry);
  // The step buttons by tag: 1 first, 2 the one before, 3 the one after, 4 the last.
  void StepTemplate(int tag);
  // The explorer tab's choice of a path (a file that exists is chosen; anything else chooses none).
  void SelectExplorerPath(const QString& path);

  QTabWidget* PageGallery = nullptr;
  QTreeWidget* TVGallery = nullptr;
  QTreeView* ExplorerFolders = nullptr;
  QTreeView* ExplorerFiles = nullptr;
  QScrollArea* ScrollPreview = nullptr;
  QLabel* ImagePreview = nullptr;
  QPushButton* ButtonFirst = nullptr;
  QPushButton* ButtonPrev = nullptr;
  QPushButton* ButtonNext = nullptr;
  QPushButton* ButtonLast = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 private:
  void AddTemplateFolder(QTreeWidgetItem* parent, const QString& folder, int depth);
  QTreeWidgetItem* NodeOf(const TGalleryFileInfo* entry) const;
  void ShowPreview();

  TCustomIniFile* FIniFile = nullptr;
  QString FTemplateDir;
  TGalleryFileInfoList FTemplates;
  TGalleryFileInfo* FSelected = nullptr;
  TGalleryFileInfo FExplorerInfo;
  std::unique_ptr<TXvDrawPanel> FPreviewPage;
  QFileSystemModel* FFolderModel = nullptr;
  QFileSystemModel* FFileModel = nullptr;
  QSortFilterProxyModel* FFileFilter = nullptr;
  bool FChoosing = false;
};

// The program folder with a trailing delimiter (the folder of the running program).
QString DesignProgramFolder();
