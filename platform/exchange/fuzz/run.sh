#!/bin/sh
# The frame decoder's fuzz target alone; scripts/fuzz.sh runs every fuzz target.
exec "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/fuzz.sh" exchange_frame_fuzz
