#!/usr/bin/env python3
"""Load test of fluzz-server with wrk (Debian package `wrk`), on both stores in one run.

For each set-up -- SQLite with one server process, PostgreSQL with one process, PostgreSQL with
two processes sharing the database -- it starts the real binaries on 127.0.0.1 with a temporary
database and content tree, then measures
  1. GET /fzmates/user/info with one signed-in player, and
  2. POST /fzmates/user/collection/gacha spread over many players who hold tickets,
with 32 connections in all (split evenly over the processes, one wrk per process), and
afterwards checks in the database that every spent ticket unlocked exactly one pet.

The PostgreSQL cluster is a private one in a temporary folder (initdb/pg_ctl of the Debian
postgresql package; as the `postgres` account when run as root), with synchronous_commit off:
like the SQLite store's WAL with synchronous=NORMAL, a commit survives a server crash but the
last moments may be lost when the whole machine goes down.

usage: bench/server/bench.py BUILD_DIR [--duration 10] [--players 300] [--quiet-log]
                             [--setups sqlite,pg1,pg2]
"""
import argparse
import glob
import json
import os
import pwd
import re
import sqlite3
import subprocess
import sys
import tempfile
import urllib.request

PETS = 500  # enough tickets that no player runs out during a draw run
START = 1800000000


def write_content(root):
    table = os.path.join(root, "table", "1")
    os.makedirs(table)
    with open(os.path.join(root, "settings.json"), "w") as f:
        json.dump({"Public": [{"accountServerUrl": "", "gameServerUrl": "", "ClientVersion": "1.0.0",
                               "AddressablePath": "/addressable", "AddressableVer": "/1", "TablePath": "/table",
                               "TableVer": "/1", "MailPath": "", "ArchieveUrl": "", "DownloadUrl": "",
                               "Status": 1, "UpdateUrl": ""}]}, f)
    with open(os.path.join(table, "Fluzz_Info.json"), "w") as f:
        json.dump([{"id": "fluzz_%03d" % (i + 1)} for i in range(PETS)], f)
    # One-minute periods and a huge cap: a single count fills a player's tickets.
    with open(os.path.join(table, "Game_Time.json"), "w") as f:
        json.dump([{"id": 1, "GameTime": 1}], f)
    with open(os.path.join(table, "Game_Parameter.json"), "w") as f:
        json.dump([{"countGameTimeInterval": 100000, "maxGachaCount": PETS}], f)


def call(url, path, body=None, token=None):
    req = urllib.request.Request(url + path, data=None if body is None else json.dumps(body).encode(),
                                 method="POST" if body is not None else "GET")
    if token:
        req.add_header("Authorization", "Bearer " + token)
    req.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(req) as res:
        return json.loads(res.read())


class Cluster:
    """A private PostgreSQL cluster listening on a Unix socket in its own folder."""

    def __init__(self, root):
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"), key=lambda p: int(p.split("/")[4]))
        if not bins:
            sys.exit("bench: PostgreSQL server binaries not found (scripts/bootstrap.sh installs postgresql)")
        self.bin = os.path.dirname(bins[-1])
        self.dir = os.path.join(root, "pg")
        os.mkdir(self.dir, 0o700)
        self.prefix = []
        if os.geteuid() == 0:  # PostgreSQL does not run as root
            user = pwd.getpwnam("postgres")
            os.chown(self.dir, user.pw_uid, user.pw_gid)
            self.prefix = ["runuser", "-u", "postgres", "--"]
        data = os.path.join(self.dir, "data")
        self.run("initdb", "-D", data, "-U", "fluzz", "--auth=trust", "-E", "UTF8", "--locale=C")
        with open(os.path.join(data, "postgresql.conf"), "a") as f:
            f.write("listen_addresses = ''\nunix_socket_directories = '%s'\nport = 5432\n"
                    "max_connections = 200\nsynchronous_commit = off\nshared_buffers = 128MB\n" % self.dir)
        self.run("pg_ctl", "-D", data, "-l", os.path.join(self.dir, "log"), "-w", "start")
        self.data = data
        self.count = 0

    def run(self, tool, *args):
        subprocess.run(self.prefix + [os.path.join(self.bin, tool)] + list(args), check=True,
                       stdout=subprocess.DEVNULL)

    def uri(self, name):
        return "postgresql:///%s?host=%s&port=5432&user=fluzz" % (name, self.dir)

    def new_database(self):
        self.count += 1
        name = "bench%d" % self.count
        subprocess.run(["psql", "-q", self.uri("postgres"), "-c", "CREATE DATABASE " + name], check=True)
        return self.uri(name)

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop")


def query(db, sql):
    if db.startswith("postgresql://"):
        out = subprocess.run(["psql", "-At", db, "-c", sql], capture_output=True, text=True, check=True).stdout
        return int(out.strip() or 0)
    con = sqlite3.connect(db)
    value = con.execute(sql).fetchone()[0]
    con.close()
    return int(value or 0)


def wrk_all(urls, script, connections, duration):
    """One wrk per server process, run at once; answers summed req/s and the worst p50/p99."""
    runs = [subprocess.Popen(["wrk", "-t1", "-c%d" % (connections // len(urls)), "-d%ds" % duration, "--latency",
                              "-s", script, url], stdout=subprocess.PIPE, text=True) for url in urls]
    outs = [r.communicate()[0] for r in runs]
    rps, p50, p99, errors = 0.0, 0.0, 0.0, 0
    for out in outs:
        print(out)
        rps += float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
        p50 = max(p50, to_ms(re.search(r"\s50%\s+(\S+)", out).group(1)))
        p99 = max(p99, to_ms(re.search(r"\s99%\s+(\S+)", out).group(1)))
        m = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
        errors += int(m.group(1)) if m else 0
    return rps, p50, p99, errors


def to_ms(text):
    value, unit = re.match(r"([\d.]+)(us|ms|s)", text).groups()
    return float(value) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]


def run_setup(name, binary, db, processes, tmp, args):
    content = os.path.join(tmp, "content")
    clock = os.path.join(tmp, "clock")
    with open(clock, "w") as f:
        f.write(str(START))
    keys = []
    for i in range(args.players):
        out = subprocess.run([binary, "account", "add", "--db", db, "--email", "p%d@bench.local" % i],
                             capture_output=True, text=True, check=True).stdout
        keys.append(out.split("app key: ")[1].split("\n")[0])
    servers, urls = [], []
    log = open(os.path.join(tmp, "server-%s.log" % name), "w")
    try:
        for _ in range(processes):
            cmd = [binary, "serve", "--port", "0", "--db", db, "--content", content, "--clock-file", clock,
                   "--address-requests", "1000000", "--threads", "64", "--token-ttl-minutes", "10000000"]
            if args.quiet_log:
                cmd.append("--quiet")
            if args.db_connections:
                cmd += ["--db-connections", str(args.db_connections)]
            servers.append(subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=log, text=True))
            urls.append(servers[-1].stdout.readline().split("listening on ")[1].strip())
        tokens = []
        for i, key in enumerate(keys):
            tokens.append(call(urls[i % processes], "/login/appkey",
                               {"user": "p%d@bench.local" % i, "appkey": key})["token"])
            call(urls[i % processes], "/fzmates/user/info", token=tokens[-1])
        with open(clock, "w") as f:
            f.write(str(START + 100000 * 60))
        for i, t in enumerate(tokens):
            call(urls[i % processes], "/fzmates/user/count", {}, token=t)
        tickets_before = query(db, "SELECT SUM(gacha_count) FROM game_state")

        info_lua = os.path.join(tmp, "info.lua")
        with open(info_lua, "w") as f:
            f.write('wrk.headers["Authorization"] = "Bearer %s"\n' % tokens[0])
            f.write('request = function() return wrk.format("GET", "/fzmates/user/info") end\n')
        print("== %s: GET /fzmates/user/info, 32 connections over %d process(es)" % (name, processes))
        info = wrk_all(urls, info_lua, 32, args.duration)

        gacha_lua = os.path.join(tmp, "gacha.lua")
        with open(gacha_lua, "w") as f:
            f.write("tokens = {%s}\n" % ",".join('"%s"' % t for t in tokens))
            f.write("math.randomseed(os.time() + os.clock() * 1e6)\nn = math.random(#tokens)\n")
            f.write("request = function()\n  n = n % #tokens + 1\n"
                    '  return wrk.format("POST", "/fzmates/user/collection/gacha", '
                    '{["Authorization"] = "Bearer " .. tokens[n], ["Content-Length"] = "0"}, "")\nend\n')
        print("== %s: POST /fzmates/user/collection/gacha, 32 connections over %d process(es), %d players"
              % (name, processes, len(tokens)))
        draws = wrk_all(urls, gacha_lua, 32, args.duration)
    finally:
        for s in servers:
            s.terminate()
        codes = [s.wait() for s in servers]
    print("server exit codes", codes)

    tickets_after = query(db, "SELECT SUM(gacha_count) FROM game_state")
    unlocked = query(db, "SELECT COUNT(*) FROM collection WHERE is_new")
    dupes = query(db, "SELECT COUNT(*) FROM (SELECT account_id, collect_id FROM collection "
                      "GROUP BY account_id, collect_id HAVING COUNT(*) > 1) AS d")
    negative = query(db, "SELECT COUNT(*) FROM game_state WHERE gacha_count < 0")
    spent = tickets_before - tickets_after
    failed = info[3] + draws[3]
    ok = spent == unlocked and dupes == 0 and negative == 0 and failed == 0 and all(c == 0 for c in codes)
    print("%s: tickets spent %d, pets unlocked by draws %d, duplicate unlocks %d, negative ticket counts %d, "
          "failed requests %d: %s" % (name, spent, unlocked, dupes, negative, failed, "OK" if ok else "FAILED"))
    return {"name": name, "info": info, "draws": draws, "spent": spent, "unlocked": unlocked, "ok": ok}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build_dir")
    ap.add_argument("--duration", type=int, default=10)
    ap.add_argument("--players", type=int, default=300)
    ap.add_argument("--quiet-log", action="store_true")
    ap.add_argument("--db-connections", type=int, default=0, help="PostgreSQL connections per server process")
    ap.add_argument("--setups", default="sqlite,pg1,pg2",
                    help="comma-separated: sqlite (one process), pg1 / pg2 (PostgreSQL, one / two processes)")
    args = ap.parse_args()
    binary = os.path.abspath(os.path.join(args.build_dir, "bin", "fluzz-server"))
    setups = args.setups.split(",")

    results = []
    with tempfile.TemporaryDirectory() as tmp:
        os.chmod(tmp, 0o755)  # the cluster's account must reach its folder inside
        write_content(os.path.join(tmp, "content"))
        cluster = Cluster(tmp) if any(s.startswith("pg") for s in setups) else None
        try:
            for setup in setups:
                if setup == "sqlite":
                    db = os.path.join(tmp, "bench.db")
                    results.append(run_setup("SQLite x1", binary, db, 1, tmp, args))
                else:
                    processes = int(setup[2:])
                    results.append(run_setup("PostgreSQL x%d" % processes, binary, cluster.new_database(),
                                             processes, tmp, args))
        finally:
            if cluster:
                cluster.stop()

    print("\n| Store, processes | info req/s | info p50 / p99 | draws/s | draw p50 / p99 | consistency |")
    print("|---|---|---|---|---|---|")
    for r in results:
        i, d = r["info"], r["draws"]
        print("| %s | %.0f | %.1f ms / %.1f ms | %.0f | %.1f ms / %.1f ms | %s (%d spent = %d unlocked) |"
              % (r["name"], i[0], i[1], i[2], d[0], d[1], d[2], "OK" if r["ok"] else "FAILED",
                 r["spent"], r["unlocked"]))
    return 0 if all(r["ok"] for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
