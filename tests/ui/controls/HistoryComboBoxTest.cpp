// The history combo box over the per-user key store: the newest text first, a known text not
// moved, an empty text not kept, the limit, the entries back in a new box, boxes told apart
// by name, and the store's file kept to its owner.
#include "ui/controls/HistoryComboBox.h"

#include "platform/sys/UserKeyStore.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

class HistoryComboBoxTest : public ::testing::Test {
 protected:
  HistoryComboBoxTest() { SetUserKeyStoreFile(Folder.Path() + QStringLiteral("/keys/UserKeys.ini")); }
  ~HistoryComboBoxTest() override { SetUserKeyStoreFile(QString()); }
  static QStringList Entries(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
  }
  std::unique_ptr<THistoryComboBox> Box(const QString& name, int max = 3) {
    auto box = std::make_unique<THistoryComboBox>();
    box->setObjectName(name);
    box->SetSaveKey(QStringLiteral("Software\\Test\\History"));
    box->SetMaxHistory(max);
    box->LoadHistory();
    return box;
  }
  TempFolder Folder;
};

TEST_F(HistoryComboBoxTest, NewestFirstKnownTextsStayAndTheLimitHolds) {
  auto box = Box(QStringLiteral("ComboMemo"));
  for (const char* text : {"文具", "交通費", "", "文具", "切手", "お茶"}) {
    box->SetText(QString::fromUtf8(text));
    box->AddHistory();
    EXPECT_EQ(box->Text(), QString::fromUtf8(text)) << "the text stays in the edit";
  }
  EXPECT_EQ(Entries(*box), (QStringList{"お茶", "切手", "交通費"}))
      << "newest first, 文具 not added twice, the empty text left out, the oldest dropped at 3";
  box->SetText(QStringLiteral("お茶"));
  box->AddHistory();
  EXPECT_EQ(Entries(*box), (QStringList{"お茶", "切手", "交通費"})) << "the newest text entered again";
  EXPECT_EQ(ReadUserKeyStrings(QStringLiteral("Software\\Test\\History"), QStringLiteral("ComboMemo")),
            Entries(*box))
      << "the store holds the entries and nothing more";
  // Enter in the edit does not add the text by itself: only AddHistory does.
  box->SetText(QStringLiteral("印紙"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(box->count(), 3);

  // A new box of the same name finds them; another name has its own.
  auto again = Box(QStringLiteral("ComboMemo"));
  EXPECT_EQ(Entries(*again), Entries(*box));
  // Loading keeps the text being typed.
  again->SetText(QStringLiteral("郵送料"));
  again->LoadHistory();
  EXPECT_EQ(again->Text(), QStringLiteral("郵送料"));
  EXPECT_EQ(Entries(*again), Entries(*box));
  EXPECT_TRUE(Entries(*Box(QStringLiteral("ComboOther"))).isEmpty());
  EXPECT_EQ(Entries(*Box(QStringLiteral("ComboMemo"), 2)), (QStringList{"お茶", "切手"}));
  // A lower limit on a filled box drops the oldest; no limit keeps nothing.
  again->SetMaxHistory(2);
  EXPECT_EQ(Entries(*again), (QStringList{"お茶", "切手"}));
  again->SetMaxHistory(0);
  EXPECT_EQ(again->count(), 0);

  const QFile::Permissions rights = QFile::permissions(UserKeyStoreFile());
  EXPECT_TRUE(rights & QFile::ReadOwner);
  EXPECT_FALSE(rights & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

// The folders made for the store give others nothing, whatever the umask (under umask 000 a
// folder others may write lets them replace the store).
TEST_F(HistoryComboBoxTest, TheStoresFoldersGiveOthersNothingWhateverTheUmask) {
  SetUserKeyStoreFile(Folder.Path() + QStringLiteral("/config/Vesmar/UserKeys.ini"));
  {
    ScopedUmask mask(0);
    ASSERT_TRUE(WriteUserKeyStrings(QStringLiteral("Software\\Test\\History"), QStringLiteral("ComboMemo"),
                                    {QStringLiteral("切手")}));
  }
  const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  for (const QString& folder : {Folder.Path() + QStringLiteral("/config"), Folder.Path() + QStringLiteral("/config/Vesmar")})
    EXPECT_EQ(QFile::permissions(folder) & others, QFile::Permissions()) << folder.toStdString();
  EXPECT_EQ(QFile::permissions(UserKeyStoreFile()) & others, QFile::Permissions());
}

TEST_F(HistoryComboBoxTest, WithoutKeyOrStoreNothingIsKept) {
  auto box = Box(QStringLiteral("ComboMemo"));
  box->SetSaveKey(QString());
  box->SetText(QStringLiteral("文具"));
  box->AddHistory();
  EXPECT_FALSE(QFile::exists(UserKeyStoreFile()));
  EXPECT_FALSE(box->SaveHistory()) << "nothing stored without a key";
  // Without a key the entries in the box are not replaced by another box's store.
  ASSERT_TRUE(WriteUserKeyStrings(QString(), QStringLiteral("ComboMemo"), {QStringLiteral("切手")}));
  box->LoadHistory();
  EXPECT_EQ(Entries(*box), QStringList{QStringLiteral("文具")});
  ASSERT_TRUE(QFile::remove(UserKeyStoreFile()));
  // A store that cannot be written (its folder is a file) is reported.
  QFile blocker(Folder.Path() + QStringLiteral("/blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SetUserKeyStoreFile(Folder.Path() + QStringLiteral("/blocked/UserKeys.ini"));
  box->SetSaveKey(QStringLiteral("Software\\Test\\History"));
  EXPECT_FALSE(box->SaveHistory());
  EXPECT_TRUE(ReadUserKeyStrings(QStringLiteral("Software\\Test\\History"), QStringLiteral("ComboMemo")).isEmpty());
}

}  // namespace
}  // namespace vesmar::test
