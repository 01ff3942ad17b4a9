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
    <message id="demo_keyboard_text">
        <source>Keyboard (cable)</source>
        <translation>键盘（有线）</translation>
    </message>
    <message id="demo_keyboard_receiver_text">
        <source>Keyboard receiver (2.4 GHz)</source>
        <translation>键盘接收器（2.4 GHz）</translation>
    </message>
    <message id="demo_mouse_text">
        <source>Mouse (cable)</source>
        <translation>鼠标（有线）</translation>
    </message>
    <message id="demo_mouse_receiver_text">
        <source>Mouse receiver (2.4 GHz)</source>
        <translation>鼠标接收器（2.4 GHz）</translation>
    </message>
    <message id="demo_pad_text">
        <source>Mouse pad</source>
        <translation>鼠标垫</translation>
    </message>
    <message id="demo_headset_text">
        <source>Headset</source>
        <translation>耳机</translation>
    </message>
    <message id="demo_devices_menu_text">
        <source>Demo devices</source>
        <translation>演示设备</translation>
    </message>
    <message id="demo_keyboard_to_cable_text">
        <source>Move the keyboard to its cable</source>
        <translation>把键盘改为有线连接</translation>
    </message>
    <message id="demo_keyboard_to_receiver_text">
        <source>Move the keyboard to its receiver</source>
        <translation>把键盘改为接收器连接</translation>
    </message>
    <message id="demo_mouse_to_cable_text">
        <source>Move the mouse to its cable</source>
        <translation>把鼠标改为有线连接</translation>
    </message>
    <message id="demo_mouse_to_receiver_text">
        <source>Move the mouse to its receiver</source>
        <translation>把鼠标改为接收器连接</translation>
    </message>
    <message id="synchro_device_select_tip">
        <source>Include in synchronised lighting</source>
        <translation>加入同步灯光</translation>
    </message>
    <message id="page_link_name_text">
        <source>Connection</source>
        <translation>连接方式</translation>
    </message>
    <message id="page_usb_id_name_text">
        <source>USB ID</source>
        <translation>USB ID</translation>
    </message>
    <message id="page_firmware_name_text">
        <source>Firmware</source>
        <translation>固件版本</translation>
    </message>
    <message id="page_device_info_name_text">
        <source>Device information</source>
        <translation>设备信息</translation>
    </message>
    <message id="page_reading_text">
        <source>Reading the device…</source>
        <translation>正在读取设备…</translation>
    </message>
    <message id="page_link_none_text">
        <source>Not connected</source>
        <translation>未连接</translation>
    </message>
    <message id="page_link_receiver_text">
        <source>2.4 GHz receiver</source>
        <translation>2.4 GHz 接收器</translation>
    </message>
    <message id="page_link_cable_text">
        <source>USB cable</source>
        <translation>USB 有线</translation>
    </message>
    <message id="page_device_info_none_text">
        <source>Not available</source>
        <translation>不可用</translation>
    </message>
    <message id="device_wireless_tip">
        <source>Wireless (2.4 GHz receiver)</source>
        <translation>无线（2.4 GHz 接收器）</translation>
    </message>
    <message id="device_power_charging_tip">
        <source>Charging</source>
        <translation>正在充电</translation>
    </message>
    <message id="device_power_full_tip">
        <source>Fully charged</source>
        <translation>已充满</translation>
    </message>
    <message id="Phone_type_iphone">
        <source>iPhone charging</source>
        <translation>iPhone 正在充电</translation>
    </message>
    <message id="Phone_type_samsung">
        <source>Samsung phone charging</source>
        <translation>三星手机正在充电</translation>
    </message>
    <message id="Phone_type_other">
        <source>Phone charging</source>
        <translation>手机正在充电</translation>
    </message>
    <message id="Phone_type_no_device">
        <source>No phone on the pad</source>
        <translation>鼠标垫上没有手机</translation>
    </message>
    <message id="no_device_title_text">
        <source>No device connected</source>
        <translation>未连接设备</translation>
    </message>
    <message id="no_device_hint_text">
        <source>Plug in a keyboard, mouse, mouse pad or headset. It appears here as soon as it is found.</source>
        <translation>请连接键盘、鼠标、鼠标垫或耳机，设备一被找到就会显示在这里。</translation>
    </message>
    <message id="nodevice_ok_btn_text">
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message id="device_select_prev_tip">
        <source>Previous device</source>
        <translation>上一个设备</translation>
    </message>
    <message id="device_select_next_tip">
        <source>Next device</source>
        <translation>下一个设备</translation>
    </message>
    <message id="skinbtn_tip">
        <source>Skin</source>
        <translation>皮肤</translation>
    </message>
    <message id="control_light_on_text">
        <source>Lighting: this program</source>
        <translation>灯光：由本程序控制</translation>
    </message>
    <message id="control_light_off_text">
        <source>Lighting: another program</source>
        <translation>灯光：交给其他程序</translation>
    </message>
    <message id="control_light_status_tip">
        <source>Whether this program drives the device lighting or leaves it to another program</source>
        <translation>由本程序控制设备灯光，或把灯光交给其他程序</translation>
    </message>
    <message id="setwnd_menu_text">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="about_menu_text">
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message id="exit_menu_text">
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message id="update_no_server_text">
        <source>No update server is set; nothing is sent. Name one as &quot;server&quot; in %1</source>
        <translation>未设置更新服务器，不会发送任何请求。请在 %1 中以 &quot;server&quot; 指定</translation>
    </message>
    <message id="update_server_text">
        <source>Update server: %1</source>
        <translation>更新服务器：%1</translation>
    </message>
    <message id="update_empty_text">
        <source>There is nothing to check.</source>
        <translation>没有可检查的项目。</translation>
    </message>
    <message id="setwnd_title_text">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="setwnd_language_heading_text">
        <source>LANGUAGE</source>
        <translation>语言</translation>
    </message>
    <message id="setwnd_language_text">
        <source>Language of the program</source>
        <translation>程序语言</translation>
    </message>
    <message id="setwnd_updates_heading_text">
        <source>UPDATES AND VERSIONS</source>
        <translation>更新与版本</translation>
    </message>
    <message id="update_partly_up_to_date_text">
        <source>%1 of %2 items could not be checked; the others are up to date.</source>
        <translation>%2 项中有 %1 项无法检查；其余均为最新。</translation>
    </message>
    <message id="update_stop_btn_text">
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message id="update_check_btn_text">
        <source>Check again</source>
        <translation>重新检查</translation>
    </message>
    <message id="update_name_column_text">
        <source>Item</source>
        <translation>项目</translation>
    </message>
    <message id="update_installed_column_text">
        <source>Installed</source>
        <translation>已安装</translation>
    </message>
    <message id="update_available_column_text">
        <source>Available</source>
        <translation>可用版本</translation>
    </message>
    <message id="update_state_column_text">
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message id="update_confirm_title_text">
        <source>Update the ticked items?</source>
        <translation>更新已勾选的项目？</translation>
    </message>
    <message id="update_confirm_text">
        <source>The application&apos;s download page opens in your browser; this program downloads and runs nothing. Firmware updates come through the desktop&apos;s firmware service.</source>
        <translation>应用程序的下载页面将在浏览器中打开；本程序不会下载或运行任何内容。固件更新通过桌面的固件服务进行。</translation>
    </message>
    <message id="update_ok_btn_text">
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message id="update_back_btn_text">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="update_fw_and_ap_text">
        <source>Update ticked items</source>
        <translation>更新勾选项</translation>
    </message>
    <message id="update_application_text">
        <source>Application</source>
        <translation>应用程序</translation>
    </message>
    <message id="update_page_opened_text">
        <source>The download page was opened in your browser</source>
        <translation>已在浏览器中打开下载页面</translation>
    </message>
    <message id="LessUpdateText">
        <source>Older than the installed version</source>
        <translation>低于已安装的版本</translation>
    </message>
    <message id="NeedUpdateText">
        <source>A newer version is available</source>
        <translation>有新版本可用</translation>
    </message>
    <message id="DownloadWaitText">
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message id="DownloadIngText">
        <source>Downloading</source>
        <translation>正在下载</translation>
    </message>
    <message id="DownloadOkText">
        <source>Downloaded</source>
        <translation>已下载</translation>
    </message>
    <message id="UpdateIngText">
        <source>Updating</source>
        <translation>正在更新</translation>
    </message>
    <message id="UpdateOkText">
        <source>Up to date</source>
        <translation>已是最新</translation>
    </message>
    <message id="UpdateFailText">
        <source>The update failed</source>
        <translation>更新失败</translation>
    </message>
    <message id="UpdateCheckFailText">
        <source>The check failed</source>
        <translation>检查失败</translation>
    </message>
    <message id="UpdateNoServerText">
        <source>No update server is configured</source>
        <translation>未配置更新服务器</translation>
    </message>
    <message id="UpdateNoLinkText">
        <source>The update server could not be reached</source>
        <translation>无法连接更新服务器</translation>
    </message>
    <message id="UpdateInsecureText">
        <source>The update server is not reached over a secure (https) address</source>
        <translation>更新服务器未使用安全的 (https) 地址</translation>
    </message>
    <message id="UpdateCertificateText">
        <source>The update server&apos;s certificate was refused</source>
        <translation>更新服务器的证书被拒绝</translation>
    </message>
    <message id="UpdateServerErrorText">
        <source>The update server answered with an error</source>
        <translation>更新服务器返回了错误</translation>
    </message>
    <message id="UpdateBadReplyText">
        <source>The update server&apos;s answer could not be read</source>
        <translation>无法读取更新服务器的应答</translation>
    </message>
    <message id="UpdateTooLargeText">
        <source>The update server&apos;s answer was too large</source>
        <translation>更新服务器的应答过大</translation>
    </message>
    <message id="UpdateTimeoutText">
        <source>The update server stopped answering</source>
        <translation>更新服务器停止了响应</translation>
    </message>
    <message id="UpdateCancelledText">
        <source>The check was stopped</source>
        <translation>检查已停止</translation>
    </message>
    <message id="UpdateFirmwareServiceText">
        <source>Firmware updates come through the desktop&apos;s firmware service</source>
        <translation>固件更新通过桌面的固件服务进行</translation>
    </message>
    <message id="GetUpdateInfoText">
        <source>Checking for updates</source>
        <translation>正在检查更新</translation>
    </message>
    <message id="HaveUpdateInfoText">
        <source>Updates are available</source>
        <translation>有可用的更新</translation>
    </message>
    <message id="NoUpdateInfoText">
        <source>No update information could be found</source>
        <translation>未能获取更新信息</translation>
    </message>
    <message id="ISUpdateINGText">
        <source>An update is being installed</source>
        <translation>正在安装更新</translation>
    </message>
    <message id="UpdateIsLastText">
        <source>Everything is up to date. Last check: </source>
        <translation>所有项目均为最新。上次检查：</translation>
    </message>
    <message id="UpdateOpenPageText">
        <source>Open the download page</source>
        <translation>打开下载页面</translation>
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
        <translation>允许其他灯光程序控制设备</translation>
    </message>
    <message id="sdk_server_switch_tip">
        <source>Other programs on this computer reach the devices on 127.0.0.1:6742</source>
        <translation>本机上的其他程序可通过 127.0.0.1:6742 访问设备</translation>
    </message>
    <message id="sdk_server_refused_text">
        <source>Other lighting programs cannot be let in: %1</source>
        <translation>无法允许其他灯光程序接入：%1</translation>
    </message>
    <message id="setbtn_tip">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="sdk_client_unnamed_text">
        <source>a connected program</source>
        <translation>已连接的程序</translation>
    </message>
    <message id="control_light_sdk_text">
        <source>Lighting: %1</source>
        <translation>灯光：%1</translation>
    </message>
    <message id="control_light_sdk_tip">
        <source>A lighting program connected to this one drives the devices: %1</source>
        <translation>已连接的灯光程序正在控制设备：%1</translation>
    </message>
    <message id="page_section_device_text">
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message id="colour_window_title_text">
        <source>Choose a colour</source>
        <translation>选择颜色</translation>
    </message>
    <message id="colour_window_presets_text">
        <source>Presets</source>
        <translation>预设</translation>
    </message>
    <message id="colour_window_favourites_text">
        <source>Favourites (select one, then pick a colour to keep it)</source>
        <translation>收藏（先选中一个，再选颜色即可保存）</translation>
    </message>
    <message id="colour_window_ok_text">
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message id="colour_window_cancel_text">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="light_mode_wave">
        <source>Wave</source>
        <translation>波浪</translation>
    </message>
    <message id="light_mode_spectrum">
        <source>Spectrum</source>
        <translation>光谱</translation>
    </message>
    <message id="light_mode_breathing">
        <source>Breathing</source>
        <translation>呼吸</translation>
    </message>
    <message id="light_mode_static">
        <source>Static</source>
        <translation>常亮</translation>
    </message>
    <message id="light_mode_flash">
        <source>Flash</source>
        <translation>闪烁</translation>
    </message>
    <message id="light_mode_marquee">
        <source>Marquee</source>
        <translation>跑马灯</translation>
    </message>
    <message id="light_mode_reactive">
        <source>Reactive</source>
        <translation>触发</translation>
    </message>
    <message id="light_mode_colour_cycle">
        <source>Colour cycle</source>
        <translation>七彩循环</translation>
    </message>
    <message id="light_mode_neon">
        <source>Neon</source>
        <translation>霓虹</translation>
    </message>
    <message id="light_mode_off">
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message id="light_mode_reserved_0">
        <source>Reserved 0</source>
        <translation>保留0</translation>
    </message>
    <message id="light_mode_ripple">
        <source>Ripple</source>
        <translation>涟漪</translation>
    </message>
    <message id="light_mode_ring">
        <source>Ring</source>
        <translation>光环</translation>
    </message>
    <message id="light_mode_gradient">
        <source>Gradient</source>
        <translation>渐变</translation>
    </message>
    <message id="light_mode_rain">
        <source>Rain</source>
        <translation>雨滴</translation>
    </message>
    <message id="light_mode_snake">
        <source>Snake</source>
        <translation>贪吃蛇</translation>
    </message>
    <message id="light_mode_fireworks">
        <source>Fireworks</source>
        <translation>烟花</translation>
    </message>
    <message id="light_mode_cross">
        <source>Cross</source>
        <translation>十字</translation>
    </message>
    <message id="light_mode_star">
        <source>Star</source>
        <translation>星光</translation>
    </message>
    <message id="light_mode_trace">
        <source>Trace</source>
        <translation>轨迹</translation>
    </message>
    <message id="light_mode_ripple_wide">
        <source>Wide ripple</source>
        <translation>宽涟漪</translation>
    </message>
    <message id="light_mode_scan">
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message id="light_mode_radar">
        <source>Radar</source>
        <translation>雷达</translation>
    </message>
    <message id="light_mode_vertical_wave">
        <source>Vertical wave</source>
        <translation>纵向波浪</translation>
    </message>
    <message id="light_mode_raindrop">
        <source>Raindrop</source>
        <translation>落雨</translation>
    </message>
    <message id="light_mode_custom">
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message id="light_mode_sidewind">
        <source>Sidewind</source>
        <translation>侧风</translation>
    </message>
    <message id="light_mode_reserved_24">
        <source>Reserved 24</source>
        <translation>保留24</translation>
    </message>
    <message id="light_mode_reserved_25">
        <source>Reserved 25</source>
        <translation>保留25</translation>
    </message>
    <message id="light_mode_breathing_four">
        <source>Breathing, four colours</source>
        <translation>四色呼吸</translation>
    </message>
    <message id="light_mode_flash_four">
        <source>Flash, four colours</source>
        <translation>四色闪烁</translation>
    </message>
    <message id="light_mode_music_visual">
        <source>Music</source>
        <translation>音乐律动</translation>
    </message>
    <message id="light_mode_music_colour">
        <source>Music colour</source>
        <translation>音乐色彩</translation>
    </message>
    <message id="light_mode_reserved_31">
        <source>Reserved 31</source>
        <translation>保留31</translation>
    </message>
    <message id="light_mode_reserved_32">
        <source>Reserved 32</source>
        <translation>保留32</translation>
    </message>
    <message id="light_mode_reserved_33">
        <source>Reserved 33</source>
        <translation>保留33</translation>
    </message>
    <message id="light_mode_reserved_34">
        <source>Reserved 34</source>
        <translation>保留34</translation>
    </message>
    <message id="light_mode_reserved_35">
        <source>Reserved 35</source>
        <translation>保留35</translation>
    </message>
    <message id="light_mode_reserved_36">
        <source>Reserved 36</source>
        <translation>保留36</translation>
    </message>
    <message id="light_mode_reserved_37">
        <source>Reserved 37</source>
        <translation>保留37</translation>
    </message>
    <message id="light_mode_reserved_38">
        <source>Reserved 38</source>
        <translation>保留38</translation>
    </message>
    <message id="light_mode_reserved_39">
        <source>Reserved 39</source>
        <translation>保留39</translation>
    </message>
    <message id="light_mode_row_wave">
        <source>Row wave</source>
        <translation>行波浪</translation>
    </message>
    <message id="light_mode_aurora">
        <source>Aurora</source>
        <translation>极光</translation>
    </message>
    <message id="light_mode_wave_pulse">
        <source>Wave pulse</source>
        <translation>波浪脉冲</translation>
    </message>
    <message id="light_mode_tide">
        <source>Tide</source>
        <translation>潮汐</translation>
    </message>
    <message id="light_mode_wheel_colour">
        <source>Colour wheel</source>
        <translation>色轮</translation>
    </message>
    <message id="light_mode_vertical_pulse">
        <source>Vertical pulse</source>
        <translation>纵向脉冲</translation>
    </message>
    <message id="light_mode_reserved_6">
        <source>Reserved 6</source>
        <translation>保留6</translation>
    </message>
    <message id="light_mode_reserved_7">
        <source>Reserved 7</source>
        <translation>保留7</translation>
    </message>
    <message id="page_section_lighting_text">
        <source>Lighting</source>
        <translation>灯光</translation>
    </message>
    <message id="light_effect_name_text">
        <source>Effect</source>
        <translation>灯效</translation>
    </message>
    <message id="light_custom_group_text">
        <source>Key colours</source>
        <translation>按键颜色</translation>
    </message>
    <message id="light_zzcc_name_text">
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message id="light_brightness_text">
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message id="light_speed_text">
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message id="light_direction_text">
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message id="light_colour_text">
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message id="light_audio_mode_text">
        <source>Music style</source>
        <translation>音乐样式</translation>
    </message>
    <message id="light_custom_hint_text">
        <source>Select keys on the drawing (drag to select several), then pick their colour.</source>
        <translation>在键盘图上选择按键（拖动可多选），然后选择颜色。</translation>
    </message>
    <message id="light_multicolour_text">
        <source>Multicolour</source>
        <translation>多彩</translation>
    </message>
    <message id="light_apply_all_text">
        <source>Apply to all devices</source>
        <translation>应用到所有设备</translation>
    </message>
    <message id="light_more_colours_text">
        <source>More colours…</source>
        <translation>更多颜色…</translation>
    </message>
    <message id="light_audio_fg_text">
        <source>Lit keys</source>
        <translation>点亮的按键</translation>
    </message>
    <message id="light_audio_bg_text">
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message id="light_audio_rainbow_text">
        <source>Rainbow</source>
        <translation>彩虹</translation>
    </message>
    <message id="light_music_window_text">
        <source>Music colours…</source>
        <translation>音乐颜色…</translation>
    </message>
    <message id="light_custom_set_text">
        <source>Set %1</source>
        <translation>第 %1 组</translation>
    </message>
    <message id="light_audio_mode_0_text">
        <source>Spectrum bars</source>
        <translation>频谱柱</translation>
    </message>
    <message id="light_audio_mode_1_text">
        <source>Level meter</source>
        <translation>音量表</translation>
    </message>
    <message id="light_audio_mode_2_text">
        <source>Beat waves</source>
        <translation>节拍波</translation>
    </message>
    <message id="light_audio_mode_3_text">
        <source>Rainbow pulse</source>
        <translation>彩虹脉冲</translation>
    </message>
    <message id="light_audio_mode_4_text">
        <source>Centre bars</source>
        <translation>中心柱</translation>
    </message>
    <message id="light_audio_mode_5_text">
        <source>Rising keys</source>
        <translation>升起的按键</translation>
    </message>
    <message id="light_audio_mode_6_text">
        <source>Sparkle</source>
        <translation>闪光</translation>
    </message>
    <message id="light_music_no_server_text">
        <source>No sound server could be reached, so the keyboard cannot follow the music. Start PulseAudio or PipeWire and choose the mode again.</source>
        <translation>无法连接声音服务器，键盘无法随音乐变化。请启动 PulseAudio 或 PipeWire，然后重新选择该模式。</translation>
    </message>
    <message id="light_set_right_to_left_text">
        <source>Right to left</source>
        <translation>从右到左</translation>
    </message>
    <message id="light_set_left_to_right_text">
        <source>Left to right</source>
        <translation>从左到右</translation>
    </message>
    <message id="light_set_outside_to_inside_text">
        <source>Outside in</source>
        <translation>由外向内</translation>
    </message>
    <message id="light_set_inside_to_outside_text">
        <source>Inside out</source>
        <translation>由内向外</translation>
    </message>
    <message id="light_set_down_to_up_text">
        <source>Bottom to top</source>
        <translation>从下到上</translation>
    </message>
    <message id="light_set_up_to_down_text">
        <source>Top to bottom</source>
        <translation>从上到下</translation>
    </message>
    <message id="light_write_failed_text">
        <source>The lighting could not be written to the device. Your saved profile was not changed.</source>
        <translation>灯光设置未能写入设备。已保存的配置文件未被更改。</translation>
    </message>
    <message id="hs_tab_equaliser">
        <source>Equaliser</source>
        <translation>均衡器</translation>
    </message>
    <message id="hs_eq_preset_n">
        <source>Preset %1</source>
        <translation>预设 %1</translation>
    </message>
    <message id="hs_eq_custom">
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message id="hs_eq_my_equalisers">
        <source>My equalisers</source>
        <translation>我的均衡器</translation>
    </message>
    <message id="hs_eq_name_placeholder">
        <source>Name for a new equaliser</source>
        <translation>新均衡器的名称</translation>
    </message>
    <message id="hs_eq_save">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="hs_eq_delete">
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message id="hs_eq_bands">
        <source>Bands (Hz)</source>
        <translation>频段 (Hz)</translation>
    </message>
    <message id="hs_audio_no_card">
        <source>No sound card of this headset was found on this system, so its audio settings are unavailable. Connect the headset by USB to change them.</source>
        <translation>在此系统上未找到该耳机的声卡，因此无法使用其音频设置。请通过 USB 连接耳机后再更改。</translation>
    </message>
    <message id="hs_eq_stored_only">
        <source>The equaliser is stored in the profile but not applied to the sound on this system.</source>
        <translation>均衡器设置保存在配置文件中，但在此系统上不会作用于声音。</translation>
    </message>
    <message id="hs_eq_stored_no_pipewire">
        <source>Stored only: no PipeWire sound server runs here, so the equaliser is kept in the profile but not applied to the sound.</source>
        <translation>仅保存：此处没有运行 PipeWire 声音服务器，均衡器保存在配置文件中，但不会作用于声音。</translation>
    </message>
    <message id="hs_eq_no_default_output">
        <source>none</source>
        <translation>无</translation>
    </message>
    <message id="hs_eq_stored_server_gone">
        <source>Stored only: the PipeWire sound server stopped. The equaliser is applied again when it is back.</source>
        <translation>仅保存：PipeWire 声音服务器已停止。服务器恢复后将重新应用均衡器。</translation>
    </message>
    <message id="hs_eq_stored_no_output">
        <source>Stored only: PipeWire does not list the headset's output now.</source>
        <translation>仅保存：PipeWire 当前未列出耳机的输出设备。</translation>
    </message>
    <message id="hs_eq_stored_failed">
        <source>Stored only: the equaliser filter could not start (%1).</source>
        <translation>仅保存：均衡器滤波器无法启动（%1）。</translation>
    </message>
    <message id="hs_eq_starting">
        <source>Starting the equaliser on %1…</source>
        <translation>正在 %1 上启动均衡器…</translation>
    </message>
    <message id="hs_eq_off_on_host">
        <source>The equaliser is off: %1 plays the sound unchanged. Default output: %2.</source>
        <translation>均衡器已关闭：%1 原样播放声音。默认输出：%2。</translation>
    </message>
    <message id="hs_eq_applied">
        <source>Applied to %1. Default output: %2.</source>
        <translation>已应用到 %1。默认输出：%2。</translation>
    </message>
    <message id="hs_eq_list_full">
        <source>No more than 20 equalisers can be kept. Delete one to save another.</source>
        <translation>最多只能保存 20 个均衡器。请先删除一个再保存。</translation>
    </message>
    <message id="hs_tab_microphone">
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message id="hs_mic_on">
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message id="hs_monitor_on">
        <source>Hear yourself</source>
        <translation>耳返</translation>
    </message>
    <message id="hs_voice_effect_on">
        <source>Voice effect</source>
        <translation>变声效果</translation>
    </message>
    <message id="hs_voice_effect_n">
        <source>Effect %1</source>
        <translation>效果 %1</translation>
    </message>
    <message id="hs_voice_stored_only">
        <source>Voice effects are stored in the profile but not applied to the sound on this system.</source>
        <translation>变声效果保存在配置文件中，但在此系统上不会作用于声音。</translation>
    </message>
    <message id="hs_noise_suppression_on">
        <source>Noise suppression</source>
        <translation>降噪</translation>
    </message>
    <message id="hs_echo_cancellation_on">
        <source>Echo cancellation</source>
        <translation>回声消除</translation>
    </message>
    <message id="hs_mic_processing_stored_no_pipewire">
        <source>Stored only: no PipeWire sound server runs here, so noise suppression and echo cancellation are kept in the profile but not applied to the microphone.</source>
        <translation>仅保存：此处没有运行 PipeWire 声音服务器，降噪和回声消除保存在配置文件中，但不会作用于麦克风。</translation>
    </message>
    <message id="hs_mic_processing_not_installed">
        <source>Stored only: this system&apos;s PipeWire has no echo-cancel module with WebRTC processing, so noise suppression and echo cancellation are not applied.</source>
        <translation>仅保存：此系统的 PipeWire 没有带 WebRTC 处理的回声消除模块，降噪和回声消除不会生效。</translation>
    </message>
    <message id="hs_mic_processing_server_gone">
        <source>Stored only: the PipeWire sound server stopped. The microphone is processed again when it is back.</source>
        <translation>仅保存：PipeWire 声音服务器已停止。它恢复后会重新处理麦克风。</translation>
    </message>
    <message id="hs_mic_processing_no_input">
        <source>Stored only: PipeWire does not list the headset&apos;s microphone now.</source>
        <translation>仅保存：PipeWire 当前未列出耳机的麦克风。</translation>
    </message>
    <message id="hs_mic_processing_failed">
        <source>Stored only: the microphone&apos;s processing could not start (%1).</source>
        <translation>仅保存：麦克风处理无法启动（%1）。</translation>
    </message>
    <message id="hs_mic_processing_starting">
        <source>Starting %1…</source>
        <translation>正在启动 %1…</translation>
    </message>
    <message id="hs_mic_no_default_input">
        <source>none</source>
        <translation>无</translation>
    </message>
    <message id="hs_mic_processing_applied">
        <source>Programs record the processed microphone as %1. Default input: %2.</source>
        <translation>程序录制的是处理后的麦克风 %1。默认输入：%2。</translation>
    </message>
    <message id="hs_mic_no_control">
        <source>This headset&apos;s sound card offers no microphone control here.</source>
        <translation>该耳机的声卡在此没有提供麦克风控制。</translation>
    </message>
    <message id="mouse_dpi_stage_enable_tip">
        <source>Stage %1 on</source>
        <translation>启用第 %1 档</translation>
    </message>
    <message id="mouse_dpi_stage_select_tip">
        <source>Make stage %1 the active stage</source>
        <translation>将第 %1 档设为当前档</translation>
    </message>
    <message id="mouse_dpi_stage_edit_tip">
        <source>DPI of stage %1</source>
        <translation>第 %1 档的 DPI</translation>
    </message>
    <message id="mouse_dpi_stage_colour_tip">
        <source>Colour of stage %1</source>
        <translation>第 %1 档的颜色</translation>
    </message>
    <message id="fire_key_file_filter_text">
        <source>Fire-key files (*.shoot *.Shoot)</source>
        <translation>连发文件 (*.shoot *.Shoot)</translation>
    </message>
    <message id="fire_key_export_title">
        <source>Export the fire-key sequence</source>
        <translation>导出连发序列</translation>
    </message>
    <message id="fire_key_import_title">
        <source>Import a fire-key sequence</source>
        <translation>导入连发序列</translation>
    </message>
    <message id="fire_key_kept_aside_text">
        <source>A fire-key file could not be read; it was kept as %1 and the default is used.</source>
        <translation>有一个连发文件无法读取，已另存为 %1，现使用默认序列。</translation>
    </message>
    <message id="fire_key_no_folder_text">
        <source>There is no folder for the fire-key files: %1</source>
        <translation>没有存放连发文件的文件夹：%1</translation>
    </message>
    <message id="fire_key_section_text">
        <source>Fire keys</source>
        <translation>连发键</translation>
    </message>
    <message id="fire_key_defaults_failed_text">
        <source>The default fire-key sequences could not be set up: %1</source>
        <translation>无法建立默认连发序列：%1</translation>
    </message>
    <message id="fire_key_write_failed_text">
        <source>The shot could not be saved: %1</source>
        <translation>无法保存这一发：%1</translation>
    </message>
    <message id="fire_key_reset_done_text">
        <source>Gun %1 has its default sequence again.</source>
        <translation>枪 %1 已恢复默认序列。</translation>
    </message>
    <message id="fire_key_reset_failed_text">
        <source>The default sequence could not be restored: %1</source>
        <translation>无法恢复默认序列：%1</translation>
    </message>
    <message id="fire_key_imported_text">
        <source>%1 is now the sequence of gun %2.</source>
        <translation>%1 现在是枪 %2 的序列。</translation>
    </message>
    <message id="fire_key_import_failed_text">
        <source>The file was not imported: %1</source>
        <translation>文件未导入：%1</translation>
    </message>
    <message id="fire_key_exported_text">
        <source>Gun %1 was exported to %2.</source>
        <translation>枪 %1 已导出到 %2。</translation>
    </message>
    <message id="fire_key_export_failed_text">
        <source>The sequence was not exported: %1</source>
        <translation>序列未导出：%1</translation>
    </message>
    <message id="fire_key_saved_text">
        <source>The four fire-key sequences are on the mouse.</source>
        <translation>四个连发序列已写入鼠标。</translation>
    </message>
    <message id="fire_key_save_failed_text">
        <source>The fire-key sequences did not reach the mouse. Check that the mouse is connected.</source>
        <translation>连发序列未能写入鼠标。请检查鼠标是否已连接。</translation>
    </message>
    <message id="mouse_move_to_left_text">
        <source>To the left</source>
        <translation>向左</translation>
    </message>
    <message id="mouse_move_to_right_text">
        <source>To the right</source>
        <translation>向右</translation>
    </message>
    <message id="mouse_move_to_up_text">
        <source>Upwards</source>
        <translation>向上</translation>
    </message>
    <message id="mouse_move_to_down_text">
        <source>Downwards</source>
        <translation>向下</translation>
    </message>
    <message id="fire_key_gun_text">
        <source>Gun %1</source>
        <translation>枪 %1</translation>
    </message>
    <message id="fire_key_previous_shot_tip">
        <source>Previous shot</source>
        <translation>上一发</translation>
    </message>
    <message id="fire_key_next_shot_tip">
        <source>Next shot</source>
        <translation>下一发</translation>
    </message>
    <message id="fire_key_horizontal_text">
        <source>Sideways</source>
        <translation>水平</translation>
    </message>
    <message id="fire_key_vertical_text">
        <source>Up or down</source>
        <translation>垂直</translation>
    </message>
    <message id="fire_key_delay_text">
        <source>Wait after the shot</source>
        <translation>射击后等待</translation>
    </message>
    <message id="fire_key_delay_unit_text">
        <source>ms</source>
        <translation>毫秒</translation>
    </message>
    <message id="fire_key_import_text">
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message id="fire_key_export_text">
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message id="fire_key_reset_text">
        <source>Reset gun</source>
        <translation>重置该枪</translation>
    </message>
    <message id="fire_key_save_text">
        <source>Save to mouse</source>
        <translation>保存到鼠标</translation>
    </message>
    <message id="mouse_lift_off_low_text">
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message id="mouse_lift_off_medium_text">
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message id="mouse_lift_off_high_text">
        <source>High</source>
        <translation>高</translation>
    </message>
    <message id="mouse_desktop_settings_failed_text">
        <source>The desktop&apos;s mouse settings could not be opened.</source>
        <translation>无法打开桌面的鼠标设置。</translation>
    </message>
    <message id="mouse_performance_section_text">
        <source>Performance</source>
        <translation>性能</translation>
    </message>
    <message id="mouse_scroll_page_value_text">
        <source>1 page</source>
        <translation>1 页</translation>
    </message>
    <message id="mouse_scroll_lines_text">
        <source>%1 lines</source>
        <translation>%1 行</translation>
    </message>
    <message id="mouse_double_click_ms_text">
        <source>%1 ms</source>
        <translation>%1 毫秒</translation>
    </message>
    <message id="mouse_edit_not_written_text">
        <source>The change is saved in the profile but did not reach the mouse. Is it connected?</source>
        <translation>更改已保存到配置文件，但未能写入鼠标。鼠标是否已连接？</translation>
    </message>
    <message id="mouse_edit_not_saved_text">
        <source>The change could not be saved in the profile, so nothing was sent to the mouse.</source>
        <translation>无法将更改保存到配置文件，因此没有发送到鼠标。</translation>
    </message>
    <message id="mouse_performance_dpi_tab_text">
        <source>DPI and report rate</source>
        <translation>DPI 与回报率</translation>
    </message>
    <message id="mouse_performance_pointer_tab_text">
        <source>Pointer</source>
        <translation>指针</translation>
    </message>
    <message id="mouse_report_rate_text">
        <source>Report rate</source>
        <translation>回报率</translation>
    </message>
    <message id="mouse_report_rate_unit_text">
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message id="mouse_lift_off_text">
        <source>Lift-off distance</source>
        <translation>静默高度</translation>
    </message>
    <message id="mouse_pointer_speed_text">
        <source>Pointer speed</source>
        <translation>指针速度</translation>
    </message>
    <message id="mouse_pointer_precision_text">
        <source>Enhance pointer precision</source>
        <translation>提高指针精确度</translation>
    </message>
    <message id="mouse_scroll_speed_text">
        <source>Wheel scrolls</source>
        <translation>滚轮滚动</translation>
    </message>
    <message id="mouse_scroll_page_text">
        <source>One page at a time</source>
        <translation>一次滚动一页</translation>
    </message>
    <message id="mouse_double_click_text">
        <source>Double-click speed</source>
        <translation>双击速度</translation>
    </message>
    <message id="mouse_pointer_note_text">
        <source>Kept in the profile and carried with it; the desktop applies its own settings.</source>
        <translation>这些值保存在配置文件中并随之携带；桌面使用其自身的鼠标设置。</translation>
    </message>
    <message id="mouse_desktop_settings_text">
        <source>Open the desktop&apos;s mouse settings</source>
        <translation>打开桌面的鼠标设置</translation>
    </message>
    <message id="music_group_name_1">
        <source>Group 1</source>
        <translation>第一组</translation>
    </message>
    <message id="music_group_name_2">
        <source>Group 2</source>
        <translation>第二组</translation>
    </message>
    <message id="music_group_name_3">
        <source>Group 3</source>
        <translation>第三组</translation>
    </message>
    <message id="music_group_name_4">
        <source>Group 4</source>
        <translation>第四组</translation>
    </message>
    <message id="music_file_failed_text">
        <source>The music colours could not be read: %1</source>
        <translation>无法读取音乐颜色：%1</translation>
    </message>
    <message id="music_save_failed_text">
        <source>The music colours could not be saved: %1</source>
        <translation>无法保存音乐颜色：%1</translation>
    </message>
    <message id="music_window_title_text">
        <source>Music colours</source>
        <translation>音乐颜色</translation>
    </message>
    <message id="music_colour_label_text">
        <source>Colour of the chosen group</source>
        <translation>所选组的颜色</translation>
    </message>
    <message id="music_names_label_text">
        <source>Group names</source>
        <translation>组名称</translation>
    </message>
    <message id="music_spectrum_label_text">
        <source>What is playing</source>
        <translation>正在播放</translation>
    </message>
    <message id="audio_r_slider_text">
        <source>Red</source>
        <translation>红</translation>
    </message>
    <message id="audio_g_slider_text">
        <source>Green</source>
        <translation>绿</translation>
    </message>
    <message id="audio_b_slider_text">
        <source>Blue</source>
        <translation>蓝</translation>
    </message>
    <message id="music_ok_btn_text">
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message id="music_cancel_btn_text">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="music_close_btn_tip">
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message id="profile_file_filter_text">
        <source>Profile Files(*.json)</source>
        <translation>配置文件(*.json)</translation>
    </message>
    <message id="profile_deleted_elsewhere_text">
        <source>The profile &quot;%1&quot; was deleted by another program; &quot;%2&quot; is shown now.</source>
        <translation>配置文件“%1”已被其他程序删除；现在显示“%2”。</translation>
    </message>
    <message id="profile_renamed_elsewhere_text">
        <source>The profile &quot;%1&quot; was renamed to &quot;%2&quot; by another program.</source>
        <translation>配置文件“%1”已被其他程序重命名为“%2”。</translation>
    </message>
    <message id="profile_apply_failed_text">
        <source>The profile could not be written to the device: %1</source>
        <translation>配置无法写入设备：%1</translation>
    </message>
    <message id="profile_limit_text">
        <source>There are already 50 profiles. Delete one before making another.</source>
        <translation>已有 50 个配置。请先删除一个再新建。</translation>
    </message>
    <message id="profile_import_bad_text">
        <source>This file is not a profile: %1</source>
        <translation>此文件不是配置文件：%1</translation>
    </message>
    <message id="profile_failed_text">
        <source>The profile could not be changed: %1</source>
        <translation>无法更改配置：%1</translation>
    </message>
    <message id="profile_delete_confirm_text">
        <source>Delete the profile &quot;%1&quot;? Its settings will be lost.</source>
        <translation>删除配置“%1”？其设置将会丢失。</translation>
    </message>
    <message id="device_profile_combo_name">
        <source>Profile</source>
        <translation>配置</translation>
    </message>
    <message id="device_profile_name_edit_tip">
        <source>Profile name</source>
        <translation>配置名称</translation>
    </message>
    <message id="device_profile_edit_save_btn_text">
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message id="device_profile_edit_save_btn_tip">
        <source>Save the name of the selected profile</source>
        <translation>保存所选配置的名称</translation>
    </message>
    <message id="profile_fun_spread_btn_text">
        <source>Profiles</source>
        <translation>配置管理</translation>
    </message>
    <message id="profile_fun_spread_btn_tip">
        <source>Create, copy, delete, import, export or reset profiles</source>
        <translation>新建、复制、删除、导入、导出或重置配置</translation>
    </message>
    <message id="device_add_btn_text">
        <source>New profile</source>
        <translation>新建配置</translation>
    </message>
    <message id="device_copy_btn_text">
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message id="device_sub_btn_text">
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message id="device_import_btn_text">
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message id="device_export_btn_text">
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message id="device_reset_btn_text">
        <source>Reset to defaults</source>
        <translation>恢复默认</translation>
    </message>
    <message id="sync_no_common_effect_text">
        <source>This effect cannot run on all devices. Choose breathing, static, flash, spectrum or off.</source>
        <translation>此效果无法在所有设备上运行。请选择呼吸、常亮、闪烁、光谱或关闭。</translation>
    </message>
    <message id="sync_write_failed_text">
        <source>The lighting could not be written to: %1</source>
        <translation>灯光无法写入：%1</translation>
    </message>
    <message id="keyset_category_default_text">
        <source>Default function</source>
        <translation>默认功能</translation>
    </message>
    <message id="keyset_category_mouse_text">
        <source>Mouse button</source>
        <translation>鼠标按键</translation>
    </message>
    <message id="keyset_category_pointer_text">
        <source>Pointer movement</source>
        <translation>指针移动</translation>
    </message>
    <message id="keyset_category_wheel_text">
        <source>Wheel movement</source>
        <translation>滚轮移动</translation>
    </message>
    <message id="keyset_category_dpi_text">
        <source>DPI</source>
        <translation>DPI</translation>
    </message>
    <message id="keyset_category_fire_text">
        <source>Fire (repeated click)</source>
        <translation>连发（重复点击）</translation>
    </message>
    <message id="keyset_category_key_text">
        <source>Keyboard key</source>
        <translation>键盘按键</translation>
    </message>
    <message id="keyset_category_media_text">
        <source>Multimedia</source>
        <translation>多媒体</translation>
    </message>
    <message id="keyset_category_system_text">
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message id="keyset_category_macro_text">
        <source>Macro</source>
        <translation>宏</translation>
    </message>
    <message id="keyset_category_gun_text">
        <source>Fire key</source>
        <translation>火力键</translation>
    </message>
    <message id="keyset_category_combination_text">
        <source>Key combination</source>
        <translation>组合键</translation>
    </message>
    <message id="mouse_button_name_0">
        <source>Left button</source>
        <translation>左键</translation>
    </message>
    <message id="mouse_button_name_1">
        <source>Right button</source>
        <translation>右键</translation>
    </message>
    <message id="mouse_button_name_2">
        <source>Wheel button</source>
        <translation>滚轮键</translation>
    </message>
    <message id="mouse_button_name_3">
        <source>Front side button</source>
        <translation>前侧键</translation>
    </message>
    <message id="mouse_button_name_4">
        <source>Rear side button</source>
        <translation>后侧键</translation>
    </message>
    <message id="mouse_button_name_5">
        <source>Upper top button</source>
        <translation>顶部上键</translation>
    </message>
    <message id="mouse_button_name_6">
        <source>Lower top button</source>
        <translation>顶部下键</translation>
    </message>
    <message id="mouse_button_name_7">
        <source>Round top button</source>
        <translation>顶部圆键</translation>
    </message>
    <message id="mouse_button_name_8">
        <source>Right edge button</source>
        <translation>右边缘键</translation>
    </message>
    <message id="mouse_button_name_9">
        <source>Underside button</source>
        <translation>底部键</translation>
    </message>
    <message id="mouse_button_name_10">
        <source>Left edge button</source>
        <translation>左边缘键</translation>
    </message>
    <message id="mouse_button_name_other">
        <source>Button %1</source>
        <translation>按键 %1</translation>
    </message>
    <message id="keyset_default_explain_text">
        <source>The key does what it does by default.</source>
        <translation>该键执行其默认功能。</translation>
    </message>
    <message id="keyset_direction_text">
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message id="keyset_count_text">
        <source>Steps</source>
        <translation>步数</translation>
    </message>
    <message id="keyset_delay_text">
        <source>Delay (0-15)</source>
        <translation>延迟（0-15）</translation>
    </message>
    <message id="keyset_speed_text">
        <source>Speed (0-15)</source>
        <translation>速度（0-15）</translation>
    </message>
    <message id="keyset_fire_interval_text">
        <source>Interval</source>
        <translation>间隔</translation>
    </message>
    <message id="keyset_fire_count_text">
        <source>Clicks</source>
        <translation>点击次数</translation>
    </message>
    <message id="keyset_key_field_text">
        <source>Key</source>
        <translation>按键</translation>
    </message>
    <message id="keyset_modifier_text">
        <source>With</source>
        <translation>配合</translation>
    </message>
    <message id="keyset_macro_times_text">
        <source>Times</source>
        <translation>次数</translation>
    </message>
    <message id="keyset_macro_field_text">
        <source>Macro</source>
        <translation>宏</translation>
    </message>
    <message id="keyset_macro_mode_text">
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message id="keyset_section_keyboard_text">
        <source>Keys</source>
        <translation>按键</translation>
    </message>
    <message id="keyset_section_mouse_text">
        <source>Buttons</source>
        <translation>按钮</translation>
    </message>
    <message id="keyset_key_number_text">
        <source>Key %1</source>
        <translation>按键 %1</translation>
    </message>
    <message id="keyset_unknown_function_text">
        <source>This key&apos;s function (%1) cannot be changed here; the default function can be restored.</source>
        <translation>此按键的功能（%1）无法在此更改，可以恢复默认功能。</translation>
    </message>
    <message id="keyset_saving_text">
        <source>Writing to the device…</source>
        <translation>正在写入设备…</translation>
    </message>
    <message id="keyset_saved_keyboard_text">
        <source>The keys are on the keyboard and saved in the profile.</source>
        <translation>按键已写入键盘并保存到配置文件。</translation>
    </message>
    <message id="keyset_saved_mouse_text">
        <source>The buttons are on the mouse and saved in the profile.</source>
        <translation>按钮已写入鼠标并保存到配置文件。</translation>
    </message>
    <message id="keyset_save_failed_text">
        <source>Not saved to the device: %1</source>
        <translation>未保存到设备：%1</translation>
    </message>
    <message id="keyset_hint_keyboard_text">
        <source>Click a key on the keyboard above to change what it does.</source>
        <translation>点击上方键盘上的按键以更改其功能。</translation>
    </message>
    <message id="keyset_hint_mouse_text">
        <source>Click a button on the mouse or in the list to change what it does.</source>
        <translation>点击鼠标或列表中的按钮以更改其功能。</translation>
    </message>
    <message id="Key_Set">
        <source> → </source>
        <translation> → </translation>
    </message>
    <message id="keyset_direction_left_text">
        <source>Left</source>
        <translation>向左</translation>
    </message>
    <message id="keyset_direction_right_text">
        <source>Right</source>
        <translation>向右</translation>
    </message>
    <message id="keyset_direction_up_text">
        <source>Up</source>
        <translation>向上</translation>
    </message>
    <message id="keyset_direction_down_text">
        <source>Down</source>
        <translation>向下</translation>
    </message>
    <message id="keyset_macro_mode_0_text">
        <source>Play once</source>
        <translation>播放一次</translation>
    </message>
    <message id="keyset_macro_mode_1_text">
        <source>Repeat while held</source>
        <translation>按住时重复</translation>
    </message>
    <message id="keyset_macro_mode_2_text">
        <source>Repeat until pressed again</source>
        <translation>重复直到再次按下</translation>
    </message>
    <message id="keyset_macro_mode_3_text">
        <source>Repeat until another key is pressed</source>
        <translation>重复直到按下其他键</translation>
    </message>
    <message id="keyset_macro_mode_4_text">
        <source>Play a number of times</source>
        <translation>播放指定次数</translation>
    </message>
    <message id="keyset_modifier_ctrl_text">
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
    <message id="keyset_function_text">
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message id="keyset_modifier_none_text">
        <source>No modifier</source>
        <translation>无</translation>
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
        <translation>点击此处，然后按下按键</translation>
    </message>
    <message id="keyset_default_button_text">
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message id="keyset_apply_button_text">
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message id="keyset_cancel_button_text">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="keyset_save_keyboard_text">
        <source>Save to keyboard</source>
        <translation>保存到键盘</translation>
    </message>
    <message id="keyset_save_mouse_text">
        <source>Save to mouse</source>
        <translation>保存到鼠标</translation>
    </message>
    <message id="custem_cut">
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message id="custem_copy">
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message id="custem_paste">
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message id="custem_undo">
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message id="custem_select_all">
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message id="custem_find">
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message id="custem_new">
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message id="custem_save">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="custem_open">
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message id="mouse_key_left">
        <source>Left click</source>
        <translation>左键单击</translation>
    </message>
    <message id="mouse_key_middle">
        <source>Middle click</source>
        <translation>中键单击</translation>
    </message>
    <message id="mouse_key_right">
        <source>Right click</source>
        <translation>右键单击</translation>
    </message>
    <message id="mouse_key_forward">
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message id="mouse_key_back">
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message id="mouse_key_fire_key">
        <source>Fire</source>
        <translation>连发</translation>
    </message>
    <message id="mouse_key_shortcut_key">
        <source>Shortcut key</source>
        <translation>快捷键</translation>
    </message>
    <message id="win_key_text">
        <source>Windows key</source>
        <translation>Windows 键</translation>
    </message>
    <message id="mouse_key_smart_key">
        <source>Smart key</source>
        <translation>智能键</translation>
    </message>
    <message id="close_text">
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message id="mouse_key_DPI_loop">
        <source>DPI cycle</source>
        <translation>DPI 循环</translation>
    </message>
    <message id="mouse_key_DPI_add">
        <source>DPI up</source>
        <translation>DPI 加</translation>
    </message>
    <message id="mouse_key_DPI_sub">
        <source>DPI down</source>
        <translation>DPI 减</translation>
    </message>
    <message id="mouse_key_DPI_shift">
        <source>DPI shift</source>
        <translation>DPI 切换</translation>
    </message>
    <message id="show_window">
        <source>Show window</source>
        <translation>显示窗口</translation>
    </message>
    <message id="system_power">
        <source>Power off</source>
        <translation>关机</translation>
    </message>
    <message id="system_sleep">
        <source>Sleep</source>
        <translation>睡眠</translation>
    </message>
    <message id="system_wake_up">
        <source>Wake up</source>
        <translation>唤醒</translation>
    </message>
    <message id="media_text">
        <source>Media player</source>
        <translation>媒体播放器</translation>
    </message>
    <message id="media_play">
        <source>Play/Pause</source>
        <translation>播放/暂停</translation>
    </message>
    <message id="media_stop">
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message id="media_prev">
        <source>Previous track</source>
        <translation>上一曲</translation>
    </message>
    <message id="media_next">
        <source>Next track</source>
        <translation>下一曲</translation>
    </message>
    <message id="media_vol_sub">
        <source>Volume down</source>
        <translation>音量减</translation>
    </message>
    <message id="media_vol_add">
        <source>Volume up</source>
        <translation>音量加</translation>
    </message>
    <message id="media_mute">
        <source>Mute</source>
        <translation>静音</translation>
    </message>
    <message id="web_text">
        <source>Browser home</source>
        <translation>浏览器主页</translation>
    </message>
    <message id="web_refresh">
        <source>Refresh page</source>
        <translation>刷新网页</translation>
    </message>
    <message id="wed_stop">
        <source>Stop loading</source>
        <translation>停止加载</translation>
    </message>
    <message id="wed_back">
        <source>Page back</source>
        <translation>网页后退</translation>
    </message>
    <message id="wed_forward">
        <source>Page forward</source>
        <translation>网页前进</translation>
    </message>
    <message id="wed_favorite">
        <source>Favourites</source>
        <translation>收藏夹</translation>
    </message>
    <message id="web_search">
        <source>Web search</source>
        <translation>网页搜索</translation>
    </message>
    <message id="media_mypc">
        <source>Computer</source>
        <translation>计算机</translation>
    </message>
    <message id="media_calc">
        <source>Calculator</source>
        <translation>计算器</translation>
    </message>
    <message id="media_mail">
        <source>Mail</source>
        <translation>邮件</translation>
    </message>
    <message id="mouse_key_up_Swing">
        <source>Wheel up</source>
        <translation>滚轮向上</translation>
    </message>
    <message id="mouse_key_down_Swing">
        <source>Wheel down</source>
        <translation>滚轮向下</translation>
    </message>
    <message id="mouse_key_left_Swing">
        <source>Pointer left</source>
        <translation>指针向左</translation>
    </message>
    <message id="mouse_key_right_Swing">
        <source>Pointer right</source>
        <translation>指针向右</translation>
    </message>
    <message id="keyset_macro_none_text">
        <source>No macros recorded</source>
        <translation>尚未录制宏</translation>
    </message>
    <message id="keyset_macro_choose_text">
        <source>Choose a macro</source>
        <translation>选择宏</translation>
    </message>
    <message id="macro_action_down_text">
        <source>Press</source>
        <translation>按下</translation>
    </message>
    <message id="macro_action_up_text">
        <source>Release</source>
        <translation>松开</translation>
    </message>
    <message id="macro_file_filter_text">
        <source>Macro files (*.mac)</source>
        <translation>宏文件 (*.mac)</translation>
    </message>
    <message id="macro_export_title">
        <source>Export the macro</source>
        <translation>导出宏</translation>
    </message>
    <message id="macro_import_title">
        <source>Import a macro</source>
        <translation>导入宏</translation>
    </message>
    <message id="macro_delay_clamped_text">
        <source>A delay can be at most 65535 ms; the longer one was set to 65535 ms.</source>
        <translation>延时最多为 65535 毫秒；超出的值已设为 65535 毫秒。</translation>
    </message>
    <message id="macro_event_limit_text">
        <source>A macro holds at most %1 recorded events; further keys are not recorded.</source>
        <translation>一个宏最多录制 %1 个事件；之后的按键不再录制。</translation>
    </message>
    <message id="macro_no_folder_text">
        <source>There is no folder for the macro files: %1</source>
        <translation>没有存放宏文件的文件夹：%1</translation>
    </message>
    <message id="macro_section_text">
        <source>Macros</source>
        <translation>宏</translation>
    </message>
    <message id="macro_list_unreadable_text">
        <source>The macro list cannot be read (%1). Shown empty; kept aside at the next change.</source>
        <translation>无法读取宏列表（%1）。列表显示为空；下次更改时原文件会被保留备份。</translation>
    </message>
    <message id="macro_file_unreadable_text">
        <source>%1 cannot be read (%2). Shown empty; kept aside at the next save.</source>
        <translation>无法读取 %1（%2）。宏显示为空；下次保存时原文件会被保留备份。</translation>
    </message>
    <message id="macro_file_io_error_text">
        <source>%1 cannot be read now (%2). Shown empty; the file is left as it is.</source>
        <translation>现在无法读取 %1（%2）。宏显示为空；原文件保持不变。</translation>
    </message>
    <message id="macro_delays_out_of_range_text">
        <source>Delays outside 0-65535 ms (%1) are shown within it; the next change saves them.</source>
        <translation>超出 0-65535 毫秒的延时（%1 个）已按范围显示；下次更改时按此保存。</translation>
    </message>
    <message id="macro_save_failed_text">
        <source>The macro could not be saved: %1</source>
        <translation>宏未能保存：%1</translation>
    </message>
    <message id="macro_kept_aside_text">
        <source>An unreadable macro file was kept as %1.</source>
        <translation>无法读取的宏文件已保留为 %1。</translation>
    </message>
    <message id="macro_add_failed_text">
        <source>No macro was added: %1</source>
        <translation>未添加宏：%1</translation>
    </message>
    <message id="macro_rename_failed_text">
        <source>The macro was not renamed: %1</source>
        <translation>宏未重命名：%1</translation>
    </message>
    <message id="macro_delete_failed_text">
        <source>The macro was not deleted: %1</source>
        <translation>宏未删除：%1</translation>
    </message>
    <message id="macro_delete_skipped_text">
        <source>Profiles that could not be read keep the old macro numbers: %1</source>
        <translation>无法读取的配置文件仍使用旧的宏编号：%1</translation>
    </message>
    <message id="macro_delete_write_failed_text">
        <source>The keys were repaired but not written to the device: %1</source>
        <translation>按键已修复，但未写入设备：%1</translation>
    </message>
    <message id="macro_import_failed_text">
        <source>The file was not imported: %1</source>
        <translation>文件未导入：%1</translation>
    </message>
    <message id="macro_export_failed_text">
        <source>The macro was not exported: %1</source>
        <translation>宏未导出：%1</translation>
    </message>
    <message id="macro_exported_text">
        <source>The macro was exported to %1.</source>
        <translation>宏已导出到 %1。</translation>
    </message>
    <message id="macro_list_title_text">
        <source>Macros</source>
        <translation>宏列表</translation>
    </message>
    <message id="macro_events_title_text">
        <source>Events</source>
        <translation>事件</translation>
    </message>
    <message id="macro_record_title_text">
        <source>Recording</source>
        <translation>录制</translation>
    </message>
    <message id="macro_move_title_text">
        <source>Insert a mouse move</source>
        <translation>插入鼠标移动</translation>
    </message>
    <message id="macro_add_tip">
        <source>New macro</source>
        <translation>新建宏</translation>
    </message>
    <message id="macro_delete_tip">
        <source>Delete the macro</source>
        <translation>删除宏</translation>
    </message>
    <message id="macro_import_text">
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message id="macro_export_text">
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message id="macro_name_placeholder_text">
        <source>New name</source>
        <translation>新名称</translation>
    </message>
    <message id="macro_rename_text">
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message id="macro_up_tip">
        <source>Move up</source>
        <translation>上移</translation>
    </message>
    <message id="macro_down_tip">
        <source>Move down</source>
        <translation>下移</translation>
    </message>
    <message id="macro_top_tip">
        <source>Move to the top</source>
        <translation>移到顶部</translation>
    </message>
    <message id="macro_bottom_tip">
        <source>Move to the bottom</source>
        <translation>移到底部</translation>
    </message>
    <message id="macro_delete_event_tip">
        <source>Delete the event</source>
        <translation>删除事件</translation>
    </message>
    <message id="macro_delete_all_text">
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message id="macro_start_record_text">
        <source>Start recording</source>
        <translation>开始录制</translation>
    </message>
    <message id="macro_stop_record_text">
        <source>Stop recording</source>
        <translation>停止录制</translation>
    </message>
    <message id="macro_delay_measured_text">
        <source>Record delays</source>
        <translation>录制延时</translation>
    </message>
    <message id="macro_delay_fixed_text">
        <source>Fixed delay</source>
        <translation>固定延时</translation>
    </message>
    <message id="macro_delay_none_text">
        <source>No delays</source>
        <translation>无延时</translation>
    </message>
    <message id="macro_menu_insert_text">
        <source>Insert %1</source>
        <translation>插入%1</translation>
    </message>
    <message id="macro_menu_click_text">
        <source>Click (press and release)</source>
        <translation>单击（按下并松开）</translation>
    </message>
    <message id="macro_menu_record_before_text">
        <source>Record before this event</source>
        <translation>在此事件前录制</translation>
    </message>
    <message id="macro_menu_record_after_text">
        <source>Record after this event</source>
        <translation>在此事件后录制</translation>
    </message>
    <message id="macro_menu_replace_text">
        <source>Replace with the next key pressed</source>
        <translation>用下一个按键替换</translation>
    </message>
    <message id="macro_move_left_tip">
        <source>Insert a move to the left by this distance</source>
        <translation>按此距离插入向左移动</translation>
    </message>
    <message id="macro_move_right_tip">
        <source>Insert a move to the right by this distance</source>
        <translation>按此距离插入向右移动</translation>
    </message>
    <message id="macro_move_up_tip">
        <source>Insert a move upwards by this distance</source>
        <translation>按此距离插入向上移动</translation>
    </message>
    <message id="macro_move_down_tip">
        <source>Insert a move downwards by this distance</source>
        <translation>按此距离插入向下移动</translation>
    </message>
    <message id="keyboard_desktop_settings_failed_text">
        <source>The desktop&apos;s keyboard settings could not be opened.</source>
        <translation>无法打开桌面的键盘设置。</translation>
    </message>
    <message id="keyboard_system_section_text">
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message id="keyboard_system_not_written_text">
        <source>The keyboard did not take the change, so the profile is unchanged. Is it connected?</source>
        <translation>键盘未接受此更改，配置文件保持不变。键盘是否已连接？</translation>
    </message>
    <message id="keyboard_system_not_saved_text">
        <source>The change could not be saved in the profile.</source>
        <translation>此更改无法保存到配置文件。</translation>
    </message>
    <message id="keyboard_system_no_profile_text">
        <source>The keyboard&apos;s profile could not be read, so nothing was changed.</source>
        <translation>无法读取键盘的配置文件，因此未做任何更改。</translation>
    </message>
    <message id="Repeat_Delay_Time">
        <source>Repeat delay: </source>
        <translation>重复延迟：</translation>
    </message>
    <message id="keyboard_win_lock_text">
        <source>Lock the Windows key</source>
        <translation>锁定 Windows 键</translation>
    </message>
    <message id="keyboard_w_flag_text">
        <source>W-key mode</source>
        <translation>W 键模式</translation>
    </message>
    <message id="keyboard_six_key_text">
        <source>Six-key mode (at most six keys at once)</source>
        <translation>六键模式（最多同时六个键）</translation>
    </message>
    <message id="keyboard_report_rate_text">
        <source>Report rate</source>
        <translation>回报率</translation>
    </message>
    <message id="keyboard_repeat_rate_text">
        <source>Repeat rate</source>
        <translation>重复速度</translation>
    </message>
    <message id="Repeat_input_text">
        <source>Hold a key here to try the repeat</source>
        <translation>在此按住一个键，试试重复效果</translation>
    </message>
    <message id="keyboard_reset_repeat_text">
        <source>Reset repeat</source>
        <translation>重置重复</translation>
    </message>
    <message id="keyboard_repeat_note_text">
        <source>The repeat is kept in the profile and tried here; the desktop applies its own.</source>
        <translation>重复设置保存在配置文件中并可在此试用；桌面使用其自身的设置。</translation>
    </message>
    <message id="keyboard_desktop_settings_text">
        <source>Open the desktop&apos;s keyboard settings</source>
        <translation>打开桌面的键盘设置</translation>
    </message>
    <message id="keyboard_report_rate_unit_text">
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message id="save_btn_text">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="discard_btn_text">
        <source>Don&apos;t save</source>
        <translation>不保存</translation>
    </message>
    <message id="keyset_unsaved_keyboard_text">
        <source>Key changes on the keyboard are applied but not saved to the keyboard. Save them now?</source>
        <translation>键盘上的按键修改已应用，但尚未保存到键盘。现在保存吗？</translation>
    </message>
    <message id="keyset_unsaved_mouse_text">
        <source>Button changes on the mouse are applied but not saved to the mouse. Save them now?</source>
        <translation>鼠标上的按键修改已应用，但尚未保存到鼠标。现在保存吗？</translation>
    </message>
    <message id="keyboard_key_place_text">
        <source>Unlabelled key, %1 from the left in row %2</source>
        <translation>无标记的键（第 %2 行左起第 %1 个）</translation>
    </message>
    <message id="mouse_dpi_rounded_text">
        <source>rounded from %1</source>
        <translation>由 %1 取整</translation>
    </message>
    <message id="mouse_dpi_rounded_tip">
        <source>The mouse cannot take %1 DPI; the nearest value it takes, %2 DPI, is set.</source>
        <translation>鼠标无法设为 %1 DPI，已设为它可用的最接近值 %2 DPI。</translation>
    </message>
    <message id="macro_events_empty_text">
        <source>Start recording, then press keys</source>
        <translation>开始录制，然后按键</translation>
    </message>
    <message id="macro_list_empty_text">
        <source>+ adds a macro</source>
        <translation>点击 + 添加宏</translation>
    </message>
    <message id="music_group_default_1">
        <source>Fire</source>
        <translation>火焰</translation>
    </message>
    <message id="music_group_default_2">
        <source>Ocean</source>
        <translation>海洋</translation>
    </message>
    <message id="music_group_default_3">
        <source>Forest</source>
        <translation>森林</translation>
    </message>
    <message id="music_group_default_4">
        <source>Neon</source>
        <translation>霓虹</translation>
    </message>
    <message id="all_files_filter_text">
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message id="profile_created_text">
        <source>The profile &quot;%1&quot; was created and is selected now.</source>
        <translation>已创建配置文件“%1”，现已选中。</translation>
    </message>
    <message id="profile_copied_text">
        <source>&quot;%1&quot; was copied to &quot;%2&quot;, which is selected now.</source>
        <translation>已将“%1”复制为“%2”，现已选中。</translation>
    </message>
    <message id="profile_import_not_profile_text">
        <source>&quot;%1&quot; is not a profile file or is damaged, so it was not imported.</source>
        <translation>“%1”不是配置文件或已损坏，未能导入。</translation>
    </message>
    <message id="profile_imported_text">
        <source>&quot;%1&quot; was imported as the profile &quot;%2&quot;, which is selected now.</source>
        <translation>已将“%1”导入为配置文件“%2”，现已选中。</translation>
    </message>
    <message id="profile_export_replace_text">
        <source>&quot;%1&quot; already exists. Replace it?</source>
        <translation>“%1”已存在。要替换它吗？</translation>
    </message>
    <message id="profile_exported_text">
        <source>The profile &quot;%1&quot; was exported to %2.</source>
        <translation>配置文件“%1”已导出到 %2。</translation>
    </message>
    <message id="games_match_name_text">
        <source>program %1</source>
        <translation>程序 %1</translation>
    </message>
    <message id="games_match_path_text">
        <source>file %1</source>
        <translation>文件 %1</translation>
    </message>
    <message id="games_match_steam_text">
        <source>Steam game %1</source>
        <translation>Steam 游戏 %1</translation>
    </message>
    <message id="games_no_change_text">
        <source>No change</source>
        <translation>不更改</translation>
    </message>
    <message id="games_deleted_profile_text">
        <source>(deleted profile)</source>
        <translation>（已删除的配置文件）</translation>
    </message>
    <message id="games_rule_gone_text">
        <source>The rule was removed meanwhile.</source>
        <translation>该规则已被删除。</translation>
    </message>
    <message id="games_too_many_text">
        <source>There are already %1 rules.</source>
        <translation>已有 %1 条规则。</translation>
    </message>
    <message id="games_save_failed_text">
        <source>The rules could not be saved: %1</source>
        <translation>无法保存规则：%1</translation>
    </message>
    <message id="games_intro_text">
        <source>While a program named here runs, each device takes the profile chosen for it; when the program ends, the profile before comes back.</source>
        <translation>此处列出的程序运行时，各设备使用为其选择的配置文件；程序结束后，恢复之前的配置文件。</translation>
    </message>
    <message id="games_pause_text">
        <source>Pause all rules</source>
        <translation>暂停所有规则</translation>
    </message>
    <message id="games_notify_text">
        <source>Notify when a rule switches profiles</source>
        <translation>规则切换配置文件时发出通知</translation>
    </message>
    <message id="games_add_running_text">
        <source>Add a running program…</source>
        <translation>添加正在运行的程序…</translation>
    </message>
    <message id="games_browse_text">
        <source>Choose a program file…</source>
        <translation>选择程序文件…</translation>
    </message>
    <message id="games_remove_text">
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message id="games_running_choose_text">
        <source>Add this program</source>
        <translation>添加此程序</translation>
    </message>
    <message id="games_kind_keyboard_text">
        <source>Keyboard</source>
        <translation>键盘</translation>
    </message>
    <message id="games_kind_mouse_text">
        <source>Mouse</source>
        <translation>鼠标</translation>
    </message>
    <message id="games_kind_pad_text">
        <source>Mouse pad</source>
        <translation>鼠标垫</translation>
    </message>
    <message id="games_kind_headset_text">
        <source>Headset</source>
        <translation>耳机</translation>
    </message>
    <message id="games_followed_elsewhere_text">
        <source>The rules are followed by %1 now; this window leaves them to it.</source>
        <translation>规则现由 %1 执行；此窗口不再处理。</translation>
    </message>
    <message id="setwnd_games_heading_text">
        <source>GAMES</source>
        <translation>游戏</translation>
    </message>
    <message id="setwnd_games_text">
        <source>Profiles that follow the programs you run</source>
        <translation>随所运行程序切换的配置文件</translation>
    </message>
    <message id="games_open_btn_text">
        <source>Games…</source>
        <translation>游戏…</translation>
    </message>
    <message id="device_profile_rule_text">
        <source>by rule: %1</source>
        <translation>按规则：%1</translation>
    </message>
    <message id="games_switched_line_text">
        <source>%1: %2 for %3</source>
        <translation>%1：%2（%3）</translation>
    </message>
    <message id="games_returned_line_text">
        <source>%1: %2 again (%3 ended)</source>
        <translation>%1：恢复 %2（%3 已结束）</translation>
    </message>
    <message id="games_notification_title_text">
        <source>Profiles switched by a rule</source>
        <translation>规则已切换配置文件</translation>
    </message>
    <message id="key_paint_title_text">
        <source>Paint keys</source>
        <translation>绘制按键</translation>
    </message>
    <message id="key_paint_brush_text">
        <source>Brush</source>
        <translation>画笔</translation>
    </message>
    <message id="key_paint_eraser_text">
        <source>Eraser</source>
        <translation>橡皮擦</translation>
    </message>
    <message id="key_paint_eraser_tip">
        <source>Puts the keys you paint out</source>
        <translation>将绘制的按键熄灭</translation>
    </message>
    <message id="key_paint_hint_text">
        <source>Click or drag over keys to paint them. Ctrl-click gathers keys; a colour or the eraser then paints them all. On the drawing, the arrow keys and Space do the same.</source>
        <translation>单击或拖过按键即可为其着色。按住 Ctrl 单击可选中多个按键，随后选择颜色或橡皮擦即可一起设置。在键盘图上，方向键和空格键的作用相同。</translation>
    </message>
    <message id="low_battery_switch_text">
        <source>Tell me when a device&apos;s battery runs low</source>
        <translation>设备电池电量低时提醒我</translation>
    </message>
    <message id="low_battery_switch_tip">
        <source>A desktop notice below 15 % and again below 5 %</source>
        <translation>电量低于 15% 时发出桌面通知，低于 5% 时再通知一次</translation>
    </message>
    <message id="device_power_low_tip">
        <source>The battery is running low: %1%</source>
        <translation>电池电量低：%1%</translation>
    </message>
    <message id="low_battery_title_text">
        <source>%1: battery low</source>
        <translation>%1：电池电量低</translation>
    </message>
    <message id="low_battery_body_text">
        <source>%1% left. Charge it soon.</source>
        <translation>剩余 %1%，请尽快充电。</translation>
    </message>
    <message id="low_battery_critical_body_text">
        <source>%1% left. Charge it now, it will turn off soon.</source>
        <translation>剩余 %1%，请立即充电，设备即将关机。</translation>
    </message>
    <message id="update_available_unchecked_text">
        <source>Updates are available. %1 of %2 items could not be checked.</source>
        <translation>有可用更新。%2 项中有 %1 项无法检查。</translation>
    </message>
</context>
</TS>
