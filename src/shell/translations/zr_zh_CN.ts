<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="message_title_text">
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message id="confirm_btn_text">
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message id="cancel_btn_text">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="close_btn_text">
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message id="about_title_text">
        <source>About ZR Keyboard</source>
        <translation>关于 ZR Keyboard</translation>
    </message>
    <message id="about_description_text">
        <source>Lighting, keys, macros and profiles for your keyboard, mouse, mouse pad and headset.</source>
        <translation>为键盘、鼠标、鼠标垫和耳机设置灯光、按键、宏与配置文件。</translation>
    </message>
    <message id="software_rev_text">
        <source>Software version: </source>
        <translation>软件版本：</translation>
    </message>
    <message id="skin_title_text">
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message id="skin_image_text">
        <source>Images</source>
        <translation>图片</translation>
    </message>
    <message id="skin_color_text">
        <source>Colours</source>
        <translation>颜色</translation>
    </message>
    <message id="skin_reset_text">
        <source>Default</source>
        <translation>恢复默认</translation>
    </message>
    <message id="skin_custom_text">
        <source>Custom image…</source>
        <translation>自定义图片…</translation>
    </message>
    <message id="skin_custom_dialog_title">
        <source>Choose a background image</source>
        <translation>选择背景图片</translation>
    </message>
    <message id="skin_custom_filter_text">
        <source>PNG images (*.png)</source>
        <translation>PNG 图片 (*.png)</translation>
    </message>
    <message id="skin_image_invalid_text">
        <source>This file cannot be used as a background image.</source>
        <translation>无法将该文件用作背景图片。</translation>
    </message>
    <message id="skin_image_name_text">
        <source>Background %1</source>
        <translation>背景 %1</translation>
    </message>
    <message id="skin_color_name_text">
        <source>Colour %1</source>
        <translation>颜色 %1</translation>
    </message>
    <message id="kb_device_name_text">
        <source>Keyboard</source>
        <translation>键盘</translation>
    </message>
    <message id="ms_device_name_text">
        <source>Mouse</source>
        <translation>鼠标</translation>
    </message>
    <message id="hard_mp_device_name_text">
        <source>Mouse pad</source>
        <translation>鼠标垫</translation>
    </message>
    <message id="soft_mp_device_name_text">
        <source>Soft mouse pad</source>
        <translation>软鼠标垫</translation>
    </message>
    <message id="hd_device_name_text">
        <source>Headset</source>
        <translation>耳机</translation>
    </message>
    <message id="hub_device_name_text">
        <source>Hub</source>
        <translation>集线器</translation>
    </message>
    <message id="unknow_device_name_text">
        <source>Unknown device</source>
        <translation>未知设备</translation>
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
        <translation>当前配置文件中有按键正在使用此宏。确定删除此宏，并将这些按键恢复为默认功能吗？</translation>
    </message>
    <message id="message_text_4">
        <source>Delete the selected macro?</source>
        <translation>确定删除所选的宏吗？</translation>
    </message>
    <message id="message_text_5">
        <source>This name is already in use. Please choose another one.</source>
        <translation>该名称已被使用，请换一个名称。</translation>
    </message>
    <message id="message_text_6">
        <source>The left-button function must stay on at least one button.</source>
        <translation>至少需要保留一个按键为左键功能。</translation>
    </message>
    <message id="message_text_7">
        <source>The macros could not be prepared for the device. The key assignments were still written.</source>
        <translation>无法为设备生成宏数据，按键设置仍已写入。</translation>
    </message>
    <message id="message_text_16">
        <source>The macros do not fit in the device&apos;s memory. Remove at least %1 events and try again.</source>
        <translation>宏超出了设备的存储容量。请至少删除 %1 个事件后重试。</translation>
    </message>
    <message id="message_text_22">
        <source>Restore the default settings? Your changes will be lost.</source>
        <translation>确定恢复默认设置吗？当前的修改将会丢失。</translation>
    </message>
    <message id="message_text_25">
        <source>The name cannot be empty.</source>
        <translation>名称不能为空。</translation>
    </message>
</context>
</TS>
