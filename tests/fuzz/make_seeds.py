#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into corpus/<target>/.

Run once when the seeds change; the fuzzer's own finds are merged beside them.
"""
import io
import os
import sqlite3
import stat
import struct
import tempfile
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


SCHEMA = """
CREATE TABLE entreprise (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, mode_tva TEXT, tva INTEGER, email TEXT,
  adresse TEXT, telephone TEXT, siret TEXT, siren TEXT, forme TEXT, logo TEXT);
CREATE TABLE client (id INTEGER PRIMARY KEY AUTOINCREMENT, identifiant TEXT, nom TEXT, adresse TEXT,
  numero INTEGER, entreprise INTEGER);
CREATE TABLE facture_devis (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, est_devis INTEGER, mode_tva TEXT,
  tva INTEGER, numero INTEGER, date_ TEXT, client INTEGER, infos_complementaires TEXT, entreprise INTEGER,
  deja_paye INTEGER);
CREATE TABLE ligne_facture_devis (id INTEGER PRIMARY KEY AUTOINCREMENT, facture_devis INTEGER, reference TEXT,
  description TEXT, quantite INTEGER, prix_unitaire INTEGER, ordre INTEGER);
CREATE TABLE derniers_numeros (entreprise INTEGER, dernier_client INTEGER, derniere_facture INTEGER,
  dernier_devis INTEGER);
CREATE INDEX client_entreprise ON client (entreprise, identifiant);
INSERT INTO entreprise (id, nom) VALUES (1, 'Acme');
"""


def base_db(sql, old=False, wal=False):
    """The bytes of a base.db of the program's tables and then `sql`; `old` drops AUTOINCREMENT as the first
    versions wrote it, `wal` leaves the file in WAL mode."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "base.db")
        db = sqlite3.connect(path, isolation_level=None)
        if wal:
            db.execute("PRAGMA journal_mode = WAL")
        db.executescript((SCHEMA.replace(" AUTOINCREMENT", "") if old else SCHEMA) + sql)
        db.close()
        with open(path, "rb") as f:
            return f.read()


def db_archive(name, content, extra=()):
    """Writes the seed db-<name> of fuzz_archive: an archive of base.db holding `content`, then the `extra`
    entries."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, value in [("base.db", content), *extra]:
            info = zipfile.ZipInfo(entry, date_time=(2023, 4, 5, 14, 30, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, value)
    write("fuzz_archive", "db-" + name, data.getvalue())


def hostile_databases():
    """Archives whose base.db was made to harm the program that adopts it as it is."""
    db_archive("trigger", base_db("CREATE TRIGGER efface AFTER INSERT ON client BEGIN DELETE FROM facture_devis; END;"))
    db_archive("view", base_db("CREATE VIEW boucle AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                             "SELECT n FROM r; CREATE TABLE en_plus (x);"))
    db_archive("rewritten-index", base_db(
        "INSERT INTO client (identifiant, nom, entreprise) VALUES ('C1', 'Un', 1); PRAGMA writable_schema = ON; "
        "UPDATE sqlite_master SET sql = 'CREATE INDEX client_entreprise ON client (nom, identifiant)' "
        "WHERE name = 'client_entreprise'; PRAGMA writable_schema = OFF;"))
    db_archive("wal-header", base_db("INSERT INTO entreprise (nom) VALUES ('Bêta');", wal=True))
    db_archive("wal-entry", base_db("", wal=True), [("base.db-wal", b"\x37\x7f\x06\x82" + bytes(28))])
    db_archive("ids-2-31", base_db(
        "INSERT INTO entreprise (id, nom) VALUES (2147483647, 'Grand');"
        "INSERT INTO client (id, identifiant, entreprise) VALUES (2147483648, 'C1', 2147483647);"))
    db_archive("ids-2-32", base_db(
        "INSERT INTO facture_devis (id, nom, entreprise) VALUES (4294967297, 'B', 1);"
        "INSERT INTO ligne_facture_devis (facture_devis) VALUES (4294967297);"))
    db_archive("old-format", base_db("INSERT INTO client (identifiant, entreprise) VALUES ('C1', 3);", old=True))
    db_archive("text-id", base_db("INSERT INTO facture_devis (nom, client, entreprise) VALUES ('F1', 'abc', 1);"))
    db_archive("negative-id", base_db("INSERT INTO entreprise (id, nom) VALUES (-3, 'Moins');"))
    # A version below zero, which no program writes; once taken for a step
    # number, it read outside the list of steps.
    db_archive("negative-version", base_db("PRAGMA user_version = -1;"))
    # A vertical tab pasted into names, a form feed in an address, and the
    # non-characters U+FFFE and U+FFFF, which SQLite reads back as U+FFFD.
    db_archive("control-texts", base_db(
        "UPDATE entreprise SET nom = 'Acme' || char(11) || 'SARL' || char(65535), "
        "adresse = '1 rue' || char(12) || char(13, 10) || 'Paris' WHERE id = 1;"
        "INSERT INTO client (identifiant, nom, adresse, entreprise) VALUES "
        "('C1' || char(65534), 'Dupont' || char(27) || char(133), 'a' || char(9) || 'b', 1);"))


def bounded_values():
    """Archives of the second round of hostile data: ids given again, numbers and texts out of bounds, and many
    entries."""
    # Invoice 2 deleted but for its lines, and the PDF of a deleted invoice 9, in a file without AUTOINCREMENT.
    db_archive("reused-ids", base_db(
        "INSERT INTO facture_devis (id, nom, entreprise) VALUES (1, 'F1', 1);"
        "INSERT INTO ligne_facture_devis (facture_devis, description) VALUES (2, 'orpheline');", old=True),
        [("PDF/9.pdf", b"%PDF-1.4 supprimee")])
    db_archive("infinite-quantity", base_db(
        "INSERT INTO ligne_facture_devis (facture_devis, quantite, prix_unitaire) VALUES (1, 9e999, 1e308);"))
    db_archive("int64-max", base_db(
        "INSERT INTO entreprise (id, nom) VALUES (9223372036854775807, 'Fin');"
        "INSERT INTO ligne_facture_devis (facture_devis, quantite, prix_unitaire) "
        "VALUES (1, 9223372036854775807, -9223372036854775808);"))
    db_archive("text-numbers", base_db(
        "INSERT INTO facture_devis (nom, numero, deja_paye, entreprise) VALUES ('F', 'douze', 'beaucoup', 1);"))
    db_archive("counter-max", base_db(
        "INSERT INTO client (identifiant, entreprise) VALUES ('C1', 1);"
        "UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'client';"))
    db_archive("long-name", base_db("INSERT INTO client (identifiant, nom, entreprise) VALUES ('C1', '%s', 1);"
                                  % ("n" * 200000)))
    db_archive("many-entries", base_db(""), [("PDF/%d.pdf" % n, b"%PDF-1.4") for n in range(1, 501)])


def lying_sizes():
    """An archive whose PDF says it unpacks to almost 4 GB while it holds one byte, as a zip bomb's would say:
    the free-space check of the import goes by what the entries declare."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in [("base.db", b"SQLite format 3\x00" + bytes(48)), ("PDF/bombe.pdf", b"x")]:
            info = zipfile.ZipInfo(name, date_time=(2023, 4, 5, 14, 30, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, content)
    raw = bytearray(data.getvalue())
    at = raw.find(b"PK\x01\x02")
    while at >= 0:
        name_length, = struct.unpack_from("<H", raw, at + 28)
        if raw[at + 46:at + 46 + name_length] == b"PDF/bombe.pdf":
            local, = struct.unpack_from("<I", raw, at + 42)
            struct.pack_into("<I", raw, at + 24, 0xFFFFFF00)
            struct.pack_into("<I", raw, local + 22, 0xFFFFFF00)
        at = raw.find(b"PK\x01\x02", at + 4)
    write("fuzz_archive", "lying-sizes", bytes(raw))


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
    hostile_databases()
    bounded_values()
    lying_sizes()
    facturx()
