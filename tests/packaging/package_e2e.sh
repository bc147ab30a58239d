#!/usr/bin/env bash
# The release packages as a user and an administrator meet them. tools/package.sh
# packages this build twice (unsigned, and signed with a throwaway certificate) and a
# newer saver (NEXT, the next patch version); the signatures, the zip, the checksums,
# the installer's tables and the winget manifest must hold, and bad input (a warning of
# wixl, an edited component GUID, an untrusted signature) must leave no package behind.
# Then, in a Wine prefix and on a display of the test's own: install silently, run the
# installed saver, install the other package of the same version over it, upgrade,
# refuse the downgrade, remove, and install interactively; each step checks the system
# folder, Program Files, the Start menu, the uninstall entry, the registry and the
# version Windows reads from the installed saver.
#   package_e2e.sh VERSION_PROBE NEXT DESK_CPL
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
PROBE=$1
NEXT=$2
DESK_CPL=$3
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
XVFB= TSA=
export WINEPREFIX=$KV_WINE_ROOT/prefix-package
cleanup() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  [ -n "$TSA" ] && kill "$TSA" 2>/dev/null
  if [ -z "${KV_TEST_KEEP:-}" ]; then
    rm -rf "$out" "$WINEPREFIX" # the prefix is made afresh by every run
  else
    echo "packages and logs in $out, the prefix in $WINEPREFIX"
  fi
}
trap cleanup EXIT

v1=$(tr -d '\r\n' <version.txt)
v2=$(tr -d '\r\n' <"$NEXT/version.txt")
# A build's version as the installer (product) and Windows (file) read it.
product_version() { case $1 in *-snapshot) echo "${1%-snapshot}" ;; *) echo "$1" ;; esac; }
file_version() { case $1 in *-snapshot) echo "${1%-snapshot}" ;; *) echo "$1.0" ;; esac; }
package() { # FROM OUT: packages, and keeps how long it took in $took
  local start=$SECONDS
  bash "$KV_SOURCE_DIR/tools/package.sh" --from "$1" --out "$2" >"$out/package.log" 2>&1
  local rc=$?
  took=$((SECONDS - start))
  return $rc
}

# A throwaway code signing certificate, and one that signed nothing.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/key.pem" -out "$out/cert.pem" -days 2 \
  -subj "/CN=Kelvarin test signer" -addext extendedKeyUsage=codeSigning >/dev/null 2>&1 &&
  openssl pkcs12 -export -inkey "$out/key.pem" -in "$out/cert.pem" -out "$out/sign.pfx" -passout pass:throwaway &&
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/other.key" -out "$out/other.pem" -days 2 \
    -subj "/CN=Someone else" >/dev/null 2>&1 || { fail "openssl could not make the test certificates"; exit 1; }

# Packaging, unsigned and signed, and what a user who downloads the zip checks.
package . "$out/v1" || { fail "packaging $v1: $(cat "$out/package.log")"; exit 1; }
unsigned_took=$took
case $v1 in
  *-snapshot) grep -q 'a snapshot (not a release)' "$out/package.log" || fail "a snapshot package does not say it is one" ;;
  *) grep -q ', a release,' "$out/package.log" || fail "a release package does not say it is one" ;;
esac
tail -1 "$out/package.log" | grep -q '^NOT SIGNED' || fail "an unsigned packaging does not say so last: $(tail -1 "$out/package.log")"
# A time-stamping service of the test's own.
mkdir -p "$out/tsa" && echo 01 >"$out/tsa/serial" &&
  printf '[tsa]\ndefault_tsa = t\n[t]\nserial = ./serial\ncrypto_device = builtin\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\ndigests = sha256\naccuracy = secs:1\ness_cert_id_alg = sha256\n' >"$out/tsa/tsa.cnf" &&
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/tsa/tsa.key" -out "$out/tsa/tsa.pem" -days 2 \
    -subj "/CN=Kelvarin test time-stamping" -addext extendedKeyUsage=critical,timeStamping >/dev/null 2>&1 ||
  fail "cannot make the test time-stamping service"
python3 "$KV_SOURCE_DIR/tests/packaging/tsa_server.py" "$out/tsa" &
TSA=$!
for _ in $(seq 100); do [ -s "$out/tsa/port" ] && break; sleep 0.1; done
export KV_SIGN_TIMESTAMP_URL=http://127.0.0.1:$(cat "$out/tsa/port" 2>/dev/null) KV_SIGN_TSA_CA=$out/tsa/tsa.pem
KV_SIGN_PFX=$out/sign.pfx KV_SIGN_PASSWORD=throwaway KV_SIGN_CA=$out/cert.pem KV_SIGN_TSA_CA=$out/tsa/tsa.pem package . "$out/v1s" ||
  { fail "packaging $v1 signed: $(cat "$out/package.log")"; exit 1; }
echo "packaging took $unsigned_took s unsigned, $took s signed"
tail -1 "$out/package.log" | grep -q '^Signed, and every signature verified' || fail "signed packaging says last: $(tail -1 "$out/package.log")"
# A key on a token (SoftHSM standing in for a hardware key or a signing service).
export SOFTHSM2_CONF=$out/softhsm2.conf
mkdir -p "$out/tokens" && printf 'directories.tokendir = %s\nobjectstore.backend = file\n' "$out/tokens" >"$SOFTHSM2_CONF"
softhsm2-util --init-token --free --label kelvarin --pin 1234 --so-pin 5678 >/dev/null &&
  openssl pkcs8 -topk8 -nocrypt -in "$out/key.pem" -out "$out/key8.pem" &&
  softhsm2-util --import "$out/key8.pem" --token kelvarin --label signer --id 01 --pin 1234 >/dev/null ||
  fail "cannot make the test token"
KV_SIGN_PKCS11_MODULE=/usr/lib/softhsm/libsofthsm2.so KV_SIGN_KEY='pkcs11:token=kelvarin;object=signer;type=private;pin-value=1234' \
  KV_SIGN_CERT=$out/cert.pem KV_SIGN_CA=$out/cert.pem package . "$out/v1h" ||
  fail "packaging $v1 signed with a key on a token: $(cat "$out/package.log")"
osslsigncode verify -CAfile "$out/cert.pem" -in "$out/v1h/Kelvarin-$v1-x64.msi" >/dev/null 2>&1 ||
  fail "the installer signed with a key on a token does not verify"
package "$NEXT" "$out/v2" || { fail "packaging $v2: $(cat "$out/package.log")"; exit 1; }
MSI1=$out/v1/Kelvarin-$v1-x64.msi ZIP1=$out/v1/Kelvarin-$v1-win64.zip MSI2=$out/v2/Kelvarin-$v2-x64.msi
MSI1S=$out/v1s/Kelvarin-$v1-x64.msi ZIP1S=$out/v1s/Kelvarin-$v1-win64.zip
ls -l "$MSI1" "$ZIP1" "$MSI1S" "$ZIP1S" | awk '{print "  " $5 " bytes  " $9}' | sed "s|$out/||"
(cd "$out/v1" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(cut -d' ' -f3 "$out/v1/SHA256SUMS" | sort | tr '\n' ' ')" = "$(basename "$ZIP1") $(basename "$MSI1") " ] ||
  fail "SHA256SUMS does not name both packages: $(cat "$out/v1/SHA256SUMS")"
(cd "$out/v1s" && sha256sum --quiet -c SHA256SUMS) || fail "the signed packages' SHA256SUMS does not verify"
[ "$(unzip -Z1 "$ZIP1" | grep -v / | sort | tr '\n' ' ')" = "Kelvarin.scr ReadMe.txt figview.exe " ] ||
  fail "the zip holds: $(unzip -Z1 "$ZIP1" | tr '\n' ' ')"
unzip -q "$ZIP1" -d "$out/unzipped" && cmp -s "$out/unzipped/Kelvarin.scr" Kelvarin.scr ||
  fail "the zip's Kelvarin.scr is not the build's"
# The authors' guide shows all its pictures from the zip, as text and as a page.
pictures=$(grep -o '!\[[^]]*\]([^)]*)' "$out/unzipped/guide/authoring.md" 2>/dev/null | sed 's/.*(//; s/)$//')
[ "$(echo "$pictures" | grep -c .)" -ge 4 ] || fail "the zip's guide shows no pictures"
for p in $pictures; do
  [ -s "$out/unzipped/guide/$p" ] || fail "the zip's guide lacks its picture $p"
  grep -qF "<img src=\"$p\"" "$out/unzipped/guide/authoring.html" || fail "the guide's page does not show $p"
done
grep -q "^Kelvarin $v1"$'\r'"\$" "$out/unzipped/ReadMe.txt" || fail "the read-me does not begin with the version in Windows lines"
# The manifest's assembly version is the one version.
case $v1 in *-snapshot) base=${v1%.*-snapshot} ;; *) base=$v1 ;; esac
LC_ALL=C grep -q "name=\"Kelvarin.ScreenSaver\" version=\"$base.0\"" Kelvarin.scr ||
  fail "the saver's manifest does not carry the assembly version $base.0"

# Signatures: each program (in the zip and inside the installer) and the installer verify
# against the throwaway certificate; a tampered installer, an unsigned one or another
# certificate do not.
verifies() { osslsigncode verify -CAfile "${2:-$out/cert.pem}" -TSA-CAfile "$out/tsa/tsa.pem" -in "$1" >"$out/verify.log" 2>&1; }
unzip -q "$ZIP1S" -d "$out/unzipped-signed" && msiextract -C "$out/msi-signed" "$MSI1S" >/dev/null ||
  fail "cannot unpack the signed packages"
for f in "$MSI1S" "$out/unzipped-signed/Kelvarin.scr" "$out/unzipped-signed/figview.exe" \
  "$(find "$out/msi-signed" -name Kelvarin.scr)" "$(find "$out/msi-signed" -name figview.exe)"; do
  verifies "$f" && grep -q '^Timestamp Server Signature verification: ok' "$out/verify.log" ||
    fail "${f#$out/}: the signature or its timestamp does not verify: $(grep -i -m2 fail "$out/verify.log")"
done
verifies "$MSI1S" && grep -q 'Text description: Kelvarin$' "$out/verify.log" &&
  grep -q 'digest algorithm *: SHA256' "$out/verify.log" || fail "the installer's signature is not SHA-256 with the product name"
verifies "$MSI1S" "$out/other.pem" && fail "the installer verifies against a certificate that never signed it"
verifies "$MSI1" && fail "the unsigned installer verifies"
cp "$MSI1S" "$out/tampered.msi"
printf 'X' | dd of="$out/tampered.msi" bs=1 seek=$(($(stat -c %s "$MSI1S") / 2)) conv=notrunc status=none
verifies "$out/tampered.msi" && fail "a tampered installer verifies"

# The installer's tables. The upgrade code and component GUIDs are the released ones,
# held here too, so that one edited in both the source and the recorded list still fails.
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }
while read -r component guid; do
  grep -qP "^Component\t$component\t\\{$guid\\}\t" "$KV_SOURCE_DIR/packaging/msi-tables.txt" ||
    fail "packaging/msi-tables.txt does not record $component as {$guid}"
  table "$MSI1" Component | grep -qP "^$component\t\\{$guid\\}\t" || fail "the installer's $component is not {$guid}"
done <<EOF2
Saver 71448DE3-6A41-4C4C-AA64-3EB66F084C96
Viewer 1F226A61-426B-4A6D-8A33-818944B79428
ReadMe ED6A8A69-2F2C-4944-8267-CD582C09B40F
InstallDir 7A323A8D-7232-467A-B0F3-2FC8D6CDC49D
Guide 7128011D-3898-4426-90B8-AA6B8A2917DB
GuideExample 8FE36B9E-5D3A-400C-A147-85EE602B85F8
GuideStudio 145DF0BE-5DD7-40AA-8A57-F65556F02428
StartMenu 72337337-4E84-4BAC-BEB3-A62104A59F32
EOF2
upgrade_code=889A27C1-9153-463E-B54A-F72D2E3D1C56
grep -qP "^Property\tUpgradeCode\t\\{$upgrade_code\\}$" "$KV_SOURCE_DIR/packaging/msi-tables.txt" ||
  fail "packaging/msi-tables.txt does not record the upgrade code {$upgrade_code}"
pv1=$(product_version "$v1") fv1=$(file_version "$v1")
# Both programs carry version and language, without hashes.
for row in "KelvarinScr	Saver	Kelvarin.scr" "FigviewExe	Viewer	figview.exe"; do
  table "$MSI1" File | grep -qP "^$row\t[0-9]+\t$fv1\t1033\t" || fail "the installer's file table has no version and language for ${row%%	*}"
  table "$MSI1" MsiFileHash | grep -q "^${row%%	*}" && fail "the versioned ${row%%	*} has a file hash"
done
# One version's packages replace each other: the upgrade row's maximum is inclusive (512).
table "$MSI1" Upgrade | grep -qP "^\\{$upgrade_code\\}\t\t$pv1\t\t513\t\tWIX_UPGRADE_DETECTED$" ||
  fail "the upgrade row is not inclusive of $pv1: $(table "$MSI1" Upgrade)"

# The winget manifest: every value equals the signed installer's tables and checksum.
w=$out/v1s/Kelvarin-$v1-winget/Veltrix.Kelvarin
yaml() { grep -m1 "^ *-\? *$2:" "$1" | sed 's/^[^:]*: *//; s/^"//; s/"$//'; }
property() { table "$MSI1S" Property | awk -F'\t' -v p="$1" '$1 == p {print $2}'; }
for file in "$w.yaml" "$w.installer.yaml" "$w.locale.en-US.yaml"; do
  [ "$(yaml "$file" PackageVersion)" = "$(property ProductVersion)" ] || fail "${file##*/}: PackageVersion $(yaml "$file" PackageVersion)"
  [ "$(yaml "$file" ManifestVersion)" = 1.10.0 ] || fail "${file##*/}: ManifestVersion $(yaml "$file" ManifestVersion)"
done
[ "$(yaml "$w.installer.yaml" InstallerSha256)" = "$(sha256sum "$MSI1S" | cut -d' ' -f1 | tr a-f A-F)" ] ||
  fail "the winget InstallerSha256 is not the signed installer's"
[ "$(grep -c "ProductCode: \"$(property ProductCode)\"" "$w.installer.yaml")" = 2 ] || fail "the winget ProductCode is not $(property ProductCode)"
[ "$(yaml "$w.installer.yaml" UpgradeCode)" = "{$upgrade_code}" ] || fail "the winget UpgradeCode is $(yaml "$w.installer.yaml" UpgradeCode)"
[ "$(yaml "$w.installer.yaml" Scope)" = machine ] || fail "the winget Scope is $(yaml "$w.installer.yaml" Scope)"
[ "$(yaml "$w.installer.yaml" Silent)" = "/quiet /norestart" ] || fail "the winget silent switch is $(yaml "$w.installer.yaml" Silent)"
[ "$(yaml "$w.installer.yaml" Architecture)" = x64 ] || fail "the winget Architecture is $(yaml "$w.installer.yaml" Architecture)"
[[ $(yaml "$w.installer.yaml" InstallerUrl) == https://*/Kelvarin-$v1-x64.msi ]] ||
  fail "the winget InstallerUrl is $(yaml "$w.installer.yaml" InstallerUrl)"
case $v1 in
  *-snapshot) head -1 "$w.installer.yaml" | grep -q '^# A snapshot' || fail "a snapshot's winget manifest does not say it is one" ;;
  *) grep -q snapshot "$w.installer.yaml" && fail "a release's winget manifest says snapshot" ;;
esac
[ "$(yaml "$out/v2/Kelvarin-$v2-winget/Veltrix.Kelvarin.installer.yaml" PackageVersion)" = "$(product_version "$v2")" ] ||
  fail "the newer package's winget manifest is not of $v2"

# Bad input: a clear message, exit 1, and nothing under a final name in the output folder.
tools() { mkdir -p "$1" && ln -s /usr/bin/* "$1/" && rm "$1/$2"; }
nowixl=$out/nowixl badzip=$out/badzip warnwixl=$out/warnwixl guidwixl=$out/guidwixl
tools "$nowixl" wixl && tools "$badzip" zip && tools "$warnwixl" wixl && tools "$guidwixl" wixl
# A zip that dies halfway through writing its archive, after the installer is made.
printf '#!/bin/sh\necho half > "$4"\nexit 1\n' >"$badzip/zip"
# A wixl that warns of something unknown, and one given a source whose viewer GUID changed.
printf '#!/bin/sh\necho "wixl: warning: unhandled attribute Foo" >&2\nexec /usr/bin/wixl "$@"\n' >"$warnwixl/wixl"
printf '#!/bin/sh\nsed -i s/1F226A61-426B-4A6D-8A33-818944B79428/1F226A61-426B-4A6D-8A33-818944B79429/ Kelvarin.wxs\nexec /usr/bin/wixl "$@"\n' >"$guidwixl/wixl"
chmod +x "$badzip/zip" "$warnwixl/wixl" "$guidwixl/wixl"
mkdir -p "$out/empty" "$out/stale"
cp "$NEXT/version.txt" "$NEXT/figview.exe" Kelvarin.scr "$out/stale/" # a saver older than version.txt says
signed="KV_SIGN_PFX=$out/sign.pfx KV_SIGN_PASSWORD=throwaway"
while read -r name expect command; do
  dest=$out/bad-$name
  eval "$command --out $dest" >"$out/bad.log" 2>&1
  rc=$?
  [ $rc -eq 1 ] || fail "$name: exit code $rc, not 1"
  grep -q -- "$expect" "$out/bad.log" || fail "$name: the message does not say \"$expect\": $(cat "$out/bad.log")"
  [ -z "$(ls -A "$dest" 2>/dev/null)" ] || fail "$name: left $(ls -A "$dest")"
done <<EOF2
no-wixl      wixl.is.missing     PATH=$nowixl bash $KV_SOURCE_DIR/tools/package.sh --from .
no-build     Kelvarin.scr.is.missing  bash $KV_SOURCE_DIR/tools/package.sh --from $out/empty
stale-build  Kelvarin.scr.is.version  bash $KV_SOURCE_DIR/tools/package.sh --from $out/stale
zip-fails    zip.could.not.build      PATH=$badzip bash $KV_SOURCE_DIR/tools/package.sh --from .
wixl-warns   unhandled.attribute.Foo  PATH=$warnwixl bash $KV_SOURCE_DIR/tools/package.sh --from .
guid-edited  -Component.Viewer.{1F226A61-426B-4A6D-8A33-818944B79428}  PATH=$guidwixl bash $KV_SOURCE_DIR/tools/package.sh --from .
wrong-password  signing.Kelvarin.scr.failed  KV_SIGN_PFX=$out/sign.pfx KV_SIGN_PASSWORD=wrong bash $KV_SOURCE_DIR/tools/package.sh --from .
untrusted    signature.of.Kelvarin.scr.does.not.verify  $signed KV_SIGN_CA=$out/other.pem bash $KV_SOURCE_DIR/tools/package.sh --from .
untrusted-timestamp  timestamp.on.Kelvarin.scr.does.not.verify  $signed KV_SIGN_CA=$out/cert.pem KV_SIGN_TSA_CA=$out/other.pem bash $KV_SOURCE_DIR/tools/package.sh --from .
no-timestamp  signing.Kelvarin.scr.failed  $signed KV_SIGN_TIMESTAMP_URL=http://127.0.0.1:1 bash $KV_SOURCE_DIR/tools/package.sh --from .
EOF2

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
PF=$C/Program\ Files/Kelvarin
FILES=("$SAVER" "$PF/figview.exe" "$PF/ReadMe.txt" "$PF/guide/authoring.html" "$PF/guide/example/step4.stk"
  "$PF/guide/studio/live.png")
# The Start menu's Kelvarin folder. Windows puts a per-machine install's entries into
# ProgramData; Wine 8 resolves the Start menu folder per user even then.
menu() { find "$C" -path '*/Start Menu/Programs/Kelvarin' -type d 2>/dev/null; }
UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
SETTINGS='HKCU\Software\Veltrix\Kelvarin'
MACHINE='HKLM\Software\Veltrix\Kelvarin'
# Where the display control panel stand-in writes what it was asked to open.
OPENED=$C/desk-cpl.txt
cp "$DESK_CPL" "$C/windows/system32/desk.cpl" || fail "cannot put the display control panel stand-in in place"
msiexec() { timeout 120 wine msiexec "$@" /qn >/dev/null 2>&1 </dev/null; }
# The uninstall entries named Kelvarin, one line each:
# "version|publisher|install location|help link|about link".
entries() {
  timeout 60 wine reg query "$UNINSTALL" /s 2>/dev/null | tr -d '\r' | awk '
    function entry() { if (v["DisplayName"] == "Kelvarin") print v["DisplayVersion"] "|" v["Publisher"] "|" v["InstallLocation"] "|" v["HelpLink"] "|" v["URLInfoAbout"]; delete v }
    /^HKEY_/ { entry() }
    $2 == "REG_SZ" { v[$1] = substr($0, index($0, "REG_SZ") + 10) }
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
# The folder the saver finds figview in (64-bit view), or nothing.
install_dir() {
  timeout 60 wine reg query "$MACHINE" /v InstallDir /reg:64 2>/dev/null | tr -d '\r' |
    awk '$1 == "InstallDir" && $2 == "REG_SZ" {print substr($0, index($0, "REG_SZ") + 10)}'
}
# The installed saver's version as Windows reads it, "fixed text company", and its About
# box's first line.
installed_version() { timeout 60 wine "$PROBE" 'C:\windows\system32\Kelvarin.scr' 2>/dev/null | tr -d '\r'; }
publisher="The Kelvarin developers"
installed() { # VERSION: the files, one entry of that version with its links, the registry, the saver's resource
  local v=$1 f e icon
  for f in "${FILES[@]}"; do [ -s "$f" ] || fail "$v: $f is missing"; done
  [ "$(ls "$(menu)" 2>/dev/null | tr '\n' '|')" = "Kelvarin figure authors' guide.lnk|Kelvarin figure viewer.lnk|" ] ||
    fail "$v: the Start menu holds: $(ls "$(menu)" 2>&1)"
  strings -el "$(menu)/Kelvarin figure viewer.lnk" 2>/dev/null | grep -q -- '--live .*step4\.stk' ||
    fail "$v: the viewer's Start menu entry does not open the live window"
  strings -el "$(menu)/Kelvarin figure authors' guide.lnk" 2>/dev/null | grep -qx 'authoring\.html' ||
    fail "$v: the guide's Start menu entry does not open the guide"
  e=$(entries)
  [ "$(echo "$e" | grep -c .)" = 1 ] || fail "$v: uninstall entries: ${e:-none}"
  IFS='|' read -r ev ep el eh ea <<<"$e"
  [ "$ev" = "$(product_version "$v")" ] || fail "$v: the uninstall entry says version $ev"
  [ "$ep" = "$publisher" ] || fail "$v: the entry's publisher is $ep"
  [ "$el" = 'C:\Program Files\Kelvarin\' ] || fail "$v: the entry's install location is \"$el\""
  [ "$eh" = 'C:\Program Files\Kelvarin\ReadMe.txt' ] || fail "$v: the entry's help link is \"$eh\""
  [[ $ea == https://* ]] || fail "$v: the entry's about link is \"$ea\""
  [ "$(install_dir)" = 'C:\Program Files\Kelvarin\' ] || fail "$v: InstallDir is \"$(install_dir)\""
  icon=$(product_icons)
  [ -n "$icon" ] && [ -s "$(winepath -u "$icon" 2>/dev/null)" ] || fail "$v: the product's icon \"$icon\" is not there"
  # The About box shows a snapshot's build number and mark too.
  about="Kelvarin $(product_version "$v")"
  [[ $v == *-snapshot ]] && about+=" snapshot"
  [ "$(installed_version)" = "$(file_version "$v") $v $publisher"$'\n'"$about" ] ||
    fail "$v: the installed saver reads as \"$(installed_version)\""
}

step_install() { # the signed package, as an administrator installs it
  msiexec /i "$(winepath -w "$MSI1S")" /norestart /l*v 'C:\install.log' || fail "install: msiexec exit code $?"
  installed "$v1"
  cmp -s "$SAVER" "$out/unzipped-signed/Kelvarin.scr" || fail "install: the installed saver is not the signed one"
  [ -s "$C/install.log" ] || fail "install: msiexec wrote no log"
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
step_same_version() { # the other package of this build replaces the first: one entry
  msiexec /i "$(winepath -w "$MSI1")" || fail "same version: msiexec exit code $?"
  installed "$v1"
  cmp -s "$SAVER" Kelvarin.scr || fail "same version: the second package's saver did not land"
}
step_upgrade() {
  timeout 60 wine reg add "$SETTINGS" /v EnableListening /t REG_DWORD /d 0 /f >/dev/null 2>&1
  msiexec /i "$(winepath -w "$MSI2")" || fail "upgrade: msiexec exit code $?"
  installed "$v2"
  # Silent installs never open the screen saver settings.
  [ -e "$OPENED" ] && fail "a silent install opened the screen saver settings: $(cat "$OPENED")"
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
  [ -e "$PF" ] && fail "remove: the Program Files folder is left"
  [ -z "$(menu)" ] || fail "remove: the Start menu folder is left: $(menu)"
  [ -z "$(entries)" ] || fail "remove: the uninstall entry is left: $(entries)"
  [ -z "$(product_icons)" ] || fail "remove: the product's registration is left"
  [ -z "$(install_dir)" ] || fail "remove: InstallDir is left: $(install_dir)"
  [ -z "$(ls -A "$C/windows/Installer" 2>/dev/null)" ] || fail "remove: the installer's cache holds $(ls -A "$C/windows/Installer")"
  timeout 60 wine reg query "$SETTINGS" /v EnableListening 2>/dev/null | grep -q 'REG_DWORD *0x0' ||
    fail "remove: the user's settings went too"
}
step_interactive() { # double clicks: a new install ends in the screen saver settings with
  # Kelvarin selected; an upgrade leaves the user's chosen saver alone
  timeout 120 wine msiexec /i "$(winepath -w "$MSI1")" /l*v 'C:\new.log' >/dev/null 2>&1 </dev/null ||
    fail "interactive: msiexec exit code $?"
  installed "$v1"
  for _ in $(seq 300); do [ -s "$OPENED" ] && break; sleep 0.1; done
  [ "$(tr -d '\r' <"$OPENED" 2>/dev/null)" = 'C:\windows\system32\Kelvarin.scr' ] ||
    fail "interactive: the screen saver settings were opened with \"$(cat "$OPENED" 2>/dev/null)\""
  timeout 120 wine msiexec /i "$(winepath -w "$MSI2")" /l*v 'C:\upgrade.log' >/dev/null 2>&1 </dev/null ||
    fail "interactive upgrade: msiexec exit code $?"
  installed "$v2"
  # The action starts only after the installer logs it: its absence from a finished log
  # means it never ran.
  grep -aq 'Action ended.*ExecuteAction' "$C/upgrade.log" || fail "interactive upgrade: no finished log"
  grep -aq 'Action start.*OpenScreenSaverSettings' "$C/upgrade.log" && fail "interactive upgrade: the settings were opened"
  [ "$(grep -c . "$OPENED")" = 1 ] || fail "interactive: the settings were opened $(grep -c . "$OPENED") times"
  msiexec /x "$(winepath -w "$MSI2")" || fail "interactive: removal exit code $?"
  [ -z "$(entries)" ] || fail "interactive: the uninstall entry is left: $(entries)"
}
for step in install run same_version upgrade downgrade remove interactive; do
  before=$failures start=$SECONDS
  "step_$step"
  echo "$step: $([ $failures -eq $before ] && echo ok || echo FAILED) ($((SECONDS - start)) s)"
done

[ $failures -eq 0 ] && echo "PASS" || echo "$failures failures"
[ $failures -eq 0 ]
