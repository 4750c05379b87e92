/*
 * Opens a salon folder through the program's global environment and data modules, closes it again,
 * and prints the SQLite plans of its queries. Opening first points the folder's INI file at the
 * folder itself, so that a copied salon does not work on its source's database. The database file
 * name and the plans are taken from Environment->DatabaseDir, so they need a salon that is open.
 */
#include "bench/common/BenchSalon.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/SqlTranslator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

// Salons made by older generators name their folders absolute, under the folder they were
// made in (the generator now names them relative to the INI file).
void BenchOwnFolderPaths(const QString& dir) {
  QFile ini(dir + QStringLiteral("/Vesmar_J.ini"));
  if (!ini.open(QIODevice::ReadOnly)) return;
  QByteArray text = ini.readAll();
  ini.close();
  // The leading newline ties the key to the start of a line, so a longer key ending in the same
  // word does not match.
  const QByteArray key = "\nDatabaseDir=";
  const qsizetype at = text.indexOf(key);
  if (at < 0) return;
  const qsizetype from = at + key.size();
  QByteArray database = text.mid(from, text.indexOf('\n', from) - from).trimmed();
  if (!database.endsWith("/Database")) return;
  // 9 is the length of "/Database": "/data/a/Database" leaves "/data/a".
  const QByteArray root = database.left(database.size() - 9);
  const QByteArray own = QFile::encodeName(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
  if (root == own || !QDir(dir + QStringLiteral("/Database")).exists()) return;
  // Changes each path under the old root, not just DatabaseDir; the closing slash keeps "/data/a"
  // from matching in "/data/ab/".
  text.replace(root + '/', own + '/');
  if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) != text.size()) {
    std::fprintf(stderr, "cannot rewrite the folder paths of %s\n", QFile::encodeName(ini.fileName()).constData());
    std::exit(2);
  }
  std::fprintf(stderr, "%s: the folder paths of a copy of %s made its own\n", own.constData(), root.constData());
}

void BenchOpenSalon(const QString& dir) {
  BenchOwnFolderPaths(dir);
  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({QStringLiteral("/INI=") + dir + QStringLiteral("/Vesmar_J.ini")});
  InstallDataFolderSettings();
  GetDModuleMaster();
}

QString BenchDatabaseFile() {
  return Environment->DatabaseDir + u'/' + QString::fromLatin1(TDbSession::DatabaseFileName);
}

void BenchCloseSalon() {
  // Undoes the opening from the top down: modules, then this thread's sessions, and the
  // environment last.
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
}

QStringList BenchQueryPlan(const TQuery& query) {
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  TSqlTranslator translator(*session);
  const TSqlTranslation translation = translator.Translate(query.SQL().Text());
  QStringList lines;
  for (const QString& statement : translation.Statements) {
    std::map<int, int> depth;
    for (const auto& row : session->SelectRows(QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
      const int id = row[0].toInt(), parent = row[1].toInt();
      // A parent's row comes before its children, and a top row's parent 0 is not in the map: rows
      // (2, 0) and (5, 2) get depths 0 and 1.
      depth[id] = depth.count(parent) ? depth[parent] + 1 : 0;
      lines << QString(2 * depth[id], u' ') + row.back().toString();
    }
  }
  return lines;
}

bool BenchPrintQueryPlan(const QString& heading, const TQuery& query, const QString& index) {
  const QStringList plan = BenchQueryPlan(query);
  bool used = false;
  // Word boundaries keep an index named "Slip_1" from being found in "Slip_10".
  const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(index)));
  for (const QString& line : plan) used = used || line.contains(named);
  std::printf("plan: %s, %s: %s\n", heading.toUtf8().constData(), index.toUtf8().constData(), used ? "used" : "NOT USED");
  for (const QString& line : plan) std::printf("  %s\n", line.toUtf8().constData());
  std::fflush(stdout);
  return used;
}
