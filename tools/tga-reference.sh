#!/usr/bin/env bash
# Writes the TGA reference table the picture tests compare against: small files of every TGA kind
# the engine reads, made by `convert` (the picture tool content authors use, Debian package
# imagemagick), and the pixels `convert` reads back from each of them.
#
#   tools/tga-reference.sh [folder]     default: tests/data/tga
#
# How: one 5 x 3 RGBA picture of eight colours (distinct red, green and blue; alpha of 255, 160,
# 100, 40 and 0; runs of equal pixels for the RLE packets) is written by `convert` as
#   tc24, tc32, tc16 (5 bits, 1 alpha bit), tc15   true colour of 24, 32, 16 and 15 bits
#   mapped, mapped16                               colour-mapped: 8-bit indexes, 24- and 16-bit map
#   grey                                           8-bit grey
# each plain and with `-compress RLE`, and each in the four origins (`-orient BottomLeft`, the
# default, TopLeft, TopRight, BottomRight). `convert` never writes a 15-bit file: tc15 is its
# opaque 16-bit file with the header's depth byte set to 15. Two more files ask about alpha (see
# extras below). Then `convert FILE -depth 8 rgba:-` reads each file back; pixels.txt gets a line
# per file:
#   NAME WIDTH HEIGHT AARRGGBB...      (pixels row by row from the top left)
# Each file is also put into the TGA reader's fuzz corpus (fuzz/corpus/image_tga/, named by its
# SHA-1). The files and pixels.txt are committed; run again only to rebuild them (with the 6.9
# series of that tool: it reads a TGA's rows in the order the file stores them).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-tests/data/tga}

if ! convert -version 2>/dev/null | grep -q '^Version: .* 6\.9'; then
  echo "tools/tga-reference.sh: convert 6.9 is needed (apt-get install imagemagick)" >&2
  exit 1
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The picture, RGBA row by row:  A A A B C / D E E F F / F G H H H
A='\xc8\x1e\x5a\xff' B='\x20\xe0\x98\xa0' C='\xf0\x80\x10\x28' D='\x10\x40\xf8\xff'
E='\x90\xf0\x30\x00' F='\x60\x08\xc0\xff' G='\xe8\xe8\x20\x64' H='\x38\x70\xa8\xff'
printf %b "$A$A$A$B$C$D$E$E$F$F$F$G$H$H$H" | convert -size 5x3 -depth 8 rgba:- "$work/source.png"

# name|convert options|header bytes to set afterwards (offset=value ...)
kinds=(
  "tc24|-alpha off|"
  "tc32||"
  "tc16|-depth 5|"
  "tc15|-depth 5 -alpha off|16=0x0f"
  "mapped|-type Palette|"
  "mapped16|-type Palette -depth 5|"
  "grey|-alpha off -type Grayscale|"
)
origins=("bottom-left|BottomLeft" "top-left|TopLeft" "top-right|TopRight" "bottom-right|BottomRight")
# Two headers that ask about alpha: a 15-bit file that names one alpha bit (its top bit is read as
# alpha), and 16-bit map entries under a header that names 8 alpha bits (the entries stay opaque).
extras=(
  "tc15-alpha-bit|-depth 5|16=0x0f"
  "mapped16-alpha-bits|-type Palette -depth 5|17=0x08"
)

# make NAME ORIENT "OPTIONS" "PATCHES": one file and its line of pixels.
make() {
  local file="$out/$1.tga" options patches size pixels patch
  read -r -a options <<<"$3"
  read -r -a patches <<<"$4"
  convert "$work/source.png" "${options[@]}" -orient "$2" "$file"
  for patch in "${patches[@]}"; do
    printf %b "\\x$(printf %02x "${patch#*=}")" | dd of="$file" bs=1 seek="${patch%%=*}" conv=notrunc status=none
  done
  size=$(convert "$file" -format '%w %h' info:)
  pixels=$(convert "$file" -depth 8 rgba:- | od -An -v -tx1 | tr -s ' \n' ' ' |
    awk '{ for (i = 1; i + 3 <= NF; i += 4) printf " %s%s%s%s", toupper($(i+3)), toupper($i), toupper($(i+1)), toupper($(i+2)) }')
  echo "$1.tga $size$pixels" >>"$out/pixels.txt"
  cp "$file" "fuzz/corpus/image_tga/$(sha1sum "$file" | cut -d' ' -f1)"
}

rm -f "$out"/*.tga "$out/pixels.txt"
for kind in "${kinds[@]}"; do
  IFS='|' read -r name options patches <<<"$kind"
  for rle in "" "-rle"; do
    for origin in "${origins[@]}"; do
      make "$name$rle-${origin%%|*}" "${origin#*|}" "$options${rle:+ -compress RLE}" "$patches"
    done
  done
done
for kind in "${extras[@]}"; do
  IFS='|' read -r name options patches <<<"$kind"
  make "$name-bottom-left" BottomLeft "$options" "$patches"
done
echo "$(wc -l <"$out/pixels.txt") files in $out"
