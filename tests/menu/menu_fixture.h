// A fresh program on the headless backend, with keys given in the key-script
// notation: the base of the menu and prompt tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "document/reset.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/headless_program.h"
#include "support/keyscript.h"

using MenuFixture = testsupport::HeadlessProgramTest<>;

// Monochrome attributes.
constexpr uint8_t NORMAL = 0x07;
constexpr uint8_t INVERSE = 0x70;
