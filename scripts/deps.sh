# Installs the Debian packages the build and the tests need, when missing.
# Sourced by run.sh and test.sh. Works as root and through sudo; does nothing
# when everything is present.

VQ_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libdw-dev libsdl2-dev libpng-dev libjpeg62-turbo-dev libgmp-dev libdynamite-dev libsqlite3-dev
  libgl-dev libgl1-mesa-dri libegl-mesa0
  libtheora-dev libogg-dev libvorbis-dev
  xvfb xdotool
)

vq_install_deps() {
  local missing=()
  local p
  for p in "${VQ_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "Missing packages (${missing[*]}) and no root rights to install them." >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/tmp/vq-apt.log 2>&1; then
    $sudo apt-get update >>/tmp/vq-apt.log 2>&1 || true
    if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}" >>/tmp/vq-apt.log 2>&1; then
      echo "Package installation failed; see /tmp/vq-apt.log" >&2
      tail -n 20 /tmp/vq-apt.log >&2
      return 1
    fi
  fi
}

# VQ_JOBS caps the parallel jobs (a shared machine); the default is every core.
vq_jobs() {
  if [ -n "${VQ_JOBS:-}" ]; then
    echo "$VQ_JOBS"
  else
    nproc 2>/dev/null || echo 4
  fi
}
