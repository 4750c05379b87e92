// The caller-ID pop-up and its controller.
#include "frontdesk/callerid/VesmarNumberDisplayFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerLookup.h"
#include "core/support/XvUtils.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/StringList.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/pages/FormCustomChild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {

TXvButton* NumberDisplayButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setFixedSize(72, 24);
  SetControlHint(b, hint);
  return b;
}

// Counts the bytes the text would take in CP932: one for ASCII and half-width katakana, two for
// other characters. "[カット]" gives 1 + 3 × 2 + 1 = 8. LastInfoDone uses it as the number of blanks
// that stand in for a heading.
int NumberDisplayCp932Length(const QString& text) {
  int n = 0;
  for (QChar c : text) n += c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 1 : 2;
  return n;
}

}  // namespace

// A blank setting falls back to PhoneBook.txt. A relative name is placed under the program folder
// and an absolute one is kept; without Environment a relative name stays relative to the working
// directory.
QString TFormNumberDisplay::PhoneBookFileName() {
  QString name = Environment ? Environment->NumberDisplay.PhoneBook : QString();
  if (name.trimmed().isEmpty()) name = QStringLiteral("PhoneBook.txt");
  if (QFileInfo(name).isRelative() && Environment) name = QDir(Environment->ProgramDir).filePath(name);
  return name;
}

TFormNumberDisplay::TFormNumberDisplay(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormNumberDisplay"));
  setWindowTitle(QStringLiteral("電話着信"));
  // Customer and slip are created once and reused for later calls. Their Enabled flag tells
  // whether the contents belong to a customer that was found, so it starts off.
  FCustomer = TCustomer::New();
  FCustomer->SetEnabled(false);
  FSlip = TVesmarSlip::New();
  FSlip->SetEnabled(false);
  resize(280, 250);

  LabelNumber = new QLabel(this);
  LabelNumber->setObjectName(QStringLiteral("LabelNumber"));
  QFont big = LabelNumber->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  LabelNumber->setFont(big);
  LabelNumber->setAutoFillBackground(true);
  LabelNumber->setStyleSheet(QStringLiteral("background: white;"));
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  PanelCustomer = new QWidget(this);
  PanelCustomer->setAutoFillBackground(true);
  PanelCustomer->setStyleSheet(QStringLiteral("background: white;"));
  LabelName = new QLabel(PanelCustomer);
  LabelCustomerInfo = new QLabel(PanelCustomer);
  LabelLastVisit = new QLabel(PanelCustomer);
  ButtonOpenDetail = NumberDisplayButton(PanelCustomer, "ButtonOpenDetail", QStringLiteral("詳細 ..."),
                                         QStringLiteral("顧客の詳細情報を表示します"));
  auto* panelLayout = new QVBoxLayout(PanelCustomer);
  panelLayout->addWidget(LabelName);
  panelLayout->addWidget(LabelCustomerInfo);
  panelLayout->addWidget(LabelLastVisit, 1);
  panelLayout->addWidget(ButtonOpenDetail, 0, Qt::AlignRight);
  ButtonClose = NumberDisplayButton(this, "ButtonClose", QStringLiteral("閉じる"),
                                    QStringLiteral("ナンバーディスプレイ画面を閉じます"));
  ButtonRegist = NumberDisplayButton(this, "ButtonRegist", QStringLiteral("登録"), QStringLiteral("未登録の電話番号を登録します"));
  ButtonModPhoneBook = NumberDisplayButton(this, "ButtonModPhoneBook", QStringLiteral("変更"), QString());
  PopupRegist = new QMenu(this);
  popRegistNew = PopupRegist->addAction(QStringLiteral("新規の顧客として登録する"));
  popRegistExisting = PopupRegist->addAction(QStringLiteral("既存の顧客データを更新する"));
  popRegistPhoneBook = PopupRegist->addAction(QStringLiteral("顧客以外の番号リストに登録する"));
  // The new-customer dialog and the quick search belong to the customer part: their entries
  // are on once they are connected (UpdateRegistEntries, each time "登録" is shown).
  connect(popRegistNew, &QAction::triggered, this, [this] { RegistNewClick(); });
  connect(popRegistExisting, &QAction::triggered, this, [this] { RegistExistingClick(); });
  connect(popRegistPhoneBook, &QAction::triggered, this, [this] { RegistPhoneBookClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonRegist);
  buttons->addWidget(ButtonModPhoneBook);
  buttons->addStretch(1);
  buttons->addWidget(ButtonClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(LabelNumber);
  layout->addWidget(LabelMessage);
  layout->addWidget(PanelCustomer, 1);
  layout->addLayout(buttons);
  ButtonClose->OnClick = [this](QObject*) { close(); };
  ButtonRegist->OnClick = [this](QObject*) {
    UpdateRegistEntries();
    PopupRegist->popup(ButtonRegist->mapToGlobal(QPoint(0, ButtonRegist->height())));
  };
  ButtonModPhoneBook->OnClick = [this](QObject*) { ButtonModPhoneBookClick(); };
  ButtonOpenDetail->OnClick = [this](QObject*) { ButtonOpenDetailClick(); };

  // Bottom right of the screen's work area (its title bar and border inside it too), unless
  // a last position is stored; a stored place outside the screen is brought back when shown.
  const QRect area = ScreenWorkArea();
  // QRect::right() is the last pixel inside the area, hence the + 1. On an area 1920 wide starting
  // at 0, right() is 1919 and the window's left edge becomes 1920 - 280 less two borders.
  int left = area.right() + 1 - width() - 2 * ScreenFrameBorder;
  int top = area.bottom() + 1 - height() - ScreenTitleBarHeight - 2 * ScreenFrameBorder;
  bool ok = false;
  if (Environment) {
    // An entry that is missing or not a number leaves `ok` false and the default in place. The two
    // coordinates are tested separately, so one may come from the settings and the other from the
    // default.
    const int l = Environment->ReadString(QStringLiteral("NumberDisplay"), QStringLiteral("LastLeft"), QString()).toInt(&ok);
    if (ok) left = l;
    const int t = Environment->ReadString(QStringLiteral("NumberDisplay"), QStringLiteral("LastTop"), QString()).toInt(&ok);
    if (ok) top = t;
  }
  move(left, top);
  Reset();
}

TFormNumberDisplay::~TFormNumberDisplay() = default;

void TFormNumberDisplay::ShowNumber(const QString& number) {
  // Reset has to come before SetNumber: it raises the generation that the new lookup captures and
  // clears what the previous call left on the labels.
  Reset();
  SetNumber(number);
  UpdateRegistEntries();
  FitWindowToScreen(this);
  show();
  // Shown, the window has its frame: placed again, so that the frame is inside too.
  FitWindowToScreen(this);
  raise();
  activateWindow();
}

void TFormNumberDisplay::Reset() {
  ++FGeneration;  // an answer still on its way belongs to the call before
  LabelNumber->setText(QStringLiteral("-"));
  LabelMessage->setText(QStringLiteral("検索中..."));
  PanelCustomer->hide();
  LabelName->clear();
  LabelCustomerInfo->clear();
  LabelLastVisit->clear();
  ButtonRegist->hide();
  ButtonModPhoneBook->hide();
}

// Compares the trimmed number with the configured sign for a withheld number, "P" if none is set,
// so "P " also shows 非通知. There is nothing to look up then, and the method returns with the action
// buttons hidden. Other numbers go on to StartLookup.
void TFormNumberDisplay::SetNumber(const QString& number) {
  FNumber = number;
  QString unknown = Environment ? Environment->NumberDisplay.UnknownTel : QString();
  if (unknown.isEmpty()) unknown = QStringLiteral("P");
  if (number.trimmed() == unknown) {
    LabelNumber->setText(QStringLiteral("非通知"));
    LabelMessage->clear();
    PanelCustomer->hide();
    ButtonRegist->hide();
    ButtonOpenDetail->hide();
    ButtonModPhoneBook->hide();
    return;
  }
  LabelNumber->setText(number);
  StartLookup();
}

// Reads the file afresh for each lookup, so a changed book counts from the next call on. A missing
// file, a read error and an unlisted number all give an empty string, and StartLookup then goes on
// to the customer search.
QString TFormNumberDisplay::FindInPhoneBook() const {
  const QString file = PhoneBookFileName();
  if (!QFileInfo::exists(file)) return QString();
  try {
    TStringList book;
    book.LoadFromFile(file);
    return book.Values(FNumber);
  } catch (const std::exception&) {
    return QString();
  }
}

void TFormNumberDisplay::StartLookup() {
  const QString name = FindInPhoneBook();
  // The phone book goes before the customer data: a number listed there is shown under that name
  // and no search thread is started.
  if (!name.isEmpty()) {
    ShowPhoneBookName(name);
    return;
  }
  FCustomer->SetEnabled(false);
  FLookupRunning = true;
  // Number and folder are copied here so that the worker does not touch the form, which may change
  // or go away while it runs. The generation travels with the answer to show which call it belongs
  // to.
  const int generation = FGeneration;
  const QString number = FNumber;
  const QString folder = TDModuleCustom::DataFolderSettings().DatabaseDir;
  // The holder is shared by the worker and the finished handler. The worker fills it before its
  // thread ends and the handler reads it after that, so the two do not need a lock. It stays null
  // if nothing was found.
  auto result = std::make_shared<std::shared_ptr<TCustomer>>();
  QThread* thread = QThread::create([number, folder, result] {
    try {
      std::unique_ptr<TCustomer> found = FindCustomerByTelID(number, folder);
      if (found) *result = std::shared_ptr<TCustomer>(found.release());
    } catch (...) {
      // not found: the pop-up says the number is not registered
    }
    // Stands behind the try block so that it also runs after a failed search. It has to be called
    // on the worker itself, since it releases the sessions of the calling thread.
    TDbSession::ReleaseThreadSessions();
  });
  QPointer<TFormNumberDisplay> self(this);
  // With the form as context object the handler runs on the form's thread, where widgets may be
  // touched, and the connection ends with the form.
  connect(thread, &QThread::finished, this, [self, result, generation] {
    if (self) self->FindCustomerDone(*result, generation);
  });
  // The thread has no parent, so it deletes itself once it has finished.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

void TFormNumberDisplay::ShowPhoneBookName(const QString& name) {
  // An empty name is treated as no entry: the pop-up changes to the view for an unregistered
  // number, which offers 登録 again.
  if (name.isEmpty()) {
    FCustomer->SetEnabled(false);
    ShowCustomer();
    return;
  }
  LabelName->setText(name);
  LabelCustomerInfo->clear();
  LabelMessage->clear();
  PanelCustomer->show();
  ButtonRegist->hide();
  ButtonOpenDetail->hide();
  ButtonModPhoneBook->show();
  // The hint doubles as storage for the current name; ButtonModPhoneBookClick reads it back as the
  // text to edit.
  SetControlHint(ButtonModPhoneBook, name);
}

void TFormNumberDisplay::FindCustomerDone(std::shared_ptr<TCustomer> found, int generation) {
  // Drops an answer that a newer call has overtaken. If a lookup started at generation 5 and
  // another number came in, Reset has made it 6, and the late result must not replace the new
  // caller's data.
  if (generation != FGeneration) return;
  FLookupRunning = false;
  if (found) {
    // Copied into the form's own record, because the buttons and the slip lookup keep working with
    // FCustomer after the found object is gone.
    FCustomer->Assign(found.get());
    FCustomer->SetEnabled(true);
  } else {
    FCustomer->SetEnabled(false);
  }
  ShowCustomer();
  // Starts after the customer is on screen, so the name does not wait for the past visits.
  if (FCustomer->GetEnabled()) StartLastInfo();
}

// Chooses the view by FCustomer's Enabled flag, so callers set the record and the flag first.
void TFormNumberDisplay::ShowCustomer() {
  if (FCustomer->GetEnabled()) {
    LabelName->setText(FCustomer->GetFullName() + QStringLiteral("様\r\n") + FCustomer->GetKanaName());
    LabelCustomerInfo->setText(QStringLiteral(" [ID:") + QString::number(FCustomer->ID()) + QStringLiteral("] ") +
                               FCustomer->GetSexName() + QStringLiteral("性 ") + FCustomer->GetAgeText(1));
    LabelMessage->clear();
    PanelCustomer->show();
    ButtonOpenDetail->show();
  } else {
    LabelName->clear();
    LabelCustomerInfo->clear();
    LabelLastVisit->clear();
    LabelMessage->setText(QStringLiteral("未登録の電話番号です"));
    PanelCustomer->hide();
    ButtonRegist->show();
  }
  ButtonModPhoneBook->hide();
  // Paints at once instead of waiting for the event loop, because the load of the last visits that
  // may follow occupies the same thread.
  repaint();
}

void TFormNumberDisplay::StartLastInfo() {
  FSlip->SetEnabled(false);
  // The slip takes over the customer here; LoadLastSlips is later given just this slip.
  FSlip->AssignCustomer(FCustomer.get());
  // The slip module lives on the main thread: the load runs there, after this event.
  const int generation = FGeneration;
  QPointer<TFormNumberDisplay> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, generation] {
        // Checked again when the queued call runs, since the form may have been destroyed or
        // another number shown in the meantime.
        if (!self || generation != self->FGeneration) return;
        try {
          GetDModuleSlip()->LoadLastSlips(self->FSlip.get(), false);
          self->FSlip->SetEnabled(true);
        } catch (const std::exception&) {
          self->FSlip->SetEnabled(false);
        }
        // Runs after success and failure alike; the slip's Enabled flag tells LastInfoDone which
        // text to show.
        self->LastInfoDone();
      },
      Qt::QueuedConnection);
}

// Builds one block per visit type that has an earlier visit: type and staff member, then the date,
// then a planned next date if there is one. Types without an earlier visit are left out, so a
// customer with none sees just the heading.
void TFormNumberDisplay::LastInfoDone() {
  QString text = QStringLiteral("前回来店\r\n");
  if (FSlip->GetEnabled()) {
    for (TVesmarSlipVisitType* vt : *FSlip->VisitTypes()) {
      TVesmarSlipVisitType* previous = vt->PreviousVisit;
      TVesmarSlip* previousSlip = vt->PreviousSlip();
      if (!previous || !previousSlip) continue;
      const QString head = u'[' + vt->GetCaption() + u']';
      // As many blanks as the heading is wide, so the lines below start under the staff name: 8
      // blanks for "[カット]".
      const QString blanks(NumberDisplayCp932Length(head), u' ');
      text += head + (previous->Staff ? previous->Staff->GetFullName() : QStringLiteral("(担当者不明)")) +
              QStringLiteral("\r\n") + blanks + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), previousSlip->Date);
      // A value of 15 or less is not shown as a date, which covers an empty 0.
      if (previous->NextDate > 15)
        text += QStringLiteral("\r\n") + blanks + QStringLiteral("予定:") +
                FormatDateTime(QStringLiteral("m\"月\"d\"日\""), previous->NextDate);
      text += QStringLiteral("\r\n");
    }
  } else {
    text += QStringLiteral("情報を取得できませんでした");
  }
  LabelLastVisit->setText(text);
  repaint();
}

// Loads the current book, changes the one entry and writes the whole book back, so the other
// numbers survive. A book that exists but cannot be read ends the method before anything is
// written; a missing one starts empty. The result is true once the new file is in place.
bool TFormNumberDisplay::SavePhoneBookName(const QString& number, const QString& name) {
  const QString file = PhoneBookFileName();
  TStringList book;
  if (QFileInfo::exists(file)) {
    try {
      book.LoadFromFile(file);
    } catch (const std::exception&) {
      ShowMessage(QStringLiteral("電話番号リストの読み込みに失敗しました。\r\n設定を確認してください"));
      return false;
    }
  }
  try {
    book.SetValues(number, name);
    // Written beside and moved over the old file, so a failure leaves the old book whole.
    const QString temp = file + QStringLiteral(".tmp");
    // Numbers and the names of callers: never readable by others.
    book.SaveToFile(temp, TSharedFileKind::CustomerData);
    // QFile::rename does not overwrite an existing file, so the old book has to be removed before
    // the new one can take its name.
    QFile::remove(file);
    // QFile::rename reports failure by its result, not by an exception; throwing here leads it to
    // the same message as a failed write.
    if (!QFile::rename(temp, file)) throw std::runtime_error("rename");
  } catch (const std::exception&) {
    ShowMessage(QStringLiteral("電話番号リストの保存に失敗しました。\r\n設定を確認してください"));
    return false;
  }
  // Reached after a successful save, so the pop-up does not show a name that was not stored.
  ShowPhoneBookName(name);
  return true;
}

void TFormNumberDisplay::RegistPhoneBookClick() {
  QString name = QStringLiteral("新しい電話番号");
  if (!Dialogs().InputQuery(QStringLiteral("電話番号の登録"),
                            QStringLiteral("「") + FNumber + QStringLiteral("」の名前を入力してください"), name))
    return;
  // The dialog's result goes to the same method as a change of name: SetValues adds a number that
  // is not listed yet and replaces the name of one that is.
  SavePhoneBookName(FNumber, name);
}

void TFormNumberDisplay::ButtonModPhoneBookClick() {
  QString name = ControlHint(ButtonModPhoneBook);
  if (!Dialogs().InputQuery(QStringLiteral("電話番号の登録変更"),
                            QStringLiteral("「") + FNumber + QStringLiteral("」の新しい名前を入力してください"), name))
    return;
  SavePhoneBookName(FNumber, name);
}

void TFormNumberDisplay::ButtonOpenDetailClick() {
  if (!FCustomer->GetEnabled() || !OnEditCustomer) return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  // The record is read again before it is edited. The shop is the customer's own, else the current
  // one, else 0.
  dm->LoadCustomer(FCustomer->Shop ? FCustomer->Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0), FCustomer->ID(),
                   FCustomer.get());
  FCustomer->SetEnabled(true);
  const int result = OnEditCustomer(FCustomer.get());
  // 0 ends the method without saving. Other results save the record first; 2 then goes on to
  // check-in and 3 to a reservation, both skipped if the save fails.
  if (result == 0) return;
  if (dm->SaveCustomer(FCustomer.get(), false) <= 0) return;
  if (result == 2 && OnCheckIn) OnCheckIn(FCustomer.get());
  if (result == 3 && OnReserve) OnReserve(FCustomer.get());
}

void TFormNumberDisplay::UpdateRegistEntries() {
  popRegistNew->setEnabled(bool(OnRegistCustomer));
  popRegistExisting->setEnabled(bool(OnPickCustomer));
}

void TFormNumberDisplay::RegistNewClick() {
  if (!OnRegistCustomer) return;
  auto customer = TCustomer::New();
  if (!OnRegistCustomer(customer.get())) return;
  // Set after the dialog has closed, so the caller's number replaces whatever was entered as TEL
  // 1.
  customer->Address()->Tel1 = FNumber;
  TDModuleCustomer* dm = GetDModuleCustomer();
  if (dm->SaveCustomer(customer.get(), false, true) <= 0) {
    ShowError(QStringLiteral("顧客を登録できませんでした。もう一度「登録」から登録してください。"));
    return;
  }
  // The steps depend on each other from left to right: details are asked for if a handler is
  // connected, and saved if the user agrees and confirms the dialog. The error appears when that
  // second save fails; the customer from the first save remains, so the pop-up shows it either
  // way.
  if (OnEditCustomerInfo &&
      Dialogs().MessageDlg(QStringLiteral("詳細情報を入力しますか？"), TMsgDlgType::mtInformation, mbYes | mbNo) == mrYes &&
      OnEditCustomerInfo(customer.get()) && dm->SaveCustomer(customer.get(), false) <= 0)
    ShowError(QStringLiteral("詳細情報を保存できませんでした。顧客は登録されています。顧客の画面から入力し直してください。"));
  FCustomer->Assign(customer.get());
  FCustomer->SetEnabled(true);
  ShowCustomer();
}

void TFormNumberDisplay::RegistExistingClick() {
  if (!OnPickCustomer) return;
  std::unique_ptr<TCustomer> picked = OnPickCustomer();
  if (!picked) return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  auto customer = TCustomer::New();
  // The picked customer serves to identify the record; what is changed and saved below is the copy
  // loaded here.
  if (!dm->LoadCustomer(CustomerShopID(picked.get()), picked->ID(), customer.get())) {
    ShowError(QStringLiteral("顧客を読み込めませんでした。もう一度お試しください。"));
    return;
  }
  const QString question = QStringLiteral("%1\r\nの%2：「%3」を\r\n「%4」に変更しますか？");
  bool done = false;
  bool stored = false;
  // Offers TEL 1 and then TEL 2. Yes replaces that number, saves and ends the loop, No moves on to
  // the next, and Cancel leaves with nothing changed.
  for (int which = 1; which <= 2 && !done; ++which) {
    // A reference into the address, so the assignment below changes the record that is saved.
    QString& tel = which == 1 ? customer->Address()->Tel1 : customer->Address()->Tel2;
    const int answer = Dialogs().MessageDlg(
        question.arg(customer->GetCaption(), which == 1 ? QStringLiteral("TEL 1 ") : QStringLiteral("TEL 2 "), tel, FNumber),
        TMsgDlgType::mtInformation, mbYes | mbNo | mbCancel);
    if (answer == mrCancel) return;
    if (answer == mrYes) {
      tel = FNumber;
      stored = dm->SaveCustomer(customer.get(), false) > 0;
      done = true;
    }
  }
  // Both numbers were declined, so the user may edit the whole record instead. Declining this too,
  // or cancelling the editor, ends without saving.
  if (!done) {
    if (Dialogs().MessageDlg(customer->GetCaption() + QStringLiteral("\r\nの情報を表示しますか？"), TMsgDlgType::mtInformation,
                             mbYes | mbCancel) != mrYes ||
        !OnEditCustomerInfo || !OnEditCustomerInfo(customer.get()))
      return;
    stored = dm->SaveCustomer(customer.get(), false) > 0;
    const QString number = ExtractDigits(FNumber);
    // After free editing the caller's number may or may not be on the record, so both numbers are
    // compared by digits: "00-1111" matches "001111". The test for empty keeps a caller number
    // without digits from matching an empty TEL field.
    done = !number.isEmpty() &&
           (ExtractDigits(customer->Address()->Tel1) == number || ExtractDigits(customer->Address()->Tel2) == number);
  }
  if (!stored) {
    ShowError(QStringLiteral("顧客の電話番号を保存できませんでした。もう一度お試しください。"));
    return;
  }
  // The record was saved but does not carry the caller's number, so the pop-up keeps showing the
  // number as it was.
  if (!done) return;
  FCustomer->Assign(customer.get());
  FCustomer->SetEnabled(true);
  ShowCustomer();
  StartLastInfo();
}

void TFormNumberDisplay::closeEvent(QCloseEvent* event) {
  if (Environment) {
    // x() and y() include the window frame, as does the move() in the constructor, so the window
    // does not drift by the frame's size. Windows of different senders write the same two entries,
    // so the one closed last decides.
    Environment->WriteString(QStringLiteral("NumberDisplay"), QStringLiteral("LastLeft"), QString::number(x()));
    Environment->WriteString(QStringLiteral("NumberDisplay"), QStringLiteral("LastTop"), QString::number(y()));
  }
  event->accept();
}

// ---- controller ------------------------------------------------------------------------------

TFormNumberDisplay* TNumberDisplayController::ShowNumber(const QString& senderKey, const QString& number) {
  // Each sender key has its own window, found again for later calls. A new call from the same
  // sender replaces the number in its window, while another sender gets a second one.
  TFormNumberDisplay* form = FForms.value(senderKey);
  if (!form) {
    form = new TFormNumberDisplay();
    // Closing just hides the window, so the entry in FForms stays usable for the next call.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setProperty("Sender", senderKey);
    FForms.insert(senderKey, form);
    // Called once per window and before the first number is shown, so handlers connected here are
    // already known when ShowNumber updates the registration entries.
    if (OnFormCreated) OnFormCreated(form);
  }
  form->ShowNumber(number);
  return form;
}

// Gives null for a sender that has had no call yet; no window is created.
TFormNumberDisplay* TNumberDisplayController::Find(const QString& senderKey) const { return FForms.value(senderKey); }

TNumberDisplayController* NumberDisplayController() {
  static QPointer<TNumberDisplayController> controller;
  if (!controller) controller = new TNumberDisplayController();
  // A controller made before the application object exists has no parent at first and is adopted
  // by a later call. As a child of qApp it is destroyed with it, and the QPointer then turns null.
  if (!controller->parent() && qApp) controller->setParent(qApp);
  return controller;
}
