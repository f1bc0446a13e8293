#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, checks what it
# holds and what lintian says of it, then starts the unpacked program from its
# read-only folder, as an installed one would be, and checks that it made its
# data folder in an empty home and ends cleanly when asked to.
#   check_package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1
build=$2
version=$3
app_id=fr.korvane.Korvane

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/korvane_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
# libcurl sends the mail; QtKeychain keeps its password and the platform's secret.
for needed in weasyprint python3 fonts-dejavu-core libqt6widgets6 libzip4 libc6 libcurl4 libqt6keychain1; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
expected="./usr/bin/korvane
./usr/share/applications/$app_id.desktop
./usr/share/doc/korvane/changelog.gz
./usr/share/doc/korvane/copyright
./usr/share/icons/hicolor/128x128/apps/$app_id.png
./usr/share/icons/hicolor/256x256/apps/$app_id.png
./usr/share/icons/hicolor/48x48/apps/$app_id.png
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/korvane/html2pdf/KorvaneLatin-Bold.ttf
./usr/share/korvane/html2pdf/KorvaneLatin-LICENCE.txt
./usr/share/korvane/html2pdf/KorvaneLatin-Regular.ttf
./usr/share/korvane/html2pdf/convertisseur.py
./usr/share/korvane/html2pdf/lance.sh
./usr/share/korvane/html2pdf/page.css
./usr/share/metainfo/$app_id.metainfo.xml"
actual=$(cd "$root" && find . ! -type d | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "files of the package:
$actual
expected:
$expected"
[ -x "$root/usr/bin/korvane" ] && [ -x "$root/usr/share/korvane/html2pdf/lance.sh" ] \
    && [ -x "$root/usr/share/korvane/html2pdf/convertisseur.py" ] \
    || fail "the program or the converter is not executable"
for size in 48 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    dims=$(python3 -c 'import struct, sys
head = open(sys.argv[1], "rb").read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n"
print("%dx%d" % struct.unpack(">II", head[16:24]))' "$png") || fail "$png is not a PNG"
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream metadata"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi

# The unpacked program, from a folder it cannot write, with an empty home.
home="$work/home"
mkdir "$home"
chmod -R a-w "$root"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    # Root writes everywhere: the user of an installed program does not.
    chown nobody: "$home"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
before=$(cd "$root" && find . | LC_ALL=C sort)
data="$home/.local/share/Korvane"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR \
    HOME="$home" QT_QPA_PLATFORM=offscreen "${run_as[@]}" "$root/usr/bin/korvane" \
    >"$work/korvane.log" 2>&1 &
pid=$!
# base.db appears while the window first shows; the request to end is
# handled once that is done.
for _ in $(seq 600); do
    [ -f "$data/base.db" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -f "$data/base.db" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    cat "$work/korvane.log" >&2
    fail "no $data/base.db"
fi
kill -TERM "$pid"
status=0
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "korvane did not end when asked to"
fi
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/korvane.log" >&2; fail "korvane ended with status $status"; }

[ ! -e "$data/.korvane.lock" ] || fail "the instance lock was left behind"
[ "$(cd "$root" && find . | LC_ALL=C sort)" = "$before" ] || fail "the program wrote beside itself"
tables=$(python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?immutable=1", uri=True)
print(" ".join(sorted(r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = ?", ("table",)))))' \
    "$data/base.db")
for table in client derniers_numeros entreprise facture_devis ligne_facture_devis; do
    grep -qw "$table" <<<"$tables" || fail "table $table missing from $data/base.db (has: $tables)"
done
for file in lance.sh convertisseur.py page.css KorvaneLatin-Regular.ttf KorvaneLatin-Bold.ttf \
    KorvaneLatin-LICENCE.txt; do
    cmp -s "$root/usr/share/korvane/html2pdf/$file" "$data/html2pdf/$file" || fail "converter file $file not copied"
done
[ -x "$data/html2pdf/lance.sh" ] && [ -x "$data/html2pdf/convertisseur.py" ] \
    || fail "the copied converter is not executable"
echo "package $(basename "$deb") checked"
