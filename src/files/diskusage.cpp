// How full the documents disk is, and the messages for failed services.
#include "files/fileservices.h"
#include "screen/output.h"
#include "screen/scripts.h"

bool diskUsedPercent(uint8_t drive, uint8_t& percent) {
    host::DiskSpace space{};
    if (host::freeSpace(static_cast<uint8_t>(drive + 1), space) != host::DOS_OK) return false;
    // A total of zero would divide by zero, and more free than total clusters would make the
    // difference negative.
    if (space.totalClusters == 0 || space.freeClusters > space.totalClusters) return false;
    // Counts are 16 bits, so the product fits in 32.
    uint32_t used = static_cast<uint32_t>(space.totalClusters - space.freeClusters) * 100u / space.totalClusters;
    // The division rounds down, so 999 of 1000 clusters used gives 99, and 100 appears only when
    // no cluster is free.
    percent = static_cast<uint8_t>(used);
    return true;
}

DisplayScript fileErrorMessage(FileError error) {
    return error == FILE_ERR_CRITICAL ? DisplayScript(DISK_ERROR) : DisplayScript(FILE_ERROR);
}

void showDiskUsage(uint8_t row) {
    constexpr uint8_t RULE = 0xC4;
    gotoRowCol(row, 0);
    for (int column = 0; column <= LAST_COLUMN; ++column) putChar(RULE);
    uint8_t percent = 0;
    // Without a figure the rule still separates the note from the files, and a label takes the
    // figure's place.
    if (!diskUsedPercent(settingDrive(settings.documentDirectory, Choice::DOCUMENT_DRIVE_BASE), percent)) {
        showScriptAt(DISK_USAGE_UNKNOWN_LABEL, row, 0);
        return;
    }
    showScriptAt(DISK_USAGE_LABEL, row, 0);
    // Leading zeros are left out: 7 prints one digit, 42 two, and 100 prints '1' and then two
    // zeros.
    if (percent >= 100) putChar('1');
    if (percent >= 10) putChar(static_cast<uint8_t>('0' + percent / 10 % 10));
    putChar(static_cast<uint8_t>('0' + percent % 10));
    showScriptHere(DISK_USAGE_PERCENT_LABEL);
}
