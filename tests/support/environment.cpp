// Every test binary knows where the sources and the build are, whether CTest
// runs it or a developer does: the environment gets defaults at load time
// (an explicit setting wins).
#include <cstdlib>

namespace {

struct TestEnvironmentDefaults {
    TestEnvironmentDefaults() {
        setenv("QLN_SOURCE_DIR", QLN_SOURCE_DIR_DEFAULT, 0);
        setenv("QLN_BINARY_DIR", QLN_BINARY_DIR_DEFAULT, 0);
        setenv("QLN_DATA_DIR", QLN_BINARY_DIR_DEFAULT "/share/quillon", 0);
    }
};
const TestEnvironmentDefaults defaults;

}  // namespace
