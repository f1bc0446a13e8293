#pragma once

#include <QString>

// The rule for the pictures the program shows and prints as a company's
// logo. The stored name comes from the database, which may come from
// anywhere (an imported archive): it is used only when it names a file of
// the folder logos itself, never a path that leads elsewhere, a device or
// a picture that pulls in other files.

// The largest logo file used, in bytes.
inline constexpr qint64 largestLogoFile = 10 * 1024 * 1024;

// Why the logo stored as `name` is neither shown nor printed, in French;
// empty when it may be. `logosFolder` is the folder logos of the
// application folder. The name must be a plain file name (no separator, no
// "..", not absolute) of a regular file of that folder, not a link, of at
// most largestLogoFile bytes, in a raster format that the picture reader
// decodes (no SVG).
QString logoRefusal(const QString &logosFolder, const QString &name);

// The same rule for a picture file chosen anywhere, but for its place:
// a regular file of at most largestLogoFile bytes in a raster format.
QString pictureRefusal(const QString &path);

// The logo stored as `name`, as the page gives it to the converter: a data:
// URI of the file's bytes, which the program itself read and checked, so
// that the converter never resolves a name (it would decode "%2e%2e%2f" to
// "../" and read a file elsewhere). The file is opened without following a
// link and without waiting on a pipe, must be a regular file of at most
// largestLogoFile bytes once open, and its bytes must be a raster picture.
// Empty when logoRefusal finds anything against the logo or the checks fail.
QString logoDataUri(const QString &logosFolder, const QString &name);
