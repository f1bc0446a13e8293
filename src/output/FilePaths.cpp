/*
 * Converts between QString and std::filesystem paths through UTF-16, which keeps non-ASCII names
 * intact, and adds helpers for quoting, existence, containment and system error text.
 */
#include "output/FilePaths.h"

#include <QDir>

namespace fs = std::filesystem;

fs::path toPath(const QString &text)
{
    return fs::path(text.toStdU16String());
}

QString fromPath(const fs::path &path)
{
    return QString::fromStdU16String(path.u16string());
}

QString quoted(const QString &name)
{
    return QStringLiteral("« %1 »").arg(QDir::toNativeSeparators(name));
}

bool exists(const QString &path)
{
    std::error_code ec;
    // With symlink_status, a dangling link counts as existing. An error gives a not-found status,
    // hence false.
    return fs::exists(fs::symlink_status(toPath(path), ec));
}

QString systemText(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message().c_str());
}

bool isWithin(const std::filesystem::path &path, const std::filesystem::path &folder)
{
    const std::filesystem::path relative = path.lexically_relative(folder);
    // Equal paths give ".", which is not empty, hence true. Paths with no relative form give an
    // empty result, hence false. Example: "/a/x" against "/a/b" gives "../x", hence false.
    return !relative.empty() && *relative.begin() != std::filesystem::path("..");
}
