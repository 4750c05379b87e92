#pragma once
// Change marks of the stores that one page saves and other pages show: the monthly targets,
// the team targets, the evaluation catalogue and templates, the evaluation sheets, and the
// settled slips. The data module that writes a store raises its mark after every write that
// changed it; a page that shows the store keeps the marks it has read and reads again when
// one has moved since (TFormCustomChild::WatchStores). Marks count the writes of this program,
// from 0 at its start; a store may add a counter that the PCs share (SetSharedStoreMark), so
// that another PC's writes move its mark too: the settled slips add the [Done] Serial of
// Locks.ini, which every PC raises after each settled slip it saves or deletes. A store
// without a shared counter sees another PC's writes at the page's next load. Main thread
// only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Names of the stores, one per kind of data that pages share.
inline constexpr const char* kStoreTargets = "Target";                 // Target.db
inline constexpr const char* kStoreTeamTargets = "GVX_GroupSystemTarget";  // the team targets
inline constexpr const char* kStoreEvaluationTemplates = "Est_Tmp";    // catalogue and templates
inline constexpr const char* kStoreEvaluationSheets = "Est_Res";       // the filled-in sheets
inline constexpr const char* kStoreSlips = "Slip";                     // the settled slips

void MarkStoreChanged(const QString& store);
uint64_t StoreChangeMark(const QString& store);
// The sum of the marks of several stores: it moves when any of them moved.
uint64_t StoreChangeMarks(const QStringList& stores);
// The shared counter of a store (read at every StoreChangeMark, so it must be cheap); an
// empty function removes it. Its value counts in the mark's upper 32 bits.
void SetSharedStoreMark(const QString& store, std::function<int()> read);
