#!/usr/bin/python3
"""Builds the three embedded fonts in resources/ from Debian's font packages.

    /usr/bin/python3 tools/make_fonts.py

Needs fonts-noto-cjk, fonts-jetbrains-mono and python3-fonttools. The output
is committed; the build never runs this. Running it again gives the same
bytes for the same package versions.

- NotoSansJP-Subset.ttf, NotoSansJP-Bold-Subset.ttf: Noto Sans CJK JP Regular
  and Bold cut to the Latin, kana, punctuation and JIS X 0208 level-1 kanji
  the window needs, with the CFF outlines turned into TrueType quadratics.
- JetBrainsMono-Regular.ttf: the package's TrueType Regular, unchanged.
"""

import shutil
import sys
from pathlib import Path

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

ROOT = Path(__file__).resolve().parent.parent
RESOURCES = ROOT / "resources"
LICENSES = RESOURCES / "licenses"

NOTO_DIR = Path("/usr/share/fonts/opentype/noto")
NOTO_REGULAR = NOTO_DIR / "NotoSansCJK-Regular.ttc"
NOTO_BOLD = NOTO_DIR / "NotoSansCJK-Bold.ttc"
NOTO_FAMILY_IN_COLLECTION = "Noto Sans CJK JP"
JETBRAINS_MONO = Path("/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf")

# The Debian copyright file that holds the text of the SIL Open Font License.
OFL_SOURCE = Path("/usr/share/doc/fonts-noto-cjk/copyright")

# Largest distance, in font units (1000 per em), of a quadratic from its cubic.
CU2QU_MAX_ERROR = 1.0

# Texts of the window that are not plain ASCII; every character must map.
WINDOW_TEXTS = [
    "\u00d8",
    "TRIM \u2015 入力の音量を上げ下げします。LEARN で自動的に決まります",
    "LEARN \u2015 曲を流して押すと平均レベルを測り、緑の線に合うようにトリムを固定します",
    "\u00d8 \u2015 位相を反転します",
    "IN \u2015 トリム前の平均レベル（VU）。緑の線が 0 VU = -18 dBFS",
    "OUT \u2015 トリム後の平均レベル（VU）。緑の線に揃えば完了",
    "CLIP \u2015 -0.2 dBFS を超えると 2 秒点灯します",
    "Kov 版の機能です",
]


def jis_level1_kanji():
    """The 2965 kanji of JIS X 0208 level 1 (rows 16 to 47)."""
    kanji = set()
    for row in range(16, 48):
        for cell in range(1, 95):
            try:
                ch = bytes([row + 0xA0, cell + 0xA0]).decode("euc_jp")
            except UnicodeDecodeError:
                continue
            kanji.add(ord(ch))
    assert len(kanji) == 2965, len(kanji)
    return kanji


def span(first, last):
    return set(range(first, last + 1))


def wanted_code_points(cmap):
    """Code points to keep, given the source font's cmap."""
    required = set()
    required |= span(0x20, 0x7E)
    required |= span(0xA0, 0xFF)
    required |= span(0x2190, 0x2193)
    required |= span(0x3000, 0x303F)
    required |= span(0x3041, 0x3096)
    required |= span(0x3099, 0x30FF)
    required |= span(0xFF01, 0xFF5E)
    required.add(0xFFE5)
    required |= jis_level1_kanji()
    for text in WINDOW_TEXTS:
        required |= {ord(c) for c in text}

    # The punctuation and geometric shapes the font has in these blocks.
    optional = (span(0x2010, 0x2051) | span(0x25A0, 0x25EF)) & set(cmap)

    missing = sorted(cp for cp in required if cp not in cmap)
    if missing:
        sys.exit("source font lacks: " + ", ".join("U+%04X" % cp for cp in missing))
    return required | optional


def open_collection_member(path, family):
    for index in range(32):
        try:
            font = TTFont(str(path), fontNumber=index, recalcTimestamp=False)
        except Exception:
            break
        if font["name"].getDebugName(1) == family:
            return font
    sys.exit("no %s in %s" % (family, path))


def subset_font(font, code_points):
    # Variation sequences would pull in thousands of glyph variants nobody asks for.
    cmap = font["cmap"]
    cmap.tables = [t for t in cmap.tables if t.format != 14]

    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.desubroutinize = True
    options.notdef_outline = True
    options.glyph_names = False
    options.name_IDs = [0, 3, 5, 7, 8, 9, 11, 12, 13, 14]
    options.name_languages = [0x0409]
    options.name_legacy = False
    options.drop_tables += ["BASE", "VORG", "vhea", "vmtx", "GDEF", "GPOS", "GSUB", "DSIG"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=code_points)
    subsetter.subset(font)


def cff_to_glyf(font):
    """Replaces the CFF outlines with quadratic TrueType ones."""
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(None)
        # PostScript contours run counter-clockwise, TrueType ones clockwise.
        glyph_set[name].draw(Cu2QuPen(pen, CU2QU_MAX_ERROR, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()

    del font["CFF "]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    font.sfntVersion = "\x00\x01\x00\x00"

    hmtx = font["hmtx"]
    for name in order:
        glyph = glyf.glyphs[name]
        glyph.recalcBounds(glyf)
        advance, _ = hmtx[name]
        hmtx[name] = (advance, glyph.xMin if glyph.numberOfContours else 0)

    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements",
                  "maxComponentDepth"):
        setattr(maxp, field, 0)

    font["head"].glyphDataFormat = 0
    font["post"].formatType = 3.0


def set_names(font, family, postscript, weight):
    name = font["name"]
    for name_id in (1, 2, 4, 6, 16, 17):
        name.removeNames(nameID=name_id)
    name.setName(family, 1, 3, 1, 0x409)
    name.setName("Regular", 2, 3, 1, 0x409)
    name.setName(family, 4, 3, 1, 0x409)
    name.setName(postscript, 6, 3, 1, 0x409)
    name.setName(postscript, 3, 3, 1, 0x409)

    os2 = font["OS/2"]
    os2.usWeightClass = weight
    # Each file is its own family's Regular, whatever its weight.
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (1 << 6)
    font["head"].macStyle = 0


def build_noto(source, out_name, family, postscript, weight):
    font = open_collection_member(source, NOTO_FAMILY_IN_COLLECTION)
    code_points = wanted_code_points(font.getBestCmap())
    subset_font(font, code_points)
    cff_to_glyf(font)
    set_names(font, family, postscript, weight)
    out = RESOURCES / out_name
    font.save(str(out))
    print("%s: %d code points, %d glyphs, %d bytes"
          % (out_name, len(font.getBestCmap()), len(font.getGlyphOrder()), out.stat().st_size))


def ofl_text():
    """The license paragraph "License: SIL-1.1" of a Debian copyright file, unfolded."""
    lines = OFL_SOURCE.read_text(encoding="utf-8").splitlines()
    for start, line in enumerate(lines):
        if line == "License: SIL-1.1" and start + 1 < len(lines) and lines[start + 1].startswith(" "):
            body = []
            for folded in lines[start + 1:]:
                if not folded.startswith(" "):
                    break
                body.append("" if folded == " ." else folded[1:])
            return "\n".join(body).strip() + "\n"
    sys.exit("no SIL Open Font License text in %s" % OFL_SOURCE)


def write_license(out_name, font_file, package):
    """The font's own copyright line (name ID 0) above the license text."""
    copyright_line = TTFont(str(font_file))["name"].getDebugName(0)
    text = "%s\n(from %s, Debian package %s)\n\n%s" % (copyright_line, font_file.name, package, ofl_text())
    (LICENSES / out_name).write_text(text, encoding="utf-8")


def main():
    RESOURCES.mkdir(exist_ok=True)
    LICENSES.mkdir(exist_ok=True)

    build_noto(NOTO_REGULAR, "NotoSansJP-Subset.ttf", "Noto Sans JP", "NotoSansJP-Regular", 400)
    build_noto(NOTO_BOLD, "NotoSansJP-Bold-Subset.ttf", "Noto Sans JP Bold", "NotoSansJP-Bold", 700)

    shutil.copyfile(JETBRAINS_MONO, RESOURCES / "JetBrainsMono-Regular.ttf")
    print("JetBrainsMono-Regular.ttf: copied, %d bytes" % JETBRAINS_MONO.stat().st_size)

    write_license("NotoSansJP-OFL.txt", RESOURCES / "NotoSansJP-Subset.ttf", "fonts-noto-cjk")
    write_license("JetBrainsMono-OFL.txt", RESOURCES / "JetBrainsMono-Regular.ttf", "fonts-jetbrains-mono")


if __name__ == "__main__":
    main()
