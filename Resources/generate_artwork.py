#!/usr/bin/python3
"""Draws all of Velorine's artwork into Resources/images.

Every file is drawn from fixed parameters with Pillow and the DejaVu fonts, so running the
script again writes byte-identical files. The build compiles the images into the plug-in;
after changing anything here, run the script and commit the images with it.

    generate_artwork.py            write the images
    generate_artwork.py --check    draw them in memory and fail if a committed file differs
"""

import io
import math
import struct
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

IMAGES_DIR = Path(__file__).resolve().parent / "images"
FONT_DIR = Path("/usr/share/fonts/truetype/dejavu")

# The palette that the controls' own drawing shares.
NAVY = (0x23, 0x2C, 0x45)
PANEL_BLUE = (0x2D, 0x3A, 0x5C)
LIGHT_PANEL_BLUE = (0x3A, 0x4A, 0x6F)
ACCENT_ORANGE = (0xFF, 0x82, 0x3F)
WHITE = (0xFF, 0xFF, 0xFF)

LAVENDER_GREY = (0xA7, 0xA3, 0xC2)
KEYBOARD_STRIP_GREY = (0xD7, 0xD9, 0xDF)
DOTS_PER_INCH = 72

# Shapes are drawn this many times larger and then averaged down, for smooth edges.
SUPERSAMPLING = 4


# --------------------------------------------------------------------------------------------
# Colour profile

def s15_fixed16(value):
    return struct.pack(">i", round(value * 65536))


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def srgb_to_linear(value):
    return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4


def matrix_multiply(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def matrix_vector(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def matrix_inverse(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def xy_to_xyz(x, y):
    return [x / y, 1.0, (1.0 - x - y) / y]


def srgb_colorants_d50():
    """The sRGB primaries as XYZ colorants, adapted from D65 to the profile white D50 (Bradford)."""
    primaries = [xy_to_xyz(0.64, 0.33), xy_to_xyz(0.30, 0.60), xy_to_xyz(0.15, 0.06)]
    d65 = xy_to_xyz(0.3127, 0.3290)
    d50 = [0.9642, 1.0, 0.8249]

    columns = [list(col) for col in zip(*primaries)]
    scale = matrix_vector(matrix_inverse(columns), d65)
    rgb_to_xyz = [[columns[i][j] * scale[j] for j in range(3)] for i in range(3)]

    bradford = [[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]]
    cone_d65 = matrix_vector(bradford, d65)
    cone_d50 = matrix_vector(bradford, d50)
    gain = [[cone_d50[i] / cone_d65[i] if i == j else 0.0 for j in range(3)] for i in range(3)]
    adapt = matrix_multiply(matrix_inverse(bradford), matrix_multiply(gain, bradford))

    adapted = matrix_multiply(adapt, rgb_to_xyz)
    return [[adapted[row][channel] for row in range(3)] for channel in range(3)]


def icc_xyz(xyz):
    return b"XYZ " + b"\0" * 4 + b"".join(s15_fixed16(v) for v in xyz)


def icc_description(text):
    ascii_text = text.encode("ascii") + b"\0"
    return (b"desc" + b"\0" * 4 + struct.pack(">I", len(ascii_text)) + ascii_text
            + struct.pack(">II", 0, 0) + struct.pack(">HB", 0, 0) + b"\0" * 67)


def icc_text(text):
    return b"text" + b"\0" * 4 + text.encode("ascii") + b"\0"


def icc_curve(entries):
    samples = [round(srgb_to_linear(i / (entries - 1)) * 65535) for i in range(entries)]
    return b"curv" + b"\0" * 4 + struct.pack(">I", entries) + struct.pack(f">{entries}H", *samples)


def make_icc_profile():
    """A small ICC version 2 display profile: sRGB primaries and tone curve, D50 white."""
    red, green, blue = srgb_colorants_d50()
    curve = icc_curve(256)
    elements = [
        (b"desc", icc_description("Velorine sRGB")),
        (b"cprt", icc_text("No copyright, use freely")),
        (b"wtpt", icc_xyz([0.9642, 1.0, 0.8249])),
        (b"rXYZ", icc_xyz(red)),
        (b"gXYZ", icc_xyz(green)),
        (b"bXYZ", icc_xyz(blue)),
        (b"rTRC", curve),
        (b"gTRC", curve),
        (b"bTRC", curve),
    ]

    header_size = 128
    table_size = 4 + 12 * len(elements)
    offset = header_size + table_size
    table = struct.pack(">I", len(elements))
    body = b""
    placed = {}
    for signature, data in elements:
        if data not in placed:  # the three tone curves share one element
            placed[data] = offset + len(body)
            body += pad4(data)
        table += signature + struct.pack(">II", placed[data], len(data))

    size = offset + len(body)
    header = (struct.pack(">I", size) + b"\0" * 4 + struct.pack(">I", 0x02100000)
              + b"mntr" + b"RGB " + b"XYZ "
              + struct.pack(">6H", 2026, 1, 1, 0, 0, 0)  # fixed, so the files never change
              + b"acsp" + b"\0" * 4 + b"\0" * 4 + b"\0" * 4 + b"\0" * 4 + b"\0" * 8
              + struct.pack(">I", 0)
              + struct.pack(">iii", 0xF6D6, 0x10000, 0xD32D)  # D50, exactly as readers expect it
              + b"QLFN" + b"\0" * 44)
    assert len(header) == header_size
    return header + table + body


ICC_PROFILE = make_icc_profile()


# --------------------------------------------------------------------------------------------
# Drawing helpers

def font(name, size):
    return ImageFont.truetype(str(FONT_DIR / name), size)


def rgba(colour, alpha=255):
    return tuple(colour) + (alpha,)


def downsample(image, size):
    return image.resize(size, Image.Resampling.BOX)


def tracked_width(text, typeface, tracking):
    return sum(typeface.getlength(c) for c in text) + tracking * (len(text) - 1)


def cap_metrics(typeface):
    """Top and bottom of the capitals below the drawing origin."""
    _, top, _, bottom = typeface.getbbox("H")
    return top, bottom


def draw_tracked(draw, text, typeface, left, cap_centre_y, tracking, fill):
    """Draws capitals letter by letter with extra spacing, centred vertically on their cap height."""
    top, bottom = cap_metrics(typeface)
    y = cap_centre_y - (top + bottom) / 2
    x = left
    for c in text:
        draw.text((x, y), c, font=typeface, fill=fill)
        x += typeface.getlength(c) + tracking


def stroke_polyline(draw, points, width, fill):
    """A polyline with round joins and round ends."""
    draw.line(points, fill=fill, width=round(width))
    radius = width / 2
    for x, y in points:
        draw.ellipse((x - radius, y - radius, x + radius, y + radius), fill=fill)


def encode_png(image):
    buffer = io.BytesIO()
    image.save(buffer, format="PNG", icc_profile=ICC_PROFILE, dpi=(DOTS_PER_INCH, DOTS_PER_INCH),
               compress_level=9)
    return buffer.getvalue()


def encode_jpeg(image):
    """A baseline JPEG with three components."""
    buffer = io.BytesIO()
    image.save(buffer, format="JPEG", quality=92, progressive=False, optimize=False,
               dpi=(DOTS_PER_INCH, DOTS_PER_INCH))
    return buffer.getvalue()


# --------------------------------------------------------------------------------------------
# Background: 1601 x 750, drawn in the editor's 800 x 375 coordinates

BG_WIDTH, BG_HEIGHT = 1601, 750
EDITOR_WIDTH, EDITOR_HEIGHT = 800, 375
KEYBOARD_STRIP_HEIGHT = 98

PANEL_TOP, PANEL_BOTTOM = 60, 318
PANEL_RADIUS = 7
HEADING_BAND_HEIGHT = 20
SUB_PANEL_RADIUS = 5

# (heading, left, right) of the three main panels, in editor pixels.
MAIN_PANELS = [("ENVELOPE", 6, 226), ("TONE", 232, 527), ("EFFECTS", 533, 794)]

# Sub-panels of the effects panel: (left, top, right, bottom). The effect switches sit on the light
# fill of theirs, which is why the light switch images have the same surround.
EFFECT_SUB_PANELS = {
    "DRIFT": (541, 87, 786, 155),
    "CHORUS": (541, 157, 786, 235),
    "REVERB": (541, 237, 700, 312),
    "MASTER": (704, 237, 786, 312),
}

# Section headings that end just left of their switch: (text, right edge, centre y).
SWITCH_HEADINGS = [("DRIFT", 584, 97), ("CHORUS", 601, 167), ("REVERB", 601, 247)]

# Captions centred over the knobs that carry no label of their own: (text, centre x, centre y).
KNOB_CAPTIONS = [("UNISON", 322.5, 205.5), ("FILTER", 412.0, 205.5), ("RES", 477.5, 205.5),
                 ("MASTER", 740.0, 247.0)]

ENVELOPE_DISPLAY = (24, 98, 218, 197)
WAVEFORM_TRAY = (238, 118, 521, 167)
LOGO_AREA = (650, 10, 790, 50)


class EditorCanvas:
    """Draws in editor coordinates on a supersampled copy of the background."""

    def __init__(self):
        self.sx = BG_WIDTH / EDITOR_WIDTH * SUPERSAMPLING
        self.sy = BG_HEIGHT / EDITOR_HEIGHT * SUPERSAMPLING
        self.image = Image.new("RGBA", (BG_WIDTH * SUPERSAMPLING, BG_HEIGHT * SUPERSAMPLING), rgba(NAVY))
        self.draw = ImageDraw.Draw(self.image)

    def box(self, left, top, right, bottom):
        return (round(left * self.sx), round(top * self.sy), round(right * self.sx) - 1, round(bottom * self.sy) - 1)

    def rounded(self, left, top, right, bottom, radius, fill):
        self.draw.rounded_rectangle(self.box(left, top, right, bottom), radius=round(radius * self.sy),
                                    fill=rgba(fill))

    def rectangle(self, left, top, right, bottom, fill):
        self.draw.rectangle(self.box(left, top, right, bottom), fill=rgba(fill))

    def line(self, points, width, fill):
        scaled = [(x * self.sx, y * self.sy) for x, y in points]
        self.draw.line(scaled, fill=rgba(fill), width=max(1, round(width * self.sy)))

    def point(self, x, y):
        return (x * self.sx, y * self.sy)

    def finished(self):
        return downsample(self.image, (BG_WIDTH, BG_HEIGHT))


class EditorText:
    """Draws text at the background's own resolution, placed in editor coordinates."""

    def __init__(self, image):
        self.image = image
        self.draw = ImageDraw.Draw(image)
        self.sx = BG_WIDTH / EDITOR_WIDTH
        self.sy = BG_HEIGHT / EDITOR_HEIGHT

    def caption(self, text, typeface, tracking, centre_x=None, right=None, left=None, centre_y=0.0, fill=WHITE):
        width = tracked_width(text, typeface, tracking)
        if centre_x is not None:
            x = centre_x * self.sx - width / 2
        elif right is not None:
            x = right * self.sx - width
        else:
            x = left * self.sx
        draw_tracked(self.draw, text, typeface, x, centre_y * self.sy, tracking, rgba(fill))


def draw_main_panels(canvas):
    for heading, left, right in MAIN_PANELS:
        canvas.rounded(left, PANEL_TOP, right, PANEL_BOTTOM, PANEL_RADIUS, PANEL_BLUE)
        # the band takes the panel's rounded top corners and ends square
        band_bottom = PANEL_TOP + HEADING_BAND_HEIGHT
        canvas.rounded(left, PANEL_TOP, right, band_bottom, PANEL_RADIUS, LIGHT_PANEL_BLUE)
        canvas.rectangle(left, band_bottom - PANEL_RADIUS, right, band_bottom, LIGHT_PANEL_BLUE)
        # a small orange mark before each heading
        canvas.rounded(left + 8, PANEL_TOP + 7, left + 11, PANEL_TOP + 13, 1.5, ACCENT_ORANGE)


def draw_envelope_display(canvas):
    left, top, right, bottom = ENVELOPE_DISPLAY
    canvas.rounded(left, top, right, bottom, 5, NAVY)
    grid = (0x2A, 0x35, 0x53)
    for i in range(1, 6):
        x = left + (right - left) * i / 6
        canvas.line([(x, top + 5), (x, bottom - 5)], 0.5, grid)
    for i in range(1, 4):
        y = top + (bottom - top) * i / 4
        canvas.line([(left + 5, y), (right - 5, y)], 0.5, grid)


def draw_tone_details(canvas):
    # the waveform buttons sit in a tray; their tiles' corners are the tray's colour
    canvas.rounded(*WAVEFORM_TRAY, 5, NAVY)
    # a fine rule between the waveform row and the knob row
    canvas.line([(244, 182), (511, 182)], 0.5, LIGHT_PANEL_BLUE)


def draw_effect_sub_panels(canvas):
    for left, top, right, bottom in EFFECT_SUB_PANELS.values():
        canvas.rounded(left, top, right, bottom, SUB_PANEL_RADIUS, LIGHT_PANEL_BLUE)


def draw_keyboard_strip(canvas):
    top = (BG_HEIGHT - KEYBOARD_STRIP_HEIGHT) / (BG_HEIGHT / EDITOR_HEIGHT)
    canvas.rectangle(0, top, EDITOR_WIDTH, EDITOR_HEIGHT, KEYBOARD_STRIP_GREY)


def fern_leaflet(base, direction, length, width):
    """A slender pointed leaf from base along direction, as a polygon."""
    dx, dy = direction
    nx, ny = -dy, dx
    steps = 16
    profile = [(i / steps, width * math.sin(math.pi * (i / steps) ** 0.8) * (1.0 - 0.5 * i / steps))
               for i in range(steps + 1)]
    upper = [(base[0] + dx * length * s + nx * w, base[1] + dy * length * s + ny * w) for s, w in profile]
    lower = [(base[0] + dx * length * s - nx * w, base[1] + dy * length * s - ny * w) for s, w in profile]
    return upper + lower[::-1]


def quill_fern_mark(draw, origin, size, colour):
    """Quillfern's mark: a fern frond, uncurling at its tip, whose stem ends in a quill's nib.

    Drawn into a square of side size with its top-left corner at origin."""
    ox, oy = origin

    def stem(t):
        # a cubic curve from the nib (bottom left) up to where the tip starts to curl (top right)
        p0, p1, p2, p3 = (0.14, 0.90), (0.28, 0.60), (0.45, 0.30), (0.74, 0.16)
        u = 1 - t
        x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
        y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
        return ox + x * size, oy + y * size

    def thick_line(points, start_width, end_width):
        for i in range(len(points) - 1):
            width = start_width + (end_width - start_width) * i / (len(points) - 1)
            draw.line([points[i], points[i + 1]], fill=colour, width=max(1, round(width)))
            r = width / 2
            x, y = points[i + 1]
            draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)

    thick_line([stem(i / 80) for i in range(81)], size * 0.05, size * 0.032)

    # the fiddlehead: the stem rolls inward in a shrinking spiral
    end_x, end_y = stem(1.0)
    centre_x, centre_y = end_x + size * 0.0, end_y + size * 0.09
    spiral = []
    for i in range(61):
        a = -math.pi / 2 + 1.7 * math.pi * i / 60
        radius = size * 0.09 * (1.0 - 0.62 * i / 60)
        spiral.append((centre_x + radius * math.cos(a), centre_y + radius * math.sin(a)))
    thick_line(spiral, size * 0.032, size * 0.022)

    leaflets = 7
    for i in range(leaflets):
        t = 0.24 + 0.70 * i / leaflets
        x0, y0 = stem(t)
        x1, y1 = stem(min(1.0, t + 0.01))
        tx, ty = x1 - x0, y1 - y0
        norm = math.hypot(tx, ty)
        tx, ty = tx / norm, ty / norm
        for side, reach in ((1, 0.40), (-1, 0.30)):  # a quill's vane is wider on one side
            length = size * reach * (1.0 - t) ** 0.55
            angle = math.radians(48) * side
            dx = tx * math.cos(angle) - ty * math.sin(angle)
            dy = tx * math.sin(angle) + ty * math.cos(angle)
            draw.polygon(fern_leaflet((x0, y0), (dx, dy), length, length * 0.15), fill=colour)

    # the nib: the stem's lower end cut to a split point
    nx, ny = stem(0.0)
    draw.polygon([(nx - size * 0.045, ny - size * 0.05), (nx + size * 0.04, ny - size * 0.05),
                  (nx - size * 0.035, ny + size * 0.08)], fill=colour)


def draw_logo_mark(canvas):
    left, top, right, bottom = LOGO_AREA
    mark_size = (bottom - top) * canvas.sy
    x, y = canvas.point(left + 13, top)
    quill_fern_mark(canvas.draw, (x, y), mark_size, rgba(ACCENT_ORANGE))


def glow(image, text_mask, radius, colour, strength):
    blurred = text_mask.filter(ImageFilter.GaussianBlur(radius))
    blurred = blurred.point(lambda v: min(255, round(v * strength)))
    layer = Image.new("RGBA", image.size, rgba(colour))
    layer.putalpha(blurred)
    image.alpha_composite(layer)


def draw_title(image):
    """The product's name in the title band, in the background's own pixels, with a warm glow."""
    typeface = font("DejaVuSans.ttf", 60)
    tracking = 9
    left, cap_centre_y = 34, 55
    mask = Image.new("L", image.size, 0)
    draw_tracked(ImageDraw.Draw(mask), "VELORINE", typeface, left, cap_centre_y, tracking, 255)
    glow(image, mask, 14, (0xFF, 0xA0, 0x6E), 0.9)
    glow(image, mask, 4, (0xFF, 0xD6, 0xBF), 0.6)
    draw_tracked(ImageDraw.Draw(image), "VELORINE", typeface, left, cap_centre_y, tracking, rgba(WHITE))


def draw_texts(image):
    text = EditorText(image)
    heading = font("DejaVuSans-Bold.ttf", 21)
    caption = font("DejaVuSans-Bold.ttf", 19)
    for name, left, _ in MAIN_PANELS:
        text.caption(name, heading, 4, left=left + 16, centre_y=PANEL_TOP + HEADING_BAND_HEIGHT / 2)
    for name, right, centre_y in SWITCH_HEADINGS:
        text.caption(name, caption, 2, right=right, centre_y=centre_y)
    for name, centre_x, centre_y in KNOB_CAPTIONS:
        text.caption(name, caption, 2, centre_x=centre_x, centre_y=centre_y)

    left, top, right, bottom = LOGO_AREA
    word = font("DejaVuSans-Bold.ttf", 25)
    text.caption("QUILLFERN", word, 3, right=right - 4, centre_y=(top + bottom) / 2 + 2)


def make_background():
    canvas = EditorCanvas()
    draw_main_panels(canvas)
    draw_envelope_display(canvas)
    draw_tone_details(canvas)
    draw_effect_sub_panels(canvas)
    draw_keyboard_strip(canvas)
    draw_logo_mark(canvas)
    image = canvas.finished()
    draw_title(image)
    draw_texts(image)
    return image


# --------------------------------------------------------------------------------------------
# Preset icons: 215 x 215, outlines on navy with softened corners

ICON_SIZE = 215
ICON_STROKE = 15


def icon_canvas():
    size = ICON_SIZE * SUPERSAMPLING
    image = Image.new("RGBA", (size, size), rgba(NAVY, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, size - 1, size - 1), radius=26 * SUPERSAMPLING, fill=rgba(NAVY))
    return image, draw


def scaled(points):
    return [(x * SUPERSAMPLING, y * SUPERSAMPLING) for x, y in points]


def make_save_icon():
    image, draw = icon_canvas()
    s = SUPERSAMPLING
    stroke = ICON_STROKE * s
    colour = rgba(LIGHT_PANEL_BLUE)
    # the disk's body with its clipped corner
    body = scaled([(48, 40), (146, 40), (172, 66), (172, 172), (48, 172), (48, 40)])
    draw.line(body, fill=colour, width=stroke, joint="curve")
    for x, y in body[:-1]:
        draw.ellipse((x - stroke / 2, y - stroke / 2, x + stroke / 2, y + stroke / 2), fill=colour)
    # the shutter with its window, and the label
    draw.rounded_rectangle((78 * s, 40 * s, 138 * s, 84 * s), radius=4 * s, outline=colour, width=stroke)
    draw.rectangle((114 * s, 52 * s, 124 * s, 72 * s), fill=colour)
    draw.rounded_rectangle((72 * s, 114 * s, 148 * s, 172 * s), radius=6 * s, outline=colour, width=stroke)
    return downsample(image, (ICON_SIZE, ICON_SIZE))


def make_delete_icon():
    image, draw = icon_canvas()
    s = SUPERSAMPLING
    stroke = ICON_STROKE * s
    colour = rgba(LIGHT_PANEL_BLUE)
    # lid with its handle
    stroke_polyline(draw, scaled([(46, 60), (169, 60)]), stroke, colour)
    stroke_polyline(draw, scaled([(86, 58), (90, 40), (125, 40), (129, 58)]), stroke, colour)
    # tapering bin with three ribs
    stroke_polyline(draw, scaled([(60, 78), (70, 176), (145, 176), (155, 78)]), stroke, colour)
    for x_top, x_bottom in ((87, 90), (107.5, 107.5), (128, 125)):
        stroke_polyline(draw, scaled([(x_top, 94), (x_bottom, 156)]), stroke * 0.8, colour)
    return downsample(image, (ICON_SIZE, ICON_SIZE))


# --------------------------------------------------------------------------------------------
# Waveform buttons: one period on a light panel tile

WAVE_WIDTH = 229
TRIANGLE_WIDTH = 228  # one pixel narrower than the others
WAVE_HEIGHT = 205
WAVE_STROKE = 15
WAVE_MARGIN_X = 46
WAVE_MARGIN_Y = 58
WAVE_TILE_RADIUS = 30
WAVE_SURROUND = NAVY  # the tray that the buttons sit in


def wave_points(shape, width):
    left, right = WAVE_MARGIN_X, width - WAVE_MARGIN_X
    top, bottom = WAVE_MARGIN_Y, WAVE_HEIGHT - WAVE_MARGIN_Y
    middle = WAVE_HEIGHT / 2
    span = right - left

    if shape == "sine":
        steps = 96
        return [(left + span * i / steps, middle - (bottom - top) / 2 * math.sin(2 * math.pi * i / steps))
                for i in range(steps + 1)]
    if shape == "sawtooth":
        centre = left + span / 2
        return [(left, middle), (centre, top), (centre, bottom), (right, middle)]
    if shape == "square":
        centre = left + span / 2
        return [(left, middle), (left, top), (centre, top), (centre, bottom), (right, bottom), (right, middle)]
    if shape == "triangle":
        quarter = span / 4
        return [(left, middle), (left + quarter, top), (left + 3 * quarter, bottom), (right, middle)]
    if shape == "pulse":
        centre = left + span / 2
        half_pulse = span * 0.11
        return [(left, bottom), (centre - half_pulse, bottom), (centre - half_pulse, top),
                (centre + half_pulse, top), (centre + half_pulse, bottom), (right, bottom)]
    raise ValueError(shape)


def make_waveform(shape, width, on):
    s = SUPERSAMPLING
    image = Image.new("RGB", (width * s, WAVE_HEIGHT * s), WAVE_SURROUND)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, width * s - 1, WAVE_HEIGHT * s - 1), radius=WAVE_TILE_RADIUS * s,
                           fill=LIGHT_PANEL_BLUE)
    points = scaled(wave_points(shape, width))
    colour = ACCENT_ORANGE if on else LAVENDER_GREY

    if on:
        halo = Image.new("L", image.size, 0)
        stroke_polyline(ImageDraw.Draw(halo), points, WAVE_STROKE * s * 2.2, 255)
        halo = halo.filter(ImageFilter.GaussianBlur(9 * s)).point(lambda v: round(v * 0.35))
        image.paste(Image.new("RGB", image.size, ACCENT_ORANGE), mask=halo)
        # the halo must not spill onto the tile's corners
        corners = Image.new("L", image.size, 255)
        ImageDraw.Draw(corners).rounded_rectangle((0, 0, width * s - 1, WAVE_HEIGHT * s - 1),
                                                  radius=WAVE_TILE_RADIUS * s, fill=0)
        image.paste(Image.new("RGB", image.size, WAVE_SURROUND), mask=corners)

    stroke_polyline(draw, points, WAVE_STROKE * s, colour)
    return downsample(image, (width, WAVE_HEIGHT))


# --------------------------------------------------------------------------------------------
# Switches: a rounded square on the surround of the panel it sits on

SWITCH_SIZE = 66
SWITCH_INSET = 5
SWITCH_RADIUS = 12
PATTERN_LIGHT = (0x9A, 0x9E, 0xAB)
PATTERN_DARK = (0x84, 0x88, 0x96)
SWITCH_RIM = (0x1B, 0x22, 0x36)


def make_switch(surround, on):
    s = SUPERSAMPLING
    size = SWITCH_SIZE * s
    image = Image.new("RGB", (size, size), surround)
    draw = ImageDraw.Draw(image)
    outer = (SWITCH_INSET * s, SWITCH_INSET * s, size - SWITCH_INSET * s - 1, size - SWITCH_INSET * s - 1)
    draw.rounded_rectangle(outer, radius=SWITCH_RADIUS * s, fill=SWITCH_RIM)
    inner_inset = (SWITCH_INSET + 3) * s
    inner = (inner_inset, inner_inset, size - inner_inset - 1, size - inner_inset - 1)

    if on:
        draw.rounded_rectangle(inner, radius=(SWITCH_RADIUS - 3) * s, fill=ACCENT_ORANGE)
    else:
        # a fine diagonal weave of two greys
        pattern = Image.new("RGB", (size, size), PATTERN_LIGHT)
        pattern_draw = ImageDraw.Draw(pattern)
        for offset in range(-size, size, 6 * s):
            pattern_draw.line([(offset, 0), (offset + size, size)], fill=PATTERN_DARK, width=2 * s)
        mask = Image.new("L", (size, size), 0)
        ImageDraw.Draw(mask).rounded_rectangle(inner, radius=(SWITCH_RADIUS - 3) * s, fill=255)
        image.paste(pattern, mask=mask)
    return downsample(image, (SWITCH_SIZE, SWITCH_SIZE))


# --------------------------------------------------------------------------------------------

def render_all():
    """Every file as (name, bytes), in the order in which the build embeds them."""
    files = [("velorine_bg.png", encode_png(make_background())),
             ("preset_delete.png", encode_png(make_delete_icon())),
             ("preset_save.png", encode_png(make_save_icon()))]
    for shape in ("pulse", "sawtooth", "sine", "square"):
        files.append((f"{shape}.png", encode_png(make_waveform(shape, WAVE_WIDTH, False))))
        files.append((f"{shape}_on.png", encode_png(make_waveform(shape, WAVE_WIDTH, True))))
    for kind, surround in (("dark", PANEL_BLUE), ("light", LIGHT_PANEL_BLUE)):
        switch_on = make_switch(surround, True)
        files.append((f"toggle_{kind}.png", encode_png(make_switch(surround, False))))
        files.append((f"toggle_{kind}_on.jpg", encode_jpeg(switch_on)))
        files.append((f"toggle_{kind}_on.png", encode_png(switch_on)))
    files.append(("triangle.png", encode_png(make_waveform("triangle", TRIANGLE_WIDTH, False))))
    files.append(("triangle_on.png", encode_png(make_waveform("triangle", TRIANGLE_WIDTH, True))))
    return files


def main(arguments):
    check_only = "--check" in arguments
    differing = []
    IMAGES_DIR.mkdir(parents=True, exist_ok=True)
    for name, data in render_all():
        path = IMAGES_DIR / name
        if check_only:
            if not path.exists() or path.read_bytes() != data:
                differing.append(name)
        else:
            path.write_bytes(data)
            print(f"{name}: {len(data)} bytes")
    if differing:
        print("differs from what the generator draws: " + ", ".join(differing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
