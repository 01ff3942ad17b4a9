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
</context>
</TS>
