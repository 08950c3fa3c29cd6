// ---- The main window ----------------------------------------------------------------------------

// The song title: "N. NAME (m:ss)" in 31 cells, scrolling when 31 characters or more.
const cellCount = 31;
const titleSeparator = "  ***  ";
const scrollStepMs = 220;
function trackText(s) {
  const d = Number.isFinite(s.duration) ? Math.floor(s.duration) : null;
  const length = d === null ? "" : `${Math.floor(d / 60)}:${twoDigits(d % 60)}`;
  return `${(s.track ?? 0) + 1}. ${s.title} (${length})`;
}

// The time shown: four digits (null: blank) and the sign, or null while stopped or blinked out.
function timeDigits(s, now) {
  if (s.playing === "stop") return null;
  if (s.playing === "pause" && Math.floor((now - s.pausedAt) / 1000) % 2 === 1) return null;
  const remaining = s.timeMode === "remaining";
  const t = remaining ? Math.floor((s.duration ?? NaN) - s.elapsed) : Math.floor(s.elapsed);
  const minutes = Math.floor(t / 60);
  const seconds = t % 60;
  // Minutes past 99 have no tens digit; a negative time has no digits at all.
  const digits = !(t >= 0) ? [null, null, null, null]
    : [minutes >= 100 ? null : Math.floor(minutes / 10), minutes % 10, Math.floor(seconds / 10), seconds % 10];
  return { digits, minus: remaining };
}

const seekable = (s) => s.playing !== "stop";
const seekSlider = (track) => ({
  track, axis: "x", set: (s, f) => { s.position = Math.round(100 * f); }, enabled: seekable,
  released: (s) => {
    if (Number.isFinite(s.duration)) s.elapsed = Math.floor((s.duration * s.position) / 100);
    return ["seek", s.position];
  },
  label: (s) => (Number.isFinite(s.duration)
    ? `Seek to: ${clockText((s.duration * s.position) / 100)}/${clockText(s.duration)} (${s.position}%)` : null),
});

const mainToggles = {
  main_shade: (s) => { s.mainShaded = true; return ["collapse", { window: "main", collapsed: true }]; },
  main_shaded_shade: (s) => { s.mainShaded = false; return ["collapse", { window: "main", collapsed: false }]; },
  main_close: () => ["close", { window: "main" }],
  main_shaded_close: () => ["close", { window: "main" }],
  main_minimize: () => ["minimize"],
  main_shaded_minimize: () => ["minimize"],
  main_menu: () => ["menu"],
  main_shaded_menu: () => ["menu"],
  main_play: (s) => { s.playing = "play"; return ["play"]; },
  main_pause: (s) => {
    if (s.playing !== "stop") s.playing = s.playing === "pause" ? "play" : "pause";
    if (s.playing === "pause") s.pausedAt = performance.now();
    return ["pause"];
  },
  main_stop: (s) => { s.playing = "stop"; s.elapsed = 0; return ["stop"]; },
  main_prev: () => ["previous"],
  main_next: () => ["next"],
  main_eject: () => ["eject"],
  main_shuffle: (s) => { s.shuffle = !s.shuffle; return ["shuffle", s.shuffle]; },
  main_repeat: (s) => { s.repeat = !s.repeat; return ["repeat", s.repeat]; },
  main_eq: (s) => { s.eqWindow = !s.eqWindow; return ["eq", s.eqWindow]; },
  main_pl: (s) => { s.plWindow = !s.plWindow; return ["pl", s.plWindow]; },
};
for (const c of "oaiv") mainToggles[`main_clutter_${c}`] = () => ["clutter", c];
mainToggles.main_clutter_d = (s) => { s.doubleSize = !s.doubleSize; return ["doublesize", s.doubleSize]; };

windowKinds.push({
  name: "main",
  element: "mainWindow",
  has: "hasMainWindow",
  sheets: ["main_bg", "titlebar_active", "cbuttons_play", "shufrep_shuffle", "posbar_bg", "volume_bg_0",
    "balance_bg_0", "monoster_mono_off", "playpaus_stop", "numbers_0", "nums_ex_0", "text_space"],
  layers: [
    {
      background: "main_bg",
      elements: ["main_title", "main_menu", "main_minimize", "main_shade", "main_close", "main_clutter",
        "main_clutter_o", "main_clutter_a", "main_clutter_i", "main_clutter_d", "main_clutter_v", "main_play_state",
        "main_work", "main_time_minus", "main_time_1", "main_time_2", "main_time_3", "main_time_4", "main_visualizer",
        "main_title_text", "main_kbps", "main_khz", "main_mono", "main_stereo", "main_volume", "main_volume_thumb",
        "main_balance", "main_balance_thumb", "main_eq", "main_pl", "main_seek", "main_seek_thumb", "main_prev",
        "main_play", "main_pause", "main_stop", "main_next", "main_eject", "main_shuffle", "main_repeat"],
    },
    {
      elements: ["main_shaded_strip", "main_shaded_menu", "main_shaded_minimize", "main_shaded_shade",
        "main_shaded_close", "main_shaded_time_0", "main_shaded_time_1", "main_shaded_time_2", "main_shaded_time_3",
        "main_shaded_time_4", "main_shaded_seek", "main_shaded_seek_thumb"],
    },
  ],
  collapsed: "mainShaded",
  doubles: true,
  state: { mainShaded: false, timeMode: "elapsed", visMode: "spectrum" },
  cells: { main_title_text: cellCount, main_kbps: 3, main_khz: 2 },
  toggles: mainToggles,
  titleButtons: ["main_menu", "main_minimize", "main_shade", "main_close", "main_shaded_menu", "main_shaded_minimize",
    "main_shaded_close"],
  sliders: {
    main_volume_thumb: { ...volumeSlider("main_volume"), label: (s) => `Volume: ${s.volume}%` },
    main_balance_thumb: {
      ...balanceSlider("main_balance"),
      label: (s) => (s.balance === 0 ? "Balance: Center"
        : `Balance: ${Math.abs(s.balance)}% ${s.balance < 0 ? "Left" : "Right"}`),
    },
    main_seek_thumb: seekSlider("main_seek"),
    main_shaded_seek_thumb: seekSlider("main_shaded_seek"),
  },
  mount: mountMainWindow,
});

function mountMainWindow(core, win) {
  const { state, held, travel } = core;
  const numbers = core.hasSprite("nums_ex_0") ? "nums_ex" : "numbers";
  const rootStyle = getComputedStyle(core.container);
  const colours = Array.from({ length: 24 }, (_, i) => rootStyle.getPropertyValue(`--skin-vis-${i}`).trim() || "#000");

  // The visualizer: 76 x 16 in the main window, 76 x 5 at window 79, 5 in the collapsed one.
  const canvas = (parent, style, height) => {
    const c = document.createElement("canvas");
    c.className = "skin-windows-vis";
    c.width = 76;
    c.height = height;
    Object.assign(c.style, style, { width: "76px", height: `${height}px` });
    c.hidden = true;
    parent.append(c);
    return c;
  };
  const visCanvases = {
    expanded: canvas(core.els.get("main_visualizer"), { left: 0, top: 0 }, 16),
    collapsed: canvas(win.layers[1], { left: "79px", top: "5px" }, 5),
  };
  const visBars = Object.fromEntries(Object.entries(visViews).map(([name, view]) => [name, barState(view.bars)]));
  const bytes = new Uint8Array(fftSize).fill(128);

  // What the song title shows now: [text, whether it scrolls].
  function titleText(s, now) {
    const label = s.pressed && core.sliders[s.pressed]?.label?.(s);
    if (label) return [label, false];
    if (s.pressed === "main_clutter_d") return [`${s.doubleSize ? "Disable" : "Enable"} doublesize mode`, false];
    // The skin's name stands when no track is given; it never scrolls.
    if (s.title === null) return [core.idleText, false];
    const text = trackText(s);
    if (Array.from(text).length < cellCount) return [text, false];
    const chars = Array.from(text);
    const period = chars.length + titleSeparator.length;
    const step = (((titleStep(now) % period) + period) % period);
    return [[...chars, ...titleSeparator, ...chars].slice(step).join(""), true];
  }

  // The title's step: one global count of 220-ms steps, shifted by dragging. While the title is
  // held, and for a second after, the step stays where the pointer left it.
  const title = { shift: 0, frozen: null, resumeAt: 0, fromX: 0, fromStep: 0 };
  function titleStep(now) {
    if (title.frozen !== null && !held("main_title_text") && now >= title.resumeAt) {
      title.shift = title.frozen - Math.floor(title.resumeAt / scrollStepMs);
      title.frozen = null;
    }
    return title.frozen ?? Math.floor(now / scrollStepMs) + title.shift;
  }

  function position(s) {
    // Whole percents on the slider; the collapsed thumb's sprite goes by the exact share.
    if (held("main_seek_thumb") || held("main_shaded_seek_thumb")) return [s.position, s.position];
    // Multiplied first: 99 s of 300 must give 33, not 33.000000000000004.
    const exact = Number.isFinite(s.duration) && s.duration > 0 ? (Math.floor(s.elapsed) * 100) / s.duration : 0;
    return [clamp(Math.round(exact), 0, 100), exact];
  }

  function sprites(s, now) {
    const time = timeDigits(s, now);
    const [p, exact] = position(s);
    const { pressedIf, onOff, titleButton } = core;
    const focused = s.focused === "main";
    const stopped = s.playing === "stop";
    const out = {
      main_title: focused ? "titlebar_active" : "titlebar_inactive",
      main_menu: titleButton("main_menu", "titlebar_menu", focused),
      main_minimize: titleButton("main_minimize", "titlebar_min", focused),
      main_shade: titleButton("main_shade", "titlebar_shade", focused),
      main_close: titleButton("main_close", "titlebar_close", focused),
      main_clutter: "titlebar_clutter",
      main_play_state: `playpaus_${s.playing}`,
      main_work: s.playing === "play" ? "playpaus_work_off" : null,
      main_mono: !stopped && s.channels === 1 ? "monoster_mono_on" : "monoster_mono_off",
      main_stereo: !stopped && s.channels === 2 ? "monoster_stereo_on" : "monoster_stereo_off",
      main_volume: `volume_bg_${volumeFrame(s.volume)}`,
      main_volume_thumb: [pressedIf("main_volume_thumb", "volume_thumb"), roundDiv(travel.main_volume_thumb * s.volume, 100)],
      main_balance: `balance_bg_${balanceFrame(s.balance)}`,
      main_balance_thumb: [pressedIf("main_balance_thumb", "balance_thumb"), roundDiv(travel.main_balance_thumb * (s.balance + 100), 200)],
      main_eq: pressedIf("main_eq", `shufrep_eq${onOff(s.eqWindow)}`),
      main_pl: pressedIf("main_pl", `shufrep_pl${onOff(s.plWindow)}`),
      main_seek: "posbar_bg",
      main_seek_thumb: stopped ? null : [pressedIf("main_seek_thumb", "posbar_thumb"), roundDiv(travel.main_seek_thumb * p, 100)],
      main_prev: pressedIf("main_prev", "cbuttons_prev"),
      main_play: pressedIf("main_play", "cbuttons_play"),
      main_pause: pressedIf("main_pause", "cbuttons_pause"),
      main_stop: pressedIf("main_stop", "cbuttons_stop"),
      main_next: pressedIf("main_next", "cbuttons_next"),
      main_eject: pressedIf("main_eject", "cbuttons_eject"),
      main_shuffle: pressedIf("main_shuffle", `shufrep_shuffle${onOff(s.shuffle)}`),
      main_repeat: pressedIf("main_repeat", `shufrep_repeat${onOff(s.repeat)}`),
      main_time_minus: time?.minus ? `${numbers}_minus` : null,
      // shaded
      main_shaded_strip: focused ? "titlebar_shaded_active" : "titlebar_shaded_inactive",
      main_shaded_menu: titleButton("main_shaded_menu", "titlebar_menu", focused),
      main_shaded_minimize: titleButton("main_shaded_minimize", "titlebar_min", focused),
      main_shaded_shade: held("main_shaded_shade") ? "titlebar_unshade_pressed" : focused ? "titlebar_unshade" : null,
      main_shaded_close: titleButton("main_shaded_close", "titlebar_close", focused),
      main_shaded_seek: "titlebar_shaded_pos_bg",
      main_shaded_seek_thumb: stopped ? null
        : [`titlebar_shaded_pos_thumb_${exact <= 33 ? "left" : exact < 66 ? "mid" : "right"}`,
          roundDiv(travel.main_shaded_seek_thumb * p, 100)],
    };
    for (const c of "oaidv") out[`main_clutter_${c}`] = held(`main_clutter_${c}`) ? `titlebar_clutter_${c}_pressed` : null;
    if (s.doubleSize) out.main_clutter_d = "titlebar_clutter_d_pressed";
    for (let i = 1; i <= 4; ++i) {
      const digit = time?.digits[i - 1];
      out[`main_time_${i}`] = digit === null || digit === undefined ? null : `${numbers}_${digit}`;
    }
    // The collapsed time: a space under every place, the sign and digits over them.
    const shaded = time ? [time.minus ? "minus" : "space", ...time.digits.map((d) => (d === null ? "space" : String(d)))]
      : Array(5).fill("space");
    shaded.forEach((t, i) => { out[`main_shaded_time_${i}`] = `text_${t}`; });
    return out;
  }

  function render(s, now) {
    core.showCells("main_title_text", titleText(s, now)[0]);
    const playing = s.playing !== "stop";
    // A track whose tags give no bitrate or sample rate shows 0 there, as the display does.
    const known = (v) => (Number.isFinite(v) ? v : 0);
    core.showCells("main_kbps", playing ? kbpsText(known(s.kbps)) : null);
    core.showCells("main_khz", playing ? khzText(known(s.khz)) : null);
    // Nothing to draw from a sound the page may not read.
    for (const c of Object.values(visCanvases)) c.hidden = !playing || s.audio === "element";
    // The collapsed visualizer draws at screen resolution in double size.
    const mini = visCanvases.collapsed;
    if (mini.width !== (s.doubleSize ? 152 : 76)) [mini.width, mini.height] = s.doubleSize ? [152, 10] : [76, 5];
  }

  // What changes with time alone: the blinking time and the scrolling title.
  const tickKey = (now) => `${timeDigits(state, now) ? "t" : "-"}${titleText(state, now)[0]}`;

  function tick() {
    if (state.playing !== "play") return;
    const graph = core.audioGraph();
    if (graph) graph.analyser.getByteTimeDomainData(bytes);
    else bytes.fill(128);
    const target = visCanvases[state.mainShaded ? "collapsed" : "expanded"];
    const view = `${state.mainShaded ? "collapsed" : "expanded"}${state.doubleSize ? "Double" : ""}`;
    drawVisualizer(target.getContext("2d"), visViews[view], state.visMode, bytes, colours, visBars[view]);
  }

  // A scrolling title is dragged by whole cells.
  function press(name, event) {
    if (name !== "main_title_text" || !titleText(state, performance.now())[1]) return false;
    core.hold(name, event);
    title.fromStep = titleStep(performance.now());
    title.frozen = title.fromStep;
    title.fromX = pointIn(win.el, event)[0];
    return true;
  }
  function move(event) {
    if (state.pressed !== "main_title_text") return false;
    // Moving left advances the text.
    title.frozen = title.fromStep + Math.round((title.fromX - pointIn(win.el, event)[0]) / 5);
    return true;
  }
  function released(name) {
    if (name === "main_title_text") title.resumeAt = performance.now() + 1000;
  }

  // Clicks on displays that are no buttons: the time (elapsed or remaining) and the visualizer.
  function click(event) {
    if (state.playing === "stop") return;
    const timeBoxes = [[39, 26, 59, 13, false], [127, 4, 25, 6, true]];
    if (!win.el.contains(event.target)) return;
    const [x, y] = pointIn(win.el, event);
    for (const [left, top, w, h, shaded] of timeBoxes) {
      if (shaded === state.mainShaded && x >= left && x < left + w && y >= top && y < top + h) {
        state.timeMode = state.timeMode === "elapsed" ? "remaining" : "elapsed";
        core.render();
        core.emit("timemode", state.timeMode);
        return;
      }
    }
    const vis = state.mainShaded ? [79, 5, 76, 5] : [24, 43, 76, 16];
    if (x >= vis[0] && x < vis[0] + vis[2] && y >= vis[1] && y < vis[1] + vis[3]) {
      const modes = ["spectrum", "oscilloscope", "off"];
      state.visMode = modes[(modes.indexOf(state.visMode) + 1) % modes.length];
      for (const c of Object.values(visCanvases)) c.getContext("2d").clearRect(0, 0, c.width, c.height);
      core.emit("vismode", state.visMode);
    }
  }

  // Whether the title moves with time alone.
  const moving = (now) => titleText(state, now)[1];

  return { sprites, render, tickKey, moving, tick, press, move, released, click };
}
