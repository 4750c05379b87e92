#include "core/support/StoreChanges.h"

#include <QHash>

namespace {

QHash<QString, uint64_t>& StoreMarks() {
  static QHash<QString, uint64_t> marks;
  return marks;
}

QHash<QString, std::function<int()>>& SharedMarks() {
  static QHash<QString, std::function<int()>> shared;
  return shared;
}

}  // namespace

void MarkStoreChanged(const QString& store) { ++StoreMarks()[store]; }

uint64_t StoreChangeMark(const QString& store) {
  uint64_t mark = StoreMarks().value(store, 0);
  const auto shared = SharedMarks().constFind(store);
  if (shared != SharedMarks().constEnd() && *shared) mark += static_cast<uint64_t>(static_cast<uint32_t>((*shared)())) << 32;
  return mark;
}

uint64_t StoreChangeMarks(const QStringList& stores) {
  uint64_t sum = 0;
  for (const QString& store : stores) sum += StoreChangeMark(store);
  return sum;
}

void SetSharedStoreMark(const QString& store, std::function<int()> read) {
  if (read)
    SharedMarks().insert(store, std::move(read));
  else
    SharedMarks().remove(store);
}
