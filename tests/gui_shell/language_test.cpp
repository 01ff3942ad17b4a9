// Languages: the stored choice, live relabelling of open windows, English under every
// language, keyboard layout index, corrupt settings kept aside, and the shipped translations
// complete in both languages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <map>

#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/settings_file.h"
#include "shell/text_ids.h"

namespace {

using zr::shell::IniFile;
using zr::shell::Language;

// The ASSERT only leaves this helper on failure; callers that go on need their own checks.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Compiles a one-context id-based .ts from {id: {source, translation}} into dir/name.
void compileTranslation(const QString& dir, const QString& name,
                        const std::map<QString, std::pair<QString, QString>>& messages) {
  // Every message sits in one context with an empty name, and lrelease -idbased then keys them by
  // the id attribute, which qtTrId looks up.
  QByteArray ts =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\">"
      "<context><name></name>";
  for (const auto& [id, texts] : messages) {
    ts += "<message id=\"" + id.toUtf8() + "\"><source>" + texts.first.toUtf8() +
          "</source><translation>" + texts.second.toUtf8() + "</translation></message>";
  }
  ts += "</context></TS>";
  const QString tsPath = dir + "/" + name + ".ts";
  writeFile(tsPath, ts);
  // lrelease exits 0 on success; with -qm dir/name the output keeps the name as given, so
  // "zr_en.qm" becomes dir/zr_en.qm next to zr_en.qm.ts.
  ASSERT_EQ(QProcess::execute(QStringLiteral(ZR_LRELEASE),
                              {"-silent", "-idbased", tsPath, "-qm", dir + "/" + name}),
            0);
}

// A window with a few ids that relabels itself, as every window of the program does.
class LabelledWindow : public QWidget {
 public:
  LabelledWindow() : first(this), second(this) { relabel(); }
  QLabel first;
  QLabel second;

 protected:
  // The language switch reaches a window only through this event; a widget that ignores it keeps
  // its old texts.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::LanguageChange) {
      relabel();
    }
    QWidget::changeEvent(event);
  }

 private:
  void relabel() {
    first.setText(qtTrId("fixture_greeting_text"));
    second.setText(qtTrId("fixture_only_english_text"));
  }
};

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    paths_.languageList = dir_.filePath("Language.config");
    paths_.translationsDir = dir_.filePath("translations");
    paths_.settingsFile = dir_.filePath("config/ZR Keyboard/settings.ini");
    QDir().mkpath(paths_.translationsDir);
    // The third entry names a file that is never created, so applying it must fail.
    writeFile(paths_.languageList, R"({"Language": [
        {"Language_ID": 520, "Language_name": "en", "Language_file": "zr_en.qm",
         "Language_text": "language_english_text"},
        {"Language_ID": 521, "Language_name": "zh_CN", "Language_file": "zr_zh_CN.qm",
         "Language_text": "language_simplified_chinese_text"},
        {"Language_ID": 530, "Language_name": "x", "Language_file": "missing.qm",
         "Language_text": "x"}]})");
    compileTranslation(paths_.translationsDir, "zr_en.qm",
                       {{"fixture_greeting_text", {"Hello", "Hello"}},
                        {"fixture_only_english_text", {"Only English", "Only English"}}});
    // The Chinese file lacks the second id.
    compileTranslation(paths_.translationsDir, "zr_zh_CN.qm",
                       {{"fixture_greeting_text", {"Hello", "你好"}}});
  }

  int storedId() const {
    // Read through the program's own reader: QSettings keeps a per-process cache keyed on the
    // file's size and time, which two quick writes of the same length can leave unchanged.
    return IniFile(paths_.settingsFile).value("LANGUAGE", "-1").toInt();
  }

  QTemporaryDir dir_;
  Language::Paths paths_;
};

TEST_F(LanguageTest, SwitchRelabelsOpenWindowsWithEnglishUnderneath) {
  Language language(paths_);
  LabelledWindow window;
  window.show();
  QSignalSpy changed(&language, &Language::languageChanged);

  // The argument is an index into the list, not an ID: index 1 is the zh_CN entry, whose ID 521 is
  // what gets stored.
  ASSERT_TRUE(language.apply(1));
  // The relabelling arrives as an event, so the test waits for it instead of reading the label at
  // once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.first.text() == QStringLiteral("你好"); }));
  // Missing from the Chinese file: English, never the bare id.
  EXPECT_EQ(window.second.text(), QStringLiteral("Only English"));
  EXPECT_EQ(storedId(), 521);

  ASSERT_TRUE(language.apply(0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.first.text() == QStringLiteral("Hello"); }));
  EXPECT_EQ(storedId(), 520);
  // One signal for each of the two switches that took effect.
  EXPECT_EQ(changed.count(), 2);

  // The language already applied: nothing changes, nothing is written.
  QFile::remove(paths_.settingsFile);
  // With the settings file removed first, its absence afterwards shows that a repeated choice
  // writes nothing.
  EXPECT_FALSE(language.apply(0));
  EXPECT_FALSE(QFile::exists(paths_.settingsFile));
  EXPECT_EQ(changed.count(), 2);

  // No such entry, or an entry whose file is missing: the texts in force stay.
  EXPECT_FALSE(language.apply(7));
  EXPECT_FALSE(language.apply(2));
  EXPECT_EQ(language.appliedIndex(), 0);
  // A short wait gives any stray LanguageChange event a chance to land before the label is
  // checked.
  QTest::qWait(20);
  EXPECT_EQ(window.first.text(), QStringLiteral("Hello"));
}

TEST_F(LanguageTest, AnUnusableLanguageListFallsBackToTheBuiltInLanguages) {
  // Bare text ids on every label were the result before.
  const char* const lists[] = {nullptr, "not json", "{}", R"({"Language": [{"Language_ID": 1}]})",
                               "fifo"};
  for (const char* list : lists) {
    SCOPED_TRACE(list ? list : "missing");
    QFile::remove(paths_.languageList);
    QFile::remove(paths_.settingsFile);
    // No list at all: the file stays removed.
    if (list == nullptr) {
    } else if (QByteArray(list) == "fifo") {
      // Opening a named pipe for reading waits for a writer, so this case also shows the
      // constructor does not hang on one.
      ASSERT_EQ(::mkfifo(QFile::encodeName(paths_.languageList).constData(), 0600), 0);
    } else {
      writeFile(paths_.languageList, list);
    }
    Language language(paths_);
    LabelledWindow window;
    const auto entries = language.languages();
    // The built-in fallback still finds zr_zh_CN.qm in the translations folder, as the switch to
    // Chinese below shows.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].file, Language::kEnglishFile);
    // The settings file was removed above, so the stored choice is the default.
    ASSERT_EQ(language.storedIndex(), 0);
    ASSERT_TRUE(language.apply(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.first.text() == QStringLiteral("Hello"); }));
    ASSERT_TRUE(language.apply(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.first.text() == QStringLiteral("你好"); }));
  }
}

TEST_F(LanguageTest, StoredChoiceAndDefaults) {
  struct Case {
    const char* settings;  // nullptr: no file
    int index;
  };
  const Case cases[] = {
      {nullptr, 0},  // created with 520
      {"[General]\nLANGUAGE=521\n", 1},
      {"[General]\nLANGUAGE=999\n", 0},  // an ID nobody carries: first with 520
      {"[General]\nLANGUAGE=abc\n", 0},  // not a number: the default
  };
  // Folders config1, config2 and so on, one for each case.
  int round = 0;
  for (const auto& c : cases) {
    // A folder per case: QSettings caches a file it has read by path, size and time.
    paths_.settingsFile = dir_.filePath(QString("config%1/settings.ini").arg(++round));
    if (c.settings) {
      QDir().mkpath(QFileInfo(paths_.settingsFile).absolutePath());
      writeFile(paths_.settingsFile, c.settings);
    }
    Language language(paths_);
    EXPECT_EQ(language.storedIndex(), c.index) << (c.settings ? c.settings : "no file");
  }
  paths_.settingsFile = dir_.filePath("fresh/ZR Keyboard/settings.ini");
  Language language(paths_);
  // Called only for its side effect of creating the settings file.
  language.storedIndex();
  EXPECT_EQ(storedId(), 520) << "the settings file is created with the default";
}

TEST_F(LanguageTest, CorruptSettingsFileIsKeptAsideAndDefaultsUsed) {
  const QDir folder = QFileInfo(paths_.settingsFile).absoluteDir();
  QDir().mkpath(folder.path());
  // The explicit length keeps the embedded NUL bytes, where a plain C-string constructor would
  // stop at the first one.
  const QByteArray garbage("\x89PNG\r\n\x1a\n\0\0\0binary", 18);
  writeFile(paths_.settingsFile, garbage);

  Language language(paths_);
  EXPECT_EQ(language.storedIndex(), 0);
  // Exactly one copy, and its bytes below match the garbage, so nothing was lost or rewritten.
  const QStringList kept = folder.entryList({"settings.ini.corrupt-*"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  QFile keptFile(folder.filePath(kept.front()));
  ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(keptFile.readAll(), garbage);
  // A fresh settings file is written after the corrupt one was moved aside.
  ASSERT_TRUE(language.apply(1));
  EXPECT_EQ(storedId(), 521);
}

TEST_F(LanguageTest, KeyboardLayoutFollowsTheLanguageCappedAtSeven) {
  QByteArray list = "{\"Language\": [";
  // Ten entries with IDs 600 to 609, all pointing at the English file so that every apply
  // succeeds.
  for (int i = 0; i < 10; ++i) {
    list +=
        (i ? "," : "") + QByteArray("{\"Language_ID\": ") + QByteArray::number(600 + i) +
        ", \"Language_name\": \"l\", \"Language_file\": \"zr_en.qm\", \"Language_text\": \"t\"}";
  }
  writeFile(paths_.languageList, list + "]}");
  Language language(paths_);
  EXPECT_EQ(language.keyboardLayoutIndex(), 0);  // nothing applied yet
  for (int index : {3, 7, 9}) {
    ASSERT_TRUE(language.apply(index));
    // Indexes 3 and 7 come back unchanged; 9 is capped to 7.
    EXPECT_EQ(language.keyboardLayoutIndex(), std::min(index, 7));
  }
}

// Every id of the shipped files has English and Chinese; the two files hold the same ids.
TEST(ShippedTranslations, EveryIdHasEnglishAndChinese) {
  const auto read = [](const QString& name) {
    // std::map keeps the ids unique and sorted.
    std::map<QString, QString> texts;  // id -> translation (empty: not translated)
    QFile file(QStringLiteral(ZR_SHELL_TRANSLATIONS_SOURCE "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) {
        continue;
      }
      if (xml.name() == QLatin1String("message")) {
        // The id is remembered from the message element so that the translation element read next
        // is filed under it.
        id = xml.attributes().value("id").toString();
      } else if (xml.name() == QLatin1String("translation")) {
        const auto type = xml.attributes().value("type");
        const QString text = xml.readElementText();
        // Entries marked vanished or obsolete are left out, so ids dropped from the source do not
        // count.
        if (type != QLatin1String("vanished") && type != QLatin1String("obsolete")) {
          texts[id] = text;
        }
      }
    }
    EXPECT_FALSE(xml.hasError()) << name.toStdString();
    return texts;
  };
  const auto english = read("zr_en.ts");
  const auto chinese = read("zr_zh_CN.ts");
  // More than twenty entries shows the files were really found and parsed, not read as empty.
  EXPECT_GT(english.size(), 20u);
  for (const auto& [id, text] : english) {
    EXPECT_FALSE(text.isEmpty()) << "no English for " << id.toStdString();
    ASSERT_TRUE(chinese.count(id)) << "no Chinese entry for " << id.toStdString();
    EXPECT_FALSE(chinese.at(id).isEmpty()) << "no Chinese for " << id.toStdString();
  }
  // Every English id was found in the Chinese map and both maps have unique keys, so equal sizes
  // mean the two files hold exactly the same ids.
  EXPECT_EQ(english.size(), chinese.size());
}

// The compiled files of the build resolve through a real switch of the program's languages.
TEST(ShippedTranslations, MessageWindowRelabelsWhileOpen) {
  // Only the settings file is redirected to a temporary folder; the list and the translations are
  // the ones the build ships.
  Language::Paths paths = Language::defaultPaths();
  QTemporaryDir config;
  paths.settingsFile = config.filePath("settings.ini");
  paths.translationsDir = QStringLiteral(ZR_BUILD_DATA_DIR "/translations");
  paths.languageList = QStringLiteral(ZR_BUILD_DATA_DIR "/DefaultData/Language.config");
  Language language(paths);
  ASSERT_TRUE(language.apply(0));
  zr::shell::MessageWindow window(nullptr, "message_text_22", true, true);
  window.show();
  auto* text = window.findChild<QLabel*>("MessageText");
  auto* confirm = window.findChild<QPushButton*>("confirm_btn");
  ASSERT_TRUE(text && confirm);
  EXPECT_TRUE(QTest::qWaitFor([&] { return confirm->text() == QStringLiteral("OK"); }));
  EXPECT_TRUE(text->text().startsWith(QStringLiteral("Restore the default settings")));
  ASSERT_TRUE(language.apply(1));
  EXPECT_TRUE(QTest::qWaitFor([&] { return confirm->text() == QStringLiteral("确定"); }));
  EXPECT_TRUE(text->text().startsWith(QStringLiteral("确定恢复默认设置")));
  ASSERT_TRUE(language.apply(0));
}

}  // namespace

namespace {

// Kind 3 alone depends on the sub-kind (0 hard, 1 soft); kinds 4 and 7 share one id, and codes
// outside the table, such as 0 and 9, fall back to the unknown name.
TEST(TextIds, DeviceNameByKindCode) {
  using zr::shell::texts::deviceNameTextId;
  const struct {
    int kind, subKind;
    const char* id;
  } cases[] = {{1, 0, "kb_device_name_text"},      {2, 0, "ms_device_name_text"},
               {3, 0, "hard_mp_device_name_text"}, {3, 1, "soft_mp_device_name_text"},
               {4, 0, "hd_device_name_text"},      {7, 0, "hd_device_name_text"},
               {5, 0, "hub_device_name_text"},     {9, 0, "unknow_device_name_text"},
               {0, 0, "unknow_device_name_text"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(deviceNameTextId(c.kind, c.subKind), c.id) << c.kind << "/" << c.subKind;
  }
}

}  // namespace
