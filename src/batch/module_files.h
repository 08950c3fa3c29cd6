// The module that mounts the live main window and equalizer of any converted classic/ folder in a
// page: OUTDIR/assets/skin-windows.js and its plain-script form skin-windows-global.js, written
// once per OUTDIR whenever the batch converts classic windows, with or without the gallery.
#pragma once

#include <string>

namespace skinslice::batch {

inline constexpr const char* kModuleFolderName = "assets";
// The embedded page files written there under their own names (after the last '/').
inline constexpr const char* kModuleFiles[] = {"module/skin-windows.js", "module/skin-windows-global.js"};

// Makes assets/ in the open folder outdir (unless there) and writes the module's files into it,
// never through a link. Empty when that worked, else the message: which file or folder (under
// outdir_path) and why.
std::string WriteModuleFiles(int outdir, const std::string& outdir_path);

}  // namespace skinslice::batch
