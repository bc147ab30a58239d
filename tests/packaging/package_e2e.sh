#!/usr/bin/env bash
# The release packages as a user and an administrator meet them. tools/package.sh
# packages this build and a newer saver (NEXT, the next patch version); the zip and the
# checksums must verify, and bad input must leave no package behind. Then, in a Wine
# prefix and on a display of the test's own: install silently, run the installed saver,
# upgrade, refuse the downgrade, remove; each step checks the system folder, Program
# Files, the uninstall entry and the version Windows reads from the installed saver.
#   package_e2e.sh VERSION_PROBE NEXT
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
PROBE=$1
NEXT=$2
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
XVFB=
export WINEPREFIX=$KV_WINE_ROOT/prefix-package
cleanup() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  if [ -z "${KV_TEST_KEEP:-}" ]; then
    rm -rf "$out" "$WINEPREFIX" # the prefix is made afresh by every run
  else
    echo "packages and logs in $out, the prefix in $WINEPREFIX"
  fi
}
trap cleanup EXIT

v1=$(tr -d '\r\n' <version.txt)
v2=$(tr -d '\r\n' <"$NEXT/version.txt")
package() { bash "$KV_SOURCE_DIR/tools/package.sh" --from "$1" --out "$2" >"$out/package.log" 2>&1; }

# Packaging, and what a user who downloads the zip checks.
package . "$out/v1" || { fail "packaging $v1: $(cat "$out/package.log")"; exit 1; }
package "$NEXT" "$out/v2" || { fail "packaging $v2: $(cat "$out/package.log")"; exit 1; }
MSI1=$out/v1/Kelvarin-$v1-x64.msi ZIP1=$out/v1/Kelvarin-$v1-win64.zip MSI2=$out/v2/Kelvarin-$v2-x64.msi
(cd "$out/v1" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(cut -d' ' -f3 "$out/v1/SHA256SUMS" | sort | tr '\n' ' ')" = "$(basename "$ZIP1") $(basename "$MSI1") " ] ||
  fail "SHA256SUMS does not name both packages: $(cat "$out/v1/SHA256SUMS")"
[ "$(unzip -Z1 "$ZIP1" | grep -v / | sort | tr '\n' ' ')" = "Kelvarin.scr ReadMe.txt figview.exe " ] ||
  fail "the zip holds: $(unzip -Z1 "$ZIP1" | tr '\n' ' ')"
unzip -q "$ZIP1" -d "$out/unzipped" && cmp -s "$out/unzipped/Kelvarin.scr" Kelvarin.scr ||
  fail "the zip's Kelvarin.scr is not the build's"
# The authors' guide shows all its pictures from the zip.
pictures=$(grep -o '!\[[^]]*\]([^)]*)' "$out/unzipped/guide/authoring.md" 2>/dev/null | sed 's/.*(//; s/)$//')
[ "$(echo "$pictures" | grep -c .)" -ge 4 ] || fail "the zip's guide shows no pictures"
for p in $pictures; do [ -s "$out/unzipped/guide/$p" ] || fail "the zip's guide lacks its picture $p"; done
grep -q "^Kelvarin $v1"$'\r'"\$" "$out/unzipped/ReadMe.txt" || fail "the read-me does not begin with the version in Windows lines"
# The programs' versions in the installer's file table, without hashes (Windows Installer
# would keep a versioned saver copied from the zip in place of an unversioned one).
msiinfo export "$MSI1" File | grep -q "^KelvarinScr	Saver	Kelvarin.scr	[0-9]*	$v1.0	" ||
  fail "the installer's file table has no version for the saver: $(msiinfo export "$MSI1" File)"
msiinfo export "$MSI1" MsiFileHash | grep -q "^KelvarinScr" && fail "the versioned saver has a file hash"

# Bad input: a clear message, exit 1, and nothing under a final name in the output folder.
nowixl=$out/nowixl badzip=$out/badzip
mkdir -p "$nowixl" "$badzip"
ln -s /usr/bin/* "$nowixl/" && rm "$nowixl/wixl"
# A zip that dies halfway through writing its archive, after the installer is made.
ln -s /usr/bin/* "$badzip/" && rm "$badzip/zip"
printf '#!/bin/sh\necho half > "$4"\nexit 1\n' >"$badzip/zip" && chmod +x "$badzip/zip"
mkdir -p "$out/empty" "$out/stale"
cp "$NEXT/version.txt" "$NEXT/figview.exe" Kelvarin.scr "$out/stale/" # a saver older than version.txt says
while read -r name expect command; do
  dest=$out/bad-$name
  eval "$command --out $dest" >"$out/bad.log" 2>&1
  rc=$?
  [ $rc -eq 1 ] || fail "$name: exit code $rc, not 1"
  grep -q -- "$expect" "$out/bad.log" || fail "$name: the message does not say \"$expect\": $(cat "$out/bad.log")"
  [ -z "$(ls -A "$dest" 2>/dev/null)" ] || fail "$name: left $(ls -A "$dest")"
done <<EOF
no-wixl      wixl.is.missing     PATH=$nowixl bash $KV_SOURCE_DIR/tools/package.sh --from .
no-build     Kelvarin.scr.is.missing  bash $KV_SOURCE_DIR/tools/package.sh --from $out/empty
stale-build  Kelvarin.scr.is.version  bash $KV_SOURCE_DIR/tools/package.sh --from $out/stale
zip-fails    zip.could.not.build      PATH=$badzip bash $KV_SOURCE_DIR/tools/package.sh --from .
EOF

echo "packaging, the zip and bad input: $([ $failures -eq 0 ] && echo ok || echo FAILED) ($SECONDS s)"

# The installer, under Wine.
kv_x_server 170 Xvfb -screen 0 1024x768x24 -nolisten tcp || { fail "no Xvfb"; exit 1; }
XVFB=$KV_X_PID
export DISPLAY=$KV_X_DISPLAY
# A fresh prefix every run, a copy of the never-used booted template: what an earlier
# run installed must not count.
rm -rf "$WINEPREFIX"
start=$SECONDS
"$KV_SOURCE_DIR/tools/winenv" new-prefix "$WINEPREFIX" || { fail "no fresh test prefix"; exit 1; }
wineserver -p >/dev/null 2>&1 </dev/null
timeout 300 wine wineboot >/dev/null 2>&1 </dev/null || { fail "the test prefix does not start"; exit 1; }
echo "a fresh prefix: copied and started ($((SECONDS - start)) s)"

C=$WINEPREFIX/drive_c
SAVER=$C/windows/system32/Kelvarin.scr
FILES=("$SAVER" "$C/Program Files/Kelvarin/figview.exe" "$C/Program Files/Kelvarin/ReadMe.txt")
UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
SETTINGS='HKCU\Software\Veltrix\Kelvarin'
msiexec() { timeout 120 wine msiexec "$@" /qn >/dev/null 2>&1 </dev/null; }
# The uninstall entries named Kelvarin, one line each: "version|publisher".
entries() {
  timeout 60 wine reg query "$UNINSTALL" /s 2>/dev/null | tr -d '\r' | awk '
    function entry() { if (name == "Kelvarin") print version "|" publisher; name = version = publisher = "" }
    /^HKEY_/ { entry() }
    $1 == "DisplayName" { name = substr($0, index($0, "REG_SZ") + 10) }
    $1 == "DisplayVersion" { version = substr($0, index($0, "REG_SZ") + 10) }
    $1 == "Publisher" { publisher = substr($0, index($0, "REG_SZ") + 10) }
    END { entry() }'
}
# The icon "Apps & features" shows: the product's registered icon file.
product_icons() {
  timeout 60 wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' | awk '
    function entry() { if (name == "Kelvarin") print icon; name = icon = "" }
    /^HKEY_/ { entry() }
    $1 == "ProductName" { name = substr($0, index($0, "REG_SZ") + 10) }
    $1 == "ProductIcon" { icon = substr($0, index($0, "REG_SZ") + 10) }
    END { entry() }'
}
# The installed saver's version as Windows reads it: "fixed text company".
installed_version() { timeout 60 wine "$PROBE" 'C:\windows\system32\Kelvarin.scr' 2>/dev/null | tr -d '\r'; }
publisher="The Kelvarin developers"
installed() { # VERSION: the files, one entry of that version with publisher and icon, the saver's resource
  local v=$1 f e icon
  for f in "${FILES[@]}"; do [ -s "$f" ] || fail "$v: $f is missing"; done
  e=$(entries)
  [ "$(echo "$e" | grep -c .)" = 1 ] || fail "$v: uninstall entries: ${e:-none}"
  [ "${e%%|*}" = "$v" ] || fail "$v: the uninstall entry says version ${e%%|*}"
  [ "$(echo "$e" | cut -d'|' -f2)" = "$publisher" ] || fail "$v: the entry's publisher is $(echo "$e" | cut -d'|' -f2)"
  icon=$(product_icons)
  [ -n "$icon" ] && [ -s "$(winepath -u "$icon" 2>/dev/null)" ] || fail "$v: the product's icon \"$icon\" is not there"
  [ "$(installed_version)" = "$v.0 $v $publisher" ] || fail "$v: the installed saver reads as \"$(installed_version)\""
}

step_install() {
  msiexec /i "$(winepath -w "$MSI1")" || fail "install: msiexec exit code $?"
  installed "$v1"
  cmp -s "$SAVER" Kelvarin.scr || fail "install: the installed saver is not the build's"
}
has_first_frame() { grep -q '"First frame: ' "$out/saver.err"; }
step_run() { # the installed saver, as the control panel starts it; a key ends it
  KELVARIN_TRACE_LEVEL=tlMsg timeout 120 wine 'C:\windows\system32\Kelvarin.scr' /s </dev/null \
    >/dev/null 2>"$out/saver.err" &
  local pid=$! rc
  eventually 90 has_first_frame || fail "run: no first frame in 90 s"
  xdotool key space
  wait $pid
  rc=$?
  [ $rc -eq 0 ] || fail "run: the saver exited with $rc: $(grep OutputDebugString "$out/saver.err" | tail -5)"
}
step_upgrade() {
  timeout 60 wine reg add "$SETTINGS" /v EnableListening /t REG_DWORD /d 0 /f >/dev/null 2>&1
  msiexec /i "$(winepath -w "$MSI2")" || fail "upgrade: msiexec exit code $?"
  installed "$v2"
}
step_downgrade() {
  msiexec /i "$(winepath -w "$MSI1")"
  local rc=$?
  # 1603, a fatal error, cut to 8 bits. Wine neither shows nor logs the launch
  # condition's message under /qn: the message is checked in the installer's table.
  [ $rc -eq $((1603 % 256)) ] || fail "downgrade: msiexec exit code $rc, not 1603"
  msiinfo export "$MSI1" LaunchCondition | grep -q "^NOT WIX_DOWNGRADE_DETECTED	A newer version of Kelvarin is already installed\." ||
    fail "downgrade: the refusal carries no message: $(msiinfo export "$MSI1" LaunchCondition)"
  # A double click (full interface) shows the message in a box; OK ends the installer.
  timeout 120 wine msiexec /i "$(winepath -w "$MSI1")" >/dev/null 2>&1 </dev/null &
  local pid=$!
  eventually 60 window '^Install Failed$' && xdotool windowfocus --sync "$WINDOW" key Return || fail "downgrade: no message box for the user"
  wait $pid
  rc=$?
  [ $rc -eq $((1603 % 256)) ] || fail "downgrade: with its interface, msiexec exit code $rc, not 1603"
  installed "$v2"
}
step_remove() {
  msiexec /x "$(winepath -w "$MSI2")" || fail "remove: msiexec exit code $?"
  local f
  for f in "${FILES[@]}"; do [ -e "$f" ] && fail "remove: $f is left"; done
  [ -e "$C/Program Files/Kelvarin" ] && fail "remove: the Program Files folder is left"
  [ -z "$(entries)" ] || fail "remove: the uninstall entry is left: $(entries)"
  [ -z "$(product_icons)" ] || fail "remove: the product's registration is left"
  [ -z "$(ls -A "$C/windows/Installer" 2>/dev/null)" ] || fail "remove: the installer's cache holds $(ls -A "$C/windows/Installer")"
  timeout 60 wine reg query "$SETTINGS" /v EnableListening 2>/dev/null | grep -q 'REG_DWORD *0x0' ||
    fail "remove: the user's settings went too"
}
for step in install run upgrade downgrade remove; do
  before=$failures start=$SECONDS
  "step_$step"
  echo "$step: $([ $failures -eq $before ] && echo ok || echo FAILED) ($((SECONDS - start)) s)"
done

[ $failures -eq 0 ] && echo "PASS" || echo "$failures failures"
[ $failures -eq 0 ]
