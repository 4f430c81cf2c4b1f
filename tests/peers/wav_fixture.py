#!/usr/bin/env python3
"""WAV fixtures for the audio tests, written by Python's own wave module, and a reader.

  wav_fixture.py write OUT.wav KIND RATE CHANNELS BITS SECONDS [FREQ] [AMPLITUDE]
     KIND: tone (a sine on every channel), left (the sine on the left only), silence.
     BITS: 8, 16, 24 or 32 (integer PCM through wave); f32 writes IEEE float by hand, since
     the wave module writes only integer PCM.
  wav_fixture.py read IN.wav
     prints "channels rate sampwidth frames peak_left peak_right" (peaks as fractions of full scale).
"""
import math
import struct
import sys
import wave


def samples(kind, rate, channels, seconds, freq, amp):
    n = int(round(rate * seconds))
    for i in range(n):
        v = 0.0 if kind == "silence" else amp * math.sin(2 * math.pi * freq * i / rate)
        frame = []
        for c in range(channels):
            frame.append(0.0 if (kind == "left" and c == 1) else v)
        yield frame


def pack(v, bits):
    if bits == 8:
        return struct.pack("<B", max(0, min(255, int(round(v * 127)) + 128)))
    if bits == 16:
        return struct.pack("<h", int(round(v * 32767)))
    if bits == 24:
        return struct.pack("<i", int(round(v * 8388607)))[:3]
    return struct.pack("<i", int(round(v * 2147483647)))


def write(path, kind, rate, channels, bits, seconds, freq=440.0, amp=0.5):
    frames = list(samples(kind, rate, channels, seconds, freq, amp))
    if bits == "f32":
        data = b"".join(struct.pack("<f", v) for f in frames for v in f)
        fmt = struct.pack("<HHIIHH", 3, channels, rate, rate * channels * 4, channels * 4, 32)
        body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
        with open(path, "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
        return
    bits = int(bits)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(b"".join(pack(v, bits) for f in frames for v in f))


def read(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    peaks = [0.0, 0.0]
    if width == 2:
        vals = struct.unpack("<%dh" % (len(raw) // 2), raw)
        for i, v in enumerate(vals):
            c = i % ch
            if c < 2:
                peaks[c] = max(peaks[c], abs(v) / 32767.0)
    print(ch, rate, width, n, "%.4f" % peaks[0], "%.4f" % peaks[1])


if __name__ == "__main__":
    if sys.argv[1] == "write":
        a = sys.argv[2:]
        extra = [float(x) for x in a[6:]]
        write(a[0], a[1], int(a[2]), int(a[3]), a[4], float(a[5]), *extra)
    elif sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        sys.exit("usage: wav_fixture.py write|read ...")
