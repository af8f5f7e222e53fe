#include "weston_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace fluzz::test {
namespace {

namespace fs = std::filesystem;

fs::path runtimeDir;
std::vector<pid_t> children;  // started in this order, stopped in reverse
QString reason;

const std::vector<QRect> kOutputs{QRect(0, 0, 800, 600), QRect(800, 0, 640, 480)};

// Runs `argv` with its output into `log` (or nowhere); the child dies with this program, even
// when the test times out.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& log = {}) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int out = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid > 0) children.push_back(pid);
  return pid;
}

// Reaps `pid` if it has ended; an ended child is no longer one to stop.
bool exited(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  std::erase(children, pid);
  return true;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits up to `seconds` for `ready`; false when `pid` ends first or time runs out.
template <typename Ready>
bool waitUntil(pid_t pid, Ready ready, double seconds = 15) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    if (exited(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool onPath(const char* program) {
  return run(std::string("command -v ") + program + " 2>/dev/null").find(program) != std::string::npos;
}

bool fail(const QString& why) {
  reason = why;
  WestonSession::stop();
  return false;
}

}  // namespace

bool WestonSession::start() {
  for (const char* program : {"weston", "weston-debug", "weston-screenshooter"}) {
    if (!onPath(program))
      return fail(QStringLiteral("%1 is not installed (scripts/bootstrap.sh installs weston)").arg(program));
  }
  char dirTemplate[] = "/tmp/fluzz-wayland-XXXXXX";
  if (!mkdtemp(dirTemplate)) return fail(QStringLiteral("mkdtemp failed"));
  runtimeDir = dirTemplate;  // mkdtemp makes it 0700, as Wayland wants
  setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);

  // The outer compositor: memory surfaces only, drawn by the CPU. Its desktop shell shows both
  // of the inner compositor's output windows at once; a shell that shows one window at a time
  // leaves the other output without frame callbacks, and that output never finishes a repaint.
  const pid_t outer =
      spawn({"weston", "--backend=headless-backend.so", "--socket=fluzz-host", "--use-pixman", "--width=1600",
             "--height=1200", "--no-config", "--log=" + (runtimeDir / "outer.log").string()});
  if (!waitUntil(outer, [] { return fs::exists(runtimeDir / "fluzz-host"); })) {
    return fail(QStringLiteral("weston's headless back end did not start:\n%1")
                    .arg(QString::fromStdString(readFile(runtimeDir / "outer.log"))));
  }
  // The desktop: two outputs of different sizes; its modes come from the configuration.
  {
    std::ofstream ini(runtimeDir / "weston.ini");
    ini << "[core]\nidle-time=0\n\n[shell]\nlocking=false\n\n"
        << "[output]\nname=wayland0\nmode=800x600\n\n[output]\nname=wayland1\nmode=640x480\n";
  }
  const fs::path innerLog = runtimeDir / "inner.log";
  const pid_t inner =
      spawn({"weston", "--backend=wayland-backend.so", "--display=fluzz-host", "--socket=fluzz",
             "--use-pixman", "--output-count=2", "--debug",
             "--config=" + (runtimeDir / "weston.ini").string(), "--log=" + innerLog.string()});
  // Ready once the shell's own client runs: the outputs exist and clients are served.
  if (!waitUntil(inner,
                 [&] { return readFile(innerLog).find("weston-desktop-shell") != std::string::npos; })) {
    return fail(QStringLiteral("the desktop compositor did not start:\n%1")
                    .arg(QString::fromStdString(readFile(innerLog))));
  }
  setenv("WAYLAND_DISPLAY", "fluzz", 1);
  // Records every request from now on, before the program under test connects.
  const fs::path protocol = runtimeDir / "protocol.log";
  const pid_t recorder = spawn({"weston-debug", "-o", protocol.string(), "proto"});
  if (!waitUntil(recorder, [&] { return fs::exists(protocol) && fs::file_size(protocol) > 0; })) {
    return fail(QStringLiteral("weston-debug could not record the protocol"));
  }
  const std::string graph = sceneGraph();
  if (graph.find("Output 1 (wayland1)") == std::string::npos) {
    return fail(QStringLiteral("the desktop has not two outputs:\n%1").arg(QString::fromStdString(graph)));
  }
  return true;
}

void WestonSession::stop() {
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    kill(*it, SIGTERM);
    waitpid(*it, nullptr, 0);
  }
  children.clear();
  if (!runtimeDir.empty()) {
    std::error_code ec;
    fs::remove_all(runtimeDir, ec);
    runtimeDir.clear();
  }
}

bool WestonSession::available() {
  return !children.empty();
}

QString WestonSession::skipReason() {
  return reason;
}

const std::vector<QRect>& WestonSession::outputs() {
  return kOutputs;
}

std::string WestonSession::sceneGraph() {
  // The stream is one picture: weston-debug ends when it is printed.
  return run("timeout 10 weston-debug scene-graph 2>/dev/null");
}

std::string WestonSession::protocolLog() {
  return readFile(runtimeDir / "protocol.log");
}

QString WestonSession::screenshot(const QString& folder) {
  const fs::path dir = folder.toStdString();
  std::error_code ec;
  std::set<fs::path> before;
  for (const auto& entry : fs::directory_iterator(dir, ec)) before.insert(entry.path());
  // The screenshooter writes into its working folder.
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execlp("weston-screenshooter", "weston-screenshooter", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return {};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!before.count(entry.path()) && entry.path().extension() == ".png")
      return QString::fromStdString(entry.path().string());
  }
  return {};
}

}  // namespace fluzz::test
