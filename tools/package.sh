#!/usr/bin/env bash
# Builds the Windows target and writes the release packages into dist/:
#   Kelvarin-<version>-x64.msi    the installer (wixl, from packaging/Kelvarin.wxs)
#   Kelvarin-<version>-win64.zip  the saver, figview.exe, the authors' guide, a read-me
#   SHA256SUMS                    both packages' checksums
# The version is the project's (build/windows/version.txt, written by CMake).
#   tools/package.sh [--from FOLDER] [--out FOLDER]
#     --from  package the programs already built in FOLDER (Kelvarin.scr, figview.exe,
#             version.txt) instead of building
#     --out   write the packages there instead of dist/
# A missing tool, a failed build or a saver of another version stops it with a message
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
for tool in wixl msibuild msiinfo zip sha256sum; do
  command -v "$tool" >/dev/null ||
    die "$tool is missing; tools/deps.sh installs it (Debian packages wixl, msitools, zip)"
done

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
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "version.txt holds \"$version\", not a version like 1.2.3"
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
[ "$saver_version" = "$version.0" ] ||
  die "Kelvarin.scr is version ${saver_version:-(none)}, not $version from version.txt; build the Windows target again"
[ -n "$viewer_version" ] || die "figview.exe has no version resource; build the Windows target again"

mkdir -p "$out" || die "cannot make the output folder $out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d "$out/.package.XXXXXX") || die "cannot write into $out"
trap 'rm -rf "$scratch"' EXIT

msi=Kelvarin-$version-x64.msi
zipname=Kelvarin-$version-win64.zip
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

# wixl finds files only by names relative to its source, so it runs in the staging folder.
cp "$root/packaging/Kelvarin.wxs" "$root/resources/kelvarin.ico" "$stage/" || die "cannot gather the installer's files"
(cd "$stage" && wixl -a x64 -o "$scratch/$msi" -D Version="$version" -D SaverFile=Kelvarin.scr \
  -D ViewerFile=figview.exe -D ReadMeFile=ReadMe.txt -D IconFile=kelvarin.ico Kelvarin.wxs) \
  2> >(grep -v "has no property named 'Platform'" >&2) || die "wixl could not build the installer"
# wixl leaves the programs' versions out of the installer's file table, and Windows
# Installer keeps a versioned file in place of an unversioned one: a saver copied from
# the zip into the system folder would stay. Versioned files carry no hash.
msibuild "$scratch/$msi" \
  -q "UPDATE \`File\` SET \`Version\` = '$saver_version' WHERE \`File\` = 'KelvarinScr'" \
  -q "UPDATE \`File\` SET \`Version\` = '$viewer_version' WHERE \`File\` = 'FigviewExe'" \
  -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'KelvarinScr'" \
  -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'FigviewExe'" ||
  die "msibuild could not write the programs' versions into the installer"
# What was written must read back as the installer of this version.
msiinfo export "$scratch/$msi" Property 2>/dev/null | tr -d '\r' | grep -qx "ProductVersion	$version" ||
  die "the installer does not read back with product version $version"

(cd "$stage" && zip -q -X -r "$scratch/$zipname" Kelvarin.scr figview.exe ReadMe.txt guide) ||
  die "zip could not build $zipname"
(cd "$scratch" && sha256sum "$msi" "$zipname" >SHA256SUMS) || die "cannot write SHA256SUMS"

# Into place: the packages first, the checksums that name them last.
mv -f "$scratch/$msi" "$scratch/$zipname" "$out/" && mv -f "$scratch/SHA256SUMS" "$out/" ||
  die "cannot move the packages into $out"
echo "Kelvarin $version packaged in $out:"
(cd "$out" && ls -l "$msi" "$zipname" SHA256SUMS | awk '{print "  " $5 " bytes  " $9}')
