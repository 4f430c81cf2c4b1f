#!/usr/bin/env python3
"""Writes a small starting corpus for one fuzz target into a folder, from the demo game's
content where it has a file of the right kind. Targets whose first byte picks a mode get
that byte in front of each seed.

    fuzz/seeds.py TARGET OUT_DIR
"""
import glob
import io
import os
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "examples", "arena", "Content")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def files(pattern):
    return [read(p) for p in sorted(glob.glob(os.path.join(CONTENT, pattern), recursive=True)) if os.path.isfile(p)]


def small_zips():
    """A few archives with the shapes the unpacker meets: folders, stored and deflated entries,
    names that try to leave the target folder, a symbolic link."""
    out = []
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("AssetBundle/", b"")
        z.writestr(zipfile.ZipInfo("AssetBundle/ui/common"), b"bundle bytes" * 4)
        z.writestr("Data/Notice.txt", b"hello\n", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("version.json", b'{"version": "1.0.0", "files": {}}', compress_type=zipfile.ZIP_DEFLATED)
    out.append(buf.getvalue())
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("../escape.txt", b"x")
        z.writestr("/abs.txt", b"y")
        link = zipfile.ZipInfo("link")
        link.external_attr = (0o120777 << 16)
        z.writestr(link, b"/tmp")
    out.append(buf.getvalue())
    return out


def bundle_manifest():
    path = os.path.join(CONTENT, "AssetBundle", "AssetBundle")
    if not os.path.isfile(path):
        return []
    with zipfile.ZipFile(path) as z:
        return [z.read(n) for n in z.namelist() if n.endswith(".json") and n != "bundle.json"]


def seeds(target):
    if target == "scene_object_file":
        # Screens: table views, buttons and tabs, one with a bad enumeration and a bad type.
        screens = [
            b'{"name": "List", "rect": {"sizeDelta": [300, 500]}, "components": [{"type": "TableView", "numOfCell": 100, '
            b'"cellAssetPath": "Assets/UI/Roster/RosterCell.prefab", "padding": [0, 2], "refreshThreshold": 150}], '
            b'"children": [{"name": "Viewport", "components": [{"type": "RectMask2D"}]}]}',
            b'{"name": "Chat", "components": [{"type": "UnfixedTableView", "createSequence": 7, "padding": "wide", '
            b'"saveHeight": true}, {"type": "NestedTableView", "thisIsUpAndDown": false}]}',
            b'{"name": "Ok", "components": [{"type": "Image"}, {"type": "ButtonEx", "clickInterval": 0.5, '
            b'"clickSound": "Assets/Audio/hit.wav", "bounceTime": "four"}, {"type": "EventTrigger"}, {"type": "Outline"}]}',
            b'{"name": "3", "components": [{"type": "Toggle", "isOn": false}, {"type": "ToggleEx", "clickSound": 1}, '
            b'{"type": "ToggleTextEx"}], "children": [{"name": "Label", "components": [{"type": "Text", "text": "Tab"}]}]}',
        ]
        return [b"\0" + s for s in files("Assets/**/*.prefab") + screens] + [b"\1" + s for s in files("Assets/**/*.scene")]
    if target == "input_script":
        return [b"\0" + b"1:Escape;30:Space+2", b"\1" + b"30:300,400;31:0.5,-2", b"\2" + b"60:300,400>350,400:5",
                b"\2" + b"30:300,400>300", b"\2" + b"1:1,1>2,2:0;2:3,3>4,4:99999999999", b"\1" + b"30:300"]
    if target == "bundle_file":
        bundles = [p for p in glob.glob(os.path.join(CONTENT, "AssetBundle", "**", "*"), recursive=True)
                   if os.path.isfile(p) and not p.endswith(".json")]
        small = sorted((read(p) for p in bundles), key=len)[:4]
        headers = []
        for b in small:
            with zipfile.ZipFile(io.BytesIO(b)) as z:
                headers.append(z.read("bundle.json"))
        # A header naming the entries that the harness puts beside it.
        headers.append(b'{"format": "pennacrest-bundle", "version": 1, "name": "data", "dependencies": ["ui"], '
                       b'"assets": [{"name": "assets/data/a.txt", "path": "Assets/Data/a.txt", "type": "TextAsset", '
                       b'"entry": "Assets/Data/a.txt"}, {"name": "assets/prefabs/box.prefab", "path": '
                       b'"Assets/Prefabs/Box.prefab", "type": "GameObject", "entry": "Assets/Prefabs/Box.prefab", '
                       b'"meta": "Assets/UI/icon.png.sprites.json"}]}')
        return [b"\0" + s for s in small] + [b"\1" + h for h in headers]
    if target == "zip_archive":
        lists = [read(p) for p in glob.glob(os.path.join(ROOT, "examples", "arena", "StreamingAssets", "zip.json"))]
        return [b"\1" + s for s in lists + [b'{"zipFiles": ["Arena1.zip"], "allSize": 10, "md5": ""}']] + \
               [b"\0" + s for s in small_zips()]
    if target == "resource_map":
        return [b"\0" + s for s in files("AssetBundle/ResourceMap.json")] + [b"\1" + s for s in bundle_manifest()]
    if target == "animation_curve":
        return [b'{"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0}, {"time": 1, "value": 1}]}',
                b'{"keys": [{"time": 1, "value": 2, "outTangent": "Infinity", "inWeight": 0.25}, {"time": 0, "value": 1}]}',
                b'null']
    if target == "anim_clip":
        return files("Assets/**/*.anim") + [
            b'{"name": "Walk", "length": 2, "frameRate": 24, "wrapMode": "PingPong", "legacy": true, "curves": ['
            b'{"path": "Hips", "property": "localRotation.w", "curve": {"keys": [{"time": 0, "value": 1}, '
            b'{"time": 2, "value": 0.5}]}}, {"path": "", "property": "localEulerAngles.y", "curve": null}]}']
    if target == "animator_controller":
        return files("Assets/**/*.controller") + [
            b'{"parameters": [{"name": "Speed", "type": "Float"}, {"name": "Go", "type": "Trigger"}], "layers": ['
            b'{"name": "Base", "defaultState": "A", "states": [{"name": "A", "clip": "Assets/A.anim", "transitions": '
            b'[{"to": "B", "duration": 0.2, "conditions": [{"parameter": "Go", "mode": "If"}]}]}, {"name": "B", '
            b'"blend": {"parameter": "Speed", "children": [{"clip": "Assets/A.anim", "threshold": 0}, '
            b'{"clip": "Assets/B.anim", "threshold": 1}]}, "transitions": [{"to": "A", "exitTime": 1}]}]}]}']
    if target == "timeline_asset":
        return files("Assets/**/*.timeline") + [
            b'{"format": "pennacrest-timeline", "version": 1, "duration": 2, "tracks": [{"type": "GroupTrack", '
            b'"name": "G", "children": [{"type": "ControlTrack", "name": "C", "clips": [{"start": 0.25, "duration": 1, '
            b'"clipIn": 0.5, "timeScale": 2, "easeIn": 0.25, "postExtrapolation": "Hold", "asset": {"type": '
            b'"ControlPlayableAsset", "sourceGameObject": {"exposedName": 1}, "postPlayback": 1}}]}]}, '
            b'{"type": "ActivationTrack", "name": "A", "muted": false, "postPlaybackState": 2, "clips": [{"start": 0, '
            b'"duration": 0.1, "asset": {"type": "ActivationPlayableAsset"}}]}]}',
        ]
    if target == "mesh_asset":
        return files("Assets/**/*.mesh") + [
            b'{"name": "quad", "vertices": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]], "uv": [[0,0],[1,0],[1,1],[0,1]], '
            b'"colors": [[1,0,0,1],[0,1,0,1],[0,0,1,1],[1,1,1,1]], "triangles": [0,1,2,0,2,3], '
            b'"boneWeights": [{"boneIndex0": 0, "weight0": 1}, {"boneIndex0": 1, "weight0": 0.5, "boneIndex1": 0, '
            b'"weight1": 0.5}, {}, {}], "bindposes": [[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]]}',
        ]
    if target == "raw_texture":
        def raw(w, h, fmt, texel):
            head = b"PTEX" + b"".join(v.to_bytes(4, "little") for v in (1, w, h, fmt))
            return head + bytes(range(256)) * ((w * h * texel) // 256) + bytes((w * h * texel) % 256)
        return files("Assets/**/*.rawtex") + [raw(2, 2, 4, 4), raw(4, 2, 17, 8), raw(1, 1, 17, 8)]
    if target == "sdk_inputs":
        settings = [read(os.path.join(ROOT, "examples", "arena", "Resources", "AdManagerSettings.json"))]
        scenarios = [read(os.path.join(ROOT, "examples", "arena", "sdk-scenario.json"))]
        return [b"\0" + s for s in settings] + \
               [b"\1" + s for s in (b'{"able": 1}', b'{}', b'[1, 2]', b'{"ad": {"id": "v1"}, "n": 2}')] + \
               [b"\2" + s for s in scenarios]
    if target == "media_codecs":
        return [b"\1" + s for s in files("Assets/**/*.png")] + [b"\0" + s for s in files("Assets/**/*.wav")]
    if target == "skill_data":
        here = os.path.join(ROOT, "tests", "skills", "fixtures")
        return files("Data/SkillData/**/*.json") + [read(p) for p in sorted(glob.glob(os.path.join(here, "*.json")))] + [
            b'{"name": "s", "maxLifeTime": 1, "converters": [{"type": 3, "JsonObj": "{bad"}, {"type": 6, '
            b'"JsonObj": "{\\"miscType\\": 1, \\"miscVector\\": {\\"x\\": 0.1}}"}]}']
    if target == "map_level":
        maps = files("Assets/Data/Maps/*.map.json") + [
            b'{"mTriggerRegion_List": [{"pointList": [[0,0,0],[1,0,0],[1,0,1],[0,0,1]], "shape": 1}]}']
        levels = files("Assets/Data/Maps/*.level.json") + [
            b'{"m_behaviors": [{"m_behaviorTag": 4}], "m_events": [{"m_linkBehaviorTags": [4, 4]}]}']
        return [b"\0" + s for s in maps] + [b"\1" + s for s in levels]
    if target == "rich_text":
        # Chat lines: links, quad tags (good, bad numbers, huge), nesting, unclosed tags, broken UTF-8.
        lines = [
            b"x<a href=row:4711>Stone Golem</a> hits <quad size=16 width=1 type=image index=1 len=1 /> 120",
            b"<a href=a><a href=b>nested</a></a><color=red><b><i>deep</color></b>",
            b"<quad size=99999999999 width=1e30 type=anim index=4294967296 len=9 /><quad size=1.5 width=50% "
            b"type=image index=1.5 len=1 />",
            b"<a href=open>never closed <quad size=10 width=1 type=image index=0 len=1",
            b"\xe4\xb8\xad\xe6\x96\x87<a href=\xff>\xfe\xfd</a>\xc0\x80<size=40>big",
            b"<" * 300 + b">" * 3,
        ]
        return [bytes([w]) + s for w in (0, 20, 255) for s in lines]
    if target == "cg_string":
        # Caption files: the demo's, spaces around "=", a bad middle entry, a repeated key, a
        # byte-order mark, broken UTF-8 and wide white space.
        return files("Data/CGString/*.txt") + [
            b"A01=Hello|B02 = World|",
            b"A=1|broken|B=2|A=3",
            b"\xef\xbb\xbfK=v|\xe3\x80\x80K2\xc2\xa0= x |",
            b"A=\xff\xfe|\xc0\x80=\xed\xa0\x80|==|||=",
            b"",
        ]
    if target == "skill_elements":
        # Definition builders read bytes as choices: all-low picks the first kinds and zeros,
        # all-high the last kinds and the special values, a ramp a little of everything.
        return [bytes(range(256)), b"\0" * 96, b"\xff" * 96, bytes(range(255, -1, -3)) * 2]
    if target == "spell_code":
        # Names: hanzi of every letter, the X-Y gap, Latin, emoji, full-width forms, broken UTF-8.
        return [
            "中国人abc1".encode(),
            "石头巨人 Stone Golem".encode(),
            "啊澳芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝座选迅".encode(),
            "한😀ａ①あü€亍丂".encode(),
            b"\xff\xfe\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xe4\xb8",
            b"",
        ]
    return []


def main(target, out):
    os.makedirs(out, exist_ok=True)
    for i, s in enumerate(seeds(target)):
        with open(os.path.join(out, f"seed-{i:02d}"), "wb") as f:
            f.write(s)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
