#!/bin/sh
# Renders the skin's pictures from their SVG sources in art/ into skin/.
#
# Usage: tools/render_art.sh [PREFIX]
#   Without PREFIX every picture is rendered; with it only the outputs whose
#   path below skin/ starts with PREFIX (e.g. "ms/" or "common/btn_").
#
# A state of a picture (hot, pushed, selected, ...) is the same source drawn
# with a small stylesheet from art/states/ (or an inline rule) that recolours
# the classes the source marks, so one drawing serves all its states.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
art=$root/art
skin=$root/skin
only=${1:-}
command -v rsvg-convert >/dev/null || {
    echo "render_art.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
count=0

# r SOURCE OUTPUT WIDTH HEIGHT [STYLE ...]
# STYLE is the name of a stylesheet in art/states/ (without .css), a path
# below art/ ending in .css, or a literal CSS rule.
r() {
    src=$1 out=$2 w=$3 h=$4
    shift 4
    case $out in "$only"*) ;; *) return 0 ;; esac
    css=$tmp/style.css
    : >"$css"
    for style in "$@"; do
        if [ -f "$art/states/$style.css" ]; then
            cat "$art/states/$style.css" >>"$css"
        elif [ -f "$art/$style" ]; then
            cat "$art/$style" >>"$css"
        else
            printf '%s\n' "$style" >>"$css"
        fi
    done
    mkdir -p "$(dirname "$skin/$out")"
    rsvg-convert -w "$w" -h "$h" -s "$css" -o "$skin/$out" "$art/$src"
    count=$((count + 1))
}

# --- main window ----------------------------------------------------------
r common/background.svg common/background.png 800 572
for size in 16 32 64 256; do
    r common/logo.svg "common/logo_$size.png" "$size" "$size"
done
r common/logo.svg common/logo.png 64 64
r common/title_logo.svg common/title_logo.png 120 28
r common/logo.svg common/dlg_icon.png 22 22

for b in close min max restore skin menu web net dpi; do
    r "common/btn_$b.svg" "common/btn_${b}_normal.png" 28 28
    if [ "$b" = close ]; then
        r "common/btn_$b.svg" "common/btn_${b}_hot.png" 28 28 close_hot
        r "common/btn_$b.svg" "common/btn_${b}_pushed.png" 28 28 close_pushed
    else
        r "common/btn_$b.svg" "common/btn_${b}_hot.png" 28 28 hot
        r "common/btn_$b.svg" "common/btn_${b}_pushed.png" 28 28 pushed
    fi
done

for t in key light macro cursor dpi; do
    r "common/tab_$t.svg" "common/tab_$t.png" 24 24
    r "common/tab_$t.svg" "common/tab_${t}_selected.png" 24 24 tab_selected
done

r common/check.svg common/check_normal.png 18 18
r common/check.svg common/check_hot.png 18 18 box_hot
r common/check.svg common/check_selected.png 18 18 box_selected
r common/check.svg common/check_disabled.png 18 18 disabled
r common/radio.svg common/radio_normal.png 18 18
r common/radio.svg common/radio_hot.png 18 18 box_hot
r common/radio.svg common/radio_selected.png 18 18 radio_selected
r common/radio.svg common/radio_disabled.png 18 18 disabled
r common/slider_handle.svg common/slider_handle_normal.png 18 18
r common/slider_handle.svg common/slider_handle_hot.png 18 18 knob_hot
r common/slider_handle.svg common/slider_handle_pushed.png 18 18 knob_pushed
for a in down up left right; do
    r "common/arrow_$a.svg" "common/arrow_$a.png" 12 12
done
r common/button.svg common/button_normal.png 100 32
r common/button.svg common/button_hot.png 100 32 button_hot
r common/button.svg common/button_pushed.png 100 32 button_pushed
r common/button.svg common/button_disabled.png 100 32 button_disabled
r common/profile.svg common/profile_normal.png 120 36
r common/profile.svg common/profile_hot.png 120 36 profile_hot
r common/profile.svg common/profile_selected.png 120 36 profile_selected
r common/msg_info.svg common/msg_info.png 40 40
r common/msg_question.svg common/msg_question.png 40 40

# --- skin chooser: backgrounds offered and their thumbnails ---------------
r theme/thumb.svg theme/thumb_0.png 72 52
n=1
for theme in crimson violet amber emerald; do
    r common/background.svg "theme/bg_$n.png" 800 572 "theme/$theme.css"
    r theme/thumb.svg "theme/thumb_$n.png" 72 52 "theme/$theme.css"
    n=$((n + 1))
done

# --- menus -----------------------------------------------------------------
r common/menu_exit.svg common/menu_exit.png 16 16
for m in mouse dpi combo media system fire enable keyboard macro; do
    r "ms/menu_$m.svg" "ms/menu_$m.png" 16 16
done
for m in delay delete export import key mouse_left mouse_middle mouse_right \
    new rename; do
    r "r931/menu_$m.svg" "r931/menu_$m.png" 16 16
done

# --- buttons page ----------------------------------------------------------
r ms/mouse_body.svg ms/mouse_body.png 170 300
r ms/mouse_floor.svg ms/mouse_floor.png 200 30
# Each button's overlay, laid over the mouse picture at the same size:
# picture name : zone of the drawing
for pair in left:z_left wheel:z_wheel right:z_right forward:z_forward \
    back:z_back dpi:z_dpi dpi1:z_dpi1; do
    name=${pair%%:*} zone=${pair#*:}
    r ms/key_zones.svg "ms/key_${name}_normal.png" 170 300 \
        "#$zone { opacity: 1; stroke: #19b8ee; stroke-opacity: 0.25; stroke-width: 1.5; }"
    r ms/key_zones.svg "ms/key_${name}_down.png" 170 300 \
        "#$zone { opacity: 1; fill: url(#lit); stroke: #7fe0ff; stroke-width: 2; filter: url(#glow); }"
done
# small badges of the same buttons, for lists and menus
for pair in left:z_left wheel:z_wheel right:z_right forward:z_forward \
    back:z_back dpi:z_dpi dpi1:z_dpi1; do
    name=${pair%%:*} zone=${pair#*:}
    r ms/key_badge.svg "ms/badge_${name}.png" 40 40 \
        "#$zone { fill: #19b8ee; filter: url(#glow); }"
done

# --- DPI page and colour palette -------------------------------------------
# the 30 preset colours of the palette dialog, by index
i=0
for c in FF0000 00F6FF 6CFF00 7E00FF 008AFF 2400FF ADFE00 FE5400 FE8300 8300E7 \
    B700AC FEB300 FEF500 FF0000 FF00F6 21B309 48B1FA FA48A4 FDFDFC 4900E7 \
    FFC480 000000 1B48A3 1B1A77 4877A3 76A348 ACD55B 7576D2 7675FF 4776A4; do
    r ms/swatch.svg "ms/dpi_color_$i.png" 24 24 ".swatch { fill: #$c; }"
    i=$((i + 1))
done
r ms/dpi_stage.svg ms/dpi_stage.png 36 36

# --- lighting page ---------------------------------------------------------
for m in 0 1 2 3; do
    r "ms/light_mode_$m.svg" "ms/light_mode_$m.png" 64 64
    r "ms/light_mode_$m.svg" "ms/light_mode_${m}_hot.png" 64 64 mode_hot
    r "ms/light_mode_$m.svg" "ms/light_mode_${m}_selected.png" 64 64 mode_selected
done

# --- macro page ------------------------------------------------------------
r r931/record_active.svg r931/record_check_hot.png 32 32
r r931/record_idle.svg r931/model_select_normal.png 32 32
for i in down up mouse key delay; do
    r "r931/macro_$i.svg" "r931/macro_$i.png" 16 16
done
for c in up down top bottom delete clear add edit save insert; do
    r "r931/btn_$c.svg" "r931/btn_$c.png" 24 24
done

# --- the package's icon for the desktop's menus (hicolor theme) -------------
# Written to packaging/icons/ rather than the skin; select them with the
# prefix "../packaging/".
for size in 48 128 256; do
    r common/logo.svg "../packaging/icons/r931_$size.png" "$size" "$size"
done

echo "render_art.sh: $count picture(s) written below $skin"
