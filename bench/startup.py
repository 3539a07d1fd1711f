#!/usr/bin/env python3
"""Start-up time: process start to the main window mapped, against a minimal Qt window, in one run.

Runs under its own Xvfb without a window manager. Cases: the feed host unreachable (the reserved domain, as
shipped), and, with the feed host pointed at 127.0.0.1 through a private /etc/hosts in a mount namespace (needs
root and unshare), a feed served at once, a firewall that drops the connection (a listening socket whose queue is
full, so its SYNs go unanswered), a server that accepts and never answers, and one that completes TLS and then
stalls (its certificate made trusted through a private CA bundle in the same namespace).
"""
import os, shutil, socket, ssl, statistics, subprocess, sys, tempfile, threading, time

from xserver import start_xvfb

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
bin_dir = os.path.join(build, "bin")
timer = os.path.join(bin_dir, "startuptimer")
program = os.path.join(bin_dir, "vornel-transcriber")
minimal = os.path.join(bin_dir, "minimalwindow")
FEED_WAIT_MS = 1000
CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"

display = os.environ.get("STARTUP_DISPLAY", ":57")
xvfb = start_xvfb(display, "1024x768")
env = dict(os.environ, DISPLAY=display)
env.pop("QT_QPA_PLATFORM", None)


def measure(title, command):
    out = subprocess.run([timer, title] + command, env=env, capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        raise SystemExit(f"start-up timer failed for {command}: {out.stderr}")
    return float(out.stdout.strip())


class Server:
    """A feed server on 127.0.0.1:443 in one of several manners, on its own thread."""

    def __init__(self, manner, context=None):
        self.manner, self.context = manner, context
        self.stop = threading.Event()
        self.srv = socket.socket()
        self.srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.srv.bind(("127.0.0.1", 443))
        self.held = []
        self.requests = 0  # requests read over TLS, so the certificate was trusted
        if manner == "dropped":
            # Nobody accepts, and the queue is full: further SYNs are dropped as a firewall drops them.
            self.srv.listen(0)
            for _ in range(3):
                c = socket.socket()
                c.setblocking(False)
                try:
                    c.connect(("127.0.0.1", 443))
                except BlockingIOError:
                    pass
                self.held.append(c)
            return
        self.srv.listen(16)
        self.srv.settimeout(0.2)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stop.is_set():
            try:
                conn, _ = self.srv.accept()
            except socket.timeout:
                continue
            self.held.append(conn)
            if self.manner == "silent":
                continue  # accepted, never answered
            threading.Thread(target=self.answer, args=(conn,), daemon=True).start()

    def answer(self, conn):
        try:
            conn.settimeout(5)
            tls = self.context.wrap_socket(conn, server_side=True)
            self.held.append(tls)
            if tls.recv(4096):
                self.requests += 1
            if self.manner == "feed":
                body = b"<html>a########b########5.0########https://vornel.example/get########z</html>"
                tls.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
                tls.close()
            # "stall": the request was read; nothing more is said.
        except (OSError, ssl.SSLError):
            pass

    def close(self):
        self.stop.set()
        if self.manner != "dropped":
            self.thread.join()
        for c in self.held:
            c.close()
        self.srv.close()


def median_p95(values):
    values = sorted(values)
    return statistics.median(values), values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]


work = tempfile.mkdtemp(prefix="startup-")
cases = []
try:
    ref, ours = [], []
    for _ in range(runs):  # interleaved, so both see the same machine load
        ref.append(measure("MinimalWindow", [minimal]))
        ours.append(measure("Vornel", [program]))
    can_redirect = (os.geteuid() == 0 and shutil.which("unshare") and shutil.which("openssl")
                    and os.path.exists(CA_BUNDLE))
    if can_redirect:
        key, cert = os.path.join(work, "key.pem"), os.path.join(work, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=vornel.example", "-addext", "subjectAltName=DNS:vornel.example"],
                       check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        hosts = os.path.join(work, "hosts")
        with open(hosts, "w") as f:
            f.write("127.0.0.1 localhost vornel.example\n")
        wrapped = ["unshare", "-m", "sh", "-c",
                   f'mount --bind "{hosts}" /etc/hosts && mount --bind "{cert}" "{CA_BUNDLE}" && exec "$0"', program]
        for manner, title in (("feed", "feed served at once"), ("dropped", "connection dropped"),
                              ("silent", "server never answers"), ("stall", "server stalls after TLS")):
            server = Server(manner, context)
            try:
                times = [measure("Vornel", wrapped) for _ in range(max(2, runs // 3))]
            finally:
                server.close()
            if manner in ("feed", "stall"):
                title += f" ({server.requests} requests read over TLS)"
            cases.append((title, times))
finally:
    xvfb.terminate()
    shutil.rmtree(work, ignore_errors=True)

rm, rp = median_p95(ref)
om, op = median_p95(ours)
print("start-up to main window shown (ms, median of %d; the feed cases %s each)"
      % (runs, "%d" % len(cases[0][1]) if cases else "not run"))
print(f"| figure | value | reference | ratio | target | met |")
print(f"|---|---|---|---|---|---|")
print(f"| start-up, feed host unreachable | {om:.0f} ms (p95 {op:.0f}) | minimal Qt window {rm:.0f} ms (p95 {rp:.0f}) "
      f"| {om / rm:.2f} | ≤ 1.5 × | {'yes' if om <= 1.5 * rm else 'NO'} |")
for title, times in cases:
    sm = statistics.median(times)
    bound = 1.5 * rm + FEED_WAIT_MS
    print(f"| start-up, {title} | {sm:.0f} ms ({min(times):.0f}–{max(times):.0f}) | minimal Qt window {rm:.0f} ms "
          f"+ feed wait {FEED_WAIT_MS} ms | {sm / (rm + FEED_WAIT_MS):.2f} | ≤ 1.5 × window + {FEED_WAIT_MS} ms "
          f"= {bound:.0f} ms | {'yes' if sm <= bound else 'NO'} |")
if not cases:
    print("| start-up with a local feed server | skipped (needs root, unshare, openssl) | | | | |")
