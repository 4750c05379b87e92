#pragma once
// The one service through which every modal question of the program goes: message dialogs,
// input boxes, file, folder, colour, font and printer choosers, and the program's own modal forms.
//
// The program calls Dialogs() and never QMessageBox, QInputDialog or QDialog::exec directly,
// so that tests can replace the real service by TScriptedDialogs: it answers from a list of
// answers pushed beforehand and records every question asked. A question for which no
// answer was pushed (or whose kind differs from the next answer's) raises
// EUnscriptedDialog at once, so a test fails instead of hanging on a dialog.
//
// Sounds: Qt Multimedia is not part of the stack, so wave files are not played (the
// default TDialogService::PlaySoundFile does nothing) and Beep() is QApplication::beep.

#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QMap>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

struct TStoreNotice;

class QDialog;
class QFont;
class QPrinter;
class QWidget;

// Modal results, numbered as the original numbers them.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message dialog (a set: or them together).
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

enum class TDialogKind { Message, Input, OpenFile, SaveFile, Folder, Color, Printer, Form, Font };
QString DialogKindName(TDialogKind kind);

// One question as asked (the log of TScriptedDialogs holds these).
struct TDialogQuestion {
  TDialogKind Kind = TDialogKind::Message;
  QString Caption;
  QString Text;  // message text, input prompt, chooser filter, form class name
  TMsgDlgType Type = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = 0;
  QString Value;  // the value offered (input text, file name, folder, printer, colour)
  bool Masked = false;
};

class EUnscriptedDialog : public Exception {
 public:
  using Exception::Exception;
};

class TDialogService {
 public:
  virtual ~TDialogService() = default;

  // A message dialog; gives the modal result of the button pressed (Esc/closing gives the
  // result of Cancel, No or OK, in that order of preference, as present in the buttons).
  virtual int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                         const QString& caption = QString());
  // An input box; true on OK, then value holds the entry. Masked shows "*".
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool masked = false);
  // Choosers; true when the user chose, then the in/out value holds the choice.
  virtual bool OpenFileDialog(const QString& caption, const QString& filter, QString& fileName);
  virtual bool SaveFileDialog(const QString& caption, const QString& filter, QString& fileName);
  virtual bool SelectFolder(const QString& caption, QString& folder);
  virtual bool SelectColor(const QString& caption, TColor& color);
  // The font dialog; scripted answers give the font as QFont::toString() writes it.
  virtual bool SelectFont(const QString& caption, QFont& font);
  virtual bool SelectPrinter(const QString& caption, QString& printerName);
  // Shows one of the program's own forms modally; gives its result (a TModalResult).
  virtual int ExecForm(QDialog& form, const QString& formName);

  virtual void Beep();
  virtual void PlaySoundFile(const QString& fileName);
};

// The service in use: the real one unless a test installed another.
TDialogService& Dialogs();
// Installs a service (nullptr restores the real one); gives the one it replaced back.
TDialogService* SetDialogService(TDialogService* service);

// Qt's print dialog for the printer, through the service (form name "QPrintDialog"), its
// lists wide enough for their Japanese texts; true when the user chose to print.
bool AskQtPrintDialog(QPrinter& printer, QWidget* parent = nullptr);

// Japanese captions of the message-dialog types and buttons.
QString MsgDlgCaption(TMsgDlgType type);
QString MsgDlgButtonText(TMsgDlgBtn button);  // "はい", "いいえ", "OK", "キャンセル" ...
int MsgDlgButtonResult(TMsgDlgBtn button);

// Short forms used across the program.
void ShowMessage(const QString& text);         // information, OK
void ShowError(const QString& text);           // error, OK
void ShowWarning(const QString& text);         // warning, OK
bool ConfirmYesNo(const QString& text);        // confirmation, true on Yes
int ConfirmYesNoCancel(const QString& text);   // mrYes, mrNo or mrCancel
bool WarningRetryCancel(const QString& text);  // true on Retry
bool ConfirmYesCancel(const QString& text);    // true on Yes
// What a data module's store had to tell (core/support/StoreNotice.h): Busy as information,
// Failed as an error (a damaged database then noted as told), Warning as a warning; nothing
// for an empty notice. The caller of the store shows it once.
void ShowStoreNotice(const TStoreNotice& notice);

// ---- the scripted service of the tests ----

struct TDialogAnswer {
  TDialogKind Kind = TDialogKind::Message;
  int Result = mrOk;                   // message and form results; choosers: mrOk = chosen, else cancelled
  QString Value;                       // text, file, folder, printer; colour as "$00BBGGRR"
  QMap<QString, QString> Texts;        // forms: QLineEdit objectName -> text set before the result
  std::function<int(QDialog&)> Drive;  // forms: drives the form (clicks...) and gives the result

  static TDialogAnswer Message(int result);
  static TDialogAnswer Input(const QString& text);  // OK with the text
  static TDialogAnswer InputCancel();
  static TDialogAnswer Choice(TDialogKind kind, const QString& value);  // chosen
  static TDialogAnswer Cancelled(TDialogKind kind);
  static TDialogAnswer Form(int result, QMap<QString, QString> texts = {});
  static TDialogAnswer FormDriven(std::function<int(QDialog&)> drive);
};

class TScriptedDialogs : public TDialogService {
 public:
  TScriptedDialogs();            // installs itself
  ~TScriptedDialogs() override;  // restores the previous service

  void Push(TDialogAnswer answer);
  int Pending() const { return static_cast<int>(FAnswers.size()); }
  const QList<TDialogQuestion>& Log() const { return FLog; }
  const TDialogQuestion& Last() const { return FLog.last(); }
  int Beeps() const { return FBeeps; }
  const QStringList& Sounds() const { return FSounds; }
  // Called before EUnscriptedDialog is raised (tests put ADD_FAILURE here).
  std::function<void(const QString&)> OnUnscripted;

  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                 const QString& caption = QString()) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                  bool masked = false) override;
  bool OpenFileDialog(const QString& caption, const QString& filter, QString& fileName) override;
  bool SaveFileDialog(const QString& caption, const QString& filter, QString& fileName) override;
  bool SelectFolder(const QString& caption, QString& folder) override;
  bool SelectColor(const QString& caption, TColor& color) override;
  bool SelectFont(const QString& caption, QFont& font) override;
  bool SelectPrinter(const QString& caption, QString& printerName) override;
  int ExecForm(QDialog& form, const QString& formName) override;
  void Beep() override { ++FBeeps; }
  void PlaySoundFile(const QString& fileName) override { FSounds.append(fileName); }

 private:
  TDialogAnswer Take(const TDialogQuestion& question);
  bool Choose(TDialogQuestion question, QString& value);

  std::deque<TDialogAnswer> FAnswers;
  QList<TDialogQuestion> FLog;
  QStringList FSounds;
  int FBeeps = 0;
  TDialogService* FPrevious = nullptr;
};
