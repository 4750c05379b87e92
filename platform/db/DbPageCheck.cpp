/*
 * Walks an SQLite database file page by page and gathers findings about structural damage, in
 * slices that can stop and go on later. ReadHeader must come first, since page size, page count
 * and change counter steer everything after it. Slice takes the trees in a fixed order; Subtree
 * descends through ReadPage and CheckPage, and the free list and unused pages come last. The place
 * reached is a tree name plus the last finished key, and Place and SetPlace carry it between
 * programs. After a slice the caller either keeps its findings with Keep or returns to its start
 * with Undo.
 */
#include "platform/db/DbPageCheck.h"

#include "platform/db/DbFunctions.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Numbers in the file are big-endian, so they are put together byte by byte whatever the machine's
// own order is.
uint32_t PageCheckGet2(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t PageCheckGet4(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The engine's variable-length integer at p, not reading at or past end: its length (1..9),
// 0 when it runs past end.
int PageCheckVarint(const unsigned char* p, const unsigned char* end, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    // The ninth byte gives all eight bits, so eight bytes of 7 bits and this one make up 64.
    // Shorter values end at the first byte without the high bit: 0x81 0x00 is 1 << 7 | 0 = 128,
    // with length 2.
    if (i == 8) {
      value = (value << 8) | p[i];
      return 9;
    }
    value = (value << 7) | (p[i] & 0x7F);
    if (!(p[i] & 0x80)) return i + 1;
  }
  return 0;
}

// The bytes a field of a record takes by its serial type.
qint64 PageCheckFieldSize(uint64_t serial) {
  // Types 8 and 9 stand for the constants 0 and 1 and take no bytes in the body. From 12 up the
  // type holds the length itself, even for a blob and odd for a text: 17 is a text of (17 - 12) /
  // 2 = 2 bytes.
  static const qint64 fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
  if (serial < 12) return fixed[serial];
  return static_cast<qint64>((serial - 12) / 2);
}

// One field of a record, for ordering index keys: 0 null, 1 number, 2 text, 3 blob.
struct TPageCheckField {
  // The order of these numbers is the sort order between types, which PageCheckCompareField relies
  // on.
  int Type = 0;
  bool IsInt = true;
  qint64 Int = 0;
  double Real = 0;
  // Points into the record the field was read from, so that record must outlive the field.
  const unsigned char* Bytes = nullptr;
  qint64 Size = 0;
};

// Splits a record into its fields by walking the type list in the header and the values in the
// body side by side. A record that is cut or inconsistent gives the fields read up to that point,
// or none when the header size itself is unusable, so callers must not count on a number of
// fields.
std::vector<TPageCheckField> PageCheckFields(const QByteArray& record) {
  std::vector<TPageCheckField> fields;
  const auto* p = reinterpret_cast<const unsigned char*>(record.constData());
  const unsigned char* end = p + record.size();
  uint64_t headerSize = 0;
  int n = PageCheckVarint(p, end, headerSize);
  if (n == 0 || headerSize > static_cast<uint64_t>(record.size())) return fields;
  const unsigned char* type = p + n;
  const unsigned char* headerEnd = p + headerSize;
  const unsigned char* body = headerEnd;
  while (type < headerEnd) {
    uint64_t serial = 0;
    n = PageCheckVarint(type, headerEnd, serial);
    if (n == 0) break;
    type += n;
    const qint64 size = PageCheckFieldSize(serial);
    // Checked before a value is touched, so the reads below stay inside the record.
    if (body + size > end) break;
    TPageCheckField f;
    if (serial == 0 || serial == 10 || serial == 11) {
      f.Type = 0;
    } else if (serial <= 6 || serial == 8 || serial == 9) {
      f.Type = 1;
      if (serial == 8 || serial == 9) {
        f.Int = serial == 9 ? 1 : 0;
      } else {
        // Starting from all one bits extends the sign of a short integer: the single byte 0xFE
        // becomes -2 and not 254.
        qint64 v = (body[0] & 0x80) ? -1 : 0;
        for (qint64 i = 0; i < size; ++i) v = static_cast<qint64>((static_cast<uint64_t>(v) << 8) | body[i]);
        f.Int = v;
      }
    } else if (serial == 7) {
      f.Type = 1;
      f.IsInt = false;
      uint64_t bits = 0;
      // The eight bytes are gathered as an integer first and then copied bit for bit into the
      // double, which gives the right value on either byte order.
      for (int i = 0; i < 8; ++i) bits = (bits << 8) | body[i];
      std::memcpy(&f.Real, &bits, sizeof f.Real);
    } else {
      f.Type = (serial & 1) ? 2 : 3;
      f.Bytes = body;
      f.Size = size;
    }
    body += size;
    fields.push_back(f);
  }
  return fields;
}

// When one value is the beginning of the other, the shorter one sorts first.
int PageCheckCompareBytes(const unsigned char* a, qint64 na, const unsigned char* b, qint64 nb) {
  const int c = std::memcmp(a, b, static_cast<size_t>(std::min(na, nb)));
  if (c != 0) return c < 0 ? -1 : 1;
  return na < nb ? -1 : na > nb ? 1 : 0;
}

// Must order texts as the index itself was built, or a resumed walk would skip the wrong children.
// A collation name that is none of the three known here, the empty one included, falls through to
// plain byte order.
int PageCheckCompareText(const TPageCheckField& a, const TPageCheckField& b, const QByteArray& collation) {
  if (collation.compare("CP932", Qt::CaseInsensitive) == 0)
    return CompareCp932Utf8(QByteArrayView(a.Bytes, a.Size), QByteArrayView(b.Bytes, b.Size));
  if (collation.compare("NOCASE", Qt::CaseInsensitive) == 0) {
    const qint64 n = std::min(a.Size, b.Size);
    for (qint64 i = 0; i < n; ++i) {
      // Only the ASCII letters are folded; bytes of other characters compare as they are.
      const int x = (a.Bytes[i] >= 'A' && a.Bytes[i] <= 'Z') ? a.Bytes[i] + 32 : a.Bytes[i];
      const int y = (b.Bytes[i] >= 'A' && b.Bytes[i] <= 'Z') ? b.Bytes[i] + 32 : b.Bytes[i];
      if (x != y) return x < y ? -1 : 1;
    }
    return a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0;
  }
  qint64 na = a.Size, nb = b.Size;
  if (collation.compare("RTRIM", Qt::CaseInsensitive) == 0) {
    while (na > 0 && a.Bytes[na - 1] == ' ') --na;
    while (nb > 0 && b.Bytes[nb - 1] == ' ') --nb;
  }
  return PageCheckCompareBytes(a.Bytes, na, b.Bytes, nb);
}

int PageCheckCompareField(const TPageCheckField& a, const TPageCheckField& b, const QByteArray& collation) {
  if (a.Type != b.Type) return a.Type < b.Type ? -1 : 1;
  switch (a.Type) {
    case 0:
      return 0;
    case 1:
      // Two integers are compared as integers, because a double cannot tell all 64-bit values
      // apart: above 2^53 neighbours fall together.
      if (a.IsInt && b.IsInt) return a.Int < b.Int ? -1 : a.Int > b.Int ? 1 : 0;
      {
        const long double x = a.IsInt ? static_cast<long double>(a.Int) : a.Real;
        const long double y = b.IsInt ? static_cast<long double>(b.Int) : b.Real;
        return x < y ? -1 : x > y ? 1 : 0;
      }
    case 2:
      return PageCheckCompareText(a, b, collation);
    default:
      return PageCheckCompareBytes(a.Bytes, a.Size, b.Bytes, b.Size);
  }
}

// The codes of who reached a page: the page above and its slot.
constexpr uint32_t kRefRight = 0xFFFE, kRefOverflow = 0xFFFD, kRefTrunk = 0xFFFC;
// Packs the parent page and the slot in it into one number. The 1 added keeps the result above 0,
// which in FRefs means a page nobody has reached: page 3, slot 2 gives 196608 + 2 + 1 = 196611.
uint64_t PageCheckRef(uint32_t from, uint32_t slot) { return (static_cast<uint64_t>(from) << 16 | slot) + 1; }

const QString kSchemaTree = QStringLiteral("sqlite_master");

}  // namespace

TDbPageCheck::TDbPageCheck(int maxFindings) : FMaxFindings(maxFindings) {}

// Findings of earlier slices and of this one share a single limit; once it is reached, further
// texts are dropped without a sign.
void TDbPageCheck::Find(const QString& text) {
  if (FFindings.size() + FSliceFindings.size() < FMaxFindings) FSliceFindings << text;
}

QStringList TDbPageCheck::Findings() const { return FFindings + FSliceFindings; }

// Takes over the values the walk depends on and gives false, with a finding, when they cannot be
// used. It reads up to byte 95 of h, so the caller must hand over at least 96 bytes.
bool TDbPageCheck::ReadHeader(const unsigned char* h, qint64 fileSize) {
  // The 16 bytes compared include the zero that ends the literal, which is part of the file's
  // signature.
  if (std::memcmp(h, "SQLite format 3", 16) != 0) {
    Find(QStringLiteral("the file's header is no database's"));
    return false;
  }
  uint32_t size = PageCheckGet2(h + 16);
  // 65536 does not fit the two-byte field, so the format writes it as 1.
  if (size == 1) size = 65536;
  // A page size is a power of two, and at least 480 bytes must remain beside the reserved ones: a
  // page of 512 bytes can reserve 32 at most.
  if (size < 512 || size > 65536 || (size & (size - 1)) != 0 || h[20] > size - 480) {
    Find(QStringLiteral("the header gives no valid page size (%1, %2 reserved)").arg(size).arg(h[20]));
    return false;
  }
  FPageSize = size;
  FReserved = h[20];
  FCounter = PageCheckGet4(h + 24);
  const uint32_t inHeader = PageCheckGet4(h + 28);
  // The count in the header holds only when it was written by the commit of the counter.
  FPageCount = inHeader > 0 && PageCheckGet4(h + 92) == FCounter ? inHeader : static_cast<uint32_t>(fileSize / size);
  FFreeTrunk = PageCheckGet4(h + 32);
  FFreeCount = PageCheckGet4(h + 36);
  FCookie = PageCheckGet4(h + 40);
  FAutoVacuum = PageCheckGet4(h + 52) != 0;
  return true;
}

// Page numbers start at 1. With pages of 4096 bytes the lock page is 0x40000000 / 4096 + 1 =
// 262145.
bool TDbPageCheck::ValidPage(uint32_t pgno) const {
  if (pgno < 1 || pgno > FPageCount) return false;
  // The page that holds the engine's lock bytes is never used.
  return static_cast<qint64>(pgno) != 0x40000000LL / FPageSize + 1;
}

// Records that a page was reached through ref and gives false when it is invalid or already
// belongs to another place. FSlicePages catches doubles within one slice; FRefs does so across
// slices, but only as long as the file has not changed.
bool TDbPageCheck::Reference(uint32_t pgno, uint64_t ref, const QString& tree) {
  if (!ValidPage(pgno)) {
    Find(QStringLiteral("On tree %1: invalid page number %2 (of %3)").arg(tree).arg(pgno).arg(FPageCount));
    return false;
  }
  if (FSlicePages.count(pgno) &&
      !(FSteady && pgno < FRefs.size() && FRefs[pgno] == ref)) {
    Find(QStringLiteral("On tree %1: 2nd reference to page %2").arg(tree).arg(pgno));
    return false;
  }
  if (FSteady && pgno < FRefs.size()) {
    // A resumed slice reads the path down from the root again. Those pages come with the ref they
    // already have, so only a different ref is a second use.
    if (FRefs[pgno] != 0 && FRefs[pgno] != ref) {
      Find(QStringLiteral("On tree %1: 2nd reference to page %2").arg(tree).arg(pgno));
      return false;
    }
    FRefs[pgno] = ref;
  }
  FSlicePages.insert(pgno);
  return true;
}

// The reference is entered before the read, so a loop in the tree ends here and the page is not
// read again.
bool TDbPageCheck::ReadPage(uint32_t pgno, std::vector<unsigned char>& page, uint64_t ref, const QString& tree) {
  if (!Reference(pgno, ref, tree)) return false;
  page.resize(FPageSize);
  ++FPagesRead;
  if (!(*FRead)(pgno, page.data())) {
    Find(QStringLiteral("On tree %1: page %2 cannot be read (the file ends before it?)").arg(tree).arg(pgno));
    return false;
  }
  return true;
}

// Checks that the header and the field sizes add up to the payload, without looking at values. A
// payload of 5 bytes with the header 3, 1, 15 fits: the header takes 3 bytes, the integer 1 and
// the text (15 - 12) / 2 = 1.
void TDbPageCheck::CheckRecord(const QString& tree, uint32_t pgno, int cell, const unsigned char* local,
                               qint64 localSize, qint64 payload) {
  uint64_t headerSize = 0;
  const int n = PageCheckVarint(local, local + localSize, headerSize);
  // A header of its own size alone (a record of no fields) is damage to the engine too.
  if (n == 0 || headerSize <= static_cast<uint64_t>(n) || headerSize > static_cast<uint64_t>(payload)) {
    Find(QStringLiteral("On tree %1 page %2 cell %3: the record's header size is wrong").arg(tree).arg(pgno).arg(cell));
    return;
  }
  if (static_cast<qint64>(headerSize) > localSize) return;  // its header goes on in the overflow pages
  qint64 body = 0;
  for (const unsigned char* t = local + n; t < local + headerSize;) {
    uint64_t serial = 0;
    const int m = PageCheckVarint(t, local + headerSize, serial);
    if (m == 0) {
      Find(QStringLiteral("On tree %1 page %2 cell %3: the record's header is cut").arg(tree).arg(pgno).arg(cell));
      return;
    }
    t += m;
    body += PageCheckFieldSize(serial);
  }
  // The engine writes a record's fields to fill its payload exactly, and takes a record that
  // leaves bytes over for damage as it does one whose fields run past it.
  if (body != payload - static_cast<qint64>(headerSize))
    Find(QStringLiteral("On tree %1 page %2 cell %3: the record's fields take %4 bytes of %5")
             .arg(tree)
             .arg(pgno)
             .arg(cell)
             .arg(body)
             .arg(payload - static_cast<qint64>(headerSize)));
}

// Follows the chain of overflow pages for exactly as many pages as the bytes need, and appends
// their content to into when it is given. Each page starts with the four-byte number of the next
// one.
bool TDbPageCheck::CheckOverflow(const QString& tree, uint32_t pgno, int cell, uint32_t first, qint64 bytes,
                                 QByteArray* into) {
  const qint64 perPage = UsableSize() - 4;
  // Rounded up: with 4092 bytes a page, 4092 bytes need one page and 4093 need two. A chain longer
  // than the whole file is refused before anything is read.
  const qint64 expected = (bytes + perPage - 1) / perPage;
  if (expected > FPageCount) {
    Find(QStringLiteral("On tree %1 page %2: an overflow of %3 bytes").arg(tree).arg(pgno).arg(bytes));
    return false;
  }
  std::vector<unsigned char> page(FPageSize);
  uint32_t from = pgno, next = first;
  for (qint64 k = 0; k < expected; ++k) {
    if (next == 0) {
      Find(QStringLiteral("On tree %1 page %2: %3 of %4 pages missing from overflow list starting at %5")
               .arg(tree)
               .arg(pgno)
               .arg(expected - k)
               .arg(expected)
               .arg(first));
      return false;
    }
    // The high bit marks the first overflow page of a cell, so that its ref differs from that of
    // the same cell's child page. Later pages are told apart by the page before them.
    if (!Reference(next, PageCheckRef(from, k == 0 ? 0x8000u | static_cast<uint32_t>(cell) : kRefOverflow), tree))
      return false;
    ++FPagesRead;
    if (!(*FRead)(next, page.data())) {
      Find(QStringLiteral("On tree %1: overflow page %2 cannot be read").arg(tree).arg(next));
      return false;
    }
    if (into) {
      // The last page is usually only partly filled; what follows the payload there is not taken.
      const qint64 take = std::min(perPage, bytes - k * perPage);
      into->append(reinterpret_cast<const char*>(page.data() + 4), static_cast<qsizetype>(take));
    }
    from = next;
    next = PageCheckGet4(page.data());
  }
  return true;
}

// Checks one b-tree page by itself: header, cells, free blocks and the bytes left between them.
// For an inner page it also hands out the children with their separator keys. It gives false on
// damage, and the caller then does not descend. The bounds lower and upper come from the pages
// above and are applied to row numbers.
bool TDbPageCheck::CheckPage(const QString& tree, uint32_t pgno, const std::vector<unsigned char>& page,
                             bool& table, bool& leaf, std::vector<TCell>& cells, uint32_t& right, const TKey& lower,
                             const TKey& upper) {
  const unsigned char* d = page.data();
  const uint32_t usable = UsableSize();
  // Page 1 begins with the 100-byte file header, so its b-tree header comes after that; cell
  // offsets still count from the start of the page.
  const uint32_t h = pgno == 1 ? 100 : 0;
  const int flag = d[h];
  if (flag != 2 && flag != 5 && flag != 10 && flag != 13) {
    Find(QStringLiteral("On tree %1 page %2: no b-tree page (kind %3)").arg(tree).arg(pgno).arg(flag));
    return false;
  }
  // The kinds are 2 inner index, 5 inner table, 10 leaf index and 13 leaf table.
  table = flag == 5 || flag == 13;
  leaf = flag == 10 || flag == 13;
  const uint32_t nCell = PageCheckGet2(d + h + 3);
  uint32_t content = PageCheckGet2(d + h + 5);
  // An offset of 65536 does not fit two bytes and is stored as 0.
  if (content == 0) content = 65536;
  const uint32_t header = leaf ? 8 : 12;
  const uint32_t cellFirst = h + header + 2 * nCell;
  if (cellFirst > usable || content > usable || content < cellFirst) {
    Find(QStringLiteral("On tree %1 page %2: %3 cells and a content area from %4 do not fit the page")
             .arg(tree)
             .arg(pgno)
             .arg(nCell)
             .arg(content));
    return false;
  }
  right = leaf ? 0 : PageCheckGet4(d + h + 8);
  // One byte for each usable byte of the page, 1 once something claims it. The header and the cell
  // pointers are claimed first, so a cell or free block reaching into them is found as a double
  // use.
  std::vector<unsigned char> used(usable, 0);
  std::fill(used.begin(), used.begin() + cellFirst, 1);
  const auto mark = [&](uint32_t from, uint32_t size, const char* what, int cell) {
    if (from + size > usable) {
      Find(QStringLiteral("On tree %1 page %2 cell %3: %4 extends off the end of the page")
               .arg(tree)
               .arg(pgno)
               .arg(cell)
               .arg(QLatin1String(what)));
      return false;
    }
    if (std::memchr(used.data() + from, 1, size)) {
      Find(QStringLiteral("On tree %1 page %2: multiple uses for bytes %3..%4").arg(tree).arg(pgno).arg(from).arg(from + size - 1));
      return false;
    }
    std::memset(used.data() + from, 1, size);
    return true;
  };
  // The most and the least payload kept on the page. With 4096 usable bytes a table leaf keeps up
  // to 4061, an index page up to 1002, and the least is 489.
  const qint64 maxLocal = flag == 13 ? usable - 35 : (qint64(usable) - 12) * 64 / 255 - 23;
  const qint64 minLocal = (qint64(usable) - 12) * 32 / 255 - 23;
  const unsigned char* end = d + usable;
  bool intact = true;
  TKey previous;
  cells.clear();
  cells.reserve(nCell);
  for (uint32_t i = 0; i < nCell && intact; ++i) {
    const uint32_t pc = PageCheckGet2(d + h + header + 2 * i);
    // A cell takes at least four bytes, so a later start cannot be valid. The check also makes the
    // four-byte read of the child number stay inside the page.
    if (pc < content || pc > usable - 4) {
      Find(QStringLiteral("On tree %1 page %2 cell %3: offset %4 out of range %5..%6")
               .arg(tree)
               .arg(pgno)
               .arg(i)
               .arg(pc)
               .arg(content)
               .arg(usable - 4));
      return false;
    }
    const unsigned char* c = d + pc;
    TCell cell;
    cell.Key.Set = true;
    uint32_t size = 0;
    uint64_t payload = 0;
    int n = 0;
    if (!leaf) {
      cell.Child = PageCheckGet4(c);
      c += 4;
    }
    // An inner table cell is only a child number and a row number; it has no payload.
    if (flag == 5) {
      uint64_t rowid = 0;
      n = PageCheckVarint(c, end, rowid);
      cell.Key.Rowid = static_cast<qint64>(rowid);
      size = 4 + n;
    } else {
      n = PageCheckVarint(c, end, payload);
      if (n == 0 || payload > 0x7FFFFFFF) {
        Find(QStringLiteral("On tree %1 page %2 cell %3: payload size %4").arg(tree).arg(pgno).arg(i).arg(payload));
        return false;
      }
      c += n;
      uint32_t keyBytes = n + (leaf ? 0 : 4);
      if (flag == 13) {
        uint64_t rowid = 0;
        const int m = PageCheckVarint(c, end, rowid);
        // Setting n to 0 skips the record check and leads to the common report for a cut cell
        // further down.
        if (m == 0) n = 0;
        c += m;
        keyBytes += m;
        cell.Key.Rowid = static_cast<qint64>(rowid);
      }
      const qint64 p = static_cast<qint64>(payload);
      qint64 local = p;
      bool overflow = false;
      if (p > maxLocal) {
        // Sizes the local part so that the overflow pages come out full where possible. With 4096
        // usable bytes a table row of 5000 gives 489 + 4511 % 4092 = 908 local bytes, and the
        // other 4092 fill one page. If the sum exceeds the most allowed, only the least stays.
        const qint64 surplus = minLocal + (p - minLocal) % (usable - 4);
        local = surplus <= maxLocal ? surplus : minLocal;
        overflow = true;
      }
      size = static_cast<uint32_t>(std::max<qint64>(4, keyBytes + local + (overflow ? 4 : 0)));
      // A cell that runs off the page is not read here; mark reports it below.
      if (n != 0 && pc + size <= usable) {
        CheckRecord(tree, pgno, static_cast<int>(i), c, local, p);
        if (!table) cell.Key.Record = QByteArray(reinterpret_cast<const char*>(c), static_cast<qsizetype>(local));
        // The number of the first overflow page is the last four bytes of the cell. The whole key
        // is collected only for inner index pages, where it serves as a separator and as the place
        // to resume; elsewhere the chain is just checked.
        if (overflow &&
            !CheckOverflow(tree, pgno, static_cast<int>(i), PageCheckGet4(d + pc + size - 4), p - local,
                           !table && !leaf ? &cell.Key.Record : nullptr))
          intact = false;
      }
    }
    if (n == 0) {
      Find(QStringLiteral("On tree %1 page %2 cell %3: cut at the end of the page").arg(tree).arg(pgno).arg(i));
      return false;
    }
    if (!mark(pc, size, "the cell", static_cast<int>(i))) return false;
    if (table) {
      // Row numbers rise, inside the bounds the pages above give.
      const qint64 key = cell.Key.Rowid;
      // The lower bound is exclusive and the upper one inclusive: between the separators 10 and 20
      // the valid rows are 11 to 20.
      const bool outOfOrder = (previous.Set && (leaf ? key <= previous.Rowid : key < previous.Rowid)) ||
                              (lower.Set && key <= lower.Rowid) || (upper.Set && key > upper.Rowid);
      if (outOfOrder) {
        Find(QStringLiteral("On tree %1 page %2 cell %3: Rowid %4 out of order").arg(tree).arg(pgno).arg(i).arg(key));
        intact = false;
      }
      previous = cell.Key;
    }
    if (!leaf) {
      if (!ValidPage(cell.Child)) {
        Find(QStringLiteral("On tree %1 page %2 cell %3: invalid child page %4").arg(tree).arg(pgno).arg(i).arg(cell.Child));
        return false;
      }
      cells.push_back(cell);
    }
  }
  if (!leaf && !ValidPage(right)) {
    Find(QStringLiteral("On tree %1 page %2: invalid right child page %3").arg(tree).arg(pgno).arg(right));
    return false;
  }
  // The free blocks: rising offsets inside the content area.
  uint32_t block = PageCheckGet2(d + h + 1), last = 0;
  for (int guard = 0; block != 0 && intact; ++guard) {
    if (block <= last || block < content || block > usable - 4 || guard > 16384) {
      Find(QStringLiteral("On tree %1 page %2: free space corruption (a block at %3)").arg(tree).arg(pgno).arg(block));
      return false;
    }
    if (!mark(block, PageCheckGet2(d + block + 2), "a free block", -1)) return false;
    last = block;
    block = PageCheckGet2(d + block);
  }
  if (intact) {
    // Bytes of the content area that neither a cell nor a free block claims must match the
    // fragment count in the page header. The count makes sense only if everything before it was
    // marked, hence the test of intact.
    const uint32_t fragments = static_cast<uint32_t>(std::count(used.begin() + content, used.end(), 0));
    if (fragments != d[h + 7]) {
      Find(QStringLiteral("Fragmentation of %1 bytes reported as %2 on page %3").arg(fragments).arg(d[h + 7]).arg(pgno));
      intact = false;
    }
  }
  return intact;
}

// True when everything up to and including key was walked already, so the child left of that
// separator can be skipped.
bool TDbPageCheck::IsDone(const TTree& tree, const TKey& key) const {
  if (FDone.All) return true;
  if (!FDone.Set) return false;
  return Compare(tree, key, FDone) <= 0;
}

// Keys without records belong to a table and compare by row number. Index keys compare field by
// field with each column's collation and direction; if the common fields are equal, the keys count
// as equal.
int TDbPageCheck::Compare(const TTree& tree, const TKey& a, const TKey& b) const {
  if (a.Record.isEmpty() && b.Record.isEmpty()) return a.Rowid < b.Rowid ? -1 : a.Rowid > b.Rowid ? 1 : 0;
  const auto fa = PageCheckFields(a.Record);
  const auto fb = PageCheckFields(b.Record);
  const size_t n = std::min(fa.size(), fb.size());
  for (size_t i = 0; i < n; ++i) {
    const QByteArray collation = i < tree.Collations.size() ? tree.Collations[i] : QByteArray();
    int c = PageCheckCompareField(fa[i], fb[i], collation);
    if (i < tree.Descending.size() && tree.Descending[i]) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

// Checks the page and then its children from left to right. Stopped is passed up at once, while a
// Broken child does not keep its siblings from being checked.
TDbPageCheck::TWalk TDbPageCheck::Subtree(const TTree& tree, uint32_t pgno, int depth, const TKey& lower,
                                          const TKey& upper, uint64_t ref, bool table) {
  // The engine's trees are at most 20 levels deep: more is a loop.
  if (depth > 20) {
    Find(QStringLiteral("On tree %1: deeper than 20 pages at page %2").arg(tree.Name).arg(pgno));
    return TWalk::Broken;
  }
  std::vector<unsigned char> page;
  if (!ReadPage(pgno, page, ref, tree.Name)) return TWalk::Broken;
  bool isTable = false, leaf = false;
  std::vector<TCell> cells;
  uint32_t right = 0;
  const bool intact = CheckPage(tree.Name, pgno, page, isTable, leaf, cells, right, lower, upper);
  if (!intact) return TWalk::Broken;
  if (isTable != table) {
    Find(QStringLiteral("On tree %1 page %2: a %3 page in the tree of %4")
             .arg(tree.Name)
             .arg(pgno)
             .arg(isTable ? QStringLiteral("table") : QStringLiteral("index"))
             .arg(table ? QStringLiteral("a table") : QStringLiteral("an index")));
    return TWalk::Broken;
  }
  if (leaf) {
    // The first leaf met sets the depth the others must have, as a b-tree is balanced.
    if (FLeafDepth < 0)
      FLeafDepth = depth;
    else if (FLeafDepth != depth)
      Find(QStringLiteral("On tree %1 page %2: Child page depth differs").arg(tree.Name).arg(pgno));
    return TWalk::Done;
  }
  for (size_t i = 0; i <= cells.size(); ++i) {
    if (FFindings.size() + FSliceFindings.size() >= FMaxFindings) return TWalk::Broken;
    const bool last = i == cells.size();
    // On resuming, with separators 10 and 20 and the walk done up to 10, the first child is
    // skipped and the second is entered with the bounds 10 and 20. The right child has no
    // separator and is entered each time.
    if (!last && IsDone(tree, cells[i].Key)) continue;
    const TKey& childLower = i == 0 ? lower : cells[i - 1].Key;
    const TKey& childUpper = last ? upper : cells[i].Key;
    const uint32_t child = last ? right : cells[i].Child;
    const TWalk walk =
        Subtree(tree, child, depth + 1, childLower, childUpper, PageCheckRef(pgno, last ? kRefRight : uint32_t(i)), table);
    if (walk == TWalk::Stopped) return walk;
    // Everything up to the child's upper bound is done (the separator itself too: an index's
    // separators are entries of this page, checked with it).
    if (childUpper.Set) {
      FDone = childUpper;
      FDone.All = false;
    }
    // Asked only after FDone has moved on, so even a slice that is stopped at once makes progress.
    // After the last child the question is left to the page above, or to Slice at the root.
    if (!last && (*FStop)()) return TWalk::Stopped;
  }
  return TWalk::Done;
}

// Follows the trunk pages, each holding the next trunk, a leaf count and the leaf numbers. Leaves
// are only entered as referenced, not read, since their content has no meaning.
void TDbPageCheck::CheckFreeList() {
  const QString list = QStringLiteral("the free list");
  uint32_t trunk = FFreeTrunk, from = 0;
  qint64 total = 0;
  std::vector<unsigned char> page(FPageSize);
  // Two of the four-byte slots hold the next trunk and the count: 4096 / 4 - 2 = 1022 leaves.
  const uint32_t maxLeaves = UsableSize() / 4 - 2;
  for (qint64 guard = 0; trunk != 0; ++guard) {
    if (guard > FPageCount || !Reference(trunk, PageCheckRef(from, kRefTrunk), list)) {
      Find(QStringLiteral("Freelist: a loop or an invalid trunk page %1").arg(trunk));
      return;
    }
    ++FPagesRead;
    if (!(*FRead)(trunk, page.data())) {
      Find(QStringLiteral("Freelist: trunk page %1 cannot be read").arg(trunk));
      return;
    }
    const uint32_t leaves = PageCheckGet4(page.data() + 4);
    if (leaves > maxLeaves) {
      Find(QStringLiteral("freelist leaf count too big on page %1").arg(trunk));
      return;
    }
    for (uint32_t j = 0; j < leaves; ++j)
      if (!Reference(PageCheckGet4(page.data() + 8 + 4 * j), PageCheckRef(trunk, j), list)) return;
    total += 1 + leaves;
    from = trunk;
    trunk = PageCheckGet4(page.data());
  }
  if (total != FFreeCount) Find(QStringLiteral("Freelist: size is %1 but should be %2").arg(total).arg(FFreeCount));
}

// Runs only with a full FRefs, that is, when the whole walk saw the same file; otherwise a page
// without a ref could simply belong to a part not recorded.
void TDbPageCheck::CheckAccounting() {
  // Pointer-map pages of an auto-vacuumed file belong to no tree: not counted there.
  if (FAutoVacuum || FRefs.size() != static_cast<size_t>(FPageCount) + 1) return;
  for (uint32_t p = 1; p <= FPageCount; ++p)
    if (FRefs[p] == 0 && ValidPage(p)) Find(QStringLiteral("Page %1 is never used").arg(p));
}

// Goes on from the saved place until stop answers true, which gives false, or until all is
// checked, which gives true. The state at the start is saved for Undo. Findings of the slice
// before are cleared here, so Keep must be called first if they are to last.
bool TDbPageCheck::Slice(const std::vector<TTree>& trees, const TReader& read, const std::function<bool()>& stop) {
  FSavedTree = FTree;
  FSavedDone = FDone;
  FSavedEnded = FEnded;
  FSliceFindings.clear();
  FSlicePages.clear();
  FLeafDepth = -1;
  if (FEnded) return true;
  // Pointers to the caller's functions, usable only during this call.
  FRead = &read;
  FStop = &stop;
  if (!FWalkStarted) {
    FWalkStarted = true;
    FWalkCounter = FCounter;
    FRefs.assign(static_cast<size_t>(FPageCount) + 1, 0);
  } else if (FCounter != FWalkCounter) {
    FSteady = false;
  }
  // The swap gives the memory back, which clear would not.
  if (!FSteady) std::vector<uint64_t>().swap(FRefs);
  // The schema's own tree first, then every other by name: the same order in every program.
  std::vector<const TTree*> order;
  TTree schema;
  schema.Name = kSchemaTree;
  schema.Root = 1;
  order.push_back(&schema);
  std::vector<const TTree*> sorted;
  for (const TTree& t : trees)
    if (t.Root > 0 && t.Name != kSchemaTree) sorted.push_back(&t);
  std::sort(sorted.begin(), sorted.end(), [](const TTree* a, const TTree* b) { return a->Name < b->Name; });
  order.insert(order.end(), sorted.begin(), sorted.end());
  // Must agree with the order built above, since it decides which trees lie before the saved
  // place. If the saved tree is gone, the walk goes on with the next name.
  const auto before = [](const QString& a, const QString& b) {
    if (a == b) return false;
    if (a == kSchemaTree) return true;
    if (b == kSchemaTree) return false;
    return a < b;
  };
  for (const TTree* tree : order) {
    if (!FTree.isEmpty() && before(tree->Name, FTree)) continue;
    if (tree->Name == FTree && FDone.All) continue;
    if (tree->Name != FTree) {
      FTree = tree->Name;
      FDone = TKey();
    }
    FLeafDepth = -1;
    if (FFindings.size() + FSliceFindings.size() >= FMaxFindings) break;
    std::vector<unsigned char> root;
    bool table = true;
    // The root's own kind is the tree's.
    if (!ValidPage(tree->Root)) {
      Find(QStringLiteral("On tree %1: invalid root page %2").arg(tree->Name).arg(tree->Root));
    } else {
      root.resize(FPageSize);
      if ((*FRead)(tree->Root, root.data())) {
        // Subtree compares each page with this kind, so a table page inside an index tree is
        // noticed. If the read fails, Subtree meets the same page again and reports it.
        const int flag = root[tree->Root == 1 ? 100 : 0];
        table = flag == 5 || flag == 13;
      }
      if (Subtree(*tree, tree->Root, 0, TKey(), TKey(), PageCheckRef(0, tree->Root & 0xFFFF), table) == TWalk::Stopped)
        return false;
    }
    // Marks the tree as finished before stop is asked, so a stop here resumes with the next tree.
    FDone = TKey();
    FDone.All = true;
    if (stop()) return false;
  }
  CheckFreeList();
  if (FSteady) CheckAccounting();
  FEnded = true;
  return true;
}

// Takes the walk back to where the last slice began and drops its findings. The refs that slice
// entered cannot be picked out of FRefs, so the whole table is given up, and with it the search
// for unused pages.
void TDbPageCheck::Undo() {
  FTree = FSavedTree;
  FDone = FSavedDone;
  FEnded = FSavedEnded;
  FSliceFindings.clear();
  FSteady = false;
  std::vector<uint64_t>().swap(FRefs);
}

void TDbPageCheck::Keep() {
  FFindings += FSliceFindings;
  FSliceFindings.clear();
}

// Writes the place as tree name, tab and key: "*" for a finished tree, "r250" for a table done up
// to row 250, "k" and the record in hex for an index. An empty key means the tree was entered but
// nothing in it is done.
QString TDbPageCheck::Place() const {
  if (FTree.isEmpty()) return QString();
  QString key;
  if (FDone.All)
    key = QStringLiteral("*");
  else if (FDone.Set)
    key = FDone.Record.isEmpty() ? QStringLiteral("r%1").arg(FDone.Rowid)
                                 : QStringLiteral("k") + QString::fromLatin1(FDone.Record.toHex());
  return FTree + u'\t' + key;
}

void TDbPageCheck::SetPlace(const QString& place) {
  const int tab = place.indexOf(u'\t');
  // Without a tab or a name before it the text is no place, and the walk stays as it is.
  if (tab <= 0) return;
  FTree = place.left(tab);
  const QString key = place.mid(tab + 1);
  FDone = TKey();
  if (key == QLatin1String("*")) {
    FDone.All = true;
  } else if (key.startsWith(u'r')) {
    FDone.Set = true;
    FDone.Rowid = key.mid(1).toLongLong();
  } else if (key.startsWith(u'k')) {
    FDone.Set = true;
    FDone.Record = QByteArray::fromHex(key.mid(1).toLatin1());
  }
  // Pages read before the place was handed over were another program's: no accounting.
  FWalkStarted = true;
  FSteady = false;
}
