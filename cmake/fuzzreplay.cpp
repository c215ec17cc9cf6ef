// Replays a fuzz target's kept inputs in the normal build: every file under the folders named on the
// command line, in the order of their paths, through the target's LLVMFuzzerTestOneInput. A target
// asserts its properties by aborting, so an input that ever broke one fails this run again, and the
// input it failed on is named.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input being replayed, for the handler of a failure (kept as a plain buffer: the handler may only
// write it out).
char currentInput[4096] = "(none)";

void nameTheFailingInput(int signalNumber) {
    static const char before[] = "\nfuzz replay: the target failed on ";
    (void)!::write(STDERR_FILENO, before, sizeof before - 1);
    (void)!::write(STDERR_FILENO, currentInput, std::strlen(currentInput));
    (void)!::write(STDERR_FILENO, "\n", 1);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

std::vector<std::filesystem::path> inputsUnder(const std::vector<std::filesystem::path>& roots) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& root : roots) {
        if (std::filesystem::is_regular_file(root)) {
            inputs.push_back(root);
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> roots(argv + 1, argv + argc);
    if (roots.empty()) {
        std::fprintf(stderr, "usage: %s FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    for (const auto& root : roots) {
        if (!std::filesystem::exists(root)) {
            std::fprintf(stderr, "fuzz replay: %s is not there\n", root.c_str());
            return 2;
        }
    }
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(s, nameTheFailingInput);
    const std::vector<std::filesystem::path> inputs = inputsUnder(roots);
    for (const auto& input : inputs) {
        std::snprintf(currentInput, sizeof currentInput, "%s", input.c_str());
        const std::string bytes = contentOf(input);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("fuzz replay: %zu inputs, none failed\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
