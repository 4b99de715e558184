#!/bin/sh
# Runs the built dergiduzen under Xvfb on a demo folder and drives it as a user does (xdotool):
# saves PNGs of the manager, the new issue wizard and the record window, creates an issue with the
# wizard, adds a record to it, and checks with `dergi` that the file holds that record.
#
# usage: editor/screenshot.sh [BUILD_DIR] [OUTPUT_DIR]
#   BUILD_DIR   the build folder holding editor/dergiduzen and tools/dergi/dergi (default: build)
#   OUTPUT_DIR  where the PNGs go (default: screenshots)
# Needs Xvfb, xdotool, xwd (x11-apps) and xwdtopnm/pnmtopng (netpbm). Exits 77 when one is missing.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-screenshots}
editor="$build/editor/dergiduzen"
dergi="$build/tools/dergi/dergi"

[ -x "$editor" ] || { echo "screenshot.sh: $editor is not built" >&2; exit 1; }
[ -x "$dergi" ] || { echo "screenshot.sh: $dergi is not built" >&2; exit 1; }
failure_png=editor-failure.png
. "$here/scripts/xvfb-session.sh"

# The application folder is the executable's folder: a copy of the program beside the demo issue.
app="$work/app"
mkdir -p "$app"
cp "$editor" "$app/dergiduzen"
"$dergi" create "$app/12.mdb" >/dev/null
"$dergi" add "$app/12.mdb" "Winamp 2.76" "MP3 ve CD çalar; çalma listeleri, eşitleyici" >/dev/null
"$dergi" add "$app/12.mdb" "Acrobat Reader 5" "PDF belgelerini okur ve yazdırır" >/dev/null
"$dergi" add "$app/12.mdb" "Nero Burning ROM" "CD yazma programı" >/dev/null
"$dergi" add "$app/12.mdb" "WinZip 8.1" "Sıkıştırılmış arşivleri açar ve yaratır" >/dev/null

start_xvfb

# The window of that title, once it is shown.
window() {
    xdotool search --sync --onlyvisible --name "^$1\$" | tail -n 1
}
# Clicks a point of a window given in twips (15 to a pixel at 96 dpi).
click() {  # window id, left, top in twips
    xdotool mousemove --window "$1" $(($2 / 15)) $(($3 / 15)) click 1
    sleep 0.3
}

"$app/dergiduzen" &
app_pid=$!
manager=$(window "Zarvo CD Gezgini Database Editörü")
shot "$manager" editor-manager.png

# Boş Veritabanı Yarat: the wizard; type the new issue's name and create it.
click "$manager" 3360 720
wizard=$(window "Yeni Dergi Veritabanı Yaratma Sihirbazı")
click "$wizard" 1800 720
xdotool type --delay 50 "Eylül 2001"
shot "$wizard" editor-wizard.png
click "$wizard" 3480 720
# Creation syncs the file and its folder; on a busy machine that takes a while.
i=0
until [ -f "$app/Eylül 2001.mdb" ]; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "screenshot.sh: the wizard created no file" >&2; exit 1; }
    sleep 0.1
done

# The record window: the visible window of the editor's title that is not the manager.
recordWindow() {
    i=0
    while :; do
        id=$(xdotool search --onlyvisible --name "^Zarvo CD Gezgini Database Editörü\$" | grep -vx "$manager" | tail -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return; }
        i=$((i + 1)); [ $i -lt 100 ] || { echo "screenshot.sh: no record window" >&2; exit 1; }
        sleep 0.1
    done
}
# Answers a message box of that title with Enter (its default button).
answer() {
    box=$(window "$1")
    xdotool windowfocus --sync "$box"
    xdotool key Return
    sleep 0.3
}

# The list is sorted: 12.mdb, then Eylül 2001.mdb. Open the new issue by a double-click on it.
xdotool mousemove --window "$manager" 60 56 click --repeat 2 --delay 80 1
records=$(recordWindow)
answer "Error"  # the new issue has no records yet: "Kayıt Bulunamadı" on the first tick
click "$records" 4440 3600      # Yeni Kayıt
click "$records" 6000 500       # the name field
xdotool type --delay 30 "Şifreleyici 1.0"
click "$records" 6000 1600      # the description field
xdotool type --delay 30 "Dosyaları şifreler ve çözer"
click "$records" 5880 3600      # Kaydet
i=0
until "$dergi" dump "$app/Eylül 2001.mdb" tbldata | grep -q "Şifreleyici 1.0"; do
    i=$((i + 1)); [ $i -lt 50 ] || fail "the record typed into the record window is not in the file"
    sleep 0.2
done
echo "the new issue holds the record added in the record window"
click "$records" 5880 4800      # Kapat

# The record window on the demo issue, with a record selected.
xdotool mousemove --window "$manager" 60 40 click --repeat 2 --delay 80 1
records=$(recordWindow)
sleep 1.5  # the issue opens on the first tick of the window's timer
click "$records" 1000 1100      # the first entry of the list
shot "$records" editor-records.png
click "$records" 5880 4800      # Kapat
