<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="message_title_text">
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message id="confirm_btn_text">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="cancel_btn_text">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="close_btn_text">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="about_title_text">
        <source>About ZR Keyboard</source>
        <translation>About ZR Keyboard</translation>
    </message>
    <message id="about_description_text">
        <source>Lighting, keys, macros and profiles for your keyboard, mouse, mouse pad and headset.</source>
        <translation>Lighting, keys, macros and profiles for your keyboard, mouse, mouse pad and headset.</translation>
    </message>
    <message id="software_rev_text">
        <source>Software version: </source>
        <translation>Software version: </translation>
    </message>
    <message id="skin_title_text">
        <source>Background</source>
        <translation>Background</translation>
    </message>
    <message id="skin_image_text">
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message id="skin_color_text">
        <source>Colours</source>
        <translation>Colours</translation>
    </message>
    <message id="skin_reset_text">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="skin_custom_text">
        <source>Custom image…</source>
        <translation>Custom image…</translation>
    </message>
    <message id="skin_custom_dialog_title">
        <source>Choose a background image</source>
        <translation>Choose a background image</translation>
    </message>
    <message id="skin_custom_filter_text">
        <source>PNG images (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message id="skin_image_invalid_text">
        <source>This file cannot be used as a background image.</source>
        <translation>This file cannot be used as a background image.</translation>
    </message>
    <message id="skin_image_name_text">
        <source>Background %1</source>
        <translation>Background %1</translation>
    </message>
    <message id="skin_color_name_text">
        <source>Colour %1</source>
        <translation>Colour %1</translation>
    </message>
    <message id="kb_device_name_text">
        <source>Keyboard</source>
        <translation>Keyboard</translation>
    </message>
    <message id="ms_device_name_text">
        <source>Mouse</source>
        <translation>Mouse</translation>
    </message>
    <message id="hard_mp_device_name_text">
        <source>Mouse pad</source>
        <translation>Mouse pad</translation>
    </message>
    <message id="soft_mp_device_name_text">
        <source>Soft mouse pad</source>
        <translation>Soft mouse pad</translation>
    </message>
    <message id="hd_device_name_text">
        <source>Headset</source>
        <translation>Headset</translation>
    </message>
    <message id="hub_device_name_text">
        <source>Hub</source>
        <translation>Hub</translation>
    </message>
    <message id="unknow_device_name_text">
        <source>Unknown device</source>
        <translation>Unknown device</translation>
    </message>
    <message id="language_english_text">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="language_simplified_chinese_text">
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message id="message_text_2">
        <source>Keys of this profile play this macro. Delete it and give those keys their default function?</source>
        <translation>Keys of this profile play this macro. Delete it and give those keys their default function?</translation>
    </message>
    <message id="message_text_4">
        <source>Delete the selected macro?</source>
        <translation>Delete the selected macro?</translation>
    </message>
    <message id="message_text_5">
        <source>This name is already in use. Please choose another one.</source>
        <translation>This name is already in use. Please choose another one.</translation>
    </message>
    <message id="message_text_6">
        <source>The left-button function must stay on at least one button.</source>
        <translation>The left-button function must stay on at least one button.</translation>
    </message>
    <message id="message_text_7">
        <source>The macros could not be prepared for the device. The key assignments were still written.</source>
        <translation>The macros could not be prepared for the device. The key assignments were still written.</translation>
    </message>
    <message id="message_text_16">
        <source>The macros do not fit in the device&apos;s memory. Remove at least %1 events and try again.</source>
        <translation>The macros do not fit in the device&apos;s memory. Remove at least %1 events and try again.</translation>
    </message>
    <message id="message_text_22">
        <source>Restore the default settings? Your changes will be lost.</source>
        <translation>Restore the default settings? Your changes will be lost.</translation>
    </message>
    <message id="message_text_25">
        <source>The name cannot be empty.</source>
        <translation>The name cannot be empty.</translation>
    </message>
    <message id="demo_keyboard_text">
        <source>Keyboard (cable)</source>
        <translation>Keyboard (cable)</translation>
    </message>
    <message id="demo_keyboard_receiver_text">
        <source>Keyboard receiver (2.4 GHz)</source>
        <translation>Keyboard receiver (2.4 GHz)</translation>
    </message>
    <message id="demo_mouse_text">
        <source>Mouse (cable)</source>
        <translation>Mouse (cable)</translation>
    </message>
    <message id="demo_mouse_receiver_text">
        <source>Mouse receiver (2.4 GHz)</source>
        <translation>Mouse receiver (2.4 GHz)</translation>
    </message>
    <message id="demo_pad_text">
        <source>Mouse pad</source>
        <translation>Mouse pad</translation>
    </message>
    <message id="demo_headset_text">
        <source>Headset</source>
        <translation>Headset</translation>
    </message>
    <message id="demo_devices_menu_text">
        <source>Demo devices</source>
        <translation>Demo devices</translation>
    </message>
    <message id="demo_keyboard_to_cable_text">
        <source>Move the keyboard to its cable</source>
        <translation>Move the keyboard to its cable</translation>
    </message>
    <message id="demo_keyboard_to_receiver_text">
        <source>Move the keyboard to its receiver</source>
        <translation>Move the keyboard to its receiver</translation>
    </message>
    <message id="demo_mouse_to_cable_text">
        <source>Move the mouse to its cable</source>
        <translation>Move the mouse to its cable</translation>
    </message>
    <message id="demo_mouse_to_receiver_text">
        <source>Move the mouse to its receiver</source>
        <translation>Move the mouse to its receiver</translation>
    </message>
    <message id="synchro_device_select_tip">
        <source>Include in synchronised lighting</source>
        <translation>Include in synchronised lighting</translation>
    </message>
    <message id="page_link_name_text">
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message id="page_usb_id_name_text">
        <source>USB ID</source>
        <translation>USB ID</translation>
    </message>
    <message id="page_firmware_name_text">
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message id="page_device_info_name_text">
        <source>Device information</source>
        <translation>Device information</translation>
    </message>
    <message id="page_reading_text">
        <source>Reading the device…</source>
        <translation>Reading the device…</translation>
    </message>
    <message id="page_link_none_text">
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message id="page_link_receiver_text">
        <source>2.4 GHz receiver</source>
        <translation>2.4 GHz receiver</translation>
    </message>
    <message id="page_link_cable_text">
        <source>USB cable</source>
        <translation>USB cable</translation>
    </message>
    <message id="page_device_info_none_text">
        <source>Not available</source>
        <translation>Not available</translation>
    </message>
    <message id="device_wireless_tip">
        <source>Wireless (2.4 GHz receiver)</source>
        <translation>Wireless (2.4 GHz receiver)</translation>
    </message>
    <message id="device_power_charging_tip">
        <source>Charging</source>
        <translation>Charging</translation>
    </message>
    <message id="device_power_full_tip">
        <source>Fully charged</source>
        <translation>Fully charged</translation>
    </message>
    <message id="Phone_type_iphone">
        <source>iPhone charging</source>
        <translation>iPhone charging</translation>
    </message>
    <message id="Phone_type_samsung">
        <source>Samsung phone charging</source>
        <translation>Samsung phone charging</translation>
    </message>
    <message id="Phone_type_other">
        <source>Phone charging</source>
        <translation>Phone charging</translation>
    </message>
    <message id="Phone_type_no_device">
        <source>No phone on the pad</source>
        <translation>No phone on the pad</translation>
    </message>
    <message id="no_device_title_text">
        <source>No device connected</source>
        <translation>No device connected</translation>
    </message>
    <message id="no_device_hint_text">
        <source>Plug in a keyboard, mouse, mouse pad or headset. It appears here as soon as it is found.</source>
        <translation>Plug in a keyboard, mouse, mouse pad or headset. It appears here as soon as it is found.</translation>
    </message>
    <message id="nodevice_ok_btn_text">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="device_select_prev_tip">
        <source>Previous device</source>
        <translation>Previous device</translation>
    </message>
    <message id="device_select_next_tip">
        <source>Next device</source>
        <translation>Next device</translation>
    </message>
    <message id="skinbtn_tip">
        <source>Skin</source>
        <translation>Skin</translation>
    </message>
    <message id="control_light_on_text">
        <source>Lighting: this program</source>
        <translation>Lighting: this program</translation>
    </message>
    <message id="control_light_off_text">
        <source>Lighting: another program</source>
        <translation>Lighting: another program</translation>
    </message>
    <message id="control_light_status_tip">
        <source>Whether this program drives the device lighting or leaves it to another program</source>
        <translation>Whether this program drives the device lighting or leaves it to another program</translation>
    </message>
    <message id="setwnd_menu_text">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="about_menu_text">
        <source>About</source>
        <translation>About</translation>
    </message>
    <message id="exit_menu_text">
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message id="update_no_server_text">
        <source>No update server is set; nothing is sent. Name one as &quot;server&quot; in %1</source>
        <translation>No update server is set; nothing is sent. Name one as &quot;server&quot; in %1</translation>
    </message>
    <message id="update_server_text">
        <source>Update server: %1</source>
        <translation>Update server: %1</translation>
    </message>
    <message id="update_empty_text">
        <source>There is nothing to check.</source>
        <translation>There is nothing to check.</translation>
    </message>
    <message id="setwnd_title_text">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="setwnd_language_heading_text">
        <source>LANGUAGE</source>
        <translation>LANGUAGE</translation>
    </message>
    <message id="setwnd_language_text">
        <source>Language of the program</source>
        <translation>Language of the program</translation>
    </message>
    <message id="setwnd_updates_heading_text">
        <source>UPDATES AND VERSIONS</source>
        <translation>UPDATES AND VERSIONS</translation>
    </message>
    <message id="update_partly_up_to_date_text">
        <source>%1 of %2 items could not be checked; the others are up to date.</source>
        <translation>%1 of %2 items could not be checked; the others are up to date.</translation>
    </message>
    <message id="update_stop_btn_text">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="update_check_btn_text">
        <source>Check again</source>
        <translation>Check again</translation>
    </message>
    <message id="update_name_column_text">
        <source>Item</source>
        <translation>Item</translation>
    </message>
    <message id="update_installed_column_text">
        <source>Installed</source>
        <translation>Installed</translation>
    </message>
    <message id="update_available_column_text">
        <source>Available</source>
        <translation>Available</translation>
    </message>
    <message id="update_state_column_text">
        <source>State</source>
        <translation>State</translation>
    </message>
    <message id="update_confirm_title_text">
        <source>Update the ticked items?</source>
        <translation>Update the ticked items?</translation>
    </message>
    <message id="update_confirm_text">
        <source>The application&apos;s download page opens in your browser; this program downloads and runs nothing. Firmware updates come through the desktop&apos;s firmware service.</source>
        <translation>The application&apos;s download page opens in your browser; this program downloads and runs nothing. Firmware updates come through the desktop&apos;s firmware service.</translation>
    </message>
    <message id="update_ok_btn_text">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="update_back_btn_text">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="update_fw_and_ap_text">
        <source>Update ticked items</source>
        <translation>Update ticked items</translation>
    </message>
    <message id="update_application_text">
        <source>Application</source>
        <translation>Application</translation>
    </message>
    <message id="update_page_opened_text">
        <source>The download page was opened in your browser</source>
        <translation>The download page was opened in your browser</translation>
    </message>
    <message id="LessUpdateText">
        <source>Older than the installed version</source>
        <translation>Older than the installed version</translation>
    </message>
    <message id="NeedUpdateText">
        <source>A newer version is available</source>
        <translation>A newer version is available</translation>
    </message>
    <message id="DownloadWaitText">
        <source>Waiting</source>
        <translation>Waiting</translation>
    </message>
    <message id="DownloadIngText">
        <source>Downloading</source>
        <translation>Downloading</translation>
    </message>
    <message id="DownloadOkText">
        <source>Downloaded</source>
        <translation>Downloaded</translation>
    </message>
    <message id="UpdateIngText">
        <source>Updating</source>
        <translation>Updating</translation>
    </message>
    <message id="UpdateOkText">
        <source>Up to date</source>
        <translation>Up to date</translation>
    </message>
    <message id="UpdateFailText">
        <source>The update failed</source>
        <translation>The update failed</translation>
    </message>
    <message id="UpdateCheckFailText">
        <source>The check failed</source>
        <translation>The check failed</translation>
    </message>
    <message id="UpdateNoServerText">
        <source>No update server is configured</source>
        <translation>No update server is configured</translation>
    </message>
    <message id="UpdateNoLinkText">
        <source>The update server could not be reached</source>
        <translation>The update server could not be reached</translation>
    </message>
    <message id="UpdateInsecureText">
        <source>The update server is not reached over a secure (https) address</source>
        <translation>The update server is not reached over a secure (https) address</translation>
    </message>
    <message id="UpdateCertificateText">
        <source>The update server&apos;s certificate was refused</source>
        <translation>The update server&apos;s certificate was refused</translation>
    </message>
    <message id="UpdateServerErrorText">
        <source>The update server answered with an error</source>
        <translation>The update server answered with an error</translation>
    </message>
    <message id="UpdateBadReplyText">
        <source>The update server&apos;s answer could not be read</source>
        <translation>The update server&apos;s answer could not be read</translation>
    </message>
    <message id="UpdateTooLargeText">
        <source>The update server&apos;s answer was too large</source>
        <translation>The update server&apos;s answer was too large</translation>
    </message>
    <message id="UpdateTimeoutText">
        <source>The update server stopped answering</source>
        <translation>The update server stopped answering</translation>
    </message>
    <message id="UpdateCancelledText">
        <source>The check was stopped</source>
        <translation>The check was stopped</translation>
    </message>
    <message id="UpdateFirmwareServiceText">
        <source>Firmware updates come through the desktop&apos;s firmware service</source>
        <translation>Firmware updates come through the desktop&apos;s firmware service</translation>
    </message>
    <message id="GetUpdateInfoText">
        <source>Checking for updates</source>
        <translation>Checking for updates</translation>
    </message>
    <message id="HaveUpdateInfoText">
        <source>Updates are available</source>
        <translation>Updates are available</translation>
    </message>
    <message id="NoUpdateInfoText">
        <source>No update information could be found</source>
        <translation>No update information could be found</translation>
    </message>
    <message id="ISUpdateINGText">
        <source>An update is being installed</source>
        <translation>An update is being installed</translation>
    </message>
    <message id="UpdateIsLastText">
        <source>Everything is up to date. Last check: </source>
        <translation>Everything is up to date. Last check: </translation>
    </message>
    <message id="UpdateOpenPageText">
        <source>Open the download page</source>
        <translation>Open the download page</translation>
    </message>
    <message id="keyboard_key_LCtrl">
        <source>Left Ctrl</source>
        <translation>Left Ctrl</translation>
    </message>
    <message id="keyboard_key_LShift">
        <source>Left Shift</source>
        <translation>Left Shift</translation>
    </message>
    <message id="keyboard_key_LAlt">
        <source>Left Alt</source>
        <translation>Left Alt</translation>
    </message>
    <message id="keyboard_key_LWin">
        <source>Left Win</source>
        <translation>Left Win</translation>
    </message>
    <message id="keyboard_key_RCtrl">
        <source>Right Ctrl</source>
        <translation>Right Ctrl</translation>
    </message>
    <message id="keyboard_key_RShift">
        <source>Right Shift</source>
        <translation>Right Shift</translation>
    </message>
    <message id="keyboard_key_RAlt">
        <source>Right Alt</source>
        <translation>Right Alt</translation>
    </message>
    <message id="keyboard_key_RWin">
        <source>Right Win</source>
        <translation>Right Win</translation>
    </message>
    <message id="keyboard_key_A">
        <source>A</source>
        <translation>A</translation>
    </message>
    <message id="keyboard_key_B">
        <source>B</source>
        <translation>B</translation>
    </message>
    <message id="keyboard_key_C">
        <source>C</source>
        <translation>C</translation>
    </message>
    <message id="keyboard_key_D">
        <source>D</source>
        <translation>D</translation>
    </message>
    <message id="keyboard_key_E">
        <source>E</source>
        <translation>E</translation>
    </message>
    <message id="keyboard_key_F">
        <source>F</source>
        <translation>F</translation>
    </message>
    <message id="keyboard_key_G">
        <source>G</source>
        <translation>G</translation>
    </message>
    <message id="keyboard_key_H">
        <source>H</source>
        <translation>H</translation>
    </message>
    <message id="keyboard_key_I">
        <source>I</source>
        <translation>I</translation>
    </message>
    <message id="keyboard_key_J">
        <source>J</source>
        <translation>J</translation>
    </message>
    <message id="keyboard_key_K">
        <source>K</source>
        <translation>K</translation>
    </message>
    <message id="keyboard_key_L">
        <source>L</source>
        <translation>L</translation>
    </message>
    <message id="keyboard_key_M">
        <source>M</source>
        <translation>M</translation>
    </message>
    <message id="keyboard_key_N">
        <source>N</source>
        <translation>N</translation>
    </message>
    <message id="keyboard_key_O">
        <source>O</source>
        <translation>O</translation>
    </message>
    <message id="keyboard_key_P">
        <source>P</source>
        <translation>P</translation>
    </message>
    <message id="keyboard_key_Q">
        <source>Q</source>
        <translation>Q</translation>
    </message>
    <message id="keyboard_key_R">
        <source>R</source>
        <translation>R</translation>
    </message>
    <message id="keyboard_key_S">
        <source>S</source>
        <translation>S</translation>
    </message>
    <message id="keyboard_key_T">
        <source>T</source>
        <translation>T</translation>
    </message>
    <message id="keyboard_key_U">
        <source>U</source>
        <translation>U</translation>
    </message>
    <message id="keyboard_key_V">
        <source>V</source>
        <translation>V</translation>
    </message>
    <message id="keyboard_key_W">
        <source>W</source>
        <translation>W</translation>
    </message>
    <message id="keyboard_key_X">
        <source>X</source>
        <translation>X</translation>
    </message>
    <message id="keyboard_key_Y">
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message id="keyboard_key_Z">
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message id="keyboard_key_1">
        <source>1</source>
        <translation>1</translation>
    </message>
    <message id="keyboard_key_2">
        <source>2</source>
        <translation>2</translation>
    </message>
    <message id="keyboard_key_3">
        <source>3</source>
        <translation>3</translation>
    </message>
    <message id="keyboard_key_4">
        <source>4</source>
        <translation>4</translation>
    </message>
    <message id="keyboard_key_5">
        <source>5</source>
        <translation>5</translation>
    </message>
    <message id="keyboard_key_6">
        <source>6</source>
        <translation>6</translation>
    </message>
    <message id="keyboard_key_7">
        <source>7</source>
        <translation>7</translation>
    </message>
    <message id="keyboard_key_8">
        <source>8</source>
        <translation>8</translation>
    </message>
    <message id="keyboard_key_9">
        <source>9</source>
        <translation>9</translation>
    </message>
    <message id="keyboard_key_0">
        <source>0</source>
        <translation>0</translation>
    </message>
    <message id="keyboard_key_Enter">
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message id="keyboard_key_Esc">
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message id="keyboard_key_BackSpace">
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message id="keyboard_key_Tab">
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message id="keyboard_key_Space">
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message id="keyboard_key_-">
        <source>-</source>
        <translation>-</translation>
    </message>
    <message id="keyboard_key_=">
        <source>=</source>
        <translation>=</translation>
    </message>
    <message id="keyboard_key_[">
        <source>[</source>
        <translation>[</translation>
    </message>
    <message id="keyboard_key_]">
        <source>]</source>
        <translation>]</translation>
    </message>
    <message id="keyboard_key_xiegang">
        <source>\</source>
        <translation>\</translation>
    </message>
    <message id="keyboard_key_;">
        <source>;</source>
        <translation>;</translation>
    </message>
    <message id="keyboard_key_'">
        <source>&apos;</source>
        <translation>&apos;</translation>
    </message>
    <message id="keyboard_key_`">
        <source>`</source>
        <translation>`</translation>
    </message>
    <message id="keyboard_key_&lt;">
        <source>,</source>
        <translation>,</translation>
    </message>
    <message id="keyboard_key_.">
        <source>.</source>
        <translation>.</translation>
    </message>
    <message id="keyboard_key_/">
        <source>/</source>
        <translation>/</translation>
    </message>
    <message id="keyboard_key_Caplk">
        <source>Caps Lock</source>
        <translation>Caps Lock</translation>
    </message>
    <message id="keyboard_key_F1">
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message id="keyboard_key_F2">
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message id="keyboard_key_F3">
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message id="keyboard_key_F4">
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message id="keyboard_key_F5">
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message id="keyboard_key_F6">
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message id="keyboard_key_F7">
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message id="keyboard_key_F8">
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message id="keyboard_key_F9">
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message id="keyboard_key_F10">
        <source>F10</source>
        <translation>F10</translation>
    </message>
    <message id="keyboard_key_F11">
        <source>F11</source>
        <translation>F11</translation>
    </message>
    <message id="keyboard_key_F12">
        <source>F12</source>
        <translation>F12</translation>
    </message>
    <message id="keyboard_key_Print Scr">
        <source>Print Screen</source>
        <translation>Print Screen</translation>
    </message>
    <message id="keyboard_key_Scroll Lock">
        <source>Scroll Lock</source>
        <translation>Scroll Lock</translation>
    </message>
    <message id="keyboard_key_Pause">
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message id="keyboard_key_Insert">
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message id="keyboard_key_Home">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="keyboard_key_Page Up">
        <source>Page Up</source>
        <translation>Page Up</translation>
    </message>
    <message id="keyboard_key_Delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="keyboard_key_End">
        <source>End</source>
        <translation>End</translation>
    </message>
    <message id="keyboard_key_Page Down">
        <source>Page Down</source>
        <translation>Page Down</translation>
    </message>
    <message id="keyboard_key_Right">
        <source>→</source>
        <translation>→</translation>
    </message>
    <message id="keyboard_key_Left">
        <source>←</source>
        <translation>←</translation>
    </message>
    <message id="keyboard_key_Down">
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message id="keyboard_key_Up">
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message id="keyboard_key_Num Lock">
        <source>Num Lock</source>
        <translation>Num Lock</translation>
    </message>
    <message id="keyboard_key_Num /">
        <source>Num /</source>
        <translation>Num /</translation>
    </message>
    <message id="keyboard_key_Num *">
        <source>Num *</source>
        <translation>Num *</translation>
    </message>
    <message id="keyboard_key_Num -">
        <source>Num -</source>
        <translation>Num -</translation>
    </message>
    <message id="keyboard_key_Num +">
        <source>Num +</source>
        <translation>Num +</translation>
    </message>
    <message id="keyboard_key_Num Enter">
        <source>Num Enter</source>
        <translation>Num Enter</translation>
    </message>
    <message id="keyboard_key_Num 1">
        <source>Num 1</source>
        <translation>Num 1</translation>
    </message>
    <message id="keyboard_key_Num 2">
        <source>Num 2</source>
        <translation>Num 2</translation>
    </message>
    <message id="keyboard_key_Num 3">
        <source>Num 3</source>
        <translation>Num 3</translation>
    </message>
    <message id="keyboard_key_Num 4">
        <source>Num 4</source>
        <translation>Num 4</translation>
    </message>
    <message id="keyboard_key_Num 5">
        <source>Num 5</source>
        <translation>Num 5</translation>
    </message>
    <message id="keyboard_key_Num 6">
        <source>Num 6</source>
        <translation>Num 6</translation>
    </message>
    <message id="keyboard_key_Num 7">
        <source>Num 7</source>
        <translation>Num 7</translation>
    </message>
    <message id="keyboard_key_Num 8">
        <source>Num 8</source>
        <translation>Num 8</translation>
    </message>
    <message id="keyboard_key_Num 9">
        <source>Num 9</source>
        <translation>Num 9</translation>
    </message>
    <message id="keyboard_key_Num 0">
        <source>Num 0</source>
        <translation>Num 0</translation>
    </message>
    <message id="keyboard_key_Decimal">
        <source>Num .</source>
        <translation>Num .</translation>
    </message>
    <message id="keyboard_key_App">
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message id="keyboard_key_K45">
        <source>\</source>
        <translation>\</translation>
    </message>
    <message id="keyboard_key_K56">
        <source>Ro</source>
        <translation>Ro</translation>
    </message>
    <message id="keyboard_key_K14">
        <source>¥</source>
        <translation>¥</translation>
    </message>
    <message id="keyboard_key_K107">
        <source>Num ,</source>
        <translation>Num ,</translation>
    </message>
    <message id="keyboard_key_K131">
        <source>Muhenkan</source>
        <translation>Muhenkan</translation>
    </message>
    <message id="keyboard_key_K132">
        <source>Henkan</source>
        <translation>Henkan</translation>
    </message>
    <message id="keyboard_key_K133">
        <source>Kana</source>
        <translation>Kana</translation>
    </message>
    <message id="keyboard_key_K150">
        <source>Hanja</source>
        <translation>Hanja</translation>
    </message>
    <message id="keyboard_key_K151">
        <source>Hangul</source>
        <translation>Hangul</translation>
    </message>
    <message id="keyboard_key_K42">
        <source>#</source>
        <translation>#</translation>
    </message>
    <message id="keyboard_key_Launch App2">
        <source>Calculator</source>
        <translation>Calculator</translation>
    </message>
    <message id="keyboard_key_Browaer Home">
        <source>Browser Home</source>
        <translation>Browser Home</translation>
    </message>
    <message id="keyboard_key_Media Play Pause">
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message id="keyboard_key_Browser Search">
        <source>Browser Search</source>
        <translation>Browser Search</translation>
    </message>
    <message id="keyboard_key_Launch Mail">
        <source>Mail</source>
        <translation>Mail</translation>
    </message>
    <message id="keyboard_key_Volume Up">
        <source>Volume Up</source>
        <translation>Volume Up</translation>
    </message>
    <message id="keyboard_key_Volume Mute">
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message id="keyboard_key_Media Stop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="keyboard_key_Volume Down">
        <source>Volume Down</source>
        <translation>Volume Down</translation>
    </message>
    <message id="keyboard_key_Browser Favorites">
        <source>Browser Favorites</source>
        <translation>Browser Favorites</translation>
    </message>
    <message id="keyboard_key_Browser ForWard">
        <source>Browser Forward</source>
        <translation>Browser Forward</translation>
    </message>
    <message id="keyboard_key_Browser Back">
        <source>Browser Back</source>
        <translation>Browser Back</translation>
    </message>
    <message id="keyboard_key_Media Prev Track">
        <source>Previous Track</source>
        <translation>Previous Track</translation>
    </message>
    <message id="keyboard_key_Media Next Track">
        <source>Next Track</source>
        <translation>Next Track</translation>
    </message>
    <message id="keyboard_key_Computer">
        <source>My Computer</source>
        <translation>My Computer</translation>
    </message>
    <message id="keyboard_key_Browser Refresh">
        <source>Browser Refresh</source>
        <translation>Browser Refresh</translation>
    </message>
    <message id="keyboard_key_Launch Media Select">
        <source>Media Player</source>
        <translation>Media Player</translation>
    </message>
    <message id="keyboard_key_Power">
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message id="keyboard_key_Sleep">
        <source>Sleep</source>
        <translation>Sleep</translation>
    </message>
    <message id="keyboard_key_Wakeup">
        <source>Wake Up</source>
        <translation>Wake Up</translation>
    </message>
    <message id="keyboard_key_M1">
        <source>M1</source>
        <translation>M1</translation>
    </message>
    <message id="keyboard_key_M2">
        <source>M2</source>
        <translation>M2</translation>
    </message>
    <message id="keyboard_key_M3">
        <source>M3</source>
        <translation>M3</translation>
    </message>
    <message id="keyboard_key_M4">
        <source>M4</source>
        <translation>M4</translation>
    </message>
    <message id="keyboard_key_M5">
        <source>M5</source>
        <translation>M5</translation>
    </message>
    <message id="keyboard_key_FN">
        <source>FN</source>
        <translation>FN</translation>
    </message>
    <message id="keyboard_key_GM">
        <source>GM</source>
        <translation>GM</translation>
    </message>
    <message id="sdk_server_switch_text">
        <source>Let other lighting programs control the devices</source>
        <translation>Let other lighting programs control the devices</translation>
    </message>
    <message id="sdk_server_switch_tip">
        <source>Other programs on this computer reach the devices on 127.0.0.1:6742</source>
        <translation>Other programs on this computer reach the devices on 127.0.0.1:6742</translation>
    </message>
    <message id="sdk_server_refused_text">
        <source>Other lighting programs cannot be let in: %1</source>
        <translation>Other lighting programs cannot be let in: %1</translation>
    </message>
    <message id="setbtn_tip">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="sdk_client_unnamed_text">
        <source>a connected program</source>
        <translation>a connected program</translation>
    </message>
    <message id="control_light_sdk_text">
        <source>Lighting: %1</source>
        <translation>Lighting: %1</translation>
    </message>
    <message id="control_light_sdk_tip">
        <source>A lighting program connected to this one drives the devices: %1</source>
        <translation>A lighting program connected to this one drives the devices: %1</translation>
    </message>
    <message id="page_section_device_text">
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message id="colour_window_title_text">
        <source>Choose a colour</source>
        <translation>Choose a colour</translation>
    </message>
    <message id="colour_window_presets_text">
        <source>Presets</source>
        <translation>Presets</translation>
    </message>
    <message id="colour_window_favourites_text">
        <source>Favourites (select one, then pick a colour to keep it)</source>
        <translation>Favourites (select one, then pick a colour to keep it)</translation>
    </message>
    <message id="colour_window_ok_text">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="colour_window_cancel_text">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="light_mode_wave">
        <source>Wave</source>
        <translation>Wave</translation>
    </message>
    <message id="light_mode_spectrum">
        <source>Spectrum</source>
        <translation>Spectrum</translation>
    </message>
    <message id="light_mode_breathing">
        <source>Breathing</source>
        <translation>Breathing</translation>
    </message>
    <message id="light_mode_static">
        <source>Static</source>
        <translation>Static</translation>
    </message>
    <message id="light_mode_flash">
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message id="light_mode_marquee">
        <source>Marquee</source>
        <translation>Marquee</translation>
    </message>
    <message id="light_mode_reactive">
        <source>Reactive</source>
        <translation>Reactive</translation>
    </message>
    <message id="light_mode_colour_cycle">
        <source>Colour cycle</source>
        <translation>Colour cycle</translation>
    </message>
    <message id="light_mode_neon">
        <source>Neon</source>
        <translation>Neon</translation>
    </message>
    <message id="light_mode_off">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="light_mode_reserved_0">
        <source>Reserved 0</source>
        <translation>Reserved 0</translation>
    </message>
    <message id="light_mode_ripple">
        <source>Ripple</source>
        <translation>Ripple</translation>
    </message>
    <message id="light_mode_ring">
        <source>Ring</source>
        <translation>Ring</translation>
    </message>
    <message id="light_mode_gradient">
        <source>Gradient</source>
        <translation>Gradient</translation>
    </message>
    <message id="light_mode_rain">
        <source>Rain</source>
        <translation>Rain</translation>
    </message>
    <message id="light_mode_snake">
        <source>Snake</source>
        <translation>Snake</translation>
    </message>
    <message id="light_mode_fireworks">
        <source>Fireworks</source>
        <translation>Fireworks</translation>
    </message>
    <message id="light_mode_cross">
        <source>Cross</source>
        <translation>Cross</translation>
    </message>
    <message id="light_mode_star">
        <source>Star</source>
        <translation>Star</translation>
    </message>
    <message id="light_mode_trace">
        <source>Trace</source>
        <translation>Trace</translation>
    </message>
    <message id="light_mode_ripple_wide">
        <source>Wide ripple</source>
        <translation>Wide ripple</translation>
    </message>
    <message id="light_mode_scan">
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message id="light_mode_radar">
        <source>Radar</source>
        <translation>Radar</translation>
    </message>
    <message id="light_mode_vertical_wave">
        <source>Vertical wave</source>
        <translation>Vertical wave</translation>
    </message>
    <message id="light_mode_raindrop">
        <source>Raindrop</source>
        <translation>Raindrop</translation>
    </message>
    <message id="light_mode_custom">
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message id="light_mode_sidewind">
        <source>Sidewind</source>
        <translation>Sidewind</translation>
    </message>
    <message id="light_mode_reserved_24">
        <source>Reserved 24</source>
        <translation>Reserved 24</translation>
    </message>
    <message id="light_mode_reserved_25">
        <source>Reserved 25</source>
        <translation>Reserved 25</translation>
    </message>
    <message id="light_mode_breathing_four">
        <source>Breathing, four colours</source>
        <translation>Breathing, four colours</translation>
    </message>
    <message id="light_mode_flash_four">
        <source>Flash, four colours</source>
        <translation>Flash, four colours</translation>
    </message>
    <message id="light_mode_music_visual">
        <source>Music</source>
        <translation>Music</translation>
    </message>
    <message id="light_mode_music_colour">
        <source>Music colour</source>
        <translation>Music colour</translation>
    </message>
    <message id="light_mode_reserved_31">
        <source>Reserved 31</source>
        <translation>Reserved 31</translation>
    </message>
    <message id="light_mode_reserved_32">
        <source>Reserved 32</source>
        <translation>Reserved 32</translation>
    </message>
    <message id="light_mode_reserved_33">
        <source>Reserved 33</source>
        <translation>Reserved 33</translation>
    </message>
    <message id="light_mode_reserved_34">
        <source>Reserved 34</source>
        <translation>Reserved 34</translation>
    </message>
    <message id="light_mode_reserved_35">
        <source>Reserved 35</source>
        <translation>Reserved 35</translation>
    </message>
    <message id="light_mode_reserved_36">
        <source>Reserved 36</source>
        <translation>Reserved 36</translation>
    </message>
    <message id="light_mode_reserved_37">
        <source>Reserved 37</source>
        <translation>Reserved 37</translation>
    </message>
    <message id="light_mode_reserved_38">
        <source>Reserved 38</source>
        <translation>Reserved 38</translation>
    </message>
    <message id="light_mode_reserved_39">
        <source>Reserved 39</source>
        <translation>Reserved 39</translation>
    </message>
    <message id="light_mode_row_wave">
        <source>Row wave</source>
        <translation>Row wave</translation>
    </message>
    <message id="light_mode_aurora">
        <source>Aurora</source>
        <translation>Aurora</translation>
    </message>
    <message id="light_mode_wave_pulse">
        <source>Wave pulse</source>
        <translation>Wave pulse</translation>
    </message>
    <message id="light_mode_tide">
        <source>Tide</source>
        <translation>Tide</translation>
    </message>
    <message id="light_mode_wheel_colour">
        <source>Colour wheel</source>
        <translation>Colour wheel</translation>
    </message>
    <message id="light_mode_vertical_pulse">
        <source>Vertical pulse</source>
        <translation>Vertical pulse</translation>
    </message>
    <message id="light_mode_reserved_6">
        <source>Reserved 6</source>
        <translation>Reserved 6</translation>
    </message>
    <message id="light_mode_reserved_7">
        <source>Reserved 7</source>
        <translation>Reserved 7</translation>
    </message>
    <message id="page_section_lighting_text">
        <source>Lighting</source>
        <translation>Lighting</translation>
    </message>
    <message id="light_effect_name_text">
        <source>Effect</source>
        <translation>Effect</translation>
    </message>
    <message id="light_custom_group_text">
        <source>Key colours</source>
        <translation>Key colours</translation>
    </message>
    <message id="light_zzcc_name_text">
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message id="light_brightness_text">
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message id="light_speed_text">
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message id="light_direction_text">
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message id="light_colour_text">
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message id="light_audio_mode_text">
        <source>Music style</source>
        <translation>Music style</translation>
    </message>
    <message id="light_custom_hint_text">
        <source>Select keys on the drawing (drag to select several), then pick their colour.</source>
        <translation>Select keys on the drawing (drag to select several), then pick their colour.</translation>
    </message>
    <message id="light_multicolour_text">
        <source>Multicolour</source>
        <translation>Multicolour</translation>
    </message>
    <message id="light_apply_all_text">
        <source>Apply to all devices</source>
        <translation>Apply to all devices</translation>
    </message>
    <message id="light_more_colours_text">
        <source>More colours…</source>
        <translation>More colours…</translation>
    </message>
    <message id="light_audio_fg_text">
        <source>Lit keys</source>
        <translation>Lit keys</translation>
    </message>
    <message id="light_audio_bg_text">
        <source>Background</source>
        <translation>Background</translation>
    </message>
    <message id="light_audio_rainbow_text">
        <source>Rainbow</source>
        <translation>Rainbow</translation>
    </message>
    <message id="light_music_window_text">
        <source>Music colours…</source>
        <translation>Music colours…</translation>
    </message>
    <message id="light_custom_set_text">
        <source>Set %1</source>
        <translation>Set %1</translation>
    </message>
    <message id="light_audio_mode_0_text">
        <source>Spectrum bars</source>
        <translation>Spectrum bars</translation>
    </message>
    <message id="light_audio_mode_1_text">
        <source>Level meter</source>
        <translation>Level meter</translation>
    </message>
    <message id="light_audio_mode_2_text">
        <source>Beat waves</source>
        <translation>Beat waves</translation>
    </message>
    <message id="light_audio_mode_3_text">
        <source>Rainbow pulse</source>
        <translation>Rainbow pulse</translation>
    </message>
    <message id="light_audio_mode_4_text">
        <source>Centre bars</source>
        <translation>Centre bars</translation>
    </message>
    <message id="light_audio_mode_5_text">
        <source>Rising keys</source>
        <translation>Rising keys</translation>
    </message>
    <message id="light_audio_mode_6_text">
        <source>Sparkle</source>
        <translation>Sparkle</translation>
    </message>
    <message id="light_music_no_server_text">
        <source>No sound server could be reached, so the keyboard cannot follow the music. Start PulseAudio or PipeWire and choose the mode again.</source>
        <translation>No sound server could be reached, so the keyboard cannot follow the music. Start PulseAudio or PipeWire and choose the mode again.</translation>
    </message>
    <message id="light_set_right_to_left_text">
        <source>Right to left</source>
        <translation>Right to left</translation>
    </message>
    <message id="light_set_left_to_right_text">
        <source>Left to right</source>
        <translation>Left to right</translation>
    </message>
    <message id="light_set_outside_to_inside_text">
        <source>Outside in</source>
        <translation>Outside in</translation>
    </message>
    <message id="light_set_inside_to_outside_text">
        <source>Inside out</source>
        <translation>Inside out</translation>
    </message>
    <message id="light_set_down_to_up_text">
        <source>Bottom to top</source>
        <translation>Bottom to top</translation>
    </message>
    <message id="light_set_up_to_down_text">
        <source>Top to bottom</source>
        <translation>Top to bottom</translation>
    </message>
    <message id="light_write_failed_text">
        <source>The lighting could not be written to the device. Your saved profile was not changed.</source>
        <translation>The lighting could not be written to the device. Your saved profile was not changed.</translation>
    </message>
    <message id="hs_tab_equaliser">
        <source>Equaliser</source>
        <translation>Equaliser</translation>
    </message>
    <message id="hs_eq_preset_n">
        <source>Preset %1</source>
        <translation>Preset %1</translation>
    </message>
    <message id="hs_eq_custom">
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message id="hs_eq_my_equalisers">
        <source>My equalisers</source>
        <translation>My equalisers</translation>
    </message>
    <message id="hs_eq_name_placeholder">
        <source>Name for a new equaliser</source>
        <translation>Name for a new equaliser</translation>
    </message>
    <message id="hs_eq_save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="hs_eq_delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="hs_eq_bands">
        <source>Bands (Hz)</source>
        <translation>Bands (Hz)</translation>
    </message>
    <message id="hs_audio_no_card">
        <source>No sound card of this headset was found on this system, so its audio settings are unavailable. Connect the headset by USB to change them.</source>
        <translation>No sound card of this headset was found on this system, so its audio settings are unavailable. Connect the headset by USB to change them.</translation>
    </message>
    <message id="hs_eq_stored_only">
        <source>The equaliser is stored in the profile but not applied to the sound on this system.</source>
        <translation>The equaliser is stored in the profile but not applied to the sound on this system.</translation>
    </message>
    <message id="hs_eq_stored_no_pipewire">
        <source>Stored only: no PipeWire sound server runs here, so the equaliser is kept in the profile but not applied to the sound.</source>
        <translation>Stored only: no PipeWire sound server runs here, so the equaliser is kept in the profile but not applied to the sound.</translation>
    </message>
    <message id="hs_eq_no_default_output">
        <source>none</source>
        <translation>none</translation>
    </message>
    <message id="hs_eq_stored_server_gone">
        <source>Stored only: the PipeWire sound server stopped. The equaliser is applied again when it is back.</source>
        <translation>Stored only: the PipeWire sound server stopped. The equaliser is applied again when it is back.</translation>
    </message>
    <message id="hs_eq_stored_no_output">
        <source>Stored only: PipeWire does not list the headset's output now.</source>
        <translation>Stored only: PipeWire does not list the headset's output now.</translation>
    </message>
    <message id="hs_eq_stored_failed">
        <source>Stored only: the equaliser filter could not start (%1).</source>
        <translation>Stored only: the equaliser filter could not start (%1).</translation>
    </message>
    <message id="hs_eq_starting">
        <source>Starting the equaliser on %1…</source>
        <translation>Starting the equaliser on %1…</translation>
    </message>
    <message id="hs_eq_off_on_host">
        <source>The equaliser is off: %1 plays the sound unchanged. Default output: %2.</source>
        <translation>The equaliser is off: %1 plays the sound unchanged. Default output: %2.</translation>
    </message>
    <message id="hs_eq_applied">
        <source>Applied to %1. Default output: %2.</source>
        <translation>Applied to %1. Default output: %2.</translation>
    </message>
    <message id="hs_eq_list_full">
        <source>No more than 20 equalisers can be kept. Delete one to save another.</source>
        <translation>No more than 20 equalisers can be kept. Delete one to save another.</translation>
    </message>
    <message id="hs_tab_microphone">
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message id="hs_mic_on">
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message id="hs_monitor_on">
        <source>Hear yourself</source>
        <translation>Hear yourself</translation>
    </message>
    <message id="hs_voice_effect_on">
        <source>Voice effect</source>
        <translation>Voice effect</translation>
    </message>
    <message id="hs_voice_effect_n">
        <source>Effect %1</source>
        <translation>Effect %1</translation>
    </message>
    <message id="hs_voice_stored_only">
        <source>Voice effects are stored in the profile but not applied to the sound on this system.</source>
        <translation>Voice effects are stored in the profile but not applied to the sound on this system.</translation>
    </message>
    <message id="hs_noise_suppression_on">
        <source>Noise suppression</source>
        <translation>Noise suppression</translation>
    </message>
    <message id="hs_echo_cancellation_on">
        <source>Echo cancellation</source>
        <translation>Echo cancellation</translation>
    </message>
    <message id="hs_mic_processing_stored_no_pipewire">
        <source>Stored only: no PipeWire sound server runs here, so noise suppression and echo cancellation are kept in the profile but not applied to the microphone.</source>
        <translation>Stored only: no PipeWire sound server runs here, so noise suppression and echo cancellation are kept in the profile but not applied to the microphone.</translation>
    </message>
    <message id="hs_mic_processing_not_installed">
        <source>Stored only: this system&apos;s PipeWire has no echo-cancel module with WebRTC processing, so noise suppression and echo cancellation are not applied.</source>
        <translation>Stored only: this system's PipeWire has no echo-cancel module with WebRTC processing, so noise suppression and echo cancellation are not applied.</translation>
    </message>
    <message id="hs_mic_processing_server_gone">
        <source>Stored only: the PipeWire sound server stopped. The microphone is processed again when it is back.</source>
        <translation>Stored only: the PipeWire sound server stopped. The microphone is processed again when it is back.</translation>
    </message>
    <message id="hs_mic_processing_no_input">
        <source>Stored only: PipeWire does not list the headset&apos;s microphone now.</source>
        <translation>Stored only: PipeWire does not list the headset's microphone now.</translation>
    </message>
    <message id="hs_mic_processing_failed">
        <source>Stored only: the microphone&apos;s processing could not start (%1).</source>
        <translation>Stored only: the microphone's processing could not start (%1).</translation>
    </message>
    <message id="hs_mic_processing_starting">
        <source>Starting %1…</source>
        <translation>Starting %1…</translation>
    </message>
    <message id="hs_mic_no_default_input">
        <source>none</source>
        <translation>none</translation>
    </message>
    <message id="hs_mic_processing_applied">
        <source>Programs record the processed microphone as %1. Default input: %2.</source>
        <translation>Programs record the processed microphone as %1. Default input: %2.</translation>
    </message>
    <message id="hs_mic_no_control">
        <source>This headset&apos;s sound card offers no microphone control here.</source>
        <translation>This headset&apos;s sound card offers no microphone control here.</translation>
    </message>
    <message id="mouse_dpi_stage_enable_tip">
        <source>Stage %1 on</source>
        <translation>Stage %1 on</translation>
    </message>
    <message id="mouse_dpi_stage_select_tip">
        <source>Make stage %1 the active stage</source>
        <translation>Make stage %1 the active stage</translation>
    </message>
    <message id="mouse_dpi_stage_edit_tip">
        <source>DPI of stage %1</source>
        <translation>DPI of stage %1</translation>
    </message>
    <message id="mouse_dpi_stage_colour_tip">
        <source>Colour of stage %1</source>
        <translation>Colour of stage %1</translation>
    </message>
    <message id="fire_key_file_filter_text">
        <source>Fire-key files (*.shoot *.Shoot)</source>
        <translation>Fire-key files (*.shoot *.Shoot)</translation>
    </message>
    <message id="fire_key_export_title">
        <source>Export the fire-key sequence</source>
        <translation>Export the fire-key sequence</translation>
    </message>
    <message id="fire_key_import_title">
        <source>Import a fire-key sequence</source>
        <translation>Import a fire-key sequence</translation>
    </message>
    <message id="fire_key_kept_aside_text">
        <source>A fire-key file could not be read; it was kept as %1 and the default is used.</source>
        <translation>A fire-key file could not be read; it was kept as %1 and the default is used.</translation>
    </message>
    <message id="fire_key_no_folder_text">
        <source>There is no folder for the fire-key files: %1</source>
        <translation>There is no folder for the fire-key files: %1</translation>
    </message>
    <message id="fire_key_section_text">
        <source>Fire keys</source>
        <translation>Fire keys</translation>
    </message>
    <message id="fire_key_defaults_failed_text">
        <source>The default fire-key sequences could not be set up: %1</source>
        <translation>The default fire-key sequences could not be set up: %1</translation>
    </message>
    <message id="fire_key_write_failed_text">
        <source>The shot could not be saved: %1</source>
        <translation>The shot could not be saved: %1</translation>
    </message>
    <message id="fire_key_reset_done_text">
        <source>Gun %1 has its default sequence again.</source>
        <translation>Gun %1 has its default sequence again.</translation>
    </message>
    <message id="fire_key_reset_failed_text">
        <source>The default sequence could not be restored: %1</source>
        <translation>The default sequence could not be restored: %1</translation>
    </message>
    <message id="fire_key_imported_text">
        <source>%1 is now the sequence of gun %2.</source>
        <translation>%1 is now the sequence of gun %2.</translation>
    </message>
    <message id="fire_key_import_failed_text">
        <source>The file was not imported: %1</source>
        <translation>The file was not imported: %1</translation>
    </message>
    <message id="fire_key_exported_text">
        <source>Gun %1 was exported to %2.</source>
        <translation>Gun %1 was exported to %2.</translation>
    </message>
    <message id="fire_key_export_failed_text">
        <source>The sequence was not exported: %1</source>
        <translation>The sequence was not exported: %1</translation>
    </message>
    <message id="fire_key_saved_text">
        <source>The four fire-key sequences are on the mouse.</source>
        <translation>The four fire-key sequences are on the mouse.</translation>
    </message>
    <message id="fire_key_save_failed_text">
        <source>The fire-key sequences did not reach the mouse. Check that the mouse is connected.</source>
        <translation>The fire-key sequences did not reach the mouse. Check that the mouse is connected.</translation>
    </message>
    <message id="mouse_move_to_left_text">
        <source>To the left</source>
        <translation>To the left</translation>
    </message>
    <message id="mouse_move_to_right_text">
        <source>To the right</source>
        <translation>To the right</translation>
    </message>
    <message id="mouse_move_to_up_text">
        <source>Upwards</source>
        <translation>Upwards</translation>
    </message>
    <message id="mouse_move_to_down_text">
        <source>Downwards</source>
        <translation>Downwards</translation>
    </message>
    <message id="fire_key_gun_text">
        <source>Gun %1</source>
        <translation>Gun %1</translation>
    </message>
    <message id="fire_key_previous_shot_tip">
        <source>Previous shot</source>
        <translation>Previous shot</translation>
    </message>
    <message id="fire_key_next_shot_tip">
        <source>Next shot</source>
        <translation>Next shot</translation>
    </message>
    <message id="fire_key_horizontal_text">
        <source>Sideways</source>
        <translation>Sideways</translation>
    </message>
    <message id="fire_key_vertical_text">
        <source>Up or down</source>
        <translation>Up or down</translation>
    </message>
    <message id="fire_key_delay_text">
        <source>Wait after the shot</source>
        <translation>Wait after the shot</translation>
    </message>
    <message id="fire_key_delay_unit_text">
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message id="fire_key_import_text">
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message id="fire_key_export_text">
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message id="fire_key_reset_text">
        <source>Reset gun</source>
        <translation>Reset gun</translation>
    </message>
    <message id="fire_key_save_text">
        <source>Save to mouse</source>
        <translation>Save to mouse</translation>
    </message>
    <message id="mouse_lift_off_low_text">
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message id="mouse_lift_off_medium_text">
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message id="mouse_lift_off_high_text">
        <source>High</source>
        <translation>High</translation>
    </message>
    <message id="mouse_desktop_settings_failed_text">
        <source>The desktop&apos;s mouse settings could not be opened.</source>
        <translation>The desktop&apos;s mouse settings could not be opened.</translation>
    </message>
    <message id="mouse_performance_section_text">
        <source>Performance</source>
        <translation>Performance</translation>
    </message>
    <message id="mouse_scroll_page_value_text">
        <source>1 page</source>
        <translation>1 page</translation>
    </message>
    <message id="mouse_scroll_lines_text">
        <source>%1 lines</source>
        <translation>%1 lines</translation>
    </message>
    <message id="mouse_double_click_ms_text">
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message id="mouse_edit_not_written_text">
        <source>The change is saved in the profile but did not reach the mouse. Is it connected?</source>
        <translation>The change is saved in the profile but did not reach the mouse. Is it connected?</translation>
    </message>
    <message id="mouse_edit_not_saved_text">
        <source>The change could not be saved in the profile, so nothing was sent to the mouse.</source>
        <translation>The change could not be saved in the profile, so nothing was sent to the mouse.</translation>
    </message>
    <message id="mouse_performance_dpi_tab_text">
        <source>DPI and report rate</source>
        <translation>DPI and report rate</translation>
    </message>
    <message id="mouse_performance_pointer_tab_text">
        <source>Pointer</source>
        <translation>Pointer</translation>
    </message>
    <message id="mouse_report_rate_text">
        <source>Report rate</source>
        <translation>Report rate</translation>
    </message>
    <message id="mouse_report_rate_unit_text">
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message id="mouse_lift_off_text">
        <source>Lift-off distance</source>
        <translation>Lift-off distance</translation>
    </message>
    <message id="mouse_pointer_speed_text">
        <source>Pointer speed</source>
        <translation>Pointer speed</translation>
    </message>
    <message id="mouse_pointer_precision_text">
        <source>Enhance pointer precision</source>
        <translation>Enhance pointer precision</translation>
    </message>
    <message id="mouse_scroll_speed_text">
        <source>Wheel scrolls</source>
        <translation>Wheel scrolls</translation>
    </message>
    <message id="mouse_scroll_page_text">
        <source>One page at a time</source>
        <translation>One page at a time</translation>
    </message>
    <message id="mouse_double_click_text">
        <source>Double-click speed</source>
        <translation>Double-click speed</translation>
    </message>
    <message id="mouse_pointer_note_text">
        <source>Kept in the profile and carried with it; the desktop applies its own settings.</source>
        <translation>Kept in the profile and carried with it; the desktop applies its own settings.</translation>
    </message>
    <message id="mouse_desktop_settings_text">
        <source>Open the desktop&apos;s mouse settings</source>
        <translation>Open the desktop&apos;s mouse settings</translation>
    </message>
    <message id="music_group_name_1">
        <source>Group 1</source>
        <translation>Group 1</translation>
    </message>
    <message id="music_group_name_2">
        <source>Group 2</source>
        <translation>Group 2</translation>
    </message>
    <message id="music_group_name_3">
        <source>Group 3</source>
        <translation>Group 3</translation>
    </message>
    <message id="music_group_name_4">
        <source>Group 4</source>
        <translation>Group 4</translation>
    </message>
    <message id="music_file_failed_text">
        <source>The music colours could not be read: %1</source>
        <translation>The music colours could not be read: %1</translation>
    </message>
    <message id="music_save_failed_text">
        <source>The music colours could not be saved: %1</source>
        <translation>The music colours could not be saved: %1</translation>
    </message>
    <message id="music_window_title_text">
        <source>Music colours</source>
        <translation>Music colours</translation>
    </message>
    <message id="music_colour_label_text">
        <source>Colour of the chosen group</source>
        <translation>Colour of the chosen group</translation>
    </message>
    <message id="music_names_label_text">
        <source>Group names</source>
        <translation>Group names</translation>
    </message>
    <message id="music_spectrum_label_text">
        <source>What is playing</source>
        <translation>What is playing</translation>
    </message>
    <message id="audio_r_slider_text">
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message id="audio_g_slider_text">
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message id="audio_b_slider_text">
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message id="music_ok_btn_text">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="music_cancel_btn_text">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="music_close_btn_tip">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="profile_file_filter_text">
        <source>Profile files (*.json)</source>
        <oldsource>Profile Files(*.json)</oldsource>
        <translation>Profile files (*.json)</translation>
    </message>
    <message id="profile_deleted_elsewhere_text">
        <source>The profile &quot;%1&quot; was deleted by another program; &quot;%2&quot; is shown now.</source>
        <translation>The profile &quot;%1&quot; was deleted by another program; &quot;%2&quot; is shown now.</translation>
    </message>
    <message id="profile_renamed_elsewhere_text">
        <source>The profile &quot;%1&quot; was renamed to &quot;%2&quot; by another program.</source>
        <translation>The profile &quot;%1&quot; was renamed to &quot;%2&quot; by another program.</translation>
    </message>
    <message id="profile_apply_failed_text">
        <source>The profile could not be written to the device: %1</source>
        <translation>The profile could not be written to the device: %1</translation>
    </message>
    <message id="profile_limit_text">
        <source>There are already 50 profiles. Delete one before making another.</source>
        <translation>There are already 50 profiles. Delete one before making another.</translation>
    </message>
    <message id="profile_import_bad_text">
        <source>This file is not a profile: %1</source>
        <translation>This file is not a profile: %1</translation>
    </message>
    <message id="profile_failed_text">
        <source>The profile could not be changed: %1</source>
        <translation>The profile could not be changed: %1</translation>
    </message>
    <message id="profile_delete_confirm_text">
        <source>Delete the profile &quot;%1&quot;? Its settings will be lost.</source>
        <translation>Delete the profile &quot;%1&quot;? Its settings will be lost.</translation>
    </message>
    <message id="device_profile_combo_name">
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message id="device_profile_name_edit_tip">
        <source>Profile name</source>
        <translation>Profile name</translation>
    </message>
    <message id="device_profile_edit_save_btn_text">
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message id="device_profile_edit_save_btn_tip">
        <source>Save the name of the selected profile</source>
        <translation>Save the name of the selected profile</translation>
    </message>
    <message id="profile_fun_spread_btn_text">
        <source>Profiles</source>
        <translation>Profiles</translation>
    </message>
    <message id="profile_fun_spread_btn_tip">
        <source>Create, copy, delete, import, export or reset profiles</source>
        <translation>Create, copy, delete, import, export or reset profiles</translation>
    </message>
    <message id="device_add_btn_text">
        <source>New profile</source>
        <translation>New profile</translation>
    </message>
    <message id="device_copy_btn_text">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="device_sub_btn_text">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="device_import_btn_text">
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message id="device_export_btn_text">
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message id="device_reset_btn_text">
        <source>Reset to defaults</source>
        <translation>Reset to defaults</translation>
    </message>
    <message id="sync_no_common_effect_text">
        <source>This effect cannot run on all devices. Choose breathing, static, flash, spectrum or off.</source>
        <translation>This effect cannot run on all devices. Choose breathing, static, flash, spectrum or off.</translation>
    </message>
    <message id="sync_write_failed_text">
        <source>The lighting could not be written to: %1</source>
        <translation>The lighting could not be written to: %1</translation>
    </message>
    <message id="keyset_category_default_text">
        <source>Default function</source>
        <translation>Default function</translation>
    </message>
    <message id="keyset_category_mouse_text">
        <source>Mouse button</source>
        <translation>Mouse button</translation>
    </message>
    <message id="keyset_category_pointer_text">
        <source>Pointer movement</source>
        <translation>Pointer movement</translation>
    </message>
    <message id="keyset_category_wheel_text">
        <source>Wheel movement</source>
        <translation>Wheel movement</translation>
    </message>
    <message id="keyset_category_dpi_text">
        <source>DPI</source>
        <translation>DPI</translation>
    </message>
    <message id="keyset_category_fire_text">
        <source>Fire (repeated click)</source>
        <translation>Fire (repeated click)</translation>
    </message>
    <message id="keyset_category_key_text">
        <source>Keyboard key</source>
        <translation>Keyboard key</translation>
    </message>
    <message id="keyset_category_media_text">
        <source>Multimedia</source>
        <translation>Multimedia</translation>
    </message>
    <message id="keyset_category_system_text">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="keyset_category_macro_text">
        <source>Macro</source>
        <translation>Macro</translation>
    </message>
    <message id="keyset_category_gun_text">
        <source>Fire key</source>
        <translation>Fire key</translation>
    </message>
    <message id="keyset_category_combination_text">
        <source>Key combination</source>
        <translation>Key combination</translation>
    </message>
    <message id="mouse_button_name_0">
        <source>Left button</source>
        <translation>Left button</translation>
    </message>
    <message id="mouse_button_name_1">
        <source>Right button</source>
        <translation>Right button</translation>
    </message>
    <message id="mouse_button_name_2">
        <source>Wheel button</source>
        <translation>Wheel button</translation>
    </message>
    <message id="mouse_button_name_3">
        <source>Front side button</source>
        <translation>Front side button</translation>
    </message>
    <message id="mouse_button_name_4">
        <source>Rear side button</source>
        <translation>Rear side button</translation>
    </message>
    <message id="mouse_button_name_5">
        <source>Upper top button</source>
        <translation>Upper top button</translation>
    </message>
    <message id="mouse_button_name_6">
        <source>Lower top button</source>
        <translation>Lower top button</translation>
    </message>
    <message id="mouse_button_name_7">
        <source>Round top button</source>
        <translation>Round top button</translation>
    </message>
    <message id="mouse_button_name_8">
        <source>Right edge button</source>
        <translation>Right edge button</translation>
    </message>
    <message id="mouse_button_name_9">
        <source>Underside button</source>
        <translation>Underside button</translation>
    </message>
    <message id="mouse_button_name_10">
        <source>Left edge button</source>
        <translation>Left edge button</translation>
    </message>
    <message id="mouse_button_name_other">
        <source>Button %1</source>
        <translation>Button %1</translation>
    </message>
    <message id="keyset_default_explain_text">
        <source>The key does what it does by default.</source>
        <translation>The key does what it does by default.</translation>
    </message>
    <message id="keyset_direction_text">
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message id="keyset_count_text">
        <source>Steps</source>
        <translation>Steps</translation>
    </message>
    <message id="keyset_delay_text">
        <source>Delay (0-15)</source>
        <translation>Delay (0-15)</translation>
    </message>
    <message id="keyset_speed_text">
        <source>Speed (0-15)</source>
        <translation>Speed (0-15)</translation>
    </message>
    <message id="keyset_fire_interval_text">
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message id="keyset_fire_count_text">
        <source>Clicks</source>
        <translation>Clicks</translation>
    </message>
    <message id="keyset_key_field_text">
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message id="keyset_modifier_text">
        <source>With</source>
        <translation>With</translation>
    </message>
    <message id="keyset_macro_times_text">
        <source>Times</source>
        <translation>Times</translation>
    </message>
    <message id="keyset_macro_field_text">
        <source>Macro</source>
        <translation>Macro</translation>
    </message>
    <message id="keyset_macro_mode_text">
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message id="keyset_section_keyboard_text">
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
    <message id="keyset_section_mouse_text">
        <source>Buttons</source>
        <translation>Buttons</translation>
    </message>
    <message id="keyset_key_number_text">
        <source>Key %1</source>
        <translation>Key %1</translation>
    </message>
    <message id="keyset_unknown_function_text">
        <source>This key&apos;s function (%1) cannot be changed here; the default function can be restored.</source>
        <translation>This key&apos;s function (%1) cannot be changed here; the default function can be restored.</translation>
    </message>
    <message id="keyset_saving_text">
        <source>Writing to the device…</source>
        <translation>Writing to the device…</translation>
    </message>
    <message id="keyset_saved_keyboard_text">
        <source>The keys are on the keyboard and saved in the profile.</source>
        <translation>The keys are on the keyboard and saved in the profile.</translation>
    </message>
    <message id="keyset_saved_mouse_text">
        <source>The buttons are on the mouse and saved in the profile.</source>
        <translation>The buttons are on the mouse and saved in the profile.</translation>
    </message>
    <message id="keyset_save_failed_text">
        <source>Not saved to the device: %1</source>
        <translation>Not saved to the device: %1</translation>
    </message>
    <message id="keyset_hint_keyboard_text">
        <source>Click a key on the keyboard above to change what it does.</source>
        <translation>Click a key on the keyboard above to change what it does.</translation>
    </message>
    <message id="keyset_hint_mouse_text">
        <source>Click a button on the mouse or in the list to change what it does.</source>
        <translation>Click a button on the mouse or in the list to change what it does.</translation>
    </message>
    <message id="Key_Set">
        <source> → </source>
        <translation> → </translation>
    </message>
    <message id="keyset_direction_left_text">
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message id="keyset_direction_right_text">
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message id="keyset_direction_up_text">
        <source>Up</source>
        <translation>Up</translation>
    </message>
    <message id="keyset_direction_down_text">
        <source>Down</source>
        <translation>Down</translation>
    </message>
    <message id="keyset_macro_mode_0_text">
        <source>Play once</source>
        <translation>Play once</translation>
    </message>
    <message id="keyset_macro_mode_1_text">
        <source>Repeat while held</source>
        <translation>Repeat while held</translation>
    </message>
    <message id="keyset_macro_mode_2_text">
        <source>Repeat until pressed again</source>
        <translation>Repeat until pressed again</translation>
    </message>
    <message id="keyset_macro_mode_3_text">
        <source>Repeat until another key is pressed</source>
        <translation>Repeat until another key is pressed</translation>
    </message>
    <message id="keyset_macro_mode_4_text">
        <source>Play a number of times</source>
        <translation>Play a number of times</translation>
    </message>
    <message id="keyset_modifier_ctrl_text">
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
    <message id="keyset_function_text">
        <source>Function</source>
        <translation>Function</translation>
    </message>
    <message id="keyset_modifier_none_text">
        <source>No modifier</source>
        <translation>No modifier</translation>
    </message>
    <message id="keyset_modifier_shift_text">
        <source>Shift</source>
        <translation>Shift</translation>
    </message>
    <message id="keyset_modifier_alt_text">
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message id="keyset_modifier_win_text">
        <source>Win</source>
        <translation>Win</translation>
    </message>
    <message id="keyset_key_placeholder_text">
        <source>Click here, then press the key</source>
        <translation>Click here, then press the key</translation>
    </message>
    <message id="keyset_default_button_text">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="keyset_apply_button_text">
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="keyset_cancel_button_text">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="keyset_save_keyboard_text">
        <source>Save to keyboard</source>
        <translation>Save to keyboard</translation>
    </message>
    <message id="keyset_save_mouse_text">
        <source>Save to mouse</source>
        <translation>Save to mouse</translation>
    </message>
    <message id="custem_cut">
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message id="custem_copy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="custem_paste">
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message id="custem_undo">
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message id="custem_select_all">
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message id="custem_find">
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message id="custem_new">
        <source>New</source>
        <translation>New</translation>
    </message>
    <message id="custem_save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="custem_open">
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message id="mouse_key_left">
        <source>Left click</source>
        <translation>Left click</translation>
    </message>
    <message id="mouse_key_middle">
        <source>Middle click</source>
        <translation>Middle click</translation>
    </message>
    <message id="mouse_key_right">
        <source>Right click</source>
        <translation>Right click</translation>
    </message>
    <message id="mouse_key_forward">
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message id="mouse_key_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="mouse_key_fire_key">
        <source>Fire</source>
        <translation>Fire</translation>
    </message>
    <message id="mouse_key_shortcut_key">
        <source>Shortcut key</source>
        <translation>Shortcut key</translation>
    </message>
    <message id="win_key_text">
        <source>Windows key</source>
        <translation>Windows key</translation>
    </message>
    <message id="mouse_key_smart_key">
        <source>Smart key</source>
        <translation>Smart key</translation>
    </message>
    <message id="close_text">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="mouse_key_DPI_loop">
        <source>DPI cycle</source>
        <translation>DPI cycle</translation>
    </message>
    <message id="mouse_key_DPI_add">
        <source>DPI up</source>
        <translation>DPI up</translation>
    </message>
    <message id="mouse_key_DPI_sub">
        <source>DPI down</source>
        <translation>DPI down</translation>
    </message>
    <message id="mouse_key_DPI_shift">
        <source>DPI shift</source>
        <translation>DPI shift</translation>
    </message>
    <message id="show_window">
        <source>Show window</source>
        <translation>Show window</translation>
    </message>
    <message id="system_power">
        <source>Power off</source>
        <translation>Power off</translation>
    </message>
    <message id="system_sleep">
        <source>Sleep</source>
        <translation>Sleep</translation>
    </message>
    <message id="system_wake_up">
        <source>Wake up</source>
        <translation>Wake up</translation>
    </message>
    <message id="media_text">
        <source>Media player</source>
        <translation>Media player</translation>
    </message>
    <message id="media_play">
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message id="media_stop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="media_prev">
        <source>Previous track</source>
        <translation>Previous track</translation>
    </message>
    <message id="media_next">
        <source>Next track</source>
        <translation>Next track</translation>
    </message>
    <message id="media_vol_sub">
        <source>Volume down</source>
        <translation>Volume down</translation>
    </message>
    <message id="media_vol_add">
        <source>Volume up</source>
        <translation>Volume up</translation>
    </message>
    <message id="media_mute">
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message id="web_text">
        <source>Browser home</source>
        <translation>Browser home</translation>
    </message>
    <message id="web_refresh">
        <source>Refresh page</source>
        <translation>Refresh page</translation>
    </message>
    <message id="wed_stop">
        <source>Stop loading</source>
        <translation>Stop loading</translation>
    </message>
    <message id="wed_back">
        <source>Page back</source>
        <translation>Page back</translation>
    </message>
    <message id="wed_forward">
        <source>Page forward</source>
        <translation>Page forward</translation>
    </message>
    <message id="wed_favorite">
        <source>Favourites</source>
        <translation>Favourites</translation>
    </message>
    <message id="web_search">
        <source>Web search</source>
        <translation>Web search</translation>
    </message>
    <message id="media_mypc">
        <source>Computer</source>
        <translation>Computer</translation>
    </message>
    <message id="media_calc">
        <source>Calculator</source>
        <translation>Calculator</translation>
    </message>
    <message id="media_mail">
        <source>Mail</source>
        <translation>Mail</translation>
    </message>
    <message id="mouse_key_up_Swing">
        <source>Wheel up</source>
        <translation>Wheel up</translation>
    </message>
    <message id="mouse_key_down_Swing">
        <source>Wheel down</source>
        <translation>Wheel down</translation>
    </message>
    <message id="mouse_key_left_Swing">
        <source>Pointer left</source>
        <translation>Pointer left</translation>
    </message>
    <message id="mouse_key_right_Swing">
        <source>Pointer right</source>
        <translation>Pointer right</translation>
    </message>
    <message id="keyset_macro_none_text">
        <source>No macros recorded</source>
        <translation>No macros recorded</translation>
    </message>
    <message id="keyset_macro_choose_text">
        <source>Choose a macro</source>
        <translation>Choose a macro</translation>
    </message>
    <message id="macro_action_down_text">
        <source>Press</source>
        <translation>Press</translation>
    </message>
    <message id="macro_action_up_text">
        <source>Release</source>
        <translation>Release</translation>
    </message>
    <message id="macro_file_filter_text">
        <source>Macro files (*.mac)</source>
        <translation>Macro files (*.mac)</translation>
    </message>
    <message id="macro_export_title">
        <source>Export the macro</source>
        <translation>Export the macro</translation>
    </message>
    <message id="macro_import_title">
        <source>Import a macro</source>
        <translation>Import a macro</translation>
    </message>
    <message id="macro_delay_clamped_text">
        <source>A delay can be at most 65535 ms; the longer one was set to 65535 ms.</source>
        <translation>A delay can be at most 65535 ms; the longer one was set to 65535 ms.</translation>
    </message>
    <message id="macro_event_limit_text">
        <source>A macro holds at most %1 recorded events; further keys are not recorded.</source>
        <translation>A macro holds at most %1 recorded events; further keys are not recorded.</translation>
    </message>
    <message id="macro_no_folder_text">
        <source>There is no folder for the macro files: %1</source>
        <translation>There is no folder for the macro files: %1</translation>
    </message>
    <message id="macro_section_text">
        <source>Macros</source>
        <translation>Macros</translation>
    </message>
    <message id="macro_list_unreadable_text">
        <source>The macro list cannot be read (%1). Shown empty; kept aside at the next change.</source>
        <translation>The macro list cannot be read (%1). Shown empty; kept aside at the next change.</translation>
    </message>
    <message id="macro_file_unreadable_text">
        <source>%1 cannot be read (%2). Shown empty; kept aside at the next save.</source>
        <translation>%1 cannot be read (%2). Shown empty; kept aside at the next save.</translation>
    </message>
    <message id="macro_file_io_error_text">
        <source>%1 cannot be read now (%2). Shown empty; the file is left as it is.</source>
        <translation>%1 cannot be read now (%2). Shown empty; the file is left as it is.</translation>
    </message>
    <message id="macro_delays_out_of_range_text">
        <source>Delays outside 0-65535 ms (%1) are shown within it; the next change saves them.</source>
        <translation>Delays outside 0-65535 ms (%1) are shown within it; the next change saves them.</translation>
    </message>
    <message id="macro_save_failed_text">
        <source>The macro could not be saved: %1</source>
        <translation>The macro could not be saved: %1</translation>
    </message>
    <message id="macro_kept_aside_text">
        <source>An unreadable macro file was kept as %1.</source>
        <translation>An unreadable macro file was kept as %1.</translation>
    </message>
    <message id="macro_add_failed_text">
        <source>No macro was added: %1</source>
        <translation>No macro was added: %1</translation>
    </message>
    <message id="macro_rename_failed_text">
        <source>The macro was not renamed: %1</source>
        <translation>The macro was not renamed: %1</translation>
    </message>
    <message id="macro_delete_failed_text">
        <source>The macro was not deleted: %1</source>
        <translation>The macro was not deleted: %1</translation>
    </message>
    <message id="macro_delete_skipped_text">
        <source>Profiles that could not be read keep the old macro numbers: %1</source>
        <translation>Profiles that could not be read keep the old macro numbers: %1</translation>
    </message>
    <message id="macro_delete_write_failed_text">
        <source>The keys were repaired but not written to the device: %1</source>
        <translation>The keys were repaired but not written to the device: %1</translation>
    </message>
    <message id="macro_import_failed_text">
        <source>The file was not imported: %1</source>
        <translation>The file was not imported: %1</translation>
    </message>
    <message id="macro_export_failed_text">
        <source>The macro was not exported: %1</source>
        <translation>The macro was not exported: %1</translation>
    </message>
    <message id="macro_exported_text">
        <source>The macro was exported to %1.</source>
        <translation>The macro was exported to %1.</translation>
    </message>
    <message id="macro_list_title_text">
        <source>Macros</source>
        <translation>Macros</translation>
    </message>
    <message id="macro_events_title_text">
        <source>Events</source>
        <translation>Events</translation>
    </message>
    <message id="macro_record_title_text">
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message id="macro_move_title_text">
        <source>Insert a mouse move</source>
        <translation>Insert a mouse move</translation>
    </message>
    <message id="macro_add_tip">
        <source>New macro</source>
        <translation>New macro</translation>
    </message>
    <message id="macro_delete_tip">
        <source>Delete the macro</source>
        <translation>Delete the macro</translation>
    </message>
    <message id="macro_import_text">
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message id="macro_export_text">
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message id="macro_name_placeholder_text">
        <source>New name</source>
        <translation>New name</translation>
    </message>
    <message id="macro_rename_text">
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message id="macro_up_tip">
        <source>Move up</source>
        <translation>Move up</translation>
    </message>
    <message id="macro_down_tip">
        <source>Move down</source>
        <translation>Move down</translation>
    </message>
    <message id="macro_top_tip">
        <source>Move to the top</source>
        <translation>Move to the top</translation>
    </message>
    <message id="macro_bottom_tip">
        <source>Move to the bottom</source>
        <translation>Move to the bottom</translation>
    </message>
    <message id="macro_delete_event_tip">
        <source>Delete the event</source>
        <translation>Delete the event</translation>
    </message>
    <message id="macro_delete_all_text">
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message id="macro_start_record_text">
        <source>Start recording</source>
        <translation>Start recording</translation>
    </message>
    <message id="macro_stop_record_text">
        <source>Stop recording</source>
        <translation>Stop recording</translation>
    </message>
    <message id="macro_delay_measured_text">
        <source>Record delays</source>
        <translation>Record delays</translation>
    </message>
    <message id="macro_delay_fixed_text">
        <source>Fixed delay</source>
        <translation>Fixed delay</translation>
    </message>
    <message id="macro_delay_none_text">
        <source>No delays</source>
        <translation>No delays</translation>
    </message>
    <message id="macro_menu_insert_text">
        <source>Insert %1</source>
        <translation>Insert %1</translation>
    </message>
    <message id="macro_menu_click_text">
        <source>Click (press and release)</source>
        <translation>Click (press and release)</translation>
    </message>
    <message id="macro_menu_record_before_text">
        <source>Record before this event</source>
        <translation>Record before this event</translation>
    </message>
    <message id="macro_menu_record_after_text">
        <source>Record after this event</source>
        <translation>Record after this event</translation>
    </message>
    <message id="macro_menu_replace_text">
        <source>Replace with the next key pressed</source>
        <translation>Replace with the next key pressed</translation>
    </message>
    <message id="macro_move_left_tip">
        <source>Insert a move to the left by this distance</source>
        <translation>Insert a move to the left by this distance</translation>
    </message>
    <message id="macro_move_right_tip">
        <source>Insert a move to the right by this distance</source>
        <translation>Insert a move to the right by this distance</translation>
    </message>
    <message id="macro_move_up_tip">
        <source>Insert a move upwards by this distance</source>
        <translation>Insert a move upwards by this distance</translation>
    </message>
    <message id="macro_move_down_tip">
        <source>Insert a move downwards by this distance</source>
        <translation>Insert a move downwards by this distance</translation>
    </message>
    <message id="keyboard_desktop_settings_failed_text">
        <source>The desktop&apos;s keyboard settings could not be opened.</source>
        <translation>The desktop&apos;s keyboard settings could not be opened.</translation>
    </message>
    <message id="keyboard_system_section_text">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="keyboard_system_not_written_text">
        <source>The keyboard did not take the change, so the profile is unchanged. Is it connected?</source>
        <translation>The keyboard did not take the change, so the profile is unchanged. Is it connected?</translation>
    </message>
    <message id="keyboard_system_not_saved_text">
        <source>The change could not be saved in the profile.</source>
        <translation>The change could not be saved in the profile.</translation>
    </message>
    <message id="keyboard_system_no_profile_text">
        <source>The keyboard&apos;s profile could not be read, so nothing was changed.</source>
        <translation>The keyboard&apos;s profile could not be read, so nothing was changed.</translation>
    </message>
    <message id="Repeat_Delay_Time">
        <source>Repeat delay: </source>
        <translation>Repeat delay: </translation>
    </message>
    <message id="keyboard_win_lock_text">
        <source>Lock the Windows key</source>
        <translation>Lock the Windows key</translation>
    </message>
    <message id="keyboard_w_flag_text">
        <source>W-key mode</source>
        <translation>W-key mode</translation>
    </message>
    <message id="keyboard_six_key_text">
        <source>Six-key mode (at most six keys at once)</source>
        <translation>Six-key mode (at most six keys at once)</translation>
    </message>
    <message id="keyboard_report_rate_text">
        <source>Report rate</source>
        <translation>Report rate</translation>
    </message>
    <message id="keyboard_repeat_rate_text">
        <source>Repeat rate</source>
        <translation>Repeat rate</translation>
    </message>
    <message id="Repeat_input_text">
        <source>Hold a key here to try the repeat</source>
        <translation>Hold a key here to try the repeat</translation>
    </message>
    <message id="keyboard_reset_repeat_text">
        <source>Reset repeat</source>
        <translation>Reset repeat</translation>
    </message>
    <message id="keyboard_repeat_note_text">
        <source>The repeat is kept in the profile and tried here; the desktop applies its own.</source>
        <translation>The repeat is kept in the profile and tried here; the desktop applies its own.</translation>
    </message>
    <message id="keyboard_desktop_settings_text">
        <source>Open the desktop&apos;s keyboard settings</source>
        <translation>Open the desktop&apos;s keyboard settings</translation>
    </message>
    <message id="keyboard_report_rate_unit_text">
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message id="save_btn_text">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="discard_btn_text">
        <source>Don&apos;t save</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message id="keyset_unsaved_keyboard_text">
        <source>Key changes on the keyboard are applied but not saved to the keyboard. Save them now?</source>
        <translation>Key changes on the keyboard are applied but not saved to the keyboard. Save them now?</translation>
    </message>
    <message id="keyset_unsaved_mouse_text">
        <source>Button changes on the mouse are applied but not saved to the mouse. Save them now?</source>
        <translation>Button changes on the mouse are applied but not saved to the mouse. Save them now?</translation>
    </message>
    <message id="keyboard_key_place_text">
        <source>Unlabelled key, %1 from the left in row %2</source>
        <translation>Unlabelled key, %1 from the left in row %2</translation>
    </message>
    <message id="mouse_dpi_rounded_text">
        <source>rounded from %1</source>
        <translation>rounded from %1</translation>
    </message>
    <message id="mouse_dpi_rounded_tip">
        <source>The mouse cannot take %1 DPI; the nearest value it takes, %2 DPI, is set.</source>
        <translation>The mouse cannot take %1 DPI; the nearest value it takes, %2 DPI, is set.</translation>
    </message>
    <message id="macro_events_empty_text">
        <source>Start recording, then press keys</source>
        <translation>Start recording, then press keys</translation>
    </message>
    <message id="macro_list_empty_text">
        <source>+ adds a macro</source>
        <translation>+ adds a macro</translation>
    </message>
    <message id="music_group_default_1">
        <source>Fire</source>
        <translation>Fire</translation>
    </message>
    <message id="music_group_default_2">
        <source>Ocean</source>
        <translation>Ocean</translation>
    </message>
    <message id="music_group_default_3">
        <source>Forest</source>
        <translation>Forest</translation>
    </message>
    <message id="music_group_default_4">
        <source>Neon</source>
        <translation>Neon</translation>
    </message>
    <message id="all_files_filter_text">
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message id="profile_created_text">
        <source>The profile &quot;%1&quot; was created and is selected now.</source>
        <translation>The profile &quot;%1&quot; was created and is selected now.</translation>
    </message>
    <message id="profile_copied_text">
        <source>&quot;%1&quot; was copied to &quot;%2&quot;, which is selected now.</source>
        <translation>&quot;%1&quot; was copied to &quot;%2&quot;, which is selected now.</translation>
    </message>
    <message id="profile_import_not_profile_text">
        <source>&quot;%1&quot; is not a profile file or is damaged, so it was not imported.</source>
        <translation>&quot;%1&quot; is not a profile file or is damaged, so it was not imported.</translation>
    </message>
    <message id="profile_imported_text">
        <source>&quot;%1&quot; was imported as the profile &quot;%2&quot;, which is selected now.</source>
        <translation>&quot;%1&quot; was imported as the profile &quot;%2&quot;, which is selected now.</translation>
    </message>
    <message id="profile_export_replace_text">
        <source>&quot;%1&quot; already exists. Replace it?</source>
        <translation>&quot;%1&quot; already exists. Replace it?</translation>
    </message>
    <message id="profile_exported_text">
        <source>The profile &quot;%1&quot; was exported to %2.</source>
        <translation>The profile &quot;%1&quot; was exported to %2.</translation>
    </message>
    <message id="low_battery_switch_text">
        <source>Tell me when a device&apos;s battery runs low</source>
        <translation>Tell me when a device&apos;s battery runs low</translation>
    </message>
    <message id="low_battery_switch_tip">
        <source>A desktop notice below 15 % and again below 5 %</source>
        <translation>A desktop notice below 15 % and again below 5 %</translation>
    </message>
    <message id="device_power_low_tip">
        <source>The battery is running low: %1%</source>
        <translation>The battery is running low: %1%</translation>
    </message>
    <message id="low_battery_title_text">
        <source>%1: battery low</source>
        <translation>%1: battery low</translation>
    </message>
    <message id="low_battery_body_text">
        <source>%1% left. Charge it soon.</source>
        <translation>%1% left. Charge it soon.</translation>
    </message>
    <message id="low_battery_critical_body_text">
        <source>%1% left. Charge it now, it will turn off soon.</source>
        <translation>%1% left. Charge it now, it will turn off soon.</translation>
    </message>
    <message id="update_available_unchecked_text">
        <source>Updates are available. %1 of %2 items could not be checked.</source>
        <translation>Updates are available. %1 of %2 items could not be checked.</translation>
    </message>
    <message id="games_match_name_text">
        <source>program %1</source>
        <translation>program %1</translation>
    </message>
    <message id="games_match_path_text">
        <source>file %1</source>
        <translation>file %1</translation>
    </message>
    <message id="games_match_steam_text">
        <source>Steam game %1</source>
        <translation>Steam game %1</translation>
    </message>
    <message id="games_no_change_text">
        <source>No change</source>
        <translation>No change</translation>
    </message>
    <message id="games_deleted_profile_text">
        <source>(deleted profile)</source>
        <translation>(deleted profile)</translation>
    </message>
    <message id="games_rule_gone_text">
        <source>The rule was removed meanwhile.</source>
        <translation>The rule was removed meanwhile.</translation>
    </message>
    <message id="games_too_many_text">
        <source>There are already %1 rules.</source>
        <translation>There are already %1 rules.</translation>
    </message>
    <message id="games_save_failed_text">
        <source>The rules could not be saved: %1</source>
        <translation>The rules could not be saved: %1</translation>
    </message>
    <message id="games_intro_text">
        <source>While a program named here runs, each device takes the profile chosen for it; when the program ends, the profile before comes back.</source>
        <translation>While a program named here runs, each device takes the profile chosen for it; when the program ends, the profile before comes back.</translation>
    </message>
    <message id="games_pause_text">
        <source>Pause all rules</source>
        <translation>Pause all rules</translation>
    </message>
    <message id="games_notify_text">
        <source>Notify when a rule switches profiles</source>
        <translation>Notify when a rule switches profiles</translation>
    </message>
    <message id="games_add_running_text">
        <source>Add a running program…</source>
        <translation>Add a running program…</translation>
    </message>
    <message id="games_browse_text">
        <source>Choose a program file…</source>
        <translation>Choose a program file…</translation>
    </message>
    <message id="games_remove_text">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="games_running_choose_text">
        <source>Add this program</source>
        <translation>Add this program</translation>
    </message>
    <message id="games_kind_keyboard_text">
        <source>Keyboard</source>
        <translation>Keyboard</translation>
    </message>
    <message id="games_kind_mouse_text">
        <source>Mouse</source>
        <translation>Mouse</translation>
    </message>
    <message id="games_kind_pad_text">
        <source>Mouse pad</source>
        <translation>Mouse pad</translation>
    </message>
    <message id="games_kind_headset_text">
        <source>Headset</source>
        <translation>Headset</translation>
    </message>
    <message id="games_followed_elsewhere_text">
        <source>The rules are followed by %1 now; this window leaves them to it.</source>
        <translation>The rules are followed by %1 now; this window leaves them to it.</translation>
    </message>
    <message id="setwnd_games_heading_text">
        <source>GAMES</source>
        <translation>GAMES</translation>
    </message>
    <message id="setwnd_games_text">
        <source>Profiles that follow the programs you run</source>
        <translation>Profiles that follow the programs you run</translation>
    </message>
    <message id="games_open_btn_text">
        <source>Games…</source>
        <translation>Games…</translation>
    </message>
    <message id="device_profile_rule_text">
        <source>by rule: %1</source>
        <translation>by rule: %1</translation>
    </message>
    <message id="games_switched_line_text">
        <source>%1: %2 for %3</source>
        <translation>%1: %2 for %3</translation>
    </message>
    <message id="games_returned_line_text">
        <source>%1: %2 again (%3 ended)</source>
        <translation>%1: %2 again (%3 ended)</translation>
    </message>
    <message id="games_notification_title_text">
        <source>Profiles switched by a rule</source>
        <translation>Profiles switched by a rule</translation>
    </message>
    <message id="key_paint_title_text">
        <source>Paint keys</source>
        <translation>Paint keys</translation>
    </message>
    <message id="key_paint_brush_text">
        <source>Brush</source>
        <translation>Brush</translation>
    </message>
    <message id="key_paint_eraser_text">
        <source>Eraser</source>
        <translation>Eraser</translation>
    </message>
    <message id="key_paint_eraser_tip">
        <source>Puts the keys you paint out</source>
        <translation>Puts the keys you paint out</translation>
    </message>
    <message id="key_paint_hint_text">
        <source>Click or drag over keys to paint them. Ctrl-click gathers keys; a colour or the eraser then paints them all. On the drawing, the arrow keys and Space do the same.</source>
        <translation>Click or drag over keys to paint them. Ctrl-click gathers keys; a colour or the eraser then paints them all. On the drawing, the arrow keys and Space do the same.</translation>
    </message>
</context>
</TS>
