#!/usr/bin/env bash
# The C++ sources are laid out as .clang-format says.
#
#   scripts/check-format.sh          # lists each source clang-format would change; exit status: their count
#   scripts/check-format.sh --fix    # formats them in place
#
# Without clang-format it says so and exits with 77 (the ctest entry is then skipped).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/setup.sh installs it)"
  exit 77
fi

sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
  fi
}

# One clang-format over all the sources; its warnings name the files it would change.
mapfile -t files < <(sources)
mapfile -t unclean < <(printf '%s\0' "${files[@]}" | xargs -0 -n 200 -P "$(nproc)" clang-format --dry-run 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: .*code should be clang-formatted.*/\1/p' | sort -u)
if [ "${1:-}" = "--fix" ] && [ ${#unclean[@]} -gt 0 ]; then
  clang-format -i "${unclean[@]}"
  echo "check-format: formatted ${#unclean[@]} files"
  exit 0
fi
for file in "${unclean[@]}"; do echo "not clang-format clean: $file"; done
[ ${#unclean[@]} -eq 0 ] || echo "check-format: ${#unclean[@]} files; scripts/check-format.sh --fix formats them"
exit ${#unclean[@]}
