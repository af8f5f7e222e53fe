// fluzz-server: command line of the reference back end.
//
//   fluzz-server serve --port 8080 --db fluzz.db --content build/content [options]
//   fluzz-server demo  --port 8080 --db fluzz.db --content build/content [options]
//   fluzz-server account add --db fluzz.db --email a@b.c --phone +886912345678 [--nickname N] [--no-key]
//   fluzz-server account disable --db fluzz.db --email a@b.c
//   fluzz-server account enable --db fluzz.db --email a@b.c
//   fluzz-server outbox --db fluzz.db [--clock-file F]
//   fluzz-server migrate --from fluzz.db --to postgresql://host/fluzz
//
// --db is a SQLite file or a postgresql:// URI. A PostgreSQL password is best left out of the
// URI (and so out of the process list): libpq reads PGPASSWORD or ~/.pgpass.
//
// The achievements page key comes from --achievement-key or the FLUZZ_ACHIEVEMENT_KEY
// environment variable (the environment keeps it out of the process list).

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lib/crypto.h"
#include "lib/fluzz_server.h"
#include "lib/json_log.h"
#include "lib/store_migration.h"

using namespace fluzz::server;

namespace {

constexpr const char* kDemoEmail = "demo@fluzz.local";
constexpr const char* kDemoPhone = "+886900000000";

struct Args {
  std::map<std::string, std::string> values;
  std::vector<std::string> flags;

  bool has(const std::string& name) const {
    return values.count(name) || std::find(flags.begin(), flags.end(), name) != flags.end();
  }
  std::string get(const std::string& name, const std::string& fallback = "") const {
    auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
  }
  std::string require(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end() || it->second.empty()) throw std::runtime_error("--" + name + " is required");
    return it->second;
  }
  int integer(const std::string& name, int fallback) const {
    auto it = values.find(name);
    if (it == values.end()) return fallback;
    size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(it->second, &used);
    } catch (const std::logic_error&) {  // not a number, or out of range
      used = 0;
    }
    if (used == 0 || used != it->second.size())
      throw std::runtime_error("--" + name + " needs a whole number");
    return value;
  }
};

const std::vector<std::string> kBooleanFlags = {"no-key", "quiet"};

Args parse(int argc, char** argv, int first) {
  Args args;
  for (int i = first; i < argc; ++i) {
    std::string word = argv[i];
    if (word.rfind("--", 0) != 0) throw std::runtime_error("unexpected argument: " + word);
    std::string name = word.substr(2);
    if (std::find(kBooleanFlags.begin(), kBooleanFlags.end(), name) != kBooleanFlags.end()) {
      args.flags.push_back(name);
      continue;
    }
    if (i + 1 >= argc) throw std::runtime_error("--" + name + " needs a value");
    args.values[name] = argv[++i];
  }
  return args;
}

ServerOptions serverOptions(const Args& args) {
  ServerOptions o;
  o.host = args.get("host", o.host);
  o.port = args.integer("port", o.port);
  o.database = args.require("db");
  o.dbConnections = args.integer("db-connections", o.dbConnections);
  o.contentDir = args.require("content");
  o.publicUrl = args.get("public-url");
  o.settingsFile = args.get("settings-file", o.settingsFile);
  o.achievementKey = args.get("achievement-key");
  if (o.achievementKey.empty()) {
    if (const char* env = std::getenv("FLUZZ_ACHIEVEMENT_KEY")) o.achievementKey = env;
  }
  o.clockFile = args.get("clock-file");
  o.starterPet = args.get("starter-pet", o.starterPet);
  o.smsSender = args.get("sms", o.smsSender);
  o.outboxMinutes = args.integer("outbox-minutes", o.outboxMinutes);
  o.housekeepingSeconds = args.integer("housekeeping-seconds", o.housekeepingSeconds);
  o.tokenTtlSeconds = static_cast<int64_t>(args.integer("token-ttl-minutes", 30 * 24 * 60)) * 60;
  o.maxBodyBytes = static_cast<size_t>(args.integer("max-body", static_cast<int>(o.maxBodyBytes)));
  o.threads = args.integer("threads", o.threads);
  o.loginFailuresPerAccount = args.integer("login-failures", o.loginFailuresPerAccount);
  o.requestsPerAddress = args.integer("address-requests", o.requestsPerAddress);
  o.remindersPerAccount = args.integer("reminders", o.remindersPerAccount);
  o.requestLog = !args.has("quiet");
  return o;
}

// Serves a bound server until SIGTERM or SIGINT. The signals are blocked in every thread and
// taken by one watcher thread, which stops the server; `run` then returns after the workers
// finish their requests, and the database closes with every committed write in place. Binding
// comes first (in the caller), so a start-up failure leaves no watcher behind to wait for.
int serve(FluzzServer& server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  std::atomic<bool> finished{false};
  const timespec period{server.options().housekeepingSeconds, 0};
  std::jthread watcher([&server, &finished, signals, period] {
    // Between signals the watcher does the periodic upkeep.
    int received = -1;
    while (received < 0) {
      received = sigtimedwait(&signals, nullptr, &period);
      if (received < 0 && errno == EAGAIN) {
        try {
          server.housekeeping();
        } catch (const std::exception& e) {
          logEvent("housekeeping_failed", {{"reason", e.what()}});
        }
      }
    }
    if (received != SIGUSR1) logEvent("shutdown", {{"signal", received == SIGTERM ? "SIGTERM" : "SIGINT"}});
    // A signal that lands before the listener runs finds nothing to stop yet; keep asking.
    while (!finished) {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::cout << "listening on " << server.publicUrl() << std::endl;
  bool stopped = false;
  std::exception_ptr failure;
  try {
    stopped = server.run();
  } catch (...) {
    failure = std::current_exception();
  }
  finished = true;
  pthread_kill(watcher.native_handle(), SIGUSR1);  // wakes the watcher when no signal came
  watcher.join();
  if (failure) std::rethrow_exception(failure);
  if (!stopped) throw std::runtime_error("the listener failed on " + server.publicUrl());
  return 0;
}

int accountCommand(int argc, char** argv) {
  if (argc < 3) throw std::runtime_error("account needs a sub-command: add, disable or enable");
  std::string sub = argv[2];
  Args args = parse(argc, argv, 3);
  Catalog catalog;
  auto clock = makeSystemClock();
  auto opened = openStore({args.require("db"), &catalog, clock.get(), "", 1});
  Store& store = *opened;
  if (sub == "add") {
    std::string email = args.require("email");
    std::string key = args.has("no-key") ? "" : crypto::newSecret();
    std::string hash = key.empty() ? "" : crypto::hashAppKey(key);
    auto account = store.createAccount(email, args.get("phone"), args.get("nickname"), hash);
    if (!account) throw std::runtime_error("an account with this e-mail already exists");
    std::cout << "account " << account->id << " " << account->email << "\n";
    if (!key.empty()) std::cout << "app key: " << key << "\n(shown once; only its hash is stored)\n";
    return 0;
  }
  if (sub == "disable" || sub == "enable") {
    if (!store.setEnabled(args.require("email"), sub == "enable"))
      throw std::runtime_error("no such account");
    std::cout << "account " << sub << "d\n";
    return 0;
  }
  throw std::runtime_error("unknown account sub-command: " + sub);
}

// Lists the messages still within their time (expired ones are dropped first). --clock-file
// reads "now" from the same file as a test server does.
int outboxCommand(int argc, char** argv) {
  Args args = parse(argc, argv, 2);
  Catalog catalog;
  auto clock = args.has("clock-file") ? makeFileClock(args.get("clock-file")) : makeSystemClock();
  auto store = openStore({args.require("db"), &catalog, clock.get(), "", 1});
  for (const auto& m : store->outbox())
    std::cout << m.id << "\t" << isoUtc(m.createdAt) << "\t" << m.phone << "\t" << m.body << "\n";
  return 0;
}

// Copies a SQLite store into an empty PostgreSQL database. Stop the servers on the SQLite file
// first: the copy holds its write lock, so one still serving would answer errors meanwhile.
int migrateCommand(int argc, char** argv) {
  Args args = parse(argc, argv, 2);
  CopyCounts n = copySqliteToPostgres(args.require("from"), args.require("to"));
  std::cout << "copied " << n.accounts << " accounts, " << n.tokens << " tokens, " << n.gameStates
            << " play states, " << n.collection << " collected pets, " << n.outbox << " outbox messages\n";
  return 0;
}

// Creates the demo account or gives the existing one a fresh key (the old one cannot be shown:
// only its hash is stored), prints both, then serves.
int demoCommand(int argc, char** argv) {
  Args args = parse(argc, argv, 2);
  ServerOptions options = serverOptions(args);
  FluzzServer server(options);
  // A demo that cannot listen (say, another one has the port) must not re-key the account
  // whose key the running one printed.
  server.bind();
  std::string key = crypto::newSecret();
  std::string hash = crypto::hashAppKey(key);
  auto existing = server.store().findAccountByEmail(kDemoEmail);
  if (existing) {
    server.store().setKeyHash(existing->id, hash);
    server.store().setEnabled(kDemoEmail, true);
  } else if (!server.store().createAccount(kDemoEmail, kDemoPhone, "Demo", hash)) {
    throw std::runtime_error("cannot create the demo account");
  }
  std::cout << "demo e-mail: " << kDemoEmail << "\ndemo app key: " << key << std::endl;
  return serve(server);
}

void usage() {
  std::cerr
      << "usage:\n"
         "  fluzz-server serve --port N --db FILE|URI --content DIR [--host H] [--public-url URL]\n"
         "        [--achievement-key K] [--settings-file settings.json] [--clock-file F] [--threads N]\n"
         "        [--max-body BYTES] [--token-ttl-minutes N] [--sms outbox|failing] [--outbox-minutes N]\n"
         "        [--login-failures N] [--address-requests N] [--reminders N] [--starter-pet ID] [--quiet]\n"
         "        [--housekeeping-seconds N] [--db-connections N]\n"
         "  fluzz-server demo  (same options as serve)\n"
         "  fluzz-server account add --db FILE --email E [--phone P] [--nickname N] [--no-key]\n"
         "  fluzz-server account disable|enable --db FILE --email E\n"
         "  fluzz-server outbox --db FILE [--clock-file F]\n"
         "  fluzz-server migrate --from SQLITE-FILE --to postgresql://...\n"
         "  (FILE: a SQLite file or a postgresql:// URI)\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Block the stop signals before any thread starts, so only the watcher receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (argc < 2) {
    usage();
    return 2;
  }
  std::string command = argv[1];
  try {
    if (command == "serve") {
      FluzzServer server(serverOptions(parse(argc, argv, 2)));
      server.bind();
      return serve(server);
    }
    if (command == "demo") return demoCommand(argc, argv);
    if (command == "account") return accountCommand(argc, argv);
    if (command == "outbox") return outboxCommand(argc, argv);
    if (command == "migrate") return migrateCommand(argc, argv);
    usage();
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "fluzz-server: " << e.what() << "\n";
    return 1;
  }
}
