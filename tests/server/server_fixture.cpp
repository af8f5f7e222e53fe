/*
 * Runs the server binary and other programs as child processes, gives them a store, a content tree
 * and a fake clock in a temporary directory, and talks to the server over HTTP. spawnProgram
 * starts each child and hands back its pid and the read end of its stdout. runCommand reads that
 * to the end, runServerUntilExit adds a time limit and keeps stderr, and ServerProcess reads just
 * far enough to learn the address, then leaves the child running until stop(). The clock file is
 * the channel through which a test moves the time of a running server.
 */
#include "server_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

// POSIX leaves the declaration of environ to the program. It is passed on below so that children
// inherit the environment of the tests.
extern char** environ;

namespace fluzz::server::testing {

namespace fs = std::filesystem;

namespace {

// The build has to define FLUZZ_BIN_DIR as a string. As the path contains a slash, posix_spawnp
// takes it as it is and does not search PATH.
const std::string kBinary = std::string(FLUZZ_BIN_DIR) + "/fluzz-server";

// Starts `program` (searched on PATH) with stdout on a pipe; answers the pid and the read end.
std::pair<int, int> spawnProgram(const std::string& program, const std::vector<std::string>& args,
                                 const fs::path& stderrFile) {
  // Close-on-exec, so neither end leaks into the program's own children (a daemon that a tool
  // starts would otherwise hold the pipe open, and reading it would never end).
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made as descriptor 1 does not inherit close-on-exec, so the child keeps its stdout
  // while both original ends close.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.empty() ? "/dev/null" : stderrFile.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  // argv needs writable strings and a closing null pointer. The pointers reach into `all`, which
  // must not change or go away before the spawn call is done.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // As long as the parent held a write end, reading would never reach the end of the output, even
  // after the child had exited.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + program);
  }
  // The caller now owns both: it has to close the descriptor and wait for the pid, or the ended
  // child stays behind as a zombie.
  return {pid, pipeFds[0]};
}

std::pair<int, int> spawn(const std::vector<std::string>& args, const fs::path& stderrFile) {
  return spawnProgram(kBinary, args, stderrFile);
}

}  // namespace

TempDir::TempDir() {
  std::random_device rd;
  // The pid and a random number keep test programs that run side by side out of each other's
  // directories.
  _path = fs::temp_directory_path() /
          ("fluzz-server-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(_path);
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing it; an exception from a
  // destructor would end the program.
  std::error_code ec;
  fs::remove_all(_path, ec);
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A file that cannot be opened reads as empty text, not as an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Writes the settings, tables and static files on which the expected numbers of the tests rest.
// Versions and directories go together: TableVer "/3" belongs to table/3 and AddressableVer "/7"
// to addressable/7, so a change to one needs the other.
void writeContentTree(const fs::path& root) {
  json settings = {{"Public",
                    {{{"accountServerUrl", ""},
                      {"gameServerUrl", ""},
                      {"ClientVersion", "1.0.0"},
                      {"AddressablePath", "/addressable"},
                      {"AddressableVer", "/7"},
                      {"TablePath", "{PUBLIC_URL}/table"},
                      {"TableVer", "/3"},
                      {"MailPath", ""},
                      {"ArchieveUrl", ""},
                      {"DownloadUrl", "https://example.org/download"},
                      {"Status", 1},
                      {"UpdateUrl", "/appcast.xml"}}}}};
  writeFile(root / "settings.json", settings.dump());
  const fs::path table = root / "table" / "3";
  json info = json::array();
  for (const auto& id : kReleasedPets) info.push_back({{"id", id}, {"body", "fluzz_body_01"}});
  // This pet is in the table, but the only set that unlocks it starts in 2099, so it shows whether
  // unreleased pets are held back.
  info.push_back({{"id", "fluzz_006"}, {"body", "fluzz_body_01"}});
  writeFile(table / "Fluzz_Info.json", info.dump());
  writeFile(table / "Fluzz_UpgradeSet.json", json::array({{{"productCode", "early"},
                                                           {"startTime", "2020/01/01:00:00:00"},
                                                           {"endTime", "2030/01/01:00:00:00"},
                                                           {"unlockFluzz", "fluzz_002,fluzz_003"}},
                                                          {{"productCode", "later"},
                                                           {"startTime", "2099/01/01:00:00:00"},
                                                           {"endTime", "2099/12/31:00:00:00"},
                                                           {"unlockFluzz", "fluzz_006"}}})
                                                 .dump());
  // The periods add up: tickets fall due at 5, 15 and 30 counted minutes, and every 15 after that,
  // as the last period repeats.
  writeFile(table / "Game_Time.json",
            json::array(
                {{{"id", 1}, {"GameTime", 5}}, {{"id", 2}, {"GameTime", 10}}, {{"id", 3}, {"GameTime", 15}}})
                .dump());
  writeFile(table / "Game_Parameter.json",
            json::array({{{"idleTimeMin", 3}, {"countGameTimeInterval", 10}, {"maxGachaCount", 3}}}).dump());
  // The title ach_feed_1 is an id in conststring.json below, while the other titles are literal
  // text, one of them with markup in it.
  writeFile(table / "Game_Achievement.json", json::array({{{"id", 1},
                                                           {"type", "Feed"},
                                                           {"title", "ach_feed_1"},
                                                           {"desc", "Feed 10 times"},
                                                           {"method", ""},
                                                           {"unlock_number", 10}},
                                                          {{"id", 2},
                                                           {"type", "Feed"},
                                                           {"title", "Gourmet <b>chef</b>"},
                                                           {"desc", "Feed 50 times"},
                                                           {"method", ""},
                                                           {"unlock_number", 50}},
                                                          {{"id", 3},
                                                           {"type", "WalkDistance"},
                                                           {"title", "Stroller"},
                                                           {"desc", "Walk 5 m"},
                                                           {"method", ""},
                                                           {"unlock_number", 5}}})
                                                 .dump());
  writeFile(table / "conststring.json",
            json::array({{{"id", "ach_feed_1"}, {"en", "Snack time"}, {"zh_tw", "點心時間"}}}).dump());
  std::string archive;
  // 131 is odd, so the bytes run through all 256 values before they repeat: 0, 131, 6 and so on.
  // Zero bytes and line ends are among them, and 70000 bytes are more than 64 KiB, so a body that
  // is cut short or treated as text would differ.
  for (int i = 0; i < 70000; ++i) archive.push_back(static_cast<char>((i * 131) & 0xff));
  writeFile(root / "addressable" / "7" / "spine.zip", archive);
  writeFile(root / "appcast.xml", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>");
}

CommandResult runServerCommand(const std::vector<std::string>& args) {
  return runCommand(kBinary, args);
}

// The output is read to its end before waitpid, because a child that fills the pipe would block
// and never exit. Stderr is dropped, and there is no time limit, so this suits programs that end
// by themselves.
CommandResult runCommand(const std::string& program, const std::vector<std::string>& args) {
  auto [pid, fd] = spawnProgram(program, args, {});
  CommandResult result;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and is reported as -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ExitResult runServerUntilExit(const std::vector<std::string>& args, std::chrono::seconds limit) {
  TempDir dir;
  auto [pid, fd] = spawn(args, dir.path() / "stderr");
  ExitResult result;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // Each pass waits at most 50 ms for output and then asks for the exit without blocking. So the
  // pipe keeps being drained, and the limit holds even for a silent child.
  while (!result.exited && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) result.out.append(buf, static_cast<size_t>(n));
    }
    // waitpid answers 0 while the child runs. Once it answers the pid the child is reaped and its
    // status taken, so it must not be waited for again; the kill below is for the other case.
    result.exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!result.exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // Output written between the last read and the exit is still in the pipe.
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
  close(fd);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Has to be read before the return, which deletes the directory.
  result.err = readFile(dir.path() / "stderr");
  return result;
}

// Store, content and clock file are put in place before the child starts. Port 0 lets the system
// pick a free port, so servers can run side by side, and the real address has to be read from the
// output. Passing `db` lets a test open a store that an earlier server has used.
ServerProcess::ServerProcess(std::vector<std::string> extraArgs, std::string db, const std::string& command) {
  _db = db.empty() ? newDatabase(_dir.path()) : std::move(db);
  writeContentTree(_dir.path() / "content");
  setClock(kStartTime);
  std::vector<std::string> args = {command,
                                   "--port",
                                   "0",
                                   "--db",
                                   _db,
                                   "--content",
                                   (_dir.path() / "content").string(),
                                   "--clock-file",
                                   (_dir.path() / "clock").string(),
                                   "--achievement-key",
                                   kAchievementKey};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  auto [pid, fd] = spawn(args, _dir.path() / "server.log");
  // Stored before the wait, because stop() needs it if the start fails.
  _pid = pid;
  // Read until the line naming the address; wait for it at most 20 s.
  const std::string prefix = "listening on ";
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  size_t at = std::string::npos;
  while (std::chrono::steady_clock::now() < deadline) {
    at = text.find(prefix);
    // The line end is required too, since a read can stop in the middle of the address.
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    // No more output before the address means that the child has closed its stdout, usually by
    // exiting, so waiting on is pointless.
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  // Searched again because the text may have grown since the last look, when the deadline passed
  // right after a read.
  at = text.find(prefix);
  if (at == std::string::npos || text.find('\n', at) == std::string::npos) {
    // The destructor does not run for an object whose constructor throws, so the child has to be
    // ended here.
    stop();
    throw std::runtime_error("server did not start: " + text + "\n" + log());
  }
  _banner = text.substr(0, at);
  // The prefix is 13 characters long: found at 10 with the line end at 40, it leaves an address of
  // 40 - 10 - 13 = 17 characters. What came before the prefix is kept as the banner.
  _url = text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size());
}

ServerProcess::~ServerProcess() {
  if (_pid <= 0) return;
  // A clean SIGTERM exit is part of every test; under the sanitizers a report also ends here.
  int code = stop();
  EXPECT_EQ(code, 0) << log();
}

// Sends SIGTERM and waits for the exit without a limit. Death by a signal is reported as 128 plus
// its number, as shells do, so an unhandled SIGTERM (15) gives 143. Clearing _pid makes a second
// call answer -1 rather than signal a number that the system may have given to another process.
int ServerProcess::stop() {
  if (_pid <= 0) return -1;
  kill(_pid, SIGTERM);
  int status = 0;
  waitpid(_pid, &status, 0);
  _pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int ServerProcess::port() const {
  // The last colon is the one before the port; the first belongs to the scheme.
  return std::stoi(_url.substr(_url.rfind(':') + 1));
}

void ServerProcess::setClock(int64_t seconds) {
  _now = seconds;
  writeFile(_dir.path() / "clock.tmp", std::to_string(seconds));
  // A rename within one directory replaces the file in one step, so the server reads either the
  // old time or the new one, never a half-written number.
  fs::rename(_dir.path() / "clock.tmp", _dir.path() / "clock");
}

// Callers get a client of their own, so threads share no connection. The timeouts, in seconds,
// turn a hanging server into a failed request.
httplib::Client ServerProcess::client() const {
  httplib::Client c(_url);
  c.set_connection_timeout(5);
  c.set_read_timeout(10);
  return c;
}

// Adds the account with a separate process that works on the same store as the running server.
// Answers the app key it printed, or an empty string if there was none, as with --no-key.
std::string ServerProcess::addAccount(const std::string& email, const std::string& phone, bool withKey) {
  std::vector<std::string> args = {"account", "add", "--db", _db, "--email", email, "--phone", phone};
  if (!withKey) args.push_back("--no-key");
  auto result = runServerCommand(args);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const std::string marker = "app key: ";
  size_t pos = result.out.find(marker);
  if (pos == std::string::npos) return {};
  // If no line end follows, the length wraps to a huge number and substr takes the rest of the
  // text.
  return result.out.substr(pos + marker.size(), result.out.find('\n', pos) - pos - marker.size());
}

std::pair<int, json> ServerProcess::post(const std::string& path, const std::string& body,
                                         const std::string& token) {
  auto c = client();
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto res = c.Post(path.c_str(), headers, body, "application/json");
  // Status -1 with a null body means that no answer came. A body that is not JSON does not throw;
  // it gives a discarded value, so callers should check is_object() before indexing.
  if (!res) return {-1, json()};
  return {res->status, json::parse(res->body, nullptr, false)};
}

std::pair<int, json> ServerProcess::get(const std::string& path, const std::string& token) {
  auto c = client();
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto res = c.Get(path.c_str(), headers);
  if (!res) return {-1, json()};
  return {res->status, json::parse(res->body, nullptr, false)};
}

// Without a token in the answer this returns an empty string, and get() and post() then send no
// Authorization header. Callers that depend on the sign-in should check for that.
std::string ServerProcess::login(const std::string& email, const std::string& key) {
  auto [status, body] = post("/login/appkey", json{{"user", email}, {"appkey", key}}.dump());
  EXPECT_EQ(status, 200) << body;
  return body.is_object() && body.contains("token") ? body["token"].get<std::string>() : std::string();
}

}  // namespace fluzz::server::testing
