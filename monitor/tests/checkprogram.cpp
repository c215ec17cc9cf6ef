// tarvo-checkprog: the lab's check program as the command-channel tests need it, one behaviour a word.
//
//   exit N [LINE ...]         prints each LINE on a line of its own, exits with N
//   stderr N LINE             prints LINE on its standard error, exits with N
//   signal                    ends by SIGUSR1
//   environment               prints "$TARVO_FREQ_MHZ $TARVO_LEVEL_DBM $TARVO_APP $TARVO_CHECK_INHERITED"
//   echo-args FILE ARG ...    writes each ARG, each followed by a NUL byte, into FILE; prints "ok"
//   flood                     prints "7.5", then 4 MiB of text, exits with 0
//   ignore-term FILE          ignores SIGTERM, writes its pid into FILE, sleeps for ever
//   child-ignores-term FILE   starts a child that ignores SIGTERM; writes "<own pid> <child pid>" into
//                             FILE; both sleep for ever (the program itself ends at SIGTERM)
//   leave-child FILE          starts a child that ignores SIGTERM and keeps the output open; writes
//                             "<own pid> <child pid>" into FILE, prints "1.5" and exits with 0 at once
//
// A FILE is written whole (a temporary file, then renamed), so a test never reads half of it.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void writeWhole(const char* path, const std::string& text) {
    const std::string temporary = std::string(path) + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) std::exit(90);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (std::rename(temporary.c_str(), path) != 0) std::exit(91);
}

[[noreturn]] void sleepForEver() {
    for (;;) ::pause();
}

void ignoreTerm() { std::signal(SIGTERM, SIG_IGN); }

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "-";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const std::string word = argv[1];
    if (word == "exit" && argc >= 3) {
        for (int i = 3; i < argc; ++i) std::printf("%s\n", argv[i]);
        return std::atoi(argv[2]);
    }
    if (word == "stderr" && argc == 4) {
        std::fprintf(stderr, "%s\n", argv[3]);
        return std::atoi(argv[2]);
    }
    if (word == "signal") {
        std::fflush(stdout);
        std::signal(SIGUSR1, SIG_DFL);
        std::raise(SIGUSR1);
        return 0;
    }
    if (word == "environment") {
        std::printf("%s %s %s %s\n", env("TARVO_FREQ_MHZ"), env("TARVO_LEVEL_DBM"), env("TARVO_APP"),
                    env("TARVO_CHECK_INHERITED"));
        return 0;
    }
    if (word == "echo-args" && argc >= 3) {
        std::string all;
        for (int i = 3; i < argc; ++i) all += std::string(argv[i]) + '\0';
        writeWhole(argv[2], all);
        std::printf("ok\n");
        return 0;
    }
    if (word == "flood") {
        std::printf("7.5\n");
        const std::string line(1023, 'x');
        for (int i = 0; i < 4096; ++i) std::printf("%s\n", line.c_str());
        return 0;
    }
    if (word == "ignore-term" && argc == 3) {
        ignoreTerm();
        writeWhole(argv[2], std::to_string(::getpid()));
        sleepForEver();
    }
    if ((word == "child-ignores-term" || word == "leave-child") && argc == 3) {
        int ready[2];
        if (::pipe(ready) != 0) return 92;
        const pid_t child = ::fork();
        if (child == 0) {
            ignoreTerm();
            ::close(ready[0]);
            (void)!::write(ready[1], "r", 1);  // its SIGTERM is ignored from here on
            ::close(ready[1]);
            sleepForEver();
        }
        char r = 0;
        ::close(ready[1]);
        (void)!::read(ready[0], &r, 1);
        writeWhole(argv[2], std::to_string(::getpid()) + ' ' + std::to_string(child));
        if (word == "child-ignores-term") sleepForEver();
        std::printf("1.5\n");
        return 0;
    }
    return 64;
}
