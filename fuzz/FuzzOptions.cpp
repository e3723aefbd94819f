// The command line: the input is split at NUL bytes into arguments; whatever they are, the
// parser gives options or one line of error, never an exception.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    std::string error;
    auto options = app::ParseOptions(args, error);
    if (!options && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
    return 0;
}
