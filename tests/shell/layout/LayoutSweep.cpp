/*
 * Takes the running application from window to window, hands each to the layout checker and, when
 * the folders are set, saves pictures and tries out printing. While the object lives it is the
 * dialog service, so forms, messages and save questions raised by a click come back into ExecForm,
 * MessageDlg and SaveFileDialog, nested inside Run. FLine and FFormStack hold the place in that
 * nesting, from which WindowName builds the name findings are listed under. PDF files are handed
 * out first, collected in FAskedPdfs, and read back once the click that asked for them has
 * returned. Run clears the per-line state first, so OnForm and AnswerForm must be called from
 * within the line's open function.
 */
#include "shell/layout/LayoutSweep.h"

#include "shell/start/FormVesmarMain.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"
#include "ui/printing/LRPreview.h"
#include "ui/printing/VesmarPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Handling one batch of events can post more, such as layout requests, so a single pass may leave
// a window half laid out.
void LayoutSweepSettle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A visible, enabled button of the form with one of the captions, clicked by the caller.
std::function<void()> LayoutSweepButton(QDialog& form, const QStringList& captions) {
  for (TXvButton* b : form.findChildren<TXvButton*>()) {
    const QString text = QString(b->Caption()).remove(u'&');
    // findChildren also descends into child dialogs, hence the window() test. The caption must
    // match whole once '&' is gone: "&プレビュー" matches "プレビュー", but "印刷実行(&P)" becomes "印刷実行(P)" and
    // does not match "印刷実行".
    if (b->window() == &form && b->isVisibleTo(&form) && b->isEnabled() && captions.contains(text)) {
      // The click comes later, and the button may be gone by then; the guarded pointer turns that
      // click into a no-op.
      QPointer<TXvButton> button(b);
      return [button] {
        if (button) button->Click();
      };
    }
  }
  // Plain Qt buttons are a fallback, tried when no TXvButton matched.
  for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
    const QString text = b->text().remove(u'&');
    if (b->window() == &form && b->isVisibleTo(&form) && b->isEnabled() && captions.contains(text)) {
      QPointer<QAbstractButton> button(b);
      return [button] {
        if (button) button->click();
      };
    }
  }
  // An empty function tests as false, so callers can use the result as a yes/no answer too.
  return {};
}

const QStringList& LayoutSweepPreviewCaptions() {
  static const QStringList captions{QStringLiteral("印刷プレビュー"), QStringLiteral("プレビュー")};
  return captions;
}

const QStringList& LayoutSweepPrintCaptions() {
  static const QStringList captions{QStringLiteral("印刷実行")};
  return captions;
}

bool LayoutSweepIsPreviewForm(QDialog& form) {
  return qobject_cast<TFormLRPreview*>(&form) || qobject_cast<TFormPreview*>(&form);
}

// A print dialog: a form with 印刷実行 beside a preview button, that is no preview itself.
bool LayoutSweepIsPrintDialog(QDialog& form) {
  return !LayoutSweepIsPreviewForm(form) && LayoutSweepButton(form, LayoutSweepPrintCaptions()) &&
         LayoutSweepButton(form, LayoutSweepPreviewCaptions());
}

QString LayoutSweepRun(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  // This is also false when the program cannot be started, so a missing tool gives an empty
  // string, just as a timeout does. After kill() the second wait lets the process end before
  // QProcess is destroyed.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TLayoutSweep::TLayoutSweep(TFormVesmarMain* main, const QRect& workArea) : FMain(main), FCheck(workArea) {
  FPrevious = SetDialogService(this);
}

// Puts back the service found at construction, so nested sweeps must be destroyed in reverse order
// of creation.
TLayoutSweep::~TLayoutSweep() { SetDialogService(FPrevious); }

// Line "A" with forms "B" and "C" open gives "A > B > C". The window's own title is added just
// when no form is open, no name was given and it is not the main window.
QString TLayoutSweep::WindowName(QWidget* window, const QString& given) const {
  QString name = FLine;
  for (const QString& form : FFormStack) name += QStringLiteral(" > ") + form;
  if (!given.isEmpty()) name += QStringLiteral(" > ") + given;
  else if (window && window != FMain && FFormStack.isEmpty())
    name += QStringLiteral(" > ") + window->windowTitle();
  return name;
}

void TLayoutSweep::Shoot(QWidget* window, const QString& name) {
  // Names ending in ']' are the tab views made by CheckWithTabs; they get no picture in
  // PictureDir, but may still get one in ShotDir.
  if (!PictureDir.isEmpty() && !FPicture.isEmpty() && !name.endsWith(u']')) {
    // Outside a form, FPictured lets just the first window of the line through. Inside a form the
    // class is appended, so picture "order" and form class "TFormX" give order_TFormX.png.
    const QString file = FFormStack.isEmpty() ? (FPictured ? QString() : FPicture) : FPicture + u'_' + FFormClass;
    if (!file.isEmpty()) {
      QDir().mkpath(PictureDir);
      window->grab().save(QDir(PictureDir).filePath(file + QStringLiteral(".png")));
      if (FFormStack.isEmpty()) FPictured = true;
    }
  }
  if (ShotDir.isEmpty()) return;
  if (!ShotNames.isEmpty() && !ShotNames.contains(name)) return;
  QString file = name;
  // A run of forbidden characters and spaces becomes one underscore: "A > B [C]" is saved as
  // A_B_[C].png. ShotNames is compared with the name before this change.
  file.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>| ]+")), QStringLiteral("_"));
  QDir().mkpath(ShotDir);
  window->grab().save(QDir(ShotDir).filePath(file + QStringLiteral(".png")));
}

// FWalked is deliberately not among the things reset: a page walked by one line is skipped by
// later ones.
void TLayoutSweep::Run(const QString& name, const std::function<void(TLayoutSweep&)>& open, const QString& picture) {
  FLine = name;
  FPicture = picture;
  FPictured = false;
  FFormStack.clear();
  FFormActions.clear();
  FFormResults.clear();
  try {
    open(*this);
  } catch (const std::exception& e) {
    Errors << name + QStringLiteral(": ") + QString::fromUtf8(e.what());
  }
  LayoutSweepSettle();
  ReadBackAskedPrintouts(name, QStringLiteral("印刷"));
  // ExecForm removes an action when its form opens, so whatever is left belongs to forms that
  // never appeared. Unused AnswerForm results are not reported.
  if (!FFormActions.isEmpty())
    Errors << name + QStringLiteral(": 開かれなかったフォーム ") + QStringList(FFormActions.keys()).join(QStringLiteral(", "));
}

void TLayoutSweep::CheckWithTabs(QWidget* window, const QString& name) {
  FCheck.CheckWindow(window, name);
  Shoot(window, name);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    // Tab controls on a page that is not current count as hidden here and are passed over.
    if (!tabs->isVisibleTo(window) || tabs->window() != window) continue;
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (i == current || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      tabs->setCurrentIndex(i);
      LayoutSweepSettle();
      const QString tabName = name + QStringLiteral(" [") + tabs->tabText(i) + u']';
      FCheck.CheckWindow(window, tabName);
      Shoot(window, tabName);
    }
    // The first tab is restored so that later steps, such as the button clicks of Walk, find the
    // window as it was.
    tabs->setCurrentIndex(current);
    LayoutSweepSettle();
  }
}

void TLayoutSweep::CheckMain() {
  LayoutSweepSettle();
  CheckWithTabs(FMain, FLine);
}

const QMap<QString, QString>& TLayoutSweep::CommandsWithoutWindow() {
  // Walk looks up the keys, built as page object name, '/', button object name; the values just
  // say why the button is left out.
  static const QMap<QString, QString> commands{
      {QStringLiteral("FormOption/ButtonTableRebuild"), QStringLiteral("修復: 修復プログラムに引き継いでプログラムを終了する")},
      {QStringLiteral("FormCommunicate/ButtonRecv"), QStringLiteral("受信: 受信プログラムに引き継いでプログラムを終了する")},
  };
  return commands;
}

void TLayoutSweep::Walk(TFormCustomChild* page, QWidget* backPage, int depth) {
  if (!page || FWalked.contains(page)) return;
  // Marked before any button is clicked, so pages that open each other do not recurse forever.
  FWalked << page;
  const QString line = FLine;
  ::ShowPage(page, backPage);
  if (ActivePage() != page) {
    Errors << line + QStringLiteral(": ページが表示されない");
    return;
  }
  CheckMain();
  // The list is fixed before the first click. Guarded pointers are needed because a click may
  // destroy buttons still waiting in it.
  QList<QPointer<TXvButton>> buttons;
  for (TXvButton* b : page->findChildren<TXvButton*>())
    if (b != page->ButtonBack && b != page->ButtonHelp && b->isVisibleTo(page) && b->isEnabled() &&
        !CommandsWithoutWindow().contains(page->objectName() + u'/' + b->objectName()))
      buttons << b;
  for (const QPointer<TXvButton>& b : buttons) {
    if (!b) continue;
    if (ActivePage() != page) ::ShowPage(page, backPage);
    // Asked again because an earlier click may have hidden or disabled this button.
    if (!b->isVisibleTo(page) || !b->isEnabled()) continue;
    FLine = line + QStringLiteral(" > ") + QString(b->Caption()).replace(QStringLiteral("\r\n"), QString()).remove(u'\n');
    // ExecForm pops its title on a normal return; one left by an exception would otherwise prefix
    // the names under this button.
    FFormStack.clear();
    try {
      b->Click();
    } catch (const std::exception& e) {
      Errors << FLine + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    LayoutSweepSettle();
    // Read back per button, while FLine still names the one that asked for the file.
    ReadBackAskedPrintouts(FLine, QStringLiteral("印刷"));
    QWidget* now = ActivePage();
    if (now != page) {
      if (auto* child = qobject_cast<TFormCustomChild*>(now); child && !FWalked.contains(child)) {
        // With depth 2 the first page and the pages it opens are walked, while pages opened from
        // those are just checked. A page that is just checked is not marked, so it can still be
        // walked when reached another way.
        if (depth > 1)
          Walk(child, page, depth - 1);
        else
          CheckMain();
      }
    }
  }
  FLine = line;
  if (ActivePage() != page) ::ShowPage(page, backPage);
}

void TLayoutSweep::ShowMainPage(const QString& buttonName) {
  TXvButton* button = FMain->CommandButton(buttonName);
  // isHidden() looks at the button's own state, so a button that is out of sight because its
  // parent is not shown still passes.
  if (!button || !button->isEnabled() || button->isHidden()) {
    Errors << FLine + QStringLiteral(": メイン画面のボタン ") + buttonName + QStringLiteral(" を押せない");
    return;
  }
  button->Click();
  CheckMain();
}

void TLayoutSweep::ShowPage(TFormCustomChild* page, QWidget* backPage) {
  ::ShowPage(page, backPage);
  if (ActivePage() != page) {
    Errors << FLine + QStringLiteral(": ページが表示されない");
    return;
  }
  CheckMain();
}

void TLayoutSweep::ClickPageButton(TFormCustomChild* page, const QString& buttonName) {
  TXvButton* button = page ? page->findChild<TXvButton*>(buttonName) : nullptr;
  if (!button || !button->isEnabled() || !button->isVisibleTo(page)) {
    Errors << FLine + QStringLiteral(": ボタン ") + buttonName + QStringLiteral(" を押せない");
    return;
  }
  QWidget* before = ActivePage();
  button->Click();
  LayoutSweepSettle();
  // A modal form opened by the click has already been checked in ExecForm, so just a change of
  // page needs a check here.
  if (ActivePage() != before) CheckMain();
}

void TLayoutSweep::Check(QWidget* window, const QString& name) {
  if (!window) {
    Errors << FLine + QStringLiteral(": ウィンドウがない");
    return;
  }
  // True when the sweep has to show the window itself; a window that was already open is left
  // open.
  const bool shown = !window->isVisible();
  if (shown) window->show();
  LayoutSweepSettle();
  CheckWithTabs(window, WindowName(window, name));
  if (shown) window->hide();
}

void TLayoutSweep::OnForm(const QString& formClass, std::function<void(QDialog&)> action) {
  // There is one action per class: a second call before the form opens replaces the first.
  FFormActions.insert(formClass, std::move(action));
}

void TLayoutSweep::AnswerForm(const QString& formClass, int result) { FFormResults.insert(formClass, result); }

// Stands in for the modal loop: it returns without waiting for a user, and forms opened by the
// action or by clicks enter it again.
int TLayoutSweep::ExecForm(QDialog& form, const QString& formName) {
  form.show();
  LayoutSweepSettle();
  FFormStack << (form.windowTitle().isEmpty() ? formName : form.windowTitle());
  // Kept in a local because a nested form overwrites FFormClass.
  const QString outerClass = FFormClass;
  FFormClass = formName;
  const QString name = WindowName(&form, QString());
  CheckWithTabs(&form, name);
  if (auto action = FFormActions.find(formName); action != FFormActions.end()) {
    const std::function<void(QDialog&)> run = action.value();
    // Removed before it runs, so a second form of the same class opened by the action is not
    // driven by it again, and the action may register a new one.
    FFormActions.erase(action);
    run(form);
    LayoutSweepSettle();
  }
  bool printed = false;
  if (!PrintDir.isEmpty() && form.isVisible()) {
    if (LayoutSweepIsPreviewForm(form))
      CheckPreviewForm(form, name);
    else if (LayoutSweepIsPrintDialog(form))
      printed = DrivePrintDialog(form, name);
  }
  if (printed && !form.isVisible()) {
    // The dialog closed itself after the print, as it does for staff.
    FFormStack.removeLast();
    FFormClass = outerClass;
    return form.result();
  }
  // A form that is cancelled takes Escape as its キャンセル: the key, pressed where the
  // focus is, closes it.
  if (!FFormResults.contains(formName) && form.isVisible()) {
    // A form with an AnswerForm result skips this step, since it is meant to go on and not to be
    // cancelled.
    form.raise();
    form.activateWindow();
    LayoutSweepSettle();
    QWidget* focused = QApplication::focusWidget();
    // Focus may lie in another window or nowhere; the key then goes to the form itself.
    QWidget* target = focused && focused->window() == &form ? focused : &form;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    LayoutSweepSettle();
    if (form.isVisible()) Errors << name + QStringLiteral(": Esc キーで閉じない（キャンセルにならない）");
  }
  FFormStack.removeLast();
  FFormClass = outerClass;
  form.hide();
  // take() uses the answer up, so the next form of this class is cancelled again.
  return FFormResults.contains(formName) ? FFormResults.take(formName) : mrCancel;
}

int TLayoutSweep::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, const QString&) {
  const QString line = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  Messages << WindowName(nullptr, QString()) + QStringLiteral(": ") + line;
  // The check gets the text with its line breaks, which matter to its layout; just the listing is
  // flattened.
  FCheck.CheckMessageText(WindowName(nullptr, QString()) + QStringLiteral(" > メッセージ"), text);
  // Errors and all other message types are kept apart because DrivePrintDialog accepts a missing
  // printout when there were warnings but no errors.
  if (!PrintDir.isEmpty() && type == TMsgDlgType::mtError) {
    FPrintMessages << line;
    if (line.contains(QStringLiteral("印刷")) || line.contains(QStringLiteral("プリンタ")))
      PrintFailures << WindowName(nullptr, QString()) + QStringLiteral(" | ") + line;
  } else if (!PrintDir.isEmpty()) {
    FPrintWarnings << line;
  }
  // The most cautious button wins: Yes/No/Cancel gives mrCancel, Yes/No gives mrNo, and a message
  // with neither gives mrOk.
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

bool TLayoutSweep::InputQuery(const QString& caption, const QString&, QString&, bool) {
  Messages << WindowName(nullptr, QString()) + QStringLiteral(": 入力 ") + caption;
  return false;
}
bool TLayoutSweep::OpenFileDialog(const QString&, const QString&, QString&) { return false; }
bool TLayoutSweep::SaveFileDialog(const QString&, const QString& filter, QString& fileName) {
  if (PrintDir.isEmpty() || !filter.contains(QStringLiteral("pdf"), Qt::CaseInsensitive)) return false;
  fileName = NextPrintoutFile();
  // Nothing is written yet at this point, so the name is just noted for ReadBackAskedPrintouts.
  FAskedPdfs << fileName;
  return true;
}

// ---- the print sweep -------------------------------------------------------------------

QString TLayoutSweep::NextPrintoutFile() {
  QDir().mkpath(PrintDir);
  // The first file is printout-0001.pdf. The counter is not reset between lines, so names stay
  // unique within one sweep.
  return QDir(PrintDir).filePath(QStringLiteral("printout-%1.pdf").arg(++FPrintouts, 4, 10, QLatin1Char('0')));
}

void TLayoutSweep::ReadBackPrintout(const QString& file, const QString& name, const QString& what) {
  if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
    PrintFailures << name + QStringLiteral(" | ") + what + QStringLiteral(": PDFファイルが書かれていない");
    return;
  }
  const QString info = LayoutSweepRun(QStringLiteral("pdfinfo"), {file});
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  // "Pages:   3" gives 3. Without a match, as when pdfinfo gave no output, the count is 0 and the
  // file is listed as having no pages.
  const int count = pages.hasMatch() ? pages.captured(1).toInt() : 0;
  QString text = LayoutSweepRun(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
  // Spaces, line ends and form feeds go, so blank pages leave an empty text and the listed
  // character count is without white space.
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  // A printout that fails stays in the folder, to be looked at (the driver's --printouts).
  if (count < 1) {
    PrintFailures << name + QStringLiteral(" | ") + what + QStringLiteral(": PDFファイルにページがない ") + file;
  } else if (text.isEmpty()) {
    PrintFailures << name + QStringLiteral(" | ") + what + QStringLiteral(": PDFファイルに文字がない ") + file;
  } else {
    // arg() binds to the last literal alone, so a '%1' in a window name is not replaced.
    Printed << name + QStringLiteral(" | ") + what + QStringLiteral(": %1ページ %2文字").arg(count).arg(text.size());
    QFile::remove(file);
  }
}

void TLayoutSweep::ReadBackAskedPrintouts(const QString& name, const QString& what) {
  const QStringList files = FAskedPdfs;
  FAskedPdfs.clear();
  // A dialog that closed on 印刷実行 for its caller to print: the print is read back now.
  const QString dialog = FPendingPrint;
  FPendingPrint.clear();
  // A dialog that closed with OK promised a print; if no file was asked for since, the failure is
  // listed under the dialog's name.
  if (!dialog.isEmpty() && files.isEmpty())
    PrintFailures << dialog + QStringLiteral(" | 印刷実行でPDFファイルが作られない");
  for (const QString& file : files)
    ReadBackPrintout(file, dialog.isEmpty() ? name : dialog, dialog.isEmpty() ? what : QStringLiteral("印刷実行"));
}

void TLayoutSweep::CheckPreviewForm(QDialog& form, const QString& name) {
  // Counted before the page test, so DrivePrintDialog sees that a preview came up even when it is
  // empty, and the problem is listed once.
  ++FPreviews;
  const QString file = NextPrintoutFile();
  try {
    if (auto* report = qobject_cast<TFormLRPreview*>(&form)) {
      if (report->LightRep1.PageCount() == 0) {
        PrintFailures << name + QStringLiteral(" | 印刷プレビューにページがない");
        return;
      }
      report->SavePagesToPdf(file);
    } else if (auto* preview = qobject_cast<TFormPreview*>(&form)) {
      if (preview->ImagePreview->picture(Qt::ReturnByValue).boundingRect().isEmpty()) {
        PrintFailures << name + QStringLiteral(" | 印刷プレビューにページがない");
        return;
      }
      preview->SavePictureToFile(file);
    }
  } catch (const std::exception& e) {
    PrintFailures << name + QStringLiteral(" | 印刷プレビューをPDFにできない: ") + QString::fromUtf8(e.what());
    return;
  }
  ReadBackPrintout(file, name, QStringLiteral("印刷プレビュー"));
}

// Returns true when the print was made, is left to the caller, or ended with a warning and a
// closed dialog. ExecForm then returns the form's own result if it has closed; otherwise the form
// goes on to the Escape step.
bool TLayoutSweep::DrivePrintDialog(QDialog& form, const QString& name) {
  // The printer list offers the PDF file output and, without a printer, stands on it.
  for (QComboBox* combo : form.findChildren<QComboBox*>()) {
    if (!combo->objectName().contains(QStringLiteral("Printer"))) continue;
    if (combo->findText(PdfPrinterName()) < 0)
      PrintFailures << name + QStringLiteral(" | プリンタの一覧に「") + PdfPrinterName() + QStringLiteral("」がない");
    else if (combo->currentText() != PdfPrinterName())
      PrintFailures << name + QStringLiteral(" | プリンタのない PC で「") + PdfPrinterName() + QStringLiteral("」が選ばれていない");
  }
  const auto run = [&](const std::function<void()>& click) {
    // Cleared per click, so that the lists explain this click and not an earlier one.
    FPrintMessages.clear();
    FPrintWarnings.clear();
    try {
      click();
    } catch (const std::exception& e) {
      FPrintMessages << QString::fromUtf8(e.what());
    }
    LayoutSweepSettle();
  };
  // Nothing came out: a warning that says why (nothing to print in this state) is listed;
  // anything else fails.
  const auto nothing = [&](const QString& what, const QString& problem) {
    if (FPrintMessages.isEmpty() && !FPrintWarnings.isEmpty())
      Printed << name + QStringLiteral(" | ") + what + QStringLiteral(": 印刷するものがない（") +
                     FPrintWarnings.join(u' ') + u'）';
    else
      PrintFailures << name + QStringLiteral(" | ") + problem + u' ' + FPrintMessages.join(u' ');
  };
  const QPointer<QDialog> dialog(&form);
  if (const auto preview = LayoutSweepButton(form, LayoutSweepPreviewCaptions())) {
    const int before = FPreviews;
    run(preview);
    // The preview form passes through ExecForm during the click and raises FPreviews; an unchanged
    // count means none appeared.
    if (FPreviews == before) nothing(QStringLiteral("印刷プレビュー"), QStringLiteral("印刷プレビューが表示されない"));
  }
  // Also empties FAskedPdfs, so files asked for by the preview are not taken for the result of
  // 印刷実行.
  ReadBackAskedPrintouts(name, QStringLiteral("印刷プレビュー"));
  if (!dialog || !dialog->isVisible()) return false;
  const auto print = LayoutSweepButton(form, LayoutSweepPrintCaptions());
  if (!print) return false;
  FAskedPdfs.clear();
  run(print);
  if (FAskedPdfs.isEmpty() && FPrintMessages.isEmpty() && !FPrintWarnings.isEmpty()) {
    // The condition above already ensures the warning branch of the lambda, so the problem text is
    // not used.
    nothing(QStringLiteral("印刷実行"), QString());
    return dialog && !dialog->isVisible();
  }
  if (FAskedPdfs.isEmpty() && dialog && !dialog->isVisible() && dialog->result() == QDialog::Accepted) {
    // Closed with OK: its caller prints once the dialog is gone.
    FPendingPrint = name;
    return true;
  }
  if (FAskedPdfs.isEmpty()) {
    nothing(QStringLiteral("印刷実行"), QStringLiteral("印刷実行でPDFファイルが作られない"));
    return false;
  }
  ReadBackAskedPrintouts(name, QStringLiteral("印刷実行"));
  return true;
}
// For these choosers false means cancelled, and the caller's value stays as it was.
bool TLayoutSweep::SelectFolder(const QString&, QString&) { return false; }
bool TLayoutSweep::SelectColor(const QString&, TColor&) { return false; }
bool TLayoutSweep::SelectFont(const QString&, QFont&) { return false; }
bool TLayoutSweep::SelectPrinter(const QString&, QString&) { return false; }
