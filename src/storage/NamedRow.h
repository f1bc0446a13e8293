#pragma once

#include <QString>

// A row as a chooser lists it: the name shown for it and the id that
// names it to the program.
struct NamedRow {
    qint64 id = 0;
    QString name;

    bool operator==(const NamedRow &) const = default;
};
