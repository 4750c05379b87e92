/*
 * Runs four small modal dialogs: a customer's relation, a photo, a next-visit memo, and the
 * undeliverable mail addresses. The first three work on a private copy: the controls are filled
 * while FLoading is set, later changes go from the controls into the copy, and the relation,
 * photo-edit and memo runs assign it back to the caller's object on OK. The address dialog works
 * directly on the customer and its list. Each dialog is created at the first call of its accessor
 * and then reused, so a run has to reset what the previous one left behind.
 */
#include "customers/editor/VesmarCustomerEditorDlgs.h"

#include "core/model/CustomerClasses.h"
#include "core/model/QaBaseObjects.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/data/CustomerRelation.h"
#include "customers/photos/VesmarPhotos.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// The holder is a static QPointer in the accessor: it does not own the dialog and turns null when
// the dialog is destroyed, so the next call makes a new one. Deletion is tied to aboutToQuit
// because nothing else here would destroy the widget. As callers share the one instance, a dialog
// must not be run again while it is still open; the second run would replace its working copy.
template <class T>
T* EditorDlgInstance(QPointer<T>& holder) {
  if (!holder) {
    holder = TCustomSmallDlg::Create<T>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, holder.data(), &QObject::deleteLater);
  }
  return holder;
}

QLabel* EditorDlgLabel(QWidget* parent, const QString& text, int x, int y, int w = 110) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 22);
  return l;
}

template <class W>
W* EditorDlgWidget(QWidget* parent, const char* name, int x, int y, int w, int h = 22) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

TXvButton* EditorDlgButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w) {
  auto* b = EditorDlgWidget<TXvButton>(parent, name, x, y, w, 25);
  b->SetCaption(caption);
  return b;
}

QDateEdit* EditorDlgDateBox(QWidget* parent, const char* name, int x, int y) {
  auto* d = EditorDlgWidget<QDateEdit>(parent, name, x, y, 180);
  // The quoted parts of the format are literal text, so the year, month and day characters are
  // shown as they are.
  d->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
  d->setCalendarPopup(true);
  return d;
}

}  // namespace

// ---- relation editor ---------------------------------------------------------------------

TRelationEditor::TRelationEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("RelationEditor"));
  setWindowTitle(QStringLiteral("関連する顧客"));
  resize(472, 300);
  EditorDlgLabel(this, QStringLiteral("顧客名："), 16, 60);
  LabelDestCustomer = EditorDlgWidget<QLabel>(this, "LabelDestCustomer", 130, 60, 240);
  ButtonSearchIntroduced = EditorDlgButton(this, "ButtonSearchIntroduced", QStringLiteral("検索"), 380, 58, 70);
  EditorDlgLabel(this, QStringLiteral("本人からみた続柄："), 16, 94);
  ComboRelationType = EditorDlgWidget<QComboBox>(this, "ComboRelationType", 130, 94, 160);
  EditorDlgLabel(this, QStringLiteral("表示："), 16, 128);
  RadioAuto = EditorDlgWidget<QRadioButton>(this, "RadioAuto", 130, 128, 70);
  RadioAuto->setText(QStringLiteral("自動"));
  RadioManual = EditorDlgWidget<QRadioButton>(this, "RadioManual", 200, 128, 70);
  RadioManual->setText(QStringLiteral("入力"));
  LabelCaption = EditorDlgWidget<QLabel>(this, "LabelCaption", 130, 156, 240);
  EBoxCaption = EditorDlgWidget<QLineEdit>(this, "EBoxCaption", 130, 156, 240);
  EditorDlgLabel(this, QStringLiteral("備考："), 16, 190);
  EBoxMemo = EditorDlgWidget<QLineEdit>(this, "EBoxMemo", 130, 190, 300);
  RadioAuto->setChecked(true);

  // Without a modal result of its own the button cannot close the dialog; ButtonOKClick closes it
  // once the input is complete.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonSearchIntroduced->OnClick = [this](QObject*) { ButtonSearchIntroducedClick(); };
  // Watching one of the two radio buttons is enough: they share a parent and exclude each other,
  // so choosing the manual one also toggles this one.
  connect(RadioAuto, &QRadioButton::toggled, this, [this](bool) {
    if (FLoading || !FRelation) return;
    FRelation->SetAutoCaption(RadioAuto->isChecked());
    ShowCaption();
  });
  connect(ComboRelationType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FLoading || !FRelation || index < 0) return;
    FRelation->RelationType = static_cast<uint8_t>(ComboRelationType->itemData(index).toInt());
    ShowCaption();
  });
  // textEdited fires for typing but not for setText, so captions filled in by ShowCaption do not
  // come back as if the user had typed them. The AutoCaption test keeps a generated caption from
  // being overwritten.
  connect(EBoxCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!FLoading && FRelation && !FRelation->AutoCaption()) FRelation->SetCaption(text);
  });
  connect(EBoxMemo, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FLoading && FRelation) FRelation->Memo = text;
  });
}

TRelationEditor::~TRelationEditor() = default;

// FLoading covers the time in which the combo box is refilled, because clearing and adding items
// changes its index while FRelation may still be the copy of the previous run. The item data is
// the position in the type list, which is the value stored as RelationType. On cancel the caller's
// relation stays as it was.
bool TRelationEditor::Execute(TCustomerRelation* relation) {
  FLoading = true;
  LabelDestCustomer->clear();
  ComboRelationType->clear();
  TStringList kinds;
  GetRelationTypeList(&kinds);
  for (int i = 0; i < kinds.Count(); ++i) ComboRelationType->addItem(kinds[i], i);
  ComboRelationType->setCurrentIndex(0);
  FRelation = TCustomerRelation::New();
  FRelation->Assign(relation);
  FLoading = false;
  ShowRelation();
  if (ShowModal() != mrOk) return false;
  relation->Assign(FRelation.get());
  return true;
}

void TRelationEditor::ShowRelation() {
  FLoading = true;
  LabelDestCustomer->setText(FRelation->Related ? FRelation->Related->GetCaption() : QStringLiteral("（未設定）"));
  // A type that is not in the list makes findData give -1; the box is then blank, and the change
  // handler ignores that index, so the copy keeps its type.
  ComboRelationType->setCurrentIndex(ComboRelationType->findData(int(FRelation->RelationType)));
  RadioAuto->setChecked(FRelation->AutoCaption());
  RadioManual->setChecked(!FRelation->AutoCaption());
  EBoxMemo->setText(FRelation->Memo);
  FLoading = false;
  ShowCaption();
}

// The caption is read again from the relation after a change of type, mode or related customer.
// Label and edit box occupy the same place, and the manual radio button decides which of them is
// visible. The earlier FLoading value is restored rather than cleared, so a call made during
// loading does not end the loading state too soon.
void TRelationEditor::ShowCaption() {
  const bool wasLoading = FLoading;
  FLoading = true;
  const QString caption = FRelation ? FRelation->GetCaption() : QString();
  LabelCaption->setText(caption);
  EBoxCaption->setText(caption);
  const bool manual = RadioManual->isChecked();
  EBoxCaption->setVisible(manual);
  LabelCaption->setVisible(!manual);
  FLoading = wasLoading;
}

void TRelationEditor::ButtonSearchIntroducedClick() {
  TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
  if (!search->Execute() || !search->SelectedCustomer) return;
  TCustomer* chosen = search->SelectedCustomer;
  // A customer cannot be related to themselves. The test needs an owner in the relation; without
  // one it is skipped. A refused choice leaves the relation unchanged.
  if (FRelation->Owner && chosen->IsSameCustomer(FRelation->Owner)) {
    ShowMessage(QStringLiteral("本人を指定することは出来ません"));
    return;
  }
  // The chosen customer leaves the search's list, so it outlives the next search.
  FRelation->Related = search->Customers()->ExtractCustomer(chosen);
  ShowRelation();
}

void TRelationEditor::ButtonOKClick() {
  // Type 0 counts as not chosen, so the dialog stays open until both a customer and a type other
  // than 0 are set.
  if (!FRelation->Related || FRelation->RelationType == 0) {
    ShowMessage(QStringLiteral("入力が足りません"));
    return;
  }
  SetModalResult(mrOk);
}

TRelationEditor* RelationEditor() {
  static QPointer<TRelationEditor> dialog;
  return EditorDlgInstance(dialog);
}

// ---- photo dialog ------------------------------------------------------------------------

TCustomerPhotoDlg::TCustomerPhotoDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CustomerPhotoDlg"));
  setWindowTitle(QStringLiteral("写真"));
  resize(472, 520);
  PanelSource = EditorDlgWidget<QWidget>(this, "PanelSource", 8, 48, 456, 30);
  EditorDlgLabel(PanelSource, QStringLiteral("元の写真ファイル："), 8, 4);
  EBoxSource = EditorDlgWidget<QLineEdit>(PanelSource, "EBoxSource", 120, 4, 240);
  EBoxSource->setReadOnly(true);
  ButtonBrowse = EditorDlgButton(PanelSource, "ButtonBrowse", QStringLiteral("参照..."), 370, 3, 80);
  ButtonBrowse->setToolTip(QStringLiteral("写真ファイルを選択します"));
  ImagePreview = EditorDlgWidget<QLabel>(this, "ImagePreview", 16, 84, 240, 200);
  // ShowPhoto scales the picture itself and keeps its proportions; letting the label scale its
  // contents would stretch them to the 240 × 200 box.
  ImagePreview->setScaledContents(false);
  ImagePreview->setAlignment(Qt::AlignCenter);
  EditorDlgLabel(this, QStringLiteral("撮影日："), 16, 296);
  DBoxDate = EditorDlgDateBox(this, "DBoxDate", 100, 296);
  EditorDlgLabel(this, QStringLiteral("備考："), 16, 326);
  EBoxMemo = EditorDlgWidget<QLineEdit>(this, "EBoxMemo", 100, 326, 340);
  EditorDlgLabel(this, QStringLiteral("写真の情報"), 270, 84);
  LBoxPhotoInfo = EditorDlgWidget<QListWidget>(this, "LBoxPhotoInfo", 270, 106, 190, 120);
  ButtonEditPhoto = EditorDlgButton(this, "ButtonEditPhoto", QStringLiteral("写真の修正..."), 270, 232, 120);
  ButtonEditPhoto->setToolTip(QStringLiteral("写真ファイルを修正します"));
  LabelFileName = EditorDlgWidget<QLabel>(this, "LabelFileName", 16, 356, 440);
  LabelDeleteMsg = EditorDlgWidget<QLabel>(this, "LabelDeleteMsg", 16, 384, 440);
  LabelDeleteMsg->setText(QStringLiteral("この写真を削除します。よろしいですか？"));
  CBoxDefault = EditorDlgWidget<QCheckBox>(this, "CBoxDefault", 16, 410, 300);
  CBoxDefault->setText(QStringLiteral("この写真を標準の写真にする"));

  ButtonBrowse->OnClick = [this](QObject*) { ButtonBrowseClick(); };
  ButtonEditPhoto->OnClick = [this](QObject*) { ButtonEditPhotoClick(); };
  connect(DBoxDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (!FLoading && FPhoto) FPhoto->PhotoDate = FromQDate(d);
  });
  connect(EBoxMemo, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FLoading && FPhoto) FPhoto->Memo = t;
  });
  // An empty photo from the start lets the button handlers use FPhoto without a null test.
  FPhoto = TPhotoFile::New();
}

TCustomerPhotoDlg::~TCustomerPhotoDlg() = default;

bool TCustomerPhotoDlg::ChoosePicture(QString& fileName) {
  return Dialogs().OpenFileDialog(
      QStringLiteral("写真ファイルを開く"),
      QStringLiteral("すべてのファイル (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp|JPEG イメージファイル "
                     "(*.jpg,*.jpeg)|*.jpg;*.jpeg|CompuServe GIF Image (*.gif)|*.gif|ビットマップ (*.bmp)|*.bmp"),
      fileName);
}

// The file is chosen before the dialog appears, so cancelling the file selection ends the run with
// false and nothing shown. After OK the new photo is in FPhoto, as there is no caller's object to
// assign it to.
bool TCustomerPhotoDlg::ExecuteAdd() {
  FAddMode = true;
  LabelDeleteMsg->hide();
  CBoxDefault->show();
  CBoxDefault->setChecked(true);
  FPhoto = TPhotoFile::New();
  QString fileName;
  if (!ChoosePicture(fileName) || fileName.isEmpty()) return false;
  FPhoto->SetFileName(fileName);
  ShowPhoto();
  return ShowModal() == mrOk;
}

bool TCustomerPhotoDlg::ExecuteEdit(TPhotoFile* photo) {
  FAddMode = false;
  LabelDeleteMsg->hide();
  CBoxDefault->hide();
  FPhoto = TPhotoFile::New();
  FPhoto->Assign(photo);
  ShowPhoto();
  if (ShowModal() != mrOk) return false;
  photo->Assign(FPhoto.get());
  return true;
}

// This run only asks for confirmation: true means that the user agreed, and removing the photo is
// left to the caller. Edits made to the date or memo here stay in the copy.
bool TCustomerPhotoDlg::ExecuteDelete(TPhotoFile* photo) {
  FAddMode = false;
  LabelDeleteMsg->show();
  CBoxDefault->hide();
  FPhoto = TPhotoFile::New();
  FPhoto->Assign(photo);
  ShowPhoto();
  return ShowModal() == mrOk;
}

void TCustomerPhotoDlg::ShowPhoto() {
  // Setting the date and memo boxes emits their change signals; with FLoading set, these do not
  // write a value the control has adjusted back into the photo.
  FLoading = true;
  PanelSource->setVisible(FAddMode);
  EBoxSource->setText(FPhoto->FileName());
  LabelFileName->setText(QStringLiteral("ファイル名：") + FPhoto->FileName());
  LabelFileName->setVisible(!FAddMode);
  LBoxPhotoInfo->clear();
  ImagePreview->clear();
  const QFileInfo info(FPhoto->FileName());
  // A missing file leaves the preview and the information list empty. A file that exists but
  // cannot be decoded gets an error row, still followed by its size and type.
  if (!FPhoto->FileName().isEmpty() && info.isFile()) {
    QImageReader reader(info.filePath());
    const QImage image = reader.read();
    if (!image.isNull()) {
      ImagePreview->setPixmap(QPixmap::fromImage(
          image.scaled(ImagePreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      LBoxPhotoInfo->addItem(QStringLiteral("幅：%1[px] 高さ：%2[px]").arg(image.width()).arg(image.height()));
    } else {
      LBoxPhotoInfo->addItem(QStringLiteral("読み込みエラー"));
    }
    // The integer division drops the remainder, so 2,500 bytes are shown as 2KB and a file under
    // 1,024 bytes as 0KB.
    LBoxPhotoInfo->addItem(QStringLiteral("ファイルサイズ：") + FormatFloat(QStringLiteral(",0KB"), double(info.size() / 1024)));
    LBoxPhotoInfo->addItem(QStringLiteral("ファイルタイプ：") + info.suffix().toUpper());
  }
  DBoxDate->setDate(ToQDate(FPhoto->PhotoDate));
  EBoxMemo->setText(FPhoto->Memo);
  // An unconnected hook turns the button off; ButtonEditPhotoClick tests the hook again before
  // calling it.
  ButtonEditPhoto->setEnabled(bool(CustomerEditorHooks().EditPhoto));
  FLoading = false;
}

void TCustomerPhotoDlg::ButtonBrowseClick() {
  // The dialog starts from the current name in a local string, so a cancelled selection leaves the
  // photo as it was.
  QString fileName = FPhoto->FileName();
  if (!ChoosePicture(fileName) || fileName.isEmpty()) return;
  FPhoto->SetFileName(fileName);
  ShowPhoto();
}

void TCustomerPhotoDlg::ButtonEditPhotoClick() {
  const auto& editPhoto = CustomerEditorHooks().EditPhoto;
  if (!editPhoto || FPhoto->FileName().isEmpty()) return;
  QString target = FPhoto->FileName();
  // A new photo is edited as a copy in the temporary folder, so the user's source picture stays
  // untouched. Outside add mode the target is the photo's own file, which the editor changes in
  // place.
  if (FAddMode) {
    QString tempDir = Environment ? Environment->TempDir : QDir::tempPath();
    if (!tempDir.endsWith(u'/')) tempDir += u'/';
    const QString copy = tempDir + GetPhotoTempKey(FPhoto.get());
    const QString source = QFileInfo(FPhoto->FileName()).absoluteFilePath();
    // A photo already naming the edited picture in the temporary folder is copied again,
    // so a new "$$" copy is what the editor changes; the source never is.
    if (QFileInfo(copy).absoluteFilePath() != source) {
      // QFile::copy does not overwrite an existing file, so a copy left by an earlier edit has to
      // be removed first. When the copying fails, the user is told and the photo keeps its name.
      QFile::remove(copy);
      if (!QFile::copy(source, copy)) {
        ShowError(QStringLiteral("写真ファイルを一時フォルダにコピーできませんでした。\n一時フォルダ (%1) の空き容量と書き込みの権限を確認してください。")
                      .arg(QDir::toNativeSeparators(tempDir)));
        return;
      }
    }
    target = copy;
  }
  if (!editPhoto(target)) return;
  const QFileInfo edited(target);
  // The "$$" prefix marks a working copy; after a saved edit the two characters are cut off, so
  // "$$a.jpg" becomes "a.jpg" in the same folder. The photo takes the new name only when the
  // rename succeeds.
  if (edited.fileName().startsWith(QStringLiteral("$$"))) {
    const QString finalName = edited.absolutePath() + u'/' + edited.fileName().mid(2);
    // The newer edit replaces the picture of an earlier edit of the same new photo.
    if (QFileInfo::exists(finalName)) QFile::remove(finalName);
    if (QFile::rename(target, finalName)) {
      // The date is kept across SetFileName, so the shooting date shown or entered before the edit
      // still holds for the edited file.
      const TDateTime date = FPhoto->PhotoDate;
      FPhoto->SetFileName(finalName);
      FPhoto->PhotoDate = date;
    }
  }
  // Drawing again is needed even when the name is unchanged, because an edit in place alters the
  // picture behind the same name.
  ShowPhoto();
}

TCustomerPhotoDlg* CustomerPhotoDlg() {
  static QPointer<TCustomerPhotoDlg> dialog;
  return EditorDlgInstance(dialog);
}

// ---- next-visit memo dialog --------------------------------------------------------------

TCustomerNextMemoDlg::TCustomerNextMemoDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CustomerNextMemoDlg"));
  setWindowTitle(QStringLiteral("次回来店メモ"));
  resize(472, 330);
  EditorDlgLabel(this, QStringLiteral("内容"), 16, 56);
  EBoxCaption = EditorDlgWidget<QLineEdit>(this, "EBoxCaption", 100, 56, 350);
  RadioMethodOnNextTime = EditorDlgWidget<TXvRadioGroup>(this, "RadioMethodOnNextTime", 16, 88, 434, 100);
  RadioMethodOnNextTime->setTitle(QStringLiteral("次回来店時の処理"));
  EditorDlgLabel(this, QStringLiteral("登録日"), 16, 200);
  DBoxRegisterDate = EditorDlgDateBox(this, "DBoxRegisterDate", 100, 200);
  CBoxVisible = EditorDlgWidget<QCheckBox>(this, "CBoxVisible", 16, 232, 120);
  CBoxVisible->setText(QStringLiteral("表示する"));
  ComboImage = EditorDlgWidget<QComboBox>(this, "ComboImage", 160, 232, 120);
  ComboImage->setMaxVisibleItems(8);

  connect(EBoxCaption, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FLoading && FMemo) FMemo->SetCaption(t);
  });
  connect(DBoxRegisterDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (!FLoading && FMemo) FMemo->RegisterDate = FromQDate(d);
  });
  connect(CBoxVisible, &QCheckBox::toggled, this, [this](bool on) {
    if (!FLoading && FMemo) FMemo->Visible = on;
  });
  // Item 0 means no image and is stored as -1, so the item labelled 1 is stored as 0. An index of
  // -1, which the box has while it is empty, is ignored.
  connect(ComboImage, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FLoading && FMemo && index >= 0) FMemo->ImageIndex = index - 1;
  });
  // The radio group reports no change of its own: its buttons do.
  for (QRadioButton* b : RadioMethodOnNextTime->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::toggled, this, [this](bool) {
      if (!FLoading && FMemo && RadioMethodOnNextTime->ItemIndex() >= 0)
        FMemo->MethodOnNextTime = static_cast<uint8_t>(RadioMethodOnNextTime->ItemIndex());
    });
}

TCustomerNextMemoDlg::~TCustomerNextMemoDlg() = default;

bool TCustomerNextMemoDlg::Execute(TCustomerNextMemo* memo) {
  FLoading = true;
  RadioMethodOnNextTime->SetItems({GetNextMemoMethodName(0), GetNextMemoMethodName(1), GetNextMemoMethodName(2)});
  // The buttons are connected after SetItems, once those for the three methods exist. Dropping the
  // old connection first keeps a button that survived from an earlier run from calling the handler
  // twice. ItemIndex is tested because toggled also fires when a button goes off, when none may be
  // chosen yet.
  for (QRadioButton* b : RadioMethodOnNextTime->findChildren<QRadioButton*>()) {
    disconnect(b, &QRadioButton::toggled, this, nullptr);
    connect(b, &QRadioButton::toggled, this, [this](bool) {
      if (!FLoading && FMemo && RadioMethodOnNextTime->ItemIndex() >= 0)
        FMemo->MethodOnNextTime = static_cast<uint8_t>(RadioMethodOnNextTime->ItemIndex());
    });
  }
  ComboImage->clear();
  ComboImage->addItem(QStringLiteral("（なし）"));
  for (int i = 0; i < NextMemoImageCount; ++i) ComboImage->addItem(QStringLiteral("%1").arg(i + 1));
  FMemo = TCustomerNextMemo::New();
  FMemo->Assign(memo);
  EBoxCaption->setText(FMemo->Caption);
  RadioMethodOnNextTime->SetItemIndex(FMemo->MethodOnNextTime);
  DBoxRegisterDate->setDate(ToQDate(FMemo->RegisterDate));
  CBoxVisible->setChecked(FMemo->Visible);
  // The stored -1 selects item 0, and a number beyond the images selects the last item. The
  // clamped choice is not written back while FLoading is set, so the memo keeps its stored number
  // unless the user picks another item.
  ComboImage->setCurrentIndex(std::clamp(FMemo->ImageIndex + 1, 0, ComboImage->count() - 1));
  FLoading = false;
  if (ShowModal() != mrOk) return false;
  memo->Assign(FMemo.get());
  return true;
}

TCustomerNextMemoDlg* CustomerNextMemoDlg() {
  static QPointer<TCustomerNextMemoDlg> dialog;
  return EditorDlgInstance(dialog);
}

// ---- undeliverable-address dialog --------------------------------------------------------

TDeadAddressDlg::TDeadAddressDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("DeadAddressDlg"));
  setWindowTitle(QStringLiteral("削除済みのメールアドレス"));
  SetHeaderText(QStringLiteral("自動的に削除されたメールアドレスの一覧"));
  resize(472, 330);
  ListVAddress = EditorDlgWidget<QTreeWidget>(this, "ListVAddress", 8, 48, 456, 200);
  ListVAddress->setHeaderLabels({QStringLiteral("メールアドレス"), QStringLiteral("項目"), QStringLiteral("削除日")});
  ListVAddress->setRootIsDecorated(false);
  ListVAddress->setColumnWidth(0, 220);
  ListVAddress->setColumnWidth(1, 64);
  ButtonClear = EditorDlgButton(this, "ButtonClear", QStringLiteral("完全に削除"), 8, 256, 100);
  ButtonOK->SetCaption(QStringLiteral("元に戻す"));
  ButtonCancel->SetCaption(QStringLiteral("閉じる"));
  // OK serves as the restore button here; it closes the dialog from its handler, after the user
  // has confirmed.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonClear->OnClick = [this](QObject*) { ButtonClearClick(); };
  connect(ListVAddress, &QTreeWidget::itemSelectionChanged, this, [this] {
    QTreeWidgetItem* item = ListVAddress->currentItem();
    // The grey row shown for an empty list carries no address pointer, so selecting it leaves both
    // buttons off.
    const bool has = item && item->isSelected() && item->data(0, Qt::UserRole).value<void*>();
    ButtonOK->setEnabled(has);
    ButtonClear->setEnabled(has);
  });
}

bool TDeadAddressDlg::Execute(TCustomer* customer) {
  FCustomer = customer;
  // Reset for each run, as the dialog is reused; Execute gives true only when an address was put
  // back during this run.
  FRestored = false;
  FillList();
  return ShowModal() == mrOk && FRestored;
}

void TDeadAddressDlg::FillList() {
  ListVAddress->clear();
  TDeadMailAddressList* list = FCustomer->DeadMailAddresses();
  for (int i = 0; i < list->Count(); ++i) {
    TDeadMailAddress* a = list->GetItem(i);
    auto* item = new QTreeWidgetItem(ListVAddress);
    item->setText(0, a->GetCaption());
    item->setText(1, a->MailNo == 1 ? QStringLiteral("メール 1") : QStringLiteral("メール 2"));
    item->setText(2, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), a->Date));
    // The row holds a plain pointer to the entry in the customer's list, so it is valid only as
    // long as that entry is. Any change of the list has to be followed by a new FillList.
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(a));
  }
  if (list->Count() == 0) {
    auto* item = new QTreeWidgetItem(ListVAddress);
    item->setText(0, QStringLiteral("削除されたアドレスはありませんでした"));
    item->setForeground(0, QBrush(QColor(0x80, 0x80, 0x80)));
  }
  ListVAddress->clearSelection();
  // Set directly, because clearing a selection that is already empty emits no signal and the
  // buttons would keep their earlier state.
  ButtonOK->setEnabled(false);
  ButtonClear->setEnabled(false);
}

void TDeadAddressDlg::ButtonOKClick() {
  QTreeWidgetItem* item = ListVAddress->currentItem();
  auto* a = item ? static_cast<TDeadMailAddress*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
  if (!a) return;
  const QString field = a->MailNo == 1 ? QStringLiteral("メール 1") : QStringLiteral("メール 2");
  if (Dialogs().MessageDlg(a->GetCaption() + QStringLiteral("\nを「") + field + QStringLiteral("」に戻しますか？"),
                           TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // The restored address replaces whatever the field holds; any MailNo other than 1 goes to the
  // second field, matching the text of the question. Only the customer object changes here, and
  // the true result of Execute tells the caller so.
  if (a->MailNo == 1)
    FCustomer->Address()->Email1 = a->GetCaption();
  else
    FCustomer->Address()->Email2 = a->GetCaption();
  FRestored = true;
  SetModalResult(mrOk);
}

void TDeadAddressDlg::ButtonClearClick() {
  QTreeWidgetItem* item = ListVAddress->currentItem();
  auto* a = item ? static_cast<TDeadMailAddress*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
  if (!a) return;
  if (Dialogs().MessageDlg(a->GetCaption() + QStringLiteral("\nを完全に削除しますか？"), TMsgDlgType::mtConfirmation,
                           mbYes | mbNo) != mrYes)
    return;
  // Unlike restoring, this goes to the data module at once and is not undone by closing the
  // dialog. The rows are rebuilt right after it, and the pointer is not used again.
  GetDModuleCustomer()->DeleteDeadAddress(FCustomer, a);
  FillList();
}

TDeadAddressDlg* DeadAddressDlg() {
  static QPointer<TDeadAddressDlg> dialog;
  return EditorDlgInstance(dialog);
}
