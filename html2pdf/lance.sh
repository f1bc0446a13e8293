#!/usr/bin/env bash
# Converter of the document page: turns facture_devis.html, in the folder of
# this script, into facture.pdf beside it. It is started without a working
# folder, so it finds its own. With the argument --pdf-a-3b the PDF is a
# PDF/A-3b file, the base of an electronic invoice; with no argument it is a
# plain PDF. Exits non-zero, with a message on standard
# error, whenever no PDF was produced; a failed run never leaves a PDF behind.
# WeasyPrint gets at most 2 GiB of memory and never outlives the script.
set -u

here="$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)" || {
    echo "lance.sh: dossier du convertisseur introuvable" >&2
    exit 1
}
page="$here/facture_devis.html"
out="$here/facture.pdf"
part="$here/facture.pdf.part"

variant=()
case "$#:${1-}" in
0:) ;;
1:--pdf-a-3b) variant=(--pdf-variant pdf/a-3b) ;;
*)
    echo "lance.sh: argument inconnu : $*" >&2
    exit 2
    ;;
esac

rm -f -- "$out" "$part"

if [ ! -f "$page" ]; then
    echo "lance.sh: page introuvable : $page" >&2
    exit 1
fi
if ! command -v weasyprint >/dev/null 2>&1; then
    echo "lance.sh: weasyprint n'est pas installé (paquet weasyprint)" >&2
    exit 127
fi
if ! command -v setpriv >/dev/null 2>&1; then
    echo "lance.sh: setpriv n'est pas installé (paquet util-linux)" >&2
    exit 127
fi

# The page names no file (its logo is in it, as a data: URI) and the
# stylesheet only its fonts, beside it; nothing is fetched from the network,
# whatever a page might name.
blackhole=http://127.0.0.1:9
export http_proxy=$blackhole https_proxy=$blackhole ftp_proxy=$blackhole all_proxy=$blackhole
export HTTP_PROXY=$blackhole HTTPS_PROXY=$blackhole FTP_PROXY=$blackhole ALL_PROXY=$blackhole
export no_proxy="" NO_PROXY=""

# A page naming an endless or huge file (a device, say) makes WeasyPrint fail
# rather than take the machine's memory. A limit already lower stays.
memory_kib=$((2 * 1024 * 1024))
current_kib="$(ulimit -v)"
if [ "$current_kib" = unlimited ] || [ "$current_kib" -gt "$memory_kib" ]; then
    ulimit -v "$memory_kib" || {
        echo "lance.sh: impossible de limiter la mémoire du convertisseur" >&2
        exit 1
    }
fi

# Korvane kills this script when it ends, and WeasyPrint is killed when the
# script ends, so that no conversion runs on unwatched. WeasyPrint still runs
# as a child, so that the script cleans up after it; should the script have
# gone before that was set up, WeasyPrint does not start at all.
# The page is written in UTF-8 and does not say so.
setpriv --pdeathsig KILL -- bash -c '[ "$PPID" = "$1" ] || exit 1; shift; exec "$@"' lance.sh "$$" \
    weasyprint --quiet --encoding utf-8 "${variant[@]}" --stylesheet "$here/page.css" -- "$page" "$part"
status=$?
if [ "$status" -ne 0 ]; then
    rm -f -- "$part"
    echo "lance.sh: weasyprint a échoué (code $status)" >&2
    exit "$status"
fi
if [ ! -s "$part" ]; then
    rm -f -- "$part"
    echo "lance.sh: weasyprint n'a produit aucun PDF" >&2
    exit 1
fi
mv -f -- "$part" "$out" || {
    rm -f -- "$part"
    echo "lance.sh: impossible d'écrire $out" >&2
    exit 1
}
exit 0
