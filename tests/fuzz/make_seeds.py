#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into corpus/<target>/.

Run once when the seeds change; the fuzzer's own finds are merged beside them.
"""
import io
import os
import stat
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def prices():
    for name, text in [
        ("empty", ""), ("letters", "abc"), ("whole", "12"), ("comma", "12,5"), ("point", "12.5"),
        ("cut", "12.345"), ("blanks", " 7 \t"), ("plus", "+3,5"), ("minus", "-3,2"), ("minus-fraction", "-0,5"),
        ("two-commas", "1.234,5"), ("inner-blank", "1 234,5"), ("no-whole", ",5"), ("no-fraction", "12,"),
        ("exponent", "1e3"), ("max", "21474836,47"), ("min", "-21474836,48"), ("over", "21474836,48"),
        ("long", "99999999999999999999,99"), ("unicode-digits", "\u0661\u0662"),
    ]:
        write("fuzz_price", name, text)


def dates():
    for name, text in [
        ("plain", "2023-04-05"), ("first", "0001-01-01"), ("last", "9999-12-31"), ("not-leap", "2023-02-29"),
        ("leap", "2024-02-29"), ("year-zero", "0000-01-01"), ("time", "2023-04-05T14:30"),
        ("seconds-utc", "2023-04-05T14:30:15.123456Z"), ("offset", "2023-04-05T23:59:59+01:00"),
        ("offset-short", "2023-04-05T00:00-2359"), ("before-first", "0001-01-01T00:00+00:01"),
        ("after-last", "9999-12-31T23:59-01:00"), ("french", "05/04/2023"), ("short", "2023-4-5"),
        ("empty", ""), ("trailing", "2023-04-05 "),
    ]:
        write("fuzz_date", name, text)


def pages():
    def page(name, est_devis, tva, quantite, prix, deja_paye, fields):
        header = bytes([est_devis, tva]) + struct.pack("<iii", quantite, prix, deja_paye)
        write("fuzz_page", name, header + b"\xff".join(f.encode("utf-8") for f in fields))

    plain = ["3.png", "Acme", "1 rue de la Paix\r\n75000 Paris", "01 23 45 67 89", "contact@acme.fr",
             "12345678900011", "123456789", "SARL", "Dupont", "2 rue du Bac\r\nLyon", "Merci",
             "TVA 20 %", "REF1", "Conseil\r\nsur place"]
    page("plain-invoice", 0, 1, 3, 3333, 10000, plain)
    page("plain-quote", 1, 0, 1, 100, 0, plain)
    markup = ['x" onerror="alert(1)', "<script>alert(1)</script>", "</div><div>\r\n<b>", "&amp; &lt;",
              "<!--", "-->", "A & B", "SARL <i>", "<b>Client</b>", "a\rb\nc\r\nd", "<br><br>",
              "</div></body>", "<tr><td>", '"quoted"']
    page("markup", 0, 1, -2, -150, 2147483647, markup)
    page("blank-logo", 2, 1, 2147483647, 2147483647, -2147483648, [" \t"] + plain[1:])
    page("placeholder-like", 0, 0, 0, 0, 0, ["{{K01}}", "{{K00}}"] + ["{{K%02d}}" % i for i in range(2, 14)])
    page("nul", 0, 1, 1, 1, 1, ["a\x00b"] * 14)


def archives():
    def archive(name, build):
        data = io.BytesIO()
        with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
            build(z)
        write("fuzz_archive", name, data.getvalue())

    def entry(z, name, content=b"x", mode=None, method=zipfile.ZIP_DEFLATED):
        info = zipfile.ZipInfo(name, date_time=(2023, 4, 5, 14, 30, 0))
        info.compress_type = method
        if mode is not None:
            info.create_system = 3
            info.external_attr = mode << 16
        z.writestr(info, content)

    archive("export", lambda z: (entry(z, "base.db", b"SQLite format 3\x00" + bytes(48)),
                                 entry(z, "PDF/3.pdf", b"%PDF-1.4\n"), entry(z, "logos/1.png", b"\x89PNG")))
    archive("nested", lambda z: (entry(z, "a/"), entry(z, "a/b/c/d.txt", b"deep"), entry(z, "a/b/e.txt")))
    archive("parent", lambda z: (entry(z, "../x", b"escaped"), entry(z, "a/../../y"), entry(z, "ok.txt")))
    archive("absolute", lambda z: (entry(z, "/tmp/korvane-fuzz-absolute/x", b"abs"), entry(z, "ok.txt")))
    archive("backslash", lambda z: (entry(z, "..\\x", b"escaped"), entry(z, "a\\b.txt"), entry(z, "C:\\x"),
                                     entry(z, "\\rooted\\x")))
    archive("symlink", lambda z: (entry(z, "link", b"..", mode=stat.S_IFLNK | 0o777),
                                  entry(z, "link/x", b"through"),
                                  entry(z, "file", b"plain", mode=stat.S_IFREG | 0o644)))
    archive("replace", lambda z: (entry(z, "same", b"first"), entry(z, "same", b"second"),
                                  entry(z, "same/inner", b"file then folder")))
    archive("empty", lambda z: None)
    archive("stored", lambda z: entry(z, "stored.txt", b"no compression", method=zipfile.ZIP_STORED))


def facturx():
    # Settings byte: bits 0-1 reading (0 UTF-8, 1 Latin-1, 2 UTF-16), bit 2 VAT
    # applies, bit 3 professional buyer, bits 4-5 nature.
    def invoice(name, settings, fields, encoding="utf-8"):
        write("fuzz_facturx", name, bytes([settings]) + b"\xff".join(f.encode(encoding, "surrogatepass") for f in fields))

    plain = ["Menuiserie Kléber", "12 rue du Dôme\r\n67000 Strasbourg", "contact@kleber.fr", "732 829 320",
             "SARL au capital de 10 000 €", "Boulangerie Martin", "3 allée des Tilleuls\r\n68100 Mulhouse",
             "compta@martin.fr", "F2027-0042", "Paiement à réception",
             "Pénalités de retard : trois fois le taux d'intérêt légal", "Pas d'escompte pour paiement anticipé",
             "Chantier\r\n68200 Mulhouse", "FR76 3000 6000 0112 3456 7890 189", "REF-1", "Pose de parquet", "HUR"]
    invoice("plain", 0b011100, plain)
    invoice("franchise-private", 0b100000, plain)
    markup = ["A & B <C>", "<x>\r\n]]>\r\n67000 <Y>", '"q"@\'x\'', "1&2", "<!--", "</rsm:CrossIndustryInvoice>",
              "\r\n\r", "a\rb\nc\r\nd", "  F 1  ", "&amp;", "<?xml?>", "<![CDATA[x]]>", "\r", "&#0;",
              "T&<1>", "Table \"Ø 120\" < 3 cm\r\nfinition", "C62\"/><x a=\""]
    invoice("markup", 0b001100, markup)
    controls = ["a\x00b", "\x01\x02\x03\r\n67000 X", "\x08@\x0b", "\x1f", "\x7f\x80\x9f", "\t\x0c",
                "\x1b[0m", "\x00", " \x01 ", "\x0e", "\x00\r", "\r\x00\n", "\x85", "\xa0", "\x19", "x\x00", "\x00"]
    invoice("controls-latin1", 0b001101, controls, "latin-1")
    # No code unit of these holds the byte 0xFF, which would cut the field.
    surrogates = ["\ud800a", "b\udc00", "\ud83d\ude00", "\udc00\ud800", "\u00e9", "\ue000", "\udbfe\udffe",
                  "\ud800\ud800\udc00", "\x00", "x", "\r", "\n", "\t", "y", "\udffe", "z", "C62"]
    invoice("surrogates-utf16", 0b001110, surrogates, "utf-16-le")
    invoice("nonchars-utf8", 0b001100, ["\ufffe\uffff", "\ufffd", "\U0010ffff"] + plain[3:])
    invoice("empty", 0, [])


if __name__ == "__main__":
    prices()
    dates()
    pages()
    archives()
    facturx()
