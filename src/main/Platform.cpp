/*
 * Holds the single installed Platform, which setPlatform replaces and platform() returns.
 */
#include "main/Platform.h"

#include <utility>

namespace {
std::unique_ptr<Platform> &current()
{
    static std::unique_ptr<Platform> instance;
    return instance;
}
} // namespace

Platform &platform()
{
    // setPlatform must run first; only debug builds check this.
    Q_ASSERT_X(current(), "platform", "no platform installed");
    return *current();
}

void setPlatform(std::unique_ptr<Platform> implementation)
{
    current() = std::move(implementation);
}
