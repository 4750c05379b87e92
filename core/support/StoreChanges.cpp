#include "core/support/StoreChanges.h"

#include <QHash>

namespace {

QHash<QString, uint64_t>& StoreMarks() {
  static QHash<QString, uint64_t> marks;
  return marks;
}

}  // namespace

void MarkStoreChanged(const QString& store) { ++StoreMarks()[store]; }

uint64_t StoreChangeMark(const QString& store) { return StoreMarks().value(store, 0); }

uint64_t StoreChangeMarks(const QStringList& stores) {
  uint64_t sum = 0;
  for (const QString& store : stores) sum += StoreChangeMark(store);
  return sum;
}
