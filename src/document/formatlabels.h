// The labels that stand for the eleven format codes in the text window. Each
// is a display script that fills exactly seven columns; the table is indexed
// by code - FIRST_FORMAT_CODE. Marks read as opening and closing tags so a
// stretch's two ends are told apart at a glance.
//
// These scripts belong with the rest of the message table; they live here
// until that table takes them over.
#pragma once
#include <array>

#include "document/buffer.h"
#include "screen/phrases.h"
#include "screen/script.h"

namespace formatlabels {
inline constexpr auto QUOTE = scriptBytes(OP_LITERAL, "[QUOTE]", OP_END);
inline constexpr auto PAGE = scriptBytes(OP_LITERAL, "[NEWPG]", OP_END);
inline constexpr auto CENTER = scriptBytes(OP_LITERAL, "[CENTR]", OP_END);
inline constexpr auto INDENT = scriptBytes(OP_LITERAL, "[INDNT]", OP_END);
inline constexpr auto MARGIN = scriptBytes(OP_LITERAL, "[MARGN]", OP_END);
inline constexpr auto UNDERLINE_START = scriptBytes(OP_LITERAL, "<UNDER>", OP_END);
inline constexpr auto BOLD_START = scriptBytes(OP_LITERAL, "< BOLD>", OP_END);
inline constexpr auto UNDERLINE_END = scriptBytes(OP_LITERAL, "</UNDR>", OP_END);
inline constexpr auto BOLD_END = scriptBytes(OP_LITERAL, "</BOLD>", OP_END);
inline constexpr auto PRINTER_START = scriptBytes(OP_LITERAL, "<PRINT>", OP_END);
inline constexpr auto PRINTER_END = scriptBytes(OP_LITERAL, "</PRNT>", OP_END);
}  // namespace formatlabels

inline constexpr DisplayScript FORMAT_CODE_LABELS[FORMAT_CODE_COUNT] = {
    formatlabels::QUOTE,           formatlabels::PAGE,          formatlabels::CENTER,
    formatlabels::INDENT,          formatlabels::MARGIN,        formatlabels::UNDERLINE_START,
    formatlabels::BOLD_START,      formatlabels::UNDERLINE_END, formatlabels::BOLD_END,
    formatlabels::PRINTER_START,   formatlabels::PRINTER_END,
};

constexpr bool labelsFillSevenColumns() {
    for (const DisplayScript& label : FORMAT_CODE_LABELS) {
        const ScriptShape shape = measureScript(label);
        if (!scriptIsWellFormed(label) || shape.row != 0 || shape.column != 7 || shape.attributeState != 0)
            return false;
    }
    return true;
}
static_assert(labelsFillSevenColumns(), "each format-code label fills exactly seven columns");
static_assert(QUOTE_CODE - FIRST_FORMAT_CODE == 0 && PRINTER_CODE_END - FIRST_FORMAT_CODE == 10);
