// SHA-256 of a byte string, for comparing output files with committed golden hashes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skinslice::test {

// The digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string Sha256Hex(std::string_view bytes);
std::string Sha256Hex(const std::vector<uint8_t>& bytes);

}  // namespace skinslice::test
