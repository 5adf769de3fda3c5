#include "print/layout_options.h"

#include "document/layout.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/screens.h"

namespace {
constexpr uint8_t LAYOUT_BOX_TOP = FRAME_TOP_ROW;
constexpr uint8_t LAYOUT_BOX_BOTTOM = 10;
}  // namespace

bool editPageLayout() {
    attrNormal();
    clearRegion(LAYOUT_BOX_TOP + 1, TEXT_LEFT_COLUMN, LAYOUT_BOX_BOTTOM - 1, TEXT_RIGHT_COLUMN);
    drawBox(LAYOUT_BOX_TOP, 0, LAYOUT_BOX_BOTTOM, LAST_COLUMN, BOX_SINGLE);
    showSettingsItems(SETTINGS_GROUPS[0].first, SETTINGS_GROUPS[0].last);
    editSettingsGroup(true);
    const bool goOn = lastKey != KEY_ESC;
    // The text under the box is wanted again for marking a part and for
    // the review; the editor's help goes with the box.
    attrNormal();
    clearRegion(MESSAGE_ROW, 0, MESSAGE_ROW, LAST_COLUMN);
    drawTextFrame();
    redrawWindow();
    return goOn;
}
