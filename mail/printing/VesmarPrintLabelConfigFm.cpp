/*
 * Runs a modal dialog over a private working layout, FWork, and writes it back when the user
 * confirms. Two tag-to-field tables tie the spin boxes and check boxes to that copy: ShowWork
 * moves the copy into the controls, and StoreControls moves all of them back on each change.
 * FShowing keeps the first direction from setting off the second. Both end in DrawPreview, which
 * reads the copy and not the input controls. Execute fills the layout list, starts a fresh copy,
 * waits for the dialog, then stores; done stands between the OK button and that storing.
 */
#include "mail/printing/VesmarPrintLabelConfigFm.h"

#include "core/settings/PrintLabelEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "mail/printing/LightRepPost.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// A missing Environment counts as not installed; otherwise both the font's name and its
// BarcodeFont value must be set.
bool BarcodeFontInstalled() { return Environment && !Environment->BarcodeFontName.isEmpty() && Environment->BarcodeFont; }

// The lambda runs on the first call and its result is kept in the static, so later calls cost
// nothing and return the same scale.
double LabelPixelsPerMM() {
  // The report's pages are pictures: their logical resolution per millimetre.
  static const double value = [] {
    QPicture picture;
    const int dpi = picture.logicalDpiX();
    // A resolution of zero or less falls back to 96 dots per inch, which gives 96 / 25.4 = about
    // 3.78 pixels per millimetre.
    return (dpi > 0 ? dpi : 96) / 25.4;
  }();
  return value;
}

namespace {
// Entry 0 of ComboEnvs; the named layouts follow it, so a layout's place in PrintLabelEnvs is its
// combo index minus 1.
const QString kDefaultEntry = QStringLiteral("（標準設定）");

// The layout value a control edits, by its tag.
int* SpinField(TPrintLabelEnv& e, int tag) {
  // The tags are those the constructor gives the spin boxes; 9 and 10 are not in use. ShowWork and
  // StoreControls dereference the result without a test, so a new spin box needs its case here
  // before it joins their lists.
  switch (tag) {
    case 1: return &e.MarginLeft_MM;
    case 2: return &e.MarginRight_MM;
    case 3: return &e.MarginTop_MM;
    case 4: return &e.MarginBottom_MM;
    case 5: return &e.ColCount;
    case 6: return &e.RowCount;
    case 7: return &e.LabelMargin_H_MM;
    case 8: return &e.LabelMargin_V_MM;
    case 11: return &e.PostCardTopMargin;
    case 12: return &e.PostCardLeftMargin;
    default: return nullptr;
  }
}
// Check boxes have a numbering of their own: tag 1 here is PrintBarcode, while tag 1 in SpinField
// is the left margin. Returning a pointer lets one table serve both reading and writing, and here
// too the callers expect a non-null result.
bool* CheckField(TPrintLabelEnv& e, int tag) {
  switch (tag) {
    case 1: return &e.PrintBarcode;
    case 2: return &e.PrintRect;
    case 3: return &e.PrintCustomerID;
    case 4: return &e.PrintState;
    case 5: return &e.WrapAtSpace;
    case 6: return &e.UseBarcodeFont;
    default: return nullptr;
  }
}

QFont DefaultLabelFont(int size) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPointSize(size);
  return f;
}
}  // namespace

// Builds the controls first and connects the combo, radio and font buttons last. The spin and
// check boxes are connected as they are made, so no value may be set on them in here: that would
// run StoreControls, which goes through controls that are still null.
TPrintLabelConfigDlg::TPrintLabelConfigDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FWork(std::make_unique<TPrintLabelEnv>()) {
  setObjectName(QStringLiteral("PrintLabelConfigDlg"));
  setWindowTitle(QStringLiteral("ラベル印刷設定"));
  resize(780, 680);
  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(8, 8, 8, 6);

  auto* envRow = new QHBoxLayout;
  envRow->addWidget(new QLabel(QStringLiteral("ラベル設定："), body));
  ComboEnvs = new QComboBox(body);
  ComboEnvs->setObjectName(QStringLiteral("ComboEnvs"));
  ComboEnvs->setMinimumWidth(200);
  envRow->addWidget(ComboEnvs, 1);
  grid->addLayout(envRow, 0, 0, 1, 2);
  MemoSummary = new QPlainTextEdit(body);
  MemoSummary->setObjectName(QStringLiteral("MemoSummary"));
  MemoSummary->setReadOnly(true);
  MemoSummary->setFixedHeight(40);
  grid->addWidget(MemoSummary, 1, 0, 1, 2);

  auto* left = new QVBoxLayout;
  auto* printType = new QGroupBox(QStringLiteral("印刷方法"), body);
  auto* pt = new QHBoxLayout(printType);
  RadioLabel = new QRadioButton(QStringLiteral("ラベル印刷"), printType);
  RadioLabel->setObjectName(QStringLiteral("RadioLabel"));
  RadioPostCard = new QRadioButton(QStringLiteral("ハガキに直接印字"), printType);
  RadioPostCard->setObjectName(QStringLiteral("RadioPostCard"));
  pt->addWidget(RadioLabel);
  pt->addWidget(RadioPostCard);
  left->addWidget(printType);

  // Makes a spin box whose tag names its field in SpinField. The range is set before the signal is
  // connected, and a change of one box makes StoreControls copy them all.
  auto spin = [this](QWidget* parent, const char* name, int tag) {
    auto* s = new TXvSpinEdit(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(-100000, 100000);  // no bounds of their own; counts below 1 are refused on OK
    s->setProperty("tag", tag);
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { StoreControls(); });
    return s;
  };
  // GroupMargin and GroupLabel belong to label printing and GroupPostCard to cards; DrawPreview
  // shows the one set or the other.
  GroupMargin = new QGroupBox(QStringLiteral("紙の余白"), body);
  GroupMargin->setObjectName(QStringLiteral("GroupMargin"));
  auto* gm = new QGridLayout(GroupMargin);
  SBoxMarginLeft = spin(GroupMargin, "SBoxMarginLeft", 1);
  SBoxMarginRight = spin(GroupMargin, "SBoxMarginRight", 2);
  SBoxMarginTop = spin(GroupMargin, "SBoxMarginTop", 3);
  SBoxMarginBottom = spin(GroupMargin, "SBoxMarginBottom", 4);
  gm->addWidget(new QLabel(QStringLiteral("左(mm)："), GroupMargin), 0, 0);
  gm->addWidget(SBoxMarginLeft, 0, 1);
  gm->addWidget(new QLabel(QStringLiteral("右(mm)："), GroupMargin), 0, 2);
  gm->addWidget(SBoxMarginRight, 0, 3);
  gm->addWidget(new QLabel(QStringLiteral("上(mm)："), GroupMargin), 1, 0);
  gm->addWidget(SBoxMarginTop, 1, 1);
  gm->addWidget(new QLabel(QStringLiteral("下(mm)："), GroupMargin), 1, 2);
  gm->addWidget(SBoxMarginBottom, 1, 3);
  left->addWidget(GroupMargin);

  GroupLabel = new QGroupBox(QStringLiteral("ラベル"), body);
  GroupLabel->setObjectName(QStringLiteral("GroupLabel"));
  auto* gl = new QGridLayout(GroupLabel);
  SBoxColCount = spin(GroupLabel, "SBoxColCount", 5);
  SBoxRowCount = spin(GroupLabel, "SBoxRowCount", 6);
  SBoxLabelMargin_H = spin(GroupLabel, "SBoxLabelMargin_H", 7);
  SBoxLabelMargin_V = spin(GroupLabel, "SBoxLabelMargin_V", 8);
  gl->addWidget(new QLabel(QStringLiteral("ラベルの列数："), GroupLabel), 0, 0);
  gl->addWidget(SBoxColCount, 0, 1);
  gl->addWidget(new QLabel(QStringLiteral("ラベルの行数："), GroupLabel), 0, 2);
  gl->addWidget(SBoxRowCount, 0, 3);
  auto* inner = new QGroupBox(QStringLiteral("ラベル内の余白"), GroupLabel);
  auto* gi = new QHBoxLayout(inner);
  gi->addWidget(new QLabel(QStringLiteral("横(mm)"), inner));
  // The box was created as a child of GroupLabel; adding it to this layout moves it under the
  // inner group.
  gi->addWidget(SBoxLabelMargin_H);
  gi->addWidget(new QLabel(QStringLiteral("縦(mm)"), inner));
  gi->addWidget(SBoxLabelMargin_V);
  gl->addWidget(inner, 1, 0, 1, 4);
  left->addWidget(GroupLabel);

  GroupPostCard = new QGroupBox(QStringLiteral("ハガキ"), body);
  GroupPostCard->setObjectName(QStringLiteral("GroupPostCard"));
  auto* gp = new QGridLayout(GroupPostCard);
  SBoxPostCardTopMargin = spin(GroupPostCard, "SBoxPostCardTopMargin", 11);
  SBoxPostCardLeftMargin = spin(GroupPostCard, "SBoxPostCardLeftMargin", 12);
  gp->addWidget(new QLabel(QStringLiteral("印字開始位置（縦）："), GroupPostCard), 0, 0);
  gp->addWidget(SBoxPostCardTopMargin, 0, 1);
  gp->addWidget(new QLabel(QStringLiteral("mm"), GroupPostCard), 0, 2);
  gp->addWidget(new QLabel(QStringLiteral("印字開始位置（横）："), GroupPostCard), 1, 0);
  gp->addWidget(SBoxPostCardLeftMargin, 1, 1);
  gp->addWidget(new QLabel(QStringLiteral("mm"), GroupPostCard), 1, 2);
  left->addWidget(GroupPostCard);

  // Counterpart of spin for the switches, with tags from CheckField. The toggled signal also comes
  // from setChecked in code, which is why ShowWork needs FShowing.
  auto check = [this](QWidget* parent, const char* name, const QString& caption, int tag) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setProperty("tag", tag);
    connect(c, &QCheckBox::toggled, this, [this] { StoreControls(); });
    return c;
  };
  auto* switches = new QGroupBox(QStringLiteral("印刷内容"), body);
  auto* gs = new QGridLayout(switches);
  CBoxPrintBarcode = check(switches, "CBoxPrintBarcode", QStringLiteral("郵便バーコードを印刷する"), 1);
  CBoxUseBarcodeFont = check(switches, "CBoxUseBarcodeFont", QStringLiteral("バーコードフォントを使用"), 6);
  CBoxPrintCustomerID = check(switches, "CBoxPrintCustomerID", QStringLiteral("顧客IDを印刷する"), 3);
  CBoxPrintState = check(switches, "CBoxPrintState", QStringLiteral("都道府県を印刷する"), 4);
  CBoxWrapAtSpace = check(switches, "CBoxWrapAtSpace", QStringLiteral("住所中の空白で改行する"), 5);
  gs->addWidget(CBoxPrintBarcode, 0, 0);
  gs->addWidget(CBoxUseBarcodeFont, 0, 1);
  gs->addWidget(CBoxPrintCustomerID, 1, 0);
  gs->addWidget(CBoxPrintState, 1, 1);
  gs->addWidget(CBoxWrapAtSpace, 2, 0);
  // This switch sits in GroupLabel and not among the others, so it disappears with that group when
  // cards are chosen.
  CBoxPrintRect = check(GroupLabel, "CBoxPrintRect", QStringLiteral("枠線を印刷する"), 2);
  gl->addWidget(CBoxPrintRect, 2, 0, 1, 4);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(switches, 1);

  auto* fonts = new QGroupBox(QStringLiteral("フォント"), body);
  auto* gf = new QGridLayout(fonts);
  auto fontButton = [fonts](const char* name, const QString& caption) {
    auto* b = new TXvButton(fonts);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->SetShowRect(true);
    b->setMinimumSize(80, 22);
    return b;
  };
  ButtonFontPostNo = fontButton("ButtonFontPostNo", QStringLiteral("郵便番号"));
  ButtonFontAddress = fontButton("ButtonFontAddress", QStringLiteral("住所"));
  ButtonFontName = fontButton("ButtonFontName", QStringLiteral("顧客名"));
  ButtonFontDefault = fontButton("ButtonFontDefault", QStringLiteral("標準設定"));
  LabelFontPostNo = new QLabel(fonts);
  LabelFontAddress = new QLabel(fonts);
  LabelFontName = new QLabel(fonts);
  gf->addWidget(ButtonFontPostNo, 0, 0);
  gf->addWidget(LabelFontPostNo, 0, 1);
  gf->addWidget(ButtonFontAddress, 1, 0);
  gf->addWidget(LabelFontAddress, 1, 1);
  gf->addWidget(ButtonFontName, 2, 0);
  gf->addWidget(LabelFontName, 2, 1);
  gf->addWidget(ButtonFontDefault, 3, 0);
  bottom->addWidget(fonts, 1);
  left->addStretch();
  grid->addLayout(left, 2, 0);
  grid->addLayout(bottom, 3, 0, 1, 2);

  auto* right = new QVBoxLayout;
  PanelPreview = new QWidget(body);
  PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
  // The size makes 1.5 pixels per millimetre of card: 150 / 100 across and 222 / 148 down.
  // DrawPreview scales the card's print position by the same 100 and 148.
  PanelPreview->setFixedSize(150, 222);  // the card's 100 x 148 and an A4 sheet alike
  // A child widget does not paint its own background by default; without this the white set in the
  // palette would not show.
  PanelPreview->setAutoFillBackground(true);
  QPalette pal = PanelPreview->palette();
  pal.setColor(QPalette::Window, Qt::white);
  PanelPreview->setPalette(pal);
  GridLabel = new QTableWidget(PanelPreview);
  GridLabel->setObjectName(QStringLiteral("GridLabel"));
  GridLabel->horizontalHeader()->hide();
  GridLabel->verticalHeader()->hide();
  // The table is a picture of the sheet and takes no input.
  GridLabel->setEnabled(false);
  // Without scroll bars the viewport keeps its full size, which DrawPreview divides among the
  // columns and rows.
  GridLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GridLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Leaves 16 pixels free on every side (150 - 16 - 118 and 222 - 16 - 190). The frame is fixed
  // and does not follow the paper margins being edited.
  GridLabel->setGeometry(16, 16, 118, 190);
  ShapePostCard = new QWidget(PanelPreview);
  ShapePostCard->setObjectName(QStringLiteral("ShapePostCard"));
  ShapePostCard->setStyleSheet(QStringLiteral("border: 1px solid black;"));
  LabelPostCardAddress = new QLabel(ShapePostCard);
  LabelPostCardAddress->setObjectName(QStringLiteral("LabelPostCardAddress"));
  right->addWidget(PanelPreview);
  PanelLabel = new QWidget(body);
  PanelLabel->setObjectName(QStringLiteral("PanelLabel"));
  PanelLabel->setFixedSize(200, 110);
  auto* lp = new QVBoxLayout(PanelLabel);
  lp->setContentsMargins(4, 4, 4, 4);
  lp->setSpacing(1);
  lp->addWidget(new QLabel(QStringLiteral("〒○○"), PanelLabel));
  LabelSampleAddress = new QLabel(PanelLabel);
  LabelSampleAddress->setObjectName(QStringLiteral("LabelSampleAddress"));
  lp->addWidget(LabelSampleAddress);
  lp->addWidget(new QLabel(QStringLiteral("○○　○○　様"), PanelLabel));
  LabelCustomerID = new QLabel(QStringLiteral("---顧客ID---"), PanelLabel);
  LabelCustomerID->setObjectName(QStringLiteral("LabelCustomerID"));
  lp->addWidget(LabelCustomerID);
  ImageBarcode = new QLabel(PanelLabel);
  ImageBarcode->setObjectName(QStringLiteral("ImageBarcode"));
  {
    // The sample barcode is drawn once, here; DrawPreview merely shows or hides it.
    TLRCustBarItem sample;
    sample.SetCode(QStringLiteral("1000001"));
    QImage image(sample.Width, sample.Height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the bars are painted.
    image.fill(Qt::white);
    QPainter p(&image);
    sample.Paint(p);
    // Painting has to be finished before the image is read for the pixmap. The scaling to 138 x 6
    // does not keep the proportions.
    p.end();
    ImageBarcode->setPixmap(QPixmap::fromImage(image.scaled(138, 6)));
  }
  lp->addWidget(ImageBarcode);
  LabelBarcodeNote = new QLabel(PanelLabel);
  LabelBarcodeNote->setObjectName(QStringLiteral("LabelBarcodeNote"));
  lp->addWidget(LabelBarcodeNote);
  right->addWidget(PanelLabel);
  Label9 = new QLabel(body);
  Label9->setObjectName(QStringLiteral("Label9"));
  right->addWidget(Label9);
  right->addStretch();
  grid->addLayout(right, 2, 1);
  SetBodyWidget(body);

  // The activated signal comes from a choice by the user and not from setCurrentIndex. It also
  // comes when the same entry is picked again, which loads that layout afresh and drops the edits.
  connect(ComboEnvs, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboEnvsChange(); });
  // One connection is enough: the two buttons share a parent and exclude each other, so choosing
  // either one toggles RadioLabel. RadioPostCard already has its new state by then.
  connect(RadioLabel, &QRadioButton::toggled, this, [this] { StoreControls(); });
  ButtonFontPostNo->OnClick = [this](QObject*) { ChooseFont(FWork->FontPostNo, LabelFontPostNo); };
  ButtonFontAddress->OnClick = [this](QObject*) { ChooseFont(FWork->FontAddress, LabelFontAddress); };
  ButtonFontName->OnClick = [this](QObject*) { ChooseFont(FWork->FontCustomerName, LabelFontName); };
  // Resets the three fonts and their colours in the working copy; the stored layout keeps its
  // fonts until OK.
  ButtonFontDefault->OnClick = [this](QObject*) {
    FWork->FontPostNo.Font = DefaultLabelFont(9);
    FWork->FontAddress.Font = DefaultLabelFont(9);
    FWork->FontCustomerName.Font = DefaultLabelFont(11);
    for (TLabelFont* f : {&FWork->FontPostNo, &FWork->FontAddress, &FWork->FontCustomerName}) f->Color = clWindowText;
    ShowWork();
  };
  // The font passed in is changed only when the user confirms, so a cancel leaves it as it was.
  AskFont = [this](QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this, QStringLiteral("フォントの選択"));
    if (ok) font = chosen;
    return ok;
  };
}

// Defined here, where TPrintLabelEnv is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete FWork.
TPrintLabelConfigDlg::~TPrintLabelConfigDlg() = default;

void TPrintLabelConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("ラベル印刷の設定を行います"));
  // Shows the measured scale with four decimals, for example 3.7795 at 96 dots per inch.
  Label9->setText(QStringLiteral("PixelsPerMM = ") + FormatFloat(QStringLiteral(",0.0000"), LabelPixelsPerMM()));
}

// Entry 0, no selection, or an index past the end of the list gives the Environment's layout.
// Otherwise the index is shifted by one: combo entry 3 is Objects(2). The cast relies on the list
// holding TPrintLabelEnv objects. Execute writes through the returned pointer, so it is the real
// layout and not a copy.
TPrintLabelEnv* TPrintLabelConfigDlg::ChosenLayout() const {
  const int i = ComboEnvs->currentIndex();
  if (i <= 0 || !PrintLabelEnvs || i - 1 >= PrintLabelEnvs->Count()) return Environment->GetPrintLabelEnv();
  return static_cast<TPrintLabelEnv*>(PrintLabelEnvs->Objects(i - 1));
}

bool TPrintLabelConfigDlg::Execute() {
  {
    // Clearing and refilling the combo must not send change signals; the block ends with these
    // braces, before the dialog is shown.
    const QSignalBlocker block(ComboEnvs);
    ComboEnvs->clear();
    ComboEnvs->addItem(kDefaultEntry);
    int selected = 0;
    for (int i = 0; PrintLabelEnvs && i < PrintLabelEnvs->Count(); ++i) {
      ComboEnvs->addItem(PrintLabelEnvs->Strings(i));
      // Names are compared without regard to case, and the loop runs on after a match, so of two
      // equal names the later is selected. With no match the standard entry stays selected.
      if (!Environment->CurrentLabelEnvName.isEmpty() &&
          PrintLabelEnvs->Strings(i).compare(Environment->CurrentLabelEnvName, Qt::CaseInsensitive) == 0)
        selected = i + 1;
    }
    ComboEnvs->setCurrentIndex(selected);
  }
  // The dialog object is reused between calls; this fresh copy drops whatever a cancelled run left
  // in FWork.
  FWork->Assign(Environment->GetPrintLabelEnv());
  ShowWork();
  if (ShowModal() != mrOk) return false;
  // Asked for after the dialog has closed, because the user may have picked another layout in the
  // meantime.
  TPrintLabelEnv* target = ChosenLayout();
  // The target's name and file are kept aside and put back after Assign, so it stays the same
  // layout with the same file whatever Assign copies.
  const QString name = target->Name, fileName = target->FileName;
  target->Assign(FWork.get());
  target->Name = name;
  target->FileName = fileName;
  try {
    // A failure to write is logged and reported, and the steps that switch the layout in use are
    // skipped. The caller gets false both for this and for a cancel.
    target->SaveToFile();
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TPrintLabelConfigDlg.Execute] ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("ラベル印刷の設定を保存できませんでした。\r\n保存先のフォルダに書き込めるか確かめてください。"));
    return false;
  }
  // Reached once the file has been written. The name is set in memory, then written to the
  // settings, and then the layout object itself is put in use.
  if (ComboEnvs->currentIndex() > 0) {
    Environment->CurrentLabelEnvName = ComboEnvs->currentText();
    Environment->WriteString(QStringLiteral("PrintLabel"), QStringLiteral("CurrentLabelEnvName"),
                             Environment->CurrentLabelEnvName);
    Environment->SetCurrentPrintLabelEnv(target);
  }
  return true;
}

// Checks the working copy and not the boxes, since StoreControls keeps the two in step. With both
// counts below 1 the focus goes to the columns. Any other result, a cancel included, passes
// straight to the base class.
void TPrintLabelConfigDlg::done(int result) {
  if (result == mrOk && (FWork->ColCount < 1 || FWork->RowCount < 1)) {
    ShowError(QStringLiteral("ラベルの列数と行数は1以上を入力してください。"));
    (FWork->ColCount < 1 ? SBoxColCount : SBoxRowCount)->setFocus();
    SetModalResult(mrNone);  // the dialog stays open
    return;
  }
  TCustomSmallDlg::done(result);
}

// Replaces the whole working copy, so edits made to the layout shown before are lost unless they
// were confirmed.
void TPrintLabelConfigDlg::ComboEnvsChange() {
  FWork->Assign(ChosenLayout());
  ShowWork();
}

// Each setValue or setChecked that changes a control signals StoreControls. Without FShowing,
// setting the left margin would copy the right margin box's old value over the one in FWork before
// it had been shown.
void TPrintLabelConfigDlg::ShowWork() {
  FShowing = true;
  for (TXvSpinEdit* s : {SBoxMarginLeft, SBoxMarginRight, SBoxMarginTop, SBoxMarginBottom, SBoxColCount,
                         SBoxRowCount, SBoxLabelMargin_H, SBoxLabelMargin_V, SBoxPostCardTopMargin,
                         SBoxPostCardLeftMargin})
    s->setValue(*SpinField(*FWork, s->property("tag").toInt()));
  for (QCheckBox* c : {CBoxPrintBarcode, CBoxPrintRect, CBoxPrintCustomerID, CBoxPrintState, CBoxWrapAtSpace,
                       CBoxUseBarcodeFont})
    c->setChecked(*CheckField(*FWork, c->property("tag").toInt()));
  (FWork->DirectToPostCard ? RadioPostCard : RadioLabel)->setChecked(true);
  // Shown for reading only; StoreControls does not copy the text back.
  MemoSummary->setPlainText(FWork->Summary);
  ShowFontLabel(FWork->FontPostNo, LabelFontPostNo);
  ShowFontLabel(FWork->FontAddress, LabelFontAddress);
  ShowFontLabel(FWork->FontCustomerName, LabelFontName);
  FShowing = false;
  // One drawing at the end replaces the one each changed control would have caused.
  DrawPreview();
}

// Copies every spin box, check box and the radio choice, not just the one that changed. Fonts are
// not among them: ChooseFont and the default button write those to FWork directly.
void TPrintLabelConfigDlg::StoreControls() {
  if (FShowing) return;
  for (TXvSpinEdit* s : {SBoxMarginLeft, SBoxMarginRight, SBoxMarginTop, SBoxMarginBottom, SBoxColCount,
                         SBoxRowCount, SBoxLabelMargin_H, SBoxLabelMargin_V, SBoxPostCardTopMargin,
                         SBoxPostCardLeftMargin})
    *SpinField(*FWork, s->property("tag").toInt()) = s->value();
  for (QCheckBox* c : {CBoxPrintBarcode, CBoxPrintRect, CBoxPrintCustomerID, CBoxPrintState, CBoxWrapAtSpace,
                       CBoxUseBarcodeFont})
    *CheckField(*FWork, c->property("tag").toInt()) = c->isChecked();
  FWork->DirectToPostCard = RadioPostCard->isChecked();
  DrawPreview();
}

// The sample text uses the chosen typeface at a fixed 9 points, so a large font does not stretch
// the dialog; the real size is given in the text.
void TPrintLabelConfigDlg::ShowFontLabel(const TLabelFont& font, QLabel* label) {
  QFont shown = font.Font;
  shown.setPointSize(9);
  label->setFont(shown);
  label->setText(font.Font.family() + QStringLiteral(" サイズ:") + QString::number(font.Font.pointSize()));
}

// The question works on a local copy, so a cancel, or an AskFont that is not set, changes nothing.
// The layout's font colour is left alone.
void TPrintLabelConfigDlg::ChooseFont(TLabelFont& font, QLabel* label) {
  QFont chosen = font.Font;
  if (!AskFont || !AskFont(chosen)) return;
  font.Font = chosen;
  ShowFontLabel(font, label);
  DrawPreview();
}

// Sets no value in any input control, so it cannot start StoreControls again and may be called
// from it.
void TPrintLabelConfigDlg::DrawPreview() {
  const TPrintLabelEnv& e = *FWork;
  const bool card = e.DirectToPostCard;
  GroupLabel->setVisible(!card);
  GroupMargin->setVisible(!card);
  GroupPostCard->setVisible(card);
  GridLabel->setVisible(!card);
  ShapePostCard->setVisible(card);
  // Counts below 1 show one column or row (they are refused on OK).
  const int cols = std::max(1, e.ColCount), rows = std::max(1, e.RowCount);
  GridLabel->setColumnCount(cols);
  GridLabel->setRowCount(rows);
  const QRect client = GridLabel->viewport()->rect();
  // One pixel per column is held back for the grid lines: 116 pixels and 3 columns give (116 - 3)
  // / 3 = 37 each, 114 with the lines. With more columns than pixels the integer division gives 0.
  for (int c = 0; c < cols; ++c) GridLabel->setColumnWidth(c, (client.width() - cols) / cols);
  for (int r = 0; r < rows; ++r) GridLabel->setRowHeight(r, (client.height() - rows) / rows);
  const int w = PanelPreview->width(), h = PanelPreview->height();
  // Millimetres on the card become preview pixels: a top margin of 10 gives 222 x 10 / 148 = 15,
  // and a left margin of 10 gives 150 x 10 / 100 = 15.
  const int top = static_cast<int>(std::lround(h * e.PostCardTopMargin / 148.0));
  const int leftPos = static_cast<int>(std::lround(w * e.PostCardLeftMargin / 100.0));
  // The frame runs from the print position to 8 pixels before the right and bottom edges: with 15
  // and 15 it measures 127 x 199. A position near or beyond the card's edge would make the size
  // zero or negative, so it is held at 1.
  ShapePostCard->setGeometry(leftPos, top, std::max(1, w - leftPos - 8), std::max(1, h - top - 8));
  const QString sample = e.PrintState ? QStringLiteral("○○県△△市××区") : QStringLiteral("△△市××区");
  LabelPostCardAddress->setText(sample);
  LabelPostCardAddress->move(2, 2);
  LabelPostCardAddress->setFont(e.FontAddress.Font);
  // No layout manages this label, so it has to be resized by hand when its text or font changes.
  LabelPostCardAddress->adjustSize();
  LabelSampleAddress->setText(sample);
  LabelSampleAddress->setFont(e.FontAddress.Font);
  ImageBarcode->setVisible(e.PrintBarcode);
  LabelBarcodeNote->setVisible(e.PrintBarcode);
  // The selector limits the frame to the panel itself; without it the labels inside would inherit
  // the border. It depends on the object name set in the constructor.
  PanelLabel->setStyleSheet(e.PrintRect ? QStringLiteral("#PanelLabel { border: 1px solid black; }") : QString());
  LabelCustomerID->setVisible(e.PrintCustomerID);
  // A disabled box keeps its check mark, so turning the barcode off and on again does not lose the
  // font choice.
  CBoxUseBarcodeFont->setEnabled(e.PrintBarcode);
  // The font is named only when it is both installed and asked for. The sample picture above stays
  // the drawn one in either case.
  LabelBarcodeNote->setText(BarcodeFontInstalled() && e.UseBarcodeFont ? QStringLiteral("※バーコードフォントを使用")
                                                                         : QStringLiteral("※コントロールを使用"));
}

// Creates the dialog on first use and shares it afterwards. The QPointer turns null when the
// dialog is deleted, so a later call makes a new one instead of returning a dangling pointer.
// Deletion is requested when the application is about to quit.
TPrintLabelConfigDlg* GetPrintLabelConfigDlg() {
  static QPointer<TPrintLabelConfigDlg> dlg;
  if (!dlg) {
    dlg = TCustomSmallDlg::Create<TPrintLabelConfigDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dlg.data(), &QObject::deleteLater);
  }
  return dlg;
}
