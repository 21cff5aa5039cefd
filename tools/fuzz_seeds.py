#!/usr/bin/env python3
"""Seeds of the fuzzing harnesses (docs/FUZZING.md).

  tools/fuzz_seeds.py corpus OUT NAME...   copies each harness's seeds into OUT/NAME: the
                                           shipped files of its kind from data/ (and the
                                           test data), and the hand-written seeds of
                                           tests/fuzz/corpus/NAME
  tools/fuzz_seeds.py dicts                writes tests/fuzz/dict/NAME.dict for the JSON
                                           formats: JSON's own tokens and every key and short
                                           text of the shipped files
"""
import hashlib
import json
import pathlib
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "data"
TESTDATA = ROOT / "tests" / "data"
HAND = ROOT / "tests" / "fuzz" / "corpus"
DICTS = ROOT / "tests" / "fuzz" / "dict"

# The channel byte the ad record harness reads first: channel number = 1 + byte % 7.
CHANNELS = {"OPPO": 1, "VIVO": 2, "XIAOMI": 3, "HUAWEI": 4, "TOPON": 5, "P_233": 6, "P_4399": 7}
# Model seeds above this size slow every execution down more than they add.
MAX_MODEL_BYTES = 300_000


def anim_files(controllers):
    for f in sorted((DATA / "resources" / "anim").rglob("*.json")):
        is_controller = '"layers"' in f.read_text(encoding="utf-8")
        if is_controller == controllers:
            yield f


def ad_records():
    for folder in sorted((DATA / "resources" / "Ad" / "Init").iterdir()):
        if folder.name not in CHANNELS:
            continue
        byte = ord("0") + next(b for b in range(7) if (ord("0") + b) % 7 == CHANNELS[folder.name] - 1)
        for f in sorted(folder.glob("*.json")):
            yield f"{folder.name}_{f.stem}", bytes([byte]) + f.read_bytes()
    yield "VornAdEditor", b"0" + (DATA / "resources" / "VornAdEditor.json").read_bytes()


def shipped(name):
    """(seed name, bytes) of the shipped files of a harness's kind."""
    files = []
    if name == "scene":
        files = sorted((DATA / "scenes").glob("*.json")) + sorted((DATA / "templates").glob("*.json"))
        files += sorted((TESTDATA / "scenes").glob("*.json"))
        files += [f for f in sorted((DATA / "resources").glob("*.json")) if '"objects"' in f.read_text(encoding="utf-8")]
    elif name == "glb":
        files = [f for f in sorted((DATA / "resources" / "models").glob("*.glb")) if f.stat().st_size <= MAX_MODEL_BYTES]
        files += sorted((TESTDATA / "models").glob("*.glb"))
    elif name == "anim_clip":
        files = list(anim_files(False))
    elif name == "anim_controller":
        files = list(anim_files(True)) + [TESTDATA / "anim_graph.json"]
    elif name == "input_script":
        files = sorted((DATA / "scripts").glob("*.jsonl")) + sorted(TESTDATA.glob("*.jsonl"))
    elif name == "ad_config":
        yield from ad_records()
    elif name == "promo_xml":
        files = sorted((DATA / "resources" / "CrossPromotion" / "Developers").glob("*.xml"))
    elif name == "project":
        files = [DATA / "project.json"]
    for f in files:
        yield f"{f.parent.name}_{f.name}", f.read_bytes()


def corpus(out, names):
    for name in names:
        d = pathlib.Path(out) / name
        d.mkdir(parents=True, exist_ok=True)
        n = 0
        for seed, data in shipped(name):
            (d / f"seed_{seed}").write_bytes(data)
            n += 1
        if (HAND / name).is_dir():
            for f in sorted((HAND / name).iterdir()):
                if f.is_file() and f.name != ".gitkeep":
                    shutil.copyfile(f, d / f"seed_{f.name}")
                    n += 1


JSON_TOKENS = ['{', '}', '[', ']', ':', ',', '""', 'true', 'false', 'null', '-0', '1e308', '-1e308', '2147483648',
               '-2147483649', '4294967296', '18446744073709551616', '0.5', '\\u0000', '\\ud800', '[[[[[[[[', '{"":{"":']


def json_keys(value, out):
    if isinstance(value, dict):
        for k, v in value.items():
            out.add(json.dumps(k))
            json_keys(v, out)
    elif isinstance(value, list):
        for v in value:
            json_keys(v, out)
    elif isinstance(value, str) and 0 < len(value) <= 40:
        out.add(json.dumps(value, ensure_ascii=False))


def dict_line(token):
    esc = token.encode("utf-8").decode("latin-1")
    esc = "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else "\\x%02x" % ord(c) for c in esc)
    return f'"{esc}"'


def write_dict(name, tokens, header):
    DICTS.mkdir(parents=True, exist_ok=True)
    lines = [f"# {header}", "# Written by tools/fuzz_seeds.py dicts; edit the script, not this file."]
    lines += [dict_line(t) for t in sorted(set(tokens))]
    (DICTS / f"{name}.dict").write_text("\n".join(lines) + "\n", encoding="utf-8")


# Keys and values the shipped files do not show (what the readers also accept).
EXTRA = {
    "save": ['"RemoveAds"', '"Level"', '"Coins"', '"XP"', '"players"', '"Name"', '"rewardedVideoPrice"',
             '"Locked"', '"hashOfSaveData"'],
    "settings": ['"MusicVolume"', '"EffectsVolume"', '"LookSensitivity"', '"InvertLook"', '"Fullscreen"', '"VSync"',
                 '"Language"', '"en"', '"zh"', '"GamepadLayout"', '"Standard"', '"SwapAB"', '"Southpaw"',
                 '"Bind.Jump"', '"Bind.FireBullets"', '"Bind.Special"', '"Bind.Fire2"', '"Bind.Submit"',
                 '"Bind.Cancel"', '"Space"', '"Mouse0"', '"Escape"', '","', '"Curr1"', '"IsFirsttime"'],
    "ad_native": ['"type"', '"param"', '"msg"', '"40"', '"60"', '"61"', '"80"', '"30"', '"140"'],
    "input_script": ['"t"', '"axis"', '"value"', '"button"', '"down"', '"key"', '"click"', '"pointer"', '"native"',
                     '"language"', '"Horizontal"', '"Vertical"', '"Mouse X"', '"Mouse Y"', '"Jump"', '"Special"',
                     '"FireBullets"', '"Fire2"', '"Submit"', '"Cancel"', '"object"', '"handler"', '"text"'],
}

GLB = ["glTF", "\x02\x00\x00\x00", "JSON", "BIN\x00", '"asset"', '"version"', '"2.0"', '"buffers"', '"bufferViews"',
       '"accessors"', '"buffer"', '"byteOffset"', '"byteLength"', '"byteStride"', '"componentType"', '"count"',
       '"type"', '"SCALAR"', '"VEC2"', '"VEC3"', '"VEC4"', '"MAT4"', '"meshes"', '"primitives"', '"attributes"',
       '"POSITION"', '"NORMAL"', '"TEXCOORD_0"', '"JOINTS_0"', '"WEIGHTS_0"', '"COLOR_0"', '"indices"', '"material"',
       '"mode"', '"nodes"', '"children"', '"mesh"', '"skin"', '"skins"', '"joints"', '"inverseBindMatrices"',
       '"skeleton"', '"animations"', '"channels"', '"samplers"', '"sampler"', '"target"', '"node"', '"path"',
       '"translation"', '"rotation"', '"scale"', '"matrix"', '"weights"', '"input"', '"output"', '"interpolation"',
       '"LINEAR"', '"STEP"', '"CUBICSPLINE"', '"materials"', '"pbrMetallicRoughness"', '"baseColorFactor"',
       '"baseColorTexture"', '"emissiveFactor"', '"index"', '"textures"', '"images"', '"source"', '"bufferView"',
       '"mimeType"', '"image/png"', '"scenes"', '"scene"', '"extensionsRequired"', '"extensionsUsed"',
       '"extensions"', '"KHR_materials_unlit"', '"KHR_materials_emissive_strength"', '"extras"', '"min"', '"max"',
       '"sparse"', '"normalized"', '"name"', "5120", "5121", "5122", "5123", "5125", "5126", "\x89PNG"]

XML = ['<?xml version="1.0" encoding="utf-8"?>', "<games>", "</games>", "<game>", "</game>", "<name>", "</name>",
       "<bundleid>", "</bundleid>", "<appid>", "</appid>", "<![CDATA[", "]]>", "<!--", "-->", "&amp;", "&lt;",
       "&#x41;", "&#65;", "<!DOCTYPE", "<!ENTITY", "<?", "?>", "/>", "=\"", "xmlns"]


def dicts():
    seeds = {n: list(shipped(n)) for n in ("scene", "anim_clip", "anim_controller", "input_script", "ad_config",
                                           "project")}
    for name in ("save", "settings", "scene", "anim_clip", "anim_controller", "input_script", "ad_native", "ad_config",
                 "project"):
        tokens = set(JSON_TOKENS) | set(EXTRA.get(name, []))
        for _, data in seeds.get(name, []):
            text = data.decode("utf-8", "replace")
            if name == "ad_config":
                text = text[1:]
            for line in text.splitlines() if name == "input_script" else [text]:
                try:
                    json_keys(json.loads(line), tokens)
                except ValueError:
                    pass
        write_dict(name, tokens, f"Tokens of the {name} harness's format.")
    write_dict("glb", GLB, "Tokens of glTF binary files.")
    write_dict("promo_xml", XML, "Tokens of the cross promotion's XML catalogues.")


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "corpus":
        corpus(sys.argv[2], sys.argv[3:])
    elif sys.argv[1:] == ["dicts"]:
        dicts()
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
