/*
 * Holds the constant tables that the key code modules read. These are the name id list; the key
 * name rows that give keyboard, consumer, system, M-key and special codes their ids; the capture
 * scan codes; and the page tables for mouse buttons, DPI, media, system, combination, shortcut and
 * function codes. Rows refer to ids by their index into kNameIds, so the id list and the tables
 * must be edited together. Accessors hand out spans over the arrays, while findCaptureRow and
 * findUsageRow scan kCapture and the keyboard rows of kKeyNames one by one.
 */
#include "core/keys/key_tables.h"

#include <array>

namespace zr::keys {
namespace {
// Page tables pick ids by fixed index, and keyName reads from kKeyNameIdBase on, so inserting or
// removing an entry shifts every later id. The same text can appear at more than one index; for
// example, "mouse_key_left" is at 9 and at 53, and each table uses its own index.
constexpr std::array<std::string_view, kNameIdCount> kNameIds = {
    "custem_cut",
    "custem_copy",
    "custem_paste",
    "custem_undo",
    "custem_select_all",
    "custem_find",
    "custem_new",
    "custem_save",
    "custem_open",
    "mouse_key_left",
    "mouse_key_middle",
    "mouse_key_right",
    "mouse_key_forward",
    "mouse_key_back",
    "mouse_key_fire_key",
    "mouse_key_shortcut_key",
    "win_key_text",
    "mouse_key_smart_key",
    "close_text",
    "mouse_key_DPI_loop",
    "mouse_key_DPI_add",
    "mouse_key_DPI_sub",
    "mouse_key_DPI_shift",
    "show_window",
    "system_power",
    "system_sleep",
    "system_wake_up",
    "mouse_key_fire_key",
    "media_text",
    "media_play",
    "media_stop",
    "media_prev",
    "media_next",
    "media_vol_sub",
    "media_vol_add",
    "media_mute",
    "web_text",
    "web_refresh",
    "wed_stop",
    "wed_back",
    "wed_forward",
    "wed_favorite",
    "web_search",
    "media_mypc",
    "media_calc",
    "media_mail",
    "mouse_key_DPI_add",
    "mouse_key_DPI_sub",
    "mouse_key_DPI_loop",
    "mouse_key_up_Swing",
    "mouse_key_down_Swing",
    "mouse_key_left_Swing",
    "mouse_key_right_Swing",
    "mouse_key_left",
    "mouse_key_middle",
    "mouse_key_right",
    "mouse_key_forward",
    "mouse_key_back",
    "keyboard_key_LCtrl",
    "keyboard_key_LShift",
    "keyboard_key_LAlt",
    "keyboard_key_LWin",
    "keyboard_key_RCtrl",
    "keyboard_key_RShift",
    "keyboard_key_RAlt",
    "keyboard_key_RWin",
    "keyboard_key_A",
    "keyboard_key_B",
    "keyboard_key_C",
    "keyboard_key_D",
    "keyboard_key_E",
    "keyboard_key_F",
    "keyboard_key_G",
    "keyboard_key_H",
    "keyboard_key_I",
    "keyboard_key_J",
    "keyboard_key_K",
    "keyboard_key_L",
    "keyboard_key_M",
    "keyboard_key_N",
    "keyboard_key_O",
    "keyboard_key_P",
    "keyboard_key_Q",
    "keyboard_key_R",
    "keyboard_key_S",
    "keyboard_key_T",
    "keyboard_key_U",
    "keyboard_key_V",
    "keyboard_key_W",
    "keyboard_key_X",
    "keyboard_key_Y",
    "keyboard_key_Z",
    "keyboard_key_1",
    "keyboard_key_2",
    "keyboard_key_3",
    "keyboard_key_4",
    "keyboard_key_5",
    "keyboard_key_6",
    "keyboard_key_7",
    "keyboard_key_8",
    "keyboard_key_9",
    "keyboard_key_0",
    "keyboard_key_Enter",
    "keyboard_key_Esc",
    "keyboard_key_BackSpace",
    "keyboard_key_Tab",
    "keyboard_key_Space",
    "keyboard_key_-",
    "keyboard_key_=",
    "keyboard_key_[",
    "keyboard_key_]",
    "keyboard_key_xiegang",
    "keyboard_key_;",
    "keyboard_key_'",
    "keyboard_key_`",
    "keyboard_key_<",
    "keyboard_key_.",
    "keyboard_key_/",
    "keyboard_key_Caplk",
    "keyboard_key_F1",
    "keyboard_key_F2",
    "keyboard_key_F3",
    "keyboard_key_F4",
    "keyboard_key_F5",
    "keyboard_key_F6",
    "keyboard_key_F7",
    "keyboard_key_F8",
    "keyboard_key_F9",
    "keyboard_key_F10",
    "keyboard_key_F11",
    "keyboard_key_F12",
    "keyboard_key_Print Scr",
    "keyboard_key_Scroll Lock",
    "keyboard_key_Pause",
    "keyboard_key_Insert",
    "keyboard_key_Home",
    "keyboard_key_Page Up",
    "keyboard_key_Delete",
    "keyboard_key_End",
    "keyboard_key_Page Down",
    "keyboard_key_Right",
    "keyboard_key_Left",
    "keyboard_key_Down",
    "keyboard_key_Up",
    "keyboard_key_Num Lock",
    "keyboard_key_Num /",
    "keyboard_key_Num *",
    "keyboard_key_Num -",
    "keyboard_key_Num +",
    "keyboard_key_Num Enter",
    "keyboard_key_Num 1",
    "keyboard_key_Num 2",
    "keyboard_key_Num 3",
    "keyboard_key_Num 4",
    "keyboard_key_Num 5",
    "keyboard_key_Num 6",
    "keyboard_key_Num 7",
    "keyboard_key_Num 8",
    "keyboard_key_Num 9",
    "keyboard_key_Num 0",
    "keyboard_key_Decimal",
    "keyboard_key_App",
    "keyboard_key_K45",
    "keyboard_key_K56",
    "keyboard_key_K14",
    "keyboard_key_K107",
    "keyboard_key_K131",
    "keyboard_key_K132",
    "keyboard_key_K133",
    "keyboard_key_K150",
    "keyboard_key_K151",
    "keyboard_key_K42",
    "keyboard_key_Launch App2",
    "keyboard_key_Browaer Home",
    "keyboard_key_Media Play Pause",
    "keyboard_key_Browser Search",
    "keyboard_key_Launch Mail",
    "keyboard_key_Volume Up",
    "keyboard_key_Volume Mute",
    "keyboard_key_Media Stop",
    "keyboard_key_Volume Down",
    "keyboard_key_Browser Favorites",
    "keyboard_key_Browser ForWard",
    "keyboard_key_Browser Back",
    "keyboard_key_Media Prev Track",
    "keyboard_key_Media Next Track",
    "keyboard_key_Computer",
    "keyboard_key_Browser Refresh",
    "wed_stop",
    "keyboard_key_Launch Media Select",
    "keyboard_key_Power",
    "keyboard_key_Sleep",
    "keyboard_key_Wakeup",
    "keyboard_key_M1",
    "keyboard_key_M2",
    "keyboard_key_M3",
    "keyboard_key_M4",
    "keyboard_key_M5",
    "keyboard_key_FN",
    "keyboard_key_GM",
};

// Lets each table row read as its type, p1 and p2 bytes in that order.
constexpr KeyFunctionCode code(std::uint8_t t, std::uint8_t a, std::uint8_t b) {
  return {t, a, b};
}
// Key name row n takes the id at kKeyNameIdBase + n, so the block of ids from that base on must
// stay in the same order as kKeyNames.
constexpr std::string_view keyName(std::size_t row) {
  return kNameIds[kKeyNameIdBase + row];
}

// Rows 0 to 7 are the modifiers, with p1 = 1 << row and p2 0. Rows 8 to 113 are plain keys (type
// 0x20, p1 0), each with a distinct usage in p2. Then come consumer rows 114 to 131, system rows
// 132 to 134, M-key rows 135 to 139 and special rows 140 and 141. modifierBit, keyboardLabel and
// findUsageRow all depend on these ranges. The first column repeats (0x0D at rows 44 and 91, 0xDC
// at rows 53, 106 and 113), so only the code column tells rows apart.
constexpr std::array<KeyNameRow, kKeyNameRowCount> kKeyNames = {{
    {0xA2, code(0x20, 0x01, 0x00), keyName(0)},   {0xA0, code(0x20, 0x02, 0x00), keyName(1)},
    {0xA4, code(0x20, 0x04, 0x00), keyName(2)},   {0x5B, code(0x20, 0x08, 0x00), keyName(3)},
    {0xA3, code(0x20, 0x10, 0x00), keyName(4)},   {0xA1, code(0x20, 0x20, 0x00), keyName(5)},
    {0xA5, code(0x20, 0x40, 0x00), keyName(6)},   {0x5C, code(0x20, 0x80, 0x00), keyName(7)},
    {0x41, code(0x20, 0x00, 0x04), keyName(8)},   {0x42, code(0x20, 0x00, 0x05), keyName(9)},
    {0x43, code(0x20, 0x00, 0x06), keyName(10)},  {0x44, code(0x20, 0x00, 0x07), keyName(11)},
    {0x45, code(0x20, 0x00, 0x08), keyName(12)},  {0x46, code(0x20, 0x00, 0x09), keyName(13)},
    {0x47, code(0x20, 0x00, 0x0A), keyName(14)},  {0x48, code(0x20, 0x00, 0x0B), keyName(15)},
    {0x49, code(0x20, 0x00, 0x0C), keyName(16)},  {0x4A, code(0x20, 0x00, 0x0D), keyName(17)},
    {0x4B, code(0x20, 0x00, 0x0E), keyName(18)},  {0x4C, code(0x20, 0x00, 0x0F), keyName(19)},
    {0x4D, code(0x20, 0x00, 0x10), keyName(20)},  {0x4E, code(0x20, 0x00, 0x11), keyName(21)},
    {0x4F, code(0x20, 0x00, 0x12), keyName(22)},  {0x50, code(0x20, 0x00, 0x13), keyName(23)},
    {0x51, code(0x20, 0x00, 0x14), keyName(24)},  {0x52, code(0x20, 0x00, 0x15), keyName(25)},
    {0x53, code(0x20, 0x00, 0x16), keyName(26)},  {0x54, code(0x20, 0x00, 0x17), keyName(27)},
    {0x55, code(0x20, 0x00, 0x18), keyName(28)},  {0x56, code(0x20, 0x00, 0x19), keyName(29)},
    {0x57, code(0x20, 0x00, 0x1A), keyName(30)},  {0x58, code(0x20, 0x00, 0x1B), keyName(31)},
    {0x59, code(0x20, 0x00, 0x1C), keyName(32)},  {0x5A, code(0x20, 0x00, 0x1D), keyName(33)},
    {0x31, code(0x20, 0x00, 0x1E), keyName(34)},  {0x32, code(0x20, 0x00, 0x1F), keyName(35)},
    {0x33, code(0x20, 0x00, 0x20), keyName(36)},  {0x34, code(0x20, 0x00, 0x21), keyName(37)},
    {0x35, code(0x20, 0x00, 0x22), keyName(38)},  {0x36, code(0x20, 0x00, 0x23), keyName(39)},
    {0x37, code(0x20, 0x00, 0x24), keyName(40)},  {0x38, code(0x20, 0x00, 0x25), keyName(41)},
    {0x39, code(0x20, 0x00, 0x26), keyName(42)},  {0x30, code(0x20, 0x00, 0x27), keyName(43)},
    {0x0D, code(0x20, 0x00, 0x28), keyName(44)},  {0x1B, code(0x20, 0x00, 0x29), keyName(45)},
    {0x08, code(0x20, 0x00, 0x2A), keyName(46)},  {0x09, code(0x20, 0x00, 0x2B), keyName(47)},
    {0x20, code(0x20, 0x00, 0x2C), keyName(48)},  {0xBD, code(0x20, 0x00, 0x2D), keyName(49)},
    {0xBB, code(0x20, 0x00, 0x2E), keyName(50)},  {0xDB, code(0x20, 0x00, 0x2F), keyName(51)},
    {0xDD, code(0x20, 0x00, 0x30), keyName(52)},  {0xDC, code(0x20, 0x00, 0x31), keyName(53)},
    {0xBA, code(0x20, 0x00, 0x33), keyName(54)},  {0xDE, code(0x20, 0x00, 0x34), keyName(55)},
    {0xC0, code(0x20, 0x00, 0x35), keyName(56)},  {0xBC, code(0x20, 0x00, 0x36), keyName(57)},
    {0xBE, code(0x20, 0x00, 0x37), keyName(58)},  {0xBF, code(0x20, 0x00, 0x38), keyName(59)},
    {0x14, code(0x20, 0x00, 0x39), keyName(60)},  {0x70, code(0x20, 0x00, 0x3A), keyName(61)},
    {0x71, code(0x20, 0x00, 0x3B), keyName(62)},  {0x72, code(0x20, 0x00, 0x3C), keyName(63)},
    {0x73, code(0x20, 0x00, 0x3D), keyName(64)},  {0x74, code(0x20, 0x00, 0x3E), keyName(65)},
    {0x75, code(0x20, 0x00, 0x3F), keyName(66)},  {0x76, code(0x20, 0x00, 0x40), keyName(67)},
    {0x77, code(0x20, 0x00, 0x41), keyName(68)},  {0x78, code(0x20, 0x00, 0x42), keyName(69)},
    {0x79, code(0x20, 0x00, 0x43), keyName(70)},  {0x7A, code(0x20, 0x00, 0x44), keyName(71)},
    {0x7B, code(0x20, 0x00, 0x45), keyName(72)},  {0x2C, code(0x20, 0x00, 0x46), keyName(73)},
    {0x91, code(0x20, 0x00, 0x47), keyName(74)},  {0x13, code(0x20, 0x00, 0x48), keyName(75)},
    {0x2D, code(0x20, 0x00, 0x49), keyName(76)},  {0x24, code(0x20, 0x00, 0x4A), keyName(77)},
    {0x21, code(0x20, 0x00, 0x4B), keyName(78)},  {0x2E, code(0x20, 0x00, 0x4C), keyName(79)},
    {0x23, code(0x20, 0x00, 0x4D), keyName(80)},  {0x22, code(0x20, 0x00, 0x4E), keyName(81)},
    {0x27, code(0x20, 0x00, 0x4F), keyName(82)},  {0x25, code(0x20, 0x00, 0x50), keyName(83)},
    {0x28, code(0x20, 0x00, 0x51), keyName(84)},  {0x26, code(0x20, 0x00, 0x52), keyName(85)},
    {0x90, code(0x20, 0x00, 0x53), keyName(86)},  {0x6F, code(0x20, 0x00, 0x54), keyName(87)},
    {0x6A, code(0x20, 0x00, 0x55), keyName(88)},  {0x6D, code(0x20, 0x00, 0x56), keyName(89)},
    {0x6B, code(0x20, 0x00, 0x57), keyName(90)},  {0x0D, code(0x20, 0x00, 0x58), keyName(91)},
    {0x61, code(0x20, 0x00, 0x59), keyName(92)},  {0x62, code(0x20, 0x00, 0x5A), keyName(93)},
    {0x63, code(0x20, 0x00, 0x5B), keyName(94)},  {0x64, code(0x20, 0x00, 0x5C), keyName(95)},
    {0x65, code(0x20, 0x00, 0x5D), keyName(96)},  {0x66, code(0x20, 0x00, 0x5E), keyName(97)},
    {0x67, code(0x20, 0x00, 0x5F), keyName(98)},  {0x68, code(0x20, 0x00, 0x60), keyName(99)},
    {0x69, code(0x20, 0x00, 0x61), keyName(100)}, {0x60, code(0x20, 0x00, 0x62), keyName(101)},
    {0x6E, code(0x20, 0x00, 0x63), keyName(102)}, {0x5D, code(0x20, 0x00, 0x65), keyName(103)},
    {0xE2, code(0x20, 0x00, 0x64), keyName(104)}, {0xC1, code(0x20, 0x00, 0x87), keyName(105)},
    {0xDC, code(0x20, 0x00, 0x89), keyName(106)}, {0xC2, code(0x20, 0x00, 0x85), keyName(107)},
    {0x1D, code(0x20, 0x00, 0x8B), keyName(108)}, {0x1C, code(0x20, 0x00, 0x8A), keyName(109)},
    {0x15, code(0x20, 0x00, 0x88), keyName(110)}, {0x19, code(0x20, 0x00, 0x91), keyName(111)},
    {0x15, code(0x20, 0x00, 0x90), keyName(112)}, {0xDC, code(0x20, 0x00, 0x32), keyName(113)},
    {0xB7, code(0x30, 0x92, 0x01), keyName(114)}, {0xAC, code(0x30, 0x23, 0x02), keyName(115)},
    {0xB3, code(0x30, 0xCD, 0x00), keyName(116)}, {0xAA, code(0x30, 0x21, 0x02), keyName(117)},
    {0xB4, code(0x30, 0x8A, 0x01), keyName(118)}, {0xAF, code(0x30, 0xE9, 0x00), keyName(119)},
    {0xAD, code(0x30, 0xE2, 0x00), keyName(120)}, {0xB2, code(0x30, 0xB7, 0x00), keyName(121)},
    {0xAE, code(0x30, 0xEA, 0x00), keyName(122)}, {0xAB, code(0x30, 0x2A, 0x02), keyName(123)},
    {0xA7, code(0x30, 0x25, 0x02), keyName(124)}, {0xA6, code(0x30, 0x24, 0x02), keyName(125)},
    {0xB1, code(0x30, 0xB6, 0x00), keyName(126)}, {0xB0, code(0x30, 0xB5, 0x00), keyName(127)},
    {0xB6, code(0x30, 0x94, 0x01), keyName(128)}, {0xA8, code(0x30, 0x27, 0x02), keyName(129)},
    {0xA9, code(0x30, 0x26, 0x02), keyName(130)}, {0xB5, code(0x30, 0x83, 0x01), keyName(131)},
    {0x00, code(0x40, 0x01, 0x00), keyName(132)}, {0x5F, code(0x40, 0x02, 0x00), keyName(133)},
    {0x00, code(0x40, 0x04, 0x00), keyName(134)}, {0x00, code(0xD0, 0xA2, 0x01), keyName(135)},
    {0x00, code(0xD0, 0xA2, 0x02), keyName(136)}, {0x00, code(0xD0, 0xA2, 0x03), keyName(137)},
    {0x00, code(0xD0, 0xA2, 0x04), keyName(138)}, {0x00, code(0xD0, 0xA2, 0x05), keyName(139)},
    {0x00, code(0xA0, 0x01, 0x00), keyName(140)}, {0x00, code(0xA0, 0x1B, 0x00), keyName(141)},
}};

// Each entry is a set-1 scan code with its extended flag, which scanCodeFromEvdev checks through
// findCaptureRow. Several codes appear both plain and extended, 0x1D, 0x37 and 0x45 among them,
// and the two count as different entries.
constexpr std::array<CaptureScanEntry, kCaptureRowCount> kCapture = {{
    {0x1D, false}, {0x2A, false}, {0x38, false}, {0x5B, true},  {0x1D, true},  {0x36, true},
    {0x38, true},  {0x5C, true},  {0x1E, false}, {0x30, false}, {0x2E, false}, {0x20, false},
    {0x12, false}, {0x21, false}, {0x22, false}, {0x23, false}, {0x17, false}, {0x24, false},
    {0x25, false}, {0x26, false}, {0x32, false}, {0x31, false}, {0x18, false}, {0x19, false},
    {0x10, false}, {0x13, false}, {0x1F, false}, {0x14, false}, {0x16, false}, {0x2F, false},
    {0x11, false}, {0x2D, false}, {0x15, false}, {0x2C, false}, {0x02, false}, {0x03, false},
    {0x04, false}, {0x05, false}, {0x06, false}, {0x07, false}, {0x08, false}, {0x09, false},
    {0x0A, false}, {0x0B, false}, {0x1C, false}, {0x01, false}, {0x0E, false}, {0x0F, false},
    {0x39, false}, {0x0C, false}, {0x0D, false}, {0x1A, false}, {0x1B, false}, {0x2B, false},
    {0x27, false}, {0x28, false}, {0x29, false}, {0x33, false}, {0x34, false}, {0x35, false},
    {0x3A, false}, {0x3B, false}, {0x3C, false}, {0x3D, false}, {0x3E, false}, {0x3F, false},
    {0x40, false}, {0x41, false}, {0x42, false}, {0x43, false}, {0x44, false}, {0x57, false},
    {0x58, false}, {0x37, true},  {0x46, false}, {0x45, false}, {0x52, true},  {0x47, true},
    {0x49, true},  {0x53, true},  {0x4F, true},  {0x51, true},  {0x4D, true},  {0x4B, true},
    {0x50, true},  {0x48, true},  {0x45, true},  {0x35, true},  {0x37, false}, {0x4A, false},
    {0x4E, false}, {0x1C, true},  {0x4F, false}, {0x50, false}, {0x51, false}, {0x4B, false},
    {0x4C, false}, {0x4D, false}, {0x47, false}, {0x48, false}, {0x49, false}, {0x52, false},
    {0x53, false}, {0x5D, true},  {0x56, false}, {0x73, false}, {0x7D, false}, {0x7E, false},
    {0x7B, false}, {0x79, false}, {0x70, false}, {0x71, false}, {0x72, false},
}};

// Rows follow the order left, middle, right, forward, back, so their p1 bits run 0x01, 0x04, 0x02,
// 0x10, 0x08 rather than in bit order; labelForCode matches them on p1 alone. The ids come from
// indices 53 to 57.
constexpr std::array<KeyCodeRow, 5> kMouseButtons = {{
    {code(0x10, 0x01, 0x00), kNameIds[53]},
    {code(0x10, 0x04, 0x00), kNameIds[54]},
    {code(0x10, 0x02, 0x00), kNameIds[55]},
    {code(0x10, 0x10, 0x00), kNameIds[56]},
    {code(0x10, 0x08, 0x00), kNameIds[57]},
}};

// p1 1, 2 and 3 take ids 46 to 48. The function table repeats these codes in the order 3, 1, 2
// with ids 19 to 21. findNamed searches this table first, so here its row wins for a name both
// tables hold.
constexpr std::array<KeyCodeRow, 3> kDpi = {{
    {code(0x13, 0x01, 0x00), kNameIds[46]},
    {code(0x13, 0x02, 0x00), kNameIds[47]},
    {code(0x13, 0x03, 0x00), kNameIds[48]},
}};

// p1 is the usage's low byte and p2 its high byte, so 0x83, 0x01 is usage 0x0183. The first row
// takes id 28 and the rest take 29 to 45 in order. These are the same 18 codes as the consumer
// rows of kKeyNames, so every consumer code found there also has a media label.
constexpr std::array<KeyCodeRow, 18> kMedia = {{
    {code(0x30, 0x83, 0x01), kNameIds[28]},
    {code(0x30, 0xCD, 0x00), kNameIds[29]},
    {code(0x30, 0xB7, 0x00), kNameIds[30]},
    {code(0x30, 0xB6, 0x00), kNameIds[31]},
    {code(0x30, 0xB5, 0x00), kNameIds[32]},
    {code(0x30, 0xEA, 0x00), kNameIds[33]},
    {code(0x30, 0xE9, 0x00), kNameIds[34]},
    {code(0x30, 0xE2, 0x00), kNameIds[35]},
    {code(0x30, 0x23, 0x02), kNameIds[36]},
    {code(0x30, 0x27, 0x02), kNameIds[37]},
    {code(0x30, 0x26, 0x02), kNameIds[38]},
    {code(0x30, 0x24, 0x02), kNameIds[39]},
    {code(0x30, 0x25, 0x02), kNameIds[40]},
    {code(0x30, 0x2A, 0x02), kNameIds[41]},
    {code(0x30, 0x21, 0x02), kNameIds[42]},
    {code(0x30, 0x94, 0x01), kNameIds[43]},
    {code(0x30, 0x92, 0x01), kNameIds[44]},
    {code(0x30, 0x8A, 0x01), kNameIds[45]},
}};

// p1 bits 0x01, 0x02 and 0x04 take ids 24 to 26; labelForCode matches on p1 and p2.
constexpr std::array<KeyCodeRow, 3> kSystem = {{
    {code(0x40, 0x01, 0x00), kNameIds[24]},
    {code(0x40, 0x02, 0x00), kNameIds[25]},
    {code(0x40, 0x04, 0x00), kNameIds[26]},
}};

// Every row is type 0x20 with p1 0x01 and an empty id. rowLabel therefore gives these rows no
// label, and findNamed's empty-id test keeps them from matching. labelForCode labels such codes
// through keyboardLabel, never through this table.
constexpr std::array<KeyCodeRow, 11> kCombination = {{
    {code(0x20, 0x01, 0x12), {}},
    {code(0x20, 0x01, 0x11), {}},
    {code(0x20, 0x01, 0x1D), {}},
    {code(0x20, 0x01, 0x16), {}},
    {code(0x20, 0x01, 0x06), {}},
    {code(0x20, 0x01, 0x1B), {}},
    {code(0x20, 0x01, 0x19), {}},
    {code(0x20, 0x01, 0x09), {}},
    {code(0x20, 0x01, 0x04), {}},
    {code(0x20, 0x01, 0x2D), {}},
    {code(0x20, 0x01, 0x2E), {}},
}};

// p2 0 to 8 take ids 0 to 8 in the same order; p1 stays 0.
constexpr std::array<KeyCodeRow, 9> kShortcuts = {{
    {code(0x22, 0x00, 0x00), kNameIds[0]},
    {code(0x22, 0x00, 0x01), kNameIds[1]},
    {code(0x22, 0x00, 0x02), kNameIds[2]},
    {code(0x22, 0x00, 0x03), kNameIds[3]},
    {code(0x22, 0x00, 0x04), kNameIds[4]},
    {code(0x22, 0x00, 0x05), kNameIds[5]},
    {code(0x22, 0x00, 0x06), kNameIds[6]},
    {code(0x22, 0x00, 0x07), kNameIds[7]},
    {code(0x22, 0x00, 0x08), kNameIds[8]},
}};

// Mixes types. labelForCode searches it for DpiShift by type, for ShowWindow by the whole code,
// and for Special and M-key codes by type and p1. findNamed searches it by id, last of all the
// tables. The keyboard rows 20:00:00 and 20:80:00 give only names, because keyboardLabel labels
// type 0x20 codes: it gives "close_text" for the first and key name row 7 for the second. The fire
// row 14:50:02 is the code that "mouse_key_fire_key" parses to.
constexpr std::array<KeyCodeRow, 15> kFunctions = {{
    {code(0x10, 0x01, 0x00), kNameIds[9]},
    {code(0x10, 0x02, 0x00), kNameIds[10]},
    {code(0x10, 0x04, 0x00), kNameIds[11]},
    {code(0x10, 0x10, 0x00), kNameIds[12]},
    {code(0x10, 0x08, 0x00), kNameIds[13]},
    {code(0x14, 0x50, 0x02), kNameIds[14]},
    {code(0x20, 0x00, 0x00), kNameIds[15]},
    {code(0x20, 0x80, 0x00), kNameIds[16]},
    {code(0xA0, 0x02, 0x00), kNameIds[17]},
    {code(0xA0, 0x00, 0x00), kNameIds[18]},
    {code(0x13, 0x03, 0x00), kNameIds[19]},
    {code(0x13, 0x01, 0x00), kNameIds[20]},
    {code(0x13, 0x02, 0x00), kNameIds[21]},
    {code(0x16, 0x00, 0x00), kNameIds[22]},
    {code(0x23, 0x00, 0x00), kNameIds[23]},
}};

}  // namespace

// Each accessor views a constexpr array with static storage, so the span stays valid for the life
// of the program.
std::span<const std::string_view> nameIdList() {
  return kNameIds;
}
std::span<const KeyNameRow> keyNameTable() {
  return kKeyNames;
}
std::span<const CaptureScanEntry> captureScanTable() {
  return kCapture;
}
std::span<const KeyCodeRow> mouseButtonTable() {
  return kMouseButtons;
}
std::span<const KeyCodeRow> dpiTable() {
  return kDpi;
}
std::span<const KeyCodeRow> mediaTable() {
  return kMedia;
}
std::span<const KeyCodeRow> systemTable() {
  return kSystem;
}
std::span<const KeyCodeRow> combinationKeyTable() {
  return kCombination;
}
std::span<const KeyCodeRow> shortcutTable() {
  return kShortcuts;
}
std::span<const KeyCodeRow> functionTable() {
  return kFunctions;
}

// A linear scan returning the first entry whose code and flag both match, so a plain code never
// finds an extended entry. nullopt means the key has no capture row.
std::optional<std::size_t> findCaptureRow(std::uint16_t scanCode, bool extended) {
  for (std::size_t i = 0; i < kCapture.size(); ++i) {
    if (kCapture[i].scanCode == scanCode && kCapture[i].extended == extended) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> findUsageRow(std::uint8_t usage) {
  // No keyboard row has usage 0, and keyboardLabel calls this only when p2 is not 0, so zero is
  // refused without a scan.
  if (usage == 0) {
    return std::nullopt;
  }
  // The range covers only the plain keyboard rows 8 to 113. This keeps the modifier rows (p2 0)
  // and the consumer and later rows, whose p2 bytes mean something else, from matching; for
  // example, usage 0x04 returns row 8.
  for (std::size_t i = 8; i < 114; ++i) {
    if (kKeyNames[i].code.p2 == usage) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace zr::keys
