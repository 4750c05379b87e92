// Help requests sent through the application, answered by the help component from a small
// help book (fixture/Vesmar_J.chm: a folder of HTML topics, one of them in Shift_JIS, a
// context map and pop-up texts) in the program's own viewer.

#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/help/ApplicationHelp.h"
#include "ui/help/HTMLHelp.h"
#include "ui/help/HelpViewer.h"
#include "ui/help/HtmlHelpApi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

QString FixtureBook() {
  return qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/ui/help/fixture/Vesmar_J.chm");
}

intptr_t MakeLong(int low, int high) {
  return static_cast<intptr_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}

struct TOldHelpCall {
  QString File;
  int Command = 0;
  intptr_t Data = 0;
};

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo(FixtureBook()).isDir()) << FixtureBook().toStdString();
    Dialogs.OnUnscripted = [](const QString& what) {
      ADD_FAILURE() << "unscripted dialog: " << what.toStdString();
    };
    FSaved = ApplicationHelp();
    ApplicationHelp().HelpFile = FixtureBook();
    ApplicationHelp().OldHelpEngine = [this](const QString& file, int command, intptr_t data) {
      OldCalls.push_back({file, command, data});
      return true;
    };
    Help = new THTMLHelp();
    Help->Loaded();
  }
  void TearDown() override {
    HtmlHelpEngine().CloseAll();
    delete Help;
    ApplicationHelp() = FSaved;
  }

  THelpViewer* Viewer() const { return HtmlHelpEngine().Viewer(); }
  // The topic on show, relative to the book ("" when no viewer).
  QString Topic() const {
    if (!Viewer()) return QString();
    return QDir(QFileInfo(FixtureBook()).canonicalFilePath()).relativeFilePath(Viewer()->CurrentTopic());
  }
  QString ShownText() const { return Viewer() ? Viewer()->Browser->toPlainText() : QString(); }

  TScriptedDialogs Dialogs;
  THTMLHelp* Help = nullptr;
  std::vector<TOldHelpCall> OldCalls;

 private:
  TApplicationHelp FSaved;
};

}  // namespace

TEST_F(HelpTest, RequestsOpenTheirTopicsOrSayWhatIsMissing) {
  struct TRow {
    const char* Name;
    int Command;
    intptr_t Data;
    QString Topic;    // relative to the book; empty: no topic shown
    QString Text;     // a text of the topic shown
    QString Message;  // words of the error message; empty: none
  };
  const TRow rows[] = {
      {"context of a page", HELP_CONTEXT, 2, QStringLiteral("communicate.htm"),
       QStringLiteral("本部へデータを送ります。"), QString()},
      {"Shift_JIS topic with an anchor", HELP_CONTEXT, 90, QStringLiteral("menu/techmenu.htm"),
       QStringLiteral("一覧印刷"), QString()},
      {"index", HELP_INDEX, 0, QStringLiteral("index.htm"), QStringLiteral("目次"), QString()},
      {"finder", HELP_FINDER, 0, QStringLiteral("index.htm"), QStringLiteral("目次"), QString()},
      {"number the book does not map", HELP_CONTEXT, 77, QString(), QString(),
       QStringLiteral("コンテキスト番号 77")},
      {"mapped topic that is missing", HELP_CONTEXT, 500, QString(), QString(),
       QStringLiteral("ヘルプ トピック「missing.htm」が見つかりません。")},
      {"mapped topic outside the book", HELP_CONTEXT, 501, QString(), QString(),
       QStringLiteral("ヘルプ トピック「../outside.htm」が見つかりません。")},
  };
  for (const TRow& row : rows) {
    HtmlHelpEngine().CloseAll();
    const int asked = static_cast<int>(Dialogs.Log().size());
    if (!row.Message.isEmpty()) Dialogs.Push(TDialogAnswer::Message(mrOk));
    EXPECT_FALSE(ApplicationHelp().HelpCommand(row.Command, row.Data)) << row.Name;  // false in every case
    EXPECT_TRUE(OldCalls.empty()) << row.Name;
    EXPECT_EQ(Topic(), row.Topic) << row.Name;
    if (!row.Topic.isEmpty()) {
      EXPECT_TRUE(Viewer()->isVisible()) << row.Name;
      EXPECT_TRUE(ShownText().contains(row.Text)) << row.Name << ": " << ShownText().toStdString();
      EXPECT_FALSE(Viewer()->parentWidget()) << row.Name;  // a window of its own
    }
    if (row.Message.isEmpty()) {
      EXPECT_EQ(Dialogs.Log().size(), asked) << row.Name;
    } else {
      ASSERT_EQ(Dialogs.Log().size(), asked + 1) << row.Name;
      const TDialogQuestion& q = Dialogs.Last();
      EXPECT_TRUE(q.Text.contains(row.Message)) << row.Name << ": " << q.Text.toStdString();
      EXPECT_EQ(q.Type, TMsgDlgType::mtError) << row.Name;
      EXPECT_EQ(q.Caption, ApplicationHelp().Title()) << row.Name;
    }
  }
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(HelpTest, ContextPopupOpensTheTopicOrFallsBackToThePopupText) {
  QWidget form;
  form.show();
  QApplication::setActiveWindow(&form);

  EXPECT_FALSE(ApplicationHelp().HelpCommand(HELP_SETPOPUP_POS, MakeLong(300, 200)));
  EXPECT_EQ(Help->PopupX, 300);
  EXPECT_EQ(Help->PopupY, 200);

  // A number with a topic opens the topic, no pop-up.
  ApplicationHelp().HelpCommand(HELP_CONTEXTPOPUP, 2);
  EXPECT_EQ(Topic(), QStringLiteral("communicate.htm"));
  EXPECT_FALSE(HtmlHelpEngine().Popup());
  HtmlHelpEngine().CloseAll();

  struct TRow {
    const char* Name;
    int Id;
    QString Text;
  };
  const TRow rows[] = {
      {"first text", 1001, QStringLiteral("顧客番号を入力します。")},
      {"text of two lines", 1002, QStringLiteral("来店日を選びます。\n二行目の説明です。")},
      {"number in neither", 4242, QStringLiteral("この項目にはヘルプがありません。")},
  };
  for (const TRow& row : rows) {
    EXPECT_FALSE(ApplicationHelp().HelpCommand(HELP_CONTEXTPOPUP, row.Id)) << row.Name;
    THelpPopup* popup = HtmlHelpEngine().Popup();
    ASSERT_TRUE(popup) << row.Name;
    EXPECT_TRUE(popup->isVisible()) << row.Name;
    EXPECT_EQ(popup->Text(), row.Text) << row.Name;
    EXPECT_EQ(popup->parentWidget(), &form) << row.Name;  // owned by the active form
    // Its top centre at the position last given.
    EXPECT_NEAR(popup->frameGeometry().center().x(), 300, 1) << row.Name;
    EXPECT_EQ(popup->frameGeometry().top(), 200) << row.Name;
    EXPECT_FALSE(Viewer()) << row.Name;  // the failed context request opened nothing
    popup->close();
  }
  EXPECT_TRUE(Dialogs.Log().isEmpty());  // a pop-up fall-back is no error
}

TEST_F(HelpTest, MissingHelpFileIsToldForEveryKindOfRequest) {
  TempFolder tmp;
  struct TRow {
    const char* Name;
    QString File;
    int Command;
    intptr_t Data;
    QString Message;
  };
  const QString none = tmp.File(QStringLiteral("nothere.chm"));
  const QString plain = tmp.File(QStringLiteral("Vesmar_J.chm"));  // a compiled file, not a book
  WriteBytes(plain, QByteArray("ITSF"));
  const QString noPopups = tmp.File(QStringLiteral("NoPopups.chm"));
  QDir().mkpath(noPopups);
  WriteBytes(noPopups + QStringLiteral("/index.htm"), QByteArray("<html><body>index</body></html>"));
  const QString missing =
      QStringLiteral("ヘルプファイル「%1」が見つかりません。").arg(QDir::toNativeSeparators(none));
  const TRow rows[] = {
      {"context", none, HELP_CONTEXT, 2, missing},
      {"index", none, HELP_INDEX, 0, missing},
      {"context pop-up", none, HELP_CONTEXTPOPUP, 1001, missing},
      {"compiled file", plain, HELP_CONTEXT, 2, QStringLiteral("を開けません。")},
      {"book without pop-up texts", noPopups, HELP_CONTEXTPOPUP, 1001,
       QStringLiteral("ポップアップ ヘルプ「cshelp.txt」")},
  };
  for (const TRow& row : rows) {
    ApplicationHelp().HelpFile = row.File;
    const int asked = static_cast<int>(Dialogs.Log().size());
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    EXPECT_FALSE(ApplicationHelp().HelpCommand(row.Command, row.Data)) << row.Name;
    ASSERT_EQ(Dialogs.Log().size(), asked + 1) << row.Name;  // exactly one message
    EXPECT_TRUE(Dialogs.Last().Text.contains(row.Message))
        << row.Name << ": " << Dialogs.Last().Text.toStdString();
    EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError) << row.Name;
    EXPECT_FALSE(HtmlHelpEngine().Popup()) << row.Name;
    EXPECT_TRUE(Topic().isEmpty()) << row.Name;
    EXPECT_TRUE(OldCalls.empty()) << row.Name;
  }
}

TEST_F(HelpTest, EmptyHelpFileMeansTheProgramsOwnName) {
  ApplicationHelp().HelpFile.clear();
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ApplicationHelp().HelpContext(2);
  const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(".chm");
  ASSERT_EQ(Dialogs.Log().size(), 1);
  EXPECT_TRUE(Dialogs.Last().Text.contains(own)) << Dialogs.Last().Text.toStdString();
}

TEST_F(HelpTest, OtherHelpFilesGoToTheOldEngineUnchanged) {
  ApplicationHelp().HelpFile = QStringLiteral("/opt/vesmar/Vesmar_J.hlp");
  EXPECT_TRUE(ApplicationHelp().HelpContext(2));  // the old engine's answer
  ASSERT_EQ(OldCalls.size(), 1u);
  EXPECT_EQ(OldCalls[0].File, QStringLiteral("/opt/vesmar/Vesmar_J.hlp"));
  EXPECT_EQ(OldCalls[0].Command, HELP_CONTEXT);
  EXPECT_EQ(OldCalls[0].Data, 2);
  // The handler itself leaves CallHelp as it came and answers false.
  for (bool in : {true, false}) {
    bool callHelp = in;
    EXPECT_FALSE(Help->HelpHook(HELP_CONTEXT, 2, callHelp));
    EXPECT_EQ(callHelp, in);
  }
  // With a ".CHM" name (any case) it answers and the old engine is not asked.
  ApplicationHelp().HelpFile = FixtureBook().chopped(4) + QStringLiteral(".CHM");
  bool callHelp = true;
  Dialogs.Push(TDialogAnswer::Message(mrOk));  // the book is not there under that name
  EXPECT_FALSE(Help->HelpHook(HELP_INDEX, 0, callHelp));
  EXPECT_FALSE(callHelp);

  // There is no old engine here: the staff are told so.
  ApplicationHelp().HelpFile = QStringLiteral("/opt/vesmar/Vesmar_J.hlp");
  ApplicationHelp().OldHelpEngine = TApplicationHelp().OldHelpEngine;
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(ApplicationHelp().HelpContext(2));
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("この形式では表示できません")))
      << Dialogs.Last().Text.toStdString();
}

TEST_F(HelpTest, InstallCookieAndLifetime) {
  // Not installed without AutoInstall: requests go to the old engine.
  ApplicationHelp().OnHelp = nullptr;
  THTMLHelp manual;
  manual.AutoInstall = false;
  manual.Loaded();
  EXPECT_FALSE(ApplicationHelp().OnHelp);
  EXPECT_EQ(manual.Cookie, 0xFFFFFFFFu);

  Help->Loaded();
  EXPECT_EQ(Help->Cookie, 0xFFFFFFFFu);
  ApplicationHelp().HelpContext(2);
  const uint32_t cookie = Help->Cookie;
  EXPECT_NE(cookie, 0xFFFFFFFFu);
  ApplicationHelp().HelpCommand(HELP_INDEX, 0);
  EXPECT_EQ(Help->Cookie, cookie);  // initialised once
  EXPECT_TRUE(OldCalls.empty());

  // Once the component is gone its handler answers nothing and the old engine is asked.
  delete Help;
  Help = nullptr;
  ApplicationHelp().HelpContext(2);
  EXPECT_EQ(OldCalls.size(), 1u);
}

TEST_F(HelpTest, ViewerFollowsLinksInsideTheBookOnly) {
  ApplicationHelp().HelpCommand(HELP_INDEX, 0);
  ASSERT_TRUE(Viewer());
  EXPECT_EQ(Viewer()->windowTitle(), QStringLiteral("Vesmar ヘルプ - ヘルプ"));
  EXPECT_FALSE(Viewer()->ButtonBack->isEnabled());

  // Links are followed as the browser follows a clicked one: resolved against the page.
  auto follow = [this](const char* link) {
    Viewer()->Browser->setSource(Viewer()->Browser->source().resolved(QUrl(QString::fromUtf8(link))));
  };
  follow("menu/techmenu.htm");
  EXPECT_EQ(Topic(), QStringLiteral("menu/techmenu.htm"));
  EXPECT_TRUE(Viewer()->ButtonBack->isEnabled());
  EXPECT_EQ(Viewer()->windowTitle(), QStringLiteral("技術メニュー - ヘルプ"));
  Viewer()->ButtonBack->click();
  EXPECT_EQ(Topic(), QStringLiteral("index.htm"));
  EXPECT_TRUE(Viewer()->ButtonForward->isEnabled());

  // A link out of the book shows nothing of the file it points at.
  follow("../outside.htm");
  EXPECT_FALSE(ShownText().contains(QStringLiteral("ヘルプの外にあります"))) << ShownText().toStdString();

  // The contents button goes back to the first page.
  ApplicationHelp().HelpContext(2);
  Viewer()->ButtonContents->click();
  EXPECT_EQ(Topic(), QStringLiteral("index.htm"));
}
