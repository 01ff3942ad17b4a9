"""A small client of the lighting SDK protocol (protocol version 0: no negotiation), enough to
list the controllers with their modes and colours and to set a mode and LED colours."""

import socket
import struct
import time

REQUEST_CONTROLLER_COUNT = 0
REQUEST_CONTROLLER_DATA = 1
SET_CLIENT_NAME = 50
UPDATE_LEDS = 1050
SET_CUSTOM_MODE = 1100


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def string(self):
        length = self.take("H")
        text = self.data[self.at:self.at + length].rstrip(b"\0").decode("utf-8", "replace")
        self.at += length
        return text


def parse_controller(payload):
    """The fields of a version-0 controller data block this suite checks."""
    r = Reader(payload)
    r.take("I")  # data size
    controller = {"type": r.take("i"), "name": r.string()}
    for field in ("description", "version", "serial", "location"):
        controller[field] = r.string()
    mode_count = r.take("H")
    controller["active_mode"] = r.take("i")
    modes = []
    for _ in range(mode_count):
        name = r.string()
        r.take("iIIIIIIII")  # value, flags, speed range, colour range, speed, direction, colour mode
        r.take("4s" * r.take("H") or "0s")
        modes.append(name)
    controller["modes"] = modes
    zones = []
    for _ in range(r.take("H")):
        name = r.string()
        r.take("iIII")  # type, LED range and count
        matrix = r.take("H")
        r.at += matrix
        zones.append(name)
    controller["zones"] = zones
    leds = []
    for _ in range(r.take("H")):
        leds.append(r.string())
        r.take("I")
    controller["leds"] = leds
    colours = []
    for _ in range(r.take("H")):
        red, green, blue, _pad = r.take("BBBB")
        colours.append((red, green, blue))
    controller["colours"] = colours
    return controller


class Client:
    def __init__(self, port, name="acceptance", timeout=20):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.send(SET_CLIENT_NAME, name.encode() + b"\0")

    def close(self):
        self.sock.close()

    def send(self, packet, payload=b"", device=0):
        self.sock.sendall(b"ORGB" + struct.pack("<III", device, packet, len(payload)) + payload)

    def _exact(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                raise ConnectionError("the server closed the connection")
            data += chunk
        return data

    def answer(self, packet):
        while True:
            magic, device, kind, size = struct.unpack("<4sIII", self._exact(16))
            if magic != b"ORGB":
                raise ConnectionError("bad magic %r" % magic)
            payload = self._exact(size)
            if kind == packet:
                return device, payload

    def count(self):
        self.send(REQUEST_CONTROLLER_COUNT)
        return struct.unpack("<I", self.answer(REQUEST_CONTROLLER_COUNT)[1])[0]

    def controller(self, index):
        self.send(REQUEST_CONTROLLER_DATA, device=index)
        device, payload = self.answer(REQUEST_CONTROLLER_DATA)
        assert device == index, (device, index)
        return parse_controller(payload)

    def controllers(self):
        return [self.controller(i) for i in range(self.count())]

    def set_custom_mode(self, index):
        self.send(SET_CUSTOM_MODE, device=index)

    def update_leds(self, index, colours):
        body = struct.pack("<H", len(colours)) + b"".join(
            struct.pack("<BBBB", r, g, b, 0) for r, g, b in colours)
        self.send(UPDATE_LEDS, struct.pack("<I", 4 + len(body)) + body, device=index)


def connect_when_up(port, seconds=30):
    deadline = time.monotonic() + seconds
    while True:
        try:
            return Client(port)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)
