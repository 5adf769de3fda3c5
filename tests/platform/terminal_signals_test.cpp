// Signals and the way out: the rescue runs once, from ordinary code for the
// polite signals and from the handler for crashes, and the terminal is put
// back before the program ends. Each case runs in a child process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/signals.h"

namespace {

void say(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void rescue() { say("rescue;"); }
void normalRestore() { say("restored;"); }
void emergencyRestore() { say("emergency;"); }

// A rescue during which a second signal arrives.
void rescueInterrupted() {
    say("rescue-start;");
    std::raise(SIGTERM);
    say("rescue-end;");
}

void setUp(host::RescueHandler handler) {
    host::resetSignals();
    host::installSignalHandlers();
    host::setRescueHandler(handler);
    host::setTerminalRestorer(normalRestore, emergencyRestore);
}

TEST(TerminalSignalsDeathTest, TerminationWaitsForTheWaitLoopThenRescuesOnce) {
    for (int sig : {SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                setUp(rescue);
                std::raise(sig);
                say("still running;");  // the handler only set a flag
                host::checkPendingSignals();
                say("not reached;");
            },
            testing::KilledBySignal(sig), "^still running;rescue;restored;$")
            << "signal " << sig;
    }
}

TEST(TerminalSignalsDeathTest, AskedAgainBeforeTheWaitLoopEndsAtOnce) {
    // A program too stuck to reach its wait for input still ends when asked
    // twice, with the rescue, instead of ignoring every SIGTERM after the first.
    for (int second : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                setUp(rescue);
                std::raise(SIGTERM);
                say("still running;");
                std::raise(second);
                say("ignored;");
                std::exit(0);
            },
            testing::KilledBySignal(second), "^still running;rescue;emergency;$")
            << "signal " << second;
    }
    // A closing terminal hangs up twice: still one request, handled in the loop.
    EXPECT_EXIT(
        {
            setUp(rescue);
            std::raise(SIGHUP);
            std::raise(SIGHUP);
            say("still running;");
            host::checkPendingSignals();
        },
        testing::KilledBySignal(SIGHUP), "^still running;rescue;restored;$");
}

TEST(TerminalSignalsDeathTest, NothingPendingMeansNothingHappens) {
    EXPECT_EXIT(
        {
            setUp(rescue);
            host::checkPendingSignals();
            host::checkPendingSignals();
            say("carried on;");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^carried on;$");
}

TEST(TerminalSignalsDeathTest, LostTerminalRescuesAndEnds) {
    EXPECT_EXIT(
        {
            setUp(rescue);
            host::noteTerminalLost();
            host::checkPendingSignals();
        },
        testing::ExitedWithCode(1), "^rescue;restored;$");
}

TEST(TerminalSignalsDeathTest, CrashRescuesFromTheHandler) {
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE}) {
        EXPECT_EXIT(
            {
                setUp(rescue);
                std::raise(sig);
            },
            testing::KilledBySignal(sig), "^rescue;emergency;$")
            << "signal " << sig;
    }
}

TEST(TerminalSignalsDeathTest, SecondSignalDuringRescueJustEnds) {
    EXPECT_EXIT(
        {
            setUp(rescueInterrupted);
            std::raise(SIGHUP);
            host::checkPendingSignals();
        },
        testing::ExitedWithCode(128 + SIGTERM), "^rescue-start;emergency;$");
}

TEST(TerminalSignalsDeathTest, IgnoredHangupStaysIgnored) {
    // Started under nohup: the hang-up is not ours to act on.
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            setUp(rescue);
            std::raise(SIGHUP);
            host::checkPendingSignals();
            say("survived;");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^survived;$");
}

TEST(TerminalSignalsDeathTest, KeyboardSignalsOfTheShellAreNotOurs) {
    // While a shell has the terminal, its Ctrl-C reaches us too; SIGTERM still counts.
    EXPECT_EXIT(
        {
            setUp(rescue);
            host::setSignalsSuspended(true);
            std::raise(SIGINT);
            std::raise(SIGQUIT);
            std::raise(SIGTSTP);
            host::checkPendingSignals();
            say(host::takeStopRequest() ? "stop;" : "no stop;");
            std::raise(SIGTERM);
            host::checkPendingSignals();
        },
        testing::KilledBySignal(SIGTERM), "^no stop;rescue;restored;$");
}

TEST(TerminalSignalsDeathTest, ChildProcessesStartWithDefaultSignals) {
    // A command started from here must not inherit our ignored SIGPIPE.
    EXPECT_EXIT(
        {
            setUp(rescue);
            host::defaultSignalsForChild();
            std::raise(SIGPIPE);
            say("not reached;");
        },
        testing::KilledBySignal(SIGPIPE), "^$");
}

}  // namespace
