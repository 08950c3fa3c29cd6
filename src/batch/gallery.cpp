#include "batch/gallery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "batch/outdir_files.h"
#include "batch/page_files.h"
#include "batch/web_text.h"
#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice::batch {
namespace {

// The embedded files written to assets/ under their own names.
constexpr const char* kSharedFiles[] = {"gallery/gallery.css", "gallery/gallery.js", "preview/preview.css",
                                        "preview/preview.js"};

// Where versions before the chunks kept all the data.
constexpr const char* kOlderDataName = "gallery-data.js";

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;

// Replaces the one place in page that reads marker; a template without it (or with it twice) is
// a fault of the build, not of the skin.
void ReplaceOnce(std::string& page, std::string_view marker, std::string_view text) {
  const size_t at = page.find(marker);
  if (at == std::string::npos || page.find(marker, at + 1) != std::string::npos) {
    throw std::logic_error("the preview page template must hold \"" + std::string(marker) + "\" once");
  }
  page.replace(at, marker.size(), text);
}

std::string ShownName(const SkinRecord& record) { return ValidUtf8(record.name); }

// A text of the record with the input's path, as given and made absolute, replaced by its file
// name: a published gallery must not show the folders of the machine that converted it.
std::string WithoutSourcePath(std::string text, const SkinRecord& record) {
  const std::string file_name = SourceFileName(record.source);
  for (const std::string& path : {FullPath(record.source), record.source}) {
    if (path.empty() || path == file_name) continue;
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + file_name.size())) {
      text.replace(at, path.size(), file_name);
    }
  }
  return ValidUtf8(text);
}

nlohmann::ordered_json NullOr(const std::optional<Digests>& digests, std::string Digests::*member) {
  return digests ? nlohmann::ordered_json((*digests).*member) : nlohmann::ordered_json(nullptr);
}

// The folder name in dir, never through a link; -1 with errno.
int OpenFolder(int dir, const char* name) { return ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

}  // namespace

std::string GalleryIndexName(size_t chunk) { return "gallery-index-" + std::to_string(chunk) + ".js"; }
std::string GalleryDetailsName(size_t chunk) { return "gallery-details-" + std::to_string(chunk) + ".js"; }

std::string GalleryIndexLine(const SkinRecord& record) {
  nlohmann::ordered_json skin;
  skin["name"] = ShownName(record);
  skin["href"] = UrlSegment(record.name);
  skin["source"] = ValidUtf8(SourceFileName(record.source));
  skin["outcome"] = OutcomeText(record.outcome);
  skin["duplicate_of"] = record.outcome == Outcome::kDuplicate ? nlohmann::ordered_json(ValidUtf8(record.duplicate_of))
                                                                : nlohmann::ordered_json(nullptr);
  skin["reused"] = record.reused;
  if (record.error) {
    skin["error"] = {{"class", ValidUtf8(record.error->class_name)},
                     {"message", WithoutSourcePath(record.error->message, record)},
                     {"file", WithoutSourcePath(record.error->file, record)}};
  } else {
    skin["error"] = nullptr;
  }
  skin["files"] = record.files;
  // The sheets the skin has, told by the pieces written: the gallery draws a window only from
  // files that are there.
  nlohmann::ordered_json sheets = nlohmann::ordered_json::array();
  if (record.outcome == Outcome::kConverted) {
    for (const std::string& file : record.written) {
      const size_t underscore = file.find('_');
      if (underscore == std::string::npos || !file.ends_with(".png")) continue;
      const std::string stem = ValidUtf8(file.substr(0, underscore));
      if (std::find(sheets.begin(), sheets.end(), stem) == sheets.end()) sheets.push_back(stem);
    }
  }
  skin["sheets"] = std::move(sheets);
  // The card shows classic/window-main.png when it was drawn over main.bmp.
  const bool converted = record.outcome == Outcome::kConverted;
  const auto& classic = record.classic_written;
  skin["main_window"] = converted && record.main_window;
  skin["classic"] = converted && std::find(classic.begin(), classic.end(), "classic.css") != classic.end();
  // What the card and the "with warnings" filter show; the texts are in the details.
  skin["warning_count"] = record.warnings.size();
  nlohmann::ordered_json codes = nlohmann::ordered_json::array();
  for (const ConversionWarning& warning : record.warnings) {
    const std::string code = ValidUtf8(warning.code);
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  skin["warning_codes"] = std::move(codes);
  // The link to the input archive in the skin's folder, as a URL relative to that folder.
  skin["archive"] = converted && !record.archive.empty() ? nlohmann::ordered_json(UrlSegment(record.archive))
                                                          : nlohmann::ordered_json(nullptr);
  return "S(" + ScriptJson(skin) + ");";
}

std::string GalleryDetailsLine(const SkinRecord& record, size_t line) {
  nlohmann::ordered_json skin;
  skin["md5"] = NullOr(record.digests, &Digests::md5);
  skin["sha256"] = NullOr(record.digests, &Digests::sha256);
  skin["warnings"] = nlohmann::ordered_json::array();
  for (const ConversionWarning& warning : record.warnings) {
    skin["warnings"].push_back(
        {{"code", ValidUtf8(warning.code)}, {"file", ValidUtf8(warning.file)}, {"message", ValidUtf8(warning.message)}});
  }
  return "D(" + std::to_string(line) + "," + ScriptJson(skin) + ");";
}

std::string SkinPageHtml(const SkinRecord& record) {
  std::string page(PageFile("preview/index.html"));
  const std::string name = HtmlText(ShownName(record));
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const std::string& file : record.written) files.push_back(ValidUtf8(file));
  // classic/: the page links classic/classic.css only when it is listed here.
  nlohmann::ordered_json classic_files = nlohmann::ordered_json::array();
  for (const std::string& file : record.classic_written) classic_files.push_back(ValidUtf8(file));
  ReplaceOnce(page, "<title>Skin preview</title>", "<title>" + name + " · skin preview</title>");
  std::string nav = "<nav><a href=\"../index.html\">All skins</a>";
  if (!record.archive.empty()) {
    nav += " · <a class=\"archive-link\" href=\"" + UrlSegment(record.archive) + "\" download>Download " +
           HtmlText(ValidUtf8(record.archive)) + "</a>";
  }
  ReplaceOnce(page, "<h1>Skin preview</h1>", nav + "</nav>\n  <h1>" + name + "</h1>");
  // The maker's texts, which the page's script shows as text.
  nlohmann::ordered_json texts = nlohmann::ordered_json::array();
  for (const SkinText& text : record.texts) {
    texts.push_back({{"file", ValidUtf8(text.file)}, {"text", ValidUtf8(text.text)}, {"cut", text.cut}});
  }
  ReplaceOnce(page, "<script id=\"skin-texts\" type=\"application/json\">null</script>",
              "<script id=\"skin-texts\" type=\"application/json\">" + ScriptJson(texts) + "</script>");
  ReplaceOnce(page, "href=\"preview.css\"", "href=\"../assets/preview.css\"");
  ReplaceOnce(page, "src=\"preview.js\"", "src=\"../assets/preview.js\"");
  ReplaceOnce(page, "src=\"skin-windows-global.js\"", "src=\"../assets/skin-windows-global.js\"");
  ReplaceOnce(page, "<script id=\"web-files\" type=\"application/json\">null</script>",
              "<script id=\"web-files\" type=\"application/json\">" + ScriptJson(files) + "</script>");
  ReplaceOnce(page, "<script id=\"classic-files\" type=\"application/json\">null</script>",
              "<script id=\"classic-files\" type=\"application/json\">" + ScriptJson(classic_files) + "</script>");
  ReplaceOnce(page, "<script id=\"skin-name\" type=\"application/json\">null</script>",
              "<script id=\"skin-name\" type=\"application/json\">" + ScriptJson(ShownName(record)) + "</script>");
  return page;
}

Gallery::Gallery(int outdir, const std::string& outdir_path, size_t chunk_skins)
    : outdir_(outdir), outdir_path_(outdir_path), chunk_skins_(std::max<size_t>(chunk_skins, 1)) {
  const std::string assets_path = outdir_path_ + "/" + kGalleryAssetsName;
  assets_ = MakeFolderAt(outdir_, kGalleryAssetsName);
  if (assets_ < 0) {
    Fail(assets_path, errno, true);
    return;
  }
  for (const char* shared : kSharedFiles) {
    const std::string_view name(shared);
    const std::string file(name.substr(name.find('/') + 1));
    if (!WriteFile(assets_, assets_path, file.c_str(), PageFile(name))) return;
  }
  // Chunk 0 emptied first: from then on no page follows a link of the earlier run.
  for (int* fd : {&details_, &index_}) {
    const std::string name = fd == &index_ ? GalleryIndexName(0) : GalleryDetailsName(0);
    *fd = sysio::OpenAt(assets_, name.c_str(), kCreateFlags, 0666);
    if (*fd < 0) {
      Fail(AssetPath(name), errno);
      return;
    }
  }
  if (!RemoveStaleChunks()) return;
  WriteFile(outdir_, outdir_path_, kGalleryPageName, PageFile("gallery/index.html"));
}

Gallery::~Gallery() {
  if (index_ >= 0) sysio::Close(index_);
  if (details_ >= 0) sysio::Close(details_);
  if (assets_ >= 0) ::close(assets_);
}

bool Gallery::Add(const SkinRecord& record) {
  if (Failed()) return false;
  if (record.outcome == Outcome::kConverted) {
    const int skin = OpenFolder(outdir_, record.name.c_str());
    if (skin < 0) return Fail(outdir_path_ + "/" + record.name, errno, true);
    // A kept folder keeps its page, and the page's time, when the page would not change.
    const std::string page = SkinPageHtml(record);
    const bool written = ReadSmallFile(skin, kGalleryPageName, page.size()) == page ||
                         WriteFile(skin, outdir_path_ + "/" + record.name, kGalleryPageName, page);
    ::close(skin);
    if (!written) return false;
  }
  if (lines_ > 0 && lines_ % chunk_skins_ == 0 && !StartChunk()) return false;
  // One write per line, as the report does: whatever stops the batch leaves whole lines. The
  // details first, so that a page reading the index finds the details of every skin it lists.
  int err = WriteAll(details_, GalleryDetailsLine(record, lines_) + "\n");
  if (err != 0) return Fail(AssetPath(GalleryDetailsName(chunk_)), err);
  err = WriteAll(index_, GalleryIndexLine(record) + "\n");
  if (err != 0) return Fail(AssetPath(GalleryIndexName(chunk_)), err);
  ++lines_;
  return true;
}

bool Gallery::StartChunk() {
  const size_t next = chunk_ + 1;
  int index = -1;
  int details = -1;
  // The new files exist before the link to them, which a page may follow at once.
  for (int* fd : {&details, &index}) {
    const std::string name = fd == &index ? GalleryIndexName(next) : GalleryDetailsName(next);
    *fd = sysio::OpenAt(assets_, name.c_str(), kCreateFlags, 0666);
    if (*fd < 0) {
      const int err = errno;
      if (details >= 0) sysio::Close(details);
      return Fail(AssetPath(name), err);
    }
  }
  const int err = WriteAll(index_, "M(" + std::to_string(next) + ");\n");
  if (err != 0) {
    sysio::Close(index);
    sysio::Close(details);
    return Fail(AssetPath(GalleryIndexName(chunk_)), err);
  }
  const bool closed = CloseChunk();
  index_ = index;
  details_ = details;
  chunk_ = next;
  return closed;
}

bool Gallery::CloseChunk() {
  const int index = std::exchange(index_, -1);
  const int details = std::exchange(details_, -1);
  const bool index_closed = index < 0 || sysio::Close(index) == 0;
  const int index_err = errno;
  const bool details_closed = details < 0 || sysio::Close(details) == 0;
  if (Failed()) return false;
  if (!index_closed) return Fail(AssetPath(GalleryIndexName(chunk_)), index_err);
  if (!details_closed) return Fail(AssetPath(GalleryDetailsName(chunk_)), errno);
  return true;
}

// The chunks after 0 that an earlier run left, and the single data file of older versions: none
// is linked any more, and a published gallery should not carry them.
bool Gallery::RemoveStaleChunks() {
  if (::unlinkat(assets_, kOlderDataName, 0) != 0 && errno != ENOENT) return Fail(AssetPath(kOlderDataName), errno);
  for (size_t chunk = 1;; ++chunk) {
    bool any = false;
    for (const std::string& name : {GalleryIndexName(chunk), GalleryDetailsName(chunk)}) {
      if (::unlinkat(assets_, name.c_str(), 0) == 0) {
        any = true;
      } else if (errno != ENOENT) {
        return Fail(AssetPath(name), errno);
      }
    }
    if (!any) return true;
  }
}

bool Gallery::Finish() { return CloseChunk(); }

std::string Gallery::AssetPath(const std::string& name) const {
  return outdir_path_ + "/" + kGalleryAssetsName + "/" + name;
}

bool Gallery::Fail(const std::string& path, int err, bool folder) {
  failed_path_ = path;
  // Folders and files are opened without following links: say so plainly.
  if (folder) {
    error_ = FolderErrorText(err);
  } else if (err == ELOOP) {
    error_ = "It is a symbolic link";
  } else {
    error_ = SysErrorText(err);
  }
  return false;
}

bool Gallery::WriteFile(int dir, const std::string& dir_path, const char* name, std::string_view bytes) {
  const int fd = sysio::OpenAt(dir, name, kCreateFlags, 0666);
  int err = fd < 0 ? errno : WriteAll(fd, bytes);
  if (fd >= 0 && sysio::Close(fd) != 0 && err == 0) err = errno;
  return err == 0 || Fail(dir_path + "/" + name, err);
}

}  // namespace skinslice::batch
