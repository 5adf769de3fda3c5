// The output side of printing: the serial parameter byte, a serial printer
// (a pseudo-terminal) receiving a page, and the readiness check.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/host.h"
#include "platform/printer.h"
#include "print/print_fixture.h"
#include "print/print_scripts.h"

namespace {

using namespace testsupport;

using PrintOutput = PrintStream;

// Each expected byte is the OR of four fields: baud rate in the top three bits, parity in 0x18, a
// second stop bit as 0x04 and the data length in the low two. 2400 baud, even parity, one stop bit
// and 7 data bits give 0xA0 | 0x18 | 0x02 = 0xBA.
TEST_F(PrintOutput, SerialParameterByte) {
    using namespace Choice;
    struct Case {
        uint8_t baud, parity, stop, data, byte;
    };
    const Case cases[] = {
        {BAUD_1200, PARITY_NONE, STOP_BITS_2, DATA_BITS_7, 0x80 | 0x04 | 0x02},  // the defaults
        {BAUD_300, PARITY_ODD, STOP_BITS_1, DATA_BITS_8, 0x40 | 0x08 | 0x03},
        {BAUD_2400, PARITY_EVEN, STOP_BITS_1, DATA_BITS_7, 0xA0 | 0x18 | 0x02},
        {BAUD_4800, PARITY_NONE, STOP_BITS_2, DATA_BITS_8, 0xC0 | 0x04 | 0x03},
        {BAUD_9600, PARITY_EVEN, STOP_BITS_2, DATA_BITS_8, 0xE0 | 0x18 | 0x04 | 0x03},
    };
    for (const Case& c : cases) {
        settings.serialBaudRate = c.baud;
        settings.serialParity = c.parity;
        settings.serialStopBits = c.stop;
        settings.serialDataBits = c.data;
        EXPECT_EQ(serialParameters(), c.byte) << int(c.baud) << " " << int(c.parity);
    }
}

// The test plays the printer on the master side and names the other side in QLN_COM1. It runs the
// printing steps itself because printed() reads the sink file, which this page never reaches.
TEST_F(PrintOutput, SerialPrinterGetsThePage) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    setenv("QLN_COM1", ptsname(master), 1);
    settings.printerPort = Choice::PORT_COM1;
    smallPage();
    type("<Enter>");
    ASSERT_FALSE(checkPrinterReady(PRINTER_READY_PROMPT));
    EXPECT_EQ(row(PROMPT_ROW).rfind("PRINTING.", 0), 0u) << row(PROMPT_ROW);
    load("Serial");
    switchToPrintWidth();
    printCopy();
    endOpenLine();
    finishPage();
    std::string got;
    // While the other side is open there is no end of file, so 200 ms of silence ends the page.
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    finishPrinterOutput();
    close(master);
    unsetenv("QLN_COM1");
    // Five line ends, two margin blanks, six letters and a line end make exactly 20 bytes.
    EXPECT_EQ(got.substr(0, 20), lineEnds(5) + "  Serial\r\n");
    EXPECT_EQ(linesOf(got).size(), 21u);
}

// A true result means the user gave up with Esc. With ignorePrinterStatus set, the same unusable
// path passes after a single Enter.
TEST_F(PrintOutput, NotReadyUntilTheUserGivesUp) {
    setenv("QLN_LPT1", "/", 1);  // a directory cannot be printed to
    type("<Enter><Enter><Enter><Esc>");
    EXPECT_TRUE(checkPrinterReady(PRINTER_READY_PROMPT));
    EXPECT_EQ(backend.bells(), 2u);  // the error shown twice
    ignorePrinterStatus = true;
    type("<Enter>");
    EXPECT_FALSE(checkPrinterReady(PRINTER_READY_PROMPT));
}

// A terminal shows lines as fast as they come, so after its first
// screenful the preview waits at every line whatever way the screen is
// written; else nobody could read, pause or stop it.
TEST_F(PrintOutput, TheScreenPreviewWaitsAtEveryLineAfterTheFirstScreenful) {
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct);
        settings.adapterSpeed = direct ? Choice::ADAPTER_FAST : Choice::ADAPTER_NORMAL;
        screenState.screenType = COLOUR;
        ASSERT_EQ(useDirectVideo(), direct);
        printJob.destination = TO_SCREEN;
        printJob.carriageReturns = SCREEN_PAUSE_LINES + 1;
        lastKey = KEY_NONE;
        constexpr int LINES = 20;
        const uint32_t before = host::biosTicks();
        for (int i = 0; i < LINES; ++i) emitLineEnd();
        EXPECT_GE(host::biosTicks() - before, uint32_t{LINES * SCREEN_LINE_DELAY});
    }
}

TEST_F(PrintOutput, ScreenAndDiskAreAlwaysReady) {
    for (PrintDestination d : {TO_SCREEN, TO_DISK}) {
        printJob.destination = d;
        EXPECT_FALSE(checkPrinterReady(PRINTER_READY_PROMPT));
    }
    EXPECT_EQ(backend.keysLeft(), 0u);
}

}  // namespace

namespace {

// A printer command that never reads what it is sent (a hung filter, a
// wrong command): printing must not hang. Once the pipe is full a byte
// waits the printer's time-out and then the printer error shows; Esc there
// ends the copy; at the end the command, which never ended, is stopped
// after the time-out instead of being waited for.
TEST_F(PrintOutput, ACommandThatNeverReadsTimesOutAndEscEndsTheCopy) {
    host::setPrinterTimeout(100);
    setenv("QLN_LPT1", "|exec sleep 60", 1);
    std::string text;
    while (text.size() < 25000) text += "Words that fill the page and then the pipe to the printer command.\r";
    load(text);
    // Esc once the printer error shows; Enter for the failed job's message.
    type("<snap><Esc><snap><Enter>");
    switchToPrintWidth();
    prepareMargins();
    lastKey = KEY_NONE;
    const auto start = std::chrono::steady_clock::now();
    // Copies until one is stopped: more than the pipe can hold.
    for (int copy = 0; copy < 8 && lastKey != KEY_ESC; ++copy) printCopy();
    const size_t shown = backend.snapshots().size();
    EXPECT_EQ(lastKey, KEY_ESC);
    ASSERT_EQ(shown, 1u);
    EXPECT_EQ(backend.snapshots()[0].rowText(2).rfind("PRINTER ERROR.", 0), 0u) << backend.snapshots()[0].rowText(2);
    // The command is stopped, not waited for: a job that did not get through.
    EXPECT_TRUE(finishPrinterOutput());
    switchToScreenWidth();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));  // bounded, not a hang
    ASSERT_EQ(backend.snapshots().size(), 2u);
    EXPECT_EQ(backend.snapshots()[1].rowText(2).rfind("PRINTER ERROR.", 0), 0u) << backend.snapshots()[1].rowText(2);
    EXPECT_EQ(backend.keysLeft(), 0u);
}

}  // namespace

namespace {

// A printer command that takes the whole job and then never ends: at the
// end of the print the program waits the printer's time-out for it, and Esc
// (as the prompt says) stops the command at once instead. The job did not
// get through, but the user stopped it: no printer error to clear.
TEST_F(PrintOutput, EscStopsTheWaitForAPrinterCommandThatNeverEnds) {
    host::setPrinterTimeout(20000);
    setenv("QLN_LPT1", "|exec sleep 60", 1);
    load("A short letter.\r");
    switchToPrintWidth();
    prepareMargins();
    lastKey = KEY_NONE;
    printCopy();
    endOpenLine();
    finishPage();
    switchToScreenWidth();
    ASSERT_NE(lastKey, KEY_ESC);
    type("<Esc>");
    const unsigned bells = backend.bells();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(finishPrinterOutput());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(backend.bells(), bells);  // the printer error's beep
}

}  // namespace
