#!/usr/bin/env bash
# Marks Windows images (PE .exe and .dll files) to be run from the swap file when started from
# removable media or the network: Windows then copies each image into memory in one sequential
# read instead of paging it in from the disc, seek by seek, as the program runs. The flags are
# IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP (0x0400) and IMAGE_FILE_NET_RUN_FROM_SWAP (0x0800) of the
# COFF header's Characteristics; nothing else of the file changes (Windows checks no image
# checksum for programs and their DLLs).
#
# Usage: run-from-swap.sh mark FILE...    sets both flags
#        run-from-swap.sh check FILE...   exits 1, naming each file, where a flag is missing
set -euo pipefail
mode="$1"
shift
flags=$((0x0400 | 0x0800))
status=0
for file in "$@"; do
  # The PE header's offset is at 0x3C; Characteristics lie 22 bytes into it ("PE\0\0" and the
  # COFF header's Machine, NumberOfSections, TimeDateStamp, PointerToSymbolTable,
  # NumberOfSymbols and SizeOfOptionalHeader before them).
  pe=$(od -An -t u4 -j 60 -N 4 "$file" | tr -d ' ')
  signature=$(od -An -c -j "$pe" -N 2 "$file" | tr -d ' ')
  if [ "$signature" != "PE" ]; then
    echo "run-from-swap.sh: $file is not a PE image" >&2
    exit 1
  fi
  at=$((pe + 22))
  now=$(od -An -t u2 -j "$at" -N 2 "$file" | tr -d ' ')
  case "$mode" in
    mark)
      new=$((now | flags))
      printf "$(printf '\\%03o\\%03o' $((new & 0xFF)) $((new >> 8)))" |
        dd of="$file" bs=1 seek="$at" conv=notrunc status=none
      ;;
    check)
      if [ $((now & flags)) -ne "$flags" ]; then
        echo "run-from-swap.sh: $file is not marked to run from the swap file (characteristics $(printf '0x%04x' "$now"))" >&2
        status=1
      fi
      ;;
    *)
      echo "usage: run-from-swap.sh mark|check FILE..." >&2
      exit 2
      ;;
  esac
done
exit "$status"
