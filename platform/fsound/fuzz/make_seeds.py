#!/usr/bin/env python3
"""Writes the seeds of the fsound_decode fuzz target with the machine's libsndfile: short tones in the
containers and encodings the game's sounds come in (WAV, Ogg Vorbis) and in a few others libsndfile
reads, so that the fuzzer starts inside each decoder. Run it from anywhere; it rewrites the seeds."""

import ctypes
import ctypes.util
import math
import os

SF_FORMAT_WAV = 0x010000
SF_FORMAT_AIFF = 0x020000
SF_FORMAT_FLAC = 0x170000
SF_FORMAT_OGG = 0x200000
SF_FORMAT_PCM_16 = 0x0002
SF_FORMAT_PCM_24 = 0x0003
SF_FORMAT_PCM_U8 = 0x0005
SF_FORMAT_FLOAT = 0x0006
SF_FORMAT_ULAW = 0x0010
SF_FORMAT_IMA_ADPCM = 0x0012
SF_FORMAT_MS_ADPCM = 0x0013
SF_FORMAT_VORBIS = 0x0060
SFM_WRITE = 0x20
SFC_SET_VBR_ENCODING_QUALITY = 0x1300


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
sndfile.sf_open.restype = ctypes.c_void_p
sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
sndfile.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
sndfile.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
sndfile.sf_close.argtypes = [ctypes.c_void_p]

SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "fsound_decode")


def write(name, container_and_encoding, channels, frames, rate=8000):
    info = SfInfo(0, rate, channels, container_and_encoding, 0, 0)
    path = os.path.join(SEEDS, name)
    handle = sndfile.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("cannot write " + path)
    if container_and_encoding & 0xFFFF == SF_FORMAT_VORBIS:
        quality = ctypes.c_double(0.0)
        sndfile.sf_command(handle, SFC_SET_VBR_ENCODING_QUALITY, ctypes.byref(quality), ctypes.sizeof(quality))
    values = (ctypes.c_short * (frames * channels))()
    for frame in range(frames):
        for channel in range(channels):
            values[frame * channels + channel] = int(12000 * math.sin(2 * math.pi * 440 * (channel + 1) * frame / rate))
    sndfile.sf_writef_short(handle, values, frames)
    sndfile.sf_close(handle)


os.makedirs(SEEDS, exist_ok=True)
write("mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 100)
write("stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 100)
write("float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 60)
write("six_channels.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 40)
write("ima_adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 600)
write("ms_adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 300)
write("ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 200)
write("tone24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 80)
write("tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 300)
write("tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 400)
