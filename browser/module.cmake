# The module skin-windows.js and its plain-script form skin-windows-global.js, joined at build time
# from the parts in browser/module/ into PROJECT_BINARY_DIR/browser/, where the batch embeds them,
# the package installs them and scripts/preview.sh and the tests find them.
#
# The parts in the order they are joined: the shared rules first, then the windows (each adds
# itself to windowKinds; a new window is a new file and a line here, after the windows before it
# on the page), then the mount core.
set(skin_windows_parts
  about.js            # what the module is
  numbers.js          # the frame rules, thumb offsets and the equalizer curve
  text_cells.js       # text in text.bmp cells
  visualizer.js       # spectrum and oscilloscope
  audio.js            # the Web Audio graph of a media element
  pointer.js          # buttons, sliders, presses and drags
  windows.js          # the list of windows
  main_window.js
  equalizer_window.js
  playlist_layout.js  # the playlist's sizes, places and texts
  playlist_window.js
  sheets.js           # the page's rules, classic.css and shapes.css
  media.js            # an attached <audio> or <video>
  mount.js            # mountSkin: state, render, events
)
set(skin_windows_dir ${PROJECT_BINARY_DIR}/browser)
set(skin_windows_files ${skin_windows_dir}/skin-windows.js ${skin_windows_dir}/skin-windows-global.js)
# Its type declarations, written by hand beside the parts: copied beside the joined files and
# installed with them (the batch does not write them into OUTDIR/assets/).
set(skin_windows_types ${skin_windows_dir}/skin-windows.d.ts)
list(TRANSFORM skin_windows_parts PREPEND ${PROJECT_SOURCE_DIR}/browser/module/ OUTPUT_VARIABLE skin_windows_part_paths)
list(JOIN skin_windows_parts "," skin_windows_part_names)
set(join_script ${PROJECT_SOURCE_DIR}/cmake/join_files.cmake)
add_custom_command(OUTPUT ${skin_windows_files}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${skin_windows_dir}/skin-windows.js -DFORM=module -DEXPORT=mountSkin
          -DBASE=${PROJECT_SOURCE_DIR}/browser/module -DPARTS=${skin_windows_part_names} -P ${join_script}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${skin_windows_dir}/skin-windows-global.js -DFORM=script -DEXPORT=mountSkin
          -DGLOBAL=SkinWindows -DBASE=${PROJECT_SOURCE_DIR}/browser/module -DPARTS=${skin_windows_part_names} -P ${join_script}
  DEPENDS ${skin_windows_part_paths} ${join_script}
  COMMENT "Joining the module skin-windows.js"
  VERBATIM)
add_custom_command(OUTPUT ${skin_windows_types}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/browser/module/skin-windows.d.ts ${skin_windows_types}
  DEPENDS ${PROJECT_SOURCE_DIR}/browser/module/skin-windows.d.ts
  COMMENT "Copying the module's type declarations"
  VERBATIM)
add_custom_target(skin_windows ALL DEPENDS ${skin_windows_files} ${skin_windows_types})
