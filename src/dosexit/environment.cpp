// The command processor's environment, made from the parent's alone.
#include <cstring>

#include "dosexit/dosexit.h"

ChildEnvironment childEnvironment;

namespace {

void put(ChildEnvironment& child, size_t& at, const void* bytes, size_t count) {
    std::memcpy(child.bytes + at, bytes, count);
    at += count;
}

}  // namespace

ChildEnvironmentResult buildChildEnvironment(const uint8_t* parent, size_t parentSize, ChildEnvironment& child) {
    std::memset(child.bytes, 0, sizeof child.bytes);
    child.length = 0;
    const host::BlockValue comspec = host::findInBlock(parent, parentSize, COMSPEC_HEAD);
    if (!comspec.found) return ChildEnvironmentResult::ENVIRONMENT_CHANGED;
    if (comspec.length > COMSPEC_MAX) return ChildEnvironmentResult::COMSPEC_TOO_LONG;
    const host::BlockValue path = host::findInBlock(parent, parentSize, PATH_HEAD);
    if (!path.found) return ChildEnvironmentResult::ENVIRONMENT_CHANGED;

    size_t at = 0;
    put(child, at, CHILD_PROMPT, sizeof CHILD_PROMPT);
    put(child, at, COMSPEC_HEAD, sizeof COMSPEC_HEAD - 1);
    put(child, at, parent + comspec.offset, comspec.length);
    child.bytes[at++] = 0;
    put(child, at, PATH_HEAD, sizeof PATH_HEAD - 1);
    // A value that would not leave room for its zero and the closing one is
    // not passed at all, as DOS treats one over its own limit.
    if (path.length + 2 <= sizeof child.bytes - at) put(child, at, parent + path.offset, path.length);
    child.bytes[at++] = 0;
    child.bytes[at++] = 0;
    child.length = at;
    return ChildEnvironmentResult::BUILT;
}
