/*
 * The design editor's form: it builds the tool bar, the page on its mount and the panes round it,
 * and carries out the user's commands on the page. The design itself lives in FPage; the form
 * holds its two names (FDesignName, FDocName) and the INI file. A command that adds an item asks
 * RoomForItem first, makes the item on the page, places and selects it, and ends in Refresh, which
 * brings the panes, the status bar and the actions up to date. Editing commands go to a focused
 * text field before the selected item. Opening, saving and starting anew end in FileChanged; the
 * New and Open actions pass AskSave before the old design is dropped.
 */
#include "mail/design/XvDrawEditorFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "mail/design/XvDrawClasses.h"
#include "mail/design/XvDrawItemPropertyFm.h"
#include "mail/design/XvDrawPanelPropertyFm.h"
#include "mail/design/XvDrawPreviewFm.h"
#include "mail/design/XvDrawTemplateGalleryFm.h"
#include "mail/design/XvGalleryFm.h"
#include "mail/design/XvItemListFm.h"
#include "mail/design/XvMemoDlg.h"
#include "mail/design/XvVCLUtils.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kDesignFilter = QStringLiteral("DrawData(*.dpd)|*.dpd|ALL|*.*");
const QString kUntitled = QStringLiteral("新規デザイン");

// The tool bar's captions: short, and no two alike (the menus keep the full captions).
QString ToolCaption(const QString& caption) {
  // Looked up by the full caption, mnemonic and dots included. A caption changed in the
  // constructor must be changed here too, or the button falls back to the stripped form.
  static const QHash<QString, QString> shortCaptions{
      {QStringLiteral("新規作成(&N)"), QStringLiteral("新規")},
      {QStringLiteral("開く(&O)..."), QStringLiteral("開く")},
      {QStringLiteral("保存(&S)"), QStringLiteral("保存")},
      {QStringLiteral("印刷プレビュー(&V)"), QStringLiteral("プレビュー")},
      {QStringLiteral("印刷実行(&P)"), QStringLiteral("印刷")},
      {QStringLiteral("元に戻す(&U)"), QStringLiteral("元に戻す")},
      {QStringLiteral("切り取り(&T)"), QStringLiteral("切り取り")},
      {QStringLiteral("コピー(&C)"), QStringLiteral("コピー")},
      {QStringLiteral("貼り付け(&P)"), QStringLiteral("貼り付け")},
      {QStringLiteral("削除(&D)"), QStringLiteral("削除")},
      {QStringLiteral("文章の追加(&W)..."), QStringLiteral("文章追加")},
      {QStringLiteral("画像の追加(&P)..."), QStringLiteral("画像追加")},
      {QStringLiteral("図形の追加(&S)"), QStringLiteral("図形追加")},
      {QStringLiteral("最前面に移動(&F)"), QStringLiteral("最前面へ")},
      {QStringLiteral("最背面に移動(&B)"), QStringLiteral("最背面へ")},
  };
  QString plain = caption;
  // Takes out the mnemonic and the closing dots, for captions that have no entry:
  // "名前を付けて保存(&A)..." becomes "名前を付けて保存".
  plain.remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.$")));
  return shortCaptions.value(caption, plain);
}

// The main INI file of the installation; without settings (a tool of its own) the program's
// name + ".ini" beside it.
QString DefaultIniFileName() {
  if (Environment && !Environment->EnvironmentFileName.isEmpty()) return Environment->EnvironmentFileName;
  // The parts are joined without a separator, so DesignProgramFolder has to end in one.
  // completeBaseName drops just the last suffix: "editor.v2.exe" gives "editor.v2.ini".
  return DesignProgramFolder() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini");
}

// Untitled designs are proposed in the installation's design folder ([DM] DMDesignFilePath).
QString DefaultDesignSaveDir() {
  // Gives the fallback for SaveAs; a DefaultSaveDir entry in the INI file goes before it.
  if (Environment && !Environment->DM.DMDesignFilePath.isEmpty()) return Environment->DM.DMDesignFilePath;
  return DesignProgramFolder() + QStringLiteral("Data");
}
}  // namespace

// The order of construction matters: the page, the panes and the actions must exist before the
// page's callbacks are set and NewDesign runs, since both lead to Refresh and UpdateActions, which
// use them without a null check.
TFormXvDrawEditor::TFormXvDrawEditor(QWidget* parent, const QString& iniFileName) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("FormXvDrawEditor"));
  setWindowTitle(QStringLiteral("デザインエディタ"));
  // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent does not
  // reach CentreMount while Mount and ScrollBox are still unmade.
  resize(930, 668);
  // The galleries get this object as a plain pointer and the form keeps it. Qt deletes child
  // widgets after the form's own members are gone, so a pane must not use the INI file in its
  // destructor.
  FIniFile = std::make_unique<TIniFile>(iniFileName.isEmpty() ? DefaultIniFileName() : iniFileName);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  // Short captions that tell every button apart; the hint says what it does.
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(ToolBar);
  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  PageLeft = new QTabWidget(this);
  PageLeft->setObjectName(QStringLiteral("PageLeft"));
  PageLeft->setFixedWidth(193);
  body->addWidget(PageLeft);
  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setBackgroundRole(QPalette::Button);
  ScrollBox->setWidgetResizable(false);
  body->addWidget(ScrollBox, 1);
  PageRight = new QTabWidget(this);
  PageRight->setObjectName(QStringLiteral("PageRight"));
  PageRight->setFixedWidth(282);
  body->addWidget(PageRight);
  layout->addLayout(body, 1);
  auto* status = new QStatusBar(this);
  const int widths[] = {100, 100, 50};
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(status);
    StatusPanels[i]->setMinimumWidth(widths[i]);
    status->addWidget(StatusPanels[i]);
  }
  layout->addWidget(status);

  // The page on its mount.
  PopupItem = new QMenu(this);
  PopupItem->setObjectName(QStringLiteral("PopupItem"));
  // Made without a parent: setWidget below hands the mount to the scroll area, which deletes it,
  // and the page goes with the mount as its child.
  Mount = new TXvDrawMountPanel;
  FPage = new TXvDrawPanel(Mount);
  FPage->SetMMWidth(10000);
  FPage->SetMMHeight(14800);
  FPage->SetPopupMenu(PopupItem);
  // Without this Qt sends the page no drag events, and the drop handling in eventFilter would not
  // run.
  FPage->setAcceptDrops(true);
  FPage->installEventFilter(this);
  Mount->SetDrawPanel(FPage);
  ScrollBox->setWidget(Mount);
  ScrollBox->viewport()->installEventFilter(this);

  // The tool windows.
  MemoDlg = new TMemoDlg(this);
  // Needs no parent here, since addTab takes the widget over; the same holds for the objects sheet
  // and the canvas sheet.
  Gallery = new TFormGallery;
  Gallery->SetIniFile(FIniFile.get());
  Gallery->RefreshGallery();
  PageLeft->addTab(Gallery, QStringLiteral("　素材　"));
  Gallery->OnActivate = [this](TFormGallery& g) {
    if (g.SelectedInfo()) AddFromFile(g.SelectedInfo()->FileName());
  };
  TemplateGallery = new TFormDrawTemplateGallery(this);
  TemplateGallery->SetIniFile(FIniFile.get());
  auto* objects = new QWidget;
  auto* ol = new QVBoxLayout(objects);
  ol->setContentsMargins(0, 0, 0, 0);
  ItemList = new TFormItemList(objects);
  ItemList->SetPanel(FPage);
  ItemProperty = new TFormDrawItemProperty(objects);
  // The item's properties take the height their longest sheet needs; the list the rest.
  ItemProperty->setMinimumHeight(470);
  ol->addWidget(ItemList, 1);
  ol->addWidget(ItemProperty, 0);
  PageRight->addTab(objects, QStringLiteral("オブジェクト"));
  PanelProperty = new TFormDrawPanelProperty;
  PanelProperty->SetPanel(FPage);
  PageRight->addTab(PanelProperty, QStringLiteral("キャンバス"));
  Preview = new TFormXvDrawPreview(this);
  Preview->resize(size());
  Preview->hide();
  Preview->SetOnPrint([this] { PrintClick(); });

  // The actions.
  auto action = [this](const QString& name, const QString& caption, const QString& hint, QKeySequence key = {}) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setIconText(ToolCaption(caption));
    // The hint may be "short|long"; section -1 takes what follows the last bar. "削除|選択部分を削除する"
    // gives the long part, and a hint without a bar is taken whole.
    a->setToolTip(hint.section(u'|', -1));
    a->setStatusTip(hint.section(u'|', -1));
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that belongs to a widget. Adding it to the form makes
    // the keys work in the whole window, whether or not the action is on the tool bar.
    addAction(a);
    return a;
  };
  ActionNew = action(QStringLiteral("ActionNew"), QStringLiteral("新規作成(&N)"), QStringLiteral("新しいデザインを作成します"));
  ActionOpen = action(QStringLiteral("ActionOpen"), QStringLiteral("開く(&O)..."), QStringLiteral("保存してあるデザインを開きます"));
  ActionSave = action(QStringLiteral("ActionSave"), QStringLiteral("保存(&S)"), QStringLiteral("編集中のデザインを保存します"));
  ActionSaveAs = action(QStringLiteral("ActionSaveAs"), QStringLiteral("名前を付けて保存(&A)..."),
                        QStringLiteral("編集中のデザインに名前を付けて保存します"));
  ActionPreview = action(QStringLiteral("ActionPreview"), QStringLiteral("印刷プレビュー(&V)"), QStringLiteral("印刷プレビューを表示します"));
  ActionPrint = action(QStringLiteral("ActionPrint"), QStringLiteral("印刷実行(&P)"), QStringLiteral("印刷を実行します"));
  ActionUndo = action(QStringLiteral("ActionUndo"), QStringLiteral("元に戻す(&U)"), QStringLiteral("元に戻す|直前の変更を元に戻す"),
                      QKeySequence(Qt::CTRL | Qt::Key_Z));
  ActionCut = action(QStringLiteral("ActionCut"), QStringLiteral("切り取り(&T)"),
                     QStringLiteral("切り取り|選択部分を切り取り、クリップボードに送る"), QKeySequence(Qt::CTRL | Qt::Key_X));
  ActionCopy = action(QStringLiteral("ActionCopy"), QStringLiteral("コピー(&C)"),
                      QStringLiteral("コピー|選択部分をコピーし、クリップボードに送る"), QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionPaste = action(QStringLiteral("ActionPaste"), QStringLiteral("貼り付け(&P)"),
                       QStringLiteral("貼り付け|クリップボードの内容を貼り付ける"), QKeySequence(Qt::CTRL | Qt::Key_V));
  ActionDelete = action(QStringLiteral("ActionDelete"), QStringLiteral("削除(&D)"), QStringLiteral("削除|選択部分を削除する"),
                        QKeySequence(Qt::Key_Delete));
  ActionAddText = action(QStringLiteral("ActionAddText"), QStringLiteral("文章の追加(&W)..."), QStringLiteral("文章を追加します"));
  ActionAddPicture = action(QStringLiteral("ActionAddPicture"), QStringLiteral("画像の追加(&P)..."), QStringLiteral("ファイルから画像を追加します"));
  ActionAddShape = action(QStringLiteral("ActionAddShape"), QStringLiteral("図形の追加(&S)"), QStringLiteral("図形を追加します"));
  ActionDeleteItem = action(QStringLiteral("ActionDeleteItem"), QStringLiteral("部品の削除(&D)"), QStringLiteral("選択している部品を削除します"));
  ActionBringToFront = action(QStringLiteral("ActionBringToFront"), QStringLiteral("最前面に移動(&F)"),
                              QStringLiteral("選択している部品を最前面に移動します"));
  ActionSendToBack = action(QStringLiteral("ActionSendToBack"), QStringLiteral("最背面に移動(&B)"),
                            QStringLiteral("選択している部品を最背面に移動します"));
  MenuShapes = new QMenu(this);
  // Runs over the enum by number, so a new style must lie between these two or the bounds must
  // move. The lambda takes s by value, so that each entry keeps its own style.
  for (int s = ssHorzLine; s <= ssEllipse; ++s) {
    QAction* a = MenuShapes->addAction(ShapeStyleName(static_cast<TXvDrawShapeStyle>(s)));
    connect(a, &QAction::triggered, this, [this, s] {
      // Asked before the item is made, because a new item is a child of the page at once and would
      // already count.
      if (!RoomForItem()) return;
      auto* shape = new TXvDrawShapeItem(FPage);
      shape->SetShapeStyle(static_cast<TXvDrawShapeStyle>(s));
      // Qt keeps a child made on an already visible parent hidden until it is shown.
      shape->show();
      PlaceNewItem(shape);
      FPage->SelectItem(shape);
      Refresh();
    });
  }
  ActionAddShape->setMenu(MenuShapes);
  for (QAction* a : {ActionNew, ActionOpen, ActionSave}) ToolBar->addAction(a);
  ToolBar->addSeparator();
  for (QAction* a : {ActionPreview, ActionPrint}) ToolBar->addAction(a);
  ToolBar->addSeparator();
  for (QAction* a : {ActionUndo, ActionCut, ActionCopy, ActionPaste, ActionDelete}) ToolBar->addAction(a);
  ToolBar->addSeparator();
  for (QAction* a : {ActionAddText, ActionAddPicture, ActionAddShape}) ToolBar->addAction(a);
  // The action has no handler of its own, just its menu, so a click on the button has to open that
  // menu at once.
  if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(ActionAddShape))) b->setPopupMode(QToolButton::InstantPopup);
  ToolBar->addSeparator();
  for (QAction* a : {ActionBringToFront, ActionSendToBack}) ToolBar->addAction(a);
  // Uses ActionDeleteItem rather than ActionDelete: the menu belongs to an item, while
  // ActionDelete would edit a text field that has the focus.
  PopupItem->addActions({ActionCut, ActionCopy, ActionPaste, ActionDeleteItem, ActionBringToFront, ActionSendToBack});

  connect(ActionNew, &QAction::triggered, this, [this] {
    if (!AskSave()) return;
    // Dropped after AskSave, so that a cancelled question leaves the old design its name. The
    // host's name belongs to the old design and would otherwise stay in the caption, where it goes
    // before the file's.
    FDesignName.clear();
    NewDesign();
  });
  connect(ActionOpen, &QAction::triggered, this, [this] {
    QString fileName = FPage->FileName();
    if (!Dialogs().OpenFileDialog(QStringLiteral("開く"), kDesignFilter, fileName)) return;
    // Asked once a file is chosen: a cancelled file dialog then costs no question about saving.
    if (!AskSave()) return;
    FDesignName.clear();
    try {
      OpenFile(fileName);
    } catch (const EDesignFileError& e) {
      ShowError(e.Message());
    }
  });
  connect(ActionSave, &QAction::triggered, this, [this] {
    if (FPage->FileName().isEmpty())
      SaveAs();
    else
      SaveFile(FPage->FileName());
  });
  connect(ActionSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
  connect(ActionPreview, &QAction::triggered, this, [this] { ShowPreview(); });
  connect(ActionPrint, &QAction::triggered, this, [this] { PrintClick(); });
  // Undo reaches text fields only; changes to items keep no history here. At most one of the two
  // casts succeeds.
  connect(ActionUndo, &QAction::triggered, this, [this] {
    if (auto* l = qobject_cast<QLineEdit*>(FocusedEdit())) l->undo();
    if (auto* t = qobject_cast<QPlainTextEdit*>(FocusedEdit())) t->undo();
  });
  connect(ActionCut, &QAction::triggered, this, [this] { DoCut(); });
  connect(ActionCopy, &QAction::triggered, this, [this] { DoCopy(); });
  connect(ActionPaste, &QAction::triggered, this, [this] { DoPaste(); });
  connect(ActionDelete, &QAction::triggered, this, [this] { DoDelete(); });
  connect(ActionDeleteItem, &QAction::triggered, this, [this] { DeleteItem(); });
  connect(ActionAddText, &QAction::triggered, this, [this] {
    // The limit is checked before the dialog opens, so that nobody types a text that then finds no
    // room.
    if (!RoomForItem() || !MemoDlg->Execute()) return;
    auto* text = new TXvDrawTextItem(FPage);
    text->SetText(MemoDlg->GetText());
    text->show();
    PlaceNewItem(text);
    FPage->SelectItem(text);
    Refresh();
  });
  connect(ActionAddPicture, &QAction::triggered, this, [this] {
    QString fileName;
    const QString filter = QStringLiteral("画像ファイル|%1|全てのファイル|*.*").arg(GraphicMask().toLower());
    if (!RoomForItem() || !Dialogs().OpenFileDialog(QStringLiteral("画像の追加"), filter, fileName)) return;
    auto* picture = new TXvDrawPictureItem(FPage);
    picture->LoadFromPictureFile(fileName);
    picture->show();
    PlaceNewItem(picture);
    FPage->SelectItem(picture);
    Refresh();
  });
  connect(ActionBringToFront, &QAction::triggered, this, [this] {
    if (TXvDrawItem* item = EditableItem()) {
      item->raise();
      // Stacking is the order of the page's children and belongs to no item property, so the page
      // itself has to be marked. Items() follows the same order, and with it the printed picture.
      FPage->SetModified(true);
      Refresh();
    }
  });
  connect(ActionSendToBack, &QAction::triggered, this, [this] {
    if (TXvDrawItem* item = EditableItem()) {
      item->lower();
      FPage->SetModified(true);
      Refresh();
    }
  });

  // The page's events.
  FPage->OnSelectItem = [this](TXvDrawPanel& page) {
    ItemProperty->SetItem(page.SelectedItem());
    ItemList->RefreshList();
    UpdateActions();
  };
  FPage->OnFileChange = [this](TXvDrawPanel&) { FileChanged(); };
  FPage->OnResize = [this](TXvDrawPanel&) {
    Mount->LayOut();
    Refresh();
  };
  // What the actions may do depends on the focus and the clipboard, which change without any
  // command of this form; both signals therefore refresh the enabled states.
  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
  NewDesign();
}

TFormXvDrawEditor::~TFormXvDrawEditor() {
  // Hiding the form while it is destroyed moves the focus: the application's signals must not
  // reach a form whose members are already gone.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(QApplication::clipboard(), nullptr, this, nullptr);
}

QWidget* TFormXvDrawEditor::FocusedEdit() const {
  // The window's own focus (also while another window is active, as in a test).
  QWidget* w = focusWidget();
  // The form is not its own ancestor, so a focus on the form itself counts as no field. A field on
  // a hidden tab does not count either; commands then go to the selected item.
  if (!w || !isAncestorOf(w) || !w->isVisible()) return nullptr;
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return w;
  return nullptr;
}

// The one gate for locked items: null stands for nothing selected and for a locked selection
// alike. Cut, copy, delete and the two stacking commands ask here, so a locked item cannot be
// copied either.
TXvDrawItem* TFormXvDrawEditor::EditableItem() const {
  TXvDrawItem* item = FPage->SelectedItem();
  return item && !item->Locked() ? item : nullptr;
}

void TFormXvDrawEditor::UpdateActions() {
  QWidget* edit = FocusedEdit();
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  const bool hasText = clip && clip->hasText();
  bool selectedText = false, canUndo = false;
  if (auto* l = qobject_cast<QLineEdit*>(edit)) {
    selectedText = l->hasSelectedText();
    canUndo = l->isUndoAvailable();
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(edit)) {
    selectedText = t->textCursor().hasSelection();
    canUndo = t->document()->isUndoAvailable();
  }
  const bool item = EditableItem() != nullptr;
  ActionSave->setEnabled(FPage->IsModified());
  ActionUndo->setEnabled(edit && canUndo);
  ActionCut->setEnabled(edit ? selectedText : item);
  ActionCopy->setEnabled(edit ? selectedText : item);
  ActionDelete->setEnabled(edit ? selectedText : item);
  // Lists the same three kinds DoPaste accepts on the page; a kind added there needs adding here,
  // or the command stays disabled for it. In a text field only text counts.
  ActionPaste->setEnabled(edit ? hasText
                               : clip && (clip->hasFormat(QString::fromLatin1(kDrawItemMimeType)) || hasText || clip->hasImage()));
  ActionDeleteItem->setEnabled(item);
  ActionBringToFront->setEnabled(item);
  ActionSendToBack->setEnabled(item);
  // Del edits the field that has the focus; only without one does it delete the item.
  ActionDelete->setShortcut(edit ? QKeySequence() : QKeySequence(Qt::Key_Delete));
}

// A focused field takes the command and ends it, so cutting text never touches the selected item.
void TFormXvDrawEditor::DoCut() {
  if (QWidget* edit = FocusedEdit()) {
    if (auto* l = qobject_cast<QLineEdit*>(edit)) l->cut();
    if (auto* t = qobject_cast<QPlainTextEdit*>(edit)) t->cut();
    return;
  }
  if (!EditableItem()) return;
  // Copied first, since DeleteItem destroys the object. Both calls ask EditableItem again, and as
  // the selection does not change between them they work on the same item.
  DoCopy();
  DeleteItem();
}

void TFormXvDrawEditor::DoCopy() {
  if (QWidget* edit = FocusedEdit()) {
    if (auto* l = qobject_cast<QLineEdit*>(edit)) l->copy();
    if (auto* t = qobject_cast<QPlainTextEdit*>(edit)) t->copy();
    return;
  }
  TXvDrawItem* item = EditableItem();
  if (!item) return;
  // Not deleted here: setMimeData passes the object to the clipboard. It carries the item's own
  // format alone, with no plain text beside it, so a later paste here goes to TextToItem.
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kDrawItemMimeType), ItemToText(*item).toUtf8());
  QApplication::clipboard()->setMimeData(mime);
  UpdateActions();
}

void TFormXvDrawEditor::DoPaste() {
  if (QWidget* edit = FocusedEdit()) {
    if (auto* l = qobject_cast<QLineEdit*>(edit)) l->paste();
    if (auto* t = qobject_cast<QPlainTextEdit*>(edit)) t->paste();
    return;
  }
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  if (!clip || !RoomForItem()) return;
  TXvDrawItem* item = nullptr;
  try {
    // The order decides when the clipboard offers several kinds: the item format goes before text,
    // and text before an image. A clipboard with both a text and an image gives a text item.
    if (clip->hasFormat(QString::fromLatin1(kDrawItemMimeType))) {
      item = TextToItem(QString::fromUtf8(clip->data(QString::fromLatin1(kDrawItemMimeType))), *FPage);
    } else if (clip->hasText()) {
      auto* text = new TXvDrawTextItem(FPage);
      text->SetText(clip->text());
      item = text;
    } else if (clip->hasImage()) {
      auto* picture = new TXvDrawPictureItem(FPage);
      // RGB32 has no alpha channel, so transparency in the clipboard's image is not kept.
      picture->SetPicture(qvariant_cast<QImage>(clip->imageData()).convertToFormat(QImage::Format_RGB32));
      item = picture;
    }
  } catch (const EDesignFileError& e) {
    ShowError(e.Message());
    return;
  }
  if (!item) return;
  item->show();
  // Places a pasted item as a new one, not at the position it had when it was copied, so that it
  // need not lie exactly on its original.
  PlaceNewItem(item);
  FPage->SelectItem(item);
  Refresh();
}

void TFormXvDrawEditor::DoDelete() {
  if (QWidget* edit = FocusedEdit()) {
    if (auto* l = qobject_cast<QLineEdit*>(edit)) l->del();
    if (auto* t = qobject_cast<QPlainTextEdit*>(edit)) t->textCursor().removeSelectedText();
    return;
  }
  DeleteItem();
}

void TFormXvDrawEditor::DeleteItem() {
  TXvDrawItem* item = EditableItem();
  if (!item) return;
  // Deselected while the item still lives, so that the page and, through OnSelectItem, the
  // property pane can let go of it before the delete.
  FPage->SelectItem(nullptr);
  delete item;
  // The item's own change flag goes with it, so the page has to carry the change.
  FPage->SetModified(true);
  Refresh();
}

// Staggers new items in steps of 5 mm so that they do not cover one another. The count already
// includes the new item: the first (n = 1) goes to 5 mm, 5 mm; the tenth to 5 mm, 0; the twelfth
// to (1 + 2) x 500 = 15 mm from the left and 10 mm from the top. Every ten items the column starts
// again one step further right.
void TFormXvDrawEditor::PlaceNewItem(TXvDrawItem* item) {
  const int n = static_cast<int>(FPage->Items().size());
  item->SetMM(1, (n / 10 + n % 10) * 500);
  item->SetMM(2, (n % 10) * 500);
  FPage->SetModified(true);
}

// True while one more item fits: with 999 on the page the thousandth may still be made, with 1000
// the user is told and the caller must stop. It has to be called before the item is constructed.
bool TFormXvDrawEditor::RoomForItem() {
  if (FPage->Items().size() < kDesignMaxItems) return true;
  ShowError(QStringLiteral("デザインに置ける部品は %1 個までです。\n使っていない部品を削除してから追加してください。")
                .arg(FormatFloat(QStringLiteral(",0"), double(kDesignMaxItems))));
  return false;
}

// Makes a picture or text item by the file's extension; x and y are pixels on the page, and a
// negative one means no chosen place. Any other kind of file gives false without a message, and
// without the limit's message either, hence the check of the extension before RoomForItem.
bool TFormXvDrawEditor::AddFromFile(const QString& fileName, int x, int y) {
  const QString ext = QFileInfo(fileName).suffix();
  const bool known = ExtensionInMask(fileName, GraphicMask()) || ext.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
  if (known && !RoomForItem()) return false;
  TXvDrawItem* item = nullptr;
  if (ExtensionInMask(fileName, GraphicMask())) {
    auto* picture = new TXvDrawPictureItem(FPage);
    picture->LoadFromPictureFile(fileName);
    item = picture;
  } else if (ext.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
    auto* text = new TXvDrawTextItem(FPage);
    if (!text->LoadFromTextFile(fileName)) {
      // The item is already on the page, so it must be deleted before returning, or an empty text
      // would stay there.
      delete text;
      ShowError(QStringLiteral("ファイル %1 を読み込めませんでした。\nファイルを確かめてください。").arg(fileName));
      return false;
    }
    item = text;
  }
  if (!item) return false;
  item->show();
  if (x >= 0 && y >= 0) {
    item->move(x, y);
    // The millimetres are what the design file holds, so the drop point is turned into them. At
    // 0.0378 pixels per 1/100 mm, x = 100 gives 2646, which is 26.46 mm.
    item->SetMM(1, FPage->PixelToMM(x));
    item->SetMM(2, FPage->PixelToMM(y));
    FPage->SetModified(true);
  } else {
    PlaceNewItem(item);
  }
  FPage->SelectItem(item);
  Refresh();
  return true;
}

// Leaves the item's property pane alone; code that replaces the items has to call
// ItemProperty->SetItem itself, as OpenFile and NewDesign do.
void TFormXvDrawEditor::Refresh() {
  ItemList->RefreshList();
  PanelProperty->RefreshPanel();
  // Whole millimetres by integer division: 10000 x 14800 shows as 100×148, and 14850 would show as
  // 148 too.
  StatusPanels[0]->setText(QStringLiteral("%1×%2[mm]").arg(FPage->MMWidth() / 100).arg(FPage->MMHeight() / 100));
  StatusPanels[1]->setText(QStringLiteral("%1×%2[px]").arg(FPage->width()).arg(FPage->height()));
  CentreMount();
  UpdateActions();
}

void TFormXvDrawEditor::CentreMount() {
  const QSize box = ScrollBox->viewport()->size();
  // Half the free space on either side, but at least 8 pixels. A viewport 600 wide and a mount of
  // 400 give 100; a mount of 700 would give -50 and push its left edge out of view, so 8 is taken.
  Mount->move(std::max(8, (box.width() - Mount->width()) / 2), std::max(8, (box.height() - Mount->height()) / 2));
}

void TFormXvDrawEditor::resizeEvent(QResizeEvent* event) {
  TXvModalForm::resizeEvent(event);
  CentreMount();
}

void TFormXvDrawEditor::SetDesignName(const QString& name) {
  // A name of blanks alone becomes empty, and the caption falls back to the file's name.
  FDesignName = name.trimmed();
  UpdateCaption();
}

void TFormXvDrawEditor::UpdateCaption() {
  // The design's name (the host's, else the file's own name), never the file's path.
  const QString name = FDesignName.isEmpty() ? FDocName : FDesignName;
  setWindowTitle(QStringLiteral("デザインエディタ - ") + (name.isEmpty() ? kUntitled : name));
}

void TFormXvDrawEditor::FileChanged() {
  const QString file = FPage->FileName();
  // Serves the caption and also names the print job. Only the last suffix goes: "card.v2.dpd"
  // gives "card.v2".
  FDocName = file.isEmpty() ? kUntitled : QFileInfo(file).completeBaseName();
  UpdateCaption();
  Refresh();
}

bool TFormXvDrawEditor::OpenFile(const QString& fileName) {
  const bool ok = FPage->LoadFromFile(fileName);
  FPage->SetModified(false);
  // The pane may still hold an item of the design just replaced, so it is emptied.
  ItemProperty->SetItem(nullptr);
  FileChanged();
  return ok;
}

bool TFormXvDrawEditor::SaveFile(const QString& fileName) {
  const bool ok = FPage->SaveToFile(fileName);
  FPage->SetModified(false);
  FileChanged();
  return ok;
}

// Drops the present design without asking; callers that may lose work call AskSave first. The
// change state is cleared after Clear and SetFileName, so that no mark they leave survives.
void TFormXvDrawEditor::NewDesign() {
  FPage->Clear();
  FPage->SetFileName(QString());
  FPage->SetModified(false);
  ItemProperty->SetItem(FPage->SelectedItem());
  FileChanged();
}

// Only picks a file: an empty string means the choice was cancelled, and loading the template is
// left to the caller.
QString TFormXvDrawEditor::SelectTemplate() { return TemplateGallery->Execute() ? TemplateGallery->GetFileName() : QString(); }

void TFormXvDrawEditor::ShowPreview() { Preview->Execute(FPage); }

// True means the caller may drop the design: nothing was changed, the user declined to save, or
// the save left it unmodified. Any answer but cancel and no leads to saving.
bool TFormXvDrawEditor::AskSave() {
  if (!FPage->IsModified()) return true;
  const int answer = Dialogs().MessageDlg(QStringLiteral("現在編集中のファイルを保存しますか？"), TMsgDlgType::mtInformation,
                                          mbYes | mbNo | mbCancel);
  if (answer == mrCancel) return false;
  if (answer == mrNo) return true;
  if (FPage->FileName().isEmpty())
    SaveAs();
  else
    SaveFile(FPage->FileName());
  // Read from the page rather than from SaveAs's result: cancelling its file dialog leaves the
  // design modified, which gives false here and stops the caller.
  return !FPage->IsModified();
}

bool TFormXvDrawEditor::SaveAs() {
  QString fileName = FPage->FileName();
  if (fileName.isEmpty()) {
    const QString folder =
        FIniFile->ReadString(QStringLiteral("File"), QStringLiteral("DefaultSaveDir"), DefaultDesignSaveDir());
    fileName = QDir(folder).filePath(kUntitled);
  }
  // Made before the dialog opens, so that the proposed folder exists for it to start in.
  ForceDirectories(QFileInfo(fileName).absolutePath());
  if (!Dialogs().SaveFileDialog(QStringLiteral("名前を付けて保存"), kDesignFilter, fileName)) return false;
  // Added when there is no suffix at all: "card" becomes "card.dpd", while "card.txt" stays as
  // typed.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".dpd");
  try {
    return SaveFile(fileName);
  } catch (const Exception& e) {
    // The user gets advice in plain words; the file name and the exception's own message go to the
    // error log.
    ShowError(QStringLiteral("デザインを保存できませんでした。\n保存先のフォルダを確かめてください。"));
    AddErrorLogLine(QStringLiteral(" [TFormXvDrawEditor] %1: %2").arg(fileName, e.Message()));
    return false;
  }
}

void TFormXvDrawEditor::PrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  if (!AskQtPrintDialog(printer, this)) return;
  PrintDesign(printer);
}

void TFormXvDrawEditor::PrintDesign(QPrinter& printer) {
  printer.setDocName(FDocName);
  // The printer is the caller's, so its setting is kept and put back on both ways out, the normal
  // end and the exception.
  const bool fullPage = printer.fullPage();
  // The design's millimetres on the paper from its corner: the printer's margins taken off.
  printer.setFullPage(true);
  // Declared outside the try block so that the handler can pass it to AbandonPrinterJob; it is
  // still null there if BeginPrinterJob itself threw.
  std::unique_ptr<QPainter> job;
  try {
    job = BeginPrinterJob(&printer, FDocName);
    // An inch is 2540 hundredths of a millimetre. At 600 dpi that is 0.2362 dots each; over a
    // ScaleFactor of 0.0378 the scale is about 6.25. An item 378 pixels from the edge (100 mm)
    // then lands about 2362 dots in, again 100 mm.
    const double dotsPer100thMM = printer.resolution() / 2540.0;
    const double scale = dotsPer100thMM / FPage->ScaleFactor();
    job->scale(scale, scale);
    // What the page picture holds, drawn straight: the page colour and every item at its place.
    job->fillRect(QRect(QPoint(0, 0), FPage->size()), ToQColor(FPage->PageColor()));
    // Lowest first, so that overlaps print as on screen. The painter is already scaled, so
    // positions are given in page pixels. DrawItem paints the content alone, without the selection
    // handles.
    for (TXvDrawItem* item : FPage->Items()) item->DrawItem(*job, item->pos());
    EndPrinterJob(job, &printer);
  } catch (...) {
    AbandonPrinterJob(job, &printer);
    printer.setFullPage(fullPage);
    throw;
  }
  printer.setFullPage(fullPage);
}

bool TFormXvDrawEditor::eventFilter(QObject* watched, QEvent* event) {
  // The viewport can change size without the form doing so, as when a scroll bar appears, which
  // resizeEvent would miss.
  if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize) CentreMount();
  if (watched == FPage) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves the
        // two cases.
        auto* e = static_cast<QDropEvent*>(event);
        // Only drags from the gallery are taken. False passes anything else on to the page's own
        // handling, unaccepted by this form.
        if (!e->mimeData()->hasFormat(TFormGallery::DragMimeType())) return false;
        const QPoint p = e->position().toPoint();
        StatusPanels[2]->setText(QStringLiteral("X=%1 Y=%2").arg(p.x()).arg(p.y()));
        e->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasFormat(TFormGallery::DragMimeType())) return false;
        const QPoint p = e->position().toPoint();
        // The data is the file's name in UTF-8. The event was sent to the page, so its position is
        // already in page pixels, and the item's top left corner goes there.
        AddFromFile(QString::fromUtf8(e->mimeData()->data(TFormGallery::DragMimeType())), p.x(), p.y());
        e->acceptProposedAction();
        return true;
      }
      default:
        break;
    }
  }
  return TXvModalForm::eventFilter(watched, event);
}
