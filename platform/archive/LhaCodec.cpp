// The -lh5- encoder and the -lh5-/-lh6-/-lh7- decoder.
//
// Stream layout (MSB first): blocks, each with a 16-bit count of codes, then the code-length
// table of the "T" tree (which codes the lengths of the "C" tree), the C tree's lengths, the
// position tree's lengths, then the codes. C codes 0..255 are literal bytes, 256 + n a match
// of n + 3 bytes followed by a position code: position symbol k (0 for distance 1, else k
// bits wide) and k - 1 extra bits. Huffman codes are canonical, at most 16 bits long.

#include "platform/archive/LhaArchive.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int LhaCodecNC = 510;    // 256 literals + 254 lengths (3..256)
constexpr int LhaCodecNT = 19;
constexpr int LhaCodecTBit = 5;
constexpr int LhaCodecCBit = 9;
constexpr int LhaCodecMaxMatch = 256;
constexpr int LhaCodecThreshold = 3;
constexpr int LhaCodecMaxCodeLen = 16;

// ---- bits ----------------------------------------------------------------------------

class LhaCodecBitWriter {
 public:
  // Bytes leave through sink in chunks of about 64 KiB, or stay in Finish's result without one.
  explicit LhaCodecBitWriter(const TLhaSink* sink = nullptr) : FSink(sink) {}
  // Between calls at most 7 bits wait in FAcc, so with 24 new ones the accumulator holds 31 at the
  // most. Masking value keeps its higher bits from spilling into earlier codes.
  void Put(int bits, unsigned value) {  // bits 0..24
    FAcc = (FAcc << bits) | (value & ((1u << bits) - 1u));
    FFill += bits;
    while (FFill >= 8) {
      FFill -= 8;
      FOut.append(static_cast<char>((FAcc >> FFill) & 0xFF));
    }
    FAcc &= (std::uint64_t(1) << FFill) - 1;
    if (FSink && FOut.size() >= 64 * 1024) Drain();
  }
  // Zero bits fill up the last byte: with 3 bits waiting, Put adds 5. With a sink the returned
  // array is empty, as everything has been drained into it.
  QByteArray Finish() {
    if (FFill) Put(8 - FFill, 0);
    if (FSink) Drain();
    return FOut;
  }
  qint64 Written() const { return FWritten + FOut.size(); }

 private:
  void Drain() {
    (*FSink)(FOut.constData(), FOut.size());
    FWritten += FOut.size();
    FOut.clear();
  }
  const TLhaSink* FSink;
  QByteArray FOut;
  std::uint64_t FAcc = 0;
  int FFill = 0;
  qint64 FWritten = 0;
};

// Reads the packed bytes from a source in chunks; up to 8 bytes past the end read as zeros
// (the last code may end inside them), anything further means the data was cut short.
class LhaCodecBitReader {
 public:
  explicit LhaCodecBitReader(const TLhaSource& source) : FSource(source), FChunk(64 * 1024, '\0') {}
  unsigned Bit() {
    if (FBits == 0) Refill();
    --FBits;
    return static_cast<unsigned>((FAcc >> FBits) & 1u);
  }
  unsigned Get(int bits) {
    unsigned v = 0;
    for (int i = 0; i < bits; ++i) v = (v << 1) | Bit();
    return v;
  }

 private:
  // A new chunk is asked for only when the old one is used up, and not again once the source has
  // given 0. The zero bytes handed out after that are counted in FPastEnd, and the ninth one
  // raises, so a cut stream cannot go on feeding zeros to the decoder.
  void Refill() {
    if (FAt == FSize && !FEnded) {
      FSize = FSource(FChunk.data(), FChunk.size());
      FAt = 0;
      if (FSize <= 0) {
        FSize = 0;
        FEnded = true;
      }
    }
    if (FAt < FSize) {
      FAcc = static_cast<unsigned char>(FChunk[FAt++]);
    } else {
      if (++FPastEnd > 8) throw ELhaError(QStringLiteral("書庫のデータが途中で切れています。"));
      FAcc = 0;
    }
    FBits = 8;
  }
  const TLhaSource& FSource;
  QByteArray FChunk;
  qsizetype FAt = 0, FSize = 0;
  bool FEnded = false;
  int FPastEnd = 0;
  unsigned FAcc = 0;
  int FBits = 0;
};

// ---- Huffman -------------------------------------------------------------------------

// Code lengths for the frequencies (at most maxLen bits); a complete prefix code whenever
// two or more symbols occur. Frequencies are flattened until the longest code fits.
std::vector<int> LhaCodecLengths(std::vector<unsigned> freq, int maxLen) {
  // Builds an ordinary Huffman tree: the two lightest nodes are merged until one is left, and a
  // symbol's depth is its code length. With frequencies 5, 2 and 1, the 2 and the 1 merge first,
  // and the lengths are 1, 2, 2.
  const int n = static_cast<int>(freq.size());
  std::vector<int> len(n, 0);
  for (;;) {
    struct Node {
      unsigned long long Weight;
      int Left, Right;
    };
    std::vector<Node> nodes;
    std::vector<int> heap;
    for (int i = 0; i < n; ++i) {
      if (freq[i]) {
        // A Left below 0 marks a leaf and holds its symbol as -1 - i, so symbol 0 becomes -1 and
        // cannot be confused with node 0.
        nodes.push_back({freq[i], -1 - i, 0});
        heap.push_back(static_cast<int>(nodes.size()) - 1);
      }
    }
    // A lone symbol gets no code, and neither does an empty set: all lengths are 0, which the
    // callers take as the sign to write the symbol itself instead of a length table.
    if (heap.size() < 2) {
      std::fill(len.begin(), len.end(), 0);
      return len;
    }
    auto greater = [&](int a, int b) {
      return nodes[a].Weight != nodes[b].Weight ? nodes[a].Weight > nodes[b].Weight : a > b;
    };
    std::make_heap(heap.begin(), heap.end(), greater);
    while (heap.size() > 1) {
      std::pop_heap(heap.begin(), heap.end(), greater);
      const int a = heap.back();
      heap.pop_back();
      std::pop_heap(heap.begin(), heap.end(), greater);
      const int b = heap.back();
      heap.pop_back();
      nodes.push_back({nodes[a].Weight + nodes[b].Weight, a, b});
      heap.push_back(static_cast<int>(nodes.size()) - 1);
      std::push_heap(heap.begin(), heap.end(), greater);
    }
    // Depths by walking from the root.
    std::fill(len.begin(), len.end(), 0);
    int longest = 0;
    std::vector<std::pair<int, int>> stack{{heap.front(), 0}};
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      if (node < 0) {
        len[-1 - node] = depth;
        longest = std::max(longest, depth);
      } else if (nodes[node].Left < 0) {
        len[-1 - nodes[node].Left] = depth;
        longest = std::max(longest, depth);
      } else {
        stack.push_back({nodes[node].Left, depth + 1});
        stack.push_back({nodes[node].Right, depth + 1});
      }
    }
    if (longest <= maxLen) return len;
    // Halving brings the weights closer together and so flattens the tree; the | 1 keeps a used
    // symbol from dropping to 0 and losing its code. Weights of 8, 5 and 1 become 5, 3 and 1.
    // After enough rounds all are 1, and 510 equal weights need no more than 9 bits, so the loop
    // ends.
    for (unsigned& f : freq)
      if (f) f = (f >> 1) | 1u;
  }
}

// Encoder and decoder both depend on this numbering, as the stream carries lengths only. Lengths
// 2, 1, 2 give the codes 10, 0, 11: symbol 1 takes 0, the counter then moves to 1 and doubles to
// 2, and symbols 0 and 2 take 2 and 3.
std::vector<unsigned> LhaCodecCodes(const std::vector<int>& len) {
  std::vector<unsigned> code(len.size(), 0);
  unsigned next = 0;
  for (int l = 1; l <= LhaCodecMaxCodeLen; ++l) {
    for (size_t s = 0; s < len.size(); ++s)
      if (len[s] == l) code[s] = next++;
    next <<= 1;
  }
  return code;
}

// A canonical decoder; a tree of one symbol reads no bits.
class LhaCodecHuffman {
 public:
  void SetSingle(int symbol) {
    FSingle = symbol;
    FHasSingle = true;
  }
  void SetLengths(const std::vector<int>& len) {
    FHasSingle = false;
    FCount.fill(0);
    FSymbols.clear();
    for (int l : len) {
      if (l > LhaCodecMaxCodeLen) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
      FCount[l]++;
    }
    FCount[0] = 0;
    // The free codes at each length are counted here: the number doubles with each added bit and
    // shrinks by the codes used. Three codes of length 1 ask for more than the 2 there are and are
    // refused. Codes left over at the end are accepted; Decode raises if the data runs into one.
    unsigned long long room = 1;
    for (int l = 1; l <= LhaCodecMaxCodeLen; ++l) {
      room <<= 1;
      if (FCount[l] > room) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
      room -= FCount[l];
    }
    for (int l = 1; l <= LhaCodecMaxCodeLen; ++l)
      for (size_t s = 0; s < len.size(); ++s)
        if (len[s] == l) FSymbols.push_back(static_cast<int>(s));
    if (FSymbols.empty()) SetSingle(0);
  }
  int Decode(LhaCodecBitReader& in) const {
    if (FHasSingle) return FSingle;
    // Goes through the lengths one bit at a time; first is the lowest code of length l, and index
    // the place of its symbol in FSymbols. With symbols A, B, C of lengths 1, 2, 2, the bits 11
    // fail at length 1 (1 - 0 is not below 1); then first is 2 and code is 3, and 3 - 2 = 1 picks
    // entry 1 + 1, which is C.
    int code = 0, first = 0, index = 0;
    for (int l = 1; l <= LhaCodecMaxCodeLen; ++l) {
      code |= static_cast<int>(in.Bit());
      const int count = static_cast<int>(FCount[l]);
      if (code - first < count) return FSymbols[static_cast<size_t>(index + code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
  }

 private:
  std::array<unsigned, LhaCodecMaxCodeLen + 1> FCount{};
  std::vector<int> FSymbols;
  int FSingle = 0;
  bool FHasSingle = true;
};

// ---- encoder -------------------------------------------------------------------------

struct LhaCodecToken {
  unsigned short Code;      // C symbol
  unsigned short Position;  // distance - 1 for matches
};

int LhaCodecPositionSymbol(unsigned p) {
  int bits = 0;
  while (p) {
    ++bits;
    p >>= 1;
  }
  return bits;
}

class LhaCodecEncoder {
 public:
  // A position symbol can be 0..dicBits, hence FNP = dicBits + 1; FPBit is the width in which a
  // count of them is written. LhaDecodeTo derives both in the same way, and the two must agree.
  // For 13 bits that is 14 symbols and 4 bits.
  LhaCodecEncoder(int dicBits, const TLhaSink* sink)
      : FDicBits(dicBits), FNP(dicBits + 1), FPBit(dicBits <= 13 ? 4 : 5), FOut(sink) {}

  // Reads the whole source and hands the packed stream to the sink; gives the bytes read.
  // The input passes through a buffer of 128 KiB: the memory taken does not grow with it.
  qint64 Encode(const TLhaSource& source) {
    // Matches are found through chains: head holds the latest position for a hash of three bytes,
    // prev the one before it with the same hash. Positions count from the start of the stream, so
    // they stay valid when the buffer slides; base turns them into buffer places.
    constexpr qsizetype bufferSize = qsizetype(1) << 17;
    constexpr int hashBits = 15;
    constexpr qint64 prevMask = (qint64(1) << 16) - 1;  // above the window: a link is never overwritten while in reach
    const qint64 window = qint64(1) << FDicBits;
    std::vector<unsigned char> buffer(static_cast<size_t>(bufferSize));
    std::vector<qint64> head(std::size_t(1) << hashBits, -1);
    std::vector<qint64> prev(static_cast<size_t>(prevMask + 1), -1);
    qint64 base = 0;        // the stream position of buffer[0]
    qsizetype filled = 0;   // bytes held in the buffer
    bool ended = false;
    qint64 total = 0;
    // One call of the source may give less than asked for, so this goes on until the buffer is
    // full or the source ends. While ended is false, the buffer is therefore full after a fill.
    auto fill = [&] {
      while (!ended && filled < bufferSize) {
        const qsizetype n = source(reinterpret_cast<char*>(buffer.data()) + filled, bufferSize - filled);
        if (n <= 0)
          ended = true;
        else {
          filled += n;
          total += n;
        }
      }
    };
    auto at = [&](qint64 pos) { return buffer.data() + (pos - base); };
    auto hash = [&](qint64 pos) {
      const unsigned char* p = at(pos);
      return static_cast<size_t>(((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1 << hashBits) - 1));
    };
    auto insert = [&](qint64 pos) {
      if (pos + 2 >= base + filled) return;
      const size_t h = hash(pos);
      prev[static_cast<size_t>(pos & prevMask)] = head[h];
      head[h] = pos;
    };
    fill();
    std::vector<LhaCodecToken> block;
    block.reserve(16384);
    qint64 i = 0;
    for (;;) {
      qint64 avail = base + filled - i;
      // A match of 256 bytes and the bytes its hashes read must be in the buffer before the
      // position is coded. At most 258 bytes are ahead in a full buffer at this point, so with the
      // 8 KiB window more than 120000 bytes behind it can be dropped, and the refill makes
      // headway.
      if (!ended && avail < LhaCodecMaxMatch + 3) {
        // Keep the window behind the position, move it to the front and read on.
        const qsizetype drop = static_cast<qsizetype>(std::max<qint64>(0, i - window - base));
        std::memmove(buffer.data(), buffer.data() + drop, static_cast<size_t>(filled - drop));
        filled -= drop;
        base += drop;
        fill();
        continue;
      }
      if (avail <= 0) break;
      int bestLen = 0;
      qint64 bestPos = 0;
      if (avail > 2) {
        const int maxLen = static_cast<int>(std::min<qint64>(LhaCodecMaxMatch, avail));
        const unsigned char* s = at(i);
        int chain = 256;
        // The chain runs from the nearest candidate to older ones and is cut off after 256 tries
        // or at the window's edge: for 13 bits, i - j goes up to 8191. Because only a longer match
        // replaces the best one, the smallest distance wins among equals.
        for (qint64 j = head[hash(i)]; j >= 0 && i - j <= window - 1 && chain-- > 0;
             j = prev[static_cast<size_t>(j & prevMask)]) {
          const unsigned char* t = at(j);
          // A candidate that differs at bestLen cannot beat the best match so far, so the full
          // comparison is spared. bestLen is below maxLen here, since reaching maxLen ends the
          // search.
          if (t[bestLen] != s[bestLen] || t[0] != s[0]) continue;
          int l = 0;
          while (l < maxLen && t[l] == s[l]) ++l;
          if (l > bestLen) {
            bestLen = l;
            bestPos = j;
            if (l == maxLen) break;
          }
        }
      }
      if (bestLen >= LhaCodecThreshold) {
        block.push_back({static_cast<unsigned short>(256 + bestLen - LhaCodecThreshold),
                         static_cast<unsigned short>(i - bestPos - 1)});
        for (int k = 0; k < bestLen; ++k) insert(i + k);
        i += bestLen;
      } else {
        block.push_back({*at(i), 0});
        insert(i);
        ++i;
      }
      if (block.size() == 16384) {
        SendBlock(block);
        block.clear();
      }
    }
    if (!block.empty()) SendBlock(block);
    FOut.Finish();
    return total;
  }

 private:
  void SendBlock(const std::vector<LhaCodecToken>& block) {
    std::vector<unsigned> cFreq(LhaCodecNC, 0), pFreq(static_cast<size_t>(FNP), 0);
    for (const LhaCodecToken& t : block) {
      cFreq[t.Code]++;
      if (t.Code >= 256) pFreq[static_cast<size_t>(LhaCodecPositionSymbol(t.Position))]++;
    }
    FOut.Put(16, static_cast<unsigned>(block.size()));
    const std::vector<int> cLen = LhaCodecLengths(cFreq, LhaCodecMaxCodeLen);
    const std::vector<unsigned> cCode = LhaCodecCodes(cLen);
    int cSingle = -1;
    // All lengths 0 means that one C symbol fills the block. It is written once, behind an empty T
    // table, and the codes below then take no bits, as the decoder reads none for a single symbol.
    if (std::all_of(cLen.begin(), cLen.end(), [](int l) { return l == 0; })) {
      for (int k = 0; k < LhaCodecNC; ++k)
        if (cFreq[static_cast<size_t>(k)]) cSingle = k;
    }
    if (cSingle >= 0) {
      FOut.Put(LhaCodecTBit, 0);
      FOut.Put(LhaCodecTBit, 0);
      FOut.Put(LhaCodecCBit, 0);
      FOut.Put(LhaCodecCBit, static_cast<unsigned>(cSingle));
    } else {
      WriteCLengths(cLen);
    }
    const std::vector<int> pLen = LhaCodecLengths(pFreq, LhaCodecMaxCodeLen);
    const std::vector<unsigned> pCode = LhaCodecCodes(pLen);
    // Covers both a block without matches, where 0 is written and not used, and one whose matches
    // share a single position symbol.
    if (std::all_of(pLen.begin(), pLen.end(), [](int l) { return l == 0; })) {
      int pSingle = 0;
      for (int k = 0; k < FNP; ++k)
        if (pFreq[static_cast<size_t>(k)]) pSingle = k;
      FOut.Put(FPBit, 0);
      FOut.Put(FPBit, static_cast<unsigned>(pSingle));
    } else {
      WritePtLengths(pLen, FNP, FPBit, -1);
    }
    for (const LhaCodecToken& t : block) {
      if (cSingle < 0) FOut.Put(cLen[t.Code], cCode[t.Code]);
      if (t.Code >= 256) {
        const int sym = LhaCodecPositionSymbol(t.Position);
        if (pLen[static_cast<size_t>(sym)]) FOut.Put(pLen[static_cast<size_t>(sym)], pCode[static_cast<size_t>(sym)]);
        // Symbol k already says that the top bit of the position is bit k - 1, so only the bits
        // below it follow. Distance 6 is position 5, binary 101: symbol 3, then the two bits 01.
        // The decoder gets back (1 << 2) + 1 = 5.
        if (sym > 1) FOut.Put(sym - 1, t.Position & ((1u << (sym - 1)) - 1));
      }
    }
  }

  // The C lengths, coded through the T tree: T symbols 0 (one zero), 1 (3..18 zeros, 4 bits),
  // 2 (20 and more zeros, 9 bits), 3..18 (length 1..16).
  void WriteCLengths(const std::vector<int>& cLen) {
    int n = LhaCodecNC;
    while (n > 0 && cLen[static_cast<size_t>(n - 1)] == 0) --n;
    struct Item {
      int Symbol, ExtraBits;
      unsigned Extra;
    };
    std::vector<Item> items;
    for (int i = 0; i < n;) {
      const int k = cLen[static_cast<size_t>(i++)];
      if (k != 0) {
        items.push_back({k + 2, 0, 0});
        continue;
      }
      int count = 1;
      while (i < n && cLen[static_cast<size_t>(i)] == 0) {
        ++i;
        ++count;
      }
      if (count <= 2) {
        for (int c = 0; c < count; ++c) items.push_back({0, 0, 0});
      } else if (count <= 18) {
        items.push_back({1, 4, static_cast<unsigned>(count - 3)});
      } else if (count == 19) {
        // A run of 19 falls between the two run symbols, which cover 3..18 and 20 or more, so it
        // goes out as 1 + 18 zeros; the 15 stands for 18 - 3.
        items.push_back({0, 0, 0});
        items.push_back({1, 4, 15});
      } else {
        items.push_back({2, LhaCodecCBit, static_cast<unsigned>(count - 20)});
      }
    }
    std::vector<unsigned> tFreq(LhaCodecNT, 0);
    for (const Item& it : items) tFreq[static_cast<size_t>(it.Symbol)]++;
    const std::vector<int> tLen = LhaCodecLengths(tFreq, LhaCodecMaxCodeLen);
    const std::vector<unsigned> tCode = LhaCodecCodes(tLen);
    // One T symbol is enough when, for instance, C symbols 0..255 all have length 8: the items are
    // then all symbol 10, which is named once and sent without bits.
    const bool tSingle = std::all_of(tLen.begin(), tLen.end(), [](int l) { return l == 0; });
    if (tSingle) {
      FOut.Put(LhaCodecTBit, 0);
      FOut.Put(LhaCodecTBit, static_cast<unsigned>(items.front().Symbol));
    } else {
      WritePtLengths(tLen, LhaCodecNT, LhaCodecTBit, 3);
    }
    FOut.Put(LhaCodecCBit, static_cast<unsigned>(n));
    for (const Item& it : items) {
      if (!tSingle) FOut.Put(tLen[static_cast<size_t>(it.Symbol)], tCode[static_cast<size_t>(it.Symbol)]);
      if (it.ExtraBits) FOut.Put(it.ExtraBits, it.Extra);
    }
  }

  void WritePtLengths(const std::vector<int>& len, int nn, int nbit, int special) {
    int n = nn;
    while (n > 0 && len[static_cast<size_t>(n - 1)] == 0) --n;
    FOut.Put(nbit, static_cast<unsigned>(n));
    for (int i = 0; i < n;) {
      const int k = len[static_cast<size_t>(i++)];
      // Lengths up to 6 take three bits. From 7 on, three ones are followed by a further one for
      // each step above 7 and a closing 0: 7 is 1110, 9 is 111110.
      if (k <= 6)
        FOut.Put(3, static_cast<unsigned>(k));
      else
        FOut.Put(k - 3, (1u << (k - 3)) - 2);
      // In the T table a 2-bit count of zero lengths follows the third entry, even when there are
      // none. If entries 3 and 4 are 0 and 5 is not, i stops at 5 and 2 is written; the limit of 6
      // keeps the count within 3.
      if (i == special) {
        while (i < 6 && len[static_cast<size_t>(i)] == 0) ++i;
        FOut.Put(2, static_cast<unsigned>((i - 3) & 3));
      }
    }
  }

  int FDicBits, FNP, FPBit;
  LhaCodecBitWriter FOut;
};

// ---- decoder -------------------------------------------------------------------------

void LhaCodecReadPt(LhaCodecBitReader& in, LhaCodecHuffman& tree, int nn, int nbit, int special) {
  const int n = static_cast<int>(in.Get(nbit));
  if (n == 0) {
    tree.SetSingle(static_cast<int>(in.Get(nbit)));
    return;
  }
  if (n > nn) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
  std::vector<int> len(static_cast<size_t>(nn), 0);
  for (int i = 0; i < n;) {
    int c = static_cast<int>(in.Get(3));
    if (c == 7) {
      while (in.Bit()) {
        if (++c > LhaCodecMaxCodeLen) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
      }
    }
    len[static_cast<size_t>(i++)] = c;
    if (i == special) {
      int zeros = static_cast<int>(in.Get(2));
      while (zeros-- > 0 && i < nn) len[static_cast<size_t>(i++)] = 0;
    }
  }
  tree.SetLengths(len);
}

void LhaCodecReadC(LhaCodecBitReader& in, const LhaCodecHuffman& tTree, LhaCodecHuffman& cTree) {
  const int n = static_cast<int>(in.Get(LhaCodecCBit));
  if (n == 0) {
    cTree.SetSingle(static_cast<int>(in.Get(LhaCodecCBit)));
    return;
  }
  if (n > LhaCodecNC) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
  std::vector<int> len(LhaCodecNC, 0);
  for (int i = 0; i < n;) {
    int c = tTree.Decode(in);
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(in.Get(4)) + 3 : static_cast<int>(in.Get(LhaCodecCBit)) + 20;
      while (zeros-- > 0) {
        if (i >= LhaCodecNC) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
        len[static_cast<size_t>(i++)] = 0;
      }
    } else {
      len[static_cast<size_t>(i++)] = c - 2;
    }
  }
  cTree.SetLengths(len);
}

}  // namespace

namespace {

TLhaSource LhaCodecBytesSource(const QByteArray& bytes) {
  // The array is held by reference and must outlive the source; the reading position belongs to
  // the function object and moves on with each call.
  return [&bytes, at = qsizetype(0)](char* out, qsizetype max) mutable {
    const qsizetype n = std::min(max, bytes.size() - at);
    std::memcpy(out, bytes.constData() + at, static_cast<size_t>(n));
    at += n;
    return n;
  };
}

}  // namespace

QByteArray LhaEncodeLh5(const QByteArray& data) {
  QByteArray out;
  const TLhaSink sink = [&out](const char* bytes, qsizetype size) { out.append(bytes, size); };
  LhaEncodeLh5To(LhaCodecBytesSource(data), sink);
  return out;
}

qint64 LhaEncodeLh5To(const TLhaSource& source, const TLhaSink& sink) {
  LhaCodecEncoder encoder(13, &sink);
  return encoder.Encode(source);
}

void LhaDecodeTo(const QByteArray& packed, qint64 originalSize, int dicBits, const TLhaSink& sink) {
  LhaDecodeTo(LhaCodecBytesSource(packed), originalSize, dicBits, sink);
}

void LhaDecodeTo(const TLhaSource& packed, qint64 originalSize, int dicBits, const TLhaSink& sink) {
  const int np = dicBits + 1;
  const int pbit = dicBits <= 13 ? 4 : 5;
  // The window holds the farthest distance a match reaches (64 KiB for -lh7-); the output
  // leaves in chunks, so the memory stays the same whatever size the entry claims.
  constexpr qint64 window = qint64(1) << 17;
  constexpr qsizetype chunkSize = 64 * 1024;
  std::vector<char> ring(static_cast<size_t>(window));
  std::vector<char> chunk;
  chunk.reserve(chunkSize);
  qint64 done = 0;
  auto put = [&](char c) {
    ring[static_cast<size_t>(done & (window - 1))] = c;
    ++done;
    chunk.push_back(c);
    if (static_cast<qsizetype>(chunk.size()) == chunkSize) {
      sink(chunk.data(), chunkSize);
      chunk.clear();
    }
  };
  LhaCodecBitReader in(packed);
  LhaCodecHuffman tTree, cTree, pTree;
  unsigned blockLeft = 0;
  while (done < originalSize) {
    if (blockLeft == 0) {
      blockLeft = in.Get(16);
      LhaCodecReadPt(in, tTree, LhaCodecNT, LhaCodecTBit, 3);
      LhaCodecReadC(in, tTree, cTree);
      LhaCodecReadPt(in, pTree, np, pbit, -1);
      // A count of 0 is refused because the decrement below would wrap round to a huge number of
      // codes.
      if (blockLeft == 0) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
    }
    --blockLeft;
    const int c = cTree.Decode(in);
    if (c < 256) {
      put(static_cast<char>(c));
      continue;
    }
    // Symbols from a length table stay below 510, but a single symbol comes straight from nine
    // bits and can be as high as 511. The check of p below does the same for the position tree.
    if (c >= LhaCodecNC) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
    const int length = c - 256 + LhaCodecThreshold;
    int p = pTree.Decode(in);
    if (p >= np) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
    if (p > 1) p = (1 << (p - 1)) + static_cast<int>(in.Get(p - 1));
    const qint64 from = done - p - 1;
    // A match reaching back before the first output byte is refused, as the ring holds nothing of
    // the stream there.
    if (from < 0 || p + 1 > window) throw ELhaError(QStringLiteral("書庫のデータが壊れています。"));
    // The copy goes byte by byte since source and target may overlap: with distance 1, each byte
    // written is the source of the next. The second condition cuts a match that would run beyond
    // originalSize.
    for (int k = 0; k < length && done < originalSize; ++k) put(ring[static_cast<size_t>((from + k) & (window - 1))]);
  }
  if (!chunk.empty()) sink(chunk.data(), static_cast<qsizetype>(chunk.size()));
}

QByteArray LhaDecode(const QByteArray& packed, qint64 originalSize, int dicBits) {
  QByteArray out;
  out.reserve(originalSize);
  LhaDecodeTo(packed, originalSize, dicBits, [&out](const char* data, qsizetype size) { out.append(data, size); });
  return out;
}

std::vector<unsigned> LhaCanonicalCodes(const std::vector<int>& lengths) { return LhaCodecCodes(lengths); }
