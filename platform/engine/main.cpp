// ZYRAEngine: the simulated engine process.
//
//   ZYRAEngine [--namespace NS] [--cycle-us N] [--test-hooks] [--machine FILE]
//              [--no-realtime]
//   ZYRAEngine --help
//
// --test-hooks (or ZYRA_ENGINE_TEST_HOOKS=1 in the environment) lets tests
// reach the modules' test-hook commands (module 10: axis offline switch,
// amplifier alarm); without it they answer 304 like unknown commands.
//
// --machine FILE (or ZYRA_ENGINE_MACHINE=FILE in the environment, which an
// engine started by the device library inherits) reads the machine
// description (switches, wiring, cam switches; README.md); a file with a
// fault is refused with its name, line and reason, and the engine does not
// start. Without one the built-in machine is used.
//
// The cycle thread runs under SCHED_FIFO with the memory locked when the
// process may (README.md, "The cycle"); --no-realtime (or
// ZYRA_ENGINE_REALTIME=0) keeps it a normal thread and locks nothing.
//
// Runs until a client asks it to quit (qxdll_Shutdown) or SIGTERM/SIGINT.
// Exit status: 0 after a clean shutdown, 1 when it could not start, 2 on bad
// arguments, 3 when an engine already runs in the namespace.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine.h"
#include "standard_modules.h"
#include "transport.h"

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: ZYRAEngine [--namespace NS] [--cycle-us N] [--test-hooks] [--machine FILE]\n"
                 "                  [--no-realtime]\n"
                 "       ZYRAEngine --help\n"
                 "  --namespace NS  engine namespace, [A-Za-z0-9_.-]{1,64}\n"
                 "                  (default: $%s, else u<uid>)\n"
                 "  --cycle-us N    cycle period in microseconds, 10..1000000 (default 1000)\n"
                 "  --test-hooks    serve the modules' test-hook commands\n"
                 "  --no-realtime   run the cycle thread at normal priority and lock no\n"
                 "                  memory (also ZYRA_ENGINE_REALTIME=0); by default it\n"
                 "                  runs under SCHED_FIFO with the memory locked when the\n"
                 "                  process may, and says so in one line when it may not\n"
                 "  --machine FILE  the machine description (TOML; default: $ZYRA_ENGINE_MACHINE,\n"
                 "                  else the built-in machine)\n"
                 "  --help          print this text and exit\n"
                 "Started by the device library, it writes its messages to\n"
                 "$XDG_STATE_HOME/zyra/ZYRAEngine-NS.log (default ~/.local/state).\n",
                 zyra::transport::kNamespaceVariable);
}

bool parseArgs(int argc, char** argv, zyra::engine::EngineConfig* config, bool* testHooks,
               bool* help, std::string* machineFile) {
    bool haveNs = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            *help = true;
            return true;
        }
        if ((arg == "--namespace" || arg == "--cycle-us" || arg == "--machine") && i + 1 >= argc) {
            std::fprintf(stderr, "ZYRAEngine: %s needs a value\n", arg.c_str());
            return false;
        }
        if (arg == "--test-hooks") {
            *testHooks = true;
        } else if (arg == "--no-realtime") {
            config->realtime = false;
        } else if (arg == "--machine") {
            *machineFile = argv[++i];
        } else if (arg == "--namespace") {
            config->ns = argv[++i];
            haveNs = true;
        } else if (arg == "--cycle-us") {
            char* end = nullptr;
            unsigned long v = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || v < 10 || v > 1000000) {
                std::fprintf(stderr, "ZYRAEngine: bad --cycle-us '%s'\n", argv[i]);
                return false;
            }
            config->cycleUs = static_cast<uint32_t>(v);
        } else {
            std::fprintf(stderr, "ZYRAEngine: unknown argument '%s'\n", arg.c_str());
            return false;
        }
    }
    if (!haveNs) {
        auto ns = zyra::transport::currentNamespace();
        if (!ns) {
            std::fprintf(stderr, "ZYRAEngine: $%s is not a valid namespace\n",
                         zyra::transport::kNamespaceVariable);
            return false;
        }
        config->ns = *ns;
    }
    if (!zyra::transport::validNamespace(config->ns)) {
        std::fprintf(stderr, "ZYRAEngine: invalid namespace '%s'\n", config->ns.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    zyra::engine::EngineConfig config;
    const char* realtime = std::getenv("ZYRA_ENGINE_REALTIME");
    config.realtime = !(realtime && std::strcmp(realtime, "0") == 0);
    const char* hooks = std::getenv("ZYRA_ENGINE_TEST_HOOKS");
    bool testHooks = hooks && std::strcmp(hooks, "1") == 0;
    bool help = false;
    const char* machineVariable = std::getenv("ZYRA_ENGINE_MACHINE");
    std::string machineFile = machineVariable ? machineVariable : "";
    if (!parseArgs(argc, argv, &config, &testHooks, &help, &machineFile)) {
        usage(stderr);
        return 2;
    }
    if (help) {
        usage(stdout);
        return 0;
    }

    if (!machineFile.empty()) {
        std::string why;
        if (!zyra::engine::loadMachineDescription(machineFile, &config.machine, &why)) {
            std::fprintf(stderr, "ZYRAEngine: machine description refused: %s\n", why.c_str());
            return 1;
        }
    }

    // The signals are taken synchronously by the main thread; every thread the
    // engine starts inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    config.testHooks = testHooks;
    zyra::engine::Engine engine(config);
    zyra::engine::registerStandardModules(engine);
    std::string why;
    zyra::engine::StartResult started = engine.start(&why);
    if (started != zyra::engine::StartResult::Ok) {
        std::fprintf(stderr, "ZYRAEngine: %s\n", why.c_str());
        return started == zyra::engine::StartResult::AlreadyRunning ? 3 : 1;
    }

    const timespec slice{0, 100000000};  // 100 ms
    while (!engine.shutdownRequested()) {
        siginfo_t info;
        if (sigtimedwait(&stopSignals, &info, &slice) > 0) engine.requestShutdown();
    }
    engine.stop();
    return 0;
}
