"""One palette for the whole pack. The UI colours match the label colours the game code uses
(brand green 79,190,128; grey text 146; value red 237,104,104; day-best orange 255,108,0)."""


def hex_rgb(h):
    h = h.lstrip('#')
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


GREEN = (79, 190, 128)
GREEN_DARK = (46, 158, 99)
GREEN_DEEP = (30, 118, 74)
GREEN_LIGHT = (182, 236, 204)
MINT = (232, 247, 239)
ORANGE = (255, 150, 40)
ORANGE_DARK = (226, 104, 18)
GOLD = (255, 200, 60)
GOLD_DARK = (214, 140, 20)
RED = (240, 96, 93)
RED_DARK = (200, 60, 58)
BLUE = (61, 169, 245)
BLUE_DARK = (32, 118, 200)
PURPLE = (142, 108, 239)
PURPLE_DARK = (98, 70, 196)
WHITE = (255, 255, 255)
PANEL_BORDER = (214, 226, 220)
GREY_LINE = (222, 226, 230)
GREY_TEXT = (146, 146, 146)
GREY_MID = (176, 182, 188)
GREY_BTN = (186, 192, 198)
INK = (51, 51, 51)
NAVY = (27, 34, 51)

# The twelve food colours, food kind k is FOOD[k].
FOOD = [
    (255, 82, 82),    # 0 red
    (255, 150, 40),   # 1 orange
    (255, 222, 60),   # 2 yellow
    (170, 230, 60),   # 3 lime
    (70, 210, 110),   # 4 green
    (40, 210, 190),   # 5 teal
    (60, 200, 255),   # 6 cyan
    (70, 120, 255),   # 7 blue
    (130, 90, 255),   # 8 indigo
    (200, 90, 240),   # 9 purple
    (255, 100, 190),  # 10 pink
    (245, 245, 250),  # 11 white
]
