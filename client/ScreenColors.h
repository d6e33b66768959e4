#pragma once

#include <QColor>

// The table-grouping screen's colours: its buttons, its frame and its lists' current rows.
namespace juntamesa::ScreenColors {

inline constexpr QColor accent {0xCC, 0x5B, 0x2C};
inline constexpr QColor confirmFill {0x22, 0xDD, 0x64};
inline constexpr QColor confirmPicture {0x27, 0xAE, 0x60};
inline constexpr QColor disabledFill {0xCC, 0xCC, 0xCC};
inline constexpr QColor grey {0x80, 0x80, 0x80};
inline constexpr QColor white {0xFF, 0xFF, 0xFF};
// The current row of the list that does not have the keyboard.
inline constexpr QColor mutedHighlight {0xF2, 0xD6, 0xCA};
inline constexpr QColor mutedHighlightText {0x33, 0x33, 0x33};

} // namespace juntamesa::ScreenColors
