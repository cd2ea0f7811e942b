"""The stored "Alarms" value and the store file, for the scripts that check what the clock
left behind (kill-test.sh, soak.sh): date-times as the clock counts them, the value's bytes
written and read strictly as the clock's own writer lays them out, and the store's rows."""

import datetime
import sqlite3
import struct
import sys

EPOCH = datetime.datetime(1899, 12, 30)
SETTINGS_KEY = "Software\\VelvetDial1.1"
# Every value the clock saves besides "Alarms", with its type (1 text, 4 number).
SETTINGS = {"TimeFormat": 1, "WinLeft": 4, "WinTop": 4, "Font": 1, "FontSize": 4,
            "FontColor": 4, "FontStyle": 4, "Alpha": 4, "BackColor": 4, "Background": 4,
            "Shadow": 4, "ShadowColor": 4, "Hidden": 4, "ShadowDepth": 4}
MINUTE = 1.0 / 1440


def fail(message):
    """Ends the run with the message, as the scripts' checks do."""
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def days(moment):
    """A datetime as the clock's day count (days since 30 December 1899, a double)."""
    return (moment - EPOCH).total_seconds() / 86400


def moment(day_count):
    return EPOCH + datetime.timedelta(days=day_count)


def extended(value):
    """A double as the 80-bit extended bytes of a date-time item (normal numbers only)."""
    bits = struct.unpack("<Q", struct.pack("<d", value))[0]
    exponent = (bits >> 52) & 0x7FF
    if value == 0:
        return bytes(10)
    significand = (1 << 63) | ((bits & ((1 << 52) - 1)) << 11)
    return struct.pack("<QH", significand, ((bits >> 63) << 15) | (exponent - 1023 + 16383))


def from_extended(data):
    significand, top = struct.unpack("<QH", data)
    if significand == 0 and top & 0x7FFF == 0:
        return 0.0
    exponent = (top & 0x7FFF) - 16383 + 1023
    if not 0 < exponent < 0x7FF or significand & ((1 << 11) - 1) or not significand >> 63:
        raise ValueError("a date-time the clock's writer never makes: " + data.hex())
    bits = ((top >> 15) << 63) | (exponent << 52) | ((significand >> 11) & ((1 << 52) - 1))
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def text_item(text):
    data = text.encode("utf-8")
    if any(b >= 0x80 for b in data):
        return b"\x14" + struct.pack("<I", len(data)) + data
    if len(data) <= 255:
        return bytes([6, len(data)]) + data
    return b"\x0c" + struct.pack("<I", len(data)) + data


def integer_item(number):
    if -128 <= number <= 127:
        return b"\x02" + struct.pack("<b", number)
    if -32768 <= number <= 32767:
        return b"\x03" + struct.pack("<h", number)
    return b"\x04" + struct.pack("<i", number)


def alarm_record(name, when, kind, armed=True, sound="", reminder=""):
    return (text_item(name) + text_item(sound) + text_item(reminder) + b"\x05" + extended(when)
            + integer_item(kind) + (b"\x09" if armed else b"\x08") + text_item(""))


def alarms_value(records):
    return integer_item(len(records)) + b"".join(records)


class _Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("the value ends inside an item at byte %d" % self.at)
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def tag(self):
        return self.take(1)[0]

    def integer(self):
        tag = self.tag()
        forms = {2: "<b", 3: "<h", 4: "<i"}
        if tag not in forms:
            raise ValueError("tag %d where an integer belongs, at byte %d" % (tag, self.at - 1))
        return struct.unpack(forms[tag], self.take(struct.calcsize(forms[tag])))[0]

    def text(self):
        tag = self.tag()
        if tag == 6:
            return self.take(self.tag()).decode("ascii")
        if tag in (12, 20):
            return self.take(struct.unpack("<I", self.take(4))[0]).decode("utf-8")
        raise ValueError("tag %d where a string belongs, at byte %d" % (tag, self.at - 1))

    def date(self):
        tag = self.tag()
        if tag != 5:
            raise ValueError("tag %d where a date-time belongs, at byte %d" % (tag, self.at - 1))
        return from_extended(self.take(10))

    def boolean(self):
        tag = self.tag()
        if tag not in (8, 9):
            raise ValueError("tag %d where a boolean belongs, at byte %d" % (tag, self.at - 1))
        return tag == 9


def parse_alarms(data):
    """The alarms of a value the clock wrote; raises ValueError on anything else, bytes
    after the last record included."""
    reader = _Reader(data)
    alarms = []
    for _ in range(reader.integer()):
        alarm = {"name": reader.text(), "sound": reader.text(), "reminder": reader.text(),
                 "when": reader.date(), "kind": reader.integer(), "armed": reader.boolean()}
        if reader.text() != "":
            raise ValueError("the reserved string of %r is not empty" % alarm["name"])
        alarms.append(alarm)
    if reader.at != len(data):
        raise ValueError("%d bytes after the last record" % (len(data) - reader.at))
    return alarms


def read_store(path):
    """Checks the store file as a whole and returns its values under the settings key as
    {name: (type, bytes)}. Opening it rolls back a write that a killed program left half
    done, as any program that opens it would. Raises ValueError when it is not sound."""
    db = sqlite3.connect(path, timeout=5)
    try:
        verdict = db.execute("PRAGMA integrity_check").fetchall()
        if verdict != [("ok",)]:
            raise ValueError("integrity check: %r" % verdict)
        rows = db.execute("SELECT name, type, data FROM reg_values WHERE key = ?",
                          (SETTINGS_KEY,)).fetchall()
        return {name: (kind, bytes(data)) for name, kind, data in rows}
    finally:
        db.close()


def check_settings(values):
    """Raises ValueError unless every setting the clock saves is there with its type."""
    for name, kind in SETTINGS.items():
        if name not in values:
            raise ValueError("the setting %s is missing" % name)
        stored_kind, data = values[name]
        if stored_kind != kind or (kind == 4 and len(data) != 4) or (kind == 1 and not data.endswith(b"\0")):
            raise ValueError("the setting %s is stored as type %d with %d bytes"
                             % (name, stored_kind, len(data)))
