#!/usr/bin/env python3
"""Load test of fluzz-server with wrk (Debian package `wrk`).

Starts the real binary on 127.0.0.1 with a temporary database and content tree, then measures
  1. GET /fzmates/user/info with one signed-in player (32 connections), and
  2. POST /fzmates/user/collection/gacha spread over many players who hold tickets,
and afterwards checks in the database that every spent ticket unlocked exactly one pet.

usage: bench/server/bench.py BUILD_DIR [--duration 10] [--players 300] [--quiet-log]
"""
import argparse
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request

PETS = 100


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


def call(url, path, body=None, token=None, method=None):
    req = urllib.request.Request(url + path, data=None if body is None else json.dumps(body).encode(),
                                 method=method or ("POST" if body is not None else "GET"))
    if token:
        req.add_header("Authorization", "Bearer " + token)
    req.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(req) as res:
        return json.loads(res.read())


def wrk(url, script, connections, duration):
    out = subprocess.run(["wrk", "-t2", "-c%d" % connections, "-d%ds" % duration, "--latency", "-s", script, url],
                         capture_output=True, text=True, check=True).stdout
    print(out)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build_dir")
    ap.add_argument("--duration", type=int, default=10)
    ap.add_argument("--players", type=int, default=300)
    ap.add_argument("--quiet-log", action="store_true")
    args = ap.parse_args()
    binary = os.path.join(args.build_dir, "bin", "fluzz-server")

    with tempfile.TemporaryDirectory() as tmp:
        content = os.path.join(tmp, "content")
        db = os.path.join(tmp, "bench.db")
        clock = os.path.join(tmp, "clock")
        write_content(content)
        with open(clock, "w") as f:
            f.write("1800000000")
        keys = []
        for i in range(args.players):
            out = subprocess.run([binary, "account", "add", "--db", db, "--email", "p%d@bench.local" % i,
                                  "--kdf-iterations", "1000"], capture_output=True, text=True, check=True).stdout
            keys.append(out.split("app key: ")[1].split("\n")[0])
        log = open(os.path.join(tmp, "server.log"), "w")
        cmd = [binary, "serve", "--port", "0", "--db", db, "--content", content, "--clock-file", clock,
               "--address-requests", "1000000", "--threads", "64",
               "--token-ttl-minutes", "10000000"]
        if args.quiet_log:
            cmd.append("--quiet")
        server = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=log, text=True)
        try:
            url = server.stdout.readline().split("listening on ")[1].strip()
            tokens = []
            for i, key in enumerate(keys):
                tokens.append(call(url, "/login/appkey", {"user": "p%d@bench.local" % i, "appkey": key})["token"])
                call(url, "/fzmates/user/info", token=tokens[-1])
            with open(clock, "w") as f:
                f.write(str(1800000000 + 100000 * 60))
            for t in tokens:
                call(url, "/fzmates/user/count", {}, token=t)
            tickets_before = sum(call(url, "/fzmates/user/info", token=t)["data"]["gacha_count"] for t in tokens)

            info_lua = os.path.join(tmp, "info.lua")
            with open(info_lua, "w") as f:
                f.write('wrk.headers["Authorization"] = "Bearer %s"\n' % tokens[0])
                f.write('request = function() return wrk.format("GET", "/fzmates/user/info") end\n')
            print("== GET /fzmates/user/info, 32 connections")
            wrk(url, info_lua, 32, args.duration)

            gacha_lua = os.path.join(tmp, "gacha.lua")
            with open(gacha_lua, "w") as f:
                f.write("tokens = {%s}\n" % ",".join('"%s"' % t for t in tokens))
                f.write("n = math.random(#tokens)\n")
                f.write("request = function()\n  n = n % #tokens + 1\n"
                        '  return wrk.format("POST", "/fzmates/user/collection/gacha", '
                        '{["Authorization"] = "Bearer " .. tokens[n], ["Content-Length"] = "0"}, "")\nend\n')
            print("== POST /fzmates/user/collection/gacha, 32 connections, %d players" % len(tokens))
            wrk(url, gacha_lua, 32, args.duration)
        finally:
            server.terminate()
            server.wait()
        print("server exit code", server.returncode)

        con = sqlite3.connect(db)
        tickets_after = con.execute("SELECT SUM(gacha_count) FROM game_state").fetchone()[0]
        unlocked = con.execute("SELECT COUNT(*) FROM collection WHERE is_new = 1").fetchone()[0]
        dupes = con.execute("SELECT COUNT(*) FROM (SELECT account_id, collect_id, COUNT(*) c FROM collection "
                            "GROUP BY 1, 2 HAVING c > 1)").fetchone()[0]
        negative = con.execute("SELECT COUNT(*) FROM game_state WHERE gacha_count < 0").fetchone()[0]
        spent = tickets_before - tickets_after
        print("tickets spent %d, pets unlocked by draws %d, duplicate unlocks %d, negative ticket counts %d"
              % (spent, unlocked, dupes, negative))
        ok = spent == unlocked and dupes == 0 and negative == 0
        print("consistency:", "OK" if ok else "LOST UPDATE")
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
