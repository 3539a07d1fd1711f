"""What the end-to-end scripts share: a private X desktop and buses, keys through xdotool, the AT-SPI tree, and
the re-run of a script inside its own D-Bus session."""
import os
import signal
import subprocess
import sys
import time
import wave

BOUND = 30.0  # seconds any single expectation may take on a loaded machine
SKIP = 77

# Called before a failure is reported, for what a script wants to add about the screen.
on_fail = None


def fail(message):
    print("FAIL: " + message, flush=True)
    if on_fail:
        on_fail()
    shot = os.environ.get("VT_E2E_SHOT")
    if shot and os.environ.get("SWAYSOCK"):
        subprocess.run(["grim", shot], check=False)
    elif shot and os.environ.get("DISPLAY"):
        subprocess.run(["import", "-window", "root", shot], check=False)
    raise SystemExit(1)


def poll(what, check, bound=BOUND):
    """Runs check until it returns something true; that value is returned."""
    deadline = time.monotonic() + bound
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.05)
    fail(f"{what} (last seen: {last!r})")


def write_wav(path, seconds):
    """A quiet tone: 8 kHz, 8-bit mono."""
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(8000)
        frames = bytes(128 + (20 if (i // 20) % 2 else -20) for i in range(8000))
        for _ in range(seconds):
            out.writeframes(frames)


def start_x(processes):
    """An Xvfb of its own; returns its display name."""
    fixed = os.environ.get("VT_E2E_DISPLAY")  # a display number of one's own, on a shared machine
    if fixed:
        processes.append(subprocess.Popen(["Xvfb", fixed, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        lock = f"/tmp/.X11-unix/X{fixed.lstrip(':')}"
        poll("Xvfb did not start", lambda: os.path.exists(lock))
        return fixed
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(xvfb)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + BOUND
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        fail("Xvfb did not start")
    return ":" + number.decode().strip()


def start_openbox(processes):
    """Xvfb and openbox; DISPLAY is set to it."""
    os.environ["DISPLAY"] = start_x(processes)
    processes.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    # A window mapped before the window manager runs is never given the keyboard.
    poll("openbox running", lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)


def start_accessibility_bus(processes):
    processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))


def stop(processes):
    """Ends what was started, the last first."""
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def typed(text, delay=30):
    subprocess.run(["xdotool", "type", "--delay", str(delay), text], check=True)


def find(root, predicate, depth=0):
    """The first accessible under root, itself included, for which predicate holds."""
    import pyatspi
    if root is None or depth > 30:
        return None
    try:
        if depth == 0:
            # States and names change under us; read them afresh rather than from the cache.
            root.clear_cache()
        if predicate(root):
            return root
        # A font box's list holds every installed family; nothing looked for is in it.
        if root.getRole() == pyatspi.ROLE_LIST:
            return None
        for i in range(root.childCount):
            found = find(root.getChildAtIndex(i), predicate, depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def session_env(*unset, **settings):
    """The environment for a run inside its own session bus, so that what it starts stays private to it."""
    env = dict(os.environ, VT_E2E_SESSION="1", **settings)
    for name in ("DBUS_SESSION_BUS_ADDRESS", *unset):
        env.pop(name, None)
    return env


def session_command(script, *args):
    return ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(script), *args]


def attempts(command, env):
    """A second, fresh run when the first fails: on a loaded machine the window manager now and then keeps the
    keyboard from a window it has just mapped. A fault in the program fails both; each failure is printed."""
    for attempt in (1, 2):
        result = subprocess.run(command, env=env, timeout=600)
        if result.returncode in (0, SKIP):
            break
        print(f"attempt {attempt} failed", flush=True)
    return result.returncode


def end(process):
    """Asks the program to quit as the desktop would on logging out."""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


def main(script, doc, inner, *unset):
    """A script given one program binary: its steps (inner) inside a session bus of its own, tried twice."""
    if len(sys.argv) != 2:
        raise SystemExit(doc)
    binary = os.path.abspath(sys.argv[1])
    if os.environ.get("VT_E2E_SESSION") == "1":
        inner(binary)
        return
    raise SystemExit(attempts(session_command(script, binary), session_env(*unset)))
