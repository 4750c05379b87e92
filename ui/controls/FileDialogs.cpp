#include "ui/controls/FileDialogs.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/sys/UserKeyStore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTranslator>
#include <QTreeView>

namespace {

const QString FileDialogKey = QStringLiteral("Software\\RiZavore\\Vesmar\\FileDialogs");

// The patterns of one entry of the program's form: "*.bmp;*.png" → "*.bmp *.png"; "*.*" is
// every file, also one without an ending.
QStringList FileDialogPatterns(const QString& text) {
  QStringList patterns;
  for (QString p : text.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts)) {
    if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    if (!patterns.contains(p)) patterns << p;
  }
  if (patterns.isEmpty()) patterns << QStringLiteral("*");
  return patterns;
}

// A caption that repeats its patterns ("CSVファイル(*.csv)") loses them: Qt adds its own.
QString FileDialogCaption(QString caption) {
  static const QRegularExpression repeated(QStringLiteral("\\s*[(（]\\s*\\*[^()（）]*[)）]\\s*$"));
  caption.remove(repeated);
  return caption.trimmed();
}

// The patterns of the first entry of a filter in Qt's form.
QString FileDialogFirstPatterns(const QString& qtFilter) {
  const QString first = qtFilter.section(QStringLiteral(";;"), 0, 0);
  static const QRegularExpression last(QStringLiteral("\\(([^()]*)\\)\\s*$"));
  const QRegularExpressionMatch m = last.match(first);
  return m.hasMatch() ? m.captured(1).simplified() : first.simplified();
}

QString FileDialogProgramFolder() {
  return QCoreApplication::instance() ? QDir::cleanPath(QCoreApplication::applicationDirPath()) : QString();
}

// A folder the dialog may open on: one that is there and is not the program's.
bool FileDialogUsableFolder(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const QString program = FileDialogProgramFolder();
  return program.isEmpty() || (clean != program && !clean.startsWith(program + u'/'));
}

QString FileDialogValueName(const QString& kind) {
  QString name = kind;
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
  return QStringLiteral("Folder") + name;
}

// A kind used for the first time: pictures start in the user's pictures, others in the
// user's documents, and without those folders in the salon's folder (that of the main INI
// file); the home folder only when there is no salon.
QString FileDialogDefaultFolder(const QString& kind) {
  static const QRegularExpression pictures(QStringLiteral("\\*\\.(bmp|png|jpe?g|gif|tiff?|ico|emf|wmf)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  QList<QStandardPaths::StandardLocation> locations{QStandardPaths::DocumentsLocation};
  if (pictures.match(kind).hasMatch()) locations.prepend(QStandardPaths::PicturesLocation);
  for (QStandardPaths::StandardLocation location : locations) {
    const QString standard = QStandardPaths::writableLocation(location);
    if (QFileInfo(standard).isDir() && QDir::cleanPath(standard) != QDir::cleanPath(QDir::homePath()))
      return QDir::cleanPath(standard);
  }
  if (Environment && FileDialogUsableFolder(Environment->InstallationDir)) return QDir::cleanPath(Environment->InstallationDir);
  return QDir::homePath();
}

// The dialog's list in Japanese: Qt's file model writes the dates in the system's locale
// ("18 Dec 2026"), calls a folder "Folder", a file by its English kind and its size in
// "bytes". Sizes are whole kilobytes, a part of one counted as one ("1 KB" for 1 to 1,024
// bytes), kinds the name's extension ("CSV ファイル").
class TFileDialogListModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.isValid())
      if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
        const QModelIndex source = mapToSource(index);
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        switch (index.column()) {
          case 1:
            if (files->isDir(source)) return QString();
            return japanese.toString((files->size(source) + 1023) / 1024) + QStringLiteral(" KB");
          case 2: {
            if (files->isDir(source)) return QStringLiteral("フォルダー");
            const QString suffix = files->fileInfo(source).suffix().toUpper();
            return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix + QStringLiteral(" ファイル");
          }
          case 3: return japanese.toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"));
          default: break;
        }
      }
    return QIdentityProxyModel::data(index, role);
  }
};

// The list's columns: the size, the kind and the date whole, the name the rest.
void SizeFileDialogColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  QHeaderView* header = view->header();
  const QFontMetrics fm(view->font());
  constexpr int kPadding = 24;
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->resizeSection(1, fm.horizontalAdvance(QStringLiteral("99,999,999 KB")) + kPadding);
  header->resizeSection(2, fm.horizontalAdvance(QStringLiteral("XLSX ファイル")) + kPadding);
  header->resizeSection(3, fm.horizontalAdvance(QStringLiteral("0000/00/00 00:00")) + kPadding);
}

}  // namespace

QString QtFileDialogFilter(const QString& filter) {
  if (!filter.contains(u'|')) return filter.trimmed();
  const QStringList parts = filter.split(u'|');
  QStringList entries;
  for (int i = 0; i < parts.size(); i += 2) {
    const QStringList patterns = FileDialogPatterns(parts.value(i + 1));
    QString caption = FileDialogCaption(parts[i]);
    if (caption.isEmpty()) caption = patterns.join(u' ');
    entries << caption + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return entries.join(QStringLiteral(";;"));
}

QString FileDialogKind(const QString& filter) {
  return FileDialogFirstPatterns(QtFileDialogFilter(filter));
}

QString FileDialogStartPath(const QString& filter, const QString& fileName) {
  const QFileInfo offered(fileName);
  QString folder, name;
  if (!fileName.isEmpty() && offered.isAbsolute()) {
    if (offered.isDir()) {
      folder = fileName;
    } else {
      folder = offered.absolutePath();
      name = offered.fileName();
    }
  } else {
    name = fileName;
  }
  if (!FileDialogUsableFolder(folder)) {
    folder = ReadUserKeyStrings(FileDialogKey, FileDialogValueName(FileDialogKind(filter))).value(0);
    if (!FileDialogUsableFolder(folder)) folder = FileDialogDefaultFolder(FileDialogKind(filter));
  }
  return name.isEmpty() ? QDir::cleanPath(folder) : QDir(folder).filePath(name);
}

void RememberFileDialogFolder(const QString& filter, const QString& chosen, bool isFolder) {
  if (chosen.isEmpty()) return;
  const QString folder = isFolder ? QFileInfo(chosen).absoluteFilePath() : QFileInfo(chosen).absolutePath();
  if (!FileDialogUsableFolder(folder)) return;
  WriteUserKeyStrings(FileDialogKey, FileDialogValueName(FileDialogKind(filter)), {QDir::cleanPath(folder)});
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& caption, const QString& filter,
                                            const QString& fileName, TFileDialogMode mode) {
  auto dialog = std::make_unique<QFileDialog>(parent, caption);
  // Qt's own dialog: the same Japanese texts and filters on every desktop.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new TFileDialogListModel(dialog.get()));
  // Room for a salon's folder in the address box and for the dates of the list.
  dialog->resize(800, 480);
  SizeFileDialogColumns(*dialog);
  const QString start = FileDialogStartPath(filter, fileName);
  if (mode == TFileDialogMode::Folder) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(start);
    return dialog;
  }
  dialog->setAcceptMode(mode == TFileDialogMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(mode == TFileDialogMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QString qtFilter = QtFileDialogFilter(filter);
  if (!qtFilter.isEmpty()) dialog->setNameFilters(qtFilter.split(QStringLiteral(";;")));
  const QFileInfo startInfo(start);
  if (startInfo.isDir()) {
    dialog->setDirectory(start);
  } else {
    dialog->setDirectory(startInfo.absolutePath());
    dialog->selectFile(startInfo.fileName());
  }
  return dialog;
}

bool RunFileDialog(const QString& caption, const QString& filter, QString& fileName, TFileDialogMode mode) {
  const std::unique_ptr<QFileDialog> dialog =
      MakeFileDialog(QApplication::activeWindow(), caption, filter, fileName, mode);
  if (dialog->exec() != QDialog::Accepted) return false;
  const QString chosen = dialog->selectedFiles().value(0);
  if (chosen.isEmpty()) return false;
  RememberFileDialogFolder(filter, chosen, mode == TFileDialogMode::Folder);
  fileName = chosen;
  return true;
}

bool InstallQtJapaneseTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (app->property("VesmarQtJapanese").toBool()) return true;
  auto* translator = new QTranslator(app);
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral("/usr/share/qt6/translations")})
    if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator);
      app->setProperty("VesmarQtJapanese", true);
      return true;
    }
  delete translator;
  return false;
}
