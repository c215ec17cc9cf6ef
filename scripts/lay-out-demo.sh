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

# The demo instrument lists: the Q51 generator on COM1 and the two mock meters, for each application.
instrument() {  # type name driver bus com freq_hi freq_lo lev_hi lev_lo probe
  printf '<INSTR>\n<TYPE>%s\n<NAME>%s\n<FILENAME>%s\n<BRAND>Tarvo\n<BUSTYPE>%s\n<BUSADDR>0\n<COMMPORT>%s\n' "$1" "$2" "$3" "$4" "$5"
  printf '<SPFREQ>%s\n<STFREQ>%s\n<UPLEV>%s\n<LOWLEV>%s\n' "$6" "$7" "$8" "$9"
  [ -n "${10:-}" ] && printf '<PROBE>%s\n' "${10}"
  printf '<S/N>\n<POSITION>\n<SWITCHOFF>0\n<PMCONFIG>0\n</INSTR>\n'
}
demo_list() {
  printf '#Instruments Driver list\n'
  instrument generator "Q51 demo" TARVOQ51 RS232 1 3000 0.009 10 -110
  instrument "field meter" "Mock field meter" DUMMYFM RS232 2 6000 0.01 300 0 "Mock probe"
  instrument "power meter" "Mock power meter" DUMMYPM RS232 3 6000 0.01 30 -70
}
for list in RadInstrumentsData.asc CondInstrumentsData.asc AutoInstrumentsData.asc; do
  [ -e "$demo/Var/$list" ] || demo_list | sed 's/$/\r/' > "$demo/Var/$list"
done
