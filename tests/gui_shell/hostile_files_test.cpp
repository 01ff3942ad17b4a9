// Every file the window's shell owns, with something hostile at its path: a pipe (once blocked
// the window in open()), /dev/zero and a 2 GiB sparse file (once ended in std::bad_alloc), a
// symbolic link out of the folder (once written through: ~/.profile became INI), and a file
// that cannot be opened (EACCES, EMFILE: once treated as corrupt). The window must go on with
// its defaults, never write through a link, and never replace a file it could not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "core/util/file_read.h"
#include "shell/language.h"
#include "shell/settings_file.h"
#include "shell/skin_choice.h"

namespace {

using zr::shell::IniFile;
using zr::shell::Language;
using zr::shell::SkinChoice;
using zr::shell::SkinRecord;

enum class Hostile { Fifo, DevZero, Sparse, SymlinkOut, Unreadable, TooManyFiles };

const char* nameOf(Hostile h) {
  switch (h) {
    case Hostile::Fifo:
      return "FIFO";
    case Hostile::DevZero:
      return "/dev/zero";
    case Hostile::Sparse:
      return "sparse 2 GiB";
    case Hostile::SymlinkOut:
      return "symlink out";
    case Hostile::Unreadable:
      return "unreadable";
    case Hostile::TooManyFiles:
      return "EMFILE";
  }
  return "?";
}

const QByteArray kOutside = "export EDITOR=vim\n";

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isRegularFile(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

unsigned modeOf(const QString& path) {
  struct stat info {};
  ::lstat(QFile::encodeName(path).constData(), &info);
  return info.st_mode & 0777;
}

class HostileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override { zr::util::setReadFaultHookForTesting({}); }

  // Puts the hostile thing at path; returns the content a file there had before (for the
  // cases where it must stay as it was).
  QByteArray plant(Hostile hostile, const QString& path, const QByteArray& good) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray local = QFile::encodeName(path);
    switch (hostile) {
      case Hostile::Fifo:
        EXPECT_EQ(::mkfifo(local.constData(), 0600), 0);
        return {};
      case Hostile::DevZero:
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        return {};
      case Hostile::Sparse: {
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
        return {};
      }
      case Hostile::SymlinkOut: {
        const QString outside = dir_.filePath(QStringLiteral("outside/.profile"));
        QDir().mkpath(QFileInfo(outside).absolutePath());
        QFile file(outside);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOutside);
        file.close();
        EXPECT_TRUE(QFile::link(outside, path));
        return {};
      }
      case Hostile::Unreadable:
      case Hostile::TooManyFiles: {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(good);
        file.close();
        const int code = hostile == Hostile::Unreadable ? EACCES : EMFILE;
        zr::util::setReadFaultHookForTesting([local, code](const std::filesystem::path& p) {
          return p == std::filesystem::path(local.toStdString()) ? code : 0;
        });
        return good;
      }
    }
    return {};
  }

  // After the window wrote its choice: what must be at the path.
  void expectAfterWrite(Hostile hostile, const QString& path, const QByteArray& before,
                        bool written) {
    zr::util::setReadFaultHookForTesting({});
    if (hostile == Hostile::Unreadable || hostile == Hostile::TooManyFiles) {
      EXPECT_FALSE(written) << "a file that could not be read is not replaced";
      EXPECT_EQ(contentOf(path), before);
    } else {
      EXPECT_TRUE(written);
      EXPECT_TRUE(isRegularFile(path)) << "the link or pipe itself is replaced";
      EXPECT_EQ(modeOf(path), 0600u);
    }
    // The file a link pointed at is never written through.
    const QString outside = dir_.filePath(QStringLiteral("outside/.profile"));
    if (QFile::exists(outside)) {
      EXPECT_EQ(contentOf(outside), kOutside);
    }
  }

  QTemporaryDir dir_;
};

const Hostile kAll[] = {Hostile::Fifo,       Hostile::DevZero,    Hostile::Sparse,
                        Hostile::SymlinkOut, Hostile::Unreadable, Hostile::TooManyFiles};

TEST_F(HostileFilesTest, SettingsIni) {
  for (const Hostile hostile : kAll) {
    SCOPED_TRACE(nameOf(hostile));
    const QString folder = dir_.filePath(QStringLiteral("%1/ZR Keyboard").arg(int(hostile)));
    Language::Paths paths;
    paths.settingsFile = QDir(folder).filePath(QStringLiteral("settings.ini"));
    const QByteArray before = plant(hostile, paths.settingsFile, "[General]\nLANGUAGE=521\n");
    Language language(paths);
    const int index = language.storedIndex();  // returns: no hang, no bad_alloc
    EXPECT_EQ(index, 0);                       // the defaults (the stored 521 could not be read)
    IniFile settings(paths.settingsFile);
    settings.setValue(QStringLiteral("LANGUAGE"), 521);
    expectAfterWrite(hostile, paths.settingsFile, before, settings.save());
  }
}

TEST_F(HostileFilesTest, MainIni) {
  for (const Hostile hostile : kAll) {
    SCOPED_TRACE(nameOf(hostile));
    const QString path = dir_.filePath(QStringLiteral("%1/main.ini").arg(int(hostile)));
    const QByteArray before = plant(hostile, path, "[SKINIMAGE]\nFLAGS=0\n");
    const SkinRecord record(path);
    EXPECT_FALSE(record.read().has_value());
    const bool written = record.write(SkinChoice::ofColour(QColor(10, 20, 30)));
    expectAfterWrite(hostile, path, before, written);
    if (written) {
      EXPECT_EQ(record.read(), SkinChoice::ofColour(QColor(10, 20, 30)));
    }
  }
}

TEST_F(HostileFilesTest, SkinImage) {
  for (const Hostile hostile : kAll) {
    SCOPED_TRACE(nameOf(hostile));
    const QString path = dir_.filePath(QStringLiteral("%1/picture.png").arg(int(hostile)));
    plant(hostile, path, "not a picture");
    QString why;
    EXPECT_FALSE(zr::shell::isUsableSkinImage(path, &why));
    EXPECT_FALSE(why.isEmpty());
    // A record naming it reads as nothing rather than a background that cannot be drawn.
    const QString ini = dir_.filePath(QStringLiteral("%1/main.ini").arg(int(hostile)));
    zr::util::setReadFaultHookForTesting({});
    ASSERT_TRUE(SkinRecord(ini).write(SkinChoice::ofImage(path)));
    EXPECT_FALSE(SkinRecord(ini).read().has_value());
  }
}

TEST_F(HostileFilesTest, NewSettingsFilesArePrivate) {
  ::umask(022);
  const QString path = dir_.filePath(QStringLiteral("fresh/ZR Keyboard/settings.ini"));
  IniFile settings(path);
  EXPECT_EQ(settings.readState(), IniFile::ReadState::Missing);
  settings.setValue(QStringLiteral("LANGUAGE"), 520);
  ASSERT_TRUE(settings.save());
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700u);
}

TEST(IniText, ReadsWhatQSettingsWroteAndWritesWhatItReads) {
  const QByteArray text =
      "[General]\nLANGUAGE=521\nSDK_SERVER=1\n\n[SKINIMAGE]\nFLAGS=1\n"
      "IMAGE=/home/u/my pictures/a.png\nquoted=\"  a, b; c=d \\\"e\\\" \\\\ \"\n"
      "my%20key=x\n";
  const auto entries = IniFile::parse(text);
  ASSERT_EQ(entries.size(), 6);
  EXPECT_EQ(entries[0], qMakePair(QStringLiteral("General/LANGUAGE"), QStringLiteral("521")));
  EXPECT_EQ(entries[3].second, QStringLiteral("/home/u/my pictures/a.png"));
  EXPECT_EQ(entries[4].second, QStringLiteral("  a, b; c=d \"e\" \\ "));
  EXPECT_EQ(entries[5].first, QStringLiteral("SKINIMAGE/my key"));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("round.ini"));
  {
    IniFile file(path);
    for (const auto& [key, value] : entries) {
      file.setValue(key, value);
    }
    ASSERT_TRUE(file.save());
  }
  EXPECT_EQ(IniFile::parse(contentOf(path)), entries);
  EXPECT_TRUE(zr::shell::isReadableIniText(contentOf(path)));
}

}  // namespace
