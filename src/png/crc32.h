// The CRC-32 of PNG chunks (reflected polynomial 0xEDB88320), one table lookup per byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skinslice {

// Runs the CRC register over count bytes. It neither presets nor complements the register:
// a chunk's CRC is ~PngCrcUpdate(0xFFFFFFFF, type and data).
uint32_t PngCrcUpdate(uint32_t crc, const uint8_t* bytes, size_t count);

}  // namespace skinslice
