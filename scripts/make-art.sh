#!/usr/bin/env bash
# Draws CrewDesk's own pictures with ImageMagick: the boot-splash backgrounds, the logo and
# the application icons under public/. Deterministic (fixed seeds); rerun after changing it.
set -euo pipefail
cd "$(dirname "$0")/.."

out=public
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out/boot-splash" "$out/icons-v2"

source scripts/art-common.sh
HORIZON=560
GLOW_NEAR_BLUR=6 GLOW_NEAR_GAIN=2.2 GLOW_FAR_BLUR=22 GLOW_FAR_GAIN=1.6
CLOUD_OCTAVES=(60x140 160x360 420x900)
CLOUD_LEVEL=46%,72%

# Strips metadata and timestamps so that a rerun gives the same bytes.
save_png() { # input output [convert options...]
  local input=$1 output=$2
  shift 2
  convert "$input" -strip -depth 8 "$@" -define png:exclude-chunks=date,time \
    -define png:compression-level=9 "$output"
}

# Backgrounds are shown dimmed behind a scrim: 256 dithered colours are plenty and keep
# each file small.
save_background() {
  save_png "$1" "$2" -resize 1440x900 -dither FloydSteinberg -colors 200
}

# Runway edge, centre-line and approach lights in perspective towards (vx, HORIZON).
runway_lights() { # vanishing-x → draw commands on stdout
  local vx=$1 cmds="" i t y half r
  for i in $(seq 0 26); do
    t=$(awk -v i="$i" 'BEGIN { printf "%.4f", (i / 26.0) ^ 2.2 }')
    y=$(awk -v t="$t" -v h="$H" -v z="$HORIZON" 'BEGIN { printf "%d", z + 6 + (h - z + 120) * t }')
    half=$(awk -v t="$t" 'BEGIN { printf "%d", 8 + 520 * t }')
    r=$(awk -v t="$t" 'BEGIN { printf "%.1f", 0.8 + 4.5 * t }')
    cmds+="fill #fff4d6 circle $((vx - half)),$y $((vx - half)),$(awk -v y="$y" -v r="$r" 'BEGIN{printf "%d", y + r}') "
    cmds+="fill #fff4d6 circle $((vx + half)),$y $((vx + half)),$(awk -v y="$y" -v r="$r" 'BEGIN{printf "%d", y + r}') "
    if ((i % 2 == 0)); then
      cmds+="fill #e8f1ff circle $vx,$y $vx,$(awk -v y="$y" -v r="$r" 'BEGIN{printf "%d", y + r * 0.7}') "
    fi
  done
  printf '%s' "$cmds"
}

# Scattered stars above the horizon, seeded.
stars() { # seed count → draw commands
  awk -v seed="$1" -v n="$2" -v w="$W" -v z="$HORIZON" 'BEGIN {
    srand(seed);
    for (i = 0; i < n; i++) {
      x = int(rand() * w); y = int(rand() * rand() * (z - 40)); r = (rand() < 0.08) ? 1.6 : 0.7;
      printf "fill rgb(%d,%d,255) circle %d,%d %d,%.1f ", 200 + int(rand() * 55), 210 + int(rand() * 45), x, y, x, y + r;
    }
  }'
}

# Orange town lights scattered along the horizon, seeded.
town_lights() { # seed count → draw commands
  awk -v seed="$1" -v n="$2" -v w="$W" -v z="$HORIZON" 'BEGIN {
    srand(seed);
    for (i = 0; i < n; i++) {
      x = int(rand() * w); y = z + 4 + int(rand() * rand() * 60);
      printf "fill rgb(255,%d,%d) circle %d,%d %d,%.1f ", 150 + int(rand() * 60), 60 + int(rand() * 40), x, y, x, y + 0.8;
    }
  }'
}

# 1: night approach, runway lights converging on the horizon under a starry sky.
sky '#030814' '#1c3157' '#04070f' "$tmp/s1.png"
convert -size 400x250 xc:black -fill '#4a3028' -draw "ellipse 200,$((HORIZON / 4)) 120,7 0,360" \
  -blur 0x9 -resize ${W}x${H}! "$tmp/cityglow.png"
convert "$tmp/s1.png" "$tmp/cityglow.png" -compose screen -composite "$tmp/s1b.png"
glow_points "$tmp/s1b.png" "$(stars 11 260) $(town_lights 12 160) $(runway_lights 800)" "$tmp/p1.png"
save_background "$tmp/p1.png" "$out/boot-splash/1.png"

# 2: dusk above a cloud deck, the last light on the horizon.
sky '#0b1533' '#c8643c' '#2a1b2e' "$tmp/s2.png"
cloud_deck 22 600 1000 '#3b2a45' "$tmp/c2.png"
cloud_deck 23 520 700 '#f0a070' "$tmp/c2b.png"
convert "$tmp/s2.png" "$tmp/c2b.png" -compose over -composite "$tmp/c2.png" -compose over -composite \
  -modulate 92,95 "$tmp/p2.png"
glow_points "$tmp/p2.png" "$(stars 21 60 | cut -c1-4000)" "$tmp/p2g.png"
save_background "$tmp/p2g.png" "$out/boot-splash/2.png"

# 3: moonlit cloud layers at cruise, stars overhead.
sky '#020611' '#16284a' '#0c1628' "$tmp/s3.png"
convert -size 700x700 radial-gradient:'rgba(190,210,255,0.5)'-'rgba(0,0,0,0)' -blur 0x40 "$tmp/moonglow.png"
convert "$tmp/s3.png" "$tmp/moonglow.png" -geometry +980-120 -compose screen -composite \
  -fill '#eef3ff' -draw "circle 1330,230 1330,262" "$tmp/s3b.png"
cloud_deck 31 640 1000 '#2b3f66' "$tmp/c3.png"
cloud_deck 32 760 1000 '#41598a' "$tmp/c3b.png"
convert "$tmp/s3b.png" "$tmp/c3.png" -compose over -composite "$tmp/c3b.png" -compose over -composite "$tmp/p3.png"
glow_points "$tmp/p3.png" "$(stars 33 220)" "$tmp/p3g.png"
save_background "$tmp/p3g.png" "$out/boot-splash/3.png"

# 4: blue hour, a departing aircraft's navigation lights and strobe trail.
sky '#07122b' '#2f5f9a' '#0a1424' "$tmp/s4.png"
trail=""
for i in $(seq 0 24); do
  x=$((260 + i * 34)); y=$((820 - i * 22))
  trail+="fill rgba(255,255,255,$(awk -v i="$i" 'BEGIN{printf "%.2f", 0.15 + i / 34}')) circle $x,$y $x,$((y + 2)) "
done
trail+="fill #ff3b3b circle 1092,280 1092,285 fill #3bff7a circle 1124,262 1124,267 fill #ffffff circle 1108,270 1108,276 "
convert "$tmp/s4.png" -fill '#050a14' -draw "polygon 0,$H 0,700 220,660 420,690 700,640 980,672 1260,630 $W,668 $W,$H" "$tmp/s4b.png"
glow_points "$tmp/s4b.png" "$(stars 41 140) $trail" "$tmp/p4.png"
save_background "$tmp/p4.png" "$out/boot-splash/4.png"

# 5: polar night, a green aurora over a mountain ridge and an airport beacon.
sky '#020812' '#0f2a3a' '#03070c' "$tmp/s5.png"
convert -size 400x250 -seed 51 plasma:fractal -colorspace gray -blur 0x10 -auto-level -resize ${W}x${H}! "$tmp/an.png"
convert -size 400x250 xc:black -fill white \
  -draw "path 'M 0,107 C 100,45 225,130 400,60 L 400,82 C 225,150 100,75 0,130 Z'" -blur 0x18 \
  -resize ${W}x${H}! "$tmp/ab.png"
convert "$tmp/an.png" "$tmp/ab.png" -compose multiply -composite -level 10%,70% "$tmp/aa.png"
convert -size ${W}x${H} xc:'#3dffb0' "$tmp/aa.png" -alpha off -compose copy_opacity -composite "$tmp/aurora.png"
convert "$tmp/s5.png" "$tmp/aurora.png" -compose screen -composite \
  -fill '#02050a' -draw "polygon 0,$H 0,640 160,560 300,620 460,500 620,600 760,540 900,610 1080,520 1240,600 1420,540 $W,600 $W,$H" \
  "$tmp/s5b.png"
glow_points "$tmp/s5b.png" "$(stars 52 200) fill #ffd27a circle 760,548 760,552 fill #9fe8ff circle 760,560 760,563" "$tmp/p5.png"
save_background "$tmp/p5.png" "$out/boot-splash/5.png"

# The CrewDesk mark: an open ring (a "C") with an aircraft climbing out of its gap, drawn
# as a white glyph on transparency and laid over the brand gradient.
convert -size 1024x1024 xc:none -fill none -stroke white -strokewidth 84 -draw "circle 512,512 812,512" \
  \( -size 1024x1024 xc:none -fill black -draw "polygon 512,512 1024,180 1024,844" \) \
  -compose dst_out -composite \
  -compose over -stroke none -fill '#fc2f70' -draw "circle 262,512 262,548" \
  -fill white -draw "translate 540,500 rotate 45 scale 1.3,1.3 polygon 0,-170 16,-140 20,-40 160,30 160,56 20,20 16,100 64,136 64,156 8,144 0,160 -8,144 -64,156 -64,136 -16,100 -20,20 -160,56 -160,30 -20,-40 -16,-140" \
  "$tmp/glyph.png"
convert -size 1024x1024 gradient:'#2f8cff'-'#0a2a66' -distort SRT 30 "$tmp/brand.png"
convert -size 1024x1024 xc:black -fill white -draw "roundrectangle 0,0 1023,1023 220,220" "$tmp/mask-rounded.png"
convert "$tmp/brand.png" "$tmp/mask-rounded.png" -alpha off -compose copy_opacity -composite \
  "$tmp/glyph.png" -compose over -composite "$tmp/mark.png"
# Maskable: full bleed, the glyph shrunk into the central safe zone.
convert "$tmp/brand.png" \( "$tmp/glyph.png" -resize 74% \) -gravity center -compose over -composite \
  "$tmp/mark-maskable.png"

convert "$tmp/mark.png" -resize 512x512 "$tmp/logo.png"; save_png "$tmp/logo.png" "$out/logo.png"
convert "$tmp/mark.png" -resize 192x192 "$tmp/i192.png"; save_png "$tmp/i192.png" "$out/icons-v2/icon-192.png"
cp "$out/logo.png" "$out/icons-v2/icon-512.png"
convert "$tmp/mark-maskable.png" -resize 512x512 "$tmp/im.png"; save_png "$tmp/im.png" "$out/icons-v2/icon-maskable-512.png"

ls -l "$out/boot-splash" "$out/logo.png" "$out/icons-v2"
