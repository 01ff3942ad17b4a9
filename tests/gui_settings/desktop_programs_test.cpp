// The desktop's names and icons for running programs: found by the program an entry's Exec line
// starts (past "env NAME=value") or by the entry's file name, the user's folder first, only from
// the [Desktop Entry] group.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/desktop_programs.h"

namespace zr::shell {
namespace {

void writeEntry(const QString& folder, const QString& file, const QByteArray& text) {
  QDir().mkpath(folder);
  QFile out(folder + QLatin1Char('/') + file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
}

TEST(DesktopPrograms, EntriesAreFoundByTheirProgramOrFileNameTheUsersFirst) {
  QTemporaryDir home;
  const QString user = home.filePath(QStringLiteral("user"));
  const QString system = home.filePath(QStringLiteral("system"));
  writeEntry(user, QStringLiteral("kart.desktop"),
             "[Desktop Entry]\nName=Kart (mine)\nIcon=/icons/kart.png\n"
             "Exec=env SDL_VIDEODRIVER=wayland \"/opt/kart/bin/supertuxkart\" %f\n");
  writeEntry(system, QStringLiteral("kart.desktop"),
             "[Desktop Entry]\nName=Kart\nIcon=kart\nExec=supertuxkart\n");
  writeEntry(system, QStringLiteral("org.example.Chess.desktop"),
             "[Desktop Entry]\nName=Chess\nIcon=chess\n\n[Desktop Action New]\nName=New game\n"
             "Exec=chess --new\n");
  writeEntry(system, QStringLiteral("broken.desktop"), "Name=No group\nExec=broken\n");

  const DesktopPrograms programs({user, system});
  const auto kart = programs.find(QStringLiteral("supertuxkart"));
  ASSERT_TRUE(kart);
  EXPECT_EQ(kart->name, QStringLiteral("Kart (mine)"));
  EXPECT_EQ(kart->icon, QStringLiteral("/icons/kart.png"));
  const auto chess = programs.find(QStringLiteral("org.example.Chess"));
  ASSERT_TRUE(chess);
  EXPECT_EQ(chess->name, QStringLiteral("Chess"));       // not the action's name
  EXPECT_FALSE(programs.find(QStringLiteral("chess")));  // an action's Exec names no entry
  EXPECT_FALSE(programs.find(QStringLiteral("broken")));
  EXPECT_FALSE(programs.find(QStringLiteral("env")));
}

}  // namespace
}  // namespace zr::shell
