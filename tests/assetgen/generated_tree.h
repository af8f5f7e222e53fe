#pragma once

// Access to the content generated into the build tree, with the skeleton archive unpacked once
// per test program into a temporary folder.

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace assetgen_test {

QString buildDir();
QString binDir();      // bin/ with assets/ and sounds/
QString contentDir();  // the served tree
QString tablesDir();   // catalogs under table path + version
// The folder that holds "spine/" after unpacking spine.zip (like the application support folder).
QString unpackedDir();

nlohmann::json readJson(const QString& path);

}  // namespace assetgen_test
