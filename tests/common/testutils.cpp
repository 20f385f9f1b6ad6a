#include "testutils.h"

#include <utility>

namespace testutils {

std::vector<std::pair<const char *, TestFactory>> &registry() {
    static std::vector<std::pair<const char *, TestFactory>> tests;
    return tests;
}

int registerTest(const char *name, TestFactory factory) {
    registry().emplace_back(name, std::move(factory));
    return static_cast<int>(registry().size());
}

} // namespace testutils
