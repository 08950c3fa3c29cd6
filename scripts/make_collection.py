#!/usr/bin/env python3
"""Makes a collection of skin archives from one unpacked skin, for measuring skinslice-batch.

    make_collection.py SKIN_FOLDER ARCHIVES_FOLDER COUNT [--unpacked FOLDERS_FOLDER] [--seed N]
                       [--carry-over SHARE]
    make_collection.py SKIN_FOLDER ARCHIVES_FOLDER COUNT --not-skins

Archive i (0-based) is a variation of the skin in SKIN_FOLDER, so that no two skins give the same
output and the batch meets the shapes archives come in:

- pixels: every sheet's pixel bytes (after its headers, row padding left alone) get a tint of their
  own per colour channel; every sixth skin also has its rows mirrored byte by byte;
- pledit.txt: other colours and fonts, every eighth with CR LF line ends;
- entry names: lower case, UPPER CASE (every fifth from 1) or Capitalised (every fifth from 3);
- layout: every third skin (from 2) has its files in a top folder named after the skin;
- compression: every fourth skin (from 0) is stored, the others deflated at level 1, 6 or 9;
- the classic windows' sheets and text files, when SKIN_FOLDER has them: sheets tinted as above,
  viscolor.txt and region.txt as they are;
- extra entries as real skins have: readme.txt always, a cursor file (not an input) every other skin;
- archive names: skin-NNNNN.wsz, every fourth .zip, every seventh name UPPER CASE, every ninth
  extension .WSZ.

With --carry-over SHARE (0 to 1, default 0), that share of the sheets, drawn at random, are
carried over unchanged from one of the 50 skins before, as skin makers carry sheets from skin to
skin: the pictures cut from them then repeat across skins.

With --unpacked, FOLDERS_FOLDER/<archive name without extension>/ receives the same files as the
archive holds (at the top, names spelt as in the archive), so that the batch and skinslice can be
run on the unpacked twin of every archive. With --not-skins, every archive holds readme.txt only
(no input file: the batch lists it and finds no skin). The output is the same for the same
arguments.
"""
import argparse
import os
import random
import struct
import sys
import zipfile

SHEETS = ["gen.bmp", "pledit.bmp", "video.bmp", "mb.bmp", "avs.bmp"]
CLASSIC_SHEETS = ["main.bmp", "titlebar.bmp", "cbuttons.bmp", "shufrep.bmp", "posbar.bmp", "volume.bmp", "balance.bmp",
                  "monoster.bmp", "playpaus.bmp", "numbers.bmp", "nums_ex.bmp", "text.bmp", "eqmain.bmp", "eq_ex.bmp",
                  "genex.bmp"]
CLASSIC_TEXTS = ["viscolor.txt", "region.txt"]
FONTS = ["DejaVu Sans Condensed", "Arial", "Tahoma", "Verdana", "Courier New", "MS Sans Serif"]
FIXED_TIME = (2001, 1, 1, 0, 0, 0)


def read_skin(folder):
    skin = {}
    for name in SHEETS + ["pledit.txt"] + CLASSIC_SHEETS + CLASSIC_TEXTS:
        path = os.path.join(folder, name)
        if name in SHEETS or name == "pledit.txt" or os.path.exists(path):
            with open(path, "rb") as f:
                skin[name] = f.read()
    return skin


def bmp_geometry(data):
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 24 or struct.unpack_from("<I", data, 30)[0] != 0:
        sys.exit("make_collection.py: only uncompressed 24-bit sheets are varied")
    return offset, width, abs(height), (width * 3 + 3) // 4 * 4


def vary_sheet(data, rng, mirror):
    offset, width, height, stride = bmp_geometry(data)
    tables = [bytes((v + rng.randrange(1, 256)) & 0xFF for v in range(256)) for _ in range(3)]
    out = bytearray(data)
    used = width * 3
    for row in range(height):
        start = offset + row * stride
        pixels = bytearray(out[start:start + used])
        for channel in range(3):
            pixels[channel::3] = pixels[channel::3].translate(tables[channel])
        if mirror:
            pixels.reverse()
        out[start:start + used] = pixels
    return bytes(out)


def vary_settings(rng, crlf):
    def colour():
        return "#%06X" % rng.randrange(0, 1 << 24)

    lines = ["; Playlist colours, variation", "[Text]", "Normal=" + colour(), "Current=" + colour(),
             "NormalBG=" + colour(), "SelectedBG=" + colour(), "Font=" + rng.choice(FONTS)]
    return (("\r\n" if crlf else "\n").join(lines) + ("\r\n" if crlf else "\n")).encode("ascii")


def entry_spelling(name, i):
    if i % 5 == 1:
        return name.upper()
    if i % 5 == 3:
        return name.capitalize()
    return name


def archive_name(i):
    stem = "skin-%05d" % i
    if i % 7 == 6:
        stem = stem.upper()
    if i % 9 == 8:
        return stem + ".WSZ"
    return stem + (".zip" if i % 4 == 3 else ".wsz")


def skin_files(skin, i, seed):
    """The files of variation i: (name as spelt in the archive, bytes), in archive order."""
    rng = random.Random(seed * 1_000_003 + i)
    mirror = i % 6 == 5
    files = []
    for name in SHEETS:
        files.append((entry_spelling(name, i), vary_sheet(skin[name], rng, mirror)))
    files.append((entry_spelling("pledit.txt", i), vary_settings(rng, i % 8 == 7)))
    for name in CLASSIC_SHEETS:
        if name in skin:
            files.append((entry_spelling(name, i), vary_sheet(skin[name], rng, mirror)))
    for name in CLASSIC_TEXTS:
        if name in skin:
            files.append((entry_spelling(name, i), skin[name]))
    files.append(("readme.txt", ("Variation %d of the sample skin.\n" % i).encode("ascii")))
    if i % 2 == 0:
        files.append((entry_spelling("normal.cur", i), files[0][1]))
    return files


def carry_over_sheets(files, recent, rng, share):
    """files with some sheets replaced by the same sheet of one of the recent skins; recent grows."""
    out = []
    for name, data in files:
        key = name.lower()
        if key.endswith(".bmp") and recent and rng.random() < share:
            earlier = rng.choice(recent)
            data = earlier.get(key, data)
        out.append((name, data))
    recent.append({name.lower(): data for name, data in out if name.lower().endswith(".bmp")})
    del recent[:-50]
    return out


def write_archive(path, files, i, top):
    if i % 4 == 0:
        compression, level = zipfile.ZIP_STORED, None
    else:
        compression, level = zipfile.ZIP_DEFLATED, (1, 6, 9)[i % 3]
    with zipfile.ZipFile(path, "w", compression=compression, compresslevel=level) as archive:
        if top:
            archive.writestr(zipfile.ZipInfo(top + "/", FIXED_TIME), b"")
        for name, data in files:
            info = zipfile.ZipInfo((top + "/" if top else "") + name, FIXED_TIME)
            info.compress_type = compression
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compress_type=compression, compresslevel=level)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("skin", help="unpacked skin folder (the six input files, and any classic files)")
    parser.add_argument("archives", help="folder to receive the archives (made when missing)")
    parser.add_argument("count", type=int)
    parser.add_argument("--unpacked", help="folder to receive the unpacked twin of every archive")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--not-skins", action="store_true", help="archives without any input file")
    parser.add_argument("--carry-over", type=float, default=0.0, help="share of sheets taken from an earlier skin")
    args = parser.parse_args()

    skin = read_skin(args.skin)
    os.makedirs(args.archives, exist_ok=True)
    if args.not_skins:
        for i in range(args.count):
            write_archive(os.path.join(args.archives, archive_name(i)), [("readme.txt", b"No skin here.\n")], i, "")
        return
    recent = []  # the sheets of the last 50 skins, by lower-case name
    carry_rng = random.Random(args.seed * 7_919 + 1)
    for i in range(args.count):
        name = archive_name(i)
        stem = os.path.splitext(name)[0]
        files = skin_files(skin, i, args.seed)
        if args.carry_over > 0:
            files = carry_over_sheets(files, recent, carry_rng, args.carry_over)
        write_archive(os.path.join(args.archives, name), files, i, stem if i % 3 == 2 else "")
        if args.unpacked:
            folder = os.path.join(args.unpacked, stem)
            os.makedirs(folder, exist_ok=True)
            for file_name, data in files:
                with open(os.path.join(folder, file_name), "wb") as f:
                    f.write(data)


if __name__ == "__main__":
    main()
