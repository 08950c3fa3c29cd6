// The type declarations skin-windows.d.ts against the README and against the module as it runs.
// The README's module example compiles against them with the TypeScript compiler in strict mode;
// and what a mounted skin shows in Chromium (its own members and whether each is a function, the
// keys and values of its state, the events its buttons, sliders and displays tell, with their
// details, subscribed by the names the README lists) is written out as TypeScript values typed by
// the declarations: the compiler then reports every member, key or event declared but absent,
// present but not declared, or of another type.
//
// Expects SKIN_WINDOWS_DTS (the declarations as the build writes them) and MODULE_DIR (see
// module.test.mjs).

import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import ts from "typescript";
import { launchChromium } from "./chromium.mjs";
import { serveFolder } from "./static_server.mjs";

const root = path.resolve(import.meta.dirname, "../..");
const declarations = process.env.SKIN_WINDOWS_DTS;
const moduleDir = process.env.MODULE_DIR && path.resolve(process.env.MODULE_DIR);
if (!declarations || !fs.existsSync(declarations) || !moduleDir || !fs.existsSync(path.join(moduleDir, "assets"))) {
  throw new Error("SKIN_WINDOWS_DTS and MODULE_DIR must name what tests/browser/run.sh prepares");
}

// The README's section on the module: its example's script, and the events it lists.
const readme = fs.readFileSync(path.join(root, "README.md"), "utf8");
const section = readme.slice(readme.indexOf("### The skin in any page"));
const exampleHtml = section.match(/```html\n([\s\S]*?)```/)[1];
const example = exampleHtml.match(/<script type="module">\n([\s\S]*?)<\/script>/)[1];
const eventsLine = section.match(/`skin\.on\(event, handler\)`[\s\S]*?\n(?=- )/)[0];
const readmeEvents = [...eventsLine.slice(eventsLine.indexOf("Events:")).matchAll(/`([a-z]+)`/g)].map((m) => m[1]);

// The compiler's own library (the DOM's and ES2022's declarations) is parsed once for all
// compilations and not checked: it is the compiler's, not ours. skin-windows.d.ts is checked.
const compilerOptions = {
  strict: true, noEmit: true, target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ES2022,
  moduleResolution: ts.ModuleResolutionKind.Bundler, lib: ["lib.es2022.d.ts", "lib.dom.d.ts"], types: [],
  skipDefaultLibCheck: true,
};
const compilerHost = ts.createCompilerHost(compilerOptions);
const libraryFiles = new Map();
const readSourceFile = compilerHost.getSourceFile.bind(compilerHost);
const libraryDir = path.dirname(ts.getDefaultLibFilePath(compilerOptions));
compilerHost.getSourceFile = (fileName, ...rest) => {
  if (path.dirname(fileName) !== libraryDir) return readSourceFile(fileName, ...rest);
  if (!libraryFiles.has(fileName)) libraryFiles.set(fileName, readSourceFile(fileName, ...rest));
  return libraryFiles.get(fileName);
};

// Compiles files (name -> text) beside assets/skin-windows.d.ts in strict mode; the messages.
function compile(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "skin-windows-types-"));
  try {
    fs.mkdirSync(path.join(dir, "assets"));
    fs.copyFileSync(declarations, path.join(dir, "assets", "skin-windows.d.ts"));
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
    const program = ts.createProgram(Object.keys(files).map((name) => path.join(dir, name)), compilerOptions, compilerHost);
    return ts.getPreEmitDiagnostics(program).map((d) =>
      `${d.file ? path.basename(d.file.fileName) : ""}: ${ts.flattenDiagnosticMessageText(d.messageText, "\n")}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test("the README's module example compiles in strict mode against skin-windows.d.ts", () => {
  assert.match(example, /import \{ mountSkin \} from "\.\/assets\/skin-windows\.js";/);
  assert.deepEqual(compile({ "example.ts": example }), []);
});

test("the declarations fail a use they do not allow (the compiler checks them)", () => {
  const messages = compile({ "wrong.ts": `import { mountSkin } from "./assets/skin-windows.js";
const skin = await mountSkin(document.body, "x/classic/");
skin.set({ volume: "loud" });
skin.on("volume", (v: string) => v);
skin.on("no-such-event", () => {});
export {};
` });
  assert.equal(messages.length, 3, messages.join("\n"));
});

let browser;
let server;
before(async () => {
  browser = await launchChromium("module-types-profile-");
  server = await serveFolder(moduleDir);
  fs.writeFileSync(path.join(moduleDir, "types.html"), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>types</title><link rel="icon" href="data:,"></head>
<body style="margin: 0">
<div id="player"></div>
<script type="module">
import { mountSkin } from "./assets/skin-windows.js";
const skin = await mountSkin(document.querySelector("#player"), "one/classic/");
window.fired = {};
for (const name of ${JSON.stringify(readmeEvents)}) {
  skin.on(name, (detail) => { if (!(name in window.fired)) window.fired[name] = detail === undefined ? "(undefined)" : detail; });
}
window.skin = skin;
</script>
</body></html>
`);
});
after(async () => {
  await browser?.close();
  server?.server.close();
});

// A TypeScript value for a JSON-like value from the page ("(undefined)" stands for undefined).
const literal = (value) => (value === "(undefined)" ? "undefined" : JSON.stringify(value));

test("the members, state and events of a mounted skin are the ones declared, of the declared types", async () => {
  assert.ok(readmeEvents.length >= 20 && readmeEvents.includes("change"), `the README's events: ${readmeEvents}`);
  const page = await browser.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${server.base}/types.html`);
  await page.waitForFunction(() => window.skin);
  const members = await page.evaluate(() => Object.fromEntries(Object.getOwnPropertyNames(window.skin)
    .map((name) => [name, typeof Object.getOwnPropertyDescriptor(window.skin, name).value === "function" ? "function" : "value"])));
  const state = await page.evaluate(() => window.skin.state);

  // Every action that tells an event: a click on an element's centre, or at a share of its box.
  const clickAt = async (name, fx = 0.5, fy = 0.5) => {
    const box = await page.locator(`[data-element="${name}"]`).first().boundingBox();
    await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
  };
  const clickWindow = async (x, y) => {
    const box = await page.locator("[data-skin-window=main]").boundingBox();
    await page.mouse.click(box.x + x, box.y + y);
  };
  await clickAt("main_play");
  await clickWindow(45, 30);  // the time
  await clickWindow(40, 50);  // the visualizer
  await clickAt("main_seek", 0.3);
  await clickAt("main_volume", 0.2);
  await clickAt("main_balance", 0.9);
  await clickAt("equalizer_preamp", 0.5, 0.1);
  await clickAt("equalizer_band_3", 0.5, 0.9);
  for (const name of ["main_pause", "main_stop", "main_prev", "main_next", "main_eject", "main_shuffle", "main_repeat",
    "main_eq", "main_eq", "main_pl", "main_minimize", "main_menu", "main_close", "main_clutter_o", "equalizer_on",
    "equalizer_auto", "equalizer_presets", "equalizer_shade", "equalizer_shaded_shade", "equalizer_close"]) {
    await clickAt(name);
  }
  // The playlist's own events (shown again after PL above): a click on a row, the wheel, a
  // double-click, its corner dragged.
  await page.evaluate(() => window.skin.set({ plWindow: true,
    tracks: Array.from({ length: 9 }, (_, i) => ({ title: `Tune ${i}`, duration: 60 })) }));
  const list = await page.locator("[data-skin-window=playlist]").boundingBox();
  await page.mouse.click(list.x + 40, list.y + 29);
  await page.mouse.move(list.x + 100, list.y + 50);
  await page.mouse.wheel(0, 40);
  await page.waitForFunction(() => "scroll" in window.fired);
  await page.mouse.dblclick(list.x + 40, list.y + 42);
  await page.mouse.move(list.x + list.width - 5, list.y + list.height - 5);
  await page.mouse.down();
  await page.mouse.move(list.x + list.width + 30, list.y + list.height + 30, { steps: 2 });
  await page.mouse.up();
  // A sound of another origin, without CORS (never fetched); the D button last, as the clicks above
  // are at places of the normal size.
  await page.evaluate(() => {
    const media = document.createElement("audio");
    media.preload = "none";
    media.src = "http://127.0.0.1:9/tone.wav";
    window.skin.attach(media);
  });
  await clickAt("main_clutter_d");
  const fired = await page.evaluate(() => window.fired);
  await page.close();
  assert.deepEqual(errors, []);

  const check = `import type { Skin, SkinEvents, SkinState } from "./assets/skin-windows.js";
type Kind<T> = T extends (...args: never[]) => unknown ? "function" : "value";
export const members: { [K in keyof Skin]: Kind<Skin[K]> } = ${JSON.stringify(members)};
export const state: SkinState = ${JSON.stringify(state)};
export const told: Record<keyof SkinEvents, true> = ${JSON.stringify(Object.fromEntries(Object.keys(fired).map((k) => [k, true])))};
export const details: { [E in keyof SkinEvents]?: SkinEvents[E] } = {
${Object.entries(fired).map(([name, detail]) => `  ${name}: ${literal(detail)},`).join("\n")}
};
`;
  assert.deepEqual(compile({ "check.ts": check }), [], check);
});

// A tone of a given length as a 16-bit mono WAV file.
function wavFile(seconds, hertz) {
  const rate = 22050;
  const frames = Math.round(seconds * rate);
  const bytes = Buffer.alloc(44 + 2 * frames);
  bytes.write("RIFF", 0);
  bytes.writeUInt32LE(36 + 2 * frames, 4);
  bytes.write("WAVEfmt ", 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(2 * rate, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write("data", 36);
  bytes.writeUInt32LE(2 * frames, 40);
  for (let i = 0; i < frames; ++i) bytes.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * hertz * i) / rate)), 44 + 2 * i);
  return bytes;
}

test("the README's example, with its playlist, works as written", async () => {
  // The example's page as the README gives it, beside the files it names.
  fs.writeFileSync(path.join(moduleDir, "readme-example.html"),
    `<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>example</title><link rel="icon" href="data:,"></head>\n<body>\n${exampleHtml}</body></html>\n`);
  fs.cpSync(path.join(moduleDir, "one", "classic"), path.join(moduleDir, "Some Skin", "classic"), { recursive: true });
  fs.mkdirSync(path.join(moduleDir, "songs"), { recursive: true });
  fs.writeFileSync(path.join(moduleDir, "songs", "first.wav"), wavFile(0.4, 440));
  fs.writeFileSync(path.join(moduleDir, "songs", "second.wav"), wavFile(0.4, 660));
  const page = await browser.context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("requestfailed", (r) => problems.push(`${r.url()}: ${r.failure()?.errorText}`));
  const logged = [];
  page.on("console", (m) => logged.push(m.text()));
  await page.goto(`${server.base}/readme-example.html`);
  const rows = page.locator("[data-skin-window=playlist] .skin-windows-pl-rows > :nth-child(odd)");
  await page.waitForFunction(() => document.querySelectorAll("[data-skin-window=playlist] .skin-windows-pl-rows > *").length === 4);
  assert.deepEqual(await rows.allTextContents(), ["1. Artist - First Song", "2. Artist - Second Song"]);
  // A double-click on the first row plays it; at its end the second plays.
  const list = await page.locator("[data-skin-window=playlist]").boundingBox();
  await page.mouse.dblclick(list.x + 40, list.y + 29);
  const playing = () => page.evaluate(() => {
    const audio = document.querySelector("audio");
    return audio.paused ? null : new URL(audio.src).pathname;
  });
  await page.waitForFunction(() => !document.querySelector("audio").paused);
  assert.equal(await playing(), "/songs/first.wav");
  await page.waitForFunction(() => document.querySelector("audio").src.endsWith("/songs/second.wav") && !document.querySelector("audio").paused);
  assert.deepEqual(logged.filter((t) => t.startsWith("playing track")), ["playing track 1", "playing track 2"]);
  assert.deepEqual(problems, []);
  await page.close();
});
