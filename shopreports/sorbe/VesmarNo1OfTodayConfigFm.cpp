/*
 * Lets the user edit the settings for the "本日のNO.1" print: three technique categories, three text
 * colours and a picture. Execute copies the settings from Environment into FEnv, and the handlers
 * change that copy alone, so a cancelled dialog leaves the real settings as they were.
 * ShowSettings goes the other way and writes FEnv into the controls, both at the start and after a
 * new file or colour. Only OK copies FEnv back and saves it.
 */
#include "shopreports/sorbe/VesmarNo1OfTodayConfigFm.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Changes the text colour on a copy of the label's own palette, so its other colours stay as they
// were.
void SetSampleColor(QLabel* label, TColor color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(color));
  label->setPalette(palette);
}

}  // namespace

TNo1OfTodayConfigDlg::TNo1OfTodayConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("No1OfTodayConfigDlg"));
  setWindowTitle(QStringLiteral("本日のNO1環境設定"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);

  auto* categories = new QGroupBox(QStringLiteral("技術カテゴリ"), body);
  auto* cg = new QGridLayout(categories);
  // Builds one caption and combo row. The tag is captured by value because the connection outlives
  // this call, and it tells the shared handler which category ID to write: 1 cut, 2 colour, 3
  // perm.
  const auto combo = [&](int row, const QString& caption, const char* name, int tag) {
    cg->addWidget(new QLabel(caption, categories), row, 0);
    auto* box = new QComboBox(categories);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(180);
    cg->addWidget(box, row, 1);
    // The activated signal comes only from a choice by the user, not from a selection made in
    // code.
    QObject::connect(box, &QComboBox::activated, this, [this, box, tag](int) { ComboCutLargeCategoryChange(box, tag); });
    return box;
  };
  ComboCutLargeCategory = combo(0, QStringLiteral("カット："), "ComboCutLargeCategory", 1);
  ComboColorLargeCategory = combo(1, QStringLiteral("カラー："), "ComboColorLargeCategory", 2);
  ComboPermLargeCategory = combo(2, QStringLiteral("パーマ："), "ComboPermLargeCategory", 3);
  layout->addWidget(categories);

  auto* colors = new QGroupBox(QStringLiteral("文字の色"), body);
  auto* kg = new QGridLayout(colors);
  // Takes the label and button members by reference and fills them in, so one helper can make all
  // three rows. The tag (1 title, 2 shop, 3 date) has to match the choice made in
  // ButtonBrowseTitleColorClick.
  const auto colorRow = [&](int row, QLabel*& sample, const QString& text, const char* labelName, TXvButton*& button,
                            const char* buttonName, int tag) {
    sample = new QLabel(text, colors);
    sample->setObjectName(QString::fromLatin1(labelName));
    kg->addWidget(sample, row, 0);
    button = new TXvButton(colors);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->SetCaption(QStringLiteral("変更..."));
    button->setToolTip(QStringLiteral("色を指定します"));
    button->OnClick = [this, tag](QObject*) { ButtonBrowseTitleColorClick(tag); };
    kg->addWidget(button, row, 1);
  };
  colorRow(0, LabelNo1Title, QStringLiteral("本日のNO.1!"), "LabelNo1Title", ButtonBrowseTitleColor,
           "ButtonBrowseTitleColor", 1);
  colorRow(1, LabelShop, QStringLiteral("店舗名"), "LabelShop", ButtonBrowseShopColor, "ButtonBrowseShopColor", 2);
  colorRow(2, LabelDate, QStringLiteral("日付"), "LabelDate", ButtonBrowseDateColor, "ButtonBrowseDateColor", 3);
  layout->addWidget(colors);

  auto* picture = new QGroupBox(QStringLiteral("画像"), body);
  auto* pg = new QVBoxLayout(picture);
  pg->addWidget(new QLabel(QStringLiteral("印刷時に中央に表示する画像を指定します"), picture));
  LabelGraphicFile = new QLabel(picture);
  LabelGraphicFile->setObjectName(QStringLiteral("LabelGraphicFile"));
  LabelGraphicFile->setWordWrap(true);
  LabelGraphicFile->setAutoFillBackground(true);
  LabelGraphicFile->setStyleSheet(QStringLiteral("background: white;"));
  pg->addWidget(LabelGraphicFile);
  auto* row = new QHBoxLayout;
  ImagePreview = new QLabel(picture);
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  // ShowSettings scales the picture to this size, so a change here changes the preview with it.
  ImagePreview->setFixedSize(120, 90);
  ImagePreview->setAlignment(Qt::AlignCenter);
  row->addWidget(ImagePreview);
  auto* buttons = new QVBoxLayout;
  ButtonBrowseFile = new TXvButton(picture);
  ButtonBrowseFile->setObjectName(QStringLiteral("ButtonBrowseFile"));
  ButtonBrowseFile->SetCaption(QStringLiteral("参照..."));
  ButtonBrowseFile->setToolTip(QStringLiteral("ファイルを指定します"));
  ButtonBrowseFile->OnClick = [this](QObject*) { ButtonBrowseFileClick(); };
  buttons->addWidget(ButtonBrowseFile);
  CBoxStretch = new QCheckBox(QStringLiteral("サイズを自動で調整する"), picture);
  CBoxStretch->setObjectName(QStringLiteral("CBoxStretch"));
  // Connected to clicked and not to toggled, because setChecked in ShowSettings would emit toggled
  // and call the handler without a user action.
  QObject::connect(CBoxStretch, &QCheckBox::clicked, this, [this](bool) { CBoxStretchClick(); });
  buttons->addWidget(CBoxStretch);
  buttons->addStretch(1);
  row->addLayout(buttons);
  pg->addLayout(row);
  layout->addWidget(picture);
  SetBodyWidget(body);
  resize(380, 560);
}

void TNo1OfTodayConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("本日のNO.1の環境を設定します"));
}

// The dialog is kept and reused between calls; the pointer turns null if it is destroyed, and a
// new one is then made.
TNo1OfTodayConfigDlg* GetNo1OfTodayConfigDlg() {
  static QPointer<TNo1OfTodayConfigDlg> dialog;
  if (!dialog) dialog = TCustomSmallDlg::Create<TNo1OfTodayConfigDlg>();
  return dialog;
}

// Runs at each Execute, so changes to the category list since the last opening appear. The entries
// hold pointers to the list's own objects, not copies, so those objects have to live as long as
// the dialog is in use.
void TNo1OfTodayConfigDlg::FillCategoryCombos() {
  for (QComboBox* box : {ComboCutLargeCategory, ComboColorLargeCategory, ComboPermLargeCategory}) {
    box->clear();
    // Without a category list the combos stay empty, and the stored IDs pass through the dialog
    // unchanged.
    if (!TechLargeCategoryList) continue;
    for (int i = 0; i < TechLargeCategoryList->Count(); ++i) {
      TNumberedObject* category = TechLargeCategoryList->GetItem(i);
      AddItemObject(box, category->GetCaption(), category);
    }
  }
}

// Brings all controls in line with FEnv and may be called as often as needed, since it changes
// nothing in FEnv itself.
void TNo1OfTodayConfigDlg::ShowSettings() {
  // Keeps ComboCutLargeCategoryChange from taking the selections made here for a user's choice.
  // The old value comes back on every way out of the method.
  const QScopedValueRollback<bool> showing(FShowing, true);
  const std::pair<QComboBox*, int> combos[] = {{ComboCutLargeCategory, FEnv.Cut_LargeCategoryID},
                                               {ComboColorLargeCategory, FEnv.Color_LargeCategoryID},
                                               {ComboPermLargeCategory, FEnv.Perm_LargeCategoryID}};
  // A stored ID that is no longer in the list finds no object. The ID in FEnv stays even so, until
  // the user picks another category.
  for (const auto& [box, id] : combos)
    SelectItemObject(box, TechLargeCategoryList ? TechLargeCategoryList->FindByID(id) : nullptr, false);
  LabelGraphicFile->setText(FEnv.GraphicFileName);
  QPixmap preview;
  // A missing or unreadable file leaves the pixmap null, which empties the preview; the path above
  // is still shown. An 800 × 400 picture is scaled by 0.15 to 120 × 60, as the width is the
  // tighter limit of the 120 × 90 box.
  if (!FEnv.GraphicFileName.isEmpty() && QFileInfo::exists(FEnv.GraphicFileName)) preview.load(FEnv.GraphicFileName);
  if (preview.isNull())
    ImagePreview->clear();
  else
    ImagePreview->setPixmap(preview.scaled(ImagePreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  CBoxStretch->setChecked(FEnv.StretchGraphic);
  SetSampleColor(LabelNo1Title, FEnv.TitleColor);
  SetSampleColor(LabelShop, FEnv.ShopColor);
  SetSampleColor(LabelDate, FEnv.DateColor);
}

bool TNo1OfTodayConfigDlg::Execute() {
  // The combos have to be filled before ShowSettings, which can only select entries that exist.
  FillCategoryCombos();
  // Taken afresh each time, because the reused dialog may still hold the edits of a cancelled run.
  FEnv = Environment->No1OfToday;
  ShowSettings();
  if (ShowModal() != mrOk) return false;
  Environment->No1OfToday = FEnv;
  SaveNo1OfTodayEnv(FEnv);
  // True tells the caller that the dialog was confirmed, even if no setting was changed.
  return true;
}

// Serves all three combos despite its name; the tag selects the ID to set. With no object behind
// the current entry the earlier ID is kept.
void TNo1OfTodayConfigDlg::ComboCutLargeCategoryChange(QComboBox* Sender, int tag) {
  if (FShowing) return;
  // The cast relies on FillCategoryCombos storing TNumberedObject pointers and nothing else in
  // these combos.
  auto* category = static_cast<TNumberedObject*>(ItemObject(Sender, Sender->currentIndex()));
  if (!category) return;
  if (tag == 1) FEnv.Cut_LargeCategoryID = category->ID();
  if (tag == 2) FEnv.Color_LargeCategoryID = category->ID();
  if (tag == 3) FEnv.Perm_LargeCategoryID = category->ID();
}

void TNo1OfTodayConfigDlg::ButtonBrowseFileClick() {
  // A local copy starts the file dialog at the current picture. Cancelling returns before FEnv is
  // touched.
  QString fileName = FEnv.GraphicFileName;
  if (!Dialogs().OpenFileDialog(QStringLiteral("画像ファイルを開く"),
                                QStringLiteral("画像ファイル|*.bmp;*.png;*.jpg;*.jpeg;*.gif|全てのファイル|*.*"), fileName))
    return;
  FEnv.GraphicFileName = fileName;
  // Loads the new picture into the preview and shows its path.
  ShowSettings();
}

void TNo1OfTodayConfigDlg::CBoxStretchClick() { FEnv.StretchGraphic = CBoxStretch->isChecked(); }

void TNo1OfTodayConfigDlg::ButtonBrowseTitleColorClick(int tag) {
  // Points at the colour inside FEnv that belongs to the button; any tag other than 1 or 2 means
  // the date colour.
  TColor* color = tag == 1 ? &FEnv.TitleColor : tag == 2 ? &FEnv.ShopColor : &FEnv.DateColor;
  // The colour dialog works on this copy, so only a confirmed choice reaches FEnv.
  TColor chosen = *color;
  if (!Dialogs().SelectColor(QStringLiteral("色の設定"), chosen)) return;
  *color = chosen;
  ShowSettings();
}
