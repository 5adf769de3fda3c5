// The printer ports on this host: parallel sinks (files and commands) and a
// serial printer, played by a pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/printer.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Asks for a status every 10 ms for up to 2 s until it is no longer ready.
template <class Ask>
uint8_t firstFailure(Ask ask) {
    uint8_t status = host::PRINTER_STATUS_READY;
    for (int i = 0; i < 200 && status == host::PRINTER_STATUS_READY; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = ask();
    }
    return status;
}

class PrinterPorts : public ::testing::Test {
protected:
    void SetUp() override {
        host::resetPrinterPorts();
        std::string name = (fs::temp_directory_path() / "qln-printer-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name;
    }
    void TearDown() override {
        host::resetPrinterPorts();
        for (const char* name : {"QLN_LPT1", "QLN_LPT2", "QLN_COM1", "QLN_COM2"}) unsetenv(name);
        fs::remove_all(dir);
    }
    void print(uint8_t printer, const std::string& text) {
        for (char c : text) EXPECT_EQ(host::printerPrintChar(printer, static_cast<uint8_t>(c)), host::PRINTER_STATUS_READY);
    }
    fs::path dir;
};

TEST_F(PrinterPorts, FileSinkIsAppendedTo) {
    const fs::path file = dir / "printout";
    std::ofstream(file) << "old\n";
    setenv("QLN_LPT2", file.c_str(), 1);
    EXPECT_EQ(host::printerStatus(1), host::PRINTER_STATUS_READY);
    print(1, "new\r\n");
    EXPECT_TRUE(host::printerRelease(1));
    EXPECT_EQ(contents(file), "old\nnew\r\n");
}

TEST_F(PrinterPorts, CommandSinkGetsTheWholeJobAtRelease) {
    const fs::path file = dir / "job";
    setenv("QLN_LPT1", ("|cat > '" + file.string() + "'").c_str(), 1);
    print(0, std::string("page\f", 5));
    EXPECT_TRUE(host::printerRelease(0));
    EXPECT_EQ(contents(file), "page\f");
}

// A command reads the whole job before it can fail with it (lp that cannot
// queue it): the release says whether the job got through.
TEST_F(PrinterPorts, ReleaseTellsACommandThatFailedWithTheJob) {
    struct Case {
        const char* command;
        bool ok;
    };
    const Case cases[] = {
        {"|cat > /dev/null", true},
        {"|cat > /dev/null; exit 1", false},
        {"|cat > /dev/null; kill -TERM $$", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        setenv("QLN_LPT1", c.command, 1);
        print(0, "page\f");
        EXPECT_EQ(host::printerRelease(0), c.ok);
    }
}

// Nor does one that never ends once its input has: it is stopped after the
// printer time-out and the job counts as failed. Stopped means the whole
// command, not just its shell: a program the shell started (a filter, a
// spooler that hangs) goes with it, instead of living on with nobody to
// wait for it.
TEST_F(PrinterPorts, ACommandThatDoesNotEndIsStoppedAtRelease) {
    host::setPrinterTimeout(50);
    const fs::path pidFile = dir / "sleeper";
    for (const std::string& command : {std::string("|cat > /dev/null; exec sleep 20"),
                                      "|cat > /dev/null; sleep 20 & echo $! > " + pidFile.string() + "; wait"}) {
        SCOPED_TRACE(command);
        setenv("QLN_LPT1", command.c_str(), 1);
        print(0, "page\f");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(host::printerRelease(0));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    const std::string pid = contents(pidFile);
    ASSERT_FALSE(pid.empty());
    // Gone, or a zombie that only its new parent has still to collect.
    std::string state = "gone";
    for (int i = 0; i < 200; ++i) {
        const std::string stat = contents("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
        state = stat.empty() ? "gone" : stat.substr(stat.rfind(')') + 2, 1);
        if (state == "gone" || state == "Z") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(state == "gone" || state == "Z") << "the shell's child still runs: " << state;
}

TEST_F(PrinterPorts, CommandThatEndsIsAnError) {
    // The command ends at once: before long (or at once) the status says so.
    setenv("QLN_LPT1", "|exit 3", 1);
    EXPECT_EQ(firstFailure([] { return host::printerStatus(0); }), host::PRINTER_STATUS_FAILED);
}

// A command that stops reading is an error at the next byte, and is not
// waited for.
TEST_F(PrinterPorts, WriteToAGoneCommandFails) {
    setenv("QLN_LPT1", "|exec 0<&-; sleep 5", 1);
    EXPECT_EQ(host::printerStatus(0), host::PRINTER_STATUS_READY);
    EXPECT_EQ(firstFailure([] { return host::printerPrintChar(0, 'x'); }), host::PRINTER_STATUS_FAILED);
}

// A command that takes no input for a while: once the pipe is full a byte
// times out instead of hanging the program, the status says busy, and once
// the command reads again the printer is ready.
TEST_F(PrinterPorts, ASinkThatTakesNothingTimesOut) {
    host::setPrinterTimeout(50);
    setenv("QLN_LPT1", "|sleep 1; cat > /dev/null", 1);
    ASSERT_EQ(host::printerStatus(0), host::PRINTER_STATUS_READY);
    size_t sent = 0;
    while (sent < (1u << 22) && host::printerPrintChar(0, 'x') == host::PRINTER_STATUS_READY) ++sent;
    EXPECT_LT(sent, 1u << 22);
    EXPECT_NE(host::printerStatus(0), host::PRINTER_STATUS_READY);
    uint8_t status = 0;
    for (int i = 0; i < 300 && status != host::PRINTER_STATUS_READY; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = host::printerStatus(0);
    }
    EXPECT_EQ(status, host::PRINTER_STATUS_READY);
    EXPECT_EQ(host::printerPrintChar(0, 'y'), host::PRINTER_STATUS_READY);
    EXPECT_TRUE(host::printerRelease(0));
}

TEST_F(PrinterPorts, NoSinkIsAnError) {
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", dir.c_str(), 1);  // no lp here
    EXPECT_EQ(host::printerStatus(0), host::PRINTER_STATUS_FAILED);
    EXPECT_EQ(host::printerStatus(1), host::PRINTER_STATUS_FAILED);
    EXPECT_EQ(host::printerPrintChar(1, 'x'), host::PRINTER_STATUS_FAILED);
    setenv("QLN_LPT2", (dir / "missing" / "file").c_str(), 1);
    EXPECT_EQ(host::printerStatus(1), host::PRINTER_STATUS_FAILED);
    setenv("PATH", savedPath.c_str(), 1);
}

// LPT1 with no setting goes to CUPS. Here lp and lpstat are stand-ins on
// the PATH: lp keeps its arguments and the job, and says the request id as
// lp does; lpstat answers as the scheduler would for the job's state,
// which each test sets in a file.
class CupsTextJob : public PrinterPorts {
protected:
    void SetUp() override {
        PrinterPorts::SetUp();
        unsetenv("QLN_LPT1");
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
        script("lp", "printf '%s\\n' \"$@\" > '" + (dir / "args").string() + "'\n"
                     "cat > '" + (dir / "job").string() + "'\n"
                     "[ -f '" + (dir / "refuse").string() + "' ] && { echo 'lp: Error - no default destination available.' >&2; exit 1; }\n"
                     "echo 'request id is office-42 (0 file(s))'\n");
        script("lpstat", "cat '" + (dir / "state").string() + "' 2>/dev/null; exit 0\n");
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        PrinterPorts::TearDown();
    }
    void script(const std::string& name, const std::string& body) {
        const fs::path file = dir / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        fs::permissions(file, fs::perms::owner_all);
    }
    // What lpstat shows: the finished jobs for -W completed, the printer
    // for -p.
    void schedulerSays(const std::string& completed, const std::string& printer) {
        script("lpstat", "case \"$*\" in *-p*) printf '%s\\n' '" + printer + "' ;; *-W*) printf '" + completed +
                             "' ;; esac\n");
    }
    std::string savedPath;
};

TEST_F(CupsTextJob, TheJobIsTextInUtf8WithThePageOfThePrinter) {
    EXPECT_TRUE(host::printerTakesText(0));
    EXPECT_TRUE(host::printerIsJob(0));
    schedulerSays("office-42 ann 1024 Sun Jan  3 03:49:07 2027\n\tAlerts: job-completed-successfully\n", "printer office is idle.");
    // é and ☺ as the code page has them; the controls of the page, the
    // overstrike's backspace and carriage return among them, as they are; a
    // tab, one column on the page, as a space.
    print(0, std::string("caf\x82 \x01\x08_\t|\r\n\f", 13));
    EXPECT_TRUE(host::printerRelease(0));
    EXPECT_EQ(contents(dir / "job"), "caf\xc3\xa9 \xe2\x98\xba\b_ |\r\n\f");
    EXPECT_EQ(contents(dir / "args"),
              "-o\ndocument-format=text/plain\n-o\npage-top=0\n-o\npage-bottom=0\n-o\npage-left=0\n-o\npage-right=0\n"
              "-o\ncpi=10\n-o\nlpi=6\n");
}

// The job did not get through: lp could not queue it (no default
// destination, no scheduler), CUPS aborted it or ended it with errors (a
// filter failed), or the queue stopped with it.
// Finished well, or still waiting when the watch ends, it got through.
TEST_F(CupsTextJob, ReleaseTellsWhetherCupsTookTheJob) {
    struct Case {
        const char* label;
        bool refuse;
        std::string completed, printer;
        bool ok;
    };
    const std::string mine = "office-42 ann 1024 Sun Jan  3 03:49:07 2027\n";
    const Case cases[] = {
        {"refused", true, "", "", false},
        {"done", false, "office-41 bob 1024 x\n\tAlerts: aborted-by-system\n" + mine + "\tAlerts: job-completed-successfully\n",
         "printer office is idle.", true},
        {"aborted", false, mine + "\tStatus: \n\tAlerts: aborted-by-system\n\tqueued for office\n", "printer office is idle.", false},
        {"filter failed", false, mine + "\tStatus: Filter failed\n\tAlerts: job-completed-with-errors\n", "printer office is idle.", false},
        {"stopped", false, "", "printer office disabled since Sun Jan  3 03:49:07 2027 -", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.refuse)
            std::ofstream(dir / "refuse") << "";
        else
            fs::remove(dir / "refuse");
        schedulerSays(c.completed, c.printer);
        print(0, "page\f");
        EXPECT_EQ(host::printerRelease(0), c.ok);
    }
}

// A job that waits (a printer out of paper) is CUPS's to print: the watch
// ends, and the job counts as handed over.
TEST_F(CupsTextJob, AJobStillWaitingHasGotThrough) {
    schedulerSays("", "printer office now printing office-42.");
    print(0, "page\f");
    EXPECT_TRUE(host::printerRelease(0));
    EXPECT_EQ(contents(dir / "job"), "page\f");
}

// The raw stream stays the user's choice: lp -o raw gets the bytes the
// page layout made, code page and printer codes as they are.
TEST_F(CupsTextJob, ARawSinkGetsTheBytesUnchanged) {
    setenv("QLN_LPT1", "|lp -o raw", 1);
    EXPECT_FALSE(host::printerTakesText(0));
    EXPECT_TRUE(host::printerIsJob(0));
    const std::string bytes("caf\x82\x1b" "E\x01\r\n\f", 10);
    print(0, bytes);
    EXPECT_TRUE(host::printerRelease(0));
    EXPECT_EQ(contents(dir / "job"), bytes);
    EXPECT_EQ(contents(dir / "args"), "-o\nraw\n");
}

// Opened for the status and not printed to (the user stopped at the ready
// prompt): there was no job, so none failed, and lp is never handed an
// empty one.
TEST_F(CupsTextJob, ASinkNeverPrintedToHasNoJob) {
    std::ofstream(dir / "refuse") << "";
    setenv("QLN_LPT1", "|sleep 5; lp", 1);
    EXPECT_EQ(host::printerStatus(0), host::PRINTER_STATUS_READY);
    EXPECT_TRUE(host::printerRelease(0));
    EXPECT_FALSE(fs::exists(dir / "job"));
}

TEST_F(PrinterPorts, OnlyACommandSinkTakesJobs) {
    setenv("QLN_LPT2", (dir / "printout").c_str(), 1);
    EXPECT_FALSE(host::printerIsJob(1));
    EXPECT_FALSE(host::printerTakesText(1));
    setenv("QLN_LPT2", "|cat > /dev/null", 1);
    EXPECT_TRUE(host::printerIsJob(1));
    EXPECT_FALSE(host::printerTakesText(1));
}

// A serial printer on the far side of a pseudo-terminal.
class SerialPrinter : public PrinterPorts {
protected:
    void SetUp() override {
        PrinterPorts::SetUp();
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = ptsname(master);
        setenv("QLN_COM1", slave.c_str(), 1);
    }
    void TearDown() override {
        host::resetPrinterPorts();
        if (master >= 0) close(master);
        PrinterPorts::TearDown();
    }
    // What the printer received within a short while.
    std::string received() {
        std::string out;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) return out;
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return out;
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    void printerSends(uint8_t byte) { ASSERT_EQ(write(master, &byte, 1), 1); }

    int master = -1;
    std::string slave;
};

// A pseudo-terminal keeps eight bits without parity whatever it is told,
// so the speed and the stop bits are what it can show.
TEST_F(SerialPrinter, ParametersSetThePort) {
    struct Case {
        uint8_t parameters;
        speed_t speed;
        bool twoStops;
    };
    const Case cases[] = {
        {host::SERIAL_BAUD_9600 | host::SERIAL_EIGHT_BITS, B9600, false},
        {host::SERIAL_BAUD_1200 | host::SERIAL_SEVEN_BITS | host::SERIAL_PARITY_EVEN | host::SERIAL_TWO_STOP_BITS,
         B1200, true},
        {host::SERIAL_BAUD_300 | host::SERIAL_SEVEN_BITS | host::SERIAL_PARITY_ODD, B300, false},
        {host::SERIAL_BAUD_2400 | host::SERIAL_EIGHT_BITS, B2400, false},
        {host::SERIAL_BAUD_4800 | host::SERIAL_EIGHT_BITS | host::SERIAL_TWO_STOP_BITS, B4800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameters));
        EXPECT_EQ(host::serialInitialise(0, c.parameters), host::SERIAL_HOLDING_EMPTY | host::SERIAL_SHIFT_EMPTY);
        const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        close(fd);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(t.c_iflag & IXON, 0u);  // XON and XOFF are ours to read
    }
}

TEST_F(SerialPrinter, BytesGoOutAsTheyAre) {
    ASSERT_EQ(host::serialInitialise(0, host::SERIAL_BAUD_9600 | host::SERIAL_EIGHT_BITS) & ~host::SERIAL_DATA_READY,
              0x60);
    for (uint8_t b : {uint8_t{'A'}, uint8_t{'\r'}, uint8_t{'\n'}, uint8_t{0x1B}, uint8_t{0xFF}})
        EXPECT_EQ(host::serialSendByte(0, b), host::SerialSend::SENT);
    EXPECT_EQ(received(), std::string("A\r\n\x1b\xff", 5));
}

TEST_F(SerialPrinter, XoffHoldsTheOutputUntilXon) {
    (void)host::serialInitialise(0, host::SERIAL_BAUD_9600 | host::SERIAL_EIGHT_BITS);
    host::setSerialTimeouts(1000, 200);
    printerSends(0x13);
    EXPECT_EQ(host::serialSendByte(0, 'x'), host::SerialSend::NO_XON);
    EXPECT_EQ(received(), "");
    // XON from the printer while the program waits lets the byte go.
    host::setSerialTimeouts(1000, 5000);
    std::thread printer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        printerSends(0x11);
    });
    EXPECT_EQ(host::serialSendByte(0, 'y'), host::SerialSend::SENT);
    printer.join();
    EXPECT_EQ(received(), "y");
}

TEST_F(SerialPrinter, MissingPortFails) {
    setenv("QLN_COM2", (dir / "no-such-port").c_str(), 1);
    EXPECT_EQ(host::serialInitialise(1, host::SERIAL_BAUD_9600), host::SERIAL_TIMEOUT);
    EXPECT_EQ(host::serialSendByte(1, 'x'), host::SerialSend::NO_PORT);
    EXPECT_EQ(host::serialLineStatus(1), host::SERIAL_TIMEOUT);
}

}  // namespace
