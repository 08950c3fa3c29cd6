// The live main window, equalizer and playlist of a converted skin's classic/ folder, in any
// element of any page; several skins may share a page. The build joins the parts of
// browser/module/ in a fixed order (browser/module.cmake) into two files: skin-windows-global.js,
// a plain script that also runs in a page opened from disk, where browsers load no module (it
// defines globalThis.SkinWindows = { mountSkin }), and skin-windows.js, the same code as a module
// that exports mountSkin:
//
//   import { mountSkin } from "./assets/skin-windows.js";
//   const skin = await mountSkin(document.querySelector("#player"), "Some Skin/classic/");
//   skin.attach(document.querySelector("audio"));
//
// classic/classic.css holds every coordinate: a class per sprite (skin_<sprite>), a class per
// element (skin_at_<element>: its place, and for a thumb its travel as --skin-travel), the window
// classes, the visualizer colours and the cursors, all inside an @scope rule that applies to the
// element holding its <link>. classic/shapes.css, when written, is linked after it in the same
// element and cuts the windows along pixel edges. This code knows only element names and states:
// one plain state object, one render() that gives each element its two classes, and pointer
// handlers that change the state, tell the page by an event, and render. Each window is a part of
// its own (its elements, its part of the state, its sprites, its pointer handlers) that the mount
// core joins.
