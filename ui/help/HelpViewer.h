#pragma once
// The program's own help viewer: one top-level window with a QTextBrowser that shows the
// topics of a help book (HelpBook.h), with back, forward and contents buttons; and the small
// pop-up window of context help texts.
//
// The browser loads nothing from outside the book it shows: a link that leads elsewhere
// shows nothing; links with a scheme (http, mailto) go to the desktop's own programs.

#include "ui/help/HtmlHelpApi.h"

#include <QFrame>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

class QLabel;
class QPushButton;
class THelpBook;

class THelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit THelpBrowser(QWidget* parent = nullptr);
  void SetRoot(const QString& root) { FRoot = root; }
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QString FRoot;
};

class THelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit THelpViewer(QWidget* parent = nullptr);

  // Shows the topic file (absolute, inside the book) and brings the window up.
  void ShowTopic(const THelpBook& book, const QString& file);
  // The topic on show, as an absolute file name.
  QString CurrentTopic() const;

  THelpBrowser* Browser;
  QPushButton* ButtonBack;
  QPushButton* ButtonForward;
  QPushButton* ButtonContents;

 private:
  void UpdateTitle();
  QString FContents;
};

class THelpPopup : public QFrame {
  Q_OBJECT

 public:
  explicit THelpPopup(QWidget* owner);
  // Text with its top centre at Pos (screen coordinates); the record's colours and margins
  // below 0 take the defaults.
  void ShowText(const QString& text, const QPoint& pos, const THHPopup& look);
  QString Text() const;
  QLabel* Label;
};
