#include "controls/key_name_text.h"

#include <QHash>
#include <QList>
#include <QtGlobal>
#include <algorithm>

#include "controls/keyboard_layout.h"
#include "core/devices/keyboard_key_maps.h"
#include "core/keys/key_label.h"

namespace zr::controls {
namespace {

struct KeyNameEntry {
  const char* id;
  const char* english;
};

// Every key name id of the key tables with its English text. The comment above each entry
// records the English for the translation files; the second column is what is shown when no
// translation is installed, so a key never shows its bare id.
const KeyNameEntry kKeyNames[] = {
    //% "Left Ctrl"
    {QT_TRID_NOOP("keyboard_key_LCtrl"), "Left Ctrl"},
    //% "Left Shift"
    {QT_TRID_NOOP("keyboard_key_LShift"), "Left Shift"},
    //% "Left Alt"
    {QT_TRID_NOOP("keyboard_key_LAlt"), "Left Alt"},
    //% "Left Win"
    {QT_TRID_NOOP("keyboard_key_LWin"), "Left Win"},
    //% "Right Ctrl"
    {QT_TRID_NOOP("keyboard_key_RCtrl"), "Right Ctrl"},
    //% "Right Shift"
    {QT_TRID_NOOP("keyboard_key_RShift"), "Right Shift"},
    //% "Right Alt"
    {QT_TRID_NOOP("keyboard_key_RAlt"), "Right Alt"},
    //% "Right Win"
    {QT_TRID_NOOP("keyboard_key_RWin"), "Right Win"},
    //% "A"
    {QT_TRID_NOOP("keyboard_key_A"), "A"},
    //% "B"
    {QT_TRID_NOOP("keyboard_key_B"), "B"},
    //% "C"
    {QT_TRID_NOOP("keyboard_key_C"), "C"},
    //% "D"
    {QT_TRID_NOOP("keyboard_key_D"), "D"},
    //% "E"
    {QT_TRID_NOOP("keyboard_key_E"), "E"},
    //% "F"
    {QT_TRID_NOOP("keyboard_key_F"), "F"},
    //% "G"
    {QT_TRID_NOOP("keyboard_key_G"), "G"},
    //% "H"
    {QT_TRID_NOOP("keyboard_key_H"), "H"},
    //% "I"
    {QT_TRID_NOOP("keyboard_key_I"), "I"},
    //% "J"
    {QT_TRID_NOOP("keyboard_key_J"), "J"},
    //% "K"
    {QT_TRID_NOOP("keyboard_key_K"), "K"},
    //% "L"
    {QT_TRID_NOOP("keyboard_key_L"), "L"},
    //% "M"
    {QT_TRID_NOOP("keyboard_key_M"), "M"},
    //% "N"
    {QT_TRID_NOOP("keyboard_key_N"), "N"},
    //% "O"
    {QT_TRID_NOOP("keyboard_key_O"), "O"},
    //% "P"
    {QT_TRID_NOOP("keyboard_key_P"), "P"},
    //% "Q"
    {QT_TRID_NOOP("keyboard_key_Q"), "Q"},
    //% "R"
    {QT_TRID_NOOP("keyboard_key_R"), "R"},
    //% "S"
    {QT_TRID_NOOP("keyboard_key_S"), "S"},
    //% "T"
    {QT_TRID_NOOP("keyboard_key_T"), "T"},
    //% "U"
    {QT_TRID_NOOP("keyboard_key_U"), "U"},
    //% "V"
    {QT_TRID_NOOP("keyboard_key_V"), "V"},
    //% "W"
    {QT_TRID_NOOP("keyboard_key_W"), "W"},
    //% "X"
    {QT_TRID_NOOP("keyboard_key_X"), "X"},
    //% "Y"
    {QT_TRID_NOOP("keyboard_key_Y"), "Y"},
    //% "Z"
    {QT_TRID_NOOP("keyboard_key_Z"), "Z"},
    //% "1"
    {QT_TRID_NOOP("keyboard_key_1"), "1"},
    //% "2"
    {QT_TRID_NOOP("keyboard_key_2"), "2"},
    //% "3"
    {QT_TRID_NOOP("keyboard_key_3"), "3"},
    //% "4"
    {QT_TRID_NOOP("keyboard_key_4"), "4"},
    //% "5"
    {QT_TRID_NOOP("keyboard_key_5"), "5"},
    //% "6"
    {QT_TRID_NOOP("keyboard_key_6"), "6"},
    //% "7"
    {QT_TRID_NOOP("keyboard_key_7"), "7"},
    //% "8"
    {QT_TRID_NOOP("keyboard_key_8"), "8"},
    //% "9"
    {QT_TRID_NOOP("keyboard_key_9"), "9"},
    //% "0"
    {QT_TRID_NOOP("keyboard_key_0"), "0"},
    //% "Enter"
    {QT_TRID_NOOP("keyboard_key_Enter"), "Enter"},
    //% "Esc"
    {QT_TRID_NOOP("keyboard_key_Esc"), "Esc"},
    //% "Backspace"
    {QT_TRID_NOOP("keyboard_key_BackSpace"), "Backspace"},
    //% "Tab"
    {QT_TRID_NOOP("keyboard_key_Tab"), "Tab"},
    //% "Space"
    {QT_TRID_NOOP("keyboard_key_Space"), "Space"},
    //% "-"
    {QT_TRID_NOOP("keyboard_key_-"), "-"},
    //% "="
    {QT_TRID_NOOP("keyboard_key_="), "="},
    //% "["
    {QT_TRID_NOOP("keyboard_key_["), "["},
    //% "]"
    {QT_TRID_NOOP("keyboard_key_]"), "]"},
    //% "\\"
    {QT_TRID_NOOP("keyboard_key_xiegang"), "\\"},
    //% ";"
    {QT_TRID_NOOP("keyboard_key_;"), ";"},
    //% "'"
    {QT_TRID_NOOP("keyboard_key_'"), "'"},
    //% "`"
    {QT_TRID_NOOP("keyboard_key_`"), "`"},
    //% ","
    {QT_TRID_NOOP("keyboard_key_<"), ","},
    //% "."
    {QT_TRID_NOOP("keyboard_key_."), "."},
    //% "/"
    {QT_TRID_NOOP("keyboard_key_/"), "/"},
    //% "Caps Lock"
    {QT_TRID_NOOP("keyboard_key_Caplk"), "Caps Lock"},
    //% "F1"
    {QT_TRID_NOOP("keyboard_key_F1"), "F1"},
    //% "F2"
    {QT_TRID_NOOP("keyboard_key_F2"), "F2"},
    //% "F3"
    {QT_TRID_NOOP("keyboard_key_F3"), "F3"},
    //% "F4"
    {QT_TRID_NOOP("keyboard_key_F4"), "F4"},
    //% "F5"
    {QT_TRID_NOOP("keyboard_key_F5"), "F5"},
    //% "F6"
    {QT_TRID_NOOP("keyboard_key_F6"), "F6"},
    //% "F7"
    {QT_TRID_NOOP("keyboard_key_F7"), "F7"},
    //% "F8"
    {QT_TRID_NOOP("keyboard_key_F8"), "F8"},
    //% "F9"
    {QT_TRID_NOOP("keyboard_key_F9"), "F9"},
    //% "F10"
    {QT_TRID_NOOP("keyboard_key_F10"), "F10"},
    //% "F11"
    {QT_TRID_NOOP("keyboard_key_F11"), "F11"},
    //% "F12"
    {QT_TRID_NOOP("keyboard_key_F12"), "F12"},
    //% "Print Screen"
    {QT_TRID_NOOP("keyboard_key_Print Scr"), "Print Screen"},
    //% "Scroll Lock"
    {QT_TRID_NOOP("keyboard_key_Scroll Lock"), "Scroll Lock"},
    //% "Pause"
    {QT_TRID_NOOP("keyboard_key_Pause"), "Pause"},
    //% "Insert"
    {QT_TRID_NOOP("keyboard_key_Insert"), "Insert"},
    //% "Home"
    {QT_TRID_NOOP("keyboard_key_Home"), "Home"},
    //% "Page Up"
    {QT_TRID_NOOP("keyboard_key_Page Up"), "Page Up"},
    //% "Delete"
    {QT_TRID_NOOP("keyboard_key_Delete"), "Delete"},
    //% "End"
    {QT_TRID_NOOP("keyboard_key_End"), "End"},
    //% "Page Down"
    {QT_TRID_NOOP("keyboard_key_Page Down"), "Page Down"},
    //% "→"
    {QT_TRID_NOOP("keyboard_key_Right"), "→"},
    //% "←"
    {QT_TRID_NOOP("keyboard_key_Left"), "←"},
    //% "↓"
    {QT_TRID_NOOP("keyboard_key_Down"), "↓"},
    //% "↑"
    {QT_TRID_NOOP("keyboard_key_Up"), "↑"},
    //% "Num Lock"
    {QT_TRID_NOOP("keyboard_key_Num Lock"), "Num Lock"},
    //% "Num /"
    {QT_TRID_NOOP("keyboard_key_Num /"), "Num /"},
    //% "Num *"
    {QT_TRID_NOOP("keyboard_key_Num *"), "Num *"},
    //% "Num -"
    {QT_TRID_NOOP("keyboard_key_Num -"), "Num -"},
    //% "Num +"
    {QT_TRID_NOOP("keyboard_key_Num +"), "Num +"},
    //% "Num Enter"
    {QT_TRID_NOOP("keyboard_key_Num Enter"), "Num Enter"},
    //% "Num 1"
    {QT_TRID_NOOP("keyboard_key_Num 1"), "Num 1"},
    //% "Num 2"
    {QT_TRID_NOOP("keyboard_key_Num 2"), "Num 2"},
    //% "Num 3"
    {QT_TRID_NOOP("keyboard_key_Num 3"), "Num 3"},
    //% "Num 4"
    {QT_TRID_NOOP("keyboard_key_Num 4"), "Num 4"},
    //% "Num 5"
    {QT_TRID_NOOP("keyboard_key_Num 5"), "Num 5"},
    //% "Num 6"
    {QT_TRID_NOOP("keyboard_key_Num 6"), "Num 6"},
    //% "Num 7"
    {QT_TRID_NOOP("keyboard_key_Num 7"), "Num 7"},
    //% "Num 8"
    {QT_TRID_NOOP("keyboard_key_Num 8"), "Num 8"},
    //% "Num 9"
    {QT_TRID_NOOP("keyboard_key_Num 9"), "Num 9"},
    //% "Num 0"
    {QT_TRID_NOOP("keyboard_key_Num 0"), "Num 0"},
    //% "Num ."
    {QT_TRID_NOOP("keyboard_key_Decimal"), "Num ."},
    //% "Menu"
    {QT_TRID_NOOP("keyboard_key_App"), "Menu"},
    //% "\\"
    {QT_TRID_NOOP("keyboard_key_K45"), "\\"},
    //% "Ro"
    {QT_TRID_NOOP("keyboard_key_K56"), "Ro"},
    //% "¥"
    {QT_TRID_NOOP("keyboard_key_K14"), "¥"},
    //% "Num ,"
    {QT_TRID_NOOP("keyboard_key_K107"), "Num ,"},
    //% "Muhenkan"
    {QT_TRID_NOOP("keyboard_key_K131"), "Muhenkan"},
    //% "Henkan"
    {QT_TRID_NOOP("keyboard_key_K132"), "Henkan"},
    //% "Kana"
    {QT_TRID_NOOP("keyboard_key_K133"), "Kana"},
    //% "Hanja"
    {QT_TRID_NOOP("keyboard_key_K150"), "Hanja"},
    //% "Hangul"
    {QT_TRID_NOOP("keyboard_key_K151"), "Hangul"},
    //% "#"
    {QT_TRID_NOOP("keyboard_key_K42"), "#"},
    //% "Calculator"
    {QT_TRID_NOOP("keyboard_key_Launch App2"), "Calculator"},
    //% "Browser Home"
    {QT_TRID_NOOP("keyboard_key_Browaer Home"), "Browser Home"},
    //% "Play/Pause"
    {QT_TRID_NOOP("keyboard_key_Media Play Pause"), "Play/Pause"},
    //% "Browser Search"
    {QT_TRID_NOOP("keyboard_key_Browser Search"), "Browser Search"},
    //% "Mail"
    {QT_TRID_NOOP("keyboard_key_Launch Mail"), "Mail"},
    //% "Volume Up"
    {QT_TRID_NOOP("keyboard_key_Volume Up"), "Volume Up"},
    //% "Mute"
    {QT_TRID_NOOP("keyboard_key_Volume Mute"), "Mute"},
    //% "Stop"
    {QT_TRID_NOOP("keyboard_key_Media Stop"), "Stop"},
    //% "Volume Down"
    {QT_TRID_NOOP("keyboard_key_Volume Down"), "Volume Down"},
    //% "Browser Favorites"
    {QT_TRID_NOOP("keyboard_key_Browser Favorites"), "Browser Favorites"},
    //% "Browser Forward"
    {QT_TRID_NOOP("keyboard_key_Browser ForWard"), "Browser Forward"},
    //% "Browser Back"
    {QT_TRID_NOOP("keyboard_key_Browser Back"), "Browser Back"},
    //% "Previous Track"
    {QT_TRID_NOOP("keyboard_key_Media Prev Track"), "Previous Track"},
    //% "Next Track"
    {QT_TRID_NOOP("keyboard_key_Media Next Track"), "Next Track"},
    //% "My Computer"
    {QT_TRID_NOOP("keyboard_key_Computer"), "My Computer"},
    //% "Browser Refresh"
    {QT_TRID_NOOP("keyboard_key_Browser Refresh"), "Browser Refresh"},
    //% "Media Player"
    {QT_TRID_NOOP("keyboard_key_Launch Media Select"), "Media Player"},
    //% "Power"
    {QT_TRID_NOOP("keyboard_key_Power"), "Power"},
    //% "Sleep"
    {QT_TRID_NOOP("keyboard_key_Sleep"), "Sleep"},
    //% "Wake Up"
    {QT_TRID_NOOP("keyboard_key_Wakeup"), "Wake Up"},
    //% "M1"
    {QT_TRID_NOOP("keyboard_key_M1"), "M1"},
    //% "M2"
    {QT_TRID_NOOP("keyboard_key_M2"), "M2"},
    //% "M3"
    {QT_TRID_NOOP("keyboard_key_M3"), "M3"},
    //% "M4"
    {QT_TRID_NOOP("keyboard_key_M4"), "M4"},
    //% "M5"
    {QT_TRID_NOOP("keyboard_key_M5"), "M5"},
    //% "FN"
    {QT_TRID_NOOP("keyboard_key_FN"), "FN"},
    //% "GM"
    {QT_TRID_NOOP("keyboard_key_GM"), "GM"},
};

const QHash<QByteArray, const char*>& englishById() {
  static const QHash<QByteArray, const char*> map = [] {
    QHash<QByteArray, const char*> m;
    for (const auto& entry : kKeyNames) {
      m.insert(QByteArray(entry.id), entry.english);
    }
    return m;
  }();
  return map;
}

}  // namespace

QString keyNameText(std::string_view nameId) {
  const QByteArray id(nameId.data(), static_cast<qsizetype>(nameId.size()));
  const QString translated = qtTrId(id.constData());
  if (!translated.isEmpty() && translated != QLatin1String(id)) {
    return translated;
  }
  if (const char* english = englishById().value(id, nullptr)) {
    return QString::fromUtf8(english);
  }
  return QString::fromUtf8(id);
}

QString keyPositionLabel(int position) {
  const auto& codes = zr::devices::keyboard::defaultKeyCodes();
  if (position < 0 || static_cast<std::size_t>(position) >= codes.size()) {
    return {};
  }
  const auto& c = codes[static_cast<std::size_t>(position)];
  const auto label = zr::keys::labelForCode(zr::keys::KeyFunctionCode(c[0], c[1], c[2]));
  if (label.kind != zr::keys::KeyLabel::Kind::NameIds) {
    return {};  // no key of its own (unnamed or "close" codes): a blank cap
  }
  QStringList parts;
  for (auto id : label.nameIds) {
    // Only key names make a legend; "close_text" and the like mean the position is empty.
    if (!englishById().contains(QByteArray(id.data(), static_cast<qsizetype>(id.size())))) {
      return {};
    }
    parts << keyNameText(id);
  }
  return parts.join(QLatin1Char('+'));
}

QString keyPositionName(int position, int layoutIndex) {
  if (QString legend = keyPositionLabel(position); !legend.isEmpty()) {
    return legend;
  }
  const KeyboardLayout* layout = KeyboardLayout::forIndex(layoutIndex);
  const KeyShape* shape = layout != nullptr ? layout->key(position) : nullptr;
  if (shape == nullptr) {
    return {};
  }
  // Rows are the distinct tops of the keys; a key's number counts the keys of its row from
  // the left, as the user counts them on the drawing.
  QList<qreal> tops;
  int column = 1;
  for (const KeyShape& other : layout->keys) {
    if (!tops.contains(other.rect.top())) {
      tops << other.rect.top();
    }
    if (qFuzzyCompare(other.rect.top() + 1, shape->rect.top() + 1) &&
        other.rect.left() < shape->rect.left()) {
      ++column;
    }
  }
  std::sort(tops.begin(), tops.end());
  const auto row = tops.indexOf(shape->rect.top()) + 1;
  //% "Unlabelled key, %1 from the left in row %2"
  return qtTrId("keyboard_key_place_text").arg(column).arg(row);
}

}  // namespace zr::controls
