// The disk-usage note the catalog shows below its list: a rule across the
// row with how full the documents drive is.
#pragma once
#include <cstdint>
#include <optional>

// Used clusters as a whole percentage of all clusters (truncated), or
// nothing when the counts are not usable (no clusters, more free than all).
std::optional<uint8_t> diskUsedPercent(uint16_t totalClusters, uint16_t freeClusters);

// On the given row: a rule of 80 line characters, and over its start the
// note for the documents drive.
void showDiskUsage(uint8_t row);
