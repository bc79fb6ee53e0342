#!/usr/bin/env python3
"""Load on the backend stand-in: logins and writes per second at N concurrent clients.

Starts build/<dir>/app/merryvale-backend on a fresh database in a temporary folder and a free
loopback port, then for --seconds each:
  - logins: every client logs in again and again as a new device (each login makes an account
    and its session: the stand-in's heaviest write);
  - writes: every client, logged in once, renames its player again and again (one small write).
Prints the rates, and, when strace is installed and --syncs is given, the file syncs
(fsync/fdatasync) the stand-in made per login over a separate run of --sync-logins logins.

  bench/backend_load.py build/rel [--clients 50] [--seconds 10] [--syncs]
"""
import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(port, method, params, sid=""):
    fields = {"sRequest": json.dumps({"sMethod": method, "oParams": params})}
    if sid:
        fields["SID"] = sid
    body = urllib.parse.urlencode(fields).encode()
    request = urllib.request.Request(f"http://127.0.0.1:{port}/Merryvale/request.php", data=body,
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
    with urllib.request.urlopen(request, timeout=30) as reply:
        return json.loads(reply.read())


def login(port, device):
    reply = call(port, "user.login", {"sVersion": "17", "sUniqueDeviceId": device, "eSource": 1, "nUserId": -1})
    if reply.get("nError", 0) != 0:
        raise RuntimeError(f"login refused: {reply}")
    return reply["oParams"]["PHPSESSID"]


def start(binary, folder, port, wrap=()):
    process = subprocess.Popen([*wrap, binary, "--port", str(port), "--db", os.path.join(folder, "backend.sqlite")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.1):
                return process
        except OSError:
            time.sleep(0.05)
    process.kill()
    raise RuntimeError("the stand-in did not start")


def run_clients(clients, seconds, work):
    counts = [0] * clients
    errors = []
    stop = time.monotonic() + seconds

    def client(n):
        try:
            state = {}
            while time.monotonic() < stop:
                work(n, counts[n], state)
                counts[n] += 1
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append(repr(e))

    threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
    begin = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.monotonic() - begin
    if errors:
        print(f"  {len(errors)} clients failed, first: {errors[0]}", file=sys.stderr)
    return sum(counts) / elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--syncs", action="store_true")
    parser.add_argument("--sync-logins", type=int, default=200)
    args = parser.parse_args()
    binary = os.path.join(args.build, "app", "merryvale-backend")

    with tempfile.TemporaryDirectory() as folder:
        port = free_port()
        process = start(binary, folder, port)
        try:
            t0 = os.times()
            logins = run_clients(args.clients, args.seconds,
                                 lambda n, i, state: login(port, f"load-{n}-{i}"))

            def rename(n, i, state):
                if "sid" not in state:
                    state["sid"] = login(port, f"writer-{n}")
                reply = call(port, "user.updateName", {"sName": f"Player{n}x{i % 1000}"}, state["sid"])
                if reply.get("nError", 0) != 0:
                    raise RuntimeError(f"write refused: {reply}")

            writes = run_clients(args.clients, args.seconds, rename)
        finally:
            process.terminate()
            process.wait()
        print(f"clients {args.clients}: {logins:.1f} logins/s, {writes:.1f} writes/s")

    if args.syncs:
        if shutil.which("strace") is None:
            print("no strace: syncs per login not measured")
            return
        with tempfile.TemporaryDirectory() as folder:
            port = free_port()
            trace = os.path.join(folder, "trace.txt")
            process = start(binary, folder, port, ("strace", "-f", "-c", "-e", "trace=fsync,fdatasync,sync_file_range",
                                                   "-o", trace))
            try:
                # The stand-in's own start-up syncs are counted apart.
                login(port, "warm-up")
                for i in range(args.sync_logins):
                    login(port, f"sync-{i}")
            finally:
                # The stand-in itself is stopped (strace stops with it and writes its counts).
                with open(f"/proc/{process.pid}/task/{process.pid}/children") as f:
                    for child in f.read().split():
                        os.kill(int(child), 15)
                process.wait()
            with open(trace) as f:
                text = f.read()
            calls = sum(int(m.group(1)) for m in re.finditer(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?\w+\s*$",
                                                             text, re.M))
            print(f"syncs per login: {calls / (args.sync_logins + 1):.2f} ({calls} over {args.sync_logins + 1} logins)")


if __name__ == "__main__":
    main()
