#!/usr/bin/env python3
"""Lists the texts of the shipped scenes and templates that have no Simplified Chinese entry.

A label shows its text translated (data/resources/lang/zh.json maps the English text to the
Chinese one) unless its Text says "localize": false. The texts looked at:

- every Text's "text" in data/scenes/*.json and data/templates/*.json, but labels with
  "localize": false and those a KeyHint fills (key names, written at run time);
- every Dropdown's "options";
- the level records' "Instruction" and "Reason" texts, which the level controller writes
  into its labels.

Texts that need no entry: empty ones, those without a Latin letter (times, numbers), single
characters (symbols, key letters) and those already written with Chinese characters.

    tools/check_lang.py           # the missing texts, one a line, with the files using them
    tools/check_lang.py --json    # the missing texts as a JSON object to paste into zh.json
    tools/check_lang.py --check   # exit 1 when a text is missing or the table is damaged
"""
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
TABLE = ROOT / "data" / "resources" / "lang" / "zh.json"
CJK = re.compile(r"[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]")
LATIN = re.compile(r"[A-Za-z]")


def needs_entry(text):
    return (isinstance(text, str) and len(text.strip()) > 1 and LATIN.search(text) is not None
            and CJK.search(text) is None)


def texts_of(doc):
    """(text, where) pairs of a scene or template document."""
    found = []

    def walk_object(obj, path, hinted):
        name = obj.get("name", "?")
        here = path + "/" + name if path else name
        comps = obj.get("components", [])
        hinted = hinted or any(c.get("type") == "KeyHint" for c in comps)
        for c in comps:
            fields = c.get("fields", {}) or {}
            kind = c.get("type")
            if kind == "Text" and not hinted and fields.get("localize", True) is not False:
                found.append((fields.get("text", ""), here))
            elif kind == "Dropdown":
                found.extend((o, here) for o in fields.get("options", []))
            else:
                walk_records(fields, here)
        for child in obj.get("children", []):
            walk_object(child, here, hinted)

    def walk_records(value, here):
        if isinstance(value, dict):
            for k, v in value.items():
                if k in ("Instruction", "Reason") and isinstance(v, str):
                    found.append((v, here))
                else:
                    walk_records(v, here)
        elif isinstance(value, list):
            for v in value:
                walk_records(v, here)

    for obj in doc.get("objects", []):
        walk_object(obj, "", False)
    return found


def load_table(problems):
    try:
        table = json.loads(TABLE.read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        problems.append(f"{TABLE.relative_to(ROOT)}: cannot be read: {e}")
        return {}
    if not isinstance(table, dict):
        problems.append(f"{TABLE.relative_to(ROOT)}: must be an object of English text -> Chinese text")
        return {}
    for k, v in table.items():
        if not isinstance(v, str) or not v:
            problems.append(f"{TABLE.relative_to(ROOT)}: entry {json.dumps(k, ensure_ascii=False)} must be a non-empty text")
    return table


def main():
    args = set(sys.argv[1:])
    unknown = args - {"--check", "--json"}
    if unknown:
        print(__doc__)
        return 2
    problems = []
    table = load_table(problems)
    missing = {}  # text -> files
    files = sorted((ROOT / "data" / "scenes").glob("*.json")) + sorted((ROOT / "data" / "templates").glob("*.json"))
    for f in files:
        try:
            doc = json.loads(f.read_text(encoding="utf-8"))
        except ValueError as e:
            problems.append(f"{f.relative_to(ROOT)}: not JSON: {e}")
            continue
        for text, where in texts_of(doc):
            if needs_entry(text) and text not in table:
                missing.setdefault(text, set()).add(f"{f.relative_to(ROOT)}: {where}")
    if "--json" in args:
        print(json.dumps({t: "" for t in missing}, ensure_ascii=False, indent=2))
    else:
        for t, where in missing.items():
            print(f"missing zh entry: {json.dumps(t, ensure_ascii=False)}  ({'; '.join(sorted(where))})")
    for p in problems:
        print(p, file=sys.stderr)
    if "--check" in args and (missing or problems):
        print(f"{len(missing)} text(s) without a zh entry; add them to {TABLE.relative_to(ROOT)} "
              "(tools/check_lang.py --json prints them ready to paste)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
