#!/usr/bin/env bash
# Lays out a lab's program folder from a build:
#   TarvoFendra, tarvo-exchange          the test program and the exchange's command-line client
#   Generators/                          TarvoQ51, TarvoQ53 (the maker's generator), TarvoScpiGen
#   Power Meters/, Field Meters/         TarvoScpiMeter
#   Monitors/                            TarvoScpiMeter (the EUT monitoring's multimeters and counters)
#   models/                              the shipped SCPI model files
#   icon/                                the windows' bitmaps
#   Var/*InstrumentsData.asc             the three instrument lists, empty
#   Var/ComPorts.ini                     the serial-port map, comments only
#   Var/801-3-84.TST, Var/801-3-84.rid   the radiated closed-loop test's settings pair (File > Open setting)
# Run it again after a new build to update the programs: the Var/ files, the model files and the
# drivers the lab installed under its own names are kept. Every file is written whole (a temporary
# file in the same folder, then a rename), so a running program is never changed under its feet.
#
#   scripts/lay-out-lab.sh [--build BUILD] FOLDER
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$here/../build"
folder=""

usage() {
  echo "usage: scripts/lay-out-lab.sh [--build BUILD] FOLDER" >&2
  echo "  lays out (or updates) a lab's program folder from BUILD/program (default: build/ of this checkout)" >&2
  exit 2
}
fail() {
  echo "lay-out-lab: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case "$1" in
    --build)
      [ $# -ge 2 ] || usage
      build="$2"
      shift 2
      ;;
    -h | --help) usage ;;
    -*) echo "lay-out-lab: unknown option $1" >&2; usage ;;
    *)
      [ -z "$folder" ] || usage
      folder="$1"
      shift
      ;;
  esac
done
[ -n "$folder" ] || usage

[ -d "$build" ] && build="$(cd "$build" && pwd)"
program="$build/program"
# What the build puts in its program folder, and the lab's folder gets anew at every lay-out.
programs=(
  "TarvoFendra"
  "tarvo-exchange"
  "Generators/TarvoQ51"
  "Generators/TarvoQ53"
  "Generators/TarvoScpiGen"
  "Power Meters/TarvoScpiMeter"
  "Field Meters/TarvoScpiMeter"
  "Monitors/TarvoScpiMeter"
)
for p in "${programs[@]}"; do
  [ -f "$program/$p" ] && [ -x "$program/$p" ] ||
    fail "not built: $program/$p (build first: cmake --build build)"
done
[ -d "$program/models" ] || fail "not built: $program/models"
# The settings files the build writes into its program folder; a lab's own copy is kept.
settings=("Var/801-3-84.TST" "Var/801-3-84.rid")
for s in "${settings[@]}"; do
  [ -f "$program/$s" ] || fail "not built: $program/$s (build first: cmake --build build)"
done
if [ -e "$folder" ] && [ ! -d "$folder" ]; then fail "$folder is not a folder"; fi
mkdir -p "$folder" || fail "cannot make $folder"
folder="$(cd "$folder" && pwd)"
[ -w "$folder" ] || fail "$folder cannot be written"

# Writes the file whole from stdin: a temporary file beside it, then a rename.
write_whole() {
  local target="$1" tmp
  tmp="$(dirname "$target")/.$(basename "$target").new.$$"
  if ! cat >"$tmp"; then rm -f "$tmp"; fail "cannot write $target"; fi
  mv -f "$tmp" "$target" || { rm -f "$tmp"; fail "cannot write $target"; }
}
# Copies a file whole, keeping its mode (a program stays executable).
install_whole() {
  local source="$1" target="$2" tmp
  tmp="$(dirname "$target")/.$(basename "$target").new.$$"
  if ! cp -p "$source" "$tmp"; then rm -f "$tmp"; fail "cannot write $target"; fi
  mv -f "$tmp" "$target" || { rm -f "$tmp"; fail "cannot write $target"; }
}
# Writes the file from stdin only when it is not there: a lab's own files are never overwritten.
write_if_absent() {
  local target="$1"
  if [ -e "$target" ]; then
    kept+=("${target#"$folder"/}")
    cat >/dev/null
  else
    write_whole "$target"
    written+=("${target#"$folder"/}")
  fi
}
kept=()
written=()

for sub in Var Generators "Power Meters" "Field Meters" Monitors models icon; do
  mkdir -p "$folder/$sub" || fail "cannot make $folder/$sub"
done

for p in "${programs[@]}"; do install_whole "$program/$p" "$folder/$p"; done
for icon in "$program"/icon/*; do
  [ -f "$icon" ] && install_whole "$icon" "$folder/icon/$(basename "$icon")"
done
for model in "$program"/models/*.scpi; do
  [ -f "$model" ] && write_if_absent "$folder/models/$(basename "$model")" <"$model"
done

for s in "${settings[@]}"; do write_if_absent "$folder/$s" <"$program/$s"; done

# The instrument lists as the program writes them: its heading line, Windows line ends, no instrument.
for list in RadInstrumentsData.asc CondInstrumentsData.asc AutoInstrumentsData.asc; do
  write_if_absent "$folder/Var/$list" < <(printf '#Instruments Driver list\r\n')
done
write_if_absent "$folder/Var/ComPorts.ini" < <(sed 's/$/\r/' <<'EOF'
; The serial port of each COM port number a driver is given (an instrument list's <COMMPORT>, or an SCPI
; model file's "com"): one COMn=device a line, nothing after the device; a relative path starts at this
; folder (Var/). A COM port without a line is /dev/ttyS<n-1>. Lines starting with ";" or "#" are comments.
; A LAN or USBTMC instrument needs no line: its SCPI model file names its address.
; A wrong line makes the whole file unusable (the driver answers "Error - 303"), so that a typing error
; never sends commands to another instrument.
[ports]
; COM1=/dev/ttyUSB0
; COM2=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3D4-if00-port0
EOF
)

echo "Laid out $folder from $program:"
echo "  programs: ${programs[*]}, icon/"
[ ${#written[@]} -eq 0 ] || printf '  written:  %s\n' "${written[@]}"
[ ${#kept[@]} -eq 0 ] || printf '  kept:     %s\n' "${kept[@]}"
echo "Start the program with: $folder/TarvoFendra"
