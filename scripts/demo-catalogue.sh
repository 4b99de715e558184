#!/usr/bin/env bash
# Makes a small demo catalogue of issue databases in FOLDER with the dergi tool:
#   scripts/demo-catalogue.sh DERGI_TOOL FOLDER
set -euo pipefail
dergi="$1"
folder="$2"
mkdir -p "$folder"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
make_issue() {
  local issue="$1"
  shift
  local file="$folder/$issue.mdb"
  [ -e "$file" ] && return 0
  printf 'progad,aciklama\n' >"$work/$issue.csv"
  printf '%s\n' "$@" >>"$work/$issue.csv"
  "$dergi" create "$file"
  "$dergi" import "$file" "$work/$issue.csv" >/dev/null
}
make_issue "Sayı 41" \
  '"Ağ İzleyici 2.1","Ağdaki bilgisayarları ve trafiği gösterir."' \
  '"Kâğıt Şablonu","Mektup, zarf ve etiket şablonları."' \
  '"Çizim Ustası","Vektör çizim programı; Türkçe menüler."' \
  '"Şifre Kasası","Parolalarınızı şifreli bir kasada saklar."'
make_issue "Sayı 42" \
  '"Ses Düzenleyici","Kayıt, kesme ve efektler için ses programı."' \
  '"Öğrenci Takvimi","Ders programı ve ödev hatırlatıcı."' \
  '"WinZip-Türkçe","Sıkıştırma aracının Türkçe sürümü."' \
  '"Ağ İzleyici 2.2","Yeni sürüm: kablosuz ağları da tarar."'
make_issue "Sayı 43" \
  '"Işık Oyunu","Bulmaca oyunu; 60 bölüm."' \
  '"İnternet Hızlandırıcı","Bağlantı ayarlarını iyileştirir."' \
  '"Ünite Çevirici","Birim çevirme aracı."'
echo "demo catalogue in $folder"
