/*
 * Picks the window's language from the language list, keeps the choice in the settings file and
 * lays Qt translators over the application. storedIndex reads the saved id, writing the default
 * when the key is absent, and turns it into a list position; apply loads the translators for that
 * entry and then stores the entry's id. The English translator is installed once and kept; the
 * chosen one is swapped on each successful apply, and the destructor removes both. languages()
 * reads the list again on every call, so each step sees the file as it is now.
 */
#include "shell/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "core/profiles/data_folders.h"
#include "core/util/log.h"
#include "shell/settings_file.h"

namespace zr::shell {

namespace {

constexpr const char* kLanguageKey = "LANGUAGE";

QString translationsFolder() {
  // Beside DefaultData in an installed tree or a build tree; the build tree's own folder when
  // DefaultData cannot be found.
  if (auto data = profiles::programDataFolder()) {
    // The parent of the program data folder, so the translations folder sits beside DefaultData,
    // not inside it.
    const QString candidate = QDir(QString::fromStdString(data->parent_path().string()))
                                  .filePath(QStringLiteral("translations"));
    if (QFileInfo::exists(candidate)) {
      return candidate;
    }
  }
  // A path fixed at build time, returned without checking that it exists; a missing folder only
  // shows up later as a failed load.
  return QStringLiteral(ZR_BUILD_DATA_DIR "/translations");
}

// The languages the program ships, used when "Language.config" is missing or names no
// language file: the window then still shows English texts rather than bare text ids.
std::vector<profiles::LanguageEntry> builtInLanguages() {
  // Chinese takes the id right after the default, so a stored choice of it maps back to index 1 in
  // this list.
  return {{profiles::kDefaultLanguageId, "en", Language::kEnglishFile, "language_english_text"},
          {profiles::kDefaultLanguageId + 1, "zh_CN", "zr_zh_CN.qm",
           "language_simplified_chinese_text"}};
}

}  // namespace

Language::Paths Language::defaultPaths() {
  Paths paths;
  if (auto data = profiles::programDataFolder()) {
    // With no data folder this stays empty, and languages() then goes straight to the built-in
    // list.
    paths.languageList = QString::fromStdString((*data / profiles::kLanguageFileName).string());
  }
  paths.translationsDir = translationsFolder();
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  paths.settingsFile = QDir(config).filePath(QStringLiteral("ZR Keyboard/settings.ini"));
  return paths;
}

Language::Language(QObject* parent) : Language(defaultPaths(), parent) {}

Language::Language(Paths paths, QObject* parent) : QObject(parent), paths_(std::move(paths)) {}

Language::~Language() {
  if (chosen_) {
    QCoreApplication::removeTranslator(chosen_.get());
  }
  if (english_) {
    QCoreApplication::removeTranslator(english_.get());
  }
}

std::vector<profiles::LanguageEntry> Language::languages() const {
  std::vector<profiles::LanguageEntry> list;
  if (!paths_.languageList.isEmpty()) {
    list = profiles::loadLanguageList(paths_.languageList.toStdString());
  }
  // A list counts as unusable when every entry has an empty file, just like an empty list. One
  // entry with a file keeps the whole list, including the entries that have none.
  const bool usable =
      std::any_of(list.begin(), list.end(), [](const auto& entry) { return !entry.file.empty(); });
  if (!usable) {
    log::warning("the language list " + paths_.languageList.toStdString() +
                 " names no language; the built-in languages are used");
    return builtInLanguages();
  }
  return list;
}

int Language::storedIndex() {
  IniFile settings(paths_.settingsFile);
  bool ok = false;
  qint64 id = settings.value(QLatin1String(kLanguageKey)).toLongLong(&ok);
  // A missing or non-numeric value falls back to the default id. Only a missing key is written
  // back, so a garbled value stays in the file until apply stores a valid one.
  if (!ok) {
    id = profiles::kDefaultLanguageId;
    if (!settings.contains(QLatin1String(kLanguageKey))) {
      settings.setValue(QLatin1String(kLanguageKey), id);
      settings.save();
    }
  }
  const auto list = languages();
  if (list.empty()) {
    return 0;
  }
  // The first entry with a matching id wins when ids repeat.
  const auto found = std::find_if(list.begin(), list.end(),
                                  [id](const profiles::LanguageEntry& e) { return e.id == id; });
  if (found != list.end()) {
    return static_cast<int>(found - list.begin());
  }
  return static_cast<int>(profiles::indexOfLanguageId(list, profiles::kDefaultLanguageId));
}

bool Language::apply(int index) {
  // Applying the current index again does nothing and emits nothing. applied_ starts at -1, so any
  // valid first index gets past this check.
  if (index == applied_) {
    return false;
  }
  const auto list = languages();
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    log::warning("language " + std::to_string(index) + " is not in the language list; unchanged");
    return false;
  }
  const auto& entry = list[static_cast<std::size_t>(index)];
  // On a failed load, applied_, the stored id and the installed chosen translator all stay as they
  // were.
  if (!loadTranslators(QString::fromStdString(entry.file))) {
    return false;
  }
  applied_ = index;
  storeId(entry.id);
  emit languageChanged(index);
  return true;
}

int Language::keyboardLayoutIndex() const {
  // Before any apply, -1 clamps to 0; index 9 gives 7.
  return std::clamp(applied_, 0, kMaxKeyboardLayout);
}

bool Language::loadTranslators(const QString& file) {
  const QDir dir(paths_.translationsDir);
  // The English file is loaded once. A failed load leaves english_ null, so the next call tries
  // again.
  if (!english_) {
    auto english = std::make_unique<QTranslator>();
    if (english->load(dir.filePath(QString::fromLatin1(kEnglishFile)))) {
      QCoreApplication::installTranslator(english.get());
      english_ = std::move(english);
    } else {
      log::warning("English texts not found in " + paths_.translationsDir.toStdString());
    }
  }
  std::unique_ptr<QTranslator> chosen;
  // An empty file, or the English file itself, needs no second translator. chosen then stays null,
  // and the old chosen translator is removed below, leaving English alone.
  if (!file.isEmpty() && file != QLatin1String(kEnglishFile)) {
    chosen = std::make_unique<QTranslator>();
    // A name with a folder part or ".." would reach outside the translations folder.
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1String("..")) ||
        !chosen->load(dir.filePath(file))) {
      log::warning("translation file " + file.toStdString() + " not found in " +
                   paths_.translationsDir.toStdString());
      return false;
    }
  }
  // The old translator is removed only after the new one has loaded, so a failure keeps the
  // previous language showing.
  if (chosen_) {
    QCoreApplication::removeTranslator(chosen_.get());
  }
  chosen_ = std::move(chosen);
  // Installing and removing translators posts QEvent::LanguageChange to every window.
  if (chosen_) {
    // Qt searches translators in reverse order of installation, so this one overrides the English
    // one installed before it.
    QCoreApplication::installTranslator(chosen_.get());
  }
  return true;
}

void Language::storeId(qint64 id) {
  IniFile settings(paths_.settingsFile);
  settings.setValue(QLatin1String(kLanguageKey), id);
  // A failed save is only logged; the language is already applied for this run.
  if (!settings.save()) {
    log::warning("language choice could not be stored in " + paths_.settingsFile.toStdString());
  }
}

}  // namespace zr::shell
