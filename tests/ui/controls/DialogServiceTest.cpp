/*
 * Checks the dialog service through TScriptedDialogs, which is what Dialogs() returns for as long
 * as it lives. A test pushes answers in the order the questions will come, calls the code that
 * asks, and reads the logged questions back. An answer must be pushed before the call that uses
 * it, because a question without a fitting one throws EUnscriptedDialog.
 */
#include "ui/controls/VesmarDialogs.h"

#include "core/support/StoreNotice.h"

#include <gtest/gtest.h>

TEST(DialogService, ScriptedAnswersReachTheCallerAndAreLogged) {
  TScriptedDialogs dialogs;
  struct Row {
    int answer;
    const char* name;
  } rows[] = {{mrYes, "yes"}, {mrNo, "no"}, {mrCancel, "cancel"}};
  for (const Row& row : rows) {
    dialogs.Push(TDialogAnswer::Message(row.answer));
    EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("保存しますか？")), row.answer) << row.name;
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("保存しますか？")) << row.name;
    EXPECT_EQ(dialogs.Last().Buttons, mbYes | mbNo | mbCancel) << row.name;
    EXPECT_EQ(dialogs.Last().Caption, QStringLiteral("確認")) << row.name;
  }
  dialogs.Push(TDialogAnswer::Input(QStringLiteral("山田")));
  QString value = QStringLiteral("x");
  EXPECT_TRUE(Dialogs().InputQuery(QStringLiteral("検索"), QStringLiteral("名前"), value));
  EXPECT_EQ(value, QStringLiteral("山田"));
  dialogs.Push(TDialogAnswer::Cancelled(TDialogKind::Folder));
  QString folder = QStringLiteral("/tmp");
  EXPECT_FALSE(Dialogs().SelectFolder(QStringLiteral("フォルダ"), folder));
  // A cancelled chooser must leave the caller's variable as it was.
  EXPECT_EQ(folder, QStringLiteral("/tmp"));
  // A TColor holds blue above green above red, so $00FF0000 is full blue with no green or red,
  // which is clBlue.
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("$00FF0000")));
  TColor color = clRed;
  EXPECT_TRUE(Dialogs().SelectColor(QStringLiteral("色"), color));
  EXPECT_EQ(color, clBlue);
  // Three confirmations, an input box, a folder chooser and a colour chooser make six; the
  // cancelled one is logged too.
  EXPECT_EQ(dialogs.Log().size(), 6);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(DialogService, UnscriptedOrMismatchedQuestionsFailAtOnce) {
  TScriptedDialogs dialogs;
  QStringList reported;
  dialogs.OnUnscripted = [&](const QString& problem) { reported << problem; };
  EXPECT_THROW(ShowError(QStringLiteral("エラーです")), EUnscriptedDialog);
  // The next answer is for an input box: a message dialog must not take it.
  dialogs.Push(TDialogAnswer::Input(QStringLiteral("a")));
  EXPECT_THROW(ShowWarning(QStringLiteral("警告です")), EUnscriptedDialog);
  // An answer that no button of the box gives is a broken script.
  TScriptedDialogs inner;
  // The inner service has taken over from the outer one, so it needs its own handler. Both
  // handlers fill one list, which ends with three reports: no answer, the wrong kind, and mrNo for
  // a Retry/Cancel box.
  inner.OnUnscripted = [&](const QString& problem) { reported << problem; };
  inner.Push(TDialogAnswer::Message(mrNo));
  EXPECT_THROW(WarningRetryCancel(QStringLiteral("再試行しますか")), EUnscriptedDialog);
  EXPECT_EQ(reported.size(), 3);
}

TEST(DialogService, InstallsAndRestoresTheService) {
  TDialogService* real = &Dialogs();
  {
    TScriptedDialogs dialogs;
    EXPECT_EQ(&Dialogs(), &dialogs);
  }
  EXPECT_EQ(&Dialogs(), real);
  EXPECT_EQ(MsgDlgButtonText(mbRetry), QStringLiteral("再試行"));
  EXPECT_EQ(MsgDlgButtonText(mbAbort), QStringLiteral("中止"));
  EXPECT_EQ(MsgDlgButtonText(mbNo), QStringLiteral("いいえ"));
}

// A data module's notice is shown by its caller in the notice's kind, an empty one not at all.
TEST(DialogService, AStoreNoticeShowsInItsKind) {
  struct Row {
    TStoreNotice::TKind Kind;
    TMsgDlgType Shown;
  };
  for (const Row& row : {Row{TStoreNotice::Busy, TMsgDlgType::mtInformation}, Row{TStoreNotice::Failed, TMsgDlgType::mtError},
                         Row{TStoreNotice::Warning, TMsgDlgType::mtWarning}}) {
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Message(mrOk));
    ShowStoreNotice(TStoreNotice::Of(row.Kind, QStringLiteral("理由")));
    // This must stop the test on failure, since front() of an empty log is undefined.
    ASSERT_EQ(dialogs.Log().size(), 1u) << int(row.Kind);
    EXPECT_EQ(dialogs.Log().front().Type, row.Shown) << int(row.Kind);
    EXPECT_EQ(dialogs.Log().front().Text, QStringLiteral("理由"));
  }
  TScriptedDialogs dialogs;
  ShowStoreNotice(TStoreNotice{});
  EXPECT_TRUE(dialogs.Log().empty()) << "nothing to tell";
}
