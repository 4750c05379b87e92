/*
 * Answers help calls by opening the named book, finding the topic or pop-up text in it and showing
 * that in one reused viewer or pop-up. Each display call opens the book afresh and ends in Fail or
 * Succeed, which set the last error and give the call's result. The viewer is made only once a
 * topic has been found, so a failed call leaves the windows as they were.
 */
#include "ui/help/HtmlHelpApi.h"

#include "ui/help/HelpBook.h"
#include "ui/help/HelpViewer.h"

#include <QCursor>
#include <QDir>
#include <QMap>

namespace {

QString Shown(const QString& file) { return QDir::toNativeSeparators(file); }

}  // namespace

void SplitHelpFileName(const QString& file, QString& book, QString& inner) {
  // The first "::" divides the name. Leading slashes of the inner part are dropped because topics
  // are looked up relative to the book's folder.
  const int sep = static_cast<int>(file.indexOf(QStringLiteral("::")));
  if (sep < 0) {
    book = file;
    inner.clear();
    return;
  }
  book = file.left(sep);
  inner = file.mid(sep + 2);
  while (inner.startsWith(u'/') || inner.startsWith(u'\\')) inner.remove(0, 1);
}

THtmlHelpEngine& HtmlHelpEngine() {
  static THtmlHelpEngine engine;
  return engine;
}

THelpViewer* THtmlHelpEngine::Viewer() const { return FViewer; }

THelpPopup* THtmlHelpEngine::Popup() const { return FPopup; }

bool THtmlHelpEngine::Initialize(uint32_t& cookie) {
  cookie = FNextCookie++;
  // The counter wraps to 1 before it reaches $FFFFFFFF, so neither that value nor 0 is given out.
  if (FNextCookie == 0xFFFFFFFFu) FNextCookie = 1;
  FLastError = THHLastError();
  return true;
}

QWidget* THtmlHelpEngine::Fail(const QString& description) {
  FLastError.hr = kHelpFailed;
  FLastError.description = description;
  return nullptr;
}

QWidget* THtmlHelpEngine::Succeed(QWidget* window) {
  FLastError = THHLastError();
  return window;
}

THelpViewer* THtmlHelpEngine::EnsureViewer() {
  // A window of its own, owned by the desktop rather than by the page that asked.
  if (!FViewer) FViewer = new THelpViewer(nullptr);
  return FViewer;
}

QWidget* THtmlHelpEngine::DisplayTopic(QWidget* /*caller*/, const QString& file) {
  QString bookName, inner, error;
  SplitHelpFileName(file, bookName, inner);
  THelpBook book;
  if (!book.Open(bookName, error)) return Fail(error);
  const QString name = inner.isEmpty() ? book.DefaultTopicName() : inner;
  if (name.isEmpty())
    return Fail(QStringLiteral("ヘルプファイル「%1」に目次のページがありません。").arg(Shown(bookName)));
  const QString topic = book.TopicFile(name);
  if (topic.isEmpty()) return Fail(QStringLiteral("ヘルプ トピック「%1」が見つかりません。").arg(name));
  THelpViewer* viewer = EnsureViewer();
  // The book may go out of scope after this: the viewer keeps only the root and the contents page
  // as strings.
  viewer->ShowTopic(book, topic);
  return Succeed(viewer);
}

QWidget* THtmlHelpEngine::HelpContext(QWidget* /*caller*/, const QString& file, int context) {
  QString bookName, inner, error;
  SplitHelpFileName(file, bookName, inner);
  THelpBook book;
  if (!book.Open(bookName, error)) return Fail(error);
  // An inner file name after "::" plays no part here; the number alone chooses the topic.
  const QString name = book.ContextTopic(context);
  if (name.isEmpty())
    return Fail(
        QStringLiteral("この画面のヘルプ トピックが見つかりません（コンテキスト番号 %1）。").arg(context));
  const QString topic = book.TopicFile(name);
  if (topic.isEmpty()) return Fail(QStringLiteral("ヘルプ トピック「%1」が見つかりません。").arg(name));
  THelpViewer* viewer = EnsureViewer();
  viewer->ShowTopic(book, topic);
  return Succeed(viewer);
}

QWidget* THtmlHelpEngine::DisplayTextPopup(QWidget* caller, const QString& file, const THHPopup& popup) {
  QString text = popup.pszText;
  // With a number set, pszText is ignored and the file name must have a part after "::".
  if (popup.idString != 0) {
    QString bookName, inner, error;
    SplitHelpFileName(file, bookName, inner);
    THelpBook book;
    if (!book.Open(bookName, error)) return Fail(error);
    const QString textFile = inner.isEmpty() ? QString() : book.TopicFile(inner);
    QMap<int, QString> texts;
    if (textFile.isEmpty() || !THelpBook::ReadPopupTexts(textFile, texts))
      return Fail(QStringLiteral("ヘルプファイル「%1」にポップアップ ヘルプ「%2」がありません。")
                      .arg(Shown(bookName), inner));
    text = texts.value(popup.idString);
    // An unknown number is no failure: the user sees this sentence and the call succeeds.
    if (text.isEmpty()) text = QStringLiteral("この項目にはヘルプがありません。");
  }
  // Deleting the pop-up clears the QPointer, so the next test makes a new one under the new
  // caller. It is also cleared when the owning form is destroyed and takes the pop-up with it.
  if (FPopup && FPopup->parentWidget() != caller) {
    delete FPopup;  // a pop-up belongs to the form it was asked for
  }
  if (!FPopup) FPopup = new THelpPopup(caller);
  const QPoint pos = popup.pt == QPoint(-1, -1) ? QCursor::pos() : popup.pt;
  FPopup->ShowText(text, pos, popup);
  return Succeed(FPopup);
}

void THtmlHelpEngine::CloseAll() {
  // Both QPointers become null here, and deleting a null one does nothing, so repeated calls do no
  // harm.
  delete FPopup;
  delete FViewer;
  FLastError = THHLastError();
}
