// The skin frame's choices, their record in "main.ini" (a corrupt one kept aside), the style
// sheet laid over the theme, and the about window's version.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/scoped_env.h"
#include "shell/about_window.h"
#include "shell/settings_file.h"
#include "shell/skin_choice.h"
#include "shell/skin_frame.h"

namespace {

using zr::shell::IniFile;
using zr::shell::SkinChoice;
using zr::shell::SkinFrame;
using zr::shell::SkinRecord;

class SkinFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    frame_.setRecord(SkinRecord(iniPath()));
    frame_.setImageChooser([this](QWidget*) { return nextChosenFile_; });
    frame_.show();
  }
  QString iniPath() const { return dir_.filePath("ZR Keyboard/main.ini"); }
  QVariant recorded(const char* key) const {
    // The program's own reader: QSettings caches a file by size and time within one process.
    const IniFile ini(iniPath());
    if (!ini.contains(QString("SKINIMAGE/") + key)) {
      return {};
    }
    return ini.value(QString("SKINIMAGE/") + key);
  }
  template <typename T>
  T* child(const char* name) {
    auto* widget = frame_.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QTemporaryDir dir_;
  SkinFrame frame_;
  QString nextChosenFile_;
};

TEST_F(SkinFrameTest, ChoicesAreAnnouncedRecordedAndReadBack) {
  QSignalSpy changed(&frame_, &SkinFrame::skinChanged);
  auto* tabs = child<QStackedWidget>("skin_tab");
  QTest::mouseClick(child<QPushButton>("skin_color"), Qt::LeftButton);
  EXPECT_EQ(tabs->currentIndex(), 1);
  QTest::mouseClick(child<QPushButton>("skin_image"), Qt::LeftButton);
  EXPECT_EQ(tabs->currentIndex(), 0);

  const auto thumbs = frame_.findChildren<QToolButton*>("skin_image_btn");
  ASSERT_EQ(thumbs.size(), 4);
  QTest::mouseClick(thumbs[1], Qt::LeftButton);
  ASSERT_EQ(changed.count(), 1);
  const auto image = changed.last().at(0).value<SkinChoice>();
  EXPECT_FALSE(image.isColour);
  EXPECT_EQ(image.image, thumbs[1]->property("skinImage").toString());
  EXPECT_EQ(recorded("FLAGS").toInt(), 1);
  EXPECT_EQ(recorded("IMAGE").toString(), image.image);
  EXPECT_EQ(SkinRecord(iniPath()).read(), image);
  // The built-in image is really there to be painted.
  EXPECT_FALSE(QImage(zr::shell::skinImageFile(image.image)).isNull());

  QTest::mouseClick(child<QPushButton>("skin_color"), Qt::LeftButton);
  const auto swatches = frame_.findChildren<QToolButton*>("skin_color_btn");
  ASSERT_EQ(swatches.size(), 8);
  QTest::mouseClick(swatches[5], Qt::LeftButton);
  const auto colour = changed.last().at(0).value<SkinChoice>();
  EXPECT_TRUE(colour.isColour);
  EXPECT_EQ(colour.colour, swatches[5]->property("skinColour").value<QColor>());
  EXPECT_EQ(SkinRecord(iniPath()).read(), colour);

  QTest::mouseClick(child<QPushButton>("skin_reset"), Qt::LeftButton);
  EXPECT_TRUE(changed.last().at(0).value<SkinChoice>().isDefault());
  EXPECT_EQ(recorded("FLAGS").toInt(), 0);
  EXPECT_EQ(recorded("IMAGE").toString(), QStringLiteral("common/background.png"));
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(SkinFrameTest, CustomImageCancelledRefusedOrTaken) {
  QSignalSpy changed(&frame_, &SkinFrame::skinChanged);
  auto* custom = child<QPushButton>("skin_Custom");

  nextChosenFile_.clear();  // the dialog cancelled
  QTest::mouseClick(custom, Qt::LeftButton);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(QFile::exists(iniPath()));

  // Not an image: a notice, nothing changes.
  nextChosenFile_ = dir_.filePath("notes.png");
  QFile text(nextChosenFile_);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  QTimer::singleShot(0, [] {
    QWidget* box = nullptr;
    (void)QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; });
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->findChild<QPushButton*>("confirm_btn"), Qt::LeftButton);
  });
  QTest::mouseClick(custom, Qt::LeftButton);
  EXPECT_EQ(changed.count(), 0);

  nextChosenFile_ = dir_.filePath("my wallpaper.png");
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::darkGray);
  ASSERT_TRUE(picture.save(nextChosenFile_));
  QTest::mouseClick(custom, Qt::LeftButton);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.last().at(0).value<SkinChoice>().image, nextChosenFile_);
  EXPECT_EQ(SkinRecord(iniPath()).read(), SkinChoice::ofImage(nextChosenFile_));
  EXPECT_FALSE(zr::shell::skinStyleSheet(SkinChoice::ofImage(nextChosenFile_)).isEmpty());
}

TEST(SkinRecordFile, CorruptFileIsKeptAsideAndTheDefaultsUsed) {
  QTemporaryDir dir;
  const QString path = dir.filePath("main.ini");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("[SKINIMAGE]\nFLAGS=1\n\xff\xfe\x00garbage", 29));
  file.close();
  const SkinRecord record(path);
  EXPECT_FALSE(record.read().has_value());
  EXPECT_EQ(QDir(dir.path()).entryList({"main.ini.corrupt-*"}).size(), 1);
  // The next choice writes a fresh file.
  ASSERT_TRUE(record.write(SkinChoice::defaultSkin()));
  EXPECT_EQ(record.read(), SkinChoice::defaultSkin());

  // Readable but naming nothing usable.
  for (const char* text : {"[SKINIMAGE]\nFLAGS=7\n", "[SKINIMAGE]\nFLAGS=2\nCOLOR=nonsense\n",
                           "[SKINIMAGE]\nFLAGS=1\nIMAGE=/nonexistent/gone.png\n"}) {
    const QString other = dir.filePath(QString("other%1.ini").arg(qHash(QString(text))));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    EXPECT_FALSE(SkinRecord(other).read().has_value()) << text;
  }
}

TEST(SkinStyleSheet, PaintsTheRootOnlyAndRefusesUnquotablePaths) {
  EXPECT_TRUE(zr::shell::skinStyleSheet(SkinChoice::defaultSkin()).isEmpty());
  EXPECT_EQ(zr::shell::skinStyleSheet(SkinChoice::ofColour(QColor(0x1b, 0x1e, 0x25))),
            QStringLiteral("QWidget#root { background-color: #1b1e25; border-image: none; }"));
  EXPECT_TRUE(zr::shell::skinStyleSheet(SkinChoice::ofImage("skins/tide.svg"))
                  .contains(":/zr/shell/skins/tide.svg"));
  EXPECT_TRUE(
      zr::shell::skinStyleSheet(SkinChoice::ofImage("/tmp/a\") } * { color: red")).isEmpty());
}

// The toolkit opens a style sheet's image by path itself, without our limits: the sheet names a
// copy of the bytes that were checked, so a file swapped afterwards (for a FIFO that would hold
// the window, or another picture) changes nothing that is shown.
TEST(SkinStyleSheet, NamesAPrivateCopyOfTheCheckedImageNotTheUsersFile) {
  QTemporaryDir runtime;  // made 0700, as a private run-time folder must be
  QTemporaryDir pictures;
  ASSERT_TRUE(runtime.isValid() && pictures.isValid());
  const zr::testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().toStdString());
  const QString mine = pictures.filePath("wall.PNG");
  QImage picture(8, 4, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  ASSERT_TRUE(picture.save(mine, "PNG"));

  const QString sheet = zr::shell::skinStyleSheet(SkinChoice::ofImage(mine));
  const QRegularExpressionMatch url = QRegularExpression(R"re(url\("([^"]+)"\))re").match(sheet);
  ASSERT_TRUE(url.hasMatch()) << sheet.toStdString();
  const QString copy = url.captured(1);
  EXPECT_NE(copy, mine);
  EXPECT_TRUE(copy.startsWith(runtime.path() + "/")) << copy.toStdString();
  EXPECT_TRUE(copy.endsWith(".png")) << copy.toStdString();
  EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

  ASSERT_TRUE(QFile::remove(mine));
  ASSERT_EQ(::mkfifo(QFile::encodeName(mine).constData(), 0600), 0);
  const QImage shown(copy);
  ASSERT_EQ(shown.size(), QSize(8, 4));
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(10, 200, 30));
  // Asked again, the swapped file is refused and nothing is named.
  EXPECT_TRUE(zr::shell::skinStyleSheet(SkinChoice::ofImage(mine)).isEmpty());
}

TEST(AboutWindow, ShowsTheBuildVersionAndCloses) {
  zr::shell::AboutWindow about;
  auto* version = about.findChild<QLabel*>("software_ver_label");
  ASSERT_NE(version, nullptr);
  // Four numbers, as the update list and zrctl write the application's version.
  EXPECT_TRUE(version->text().contains(QStringLiteral("V" ZR_TEST_VERSION)))
      << version->text().toStdString();
  EXPECT_TRUE(version->text().contains(QRegularExpression(QStringLiteral("V\\d+(\\.\\d+){3}$"))))
      << version->text().toStdString();
  QTimer::singleShot(
      0, [&] { QTest::mouseClick(about.findChild<QToolButton*>("closebtn"), Qt::LeftButton); });
  EXPECT_EQ(about.exec(), QDialog::Rejected);
}

}  // namespace

namespace {

// Every shell window renders in both languages at 1x and 2x, the 2x pictures at twice the
// pixel size, and none of them is blank.
TEST(ShellScreenshots, EveryWindowInBothLanguagesAtOneAndTwoTimes) {
  QTemporaryDir dir;
  for (const char* factor : {"1", "2"}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZR_SHELL_TEST_ROLE", "screenshots:" + dir.path());
    env.insert("QT_SCALE_FACTOR", factor);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
  }
  for (const char* window : {"message", "notice", "about", "skin_images", "skin_colours"}) {
    for (const char* language : {"en", "zh_CN"}) {
      const QString base = dir.filePath(QString("shell_%1_%2_").arg(window, language));
      const QImage one(base + "1x.png");
      const QImage two(base + "2x.png");
      ASSERT_FALSE(one.isNull()) << window << " " << language;
      ASSERT_FALSE(two.isNull()) << window << " " << language;
      EXPECT_NEAR(two.width(), 2 * one.width(), 2) << window;
      EXPECT_NEAR(two.height(), 2 * one.height(), 2) << window;
      // Something is drawn in the text colour range (labels), not only the background.
      int bright = 0;
      for (int y = 0; y < one.height(); y += 2) {
        for (int x = 0; x < one.width(); x += 2) {
          bright += qGray(one.pixel(x, y)) > 150;
        }
      }
      EXPECT_GT(bright, 10) << window << " " << language;
    }
  }
}

}  // namespace
