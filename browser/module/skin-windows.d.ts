// Types of skin-windows.js, the module that mounts a converted skin's live main window, equalizer
// and playlist (classic/) into a page. skin-windows-global.js, its plain-script form, defines
// globalThis.SkinWindows = { mountSkin } with the same types. Sliders hold whole numbers; the
// ranges below are the ones the windows show.

/** The names of the windows, as in the events `close` and `collapse` and in `data-skin-window`. */
export type WindowName = "main" | "equalizer" | "playlist";

/** An entry of the playlist. */
export interface Track {
  /** The name shown; without one, the last part of `url`, else "???". */
  title?: string;
  /** Its length in seconds, or null when not known (counted as 0 in the running time). */
  duration?: number | null;
  /** What an attached element plays for it. */
  url?: string;
}

/** The state a page reads (`skin.state`, a copy) and sets (`skin.set`). */
export interface SkinState {
  /** What the player does: "play", "pause" (the time blinks, 1 s on, 1 s off) or "stop" (no time,
   * no visualizer, no kbps/kHz, no position thumb). Default "stop". */
  playing: "play" | "pause" | "stop";
  /** Seconds played, from 0 to `duration`; shown in whole seconds. Default 0. */
  elapsed: number;
  /** The track's length in seconds (> 0), or null when not known. Default null. */
  duration: number | null;
  /** The song title, shown as "TRACK. TITLE (m:ss)" and scrolling from 31 characters on; null
   * shows the skin's name (mountSkin's `title` option). Default null. */
  title: string | null;
  /** The current track's index in `tracks`, from 0 (the song title shows it plus 1), or null: none
   * (the title shows 1). Setting it (or `tracks`) takes the entry's title and length, unless `title`
   * is set with it. Default null. */
  track: number | null;
  /** The bit rate in kbit/s (rounded; 3 cells, 1000 and more shortened), or null: unknown, shown as 0
   * while playing or paused, as for a track whose tags give none. Default null. */
  kbps: number | null;
  /** The sample rate in kHz (rounded; 2 cells), or null: unknown, shown as 0 while playing or
   * paused. Default null. */
  khz: number | null;
  /** Channels: 1 lights "mono", 2 "stereo", any other neither. Default 2. */
  channels: number;
  /** Volume in percent, 0…100. Default 78. */
  volume: number;
  /** Balance in percent, −100 (left) … 0 (centre) … 100 (right). Default 0. */
  balance: number;
  /** The shuffle button. Default false. */
  shuffle: boolean;
  /** The repeat button. Default false. */
  repeat: boolean;
  /** The equalizer's on button: the preamp and bands act on the sound only when on. Default true. */
  eqOn: boolean;
  /** The equalizer's auto button. Default false. */
  eqAuto: boolean;
  /** Preamp, 0…100: 0 = −12 dB, 50 = 0 dB, 100 = +12 dB. Default 50. */
  preamp: number;
  /** The ten bands (60, 170, 310, 600 Hz, 1, 3, 6, 12, 14, 16 kHz), each 0…100 as the preamp. In
   * `set`, a shorter array or holes keep the bands not given. Default ten times 50. */
  bands: number[];
  /** Whether the playlist is shown (the PL button); hidden, it keeps its place. Default true. */
  plWindow: boolean;
  /** The playlist's entries; rows show their number, name and length. Default []. */
  tracks: Track[];
  /** The indices of the selected entries, ascending. Default []. */
  selection: number[];
  /** The playlist's size in pixels, [width, height]: 275 + 25 w by 116 + 29 h for whole w, h >= 0;
   * a size between steps takes the nearest one, never below 275 by 116. Default [275, 116]. */
  playlistSize: [number, number];
  /** Whether the playlist is collapsed to its strip. Default false. */
  plShaded: boolean;
  /** The index of the playlist's first row shown, 0 … tracks past those that fit. Default 0. */
  plScroll: number;
  /** Whether the main window is collapsed to its title strip. Default false. */
  mainShaded: boolean;
  /** What the time shows: "elapsed" or "remaining" (with a minus). Default "elapsed". */
  timeMode: "elapsed" | "remaining";
  /** What the visualizer draws while playing. Default "spectrum". */
  visMode: "spectrum" | "oscilloscope" | "off";
  /** Whether the equalizer is shown (the EQ button); hidden, it keeps its place. Default true. */
  eqWindow: boolean;
  /** Whether the equalizer is collapsed to its title strip. Default false. */
  eqShaded: boolean;
  /** Double size: the main window and the equalizer drawn at twice their size (every skin pixel a
   * 2 x 2 block), each taking twice its room. The clutter bar's D button toggles it. Default
   * false, or mountSkin's `doubleSize`. */
  doubleSize: boolean;
  /** Read only (`set` refuses it): where the attached element's sound goes. "graph": through the
   * Web Audio graph (equalizer, balance, visualizer, volume), for a sound the page may read (same
   * origin, blob:, data:, or another origin with the crossorigin attribute); "element": the element
   * plays by itself (or, routed before, through a stand-in), the volume slider sets its volume, the
   * equalizer, balance and visualizer do nothing; null: no element attached. */
  audio: "graph" | "element" | null;
}

/** Each event's detail, as the handler of `skin.on` gets it. */
export interface SkinEvents {
  /** The play button. */
  play: undefined;
  /** The pause button. */
  pause: undefined;
  /** The stop button. */
  stop: undefined;
  /** The previous-track button. */
  previous: undefined;
  /** The next-track button. */
  next: undefined;
  /** The eject button. */
  eject: undefined;
  /** A position slider let go: where, in percent of the track, 0…100. */
  seek: number;
  /** The volume slider, once for each value it takes while dragged: 0…100. */
  volume: number;
  /** The balance slider, once for each value: −100…100. */
  balance: number;
  /** A band slider, once for each value: the band 0…9 (60 Hz … 16 kHz) and its value 0…100. */
  band: { band: number; value: number };
  /** The preamp slider, once for each value: 0…100. */
  preamp: number;
  /** The shuffle button: whether it is now on. */
  shuffle: boolean;
  /** The repeat button: whether it is now on. */
  repeat: boolean;
  /** The EQ button: whether the equalizer is now shown. */
  eq: boolean;
  /** The PL button: whether the playlist is now shown. */
  pl: boolean;
  /** A window's close button. */
  close: { window: WindowName };
  /** A window's collapse button: whether it is now collapsed. */
  collapse: { window: WindowName; collapsed: boolean };
  /** The minimize button. */
  minimize: undefined;
  /** The menu button of the main window's title bar (no detail), or a choice of one of the
   * playlist's five menus (add, remove, select, misc, list) by its item: add url, dir, file; rem
   * misc, all, crop, sel; sel inv, zero, all; misc sort, info, opts; list new, save, load. The
   * playlist itself does sel inv, zero and all, rem sel, crop and all, and list new. */
  menu: undefined | { menu: "add" | "rem" | "sel" | "misc" | "list"; item: string };
  /** The playlist's selection changed (a click, a menu choice, a drag): the selected indices. */
  select: number[];
  /** The playlist started a track (a double-click, the end of the one before, previous or next
   * while playing): its index. */
  playtrack: { index: number };
  /** The playlist was resized by its corner or its strip's handle: its size in pixels. */
  resize: [number, number];
  /** The playlist scrolled (wheel, arrows, thumb): the index of its first row shown. */
  scroll: number;
  /** The equalizer's presets button. */
  presets: undefined;
  /** The equalizer's on button: whether it is now on. */
  eqon: boolean;
  /** The equalizer's auto button: whether it is now on. */
  eqauto: boolean;
  /** One of the clutter bar's buttons but D, by its letter. */
  clutter: "o" | "a" | "i" | "v";
  /** The clutter bar's D button: whether double size is now on. */
  doublesize: boolean;
  /** The attached element's sound changed its path (`state.audio`); reason says why, in words,
   * for a sound the page may not read, else null. */
  audio: { audio: "graph" | "element"; reason: string | null };
  /** A click on the time, while playing: what it shows now. */
  timemode: "elapsed" | "remaining";
  /** A click on the visualizer, while playing: what it draws now. */
  vismode: "spectrum" | "oscilloscope" | "off";
  /** After every change the windows show: a copy of the state. */
  change: SkinState;
}

/** The Web Audio nodes an attached element plays through, made when it first plays: the source,
 * the preamp, the ten filters, the balance, then the volume to the output; the analyser the
 * visualizer reads hangs after the balance. */
export interface SkinAudio {
  context: AudioContext;
  preamp: GainNode;
  /** Ten filters: a low shelf at 60 Hz, peaking filters, a high shelf at 16 kHz; gain in dB, ±12. */
  filters: BiquadFilterNode[];
  balance: StereoPannerNode;
  analyser: AnalyserNode;
  volume: GainNode;
}

export interface MountOptions {
  /** Shown in the song title while no track is (`title` null); by default the name of the folder
   * that holds classic/. */
  title?: string;
  /** An element of the page to build the main window in, instead of a new one in the container. */
  mainWindow?: HTMLElement;
  /** An element of the page to build the equalizer in, instead of a new one in the container. */
  equalizerWindow?: HTMLElement;
  /** Starts in double size (`state.doubleSize`). Default false. */
  doubleSize?: boolean;
  /** An element of the page to build the playlist in, instead of a new one in the container. */
  playlistWindow?: HTMLElement;
}

/** A mounted skin. */
export interface Skin {
  /** The main window's element (hidden when the skin has none of its sheets). */
  mainWindow: HTMLElement;
  /** The equalizer's element (hidden when the skin has none of its sheets). */
  equalizerWindow: HTMLElement;
  /** Whether the skin has a sheet of the main window. */
  hasMainWindow: boolean;
  /** Whether the skin has a sheet of the equalizer. */
  hasEqualizer: boolean;
  /** The playlist's element (hidden when the skin has no pledit.bmp). */
  playlistWindow: HTMLElement;
  /** Whether the skin has pledit.bmp. */
  hasPlaylist: boolean;
  /** A copy of the state. */
  readonly state: SkinState;
  /** Changes the state and shows it; RangeError for a key that is no state, or is read only.
   * Returns the skin. */
  set(changes: Partial<Omit<SkinState, "audio">>): Skin;
  /** Calls handler with the event's detail each time the event is told; returns the function
   * that removes it. */
  on<E extends keyof SkinEvents>(event: E, handler: (detail: SkinEvents[E]) => void): () => boolean;
  /** Plays along with a media element: the buttons and sliders drive it, the windows follow it
   * (one element at a time; a second replaces the first). Returns the skin. TypeError for
   * anything but an <audio> or <video> element (null, as querySelector gives for no match). */
  attach(media: HTMLMediaElement | null): Skin;
  /** Lets the attached element go. */
  detach(): void;
  /** The Web Audio nodes of the attached element once it has played after a user's gesture (a
   * sound the page may read), else null. */
  readonly audio: SkinAudio | null;
  /** Takes the windows and the style sheets off the page. */
  destroy(): void;
}

/** Links classicUrl's classic.css (and shapes.css when the skin has one) inside container and
 * builds the windows there; resolves to the skin once the style sheets and the skin's pictures are
 * loaded (a picture that does not load shows nothing, as without the module), rejects when
 * classic.css cannot be loaded, and with a TypeError when container is not an element (null, as
 * querySelector gives for no match). classicUrl is relative to the page. */
export function mountSkin(container: Element | null, classicUrl: string | URL, options?: MountOptions): Promise<Skin>;
