#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace assetgen {

// Builds a zip archive in memory with a fixed time stamp on every entry, so the bytes depend
// only on the entries. Entries are written in name order; folders get their own entries.
QByteArray buildZip(const std::map<std::string, QByteArray>& entries);

}  // namespace assetgen
