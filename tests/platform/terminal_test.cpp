// How video attributes look on the terminal, in colour and in monochrome,
// and which bells ring.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Look {
    uint8_t attribute;
    bool monochrome;
    host::CellStyle style;
};

TEST(TerminalLook, AttributesMapToColoursOrMonochromeRules) {
    auto colour = [](uint8_t fg, uint8_t bg) {
        host::CellStyle s;
        s.foreground = fg;
        s.background = bg;
        s.bright = fg >= 8;
        return s;
    };
    auto mono = [](bool bright, bool underline, bool inverse, bool invisible) {
        host::CellStyle s;
        s.bright = bright;
        s.underline = underline;
        s.inverse = inverse;
        s.invisible = invisible;
        return s;
    };
    const Look looks[] = {
        {0x17, false, colour(7, 1)},   // white on blue
        {0x71, false, colour(1, 7)},   // inverse: blue on white
        {0x13, false, colour(3, 1)},   // underline in colour: cyan on blue
        {0x1F, false, colour(15, 1)},  // bold: bright white
        {0x9F, false, colour(15, 1)},  // the blink bit changes nothing
        {0x07, true, mono(false, false, false, false)},
        {0x01, true, mono(false, true, false, false)},  // real underline
        {0x09, true, mono(true, true, false, false)},
        {0x0F, true, mono(true, false, false, false)},
        {0x70, true, mono(false, false, true, false)},
        {0xF0, true, mono(false, false, true, false)},
        {0x00, true, mono(false, false, false, true)},
    };
    for (const Look& l : looks) {
        const host::CellStyle s = host::cellStyle(l.attribute, l.monochrome);
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(l.attribute) << (l.monochrome ? " mono" : ""));
        EXPECT_EQ(s.foreground, l.style.foreground);
        EXPECT_EQ(s.background, l.style.background);
        EXPECT_EQ(s.bright, l.style.bright);
        EXPECT_EQ(s.underline, l.style.underline);
        EXPECT_EQ(s.inverse, l.style.inverse);
        EXPECT_EQ(s.invisible, l.style.invisible);
    }
}

}  // namespace

namespace {

TEST(TerminalBell, ChimesRingTwiceAndRepeatsAreLimited) {
    // The speller's chime: two tones 130 ms apart, 88 ms apart on a PCjr.
    for (uint64_t apart : {130u, 88u}) {
        host::BellLimiter bells;
        EXPECT_TRUE(bells.allow(5000));
        EXPECT_TRUE(bells.allow(5000 + apart)) << "second tone " << apart << " ms after the first";
    }
    // Two bells in one moment are one.
    host::BellLimiter twice;
    EXPECT_TRUE(twice.allow(0));
    EXPECT_FALSE(twice.allow(10));

    // A refused key held down (30 a second for three seconds): a few bells
    // a second, never more, and not silence either.
    host::BellLimiter held;
    std::vector<uint64_t> rang;
    for (uint64_t t = 0; t < 3000; t += 33)
        if (held.allow(t)) rang.push_back(t);
    EXPECT_GE(rang.size(), 3 * 3u);
    for (size_t i = 0; i < rang.size(); ++i) {
        size_t inSecond = 0;
        for (size_t j = i; j < rang.size() && rang[j] < rang[i] + 1000; ++j) ++inSecond;
        EXPECT_LE(inSecond, host::BELLS_PER_SECOND) << "from " << rang[i] << " ms";
    }
}

}  // namespace

namespace {

TEST(TerminalCursorColour, ColoursTheTerminalNamesAreLightOrDark) {
    const std::pair<const char*, host::ColourShade> cases[] = {
        {"rgb:0000/0000/0000", host::ColourShade::DARK},   // xterm's and rxvt-unicode's default
        {"rgb:cccc/cccc/cccc", host::ColourShade::LIGHT},  // st's
        {"rgb:ff/00/00", host::ColourShade::DARK},         // pure red is dark beside white text
        {"rgb:f/f/0", host::ColourShade::LIGHT},
        {"#c0c0c0", host::ColourShade::LIGHT},
        {"#000", host::ColourShade::DARK},
        {"#00000000ffff", host::ColourShade::DARK},
        {"", host::ColourShade::UNKNOWN},
        {"rgb:00/00", host::ColourShade::UNKNOWN},
        {"rgb:00/00/00/00", host::ColourShade::UNKNOWN},
        {"rgb:12345/0/0", host::ColourShade::UNKNOWN},
        {"rgb:zz/00/00", host::ColourShade::UNKNOWN},
        {"#12345", host::ColourShade::UNKNOWN},
        {"white", host::ColourShade::UNKNOWN},
    };
    for (const auto& [name, shade] : cases) EXPECT_EQ(host::colourShade(name), shade) << name;
}

}  // namespace
