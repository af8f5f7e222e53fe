#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/) from the project's own
content: the test fixtures, the generated skeleton archive and pictures, the plug-in messages
the app exchanges and preference files the app writes. Small files only (the fuzzers mutate
them; a large seed only slows every run down).

Usage: fuzz/make_seeds.py BUILD_DIR   (a build whose assetgen has run, e.g. build/default)
"""
import json
import pathlib
import struct
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "corpus"
MAX_SEED = 8 * 1024


def put(target, name, data):
    if isinstance(data, str):
        data = data.encode()
    if len(data) > MAX_SEED:
        return
    folder = OUT / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# ----- standard method codec ------------------------------------------------------------------
class Enc:
    def __init__(self):
        self.b = bytearray()

    def size(self, n):
        if n < 254:
            self.b.append(n)
        elif n <= 0xFFFF:
            self.b += bytes([254]) + struct.pack("<H", n)
        else:
            self.b += bytes([255]) + struct.pack("<I", n)

    def align(self, a):
        while len(self.b) % a:
            self.b.append(0)

    def value(self, v):
        if v is None:
            self.b.append(0)
        elif v is True:
            self.b.append(1)
        elif v is False:
            self.b.append(2)
        elif isinstance(v, int):
            if -(2**31) <= v < 2**31:
                self.b.append(3)
                self.b += struct.pack("<i", v)
            else:
                self.b.append(4)
                self.b += struct.pack("<q", v)
        elif isinstance(v, float):
            self.b.append(6)
            self.align(8)
            self.b += struct.pack("<d", v)
        elif isinstance(v, str):
            raw = v.encode()
            self.b.append(7)
            self.size(len(raw))
            self.b += raw
        elif isinstance(v, bytes):
            self.b.append(8)
            self.size(len(v))
            self.b += v
        elif isinstance(v, tuple):  # (tag, format, items): a typed list
            tag, fmt, items = v
            self.b.append(tag)
            self.size(len(items))
            self.align(struct.calcsize(fmt))
            for x in items:
                self.b += struct.pack("<" + fmt, x)
        elif isinstance(v, list):
            self.b.append(12)
            self.size(len(v))
            for x in v:
                self.value(x)
        elif isinstance(v, dict):
            self.b.append(13)
            self.size(len(v))
            for k, x in v.items():
                self.value(k)
                self.value(x)


def encoded(*values, prefix=b""):
    e = Enc()
    e.b += prefix
    for v in values:
        e.value(v)
    return bytes(e.b)


def codec_seeds():
    # The fuzzer's first byte picks the decoder: 0 value, 1 method call, 2 reply envelope; the
    # codec aligns from the start of the message, which comes after that byte.
    def message(kind, data):
        return bytes([kind]) + data

    monitor = {"index": 0, "x": 0.0, "y": 0.0, "width": 1920.0, "height": 1080.0, "scale": 1.0,
               "primary": True, "name": "HDMI-1"}
    calls = {
        "has_dual_screen": encoded("hasDualScreen", None),
        "watch_full_screen": encoded("watchFullScreenApps", {"enabled": True}),
        "move_to_screen": encoded("moveToScreen", {"screenIndex": 1}),
        "set_input_region": encoded("setInputRegion", {"rects": (9, "i", [10, 20, 150, 180, -5, 0, 80, 90])}),
        "on_display_change": encoded("onDisplayChange", [monitor, dict(monitor, index=1, primary=False)]),
        "version": encoded("getPlatformVersion"),
    }
    for name, data in calls.items():
        put("codec", "call_" + name, message(1, data))
    replies = {
        "monitors": encoded([monitor], prefix=b"\x00"),
        "bool": encoded(True, prefix=b"\x00"),
        "version": encoded("Linux 6.1", prefix=b"\x00"),
        "error": encoded("UNAVAILABLE", "no window titled fluzz", {"code": 2**40}, prefix=b"\x01"),
        "error_trace": encoded("E", None, None, "stack trace", prefix=b"\x01"),
    }
    for name, data in replies.items():
        put("codec", "reply_" + name, message(2, data))
    values = {
        "typed_lists": [b"\x00\xff", (10, "q", [1, -2**40]), (11, "d", [0.5, -1e300]), (14, "f", [1.5, 2.0])],
        "long_string": "x" * 300,
        "nested": {"a": [[{}], {"b": [None, False, 1.25]}], 7: "seven"},
    }
    for name, data in values.items():
        put("codec", "value_" + name, message(0, encoded(data)))


# ----- atlases and skeletons -------------------------------------------------------------------
def skeleton_seeds(build):
    fixtures = ROOT / "tests" / "skeleton" / "data"
    atlases = {p.name: p.read_text() for p in fixtures.glob("*.atlas.txt")}
    for name, text in atlases.items():
        put("atlas", name, text)
    pose_atlas = atlases.get("pose.atlas.txt", "")
    for p in sorted(fixtures.glob("*.json")):
        # The fixture skeletons name the regions of the pose atlas, or none at all.
        put("skeleton_json", p.stem, pose_atlas + "\0" + p.read_text())

    archive = build / "content" / "addressable" / "1.0.0" / "spine.zip"
    if archive.exists():
        with zipfile.ZipFile(archive) as zf:
            names = set(zf.namelist())
            taken = set()
            for name in sorted(names):
                if not name.endswith(".json"):
                    continue
                folder = name.split("/")[1]  # one of each kind: body, hat, prop, ...
                atlas_name = name[: -len(".json")] + ".atlas.txt"
                if folder in taken or atlas_name not in names:
                    continue
                atlas = zf.read(atlas_name).decode()
                skeleton = zf.read(name).decode()
                if len(atlas) + len(skeleton) + 1 > MAX_SEED:
                    continue
                taken.add(folder)
                stem = pathlib.PurePosixPath(name).stem
                put("atlas", stem + ".atlas.txt", atlas)
                put("skeleton_json", stem, atlas + "\0" + skeleton)
    for p in sorted((build / "bin" / "assets" / "spine").glob("*/*.atlas.txt")):
        put("atlas", p.name, p.read_text())


# ----- preferences file ------------------------------------------------------------------------
def preferences_seeds():
    token = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJHZXQiOlswLDBdfQ.c2lnbmF0dXJl"
    documents = {
        "fresh": {"fluzzpf.addressableVer": "1.0.0"},
        "played": {"fluzzpf.achievements_63a23db890ae658d1d0ac1ed": token, "fluzzpf.addressableVer": "1.0.0",
                   "fluzzpf.lang": "zh-Hant", "fluzzpf.completedTutorial": True,
                   "fluzzpf.fluzzIds": "[1,5,9]", "fluzzpf.count": 42,
                   "fluzzpf.unlocked": ["fluzz_body_001", "fluzz_hat_003"]},
        "foreign": {"other.app": {"nested": [1, 2.5, None, "文字"]}, "fluzzpf.lang": "en"},
    }
    for name, doc in documents.items():
        put("preferences", name, json.dumps(doc, ensure_ascii=False, separators=(",", ":")))
    put("preferences", "empty", "")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build_dir = pathlib.Path(sys.argv[1])
    codec_seeds()
    skeleton_seeds(build_dir)
    preferences_seeds()
