#!/usr/bin/env bash
# Checks the cover CD's own files: OKUBENI.txt in UTF-8 with a byte-order mark and CR LF line
# ends (older Notepad shows LF-only text as one line), saying how to give a catalogue folder,
# that the program asks for one and remembers it, and which files must stay together; and
# autorun.inf, which offers to start the browser when the disc is inserted.
#   check-cd-files.sh FOLDER          the two files in FOLDER (scripts/windows in the source)
#   check-cd-files.sh --dist FOLDER   the CD folder windows.sh laid out: also every program,
#                                     library, plugin and translation in it is named in
#                                     OKUBENI.txt, and autorun.inf's program is there
set -euo pipefail
dist=0
if [ "${1:-}" = --dist ]; then dist=1; shift; fi
folder=${1:?usage: check-cd-files.sh [--dist] FOLDER}
status=0
fail() { echo "check-cd-files.sh: $*" >&2; status=1; }
export LC_ALL=C

# Every line ends in CR LF, the last one too, and no CR stands alone.
crlf_only() {
  local f=$1 lf cr crlf
  lf=$(tr -cd '\n' <"$f" | wc -c)
  cr=$(tr -cd '\r' <"$f" | wc -c)
  crlf=$(grep -c $'\r$' "$f" || true)
  [ "$lf" -gt 0 ] && [ "$lf" = "$cr" ] && [ "$lf" = "$crlf" ] && [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ]
}

readme="$folder/OKUBENI.txt"
if [ ! -f "$readme" ]; then
  fail "no OKUBENI.txt in $folder"
else
  [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "OKUBENI.txt has no UTF-8 byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "OKUBENI.txt is not UTF-8"
  crlf_only "$readme" || fail "OKUBENI.txt has lines that do not end in CR LF"
  text=$(tr -d '\r' <"$readme")
  # What a reader needs: how to give the folder, that the program asks and remembers, and
  # which files stay together.
  for phrase in 'dergigez.exe "D:\' 'Hedef' 'program bir katalog klasörü sorar' \
                'hatırlar' 'Birlikte durması gereken dosyalar' 'birbirinden ayırmayın'; do
    grep -qF -- "$phrase" <<<"$text" || fail "OKUBENI.txt does not say '$phrase'"
  done
fi

autorun="$folder/autorun.inf"
if [ ! -f "$autorun" ]; then
  fail "no autorun.inf in $folder"
else
  # Windows reads it in the ANSI code page of the machine: plain ASCII reads alike on all.
  if grep -q $'[^\t\r -~]' "$autorun"; then fail "autorun.inf is not plain ASCII"; fi
  crlf_only "$autorun" || fail "autorun.inf has lines that do not end in CR LF"
  entries=$(tr -d '\r' <"$autorun")
  [ "$(head -n1 <<<"$entries")" = "[autorun]" ] || fail "autorun.inf does not start with [autorun]"
  grep -qx 'open=dergigez.exe' <<<"$entries" || fail "autorun.inf does not open dergigez.exe"
  grep -qx 'icon=dergigez.exe' <<<"$entries" || fail "autorun.inf does not take dergigez.exe's icon"
  grep -qx 'label=.*[^ ].*' <<<"$entries" || fail "autorun.inf has no label"
  [ "$dist" -eq 0 ] || [ -f "$folder/dergigez.exe" ] || fail "autorun.inf opens dergigez.exe, which is not in $folder"
fi

if [ "$dist" -eq 1 ] && [ -f "$readme" ]; then
  [ -f "$folder/translations/qtbase_tr.qm" ] || fail "no translations/qtbase_tr.qm in $folder"
  while IFS= read -r f; do
    name=${f#./}
    name=${name//\//\\}
    grep -qF -- "$name" <<<"$text" || fail "OKUBENI.txt does not name $name among the files that stay together"
  done < <(cd "$folder" && find . -path ./katalog -prune -o -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.qm' -o -name '*.inf' \) -print | sort)
fi
[ "$status" -eq 0 ] && echo "check-cd-files.sh: OKUBENI.txt and autorun.inf in $folder are as the CD needs them"
exit "$status"
