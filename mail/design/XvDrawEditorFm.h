#pragma once
// TFormXvDrawEditor ("デザインエディタ"): the window in which a campaign's post-card design is
// edited: the gallery on the left, the page on its mount in the middle, the item list and the
// item's and the page's properties on the right, the actions on the tool bar, the item's context
// menu and their keys. The campaign editor creates it, loads or starts the design through the
// operations below, shows it, and afterwards saves the design and takes its picture.
//
// Settings file: the editor's own INI file (by default the main INI file of the installation):
// [File] DefaultSaveDir (default the salon's [DM] DMDesignFilePath), [GalleryPath], [Gallery],
// [TemplateGallery].

#include "ui/controls/XvButton.h"

#include <QString>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTabWidget;
class QToolBar;
class QToolButton;
class TCustomIniFile;
class TFormDrawItemProperty;
class TFormDrawPanelProperty;
class TFormDrawTemplateGallery;
class TFormGallery;
class TFormItemList;
class TFormXvDrawPreview;
class TMemoDlg;
class TXvDrawItem;
class TXvDrawMountPanel;
class TXvDrawPanel;

class TFormXvDrawEditor : public TXvModalForm {
  Q_OBJECT
 public:
  // iniFileName empty: the main INI file (the program's name + ".ini" beside it without one).
  explicit TFormXvDrawEditor(QWidget* parent = nullptr, const QString& iniFileName = QString());
  ~TFormXvDrawEditor() override;

  bool OpenFile(const QString& fileName);
  bool SaveFile(const QString& fileName);
  void NewDesign();
  // The template gallery; the chosen template's file name, or empty when cancelled.
  QString SelectTemplate();
  void ShowPreview();
  // Prints the design on the printer at its true size, from the paper's corner.
  void PrintDesign(class QPrinter& printer);
  TXvDrawPanel* Page() const { return FPage; }
  const QString& DocName() const { return FDocName; }
  // The name the title shows (a campaign's title); empty: the file's own name. The editor's
  // New and Open forget it.
  void SetDesignName(const QString& name);
  TCustomIniFile* IniFile() const { return FIniFile.get(); }

  // Adds a file of the gallery (a picture or a text) at (x, y) on the page, or at the next
  // place when x or y is below 0; false when the file is neither.
  bool AddFromFile(const QString& fileName, int x = -1, int y = -1);
  // Puts a new item at the place of the n-th item.
  void PlaceNewItem(TXvDrawItem* item);
  // True while the page takes one more item; else the staff are told (a page holds at most
  // kDesignMaxItems, so that every design saved reads back).
  bool RoomForItem();
  // Every action that changes the items ends here: lists, status and the actions' states.
  void Refresh();
  void UpdateActions();

  QToolBar* ToolBar = nullptr;
  QTabWidget* PageLeft = nullptr;
  QTabWidget* PageRight = nullptr;
  QScrollArea* ScrollBox = nullptr;
  TXvDrawMountPanel* Mount = nullptr;
  TFormGallery* Gallery = nullptr;
  TFormItemList* ItemList = nullptr;
  TFormDrawItemProperty* ItemProperty = nullptr;
  TFormDrawPanelProperty* PanelProperty = nullptr;
  TFormDrawTemplateGallery* TemplateGallery = nullptr;
  TMemoDlg* MemoDlg = nullptr;
  TFormXvDrawPreview* Preview = nullptr;
  QMenu* PopupItem = nullptr;
  QMenu* MenuShapes = nullptr;
  QLabel* StatusPanels[3] = {};

  QAction* ActionNew = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionSaveAs = nullptr;
  QAction* ActionPreview = nullptr;
  QAction* ActionPrint = nullptr;
  QAction* ActionUndo = nullptr;
  QAction* ActionCut = nullptr;
  QAction* ActionCopy = nullptr;
  QAction* ActionPaste = nullptr;
  QAction* ActionDelete = nullptr;
  QAction* ActionAddText = nullptr;
  QAction* ActionAddPicture = nullptr;
  QAction* ActionAddShape = nullptr;
  QAction* ActionDeleteItem = nullptr;
  QAction* ActionBringToFront = nullptr;
  QAction* ActionSendToBack = nullptr;

  // The save question; false when the command is to stop.
  bool AskSave();
  bool SaveAs();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* FocusedEdit() const;
  TXvDrawItem* EditableItem() const;
  void FileChanged();
  void UpdateCaption();
  void CentreMount();
  void DoCut();
  void DoCopy();
  void DoPaste();
  void DoDelete();
  void DeleteItem();
  void PrintClick();

  std::unique_ptr<TCustomIniFile> FIniFile;
  TXvDrawPanel* FPage = nullptr;
  QString FDocName;
  QString FDesignName;
};
