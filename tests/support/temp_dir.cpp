/*
 * Gives tests throwaway folders, a working directory that is put back, and whole-file reads and
 * writes. Creating a folder, reading and writing throw on failure, so a broken setup stops the
 * test, while both destructors drop filesystem errors. Text goes through the byte functions, so no
 * line end is converted.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace skinslice::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "skinslice-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so path_ can be taken from pattern only
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // In blocks: a byte at a time costs seconds per megabyte in the sanitizer build.
  std::vector<uint8_t> bytes;
  // A short read sets failbit and ends the loop after the trim to gcount; a file of exactly 65536
  // bytes takes a second round that adds nothing.
  for (size_t size = 0;; size = bytes.size()) {
    bytes.resize(size + 65536);
    in.read(reinterpret_cast<char*>(bytes.data() + size), 65536);
    bytes.resize(size + static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  // Reaching the end also sets failbit, so only badbit tells a real read error.
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return bytes;
}

std::string ReadText(const std::filesystem::path& file) {
  const auto bytes = ReadBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace skinslice::test
