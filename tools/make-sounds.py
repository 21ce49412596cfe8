#!/usr/bin/env python3
"""Synthesises the application's short interface sounds into resources/sounds/ as 16-bit mono
WAV (the form the low-latency player reads). Run again after changing a recipe; the outputs are
committed so builds need no tools."""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")


def tone(segments, fade=0.006):
    """segments: (start Hz, end Hz, seconds, level) glided tones, played one after another."""
    samples = []
    phase = 0.0
    for start, end, seconds, level in segments:
        n = int(RATE * seconds)
        for i in range(n):
            t = i / n
            freq = start + (end - start) * t
            phase += 2 * math.pi * freq / RATE
            attack = min(1.0, i / (fade * RATE))
            release = min(1.0, (n - i) / (fade * RATE))
            decay = math.exp(-3.0 * t)
            samples.append(level * attack * release * decay * math.sin(phase))
    return samples


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


RECIPES = {
    "hmm": [(180, 200, 0.25, 0.6)],
    "Sound-off": [(880, 660, 0.09, 0.7), (660, 440, 0.11, 0.7)],
    "pop": [(1200, 500, 0.06, 0.8)],
    "startsound-1": [(660, 660, 0.08, 0.7), (990, 990, 0.12, 0.7)],
    "startsound-2": [(523, 784, 0.16, 0.7)],
    "startsound-3": [(784, 784, 0.07, 0.6), (784, 784, 0.07, 0.0), (784, 784, 0.07, 0.6)],
    "startsound-4": [(440, 880, 0.14, 0.7)],
    "error-cancel": [(330, 220, 0.12, 0.7), (220, 165, 0.16, 0.7)],
    "start-recording": [(587, 587, 0.1, 0.7), (880, 880, 0.15, 0.7)],
    "start_2": [(698, 1047, 0.14, 0.6)],
    "done": [(523, 523, 0.1, 0.6), (659, 659, 0.1, 0.6), (784, 784, 0.2, 0.6)],
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, segments in RECIPES.items():
        write(name, tone(segments))
