/*
 * Runs the cash register page, with one open sale held in FSlip. A scan arrives in
 * EBoxBarcodeEnter, which refuses it with a status text or passes it to ProcessBarcode to add a
 * line or set a buyer attribute. Handlers change the slip first and then redraw from it: FillGrid
 * and ShowTotals for the lines, ShowSlip for the whole page. Commands hand the focus back to the
 * barcode box, so that the next scan lands there. Enter on the empty box, or 清算, starts
 * ButtonDoneClick; the payment dialog calls SlipPaid, which saves before it prints.
 */
#include "goods/register/FormPosReg.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "goods/VesmarGoodsSlip.h"
#include "goods/items/VesmarItemAdminFm.h"
#include "goods/items/VesmarItemCountEditor.h"
#include "goods/register/FormSlipListForPosReg.h"
#include "goods/register/PosRegReceipt.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "slips/editor/SlipDialogsEntry.h"
#include "slips/settle/PaymentEntry.h"
#include "slips/settle/ReceiptTextChannel.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/barcode/StoreBarcode.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/PageToolButton.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The line grid: editing only in 価格, 個数 and 値引き of a row that holds a line; Enter walks
// to the next editable column and from the last one back to the barcode box.
class TPosRegGrid : public TStringGrid {
 public:
  TPosRegGrid(TFormPosReg* page, QWidget* parent) : TStringGrid(parent), FPage(page) {}
  static bool Editable(int col) {
    return col == TFormPosReg::ColPrice || col == TFormPosReg::ColCount || col == TFormPosReg::ColOff;
  }
  // A blank row, such as the one an empty slip shows, has no line behind it and must not open an
  // editor.
  bool CanEditShow() override {
    return Editable(Col()) && FPage->RowLine(Row()) && TStringGrid::CanEditShow();
  }
  // The cells show thousands separators; the editor gets the bare digits, so 1,200 is edited as
  // 1200.
  QString GetEditText(int col, int row) override { return TStringGrid::GetEditText(col, row).remove(u','); }
  // Each text the grid accepts goes on to the slip line at once, so amounts and totals follow
  // without a separate commit step.
  void SetEditText(int col, int row, const QString& value) override {
    TStringGrid::SetEditText(col, row, value);
    FPage->SetLineCell(col, row, value);
  }
  // Searches to the right of the current column. From 個数 it skips 小計 and stops at 値引き; from 値引き it
  // finds no editable column, so col reaches ColCount and the walk ends with the editor closed.
  void NextColumn() {
    int col = Col() + 1;
    while (col < ColCount() && !Editable(col)) ++col;
    if (col >= ColCount()) {
      HideEditor();
      FPage->FocusBarcode();
      return;
    }
    SetCol(col);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      NextColumn();
      return;
    }
    TStringGrid::keyPressEvent(e);
  }
  bool SelectCell(int col, int row) override {
    // A column without editing passes the selection on to the right; 売上 ends the editing.
    if (col == TFormPosReg::ColNet) {
      // Queued, not called directly, so the grid finishes its own selection before the focus
      // moves. With the page as context object the call is dropped if the page is gone by then.
      QTimer::singleShot(0, FPage, [page = FPage] { page->FocusBarcode(); });
      return TStringGrid::SelectCell(col, row);
    }
    return TStringGrid::SelectCell(col, row);
  }

 private:
  TFormPosReg* FPage;
};

QString PosRegYen(Currency amount) { return FormatFloat(QStringLiteral(",0"), amount.ToDouble()); }

QLineEdit* AmountBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight);
  e->setMinimumWidth(110);
  return e;
}

// A whole number of a typed cell; false when the text is none.
bool WholeNumber(const QString& text, long long& value) {
  // Separators and outer blanks are dropped, so 1,200 gives 1200. An empty text, 12.5 or a number
  // too large for long long leaves ok false, and then value is 0.
  bool ok = false;
  value = QString(text).remove(u',').trimmed().toLongLong(&ok);
  return ok;
}

}  // namespace

TFormPosReg::TFormPosReg(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormPosReg"));
  SetCaption(QStringLiteral("レジ"));

  ButtonAddSlip = MakePageToolButton(ToolBar, "ButtonAddSlip", QStringLiteral("新しい伝票"), 1);
  ButtonEditSlip = MakePageToolButton(ToolBar, "ButtonEditSlip", QStringLiteral("バーコード"), 2);
  ButtonOpenSlip = MakePageToolButton(ToolBar, "ButtonOpenSlip", QStringLiteral("伝票を開く"), 3);
  ButtonSlipList = MakePageToolButton(ToolBar, "ButtonSlipList", QStringLiteral("伝票一覧"), 4);
  ButtonItemStock = MakePageToolButton(ToolBar, "ButtonItemStock", QStringLiteral("商品管理"), 5);
  ButtonBarcodePrint = MakePageToolButton(ToolBar, "ButtonBarcodePrint", QStringLiteral("ラベル印刷"), 6);
  ButtonMasterPrint = MakePageToolButton(ToolBar, "ButtonMasterPrint", QStringLiteral("マスター印刷"), 7, 90);
  SetControlHint(ButtonAddSlip, QStringLiteral("新しい伝票を作成します"));
  SetControlHint(ButtonEditSlip, QStringLiteral("バーコードの入力欄に移動します"));
  SetControlHint(ButtonOpenSlip, QStringLiteral("伝票番号を指定して伝票を開きます"));
  SetControlHint(ButtonSlipList, QStringLiteral("伝票の一覧を表示します"));
  SetControlHint(ButtonMasterPrint, QStringLiteral("性別・年代・職業・動機のバーコードを印刷します"));
  ButtonAddSlip->OnClick = [this](QObject*) {
    NewSlip();
    FocusBarcode();
  };
  ButtonEditSlip->OnClick = [this](QObject*) { FocusBarcode(); };
  ButtonOpenSlip->OnClick = [this](QObject*) { ButtonOpenSlipClick(); };
  ButtonSlipList->OnClick = [this](QObject*) { ButtonSlipListClick(); };
  ButtonItemStock->OnClick = [this](QObject*) {
    if (OnShowItemAdmin) OnShowItemAdmin(this);
  };
  // The item pages of this library: the item administration and the label counts.
  OnShowItemAdmin = [](QWidget* backPage) { ShowPage(GetFormItemAdmin(), backPage); };
  OnRunItemCountEditor = [] { return GetItemCountEditor()->Execute(); };
  ButtonBarcodePrint->OnClick = [this](QObject*) { ButtonBarcodePrintClick(); };
  PopupMaster = new QMenu(this);
  PopupMaster->setObjectName(QStringLiteral("PopupMaster"));
  const char* masters[] = {"性別", "年代", "職業", "動機"};
  // The tag is the number ProcessBarcode knows as category: 1 sex, 2 age band, 3 job, 4 reason.
  // PrintMasterSheet takes the same numbers, so the three places must stay in step.
  for (int tag = 1; tag <= 4; ++tag) {
    QAction* a = PopupMaster->addAction(QString::fromUtf8(masters[tag - 1]));
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] { PrintMasterSheet(tag); });
  }
  ButtonMasterPrint->OnClick = [this](QObject*) {
    PopupMaster->popup(ButtonMasterPrint->mapToGlobal(QPoint(0, ButtonMasterPrint->height())));
  };

  // Left: the barcode box, the lines and their buttons.
  auto* left = new QWidget(ClientArea);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(6, 6, 6, 6);
  auto* barcodeRow = new QHBoxLayout;
  auto* barcodeLabel = new QLabel(QStringLiteral("バーコード"), left);
  EBoxBarcode = new QLineEdit(left);
  EBoxBarcode->setObjectName(QStringLiteral("EBoxBarcode"));
  // Longer than the 13 digits of a valid code, so an over-long scan is not cut down to a code that
  // might pass; RefusedBarcodeText refuses it.
  EBoxBarcode->setMaxLength(20);
  barcodeLabel->setBuddy(EBoxBarcode);
  barcodeRow->addWidget(barcodeLabel);
  barcodeRow->addWidget(EBoxBarcode, 1);
  connect(EBoxBarcode, &QLineEdit::returnPressed, this, [this] { EBoxBarcodeEnter(); });
  leftLayout->addLayout(barcodeRow);
  // The status line under the box: what the last scan could not do (no modal box, so the
  // scanner input goes on).
  LabelStatus = new QLabel(left);
  LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
  LabelStatus->setWordWrap(true);  // a message with what to do takes two lines
  LabelStatus->setMinimumHeight(2 * LabelStatus->fontMetrics().height());
  LabelStatus->setStyleSheet(QStringLiteral("color: #C00000;"));
  leftLayout->addWidget(LabelStatus);

  auto* grid = new TPosRegGrid(this, left);
  GridItem = grid;
  GridItem->setObjectName(QStringLiteral("GridItem"));
  GridItem->SetColCount(7);
  GridItem->SetRowCount(2);
  GridItem->SetFixedCols(1);
  GridItem->SetFixedRows(1);
  GridItem->SetDefaultRowHeight(20);
  const int widths[7] = {28, 200, 64, 48, 64, 64, 64};
  // The width adds up to 32 + 532 for the seven columns plus one grid line each, so the minimum
  // keeps all of them in view.
  int gridWidth = 32;
  for (int c = 0; c < 7; ++c) {
    GridItem->SetColWidths(c, widths[c]);
    gridWidth += widths[c] + GridItem->GridLineWidth();
  }
  GridItem->setMinimumWidth(gridWidth);
  GridItem->SetOptions(GridItem->Options() | goEditing);
  const char* heads[7] = {"", "商品名称", "価格", "個数", "小計", "値引き", "売上"};
  for (int c = 0; c < 7; ++c) GridItem->SetCells(c, 0, QString::fromUtf8(heads[c]));
  GridItem->SetDefaultDrawing(false);
  GridItem->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                TGridDrawState) {
    const bool header = row == 0;
    QColor back = header ? ToQColor(clGridHeader) : (col == 0 ? ToQColor(clGridFixed) : QColor(Qt::white));
    if (!header && col > 0 && row == GridItem->Row()) back = ToQColor(clGridCurrentRow);
    canvas.fillRect(rect, back);
    QFont f = GridItem->font();
    f.setBold(header || col == 0);
    canvas.setFont(f);
    canvas.setPen(Qt::black);
    const QString text = GridItem->Cells(col, row);
    if (header)
      canvas.drawText(rect, Qt::AlignCenter, text);
    else if (col == ColName)
      canvas.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    else
      canvas.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      text);
  };
  // Without tracking, move events come only while a button is held, and eventFilter could not
  // change the cursor on hovering.
  GridItem->viewport()->setMouseTracking(true);
  GridItem->viewport()->installEventFilter(this);
  leftLayout->addWidget(GridItem, 1);

  auto* lineButtons = new QHBoxLayout;
  ButtonAddItem = MakePageToolButton(left, "ButtonAddItem", QStringLiteral("追加"));
  ButtonDelItem = MakePageToolButton(left, "ButtonDelItem", QStringLiteral("削除"));
  ButtonOff = MakePageToolButton(left, "ButtonOff", QStringLiteral("値引き"));
  ButtonAllOff = MakePageToolButton(left, "ButtonAllOff", QStringLiteral("全値引"));
  ButtonDefaultItem = MakePageToolButton(left, "ButtonDefaultItem", QStringLiteral("小物"));
  for (TXvButton* b : {ButtonAddItem, ButtonDelItem, ButtonOff, ButtonAllOff, ButtonDefaultItem}) {
    b->setFixedSize(72, 36);
    lineButtons->addWidget(b);
  }
  lineButtons->addStretch(1);
  ButtonAddItem->OnClick = [this](QObject*) { ButtonAddItemClick(); };
  ButtonDelItem->OnClick = [this](QObject*) { ButtonDelItemClick(); };
  ButtonOff->OnClick = [this](QObject*) { ButtonOffClick(); };
  ButtonAllOff->OnClick = [this](QObject*) { ButtonAllOffClick(); };
  ButtonDefaultItem->OnClick = [this](QObject*) { ButtonDefaultItemClick(); };
  leftLayout->addLayout(lineButtons);

  // Right: the buyer, the pay method, the totals and 清算.
  auto* right = new QWidget(ClientArea);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(6, 6, 6, 6);
  auto* sexRow = new QHBoxLayout;
  RadioSexMale = new QRadioButton(QStringLiteral("男性"), right);
  RadioSexMale->setObjectName(QStringLiteral("RadioSexMale"));
  RadioSexFemale = new QRadioButton(QStringLiteral("女性"), right);
  RadioSexFemale->setObjectName(QStringLiteral("RadioSexFemale"));
  sexRow->addWidget(RadioSexMale);
  sexRow->addWidget(RadioSexFemale);
  sexRow->addStretch(1);
  rightLayout->addLayout(sexRow);
  // clicked is sent for user clicks but not for setChecked, so ShowSlip can set the radios without
  // writing back to the customer. The numbers 0 and 1 are the values stored in Sexuality.
  for (auto [radio, sex] : {std::pair{RadioSexMale, 0}, std::pair{RadioSexFemale, 1}})
    connect(radio, &QRadioButton::clicked, this, [this, sex] {
      if (FSlip && FSlip->Customer()) FSlip->Customer()->Sexuality = static_cast<uint8_t>(sex);
      FocusBarcode();
    });
  auto* lists = new QHBoxLayout;
  // The list pointer comes by reference so that the member itself is filled; the click handler
  // copies the pointer, as the reference ends with this call.
  auto makeList = [&](QListWidget*& list, const char* name, const QString& caption) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(caption, right));
    list = new QListWidget(right);
    list->setObjectName(QString::fromLatin1(name));
    list->setMinimumWidth(100);
    box->addWidget(list, 1);
    lists->addLayout(box);
    connect(list, &QListWidget::itemClicked, this, [this, list] { AttributeListClick(list); });
  };
  makeList(LBoxGeneration, "LBoxGeneration", QStringLiteral("年代"));
  makeList(LBoxJob, "LBoxJob", QStringLiteral("職業"));
  makeList(LBoxReason, "LBoxReason", QStringLiteral("動機"));
  rightLayout->addLayout(lists, 1);
  auto* staffRow = new QHBoxLayout;
  staffRow->addWidget(new QLabel(QStringLiteral("レジ担当者"), right));
  ComboStaff = new QComboBox(right);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  staffRow->addWidget(ComboStaff, 1);
  rightLayout->addLayout(staffRow);
  // activated reports a choice by the user, not setCurrentIndex, so refilling the combo in
  // ShowSlip leaves SlipStaff alone. The entry （指定なし） carries null and clears the staff member.
  connect(ComboStaff, &QComboBox::activated, this, [this](int index) {
    if (FSlip && index >= 0) FSlip->SlipStaff = static_cast<TStaff*>(ItemObject(ComboStaff, index));
    FocusBarcode();
  });
  RadioPayMethod = new QGroupBox(QStringLiteral("支払い方法"), right);
  RadioPayMethod->setObjectName(QStringLiteral("RadioPayMethod"));
  auto* payLayout = new QHBoxLayout(RadioPayMethod);
  PayMethodButtons = new QButtonGroup(this);
  for (int method = 0; method < 2; ++method) {
    auto* radio = new QRadioButton(GetPayMethodName(method, true), RadioPayMethod);
    radio->setObjectName(QStringLiteral("RadioPayMethod%1").arg(method));
    PayMethodButtons->addButton(radio, method);
    payLayout->addWidget(radio);
  }
  connect(PayMethodButtons, &QButtonGroup::idClicked, this, [this](int method) {
    if (FSlip) FSlip->SetPayMethod(method);
    FocusBarcode();
  });
  rightLayout->addWidget(RadioPayMethod);
  auto* totals = new QGridLayout;
  VBoxTotalPrice = AmountBox(right, "VBoxTotalPrice");
  VBoxTotalOff = AmountBox(right, "VBoxTotalOff");
  VBoxTotalSalesWithoutTax = AmountBox(right, "VBoxTotalSalesWithoutTax");
  VBoxTax = AmountBox(right, "VBoxTax");
  VBoxTotalSalesWithTax = AmountBox(right, "VBoxTotalSalesWithTax");
  const std::pair<QLineEdit*, const char*> boxes[] = {{VBoxTotalPrice, "小計："},
                                                      {VBoxTotalOff, "値引："},
                                                      {VBoxTotalSalesWithoutTax, "合計："},
                                                      {VBoxTax, "消費税："},
                                                      {VBoxTotalSalesWithTax, "支払額："}};
  int r = 0;
  for (const auto& [box, caption] : boxes) {
    totals->addWidget(new QLabel(QString::fromUtf8(caption), right), r, 0, Qt::AlignRight);
    totals->addWidget(box, r++, 1);
    box->installEventFilter(this);  // entering a box sends the focus back to the scanner
  }
  rightLayout->addLayout(totals);
  ButtonDone = MakePageToolButton(right, "ButtonDone", QStringLiteral("清算"));
  ButtonDone->setMinimumHeight(44);
  ButtonDone->OnClick = [this](QObject*) { ButtonDoneClick(); };
  rightLayout->addWidget(ButtonDone);
  auto* slipRow = new QHBoxLayout;
  LabelSlipID = new QLabel(QStringLiteral("伝票番号を入力して「Enter」"), right);
  LabelSlipID->setObjectName(QStringLiteral("LabelSlipID"));
  VBoxSlipID = new QLineEdit(right);
  VBoxSlipID->setObjectName(QStringLiteral("VBoxSlipID"));
  VBoxSlipID->setAlignment(Qt::AlignRight);
  VBoxSlipID->setMaximumWidth(100);
  connect(VBoxSlipID, &QLineEdit::returnPressed, this, [this] {
    OpenSlip(StrToIntLoose(VBoxSlipID->text()));
    FocusBarcode();
  });
  slipRow->addWidget(LabelSlipID);
  slipRow->addWidget(VBoxSlipID);
  rightLayout->addLayout(slipRow);

  auto* client = new QHBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(left, 3);
  client->addWidget(right, 2);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Ten seconds are enough for a clock that shows minutes; FormActivate starts the timer and
  // FormDeactivate stops it.
  Timer1->setInterval(10000);
  connect(Timer1, &QTimer::timeout, this, [this] { ShowTitle(); });
  // Alt+F1 to Alt+F9 name their key; no other Alt key is the page's.
  for (int n = 1; n <= 9; ++n) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_F1 + n - 1)), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [n] { ShowMessage(QStringLiteral("F%1").arg(n)); });
  }

  // From here on FSlip holds a slip. NewSlip and OpenSlip replace it as a whole, and ShowSlip,
  // FillGrid and ShowTotals use it without a null check.
  FSlip = TVesmarGoodsSlip::New();
  EBoxBarcode->clear();
  UpdateHookButtons();
}

TFormPosReg::~TFormPosReg() = default;

void TFormPosReg::UpdateHookButtons() {
  // The button state is worked out anew on each call, so code that replaces a hook has to call
  // this again.
  ApplyHookState(ButtonItemStock, bool(OnShowItemAdmin), QStringLiteral("商品の管理画面を表示します"),
                 QStringLiteral("商品管理の画面"));
  ApplyHookState(ButtonBarcodePrint, bool(OnRunItemCountEditor), QStringLiteral("商品のラベルを印刷します"),
                 QStringLiteral("ラベル印刷の画面"));
}

// ---- the slip ----------------------------------------------------------------------------

void TFormPosReg::NewSlip() {
  // The cashier stays the same from sale to sale, so the staff member is carried over to the new
  // slip; all else starts afresh.
  TStaff* staff = FSlip ? FSlip->SlipStaff : nullptr;
  FSlip = TVesmarGoodsSlip::New();
  FSlip->SlipStaff = staff;
  LabelStatus->clear();
  ShowSlip();
}

void TFormPosReg::OpenSlip(int slipID) {
  // Loading goes into a fresh slip, so no line or attribute of the sale on screen is mixed in.
  // Unlike NewSlip it does not carry the staff member over. Without a current shop the shop number
  // is 0.
  FSlip = TVesmarGoodsSlip::New();
  GetDModuleSlip()->LoadSlip(CurrentShop ? CurrentShop->ID() : 0, slipID, FSlip.get(), false,
                             AllSlipLoadParts);
  ShowSlip();
}

void TFormPosReg::FillAttributeList(QListWidget* list, const TNumberedList* source,
                                    TNumberedObject* selected, TNumberedObject* unknown) {
  list->clear();
  // One "（不明）" entry: the list's own unknown record (the "不明" age band of a new slip)
  // is that entry, not a second one.
  AddItemObject(list, QStringLiteral("（不明）"), unknown);
  const auto isUnknown = [unknown](const TNumberedObject* o) { return unknown && o && o->ID() == unknown->ID(); };
  if (source)
    for (int i = 0; i < source->Count(); ++i)
      if (!isUnknown(source->GetItem(i))) AddItemObject(list, source->GetItem(i)->GetCaption(), source->GetItem(i));
  // No selection, the unknown record and an object missing from the list all end at -1 and so at
  // row 0, the （不明） entry.
  const int index = selected && !isUnknown(selected) ? SelectListItemObject(list, selected) : -1;
  list->setCurrentRow(index < 0 ? 0 : index);
}

void TFormPosReg::ShowSlip() {
  // While FShowing is set AttributeListClick returns at once, so refilling the lists cannot write
  // a half-built selection into the slip.
  FShowing = true;
  TCustomer* customer = FSlip->Customer();
  FillAttributeList(LBoxGeneration, GenerationList, FSlip->Generation, UnknownGeneration);
  FillAttributeList(LBoxJob, JobList, customer ? customer->Job : nullptr);
  FillAttributeList(LBoxReason, ReasonList, FSlip->Reason);
  ComboStaff->clear();
  AddItemObject(ComboStaff, QStringLiteral("（指定なし）"), nullptr);
  if (ShopStaffList)
    for (int i = 0; i < ShopStaffList->Count(); ++i)
      AddItemObject(ComboStaff, ShopStaffList->GetItem(i)->GetFullName(), ShopStaffList->GetItem(i));
  const int staffIndex = FSlip->SlipStaff ? SelectItemObject(ComboStaff, FSlip->SlipStaff, true) : -1;
  ComboStaff->setCurrentIndex(staffIndex < 0 ? 0 : staffIndex);
  // An ID above 0 marks a slip that is already stored. For a new one the number box is hidden,
  // until ButtonOpenSlipClick shows it for input.
  const bool stored = FSlip->ID() > 0;
  LabelSlipID->setVisible(stored);
  VBoxSlipID->setVisible(stored);
  VBoxSlipID->setText(QString::number(stored ? FSlip->ID() : 0));
  ((customer && customer->Sexuality != 0) ? RadioSexFemale : RadioSexMale)->setChecked(true);
  if (QAbstractButton* pay = PayMethodButtons->button(FSlip->PayMethod)) pay->setChecked(true);
  FShowing = false;
  ShowTitle();
  FillGrid();
}

void TFormPosReg::ShowTitle() {
  QString title = FSlip->ID() > 0 ? QStringLiteral("　伝票No.") + QString::number(FSlip->ID())
                                  : QStringLiteral("　新規伝票");
  title += QStringLiteral("  ") +
           FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), FSlip->Date);
  // A date is a day count with the time as its fraction, so floor compares the days. The clock is
  // added only for a slip dated today; an older one shows its date alone.
  if (std::floor(FSlip->Date) == std::floor(Date()))
    title += u' ' + FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), Now());
  SetTitle(title);
}

TVesmarSlipItem* TFormPosReg::RowLine(int row) const {
  // Row 1 is index 0, as row 0 holds the headings. Null stands for the heading, a blank row or no
  // slip, and callers rely on that instead of checking ranges.
  const int index = row - 1;
  return FSlip && index >= 0 && index < FSlip->Items()->Count() ? FSlip->Items()->GetItem(index) : nullptr;
}

void TFormPosReg::FillGrid() {
  const int count = FSlip->Items()->Count();
  // One row for the headings and one for each line, but at least 2: an empty slip keeps a blank
  // row under the fixed one, and three lines give 4 rows.
  GridItem->SetRowCount(std::max(2, count + 1));
  for (int row = 1; row < GridItem->RowCount(); ++row) {
    const TVesmarSlipItem* line = RowLine(row);
    GridItem->SetCells(ColNo, row, QString::number(row));
    GridItem->SetCells(ColName, row, line ? line->GetCaption() : QString());
    GridItem->SetCells(ColPrice, row, line ? PosRegYen(line->Price) : QString());
    GridItem->SetCells(ColCount, row, line ? QString::number(line->Count) : QString());
    GridItem->SetCells(ColAmount, row, line ? PosRegYen(line->GetAmount()) : QString());
    GridItem->SetCells(ColOff, row, line ? PosRegYen(line->Off) : QString());
    GridItem->SetCells(ColNet, row, line ? PosRegYen(line->GetNetAmount()) : QString());
  }
  GridItem->InvalidateGrid();
  ShowTotals();
}

void TFormPosReg::ShowTotals() {
  VBoxTotalPrice->setText(PosRegYen(FSlip->GetSales(6)));
  VBoxTotalOff->setText(PosRegYen(FSlip->GetSales(7)));
  VBoxTotalSalesWithoutTax->setText(PosRegYen(FSlip->GetSales(1)));
  VBoxTax->setText(PosRegYen(FSlip->GetSales(2)));
  VBoxTotalSalesWithTax->setText(PosRegYen(FSlip->GetSales(3)));
}

void TFormPosReg::FocusBarcode() {
  // isVisible is false while a parent is hidden, so a queued call that arrives after the page was
  // left takes no focus.
  if (EBoxBarcode->isVisible() && EBoxBarcode->isEnabled()) EBoxBarcode->setFocus();
}

void TFormPosReg::SetLineCell(int col, int row, const QString& text) {
  TVesmarSlipItem* line = RowLine(row);
  long long value = 0;
  // An empty cell, or a half-typed text that is no whole number, leaves the line's last value in
  // place.
  if (!line || text.trimmed().isEmpty() || !WholeNumber(text, value)) return;
  // Counts are held between 1 and 99, so 0 is stored as 1 and 150 as 99. Price and discount are
  // taken as typed, and other columns are ignored.
  if (col == ColPrice)
    line->Price = Currency(value);
  else if (col == ColCount)
    line->Count = static_cast<int>(std::clamp(value, 1LL, 99LL));
  else if (col == ColOff)
    line->Off = Currency(value);
  else
    return;
  // Only the derived cells are rewritten; a full FillGrid would also overwrite the cell under the
  // editor.
  GridItem->SetCells(ColAmount, row, PosRegYen(line->GetAmount()));
  GridItem->SetCells(ColNet, row, PosRegYen(line->GetNetAmount()));
  ShowTotals();
}

void TFormPosReg::AddLine(const TVesmarMenuItem* item) {
  FSlip->Items()->AddMenu(item);
  FillGrid();
  SelectLastRow(GridItem);
}

// ---- barcodes ----------------------------------------------------------------------------

QString TFormPosReg::RefusedBarcodeText(const QString& code) {
  // Compares with 0 to 9 instead of asking QChar for a digit, so full-width digits are refused
  // too.
  bool digits = !code.isEmpty();
  for (QChar c : code) digits = digits && c >= u'0' && c <= u'9';
  // The length and digit test comes first, as the next step reads the 13th character and computes
  // on the first 12. Both texts go into one arg call, so a % sign in the scanned code is not taken
  // for a place marker.
  if (!digits || code.size() != 13)
    return QStringLiteral("読み取ったコード「%1」は%2。商品のバーコードは13桁の数字です。もう一度読み取ってください。")
        .arg(code, digits ? QStringLiteral("%1桁です").arg(code.size()) : QStringLiteral("数字だけではありません"));
  // Twelve digits determine the thirteenth: 490123456789 sums to 126 with the weights 1 and 3 in
  // turn, and 126 + 4 = 130, so that code has to end in 4.
  if (code.at(12) != QChar(u'0' + CalcJanCheckDigit(code.left(12))))
    return QStringLiteral("コード「%1」を正しく読み取れませんでした（チェックディジットが合いません）。"
                          "もう一度読み取ってください。")
        .arg(code);
  // An exception from ParseStoreBarcode is read as a code the register does not use. Only that
  // outcome matters here; the parts are dropped and ProcessBarcode parses again.
  try {
    int kind = 0, category = 0;
    QString body;
    ParseStoreBarcode(code, kind, category, body);
  } catch (const std::exception&) {
    return QStringLiteral("コード「%1」はレジで使うバーコードではありません。商品のバーコードか、"
                          "「マスター印刷」の性別・年代・職業・動機のバーコードを読み取ってください。")
        .arg(code);
  }
  return {};
}

void TFormPosReg::ProcessBarcode(const QString& code) {
  int kind = 0;
  int category = 0;
  QString body;
  // Can throw, so the code has to have passed RefusedBarcodeText, as EBoxBarcodeEnter sees to.
  ParseStoreBarcode(code, kind, category, body);
  if (kind == 21 || kind == 45 || kind == 49) {
    if (ItemMenuList)
      for (int i = 0; i < ItemMenuList->Count(); ++i)
        if (ItemMenuList->GetItem(i)->Barcode == code) {
          // The first item with this code wins; the full 13 digits are compared, not the parsed
          // body.
          AddLine(ItemMenuList->GetItem(i));
          EBoxBarcode->clear();
          return;
        }
    // A well-formed code that no item carries adds nothing; the status line tells the
    // cashier, so a missed scan does not go unnoticed, and where the code is registered.
    LabelStatus->setText(QStringLiteral("商品コード「%1」の商品は登録されていません。「商品管理」で商品を開き、"
                                        "「バーコード」の欄にこのコードを登録してください。")
                             .arg(code));
    Dialogs().Beep();
  } else if (kind == 25) {
    bool ok = false;
    int id = body.toInt(&ok);
    if (!ok) id = 0;
    TCustomer* customer = FSlip->Customer();
    switch (category) {
      case 1:
        if (customer) customer->Sexuality = static_cast<uint8_t>(id);
        break;
      case 2:
        // The age band falls back to the unknown record, also when no list is loaded; job and
        // reason become null without a list.
        FSlip->Generation = GenerationList ? GenerationList->FindByIDOrUnknown(id, true) : UnknownGeneration;
        break;
      case 3:
        if (customer) customer->Job = JobList ? JobList->FindByID(id) : nullptr;
        break;
      case 4:
        FSlip->Reason = ReasonList ? ReasonList->FindByID(id) : nullptr;
        break;
      default:
        break;
    }
    ShowSlip();
  }
  EBoxBarcode->clear();
}

void TFormPosReg::EBoxBarcodeEnter() {
  const QString code = EBoxBarcode->text().trimmed();
  LabelStatus->clear();
  if (code.isEmpty()) {
    // Enter on the empty box stands for 清算, so a sale can be settled without the mouse.
    ButtonDoneClick();
    return;
  }
  // A refused code: said under the box with what to do, the box emptied for the next scan.
  if (const QString refused = RefusedBarcodeText(code); !refused.isEmpty()) {
    LabelStatus->setText(refused);
    Dialogs().Beep();
    EBoxBarcode->clear();
    FocusBarcode();
    return;
  }
  ProcessBarcode(code);
  FocusBarcode();
}

// ---- line commands -----------------------------------------------------------------------

void TFormPosReg::ButtonAddItemClick() {
  QList<TVesmarMenuItem*> picked;
  if (PickMenusInSlipPicker(1, picked)) {
    // AddMenu is called directly and not through AddLine, which would redraw the grid for each
    // picked item.
    for (TVesmarMenuItem* item : picked) FSlip->Items()->AddMenu(item);
    FillGrid();
    SelectLastRow(GridItem);
  }
  FocusBarcode();
}

void TFormPosReg::ButtonDelItemClick() {
  // The row is turned into a line first, so a blank row or the headings delete nothing.
  if (TVesmarSlipItem* line = RowLine(GridItem->Row())) {
    FSlip->Items()->Delete(FSlip->Items()->IndexOf(line));
    FillGrid();
  }
  FocusBarcode();
}

// Shared by the 値引き button and the double click in eventFilter. A cancelled dialog leaves Off
// unchanged; an accepted one replaces it and does not add to it.
void TFormPosReg::OffLine(TVesmarSlipItem* line) {
  TSlipDiscountInput off;
  if (InputSlipDiscount(line->GetAmount(), line->Off, false, off)) {
    line->Off = off.Value;
    FillGrid();
  }
}

void TFormPosReg::ButtonOffClick() {
  if (TVesmarSlipItem* line = RowLine(GridItem->Row())) OffLine(line);
  FocusBarcode();
}

void TFormPosReg::ButtonAllOffClick() {
  TVesmarSlipItemList* items = FSlip->Items();
  if (items->IsEmpty()) {
    FocusBarcode();
    return;
  }
  TSlipDiscountInput off;
  if (InputSlipDiscount(FSlip->GetSales(6), Currency(), true, off)) {
    // Mode 1 applies the rate line by line, so the rounding can add up: three lines of 110 at 5 %
    // give 5.5 each, stored as 6, in all 18, while 5 % of 330 is 16.5. Other modes spread a fixed
    // amount.
    if (off.OffMode == 1) {
      // Each line's share of the rate, rounded to the yen (halves away from zero).
      for (TVesmarSlipItem* line : *items)
        line->Off = RoundCurrencyToYenHalfAway(line->GetAmount() * off.OffRate / 100);
    } else {
      try {
        items->DistributeDiscount(off.DivideType == 1, off.Value);
      } catch (const std::exception&) {
        ShowError(QStringLiteral(
            "金額が0円の商品だけでは値引きを分配できません。価格を入力してからもう一度お試しください。"));
      }
    }
    FillGrid();
  }
  FocusBarcode();
}

void TFormPosReg::ButtonDefaultItemClick() {
  if (!FDefaultItem) return;
  AddLine(FDefaultItem);
  // AddLine has selected the new row, so only the column is set. ShowEditor has to come before
  // findChild, which looks for the editor among the grid's children; with its text selected, the
  // first key typed replaces the price.
  GridItem->SetCol(ColPrice);
  GridItem->setFocus();
  GridItem->ShowEditor();
  if (auto* editor = GridItem->findChild<QLineEdit*>()) editor->selectAll();
}

void TFormPosReg::ButtonOpenSlipClick() {
  LabelSlipID->setVisible(true);
  VBoxSlipID->setVisible(true);
  VBoxSlipID->setFocus();
  VBoxSlipID->selectAll();
}

void TFormPosReg::ButtonSlipListClick() { ShowPage(GetFormSlipListForPosReg(), this); }

void TFormPosReg::ButtonBarcodePrintClick() {
  if (!OnRunItemCountEditor || !OnRunItemCountEditor() || !ItemMenuList) return;
  for (int i = 0; i < ItemMenuList->Count(); ++i) {
    const TVesmarMenuItem* item = ItemMenuList->GetItem(i);
    if (item->Tag > 0) ShowMessage(item->GetCaption() + QStringLiteral(" = ") + QString::number(item->Tag));
  }
}

void TFormPosReg::PrintMasterSheet(int tag) {
  // Null for tag 1, which has no list and prints through PrintSexBarcodes; an unknown tag or a
  // list that is not loaded prints nothing.
  const TNumberedList* list = tag == 2 ? static_cast<const TNumberedList*>(GenerationList)
                                       : (tag == 3 ? JobList : (tag == 4 ? ReasonList : nullptr));
  if (tag != 1 && !list) return;
  BeginBarcodePrint();
  try {
    if (tag == 1)
      PrintSexBarcodes();
    else
      for (int i = 0; i < list->Count(); ++i) PrintObjectBarcode(tag, *list->GetItem(i));
  } catch (...) {
    // A failure midway abandons the started job and is then passed on; otherwise the print begun
    // above would stay open.
    AbandonBarcodePrint();
    throw;
  }
  EndBarcodePrint();
}

void TFormPosReg::AttributeListClick(QListWidget* list) {
  if (FShowing) return;
  // The （不明） entry holds null for job and reason, so clicking it clears them. The cast to
  // TGeneration below holds because that list is filled from GenerationList and UnknownGeneration
  // alone.
  auto* object = static_cast<TNumberedObject*>(ItemObject(list, list->currentRow()));
  if (list == LBoxGeneration)
    FSlip->Generation = static_cast<TGeneration*>(object);
  else if (list == LBoxJob) {
    if (FSlip->Customer()) FSlip->Customer()->Job = object;
  } else if (list == LBoxReason)
    FSlip->Reason = object;
  FocusBarcode();
}

// ---- settlement --------------------------------------------------------------------------

void TFormPosReg::ButtonDoneClick() {
  // Cleared first, because SlipPaid sets it only if the dialog calls back; a positive result of
  // the last sale must not pass for this one.
  LastSaveResult = 0;
  const bool paid = PayNewSlipInDialog(FSlip.get(), [this] { SlipPaid(); });
  // A sale the slip module refused stays on screen with its payment.
  if (paid && LastSaveResult > 0)
    NewSlip();
  else
    ShowSlip();
  FocusBarcode();
}

void TFormPosReg::SlipPaid() {
  // Only the first save stamps the time; a stored slip that is settled again keeps its own.
  if (FSlip->ID() < 1) FSlip->OutTime = Now();
  LastSaveResult = GetDModuleSlip()->SaveSlip(FSlip.get(), false);
  ShowStoreNotice(GetDModuleSlip()->Notice);
  if (LastSaveResult < 0) return;  // no receipt for an unsaved sale
  PrintReceipt();
}

void TFormPosReg::PrintReceipt() {
  std::unique_ptr<TPrinterTextChannel> channel =
      ReceiptChannel ? ReceiptChannel() : RollReceiptChannelFactory()();
  // The sale is already saved at this point, so a missing printer ends in a warning and not in an
  // error for the payment.
  if (!channel->CanPrint()) {
    ShowWarning(QStringLiteral("レシートを印刷できるプリンタがありません。伝票は保存されています。"));
    return;
  }
  WritePosRegReceipt(FSlip.get(), *channel);
}

// ---- page life ---------------------------------------------------------------------------

void TFormPosReg::RefreshPage() {
  const int id = Environment ? Environment->ItemMenu.DefaultItemID : -1;
  // Looked up again on each refresh, so a changed setting or item list takes effect; null makes
  // ButtonDefaultItemClick do nothing.
  FDefaultItem = ItemMenuList ? ItemMenuList->FindByID(id) : nullptr;
  ShowSlip();
  TFormCustomChild::RefreshPage();
}

void TFormPosReg::FormActivate() {
  TFormCustomChild::FormActivate();
  Timer1->start();
  FocusBarcode();
}

void TFormPosReg::FormDeactivate() {
  Timer1->stop();
  TFormCustomChild::FormDeactivate();
}

bool TFormPosReg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(watched) && watched != EBoxBarcode &&
      watched != VBoxSlipID) {
    // The amount boxes send the focus back, delayed until their own focus handling is over;
    // returning false lets the event through.
    QTimer::singleShot(0, this, [this] { FocusBarcode(); });
    return false;
  }
  if (GridItem && watched == GridItem->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const auto* me = static_cast<QMouseEvent*>(event);
      int col = 0;
      int row = 0;
      const bool onLine = GridItem->MouseToCell(int(me->position().x()), int(me->position().y()), col, row) &&
                          RowLine(row) != nullptr;
      GridItem->viewport()->setCursor(onLine ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      const auto* me = static_cast<QMouseEvent*>(event);
      int col = 0;
      int row = 0;
      // A double click on a 値引き cell with a line opens the discount dialog and is consumed;
      // elsewhere it goes on to the grid.
      if (GridItem->MouseToCell(int(me->position().x()), int(me->position().y()), col, row) && col == ColOff)
        if (TVesmarSlipItem* line = RowLine(row)) {
          OffLine(line);
          return true;
        }
    }
  }
  return TFormCustomChild::eventFilter(watched, event);
}

TFormPosReg* GetFormPosReg() {
  static QPointer<TFormPosReg> page;
  // Made on first use, and again if the page has been deleted, since QPointer then reads null.
  if (!page) page = CreateChildPage<TFormPosReg>();
  return page;
}
