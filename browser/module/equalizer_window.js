// ---- The equalizer ------------------------------------------------------------------------------

const bandNames = ["60HZ", "170HZ", "310HZ", "600HZ", "1KHZ", "3KHZ", "6KHZ", "12KHZ", "14KHZ", "16KHZ"];

const equalizerSliders = {
  equalizer_shaded_volume_thumb: volumeSlider(null),
  equalizer_shaded_balance_thumb: balanceSlider(null),
  equalizer_preamp_thumb: {
    track: "equalizer_preamp", axis: "y", set: (s, f) => { s.preamp = 100 - Math.round(100 * f); },
    told: (s) => ["preamp", s.preamp], label: (s) => `EQ: Preamp ${decibelText(s.preamp)} DB`,
  },
};
for (let i = 0; i < bands; ++i) {
  equalizerSliders[`equalizer_band_${i}_thumb`] = {
    track: `equalizer_band_${i}`, axis: "y", set: (s, f) => { s.bands[i] = 100 - Math.round(100 * f); },
    told: (s) => ["band", { band: i, value: s.bands[i] }], label: (s) => `EQ: ${bandNames[i]} ${decibelText(s.bands[i])} DB`,
  };
}

windowKinds.push({
  name: "equalizer",
  element: "equalizerWindow",
  has: "hasEqualizer",
  sheets: ["eqmain_bg", "eq_ex_shaded_active"],
  layers: [
    {
      background: "eqmain_bg",
      elements: ["equalizer_title", "equalizer_shade", "equalizer_close", "equalizer_on", "equalizer_auto",
        "equalizer_graph", "equalizer_preamp_line", "equalizer_curve", "equalizer_presets", "equalizer_preamp",
        "equalizer_preamp_thumb",
        ...Array.from({ length: bands }, (_, i) => [`equalizer_band_${i}`, `equalizer_band_${i}_thumb`]).flat()],
    },
    {
      elements: ["equalizer_shaded_strip", "equalizer_shaded_volume_thumb", "equalizer_shaded_balance_thumb",
        "equalizer_shaded_shade", "equalizer_shaded_close"],
    },
  ],
  open: "eqWindow",
  collapsed: "eqShaded",
  state: { eqWindow: true, eqShaded: false },
  cells: {},
  toggles: {
    equalizer_shade: (s) => { s.eqShaded = true; return ["collapse", { window: "equalizer", collapsed: true }]; },
    equalizer_shaded_shade: (s) => { s.eqShaded = false; return ["collapse", { window: "equalizer", collapsed: false }]; },
    equalizer_close: (s) => { s.eqWindow = false; return ["close", { window: "equalizer" }]; },
    equalizer_shaded_close: (s) => { s.eqWindow = false; return ["close", { window: "equalizer" }]; },
    equalizer_on: (s) => { s.eqOn = !s.eqOn; return ["eqon", s.eqOn]; },
    equalizer_auto: (s) => { s.eqAuto = !s.eqAuto; return ["eqauto", s.eqAuto]; },
    equalizer_presets: () => ["presets"],
  },
  titleButtons: ["equalizer_close", "equalizer_shaded_close"],
  sliders: equalizerSliders,
  mount: mountEqualizer,
});

function mountEqualizer(core, win) {
  const { held, travel } = core;
  const hasCurve = core.hasSprite("eqmain_bg");
  const shadePressed = core.hasSprite("eq_ex_shaded_active") ? "eq_ex_shade_pressed" : "eqmain_shade_pressed_fallback";
  travel.equalizer_preamp_line = core.px(core.els.get("equalizer_preamp_line"), "--skin-travel");

  // The curve: a column a pixel wide for each x, showing the graph colours' strip from the curve's
  // row to the previous column's.
  const curve = core.els.get("equalizer_curve");
  const curveHeight = core.px(curve, "height");
  const curveColumns = [];
  for (let x = 0; x < core.px(curve, "width"); ++x) {
    const column = div("skin-windows-curve-column");
    column.style.left = `${x}px`;
    const strip = div("skin-windows-curve-strip");
    column.append(strip);
    curve.append(column);
    curveColumns.push([column, strip]);
  }

  function sprites(s) {
    const { pressedIf, titleButton } = core;
    const focused = s.focused === "equalizer";
    const thumb = (name) => (held(name) ? "eqmain_thumb_pressed" : "eqmain_thumb");
    const thumbOffset = (name, e) => Math.floor((travel[name] * (100 - e)) / 100);
    const out = {
      equalizer_title: focused ? "eqmain_title_active" : "eqmain_title_inactive",
      equalizer_shade: held("equalizer_shade") ? shadePressed : null,
      equalizer_close: titleButton("equalizer_close", "eqmain_close", focused),
      equalizer_on: pressedIf("equalizer_on", `eqmain_on_${s.eqOn ? "on" : "off"}`),
      equalizer_auto: pressedIf("equalizer_auto", `eqmain_auto_${s.eqAuto ? "on" : "off"}`),
      equalizer_graph: "eqmain_graph_bg",
      equalizer_preamp_line: ["eqmain_preamp_line", roundDiv(travel.equalizer_preamp_line * (100 - s.preamp), 100), "y"],
      equalizer_presets: pressedIf("equalizer_presets", "eqmain_presets"),
      equalizer_preamp: `eqmain_slider_bg_${eqFrame(s.preamp)}`,
      equalizer_preamp_thumb: [thumb("equalizer_preamp_thumb"), thumbOffset("equalizer_preamp_thumb", s.preamp), "y"],
      // shaded
      equalizer_shaded_strip: focused ? "eq_ex_shaded_active" : "eq_ex_shaded_inactive",
      equalizer_shaded_volume_thumb: [`eq_ex_vol_thumb_${third(s.volume, 100)}`,
        roundDiv(travel.equalizer_shaded_volume_thumb * s.volume, 100)],
      equalizer_shaded_balance_thumb: [`eq_ex_bal_thumb_${third(s.balance + 100, 200)}`,
        roundDiv(travel.equalizer_shaded_balance_thumb * (s.balance + 100), 200)],
      equalizer_shaded_shade: held("equalizer_shaded_shade") ? "eq_ex_unshade_pressed" : null,
      equalizer_shaded_close: held("equalizer_shaded_close") ? "eq_ex_close_pressed"
        : s.clicked.has("equalizer_shaded_close") && focused ? "eq_ex_close" : null,
    };
    s.bands.forEach((e, i) => {
      out[`equalizer_band_${i}`] = `eqmain_slider_bg_${eqFrame(e)}`;
      out[`equalizer_band_${i}_thumb`] = [thumb(`equalizer_band_${i}_thumb`), thumbOffset(`equalizer_band_${i}_thumb`, e), "y"];
    });
    return out;
  }

  function render(s) {
    const rows = curveRows(s.bands, curveColumns.length, curveHeight);
    rows.forEach((row, x) => {
      const [column, strip] = curveColumns[x];
      const from = x === 0 ? row : Math.min(row, rows[x - 1]);
      const to = x === 0 ? row : Math.max(row, rows[x - 1]);
      column.style.top = `${from}px`;
      column.style.height = `${to - from + 1}px`;
      strip.style.top = `${-from}px`;
      strip.className = hasCurve ? "skin-windows-curve-strip skin_eqmain_graph_colors" : "skin-windows-curve-strip";
    });
  }

  return { sprites, render };
}
