#!/usr/bin/env bash
# Builds the Windows target and writes the packages into dist/:
#   Kelvarin-<version>-x64.msi    the installer (wixl, from packaging/Kelvarin.wxs)
#   Kelvarin-<version>-win64.zip  the saver, figview.exe, the authors' guide, a read-me
#   Kelvarin-<version>-winget/    a winget manifest of the installer, its values read
#                                 back from the installer just made
#   SHA256SUMS                    both packages' checksums
# The version is the build's (version.txt, written at every build from the project's
# version and the history): a release "1.2.3", or a snapshot "1.2.3.N-snapshot" when the
# build is not a release (cmake/KvVersionStamp.cmake says when it is).
#   tools/package.sh [--from FOLDER] [--out FOLDER]
#     --from  package the programs already built in FOLDER (Kelvarin.scr, figview.exe,
#             version.txt) instead of building
#     --out   write the packages there instead of dist/
# Signing, with osslsigncode (SHA-256, the product name as description): the programs
# before they are packed, the installer last; every signature is verified before the
# checksums are written. The key comes from the environment:
#   KV_SIGN_PFX (a PKCS#12 file) and KV_SIGN_PASSWORD, or
#   KV_SIGN_PKCS11_MODULE with KV_SIGN_KEY (a PKCS#11 URI) and KV_SIGN_CERT (the
#   certificate: a file, or a PKCS#11 URI on the token);
#   KV_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping service (recommended: signatures
#                          then outlive the certificate)
#   KV_SIGN_CA             the certificates to verify against (default: the system's)
#   KV_SIGN_TSA_CA         the same for the timestamps (default: the system's)
# Without a key the packages are unsigned, and the last lines say so.
# A missing tool, a failed build, a saver of another version, a warning of wixl that is
# not known to be harmless, an installer table that reads back otherwise than recorded
# (packaging/msi-tables.txt) or a signature that does not verify stops it with a message
# and exit code 1. Packages are made in a scratch folder and moved into place only when
# complete, so the output folder never holds a half-written package under its final name.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
from= out=$root/dist
die() { echo "package: $*" >&2; exit 1; }
while [ $# -gt 0 ]; do
  case $1 in
    --from) [ $# -ge 2 ] || die "--from needs a folder"; from=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || die "--out needs a folder"; out=$2; shift 2 ;;
    *) echo "usage: tools/package.sh [--from FOLDER] [--out FOLDER]" >&2; exit 2 ;;
  esac
done

# Building installs what is missing first; packaging a finished build only checks.
if [ -z "$from" ]; then
  "$root/tools/deps.sh" || die "the build tools could not be installed (tools/deps.sh failed)"
fi
for tool in wixl msibuild msiinfo zip sha256sum cmark; do
  command -v "$tool" >/dev/null ||
    die "$tool is missing; tools/deps.sh installs it (Debian packages wixl, msitools, zip, cmark)"
done

# The signing key, checked before anything is built.
signing=
if [ -n "${KV_SIGN_PFX:-}" ]; then
  [ -r "$KV_SIGN_PFX" ] || die "KV_SIGN_PFX names $KV_SIGN_PFX, which cannot be read"
  signing=pfx
elif [ -n "${KV_SIGN_PKCS11_MODULE:-}" ]; then
  [ -r "$KV_SIGN_PKCS11_MODULE" ] || die "KV_SIGN_PKCS11_MODULE names $KV_SIGN_PKCS11_MODULE, which cannot be read"
  [ -n "${KV_SIGN_KEY:-}" ] && [ -n "${KV_SIGN_CERT:-}" ] ||
    die "KV_SIGN_PKCS11_MODULE needs KV_SIGN_KEY (the key's PKCS#11 URI) and KV_SIGN_CERT"
  signing=pkcs11
fi
if [ -n "$signing" ]; then
  command -v osslsigncode >/dev/null || die "osslsigncode is missing; tools/deps.sh installs it"
  for var in KV_SIGN_CA KV_SIGN_TSA_CA; do
    [ -z "${!var:-}" ] || [ -r "${!var}" ] || die "$var names ${!var}, which cannot be read"
  done
fi

if [ -z "$from" ]; then
  (cd "$root" && cmake --preset windows >/dev/null && cmake --build --preset windows --target Kelvarin figview) ||
    die "the Windows build failed (see above); nothing was packaged"
  from=$root/build/windows
fi
[ -d "$from" ] || die "no build folder $from"
from=$(cd "$from" && pwd)
for f in Kelvarin.scr figview.exe version.txt; do
  [ -s "$from/$f" ] || die "$from/$f is missing; build the Windows target first"
done
version=$(tr -d ' \r\n' <"$from/version.txt")
[[ $version =~ ^([0-9]+\.[0-9]+\.[0-9]+)(\.([0-9]+)-snapshot)?$ ]] ||
  die "version.txt holds \"$version\", not a version like 1.2.3 or 1.2.3.45-snapshot"
base_version=${BASH_REMATCH[1]}
if [ -n "${BASH_REMATCH[2]}" ]; then
  kind=snapshot product_version=${BASH_REMATCH[1]}.${BASH_REMATCH[3]} file_version_expected=$product_version
else
  kind=release product_version=$version file_version_expected=$version.0
fi
# A program's fixed file version (a.b.c.d) from its version resource: the structure's
# signature right after the resource's wide key "VS_VERSION_INFO".
file_version() {
  local at
  at=$(LC_ALL=C grep -obUaP 'V\x00S\x00_\x00V\x00E\x00R\x00S\x00I\x00O\x00N\x00_\x00I\x00N\x00F\x00O\x00\x00\x00(?:\x00\x00)?\K\xbd\x04\xef\xfe' "$1" |
    head -1 | cut -d: -f1)
  [ -n "$at" ] && od -An -tu2 -j $((at + 8)) -N8 "$1" | awk 'NF == 4 {print $2 "." $1 "." $4 "." $3}'
}
saver_version=$(file_version "$from/Kelvarin.scr")
viewer_version=$(file_version "$from/figview.exe")
[ "$saver_version" = "$file_version_expected" ] ||
  die "Kelvarin.scr is version ${saver_version:-(none)}, not $version from version.txt; build the Windows target again"
[ -n "$viewer_version" ] || die "figview.exe has no version resource; build the Windows target again"

# Published addresses: the environment's, else packaging/release.conf's.
homepage_url= download_url= winget_id= winget_schema=
source "$root/packaging/release.conf" || die "cannot read packaging/release.conf"
homepage_url=${KV_HOMEPAGE_URL:-$homepage_url}
download_url=${KV_DOWNLOAD_URL:-${download_url//@VERSION@/$version}}

mkdir -p "$out" || die "cannot make the output folder $out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d "$out/.package.XXXXXX") || die "cannot write into $out"
trap 'rm -rf "$scratch"' EXIT
chmod 700 "$scratch"

msi=Kelvarin-$version-x64.msi
zipname=Kelvarin-$version-win64.zip
winget=Kelvarin-$version-winget
stage=$scratch/zip
mkdir -p "$stage/guide"
# Windows' Notepad before 2018 shows a text with bare line feeds as one line.
sed "s/@VERSION@/$version/g; s/\$/\r/" "$root/packaging/ReadMe.txt" >"$stage/ReadMe.txt" || die "cannot write the read-me"
cp "$from/Kelvarin.scr" "$from/figview.exe" "$stage/" && cp "$root/docs/figures/authoring.md" "$stage/guide/" ||
  die "cannot gather the packages' files"
# The authors' guide with every picture and example it links to, so that it reads whole.
guide=$root/docs/figures
while read -r link; do
  [ -e "$guide/$link" ] || die "the authors' guide links to $link, which is not there"
  mkdir -p "$stage/guide/$(dirname "$link")" && cp -r "$guide/${link%/}" "$stage/guide/$(dirname "$link")/" ||
    die "cannot copy $link of the authors' guide"
done < <(grep -o '](\([^)#]*\))' "$guide/authoring.md" | sed 's/^](//; s/)$//' | grep -v -e '://' -e '\.md$' | sort -u)
# The guide as a page any Windows machine opens; links to other texts of the source tree
# (the gallery) are left as words, since those texts are not installed.
title=$(grep -m1 '^# ' "$guide/authoring.md" | sed 's/^# //')
{
  printf '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>%s</title>\n' "$title"
  printf '<style>body{max-width:48em;margin:2em auto;padding:0 1em;font-family:"Segoe UI",sans-serif;line-height:1.45}'
  printf 'img{max-width:100%%}pre{background:#f3f3f3;padding:.6em;overflow:auto}code{font-family:Consolas,monospace}</style>\n'
  printf '</head>\n<body>\n'
  cmark --to html "$guide/authoring.md" | sed -E 's#<a href="[^":]*\.md">([^<]*)</a>#\1#g'
  printf '</body>\n</html>\n'
} >"$stage/guide/authoring.html" || die "cannot write the authors' guide as a page"

# Signing a program or the installer in place; the password reaches osslsigncode through
# a file of the scratch folder, never on a command line others can read.
sign() {
  local file=$1 args=(-h sha256 -n Kelvarin)
  case $signing in
    pfx)
      args+=(-pkcs12 "$KV_SIGN_PFX")
      if [ -n "${KV_SIGN_PASSWORD:-}" ]; then
        (umask 077 && printf '%s' "$KV_SIGN_PASSWORD" >"$scratch/password") && args+=(-readpass "$scratch/password")
      fi ;;
    pkcs11)
      args+=(-pkcs11module "$KV_SIGN_PKCS11_MODULE" -key "$KV_SIGN_KEY")
      if [[ $KV_SIGN_CERT == pkcs11:* ]]; then args+=(-pkcs11cert "$KV_SIGN_CERT"); else args+=(-certs "$KV_SIGN_CERT"); fi ;;
  esac
  [ -n "${KV_SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$KV_SIGN_TIMESTAMP_URL")
  osslsigncode sign "${args[@]}" -in "$file" -out "$file.signed" >"$scratch/sign.log" 2>&1 &&
    mv -f "$file.signed" "$file" || die "signing $(basename "$file") failed: $(tail -3 "$scratch/sign.log")"
  rm -f "$scratch/password"
}
verify() {
  osslsigncode verify ${KV_SIGN_CA:+-CAfile "$KV_SIGN_CA"} ${KV_SIGN_TSA_CA:+-TSA-CAfile "$KV_SIGN_TSA_CA"} \
    -in "$1" >"$scratch/verify.log" 2>&1 ||
    die "the signature of $(basename "$1") does not verify: $(grep -i -m3 -e error -e fail "$scratch/verify.log")"
  # osslsigncode reports success even when the timestamp does not verify.
  [ -z "${KV_SIGN_TIMESTAMP_URL:-}" ] || grep -q '^Timestamp Server Signature verification: ok' "$scratch/verify.log" ||
    die "the timestamp on $(basename "$1") does not verify: $(grep -i -m3 -e error -e fail "$scratch/verify.log")"
}
if [ -n "$signing" ]; then
  for f in Kelvarin.scr figview.exe; do sign "$stage/$f" && verify "$stage/$f"; done
fi

# wixl finds files only by names relative to its source, so it runs in the staging
# folder. The guide's files are listed for it folder by folder.
cp "$root/packaging/Kelvarin.wxs" "$root/resources/kelvarin.ico" "$stage/" || die "cannot gather the installer's files"
for part in top example studio; do
  dir=guide
  [ $part = top ] || dir=guide/$part
  {
    printf '<?xml version="1.0" encoding="utf-8"?>\n<Include xmlns="http://schemas.microsoft.com/wix/2006/wi">\n'
    find "$stage/$dir" -maxdepth 1 -type f ! -name '*.md' -printf '%f\n' | LC_ALL=C sort |
      awk -v dir="$dir" '{ id = "Guide_" dir "_" $0; gsub(/[^A-Za-z0-9_]/, "_", id)
        printf "  <File Id=\"%s\" Name=\"%s\" Source=\"%s/%s\"/>\n", id, $0, dir, $0 }'
    printf '</Include>\n'
  } >"$stage/guide-$part.wxi"
  grep -q '<File ' "$stage/guide-$part.wxi" || die "the authors' guide has no files in $dir"
done
for sub in "$stage"/guide/*/; do
  case $(basename "$sub") in example | studio) ;; *) die "the authors' guide has a folder $(basename "$sub") that packaging/Kelvarin.wxs does not install" ;; esac
done
# wixl runs no validation and passes over authoring it does not support with a warning:
# any warning but the one known to be harmless stops packaging. Known: wixl's Package
# has no Platform attribute (the architecture comes from -a x64); the attribute stays
# for the Windows toolset.
(cd "$stage" && wixl -a x64 -o "$scratch/$msi" -D Version="$product_version" -D SaverFile=Kelvarin.scr \
  -D ViewerFile=figview.exe -D ReadMeFile=ReadMe.txt -D IconFile=kelvarin.ico -D AboutUrl="$homepage_url" \
  Kelvarin.wxs) 2>"$scratch/wixl.log" || die "wixl could not build the installer: $(cat "$scratch/wixl.log")"
warnings=$(grep -v -e '^\s*$' -e "'WixlWixPackage' has no property named 'Platform'" "$scratch/wixl.log")
[ -z "$warnings" ] || die "wixl warned, and a warning may mean dropped authoring: $warnings"

# What wixl cannot write:
# - the programs' versions and languages in the file table. Windows Installer keeps a
#   versioned file in place of an unversioned one (a saver copied from the zip into the
#   system folder would stay). Versioned files carry no hash.
# - packages of one version replacing each other (the upgrade row's maximum inclusive):
#   two builds of one version would otherwise install side by side.
# - the uninstall entry's install location and help link (the installed read-me).
# - after an interactive install (the user interface sequence, which a silent or basic
#   install never runs), the screen saver settings with Kelvarin selected; not after an
#   upgrade, where the user has chosen a saver already.
# (The upgrade row's attributes are part of its key: the row is written anew.)
upgrade_code=$(msiinfo export "$scratch/$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "UpgradeCode" {print $2}')
msibuild "$scratch/$msi" \
  -q "UPDATE \`File\` SET \`Version\` = '$saver_version', \`Language\` = '1033' WHERE \`File\` = 'KelvarinScr'" \
  -q "UPDATE \`File\` SET \`Version\` = '$viewer_version', \`Language\` = '1033' WHERE \`File\` = 'FigviewExe'" \
  -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'KelvarinScr'" \
  -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'FigviewExe'" \
  -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$product_version', 513, 'WIX_UPGRADE_DETECTED')" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('SetInstallLocation', 51, 'ARPINSTALLLOCATION', '[INSTALLFOLDER]')" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('SetHelpLink', 51, 'ARPHELPLINK', '[INSTALLFOLDER]ReadMe.txt')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('SetInstallLocation', 1001)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('SetHelpLink', 1002)" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('OpenScreenSaverSettings', 226, 'System64Folder', '\"[System64Folder]rundll32.exe\" desk.cpl,InstallScreenSaver [#KelvarinScr]')" \
  -q "INSERT INTO \`InstallUISequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('OpenScreenSaverSettings', 'NOT Installed AND NOT WIX_UPGRADE_DETECTED', 1301)" ||
  die "msibuild could not complete the installer's tables"

# The gate: the tables that carry intent must read back as recorded.
table() { msiinfo export "$scratch/$msi" "$1" 2>/dev/null | tr -d '\r' | tail -n +4; }
readback() {
  table Upgrade | awk -F'\t' '{print "Upgrade\t" $0}'
  # A guide folder's key path is whichever of its files sorts first: not recorded.
  table Component | awk -F'\t' '{print "Component\t" $1 "\t" $2 "\t" $3 "\t" $4 "\t" ($6 ~ /^Guide_/ ? "(a guide file)" : $6)}'
  # Every program, and every file that carries a version or language.
  table File | awk -F'\t' '$5 != "" || $6 != "" || $3 ~ /\.(exe|scr|dll)$/ {print "File\t" $1 "\t" $5 "\t" $6}'
  table CustomAction | awk -F'\t' '{print "CustomAction\t" $1 "\t" $2 "\t" $3 "\t" $4}'
  local actions seq
  actions=$(table CustomAction | cut -f1)
  for seq in InstallExecuteSequence InstallUISequence AdminExecuteSequence AdminUISequence AdvtExecuteSequence; do
    table $seq | awk -F'\t' -v seq=$seq -v actions="$actions" '
      BEGIN { n = split(actions, a, "\n"); for (i = 1; i <= n; i++) custom[a[i]] = 1 }
      $1 in custom {print seq "\t" $0}'
  done
  table Property | awk -F'\t' '$1 == "UpgradeCode" || $1 == "ALLUSERS" {print "Property\t" $0}'
}
readback | LC_ALL=C sort >"$scratch/tables.read"
grep -v -e '^#' -e '^\s*$' "$root/packaging/msi-tables.txt" |
  sed "s/@PRODUCTVERSION@/$product_version/g; s/@SAVERVERSION@/$saver_version/g; s/@VIEWERVERSION@/$viewer_version/g" |
  LC_ALL=C sort >"$scratch/tables.recorded"
diff -U0 "$scratch/tables.recorded" "$scratch/tables.read" >"$scratch/tables.diff" ||
  die "the installer's tables do not read back as packaging/msi-tables.txt records (- recorded, + read):
$(grep '^[-+][^-+]' "$scratch/tables.diff")"
table Property | grep -qx "ProductVersion	$product_version" ||
  die "the installer does not read back with product version $product_version"

(cd "$stage" && zip -q -X -r "$scratch/$zipname" Kelvarin.scr figview.exe ReadMe.txt guide) ||
  die "zip could not build $zipname"
# Nothing may touch the installer after its signature.
if [ -n "$signing" ]; then
  sign "$scratch/$msi"
  for f in "$scratch/$msi" "$stage/Kelvarin.scr" "$stage/figview.exe"; do verify "$f"; done
fi
(cd "$scratch" && sha256sum "$msi" "$zipname" >SHA256SUMS) || die "cannot write SHA256SUMS"

# The winget manifest: every value of the installer read back from the finished one.
property() { table Property | awk -F'\t' -v p="$1" '$1 == p {print $2}'; }
product_code=$(property ProductCode) upgrade_code=$(property UpgradeCode)
manufacturer=$(property Manufacturer) product_name=$(property ProductName)
msi_version=$(property ProductVersion)
scope=user
[ "$(property ALLUSERS)" = 1 ] && scope=machine
template=$(msiinfo suminfo "$scratch/$msi" | sed -n 's/^Template: //p')
case ${template%%;*} in x64) arch=x64 ;; Intel) arch=x86 ;; Arm64) arch=arm64 ;; *) die "the installer's platform \"$template\" is unknown to winget" ;; esac
[ "${template#*;}" = 1033 ] || die "the installer's language \"$template\" is not 1033 (en-US)"
checksum=$(sha256sum "$scratch/$msi" | cut -d' ' -f1 | tr a-f A-F)
[ -n "$product_code" ] && [ -n "$upgrade_code" ] && [ -n "$msi_version" ] || die "the installer lacks a product code, upgrade code or version"
mkdir -p "$scratch/$winget"
header() { # KIND SCHEMA-NAME
  [ $kind = snapshot ] && printf '# A snapshot (%s), not a release: not for submission.\n' "$version"
  printf '# Written by tools/package.sh from %s.\n' "$msi"
  printf '# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json\n\n' "$1" "$winget_schema"
  printf 'PackageIdentifier: %s\nPackageVersion: %s\n' "$winget_id" "$msi_version"
}
{
  header version
  printf 'DefaultLocale: en-US\nManifestType: version\nManifestVersion: %s\n' "$winget_schema"
} >"$scratch/$winget/$winget_id.yaml"
{
  header installer
  printf 'InstallerLocale: en-US\nInstallerType: msi\nScope: %s\n' "$scope"
  printf 'InstallModes:\n- interactive\n- silent\n- silentWithProgress\n'
  printf 'InstallerSwitches:\n  Silent: /quiet /norestart\n  SilentWithProgress: /passive /norestart\n'
  printf 'UpgradeBehavior: install\nElevationRequirement: elevatesSelf\nProductCode: "%s"\n' "$product_code"
  printf 'AppsAndFeaturesEntries:\n- DisplayName: %s\n  Publisher: %s\n  DisplayVersion: %s\n  ProductCode: "%s"\n  UpgradeCode: "%s"\n  InstallerType: msi\n' \
    "$product_name" "$manufacturer" "$msi_version" "$product_code" "$upgrade_code"
  printf 'Installers:\n- Architecture: %s\n  InstallerUrl: %s%s\n  InstallerSha256: %s\n' "$arch" "$download_url" "$msi" "$checksum"
  printf 'ManifestType: installer\nManifestVersion: %s\n' "$winget_schema"
} >"$scratch/$winget/$winget_id.installer.yaml"
{
  header defaultLocale
  printf 'PackageLocale: en-US\nPublisher: %s\nPublisherUrl: %s\nPackageName: %s\nPackageUrl: %s\n' \
    "$manufacturer" "$homepage_url" "$product_name" "$homepage_url"
  printf 'License: Copyright (C) 2026 %s\nShortDescription: A screen saver of stick figures dancing to the music your computer plays.\n' "$manufacturer"
  printf 'Moniker: kelvarin\nTags:\n- screensaver\n- music\n'
  [ $kind = snapshot ] && printf 'ReleaseNotes: A snapshot build (%s), not a release.\n' "$version"
  printf 'ManifestType: defaultLocale\nManifestVersion: %s\n' "$winget_schema"
} >"$scratch/$winget/$winget_id.locale.en-US.yaml" || die "cannot write the winget manifest"

# Into place: the packages first, the checksums that name them last.
rm -rf "${out:?}/$winget"
mv -f "$scratch/$msi" "$scratch/$zipname" "$scratch/$winget" "$out/" && mv -f "$scratch/SHA256SUMS" "$out/" ||
  die "cannot move the packages into $out"
if [ $kind = release ]; then
  echo "Kelvarin $version, a release, packaged in $out:"
else
  echo "Kelvarin $version, a snapshot (not a release), packaged in $out:"
fi
(cd "$out" && ls -l "$msi" "$zipname" SHA256SUMS | awk '{print "  " $5 " bytes  " $9}')
echo "  winget manifest in $winget/"
[ $kind = release ] ||
  echo "A release needs a clean tree tagged v$base_version, or a CHANGELOG.md entry for $base_version and nothing under \"Not yet released\"."
[[ $homepage_url$download_url == *.example/* ]] &&
  echo "The about link and the winget download address are placeholders (packaging/release.conf)."
if [ -n "$signing" ]; then
  echo "Signed, and every signature verified: Kelvarin.scr, figview.exe, $msi."
else
  echo "NOT SIGNED: Kelvarin.scr, figview.exe and $msi carry no signature (set KV_SIGN_PFX or KV_SIGN_PKCS11_MODULE)."
fi
