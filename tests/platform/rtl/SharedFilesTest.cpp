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
      {"shared folder, umask 000, customer data", 02775, 0, TSharedFileKind::CustomerData, 0660},
      {"private folder, umask 000, customer data", 0755, 0, TSharedFileKind::CustomerData, 0640},
      {"private folder, umask 002, customer data", 0755, 002, TSharedFileKind::CustomerData, 0640},
      {"private folder, umask 000", 0755, 0, TSharedFileKind::Plain, 0666},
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
    // Whole files written anew, streamed, or left to a writer that opens them by name.
    const QString whole = folder.File(QStringLiteral("whole.csv"));
    ASSERT_TRUE(WriteSharedFile(whole, "a,b\r\n", row.Kind));
    EXPECT_EQ(SharedFilesModeOf(whole), row.Mode);
    const QString streamed = folder.File(QStringLiteral("streamed.pdf"));
    {
      TSharedSaveFile file(streamed, row.Kind);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("%PDF");
      ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(SharedFilesModeOf(streamed), row.Mode);
    const QString byName = folder.File(QStringLiteral("printer.pdf"));
    PrepareSharedOutputFile(byName, row.Kind);
    EXPECT_EQ(SharedFilesModeOf(byName), row.Mode);
    // A list written anew takes the same; written again over an older file, that file's.
    const QString list = folder.File(QStringLiteral("list.txt"));
    TStringList(QStringList{QStringLiteral("一行")}).SaveToFile(list, row.Kind);
    EXPECT_EQ(SharedFilesModeOf(list), row.Mode);
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0604), 0);
    TStringList(QStringList{QStringLiteral("二行")}).SaveToFile(list, row.Kind);
    EXPECT_EQ(SharedFilesModeOf(list), row.Kind == TSharedFileKind::CustomerData ? 0600u : 0604u)
        << "a replaced file keeps its mode (others never for customer data)";
    for (const QString& file : {whole, byName}) ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(WriteSharedFile(whole, "c\r\n", row.Kind));
    PrepareSharedOutputFile(byName, row.Kind);
    for (const QString& file : {whole, byName})
      EXPECT_EQ(SharedFilesModeOf(file), row.Kind == TSharedFileKind::CustomerData ? 0640u : 0644u) << file.toStdString();
  }
}

// A writer's file that is not an ordinary file of its own is never changed: a device
// stays as it is, and neither does the file a link points at.
TEST(SharedFiles, APrinterOutputThatIsNoOrdinaryFileIsLeftAlone) {
  TempFolder folder;
  const QString target = folder.File(QStringLiteral("target"));
  WriteBytes(target, "x");
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
  const QString link = folder.File(QStringLiteral("link.pdf"));
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
  PrepareSharedOutputFile(link, TSharedFileKind::CustomerData);
  EXPECT_EQ(SharedFilesModeOf(target), 0644u);
  const unsigned null = SharedFilesModeOf(QStringLiteral("/dev/null"));
  PrepareSharedOutputFile(QStringLiteral("/dev/null"), TSharedFileKind::CustomerData);
  EXPECT_EQ(SharedFilesModeOf(QStringLiteral("/dev/null")), null);
  EXPECT_FALSE(WriteSharedFile(folder.File(QStringLiteral("missing/x.csv")), "x", TSharedFileKind::CustomerData));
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

// Run as root, a file written again over another user's file keeps that user as its owner
// and its group: the program run by an administrator takes nothing from the staff.
TEST(SharedFiles, RunAsRootAReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempFolder folder;
  const QString list = folder.File(QStringLiteral("list.txt"));
  TStringList(QStringList{QStringLiteral("一行")}).SaveToFile(list, TSharedFileKind::CustomerData);
  ASSERT_EQ(::chown(QFile::encodeName(list).constData(), SecondUserID, SecondUserID), 0);
  TStringList(QStringList{QStringLiteral("二行")}).SaveToFile(list, TSharedFileKind::CustomerData);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &st), 0);
  EXPECT_EQ(st.st_uid, SecondUserID);
  EXPECT_EQ(st.st_gid, SecondUserID);
}

}  // namespace
}  // namespace vesmar::test
