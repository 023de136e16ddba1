#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
set -euo pipefail
packages=(build-essential cmake qt6-base-dev libgl-dev libicu-dev libexiv2-dev libgtest-dev libgmock-dev
          xvfb xauth clang-format fonts-liberation2
          # Qt's own texts (standard buttons, context menus) in German
          qt6-translations-l10n
          # the icon drawn at build time, the Debian package and its checks
          librsvg2-bin dpkg-dev desktop-file-utils appstream lintian man-db xdg-utils
          # the desktop tests: keys, a keyboard with dead keys, and the
          # accessibility bus a screen reader reads
          xdotool x11-utils x11-xkb-utils python3-pyatspi at-spi2-core dbus-daemon dbus-bin
          # renames on FAT, exFAT and NTFS images mounted through FUSE
          fuse3 dosfstools fusefat exfatprogs exfat-fuse ntfs-3g)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
