#pragma once
// The damage check's walk over the pages of a database file that other programs may write
// meanwhile: every b-tree of the schema (the schema's own first) from its root to its
// leaves, then the list of free pages, in slices of a few milliseconds that read the pages
// without taking the engine's locks.
//
// Per page it checks what the engine's quick check checks: the page's kind (the kind of its
// tree), its header, that its cells and free blocks lie inside the page without overlapping
// and that the bytes left over are the fragments its header counts, each cell's size, the
// record header of each payload (its fields fit the payload), the chain of overflow pages of
// each large payload (its length), that the row numbers of a table's tree rise from leaf to
// leaf inside the bounds of the pages above, that every leaf of a tree lies at one depth, and
// that no page is reached twice; the free list (its trunks, their leaves, its count). Over a
// whole walk that saw one state of the file it also checks that every page is used.
//
// A slice ends between two leaves; the walk goes on after the last key it finished (a row
// number, or the bytes of an index key compared with the index's collations), found again
// from the root, so writes between slices move nothing it still has to read, and it never
// starts over. The caller reads the file's change counter before and after a slice: a slice
// that a commit overlapped is taken back (Undo) and read again; what a slice finds is read
// again under the engine's read lock before it counts (a torn read of a page being written
// is no damage).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class TDbPageCheck {
 public:
  // One b-tree of the schema. For an index (and a table kept as one), the collation of each
  // field of its keys in order ("" or "BINARY", "NOCASE", "RTRIM", the layer's "CP932") and
  // whether it sorts descending: the order in which the walk finds its place again.
  struct TTree {
    QString Name;
    uint32_t Root = 0;
    std::vector<QByteArray> Collations;
    std::vector<bool> Descending;
  };
  // Reads page pgno (from 1) into buffer (page size bytes); false when it cannot be read
  // whole (beyond the end of the file, a read error).
  using TReader = std::function<bool(uint32_t pgno, unsigned char* buffer)>;

  explicit TDbPageCheck(int maxFindings = 20);

  // The file's first 100 bytes: false (with a finding) when they are no database's header.
  // The header gives the page size, the page count and the change counter.
  bool ReadHeader(const unsigned char* header, qint64 fileSize);
  uint32_t ChangeCounter() const { return FCounter; }
  uint32_t SchemaCookie() const { return FCookie; }
  uint32_t PageSize() const { return FPageSize; }

  // One slice on the file as it is now: the trees of its schema (the schema's own tree is
  // added), then pages until stop() gives true (asked between leaves) or the walk ends.
  // True when the walk has ended.
  bool Slice(const std::vector<TTree>& trees, const TReader& read, const std::function<bool()>& stop);
  // The slice just run is taken back: its place and findings go, and the page accounting of
  // the walk (the file was written meanwhile).
  void Undo();
  // The slice just run counts.
  void Keep();
  bool Ended() const { return FEnded; }
  // What the walk has found (kept slices and the slice just run).
  QStringList Findings() const;
  bool FoundDamage() const { return !FFindings.isEmpty() || !FSliceFindings.isEmpty(); }
  bool SliceFoundDamage() const { return !FSliceFindings.isEmpty(); }
  // Whether the whole walk so far saw one state of the file (so its page accounting holds).
  bool Steady() const { return FSteady; }

  // Where the walk is, as text for the shared marker: "" before the first tree, else the
  // tree's name, a tab and the last key done (a row number or hexadecimal bytes); a walk
  // given a place goes on from there.
  QString Place() const;
  void SetPlace(const QString& place);

  // For tests: how many pages the slices read.
  qint64 PagesRead() const { return FPagesRead; }

 private:
  struct TKey {
    bool Set = false;
    bool All = false;  // the whole tree
    qint64 Rowid = 0;
    QByteArray Record;
  };
  struct TCell {
    uint32_t Child = 0;
    TKey Key;
  };
  enum class TWalk { Done, Stopped, Broken };

  TWalk Subtree(const TTree& tree, uint32_t pgno, int depth, const TKey& lower, const TKey& upper, uint64_t ref,
                bool table);
  bool ReadPage(uint32_t pgno, std::vector<unsigned char>& page, uint64_t ref, const QString& tree);
  bool CheckPage(const QString& tree, uint32_t pgno, const std::vector<unsigned char>& page, bool& table,
                 bool& leaf, std::vector<TCell>& cells, uint32_t& right, const TKey& lower, const TKey& upper);
  bool CheckOverflow(const QString& tree, uint32_t pgno, int cell, uint32_t first, qint64 bytes, QByteArray* into);
  void CheckRecord(const QString& tree, uint32_t pgno, int cell, const unsigned char* local, qint64 localSize,
                   qint64 payload);
  void CheckFreeList();
  void CheckAccounting();
  bool Reference(uint32_t pgno, uint64_t ref, const QString& tree);
  int Compare(const TTree& tree, const TKey& a, const TKey& b) const;
  bool IsDone(const TTree& tree, const TKey& key) const;
  void Find(const QString& text);
  uint32_t UsableSize() const { return FPageSize - FReserved; }
  bool ValidPage(uint32_t pgno) const;

  int FMaxFindings;
  QStringList FFindings, FSliceFindings;
  uint32_t FPageSize = 0, FReserved = 0, FPageCount = 0, FCounter = 0, FCookie = 0, FFreeTrunk = 0,
           FFreeCount = 0;
  bool FAutoVacuum = false;
  // The place: the tree being walked and the last key done in it.
  QString FTree, FSavedTree;
  TKey FDone, FSavedDone;
  bool FEnded = false, FSavedEnded = false;
  bool FSteady = true, FWalkStarted = false;
  uint32_t FWalkCounter = 0;
  // Who reached each page (the page above and the cell), over a steady walk; per slice
  // otherwise.
  std::vector<uint64_t> FRefs;
  std::unordered_set<uint32_t> FSlicePages;
  int FLeafDepth = -1;
  const TReader* FRead = nullptr;
  const std::function<bool()>* FStop = nullptr;
  qint64 FPagesRead = 0;
};
