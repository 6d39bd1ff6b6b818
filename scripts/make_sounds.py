#!/usr/bin/env python3
"""Synthesises the program's sounds into resources/wav/.

Every sound is a short mono 16-bit PCM tone at 22050 Hz: one to three notes,
each a sine with a little second harmonic under a fast attack and an
exponential decay, so they sound like soft clicks and chimes rather than
beeps. Related commands share a shape (tools are single notes, undo falls,
redo rises, new things rise in two steps, deletions fall in two), and the pitch
tells them apart. Running the script again gives the same bytes.

The sounds play only when the sound folder setting names "wav".

    python3 scripts/make_sounds.py
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "wav")
RATE = 22050


def note(freq, ms, level=0.35):
    """One note: a sine plus a quiet octave, 4 ms attack, exponential decay."""
    count = int(RATE * ms / 1000)
    attack = int(RATE * 0.004)
    out = []
    for i in range(count):
        t = i / RATE
        env = min(1.0, i / attack) if attack else 1.0
        env *= math.exp(-5.0 * i / count)
        v = math.sin(2 * math.pi * freq * t) + 0.25 * math.sin(4 * math.pi * freq * t)
        out.append(level * env * v / 1.25)
    return out


def gap(ms):
    return [0.0] * int(RATE * ms / 1000)


def sequence(freqs, ms=70, pause=10, level=0.35):
    samples = []
    for f in freqs:
        samples += note(f, ms, level) + gap(pause)
    return samples


def semitone(base, steps):
    return base * 2 ** (steps / 12)


C5 = 523.25


def tool(steps):
    return sequence([semitone(C5, steps)], ms=60)


def rise(steps, interval=4):
    return sequence([semitone(C5, steps), semitone(C5, steps + interval)])


def fall(steps, interval=4):
    return sequence([semitone(C5, steps + interval), semitone(C5, steps)])


# Every name the commands, start-up and exit play.
SOUNDS = {
    # start-up and exit: a short chord broken upwards, and the same downwards
    "korvelpaintkidou": sequence([C5, semitone(C5, 4), semitone(C5, 7), semitone(C5, 12)], ms=90, pause=0),
    "korvelpaintsyuryou": sequence([semitone(C5, 12), semitone(C5, 7), semitone(C5, 4), C5], ms=90, pause=0),
    # history
    "undo": fall(-5, 5),
    "redo": rise(-5, 5),
    # documents
    "new_image": rise(0),
    "new_image2": rise(2),
    "open_image": rise(5),
    "save_image": sequence([semitone(C5, 7), semitone(C5, 7)], ms=50),
    "save_image_as": sequence([semitone(C5, 7), semitone(C5, 9)], ms=50),
    "close": fall(0, 7),
    # clipboard and pixels
    "copy": tool(9),
    "cut": fall(9, 3),
    "paste": rise(9, 3),
    "erase": fall(-3, 3),
    "fill": rise(-3, 3),
    "canvas_size": rise(-7, 7),
    "tone_curve": rise(-2, 5),
    "tone_curve_hsv": rise(-2, 7),
    # layers
    "new_layer": rise(4),
    "new_1bit_layer": rise(4, 2),
    "new_8bit_layer": rise(4, 3),
    "new_folder": rise(4, 5),
    "delete_layer": fall(4),
    "duplicate_layer": sequence([semitone(C5, 4), semitone(C5, 4)], ms=50),
    "duplicate_folder": sequence([semitone(C5, 5), semitone(C5, 5)], ms=50),
    "merge_down_layer": fall(4, 7),
    "dry_layer": fall(2, 2),
    "extract_line": rise(2, 2),
    "display_current_layer": tool(4),
    # view
    "zoomin": rise(7, 5),
    "zoomout": fall(7, 5),
    "hreverse": sequence([semitone(C5, 7), semitone(C5, 5), semitone(C5, 7)], ms=40, pause=0),
    "vreverse": sequence([semitone(C5, 5), semitone(C5, 7), semitone(C5, 5)], ms=40, pause=0),
    "new_view": rise(7, 3),
    "new_tab": rise(7, 4),
    # selection
    "select_all": rise(11, 1),
    "deselect": fall(11, 1),
    "select_modify_expand": rise(11, 2),
    "select_modify_contract": fall(11, 2),
    # help and the screen colour picker
    "version": sequence([C5, semitone(C5, 7), semitone(C5, 12)], ms=60),
    "spuit_screen": tool(14),
    # tools: single notes on a scale
    "brush_tool": tool(0),
    "erase_tool": tool(2),
    "sel_brush_tool": tool(3),
    "sel_erase_tool": tool(5),
    "hand_tool": tool(7),
    "zoom_tool": tool(8),
    "rotate_tool": tool(10),
    "lasso_tool": tool(12),
    "lasso_fill_tool": tool(13),
    "bucket_tool": tool(15),
    "spuit_tool": tool(17),
    "gradation_tool": tool(19),
    "move_tool": tool(20),
}


def write_wave(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    data = b"data" + struct.pack("<I", len(frames)) + frames
    with open(path, "wb") as f:
        f.write(header + fmt + data)


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, samples in SOUNDS.items():
        write_wave(os.path.join(ROOT, name + ".wav"), samples)


if __name__ == "__main__":
    main()
