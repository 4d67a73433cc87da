#!/usr/bin/env bash
# Installs what building, running and testing the utility needs on Debian 12.
set -euo pipefail
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config git \
    qt6-base-dev libgl-dev libhidapi-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    fonts-liberation fonts-dejavu-core locales \
    xvfb xauth \
    clang libclang-rt-14-dev llvm
