#include "classic/classic_conversion.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "classic/classic_css.h"
#include "classic/classic_inputs.h"
#include "classic/classic_png.h"
#include "classic/cursor_file.h"
#include "classic/shape_css.h"
#include "classic/window_image.h"
#include "classic/window_shape.h"
#include "imaging/bitmap_ops.h"
#include "imaging/bmp_reader.h"
#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/output_folder.h"
#include "platform/skin_source.h"
#include "text/playlist_text.h"
#include "text/text_file.h"

namespace skinslice::classic {
namespace {

constexpr const char* kUnreadable = "classic-file-unreadable";
constexpr const char* kSmallSheet = "sheet-smaller-than-layout";
constexpr size_t kNamesListed = 6;

std::string Describe(const Exception& error) { return std::string(error.ClassName()) + ": " + error.Message(); }

// The sprites of sheet (its own, not those it stands in for) that reach outside a sheet of
// width x height.
std::vector<std::string> SpritesOutside(Sheet sheet, int32_t width, int32_t height) {
  std::vector<std::string> outside;
  for (const Sprite& sprite : Sprites()) {
    if (sprite.sheet != sheet) continue;
    const Rect& r = sprite.rect;
    if (r.x + r.w > width || r.y + r.h > height) outside.push_back(sprite.name);
  }
  return outside;
}

std::string OutsideMessage(std::string_view file, int32_t width, int32_t height, const std::vector<std::string>& names) {
  std::string message = std::string(file) + " is " + std::to_string(width) + " x " + std::to_string(height) + ": " +
                        std::to_string(names.size()) + (names.size() == 1 ? " sprite reaches" : " sprites reach") +
                        " outside it (";
  for (size_t i = 0; i < names.size() && i < kNamesListed; ++i) message += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > kNamesListed) message += ", ...";
  return message + "); those parts are transparent";
}

class ClassicRun {
public:
  ClassicRun(const SkinSource& source, const OutputFolder& output, const std::function<void(const std::string&)>& writing,
             const std::function<OutputFolder()>& cursor_folder)
      : source_(source), output_(output), writing_(writing), cursor_folder_(cursor_folder) {}

  // Each sheet in turn: read, written whole, then cut down to the part the layout reads, so that
  // only one sheet is ever held whole however large the skin's sheets are.
  void ConvertSheets() {
    for (size_t i = 0; i < kSheetCount; ++i) {
      const Sheet sheet = static_cast<Sheet>(i);
      const auto real_name = Found(SheetFileName(sheet));
      if (!real_name) continue;
      // The generic conversion has read pledit.bmp already, and said what there was to say of its bytes.
      std::optional<TBitmap> bitmap = ReadSheet(*real_name, sheet != Sheet::kPledit);
      if (!bitmap) continue;
      present_[i] = true;
      summary_.sheets.push_back(SheetInfo{std::string(SheetStemOf(sheet)), *real_name, bitmap->Width(), bitmap->Height()});
      const auto outside = SpritesOutside(sheet, bitmap->Width(), bitmap->Height());
      if (!outside.empty()) {
        Warn(kSmallSheet, *real_name, OutsideMessage(*real_name, bitmap->Width(), bitmap->Height(), outside));
      }
      SavePng(*bitmap, std::string(SheetStemOf(sheet)) + ".png");
      if (sheet == Sheet::kGenex) summary_.genex_colors = ReadGenexColors(*bitmap);
      const Rect bounds = LayoutBounds(sheet);
      if (bounds.w == 0 || bounds.h == 0) continue;
      if (bitmap->Width() <= bounds.w && bitmap->Height() <= bounds.h) {
        bitmaps_[i] = std::move(bitmap);
      } else {
        // Pixels outside the sheet stay outside: the cut never reaches past its edges.
        bitmaps_[i] = CropBitmap(*bitmap, 0, 0, std::min(bitmap->Width(), bounds.w), std::min(bitmap->Height(), bounds.h));
      }
    }
    summary_.has_main_window = present_[static_cast<size_t>(Sheet::kMain)];
  }

  void ReadTexts() {
    if (const auto text = ReadText("viscolor.txt")) summary_.vis_colors = ReadVisColors(*text);
    if (const auto text = ReadText("region.txt")) summary_.regions = ReadRegions(*text);
    // Parsed as for web/pledit.css, byte-order mark and all, so that the two agree.
    if (const auto text = ReadText(kPlaylistTextName)) summary_.playlist_text = ReadPlaylistText(TMemIniFile::FromText(*text));
  }

  // Each cursor that reads, as cursors/<stem>.png; one that does not is left out with a warning.
  void ConvertCursors() {
    if (!cursor_folder_) return;
    for (const std::string_view name : kClassicCursorNames) {
      const auto real_name = Found(name);
      if (!real_name) continue;
      std::optional<CursorImage> cursor = ReadOrWarn(*real_name, [&]() -> std::optional<CursorImage> {
        const std::vector<uint8_t> bytes = source_.ReadInputFile(*real_name);
        return DecodeCursor(bytes);
      });
      if (!cursor) continue;
      if (!cursors_output_) cursors_output_.emplace(cursor_folder_());
      const std::string stem(SheetStem(name));
      const std::string file = std::string(kCursorDirectory) + "/" + stem + ".png";
      if (writing_) writing_(file);
      // An alpha channel of its own keeps its partial transparency; a mask is all or nothing.
      if (cursor->own_alpha) {
        SaveClassicRgbaPng(cursor->bitmap, *cursors_output_, stem + ".png");
      } else {
        SaveClassicPngWithAlpha(cursor->bitmap, *cursors_output_, stem + ".png");
      }
      summary_.written.push_back(file);
      summary_.cursors.push_back(CursorInfo{stem, cursor->bitmap.Width(), cursor->bitmap.Height(), cursor->hotspot_x,
                                            cursor->hotspot_y});
    }
  }

  void WriteStylesAndWindows(std::string_view title) {
    if (writing_) writing_(kClassicCssName);
    WriteTextFile(output_, kClassicCssName,
                  ClassicCss(present_, summary_.vis_colors, summary_.regions, summary_.cursors, summary_.playlist_text));
    summary_.written.push_back(kClassicCssName);
    SheetBitmaps sheets{};
    for (size_t i = 0; i < kSheetCount; ++i) sheets[i] = bitmaps_[i] ? &*bitmaps_[i] : nullptr;
    const Regions& regions = summary_.regions;
    WriteWindow(DefaultMainWindow(), sheets, title, ShapeOf(regions.normal, kWindowWidth, kWindowHeight),
                kMainWindowName);
    WriteWindow(DefaultEqualizerWindow(), sheets, title, ShapeOf(regions.equalizer, kWindowWidth, kWindowHeight),
                kEqualizerWindowName);
    if (const std::string shapes = ShapeCss(regions); !shapes.empty()) {
      if (writing_) writing_(kShapesCssName);
      WriteTextFile(output_, kShapesCssName, shapes);
      summary_.written.push_back(kShapesCssName);
    }
  }

  ClassicSummary Take() { return std::move(summary_); }

private:
  // What read gives, or nothing with the warning that says why the input could not be read.
  template <typename Read>
  auto ReadOrWarn(const std::string& real_name, Read read) -> decltype(read()) {
    try {
      return read();
    } catch (const std::bad_alloc&) {
      Warn(kUnreadable, real_name, "EOutOfMemory: " + std::string(kOutOfMemoryMessage));
    } catch (const Exception& error) {
      Warn(kUnreadable, real_name, Describe(error));
    }
    return std::nullopt;
  }

  // The sheet's pixels, or nothing with a warning; tell_short: whether missing pixel data is
  // worth a warning of its own.
  std::optional<TBitmap> ReadSheet(const std::string& real_name, bool tell_short) {
    return ReadOrWarn(real_name, [&]() -> std::optional<TBitmap> {
      BmpDecodeInfo info;
      TBitmap bitmap = LoadBitmap32(source_, real_name, &info);
      if (tell_short && info.missing_bytes > 0) {
        Warn("short-pixel-data", real_name,
             "the pixel data is " + std::to_string(info.missing_bytes) + " bytes shorter than the image");
      }
      if (bitmap.Empty()) {
        // A PNG image cannot be empty: nothing to write, nothing to cut.
        Warn(kUnreadable, real_name,
             "the sheet is " + std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()) + ": no pixels");
        return std::nullopt;
      }
      return bitmap;
    });
  }

  // The real name of an input, noted in the summary unless it is one of the generic
  // conversion's, listed among its inputs.
  std::optional<std::string> Found(std::string_view name) {
    auto real_name = source_.FindInputFile(std::string(name));
    const bool generic = name == kPlaylistSheetName || name == kPlaylistTextName;
    if (real_name && !generic) summary_.inputs_found.emplace_back(std::string(name), *real_name);
    return real_name;
  }

  std::optional<std::string> ReadText(std::string_view name) {
    const auto real_name = Found(name);
    if (!real_name) return std::nullopt;
    return ReadOrWarn(*real_name, [&]() -> std::optional<std::string> {
      const std::vector<uint8_t> bytes = source_.ReadInputFile(*real_name);
      return std::string(bytes.begin(), bytes.end());
    });
  }

  // Written only when one of the sheets the window draws from in its default state is there.
  void WriteWindow(const std::vector<WindowStep>& steps, const SheetBitmaps& sheets, std::string_view title,
                   const std::optional<WindowShape>& shape, const char* name) {
    bool draws = false;
    for (const WindowStep& step : steps) {
      if (step.kind == StepKind::kTitleText) {
        draws = draws || sheets[static_cast<size_t>(Sheet::kText)] != nullptr;
      } else if (const Sprite* sprite = FindSprite(step.draw.sprite)) {
        draws = draws || SourceOf(*sprite, PresentSheets(sheets)).has_value();
      }
    }
    if (!draws) return;
    SavePng(ComposeWindow(steps, sheets, title), name,
            shape ? std::span<const uint8_t>(shape->visible) : std::span<const uint8_t>());
  }

  void SavePng(const TBitmap& bitmap, const std::string& name, std::span<const uint8_t> visible = {}) {
    if (writing_) writing_(name);
    SaveClassicPng(bitmap, visible, output_, name);
    summary_.written.push_back(name);
  }

  void Warn(std::string code, std::string file, std::string message) {
    summary_.warnings.push_back(ClassicWarning{std::move(code), std::move(file), std::move(message)});
  }

  const SkinSource& source_;
  const OutputFolder& output_;
  const std::function<void(const std::string&)>& writing_;
  const std::function<OutputFolder()>& cursor_folder_;
  std::optional<OutputFolder> cursors_output_;
  SheetsPresent present_{};
  std::array<std::optional<TBitmap>, kSheetCount> bitmaps_;  // each cut to its layout's bounds
  ClassicSummary summary_;
};

}  // namespace

ClassicSummary ConvertClassic(const SkinSource& source, const OutputFolder& output, std::string_view title,
                              const std::function<void(const std::string&)>& writing,
                              const std::function<OutputFolder()>& cursor_folder) {
  ClassicRun run(source, output, writing, cursor_folder);
  run.ConvertSheets();
  run.ReadTexts();
  run.ConvertCursors();
  run.WriteStylesAndWindows(title);
  return run.Take();
}

}  // namespace skinslice::classic
