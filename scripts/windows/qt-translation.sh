#!/usr/bin/env bash
# Qt's own Turkish texts for the programs on the CD: the contexts of Debian's qtbase_tr.qm that
# the windows of our programs can show (the folder chooser and its file list, message boxes and
# button boxes, the text fields' and scroll bars' context menus with their key names, file and
# process errors, the names a screen reader reads for actions), each message as it is there; the
# rest (networking, SQL, printing, XML, regular expression errors, other platforms' themes) is
# left out. Made with Qt's own lconvert; the result is read back and compared with what was kept.
#
#   bash scripts/windows/qt-translation.sh IN.qm OUT.qm
set -euo pipefail
in="$1"
out="$2"
lconvert=/usr/lib/qt6/bin/lconvert
[ -x "$lconvert" ] || { echo "qt-translation.sh: $lconvert is missing (Debian package qt6-l10n-tools)" >&2; exit 1; }
contexts=(
  CloseButton QAbstractSpinBox QAccessibleActionInterface QApplication QComboBox QCoreApplication
  QDialog QDialogButtonBox QFile QFileDevice QFileDialog QFileSystemModel QGuiApplication QIODevice
  QImageReader QImageWriter QInputDialog QLineEdit QMessageBox QPlatformTheme QProcess QSaveFile
  QScrollBar QShortcut QStandardPaths QTabBar QUnicodeControlCharacterMenu QWidget QWidgetTextControl
)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$lconvert" -i "$in" -o "$work/all.ts"
# lconvert writes each context as a block from <context> to </context> with its <name> line first.
keep="$(printf '%s\n' "${contexts[@]}")"
awk -v keep="$keep" '
  BEGIN { n = split(keep, k, "\n"); for (i = 1; i <= n; i++) wanted[k[i]] = 1 }
  /^<context>$/ { block = $0 "\n"; inside = 1; next }
  inside {
    block = block $0 "\n"
    if (match($0, /^    <name>.*<\/name>$/)) { name = substr($0, 11, length($0) - 17) }
    if ($0 == "</context>") { if (name in wanted) { printf "%s", block; found[name] = 1 } inside = 0 }
    next
  }
  { print }
  END { for (c in wanted) if (!(c in found)) { print "qt-translation.sh: no context " c > "/dev/stderr"; bad = 1 } exit bad }
' "$work/all.ts" >"$work/kept.ts"
"$lconvert" -i "$work/kept.ts" -o "$out"
"$lconvert" -i "$out" -o "$work/back.ts"
cmp -s "$work/kept.ts" "$work/back.ts" ||
  { echo "qt-translation.sh: $out does not read back as the contexts kept" >&2; diff "$work/kept.ts" "$work/back.ts" | head >&2; exit 1; }
