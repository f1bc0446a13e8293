#!/usr/bin/python3
"""Makes the page's font: the Latin part of DejaVu Sans, regular and bold.

WeasyPrint subsets the fonts it embeds in every PDF, walking all of a font's
glyphs each time; DejaVu Sans has 6,253 of them, the Latin part a tenth of
that. The page names this font first and DejaVu Sans after it, so a character
outside this set (Greek, Cyrillic, ...) still prints.

The DejaVu fonts are under the Bitstream Vera licence (and the Arev one for
the glyphs taken from Arev), which allows modified fonts only under names
without "Bitstream", "Vera", "Arev" or "Tavmjong Bah"; the DejaVu project
asks the same of its own name. So every name of the font is replaced, while
the copyright, trademark and licence records stay, and the licence text is
written beside the fonts.

Run with Debian's Python, which has fontTools (package python3-fonttools):
    scripts/make-page-font.py html2pdf
The fonts are committed; run this again only to change the character set.
"""
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Korvane Latin"
SOURCES = {
    "Regular": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
}
# Basic Latin, Latin-1, Latin Extended-A (French with the Œ and Ÿ, and the
# names of most European clients), the combining accents of decomposed
# text, the spacing accents, general punctuation (the French narrow no-break
# space, dashes, quotes, ellipsis), the euro sign, №, ™, the minus sign and
# the fi/fl ligatures.
UNICODES = (
    "U+0020-007E,U+00A0-017F,U+0192,U+02C6-02C7,U+02D8-02DD,U+0300-036F,"
    "U+2000-206F,U+20AC,U+2116,U+2122,U+2212,U+FB01-FB02"
)
# Names kept as they are: copyright, trademark, licence and its address.
KEPT_NAMES = {0, 7, 13, 14}


def make(style, source, folder):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=subset.parse_unicodes(UNICODES))
    subsetter.subset(font)

    name = font["name"]
    version = name.getDebugName(5) or ""
    name.names = [record for record in name.names if record.nameID in KEPT_NAMES]
    postscript = FAMILY.replace(" ", "") + "-" + style
    for name_id, text in (
        (1, FAMILY),
        (2, style),
        (3, f"{postscript};{version}"),
        (4, f"{FAMILY} {style}" if style != "Regular" else FAMILY),
        (5, f"{version}; Latin subset made for Korvane"),
        (6, postscript),
    ):
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    for forbidden in ("DejaVu", "Bitstream Vera", "Arev"):
        for record in name.names:
            if record.nameID not in KEPT_NAMES and forbidden in record.toUnicode():
                sys.exit(f"name {record.nameID} still says {forbidden}")
    target = folder / f"{FAMILY.replace(' ', '')}-{style}.ttf"
    font.save(target)
    return font


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "html2pdf")
    licence = None
    for style, source in SOURCES.items():
        font = make(style, source, folder)
        licence = licence or font["name"].getDebugName(13)
    (folder / "KorvaneLatin-LICENCE.txt").write_text(
        "The fonts KorvaneLatin-Regular.ttf and KorvaneLatin-Bold.ttf are the Latin\n"
        "part of DejaVu Sans and DejaVu Sans Bold (version 2.37), renamed as their\n"
        "licence requires of a modified font. Their licence, as the DejaVu fonts\n"
        "carry it:\n\n" + licence.strip() + "\n",
        encoding="utf-8",
    )


main()
