#!/usr/bin/env bash
# cmake --install into a DESTDIR: exactly the program, its menu entry, its icon in every
# size, the software centres' metadata, the manual page and the terms, and no system-wide
# autostart entry; both desktop validators pass on what was installed.
source "$(dirname "$0")/lib.sh"

DESTDIR="$WORK/root" cmake --install "$BUILD" --prefix /usr >"$WORK/install.log" ||
  { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
root="$WORK/root/usr"

expected=(bin/velvetdial
  "share/applications/$APP_ID.desktop"
  "share/metainfo/$APP_ID.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$APP_ID.svg"
  share/man/man1/velvetdial.1.gz
  share/doc/velvetdial/copyright)
for size in "${ICON_SIZES[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from the list above (< expected, > installed)"
[ -z "$(find "$WORK/root" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside the prefix"
pass "the installed tree: ${#expected[@]} files under the prefix, no autostart entry, nothing else"

[ -x "$root/bin/velvetdial" ] || fail "the program is not executable"
[ "$("$root/bin/velvetdial" --version)" = "VelvetDial $VERSION" ] || fail "--version of the installed program"
pass "the installed program answers --version"

cmp -s "$root/share/icons/hicolor/scalable/apps/$APP_ID.svg" "$SOURCE/desktop/$APP_ID.svg" ||
  fail "the scalable icon is not the repository's drawing"
for size in "${ICON_SIZES[@]}"; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x${size}" ] ||
    fail "$png is $(identify -format '%m %wx%h' "$png")"
done
pass "icons: the SVG and PNGs of ${ICON_SIZES[*]} pixels"

desktop="$root/share/applications/$APP_ID.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Categories=Utility;Clock;' "$desktop" || fail "categories: $(grep Categories "$desktop")"
grep -qx "Icon=$APP_ID" "$desktop" || fail "the entry does not name the icon"
grep -qx 'Exec=velvetdial' "$desktop" || fail "the entry does not start the program"
pass "the menu entry passes desktop-file-validate, in Utility and Clock, with the icon"

metainfo="$root/share/metainfo/$APP_ID.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
python3 - "$metainfo" "$SOURCE" "$APP_ID" "$VERSION" <<'PY' || fail "the metainfo's content"
import os, sys, xml.etree.ElementTree as ET
path, source, app_id, version = sys.argv[1:]
c = ET.parse(path).getroot()
def text(tag):
    node = c.find(tag)
    assert node is not None and (node.text or "").strip(), f"no {tag}"
    return node.text.strip()
assert text("id") == app_id
assert text("launchable") == app_id + ".desktop"
assert text("project_license")
assert c.find("description/p") is not None, "no description"
assert c.find("releases/release").get("version") == version, "the release is not the program's version"
images = [i.text.strip() for i in c.findall("screenshots/screenshot/image")]
assert images, "no screenshot"
for url in images:
    # The repository's path is what follows the address where its files are served.
    parts = url.split("/")
    found = [p for p in ("/".join(parts[i:]) for i in range(3, len(parts))) if os.path.isfile(os.path.join(source, p))]
    assert found, f"{url} names no picture in the repository"
    with open(os.path.join(source, found[0]), "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n", f"{found[0]} is no PNG"
PY
pass "the metainfo passes appstreamcli validate --no-net, with its licence, description and screenshots from the repository"

man="$WORK/velvetdial.1"
gzip -dc "$root/share/man/man1/velvetdial.1.gz" >"$man"
warnings=$(groff -man -ww -z "$man" 2>&1)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
grep -q "VelvetDial $VERSION" "$man" || fail "the manual page is not of version $VERSION"
for option in $(help_options "$root/bin/velvetdial"); do
  grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$man" || fail "the manual page lacks $option"
done
pass "the manual page renders without warnings and documents every option of --help"

grep -qF 'THIS SOFTWARE IS PROVIDED "AS IS"' "$root/share/doc/velvetdial/copyright" ||
  fail "the terms are not in the copyright file"
pass "the terms of use come along"
