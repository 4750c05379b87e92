#pragma once
// The rows of a query result, held compactly: each row is one run of bytes in large
// blocks, a value a tag byte and its payload (integers and whole-number reals as
// variable-length integers, other reals as 8 bytes, texts as UTF-8 with their length), and
// a row is found through an 8-byte position. A million slip lines take some 50 bytes a row
// instead of a vector of variants, and filling the store costs little beyond reading the
// statement, so memory and time grow with the rows and nothing more.
//
// Values read back are the variants the session gives for a column (qint64, double,
// QString, QByteArray, null), so the fields behave as they do over any other dataset.

#include <QVariant>

#include <cstdint>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

// What the values of one column were, for result columns whose type no declaration tells.
struct TDbColumnStats {
  bool AnyInt = false;
  bool AnyReal = false;
  bool AnyText = false;
  bool AnyBlob = false;
  bool Big = false;    // an integer outside 32 bits
  int MaxCp932 = 0;    // longest text in CP932 bytes
};

class TDbRowStore {
 public:
  // Memory for the store: large pieces mapped by themselves on huge pages, given back to
  // the system when freed; small ones from malloc.
  static uint8_t* AllocateBlock(size_t size);
  static void FreeBlock(uint8_t* block, size_t size);
  template <class T>
  struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(size_t n) { return reinterpret_cast<T*>(AllocateBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeBlock(reinterpret_cast<uint8_t*>(p), n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const Allocator<U>&) const { return false; }
  };

  using Row = std::vector<QVariant>;

  TDbRowStore() = default;
  ~TDbRowStore();
  TDbRowStore(const TDbRowStore&) = delete;
  TDbRowStore& operator=(const TDbRowStore&) = delete;

  // Empties the store for rows of the given number of values.
  void Reset(int columns);
  int Columns() const { return FColumns; }
  int Count() const { return static_cast<int>(FRows.size()); }
  // Appends the current row of a statement, columns first .. first+Columns()-1; stats, when
  // given, has one entry per stored column (nullptr: that column is not watched).
  void AppendFromStatement(sqlite3_stmt* stmt, int first, const std::vector<TDbColumnStats*>& stats);
  void Insert(int at, const Row& row);
  void Replace(int at, const Row& row);
  void Erase(int at);
  // Reads row at into the first Columns() values of into (which must be that large).
  void Read(int at, Row& into) const;
  QVariant Value(int at, int column) const;
  size_t HeldBytes() const;

 private:
  uint8_t* Reserve(size_t bytes);
  uint64_t Encode(const Row& row);
  void Commit(uint8_t* end);

  int FColumns = 0;
  std::vector<uint8_t*> FBlocks;  // malloc or mmap, freed by Reset
  std::vector<size_t> FBlockSizes;
  size_t FUsed = 0;  // bytes used in the last block
  std::vector<uint64_t, Allocator<uint64_t>> FRows;  // block index << 32 | offset
  std::vector<int> FTypes;      // scratch: the column types of the row being added
  std::vector<sqlite3_value*> FValues;
};
