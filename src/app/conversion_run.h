// The whole run: make web/, cut every sheet that is present, write the playlist stylesheet.
#pragma once

namespace skinslice {

class ConversionObserver;
class OutputFolder;
class SkinSource;

inline constexpr const char* kOutputDirectory = "web";

// Converts the skin whose input files source holds into output: every sheet present, in the
// fixed order, then the playlist stylesheet. The first error ends it as an Exception of our
// classes (a failed allocation as EOutOfMemory, any other standard-library failure as Exception);
// files written before it stay. observer may be null.
void ConvertSkin(const SkinSource& source, const OutputFolder& output, ConversionObserver* observer = nullptr);

// Runs the conversion in the working directory into web/. Returns the exit status: 0 after a
// complete run, 1 after the first error, whose report has then gone to standard error.
int RunConversion();

}  // namespace skinslice
