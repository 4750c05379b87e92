/*
 * Puts modal questions to the user through one replaceable service object, and builds the short
 * message and confirm functions on it. Dialogs() picks the service at each call: the one set with
 * SetDialogService, or else a built-in TDialogService that shows Qt's dialogs. TScriptedDialogs
 * sets itself as the service while it lives and answers from a queue instead. Its questions pass
 * through Take, which logs them, compares their kind with that of the next answer and throws if
 * they differ, so answers must be pushed in the order in which the questions will come.
 */
#include "ui/controls/VesmarDialogs.h"

#include "ui/controls/FileDialogs.h"

#include "core/support/StoreNotice.h"
#include "platform/db/DbSession.h"

#include <QApplication>
#include <QColorDialog>
#include <QFont>
#include <QFontDialog>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Null stands for RealService(), so nothing has to be set up before the first dialog. The pointer
// does not own the service: whoever sets one keeps it alive until it is replaced.
TDialogService* CurrentService = nullptr;

TDialogService& RealService() {
  static TDialogService service;
  return service;
}

// MessageDlg adds the buttons in this order and makes the first one present the default: for mbOK
// | mbCancel that is OK. A button missing here would neither be shown nor be accepted as a
// scripted result.
constexpr TMsgDlgBtn AllButtons[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore};

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
      return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
      break;
  }
  return QMessageBox::NoIcon;
}

// QMessageBox places its buttons by role, so the order on screen can differ from AllButtons. The
// role does not settle the result: MessageDlg finds that by the button pointer.
QMessageBox::ButtonRole RoleOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return QMessageBox::YesRole;
    case mbNo:
      return QMessageBox::NoRole;
    case mbOK:
      return QMessageBox::AcceptRole;
    case mbCancel:
    case mbAbort:
      return QMessageBox::RejectRole;
    default:
      return QMessageBox::ActionRole;
  }
}

// The result that Esc or closing the box gives.
int EscapeResult(TMsgDlgButtons buttons) {
  // The order of these tests is the preference: mbYes | mbNo | mbCancel gives mrCancel, while
  // mbYes | mbNo gives mrNo.
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  if (buttons & mbAbort) return mrAbort;
  if (buttons & mbOK) return mrOk;
  // Reached when the set holds nothing but Yes, Retry or Ignore. No button of the box has this
  // result, so MessageDlg then sets no escape button.
  return mrCancel;
}

// Type, Buttons, Value and Masked keep their defaults; Choose fills in Value afterwards.
TDialogQuestion Question(TDialogKind kind, const QString& caption, const QString& text) {
  TDialogQuestion q;
  q.Kind = kind;
  q.Caption = caption;
  q.Text = text;
  return q;
}

}  // namespace

QString DialogKindName(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Message:
      return QStringLiteral("Message");
    case TDialogKind::Input:
      return QStringLiteral("Input");
    case TDialogKind::OpenFile:
      return QStringLiteral("OpenFile");
    case TDialogKind::SaveFile:
      return QStringLiteral("SaveFile");
    case TDialogKind::Folder:
      return QStringLiteral("Folder");
    case TDialogKind::Color:
      return QStringLiteral("Color");
    case TDialogKind::Printer:
      return QStringLiteral("Printer");
    case TDialogKind::Form:
      return QStringLiteral("Form");
    case TDialogKind::Font:
      return QStringLiteral("Font");
  }
  return QString();
}

// Looked up anew on each call, so a change of service takes effect with the next question. A
// reference kept by a caller would go on naming the old service.
TDialogService& Dialogs() { return CurrentService ? *CurrentService : RealService(); }

// The returned pointer is null if the built-in service was in use. Passing that null back later
// restores it, which is what the destructor of TScriptedDialogs relies on.
TDialogService* SetDialogService(TDialogService* service) {
  TDialogService* previous = CurrentService;
  CurrentService = service;
  return previous;
}

// mtCustom has no caption of its own and takes the application's name.
QString MsgDlgCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStringLiteral("警告");
    case TMsgDlgType::mtError:
      return QStringLiteral("エラー");
    case TMsgDlgType::mtInformation:
      return QStringLiteral("情報");
    case TMsgDlgType::mtConfirmation:
      return QStringLiteral("確認");
    case TMsgDlgType::mtCustom:
      break;
  }
  return QApplication::applicationName();
}

QString MsgDlgButtonText(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return QStringLiteral("はい");
    case mbNo:
      return QStringLiteral("いいえ");
    case mbOK:
      return QStringLiteral("OK");
    case mbCancel:
      return QStringLiteral("キャンセル");
    case mbAbort:
      return QStringLiteral("中止");
    case mbRetry:
      return QStringLiteral("再試行");
    case mbIgnore:
      return QStringLiteral("無視");
  }
  return QString();
}

// Button bits and results are numbered differently: mbYes is 1 but mrYes is 6, mbOK is 4 but mrOk
// is 1. Both services use this one mapping. It takes a single button; a combination such as mbYes
// | mbNo gives mrNone.
int MsgDlgButtonResult(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
  }
  return mrNone;
}

// ---- the real dialogs ----

namespace {

// Qt lays its print dialog out for its English texts and fills its printer list when it is
// shown: then the lists take the room of what they show.
class TQtPrintDialog : public QPrintDialog {
 public:
  using QPrintDialog::QPrintDialog;

 protected:
  void showEvent(QShowEvent* event) override {
    // The base handler has to run first: the size hints below must count the printer names it
    // brings in.
    QPrintDialog::showEvent(event);
    for (QComboBox* combo : findChildren<QComboBox*>()) {
      combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      combo->setMinimumWidth(combo->sizeHint().width() + 16);
    }
    // Makes the layout take in the new minimum widths now, so that the sizeHint() below already
    // includes them.
    if (layout()) layout()->activate();
    // The dialog can grow here but not shrink: 500x400 with a hint of 560x380 becomes 560x400.
    resize(size().expandedTo(sizeHint()));
  }
};

}  // namespace

// The user's choices are written into the caller's printer. QDialog::Accepted is 1, the same
// number as mrOk, so a scripted Form answer with mrOk counts as a choice to print.
bool AskQtPrintDialog(QPrinter& printer, QWidget* parent) {
  TQtPrintDialog dialog(&printer, parent ? parent : QApplication::activeWindow());
  return Dialogs().ExecForm(dialog, QStringLiteral("QPrintDialog")) == QDialog::Accepted;
}

int TDialogService::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                               const QString& caption) {
  // Done before EscapeResult is asked, so that Esc in a box with an empty set gives mrOk, the
  // result of the one button shown.
  if (buttons == 0) buttons = mbOK;
  QMessageBox box(IconOf(type), caption.isEmpty() ? MsgDlgCaption(type) : caption, text,
                  QMessageBox::NoButton, QApplication::activeWindow());
  // For buttons with texts of their own, the return value of exec() is no TModalResult. Each
  // button is therefore kept with its result and looked up by clickedButton() afterwards.
  QList<QPair<QAbstractButton*, int>> results;
  QAbstractButton* escape = nullptr;
  const int escapeResult = EscapeResult(buttons);
  for (TMsgDlgBtn b : AllButtons) {
    if (!(buttons & b)) continue;
    QPushButton* button = box.addButton(MsgDlgButtonText(b), RoleOf(b));
    results.append({button, MsgDlgButtonResult(b)});
    if (MsgDlgButtonResult(b) == escapeResult) escape = button;
    if (results.size() == 1) box.setDefaultButton(button);
  }
  // Esc and the close box now count as a press of this button, so the loop below finds it like an
  // ordinary click.
  if (escape) box.setEscapeButton(escape);
  box.exec();
  for (const auto& [button, result] : results)
    if (box.clickedButton() == button) return result;
  // Reached when the box was closed without one of the listed buttons being recorded as clicked.
  return escapeResult;
}

// On Cancel the caller's value stays as it was. OK with an empty entry still gives true, so
// callers that need text must test for it.
bool TDialogService::InputQuery(const QString& caption, const QString& prompt, QString& value, bool masked) {
  QInputDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(value);
  dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("キャンセル"));
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.textValue();
  return true;
}

// The three file choosers differ in the mode they hand to RunFileDialog; a folder choice also has
// no filter.
bool TDialogService::OpenFileDialog(const QString& caption, const QString& filter, QString& fileName) {
  return RunFileDialog(caption, filter, fileName, TFileDialogMode::Open);
}

bool TDialogService::SaveFileDialog(const QString& caption, const QString& filter, QString& fileName) {
  return RunFileDialog(caption, filter, fileName, TFileDialogMode::Save);
}

bool TDialogService::SelectFolder(const QString& caption, QString& folder) {
  return RunFileDialog(caption, QString(), folder, TFileDialogMode::Folder);
}

bool TDialogService::SelectColor(const QString& caption, TColor& color) {
  const QColor chosen = QColorDialog::getColor(ToQColor(color), QApplication::activeWindow(), caption);
  // Cancel gives an invalid colour. Testing it before the conversion keeps the caller's colour
  // unchanged.
  if (!chosen.isValid()) return false;
  color = FromQColor(chosen);
  return true;
}

bool TDialogService::SelectFont(const QString& caption, QFont& font) {
  // On Cancel getFont returns the font it was given, so the flag is the one sign that tells Cancel
  // from a choice of the same font.
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, QApplication::activeWindow(), caption);
  if (!ok) return false;
  font = chosen;
  return true;
}

bool TDialogService::SelectPrinter(const QString& caption, QString& printerName) {
  QPrinter printer;
  if (!printerName.isEmpty()) printer.setPrinterName(printerName);
  TQtPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setWindowTitle(caption);
  // Runs exec() directly instead of Dialogs().ExecForm: this is already the service's own answer,
  // and TScriptedDialogs overrides the whole method.
  if (dialog.exec() != QDialog::Accepted) return false;
  printerName = printer.printerName();
  return true;
}

int TDialogService::ExecForm(QDialog& form, const QString& /*formName*/) { return form.exec(); }

void TDialogService::Beep() { QApplication::beep(); }

void TDialogService::PlaySoundFile(const QString& /*fileName*/) {
  // No sound back-end in the stack: wave files stay silent (never the system's default sound).
}

// Under TScriptedDialogs even these plain notices take an answer from the queue, which must be
// Message(mrOk).
void ShowMessage(const QString& text) { Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbOK); }
void ShowError(const QString& text) { Dialogs().MessageDlg(text, TMsgDlgType::mtError, mbOK); }
void ShowWarning(const QString& text) { Dialogs().MessageDlg(text, TMsgDlgType::mtWarning, mbOK); }

void ShowStoreNotice(const TStoreNotice& notice) {
  switch (notice.Kind) {
    case TStoreNotice::None:
      return;
    case TStoreNotice::Busy:
      ShowMessage(notice.Text);
      return;
    // The note is made before the box opens: ShowError returns only when the box is closed, and
    // other events are still handled in the meantime.
    case TStoreNotice::Failed:
      // The staff hear of the damage now: the background check's finding is not told again.
      if (notice.Damage) TDbSession::NoteDamageTold();
      ShowError(notice.Text);
      return;
    case TStoreNotice::Warning:
      ShowWarning(notice.Text);
      return;
  }
}
// Esc gives mrNo here, so it counts as a No.
bool ConfirmYesNo(const QString& text) {
  return Dialogs().MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}
int ConfirmYesNoCancel(const QString& text) {
  return Dialogs().MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
}
// Cancel stands before Retry in AllButtons, so it is the default button as well as the escape
// button: Enter and Esc both give false.
bool WarningRetryCancel(const QString& text) {
  return Dialogs().MessageDlg(text, TMsgDlgType::mtWarning, mbRetry | mbCancel) == mrRetry;
}
bool ConfirmYesCancel(const QString& text) {
  return Dialogs().MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbCancel) == mrYes;
}

// ---- the scripted service ----

TDialogAnswer TDialogAnswer::Message(int result) {
  // The result must belong to a button of the box that will be asked: mrOk does not answer a
  // Yes/No question.
  TDialogAnswer a;
  a.Kind = TDialogKind::Message;
  a.Result = result;
  return a;
}
TDialogAnswer TDialogAnswer::Input(const QString& text) {
  TDialogAnswer a;
  a.Kind = TDialogKind::Input;
  a.Value = text;
  return a;
}
TDialogAnswer TDialogAnswer::InputCancel() {
  TDialogAnswer a;
  a.Kind = TDialogKind::Input;
  a.Result = mrCancel;
  return a;
}
// Result stays at its default mrOk, which the choosers read as chosen. For a colour or font the
// value must be text that SelectColor or SelectFont can convert back.
TDialogAnswer TDialogAnswer::Choice(TDialogKind kind, const QString& value) {
  TDialogAnswer a;
  a.Kind = kind;
  a.Value = value;
  return a;
}
TDialogAnswer TDialogAnswer::Cancelled(TDialogKind kind) {
  TDialogAnswer a;
  a.Kind = kind;
  a.Result = mrCancel;
  return a;
}
// The map is walked in key order, so the edits are filled by name and not in the order of
// insertion.
TDialogAnswer TDialogAnswer::Form(int result, QMap<QString, QString> texts) {
  TDialogAnswer a;
  a.Kind = TDialogKind::Form;
  a.Result = result;
  a.Texts = std::move(texts);
  return a;
}
TDialogAnswer TDialogAnswer::FormDriven(std::function<int(QDialog&)> drive) {
  TDialogAnswer a;
  a.Kind = TDialogKind::Form;
  a.Drive = std::move(drive);
  return a;
}

// Scripted services may be nested if they end in reverse order, as local objects do: each puts
// back the service it found.
TScriptedDialogs::TScriptedDialogs() { FPrevious = SetDialogService(this); }

// Answers still in the queue are dropped silently; Pending() tells beforehand whether some were
// not used.
TScriptedDialogs::~TScriptedDialogs() { SetDialogService(FPrevious); }

void TScriptedDialogs::Push(TDialogAnswer answer) { FAnswers.push_back(std::move(answer)); }

TDialogAnswer TScriptedDialogs::Take(const TDialogQuestion& question) {
  // Logged before the checks, so Last() also shows a question that is about to fail.
  FLog.append(question);
  QString problem;
  // The empty test must come first, as front() needs an element. Each arg() call fills its markers
  // in one pass, so a percent sign in a caption or text is not taken for a marker.
  if (FAnswers.empty())
    problem = QStringLiteral("unscripted %1 dialog: \"%2\" / \"%3\"")
                  .arg(DialogKindName(question.Kind), question.Caption, question.Text);
  else if (FAnswers.front().Kind != question.Kind)
    problem = QStringLiteral("%1 dialog asked while a %4 answer was next: \"%2\" / \"%3\"")
                  .arg(DialogKindName(question.Kind), question.Caption, question.Text,
                       DialogKindName(FAnswers.front().Kind));
  if (!problem.isEmpty()) {
    // The callback runs before the throw, so the problem is reported even if code in between
    // catches the exception. A mismatched answer stays in the queue.
    if (OnUnscripted) OnUnscripted(problem);
    throw EUnscriptedDialog(problem);
  }
  TDialogAnswer answer = std::move(FAnswers.front());
  FAnswers.pop_front();
  return answer;
}

int TScriptedDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 const QString& caption) {
  TDialogQuestion q;
  q.Kind = TDialogKind::Message;
  q.Caption = caption.isEmpty() ? MsgDlgCaption(type) : caption;
  q.Text = text;
  q.Type = type;
  // Same fallback as in the real service, so mrOk also answers a question with an empty set.
  q.Buttons = buttons == 0 ? mbOK : buttons;
  const TDialogAnswer a = Take(q);
  // An answer no button of the box could give is a mistake of the script.
  for (TMsgDlgBtn b : AllButtons)
    if ((q.Buttons & b) && MsgDlgButtonResult(b) == a.Result) return a.Result;
  // An example is mrOk for a Yes/No box. The number is put in first, as it cannot contain a marker
  // while the text might. The answer has already left the queue here.
  const QString problem = QStringLiteral("scripted result %1 is no button of \"%2\"").arg(a.Result).arg(text);
  if (OnUnscripted) OnUnscripted(problem);
  throw EUnscriptedDialog(problem);
}

bool TScriptedDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value,
                                  bool masked) {
  TDialogQuestion q;
  q.Kind = TDialogKind::Input;
  q.Caption = caption;
  q.Text = prompt;
  q.Value = masked ? QString() : value;  // a masked entry is never logged
  q.Masked = masked;
  const TDialogAnswer a = Take(q);
  if (a.Result != mrOk) return false;
  value = a.Value;
  return true;
}

// The question is taken by value so that the offered value can be added to it for the log. The
// caller's value changes only when the answer is mrOk.
bool TScriptedDialogs::Choose(TDialogQuestion question, QString& value) {
  question.Value = value;
  const TDialogAnswer a = Take(question);
  if (a.Result != mrOk) return false;
  value = a.Value;
  return true;
}

bool TScriptedDialogs::OpenFileDialog(const QString& caption, const QString& filter, QString& fileName) {
  return Choose(Question(TDialogKind::OpenFile, caption, filter), fileName);
}
bool TScriptedDialogs::SaveFileDialog(const QString& caption, const QString& filter, QString& fileName) {
  return Choose(Question(TDialogKind::SaveFile, caption, filter), fileName);
}
bool TScriptedDialogs::SelectFolder(const QString& caption, QString& folder) {
  return Choose(Question(TDialogKind::Folder, caption, QString()), folder);
}
// The colour travels as text so that Choose can serve it too; it is converted back only after a
// choice.
bool TScriptedDialogs::SelectColor(const QString& caption, TColor& color) {
  QString value = ColorToString(color);
  if (!Choose(Question(TDialogKind::Color, caption, QString()), value)) return false;
  color = StringToColor(value);
  return true;
}
bool TScriptedDialogs::SelectFont(const QString& caption, QFont& font) {
  QString value = font.toString();
  if (!Choose(Question(TDialogKind::Font, caption, QString()), value)) return false;
  QFont chosen;
  // Text that QFont cannot read gives false, as a cancelled dialog does, and the caller's font is
  // kept.
  if (!chosen.fromString(value)) return false;
  font = chosen;
  return true;
}
bool TScriptedDialogs::SelectPrinter(const QString& caption, QString& printerName) {
  return Choose(Question(TDialogKind::Printer, caption, QString()), printerName);
}

// The form is not shown here, so what it does in showEvent does not happen unless Drive shows it.
int TScriptedDialogs::ExecForm(QDialog& form, const QString& formName) {
  TDialogQuestion q;
  q.Kind = TDialogKind::Form;
  q.Caption = form.windowTitle();
  q.Text = formName;
  const TDialogAnswer a = Take(q);
  form.setResult(0);  // as exec() does: not the result of the form's last showing
  // Texts go in before Drive runs, so it finds the edits filled. setText() emits textChanged but
  // not textEdited.
  for (auto it = a.Texts.cbegin(); it != a.Texts.cend(); ++it) {
    QLineEdit* edit = form.findChild<QLineEdit*>(it.key());
    if (!edit) {
      const QString problem = QStringLiteral("form %1 has no edit %2").arg(formName, it.key());
      if (OnUnscripted) OnUnscripted(problem);
      throw EUnscriptedDialog(problem);
    }
    edit->setText(it.value());
  }
  // The value Drive returns replaces Result, which is used only when no function was given.
  if (a.Drive) return a.Drive(form);
  return a.Result;
}
