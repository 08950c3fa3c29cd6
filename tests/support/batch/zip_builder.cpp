/*
 * Builds zip archives in memory for tests, in two ways. One hands the items to libarchive, which
 * streams the archive through a callback into a vector and covers folders, links and encryption.
 * The other lays out each record itself with little-endian helpers, covers bzip2 and zip64 sizes,
 * and notes the offsets of each file's headers, data and zip64 sizes as it goes, so a test can
 * overwrite chosen bytes afterwards. Failures of the compression libraries and unsupported
 * requests are thrown as exceptions.
 */
#include "support/batch/zip_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace skinslice::test {
namespace {

using WriterHandle = std::unique_ptr<archive, int (*)(archive*)>;
using EntryHandle = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;

// client is the vector given to archive_write_open2. Returning the full size tells libarchive that
// the whole block was taken.
la_ssize_t AppendToVector(archive* /*a*/, void* client, const void* data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(client);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return static_cast<la_ssize_t>(size);
}

// libarchive's statuses go down as they get worse, so warnings pass and only failures throw. The
// error text may be null, hence the "?".
void Check(archive* a, int status, const char* what) {
  if (status < ARCHIVE_WARN) {
    const char* text = archive_error_string(a);
    throw std::runtime_error(std::string("libarchive writer: ") + what + ": " + (text ? text : "?"));
  }
}

// Low byte first, as zip requires: 0x1234 becomes 34 12. Higher bits of value are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutU64(std::vector<uint8_t>& out, uint64_t value) {
  PutU32(out, static_cast<uint32_t>(value));
  PutU32(out, static_cast<uint32_t>(value >> 32));
}

// The zip64 extra field with an entry's two sizes; its offset in out goes to sizes_at.
void PutZip64Sizes(std::vector<uint8_t>& out, uint64_t uncompressed, uint64_t compressed,
                   std::vector<size_t>& sizes_at) {
  PutU16(out, 0x0001);
  PutU16(out, 16);
  // Noted after the field's id and length, so the offset leads to the uncompressed size, with the
  // compressed one 8 bytes on.
  sizes_at.push_back(out.size());
  PutU64(out, uncompressed);
  PutU64(out, compressed);
}

// Id 2, length 2 and two sizes of 8 bytes: 2 + 2 + 16 = 20.
constexpr uint16_t kZip64ExtraSize = 20;
// All ones in a 32-bit size field send the reader to the zip64 extra field for the real value.
constexpr uint32_t kSizeInZip64 = 0xFFFFFFFF;

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& in) {
  z_stream stream{};
  // Negative window bits give a raw deflate stream without zlib's header and checksum, the form a
  // zip entry holds.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::vector<uint8_t> out;
  uint8_t chunk[1 << 16];
  size_t offset = 0;
  int status = Z_OK;
  // Fed in slices, since avail_in is 32 bits wide.
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0 && offset < in.size()) {
      const size_t slice = std::min<size_t>(in.size() - offset, size_t{1} << 30);
      stream.next_in = const_cast<Bytef*>(in.data() + offset);
      stream.avail_in = static_cast<uInt>(slice);
      offset += slice;
    }
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    // Z_FINISH is given once the last slice has been handed over. Empty input gets it at once and
    // still yields a complete stream. Z_BUF_ERROR below only means that this call could make no
    // progress.
    status = deflate(&stream, offset == in.size() ? Z_FINISH : Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      deflateEnd(&stream);
      throw std::runtime_error("deflate failed");
    }
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  }
  deflateEnd(&stream);
  return out;
}

std::vector<uint8_t> Bzip2(const std::vector<uint8_t>& in) {
  // bzip2's documented worst case is 1% more than the input plus 600 bytes: 1000 bytes get room
  // for 1610. The surplus is cut off once size holds the real length.
  std::vector<uint8_t> out(in.size() + in.size() / 100 + 600);
  auto size = static_cast<unsigned int>(out.size());
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                               const_cast<char*>(reinterpret_cast<const char*>(in.data())),
                               static_cast<unsigned int>(in.size()), 9, 0, 0) != BZ_OK) {
    throw std::runtime_error("BZ2_bzBuffToBuffCompress failed");
  }
  out.resize(size);
  return out;
}

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  // crc32 with a null buffer returns the starting value; each slice then continues from the last
  // result, so the slicing does not change the sum.
  uLong crc = crc32(0, nullptr, 0);
  for (size_t offset = 0; offset < bytes.size();) {
    const size_t slice = std::min<size_t>(bytes.size() - offset, size_t{1} << 30);
    crc = crc32(crc, bytes.data() + offset, static_cast<uInt>(slice));
    offset += slice;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> EmptyZip() {
  std::vector<uint8_t> out;
  PutU32(out, 0x06054b50);
  out.resize(22, 0);  // disks, entry counts, directory size and offset, comment length: all 0
  return out;
}

// Writes low byte first, matching PutU64, so it can replace a size at an offset that PutZip64Sizes
// noted. at() throws when the range runs past the end.
void PatchU64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value) {
  for (size_t i = 0; i < 8; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> WriteZipWithLibarchive(const std::vector<ZipItem>& items, const LibarchiveZipOptions& options) {
  // Declared before writer, so it is destroyed after it and the callback never has a dead vector
  // to write to.
  std::vector<uint8_t> out;
  WriterHandle writer(archive_write_new(), &archive_write_free);
  archive* a = writer.get();
  Check(a, archive_write_set_format_zip(a), "format");
  Check(a, archive_write_set_bytes_per_block(a, 0), "no blocking");  // no padding after the archive
  if (options.method == ZipMethod::kBzip2) throw std::invalid_argument("libarchive's zip writer makes no bzip2");
  Check(a,
        archive_write_set_options(a, options.method == ZipMethod::kStore ? "zip:compression=store"
                                                                          : "zip:compression=deflate"),
        "compression");
  if (options.passphrase) {
    Check(a, archive_write_set_options(a, "zip:encryption=zipcrypt"), "encryption");
    Check(a, archive_write_set_passphrase(a, options.passphrase->c_str()), "passphrase");
  }
  Check(a, archive_write_open2(a, &out, nullptr, &AppendToVector, nullptr, nullptr), "open");
  for (const ZipItem& item : items) {
    EntryHandle entry(archive_entry_new(), &archive_entry_free);
    archive_entry_copy_pathname(entry.get(), item.name.c_str());
    archive_entry_set_mtime(entry.get(), 946684800, 0);  // fixed, so equal items give equal archives
    switch (item.kind) {
      case ZipItemKind::kFile:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.bytes.size()));
        break;
      case ZipItemKind::kFolder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
        break;
      case ZipItemKind::kLink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_perm(entry.get(), 0777);
        archive_entry_copy_symlink(entry.get(), std::string(item.bytes.begin(), item.bytes.end()).c_str());
        break;
    }
    Check(a, archive_write_header(a, entry.get()), "header");
    if (item.kind == ZipItemKind::kFile && !item.bytes.empty()) {
      const la_ssize_t wrote = archive_write_data(a, item.bytes.data(), item.bytes.size());
      if (wrote != static_cast<la_ssize_t>(item.bytes.size())) Check(a, ARCHIVE_FATAL, "data");
    }
  }
  // Closing writes the central directory, so out is complete only after this call.
  Check(a, archive_write_close(a), "close");
  return out;
}

PlainZip WritePlainZip(const std::vector<ZipItem>& files, ZipMethod method, bool zip64) {
  constexpr uint16_t kDosTime = 0;
  // Years count from 1980 in the top 7 bits, then month and day: 20 * 512 + 1 * 32 + 1 = 10273.
  constexpr uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;  // 2000-01-01
  const uint16_t method_code = method == ZipMethod::kStore ? 0 : method == ZipMethod::kDeflate ? 8 : 12;
  // The version is stored as ten times its number, 46 meaning 4.6. bzip2 needs the highest of the
  // three, so it is tested before zip64.
  const uint16_t version_needed = method == ZipMethod::kBzip2 ? 46 : zip64 ? 45 : 20;

  PlainZip zip;
  std::vector<uint8_t>& out = zip.bytes;
  struct Written {
    uint32_t crc;
    uint64_t compressed, uncompressed;
  };
  std::vector<Written> written;
  for (const ZipItem& file : files) {
    if (file.kind != ZipItemKind::kFile) throw std::invalid_argument("WritePlainZip writes regular files only");
    const std::vector<uint8_t> data = method == ZipMethod::kStore     ? file.bytes
                                      : method == ZipMethod::kDeflate ? RawDeflate(file.bytes)
                                                                      : Bzip2(file.bytes);
    const Written w{Crc32(file.bytes), data.size(), file.bytes.size()};
    zip.local_headers.push_back(out.size());
    PutU32(out, 0x04034b50);
    PutU16(out, version_needed);
    PutU16(out, 0);  // flags
    PutU16(out, method_code);
    PutU16(out, kDosTime);
    PutU16(out, kDosDate);
    PutU32(out, w.crc);
    PutU32(out, zip64 ? kSizeInZip64 : static_cast<uint32_t>(w.compressed));
    PutU32(out, zip64 ? kSizeInZip64 : static_cast<uint32_t>(w.uncompressed));
    PutU16(out, static_cast<uint32_t>(file.name.size()));
    PutU16(out, zip64 ? kZip64ExtraSize : 0);  // extra field
    out.insert(out.end(), file.name.begin(), file.name.end());
    if (zip64) PutZip64Sizes(out, w.uncompressed, w.compressed, zip.local_zip64_sizes);
    // With a one-letter name, the first file's data starts at 30 + 1 = 31, or at 51 with the zip64
    // field.
    zip.data.push_back(out.size());
    out.insert(out.end(), data.begin(), data.end());
    written.push_back(w);
  }
  zip.central_directory = out.size();
  for (size_t i = 0; i < files.size(); ++i) {
    zip.central_headers.push_back(out.size());
    PutU32(out, 0x02014b50);
    PutU16(out, (3 << 8) | version_needed);  // made on a Unix system: the high bytes hold the mode
    PutU16(out, version_needed);
    PutU16(out, 0);
    PutU16(out, method_code);
    PutU16(out, kDosTime);
    PutU16(out, kDosDate);
    PutU32(out, written[i].crc);
    PutU32(out, zip64 ? kSizeInZip64 : static_cast<uint32_t>(written[i].compressed));
    PutU32(out, zip64 ? kSizeInZip64 : static_cast<uint32_t>(written[i].uncompressed));
    PutU16(out, static_cast<uint32_t>(files[i].name.size()));
    PutU16(out, zip64 ? kZip64ExtraSize : 0);  // extra field
    PutU16(out, 0);  // comment
    PutU16(out, 0);  // disk
    PutU16(out, 0);  // internal attributes
    // The upper 16 bits hold the Unix mode, a regular file with 0644: 0x81A4 becomes 0x81A40000.
    PutU32(out, 0100644u << 16);
    // The offset stays 32 bits wide in both modes, as the zip64 field here carries the sizes only.
    PutU32(out, static_cast<uint32_t>(zip.local_headers[i]));
    out.insert(out.end(), files[i].name.begin(), files[i].name.end());
    if (zip64) PutZip64Sizes(out, written[i].uncompressed, written[i].compressed, zip.central_zip64_sizes);
  }
  // Taken before the end record is appended, so it covers the central headers alone.
  const size_t central_size = out.size() - zip.central_directory;
  PutU32(out, 0x06054b50);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, static_cast<uint32_t>(files.size()));
  PutU16(out, static_cast<uint32_t>(files.size()));
  PutU32(out, static_cast<uint32_t>(central_size));
  PutU32(out, static_cast<uint32_t>(zip.central_directory));
  PutU16(out, 0);
  return zip;
}

}  // namespace skinslice::test
