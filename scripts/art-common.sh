# shellcheck shell=bash
# shellcheck disable=SC2154 # $tmp, HORIZON, GLOW_* and CLOUD_* come from the sourcing script
# Drawing helpers shared by scripts/make-art.sh and scripts/make-login-art.sh (sourced, not run).
# Pictures are W x H with the horizon at HORIZON; temporary files go to $tmp. Each script sets
# its own softness of glowing points (GLOW_*) and texture of cloud noise (CLOUD_*).
W=1600
H=1000

# A vertical sky gradient through three colours, the middle one at the horizon.
sky() { # top horizon ground file
  convert -size "${W}x${HORIZON}" gradient:"$1"-"$2" \
    \( -size "${W}x$((H - HORIZON))" gradient:"$2"-"$3" \) -append "$4"
}

# Soft glowing points: a sharp layer plus two blurred copies, screened over the base.
glow_points() { # base draw-commands file
  convert -size ${W}x${H} xc:black -draw "$2" "$tmp/pts.png"
  convert "$tmp/pts.png" -blur 0x"$GLOW_NEAR_BLUR" -evaluate multiply "$GLOW_NEAR_GAIN" "$tmp/pts-b1.png"
  convert "$tmp/pts.png" -blur 0x"$GLOW_FAR_BLUR" -evaluate multiply "$GLOW_FAR_GAIN" "$tmp/pts-b2.png"
  convert "$1" "$tmp/pts-b2.png" -compose screen -composite \
    "$tmp/pts-b1.png" -compose screen -composite \
    "$tmp/pts.png" -compose screen -composite "$3"
}

# Cloud-like noise: three octaves of smoothed random noise (CLOUD_OCTAVES, coarse to fine),
# stretched sideways like a deck seen from the side, then cut at CLOUD_LEVEL so that gaps open
# between the clouds.
cloud_noise() { # seed file
  local o=$tmp/octave
  convert -seed "$1" -size "${CLOUD_OCTAVES[0]}" xc: +noise Random -channel G -separate +channel -blur 0x2.5 -resize ${W}x${H}! "$o-1.png"
  convert -seed $(($1 + 1)) -size "${CLOUD_OCTAVES[1]}" xc: +noise Random -channel G -separate +channel -blur 0x2.5 -resize ${W}x${H}! "$o-2.png"
  convert -seed $(($1 + 2)) -size "${CLOUD_OCTAVES[2]}" xc: +noise Random -channel G -separate +channel -blur 0x2 -resize ${W}x${H}! "$o-3.png"
  convert "$o-1.png" "$o-1.png" "$o-1.png" "$o-2.png" "$o-2.png" "$o-3.png" -evaluate-sequence mean \
    -auto-level -level "$CLOUD_LEVEL" "$2"
}

# A layer of clouds between two heights, tinted.
cloud_deck() { # seed top bottom tint file
  cloud_noise "$1" "$tmp/noise.png"
  convert -size 400x250 xc:black -fill white \
    -draw "rectangle 0,$(($2 / 4)) 400,$(($3 / 4))" -blur 0x10 -resize ${W}x${H}! "$tmp/band.png"
  convert "$tmp/noise.png" "$tmp/band.png" -compose multiply -composite "$tmp/alpha.png"
  convert -size ${W}x${H} xc:"$4" "$tmp/alpha.png" -alpha off -compose copy_opacity -composite "$5"
}
