#!/usr/bin/env python3
"""Writes the race display and settings window templates, content/GUI/main_ui.json and
content/GUI/setup_ui.json. Layout is for a portrait phone (1080 x 1920 canvas units); every element
is anchored to an edge or the centre so the screens stay usable in landscape. Run it after editing
the layout here; the JSON files are what the game loads."""
import json
import os
import re
import sys


def rt(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), amax=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(amax or anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}

def stretch():
    return rt((0, 0), (0, 0), (0, 0), (0.5, 0.5), (1, 1))

def img(sprite=None, color=(1, 1, 1, 1), raycast=True, **extra):
    c = {"type": "Image", "color": list(color), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = {"asset": "ui/%s.png" % sprite}
    c.update(extra)
    return c

def text(t, size, color=(1, 1, 1, 1), align=4, bold=True):
    return {"type": "Text", "text": t, "fontSize": size, "color": list(color), "alignment": align,
            "fontStyle": 1 if bold else 0, "horizontalOverflow": 1}

def obj(name, comps, children=None, active=True):
    o = {"name": name, "layer": "UI", "active": active, "components": comps}
    if children:
        o["children"] = children
    return o

def button():
    return {"type": "Button"}

def group(alpha):
    return {"type": "CanvasGroup", "alpha": alpha}

WHITE = (1, 1, 1, 1)
DARK = (0.16, 0.12, 0.25, 1)
GOLD = (1, 0.86, 0.3, 1)


def write(path, root):
    text = json.dumps(root, indent=2) + "\n"
    # Number lists on one line keep the files readable.
    text = re.sub(r"\[\s*([-0-9.e,\s]+?)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text)


def main_ui():
    roles = []
    for i in range(3):
        roles.append(obj("role_%d" % i, [rt((0.5, 0.5), ((i - 1) * 240, 0), (200, 200)),
                                          img("ui_role_%d_1" % i), button()]))

    return obj("main_ui", [stretch(), {"type": "RaceHaptics"}], [
        obj("LvlProgress", [rt((0.5, 1), (0, -190), (640, 56)), group(0)], [
            obj("Track", [stretch(), img("ui_bar_bg", raycast=False)]),
            obj("Fill", [rt((0, 0), (0, 0), (-12, -12), (0.5, 0.5), (1, 1)),
                         img("ui_bar_fill", raycast=False, imageType=3, fillMethod=0, fillOrigin=0, fillAmount=0)]),
            obj("minLvlText", [rt((0, 0.5), (-60, 0), (100, 80)), text("1", 52)]),
            obj("maxLvlText", [rt((1, 0.5), (60, 0), (100, 80)), text("2", 52)]),
        ]),
        obj("LevelText", [rt((0.5, 1), (0, -330), (700, 120)), text("Level 1", 88, DARK)]),
        obj("setup", [rt((1, 1), (-40, -40), (150, 150), (1, 1))], [
            obj("setupBtn", [stretch(), img("ui_setup"), button()]),
        ]),
        obj("roles", [rt((0.5, 0), (0, 300), (760, 240)), group(0.5)], roles),
        obj("Guide", [rt((0.5, 0), (0, 520), (300, 200))], [
            obj("GuideText", [rt((0.5, 1), (0, 40), (700, 80)), text("Pick the right role!", 52, DARK)]),
            obj("FingerImage", [rt((0.5, 0.5), (60, -40), (150, 150)), img("ui_finger", raycast=False)]),
        ]),
        obj("StartButton", [rt((0.5, 0.5), (0, -60), (520, 180)), img("ui_start"), button()]),
        obj("CountDown", [stretch()], [
            obj("CountImage", [rt((0.5, 0.5), (0, 160), (300, 300)), img("ui_three", raycast=False)]),
        ], active=False),
        obj("bgPanel", [stretch(), img(None, (0, 0, 0, 0.55))]),
        obj("Settle", [stretch(), group(0)], [
            obj("Flag", [rt((0.5, 0.5), (0, 330), (400, 160)), img("ui_complete", raycast=False)], active=False),
            obj("ThreeButton", [rt((0.5, 0.5), (0, -60), (560, 180)), img("ui_btn_orange"), button()], [
                obj("Label", [rt((0, 0.5), (150, 0), (240, 100)), text("x3", 64)]),
                obj("Coin", [rt((0.5, 0.5), (40, 0), (80, 80)), img("ui_coin", raycast=False)]),
                obj("GoldText", [rt((1, 0.5), (-110, 0), (180, 100)), text("0", 64)]),
            ]),
            obj("OneButton", [rt((0.5, 0.5), (0, -290), (560, 180)), img("ui_btn_green"), button()], [
                obj("Label", [rt((0, 0.5), (150, 0), (240, 100)), text("Take", 60)]),
                obj("Coin", [rt((0.5, 0.5), (40, 0), (80, 80)), img("ui_coin", raycast=False)]),
                obj("GoldText", [rt((1, 0.5), (-110, 0), (180, 100)), text("0", 64)]),
            ], active=False),
            obj("AgainButton", [rt((0.5, 0.5), (0, -290), (560, 180)), img("ui_btn_blue"), button()], [
                obj("GoldText", [stretch(), text("Try again", 64)]),
            ], active=False),
        ]),
        obj("user", [rt((0, 1), (40, -40), (360, 110), (0, 1)), img(None, (0, 0, 0, 0.35), raycast=False)], [
            obj("GoldImage", [rt((0, 0.5), (60, 0), (90, 90)), img("ui_coin", raycast=False)]),
            obj("GoldText", [rt((0, 0.5), (230, 0), (220, 100)), text("0", 64, GOLD, 3)]),
        ]),
    ])


def switch_row(name, label, icon, y):
    """A switch: the row is the button; the slider beside it shows 0 (on) or 1 (off). The knob
    covers the label of the state it is not in: on, it sits left over "OFF" and "ON" shows on a
    green track; off, the dark fill covers the track and the knob hides "ON"."""
    slider_name = name.replace("Button", "Slider")
    base = "BackGround/%s/%s/" % (name, slider_name)
    slider = obj(slider_name, [
        rt((1, 0.5), (-130, 0), (200, 76)),
        {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "wholeNumbers": True,
         "interactable": False, "fillRect": {"ref": base + "Fill Area/Fill"},
         "handleRect": {"ref": base + "Handle Area/Handle"}},
    ], [
        obj("Track", [stretch(), img("ui_bar_fill", raycast=False)]),
        obj("Fill Area", [stretch()], [
            obj("Fill", [rt((0, 0), (0, 0), (0, 0), (0.5, 0.5), (0, 1)), img("ui_bar_bg", raycast=False)]),
        ]),
        obj("Off", [rt((0, 0.5), (38, 0), (76, 60)), text("OFF", 28, WHITE)]),
        obj("On", [rt((1, 0.5), (-38, 0), (76, 60)), text("ON", 28, WHITE)]),
        obj("Handle Area", [rt((0, 0), (0, 0), (-76, 0), (0.5, 0.5), (1, 1))], [
            obj("Handle", [rt((0, 0.5), (0, 0), (76, 76), (0.5, 0.5), (0, 0.5)), img("ui_knob", raycast=False)]),
        ]),
    ])
    return obj(name, [rt((0.5, 0.5), (0, y), (640, 150)), img("ui_btn_blue"), button()], [
        obj("Icon", [rt((0, 0.5), (75, 0), (100, 100)), img(icon, raycast=False)]),
        obj("Label", [rt((0, 0.5), (250, 0), (240, 100)), text(label, 56)]),
        slider,
    ])


def setup_ui():
    return obj("setup_ui", [
        stretch(),
        {"type": "PopupBase", "isPopUpEffect": True, "closeButton": {"ref": "BackGround/CloseButton"}},
        {"type": "setup"},
    ], [
        obj("Shade", [stretch(), img(None, (0, 0, 0, 0.6))]),
        obj("BackGround", [rt((0.5, 0.5), (0, 0), (820, 860)), img("ui_panel")], [
            obj("Title", [rt((0.5, 1), (0, -110), (700, 120)), text("Settings", 84, DARK)]),
            switch_row("MusicButton", "Music", "ui_music", 80),
            switch_row("VibrateButton", "Vibrate", "ui_vibrate", -130),
            obj("CloseButton", [rt((1, 1), (-20, -20), (120, 120)), img("ui_close"), button()]),
        ]),
    ])


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "GUI")
    write(os.path.join(folder, "main_ui.json"), main_ui())
    write(os.path.join(folder, "setup_ui.json"), setup_ui())
