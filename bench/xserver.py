"""The benchmarks' own X server."""
import os, subprocess, time


def start_xvfb(display, size):
    """Starts Xvfb on display and waits until it takes clients; the caller ends it."""
    # Without -noreset the server starts afresh whenever its last client leaves, and refuses the next one meanwhile.
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):  # a loaded machine takes its time
        if os.path.exists("/tmp/.X11-unix/X" + display.lstrip(":")):
            break
        time.sleep(0.1)
    time.sleep(0.3)
    return xvfb
