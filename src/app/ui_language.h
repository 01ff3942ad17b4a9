#pragma once
// The look and the language of the whole application, set once at start-up: the dark theme and
// fonts, then the compiled translations — English first, so a text missing in the chosen
// language shows in English rather than as its id, then the chosen language on top.

#include <QApplication>
#include <QString>

namespace zr::app {

// lang: "en" or "zh_CN" (other values: English only).
void applyUiLanguage(QApplication& app, const QString& lang);
// The folder holding the compiled translations (build tree or install prefix); empty when none.
QString translationsFolder();

}  // namespace zr::app
