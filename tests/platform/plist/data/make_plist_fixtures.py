#!/usr/bin/env python3
# Writes the reference property lists the property-list tests read. Run once; the outputs are
# committed, so the tests need no Python.
import datetime
import plistlib

value = {
    "ascii": "plain text",
    "unicode": "Gr\u00fc\u00dfe \u65e5\u672c \U0001F600",
    "empty": "",
    "small": 7,
    "two bytes": 300,
    "four bytes": 70000,
    "eight bytes": 2**40,
    "largest": 2**63 - 1,
    "smallest": -2**63,
    "negative": -42,
    "real": 2.5,
    "yes": True,
    "no": False,
    "date": datetime.datetime(2024, 2, 29, 13, 45, 30),
    "data": bytes(range(20)),
    "list": [1, "two", [3.0, []], {}],
    "nested": {"k\u00e9y": {"deeper": [True]}},
}

with open("reference.bplist", "wb") as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)
with open("reference.xml.plist", "wb") as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_XML)
# Written as a 16-byte integer: beyond signed 64-bit.
with open("unsigned_max.bplist", "wb") as f:
    plistlib.dump([2**64 - 1], f, fmt=plistlib.FMT_BINARY)
