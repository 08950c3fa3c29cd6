#include "png/crc32.h"

#include <array>

#include "platform/byte_order.h"

namespace skinslice {
namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Built at compile time, so it exists before the first CRC of the run.
constexpr std::array<uint32_t, 256> kPngCrcTable = MakeCrcTable();

// Entry n of table k is the register after byte n followed by k zero bytes, so that eight
// bytes can be looked up independently and their results combined: still one lookup a byte,
// but without each lookup waiting for the one before. Table 0 is the CRC table itself.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeSlicedTables() {
  std::array<std::array<uint32_t, 256>, 8> tables{};
  tables[0] = kPngCrcTable;
  for (size_t k = 1; k < tables.size(); ++k) {
    for (size_t n = 0; n < 256; ++n) {
      const uint32_t previous = tables[k - 1][n];
      tables[k][n] = (previous >> 8) ^ kPngCrcTable[previous & 0xFF];
    }
  }
  return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kSlicedTables = MakeSlicedTables();

}  // namespace

uint32_t PngCrcUpdate(uint32_t crc, const uint8_t* bytes, size_t count) {
  const auto& t = kSlicedTables;
  for (; count >= 8; bytes += 8, count -= 8) {
    const uint32_t low = crc ^ LoadLittleEndian32(bytes);
    const uint32_t high = LoadLittleEndian32(bytes + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  for (size_t i = 0; i < count; ++i) crc = kPngCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace skinslice
