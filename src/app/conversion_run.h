// The whole run: make web/, cut every sheet that is present, write the playlist stylesheet.
#pragma once

#include <array>
#include <string_view>

namespace skinslice {

class ConversionObserver;
class OutputFolder;
class SkinSource;

inline constexpr const char* kOutputDirectory = "web";

// Every name the run reads: the five sheets in the order they are cut, then the settings file.
inline constexpr std::array<std::string_view, 6> kInputNames = {"gen.bmp", "pledit.bmp", "video.bmp",
                                                                "mb.bmp",  "avs.bmp",    "pledit.txt"};

// Converts the skin whose input files source holds into output: every sheet present, in the
// fixed order, then the playlist stylesheet. The first error ends it as an Exception of our
// classes (a failed allocation as EOutOfMemory, any other standard-library failure as Exception);
// files written before it stay. observer may be null.
void ConvertSkin(const SkinSource& source, const OutputFolder& output, ConversionObserver* observer = nullptr);

// Runs the conversion in the working directory into web/. Returns the exit status: 0 after a
// complete run, 1 after the first error, whose report has then gone to standard error.
int RunConversion();

}  // namespace skinslice
