#include "core/support/DModuleCustom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

namespace {

std::function<TDataFolderSettings()>& Provider() {
  static std::function<TDataFolderSettings()> provider;
  return provider;
}

QString& NetFileDir() {
  static QString dir;
  return dir;
}

QString& PrivateDir() {
  static QString dir;
  return dir;
}

std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

}  // namespace

void TDModuleCustom::SetDataFolderSettingsProvider(std::function<TDataFolderSettings()> provider) {
  Provider() = std::move(provider);
}

TDataFolderSettings TDModuleCustom::DataFolderSettings() {
  if (Provider()) return Provider()();
  TDataFolderSettings s;
  s.DatabaseDir = TDbSession::DefaultFolder();
  return s;
}

void TDModuleCustom::DataModuleCreate() { SetDatabaseDir(DataFolderSettings().DatabaseDir); }

void TDModuleCustom::SetDatabaseDir(const QString& folder) {
  if (DataFolderSettings().DataShared) {
    const QString temp = GetSessionTempFolder();
    NetFileDir() = folder;
    PrivateDir() = temp;
  }
  for (auto& [name, component] : FComponents) {
    (void)name;
    if (auto* ds = dynamic_cast<TDataSet*>(component.get())) ds->SetDatabaseName(folder);
  }
  DataFolder = folder;
}

TObject* TDModuleCustom::FindComponent(const QString& name) const {
  for (const auto& [n, component] : FComponents)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return component.get();
  return nullptr;
}

QString SessionNetFileDir() { return NetFileDir(); }
QString SessionPrivateDir() { return PrivateDir(); }

QString GetSessionDirsText() {
  return QStringLiteral("Session.NetFileDir = ") + NetFileDir() +
         QStringLiteral("\r\nSession.PrivateDir = ") + PrivateDir();
}

QString GetSessionTempFolder() {
  const QString temp = QDir::tempPath();
  if (temp.isEmpty() || !QFileInfo(temp).isDir())
    throw Exception(QStringLiteral("一時領域の取得に失敗しました"));
  return IncludeTrailingPathDelimiter(temp);
}

void RegisterDataModuleReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void RequireDataModuleThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread())
    throw Exception(QStringLiteral("データモジュールはメインスレッドでしか作成できません"));
}

void ResetDataModules() {
  auto resets = std::move(Resets());
  Resets().clear();
  for (auto& r : resets) r();
  NetFileDir().clear();
  PrivateDir().clear();
}

TDataSetCloser::~TDataSetCloser() {
  try {
    if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert) FDataSet.Cancel();
    FDataSet.Close();
  } catch (...) {
  }
}
