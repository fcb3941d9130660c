#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Folivane needs.
# Idempotent: when everything is present it returns at once without touching apt.
set -euo pipefail

# libreoffice-writer rather than its -nogui variant: the latter lacks Writer's interface
# definitions, and LibreOfficeKit then cannot open any document that carries a comment.
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpng-dev zlib1g-dev libdeflate-dev
  libreoffice-writer libreofficekit-dev libreoffice-dev libreoffice-dev-common
  fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea fonts-dejavu-core
  fonts-noto-cjk
  libpoppler-private-dev
  libjemalloc-dev libjemalloc2
  libseccomp-dev   # the engine worker refuses network sockets
  poppler-utils procps xvfb xauth time bc parallel
  locales   # the en_US locale's source, compiled by the paper tests
  zip unzip # the fixtures' scripts take packages apart and put them together
  help2man dpkg-dev   # folivane-cli's manual from its --help; the .deb's library dependencies
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
