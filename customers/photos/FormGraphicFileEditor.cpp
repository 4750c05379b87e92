/*
 * Builds the photo window and runs its commands on one picture held in memory. LoadFile reads a
 * file into FPicture and resets the undo, selection and change flags; RefreshPicture then copies
 * the picture to the label and sizes the panel and window to it. A command calls SaveUndo first,
 * has a function of VesmarGraphicUtils compute the result, and shows it through ReplacePicture or
 * RefreshPicture. FModified makes closing ask about saving through done and FormCloseQuery, and
 * SaveFile sets FSaved, which Execute returns. The window is one shared object used again for the
 * next photo, so state that belongs to a picture has to be reset in LoadFile.
 */
#include "customers/photos/FormGraphicFileEditor.h"

#include "core/settings/VesmarEnvironments.h"
#include "customers/photos/VesmarTrackBox.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WidthMap.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The hourglass while a command runs.
class TGraphicEditorWait {
 public:
  // Qt keeps override cursors on a stack, so the set here needs exactly one restore. Leaving the
  // restore to the destructor covers early returns and exceptions in a command.
  TGraphicEditorWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TGraphicEditorWait() { QApplication::restoreOverrideCursor(); }
  TGraphicEditorWait(const TGraphicEditorWait&) = delete;
  TGraphicEditorWait& operator=(const TGraphicEditorWait&) = delete;
};

// Indexed by FFormat, so the order must match the numbers FormatOfFileName returns.
const char* const GraphicEditorFormatNames[3] = {"BMP", "JPEG", "GIF"};

// The tool bar is the parent of the button and deletes it. The caller connects the click itself.
QToolButton* GraphicEditorButton(QToolBar* bar, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setFixedSize(31, 30);
  bar->addWidget(b);
  return b;
}

}  // namespace

TFormGraphicFileEditor::TFormGraphicFileEditor(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("FormGraphicFileEditor"));
  setWindowTitle(QStringLiteral("画像の編集"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // Without this the layout would hold the window at its own minimum size, and the resize in
  // RefreshPicture could not shrink it to a small picture.
  root->setSizeConstraint(QLayout::SetNoConstraint);

  CoolBarImage = new QWidget(this);
  CoolBarImage->setObjectName(QStringLiteral("CoolBarImage"));
  auto* bars = new QHBoxLayout(CoolBarImage);
  bars->setContentsMargins(0, 0, 0, 0);
  ToolBarFile = new QToolBar(CoolBarImage);
  ToolBarFile->setObjectName(QStringLiteral("ToolBarFile"));
  ToolBarFile->hide();
  ToolBarTransform = new QToolBar(CoolBarImage);
  ToolBarTransform->setObjectName(QStringLiteral("ToolBarTransform"));
  ToolBarEffect = new QToolBar(CoolBarImage);
  ToolBarEffect->setObjectName(QStringLiteral("ToolBarEffect"));
  bars->addWidget(ToolBarTransform);
  bars->addWidget(ToolBarEffect);
  bars->addStretch(1);
  root->addWidget(CoolBarImage);

  ButtonIsSelecting = GraphicEditorButton(ToolBarTransform, "ButtonIsSelecting", QStringLiteral("選択"),
                                          QStringLiteral("範囲選択モードにします"));
  // A click passes the new checked state to SetSelecting, which sets the check mark again.
  // setChecked does not emit clicked, so the two do not call each other in a loop.
  ButtonIsSelecting->setCheckable(true);
  ButtonFitSelected = GraphicEditorButton(ToolBarTransform, "ButtonFitSelected", QStringLiteral("切取"),
                                          QStringLiteral("選択された範囲で切り取ります"));
  ButtonZoom = GraphicEditorButton(ToolBarTransform, "ButtonZoom", QStringLiteral("拡縮"), QStringLiteral("画像を拡大・縮小します"));
  ButtonTurnLeft = GraphicEditorButton(ToolBarTransform, "ButtonTurnLeft", QStringLiteral("左90"),
                                       QStringLiteral("画像を左に90度回転します"));
  ButtonTurnRight = GraphicEditorButton(ToolBarTransform, "ButtonTurnRight", QStringLiteral("右90"),
                                        QStringLiteral("画像を右に90度回転します"));
  ButtonRotate = GraphicEditorButton(ToolBarTransform, "ButtonRotate", QStringLiteral("回転"), QString());
  ButtonMirrorHorz = GraphicEditorButton(ToolBarTransform, "ButtonMirrorHorz", QStringLiteral("左右"),
                                         QStringLiteral("画像を左右に反転します"));
  ButtonMirrorVert = GraphicEditorButton(ToolBarTransform, "ButtonMirrorVert", QStringLiteral("上下"),
                                         QStringLiteral("画像を上下に反転します"));
  ButtonUndo = GraphicEditorButton(ToolBarTransform, "ButtonUndo", QStringLiteral("元へ"),
                                   QStringLiteral("直前の操作を元に戻します"));
  ButtonBrightness = GraphicEditorButton(ToolBarEffect, "ButtonBrightness", QStringLiteral("明"),
                                         QStringLiteral("選択部分を明るくします"));
  ButtonDark = GraphicEditorButton(ToolBarEffect, "ButtonDark", QStringLiteral("暗"), QStringLiteral("選択部分を暗くします"));
  ButtonContrast = GraphicEditorButton(ToolBarEffect, "ButtonContrast", QStringLiteral("強"),
                                       QStringLiteral("選択部分のコントラストを強調します"));
  ButtonNega = GraphicEditorButton(ToolBarEffect, "ButtonNega", QStringLiteral("反"),
                                   QStringLiteral("選択部分をネガポジ反転処理します"));
  ButtonGray = GraphicEditorButton(ToolBarEffect, "ButtonGray", QStringLiteral("灰"),
                                   QStringLiteral("選択部分をグレイスケール化します"));
  ButtonSepia = GraphicEditorButton(ToolBarEffect, "ButtonSepia", QStringLiteral("セ"), QStringLiteral("選択部分をセピア色にします"));
  ButtonSharp = GraphicEditorButton(ToolBarEffect, "ButtonSharp", QStringLiteral("鋭"),
                                    QStringLiteral("画像の輪郭をシャープにします"));
  ButtonSoft = GraphicEditorButton(ToolBarEffect, "ButtonSoft", QStringLiteral("柔"), QStringLiteral("画像の輪郭をぼかします"));
  ButtonEmboss = GraphicEditorButton(ToolBarEffect, "ButtonEmboss", QStringLiteral("浮"),
                                     QStringLiteral("画像をエンボス加工します"));

  PopupMenuZoom = new QMenu(this);
  PopupMenuZoom->setObjectName(QStringLiteral("PopupMenuZoom"));
  for (int percent = 10; percent <= 90; percent += 10)
    PopupMenuZoom->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] { Zoom(percent); });
  PopupMenuZoom->addSeparator();
  for (int percent : {120, 150, 200})
    PopupMenuZoom->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] { Zoom(percent); });
  ButtonZoom->setMenu(PopupMenuZoom);
  ButtonZoom->setPopupMode(QToolButton::InstantPopup);
  PopupMenuRotate = new QMenu(this);
  PopupMenuRotate->setObjectName(QStringLiteral("PopupMenuRotate"));
  // Angles count clockwise. The value is captured by copy, so an action keeps the angle of its own
  // loop pass.
  for (int angle : {15, 30, 45, 60, 75, 90, 120, 150, 180, 210, 240, 270, 300, 330})
    PopupMenuRotate->addAction(QStringLiteral("%1度").arg(angle), this, [this, angle] { Rotate(angle); });
  PopupMenuRotate->addSeparator();
  PopupMenuRotate->addAction(QStringLiteral("角度指定..."), this, [this] { AngleInputClick(); });
  ButtonRotate->setMenu(PopupMenuRotate);
  ButtonRotate->setPopupMode(QToolButton::InstantPopup);

  SCBoxPic = new QScrollArea(this);
  SCBoxPic->setObjectName(QStringLiteral("SCBoxPic"));
  // The panel must keep the size RefreshPicture gives it. A resizable widget would be stretched to
  // the viewport, and the panel would no longer match the picture.
  SCBoxPic->setWidgetResizable(false);
  SCBoxPic->setFrameShape(QFrame::NoFrame);
  SCBoxPic->setBackgroundRole(QPalette::Dark);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  PanelPic = new QWidget;
  PanelPic->setObjectName(QStringLiteral("PanelPic"));
  ImgPic = new QLabel(PanelPic);
  ImgPic->setObjectName(QStringLiteral("ImgPic"));
  // The label sits at the panel's origin, so a point on the panel and the picture pixel under it
  // have the same coordinates. GetEditRect relies on this.
  ImgPic->move(0, 0);
  Selector = new TTrackBox(PanelPic);
  Selector->setObjectName(QStringLiteral("Selector"));
  Selector->SetTrackColor(clNavy);
  Selector->hide();
  // The arguments are ignored: SelectorTrackChange reads the rectangle afresh through GetEditRect.
  Selector->OnTrackChange = [this](TTrackBox*, bool) { SelectorTrackChange(); };
  SCBoxPic->setWidget(PanelPic);
  root->addWidget(SCBoxPic, 1);
  // A right-button press on the picture ends selection mode.
  ImgPic->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ImgPic, &QWidget::customContextMenuRequested, this, [this] { SetSelecting(false); });

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  const int widths[3] = {80, 200, 50};
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(StatusBar1);
    StatusPanels[i]->setMinimumWidth(widths[i]);
    // The third panel takes the remaining width, since the selection text is the longest.
    StatusBar1->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  root->addWidget(StatusBar1);

  connect(ButtonIsSelecting, &QToolButton::clicked, this, [this](bool down) { SetSelecting(down); });
  connect(ButtonFitSelected, &QToolButton::clicked, this, [this] { ButtonFitSelectedClick(); });
  // Turning left by 90 degrees is a clockwise turn by 270.
  connect(ButtonTurnLeft, &QToolButton::clicked, this, [this] { Rotate(270); });
  connect(ButtonTurnRight, &QToolButton::clicked, this, [this] { Rotate(90); });
  connect(ButtonMirrorHorz, &QToolButton::clicked, this, [this] { Mirror(mtHorz); });
  connect(ButtonMirrorVert, &QToolButton::clicked, this, [this] { Mirror(mtVert); });
  connect(ButtonUndo, &QToolButton::clicked, this, [this] { ButtonUndoClick(); });
  const std::pair<QToolButton*, TColorEffect> effects[] = {{ButtonBrightness, ceBrightness}, {ButtonDark, ceDark},
                                                           {ButtonContrast, ceContrast},     {ButtonNega, ceNega},
                                                           {ButtonGray, ceGray},             {ButtonSepia, ceSepia}};
  for (const auto& [button, effect] : effects) {
    // The lambda outlives the loop, so it takes a copy of the effect and not a reference to the
    // loop's entry.
    const TColorEffect e = effect;
    connect(button, &QToolButton::clicked, this, [this, e] { ColorEffect(e); });
  }
  connect(ButtonSharp, &QToolButton::clicked, this, [this] { PictureFilter(pfSharp); });
  connect(ButtonSoft, &QToolButton::clicked, this, [this] { PictureFilter(pfSoft); });
  connect(ButtonEmboss, &QToolButton::clicked, this, [this] { PictureFilter(pfEmboss); });

  ButtonUndo->setEnabled(false);
  ButtonFitSelected->setEnabled(false);
  // Execute shows the bars and ShowPicture hides them again on their calls, so this is just the
  // starting state.
  CoolBarImage->hide();
}

TFormGraphicFileEditor::~TFormGraphicFileEditor() = default;

// The case of the extension does not matter: "a.JPG" gives 1. A name without an extension gives 0.
int TFormGraphicFileEditor::FormatOfFileName(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext == u"jpg" || ext == u"jpeg") return 1;
  if (ext == u"gif") return 2;
  return 0;
}

// The checks that can fail come before the first change to a member, so a false result leaves the
// earlier picture, name and flags together as they were.
bool TFormGraphicFileEditor::LoadFile(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  static const QStringList known = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("gif")};
  // The extension is checked before reading because SaveFile picks the format by it. A readable
  // picture with another extension, such as ".png", would otherwise be written back as BMP data
  // under that name.
  if (!known.contains(ext)) return false;
  QImageReader reader(fileName);
  // An orientation tag in the file is not applied, so the pixels appear as they are stored.
  reader.setAutoTransform(false);
  // One read gives one image, so of an animated GIF just the first frame is loaded, and saving
  // writes that frame alone.
  QImage image = reader.read();
  if (image.isNull()) {
    AddErrorLogLine(QStringLiteral(" [TFormGraphicFileEditor.LoadFile] ") + fileName + QStringLiteral(": ") +
                    reader.errorString());
    return false;
  }
  FPicture = ToPicture24(image);
  // Loading the same file again keeps the name, title and format, which depend on the name alone.
  // The comparison ignores case.
  if (QString::compare(fileName, FFileName, Qt::CaseInsensitive) != 0) {
    FFileName = fileName;
    setWindowTitle(QFileInfo(fileName).fileName());
    FFormat = FormatOfFileName(fileName);
  }
  // The undo picture belongs to the file shown before. If it stayed, undo would put that picture
  // under the new name.
  FUndoPicture = QImage();
  FCanUndo = false;
  ButtonUndo->setEnabled(false);
  FModified = false;
  // Execute returns this flag, so a save from an earlier run must not carry over.
  FSaved = false;
  SetSelecting(false);
  Selector->hide();
  RefreshPicture(true);
  return true;
}

// With resetView the scroll bars go to the start, the window is fitted to the picture and
// selection ends, as needed when the picture or its size changed. Without it the scroll position
// and the selection stay, which suits a change of colours alone.
void TFormGraphicFileEditor::RefreshPicture(bool resetView) {
  if (resetView) {
    SCBoxPic->horizontalScrollBar()->setValue(0);
    SCBoxPic->verticalScrollBar()->setValue(0);
  }
  ImgPic->setPixmap(QPixmap::fromImage(FPicture));
  ImgPic->resize(FPicture.size());
  PanelPic->resize(FPicture.size());
  if (resetView) {
    // isHidden tells whether the bars were hidden on purpose. isVisible would be false here as
    // well while the window itself is not yet shown, and the height of the bars would be missed.
    const int bars = (CoolBarImage->isHidden() ? 0 : CoolBarImage->sizeHint().height()) + StatusBar1->sizeHint().height();
    // The 32 pixels are room around the picture. With 640 × 480 and bars 60 high in all, the
    // window becomes 672 × 572.
    resize(FPicture.width() + 32, FPicture.height() + bars + 32);
    // A rectangle drawn on the old picture may not fit the new size.
    SetSelecting(false);
  }
  StatusPanels[0]->setText(QString::fromLatin1(GraphicEditorFormatNames[std::clamp(FFormat, 0, 2)]));
  StatusPanels[1]->setText(QStringLiteral("%1 × %2").arg(FPicture.width()).arg(FPicture.height()));
}

void TFormGraphicFileEditor::SetSelecting(bool on) {
  // A new rectangle is placed only when selection starts; a call while it is visible keeps the
  // user's own. It takes half the picture but at least 100 pixels a side, cut to the picture, and
  // is centred. For 640 × 480 that is 320 × 240 at (160,120); for 150 × 80 it is 100 × 80 at
  // (25,0).
  if (Selector->isHidden() && on) {
    const int pw = FPicture.width(), ph = FPicture.height();
    const int w = std::min(pw, std::max(pw / 2, 100)), h = std::min(ph, std::max(ph / 2, 100));
    Selector->setGeometry(std::max((pw - w) / 2, 0), std::max((ph - h) / 2, 0), w, h);
  }
  // Set before SelectorTrackChange runs below, since that method decides by this flag what the
  // status bar shows.
  FSelecting = on;
  Selector->setVisible(on);
  if (on) Selector->raise();
  SelectorTrackChange();
  // Brings the button in line when the call came from code, such as RefreshPicture or the right
  // mouse button, and not from the button.
  ButtonIsSelecting->setChecked(on);
  ButtonFitSelected->setEnabled(on);
}

bool TFormGraphicFileEditor::GetEditRect(TPicRect& rect) const {
  // Right and Bottom name the last pixel: a picture 640 wide gives Right 639. A null picture gives
  // -1, and the size test below returns false.
  const TPicRect whole{0, 0, FPicture.width() - 1, FPicture.height() - 1};
  if (!FSelecting) {
    rect = whole;
    return FPicture.width() > 0 && FPicture.height() > 0;
  }
  const QRect t = Selector->GetTrackRect();
  // The right edge is x plus width, one more than QRect::right() would give: x 160 with width 320
  // makes 480. The line that clips to the picture lowers it to the last pixel if it lies beyond.
  const TPicRect sel{t.x(), t.y(), t.x() + t.width(), t.y() + t.height()};
  // Right and bottom count as pixels here: the common part is empty only when the
  // selection lies wholly beside, above or below the picture.
  rect = TPicRect{std::max(sel.Left, whole.Left), std::max(sel.Top, whole.Top), std::min(sel.Right, whole.Right),
                  std::min(sel.Bottom, whole.Bottom)};
  if (rect.Right < rect.Left || rect.Bottom < rect.Top) {
    rect = TPicRect{};
    return false;
  }
  return true;
}

// Runs on a move of the rectangle and from SetSelecting. The panel shows start and size when the
// selection meets the picture, the bare caption when it lies outside, and nothing when selection
// is off.
void TFormGraphicFileEditor::SelectorTrackChange() {
  TPicRect r;
  if (FSelecting && GetEditRect(r))
    StatusPanels[2]->setText(QStringLiteral("選択範囲：") + QStringLiteral("開始(%1,%2) 幅=%3 高さ=%4")
                                                              .arg(r.Left)
                                                              .arg(r.Top)
                                                              .arg(r.Right - r.Left)
                                                              .arg(r.Bottom - r.Top));
  else if (FSelecting)
    StatusPanels[2]->setText(QStringLiteral("選択範囲："));
  else
    StatusPanels[2]->clear();
}

// Must run before a command touches FPicture. The assignment shares the pixels, and Qt copies them
// when FPicture is next written, so the undo picture keeps the old state. There is one undo step:
// a second command overwrites it.
void TFormGraphicFileEditor::SaveUndo() {
  FUndoPicture = FPicture;
  FCanUndo = true;
  ButtonUndo->setEnabled(true);
  FModified = true;
}

// For commands that return a new image. The full refresh ends selection mode and fits the window
// to the new size.
void TFormGraphicFileEditor::ReplacePicture(const QImage& picture) {
  FPicture = ToPicture24(picture);
  RefreshPicture(true);
}

void TFormGraphicFileEditor::ButtonFitSelectedClick() {
  // The button is disabled outside selection mode, but the method is public, so it checks for
  // itself.
  if (!FSelecting) return;
  if (!ConfirmYesCancel(QStringLiteral("選択した範囲だけを残します。\r\nよろしいですか？"))) return;
  const TGraphicEditorWait wait;
  SaveUndo();
  TPicRect edit;
  // A selection wholly beside the picture makes GetEditRect return false. That becomes the empty
  // rectangle, and the crop is refused below.
  const TPicRect r = GetEditRect(edit) ? IntersectPicRect(edit, TPicRect{0, 0, FPicture.width(), FPicture.height()})
                                       : TPicRect{};
  if (r.IsEmpty()) {
    ShowError(QStringLiteral("選択範囲が不正です"));
    return;
  }
  ReplacePicture(CropPicture(FPicture, r));
}

// Works on the current picture and not on the file: 50 and then 200 percent bring back the size of
// an even-sized picture but not its lost detail.
void TFormGraphicFileEditor::Zoom(int percent) {
  const TGraphicEditorWait wait;
  SaveUndo();
  ReplacePicture(ZoomPicture(FPicture, percent / 100.0));
}

// Turns clockwise by whole degrees, and the whole picture whatever is selected. An angle that is
// no multiple of 90 enlarges the picture to hold the slanted corners, so several small turns make
// it grow.
void TFormGraphicFileEditor::Rotate(int angle) {
  const TGraphicEditorWait wait;
  SaveUndo();
  ReplacePicture(RotateBitmap(FPicture, angle));
}

void TFormGraphicFileEditor::Mirror(TMirrorType mirror) {
  const TGraphicEditorWait wait;
  SaveUndo();
  ReplacePicture(FlipBitmap(FPicture, mirror));
}

// Changes the pixels in place, and just those in the selection if there is one. The size stays the
// same, so the refresh keeps the scroll position and the selection, and another effect can follow
// on the same area.
void TFormGraphicFileEditor::ColorEffect(TColorEffect effect) {
  const TGraphicEditorWait wait;
  SaveUndo();
  TPicRect r;
  if (GetEditRect(r)) ApplyColorEffect(FPicture, r, effect);
  RefreshPicture(false);
}

// Filters the whole picture, also in selection mode, and then ends that mode through
// ReplacePicture.
void TFormGraphicFileEditor::PictureFilter(TPictureFilter filter) {
  const TGraphicEditorWait wait;
  SaveUndo();
  ReplacePicture(ApplyPictureFilter(FPicture, filter));
}

// Puts back the picture from before the last command and cannot be repeated. FModified stays set
// because earlier commands may still separate the picture from the file, so closing asks about
// saving.
void TFormGraphicFileEditor::ButtonUndoClick() {
  if (!FCanUndo) return;
  FPicture = FUndoPicture;
  FUndoPicture = QImage();
  FCanUndo = false;
  ButtonUndo->setEnabled(false);
  RefreshPicture(true);
}

void TFormGraphicFileEditor::AngleInputClick() {
  QString value = QStringLiteral("90");
  if (!Dialogs().InputQuery(QStringLiteral("回転角度の指定"), QStringLiteral("回転角度を入力してください（右回転）"), value))
    return;
  // Degree signs typed along with the number are dropped first and full-width digits are converted
  // after that, so "９０度" is read as 90.
  value.remove(QStringLiteral("°")).remove(QStringLiteral("度"));
  bool ok = false;
  const int angle = ToHalfWidth(value).trimmed().toInt(&ok);
  // Empty text and fractions fail in toInt. Zero would turn nothing and is refused too. A negative
  // number passes and turns to the left: -90 has the same effect as 270.
  if (!ok || angle == 0) {
    ShowError(QStringLiteral("入力が不正です。数値だけを入力してください"));
    return;
  }
  Rotate(angle);
}

// Encodes into memory, then writes the bytes in one go. The format follows the name given here and
// not FFormat.
void TFormGraphicFileEditor::SaveFile(const QString& fileName) {
  QByteArray bytes;
  const int format = FormatOfFileName(fileName);
  bool encoded = false;
  if (format == 2) {
    encoded = EncodeGifImage(FPicture, bytes);
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == 1 ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("bmp"));
    // No quality is set, so a JPEG is compressed anew with the writer's default on a save.
    encoded = writer.write(ToPicture24(FPicture));
  }
  QFile file(fileName);
  // Asked before opening, because opening for writing creates the file.
  const bool isNew = !file.exists();
  // When encoding failed, the test stops before open, so the existing file is not truncated.
  const bool opened = encoded && file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // A new photo is the customer's: the photo folder's group, never others.
  if (opened && isNew)
    ApplySharedFileMode(file.handle(), QFileInfo(fileName).absolutePath(), TSharedFileKind::CustomerData);
  // A short write or a failed flush, as on a full disk, counts as failure like a failed open. The
  // exception leaves before the flags below change, so the picture still counts as modified.
  if (!opened || file.write(bytes) != bytes.size() || !file.flush()) {
    AddErrorLogLine(QStringLiteral(" [TFormGraphicFileEditor.SaveFile] ") + fileName + QStringLiteral(": ") +
                    file.errorString());
    throw Exception(QStringLiteral("画像ファイル %1 を保存できませんでした。\n"
                                   "ファイルが読み取り専用になっていないか、保存先の空き容量を確認してください。")
                        .arg(QFileInfo(fileName).fileName()));
  }
  file.close();
  FModified = false;
  FSaved = true;
}

// Yes saves under the name the picture was loaded from, and a failed save keeps the window open so
// the work is not lost. No closes and leaves FModified set; the next LoadFile clears it. Another
// answer keeps the window open.
bool TFormGraphicFileEditor::FormCloseQuery() {
  if (!FModified) return true;
  switch (ConfirmYesNoCancel(QStringLiteral("画像は変更されています。\r\n保存しますか？"))) {
    case mrYes:
      try {
        SaveFile(FFileName);
      } catch (const std::exception& e) {
        ShowError(ExceptionMessage(e));
        return false;
      }
      return true;
    case mrNo:
      return true;
    default:
      return false;
  }
}

void TFormGraphicFileEditor::done(int r) {
  // Returning without the base call leaves the dialog and its modal loop running.
  if (!FormCloseQuery()) return;
  TXvModalForm::done(r);
}

bool TFormGraphicFileEditor::Execute(const QString& fileName) {
  // The bars are shown before loading because RefreshPicture adds their height to the window.
  CoolBarImage->show();
  if (!LoadFile(fileName)) {
    ShowError(QStringLiteral("画像ファイル %1 を読み込めませんでした。\nファイルが壊れていないか、BMP・JPEG・GIF のファイルか確認してください。")
                  .arg(QFileInfo(fileName).fileName()));
    return false;
  }
  ShowModal();
  return FSaved;
}

void TFormGraphicFileEditor::ShowPicture(const QString& fileName) {
  // The bars are hidden before loading so the window is sized without them. With no command at
  // hand FModified stays false, and closing asks nothing.
  CoolBarImage->hide();
  if (!LoadFile(fileName)) {
    ShowError(QStringLiteral("画像ファイル %1 を読み込めませんでした。\nファイルが壊れていないか、BMP・JPEG・GIF のファイルか確認してください。")
                  .arg(QFileInfo(fileName).fileName()));
    return;
  }
  ShowModal();
}

TFormGraphicFileEditor* GetFormGraphicFileEditor() {
  // The QPointer turns null when the window is destroyed, so a later call makes a new one and does
  // not use a dead pointer. The window has no parent; its deletion is tied to aboutToQuit, because
  // a widget must not outlive the application object.
  static QPointer<TFormGraphicFileEditor> editor;
  if (!editor) {
    editor = new TFormGraphicFileEditor();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, editor.data(), &QObject::deleteLater);
  }
  return editor;
}

bool EditPhotoFile(const QString& fileName) { return GetFormGraphicFileEditor()->Execute(fileName); }

void ShowPhotoFile(const QString& fileName) { GetFormGraphicFileEditor()->ShowPicture(fileName); }
