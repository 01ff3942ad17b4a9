#include "pages/key_function_names.h"

#include <QHash>
#include <QStringList>
#include <QtGlobal>

#include "controls/key_name_text.h"

namespace zr::pages {
namespace {

struct FunctionNameEntry {
  const char* id;
  const char* english;
};

// The name ids of the page lists and label-only tables with their English text (shown when no
// translation is installed, so a label never shows its bare id). Key names are in
// controls/key_name_text.cpp.
const FunctionNameEntry kFunctionNames[] = {
    //% "Cut"
    {QT_TRID_NOOP("custem_cut"), "Cut"},
    //% "Copy"
    {QT_TRID_NOOP("custem_copy"), "Copy"},
    //% "Paste"
    {QT_TRID_NOOP("custem_paste"), "Paste"},
    //% "Undo"
    {QT_TRID_NOOP("custem_undo"), "Undo"},
    //% "Select all"
    {QT_TRID_NOOP("custem_select_all"), "Select all"},
    //% "Find"
    {QT_TRID_NOOP("custem_find"), "Find"},
    //% "New"
    {QT_TRID_NOOP("custem_new"), "New"},
    //% "Save"
    {QT_TRID_NOOP("custem_save"), "Save"},
    //% "Open"
    {QT_TRID_NOOP("custem_open"), "Open"},
    //% "Left click"
    {QT_TRID_NOOP("mouse_key_left"), "Left click"},
    //% "Middle click"
    {QT_TRID_NOOP("mouse_key_middle"), "Middle click"},
    //% "Right click"
    {QT_TRID_NOOP("mouse_key_right"), "Right click"},
    //% "Forward"
    {QT_TRID_NOOP("mouse_key_forward"), "Forward"},
    //% "Back"
    {QT_TRID_NOOP("mouse_key_back"), "Back"},
    //% "Fire"
    {QT_TRID_NOOP("mouse_key_fire_key"), "Fire"},
    //% "Shortcut key"
    {QT_TRID_NOOP("mouse_key_shortcut_key"), "Shortcut key"},
    //% "Windows key"
    {QT_TRID_NOOP("win_key_text"), "Windows key"},
    //% "Smart key"
    {QT_TRID_NOOP("mouse_key_smart_key"), "Smart key"},
    //% "Off"
    {QT_TRID_NOOP("close_text"), "Off"},
    //% "DPI cycle"
    {QT_TRID_NOOP("mouse_key_DPI_loop"), "DPI cycle"},
    //% "DPI up"
    {QT_TRID_NOOP("mouse_key_DPI_add"), "DPI up"},
    //% "DPI down"
    {QT_TRID_NOOP("mouse_key_DPI_sub"), "DPI down"},
    //% "DPI shift"
    {QT_TRID_NOOP("mouse_key_DPI_shift"), "DPI shift"},
    //% "Show window"
    {QT_TRID_NOOP("show_window"), "Show window"},
    //% "Power off"
    {QT_TRID_NOOP("system_power"), "Power off"},
    //% "Sleep"
    {QT_TRID_NOOP("system_sleep"), "Sleep"},
    //% "Wake up"
    {QT_TRID_NOOP("system_wake_up"), "Wake up"},
    //% "Media player"
    {QT_TRID_NOOP("media_text"), "Media player"},
    //% "Play/Pause"
    {QT_TRID_NOOP("media_play"), "Play/Pause"},
    //% "Stop"
    {QT_TRID_NOOP("media_stop"), "Stop"},
    //% "Previous track"
    {QT_TRID_NOOP("media_prev"), "Previous track"},
    //% "Next track"
    {QT_TRID_NOOP("media_next"), "Next track"},
    //% "Volume down"
    {QT_TRID_NOOP("media_vol_sub"), "Volume down"},
    //% "Volume up"
    {QT_TRID_NOOP("media_vol_add"), "Volume up"},
    //% "Mute"
    {QT_TRID_NOOP("media_mute"), "Mute"},
    //% "Browser home"
    {QT_TRID_NOOP("web_text"), "Browser home"},
    //% "Refresh page"
    {QT_TRID_NOOP("web_refresh"), "Refresh page"},
    //% "Stop loading"
    {QT_TRID_NOOP("wed_stop"), "Stop loading"},
    //% "Page back"
    {QT_TRID_NOOP("wed_back"), "Page back"},
    //% "Page forward"
    {QT_TRID_NOOP("wed_forward"), "Page forward"},
    //% "Favourites"
    {QT_TRID_NOOP("wed_favorite"), "Favourites"},
    //% "Web search"
    {QT_TRID_NOOP("web_search"), "Web search"},
    //% "Computer"
    {QT_TRID_NOOP("media_mypc"), "Computer"},
    //% "Calculator"
    {QT_TRID_NOOP("media_calc"), "Calculator"},
    //% "Mail"
    {QT_TRID_NOOP("media_mail"), "Mail"},
    //% "Wheel up"
    {QT_TRID_NOOP("mouse_key_up_Swing"), "Wheel up"},
    //% "Wheel down"
    {QT_TRID_NOOP("mouse_key_down_Swing"), "Wheel down"},
    //% "Pointer left"
    {QT_TRID_NOOP("mouse_key_left_Swing"), "Pointer left"},
    //% "Pointer right"
    {QT_TRID_NOOP("mouse_key_right_Swing"), "Pointer right"},
};

const QHash<QByteArray, const char*>& englishById() {
  static const QHash<QByteArray, const char*> map = [] {
    QHash<QByteArray, const char*> m;
    for (const auto& entry : kFunctionNames) {
      m.insert(QByteArray(entry.id), entry.english);
    }
    return m;
  }();
  return map;
}

}  // namespace

QString functionNameText(std::string_view nameId) {
  const QByteArray id(nameId.data(), static_cast<qsizetype>(nameId.size()));
  if (const char* english = englishById().value(id, nullptr)) {
    const QString translated = qtTrId(id.constData());
    return !translated.isEmpty() && translated != QLatin1String(id) ? translated
                                                                    : QString::fromUtf8(english);
  }
  return controls::keyNameText(nameId);
}

QString keyLabelText(keys::KeyFunctionCode code, std::span<const std::string> macroNames) {
  const keys::KeyLabel label = keys::labelForCode(code, macroNames);
  switch (label.kind) {
    case keys::KeyLabel::Kind::None:
      return {};
    case keys::KeyLabel::Kind::NameIds: {
      QStringList parts;
      for (std::string_view id : label.nameIds) {
        parts << functionNameText(id);
      }
      return parts.join(QLatin1Char('+'));
    }
    case keys::KeyLabel::Kind::MacroName:
    case keys::KeyLabel::Kind::Text:
      return QString::fromStdString(label.text);
  }
  return {};
}

QString categoryText(KeyCategory category) {
  switch (category) {
    case KeyCategory::Default:
      //% "Default function"
      return qtTrId("keyset_category_default_text");
    case KeyCategory::MouseButton:
      //% "Mouse button"
      return qtTrId("keyset_category_mouse_text");
    case KeyCategory::PointerMove:
      //% "Pointer movement"
      return qtTrId("keyset_category_pointer_text");
    case KeyCategory::WheelMove:
      //% "Wheel movement"
      return qtTrId("keyset_category_wheel_text");
    case KeyCategory::DpiStep:
      //% "DPI"
      return qtTrId("keyset_category_dpi_text");
    case KeyCategory::Fire:
      //% "Fire (repeated click)"
      return qtTrId("keyset_category_fire_text");
    case KeyCategory::KeyboardKey:
      //% "Keyboard key"
      return qtTrId("keyset_category_key_text");
    case KeyCategory::Media:
      //% "Multimedia"
      return qtTrId("keyset_category_media_text");
    case KeyCategory::System:
      //% "System"
      return qtTrId("keyset_category_system_text");
    case KeyCategory::Macro:
      //% "Macro"
      return qtTrId("keyset_category_macro_text");
    case KeyCategory::GunKey:
      //% "Fire key"
      return qtTrId("keyset_category_gun_text");
    case KeyCategory::Combination:
      //% "Key combination"
      return qtTrId("keyset_category_combination_text");
    case KeyCategory::None:
      break;
  }
  return {};
}

QString mouseButtonName(int button) {
  static const char* const kIds[] = {
      //% "Left button"
      QT_TRID_NOOP("mouse_button_name_0"),
      //% "Right button"
      QT_TRID_NOOP("mouse_button_name_1"),
      //% "Wheel button"
      QT_TRID_NOOP("mouse_button_name_2"),
      //% "Front side button"
      QT_TRID_NOOP("mouse_button_name_3"),
      //% "Rear side button"
      QT_TRID_NOOP("mouse_button_name_4"),
      //% "Upper top button"
      QT_TRID_NOOP("mouse_button_name_5"),
      //% "Lower top button"
      QT_TRID_NOOP("mouse_button_name_6"),
      //% "Round top button"
      QT_TRID_NOOP("mouse_button_name_7"),
      //% "Right edge button"
      QT_TRID_NOOP("mouse_button_name_8"),
      //% "Underside button"
      QT_TRID_NOOP("mouse_button_name_9"),
      //% "Left edge button"
      QT_TRID_NOOP("mouse_button_name_10"),
  };
  if (button >= 0 && button < static_cast<int>(std::size(kIds))) {
    return qtTrId(kIds[button]);
  }
  //% "Button %1"
  return qtTrId("mouse_button_name_other").arg(button + 1);
}

QString defaultKeyName(keys::KeyFunctionCode code) {
  for (const keys::KeyNameRow& row : keys::keyNameTable()) {
    if (row.code == code) {
      return functionNameText(row.nameId);
    }
  }
  return {};
}

}  // namespace zr::pages
