#include "platform/db/DbRowStore.h"

#include "platform/rtl/Cp932.h"

#include <QString>

#include <sqlite3.h>

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A value is a varint (payload << 3 | tag), then for reals, large integers and texts their
// bytes: a small integer, a date or a short text's length takes one or two bytes in all.
enum RowStoreTag : uint8_t {
  kRowStoreNull = 0,
  kRowStoreInt = 1,         // payload: the integer, zigzag-coded
  kRowStoreReal = 2,        // then 8 bytes
  kRowStoreWholeReal = 3,   // a real with a whole value (dates, money without sen): as kRowStoreInt
  kRowStoreText = 4,        // payload: the length, then the UTF-8 bytes
  kRowStoreBlob = 5,        // payload: the length, then the bytes
  kRowStoreLargeInt = 6,    // then 8 bytes (integers the header cannot carry)
};

// Blocks grow from 16 KB (a small result holds little) to 4 MB; the large ones are
// aligned to 2 MB and asked to use huge pages, since first touching memory page by page is
// a good part of reading a large result.
constexpr size_t kRowStoreFirstBlock = size_t(16) << 10;
constexpr size_t kRowStoreLargeBlock = size_t(4) << 20;
constexpr size_t kRowStoreHugePage = size_t(2) << 20;

// Large blocks are mapped by themselves (and given back to the system when freed), aligned
// to 2 MB so they can take huge pages; small ones come from malloc.
uint8_t* RowStoreAllocate(size_t size) {
  if (size == 0) size = 1;
  if (size < kRowStoreHugePage) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
  }
  const size_t span = size + kRowStoreHugePage;
  void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t base = reinterpret_cast<uintptr_t>(m);
  const uintptr_t aligned = (base + kRowStoreHugePage - 1) & ~(uintptr_t(kRowStoreHugePage) - 1);
  if (aligned > base) ::munmap(m, aligned - base);
  const uintptr_t end = base + span;
  const uintptr_t used = aligned + size;
  if (end > used) ::munmap(reinterpret_cast<void*>(used), end - used);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<uint8_t*>(aligned);
}

void RowStoreFree(uint8_t* p, size_t size) {
  if (size == 0) size = 1;
  if (size < kRowStoreHugePage)
    std::free(p);
  else
    ::munmap(p, size);
}

inline uint64_t RowStoreZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t RowStoreUnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

inline uint8_t* RowStorePutVarint(uint8_t* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<uint8_t>(v);
  return p;
}

inline const uint8_t* RowStoreGetVarint(const uint8_t* p, uint64_t& v) {
  uint64_t r = 0;
  int shift = 0;
  while (*p & 0x80) {
    r |= static_cast<uint64_t>(*p++ & 0x7F) << shift;
    shift += 7;
  }
  v = r | (static_cast<uint64_t>(*p++) << shift);
  return p;
}

// A real kept as a varint when it is a whole number that a double holds exactly (and not -0).
inline bool RowStoreWhole(double d, int64_t& i) {
  if (!(d >= -9007199254740992.0 && d <= 9007199254740992.0)) return false;
  i = static_cast<int64_t>(d);
  if (static_cast<double>(i) != d) return false;
  return !(i == 0 && std::signbit(d));
}

inline uint8_t* RowStorePutInt(uint8_t* p, int64_t v) {
  const uint64_t z = RowStoreZigZag(v);
  if (z < (uint64_t(1) << 60)) return RowStorePutVarint(p, (z << 3) | kRowStoreInt);
  *p++ = kRowStoreLargeInt;
  std::memcpy(p, &v, sizeof v);
  return p + sizeof v;
}

inline uint8_t* RowStorePutReal(uint8_t* p, double d) {
  int64_t i;
  if (RowStoreWhole(d, i)) return RowStorePutVarint(p, (RowStoreZigZag(i) << 3) | kRowStoreWholeReal);
  *p++ = kRowStoreReal;
  std::memcpy(p, &d, sizeof d);
  return p + sizeof d;
}

inline uint8_t* RowStorePutBytes(uint8_t* p, uint8_t tag, const void* data, size_t n) {
  p = RowStorePutVarint(p, (static_cast<uint64_t>(n) << 3) | tag);
  if (n) std::memcpy(p, data, n);
  return p + n;
}

const uint8_t* RowStoreDecode(const uint8_t* p, QVariant& out) {
  uint64_t h;
  p = RowStoreGetVarint(p, h);
  const uint64_t payload = h >> 3;
  switch (h & 7) {
    // setValue writes over a variant of the same type in place: a walk fills the same
    // buffer row after row.
    case kRowStoreInt:
      out.setValue(static_cast<qint64>(RowStoreUnZigZag(payload)));
      return p;
    case kRowStoreLargeInt: {
      int64_t v;
      std::memcpy(&v, p, sizeof v);
      out.setValue(static_cast<qint64>(v));
      return p + sizeof v;
    }
    case kRowStoreWholeReal:
      out.setValue(static_cast<double>(RowStoreUnZigZag(payload)));
      return p;
    case kRowStoreReal: {
      double d;
      std::memcpy(&d, p, sizeof d);
      out.setValue(d);
      return p + sizeof d;
    }
    case kRowStoreText:
      out.setValue(QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(payload)));
      return p + payload;
    case kRowStoreBlob:
      out = QVariant(QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(payload)));
      return p + payload;
    default:
      out = QVariant();
      return p;
  }
}

const uint8_t* RowStoreSkip(const uint8_t* p) {
  uint64_t h;
  p = RowStoreGetVarint(p, h);
  switch (h & 7) {
    case kRowStoreReal:
    case kRowStoreLargeInt:
      return p + 8;
    case kRowStoreText:
    case kRowStoreBlob:
      return p + (h >> 3);
    default:
      return p;
  }
}

}  // namespace

TDbRowStore::~TDbRowStore() { Reset(0); }

uint8_t* TDbRowStore::AllocateBlock(size_t size) { return RowStoreAllocate(size); }
void TDbRowStore::FreeBlock(uint8_t* block, size_t size) { RowStoreFree(block, size); }

void TDbRowStore::Reset(int columns) {
  FColumns = columns;
  for (size_t i = 0; i < FBlocks.size(); ++i) RowStoreFree(FBlocks[i], FBlockSizes[i]);
  FBlocks.clear();
  FBlockSizes.clear();
  FUsed = 0;
  FRows.clear();
  FRows.shrink_to_fit();
}

uint8_t* TDbRowStore::Reserve(size_t bytes) {
  if (FBlocks.empty() || FUsed + bytes > FBlockSizes.back()) {
    const size_t next = FBlockSizes.empty() ? kRowStoreFirstBlock : std::min(kRowStoreLargeBlock, FBlockSizes.back() * 2);
    size_t size = std::max(next, bytes);
    if (size >= kRowStoreHugePage) size = (size + kRowStoreHugePage - 1) / kRowStoreHugePage * kRowStoreHugePage;
    FBlocks.reserve(FBlocks.size() + 1);
    FBlocks.push_back(RowStoreAllocate(size));
    FBlockSizes.push_back(size);
    FUsed = 0;
  }
  return FBlocks.back() + FUsed;
}

void TDbRowStore::Commit(uint8_t* end) { FUsed = static_cast<size_t>(end - FBlocks.back()); }

void TDbRowStore::AppendFromStatement(sqlite3_stmt* stmt, int first,
                                      const std::vector<TDbColumnStats*>& stats) {
  // The room a row can take: a tag, up to 10 varint bytes or 8 real bytes, and the texts.
  // Each value is taken once (sqlite3_column_value) and read through the value API.
  FValues.resize(static_cast<size_t>(FColumns));
  FTypes.resize(static_cast<size_t>(FColumns));
  size_t need = static_cast<size_t>(FColumns) * 11;
  for (int c = 0; c < FColumns; ++c) {
    sqlite3_value* v = sqlite3_column_value(stmt, first + c);
    const int t = sqlite3_value_type(v);
    FValues[static_cast<size_t>(c)] = v;
    FTypes[static_cast<size_t>(c)] = t;
    if (t == SQLITE_TEXT || t == SQLITE_BLOB) need += static_cast<size_t>(sqlite3_value_bytes(v));
  }
  uint8_t* p = Reserve(need);
  const uint64_t pos = (static_cast<uint64_t>(FBlocks.size() - 1) << 32) | FUsed;
  for (int c = 0; c < FColumns; ++c) {
    sqlite3_value* value = FValues[static_cast<size_t>(c)];
    TDbColumnStats* st = stats.empty() ? nullptr : stats[static_cast<size_t>(c)];
    switch (FTypes[static_cast<size_t>(c)]) {
      case SQLITE_INTEGER: {
        const int64_t v = sqlite3_value_int64(value);
        p = RowStorePutInt(p, v);
        if (st) {
          st->AnyInt = true;
          st->Big = st->Big || v > INT32_MAX || v < INT32_MIN;
        }
        break;
      }
      case SQLITE_FLOAT:
        p = RowStorePutReal(p, sqlite3_value_double(value));
        if (st) st->AnyReal = true;
        break;
      case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_value_text(value);
        const int n = sqlite3_value_bytes(value);
        p = RowStorePutBytes(p, kRowStoreText, text, static_cast<size_t>(n));
        if (st) {
          st->AnyText = true;
          st->MaxCp932 = std::max(
              st->MaxCp932, Cp932Length(QString::fromUtf8(reinterpret_cast<const char*>(text), n)));
        }
        break;
      }
      case SQLITE_BLOB: {
        const void* blob = sqlite3_value_blob(value);
        p = RowStorePutBytes(p, kRowStoreBlob, blob, static_cast<size_t>(sqlite3_value_bytes(value)));
        if (st) st->AnyBlob = true;
        break;
      }
      default:
        *p++ = kRowStoreNull;
        break;
    }
  }
  Commit(p);
  FRows.push_back(pos);
}

uint64_t TDbRowStore::Encode(const Row& row) {
  size_t need = static_cast<size_t>(FColumns) * 11;
  std::vector<QByteArray> texts(static_cast<size_t>(FColumns));
  for (int c = 0; c < FColumns && c < static_cast<int>(row.size()); ++c) {
    const QVariant& v = row[static_cast<size_t>(c)];
    if (v.isNull()) continue;
    if (v.typeId() == QMetaType::QString)
      texts[static_cast<size_t>(c)] = v.toString().toUtf8();
    else if (v.typeId() == QMetaType::QByteArray)
      texts[static_cast<size_t>(c)] = v.toByteArray();
    need += static_cast<size_t>(texts[static_cast<size_t>(c)].size());
  }
  uint8_t* p = Reserve(need);
  const uint64_t pos = (static_cast<uint64_t>(FBlocks.size() - 1) << 32) | FUsed;
  for (int c = 0; c < FColumns; ++c) {
    const QVariant v = c < static_cast<int>(row.size()) ? row[static_cast<size_t>(c)] : QVariant();
    if (!v.isValid() || v.isNull()) {
      *p++ = kRowStoreNull;
      continue;
    }
    switch (v.typeId()) {
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::ULong:
      case QMetaType::ULongLong:
        p = RowStorePutInt(p, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        p = RowStorePutReal(p, v.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray& b = texts[static_cast<size_t>(c)];
        p = RowStorePutBytes(p, kRowStoreBlob, b.constData(), static_cast<size_t>(b.size()));
        break;
      }
      default: {
        const QByteArray& b = texts[static_cast<size_t>(c)];
        p = RowStorePutBytes(p, kRowStoreText, b.constData(), static_cast<size_t>(b.size()));
        break;
      }
    }
  }
  Commit(p);
  return pos;
}

void TDbRowStore::Insert(int at, const Row& row) {
  const uint64_t pos = Encode(row);
  FRows.insert(FRows.begin() + at, pos);
}

void TDbRowStore::Replace(int at, const Row& row) {
  // The old bytes stay unused in their block: rows are replaced by the few edits of a live
  // result, never in bulk.
  FRows[static_cast<size_t>(at)] = Encode(row);
}

void TDbRowStore::Erase(int at) { FRows.erase(FRows.begin() + at); }

void TDbRowStore::Read(int at, Row& into) const {
  const uint64_t pos = FRows[static_cast<size_t>(at)];
  const uint8_t* p = FBlocks[static_cast<size_t>(pos >> 32)] + (pos & 0xFFFFFFFFu);
  for (int c = 0; c < FColumns; ++c) p = RowStoreDecode(p, into[static_cast<size_t>(c)]);
}

QVariant TDbRowStore::Value(int at, int column) const {
  const uint64_t pos = FRows[static_cast<size_t>(at)];
  const uint8_t* p = FBlocks[static_cast<size_t>(pos >> 32)] + (pos & 0xFFFFFFFFu);
  for (int c = 0; c < column; ++c) p = RowStoreSkip(p);
  QVariant v;
  RowStoreDecode(p, v);
  return v;
}

size_t TDbRowStore::HeldBytes() const {
  size_t n = FRows.capacity() * sizeof(uint64_t);
  for (size_t s : FBlockSizes) n += s;
  return n;
}
