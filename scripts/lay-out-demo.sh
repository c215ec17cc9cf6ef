#!/usr/bin/env bash
# lay-out-demo.sh BUILD_DIR DEMO_DIR — makes a demo program folder from the built program folder.
set -euo pipefail
build="$1"; demo="$2"
mkdir -p "$demo"
cp -a "$build/program/." "$demo/"
mkdir -p "$demo/Var" "$demo/Temp" "$demo/Field Meters" "$demo/Power Meters"

# COM1 of the generator driver is the simulator's pseudo-terminal.
printf '; COM port n -> device. Written by the demo bench.\r\nCOM1=%s\r\n' "$demo/Temp/generator.pty" \
  > "$demo/Var/ComPorts.ini"

# The mock meters: the test-double driver under the meters' driver names.
for meter in "Field Meters/DUMMYFM" "Power Meters/DUMMYPM"; do
  cp "$build/bin/tarvo-testdriver" "$demo/$meter"
  printf 'mock-meter\n' > "$demo/$meter.script"
done
