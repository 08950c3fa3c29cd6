/*
 * Turns the paths given to a batch into a list of skins, each an archive or a folder, with names
 * fit for output folders. FindSkinInputs has a Collector sort each path into skin or collection
 * and gives each skin its plain name through SkinNameOf. MakeNamesUnique is a separate, later step
 * that makes those names usable as file names and distinct.
 */
#include "batch/skin_inputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>

#include "batch/entry_rule.h"
#include "platform/ascii_case.h"
#include "platform/exceptions.h"
#include "platform/folder_source.h"

namespace skinslice::batch {
namespace {

bool HasArchiveExtension(const std::string& name) {
  const std::string lower = AsciiLowerCase(name);
  return lower.ends_with(".wsz") || lower.ends_with(".zip");
}

// Zip files begin with a local file header, or with the end record when they are empty.
bool HasZipSignature(const std::string& path) {
  // Reached only for names without an archive extension. O_NONBLOCK keeps the open from hanging
  // should the path have become a pipe since it was examined.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[4] = {};
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  // A file shorter than four bytes, or one that fails to read, is no archive.
  return got == 4 && head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

bool IsSkinFolder(const std::string& path) {
  try {
    // One of the known input names is enough to make the folder a skin.
    const FolderSource folder = FolderSource::Open(path);
    return std::any_of(kSkinInputNames.begin(), kSkinInputNames.end(),
                       [&](std::string_view name) { return folder.FindInputFile(std::string(name)).has_value(); });
  } catch (const Exception&) {
    return true;  // cannot be looked into: taken as a skin, whose conversion then says why
  }
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Gathers skins in the order they are met: the paths as given, and a collection's entries sorted
// by name. The set of visited folders is shared by all paths, so a collection named twice is
// walked once, while a skin named twice is listed twice.
class Collector {
public:
  explicit Collector(bool recursive) : recursive_(recursive) {}

  void AddInput(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      // A skin folder is taken whole; nothing below it is searched for more skins.
      if (IsSkinFolder(path)) {
        Add(path, SkinKind::kFolder);
      } else {
        AddCollection(path, st);
      }
      return;
    }
    // A file named on the command line is an archive; when it is missing or not one, its
    // conversion says so.
    Add(path, SkinKind::kArchive);
  }

  // Moves the list out, so it is meant as the last call on a collector.
  std::vector<SkinInput> Take() { return std::move(inputs_); }

private:
  void Add(const std::string& path, SkinKind kind) { inputs_.push_back(SkinInput{path, kind, SkinNameOf(path, kind)}); }

  // st must describe path itself, since its device and inode numbers identify the folder whatever
  // path led to it.
  void AddCollection(const std::string& path, const struct stat& st) {
    // A link back up the tree must not make the walk endless.
    if (!visited_.insert({st.st_dev, st.st_ino}).second) return;
    std::vector<std::string> names;
    {
      // The listing is closed at the end of this block, before any recursion, so a deep tree does
      // not pile up open descriptors.
      std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
      if (!dir) {
        Add(path, SkinKind::kFolder);  // unreadable: its conversion reports why
        return;
      }
      while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
    }
    // readdir gives no fixed order. Sorting keeps the list steady, and with it which of two equal
    // names later gets a number.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string child = JoinPath(path, name);
      struct stat child_st {};
      // A dangling link or an entry that has vanished is passed over silently, unlike a path given
      // directly.
      if (::stat(child.c_str(), &child_st) != 0) continue;
      if (S_ISDIR(child_st.st_mode)) {
        if (IsSkinFolder(child)) {
          Add(child, SkinKind::kFolder);
        } else if (recursive_) {
          AddCollection(child, child_st);
        }
      } else if (S_ISREG(child_st.st_mode) && (HasArchiveExtension(name) || HasZipSignature(child))) {
        Add(child, SkinKind::kArchive);
      }
    }
  }

  bool recursive_;
  std::vector<SkinInput> inputs_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

std::vector<SkinInput> FindSkinInputs(const std::vector<std::string>& paths, bool recursive) {
  Collector collector(recursive);
  for (const std::string& path : paths) collector.AddInput(path);
  return collector.Take();
}

std::string SkinNameOf(const std::string& path, SkinKind kind) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::string name = trimmed.substr(trimmed.find_last_of('/') == std::string::npos ? 0 : trimmed.find_last_of('/') + 1);
  // Paths such as "." or ".." hold no name of their own, so it comes from the resolved absolute
  // path. For "/" it stays empty, which SafeName later turns into "_".
  if (kind == SkinKind::kFolder && (name == "." || name == ".." || name.empty())) {
    std::error_code ec;
    const auto absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (!ec) name = absolute.filename().string();
  }
  if (kind == SkinKind::kArchive) {
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "Foo.v2.wsz" becomes "Foo.v2". A name like ".wsz" is kept, as
    // cutting it would leave nothing.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
  }
  return name;
}

std::string SafeName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return "_" + name;
  std::string safe = name;
  for (char& c : safe) {
    // The cast matters where char is signed: bytes of 128 and up, as in UTF-8 names, would be
    // negative and be replaced as control characters.
    if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '/' || c == '\\') c = '_';
  }
  // Command-line tools would take a leading dash for an option.
  if (safe.front() == '-') safe.insert(safe.begin(), '_');
  return safe;
}

void MakeNamesUnique(std::vector<SkinInput>& inputs, const std::vector<std::string>& reserved) {
  std::unordered_set<std::string> taken;
  for (const std::string& name : reserved) taken.insert(AsciiLowerCase(name));
  for (SkinInput& input : inputs) {
    const std::string base = SafeName(input.name);
    std::string candidate = base;
    // The insert both tests and claims a name, in lower case. "Foo", "foo" and "FOO" become "Foo",
    // "foo-2" and "FOO-3", the last after finding "foo-2" taken.
    for (int n = 2; !taken.insert(AsciiLowerCase(candidate)).second; ++n) candidate = base + "-" + std::to_string(n);
    input.name = candidate;
  }
}

}  // namespace skinslice::batch
