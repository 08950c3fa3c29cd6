// ---- The windows a skin mounts ------------------------------------------------------------------

// One entry a window, in the order they are built and painted; each window's file adds its own:
//   name          data-skin-window, the window's CSS classes (skin_window_<name>[_shaded]) and
//                 the focus ("main", "equalizer", ...)
//   element, has  the option and skin property holding its element ("mainWindow") and the skin
//                 property telling whether the skin has its sheets ("hasMainWindow")
//   sheets        one sprite of each of its sheets: the window shows when the skin has any
//   layers        [expanded, collapsed]: { background?: sprite in flow at its corner, elements:
//                 its element names in paint order (later over earlier) }
//   collapsed     the state key that collapses it; open: the key that shows it (none: always)
//   doubles       whether double size draws it at twice its size
//   state         its part of the page's state, with the defaults
//   cells         elements holding text.bmp cells, and how many
//   toggles, titleButtons, sliders   its buttons and sliders (pointer.js)
//   mount(core, win)  builds what else it needs in win.layers and returns its part: sprites(s, now)
//                 (element -> sprite or null, or [sprite, offset, axis]) and the optional hooks
//                 render, tickKey, moving (whether it changes with time while stopped), tick,
//                 press, move, released, click.
const windowKinds = [];
