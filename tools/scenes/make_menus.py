#!/usr/bin/env python3
"""Writes data/scenes/Menus.json, the menus scene, whole: the city street at dusk behind
every screen, the turning ranger of the main menu, the hero stand of the hero selection, and
one canvas of panels that the menus controller shows one at a time (consent, splash, main
menu with its help, quit and reset dialogs, level selection, hero selection with its buy
dialog, loading, and the settings screen), with the fader over them.

    tools/scenes/make_menus.py          # write the scene
    tools/scenes/make_menus.py --check  # exit 1 when the committed scene is stale

The icons it names come from tools/ui_art.py and tools/menus_art.py.
"""
import json
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from citylib import check_or_write  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
SCENE = ROOT / "data" / "scenes" / "Menus.json"

# ---- Look: one palette for every screen ----
NAVY = [0.05, 0.07, 0.13, 0.94]     # dialog and panel backs
SHADE = [0.03, 0.05, 0.1, 0.62]     # darkening over the city behind a screen
BLUE = [0.2, 0.45, 0.85, 1]
GREEN = [0.16, 0.62, 0.3, 1]
AMBER = [0.93, 0.56, 0.13, 1]
RED = [0.78, 0.22, 0.2, 1]
STEEL = [0.3, 0.35, 0.45, 1]
GOLD = [1, 0.82, 0.3, 1]
WHITE = [1, 1, 1, 1]
SOFT = [0.84, 0.89, 0.97, 1]
INK = [0.02, 0.03, 0.07, 0.85]      # text shadows
DISABLED = [0.42, 0.44, 0.5, 1]     # a button's tint while it cannot be pressed

MENUS = "Menus"
CANVAS = "Canvas"

# ---- The street behind the screens ----
STYLES = ["Kit.BuildingA_6", "Kit.BuildingA_10", "Kit.BuildingB_3", "Kit.BuildingB_4",
          "Kit.BuildingC_3", "Kit.BuildingC_5", "Kit.BuildingA_3", "Kit.BuildingB_2"]


def piece(name, model, pos, yaw=0):
    o = {"name": name, "model": model, "position": list(pos)}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    return o


def backdrop():
    rng = random.Random(11)
    kids = []
    # The street runs away from the camera; the heroes stand on a crossing in front.
    for i, z in enumerate(range(0, 91, 10)):
        tile = "Kit.RoadCross" if z == 40 else ("Kit.RoadCrosswalk" if z == 0 else "Kit.RoadStraight")
        kids.append(piece(f"Road {i}", "models/city_roads#" + tile, (0, 0, z)))
    for i, x in enumerate((-10, 10)):
        for j, z in enumerate(range(0, 91, 10)):
            if z != 40:
                kids.append(piece(f"Sidewalk {i}.{j}", "models/city_roads#Kit.Sidewalk", (x, 0, z)))
    n = 0
    for side in (-1, 1):
        for z in range(10, 91, 10):
            if z == 40:
                continue
            kids.append(piece(f"Building {n}", "models/city_buildings#" + STYLES[rng.randrange(len(STYLES))],
                              (side * 20, 0, z), 90 if side < 0 else -90))
            n += 1
        for z in range(10, 91, 10):
            kids.append(piece(f"Lamp {n}", "models/city_props#Kit.StreetLight", (side * 6.2, 0, z + 3),
                              90 if side < 0 else -90))
            n += 1
        for z in (14, 32, 58):
            kids.append(piece(f"Tree {n}", "models/city_props#Kit.Tree", (side * 8, 0, z), rng.randrange(360)))
            n += 1
    kids.append(piece("Taxi", "models/city_props#Kit.Taxi", (3.6, 0, 22)))
    kids.append(piece("Parked", "models/city_props#Kit.ParkedCar", (-3.6, 0, 30), 180))
    return {"name": "Backdrop", "components": [{"type": "StaticBatch"}], "children": kids}


def camera_and_sun():
    return [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.6, -7], "rotation": [8, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "clearColor": "#2A3350"}},
                        {"type": "AudioListener"}]},
        {"name": "Sun", "rotation": [28, -50, 0],
         "components": [{"type": "Light", "fields": {"intensity": 1.0, "color": "#FFD9A8", "ambient": "#4A5068",
                                                     "fog": True, "fogColor": "#2A3350", "fogStart": 40,
                                                     "fogEnd": 120}}]},
    ]


def showcase():
    """The main menu's ranger, folding into its car and back on a slow turn."""
    return {"name": "Showcase", "position": [2.7, 0, -1.0], "rotation": [0, 210, 0],
            "components": [{"type": "Turntable", "fields": {"degreesPerSecond": 20,
                                                            "shownWith": f"{CANVAS}/MainMenu"}}],
            "children": [{"name": "Ranger", "model": "models/hero_ranger",
                          "components": [{"type": "Animator", "fields": {"controller": "anim/ranger/fold_loop"}}]}]}


HEROES = [  # name, model, coin price, designer lock, videos (carried into the save)
    ("Ranger", "hero_ranger", 0, False, 0),
    ("Bulwark", "hero_bulwark", 600, True, 1),
    ("Sabre", "hero_sabre", 900, True, 1),
    ("Volt", "hero_volt", 1500, True, 0),
]
STAND = "HeroStand"


def hero_stand():
    """The hero selection's plinth with the four heroes on it; only the current one is on."""
    plinth = [
        {"name": "Plinth", "position": [0, 0.15, 0], "scale": [2.6, 0.3, 2.6],
         "components": [{"type": "MeshFilter", "fields": {"primitive": "Cylinder"}},
                        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.16, 0.19, 0.27]}]}}]},
        {"name": "Rim", "position": [0, 0.2, 0], "scale": [2.75, 0.06, 2.75],
         "components": [{"type": "MeshFilter", "fields": {"primitive": "Cylinder"}},
                        {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.93, 0.56, 0.13]}]}}]},
    ]
    heroes = [{"name": name, "model": "models/" + model, "position": [0, 0.33, 0], "active": i == 0,
               "components": [{"type": "Animator", "fields": {"controller": "anim/hero/" + name.lower()}}]}
              for i, (name, model, _, _, _) in enumerate(HEROES)]
    return {"name": STAND, "position": [0, 0, 0.2], "rotation": [0, 200, 0],
            "components": [{"type": "Turntable", "fields": {"degreesPerSecond": 24,
                                                            "shownWith": f"{CANVAS}/PlayerSelection"}}],
            "children": [{"name": "Models", "active": False, "children": plinth + heroes}]}


# ---- Widgets ----


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def rect(pos=(0, 0), size=(0, 0), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    f = {}
    if anchor != (0.5, 0.5) or anchor_max:
        f["anchorMin"] = list(anchor)
        f["anchorMax"] = list(anchor_max or anchor)
    if pivot:
        f["pivot"] = list(pivot)
    f["anchoredPosition"] = list(pos)
    f["sizeDelta"] = list(size)
    return comp("RectTransform", **f)


def fill(pos=(0, 0)):
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=list(pos), sizeDelta=[0, 0])


def inset(d):
    """Fills the parent less `d` canvas units on every side."""
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[0, 0], sizeDelta=[-2 * d, -2 * d])


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def menus(op):
    return call(MENUS, "MenusController", op)


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def text(name, value, pos, size, font_size, colour=WHITE, align="MiddleCenter", anchor=(0.5, 0.5), wrap=False,
         stretch=False):
    fields = {"text": value, "fontSize": font_size, "alignment": align, "color": list(colour), "raycastTarget": False}
    if wrap:
        fields["wrap"] = True
    return obj(name, [fill() if stretch else rect(pos, size, anchor), comp("Text", **fields)])


def bold(name, value, pos, size, font_size, colour=WHITE, align="MiddleCenter", anchor=(0.5, 0.5), shadow=True,
         stretch=False):
    """A label drawn heavy: the face set twice a hair apart, over a dark drop shadow."""
    w = max(0.8, font_size * 0.04)
    d = max(1.5, font_size * 0.045)
    layers = []
    if shadow:
        layers.append(("Shadow", (d, -d), INK))
    layers += [("Face", (-w / 2, 0), colour), ("Face2", (0, 0), colour), ("Face3", (w / 2, 0), colour)]
    kids = [obj(n, [fill(off), comp("Text", text=value, fontSize=font_size, alignment=align, color=list(c),
                                    raycastTarget=False)]) for n, off, c in layers]
    return obj(name, [fill() if stretch else rect(pos, size, anchor)], kids)


def image(name, sprite, pos, size, colour=WHITE, anchor=(0.5, 0.5), extra=None, active=True):
    fields = {"sprite": sprite, "color": list(colour), "raycastTarget": False}
    fields.update(extra or {})
    return obj(name, [rect(pos, size, anchor), comp("Image", **fields)], active=active)


def backing(colour, sprite="ui/panel_rounded", border=16):
    return comp("Panel", sprite=sprite, type="Sliced", sliceBorder=[border] * 4, color=list(colour))


def button(name, label, pos, size, colour, on_click, font_size=28, anchor=(0.5, 0.5), icon=None, active=True,
           children=None, plain_label=False):
    """A bold rounded button: tinted sprite, heavy white label, optional icon at its left."""
    kids = []
    if icon:
        h = size[1] * 0.62
        kids.append(image("Icon", icon, (22 + h / 2, 0), (h, h), anchor=(0, 0.5)))
    if label:
        shift = (size[1] * 0.3, 0) if icon else (0, 0)
        if plain_label:
            kids.append(obj("Label", [fill(shift), comp("Text", text=label, fontSize=font_size,
                                                        alignment="MiddleCenter", color=WHITE, raycastTarget=False)]))
        else:
            b = bold("Label", label, (0, 0), (0, 0), font_size, stretch=True)
            b["components"] = [fill(shift)]
            kids.append(b)
    kids += children or []
    return obj(name, [rect(pos, size, anchor), backing(colour, "ui/button_rounded", 12),
                      comp("Button", onClick=on_click, disabledColor=DISABLED)], kids, active)


def screen(name, components, children, active=False):
    """A full-screen panel of the canvas."""
    return obj(name, [fill()] + components, children, active)


def dialog(name, size, title, children, active=False, modal=True):
    """A dialog box over a veil that darkens the screen behind it; modal ones hold the pointer."""
    comps = [fill(), comp("Image", color=[0.01, 0.02, 0.05, 0.55], raycastTarget=True)]
    if modal:
        comps.append(comp("ControlGroup", modal=True))
    head = bold("Title", title, (0, -52), (size[0] - 60, 60), 38, GOLD, anchor=(0.5, 1))
    return obj(name, comps, [obj("Box", [rect((0, 0), size), backing(NAVY)], [head] + children)], active)


def dim():
    """Darkens the city behind a screen."""
    return obj("Dim", [fill(), comp("Image", color=SHADE, raycastTarget=True)])


# ---- The screens ----


def consent_menu():
    body = ("TITANSHIFT shows ads and keeps your progress on this device. Read how we handle your data "
            "in the privacy policy and the terms of use.")
    box = dialog("Dialog", (760, 400), "Before you play", [
        text("Body", body, (0, 10), (660, 130), 24, SOFT, wrap=True),
        button("PrivacyBtn", "Privacy Policy", (-170, -90), (300, 56), STEEL,
               [call(f"{CANVAS}/ConsentMenu", "ConsentScript", "openPrivacyPolicy")], font_size=22),
        button("TermsBtn", "Terms of Use", (170, -90), (300, 56), STEEL,
               [call(f"{CANVAS}/ConsentMenu", "ConsentScript", "openTermPolicy")], font_size=22),
        button("NoBtn", "Decline", (-170, -160), (300, 60), RED,
               [call(f"{CANVAS}/ConsentMenu", "ConsentScript", "No")], font_size=26),
        button("YesBtn", "Agree", (170, -160), (300, 60), GREEN,
               [call(f"{CANVAS}/ConsentMenu", "ConsentScript", "Yes")], font_size=26),
    ], active=True, modal=False)
    return screen("ConsentMenu", [comp("ConsentScript", PrivacyPolicyLink="https://titanshift.example/privacy",
                                       TermConditionsLink="https://titanshift.example/terms")], [box], active=True)


def splash_screen():
    return screen("SplashScreen", [comp("Kiv_SplashScreen", WaitTime=2.5)], [
        obj("Band", [rect((0, 20), (0, 300), (0, 0.5), (1, 0.5)), comp("Image", color=SHADE, raycastTarget=False)]),
        bold("Title", "TITANSHIFT", (0, 50), (1200, 170), 136, GOLD),
        bold("Tagline", "TRANSFORMING ROBOT HEROES", (0, -70), (1000, 50), 30, SOFT),
    ])


HELP = [
    ("Move", "W A S D  /  left stick"),
    ("Jump", "Space  /  A"),
    ("Attack", "J  /  X"),
    ("Special", "F  /  Y"),
    ("Transform", "T  /  B"),
    ("Swap hero", "Tab  /  LB"),
    ("Giant", "G  /  RB"),
    ("Aim the gun", "R or right mouse"),
    ("Back in menus", "Esc  /  B"),
]


def help_screen():
    rows = []
    for i, (what, keys) in enumerate(HELP):
        y = 175 - i * 38
        rows.append(text(f"What{i}", what, (-175, y), (300, 36), 24, GOLD, align="MiddleRight"))
        rows.append(text(f"Keys{i}", keys, (175, y), (300, 36), 24, WHITE, align="MiddleLeft"))
    rows.append(text("Goal", "Clear each level's objectives before the time runs out. Wins bring coins "
                     "to unlock new heroes.", (0, -215), (720, 60), 20, SOFT, wrap=True))
    rows.append(button("BackBtn", "Back", (0, -290), (240, 58), STEEL, [menus("Back")], font_size=26))
    return dialog("HelpScreen", (860, 660), "HOW TO PLAY", rows)


def main_menu():
    mm = f"{CANVAS}/MainMenu"
    left = 300  # centre of the left column, canvas units from the left edge

    def col_button(name, label, y, colour, on_click, size=(360, 70), font=30):
        return button(name, label, (left, y), size, colour, on_click, font_size=font, anchor=(0, 0.5))

    buttons = obj("Buttons", [fill()], [
        col_button("PlayBtn", "PLAY", 60, GREEN, [call(mm, "Kiv_MainMenu", "PlayBtn")], (380, 84), 40),
        col_button("SettingsBtn", "SETTINGS", -40, BLUE, [menus("GotoSettings")]),
        col_button("HelpBtn", "HELP", -125, BLUE, [call(mm, "Kiv_MainMenu", "ShowHelp")]),
        col_button("ExitBtn", "EXIT", -210, STEEL, [call(mm, "Kiv_MainMenu", "ShowExitDialogue")]),
    ])
    coins = obj("Coins", [rect((-130, -50), (200, 56), (1, 1)), backing(NAVY, "ui/button_rounded", 12)], [
        image("Icon", "ui/icon_coin", (-62, 0), (40, 40), GOLD),
        obj("Value", [rect((22, 0), (120, 50)), comp("Text", text="0", fontSize=28, alignment="MiddleCenter",
                                                      color=GOLD, raycastTarget=False)]),
    ])

    def vorn(name, label, x, kind):
        b = button(name, label, (x, 40), (150, 44), STEEL, [], font_size=18, anchor=(1, 0), plain_label=True)
        b["components"].append(comp("VornBtn", btnType=kind, useType="SCREENBTN", key=""))
        return b

    compliance = obj("Compliance", [fill()], [
        vorn("PrivacyBtn", "Privacy", -420, "PRIVACY"),
        vorn("AgeBtn", "Age 12+", -260, "AGE"),
        vorn("MoreGamesBtn", "More Games", -100, "MORE_GAME"),
    ])
    dev = obj("Dev", [fill()], [
        button("AdsBtn", "Test ads", (80, -30), (130, 36), STEEL,
               [call("DevActions", "SampleSceneLoader", "LoadScene", "VornTestAds")], font_size=16, anchor=(0, 1),
               plain_label=True),
        button("DemoBtn", "Kit demo", (220, -30), (130, 36), STEEL,
               [call("DevActions", "SampleSceneLoader", "LoadScene", "KitDemo")], font_size=16, anchor=(0, 1),
               plain_label=True),
    ])
    reset = button("ResetBtn", "Reset progress", (left, 40), (220, 44), STEEL,
                   [call(mm, "Kiv_MainMenu", "ShowResetDialogue")], font_size=18, anchor=(0, 0), plain_label=True)
    exit_dialogue = dialog("ExitDialogue", (620, 300), "Quit TITANSHIFT?", [
        text("Ask", "Your progress is saved.", (0, 10), (520, 40), 24, SOFT),
        button("NoBtn", "Stay", (-140, -80), (240, 64), STEEL, [menus("Back")]),
        button("YesBtn", "Quit", (140, -80), (240, 64), RED, [call(mm, "Kiv_MainMenu", "Exit")]),
    ])
    reset_dialogue = dialog("ResetDialogue", (660, 320), "Reset all progress?", [
        text("Ask", "Levels, coins and heroes start over. This cannot be undone.", (0, 10), (560, 70), 24, SOFT,
             wrap=True),
        button("NoBtn", "Keep", (-140, -90), (240, 64), STEEL, [menus("Back")]),
        button("YesBtn", "Reset", (140, -90), (240, 64), RED, [call(mm, "Kiv_MainMenu", "ResetSaveData")]),
    ])
    return screen("MainMenu", [comp("Kiv_MainMenu", HelpScreen=f"{mm}/HelpScreen", ExitDialogue=f"{mm}/ExitDialogue",
                                    ResetDialogue=f"{mm}/ResetDialogue", CoinsText=f"{mm}/Coins/Value")], [
        obj("Shade", [rect((0, 0), (620, 0), (0, 0), (0, 1), pivot=(0, 0.5)),
                      comp("Image", color=SHADE, raycastTarget=False)]),
        bold("Title", "TITANSHIFT", (left, -120), (600, 110), 84, GOLD, anchor=(0, 1)),
        bold("Tagline", "TRANSFORMING ROBOT HEROES", (left, -185), (600, 36), 22, SOFT, anchor=(0, 1)),
        buttons, coins, compliance, dev, reset, help_screen(), exit_dialogue, reset_dialogue,
    ])


def level_selection():
    ls = f"{CANVAS}/LevelSelection"
    grid = []
    for n in range(1, 21):
        row, col = (n - 1) // 5, (n - 1) % 5
        pos = ((col - 2) * 160, 165 - row * 110)
        grid.append(obj(str(n), [rect(pos, (136, 96)), backing(BLUE, "ui/button_rounded", 12),
                                 comp("Button", disabledColor=DISABLED)], [
            bold("Label", str(n), (0, 0), (0, 0), 48, stretch=True),
            obj("Lock", [rect((-26, -24), (40, 40), (1, 1)),
                         comp("Image", sprite="ui/icon_lock", color=WHITE, raycastTarget=False),
                         comp("LockBadge")]),
        ]))
    loading = screen("Loading", [comp("Image", color=[0.03, 0.05, 0.1, 0.96], raycastTarget=True)], [
        bold("Text", "LOADING...", (0, 30), (600, 60), 40, GOLD),
        obj("Bar", [rect((0, -40), (620, 26)), backing([0.12, 0.15, 0.22, 1], "ui/button_rounded", 12)], [
            obj("Fill", [inset(5), comp("Image", type="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0,
                                       color=AMBER, raycastTarget=False)])]),
    ])
    return screen("LevelSelection", [comp("Kiv_LevelSelection", Locked=True, PlayableLevels=6,
                                          LoadingScreen=f"{ls}/Loading", LevelsPanel=f"{ls}/LevelsPanel",
                                          unlock=f"{ls}/UnlockAll", FillBar=f"{ls}/Loading/Bar/Fill",
                                          ButtonClick=f"{MENUS}/Click", LoadingSequence=True)], [
        dim(),
        bold("Title", "SELECT LEVEL", (0, -60), (800, 70), 52, GOLD, anchor=(0.5, 1)),
        obj("LevelsPanel", [rect((0, -10), (800, 440))], grid),
        button("BackBtn", "BACK", (130, 56), (200, 62), STEEL, [call(ls, "Kiv_LevelSelection", "BackBtn")],
               anchor=(0, 0)),
        button("UnlockAll", "UNLOCK ALL LEVELS", (-230, 56), (400, 62), AMBER,
               [call(ls, "Kiv_LevelSelection", "UnlockAllLevels", 0)], font_size=24, anchor=(1, 0),
               icon="ui/icon_video"),
        loading,
    ])


def player_selection():
    ps = f"{CANVAS}/PlayerSelection"

    def op(name, arg=None):
        return call(ps, "Kiv_PlayerSelection", name, arg)

    def arrow(name, icon, x, anchor, on_click):
        return obj(name, [rect((x, 20), (96, 96), anchor), backing(NAVY, "ui/disc", 30),
                          comp("Button", onClick=on_click, disabledColor=DISABLED)],
                   [image("Icon", icon, (0, 0), (60, 60))])

    locked = obj("Locked", [rect((0, 60), (420, 74), (0.5, 0)), backing(NAVY, "ui/button_rounded", 12)], [
        image("Icon", "ui/icon_lock", (-160, 0), (50, 50), GOLD),
        bold("Text", "LOCKED", (-55, 0), (150, 60), 32, GOLD),
        image("Coin", "ui/icon_coin", (55, 0), (36, 36), GOLD),
        obj("Price", [rect((135, 0), (110, 50)), comp("Text", text="", fontSize=30, alignment="MiddleLeft",
                                                      color=WHITE, raycastTarget=False)]),
    ], active=False)
    buy_dialog = dialog("BuyDialog", (640, 400), "UNLOCK HERO", [
        text("Balance", "Your coins", (-80, 70), (260, 40), 24, SOFT, align="MiddleRight"),
        image("Coin", "ui/icon_coin", (80, 70), (34, 34), GOLD),
        obj("Cash", [rect((180, 70), (150, 40)), comp("Text", text="0", fontSize=28, alignment="MiddleLeft",
                                                      color=GOLD, raycastTarget=False)]),
        button("BuyWithCash", "0", (0, -10), (420, 70), GREEN, [op("BuyCurrentPlayerWithCashPrice")],
               font_size=30, icon="ui/icon_coin", plain_label=True),
        button("BuyWithVideo", None, (0, -95), (420, 70), AMBER, [op("BuyCurrentPlayerWithRewardedVideo")],
               icon="ui/icon_video", children=[
                   obj("Label", [rect((-50, 0), (60, 50), (1, 0.5)),
                                 comp("Text", text="1", fontSize=34, alignment="MiddleCenter", color=WHITE,
                                      raycastTarget=False)]),
                   bold("Caption", "WATCH VIDEOS", (10, 0), (240, 40), 24)]),
        button("CloseBtn", "Close", (0, -170), (200, 50), STEEL, [menus("Back")], font_size=22),
    ])
    roster = [{"Name": name, "PlayerObject": f"{STAND}/Models/{name}", "cashPrice": price,
               "rewardedVideoPrice": videos, "Locked": lock}
              for name, _, price, lock, videos in HEROES]
    ui = {"lockedIndicator": f"{ps}/Locked", "LoadingScreen": f"{CANVAS}/LoadingScreen",
          "FillBar": f"{CANVAS}/LoadingScreen/Bar/Fill", "PlayBtn": f"{ps}/PlayBtn", "NextBtn": f"{ps}/NextBtn",
          "PrevBtn": f"{ps}/PrevBtn", "buyBtn": f"{ps}/BuyBtn", "buyDialog": f"{ps}/BuyDialog",
          "cashText": f"{ps}/BuyDialog/Box/Cash", "buyWithCashBtn": f"{ps}/BuyDialog/Box/BuyWithCash",
          "buyWithRewardedVideoBtn": f"{ps}/BuyDialog/Box/BuyWithVideo", "NameText": f"{ps}/Name",
          "PriceText": f"{ps}/Locked/Price"}
    return screen("PlayerSelection", [comp("Kiv_PlayerSelection", NextScene="GamePlay", Selection_UI=ui,
                                           Players=roster, LoadingSequence=False)], [
        bold("Title", "CHOOSE YOUR HERO", (0, -56), (800, 60), 44, GOLD, anchor=(0.5, 1)),
        obj("Name", [rect((0, -118), (600, 60), (0.5, 1)),
                     comp("Text", text="", fontSize=46, alignment="MiddleCenter", color=WHITE, raycastTarget=False)]),
        arrow("PrevBtn", "ui/icon_prev", 250, (0, 0.5), [op("Previous")]),
        arrow("NextBtn", "ui/icon_next", -250, (1, 0.5), [op("Next")]),
        locked,
        button("BackBtn", "BACK", (130, 56), (200, 62), STEEL, [op("BackBtn")], anchor=(0, 0)),
        button("PlayBtn", "PLAY", (-170, 60), (280, 80), GREEN, [op("PlayLevel")], font_size=40, anchor=(1, 0)),
        button("BuyBtn", "UNLOCK", (-170, 60), (280, 80), AMBER, [], font_size=36, anchor=(1, 0), active=False),
        buy_dialog,
    ])


def loading_screen():
    return screen("LoadingScreen", [comp("Image", color=[0.03, 0.05, 0.1, 0.97], raycastTarget=True)], [
        bold("Title", "TITANSHIFT", (0, 90), (900, 110), 80, GOLD),
        bold("Text", "LOADING...", (0, -10), (600, 50), 30, SOFT),
        obj("Bar", [rect((0, -70), (680, 30)), backing([0.12, 0.15, 0.22, 1], "ui/button_rounded", 12)], [
            obj("Fill", [inset(5), comp("Image", type="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0,
                                       color=AMBER, raycastTarget=False)])]),
        text("Tip", "Tip: press T to change between robot and car.", (0, -140), (900, 36), 22, SOFT),
    ])


def settings_menu():
    """The settings screen (its own template, data/templates/SettingsPanel.json), handing back
    to the menus controller when it closes."""
    return {"template": "SettingsPanel", "name": "SettingsMenu",
            "components": [comp("SettingsMenu", onClose=[menus("CloseSettings")])]}


def canvas():
    return obj(CANVAS, [comp("RectTransform"), comp("Canvas"),
                        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
                             matchWidthOrHeight=0.5)],
               [consent_menu(), splash_screen(), main_menu(), level_selection(), player_selection(),
                loading_screen(), settings_menu()])


def fader():
    """Over every panel and under the ad layer's overlay; it never takes the pointer."""
    return obj("FaderCanvas", [comp("RectTransform"), comp("Canvas", sortOrder=50)], [
        obj("Fader", [fill(), comp("Image", color=[0.01, 0.02, 0.05, 1], raycastTarget=False),
                      comp("ScreenFader")])])


def controller():
    c = f"{CANVAS}/"
    return obj(MENUS, [comp("MenusController", consentMenu=c + "ConsentMenu", splashScreen=c + "SplashScreen",
                            mainMenu=c + "MainMenu", playerSelection=c + "PlayerSelection",
                            levelSelection=c + "LevelSelection", loadingScreen=c + "LoadingScreen",
                            settingsMenu=c + "SettingsMenu", panelFadeSeconds=0.3)],
               # Every button of the canvas clicks; the level buttons play it themselves.
               [obj("Click", [comp("AudioSource", clip="sounds/click", playOnStart=False),
                              comp("ButtonClickSounds", buttonsUnder=CANVAS,
                                   leaveOut=[f"{CANVAS}/LevelSelection/LevelsPanel"])])])


def music():
    """The menu theme, looping on the music bus (the player's music volume) for every screen."""
    return obj("Music", [comp("AudioSource", clip="music/menu_theme", loop=True, playOnStart=True, volume=0.6,
                              priority=0, bus="Music")])


def main():
    doc = {"format": "titanshift-scene", "version": 1,
           "comment": "Written by tools/scenes/make_menus.py: edit the script, not this file.",
           "objects": camera_and_sun() + [backdrop(), showcase(), hero_stand(), controller(), music(),
                                          obj("DevActions", [comp("SampleSceneLoader")]), canvas(), fader()]}
    text_ = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
    return check_or_write(SCENE, text_, "tools/scenes/make_menus.py")


if __name__ == "__main__":
    sys.exit(main())
