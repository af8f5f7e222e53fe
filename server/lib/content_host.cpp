#include "lib/content_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

namespace fluzz::server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* const kAddressKeys[] = {"accountServerUrl", "gameServerUrl", "AddressablePath", "TablePath",
                                    "MailPath",         "ArchieveUrl",   "DownloadUrl",     "UpdateUrl"};

bool readFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

// One open file, shared by an answer's content provider; closed when the last answer using it
// is gone.
class OpenFile {
 public:
  explicit OpenFile(int fd) : _fd(fd) {}
  ~OpenFile() { ::close(_fd); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return _fd; }

 private:
  int _fd;
};

// Bytes read and written per call of a content provider: what one download holds in memory.
constexpr size_t kChunkBytes = 64 * 1024;

fs::file_time_type modificationTime(const struct stat& info) {
  auto since = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  return fs::file_time_type::clock::from_sys(std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since)));
}

enum class RangeAnswer { whole, partial, unsatisfiable };

// cpp-httplib (0.11) cuts a streamed answer by the request's ranges exactly as they were sent: a
// range running past the end is not clamped (the promised length is never delivered), one
// starting past the end gets a 206 with an underflowed length, and several ranges are written
// with a total size of 0. So the ranges are settled here first: one range is clamped to the
// file, several are ignored (the whole file with 200, which HTTP allows), and one that lies
// wholly past the end answers 416.
RangeAnswer settleRanges(httplib::Ranges& ranges, size_t size) {
  if (ranges.size() != 1) {
    ranges.clear();
    return RangeAnswer::whole;
  }
  const auto end = static_cast<ssize_t>(size);
  auto& [first, last] = ranges.front();
  if (first < 0 && last < 0) {
    ranges.clear();
    return RangeAnswer::whole;
  }
  if (first < 0) {  // the last `last` bytes
    if (last == 0 || end == 0) return RangeAnswer::unsatisfiable;
    first = std::max<ssize_t>(0, end - last);
    last = end - 1;
    return RangeAnswer::partial;
  }
  if (first >= end) return RangeAnswer::unsatisfiable;
  if (last >= 0 && last < first) {  // not a valid range: ignored
    ranges.clear();
    return RangeAnswer::whole;
  }
  if (last < 0 || last >= end) last = end - 1;
  return RangeAnswer::partial;
}

bool isDotName(const fs::path& part) {
  const auto& name = part.native();
  return !name.empty() && name.front() == '.';
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
}

std::string stripOrigin(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  size_t path = url.find('/', scheme + 3);
  return path == std::string::npos ? std::string() : url.substr(path);
}

}  // namespace

std::string contentTypeFor(const fs::path& path) {
  std::string ext = path.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".zip") return "application/zip";
  if (ext == ".xml") return "application/xml";
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".wav") return "audio/wav";
  return "application/octet-stream";
}

std::string httpDate(fs::file_time_type time) {
  auto system = std::chrono::time_point_cast<std::chrono::seconds>(time - fs::file_time_type::clock::now() +
                                                                   std::chrono::system_clock::now());
  std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

void completeSettings(json& document, const std::string& publicUrl) {
  if (!document.is_object()) return;
  auto pub = document.find("Public");
  if (pub == document.end() || !pub->is_array() || pub->empty() || !(*pub)[0].is_object()) return;
  json& s = (*pub)[0];
  for (const char* key : kAddressKeys) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_string()) continue;
    std::string value = it->get<std::string>();
    replaceAll(value, "{PUBLIC_URL}", publicUrl);
    if (!value.empty() && value[0] == '/') value = publicUrl + value;
    *it = value;
  }
  auto fillEmpty = [&](const char* key, const std::string& value) {
    auto it = s.find(key);
    if (it == s.end() || (it->is_string() && it->get<std::string>().empty())) s[key] = value;
  };
  fillEmpty("accountServerUrl", publicUrl);
  fillEmpty("gameServerUrl", publicUrl);
  fillEmpty("ArchieveUrl", publicUrl + "/achievements");
}

ContentHost::ContentHost(fs::path root, std::string settingsFile, std::string publicUrl)
    : _root(std::move(root)),
      _settingsFile(std::move(settingsFile)),
      _settingsPath("/" + _settingsFile),
      _publicUrl(std::move(publicUrl)) {
  std::error_code ec;
  fs::path canonical = fs::canonical(_root, ec);
  if (!ec) _root = canonical;
}

std::optional<fs::path> ContentHost::resolve(const std::string& urlPath) const {
  if (urlPath.empty() || urlPath[0] != '/' || urlPath.find('\0') != std::string::npos) return std::nullopt;
  fs::path relative = fs::path(urlPath.substr(1)).lexically_normal();
  // ".." would leave the tree; names starting with "." (.git, .env, editor leftovers) are not
  // content.
  for (const auto& part : relative)
    if (isDotName(part)) return std::nullopt;
  std::error_code ec;
  fs::path full = fs::weakly_canonical(_root / relative, ec);
  if (ec) return std::nullopt;
  // Symbolic links inside the tree may not point out of it, nor into a dot-folder.
  auto [rootEnd, fullIt] = std::mismatch(_root.begin(), _root.end(), full.begin(), full.end());
  if (rootEnd != _root.end()) return std::nullopt;
  if (std::any_of(fullIt, full.end(), isDotName)) return std::nullopt;
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  return full;
}

std::optional<json> ContentHost::settingsDocument() const {
  std::string text;
  if (!readFile(_root / _settingsFile, text)) return std::nullopt;
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  completeSettings(doc, _publicUrl);
  return doc;
}

fs::path ContentHost::tableDir() const {
  std::string text;
  if (readFile(_root / _settingsFile, text)) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("Public") && doc["Public"].is_array() && !doc["Public"].empty()) {
      const json& s = doc["Public"][0];
      if (s.is_object() && s.value("TablePath", json()).is_string() &&
          s.value("TableVer", json()).is_string()) {
        std::string path = s["TablePath"].get<std::string>();
        replaceAll(path, "{PUBLIC_URL}", "");
        path = stripOrigin(path) + s["TableVer"].get<std::string>();
        if (path.empty() || path[0] != '/') path = "/" + path;
        if (auto info = resolve(path + "/Fluzz_Info.json")) return info->parent_path();
      }
    }
  }
  // No usable settings: take the first folder of the tree that holds the pet catalog.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(_root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().filename() == "Fluzz_Info.json") return it->path().parent_path();
  }
  return {};
}

void ContentHost::handle(const httplib::Request& req, httplib::Response& res) const {
  if (req.path == _settingsPath) {
    auto doc = settingsDocument();
    if (!doc) {
      res.status = 404;
      res.set_content("settings document not found", "text/plain; charset=utf-8");
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(doc->dump(), "application/json");
    return;
  }
  auto file = resolve(req.path);
  if (!file) {
    res.status = 404;
    res.set_content("not found", "text/plain; charset=utf-8");
    return;
  }
  // The answer comes from this one open file: the size and time sent are its own, and a file
  // replaced during a transfer does not mix two versions.
  int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    res.status = 404;
    res.set_content("not found", "text/plain; charset=utf-8");
    return;
  }
  auto opened = std::make_shared<OpenFile>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    res.status = 404;
    res.set_content("not found", "text/plain; charset=utf-8");
    return;
  }
  const auto size = static_cast<size_t>(info.st_size);
  const auto mtime = modificationTime(info);
  std::ostringstream tag;
  tag << '"' << std::hex << size << '-' << mtime.time_since_epoch().count() << '"';
  std::string etag = tag.str();
  std::string lastModified = httpDate(mtime);
  res.set_header("ETag", etag);
  res.set_header("Last-Modified", lastModified);
  res.set_header("Accept-Ranges", "bytes");
  bool notModified = req.has_header("If-None-Match")
                         ? req.get_header_value("If-None-Match") == etag
                         : req.get_header_value("If-Modified-Since") == lastModified;
  if (notModified) {
    res.status = 304;
    return;
  }
  // Handlers see the request as const, but it is the server's own mutable object for this
  // exchange; settling its ranges is what makes the library's range answer right.
  auto& ranges = const_cast<httplib::Request&>(req).ranges;
  if (settleRanges(ranges, size) == RangeAnswer::unsatisfiable) {
    ranges.clear();
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  // The status stays unset so that the HTTP layer answers 206 with the settled range.
  if (size == 0) {
    res.set_content(std::string(), contentTypeFor(*file));
    return;
  }
  // Streamed a chunk at a time by the worker that writes the answer, so a download holds one
  // chunk in memory however large the file is (the skeleton archive, times every worker).
  res.set_content_provider(
      size, contentTypeFor(*file), [opened](size_t offset, size_t length, httplib::DataSink& sink) {
        char buffer[kChunkBytes];
        ssize_t n = ::pread(opened->fd(), buffer, std::min(length, kChunkBytes), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) return true;  // asked again at the same offset
        // A file that shrank since it was opened ends the connection: a short
        // body must not pass for the whole one.
        if (n <= 0) return false;
        return sink.write(buffer, static_cast<size_t>(n));
      });
}

}  // namespace fluzz::server
