// The disk-usage note: DOS's free-space counts of the documents drive as a
// percentage over a rule.
#include "menu/disk_usage.h"

#include "files/fileservices.h"
#include "platform/dosfiles.h"
#include "screen/output.h"
#include "screen/scripts.h"
#include "settings/settings.h"

std::optional<uint8_t> diskUsedPercent(uint16_t totalClusters, uint16_t freeClusters) {
    // Guards the division against zero and the subtraction below against going negative.
    if (totalClusters == 0 || freeClusters > totalClusters) return std::nullopt;
    const uint32_t used = static_cast<uint32_t>(totalClusters - freeClusters);
    // Multiplying first keeps the precision, and needs 32 bits: 65535 * 100 is 6553500. With 354
    // clusters and 100 free, 25400 / 354 gives 71.
    return static_cast<uint8_t>(used * 100u / totalClusters);
}

void showDiskUsage(uint8_t row) {
    gotoRowCol(row, 0);
    for (int i = 0; i < 80; ++i) putChar(CH_HORIZONTAL);

    const uint8_t drive = settingDrive(settings.documentDirectory, Choice::DOCUMENT_DRIVE_BASE);
    host::DiskSpace space{};
    std::optional<uint8_t> percent;
    // settingDrive counts A as 0, but freeSpace is passed A as 1. On failure percent stays empty
    // and the unknown label is shown.
    if (host::freeSpace(static_cast<uint8_t>(drive + 1), space) == host::DOS_OK)
        percent = diskUsedPercent(space.totalClusters, space.freeClusters);
    if (!percent) {
        showScriptAt(DISK_USAGE_UNKNOWN_LABEL, row, 0);
        return;
    }
    showScriptAt(DISK_USAGE_LABEL, row, 0);
    const uint8_t value = *percent;
    // Writes no leading zeros: 7 gives one digit, 42 two, and 100 gives 1, then 10 % 10 = 0, then
    // 0.
    if (value >= 100) putChar(static_cast<uint8_t>('0' + value / 100));
    if (value >= 10) putChar(static_cast<uint8_t>('0' + value / 10 % 10));
    putChar(static_cast<uint8_t>('0' + value % 10));
    showScriptHere(DISK_USAGE_PERCENT_LABEL);
}
