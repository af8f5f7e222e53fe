/*
 * Packs named byte arrays into a zip archive held in memory, using libzip. Parent folders are
 * derived from the slashes in the names and get entries of their own. Sorted containers and a
 * fixed time stamp keep order and dates independent of when the build runs.
 */
#include "zip_writer.h"

#include <zip.h>

#include <set>
#include <stdexcept>

namespace assetgen {

namespace {
// 2024-01-01 00:00:00 UTC, the time stamp of every entry.
constexpr time_t kStamp = 1704067200;
}  // namespace

// The byte arrays must stay unchanged until zip_close, which is when libzip reads them.
QByteArray buildZip(const std::map<std::string, QByteArray>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!sink) throw std::runtime_error("zip: cannot create buffer");
  // The archive takes over one reference and drops it on closing. This extra one keeps the buffer
  // alive for reading back the result.
  zip_source_keep(sink);
  zip_t* archive = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(sink);
    throw std::runtime_error("zip: cannot open archive");
  }
  std::set<std::string> folders;
  for (const auto& [name, bytes] : entries) {
    // "a/b/c.png" yields "a/" and "a/b/". The set drops repeats, since adding an existing folder
    // is an error in libzip.
    for (size_t pos = name.find('/'); pos != std::string::npos; pos = name.find('/', pos + 1))
      folders.insert(name.substr(0, pos + 1));
  }
  // Folders first, then files, each in name order.
  for (const std::string& folder : folders) {
    const zip_int64_t index = zip_dir_add(archive, folder.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip: cannot add " + folder);
    zip_file_set_mtime(archive, zip_uint64_t(index), kStamp, 0);
  }
  for (const auto& [name, bytes] : entries) {
    // The final 0 leaves ownership of the bytes with the map; nothing is copied here.
    zip_source_t* src = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!src) throw std::runtime_error("zip: cannot add " + name);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // A source belongs to the archive only once it has been added, so on failure it is released
    // here.
    if (index < 0) {
      zip_source_free(src);
      throw std::runtime_error("zip: cannot add " + name);
    }
    zip_file_set_mtime(archive, zip_uint64_t(index), kStamp, 0);
    // PNG pages are already compressed.
    const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    // The length test above keeps size() - 4 from wrapping on short names.
    zip_set_file_compression(archive, zip_uint64_t(index), png ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(archive) < 0) {
    // A failed close leaves the archive open, so it has to be discarded.
    zip_discard(archive);
    zip_source_free(sink);
    throw std::runtime_error("zip: cannot write archive");
  }
  QByteArray out;
  if (zip_source_open(sink) == 0) {
    // Seeking to the end gives the size to allocate before reading from the start.
    zip_source_seek(sink, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(sink);
    zip_source_seek(sink, 0, SEEK_SET);
    out.resize(qsizetype(size));
    zip_source_read(sink, out.data(), zip_uint64_t(size));
    zip_source_close(sink);
  }
  zip_source_free(sink);
  return out;
}

}  // namespace assetgen
