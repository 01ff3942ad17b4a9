#pragma once
// The theme colours the shell windows paint with (the one dark theme of the window).

#include <QColor>

namespace zr::shell::colours {

inline const QColor window{0x14, 0x16, 0x1b};
inline const QColor panel{0x1b, 0x1e, 0x25};
inline const QColor raised{0x23, 0x27, 0x31};
inline const QColor border{0x2e, 0x33, 0x40};
inline const QColor text{0xe7, 0xe9, 0xee};
inline const QColor dimText{0x98, 0xa0, 0xae};
inline const QColor disabled{0x5b, 0x62, 0x70};
inline const QColor accent{0xe8, 0x42, 0x4f};
inline const QColor accentHover{0xff, 0x5a, 0x66};
inline const QColor focus{0x2f, 0xb3, 0xc4};
inline const QColor success{0x3c, 0xc4, 0x7c};
inline const QColor warning{0xf0, 0xb4, 0x29};
inline const QColor error{0xf0, 0x52, 0x5d};

}  // namespace zr::shell::colours
