"""What the sound generators share: 16-bit mono WAV bytes, and writing the made files or
checking them against the committed ones."""

import io
import os
import struct
import wave


def mono16(samples, rate):
    """The samples (floats, clamped to -1..1) as a 16-bit mono WAV file."""
    frames = struct.pack("<%dh" % len(samples), *(int(round(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return buf.getvalue()


def write_or_check(tool, out_dir, files, kind, check):
    """Writes each (name, bytes) as out_dir/name.wav, or with `check` only compares them with
    what is there. Returns the exit status: 1 when a committed file is stale."""
    os.makedirs(out_dir, exist_ok=True)
    stale = []
    count = 0
    for name, data in files:
        count += 1
        path = os.path.join(out_dir, name + ".wav")
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("%s: out of date: %s (run tools/%s.py)" % (tool, ", ".join(stale), tool))
        return 1
    print("%s: %s %d %s" % (tool, "checked" if check else "wrote", count, kind))
    return 0
