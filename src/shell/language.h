#pragma once
// The language of the window.
//
// The languages are the entries of "Language.config" in the program data folder; a language's
// position there is its language index. The user's choice is kept as its "Language_ID" under the
// key "LANGUAGE" of "$XDG_CONFIG_HOME/ZR Keyboard/settings.ini" (520, English, when unset; the
// file is created when missing). Texts are Qt id-based translations: "Language_file" names the
// compiled file in the translations folder beside DefaultData. The English file is always
// installed underneath the chosen one, so an id the chosen file lacks shows its English text,
// never the bare id. Installing a translator sends QEvent::LanguageChange to every widget, so
// every open window relabels itself at once.

#include <QObject>
#include <QString>
#include <QTranslator>
#include <memory>
#include <vector>

#include "core/profiles/language_list.h"

namespace zr::shell {

class Language : public QObject {
  Q_OBJECT
 public:
  struct Paths {
    QString languageList;     // .../DefaultData/Language.config
    QString translationsDir;  // folder of the compiled translation files
    QString settingsFile;     // .../ZR Keyboard/settings.ini
  };
  // The program's own files (the program data folder and the user's config folder).
  static Paths defaultPaths();

  // The compiled English file, the base every language is laid over.
  static constexpr const char* kEnglishFile = "zr_en.qm";
  // Keyboards know eight key layouts; later language indexes use the last one.
  static constexpr int kMaxKeyboardLayout = 7;

  explicit Language(QObject* parent = nullptr);
  explicit Language(Paths paths, QObject* parent = nullptr);
  ~Language() override;

  // The languages as "Language.config" lists them now (read again on every call); the
  // built-in English and Chinese entries when the file is missing, unusable or names no file.
  std::vector<profiles::LanguageEntry> languages() const;

  // The index of the stored choice: the first entry with the stored ID, else the first entry
  // with ID 520, else 0. Creates the settings file with the default when it is missing.
  int storedIndex();

  // Makes language `index` the window's language and stores its ID. Returns false, changing
  // nothing, when it already is the applied one or the list has no such entry.
  bool apply(int index);

  // Index applied so far, -1 before the first apply.
  int appliedIndex() const { return applied_; }
  // The key layout a keyboard shows for the applied language: the index capped at 7.
  int keyboardLayoutIndex() const;

  const Paths& paths() const { return paths_; }

 signals:
  // After the translators changed (widgets have had their LanguageChange by then).
  void languageChanged(int index);

 private:
  bool loadTranslators(const QString& file);
  void storeId(qint64 id);

  Paths paths_;
  int applied_ = -1;
  std::unique_ptr<QTranslator> english_;
  std::unique_ptr<QTranslator> chosen_;
};

}  // namespace zr::shell
