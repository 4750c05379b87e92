#pragma once
// A crafted LHA archive of a few hundred bytes that unpacks to a huge file: an -lh5- stream
// whose Huffman trees have one symbol each (codes of no bits), so every block of 65,535
// codes costs about seven bytes and yields 65,535 matches of 256 bytes. Header-only: the
// test sets that use it link the archive library.

#include "platform/archive/LhaArchive.h"

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace vesmar::test {

// The stream of `size` bytes 'A' (size at least 1).
inline QByteArray LhaBombStream(qint64 size) {
  QByteArray out;
  unsigned char byte = 0;
  int fill = 0;
  auto put = [&](int bits, unsigned value) {
    for (int i = bits - 1; i >= 0; --i) {
      byte = static_cast<unsigned char>((byte << 1) | ((value >> i) & 1u));
      if (++fill == 8) {
        out.append(static_cast<char>(byte));
        byte = 0;
        fill = 0;
      }
    }
  };
  // A block of `count` codes of the one symbol `c` (the position tree: distance 1).
  auto block = [&](unsigned count, unsigned c) {
    put(16, count);
    put(5, 0);
    put(5, 0);  // T tree: one symbol
    put(9, 0);
    put(9, c);  // C tree: one symbol
    put(4, 0);
    put(4, 0);  // position tree: one symbol, distance 1
  };
  block(1, 'A');  // the first byte, then matches of it
  qint64 left = size - 1;
  while (left > 0) {
    const qint64 codes = std::min<qint64>(65535, (left + 255) / 256);
    block(static_cast<unsigned>(codes), 256 + 253);  // a match of 256 bytes
    left -= codes * 256;
  }
  if (fill) put(8 - fill, 0);
  return out;
}

// A level-0 archive holding the one entry `name` of `size` bytes 'A'; the CRC is computed
// only when asked (for a bomb that is to be refused it does not matter).
inline QByteArray LhaBombArchive(const QByteArray& name, qint64 size, bool withCrc) {
  const QByteArray packed = LhaBombStream(size);
  quint16 crc = 0;
  if (withCrc) {
    const QByteArray chunk(64 * 1024, 'A');
    for (qint64 done = 0; done < size; done += chunk.size())
      crc = LhaCrc16(done + chunk.size() <= size ? chunk : chunk.left(size - done), crc);
  }
  QByteArray h;
  auto put16 = [&h](unsigned v) {
    h.append(char(v & 0xFF));
    h.append(char((v >> 8) & 0xFF));
  };
  auto put32 = [&](quint32 v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  h.append("-lh5-");
  put32(static_cast<quint32>(packed.size()));
  put32(static_cast<quint32>(size));
  put32(0);
  h.append('\x20');
  h.append('\x00');
  h.append(char(name.size()));
  h.append(name);
  put16(crc);
  char sum = 0;
  for (char c : h) sum = char(sum + c);
  QByteArray archive;
  archive.append(char(h.size()));
  archive.append(sum);
  archive.append(h);
  archive.append(packed);
  archive.append('\0');
  return archive;
}

}  // namespace vesmar::test
