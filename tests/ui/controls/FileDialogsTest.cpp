// The one file-dialog routine: the program's filter text in Qt's form, the folder it opens
// on (the offered file's, else the last one of that kind, else the documents folder, never
// the program's), and Qt's dialog speaking Japanese.
#include "ui/controls/FileDialogs.h"

#include "platform/sys/UserKeyStore.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Each "caption|patterns" pair becomes "caption (patterns)", the pairs are joined by ";;", and the
// semicolons between patterns become spaces. A caption that already ends in its own pattern in
// brackets, half or full width, does not get it twice, while "(vCard)" is no pattern and stays.
// "*.*" and a missing pattern both turn into "*", a missing caption is replaced by the pattern,
// and text already in Qt's form passes unchanged.
TEST(FileDialogFilter, TheProgramsFilterTextInQtsForm) {
  const struct {
    const char* Filter;
    const char* Qt;
    // The kind is the patterns of the first entry alone, without its caption. The folder tests
    // below rely on this when two filters with different captions share a kept folder.
    const char* Kind;
  } rows[] = {
      {"A|*.a|B|*.b", "A (*.a);;B (*.b)", "*.a"},
      {"CSVファイル(*.csv)|*.csv|XMLファイル(*.xml)|*.xml|全てのファイル|*",
       "CSVファイル (*.csv);;XMLファイル (*.xml);;全てのファイル (*)", "*.csv"},
      {"CSV|*.csv|全てのファイル|*.*", "CSV (*.csv);;全てのファイル (*)", "*.csv"},
      {"画像ファイル|*.bmp;*.png;*.jpg", "画像ファイル (*.bmp *.png *.jpg)", "*.bmp *.png *.jpg"},
      {"名刺ファイル(vCard)|*.vcf", "名刺ファイル(vCard) (*.vcf)", "*.vcf"},
      {"郵便番号データ（*.csv）|*.csv", "郵便番号データ (*.csv)", "*.csv"},
      {"|*.txt", "*.txt (*.txt)", "*.txt"},
      {"プログラム|", "プログラム (*)", "*"},
      {"PDF (*.pdf);;PNG (*.png)", "PDF (*.pdf);;PNG (*.png)", "*.pdf"},
      {"", "", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(QtFileDialogFilter(QString::fromUtf8(r.Filter)), QString::fromUtf8(r.Qt)) << r.Filter;
    EXPECT_EQ(FileDialogKind(QString::fromUtf8(r.Filter)), QString::fromUtf8(r.Kind)) << r.Filter;
  }
}

// A home folder of the test's own: the documents folder is found there.
class FileDialogFolders : public ::testing::Test {
 protected:
  // The old values are read in the initialiser list, before the body overwrites them.
  FileDialogFolders() : OldHome(qgetenv("HOME")), OldConfig(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", Home.Path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (Home.Path() + QStringLiteral("/.config")).toUtf8());
    // The store gets a new file inside the test's home, so each test starts with no kept folder.
    SetUserKeyStoreFile(Home.File(QStringLiteral("keys/UserKeys.ini")));
    // Pictures is left out on purpose: the folder test first checks the fallback without it and
    // makes it later.
    QDir(Home.Path()).mkpath(QStringLiteral("Documents"));
    QDir(Home.Path()).mkpath(QStringLiteral("exports"));
  }
  // The store's file name and the environment belong to the whole process, so they are put back
  // here or the tests that follow would run with this one's.
  ~FileDialogFolders() override {
    SetUserKeyStoreFile(QString());
    qputenv("HOME", OldHome);
    qputenv("XDG_CONFIG_HOME", OldConfig);
  }
  QString Documents() const { return Home.File(QStringLiteral("Documents")); }
  QString Exports() const { return Home.File(QStringLiteral("exports")); }

  // Members are destroyed after the destructor's body, so Home outlasts the switch back to the old
  // environment.
  TempFolder Home;
  QByteArray OldHome, OldConfig;
};

// One long sequence in which each step builds on the folders kept and removed before it, so the
// steps cannot be reordered freely.
TEST_F(FileDialogFolders, TheOfferedFolderElseTheKindsLastElseTheDocumentsNeverTheProgramsFolder) {
  const QString csv = QStringLiteral("CSV|*.csv|全てのファイル|*.*");
  const QString vcf = QStringLiteral("名刺ファイル|*.vcf");
  // In a test run this is the folder of the test executable.
  const QString program = QCoreApplication::applicationDirPath();
  EXPECT_EQ(FileDialogStartPath(csv, QString()), Documents()) << "nothing offered, nothing kept";
  // A bare file name brings no folder, so it is joined to the one the rule finds.
  EXPECT_EQ(FileDialogStartPath(csv, QStringLiteral("顧客.csv")), Documents() + QStringLiteral("/顧客.csv"));
  EXPECT_EQ(FileDialogStartPath(csv, Exports() + QStringLiteral("/a.csv")), Exports() + QStringLiteral("/a.csv"))
      << "a file in a folder of its own";
  // Just the folder is replaced; the offered name a.csv is carried over to the documents folder.
  EXPECT_EQ(FileDialogStartPath(csv, program + QStringLiteral("/a.csv")), Documents() + QStringLiteral("/a.csv"))
      << "not the program's folder";
  // Here the path is the program's folder itself, so there is no file name to carry over.
  EXPECT_EQ(FileDialogStartPath(csv, program), Documents());
  EXPECT_EQ(FileDialogStartPath(csv, Home.File(QStringLiteral("gone/a.csv"))), Documents() + QStringLiteral("/a.csv"))
      << "a folder that is not there";

  // The whole path of the chosen file goes in, and its folder is what is kept.
  RememberFileDialogFolder(csv, Exports() + QStringLiteral("/売上.csv"));
  EXPECT_EQ(FileDialogStartPath(csv, QStringLiteral("b.csv")), Exports() + QStringLiteral("/b.csv")) << "the kind's last";
  // Both filters begin with the pattern "*.csv", so they are one kind although the caption and the
  // further entries differ.
  EXPECT_EQ(FileDialogStartPath(QStringLiteral("CSVファイル(*.csv)|*.csv"), QString()), Exports())
      << "the same kind, another caption";
  EXPECT_EQ(FileDialogStartPath(vcf, QString()), Documents()) << "another kind keeps its own";
  // The refused folder must not wipe out the earlier one either: Exports is still the answer.
  RememberFileDialogFolder(csv, program + QStringLiteral("/c.csv"));
  EXPECT_EQ(FileDialogStartPath(csv, QString()), Exports()) << "the program's folder is never kept";
  // The true says that the path is the chosen folder itself and not a file inside it. The empty
  // filter gives an empty kind, which keeps a folder like the others.
  RememberFileDialogFolder(QString(), Exports(), true);
  EXPECT_EQ(FileDialogStartPath(QString(), QString()), Exports()) << "a chosen folder";
  // The csv kind still has this folder on record, so the start path has to check that a kept
  // folder exists before using it.
  ASSERT_TRUE(QDir(Exports()).removeRecursively());
  EXPECT_EQ(FileDialogStartPath(csv, QString()), Documents()) << "the kept folder is gone";

  // Pictures start in the pictures folder, else with the documents.
  const QString images = QStringLiteral("画像ファイル|*.bmp;*.png;*.jpg|全てのファイル|*.*");
  EXPECT_EQ(FileDialogStartPath(images, QString()), Documents());
  QDir(Home.Path()).mkpath(QStringLiteral("Pictures"));
  EXPECT_EQ(FileDialogStartPath(images, QString()), Home.File(QStringLiteral("Pictures")));
  EXPECT_EQ(FileDialogStartPath(csv, QString()), Documents()) << "only pictures";

  // The csv kind's kept folder was removed above, so with Documents gone too the home folder is
  // what remains.
  ASSERT_TRUE(QDir(Documents()).removeRecursively());
  EXPECT_EQ(FileDialogStartPath(csv, QString()), Home.Path()) << "no documents folder and no salon: the home folder";
}

// The list of Qt's dialog in Japanese and whole: a folder is a "フォルダー", a file's kind
// its extension, sizes in whole kilobytes (a part of one counted as one), dates as the
// program writes them, in columns that hold them.
TEST_F(FileDialogFolders, TheListNamesFoldersSizesAndDatesInJapanese) {
  ASSERT_TRUE(InstallQtJapaneseTexts());
  QDir(Documents()).mkpath(QStringLiteral("顧客データ"));
  // Sizes are rounded up: 1025 bytes are one kilobyte and one byte, so 2 KB; 1048577 bytes are
  // 1024 kilobytes and one byte, so 1,025 KB, with a thousands separator. Zero bytes stay at 0 KB.
  const struct {
    const char* Name;
    int Bytes;
    const char* Size;
  } files[] = {{"empty.csv", 0, "0 KB"},     {"one.csv", 1, "1 KB"},         {"kilo.csv", 1024, "1 KB"},
               {"over.csv", 1025, "2 KB"}, {"large.csv", 1048576 + 1, "1,025 KB"}};
  for (const auto& f : files) WriteBytes(Documents() + u'/' + QString::fromLatin1(f.Name), QByteArray(f.Bytes, 'x'));
  // The files lie beside this folder and not in it, so writing them does not change its time.
  const QDateTime made = QFileInfo(Documents() + QStringLiteral("/顧客データ")).lastModified();
  const auto dialog = MakeFileDialog(nullptr, QStringLiteral("開く"), QStringLiteral("CSV|*.csv"), QString(), TFileDialogMode::Open);
  auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  // Finds a row by the name shown in column 0, below the view's root, because the model covers
  // more of the file system than the listed folder. Without a match the index is invalid.
  const auto row = [&](const QString& name) {
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r)
      if (model->index(r, 0, root).data().toString() == name) return model->index(r, 0, root);
    return QModelIndex();
  };
  // Qt's file model reads a folder in the background, so the rows are not there right after the
  // dialog is made.
  ASSERT_TRUE(WaitUntil([&] { return row(QStringLiteral("顧客データ")).isValid() && row(QStringLiteral("large.csv")).isValid(); }));
  const QModelIndex folder = row(QStringLiteral("顧客データ"));
  EXPECT_EQ(folder.siblingAtColumn(1).data().toString(), QString());
  EXPECT_EQ(folder.siblingAtColumn(2).data().toString(), QStringLiteral("フォルダー"));
  EXPECT_EQ(folder.siblingAtColumn(3).data().toString(), made.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
  for (const auto& f : files) {
    const QModelIndex file = row(QString::fromLatin1(f.Name));
    ASSERT_TRUE(file.isValid()) << f.Name;
    EXPECT_EQ(file.siblingAtColumn(1).data().toString(), QString::fromLatin1(f.Size)) << f.Name;
    EXPECT_EQ(file.siblingAtColumn(2).data().toString(), QStringLiteral("CSV ファイル")) << f.Name;
  }
  // Each column holds its longest text; the name takes what is left.
  dialog->show();
  const QFontMetrics fm(view->font());
  QHeaderView* header = view->header();
  for (int c = 1; c <= 3; ++c) {
    int widest = 0;
    for (const QModelIndex& i : {folder, row(QStringLiteral("large.csv"))})
      widest = std::max(widest, fm.horizontalAdvance(i.siblingAtColumn(c).data().toString()));
    // The 8 pixels are room beside the text, so that a column only just as wide as its text fails.
    EXPECT_GT(header->sectionSize(c), widest + 8) << c;
  }
  EXPECT_GE(header->sectionSize(0), 250);
}

TEST_F(FileDialogFolders, QtsDialogSpeaksJapaneseAndOpensOnTheRulesFolder) {
  ASSERT_TRUE(InstallQtJapaneseTexts()) << "Qt's Japanese translations (qt6-translations-l10n) are installed";
  EXPECT_TRUE(InstallQtJapaneseTexts()) << "loaded once, then known";
  const QString filter = QStringLiteral("CSVファイル(*.csv)|*.csv|XMLファイル(*.xml)|*.xml|全てのファイル|*");
  const struct {
    TFileDialogMode Mode;
    const char* Accept;
  } rows[] = {{TFileDialogMode::Save, "保存"}, {TFileDialogMode::Open, "開く"}};
  for (const auto& r : rows) {
    const auto dialog = MakeFileDialog(nullptr, QStringLiteral("エクスポート"), filter, QStringLiteral("顧客.csv"), r.Mode);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"CSVファイル (*.csv)", "XMLファイル (*.xml)", "全てのファイル (*)"}));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), Documents());
    // The lookups of child widgets and button texts below also need Qt's own dialog, since a
    // native one has no such widgets.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog)) << "Qt's own, in Japanese";
    EXPECT_EQ(dialog->acceptMode(), r.Mode == TFileDialogMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), r.Mode == TFileDialogMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->selectedFiles().value(0), Documents() + QStringLiteral("/顧客.csv")) << "the offered name";
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    // Looks for the word within the joined texts, so a shortcut mark in a button's text does no
    // harm.
    EXPECT_TRUE(texts.join(u' ').contains(QString::fromUtf8(r.Accept))) << texts.join(u' ').toStdString();
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("キャンセル"))) << texts.join(u' ').toStdString();
  }
}

TEST_F(FileDialogFolders, AFolderChooserOpensOnTheOfferedFolder) {
  // In folder mode the offered path is the folder to open on, not a file whose parent is wanted.
  const auto dialog = MakeFileDialog(nullptr, QStringLiteral("保存先"), QString(), Exports(), TFileDialogMode::Folder);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
  EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
  EXPECT_EQ(QDir(dialog->directory()).absolutePath(), Exports());
  const auto open = MakeFileDialog(nullptr, QString(), QStringLiteral("CSV|*.csv"), QString(), TFileDialogMode::Open);
  EXPECT_EQ(QDir(open->directory()).absolutePath(), Documents()) << "no file offered: the rule's folder";
}

// The dialog shown and answered as staff answer it: the chosen file comes back and its folder
// is kept for the kind; a cancelled one changes nothing.
TEST_F(FileDialogFolders, TheChosenFileComesBackAndItsFolderIsKeptForItsKind) {
  const QString filter = QStringLiteral("CSV|*.csv");
  const struct {
    TFileDialogMode Mode;
    bool Accept;
  } rows[] = {{TFileDialogMode::Save, true}, {TFileDialogMode::Save, false}, {TFileDialogMode::Folder, true}};
  for (const auto& r : rows) {
    // Made again for each row, as the row's end removes it. In the second row the csv kind
    // therefore still finds the folder kept by the first, and the cancelled dialog must leave it
    // at that.
    QDir(Home.Path()).mkpath(QStringLiteral("chosen"));
    const QString folder = Home.File(QStringLiteral("chosen"));
    const QString target = r.Mode == TFileDialogMode::Folder ? folder : folder + QStringLiteral("/売上.csv");
    // RunFileDialog does not return until the dialog closes, so the answer is queued beforehand
    // and runs inside the dialog's own event loop. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      if (!r.Accept) return d->reject();
      if (r.Mode == TFileDialogMode::Folder) d->setDirectory(target);
      else d->selectFile(target);
      // QFileDialog's accept() is protected but QDialog's is public, hence the cast; the call is
      // virtual and still runs QFileDialog's version.
      static_cast<QDialog*>(d)->accept();  // as 保存 or 選択 does
    });
    const QString kindFilter = r.Mode == TFileDialogMode::Folder ? QString() : filter;
    // Read before the dialog runs, to compare with after a cancel.
    const QString before = FileDialogStartPath(kindFilter, QString());
    QString fileName = QStringLiteral("顧客.csv");
    const bool chosen = RunFileDialog(QStringLiteral("エクスポート"), r.Mode == TFileDialogMode::Folder ? QString() : filter,
                                      fileName, r.Mode);
    EXPECT_EQ(chosen, r.Accept);
    // On a cancel the offered name must come back untouched.
    EXPECT_EQ(fileName, r.Accept ? target : QStringLiteral("顧客.csv"));
    EXPECT_EQ(FileDialogStartPath(kindFilter, QString()), r.Accept ? folder : before) << "kept for the kind";
    ASSERT_TRUE(QDir(folder).removeRecursively());
  }
}

}  // namespace
}  // namespace vesmar::test
