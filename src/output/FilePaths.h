#pragma once

#include <QString>

#include <filesystem>
#include <system_error>

// The path helpers shared by the folder, archive and import code.

// A path as the standard file-system library takes it, and back.
std::filesystem::path toPath(const QString &text);
QString fromPath(const std::filesystem::path &path);

// A file or folder name as messages quote it: « name », native separators.
QString quoted(const QString &name);

// Whether anything stands at path, a symbolic link included even when what
// it points to is missing.
bool exists(const QString &path);

// Whether `path` is `folder` itself or lies somewhere under it; both are
// resolved paths.
bool isWithin(const std::filesystem::path &path, const std::filesystem::path &folder);

// The system's own text of an error.
QString systemText(const std::error_code &error);
