#!/usr/bin/python3 -I
"""Converter kept warm: turns document pages into PDFs, one request a line.

Korvane starts it when a workspace opens, so that the second or so that
Python takes to import WeasyPrint, and the first layout's warming, are paid
while the user reads the screen rather than at every click. It makes the
same PDF as lance.sh (the same WeasyPrint, stylesheet and options).

Korvane starts it in its own process group, with the converter's memory
limit, a death signal tied to Korvane and proxies leading nowhere. Once
warm it writes "prêt" on its standard output. Each request is then one
line on its standard input:

    <page path> TAB <PDF path> TAB plain|pdf/a-3b

and its answer one line: "ok" once the PDF is written whole, or "erreur "
followed by the reason in French, in which case no PDF is left behind. The
converter ends at the end of its input. What WeasyPrint has to say goes to
the standard error.

The page fetches nothing by name: the logo comes in it as a data: URI of
bytes Korvane checked. The fetcher below refuses every other address but
the files of the page's own font, so that no name in a page can make the
converter read a file, a device or the network.
"""
import io
import logging
import os
import sys
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
STYLESHEET = os.path.join(HERE, "page.css")
FONT_FILES = ("KorvaneLatin-Regular.ttf", "KorvaneLatin-Bold.ttf")

# The protocol has standard output to itself: whatever a library prints goes
# to the standard error instead.
answers = os.fdopen(os.dup(1), "w", encoding="utf-8", buffering=1)
os.dup2(2, 1)
sys.stdout = sys.stderr

import weasyprint  # noqa: E402  (after the redirection, on purpose)
from weasyprint.text.fonts import FontConfiguration  # noqa: E402
from weasyprint.urls import default_url_fetcher  # noqa: E402

logging.getLogger("weasyprint").setLevel(logging.ERROR)


def read_fonts():
    fonts = {}
    for name in FONT_FILES:
        path = os.path.join(HERE, name)
        if os.path.isfile(path):
            with open(path, "rb") as file:
                fonts[path] = file.read()
    return fonts


FONTS = read_fonts()


def fetch(url, timeout=10, ssl_context=None):
    """Gives data: URIs and the page's font files, and nothing else."""
    if url.startswith("data:"):
        return default_url_fetcher(url, timeout, ssl_context)
    parts = urllib.parse.urlsplit(url)
    if parts.scheme == "file" and parts.netloc in ("", "localhost") and not parts.query:
        path = urllib.request.url2pathname(parts.path)
        if path in FONTS:
            return {"string": FONTS[path], "mime_type": "font/ttf"}
    raise ValueError("adresse refusée par le convertisseur : " + url[:200])


# The stylesheet and its fonts are read once; every page uses them.
FONT_CONFIG = FontConfiguration()
STYLESHEETS = [weasyprint.CSS(filename=STYLESHEET, font_config=FONT_CONFIG, url_fetcher=fetch)]

VARIANTS = {"plain": None, "pdf/a-3b": "pdf/a-3b"}


def write_pdf(source, target, variant):
    document = weasyprint.HTML(source, encoding="utf-8", url_fetcher=fetch)
    document.write_pdf(
        target,
        stylesheets=STYLESHEETS,
        font_config=FONT_CONFIG,
        optimize_size=("fonts",),
        variant=variant,
    )


# A small page of the same kind: bold, a table, a picture, the euro sign.
WARM_UP_PAGE = (
    '<!DOCTYPE html><html><head><title>Facture 1 – chauffe</title></head><body>'
    '<div id="haut_gauche"><img id="logo" src="data:image/png;base64,'
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYGAAAAAEAAH2FzhVAAAAAElFTkSuQmCC"
    '"><b>Atelier</b><br>1 rue de la Paix</div>'
    '<div id="content"><table id="grd_table"><thead><tr><th>Référence</th><th>Description</th>'
    "<th>Quantité</th><th>Prix unitaire</th><th>Total</th></tr></thead>"
    "<tr><td>A</td><td>Pose œuvre</td><td>1</td><td>10,00 &euro;</td><td>10,00 &euro;</td></tr>"
    '</table><table id="petit_tab"><tr><th>Total TTC</th><td>12,00 &euro;</td></tr></table></div>'
    '<div id="bas">SARL - SIREN : 1</div></body></html>'
)


def warm_up():
    for variant in VARIANTS.values():
        write_pdf(io.BytesIO(WARM_UP_PAGE.encode("utf-8")), io.BytesIO(), variant)


def convert(request):
    fields = request.split("\t")
    if len(fields) != 3 or fields[2] not in VARIANTS:
        return "erreur requête illisible"
    page, pdf, variant = fields
    if not os.path.isfile(page):
        return "erreur page introuvable : " + page
    part = pdf + ".part"
    try:
        with open(part, "wb") as target:
            write_pdf(page, target, VARIANTS[variant])
        if os.path.getsize(part) == 0:
            raise OSError("aucun PDF produit")
        os.replace(part, pdf)
    except Exception as error:  # every failure is answered, the loop goes on
        try:
            os.remove(part)
        except OSError:
            pass
        reason = " ".join(str(error).split()) or type(error).__name__
        return "erreur WeasyPrint a échoué : " + reason[:300]
    return "ok"


def main():
    warm_up()
    answers.write("prêt\n")
    for line in sys.stdin.buffer:
        request = line.decode("utf-8", "replace").rstrip("\r\n")
        answers.write(convert(request) + "\n")


main()
