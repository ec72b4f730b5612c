#!/usr/bin/env bash
# Draws the five sign-in backgrounds with ImageMagick into src/assets/login/ (the sign-in
# screen cross-fades through them). Deterministic (fixed seeds); rerun after changing it.
set -euo pipefail
cd "$(dirname "$0")/.."

out=src/assets/login
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

source scripts/art-common.sh
HORIZON=600
GLOW_NEAR_BLUR=5 GLOW_NEAR_GAIN=2.0 GLOW_FAR_BLUR=18 GLOW_FAR_GAIN=1.5
CLOUD_OCTAVES=(50x120 140x320 380x800)
CLOUD_LEVEL=42%,70%

# The pictures lie under a 30 % veil and a blurred card: a modest JPEG keeps them small.
save_jpeg() {
  convert "$1" -strip -resize 1440x900 -sampling-factor 4:2:0 -quality 78 -interlace JPEG "$2"
}

# A light scattered glow around (x, y).
sun_glow() { # x y radius colour file
  convert -size $((2 * $3))x$((2 * $3)) radial-gradient:"$4"-'rgba(0,0,0,0)' "$tmp/glow.png"
  convert "$5" "$tmp/glow.png" -geometry +$(($1 - $3))+$(($2 - $3)) -compose screen -composite "$5"
}

# Rows of lights in perspective from the foreground towards the horizon.
light_rows() { # vanishing-x spread colour step → draw commands
  awk -v vx="$1" -v spread="$2" -v colour="$3" -v z="$HORIZON" -v h="$H" -v step="$4" 'BEGIN {
    for (i = 0; i <= 30; i++) {
      t = (i / 30.0) ^ 2.0; y = int(z + 10 + (h - z + 80) * t); r = 0.8 + 3.6 * t;
      for (side = -1; side <= 1; side += 2) {
        x = int(vx + side * (30 + spread * t));
        if (i % step == 0) printf "fill %s circle %d,%d %d,%.1f ", colour, x, y, x, y + r;
      }
    }
  }'
}

scatter_lights() { # seed count top spread → draw commands
  awk -v seed="$1" -v n="$2" -v top="$3" -v spread="$4" -v w="$W" 'BEGIN {
    srand(seed);
    for (i = 0; i < n; i++) {
      x = int(rand() * w); y = top + int(rand() * rand() * spread);
      printf "fill rgb(255,%d,%d) circle %d,%d %d,%.1f ", 170 + int(rand() * 60), 90 + int(rand() * 60), x, y, x, y + 0.9;
    }
  }'
}

# 1: sunrise over a sea of cloud, seen from cruise.
sky '#0d1f4a' '#f2a35c' '#f6d2a8' "$tmp/s1.png"
sun_glow 1040 600 420 'rgba(255,214,150,0.85)' "$tmp/s1.png"
cloud_deck 101 610 1000 '#f3c9a4' "$tmp/c1.png"
cloud_deck 104 700 1000 '#d99a86' "$tmp/c1b.png"
convert "$tmp/s1.png" "$tmp/c1.png" -compose over -composite "$tmp/c1b.png" -compose over -composite "$tmp/p1.png"
save_jpeg "$tmp/p1.png" "$out/1.jpg"

# 2: a clear afternoon at altitude, contrails above a distant cumulus layer.
sky '#0b3a7a' '#6fa8dc' '#cfe2f3' "$tmp/s2.png"
cloud_deck 201 690 1000 '#f4f8ff' "$tmp/c2.png"
convert "$tmp/s2.png" "$tmp/c2.png" -compose over -composite \
  -stroke 'rgba(255,255,255,0.55)' -strokewidth 5 -draw "line 120,420 1480,150" \
  -stroke 'rgba(255,255,255,0.35)' -strokewidth 9 -draw "line 300,90 1560,380" -blur 0x1.2 "$tmp/p2.png"
save_jpeg "$tmp/p2.png" "$out/2.jpg"

# 3: night on the apron, blue taxiway edges and a green centre line to the horizon.
sky '#02040b' '#101c36' '#03050a' "$tmp/s3.png"
convert -size 400x250 xc:black -fill '#33405e' -draw "ellipse 200,$((HORIZON / 4)) 160,8 0,360" \
  -blur 0x10 -resize ${W}x${H}! "$tmp/terminal.png"
convert "$tmp/s3.png" "$tmp/terminal.png" -compose screen -composite "$tmp/s3b.png"
glow_points "$tmp/s3b.png" "$(light_rows 560 620 '#4f7dff' 1) $(light_rows 560 2 '#3dff8a' 2) $(scatter_lights 31 140 $((HORIZON - 6)) 24)" "$tmp/p3.png"
save_jpeg "$tmp/p3.png" "$out/3.jpg"

# 4: dawn over ridges in haze, a valley approach.
sky '#1b2a4e' '#e9b7a1' '#6d6a86' "$tmp/s4.png"
convert "$tmp/s4.png" \
  -fill '#7d7f9e' -draw "polygon 0,$H 0,640 200,580 380,620 560,540 760,610 980,560 1180,620 1400,570 $W,610 $W,$H" \
  -fill '#4e5378' -draw "polygon 0,$H 0,720 240,650 470,700 700,630 900,700 1120,660 1360,720 $W,680 $W,$H" \
  -fill '#262b49' -draw "polygon 0,$H 0,820 300,760 520,810 820,740 1080,820 1320,780 $W,830 $W,$H" \
  -blur 0x1.5 "$tmp/p4.png"
save_jpeg "$tmp/p4.png" "$out/4.jpg"

# 5: twilight over a coastline, city lights along the shore.
sky '#120f3a' '#b8577a' '#0b1630' "$tmp/s5.png"
convert "$tmp/s5.png" -fill '#070b18' \
  -draw "polygon 0,$H 0,690 260,660 520,700 760,672 $W,705 $W,$H" "$tmp/s5b.png"
glow_points "$tmp/s5b.png" "$(scatter_lights 51 420 662 40) $(scatter_lights 52 160 700 120)" "$tmp/p5.png"
save_jpeg "$tmp/p5.png" "$out/5.jpg"

ls -l "$out"
