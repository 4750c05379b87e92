#pragma once
// The layout sweep: every page and dialog reachable from the main window, its hubs and the
// reception page is opened in turn on the started window and checked (LayoutCheck.h).
//
// The windows are a registry (LayoutSweepWindows.cpp): one line per window, its name and how
// staff open it. A page opened through the main window is checked in the main window; a
// modal form is checked when it would block (the sweep answers every modal question itself:
// a form is shown, checked, hidden and closed with Cancel, a message is answered with its
// Cancel, No or OK button, an input or chooser is cancelled); a window that shows itself
// without blocking is checked by its line (Check). A line may drive a form before it is
// closed (OnForm), to reach the dialogs the form opens.

#include "shell/layout/LayoutCheck.h"
#include "ui/controls/VesmarDialogs.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QDialog;
class QWidget;
class TFormCustomChild;
class TFormVesmarMain;
class TXvButton;

class TLayoutSweep : public TDialogService {
 public:
  TLayoutSweep(TFormVesmarMain* main, const QRect& workArea);
  ~TLayoutSweep() override;

  TFormVesmarMain* Main() const { return FMain; }
  TLayoutCheck& Checker() { return FCheck; }

  // ---- what the lines use ----
  // Clicks a command button of the main window (by object name) and checks the page shown.
  void ShowMainPage(const QString& buttonName);
  // Shows a page through the show routine and checks it in the main window.
  void ShowPage(TFormCustomChild* page, QWidget* backPage = nullptr);
  // Clicks a button of the page in front (by object name); a page it opens is checked.
  void ClickPageButton(TFormCustomChild* page, const QString& buttonName);
  // Checks the main window with the page in front now, each tab of its tab controls in turn.
  void CheckMain();
  // Opens the page (ShowPage), checks it and then clicks each enabled button of it in turn
  // (the page shown again before each): the forms a button opens are checked, a page it
  // opens is checked and walked too, down to depth pages. A page is walked once.
  void Walk(TFormCustomChild* page, QWidget* backPage = nullptr, int depth = 2);
  // Buttons the walk never clicks (page object name, button object name): commands that end
  // the program or hand over to a program outside it; they open no window of their own.
  static const QMap<QString, QString>& CommandsWithoutWindow();
  // Checks a window shown without blocking (shown first when hidden), then hides it when the
  // sweep showed it.
  void Check(QWidget* window, const QString& name = QString());
  // The next form of that class (its class name as the dialog service gets it) is driven by
  // the action before it is checked and closed; the action may open further forms.
  void OnForm(const QString& formClass, std::function<void(QDialog&)> action);
  // A modal form's result instead of Cancel (once), for a step that must go on past it.
  void AnswerForm(const QString& formClass, int result);

  // The messages the sweep answered (listed, not failures).
  QStringList Messages;
  // Failures of the sweep itself (a line that could not open its window).
  QStringList Errors;

  // ---- TDialogService ----
  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, const QString& caption) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool masked) override;
  bool OpenFileDialog(const QString& caption, const QString& filter, QString& fileName) override;
  bool SaveFileDialog(const QString& caption, const QString& filter, QString& fileName) override;
  bool SelectFolder(const QString& caption, QString& folder) override;
  bool SelectColor(const QString& caption, TColor& color) override;
  bool SelectFont(const QString& caption, QFont& font) override;
  bool SelectPrinter(const QString& caption, QString& printerName) override;
  int ExecForm(QDialog& form, const QString& formName) override;
  void Beep() override {}
  void PlaySoundFile(const QString&) override {}

  // Runs one line: its name heads the windows it checks; picture names its pictures.
  void Run(const QString& name, const std::function<void(TLayoutSweep&)>& open, const QString& picture = QString());
  // Where pictures go (empty: none): each checked window is saved as <name>.png.
  QString ShotDir;
  // Only these windows are pictured (empty: all).
  QStringList ShotNames;
  // Where the pictures of the lines that name one go (empty: none): the line's first window
  // as <picture>.png, each form it opens as <picture>_<form class>.png.
  QString PictureDir;

  // ---- the print sweep ----
  // Where the printouts go (empty: nothing is printed). On a PC without a printer every print
  // dialog the sweep meets is driven: 印刷プレビュー must show a preview of at least one page,
  // and 印刷実行 must write a PDF file (the sweep names the file when asked) that poppler reads
  // back with at least one page and some text; its printer list must offer and stand on the
  // PDF file output. Every preview form met anywhere is written into a PDF and read back the
  // same way, and so is a PDF file asked outside a dialog (a command that prints straight).
  // An error message about printing is a failure wherever it shows; a warning shown instead
  // of a preview or a print (nothing to print in that state) is listed as such.
  QString PrintDir;
  QStringList Printed;        // "<window> | <what>: <pages>ページ <characters>文字"
  QStringList PrintFailures;  // "<window> | <problem>"

 private:
  QString WindowName(QWidget* window, const QString& given) const;
  void Shoot(QWidget* window, const QString& name);
  // Checks the window, then each tab of each of its visible tab controls.
  void CheckWithTabs(QWidget* window, const QString& name);
  // The print sweep's steps (PrintDir set).
  void CheckPreviewForm(QDialog& form, const QString& name);
  bool DrivePrintDialog(QDialog& form, const QString& name);
  void ReadBackPrintout(const QString& file, const QString& name, const QString& what);
  void ReadBackAskedPrintouts(const QString& name, const QString& what);
  QString NextPrintoutFile();

  TFormVesmarMain* FMain;
  TLayoutCheck FCheck;
  TDialogService* FPrevious = nullptr;
  QString FLine;
  QStringList FFormStack;
  QMap<QString, std::function<void(QDialog&)>> FFormActions;
  QMap<QString, int> FFormResults;
  QList<QWidget*> FWalked;
  QString FPicture;
  QString FFormClass;
  bool FPictured = false;
  int FPrintouts = 0;
  int FPreviews = 0;
  QStringList FAskedPdfs;
  QStringList FPrintMessages;
  QStringList FPrintWarnings;
  QString FPendingPrint;
};

// One window of the registry.
struct TLayoutSweepWindow {
  QString Name;
  std::function<void(TLayoutSweep&)> Open;
  QString Picture = QString();  // the file name of its pictures (scripts/screenshots.sh)
};

// Every window the sweep opens, in order.
const std::vector<TLayoutSweepWindow>& LayoutSweepWindows();
