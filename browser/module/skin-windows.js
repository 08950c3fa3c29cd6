// The live main window and equalizer of a converted skin's classic/ folder, for any page:
//
//   import { mountSkin } from "./assets/skin-windows.js";
//   const skin = await mountSkin(document.querySelector("#player"), "Some Skin/classic/");
//   skin.attach(document.querySelector("audio"));
//
// The code is in skin-windows-global.js, a plain script that also loads from a page opened from
// disk (where a browser refuses to load a module); this module only hands it on.
import "./skin-windows-global.js";

export const { mountSkin } = globalThis.SkinWindows;
