#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need. Idempotent and quiet
# when everything is already there.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config git patch
  juce-modules-source juce-tools
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxext-dev libxcomposite-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libjack-jackd2-dev lv2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth lilv-utils calf-plugins jalv jackd2
  clang libclang-rt-14-dev gzip locales
  xdotool imagemagick libpng-dev libjpeg-dev zlib1g-dev fonts-inter fonts-jetbrains-mono
  libpango1.0-dev libcairo2-dev poppler-utils
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "install-deps: need root to install: ${missing[*]}" >&2; exit 1; fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A comma-decimal locale, so tests can prove number text does not follow the process locale.
# Without it those tests would prove nothing, so its absence stops here.
has_locale() { locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }
if ! has_locale; then
  if [ "$(id -u)" -ne 0 ]; then echo "install-deps: need root to create the de_DE.UTF-8 locale" >&2; exit 1; fi
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
  has_locale || { echo "install-deps: could not create the de_DE.UTF-8 locale (package locales)" >&2; exit 1; }
fi
