/*
 * Runs the write-and-print cycle of a discount stamp card. A typed customer number, a slip number
 * or a card that was read leads to LoadHistory, which fills FHistory and points FCurrent at one of
 * its rows; the edit handlers change that row and ShowFigures paints it. ButtonRunClick sends the
 * card record and leaves the next step in FPending; WriteDone then stores the stamp and sends the
 * card face, and PrintDone sends further pages and ejects. FCurrent has to be null or a row of
 * FHistory, and FShowing keeps painting from being taken for user input.
 */
#include "cards/serial/CarnowCardSystemFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/panel/VesmarCardSystemClientFm.h"
#include "cards/serial/CarnowCardPrint.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/DateLocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The box clamps to 0 through 99999999, so a negative discount or point count cannot be entered.
QSpinBox* CarnowPanelSpin(QWidget* parent, const QString& name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, 99999999);
  return box;
}

TXvButton* CarnowPanelButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new TXvButton(parent);
  button->setObjectName(name);
  button->SetCaption(caption);
  return button;
}

QCheckBox* CarnowPanelCheck(QWidget* parent, const QString& name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

// Both IDs fall back to 0 while no settings are loaded. They are read at each call, so the record
// that is written and the check of a card that was read follow the current settings.
int CarnowShopID() { return Environment ? Environment->ShopID : 0; }
int CarnowCompanyID() { return Environment ? Environment->CompanyID : 0; }

// "name=value" pairs separated by commas; a value that is not a whole number gives -1.
int CarnowInfoInt(const QStringList& pairs, const QString& name) {
  // The first pair with the name decides, compared without regard to case or outer spaces.
  // "CustomerID= 12 " gives 12, while "Cut=yes", a number too big for int and a missing name give
  // -1; callers test for > 0, so these count as not set.
  for (const QString& pair : pairs) {
    const qsizetype eq = pair.indexOf(u'=');
    if (eq < 0 || pair.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
    bool ok = false;
    const int value = pair.mid(eq + 1).trimmed().toInt(&ok);
    return ok ? value : -1;
  }
  return -1;
}

// A missing name gives an empty string. Only the first "=" separates, so a value may itself
// contain one.
QString CarnowInfoText(const QStringList& pairs, const QString& name) {
  for (const QString& pair : pairs) {
    const qsizetype eq = pair.indexOf(u'=');
    if (eq >= 0 && pair.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return pair.mid(eq + 1).trimmed();
  }
  return QString();
}

// Shows the wait cursor for the lifetime of a scope, so an early return or an exception restores
// it too. Qt stacks override cursors and every set needs one restore; a copy would restore twice,
// hence the deleted copy operations.
class CarnowWaitCursor {
 public:
  CarnowWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CarnowWaitCursor() { QApplication::restoreOverrideCursor(); }
  CarnowWaitCursor(const CarnowWaitCursor&) = delete;
  CarnowWaitCursor& operator=(const CarnowWaitCursor&) = delete;
};

}  // namespace

TFrameCarnowCardSystem::TFrameCarnowCardSystem(QWidget* parent) : TSerialCardFrame(parent, 200) {
  setObjectName(QStringLiteral("FrameCarnowCardSystem"));
  setFixedHeight(300);
  // The two lookups ask the card-information form at the time of the call, not here. A caller may
  // put in other functions, and an empty one is treated as "no answer" by the handlers.
  CustomerNameSource = [](int id) { return FormCardClient()->GetCustomerName(id); };
  SlipInfoSource = [](int id) { return FormCardClient()->GetSlipInfo(id); };

  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(2, 2, 2, 2);
  LabelState = new QLabel(body);
  LabelCustomer = new QLabel(body);
  VBoxCustomerID = CarnowPanelSpin(body, QStringLiteral("VBoxCustomerID"));
  VBoxCustomerID->setToolTip(QStringLiteral("顧客ID"));
  NBoxSlipID = CarnowPanelSpin(body, QStringLiteral("NBoxSlipID"));
  DBoxDate = new QDateEdit(body);
  UseJapaneseDates(DBoxDate);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->setCalendarPopup(true);
  DBoxDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  CBoxCut = CarnowPanelCheck(body, QStringLiteral("CBoxCut"), QStringLiteral("Cu"));
  CBoxColor = CarnowPanelCheck(body, QStringLiteral("CBoxColor"), QStringLiteral("CL"));
  CBoxPerm = CarnowPanelCheck(body, QStringLiteral("CBoxPerm"), QStringLiteral("P"));
  CBoxStraight = CarnowPanelCheck(body, QStringLiteral("CBoxStraight"), QStringLiteral("St"));
  NBoxOff = CarnowPanelSpin(body, QStringLiteral("NBoxOff"));
  NBoxPoint = CarnowPanelSpin(body, QStringLiteral("NBoxPoint"));
  LabelStartDate = new QLabel(body);
  LabelLimitDate = new QLabel(body);
  CBoxNew = CarnowPanelCheck(body, QStringLiteral("CBoxNew"), QStringLiteral("新規作成"));
  ButtonEject = CarnowPanelButton(body, QStringLiteral("ButtonEject"), QStringLiteral("取出"));
  ButtonReset = CarnowPanelButton(body, QStringLiteral("ButtonReset"), QStringLiteral("リセット"));
  ButtonRun = CarnowPanelButton(body, QStringLiteral("ButtonRun"), QStringLiteral("書込み"));
  ButtonOption = CarnowPanelButton(body, QStringLiteral("ButtonOption"), QStringLiteral("操作"));
  ButtonCleaning = CarnowPanelButton(body, QStringLiteral("ButtonCleaning"), QStringLiteral("クリーニング"));

  int row = 0;
  grid->addWidget(VBoxCustomerID, row, 0);
  grid->addWidget(LabelCustomer, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("伝票番号："), body), row, 0);
  grid->addWidget(NBoxSlipID, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("日付："), body), row, 0);
  grid->addWidget(DBoxDate, row++, 1, 1, 3);
  grid->addWidget(CBoxCut, row, 0);
  grid->addWidget(CBoxColor, row, 1);
  grid->addWidget(CBoxPerm, row, 2);
  grid->addWidget(CBoxStraight, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("割引金額："), body), row, 0);
  grid->addWidget(NBoxOff, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("今回ポイント："), body), row, 0);
  grid->addWidget(NBoxPoint, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("発 行 日："), body), row, 0);
  grid->addWidget(LabelStartDate, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("有効期限："), body), row, 0);
  grid->addWidget(LabelLimitDate, row++, 1, 1, 3);
  grid->addWidget(CBoxNew, row++, 0, 1, 4);
  grid->addWidget(ButtonEject, row, 0);
  grid->addWidget(ButtonReset, row, 1);
  grid->addWidget(ButtonRun, row, 2);
  grid->addWidget(ButtonOption, row++, 3);
  grid->addWidget(ButtonCleaning, row++, 0, 1, 2);
  // The status icon and the message label are inherited; adding them to this grid makes them
  // children of the body widget.
  grid->addWidget(LabelStatusIcon, row, 0);
  grid->addWidget(LabelState, row, 1);
  grid->addWidget(LabelMsg, row++, 2, 1, 2);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 20, 0, 0);
  outer->addWidget(body);

  PopupCard = new QMenu(this);
  PopupCard->addAction(QStringLiteral("クリア"), this, [this] { MenuClearClick(); })->setObjectName(QStringLiteral("MenuClear"));
  PopupCard->addAction(QStringLiteral("リセット"), this, [this] { ButtonResetClick(); });
  PopupCard->addAction(QStringLiteral("取り出し"), this, [this] { ButtonEjectClick(); });
  PopupCard->addAction(QStringLiteral("クリーニング"), this, [this] { CleaningClick(); })->setObjectName(QStringLiteral("MenuCleaning"));
  PopupCard->addAction(QStringLiteral("Enq"), this, [this] { MenuEnqClick(); });
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("印刷プレビュー"), this, [this] { ShowMessage(MenuPreviewClick()); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  PopupCard->addAction(QStringLiteral("ポートを閉じる"), this, [this] { MenuClosePortClick(); });
  PopupCard->addAction(QStringLiteral("ポートを開きなおす"), this, [this] { MenuReopenPortClick(); });
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("データ保存"), this, [this] { MenuSaveDataClick(); });
  PopupCard->addAction(QStringLiteral("カード履歴"), this, [this] { ShowMessage(MenuHistoryClick()); });
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("オプション..."), this, [this] { MenuOptionClick(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupCard->popup(mapToGlobal(at)); });

  ButtonEject->OnClick = [this](QObject*) { ButtonEjectClick(); };
  ButtonReset->OnClick = [this](QObject*) { ButtonResetClick(); };
  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  ButtonCleaning->OnClick = [this](QObject*) { CleaningClick(); };
  ButtonOption->OnClick = [this](QObject*) {
    PopupCard->popup(ButtonOption->mapToGlobal(QPoint(0, ButtonOption->height())));
  };
  int tag = 1;
  // The order of this list has to match the cases of TechniqueClick: 1 Cut, 2 Color, 3 Perm, 4
  // Straight. The tag is captured by value, so each box keeps its own number. "clicked" is not
  // emitted by setChecked, so ShowFigures does not trigger a recalculation.
  for (QCheckBox* box : {CBoxCut, CBoxColor, CBoxPerm, CBoxStraight}) {
    connect(box, &QCheckBox::clicked, this, [this, tag] { TechniqueClick(tag); });
    ++tag;
  }
  connect(NBoxOff, &QSpinBox::valueChanged, this, [this] { NBoxOffChange(); });
  connect(NBoxPoint, &QSpinBox::valueChanged, this, [this] { NBoxPointChange(); });
  // Listens to the calendar popup and not to the date box: a setDate from the code must not bring
  // up the question about a new row.
  connect(DBoxDate->calendarWidget(), &QCalendarWidget::clicked, this, [this] { DBoxDateCloseUp(); });
  VBoxCustomerID->installEventFilter(this);
  NBoxSlipID->installEventFilter(this);
}

// The listeners are dropped before the port is closed, so nothing that happens while closing can
// call back into a page that is itself being destroyed. CloseDevice is virtual, but called from
// here it is this class's version that runs.
TFrameCarnowCardSystem::~TFrameCarnowCardSystem() {
  FOnCardRead = nullptr;
  FOnCustomerEntered = nullptr;
  CloseDevice();
}

void TFrameCarnowCardSystem::Loaded() {
  TSerialCardFrame::Loaded();
  Start();
}

// Can be run again at any time: polling stops and the old port is closed before a new one is
// opened. The receive timer starts before SendInit, so the device's answer to the first command
// finds a running receiver. The loaded history is left as it is and is painted again.
void TFrameCarnowCardSystem::Start() {
  DBoxDate->setDate(ToQDate(Date()));
  StopPolling();
  SetMessage(QString());
  ShowFigures();
  CloseDevice();
  if (!OpenPort()) {
    // The panel stays shown with its editing controls off.
    SetControlsEnabled(false);
    show();
    return;
  }
  StartReceiveTimer();
  SendInit();
  show();
  SetControlsEnabled(true);
  ShowFigures();
}

void TFrameCarnowCardSystem::CloseDevice() { TSerialCardFrame::CloseDevice(); }

void TFrameCarnowCardSystem::SetControlsEnabled(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(ButtonCleaning), static_cast<QWidget*>(VBoxCustomerID),
                     static_cast<QWidget*>(CBoxNew), static_cast<QWidget*>(NBoxSlipID), static_cast<QWidget*>(DBoxDate),
                     static_cast<QWidget*>(CBoxCut), static_cast<QWidget*>(CBoxColor), static_cast<QWidget*>(CBoxPerm),
                     static_cast<QWidget*>(CBoxStraight), static_cast<QWidget*>(NBoxOff),
                     static_cast<QWidget*>(NBoxPoint), static_cast<QWidget*>(ButtonRun)})
    w->setEnabled(on);
  // Menu entries are found by object name; an entry without one of these two names keeps its
  // state. Renaming them in the constructor means renaming them here.
  for (QAction* a : PopupCard->actions())
    if (a->objectName() == QStringLiteral("MenuCleaning") || a->objectName() == QStringLiteral("MenuClear"))
      a->setEnabled(on);
}

bool TFrameCarnowCardSystem::eventFilter(QObject* watched, QEvent* event) {
  // Return or Enter in one of the two number boxes starts the lookup. Returning true consumes the
  // key, so neither the spin box nor the parent handles it again.
  if ((watched == VBoxCustomerID || watched == NBoxSlipID) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == VBoxCustomerID)
        VBoxCustomerIDEnter();
      else
        NBoxSlipIDEnter();
      return true;
    }
  }
  return TSerialCardFrame::eventFilter(watched, event);
}

// ---- history -------------------------------------------------------------------------------------

void TFrameCarnowCardSystem::LoadHistory(int customerID, TDateTime date) {
  CarnowWaitCursor wait;
  // FCurrent points into FHistory, so it is cleared before the list is filled anew; otherwise it
  // could be left pointing at a row that is gone.
  FCurrent = nullptr;
  GetDModuleCard()->LoadStamps(CarnowShopID(), customerID, &FHistory);
  TCardDataForFenwin2* row = FHistory.FindByDate(date);
  // A day without a stamp gets a new row in memory only; it reaches the database through SaveStamp
  // after a confirmed write or from the menu. floor cuts the time of day, so the row is dated by
  // the day alone.
  if (!row) {
    auto stamp = std::make_unique<TCardDataForFenwin2>();
    stamp->CustomerID = customerID;
    stamp->Date = std::floor(date);
    if (FHistory.Count() > 0) stamp->CustomerName = FHistory.Items(0)->CustomerName;
    // The raw pointer is taken before the move, because the list owns the row afterwards and the
    // unique_ptr is empty.
    row = stamp.get();
    FHistory.Add(std::move(stamp));
  }
  QString name;
  // A failing name lookup is reported but does not stop the load: the row becomes current with an
  // empty name, which also replaces the one copied from the first row.
  try {
    name = CustomerNameSource ? CustomerNameSource(customerID) : QString();
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  row->CustomerName = name;
  FCurrent = row;
  ShowFigures();
}

void TFrameCarnowCardSystem::VBoxCustomerIDEnter() {
  // A customer typed by hand does not belong to the slip shown so far, so the slip number is reset
  // first.
  NBoxSlipID->setValue(0);
  LoadHistory(VBoxCustomerID->value(), Date());
}

// Fills the visit from an answer such as "CustomerID=12,Date=...,Cut=1,Perm=0": customer 12 is
// loaded for that day, Cut is ticked and the other three techniques are cleared. An empty answer
// clears the current row and the figures; an answer without a usable customer number only repaints
// the panel.
void TFrameCarnowCardSystem::NBoxSlipIDEnter() {
  QString answer;
  {
    CarnowWaitCursor wait;
    try {
      answer = SlipInfoSource ? SlipInfoSource(NBoxSlipID->value()) : QString();
    } catch (const Exception& e) {
      // The lookup ends; nothing on the panel changes.
      ShowError(e.Message());
      return;
    }
  }
  if (answer.trimmed().isEmpty()) {
    FCurrent = nullptr;
    ShowFigures();
    return;
  }
  const QStringList pairs = answer.split(u',');
  const int customerID = CarnowInfoInt(pairs, QStringLiteral("CustomerID"));
  TDateTime date = 0;
  // A missing or unreadable date falls back to today.
  if (!TryStrToDate(CarnowInfoText(pairs, QStringLiteral("Date")), date)) date = Date();
  if (customerID > 0) {
    // The history is loaded only when the customer changes; for the same customer the current row
    // stays, together with its edits that are not stored yet.
    if (!FCurrent || FCurrent->CustomerID != customerID) LoadHistory(customerID, date);
    if (FCurrent) {
      FCurrent->Cut = CarnowInfoInt(pairs, QStringLiteral("Cut")) > 0;
      FCurrent->Color = CarnowInfoInt(pairs, QStringLiteral("Color")) > 0;
      FCurrent->Perm = CarnowInfoInt(pairs, QStringLiteral("Perm")) > 0;
      FCurrent->Straight = CarnowInfoInt(pairs, QStringLiteral("Straight")) > 0;
    }
  }
  ShowFigures();
}

void TFrameCarnowCardSystem::DBoxDateCloseUp() {
  // A new row is built from the current one, so without a current row there is no customer to add
  // it for.
  if (!FCurrent) return;
  const TDateTime picked = FromQDate(DBoxDate->date());
  if (FHistory.FindByDate(picked)) return;
  const int answer = Dialogs().MessageDlg(QStringLiteral("その日付にはデータはありません\r\n") +
                                              FormatDateTime(QStringLiteral("yyyy/mm/dd"), picked) +
                                              QStringLiteral("\r\n\r\n新たにデータを追加しますか？"),
                                          TMsgDlgType::mtConfirmation, mbYes | mbCancel);
  if (answer != mrYes) {
    // On refusal the box goes back to the date of the current row, since the calendar has already
    // changed it.
    FShowing = true;
    DBoxDate->setDate(ToQDate(FCurrent->Date));
    FShowing = false;
    return;
  }
  auto stamp = std::make_unique<TCardDataForFenwin2>();
  // The copy brings customer and name along; the date and the four techniques belong to the new
  // visit and are set afresh. CalcStamp has to come after that, so that it works on the cleared
  // techniques.
  stamp->Assign(FCurrent);
  stamp->Date = picked;
  stamp->Cut = stamp->Color = stamp->Perm = stamp->Straight = false;
  stamp->CalcStamp();
  FCurrent = stamp.get();
  FHistory.Add(std::move(stamp));
  ShowFigures();
}

// Needs a current row; the caller checks this. Painting after CalcStamp brings the discount and
// point boxes in line with the row.
void TFrameCarnowCardSystem::RecalcCurrent() {
  FCurrent->CalcStamp();
  ShowFigures();
}

// Changes only the one technique that was clicked and then has the stamp recalculated. A discount
// or point count typed by hand goes the other way, straight into the row without CalcStamp.
void TFrameCarnowCardSystem::TechniqueClick(int tag) {
  if (!FCurrent || FShowing) return;
  switch (tag) {
    case 1: FCurrent->Cut = CBoxCut->isChecked(); break;
    case 2: FCurrent->Color = CBoxColor->isChecked(); break;
    case 3: FCurrent->Perm = CBoxPerm->isChecked(); break;
    case 4: FCurrent->Straight = CBoxStraight->isChecked(); break;
    default: return;
  }
  RecalcCurrent();
}

void TFrameCarnowCardSystem::NBoxOffChange() {
  if (FCurrent && !FShowing) FCurrent->Off = NBoxOff->value();
}

void TFrameCarnowCardSystem::NBoxPointChange() {
  if (FCurrent && !FShowing) FCurrent->Point = NBoxPoint->value();
}

QString TFrameCarnowCardSystem::CardPrintText() const {
  return CarnowCardPrintText(FHistory, FCurrent, CBoxNew->isChecked());
}

void TFrameCarnowCardSystem::ShowFigures() {
  // Setting the spin boxes emits valueChanged, and FShowing makes those handlers ignore it.
  // Without it, clearing the boxes or a clamped value would be written back into the row.
  FShowing = true;
  if (FCurrent) {
    LabelCustomer->setText(FCurrent->CustomerName);
    VBoxCustomerID->setValue(FCurrent->CustomerID);
    DBoxDate->setDate(ToQDate(FCurrent->Date));
    CBoxCut->setChecked(FCurrent->Cut);
    CBoxColor->setChecked(FCurrent->Color);
    CBoxPerm->setChecked(FCurrent->Perm);
    CBoxStraight->setChecked(FCurrent->Straight);
    LabelStartDate->setText(FormatDateTime(QStringLiteral("yyyy/mm/dd"), FHistory.FirstDate()));
    const TDateTime limit = FHistory.ExpiryDate();
    LabelLimitDate->setText(FormatDateTime(QStringLiteral("yyyy/mm/dd"), limit));
    // The last valid day already counts as due: with a limit of 31 March the date is black on the
    // 30th and red from the 31st on. floor drops a time of day, which would delay the change.
    LabelLimitDate->setStyleSheet(Date() >= std::floor(limit) ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    NBoxOff->setValue(FCurrent->Off);
    NBoxPoint->setValue(FCurrent->Point);
  } else {
    LabelCustomer->clear();
    VBoxCustomerID->setValue(0);
    DBoxDate->setDate(ToQDate(Date()));
    for (QCheckBox* box : {CBoxCut, CBoxColor, CBoxPerm, CBoxStraight}) box->setChecked(false);
    LabelStartDate->clear();
    LabelLimitDate->clear();
    NBoxOff->setValue(0);
    NBoxPoint->setValue(0);
  }
  FShowing = false;
}

// ---- commands ------------------------------------------------------------------------------------

void TFrameCarnowCardSystem::ButtonEjectClick() {
  EjectCard(true);
  SendEnq();
}

void TFrameCarnowCardSystem::ButtonResetClick() { SendInit(); }

// Starts the erasure by writing an empty record; the face is cleared when the device confirms and
// WriteDone finds CardStep::Clear. The result true therefore means that the command was issued,
// not that the card is blank.
bool TFrameCarnowCardSystem::ClearCard() {
  FPending = CardStep::Clear;
  FRW.WriteCommand(QString());
  Send();
  return true;
}

void TFrameCarnowCardSystem::MenuClearClick() {
  if (ConfirmYesCancel(QStringLiteral("カード内容を消去します。よろしいですか？"))) ClearCard();
}

void TFrameCarnowCardSystem::CleaningClick() {
  if (Dialogs().MessageDlg(QStringLiteral("カードリーダのクリーニングを行います。\r\nクリーニングカードを準備して、OKボタンを押してください。\r\n"
                                          "クリーニングはカードを裏返しにして2回行ってください。"),
                           TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
    return;
  // The pass counter and the pending step are set before the command goes out, because the
  // handling of the answer depends on them.
  FSecondPass = 0;
  FPending = CardCmd::Cleaning;
  FRW.CleaningCommand();
  Send();
}

// Returns the text and leaves showing it to the menu action, so it can be called without opening a
// dialog.
QString TFrameCarnowCardSystem::MenuPreviewClick() { return CardPrintText(); }

void TFrameCarnowCardSystem::MenuReopenPortClick() {
  CloseDevice();
  Start();
}

void TFrameCarnowCardSystem::MenuSaveDataClick() {
  if (!FCurrent) return;
  // SaveStamp gives 0 on success; anything else is reported as a failure.
  if (GetDModuleCard()->SaveStamp(FCurrent, CBoxNew->isChecked()) != 0) {
    ShowError(QStringLiteral("カード履歴を保存できませんでした。もう一度保存してください。"));
    return;
  }
  ShowMessage(QStringLiteral("保存しました"));
}

QString TFrameCarnowCardSystem::MenuHistoryClick() {
  QStringList lines;
  for (int i = 0; i < FHistory.Count(); ++i) lines << FHistory.Items(i)->GetText();
  return lines.join(QStringLiteral("\r\n"));
}

void TFrameCarnowCardSystem::MenuOptionClick() { FormCardClient()->Execute(); }

void TFrameCarnowCardSystem::ButtonRunClick() {
  if (VBoxCustomerID->value() <= 0) return;
  if (CBoxNew->isChecked()) {
    if (!ConfirmYesCancel(QStringLiteral("新規作成するとこれまでのポイントがクリアされ、\r\n0からスタートになります。\r\n\r\nよろしいですか？")))
      return;
    // Runs backwards so that a deletion does not shift the rows still to be visited. The current
    // row is spared because FCurrent points at it and it becomes the first stamp of the new card.
    for (int i = FHistory.Count() - 1; i >= 0; --i)
      if (FHistory.Items(i) != FCurrent) FHistory.Delete(i);
  }
  if (!FCurrent) {
    ShowMessage(QStringLiteral("!!"));
    return;
  }
  FPending = CardStep::WriteThenPrint;
  // The customer ID comes from the loaded row, not from the number box, so a number typed without
  // Enter is not written to the card. The date in the record is today, whatever day the row has.
  FRW.WriteCommand(BuildSerialCardRecord(CarnowCompanyID(), CarnowShopID(), FCurrent->CustomerID, Date()));
  Send();
}

void TFrameCarnowCardSystem::WriteDone() {
  SetMessage(QStringLiteral("書き込み完了"));
  // A failed save changes the message but does not stop the print: the card is already written and
  // its face should match. FPrints starts at 0 for each print, since PrintDone counts from there.
  if (FPending == CardStep::WriteThenPrint) {
    // The device holds the card's record: now the stamp of the visit.
    if (FCurrent && GetDModuleCard()->SaveStamp(FCurrent, CBoxNew->isChecked()) != 0)
      SetMessage(QStringLiteral("カード履歴を保存できませんでした。カードは書き込まれています。"));
    FRW.PrintCommand(CardPrintText());
    FPrints = 0;
    Send();
    StartPolling();
  } else if (FPending == CardStep::Clear) {
    // The second half of an erasure: the record is already empty, now an empty text goes to the
    // face.
    FRW.PrintCommand(QString());
    FPrints = 0;
    Send();
  } else {
    SetControlsEnabled(true);
  }
}

// Called for each finished print answer. While pages are left, it builds and sends the next one
// and asks for the state with ENQ. After the last page it counts: with PageCount 1 the first call
// makes FPrints 1 and sends another ENQ, the second makes it 2 and ejects the card.
void TFrameCarnowCardSystem::PrintDone() {
  if (FRW.MorePages) {
    ++FRW.PageIndex;
    FRW.BuildPrintPage();
    Send();
    SendEnq();
    return;
  }
  SetMessage(QStringLiteral("印字完了"));
  ++FPrints;
  if (FPrints <= FRW.PageCount)
    SendEnq();
  else
    EjectCard(true);
}

// Cancel done: the controls only; the poll timer keeps running.
void TFrameCarnowCardSystem::CancelDone() { SetControlsEnabled(true); }

void TFrameCarnowCardSystem::ProcessReadCard(const TCardResponse& response) {
  SetMessage(TCardRW::ResultText(response.GetResult()));
  SetHasCard(response.GetCardState() == 2);
  // Only result 1 carries data worth parsing; with another result the message is all that changes
  // and the current history stays.
  if (response.GetResult() != 1) return;
  const TSerialCardRecord record = ParseSerialCardRecord(response.GetReadData());
  // A card of another company or shop is ignored like an unreadable one, because customer numbers
  // count only within a shop: LoadHistory looks them up under this shop's ID.
  if (!record.Valid || record.CompanyID != CarnowCompanyID() || record.ShopID != CarnowShopID()) return;
  LoadHistory(record.CustomerID, Date());
}
