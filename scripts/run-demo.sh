#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo bench and starts TarvoFendra on it:
#   build/demo/              a program folder on the simulated bench (testbench/README.md)
#   Generators/TarvoQ51      the real generator driver, COM1 wired through Var/ComPorts.ini to
#   tarvo-gensim             the generator simulator on a pseudo-terminal (log: Temp/gensim.log)
#   Field Meters/, Power Meters/
#                            the meter programs, reading the bench file Var/Bench.ini
#   Var/*InstrumentsData.asc the instrument lists naming them
#   Checks/tarvo-eutcheck    the check program of the bench's EUT (a command channel runs it)
#   tarvo-scpisim            a multimeter on the EUT's supply, raw SCPI on a TCP port of 127.0.0.1
#                            (Temp/multimeter.port, log Temp/multimeter.log)
# Options: --xvfb runs it on a virtual X display; --again starts the demo folder as it stands (no package
# check, no build, no new lay-out: the tables, reports and settings files there are kept as they are);
# the other arguments go to TarvoFendra.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"

xvfb=""
on_xvfb=""  # the second pass, inside xvfb-run
again=""
while [ $# -gt 0 ]; do
  case "$1" in
    --xvfb) xvfb=1 ;;
    --on-xvfb) on_xvfb=1 ;;
    --again) again=1 ;;
    *) break ;;
  esac
  shift
done

bin="$root/build/bin"
demo="$root/build/demo"
if [ -n "$again" ] && { [ ! -x "$demo/TarvoFendra" ] || [ ! -x "$bin/tarvo-gensim" ]; }; then
  echo "No demo laid out in $demo: start it once with scripts/run-demo.sh."
  exit 1
fi
if [ -z "$on_xvfb" ] && [ -z "$again" ]; then
  install_missing_packages
  build_project
fi

if [ -n "$xvfb" ]; then
  exec xvfb-run -a -s '-screen 0 1600x1000x24' "$0" --on-xvfb ${again:+--again} "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found (DISPLAY is not set): TarvoFendra is a desktop program and needs one."
  echo "Run it on a virtual X display instead (xvfb-run is installed by this script):"
  echo "    scripts/run-demo.sh --xvfb"
  exit 1
fi

if [ -z "$again" ]; then
  # A demo folder of the earlier mock meters gets the bench's instrument lists.
  if [ -e "$demo/Field Meters/DUMMYFM" ]; then
    rm -f "$demo/Field Meters/DUMMYFM"* "$demo/Power Meters/DUMMYPM"* "$demo"/Var/*InstrumentsData.asc
  fi
  # The programs are laid out afresh on the demo's bench; the bench file and the instrument lists are kept
  # once there (remove Var/Bench.ini for the demo bench of this release).
  "$bin/tarvo-bench" lay-out "$demo" --build "$root/build" --whole-program --keep --demo
fi

sim=""
multimeter=""
cleanup() {
  # Drivers still running are told "EXIT" as the program would; then the simulator ends.
  for driver in "$demo/Generators/TarvoQ51" "$demo/Field Meters/"* "$demo/Power Meters/"*; do
    [ -x "$driver" ] && [ -f "$driver" ] || continue
    "$bin/tarvo-exchange" --timeout 1000 poke "$(basename "$driver")" TxtExpander EXIT 2>/dev/null || true
  done
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  [ -n "$multimeter" ] && kill "$multimeter" 2>/dev/null || true
}
trap cleanup EXIT

# The generator answers at the pace of its serial line (115200 baud) after 1 ms of settling; a link left by
# a demo that was killed is not taken for the new one.
rm -f "$demo/Temp/generator.pty"
"$bin/tarvo-gensim" --link "$demo/Temp/generator.pty" --log "$demo/Temp/gensim.log" \
  --bench "$demo/Var/Bench.ini" --baud 115200 --settle-ms 1 &
sim=$!
for _ in $(seq 50); do [ -e "$demo/Temp/generator.pty" ] && break; sleep 0.1; done

# The multimeter on the EUT's supply, on a free port.
rm -f "$demo/Temp/multimeter.port"
"$bin/tarvo-scpisim" --role multimeter --port 0 --port-file "$demo/Temp/multimeter.port" \
  --bench "$demo/Var/Bench.ini" --log "$demo/Temp/multimeter.log" &
multimeter=$!
for _ in $(seq 50); do [ -s "$demo/Temp/multimeter.port" ] && break; sleep 0.1; done

cat <<EOF
Demo bench ready in $demo
  what the meters read now:   $bin/tarvo-bench --bench "$demo/Var/Bench.ini" readings
  change the bench, a fault:  $bin/tarvo-bench --bench "$demo/Var/Bench.ini" set TarvoHx75.form over-range
  the generator's traffic:    $demo/Temp/gensim.log
  the EUT, as a check sees it: $demo/Checks/tarvo-eutcheck  (reset a latch-up: tarvo-bench ... reset-eut)
  the EUT's supply, in SCPI:  127.0.0.1 port $(cat "$demo/Temp/multimeter.port" 2>/dev/null || echo "(none)"), MEAS:VOLT:DC?
EOF
if [ -n "$on_xvfb" ]; then
  cat <<EOF
TarvoFendra runs on the virtual X display $DISPLAY (1600x1000), which nobody sees. Take a screenshot of it
from another terminal with:
    DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY $bin/tarvo-screenshot demo.png
EOF
fi
"$demo/TarvoFendra" "$@"
