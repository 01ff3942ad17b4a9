/*
 * Maps a device kind code and sub-kind to the id of its name text; the ids are only marked with
 * QT_TRID_NOOP, so callers translate them with qtTrId.
 */
#include "shell/text_ids.h"

namespace zr::shell::texts {

const char* deviceNameTextId(int kind, int subKind) {
  switch (kind) {
    case 1:
      //% "Keyboard"
      return QT_TRID_NOOP("kb_device_name_text");
    case 2:
      //% "Mouse"
      return QT_TRID_NOOP("ms_device_name_text");
    case 3:
      // The sub-kind matters only for kind 3; any sub-kind other than 1 gives the hard pad's name.
      if (subKind == 1) {
        //% "Soft mouse pad"
        return QT_TRID_NOOP("soft_mp_device_name_text");
      }
      //% "Mouse pad"
      return QT_TRID_NOOP("hard_mp_device_name_text");
    case 4:
    case 7:
      //% "Headset"
      return QT_TRID_NOOP("hd_device_name_text");
    case 5:
      //% "Hub"
      return QT_TRID_NOOP("hub_device_name_text");
    default:
      //% "Unknown device"
      return QT_TRID_NOOP("unknow_device_name_text");
  }
}

}  // namespace zr::shell::texts
