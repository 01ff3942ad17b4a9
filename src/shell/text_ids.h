#pragma once
// Text ids the shell keeps the English and Chinese texts for, on behalf of the windows that
// show them: the notices and questions of the pages (shown through showMessage), the names of
// the languages in the language list and the device names of the selector.
//
//   showMessage(this, texts::kNameInUse, false);
//   label->setText(qtTrId(texts::deviceNameTextId(kind, subKind)));

#include <QtGlobal>

namespace zr::shell::texts {

// Questions and notices of the pages.
//% "Keys of this profile play this macro. Delete it and give those keys their default function?"
inline constexpr const char* kMacroInUse = QT_TRID_NOOP("message_text_2");
//% "Delete the selected macro?"
inline constexpr const char* kDeleteMacro = QT_TRID_NOOP("message_text_4");
//% "This name is already in use. Please choose another one."
inline constexpr const char* kNameInUse = QT_TRID_NOOP("message_text_5");
//% "The left-button function must stay on at least one button."
inline constexpr const char* kLastLeftButton = QT_TRID_NOOP("message_text_6");
//% "The macros could not be prepared for the device. The key assignments were still written."
inline constexpr const char* kMacroImageFailed = QT_TRID_NOOP("message_text_7");
// Formatted with the number of events to remove: qtTrId(kMacrosTooLarge).arg(n).
//% "The macros do not fit in the device's memory. Remove at least %1 events and try again."
inline constexpr const char* kMacrosTooLarge = QT_TRID_NOOP("message_text_16");
//% "Restore the default settings? Your changes will be lost."
inline constexpr const char* kRestoreDefaults = QT_TRID_NOOP("message_text_22");
//% "The name cannot be empty."
inline constexpr const char* kNameEmpty = QT_TRID_NOOP("message_text_25");

// The "Language_text" ids of "Language.config"; each language is named in its own script.
//% "English"
inline constexpr const char* kLanguageEnglish = QT_TRID_NOOP("language_english_text");
//% "简体中文"
inline constexpr const char* kLanguageSimplifiedChinese =
    QT_TRID_NOOP("language_simplified_chinese_text");

// The selector's device name for a device kind code (1 keyboard, 2 mouse, 3 mouse pad with
// sub-kind 0 hard and 1 soft, 4 or 7 headset, 5 hub, anything else unknown).
const char* deviceNameTextId(int kind, int subKind = 0);

}  // namespace zr::shell::texts
