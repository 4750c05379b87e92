#include "shell/layout/LayoutSweep.h"

#include "shell/start/FormVesmarMain.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

void LayoutSweepSettle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

TLayoutSweep::TLayoutSweep(TFormVesmarMain* main, const QRect& workArea) : FMain(main), FCheck(workArea) {
  FPrevious = SetDialogService(this);
}

TLayoutSweep::~TLayoutSweep() { SetDialogService(FPrevious); }

QString TLayoutSweep::WindowName(QWidget* window, const QString& given) const {
  QString name = FLine;
  for (const QString& form : FFormStack) name += QStringLiteral(" > ") + form;
  if (!given.isEmpty()) name += QStringLiteral(" > ") + given;
  else if (window && window != FMain && FFormStack.isEmpty())
    name += QStringLiteral(" > ") + window->windowTitle();
  return name;
}

void TLayoutSweep::Shoot(QWidget* window, const QString& name) {
  if (!PictureDir.isEmpty() && !FPicture.isEmpty() && !name.endsWith(u']')) {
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
  file.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>| ]+")), QStringLiteral("_"));
  QDir().mkpath(ShotDir);
  window->grab().save(QDir(ShotDir).filePath(file + QStringLiteral(".png")));
}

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
  if (!FFormActions.isEmpty())
    Errors << name + QStringLiteral(": 開かれなかったフォーム ") + QStringList(FFormActions.keys()).join(QStringLiteral(", "));
}

void TLayoutSweep::CheckWithTabs(QWidget* window, const QString& name) {
  FCheck.CheckWindow(window, name);
  Shoot(window, name);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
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
    tabs->setCurrentIndex(current);
    LayoutSweepSettle();
  }
}

void TLayoutSweep::CheckMain() {
  LayoutSweepSettle();
  CheckWithTabs(FMain, FLine);
}

const QMap<QString, QString>& TLayoutSweep::CommandsWithoutWindow() {
  static const QMap<QString, QString> commands{
      {QStringLiteral("FormOption/ButtonTableRebuild"), QStringLiteral("修復: 修復プログラムに引き継いでプログラムを終了する")},
      {QStringLiteral("FormCommunicate/ButtonRecv"), QStringLiteral("受信: 受信プログラムに引き継いでプログラムを終了する")},
  };
  return commands;
}

void TLayoutSweep::Walk(TFormCustomChild* page, QWidget* backPage, int depth) {
  if (!page || FWalked.contains(page)) return;
  FWalked << page;
  const QString line = FLine;
  ::ShowPage(page, backPage);
  if (ActivePage() != page) {
    Errors << line + QStringLiteral(": ページが表示されない");
    return;
  }
  CheckMain();
  QList<QPointer<TXvButton>> buttons;
  for (TXvButton* b : page->findChildren<TXvButton*>())
    if (b != page->ButtonBack && b != page->ButtonHelp && b->isVisibleTo(page) && b->isEnabled() &&
        !CommandsWithoutWindow().contains(page->objectName() + u'/' + b->objectName()))
      buttons << b;
  for (const QPointer<TXvButton>& b : buttons) {
    if (!b) continue;
    if (ActivePage() != page) ::ShowPage(page, backPage);
    if (!b->isVisibleTo(page) || !b->isEnabled()) continue;
    FLine = line + QStringLiteral(" > ") + QString(b->Caption()).replace(QStringLiteral("\r\n"), QString()).remove(u'\n');
    FFormStack.clear();
    try {
      b->Click();
    } catch (const std::exception& e) {
      Errors << FLine + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    LayoutSweepSettle();
    QWidget* now = ActivePage();
    if (now != page) {
      if (auto* child = qobject_cast<TFormCustomChild*>(now); child && !FWalked.contains(child)) {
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
  if (ActivePage() != before) CheckMain();
}

void TLayoutSweep::Check(QWidget* window, const QString& name) {
  if (!window) {
    Errors << FLine + QStringLiteral(": ウィンドウがない");
    return;
  }
  const bool shown = !window->isVisible();
  if (shown) window->show();
  LayoutSweepSettle();
  CheckWithTabs(window, WindowName(window, name));
  if (shown) window->hide();
}

void TLayoutSweep::OnForm(const QString& formClass, std::function<void(QDialog&)> action) {
  FFormActions.insert(formClass, std::move(action));
}

void TLayoutSweep::AnswerForm(const QString& formClass, int result) { FFormResults.insert(formClass, result); }

int TLayoutSweep::ExecForm(QDialog& form, const QString& formName) {
  form.show();
  LayoutSweepSettle();
  FFormStack << (form.windowTitle().isEmpty() ? formName : form.windowTitle());
  const QString outerClass = FFormClass;
  FFormClass = formName;
  const QString name = WindowName(&form, QString());
  CheckWithTabs(&form, name);
  if (auto action = FFormActions.find(formName); action != FFormActions.end()) {
    const std::function<void(QDialog&)> run = action.value();
    FFormActions.erase(action);
    run(form);
    LayoutSweepSettle();
  }
  // A form that is cancelled takes Escape as its キャンセル: the key, pressed where the
  // focus is, closes it.
  if (!FFormResults.contains(formName) && form.isVisible()) {
    form.raise();
    form.activateWindow();
    LayoutSweepSettle();
    QWidget* focused = QApplication::focusWidget();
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
  return FFormResults.contains(formName) ? FFormResults.take(formName) : mrCancel;
}

int TLayoutSweep::MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons, const QString&) {
  Messages << WindowName(nullptr, QString()) + QStringLiteral(": ") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

bool TLayoutSweep::InputQuery(const QString& caption, const QString&, QString&, bool) {
  Messages << WindowName(nullptr, QString()) + QStringLiteral(": 入力 ") + caption;
  return false;
}
bool TLayoutSweep::OpenFileDialog(const QString&, const QString&, QString&) { return false; }
bool TLayoutSweep::SaveFileDialog(const QString&, const QString&, QString&) { return false; }
bool TLayoutSweep::SelectFolder(const QString&, QString&) { return false; }
bool TLayoutSweep::SelectColor(const QString&, TColor&) { return false; }
bool TLayoutSweep::SelectFont(const QString&, QFont&) { return false; }
bool TLayoutSweep::SelectPrinter(const QString&, QString&) { return false; }
