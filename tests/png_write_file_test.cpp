// Writing to a file: the bytes, and every way the file can fail to be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/sys_io.h"
#include "png/png_errors.h"
#include "png/png_object.h"
#include "png_test_helpers.h"
#include "support/png_decode.h"
#include "support/scoped_sys_hooks.h"
#include "support/temp_dir.h"

namespace skinslice::png_write_file_test {
namespace {

namespace fs = std::filesystem;

// Each pixel's noise is seeded from its own coordinates, so equal sizes give equal bitmaps on each
// call, whatever order the pixels are filled in. Pixel (3, 4), for example, has the seed 3 * 65599
// + 4 * 31 + 7 = 196928.
TBitmap Noisy(int32_t width, int32_t height) {
  return test::MakeBitmap(width, height, [](int32_t x, int32_t y) {
    test::Noise noise(static_cast<uint32_t>(x * 65599 + y * 31 + 7));
    return noise.Next();
  });
}

void Capture(TPNGObject& image, const TBitmap& bitmap) {
  image.CopyIn(bitmap);
  image.SetDeflateLevel(9);
  image.SetRowFilterSet(kAllRowFilters);
}

std::vector<uint8_t> StreamBytes(TPNGObject& image) {
  TMemoryStream stream;
  image.WriteToStream(stream);
  return stream.Bytes();
}

TEST(PngWriteFileTest, TheFileHoldsExactlyTheStreamsBytes) {
  test::TempDir dir;
  const fs::path file = dir / "piece.png";
  // The old file must be larger than the new one for this to prove anything: 17 * 11 pixels need
  // far fewer than 200000 bytes, so a tail left behind would make the comparison fail.
  test::WriteBytes(file, std::vector<uint8_t>(200000, 0x55));  // an existing, longer file is emptied
  const TBitmap bitmap = Noisy(17, 11);
  TPNGObject image;
  Capture(image, bitmap);
  image.WriteToFile(file.string());
  EXPECT_EQ(test::ReadBytes(file), StreamBytes(image));
  const test::DecodedPng decoded = test::DecodePngFile(file);
  EXPECT_EQ(decoded.width, 17u);
  // Rgb takes x first while ScanLine takes the row, so both sides name column 3 of row 4. The mask
  // drops the top byte, leaving the 24 colour bits.
  EXPECT_EQ(decoded.Rgb(3, 4), bitmap.ScanLine(4)[3] & 0xFFFFFF);
}

TEST(PngWriteFileTest, ANameThatCannotBeCreatedIsACreateErrorBeforeAnyByte) {
  test::TempDir dir;
  fs::create_directory(dir / "taken");
  struct Case {
    const char* name;
    fs::path path;
    const char* system_text;
  };
  const Case cases[] = {
      {"missing directory", dir / "missing" / "piece.png", "No such file or directory"},
      {"a directory at the name", dir / "taken", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject image;
    Capture(image, Noisy(4, 4));
    try {
      image.WriteToFile(c.path.string());
      ADD_FAILURE() << "written";
    } catch (const EFCreateError& error) {
      EXPECT_EQ(error.Message(), "Cannot create file \"" + c.path.string() + "\". " + c.system_text);
    }
    EXPECT_EQ(image.Chunks().ItemCount(), 3) << "the image is unchanged";
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_directory(dir / "taken"));
  EXPECT_TRUE(fs::is_empty(dir / "taken"));
}

TEST(PngWriteFileTest, ARefusedImageCreatesNoFile) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    uint8_t interlace;
    const char* message;
  };
  const Case cases[] = {
      {"zero width", 0, 5, 0, kPngEmptyImageMessage},
      {"zero height", 5, 0, 0, kPngEmptyImageMessage},
      {"interlaced", 5, 5, 1, kPngInterlaceMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    TPNGObject image;
    Capture(image, Noisy(c.width, c.height));
    image.SetInterlaceMode(c.interlace);
    try {
      image.WriteToFile((dir / "piece.png").string());
      ADD_FAILURE() << "written";
    } catch (const EPNGError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    EXPECT_FALSE(fs::exists(dir / "piece.png"));
  }
}

// Injected failures of the file's system calls. The hooks are plain functions, so the failure
// to inject is kept in globals that each case sets.
struct Injected {
  int write_errno = 0;       // write fails with this errno
  bool short_write = false;  // write takes one byte less than asked
  int close_errno = 0;       // close fails with this errno
  size_t writes_before = 0;  // successful writes before the failure
};
Injected g_injected;
// Counts the calls of FailingWrite, the failing ones included; ScopedHooks sets it back to 0 for
// each case.
size_t g_writes = 0;

// The count is compared before it goes up: with writes_before 1 the first call sees 0 and passes,
// the second sees 1 and fails, as does each later one. write_errno wins over short_write when both
// are set.
ssize_t FailingWrite(int fd, const void* data, size_t size) {
  if (g_writes++ >= g_injected.writes_before) {
    if (g_injected.write_errno != 0) {
      errno = g_injected.write_errno;
      return -1;
    }
    // The shortened write really happens and returns its smaller count, so the caller has only
    // that count to go by, not an errno.
    if (g_injected.short_write) return sysio::SystemHooks().write(fd, data, size - 1);
  }
  return sysio::SystemHooks().write(fd, data, size);
}

// The descriptor is really closed first, so an injected failure leaks nothing, and errno is set
// afterwards because the real close may change it.
int FailingClose(int fd) {
  const int result = sysio::SystemHooks().close(fd);
  if (g_injected.close_errno != 0) {
    errno = g_injected.close_errno;
    return -1;
  }
  return result;
}

// Sets the failure to inject and installs the failing calls for the object's lifetime.
class ScopedHooks {
public:
  // The comma expression sets the globals before the hooks go in, so the first hooked call already
  // sees this case's values and a count of 0.
  explicit ScopedHooks(const Injected& injected)
      : hooks_((g_injected = injected, g_writes = 0, test::ScopedSysHooks::With(nullptr, &FailingWrite, &FailingClose))) {}

private:
  test::ScopedSysHooks hooks_;
};

TEST(PngWriteFileTest, WriteFailuresAreReportedNeverASilentShortFile) {
  struct Case {
    const char* name;
    Injected injected;
    int32_t size;  // small images leave at close, large ones on the way
    int code;
    const char* message;
  };
  // An 8 by 8 image has 64 pixels and a 400 by 400 one 160000, which is enough to make the writer
  // write before it closes. A short write brings no errno and is expected as code 101, the other
  // failures as their errno.
  const Case cases[] = {
      {"disk full at close", {ENOSPC, false, 0, 0}, 8, 28, "I/O error 28"},
      {"disk full on the way", {ENOSPC, false, 0, 0}, 400, 28, "I/O error 28"},
      {"disk full after the first buffer", {ENOSPC, false, 0, 1}, 400, 28, "I/O error 28"},
      {"short write at close", {0, true, 0, 0}, 8, 101, "Disk full"},
      {"short write on the way", {0, true, 0, 0}, 400, 101, "Disk full"},
      {"I/O error", {EIO, false, 0, 0}, 8, EIO, "I/O error 5"},
      {"close fails", {0, false, EIO, 0}, 8, EIO, "I/O error 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    TPNGObject image;
    Capture(image, Noisy(c.size, c.size));
    // Declared after dir and image, so the real calls are back before the folder is removed; the
    // bitmap is captured before the hooks go in.
    ScopedHooks hooks(c.injected);
    try {
      image.WriteToFile((dir / "piece.png").string());
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), c.code);
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST(PngWriteFileTest, ALinkAtTheNameIsRefusedAndItsTargetKept) {
  test::TempDir dir;
  test::WriteBytes(dir / "target", {1, 2, 3});
  fs::create_symlink(dir / "target", dir / "piece.png");
  TPNGObject image;
  Capture(image, Noisy(3, 3));
  EXPECT_THROW(image.WriteToFile((dir / "piece.png").string()), EFCreateError);
  // Equal bytes show that the target was not even emptied through the link.
  EXPECT_EQ(test::ReadBytes(dir / "target"), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace skinslice::png_write_file_test
