#pragma once
// Change marks of the stores that one page saves and other pages show: the monthly targets,
// the team targets, the evaluation catalogue and templates, the evaluation sheets. The data
// module that writes a store raises its mark after every write that changed it; a page that
// shows the store keeps the marks it has read and reads again when one has moved since
// (TFormCustomChild::WatchStores). Marks count the writes of this program only, from 0 at its
// start; another PC's writes are seen at the page's next load. Main thread only.

#include <QString>
#include <QStringList>

#include <cstdint>

// Names of the stores, one per kind of data that pages share.
inline constexpr const char* kStoreTargets = "Target";                 // Target.db
inline constexpr const char* kStoreTeamTargets = "GVX_GroupSystemTarget";  // the team targets
inline constexpr const char* kStoreEvaluationTemplates = "Est_Tmp";    // catalogue and templates
inline constexpr const char* kStoreEvaluationSheets = "Est_Res";       // the filled-in sheets

void MarkStoreChanged(const QString& store);
uint64_t StoreChangeMark(const QString& store);
// The sum of the marks of several stores: it moves when any of them moved.
uint64_t StoreChangeMarks(const QStringList& stores);
