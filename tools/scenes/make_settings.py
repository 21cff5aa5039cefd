#!/usr/bin/env python3
"""Writes data/templates/SettingsPanel.json: the settings screen.

A modal panel (saved switched off) that fills whatever canvas it is placed on: a dark veil
over the screen and a window of five pages (Audio, Controls, Display, Language, Gamepad)
behind tabs, driven by the SettingsMenu component on the root. The Controls page has one
row per button of the "input" section of data/project.json, so a new button gets its row
when this script runs again.

    tools/scenes/make_settings.py          # write the template
    tools/scenes/make_settings.py --check  # exit 1 when the committed file is stale

A screen opens it with the SettingsMenu operation "Open" and sets `returnTo` (the panel to
hide meanwhile and show again on "Close") in its placement.
"""
import json
import sys
from pathlib import Path

import citylib

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "data" / "templates" / "SettingsPanel.json"
PROJECT = ROOT / "data" / "project.json"
NAME = "SettingsPanel"

# The HUD's colours (tools/scenes/make_gameplay.py).
DARK = [0.06, 0.08, 0.14, 0.95]
GREY = [0.35, 0.38, 0.45, 1]
GREEN = [0.18, 0.62, 0.3, 1]
BLUE = [0.2, 0.45, 0.85, 1]
AMBER = [0.93, 0.56, 0.13, 1]
SLATE = [0.16, 0.19, 0.27, 1]
TRACK = [0.12, 0.14, 0.2, 1]
PALE = [0.8, 0.84, 0.92, 1]

TABS = ["Audio", "Controls", "Display", "Language", "Gamepad"]
# What each button is called on the screen; buttons not named here show their own name.
BUTTON_TITLES = {
    "Jump": "Jump", "Special": "Special", "FireBullets": "Attack", "Fire2": "Second fire",
    "Transform": "Transform", "Swap": "Swap hero", "Giant": "Giant", "Aim": "Aim",
    "Submit": "Menu: confirm", "Cancel": "Menu: back",
}
LAYOUTS = [
    ("Standard", "Standard", "A jumps, B transforms;\nthe left stick moves."),
    ("SwapAB", "Swap A/B", "B jumps, A transforms;\nmenus confirm with B."),
    ("Southpaw", "Southpaw", "The right stick moves,\nthe left stick looks."),
]


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def rect(pos=(0, 0), size=(0, 0)):
    return comp("RectTransform", anchoredPosition=list(pos), sizeDelta=list(size))


def fill():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[0, 0], sizeDelta=[0, 0])


def text(name, value, pos, size, font_size, colour=(1, 1, 1, 1), align="MiddleCenter", stretch=False, font=None):
    fields = {"text": value, "fontSize": font_size, "alignment": align, "color": list(colour), "raycastTarget": False}
    if font:
        fields["font"] = font
    return {"name": name, "components": [fill() if stretch else rect(pos, size), comp("Text", **fields)]}


def menu(op, arg=None):
    call = {"target": NAME, "component": "SettingsMenu", "op": op}
    if arg is not None:
        call["arg"] = arg
    return call


def button(name, label, pos, size, colour, on_click, font_size=22, font=None, children=()):
    return {"name": name, "components": [
        rect(pos, size),
        comp("Image", sprite="ui/button_rounded", type="Sliced", sliceBorder=[12, 12, 12, 12], color=colour),
        comp("Button", onClick=on_click)],
        "children": [text("Label", label, (0, 0), (0, 0), font_size, stretch=True, font=font)] + list(children)}


def bar(name, pos, width):
    """A track with an amber fill; SettingsMenu sets the fill's amount."""
    return {"name": name, "components": [
        rect(pos, (width, 26)),
        comp("Image", sprite="ui/button_rounded", type="Sliced", sliceBorder=[12, 12, 12, 12], color=TRACK,
             raycastTarget=False)],
        "children": [{"name": "Fill", "components": [
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[0, 0], sizeDelta=[-10, -10]),
            comp("Image", color=AMBER, type="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=1,
                 raycastTarget=False)]}]}


def stepper(name, title, y, op, step, x=0):
    """Title, -, bar, + and the value, on one line."""
    return {"name": name, "components": [rect((x, y), (900, 70))], "children": [
        text("Title", title, (-330, 0), (240, 50), 26, align="MiddleLeft"),
        button("Less", "-", (-150, 0), (64, 56), GREY, [menu(op, -step)], 32),
        bar("Bar", (80, 0), 340),
        button("More", "+", (310, 0), (64, 56), GREY, [menu(op, step)], 32),
        text("Value", "", (410, 0), (110, 50), 26, AMBER)]}


def page(name, children, active=False):
    o = {"name": name, "components": [fill()], "children": children}
    if not active:
        o["active"] = False
    return o


def path(*parts):
    return "/".join((NAME,) + parts)


def audio_page():
    return page("Audio", [
        stepper("Music", "Music", 90, "MusicStep", 0.1),
        stepper("Effects", "Effects", -10, "EffectsStep", 0.1),
        text("Note", "Effects are the blows, shots, engines and menu clicks.", (0, -120), (800, 40), 20, PALE),
    ], active=True)


def buttons_of_project():
    """The buttons a key can press: the pad-only ones (the d-pad's menu moves) have no row."""
    project = json.loads(PROJECT.read_text(encoding="utf-8"))
    return [name for name, b in project["input"]["buttons"].items() if b.get("keys", True) != []]


def binding_row(button_name, y):
    return {"name": button_name, "components": [rect((0, y), (600, 34))], "children": [
        text("Name", BUTTON_TITLES.get(button_name, button_name), (-195, 0), (210, 34), 20, align="MiddleLeft"),
        button("Key1", "", (0, 0), (164, 32), SLATE, [menu("Rebind", f"{button_name}:0")], 18),
        button("Key2", "", (180, 0), (164, 32), SLATE, [menu("Rebind", f"{button_name}:1")], 18)]}


def controls_page(buttons):
    top = 140
    step = min(37, 330 // max(len(buttons) - 1, 1))
    rows = [binding_row(b, top - i * step) for i, b in enumerate(buttons)]
    left = {"name": "Bindings", "components": [rect((-200, 0), (600, 440))], "children": [
        text("ActionHead", "Action", (-195, 175), (210, 30), 18, PALE, "MiddleLeft"),
        text("KeyHead", "Key", (0, 175), (164, 30), 18, PALE),
        text("AltHead", "Second key", (180, 175), (164, 30), 18, PALE),
        {"name": "Rows", "components": [fill()], "children": rows}]}
    right = {"name": "Look", "components": [rect((330, 0), (380, 440))], "children": [
        text("SensitivityTitle", "Look sensitivity", (0, 170), (360, 40), 24),
        button("Less", "-", (-140, 120), (60, 52), GREY, [menu("SensitivityStep", -0.25)], 30),
        text("SensitivityValue", "", (0, 120), (160, 46), 26, AMBER),
        button("More", "+", (140, 120), (60, 52), GREY, [menu("SensitivityStep", 0.25)], 30),
        bar("SensitivityBar", (0, 75), 340),
        text("InvertTitle", "Invert look", (-60, 15), (220, 46), 24, align="MiddleLeft"),
        button("InvertBtn", "", (120, 15), (110, 48), SLATE, [menu("ToggleInvertLook")], 22),
        button("ResetBtn", "Reset to defaults", (0, -65), (320, 56), BLUE, [menu("ResetBindings")], 22),
        text("Hint", "", (0, -160), (360, 120), 19, align="UpperCenter")]}
    return page("Controls", [left, right])


def toggle_row(name, title, y, op):
    return {"name": name, "components": [rect((0, y), (700, 70))], "children": [
        text("Title", title, (-170, 0), (340, 50), 26, align="MiddleLeft"),
        button("Toggle", "", (200, 0), (150, 56), SLATE, [menu(op)], 24)]}


def display_page():
    return page("Display", [
        toggle_row("Fullscreen", "Fullscreen", 90, "ToggleFullscreen"),
        toggle_row("VSync", "Vertical sync", -10, "ToggleVSync"),
        text("Note", "F11 or Alt+Enter also switches fullscreen.", (0, -120), (800, 40), 20, PALE)])


def language_page():
    return page("Language", [
        button("English", "English", (-180, 50), (320, 100), GREY, [menu("SetLanguage", "en")], 34),
        button("Chinese", "简体中文", (180, 50), (320, 100), GREY, [menu("SetLanguage", "zh")], 34, font="CJK"),
        text("Note", "Until you choose, the game follows your system's language.", (0, -90), (800, 40), 20, PALE)])


def gamepad_page():
    items = []
    for i, (key, title, about) in enumerate(LAYOUTS):
        x = (i - 1) * 320
        items.append(button(key, title, (x, 80), (290, 84), GREY, [menu("SetGamepadLayout", key)], 28))
        items.append(text(key + "About", about, (x, -30), (290, 110), 19, PALE, "UpperCenter"))
    return page("Gamepad", items)


def panel():
    buttons = buttons_of_project()
    tabs = [button(t + "Tab", t, ((i - 2) * 200, 0), (186, 54), GREY, [menu("ShowTab", i)], 24)
            for i, t in enumerate(TABS)]
    window = {"name": "Window", "components": [
        rect((0, 0), (1080, 640)),
        comp("Panel", color=DARK, sprite="ui/panel_rounded", type="Sliced", sliceBorder=[16, 16, 16, 16])],
        "children": [
            text("Title", "Settings", (0, 278), (600, 60), 42, (1, 0.85, 0.3, 1)),
            {"name": "Tabs", "components": [rect((0, 212), (1000, 54))], "children": tabs},
            {"name": "Pages", "components": [rect((0, -30), (1020, 440))],
             "children": [audio_page(), controls_page(buttons), display_page(), language_page(), gamepad_page()]},
            button("BackBtn", "Back", (0, -280), (240, 56), GREEN, [menu("Close")], 24)]}
    fields = {
        "pages": [path("Window/Pages", t) for t in TABS],
        "tabs": [path("Window/Tabs", t + "Tab") for t in TABS],
        "musicValue": path("Window/Pages/Audio/Music/Value"),
        "effectsValue": path("Window/Pages/Audio/Effects/Value"),
        "sensitivityValue": path("Window/Pages/Controls/Look/SensitivityValue"),
        "musicBar": path("Window/Pages/Audio/Music/Bar/Fill"),
        "effectsBar": path("Window/Pages/Audio/Effects/Bar/Fill"),
        "sensitivityBar": path("Window/Pages/Controls/Look/SensitivityBar/Fill"),
        "invertLookValue": path("Window/Pages/Controls/Look/InvertBtn/Label"),
        "fullscreenValue": path("Window/Pages/Display/Fullscreen/Toggle/Label"),
        "vSyncValue": path("Window/Pages/Display/VSync/Toggle/Label"),
        "languageButtons": [path("Window/Pages/Language", n) for n in ("English", "Chinese")],
        "gamepadButtons": [path("Window/Pages/Gamepad", key) for key, _, _ in LAYOUTS],
        "bindingRows": path("Window/Pages/Controls/Bindings/Rows"),
        "bindingHint": path("Window/Pages/Controls/Look/Hint"),
    }
    root = {"name": NAME, "active": False, "components": [
        fill(),
        # The veil: dims the game and catches every click beside the window.
        comp("Image", color=[0, 0, 0, 0.6]),
        comp("ControlGroup", modal=True),
        comp("SettingsMenu", **fields),
        # Every button of the screen clicks (the key rows too, made when the screen opens).
        comp("AudioSource", clip="sounds/click", playOnStart=False, volume=0.8),
        comp("ButtonClickSounds")],
        "children": [window]}
    return {"format": "titanshift-scene", "version": 1,
            "comment": "The settings screen, made by tools/scenes/make_settings.py; edit the script, not this file.",
            "objects": [root]}


def main():
    out = json.dumps(panel(), indent=1, ensure_ascii=False) + "\n"
    return citylib.check_or_write(OUT, out, "tools/scenes/make_settings.py")


if __name__ == "__main__":
    sys.exit(main())
