#!/usr/bin/env python3
"""Whole-program profile of zr-keyboard as a user runs it: start time, wake-ups per thread,
CPU and resident memory in each lighting state, hidden in the tray and shown.

    python3 bench/idle/idle_bench.py [--build build/dev] [--seconds 10] [--starts 5]
                                     [--states none,devicerun,static,breathing]
                                     [--platform xvfb|offscreen]

Each run gets a home of its own (XDG folders in a scratch folder), its own X server when Xvfb is
installed (otherwise the offscreen platform), and its lighting set beforehand with
`zrctl --simulate lighting ...`, which the window's --demo devices share. After the window has
settled the bench counts each thread's context switches (voluntary + involuntary, from
/proc/PID/task/*/status) over the window of --seconds: every one is a wake-up. The simulator's
threads (zr-sim-*) stand for the devices and are listed apart from the program's own.

States:
  none        no device (no --demo)
  devicerun   four demo devices, every one in a static effect that the keyboard and the pad
              run themselves (the mouse and the headset take host frames in every mode)
  static      four demo devices driven with one fixed colour by an SDK client (host-streamed)
  breathing   four demo devices breathing (host-drawn on mouse and headset, previewed for the
              keyboard and the pad)

Start: process start to the main window mapped (polled with xwininfo every 5 ms; Xvfb only),
median of --starts runs with the demo devices and without.
Peers: start to their mapped window and their memory, measured the same way when installed
(their daemons must already run), otherwise "not installed" is printed.
"""

import argparse
import os
import random
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "acceptance"))
import sdk_client  # noqa: E402  (the acceptance tests' SDK client)

CLK_TCK = os.sysconf("SC_CLK_TCK")
WINDOW_TITLE = "ZR Keyboard"
SDK_PORT = 6742

# Lighting of each state: (kind, mode) per device; None for a state without devices.
STATIC_MODES = [("keyboard", 5), ("mouse", 3), ("pad", 3), ("headset", 3)]
BREATHING_MODES = [("keyboard", 6), ("mouse", 2), ("pad", 2), ("headset", 2)]
STATES = {
    "none": None,
    "devicerun": STATIC_MODES,
    "static": STATIC_MODES,
    "breathing": BREATHING_MODES,
}
# (name, window title, programs: the window first, then the daemons it needs running).
PEERS = [("piper", "Piper", ["piper", "ratbagd"]),
         ("ckb-next", "ckb-next", ["ckb-next", "ckb-next-daemon"]),
         ("solaar", "Solaar", ["solaar"])]


class Home:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="zr-idle-")
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "ZR_TRACE",
                     "QT_QPA_PLATFORM"):
            env.pop(name, None)
        folders = {n: os.path.join(self.root, n) for n in ("data", "config", "run", "cache")}
        for path in folders.values():
            os.makedirs(path, mode=0o700)
        env.update({"HOME": self.root, "XDG_DATA_HOME": folders["data"],
                    "XDG_CONFIG_HOME": folders["config"], "XDG_RUNTIME_DIR": folders["run"],
                    "XDG_CACHE_HOME": folders["cache"], "LC_ALL": "C.UTF-8",
                    "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(self.root, "none")})
        self.env = env
        self.config = folders["config"]

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def start_xvfb(env):
    """An X server of its own that accepts clients; sets DISPLAY in env. The display number is
    taken at random from a high range: other test harnesses on the machine start theirs from :0,
    and one ending there removes the socket of whatever server has that number."""
    for _ in range(20):
        number = random.randrange(400, 900)  # noqa: S311 (not for security)
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-nolisten", "tcp", "-screen", "0",
                                   "1280x1024x24"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        env["DISPLAY"] = ":%d" % number
        for _ in range(200):
            if server.poll() is not None:
                break
            if subprocess.run(["xwininfo", "-root"], env=env, capture_output=True).returncode == 0:
                return server
            time.sleep(0.025)
        stop(server)
    raise RuntimeError("Xvfb did not start")


def x_server_gone(server, env):
    """The server ended, or its socket was removed under it (a clean-up of /tmp by another
    program on the machine): clients can no longer connect."""
    if server is None:
        return False
    socket_path = "/tmp/.X11-unix/X" + env.get("DISPLAY", ":").lstrip(":")
    return server.poll() is not None or not os.path.exists(socket_path)


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def window_mapped(env, title):
    """Whether a top-level window of that title (one with a class: the program also has
    unnamed helper windows of the same title) is viewable."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                          text=True).stdout
    for line in tree.splitlines():
        fields = line.split()
        if '"%s": ("' % title not in line or not fields:
            continue
        info = subprocess.run(["xwininfo", "-id", fields[0]], env=env, capture_output=True,
                              text=True).stdout
        if "IsViewable" in info:
            return True
    return False


def threads_of(pid):
    """{tid: (name, context switches)} of a process now."""
    threads = {}
    base = "/proc/%d/task" % pid
    for tid in os.listdir(base):
        try:
            with open(os.path.join(base, tid, "status")) as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue  # the thread ended meanwhile
        switches = (int(fields["voluntary_ctxt_switches"]) +
                    int(fields["nonvoluntary_ctxt_switches"]))
        threads[int(tid)] = (fields["Name"].strip(), switches)
    return threads


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime + stime


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def profile(pid, seconds):
    """Wake-ups per second per thread name, CPU % of one core and RSS over a window."""
    before, cpu0, t0 = threads_of(pid), cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    after, cpu1, t1 = threads_of(pid), cpu_seconds(pid), time.monotonic()
    span = t1 - t0
    per_name = {}
    for tid, (name, switches) in after.items():
        start = before.get(tid, (name, 0))[1] if tid in before else 0
        per_name[name] = per_name.get(name, 0) + (switches - start) / span
    return per_name, 100.0 * (cpu1 - cpu0) / span, rss_mb(pid)


def prepare_lighting(zrctl, home, modes):
    for kind, mode in modes:
        subprocess.run([zrctl, "--simulate", "lighting", kind, "--mode", str(mode),
                        "--brightness", "4", "--speed", "2", "--color", "20a0ff"],
                       env=home.env, check=True, capture_output=True, timeout=60)


def stream_static_colour():
    """An SDK client that gives every controller one fixed colour and stays connected."""
    client = sdk_client.connect_when_up(SDK_PORT, seconds=20)
    for index, controller in enumerate(client.controllers()):
        client.set_custom_mode(index)
        client.update_leds(index, [(0x20, 0xA0, 0xFF)] * len(controller["leds"]))
    client.count()  # the server has taken every request above once it answers this
    return client


def run_state(args, name, hidden):
    modes = STATES[name]
    home = Home()
    server = program = client = None
    try:
        if modes:
            prepare_lighting(args.zrctl, home, modes)
        if name == "static":
            with open(_settings_file(home), "a") as f:
                f.write("[General]\nSDK_SERVER=1\n")
        if args.platform == "xvfb":
            server = start_xvfb(home.env)
        else:
            home.env["QT_QPA_PLATFORM"] = "offscreen"
        command = [args.program] + (["--demo"] if modes else []) + (["--hidden"] if hidden else [])
        program = subprocess.Popen(command, env=home.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(args.settle)
        if name == "static":
            client = stream_static_colour()
            time.sleep(1.0)
        if program.poll() is not None:
            if x_server_gone(server, home.env):
                raise XServerLost()
            raise RuntimeError("zr-keyboard ended early (exit %s)" % program.returncode)
        return profile(program.pid, args.seconds)
    finally:
        if client is not None:
            client.close()
        stop(program)
        stop(server)
        home.remove()


def _settings_file(home):
    folder = os.path.join(home.config, "ZR Keyboard")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, "settings.ini")


class XServerLost(RuntimeError):
    """The X server went away under the run (not the program's doing): the run is repeated."""


def retried(run, *args, **kwargs):
    for attempt in range(3):
        try:
            return run(*args, **kwargs)
        except XServerLost:
            if attempt == 2:
                raise


def time_to_map(command, env_extra=None, title=WINDOW_TITLE, prepare=None):
    return retried(_time_to_map, command, env_extra, title, prepare)


def _time_to_map(command, env_extra=None, title=WINDOW_TITLE, prepare=None):
    """Seconds from process start to its window mapped, RSS (MB) one second later."""
    home = Home()
    server = program = None
    try:
        if prepare:
            prepare(home)
        server = start_xvfb(home.env)
        env = dict(home.env, **(env_extra or {}))
        errors = tempfile.TemporaryFile(mode="w+")
        started = time.monotonic()
        program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=errors)
        while not window_mapped(env, title):
            if program.poll() is not None or time.monotonic() - started > 30:
                if x_server_gone(server, env):
                    raise XServerLost()
                errors.seek(0)
                raise RuntimeError("%s: no window (exit %s): %s" %
                                   (command[0], program.poll(), errors.read()[-2000:]))
            time.sleep(0.005)
        mapped = time.monotonic() - started
        time.sleep(1.0)
        return mapped, rss_mb(program.pid)
    finally:
        stop(program)
        stop(server)
        home.remove()


def print_profile(title, per_name, cpu, rss):
    own = {n: w for n, w in per_name.items() if not n.startswith("zr-sim-")}
    sim = {n: w for n, w in per_name.items() if n.startswith("zr-sim-")}
    busy = ", ".join("%s %.1f" % (n, w) for n, w in sorted(own.items(), key=lambda i: -i[1])
                     if w >= 0.05)
    print("%-24s own %7.1f /s  sim %6.1f /s  CPU %5.2f %%  RSS %5.1f MB" %
          (title, sum(own.values()), sum(sim.values()), cpu, rss))
    print("%-24s   %s" % ("", busy or "(no thread woke)"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "dev"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=4.0)
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--states", default="none,devicerun,static,breathing")
    parser.add_argument("--platform", choices=("xvfb", "offscreen"),
                        default="xvfb" if shutil.which("Xvfb") else "offscreen")
    parser.add_argument("--no-start", action="store_true", help="skip the start-time runs")
    args = parser.parse_args()
    args.program = os.path.join(args.build, "src", "app", "zr-keyboard")
    args.zrctl = os.path.join(args.build, "src", "cli", "zrctl")

    print("zr-keyboard idle profile (%s, %g s windows, after %g s settling)" %
          (args.platform, args.seconds, args.settle))
    for name in filter(None, args.states.split(",")):
        for hidden in (True, False):
            per_name, cpu, rss = retried(run_state, args, name, hidden)
            print_profile("%s, %s" % (name, "hidden" if hidden else "shown"), per_name, cpu, rss)

    if not args.no_start and shutil.which("Xvfb") and shutil.which("xwininfo"):
        print("\nstart to mapped window (median of %d; RSS 1 s after)" % args.starts)
        for label, extra in (("zr-keyboard", []), ("zr-keyboard --demo", ["--demo"])):
            runs = [time_to_map([args.program] + extra) for _ in range(args.starts)]
            print("%-24s %6.0f ms  (%s)  RSS %5.1f MB" %
                  (label, 1000 * statistics.median(r[0] for r in runs),
                   " ".join("%.0f" % (1000 * r[0]) for r in runs),
                   statistics.median(r[1] for r in runs)))
    print("\npeers")
    for peer, title, programs in PEERS:
        found = [shutil.which(p) for p in programs]
        if not all(found):
            print("%-24s not installed" % peer)
            continue
        runs = [time_to_map([found[0]], title=title) for _ in range(args.starts)]
        print("%-24s %6.0f ms to a mapped window, RSS %5.1f MB" %
              (peer, 1000 * statistics.median(r[0] for r in runs),
               statistics.median(r[1] for r in runs)))


if __name__ == "__main__":
    main()
