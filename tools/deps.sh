#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quiet and quick when
# everything is already there.
set -eu
pkgs=(cmake ninja-build
      g++-mingw-w64-x86-64-posix libz-mingw-w64-dev doctest-dev
      clang libclang-rt-14-dev llvm-14 zlib1g-dev
      wine wine64 fonts-wine libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1 libxfixes3 libxxf86vm1
      xvfb xserver-xephyr xdotool x11-apps x11-utils imagemagick pulseaudio pulseaudio-utils sox
      wixl msitools zip unzip cmark osslsigncode openssl softhsm2 libengine-pkcs11-openssl python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
