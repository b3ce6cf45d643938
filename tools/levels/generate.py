#!/usr/bin/env python3
"""Writes the race content: the racer, patient and robber models with their animation clips
and controllers, the effect templates and the three level maps, plus their entries in
content/ResourceIndex.json (other entries of that shared file are kept).

Usage: python3 tools/levels/generate.py [--content DIR]

Everything is built from primitives (MeshRenderer boxes, spheres, capsules, cylinders) so the
models can be animated by moving their parts. The three roads of a map share one layout, so the
race is fair; the order of the ground kinds differs between maps.
"""
import argparse
import json
import math
import os
import random
import re

# ---------------------------------------------------------------------------------------------
# JSON helpers

BOX, SPHERE, CAPSULE, CYLINDER, PLANE, CONE = 0, 1, 2, 3, 4, 5
CONE_SHAPE, SPHERE_SHAPE, HEMISPHERE_SHAPE, BOX_SHAPE = 0, 1, 2, 3
STOP_NONE, STOP_DISABLE, STOP_DESTROY, STOP_CALLBACK = 0, 1, 2, 3
SIM_LOCAL, SIM_WORLD = 0, 1

LAYER_DEFAULT = 0
LAYER_GROUND = 8


def r3(v):
    return [round(float(x), 4) for x in v]


def node(name, pos=None, rot=None, scale=None, tag=None, layer=None, active=None,
         components=None, children=None):
    n = {"name": name}
    if tag is not None:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = r3(pos)
    if rot is not None:
        n["rotation"] = r3(rot)
    if scale is not None:
        n["scale"] = r3(scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def mesh(shape, color, size=(1, 1, 1), center=(0, 0, 0), emission=0.0):
    c = {"type": "MeshRenderer", "shape": shape, "color": r3(color), "size": r3(size)}
    if any(center):
        c["center"] = r3(center)
    if emission:
        c["emission"] = emission
    return c


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": r3(size), "center": r3(center)}
    if trigger:
        c["isTrigger"] = True
    return c


def character_controller(radius, height):
    return {"type": "CharacterController", "radius": radius, "height": height,
            "center": [0, round(height / 2 + 0.02, 4), 0], "skinWidth": 0.02}


def particle_system(main, emission, shape, color_over=None, size_over=None, collision=None,
                    trigger=None):
    c = {"type": "ParticleSystem", "main": main, "emission": emission, "shape": shape}
    if color_over:
        c["colorOverLifetime"] = color_over
    if size_over:
        c["sizeOverLifetime"] = size_over
    if collision:
        c["collision"] = collision
    if trigger:
        c["trigger"] = trigger
    return c


def write_json(path, obj):
    text = json.dumps(obj, indent=1)
    # Keep short number lists on one line so the files stay readable.
    text = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                  lambda m: "[" + ", ".join(p.strip() for p in m.group(1).split(",")) + "]", text)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


# ---------------------------------------------------------------------------------------------
# Animation clips

def curve(path, prop, keys, smooth=True):
    c = {"path": path, "property": prop,
         "keys": [{"time": round(t, 4), "value": r3(v)} for t, v in keys]}
    if smooth:
        c["interpolation"] = "smooth"
    return c


def rot(path, keys, smooth=True):
    return curve(path, "localRotation", keys, smooth)


def move(path, keys, smooth=True):
    return curve(path, "localPosition", keys, smooth)


def scale(path, keys, smooth=True):
    return curve(path, "localScale", keys, smooth)


def event(time, name):
    return {"time": round(time, 4), "function": "OnAnimationEvent", "stringParameter": name}


def clip(name, length, loop, curves, events=None):
    c = {"kind": "AnimationClip", "name": name, "length": length, "loop": loop, "curves": curves}
    if events:
        c["events"] = events
    return c


def swing(path, amp, length, phase=0.0, axis=0, offset=(0, 0, 0), steps=4):
    """A looping swing of `amp` degrees around one axis, one full cycle per clip length."""
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        a = amp * math.sin(2 * math.pi * (i / steps) + phase)
        v = list(offset)
        v[axis] += a
        keys.append((t, v))
    return rot(path, keys)


def bob(path, base, amp, length, cycles=2, steps=4):
    keys = []
    n = steps * cycles
    for i in range(n + 1):
        t = length * i / n
        keys.append((t, [base[0], base[1] + amp * math.cos(2 * math.pi * i / steps), base[2]]))
    return move(path, keys)


def gait(h, length, leg, arm, lean=0.0, bob_amp=0.03, hips_y=0.95, arm_offset=(0, 0, 0)):
    """Walk/run cycle on the humanoid rig rooted at `h` (the hips path)."""
    return [
        swing(h + "/LegL", leg, length),
        swing(h + "/LegR", leg, length, phase=math.pi),
        swing(h + "/Spine/ArmL", arm, length, phase=math.pi, offset=arm_offset),
        swing(h + "/Spine/ArmR", arm, length, offset=(arm_offset[0], -arm_offset[1], -arm_offset[2])),
        rot(h + "/Spine", [(0, [lean, 0, 0]), (length, [lean, 0, 0])]),
        bob(h, (0, hips_y, 0), bob_amp, length),
    ]


def racer_clips(h="Hips"):
    clips = {}
    clips["idle"] = clip("idle", 2.0, True, [
        bob(h, (0, 0.95, 0), 0.012, 2.0, cycles=1),
        swing(h + "/Spine/ArmL", 3, 2.0, axis=2, offset=(0, 0, -4)),
        swing(h + "/Spine/ArmR", 3, 2.0, axis=2, offset=(0, 0, 4), phase=math.pi),
        swing(h + "/Spine/Head", 4, 2.0, axis=1),
    ])
    clips["walk"] = clip("walk", 1.0, True, gait(h, 1.0, 28, 24, lean=3))
    clips["run"] = clip("run", 0.6, True, gait(h, 0.6, 48, 45, lean=14, bob_amp=0.05,
                                               arm_offset=(0, 0, 0)) + [
        rot(h + "/Spine/ArmL/Fore", [(0, [-60, 0, 0]), (0.6, [-60, 0, 0])]),
        rot(h + "/Spine/ArmR/Fore", [(0, [-60, 0, 0]), (0.6, [-60, 0, 0])]),
    ])
    clips["winpose"] = clip("winpose", 1.2, False, [
        move(h, [(0, [0, 0.95, 0]), (0.25, [0, 1.25, 0]), (0.5, [0, 0.95, 0]), (0.75, [0, 1.15, 0]),
                 (1.0, [0, 0.95, 0])]),
        rot(h + "/Spine/ArmL", [(0, [0, 0, 0]), (0.25, [-170, 0, -20]), (1.2, [-170, 0, -25])]),
        rot(h + "/Spine/ArmR", [(0, [0, 0, 0]), (0.25, [-170, 0, 20]), (1.2, [-170, 0, 25])]),
        rot(h + "/Spine/Head", [(0, [0, 0, 0]), (0.3, [-15, 0, 0]), (1.2, [-15, 0, 0])]),
    ])
    clips["die"] = clip("die", 1.0, False, [
        rot(h, [(0, [0, 0, 0]), (0.25, [-15, 0, 5]), (0.7, [-88, 0, 10]), (1.0, [-86, 0, 10])]),
        move(h, [(0, [0, 0.95, 0]), (0.3, [0, 0.8, -0.1]), (0.7, [0, 0.18, -0.6]), (1.0, [0, 0.18, -0.6])]),
        rot(h + "/Spine/ArmL", [(0, [0, 0, 0]), (0.7, [-150, 0, -40]), (1.0, [-150, 0, -45])]),
        rot(h + "/Spine/ArmR", [(0, [0, 0, 0]), (0.7, [-150, 0, 40]), (1.0, [-150, 0, 45])]),
        rot(h + "/LegL", [(0, [0, 0, 0]), (0.7, [-25, 0, 0]), (1.0, [-20, 0, -5])]),
        rot(h + "/LegR", [(0, [0, 0, 0]), (0.7, [-10, 0, 0]), (1.0, [-12, 0, 8])]),
    ])
    clips["afraidback"] = clip("afraidback", 0.8, True, gait(h, 0.8, 22, 6, lean=-12, bob_amp=0.02,
                                                             arm_offset=(-70, 0, 10)) + [
        swing(h + "/Spine/Head", 10, 0.8, axis=1),
    ])
    clips["covermouth"] = clip("covermouth", 1.0, True, [
        swing(h + "/LegL", 16, 1.0),
        swing(h + "/LegR", 16, 1.0, phase=math.pi),
        bob(h, (0, 0.93, 0), 0.02, 1.0),
        rot(h + "/Spine", [(0, [12, 0, 0]), (0.5, [16, 0, 0]), (1.0, [12, 0, 0])]),
        rot(h + "/Spine/ArmR", [(0, [-128, 0, 22]), (0.5, [-122, 0, 26]), (1.0, [-128, 0, 22])]),
        rot(h + "/Spine/ArmR/Fore", [(0, [-40, 0, 0]), (1.0, [-40, 0, 0])]),
        rot(h + "/Spine/ArmL", [(0, [-60, 0, -10]), (0.5, [-70, 0, -10]), (1.0, [-60, 0, -10])]),
        rot(h + "/Spine/Head", [(0, [18, 0, 0]), (0.25, [20, 12, 0]), (0.75, [20, -12, 0]), (1.0, [18, 0, 0])]),
    ])
    # The police kick: the right leg swings back, then hits forward; "kickLeg" when it lands.
    clips["kick"] = clip("kick", 0.8, False, [
        rot(h + "/LegR", [(0, [0, 0, 0]), (0.15, [35, 0, 0]), (0.3, [-95, 0, 0]), (0.5, [-60, 0, 0]),
                          (0.75, [0, 0, 0])]),
        rot(h + "/LegL", [(0, [0, 0, 0]), (0.3, [8, 0, 0]), (0.75, [0, 0, 0])]),
        rot(h + "/Spine", [(0, [0, 0, 0]), (0.15, [10, 0, 0]), (0.3, [-18, 0, 0]), (0.75, [0, 0, 0])]),
        rot(h + "/Spine/ArmL", [(0, [0, 0, 0]), (0.3, [-40, 0, -45]), (0.75, [0, 0, 0])]),
        rot(h + "/Spine/ArmR", [(0, [0, 0, 0]), (0.3, [30, 0, 45]), (0.75, [0, 0, 0])]),
    ], [event(0.3, "kickLeg"), event(0.78, "kick_finish")])
    # The doctor's shot: kneel next to the patient and give the injection.
    clips["stabbing"] = clip("stabbing", 1.0, False, [
        move(h, [(0, [0, 0.95, 0]), (0.25, [0, 0.62, 0]), (0.8, [0, 0.62, 0]), (1.0, [0, 0.95, 0])]),
        rot(h + "/LegL", [(0, [0, 0, 0]), (0.25, [-90, 0, 0]), (0.8, [-90, 0, 0]), (1.0, [0, 0, 0])]),
        rot(h + "/LegL/Shin", [(0, [0, 0, 0]), (0.25, [90, 0, 0]), (0.8, [90, 0, 0]), (1.0, [0, 0, 0])]),
        rot(h + "/LegR", [(0, [0, 0, 0]), (0.25, [10, 0, 0]), (0.8, [10, 0, 0]), (1.0, [0, 0, 0])]),
        rot(h + "/LegR/Shin", [(0, [0, 0, 0]), (0.25, [80, 0, 0]), (0.8, [80, 0, 0]), (1.0, [0, 0, 0])]),
        rot(h + "/Spine", [(0, [0, 0, 0]), (0.25, [30, 0, 0]), (0.8, [30, 0, 0]), (1.0, [0, 0, 0])]),
        rot(h + "/Spine/ArmR", [(0, [0, 0, 0]), (0.3, [-95, 0, 0]), (0.45, [-70, 0, 0]), (0.6, [-95, 0, 0]),
                                (0.8, [-70, 0, 0]), (1.0, [0, 0, 0])]),
        rot(h + "/Spine/ArmL", [(0, [0, 0, 0]), (0.3, [-70, 0, 10]), (0.8, [-70, 0, 10]), (1.0, [0, 0, 0])]),
    ], [event(0.98, "stabbing_finish")])
    return clips


RACER_STATES = {0: "idle", 1: "walk", 2: "run", 3: "winpose", 4: "die", 5: "afraidback",
                6: "covermouth", 8: "kick", 9: "stabbing"}


def patient_clips(h="mixamorig:Hips"):
    clips = {}
    # Three ailing loops; each patient draws its idle and its walking loop from these.
    clips["sway"] = clip("sway", 2.4, True, [
        swing(h + "/LegL", 10, 2.4),
        swing(h + "/LegR", 10, 2.4, phase=math.pi),
        swing(h + "/Spine", 8, 2.4, axis=2, offset=(10, 0, 0)),
        rot(h + "/Spine/Head", [(0, [25, 0, 8]), (1.2, [25, 0, -8]), (2.4, [25, 0, 8])]),
        rot(h + "/Spine/ArmL", [(0, [-20, 0, -5]), (2.4, [-20, 0, -5])]),
        rot(h + "/Spine/ArmR", [(0, [-50, 0, 30]), (1.2, [-55, 0, 32]), (2.4, [-50, 0, 30])]),
        bob(h, (0, 0.93, 0), 0.015, 2.4, cycles=1),
    ])
    clips["limp"] = clip("limp", 1.6, True, [
        rot(h + "/LegL", [(0, [0, 0, 0]), (0.4, [-22, 0, 0]), (0.8, [0, 0, 0]), (1.6, [0, 0, 0])]),
        rot(h + "/LegR", [(0, [6, 0, 4]), (0.8, [10, 0, 4]), (1.2, [-8, 0, 4]), (1.6, [6, 0, 4])]),
        rot(h + "/Spine", [(0, [8, 0, -10]), (0.8, [8, 0, 6]), (1.6, [8, 0, -10])]),
        rot(h + "/Spine/ArmL", [(0, [-30, 0, -20]), (1.6, [-30, 0, -20])]),
        rot(h + "/Spine/ArmR", [(0, [10, 0, 10]), (0.8, [-10, 0, 10]), (1.6, [10, 0, 10])]),
        move(h, [(0, [0, 0.95, 0]), (0.4, [0, 0.9, 0]), (0.8, [0, 0.95, 0]), (1.2, [0, 0.9, 0]),
                 (1.6, [0, 0.95, 0])]),
    ])
    clips["holdhead"] = clip("holdhead", 2.0, True, [
        swing(h + "/LegL", 12, 2.0),
        swing(h + "/LegR", 12, 2.0, phase=math.pi),
        rot(h + "/Spine/ArmL", [(0, [-150, 0, -35]), (1.0, [-145, 0, -30]), (2.0, [-150, 0, -35])]),
        rot(h + "/Spine/ArmR", [(0, [-150, 0, 35]), (1.0, [-145, 0, 30]), (2.0, [-150, 0, 35])]),
        rot(h + "/Spine/ArmL/Fore", [(0, [-70, 0, 0]), (2.0, [-70, 0, 0])]),
        rot(h + "/Spine/ArmR/Fore", [(0, [-70, 0, 0]), (2.0, [-70, 0, 0])]),
        swing(h + "/Spine", 6, 2.0, axis=1, offset=(6, 0, 0)),
        bob(h, (0, 0.95, 0), 0.01, 2.0, cycles=1),
    ])
    clips["run"] = clip("run", 0.7, True, gait(h, 0.7, 40, 50, lean=8, bob_amp=0.05,
                                               arm_offset=(-30, 0, 25)))
    clips["vanish"] = clip("vanish", 0.5, False, [
        scale(h, [(0, [1, 1, 1]), (0.5, [0.01, 0.01, 0.01])]),
    ])
    clips["kneel"] = clip("kneel", 1.2, False, [
        move(h, [(0, [0, 0.95, 0]), (0.4, [0, 0.55, 0]), (1.2, [0, 0.55, 0])]),
        rot(h + "/LegL", [(0, [0, 0, 0]), (0.4, [-85, 0, 0]), (1.2, [-85, 0, 0])]),
        rot(h + "/LegL/Shin", [(0, [0, 0, 0]), (0.4, [85, 0, 0]), (1.2, [85, 0, 0])]),
        rot(h + "/LegR", [(0, [0, 0, 0]), (0.4, [5, 0, 0]), (1.2, [5, 0, 0])]),
        rot(h + "/LegR/Shin", [(0, [0, 0, 0]), (0.4, [88, 0, 0]), (1.2, [88, 0, 0])]),
        rot(h + "/Spine", [(0, [0, 0, 0]), (0.5, [20, 0, 0]), (1.2, [25, 0, 0])]),
        rot(h + "/Spine/ArmL", [(0, [0, 0, 0]), (0.5, [-40, 0, 20]), (1.2, [-40, 0, 20])]),
        rot(h + "/Spine/ArmR", [(0, [0, 0, 0]), (0.5, [-40, 0, -20]), (1.2, [-40, 0, -20])]),
        rot(h + "/Spine/Head", [(0, [0, 0, 0]), (0.6, [30, 0, 0]), (1.2, [30, 0, 0])]),
    ], [event(1.18, "kneele_finish")])
    return clips


PATIENT_STATES = {1: "sway", 5: "limp", 6: "holdhead", 2: "run", 4: "vanish", 8: "kneel"}


def robber_clips(h="mixamorig:Hips"):
    clips = {}
    clips["idle"] = clip("idle", 2.0, True, [
        rot(h + "/Spine/Head", [(0, [0, 0, 0]), (0.5, [0, 35, 0]), (1.0, [0, 0, 0]), (1.5, [0, -35, 0]),
                                (2.0, [0, 0, 0])]),
        rot(h + "/Spine/ArmR", [(0, [-40, 0, 10]), (1.0, [-45, 0, 10]), (2.0, [-40, 0, 10])]),
        rot(h + "/Spine/ArmR/Fore", [(0, [-50, 0, 0]), (2.0, [-50, 0, 0])]),
        bob(h, (0, 0.92, 0), 0.02, 2.0, cycles=2),
        rot(h + "/Spine", [(0, [14, 0, 0]), (2.0, [14, 0, 0])]),
    ])
    clips["walk"] = clip("walk", 0.9, True, gait(h, 0.9, 30, 12, lean=12) + [
        rot(h + "/Spine/ArmR/Fore", [(0, [-60, 0, 0]), (0.9, [-60, 0, 0])]),
    ])
    clips["run"] = clip("run", 0.55, True, gait(h, 0.55, 50, 48, lean=16, bob_amp=0.05),
                        [event(0.54, "run_finish")])
    clips["runback"] = clip("runback", 0.55, True, gait(h, 0.55, 50, 40, lean=10, bob_amp=0.05) + [
        rot(h + "/Spine/Head", [(0, [0, 120, 0]), (0.55, [0, 120, 0])]),
    ], [event(0.54, "run1_finish")])
    clips["waskicked"] = clip("waskicked", 0.9, False, [
        move(h, [(0, [0, 0.92, 0]), (0.25, [0, 1.3, 0.8]), (0.6, [0, 0.2, 1.6]), (0.9, [0, 0.18, 1.7])]),
        rot(h, [(0, [0, 0, 0]), (0.25, [-40, 0, 0]), (0.6, [-90, 0, 0]), (0.9, [-90, 0, 0])]),
        rot(h + "/Spine/ArmL", [(0, [0, 0, 0]), (0.3, [-160, 0, -40]), (0.9, [-160, 0, -40])]),
        rot(h + "/Spine/ArmR", [(0, [0, 0, 0]), (0.3, [-160, 0, 40]), (0.9, [-160, 0, 40])]),
        rot(h + "/LegL", [(0, [0, 0, 0]), (0.3, [-40, 0, 0]), (0.9, [-20, 0, 0])]),
    ], [event(0.88, "wasKiced_finish")])
    # The knife goes up, then comes down; "slash" when the blade lands.
    clips["slash"] = clip("slash", 0.9, False, [
        rot(h + "/Spine/ArmR", [(0, [-40, 0, 10]), (0.25, [-175, 0, 10]), (0.4, [-35, 0, 0]),
                                (0.9, [-40, 0, 10])]),
        rot(h + "/Spine", [(0, [10, 0, 0]), (0.25, [-12, 0, 0]), (0.4, [30, 0, 0]), (0.9, [12, 0, 0])]),
        rot(h + "/LegL", [(0, [0, 0, 0]), (0.4, [-30, 0, 0]), (0.9, [0, 0, 0])]),
    ], [event(0.4, "slash"), event(0.88, "slash_finish")])
    return clips


ROBBER_STATES = {0: "idle", 1: "walk", 2: "run", 5: "runback", 6: "waskicked", 7: "slash"}


def controller(folder, states, default):
    return {"kind": "AnimatorController", "parameter": "state",
            "defaultClip": f"Animations/{folder}/{default}",
            "clips": {str(k): f"Animations/{folder}/{v}" for k, v in sorted(states.items())}}


# ---------------------------------------------------------------------------------------------
# Models

SKIN = [(0.96, 0.80, 0.66, 1), (0.80, 0.60, 0.45, 1), (0.55, 0.38, 0.26, 1)]


def limb(name, pos, length, width, color, lower_name, lower_color=None, end=None):
    """A two-part limb hanging from its pivot: upper part and a lower part that can bend."""
    half = length / 2
    lower_children = [end] if end else None
    return node(name, pos=pos, components=[mesh(CAPSULE, color, (width, half + width / 2, width),
                                                (0, -half / 2, 0))], children=[
        node(lower_name, pos=(0, -half, 0),
             components=[mesh(CAPSULE, lower_color or color, (width * 0.9, half + width / 2, width * 0.9),
                              (0, -half / 2, 0))],
             children=lower_children)])


def humanoid(hips_name, p, extras_spine=(), extras_head=(), extras_hips=(), hand_r=(), coat=False):
    """A humanoid of primitives: pivot at the feet, facing +z. `p` is the palette."""
    skin = p.get("skin", SKIN[0])
    foot = node("Foot", pos=(0, -0.45, 0.05), components=[mesh(BOX, p["shoes"], (0.14, 0.08, 0.26))])
    hand_l = node("Hand", pos=(0, -0.27, 0), components=[mesh(SPHERE, skin, (0.11, 0.11, 0.11))])
    hand_r_node = node("Hand", pos=(0, -0.27, 0), components=[mesh(SPHERE, skin, (0.11, 0.11, 0.11))],
                       children=list(hand_r) or None)
    spine_children = [
        node("Head", pos=(0, 0.56, 0), components=[mesh(SPHERE, skin, (0.27, 0.3, 0.27), (0, 0.14, 0))],
             children=[
                 node("EyeL", pos=(-0.055, 0.16, 0.125), components=[mesh(SPHERE, (0.1, 0.1, 0.12, 1), (0.04, 0.04, 0.02))]),
                 node("EyeR", pos=(0.055, 0.16, 0.125), components=[mesh(SPHERE, (0.1, 0.1, 0.12, 1), (0.04, 0.04, 0.02))]),
                 node("Hair", pos=(0, 0.22, -0.02), components=[mesh(SPHERE, p["hair"], (0.28, 0.14, 0.28))]),
             ] + list(extras_head)),
        limb("ArmL", (-0.26, 0.47, 0), 0.56, 0.11, p["sleeve"], "Fore", p.get("fore"), hand_l),
        limb("ArmR", (0.26, 0.47, 0), 0.56, 0.11, p["sleeve"], "Fore", p.get("fore"), hand_r_node),
    ] + list(extras_spine)
    torso = [mesh(BOX, p["shirt"], (0.42, 0.52, 0.24), (0, 0.25, 0))]
    hips_children = [
        node("Spine", pos=(0, 0.08, 0), components=torso, children=spine_children),
        limb("LegL", (-0.1, -0.02, 0), 0.9, 0.14, p["pants"], "Shin", None, foot),
        limb("LegR", (0.1, -0.02, 0), 0.9, 0.14, p["pants"], "Shin", None,
             node("Foot", pos=(0, -0.45, 0.05), components=[mesh(BOX, p["shoes"], (0.14, 0.08, 0.26))])),
    ] + list(extras_hips)
    if coat:
        hips_children.append(node("CoatTail", pos=(0, -0.05, 0),
                                  components=[mesh(BOX, p["shirt"], (0.44, 0.36, 0.26), (0, -0.14, 0))]))
    return node(hips_name, pos=(0, 0.95, 0), components=[mesh(BOX, p["pants"], (0.36, 0.18, 0.22))],
                children=hips_children)


def water_jet():
    """FIREX1: the firefighter's water jet, shown while running; puts out the fires ahead."""
    return node("FIREX1", pos=(0.12, 0.28, 0.2), rot=(-2, 0, 0), active=False, components=[
        particle_system(
            main={"duration": 1.0, "looping": True, "startLifetime": 0.6, "startSpeed": 15,
                  "startSize": 0.16, "startSizeRange": [0.12, 0.22], "startColor": [0.55, 0.8, 1.0, 0.9],
                  "gravityModifier": 0.15, "maxParticles": 32, "simulationSpace": SIM_WORLD,
                  "playOnAwake": True},
            # Each drop is a line cast per step: few, fat drops keep the jet cheap.
            emission={"rateOverTime": 50},
            shape={"shapeType": CONE_SHAPE, "angle": 3, "radius": 0.05},
            color_over={"enabled": True, "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0.2]},
            size_over={"enabled": True, "startMultiplier": 0.6, "endMultiplier": 1.6},
            # The fires are on the Default layer; ground and racers do not stop the water.
            collision={"enabled": True, "collidesWith": 1 << LAYER_DEFAULT, "bounce": 0,
                       "dampen": 1, "lifetimeLoss": 1,
                       "sendCollisionMessages": True},
            trigger={"enabled": True, "layers": 1 << LAYER_DEFAULT, "enter": 2, "exit": 2,
                     "inside": 0, "outside": 0}),
        {"type": "FireWater"},
        mesh(CYLINDER, (0.2, 0.2, 0.22, 1), (0.06, 0.2, 0.06), (0, 0, 0)),
    ])


def hose_drip():
    """FIREX: the nozzle dribbling while the firefighter is not running."""
    return node("FIREX", pos=(0.12, 0.28, 0.2), components=[
        mesh(CYLINDER, (0.2, 0.2, 0.22, 1), (0.07, 0.12, 0.07)),
        particle_system(
            main={"duration": 1.0, "looping": True, "startLifetime": 0.4, "startSpeed": 1.2,
                  "startSize": 0.06, "startColor": [0.6, 0.85, 1.0, 0.8], "gravityModifier": 1,
                  "maxParticles": 8, "playOnAwake": True},
            emission={"rateOverTime": 10},
            shape={"shapeType": CONE_SHAPE, "angle": 10, "radius": 0.02}),
    ])


def firefighter_model():
    p = {"shirt": (0.82, 0.16, 0.1, 1), "sleeve": (0.82, 0.16, 0.1, 1), "pants": (0.22, 0.2, 0.18, 1),
         "shoes": (0.08, 0.08, 0.08, 1), "hair": (0.25, 0.15, 0.08, 1), "fore": (0.9, 0.75, 0.1, 1)}
    helmet = node("Helmet", pos=(0, 0.2, 0), components=[mesh(SPHERE, (0.98, 0.78, 0.08, 1), (0.34, 0.2, 0.36))],
                  children=[node("Brim", pos=(0, -0.03, -0.05), components=[
                      mesh(CYLINDER, (0.98, 0.78, 0.08, 1), (0.44, 0.03, 0.46))])])
    tank = node("Tank", pos=(0, 0.3, -0.2), components=[mesh(CYLINDER, (0.85, 0.85, 0.88, 1), (0.18, 0.42, 0.18))])
    stripe = node("Stripe", pos=(0, 0.12, 0), components=[mesh(BOX, (0.95, 0.95, 0.3, 1), (0.43, 0.05, 0.25))])
    return node("Firefighter", components=[
        {"type": "Animator", "controller": {"asset": "Animations/Racer/Racer"}},
        {"type": "AnimationEventListener"},
        {"type": "AnimatorCtrl"},
    ], children=[humanoid("Hips", p, extras_spine=[tank, stripe, hose_drip(), water_jet()],
                          extras_head=[helmet])])


def doctor_model():
    p = {"shirt": (0.96, 0.96, 0.98, 1), "sleeve": (0.96, 0.96, 0.98, 1), "pants": (0.15, 0.55, 0.58, 1),
         "shoes": (0.9, 0.9, 0.9, 1), "hair": (0.1, 0.08, 0.06, 1), "skin": SKIN[1]}
    mirror = node("HeadMirror", pos=(0, 0.2, 0.12), components=[mesh(CYLINDER, (0.8, 0.85, 0.9, 1), (0.1, 0.02, 0.1))],
                  rot=(90, 0, 0))
    cross = node("RedCross", pos=(-0.1, 0.38, 0.125), children=[
        node("Bar", components=[mesh(BOX, (0.9, 0.1, 0.1, 1), (0.1, 0.03, 0.01))]),
        node("Post", components=[mesh(BOX, (0.9, 0.1, 0.1, 1), (0.03, 0.1, 0.01))])])
    syringe = node("Syringe", pos=(0, -0.05, 0.06), rot=(90, 0, 0),
                   components=[mesh(CYLINDER, (0.75, 0.9, 1.0, 1), (0.04, 0.18, 0.04))])
    return node("Doctor", components=[
        {"type": "Animator", "controller": {"asset": "Animations/Racer/Racer"}},
        {"type": "AnimationEventListener"},
        {"type": "AnimatorCtrl"},
    ], children=[humanoid("Hips", p, extras_spine=[cross], extras_head=[mirror], hand_r=[syringe], coat=True)])


def police_model():
    p = {"shirt": (0.14, 0.22, 0.5, 1), "sleeve": (0.14, 0.22, 0.5, 1), "pants": (0.08, 0.1, 0.22, 1),
         "shoes": (0.05, 0.05, 0.05, 1), "hair": (0.35, 0.22, 0.1, 1), "skin": SKIN[2]}
    cap = node("Cap", pos=(0, 0.24, 0), components=[mesh(CYLINDER, (0.06, 0.08, 0.2, 1), (0.3, 0.1, 0.3))],
               children=[node("Peak", pos=(0, -0.04, 0.15), components=[mesh(BOX, (0.03, 0.03, 0.05, 1), (0.24, 0.02, 0.12))]),
                         node("CapBadge", pos=(0, 0.0, 0.152), components=[mesh(BOX, (0.95, 0.8, 0.2, 1), (0.06, 0.05, 0.01), emission=0.3)])])
    badge = node("Badge", pos=(-0.11, 0.38, 0.125), components=[mesh(BOX, (0.95, 0.8, 0.2, 1), (0.07, 0.08, 0.01), emission=0.3)])
    belt = node("Belt", pos=(0, 0.02, 0), components=[mesh(BOX, (0.05, 0.05, 0.05, 1), (0.38, 0.06, 0.25))])
    return node("Police", components=[
        {"type": "Animator", "controller": {"asset": "Animations/Racer/Racer"}},
        {"type": "AnimationEventListener"},
        {"type": "AnimatorCtrl"},
    ], children=[humanoid("Hips", p, extras_spine=[badge], extras_head=[cap], extras_hips=[belt])])


def racer_template(name, player):
    children = [firefighter_model(), doctor_model(), police_model()]
    if player:
        # A ring on the ground marks the player's own racer.
        children.append(node("PlayerMarker", pos=(0, 0.02, 0), components=[
            mesh(CYLINDER, (1.0, 0.85, 0.1, 0.9), (0.9, 0.02, 0.9), emission=0.5)]))
    return node(name, tag="Player" if player else "Untagged", layer="Racer", components=[
        character_controller(0.3, 1.8),
    ], children=children)


def patient_model(variant):
    shades = [(0.62, 0.8, 0.95, 1), (0.75, 0.9, 0.75, 1), (0.95, 0.82, 0.9, 1)]
    p = {"shirt": shades[variant % 3], "sleeve": shades[variant % 3], "pants": (0.85, 0.88, 0.9, 1),
         "shoes": (0.7, 0.7, 0.75, 1), "hair": (0.5, 0.45, 0.4, 1), "skin": (0.85, 0.88, 0.7, 1)}
    bandage = node("Bandage", pos=(0, 0.17, 0), components=[mesh(CYLINDER, (0.98, 0.98, 0.98, 1), (0.3, 0.07, 0.3))])
    plaster = node("Plaster", pos=(0.07, 0.1, 0.13), components=[mesh(BOX, (0.95, 0.8, 0.7, 1), (0.08, 0.03, 0.01))])
    return node("Model", components=[
        {"type": "Animator", "controller": {"asset": "Animations/Patient/Patient"}},
        {"type": "AnimationEventListener"},
        {"type": "AnimatorCtrl"},
    ], children=[humanoid("mixamorig:Hips", p, extras_head=[bandage, plaster])])


def robber_model():
    p = {"shirt": (0.1, 0.1, 0.12, 1), "sleeve": (0.1, 0.1, 0.12, 1), "pants": (0.25, 0.22, 0.2, 1),
         "shoes": (0.3, 0.15, 0.05, 1), "hair": (0.08, 0.08, 0.08, 1)}
    mask = node("Mask", pos=(0, 0.16, 0.01), components=[mesh(CYLINDER, (0.02, 0.02, 0.02, 1), (0.29, 0.07, 0.29))])
    beanie = node("Beanie", pos=(0, 0.22, 0), components=[mesh(SPHERE, (0.2, 0.2, 0.22, 1), (0.3, 0.18, 0.3))])
    stripes = [node(f"Stripe{i}", pos=(0, 0.1 + 0.14 * i, 0), components=[
        mesh(BOX, (0.92, 0.92, 0.92, 1), (0.43, 0.04, 0.25))]) for i in range(3)]
    knife = node("Knife", pos=(0, -0.05, 0.1), rot=(90, 0, 0), children=[
        node("Blade", pos=(0, 0.12, 0), components=[mesh(BOX, (0.8, 0.82, 0.85, 1), (0.03, 0.2, 0.01), emission=0.2)]),
        node("Grip", components=[mesh(BOX, (0.2, 0.1, 0.05, 1), (0.04, 0.08, 0.03))])])
    bag = node("LootBag", pos=(0.05, 0.3, -0.2), components=[mesh(SPHERE, (0.6, 0.5, 0.3, 1), (0.3, 0.34, 0.22))])
    return node("Model", components=[
        {"type": "Animator", "controller": {"asset": "Animations/Robber/Robber"}},
        {"type": "AnimationEventListener"},
        {"type": "AnimatorCtrl"},
    ], children=[humanoid("mixamorig:Hips", p, extras_spine=stripes + [bag],
                          extras_head=[mask, beanie], hand_r=[knife])])


def patient_npc(name, pos, route_ref, variant):
    npc = {"type": "PatientNpc", "cloudPos": [0, 1.0, 0.0]}
    npc["road"] = {"ref": route_ref} if route_ref else None
    return node(name, pos=pos, rot=(0, 180, 0), layer="NPC", components=[
        character_controller(0.3, 1.7), npc], children=[patient_model(variant)])


def robber_npc(name, pos, route_ref):
    npc = {"type": "RobberNpc"}
    npc["road"] = {"ref": route_ref} if route_ref else None
    return node(name, pos=pos, rot=(0, 180, 0), layer="NPC", components=[
        character_controller(0.3, 1.75), npc], children=[robber_model()])


# ---------------------------------------------------------------------------------------------
# Effects

def one_shot(name, color, count, speed, lifetime, size, shape, gravity=0.0, grow=1.0, extra=None):
    return node(name, components=[particle_system(
        main={"duration": 1.0, "looping": False, "startLifetime": lifetime,
              "startLifetimeRange": [lifetime * 0.7, lifetime], "startSpeed": speed,
              "startSpeedRange": [speed * 0.5, speed], "startSize": size,
              "startSizeRange": [size * 0.6, size * 1.2], "startColor": list(color),
              "gravityModifier": gravity, "maxParticles": count, "playOnAwake": True,
              "simulationSpace": SIM_WORLD},
        emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": count, "cycles": 1, "interval": 0.01}]},
        shape=shape,
        color_over={"enabled": True, "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0]},
        size_over={"enabled": True, "startMultiplier": 1, "endMultiplier": grow})] + (extra or []))


def effects():
    out = {}
    out["Effects/MagicBuffBlue_1"] = one_shot(
        "MagicBuffBlue 1", (0.35, 0.65, 1.0, 1), 40, 2.5, 0.8, 0.16,
        {"shapeType": SPHERE_SHAPE, "radius": 0.6}, gravity=-0.25, grow=0.2)
    out["Effects/Effect_ConfettisFountain_up"] = node("Effect_ConfettisFountain_up", rot=(-90, 0, 0), components=[
        confetti_system((1.0, 0.25, 0.3, 1))], children=[
        node("Confetti_" + n, components=[confetti_system(c)]) for n, c in
        (("yellow", (1.0, 0.85, 0.15, 1)), ("blue", (0.25, 0.55, 1.0, 1)), ("green", (0.3, 0.9, 0.35, 1)))])
    out["Effects/CloudExplosionGreen"] = one_shot(
        "CloudExplosionGreen", (0.45, 0.95, 0.4, 0.9), 28, 1.6, 1.0, 0.6,
        {"shapeType": SPHERE_SHAPE, "radius": 0.4}, gravity=-0.05, grow=2.0)
    out["Effects/fireman_smoke"] = one_shot(
        "fireman_smoke", (0.75, 0.75, 0.78, 0.85), 22, 1.4, 1.3, 0.5,
        {"shapeType": CONE_SHAPE, "angle": 25, "radius": 0.4}, gravity=-0.15, grow=2.5)
    # The smoke rises: its cone points up.
    out["Effects/fireman_smoke"]["rotation"] = [-90, 0, 0]
    return out


def confetti_system(color):
    return particle_system(
        main={"duration": 3.0, "looping": True, "startLifetime": 2.4, "startLifetimeRange": [1.8, 2.6],
              "startSpeed": 8, "startSpeedRange": [6, 9], "startSize": 0.12, "startColor": list(color),
              "gravityModifier": 0.9, "maxParticles": 60, "playOnAwake": True,
              "simulationSpace": SIM_WORLD},
        emission={"rateOverTime": 18},
        shape={"shapeType": CONE_SHAPE, "angle": 22, "radius": 0.4})


def flame_look():
    return node("Flames", rot=(-90, 0, 0), components=[particle_system(
        main={"duration": 1.0, "looping": True, "startLifetime": 0.55, "startLifetimeRange": [0.35, 0.65],
              "startSpeed": 2.2, "startSpeedRange": [1.5, 2.8], "startSize": 0.5,
              "startSizeRange": [0.45, 0.8], "startColor": [1.0, 0.55, 0.1, 1], "gravityModifier": -0.1,
              "maxParticles": 12, "playOnAwake": True},
        emission={"rateOverTime": 20},
        shape={"shapeType": BOX_SHAPE, "boxSize": [2.0, 0.3, 0.05]},
        color_over={"enabled": True, "startColor": [1, 1, 0.6, 1], "endColor": [0.9, 0.15, 0.05, 0]},
        size_over={"enabled": True, "startMultiplier": 1, "endMultiplier": 0.2})])


# ---------------------------------------------------------------------------------------------
# Levels

ROAD_WIDTH = 2.6
ROAD_SPACING = 3.6
ROAD_X = {0: 0.0, 1: -ROAD_SPACING, 2: ROAD_SPACING}
START_Z = 1.5

SEGMENT_COLORS = {
    "general": (0.55, 0.55, 0.58, 1),
    "fire": (0.45, 0.25, 0.18, 1),
    "patient": (0.85, 0.92, 0.95, 1),
    "robber": (0.3, 0.3, 0.36, 1),
}

# Per map: the ground kinds in order with their lengths. Every map has every kind; the hazards
# come in a different order in each, with general ground between them.
LAYOUTS = {
    1: [("general", 12), ("fire", 24), ("general", 12), ("patient", 22), ("general", 12),
        ("robber", 28), ("general", 12), ("fire", 22), ("general", 10)],
    2: [("general", 12), ("patient", 22), ("general", 10), ("robber", 28), ("general", 12),
        ("fire", 24), ("general", 10), ("patient", 20), ("general", 12), ("robber", 26), ("general", 10)],
    3: [("general", 12), ("robber", 28), ("general", 12), ("fire", 24), ("general", 10),
        ("patient", 22), ("general", 12), ("robber", 26), ("general", 10), ("fire", 22),
        ("general", 12), ("patient", 20), ("general", 10)],
}
RUNOUT = 14  # general ground beyond the finish line


def road(k, layout):
    x = ROAD_X[k]
    segs, fires, patients, robbers, routes = [], [], [], [], []
    z = 0.0
    counts = {"fire": 0, "patient": 0, "robber": 0}
    for i, (kind, length) in enumerate(layout):
        segs.append(segment(f"seg{i:02d}_{kind}", kind, z, length))
        if kind == "fire":
            for off in (7.0, 13.0, 19.0):
                if off < length - 2:
                    n = counts["fire"]
                    counts["fire"] += 1
                    fires.append(node(f"Fire_{n}", pos=(0, 0, z + off), tag="flame", layer="Default",
                                      components=[box_collider((2.4, 1.6, 0.6), (0, 0.8, 0)), {"type": "FireGO"},
                                                  mesh(BOX, (1.0, 0.42, 0.08, 1), (2.2, 0.14, 0.5), (0, 0.07, 0), emission=0.9)],
                                      children=[flame_look()]))
        elif kind == "patient":
            n = counts["patient"]
            counts["patient"] += 1
            start, end = z + 5.0, z + length - 4.0
            route = f"patient_{n}"
            routes.append(route_node(route, start, end))
            patients.append(patient_npc(f"Patient_{n}", (0, 0.02, start), f"road{k}/routes/{route}", n + k))
        elif kind == "robber":
            n = counts["robber"]
            counts["robber"] += 1
            start, end = z + 11.0, z + length - 3.0
            route = f"robber_{n}"
            routes.append(route_node(route, start, end))
            robbers.append(robber_npc(f"Robber_{n}", (0, 0.02, start), f"road{k}/routes/{route}"))
        z += length
    finish_z = z
    segs.append(segment(f"seg{len(layout):02d}_general", "general", z, RUNOUT))
    stripe = node("colourStripe", pos=(0, 0.01, finish_z + 2.0), children=[
        node(f"Check{i}", pos=(-ROAD_WIDTH / 2 + (i + 0.5) * ROAD_WIDTH / 8, 0, 0),
             components=[mesh(BOX, (0.95, 0.95, 0.95, 1) if i % 2 == 0 else (0.9, 0.2, 0.5, 1),
                              (ROAD_WIDTH / 8, 0.02, 0.4))]) for i in range(8)])
    finish = node("finish", pos=(0, 0, finish_z), tag="finish", components=[
        box_collider((ROAD_WIDTH, 3.0, 0.4), (0, 1.5, 0), trigger=True)], children=[
        node(f"Line{i}", pos=(-ROAD_WIDTH / 2 + (i + 0.5) * ROAD_WIDTH / 10, 0.011, 0),
             components=[mesh(BOX, (0.05, 0.05, 0.05, 1) if i % 2 else (0.98, 0.98, 0.98, 1),
                              (ROAD_WIDTH / 10, 0.02, 0.4))]) for i in range(10)] + [
        node("PostL", pos=(-ROAD_WIDTH / 2 - 0.1, 0, 0), components=[mesh(CYLINDER, (0.9, 0.9, 0.9, 1), (0.1, 3.0, 0.1), (0, 1.5, 0))]),
        node("PostR", pos=(ROAD_WIDTH / 2 + 0.1, 0, 0), components=[mesh(CYLINDER, (0.9, 0.9, 0.9, 1), (0.1, 3.0, 0.1), (0, 1.5, 0))]),
        node("Banner", pos=(0, 2.9, 0), components=[mesh(BOX, (0.9, 0.15, 0.2, 1), (ROAD_WIDTH + 0.2, 0.4, 0.08), emission=0.2)]),
    ])
    children = [node("segments", children=segs), node("fires", children=fires or None),
                node("patients", children=patients or None), node("robbers", children=robbers or None),
                node("routes", children=routes or None), stripe, finish]
    return node(f"road{k}", pos=(x, 0, 0), children=children), finish_z


def segment(name, kind, z, length):
    return node(name, pos=(0, 0, z + length / 2), tag=kind, layer="ground", components=[
        box_collider((ROAD_WIDTH, 1.0, length), (0, -0.5, 0)),
        mesh(BOX, SEGMENT_COLORS[kind], (ROAD_WIDTH, 1.0, length), (0, -0.5, 0)),
    ], children=segment_marks(kind, length))


def segment_marks(kind, length):
    """Painted marks that tell the ground kinds apart at a glance (no colliders)."""
    marks = []
    if kind == "general":
        for i in range(int(length // 4)):
            marks.append(node(f"Dash{i}", pos=(0, 0.005, -length / 2 + 2 + 4 * i),
                              components=[mesh(BOX, (0.95, 0.95, 0.9, 1), (0.12, 0.01, 1.4))]))
    elif kind == "fire":
        for i in range(int(length // 3)):
            marks.append(node(f"Scorch{i}", pos=(0.6 * (-1) ** i, 0.005, -length / 2 + 1.5 + 3 * i),
                              components=[mesh(CYLINDER, (0.15, 0.1, 0.08, 1), (0.9, 0.01, 0.9))]))
    elif kind == "patient":
        for i in range(int(length // 6)):
            marks.append(node(f"Cross{i}", pos=(0, 0.005, -length / 2 + 3 + 6 * i), children=[
                node("Bar", components=[mesh(BOX, (0.9, 0.15, 0.15, 1), (1.0, 0.01, 0.3))]),
                node("Post", components=[mesh(BOX, (0.9, 0.15, 0.15, 1), (0.3, 0.01, 1.0))])]))
    elif kind == "robber":
        for i in range(int(length // 2)):
            marks.append(node(f"Hazard{i}", pos=(-ROAD_WIDTH / 2 + 0.1, 0.005, -length / 2 + 1 + 2 * i),
                              components=[mesh(BOX, (0.95, 0.8, 0.1, 1) if i % 2 else (0.1, 0.1, 0.1, 1),
                                               (0.12, 0.01, 1.0))]))
    return marks or None


def route_node(name, start_z, end_z):
    return node(name, children=[node("startPos", pos=(0, 0, start_z)), node("endPos", pos=(0, 0, end_z))])


def scenery(level, length):
    """Grass, trees and houses beside the roads: looks only, no colliders."""
    rng = random.Random(level * 7919)
    items = [node("Grass", pos=(0, -0.05, length / 2), components=[
        mesh(PLANE, [(0.42, 0.7, 0.3, 1), (0.55, 0.68, 0.32, 1), (0.38, 0.62, 0.42, 1)][level - 1],
             (60, 1, length + 60))])]
    side = ROAD_SPACING + ROAD_WIDTH / 2 + 2.5
    z, i = -6.0, 0
    while z < length + 20:
        for sgn in (-1, 1):
            x = sgn * (side + rng.uniform(0, 6))
            if rng.random() < 0.6:
                h = rng.uniform(1.5, 3.0)
                items.append(node(f"Tree{i}", pos=(x, 0, z + rng.uniform(-1.5, 1.5)), children=[
                    node("Trunk", components=[mesh(CYLINDER, (0.45, 0.3, 0.18, 1), (0.25, h, 0.25), (0, h / 2, 0))]),
                    node("Crown", pos=(0, h + 0.6, 0), components=[
                        mesh(SPHERE, (0.2, 0.55 + rng.uniform(-0.1, 0.1), 0.25, 1), (1.8, 1.6, 1.8))])]))
            else:
                w, hh, d = rng.uniform(3, 5), rng.uniform(3, 7), rng.uniform(3, 5)
                wall = [(0.9, 0.85, 0.75, 1), (0.8, 0.55, 0.45, 1), (0.7, 0.75, 0.85, 1), (0.95, 0.9, 0.6, 1)]
                items.append(node(f"House{i}", pos=(x + sgn * 2, 0, z), children=[
                    node("Walls", components=[mesh(BOX, rng.choice(wall), (w, hh, d), (0, hh / 2, 0))]),
                    node("Roof", pos=(0, hh, 0), components=[mesh(CONE, (0.6, 0.2, 0.15, 1), (w * 1.2, 1.5, d * 1.2), (0, 0.75, 0))])]))
            i += 1
        z += rng.uniform(5, 9)
    return node("Scenery", children=items)


def level(n):
    layout = LAYOUTS[n]
    roads, finish_z = [], 0
    for k in (0, 1, 2):
        r, finish_z = road(k, layout)
        roads.append(r)
    born = node("BornPos", children=[node(f"P_{k}", pos=(ROAD_X[k], 0.05, START_Z)) for k in (0, 1, 2)])
    return node(f"level{n}", children=[born] + roads + [scenery(n, finish_z + RUNOUT)]), finish_z


# ---------------------------------------------------------------------------------------------

def node_paths(n, prefix=""):
    out = {prefix}
    for c in n.get("children") or []:
        out |= node_paths(c, (prefix + "/" if prefix else "") + c["name"])
    return out


def check_clip_paths():
    """Every curve of every clip must name a part of each model that plays it."""
    users = {"Racer": ([firefighter_model(), doctor_model(), police_model()], racer_clips()),
             "Patient": ([patient_model(0)], patient_clips()),
             "Robber": ([robber_model()], robber_clips())}
    for folder, (models, clips) in users.items():
        for model in models:
            parts = node_paths(model)
            for name, cl in clips.items():
                for c in cl["curves"]:
                    if c["path"] not in parts:
                        raise SystemExit(f"{folder}/{name}: no part {c['path']!r} in model {model['name']}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")))
    args = ap.parse_args()
    c = args.content
    index = {}
    check_clip_paths()

    for folder, clips, states, default in (("Racer", racer_clips(), RACER_STATES, "idle"),
                                           ("Patient", patient_clips(), PATIENT_STATES, "sway"),
                                           ("Robber", robber_clips(), ROBBER_STATES, "idle")):
        for name, cl in clips.items():
            write_json(f"{c}/Animations/{folder}/{name}.json", cl)
        write_json(f"{c}/Animations/{folder}/{folder}.json", controller(folder, states, default))

    # "Characters/Player" and "Characters/player" differ only in case: both are indexed to
    # files whose names differ in more than case.
    write_json(f"{c}/Characters/Player.json", racer_template("Player", True))
    write_json(f"{c}/Characters/AiRacer.json", racer_template("player", False))
    index["Characters/Player"] = "Characters/Player.json"
    index["Characters/player"] = "Characters/AiRacer.json"
    write_json(f"{c}/Characters/Patient.json", patient_npc("Patient", (0, 0, 0), None, 0))
    write_json(f"{c}/Characters/Robber.json", robber_npc("Robber", (0, 0, 0), None))

    for path, tmpl in effects().items():
        write_json(f"{c}/{path}.json", tmpl)
    index["Effects/MagicBuffBlue 1"] = "Effects/MagicBuffBlue_1.json"

    lengths = {}
    for n in LAYOUTS:
        tmpl, finish_z = level(n)
        lengths[n] = finish_z
        write_json(f"{c}/Maps/level{n}.json", tmpl)

    index_path = f"{c}/ResourceIndex.json"
    merged = {}
    if os.path.exists(index_path):
        with open(index_path, encoding="utf-8") as f:
            merged = json.load(f)
    merged.update(index)
    write_json(index_path, dict(sorted(merged.items())))
    print("roads:", ", ".join(f"level{n} {lengths[n]:.0f} units" for n in sorted(lengths)))


if __name__ == "__main__":
    main()
