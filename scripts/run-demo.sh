#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo bench and starts TarvoFendra on it:
#   build/demo/            a program folder of its own (Var/, Generators/, Field Meters/, Power Meters/ ...)
#   Generators/TarvoQ51    the real generator driver, wired through Var/ComPorts.ini (COM1) to
#   tarvo-gensim           the generator simulator on a pseudo-terminal (log: build/demo/Temp/gensim.log)
#   Field Meters/DUMMYFM, Power Meters/DUMMYPM
#                          the recording test-double driver as mock meters (status "10", reading "DUMMY")
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"

install_missing_packages
build_project

if [ "${1:-}" = "--xvfb" ]; then
  shift
  exec xvfb-run -a -s '-screen 0 1600x1000x24' "$0" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found (DISPLAY is not set): TarvoFendra is a desktop program and needs one."
  echo "Run it under a virtual X server instead (xvfb-run is installed by this script):"
  echo "    scripts/run-demo.sh --xvfb"
  echo "and look at it with a screenshot tool or a VNC server on that display."
  exit 1
fi

demo="$root/build/demo"
"$here/lay-out-demo.sh" "$root/build" "$demo"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

"$root/build/bin/tarvo-gensim" --link "$demo/Temp/generator.pty" --log "$demo/Temp/gensim.log" &
pids+=($!)
for _ in $(seq 50); do [ -e "$demo/Temp/generator.pty" ] && break; sleep 0.1; done

echo "Demo bench ready in $demo (generator simulator log: $demo/Temp/gensim.log)."
"$demo/TarvoFendra" "$@"
