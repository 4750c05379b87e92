#pragma once
// Base of every data module. A data module holds the tables and queries of one subsystem;
// the base points all of them at the data folder when the module is created. Modules are
// made in two phases (construct, then Init, which runs the creation event), so a derived
// module's own DataModuleCreate can call the base's first and then set up its objects.
//
// Every module is a single instance made on first use by its accessor
// (GetDataModuleInstance<TDModuleSecure>() behind GetDModuleSecure()); a failed creation
// leaves the accessor empty so the next call tries again; ResetDataModules frees them all
// (tests). The datasets of all modules of one thread use that thread's connection to the
// data folder, so the main thread's modules share one connection and one transaction.
// A module is made on the main thread only: its creation registers it with the others and
// reads the settings and the program-wide lists, which belong to that thread. A worker is
// handed a module made before it starts; an accessor asked on a worker for a module not
// made yet raises instead of making it there.
//
// The data folder and the sharing flag come from the settings ([Database] DatabaseDir and
// DataShared): the settings unit installs SetDataFolderSettingsProvider at start. Until it
// does, the layer's default data folder is used and sharing is off.

#include "platform/db/DbDataSet.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SysUtils.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct TDataFolderSettings {
  QString DatabaseDir;
  bool DataShared = false;
};

class TDModuleCustom : public TObject {
 public:
  TDModuleCustom() = default;
  ~TDModuleCustom() override = default;
  TDModuleCustom(const TDModuleCustom&) = delete;
  TDModuleCustom& operator=(const TDModuleCustom&) = delete;

  // Second phase of the creation: runs the creation event.
  void Init() { DataModuleCreate(); }
  // The creation event: points the module at the data folder of the settings.
  virtual void DataModuleCreate();
  // Points every dataset of the module (and, with a shared data folder, the session's
  // folders) at the folder.
  virtual void SetDatabaseDir(const QString& folder);
  QString DataFolder;  // the folder last given to SetDatabaseDir

  // Components in the order they were added; datasets get the data folder.
  template <class T>
  T& AddComponent(const QString& name) {
    auto item = std::make_unique<T>();
    T& ref = *item;
    if constexpr (std::is_base_of_v<TDataSet, T>) ref.Name = name;
    FComponents.emplace_back(name, std::move(item));
    return ref;
  }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TObject* Components(int index) const { return FComponents[static_cast<size_t>(index)].second.get(); }
  QString ComponentName(int index) const { return FComponents[static_cast<size_t>(index)].first; }
  TObject* FindComponent(const QString& name) const;

  // This thread's connection to the module's data folder.
  std::shared_ptr<TDbSession> Session() const { return TDbSession::ForFolder(DataFolder); }

  static void SetDataFolderSettingsProvider(std::function<TDataFolderSettings()> provider);
  static TDataFolderSettings DataFolderSettings();

 private:
  std::vector<std::pair<QString, std::unique_ptr<TObject>>> FComponents;
};

// Closes a dataset of a module when an operation ends, also when it raised; a row left in
// edit or insert state is cancelled first (never posted by the close).
class TDataSetCloser {
 public:
  explicit TDataSetCloser(TDataSet& dataSet) : FDataSet(dataSet) {}
  ~TDataSetCloser();
  TDataSetCloser(const TDataSetCloser&) = delete;
  TDataSetCloser& operator=(const TDataSetCloser&) = delete;

 private:
  TDataSet& FDataSet;
};

// The session's folder of the shared control file and its folder for private work files,
// set by SetDatabaseDir when the data folder is shared (the SQLite engine needs neither;
// the texts remain for the main window's status display).
QString SessionNetFileDir();
QString SessionPrivateDir();
// "Session.NetFileDir = ...\r\nSession.PrivateDir = ..."
QString GetSessionDirsText();
// The temporary folder with a trailing delimiter; raises "一時領域の取得に失敗しました".
QString GetSessionTempFolder();

void RegisterDataModuleReset(std::function<void()> reset);
// Raises unless called on the main thread (or before the application object exists).
void RequireDataModuleThread();
// Frees every data module made by GetDataModuleInstance (tests) and clears the session
// folders.
void ResetDataModules();

template <class T>
T* GetDataModuleInstance() {
  static T* instance = nullptr;
  if (!instance) {
    RequireDataModuleThread();
    auto made = std::make_unique<T>();
    made->Init();
    instance = made.release();
    RegisterDataModuleReset([] {
      delete instance;
      instance = nullptr;
    });
  }
  return instance;
}
