// The modes of files made in shared folders: group read and write where the folder is
// group-writable whatever the umask, nothing for others for customer data, a private folder
// left private, and a replaced file keeping its mode.
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/StringList.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vesmar::test {
namespace {

unsigned SharedFilesModeOf(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}


TEST(SharedFiles, ModesByFolderUmaskAndKind) {
  struct Row {
    const char* Name;
    unsigned Folder;
    mode_t Umask;
    TSharedFileKind Kind;
    unsigned Mode;
  };
  const Row rows[] = {
      {"shared folder, umask 022", 02775, 022, TSharedFileKind::Plain, 0664},
      {"shared folder, umask 022, customer data", 02775, 022, TSharedFileKind::CustomerData, 0660},
      {"shared folder, umask 077", 02770, 077, TSharedFileKind::Plain, 0660},
      {"shared folder, umask 002", 02775, 002, TSharedFileKind::Plain, 0666 & ~002u},
      {"private folder, umask 022", 0755, 022, TSharedFileKind::Plain, 0644},
      {"private folder, umask 022, customer data", 0755, 022, TSharedFileKind::CustomerData, 0640},
      {"private folder, umask 077", 0700, 077, TSharedFileKind::Plain, 0600},
      {"private folder, umask 0277: the owner still writes", 0700, 0277, TSharedFileKind::Plain, 0600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TempFolder folder;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), row.Folder), 0);
    ScopedUmask mask(row.Umask);
    EXPECT_EQ(SharedFileMode(folder.Path(), row.Kind), row.Mode);
    const QString made = folder.File(QStringLiteral("made"));
    ASSERT_TRUE(CreateSharedFile(made, row.Kind));
    EXPECT_EQ(SharedFilesModeOf(made), row.Mode);
    EXPECT_FALSE(CreateSharedFile(made, row.Kind)) << "made twice";
    // A list written anew takes the same; written again over an older file, that file's.
    const QString list = folder.File(QStringLiteral("list.txt"));
    TStringList(QStringList{QStringLiteral("一行")}).SaveToFile(list, row.Kind);
    EXPECT_EQ(SharedFilesModeOf(list), row.Mode);
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0604), 0);
    TStringList(QStringList{QStringLiteral("二行")}).SaveToFile(list, row.Kind);
    EXPECT_EQ(SharedFilesModeOf(list), row.Kind == TSharedFileKind::CustomerData ? 0600u : 0604u)
        << "a replaced file keeps its mode (others never for customer data)";
  }
}

// Run as root, a new file takes the folder's group even where the folder is not set-group-ID.
TEST(SharedFiles, ANewFileTakesTheFoldersGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing a folder's group needs root";
  TempFolder folder;
  const QByteArray path = QFile::encodeName(folder.Path());
  ASSERT_EQ(::chown(path.constData(), 0, SecondUserID), 0);
  ASSERT_EQ(::chmod(path.constData(), 0775), 0);
  const QString made = folder.File(QStringLiteral("made"));
  ASSERT_TRUE(CreateSharedFile(made, TSharedFileKind::Plain));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
  EXPECT_EQ(st.st_gid, SecondUserID);
}

}  // namespace
}  // namespace vesmar::test
